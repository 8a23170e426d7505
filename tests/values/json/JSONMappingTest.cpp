// The JSON mapping of value cells: every scalar kind to JSON and back, the
// date and time options, number truncations, arrays both ways (element 0
// left out, refilled to the JSON length), natural kinds of JSON types,
// refused kinds, pointers and pictures as objects, and the text writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "tests/support/ScopedEnv.h"

namespace {

using Cell = champvar_template<256>;
using ovak::VJSONValue;
using ovak::VString;

// The whole cell is zeroed first, so an unset payload reads as 0, false or a null pointer, and two
// cells can be compared byte by byte.
Cell Make(unsigned char inKind)
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = inKind;
    return c;
}

std::string Utf8(const VString& inText)
{
    // Each 16-bit unit is narrowed to one char, so text beyond ASCII would be damaged; such
    // strings are compared as VString instead.
    std::string s;
    for (ovak::VIndex i = 0; i < inText.GetLength(); ++i)
        s.push_back(char(inText[i]));   // the tests use ASCII
    return s;
}

pointeurrec VariableRecord(const char* inName)
{
    pointeurrec r;
    std::memset(&r, 0, sizeof r);
    r.fIsVariable = 1;
    r.fKind = 1;
    // The name is stored with its length in the first byte and no terminator: "v" becomes 1, 'v'.
    // It has to fit the field, as nothing checks it here.
    r.fName[0] = uint8_t(std::strlen(inName));
    std::memcpy(r.fName + 1, inName, r.fName[0]);
    return r;
}

class JSONMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The live handle count is taken before the test body and compared after it. Locals of the
        // body are destroyed before TearDown runs, so references they release are already counted,
        // while cells need an explicit effcv.
        fLive = MacHandle_GetLiveCount();
        // Errors left by an earlier test would break the later check that the context is still
        // empty.
        ovak::VErrorContext::Current().Clear();
    }
    void TearDown() override { EXPECT_EQ(MacHandle_GetLiveCount(), fLive) << "handles leaked or freed twice"; }
    int64_t fLive = 0;
};

TEST_F(JSONMappingTest, ScalarsToJSONAndBack)
{
    struct Row {
        const char* fName;
        Cell fCell;
        ovak::JSONType fType;
    };
    Cell alpha = Make(CV_Alpha);
    // An alpha cell keeps the length in its first payload byte and the characters after it.
    alpha.fPayload[0] = 2;
    alpha.fPayload[1] = 'h';
    alpha.fPayload[2] = 'i';
    Cell strVar = Make(CV_StrVar);
    // The declared length has to be in the cell before the text is put into it.
    cv_Set<int16_t>(strVar, kCVOffStrVarLength, 10);
    transhandle(alpha.fPayload, &strVar);
    Cell text = Make(CV_Text);
    transhandle(alpha.fPayload, &text);
    Cell uni = Make(CV_StrUnicode);
    // The quote shows that a JSON value holds plain text; escaping belongs to the writer.
    ASSERT_EQ(VStringToCV(VString("h\"i"), &uni), kCV_OK);
    Cell real = Make(CV_Real);
    cv_Set<double>(real, kCVOffPayload, 2.5);
    Cell word = Make(CV_Word);
    cv_Set<int16_t>(word, kCVOffPayload, -7);
    Cell lng = Make(CV_Long);
    cv_Set<int32_t>(lng, kCVOffPayload, 123456);
    Cell l8 = Make(CV_Long8);
    // 2 to the 40th does not fit 32 bits but is exact in a double, so it survives the trip through
    // a JSON number.
    cv_Set<int64_t>(l8, kCVOffPayload, int64_t(1) << 40);
    Cell date = Make(CV_Date);
    // The members are in the order day, month, year; a leap day is used.
    cv_Set<datum>(date, kCVOffPayload, datum{29, 2, 2020});
    Cell boolean = Make(CV_Bool);
    boolean.fPayload[0] = 1;
    Cell time = Make(CV_Time);
    cv_Set<int32_t>(time, kCVOffPayload, 90);
    Row rows[] = {
        {"alpha", alpha, ovak::JSON_string},  {"string variable", strVar, ovak::JSON_string},
        {"text", text, ovak::JSON_string},    {"unicode", uni, ovak::JSON_string},
        {"real", real, ovak::JSON_number},    {"word", word, ovak::JSON_number},
        {"long", lng, ovak::JSON_number},     {"long8", l8, ovak::JSON_number},
        {"date", date, ovak::JSON_date},      {"bool", boolean, ovak::JSON_true},
        {"time", time, ovak::JSON_number},    {"undefined", Make(CV_Undefined), ovak::JSON_undefined},
        {"null", Make(CV_Null), ovak::JSON_null},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.fName);
        VJSONValue v;
        ASSERT_EQ(CVToVJSONValue(r.fCell, v, 0), 0);
        EXPECT_EQ(v.GetType(), r.fType);
        // The target's kind decides what the JSON value is converted to, so it is set to the
        // source's kind before the call.
        Cell back = Make(r.fCell.fKind);
        if (r.fCell.fKind == CV_StrVar)
            cv_Set<int16_t>(back, kCVOffStrVarLength, 10);
        bool owns = false;
        ASSERT_EQ(VJSONValueToCV(v, back, 0, &owns), 0);
        // Text and Unicode targets receive storage outside the cell and report that it is owned.
        // An undefined target reports ownership as well, whereas the other kinds in the table do
        // not.
        bool storage = r.fCell.fKind == CV_Text || r.fCell.fKind == CV_StrUnicode || r.fCell.fKind == CV_Undefined;
        EXPECT_EQ(owns, storage);
        // Texts may live in different storage, so their contents are compared. For the other kinds
        // the first 10 bytes must match, which works because Make zeroed both cells.
        if (IsAlphaKind(r.fCell.fKind)) {
            VString a, b;
            ASSERT_TRUE(CVToString(r.fCell, a));
            ASSERT_TRUE(CVToString(back, b));
            EXPECT_TRUE(a == b) << Utf8(a) << " / " << Utf8(b);
        } else {
            EXPECT_EQ(std::memcmp(&r.fCell, &back, 10), 0);
        }
        effcv(&back);
    }
    // The table rows hold copies of the cells that refer to the same storage, so it is disposed of
    // once, through the original cells.
    effcv(&text);
    effcv(&uni);
}

