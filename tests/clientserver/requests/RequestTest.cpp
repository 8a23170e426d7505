// Requests against a scripted peer: the bytes they write, the replies they
// read (message boxes first, error statuses, bad lengths, short replies),
// the network failure flag and signal, and the protocol feature test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZErrorBag.h"
#include "clientserver/V8ZRequest.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/network/VTCPEndPoint.h"
#include "tests/clientserver/support/CSTestSupport.h"

using namespace ovak;

namespace {

// Packs the six-byte reply header: the status in bytes 0-1 and the length in bytes 2-5, both in
// this machine's byte order. memcpy is used because the length starts at an offset that is not
// aligned for a uint32_t. The length is whatever the caller claims, so a test can announce 1000
// bytes and send three.
std::string Header(int16_t inStatus, uint32_t inLength)
{
    std::string h(6, '\0');
    std::memcpy(h.data(), &inStatus, 2);
    std::memcpy(h.data() + 2, &inLength, 4);
    return h;
}

// The truthful counterpart of Header: the announced length is the size of the body that follows.
std::string Reply(int16_t inStatus, const std::string& inBody)
{
    return Header(inStatus, uint32_t(inBody.size())) + inBody;
}

// A peer that reads one request (its header and body) and answers the
// scripted bytes, then closes when asked.
class ScriptedPeer {
public:
    ScriptedPeer()
    {
        auto [client, peer] = cstest::MakePair();
        fConnection = AdoptRef(new V8ZConnection(client));
        fPeer.reset(peer);
        fApp = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        SetHostDatabase(fApp.Get());
    }
    ~ScriptedPeer()
    {
        // The thread works on fPeer and fRequest through this, so it has to end before the members
        // go. A test may have joined it already, hence the check; destroying a std::thread that is
        // still joinable would terminate the process.
        if (fThread.joinable())
            fThread.join();
        SetHostDatabase(nullptr);
    }
    // Serves one request per call, on a thread of its own so that the test can block in Send. The
    // previous thread must be joined before the next call, because assigning to a joinable
    // std::thread terminates the process. inSwapped only affects how the request's length is read;
    // the scripted bytes go out as given.
    void Answer(std::string inBytes, bool inCloseAfter = false, bool inSwapped = false)
    {
        fThread = std::thread([this, bytes = std::move(inBytes), inCloseAfter, inSwapped] {
            char header[6];
            if (fPeer->ReadExactly(header, 6, 30000) != VTCPEndPoint::EResult::kOK)
                return;
            uint32_t length = 0;
            std::memcpy(&length, header + 2, 4);
            // A swapped length of 40 arrives as 00 00 00 28, which a little-endian machine reads
            // as 0x28000000. Without the swap the peer would wait for some 671 million bytes.
            if (inSwapped)
                length = __builtin_bswap32(length);
            std::string body(length, '\0');
            if (length > 0 && fPeer->ReadExactly(body.data(), length, 30000) != VTCPEndPoint::EResult::kOK)
                return;
            fRequest = std::string(header, 6) + body;
            // An empty script sends nothing; together with inCloseAfter, the client then meets the
            // end of the connection instead of a reply.
            if (!bytes.empty())
                (void)fPeer->Write(bytes.data(), bytes.size(), 30000);
            if (inCloseAfter)
                fPeer->Close();
        });
    }
    std::string Request()
    {
        // fRequest has no lock: the join is what makes it readable here. It also means one call
        // per Answer, since a thread cannot be joined twice.
        fThread.join();
        return fRequest;
    }
    VRefPtr<V8ZConnection> fConnection;
    std::unique_ptr<VTCPEndPoint> fPeer;
    VRefPtr<V8ZDatabase_application> fApp;
    std::thread fThread;
    std::string fRequest;
};

// Every byte is followed by a space, the last one included, so the expected texts end with a space
// too.
std::string Hex(const std::string& inBytes, size_t inCount)
{
    std::string out;
    char b[4];
    for (size_t i = 0; i < inCount && i < inBytes.size(); ++i) {
        // The cast keeps a byte such as 0xFB from being sign-extended to FFFFFFFB, which would not
        // fit the four-character buffer.
        std::snprintf(b, sizeof b, "%02X ", uint8_t(inBytes[i]));
        out += b;
    }
    return out;
}

}   // namespace

