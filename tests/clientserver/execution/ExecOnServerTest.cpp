// Methods run on the server from a remote client over 127.0.0.1: the
// server of this process starts them over the harness's methods, the
// client of this process sends the requests from the language commands.
// A method the server does not have, an answer too short to read and a
// server that closes the connection instead of answering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "InterpreterHarness.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZProcessServerRequests.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerProcessRequests.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/clientserver/support/ProcessTurns.h"

using namespace ovak;
using cstest::RunUntilIdle;
using interp_test::Harness;
using interp_test::WaitUntil;

namespace {

std::string Errors()
{
    std::string text;
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i)
        text += VErrorContext::Current().GetNth(i)->GetMessage().ToStdString() + "\n";
    return text;
}

// The process layer, as the application sets it up.
class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (V8ZTaskManager::Get() != nullptr)
            return;
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
const auto* sProcessEnv = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

class ExecOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog();
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSecurityManager(fUsers.Get());
        fServer.SetLanguageRoot(&fHarness.Root());
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());
        Connect();
    }
    void TearDown() override
    {
        ASSERT_TRUE(RunUntilIdle());
        clientserver_InstallProcessRequests(false);
        if (fConnection != nullptr)
            (void)closecomm(fConnection);
        fServer.Stop();
        db_SetHostDatabase(nullptr);
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        VErrorContext::Current().Clear();
    }
    // A remote host database connected to the server, as the connector
    // leaves it, with the client's process requests installed.
    void Connect()
    {
        fClient = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        fClient->SetRemote(true);
        SetHostDatabase(fClient.Get());
        const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
        void* resolved = nullptr;
        VValueBag* info = nullptr;
        ASSERT_EQ(connect8ZServer(params.Get(), &resolved, nullptr, &info, &fConnection, nullptr, VString(), true), 0);
        freefindAddrPtr(resolved);
        if (info != nullptr) {
            fClient->_SetServerInformation(info);
            info->Release();
        }
        fClient->SetSharedConnection(fConnection);
        // The language commands of this process see the remote database as
        // their host, as on a client.
        db_SetHostDatabase(fClient.Get());
        clientserver_InstallProcessRequests(true);
    }

    Harness fHarness;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    VRefPtr<V8ZDatabase_application> fClient;
    void* fConnection = nullptr;
};

}   // namespace

TEST_F(ExecOnServer, AMethodRunsInAServerProcessWithTheClientsParameters)
{
    Harness& h = fHarness;
    h.AddMethod("twice", "<>vTwice:=$1*2\n<>vText:=$2+\"!\"\n<>vName:=Current process name\n"
                         "<>vNumber:=Current process number\n<>vDone:=True");
    ASSERT_EQ(h.Run("<>vDone:=False\nvP:=Run on server(\"twice\";0;\"doubler\";21;\"hi\")\n" + WaitUntil("<>vDone")), 0)
        << Errors();
    EXPECT_TRUE(h.Bool("<>vDone"));
    EXPECT_EQ(h.Real("<>vTwice"), 42);
    EXPECT_EQ(h.Text("<>vText"), "hi!");
    EXPECT_EQ(h.Text("<>vName"), "doubler");
    EXPECT_LT(h.Real("vP"), 0) << "a process of the server has a negative number";
    EXPECT_EQ(-h.Real("vP"), h.Real("<>vNumber"));
    ASSERT_TRUE(RunUntilIdle());

    // The process commands report the server's processes: a process found
    // there by name, the count of its user processes and of its users.
    h.AddMethod("sleeper", "<>vAwake:=True\n" + WaitUntil("<>vStop") + "<>vAwake:=False");
    ASSERT_EQ(h.Run("<>vStop:=False\n<>vAwake:=False\nvS:=Run on server(\"sleeper\";0;\"long one\")\n" +
                    WaitUntil("<>vAwake") +
                    "vFound:=Find process by name(\"long one\";*)\nvMissing:=Find process by name(\"nobody\";*)\n"
                    "vProcesses:=User process count\nvUsers:=Connected user count\n"
                    "vAgain:=Run on server(\"sleeper\";0;\"long one\";*)\n<>vStop:=True\n" +
                    WaitUntil("Not(<>vAwake)")),
              0);
    EXPECT_LT(h.Real("vS"), 0);
    EXPECT_EQ(h.Real("vFound"), h.Real("vS"));
    EXPECT_EQ(h.Real("vMissing"), 0);
    EXPECT_GE(h.Real("vProcesses"), 1);
    EXPECT_EQ(h.Real("vUsers"), 1);
    EXPECT_EQ(h.Real("vAgain"), h.Real("vS")) << "with * the running process of that name is the answer";
}

