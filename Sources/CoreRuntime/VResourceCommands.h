// The resource chain of each database, as the resource file commands keep
// it: files opened by a method join the chain of the method's database.
// Thread rule: any task; the chains are guarded by one lock.
#pragma once

#include <cstdint>

#include "values/calling/Runtime8zLink.h"

namespace ovak {

class V8ZDatabase;
class VResourceChain;

// Reads the resource file reference at inPosition: -1 when the command has
// fewer parameters; else a 16-bit time value that must be -1, 0 or a file of
// the chain. Any other value raises error -38 and answers false.
[[nodiscard]] bool ParseResFileParam(runtime8zLink* inLink, int inPosition, int16_t& outRef,
                                     const VResourceChain& inChain);

// Forgets the chain of a database that closes, closing the files the chain
// opened.
void ReleaseDatabaseResourceChain(const V8ZDatabase* inDatabase);

}   // namespace ovak
