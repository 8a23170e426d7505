// The host database as most of the application reaches it: the global
// pointer, its replacement, and the start-up status, without the database
// class (see V8ZDatabase_application.h for the object itself).
// Thread rule: set and read by the first process (main-thread scheduler turns).
#pragma once

#include <cstdint>

namespace ovak {

class V8ZDatabase_application;

// Start-up status of the host database.
enum EStartupMethodStatus : int32_t {
    kStartupMethod_None = 0,
    kStartupMethod_Running = 1,
    kStartupMethod_Done = 2,
    kStartupMethod_Skipped = 3,
};

// The open host database (retained), or null while none is open.
extern V8ZDatabase_application* gDatabase_application;
// Replaces the host database (retains the new one, releases the previous).
void SetHostDatabase(V8ZDatabase_application* inDatabase);

// The start-up status of a database (not null).
[[nodiscard]] EStartupMethodStatus GetStartupStatus(const V8ZDatabase_application* inDatabase);

}  // namespace ovak