TEST_F(JSONMappingTest, DateAndTimeOptions)
{
    Cell date = Make(CV_Date);
    cv_Set<datum>(date, kCVOffPayload, datum{29, 2, 2020});
    VJSONValue v;
    ASSERT_EQ(CVToVJSONValue(date, v, 0), 0);
    ASSERT_TRUE(v.IsDate());
    ASSERT_EQ(CVToVJSONValue(date, v, kCVJSON_DatesAsStrings), 0);
    ASSERT_TRUE(v.IsString());
    EXPECT_EQ(Utf8(*v.GetStringPtr()), "2020-02-29T00:00:00.000Z");

    // Winter time is one hour ahead of UTC, and summer time runs from the last Sunday of March to
    // the last Sunday of October. On 29 February local midnight is therefore 23:00 UTC on the
    // 28th.
    std::optional<testsupport::ScopedEnv> zone(std::in_place, "TZ", "CET-1CEST,M3.5.0,M10.5.0/3");   // Paris
    // The C library must be told to read the changed zone before any local time is computed.
    tzset();
    ASSERT_EQ(CVToVJSONValue(date, v, kCVJSON_DatesAsStrings | kCVJSON_LocalTime), 0);
    EXPECT_EQ(Utf8(*v.GetStringPtr()), "2020-02-28T23:00:00.000Z") << "local midnight";
    Cell back = Make(CV_Date);
    // The same text gives two dates: 23:00 UTC plus one hour is the 29th in local time, while
    // without the option the UTC day, the 28th, is kept.
    ASSERT_EQ(VJSONValueToCV(v, back, kCVJSON_LocalTime, nullptr), 0);
    EXPECT_EQ(cv_Get<datum>(back, kCVOffPayload).day, 29);
    ASSERT_EQ(VJSONValueToCV(v, back, 0, nullptr), 0);
    EXPECT_EQ(cv_Get<datum>(back, kCVOffPayload).day, 28) << "read in UTC";
    // The zone setting has to end before tzset is called again, or later tests in the process
    // would go on using it.
    zone.reset();
    tzset();

    Cell time = Make(CV_Time);
    cv_Set<int32_t>(time, kCVOffPayload, 90);
    ASSERT_EQ(CVToVJSONValue(time, v, 0), 0);
    EXPECT_EQ(v.GetNumber(), 90);
    // The cell holds seconds and the option scales the JSON number: 90 * 1000 = 90000. Reading
    // with the same option divides again.
    ASSERT_EQ(CVToVJSONValue(time, v, kCVJSON_TimesInMilliseconds), 0);
    EXPECT_EQ(v.GetNumber(), 90000);
    ASSERT_EQ(VJSONValueToCV(VJSONValue(90000.0), time, kCVJSON_TimesInMilliseconds, nullptr), 0);
    EXPECT_EQ(cv_Get<int32_t>(time, kCVOffPayload), 90);
}

