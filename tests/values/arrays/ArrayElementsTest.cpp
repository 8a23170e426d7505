// The element services of arrays: every element kind created, appended to,
// read and written through value cells, grown and shrunk at the edges; the
// kind tables; resizing for a kind; hand-over ownership; two-dimensional
// rows; and the element-wise adjusting copies between array kinds. Every
// test checks that no handle is leaked or freed twice.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "values/context/V8ZPointer.h"
#include "values/ArrayElements.h"
#include "values/detail/CCRecord.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "tests/values/support/HandleLeakCheck.h"

namespace {

using Cell = champvar_template<256>;

Cell Undefined()
{
    // The whole cell is cleared, payload included, so bytes that a later call does not set are
    // equal in any two cells. The comparison of raw cell bytes in
    // QuickNumberElementsMatchTheGeneralCalls relies on this.
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Undefined;
    return c;
}

Cell Long(int32_t v)
{
    Cell c = Undefined();
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, v);
    return c;
}

Cell Real(double v)
{
    Cell c = Undefined();
    c.fKind = CV_Real;
    cv_Set(c, kCVOffPayload, v);
    return c;
}

Cell Alpha(const char* s)
{
    Cell c = Undefined();
    c.fKind = CV_Alpha;
    size_t n = std::strlen(s);
    // The text is stored with its length in the first byte, so it can have at most 255 bytes. The
    // characters are held in the cell itself and need no release.
    c.fPayload[0] = uint8_t(n);
    std::memcpy(c.fPayload + 1, s, n);
    return c;
}

Cell Text(const std::string& s)
{
    Cell c = Undefined();
    c.fKind = CV_Text;
    // The text record lies inside the cell, starting at its length field. The concatenation with a
    // null, empty second part fills it with a handle, which the cell then owns until it is
    // released or handed over.
    ccrecord* r = reinterpret_cast<ccrecord*>(cv_Bytes(c) + kCVOffTextLength);
    EXPECT_TRUE(ccrecord_FromConcat(reinterpret_cast<const unsigned char*>(s.data()), nullptr, int(s.size()), 0, r));
    return c;
}

Cell Blob(const std::string& s)
{
    Cell c = Undefined();
    c.fKind = CV_Blob;
    // An empty BLOB is a null handle with size 0. The size is stored beside the handle, and the
    // cell owns the handle.
    char** h = s.empty() ? nullptr : nouvhandle(int32_t(s.size()));
    if (h != nullptr)
        std::memcpy(*h, s.data(), s.size());
    cv_Set<int32_t>(c, kCVOffBlobSize, int32_t(s.size()));
    cv_Set(c, kCVOffBlobHandle, h);
    return c;
}

std::string PString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

using ArrayTest = values_test::HandleLeakCheck;

// One element kind: the array kind, a value of its element kind that an
// appender accepts, and how the element reads back.
struct KindCase {
    // The two kinds often differ: a short array reads back as a longint, and a fixed-string array
    // as a string variable.
    unsigned char fArrayKind;
    unsigned char fReadKind;
};

const KindCase kKinds[] = {
    {CV_RealArray, CV_Real},     {CV_ShortArray, CV_Long},        {CV_LongArray, CV_Long},
    {CV_DateArray, CV_Date},     {CV_StrArray, CV_Text},          {CV_PictArray, CV_Picture},
    {CV_StrFixArray, CV_StrVar}, {CV_BoolArray, CV_Bool},         {CV_Long8Array, CV_Long8},
    {CV_BlobArray, CV_Blob},     {CV_TimeArray, CV_Time},         {CV_StrUnicodeArray, CV_StrUnicode},
    {CV_ObjectArray, CV_Object}, {CV_PointerArray, CV_Pointer},
};

// A value numbered i that an array of the kind accepts through AddCVToArray.
Cell ValueFor(unsigned char inArrayKind, int i, ovak::VJSONObject* inObject)
{
    // Some of these cells own a handle, a picture or a reference. Appending takes a copy, so the
    // caller releases the cell with effcv afterwards, whatever its kind.
    Cell c = Undefined();
    switch (inArrayKind) {
        case CV_RealArray: return Real(i + 0.5);
        case CV_ShortArray:
        case CV_LongArray: return Long(i);
        case CV_Long8Array:
            c.fKind = CV_Long8;
            // The shift puts the number above the low 32 bits: value 1 is stored as 8589934592.
            // Code that kept only 32 bits would read 0.
            cv_Set<int64_t>(c, kCVOffPayload, int64_t(i) << 33);
            return c;
        case CV_TimeArray:
            c.fKind = CV_Time;
            cv_Set<int32_t>(c, kCVOffPayload, i * 60);
            return c;
        case CV_DateArray:
            c.fKind = CV_Date;
            // The day stays within 1 to 28, so each date exists in February of any year. The year
            // alone tells the elements apart, and ExpectElement compares only the year.
            cv_Set(c, kCVOffPayload, datum{int16_t(1 + i % 28), 2, int16_t(2000 + i)});
            return c;
        case CV_BoolArray:
            c.fKind = CV_Bool;
            // One value in three is true, so bits that slip by one place after an insertion or
            // deletion give a different pattern.
            c.fPayload[0] = i % 3 == 0;
            return c;
        case CV_StrArray:
        case CV_StrFixArray: return Alpha(std::to_string(i).c_str());
        case CV_StrUnicodeArray:
            EXPECT_EQ(VStringToCV(ovak::VString(std::to_string(i).c_str()), &c), kCV_OK);
            return c;
        case CV_BlobArray: return Blob("b" + std::to_string(i));
        case CV_PictArray: {
            c.fKind = CV_Picture;
            // The cell receives a bare pointer and with it the picture: effcv on the cell deletes
            // it.
            auto* p = new ovak::VPicture;
            std::string bytes = "p" + std::to_string(i);
            EXPECT_EQ(p->FromPtr(bytes.data(), bytes.size(), ovak::VString("image/png")), ovak::VE_OK);
            cv_Set<void*>(c, kCVOffPayload, p);
            return c;
        }
        case CV_ObjectArray:
            c.fKind = CV_Object;
            // Each cell takes a reference of its own, which effcv gives back. The test's own
            // reference therefore remains alone at the end.
            cv_Set<void*>(c, kCVOffPayload, ovak::RetainRefCountable(inObject));
            return c;
        case CV_PointerArray: {
            // The value is an old-style pointer record in a handle, while the array keeps
            // V8ZPointer objects, so appending also exercises the conversion between them. The
            // index carries the number that is checked later.
            pointeurrec r{};
            r.fIsVariable = 1;
            r.fName[0] = 1;
            r.fName[1] = uint8_t('a' + i % 26);
            r.fIndex = i;
            c.fKind = CV_LegacyPtr;
            char** h = nouvhandle(int32_t(sizeof r));
            std::memcpy(*h, &r, sizeof r);
            cv_Set(c, kCVOffPayload, h);
            return c;
        }
        default: return c;
    }
}

