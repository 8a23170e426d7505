// Sorting groups of parallel arrays (stable, element 0 fixed, descending,
// texts under the collation, short companions left alone, memory failure)
// and finding values in arrays (start rules, counting, the real tolerance,
// halving on sorted arrays, wildcards, refused kinds, typed finds).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "values/context/VDBLanguageContext.h"
#include "platform/core/VIntlMgr.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ArraySort.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace {

using Cell = champvar_template<256>;

// Cells made by the helpers belong to the fixture, which releases them after each test and then
// checks that the number of live handles is back where it began. Keys and other cells a test
// declares itself are its own to release.
class ArraySortTest : public ::testing::Test {
protected:
    void SetUp() override { fLive = MacHandle_GetLiveCount(); }
    void TearDown() override
    {
        // The cells have to be released before the count is taken, since their handles are part of
        // it.
        for (Cell& c : fCells)
            effcv(&c);
        // Clears a simulated failure that a test left pending when it stopped early, so the next
        // test starts with working allocations.
        MacHandle_FailNextAllocations(0);
        EXPECT_EQ(MacHandle_GetLiveCount(), fLive) << "handles leaked or freed twice";
    }

    // The array is made with no elements and then grown, so the values land in 1..n. Element 0
    // exists beside them and is not counted; inZero puts a marker there.
    Cell& Longs(std::vector<int32_t> inValues, int32_t inZero = 0)
    {
        Cell& c = NewCell();
        EXPECT_EQ(NewLongArray(&c, 0), kCV_OK);
        for (int32_t v : inValues)
            EXPECT_EQ(AddLongToArray(&c, v), kCV_OK);
        // Written after the appends and through a fresh dereference, because growing a handle can
        // move its block.
        Slot<int32_t>(c, 0) = inZero;
        return c;
    }
    Cell& Reals(std::vector<double> inValues)
    {
        Cell& c = NewCell();
        EXPECT_EQ(NewRealArray(&c, 0), kCV_OK);
        for (double v : inValues)
            EXPECT_EQ(AddRealToArray(&c, v), kCV_OK);
        return c;
    }
    Cell& Shorts(std::vector<int16_t> inValues)
    {
        Cell& c = NewCell();
        EXPECT_EQ(NewShortArray(&c, 0), kCV_OK);
        for (int16_t v : inValues)
            EXPECT_EQ(AddShortToArray(&c, v), kCV_OK);
        return c;
    }
    Cell& Bools(std::vector<bool> inValues)
    {
        Cell& c = NewCell();
        EXPECT_EQ(NewBoolArray(&c, 0), kCV_OK);
        for (bool v : inValues)
            EXPECT_EQ(AddBoolToArray(&c, v), kCV_OK);
        return c;
    }
    // Kind 18 (legacy texts) or 34 (Unicode); "<none>" appends an element without text.
    Cell& Texts(unsigned char inKind, std::vector<std::string> inValues)
    {
        Cell& c = NewCell();
        // Any kind other than CV_StrArray makes a Unicode array.
        EXPECT_EQ(inKind == CV_StrArray ? NewStrArray(&c, 0) : NewStrUnicodeArray(&c, 0), kCV_OK);
        for (const std::string& s : inValues) {
            // A null text of length 0 makes an element with no text handle, which differs from one
            // holding an empty string.
            if (s == "<none>")
                EXPECT_EQ(AddMacStringToArray(&c, nullptr, 0), kCV_OK);
            else
                EXPECT_EQ(AddStringToArray(&c, ovak::VString(s.c_str())), kCV_OK);
        }
        return c;
    }
    Cell& NewCell()
    {
        // The returned reference stays good only while the vector does not reallocate, so one test
        // can make at most the 64 cells reserved in the constructor.
        fCells.emplace_back();
        // The cell is given a defined, empty state at once, so TearDown can release it even when
        // making the array fails.
        std::memset(&fCells.back(), 0, sizeof(Cell));
        fCells.back().fKind = CV_Undefined;
        return fCells.back();
    }

