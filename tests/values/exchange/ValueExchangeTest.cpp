// The exchange of value cells with toolbox values both ways, text elements
// as toolbox strings, and the clone of objects and collections.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/VBlob.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/detail/CCRecord.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "tests/values/support/HandleLeakCheck.h"

namespace {

using Cell = champvar_template<256>;

// Gives an empty cell that can serve as a destination or be filled by hand. All bytes are zeroed
// first, so any handle or pointer read from the payload is null until it is set.
Cell Undefined()
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Undefined;
    return c;
}

// Writes the value at the payload offset with the width of T, so T must be the type that the kind
// stores. This is why the calls name it: a bare -7 would be written as an int, not as the int16_t
// of a CV_Word.
template <class T>
Cell Scalar(unsigned char inKind, T inValue)
{
    Cell c = Undefined();
    c.fKind = inKind;
    cv_Set(c, kCVOffPayload, inValue);
    return c;
}

using ExchangeTest = values_test::HandleLeakCheck;

TEST_F(ExchangeTest, CellsBecomeToolboxValuesAndComeBack)
{
    // The kind may change on the way back: a CV_Word returns as CV_Long, and a CV_Text as
    // CV_StrUnicode.
    struct Case {
        Cell fCell;
        ovak::ValueKind fValueKind;
        unsigned char fBackKind;   // the kind VValueToCV gives back
    };
    Cell text = Undefined();
    text.fKind = CV_Text;   // null handle: an empty string
    Case cases[] = {
        {Scalar<double>(CV_Real, 2.25), ovak::VK_REAL, CV_Real},
        {Scalar<uint8_t>(CV_Bool, 1), ovak::VK_BOOLEAN, CV_Bool},
        {Scalar<int16_t>(CV_Word, -7), ovak::VK_WORD, CV_Long},
        {Scalar<int32_t>(CV_Long, 123456), ovak::VK_LONG, CV_Long},
        {Scalar<int64_t>(CV_Long8, int64_t(1) << 40), ovak::VK_LONG8, CV_Long8},
        {Scalar<int32_t>(CV_Time, 3725), ovak::VK_DURATION, CV_Time},
        {Scalar(CV_Date, datum{29, 2, 2020}), ovak::VK_TIME, CV_Date},
        {text, ovak::VK_STRING, CV_StrUnicode},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(int(c.fCell.fKind));
        const ovak::VValueSingle* value = nullptr;
        // This overload creates a new value and hands it to the caller, hence the unique_ptr on
        // the next line.
        ASSERT_EQ(CVToVValue(c.fCell, &value), kCV_OK);
        std::unique_ptr<const ovak::VValueSingle> owned(value);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetValueKind(), c.fValueKind);
        Cell back = Undefined();
        ASSERT_EQ(VValueToCV(*value, &back), kCV_OK);
        EXPECT_EQ(back.fKind, c.fBackKind);
        double a = 0, b = 0;
        // Not every kind converts to a number. Where the source does, the returned cell must
        // convert too and give the same number, even if its kind has changed.
        if (CVToReal(c.fCell, &a, true)) {
            ASSERT_TRUE(CVToReal(back, &b, true));
            EXPECT_EQ(a, b);
        }
        // Only the returned cell needs freeing: the source cells hold scalars or a null handle.
        effcv(&back);
    }
    const ovak::VValueSingle* none = nullptr;
    Cell undefined = Undefined();
    // An undefined cell has no matching value; the output pointer stays null, so there is nothing
    // to delete.
    EXPECT_EQ(CVToVValue(undefined, &none), kCV_BadKind);
    EXPECT_EQ(none, nullptr);
    // A missing output pointer is reported with the same code as a wrong kind.
    EXPECT_EQ(CVToVValue(text, nullptr), kCV_BadKind);
}

