// The text commands of the language: values to text and texts to numbers,
// parts, search, insertion, deletion, replacement and overwriting, case,
// character codes, character-set conversions with BLOBs, regular
// expressions (one cached matcher per process), UUIDs and splitting.
// Positions are 1-based and count UTF-16 code units.
#include <unicode/ubrk.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "platform/core/VRegexMatcher.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/VLocalizedStrings.h"
#include "platform/core/VError.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

using valuecmds::Collator;
using valuecmds::IsStarParam;

// Decides by the parameter's kind, not its content. do_chaine spells out the same four kinds in
// its switch, so a text kind added here has to be added there too.
bool str_IsText(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

// False when the text could not be read (the read raised its error).
bool str_Param(runtime8zLink* inLink, int inNumber, VString& outText)
{
    // On false the handlers return at once without setting a result of their own, so nothing is
    // computed from a text that was not read.
    return GetStringParam(inLink, inNumber, outText);
}

// Picks the conversion by the kind of parameter 1. Parameter 2 is first read as a text format,
// used by the number kinds. Dates and times read it again as a number. An unsupported kind raises
// error 54 and returns no text.
void do_chaine(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    VString format, result;
    // The format is read only if a second parameter was passed. An absent one is not a failure:
    // hasFormat then stays false and numbers keep their plain text.
    const VOptParam formatRead =
        inLink->fParameterCount >= 2 ? GetStringOptParam(inLink, 2, format) : VOptParam(VOptParam::kAbsent);
    if (formatRead.Failed())
        return;
    const bool hasFormat = bool(formatRead);
    switch (kind) {
        case CV_Alpha: case CV_Text: case CV_StrVar: case CV_StrUnicode:
            if (!str_Param(inLink, 1, result))
                return;
            break;
        case CV_Real: case CV_Float: {
            const double value = GetRealParam(inLink, 1);
            strreel(nullptr, value, result, false);
            if (hasFormat) {
                // The comparison is raw, so only exactly "&xml" selects this branch. The plain
                // text already in result is cleared before strreel writes its other form.
                if (format.EqualToStringRaw(VString("&xml"))) {
                    result.Truncate(0);
                    strreel(nullptr, value, result, true);
                } else {
                    TransUsing(runtime8zLink::LanguageContextOf(inLink), result, format, &value);
                }
            }
            break;
        }
        case CV_Word:
        case CV_Long: {
            const int32_t value = GetLongParam(inLink, 1);
            result.AppendLong(value);
            if (hasFormat) {
                // The format function takes a double. Every 32-bit integer fits in one exactly, so
                // no digit is lost here.
                const double real = value;
                TransUsing(runtime8zLink::LanguageContextOf(inLink), result, format, &real);
            }
            break;
        }
        case CV_Long8: {
            // All 64 bits: a 32-bit read would show another number for any
            // value outside the longint range.
            champvar_template<256> cell;
            GetParamCV(inLink, 1, cell);
            long long value = 0;
            (void)CVToLong8(cell, &value, false);
            DisposeCV(&cell);
            result.AppendLong8(int64_t(value));
            if (hasFormat) {
                // The plain text keeps all 64 bits, but a formatted one goes through a double,
                // which is exact only up to 2^53. For example 9007199254740993 reaches the format
                // as 9007199254740992.
                const double real = double(value);
                TransUsing(runtime8zLink::LanguageContextOf(inLink), result, format, &real);
            }
            break;
        }
        case CV_Date: {
            datum date{};
            GetDateParam(inLink, 1, date);
            // These defaults hold when the optional parameters are absent: format 1 and zero
            // seconds. Here parameter 2 is a format number, not a format text.
            int32_t dateFormat = 1, seconds = 0;
            (void)GetLongOptParam(inLink, 2, dateFormat);
            (void)GetLongOptParam(inLink, 3, seconds);
            Format8ZDate(date, seconds, dateFormat, result);
            break;
        }
        case CV_Time: {
            int32_t timeFormat = 1;
            (void)GetLongOptParam(inLink, 2, timeFormat);
            // Seconds become milliseconds, so 01:00:00 is 3600 and then 3600000. The widening to
            // 64 bits comes before the multiplication, as a 32-bit product would overflow above
            // 2147483 seconds.
            FormatVDuration(VDuration(int64_t(GetTimeParam(inLink, 1)) * 1000), timeFormat, result);
            break;
        }
        case CV_Bool: {
            const bool value = GetBoolParam(inLink, 1);
            // Item 7 is the text for true and item 8 the one for false, so the two localized
            // strings must keep this order.
            gs(result, 50, value ? 7 : 8);
            if (result.IsEmpty())   // no localization loaded: the English words
                result = VString(value ? "True" : "False");
            break;
        }
        // An undefined value is not an error: result is still empty and is returned that way.
        case CV_Undefined:
            break;
        case CV_Null:
            result = VJSONValue::sNullString;
            break;
        default:
            zsyntax(54, inLink);
            return;
    }
    returnString(inLink, result);
}

// Texts are parsed by EvalReal, numeric kinds and times are read as reals, and a Boolean gives 1
// or 0. An undefined value gives 0 silently, while other kinds give 0 and raise error 54.
void do_num(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    if (str_IsText(kind)) {
        VString separator;
        if (GetStringOptParam(inLink, 2, separator).Failed())
            return;
        VString text;
        if (!str_Param(inLink, 1, text))
            return;
        // Only the first code unit of the separator counts. A zero is passed when the parameter is
        // absent or empty.
        returnReal(inLink, EvalReal(text, separator.IsEmpty() ? UniChar(0) : separator[0]));
        return;
    }
    switch (kind) {
        case CV_Real: case CV_Float: case CV_Word: case CV_Long: case CV_Long8: case CV_Time:
            returnReal(inLink, GetRealParam(inLink, 1));
            return;
        case CV_Undefined:
            returnReal(inLink, 0);
            return;
        case CV_Bool:
            returnReal(inLink, GetBoolParam(inLink, 1) ? 1 : 0);
            return;
        default:
            zsyntax(54, inLink);
            returnReal(inLink, 0);
    }
}

// Returns an empty text when the start lies past the end or the count is not positive. A parameter
// 1 that is not a text raises error 8 and also gives an empty text.
void do_sous_chaine(runtime8zLink* inLink)
{
    if (!str_IsText(GetParamKind(inLink, 1))) {
        zsyntax(8, inLink);
        returnString(inLink, VString());
        return;
    }
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    const int64_t length = text.GetLength();
    // A start of 0 or below becomes 1, and the count is not shortened for it: start -2 with count
    // 3 gives the first three characters.
    int64_t start = std::max<int64_t>(1, GetLongParam(inLink, 2));
    // Without parameter 3 the count is the whole length, which the clamp below cuts to what
    // remains after the start. It is capped because the optional read fills a 32-bit variable.
    int32_t count32 = int32_t(std::min<int64_t>(length, std::numeric_limits<int32_t>::max()));
    (void)GetLongOptParam(inLink, 3, count32);
    int64_t count = count32;
    VString result;
    if (start <= length && count > 0) {
        // The count is cut to the characters left. With "hello", start 4 and count 10 it becomes
        // min(10, 5 - 4 + 1) = 2, which gives "lo".
        count = std::min(count, length - start + 1);
        text.GetSubString(VIndex(start), VIndex(count), result);
    }
    returnString(inLink, result);
}

void do_majminus(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    // Both case commands are registered with this handler, so the command number tells them apart.
    // Any number other than kCmd_UpperCase means lower case.
    const bool upper = inLink->GetCommandNumber() == kCmd_UpperCase;
    if (IsStarParam(inLink, 2)) {
        // Exact mapping keeps the accents.
        if (upper)
            text.ToUpperCase();
        else
            text.ToLowerCase();
    } else {
        // Without the star the conversion is left to the collator of the current context, so its
        // result can depend on the language in use.
        Collator(inLink)->ToUpperLowerCase(text, upper);
    }
    returnString(inLink, text);
}

// The 0-based start of the pattern in the text from inStart0, or -1.
VIndex str_FindExact(const VString& inText, const VString& inPattern, VIndex inStart0)
{
    // The start must lie between 0 and the text length, as it is added to the pointer unchecked.
    // Callers also rule out an empty pattern, which would match at the start itself and never move
    // a search loop forward.
    const UniChar* t = inText.GetCPointer();
    const UniChar* p = inPattern.GetCPointer();
    const UniChar* end = t + inText.GetLength();
    const UniChar* found = std::search(t + inStart0, end, p, p + inPattern.GetLength());
    return found == end ? -1 : VIndex(found - t);
}

// Parameter 1 is the pattern and parameter 2 the text searched. Next come an optional start, an
// optional variable for the matched length and an optional star, which must be last to ask for an
// exact search.
void do_position(runtime8zLink* inLink)
{
    VString pattern;
    if (!str_Param(inLink, 1, pattern))
        return;
    VString text;
    if (!str_Param(inLink, 2, text))
        return;
    const int count = inLink->fParameterCount;
    const bool exact = count >= 3 && IsStarParam(inLink, count);
    const bool hasLengthVariable = count >= 4 && !IsStarParam(inLink, 4);
    // An empty pattern has no position, so the answer is 0 without a search.
    if (text.IsEmpty() || pattern.IsEmpty()) {
        returnLong(inLink, 0);
        return;
    }
    int64_t start = 1;
    // Parameter 3 may be the star instead of a start, and then the search begins at 1. Starts
    // below 1 are raised to 1, so the 0-based offset below is never negative.
    if (count >= 3 && !IsStarParam(inLink, 3))
        start = std::max<int64_t>(1, GetLongParam(inLink, 3));
    // Both stay 0 when the start lies past the end, so the result and the length variable then say
    // "not found".
    VIndex position = 0, matched = 0;
    if (start <= text.GetLength()) {
        VIndex found = -1;
        if (exact) {
            found = str_FindExact(text, pattern, VIndex(start - 1));
            matched = pattern.GetLength();
        } else {
            // A collated match can differ in length from the pattern, so the collator reports the
            // real length through matched. The exact search can simply use the pattern's length.
            found = Collator(inLink)->FindString(text.GetCPointer(), text.GetLength(), VIndex(start - 1),
                                                 pattern.GetCPointer(), pattern.GetLength(), false, &matched);
        }
        // The search is 0-based and the result 1-based. For "b" in "abcb" from start 3, the search
        // begins at offset 2, finds offset 3 and returns 4.
        position = found < 0 ? 0 : found + 1;
        if (found < 0)
            matched = 0;
    }
    if (hasLengthVariable)
        SetLongParam(inLink, 4, matched);
    returnLong(inLink, position);
}

void do_longueur(runtime8zLink* inLink)
{
    VString text;
    // A parameter that is not a text is never read: the text stays empty and the length is 0, with
    // no error raised here.
    if (str_IsText(GetParamKind(inLink, 1)) && !str_Param(inLink, 1, text))
        return;
    returnLong(inLink, text.GetLength());
}

void do_carac(runtime8zLink* inLink)
{
    const int32_t code = GetLongParam(inLink, 1);
    VString text;
    // Codes outside 0 to 0xFFFD give an empty text. Code 0 is accepted and gives a text of one
    // zero character, not an empty one.
    if (code >= 0 && code <= 0xFFFD)
        text.AppendUniChar(UniChar(code));
    returnString(inLink, text);
}

void do_ascii(runtime8zLink* inLink)
{
    if (!str_IsText(GetParamKind(inLink, 1))) {
        returnLong(inLink, 0);
        return;
    }
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    // This is the first UTF-16 code unit. For a character outside the basic plane it is the high
    // surrogate, not the full code point.
    returnLong(inLink, text.IsEmpty() ? 0 : int32_t(text[0]));
}

void do_insertstring(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    VString insertion;
    if (!str_Param(inLink, 2, insertion))
        return;
    if (!insertion.IsEmpty()) {
        // Length + 1 is a valid position and means appending. For "abc", position 9 is clamped to
        // 4 and the insertion goes at the end, while 0 or a negative position inserts at the
        // front.
        int64_t position = std::clamp<int64_t>(GetLongParam(inLink, 3), 1, int64_t(text.GetLength()) + 1);
        text.Insert(insertion, VIndex(position));
    }
    returnString(inLink, text);
}

void do_deletestring(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    const int64_t length = text.GetLength();
    const int64_t position = std::max<int64_t>(1, GetLongParam(inLink, 2));
    const int64_t count = std::max<int64_t>(0, GetLongParam(inLink, 3));
    // The count is cut to what is left: "hello" from 4 with count 10 removes min(10, 2) = 2
    // characters and leaves "hel". A position past the end or a count of 0 changes nothing.
    if (position <= length && count > 0)
        text.Remove(VIndex(position), VIndex(std::min(count, length - position + 1)));
    returnString(inLink, text);
}

// Builds the result in a second string from untouched stretches of the source and the new text.
// The source is not changed during the loop, so its offsets stay valid.
void do_replacestring(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    VString oldText;
    if (!str_Param(inLink, 2, oldText))
        return;
    VString newText;
    if (!str_Param(inLink, 3, newText))
        return;
    const int count = inLink->fParameterCount;
    bool exact = false;
    int64_t howMany = std::numeric_limits<int32_t>::max();
    // Parameter 4 is either the star or the largest number of replacements, and after a number the
    // star may follow as parameter 5. Without a number the limit is the largest 32-bit value.
    if (count >= 4) {
        if (IsStarParam(inLink, 4))
            exact = true;
        else
            howMany = GetLongParam(inLink, 4);
    }
    if (count >= 5 && IsStarParam(inLink, 5))
        exact = true;
    if (!oldText.IsEmpty() && text.GetLength() >= oldText.GetLength() && howMany > 0) {
        VString result;
        VIndex from = 0;
        const VIndex length = text.GetLength();
        const VIntlMgr* collator = Collator(inLink);
        while (howMany > 0 && from < length) {
            VIndex matched = oldText.GetLength();
            VIndex found = exact ? str_FindExact(text, oldText, from)
                                 : collator->FindString(text.GetCPointer(), length, from, oldText.GetCPointer(),
                                                        oldText.GetLength(), false, &matched);
            // A match of zero length would leave from where it is and repeat forever, so it ends
            // the loop like a failed search.
            if (found < 0 || matched <= 0)
                break;
            result.AppendUniChars(text.GetCPointer() + from, found - from);
            result.AppendString(newText);
            // The search resumes after the match in the source, so inserted text is never searched
            // again. Replacing "a" by "aa" in "aa" gives "aaaa" and ends.
            from = found + matched;
            --howMany;
        }
        // Copies what follows the last replacement. If nothing was found, from is still 0 and this
        // copies the whole text.
        result.AppendUniChars(text.GetCPointer() + from, length - from);
        text = result;
    }
    returnString(inLink, text);
}

void do_changechar(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    VString characters;
    if (!str_Param(inLink, 2, characters))
        return;
    const int64_t position = GetLongParam(inLink, 3);
    const int64_t length = text.GetLength();
    if (position > 0 && position <= length) {
        // Overwriting never lengthens the text. With "abcd", characters "XYZ" and position 3, n is
        // min(3, 2) = 2 and the result is "abXY". A position outside the text changes nothing.
        const int64_t n = std::min<int64_t>(characters.GetLength(), length - position + 1);
        for (int64_t i = 0; i < n; ++i)
            text.SetUniChar(VIndex(position + i), characters[VIndex(i)]);
    }
    returnString(inLink, text);
}

void do_ConvertFromText(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    // This test comes before the character set is read, so an empty text raises no error for an
    // unknown set. It empties the BLOB and sets OK to false.
    if (text.IsEmpty()) {
        (void)SetBlobParam(inLink, 3, nullptr, 0);
        valuecmds::SetOK(inLink, false);
        return;
    }
    CharSet set = VTC_UNKNOWN;
    if (!GetCharsetParameter(inLink, 2, set))
        return;
    if (set == VTC_UNKNOWN) {
        zsyntax(-10512, inLink);
        (void)SetBlobParam(inLink, 3, nullptr, 0);
        valuecmds::SetOK(inLink, false);
        return;
    }
    std::string bytes;
    const bool ok = VTextConverters::Encode(set, text.GetCPointer(), text.GetLength(), bytes);
    (void)SetBlobParam(inLink, 3, bytes.data(), int64_t(bytes.size()));
    valuecmds::SetOK(inLink, ok);
}

void do_ConvertToText(runtime8zLink* inLink)
{
    VMemoryBuffer<> blob;
    const bool read = GetBlobParam(inLink, 1, blob);
    CharSet set = VTC_UNKNOWN;
    if (!GetCharsetParameter(inLink, 2, set))
        return;
    // The character set is checked before the BLOB, so an unknown set raises its error even when
    // the BLOB is empty or could not be read.
    if (set == VTC_UNKNOWN) {
        zsyntax(-10512, inLink);
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (!read || blob.GetDataSize() == 0) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    const char* bytes = static_cast<const char*>(blob.GetDataPtr());
    VSize length = blob.GetDataSize();
    // Only for the Unicode sets are leading bytes examined as a byte order mark. In other sets the
    // same bytes are ordinary characters and must stay.
    if (set == VTC_UTF_16 || set == VTC_UTF_16_BigEndian || set == VTC_UTF_16_SmallEndian || set == VTC_UTF_8) {
        CharSet marked = set;
        const VSize bom = VTextConverters::ParseBOM(bytes, length, marked);
        // The mark is skipped so that it does not become a character of the text, and the encoding
        // it indicates replaces the requested one. EF BB BF 41 is a 3-byte mark and leaves one
        // byte, "A".
        if (bom > 0) {
            bytes += bom;
            length -= bom;
            set = marked;
        }
    }
    std::u16string units;
    const bool ok = VTextConverters::Decode(set, bytes, length, units);
    returnString(inLink, VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size())));
    valuecmds::SetOK(inLink, ok);
}

