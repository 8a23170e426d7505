// Linked lists, their chain and iterator, and the array iterator: positions
// from 1, the before-first and not-started marks, removal during a loop.
#include <gtest/gtest.h>

#include <vector>

#include "toolbox/VList.h"

using namespace ovak;

namespace {

// Checks the linked list, the bare chain beneath it and the iterators of lists and arrays. Lists
// are filled with pointers into a fixed table and then walked in both directions, so that a broken
// forward or backward link shows up as a wrong sequence. Position marks are set directly and read
// back, because the two iterators treat positions outside the range differently. Destruction is
// measured by objects that increment a counter.
struct ListTracked {
    explicit ListTracked(int* ioDeaths) : fDeaths(ioDeaths) {}
    ~ListTracked() { ++*fDeaths; }
    int* fDeaths;
};

// Static storage keeps these addresses valid for every list; a list that deletes its elements must
// not be filled from here.
int sValues[5] = {10, 20, 30, 40, 50};

// A list of pointers into sValues, in the given order.
void Fill(VListOf<int*>& ioList, std::initializer_list<int> inIndexes)
{
    // A null second argument appends, which is what keeps the given order. A failed ASSERT leaves
    // only this helper, not the calling test.
    for (int i : inIndexes)
        ASSERT_TRUE(ioList.AddAfterElement(&sValues[i], nullptr));
}

std::vector<int> Walk(VListOf<int*>& ioList)
{
    std::vector<int> out;
    VListIteratorOf<int*> it(&ioList);
    // A stored null pointer ends the walk just like the end of the list, so lists holding nulls
    // are checked by count instead.
    while (int* p = it.Next())
        out.push_back(*p);
    return out;
}

std::vector<int> WalkBack(VListOf<int*>& ioList)
{
    std::vector<int> out;
    // An iterator that has not started goes to the last item on Previous.
    VListIteratorOf<int*> it(&ioList);
    while (int* p = it.Previous())
        out.push_back(*p);
    return out;
}

}  // namespace

TEST(ListTest, AddAfterElementPlacesAndDuplicates)
{
    // The flag makes the list refuse a pointer that it already holds; the list without it further
    // down accepts the same pointer twice.
    VListOf<int*> list(true);
    Fill(list, {0, 2});
    EXPECT_TRUE(list.AddAfterElement(&sValues[1], list.GetFirstItem()));
    EXPECT_TRUE(list.AddAfterElement(&sValues[3], list.GetLastItem()));
    EXPECT_EQ(Walk(list), std::vector<int>({10, 20, 30, 40}));
    EXPECT_EQ(WalkBack(list), std::vector<int>({40, 30, 20, 10}));

    EXPECT_FALSE(list.AddAfterElement(&sValues[2], nullptr)) << "already present";
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.AddAfterElement(nullptr, nullptr));
    EXPECT_TRUE(list.AddAfterElement(nullptr, nullptr)) << "null values are never duplicates";
    EXPECT_EQ(list.GetCount(), 6);

    VListOf<int*> loose;
    Fill(loose, {1, 1});
    EXPECT_EQ(Walk(loose), std::vector<int>({20, 20}));
}

TEST(ListTest, ChainAddAfterAndRemoveKeepEnds)
{
    using Item = VListItem<int>;
    VChainOf<int> chain;
    // The items live on the stack and the chain merely links them. All four are unlinked again
    // before the test ends.
    Item a(1), b(2), c(3), d(4);
    chain.AddAfter(&a, nullptr);
    // b-c linked on their own, inserted as one chain after a
    b.fNext = &c;
    c.fPrevious = &b;
    // The whole run starting at b goes in, so the chain's last item must become c and not b.
    chain.AddAfter(&b, &a);
    chain.AddAfter(&d, &a);   // a d b c
    std::vector<int> order;
    for (Item* p = chain.GetFirst(); p != nullptr; p = p->fNext)
        order.push_back(p->fData);
    EXPECT_EQ(order, std::vector<int>({1, 4, 2, 3}));
    EXPECT_EQ(chain.GetLast(), &c);
    EXPECT_EQ(c.fPrevious, &b);

    // Remove answers the item that followed the removed one: null for the last, d when a is
    // removed.
    EXPECT_EQ(chain.Remove(&c), nullptr);
    EXPECT_EQ(chain.GetLast(), &b);
    EXPECT_EQ(chain.Remove(&a), &d);
    EXPECT_EQ(chain.GetFirst(), &d);
    EXPECT_EQ(d.fPrevious, nullptr);
    // A removed item no longer points into the chain.
    EXPECT_EQ(a.fNext, nullptr);
    EXPECT_EQ(chain.Remove(nullptr), nullptr);
    chain.Remove(&d);
    chain.Remove(&b);
    EXPECT_TRUE(chain.IsEmpty());
    EXPECT_EQ(chain.GetLast(), nullptr);
}

TEST(ListTest, RemovingTheCurrentItemDoesNotStopTheLoop)
{
    VListOf<int*> list;
    Fill(list, {0, 1, 2, 3, 4});
    VListIteratorOf<int*> it(&list);
    std::vector<int> seen;
    while (int* p = it.Next()) {
        seen.push_back(*p);
        // Removes 10, 20 and 40: the head, the item that has become the head, and one from the
        // middle. The iterator must reach the next item even though its current one has been
        // deleted.
        if (*p % 20 == 0 || *p == 10)
            list.DeleteItem(it.GetCurrentItem());
    }
    EXPECT_EQ(seen, std::vector<int>({10, 20, 30, 40, 50}));
    EXPECT_EQ(Walk(list), std::vector<int>({30, 50}));
}

