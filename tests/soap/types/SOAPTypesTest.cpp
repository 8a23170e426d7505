// The SOAP text buffer, the table between SOAP type names and value kinds,
// and the value conversions shared by the SOAP client and server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mac/MacHandles.h"
#include "soap/detail/StStringBuffer.h"
#include "soap/detail/VSOAPClient.h"
#include "soap/detail/VSOAPTypes.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/VHandleAdapters.h"

using namespace ovak;

namespace {

// Copies by pointer and size, not up to a terminator, so zero bytes in the content would be kept
// and compared too.
std::string Bytes(const StStringBuffer& inBuffer) { return std::string(inBuffer.GetDataPtr(), inBuffer.GetDataSize()); }

// Refuses every allocation once armed, so a buffer cannot grow.
class RefusingMgr : public detail::VMemBufferMgr {
public:
    // Starts out false so that the buffer can make its first allocation. A test sets it when the
    // next growth has to fail.
    bool fRefuse = false;
    void* Malloc(VSize inSize, OsType inTag) override { return fRefuse ? nullptr : std::malloc(inSize); }
    // A refusal returns null without touching inData. The old block therefore stays valid, as it
    // does when std::realloc itself fails, and the earlier content can still be read.
    void* Realloc(void* inData, VSize inSize, OsType inTag) override
    {
        return fRefuse ? nullptr : std::realloc(inData, inSize);
    }
};

// Each call converts into a new holder, so nothing of an earlier value can show up in the result.
// A conversion that writes nothing reads as "".
std::string TextOf(const champvar_template<256>& inValue)
{
    VStringOrBlob out;
    VSOAPClient::CVtoText(inValue, out);
    VString text;
    out.GetString(text);
    return text.ToStdString();
}

}   // namespace

TEST(SOAPStringBuffer, AppendsPiecesInItsCharacterSet)
{
    StStringBuffer b(VTC_UTF_8);
    // A length of -1 takes the whole C string, while 2 takes just "ab". The carriage return
    // becomes a character reference because an XML parser turns a literal one into a line feed.
    b.AppendCString("abc", -1).AppendCString("abc", 2).AppendLong(-12).AppendXMLString(VString("a<b&\"c'\r"));
    EXPECT_EQ(Bytes(b), "abcab-12a&lt;b&amp;&quot;c&apos;&#13;");

    // Characters XML cannot hold never reach the document.
    StStringBuffer x(VTC_UTF_8);
    // The final 0 ends the string. Of the three control characters before it, XML 1.0 allows the
    // tab alone, so 0x01 and 0x0B are dropped without a replacement.
    const UniChar bad[] = {'a', 0x01, 0x0B, '\t', 'b', 0};
    x.AppendXMLString(VString(reinterpret_cast<const char16_t*>(bad)));
    EXPECT_EQ(Bytes(x), "a\tb");

    // FromCString replaces the content, where the Append calls add to it.
    b.FromCString("new");
    EXPECT_EQ(Bytes(b), "new");

    StStringBuffer e(VTC_UTF_8);
    e.AppendString(VString(u"\u00e9t\u00e9"));
    EXPECT_EQ(Bytes(e), "\xc3\xa9t\xc3\xa9");
    StStringBuffer wide(VTC_UTF_16);
    wide.AppendString(VString(u"\u00e9t\u00e9"));
    // Three UTF-16 units of two bytes each: the size counts neither a byte order mark nor a
    // terminator.
    EXPECT_EQ(wide.GetDataSize(), 6u);
    StStringBuffer back(VTC_UTF_8);
    back.AppendCString("<").AppendStringBuffer(wide).AppendStringBuffer(e);
    EXPECT_EQ(Bytes(back), "<\xc3\xa9t\xc3\xa9\xc3\xa9t\xc3\xa9") << "UTF-16 converted, UTF-8 copied";

    StStringBuffer b64(VTC_UTF_8);
    // Five bytes are one group of three and a rest of two, which gives eight characters with a
    // single '=' as padding.
    b64.Base64EncodeAndAppendData("hello", 5);
    EXPECT_EQ(Bytes(b64), "aGVsbG8=");
}

