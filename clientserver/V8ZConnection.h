// One TCP connection of a remote client to its server (or, on the serving
// side, of the server to one client): exclusive use of the end point by one
// task at a time, exact reads and writes with time-outs, a peek that takes
// a whole block or nothing, a buffer that joins a request's header and body
// into one write, the request bracket and a count of open connections.
// Thread rule: any task may use a connection; the end point is handed over
// through an atomic slot so that only one task reads or writes at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"
#include "platform/core/VUUID.h"
#include "platform/ipc/VTask.h"

struct ssl_ctx_st;

namespace ovak {

class VString;
class VTCPEndPoint;
class V8ZClientPostponeDelegate;
class V8ZLegacyChannel;

constexpr OsType kCOMPONENT_OVAK = FourCC("ovak");
constexpr VError kConnError_Failed = MakeError(kCOMPONENT_OVAK, 1);
constexpr VError kConnError_NoEndPoint = MakeError(kCOMPONENT_OVAK, 3);
constexpr VError kConnError_Memory = MakeError(kCOMPONENT_OVAK, 100);

// The largest pending write buffer (a request's header and body).
constexpr size_t kConnMaxPendingWrite = 1048576;

class V8ZConnection : public VObject, public IRefCountable {
public:
    // Takes over the end point (owned; closed and deleted with the
    // connection). With inInitForPostpone the end point may be parked
    // (InitForPostpone).
    explicit V8ZConnection(VTCPEndPoint* inEndPoint, bool inInitForPostpone = false);
    ~V8ZConnection() override;
    // A connection over a channel of the legacy network component (the
    // channel and its physical connection, as an open or a listen gave
    // them; the channel is closed with the connection). Requests run on it
    // as on a socket; it is neither parked nor put to sleep.
    static V8ZConnection* CreateOnLegacyChannel(void* inChannel, void* inPhysical);
    bool IsLegacy() const { return fLegacy != nullptr; }
    // A connection the server accepted, marked before its session starts:
    // the host database's lost-server state is a client's, and a server's
    // session never reads it (the host may change under the server's
    // threads, as when one process serves and connects).
    void SetAccepted() { fAccepted = true; }
    // The legacy channel (null for a connection of the current layer).
    V8ZLegacyChannel* GetLegacyChannel() const { return fLegacy.get(); }

    void SetUUID(const VUUID& inClientUUID, const VUUID& inConnectionUUID);
    const VUUID& GetClientUUID() const { return fClientUUID; }
    const VUUID& GetConnectionUUID() const { return fConnectionUUID; }
    // The random bytes of the server's greeting on this connection: a
    // client's proof that the connection is its own covers them, so that a
    // proof seen on one connection serves no other.
    static constexpr size_t kGreetingNonceSize = 32;
    void SetGreetingNonce(const uint8_t* inBytes) { std::memcpy(fGreetingNonce, inBytes, kGreetingNonceSize); }
    const uint8_t* GetGreetingNonce() const { return fGreetingNonce; }
    void GetPeerIP(VString& outIP) const;
    void GetRoundTripTime(uint32_t& outMs) const;
    bool IsSecure() const;
    // The TLS handshake as the client of the server named by the address
    // connected to (its certificate is checked).
    [[nodiscard]] VError PromoteToSSL();
    // The TLS handshake as the server, with the server's context.
    [[nodiscard]] VError AcceptSSL(::ssl_ctx_st* inContext);
    [[nodiscard]] VError Close();
    // Ends every read and write of the connection at once (any task).
    void Abort();
    // Hands the end point over to the caller (null when none).
    VTCPEndPoint* DetachEndPoint();
    // Takes a new end point (owned) in place of the closed one of a parked
    // connection that no task uses.
    void ReplaceEndPoint(VTCPEndPoint* inEndPoint);
    void SetIsController(bool inIsController);
    void SetIdleTimeout(uint32_t inIdleTimeout) { fIdleTimeout = inIdleTimeout; }
    uint32_t GetIdleTimeout() const { return fIdleTimeout; }
    // Parks the connection when no task has used it for its idle time-out
    // (ms, 0: never) and none holds it now; the controller's connection and
    // one in a request are left alone. True when it was parked; its next
    // read or write restores it.
    bool ParkIfIdle();
    // Sends a keep-alive (a header of kind 99 alone, no reply) when no task
    // has used the connection for inIdleMs, no request is in progress on
    // it and no task holds it; whether one was sent.
    bool SendKeepAliveIfIdle(int64_t inIdleMs);