// The matcher of the pattern: the process's cached one when the pattern is
// the same, else a newly compiled one that replaces it.
VRegexMatcher* str_Matcher(const VString& inPattern)
{
    // The cache is thread_local, so each thread keeps its own last matcher and threads do not
    // share one. The returned pointer is held by this cache: use it before asking for another
    // pattern on the same thread.
    thread_local VRefPtr<VRegexMatcher> sCached;
    if (!sCached.IsNull() && sCached->GetPattern().EqualToStringRaw(inPattern))
        return sCached.Get();
    VRegexMatcher* matcher = VRegexMatcher::Create(inPattern);
    // A pattern that gives no matcher leaves the cached one in place. Callers must handle null,
    // and do_MatchRegex treats it as no match.
    if (matcher == nullptr)
        return nullptr;
    sCached = VRefPtr<VRegexMatcher>(matcher, false);
    return matcher;
}

// Writes positions or lengths to a variable (the first entry) or an array
// (every entry, element 0 the whole match); an empty list empties an array
// and zeroes a variable.
void str_WriteMatchList(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues, bool inPositions)
{
    if (IsArrayKind(GetParamKind(inLink, inNumber))) {
        VDataSource_array_link array(inLink, inNumber, false);
        // Entry 0 goes to element 0, so n is one less than the number of entries. Three entries
        // size the array to 2 and fill elements 0 to 2.
        const int32_t n = inValues.empty() ? 0 : int32_t(inValues.size()) - 1;
        if (!array.ResizeForKindAndReport(n, CV_LongArray, 0, inValues.empty()))
            return;
        for (int32_t i = 0; i <= n && !inValues.empty(); ++i)
            (void)array.SetLong(i, inValues[size_t(i)] + (inPositions && inValues[size_t(i)] >= 0 ? 1 : 0));
        return;
    }
    const int32_t value = inValues.empty() ? 0 : inValues[0] + (inPositions ? 1 : 0);
    SetLongParam(inLink, inNumber, value);
}

