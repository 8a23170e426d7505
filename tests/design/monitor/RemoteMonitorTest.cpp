// Remote administration end to end: a client process of its own (the
// monitor client tool) runs its monitor against a real server on
// 127.0.0.1, whose monitor runs on this test's task. The client's model
// follows the server's values, users and processes; a process the client
// kills ends on the server; a message to the selected user reaches the
// client as "server_message"; a compaction asked for from the client goes
// through the restart request, the cancel request and the compaction
// action, and the client is told when it is done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "clientserver/VRequestLogger.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/VShutdownAgent.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "database/V8ZDatabaseAccess.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "security/VSecurityManager.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ScopedEnv.h"

extern char** environ;

namespace ovak {
namespace {

std::atomic<int32_t> sRemoteWaiterTurns{0};
void RemoteWaiterBody(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    while (inProcess->GetTask() != nullptr && !inProcess->GetTask()->IsDying()) {
        ++sRemoteWaiterTurns;
        VTask::Sleep(20);
    }
}

class RemoteMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        fOwnTasks = VTaskMgr::Init();
        monitor_RegisterServerRequests();
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        fServer.SetSecurityManager(fUsers.Get());
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());
        clientserver_SetApplicationServer(&fServer);
        // The served database: a base with a data file that the server's
        // tools can verify and compact.
        fTemp.emplace("ovak-remote-monitor");
        std::filesystem::create_directories(fTemp->P("db"));
        fConfigHome.emplace("XDG_CONFIG_HOME", fTemp->P("config"));
        VError err;
        fBase = test::Adopt(CDB8ZManager::Get()->CreateBase(VString(fTemp->P("db/Shop.8ZB").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        ASSERT_TRUE(test::Adopt(fBase->CreateTable(VString("People"), test::PeopleFields(), err)));
        ASSERT_EQ(fBase->CreateDataFile(VString(fTemp->P("db/Shop.8ZD").c_str())), VE_OK);
        auto structure = test::Adopt(new VFile(VFilePath(VString(fTemp->P("db/Shop.8ZB").c_str()))));
        auto data = test::Adopt(new VFile(VFilePath(VString(fTemp->P("db/Shop.8ZD").c_str()))));
        fServed = AdoptRef(new V8ZDatabase_application(structure.Get(), data.Get(), false, false));
        fServed->_SetDB8ZBase(fBase.Get());
        fServed->SetOpenStatus(0);
        db_SetHostDatabase(fServed.Get());
        Make8ZFolderDatabase(fServed.Get(), fFolders);
        fSavedFolders = Get8ZApplicationFolderDatabase();
        Set8ZApplicationFolderDatabase(&fFolders);
        V8ZServedDatabase served;
        served.fParameters = AdoptRef(new VDatabaseStartupParameters());
        served.fParameters->SetStructureFileToOpen(structure.Get(), false);
        served.fParameters->SetDataFileToOpen(data.Get(), false);
        served.fDataPath = data->GetPath();
        fServer.SetDatabase(served);
        SetHostDatabase(fServed.Get());
        fModel = new V8ZServerDataController;
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        V8ZMonitor::Get()->AdoptDataController(fModel);
        V8ZMonitor::Init(fServed.Get());
        fMonitor = V8ZMonitor::Get();
        V8ZMonitor::Idle();
        ASSERT_TRUE(fMonitor->IsInited());
        fMonitor->SetLocalUpdateInterval(100);
        fLogs = std::filesystem::temp_directory_path() / ("monitor_client_" + std::to_string(::getpid()));
        std::filesystem::remove_all(fLogs);
        Spawn();
    }
    void TearDown() override
    {
        if (fIn >= 0)
            ::close(fIn);
        if (fPid > 0) {
            // The client ends at the end of its input; killed by its id if not.
            if (!Drive([&] { return ::waitpid(fPid, nullptr, WNOHANG) == fPid; })) {
                ::kill(fPid, SIGKILL);
                (void)::waitpid(fPid, nullptr, 0);
            }
        }
        if (fOut >= 0)
            ::close(fOut);
        (void)KillAll8ZTasks(5000);
        clientserver_SetApplicationServer(nullptr);
        fServer.Stop();
        V8ZMonitor::StopDataModel();
        V8ZMonitor::Destroy();
        Set8ZApplicationFolderDatabase(fSavedFolders);
        db_SetHostDatabase(nullptr);
        SetHostDatabase(nullptr);
        fServed = nullptr;
        if (fBase)
            fBase->Close();
        fConfigHome.reset();
        std::filesystem::remove_all(fLogs);
        VErrorContext::Current().Clear();
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    void Spawn()
    {
        int in[2], out[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {OVAK_MONITOR_CLIENT, "127.0.0.1:" + std::to_string(fServer.GetPort()),
                                         fLogs.string()};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawn(&fPid, OVAK_MONITOR_CLIENT, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        fIn = in[1];
        fOut = out[0];
        ASSERT_EQ(Expect("connected"), "connected");
    }
    // The server monitor's work and the server's processes, until the
    // condition holds (20 s at most: the client is another process).
    bool Drive(const std::function<bool()>& inDone)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline) {
            scanprocess(false, true);
            (void)VTask::ExecuteMessages();
            V8ZMonitor::Idle();
            ::usleep(2000);
        }
        return inDone();
    }
    void Send(const std::string& inLine)
    {
        const std::string line = inLine + "\n";
        ASSERT_EQ(::write(fIn, line.data(), line.size()), ssize_t(line.size()));
    }
    // The next line of the client that starts with inPrefix (others are
    // skipped), the server turning meanwhile; empty when none came.
    std::string Expect(const std::string& inPrefix)
    {
        std::string found;
        (void)Drive([&] {
            for (;;) {
                const size_t end = fBuffer.find('\n');
                if (end != std::string::npos) {
                    const std::string line = fBuffer.substr(0, end);
                    fBuffer.erase(0, end + 1);
                    if (line.rfind(inPrefix, 0) == 0) {
                        found = line;
                        return true;
                    }
                    fSkipped += line + "\n";
                    continue;
                }
                pollfd p{fOut, POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0)
                    return false;
                char chunk[4096];
                const ssize_t n = ::read(fOut, chunk, sizeof chunk);
                if (n <= 0)
                    return true;
                fBuffer.append(chunk, size_t(n));
            }
        });
        return found;
    }
    // The client's model: version, values, user rows, process rows.
    std::vector<int64_t> ClientModel()
    {
        Send("model");
        std::istringstream words(Expect("model"));
        std::string word;
        words >> word;
        std::vector<int64_t> numbers;
        int64_t n = 0;
        while (words >> n)
            numbers.push_back(n);
        return numbers;
    }

    std::optional<filetest::TempFolder> fTemp;
    std::optional<testsupport::ScopedEnv> fConfigHome;
    VRefPtr<CDB8ZBase> fBase;
    St8ZFolderDatabase fFolders;
    const St8ZFolderDatabase* fSavedFolders = nullptr;
    V8ZServer fServer;
    VRefPtr<VSecurityManager> fUsers;
    VRefPtr<V8ZDatabase_application> fServed;
    V8ZServerDataController* fModel = nullptr;   // the server monitor's
    V8ZMonitor* fMonitor = nullptr;
    std::filesystem::path fLogs;
    pid_t fPid = -1;
    int fIn = -1;
    int fOut = -1;
    std::string fBuffer;
    std::string fSkipped;   // lines no expectation took
    bool fOwnTasks = false;
};

TEST_F(RemoteMonitor, TheClientFollowsTheServerAndActsOnIt)
{
    // The client asked for both row families: the server samples them.
    ASSERT_TRUE(Drive([&] { return fModel->DoUpdateUsersVVCs() && fModel->DoUpdateProcessesVVCs(); }));
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&RemoteWaiterBody, 0, VString("waiter"), 4, nullptr, nullptr, &number));
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    auto* rows = static_cast<VObjectsArrayController_Processes*>(fModel->GetProcessesArray());
    VObjectController* row = nullptr;
    ASSERT_TRUE(Drive([&] { return (row = rows->GetVOCForVTask(process->GetTask())) != nullptr; }));
    ASSERT_TRUE(Drive([&] { return fModel->GetUsersArray()->GetObjects().size() == 1; }));
    const int32_t processID = row->GetID();
    const int32_t userID = fModel->GetUsersArray()->GetObjects()[0]->GetID();

    // Within a few of the client's update intervals its model holds what
    // the server's does.
    std::vector<int64_t> client;
    const auto caughtUp = [&] {
        client = ClientModel();
        // The version is the server model's, as the client last read it: a
        // first whole copy can come before the server counted a change, so
        // a counted version is waited for too.
        return client.size() == 4 && client[0] > 0 && client[1] == int64_t(fModel->GetValues().size()) &&
               client[2] == 1 && client[3] == int64_t(rows->GetObjects().size());
    };
    ASSERT_TRUE(Drive(caughtUp)) << "client model: " << ::testing::PrintToString(client);
    EXPECT_GT(client[0], 0);

    // A message to the user reaches its client.
    Send("message " + std::to_string(userID) + "|Backup at noon");
    EXPECT_EQ(Expect("posted"), "posted");
    EXPECT_EQ(Expect("server_message"), "server_message Backup at noon");

    // The process killed from the client ends on the server, and its row
    // leaves both models.
    Send("kill x " + std::to_string(processID));
    EXPECT_EQ(Expect("posted"), "posted");
    EXPECT_TRUE(Drive([&] { return !process->IsAlive(); }));
    EXPECT_TRUE(Drive([&] { return rows->GetVOCForVTask(process->GetTask()) == nullptr; }));
    EXPECT_TRUE(Drive(caughtUp));
}

TEST_F(RemoteMonitor, ACompactionFromTheClientCancelsTheRestartItAskedForAndRunsOnTheServer)
{
    Send("compact");
    // The restart request announces the shutdown; the client, its last
    // user, cancels it instead of quitting, then asks for the compaction,
    // which the server runs as asked from remote and then tells the client.
    const std::string done = Expect("do_on_remote");
    ASSERT_FALSE(done.empty()) << fSkipped;
    const size_t notice = fSkipped.find("shutdown notice\n");
    const size_t canceled = fSkipped.find("shutdown canceled\n");
    EXPECT_NE(notice, std::string::npos) << fSkipped;
    EXPECT_NE(canceled, std::string::npos) << fSkipped;
    EXPECT_LT(notice, canceled);
    EXPECT_NE(fSkipped.find("posted\n"), std::string::npos);
    EXPECT_EQ(done.rfind("do_on_remote 1 ", 0), 0u) << done;
    const std::filesystem::path copy(done.substr(std::string("do_on_remote 1 ").size()));
    EXPECT_EQ(copy.filename(), "_Shop.8ZD");
    EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
    Send("stage");
    EXPECT_EQ(Expect("stage"), "stage 0");
    // The client then asks the server to restart on the compacted copy.
    VRefPtr<VShutdownAgent> agent;
    ASSERT_TRUE(Drive([&] {
        agent = AdoptRef(fServer.RetainShutdownAgent());
        return agent && agent->GetStartupParameters() != nullptr &&
               agent->GetStartupParameters()->GetExtraBagIfAny() != nullptr;
    }));
    VString operation, dataFile;
    const VValueBag* extra = agent->GetStartupParameters()->GetExtraBagIfAny();
    EXPECT_TRUE(extra->GetString(StPackedDictionaryKey("which_operation"), operation));
    EXPECT_EQ(operation.ToStdString(), "SwapDataFiles");
    EXPECT_TRUE(extra->GetString(StPackedDictionaryKey("new_data_file"), dataFile));
    EXPECT_EQ(std::filesystem::path(dataFile.ToStdString()), copy);
}

TEST_F(RemoteMonitor, TheServersVerificationAndRequestLogsAreCopiedIntoTheClientsLogFolder)
{
    // The served database's request log, in its Logs folder, as the
    // opening makes it.
    VString logsPath;
    GetLogFolder(&fFolders, logsPath);
    auto owned = std::make_unique<VRequestLogger>(fServed.Get(), logsPath);
    clientserver_SetRequestLogger(owned.get());
    fServed->SetRequestLogger(std::move(owned));
    const auto read = [](const std::filesystem::path& inPath) {
        std::ifstream in(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    // A verification asked from the client runs on the server, which keeps
    // its log in its log folder of the system.
    I8ZMonitorDelegate* delegate = fMonitor->GetDelegate();
    ASSERT_NE(delegate, nullptr);
    Send("verify");
    EXPECT_EQ(Expect("posted"), "posted");
    VRefPtr<VFile> log;
    ASSERT_TRUE(Drive([&] {
        log = AdoptRef(RetainLatestReadable8ZLogFile(eLog_Verify, &fFolders));
        return log && log->Exists() && !delegate->GetSimpleMultiTaskBlocker(nullptr);
    }));
    const std::filesystem::path serverLog(log->GetPath().GetPath().ToStdString());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(logsPath.ToStdString()) / serverLog.filename()));
    // The client has it described and copies it into its own log folder.
    Send("verifylog");
    const std::string opened = Expect("log ");
    ASSERT_FALSE(opened.empty()) << fSkipped;
    const std::filesystem::path copy(opened.substr(4));
    EXPECT_EQ(copy.parent_path(), fLogs);
    EXPECT_EQ(copy.filename(), serverLog.filename());
    EXPECT_FALSE(read(serverLog).empty());
    EXPECT_EQ(read(copy), read(serverLog));

    // The request log started from the client records the client's update
    // requests; fetched, its files come into the client's log folder whole.
    Send("requestlog");
    EXPECT_EQ(Expect("posted"), "posted");
    VRequestLogger* logger = dynamic_cast<VRequestLogger*>(fServed->GetRequestLogger());
    ASSERT_NE(logger, nullptr);
    ASSERT_TRUE(Drive([&] { return logger->IsLogging(); }));
    const std::filesystem::path requests = std::filesystem::path(logsPath.ToStdString()) / "8ZRequestsLog_1.txt";
    ASSERT_TRUE(Drive([&] { return read(requests).find("\t84\t") != std::string::npos; })) << read(requests);
    Send("requestlog");
    EXPECT_EQ(Expect("posted"), "posted");
    ASSERT_TRUE(Drive([&] { return !logger->IsLogging(); }));
    Send("fetchlogs");
    EXPECT_EQ(Expect("posted"), "posted");
    std::vector<VRemoteFileInfo> served;
    logger->GetLogsFileInfos(served, 1);
    ASSERT_GE(served.size(), 2u);
    for (const VRemoteFileInfo& file : served) {
        SCOPED_TRACE(file.fName.ToStdString());
        const std::filesystem::path mine = fLogs / file.fName.ToStdString();
        EXPECT_TRUE(Drive([&] { return std::filesystem::exists(mine); }));
        EXPECT_EQ(read(mine), read(std::filesystem::path(logsPath.ToStdString()) / file.fName.ToStdString()));
    }
}

}   // namespace
}   // namespace ovak

