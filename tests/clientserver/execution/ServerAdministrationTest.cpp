// The administration commands of a serving application over 127.0.0.1:
// messages to the client sessions, dropping a session, rejecting and
// accepting new connections, aborting a process by its unique ID, and the
// administration window asked for on a remote client.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/clientserver/support/ProcessTurns.h"
#include "tests/clientserver/support/ClientConnections.h"

using namespace ovak;
using cstest::RunUntilIdle;
using interp_test::Harness;
using interp_test::WaitUntil;

namespace {

// Runs administration commands as interpreted scripts against a real listening server in the same
// program and checks their effect from connected clients. The fixture publishes the server on a
// loopback port, registers it as the application server and installs a receiver that collects
// message boxes. Tests connect clients, run command text through the harness, then ask the server
// for its time so that posted boxes arrive first. Commands and process machinery are installed
// once, before any harness exists, while users, server and connections are built and dismantled
// around each test. The administration window test sets and clears its own program-wide hooks.
class ServerProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Before the first harness makes the language.
        clientserver_InstallServerCommands();
        // An existing task manager means the process machinery is already up, so the steps below
        // are skipped rather than repeated.
        if (V8ZTaskManager::Get() != nullptr)
            return;
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
// The initializer does the registration, ahead of RUN_ALL_TESTS. GoogleTest owns the environment
// from here on, so it must not be deleted.
const auto* sServerProcessEnv = ::testing::AddGlobalTestEnvironment(new ServerProcessEnvironment);

// The "server_message" texts of the boxes the client received.
struct ReceivedMessages {
    // Held both while Receive appends and while a test compares the list, so delivery need not
    // happen on the test's thread.
    std::mutex fLock;
    std::vector<std::string> fTexts;
    // Decodes one box from its raw body and keeps only the texts whose kind is exactly
    // "server_message", so other boxes sent to a client do not disturb the expected list. A body
    // whose stream will not open is ignored.
    void Receive(const void* inBody, uint32_t inLength)
    {
        VConstPtrStream stream(inBody, inLength);
        if (stream.OpenReading() != VE_OK)
            return;
        VRefPtr<VServerMessageBox> box = AdoptRef(VServerMessageBox::CreateFromStream(&stream));
        (void)stream.CloseReading();
        // Taken only after the box is parsed, so the lock covers no more than the list.
        std::lock_guard<std::mutex> lock(fLock);
        for (const VServerMessage& m : box->GetMessages()) {
            VString kind;
            VString text;
            // The conditions run left to right: a message without a bag is skipped, and the text
            // is read only once the kind matches.
            if (m.GetBag() != nullptr && m.GetBag()->GetString(StPackedDictionaryKey("kind"), kind) &&
                kind.ToStdString() == "server_message" && m.GetBag()->GetString(StPackedDictionaryKey("message"), text))
                fTexts.push_back(text.ToStdString());
        }
    }
};

class ServerAdministration : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog();
        // Starts from an empty error context, so errors left by an earlier test are not taken for
        // this one's.
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        // fUsers holds the reference for the whole test, while plain pointers go to the global
        // slot and to the server.
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        // Port 0 lets the system pick a free port, so no fixed number can clash; Connect reads the
        // real one with GetPort.
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSecurityManager(fUsers.Get());
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());
        clientserver_SetApplicationServer(&fServer);
        // The lambda captures this fixture, so TearDown has to clear the receiver before the
        // fixture is destroyed.
        clientserver_SetMessageBoxReceiver(
            [this](const void* inBody, uint32_t inLength) { fReceived.Receive(inBody, inLength); });
    }
    void TearDown() override
    {
        // Pending work finishes first, while the server and the receiver are still in place.
        ASSERT_TRUE(RunUntilIdle());
        clientserver_SetMessageBoxReceiver(nullptr);
        clientserver_SetApplicationServer(nullptr);
        for (void* c : fConnections)
            (void)closecomm(c);
        fServer.Stop();
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        VErrorContext::Current().Clear();
    }
    // A client's connection and handshake (0 when it connected).
    int16_t Connect(VRefPtr<V8ZDatabase_application>& outClient)
    {
        return cstest::ConnectClient(outClient, "127.0.0.1:" + std::to_string(fServer.GetPort()), fConnections);
    }
    // A request of the client (the server time), so that what the server
    // posted comes in front of its reply.
    static VError Ask(V8ZDatabase_application* inClient) { return cstest::AskServerTime(inClient); }
    // Gives the ID of the user at this position as text, or an empty string when there are fewer
    // users. Callers check for 32 characters, so a missing user fails there and not inside a
    // script.
    std::string UserUUID(size_t inIndex)
    {
        std::vector<VUUID> ids;
        fServer.GetServerUsersUIDs(ids, 0);
        if (inIndex >= ids.size())
            return std::string();
        VString text;
        ids[inIndex].GetString(text);
        return text.ToStdString();
    }

    // Members are destroyed in reverse order: the server goes before the security manager it was
    // given, and the harness goes last.
    Harness fHarness;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    ReceivedMessages fReceived;
    std::vector<void*> fConnections;
};

}   // namespace