TEST(SOAPStringBuffer, AFailedGrowthIsKeptAndNothingIsHalfWritten)
{
    RefusingMgr mgr;
    // The buffer is given the manager's address, so mgr is declared first and is destroyed last.
    StStringBuffer b(VTC_UTF_8, &mgr);
    b.AppendCString("<a>");
    mgr.fRefuse = true;
    // Must be larger than the room left by the first allocation. A shorter piece could fit without
    // a call to the manager, and the refusal would go unnoticed.
    const std::string big(5000, 'x');
    b.AppendCString(big.c_str());
    EXPECT_TRUE(b.IsFailed());
    EXPECT_EQ(Bytes(b), "<a>") << "the piece that did not fit is dropped whole";
    mgr.fRefuse = false;
    // Starting the content over also clears the failed state, so the same buffer can be used again
    // once memory is available.
    b.FromCString("ok");
    EXPECT_FALSE(b.IsFailed());
    EXPECT_EQ(Bytes(b), "ok");
}

TEST(SOAPTypes, TypeNamesOfKinds)
{
    // A null fName means that the kind has no SOAP name in that style. The style changes the
    // answer for some kinds: a blob is base64Binary in style 1 and string in style 2.
    struct Case {
        uint8_t fKind;
        int32_t fStyle;
        const char* fName;
    } cases[] = {
        {CV_Alpha, 1, "string"},
        {CV_Text, 1, "string"},
        {CV_StrUnicodeArray, 1, "string"},
        {CV_Real, 1, "float"},
        {CV_RealArray, 1, "float"},
        {CV_Date, 1, "date"},
        {CV_Bool, 1, "boolean"},
        {CV_Word, 1, "int"},
        {CV_Long8, 1, "int"},
        {CV_LongArray, 1, "int"},
        {CV_Time, 1, "time"},
        {CV_TimeArray, 1, "time"},
        {CV_Blob, 1, "base64Binary"},
        {CV_Blob, 2, "string"},
        {kSOAPKind_XMLText, 1, "anyType"},
        {kSOAPKind_DOMRef, 1, "anyType"},
        {CV_LegacyPicture, 1, nullptr},
        {CV_LegacyPicture, 0, "string"},
        {CV_Picture, 2, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = SOAP_LookupTypeName(c.fKind, c.fStyle);
        if (c.fName == nullptr)
            EXPECT_EQ(name, nullptr) << int(c.fKind);
        else
            EXPECT_STREQ(name, c.fName) << int(c.fKind);
    }
}

TEST(SOAPTypes, KindsOfTypeNames)
{
    // The rows show that case, a prefix up to the last colon and a bracketed size do not affect
    // the match. A name that is not recognised, such as xsd:long, gives CV_Text. An array can
    // differ from its single kind: dateTime gives CV_Time alone but CV_LongArray as an array.
    struct Case {
        const char* fName;
        uint8_t fSingle;
        uint8_t fArray;
    } cases[] = {
        {"xsd:boolean", CV_Bool, CV_BoolArray},
        {"xsd:int", CV_Long, CV_LongArray},
        {"xsd:unsignedInt", CV_Long, CV_LongArray},
        {"positiveInteger", CV_Long, CV_LongArray},
        {"xsd:dateTime", CV_Time, CV_LongArray},
        {"xsd:DOUBLE", CV_Real, CV_RealArray},
        {"xsd:date", CV_Date, CV_DateArray},
        {"xsd:string", CV_StrUnicode, CV_StrUnicodeArray},
        {"xsd:string[3]", CV_StrUnicode, CV_StrUnicodeArray},
        {"xsd:base64Binary", CV_Blob, CV_Text},
        {"xsd:anyType", kSOAPKind_XMLText, CV_Text},
        {"xsd:long", CV_Text, CV_Text},
        {"SOAP-ENC:Array", CV_Text, CV_Text},
        {"a:b:int", CV_Long, CV_LongArray},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SOAP_LookupNameType(VString(c.fName), false), c.fSingle) << c.fName;
        EXPECT_EQ(SOAP_LookupNameType(VString(c.fName), true), c.fArray) << c.fName;
    }
    const uint8_t arrays[] = {14, 15, 16, 17, 18, 21, 22, 34};
    // Tries every value a kind byte can take. The counter is an int because a uint8_t would wrap
    // from 255 to 0 and the loop would not end.
    for (int k = 0; k < 256; ++k) {
        const bool expected = std::find(std::begin(arrays), std::end(arrays), k) != std::end(arrays);
        EXPECT_EQ(SOAP_IsArray(uint8_t(k)), expected) << k;
    }
    // The way back from array to element does not keep every distinction: short elements are read
    // as CV_Long and pictures as CV_StrUnicode.
    EXPECT_EQ(SOAP_LookupArrayType(CV_RealArray), CV_Real);
    EXPECT_EQ(SOAP_LookupArrayType(CV_ShortArray), CV_Long);
    EXPECT_EQ(SOAP_LookupArrayType(CV_StrFixArray), CV_Alpha);
    EXPECT_EQ(SOAP_LookupArrayType(CV_PictArray), CV_StrUnicode);
}

