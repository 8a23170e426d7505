// SOAP type names and kinds of the language's value cell, array sizes and
// element names, and the value conversions of VSOAPClient.
#include "soap/detail/VSOAPTypes.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/mac/MacHandles.h"
#include "soap/detail/VSOAPClient.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/LegacyForms.h"
#include "values/VHandleAdapters.h"

namespace ovak {

namespace {

// Finds inWord inside inText without regard to case, trying each start in turn. An empty word
// matches any text at once, because zero compared characters already equal its length of zero.
bool ContainsNoCase(const std::string& inText, const char* inWord)
{
    const size_t n = std::char_traits<char>::length(inWord);
    // A word longer than the text cannot occur in it, so the scan is skipped.
    if (n > inText.size())
        return false;
    for (size_t i = 0; i + n <= inText.size(); ++i) {
        size_t k = 0;
        // The casts matter: std::tolower is undefined for negative values, and a byte above 0x7F
        // is negative where char is signed.
        while (k < n && std::tolower(static_cast<unsigned char>(inText[i + k])) ==
                            std::tolower(static_cast<unsigned char>(inWord[k])))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// Brings text to Unicode composed form (NFC), so that a letter followed by a combining accent
// becomes one character where such a character exists. TextToCv runs it before each conversion.
// When ICU fails, the text comes back as it was.
VString Composed(const VString& inText)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || inText.IsEmpty())
        return inText;
    // This constructor makes a read-only alias of the caller's characters, not a copy, so inText
    // has to stay alive and unchanged until normalize is done. The first argument says that the
    // buffer need not end with a zero.
    icu::UnicodeString source(false, reinterpret_cast<const char16_t*>(inText.GetCPointer()), inText.GetLength());
    icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return inText;
    return VString(reinterpret_cast<const UniChar*>(composed.getBuffer()), composed.length());
}

// Seconds east of GMT, daylight saving included, read once per process.
int32_t GMTOffsetSeconds()
{
    // INT32_MIN stands for "not read yet"; no real offset comes near it. Two threads may both find
    // it and compute the offset, and each then stores its own complete value, so relaxed order is
    // enough and no lock is needed.
    static std::atomic<int32_t> sOffset{INT32_MIN};
    int32_t offset = sOffset.load(std::memory_order_relaxed);
    if (offset != INT32_MIN)
        return offset;
    // localtime_r is not required to load the time zone itself, so tzset has to come first.
    tzset();
    const time_t now = time(nullptr);
    struct tm local {};
    // When the local time cannot be had, the offset is stored as 0, and times are then written
    // with +00:00.
    offset = localtime_r(&now, &local) != nullptr ? int32_t(local.tm_gmtoff) : 0;
    sOffset.store(offset, std::memory_order_relaxed);
    return offset;
}

}   // namespace

// Gives the schema type name for a value kind. A kind without a case of its own is "string" in the
// default style and null in any other, so a caller passing another style has to test the result.
const char* SOAP_LookupTypeName(uint8_t inKind, int32_t inStyle)
{
    switch (inKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_Undefined:
        case CV_Variant:
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrVar:
        case CV_StrUnicode:
        case CV_StrUnicodeArray:
            return "string";
        case CV_Real:
        case CV_RealArray:
            return "float";
        case CV_Date:
        case CV_DateArray:
            return "date";
        case CV_Bool:
        case CV_BoolArray:
            return "boolean";
        case CV_Word:
        case CV_Long:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_Long8:
            return "int";
        case CV_Time:
        case CV_TimeArray:
            return "time";
        case CV_Blob:
            // The style decides for BLOBs alone whether they are announced as text or as
            // base64Binary.
            return inStyle == kSOAPTypeStyle_BlobAsString ? "string" : "base64Binary";
        case kSOAPKind_XMLText:
        case kSOAPKind_DOMRef:
            return "anyType";
        default:
            return inStyle == kSOAPTypeStyle_Default ? "string" : nullptr;
    }
}

// Finds the kind for a schema type name by searching for known words inside it, so derived names
// match too: "xsd:unsignedInt" loses its prefix, contains "int" and gives CV_Long. The first
// matching row wins, and a name matching no row gives CV_Text, for arrays as well.
uint8_t SOAP_LookupNameType(const VString& inTypeName, bool inIsArray)
{
    std::string name = inTypeName.ToStdString();
    const size_t colon = name.find(':');
    if (colon != std::string::npos)
        name.erase(0, colon + 1);
    // Order matters: "dateTime" is a time because "time" is tested before
    // "date"; array items of a time type make a long integer array.
    struct Entry {
        const char* fWord;
        const char* fWord2;
        uint8_t fSingle;
        uint8_t fArray;
    };
    // In the last two rows the array column is not an array kind: lists of base64Binary or anyType
    // answer CV_Text.
    static const Entry kTable[] = {
        {"boolean", nullptr, CV_Bool, CV_BoolArray}, {"int", nullptr, CV_Long, CV_LongArray},
        {"time", nullptr, CV_Time, CV_LongArray},    {"float", "double", CV_Real, CV_RealArray},
        {"date", nullptr, CV_Date, CV_DateArray},    {"string", nullptr, CV_StrUnicode, CV_StrUnicodeArray},
        {"base64Binary", nullptr, CV_Blob, CV_Text}, {"anyType", nullptr, kSOAPKind_XMLText, CV_Text},
    };
    for (const Entry& e : kTable) {
        if (ContainsNoCase(name, e.fWord) || (e.fWord2 != nullptr && ContainsNoCase(name, e.fWord2)))
            return inIsArray ? e.fArray : e.fSingle;
    }
    return CV_Text;
}

// Gives the kind of one element for an array kind. Short and long integer arrays both give
// CV_Long, and a kind without a case gives CV_StrUnicode; the argument is not checked to be an
// array.
uint8_t SOAP_LookupArrayType(uint8_t inArrayKind)
{
    switch (inArrayKind) {
        case CV_RealArray:
            return CV_Real;
        case CV_ShortArray:
        case CV_LongArray:
            return CV_Long;
        case CV_DateArray:
            return CV_Date;
        case CV_StrArray:
            return CV_Text;
        case CV_StrFixArray:
            return CV_Alpha;
        case CV_BoolArray:
            return CV_Bool;
        default:
            return CV_StrUnicode;
    }
}

// The range test relies on the numeric order of the kinds from CV_RealArray to CV_StrArray; an
// array kind outside it has to be named here. SOAP_GetTabElem repeats this condition, so both must
// change together.
bool SOAP_IsArray(uint8_t inKind)
{
    return (inKind >= CV_RealArray && inKind <= CV_StrArray) || inKind == CV_StrFixArray || inKind == CV_BoolArray ||
           inKind == CV_StrUnicodeArray;
}

// Reads the count between the square brackets. In "xsd:string[12]" the brackets stand at positions
// 11 and 14, counted from 1, so two characters from position 12 are read and the result is 12. A
// result of 0 also covers missing brackets, brackets in the wrong order and a negative count.
int32_t GetArraySizeFromArrayType(const VString& inText)
{
    const VIndex open = inText.FindUniChar('[');
    const VIndex close = inText.FindUniChar(']');
    if (open <= 0 || close <= 0 || close <= open)
        return 0;
    VString count;
    inText.GetSubString(open + 1, close - open - 1, count);
    const int32_t n = count.GetLong();
    return n < 0 ? 0 : n;
}

// Refuses a null or empty name, one that begins with a digit 0 to 9, and one with a space
// anywhere. No other character is tested.
bool SOAP_CheckTagCharacters(const VString* inName)
{
    if (inName == nullptr || inName->IsEmpty())
        return false;
    const UniChar first = inName->GetCPointer()[0];
    if (first >= '0' && first <= '9')
        return false;
    return inName->FindUniChar(' ') <= 0;
}

// Converts one array element to text through CVtoText. When inArray is not an array or the element
// cannot be read, outValue keeps what it held, so a caller has to set it beforehand.
void SOAP_GetTabElem(const champvar_template<256>& inArray, int32_t inIndex, VStringOrBlob& outValue)
{
    const uint8_t kind = inArray.fKind;
    if (!((kind >= CV_RealArray && kind <= CV_StrArray) || kind == CV_StrFixArray || kind == CV_BoolArray ||
          kind == CV_StrUnicodeArray))
        return;
    champvar_template<256> element;
    BuildEmptyCV(CV_Undefined, 0, &element);
    bool owns = false;
    if (GetArrayCVElem(&inArray, inIndex, -1, &element, &owns, false) == kCV_OK)
        VSOAPClient::CVtoText(element, outValue);
    // Disposed after the conversion, since CVtoText reads from the element, and just when
    // GetArrayCVElem reported that the element belongs to the caller.
    if (owns)
        DisposeCV(&element);
}

// Turns a value into the text, or the BLOB, that is sent for it. A kind without a case leaves
// outValue unchanged.
void VSOAPClient::CVtoText(const champvar_template<256>& inValue, VStringOrBlob& outValue)
{
    char buffer[64];
    switch (inValue.fKind) {
        case CV_Real: {
            VString text;
            text.FromReal(cv_Get<double>(inValue, kCVOffPayload));
            outValue.SetString(text);
            return;
        }
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode: {
            VString text;
            (void)CVToString(inValue, text);   // a text without storage is the empty text
            outValue.SetString(text);
            return;
        }
        case CV_Date: {
            const datum d = cv_Get<datum>(inValue, kCVOffPayload);
            // Parts are padded with zeros to the fixed form year-month-day, so 5 March 987 gives
            // "0987-03-05".
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", int(d.year), int(d.month), int(d.day));
            outValue.SetString(VString(buffer));
            return;
        }
        case CV_Undefined:
            outValue.SetString(VString());
            return;
        case CV_Bool:
            outValue.SetString(VString(inValue.fPayload[0] != 0 ? "1" : "0"));
            return;
        case CV_Word:
            outValue.SetString(VString(std::to_string(cv_Get<int16_t>(inValue, kCVOffPayload)).c_str()));
            return;
        case CV_Long:
            outValue.SetString(VString(std::to_string(cv_Get<int32_t>(inValue, kCVOffPayload)).c_str()));
            return;
        case CV_Long8:
            outValue.SetString(VString(std::to_string(cv_Get<int64_t>(inValue, kCVOffPayload)).c_str()));
            return;
        case CV_Time: {
            // Widened to 64 bits before the sign is dropped, because the lowest 32-bit value has
            // no positive counterpart in 32 bits.
            const int64_t seconds = cv_Get<int32_t>(inValue, kCVOffPayload);
            const int64_t a = seconds < 0 ? -seconds : seconds;
            const int32_t offset = GMTOffsetSeconds();
            const int32_t absOffset = offset < 0 ? -offset : offset;
            // With an offset of 7200, 3661 seconds give "01:01:01+02:00"; an offset of -12600 is
            // written "-03:30". The sign of the time is printed apart, so -90 starts with
            // "-00:01:30". Hours are not wrapped at 24: 90000 seconds start with "25:00:00".
            std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld%c%02d:%02d", seconds < 0 ? "-" : "",
                          (long long)(a / 3600), (long long)(a / 60 % 60), (long long)(a % 60), offset < 0 ? '-' : '+',
                          int(absOffset / 3600), int(absOffset / 60 % 60));
            outValue.SetString(VString(buffer));
            return;
        }
        case CV_Blob: {
            char** handle = cv_Get<char**>(inValue, kCVOffBlobHandle);
            // A BLOB without a handle leaves outValue as it was.
            if (handle != nullptr)
                outValue.SetBlob(handle);
            return;
        }
        default:
            return;
    }
}

