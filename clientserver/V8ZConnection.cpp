// The connection (see V8ZConnection.h). The end point moves between the
// available slot and the in-use slot with atomic exchanges; a task that
// finds the slot empty waits in 5 ms steps until it is put back or the
// task is asked to end.
#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZLegacyChannel.h"

#include <chrono>
#include <cstring>

#include "clientserver/V8ZClientProcessManager.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/security/VSecurityLibrary.h"

namespace ovak {

// Connections counted as active in this process. It changes only under fCounterMutex, while
// GetActiveCount reads it without the lock, so a reader gets a momentary value.
std::atomic<int32_t> V8ZConnection::sActiveCounter{0};
std::atomic<uint32_t> V8ZConnection::sLastCountChangeTime{0};
// Recursive because PostponeIfAlone holds it across OnPostpone, which calls _DecrementTotalCount,
// and that locks it again on the same thread.
std::recursive_mutex V8ZConnection::fCounterMutex;
// Process-wide time-out in milliseconds. Zero or less means none is set, and
// GetClientServerTimeOut then falls back to its caller's default.
std::atomic<int32_t> V8ZConnection::fConnectionTimeoutMS{0};
std::mutex V8ZConnection::fControllerRestoreMutex;

namespace {

// Steady clock, so that a change of the system time can neither make a connection look idle nor
// keep it from looking idle. Only differences between two of these values mean anything.
int64_t conn_NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each thread has its own copy, so the address of this variable identifies the running thread. Its
// value is never used.
thread_local char tThreadMarker = 0;

// Turns an end point's result into the error the callers compare with. Any result other than
// success, time-out and closed by the peer becomes the general failure.
VError conn_ResultError(VTCPEndPoint::EResult inResult)
{
    switch (inResult) {
        case VTCPEndPoint::EResult::kOK:
            return VE_OK;
        case VTCPEndPoint::EResult::kTimeOut:
            return MakeServerNetError(EServerNetCode::kTimedOut);
        case VTCPEndPoint::EResult::kClosed:
            return MakeServerNetError(EServerNetCode::kClosedByPeer);
        default:
            return MakeServerNetError(EServerNetCode::kFailed);
    }
}

bool conn_HostHasFatalError()
{
    V8ZDatabase_application* app = gDatabase_application;
    return app != nullptr && app->HasNetworkFatalError();
}

// True from TS_DYING on, so later states count too. A thread without a current task is never dying
// and goes on waiting for the end point.
bool conn_TaskIsDying()
{
    VTask* task = VTask::GetCurrent();
    return task != nullptr && task->GetState() >= TS_DYING;
}

// Maps the time-outs of exact reads and writes to the end point's form: 5000 stays 5000, while 0
// and negative values become -1, which waits without limit.
int32_t conn_Wait(int32_t inTimeoutMs) { return inTimeoutMs > 0 ? inTimeoutMs : -1; }

}   // namespace

// A new connection has its end point in the available slot and counts as active at once. The
// last-use time starts now, so a connection that was never used still gets its full idle time
// before ParkIfIdle takes it.
V8ZConnection::V8ZConnection(VTCPEndPoint* inEndPoint, bool inInitForPostpone)
    : fEndPoint(inEndPoint), fPostponeDelegate(std::make_unique<V8ZClientPostponeDelegate>(this))
{
    fAvailable.store(inEndPoint);
    fLastUseMs.store(conn_NowMs());
    if (inInitForPostpone)
        (void)InitForPostpone();   // without support the connection just stays open
    LogNetMessage(VString("8Z connection created"), this, inEndPoint, 4);
    _IncrementTotalCount("new");
    fCounted = true;
}

// Built with no end point, so both slots stay empty and the methods that do I/O have to test
// fLegacy before they go to the slots. It is counted as active by the constructor like any other
// connection.
V8ZConnection* V8ZConnection::CreateOnLegacyChannel(void* inChannel, void* inPhysical)
{
    auto* connection = new V8ZConnection(nullptr, false);
    connection->fLegacy = std::make_unique<V8ZLegacyChannel>(inChannel, inPhysical);
    return connection;
}

// Close does nothing the second time, so a connection may be closed explicitly first and then
// deleted.
V8ZConnection::~V8ZConnection()
{
    (void)Close();
    LogNetMessage(VString("8Z connection deleted"), this, nullptr, 4);
}

void V8ZConnection::_IncrementTotalCount(const char* inTypeWord)
{
    // The lock spans the change and the log line, so the counts appear in the log in the order in
    // which they were reached.
    std::lock_guard<std::recursive_mutex> lock(fCounterMutex);
    const int32_t count = ++sActiveCounter;
    sLastCountChangeTime.store(uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count()));
    char text[96];
    std::snprintf(text, sizeof text, "8Z active connection count %d, type is %s", int(count), inTypeWord);
    LogNetMessage(VString(text), this, fAvailable.load(), 4);
}

