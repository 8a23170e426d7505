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

// The language error an error stack stands for: 0 for none or an empty
// stack; the newest error's number when it is a language error, else the
// oldest one's when that is; else -1.
int16_t GetError8ZFromErrorContext(const VErrorContext* inContext);
// The legacy file error number of a toolbox error ("ovak" component only),
// 0 when there is none.
int GenericVFileErrorToMacErr(VError inCode);
// The language error number for a toolbox error of the current task: a
// system error ("CARB", or a POSIX errno of a known kind) at or beneath the
// error with that code on the task's stack, else the legacy file error of
// the code; -1 when neither gives one (0 for code 0).
int16_t CurrentTaskErrorToError8Z(VError inCode);
// The text of a language error number from the application's strings;
// true when the strings held it (a text is given in every case).
bool errorStringLookup(int32_t inNumber, VString& outText);

}  // namespace ovak