void do_MatchRegex(runtime8zLink* inLink)
{
    VString pattern;
    if (!str_Param(inLink, 1, pattern))
        return;
    VString text;
    if (!str_Param(inLink, 2, text))
        return;
    VRegexMatcher* matcher = str_Matcher(pattern);
    const int count = inLink->fParameterCount;
    std::vector<int32_t> starts, lengths;
    // The short form has its own search mode, 2, and returns only the Boolean. The longer forms
    // search from the given start with mode 1 if a star was passed, else mode 0.
    if (count <= 2) {
        returnBool(inLink, matcher != nullptr && matcher->Find(text, 0, 2, starts, lengths));
        return;
    }
    const int64_t start = GetLongParam(inLink, 3);
    bool anchored = false;
    int positionParam = 0, lengthParam = 0;
    // The star may stand at any place from parameter 4 on. The first other parameter receives the
    // positions and the second the lengths; further ones are ignored.
    for (int n = 4; n <= count; ++n) {
        if (IsStarParam(inLink, n))
            anchored = true;
        else if (positionParam == 0)
            positionParam = n;
        else if (lengthParam == 0)
            lengthParam = n;
    }
    // A start of length + 1 is allowed, so that a pattern matching the empty text can match at the
    // very end. Any other start outside the text is no match, and Find is not called.
    bool found = matcher != nullptr && start >= 1 && start <= int64_t(text.GetLength()) + 1 &&
                 matcher->Find(text, int32_t(start - 1), anchored ? 1 : 0, starts, lengths);
    // Clearing the lists makes the writes below empty the arrays or zero the variables, so no
    // values of an earlier match remain there.
    if (!found) {
        starts.clear();
        lengths.clear();
    }
    if (positionParam != 0)
        str_WriteMatchList(inLink, positionParam, starts, true);
    if (lengthParam != 0)
        str_WriteMatchList(inLink, lengthParam, lengths, false);
    returnBool(inLink, found);
}