// True when element inPosition of the array holds ValueFor(kind, i).
void ExpectElement(const Cell& inArray, int inPosition, int i, ovak::VJSONObject* inObject)
{
    Cell e;
    // The flag starts as true, so the check below proves that the call cleared it. The cell is
    // only a view of the element and must not be released.
    bool owns = true;
    ASSERT_EQ(GetArrayCVElem(&inArray, inPosition, 0, &e, &owns, false), kCV_OK) << "element " << inPosition;
    EXPECT_FALSE(owns);
    ovak::VString s;
    switch (inArray.fKind) {
        case CV_RealArray: EXPECT_EQ(cv_Get<double>(e, kCVOffPayload), i + 0.5); break;
        case CV_ShortArray:
        case CV_LongArray: EXPECT_EQ(cv_Get<int32_t>(e, kCVOffPayload), i); break;
        case CV_Long8Array: EXPECT_EQ(cv_Get<int64_t>(e, kCVOffPayload), int64_t(i) << 33); break;
        case CV_TimeArray: EXPECT_EQ(cv_Get<int32_t>(e, kCVOffPayload), i * 60); break;
        case CV_DateArray: EXPECT_EQ(cv_Get<datum>(e, kCVOffPayload).year, 2000 + i); break;
        case CV_BoolArray: EXPECT_EQ(e.fPayload[0] != 0, i % 3 == 0); break;
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray:
            ASSERT_TRUE(CVToString(e, s));
            EXPECT_EQ(s, ovak::VString(std::to_string(i).c_str()));
            break;
        case CV_BlobArray: {
            char** h = cv_Get<char**>(e, kCVOffBlobHandle);
            std::string want = "b" + std::to_string(i);
            // The size is asserted first, because the next check reads that many bytes from the
            // handle.
            ASSERT_EQ(cv_Get<int32_t>(e, kCVOffBlobSize), int32_t(want.size()));
            EXPECT_EQ(std::string(*h, want.size()), want);
            break;
        }
        case CV_PictArray: {
            auto* p = cv_Get<ovak::VPicture*>(e, kCVOffPayload);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetDataSize(), ("p" + std::to_string(i)).size());
            break;
        }
        case CV_ObjectArray: EXPECT_EQ(cv_Get<ovak::VJSONObject*>(e, kCVOffPayload), inObject); break;
        case CV_PointerArray: {
            auto* p = cv_Get<V8ZPointer*>(e, kCVOffPayload);
            ASSERT_NE(p, nullptr);
            pointeurrec r;
            // The pointer object is turned back into a record to compare its index, the one field
            // that holds the element's number unchanged.
            p->GetLegacyPointer(r);
            EXPECT_EQ(int32_t(r.fIndex), i);
            break;
        }
        default: break;
    }
}

TEST_F(ArrayTest, EveryKindAppendsReadsAndShrinksAtTheEdges)
{
    auto* object = new ovak::VJSONObject;
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(int(k.fArrayKind));
        Cell a = Undefined();
        // The array starts with no counted elements. The 5 is the string length for the
        // fixed-string kind, enough for the one- and two-digit texts used here.
        ASSERT_EQ(NewArray(&a, k.fArrayKind, 5, 0), kCV_OK);
        Cell e;
        bool owns;
        EXPECT_EQ(GetArrayCVElem(&a, 0, 0, &e, &owns, false), kCV_OK) << "element 0 always exists";
        EXPECT_EQ(e.fKind, k.fArrayKind == CV_ShortArray ? (unsigned char)CV_Long : k.fReadKind);
        EXPECT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OutOfRange);
        EXPECT_EQ(e.fKind, CV_Undefined);
        EXPECT_EQ(GetArrayCVElem(&a, -1, 0, &e, &owns, false), kCV_OutOfRange);

        for (int i = 1; i <= 40; ++i) {
            Cell v = ValueFor(k.fArrayKind, i, object);
            // The append copies the value, so the cell stays the caller's and is released right
            // after. Without that release the leak check would find one handle for each text, BLOB
            // or pointer.
            ASSERT_EQ(AddCVToArray(&a, v), kCV_OK) << i;
            effcv(&v);
        }
        ASSERT_EQ(cv_ArrayCount(a), 40);
        for (int i = 1; i <= 40; ++i)
            ExpectElement(a, i, i, object);

        // Delete at both edges, insert at both edges: the others keep their order.
        ASSERT_EQ(DeleteArrayElems(&a, 40, 1), kCV_OK);
        ASSERT_EQ(DeleteArrayElems(&a, 1, 1), kCV_OK);
        ASSERT_EQ(cv_ArrayCount(a), 38);
        ExpectElement(a, 1, 2, object);
        ExpectElement(a, 38, 39, object);
        // Two empty elements go in front, moving old 2 to position 3. Position 99 lies past the
        // end, so that element is added behind the last: 38 + 2 + 1 = 41.
        ASSERT_EQ(InsertArrayElems(&a, 1, 2), kCV_OK);
        ASSERT_EQ(InsertArrayElems(&a, 99, 1), kCV_OK);
        ASSERT_EQ(cv_ArrayCount(a), 41);
        ExpectElement(a, 3, 2, object);
        ExpectElement(a, 40, 39, object);
        // Write element 41 (new, empty) from element 40's value, then shrink to 10.
        Cell v = ValueFor(k.fArrayKind, 39, object);
        // The convert flag is needed because some values are not of the element kind, for instance
        // an alpha written into a text array.
        ASSERT_EQ(SetArrayCVElem(&a, 41, 0, &v, kCVSetConvert), kCV_OK);
        effcv(&v);
        ExpectElement(a, 41, 39, object);
        // CV_Undefined keeps the kind the array has. From position 3 on, each position holds the
        // value one below it, so position 10 holds 9. The 31 dropped elements must release what
        // they own.
        ASSERT_EQ(ResizeArrayCV(&a, CV_Undefined, 0, 10, false), kCV_OK);
        ASSERT_EQ(cv_ArrayCount(a), 10);
        ExpectElement(a, 10, 9, object);
        Cell copy = Undefined();
        ASSERT_TRUE(copycv(&a, &copy));
        // The original is released before the copy is read, so a copy that still shared storage
        // with it would show up here.
        effcv(&a);
        ExpectElement(copy, 10, 9, object);
        effcv(&copy);
    }
    EXPECT_EQ(object->GetRefCount(), 1) << "every element's reference released once";
    object->Release();
}


