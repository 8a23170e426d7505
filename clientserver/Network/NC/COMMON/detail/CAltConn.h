// An alternate connection of the legacy component: a plain TCP connection
// (or a secure one) beside the 8Z service's own, on the alternate or the SSL
// port, that carries bytes as they are: reads of a line, of what has come or
// of an exact count, and writes. Accepted by a listening socket of the
// transport or opened to an address; each idle moves its current request
// forward and writes the request's result when it ends. A request that
// makes no progress for the time-out ends the connection.
// Thread rule: the component's thread only (the dispatcher).
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "clientserver/Network/NC/COMMON/detail/CommPB.h"
#include "clientserver/Network/NC/COMMON/detail/NCSockets.h"

namespace ovak::nc {

// What ListenConn answers the transport.
constexpr int32_t kAltConn_Gone = 0;        // to be removed and destroyed
constexpr int32_t kAltConn_Waiting = 1;     // nothing to report
constexpr int32_t kAltConn_Progress = 44;   // a request ended
constexpr int32_t kAltConn_New = 66;        // accepted or connected: ready for its owner

// The time-out of a new alternate connection, in seconds.
constexpr int64_t kAltConnDefaultTimeOut = 15;

class CAltConn {
public:
    enum State : int16_t {
        kState_Accepted = 0,   // accepted, not yet announced
        kState_Idle = 1,
        kState_Reading = 2,
        kState_Writing = 3,
        kState_Removed = 4,
        kState_Connecting = 5,
    };

    explicit CAltConn(bool inSecure);
    ~CAltConn();
    CAltConn(const CAltConn&) = delete;
    CAltConn& operator=(const CAltConn&) = delete;

    // Takes an accepted socket (owned from now on) and its peer.
    void Accept(Sock* inSocket, const sockaddr_in& inPeer);
    // Takes a new socket (owned) and starts connecting it to the address:
    // the block becomes the current request, its result 1.
    void Connect(CommPB* ioBlock, Sock* inSocket, const NCAddress& inAddress);
    // Moves the connection forward (see the answers above).
    int32_t ListenConn();
    // Starts a read (kind 16) or a write (kind 17) of the block: 1 while it
    // runs, or at once the final result (a read with the value "sync" is
    // tried first); -10030 or -10031 while another request runs.
    int32_t read(CommPB* ioBlock);
    int32_t write(CommPB* ioBlock);
    // Forgets the block as current request (kind 39); false when it held
    // another one.
    bool Forget(CommPB* ioBlock);
    // Starts a secure client session over the connection's descriptor.
    void MakeSecure(bool inWithSecurityLibrary);

    bool IsSecuredSocket() const { return fSecure; }
    bool IsClientSocket() const { return fClientSide; }
    State GetState() const { return fState; }
    void SetTimeOut(int64_t inSeconds) { fTimeOut = inSeconds; }
    int64_t GetTimeOut() const { return fTimeOut; }
    Sock* GetSocket() const { return fSocket; }
    const sockaddr_in& GetPeer() const { return fPeer; }

private:
    // One step of the current read: 0 done, 1 under way, -1 failed.
    int32_t _Read(CommPB* ioBlock);
    // The outcome of a step of the current request.
    int32_t _AfterStep(int32_t inStep);
    void _End(int32_t inResult);

    State fState = kState_Accepted;
    Sock* fSocket = nullptr;
    CommPB* fRequest = nullptr;
    int64_t fLastActivity = 0;
    sockaddr_in fPeer{};
    NCAddress fTarget{};   // what a client side connects to
    bool fSecure;
    bool fClientSide = false;
    int64_t fTimeOut = kAltConnDefaultTimeOut;
};

}   // namespace ovak::nc
