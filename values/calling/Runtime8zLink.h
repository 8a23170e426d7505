// The argument of every command handler: the result cell, the execution
// block of the calling code, the parameter cells (parameter n is element
// n-1) and their count, and the number under which the handler was
// registered. The interpreter and compiled code fill it for each call.
// Thread rule: a link belongs to the task of the call that made it.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

// The execution block lives with the interpreter (interpreter/VCalcBlock.h).
class calcblock;

namespace ovak {

using ::calcblock;

struct runtime8zLink {
    champvar_template<256>* fResult = nullptr;
    calcblock* fBlock = nullptr;
    champvar_template<256>** fParameters = nullptr;
    int32_t fParameterCount = 0;
    int32_t fCommandNumber = 0;

    int32_t GetCommandNumber() const { return fCommandNumber; }
    calcblock* GetCalcBlock() const { return fBlock; }
};

// A command handler: every command of the language is one.
using V8ZCommandHandler = void (*)(runtime8zLink*);

}  // namespace ovak
