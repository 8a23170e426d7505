// The action request of remote administration over a real server on
// 127.0.0.1, the server's monitor running on this test's task: requester
// operations are kept under the client's server user (and forgotten when
// it detaches), the interval settings reach the server's monitor, the
// served database shows the port its server listens on, the
// running maintenance action is reported, and a process the client kills
// by its row's identifier ends on the server; unknown codes, a missing or
// unreadable bag and identifiers that are not rows of processes run
// nothing; once the Designer has a password, a client that did not log in
// is refused every action.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VValueController.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/ClientConnections.h"

namespace ovak {
namespace {

// A language process that waits until it is aborted.
std::atomic<int32_t> sWaiterTurns{0};
void WaitForever(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    while (inProcess->GetTask() != nullptr && !inProcess->GetTask()->IsDying()) {
        ++sWaiterTurns;
        VTask::Sleep(20);
    }
}

// What an action request answered.
struct ActionReply {
    VError fRequestError = VE_OK;   // the request itself
    int16_t fError8Z = 0;
    uint64_t fError = 0;            // the action's leading error
    std::vector<int32_t> fValues;   // the int32 values after it, as asked
    uint8_t fFlag = 0;
};

class ServerActions : public ::testing::Test {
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
        // The served database: the server's monitor watches it and runs on
        // this test's task.
        fServed = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, false, false));
        fServed->SetOpenStatus(0);
        SetHostDatabase(fServed.Get());
        fModel = new V8ZServerDataController;
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        V8ZMonitor::Get()->AdoptDataController(fModel);
        V8ZMonitor::Init(fServed.Get());
        fMonitor = V8ZMonitor::Get();
        V8ZMonitor::Idle();
        ASSERT_TRUE(fMonitor->IsInited());
        ASSERT_NE(fMonitor->GetDelegate(), nullptr);
        ASSERT_EQ(cstest::ConnectClient(fClient, "127.0.0.1:" + std::to_string(fServer.GetPort()), fConnections), 0);
    }
    void TearDown() override
    {
        (void)KillAll8ZTasks(5000);
        for (void* connection : fConnections)
            (void)closecomm(connection);
        clientserver_SetApplicationServer(nullptr);
        fServer.Stop();
        V8ZMonitor::StopDataModel();
        V8ZMonitor::Destroy();
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        // The tests after these start the task manager themselves.
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    // The monitor task's work (this task) and the processes' turns until the
    // condition holds, 10 s at most.
    bool Drive(const std::function<bool()>& inDone)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline) {
            scanprocess(false, true);
            (void)VTask::ExecuteMessages();
            V8ZMonitor::Idle();
        }
        return inDone();
    }
    // Request 85 from the client, with a bag when given (inRawBag: bytes
    // that stand for it), reading inReplyInts int32 values after the error.
    ActionReply Action(int32_t inCode, const VValueBag* inBag, const std::vector<int32_t>& inValues,
                       int inReplyInts = 0, int32_t inBagFlag = -1, bool inWithFlagByte = false)
    {
        ActionReply result;
        SetHostDatabase(fClient.Get());
        {
            St8ZRequest request(fClient.Get(), fClient->GetSharedConnection(), kRequest_MonitorAction, false, false);
            VStream* out = request->GetOutputStream();
            (void)out->PutLong(inCode);
            (void)out->PutLong(77);
            (void)out->PutLong(inBagFlag >= 0 ? inBagFlag : (inBag != nullptr ? 1 : 0));
            if (inBag != nullptr)
                (void)inBag->WriteToStream(out);
            for (int32_t value : inValues)
                (void)out->PutLong(value);
            result.fRequestError = request->Send();
            result.fError8Z = request->GetError8Z();
            if (result.fRequestError == VE_OK && result.fError8Z == 0) {
                VStream* in = request->GetInputStream();
                result.fError = uint64_t(in->GetLong8());
                if (inWithFlagByte)
                    result.fFlag = in->GetByte();
                for (int i = 0; i < inReplyInts; ++i)
                    result.fValues.push_back(in->GetLong());
            }
        }
        SetHostDatabase(fServed.Get());
        VErrorContext::Current().Clear();
        return result;
    }
    VUUID ClientUserUUID() const
    {
        std::vector<VUUID> users;
        fServer.GetServerUsersUIDs(users, 0);
        return users.empty() ? VUUID() : users.front();
    }

    V8ZServer fServer;
    VRefPtr<VSecurityManager> fUsers;
    VRefPtr<V8ZDatabase_application> fServed;
    V8ZServerDataController* fModel = nullptr;   // the monitor's
    V8ZMonitor* fMonitor = nullptr;
    VRefPtr<V8ZDatabase_application> fClient;
    bool fOwnTasks = false;
    std::vector<void*> fConnections;
};

