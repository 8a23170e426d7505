// The array and BLOB accessors over a variable: element access by index and
// kind, structural changes, bytes of BLOBs, free-standing arrays, and the
// single write-back (one stamp change) at the flush.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../calling/LinkBuilder.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

using namespace dstest;

namespace {

// Builds a real array whose elements 1 to n hold the given values. The shift from i to i + 1 is
// needed because element 0 exists beside the counted ones: {1.0, 2.9} gives count 2, with 1.0 at
// index 1.
Cell RealArray(std::vector<double> inValues)
{
    Cell a = Undefined();
    EXPECT_EQ(NewRealArray(&a, int(inValues.size())), 0);
    for (size_t i = 0; i < inValues.size(); ++i) {
        Cell v = Real(inValues[i]);
        EXPECT_EQ(SetArrayCVElem(&a, int(i + 1), -1, &v, 0), 0);
    }
    return a;
}

// Takes the maker as a function pointer so that table-driven tests can run the same steps over
// several array kinds. A failed creation is reported here, but the cell is still returned.
Cell NewOf(int (*inMaker)(Cell*, int), int inCount)
{
    Cell a = Undefined();
    EXPECT_EQ(inMaker(&a, inCount), 0);
    return a;
}

// A variable "a" holding the given value, with the services that own it. Each call of Array()
// makes a new accessor over that same variable, while Var() looks at the stored value and stamp
// directly. Tests use the pair to tell what an accessor reports from what has reached the
// variable.
struct Fixture {
    LinkBuilder fLink;
    unsigned char fName[32];
    Fixture(Cell inValue, uint16_t inAttributes = 0)
    {
        fLink.fServices.Define(1, "a", inValue, inAttributes);
        PascalName("a", fName);
    }
    Variable& Var() { return *fLink.fServices.Find(1, "a"); }
    VDataSource_array Array() { return VDataSource_array(&fLink.fContext, 1, fName); }
};

}  // namespace

// Three counted elements make four valid indexes, 0 to 3, because element 0 can be read as well.
TEST(ProxyArray, IndexesRunFromZeroToCount)
{
    Fixture f(RealArray({1.0, 2.9, -2.9}));
    VDataSource_array a = f.Array();
    for (int32_t i : {0, 1, 2, 3}) {
        double r = 0;
        EXPECT_EQ(a.GetReal(i, r), kDS_OK) << i;
        EXPECT_TRUE(a.ValidIndex(i));
    }
    // The nearest index on each side of the valid range. A refused read also resets its output, so
    // the 99 must become 0 and cannot pass for an element's value.
    for (int32_t i : {-1, 4}) {
        int32_t l = 99;
        EXPECT_EQ(a.GetLong(i, l), kDS_OutOfRange) << i;
        EXPECT_EQ(l, 0);
        EXPECT_EQ(a.SetLong(i, 1), kDS_OutOfRange);
        EXPECT_FALSE(a.ValidIndex(i));
    }
    // A real array gives no dates. The date starts as 1/1/1 to show that a wrong-kind read clears
    // its output just as an out-of-range one does.
    datum d{1, 1, 1};
    EXPECT_EQ(a.GetDate(1, d), kDS_WrongKind);
    EXPECT_EQ(d.year, 0);
    int32_t l = 0;
    // Reals become longs by dropping the fraction towards zero: 2.9 reads as 2, and -2.9 as -2
    // rather than -3.
    EXPECT_EQ(a.GetLong(2, l), kDS_OK);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(a.GetLong(3, l), kDS_OK);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(a.GetCount(), 3);
}

// 70000 is 65536 + 4464, so its low 16 bits are 4464. A short array loses the rest at the write,
// hence 4464 even when read as a long. Long and real arrays keep 70000, and only the word read
// cuts it.
TEST(ProxyArray, NumericConversionsByArrayKind)
{
    struct Case {
        int (*fMaker)(Cell*, int);
        int32_t fWritten;
        int32_t fReadLong;
        int16_t fReadWord;
    } cases[] = {
        {NewShortArray, 70000, 4464, 4464},
        {NewLongArray, 70000, 70000, 4464},
        {NewRealArray, 70000, 70000, 4464},
    };
    for (const Case& c : cases) {
        Fixture f(NewOf(c.fMaker, 2));
        VDataSource_array a = f.Array();
        ASSERT_EQ(a.SetLong(1, c.fWritten), kDS_OK);
        int32_t l = 0;
        int16_t w = 0;
        EXPECT_EQ(a.GetLong(1, l), kDS_OK);
        EXPECT_EQ(a.GetWord(1, w), kDS_OK);
        EXPECT_EQ(l, c.fReadLong);
        EXPECT_EQ(w, c.fReadWord);
        // The fraction is lost when an integer array stores the value, so reading it back as a
        // real gives -7.0. Only the real array returns -7.8.
        ASSERT_EQ(a.SetReal(2, -7.8), kDS_OK);
        double r = 0;
        EXPECT_EQ(a.GetReal(2, r), kDS_OK);
        EXPECT_DOUBLE_EQ(r, c.fMaker == NewRealArray ? -7.8 : -7.0);
    }
}