void V8ZConnection::_DecrementTotalCount(const char* inTypeWord)
{
    std::lock_guard<std::recursive_mutex> lock(fCounterMutex);
    const int32_t count = --sActiveCounter;
    char text[96];
    std::snprintf(text, sizeof text, "8Z active connection count %d, type is %s", int(count), inTypeWord);
    LogNetMessage(VString(text), this, fAvailable.load(), 4);
}

void V8ZConnection::SetUUID(const VUUID& inClientUUID, const VUUID& inConnectionUUID)
{
    fClientUUID = inClientUUID;
    fConnectionUUID = inConnectionUUID;
}

// Leaves outIP as it was when the connection is postponed or has no end point, so the caller
// should set it beforehand.
void V8ZConnection::GetPeerIP(VString& outIP) const
{
    if (fLegacy) {
        outIP = fLegacy->GetPeerIP();
        return;
    }
    if (fPostponed.load())
        return;
    VTCPEndPoint* endPoint = fAvailable.load();
    // While a task holds the end point the available slot is empty. Looking in the in-use slot
    // lets the address be read during a long read or write without waiting for it.
    if (endPoint == nullptr)
        endPoint = fInUse.load();
    if (endPoint != nullptr)
        outIP = ServerNetTools::GetPeerIP(endPoint);
}

// Asks only an end point that no task holds. Otherwise outMs keeps the caller's value.
void V8ZConnection::GetRoundTripTime(uint32_t& outMs) const
{
    if (VTCPEndPoint* endPoint = fAvailable.load())
        outMs = endPoint->GetRoundTripTime();
}

bool V8ZConnection::IsSecure() const
{
    if (fLegacy)
        return fLegacy->IsSecure();
    VTCPEndPoint* endPoint = fAvailable.load();
    if (endPoint == nullptr)
        endPoint = fInUse.load();
    return endPoint != nullptr && endPoint->IsSecure();
}

// Runs the client handshake while holding the end point, so that no other task can write plain
// bytes in the middle of it. The end point is put back after a failure too, and closing it is left
// to the caller. Unlike AcceptSSL, a failure is also raised with the reason as its text.
VError V8ZConnection::PromoteToSSL()
{
    // A legacy connection is secure from its opening or never.
    if (fLegacy)
        return VE_OK;
    VTCPEndPoint* endPoint = _ExclusiveGetAndUseEndPoint(false);
    if (endPoint == nullptr)
        return kConnError_NoEndPoint;
    std::string why;
    VError err = VE_OK;
    // The connection offers the security library's cipher list (database
    // parameter 64), else the SSL framework's default one.
    if (!endPoint->StartTLS(int32_t(GetClientServerTimeOut(30000)), why, SecurityStub::GetSSLCipherList())) {
        err = MakeServerNetError(EServerNetCode::kTLSFailed);
        LogNetMessage(VString(("8Z connection, failed to promote to SSL: " + why).c_str()), this, endPoint, 6, err);
        (void)vThrowError(err, VString(why.c_str()));
    }
    _ExclusiveUnUseAndRestoreEndPoint();
    return err;
}

// The serving side's handshake, with the same exclusive hold as PromoteToSSL. A failure is logged
// and returned but not raised.
VError V8ZConnection::AcceptSSL(::ssl_ctx_st* inContext)
{
    if (fLegacy)
        return VE_OK;
    VTCPEndPoint* endPoint = _ExclusiveGetAndUseEndPoint(false);
    if (endPoint == nullptr)
        return kConnError_NoEndPoint;
    std::string why;
    VError err = VE_OK;
    if (!endPoint->AcceptTLS(inContext, int32_t(GetClientServerTimeOut(30000)), why)) {
        err = MakeServerNetError(EServerNetCode::kTLSFailed);
        LogNetMessage(VString(("8Z connection, failed to accept SSL: " + why).c_str()), this, endPoint, 6, err);
    }
    _ExclusiveUnUseAndRestoreEndPoint();
    return err;
}

