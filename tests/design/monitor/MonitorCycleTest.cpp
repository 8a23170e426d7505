// The monitor's own life on the task that runs it, over a real host
// database with a data file: the first idle step takes the monitor over
// and pauses it without requesters; the local interval follows the size of
// the model; the interval settings keep their floors; requesters and their
// row families switch the user and process rows on and off, and removing
// the last one pauses the monitor; a forced refresh from another thread
// waits for the cycle that does it; a verification of records runs in its
// own process and its end clears busy, after which the maintenance facts
// show it; a second maintenance action while one runs is refused; a long
// action's progress opens a progress window that follows it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/V8ZControllerTask.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/VShutdownAgent.h"
#include "database/V8ZDatabaseAccess.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZMonitorLocalDelegate.h"
#include "design/monitor/detail/V8ZMonitorRemoteDelegate.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "maintenance/VDataTools.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/network/VServerNetTools.h"
#include "platform/core/VFile.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ScopedEnv.h"

namespace ovak {
namespace {

using monitortest::CountingValue;
using test::Adopt;

class MonitorCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This thread is the main task: the monitor task of these tests.
        fOwnTasks = VTaskMgr::Init();
        fTemp.emplace("ovak-monitor-cycle");
        std::filesystem::create_directories(P("db"));
        fConfigHome.emplace("XDG_CONFIG_HOME", P("config"));
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("db/Shop.8ZB").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        ASSERT_TRUE(Adopt(fBase->CreateTable(VString("People"), test::PeopleFields(), err)));
        ASSERT_EQ(fBase->CreateDataFile(VString(P("db/Shop.8ZD").c_str())), VE_OK);
        auto structure = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZB").c_str()))));
        auto data = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZD").c_str()))));
        fHost = AdoptRef(new V8ZDatabase_application(structure.Get(), data.Get(), false, false));
        fHost->_SetDB8ZBase(fBase.Get());
        fHost->SetOpenStatus(0);
        gDatabase_application = fHost.Get();
        db_SetHostDatabase(fHost.Get());
        // Where the host's logs go.
        Make8ZFolderDatabase(fHost.Get(), fFolders);
        fSavedFolders = Get8ZApplicationFolderDatabase();
        Set8ZApplicationFolderDatabase(&fFolders);

        fModel = new V8ZServerDataController;
        fModel->SetClock([this] { return fNow; });
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        V8ZMonitor::Get()->AdoptDataController(fModel);
        V8ZMonitor::Init(fHost.Get());
        fMonitor = V8ZMonitor::Get();
    }
    void TearDown() override
    {
        (void)KillAll8ZTasks(5000);
        V8ZMonitor::StopDataModel();
        V8ZMonitor::Destroy();
        Set8ZApplicationFolderDatabase(fSavedFolders);
        db_SetHostDatabase(nullptr);
        gDatabase_application = nullptr;
        fHost = nullptr;
        if (fBase)
            fBase->Close();
        fConfigHome.reset();
        VErrorContext::Current().Clear();
        // The tests after these start the task manager themselves.
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    // The monitor's idle steps, the processes' turns and the messages of
    // this task (the monitor task) until the condition holds (10 s at most).
    bool Drive(const std::function<bool()>& inDone, bool inIdleHere = true)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline) {
            scanprocess(false, true);
            (void)VTask::ExecuteMessages();
            if (inIdleHere)
                V8ZMonitor::Idle();
        }
        return inDone();
    }

    std::optional<filetest::TempFolder> fTemp;
    std::optional<testsupport::ScopedEnv> fConfigHome;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_application> fHost;
    V8ZServerDataController* fModel = nullptr;   // the monitor's
    V8ZMonitor* fMonitor = nullptr;
    St8ZFolderDatabase fFolders;
    const St8ZFolderDatabase* fSavedFolders = nullptr;
    uint32_t fNow = 1000;
    bool fOwnTasks = false;
};