// Two things move at different times: element values are visible in the variable at once, while
// its stamp waits for the flush. Five writes therefore cost one stamp change, and a flush with
// nothing pending costs none.
TEST(ProxyArray, ElementWritesShareStorageAndTouchTheStampOnce)
{
    Fixture f(NewOf(NewLongArray, 5));
    const uint32_t stamp = f.Var().fStamp;
    {
        VDataSource_array a = f.Array();
        for (int32_t i = 1; i <= 5; ++i)
            ASSERT_EQ(a.SetLong(i, i * 10), kDS_OK);
        EXPECT_EQ(GetLongFromArray(f.Var().fValue, 4), 40);   // in the variable's own array at once
        EXPECT_EQ(f.Var().fStamp, stamp);
        EXPECT_EQ(a.Flush(), kDS_OK);
        EXPECT_EQ(f.Var().fStamp, stamp + 1);
        EXPECT_EQ(a.Flush(), kDS_OK);   // nothing pending
        EXPECT_EQ(f.Var().fStamp, stamp + 1);
        // The current index is kept in 16 bits, so 70000 comes back as 4464. Setting it counts as
        // a pending change, which is why leaving the scope moves the stamp a second time.
        a.SetCurrentIndex(70000);
    }
    EXPECT_EQ(GetArrayCurrentIndex(f.Var().fValue), 4464);   // written back by the destructor
    EXPECT_EQ(f.Var().fStamp, stamp + 2);
}

// The same call has four outcomes, depending on what the variable holds, whether its kind is
// fixed, which kind is asked for and whether a fresh array is forced. Each block flushes before
// looking at the variable.
TEST(ProxyArray, ResizeForKind)
{
    {   // undefined, not declared variant: a new longint array
        Fixture f(Undefined());
        VDataSource_array a = f.Array();
        EXPECT_EQ(a.ResizeForKind(5, CV_Long, 0, false), kDS_OK);
        EXPECT_EQ(a.Flush(), kDS_OK);
        EXPECT_EQ(f.Var().fValue.fKind, CV_LongArray);
        EXPECT_EQ(cv_ArrayCount(f.Var().fValue), 5);
    }
    // With the fixed-kind attribute the request fails and the eight texts stay. Without it the
    // text array is replaced by a longint array of five elements.
    for (bool fixed : {true, false}) {   // a text array asked to hold longints
        Fixture f(NewOf(NewStrUnicodeArray, 8), fixed ? kVarAttr_KindFixed : 0);
        VDataSource_array a = f.Array();
        EXPECT_EQ(a.ResizeForKind(5, CV_Long, 0, false), fixed ? kDS_WrongKind : kDS_OK);
        EXPECT_EQ(a.Flush(), kDS_OK);
        EXPECT_EQ(f.Var().fValue.fKind, fixed ? CV_StrUnicodeArray : CV_LongArray);
        EXPECT_EQ(cv_ArrayCount(f.Var().fValue), fixed ? 8 : 5);
    }
    {   // kind undefined keeps the kind and cuts the tail
        Fixture f(RealArray({1, 2, 3, 4, 5, 6}));
        VDataSource_array a = f.Array();
        EXPECT_EQ(a.ResizeForKind(2, CV_Undefined, 0, false), kDS_OK);
        EXPECT_EQ(a.Flush(), kDS_OK);
        EXPECT_EQ(f.Var().fValue.fKind, CV_RealArray);
        EXPECT_EQ(cv_ArrayCount(f.Var().fValue), 2);
        EXPECT_EQ(GetRealFromArray(f.Var().fValue, 2), 2.0);
    }
    {   // forced: a fresh array of the same kind
        // Kind and content would allow a plain resize here, so element 1 reading 0.0 instead of
        // 1.0 is what proves that the old elements were dropped.
        Fixture f(RealArray({1, 2, 3}));
        VDataSource_array a = f.Array();
        EXPECT_EQ(a.ResizeForKind(4, CV_Real, 0, true), kDS_OK);
        EXPECT_EQ(a.Flush(), kDS_OK);
        EXPECT_EQ(cv_ArrayCount(f.Var().fValue), 4);
        EXPECT_EQ(GetRealFromArray(f.Var().fValue, 1), 0.0);
    }
}