TEST_F(ExchangeTest, BlobsPicturesObjectsAndUUIDs)
{
    Cell blob = Undefined();
    blob.fKind = CV_Blob;
    char** h = nouvhandle(4);
    std::memcpy(*h, "blob", 4);
    // A blob cell keeps its size beside the handle, so both fields have to be set for the cell to
    // be complete.
    cv_Set<int32_t>(blob, kCVOffBlobSize, 4);
    cv_Set(blob, kCVOffBlobHandle, h);
    const ovak::VValueSingle* value = nullptr;
    ASSERT_EQ(CVToVValue(blob, &value), kCV_OK);
    std::unique_ptr<const ovak::VValueSingle> owned(value);
    EXPECT_EQ(static_cast<const ovak::VBlob*>(value)->GetSize(), 4u);
    Cell back = Undefined();
    ASSERT_EQ(VValueToCV(*value, &back), kCV_OK);
    ASSERT_EQ(cv_Get<int32_t>(back, kCVOffBlobSize), 4);
    EXPECT_NE(cv_Get<char**>(back, kCVOffBlobHandle), h) << "a copy of the bytes";
    EXPECT_EQ(std::memcmp(*cv_Get<char**>(back, kCVOffBlobHandle), "blob", 4), 0);
    effcv(&back);
    // The second overload fills a value the caller already has, so no ownership passes.
    ovak::VBlobWithPtr existing;
    ASSERT_EQ(CVToVValue(blob, existing), kCV_OK);
    EXPECT_EQ(existing.GetSize(), 4u);
    // The handle h belongs to this cell and goes with it. The two blob values made from it are not
    // read after this point.
    effcv(&blob);
    ovak::VBlobWithPtr empty;
    // The cell can be reused because effcv has already released its last content. An empty blob is
    // stored as a null handle, not as a handle of size 0.
    ASSERT_EQ(VValueToCV(empty, &back), kCV_OK);
    EXPECT_EQ(cv_Get<char**>(back, kCVOffBlobHandle), nullptr);

    auto* object = new ovak::VJSONObject;
    Cell o = Undefined();
    o.fKind = CV_Object;
    // Stores the pointer without adding a reference, so the cell takes over the one from new.
    cv_Set<void*>(o, kCVOffPayload, object);
    ASSERT_EQ(CVToVValue(o, &value), kCV_OK);
    // Deletes the blob value held until now and takes the object value. Until this call, value and
    // owned point to different values.
    owned.reset(value);
    Cell ob = Undefined();
    ASSERT_EQ(VValueToCV(*value, &ob), kCV_OK);
    EXPECT_EQ(cv_Get<ovak::VJSONObject*>(ob, kCVOffPayload), object);
    // One reference each for the cell o, the toolbox value and the cell ob: the object is shared
    // in both directions, never copied. The three calls below give them back one by one.
    EXPECT_EQ(object->GetRefCount(), 3);
    owned.reset();
    effcv(&ob);
    effcv(&o);   // the last reference

    ovak::VUUID uuid(true);
    // There is no cell kind for a UUID here; it becomes text, the same as GetString writes.
    ASSERT_EQ(VValueToCV(uuid, &back), kCV_OK);
    EXPECT_EQ(back.fKind, CV_StrUnicode);
    ovak::VString s;
    ASSERT_TRUE(CVToString(back, s));
    ovak::VString expected;
    uuid.GetString(expected);
    EXPECT_EQ(s, expected);
    effcv(&back);

    ovak::VPicture picture;
    // The four bytes are not a real image; the exchange only has to carry them along.
    ASSERT_EQ(picture.FromPtr("png!", 4, ovak::VString("image/png")), ovak::VE_OK);
    ASSERT_EQ(VValueToCV(picture, &back), kCV_OK);
    ASSERT_EQ(back.fKind, CV_Picture);
    // Unlike a blob, whose bytes are copied, a picture shares its data in both directions.
    EXPECT_TRUE(cv_Get<ovak::VPicture*>(back, kCVOffPayload)->SharesDataWith(picture));
    ovak::VPicture into;
    ASSERT_EQ(CVToVValue(back, into), kCV_OK);
    EXPECT_TRUE(into.SharesDataWith(picture));
    effcv(&back);
}