// Works through fEndPoint instead of taking the slot, because the task to be interrupted is the
// one holding the end point, and waiting for it would defeat the purpose. The close lock keeps
// Close from deleting the end point during the shutdown, and fClosed keeps a detached one, which
// belongs to the caller, from being touched.
void V8ZConnection::Abort()
{
    if (fLegacy) {
        fLegacy->Abort();
        return;
    }
    std::lock_guard<std::mutex> lock(fCloseLock);
    if (!fClosed.load() && fEndPoint != nullptr)
        fEndPoint->Shutdown();
}

VError V8ZConnection::Close()
{
    std::lock_guard<std::mutex> lock(fCloseLock);
    if (fLegacy) {
        // The exchange lets only the first call uncount the connection and close the channel.
        // Later calls return success.
        if (fClosed.exchange(true))
            return VE_OK;
        if (fCounted) {
            fCounted = false;
            _DecrementTotalCount("close");
        }
        LogNetMessage(VString("8Z connection closed"), this, nullptr, 4);
        return fLegacy->Close();
    }
    // Emptying the slot in one step decides who closes: whoever gets the pointer deletes it, and a
    // repeated call finds null and returns success.
    VTCPEndPoint* endPoint = fAvailable.exchange(nullptr);
    if (endPoint == nullptr)
        return VE_OK;
    // Tells tasks waiting in _ExclusiveGetEndPoint to give up, since the slot will not be filled
    // again unless ReplaceEndPoint brings a new end point.
    fClosed.store(true);
    fInUse.store(nullptr);
    // A postponed connection was uncounted when it was parked.
    if (fCounted && !fPostponed.load()) {
        fCounted = false;
        _DecrementTotalCount("close");
    }
    LogNetMessage(VString("8Z connection closed"), this, endPoint, 4);
    endPoint->Close();
    delete endPoint;
    return VE_OK;
}

// Gives away ownership: the connection is uncounted and marked closed, but the end point itself is
// neither closed nor deleted. A later Close finds the slot empty and does nothing.
VTCPEndPoint* V8ZConnection::DetachEndPoint()
{
    VTCPEndPoint* endPoint = fAvailable.load();
    if (endPoint == nullptr)
        return nullptr;
    if (fCounted && !fPostponed.load()) {
        fCounted = false;
        _DecrementTotalCount("detach");
    }
    std::lock_guard<std::mutex> lock(fCloseLock);
    fClosed.store(true);
    fInUse.store(nullptr);   // the end point is the caller's now
    return fAvailable.exchange(nullptr);
}

// Precondition: no task is using the connection, because the old end point is deleted here
// whichever slot it is found in. Clearing fClosed makes the connection usable again.
void V8ZConnection::ReplaceEndPoint(VTCPEndPoint* inEndPoint)
{
    std::lock_guard<std::mutex> lock(fCloseLock);
    VTCPEndPoint* old = fAvailable.exchange(inEndPoint);
    if (old == nullptr)
        old = fInUse.load();
    fInUse.store(nullptr);
    if (old != nullptr && old != inEndPoint) {
        old->Close();
        delete old;
    }
    fEndPoint = inEndPoint;
    fClosed.store(false);
    // Lets a later Close or DetachEndPoint uncount the connection. The count itself is not raised
    // here; for a postponed connection OnResume does that.
    fCounted = true;
}

void V8ZConnection::SetIsController(bool inIsController)
{
    fIsController = inIsController;
    if (!inIsController)
        return;
    LogNetMessage(VString("8Z connection for controller task"), this, fAvailable.load(), 4);
    fControllerMode = true;
    // An idle time-out that was already chosen is kept. ParkIfIdle leaves a controller's
    // connection alone whatever the value.
    if (fIdleTimeout == 0)
        fIdleTimeout = ServerNetTools::GetDefaultClientIdleTimeOut();
}

