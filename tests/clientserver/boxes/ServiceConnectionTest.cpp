// The controller's service connection against a real server on 127.0.0.1:
// the server pushes each box on it as messages wait; one idle pass of the
// controller peeks at most ten times, so a burst of boxes is processed over
// several passes, in order; a peek error while postponement is asked is
// neither logged nor signalled, and is both otherwise.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/WindowPresenter.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/V8ZServiceConnectionHandler.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFolder.h"
#include "values/calling/VDialogPresenter.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/network/VServerNetTools.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;

namespace {

template <class F>
bool WaitFor(F inCondition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ServiceConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)VTaskMgr::Init();   // once per process; later calls answer false
        cstest::CapturedLog().Clear();
        gUseLegacyNetworkComponent = false;
        if (fLegacy) {
            V8ZServedDatabase served;
            served.fName = VString("Srv");
            served.fUseLegacyNetworkLayer = true;
            fServer.SetDatabase(served);
        }
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), fLegacy ? nettest::PickFreeTcpAndUdpPort() : 0);
        cstest::GiveFreeAccess(fServer);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());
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
        fClient->SetRemoteServerAddress(VString(address.c_str()));
        fClient->SetSharedConnection(fConnection);
        V8ZDatabase_application* client = fClient.Get();
        clientserver_SetMessageBoxReceiver([client](const void* inBody, uint32_t inLength) {
            clientserver_ReceiveMessageBox(client, inBody, inLength);
        });
        std::vector<VUUID> users;
        ASSERT_TRUE(WaitFor([&] {
            fServer.GetServerUsersUIDs(users, 0);
            return users.size() == 1;
        }));
        fUser = AdoptRef(fServer.RetainServerUserByUID(users[0]));
        fController = AdoptRef(new V8ZControllerTask());
        fController->AdoptServiceConnectionHandler(V8ZServiceConnectionHandler::Create(fClient.Get()));
        ASSERT_TRUE(fController->HasServiceConnection());
        ASSERT_NE(fUser->GetServiceConnection(), nullptr);
    }
    void TearDown() override
    {
        fController = nullptr;
        clientserver_SetMessageBoxReceiver(nullptr);
        if (fConnection != nullptr)
            (void)closecomm(fConnection);
        fServer.Stop();
        gUseLegacyNetworkComponent = false;
        VServerMessageBoxObserver::ForgetObserver(fClient.Get());
        SetHostDatabase(nullptr);
    }
    // Posts one message and waits until the server has pushed it: one box.
    void PostOneBox(int inIndex)
    {
        auto note = AdoptRef(new VValueBag());
        (void)note->SetString(StPackedDictionaryKey("kind"), VString("test_note"));
        (void)note->SetLong(StPackedDictionaryKey("index"), inIndex);
        fUser->PostMessage(note.Get());
        ASSERT_TRUE(WaitFor([&] { return !fUser->WaitForMessages(0); }));
    }
    // What the kernel holds, unread, for the client's ends of its
    // connections (this process's sockets whose peer is the server's
    // port), looked at without taking any of it: the whole message boxes
    // waiting there, and how many of those ends have read the server's
    // close.
    struct ClientEnds {
        size_t fSockets = 0;
        size_t fBoxes = 0;
        size_t fClosed = 0;
    };
    ClientEnds LookAtClientEnds()
    {
        ClientEnds ends;
        std::error_code ec;
        std::vector<uint8_t> bytes(1 << 20);
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET ||
                ntohs(peer.sin_port) != fServer.GetPort())
                continue;
            ++ends.fSockets;
            const ssize_t n = ::recv(fd, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
            if (n == 0)
                ++ends.fClosed;
            // A box is a reply header (its status, then its body's length) and the body.
            for (size_t at = 0; n > 0 && at + kRequestHeaderSize <= size_t(n);) {
                int16_t status = 0;
                uint32_t length = 0;
                std::memcpy(&status, bytes.data() + at, 2);
                std::memcpy(&length, bytes.data() + at + 2, 4);
                if (status != kReplyStatus_MessageBox || at + kRequestHeaderSize + length > size_t(n))
                    break;
                ++ends.fBoxes;
                at += kRequestHeaderSize + length;
            }
        }
        return ends;
    }
    uint32_t LastProcessed()
    {
        VRefPtr<VServerMessageBoxObserver> observer =
            AdoptRef(VServerMessageBoxObserver::RetainObserver(fClient.Get()));
        return observer->GetLastProcessed();
    }

    bool fLegacy = false;   // the server publishes on the legacy component
    V8ZServer fServer;
    VRefPtr<V8ZDatabase_application> fClient;
    void* fConnection = nullptr;
    VRefPtr<V8ZServerUser> fUser;
    VRefPtr<V8ZControllerTask> fController;
};

