// The connection's exclusive use of its end point, its reads, peeks and
// writes, and the refusal to write once the host marked a network failure.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "clientserver/V8ZConnection.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/TestDaemon.h"

using namespace ovak;

namespace {

// Two connected end points: the client's is wrapped in the connection under test, while the peer's
// stays bare, so a test can see exactly which bytes left and can send or close at will.
struct Pair {
    Pair()
    {
        auto [client, peer] = cstest::MakePair();
        fConnection = AdoptRef(new V8ZConnection(client));
        fPeer.reset(peer);
    }
    // Waits up to 30 seconds for exactly inCount bytes. Bytes beyond them go unnoticed, so a test
    // that wants to catch a stray byte must expect it within or before what it reads.
    std::string PeerRead(size_t inCount)
    {
        std::string out(inCount, '\0');
        EXPECT_EQ(fPeer->ReadExactly(out.data(), inCount, 30000), VTCPEndPoint::EResult::kOK);
        return out;
    }
    VRefPtr<V8ZConnection> fConnection;
    std::unique_ptr<VTCPEndPoint> fPeer;
};

// The bodies capture the caller's locals by reference, so the caller must wait for the task's
// death before it returns. A VTask is used because a test also needs to kill one.
VRefPtr<VTask> StartTask(std::function<int32_t(VTask*)> inBody)
{
    auto task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    task->SetRunFunction(std::move(inBody));
    EXPECT_TRUE(task->Run());
    return task;
}

}   // namespace

TEST(ClientConnection, TheSecondWriterWaitsUntilTheFirstHasPutTheEndPointBack)
{
    Pair pair;
    V8ZConnection& c = *pair.fConnection;
    VTCPEndPoint* held = c._ExclusiveGetEndPoint(false);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->Write("A1", 2, 30000), VTCPEndPoint::EResult::kOK);
    std::atomic<bool> started{false};
    // Starts as an error, so the VE_OK checked below can only come from the write.
    std::atomic<VError> result{VE_UNKNOWN_ERROR};
    VRefPtr<VTask> second = StartTask([&](VTask*) {
        started = true;
        result = c.WriteExactly("B", 1, 30000);
        return 0;
    });
    // This flag says that the task runs, not that it has reached the wait inside WriteExactly; the
    // sleep that follows covers the rest.
    while (!started.load())
        std::this_thread::yield();
    // Gives a faulty second writer the chance to slip its byte in between.
    VTask::Sleep(30);
    ASSERT_EQ(held->Write("A2", 2, 30000), VTCPEndPoint::EResult::kOK);
    c._ExclusiveUnUseAndRestoreEndPoint();
    ASSERT_TRUE(second->WaitForDeath(30000));
    EXPECT_EQ(result.load(), VE_OK);
    // A writer that did not wait would have given "A1BA2".
    EXPECT_EQ(pair.PeerRead(5), "A1A2B");
}

// This thread holds the end point until the waiter is dead, so the waiter can only end through the
// kill.
TEST(ClientConnection, ATaskKilledWhileWaitingGetsNoEndPoint)
{
    cstest::CapturedLog().Clear();
    Pair pair;
    V8ZConnection& c = *pair.fConnection;
    ASSERT_NE(c._ExclusiveGetEndPoint(false), nullptr);
    std::atomic<bool> started{false};
    // Starts as VE_OK, so the error checked below must have been stored by the write.
    std::atomic<VError> result{VE_OK};
    VRefPtr<VTask> waiter = StartTask([&](VTask*) {
        started = true;
        result = c.WriteExactly("X", 1, 30000);
        return 0;
    });
    while (!started.load())
        std::this_thread::yield();
    waiter->Kill();
    ASSERT_TRUE(waiter->WaitForDeath(30000));
    EXPECT_EQ(result.load(), kConnError_NoEndPoint);
    EXPECT_EQ(cstest::CountLogged("8Z connection, exclusive get, task is dying"), 1u);
    c._ExclusiveUnUseAndRestoreEndPoint();
    // Nothing of the dying task's write went out; the connection still works.
    ASSERT_EQ(c.WriteExactly("ok", 2, 30000), VE_OK);
    // Had the killed task's "X" gone out, it would be the first byte read here.
    EXPECT_EQ(pair.PeerRead(2), "ok");
}

TEST(ClientConnection, AnOwnerTakesItsEndPointAgainAtOnce)
{
    Pair pair;
    V8ZConnection& c = *pair.fConnection;
    VTCPEndPoint* first = c._ExclusiveGetEndPoint(true);
    ASSERT_NE(first, nullptr);
    // If the owner had to wait for itself, this call would hang, since nobody else can put the end
    // point back.
    EXPECT_EQ(c._ExclusiveGetEndPoint(true), first);
    c._ExclusiveUnUseAndRestoreEndPoint();
}

TEST(ClientConnection, PeekTakesAWholeBlockOrNothing)
{
    Pair pair;
    V8ZConnection& c = *pair.fConnection;
    char buffer[6];
    // The dots reveal a peek that writes to the buffer. VE_OK alone does not tell the caller
    // whether anything was waiting.
    std::memset(buffer, '.', sizeof buffer);
    const uint32_t length = 6;
    // Nothing waiting: 0 and the buffer untouched.
    EXPECT_EQ(c.PeekExactly(buffer, &length), VE_OK);
    EXPECT_EQ(std::string(buffer, 6), "......");
    // Half a header waiting: the peek waits for the rest.
    ASSERT_EQ(pair.fPeer->Write("abc", 3, 30000), VTCPEndPoint::EResult::kOK);
    // Sent from another thread because the peek may already be blocked waiting for it. A peek that
    // gave up early would leave "abc...".
    std::thread rest([&] { (void)pair.fPeer->Write("def", 3, 30000); });
    EXPECT_EQ(c.PeekExactly(buffer, &length), VE_OK);
    rest.join();
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
}