TEST(ProxyArray, SetLongsRedefineAndBooleans)
{
    // Ten elements, more than the write below needs, so that cutting the tail can be observed.
    Fixture f(RealArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    {
        // The accessor lives in its own block because its destructor does the write-back. The
        // variable is examined only after the block closes.
        VDataSource_array a = f.Array();
        const int32_t values[] = {30, 40, 50, 60};
        // Four values placed from element 3 end at 3 + 4 - 1 = 6, and the array is cut to that
        // count. Elements 1 and 2 lie before the start and keep their values.
        EXPECT_EQ(a.SetLongs(values, 4, 3, false), kDS_OK);
    }
    ASSERT_EQ(cv_ArrayCount(f.Var().fValue), 6);
    EXPECT_EQ(GetRealFromArray(f.Var().fValue, 2), 2.0);
    for (int i = 3; i <= 6; ++i)
        EXPECT_EQ(GetRealFromArray(f.Var().fValue, i), i * 10.0);
    {
        // Redefining an array to the kind it already has leaves its six elements in number.
        VDataSource_array a = f.Array();
        EXPECT_EQ(a.Redefine(CV_RealArray, 0), kDS_OK);
    }
    EXPECT_EQ(cv_ArrayCount(f.Var().fValue), 6);

    Fixture b(NewOf(NewBoolArray, 20));
    VDataSource_array a = b.Array();
    EXPECT_EQ(a.SetAllBools(true), kDS_OK);
    // Starts at 0 because setting all Booleans covers element 0 too, not only the twenty counted
    // ones.
    for (int32_t i = 0; i <= 20; ++i) {
        bool v = false;
        EXPECT_EQ(a.GetBool(i, v), kDS_OK);
        EXPECT_TRUE(v) << i;
    }
    // One element is cleared and seen in the variable without a flush. The second set of all then
    // runs over an array of mixed values.
    EXPECT_EQ(a.SetBool(7, false), kDS_OK);
    EXPECT_FALSE(GetBoolFromArray(b.Var().fValue, 7));
    EXPECT_EQ(a.SetAllBools(true), kDS_OK);
    // With no source behind it the accessor has no Boolean array to fill, and it reports a wrong
    // kind rather than success.
    VDataSource_array other(nullptr);
    EXPECT_EQ(other.SetAllBools(true), kDS_WrongKind);
}

TEST(ProxyArray, TextElementsAndAppends)
{
    Fixture f(NewOf(NewStrUnicodeArray, 1));
    {
        VDataSource_array a = f.Array();
        EXPECT_EQ(a.SetString(1, ovak::VString("élan")), kDS_OK);
        // Appending to an array of one element creates element 2, which the reads below and the
        // final count rely on.
        EXPECT_EQ(a.AddString(ovak::VString("two")), kDS_OK);
        ovak::VString s;
        EXPECT_EQ(a.GetString(2, s), kDS_OK);
        EXPECT_EQ(s.ToStdString(), "two");
        // Element 0 is empty; past either end the read fails with nothing.
        const struct {
            int32_t fIndex;
            EDataSourceError fResult;
            const char* fText;
        } reads[] = {{-1, kDS_OutOfRange, ""}, {0, kDS_OK, ""}, {1, kDS_OK, "élan"}, {3, kDS_OutOfRange, ""}};
        for (const auto& r : reads) {
            // The string starts with content so that a failed read, or the read of the empty
            // element 0, must really clear it.
            ovak::VString t("left over");
            EXPECT_EQ(a.GetString(r.fIndex, t), r.fResult) << r.fIndex;
            EXPECT_EQ(t.ToStdString(), r.fText) << r.fIndex;
        }
        // Four bytes hold the length byte and three characters, so the text is cut to fit and the
        // call still succeeds. The length byte must give the cut length, 3.
        unsigned char p[4];
        EXPECT_EQ(a.GetMacPString(1, p, sizeof p), kDS_OK);
        EXPECT_EQ(p[0], 3);
        int32_t found = 0;
        EXPECT_EQ(a.FindString(ovak::VString("two"), 1, found), kDS_OK);
        EXPECT_EQ(found, 2);
        int32_t l = 0;
        // A text array is not converted to numbers on a read: the result is a wrong kind, not 0
        // with success.
        EXPECT_EQ(a.GetLong(1, l), kDS_WrongKind);
    }
    EXPECT_EQ(cv_ArrayCount(f.Var().fValue), 2);
}

// A range read in one pass gives what the element reads give; it declines
// (reading nothing) an array of another kind, a range past either end and
// a handle too short for the range, where the element reads take over.
TEST(ProxyArray, RangesReadInOnePassAsElementsRead)
{
    // One variable per kind, since a one-pass read works only on the array kind it is made for.
    Fixture longs(NewOf(NewLongArray, 5)), reals(NewOf(NewRealArray, 5)), long8s(NewOf(NewLong8Array, 5)),
        texts(NewOf(NewStrUnicodeArray, 5));
    VDataSource_array l = longs.Array(), r = reals.Array(), w = long8s.Array(), t = texts.Array();
    const char* const words[] = {"", "one", "élan", "", "four"};
    // The values are chosen to expose shortcuts: 1 << 40 and up do not fit in 32 bits, and the
    // words include empty ones, whose start and end coincide, and one with a non-ASCII letter.
    for (int32_t i = 1; i <= 5; ++i) {
        ASSERT_EQ(l.SetLong(i, i * -7), kDS_OK);
        ASSERT_EQ(r.SetReal(i, i * 1.25), kDS_OK);
        ASSERT_EQ(w.SetLong8(i, int64_t(i) << 40), kDS_OK);
        ASSERT_EQ(t.SetString(i, ovak::VString(words[i - 1])), kDS_OK);
    }
    // Each range runs to the last element: first + (6 - first) - 1 is 5. Starting at 0 also takes
    // in element 0.
    for (int32_t first : {0, 1, 3}) {
        const int32_t count = 6 - first;
        std::vector<int32_t> vl(size_t(count), 99);
        std::vector<double> vr(size_t(count), 99);
        std::vector<int64_t> vw(size_t(count), 99);
        std::vector<UniChar> units(3, u'x');   // added to, after what they hold
        // The list begins with the end of what the unit buffer already holds, 3. Each text read
        // adds its own end, so text k lies between ends[k] and ends[k + 1]. Starting at element 1,
        // the empty text gives 3 again and "one" gives 6.
        std::vector<size_t> ends(1, 3);
        ASSERT_TRUE(l.ReadLongs(first, count, vl.data())) << first;
        ASSERT_TRUE(r.ReadReals(first, count, vr.data())) << first;
        ASSERT_TRUE(w.ReadLong8s(first, count, vw.data())) << first;
        ASSERT_TRUE(t.ReadTexts(first, count, units, ends)) << first;
        ASSERT_EQ(ends.size(), size_t(count) + 1);
        for (int32_t k = 0; k < count; ++k) {
            int32_t el = 0;
            double er = 0;
            int64_t ew = 0;
            ovak::VString et;
            ASSERT_EQ(l.GetLong(first + k, el), kDS_OK);
            ASSERT_EQ(r.GetReal(first + k, er), kDS_OK);
            ASSERT_EQ(w.GetLong8(first + k, ew), kDS_OK);
            ASSERT_EQ(t.GetString(first + k, et), kDS_OK);
            EXPECT_EQ(vl[size_t(k)], el) << first + k;
            EXPECT_EQ(vr[size_t(k)], er) << first + k;
            EXPECT_EQ(vw[size_t(k)], ew) << first + k;
            const ovak::VString read(units.data() + ends[size_t(k)], VIndex(ends[size_t(k) + 1] - ends[size_t(k)]));
            EXPECT_EQ(read.ToStdString(), et.ToStdString()) << first + k;
        }
    }
    int32_t one = 0;
    double real = 0;
    int64_t wide = 0;
    std::vector<UniChar> units;
    std::vector<size_t> ends;
    // Ranges to refuse on an array of five: {1, 6} and {5, 2} both end at 6, {-1, 2} starts before
    // element 0, and {1, 0} is empty, which is declined too.
    const struct {
        int32_t fFirst, fCount;
    } outside[] = {{1, 6}, {-1, 2}, {5, 2}, {1, 0}};
    for (const auto& o : outside) {
        std::vector<int32_t> v(8, 0);
        EXPECT_FALSE(l.ReadLongs(o.fFirst, o.fCount, v.data())) << o.fFirst << "+" << o.fCount;
    }
    // Another kind, though its elements read as that kind one by one.
    EXPECT_EQ(r.GetLong(1, one), kDS_OK);
    EXPECT_FALSE(r.ReadLongs(1, 1, &one));
    EXPECT_FALSE(l.ReadReals(1, 1, &real));
    EXPECT_FALSE(l.ReadLong8s(1, 1, &wide));
    EXPECT_FALSE(l.ReadTexts(1, 1, units, ends));
    EXPECT_TRUE(units.empty() && ends.empty());
    // A handle that lost its last slots: the range must lie in what is left.
    char** h = cv_ArrayHandle(longs.Var().fValue);
    // Leaves room for three four-byte slots after the header, those of elements 0, 1 and 2. The
    // array's count is not touched by this, so a check against the count alone would let the range
    // 1 to 5 through.
    ASSERT_EQ(sethsize(h, int32_t(cv_HeaderSize(CV_LongArray)) + 3 * 4), 0);
    VDataSource_array shortened = longs.Array();
    std::vector<int32_t> v(5, 0);
    EXPECT_FALSE(shortened.ReadLongs(1, 5, v.data()));
    ASSERT_TRUE(shortened.ReadLongs(1, 2, v.data()));
    EXPECT_EQ(v[0], -7);
    EXPECT_EQ(v[1], -14);
}

namespace {
// Element inIndex as its kind, its first eight payload bytes and its text.
std::string ElementImage(const Cell& inArray, int inIndex)
{
    // The element may come back as a cell the caller must free or as one it must not; the owns
    // flag tells which, and the cell is freed only in the first case.
    Cell e = Undefined();
    bool owns = false;
    if (GetArrayCVElem(&inArray, inIndex, -1, &e, &owns, false) != 0)
        return "unreadable";
    std::string image = std::to_string(int(e.fKind)) + ":";
    // Text cells are compared by kind and text only. For the other kinds the payload bytes are
    // added, which tell apart values that compare equal, such as -0.0 and 0.0.
    if (e.fKind != CV_StrUnicode && e.fKind != CV_Text && e.fKind != CV_StrVar) {
        for (int b = 0; b < 8; ++b)
            image += std::to_string(int(cv_Bytes(e)[kCVOffPayload + b])) + ".";
    }
    image += AsText(e);
    if (owns)
        effcv(&e);
    return image;
}
}   // namespace

// A range written in one pass leaves each element as its kind's element
// setter leaves it, and the elements around the range untouched; it
// declines (writing nothing) an array of another kind, a range past either
// end and a handle too short for the range.
TEST(ProxyArray, RangesWrittenInOnePassAsElementsAreSet)
{
    Fixture longs(NewOf(NewLongArray, 6)), reals(NewOf(NewRealArray, 6)), long8s(NewOf(NewLong8Array, 6));
    // Twin arrays filled by the single-element setters. They are the reference the one-pass writes
    // are compared with.
    Fixture setLongs(NewOf(NewLongArray, 6)), setReals(NewOf(NewRealArray, 6)), setLong8s(NewOf(NewLong8Array, 6));
    VDataSource_array l = longs.Array(), r = reals.Array(), w = long8s.Array();
    VDataSource_array sl = setLongs.Array(), sr = setReals.Array(), sw = setLong8s.Array();
    // The limits of each integer kind, with -0.0 and a very large real, so that a write going
    // through a narrower or different type would change an image.
    const int32_t vl[] = {INT32_MIN, -1, 0, INT32_MAX};
    const double vr[] = {-0.0, 1e300, -2.5, 3.25};
    const int64_t vw[] = {INT64_MIN, -1, int64_t(1) << 40, INT64_MAX};
    // Four values from element 2 fill elements 2 to 5. Elements 0, 1 and 6 stay outside the range
    // and must keep their initial content.
    ASSERT_TRUE(l.WriteLongs(2, 4, vl));
    ASSERT_TRUE(r.WriteReals(2, 4, vr));
    ASSERT_TRUE(w.WriteLong8s(2, 4, vw));
    for (int32_t k = 0; k < 4; ++k) {
        ASSERT_EQ(sl.SetLong(2 + k, vl[k]), kDS_OK);
        ASSERT_EQ(sr.SetReal(2 + k, vr[k]), kDS_OK);
        ASSERT_EQ(sw.SetLong8(2 + k, vw[k]), kDS_OK);
    }
    ASSERT_EQ(l.Flush(), kDS_OK);
    ASSERT_EQ(r.Flush(), kDS_OK);
    ASSERT_EQ(w.Flush(), kDS_OK);
    ASSERT_EQ(sl.Flush(), kDS_OK);
    ASSERT_EQ(sr.Flush(), kDS_OK);
    ASSERT_EQ(sw.Flush(), kDS_OK);
    for (int32_t i = 0; i <= 6; ++i) {
        EXPECT_EQ(ElementImage(longs.Var().fValue, i), ElementImage(setLongs.Var().fValue, i)) << i;
        EXPECT_EQ(ElementImage(reals.Var().fValue, i), ElementImage(setReals.Var().fValue, i)) << i;
        EXPECT_EQ(ElementImage(long8s.Var().fValue, i), ElementImage(setLong8s.Var().fValue, i)) << i;
    }
    // On six elements, {1, 7} and {6, 2} both reach index 7, {-1, 2} starts too low and {1, 0} is
    // empty.
    const struct {
        int32_t fFirst, fCount;
    } outside[] = {{1, 7}, {-1, 2}, {6, 2}, {1, 0}};
    for (const auto& o : outside) {
        const std::vector<int32_t> v(8, 5);
        EXPECT_FALSE(l.WriteLongs(o.fFirst, o.fCount, v.data())) << o.fFirst << "+" << o.fCount;
    }
    // Another kind, though its elements take that kind one by one.
    const double real = 7;
    const int32_t one = 7;
    const int64_t wide = 7;
    EXPECT_FALSE(l.WriteReals(1, 1, &real));
    EXPECT_FALSE(l.WriteLong8s(1, 1, &wide));
    EXPECT_FALSE(r.WriteLongs(1, 1, &one));
    // A handle that lost its last slots: the range must lie in what is left.
    char** h = cv_ArrayHandle(longs.Var().fValue);
    // Only the slots of elements 0 to 2 remain, so writing 1 to 5 must be declined while 1 to 2
    // still fits.
    ASSERT_EQ(sethsize(h, int32_t(cv_HeaderSize(CV_LongArray)) + 3 * 4), 0);
    VDataSource_array shortened = longs.Array();
    const std::vector<int32_t> v(6, 5);
    EXPECT_FALSE(shortened.WriteLongs(1, 5, v.data()));
    ASSERT_TRUE(shortened.WriteLongs(1, 2, v.data()));
    ASSERT_EQ(shortened.Flush(), kDS_OK);
    int32_t got = 0;
    VDataSource_array reread = longs.Array();
    ASSERT_EQ(reread.GetLong(2, got), kDS_OK);
    EXPECT_EQ(got, 5);
    EXPECT_FALSE(reread.WriteLongs(3, 1, &one)) << "element 3 lost its slot";
}

// Values of the core written into arrays of every common kind, with and
// without conversion: whatever road a pair takes, the element, the result
// and the elements around it are those of the write through a value cell.
TEST(ProxyArray, CoreValuesLandAsTheCellWrite)
{
    // The values are picked for their edges: 70000 exceeds 16 bits, 5000000123 exceeds 32, 200
    // exceeds a signed byte, and there are fractions, an empty text and null values.
    ovak::VLong big(70000), negative(-3);
    ovak::VLong8 wide(5000000123LL);
    ovak::VReal half(2.5), real(-7.8);
    ovak::VFloat single(1.25f);
    ovak::VWord word(12);
    ovak::VByte byte(200);
    ovak::VString text("élan"), empty;
    ovak::VBoolean yes(true);
    ovak::VLong nullLong(5);
    nullLong.SetNull(true);
    ovak::VString nullText("hidden");
    nullText.SetNull(true);
    const ovak::VValueSingle* values[] = {&big,  &negative, &wide,  &half, &real,     &single,  &word,
                                          &byte, &text,     &empty, &yes,  &nullLong, &nullText};
    int (*makers[])(Cell*, int) = {NewLongArray, NewRealArray, NewLong8Array,      NewShortArray,
                                   NewTimeArray, NewStrArray,  NewStrUnicodeArray, NewBoolArray};
    // Thirteen values, eight array kinds and two flag settings make 208 combinations. Both arrays
    // are made anew for each, so no result depends on an earlier write.
    for (auto maker : makers) {
        for (const ovak::VValueSingle* v : values) {
            for (uint32_t flags : {uint32_t(kDSOpt_Convert), uint32_t(0)}) {
                Cell expected = NewOf(maker, 3);
                Cell cell = Undefined();
                ASSERT_EQ(VValueToCV(*v, &cell), 0);
                // This write through a cell is the reference. The hand-over flag passes the cell
                // to the setter, which is why the test does not free it afterwards.
                const int general = SetArrayCVElem(&expected, 2, 0, &cell, flags | kCVSetHandOver);
                Fixture f(NewOf(maker, 3));
                {
                    VDataSource_array a = f.Array();
                    const EDataSourceError got = a.SetVValue(2, *v, flags);
                    // The two calls return different types of code, so only success or failure is
                    // compared, not the reason.
                    EXPECT_EQ(got == kDS_OK, general == 0) << int(expected.fKind) << " " << int(v->GetValueKind());
                }
                // Element 2 is the one written; 0, 1 and 3 are checked to show that neither road
                // disturbs its neighbours.
                for (int i = 0; i <= 3; ++i)
                    EXPECT_EQ(ElementImage(f.Var().fValue, i), ElementImage(expected, i))
                        << "array " << int(expected.fKind) << ", value " << int(v->GetValueKind()) << ", flags "
                        << flags << ", element " << i;
                effcv(&expected);
            }
        }
    }
}

// Clearing an element empties it in place: the elements around it, the
// count and the current element stay.
TEST(ProxyArray, ClearElementEmptiesOneElementInPlace)
{
    struct Case {
        int (*fMaker)(Cell*, int);
        const ovak::VValueSingle* fValue;
    };
    ovak::VLong l(41);
    ovak::VReal r(0.5);
    ovak::VString t("text");
    ovak::VBoolean b(true);
    const Case cases[] = {{NewLongArray, &l}, {NewRealArray, &r}, {NewStrUnicodeArray, &t},
                          {NewStrArray, &t},  {NewBoolArray, &b}, {NewLong8Array, &l}};
    for (const Case& c : cases) {
        Fixture f(NewOf(c.fMaker, 4));
        // An array that was never written supplies the image of an empty element for each kind, so
        // no kind needs its own expected value.
        Cell fresh = NewOf(c.fMaker, 4);
        {
            VDataSource_array a = f.Array();
            for (int32_t i = 1; i <= 4; ++i)
                ASSERT_EQ(a.SetVValue(i, *c.fValue, kDSOpt_Convert), kDS_OK);
            // The current element is set to 3, which is then cleared itself, to show that clearing
            // does not move it.
            a.SetCurrentIndex(3);
            ASSERT_EQ(a.ClearElement(3), kDS_OK);
            ASSERT_EQ(a.ClearElement(1), kDS_OK);
            EXPECT_EQ(a.ClearElement(5), kDS_OutOfRange);
        }
        const Cell& v = f.Var().fValue;
        EXPECT_EQ(cv_ArrayCount(v), 4);
        EXPECT_EQ(GetArrayCurrentIndex(v), 3);
        for (int32_t i : {1, 3})
            EXPECT_EQ(ElementImage(v, i), ElementImage(fresh, i)) << int(v.fKind) << " " << i;
        // The neighbours must differ from an empty element. This proves both that the setup stored
        // something and that clearing 1 and 3 did not empty the rest.
        for (int32_t i : {2, 4})
            EXPECT_NE(ElementImage(v, i), ElementImage(fresh, i)) << int(v.fKind) << " " << i;
        effcv(&fresh);
    }
}

TEST(ProxyArray, FreeStandingAndMissingTargets)
{
    // Made from a kind instead of a variable, this accessor owns its array. It starts empty, so
    // the two additions become elements 1 and 2.
    VDataSource_array own(CV_LongArray, 0);
    EXPECT_EQ(own.AddLong(3), kDS_OK);
    EXPECT_EQ(own.AddLong(4), kDS_OK);
    EXPECT_EQ(own.Flush(), kDS_OK);
    EXPECT_EQ(own.GetCount(), 2);   // never written back, stays loaded
    Cell taken = Undefined();
    // The array passes to the caller, who must free it, as the effcv below does.
    EXPECT_EQ(own.ForgetOwnedValue(taken), kDS_OK);
    EXPECT_EQ(taken.fKind, CV_LongArray);
    EXPECT_EQ(GetLongFromArray(taken, 2), 4);
    effcv(&taken);

    Fixture f(NewOf(NewLongArray, 1));
    VDataSource_array bound = f.Array();
    // An accessor bound to a variable refuses to give its array away, since the value is not its
    // own.
    EXPECT_EQ(bound.ForgetOwnedValue(taken), kDS_NotAllowed);

    // Without a source the reads fail and clear their output, and the counts are 0. The resize is
    // accepted all the same, and the lack of a target only shows at the flush.
    VDataSource_array none(nullptr);
    int32_t l = 5;
    EXPECT_EQ(none.GetLong(0, l), kDS_WrongKind);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetCurrentIndex(), 0);
    EXPECT_EQ(none.ResizeForKind(3, CV_Long, 0, false), kDS_OK);   // nothing to write to
    EXPECT_EQ(none.Flush(), kDS_NoTarget);
}

