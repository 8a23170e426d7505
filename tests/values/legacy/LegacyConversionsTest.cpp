// Values between the current and the legacy forms: 80-bit real arrays
// (also as rows), pointer objects and records, pictures and picture
// handles, texts under the Unicode policy, and inline strings handed to and
// back from plug-ins. Every test checks handles, pictures and references.
#include <gtest/gtest.h>

#include <string>

#include "values/context/V8ZPointer.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "tests/values/support/HandleLeakCheck.h"

namespace {

using Cell = champvar_template<256>;

// Zeroing matters because tests change the kind afterwards and rely on the payload reading as a
// nil pointer or an empty picture.
Cell Undefined()
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Undefined;
    return c;
}

pointeurrec VariablePointer(char inName, int32_t inIndex)
{
    pointeurrec r{};
    r.fIsVariable = 1;
    // The name is one character behind its length byte. The index is what the tests read back to
    // see that the record survived.
    r.fName[0] = 1;
    r.fName[1] = uint8_t(inName);
    r.fIndex = inIndex;
    return r;
}

using LegacyTest = values_test::HandleLeakCheck;

TEST_F(LegacyTest, RealArraysRoundTripThroughTheExtendedForm)
{
    Cell a = Undefined();
    ASSERT_EQ(NewRealArray(&a, 40000), kCV_OK);
    char** h = cv_ArrayHandle(a);
    for (int i = 0; i <= 40000; ++i) {
        // The values mix very large and ordinary sizes, from -7e300 at index 0 on. An 80-bit real
        // holds every double exactly, so the bytes can be compared after the round trip.
        double v = i * 1.25 - 7e300 / (i + 1);
        std::memcpy(*h + size_t(i) * 8, &v, 8);
    }
    char** wide = h;
    // The converter puts a new handle into the variable and leaves the old one alive, so the
    // source, the wide and the narrow handle are each disposed of separately. The size counts
    // element 0 too: 40001 * 10 bytes.
    ASSERT_EQ(ConvertArray8To10(&wide), 0);
    ASSERT_NE(wide, h);
    EXPECT_EQ(GetHandleSize(wide), 40001 * 10);
    char** narrow = wide;
    ASSERT_EQ(ConvertArray10To8(&narrow), 0);
    EXPECT_EQ(std::memcmp(*narrow, *h, 40001 * 8), 0);
    effhandle(wide);
    effhandle(narrow);
    // With the next allocation made to fail, the variable must still hold the original handle, not
    // null or a half-filled one.
    MacHandle_FailNextAllocations(1);
    char** kept = h;
    EXPECT_EQ(ConvertArray8To10(&kept), kMacMemFullErr);
    EXPECT_EQ(kept, h);
    effcv(&a);

    // The rows of a two-dimensional real array.
    Cell grid = Undefined();
    ASSERT_EQ(New2DArray(&grid, CV_RealArray, 0), kCV_OK);
    // Two rows are added to row 0, so the grid handle holds three rows.
    ASSERT_EQ(InsertArrayElems(&grid, 1, 2), kCV_OK);
    Cell row;
    bool owns;
    // Index -1 asks for the whole row instead of one of its elements.
    ASSERT_EQ(GetArrayCVElem(&grid, 2, -1, &row, &owns, false), kCV_OK);
    ASSERT_EQ(AddRealToArray(&row, 1.0), kCV_OK);
    // Adding a real changed the row's cell, which is a copy here. Without writing it back, the
    // grid would keep the old row.
    ASSERT_EQ(SetArrayCVElem(&grid, 2, -1, &row, 0), kCV_OK);
    ShrinkArrayHandleToNbElements(&grid);   // the converters take every real the handle holds
    char** rows = cv_ArrayHandle(grid);
    char** converted = rows;
    ASSERT_EQ(ConvertArray2D8To10(&converted), 0);
    Cell wideRow;
    // Rows lie one after another, kCVRowSize bytes each, so row 2 starts at twice that size.
    std::memcpy(&wideRow, *converted + 2 * kCVRowSize, kCVRowSize);
    char** x = cv_ArrayHandle(wideRow);
    // Element 0 and the added real take 10 bytes each, so the 1.0 starts at byte 10. Its leading
    // 16-bit words are 3FFF and 8000, each stored low byte first.
    ASSERT_EQ(GetHandleSize(x), 20);
    EXPECT_EQ(uint8_t((*x)[10]), 0xFF) << "1.0 is FF 3F 00 80 00 ...";
    EXPECT_EQ(uint8_t((*x)[11]), 0x3F);
    EXPECT_EQ(uint8_t((*x)[13]), 0x80);
    char** back = converted;
    ASSERT_EQ(ConvertArray2D10To8(&back), 0);
    Cell narrowRow;
    std::memcpy(&narrowRow, *back + 2 * kCVRowSize, kCVRowSize);
    double one;
    std::memcpy(&one, *cv_ArrayHandle(narrowRow) + 8, 8);
    EXPECT_EQ(one, 1.0);
    // Each conversion made a new outer handle and new row handles that no cell owns, so they are
    // disposed of by hand: the three rows first, since their handles are read from the outer one.
    for (char** rs : {converted, back}) {
        for (int i = 0; i < 3; ++i) {
            Cell r;
            std::memcpy(&r, *rs + i * kCVRowSize, kCVRowSize);
            effhandle(cv_ArrayHandle(r));
        }
        effhandle(rs);
    }
    effcv(&grid);
    Cell longs = Undefined();
    ASSERT_EQ(New2DArray(&longs, CV_LongArray, 0), kCV_OK);
    char** same = cv_ArrayHandle(longs);
    EXPECT_EQ(ConvertArray2D8To10(&same), 0);
    EXPECT_EQ(same, cv_ArrayHandle(longs)) << "rows of another kind: nothing";
    effcv(&longs);
}

