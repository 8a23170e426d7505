// Language errors: toolbox errors of component "8ZRT" whose low 32 bits
// hold the sign-extended language error number, read back from the task's
// error stack by the contexts after each statement, and the numbers the
// interpreter raises.
// Thread rule: works on the calling task's error stack only.
#pragma once

#include <cstdint>

#include "values/context/VCalcBlock.h"
#include "platform/core/VError.h"

namespace ovak {

// Numbers the interpreter raises.
enum : int32_t {
    kLangErr_Aborted = -1000,
    kLangErr_StackFull = -9996,
    kLangErr_NoSuchMethod = -10508,
    kLangErr_EditRequested = 2001,
    kLangErr_BadKindForCondition = 55,
    kLangErr_BadForParameter = 45,
    kLangErr_ForWithoutEnd = 322,
    kLangErr_ForEachWithoutEnd = 321,
    kLangErr_UnknownCommand = 33,
    kLangErr_NotAnArray = 52,
    kLangErr_IndexOutOfRange = 53,
    kLangErr_BadParameterCount = 58,
    kLangErr_UnexpectedToken = 48,
    kLangErr_OperatorExpected = 50,
    kLangErr_AssignmentMisplaced = 49,
};

// The language error number of a toolbox error code: the low 32 bits.
inline int32_t LanguageErrorNumber(VError inCode) { return int32_t(uint32_t(ErrorNumber(inCode))); }

// Pushes language error n on the current task's error stack.
inline void RaiseLanguageError(int32_t inNumber) { (void)vThrowError(LanguageErrorCode(inNumber)); }

// The number of the last error on the current task's stack (0 when empty).
int32_t GetLastLanguageError();

}  // namespace ovak
