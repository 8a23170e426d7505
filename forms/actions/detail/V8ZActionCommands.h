// The application commands that stand for standard actions: the action
// manager finds the action of a command, the data entry's menu states
// enable the commands (forms/runtime/V8ZEntryMenuStates.h).
#pragma once

#include <string>

#include "forms/model/V8ZActionNames.h"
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

}   // namespace ovak
