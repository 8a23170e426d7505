// Entering compiled methods from the runtime: each value handed to a method
// is adapted to the kind its information words declare for that parameter
// (or for the result), and a value that cannot be adapted stops the call
// with runtime error 8 instead of running the method on a value of
// another kind.
// Thread rule: the calling process's.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

namespace ovak {

class VCompiledProcess;

// Adapts ioCell to the declared kind inKind (with its extent): true when it
// can be passed; outPassed is the cell to pass, ioCell itself or a new cell
// (malloc'd, the caller disposes and frees it; outOwned is then true).
[[nodiscard]] bool MajParam(champvar_template<256>* ioCell, uint8_t inKind, int16_t inExtent,
                            champvar_template<256>*& outPassed, bool& outOwned);

// Runs compiled method n (1-based): ioValues[0] is the result and
// ioValues[1..inCount] the parameters; a negative count passes no
// parameters and drops the result. False when the method has no code or a
// value could not be adapted (runtime error 8 raised, nothing run).
bool ExecPCodeWithParams(VCompiledProcess& ioProcess, uint32_t inNumber, int32_t inCount,
                         champvar_template<256>* ioValues);

}   // namespace ovak