TEST_F(MonitorCycle, TheFirstIdleStepTakesTheMonitorOverAndPausesItWithoutRequesters)
{
    EXPECT_FALSE(fMonitor->IsInited());
    V8ZMonitor::Idle();
    ASSERT_TRUE(fMonitor->IsInited());
    EXPECT_TRUE(fMonitor->_CurrentTaskIsIdleTask());
    EXPECT_EQ(fMonitor->GetDataController(), fModel);
    EXPECT_EQ(fMonitor->GetState(), V8ZMonitor::kState_Paused);
    EXPECT_FALSE(V8ZMonitor::Exists(true));
    ASSERT_NE(fMonitor->GetDelegate(), nullptr);
    EXPECT_TRUE(fMonitor->GetDelegate()->IsLocalDelegate());
    // Paused: idle steps run no cycle.
    V8ZMonitor::Idle();
    EXPECT_EQ(fMonitor->GetUpdateCount(), 0);
    // A requester makes it run; another thread is not the monitor task.
    fMonitor->AddRequester(VUUID());
    EXPECT_TRUE(V8ZMonitor::Exists(true));
    V8ZMonitor::Idle();
    EXPECT_EQ(fMonitor->GetUpdateCount(), 1);
    bool other = true;
    std::thread([&] { other = fMonitor->_CurrentTaskIsIdleTask(); }).join();
    EXPECT_FALSE(other);
}

TEST_F(MonitorCycle, ALongActionsProgressOpensAWindowThatFollowsItUntilItStops)
{
    V8ZMonitor::Idle();
    ASSERT_NE(fMonitor->GetDelegate(), nullptr);
    VValueController_ProgressIndicator* progress = fModel->GetSharedProgressIndicatorVC();
    ASSERT_NE(progress, nullptr);
    // Opening a log is among the actions that follow the shared progress.
    VValueBag none;
    ASSERT_EQ(fMonitor->TriggerAction(kMonitorAction_OpenVerifyLog, V8ZMonitor::kOwnSourceID, none, nullptr), VE_OK);
    auto windows = [] {
        std::vector<VProgressLiveSession> sessions;
        VProgressIndicator::GetLiveSessions(sessions);
        return sessions;
    };
    const size_t before = windows().size();
    progress->SetTitle(VString("Copying"));
    progress->SetReal(0);
    (void)VTask::ExecuteMessages();
    std::vector<VProgressLiveSession> shown = windows();
    ASSERT_EQ(shown.size(), before + 1);
    ASSERT_EQ(shown.back().fLevels.size(), 1u);
    EXPECT_EQ(shown.back().fLevels[0].fMax, -1);   // unknown until the first progress
    EXPECT_EQ(fMonitor->GetRemoteUpdateInterval(), 300);
    progress->SetReal(0.705);
    (void)VTask::ExecuteMessages();
    shown = windows();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().fLevels[0].fMax, 100);
    EXPECT_EQ(shown.back().fLevels[0].fValue, 70);
    progress->SetReal(VValueController_ProgressIndicator::kNoOperation);
    (void)VTask::ExecuteMessages();
    EXPECT_EQ(windows().size(), before);
    EXPECT_EQ(fMonitor->GetRemoteUpdateInterval(), 1000);
}

TEST_F(MonitorCycle, TheAutomaticLocalIntervalFollowsTheSizeOfTheModel)
{
    V8ZMonitor::Idle();
    fMonitor->AddRequester(VUUID());
    const struct {
        int32_t fValues;
        int32_t fInterval;
    } cases[] = {{950, 1000}, {1200, 1200}, {4499, 4499}, {4500, 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fValues);
        while (fModel->GetTotalCountOfVVCs() < c.fValues)
            fModel->_AddValueController(new CountingValue("v"), -1);
        ASSERT_EQ(fModel->GetTotalCountOfVVCs(), c.fValues);
        fMonitor->ForceValuesUpdate(true);   // on the monitor task: at once
        EXPECT_EQ(fMonitor->GetLocalUpdateInterval(), c.fInterval);
    }
}