// The process's own value wins over the connection setting, and that wins over the default. With a
// process value of 20, a setting of 45000 and a default of 30000 the result is 20 * 1000 = 20000
// ms; without the process value it is 45000.
uint32_t V8ZConnection::GetClientServerTimeOut(uint32_t inDefaultMs)
{
    int64_t timeout = fConnectionTimeoutMS.load();
    if (V8ZTaskConcrete* process = GetCurrent8ZTask(); process != nullptr && process->GetClientServerTimeOut() > 0)
        timeout = int64_t(process->GetClientServerTimeOut()) * 1000;
    return timeout > 0 ? uint32_t(timeout) : inDefaultMs;
}

// Zero for the legacy component, which ParkIfIdle reads as never to be parked.
uint32_t V8ZConnection::GetUserProcessIdleTimeOut()
{
    return gUseLegacyNetworkComponent ? 0 : ServerNetTools::GetDefaultClientIdleTimeOut();
}

bool V8ZConnection::_IsCurrentOwner() const { return fOwnerThread.load() == &tThreadMarker; }

// Records the thread for the ownership test and the task only for the log. Both describe the last
// recorded holder, since callers that pass false for inSetOwner leave them unchanged.
void V8ZConnection::_RecordOwner()
{
    fOwnerThread.store(&tThreadMarker);
    fOwnerTask.store(VTask::GetCurrentID());
}

// Takes the end point by swapping null into the available slot, so of several tasks just one gets
// the pointer. It returns null for a legacy connection, a dying task or a closed connection, and
// callers must handle that. Whoever gets it has to put it back, or the other tasks keep waiting.
VTCPEndPoint* V8ZConnection::_ExclusiveGetEndPoint(bool inSetOwner)
{
    if (fLegacy)
        return nullptr;   // no end point to hand over
    VTCPEndPoint* endPoint = fAvailable.exchange(nullptr);
    // Without this test, a thread that holds the end point and comes back for it, for instance
    // from a callback made while it is being parked, would wait for itself in the loop below.
    if (endPoint == nullptr && _IsCurrentOwner()) {
        // The same task holds it already: it may go on using it.
        if (VTCPEndPoint* held = fInUse.load())
            return held;
        LogNetMessage(VString("8Z connection, failed to exclusive get, same owner already"), this, nullptr, 6);
        const std::string text =
            "8Z connection, failed to exclusive get, owner task " + std::to_string(fOwnerTask.load());
        LogNetMessage(VString(text.c_str()), this, nullptr, 6);
        return nullptr;
    }
    while (endPoint == nullptr) {
        if (conn_TaskIsDying()) {
            LogNetMessage(VString("8Z connection, exclusive get, task is dying"), this, nullptr, 4);
            return nullptr;
        }
        // A closed connection has nothing to hand over: no wait for it.
        if (fClosed.load())
            return nullptr;
        // There is no signal when the end point is put back, so the slot is tried again after each
        // sleep. The dying and closed tests run before every sleep, which bounds how late a
        // waiting task notices either.
        VTask::Sleep(5);
        endPoint = fAvailable.exchange(nullptr);
    }
    fInUse.store(endPoint);
    if (inSetOwner)
        _RecordOwner();
    return endPoint;
}

VTCPEndPoint* V8ZConnection::_ExclusiveGetAndUseEndPoint(bool inSetOwner)
{
    // The end point takes no part in session management: taking it is using it.
    return _ExclusiveGetEndPoint(inSetOwner);
}

// Puts the end point back. Nothing happens when the in-use slot is empty, as after a Close or a
// detach.
void V8ZConnection::_ExclusiveUnUseAndRestoreEndPoint()
{
    VTCPEndPoint* endPoint = fInUse.load();
    if (endPoint == nullptr)
        return;
    // Stored before the end point becomes available, so that ParkIfIdle cannot take it while the
    // last-use time is still the old one.
    fLastUseMs.store(conn_NowMs());
    // Fills the slot only if it is empty. When a nested call has already put the end point back,
    // the exchange fails and changes nothing.
    VTCPEndPoint* expected = nullptr;
    (void)fAvailable.compare_exchange_strong(expected, endPoint);
}