    template <class T>
    static T& Slot(Cell& inCell, int inIndex)
    {
        // The index is not checked, and 0 reaches the uncounted element. The handle is
        // dereferenced on each call, so the reference should not be kept while the array grows.
        return reinterpret_cast<T*>(*cv_ArrayHandle(inCell))[inIndex];
    }
    static std::vector<int32_t> LongsOf(Cell& inCell)
    {
        std::vector<int32_t> v;
        // Runs from 1 to the count inclusive, leaving element 0 out.
        for (int i = 1; i <= cv_ArrayCount(inCell); ++i)
            v.push_back(Slot<int32_t>(inCell, i));
        return v;
    }
    static std::vector<std::string> TextsOf(const Cell& inCell)
    {
        std::vector<std::string> v;
        for (int i = 1; i <= cv_ArrayCount(inCell); ++i) {
            // Receives a Pascal string, whose length in p[0] is used below to build the
            // std::string.
            unsigned char p[256];
            if (GetStrFromArray(inCell, i, p, sizeof p) != kCV_OK)
                v.push_back("<error>");
            else if (inCell.fKind == CV_StrArray && GetTextHandle(inCell, i) == nullptr)
                v.push_back("<none>");
            else
                v.emplace_back(reinterpret_cast<char*>(p + 1), p[0]);
        }
        return v;
    }
    static char** GetTextHandle(const Cell& inCell, int inIndex)
    {
        char** h;
        // A legacy element takes 10 bytes with its handle at offset 2. Element 1 has it at byte
        // 12, which is not aligned for an 8 byte pointer, so it is copied out instead of read
        // through a cast.
        std::memcpy(&h, *cv_ArrayHandle(inCell) + inIndex * 10 + 2, sizeof h);
        return h;
    }

    std::vector<Cell> fCells;   // reserved below so references stay valid
    int64_t fLive = 0;

public:
    ArraySortTest() { fCells.reserve(64); }
};