TEST_F(ExchangeTest, ExistingValuesMustHaveTheMatchingKind)
{
    // The text "keep" shows that a refused conversion leaves the existing value untouched.
    ovak::VString s("keep");
    Cell l = Scalar<int32_t>(CV_Long, 9);
    EXPECT_EQ(CVToVValue(l, s), kCV_BadKind);
    EXPECT_EQ(s, ovak::VString("keep"));
    ovak::VLong8 l8;
    ASSERT_EQ(CVToVValue(l, l8), kCV_OK) << "a longint goes into a 64-bit value";
    EXPECT_EQ(l8.Get(), 9);
    ovak::VWord w;
    // Widening to 64 bits is accepted, but narrowing is refused by kind, even though 9 would fit.
    EXPECT_EQ(CVToVValue(l, w), kCV_BadKind);
    Cell text = Undefined();
    text.fKind = CV_Text;
    ASSERT_EQ(CVToVValue(text, s), kCV_OK);
    EXPECT_EQ(s.GetLength(), 0) << "a null text handle empties the string";

    // A null value keeps its kind and becomes 0, so the cell cannot tell it from a real zero.
    ovak::VLong nullLong;
    nullLong.SetNull(true);
    Cell back = Undefined();
    ASSERT_EQ(VValueToCV(nullLong, &back), kCV_OK);
    EXPECT_EQ(back.fKind, CV_Long);
    EXPECT_EQ(cv_Get<int32_t>(back, kCVOffPayload), 0);
    ovak::VDuration tooLong;
    // More seconds than an int32_t holds, whose limit is 2147483647. The result is 0, not a
    // wrapped number.
    tooLong.FromNbSeconds(3000000000LL);
    ASSERT_EQ(VValueToCV(tooLong, &back), kCV_OK);
    EXPECT_EQ(back.fKind, CV_Time);
    EXPECT_EQ(cv_Get<int32_t>(back, kCVOffPayload), 0);
    ovak::VTime noon;
    // The time lies near the middle of the day, so the date is 4 July in any zone from 12 hours
    // behind UTC to 11 hours ahead.
    noon.FromUTCTime(2021, 7, 4, 12, 30);
    ASSERT_EQ(VValueToCV(noon, &back), kCV_OK);
    datum d = cv_Get<datum>(back, kCVOffPayload);
    EXPECT_EQ(d.day, 4);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.year, 2021);
    ovak::VEmpty empty;
    EXPECT_EQ(VValueToCV(empty, &back), kCV_BadKind);
    // The cell held a date until now, so this shows that a failed conversion resets the
    // destination.
    EXPECT_EQ(back.fKind, CV_Undefined);
}

TEST_F(ExchangeTest, TextElementsAsStrings)
{
    const unsigned char kinds[] = {CV_StrArray, CV_StrFixArray, CV_StrUnicodeArray};
    for (unsigned char k : kinds) {
        SCOPED_TRACE(int(k));
        Cell a = Undefined();
        // Two elements with a string length of 10. Only CV_StrFixArray is bound by that length;
        // the other two kinds keep all 20 characters.
        ASSERT_EQ(NewArray(&a, k, 10, 2), kCV_OK);
        ASSERT_TRUE(SetStringInArray(&a, 1, ovak::VString("abcdefghijklmnopqrst")));
        // Element 0 exists beside the counted ones, so a count of 2 allows the indexes 0 to 2.
        ASSERT_TRUE(SetStringInArray(&a, 0, ovak::VString("zero")));
        ASSERT_TRUE(SetStringInArray(&a, 2, ovak::VString("")));
        // Writing just past the end fails; it does not make the array grow.
        EXPECT_FALSE(SetStringInArray(&a, 3, ovak::VString("x")));
        ovak::VString s;
        ASSERT_EQ(GetStringFromArray(&a, 1, s), kCV_OK);
        EXPECT_EQ(s.GetLength(), k == CV_StrFixArray ? 11 : 20) << "element size 12 keeps 11 characters";
        ASSERT_EQ(GetStringFromArray(&a, 0, s), kCV_OK);
        EXPECT_EQ(s, ovak::VString("zero"));
        ASSERT_EQ(GetStringFromArray(&a, 2, s), kCV_OK);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_EQ(GetStringFromArray(&a, 3, s), kCV_OutOfRange);
        EXPECT_EQ(GetStringFromArray(&a, -1, s), kCV_OutOfRange);
        effcv(&a);
    }
    Cell l = Undefined();
    ASSERT_EQ(NewLongArray(&l, 1), kCV_OK);
    ovak::VString s("x");
    EXPECT_EQ(GetStringFromArray(&l, 1, s), kCV_BadKind);
    // After a wrong kind the string is emptied, unlike with CVToVValue, which leaves its target
    // alone.
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_FALSE(SetStringInArray(&l, 1, ovak::VString("x")));
    effcv(&l);
}

