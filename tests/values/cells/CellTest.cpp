// The value cell: kind queries, empty values, array creation, deep and
// shallow copies with their ownership (no handle, buffer or reference
// leaked or freed twice), clearing, and the insertion and deletion of
// array elements.
#include <gtest/gtest.h>

#include "platform/core/VJSONValue.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "values/ChampVar.h"
#include "values/detail/CellSlots.h"
#include "values/Conversions.h"
#include "tests/values/support/HandleLeakCheck.h"

namespace {

using Cell = champvar_template<256>;

// Takes value cells through their life: built over garbage bytes, filled through raw slots or
// insertion, then copied, updated, cleared and disposed of with effcv. Ownership is kept by hand:
// copycv makes storage that needs its own effcv, while copy2cv makes a view that must not be freed
// beside its source. Arrays live in a handle with an element 0 ahead of the counted ones, so sizes
// and offsets here include that extra slot. Forced allocation failures check that a cell stays
// disposable when memory runs out.
Cell Blank()
{
    Cell c;
    std::memset(&c, 0xCD, sizeof c);   // garbage: builders must not read it
    return c;
}

using CellTest = values_test::HandleLeakCheck;

TEST_F(CellTest, KindQueriesAndStringLengths)
{
    Cell fix = Blank();
    ASSERT_EQ(NewStrFixArray(&fix, 10, 0), kCV_OK);
    short length = -1;
    EXPECT_EQ(GetCVKind(fix, &length), CV_StrFixArray);
    // Declared length 10 needs 11 bytes with the length byte, rounded up to an even 12, so 11
    // characters fit and 11 is reported.
    EXPECT_EQ(length, 11);
    // Lengths 10 and 11 both take 12-byte elements and count as the same kind; 12 needs 14. Kind
    // 24 below has no such rounding, so its lengths must match exactly.
    EXPECT_TRUE(SameCVKind(21, 10, 21, 11));
    EXPECT_FALSE(SameCVKind(21, 10, 21, 12));
    EXPECT_FALSE(SameCVKind(24, 10, 24, 11));
    Cell alpha = Blank();
    BuildEmptyCV(CV_Alpha, 0, &alpha);
    EXPECT_EQ(GetCVKind(alpha, &length), CV_Alpha);
    EXPECT_EQ(length, 255);
    effcv(&fix);

    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int k = 0; k < 256; ++k) {
        bool array = (k >= 13 && k <= 22) || k == 26 || k == 31 || k == 32 || k == 34 || k == 39 || k == 41;
        EXPECT_EQ(IsArrayKind(uint8_t(k)), array) << k;
        EXPECT_EQ(IsNumericalKind(uint8_t(k)), k == 1 || k == 8 || k == 9 || k == 25 || k == 35) << k;
        EXPECT_EQ(IsAlphaKind(uint8_t(k)), k == 0 || k == 2 || k == 24 || k == 33) << k;
    }
    EXPECT_FALSE(IsNumericalKind(CV_Bool));
}

TEST_F(CellTest, EmptyValuesOfEveryKindOwnNothingAndDisposeCleanly)
{
    struct Case {
        uint8_t fKind;
        uint8_t fResult;
    };
    // Pairs of the kind asked for and the kind built. Most map to themselves, but 3 becomes 10, 12
    // becomes 5 and 20 becomes 41, while 7, 26, 35 and 99 fall back to 0.
    const Case cases[] = {
        {0, 0},   {1, 1},   {2, 2},   {3, 10},  {4, 4},   {5, 5},   {6, 6},   {7, 0},   {8, 8},
        {9, 9},   {10, 10}, {11, 11}, {12, 5},  {14, 14}, {15, 15}, {16, 16}, {17, 17}, {18, 18},
        {19, 19}, {20, 41}, {21, 21}, {22, 22}, {23, 23}, {24, 24}, {25, 25}, {26, 0},  {30, 30},
        {31, 31}, {32, 32}, {33, 33}, {34, 34}, {35, 0},  {38, 38}, {39, 39}, {40, 40}, {41, 41},
        {42, 42}, {99, 0},  {255, 255},
    };
    for (const Case& c : cases) {
        Cell cell = Blank();
        BuildEmptyCV(c.fKind, 20, &cell);
        EXPECT_EQ(cell.fKind, c.fResult) << int(c.fKind);
        // The kind that was built decides, not the one asked for: 26 is an array kind, yet it is
        // built as 0 and has no array handle.
        if (IsArrayKind(cell.fKind)) {
            EXPECT_EQ(GetArraySize(&cell), 0);
            EXPECT_NE(cv_ArrayHandle(cell), nullptr) << "element 0 exists";
        }
        effcv(&cell);
        EXPECT_EQ(cell.fKind, CV_Undefined);
    }
    Cell strVar = Blank();
    BuildEmptyCV(CV_StrVar, 20, &strVar);
    short length = 0;
    GetCVKind(strVar, &length);
    EXPECT_EQ(length, 20);
    // The Pascal text starts here, so this is its length byte and 0 means empty.
    EXPECT_EQ(strVar.fPayload[2], 0);
}