TEST_F(ArrayTest, FixedStringArraysKeepElementSizeMinusOneBytes)
{
    struct Case {
        short fMax;
        int fResult;
        int fElementSize;
        int fStored;   // bytes kept of a 300-byte text
    };
    // An element takes a length byte plus the maximum, rounded up to an even size. A maximum of 6
    // needs 7 bytes, takes 8 and so can keep 7 characters. 0 and 256 are outside the accepted
    // range.
    const Case cases[] = {{0, kCV_BadCount, 0, 0}, {256, kCV_BadCount, 0, 0}, {5, kCV_OK, 6, 5},
                          {6, kCV_OK, 8, 7},      {9, kCV_OK, 10, 9},         {10, kCV_OK, 12, 11},
                          {255, kCV_OK, 256, 255}};
    Cell text = Text(std::string(300, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMax);
        Cell a = Undefined();
        ASSERT_EQ(NewStrFixArray(&a, c.fMax, 1), c.fResult);
        if (c.fResult != kCV_OK) {
            // A refused creation leaves no array behind, so the loop can go on without a release.
            EXPECT_EQ(a.fKind, CV_Undefined);
            continue;
        }
        EXPECT_EQ(cv_ElementSize(a), c.fElementSize);
        EXPECT_EQ(SetArrayCVElem(&a, 1, 0, &text, 0), kCV_BadKind) << "a text is no string variable";
        // The 300-byte text is cut to what an element can hold, and the cut is not reported as an
        // error.
        ASSERT_EQ(SetArrayCVElem(&a, 1, 0, &text, kCVSetConvert), kCV_OK);
        unsigned char p[256];
        ASSERT_EQ(GetStrFromArray(a, 1, p, sizeof p), kCV_OK);
        EXPECT_EQ(int(p[0]), c.fStored);
        // Appending converts without a flag, unlike writing into an existing element. The new text
        // becomes element 2.
        ASSERT_EQ(AddCVToArray(&a, text), kCV_OK);
        // A buffer of 4 bytes holds the length byte and three characters.
        ASSERT_EQ(GetStrFixFromArray(a, 2, p, 4), kCV_OK);
        EXPECT_EQ(PString(p), "xxx") << "cut to the buffer";
        effcv(&a);
    }
    effcv(&text);
}

TEST_F(ArrayTest, WritingAnotherKindNeedsTheConvertFlag)
{
    Cell a = Undefined();
    ASSERT_EQ(NewShortArray(&a, 2), kCV_OK);
    Cell v = Long(70001);
    EXPECT_EQ(SetArrayCVElem(&a, 1, 0, &v, 0), kCV_BadKind);
    EXPECT_EQ(GetLongFromArray(a, 1), 0) << "a refused write changes nothing";
    ASSERT_EQ(SetArrayCVElem(&a, 1, 0, &v, kCVSetConvert), kCV_OK);
    // A number too large for 16 bits keeps its low 16 bits: 70001 - 65536 = 4465. No error is
    // reported.
    EXPECT_EQ(GetLongFromArray(a, 1), int16_t(70001));
    Cell r = Real(2.5);
    ASSERT_EQ(SetArrayCVElem(&a, 2, 0, &r, kCVSetConvert), kCV_OK);
    EXPECT_EQ(GetLongFromArray(a, 2), 2) << "half to even";
    Cell e;
    bool owns;
    // The last argument asks for the element in its own 16-bit kind instead of widened to a
    // longint.
    ASSERT_EQ(GetArrayCVElem(&a, 2, 0, &e, &owns, true), kCV_OK);
    EXPECT_EQ(e.fKind, CV_Word) << "the short form";
    EXPECT_EQ(SetArrayCVElem(&a, 3, 0, &v, kCVSetConvert), kCV_OutOfRange);
    EXPECT_EQ(SetArrayCVElem(&a, -1, 0, &v, kCVSetConvert), kCV_OutOfRange);
    Cell t = Text("abc");
    EXPECT_EQ(SetArrayCVElem(&a, 1, 0, &t, kCVSetConvert), kCV_BadKind) << "no rule from text to integer";
    effcv(&t);
    Cell b = Undefined();
    b.fKind = CV_Bool;
    b.fPayload[0] = 1;
    EXPECT_EQ(SetArrayCVElem(&a, 1, 0, &b, kCVSetConvert), kCV_BadKind);
    // Booleans count as numbers only with this extra flag; the convert flag alone was refused just
    // before.
    ASSERT_EQ(SetArrayCVElem(&a, 1, 0, &b, kCVSetConvert | kCVSetBoolsAsNumbers), kCV_OK);
    EXPECT_EQ(GetLongFromArray(a, 1), 1);
    effcv(&a);
    Cell notArray = Long(1);
    // Index 0 exists in any array, so the refusal here comes from the kind of the cell and not
    // from the position.
    EXPECT_EQ(SetArrayCVElem(&notArray, 0, 0, &v, kCVSetConvert), kCV_BadKind);
    EXPECT_EQ(GetArrayCVElem(&notArray, 0, 0, &e, &owns, false), kCV_BadKind);
}

TEST_F(ArrayTest, TypedAppendersFollowTheKindTable)
{
    // Each appender into each numeric array kind: the stored number, or -2.
    constexpr int kNo = -999;
    struct Case {
        const char* fName;
        int (*fAdd)(Cell*);
        // One column for each array kind, in the order of the kinds table below. Adding or moving
        // a kind means changing both, and the list of wanted values as well. kNo marks pairs that
        // are refused.
        double fReal, fShort, fLong, fBool, fTime, fLong8;   // expected per array kind
    };
    // 65539 is 65536 + 3, so a short array keeps 3. 3.5 rounds to the even 4, and 0.5 to 0, which
    // also gives false in the Boolean array. For 2^32 + 5 the 32-bit and 16-bit arrays keep 5,
    // while a real holds the full number exactly.
    const Case cases[] = {
        {"bool", [](Cell* a) { return AddBoolToArray(a, true); }, 1, 1, 1, 1, kNo, kNo},
        {"short", [](Cell* a) { return AddShortToArray(a, -3); }, -3, -3, -3, 1, kNo, kNo},
        {"long", [](Cell* a) { return AddLongToArray(a, 65539); }, 65539, 3, 65539, 1, 65539, kNo},
        {"real", [](Cell* a) { return AddRealToArray(a, 3.5); }, 3.5, 4, 4, 1, 4, kNo},
        {"real half", [](Cell* a) { return AddRealToArray(a, 0.5); }, 0.5, 0, 0, 0, 0, kNo},
        {"long8", [](Cell* a) { return AddLong8ToArray(a, (int64_t(1) << 32) + 5); }, 4294967301.0, 5, 5, 1, kNo,
         4294967301.0},
        {"time", [](Cell* a) { return AddTimeToArray(a, 90); }, kNo, kNo, 90, kNo, 90, kNo},
    };
    const unsigned char kinds[] = {CV_RealArray, CV_ShortArray, CV_LongArray, CV_BoolArray, CV_TimeArray, CV_Long8Array};
    for (const Case& c : cases) {
        const double want[] = {c.fReal, c.fShort, c.fLong, c.fBool, c.fTime, c.fLong8};
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(std::string(c.fName) + " into " + std::to_string(kinds[k]));
            Cell a = Undefined();
            // Each pair gets a fresh array, so a count of 0 after a refusal shows that nothing was
            // added.
            ASSERT_EQ(NewArray(&a, kinds[k], 0, 0), kCV_OK);
            int result = c.fAdd(&a);
            if (want[k] == kNo) {
                EXPECT_EQ(result, kCV_BadKind);
                EXPECT_EQ(cv_ArrayCount(a), 0);
            } else {
                ASSERT_EQ(result, kCV_OK);
                ASSERT_EQ(cv_ArrayCount(a), 1);
                Cell e;
                bool owns;
                ASSERT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OK);
                double got = 0;
                // Booleans are read straight from their payload byte; the other kinds go through
                // the conversion to a real.
                if (e.fKind == CV_Bool)
                    got = e.fPayload[0];
                else
                    ASSERT_TRUE(CVToReal(e, &got, false));
                EXPECT_EQ(got, want[k]);
            }
            effcv(&a);
        }
    }
    Cell d = Undefined();
    ASSERT_EQ(NewLongArray(&d, 0), kCV_OK);
    EXPECT_EQ(AddDateToArray(&d, datum{1, 1, 2000}), kCV_BadKind);
    EXPECT_EQ(AddStringToArray(&d, ovak::VString("x")), kCV_BadKind);
    // The array kind would be wrong for a string too, yet the result is the count error: the
    // length is checked before the kind.
    EXPECT_EQ(AddMacStringToArray(&d, nullptr, -1), kCV_BadCount);
    effcv(&d);
}

