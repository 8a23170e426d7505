// Machine sleep and connection parking of a remote client, against the
// serving side on 127.0.0.1 with TLS and a client application of its own
// process (the machine's notifications are fired through the sleep
// notifier's entry, as Linux gives a headless process none): the server
// keeps a parked client's session and user, hands the session the client's
// new socket without a new login, keeps a sleeping client's messages, and
// rebuilds the controller's service connection before the first request of
// a user process after wake-up. In-process cases cover the user's parked
// state and the resumption rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/V8ZClientProcessManager.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VValueBag.h"
#include "platform/network/VServerNetTools.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/clientserver/support/ClientProcess.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;

namespace {

class Sleep : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog().Clear();
        ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
        ::setenv("SSL_CERT_FILE", (fRoot.fPath / "cert.pem").c_str(), 1);
        ::setenv("HOME", (fRoot.fPath / "home").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot.fPath / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot.fPath / "home/.config").c_str(), 1);
        V8ZServedDatabase served;
        served.fName = VString("Shop");
        served.fUUID.Regenerate();
        fServer.SetDatabase(served);
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSSLCertificateAndKeyPaths(VString((fRoot.fPath / "cert.pem").c_str()),
                                             VString((fRoot.fPath / "key.pem").c_str()));
        fServer.SetUseSSL(true);
        cstest::GiveFreeAccess(fServer);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());
        fAddress = "127.0.0.1:" + std::to_string(fServer.GetPort());
    }
    void TearDown() override { fServer.Stop(); }

    VRefPtr<V8ZServerUser> OnlyUser()
    {
        std::vector<VUUID> users;
        fServer.GetServerUsersUIDs(users, 0);
        if (users.size() != 1)
            return nullptr;
        return VRefPtr<V8ZServerUser>(fServer.RetainServerUserByUID(users[0]), false);
    }

    // Where the message first appears in the server's log from inFrom on
    // (the log's size when it does not).
    size_t LoggedAt(const std::string& inMessage, size_t inFrom = 0)
    {
        const auto entries = cstest::CapturedLog().GetEntries();
        for (size_t i = inFrom; i < entries.size(); ++i)
            if (entries[i].fMessage.ToStdString() == inMessage)
                return i;
        return entries.size();
    }

    nettest::TempFolder fRoot;
    V8ZServer fServer;
    std::string fAddress;
};

}   // namespace

