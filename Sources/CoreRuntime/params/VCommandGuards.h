// The guards of commands that a component or a remote client may not run,
// and the engine synchronisation before processes and semaphores.
// Thread rule: runs in the language process that called the command.
#pragma once

#include "values/calling/Runtime8zLink.h"

namespace ovak {

class V8ZDatabase;

// Guards. False (error -10511 with "command_name") when the calling code
// runs in a component that may not act on its host from commands.
[[nodiscard]] bool CheckForbiddenCommandFromComponent(runtime8zLink* inLink);
// False (error -10513 with "command_name") when the host database is a
// remote client's.
[[nodiscard]] bool CheckForbiddenCommandFromRemote(runtime8zLink* inLink);

// False (error -9778 with "command_name", its message saying why) when
// the design of the database cannot be written: a project opened from a
// packed project, whose files are a copy that goes when it closes, so that
// a design object saved there would be lost without a word.
[[nodiscard]] bool CheckDesignWritable(runtime8zLink* inLink, const V8ZDatabase* inDatabase);

// Asks the engine base of the calling code's database context to settle
// the things its contexts must forget; nothing without such a context.
void SyncThingsToForget(runtime8zLink* inLink);

}  // namespace ovak