TEST(ListTest, IteratorPositions)
{
    VListOf<int*> list;
    VListIteratorOf<int*> it(&list);
    EXPECT_EQ(it.First(), nullptr);
    EXPECT_EQ(it.Last(), nullptr);
    EXPECT_EQ(it.GetPos(), 0);
    // The iterator was created while the list was empty and still sees these items, so it reads
    // the list itself and not a snapshot.
    Fill(list, {0, 1, 2});

    // SetPos argument -> position, current value (0 for none)
    struct Case {
        // Position 0 stands for two states: before the first, where Current still gives the first
        // value, and past the end, where it gives none. Anything below -1 is clamped to 1.
        VIndex set, pos;
        int value;
    } cases[] = {{-1, 0, 10}, {-7, 1, 10}, {0, 1, 10}, {1, 1, 10}, {2, 2, 20}, {3, 3, 30}, {4, 0, 0}};
    for (const Case& c : cases) {
        it.SetPos(c.set);
        EXPECT_EQ(it.GetPos(), c.pos) << "SetPos(" << c.set << ")";
        int* cur = it.Current();   // before the first: the first value
        EXPECT_EQ(cur == nullptr ? 0 : *cur, c.value) << "SetPos(" << c.set << ")";
    }

    it.SetPos(-1);
    EXPECT_EQ(*it.Previous(), 30) << "from before the first, Previous gives the last";
    EXPECT_EQ(*it.Previous(), 20);
    it.SetPos(2);
    EXPECT_EQ(*it.Next(), 30);
    // Running off the end leaves the iterator without a current item; Last and First bring it
    // back.
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.GetPos(), 0);
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(*it.Last(), 30);
    EXPECT_EQ(it.GetPos(), 3);
    EXPECT_EQ(*it.First(), 10);
    EXPECT_EQ(it.Previous(), nullptr);
}

TEST(ListTest, DestructionDeletesItemsAndOwnedObjects)
{
    int deaths = 0;
    // This object is on the stack, so the plain list must leave it alone when it is destroyed.
    ListTracked kept(&deaths);
    {
        VListOf<ListTracked*> list;
        ASSERT_TRUE(list.AddAfterElement(&kept));
    }
    EXPECT_EQ(deaths, 0);
    {
        VListPtrOf<ListTracked*> owned;
        ASSERT_TRUE(owned.AddAfterElement(new ListTracked(&deaths)));
        // A null element in an owning list has to be passed over on destruction.
        ASSERT_TRUE(owned.AddAfterElement(nullptr));
        ASSERT_TRUE(owned.AddAfterElement(new ListTracked(&deaths)));
    }
    EXPECT_EQ(deaths, 2);
}

TEST(ArrayIteratorTest, WalksThreeElements)
{
    VArrayOf<int*> array;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(array.AddTail(&sValues[i]));
    VArrayIteratorOf<int*> it(&array);
    // Not started is reported as -1 here, while the list iterator reports 0.
    EXPECT_EQ(it.GetPos(), -1);
    EXPECT_EQ(it.Current(), &sValues[0]) << "not started: the first";
    // Returns to the not started state, from which Next gives the first element and not the
    // second.
    it.SetPos(-1);
    EXPECT_EQ(it.Next(), &sValues[0]);
    EXPECT_EQ(it.Next(), &sValues[1]);
    EXPECT_EQ(it.Next(), &sValues[2]);
    EXPECT_EQ(it.Current(), &sValues[2]);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.GetPos(), 0);
    EXPECT_EQ(it.Current(), nullptr);

    it.SetPos(-1);
    EXPECT_EQ(it.Previous(), &sValues[2]) << "not started: the last";
    EXPECT_EQ(it.Previous(), &sValues[1]);
    EXPECT_EQ(it.Previous(), &sValues[0]);
    EXPECT_EQ(it.Previous(), nullptr);
    EXPECT_EQ(it.GetPos(), 0);

    // SetPos argument -> position
    std::pair<VIndex, VIndex> cases[] = {{-1, -1}, {-2, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}};
    for (auto [set, pos] : cases) {
        it.SetPos(set);
        EXPECT_EQ(it.GetPos(), pos) << "SetPos(" << set << ")";
    }
}

TEST(ArrayIteratorTest, EmptyAndMissingArrays)
{
    VArrayOf<int*> empty;
    VArrayIteratorOf<int*> it(&empty);
    EXPECT_EQ(it.First(), nullptr);
    // On an empty array, First moves the iterator from -1 to 0.
    EXPECT_EQ(it.GetPos(), 0);
    EXPECT_EQ(it.Last(), nullptr);
    EXPECT_EQ(it.GetPos(), 0);
    it.SetPos(-1);
    EXPECT_EQ(it.Next(), nullptr);

    VArrayIteratorOf<int*> none(nullptr);
    EXPECT_EQ(none.Next(), nullptr);
    EXPECT_EQ(none.Previous(), nullptr);
    EXPECT_EQ(none.Current(), nullptr);
    none.SetPos(2);
    EXPECT_EQ(none.GetPos(), -1) << "no array: nothing changes";
}