    // The connection time-out, or the process's own client/server time-out
    // (seconds) when it has one, else inDefaultMs.
    static uint32_t GetClientServerTimeOut(uint32_t inDefaultMs);
    static uint32_t GetUserProcessIdleTimeOut();
    static std::atomic<int32_t> fConnectionTimeoutMS;
    static int32_t GetActiveCount() { return sActiveCounter.load(); }

    // A time-out of 0 or less waits without limit.
    [[nodiscard]] VError WriteExactly(const void* inData, uint32_t inLength, int32_t inTimeoutMs);
    [[nodiscard]] VError ReadExactly(void* outBuffer, uint32_t inLength, int32_t inTimeoutMs);
    [[nodiscard]] VError ReadWithTimeout(void* outBuffer, uint32_t* ioLength, int32_t inTimeoutMs);
    // Takes a whole block of *inLength bytes when any of it has arrived
    // (waiting for the rest), or nothing; 0 in both cases.
    [[nodiscard]] VError PeekExactly(void* outBuffer, const uint32_t* inLength);
    [[nodiscard]] bool WriteInBuffer(const void* inData, uint32_t inLength);
    void ResetBuffer();

    void BeginRequest() { fRequestInProgress = true; }
    // Ends the request; when the machine went to sleep meanwhile, parks the
    // connection and waits here for the wake-up.
    void EndRequest();
    bool IsRequestInProgress() const { return fRequestInProgress; }

    // Postponement: the end point's socket closes while the server keeps
    // the session; the next read or write restores it through the
    // connection's postpone delegate.
    VError InitForPostpone();
    bool IsPostponed() const;
    // Marks the connection postponed (closing the end point when asked)
    // and uncounts it.
    VError OnPostpone(bool inCloseEndPoint);
    // Postpones only when this is the last active connection of the process.
    bool PostponeIfAlone(VError& outError);
    VError OnResume();
    // Makes the end point restore itself (a write of no bytes).
    VError Resume();
    // The machine sleeps: a connection without request is parked at once
    // and its I/O waits for the wake-up; one in a request is parked when
    // the request ends. The controller's connection is left alone.
    VError OnSleep();
    void OnWakeUp();
    bool IsController() const { return fIsController; }
    void SetControllerMode(bool inOn) { fControllerMode = inOn; }
    // Before a user process's connection is restored: the controller's
    // service connection is rebuilt first when no connection is active.
    static VError RestoreControllerTaskConnection();

    // The exclusive hand-over of the end point (see the .cpp).
    VTCPEndPoint* _ExclusiveGetEndPoint(bool inSetOwner);
    VTCPEndPoint* _ExclusiveGetAndUseEndPoint(bool inSetOwner);
    void _ExclusiveUnUseAndRestoreEndPoint();

private:
    void _IncrementTotalCount(const char* inTypeWord);
    void _DecrementTotalCount(const char* inTypeWord);
    bool _IsCurrentOwner() const;
    void _RecordOwner();
    void _WaitSleepGate();
    void _CloseSleepGate();

    bool fControllerMode = false;
    std::atomic<VTCPEndPoint*> fAvailable{nullptr};
    std::atomic<VTCPEndPoint*> fInUse{nullptr};
    std::atomic<bool> fClosed{false};
    VTCPEndPoint* fEndPoint;   // the one end point, for Abort
    std::mutex fCloseLock;
    std::atomic<VTaskID> fOwnerTask{NULL_TASK_ID};
    std::atomic<const void*> fOwnerThread{nullptr};
    std::vector<uint8_t> fPending;
    VUUID fClientUUID;
    uint8_t fGreetingNonce[kGreetingNonceSize] = {};
    VUUID fConnectionUUID;
    std::atomic<bool> fRequestInProgress{false};
    bool fIsController = false;
    bool fAccepted = false;   // set before the session's thread starts
    std::atomic<uint32_t> fIdleTimeout{0};
    std::atomic<int64_t> fLastUseMs{0};   // steady clock, when the end point was last put back
    bool fCounted = false;
    std::unique_ptr<V8ZClientPostponeDelegate> fPostponeDelegate;
    std::unique_ptr<V8ZLegacyChannel> fLegacy;
    std::atomic<bool> fPostponed{false};
    std::atomic<bool> fNeedsSleepAfterRequest{false};
    std::mutex fGateLock;
    std::condition_variable fGateEvent;   // with fGateLock
    bool fGateClosed = false;             // under fGateLock

    static std::mutex fControllerRestoreMutex;
    static std::atomic<int32_t> sActiveCounter;
    static std::atomic<uint32_t> sLastCountChangeTime;
    static std::recursive_mutex fCounterMutex;
};

}   // namespace ovak