void do_NewUUID(runtime8zLink* inLink)
{
    VUUID uuid(true);
    VString text;
    uuid.GetString(text);
    returnString(inLink, text);
}

// Empties the text array of parameter 2 and fills it with the words of the
// text by the word boundaries of the database's locale: pieces holding
// letters or digits, spaces and punctuation left out (only new ones with "*").
void str_FillKeywords(runtime8zLink* inLink, const VString& text)
{
    const bool distinct = IsStarParam(inLink, 3);
    // The array is emptied before the text is analysed, so it is left without words if the break
    // iterator cannot be opened.
    VDataSource_array_link array(inLink, 2, false);
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    UErrorCode status = U_ZERO_ERROR;
    const std::string locale = Collator(inLink)->GetLocaleName();
    // ICU reads the text through this pointer without copying it, so the text must stay alive and
    // unchanged until ubrk_close.
    UBreakIterator* words = ubrk_open(UBRK_WORD, locale.c_str(), reinterpret_cast<const UChar*>(text.GetCPointer()),
                                      text.GetLength(), &status);
    if (U_FAILURE(status) || words == nullptr)
        return;
    std::vector<VString> found;
    int32_t start = ubrk_first(words);
    for (int32_t end = ubrk_next(words); end != UBRK_DONE; start = end, end = ubrk_next(words)) {
        // The status describes the piece that ends at the current boundary. "Hi, you" breaks into
        // "Hi", ",", a space and "you", and only the first and last are kept.
        if (ubrk_getRuleStatus(words) == UBRK_WORD_NONE)
            continue;
        VString word(text.GetCPointer() + start, end - start);
        // The comparison is raw, so "Word" and "word" both stay. Each word is compared with all
        // those kept before it, so the cost grows quickly on long texts with many different words.
        if (distinct && std::any_of(found.begin(), found.end(),
                                    [&](const VString& w) { return w.EqualToStringRaw(word); }))
            continue;
        found.push_back(word);
    }
    ubrk_close(words);
    // A nonzero result from AddString ends the filling, and Flush still runs for the words already
    // added.
    for (const VString& word : found)
        if (array.AddString(word) != 0)
            break;
    (void)array.Flush();
}

