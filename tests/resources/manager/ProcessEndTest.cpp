// Listeners of real language processes: what a process asked to hear goes
// with it when it ends, so that a later process given the same number hears
// only what it asked for itself.
#include <atomic>

#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

constexpr uint32_t kOldType = Code("POLD");
constexpr uint32_t kOwnType = Code("POWN");

std::atomic<int> gOldHeard{0};
std::atomic<int> gOwnHeard{0};
std::atomic<bool> gMayCheck{false};

void OldHeard(uint32_t, int32_t, int16_t) { ++gOldHeard; }
void OwnHeard(uint32_t, int32_t, int16_t) { ++gOwnHeard; }

void ListenAndEnd(V8ZTaskConcrete*, IRefCountable*) { AddListener(kOldType, &OldHeard); }

void ListenThenCheck(V8ZTaskConcrete*, IRefCountable*)
{
    AddListener(kOwnType, &OwnHeard);
    while (!gMayCheck)
        VTaskMgr::YieldNow();
    CheckResMessages();
    DelListener(kOwnType, &OwnHeard);
}

bool RunUntilIdle()
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 60000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

TEST(ResourceListenersOfProcesses, AReusedProcessNumberGetsNoListenerOfTheEndedProcess)
{
    if (V8ZTaskManager::Get() == nullptr) {
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
    int32_t first = 0;
    ASSERT_TRUE(New8ZTask(&ListenAndEnd, 0, VString("first"), 4, nullptr, nullptr, &first));
    ASSERT_TRUE(RunUntilIdle());

    gMayCheck = false;
    int32_t second = 0;
    ASSERT_TRUE(New8ZTask(&ListenThenCheck, 0, VString("second"), 4, nullptr, nullptr, &second));
    // The lowest free number is given again: the case this guards.
    ASSERT_EQ(second, first);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 60000;
    while (resdetail::CountPendingMessages(second) == 0 && VTaskMgr::GetMilliseconds() < deadline) {
        NotifyResChanged(kOwnType, 1, kResChange_Added);   // once the second process listens
        scanprocess(false, true);
    }
    ASSERT_EQ(resdetail::CountPendingMessages(second), 1u);
    NotifyResChanged(kOldType, 2, kResChange_Added);
    EXPECT_EQ(resdetail::CountPendingMessages(second), 1u) << "the ended process's listener is still heard";
    gMayCheck = true;
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gOldHeard, 0);
    EXPECT_EQ(gOwnHeard, 1);
    EXPECT_EQ(resdetail::CountPendingMessages(second), 0u);
}

}   // namespace
}   // namespace ovak::restest