// A text array filled again grows and shrinks where it lies, empties
// element 0 and its selection, and writes a text into an element's own
// buffer only when no copy shares it.
TEST_F(ExchangeTest, FillingATextArrayAgain)
{
    // Joins all elements from 0 to the count, each followed by a bar. A result that starts with a
    // bar therefore means that element 0 is empty: "|b|" is an empty element 0 and one element
    // "b".
    auto texts = [](const Cell& inArray) {
        std::string all;
        for (int i = 0; i <= cv_ArrayCount(inArray); ++i) {
            ovak::VString s;
            // Has to be EXPECT, since ASSERT returns without a value and this lambda returns a
            // string.
            EXPECT_EQ(GetStringFromArray(&inArray, i, s), kCV_OK);
            all += s.ToStdString() + "|";
        }
        return all;
    };
    const ovak::VString two[] = {ovak::VString("a long first text"), ovak::VString("b")};
    const ovak::VString three[] = {ovak::VString("not as long a text"), ovak::VString(""),
                                   ovak::VString("a third, longer text")};
    const unsigned char kinds[] = {CV_StrArray, CV_StrFixArray, CV_StrUnicodeArray};
    for (unsigned char k : kinds) {
        SCOPED_TRACE(int(k));
        Cell a = Undefined();
        // The length of 40 exceeds every text used here, so the fixed-length kind cuts nothing and
        // all three kinds can share the same expectations.
        ASSERT_EQ(NewArray(&a, k, 40, 4), kCV_OK);
        ASSERT_TRUE(SetStringInArray(&a, 0, ovak::VString("zero")));
        ASSERT_TRUE(SetStringInArray(&a, 4, ovak::VString("four")));
        // The selection, element 0 and element 4 are all set beforehand, so that the fill has
        // something to reset. Selection 3 would also lie beyond the new count of 2.
        SetArrayCurrentIndex(a, 3);
        ASSERT_EQ(FillTextArray(&a, two, 2), kCV_OK);
        EXPECT_EQ(texts(a), "|a long first text|b|");
        EXPECT_EQ(GetArrayCurrentIndex(a), 0);
        // A copy of element 1 keeps its text when the element takes a new one.
        ovak::VString copy;
        // The copy may share its buffer with the element, which the next fill must then not write
        // into.
        ASSERT_EQ(GetStringFromArray(&a, 1, copy), kCV_OK);
        ASSERT_EQ(FillTextArray(&a, three, 3), kCV_OK);
        EXPECT_EQ(texts(a), "|not as long a text||a third, longer text|");
        EXPECT_EQ(copy.ToStdString(), "a long first text");
        // Shorter texts into the elements' own buffers, then none at all.
        ASSERT_EQ(FillTextArray(&a, two + 1, 1), kCV_OK);
        EXPECT_EQ(texts(a), "|b|");
        EXPECT_EQ(three[0].ToStdString(), "not as long a text")
            << "a buffer shared with the source is not written over";
        // The earlier fills emptied element 0; it is set again to show that a fill with no texts
        // clears it too.
        ASSERT_TRUE(SetStringInArray(&a, 0, ovak::VString("zero")));
        // With a count of 0 the source may be null.
        ASSERT_EQ(FillTextArray(&a, nullptr, 0), kCV_OK);
        EXPECT_EQ(texts(a), "|");
        EXPECT_EQ(FillTextArray(&a, two, -1), kCV_BadCount);
        effcv(&a);
    }
    Cell l = Undefined();
    ASSERT_EQ(NewLongArray(&l, 1), kCV_OK);
    EXPECT_EQ(FillTextArray(&l, two, 2), kCV_BadKind);
    // The wrong kind is refused before the array is resized.
    EXPECT_EQ(cv_ArrayCount(l), 1);
    effcv(&l);
}