TEST_F(CellTest, ArrayCreationChecksLengthsAndMemory)
{
    struct Case {
        short fLength;
        int fResult;
        int fElementSize;
    };
    // The bounds just outside 1 to 255 are refused. Accepted lengths give elements of length + 1
    // rounded up to even: 5 gives 6, 6 gives 8, 255 gives 256.
    for (const Case& c : {Case{0, kCV_BadCount, 0}, Case{256, kCV_BadCount, 0}, Case{5, kCV_OK, 6},
                          Case{6, kCV_OK, 8}, Case{255, kCV_OK, 256}}) {
        Cell cell = Blank();
        EXPECT_EQ(NewStrFixArray(&cell, c.fLength, 3), c.fResult) << c.fLength;
        if (c.fResult == kCV_OK) {
            EXPECT_EQ(cv_ElementSize(cell), c.fElementSize);
            // Two leading bytes, then element 0 and the three requested elements: for length 5
            // that is 2 + 4 * 6 = 26.
            EXPECT_EQ(GetHandleSize(cv_ArrayHandle(cell)), 2 + 4 * c.fElementSize);
        } else {
            EXPECT_EQ(cell.fKind, CV_Undefined);
        }
        effcv(&cell);
    }
    Cell cell = Blank();
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(NewLongArray(&cell, 10), kCV_NoMemory);
    EXPECT_EQ(cell.fKind, CV_Undefined);
    // CV_Long is not an array kind, so it is refused as the kind of a new array.
    EXPECT_EQ(NewArray(&cell, CV_Long, 0, 1), kCV_BadKind);
    EXPECT_EQ(cell.fKind, CV_Undefined);
    ASSERT_EQ(NewBoolArray(&cell, 0), kCV_OK);
    EXPECT_EQ(GetHandleSize(cv_ArrayHandle(cell)), 4) << "never under 4 bytes at creation";
    effcv(&cell);
}

TEST_F(CellTest, ReferencesAreSharedByByteCopiesOnly)
{
    Cell a = Blank(), b = Blank();
    cv_Set<int32_t>(a, kCVOffPayload, 7);
    a.fKind = CV_Long;
    copy2cv(&a, &b);
    EXPECT_FALSE(EqualCVReferences(a, b)) << "plain numbers are never shared";

    // The long held by a owns no storage, so it can be written over without effcv.
    ASSERT_EQ(VStringToCV(ovak::VString("some text that needs a buffer"), &a), kCV_OK);
    copy2cv(&a, &b);
    EXPECT_TRUE(EqualCVReferences(a, b));
    Cell c = Blank(), d = Blank();
    BuildEmptyCV(CV_StrUnicode, 0, &c);
    BuildEmptyCV(CV_StrUnicode, 0, &d);
    EXPECT_FALSE(EqualCVReferences(c, d)) << "fresh empty strings carry their own tags";
    // Tags may repeat: an empty text that drew the tag of a live one does not
    // share its storage (taking it as shared left the live text unfreed).
    cvdetail::CellInline(c)->fTag = cvdetail::CellInline(a)->fTag;
    EXPECT_FALSE(EqualCVReferences(a, c));
    effcv(&a);   // b was only a view
}

