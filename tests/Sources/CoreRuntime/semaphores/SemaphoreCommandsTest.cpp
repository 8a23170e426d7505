// Semaphores: the commands as method lines for the running process, against
// owners set directly in the root's table for other processes; waiting with
// a time-out while another thread releases or its owner ends; names that
// differ in accents; the change counter and the reuse of a cleared entry.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZSemaphore.h"

using interp_test::Harness;
using ovak::VString;

namespace {

constexpr int32_t kOtherProcess = 99;

V8ZSemaphoreList& List(Harness& h) { return *V8ZSemaphoreList::GetForRoot(&h.Root()); }

// A harness whose root starts with an empty table (a root at the address
// of an earlier one must not see that one's semaphores).
struct FreshHarness : Harness {
    FreshHarness() { V8ZSemaphoreList::ForgetRoot(&Root()); }
    ~FreshHarness() { V8ZSemaphoreList::ForgetRoot(&Root()); }
};

}  // namespace

TEST(Semaphores, TakingReleasingAndChecking)
{
    FreshHarness h;
    ASSERT_EQ(h.Run("v1:=Take semaphore(\"s\")\nv2:=Take semaphore(\"s\")\nvC:=Check sema(\"s\")\n"
                    "Release semaphore(\"s\")\nvC2:=Check sema(\"s\")"),
              0);
    EXPECT_FALSE(h.Bool("v1"));   // taken by this process
    EXPECT_FALSE(h.Bool("v2"));   // taken again by its owner
    EXPECT_TRUE(h.Bool("vC"));
    EXPECT_FALSE(h.Bool("vC2"));

    ASSERT_TRUE(List(h).SetSemaphore(VString("held"), kOtherProcess));
    ASSERT_EQ(h.Run("v3:=Take semaphore(\"held\")\nRelease semaphore(\"held\")\nvC3:=Check sema(\"held\")"), 0);
    EXPECT_TRUE(h.Bool("v3"));    // another process holds it
    EXPECT_TRUE(h.Bool("vC3"));   // a release by a non-owner does nothing
    int32_t owner = 0;
    EXPECT_TRUE(List(h).GetSemaphoreOwner(VString("held"), owner));
    EXPECT_EQ(owner, kOtherProcess);
}

TEST(Semaphores, LocalAndGlobalNamesShareTheTableOfALocalDatabase)
{
    FreshHarness h;
    ASSERT_TRUE(List(h).SetSemaphore(VString("lock"), kOtherProcess));
    ASSERT_EQ(h.Run("v1:=Take semaphore(\"$lock\")\nvC:=Check sema(\"$lock\")"), 0);
    EXPECT_TRUE(h.Bool("v1"));
    EXPECT_TRUE(h.Bool("vC"));
    VString stored;
    EXPECT_EQ(sema_GetRangeFromDecoratedName(VString("$lock"), stored), eSemaphoreRange_Local);
    EXPECT_EQ(stored.ToStdString(), "lock");
    EXPECT_EQ(sema_GetRangeFromDecoratedName(VString(""), stored), eSemaphoreRange_Global);
}

TEST(Semaphores, WaitingAcquiresOnceTheOwnerReleases)
{
    FreshHarness h;
    ASSERT_TRUE(List(h).SetSemaphore(VString("w"), kOtherProcess));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)List(h).ClearSemaphore(VString("w"), kOtherProcess);
    });
    // 600 ticks: ten seconds, far more than the release needs.
    ASSERT_EQ(h.Run("v1:=Take semaphore(\"w\";600)"), 0);
    releaser.join();
    EXPECT_FALSE(h.Bool("v1"));
    int32_t owner = 0;
    EXPECT_TRUE(List(h).GetSemaphoreOwner(VString("w"), owner));
    EXPECT_EQ(owner, 1);
}

TEST(Semaphores, WaitingTimesOutWhileTheOwnerKeepsIt)
{
    FreshHarness h;
    ASSERT_TRUE(List(h).SetSemaphore(VString("t"), kOtherProcess));
    ASSERT_EQ(h.Run("v1:=Take semaphore(\"t\";1)\nv2:=Take semaphore(\"t\";-5)"), 0);
    EXPECT_TRUE(h.Bool("v1"));
    EXPECT_TRUE(h.Bool("v2"));
}

TEST(Semaphores, TheEndOfTheOwnerFreesItsSemaphoresAndWakesWaiters)
{
    V8ZSemaphoreList list;
    ASSERT_TRUE(list.SetSemaphore(VString("a"), 5));
    ASSERT_TRUE(list.SetSemaphore(VString("b"), 5));
    ASSERT_TRUE(list.SetSemaphore(VString("c"), 6));
    bool acquired = false;
    std::thread waiter([&] { acquired = list.SetSemaphoreWithTimeout(VString("a"), 7, 10000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    list.AbortSemaphoresByOwner(5);
    waiter.join();
    EXPECT_TRUE(acquired);
    std::vector<VString> names;
    list.GetSemaphoreNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToStdString(), "a");
    EXPECT_EQ(names[1].ToStdString(), "c");
    int32_t owner = 0;
    EXPECT_TRUE(list.GetSemaphoreOwner(VString("a"), owner));
    EXPECT_EQ(owner, 7);
}

TEST(Semaphores, NamesDifferingInAccentsAreDistinct)
{
    V8ZSemaphoreList list;
    ASSERT_TRUE(list.SetSemaphore(VString("caf\xC3\xA9"), 1));
    EXPECT_TRUE(list.SetSemaphore(VString("cafe"), 2));
    int32_t owner = 0;
    EXPECT_TRUE(list.GetSemaphoreOwner(VString("cafe"), owner));
    EXPECT_EQ(owner, 2);
}

TEST(Semaphores, ChangeCounterAndReuse)
{
    V8ZSemaphoreList list;
    const int32_t start = list.GetChangeCounter();
    ASSERT_TRUE(list.SetSemaphore(VString("x"), 1));
    EXPECT_TRUE(list.SetSemaphore(VString("x"), 1));   // no count for the owner's second set
    EXPECT_EQ(list.GetChangeCounter(), start + 1);
    EXPECT_FALSE(list.ClearSemaphore(VString("x"), 2));
    EXPECT_FALSE(list.ClearSemaphore(VString("none"), 1));
    EXPECT_EQ(list.GetChangeCounter(), start + 3);
    EXPECT_TRUE(list.ClearSemaphore(VString("x"), 1));
    // The cleared entry is reused for the next one, new again.
    ASSERT_TRUE(list.SetSemaphore(VString("y"), 3));
    EXPECT_FALSE(list.SetSemaphore(VString("y"), 4));
    int32_t owner = 0;
    EXPECT_FALSE(list.GetSemaphoreOwner(VString("x"), owner));
    EXPECT_EQ(owner, 0);
}

TEST(Semaphores, ASignalWakesAWaiterAndStaysSet)
{
    ovak::VRefPtr<V8ZSemaphore> semaphore;
    semaphore.Adopt(new V8ZSemaphore(-1));
    bool woken = false;
    std::thread waiter([&] { woken = semaphore->WaitSignaled(10000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    semaphore->Signal();
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_TRUE(semaphore->WaitSignaled(0));
    ovak::VRefPtr<V8ZSemaphore> other;
    other.Adopt(new V8ZSemaphore(-1));
    EXPECT_FALSE(other->WaitSignaled(5));
}