TEST(ClientRequest, HeaderAndBodyLeaveInTheServersByteOrder)
{
    for (const bool swap : {true, false}) {
        ScriptedPeer peer;
        // Status 0 and length 0 have the same bytes in either order, so this one reply suits both
        // the swapped and the unswapped request.
        peer.Answer(Reply(0, ""), false, swap);
        St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 42, swap, false);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(request->GetOutputStream()->PutLong(i), VE_OK);
        EXPECT_EQ(request->Send(), VE_OK);
        const std::string sent = peer.Request();
        // 6 header bytes and ten 4-byte integers.
        ASSERT_EQ(sent.size(), 46u);
        EXPECT_EQ(Hex(sent, 6), swap ? "00 2A 00 00 00 28 " : "2A 00 28 00 00 00 ");
        // The body's integers follow the same order.
        EXPECT_EQ(Hex(sent.substr(10), 4), swap ? "00 00 00 01 " : "01 00 00 00 ");
    }
    ScriptedPeer empty;
    empty.Answer(Reply(0, ""));
    St8ZRequest request(empty.fApp.Get(), empty.fConnection.Get(), 73, false, false);
    EXPECT_EQ(request->Send(), VE_OK);
    EXPECT_EQ(empty.Request().size(), 6u);
}

TEST(ClientRequest, MessageBoxesBeforeTheReplyAreDeliveredInOrder)
{
    ScriptedPeer peer;
    std::vector<std::string> boxes;
    clientserver_SetMessageBoxReceiver(
        [&](const void* inBody, uint32_t inLength) { boxes.emplace_back(static_cast<const char*>(inBody), inLength); });
    // All four replies leave in one write, so Send must cut them apart by their lengths alone.
    peer.Answer(Reply(kReplyStatus_MessageBox, "one") + Reply(kReplyStatus_MessageBox, "two") +
                Reply(kReplyStatus_MessageBox, "three") + Reply(0, "answer"));
    St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 73, false, false);
    EXPECT_EQ(request->Send(), VE_OK);
    // The receiver holds boxes by reference and must not outlive it.
    clientserver_SetMessageBoxReceiver(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"one", "two", "three"}));
    auto* reply = static_cast<VPtrStream*>(request->GetInputStream());
    EXPECT_EQ(std::string(static_cast<const char*>(reply->GetDataPtr()), reply->GetDataSize()), "answer");
    EXPECT_FALSE(peer.fApp->HasNetworkFatalError());
}

TEST(ClientRequest, ErrorStatusesBecomeErrorsAndLeaveTheConnectionUsable)
{
    // The count of exactly two errors below needs an empty context to start from.
    VErrorContext::Current().Clear();
    ScriptedPeer peer;
    const VError code = MakeError(FourCC("dbmg"), 1234);
    VPtrStream body;
    ASSERT_EQ(body.OpenWriting(), VE_OK);
    // The body is the 8-byte error code followed by the bag; Send returns that code, while the
    // bag's entries become the context's errors.
    ASSERT_EQ(body.PutLong8(int64_t(code)), VE_OK);
    VValueBag bag;
    V8ZErrorBag_Add(bag, code, VString("first"));
    V8ZErrorBag_Add(bag, MakeError(FourCC("dbmg"), 5), VString("second"));
    ASSERT_EQ(bag.WriteToStream(&body), VE_OK);
    (void)body.CloseWriting();
    peer.Answer(
        Reply(kReplyStatus_ErrorWithBag, std::string(static_cast<const char*>(body.GetDataPtr()), body.GetDataSize())));
    {
        St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 50, false, true);
        EXPECT_EQ(request->Send(), code);
    }
    // Frees fThread for the Answer calls of the loop below.
    peer.fThread.join();
    ASSERT_EQ(VErrorContext::Current().GetCount(), 2u);
    EXPECT_EQ(VErrorContext::Current().GetNth(1)->GetMessage().ToStdString(), "first");
    EXPECT_EQ(VErrorContext::Current().GetNth(2)->GetMessage().ToStdString(), "second");
    VErrorContext::Current().Clear();

    struct Case {
        std::string fReply;
        VError fResult;
    };
    const int64_t plain = int64_t(MakeError(FourCC("dbmg"), 77));
    // A full 8-byte code in the body is the result. With an empty body, three bytes where a code
    // should be, or any other non-zero status, the status itself becomes the error number: -43
    // gives Make8ZLanguageError(-43).
    const Case cases[] = {
        {Reply(kReplyStatus_Error, std::string(reinterpret_cast<const char*>(&plain), 8)), VError(plain)},
        {Reply(kReplyStatus_Error, ""), Make8ZLanguageError(kReplyStatus_Error)},
        {Reply(kReplyStatus_ErrorWithBag, "abc"), Make8ZLanguageError(kReplyStatus_ErrorWithBag)},
        {Reply(-43, ""), Make8ZLanguageError(-43)},
        {Reply(1234, "x"), Make8ZLanguageError(1234)},
    };
    for (const Case& c : cases) {
        peer.Answer(c.fReply);
        St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 50, false, true);
        EXPECT_EQ(request->Send(), c.fResult) << Hex(c.fReply, 6);
        peer.fThread.join();
    }
    EXPECT_FALSE(peer.fApp->HasNetworkFatalError());
}

