// Measuring contexts of the runtime forms.
#include "forms/objects/VFormGraphicContexts.h"

#include <new>

#include "platform/graphics/VComputingGraphicContext.h"

ovak::VGraphicContext* CreateComputingGraphicContext(const VFormContext*)
{
    // Null when memory runs out, since this form of new does not throw.
    return new (std::nothrow) ovak::VComputingGraphicContext();
}

StUseComputingGraphicContext::StUseComputingGraphicContext(const VFormContext* inFormContext,
                                                           ovak::VGraphicContext* inContext)
    : fContext(inContext), fCreated(inContext == nullptr)
{
    if (fCreated)
        fContext = CreateComputingGraphicContext(inFormContext);
}

StUseComputingGraphicContext::~StUseComputingGraphicContext()
{
    // A context passed in stays the caller's and is not released here; the null test covers a
    // creation that failed.
    if (fCreated && fContext != nullptr)
        fContext->Release();
}