// Three texts are expected: "to all" once for each of the two clients and "to one" for the second.
// The empty text and the unknown session ID add nothing.
TEST_F(ServerAdministration, MessagesGoToOneSessionOrToAllAndEmptyOnesToNone)
{
    VRefPtr<V8ZDatabase_application> first;
    VRefPtr<V8ZDatabase_application> second;
    ASSERT_EQ(Connect(first), 0);
    ASSERT_EQ(Connect(second), 0);
    ASSERT_EQ(fServer.GetRemoteServerUsersCount(), 2);
    std::vector<VUUID> ids;
    fServer.GetServerUsersUIDs(ids, 0);
    ASSERT_EQ(ids.size(), 2u);
    // Which user is the second client's: the one whose client UUID it has.
    std::string secondUser;
    for (const VUUID& id : ids) {
        VRefPtr<V8ZServerUser> user = AdoptRef(fServer.RetainServerUserByUID(id));
        if (user &&
            user->GetClientUUID() == static_cast<V8ZConnection*>(second->GetSharedConnection())->GetClientUUID()) {
            VString text;
            id.GetString(text);
            secondUser = text.ToStdString();
        }
    }
    // Also fails when no user matched, since the string is then still empty.
    ASSERT_EQ(secondUser.size(), 32u);
    Harness& h = fHarness;
    ASSERT_EQ(h.Run("Send message to user session(\"\")\nSend message to user session(\"to all\")\n"
                    "Send message to user session(\"to one\";\"" +
                    secondUser +
                    "\")\nSend message to user session(\"to nobody\";\"00000000000000000000000000000001\")"),
              0);
    // Asking for the first client and then the second fixes the order of the list: "to all" from
    // the first, then "to all" and "to one" from the second.
    ASSERT_EQ(Ask(first.Get()), VE_OK);
    ASSERT_EQ(Ask(second.Get()), VE_OK);
    std::lock_guard<std::mutex> lock(fReceived.fLock);
    EXPECT_EQ(fReceived.fTexts, (std::vector<std::string>{"to all", "to all", "to one"}));
}

// The hyphened form has to be tried first, while the session still exists; after the real drop,
// nothing would be left to show that it was ignored.
TEST_F(ServerAdministration, ADroppedSessionIsDisconnectedAndAHyphenedIDIsIgnored)
{
    VRefPtr<V8ZDatabase_application> client;
    ASSERT_EQ(Connect(client), 0);
    const std::string id = UserUUID(0);
    ASSERT_EQ(id.size(), 32u);
    // Cuts the 32 digits into groups of 8, 4, 4, 4 and 12; with four hyphens that makes 36
    // characters.
    const std::string hyphened =
        id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" + id.substr(20);
    Harness& h = fHarness;
    ASSERT_EQ(h.Run("Drop user session(\"" + hyphened + "\")"), 0);
    EXPECT_EQ(Ask(client.Get()), VE_OK) << "a 36-character identifier drops nothing";
    ASSERT_EQ(h.Run("Drop user session(\"" + id + "\")"), 0);
    EXPECT_NE(Ask(client.Get()), VE_OK) << "the dropped client's connection is closed";
}

TEST_F(ServerAdministration, RejectingNewConnectionsClosesThePortUntilAcceptedAgain)
{
    Harness& h = fHarness;
    ASSERT_EQ(h.Run("Reject new remote connections(True)"), 0);
    EXPECT_FALSE(fServer.IsPublished());
    VRefPtr<V8ZDatabase_application> refused;
    // Read while the server is closed, so the last check compares the port remembered across the
    // closure with the one in use afterwards.
    const int32_t port = fServer.GetPort();
    EXPECT_NE(Connect(refused), 0);
    // The refused connection can leave errors behind, which must not reach the next script.
    VErrorContext::Current().Clear();
    ASSERT_EQ(h.Run("Reject new remote connections(False)"), 0);
    EXPECT_TRUE(fServer.IsPublished());
    EXPECT_EQ(fServer.GetPort(), port) << "published again on the same port";
    VRefPtr<V8ZDatabase_application> accepted;
    EXPECT_EQ(Connect(accepted), 0);
}