// Never waits for the end point: if a task holds it, the connection is in use and needs no
// keep-alive. With inIdleMs of 10000 and a last use 4000 ms ago it returns false at the first
// test.
bool V8ZConnection::SendKeepAliveIfIdle(int64_t inIdleMs)
{
    if (fLegacy || fPostponed.load() || fClosed.load() || fRequestInProgress.load() ||
        conn_NowMs() - fLastUseMs.load() < inIdleMs)
        return false;
    // Only an end point no task holds; a request begun meanwhile writes
    // after it, whole.
    VTCPEndPoint* endPoint = fAvailable.exchange(nullptr);
    if (endPoint == nullptr)
        return false;
    fInUse.store(endPoint);
    bool sent = false;
    // Tested again because a request may have begun between the first test and the taking of the
    // end point; its own traffic then makes the keep-alive unnecessary.
    if (!fRequestInProgress.load()) {
        const int16_t kind = kRequest_KeepAlive;
        // Zeroed whole, then only the first two bytes take the kind, in this machine's byte order.
        // A full header goes out so that the stream stays aligned for the next request.
        uint8_t header[kRequestHeaderSize] = {};
        std::memcpy(header, &kind, 2);
        sent = endPoint->Write(header, sizeof header, conn_Wait(30000)) == VTCPEndPoint::EResult::kOK;
    }
    // This also renews the last-use time, even after a failed write, so the next attempt comes a
    // full interval later.
    _ExclusiveUnUseAndRestoreEndPoint();
    return sent;
}

bool V8ZConnection::ParkIfIdle()
{
    const uint32_t idle = fIdleTimeout.load();
    if (idle == 0 || fIsController || fPostponed.load() || fClosed.load() || fRequestInProgress.load() ||
        fPostponeDelegate == nullptr)
        return false;
    // With an idle time-out of 60000, a last use 59999 ms ago is still too recent, while one 60000
    // ms ago goes on to be parked.
    if (conn_NowMs() - fLastUseMs.load() < int64_t(idle))
        return false;
    // Only an end point no task holds: taking it is the test.
    VTCPEndPoint* endPoint = fAvailable.exchange(nullptr);
    if (endPoint == nullptr)
        return false;
    fInUse.store(endPoint);
    // Makes this thread the owner, so that a call coming back for the end point during
    // ForcePostpone gets the held one instead of waiting. The owner is cleared afterwards, or this
    // thread would still pass for the holder when another task has the end point.
    _RecordOwner();
    const bool parked = VTCPSessionManager::ForcePostpone(endPoint) == VE_OK;
    if (parked)
        LogNetMessage(VString("8Z connection, idle, postponed"), this, endPoint, 4);
    fOwnerThread.store(nullptr);
    fOwnerTask.store(NULL_TASK_ID);
    VTCPEndPoint* expected = nullptr;
    (void)fAvailable.compare_exchange_strong(expected, endPoint);
    // A refused parking waits another idle time before the next try.
    fLastUseMs.store(conn_NowMs());
    return parked;
}

// Sends the bytes collected by WriteInBuffer followed by inData as one write, so a header and its
// body leave together. Waits at the sleep gate first, so nothing is written between parking and
// wake-up.
VError V8ZConnection::WriteExactly(const void* inData, uint32_t inLength, int32_t inTimeoutMs)
{
    _WaitSleepGate();
    if (!fAccepted && conn_HostHasFatalError())
        return kConnError_Failed;
    if (fLegacy) {
        const VError err = fLegacy->Write(fPending.data(), fPending.size(), inData, inLength);
        // Dropped whether or not the write succeeded, so that a failed request's header cannot go
        // out in front of the next request.
        ResetBuffer();
        if (err != VE_OK)
            LogNetMessage(VString("8Z connection, write exactly, failed to write"), this, nullptr, 6, err);
        return err;
    }
    VTCPEndPoint* endPoint = _ExclusiveGetAndUseEndPoint(false);
    if (endPoint == nullptr)
        return kConnError_NoEndPoint;
    VTCPEndPoint::EResult r = VTCPEndPoint::EResult::kOK;
    if (!fPending.empty()) {
        fPending.insert(fPending.end(), static_cast<const uint8_t*>(inData),
                        static_cast<const uint8_t*>(inData) + inLength);
        r = endPoint->Write(fPending.data(), fPending.size(), conn_Wait(inTimeoutMs));
        ResetBuffer();
    } else {
        // No bytes still go to the end point: a postponed one restores itself.
        r = endPoint->Write(inData, inLength, conn_Wait(inTimeoutMs));
    }
    const VError err = conn_ResultError(r);
    if (err != VE_OK)
        LogNetMessage(VString("8Z connection, write exactly, failed to write"), this, endPoint, 6, err);
    _ExclusiveUnUseAndRestoreEndPoint();
    return err;
}

