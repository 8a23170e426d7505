// Scope helpers that change a graphic context for the length of a block
// and put it back at the end: the clip (StSetClipping), anti-aliasing
// (StSetAntiAliasing, StSetAntiAliasing_NoRetain) and a use of the context
// (StUseContext). The plain forms retain the context for the block and
// release it at the end; the _NoRetain form counts on its caller to keep
// the context alive. A null context makes them do nothing.
// Thread rule: on the task that draws with the context.
#pragma once

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

// The caller clips as it needs inside the block; the clip of the start
// comes back at its end, other settings made in the block stay.
class StSetClipping {
public:
    explicit StSetClipping(VGraphicContext* inContext) : fContext(inContext)
    {
        if (fContext != nullptr) {
            fContext->Retain();
            fContext->SaveClipping();
        }
    }
    ~StSetClipping()
    {
        if (fContext != nullptr) {
            (void)fContext->RestoreClipping();
            fContext->Release();
        }
    }
    StSetClipping(const StSetClipping&) = delete;
    StSetClipping& operator=(const StSetClipping&) = delete;

private:
    VGraphicContext* fContext;
};

class StSetAntiAliasing_NoRetain {
public:
    StSetAntiAliasing_NoRetain(VGraphicContext* inContext, bool inAntiAliasing) : fContext(inContext)
    {
        if (fContext != nullptr) {
            fSaved = fContext->IsAntialiasingEnabled();
            fContext->SetAntialiasing(inAntiAliasing);
        }
    }
    ~StSetAntiAliasing_NoRetain()
    {
        if (fContext != nullptr)
            fContext->SetAntialiasing(fSaved);
    }
    StSetAntiAliasing_NoRetain(const StSetAntiAliasing_NoRetain&) = delete;
    StSetAntiAliasing_NoRetain& operator=(const StSetAntiAliasing_NoRetain&) = delete;

private:
    VGraphicContext* fContext;
    bool fSaved = true;
};

class StSetAntiAliasing {
public:
    StSetAntiAliasing(VGraphicContext* inContext, bool inAntiAliasing)
        : fHold(inContext), fScope(inContext, inAntiAliasing)
    {
    }
    ~StSetAntiAliasing() = default;   // restores (fScope), then releases (fHold)
    StSetAntiAliasing(const StSetAntiAliasing&) = delete;
    StSetAntiAliasing& operator=(const StSetAntiAliasing&) = delete;

private:
    VRefPtr<VGraphicContext> fHold;   // destroyed last
    StSetAntiAliasing_NoRetain fScope;
};

// Begins a use of the context for the block and ends it at the end.
class StUseContext {
public:
    explicit StUseContext(VGraphicContext* inContext) : fContext(inContext)
    {
        if (fContext != nullptr) {
            fContext->Retain();
            fContext->BeginContextUse();
        }
    }
    ~StUseContext()
    {
        if (fContext != nullptr) {
            fContext->EndContextUse();
            fContext->Release();
        }
    }
    StUseContext(const StUseContext&) = delete;
    StUseContext& operator=(const StUseContext&) = delete;

    VGraphicContext* GetGraphicContext() const { return fContext; }

private:
    VGraphicContext* fContext;
};

}  // namespace ovak
