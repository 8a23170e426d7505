// Graphic contexts for the runtime forms: a measuring context for a form
// (or for none), a scope that gives the context to measure with, and the
// clipping of what a form draws.
// Thread rule: used on the thread that runs the form.
#pragma once

#include "platform/graphics/VGraphicContext.h"

class VFormContext;

// A new computing context (the caller releases it).
ovak::VGraphicContext* CreateComputingGraphicContext(const VFormContext* inFormContext);

// The given context, or a computing context made for the form when none is
// given, until the end of the scope.
class StUseComputingGraphicContext {
public:
    StUseComputingGraphicContext(const VFormContext* inFormContext, ovak::VGraphicContext* inContext);
    ~StUseComputingGraphicContext();
    StUseComputingGraphicContext(const StUseComputingGraphicContext&) = delete;
    StUseComputingGraphicContext& operator=(const StUseComputingGraphicContext&) = delete;
    ovak::VGraphicContext* GetGraphicContext() const { return fContext; }

private:
    ovak::VGraphicContext* fContext;
    bool fCreated;
};

// Clipping of a form's drawing: BeginClipping saves the context's clip and
// narrows it to the region; EndClipping gives back the clip saved by the
// matching BeginClipping and keeps the other settings made meanwhile.
// Nothing without a context.
class VFormComposition {
public:
    static void BeginClipping(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion);
    static void EndClipping(ovak::VGraphicContext* ioContext);
};