TEST_F(JSONMappingTest, NumberTruncations)
{
    // Fractions are cut toward zero: -2.9 gives -2. A word keeps the low 16 bits: 70000 - 65536 =
    // 4464. A time of 1e10 gives 0 and not its low 32 bits, 1410065408. A Long8 far below its
    // range gives INT64_MIN, and NaN in a long gives 0.
    const struct {
        unsigned char fKind;
        double fNumber;
        int64_t fExpected;
    } table[] = {
        {CV_Time, 1e10, 0},           {CV_Long8, 1e10, 10000000000},
        {CV_Long, -2.9, -2},          {CV_Word, 70000, 4464},
        {CV_Time, -3.7, -3},          {CV_Long8, -1e300, INT64_MIN},
        {CV_Long, double(NAN), 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << int(row.fKind) << " " << row.fNumber);
        Cell c = Make(row.fKind);
        // With the payload filled first, an expected 0 proves that the conversion wrote it; a
        // zeroed cell would pass even if nothing had been stored.
        std::memset(c.fPayload, 0xEE, 8);
        ASSERT_EQ(VJSONValueToCV(VJSONValue(row.fNumber), c, 0, nullptr), 0);
        // The result is read at the width of its kind, because a wider read could pick up the
        // filler bytes next to it.
        int64_t got = row.fKind == CV_Long8   ? cv_Get<int64_t>(c, kCVOffPayload)
                      : row.fKind == CV_Word ? cv_Get<int16_t>(c, kCVOffPayload)
                                             : cv_Get<int32_t>(c, kCVOffPayload);
        EXPECT_EQ(got, row.fExpected);
    }
}

TEST_F(JSONMappingTest, ArraysToJSONLeaveElementZeroOut)
{
    Cell texts = Make(CV_Undefined);
    ASSERT_EQ(NewStrArray(&texts, 0), kCV_OK);
    ASSERT_EQ(AddStringToArray(&texts, VString("a")), kCV_OK);
    ASSERT_EQ(AddStringToArray(&texts, VString("b")), kCV_OK);
    Cell zero = Make(CV_Alpha);
    zero.fPayload[0] = 4;
    std::memcpy(zero.fPayload + 1, "zero", 4);
    // Element 0 gets a recognisable text, so that it would show up in the JSON array if it were
    // not skipped.
    ASSERT_EQ(SetArrayCVElem(&texts, 0, 0, &zero, kCVSetConvert), kCV_OK);
    VJSONValue v;
    ASSERT_EQ(CVToVJSONValue(texts, v, 0), 0);
    ASSERT_TRUE(v.IsArray());
    // The indexes shift by one: JSON item 0 is array element 1, and the count is 2 although three
    // elements hold a text.
    ASSERT_EQ(v.GetArray()->GetCount(), 2u);
    EXPECT_EQ(Utf8(*v.GetArray()->GetAtPtr(0)->GetStringPtr()), "a");
    EXPECT_EQ(Utf8(*v.GetArray()->GetAtPtr(1)->GetStringPtr()), "b");
    effcv(&texts);

    VJSONWriter8Z writer(nullptr, 0);
    Cell reals = Make(CV_Undefined);
    ASSERT_EQ(NewRealArray(&reals, 0), kCV_OK);
    VString out;
    EXPECT_EQ(writer.StringifyCV(reals, out), ovak::VE_OK);
    // An array of count 0 still has its element 0, yet the text must be an empty pair of brackets.
    EXPECT_EQ(Utf8(out), "[]");
    effcv(&reals);
}

