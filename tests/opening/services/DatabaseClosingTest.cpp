// Closing the database on real processes: processes that end when asked
// let the close succeed and the services stop; one that ignores the abort
// makes it fail after the deadline without closing the database; a dialog
// holding the quit back extends the wait; the exit method runs once in a
// process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/services/V8ZDatabaseClosing.h"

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

// Processes of the tests that reached their first line, and that ended.
std::atomic<int> gStarted{0};
std::atomic<int> gEnded{0};

bool AnyProcessAlive()
{
    for (int32_t n = 1; n <= GetGreatest8ZTaskID(); ++n) {
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(n));
        if (process && process->IsAlive())
            return true;
    }
    return false;
}

// Services whose tick clock is the real one plus fStep more ticks at each
// reading (one reading per pass of the waiting loop), so that a deadline
// passes quickly where a test waits for it.
class TestServices : public IV8ZClosingServices {
public:
    uint32_t GetTicks() override
    {
        fOffset += fStep;
        fTicks = IV8ZClosingServices::GetTicks() + fOffset;
        // The dialog goes once its time has come and the processes ended.
        if (fDialogUntil != 0 && fTicks >= fDialogUntil && !AnyProcessAlive()) {
            countDialPendantQuit = 0;
            fDialogUntil = 0;
            fStep = 0;   // from now on the real clock
        }
        return fTicks;
    }
    bool IsDatabaseOpen() override { return true; }
    std::atomic<bool>& ExitMethodRunning() override { return fExitRunning; }
    int32_t GetStartupStatus() override { return 2; }
    void RunExitMethod() override
    {
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        fExitProcess = process != nullptr ? process->GetName().ToStdString() : "none";
        fExitType = process != nullptr ? process->GetType() : 0;
        fExitQuitFlag = quit.load();
        ++fExitRuns;
    }
    void StopCooperativeExecutorTasks() override { fSteps.push_back("bridge"); }
    void TellDatabaseWillClose() override { fSteps.push_back("willclose"); }
    void CloseDatabase() override { fSteps.push_back("close"); }
    void CheckQuitMode(bool inOK) override { fSteps.push_back(inOK ? "ok" : "failed"); }

    uint32_t fTicks = IV8ZClosingServices::GetTicks();
    uint32_t fOffset = 0;
    uint32_t fStep = 20;
    uint32_t fDialogUntil = 0;   // the dialog holding the quit goes at this tick
    std::atomic<bool> fExitRunning{false};
    std::string fExitProcess;
    int32_t fExitType = 0;
    bool fExitQuitFlag = true;
    int fExitRuns = 0;
    std::vector<std::string> fSteps;
};


// Ends at its next line once asked to abort.
void Obedient(V8ZTaskConcrete* inTask, IRefCountable*)
{
    ++gStarted;
    while (!inTask->GetTask()->IsDying())
        VTaskMgr::YieldNow();
    ++gEnded;
}

std::atomic<bool> gLetStubbornGo{false};

// Ignores abort requests until released.
void Stubborn(V8ZTaskConcrete*, IRefCountable*)
{
    while (!gLetStubbornGo.load())
        VTaskMgr::YieldNow();
}

// Lets the new processes reach their first line.
void WaitStarted(int inCount)
{
    int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (gStarted.load() < inCount && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_EQ(gStarted.load(), inCount);
}

void Cleanup()
{
    gLetStubbornGo = true;
    int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_TRUE(KillAll8ZTasks(5000));
    scanprocess(false, true);
    gLetStubbornGo = false;
    quit = false;
    quitglobal = false;
    okkillpremieretache = false;
    countDialPendantQuit = 0;
    gStarted = 0;
    gEnded = 0;
}

TEST(DatabaseClosing, ProcessesThatEndLetTheCloseSucceedAndRunTheExitMethodOnce)
{
    TestServices services;
    services.fStep = 0;   // the real clock: the processes have their 13 seconds
    ASSERT_GT(New8ZTask(&Obedient, 0, VString("one"), 4, nullptr, nullptr, nullptr), 0);
    ASSERT_GT(New8ZTask(&Obedient, 0, VString("two"), 4, nullptr, nullptr, nullptr), 0);
    WaitStarted(2);
    EXPECT_TRUE(CloseDatabaseAndProcesses(services));
    EXPECT_FALSE(HasActive8ZTasks());
    EXPECT_EQ(services.fExitRuns, 1);
    EXPECT_EQ(services.fExitProcess, "$xx");
    EXPECT_EQ(services.fExitType, -16);
    EXPECT_FALSE(services.fExitQuitFlag);   // quit is held back while it runs
    EXPECT_FALSE(services.fExitRunning.load());
    EXPECT_EQ(services.fSteps, (std::vector<std::string>{"bridge", "willclose", "ok", "close", "ok"}));
    EXPECT_TRUE(quit.load());
    Cleanup();
}

TEST(DatabaseClosing, ProcessIgnoringAbortMakesTheCloseFailAndIsAskedToFreeze)
{
    TestServices services;
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&Stubborn, 0, VString("stubborn"), 4, nullptr, nullptr, &number));
    ASSERT_GT(number, 0);
    uint32_t start = services.fTicks;
    EXPECT_FALSE(CloseDatabaseAndProcesses(services));
    EXPECT_GT(services.fTicks - start, kTicksBeforeGivingUp);   // it waited for the deadline
    EXPECT_FALSE(quit.load());
    EXPECT_EQ(services.fSteps, (std::vector<std::string>{"bridge", "willclose", "failed", "failed"}));
    // It was asked to freeze; wake it so that it can end.
    VRefPtr<V8ZTaskConcrete> stubborn = AdoptRef(Get8ZTask(number));
    ASSERT_TRUE(stubborn);
    EXPECT_TRUE(stubborn->IsAlive());
    stubborn->ClearAskToFreeze();
    Cleanup();
}

TEST(DatabaseClosing, DialogHoldingTheQuitExtendsTheWaitPastTheDeadline)
{
    ASSERT_GT(New8ZTask(&Obedient, 0, VString("one"), 4, nullptr, nullptr, nullptr), 0);
    WaitStarted(1);
    // The dialog opens while the exit method runs.
    class WithDialog : public TestServices {
    public:
        void RunExitMethod() override
        {
            TestServices::RunExitMethod();
            countDialPendantQuit = 1;
        }
    } withDialog;
    withDialog.fDialogUntil = withDialog.fTicks + 3 * kTicksBeforeGivingUp;
    uint32_t start = withDialog.fTicks;
    bool closed = CloseDatabaseAndProcesses(withDialog);
    EXPECT_TRUE(closed);
    EXPECT_GE(withDialog.fTicks - start, 3 * kTicksBeforeGivingUp);
    EXPECT_EQ(countDialPendantQuit.load(), 0);
    Cleanup();
}

TEST(DatabaseClosing, ExitMethodAlreadyRunningIsNotRunAgain)
{
    TestServices services;
    services.fExitRunning = true;
    CallExitProc(services);
    EXPECT_EQ(services.fExitRuns, 0);
    services.fExitRunning = false;
    CallExitProc(services);
    EXPECT_EQ(services.fExitRuns, 1);
    Cleanup();
}

TEST(DatabaseClosing, AbortTaskAnswersWhetherTheProcessExists)
{
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&Obedient, 0, VString("one"), 4, nullptr, nullptr, &number));
    WaitStarted(1);
    EXPECT_TRUE(aborttask_async(number));
    aborttask(number);
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    EXPECT_TRUE(!process || !process->IsAlive());
    EXPECT_FALSE(aborttask_async(999));
    Cleanup();
}

}  // namespace