TEST_F(ExchangeTest, CloneMakesIndependentObjects)
{
    // The object starts with one reference, which the cell o takes over below; effcv on that cell
    // gives it back.
    auto* object = new ovak::VJSONObject;
    ASSERT_TRUE(object->SetPropertyAsString(ovak::VString("a"), ovak::VString("1")));
    Cell o = Undefined();
    o.fKind = CV_Object;
    cv_Set<void*>(o, kCVOffPayload, object);
    Cell shared = Undefined();
    ASSERT_TRUE(copycv(&o, &shared));
    Cell cloned = Undefined();
    ASSERT_TRUE(copycv_clone(&o, &cloned, true));
    // Changed only after both copies exist: a copy that shares the object sees "2", and one with
    // an object of its own still has "1".
    ASSERT_TRUE(object->SetPropertyAsString(ovak::VString("a"), ovak::VString("2")));
    ovak::VString seen;
    ASSERT_TRUE(cv_Get<ovak::VJSONObject*>(shared, kCVOffPayload)->GetPropertyAsString(ovak::VString("a"), seen));
    EXPECT_EQ(seen, ovak::VString("2")) << "copycv shares the object";
    ASSERT_TRUE(cv_Get<ovak::VJSONObject*>(cloned, kCVOffPayload)->GetPropertyAsString(ovak::VString("a"), seen));
    EXPECT_EQ(seen, ovak::VString("1")) << "the clone does not";

    // An object array and a two-dimensional array of objects.
    Cell arr = Undefined();
    ASSERT_EQ(NewObjectArray(&arr, 0), kCV_OK);
    ASSERT_EQ(AddObjectToArray(&arr, object), kCV_OK);
    Cell arrClone = Undefined();
    ASSERT_TRUE(copycv_clone(&arr, &arrClone, true));
    Cell e;
    bool owns;
    ASSERT_EQ(GetArrayCVElem(&arrClone, 1, 0, &e, &owns, false), kCV_OK);
    // It is not enough to copy the array's storage, since its elements would still point to the
    // same object. The clone has to replace each element.
    EXPECT_NE(cv_Get<ovak::VJSONObject*>(e, kCVOffPayload), object);
    Cell grid = Undefined();
    ASSERT_EQ(New2DArray(&grid, CV_ObjectArray, 0), kCV_OK);
    // The grid is created with no rows, so one has to be inserted before it can be set.
    ASSERT_EQ(InsertArrayElems(&grid, 1, 1), kCV_OK);
    // The column -1 addresses the whole row, which takes the array arr; the read below uses row 1,
    // column 1 to reach the object inside.
    ASSERT_EQ(SetArrayCVElem(&grid, 1, -1, &arr, 0), kCV_OK);
    Cell gridClone = Undefined();
    ASSERT_TRUE(copycv_clone(&grid, &gridClone, true));
    ASSERT_EQ(GetArrayCVElem(&gridClone, 1, 1, &e, &owns, false), kCV_OK);
    EXPECT_NE(cv_Get<ovak::VJSONObject*>(e, kCVOffPayload), object);
    // A null pointer would also pass the comparison above, so this shows that the element was
    // cloned and not lost.
    ASSERT_NE(cv_Get<ovak::VJSONObject*>(e, kCVOffPayload), nullptr);

    auto* collection = new ovak::VJSONArray;
    ASSERT_TRUE(collection->Push(ovak::VJSONValue(ovak::VString("x"))));
    Cell c = Undefined();
    c.fKind = CV_Collection;
    cv_Set<void*>(c, kCVOffPayload, collection);
    Cell cClone = Undefined();
    ASSERT_TRUE(copycv_clone(&c, &cClone, true));
    auto* copy = cv_Get<ovak::VJSONArray*>(cClone, kCVOffPayload);
    ASSERT_NE(copy, collection);
    // The collection is a new one but still holds its element.
    EXPECT_EQ(copy->GetCount(), 1u);
    // Sharing cells and clones alike hold references of their own, so every cell is released once.
    for (Cell* cell : {&o, &shared, &cloned, &arr, &arrClone, &grid, &gridClone, &c, &cClone})
        effcv(cell);
}

}  // namespace