TEST_F(ExecOnServer, AMethodUnknownOnTheServerAnswersItsErrorAndTheClientGoesOn)
{
    Harness& h = fHarness;
    h.AddMethod("known", "<>vKnown:=$1");
    EXPECT_EQ(h.Run("vP:=0\nvP:=Run on server(\"missing method\";0;\"p\")"), 21)
        << "the server's error is the language error of the call: " << Errors();
    EXPECT_EQ(h.Real("vP"), 0);
    VErrorContext::Current().Clear();
    ASSERT_EQ(h.Run("<>vKnown:=0\nvP:=Run on server(\"known\";0;\"p\";5)\n" + WaitUntil("<>vKnown=5")), 0);
    EXPECT_LT(h.Real("vP"), 0);
    EXPECT_EQ(h.Real("<>vKnown"), 5);
    EXPECT_FALSE(fClient->HasNetworkFatalError());
}

TEST_F(ExecOnServer, AnAnswerTooShortIsAFailureAndTheConnectionStaysUsable)
{
    Harness& h = fHarness;
    h.AddMethod("known", "<>vKnown:=$1");
    // A server that answers the request with two bytes instead of a number.
    V8ZServer::RegisterRequestHandler(kRequest_ExecuteOnServer, [](V8ZServerSession&, VStream&, VStream& outReply) {
        (void)outReply.PutWord(7);
        return int16_t(0);
    });
    ASSERT_EQ(h.Run("vP:=Run on server(\"known\";0;\"p\";5)"), 0);
    EXPECT_EQ(h.Real("vP"), 0);
    server_RegisterProcessRequestHandlers();
    ASSERT_EQ(h.Run("<>vKnown:=0\nvP:=Run on server(\"known\";0;\"p\";6)\n" + WaitUntil("<>vKnown=6")), 0);
    EXPECT_EQ(h.Real("<>vKnown"), 6);
}

TEST_F(ExecOnServer, AServerClosingMidReplyIsAClearErrorAndLaterCallsAnswerAtOnce)
{
    Harness& h = fHarness;
    h.AddMethod("known", "<>vKnown:=$1");
    // A server that writes half a reply header and closes.
    V8ZServer::RegisterRequestHandler(kRequest_ExecuteOnServer, [](V8ZServerSession& ioSession, VStream&, VStream&) {
        const char half[3] = {0, 0, 4};
        (void)ioSession.fConnection->WriteExactly(half, 3, 1000);
        return kCloseSession;
    });
    int32_t signalled = 0;
    const int32_t receiver = ConnectCriticalNetworkError([&](V8ZDatabase_application*, VError) { ++signalled; });
    (void)h.Run("vP:=-1\nvP:=Run on server(\"known\";0;\"p\";5)");
    server_RegisterProcessRequestHandlers();
    DisconnectCriticalNetworkError(receiver);
    EXPECT_EQ(signalled, 1) << "the application hears of the lost server once";
    EXPECT_TRUE(fClient->HasNetworkFatalError());
    EXPECT_EQ(h.Real("vP"), 0);
    // The client does not hang on its broken connection: the next calls
    // answer at once, without a request.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(h.Run("vP:=Run on server(\"known\";0;\"p\";5)\nvUsers:=Connected user count"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(h.Real("vP"), 0);
    EXPECT_EQ(h.Real("vUsers"), 0);
}