namespace {
Cell EmptyBlob()
{
    Cell c = Undefined();
    c.fKind = CV_Blob;
    return c;
}
// Copies the bytes out, so the result stays valid when the BLOB's handle is later resized. A
// missing handle and a handle of size zero both give an empty vector; the last check of the next
// test therefore looks at the handle itself.
std::vector<uint8_t> BlobBytes(const Cell& inBlob)
{
    char** h = cv_Get<char**>(inBlob, kCVOffBlobHandle);
    if (h == nullptr)
        return {};
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}
}  // namespace

TEST(ProxyBlob, BytesGrowShrinkAndWriteBackOnce)
{
    Fixture f(EmptyBlob());
    // The source is shared by the two accessors below, one after the other, so the test keeps its
    // own reference until the end.
    VDataSource_variable* v = new VDataSource_variable(&f.fLink.fContext, 1, f.fName, kDSOpt_Convert);
    const uint32_t stamp = f.Var().fStamp;
    {
        VDataSource_blob b(v);
        const char ten[] = "0123456789";
        EXPECT_EQ(b.AppendBytes(ten, 10), kDS_OK);
        EXPECT_EQ(b.GetSize(), 10);
        char out[5];
        // A read must fit entirely: 8 + 5 is 13, past the 10 bytes held, and is refused rather
        // than shortened. 5 + 5 is exactly 10 and passes.
        EXPECT_EQ(b.GetBytes(8, out, 5), kDS_NotAllowed);
        EXPECT_EQ(b.GetBytes(5, out, 5), kDS_OK);
        EXPECT_EQ(std::memcmp(out, "56789", 5), 0);
        // Writing past the end grows the BLOB to 100 + 2 = 102 bytes. The gap, bytes 10 to 99, is
        // filled with zeros, as checked after the flush.
        EXPECT_EQ(b.SetBytes(100, "ab", 2), kDS_OK);
        EXPECT_EQ(b.GetSize(), 102);
        EXPECT_EQ(f.Var().fStamp, stamp);
        EXPECT_EQ(b.Flush(), kDS_OK);
        EXPECT_EQ(f.Var().fStamp, stamp + 1);
        std::vector<uint8_t> bytes = BlobBytes(f.Var().fValue);
        ASSERT_EQ(bytes.size(), 102u);
        for (int i = 10; i < 100; ++i)
            EXPECT_EQ(bytes[size_t(i)], 0) << i;
        EXPECT_EQ(bytes[101], 'b');

        // Removal is lenient where reading is strict: a count beyond the end stops at the end, and
        // an offset beyond it removes nothing, both with success.
        EXPECT_EQ(b.RemoveBytes(4, 1000), kDS_OK);
        EXPECT_EQ(b.GetSize(), 4);
        EXPECT_EQ(b.RemoveBytes(20, 1), kDS_OK);
        EXPECT_EQ(b.GetSize(), 4);
        // From "0123", two bytes are opened at offset 1 and then filled with dashes, giving
        // "0--123". All the changes since the flush reach the variable together when the block
        // ends, for one stamp change.
        EXPECT_EQ(b.InsertSpaces(1, 2), kDS_OK);
        EXPECT_EQ(b.FillBytes(1, '-', 2), kDS_OK);
    }
    std::vector<uint8_t> bytes = BlobBytes(f.Var().fValue);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0--123");
    EXPECT_EQ(f.Var().fStamp, stamp + 2);
    {
        VDataSource_blob b(v);
        // Clearing leaves the variable with no handle at all, not with a handle of size zero.
        EXPECT_EQ(b.Clear(), kDS_OK);
    }
    EXPECT_EQ(cv_Get<char**>(f.Var().fValue, kCVOffBlobHandle), nullptr);
    v->Release();
}

