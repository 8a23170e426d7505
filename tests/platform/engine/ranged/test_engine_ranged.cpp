// Ranged selections: runs merge when they touch, removal splits them,
// counts and membership over large runs, stamps move only on a change, and
// a permutation carries each position to its new place.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/DB8ZRangedSelection.h"

using ovak::CDB8ZRangedSelection;

TEST(RangedSelection, RunsMergeSplitAndCount)
{
    CDB8ZRangedSelection s;
    s.AddRange(10, 19);
    s.AddRange(20, 29);   // touching: one run
    s.Add(5);
    s.AddRange(-3, -1);   // nothing before 0
    s.AddRange(40, 30);   // empty
    EXPECT_EQ(s.Count(), 21);
    EXPECT_TRUE(s.Contains(5));
    EXPECT_TRUE(s.Contains(29));
    EXPECT_FALSE(s.Contains(6));
    EXPECT_FALSE(s.Contains(30));
    s.RemoveRange(15, 24);
    EXPECT_EQ(s.GetPositions(), (std::vector<int64_t>{5, 10, 11, 12, 13, 14, 25, 26, 27, 28, 29}));
    s.AddRange(0, 100);
    EXPECT_EQ(s.Count(), 101);
    s.AddRange(1000, 999999);
    EXPECT_EQ(s.Count(), 101 + 999000);
    EXPECT_TRUE(s.Contains(500000));
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(RangedSelection, StampsMoveOnlyWhenTheSetChanges)
{
    CDB8ZRangedSelection s;
    const uint32_t start = s.GetStamp();
    s.AddRange(3, 8);
    const uint32_t added = s.GetStamp();
    EXPECT_NE(added, start);
    s.AddRange(4, 6);   // held already
    s.Remove(20);       // not held
    s.RemoveRange(9, 12);
    EXPECT_EQ(s.GetStamp(), added);
    s.Remove(3);
    EXPECT_NE(s.GetStamp(), added);
    const uint32_t removed = s.GetStamp();
    s.Clear();
    s.Clear();
    EXPECT_EQ(s.GetStamp(), removed + 1);
}

TEST(RangedSelection, APermutationMovesEachPositionToItsPlace)
{
    CDB8ZRangedSelection s;
    s.Add(0);
    s.Add(2);
    s.Add(9);   // past the permutation: dropped
    s.Permute({3, 1, 0, 2});
    EXPECT_EQ(s.GetPositions(), (std::vector<int64_t>{0, 3}));
}
