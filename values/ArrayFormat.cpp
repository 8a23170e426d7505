// One array element as display text, with the date, time and number
// formatters of the library and the localized words and size patterns of
// the application ("^0" in a pattern stands for the number).
#include <string>

#include "values/VLocalizedStrings.h"
#include "platform/core/VTime.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;

namespace {

constexpr int kListBooleanWords = 50;    // items 7 (true) and 8 (false)
constexpr int kListValueTexts = 852;     // items 12 (bytes) and 13 (kilobytes)

// The fallback is used when no string source is set, when the lookup fails and when it yields an
// empty text, so callers get a usable word or pattern in each of those cases.
ovak::VString Localized(int inList, int inItem, const char* inFallback)
{
    ovak::VString text;
    const ovak::VLocalizedStringSource* source = ovak::GetLocalizedStringSource();
    if (source == nullptr || !source->LocalizeStrSharpCode(inList, inItem, text) || text.GetLength() == 0)
        text = ovak::VString(inFallback);
    return text;
}

// Counts bytes up to 10239 and whole kilobytes from 10240 on, the division dropping the remainder:
// 10239 gives "10239 bytes", 10240 gives "10 KB" and 11263 still "10 KB" with the fallback
// patterns.
ovak::VString SizeText(int64_t inBytes)
{
    bool kilo = inBytes >= 10240;
    ovak::VString pattern = Localized(kListValueTexts, kilo ? 13 : 12, kilo ? "^0 KB" : "^0 bytes");
    ovak::VString number(std::to_string(kilo ? inBytes / 1024 : inBytes).c_str());
    ovak::VString out;
    const ovak::UniChar* p = pattern.GetCPointer();
    bool placed = false;
    for (ovak::VIndex i = 0; i < pattern.GetLength(); ++i) {
        // Only the first "^0" is replaced; a later one is copied as it stands. The test on i + 1
        // keeps a '^' at the very end from reading past the text.
        if (!placed && p[i] == '^' && i + 1 < pattern.GetLength() && p[i + 1] == '0') {
            out.AppendString(number);
            placed = true;
            ++i;
            continue;
        }
        out.AppendUniChar(p[i]);
    }
    return out;
}

}  // namespace

int GetStringFromArrayWithFormat(const Cell& inArray, int inIndex, ovak::VString& outString, int inFormatNumber,
                                 const ovak::VString& inFormatText, VDBLanguageContext*)
{
    // Cleared before the element is read, so an error return leaves an empty text, and so does an
    // element kind that has no case below.
    outString.Clear();
    Cell e;
    bool owns = false;
    int result = GetArrayCVElem(&inArray, inIndex, 0, &e, &owns, false);
    if (result != kCV_OK)
        return result;
    bool formatted = false;   // numbers, dates and times take the format text
    switch (e.fKind) {
        case CV_StrUnicode:
            (void)CVToString(e, outString);
            break;
        case CV_Real:
            strreel(nullptr, cv_Get<double>(e, kCVOffPayload), outString, false);
            formatted = true;
            break;
        case CV_Word:
        case CV_Long:
        case CV_Long8: {
            // Stays 0 if the conversion writes nothing, since its result is ignored.
            long long v = 0;
            (void)CVToLong8(e, &v, false);
            outString = ovak::VString(std::to_string(v).c_str());
            formatted = true;
            break;
        }
        case CV_Date:
            Format8ZDate(cv_Get<datum>(e, kCVOffPayload), 0, inFormatNumber, outString);
            formatted = true;
            break;
        case CV_Time:
            // The element holds seconds and the duration takes milliseconds. The widening comes
            // before the multiplication because 32 bits would overflow above 2147483 seconds.
            FormatVDuration(ovak::VDuration(int64_t(cv_Get<int32_t>(e, kCVOffPayload)) * 1000), inFormatNumber,
                            outString);
            formatted = true;
            break;
        case CV_Bool: {
            bool v = e.fPayload[0] != 0;
            const ovak::UniChar* f = inFormatText.GetCPointer();
            // The first semicolon splits the format: "yes;no" gives "yes" or "no", and "a;b;c"
            // gives "b;c" for false. A format without a semicolon is ignored in favour of the
            // localized words.
            ovak::VIndex semicolon = -1;
            for (ovak::VIndex i = 0; i < inFormatText.GetLength(); ++i) {
                if (f[i] == ';') {
                    semicolon = i;
                    break;
                }
            }
            if (semicolon >= 0) {
                if (v)
                    outString.FromUniString(f, semicolon);
                else
                    outString.FromUniString(f + semicolon + 1, inFormatText.GetLength() - semicolon - 1);
            } else {
                outString = Localized(kListBooleanWords, v ? 7 : 8, v ? "True" : "False");
            }
            break;
        }
        case CV_Picture: {
            auto* p = cvdetail::CellPtr<ovak::VPicture>(e);
            if (p == nullptr || p->GetDataSize() == 0)
                outString = ovak::VString("<NULL>");
            else
                outString = SizeText(int64_t(p->GetDataSize()));
            break;
        }
        case CV_Blob: {
            int32_t size = cv_Get<int32_t>(e, kCVOffBlobSize);
            if (cv_Get<char**>(e, kCVOffBlobHandle) == nullptr || size <= 0)
                outString = ovak::VString("<NULL>");
            else
                outString = SizeText(size);
            break;
        }
        default:
            break;
    }
    // Disposed of only when the read made a copy for us. Otherwise the cell shares the array's
    // storage, and freeing it would destroy the element in the array.
    if (owns)
        effcv(&e);
    // A named format ("|name") needs the database's formats, which this
    // library does not keep: the text is left as the element gave it.
    if (formatted && inFormatText.GetLength() > 0 && inFormatText.GetCPointer()[0] != '|')
        TextTransUsing(outString, inFormatText);
    return kCV_OK;
}