TEST_F(JSONMappingTest, EveryArrayKindRoundTrips)
{
    VJSONValue source;
    {
        ovak::VRefPtr<ovak::VJSONArray> a(new ovak::VJSONArray, false);
        // The three numbers fit all the kinds below, and the negative one checks that the sign is
        // kept.
        ASSERT_TRUE(a->Push(VJSONValue(3.0)));
        ASSERT_TRUE(a->Push(VJSONValue(-1.0)));
        ASSERT_TRUE(a->Push(VJSONValue(7.0)));
        source.SetArray(a.Get());
    }
    for (unsigned char kind : {CV_RealArray, CV_ShortArray, CV_LongArray, CV_TimeArray}) {
        SCOPED_TRACE(int(kind));
        Cell c = Make(CV_Undefined);
        // The third argument is the declared string length and the fourth the element count. Five
        // elements at the start mean that the refill has to shrink the array to three.
        ASSERT_EQ(NewArray(&c, kind, 0, 5), kCV_OK);
        // Preset to true, so that the expected false must have been written by the call.
        bool owns = true;
        ASSERT_EQ(VJSONValueToCV(source, c, 0, &owns), 0);
        EXPECT_FALSE(owns);
        ASSERT_EQ(cv_ArrayCount(c), 3) << "the array takes the JSON array's length";
        if (kind != CV_TimeArray) {
            // Array element 2 is JSON item 1, the -1.
            EXPECT_EQ(GetRealFromArray(c, 2), -1);
        }
        VJSONValue back;
        ASSERT_EQ(CVToVJSONValue(c, back, 0), 0);
        ASSERT_EQ(back.GetArray()->GetCount(), 3u);
        EXPECT_EQ(back.GetArray()->GetAtPtr(2)->GetNumber(), 7);
        // Anything but an array empties it.
        ASSERT_EQ(VJSONValueToCV(VJSONValue(1.0), c, 0, nullptr), 0);
        // A value of the wrong type is no error for an array cell: the call returns 0 and leaves a
        // count of 0.
        EXPECT_EQ(cv_ArrayCount(c), 0);
        effcv(&c);
    }

    // Texts, booleans, dates, objects and pointers, through JSON and back.
    ovak::VRefPtr<ovak::VJSONObject> object(new ovak::VJSONObject, false);
    // The pointer and its JSON object are made once and serve as the expected value for both
    // pointer kinds in the table.
    ovak::VRefPtr<V8ZPointer> pointer(V8ZPointer::CreateFromLegacy(VariableRecord("v")), false);
    ovak::VRefPtr<ovak::VJSONObject> pointerObject(pointer->NewJSONObject(), false);
    struct Items {
        unsigned char fKind;
        std::vector<VJSONValue> fItems;
    };
    ovak::VTime day;
    // The date row mixes a date value and a date text, 4 and 5 March, because both forms must be
    // accepted as elements.
    day.FromUTCTime(2021, 3, 4);
    Items table[] = {
        {CV_StrArray, {VJSONValue(VString("x")), VJSONValue(VString("yz"))}},
        {CV_StrFixArray, {VJSONValue(VString("abcdefgh")), VJSONValue(VString(""))}},
        {CV_StrUnicodeArray, {VJSONValue(VString("\xC3\xA9")), VJSONValue(VString("q"))}},
        {CV_BoolArray, {VJSONValue::Bool(true), VJSONValue::Bool(false), VJSONValue::Bool(true)}},
        {CV_DateArray, {VJSONValue(day), VJSONValue(VString("2021-03-05"))}},
        {CV_ObjectArray, {VJSONValue(object.Get()), VJSONValue(ovak::JSON_null)}},
        {CV_PointerArray, {VJSONValue(pointerObject.Get()), VJSONValue(1.0)}},
        {CV_LegacyPtrArray, {VJSONValue(pointerObject.Get())}},
    };
    for (Items& row : table) {
        SCOPED_TRACE(int(row.fKind));
        ovak::VRefPtr<ovak::VJSONArray> a(new ovak::VJSONArray, false);
        for (VJSONValue& item : row.fItems)
            ASSERT_TRUE(a->Push(item));
        Cell c = Make(CV_Undefined);
        if (row.fKind == CV_LegacyPtrArray) {
            // Only conversions make this kind: build it by hand, one zeroed slot.
            c.fKind = CV_LegacyPtrArray;
            // The single slot is element 0, so the array starts with a count of 0, as the arrays
            // made by NewArray in the other branch do.
            cv_SetArrayHandle(c, nouvhandle(42, 0));
        } else {
            ASSERT_EQ(NewArray(&c, row.fKind, 5, 0), kCV_OK);
        }
        ASSERT_EQ(VJSONValueToCV(VJSONValue(a.Get()), c, 0, nullptr), 0);
        // The count follows the JSON array in every row, although the arrays started empty.
        ASSERT_EQ(cv_ArrayCount(c), int(row.fItems.size()));
        VJSONValue back;
        ASSERT_EQ(CVToVJSONValue(c, back, 0), 0);
        ASSERT_EQ(back.GetArray()->GetCount(), row.fItems.size());
        for (size_t k = 0; k < row.fItems.size(); ++k) {
            const VJSONValue& got = *back.GetArray()->GetAtPtr(k);
            const VJSONValue& want = row.fItems[k];
            switch (row.fKind) {
                case CV_StrFixArray:
                    EXPECT_EQ(Utf8(*got.GetStringPtr()), k == 0 ? "abcde" : "") << "declared length 5: element size 6";
                    break;
                case CV_DateArray: {
                    ovak::VTime t;
                    got.GetTime(t);
                    // Item 0 is 4 March and item 1 is 5 March, so the expected day is 4 plus the
                    // index.
                    EXPECT_EQ(t.GetDay(), 4 + int(k));
                    break;
                }
                case CV_ObjectArray:
                    EXPECT_EQ(got.GetObject(), want.GetObject()) << "objects are shared";
                    break;
                case CV_PointerArray:
                case CV_LegacyPtrArray: {
                    // Pointers are compared by meaning, not by address, since a legacy record has
                    // to be turned into a new pointer object on the way back. The number in the
                    // pointer row cannot become a pointer and comes back as null.
                    V8ZPointer* p = V8ZPointer::CastJSONObject(got.GetObject());
                    if (want.IsObject())
                        EXPECT_TRUE(V8ZPointer::Equal(nullptr, p, pointer.Get()));
                    else
                        EXPECT_TRUE(got.IsNull());
                    break;
                }
                // The remaining kinds are compared through their string form, which covers both
                // the texts and the booleans.
                default: {
                    VString g, w;
                    got.GetString(g);
                    want.GetString(w);
                    EXPECT_TRUE(g == w) << Utf8(g);
                }
            }
        }
        effcv(&c);
    }

    // Kinds without a JSON form.
    for (unsigned char kind : {CV_Long8Array, CV_BlobArray}) {
        Cell c = Make(CV_Undefined);
        ASSERT_EQ(NewArray(&c, kind, 0, 1), kCV_OK);
        VJSONValue back;
        EXPECT_EQ(CVToVJSONValue(c, back, 0), kCV_BadKind);
        EXPECT_EQ(VJSONValueToCV(source, c, 0, nullptr), kCV_BadKind);
        // The refused conversions leave the array intact, so it is still disposed of here.
        effcv(&c);
    }
    // These cells have a zeroed payload and own nothing, so they need no effcv. Each kind must be
    // refused in both directions.
    for (int kind : {3, 7, 12, 13, 27, 29, 30, 35, 37, 43, 254}) {
        Cell c = Make(uint8_t(kind));
        VJSONValue v;
        EXPECT_EQ(CVToVJSONValue(c, v, 0), kCV_BadKind) << kind;
        EXPECT_EQ(VJSONValueToCV(source, c, 0, nullptr), kCV_BadKind) << kind;
    }
    Cell null = Make(CV_Null);
    // A null cell accepts JSON null and nothing else: the number on the next line is refused
    // rather than ignored.
    EXPECT_EQ(VJSONValueToCV(VJSONValue(ovak::JSON_null), null, 0, nullptr), 0);
    EXPECT_EQ(VJSONValueToCV(VJSONValue(1.0), null, 0, nullptr), kCV_BadKind);
}