TEST_F(LegacyTest, PointersBetweenObjectsAndRecords)
{
    Cell nil = Undefined();
    nil.fKind = CV_Pointer;
    bool converted = false;
    // The second argument asks for the source value to be disposed of once it is converted. A nil
    // pointer also counts as converted: the kind changes and the payload stays nil.
    ASSERT_EQ(ConvertV8ZPointerToPointeurrec(&nil, true, &converted), kCV_OK);
    EXPECT_TRUE(converted);
    EXPECT_EQ(nil.fKind, CV_LegacyPtr);
    EXPECT_EQ(cv_Get<char**>(nil, kCVOffPayload), nullptr);
    ASSERT_EQ(ConvertPointeurrecToV8ZPointer(&nil, true, &converted), kCV_OK);
    EXPECT_EQ(nil.fKind, CV_Pointer);
    EXPECT_EQ(cv_Get<V8ZPointer*>(nil, kCVOffPayload), nullptr);

    V8ZPointer* p = V8ZPointer::CreateFromLegacy(VariablePointer('v', 3));
    Cell a = Undefined();
    ASSERT_EQ(NewPtrArray(&a, 0), kCV_OK);
    // The array takes a reference of its own, making two with the test's; the conversion has to
    // release it again.
    ASSERT_EQ(AddPointerToArray(&a, p), kCV_OK);
    ASSERT_EQ(AddPointerToArray(&a, static_cast<V8ZPointer*>(nullptr)), kCV_OK);
    bool would = false;
    // Reports whether a conversion is needed without changing the array.
    TestConvertV8ZPointerToPointeurrec(a, &would);
    EXPECT_TRUE(would);
    ASSERT_EQ(ConvertV8ZPointerToPointeurrec(&a, true, &converted), kCV_OK);
    EXPECT_EQ(a.fKind, CV_LegacyPtrArray);
    EXPECT_EQ(p->GetRefCount(), 1) << "the array's reference released";
    ASSERT_EQ(ConvertPointeurrecToV8ZPointer(&a, true, &converted), kCV_OK);
    EXPECT_EQ(a.fKind, CV_PointerArray);
    EXPECT_EQ(cv_ArrayCount(a), 2);
    Cell e;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OK);
    pointeurrec r;
    cv_Get<V8ZPointer*>(e, kCVOffPayload)->GetLegacyPointer(r);
    // The index 3 has passed through a legacy record and back into a new pointer object.
    EXPECT_EQ(int32_t(r.fIndex), 3);
    ASSERT_EQ(GetArrayCVElem(&a, 2, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<V8ZPointer*>(e, kCVOffPayload), nullptr);

    // Rows without disposing: the value it started from keeps its own rows.
    Cell grid = Undefined();
    ASSERT_EQ(New2DArray(&grid, CV_PointerArray, 0), kCV_OK);
    ASSERT_EQ(InsertArrayElems(&grid, 1, 1), kCV_OK);
    ASSERT_EQ(SetArrayCVElem(&grid, 1, -1, &a, 0), kCV_OK);
    // This copy shares the grid's array handle. Converting without disposing must therefore build
    // new rows, or the grid would change as well.
    Cell legacy = grid;
    ASSERT_EQ(ConvertV8ZPointerToPointeurrec(&legacy, false, &converted), kCV_OK);
    EXPECT_TRUE(converted);
    ASSERT_EQ(GetArrayCVElem(&legacy, 1, 1, &e, &owns, false), kCV_OK);
    EXPECT_EQ(e.fKind, CV_LegacyPtr);
    // A legacy pointer read from an array comes with a record of its own, which the caller has to
    // dispose of.
    EXPECT_TRUE(owns);
    effcv(&e);
    ASSERT_EQ(GetArrayCVElem(&grid, 1, 1, &e, &owns, false), kCV_OK);
    EXPECT_EQ(e.fKind, CV_Pointer);
    // The three values are disposed of one by one, which is right only if none still shares rows
    // with another. The test's own reference to the pointer must then be the last.
    effcv(&legacy);
    effcv(&grid);
    effcv(&a);
    EXPECT_EQ(p->GetRefCount(), 1);
    p->Release();
}