// Converts received text into the kind that ioValue already has, so the caller chooses the target
// by setting fKind first. Kinds without a case are left untouched.
void VSOAPClient::TextToCv(VDBLanguageContext* inContext, const VString& inText, champvar_template<256>& ioValue)
{
    (void)inContext;   // databases are always in Unicode mode
    const VString text = Composed(inText);
    switch (ioValue.fKind) {
        case CV_Real:
            cv_Set<double>(ioValue, kCVOffPayload, text.GetReal());
            return;
        case CV_Date: {
            // Starts from the date the value holds, because ExtractDate changes just the parts it
            // finds in the text.
            datum d = cv_Get<datum>(ioValue, kCVOffPayload);
            (void)ExtractDate(text, d);
            cv_Set<datum>(ioValue, kCVOffPayload, d);
            return;
        }
        case CV_Bool: {
            // Two texts mean false, "0" and "false"; any other text counts as true.
            const bool isFalse = text.EqualToString(VString("0"), false) || text.EqualToString(VString("false"), false);
            ioValue.fPayload[0] = isFalse ? 0 : 1;
            return;
        }
        case CV_Word:
            cv_Set<int16_t>(ioValue, kCVOffPayload, int16_t(text.GetLong()));
            return;
        case CV_Long:
            cv_Set<int32_t>(ioValue, kCVOffPayload, text.GetLong());
            return;
        case CV_Time: {
            int32_t seconds = 0;
            (void)EvalTime(text, &seconds);   // a text that is no time gives 0
            cv_Set<int32_t>(ioValue, kCVOffPayload, seconds);
            return;
        }
        case CV_Long8:
            cv_Set<int64_t>(ioValue, kCVOffPayload, text.GetLong8());
            return;
        case CV_Blob: {
            const std::string utf8 = text.ToStdString();
            char** handle = nouvhandle(int32_t(utf8.size()));
            // The old content goes before the new handle is tested, so when memory is short the
            // value ends as an empty BLOB. BufferToCv orders these steps the other way round and
            // keeps the old content.
            DisposeCV(&ioValue);
            BuildEmptyCV(CV_Blob, 0, &ioValue);
            if (handle == nullptr)
                return;
            if (!utf8.empty())
                std::memcpy(*handle, utf8.data(), utf8.size());
            cv_Set<int32_t>(ioValue, kCVOffBlobSize, int32_t(utf8.size()));
            cv_Set<char**>(ioValue, kCVOffBlobHandle, handle);
            return;
        }
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
        case CV_StrUnicodeArray:
        case kSOAPKind_XMLText:
        case kSOAPKind_DOMRef: {
            // The cell is rebuilt from the undefined kind, so its former text kind is not kept:
            // what VStringToCV makes of the text decides the new one.
            DisposeCV(&ioValue);
            BuildEmptyCV(CV_Undefined, 0, &ioValue);
            if (VStringToCV(text, &ioValue) != kCV_OK)
                return;
            bool converted = false;
            (void)ConformToUnicodePolicy(true, &ioValue, true, &converted);   // already Unicode: nothing to fail
            return;
        }
        default:
            return;
    }
}