TEST(SOAPTypes, ArraySizesAndElementNames)
{
    EXPECT_EQ(GetArraySizeFromArrayType(VString("xsd:string[3]")), 3);
    // The count is read only between '[' and a ']' after it, so a bare number or reversed brackets
    // give 0.
    EXPECT_EQ(GetArraySizeFromArrayType(VString("3")), 0);
    EXPECT_EQ(GetArraySizeFromArrayType(VString("x]3[")), 0);
    EXPECT_EQ(GetArraySizeFromArrayType(VString("x[-4]")), 0) << "a negative count makes no array";
    // A hyphen or a digit may stand inside a name, but a digit may not begin it. Empty and null
    // names are refused as well.
    for (const char* good : {"abc1", "x-y", "_a"})
        EXPECT_TRUE(SOAP_CheckTagCharacters(VString(good))) << good;
    for (const char* bad : {"a b", "1abc", ""})
        EXPECT_FALSE(SOAP_CheckTagCharacters(VString(bad))) << bad;
    EXPECT_FALSE(SOAP_CheckTagCharacters(nullptr));
}

TEST(SOAPTypes, ValuesToText)
{
    setenv("TZ", "UTC", 1);   // the offset is read once per process: pin it before the first time
    champvar_template<256> v;
    BuildEmptyCV(CV_Long, 0, &v);
    // BuildEmptyCV sets the kind first, then the payload is written in the type which that kind
    // stores.
    cv_Set<int32_t>(v, kCVOffPayload, -42);
    EXPECT_EQ(TextOf(v), "-42");
    BuildEmptyCV(CV_Bool, 0, &v);
    v.fPayload[0] = 1;
    EXPECT_EQ(TextOf(v), "1");
    BuildEmptyCV(CV_Date, 0, &v);
    // datum lists day, month, year, so {7, 3, 2024} is 7 March, and the text turns the order round
    // and pads to two digits.
    cv_Set<datum>(v, kCVOffPayload, datum{7, 3, 2024});
    EXPECT_EQ(TextOf(v), "2024-03-07");
    BuildEmptyCV(CV_Time, 0, &v);
    // The payload is a count of seconds, here 93784. Hours are not wrapped at 24, so a duration
    // longer than a day keeps its value.
    cv_Set<int32_t>(v, kCVOffPayload, 26 * 3600 + 3 * 60 + 4);
    EXPECT_EQ(TextOf(v), "26:03:04+00:00");
    // The sign is written once in front and the parts come from the absolute value: 61 seconds are
    // 1 minute and 1 second.
    cv_Set<int32_t>(v, kCVOffPayload, -61);
    EXPECT_EQ(TextOf(v), "-00:01:01+00:00");
    BuildEmptyCV(CV_Undefined, 0, &v);
    EXPECT_EQ(TextOf(v), "");

    // A kind SOAP does not carry leaves the holder as it was.
    VStringOrBlob out;
    out.SetString(VString("kept"));
    BuildEmptyCV(CV_Picture, 0, &v);
    VSOAPClient::CVtoText(v, out);
    VString kept;
    out.GetString(kept);
    EXPECT_EQ(kept.ToStdString(), "kept");

    champvar_template<256> blob;
    BuildEmptyCV(CV_Blob, 0, &blob);
    VMemoryBuffer<> bytes;
    // The leading zero byte would cut the data to nothing if it were handled as a C string. The
    // size of 3 checked below shows that it is not.
    ASSERT_TRUE(bytes.AddData("\x00\x01z", 3));
    VSOAPClient::BufferToCv(bytes, blob);
    VStringOrBlob held;
    VSOAPClient::CVtoText(blob, held);
    EXPECT_FALSE(held.IsString());
    char** h = nullptr;
    held.GetBlob(h);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 3);
    EXPECT_NE(h, cv_Get<char**>(blob, kCVOffBlobHandle)) << "the holder keeps its own copy";
    DisposeCV(&blob);

    champvar_template<256> arr;
    ASSERT_EQ(NewLongArray(&arr, 2), kCV_OK);
    // The array is made with two elements and 5 is appended as the third, which is why it is read
    // at index 3.
    ASSERT_EQ(AddLongToArray(&arr, 5), kCV_OK);
    VStringOrBlob elem;
    SOAP_GetTabElem(arr, 3, elem);
    VString t;
    elem.GetString(t);
    EXPECT_EQ(t.ToStdString(), "5");
    DisposeCV(&arr);
}