TEST_F(ArrayTest, AppendingGrowsInSteps)
{
    Cell a = Undefined();
    ASSERT_EQ(NewLongArray(&a, 0), kCV_OK);
    int32_t previous = GetHandleSize(cv_ArrayHandle(a));
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(AddLongToArray(&a, i), kCV_OK);
        int32_t size = GetHandleSize(cv_ArrayHandle(a));
        // Slot 0 is stored but not counted, so i elements need i + 1 slots of 4 bytes.
        int32_t needed = (i + 1) * 4;
        ASSERT_GE(size, needed);
        if (size != previous) {
            // When the handle grows, its new size is a multiple of 64 bytes for needs below 512
            // and of 1024 from there on. Element 126 needs 508 bytes and falls under the first
            // rule, element 127 needs 512 and falls under the second.
            ASSERT_EQ(size % (needed < 512 ? 64 : 1024), 0) << i;
        }
        previous = size;
    }
    EXPECT_EQ(GetLongFromArray(a, 1000), 1000);
    EXPECT_EQ(GetLongFromArray(a, 1001), 0) << "nothing beyond the count";
    // The failure is armed while the spare room is filled, so an append that allocated although it
    // had room would fail its assertion.
    MacHandle_FailNextAllocations(1);
    // Room for one more element means slot 0, the counted ones and the new one, hence count + 2.
    // When the loop ends, the next append must grow the handle.
    while (GetHandleSize(cv_ArrayHandle(a)) >= (cv_ArrayCount(a) + 2) * 4)
        ASSERT_EQ(AddLongToArray(&a, 0), kCV_OK);   // fill the room first
    MacHandle_FailNextAllocations(1);
    int32_t before = cv_ArrayCount(a);
    EXPECT_EQ(AddLongToArray(&a, 1), kCV_NoMemory);
    EXPECT_EQ(cv_ArrayCount(a), before) << "a failed growth leaves the count";
    // Zero disarms the failure, so that the calls that follow can allocate again.
    MacHandle_FailNextAllocations(0);
    ShrinkArrayHandleToNbElements(&a);
    // After shrinking only slot 0 and the counted elements remain, without spare room.
    EXPECT_EQ(GetHandleSize(cv_ArrayHandle(a)), (before + 1) * 4);
    effcv(&a);
}

TEST_F(ArrayTest, NumbersAppendedThroughCellsMatchTheTypedAppenders)
{
    // Reals and longints appended as cells into Real and Longint arrays:
    // each array holds, sizes and counts exactly as its twin filled through
    // the typed appenders, over enough appends to grow past several steps.
    const double kReals[] = {7, -3, 2.5, 3.5, -2.5, 0.4999, -0.0, 3e9, -3e9, 1e300};
    const int32_t kLongs[] = {0, 1, -1, 65539, INT32_MAX, INT32_MIN};
    for (const unsigned char kind : {(unsigned char)CV_RealArray, (unsigned char)CV_LongArray}) {
        SCOPED_TRACE(int(kind));
        Cell viaCells = Undefined(), viaTyped = Undefined();
        ASSERT_EQ(NewArray(&viaCells, kind, 0, 0), kCV_OK);
        ASSERT_EQ(NewArray(&viaTyped, kind, 0, 0), kCV_OK);
        const int e = kind == CV_RealArray ? 8 : 4;
        for (int i = 0; i < 3000; ++i) {
            // Two appends in three are reals and the third is a longint, so both arrays receive
            // their own kind and the other one, mixed.
            const bool real = i % 3 != 0;
            const double r = kReals[i % std::size(kReals)];
            const int32_t l = kLongs[i % std::size(kLongs)];
            const Cell v = real ? Real(r) : Long(l);
            ASSERT_EQ(AddCVToArray(&viaCells, v), kCV_OK) << i;
            ASSERT_EQ(real ? AddRealToArray(&viaTyped, r) : AddLongToArray(&viaTyped, l), kCV_OK) << i;
            ASSERT_EQ(cv_ArrayCount(viaCells), i + 1);
            // Equal sizes after each append mean that both ways grow at the same moment and by the
            // same step, not just that they end alike.
            ASSERT_EQ(GetHandleSize(cv_ArrayHandle(viaCells)), GetHandleSize(cv_ArrayHandle(viaTyped))) << i;
            // The slots are compared as raw bytes, so a lost sign of zero would count as a
            // difference. The handles are followed anew each time because growth may move the
            // storage.
            ASSERT_EQ(std::memcmp(*cv_ArrayHandle(viaCells) + (i + 1) * e, *cv_ArrayHandle(viaTyped) + (i + 1) * e,
                                  size_t(e)),
                      0)
                << i;
        }
        effcv(&viaTyped);

        // A failed growth and a storage that does not hold the count leave
        // the array as it was, with the typed appenders' errors.
        while (GetHandleSize(cv_ArrayHandle(viaCells)) >= (cv_ArrayCount(viaCells) + 2) * e)
            ASSERT_EQ(AddCVToArray(&viaCells, Long(1)), kCV_OK);
        // The loop above has used up the spare room, so the next append needs an allocation, which
        // is made to fail.
        const int32_t full = cv_ArrayCount(viaCells);
        MacHandle_FailNextAllocations(1);
        EXPECT_EQ(AddCVToArray(&viaCells, Real(1)), kCV_NoMemory);
        MacHandle_FailNextAllocations(0);
        EXPECT_EQ(cv_ArrayCount(viaCells), full);
        // The count now claims ten elements more than the storage was filled for. Appending behind
        // them would write past the block, so it is refused and the count stays as it is.
        cv_SetArrayCount(viaCells, full + 10);
        EXPECT_EQ(AddCVToArray(&viaCells, Long(1)), kCV_NoMemory);
        EXPECT_EQ(cv_ArrayCount(viaCells), full + 10);
        cv_SetArrayCount(viaCells, full);
        // With the true count back, the same append grows the array as usual: the two refusals
        // have left it usable.
        EXPECT_EQ(AddCVToArray(&viaCells, Long(5)), kCV_OK);
        EXPECT_EQ(cv_ArrayCount(viaCells), full + 1);
        effcv(&viaCells);
    }
    // Other array kinds take numbers through their own rules.
    Cell shorts = Undefined();
    ASSERT_EQ(NewArray(&shorts, CV_ShortArray, 0, 0), kCV_OK);
    // The value is rounded half to even on its way into 16 bits, so 3.5 is stored as 4.
    ASSERT_EQ(AddCVToArray(&shorts, Real(3.5)), kCV_OK);
    Cell e;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&shorts, 1, 0, &e, &owns, false), kCV_OK);
    double got = 0;
    ASSERT_TRUE(CVToReal(e, &got, false));
    EXPECT_EQ(got, 4);
    effcv(&shorts);
}

