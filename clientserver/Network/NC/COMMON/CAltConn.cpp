// An alternate connection of the legacy component (see CAltConn.h).
#include "clientserver/Network/NC/COMMON/detail/CAltConn.h"

namespace ovak::nc {

namespace {

// A read whose fValue holds this code is tried once straight away instead of waiting for the next
// ListenConn.
constexpr int64_t kSyncRead = FourCharCode("sync");

}   // namespace

CAltConn::CAltConn(bool inSecure) : fSecure(inSecure) {}

CAltConn::~CAltConn() { delete fSocket; }

void CAltConn::Accept(Sock* inSocket, const sockaddr_in& inPeer)
{
    fSocket = inSocket;
    fSocket->SetAlternateMode(true);
    fPeer = inPeer;
    // This state makes the next ListenConn report kAltConn_New once, which is how the owner comes
    // to hand the connection out.
    fState = kState_Accepted;
    fLastActivity = NCNowSeconds();
}

// Only records the request; the connect itself is made by ListenConn. The block is kept by
// pointer, so it must stay alive until _End has written its result or Forget has been called.
void CAltConn::Connect(CommPB* ioBlock, Sock* inSocket, const NCAddress& inAddress)
{
    fSocket = inSocket;
    fSocket->SetAlternateMode(true);
    fClientSide = true;
    fPeer = inAddress.fAddr;
    fTarget = inAddress;
    fState = kState_Connecting;
    fRequest = ioBlock;
    ioBlock->fResult = kNCPending;
    fLastActivity = NCNowSeconds();
}

void CAltConn::_End(int32_t inResult)
{
    if (fRequest != nullptr)
        fRequest->fResult = inResult;
    fRequest = nullptr;
}

int32_t CAltConn::_Read(CommPB* ioBlock)
{
    char* buffer = static_cast<char*>(ioBlock->fBuffer);
    if (ioBlock->fLength > 0)
        return fSocket->LegacyRead(buffer, ioBlock->fLength);
    // A line (up to its CR LF, or what came), or whatever came: the length
    // receives the count; nothing come yet is a read under way.
    int32_t count = 0;
    const int32_t r = ioBlock->fLength == 0 ? fSocket->ReadLine(buffer, &count) : fSocket->ReadNetBuf(buffer, &count);
    if (r < 0)
        return -1;
    if (count == 0)
        return 1;
    ioBlock->fLength = count;
    return 0;
}

// Takes 0 for done, below 0 for failed and above 0 for still under way. Time counts against
// fTimeOut only while the socket would block; any other unfinished step restarts the clock. With a
// timeout of 30 and the last activity at 100, a blocked step at 130 ends the request and returns
// kAltConn_Gone, on which the owner deletes the connection.
int32_t CAltConn::_AfterStep(int32_t inStep)
{
    if (inStep == 0) {
        fState = kState_Idle;
        _End(0);
        fLastActivity = 0;
        return kAltConn_Progress;
    }
    if (inStep < 0) {
        _End(kNCNetworkFailure);
        return kAltConn_Gone;
    }
    if (fSocket->TakeWouldBlockSeen()) {
        if (NCNowSeconds() - fLastActivity >= fTimeOut) {
            _End(kNCNetworkFailure);
            return kAltConn_Gone;
        }
        return kAltConn_Waiting;
    }
    fLastActivity = NCNowSeconds();
    return kAltConn_Waiting;
}

int32_t CAltConn::ListenConn()
{
    switch (fState) {
        case kState_Accepted:
            fState = kState_Idle;
            return kAltConn_New;
        case kState_Reading:
            return fRequest != nullptr ? _AfterStep(_Read(fRequest)) : (fState = kState_Idle, kAltConn_Waiting);
        case kState_Writing:
            return fRequest != nullptr ? _AfterStep(fSocket->LegacyWrite(fRequest->fBuffer, fRequest->fLength))
                                       : (fState = kState_Idle, kAltConn_Waiting);
        case kState_Connecting: {
            // Unlike reads and writes, a connect under way is not checked against fTimeOut here.
            const int32_t r = fSocket->Connect(&fTarget);
            if (r == 1)
                return kAltConn_Waiting;
            fState = kState_Idle;
            if (r == 0) {
                _End(0);
                fLastActivity = 0;
                return kAltConn_New;
            }
            _End(kNCNetworkFailure);
            return kAltConn_Gone;
        }
        case kState_Removed:
            return kAltConn_Gone;
        default:
            return kAltConn_Waiting;
    }
}

// One request at a time: a connection that is not idle refuses. A synchronous read that finds
// nothing yet turns into a pending one, which ListenConn carries on.
int32_t CAltConn::read(CommPB* ioBlock)
{
    int32_t result = kNCPending;
    if (fState != kState_Idle) {
        result = kNCReadRefused;
    } else {
        fLastActivity = NCNowSeconds();
        const int32_t tried = ioBlock->fValue == kSyncRead ? _Read(ioBlock) : 1;
        if (tried <= 0) {
            result = tried == 0 ? 0 : kNCNetworkFailure;
        } else {
            fState = kState_Reading;
            fRequest = ioBlock;
        }
    }
    ioBlock->fResult = result;
    return result;
}

int32_t CAltConn::write(CommPB* ioBlock)
{
    int32_t result = kNCPending;
    if (fState != kState_Idle) {
        result = kNCWriteRefused;
    } else {
        fState = kState_Writing;
        fRequest = ioBlock;
        fLastActivity = NCNowSeconds();
    }
    ioBlock->fResult = result;
    return result;
}

// Lets go of the block so that its owner can free it. A connect goes on without it, as _End
// accepts a missing request. The result is also true when no request was held.
bool CAltConn::Forget(CommPB* ioBlock)
{
    const bool held = fRequest == ioBlock || fRequest == nullptr;
    fRequest = nullptr;
    if (fState == kState_Reading || fState == kState_Writing)
        fState = kState_Idle;
    return held;
}

void CAltConn::MakeSecure(bool inWithSecurityLibrary)
{
    fSecure = true;
    if (inWithSecurityLibrary && fSocket != nullptr)
        (void)fSocket->ProxySwitchToSsl();
}

}   // namespace ovak::nc
