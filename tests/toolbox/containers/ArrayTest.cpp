// The toolbox arrays: 1-based positions, growth, unique and owner flags,
// removal modes, copies that share pointers, and memory exhaustion reported
// on the error stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "toolbox/VArray.h"
#include "tests/toolbox/support/CountedObject.h"

using namespace ovak;
using toolbox_test::Counted;

namespace {

// Checks the toolbox arrays through what a caller can observe: contents, counts, allocated places,
// flags and the error stack. Most tests fill an array with AddTail, perform one operation and
// compare a vector snapshot of the elements with a literal. Ownership is measured by objects that
// count their own destruction, memory exhaustion by a hook that is swapped in for the length of a
// block. The fixture empties the current error context around each test, so an expected error
// count can be absolute.
std::vector<int> Contents(const VArrayOf<int>& inArray)
{
    return std::vector<int>(inArray.begin(), inArray.end());
}

// Counts its destructions, to see what an array deletes.
struct Tracked {
    // The counter is borrowed, not copied. It must outlive the object, because the destructor
    // writes through it.
    explicit Tracked(int* ioDeaths) : fDeaths(ioDeaths) {}
    virtual ~Tracked() { ++*fDeaths; }
    int* fDeaths;
};

// Refuses every allocation while installed, or only those above a size.
VSize sRefuseAbove = 0;
// A hook is given the requested bytes and answers whether the allocation may go ahead; false looks
// to the array like exhausted memory.
bool RefuseAll(VSize, OsType) { return false; }
bool RefuseLarge(VSize inBytes, OsType) { return inBytes <= sRefuseAbove; }

// Installing a hook returns the previous one, which the destructor puts back. Nested guards
// therefore unwind in order, and a failed ASSERT that returns early cannot leave a refusing hook
// behind for later tests.
class StAllocHook {
public:
    explicit StAllocHook(detail::ArrayAllocHook inHook) : fOld(detail::SetArrayAllocHook(inHook)) {}
    ~StAllocHook() { detail::SetArrayAllocHook(fOld); }

private:
    detail::ArrayAllocHook fOld;
};

class ArrayTest : public ::testing::Test {
protected:
    // The error context is reached through a static accessor and outlives a single test, so an
    // error left over from elsewhere would upset the exact counts below.
    void SetUp() override { VErrorContext::Current().Clear(); }
    void TearDown() override { VErrorContext::Current().Clear(); }
};

}  // namespace