TEST_F(ArrayTest, KindTablesAndResizing)
{
    struct Guess {
        unsigned char fKind;
        short fLength;
        bool fFound;
        unsigned char fArray;
    };
    // A string with a length leads to a fixed-string array, and one with length 0 to a text array.
    // Where there is no matching array kind the call returns false and the kind stays as it was,
    // as for CV_Collection.
    const Guess guesses[] = {{CV_Alpha, 10, true, CV_StrFixArray}, {CV_StrVar, 0, true, CV_StrArray},
                             {CV_Text, 10, true, CV_StrArray},     {35, 0, true, CV_RealArray},
                             {CV_LegacyPicture, 0, true, CV_PictArray}, {CV_LegacyPtr, 0, true, CV_PointerArray},
                             {CV_Long, 0, true, CV_LongArray},     {CV_Collection, 0, false, CV_Collection},
                             {CV_Undefined, 0, false, CV_Undefined}};
    for (const Guess& g : guesses) {
        // Copies are passed because the call writes the array kind it found back into its
        // argument.
        unsigned char k = g.fKind;
        short l = g.fLength;
        EXPECT_EQ(GuessBestArrayKind(k, l), g.fFound) << int(g.fKind);
        EXPECT_EQ(k, g.fArray) << int(g.fKind);
    }
    // Going from array to element, legacy pointers are read as the newer pointer kind. A
    // two-dimensional array has rows and no single element kind, and a longint is no array at all.
    EXPECT_EQ(GuessBestArrayElementKind(CV_LegacyPtrArray), CV_Pointer);
    EXPECT_EQ(GuessBestArrayElementKind(CV_Array2D), CV_Undefined);
    EXPECT_EQ(GuessBestArrayElementKind(CV_Long), CV_Undefined);

    Cell a = Undefined();
    // On an undefined cell the call creates the array that suits the element kind.
    ASSERT_EQ(ResizeArrayCV(&a, CV_Long, 0, 3, false), kCV_OK);
    EXPECT_EQ(a.fKind, CV_LongArray);
    EXPECT_EQ(cv_ArrayCount(a), 3);
    // A time can live in a longint array as it is. That is why the resize with the time kind
    // further down is accepted and keeps the array and its values.
    EXPECT_TRUE(CompatibleKindForArray(a, CV_Time));
    EXPECT_FALSE(CompatibleKindForArray(a, CV_Bool));
    ASSERT_EQ(AddLongToArray(&a, 7), kCV_OK);
    EXPECT_EQ(ResizeArrayCV(&a, CV_Text, 0, 1, false), kCV_BadKind);
    EXPECT_EQ(cv_ArrayCount(a), 4) << "a refused kind leaves the array";
    EXPECT_EQ(ResizeArrayCV(&a, CV_Long, 0, -1, false), kCV_BadCount);
    ASSERT_EQ(ResizeArrayCV(&a, CV_TimeArray, 0, 6, false), kCV_OK) << "an array kind is reduced to its element kind";
    // The 7 was appended as the fourth element, after the three empty ones, and survives the
    // growth to six.
    EXPECT_EQ(GetLongFromArray(a, 4), 7);
    // The last argument empties the array before it is resized, so even the elements within the
    // new count lose their values.
    ASSERT_EQ(ResizeArrayCV(&a, CV_Undefined, 0, 2, true), kCV_OK);
    EXPECT_EQ(cv_ArrayCount(a), 2);
    EXPECT_EQ(GetLongFromArray(a, 1), 0) << "cleared first";
    effcv(&a);

    Cell t = Undefined();
    ASSERT_EQ(NewStrArray(&t, 0), kCV_OK);
    // The array has no elements, but its kind still counts: an empty text array is not turned into
    // an object array.
    EXPECT_EQ(ResizeArrayCV(&t, CV_Object, 0, 2, false), kCV_BadKind);
    effcv(&t);
    Cell u = Undefined();
    EXPECT_EQ(ResizeArrayCV(&u, CV_Collection, 0, 2, false), kCV_BadKind);
    Cell l = Long(1);
    // Only an undefined cell is made into an array. One that holds a value is refused, even when
    // the value's kind matches.
    EXPECT_EQ(ResizeArrayCV(&l, CV_Long, 0, 2, false), kCV_BadKind);
}

TEST_F(ArrayTest, HandedOverValuesAreTakenOrDisposedOf)
{
    Cell a = Undefined();
    ASSERT_EQ(NewStrArray(&a, 2), kCV_OK);
    // Same kind: the handle moves into the element.
    Cell t = Text("moved");
    // The handle is remembered to show that this very one ends up in the element, where a copy
    // would have another.
    char** handle = cv_Get<char**>(t, kCVOffTextHandle);
    ASSERT_EQ(SetArrayCVElem(&a, 1, 0, &t, kCVSetHandOver), kCV_OK);
    Cell e;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<char**>(e, kCVOffTextHandle), handle);
    EXPECT_EQ(t.fKind, CV_Undefined) << "the caller's cell owns nothing any more";
    // Writing the element's own handle back (a shallow view) frees nothing.
    Cell view = Undefined();
    // The view has the same handle as the element and does not own it. If the write released the
    // old text first, it would then store a handle that is already freed.
    copy2cv(&e, &view);
    ASSERT_EQ(SetArrayCVElem(&a, 1, 0, &view, kCVSetHandOver), kCV_OK);
    ASSERT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<char**>(e, kCVOffTextHandle), handle);
    // Converted or refused: the handed-over value is disposed of here.
    Cell alpha = Alpha("conv");
    // The alpha becomes a new text, so nothing of the handed-over cell can be moved into the
    // element.
    ASSERT_EQ(SetArrayCVElem(&a, 2, 0, &alpha, kCVSetHandOver | kCVSetConvert), kCV_OK);
    Cell refused = Text("refused");
    // The refused cells are not released here: handing over ends the caller's ownership even when
    // the call fails. Releasing them again would free their handles twice.
    EXPECT_EQ(SetArrayCVElem(&a, 5, 0, &refused, kCVSetHandOver), kCV_OutOfRange);
    Cell blob = Blob("xyz");
    EXPECT_EQ(SetArrayCVElem(&a, 1, 0, &blob, kCVSetHandOver | kCVSetConvert), kCV_BadKind);
    ovak::VString s;
    ASSERT_EQ(GetArrayCVElem(&a, 2, 0, &e, &owns, false), kCV_OK);
    ASSERT_TRUE(CVToString(e, s));
    EXPECT_EQ(s, ovak::VString("conv"));
    effcv(&a);   // the fixture checks that every handle went exactly once
}

