// The application commands that stand for standard actions, and the
// enabled state that those commands take from a collection of action
// states (what data entry and the application environment push to the
// application's own menus after working out which actions are possible).
#pragma once

#include "forms/actions/detail/V8ZActionCommands.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VTypes.h"

namespace ovak {

// Every action of inStates that maps to an application command, unless it
// is one whose items keep their own enabled state, sets that command's
// enabled state through inSetEnable (the application's command enabling).
inline void SetMenuActionEnableWithArray(const V8ZActionUIStateCollection& inStates,
                                         void (*inSetEnable)(OsType inCode, bool inEnabled, bool& ioChanged))
{
    if (inSetEnable == nullptr)
        return;
    bool changed = false;
    for (auto it = inStates.Begin(); it != inStates.End(); ++it) {
        if (it->second.IsActionDeactivable())
            continue;
        const OsType code = Get8ZCommmandFromAction(it->second.Action());
        if (code != 0)
            inSetEnable(code, it->second.State().IsEnabled(), changed);
    }
}

}  // namespace ovak