TEST_F(JSONMappingTest, NaturalKindsOfJSONTypes)
{
    ovak::VRefPtr<ovak::VJSONObject> object(new ovak::VJSONObject, false);
    ovak::VRefPtr<ovak::VJSONArray> array(new ovak::VJSONArray, false);
    ovak::VRefPtr<V8ZPointer> pointer(V8ZPointer::CreateFromLegacy(VariableRecord("p")), false);
    ovak::VRefPtr<ovak::VJSONObject> pointerObject(pointer->NewJSONObject(), false);
    ovak::VPicture picture;
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_EQ(picture.FromPtr(bytes, 3, VString("image/png")), ovak::VE_OK);
    ovak::VRefPtr<ovak::VJSONObject> pictureObject(ovak::VJSONPicture::CreateJSONObject(picture), false);
    ovak::VTime day;
    day.FromUTCTime(1999, 12, 31);
    // fKind is the kind chosen from the whole value, fDeclared the one chosen from its JSON type
    // alone. They differ for strings, and for pointer and picture objects, which by type are plain
    // objects and are recognised only by looking at the object itself.
    const struct {
        VJSONValue fValue;
        unsigned char fKind;
        unsigned char fDeclared;
    } table[] = {
        {VJSONValue(ovak::JSON_null), CV_Null, CV_Null},
        {VJSONValue::Bool(false), CV_Bool, CV_Bool},
        {VJSONValue::Bool(true), CV_Bool, CV_Bool},
        {VJSONValue(VString("s")), CV_StrUnicode, CV_Text},
        {VJSONValue(4.5), CV_Real, CV_Real},
        {VJSONValue(object.Get()), CV_Object, CV_Object},
        {VJSONValue(pointerObject.Get()), CV_Pointer, CV_Object},
        {VJSONValue(pictureObject.Get()), CV_Picture, CV_Object},
        {VJSONValue(array.Get()), CV_Collection, CV_Collection},
        {VJSONValue(), CV_Undefined, CV_Undefined},
        {VJSONValue(day), CV_Date, CV_Date},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(int(row.fKind));
        EXPECT_EQ(JSONTypeTo8ZKind(row.fValue.GetType()), row.fDeclared);
        // The cell is deliberately left unset: this conversion has to fill it without reading or
        // disposing of what was there before.
        Cell c;
        ASSERT_EQ(VJSONValueToCV_uninitialized(row.fValue, c, 0), 0);
        EXPECT_EQ(c.fKind, row.fKind);
        if (row.fKind == CV_Pointer) {
            // The cell holds the very pointer object behind the JSON object, not a copy.
            EXPECT_EQ(cv_Get<V8ZPointer*>(c, kCVOffPayload), pointer.Get());
        }
        if (row.fKind == CV_Picture) {
            auto* p = cv_Get<ovak::VPicture*>(c, kCVOffPayload);
            ASSERT_NE(p, nullptr);
            // The picture object is the cell's own, but its data is shared with the original
            // picture.
            EXPECT_TRUE(p->SharesDataWith(picture));
        }
        if (row.fKind == CV_Date) {
            EXPECT_EQ(cv_Get<datum>(c, kCVOffPayload).year, 1999);
        }
        // The picture and pointer cells go back to JSON as their objects.
        VJSONValue back;
        ASSERT_EQ(CVToVJSONValue(c, back, 0), 0);
        if (row.fKind == CV_Picture) {
            EXPECT_NE(ovak::VJSONPicture::CastJSONObject(back.GetObject()), nullptr);
        }
        if (row.fKind == CV_Pointer) {
            EXPECT_EQ(V8ZPointer::CastJSONObject(back.GetObject()), pointer.Get());
        }
        // Releases whatever the conversion put into the cell, which for pictures, pointers,
        // objects and collections is more than the cell's own bytes.
        effcv(&c);
    }
    // A type value outside the enumeration falls back to undefined.
    EXPECT_EQ(JSONTypeTo8ZKind(ovak::JSONType(99)), CV_Undefined);

    // A legacy pointer cell: a nil record gives a null object, a record a pointer object.
    Cell legacy = Make(CV_LegacyPtr);
    VJSONValue v;
    ASSERT_EQ(CVToVJSONValue(legacy, v, 0), 0);
    EXPECT_TRUE(v.IsNull());
    // The cell is reused while its record is still nil, so no earlier handle is lost when the new
    // one is stored.
    ASSERT_EQ(VJSONValueToCV(VJSONValue(pointerObject.Get()), legacy, 0, nullptr), 0);
    ASSERT_NE(cv_Get<char**>(legacy, kCVOffPayload), nullptr);
    ASSERT_EQ(CVToVJSONValue(legacy, v, 0), 0);
    // The record was rebuilt into a new pointer object, so equality of meaning is checked and not
    // identity.
    EXPECT_TRUE(V8ZPointer::Equal(nullptr, V8ZPointer::CastJSONObject(v.GetObject()), pointer.Get()));
    effcv(&legacy);
}