TEST_F(LegacyTest, PicturesBetweenObjectsAndHandles)
{
    Cell a = Undefined();
    ASSERT_EQ(NewPictArray(&a, 0), kCV_OK);
    ovak::VPicture pic;
    ASSERT_EQ(pic.FromPtr("abc", 3, ovak::VString("image/png")), ovak::VE_OK);
    ASSERT_EQ(AddPictToArray(&a, pic), kCV_OK);
    Cell none = Undefined();
    none.fKind = CV_Picture;
    ASSERT_EQ(AddPictToArray(&a, none), kCV_OK);
    // The current index is set so that the check after both conversions shows it was carried over.
    SetArrayCurrentIndex(a, 2);
    ASSERT_EQ(ConvertVPictureToPicHandle(&a, true, nullptr), kCV_OK);
    char** h = cv_Get<char**>(a, kCVOffArrayHandle);
    char** first = nullptr;
    // The array now holds one 8-byte handle per element, so byte 8 skips element 0 and reads the
    // first picture.
    std::memcpy(&first, *h + 8, 8);
    ASSERT_EQ(GetHandleSize(first), 3);
    ASSERT_EQ(ConvertPicHandleToVPicture(&a, 0, true, 0, nullptr), kCV_OK);
    EXPECT_EQ(cv_ArrayCount(a), 2);
    EXPECT_EQ(GetArrayCurrentIndex(a), 2);
    Cell e;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OK);
    EXPECT_EQ(cv_Get<ovak::VPicture*>(e, kCVOffPayload)->GetDataSize(), 3u);
    effcv(&a);

    Cell one = Undefined();
    one.fKind = CV_Picture;
    // The cell owns this new picture, and the conversion, asked to dispose of its source, has to
    // delete it.
    cv_Set<void*>(one, kCVOffPayload, new ovak::VPicture(pic));
    bool converted = false;
    ASSERT_EQ(ConvertVPictureToPicHandle(&one, true, &converted), kCV_OK);
    EXPECT_TRUE(converted);
    // A single picture cell records the data size beside the handle: the 3 bytes of "abc".
    EXPECT_EQ(cv_Get<int32_t>(one, kCVOffPicHandleSize), 3);
    ASSERT_EQ(ConvertPicHandleToVPicture(&one, 0, true, 0, &converted), kCV_OK);
    EXPECT_EQ(cv_Get<ovak::VPicture*>(one, kCVOffPayload)->GetDataSize(), 3u);
    effcv(&one);
}