void do_GetTextKeywords(runtime8zLink* inLink)
{
    VString text;
    if (str_Param(inLink, 1, text))
        str_FillKeywords(inLink, text);
}

// The keywords of a picture are those of the keywords text stored with it.
// Pictures here keep their encoded bytes and kind only, with no stored
// keywords text, so the array is emptied and gets no word.
void do_GetPictureKeywords(runtime8zLink* inLink) { str_FillKeywords(inLink, VString()); }

// Trimming removes only the plain space U+0020. Tabs, line ends and no-break spaces stay in the
// pieces.
bool str_IsSplitSpace(UniChar inChar) { return inChar == ' '; }

void do_SplitString(runtime8zLink* inLink)
{
    VString text;
    if (!str_Param(inLink, 1, text))
        return;
    VString separator;
    if (!str_Param(inLink, 2, separator))
        return;
    int32_t options = 0;
    (void)GetLongOptParam(inLink, 3, options);
    // The options are bits that can be added: 1 drops empty pieces, 2 trims spaces and 8 compares
    // exactly. Thus 3 trims and drops, and other bits have no effect.
    const bool dropEmpty = (options & 1) != 0, trim = (options & 2) != 0, exact = (options & 8) != 0;
    std::vector<VString> pieces;
    const VIndex length = text.GetLength();
    // An empty separator splits the text into single UTF-16 code units, so a surrogate pair
    // becomes two pieces. An empty text gives no piece.
    if (separator.IsEmpty()) {
        for (VIndex i = 0; i < length; ++i)
            pieces.emplace_back(text[i]);
    } else if (!exact && separator.GetLength() == 1) {
        text.GetSubStrings(separator[0], pieces, true);
    } else {
        // Each piece runs from the end of one separator to the start of the next. A zero-length
        // match ends the loop, since it would not move from.
        VIndex from = 0;
        const VIntlMgr* collator = Collator(inLink);
        while (true) {
            VIndex matched = separator.GetLength();
            VIndex found = exact ? str_FindExact(text, separator, from)
                                 : collator->FindString(text.GetCPointer(), length, from, separator.GetCPointer(),
                                                        separator.GetLength(), false, &matched);
            if (found < 0 || matched <= 0)
                break;
            pieces.emplace_back(text.GetCPointer() + from, found - from);
            from = found + matched;
        }
        // The rest after the last separator is always a piece, even an empty one. Splitting
        // "a--b--" by "--" gives "a", "b" and an empty text.
        pieces.emplace_back(text.GetCPointer() + from, length - from);
    }
    VRefPtr<VJSONArray> result(new (std::nothrow) VJSONArray, false);
    if (result.IsNull()) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    for (VString& piece : pieces) {
        // Trimming comes before the test for empty pieces, so with options 3 a piece made only of
        // spaces is dropped as well.
        if (trim) {
            VIndex b = 0, e = piece.GetLength();
            while (b < e && str_IsSplitSpace(piece[b]))
                ++b;
            while (e > b && str_IsSplitSpace(piece[e - 1]))
                --e;
            piece = VString(piece.GetCPointer() + b, e - b);
        }
        if (dropEmpty && piece.IsEmpty())
            continue;
        (void)result->Push(VJSONValue(piece));
    }
    returnJSONArray(inLink, result.Get());
}

}  // namespace

