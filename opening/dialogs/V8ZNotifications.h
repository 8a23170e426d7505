// What reaches a person without a question: notifications of the system
// (the error of a method a server ran for this client among them) and the
// message a server's administrator sends to its clients, shown in the
// built-in dialog "attention2" without waiting for it. And the SQL server
// menu command, whose state a remote client learns from its server.
// Thread rule: main task (the window server and the dialogs live there);
// callers on other tasks post to it.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

// Shows the text as a system notification (nothing for an empty text); in
// the background the application also asks for the user's attention.
void InstallNotification(const VString& inText, bool inUrgent);
// The same with an entry of a localized string list.
void InstallNotification(int32_t inList, int32_t inIndex, bool inUrgent);

// A server reports that a method it ran failed with that error number: the
// method is named by its ID in the host database (none for 0 or an unknown
// ID) and the error's localized text goes into the notification. Number 0
// shows nothing.
void NotifyStoredProcError(const V8ZDatabase* inHost, int32_t inMethodID, int16_t inNumber);
// The error text of a number as NotifyStoredProcError words it.
VString StoredProcErrorText(int32_t inNumber);

// Shows a server's message in "attention2" (the title in "mess0", the text
// in "mess1") and returns at once; the dialog closes itself when dismissed.
// False when no dialog could be made or shown.
bool ShowServerMessage(const VString& inText);

// The application's SQL server command follows the host database's state
// (for a remote client, what its server announced). The application
// installs the updater; without one nothing happens.
using SQLMenuUpdater = void (*)();
void SetSQLMenuUpdater(SQLMenuUpdater inUpdater);
void UpdateSQLMenu();

}   // namespace ovak
