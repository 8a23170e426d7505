// Measuring contexts of the runtime forms.
#include "forms/drawing/detail/VFormGraphicContexts.h"

// Supplies graphic contexts for measuring and brackets their use and clipping:
// StUseComputingGraphicContext takes the caller's context or makes one, keeps it in use for its
// own lifetime, and releases only the one it made.
ovak::VGraphicContext* CreateComputingGraphicContext(const VFormContext*)
{
    return ovak::VGraphicContext::CreateForComputingMetrics(0);
}

StUseComputingGraphicContext::StUseComputingGraphicContext(const VFormContext* inFormContext,
                                                           ovak::VGraphicContext* inContext)
    : fContext(inContext), fCreated(inContext == nullptr)
{
    if (fCreated)
        fContext = CreateComputingGraphicContext(inFormContext);
    // Drawing starts, for the scope.
    if (fContext != nullptr)
        fContext->BeginContextUse();
}

StUseComputingGraphicContext::~StUseComputingGraphicContext()
{
    if (fContext == nullptr)
        return;
    // Use must end before the release, which may drop the last reference.
    fContext->EndContextUse();
    if (fCreated)
        fContext->Release();
}

void VFormComposition::BeginClipping(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion)
{
    if (ioContext == nullptr)
        return;
    // Saved before the new clip is applied; each BeginClipping needs a matching EndClipping.
    ioContext->SaveClipping();
    ioContext->ClipRegion(inRegion);
}

void VFormComposition::EndClipping(ovak::VGraphicContext* ioContext)
{
    if (ioContext != nullptr)
        (void)ioContext->RestoreClipping();
}
