// SQL errors raised in running code: the error object that carries the SQL
// engine's message (and the statement it is about, with the selection of
// the faulty part), and the raising function that hands such an error to
// the process's error-catching method or shows it, stopping the code.
// Thread rule: called in the process whose block runs (or any task without
// a block); works on the calling task's error stack.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

class calcblock;
class VDBLanguageContext;

namespace ovak {

class VError8Z_SQL : public VErrorBase {
public:
    // The message is kept with every "%" doubled, so that no later
    // formatting of error texts reads it as a format.
    VError8Z_SQL(VError inCode, const VString& inMessage, const VString* inStatement, int32_t inStart, int32_t inEnd);

    bool HasStatement() const { return fHasStatement; }
    const VString& GetStatement() const { return fStatement; }
    int32_t GetSelectionStart() const { return fStart; }
    int32_t GetSelectionEnd() const { return fEnd; }

private:
    VString fStatement;
    int32_t fStart = 0;
    int32_t fEnd = 0;
    bool fHasStatement = false;
};

// An error of the SQL connection commands on an engine SQL login: its code
// is the SQL engine's (or connector's), it carries the language error
// number of the command (9918, 9921, 9922), a text and, as attribute
// "action_description", what failed.
class VError8Z_odbc : public VErrorBase {
public:
    VError8Z_odbc(int32_t inLanguageError, const VString& inText, VError inSQLError, const VString& inDescription);

    int32_t GetLanguageError() const { return fLanguageError; }
    const VString& GetText() const { return fText; }
    void GetErrorDescription(VString& outText) const override;

private:
    int32_t fLanguageError;
    VString fText;
};

// A text with every "%" doubled.
VString sql_DoublePercents(const VString& inText);

}   // namespace ovak

// Raises an SQL error. With display set and a block whose context runs
// interpreted code, the error is handed at once to the context's
// error-catching method when one is enabled (the code then goes on), or
// else shown, which aborts the running code. Without display, or without a
// block, the error waits on the task's error stack. Answers inCode.
ovak::VError procerrBeginEndSQL(calcblock* inBlock, ovak::VError inCode, const ovak::VString& inMessage,
                                const ovak::VString* inStatement, int32_t inStart, int32_t inEnd, bool inDisplay);
// Pushes a connection-command error (VError8Z_odbc) on the task's error
// stack; the command's caller takes it up. Answers inSQLError.
ovak::VError procerrSQLODBCCmdLang(calcblock* inBlock, int32_t inLanguageError, const ovak::VString& inText,
                                   ovak::VError inSQLError, const ovak::VString& inDescription);
ovak::VError procerrQueryBySQL(calcblock* inBlock, ovak::VError inCode, const ovak::VString& inMessage);

// True when the code running in the context must stop after an error was
// raised in it: it is aborting, or its error is still set (nothing caught it).
bool sql_MustStopRunningCode(VDBLanguageContext* inContext);
