// The field codes of document expressions: a scan of the tokens that
// accepts one variable of the document, the current date or time, or one
// String call of a date or time with a display format, and nothing after.
#include "forms/styleddoc/detail/CTokens2WordField.h"

#include <cmath>
#include <cstring>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/definition/V8ZConstantsManager.h"
#include "platform/core/VIntlMgr.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// The commands the scan knows.
constexpr int16_t kWordFieldCommandString = 10;
constexpr int16_t kWordFieldCommandCurrentDate = 33;
constexpr int16_t kWordFieldCommandCurrentTime = 178;

// The document variables that are a field alone.
struct WordFieldVariable {
    // Compared with the variable's name after its leading "$" is taken off.
    const char* fName;
    // The field code as it is written out; for a date variable AppendDateTimeField adds the
    // picture behind it.
    const char* fField;
};
constexpr WordFieldVariable kWordFieldVariables[] = {
    {"dc_pageNumber", "PAGE"},
    {"dc_pageCount", "NUMPAGES"},
    {"dc_title", "TITLE"},
    {"dc_author", "AUTHOR"},
    {"dc_subject", "SUBJECT"},
    {"dc_notes", "COMMENTS"},
    {"dc_company", "DOCPROPERTY COMPANY"},
};
// The document's dates, fields with a picture.
constexpr WordFieldVariable kWordFieldDates[] = {
    {"dc_dateCreation", "CREATEDATE"},
    {"dc_dateModified", "SAVEDATE"},
};

// The command number is the first two bytes of the token's payload. They are copied out byte by
// byte, so the payload needs no alignment.
int16_t wordfield_Command(const champoper& inToken)
{
    int16_t number = 0;
    std::memcpy(&number, inToken.payload, 2);
    return number;
}

}   // namespace

// Nothing is scanned here; the first GetText does that. The tokens remain the caller's, who must
// keep them until that call has returned.
CTokens2WordField::CTokens2WordField(VDBLanguageContext* inContext, calcrec** inTokens)
    : fContext(inContext), fTokens(inTokens)
{}

// Maps a time display format to a picture. Formats without an entry, negative ones included, give
// false, which makes the whole conversion fail instead of showing the time in some other form.
bool CTokens2WordField::GetTimePicture(int32_t inFormat, VString& outPicture)
{
    // One hundred is taken off only once: 102 becomes 2 and gives "HH:mm", while 200 becomes 100
    // and is refused.
    if (inFormat >= 100)
        inFormat -= 100;
    switch (inFormat) {
        case 0:
        case 1:
        case 3:
        case 6:
        case 7:
        case 11:
            outPicture = "HH:mm:ss";
            return true;
        case 2:
        case 4:
        case 9:
        case 10:
            outPicture = "HH:mm";
            return true;
        case 5:
            outPicture = "h:mm am/pm";
            return true;
        case 8:
            // The part between single quotes is literal text: the field shows an all-zero date
            // before the time.
            outPicture = "'0000-00-00T'HH:mm:ss";
            return true;
        case 12:
            outPicture = "H:mm:ss";
            return true;
        default:
            return false;
    }
}

