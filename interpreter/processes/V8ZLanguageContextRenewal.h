// A process that goes on for somebody else (a web process taken over by a
// new session) gets a fresh language context: the old one is let go as the
// process's end lets it go (the plug-ins hear of it, its semaphores are
// given up, its variables, selections, records and transactions go with
// it) and a new one is made as at the process's start.
// Kept apart from V8ZTask.h so that its many includers do not see it.
// Thread rule: the process's own task, holding its run token when it is
// cooperative.
#pragma once

namespace ovak {

class V8ZTaskConcrete;

// False when no new context could be made (the process then has none).
[[nodiscard]] bool RenewLanguageContext(V8ZTaskConcrete* inProcess);

}   // namespace ovak