TEST_F(ArraySortTest, OneArrayBothDirectionsKeepsElementZero)
{
    // The marker 9 is larger than every element, so a sort that included element 0 would visibly
    // move it.
    Cell& a = Longs({3, 1, 2}, 9);
    ASSERT_EQ(SortOneArrayCV(a, true, nullptr), 0);
    EXPECT_EQ(LongsOf(a), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Slot<int32_t>(a, 0), 9);
    ASSERT_EQ(SortOneArrayCV(a, false, nullptr), 0);
    EXPECT_EQ(LongsOf(a), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(Slot<int32_t>(a, 0), 9);

    // Only the first slot is checked. Where the NaN ends up is left open, as it compares as
    // neither smaller nor larger.
    Cell& r = Reals({2.5, -1, NAN, 0});
    ASSERT_EQ(SortOneArrayCV(r, true, nullptr), 0);
    EXPECT_EQ(Slot<double>(r, 1), -1);

    Cell& b = Bools({true, false, true, false});
    ASSERT_EQ(SortOneArrayCV(b, true, nullptr), 0);
    EXPECT_FALSE(GetBoolFromArray(b, 1));
    EXPECT_FALSE(GetBoolFromArray(b, 2));
    EXPECT_TRUE(GetBoolFromArray(b, 3));
    EXPECT_TRUE(GetBoolFromArray(b, 4));

    Cell& d = NewCell();
    ASSERT_EQ(NewDateArray(&d, 0), kCV_OK);
    // A datum is day, month, year. The order has to go by year, then month, then day: comparing
    // days first would put 1 February 2021 ahead of both others.
    for (datum x : {datum{1, 2, 2021}, datum{31, 12, 2020}, datum{2, 1, 2021}})
        ASSERT_EQ(AddDateToArray(&d, x), kCV_OK);
    ASSERT_EQ(SortOneArrayCV(d, true, nullptr), 0);
    EXPECT_EQ(Slot<datum>(d, 1).year, 2020);
    EXPECT_EQ(Slot<datum>(d, 2).day, 2);
    EXPECT_EQ(Slot<datum>(d, 3).month, 2);

    // A cell that is not an array is accepted with code 0, so callers get no error for it.
    Cell scalar;
    std::memset(&scalar, 0, sizeof scalar);
    scalar.fKind = CV_Long;
    EXPECT_EQ(SortOneArrayCV(scalar, true, nullptr), 0);   // left alone
}

TEST_F(ArraySortTest, ParallelArraysAreStableAndFollowTheKey)
{
    // The records with key 1 are "a" and "b", at positions 2 and 4, and those with key 2 are "c"
    // and "d", at 1 and 3. A stable sort therefore puts the names in alphabetical order.
    Cell& key = Longs({2, 1, 2, 1});
    Cell& names = Texts(CV_StrArray, {"c", "a", "d", "b"});
    ASSERT_EQ(SortTwoArrayCV(key, names, true, nullptr), 0);
    EXPECT_EQ(LongsOf(key), (std::vector<int32_t>{1, 1, 2, 2}));
    EXPECT_EQ(TextsOf(names), (std::vector<std::string>{"a", "b", "c", "d"}));

    // Descending keeps equal records in their order too.
    Cell& key2 = Longs({1, 2, 1, 2});
    Cell& tags = Longs({10, 20, 30, 40});
    ASSERT_EQ(SortTwoArrayCV(key2, tags, false, nullptr), 0);
    // Simply reversing an ascending result would give 40, 20, 30, 10. Descending has to turn the
    // comparison round, not the outcome.
    EXPECT_EQ(LongsOf(tags), (std::vector<int32_t>{20, 40, 10, 30}));
}

TEST_F(ArraySortTest, LargeSortIsStableOverManyMerges)
{
    // The seed is fixed and the output of mt19937 is set by the standard, so the data is the same
    // on every run.
    std::mt19937 rng(42);
    std::vector<int32_t> keys, order;
    for (int i = 0; i < 5000; ++i) {
        // 50 possible keys over 5000 elements give about a hundred equal ones each, so ties occur
        // all through the merging.
        keys.push_back(int32_t(rng() % 50));
        order.push_back(i);
    }
    Cell& key = Longs(keys);
    // Each element holds its own starting position, which lets the checks below tell where a
    // sorted record came from.
    Cell& seq = Longs(order);
    ASSERT_EQ(SortTwoArrayCV(key, seq, true, nullptr), 0);
    std::vector<int32_t> k = LongsOf(key), s = LongsOf(seq);
    for (size_t i = 1; i < k.size(); ++i) {
        ASSERT_LE(k[i - 1], k[i]);
        // Inside a run of equal keys the starting positions have to rise strictly; this is what
        // stable means here.
        if (k[i - 1] == k[i]) {
            ASSERT_LT(s[i - 1], s[i]) << "equal keys changed order at " << i;
        }
    }
    // Looks each key up again by its recorded position, which proves that both arrays were moved
    // by the same permutation.
    for (size_t i = 0; i < k.size(); ++i)
        ASSERT_EQ(keys[size_t(s[i])], k[i]);
}

TEST_F(ArraySortTest, MultiLevelKeysAndShortCompanions)
{
    Cell& last = Texts(CV_StrArray, {"smith", "jones", "smith", "jones"});
    Cell& first = Texts(CV_StrUnicodeArray, {"bob", "zoe", "al", "amy"});
    Cell& shortOne = Longs({7, 8});
    // The sort takes its arrays as rows of kCVRowSize bytes in one handle. Only the head of each
    // cell is copied; the elements stay in the handles the cells refer to, so the sorted result
    // can be read through last and first.
    char** cells = nouvhandle(3 * kCVRowSize, 0);
    ASSERT_NE(cells, nullptr);
    uint8_t row[kCVRowSize];
    for (int k = 0; k < 3; ++k) {
        Cell* c = k == 0 ? &last : (k == 1 ? &first : &shortOne);
        std::memcpy(row, c, kCVRowSize);
        std::memcpy(*cells + k * kCVRowSize, row, kCVRowSize);
    }
    sortarraysLink link;
    link.fNbArrays = 3;
    link.fArrays = cells;
    link.fNbKeys = 2;
    // Each key names a row and its direction: last names ascending, then first names descending
    // where the last names are equal.
    link.fKeys[0] = {0, true};
    link.fKeys[1] = {1, false};
    ASSERT_EQ(QuickSortArrayCV(&link), 0);
    // The count comes from the key arrays. The companion with two elements does not lower it and
    // is left out of the sort.
    EXPECT_EQ(link.fNbElements, 4);
    EXPECT_EQ(link.fPermutation, nullptr) << "the sort disposes of its permutation";
    EXPECT_EQ(TextsOf(last), (std::vector<std::string>{"jones", "jones", "smith", "smith"}));
    EXPECT_EQ(TextsOf(first), (std::vector<std::string>{"zoe", "amy", "bob", "al"}));
    EXPECT_EQ(LongsOf(shortOne), (std::vector<int32_t>{7, 8})) << "a shorter array stays as it was";
    // Frees the block of rows alone. The arrays themselves belong to the fixture and are released
    // in TearDown.
    effhandle(cells);
}

TEST_F(ArraySortTest, TextsUnderTheCollationWithMissingTexts)
{
    Cell& legacy = Texts(CV_StrArray, {"b", "<none>", "A", "c", "<none>"});
    // An element without text sorts before every text, so it comes first when ascending and last
    // when descending.
    ASSERT_EQ(SortOneArrayCV(legacy, true, nullptr), 0);
    EXPECT_EQ(TextsOf(legacy), (std::vector<std::string>{"<none>", "<none>", "A", "b", "c"}));
    ASSERT_EQ(SortOneArrayCV(legacy, false, nullptr), 0);
    EXPECT_EQ(TextsOf(legacy), (std::vector<std::string>{"c", "b", "A", "<none>", "<none>"}));

    ovak::VRefPtr<ovak::VIntlMgr> mgr(ovak::VIntlMgr::Create("en_US"), false);
    ASSERT_TRUE(mgr);
    Cell& uni = Texts(CV_StrUnicodeArray, {"Zebra", "apple", "Apple", "banana"});
    ASSERT_EQ(SortOneArrayCV(uni, true, mgr.Get()), 0);
    std::vector<std::string> got = TextsOf(uni);
    // Byte order would put "Zebra" before "apple", since capitals have smaller codes. Under the
    // collation it comes last.
    EXPECT_EQ(got[2], "banana");
    EXPECT_EQ(got[3], "Zebra");
    // The order of two texts that differ only in case is not fixed, so either is accepted.
    EXPECT_TRUE((got[0] == "apple" && got[1] == "Apple") || (got[0] == "Apple" && got[1] == "apple"));
}

TEST_F(ArraySortTest, MemoryFailureLeavesTheArraysUntouched)
{
    Cell& a = Longs({3, 1, 2});
    // Set after the array is built, so that the allocation that fails is one made by the sort
    // itself.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(SortOneArrayCV(a, true, nullptr), kMacMemFullErr);
    // Switched off again before the array is read and released.
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(LongsOf(a), (std::vector<int32_t>{3, 1, 2}));
}

// One search is described by its input and by what it gives in three calls. A miss in a sorted
// array gives two different indexes: with the found flag, the place where the key would belong,
// and without it, -1. For 4 in {1, 3, 3, 8} these are 4 and -1.
struct FindCase {
    const char* fName;
    std::vector<int32_t> fElements;
    int32_t fKey;
    int32_t fStart;
    bool fSorted;
    bool fAscending;
    int32_t fIndex;     // with the found flag asked for
    bool fFound;
    int32_t fCount;
    int32_t fPlainIndex;   // without the found flag
};

TEST_F(ArraySortTest, FindLongsSequentialAndHalving)
{
    // Starting at 2 skips the first 5, so the first row finds index 3 and counts two matches. A
    // start beyond the array is a miss, not an error. In sorted arrays the index on a miss is the
    // first element that does not come before the key, or count + 1 when there is none: 9 in {1,
    // 3, 3, 8} gives 5.
    const FindCase cases[] = {
        {"sequential", {5, 7, 5, 5}, 5, 2, false, true, 3, true, 2, 3},
        {"start at count + 1", {5, 7, 5, 5}, 5, 5, false, true, -1, false, 0, -1},
        {"start beyond", {5, 7, 5, 5}, 5, 9, false, true, -1, false, 0, -1},
        {"sorted hit", {1, 3, 3, 8}, 3, 1, true, true, 2, true, 2, 2},
        {"sorted miss inside", {1, 3, 3, 8}, 4, 1, true, true, 4, false, 0, -1},
        {"sorted miss after", {1, 3, 3, 8}, 9, 1, true, true, 5, false, 0, -1},
        {"descending hit", {9, 4, 4, 1}, 4, 1, true, false, 2, true, 2, 2},
        {"descending miss", {9, 4, 4, 1}, 5, 1, true, false, 2, false, 0, -1},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.fName);
        Cell& a = Longs(c.fElements);
        Cell key;
        std::memset(&key, 0, sizeof key);
        key.fKind = CV_Long;
        cv_Set<int32_t>(key, kCVOffPayload, c.fKey);
        // The starting values are wrong on purpose for the rows without a match, which have to set
        // the count to 0 and the flag to false.
        int32_t index = 0, count = -1;
        bool found = true;
        // The index of this call is not checked, because a search that counts can leave the last
        // match there instead of the first, as the text search test shows.
        ASSERT_EQ(FindCVInArray(a, key, c.fStart, &index, &count, nullptr, c.fSorted, c.fAscending, &found), 0);
        EXPECT_EQ(found, c.fFound);
        EXPECT_EQ(count, c.fCount);
        // Sorted searches without a count give the lower bound as well.
        ASSERT_EQ(FindCVInArray(a, key, c.fStart, &index, nullptr, nullptr, c.fSorted, c.fAscending, &found), 0);
        EXPECT_EQ(index, c.fIndex);
        EXPECT_EQ(found, c.fFound);
        ASSERT_EQ(FindCVInArray(a, key, c.fStart, &index, nullptr, nullptr, c.fSorted, c.fAscending, nullptr), 0);
        EXPECT_EQ(index, c.fPlainIndex);
    }
}