// Maps a date display format to a picture, arranged by inOrder and, for the all-number forms,
// written with inSeparator. On false outPicture is not to be used.
bool CTokens2WordField::GetDatePicture(int32_t inFormat, int32_t inOrder, const VString& inSeparator,
                                       VString& outPicture)
{
    if (inFormat >= 100)
        inFormat -= 100;
    // By order: day month year, year month day, month year day, day year
    // month, year day month, month day year.
    static const char* const kShort[] = {"dd/MM/yy", "yy/MM/dd", "MM/yy/dd", "dd/yy/MM", "yy/dd/MM", "MM/dd/yy"};
    static const char* const kLong[] = {"dd/MM/yyyy", "yyyy/MM/dd", "MM/yyyy/dd",
                                        "dd/yyyy/MM", "yyyy/dd/MM", "MM/dd/yyyy"};
    static const char* const kAbbreviated[] = {"ddd d MMM yyyy", "yyyy MMM d ddd", "MMM yyyy d ddd",
                                               "ddd d yyyy MMM", "yyyy d MMM ddd", "ddd MMM d yyyy"};
    static const char* const kFull[] = {"dddd d MMMM yyyy", "yyyy MMMM d dddd", "MMMM yyyy d dddd",
                                        "dddd d yyyy MMMM", "yyyy d MMMM dddd", "dddd MMMM d yyyy"};
    static const char* const kMonthName[] = {"d MMMM yyyy", "yyyy MMMM d", "MMMM yyyy d",
                                             "d yyyy MMMM", "yyyy d MMMM", "MMMM d yyyy"};
    static const char* const kMonthShort[] = {"d MMM yyyy", "yyyy MMM d", "MMM yyyy d",
                                              "d yyyy MMM", "yyyy d MMM", "MMM d yyyy"};
    // Orders 1 to 5 pick columns 0 to 4. Any other value, such as the 0 that AppendDateTimeField
    // passes when there is no international manager, falls to the last column, month day year.
    const size_t column = inOrder >= 1 && inOrder <= 5 ? size_t(inOrder - 1) : 5;
    // Set only for the pictures made of numbers and slashes; the others have no slash to replace.
    bool separated = false;
    switch (inFormat) {
        case 0:
        case 4:
            outPicture = kShort[column];
            separated = true;
            break;
        case 1:
        case 7:
        case 15:
            outPicture = kLong[column];
            separated = true;
            break;
        case 2:
            outPicture = kAbbreviated[column];
            break;
        case 3:
            outPicture = kFull[column];
            break;
        case 5:
            outPicture = kMonthName[column];
            break;
        case 6:
            outPicture = kMonthShort[column];
            break;
        case 8:
            // This picture and the next two have a fixed layout, so neither the order nor the
            // separator of the system touches them. The last two carry midnight as quoted literal
            // text.
            outPicture = "yyyy-MM-dd'T'HH:mm:ss";
            break;
        case 9:
            outPicture = "yyyy-MM-dd'T00:00:00Z'";
            break;
        case 10:
            outPicture = "ddd d MMM yyyy' 00:00:00 GMT'";
            break;
        default:
            return false;
    }
    // The tables are written with "/", so that separator needs no work. With "." the picture
    // "dd/MM/yyyy" is rebuilt as "dd.MM.yyyy"; the separator may be longer than one character,
    // hence a new string and not a change in place.
    if (separated && !inSeparator.EqualToString(VString("/"), true)) {
        VString replaced;
        for (VIndex i = 0; i < outPicture.GetLength(); ++i) {
            if (outPicture[i] == u'/')
                replaced += inSeparator;
            else
                replaced.AppendUniChar(outPicture[i]);
        }
        outPicture = replaced;
    }
    return true;
}

// Scans on the first call and answers later calls from the stored result. The field code is
// appended to ioText, not put in its place, and ioText stays as it was on false.
bool CTokens2WordField::GetText(VString& ioText)
{
    if (!fComputed)
        Compute();
    if (!fValid)
        return false;
    ioText += fFieldCode;
    return true;
}

// Feeds the tokens to Step one at a time. Step starts from a valid result and withdraws it through
// Fail; what only shows at the end, a call left open or no field at all, is judged after the loop.
void CTokens2WordField::Compute()
{
    fStop = false;
    fValid = true;
    fInsideStringCall = false;
    fArgument = 0;
    // State 4 means no complete field code yet, state 0 that one is complete. An empty expression
    // never leaves 4 and is therefore refused below.
    fState = 4;
    fFieldCode.Clear();
    short position = 0;
    while (!fStop && fTokens != nullptr) {
        champoper token;
        // The call moves position on to the next token, so it must run once per turn.
        getchamp(fTokens, &token, &position);
        Step(token);
        if (token.kind == plusrien)
            break;
    }
    if (fTokens == nullptr || fInsideStringCall || fState == 4)
        fValid = false;
    fComputed = true;
}

void CTokens2WordField::Fail()
{
    fStop = true;
    fValid = false;
}

