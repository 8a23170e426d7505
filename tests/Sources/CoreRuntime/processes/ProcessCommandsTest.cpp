// The process commands as method lines, run from the main task while
// cooperative processes of the scheduler wait: numbers, names and states of
// live, ended and never-used process numbers, finding by name, counts, and
// the properties read back through output parameters.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"

using interp_test::Harness;
using namespace ovak;

namespace {

class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
const auto* sEnv = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

std::atomic<bool> gRelease{false};

void WaitForRelease(V8ZTaskConcrete*, IRefCountable*)
{
    while (!gRelease.load())
        VTaskMgr::YieldNow();
}

bool RunUntilIdle(int inMs = 10000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

}  // namespace

TEST(ProcessCommands, LiveEndedAndUnusedProcessNumbers)
{
    gRelease = false;
    const int32_t number = New8ZTask(&WaitForRelease, 0, VString("waiting one"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(number, 0);
    scanprocess(true, true);   // let it start
    Harness h;
    ASSERT_EQ(h.Run("vFound:=Find process by name(\"waiting one\")\nvNone:=Find process by name(\"nobody\")\n"
                    "vHigh:=Count of processes\nvSelf:=Current process number\nvUsers:=Connected user count\n"
                    "vStopped:=Is process stopped"),
              0);
    EXPECT_EQ(h.Real("vFound"), number);
    EXPECT_EQ(h.Real("vNone"), 0);
    EXPECT_GE(h.Real("vHigh"), number);
    EXPECT_EQ(h.Real("vSelf"), 0);   // the main task runs no process
    EXPECT_EQ(h.Real("vUsers"), 1);
    EXPECT_FALSE(h.Bool("vStopped"));

    const std::string n = std::to_string(number);
    ASSERT_EQ(h.Run("vState:=Process state(" + n + ")\nvZero:=Process state(0)\nvFar:=Process state(" +
                    std::to_string(number + 1000) + ")\nGet process information(" + n +
                    ";vName;vInfoState;vTime;vMode;vID;vType)\nvMode2:=True\nGet process information(" + n +
                    ";vName2;vInfoState2;vTime2;vMode2)"),
              0);
    EXPECT_EQ(h.Real("vState"), 0);
    EXPECT_EQ(h.Real("vZero"), -100);
    EXPECT_EQ(h.Real("vFar"), -100);
    EXPECT_EQ(h.Text("vName"), "waiting one");
    EXPECT_EQ(h.Real("vInfoState"), 0);
    EXPECT_EQ(h.Real("vType"), 4);
    EXPECT_GT(h.Real("vID"), 0);
    EXPECT_TRUE(h.Bool("vMode2"));   // a boolean receives the visible flag

    gRelease = true;
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(h.Run("vState:=Process state(" + n + ")\nGet process information(" + n + ";vName;vInfoState;vTime)"), 0);
    EXPECT_EQ(h.Real("vState"), -1);
    EXPECT_EQ(h.Real("vInfoState"), -1);
    EXPECT_EQ(h.Text("vName"), "waiting one");
}

namespace {

// What a process saw of its time slice when it took up work with the run
// token (as a web process does after waiting for a message without it).
struct SliceSeen {
    std::atomic<bool> fDone{false};
    int64_t fKeptTimer = 0, fRunningTimer = 0;        // a slice still running
    int64_t fBefore = 0, fStart = 0, fNewTimer = 0;   // a slice over
    int32_t fSliceMs = 0;
};
SliceSeen gSlice;

void TakeUpWorkAfterSlices(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    processinfo* record = scheduler->GetRecord(inProcess->GetNumber());
    gSlice.fSliceMs = int32_t(int64_t(record->fTimeSlice) * 1000 / 60);
    SetProcessTimer(VTaskMgr::GetMilliseconds() + 600000);
    gSlice.fRunningTimer = gProcessTimer;
    scheduler->BeginTurnFromTokenLine();
    gSlice.fKeptTimer = gProcessTimer;
    // Well over, not a millisecond ago: the slice test reads a coarse clock
    // that may lag the fine one by more than a tick on a loaded machine.
    SetProcessTimer(VTaskMgr::GetMilliseconds() - 1000);
    gSlice.fBefore = VTaskMgr::GetMilliseconds();
    scheduler->BeginTurnFromTokenLine();
    gSlice.fStart = record->fLastStartMs;
    gSlice.fNewTimer = gProcessTimer;
    gSlice.fDone = true;
}

}   // namespace

// A process that takes up work holding the run token keeps a slice still
// running, and begins one of its own when the one set before is over: its
// next line then goes on rather than waiting at its gate for a turn.
TEST(ProcessTurns, WorkTakenUpAfterTheSliceIsOverBeginsASliceOfItsOwn)
{
    const int32_t number =
        New8ZTask(&TakeUpWorkAfterSlices, 0, VString("slice taker"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(number, 0);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_TRUE(gSlice.fDone.load());
    EXPECT_EQ(gSlice.fKeptTimer, gSlice.fRunningTimer);
    EXPECT_GE(gSlice.fStart, gSlice.fBefore);
    EXPECT_EQ(gSlice.fNewTimer, gSlice.fStart + gSlice.fSliceMs);
    EXPECT_GT(gSlice.fSliceMs, 0);
}