TEST_F(ServerAdministration, AProcessIsAbortedByItsUniqueID)
{
    Harness& h = fHarness;
    // The loop condition is the constant False, so the process cannot end by itself and a negative
    // state later can be put down to the abort.
    h.AddMethod("endless", "<>vRunning:=True\nRepeat\nDelay process(Current process number;1)\nUntil (False)");
    // The flag is reset before the start, so the wait cannot be met by an old value. The wrong ID
    // is the real one plus 1000, and the delay after it gives a mistaken abort time to show before
    // vAlive is read.
    ASSERT_EQ(h.Run("<>vRunning:=False\nvP:=Start new process(\"endless\";0;\"endless\")\n" + WaitUntil("<>vRunning") +
                    "Get process information(vP;vName;vState;vTime;vVisible;vUnique)\nAbort process(vUnique+1000)\n" +
                    "Delay process(Current process number;5)\nvAlive:=Process state(vP)\n"
                    "Abort process(vUnique)\n" +
                    WaitUntil("Process state(vP)<0") + "vEnded:=Process state(vP)"),
              0);
    EXPECT_GE(h.Real("vAlive"), 0) << "an unknown unique ID aborts nothing";
    EXPECT_LT(h.Real("vEnded"), 0);
}

namespace {

// What the application's hooks of the administration window were asked.
struct AdministrationWindowCalls {
    // May and Open are static functions without an object, so the record they share is static too
    // and the test resets it by hand.
    static inline bool sMay = false;
    static inline int sAsked = 0;
    static inline std::vector<bool> sOpened;   // inRemote of each opening
    static bool May()
    {
        // Counted before answering, so a refusal can be told from a question that was never asked.
        ++sAsked;
        return sMay;
    }
    static void Open(bool inRemote) { sOpened.push_back(inRemote); }
};

}   // namespace

// The administration window on a remote client, with a display: refused
// (OK 0, error -9991) when its user may not administer the server, opened by
// the application when it may; without a database nothing happens at all.
// Headless the language only logs the command.
TEST_F(ServerAdministration, TheAdministrationWindowOpensForAnAuthorizedRemoteClientOnly)
{
    AdministrationWindowCalls::sAsked = 0;
    AdministrationWindowCalls::sOpened.clear();
    clientserver_SetAdministrationWindowHooks({&AdministrationWindowCalls::May, &AdministrationWindowCalls::Open});
    const std::string command = "OK:=1\nOpen administration window\nvOK:=OK";
    // The mode is switched before each local harness is made, and each mode has a harness in its
    // own scope.
    interp_test::SetHeadlessLanguage(false);
    {
        Harness h;
        // With no host database the command leaves OK at the 1 set by the script and does not even
        // ask for permission.
        SetHostDatabase(nullptr);
        ASSERT_EQ(h.Run(command), 0);
        EXPECT_EQ(h.Real("vOK"), 1);
        EXPECT_EQ(AdministrationWindowCalls::sAsked, 0);

        VRefPtr<V8ZDatabase_application> client;
        ASSERT_EQ(Connect(client), 0);
        SetHostDatabase(client.Get());
        struct Case {
            const char* fName;
            bool fMay;
            int fError;
            size_t fOpened;
        } cases[] = {
            {"not authorized", false, -9991, 0},
            {"authorized", true, 0, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fName);
            AdministrationWindowCalls::sMay = c.fMay;
            AdministrationWindowCalls::sOpened.clear();
            EXPECT_EQ(h.Run(command), c.fError);
            VErrorContext::Current().Clear();
            if (c.fError == 0)
                EXPECT_EQ(h.Real("vOK"), 1);
            // Compares number and kind at once: an empty list for the refused case, a single true
            // (remote) for the authorized one.
            EXPECT_EQ(AdministrationWindowCalls::sOpened, std::vector<bool>(c.fOpened, true));
        }
    }
    interp_test::SetHeadlessLanguage(true);
    {
        Harness h;
        AdministrationWindowCalls::sAsked = 0;
        AdministrationWindowCalls::sOpened.clear();
        // Counted before the run, so the check is for exactly one added entry, whatever the list
        // already held.
        const size_t logged = h.fDialogs.size();
        ASSERT_EQ(h.Run(command), 0);
        EXPECT_EQ(h.Real("vOK"), 0);
        EXPECT_EQ(AdministrationWindowCalls::sAsked, 0);
        EXPECT_TRUE(AdministrationWindowCalls::sOpened.empty());
        EXPECT_EQ(h.fDialogs.size(), logged + 1) << "logged as an intercepted dialog";
    }
    // The hooks outlive this test, so an empty pair is put back for the tests after it.
    clientserver_SetAdministrationWindowHooks({});
    SetHostDatabase(nullptr);
}
