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

}  // namespace ovak
