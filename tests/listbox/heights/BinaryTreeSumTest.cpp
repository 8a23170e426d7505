// The sum tree: its layout, the coordinate and index searches, the
// structural changes, and a long random run checked against plain running
// sums after every step.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "listbox/VBinaryTreeSum.h"

namespace {

// Appends without updating, then derives the sums in a single Update(), so each test starts from
// an up-to-date tree of known sizes.
VBinaryTreeSum Of(const std::vector<uint64_t>& inSizes)
{
    VBinaryTreeSum tree;
    for (uint64_t size : inSizes)
        tree.PushBack(size, false);
    tree.Update();
    return tree;
}

// Reads back the stored item sizes, which lets a test tell a misplaced item from a wrong sum.
std::vector<uint64_t> Sizes(const VBinaryTreeSum& inTree)
{
    std::vector<uint64_t> sizes;
    for (uint64_t i = 0; i < inTree.NbItems(); ++i)
        sizes.push_back(inTree.GetItemSize(i));
    return sizes;
}

// Every coordinate and every index search agrees with the running sums.
void ExpectConsistent(const VBinaryTreeSum& inTree, const std::vector<uint64_t>& inSizes)
{
    // A failed ASSERT returns from this helper only, not from the test that called it, so long
    // runs must look at HasFatalFailure() themselves.
    ASSERT_EQ(inTree.NbItems(), inSizes.size());
    uint64_t top = 0;
    for (uint64_t i = 0; i < inSizes.size(); ++i) {
        ASSERT_EQ(inTree.GetItemCoordinate(i), top) << "item " << i;
        // An item of size 0 covers no coordinate, so no search can land on it. With sizes {5, 0,
        // 3} items 1 and 2 both start at 5, and searching for 5 has to give 2.
        if (inSizes[i] > 0) {
            ASSERT_EQ(inTree.GetIndexByCoordinate(top), i) << "top of " << i;
            ASSERT_EQ(inTree.GetIndexByCoordinate(top + inSizes[i] - 1), i) << "bottom of " << i;
        }
        top += inSizes[i];
    }
    ASSERT_EQ(inTree.TotalSize(), top);
    // Item ranges are half open, so the coordinate equal to the total already lies past the last
    // item and gives the item count.
    ASSERT_EQ(inTree.GetIndexByCoordinate(top), inSizes.size());
}

}  // namespace