VError V8ZConnection::ReadExactly(void* outBuffer, uint32_t inLength, int32_t inTimeoutMs)
{
    if (fLegacy) {
        const VError err = fLegacy->Read(outBuffer, inLength, inTimeoutMs);
        if (err != VE_OK)
            LogNetMessage(VString("8Z connection, read exactly, failed to read"), this, nullptr, 6, err);
        return err;
    }
    _WaitSleepGate();
    VTCPEndPoint* endPoint = _ExclusiveGetAndUseEndPoint(false);
    if (endPoint == nullptr)
        return kConnError_NoEndPoint;
    const VError err = conn_ResultError(endPoint->ReadExactly(outBuffer, inLength, conn_Wait(inTimeoutMs)));
    if (err != VE_OK)
        LogNetMessage(VString("8Z connection, read exactly, failed to read"), this, endPoint, 6, err);
    _ExclusiveUnUseAndRestoreEndPoint();
    return err;
}

// On return *ioLength holds the number of bytes received, which may be less than asked. The
// time-out goes to the end point unchanged, so here 0 means not to wait, and finding nothing is
// then reported as no data rather than as a time-out.
VError V8ZConnection::ReadWithTimeout(void* outBuffer, uint32_t* ioLength, int32_t inTimeoutMs)
{
    if (fLegacy)
        return fLegacy->ReadSome(outBuffer, ioLength, inTimeoutMs);
    _WaitSleepGate();
    VTCPEndPoint* endPoint = _ExclusiveGetAndUseEndPoint(false);
    if (endPoint == nullptr)
        return kConnError_NoEndPoint;
    size_t count = *ioLength;
    const VTCPEndPoint::EResult r = endPoint->ReadSome(outBuffer, count, inTimeoutMs);
    *ioLength = uint32_t(count);
    VError err = VE_OK;
    if (r == VTCPEndPoint::EResult::kTimeOut)
        err = MakeServerNetError(inTimeoutMs == 0 ? EServerNetCode::kNoData : EServerNetCode::kTimedOut);
    else if (r != VTCPEndPoint::EResult::kOK)
        err = conn_ResultError(r);
    // No data and a time-out are ordinary outcomes for a caller that polls, so they are not
    // logged. A close by the peer gets a line of its own.
    if (err == MakeServerNetError(EServerNetCode::kClosedByPeer))
        LogNetMessage(VString("8Z connection, connection closed"), this, endPoint, 6, err);
    else if (err != VE_OK && err != MakeServerNetError(EServerNetCode::kNoData) &&
             err != MakeServerNetError(EServerNetCode::kTimedOut))
        LogNetMessage(VString("8Z connection, read with timeout, failed to read"), this, endPoint, 6, err);
    _ExclusiveUnUseAndRestoreEndPoint();
    return err;
}

// Polls without waiting, then completes a block that arrived in part. For a block of 12 bytes of
// which 5 are there, the remaining 7 are read to offset 5, waiting up to 60000 ms unless another
// time-out is set. Stopping at 5 would leave the stream in the middle of a block.
VError V8ZConnection::PeekExactly(void* outBuffer, const uint32_t* inLength)
{
    uint32_t count = *inLength;
    VError err = ReadWithTimeout(outBuffer, &count, 0);
    if (err == VE_OK && count > 0 && count < *inLength) {
        err = ReadExactly(static_cast<uint8_t*>(outBuffer) + count, *inLength - count,
                          int32_t(GetClientServerTimeOut(60000)));
        if (err != VE_OK) {
            LogNetMessage(VString("8Z connection, peek exactly, failed to read exactly"), this, nullptr, 6, err);
            return err;
        }
    }
    // Nothing having arrived is success for the caller, with the buffer unfilled.
    if (err == MakeServerNetError(EServerNetCode::kNoData))
        return VE_OK;
    if (err != VE_OK)
        LogNetMessage(VString("8Z connection, peek exactly, failed to read "), this, nullptr, 6, err);
    return err;
}

