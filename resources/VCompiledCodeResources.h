// The resources that hold the compiled code of a binary database: the
// compile-time record and the blocks of every kind of compiled code the
// product ever wrote. Removing them leaves the database interpreted.
// Thread rule: the design process's, like every structure change.
#pragma once

namespace ovak {

class CPseudoResContainer;

// Removes "8Z8Z" 3, then every resource of the compiled-code kinds, and
// has the database engine write its cache (the flush hook).
void RemoveCompilerResources(CPseudoResContainer* inContainer);

// How the engine's cache is written to disk after compiled code changed:
// the application installs it at start-up (the engine stands above this
// library); without one nothing is flushed.
void SetCompiledCodeFlushHook(void (*inFlush)());
// Calls the installed hook, when there is one.
void FlushAfterCompiledCodeChange();

}   // namespace ovak