TEST_F(CellTest, DeepCopiesOwnTheirStorageAndObjectsAreCountedOnce)
{
    auto* object = new ovak::VJSONObject();
    Cell objects = Blank();
    ASSERT_EQ(NewObjectArray(&objects, 0), kCV_OK);
    ASSERT_EQ(InsertArrayElems(&objects, 1, 2), kCV_OK);
    // Taken after the insertion, because growing a handle may move its block and leave an earlier
    // pointer stale.
    uint8_t* slots = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(objects));
    // One reference for each slot, since the memcpy below counts nothing. With the creator's own
    // reference that makes 3.
    object->Retain();
    object->Retain();
    // Slots are 8 bytes and slot 0 stays unused, so elements 1 and 2 start at 8 and 16.
    std::memcpy(slots + 8, &object, 8);
    std::memcpy(slots + 16, &object, 8);
    ASSERT_EQ(object->GetRefCount(), 3);

    Cell copy = Blank();
    // A copy destination may hold an old value, so it gets a valid kind here; the garbage must not
    // be taken for something to reuse or free.
    copy.fKind = CV_Undefined;
    ASSERT_TRUE(copycv(&objects, &copy));
    // The copy holds the object in two slots of its own: 3 + 2 = 5. Disposing of the copy gives
    // both back.
    EXPECT_EQ(object->GetRefCount(), 5);
    EXPECT_NE(cv_ArrayHandle(copy), cv_ArrayHandle(objects));
    effcv(&copy);
    EXPECT_EQ(object->GetRefCount(), 3);

    // A text array: each element's handle duplicated.
    Cell texts = Blank(), textCopy = Blank();
    ASSERT_EQ(NewStrArray(&texts, 2), kCV_OK);
    Cell text = Blank();
    const unsigned char hello[] = {5, 'h', 'e', 'l', 'l', 'o'};
    text.fKind = CV_Long;
    transhandle(hello, &text);
    ASSERT_EQ(text.fKind, CV_Text);
    // Text slots are 10 bytes, a 2-byte length and an 8-byte handle, so element 1 starts at 10 and
    // its handle at 12.
    uint8_t* slot = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(texts)) + 10;
    std::memcpy(slot, cv_Bytes(text) + 2, 10);   // the array takes the text over
    textCopy.fKind = CV_Long;
    cv_Set<int32_t>(textCopy, kCVOffPayload, 1);
    ASSERT_TRUE(copycv(&texts, &textCopy));
    // The text cell still names the handle it gave to the array. It serves only for comparison and
    // must not be disposed of, or the handle would be freed twice.
    char** original = cv_Get<char**>(text, kCVOffTextHandle);
    char** duplicated = nullptr;
    std::memcpy(&duplicated, reinterpret_cast<uint8_t*>(*cv_ArrayHandle(textCopy)) + 12, 8);
    EXPECT_NE(original, duplicated);
    EXPECT_EQ(std::memcmp(*duplicated, "hello", 5), 0);

    // A failed copy leaves an empty array and frees what it had made.
    Cell failed = Blank();
    failed.fKind = CV_Undefined;
    MacHandle_FailNextAllocations(2);   // the element handle of the second text
    uint8_t* slot2 = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(texts)) + 20;
    Cell text2 = Blank();
    transhandle(hello, &text2);
    std::memcpy(slot2, cv_Bytes(text2) + 2, 10);
    EXPECT_FALSE(copycv(&texts, &failed));
    // The result is still a valid array holding element 0, which is why effcv is called on it
    // below.
    EXPECT_EQ(GetArraySize(&failed), 0);
    // Cancels any failure still pending, so that later allocations are not hit by it.
    MacHandle_FailNextAllocations(0);

    effcv(&failed);
    effcv(&texts);
    effcv(&textCopy);
    effcv(&objects);
    // Disposing of the array gave back its two references; the creator's remains for the final
    // Release.
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
}