// Writes the field name and its picture from fFieldName, fResultKind and fFormat, which must be
// set before. Current date with format 1, order 1 and "/" gives DATE \@ "dd/MM/yyyy".
bool CTokens2WordField::AppendDateTimeField()
{
    // The name is added before the picture is known. When false is returned a half-written code
    // stays in fFieldCode, so each caller answers with Fail, which keeps GetText from handing it
    // out.
    fFieldCode += fFieldName;
    VString picture;
    bool known = false;
    if (fResultKind == kResult_Time) {
        known = GetTimePicture(fFormat, picture);
    } else {
        VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
        const int32_t order = intl != nullptr ? intl->GetDateOrder() : 0;
        const VString separator = intl != nullptr ? intl->GetDateSeparator() : VString("/");
        known = GetDatePicture(fFormat, order, separator, picture);
    }
    if (!known)
        return false;
    fFieldCode += " \\@ \"";
    fFieldCode += picture;
    fFieldCode += "\"";
    return true;
}

// Takes one token through a small state machine. For String(Current date;7) the command opens the
// call with fArgument -1, the parenthesis makes it 0, the inner command sets name and kind, the
// semicolon makes it 1, the constant sets fFormat to 7, and the closing parenthesis writes the
// field and sets fState to 0.
void CTokens2WordField::Step(const champoper& inToken)
{
    // The end of the tokens or a comment stops the scan without failing it, so a comment after a
    // complete field does no harm. This test has to come before the one on fState, or the end
    // token itself would count as something following the field.
    if (inToken.kind == plusrien || inToken.kind == comment) {
        fStop = true;
        return;
    }
    if (fState == 0) {
        // Nothing may follow a complete field code.
        Fail();
        return;
    }
    switch (inToken.kind) {
        case fonction: {
            const int16_t command = wordfield_Command(inToken);
            if (command == kWordFieldCommandCurrentDate || command == kWordFieldCommandCurrentTime) {
                const bool date = command == kWordFieldCommandCurrentDate;
                // Inside a String call the command is only noted. The field is written at the
                // closing parenthesis, once the format is known.
                if (fInsideStringCall) {
                    if (fArgument == 0) {
                        fFieldName = date ? "DATE" : "TIME";
                        fResultKind = date ? kResult_Date : kResult_Time;
                    }
                    return;
                }
                fResultKind = date ? kResult_Date : kResult_Time;
                // A command that stands alone uses format 0, the same one a String call without a
                // second argument gets.
                fFormat = 0;
                fFieldName = date ? "DATE" : "TIME";
                if (AppendDateTimeField())
                    fState = 0;
                else
                    Fail();
                return;
            }
            // A String call nested in another does not match here and fails below.
            if (command == kWordFieldCommandString && !fInsideStringCall) {
                fInsideStringCall = true;
                fArgument = -1;
                fResultKind = kResult_None;
                fFormat = 0;
                fFieldName.Clear();
                return;
            }
            Fail();
            return;
        }
        case pareng:
            // Accepted only directly after the String command; parentheses used for grouping are
            // refused.
            if (fInsideStringCall && fArgument == -1)
                fArgument = 0;
            else
                Fail();
            return;
        case virgule:
            // The first argument must already have named a date or time. A second separator fails,
            // since fArgument is then 1.
            if (fInsideStringCall && fArgument == 0 && fResultKind != kResult_None)
                fArgument = 1;
            else
                Fail();
            return;
        case parend:
            // AppendDateTimeField is tried last, so nothing is written unless the call is open and
            // has a value to show.
            if (fInsideStringCall && fResultKind != kResult_None && AppendDateTimeField()) {
                fState = 0;
                fInsideStringCall = false;
            } else {
                Fail();
            }
            return;
        case constante: {
            // A constant can only be the format, the second argument of a String call.
            if (!fInsideStringCall || fArgument != 1) {
                Fail();
                return;
            }
            // The first payload byte gives the constant's type and the value starts at byte 2,
            // copied out because it need not be aligned there.
            const uint8_t type = inToken.payload[0];
            if (type == kConstLong) {
                int32_t value = 0;
                std::memcpy(&value, inToken.payload + 2, 4);
                fFormat = value;
            } else if (type == kConstLong8) {
                int64_t value = 0;
                std::memcpy(&value, inToken.payload + 2, 8);
                fFormat = int32_t(value);
            } else if (type == kConstReal) {
                double value = 0;
                std::memcpy(&value, inToken.payload + 2, 8);
                // The range is tested before the conversion, because turning an infinite or too
                // large double into an integer is undefined. Such a value becomes -1, for which no
                // picture exists, so the call fails at its closing parenthesis; 7.9 becomes 7.
                fFormat = std::isfinite(value) && std::fabs(value) < 1e9 ? int32_t(std::trunc(value)) : -1;
            } else {
                Fail();
            }
            return;
        }
        case localvar: {
            // A variable may stand alone or be the first argument, not the format.
            if (fInsideStringCall && fArgument != 0) {
                Fail();
                return;
            }
            VString name;
            TokenStringToVString(inToken.payload, name);
            if (!name.IsEmpty() && name[0] == u'$')
                name.Remove(1, 1);
            // The date variables come first because they work both alone and inside a String call.
            // The plain variables further down are accepted only alone: a page number inside
            // String has no date or time to format.
            for (const WordFieldVariable& date : kWordFieldDates) {
                if (!name.EqualToStringRaw(VString(date.fName)))
                    continue;
                fFieldName = date.fField;
                fResultKind = kResult_Date;
                if (!fInsideStringCall) {
                    fFormat = 0;
                    if (AppendDateTimeField())
                        fState = 0;
                    else
                        Fail();
                }
                return;
            }
            if (!fInsideStringCall) {
                for (const WordFieldVariable& variable : kWordFieldVariables) {
                    if (name.EqualToStringRaw(VString(variable.fName))) {
                        fFieldCode += variable.fField;
                        fState = 0;
                        return;
                    }
                }
            }
            Fail();
            return;
        }
        case xconstant: {
            // A named constant gives the format of a string call when its
            // value in the database's constants is an integer.
            if (!fInsideStringCall || fArgument != 1) {
                Fail();
                return;
            }
            VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(fContext);
            VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
            // The constants of the language root are preferred; those of its database are used
            // only when the root has none.
            const V8ZConstantsManager* constants = root != nullptr ? root->GetConstantsManager() : nullptr;
            if (constants == nullptr && root != nullptr && root->GetDatabase() != nullptr)
                constants = root->GetDatabase()->GetConstantsManager();
            const VValueSingle* value = constants != nullptr ? constants->GetValue(inToken) : nullptr;
            if (value == nullptr || (value->GetValueKind() != VK_LONG && value->GetValueKind() != VK_LONG8)) {
                Fail();
                return;
            }
            fFormat = int32_t(value->GetLong8());
            return;
        }
        default:
            // Operators, fields and other variables have no field code.
            Fail();
            return;
    }
}

// Replaces ioText by its field code, or returns false and leaves it untouched, so the caller still
// has the expression.
bool IDSTR_Convert8ZExpStringToWordFieldString(VString& ioText, VDBLanguageContext* inContext)
{
    if (inContext == nullptr)
        return false;
    calcrec** tokens = stext::wTokenizeDCX(inContext, ioText);
    if (tokens == nullptr)
        return false;
    CTokens2WordField converter(inContext, tokens);
    VString field;
    const bool converted = converter.GetText(field);
    // GetText reads the tokens, so they are released only after it, and before the result is
    // tested, so that both outcomes free them.
    DisposeFormula(tokens);
    if (!converted)
        return false;
    // Trimmed.
    VIndex start = 0;
    VIndex end = field.GetLength();
    while (start < end && (field[start] == u' ' || field[start] == u'\t'))
        ++start;
    while (end > start && (field[end - 1] == u' ' || field[end - 1] == u'\t'))
        --end;
    ioText.Clear();
    ioText.AppendUniChars(field.GetCPointer() + start, end - start);
    return true;
}

}   // namespace ovak