TEST_F(ArraySortTest, FindRefusalsAndKeyConversions)
{
    Cell& a = Longs({1, 2});
    Cell key;
    std::memset(&key, 0, sizeof key);
    key.fKind = CV_Real;
    cv_Set<double>(key, kCVOffPayload, 2.0);
    int32_t index = 0;
    // A negative start is refused and the index set to -1, while 0 is accepted and searches from
    // the first element.
    EXPECT_EQ(FindCVInArray(a, key, -1, &index, nullptr, nullptr, false, true, nullptr), kCV_OutOfRange);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(FindCVInArray(a, key, 0, &index, nullptr, nullptr, false, true, nullptr), 0);
    EXPECT_EQ(index, 2) << "a real key is converted to the longint kind";

    // These two kinds are refused for what the array holds; the same real key was accepted just
    // above.
    Cell& l8 = NewCell();
    ASSERT_EQ(NewLong8Array(&l8, 2), kCV_OK);
    Cell& blobs = NewCell();
    ASSERT_EQ(NewBlobArray(&blobs, 2), kCV_OK);
    EXPECT_EQ(FindCVInArray(l8, key, 1, &index, nullptr, nullptr, false, true, nullptr), kCV_BadKind);
    EXPECT_EQ(FindCVInArray(blobs, key, 1, &index, nullptr, nullptr, false, true, nullptr), kCV_BadKind);

    Cell text;
    std::memset(&text, 0, sizeof text);
    ASSERT_EQ(VStringToCV(ovak::VString("x"), &text), kCV_OK);
    EXPECT_EQ(FindCVInArray(a, text, 1, &index, nullptr, nullptr, false, true, nullptr), kCV_BadKind);
    // This key owns a text and is not one of the fixture's cells, so without this call the handle
    // count in TearDown would not match.
    effcv(&text);

    // An integer array searched with a longint key uses its low 16 bits.
    Cell& shorts = Shorts({1, 4464});
    key.fKind = CV_Long;
    // 70000 - 65536 = 4464, which is the second element.
    cv_Set<int32_t>(key, kCVOffPayload, 70000);
    EXPECT_EQ(FindCVInArray(shorts, key, 1, &index, nullptr, nullptr, false, true, nullptr), 0);
    EXPECT_EQ(index, 2);
}