TEST_F(LegacyTest, TextsFollowTheUnicodePolicy)
{
    // Legacy mode: a Unicode text over 32000 characters becomes a text of 32000.
    Cell u = Undefined();
    std::string longText(33000, 'q');
    ASSERT_EQ(VStringToCV(ovak::VString(longText.c_str()), &u), kCV_OK);
    bool converted = false;
    // The flag was false already, so a value that needs no conversion must not set it to true.
    ASSERT_EQ(ConformToUnicodePolicy(true, &u, true, &converted), kCV_OK);
    EXPECT_FALSE(converted) << "already Unicode";
    ASSERT_EQ(ConformToUnicodePolicy(false, &u, true, &converted), kCV_OK);
    EXPECT_TRUE(converted);
    ASSERT_EQ(u.fKind, CV_Text);
    // The text is cut, not refused: of 33000 characters the first 32000 are kept, one byte each.
    EXPECT_EQ(GetHandleSize(cv_Get<char**>(u, kCVOffTextHandle)), 32000);
    ASSERT_EQ(ConformToUnicodePolicy(true, &u, true, &converted), kCV_OK);
    EXPECT_EQ(u.fKind, CV_StrUnicode);
    effcv(&u);

    // Arrays, and rows not owned: the original rows keep their kind.
    Cell texts = Undefined();
    ASSERT_EQ(NewStrArray(&texts, 0), kCV_OK);
    // The first byte is the length 2. The escape ends there because h is not a hexadecimal digit.
    ASSERT_EQ(AddMacPStringToArray(&texts, reinterpret_cast<const unsigned char*>("\x02hi")), kCV_OK);
    Cell grid = Undefined();
    ASSERT_EQ(New2DArray(&grid, CV_StrArray, 0), kCV_OK);
    ASSERT_EQ(InsertArrayElems(&grid, 1, 1), kCV_OK);
    ASSERT_EQ(SetArrayCVElem(&grid, 1, -1, &texts, 0), kCV_OK);
    bool would = false;
    TestConformToUnicodePolicy(true, grid, false, &would);
    EXPECT_TRUE(would);
    Cell view = grid;
    // The view shares its handle with the grid and is converted without disposing, so it must get
    // rows of its own while the grid keeps the legacy kind.
    ASSERT_EQ(ConformToUnicodePolicy(true, &view, false, &converted), kCV_OK);
    ovak::VString s;
    Cell row;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&view, 1, -1, &row, &owns, false), kCV_OK);
    EXPECT_EQ(row.fKind, CV_StrUnicodeArray);
    ASSERT_EQ(GetStringFromArray(&row, 1, s), kCV_OK);
    EXPECT_EQ(s, ovak::VString("hi"));
    ASSERT_EQ(GetArrayCVElem(&grid, 1, -1, &row, &owns, false), kCV_OK);
    EXPECT_EQ(row.fKind, CV_StrArray);
    ASSERT_TRUE(PrepareCVForExport(&view));
    effcv(&view);
    // Here the value itself is converted and its old storage released, in both directions.
    ASSERT_EQ(ConformToUnicodePolicy(true, &texts, true, &converted), kCV_OK);
    EXPECT_EQ(texts.fKind, CV_StrUnicodeArray);
    ASSERT_EQ(ConformToUnicodePolicy(false, &texts, true, &converted), kCV_OK);
    EXPECT_EQ(texts.fKind, CV_StrArray);
    effcv(&texts);
    effcv(&grid);
}

TEST_F(LegacyTest, InlineStringsForPlugins)
{
    Cell u = Undefined();
    ASSERT_EQ(VStringToCV(ovak::VString("abcdef"), &u), kCV_OK);
    Cell shared = Undefined();
    // The copy shares the string with the original, which is what makes a private buffer necessary
    // before a plug-in may write.
    ASSERT_TRUE(copycv(&u, &shared));
    // Gives this cell its own buffer, with a capacity equal to the length.
    ASSERT_TRUE(PrepareCVForExport(&u));
    ovak::VInlineString* s = reinterpret_cast<ovak::VInlineString*>(cv_Bytes(u) + kCVOffPayload);
    EXPECT_EQ(int32_t(s->fMaxLength), int32_t(s->fLength)) << "exact and private";
    s->fString[0] = 'X';   // a plug-in writes into its private buffer
    // A length beyond the capacity stands for a careless plug-in: 6 + 50 = 56 has to be cut back
    // to 6, and a zero must again follow the last character.
    s->fLength = s->fMaxLength + 50;
    CheckInlineStringAfterPluginCall(s);
    EXPECT_EQ(int32_t(s->fLength), int32_t(s->fMaxLength));
    EXPECT_EQ(s->fString[s->fLength], 0);
    ovak::VString text;
    ASSERT_TRUE(CVToString(shared, text));
    EXPECT_EQ(text, ovak::VString("abcdef")) << "the other holder never sees the plug-in's write";
    // No buffer and capacity 0: the length 9 must drop to 0 without a terminator being written
    // through the null pointer.
    ovak::VInlineString empty{};
    empty.fLength = 9;
    CheckInlineStringAfterPluginCall(&empty);
    EXPECT_EQ(int32_t(empty.fLength), 0);
    effcv(&u);
    effcv(&shared);
}

}  // namespace
