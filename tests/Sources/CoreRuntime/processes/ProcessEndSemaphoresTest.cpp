// A process that ends while holding semaphores gives them up: the owner's
// entries leave its database's table, other owners' stay. And a language
// root that goes away takes its table with it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZSemaphore.h"

using interp_test::Harness;
using namespace ovak;

namespace {

std::atomic<bool> gEnd{false};
std::atomic<int32_t> gHolder{0};
V8ZSemaphoreList* gList = nullptr;
VDBLanguageContext* gContext = nullptr;

// Runs in the context given, takes two semaphores and waits to be let go.
void HoldSemaphores(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    inProcess->SetLanguageContext(gContext);
    if (gList->SetSemaphore(VString("one"), inProcess->GetNumber()) &&
        gList->SetSemaphore(VString("two"), inProcess->GetNumber()))
        gHolder = inProcess->GetNumber();
    while (!gEnd.load())
        VTaskMgr::YieldNow();
}

bool pes_RunUntil(bool (*inDone)(), int inMs = 10000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (!inDone() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return inDone();
}

}  // namespace

TEST(ProcessEndSemaphores, AnEndingProcessReleasesWhatItHolds)
{
    Harness h;
    V8ZSemaphoreList::ForgetRoot(&h.Root());
    gList = V8ZSemaphoreList::GetForRoot(&h.Root());
    gContext = &h.Context();
    gEnd = false;
    gHolder = 0;
    ASSERT_TRUE(gList->SetSemaphore(VString("kept"), 99));

    const int32_t number = New8ZTask(&HoldSemaphores, 0, VString("holder"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(number, 0);
    ASSERT_TRUE(pes_RunUntil([] { return gHolder.load() != 0; }));
    int32_t owner = 0;
    EXPECT_TRUE(gList->GetSemaphoreOwner(VString("one"), owner));
    EXPECT_EQ(owner, number);

    gEnd = true;
    ASSERT_TRUE(pes_RunUntil([] { return !HasActive8ZTasks(); }));
    EXPECT_FALSE(gList->GetSemaphoreOwner(VString("one"), owner));
    EXPECT_FALSE(gList->GetSemaphoreOwner(VString("two"), owner));
    EXPECT_TRUE(gList->GetSemaphoreOwner(VString("kept"), owner));
    EXPECT_EQ(owner, 99);
    ASSERT_EQ(h.Run("vFree:=Take semaphore(\"one\")"), 0);
    EXPECT_FALSE(h.Bool("vFree"));   // taken at once: nobody holds it any more
}

TEST(ProcessEndSemaphores, ADestroyedRootTakesItsTableAlong)
{
    auto root = std::make_unique<VDBLanguageRoot>(nullptr);
    VDBLanguageRoot* address = root.get();
    V8ZSemaphoreList* list = V8ZSemaphoreList::GetForRoot(address);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->SetSemaphore(VString("left over"), 3));
    root.reset();
    // Only the address is used: a root made there later starts with an empty table.
    V8ZSemaphoreList* later = V8ZSemaphoreList::GetForRoot(address);
    ASSERT_NE(later, nullptr);
    int32_t owner = 0;
    EXPECT_FALSE(later->GetSemaphoreOwner(VString("left over"), owner));
    V8ZSemaphoreList::ForgetRoot(address);
}