TEST_F(MonitorCycle, IntervalSettingsKeepTheirFloors)
{
    V8ZMonitor::Idle();
    fMonitor->AddRequester(VUUID());
    fMonitor->SetLocalUpdateInterval(250);
    EXPECT_EQ(fMonitor->GetLocalUpdateInterval(), 250);
    EXPECT_FALSE(fMonitor->IsAutomaticLocalInterval());
    fMonitor->SetLocalUpdateInterval(-5);
    EXPECT_EQ(fMonitor->GetLocalUpdateInterval(), 0);
    EXPECT_TRUE(fMonitor->IsAutomaticLocalInterval());
    // Interval 0: a cycle at every idle call.
    const int64_t before = fMonitor->GetUpdateCount();
    for (int i = 0; i < 5; ++i)
        V8ZMonitor::Idle();
    EXPECT_EQ(fMonitor->GetUpdateCount(), before + 5);
    fMonitor->SetLocalCleanupFrequency(0);
    EXPECT_EQ(fMonitor->GetLocalCleanupFrequency(), 30);
    fMonitor->SetLocalCleanupFrequency(7);
    EXPECT_EQ(fMonitor->GetLocalCleanupFrequency(), 7);
    fMonitor->SetRemoteUpdateInterval(-1);
    EXPECT_EQ(fMonitor->GetRemoteUpdateInterval(), 1000);
    fMonitor->SetRemoteUpdateInterval(0);
    EXPECT_EQ(fMonitor->GetRemoteUpdateInterval(), 0);
}

TEST_F(MonitorCycle, TheLastRequesterGoingPausesTheMonitorAndStopsTheRows)
{
    V8ZMonitor::Idle();
    const VUUID a(true), b(true);
    fMonitor->AddRequester(a);
    fMonitor->AddRequester(b);
    fMonitor->AddDataFamilyRequester(a, kMonitorFamily_Both);
    fMonitor->AddDataFamilyRequester(a, kMonitorFamily_Users);   // no duplicate
    fMonitor->AddDataFamilyRequester(b, kMonitorFamily_Users);
    EXPECT_EQ(fMonitor->GetDataFamilyRequesters(kMonitorFamily_Users).size(), 2u);
    EXPECT_TRUE(fModel->DoUpdateUsersVVCs());
    EXPECT_TRUE(fModel->DoUpdateProcessesVVCs());

    // The first one goes: processes have no requester left (their rows keep
    // sampling for the tail), users still have one.
    fMonitor->RemoveRequester(a);
    EXPECT_EQ(fMonitor->GetState(), V8ZMonitor::kState_Running);
    EXPECT_TRUE(fMonitor->GetDataFamilyRequesters(kMonitorFamily_Processes).empty());
    fNow += V8ZServerDataController::kRowsTailMilliseconds + 1;
    EXPECT_TRUE(fModel->DoUpdateUsersVVCs());
    EXPECT_FALSE(fModel->DoUpdateProcessesVVCs());

    // The last one goes: paused, no family, no row sampling.
    fMonitor->RemoveRequester(b);
    EXPECT_EQ(fMonitor->GetState(), V8ZMonitor::kState_Paused);
    EXPECT_EQ(fMonitor->CountRequesters(), 0u);
    EXPECT_TRUE(fMonitor->GetDataFamilyRequesters(kMonitorFamily_Users).empty());
    fNow += V8ZServerDataController::kRowsTailMilliseconds + 1;
    EXPECT_FALSE(fModel->DoUpdateUsersVVCs());
    EXPECT_FALSE(fModel->DoUpdateProcessesVVCs());
    const int64_t count = fMonitor->GetUpdateCount();
    V8ZMonitor::Idle();
    EXPECT_EQ(fMonitor->GetUpdateCount(), count);
}

TEST_F(MonitorCycle, AForcedRefreshFromAnotherThreadWaitsForTheCycleThatDoesIt)
{
    V8ZMonitor::Idle();
    fMonitor->AddRequester(VUUID());
    fMonitor->SetLocalUpdateInterval(60000);   // no timed cycle in this test
    V8ZMonitor::Idle();
    const int64_t before = fMonitor->GetUpdateCount();
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        fMonitor->ForceValuesUpdate(true);
        returned.store(true);
    });
    EXPECT_TRUE(Drive([&] { return returned.load(); }));
    waiter.join();
    EXPECT_EQ(fMonitor->GetUpdateCount(), before + 1);
}

