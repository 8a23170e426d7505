// The application's side of closing the database: the closing services
// (its quit flags, the exit database method of the host database, dropping
// a pending restart, releasing the host database) handed to the closing of
// the database and its processes at the end of each round of the main loop.
#pragma once

namespace ovak {

// Closes the host database and its processes (main task). True when every
// process ended in time and the database was closed; on failure the
// database stays open and a pending restart is dropped.
[[nodiscard]] bool CloseApplicationDatabase();

// The runtime forms' closing of the modeless dialogs of the current process
// that close by themselves (true when none was left open); the closing
// calls it with force true. None installed: there are no such dialogs.
using AutoCloseDialogsCloser = bool (*)(bool inForce);
AutoCloseDialogsCloser SetAutoCloseDialogsCloser(AutoCloseDialogsCloser inCloser);

}   // namespace ovak
