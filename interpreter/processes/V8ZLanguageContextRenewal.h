// A process that goes on for somebody else (a web process taken over by a
// new session) gets a fresh language context: the old one is let go as the
// process's end lets it go (the plug-ins hear of it, its semaphores are
// given up, its variables, selections, records and transactions go with
// it) and a new one is made as at the process's start.
// Kept apart from V8ZTask.h so that its many includers do not see it.
// Thread rule: the process's own task, holding its run token when it is
// cooperative; a context made ahead may be made without it, as a
// preemptive process makes its own (the plug-ins hear of it only when a
// renewal takes it, with the token).
#pragma once

class VDBLanguageContext;

namespace ovak {

class V8ZTaskConcrete;

// False when no new context could be made (the process then has none).
// With inReady (made by MakeReadyLanguageContext for this process), the
// renewal takes it as the new context instead of making one then; it is
// the process's from the call on, whatever the result.
// With outRetired, the old context lets go of the database, its process's
// semaphores and the plug-ins at once, but its memory (its variables,
// selections and sets, its registration in the language root) is left in
// *outRetired, to be freed with FreeRetiredLanguageContext once the caller
// can do so without the run token; no code runs in it any more.
[[nodiscard]] bool RenewLanguageContext(V8ZTaskConcrete* inProcess, VDBLanguageContext* inReady = nullptr,
                                        VDBLanguageContext** outRetired = nullptr);
void FreeRetiredLanguageContext(VDBLanguageContext* inRetired);

// A context made ahead, as the process's start would make it, for a later
// renewal: the process does not see it (nor do the plug-ins) until a
// renewal takes it. Null when none could be made. One never taken is given
// back with ReleaseReadyLanguageContext.
VDBLanguageContext* MakeReadyLanguageContext(V8ZTaskConcrete* inProcess);
void ReleaseReadyLanguageContext(V8ZTaskConcrete* inProcess, VDBLanguageContext* inReady);

}   // namespace ovak