TEST_F(ArrayTest, AddNthClampsPositions)
{
    // With three elements, positions below 1 insert at the head and positions above 4 append.
    // Position 4 is the first that appends, so 5 and 1000 must give the same result.
    struct Case {
        VIndex pos;
        std::vector<int> expected;
    } cases[] = {
        {-5, {9, 1, 2, 3}}, {0, {9, 1, 2, 3}}, {1, {9, 1, 2, 3}}, {2, {1, 9, 2, 3}},
        {3, {1, 2, 9, 3}},  {4, {1, 2, 3, 9}}, {5, {1, 2, 3, 9}}, {1000, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        VArrayOf<int> a;
        for (int v : {1, 2, 3})
            ASSERT_TRUE(a.AddTail(v));
        EXPECT_TRUE(a.AddNth(9, c.pos)) << c.pos;
        EXPECT_EQ(Contents(a), c.expected) << "position " << c.pos;
    }
}

TEST_F(ArrayTest, GrowsByTheIncrement)
{
    VArrayOf<int> a;
    std::vector<VIndex> places;
    for (int i = 0; i < 31; ++i) {
        // The capacity is recorded after every add, so the check below sees the exact add at which
        // the buffer grew.
        ASSERT_TRUE(a.AddTail(i));
        places.push_back(a.GetAllocated());
    }
    // Integer division gives the expected steps of ten: i = 9 (tenth element) still expects 10
    // places, i = 10 expects 20 and i = 30 expects 40.
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(places[i], (i / 10 + 1) * 10) << "after " << i + 1 << " elements";

    VArrayOf<short> five(5);
    for (short i = 0; i < 6; ++i)
        ASSERT_TRUE(five.AddTail(i));
    EXPECT_EQ(five.GetAllocated(), 10);

    // A growth increment that cannot grow still adds one place at a time.
    VArrayOf<int> zero(0);
    ASSERT_TRUE(zero.AddTail(1));
    ASSERT_TRUE(zero.AddTail(2));
    EXPECT_EQ(zero.GetAllocated(), 2);
}

TEST_F(ArrayTest, AddingAnElementOfTheArrayItselfWhileGrowing)
{
    VArrayOf<int> a;
    // Ten elements fill the first step of ten places exactly, so the next add has to reallocate.
    // The assertion on GetAllocated guards that precondition; without it the test could pass
    // without growing.
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(a.AddTail(i * 11));
    ASSERT_EQ(a.GetCount(), a.GetAllocated());
    ASSERT_TRUE(a.AddNth(a[0], 1));   // the reference lives in the buffer that grows
    // The brackets count from 0 while AddNth counts from 1. Both the new head and the shifted old
    // one must be 11, which fails if the argument is read after its buffer has moved or been
    // freed.
    EXPECT_EQ(a[0], 11);
    EXPECT_EQ(a[1], 11);
}

TEST_F(ArrayTest, FindPosAndUniqueFlag)
{
    VArrayOf<int> a;
    EXPECT_EQ(a.FindPos(1), -1);
    for (int v : {4, 5, 4})
        ASSERT_TRUE(a.AddTail(v));
    // The value 4 is stored at positions 1 and 3, and the search reports the first.
    EXPECT_EQ(a.FindPos(4), 1);
    EXPECT_EQ(a.FindPos(5), 2);
    EXPECT_EQ(a.FindPos(6), -1);

    // Turning the flag on does not remove duplicates already present: {4, 5, 4} keeps its count of
    // 3, and only later adds are refused.
    a.SetUnique(true);
    EXPECT_FALSE(a.AddNth(5, 1));
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_TRUE(a.AddNth(6, 1));
    EXPECT_EQ(a.FindPos(6), 1);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << "a refused duplicate is not an error";
}

TEST_F(ArrayTest, FindPosOnPointersComparesAddresses)
{
    // Equal texts at different addresses: a search that compared the pointed-to strings would
    // wrongly find the second one.
    std::string one("same"), two("same");
    VArrayOf<std::string*> a;
    ASSERT_TRUE(a.AddTail(&one));
    EXPECT_EQ(a.FindPos(&one), 1);
    EXPECT_EQ(a.FindPos(&two), -1);
}

TEST_F(ArrayTest, DeleteRangeBounds)
{
    // A range is removed whole or not at all. For {4, 3} the range would end at position 6 of 5,
    // so elements 4 and 5 stay too instead of being cut off.
    struct Case {
        VIndex pos, number;
        std::vector<int> expected;
    } cases[] = {
        {1, 1, {2, 3, 4, 5}}, {2, 3, {1, 5}},          {5, 1, {1, 2, 3, 4}}, {1, 5, {}},
        {5, 2, {1, 2, 3, 4, 5}},   // past the end: ignored
        {4, 3, {1, 2, 3, 4, 5}},  {1, 0, {1, 2, 3, 4, 5}},  {1, -2, {1, 2, 3, 4, 5}},
        {0, 2, {1, 2, 3, 4, 5}},  {-1, 3, {1, 2, 3, 4, 5}}, {6, 1, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        VArrayOf<int> a;
        for (int v : {1, 2, 3, 4, 5})
            ASSERT_TRUE(a.AddTail(v));
        VIndex places = a.GetAllocated();
        a.DeleteRange(c.pos, c.number, kARRAY_DELETE_DATA);
        EXPECT_EQ(Contents(a), c.expected) << "DeleteRange(" << c.pos << ", " << c.number << ")";
        EXPECT_EQ(a.GetAllocated(), places) << "the buffer never shrinks";
    }
    VArrayOf<int> empty;
    empty.DeleteRange(1, 1);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(ArrayTest, PopAndGetNthOutsideGiveZero)
{
    VArrayOf<int> a;
    EXPECT_EQ(a.Pop(), 0);
    EXPECT_EQ(a.GetCount(), 0);
    ASSERT_TRUE(a.AddTail(7));
    ASSERT_TRUE(a.AddTail(8));
    // Position 0 lies just before the first element and 3 just past the last of two. The neutral 0
    // cannot be told from a stored zero, so callers that care must check the count.
    EXPECT_EQ(a.GetNth(0), 0);
    EXPECT_EQ(a.GetNth(3), 0);
    EXPECT_EQ(a.GetNth(2), 8);
    EXPECT_EQ(a.Pop(), 8);
    EXPECT_EQ(Contents(a), std::vector<int>{7});
}

TEST_F(ArrayTest, RemovalModesOnOwnedPointers)
{
    // mode -> deaths when the owner flag is set, and when it is clear
    struct Case {
        int32_t mode;
        int deathsOwner, deathsNotOwner;
    } cases[] = {{kARRAY_DELETE_DATA, 1, 1}, {kARRAY_KEEP_DATA, 0, 0}, {kARRAY_DELETE_IF_OWNER, 1, 0}};
    for (const Case& c : cases) {
        for (bool owner : {true, false}) {
            int deaths = 0;
            // The test keeps its own pointer to the object, since in the keeping modes the array
            // forgets it without deleting it.
            auto* victim = new Tracked(&deaths);
            {
                VArrayPtrOf<Tracked*> a;
                a.SetOwner(owner);
                ASSERT_TRUE(a.AddTail(victim));
                ASSERT_TRUE(a.AddTail(nullptr));   // null pointees are skipped
                a.DeleteRange(1, 2, c.mode);
                EXPECT_EQ(a.GetCount(), 0);
                // Checked while the array still exists, so any death counted here comes from
                // DeleteRange and not from the array's destructor.
                EXPECT_EQ(deaths, owner ? c.deathsOwner : c.deathsNotOwner) << "mode " << c.mode << " owner " << owner;
            }
            // A count of zero means that the object survived and is now the test's to free;
            // deleting it in the other cases would be a double delete.
            if (deaths == 0)
                delete victim;
        }
    }
}

TEST_F(ArrayTest, OwnerArraysDeleteOrReleaseOnDestruction)
{
    int deaths = 0;
    {
        VArrayPtrOf<Tracked*> a;
        EXPECT_TRUE(a.IsOwner());
        ASSERT_TRUE(a.AddTail(new Tracked(&deaths)));
        ASSERT_TRUE(a.AddTail(new Tracked(&deaths)));
    }
    EXPECT_EQ(deaths, 2);

    deaths = 0;
    auto* kept = new Counted(&deaths);
    // The object now has two counts, one from its creation and this one. The array takes over the
    // creation count without adding its own, and gives it up on destruction, which leaves 1.
    kept->Retain();   // our own hold besides the array's
    {
        VArrayRetainedOwnedPtrOf<Counted*> r;
        ASSERT_TRUE(r.AddTail(kept));
        ASSERT_TRUE(r.AddTail(new Counted(&deaths)));
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release();
    EXPECT_EQ(deaths, 2);

    VArrayOf<int> plain;
    EXPECT_FALSE(plain.IsOwner());
}

TEST_F(ArrayTest, PopHandsTheElementToTheCaller)
{
    int deaths = 0;
    VArrayPtrOf<Tracked*> a;
    ASSERT_TRUE(a.AddTail(new Tracked(&deaths)));
    // Even an array with the owner flag set gives up a popped element undeleted, so the caller
    // must delete it.
    Tracked* popped = a.Pop();
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(deaths, 0) << "a popped element must still be alive";
    EXPECT_EQ(popped->fDeaths, &deaths);
    delete popped;
}

TEST_F(ArrayTest, CopyFromSharesPointersAndNeverDeletesThem)
{
    int deaths = 0;
    // Held by a smart pointer so that the source can be destroyed at a chosen moment, after the
    // copy is gone.
    auto source = std::make_unique<VArrayPtrOf<Tracked*>>();
    source->SetUnique(true);
    ASSERT_TRUE(source->AddTail(new Tracked(&deaths)));
    ASSERT_TRUE(source->AddTail(new Tracked(&deaths)));
    {
        VArrayPtrOf<Tracked*> copy;
        ASSERT_TRUE(copy.CopyFrom(*source));
        EXPECT_EQ(copy.GetCount(), 2);
        EXPECT_EQ(copy[0], (*source)[0]);
        EXPECT_TRUE(copy.IsUnique());
        // This array type starts as an owner, so CopyFrom must actively clear the flag while it
        // carries over the unique flag. If both arrays owned the pointers, each object would be
        // deleted twice.
        EXPECT_FALSE(copy.IsOwner());
        EXPECT_TRUE(copy.CopyFrom(copy));
        EXPECT_EQ(copy.GetCount(), 2);
    }
    EXPECT_EQ(deaths, 0);
    source.reset();
    EXPECT_EQ(deaths, 2);
}

TEST_F(ArrayTest, CopyFromReusesABufferLargeEnough)
{
    VArrayOf<int> big, small;
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(big.AddTail(i));
    ASSERT_TRUE(small.AddTail(1));
    ASSERT_TRUE(big.CopyFrom(small));
    // Fifteen adds had grown the buffer to 20 places, and copying a single element keeps that
    // buffer.
    EXPECT_EQ(big.GetAllocated(), 20);
    EXPECT_EQ(Contents(big), std::vector<int>{1});
    ASSERT_TRUE(small.CopyFrom(VArrayOf<int>()));
    EXPECT_EQ(small.GetCount(), 0);

    VArrayOf<int> fresh;
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(small.AddTail(i));
    // The new array has no buffer to reuse, so it gets 11 places and not the 20 that adding one by
    // one would reach.
    ASSERT_TRUE(fresh.CopyFrom(small));
    EXPECT_EQ(fresh.GetAllocated(), 11) << "exactly the other's count";
}

TEST_F(ArrayTest, ExhaustedMemoryPushesErrorHundred)
{
    VArrayOf<int> a;
    // All ten places are taken, so the next add cannot succeed without an allocation.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(a.AddTail(i));
    {
        StAllocHook refuse(RefuseAll);
        EXPECT_FALSE(a.AddTail(99));
    }
    EXPECT_EQ(Contents(a), std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "unchanged after a failed add";
    ASSERT_EQ(VErrorContext::Current().GetCount(), 1u);
    VErrorBase* err = VErrorContext::Current().GetLast();
    EXPECT_EQ(err->GetError(), VE_MEMORY_FULL);
    EXPECT_EQ(err->GetComponent(), kCOMPONENT_TOOLBOX);
    EXPECT_EQ(err->GetNumber(), 100u);
    // Emptied here so that the IsEmpty check below speaks only of the second attempt.
    VErrorContext::Current().Clear();

    // The increment does not fit but one more place does.
    sRefuseAbove = sizeof(int) * 11;
    {
        // Ten more places would need 20 ints, which is above the limit of 11 and refused; the
        // retry with one more place just fits. The refused first attempt must leave no error.
        StAllocHook refuseLarge(RefuseLarge);
        EXPECT_TRUE(a.AddTail(10));
    }
    EXPECT_EQ(a.GetAllocated(), 11);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    VArrayOf<int> target;
    ASSERT_TRUE(target.AddTail(5));
    {
        StAllocHook refuse(RefuseAll);
        // Eleven elements do not fit the target's ten places, so a new buffer is needed. Unlike a
        // failed add, a failed copy loses the old contents.
        EXPECT_FALSE(target.CopyFrom(a));
    }
    EXPECT_EQ(target.GetCount(), 0) << "empty after a failed copy";
    EXPECT_EQ(target.GetAllocated(), 0);
    EXPECT_EQ(vGetLastError(), VE_MEMORY_FULL);
}

TEST_F(ArrayTest, AllocateAndCopyAndDestroy)
{
    VArrayOf<int> a;
    for (int v : {1, 2, 3})
        ASSERT_TRUE(a.AddTail(v));
    // The first argument is the number of places, the second how many leading elements survive;
    // the third element is dropped.
    ASSERT_TRUE(a._AllocateAndCopy(50, 2));
    EXPECT_EQ(a.GetAllocated(), 50);
    EXPECT_EQ(Contents(a), std::vector<int>({1, 2}));
    {
        StAllocHook refuse(RefuseAll);
        EXPECT_FALSE(a._AllocateAndCopy(60, 2));
    }
    EXPECT_EQ(a.GetAllocated(), 50);
    EXPECT_FALSE(a._AllocateAndCopy(1, 2)) << "fewer places than elements";
    a.Destroy();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetAllocated(), 0);
    EXPECT_EQ(a.First(), nullptr);
}

TEST_F(ArrayTest, ForeignBufferIsNeverFreed)
{
    int storage[4] = {1, 2, 0, 0};
    {
        VArrayOf<int> a;
        // Two elements are in use out of four places in the caller's storage.
        a.UseForeignBuffer(storage, 2, 4);
        EXPECT_FALSE(a.IsBufferOwned());
        ASSERT_TRUE(a.AddTail(3));
        // The add wrote straight into the caller's storage, so that storage must stay alive as
        // long as the array uses it.
        EXPECT_EQ(storage[2], 3);
        ASSERT_TRUE(a.AddTail(4));
        ASSERT_TRUE(a.AddTail(5));   // grows into a buffer of its own
        EXPECT_TRUE(a.IsBufferOwned());
        EXPECT_EQ(Contents(a), std::vector<int>({1, 2, 3, 4, 5}));
    }
    // Freeing the stack buffer above would have crashed; it is still ours.
    EXPECT_EQ(storage[0], 1);
}
