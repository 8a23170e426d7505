// A local error context: the errors pushed while it lives are kept out of
// the caller's, for readers whose failure is an answer (a cache file that
// does not parse, a file gone while its time is read). Kept apart from
// VError.h, which nearly every file includes.
// Thread rule: made and ended on one task.
#pragma once

#include "platform/core/VError.h"

namespace ovak {

// The errors pushed while it lives can be asked (HasErrors, GetFirstPushed)
// and leave the task's stack when it ends, unless inHandOn asks them handed
// on to the caller. With inCollect false they are not even kept meanwhile.
class StErrorContextInstaller : public StErrorMark {
public:
    explicit StErrorContextInstaller(bool inHandOn = false, bool inCollect = true)
        : fHandOn(inHandOn), fCollect(inCollect)
    {
        if (!fCollect)
            Stack().Silence(true);
    }
    ~StErrorContextInstaller()
    {
        if (!fCollect)
            Stack().Silence(false);
        if (!fHandOn)
            Drop();
    }
    StErrorContextInstaller(const StErrorContextInstaller&) = delete;
    StErrorContextInstaller& operator=(const StErrorContextInstaller&) = delete;

private:
    bool fHandOn;
    bool fCollect;
};

}   // namespace ovak
