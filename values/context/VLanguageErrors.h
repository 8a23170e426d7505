// Language errors: toolbox errors of component "8ZRT" whose low 32 bits
// hold the sign-extended language error number, read back from the task's
// error stack by the contexts after each statement; the numbers the
// interpreter raises; the generic error with its action and detail texts,
// and the functions commands raise errors with.
// Thread rule: works on the calling task's error stack only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

class calcblock;

namespace ovak {
class VValueBag;
}

constexpr ovak::OsType kLanguageRuntimeComponent = ovak::FourCC("8ZRT");

// The error code of language error n.
constexpr ovak::VError LanguageErrorCode(int inNumber)
{
    return ovak::MakeError(kLanguageRuntimeComponent, uint32_t(int32_t(inNumber)));
}

// A numbered language error with an optional action text (the parameter
// "action_description") and detail text. Its description is the text of the
// number with its placeholders filled from the error's parameters, then the
// detail in parentheses.
class VError8Z_generic : public ovak::VErrorBase {
public:
    explicit VError8Z_generic(int32_t inNumber);
    VError8Z_generic(int32_t inNumber, const ovak::VString& inAction, const ovak::VString& inDetail);
    ~VError8Z_generic() override;

    const ovak::VString& GetDetail() const { return fDetail; }
    // The detail says all there is to say (it names the culprit, "Strng is
    // not a command, a method or a variable"): it stands in place of the
    // number's general words instead of after them.
    void SetDetailIsTheWords(bool inWords) { fDetailIsTheWords = inWords; }
    bool IsDetailTheWords() const { return fDetailIsTheWords && !fDetail.IsEmpty(); }
    void GetErrorDescription(ovak::VString& outText) const override;

private:
    ovak::VString fDetail;
    bool fDetailIsTheWords = false;
};

// The raisers. Each pushes its error on the current task's error stack and
// returns the number pushed. The block may be null; those marked "sets the
// context error" also record the number as the error of the block's
// language context when it has one.

// Pushes an error made by the caller (its count is taken over).
int32_t ThrowErrorAndRelease(calcblock* inBlock, ovak::VErrorBase* inRetainedError);
int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber);
int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber, const ovak::VString& inAction);
// The action is entry inIndex of localized list inList; the detail is
// optional.
int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber, int inList, int inIndex,
                     const ovak::VString* inDetail);
// Every attribute of the bag becomes a parameter of the error.
int32_t ThrowError8Z(calcblock* inBlock, int32_t inNumber, const ovak::VValueBag& inParameters);
// The error's parameter "path" holds the path.
int32_t ThrowError8ZWithPath(calcblock* inBlock, int32_t inNumber, const ovak::VString& inPath);
// The syntax error of a number.
void SyntaxError(calcblock* inBlock, int16_t inNumber);
// The action is entry inMessage of list 91.
int32_t procerr(calcblock* inBlock, int16_t inMessage, int32_t inNumber);
// As procerr, the detail is list 92 entry 6 followed by the value.
int32_t procerr3(calcblock* inBlock, int16_t inMessage, int32_t inNumber, int64_t inValue);
// As procerr, the detail is list 92 entry 1 followed by the text (a path
// for files and folders); sets the context error.
int32_t procerr5(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const ovak::VString& inText);
// As procerr; set the context error.
int32_t procerr7(calcblock* inBlock, int16_t inMessage, int32_t inNumber);
int32_t procerr8(calcblock* inBlock, int16_t inMessage, int32_t inNumber);
// As procerr, the detail is the text; sets the context error.
int32_t procerr10(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const ovak::VString& inText);
// Nothing when the toolbox error stands for no language error; else the
// language error it stands for, with the action of list 91 entry inMessage
// and the path as detail after list 92 entry 1. Sets the context error.
// Returns the number raised, 0 for none.
int32_t ThrowFileError8ZIfNecessary(calcblock* inBlock, int16_t inMessage, ovak::VError inToolboxCode,
                                    const ovak::VString& inPath);
// Errors of the SQL and XML layers: the action is list 93 entry inMessage,
// the detail the text.
int32_t procerrSQL(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const ovak::VString& inText);
int32_t procerrXML(calcblock* inBlock, int16_t inMessage, int32_t inNumber, const ovak::VString& inText);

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
    kLangErr_TargetWithoutAssignment = 37,
};

// The language error number of a toolbox error code: the low 32 bits.
inline int32_t LanguageErrorNumber(VError inCode) { return int32_t(uint32_t(ErrorNumber(inCode))); }

// Pushes language error n on the current task's error stack.
inline void RaiseLanguageError(int32_t inNumber) { (void)vThrowError(LanguageErrorCode(inNumber)); }

// The number of the last error on the current task's stack (0 when empty).
int32_t GetLastLanguageError();

// The number of an error as the language reads it: the language error it
// names ("language_error") when it names one, else the low 32 bits of its
// code.
int32_t LanguageErrorNumberOf(const VErrorBase& inError);

// The language error an error stack stands for: 0 for none or an empty
// stack; the newest error's number when it is a language error, else the
// oldest one's when that is; else -1. An error of another component that
// names its language error (the parameter "language_error", as the SQL
// connection commands' errors do) counts as that language error.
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

// The words saying what a language error number means, for the reports of
// methods and the descriptions of the language's errors: for a language
// error (positive) its entry of the language's error list (list 29 entry n
// up to 999, list 35 entry n - 1000 from 1001), for a system error
// (negative) the entry of the system error list that errorStringLookup
// reads, else the text of the key ":xliff:Error<n>". Empty, and false,
// when the strings hold none. The one place that turns a number into
// words; errorStringLookup keeps its own fallbacks.
bool LanguageErrorWords(int32_t inNumber, VString& outText);

// The words of the error inNumber as the errors of its line give them: the
// number's words (LanguageErrorWords), then the detail or the message that
// the newest error of that number on the list carries, in parentheses.
VString MethodErrorWords(int32_t inNumber, const std::vector<VRefPtr<VErrorBase>>& inErrors);
// The text of an error wherever it is shown on its own (a SOAP fault, a web
// page): the words and detail of MethodErrorWords, else the general text of
// the number (errorStringLookup).
VString LanguageErrorText(int32_t inNumber, const std::vector<VRefPtr<VErrorBase>>& inErrors);

// The report of an error of a method, as the error display and the logs
// show it: "Error <n> in the method "<method>" at line <line>: <statement>:
// <words>." Without a line (0) the place is the method alone; an empty
// statement or empty words are left out.
VString MethodErrorReport(int32_t inNumber, const VString& inMethod, int32_t inLine, const VString& inStatement,
                          const VString& inWords);

}  // namespace ovak