TEST_F(CellTest, UpdatesReuseStorageAndRespectDeclaredLengths)
{
    Cell a = Blank(), b = Blank();
    BuildEmptyCV(CV_StrVar, 10, &a);
    BuildEmptyCV(CV_StrVar, 20, &b);
    const unsigned char abc[] = {3, 'a', 'b', 'c'};
    transhandle(abc, &a);
    // Refused because the declared lengths differ, 10 against 20, although "abc" would fit in
    // either.
    EXPECT_FALSE(copycv_update(&a, &b));
    EXPECT_EQ(b.fPayload[2], 0) << "unchanged";
    Cell c = Blank();
    BuildEmptyCV(CV_StrVar, 10, &c);
    EXPECT_TRUE(copycv_update(&a, &c));
    // Compares four bytes, the length byte and three characters, which start at byte 4 of the
    // cell.
    EXPECT_EQ(std::memcmp(cv_Bytes(c) + 4, abc, 4), 0);

    Cell w1 = Blank(), w2 = Blank();
    BuildEmptyCV(CV_Word, 0, &w1);
    cv_Set<int16_t>(w1, kCVOffPayload, 7);
    BuildEmptyCV(CV_Word, 0, &w2);
    EXPECT_TRUE(copycv(&w1, &w2));
    EXPECT_EQ(cv_Get<int16_t>(w2, kCVOffPayload), 7);

    // An array viewed through copy2cv: the update copies only count and index.
    Cell arr = Blank(), view = Blank();
    ASSERT_EQ(NewLongArray(&arr, 3), kCV_OK);
    copy2cv(&arr, &view);
    // Set after the view was taken, so the view can learn of index 2 only through the update
    // below.
    SetArrayCurrentIndex(arr, 2);
    EXPECT_TRUE(copycv_update(&arr, &view));
    EXPECT_EQ(cv_ArrayHandle(view), cv_ArrayHandle(arr));
    EXPECT_EQ(GetArrayCurrentIndex(view), 2);
    effcv(&arr);
}

TEST_F(CellTest, DeletingAndInsertingElements)
{
    Cell a = Blank();
    ASSERT_EQ(NewLongArray(&a, 5), kCV_OK);
    int32_t* v = reinterpret_cast<int32_t*>(*cv_ArrayHandle(a));
    for (int i = 0; i <= 5; ++i)
        v[i] = i * 10;
    // The count is clipped at the end: elements 3 to 5 go, two remain, and the handle shrinks to
    // 12 bytes with slot 0.
    EXPECT_EQ(DeleteArrayElems(&a, 3, 100), kCV_OK);
    EXPECT_EQ(GetArraySize(&a), 2);
    EXPECT_EQ(GetHandleSize(cv_ArrayHandle(a)), 3 * 4);
    EXPECT_EQ(DeleteArrayElems(&a, 6, 1), kCV_OutOfRange);
    EXPECT_EQ(DeleteArrayElems(&a, 0, 1), kCV_OutOfRange);
    EXPECT_EQ(DeleteArrayElems(&a, 1, -1), kCV_BadCount);
    // A count of 0 succeeds even at a position out of range, unlike the deletion at 6 above.
    EXPECT_EQ(DeleteArrayElems(&a, 9, 0), kCV_OK);

    // A position past the end appends: the new elements are 3 and 4, and they are zeroed.
    ASSERT_EQ(InsertArrayElems(&a, 99, 2), kCV_OK);
    EXPECT_EQ(GetArraySize(&a), 4);
    v = reinterpret_cast<int32_t*>(*cv_ArrayHandle(a));
    EXPECT_EQ(v[1], 10);
    EXPECT_EQ(v[2], 20);
    EXPECT_EQ(v[3], 0);
    EXPECT_EQ(v[4], 0);
    EXPECT_EQ(InsertArrayElems(&a, -1, 1), kCV_BadCount);
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(InsertArrayElems(&a, 1, 1000), kCV_NoMemory);
    EXPECT_EQ(GetArraySize(&a), 4) << "a failed growth changes nothing";
    Cell notArray = Blank();
    BuildEmptyCV(CV_Long, 0, &notArray);
    EXPECT_EQ(InsertArrayElems(&notArray, 1, 1), kCV_BadKind);
    EXPECT_EQ(DeleteArrayElems(&notArray, 1, 1), kCV_BadKind);
    effcv(&a);

    Cell bits = Blank();
    ASSERT_EQ(NewBoolArray(&bits, 4), kCV_OK);
    uint8_t* b = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(bits));
    b[0] = 0b00011010;   // bits 1..4 = 1,0,1,1
    // The three zero bits go in before element 2, moving the old 0,1,1 to bits 5 to 7. With slot 0
    // in bit 0, the seven elements exactly fill one byte.
    ASSERT_EQ(InsertArrayElems(&bits, 2, 3), kCV_OK);
    b = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(bits));
    const int expected[] = {1, 0, 0, 0, 0, 1, 1};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ((b[i / 8] >> (i % 8)) & 1, expected[i - 1]) << i;
    ASSERT_EQ(DeleteArrayElems(&bits, 2, 3), kCV_OK);
    b = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(bits));
    // The mask keeps bits 1 to 4, the live elements; slot 0 and the bits past the size are not
    // compared.
    EXPECT_EQ(b[0] & 0b00011110, 0b00011010);
    effcv(&bits);
}

