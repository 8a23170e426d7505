// The checks the language and the menus make before acting: whether the
// Design or User environment may be entered, whether a user belongs to a
// group, whether the calling process may act as the front one, the
// modifier keys down now, and the small database services (cache flush,
// parameters reload, window title).
// Thread rule: any process; the window checks read the window server,
// which the main task drives.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"

namespace ovak {
class VSecurityToken;
}

// The application's answers for entering the Design and User environments.
bool okstruct();
bool OKUserMode();
// Whether the user of inToken (null: the calling process's, else process
// 1's; none at all: granted) belongs to the group; group 0 always passes.
bool ok2pass(int32_t inGroup, ovak::VSecurityToken* inToken);
// The refusal alerts (sorryform, sorrymenu) are the standard dialogs'.
// Whether the calling process may act as the front one: never in the
// background; for a null window, when it is the front process; otherwise
// when the window is the front document window and handles its menus.
bool okselecticon(const ovak::VWindow& inWindow);

// The modifier keys down now.
bool optionenfoncee();
bool shiftenfoncee();
bool controlenfoncee();

// The engine writes its cache to disk.
void flush_all();
// The open host database reloads its parameters (once its data file is open).
void reloadparam();
// With a host database open: its name followed by the design suffix of the
// built-in dialogs' strings; otherwise the title is left as it is.
void BuildWindowDatabaseName(ovak::VString& ioTitle);