TEST_F(JSONMappingTest, OptionsOfDataSources)
{
    // 0x200 gives 2 and 0x400 gives 4. 0x20 gives nothing alone but adds 1 beside 0x200: 0x220
    // becomes 3, and 0x620 becomes 7. The last input has every bit set except these three and must
    // give 0.
    const struct {
        unsigned int fIn;
        unsigned int fOut;
    } table[] = {{0x620, 7}, {0x20, 0}, {0x200, 2}, {0x400, 4}, {0x220, 3}, {0xFFFF'F9DF, 0}};
    for (const auto& row : table)
        EXPECT_EQ(ConvertSVOOptions(row.fIn), row.fOut) << std::hex << row.fIn;
}

TEST_F(JSONMappingTest, WriterTexts)
{
    VDBLanguageContext owner;
    owner.SetTimesInMilliseconds(true);
    // The option is set on the owner and not on this context, so the 5000 expected for a time of 5
    // seconds shows that it is inherited.
    VDBLanguageContext context(&owner);
    VJSONWriter8Z writer(&context, 0);

    Cell longs = Make(CV_Undefined);
    ASSERT_EQ(NewLongArray(&longs, 0), kCV_OK);
    for (int v : {1, -2, 3})
        ASSERT_EQ(AddLongToArray(&longs, v), kCV_OK);
    Cell uni = Make(CV_Undefined);
    ASSERT_EQ(VStringToCV(VString("say \"hi\""), &uni), kCV_OK);
    Cell time = Make(CV_Time);
    cv_Set<int32_t>(time, kCVOffPayload, 5);
    Cell date = Make(CV_Date);
    cv_Set<datum>(date, kCVOffPayload, datum{1, 2, 2003});
    Cell boolean = Make(CV_Bool);
    // The zeroed payload is a null object pointer, for which the writer gives "undefined" and not
    // "null".
    Cell nullObject = Make(CV_Object);
    Cell l8 = Make(CV_Long8);
    // This number is below the 32-bit range and must be written in full, without an exponent.
    cv_Set<int64_t>(l8, kCVOffPayload, -9000000000);
    Cell bools = Make(CV_Undefined);
    ASSERT_EQ(NewBoolArray(&bools, 0), kCV_OK);
    ASSERT_EQ(AddBoolToArray(&bools, true), kCV_OK);
    ASSERT_EQ(AddBoolToArray(&bools, false), kCV_OK);
    const struct {
        const Cell* fCell;
        const char* fText;
    } table[] = {
        {&longs, "[1,-2,3]"},
        {&uni, "\"say \\\"hi\\\"\""},
        {&time, "5000"},
        {&date, "\"2003-02-01T00:00:00.000Z\""},
        {&boolean, "false"},
        {&nullObject, "undefined"},
        {&l8, "-9000000000"},
        {&bools, "[true,false]"},
    };
    for (const auto& row : table) {
        VString out;
        ASSERT_EQ(writer.StringifyCV(*row.fCell, out), ovak::VE_OK) << row.fText;
        EXPECT_EQ(Utf8(out), row.fText);
    }

    // Pretty output puts each item on its own line behind one tab per level. This writer has no
    // context, so it cannot take over the milliseconds option.
    VJSONWriter8Z pretty(nullptr, ovak::kJSONWriter_Pretty);
    VString out;
    ASSERT_EQ(pretty.StringifyCV(longs, out), ovak::VE_OK);
    EXPECT_EQ(Utf8(out), "[\n\t1,\n\t-2,\n\t3\n]");
    ASSERT_EQ(pretty.StringifyCV(time, out), ovak::VE_OK);
    EXPECT_EQ(Utf8(out), "5") << "no context: seconds";

    // The context must still be empty here; otherwise the error found below could stem from an
    // earlier call.
    ASSERT_TRUE(ovak::VErrorContext::Current().IsEmpty());
    Cell blob = Make(CV_Blob);
    // A blob has no text form. The failure is returned and also raised in the error context, and
    // both are checked.
    EXPECT_EQ(writer.StringifyCV(blob, out), ovak::VE_UNIMPLEMENTED);
    EXPECT_TRUE(ovak::VErrorContext::Current().Contains(ovak::VE_UNIMPLEMENTED)) << "raised on the stack";
    ovak::VErrorContext::Current().Clear();

    // Only these three cells were given storage; the others hold their value in the cell or a null
    // pointer.
    effcv(&longs);
    effcv(&uni);
    effcv(&bools);
}

}  // namespace
