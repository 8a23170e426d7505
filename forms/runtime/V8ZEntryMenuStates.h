// The application commands that stand for standard actions, and the
// enabled state that those commands take from a collection of action
// states (what data entry and the application environment push to the
// application's own menus after working out which actions are possible).
#pragma once

#include <string>

#include "forms/model/V8ZActionNames.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VTypes.h"

namespace ovak {

// The application command of a standard action; 0 for an action that has
// none.
inline OsType Get8ZCommmandFromAction(const VString& inAction)
{
    struct Entry {
        const char* fAction;
        OsType fCommand;
    };
    static constexpr Entry kEntries[] = {
        {V8ZActionNames::quit, FourCC("QUIT")},      {V8ZActionNames::databaseSettings, FourCC("PREF")},
        {V8ZActionNames::undo, FourCC("UNDO")},      {V8ZActionNames::redo, FourCC("REDO")},
        {V8ZActionNames::cut, FourCC("CUT ")},       {V8ZActionNames::copy, FourCC("COPY")},
        {V8ZActionNames::paste, FourCC("PAST")},     {V8ZActionNames::clear, FourCC("CLER")},
        {V8ZActionNames::selectAll, FourCC("SLAL")}, {V8ZActionNames::showClipboard, FourCC("CLIP")},
        {V8ZActionNames::duplicate, FourCC("DUPL")},
    };
    const std::string action = inAction.ToStdString();
    for (const Entry& entry : kEntries)
        if (action == entry.fAction)
            return entry.fCommand;
    return 0;
}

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
