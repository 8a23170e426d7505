// The call chain of a process as JSON: one object per running frame,
// newest first, with its "type", "name", "line" and "database". The call
// stack command answers it, and the headless log of intercepted dialogs
// appends it to what it logs.
// Thread rule: the context's own process only.
#pragma once

class VDBLanguageContext;

namespace ovak {

class VJSONArray;

// Appends the frames of the context's call chain (none for a null context
// or one that is not interpreted).
void CollectStackFrames(VDBLanguageContext* inContext, VJSONArray& ioFrames);

}  // namespace ovak