TEST_F(ArrayTest, PictureAndObjectElementsOwnTheirReferences)
{
    auto* o1 = new ovak::VJSONObject;
    auto* o2 = new ovak::VJSONObject;
    Cell a = Undefined();
    ASSERT_EQ(NewObjectArray(&a, 0), kCV_OK);
    ASSERT_EQ(AddObjectToArray(&a, o1), kCV_OK);
    // One reference belongs to the test and one to the element.
    EXPECT_EQ(o1->GetRefCount(), 2);
    Cell v = Undefined();
    v.fKind = CV_Object;
    cv_Set<void*>(v, kCVOffPayload, o2);
    // Without the hand-over flag the element takes a reference of its own. The cell v merely
    // borrows the test's pointer to o2 and is therefore not released.
    ASSERT_EQ(SetArrayCVElem(&a, 1, 0, &v, 0), kCV_OK);
    EXPECT_EQ(o1->GetRefCount(), 1) << "the old reference released";
    EXPECT_EQ(o2->GetRefCount(), 2) << "the new one retained";
    effcv(&a);
    EXPECT_EQ(o2->GetRefCount(), 1);
    o1->Release();
    o2->Release();

    Cell pa = Undefined();
    ASSERT_EQ(NewPictArray(&pa, 1), kCV_OK);
    ovak::VPicture pic;
    ASSERT_EQ(pic.FromPtr("abcd", 4, ovak::VString("image/png")), ovak::VE_OK);
    ASSERT_TRUE(SetPictInArray(&pa, 1, pic));
    // The second write replaces the picture stored by the first, which has to be deleted. The
    // source is a local object, so the element cannot keep its address and needs a copy.
    ASSERT_TRUE(SetPictInArray(&pa, 1, pic));
    EXPECT_FALSE(SetPictInArray(&pa, 2, pic));
    char** bytes = nouvhandle(3);
    std::memcpy(*bytes, "xyz", 3);
    ASSERT_EQ(AddBlobToArray(&pa, bytes), kCV_OK) << "a BLOB becomes a picture";
    // The picture was made from a copy of the bytes, so the handle is still the test's to free.
    effhandle(bytes);
    Cell e;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&pa, 2, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<ovak::VPicture*>(e, kCVOffPayload)->GetDataSize(), 3u);
    Cell notPicture = Long(1);
    EXPECT_EQ(AddPictToArray(&pa, notPicture), kCV_BadKind);
    effcv(&pa);   // ASan reports a picture deleted twice or never
}

