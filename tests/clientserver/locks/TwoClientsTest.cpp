// Two remote client applications, each a process of its own, against the
// serving side on 127.0.0.1 with TLS: a design-object lock held by one is
// refused to the other with the dialog naming the holder, granted on retry
// once released, and given back by the server when its holder quits; what
// the server posts reaches a client in front of its next reply, or on the
// controller's service connection; a change of users made by one client
// reaches the other's copy; a method one client asks for runs in the
// polling process of the client registered under that name.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/VRequestLogger.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerClientCalls.h"
#include "clientserver/server/V8ZServerUsersRequests.h"
#include "clientserver/server/VShutdownAgent.h"
#include "platform/core/VValueBag.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/clientserver/support/ClientProcess.h"
#include "tests/platform/network/support/NetTestSupport.h"

extern char** environ;

using namespace ovak;
namespace fs = std::filesystem;

namespace {

std::string HostName()
{
    char name[256] = {};
    (void)::gethostname(name, sizeof name - 1);
    return name;
}

class TwoClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog();
        ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
        // The clients trust the test certificate and keep their files here.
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

    nettest::TempFolder fRoot;
    V8ZServer fServer;
    std::string fAddress;
};

}   // namespace

TEST_F(TwoClients, ALockHeldByOneIsRefusedToTheOtherUntilReleasedOrTheHolderQuits)
{
    ClientProcess a(fAddress, "Alice");
    ClientProcess b(fAddress, "Bob");
    ASSERT_TRUE(a.Started() && b.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(b.Next(), "connected");
    ASSERT_TRUE(WaitFor([&] { return fServer.GetRemoteServerUsersCount() == 2; }));

    ASSERT_EQ(a.Ask("acquire method 12 0"), "granted");
    // Method 1 is another object; the whole method kind is not.
    EXPECT_EQ(b.Ask("acquire method 1 0"), "granted");
    EXPECT_EQ(b.Ask("acquire method 0 0"), "refused");

    // Interactive: the dialog names the holder's user and host, with Retry.
    const std::string dialog = b.Ask("acquire method 12 1");
    EXPECT_EQ(dialog.rfind("dialog|", 0), 0u) << dialog;
    EXPECT_NE(dialog.find("Alice"), std::string::npos) << dialog;
    EXPECT_NE(dialog.find(HostName()), std::string::npos) << dialog;
    EXPECT_EQ(dialog.substr(dialog.size() - 2), "|1") << dialog;
    ASSERT_EQ(b.Next(), "dialog-waiting");
    b.Send("cancel");
    EXPECT_EQ(b.Next(), "refused");

    // Asked again; the holder lets go while the dialog is up; Retry gets it.
    EXPECT_EQ(b.Ask("acquire method 12 1").rfind("dialog|", 0), 0u);
    ASSERT_EQ(b.Next(), "dialog-waiting");
    EXPECT_EQ(a.Ask("release"), "released 1");
    b.Send("retry");
    EXPECT_EQ(b.Next(), "granted");
    EXPECT_EQ(a.Ask("cantest method 12"), "held");
    EXPECT_EQ(b.Ask("release"), "released 2");
    EXPECT_EQ(a.Ask("cantest method 12"), "free");

    // A quits holding two locks: the server gives them back.
    ASSERT_EQ(a.Ask("acquire form 3 0"), "granted");
    ASSERT_EQ(a.Ask("acquire method 12 0"), "granted");
    EXPECT_EQ(b.Ask("cantest form 0"), "held");   // the whole list covers form 3
    EXPECT_EQ(b.Ask("acquire method 12 0"), "refused");
    EXPECT_EQ(a.Quit(), 0);
    ASSERT_TRUE(WaitFor([&] { return fServer.GetRemoteServerUsersCount() == 1; }));
    EXPECT_EQ(b.Ask("acquire form 3 0"), "granted");
    EXPECT_EQ(b.Ask("acquire method 12 0"), "granted");
}

TEST_F(TwoClients, WhatTheServerPostsReachesTheClientBeforeItsNextReply)
{
    // The served requests are written to the request log.
    VRequestLogger log(nullptr, VString((fRoot.fPath / "Logs").c_str()));
    log.StartLog(1);
    clientserver_SetRequestLogger(&log);
    ClientProcess b(fAddress, "Bob");
    ASSERT_TRUE(b.Started());
    ASSERT_EQ(b.Next(), "connected");
    ASSERT_TRUE(WaitFor([&] { return fServer.GetRemoteServerUsersCount() == 1; }));
    for (const char* text : {"in five minutes", "second"}) {
        auto notice = AdoptRef(new VValueBag());
        (void)notice->SetString(StPackedDictionaryKey("kind"), VString("info_struct"));
        (void)notice->SetString(StPackedDictionaryKey("text"), VString(text));
        fServer.BroadcastMessage(notice.Get(), nullptr);
    }
    // The lock's reply names the box sent in front of it; the client has
    // processed it by then, so the lock is kept.
    EXPECT_EQ(b.Ask("acquire menu 0 0"), "granted");
    EXPECT_EQ(b.Ask("time"), "notice in five minutes");
    EXPECT_EQ(b.Next(), "notice second");
    EXPECT_EQ(b.Next(), "time");
    // Nothing waits any more: the next reply comes alone.
    EXPECT_EQ(b.Ask("time"), "time");
    clientserver_SetRequestLogger(nullptr);
    log.StopLog();
    std::ifstream in(fRoot.fPath / "Logs/8ZRequestsLog_1.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\t'srvr'\t-1\t13\t"), std::string::npos) << text;   // the handshake
    EXPECT_NE(text.find("\t'srvr'\t-1\t86\t"), std::string::npos) << text;   // the lock
}