TEST_F(MonitorCycle, AVerificationRunsInItsOwnProcessAndItsEndClearsBusy)
{
    V8ZMonitor::Idle();
    fMonitor->AddRequester(VUUID());
    I8ZMonitorDelegate* delegate = fMonitor->GetDelegate();
    ASSERT_NE(delegate, nullptr);
    VRefPtr<VValueController> last = AdoptRef(fModel->RetainValueControllerWithType(86));
    ASSERT_TRUE(last);
    VTime before;
    last->GetTime(before);

    VValueBag none;
    ASSERT_EQ(fMonitor->TriggerAction(kMonitorAction_VerifyRecordsAndIndexes, V8ZMonitor::kOwnSourceID, none, nullptr),
              VE_OK);
    int32_t running = 0;
    ASSERT_TRUE(delegate->GetSimpleMultiTaskBlocker(&running));
    EXPECT_EQ(running, kMonitorAction_VerifyRecordsAndIndexes);
    // While it runs, every other maintenance action is refused with the
    // verification's code and runs nothing.
    for (int32_t action : {kMonitorAction_VerifyApplication, kMonitorAction_CompactData, kMonitorAction_LaunchBackup,
                           kMonitorAction_RestartDatabase}) {
        SCOPED_TRACE(action);
        VError error = VE_OK;
        EXPECT_FALSE(fMonitor->CanTriggerAction(action, &error));
        EXPECT_EQ(error, VE_MONITOR_VERIFY_RUNNING);
        EXPECT_EQ(fMonitor->TriggerAction(action, V8ZMonitor::kOwnSourceID, none, nullptr), VE_MONITOR_VERIFY_RUNNING);
    }
    // Services are not maintenance actions.
    EXPECT_TRUE(fMonitor->CanTriggerAction(kMonitorAction_ClearWebCache, nullptr));

    ASSERT_TRUE(Drive([&] { return !delegate->GetSimpleMultiTaskBlocker(nullptr); }));
    EXPECT_EQ(fMonitor->GetDelegate(), delegate);
    // The facts of the last verification show it.
    ASSERT_TRUE(Drive([&] {
        VTime now;
        last->GetTime(now);
        return !now.IsNullDate() && now.GetStamp() != before.GetStamp();
    }));
    int32_t status = 0;
    VTime time;
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    EXPECT_EQ(status, 3);

    // Its log is described for a remote client to copy: a plain name, its
    // size and time.
    VValueBag reply;
    ASSERT_EQ(fMonitor->TriggerAction(kMonitorAction_DescribeVerifyLog, 0, none, &reply), VE_OK);
    VString name;
    ASSERT_TRUE(reply.GetString(StPackedDictionaryKey("fileName"), name));
    EXPECT_TRUE(monitor_IsPlainFileName(name)) << name.ToStdString();
    int64_t size = 0;
    EXPECT_TRUE(reply.GetLong8(StPackedDictionaryKey("dataFork"), size));
    EXPECT_GT(size, 0);
    EXPECT_GT(monitor_ReadModTime(reply, "modTime"), 0);
    EXPECT_EQ(fMonitor->TriggerAction(kMonitorAction_DescribeVerifyLog, 0, none, nullptr), VE_UNIMPLEMENTED);
}

TEST_F(MonitorCycle, ActionsCheckTheirCodesAndLogs)
{
    V8ZMonitor::Idle();
    VValueBag none, reply;
    // No compaction log yet, then no reply bag.
    EXPECT_EQ(fMonitor->TriggerAction(kMonitorAction_DescribeCompactLog, 0, none, &reply), VE_MONITOR_NO_LOG_FILE);
    EXPECT_EQ(fMonitor->TriggerAction(40, 0, none, nullptr), VE_UNIMPLEMENTED);
    // From another task the unknown action is only posted.
    VError posted = VE_UNKNOWN_ERROR;
    std::thread([&] { posted = fMonitor->TriggerAction(40, 0, none, nullptr); }).join();
    EXPECT_EQ(posted, VE_OK);
    (void)VTask::ExecuteMessages();
}