TEST_F(ArraySortTest, FindRealsWithinTheTolerance)
{
    // 0.1 + 0.2 is not exactly the double 0.3, yet the first key has to find it. Differences of
    // 0.0000001 and 0.0000009 still match, while 0.000002 is a miss.
    Cell& a = Reals({5, 0.1 + 0.2, 1.0});
    struct {
        double fKey;
        int32_t fIndex;
    } cases[] = {{0.3, 2}, {1.0000001, 3}, {1.000002, -1}, {5.0000009, 1}};
    for (auto& c : cases) {
        Cell key;
        std::memset(&key, 0, sizeof key);
        key.fKind = CV_Real;
        cv_Set<double>(key, kCVOffPayload, c.fKey);
        int32_t index = 0;
        ASSERT_EQ(FindCVInArray(a, key, 1, &index, nullptr, nullptr, false, true, nullptr), 0);
        EXPECT_EQ(index, c.fIndex) << c.fKey;
    }
    EXPECT_EQ(FindRealInArray(a, 1.0000001, 1), -1) << "typed finds compare exactly";
    EXPECT_EQ(FindRealInArray(a, 1.0, 1), 3);
    EXPECT_EQ(FindRealInArray(a, 1.0, 4), -1);

    Cell& longs = Longs({4, -3, 9});
    EXPECT_EQ(FindRealInArray(longs, -3.9, 0), 2) << "truncated toward zero";
    // The key does not fit in 32 bits, so no longint element can equal it.
    EXPECT_EQ(FindRealInArray(longs, 1e12, 1), -1);
    EXPECT_EQ(FindLongInArray(a, 5, 1), 1);
    EXPECT_EQ(FindShortInArray(longs, 9, 2), 3);
    // The value is present, but at index 1, before the start.
    EXPECT_EQ(FindLongInArray(longs, 4, 2), -1);
}