TEST_F(Sleep, AParkedClientSleepsWakesAndGoesOnWithoutANewLogin)
{
    ClientProcess a(fAddress, "Alice");
    ASSERT_TRUE(a.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(a.Ask("controller"), "controller");
    VRefPtr<V8ZServerUser> user = OnlyUser();
    ASSERT_TRUE(user);
    ASSERT_TRUE(WaitFor([&] { return user->GetServiceConnection() != nullptr; }));

    // An idle park (97): the session waits, the user stays, not sleeping.
    ASSERT_EQ(a.Ask("park"), "parked 1");
    ASSERT_TRUE(WaitFor([&] { return fServer.CountPostponedTasks() == 1; }));
    EXPECT_FALSE(user->IsSleeping());
    EXPECT_EQ(fServer.GetRemoteServerUsersCount(), 1);

    // Sleep while every connection is parked already: the last one comes
    // back once to tell the server (98), and parks again; the controller
    // parks the service connection, the last active one.
    ASSERT_EQ(a.Ask("sleep"), "slept");
    ASSERT_TRUE(WaitFor([&] { return user->IsSleeping() && fServer.CountPostponedTasks() == 1; }));
    EXPECT_EQ(fServer.CountRestoredSessions(), 1);
    ASSERT_TRUE(WaitFor([&] { return user->GetServiceConnection() == nullptr; }));
    EXPECT_EQ(a.Ask("state"), "state 0 1 1");
    EXPECT_EQ(fServer.GetRemoteServerUsersSleepCount(), 1);

    // What the server posts meanwhile waits for the client.
    auto notice = AdoptRef(new VValueBag());
    (void)notice->SetString(StPackedDictionaryKey("kind"), VString("info_struct"));
    (void)notice->SetString(StPackedDictionaryKey("text"), VString("while asleep"));
    fServer.BroadcastMessage(notice.Get(), nullptr);

    // Wake-up: the service connection is rebuilt first and brings the
    // notice; then the main connection's request restores its session
    // (the same user: no new handshake or login).
    // The notice comes on the service connection's own thread: the client
    // may print it before or after its answer to the wake-up.
    const size_t before = cstest::CapturedLog().GetEntries().size();
    std::vector<std::string> woken{a.Ask("wake")};
    woken.push_back(a.Next());
    std::sort(woken.begin(), woken.end());
    ASSERT_EQ(woken, (std::vector<std::string>{"awake", "notice while asleep"}));
    EXPECT_FALSE(user->IsSleeping());
    EXPECT_EQ(a.Ask("time"), "time");
    EXPECT_EQ(fServer.CountRestoredSessions(), 2);
    EXPECT_EQ(fServer.CountPostponedTasks(), 0);
    EXPECT_EQ(OnlyUser().Get(), user.Get());
    const size_t service = LoggedAt("8Z server, service connection registered", before);
    const size_t resumed = LoggedAt("8Z server, postponed session resumed", before);
    EXPECT_LT(service, resumed);
    EXPECT_EQ(a.Ask("state"), "state 2 0 0");
    EXPECT_EQ(fServer.CountSecureSessions(), 2);

    // The client quits: the restored main connection ends the user.
    EXPECT_EQ(a.Quit(), 0);
    EXPECT_TRUE(WaitFor([&] { return fServer.GetRemoteServerUsersCount() == 0; }));
}

TEST_F(Sleep, AConnectionIdlePastItsTimeOutIsParkedByTheControllerAndComesBackAtItsNextRequest)
{
    ClientProcess a(fAddress, "Alice");
    ASSERT_TRUE(a.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(a.Ask("controller"), "controller");
    VRefPtr<V8ZServerUser> user = OnlyUser();
    ASSERT_TRUE(user);
    ASSERT_TRUE(WaitFor([&] { return user->GetServiceConnection() != nullptr; }));

    // Nobody uses the main connection for 300 ms: the controller parks it,
    // and leaves its own service connection open.
    ASSERT_EQ(a.Ask("idle 300"), "idled");
    ASSERT_TRUE(WaitFor([&] { return fServer.CountPostponedTasks() == 1; }));
    EXPECT_FALSE(user->IsSleeping());
    EXPECT_NE(user->GetServiceConnection(), nullptr);
    EXPECT_EQ(a.Ask("state"), "state 1 0 0");

    // The next request restores the session: the same user, no new login.
    EXPECT_EQ(a.Ask("time"), "time");
    EXPECT_EQ(fServer.CountRestoredSessions(), 1);
    EXPECT_EQ(fServer.CountPostponedTasks(), 0);
    EXPECT_EQ(OnlyUser().Get(), user.Get());
    EXPECT_EQ(fServer.CountSecureSessions(), 2) << "the restored connection is TLS again";

    EXPECT_EQ(a.Quit(), 0);
    EXPECT_TRUE(WaitFor([&] { return fServer.GetRemoteServerUsersCount() == 0; }));
}

TEST_F(Sleep, ParkedSessionsOfADroppedOrSleepingUserEnd)
{
    ClientProcess a(fAddress, "Alice");
    ASSERT_TRUE(a.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(a.Ask("sleep"), "slept");
    VRefPtr<V8ZServerUser> user = OnlyUser();
    ASSERT_TRUE(user);
    ASSERT_TRUE(WaitFor([&] { return user->IsSleeping() && fServer.CountPostponedTasks() == 1; }));
    // A message resumption leaves a parked session waiting; an unknown
    // client changes nothing.
    VUUID stranger;
    stranger.Regenerate();
    EXPECT_EQ(fServer.ResumeClient(stranger, kPostponeStatus_End, false), VE_OK);
    EXPECT_EQ(fServer.ResumeClient(user->GetClientUUID(), kPostponeStatus_MessagePending, true), VE_OK);
    EXPECT_EQ(fServer.CountPostponedTasks(), 1);
    EXPECT_EQ(fServer.GetRemoteServerUsersCount(), 1);
    // A shutdown in one second does not wait for the sleeping user.
    fServer.Shutdown(1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fServer.GetRemoteServerUsersCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return fServer.CountPostponedTasks() == 0; }));
    // Awake again, the client finds its session gone and quits.
    EXPECT_EQ(a.Ask("wake"), "awake");
    EXPECT_EQ(a.Quit(), 0);
}

TEST(SleepState, AUserIsPostponedWhenAtMostTheAllowedConnectionIsActive)
{
    auto [c1, s1] = cstest::MakePair();
    auto [c2, s2] = cstest::MakePair();
    delete c1;
    delete c2;
    auto* first = new V8ZConnection(s1);
    auto* second = new V8ZConnection(s2);
    auto user = AdoptRef(new V8ZServerUser(nullptr, nullptr, nullptr));
    // Without process connections a user counts as postponed.
    EXPECT_TRUE(user->IsPostponed(false));
    VUUID id1, id2;
    id1.Regenerate();
    id2.Regenerate();
    user->AddTaskInfo(AdoptRef(new V8ZServerTaskInfo(id1, VString("P1"), first)).Get());
    user->AddTaskInfo(AdoptRef(new V8ZServerTaskInfo(id2, VString("P2"), second)).Get());
    struct Case {
        bool fFirstParked;
        bool fSecondParked;
        bool fAllowOne;
        bool fPostponed;
    };
    const Case cases[] = {
        {false, false, true, false},   // two active
        {true, false, true, true},     // one active, allowed
        {true, false, false, false},   // one active, not allowed
        {true, true, false, true},     // none active
    };
    for (const Case& c : cases) {
        if (c.fFirstParked && !first->IsPostponed()) {
            ASSERT_EQ(first->OnPostpone(false), VE_OK);
        }
        if (c.fSecondParked && !second->IsPostponed()) {
            ASSERT_EQ(second->OnPostpone(false), VE_OK);
        }
        EXPECT_EQ(user->IsPostponed(c.fAllowOne), c.fPostponed) << c.fFirstParked << c.fSecondParked << c.fAllowOne;
    }
    // Resumed, the connection counts again; closing a parked one does not
    // uncount it twice.
    const int32_t active = V8ZConnection::GetActiveCount();
    ASSERT_EQ(second->OnResume(), VE_OK);
    EXPECT_EQ(V8ZConnection::GetActiveCount(), active + 1);
    user = nullptr;
    first->Release();
    second->Release();
    EXPECT_EQ(V8ZConnection::GetActiveCount(), active);
}

// The session that serves a client marks it asleep and awake while the
// server's own threads (its user counts, its shutdown of users) ask
// whether it sleeps.
TEST(SleepState, WhetherAUserSleepsIsAskedWhileItsSessionChangesIt)
{
    auto user = AdoptRef(new V8ZServerUser(nullptr, nullptr, nullptr));
    std::thread session([&user] {
        for (int i = 0; i < 500; ++i)
            user->SetSleeping(i % 2 == 0);
        user->SetSleeping(true);
    });
    for (int i = 0; i < 500; ++i)
        (void)user->IsSleeping();
    session.join();
    EXPECT_TRUE(user->IsSleeping());
    EXPECT_FALSE(user->GetSleepTimeStamp().IsNullDate());
}

TEST(SleepState, ALocalHostDatabaseOnlyCountsTheSleep)
{
    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    SetHostDatabase(db.Get());
    V8ZClientProcessManager* manager = V8ZClientProcessManager::Get();
    const uint32_t count = manager->GetSleepCount();
    manager->OnSleepNotification();
    EXPECT_EQ(manager->GetSleepCount(), count + 1);
    EXPECT_FALSE(manager->IsSleeping());
    manager->OnWakeUp();
    SetHostDatabase(nullptr);
    // Without a database a controller waits for no restore.
    auto task = AdoptRef(new V8ZControllerTask());
    EXPECT_TRUE(task->WaitForRestore(10));
}

TEST(SleepState, ARequestUnderWayParksItsConnectionWhenItEndsAndWaitsForTheWakeUp)
{
    auto [client, peer] = cstest::MakePair();
    ASSERT_NE(client, nullptr);
    auto* connection = new V8ZConnection(client, true);
    // The peer agrees to the parking: it answers the postpone request.
    int16_t asked = 0;
    std::thread server([&, peer = peer] {
        uint8_t header[6] = {};
        if (peer->ReadExactly(header, sizeof header, 10000) == VTCPEndPoint::EResult::kOK) {
            std::memcpy(&asked, header, 2);
            const uint8_t reply[6] = {0, 0, 0, 0, 0, 0};
            (void)peer->Write(reply, sizeof reply, 10000);
        }
    });
    connection->BeginRequest();
    ASSERT_EQ(connection->OnSleep(), VE_OK);   // deferred: the request goes on
    EXPECT_FALSE(connection->IsPostponed());
    std::atomic<bool> ended{false};
    std::thread requester([&] {
        connection->EndRequest();   // parks, then waits for the wake-up
        ended.store(true);
    });
    ASSERT_TRUE(WaitFor([&] { return connection->IsPostponed(); }));
    server.join();
    EXPECT_EQ(asked, kRequest_Postpone);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ended.load());
    connection->OnWakeUp();
    requester.join();
    EXPECT_TRUE(ended.load());
    connection->Release();
    delete peer;
}