// Splits "2024-03-15T10:00:00" at the hyphens (positions 5 and 8) and the T (position 11) into
// 2024, 3 and 15. Parts that are missing keep their old value and ranges are not checked. The
// result is true on every path, so it does not tell whether a date was found.
bool VSOAPClient::ExtractDate(const VString& inText, datum& ioDate)
{
    const VIndex first = inText.FindUniChar('-');
    if (first <= 0)
        return true;
    VString part;
    inText.GetSubString(1, first - 1, part);
    ioDate.year = int16_t(part.GetLong());
    const VIndex second = inText.FindUniChar('-', first + 1);
    if (second <= 0)
        return true;
    inText.GetSubString(first + 1, second - first - 1, part);
    ioDate.month = int16_t(part.GetLong());
    const VIndex t = inText.FindUniChar('T', second + 1);
    // Without a T the day runs to the end: for the ten characters of "2024-03-15" the end is 11,
    // which again leaves two characters after position 8.
    const VIndex end = t > 0 ? t : inText.GetLength() + 1;
    inText.GetSubString(second + 1, end - second - 1, part);
    ioDate.day = int16_t(part.GetLong());
    return true;
}

bool VSOAPClient::ExtractTime(const VString& inText, int32_t& outSeconds) { return EvalTime(inText, &outSeconds); }

// Stores raw bytes in a value that is already a BLOB; any other kind is ignored.
void VSOAPClient::BufferToCv(const VMemoryBuffer<>& inBuffer, champvar_template<256>& ioValue)
{
    if (ioValue.fKind != CV_Blob)
        return;
    const VSize size = inBuffer.GetDataSize();
    // The size is kept in a 32-bit field of the value, so a larger buffer is refused and the value
    // stays as it is.
    if (size > VSize(INT32_MAX))
        return;
    char** handle = nouvhandle(int32_t(size));
    if (handle == nullptr)
        return;   // memory is short: the value keeps what it held
    if (size > 0)
        std::memcpy(*handle, inBuffer.GetDataPtr(), size);
    // The old content is disposed once the new handle is allocated and filled, which is why an
    // earlier return loses nothing. The new handle then passes into the value and is not freed
    // here.
    DisposeCV(&ioValue);
    BuildEmptyCV(CV_Blob, 0, &ioValue);
    cv_Set<int32_t>(ioValue, kCVOffBlobSize, int32_t(size));
    cv_Set<char**>(ioValue, kCVOffBlobHandle, handle);
}

}   // namespace ovak