namespace ovak {
namespace {

// The numbers after the word of a "rows" line.
std::vector<int32_t> RowsOf(const std::string& inLine)
{
    std::istringstream words(inLine);
    std::string word;
    words >> word;
    std::vector<int32_t> numbers;
    int32_t n = 0;
    while (words >> n)
        numbers.push_back(n);
    return numbers;
}

}   // namespace

TEST_F(RemoteMonitor, TheAdministrationWindowOfARemoteClientFollowsTheServer)
{
    // The runtime explorer's set and selection lists ask the server for its
    // interprocess names (none here).
    Send("names");
    EXPECT_EQ(Expect("names"), "names 1 0 0");
    Send("window");
    EXPECT_EQ(Expect("window"), "window 1 1") << "remote context, page 1";
    // The users page asks the server for the user rows, and only for them.
    Send("page 2");
    EXPECT_EQ(Expect("page"), "page 2 1 0");
    ASSERT_TRUE(Drive([&] { return fModel->DoUpdateUsersVVCs(); }));
    // The client's own user appears, shown (its search ran), and is new
    // for one refresh only.
    std::vector<int32_t> rows;
    ASSERT_TRUE(Drive([&] {
        Send("rows");
        rows = RowsOf(Expect("rows"));
        return rows.size() == 4 && rows[1] >= 1;
    })) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[0], 2);
    ASSERT_TRUE(Drive([&] {
        Send("rows");
        rows = RowsOf(Expect("rows"));
        return rows.size() == 4 && rows[2] == 0;
    })) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[3], 0) << "no row stays hidden";
    // The processes page swaps the requested family; a process of the
    // server shows in it.
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&RemoteWaiterBody, 0, VString("waiter"), 4, nullptr, nullptr, &number));
    Send("page 3");
    EXPECT_EQ(Expect("page"), "page 3 0 1");
    ASSERT_TRUE(Drive([&] {
        Send("rows");
        rows = RowsOf(Expect("rows"));
        return rows.size() == 4 && rows[0] == 3 && rows[1] >= 1;
    })) << ::testing::PrintToString(rows);
}

}   // namespace ovak