// Adds all the bytes or none. With 1048570 bytes pending, 6 more just reach the limit of 1048576
// and are taken; 7 are refused and the buffer stays as it was.
bool V8ZConnection::WriteInBuffer(const void* inData, uint32_t inLength)
{
    if (fPending.size() + inLength > kConnMaxPendingWrite)
        return false;
    fPending.insert(fPending.end(), static_cast<const uint8_t*>(inData),
                    static_cast<const uint8_t*>(inData) + inLength);
    return true;
}

void V8ZConnection::ResetBuffer()
{
    fPending.clear();
    // Clearing alone keeps the capacity, which can reach a megabyte for each connection, so the
    // memory is asked to be released as well.
    fPending.shrink_to_fit();
}

void V8ZConnection::_WaitSleepGate()
{
    std::unique_lock<std::mutex> lock(fGateLock);
    if (!fGateClosed)
        return;
    StReleaseRunToken released;   // the other processes run while this one waits
    // The condition is checked again after every wake, so a spurious wake-up does not let I/O
    // through while the gate is closed.
    fGateEvent.wait(lock, [this] { return !fGateClosed; });
}

void V8ZConnection::_CloseSleepGate()
{
    std::lock_guard<std::mutex> lock(fGateLock);
    fGateClosed = true;
}

void V8ZConnection::OnWakeUp()
{
    {
        std::lock_guard<std::mutex> lock(fGateLock);
        fGateClosed = false;
    }
    // Every waiting task has to be woken, since the gate stays open for all of them and no further
    // signal follows.
    fGateEvent.notify_all();
}

// Gives the end point the delegate before turning on postponement, so it is never postponable
// without one. The idle time-out is reset to 0, so ParkIfIdle does nothing until SetIdleTimeout or
// SetIsController sets one.
VError V8ZConnection::InitForPostpone()
{
    VTCPEndPoint* endPoint = fAvailable.load();
    if (endPoint == nullptr)
        return kConnError_Failed;
    endPoint->SetPostponeDelegate(fPostponeDelegate.get());
    endPoint->SetPostponeSupport(true);
    fIdleTimeout = 0;
    return VE_OK;
}

// The flag alone is not enough: once closed or detached, a connection has no end point left to
// restore and does not count as postponed.
bool V8ZConnection::IsPostponed() const
{
    return (fAvailable.load() != nullptr || fInUse.load() != nullptr) && fPostponed.load();
}

VError V8ZConnection::OnPostpone(bool inCloseEndPoint)
{
    VTCPEndPoint* endPoint = _ExclusiveGetEndPoint(false);
    if (endPoint == nullptr)
        return kConnError_NoEndPoint;
    if (inCloseEndPoint)
        endPoint->Close();
    VTCPEndPoint* expected = nullptr;
    (void)fAvailable.compare_exchange_strong(expected, endPoint);
    // The exchange lets only the first of repeated calls uncount the connection. OnResume mirrors
    // this, so the count stays balanced.
    if (!fPostponed.exchange(true))
        _DecrementTotalCount("postpone");
    return VE_OK;
}

bool V8ZConnection::PostponeIfAlone(VError& outError)
{
    outError = kConnError_Failed;
    if (fAvailable.load() == nullptr || fPostponed.load())
        return false;
    // Held from the test to the end of the postponement, so that no other connection can be
    // counted in between and make this one no longer the last.
    std::lock_guard<std::recursive_mutex> lock(fCounterMutex);
    if (sActiveCounter.load() != 1)
        return false;
    outError = OnPostpone(true);
    return fPostponed.load();
}

// Counts the connection again only if it was postponed; a call without a preceding OnPostpone
// changes nothing.
VError V8ZConnection::OnResume()
{
    if (fPostponed.exchange(false))
        _IncrementTotalCount("resume");
    return VE_OK;
}