// The inline write of a number's image lands as the general write does, for
// every place of the bytes against the BLOB's end (inside, at the end,
// across it, past it) and every count, and a growth that finds no memory
// fails alike, the BLOB unchanged.
TEST(ProxyBlob, NumberImagesInTheCellLandAsTheGeneralWrite)
{
    // Makes a BLOB filled with 0xEE, a byte found neither in the images written nor in a
    // zero-filled gap, so old, new and padding bytes can be told apart. Size 0 gives a handle
    // without bytes, -1 no handle.
    const auto blobOf = [](int32_t inSize) {
        Cell c = EmptyBlob();
        if (inSize >= 0) {
            char** h = nouvhandle(inSize, 0xEE);
            cv_Set(c, kCVOffBlobHandle, h);
            cv_Set<int32_t>(c, kCVOffBlobSize, inSize);
        }
        return c;
    };
    const auto release = [](Cell& ioCell) { effhandle(cv_Get<char**>(ioCell, kCVOffBlobHandle)); };
    const uint8_t image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Beside the usual counts 2, 4 and 8 the table has odd ones, 0 and 10. {8, 7, 8} crosses the
    // end, {8, 10, 4} leaves a gap of two bytes, -1 is a negative offset, and INT32_MAX - 2 plus 4
    // does not fit in 32 bits.
    const struct {
        int32_t fSize;   // -1: no handle yet
        int32_t fOffset;
        int32_t fCount;
    } cases[] = {
        {8, 0, 4},  {8, 4, 4},  {8, 2, 2},  {8, 0, 8},  {8, 8, 4},
        {8, 8, 8},  {8, 8, 2},  {8, 6, 4},  {8, 7, 8},  {8, 10, 4},
        {8, 20, 2}, {0, 0, 4},  {-1, 0, 4}, {-1, 3, 2}, {8, -1, 4},
        {8, 3, 3},  {8, 8, 10}, {8, 0, 1},  {8, 4, 0},  {8, INT32_MAX - 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fSize << " " << c.fOffset << " " << c.fCount);
        const uint8_t* bytes = image;
        uint8_t longer[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        // A count of 10 would read past the eight-byte image, so that case takes its bytes from a
        // longer buffer.
        if (c.fCount > 8)
            bytes = longer;
        Cell general = blobOf(c.fSize);
        Cell fast = blobOf(c.fSize);
        ds_detail::BlobWrite write{c.fOffset, bytes, 0, c.fCount};
        bool generalChanged = false;
        bool fastChanged = false;
        const EDataSourceError expected = ds_detail::WriteBlobCell(general, &write, generalChanged);
        EXPECT_EQ(ds_detail::WriteNumberImageInBlobCell(fast, c.fOffset, bytes, c.fCount, fastChanged), expected);
        EXPECT_EQ(fastChanged, generalChanged);
        EXPECT_EQ(BlobBytes(fast), BlobBytes(general));
        // Checked separately because BlobBytes measures the handle and would not notice a wrong
        // size field in the cell.
        EXPECT_EQ(cv_Get<int32_t>(fast, kCVOffBlobSize), cv_Get<int32_t>(general, kCVOffBlobSize));
        release(general);
        release(fast);
    }
    // An append that finds no memory: no byte written, the size kept.
    Cell blob = blobOf(4);
    char** h = cv_Get<char**>(blob, kCVOffBlobHandle);
    // Growing to 64 bytes and shrinking back to 4 gives a handle that has already held more than
    // the 8 bytes the append needs. The append must still report the failed allocation.
    for (int32_t size = 5; size <= 64; ++size)
        ASSERT_EQ(sethsize(h, size), 0);
    ASSERT_EQ(sethsize(h, 4), 0);   // room for the append below
    bool changed = false;
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(ds_detail::WriteNumberImageInBlobCell(blob, 4, image, 4, changed), kDS_NoMemory);
    // Disarms the forced failure, so that later allocations are not affected.
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(BlobBytes(blob), std::vector<uint8_t>(4, 0xEE));
    EXPECT_EQ(cv_Get<int32_t>(blob, kCVOffBlobSize), 4);
    // A cell of another kind is left alone.
    Cell number = Long(3);
    changed = false;
    EXPECT_EQ(ds_detail::WriteNumberImageInBlobCell(number, 0, image, 4, changed), kDS_WrongKind);
    EXPECT_FALSE(changed);
    release(blob);
}

TEST(ProxyBlob, WrongKindAndNoTarget)
{
    Fixture f(Long(3));
    VDataSource_variable* v = new VDataSource_variable(&f.fLink.fContext, 1, f.fName, kDSOpt_Convert);
    VDataSource_blob b(v);
    // The test drops its reference at once and goes on using the accessor, which therefore has to
    // hold one of its own.
    v->Release();
    char** h = nullptr;
    // The variable holds a number. Even with the conversion option on its source, neither reading
    // nor appending turns it into a BLOB.
    EXPECT_EQ(b.GetBlob(h), kDS_WrongKind);
    EXPECT_EQ(b.AppendBytes("x", 1), kDS_WrongKind);
    VDataSource_blob none(nullptr);
    // Asking for zero bytes fails as well: the missing source is reported before an empty request
    // could count as success.
    EXPECT_EQ(none.GetBytes(0, nullptr, 0), kDS_WrongKind);
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(none.SetSize(3, false, 0), kDS_WrongKind);
}