TEST(ClientConnection, ReadsEndWithTheLayersCodes)
{
    Pair pair;
    V8ZConnection& c = *pair.fConnection;
    char buffer[8];
    uint32_t length = sizeof buffer;
    // A timed read that sees nothing, then the peer's close.
    EXPECT_EQ(c.ReadWithTimeout(buffer, &length, 0), MakeServerNetError(EServerNetCode::kNoData));
    // The length goes in as the buffer's size, 8, and comes out as the number of bytes read, 0.
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(pair.fPeer->Write("xy", 2, 30000), VTCPEndPoint::EResult::kOK);
    pair.fPeer->Close();
    // A short answer: what came is not enough, and the read says the peer left.
    EXPECT_EQ(c.ReadExactly(buffer, 4, 30000), MakeServerNetError(EServerNetCode::kClosedByPeer));
    (void)c.Close();
    // After the connection's own Close the reason is no longer the peer: reads and writes alike
    // report that there is no end point.
    EXPECT_EQ(c.ReadExactly(buffer, 1, 30000), kConnError_NoEndPoint);
    EXPECT_EQ(c.WriteExactly("z", 1, 30000), kConnError_NoEndPoint);
}

TEST(ClientConnection, TheBufferedHeaderLeavesWithTheBodyAndTheCountFollowsTheConnections)
{
    // Other connections may be alive in the process, so the counts are compared with this starting
    // value and not with 0.
    const int32_t before = V8ZConnection::GetActiveCount();
    {
        Pair pair;
        EXPECT_EQ(V8ZConnection::GetActiveCount(), before + 1);
        V8ZConnection& c = *pair.fConnection;
        // Nothing needs to be sent yet: the next write puts these four bytes ahead of its own.
        ASSERT_TRUE(c.WriteInBuffer("HEAD", 4));
        ASSERT_EQ(c.WriteExactly("body", 4, 30000), VE_OK);
        EXPECT_EQ(pair.PeerRead(8), "HEADbody");
        // A buffer cannot grow past its limit.
        ASSERT_TRUE(c.WriteInBuffer("H", 1));
        // With "H" already pending, this makes the total one byte more than the limit, so the
        // whole addition is refused.
        std::string big(kConnMaxPendingWrite, 'x');
        EXPECT_FALSE(c.WriteInBuffer(big.data(), uint32_t(big.size())));
        c.ResetBuffer();
        (void)c.Close();
        // The count falls at Close, not when the object is destroyed; closing a second time must
        // not lower it again.
        EXPECT_EQ(V8ZConnection::GetActiveCount(), before);
        (void)c.Close();
        EXPECT_EQ(V8ZConnection::GetActiveCount(), before);
    }
}

TEST(ClientConnection, AfterANetworkFailureOfTheHostNothingIsWritten)
{
    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    // The connection is given no database. It finds the failure flag through the host database, so
    // this must be set before the writes.
    SetHostDatabase(db.Get());
    Pair pair;
    db->SetNetworkFatalError(true);
    EXPECT_EQ(pair.fConnection->WriteExactly("a", 1, 30000), kConnError_Failed);
    db->SetNetworkFatalError(false);
    EXPECT_EQ(pair.fConnection->WriteExactly("b", 1, 30000), VE_OK);
    // Reading "b" first shows that the refused "a" was not kept back and sent later.
    EXPECT_EQ(pair.PeerRead(1), "b");
    SetHostDatabase(nullptr);
}

TEST(ClientConnection, PromotionToTLSChecksTheServersCertificate)
{
    // An outside TLS server: openssl s_server with the test's own certificate.
    nettest::TempFolder dir;
    ASSERT_TRUE(nettest::MakeTestCertificate(dir.fPath));
    // A trust file without certificates, so the server's certificate has nothing to be checked
    // against.
    const std::string untrusted = dir.Write("empty.pem", "").string();
    const int port = nettest::PickFreePort();
    testdaemon::Daemon server({"openssl", "s_server", "-accept", std::to_string(port), "-cert",
                               (dir.fPath / "cert.pem").string(), "-key", (dir.fPath / "key.pem").string(), "-quiet"});
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(testdaemon::WaitForPort(port));
    const char* old = std::getenv("SSL_CERT_FILE");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old serves only to
    // tell whether the variable was set.
    const std::string saved = old != nullptr ? old : "";
    // The trusted round comes first, so the second also shows that the trust file is read anew for
    // each promotion: remembered certificates would let it succeed.
    for (const bool trusted : {true, false}) {
        ::setenv("SSL_CERT_FILE", trusted ? (dir.fPath / "cert.pem").c_str() : untrusted.c_str(), 1);
        VError err = VE_OK;
        VTCPEndPoint* endPoint =
            VTCPEndPointFactory::CreateClientConnection(VString("127.0.0.1"), port, 30000, nullptr, err);
        ASSERT_NE(endPoint, nullptr);
        auto c = AdoptRef(new V8ZConnection(endPoint));
        EXPECT_EQ(c->PromoteToSSL() == VE_OK, trusted);
        // A refused promotion must not leave the connection calling itself secure.
        EXPECT_EQ(c->IsSecure(), trusted);
        if (trusted) {
            EXPECT_EQ(c->WriteExactly("hello\n", 6, 30000), VE_OK);
        }
        // Removes errors left by the refused promotion from the task's context before later code
        // looks there.
        VErrorContext::Current().Clear();
    }
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old != nullptr)
        ::setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        ::unsetenv("SSL_CERT_FILE");
}