TEST_F(ServerActions, RequestersAreKeptUnderTheClientsServerUserUntilItDetaches)
{
    const VUUID user = ClientUserUUID();
    ASSERT_FALSE(user.IsNullUUID());
    EXPECT_EQ(Action(kMonitorAction_AddRequester, nullptr, {}).fError, VE_OK);
    EXPECT_TRUE(fMonitor->HasRequester(user));
    EXPECT_EQ(fMonitor->GetState(), V8ZMonitor::kState_Running);
    EXPECT_EQ(Action(kMonitorAction_AddDataFamilyRequester, nullptr, {kMonitorFamily_Both}).fError, VE_OK);
    EXPECT_EQ(fMonitor->GetDataFamilyRequesters(kMonitorFamily_Processes), std::vector<VUUID>{user});
    EXPECT_TRUE(fModel->DoUpdateProcessesVVCs());
    EXPECT_EQ(Action(kMonitorAction_RemoveDataFamilyRequester, nullptr, {kMonitorFamily_Users}).fError, VE_OK);
    EXPECT_TRUE(fMonitor->GetDataFamilyRequesters(kMonitorFamily_Users).empty());

    // The interval settings reach the server's monitor.
    EXPECT_EQ(Action(kMonitorAction_SetLocalUpdateInterval, nullptr, {1500}).fError, VE_OK);
    ActionReply interval = Action(kMonitorAction_GetLocalUpdateInterval, nullptr, {}, 1);
    ASSERT_EQ(interval.fValues.size(), 1u);
    EXPECT_EQ(interval.fValues[0], 1500);
    EXPECT_EQ(Action(kMonitorAction_SetLocalCleanupFrequency, nullptr, {0}).fError, VE_OK);
    EXPECT_EQ(fMonitor->GetLocalCleanupFrequency(), 30);

    // Nothing runs: the running flag and code are 0.
    ActionReply running = Action(kMonitorAction_GetRunningMaintenance, nullptr, {}, 1, -1, true);
    EXPECT_EQ(running.fError, VE_OK);
    EXPECT_EQ(running.fFlag, 0);
    ASSERT_EQ(running.fValues.size(), 1u);
    EXPECT_EQ(running.fValues[0], 0);

    // The client goes: its server user detaches and its requester goes.
    for (void* connection : fConnections)
        (void)closecomm(connection);
    fConnections.clear();
    EXPECT_TRUE(Drive([&] { return !fMonitor->HasRequester(user); }));
    EXPECT_EQ(fMonitor->GetState(), V8ZMonitor::kState_Paused);
}

// The served database's port is the one its server listens on (here one
// the system chose), not the default publication port.
TEST_F(ServerActions, TheServedDatabaseShowsThePortItsServerListensOn)
{
    VRefPtr<VValueController> port = AdoptRef(VValueController::Factory(47));
    ASSERT_TRUE(port);
    (void)port->UpdateIfNeeded(1, 1);
    EXPECT_EQ(port->GetLong(), fServer.GetPort());
}

TEST_F(ServerActions, BadRequestsRunNothing)
{
    // Unknown codes (29 is not used): toolbox error 3.
    for (int32_t code : {0, 29, 36, 40, -1}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Action(code, nullptr, {}).fError, VE_UNIMPLEMENTED);
    }
    // A bag announced and missing, or bytes that are no bag: an error, and
    // no requester is filed by what follows.
    ActionReply missing = Action(kMonitorAction_AddRequester, nullptr, {}, 0, 1);
    EXPECT_NE(missing.fError, VE_OK);
    ActionReply garbage = Action(kMonitorAction_UserSendMessage, nullptr, {0x7FFFFFFF, -5, 3}, 0, 1);
    EXPECT_NE(garbage.fError, VE_OK);
    EXPECT_EQ(fMonitor->CountRequesters(), 0u);
    // The latest compaction log is described only when there is one.
    EXPECT_EQ(Action(kMonitorAction_DescribeCompactLog, nullptr, {}).fError, VE_MONITOR_NO_LOG_FILE);
}

TEST_F(ServerActions, AProcessKilledFromTheClientEndsOnTheServer)
{
    fModel->SetDoUpdateProcessesVVCs(true);
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&WaitForever, 0, VString("waiter"), 4, nullptr, nullptr, &number));
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    ASSERT_TRUE(process);
    auto* rows = static_cast<VObjectsArrayController_Processes*>(fModel->GetProcessesArray());
    fMonitor->AddRequester(VUUID());
    fMonitor->SetLocalUpdateInterval(0);
    VObjectController* row = nullptr;
    ASSERT_TRUE(Drive([&] { return (row = rows->GetVOCForVTask(process->GetTask())) != nullptr; }));
    const int32_t id = row->GetID();
    // The identifiers of other kinds of rows, numbers that name nothing,
    // and words are skipped: the waiter still runs.
    VValueBag wrong;
    const int32_t userArray = fModel->GetUsersArray()->GetID();
    (void)wrong.SetString(StPackedDictionaryKey("IDs"),
                          VString(("x  999999 " + std::to_string(userArray) + " 12abc").c_str()));
    EXPECT_EQ(Action(kMonitorAction_KillProcesses, &wrong, {}).fError, VE_OK);
    const int32_t turns = sWaiterTurns.load();
    ASSERT_TRUE(Drive([&] { return sWaiterTurns.load() > turns + 3; }));
    EXPECT_TRUE(process->IsAlive());

    VValueBag kill;
    (void)kill.SetString(StPackedDictionaryKey("IDs"), VString(("abc " + std::to_string(id)).c_str()));
    EXPECT_EQ(Action(kMonitorAction_KillProcesses, &kill, {}).fError, VE_OK);
    EXPECT_TRUE(Drive([&] { return !process->IsAlive(); }));
    // Its row goes with it.
    EXPECT_TRUE(Drive([&] { return rows->GetVOCForVTask(process->GetTask()) == nullptr; }));
}

TEST_F(ServerActions, AClientThatIsNotAnAdministratorIsRefusedEveryAction)
{
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("secret")));
    for (int32_t code :
         std::vector<int32_t>{kMonitorAction_AddRequester, kMonitorAction_GetLocalUpdateInterval,
                              kMonitorAction_VerifyRecordsAndIndexes, kMonitorAction_KillProcesses, 40}) {
        SCOPED_TRACE(code);
        ActionReply reply = Action(code, nullptr, {});
        EXPECT_TRUE(reply.fRequestError != VE_OK || reply.fError8Z != 0);
    }
    EXPECT_EQ(fMonitor->CountRequesters(), 0u);
    int32_t running = 0;
    EXPECT_FALSE(fMonitor->GetDelegate()->GetSimpleMultiTaskBlocker(&running));
}

}   // namespace
}   // namespace ovak
