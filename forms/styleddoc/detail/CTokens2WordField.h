// Turns one tokenized expression of a styled document into a field code of
// the word-processing package format (PAGE, NUMPAGES, DATE \@ "dd/MM/yy",
// TITLE ...), for the DOCX export: the page, count and document variables
// ($dc_pageNumber, $dc_title ...), the current date and time, and String
// of a date or time with a display format number. Anything else gives no
// field code. Date pictures follow the date order and separator of the
// current task's locale.
// Thread rule: one converter for one expression, in the exporting process.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

struct calcrec;
struct champoper;
class VDBLanguageContext;

namespace ovak {

class CTokens2WordField : public VObject {
public:
    // The tokens are the caller's (not owned); the context may be null.
    CTokens2WordField(VDBLanguageContext* inContext, calcrec** inTokens);

    // Appends the field code and answers true when the expression has one
    // (computed on the first call, kept).
    bool GetText(VString& ioText);

    // The picture of a date or time display format number (100 and more:
    // less 100) in a date order (1 day month year, 2 year month day, 3 month
    // year day, 4 day year month, 5 year day month, any other month day
    // year) with a date separator; false for a number of no picture.
    static bool GetDatePicture(int32_t inFormat, int32_t inOrder, const VString& inSeparator, VString& outPicture);
    static bool GetTimePicture(int32_t inFormat, VString& outPicture);

private:
    enum eResultKind : int32_t { kResult_Date = 2, kResult_Time = 3, kResult_None = 4 };

    void Compute();
    void Step(const champoper& inToken);
    void Fail();
    bool AppendDateTimeField();

    VDBLanguageContext* fContext;
    VString fFieldCode;
    calcrec** fTokens;
    bool fComputed = false;
    bool fInsideStringCall = false;
    int32_t fArgument = 0;
    int32_t fResultKind = kResult_None;
    int32_t fFormat = 0;
    VString fFieldName;
    bool fStop = false;
    bool fValid = false;
    int32_t fState = 4;
};

// The field code of an expression's source text (tokenized under the
// formula command filter), trimmed; false, the text unchanged, without a
// context or when the expression has none.
bool IDSTR_Convert8ZExpStringToWordFieldString(VString& ioText, VDBLanguageContext* inContext);

}   // namespace ovak