// A client's lines in order of their text: lines that two of its tasks
// print may come in either order.
std::vector<std::string> Sorted(std::vector<std::string> inLines)
{
    std::sort(inLines.begin(), inLines.end());
    return inLines;
}

TEST_F(TwoClients, AShutdownIsAnnouncedToEveryClientAndOneUserCanBeDroppedAtOnce)
{
    ClientProcess a(fAddress, "Alice");
    ClientProcess b(fAddress, "Bob");
    ASSERT_TRUE(a.Started() && b.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(b.Next(), "connected");
    // Bob's controller keeps a service connection: what the server posts
    // comes to him on it while he waits.
    ASSERT_EQ(b.Ask("controller"), "controller");
    ASSERT_TRUE(WaitFor([&] { return fServer.GetRemoteServerUsersCount() == 2; }));

    // Bob is dropped at once; Alice is not told.
    std::vector<VUUID> users;
    fServer.GetServerUsersUIDs(users, 0);
    ASSERT_EQ(users.size(), 2u);
    for (const VUUID& id : users) {
        VRefPtr<V8ZServerUser> user(fServer.RetainServerUserByUID(id), false);
        if (user->GetServiceConnection() != nullptr)
            fServer.ShutdownUserNow(user.Get(), eDisconnection_Administrator);
    }
    // The notice comes through the controller's process and the quit
    // through the main one: either may be printed first.
    EXPECT_EQ(Sorted({b.Next(), b.Next()}),
              Sorted({"notice  user_count=2 now", "quit"}));   // not the last user: it quits
    EXPECT_EQ(a.Ask("time"), "time");

    // The whole server: unpublished, then everyone gets the notice and
    // shows the countdown with the server's message.
    const VString message("Maintenance");
    fServer.Shutdown(300, &message, nullptr, nullptr, nullptr);
    EXPECT_FALSE(fServer.IsPublished());
    VRefPtr<VShutdownAgent> agent(fServer.RetainShutdownAgent(), false);
    ASSERT_TRUE(agent);
    EXPECT_FALSE(agent->GetShutdownTime().IsNullDate());
    const std::string notice = "notice  message=Maintenance client_message=Maintenance user_count=2 deadline";
    EXPECT_EQ(Sorted({a.Ask("time"), a.Next(), a.Next()}), Sorted({notice, "progress Maintenance", "time"}));
    EXPECT_EQ(Sorted({b.Next(), b.Next()}), Sorted({notice, "progress Maintenance"}));
    // One second before the end: the clients quit at once.
    fServer.Shutdown(1, &message, nullptr, nullptr, nullptr);
    EXPECT_EQ(Sorted({a.Ask("time"), a.Next(), a.Next()}), Sorted({notice, "quit", "time"}));
    // Waiting for the clients to leave: no deadline, the waiting text.
    fServer.Shutdown(0, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> waiting = Sorted({a.Ask("time"), a.Next(), a.Next()});
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0], "notice  user_count=2");
    EXPECT_EQ(waiting[1].rfind("progress ", 0), 0u) << waiting[1];
    EXPECT_EQ(waiting[2], "time");
}