VError V8ZConnection::Resume()
{
    if (!IsPostponed())
        return VE_OK;
    if (!fAccepted && conn_HostHasFatalError())
        return kConnError_Failed;
    const VError err = WriteExactly(nullptr, 0, 0);
    if (err != VE_OK)
        LogNetMessage(VString("8Z connection, failed to resume"), this, nullptr, 6, err);
    return err;
}

VError V8ZConnection::OnSleep()
{
    if (fLegacy)
        return VE_OK;   // a legacy connection stays as it is
    LogNetMessage(VString("8Z connection, on sleep"), this, nullptr, 4);
    if (fIsController) {
        LogNetMessage(VString("8Z connection controller task on sleep"), this, nullptr, 4);
        return VE_OK;
    }
    if (fRequestInProgress.load()) {
        LogNetMessage(VString("8Z connection, on sleep, request in proggress"), this, nullptr, 4);
        // The request still needs the socket, so parking is left to EndRequest, which picks up
        // this flag.
        fNeedsSleepAfterRequest.store(true);
        return VE_OK;
    }
    LogNetMessage(VString("8Z connection, on sleep, no active request"), this, nullptr, 4);
    if (IsPostponed()) {
        LogNetMessage(VString("8Z connection, on sleep, already postponed"), this, nullptr, 4);
        return VE_OK;
    }
    VTCPEndPoint* endPoint = _ExclusiveGetEndPoint(true);
    if (endPoint == nullptr)
        return VE_OK;
    if (VTCPSessionManager::ForcePostpone(endPoint) == VE_OK) {
        LogNetMessage(VString("8Z connection, on sleep, force postpone complete"), this, endPoint, 4);
        // Closed only after a successful parking. If parking is refused, reads and writes go on as
        // before instead of waiting for a wake-up.
        _CloseSleepGate();
    }
    VTCPEndPoint* expected = nullptr;
    (void)fAvailable.compare_exchange_strong(expected, fInUse.load());
    return VE_OK;
}

void V8ZConnection::EndRequest()
{
    fRequestInProgress = false;
    // Reading and clearing the flag in one step makes one sleep notice park the connection once,
    // not again at the end of the next request.
    if (!fNeedsSleepAfterRequest.exchange(false))
        return;
    VTCPEndPoint* endPoint = _ExclusiveGetEndPoint(true);
    if (endPoint == nullptr)
        return;
    LogNetMessage(VString("8Z connection needs to sleep after request"), this, endPoint, 4);
    const bool parked = VTCPSessionManager::ForcePostpone(endPoint) == VE_OK;
    if (!parked)
        LogNetMessage(VString("8Z connection, end request, failed to force postpone"), this, endPoint, 6);
    else
        _CloseSleepGate();
    VTCPEndPoint* expected = nullptr;
    (void)fAvailable.compare_exchange_strong(expected, fInUse.load());
    // The task that made the request waits here until the machine wakes.
    _WaitSleepGate();
}

VError V8ZConnection::RestoreControllerTaskConnection()
{
    // One restore at a time: a second process waits here and then finds the count already raised
    // if the first restore succeeded, so it does not ask again.
    std::lock_guard<std::mutex> serial(fControllerRestoreMutex);
    bool asked = false;
    {
        std::lock_guard<std::recursive_mutex> lock(fCounterMutex);
        if (sActiveCounter.load() == 0) {
            LogNetMessage(VString("8Z connection, async restore controller task connection before restoring user "
                                  "process connection"),
                          nullptr, nullptr, 4);
            if (V8ZControllerTask* task = V8ZControllerTask::Get()) {
                task->RestoreConnectionAsync();
                asked = true;
            }
        }
    }
    // Nothing was asked for when a connection is active or when there is no controller task. Both
    // count as success, and the caller goes on with its own connection.
    if (!asked)
        return VE_OK;
    V8ZControllerTask* task = V8ZControllerTask::Get();
    // Waits with fCounterMutex released, because connections that open, resume or close on other
    // threads need that lock to change the count.
    if (task != nullptr && task->WaitForRestore()) {
        LogNetMessage(VString("8Z connection, controller task connection restored"), nullptr, nullptr, 4);
        return VE_OK;
    }
    LogNetMessage(VString("8Z connection, failed to restore controller task connection"), nullptr, nullptr, 6);
    return kConnError_Failed;
}

}   // namespace ovak