TEST(ClientRequest, BadRepliesAreTransportFailures)
{
    struct Case {
        const char* fName;
        std::string fReply;
        int16_t fCode;
    };
    // The limit is shared by the whole process, so it is raised again at the end. With 1024, a
    // claim of 2000 is refused for its size (-10002), whereas 1000 is accepted and fails only when
    // the peer leaves after three bytes (-10001).
    V8ZRequest_SetMaxReplySize(1024);
    const Case cases[] = {
        {"length beyond the limit", Header(0, 2000) + "abc", -10002},
        {"message box beyond the limit", Header(kReplyStatus_MessageBox, 0x7FFFFFFF), -10002},
        {"huge claimed body, peer leaves", Header(0, 1000) + "abc", -10001},
        {"short header", std::string("\x00\x00\x05", 3), -10001},
        {"no reply", "", -10001},
    };
    for (const Case& c : cases) {
        // A new peer for each case, because a failure marks the application and later requests on
        // it would be refused.
        ScriptedPeer peer;
        peer.Answer(c.fReply, true);
        St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 50, false, false);
        EXPECT_EQ(request->Send(), Make8ZLanguageError(c.fCode)) << c.fName;
        EXPECT_EQ(request->GetError8Z(), c.fCode) << c.fName;
        EXPECT_TRUE(peer.fApp->HasNetworkFatalError()) << c.fName;
        VErrorContext::Current().Clear();
    }
    V8ZRequest_SetMaxReplySize(64u * 1024u * 1024u);
}

TEST(ClientRequest, ATransportFailureSignalsOnlyWhenTheRequestAsks)
{
    int fired = 0;
    VError seen = VE_OK;
    const int32_t id = ConnectCriticalNetworkError([&](V8ZDatabase_application*, VError inError) {
        ++fired;
        seen = inError;
    });
    {
        ScriptedPeer peer;
        peer.Answer("", true);
        St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 50, false, false);
        EXPECT_NE(request->Send(), VE_OK);
        EXPECT_TRUE(peer.fApp->HasNetworkFatalError());
        // The flag is set in both blocks; the request's last argument decides only whether the
        // signal fires.
        EXPECT_EQ(fired, 0);
    }
    {
        ScriptedPeer peer;
        peer.Answer("", true);
        St8ZRequest request(peer.fApp.Get(), peer.fConnection.Get(), 50, false, true);
        EXPECT_EQ(request->Send(), Make8ZLanguageError(-10001));
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(seen, Make8ZLanguageError(-10001));
        // Once marked, the next request writes nothing.
        St8ZRequest next(peer.fApp.Get(), peer.fConnection.Get(), 50, false, false);
        // Not the -10001 of the peer that left: this request is stopped by the flag.
        EXPECT_EQ(next->Send(), Make8ZLanguageError(-10002));
    }
    // The callback refers to fired and seen, so it is removed before they go out of scope.
    DisconnectCriticalNetworkError(id);
    VErrorContext::Current().Clear();
}

TEST(ClientRequest, FeaturesFollowTheVersionOrder)
{
    const Feature& f = feature_SendCacheFileMarker;
    EXPECT_TRUE(f.IsSupported(0xA0031300u));
    EXPECT_TRUE(f.IsSupported(0xA0041300u));    // same low half, greater high half
    // The low half weighs more: 0x1301 beats 0x1300 although the high half, 0x0001, is far below
    // 0xA003.
    EXPECT_TRUE(f.IsSupported(0x00011301u));    // greater low half
    EXPECT_FALSE(f.IsSupported(0xA0021300u));   // same low half, smaller high half
    // As a number 0x1200 is below 0x1300, yet it passes because 0x12 differs from 0x13.
    EXPECT_TRUE(f.IsSupported(0x00001200u));    // another second byte
    // Zero's second byte differs from 0x13 as well, so its refusal is a case of its own.
    EXPECT_FALSE(f.IsSupported(0));
}
