// The legacy growable array through a derived array of 16-bit numbers (as
// the form wizard uses it): dictionary order, insertion and deletion at the
// edges, growth failure, counted locking, sorting and copying.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/mac/MacHandles.h"
#include "values/detail/LegacyVArray.h"

namespace {

// Makes the element functions usable with plain int16_t values and supplies the comparison that
// sorting and dictionary order need. Elements are 2 bytes; note that the base constructor takes
// the step before the flags.
class WordArray : public VArray {
public:
    explicit WordArray(uint16_t inFlags = 0, int16_t inStep = 4) : VArray(2, inStep, inFlags) {}
    int32_t Add(int16_t v) { return oAddElem(&v); }
    int16_t At(int32_t i) const
    {
        // The preset -1 is what a caller sees if oGetElem writes nothing, but it can also be a
        // genuine element.
        int16_t v = -1;
        oGetElem(i, &v);
        return v;
    }
    std::vector<int16_t> All() const
    {
        std::vector<int16_t> out;
        for (int32_t i = 0; i < oGetNbElem(); ++i)
            out.push_back(At(i));
        return out;
    }

protected:
    int _oCompare(const void* inA, const void* inB) const override
    {
        // The pointers are untyped and may point into packed storage, so the values are copied out
        // instead of being read through an int16_t pointer.
        int16_t a, b;
        std::memcpy(&a, inA, 2);
        std::memcpy(&b, inB, 2);
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

// Pairs compared on their first byte only, to see which of two equals moved.
class PairArray : public VArray {
public:
    PairArray() : VArray(2, 4, 0) {}

protected:
    int _oCompare(const void* inA, const void* inB) const override
    {
        uint8_t a = *static_cast<const uint8_t*>(inA), b = *static_cast<const uint8_t*>(inB);
        return a < b ? -1 : a > b ? 1 : 0;
    }
};

class LegacyVArrayTest : public ::testing::Test {
protected:
    void SetUp() override { fLive = MacHandle_GetLiveCount(); }
    // The arrays are locals of the test body and are destroyed by now, so any handle still alive
    // beyond the starting count has leaked. The failure counter is reset first so that a leftover
    // cannot hit the next test.
    void TearDown() override
    {
        MacHandle_FailNextAllocations(0);
        EXPECT_EQ(MacHandle_GetLiveCount(), fLive);
    }
    int64_t fLive = 0;
};

TEST_F(LegacyVArrayTest, DictionaryKeepsOrderAndInsertsBeforeEquals)
{
    WordArray d(VArray::kDictionary);
    // Each value goes straight to its place: 5, then 1 5, then 1 3 5. In a dictionary oAddElem
    // returns that place, not the last index.
    for (int16_t v : {5, 1, 3})
        ASSERT_GE(d.Add(v), 0);
    EXPECT_EQ(d.All(), (std::vector<int16_t>{1, 3, 5}));
    int16_t three = 3;
    EXPECT_EQ(d.oFindElem(&three), 1);
    EXPECT_EQ(d.Add(3), 1) << "before the existing 3";
    EXPECT_EQ(d.All(), (std::vector<int16_t>{1, 3, 3, 5}));
    int16_t four = 4;
    EXPECT_EQ(d.oFindElem(&four), -1);
}

TEST_F(LegacyVArrayTest, InsertDeleteAndGrowth)
{
    WordArray a;
    for (int16_t v : {10, 20, 30, 40, 50})
        ASSERT_GE(a.Add(v), 0);
    int16_t x = 7;
    // Positions are held to the array: -2 inserts at the front, and a position equal to the count
    // appends.
    ASSERT_TRUE(a.oInsertElem(&x, -2));
    ASSERT_TRUE(a.oInsertElem(&x, a.oGetNbElem()));
    EXPECT_EQ(a.All(), (std::vector<int16_t>{7, 10, 20, 30, 40, 50, 7}));
    int16_t twenty = 20;
    EXPECT_EQ(a.oFindElem(&twenty), 2);
    const int32_t usage = a.aGetMemUsage();
    // Step by step: deleting 0 drops the leading 7, 99 is out of range and ignored, the last 7
    // goes, and the count of 100 from index 1 is cut to what remains, leaving 10.
    a.oDeleteElem(0);
    a.oDeleteElem(99);
    a.oDeleteLastElem();
    a.oDeleteNElems(1, 100);
    EXPECT_EQ(a.All(), (std::vector<int16_t>{10}));
    a.oDeleteNElems(0, 0);
    EXPECT_EQ(a.oGetNbElem(), 1);
    EXPECT_EQ(a.aGetMemUsage(), usage) << "deleting never shrinks";

    // Growth fails: nothing added.
    WordArray g(0, 2);
    // With a step of 2 these two elements fill the room, so the third has to allocate and meets
    // the forced failure.
    ASSERT_GE(g.Add(1), 0);
    ASSERT_GE(g.Add(2), 0);
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(g.Add(3), -1);
    EXPECT_EQ(g.oGetNbElem(), 2);
    // Only one allocation was set to fail, so this one succeeds. It returns the index of the first
    // new element, and the new elements read as zero.
    EXPECT_EQ(g.oAddNSpaces(3, true), 2);
    EXPECT_EQ(g.All(), (std::vector<int16_t>{1, 2, 0, 0, 0}));
    EXPECT_EQ(g.oReserveRoom(0, false), 5) << "room that already fits gives count + n";
    EXPECT_EQ(g.oAddNSpaces(-1, true), -1);
    g.oReinitArray();
    EXPECT_EQ(g.oGetNbElem(), 0);
    EXPECT_EQ(g.aGetMemUsage(), 0);
}

TEST_F(LegacyVArrayTest, LockingIsCounted)
{
    WordArray a;
    // An unlock without a lock is ignored; the count stays at 0 instead of going negative.
    a.oUnlockArray();
    EXPECT_EQ(a.GetLockCount(), 0);
    EXPECT_FALSE(MacHandle_IsLocked(a.GetHandle()));
    a.oLockArray();
    a.oLockArray();
    a.oUnlockArray();
    EXPECT_TRUE(MacHandle_IsLocked(a.GetHandle())) << "two locks need two unlocks";
    a.oUnlockArray();
    EXPECT_FALSE(MacHandle_IsLocked(a.GetHandle()));
    a.oLockArray();
    // Reinitialising while locked drops the outstanding lock as well.
    a.oReinitArray();
    EXPECT_EQ(a.GetLockCount(), 0);
    EXPECT_FALSE(MacHandle_IsLocked(a.GetHandle()));
}

TEST_F(LegacyVArrayTest, SortingAndCopying)
{
    std::mt19937 random(7);
    // The sizes cover empty, single and tiny arrays. At 500 elements with only 50 possible values,
    // duplicates are certain.
    for (int n : {0, 1, 2, 3, 17, 500}) {
        WordArray a;
        std::vector<int16_t> values;
        for (int i = 0; i < n; ++i) {
            values.push_back(int16_t(random() % 50));
            ASSERT_GE(a.Add(values.back()), 0);
        }
        a.oSort(true);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(a.All(), values) << n;
        a.oSort(false);
        std::reverse(values.begin(), values.end());
        EXPECT_EQ(a.All(), values) << n;
        // Any lock taken while sorting must have been given back.
        EXPECT_EQ(a.GetLockCount(), 0);
        WordArray copy;
        ASSERT_TRUE(copy.CopyFrom(a));
        EXPECT_EQ(copy.All(), values);
    }
    PairArray p;
    // Both pairs compare equal on 4; the second byte only marks which is which, so a swap would
    // show.
    const uint8_t e1[2] = {4, 1}, e2[2] = {4, 2};
    ASSERT_GE(p.oAddElem(e1), 0);
    ASSERT_GE(p.oAddElem(e2), 0);
    p.oSort(true);
    uint8_t out[2];
    p.oGetElem(0, out);
    EXPECT_EQ(out[1], 1) << "two equal elements stay in place";
}

}  // namespace
