// One round trip of a remote client: a request kind and a body go out, a
// status and a body come back; server message boxes sent in front of the
// reply are delivered on the way; a status becomes a toolbox error.
// Header on the wire: kind (int16) and body length (uint32), then the body;
// the reply: status (int16), length (uint32), body. Both in the client's
// byte order, byte-swapped when the server's differs.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "platform/core/VTypes.h"
#include "interpreter/processes/V8ZTask.h"

namespace ovak {

class V8ZDatabase_application;

// A reply status or transport failure s is the error Make8ZLanguageError(s).

// Request kinds the layer itself sends and serves.
enum : int16_t {
    kRequest_Handshake = 13,
    kRequest_OpenProcessConnection = 14,
    kRequest_ServiceConnection = 15,
    kRequest_ServerTime = 73,
    kRequest_Postpone = 97,
    kRequest_PostponeSleeping = 98,
    // Sent (a header alone, no reply) by the client on its service
    // connection every "keep_alive_ms" of the server's handshake bag: a
    // client whose process stopped while its machine still answers TCP
    // stops sending it, and the server drops it.
    kRequest_KeepAlive = 99,
};

// Reply statuses.
enum : int16_t {
    kReplyStatus_OK = 0,
    kReplyStatus_ErrorWithBag = -10005,
    kReplyStatus_Error = -10004,
    kReplyStatus_MessageBox = 32765,
};
constexpr size_t kRequestHeaderSize = 6;

// The largest reply or message box body a client accepts; beyond it the
// reply is a transport failure (the stream cannot be resynchronised).
void V8ZRequest_SetMaxReplySize(uint32_t inBytes);
uint32_t V8ZRequest_GetMaxReplySize();

// Delivers one server message box (its body) to the client: the installed
// receiver gets the bytes, in the order they arrived.
using V8ZMessageBoxReceiver = std::function<void(const void* inBody, uint32_t inLength)>;
void clientserver_SetMessageBoxReceiver(V8ZMessageBoxReceiver inReceiver);
// Reads a message box of inLength bytes from the connection and hands it on;
// the facade code of the read.
int16_t HandleMessages(V8ZDatabase_application* inApp, void* inConnection, uint32_t inLength);

// The application's critical network error signal: every receiver is
// called with the application and the error, on the failing task.
using V8ZCriticalNetworkErrorReceiver = std::function<void(V8ZDatabase_application*, VError)>;
int32_t ConnectCriticalNetworkError(V8ZCriticalNetworkErrorReceiver inReceiver);
void DisconnectCriticalNetworkError(int32_t inID);
void SignalCriticalNetworkError(V8ZDatabase_application* inApp, VError inError);

class V8ZRequest : public VObject, public IRefCountable {
public:
    // On the current process's own connection (opened when the process asked
    // for one) or the application's shared one.
    static V8ZRequest* Create(V8ZDatabase_application* inApp, int16_t inKind);
    static V8ZRequest* Create(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind);
    static V8ZRequest* Create(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind, bool inNeedSwap,
                              bool inSignalFatalErrors);
    V8ZRequest(V8ZDatabase_application* inApp, void* inConnection, bool inNeedSwap, int16_t inKind,
               bool inSignalFatalErrors);
    V8ZRequest(V8ZDatabase_application* inApp, bool inNeedSwap, int16_t inKind);
    ~V8ZRequest() override;

    VStream* GetOutputStream() { return &fOutput; }
    VStream* GetInputStream() { return &fInput; }
    int64_t GetLogSequenceNumber() const { return fLogSequence; }
    void* GetConnection() const { return fConnection; }
    [[nodiscard]] VError Send();
    [[nodiscard]] VError GetLastError() const { return fLastError; }
    // The last error as an 8Z number: the low word of an "8ZRT" code, -108
    // for memory, -1 for anything else; the streams' errors when Send had none.
    int16_t GetError8Z() const;
    // One more reply after Send (answers in several parts).
    [[nodiscard]] VError ReadInputStream(VPtrStream& outStream);
    void CloseStreams();

private:
    [[nodiscard]] VError _Write();
    [[nodiscard]] VError _ReadReply(VPtrStream& outStream, int16_t& outStatus, bool& outTransport);
    [[nodiscard]] VError _EvaluateStatus(int16_t inStatus, VPtrStream& ioBody);

    VPtrStream fOutput;
    VPtrStream fInput;
    VError fLastError = VE_OK;
    void* fConnection = nullptr;
    V8ZDatabase_application* fApp = nullptr;
    int16_t fKind = 0;
    int64_t fLogSequence = -1;
    bool fNeedSwap = false;
    bool fSent = false;
    bool fOwnsSharedConnection = false;
    bool fSignalFatalErrors = true;
};

// Holds one request for a scope.
class St8ZRequest {
public:
    explicit St8ZRequest(int16_t inKind);
    St8ZRequest(V8ZDatabase_application* inApp, int16_t inKind);
    // A null connection: the calling process's own connection, else the
    // database's shared one (as without a connection).
    St8ZRequest(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind);
    St8ZRequest(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind, bool inNeedSwap,
                bool inSignalFatalErrors);
    ~St8ZRequest();
    St8ZRequest(const St8ZRequest&) = delete;
    St8ZRequest& operator=(const St8ZRequest&) = delete;
    V8ZRequest* operator->() const { return fRequest; }
    V8ZRequest* Get() const { return fRequest; }

private:
    V8ZRequest* fRequest;
};

// Server versions that bring a protocol feature, one per second byte; the
// list ends with 0.
struct Feature {
    const uint32_t* fVersions;
    [[nodiscard]] bool IsSupported(uint32_t inVersion) const;
};
extern const Feature feature_SendCacheFileMarker;
// Version words compare by their low 16 bits, then their high 16 bits.
bool VersionLess(uint32_t inA, uint32_t inB);

}   // namespace ovak
