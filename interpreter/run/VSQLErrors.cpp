// The SQL error object and its raising in running code: an error-catching
// method installed by the process gets the error instead of a dialog, and
// the running code goes on after it; otherwise the error is shown and the
// code stops.
#include "interpreter/run/VSQLErrors.h"

#include <string>

#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "interpreter/run/VInterpreterLoop.h"

namespace ovak {

VString sql_DoublePercents(const VString& inText)
{
    std::u16string out;
    const UniChar* p = inText.GetCPointer();
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        out.push_back(char16_t(p[i]));
        if (p[i] == u'%')
            out.push_back(u'%');
    }
    return VString(reinterpret_cast<const UniChar*>(out.data()), VIndex(out.size()));
}

VError8Z_SQL::VError8Z_SQL(VError inCode, const VString& inMessage, const VString* inStatement, int32_t inStart,
                           int32_t inEnd)
    : VErrorBase(inCode)
{
    SetMessage(sql_DoublePercents(inMessage));
    if (inStatement != nullptr) {
        fHasStatement = true;
        fStatement = *inStatement;
        fStart = inStart;
        fEnd = inEnd;
        SetString("statement", fStatement);
        SetLong("selection_start", inStart);
        SetLong("selection_end", inEnd);
    }
}

VError8Z_odbc::VError8Z_odbc(int32_t inLanguageError, const VString& inText, VError inSQLError,
                             const VString& inDescription)
    : VErrorBase(inSQLError), fLanguageError(inLanguageError), fText(inText)
{
    SetMessage(sql_DoublePercents(inText));
    SetString("action_description", inDescription);
    SetLong("language_error", inLanguageError);
}

void VError8Z_odbc::GetErrorDescription(VString& outText) const
{
    // "SQL error 9918. Generic SQL error", then what went wrong: without it
    // the stack would not say which statement command failed and why.
    outText = VString(fLanguageError == 9918 ? "SQL error " : "ODBC error ");
    outText += VString(std::to_string(fLanguageError).c_str());
    outText += VString(". ");
    outText += fText;
    VString description;
    if (GetString("action_description", description) && !description.IsEmpty()) {
        outText += VString(" (");
        outText += description;
        outText += VString(")");
    }
}

}   // namespace ovak

using namespace ovak;

VError procerrSQLODBCCmdLang(calcblock* /*inBlock*/, int32_t inLanguageError, const VString& inText, VError inSQLError,
                             const VString& inDescription)
{
    // The stack takes the new error's reference.
    VErrorContext::Current().Push(new VError8Z_odbc(inLanguageError, inText, inSQLError, inDescription));
    return inSQLError;
}

VError procerrBeginEndSQL(calcblock* inBlock, VError inCode, const VString& inMessage, const VString* inStatement,
                          int32_t inStart, int32_t inEnd, bool inDisplay)
{
    // The stack takes the new error's reference.
    VErrorContext::Current().Push(new VError8Z_SQL(inCode, inMessage, inStatement, inStart, inEnd));
    VDBLanguageContext* context = inBlock != nullptr ? inBlock->GetLanguageContext() : nullptr;
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(context);
    if (!inDisplay || interpreted == nullptr)
        return inCode;
    if (interpreted->IsOnErrorCallbackEnabled() && !interpreted->IsAborting()) {
        // The error-catching method reads the error from the context, as
        // for any error of a line, and the code goes on after it.
        const int32_t number = interpreted->CheckErrorStack();
        lp_RunOnErrorCallback(interpreted, number);
        interpreted->SetError(0);
        return inCode;
    }
    (void)DisplayErrorDialog(context);
    return inCode;
}

VError procerrQueryBySQL(calcblock* inBlock, VError inCode, const VString& inMessage)
{
    return procerrBeginEndSQL(inBlock, inCode, inMessage, nullptr, 0, 0, false);
}

bool sql_MustStopRunningCode(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    if (interpreted == nullptr)
        return inContext != nullptr;
    return interpreted->IsAborting() || interpreted->GetError() != 0;
}