// Variables of a server process read and written by a client: the
// server process copies them at its own turn; a process that does not
// run on the server is the command's error and the client goes on.
TEST_F(ExecOnServer, AClientReadsAndWritesTheVariablesOfAServerProcess)
{
    Harness& h = fHarness;
    h.AddMethod("keeper", "vKeep:=21\nvName:=\"there\"\nvWritten:=0\n<>vKeeperReady:=True\n" + WaitUntil("vWritten#0") +
                              "<>vSeen:=vWritten\n<>vSeenText:=vName\n<>vKeeperDone:=True");
    // The client's asking process: the first process goes on scheduling
    // the others (the server's among them in this test) meanwhile.
    h.AddMethod("asker", "vP:=<>vKeeper\nRead process variables(vP;vKeep;vGot;vName;vGotName)\n"
                         "Write process variables(vP;vName;\"changed\";vWritten;vGot*2)\n"
                         "<>vGot:=vGot\n<>vGotName:=vGotName\n<>vAskerDone:=True");
    ASSERT_EQ(h.Run("<>vKeeperReady:=False\n<>vKeeperDone:=False\n<>vAskerDone:=False\n"
                    "<>vKeeper:=Run on server(\"keeper\";0;\"keeper\")\n" +
                    WaitUntil("<>vKeeperReady") + "vA:=Start new process(\"asker\";0;\"asker\")\n" +
                    WaitUntil("<>vKeeperDone & <>vAskerDone")),
              0)
        << Errors();
    EXPECT_LT(h.Real("<>vKeeper"), 0);
    EXPECT_TRUE(h.Bool("<>vAskerDone"));
    EXPECT_EQ(h.Real("<>vGot"), 21);
    EXPECT_EQ(h.Text("<>vGotName"), "there");
    EXPECT_TRUE(h.Bool("<>vKeeperDone"));
    EXPECT_EQ(h.Real("<>vSeen"), 42);
    EXPECT_EQ(h.Text("<>vSeenText"), "changed");
    ASSERT_TRUE(RunUntilIdle());

    VErrorContext::Current().Clear();
    EXPECT_NE(h.Run("vX:=5\nRead process variables(-999;vKeep;vX)"), 0) << "no such process on the server";
    EXPECT_EQ(h.Real("vX"), 5);
    EXPECT_NE(h.Run("Write process variables(-999;vKeep;1)"), 0);
    VErrorContext::Current().Clear();
    EXPECT_FALSE(fClient->HasNetworkFatalError());
    ASSERT_EQ(h.Run("vUsers:=Connected user count"), 0);
    EXPECT_EQ(h.Real("vUsers"), 1);
}

