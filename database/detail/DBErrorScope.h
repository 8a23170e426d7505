// A local error context of the data-access contexts: it marks the depth of
// the current task's error stack around an engine call, so that the errors
// the call pushed can be looked at, some engine errors filtered out as the
// operation expects them, or all of them discarded (silent loads).
// Thread rule: the current task's stack only.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/core/VError.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak::dbctx {

class ErrorScope {
public:
    ErrorScope() : fStack(VErrorContext::Current()), fDepth(fStack.GetDepth()) {}

    bool HasErrors() const { return fStack.GetDepth() > fDepth; }
    // An engine error ("dbmg") of that number was pushed since the mark.
    bool HasEngineError(uint32_t inNumber) const
    {
        for (size_t i = fDepth + 1; i <= fStack.GetCount(); ++i) {
            VErrorBase* e = fStack.GetNth(i);
            if (e != nullptr && e->GetError() == MakeDB8ZError(inNumber))
                return true;
        }
        return false;
    }
    // Drops the engine errors of those numbers, keeping the others in order.
    void FilterEngineErrors(std::initializer_list<uint32_t> inNumbers)
    {
        std::vector<VErrorBase*> kept;
        for (size_t i = fDepth + 1; i <= fStack.GetCount(); ++i) {
            VErrorBase* e = fStack.GetNth(i);
            bool drop = false;
            for (uint32_t n : inNumbers)
                drop = drop || e->GetError() == MakeDB8ZError(n);
            if (!drop) {
                e->Retain();
                kept.push_back(e);
            }
        }
        fStack.TruncateTo(fDepth);
        for (VErrorBase* e : kept)
            fStack.Push(e);
    }
    void Discard() { fStack.TruncateTo(fDepth); }

private:
    VErrorContext& fStack;
    size_t fDepth;
};

}  // namespace ovak::dbctx