TEST_F(ArraySortTest, FindBooleans)
{
    std::vector<bool> v(10, true);
    // The vector counts from 0, so this is element 3 of the array.
    v[2] = false;
    Cell& a = Bools(v);
    Cell key;
    std::memset(&key, 0, sizeof key);
    // The payload stays zero from the memset, which makes this a search for false.
    key.fKind = CV_Bool;
    int32_t index = 0, count = 0;
    // The sorted flag is set although true stands before false here. The expected index 3 cannot
    // come from halving, which would settle on element 1.
    ASSERT_EQ(FindCVInArray(a, key, 1, &index, &count, nullptr, true, true, nullptr), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(FindCVInArray(a, key, 11, &index, nullptr, nullptr, false, true, nullptr), 0);
    EXPECT_EQ(index, -1);
}

TEST_F(ArraySortTest, FindTextsWithWildcardAndCollation)
{
    // The arrays differ in element 3, no text against an empty string, and in the last element.
    // Every key below has the same first match in both.
    Cell& legacy = Texts(CV_StrArray, {"banana", "Apple", "<none>", "avocado", "cherry"});
    Cell& uni = Texts(CV_StrUnicodeArray, {"banana", "Apple", "", "avocado", "\xC3\xA9t\xC3\xA9"});
    struct {
        const char* fKey;
        int32_t fFirst;
        int32_t fCountLegacy;
        int32_t fLastLegacy;
    } cases[] = {
        {"a@", 2, 2, 4},   // every element starting with the letter, whatever the case
        {"@an@", 1, 1, 1},
        {"APPLE", 2, 1, 2},
        {"", 3, 1, 3},     // an element without text matches only the empty text
        {"@o", 4, 1, 4},
        {"kiwi", -1, 0, -1},
    };
    // Each key runs twice over the legacy array. For "a@" the plain call gives "Apple" at 2; the
    // counting call goes on to the end, counts 2 and leaves the index at "avocado", 4.
    for (auto& c : cases) {
        SCOPED_TRACE(c.fKey);
        Cell key;
        std::memset(&key, 0, sizeof key);
        ASSERT_EQ(VStringToCV(ovak::VString(c.fKey), &key), kCV_OK);
        int32_t index = 0, count = 0;
        ASSERT_EQ(FindCVInArray(legacy, key, 1, &index, nullptr, nullptr, false, true, nullptr), 0);
        EXPECT_EQ(index, c.fFirst);
        ASSERT_EQ(FindCVInArray(legacy, key, 1, &index, &count, nullptr, false, true, nullptr), 0);
        EXPECT_EQ(count, c.fCountLegacy);
        EXPECT_EQ(index, c.fLastLegacy) << "counting gives the last match";
        ASSERT_EQ(FindCVInArray(uni, key, 1, &index, nullptr, nullptr, false, true, nullptr), 0);
        EXPECT_EQ(index, c.fFirst);
        effcv(&key);
    }
    EXPECT_EQ(FindStringInArray(uni, ovak::VString("ETE"), 1, nullptr), 5) << "accents and case do not count";
    // A Pascal string written as bytes: length 2, then "c@". It finds "cherry" in the legacy array
    // and nothing in the Unicode one.
    unsigned char pascal[] = {2, 'c', '@'};
    EXPECT_EQ(FindStringInArray(legacy, pascal, 0, nullptr), 5);
    EXPECT_EQ(FindStringInArray(uni, pascal, 1, nullptr), -1);
    EXPECT_EQ(FindStringInArray(legacy, ovak::VString("avocado"), 1, nullptr), 4);
    Cell& longs = Longs({1});
    // Typed finds return only an index, so an array of the wrong kind gives -1, like a plain miss.
    EXPECT_EQ(FindStringInArray(longs, ovak::VString("1"), 1, nullptr), -1);
}

TEST_F(ArraySortTest, SortedUnicodeSearchFallsBackForWildcards)
{
    Cell& uni = Texts(CV_StrUnicodeArray, {"apple", "banana", "blueberry", "cherry"});
    VDBLanguageContext context;
    Cell key;
    std::memset(&key, 0, sizeof key);
    // The capital shows that the sorted search compares without regard to case, as the sequential
    // one does.
    ASSERT_EQ(VStringToCV(ovak::VString("Banana"), &key), kCV_OK);
    int32_t index = 0, count = 0;
    bool found = false;
    ASSERT_EQ(FindCVInArray(uni, key, 1, &index, &count, &context, true, true, &found), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(count, 1);
    // The key is used again below, so its first text has to be released before the second is
    // stored.
    effcv(&key);

    // Sorted the other way: a prefix with the wildcard is still found where it is.
    Cell& desc = Texts(CV_StrUnicodeArray, {"cherry", "apple", "blueberry"});
    // A key with "@" is a pattern and has no single place in the collation order, so halving on
    // the order cannot be relied on. The array is not in ascending order either, although the flag
    // says so.
    ASSERT_EQ(VStringToCV(ovak::VString("b@"), &key), kCV_OK);
    ASSERT_EQ(FindCVInArray(desc, key, 1, &index, nullptr, &context, true, true, nullptr), 0);
    EXPECT_EQ(index, 3);
    effcv(&key);
}

}  // namespace
