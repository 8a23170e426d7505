// What the client/server layer needs of the network besides a socket: the
// "srvr" error codes of the layer in one table, addresses with their port,
// parsing and resolving of server addresses, and the TCP listener that
// accepts a server's sockets and hands each one to a handler on a worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VTCPEndPoint;
class VTCPSelectIOPool;
class VWorkerPool;

constexpr OsType kCOMPONENT_SERVERNET = FourCC("srvr");

// The layer's errors. Readers of a connection retry kNoData and
// kInterrupted; kTimedOut is a timed read that saw nothing.
enum class EServerNetCode : uint32_t {
    kFailed = 1,         // a socket call failed
    kClosedByPeer = 3,   // the peer closed the connection
    kNoData = 5,         // nothing to read yet
    kNotConnected = 9,   // no connection could be made
    kTimedOut = 17,      // the time-out passed
    kTLSFailed = 24,     // the TLS handshake or a TLS read failed
    kInterrupted = 52,   // a wait was interrupted before any byte came
};
[[nodiscard]] constexpr VError MakeServerNetError(EServerNetCode inCode)
{
    return MakeError(kCOMPONENT_SERVERNET, uint32_t(inCode));
}
// The code's text for logs ("srvr 3: connection closed by the peer").
const char* ServerNetErrorText(EServerNetCode inCode);

// An IP address as text and a port.
class VNetAddress {
public:
    VNetAddress() = default;
    VNetAddress(const VString& inIP, int32_t inPort) : fIP(inIP), fPort(inPort) {}
    const VString& GetIP() const { return fIP; }
    int32_t GetPort() const { return fPort; }
    bool IsV4MappedV6() const;
    static VString GetAnyIP() { return VString("0.0.0.0"); }
    static VString GetLoopbackIP() { return VString("127.0.0.1"); }

private:
    VString fIP;
    int32_t fPort = 0;
};

namespace ServerNetTools {
// "host", "host:port", "[v6]:port", "[v6]" into host and port; the port is
// inDefaultPort when none is given. False for an empty host or a port that
// is not a number from 1 to 65535.
[[nodiscard]] bool ParseTransportAddress(const VString& inText, VString& outHost, int32_t& outPort,
                                         int32_t inDefaultPort);
// The first address the host resolves to, as text; empty when none.
VString GetFirstResolvedAddress(const VString& inHost);
VString GetPeerIP(const VTCPEndPoint* inEndPoint);
// The idle time-out, in milliseconds, that client connections made from now
// on take (20000 until set).
uint32_t GetDefaultClientIdleTimeOut();
void SetDefaultClientIdleTimeOut(uint32_t inMilliseconds);
// Whether addresses are IPv6 sockets carrying IPv4 ones ("::ffff:a.b.c.d").
inline bool WithV4MappedV6() { return true; }
// The any-address text ("0.0.0.0") and whether a text is an any-address
// ("0.0.0.0", "::", or IPv4's carried in IPv6 form).
VString GetAnyIP();
bool IsAny(const VString& inAddress);
VString GetLoopbackIP();
// The dotted text of an IPv4 address given as a number in host order.
VString GetStringFromIP4(uint32_t inAddress);
// The addresses of the machine's network interfaces that are up, as text:
// IPv4 (AF_INET), IPv6 (AF_INET6) or both (0), IPv4 first; the loopback
// interface's only when asked for.
std::vector<VString> GetHostIPs(int inFamily, bool inWithLoopback);
// Whether the address is empty, an any-address or one of this machine's.
bool IsLocalIP(const VString& inAddress);
// Whether sockets of the family can be made on this machine.
bool HasV4Stack();
bool HasV6Stack();
// Whether the IP policy lets the layer use the family
// (VServerNetManager::GetIpPolicy).
bool ConvertFromV4();
bool ConvertFromV6();
// Whether names are resolved to IPv6 addresses too (policies 2 and 3).
bool ResolveToV6();
// Whether the text is an IPv6 address (brackets allowed).
bool IsIPv6(const VString& inAddress);
// "[addr]" for an IPv6 address without its brackets; other texts as given.
VString AddIPv6Brackets(const VString& inAddress);
}   // namespace ServerNetTools

// The machine's IPv4 addresses other than loopback ones; answers their count.
int32_t GetInetInterfaceInfo(std::vector<VString>* outIPs);

// Makes the end point of a client connection, or null with the error
// (kNotConnected when nothing answered, kTimedOut when the time ran out).
class VTCPEndPointFactory {
public:
    static VTCPEndPoint* CreateClientConnection(const VString& inIP, int32_t inPort, int32_t inTimeoutMs,
                                                VTCPSelectIOPool* inPool, VError& outError);
};

// Listens on one address and port (0: a free one the system picks) and runs
// the handler for each accepted socket on a worker of a pool: the server's
// own pool, or one of the listener's with at most inMaxWorkers workers. While
// the pool takes no task, further sockets wait in the system's backlog.
// Stop closes the listening socket and waits for this listener's handlers to
// return: a handler that keeps its socket for long hands it on and returns
// (as the client/server layer queues its sessions).
class VTCPConnectionListener {
public:
    using Handler = std::function<void(std::unique_ptr<VTCPEndPoint> inEndPoint)>;

    VTCPConnectionListener(const VString& inIP, int32_t inPort, Handler inHandler, size_t inMaxWorkers = 256);
    // The pool outlives the listener.
    VTCPConnectionListener(const VString& inIP, int32_t inPort, Handler inHandler, VWorkerPool& inPool);
    ~VTCPConnectionListener();
    VTCPConnectionListener(const VTCPConnectionListener&) = delete;
    VTCPConnectionListener& operator=(const VTCPConnectionListener&) = delete;

    [[nodiscard]] VError Start();
    void Stop();
    bool IsRunning() const { return fRunning.load(); }
    // The port listened on (the chosen one when 0 was asked for).
    int32_t GetPort() const { return fBoundPort; }

private:
    void AcceptLoop();

    std::string fIP;
    int32_t fPort;
    int32_t fBoundPort = 0;
    Handler fHandler;
    std::unique_ptr<VWorkerPool> fOwnPool;
    VWorkerPool* fPool;
    int fListenFD = -1;
    int fWakeFDs[2] = {-1, -1};
    std::atomic<bool> fRunning{false};
    std::thread fAcceptThread;

    std::mutex fWorkersMutex;
    std::condition_variable fHandlersDone;
    std::vector<int> fOpenSockets;   // accepted, not yet handed to the handler
    size_t fInFlight = 0;            // handlers given to the pool and not returned
};

}   // namespace ovak
