// The Explorer's entry points for the application: installing the design
// notices and the opening hooks, the commands the Design process carries
// out for the Explorer ("UPFL" and the window's commands), and opening
// the window.
// Thread rule: installed once at start-up; the commands run in the Design
// process (the current process when there is none).
#pragma once

#include <cstdint>

#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

// The built-in form of the Explorer window.
inline constexpr const char* kExplorerFormName = "Explorer";

// Installs the design notices and the hooks that make the shared lists and
// the Explorer with the host database and drop them at its closing.
void explorer_Install();
// "UPFL" (table number, form ID), "EXPL" and the page commands; false for
// another command or when the window cannot open.
[[nodiscard]] bool explorer_ProcessCommand(const V8ZCommand& inCommand);
// The developer's answer in the "DaccordTous" dialog (a GroupMgr::EConfirm):
// "bOK" 1, "bNoForAll" 2, "bCancel" 3, "bYesForAll" 4.
int32_t DaccordTous(const VString& inMessage);
// The groups manager's hooks (part of explorer_Install), and the host's
// groups read again after a design object changed.
void explorer_InstallGroups();
void explorer_ReloadGroups(const V8ZDatabase* inHost);
// Opens the window when it is closed and shows a page (0: the current one).
[[nodiscard]] bool explorer_OpenWindow(int32_t inPage);
// The Design process's idle time: at most once a second, when a folder of
// the host project that the Explorer shows changed on disk (another program
// added, renamed or removed a file: project methods, database methods,
// triggers, project forms), the lists follow the folder.
void explorer_IdleCheckProjectFiles();

}   // namespace ovak