// What a process that opens a service connection sees of its own way to
// the server, and whether a request it sends afterwards is answered.
struct ServiceOpener {
    V8ZDatabase_application* fClient = nullptr;
    std::atomic<bool> fDone{false};
    bool fOpened = false;
    void* fOwnConnection = nullptr;
    VError fRequest = VE_UNKNOWN_ERROR;
};
ServiceOpener* sOpener = nullptr;

void OpenServiceConnectionThenAsk(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    ServiceOpener& o = *sOpener;
    std::unique_ptr<V8ZServiceConnectionHandler> handler(V8ZServiceConnectionHandler::Create(o.fClient));
    o.fOpened = handler != nullptr;
    o.fOwnConnection = inProcess->GetClientConnectionID();
    // No connection of its own: the request takes the database's shared one.
    St8ZRequest request(o.fClient, kRequest_ServerTime);
    o.fRequest = request->Send();
    handler.reset();
    o.fDone.store(true);
}

}   // namespace

// The controller's process opens the service connection and sends its own
// requests (the administration's refresh among them): they must not go on
// the service connection, which the server watches for keep-alives only
// and closes at anything else, failing the request as a lost server.
TEST_F(ServiceConnection, TheProcessThatOpensItSendsItsRequestsElsewhere)
{
    ServiceOpener opener;
    opener.fClient = fClient.Get();
    sOpener = &opener;
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&OpenServiceConnectionThenAsk, 0, VString("opener"), 4, nullptr, nullptr, &number));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!opener.fDone.load() && std::chrono::steady_clock::now() < end) {
        scanprocess(false, true);
        (void)VTask::ExecuteMessages();
    }
    (void)KillAll8ZTasks(5000);
    sOpener = nullptr;
    ASSERT_TRUE(opener.fDone.load());
    EXPECT_TRUE(opener.fOpened);
    EXPECT_EQ(opener.fOwnConnection, nullptr);
    EXPECT_EQ(opener.fRequest, VE_OK);
    EXPECT_FALSE(fClient->HasNetworkFatalError());
}