TEST_F(CellTest, ClearingKeepsTheKindAndSlotZeroRules)
{
    Cell texts = Blank();
    ASSERT_EQ(NewStrArray(&texts, 2), kCV_OK);
    uint8_t* s = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(texts));
    char** h = nouvhandle(3);
    int16_t len = 3;
    std::memcpy(s, &len, 2);
    // From here the array owns h, so the test does not free it; clearing must release it along
    // with the elements.
    std::memcpy(s + 2, &h, 8);   // slot 0 owns a text
    ClearCV(&texts);
    EXPECT_EQ(texts.fKind, CV_StrArray);
    EXPECT_EQ(GetArraySize(&texts), 0);
    s = reinterpret_cast<uint8_t*>(*cv_ArrayHandle(texts));
    // Starts non-null so that the null checked below can come only from the array's bytes.
    char** slot0 = reinterpret_cast<char**>(1);
    std::memcpy(&slot0, s + 2, 8);
    EXPECT_EQ(slot0, nullptr) << "slot 0 emptied";
    effcv(&texts);

    Cell longs = Blank();
    ASSERT_EQ(NewLongArray(&longs, 2), kCV_OK);
    *reinterpret_cast<int32_t*>(*cv_ArrayHandle(longs)) = 42;
    ClearCV(&longs);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(*cv_ArrayHandle(longs)), 42) << "slot 0 kept";
    effcv(&longs);

    // effcv_array resets every cell of a handle of cells.
    char** cells = nouvhandle(int32_t(3 * sizeof(Cell)), 0);
    Cell* list = reinterpret_cast<Cell*>(*cells);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(NewRealArray(&list[i], 1), kCV_OK);
    Cell** asCells = reinterpret_cast<Cell**>(cells);
    // An index, not a count: 2 for three cells. Both arguments are changed by the call, ending as
    // null and -1, the state of an empty list.
    int last = 2;
    effcv_array(asCells, last);
    EXPECT_EQ(asCells, nullptr);
    EXPECT_EQ(last, -1);
}

TEST_F(CellTest, TwoDimensionalArraysGrowRowsShapedLikeRowZero)
{
    Cell grid = Blank();
    ASSERT_EQ(New2DArray(&grid, CV_StrFixArray, 10), kCV_OK);
    ASSERT_EQ(InsertArrayElems(&grid, 1, 2), kCV_OK);
    EXPECT_EQ(GetArraySize(&grid), 2);
    Cell row;
    std::memset(&row, 0, sizeof row);
    // A stored row is copied into a zeroed cell before it is queried. Row 2 lies after rows 0 and
    // 1; the copied bytes are only a view, so row is not disposed of.
    std::memcpy(&row, reinterpret_cast<uint8_t*>(*cv_ArrayHandle(grid)) + 2 * kCVRowSize, kCVRowSize);
    short length = 0;
    EXPECT_EQ(GetCVKind(row, &length), CV_StrFixArray);
    // The inserted row took its shape from row 0, whose declared length of 10 again reads as 11.
    EXPECT_EQ(length, 11);
    Cell copy = Blank();
    copy.fKind = CV_Undefined;
    ASSERT_TRUE(copycv(&grid, &copy));
    // Clearing the source after the copy, then disposing of both, checks that the two grids share
    // no row storage.
    ClearCV(&grid);
    EXPECT_EQ(GetArraySize(&grid), 0);
    effcv(&grid);
    effcv(&copy);
}

}  // namespace