TEST_F(MonitorCycle, ACompactionAskedForLocallyShutsTheServerDownCompactsAndRestartsOnTheCopy)
{
    V8ZServer server;
    V8ZServedDatabase served;
    served.fParameters = AdoptRef(new VDatabaseStartupParameters());
    served.fParameters->SetStructureFileToOpen(fHost->GetStructureFile(), false);
    served.fParameters->SetDataFileToOpen(fHost->GetDataFile(), false);
    server.SetDatabase(served);
    server.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
    server.Publish();
    ASSERT_TRUE(server.IsPublished());
    clientserver_SetApplicationServer(&server);
    V8ZMonitor::Idle();
    fMonitor->AddRequester(VUUID());

    VValueBag bag;
    (void)bag.SetLong(StPackedDictionaryKey("timeout"), 1);
    (void)bag.SetString(StPackedDictionaryKey("message"), VString("Compaction"));
    ASSERT_EQ(fMonitor->TriggerAction(kMonitorAction_CompactData, V8ZMonitor::kOwnSourceID, bag, nullptr), VE_OK);
    // The server shuts down; the action stays busy.
    EXPECT_TRUE(AdoptRef(server.RetainShutdownAgent()));
    int32_t running = 0;
    EXPECT_TRUE(fMonitor->GetDelegate()->GetSimpleMultiTaskBlocker(&running));
    EXPECT_EQ(running, kMonitorAction_CompactData);
    VError refused = VE_OK;
    EXPECT_FALSE(fMonitor->CanTriggerAction(kMonitorAction_LaunchBackup, &refused));
    EXPECT_EQ(refused, VE_MONITOR_COMPACT_RUNNING);

    // Once the shutdown has come the compaction runs instead of the quit,
    // and the server restarts on the compacted copy.
    ASSERT_TRUE(Drive([&] { return !fMonitor->GetDelegate()->GetSimpleMultiTaskBlocker(nullptr); }));
    std::filesystem::path copy;
    for (const auto& entry : std::filesystem::directory_iterator(P("db")))
        if (entry.is_directory())
            for (const auto& file : std::filesystem::directory_iterator(entry.path()))
                if (file.path().filename() == "_Shop.8ZD")
                    copy = file.path();
    ASSERT_FALSE(copy.empty());
    const std::string folder = copy.parent_path().filename().string();
    // " YYYY-MM-DD HH-MM-SS" after the localized word.
    ASSERT_GE(folder.size(), 20u);
    EXPECT_EQ(folder[folder.size() - 20], ' ');
    EXPECT_EQ(folder[folder.size() - 9], ' ');
    VRefPtr<VShutdownAgent> agent = AdoptRef(server.RetainShutdownAgent());
    ASSERT_TRUE(agent);
    ASSERT_NE(agent->GetStartupParameters(), nullptr);
    const VValueBag* extra = agent->GetStartupParameters()->GetExtraBagIfAny();
    ASSERT_NE(extra, nullptr);
    VString operation, dataFile;
    EXPECT_TRUE(extra->GetString(StPackedDictionaryKey("which_operation"), operation));
    EXPECT_EQ(operation.ToStdString(), "SwapDataFiles");
    EXPECT_TRUE(extra->GetString(StPackedDictionaryKey("new_data_file"), dataFile));
    EXPECT_EQ(std::filesystem::path(dataFile.ToStdString()), copy);
    // The application keeps running: the monitor still watches the database.
    EXPECT_EQ(fMonitor->Get8ZDatabaseApplication(), fHost.Get());
    clientserver_SetApplicationServer(nullptr);
    server.Stop();
}