TEST(BinaryTreeSum, LayoutAndSearches)
{
    VBinaryTreeSum three = Of({10, 20, 30});
    // The leaf places are the item count rounded up to a power of two, and the inner nodes, one
    // fewer, come before them. Three items take 4 places, so the first leaf is node 3.
    EXPECT_EQ(three.GetFirstLeaf(), 3u);
    EXPECT_EQ(three.TotalSize(), 60u);
    struct Case {
        uint64_t coordinate, index;
    };
    for (Case c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{29, 1}, Case{30, 2}, Case{59, 2}, Case{60, 3},
                   Case{1000, 3}})
        EXPECT_EQ(three.GetIndexByCoordinate(c.coordinate), c.index) << c.coordinate;
    EXPECT_EQ(three.GetItemCoordinate(2), 30u);
    EXPECT_EQ(three.GetItemCoordinate(3), 60u);
    EXPECT_EQ(three.GetItemCoordinate(99), 60u);   // past the end: everything lies before it

    // With one item the root is itself the leaf: there is no inner node to descend through or to
    // add up into.
    VBinaryTreeSum one = Of({7});
    EXPECT_EQ(one.GetFirstLeaf(), 0u);
    EXPECT_EQ(one.TotalSize(), 7u);
    EXPECT_EQ(one.GetItemCoordinate(0), 0u);
    EXPECT_EQ(one.GetIndexByCoordinate(3), 0u);
    EXPECT_EQ(one.GetIndexByCoordinate(7), 1u);

    // A tree that was never filled or updated must still answer, with an index equal to its count
    // of 0.
    VBinaryTreeSum none;
    EXPECT_EQ(none.TotalSize(), 0u);
    EXPECT_EQ(none.NbItems(), 0u);
    EXPECT_EQ(none.GetIndexByCoordinate(5), 0u);

    VBinaryTreeSum eight = Of({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(eight.GetFirstLeaf(), 7u);   // a power of two fits exactly
    ExpectConsistent(eight, {1, 2, 3, 4, 5, 6, 7, 8});
}

TEST(BinaryTreeSum, PushBackWithUpdateKeepsTheSums)
{
    VBinaryTreeSum tree = Of({1, 2, 3, 4, 5});
    EXPECT_EQ(tree.GetFirstLeaf(), 7u);
    tree.PushBack(6, true);   // within the eight leaf places: one path
    EXPECT_EQ(tree.GetFirstLeaf(), 7u);
    ExpectConsistent(tree, {1, 2, 3, 4, 5, 6});
    tree.PushBack(7, true);
    tree.PushBack(8, true);
    tree.PushBack(9, true);   // a ninth leaf: the tree grows
    EXPECT_EQ(tree.GetFirstLeaf(), 15u);
    ExpectConsistent(tree, {1, 2, 3, 4, 5, 6, 7, 8, 9});

    VBinaryTreeSum grown;   // from empty, one item at a time
    std::vector<uint64_t> sizes;
    // Running to 33 crosses the growth points at 2, 3, 5, 9, 17 and 33 items, where the leaves
    // move to a new first position and a single path update is not enough.
    for (uint64_t i = 1; i <= 33; ++i) {
        grown.PushBack(i * 3, true);
        sizes.push_back(i * 3);
        ExpectConsistent(grown, sizes);
    }

    VBinaryTreeSum stale = Of({4, 4});   // a path update on stale sums would go wrong
    // The sums still say 4 + 4 here. The following PushBack has to bring in the 10 as well as its
    // own 5, giving tops 0, 10, 14 and a total of 19.
    stale.SetItemSize(0, 10, false);
    stale.PushBack(5, true);
    ExpectConsistent(stale, {10, 4, 5});
}

TEST(BinaryTreeSum, StructuralChanges)
{
    VBinaryTreeSum tree = Of({1, 2, 3, 4, 5});
    tree.Delete(1, 2, true);
    EXPECT_EQ(Sizes(tree), (std::vector<uint64_t>{1, 4, 5}));
    ExpectConsistent(tree, {1, 4, 5});
    tree.Delete(2, 10, true);   // as many as there are
    ExpectConsistent(tree, {1, 4});
    tree.Delete(5, 1, true);   // past the end: nothing
    ExpectConsistent(tree, {1, 4});

    struct MoveCase {
        uint64_t from, to;
        std::vector<uint64_t> result;
    };
    // The target is a place between items, counted before the item is taken out. Moving 0 to 2
    // puts the 10 in front of the 30, giving {20, 10, 30}, and 3 means after the last item.
    for (const MoveCase& c : {MoveCase{0, 2, {20, 10, 30}}, MoveCase{2, 0, {30, 10, 20}}, MoveCase{0, 3, {20, 30, 10}},
                              MoveCase{1, 1, {10, 20, 30}}, MoveCase{2, 1, {10, 30, 20}}}) {
        VBinaryTreeSum m = Of({10, 20, 30});
        m.Move(c.from, c.to, false);   // rebuilt whatever the flag says
        EXPECT_EQ(Sizes(m), c.result) << c.from << "->" << c.to;
        ExpectConsistent(m, c.result);
    }

    VBinaryTreeSum inserted = Of({10, 20, 30});
    inserted.Insert(1, 2, 5, false);
    EXPECT_EQ(inserted.GetItemCoordinate(3), 0u);   // stale until updated
    inserted.Update();
    ExpectConsistent(inserted, {10, 5, 5, 20, 30});
    inserted.Insert(99, 1, 7, true);   // past the end: appended
    ExpectConsistent(inserted, {10, 5, 5, 20, 30, 7});

    VBinaryTreeSum resized = Of({3, 3});
    // The size argument applies only to items that Resize adds; items already there keep theirs,
    // and shrinking ignores it.
    resized.Resize(5, 9, true);
    ExpectConsistent(resized, {3, 3, 9, 9, 9});
    resized.Resize(1, 0, true);
    ExpectConsistent(resized, {3});
    EXPECT_EQ(resized.GetFirstLeaf(), 0u);
    resized.Resize(0, 0, true);
    EXPECT_EQ(resized.TotalSize(), 0u);

    resized = Of({1, 2});
    // An empty tree has no sums left to derive, so it counts as valid without an Update().
    resized.Clear();
    EXPECT_EQ(resized.NbItems(), 0u);
    EXPECT_TRUE(resized.IsValid());
}

TEST(BinaryTreeSum, SetItemSize)
{
    VBinaryTreeSum tree = Of({10, 20, 30});
    EXPECT_FALSE(tree.SetItemSize(1, 20, true));   // same size: nothing changes
    EXPECT_TRUE(tree.SetItemSize(1, 5, true));     // a shrink is a negative delta
    ExpectConsistent(tree, {10, 5, 30});
    EXPECT_FALSE(tree.SetItemSize(7, 5, true));    // past the end
    ExpectConsistent(tree, {10, 5, 30});
    // The result tells that the size changed, not that the sums are current. Until Update() the
    // tree is invalid and coordinates read 0.
    EXPECT_TRUE(tree.SetItemSize(0, 1, false));
    EXPECT_FALSE(tree.IsValid());
    EXPECT_EQ(tree.GetItemCoordinate(1), 0u);
    tree.Update();
    ExpectConsistent(tree, {1, 5, 30});
    EXPECT_FALSE(tree._UpdateItem(0, 0));
    EXPECT_TRUE(tree._UpdateItem(9, 1));   // past the end: nothing changes
    ExpectConsistent(tree, {1, 5, 30});

    VBinaryTreeSum single = Of({7});
    EXPECT_TRUE(single.SetItemSize(0, 9, true));   // the leaf is the root: changed once
    EXPECT_EQ(single.TotalSize(), 9u);
}

TEST(BinaryTreeSum, RandomRunAgreesWithRunningSums)
{
    // The fixed seed repeats the same sequence of steps, so a reported step number can be reached
    // again.
    std::mt19937_64 random(54);
    VBinaryTreeSum tree;
    std::vector<uint64_t> sizes;
    for (int step = 0; step < 3000; ++step) {
        uint64_t size = random() % 50;
        uint64_t at = sizes.empty() ? 0 : random() % sizes.size();
        switch (random() % 6) {
        case 0:
            tree.PushBack(size, true);
            sizes.push_back(size);
            break;
        case 1:
            tree.Insert(at, 3, size, true);
            sizes.insert(sizes.begin() + std::ptrdiff_t(at), 3, size);
            break;
        case 2:
            if (!sizes.empty()) {
                uint64_t count = 1 + random() % 3;
                tree.Delete(at, count, true);
                // The tree limits the count itself, but erasing past the end of a vector is
                // undefined, so the end is limited here.
                sizes.erase(sizes.begin() + std::ptrdiff_t(at),
                            sizes.begin() + std::ptrdiff_t(std::min<uint64_t>(at + count, sizes.size())));
            }
            break;
        case 3:
            if (!sizes.empty()) {
                uint64_t to = random() % (sizes.size() + 1);
                tree.Move(at, to, true);
                uint64_t v = sizes[at];
                sizes.erase(sizes.begin() + std::ptrdiff_t(at));
                // Taking the item out shifts everything after it down by one. With at = 1 and to =
                // 3 in a list of three, the value goes back in at 2.
                sizes.insert(sizes.begin() + std::ptrdiff_t(to > at ? to - 1 : to), v);
            }
            break;
        // Draws 4 and 5 both end here, so resizing an item is twice as likely as each other
        // operation.
        default:
            if (!sizes.empty()) {
                tree.SetItemSize(at, size, true);
                sizes[at] = size;
            }
            break;
        }
        // A full check searches for every item, so longer lists get it at every 50th step only;
        // short ones, where the tree changes shape most often, get it each time.
        if (step % 50 == 0 || sizes.size() < 20)
            ExpectConsistent(tree, sizes);
        if (HasFatalFailure())
            FAIL() << "step " << step;
    }
    // The last step is 2999, which is no multiple of 50, so the final state needs its own check.
    ExpectConsistent(tree, sizes);
}

TEST(BinaryTreeSum, OffsetInsideTheItem)
{
    VBinaryTreeSum tree = Of({10, 20, 30});
    struct Case {
        uint64_t coordinate, index, offset;
    };
    for (Case c : {Case{0, 0, 0}, Case{9, 0, 9}, Case{10, 1, 0}, Case{45, 2, 15}, Case{60, 3, 0}}) {
        // Starting from 99 shows that the offset is written in each case, even past the end, where
        // it becomes 0. Coordinate 45 lies 15 into the item that starts at 30.
        uint64_t offset = 99;
        EXPECT_EQ(tree.GetIndexByCoordinate(c.coordinate, &offset), c.index) << c.coordinate;
        EXPECT_EQ(offset, c.offset) << c.coordinate;
    }
    uint64_t offset = 99;
    EXPECT_EQ(Of({7}).GetIndexByCoordinate(3, &offset), 0u);
    EXPECT_EQ(offset, 3u);
}

// Thousands of random steps of every kind, with and without the update
// flag, checked against running sums whenever the tree is up to date.
TEST(BinaryTreeSum, PropertyAgainstAPrefixSumArray)
{
    std::mt19937_64 random(41);
    VBinaryTreeSum tree;
    std::vector<uint64_t> sizes;
    for (int step = 0; step < 5000; ++step) {
        const uint64_t size = random() % 40;
        // Adding 2 keeps the divisor above zero for an empty list and lets the index reach both
        // the end and one place beyond it.
        const uint64_t at = random() % (sizes.size() + 2);   // sometimes past the end
        const bool update = random() % 3 != 0;
        switch (random() % 7) {
            case 0: {
                const uint64_t count = random() % 4;
                tree.Insert(at, count, size, update);
                const uint64_t where = std::min<uint64_t>(at, sizes.size());
                sizes.insert(sizes.begin() + std::ptrdiff_t(where), count, size);
                break;
            }
            case 1: {
                const uint64_t count = 1 + random() % 3;
                tree.Delete(at, count, update);
                if (at < sizes.size())
                    sizes.erase(sizes.begin() + std::ptrdiff_t(at),
                                sizes.begin() + std::ptrdiff_t(std::min<uint64_t>(at + count, sizes.size())));
                break;
            }
            case 2: {
                const uint64_t to = random() % (sizes.size() + 1);
                tree.Move(at, to, update);
                if (at < sizes.size()) {
                    const uint64_t v = sizes[at];
                    sizes.erase(sizes.begin() + std::ptrdiff_t(at));
                    uint64_t place = to > at ? to - 1 : to;
                    place = std::min<uint64_t>(place, sizes.size());
                    sizes.insert(sizes.begin() + std::ptrdiff_t(place), v);
                }
                break;
            }
            case 3: {
                // The new count runs from 0 to seven more than the present one, so this both
                // shrinks and grows the list.
                const uint64_t count = random() % (sizes.size() + 8);
                tree.Resize(count, size, update);
                sizes.resize(count, size);
                break;
            }
            case 4:
                tree.PushBack(size, update);
                sizes.push_back(size);
                break;
            default:
                (void)tree.SetItemSize(at, size, update);
                if (at < sizes.size())
                    sizes[at] = size;
                break;
        }
        // The item count must be right even while the sums are stale, so it is compared before any
        // update.
        ASSERT_EQ(tree.NbItems(), sizes.size()) << "step " << step;
        // Updating only an invalid tree matters: a rebuild at every step would hide a wrong result
        // of an operation that claims to have kept the sums current.
        if (!tree.IsValid())
            tree.Update();
        if (step % 10 == 0 || sizes.size() < 16)
            ExpectConsistent(tree, sizes);
        if (HasFatalFailure())
            FAIL() << "step " << step;
    }
}

// Sizes near 2^64 add up modulo 2^64 and counts past what memory holds
// change nothing: no fault either way.
TEST(BinaryTreeSum, HugeSizesAndCounts)
{
    const uint64_t big = UINT64_MAX - 5;
    VBinaryTreeSum tree = Of({big, 10, 20});
    EXPECT_EQ(tree.TotalSize(), big + 30);   // wrapped: 24
    EXPECT_EQ(tree.GetItemCoordinate(2), big + 10);
    // Once the sums have wrapped, item tops no longer rise from item to item, so no exact index is
    // expected, only one within the count.
    EXPECT_LE(tree.GetIndexByCoordinate(5), tree.NbItems());
    EXPECT_LE(tree.GetIndexByCoordinate(UINT64_MAX - 1), tree.NbItems());
    // Unsigned arithmetic undoes the wrap: going from 2^64 - 6 to 1 adds 7 modulo 2^64, and 24 + 7
    // is 31, the sum of 1, 10 and 20.
    EXPECT_TRUE(tree.SetItemSize(0, 1, true));
    ExpectConsistent(tree, {1, 10, 20});

    // Three items plus UINT64_MAX more would wrap to a count of 2, so a plain addition could not
    // reveal that the request is too large.
    tree.Insert(1, UINT64_MAX, 1, true);
    tree.Insert(1, UINT64_MAX / 2, 1, true);
    tree.Resize(UINT64_MAX - 1, 0, true);
    ExpectConsistent(tree, {1, 10, 20});
    // Here start plus count wraps to 1, yet the start is past the end and nothing may be removed.
    tree.Delete(UINT64_MAX, 2, true);
    tree.Move(UINT64_MAX, 0, true);
    EXPECT_FALSE(tree.SetItemSize(UINT64_MAX, 9, true));
    ExpectConsistent(tree, {1, 10, 20});
}