namespace coreruntime {

// Links each command number to its handler. A handler written above is reached only through its
// entry here, and the table is static, so it stays valid after this call.
void InstallCommands_strings()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ValueToText, &do_chaine},
        {kCmd_TextOrValueToReal, &do_num},
        {kCmd_PartOfAText, &do_sous_chaine},
        {kCmd_UpperCase, &do_majminus},
        {kCmd_LowerCase, &do_majminus},
        {kCmd_PositionInText, &do_position},
        {kCmd_LengthOfAText, &do_longueur},
        {kCmd_CharacterOfCode, &do_carac},
        {kCmd_CodeOfCharacter, &do_ascii},
        {kCmd_InsertInText, &do_insertstring},
        {kCmd_DeleteFromText, &do_deletestring},
        {kCmd_ReplaceInText, &do_replacestring},
        {kCmd_OverwriteCharacters, &do_changechar},
        {kCmd_ConvertFromText, &do_ConvertFromText},
        {kCmd_ConvertToText, &do_ConvertToText},
        {kCmd_MatchRegex, &do_MatchRegex},
        {kCmd_GetTextKeywords, &do_GetTextKeywords},
        {kCmd_GetPictureKeywords, &do_GetPictureKeywords},
        {kCmd_GenerateUuid, &do_NewUUID},
        {kCmd_SplitString, &do_SplitString},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