TEST(SOAPTypes, TextToValuesKeepTheirKind)
{
    champvar_template<256> v;
    struct BoolCase {
        const char* fText;
        bool fValue;
    } bools[] = {{"", true}, {"yes", true}, {"1", true}, {"FALSE", false}, {"false", false}, {"0", false}};
    for (const BoolCase& c : bools) {
        // TextToCv picks its conversion by the kind the value already has, so v is rebuilt with
        // that kind before each text.
        BuildEmptyCV(CV_Bool, 0, &v);
        VSOAPClient::TextToCv(nullptr, VString(c.fText), v);
        EXPECT_EQ(v.fPayload[0] != 0, c.fValue) << c.fText;
    }
    BuildEmptyCV(CV_Date, 0, &v);
    VSOAPClient::TextToCv(nullptr, VString("2024-03-07T10:00:00"), v);
    datum d = cv_Get<datum>(v, kCVOffPayload);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 7);
    // Day 1, month 2, year 3: values that differ from the parsed ones, so a part left alone can be
    // told from a part that was set. ExtractDate returns true even for a text that changes
    // nothing.
    datum y{1, 2, 3};
    EXPECT_TRUE(VSOAPClient::ExtractDate(VString("2024"), y));
    EXPECT_EQ(y.year, 3) << "no '-': unchanged";
    EXPECT_TRUE(VSOAPClient::ExtractDate(VString("2024-05"), y));
    EXPECT_EQ(y.year, 2024);
    EXPECT_EQ(y.month, 2) << "one '-': the year only";

    BuildEmptyCV(CV_Word, 0, &v);
    // 65537 is 0x10001, and its low 16 bits are 1.
    VSOAPClient::TextToCv(nullptr, VString("65537"), v);
    EXPECT_EQ(cv_Get<int16_t>(v, kCVOffPayload), 1) << "kept in 16 bits";
    BuildEmptyCV(CV_Long8, 0, &v);
    // Beyond the 32-bit limit of 2147483647, so a conversion passing through a 32-bit integer
    // would lose the value.
    VSOAPClient::TextToCv(nullptr, VString("9000000000"), v);
    EXPECT_EQ(cv_Get<int64_t>(v, kCVOffPayload), 9000000000LL);

    BuildEmptyCV(CV_Text, 0, &v);
    // The text has four UTF-16 units. The first e and its combining accent join into one, which
    // leaves three. The kind also changes here, from CV_Text to CV_StrUnicode.
    VSOAPClient::TextToCv(nullptr, VString(u"e\u0301t\u00e9"), v);
    EXPECT_EQ(v.fKind, CV_StrUnicode);
    VString s;
    ASSERT_TRUE(CVToString(v, s));
    EXPECT_EQ(s, VString(u"\u00e9t\u00e9")) << "brought to composed form";
    EXPECT_EQ(s.GetLength(), 3);
    // v is rebuilt as another kind next, so the text it holds is disposed of first.
    DisposeCV(&v);

    BuildEmptyCV(CV_Blob, 0, &v);
    // A blob target receives the text as UTF-8, so this single character becomes two bytes. Their
    // number comes from the handle's size, not from a terminator.
    VSOAPClient::TextToCv(nullptr, VString(u"\u00e9"), v);
    char** h = cv_Get<char**>(v, kCVOffBlobHandle);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, GetHandleSize(h)), "\xc3\xa9");
    DisposeCV(&v);
}
