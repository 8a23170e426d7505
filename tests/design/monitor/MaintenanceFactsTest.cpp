// The maintenance facts of the watched database: the backup facts follow
// the host database's schedule and history (a new next backup makes both
// sizes read again, a new last backup its status), the request log facts
// follow its logger, forced verification facts report a change, and every
// value part goes through the stream whole and refuses a short one. The
// local delegate's request log and web cache actions act on the watched
// database's logger and web server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/VRequestLogger.h"
#include "database/V8ZDatabaseAccess.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZMonitorLocalDelegate.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Maintenance.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupRun.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/network/IHTTPServer.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "platform/ipc/VTask.h"
#include "web/VWebServer.h"
#include "web/VWebServerInfos.h"

namespace ovak {
namespace {

using monitortest::BytesOf;
using test::Adopt;

int64_t StampOf(const VValueController& inValue)
{
    VTime time;
    inValue.GetTime(time);
    return time.GetStamp();
}

class MaintenanceFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This thread is the main task: the servers' signals reach the
        // values it makes through its messages.
        fOwnTasks = VTaskMgr::Init();
        fTemp.emplace("ovak-monitor-mntce");
        std::filesystem::create_directories(P("db"));
        std::filesystem::create_directories(P("backups"));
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
        db_SetHostDatabase(fHost.Get());
        V8ZMonitor::Get()->Set8ZDatabaseApplication(fHost.Get());