TEST_F(MonitorCycle, TheTimerProcessRunsTheMonitorAndClosingEndsItThere)
{
    // The controller's idle passes run the monitor's idle step: the timer
    // process becomes the monitor task.
    ASSERT_TRUE(V8ZControllerTask::StartTask());
    ASSERT_TRUE(Drive([&] { return fMonitor->IsInited(); }, false));
    EXPECT_FALSE(fMonitor->_CurrentTaskIsIdleTask());
    VRefPtr<V8ZTaskConcrete> timer = AdoptRef(Get8ZTask(V8ZControllerTask::GetProcessID()));
    ASSERT_TRUE(timer);
    EXPECT_EQ(fMonitor->GetMonitorTaskID(), timer->GetTask()->GetID());
    fMonitor->AddRequester(VUUID());
    fMonitor->SetLocalUpdateInterval(0);
    ASSERT_TRUE(Drive([&] { return fMonitor->GetUpdateCount() > 2; }, false));

    // Closing from this task asks the monitor task to de-initialise; the
    // singleton goes at once and the monitor ends on its own task.
    VRefPtr<V8ZMonitor> held(fMonitor);
    EXPECT_TRUE(V8ZMonitor::DeInit());
    EXPECT_FALSE(V8ZMonitor::Exists(false));
    EXPECT_TRUE(Drive([&] { return held->GetState() == V8ZMonitor::kState_Stopped; }, false));
    EXPECT_EQ(held->GetDataController(), nullptr);
    EXPECT_EQ(held->GetDelegate(), nullptr);
    EXPECT_EQ(held->Get8ZDatabaseApplication(), nullptr);
    V8ZControllerTask::KillTask(5000);
}

// The timer process that ran the monitor ends first (a remote client stops
// its controller before it closes the monitor): the closing runs on the
// task that asks for it, and the model and the delegate, which hold the
// monitor and each other, are let go.
TEST_F(MonitorCycle, ClosingAfterItsTaskEndedRunsOnTheClosingTask)
{
    ASSERT_TRUE(V8ZControllerTask::StartTask());
    ASSERT_TRUE(Drive([&] { return fMonitor->IsInited() && !fMonitor->_CurrentTaskIsIdleTask(); }, false));
    ASSERT_NE(fMonitor->GetDelegate(), nullptr);
    V8ZControllerTask::KillTask(5000);
    ASSERT_TRUE(Drive([] { return !HasActive8ZTasks(); }, false));

    VRefPtr<V8ZMonitor> held(fMonitor);
    EXPECT_TRUE(V8ZMonitor::DeInit());
    EXPECT_FALSE(V8ZMonitor::Exists(false));
    EXPECT_EQ(held->GetState(), V8ZMonitor::kState_Stopped);
    EXPECT_EQ(held->GetDataController(), nullptr);
    EXPECT_EQ(held->GetDelegate(), nullptr);
    EXPECT_EQ(held->GetRefCount(), 1) << "something still holds the monitor";
}

TEST(MonitorDescribedFiles, OnlyPlainNamesAndABoundedCountAreTaken)
{
    const struct {
        const char* fName;
        bool fPlain;
    } names[] = {{"requests_1.txt", true}, {"../x", false}, {"a/b", false},     {"..", false},
                 {"a:b", false},           {"", false},     {"log 2.xml", true}};
    for (const auto& n : names)
        EXPECT_EQ(monitor_IsPlainFileName(VString(n.fName)), n.fPlain) << n.fName;

    VValueBag bag;
    (void)bag.SetLong(StPackedDictionaryKey("fileCount"), 3);
    (void)bag.SetString(StPackedDictionaryKey("fileName1"), VString("a.txt"));
    (void)bag.SetLong8(StPackedDictionaryKey("dataForkSize1"), 12);
    (void)bag.SetString(StPackedDictionaryKey("fileName2"), VString("../../etc/passwd"));
    (void)bag.SetString(StPackedDictionaryKey("fileName3"), VString("b.txt"));
    std::vector<VRemoteFileInfo> files = monitor_ReadDescribedFiles(bag);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].fName.ToStdString(), "a.txt");
    EXPECT_EQ(files[0].fDataForkSize, 12);
    EXPECT_EQ(files[1].fName.ToStdString(), "b.txt");
    // A count the bag cannot hold reads no more than the bound.
    (void)bag.SetLong(StPackedDictionaryKey("fileCount"), 2000000000);
    EXPECT_LE(monitor_ReadDescribedFiles(bag).size(), size_t(kMaxDescribedFiles));
}

}   // namespace
}   // namespace ovak
