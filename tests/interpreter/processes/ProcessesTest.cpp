// Language processes on the cooperative scheduler: turns, abort requests,
// process numbers, the process list, preemptive launching, workers, the
// scheduler settings, event queues and the headless error display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/processes/V8ZEventQueue.h"
#include "interpreter/processes/V8ZLanguageContextRenewal.h"
#include "interpreter/processes/V8ZProcessContextHook.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "values/context/VMethodInfo.h"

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

// Runs scheduler passes until no process is left or the time is up.
bool RunUntilIdle(int inMs = 10000)
{
    int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

std::vector<std::string> gLines;   // written only by cooperative processes and the main task

int gArrived = 0;   // processes of the interleaving test that have had a turn

void WriteLines(V8ZTaskConcrete* inTask, IRefCountable*)
{
    std::string name = inTask->GetName().ToStdString();
    // A new process joins the rotation once its thread is ready, which on a
    // busy machine can be after the other one's first turns: both wait for
    // each other before they write.
    ++gArrived;
    while (gArrived < 2)
        VTaskMgr::YieldNow();
    for (int i = 1; i <= 3; ++i) {
        gLines.push_back(name + std::to_string(i));
        VTaskMgr::YieldNow();
    }
}

TEST(Processes, CooperativeProcessesInterleaveLineByLine)
{
    gLines.clear();
    gArrived = 0;
    ASSERT_GT(New8ZTask(&WriteLines, 0, VString("A"), 4, uint32_t(0), nullptr, nullptr), 0);
    ASSERT_GT(New8ZTask(&WriteLines, 0, VString("B"), 4, uint32_t(0), nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilIdle());
    // Each yield hands the turn to the other process: the lines alternate,
    // each process's in order, whichever wrote first.
    ASSERT_EQ(gLines.size(), 6u);
    const char first = gLines[0][0];
    const char second = first == 'A' ? 'B' : 'A';
    std::vector<std::string> expected;
    for (int i = 1; i <= 3; ++i) {
        expected.push_back(std::string(1, first) + std::to_string(i));
        expected.push_back(std::string(1, second) + std::to_string(i));
    }
    EXPECT_EQ(gLines, expected);
}

// A bridge whose processes have a context (any non-null marker).
struct FakeBridge : IV8ZLanguageBridge {
    VDBLanguageContext* CreateContexts(V8ZTaskConcrete*, VTaskStartupOptions*) override
    {
        return reinterpret_cast<VDBLanguageContext*>(&fMarker);
    }
    int16_t ExecuteProjectMethod(VDBLanguageContext*, VMethodInfo*, IRefCountable*) override
    {
        return fOnMethod ? fOnMethod() : 0;
    }
    std::function<int16_t()> fOnMethod;
    int fMarker = 0;
};

struct StBridge {
    explicit StBridge(IV8ZLanguageBridge* inBridge) : fPrevious(SetLanguageBridge(inBridge)) {}
    ~StBridge() { SetLanguageBridge(fPrevious); }
    IV8ZLanguageBridge* fPrevious;
};

V8ZDatabase* FakeDatabase()
{
    static int sDatabase = 0;
    return reinterpret_cast<V8ZDatabase*>(&sDatabase);   // only tested against null
}

std::atomic<int32_t> gVictim{0};
int gVictimLines = 0;
VError gVictimError = VE_OK;

void VictimBody(V8ZTaskConcrete* inTask, IRefCountable*)
{
    // Enough lines for the killer to get its turn on a loaded machine; the
    // abort ends the loop long before.
    for (int line = 0; line < 100000; ++line) {
        inTask->CheckThingsToDo();   // between statements
        if (VErrorContext::Current().GetLastErrorCode() != VE_OK) {
            gVictimError = VErrorContext::Current().GetLastErrorCode();
            return;
        }
        ++gVictimLines;
        VTaskMgr::YieldNow();
    }
}

int gLinesAtAbort = 0;

void KillerBody(V8ZTaskConcrete*, IRefCountable*)
{
    VTaskMgr::YieldNow();
    VRefPtr<V8ZTaskConcrete> victim = AdoptRef(Get8ZTask(gVictim.load()));
    ASSERT_TRUE(victim);
    gLinesAtAbort = gVictimLines;
    victim->Abort();
}

TEST(Processes, AbortRequestEndsAnotherProcessAtItsNextLine)
{
    FakeBridge bridge;
    StBridge installed(&bridge);
    gVictimLines = 0;
    gVictimError = VE_OK;
    gLinesAtAbort = -1;
    // Both have started (the victim with its context) before either turns on.
    auto options = AdoptRef(
        new VTaskStartupOptions(kTaskOpt_CreateLanguageContexts | kTaskOpt_WaitForStart, FakeDatabase()));
    gVictim = New8ZTask(&VictimBody, 0, VString("victim"), 4, options.Get(), nullptr, nullptr, nullptr);
    ASSERT_GT(gVictim.load(), 0);
    ASSERT_GT(New8ZTask(&KillerBody, 0, VString("killer"), 4, uint32_t(kTaskOpt_WaitForStart), nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gVictimError, Make8ZLanguageError(k8ZErrorAbortedProcess));
    // The request is served at the victim's next line after the killer's turn.
    ASSERT_GE(gLinesAtAbort, 0);
    EXPECT_LE(gVictimLines - gLinesAtAbort, 1);
}

std::atomic<int> gRelease[8];

void WaitForRelease(V8ZTaskConcrete* inTask, IRefCountable*)
{
    while (gRelease[inTask->GetNumber()].load() == 0 && !inTask->GetTask()->IsDying())
        VTaskMgr::YieldNow();
}

void RunUntil(const std::function<bool()>& inDone)
{
    int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (!inDone() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
}

// The numbers of the live processes, as the process walk visits them.
std::vector<int32_t> WalkedNumbers()
{
    std::vector<int32_t> numbers;
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next())
        numbers.push_back(it.GetTask()->GetNumber());
    return numbers;
}

std::atomic<bool> gRanFromThread{false};

void NoteRan(V8ZTaskConcrete*, IRefCountable*) { gRanFromThread.store(true); }

// A thread that is no task (a server's connection thread making a web
// process for its request) starts a cooperative process at once: the
// process runs while the main task waits without a pass of the scheduler.
TEST(Processes, AProcessMadeByAThreadThatIsNoTaskStartsWithoutAPassOfTheMainTask)
{
    ASSERT_TRUE(RunUntilIdle());
    gRanFromThread.store(false);
    int32_t number = 0;
    std::thread maker([&] { number = New8ZTask(&NoteRan, 0, VString("made"), 4, uint32_t(0), nullptr, nullptr); });
    maker.join();
    ASSERT_GT(number, 0);
    {
        StReleaseRunToken released;   // the main task waits, running no pass
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!gRanFromThread.load() && VTaskMgr::GetMilliseconds() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gRanFromThread.load());
    ASSERT_TRUE(RunUntilIdle());
}

TEST(Processes, NumbersAreReusedAndDeadNamesKept)
{
    ASSERT_TRUE(RunUntilIdle());
    for (auto& r : gRelease)
        r = 0;
    std::vector<int32_t> numbers;
    for (int i = 1; i <= 5; ++i) {
        VString name("P");
        name.AppendLong(i);
        numbers.push_back(New8ZTask(&WaitForRelease, 0, name, 4, uint32_t(0), nullptr, nullptr));
    }
    ASSERT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    gRelease[3] = 1;
    gRelease[5] = 1;
    RunUntil([] { return CountActive8ZTasks() == 3; });
    gRelease[3] = 0;   // for the process that takes number 3 again
    uint32_t id = 0;
    EXPECT_EQ(New8ZTask(&WaitForRelease, 0, VString("Q"), 4, uint32_t(0), nullptr, &id), 3);
    VString name;
    GetTaskName(5, name);
    EXPECT_TRUE(name.IsEmpty()) << "a process that died at the end of the table leaves no name";
    EXPECT_EQ(GetGreatest8ZTaskID(), 4);
    VRefPtr<V8ZTaskConcrete> q = AdoptRef(Get8ZTaskByUniqueID(id));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->GetNumber(), 3);
    // The walk visits the reused number in its place, and not the dead 5.
    EXPECT_EQ(WalkedNumbers(), (std::vector<int32_t>{1, 2, 3, 4}));
    gRelease[2] = 1;
    RunUntil([] {
        VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(2));
        return !p;
    });
    EXPECT_EQ(Get8ZTask(2), nullptr);
    GetTaskName(2, name);
    EXPECT_EQ(name.ToStdString(), "P2") << "a dead process inside the table keeps its name";
    EXPECT_EQ(WalkedNumbers(), (std::vector<int32_t>{1, 3, 4}));
    // A walk holds its process: one that ends meanwhile is still readable,
    // and the walk goes on past it.
    V8ZTaskIterator it;
    ASSERT_NE(it.GetTask(), nullptr);
    EXPECT_EQ(it.GetTask()->GetNumber(), 1);
    gRelease[1] = 1;
    RunUntil([] { return CountActive8ZTasks() == 2; });
    EXPECT_EQ(it.GetTask()->GetName().ToStdString(), "P1");
    it.Next();
    ASSERT_NE(it.GetTask(), nullptr);
    EXPECT_EQ(it.GetTask()->GetNumber(), 3);
    for (auto& r : gRelease)
        r = 1;
    ASSERT_TRUE(RunUntilIdle());
}

TEST(Processes, ProcessListKeysInOrder)
{
    for (auto& r : gRelease)
        r = 0;
    int32_t n = New8ZTask(&WaitForRelease, 0, VString("listed"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(n, 0);
    VRefPtr<VJSONArray> list = AdoptRef(CreateProcessesJSONArray());
    ASSERT_EQ(list->GetCount(), 2u);
    VJSONObject* main = list->GetAt(0).GetObject();
    VJSONObject* process = list->GetAt(1).GetObject();
    const char* keys[] = {"name", "number", "ID", "visible", "systemID", "type", "state",
                          "cpuUsage", "cpuTime", "preemptive", "sessionID"};
    ASSERT_EQ(process->GetCount(), VIndex(std::size(keys)));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(process->GetNthName(VIndex(i))->ToStdString(), keys[i]);
    VString name;
    (void)main->GetPropertyAsString("name", name);
    EXPECT_EQ(name.ToStdString(), "Main");
    EXPECT_EQ(main->GetProperty("type").GetNumber(), -39);
    EXPECT_EQ(process->GetProperty("type").GetNumber(), 4);
    EXPECT_EQ(process->GetProperty("number").GetNumber(), n);
    EXPECT_TRUE(process->GetProperty("visible").IsTrue());
    for (auto& r : gRelease)
        r = 1;
    ASSERT_TRUE(RunUntilIdle());
}

struct FakeMethod : VMethodInfo {
    void GetName(VString& outName) const override { outName = "m"; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
};

std::atomic<int> gTurns{0};
std::atomic<bool> gStopCounting{false};

void CountTurns(V8ZTaskConcrete*, IRefCountable*)
{
    while (!gStopCounting.load()) {
        ++gTurns;
        VTaskMgr::YieldNow();
    }
}

TEST(Processes, PreemptiveMethodRunsOnItsOwnThreadWhileCooperativeOnesTurn)
{
    FakeBridge bridge;
    std::atomic<bool> onOwnThread{false};
    std::atomic<int> seenTurns{0};
    bridge.fOnMethod = [&]() -> int16_t {
        VTask* me = VTask::GetCurrent();
        onOwnThread = me != nullptr && me->IsPreemptive();
        int start = gTurns.load();
        int64_t deadline = VTaskMgr::GetMilliseconds() + 5000;
        while (gTurns.load() < start + 5 && VTaskMgr::GetMilliseconds() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seenTurns = gTurns.load() - start;
        gStopCounting = true;
        return 0;
    };
    StBridge installed(&bridge);
    gTurns = 0;
    gStopCounting = false;
    ASSERT_GT(New8ZTask(&CountTurns, 0, VString("counter"), 4, uint32_t(0), nullptr, nullptr), 0);
    auto method = AdoptRef(new FakeMethod);
    EXPECT_EQ(GetLaunchFlags(0x0F, true), 0x8Du);
    int32_t n = LaunchMethodTask(method.Get(), true, 0, VString("free"), 4, 0x0F, nullptr, nullptr);
    ASSERT_GT(n, 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(onOwnThread.load());
    EXPECT_GE(seenTurns.load(), 5);
}

TEST(Processes, PersistentWorkerRunsCallsInOrderAndStopsOnFirstError)
{
    auto method = AdoptRef(new FakeMethod);
    V8ZTaskManager* m = V8ZTaskManager::Get();
    VRefPtr<V8ZWorker> worker = AdoptRef(m->RetainWorkerOrCreatePersistent(VString("w"), method.Get()));
    ASSERT_TRUE(worker);
    std::vector<int> ran;
    auto post = [&](int inID, int16_t inResult) {
        auto msg = AdoptRef(new V8ZWorkerMessage(
            [&ran, inID, inResult](VDBLanguageContext*, VFormContext*) -> int16_t {
                ran.push_back(inID);
                return inResult;
            },
            false));
        worker->PostMessage(msg.Get());
    };
    post(1, 0);
    post(2, 0);
    post(3, -10);
    post(4, 0);
    worker->CreateTaskIfNecessary();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    m->ForgetAllWorkers();
}

TEST(Processes, PrivateWorkerProcessRunsOneCallAndEnds)
{
    FakeBridge bridge;
    int calls = 0;
    bridge.fOnMethod = [&]() -> int16_t { return int16_t(++calls * 0); };
    StBridge installed(&bridge);
    auto method = AdoptRef(new FakeMethod);
    ASSERT_GT(LaunchMethodTask(method.Get(), false, 0, VString("once"), 4, 0, nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(calls, 1);
}

TEST(Processes, SchedulerSettingsConvertBothWays)
{
    struct Row { int32_t fSetting; SchedulerValues fValues; } const rows[] = {
        {-3, {0, 256, 4096}}, {-2, {0, 0, 2048}}, {-1, {5, 0, 256}},
        {20 | 10 << 8 | 50 << 16, {20, 999, 10 * 256}},   // busy wait above idle maximum: the current one
        {7 | 40 << 8 | 3 << 16, {7, 3 * 256, 40 * 256}},
    };
    for (const Row& r : rows) {
        SchedulerValues v = ConvertSettingToSchedulerValues(r.fSetting, 999);
        EXPECT_EQ(v, r.fValues) << r.fSetting;
    }
    EXPECT_EQ(ConvertSchedulerValuesToSetting(0, 256, 4096), -3);
    EXPECT_EQ(ConvertSchedulerValuesToSetting(5, 0, 256), -1);
    EXPECT_EQ(ConvertSchedulerValuesToSetting(7, 3 * 256, 40 * 256), 7 | 40 << 8 | 3 << 16);
    EXPECT_EQ(ConvertSchedulerValuesToSetting(90, 0x7f00, 0x7f00), 20 | 100 << 8 | 100 << 16);
    EXPECT_EQ(GetSchedulerValueType({1, 2, 3}), 3);
}

TEST(Processes, EventQueueRules)
{
    V8ZEventQueue q;
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(q.Add(AdoptRef(new V8ZEvent(FourCC("mEvt"), kWhat_MouseDown, i)).Get()));
    EXPECT_EQ(q.GetCount(), 200u);
    VRefPtr<V8ZEvent> first = AdoptRef(q.Get(false, nullptr));
    EXPECT_EQ(first->GetMessage(), 1) << "the oldest user event was dropped";

    V8ZEventQueue w;
    EXPECT_TRUE(w.Add(AdoptRef(new V8ZEvent(FourCC("wEvt"), kWhat_Wheel)).Get()));
    EXPECT_FALSE(w.Add(AdoptRef(new V8ZEvent(FourCC("wEvt"), kWhat_Wheel)).Get()));

    V8ZEventQueue u;
    auto update = AdoptRef(new V8ZEvent(FourCC("dEvt"), kWhat_Update));
    (void)u.Add(AdoptRef(new V8ZEvent(FourCC("mEvt"), kWhat_MouseDown)).Get());
    (void)u.Add(AdoptRef(new V8ZEvent(FourCC("8zcm"), kWhat_Command)).Get());
    std::vector<int16_t> order;
    for (int i = 0; i < 3; ++i) {
        VRefPtr<V8ZEvent> e = AdoptRef(u.Get(true, update.Get()));
        order.push_back(e->GetWhat());
    }
    EXPECT_EQ(order, (std::vector<int16_t>{kWhat_Update, kWhat_MouseDown, kWhat_Command}));
}

TEST(Processes, HeadlessErrorLogsAndNeverBlocks)
{
    std::string dir = (std::filesystem::temp_directory_path() / "ovak_errlogXXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string logPath = std::string(dir) + "/errors.log";
    std::ofstream(logPath).close();
    ASSERT_TRUE(SetErrorLogFile(VString("errors.log"), VString(dir.c_str())));
    std::vector<std::string> intercepted;
    SetErrorDialogPresenter([&](const VString& inText, bool) { intercepted.push_back(inText.ToStdString()); });
    vThrowError(Make8ZLanguageError(-10508), VString("missing method"));
    EXPECT_FALSE(DisplayErrorDialog(nullptr));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_EQ(intercepted.size(), 1u);
    EXPECT_TRUE(DisplayErrorDialog(nullptr)) << "nothing left to show";
    SetErrorDialogPresenter(nullptr);
    std::stringstream log;
    log << std::ifstream(logPath).rdbuf();
    EXPECT_EQ(log.str().rfind("date: ", 0), 0u);
    EXPECT_NE(log.str().find("error: "), std::string::npos);
    EXPECT_TRUE(SetErrorLogFile(VString(), VString()));
}

void Trivial(V8ZTaskConcrete*, IRefCountable*) { VTaskMgr::YieldNow(); }

TEST(Processes, ManyProcessesLeaveNoThreads)
{
    ASSERT_TRUE(RunUntilIdle());
    VIndex before = VTaskMgr::GetTaskCount(false);
    for (int i = 0; i < 200; ++i) {
        ASSERT_GT(New8ZTask(&Trivial, 0, VString("t"), 4, uint32_t(0), nullptr, nullptr), 0);
        if (i % 20 == 19) {
            ASSERT_TRUE(RunUntilIdle());
        }
    }
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(VTaskMgr::GetTaskCount(false), before);
    (void)New8ZTask(&Trivial, 0, VString("t"), 4, uint32_t(0), nullptr, nullptr);
    EXPECT_EQ(GetGreatest8ZTaskID(), 1) << "the table shrinks once its processes are gone";
    ASSERT_TRUE(RunUntilIdle());
}

std::atomic<int32_t> gRuns{0};
void CountRun(V8ZTaskConcrete*, IRefCountable*) { ++gRuns; }

// Counts its start, then turns until it is killed.
void CountRunAndStay(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    ++gRuns;
    while (!inProcess->GetTask()->IsDying())
        VTaskMgr::YieldNow();
}

bool WaitForRuns(int32_t inRuns)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 5000;
    while (gRuns.load() < inRuns && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(false, true);
    return gRuns.load() >= inRuns;
}

// A process number is given again as soon as its process is dead, which
// can be before the scheduler has dropped that process's record (a killed
// process ends on its own, without a turn): the new process must still get
// its turns.
TEST(Processes, AReusedNumberRunsEvenBeforeTheDeadRecordIsDropped)
{
    ASSERT_TRUE(RunUntilIdle());
    gRuns = 0;
    for (int32_t round = 1; round <= 50; ++round) {
        const int32_t number = New8ZTask(&CountRunAndStay, 0, VString("again"), 4, uint32_t(0), nullptr, nullptr);
        ASSERT_EQ(number, 1) << "round " << round;
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
        ASSERT_TRUE(process);
        ASSERT_TRUE(WaitForRuns(round)) << "the process of round " << round << " never ran";
        process->GetTask()->Kill();
        ASSERT_TRUE(process->GetTask()->WaitForDeath(5000));
    }
    ASSERT_TRUE(RunUntilIdle());
}

// As the application quits: the processes killed then are looked up by no
// one afterwards, and the table lets go of them all the same (it holds
// their tasks, whose threads would otherwise stay unjoined to the end).
TEST(Processes, ProcessesKilledAtQuitAreForgotten)
{
    ASSERT_TRUE(RunUntilIdle());
    gRuns = 0;
    const int32_t first = New8ZTask(&CountRunAndStay, 0, VString("stays"), 4, uint32_t(0), nullptr, nullptr);
    const int32_t second = New8ZTask(&CountRunAndStay, 0, VString("stays"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(WaitForRuns(2));
    EXPECT_TRUE(KillAll8ZTasks(5000));
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    EXPECT_FALSE(manager->IsValidPID(first));
    EXPECT_FALSE(manager->IsValidPID(second));
}

// The same from inside a process: its children are created off the main
// task (their records wait for the next pass) and reuse one number.
std::atomic<int32_t> gChildrenStarted{0};
void SpawnChildren(V8ZTaskConcrete*, IRefCountable*)
{
    for (int32_t child = 1; child <= 50; ++child) {
        const int32_t number = New8ZTask(&CountRun, 0, VString("child"), 4, uint32_t(0), nullptr, nullptr);
        if (number <= 0)
            return;
        ++gChildrenStarted;
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 5000;
        while (gRuns.load() < child && VTaskMgr::GetMilliseconds() < deadline)
            VTaskMgr::YieldNow();
        if (gRuns.load() < child || !process)
            return;
        while (!process->GetTask()->IsDead() && VTaskMgr::GetMilliseconds() < deadline)
            VTaskMgr::YieldNow();
    }
}

TEST(Processes, ChildrenOfAProcessReuseNumbersAndAllRun)
{
    ASSERT_TRUE(RunUntilIdle());
    gRuns = 0;
    gChildrenStarted = 0;
    ASSERT_GT(New8ZTask(&SpawnChildren, 0, VString("parent"), 4, uint32_t(0), nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilIdle(20000));
    EXPECT_EQ(gChildrenStarted.load(), 50);
    EXPECT_EQ(gRuns.load(), 50);
}

}  // namespace

// ---- direct drawing and resizing: work the main task hands to a process

// Notes the process it ran in and what the main task would see meanwhile.
class DirectMessage : public VMessage {
public:
    int32_t fRanIn = -1;
    bool fBusyWhileRunning = false;
    bool fFreeWhileRunning = true;

protected:
    void DoExecute() override
    {
        V8ZTaskConcrete* current = GetCurrent8ZTask();
        fRanIn = current != nullptr ? current->GetNumber() : -1;
        fBusyWhileRunning = IsProcessEncoursUpdateOrGrow(fRanIn);
        fFreeWhileRunning = FreeForDirectUpdate(fRanIn, false);
    }
};

std::atomic<int32_t> gDirectFlag{0};
std::atomic<int> gAfterFlag{0};

void WaitOnFlagAllowingDirect(V8ZTaskConcrete* inTask, IRefCountable*)
{
    if (inTask->GetNumber() % 2 == 0)
        V8ZScheduler::Get()->SetDirectUpdateAllowedEvenIfWaitingForFlag(true);
    V8ZScheduler::Get()->WaitFlag(reinterpret_cast<int32_t*>(&gDirectFlag), 0);
    ++gAfterFlag;
}

TEST(Processes, DirectUpdatesRunInTheOwnerProcessAndRespectTheirBlocks)
{
    ASSERT_TRUE(RunUntilIdle());
    for (auto& r : gRelease)
        r = 0;
    const int32_t computing = New8ZTask(&WaitForRelease, 0, VString("computing"), 4, uint32_t(0), nullptr, nullptr);
    ASSERT_GT(computing, 0);
    RunUntil([&] { return FreeForDirectUpdate(computing, false); });
    ASSERT_TRUE(FreeForDirectUpdate(computing, false));
    EXPECT_FALSE(FreeForDirectUpdate(99, false)) << "no record, no direct update";

    const int32_t globalBefore = noDirectUpdate;
    auto message = AdoptRef(new DirectMessage);
    ASSERT_TRUE(RunDirectMessageInProcess(computing, message.Get()));
    EXPECT_EQ(message->fRanIn, computing) << "the owner runs its own window's work";
    EXPECT_TRUE(message->fBusyWhileRunning);
    EXPECT_FALSE(message->fFreeWhileRunning) << "a second request is refused while one is under way";
    EXPECT_FALSE(IsProcessEncoursUpdateOrGrow(computing));
    EXPECT_EQ(noDirectUpdate, globalBefore);

    // Blocks: program-wide and per process, each lifted by its allow.
    struct Block {
        const char* fName;
        int32_t fNumber;
    };
    for (const Block& b : {Block{"program-wide", -1}, Block{"the process", computing}}) {
        SCOPED_TRACE(b.fName);
        SetDirectUpdate(b.fNumber, false);
        EXPECT_FALSE(FreeForDirectUpdate(computing, false));
        SetDirectUpdate(b.fNumber, true);
        EXPECT_TRUE(FreeForDirectUpdate(computing, false));
        SetDirectUpdate(b.fNumber, true);   // an allow never goes below 0
        SetDirectUpdate(b.fNumber, false);
        EXPECT_FALSE(FreeForDirectUpdate(computing, false));
        SetDirectUpdate(b.fNumber, true);
    }

    // A process waiting on a flag is free only when it allows it; the work
    // runs in it and its wait goes on until the flag changes.
    gDirectFlag = 0;
    gAfterFlag = 0;
    int32_t refusing = 0;
    int32_t allowing = 0;
    for (int i = 0; i < 2; ++i) {
        const int32_t n = New8ZTask(&WaitOnFlagAllowingDirect, 0, VString("waiter"), 4, uint32_t(0), nullptr, nullptr);
        ASSERT_GT(n, 0);
        (n % 2 == 0 ? allowing : refusing) = n;
    }
    ASSERT_NE(refusing, 0);
    ASSERT_NE(allowing, 0);
    // Both must have reached their flag wait: under load a process may not
    // have had its first turn yet, and until then nothing refuses.
    RunUntil([&] { return !FreeForDirectUpdate(refusing, false) && FreeForDirectUpdate(allowing, false); });
    for (int i = 0; i < 20; ++i)
        scanprocess(false, true);
    EXPECT_FALSE(FreeForDirectUpdate(refusing, false));
    ASSERT_TRUE(FreeForDirectUpdate(allowing, false));
    auto inWait = AdoptRef(new DirectMessage);
    ASSERT_TRUE(RunDirectMessageInProcess(allowing, inWait.Get()));
    EXPECT_EQ(inWait->fRanIn, allowing);
    for (int i = 0; i < 20; ++i)
        scanprocess(false, true);
    EXPECT_EQ(gAfterFlag.load(), 0) << "the flag wait goes on after the work";

    gDirectFlag = 1;
    gRelease[computing] = 1;
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(gAfterFlag.load(), 2);
}

// A bridge that hands out a new context each time and notes which it
// releases.
struct CountingBridge : IV8ZLanguageBridge {
    VDBLanguageContext* CreateContexts(V8ZTaskConcrete*, VTaskStartupOptions*) override
    {
        return reinterpret_cast<VDBLanguageContext*>(&fContexts[fMade++]);
    }
    void ReleaseContexts(V8ZTaskConcrete*, VDBLanguageContext* inContext) override { fReleased.push_back(inContext); }
    int fContexts[8] = {};
    int fMade = 0;
    std::vector<VDBLanguageContext*> fReleased;
};

std::vector<std::pair<bool, int32_t>> gContextEvents;
void NoteContextEvent(bool inStarting, int32_t inProcess) { gContextEvents.emplace_back(inStarting, inProcess); }

struct RenewalSeen {
    VDBLanguageContext* fFirst = nullptr;
    VDBLanguageContext* fReady = nullptr;
    bool fRenewed = false;
    VDBLanguageContext* fAfter = nullptr;
    std::vector<std::pair<bool, int32_t>> fEventsBeforeRenewal;
    std::vector<std::pair<bool, int32_t>> fEventsAfterRenewal;
    VDBLanguageContext* fUnused = nullptr;
    int32_t fNumber = 0;
} gRenewal;

void RenewWithReadyContext(V8ZTaskConcrete* inTask, IRefCountable*)
{
    gRenewal.fNumber = inTask->GetNumber();
    gRenewal.fFirst = inTask->GetLanguageContext();
    gRenewal.fReady = MakeReadyLanguageContext(inTask);
    gRenewal.fEventsBeforeRenewal = gContextEvents;
    gRenewal.fRenewed = RenewLanguageContext(inTask, gRenewal.fReady);
    gRenewal.fAfter = inTask->GetLanguageContext();
    gRenewal.fEventsAfterRenewal = gContextEvents;
    gRenewal.fUnused = MakeReadyLanguageContext(inTask);
    ReleaseReadyLanguageContext(inTask, gRenewal.fUnused);
}

// A context made ahead is the process's only once a renewal takes it: the
// plug-ins hear of the old one's end and the new one's start then, and a
// ready context never taken is released without their hearing of it.
TEST(Processes, ARenewalTakesTheContextMadeAheadAndTheOneNeverTakenIsReleased)
{
    CountingBridge bridge;
    StBridge installed(&bridge);
    gContextEvents.clear();
    gRenewal = RenewalSeen();
    SetProcessContextHook(&NoteContextEvent);
    auto options = AdoptRef(new VTaskStartupOptions(kTaskOpt_CreateLanguageContexts, FakeDatabase()));
    ASSERT_GT(New8ZTask(&RenewWithReadyContext, 0, VString("renewed"), 4, options.Get(), nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(RunUntilIdle());
    SetProcessContextHook(nullptr);
    const int32_t n = gRenewal.fNumber;
    ASSERT_NE(gRenewal.fFirst, nullptr);
    ASSERT_NE(gRenewal.fReady, nullptr);
    EXPECT_NE(gRenewal.fReady, gRenewal.fFirst);
    // Made ahead: the process still has its first context, nobody told.
    EXPECT_EQ(gRenewal.fEventsBeforeRenewal, (std::vector<std::pair<bool, int32_t>>{{true, n}}));
    EXPECT_TRUE(gRenewal.fRenewed);
    EXPECT_EQ(gRenewal.fAfter, gRenewal.fReady);
    EXPECT_EQ(gRenewal.fEventsAfterRenewal, (std::vector<std::pair<bool, int32_t>>{{true, n}, {false, n}, {true, n}}));
    // The first released at the renewal, the unused one when given back,
    // the taken one at the process's end; each once.
    ASSERT_EQ(bridge.fMade, 3);
    EXPECT_EQ(bridge.fReleased, (std::vector<VDBLanguageContext*>{gRenewal.fFirst, gRenewal.fUnused, gRenewal.fReady}));
}