TEST_F(ServiceConnection, APassPeeksAtMostTenTimesAndTheRestComesOnTheNextPasses)
{
    const uint32_t first = uint32_t(fUser->GetBoxNumberBeforeNextReply() + 1);
    for (int i = 0; i < 25; ++i)
        PostOneBox(i);
    // The server takes a box from the queue before it writes it: the last
    // one may still be on its way.
    ASSERT_TRUE(WaitFor([&] { return LookAtClientEnds().fBoxes == 25; }));

    // A peek finds a header and the next call handles it: ten calls handle
    // nine boxes and leave the tenth found.
    EXPECT_EQ(fController->_Idle_ServiceConnection(), kControllerPeeksPerPass);
    EXPECT_EQ(LastProcessed(), first + 8);
    EXPECT_EQ(fController->_Idle_ServiceConnection(), kControllerPeeksPerPass);
    EXPECT_EQ(LastProcessed(), first + 18);
    int passes = 2;
    while (LastProcessed() != first + 24 && passes < 50) {
        EXPECT_LE(fController->_Idle_ServiceConnection(), kControllerPeeksPerPass);
        ++passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(LastProcessed(), first + 24);
    // Nothing waits: one peek that finds nothing.
    EXPECT_EQ(fController->_Idle_ServiceConnection(), 1);
}

TEST_F(ServiceConnection, APeekErrorIsSilentOnlyWhilePostponementIsAsked)
{
    std::atomic<int> signalled{0};
    const int32_t receiver = ConnectCriticalNetworkError([&](V8ZDatabase_application*, VError) { ++signalled; });
    const std::string line = "Service connection, peek next, 8Z error " + std::to_string(kNetErr_NoConnection);
    // The server drops the client: its service connection closes.
    fServer.DisconnectUser(fUser.Get());
    ASSERT_TRUE(WaitFor([&] { return fServer.CountServedSessions() == 0; }));
    // The server's close has reached the client's ends.
    ASSERT_TRUE(WaitFor([&] {
        const ClientEnds ends = LookAtClientEnds();
        return ends.fSockets > 0 && ends.fClosed == ends.fSockets;
    }));

    fController->SetPostponeRequested(true);
    EXPECT_EQ(fController->_Idle_ServiceConnection(), 1);
    EXPECT_EQ(signalled.load(), 0);
    EXPECT_EQ(cstest::CountLogged(line), 0u);

    fController->SetPostponeRequested(false);
    EXPECT_EQ(fController->_Idle_ServiceConnection(), 1);
    EXPECT_EQ(signalled.load(), 1);
    EXPECT_EQ(cstest::CountLogged(line), 1u);
    DisconnectCriticalNetworkError(receiver);
}

// A controller pass without event gives the progress manager its turn: the
// window of a long operation begun in another process opens in the
// controller's process; while the server is lost the pass stops short.
TEST(ControllerIdle, APassWithoutEventOpensTheProgressWindowsThatAreDue)
{
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();
    V8ZProgressManager::Init();
    WindowPresenter presenter;
    auto controller = AdoptRef(new V8ZControllerTask());

    controller->_NetworkFatalError(nullptr, VError(1));
    VRefPtr<V8ZProgressIndicator> lost =
        AdoptRef(new V8ZProgressIndicator(VString("Cadran_1"), VString("Copying"), 1, 0));
    lost->BeginSession(10, VString("while lost"));
    controller->_IdleChain();
    controller->_IdleChain();
    EXPECT_TRUE(presenter.fWindows.empty());
    lost->EndSession();

    auto running = AdoptRef(new V8ZControllerTask());
    VRefPtr<V8ZProgressIndicator> copying =
        AdoptRef(new V8ZProgressIndicator(VString("Cadran_1"), VString("Copying"), 1, 0));
    copying->BeginSession(10, VString("Copying files"));
    running->_IdleChain();
    running->_IdleChain();
    EXPECT_EQ(presenter.fWindows, std::vector<std::string>{"Cadran_1"});
    copying->EndSession();
    running->_IdleChain();
    V8ZProgressManager::DeInit();
    gDatabase_dial8z = nullptr;
}

namespace {

// The same over the legacy network component: the service connection is a
// channel of the client's connection, peeked without waiting.
class ServiceConnectionOverLegacy : public ServiceConnection {
protected:
    ServiceConnectionOverLegacy() { fLegacy = true; }
};

}   // namespace

TEST_F(ServiceConnectionOverLegacy, TheServerPushesItsBoxesOnAChannel)
{
    ASSERT_TRUE(fServer.IsPublishedOnLegacyLayer());
    const uint32_t first = uint32_t(fUser->GetBoxNumberBeforeNextReply() + 1);
    for (int i = 0; i < 3; ++i)
        PostOneBox(i);
    // A pass with nothing yet come, or with boxes, and the boxes in order.
    EXPECT_TRUE(WaitFor([&] {
        (void)fController->_Idle_ServiceConnection();
        return LastProcessed() == first + 2;
    }));
    // Nothing more: a pass peeks once and finds nothing.
    EXPECT_EQ(fController->_Idle_ServiceConnection(), 1);
    EXPECT_EQ(LastProcessed(), first + 2);
}