// Global semaphores of a remote client live in the server's table, one
// owner per client process: a second process of the client is refused
// and cannot release what the first holds, a wait with a time-out gets the
// semaphore once the holder releases it (its release passing on the shared
// connection meanwhile), "$" names stay on the client, and what a client
// still holds is freed when it goes away.
TEST_F(ExecOnServer, GlobalSemaphoresOfClientProcessesLiveOnTheServer)
{
    Harness& h = fHarness;
    // The server's methods and semaphores are its own, apart from the client's.
    Harness serverSide;
    fServer.SetLanguageRoot(&serverSide.Root());
    V8ZSemaphoreList* onServer = V8ZSemaphoreList::GetForRoot(&serverSide.Root());
    V8ZSemaphoreList* onClient = V8ZSemaphoreList::GetForRoot(&h.Root());
    ASSERT_NE(onServer, nullptr);
    ASSERT_NE(onClient, nullptr);

    // Two processes of the client: the holder takes "lock" (and its own
    // "$lock"), the other tries it at once, with a short time-out, releases
    // it in vain, then waits for it while the holder releases it.
    h.AddMethod("holder", "<>vBusy:=Take semaphore(\"lock\")\n<>vHeld:=Check sema(\"lock\")\n"
                          "<>vLocalBusy:=Take semaphore(\"$lock\")\n<>vHolderReady:=True\n" +
                              WaitUntil("<>vOtherTried") + "<>vStillHeld:=Check sema(\"lock\")\n" +
                              "Release semaphore(\"lock\")\n" + WaitUntil("<>vOtherDone") +
                              "<>vAfter:=Check sema(\"lock\")\nRelease semaphore(\"$lock\")\n<>vHolderDone:=True");
    h.AddMethod("other", "<>vOtherBusy:=Take semaphore(\"lock\")\n<>vOtherTimedBusy:=Take semaphore(\"lock\";20)\n"
                         "Release semaphore(\"lock\")\n<>vOtherHeld:=Check sema(\"lock\")\n<>vOtherTried:=True\n"
                         "<>vOtherWaitBusy:=Take semaphore(\"lock\";600)\n<>vOtherHasIt:=Check sema(\"lock\")\n"
                         "Release semaphore(\"lock\")\n<>vOtherDone:=True");
    ASSERT_EQ(h.Run("<>vHolderReady:=False\n<>vHolderDone:=False\n<>vOtherTried:=False\n<>vOtherDone:=False\n"
                    "vP:=Start new process(\"holder\";0;\"holder\")\n" +
                    WaitUntil("<>vHolderReady") + "vP:=Start new process(\"other\";0;\"other\")\n" +
                    WaitUntil("<>vHolderDone")),
              0)
        << Errors();
    EXPECT_TRUE(h.Bool("<>vHolderDone"));
    EXPECT_FALSE(h.Bool("<>vBusy")) << "the first process takes it";
    EXPECT_TRUE(h.Bool("<>vHeld"));
    EXPECT_FALSE(h.Bool("<>vLocalBusy")) << "$lock is the client's own, apart from lock";
    EXPECT_TRUE(h.Bool("<>vOtherBusy")) << "another process of the client is refused";
    EXPECT_TRUE(h.Bool("<>vOtherTimedBusy")) << "also after its time-out";
    EXPECT_TRUE(h.Bool("<>vOtherHeld")) << "and cannot release what the first holds";
    EXPECT_TRUE(h.Bool("<>vStillHeld"));
    EXPECT_TRUE(h.Bool("<>vOtherDone"));
    EXPECT_FALSE(h.Bool("<>vOtherWaitBusy")) << "the wait ends with the semaphore once the holder releases it";
    EXPECT_TRUE(h.Bool("<>vOtherHasIt"));
    EXPECT_FALSE(h.Bool("<>vAfter"));
    int32_t owner = 0;
    EXPECT_FALSE(onServer->GetSemaphoreOwner(VString("lock"), owner));
    EXPECT_FALSE(onClient->GetSemaphoreOwner(VString("lock"), owner));

    // A process that ends holding a semaphore on the server releases it
    // there, as its local ones.
    h.AddMethod("brief", "<>vBriefBusy:=Take semaphore(\"kept\")\n<>vBriefHeld:=Check sema(\"kept\")");
    ASSERT_EQ(h.Run("vP:=Start new process(\"brief\";0;\"brief\")"), 0);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_FALSE(h.Bool("<>vBriefBusy"));
    EXPECT_TRUE(h.Bool("<>vBriefHeld"));
    EXPECT_FALSE(onServer->GetSemaphoreOwner(VString("kept"), owner));

    // The server's table holds the client's semaphore under an owner that
    // is no server process: a server process is refused it.
    ASSERT_EQ(h.Run("vBusy:=Take semaphore(\"shared\")\nvWaitBusy:=Take semaphore(\"gone\";6)"), 0);
    EXPECT_FALSE(h.Bool("vBusy"));
    EXPECT_FALSE(h.Bool("vWaitBusy")) << "a free semaphore is taken at once with a time-out too";
    ASSERT_TRUE(onServer->GetSemaphoreOwner(VString("shared"), owner));
    EXPECT_LT(owner, -1);
    EXPECT_FALSE(onClient->GetSemaphoreOwner(VString("shared"), owner));
    EXPECT_FALSE(onServer->SetSemaphore(VString("shared"), 7));

    // The client goes away holding "shared" and "gone": both are free again.
    ASSERT_TRUE(RunUntilIdle());
    clientserver_InstallProcessRequests(false);
    (void)closecomm(fConnection);
    fConnection = nullptr;
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while ((onServer->GetSemaphoreOwner(VString("shared"), owner) ||
            onServer->GetSemaphoreOwner(VString("gone"), owner)) &&
           VTaskMgr::GetMilliseconds() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(onServer->GetSemaphoreOwner(VString("shared"), owner));
    EXPECT_FALSE(onServer->GetSemaphoreOwner(VString("gone"), owner));
    fServer.Stop();
    fServer.SetLanguageRoot(&h.Root());
}

namespace {

// A message that runs a function in the task it is posted to.
class CallMessage : public VMessage {
public:
    explicit CallMessage(std::function<void()> inFunction) : fFunction(std::move(inFunction)) {}

protected:
    void DoExecute() override { fFunction(); }

private:
    std::function<void()> fFunction;
};

}   // namespace

TEST_F(ExecOnServer, AProcessWaitingForAServerSemaphoreRunsItsMessages)
{
    Harness& h = fHarness;
    Harness serverSide;
    fServer.SetLanguageRoot(&serverSide.Root());
    V8ZSemaphoreList* onServer = V8ZSemaphoreList::GetForRoot(&serverSide.Root());
    ASSERT_NE(onServer, nullptr);

    // The holder keeps "gate" until "ran" is set on the server, which only
    // the message posted to the waiting process does: the wait can end with
    // the semaphore only if that process runs its messages while it waits.
    h.AddMethod("gateHolder", "<>vGateBusy:=Take semaphore(\"gate\")\n<>vGateHeld:=True\n" +
                                  WaitUntil("Check sema(\"ran\")") + "Release semaphore(\"gate\")\n<>vGateDone:=True");
    h.AddMethod("gateWaiter", "<>vWaiter:=Current process number\n<>vWaitStarts:=True\n"
                              "<>vWaitBusy:=Take semaphore(\"gate\";1800)\n<>vWaitHasIt:=Check sema(\"gate\")\n"
                              "Release semaphore(\"gate\")\n<>vWaiterDone:=True");
    ASSERT_EQ(h.Run("<>vGateHeld:=False\n<>vWaitStarts:=False\n<>vGateDone:=False\n<>vWaiterDone:=False\n"
                    "vP:=Start new process(\"gateHolder\";0;\"gateHolder\")\n" +
                    WaitUntil("<>vGateHeld") + "vP:=Start new process(\"gateWaiter\";0;\"gateWaiter\")\n" +
                    WaitUntil("<>vWaitStarts")),
              0)
        << Errors();
    ASSERT_TRUE(h.Bool("<>vWaitStarts"));
    VRefPtr<V8ZTaskConcrete> waiter = AdoptRef(Get8ZTask(int32_t(h.Real("<>vWaiter"))));
    ASSERT_TRUE(waiter && waiter->GetTask() != nullptr);
    struct Seen {
        std::atomic<bool> fRan{false}, fGateHeld{false};
        std::atomic<VTaskID> fIn{0};
    };
    auto seen = std::make_shared<Seen>();
    auto message = AdoptRef<VMessage>(new CallMessage([seen, onServer] {
        int32_t owner = 0;
        seen->fGateHeld = onServer->GetSemaphoreOwner(VString("gate"), owner);
        seen->fIn = VTask::GetCurrentID();
        seen->fRan = onServer->SetSemaphore(VString("ran"), 4242);
    }));
    // Due once the waiter is well inside its wait.
    ASSERT_TRUE(message->PostTo(waiter->GetTask(), false, 300));
    ASSERT_TRUE(RunUntilIdle(30000));
    EXPECT_TRUE(seen->fRan.load());
    EXPECT_TRUE(seen->fGateHeld.load()) << "the message ran while the semaphore was still held";
    EXPECT_EQ(seen->fIn.load(), waiter->GetTask()->GetID());
    EXPECT_TRUE(h.Bool("<>vGateDone"));
    EXPECT_TRUE(h.Bool("<>vWaiterDone"));
    EXPECT_FALSE(h.Bool("<>vGateBusy"));
    EXPECT_FALSE(h.Bool("<>vWaitBusy")) << "the wait ends with the semaphore once the holder releases it";
    EXPECT_TRUE(h.Bool("<>vWaitHasIt"));
    (void)onServer->ClearSemaphore(VString("ran"), 4242);
    fServer.Stop();
    fServer.SetLanguageRoot(&h.Root());
}
