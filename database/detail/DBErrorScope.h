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

class ErrorScope : public StErrorMark {
public:
    // An engine error ("dbmg") of that number was pushed since the mark.
    bool HasEngineError(uint32_t inNumber) const { return HasPushed(MakeDB8ZError(inNumber)); }
    // Drops the engine errors of those numbers, keeping the others in order.
    void FilterEngineErrors(std::initializer_list<uint32_t> inNumbers)
    {
        std::vector<VErrorBase*> kept;
        const size_t first = GetFirstPushedIndex();
        for (size_t i = first; first != 0 && i <= Stack().GetCount(); ++i) {
            VErrorBase* e = Stack().GetNth(i);
            bool drop = false;
            for (uint32_t n : inNumbers)
                drop = drop || e->GetError() == MakeDB8ZError(n);
            if (!drop) {
                e->Retain();
                kept.push_back(e);
            }
        }
        Drop();
        for (VErrorBase* e : kept)
            Stack().Push(e);
    }
    // The last engine error of that number pushed since the mark, or null.
    const VErrorBase* FindEngineError(uint32_t inNumber) const
    {
        const size_t first = GetFirstPushedIndex();
        for (size_t i = Stack().GetCount(); first != 0 && i >= first; --i)
            if (Stack().GetNth(i)->GetError() == MakeDB8ZError(inNumber))
                return Stack().GetNth(i);
        return nullptr;
    }
    void Discard() { Drop(); }
};

}  // namespace ovak::dbctx