        fModel = new V8ZServerDataController;
        fModel->SetClock([this] { return fNow; });
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        V8ZMonitor::Get()->AdoptDataController(fModel);
        fModel->UpdateValuesIfNeeded();
    }
    void TearDown() override
    {
        V8ZMonitor::Get()->AdoptDataController(nullptr);
        V8ZMonitor::Get()->Set8ZDatabaseApplication(nullptr);
        db_SetHostDatabase(nullptr);
        fHost = nullptr;
        if (fBase)
            fBase->Close();
        fConfigHome.reset();
        VErrorContext::Current().Clear();
        (void)VTask::ExecuteMessages();
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    // The watched database's web server, stopped, listening on 127.0.0.1
    // at a port picked for it (outPort) once started.
    VWebServer* MakeWebServer(int& outPort)
    {
        std::filesystem::create_directories(P("db/WebFolder"));
        InitHostWebServer(fHost.Get(), VString(P("db").c_str()));
        VWebServer* server = GetHostWebServer();
        if (server == nullptr)
            return nullptr;
        outPort = nettest::PickFreePort();
        server->GetSettings().SetListeningIPAddress(VString("127.0.0.1"));
        server->GetSettings().SetListeningPortNumber(outPort);
        server->GetSettings().SetHTTPSPortNumber(nettest::PickFreePort());
        return server;
    }
    // One cycle, so many milliseconds after the last.
    void Cycle(uint32_t inMs)
    {
        fNow += inMs;
        fModel->UpdateValuesIfNeeded();
    }
    VValueController* Fact(int32_t inType) const
    {
        VRefPtr<VValueController> value = AdoptRef(fModel->RetainValueControllerWithType(inType));
        return value.Get();   // the model keeps it
    }
    VBackupPref& Pref() const { return *GetBackupPref(*xBackupGetHostState()); }

    std::optional<filetest::TempFolder> fTemp;
    std::optional<testsupport::ScopedEnv> fConfigHome;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_application> fHost;
    uint32_t fNow = 1000;
    V8ZServerDataController* fModel = nullptr;   // the monitor's
    bool fOwnTasks = false;
};

TEST_F(MaintenanceFacts, BackupFactsFollowTheScheduleAndTheHistory)
{
    ASSERT_NE(xBackupGetHostState(), nullptr);
    // No schedule: no next backup, nothing needed, nothing available.
    EXPECT_EQ(StampOf(*Fact(93)), 0);
    EXPECT_EQ(Fact(94)->GetReal(), 0.0);
    EXPECT_EQ(Fact(95)->GetReal(), 0.0);
    EXPECT_EQ(Fact(94)->GetMinimumIntervalUpdate(), -1);

    // A daily schedule into a folder: the next backup appears at its next
    // look, and the sizes, whose own interval is none, are read again
    // because it changed (they come after it, so in the same cycle).
    xBackupInstallScheduler();
    Pref().GetValues().fFrequency = kBackupFrequency_Daily;
    Pref().GetValues().fDailyStart = 3 * 3600;
    ASSERT_TRUE(Pref().GetValues().SetDestinationFolder(VString((P("backups") + "/").c_str())));
    Cycle(10001);
    const int64_t next = StampOf(*Fact(93));
    EXPECT_GT(next, VTime::Now().GetStamp());
    EXPECT_LE(next, VTime::Now().GetStamp() + 25 * 3600 * 1000LL);
    int64_t free = 0;
    ASSERT_EQ(vGetVolumeSpace(VFilePath(VString(P("backups").c_str())), &free, nullptr, true), VE_OK);
    EXPECT_NEAR(Fact(95)->GetReal(), double(free), 64.0 * 1024 * 1024);
    EXPECT_GT(Fact(95)->GetReal(), 0.0);

    // A backup in the history: its start shows at the next look, and the
    // status, read only when forced, follows it.
    {
        std::ofstream(P("backups/Shop[0001].8ZBackup")) << std::string(5000, 'x');
    }
    VBackupHistoryEntry entry;
    entry.fBackupPath = VString(P("backups/Shop[0001].8ZBackup").c_str());
    entry.fStarting = VTime::Now();
    entry.fBackupNumber = 1;
    xBackupGetHostState()->fHistory->AddEntry(entry);
    EXPECT_EQ(xBackupGetHostState()->fHistory->GetLastBackupSize(), 5000);
    xBackupSetLastError(1401);
    const int64_t before = Fact(92)->GetLastChangeVersion();
    Cycle(10001);
    EXPECT_EQ(StampOf(*Fact(91)), entry.fStarting.GetStamp());
    EXPECT_EQ(Fact(92)->GetLong(), 1401);
    EXPECT_GT(Fact(92)->GetLastChangeVersion(), before);

    // Without a schedule again, the next backup is cleared and the sizes
    // drop to 0.
    Pref().GetValues().fFrequency = kBackupFrequency_Never;
    Cycle(10001);
    EXPECT_EQ(StampOf(*Fact(93)), 0);
    EXPECT_EQ(Fact(94)->GetReal(), 0.0);
    EXPECT_EQ(Fact(95)->GetReal(), 0.0);
    xBackupSetLastError(0);
}

TEST_F(MaintenanceFacts, RequestLogFactsFollowTheLogger)
{
    // No logger yet: the status is not known and is polled every 3 s.
    EXPECT_EQ(Fact(96)->GetLong(), 0);
    EXPECT_EQ(Fact(98)->GetLong(), -1);
    EXPECT_EQ(Fact(98)->GetMinimumIntervalUpdate(), 3000);
    EXPECT_EQ(Fact(97)->GetAssociatedDirtyDial8ZVarController(), Fact(96));
    EXPECT_EQ(Fact(98)->GetAssociatedDirtyDial8ZVarController(), Fact(96));

    auto owned = std::make_unique<VRequestLogger>(nullptr, VString(P("logs").c_str()));
    VRequestLogger* log = owned.get();
    fHost->SetRequestLogger(std::move(owned));
    Cycle(3001);
    EXPECT_EQ(Fact(98)->GetLong(), 0);   // no log files
    EXPECT_EQ(Fact(98)->GetMinimumIntervalUpdate(), -1);

    // Starting the log: the flag at the next look, the status read again
    // in the cycle after (the files now exist), the uptime from the start.
    const int64_t started = VTime::Now().GetStamp();
    log->StartLog(1);
    ASSERT_TRUE(log->IsLogging());
    Cycle(1001);
    EXPECT_EQ(Fact(96)->GetLong(), 1);
    Cycle(1);
    EXPECT_EQ(Fact(98)->GetLong(), 1);
    EXPECT_GE(log->GetStartStamp(), started);
    // The uptime counts from the logger's start; each of its changes makes
    // the flag report a change in the cycle after.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const int64_t flagVersion = Fact(96)->GetLastChangeVersion();
    Cycle(1001);
    EXPECT_GE(Fact(97)->GetLong(), 1);
    EXPECT_LE(Fact(97)->GetLong(), (VTime::Now().GetStamp() - started) / 1000);
    Cycle(1);
    EXPECT_GT(Fact(96)->GetLastChangeVersion(), flagVersion);

    log->StopLog();
    Cycle(1001);
    EXPECT_EQ(Fact(96)->GetLong(), 0);
    EXPECT_EQ(Fact(97)->GetLong(), 0);
}

// The window's start and stop of the request log start the database's debug
// log with parameters in the tabular format and its mail log, and stop them.
TEST_F(MaintenanceFacts, StartingTheRequestLogStartsTheDebugLog)
{
    static std::string sLogs;
    sLogs = P("logs");
    VDebugLogger::SetLogsFolderFinder([](V8ZDatabase*, std::string& outFolder) {
        outFolder = sLogs;
        return true;
    });
    VDBLanguageRoot root(nullptr);
    static VDBLanguageRoot* sRoot = nullptr;
    sRoot = &root;
    VDBLanguageRoot::SetHostRootProvider([] { return sRoot; });
    auto owned = std::make_unique<VRequestLogger>(nullptr, VString(P("logs").c_str()));
    VRequestLogger* log = owned.get();
    fHost->SetRequestLogger(std::move(owned));
    V8ZMonitorLocalDelegate delegate(V8ZMonitor::Get());

    delegate.StartStopRequestLog(true, nullptr, nullptr);
    EXPECT_TRUE(log->IsLogging());
    ASSERT_NE(root.GetDebugLogger(), nullptr);
    EXPECT_TRUE(root.GetDebugLogger()->IsOpen());
    EXPECT_EQ(root.GetDebugLogger()->GetOptions(), 6u);
    EXPECT_TRUE(std::filesystem::exists(P("logs/8ZDebugLog_1.txt")));
    // The database's mail log starts with them, in its Logs folder.
    EXPECT_TRUE(fHost->GetSMTPLog().IsEnabled());
    EXPECT_EQ(std::filesystem::path(fHost->GetSMTPLog().GetFilePath()).filename(), "8ZSMTPLog.txt");
    EXPECT_TRUE(std::filesystem::exists(fHost->GetSMTPLog().GetFilePath()));

    delegate.StartStopRequestLog(true, nullptr, nullptr);
    EXPECT_FALSE(log->IsLogging());
    EXPECT_FALSE(root.GetDebugLogger()->IsOpen());
    EXPECT_FALSE(fHost->GetSMTPLog().IsEnabled());

    VDBLanguageRoot::SetHostRootProvider(nullptr);
    VDebugLogger::SetLogsFolderFinder(nullptr);
}

// Clearing the web cache empties the page cache only while the watched
// database's web server runs; accepting web services starts that server.
TEST_F(MaintenanceFacts, TheWebActionsActOnTheWatchedDatabasesWebServer)
{
    struct Closing {
        ~Closing() { CloseHostWebServer(); }
    } closing;
    int port = 0;
    VWebServer* server = MakeWebServer(port);
    ASSERT_NE(server, nullptr);
    IHTTPCacheManager* cache = GetHTTPServerComponent()->GetCacheManager();
    ASSERT_NE(cache, nullptr);
    cache->SetEnabled(true);
    ASSERT_TRUE(cache->AddData("page", "<html>kept</html>", "text/html"));
    V8ZMonitorLocalDelegate delegate(V8ZMonitor::Get());

    delegate.ClearWebCache(true, nullptr, nullptr);
    EXPECT_TRUE(cache->IsInCache("page")) << "no server runs: nothing is cleared";

    ASSERT_TRUE(server->Start(false));
    // The server listens: a request gets an answer.
    const auto probe = nettest::Curl({"-i", "http://127.0.0.1:" + std::to_string(port) + "/missing.html"});
    EXPECT_EQ(nettest::StatusOf(probe.fOut), 404) << probe.fOut;
    delegate.ClearWebCache(true, nullptr, nullptr);
    EXPECT_FALSE(cache->IsInCache("page"));
    EXPECT_EQ(WebServerInfos::GetCachedElementsCount(fHost.Get()), 0u);

    // Accepting web services starts the stopped server; refusing them
    // leaves it running.
    server->Stop(true);
    ASSERT_FALSE(server->IsRunning());
    SetAllowSoapServer(false);
    delegate.AcceptRejectSOAPRequests(true, nullptr, nullptr);
    EXPECT_TRUE(GetAllowSoapServer());
    EXPECT_TRUE(server->IsRunning());
    delegate.AcceptRejectSOAPRequests(true, nullptr, nullptr);
    EXPECT_FALSE(GetAllowSoapServer());
    EXPECT_TRUE(server->IsRunning());
}

// The web server's columns read again when the server starts or stops and
// the log columns when the log settings change, as their signals arrive in
// this task's messages; nothing polls while the server is stopped.
TEST_F(MaintenanceFacts, TheWebServerFactsFollowItsSignals)
{
    struct Closing {
        ~Closing() { CloseHostWebServer(); }
    } closing;
    int port = 0;
    VWebServer* server = MakeWebServer(port);
    ASSERT_NE(server, nullptr);
    auto take = [&] {
        (void)VTask::ExecuteMessages();
        Cycle(1500);
    };
    auto text = [&](int32_t inType) {
        VString shown;
        Fact(inType)->GetFormattedString(shown);
        return shown.ToStdString();
    };
    take();
    EXPECT_EQ(Fact(65)->GetLong(), 0);
    for (int32_t type : {65, 66, 67, 70, 72, 73, 74})
        EXPECT_EQ(Fact(type)->GetMinimumIntervalUpdate(), -1) << type;

    ASSERT_TRUE(server->Start(false));
    Cycle(1500);   // the start signal not taken yet
    EXPECT_EQ(Fact(65)->GetLong(), 0);
    take();
    EXPECT_EQ(Fact(65)->GetLong(), 1);
    EXPECT_GT(StampOf(*Fact(66)), 0);
    EXPECT_EQ(Fact(79)->GetLong(), port);
    for (int32_t type : {67, 70, 72, 73})
        EXPECT_EQ(Fact(type)->GetMinimumIntervalUpdate(), 1000) << type;
    const std::string logName = text(74);

    // A new log file name: the log column reads it once its signal is taken.
    server->GetSettings().SetLogFileName(VString("Other log.txt"));
    Cycle(1500);
    EXPECT_EQ(text(74), logName);
    take();
    EXPECT_EQ(text(74), "Other log.txt");

    server->Stop(false);
    take();
    EXPECT_EQ(Fact(65)->GetLong(), 0);
    EXPECT_EQ(StampOf(*Fact(66)), 0);
    EXPECT_EQ(text(72), "-");
    for (int32_t type : {67, 70, 72, 73})
        EXPECT_EQ(Fact(type)->GetMinimumIntervalUpdate(), -1) << type;
}

TEST(MaintenanceFactsAlone, ForcedVerificationReportsAChangeAndTheUptimeNeedsADatabase)
{
    for (EValueControllerType type : {86, 87}) {
        SCOPED_TRACE(type);
        VRefPtr<VValueController> value = AdoptRef(VValueController::Factory(type));
        EXPECT_TRUE(value->UpdateIfNeeded(1, 1));   // the first look
        EXPECT_EQ(value->GetMinimumIntervalUpdate(), -1);
        EXPECT_FALSE(value->UpdateIfNeeded(5000, 2));
        value->ForceNextUpdate(true);
        EXPECT_TRUE(value->UpdateIfNeeded(5001, 3));
        EXPECT_EQ(value->GetLastChangeVersion(), 3);
    }
    // Without a watched database the uptime does not change.
    V8ZMonitor::Get()->Set8ZDatabaseApplication(nullptr);
    VRefPtr<VValueController> uptime = AdoptRef(VValueController::Factory(90));
    EXPECT_FALSE(uptime->_UpdateValue(1));
    EXPECT_EQ(uptime->GetLong(), 0);
}

TEST(MaintenanceFactsStream, EveryValuePartRoundTripsAndRefusesShortInput)
{
    for (EValueControllerType type = 86; type <= 98; ++type) {
        SCOPED_TRACE(type);
        VRefPtr<VValueController> value = AdoptRef(VValueController::Factory(type));
        ASSERT_NE(value.Get(), nullptr);
        VPtrStream values;
        ASSERT_EQ(values.OpenWriting(), VE_OK);
        // A value part with something in it for each kind of value.
        switch (value->GetValueType()) {
            case kValueType_DateAndTime:
                values.PutValue(VTime::Now());
                break;
            case kValueType_Real:
                values.PutReal(123456789.0);
                break;
            default:
                if (type == 90 || type == 97)
                    values.PutValue(VDuration(65000));
                else if (type == 96)
                    values.PutByte(1);
                else
                    values.PutLong(7);
                break;
        }
        std::vector<uint8_t> part = BytesOf(values);
        VConstPtrStream partIn(part.data(), part.size());
        ASSERT_EQ(partIn.OpenReading(), VE_OK);
        ASSERT_EQ(value->ReadValueFromStream(&partIn), VE_OK);
        EXPECT_EQ(partIn.GetRemaining(), 0);

        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(value->WriteToStream(&out), VE_OK);
        const std::vector<uint8_t> bytes = BytesOf(out);
        VRefPtr<VValueController> back = AdoptRef(VValueController::Factory(type));
        VConstPtrStream in(bytes.data(), bytes.size());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(back->GetLong(), value->GetLong());
        EXPECT_EQ(back->GetReal(), value->GetReal());
        EXPECT_EQ(StampOf(*back), StampOf(*value));
        EXPECT_NE(value->GetLong() + value->GetReal() + double(StampOf(*value)), 0.0);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            VRefPtr<VValueController> partial = AdoptRef(VValueController::Factory(type));
            VConstPtrStream shortIn(bytes.data(), cut);
            ASSERT_EQ(shortIn.OpenReading(), VE_OK);
            EXPECT_NE(partial->ReadFromStream(&shortIn), VE_OK) << "cut at " << cut;
        }
    }
}

}   // namespace
}   // namespace ovak