TEST_F(TwoClients, AChangeOfUsersReachesTheOtherClientsCopy)
{
    auto users = AdoptRef(new VSecurityManager(true));
    users->_CreateDefaultUsersIfNeeded();
    ASSERT_TRUE(users->ChangeUserPassword(1, VString("boss")));
    const int32_t clerk = users->CreateUser(eSMR_Design, VString("Clerk"));
    ASSERT_TRUE(users->ChangeUserPassword(clerk, VString("clerk-pw")));
    fServer.SetSecurityManager(users.Get());
    server_RegisterUsersRequestHandlers();
    ClientProcess a(fAddress, "Alice");
    ClientProcess b(fAddress, "Bob");
    ASSERT_TRUE(a.Started() && b.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(b.Next(), "connected");
    ASSERT_EQ(a.Ask("users"), "users 3");
    ASSERT_EQ(b.Ask("users"), "users 3");
    EXPECT_EQ(b.Ask("check Clerk clerk-pw"), "check yes");
    // The Designer's client changes the clerk's password: the server saves
    // it and tells the other client, whose copy then knows it.
    EXPECT_EQ(a.Ask("check Designer boss"), "check yes");
    EXPECT_EQ(a.Ask("check Clerk clerk-pw"), "check yes");
    ASSERT_EQ(a.Ask("login boss"), "login");
    EXPECT_EQ(a.Ask("password Clerk fresh"), "sent");
    EXPECT_TRUE(users->ValidateUserPassword(clerk, false, VString("fresh"), false));
    EXPECT_EQ(b.Ask("check Clerk fresh"), "check yes");
    EXPECT_EQ(b.Ask("check Clerk clerk-pw"), "check no");
    // A new user reaches the other client's copy through the server's
    // message.
    EXPECT_EQ(a.Ask("create Temp"), "sent");
    EXPECT_EQ(b.Ask("count"), "count 4");
    // A change the server refuses goes nowhere: Bob is not logged in.
    EXPECT_EQ(b.Ask("password Clerk other"), "kept");
    EXPECT_EQ(a.Ask("check Clerk fresh"), "check yes");
    EXPECT_EQ(a.Ask("check Clerk other"), "check no");
}

TEST_F(TwoClients, AMethodAskedByOneClientRunsInTheRegisteredClientsPollingProcess)
{
    auto users = AdoptRef(new VSecurityManager(true));
    users->_CreateDefaultUsersIfNeeded();
    ASSERT_TRUE(users->ChangeUserPassword(1, VString("boss")));
    fServer.SetSecurityManager(users.Get());
    ClientProcess a(fAddress, "Alice");
    ClientProcess b(fAddress, "Bob");
    ASSERT_TRUE(a.Started() && b.Started());
    ASSERT_EQ(a.Next(), "connected");
    ASSERT_EQ(b.Next(), "connected");
    // Only a client whose user logged in takes calls.
    ASSERT_EQ(b.Ask("users"), "users 2");
    ASSERT_EQ(b.Ask("login boss"), "login");
    ASSERT_EQ(b.Ask("controller"), "controller");
    // Bob's debug log takes a line for each call it runs.
    const std::string logs = (fRoot.fPath / "BobLogs").string();
    ASSERT_EQ(b.Ask("debuglog " + logs), "debuglog");
    ASSERT_EQ(b.Ask("register Sales"), "registered");
    EXPECT_EQ(b.Ask("register Other"), "register-failed") << "one registration at a time";
    const auto registered = [&](const char* inName) {
        for (const auto& [name, count] : fServer.GetClientCalls().List())
            if (name.ToStdString() == inName)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return registered("Sales"); }));

    // A call from a connection whose user has not logged in is not queued.
    EXPECT_EQ(a.Ask("call Sales c2cMethod hello 42"), "call-failed -9979");
    // Nor one for a name nobody registered.
    ASSERT_EQ(a.Ask("users"), "users 2");
    ASSERT_EQ(a.Ask("login boss"), "login");
    EXPECT_EQ(a.Ask("call Nobody c2cMethod hello 42"), "call-failed -1");

    // Logged in: the server queues the call and tells Bob, whose polling
    // process fetches it and runs the method with the two values.
    EXPECT_EQ(a.Ask("call Sales c2cMethod hello 42"), "called");
    const std::string logged = b.Next();
    EXPECT_EQ(logged.rfind("log Executing Method c2cMethod (origin: Alice@here, IP: 127.0.0.1, connection_uuid:  ", 0),
              0u)
        << logged;
    EXPECT_EQ(logged.back(), ')');
    EXPECT_EQ(b.Next(), "ran hello 42");
    {
        std::ifstream in(logs + "/8ZDebugLog_1.txt");
        const std::string debugLog{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(debugLog.find(") Executing Method c2cMethod (origin: Alice@here, IP: 127.0.0.1, connection_uuid:  "),
                  std::string::npos)
            << debugLog;
    }
    for (const auto& [name, count] : fServer.GetClientCalls().List())
        EXPECT_EQ(count, 0) << "the call was taken";

    // Unregistered, the name is free and calls to it are refused.
    EXPECT_EQ(b.Ask("unregister"), "unregistered");
    ASSERT_TRUE(WaitFor([&] { return !registered("Sales"); }));
    EXPECT_EQ(a.Ask("call Sales c2cMethod hello 42"), "call-failed -1");
    EXPECT_EQ(b.Ask("unregister"), "unregister-failed");
}

TEST_F(TwoClients, AClientThatLosesItsServerShowsTheAlertAndRetriesOnIt)
{
    ClientProcess b(fAddress, "Bob");
    ASSERT_TRUE(b.Started());
    ASSERT_EQ(b.Next(), "connected");
    ASSERT_EQ(b.Ask("controller"), "controller");
    // The server goes: the controller's service connection fails, and the
    // controller shows one alert naming the loss, with retry and quit.
    fServer.Stop();
    const std::string alert = b.Next();
    EXPECT_EQ(alert.rfind("dialog|", 0), 0u) << alert;
    EXPECT_GT(alert.size(), std::string("dialog||0").size()) << "the alert names the error: " << alert;
    // Retry restarts the application; this client opened no database
    // through the start-up, so it has no start-up parameters to give.
    EXPECT_EQ(b.Ask("press bretry"), "restart-without-parameters");
    EXPECT_EQ(b.Next(), "pressed");
}
