// Methods run on the server from a remote client over 127.0.0.1: the
// server of this process starts them over the harness's methods, the
// client of this process sends the requests from the language commands.
// A method the server does not have, an answer too short to read and a
// server that closes the connection instead of answering.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "InterpreterHarness.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZProcessServerRequests.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerProcessRequests.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/V8ZProcesses.h"
#include "interpreter/V8ZTask.h"
#include "interpreter/V8ZScheduler.h"
#include "interpreter/V8ZTaskManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/CSTestSupport.h"

using namespace ovak;
using interp_test::Harness;

namespace {

bool RunUntilIdle(int inMs = 10000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

// Method lines that let the other processes turn until a condition holds
// or about five seconds have passed.
std::string WaitUntil(const std::string& inCondition)
{
    return "vTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\nUntil ((" + inCondition +
           ") | (vTurns>300))\n";
}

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