TEST_F(ArrayTest, LegacyPointerElementsAreCopiedOut)
{
    Cell a = Undefined();
    ASSERT_EQ(NewPtrArray(&a, 0), kCV_OK);
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fName[0] = 1;
    r.fName[1] = 'v';
    ASSERT_EQ(AddPointerToArray(&a, r), kCV_OK);
    // A zeroed record stands for the nil pointer. It is appended as an element like any other.
    pointeurrec nil{};
    ASSERT_EQ(AddPointerToArray(&a, nil), kCV_OK);
    Cell legacy = Undefined();
    // The copy changes the storage from pointer objects to old-style records, element by element.
    ASSERT_TRUE(copycv_adjustetype_uninitialized(&a, &legacy, CV_LegacyPtrArray, 0, 0));
    ASSERT_EQ(legacy.fKind, CV_LegacyPtrArray);
    ASSERT_EQ(cv_ArrayCount(legacy), 2);
    Cell e;
    bool owns = false;
    ASSERT_EQ(GetArrayCVElem(&legacy, 1, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(e.fKind, CV_LegacyPtr);
    // Unlike the element views elsewhere, a legacy pointer is read out into a new handle. The call
    // says so through this flag, and the cell must be released by the reader.
    EXPECT_TRUE(owns);
    pointeurrec back;
    std::memcpy(&back, *cv_Get<char**>(e, kCVOffPayload), sizeof back);
    EXPECT_EQ(back.fName[1], 'v');
    effcv(&e);
    Cell objects = Undefined();
    // The way back: records become pointer objects again, and the nil record becomes a null object
    // pointer.
    ASSERT_TRUE(copycv_adjustetype_uninitialized(&legacy, &objects, CV_PointerArray, 0, 0));
    ASSERT_EQ(GetArrayCVElem(&objects, 2, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<V8ZPointer*>(e, kCVOffPayload), nullptr) << "a nil record reads as the nil pointer";
    effcv(&objects);
    effcv(&legacy);
    effcv(&a);
}

TEST_F(ArrayTest, TwoDimensionalRowsAndElements)
{
    Cell a = Undefined();
    ASSERT_EQ(New2DArray(&a, CV_LongArray, 0), kCV_OK);
    Cell row0;
    bool owns;
    // Column -1 addresses a whole row as an array cell. Row 0 exists even though the array was
    // made with no rows.
    ASSERT_EQ(GetArrayCVElem(&a, 0, -1, &row0, &owns, false), kCV_OK);
    // The cell is a view that shares the row's handle. Inserting enlarges the shared storage, but
    // the new count is set only in the view.
    ASSERT_EQ(InsertArrayElems(&row0, 1, 3), kCV_OK);
    // Writing the view back brings the row's own count in line with its storage. Because the
    // handle is the same, nothing may be freed here.
    ASSERT_EQ(SetArrayCVElem(&a, 0, -1, &row0, 0), kCV_OK) << "the same handle: only the count";
    // New rows take their width from row 0, which is why column 3 can be written in the next step
    // without sizing the row first.
    ASSERT_EQ(InsertArrayElems(&a, 1, 2), kCV_OK);
    Cell v = Long(42);
    ASSERT_EQ(SetArrayCVElem(&a, 2, 3, &v, 0), kCV_OK);
    Cell e;
    ASSERT_EQ(GetArrayCVElem(&a, 2, 3, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<int32_t>(e, kCVOffPayload), 42);
    EXPECT_EQ(GetArrayCVElem(&a, 2, 4, &e, &owns, false), kCV_OutOfRange);
    EXPECT_EQ(GetArrayCVElem(&a, 3, 1, &e, &owns, false), kCV_OutOfRange);

    // A real row converted into a longint row, only with the convert flag.
    Cell reals = Undefined();
    ASSERT_EQ(NewRealArray(&reals, 0), kCV_OK);
    ASSERT_EQ(AddRealToArray(&reals, 2.5), kCV_OK);
    ASSERT_EQ(AddRealToArray(&reals, 3.5), kCV_OK);
    EXPECT_EQ(SetArrayCVElem(&a, 1, -1, &reals, 0), kCV_BadKind);
    // The row keeps its longint kind and takes the source's count of two. The values are rounded
    // half to even, so 2.5 gives 2 and 3.5 gives 4. The source was not handed over and is released
    // by the test.
    ASSERT_EQ(SetArrayCVElem(&a, 1, -1, &reals, kCVSetConvert), kCV_OK);
    Cell row;
    ASSERT_EQ(GetArrayCVElem(&a, 1, -1, &row, &owns, false), kCV_OK);
    EXPECT_EQ(row.fKind, CV_LongArray);
    EXPECT_EQ(cv_ArrayCount(row), 2);
    EXPECT_EQ(GetLongFromArray(row, 1), 2);
    EXPECT_EQ(GetLongFromArray(row, 2), 4);
    effcv(&reals);
    // A longint row handed over replaces the row's storage.
    Cell longs = Undefined();
    ASSERT_EQ(NewLongArray(&longs, 5), kCV_OK);
    // The row takes over the handle, so the cell is not released afterwards. Rows may have
    // different lengths: this one has five elements, row 1 has two.
    ASSERT_EQ(SetArrayCVElem(&a, 2, -1, &longs, kCVSetHandOver), kCV_OK);
    ASSERT_EQ(GetArrayCVElem(&a, 2, -1, &row, &owns, false), kCV_OK);
    EXPECT_EQ(cv_ArrayCount(row), 5);
    effcv(&a);
}

TEST_F(ArrayTest, StorageShorterThanTheCountIsNeverReadPast)
{
    Cell a = Undefined();
    ASSERT_EQ(NewLongArray(&a, 1), kCV_OK);
    cv_SetArrayCount(a, 1000);   // a hostile count over two slots
    Cell e;
    bool owns;
    // The position is within the count but outside the storage of two slots, so both limits have
    // to be checked on reading and writing.
    EXPECT_EQ(GetArrayCVElem(&a, 500, 0, &e, &owns, false), kCV_OutOfRange);
    Cell v = Long(1);
    EXPECT_EQ(SetArrayCVElem(&a, 500, 0, &v, 0), kCV_OutOfRange);
    // This getter has no way to report an error and gives 0 for a position it cannot read.
    EXPECT_EQ(GetLongFromArray(a, 500), 0);
    EXPECT_EQ(AddLongToArray(&a, 1), kCV_NoMemory);
    // The true count is put back, so that the array is released in the state in which it was made.
    cv_SetArrayCount(a, 1);
    Cell bits = Undefined();
    ASSERT_EQ(NewBoolArray(&bits, 0), kCV_OK);
    // Booleans are stored as bits, so this count needs far more bytes than the empty array has.
    // Position 90000 lies beyond them and reads as false.
    cv_SetArrayCount(bits, 100000);
    EXPECT_FALSE(GetBoolFromArray(bits, 90000));
    cv_SetArrayCount(bits, 0);
    effcv(&bits);
    effcv(&a);
}

TEST_F(ArrayTest, AdjustingCopiesBetweenArrayKinds)
{
    Cell reals = Undefined();
    ASSERT_EQ(NewRealArray(&reals, 0), kCV_OK);
    for (double r : {2.5, 3.5, -2.5, 1e10})
        ASSERT_EQ(AddRealToArray(&reals, r), kCV_OK);
    // The current index belongs to the array and not to an element; the copy into the other kind
    // has to carry it along.
    SetArrayCurrentIndex(reals, 3);
    Cell longs = Undefined();
    ASSERT_TRUE(copycv_adjustetype_uninitialized(&reals, &longs, CV_LongArray, 0, 0));
    ASSERT_EQ(longs.fKind, CV_LongArray);
    EXPECT_EQ(GetArrayCurrentIndex(longs), 3);
    EXPECT_EQ(GetLongFromArray(longs, 1), 2);
    EXPECT_EQ(GetLongFromArray(longs, 2), 4);
    EXPECT_EQ(GetLongFromArray(longs, 3), -2);
    // 10000000000 less twice 4294967296 leaves 1410065408, which fits a longint. Values out of
    // range are cut this way and not refused.
    EXPECT_EQ(GetLongFromArray(longs, 4), Num2Longint(1e10)) << "low 32 bits of the rounded value";

    // The existing-target copy into a 64-bit array and into a text array.
    Cell long8 = Undefined();
    ASSERT_EQ(NewLong8Array(&long8, 9), kCV_OK);
    // The target had nine elements and ends with the four of the source: its former content is
    // replaced, not merged.
    ASSERT_TRUE(copycv_adjustetype(&longs, &long8, false, false));
    EXPECT_EQ(long8.fKind, CV_Long8Array);
    EXPECT_EQ(cv_ArrayCount(long8), 4);
    Cell texts = Undefined();
    ASSERT_EQ(NewStrArray(&texts, 1), kCV_OK);
    // There is no rule from longint to text between arrays, so the copy fails before the target is
    // touched.
    EXPECT_FALSE(copycv_adjustetype(&longs, &texts, false, false));
    EXPECT_EQ(texts.fKind, CV_StrArray);
    EXPECT_EQ(cv_ArrayCount(texts), 1) << "a refused copy leaves the target";

    // Texts: legacy array to Unicode array to fixed strings.
    ASSERT_EQ(AddMacPStringToArray(&texts, reinterpret_cast<const unsigned char*>("\x05hello")), kCV_OK);
    Cell uni = Undefined();
    // The text array already has one empty element, so "hello" is element 2 here and in the two
    // copies that follow.
    ASSERT_TRUE(copycv_adjustetype_uninitialized(&texts, &uni, CV_StrUnicodeArray, 0, 0));
    ovak::VString s;
    ASSERT_EQ(GetStringFromArray(&uni, 2, s), kCV_OK);
    EXPECT_EQ(s, ovak::VString("hello"));
    Cell fix = Undefined();
    // The wanted length is 3. With its length byte that makes 4 bytes, already even, so exactly
    // three characters are kept.
    ASSERT_TRUE(copycv_adjustetype_uninitialized(&uni, &fix, CV_StrFixArray, 3, 0));
    unsigned char p[256];
    ASSERT_EQ(GetStrFromArray(fix, 2, p, sizeof p), kCV_OK);
    EXPECT_EQ(PString(p), "hel");
    for (Cell* c : {&reals, &longs, &long8, &texts, &uni, &fix})
        effcv(c);

    // A BLOB becomes a picture only in the building copy with its option.
    Cell blob = Blob("imagebytes");
    Cell picture = Undefined();
    // Without the option the copy is refused and gives the target nothing to release, so the same
    // cell is used again in the next call.
    EXPECT_FALSE(copycv_adjustetype_uninitialized(&blob, &picture, CV_Picture, 0, 0));
    ASSERT_TRUE(copycv_adjustetype_uninitialized(&blob, &picture, CV_Picture, 0, kCVAdjustBlobToPicture));
    ASSERT_EQ(picture.fKind, CV_Picture);
    EXPECT_EQ(cv_Get<ovak::VPicture*>(picture, kCVOffPayload)->GetDataSize(), 10u);
    effcv(&picture);
    effcv(&blob);
}

TEST_F(ArrayTest, ElementsAsDisplayText)
{
    Cell bools = Undefined();
    ASSERT_EQ(NewBoolArray(&bools, 0), kCV_OK);
    ASSERT_EQ(AddBoolToArray(&bools, true), kCV_OK);
    ASSERT_EQ(AddBoolToArray(&bools, false), kCV_OK);
    ovak::VString s;
    // The format has the text for true before the semicolon and the one for false after it.
    ASSERT_EQ(GetStringFromArrayWithFormat(bools, 1, s, 0, ovak::VString("Yes;No"), nullptr), kCV_OK);
    EXPECT_EQ(s, ovak::VString("Yes"));
    ASSERT_EQ(GetStringFromArrayWithFormat(bools, 2, s, 0, ovak::VString("Yes;No"), nullptr), kCV_OK);
    EXPECT_EQ(s, ovak::VString("No"));
    EXPECT_EQ(GetStringFromArrayWithFormat(bools, 3, s, 0, ovak::VString(), nullptr), kCV_OutOfRange);
    effcv(&bools);

    Cell longs = Undefined();
    ASSERT_EQ(NewLongArray(&longs, 0), kCV_OK);
    ASSERT_EQ(AddLongToArray(&longs, -42), kCV_OK);
    ASSERT_EQ(GetStringFromArrayWithFormat(longs, 1, s, 0, ovak::VString(), nullptr), kCV_OK);
    EXPECT_EQ(s, ovak::VString("-42"));
    effcv(&longs);

    Cell blobs = Undefined();
    // One empty element is made first, so the array shows both a missing BLOB and, as element 2,
    // one with content.
    ASSERT_EQ(NewBlobArray(&blobs, 1), kCV_OK);
    char** h = nouvhandle(20000, 0);
    ASSERT_EQ(AddBlobToArray(&blobs, h), kCV_OK);
    effhandle(h);
    // The append above copied the bytes, so the test frees its own handle. An element without a
    // BLOB is shown as "<NULL>" and not as an error.
    ASSERT_EQ(GetStringFromArrayWithFormat(blobs, 1, s, 0, ovak::VString(), nullptr), kCV_OK);
    EXPECT_EQ(s, ovak::VString("<NULL>"));
    ASSERT_EQ(GetStringFromArrayWithFormat(blobs, 2, s, 0, ovak::VString(), nullptr), kCV_OK);
    ovak::VString number("19");   // 20000 bytes are 19 kilobytes
    bool found = false;
    // Only the digits are searched for, since the words around the number may vary. 20000 / 1024
    // is 19.5 and is cut to 19. The loop stops one unit early because it looks at pairs.
    for (ovak::VIndex i = 0; i + 1 < s.GetLength(); ++i)
        found = found || (s.GetCPointer()[i] == '1' && s.GetCPointer()[i + 1] == '9');
    EXPECT_TRUE(found);
    effcv(&blobs);
}

}  // namespace

// The quick number forms give what the general calls give: the same result
// code, the same element bytes written and the same value read, at every
// edge (slot 0, the last slot, past the count, a negative index, a count
// over the storage), and kCV_BadKind with nothing changed for other kinds.
TEST_F(ArrayTest, QuickNumberElementsMatchTheGeneralCalls)
{
    struct Case {
        unsigned char fArrayKind;
        Cell fValue;
        // The arrays are made with three elements. Index 4 is past the count and 3 is the last
        // slot, while index 50 with a count of 100 passes the count but not the storage.
        int fIndex;
        int32_t fCount;   // the count written over the storage (-1: as made)
    };
    const Case cases[] = {
        {CV_LongArray, Long(7), 1, -1},    {CV_LongArray, Long(-9), 0, -1},   {CV_LongArray, Real(2.5), 3, -1},
        {CV_LongArray, Real(-3.5), 2, -1}, {CV_LongArray, Real(1e12), 1, -1}, {CV_LongArray, Real(-0.0), 1, -1},
        {CV_LongArray, Long(1), 4, -1},    {CV_LongArray, Long(1), -1, -1},   {CV_LongArray, Long(1), 50, 100},
        {CV_RealArray, Real(0.25), 3, -1}, {CV_RealArray, Long(-40), 0, -1},  {CV_RealArray, Real(1), 4, -1},
        {CV_RealArray, Real(1), 20, 30},   {CV_ShortArray, Long(5), 1, -1},   {CV_Long8Array, Long(5), 1, -1},
        {CV_TimeArray, Long(5), 1, -1},    {CV_LongArray, Alpha("7"), 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "array kind " << int(c.fArrayKind) << ", value kind " << int(c.fValue.fKind)
                                        << ", index " << c.fIndex);
        Cell quick = Undefined(), general = Undefined();
        // Both arrays are built and filled the same way, so later differences can come only from
        // the quick and the general write.
        ASSERT_EQ(ResizeArrayCV(&quick, c.fArrayKind, 0, 3, true), kCV_OK);
        ASSERT_EQ(ResizeArrayCV(&general, c.fArrayKind, 0, 3, true), kCV_OK);
        for (int i = 0; i <= 3; ++i) {
            // Each slot, slot 0 included, gets a number of its own, so a write that lands in a
            // neighbouring slot is noticed.
            Cell v = Long(100 + i);
            ASSERT_EQ(SetArrayCVElem(&quick, i, 0, &v, kCVSetConvert), kCV_OK);
            v = Long(100 + i);
            ASSERT_EQ(SetArrayCVElem(&general, i, 0, &v, kCVSetConvert), kCV_OK);
        }
        if (c.fCount >= 0) {
            // The raised count goes in after the filling, since the storage holds only slots 0 to
            // 3.
            cv_SetArrayCount(quick, c.fCount);
            cv_SetArrayCount(general, c.fCount);
        }
        // The quick forms deal with longints and reals in longint and real arrays. Where this is
        // false, a quick write must return kCV_BadKind whatever the general call makes of the
        // value.
        const bool handled = (c.fArrayKind == CV_LongArray || c.fArrayKind == CV_RealArray) &&
                             (c.fValue.fKind == CV_Long || c.fValue.fKind == CV_Real);
        const int quickSet = SetArrayNumberElem(quick, c.fIndex, c.fValue);
        // The general call takes a cell it may change, so it works on a copy of the case's value.
        Cell value = c.fValue;
        const int generalSet = SetArrayCVElem(&general, c.fIndex, 0, &value, kCVSetConvert);
        if (handled)
            EXPECT_EQ(quickSet, generalSet);
        else
            EXPECT_EQ(quickSet, kCV_BadKind);
        // Reading runs from below slot 0 to one past the last element, so the neighbours of the
        // written slot and the refusals at both ends are compared too.
        for (int i = -1; i <= 4; ++i) {
            Cell q = Undefined(), g = Undefined();
            bool owns = false;
            const int quickGet = GetArrayNumberElem(quick, i, q);
            const int generalGet = GetArrayCVElem(&general, i, 0, &g, &owns, false);
            if (c.fArrayKind != CV_LongArray && c.fArrayKind != CV_RealArray) {
                EXPECT_EQ(quickGet, kCV_BadKind);
                continue;
            }
            ASSERT_EQ(quickGet, generalGet) << "element " << i;
            // The sixteen bytes match only because both cells start cleared. Where the quick write
            // was refused, the general one may have stored something, so that one slot is left out
            // of the comparison.
            if (handled || i != c.fIndex)
                EXPECT_EQ(std::memcmp(&q, &g, 16), 0) << "element " << i;
            else
                EXPECT_EQ(g.fKind, CV_Long) << "a refused quick write changed nothing";
        }
        if (c.fCount >= 0) {
            // The true count is put back before the release, so that effcv works on as many
            // elements as were really stored.
            cv_SetArrayCount(quick, 3);
            cv_SetArrayCount(general, 3);
        }
        effcv(&quick);
        effcv(&general);
    }
}
