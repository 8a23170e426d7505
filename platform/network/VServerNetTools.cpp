// Addresses, the "srvr" codes and the TCP listener (see VServerNetTools.h).
#include "platform/network/VServerNetTools.h"
#include "platform/network/VWorkerPool.h"

#include <atomic>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ipc/VTask.h"
#include "platform/network/VPreLoginGate.h"
#include "platform/network/VSslFramework.h"
#include "platform/network/VTCPEndPoint.h"

namespace ovak {

namespace {

// Turns address text and host names into forms the sockets take, and runs the accept side of a
// server. The address helpers hold no state apart from one shared default time-out and two cached
// probes of the IP families. A listener goes through Start, an accept thread and Stop: the thread
// waits on the listening socket and a wake pipe, then submits one task per accepted socket to a
// worker pool. One mutex guards the list of sockets still queued and the count of unfinished
// tasks, and Stop relies on both to know when it may return.
struct ServerNetCodeText {
    EServerNetCode fCode;
    const char* fText;
};

// The one table of the layer's codes.
constexpr ServerNetCodeText kServerNetCodes[] = {
    {EServerNetCode::kFailed, "srvr 1: a socket call failed"},
    {EServerNetCode::kClosedByPeer, "srvr 3: connection closed by the peer"},
    {EServerNetCode::kNoData, "srvr 5: no data yet"},
    {EServerNetCode::kNotConnected, "srvr 9: not connected"},
    {EServerNetCode::kTimedOut, "srvr 17: timed out"},
    {EServerNetCode::kTLSFailed, "srvr 24: TLS failure"},
    {EServerNetCode::kInterrupted, "srvr 52: wait interrupted"},
};

}   // namespace

// Looks the code up by a linear search and returns a static string, so the caller never frees it.
const char* ServerNetErrorText(EServerNetCode inCode)
{
    for (const ServerNetCodeText& c : kServerNetCodes)
        if (c.fCode == inCode)
            return c.fText;
    // Reached by a value missing from the table, such as a number cast to the enum.
    return "srvr: unknown code";
}

bool VNetAddress::IsV4MappedV6() const
{
    in6_addr a{};
    const std::string text = fIP.ToStdString();
    return ::inet_pton(AF_INET6, text.c_str(), &a) == 1 && IN6_IS_ADDR_V4MAPPED(&a);
}

// Splits the text into host and port strings first, then checks both. The outputs are written only
// at the end, so a false return leaves the caller's variables as they were. The host is not
// checked to be a valid name or address.
bool ServerNetTools::ParseTransportAddress(const VString& inText, VString& outHost, int32_t& outPort,
                                           int32_t inDefaultPort)
{
    const std::string text = inText.ToStdString();
    std::string host;
    std::string port;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        // For "[::1]:80" the bracket closes at index 4, so the host is the 3 characters "::1" and
        // the rest is ":80". "[]" gives an empty host, which is refused further down.
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            // Only a colon may follow the bracket: "[::1]80" is refused, and so is "[::1]:" with
            // nothing after the colon.
            if (rest[0] != ':')
                return false;
            port = rest.substr(1);
            if (port.empty())
                return false;
        }
    } else {
        // The last colon is also the first one exactly when there is a single colon. "db:80"
        // therefore splits into "db" and "80", while "fe80::1" is kept whole and takes the default
        // port.
        const size_t colon = text.rfind(':');
        // More than one colon without brackets: a bare IPv6 address.
        if (colon != std::string::npos && text.find(':') == colon) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty())
                return false;
        } else {
            host = text;
        }
    }
    if (host.empty())
        return false;
    // The default port is passed through without a range check; the 1 to 65535 limit applies to a
    // port written in the text.
    int32_t value = inDefaultPort;
    if (!port.empty()) {
        // Five digits at most keep std::stoi from overflowing and throwing. The digit test also
        // refuses signs and spaces, which std::stoi would accept. "99999" passes here and fails
        // the range check below.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        value = std::stoi(port);
        if (value < 1 || value > 65535)
            return false;
    }
    outHost = VString(host.c_str());
    outPort = value;
    return true;
}

// Takes the first entry of the resolver's list, whichever family it has. An empty host is answered
// before the resolver is asked.
VString ServerNetTools::GetFirstResolvedAddress(const VString& inHost)
{
    const std::string host = inHost.ToStdString();
    if (host.empty())
        return VString();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = 0;
    {
        // getaddrinfo can block for long on a name server, so the run token is given up for the
        // length of this scope and no longer.
        StReleaseRunToken released;
        rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    }
    if (rc != 0 || found == nullptr)
        return VString();
    char text[INET6_ADDRSTRLEN] = {};
    if (found->ai_family == AF_INET)
        (void)::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    else if (found->ai_family == AF_INET6)
        (void)::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return VString(text);
}

VString ServerNetTools::GetPeerIP(const VTCPEndPoint* inEndPoint)
{
    return inEndPoint != nullptr ? VString(inEndPoint->GetPeerIP().c_str()) : VString();
}

namespace {
// In milliseconds. Atomic, so one thread can set it while others read it without a lock.
std::atomic<uint32_t> sDefaultClientIdleTimeOut{20000};
}

uint32_t ServerNetTools::GetDefaultClientIdleTimeOut() { return sDefaultClientIdleTimeOut.load(); }

void ServerNetTools::SetDefaultClientIdleTimeOut(uint32_t inMilliseconds)
{
    sDefaultClientIdleTimeOut.store(inMilliseconds);
}

VString ServerNetTools::GetAnyIP() { return VNetAddress::GetAnyIP(); }

VString ServerNetTools::GetLoopbackIP() { return VNetAddress::GetLoopbackIP(); }

// Compares exact spellings, so another way of writing the same address, such as "0:0:0:0:0:0:0:0",
// does not match.
bool ServerNetTools::IsAny(const VString& inAddress)
{
    const std::string text = inAddress.ToStdString();
    return text == "0.0.0.0" || text == "::" || text == "::ffff:0.0.0.0" || text == "::0";
}

VString ServerNetTools::GetStringFromIP4(uint32_t inAddress)
{
    in_addr address{};
    address.s_addr = htonl(inAddress);
    char text[INET_ADDRSTRLEN] = {};
    (void)::inet_ntop(AF_INET, &address, text, sizeof text);
    return VString(text);
}

// Returns an empty list when the interfaces cannot be read. An interface with several addresses
// contributes one entry for each.
std::vector<VString> ServerNetTools::GetHostIPs(int inFamily, bool inWithLoopback)
{
    std::vector<VString> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    // One pass over the interfaces per family is what puts every IPv4 address ahead of the IPv6
    // ones, since the system's list may mix them.
    for (int family : {AF_INET, AF_INET6}) {
        if (inFamily != 0 && inFamily != family)
            continue;
        for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
            // ifa_addr may be null for an interface without an address, so that test has to come
            // before the family is read.
            if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != family || (it->ifa_flags & IFF_UP) == 0)
                continue;
            if (!inWithLoopback && (it->ifa_flags & IFF_LOOPBACK) != 0)
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            const void* raw = family == AF_INET
                                  ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr)
                                  : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr);
            if (::inet_ntop(family, raw, text, sizeof text) != nullptr)
                addresses.emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

// The comparison is between texts, so an address must be spelled the way inet_ntop writes it to be
// found. The interfaces are read afresh on each call that gets past the first test.
bool ServerNetTools::IsLocalIP(const VString& inAddress)
{
    if (inAddress.IsEmpty() || IsAny(inAddress))
        return true;
    for (const VString& address : GetHostIPs(0, true))
        if (address == inAddress)
            return true;
    return false;
}

namespace {
// Opens a datagram socket and closes it at once; nothing is bound or sent.
bool net_CanMakeSocket(int inFamily)
{
    const int s = ::socket(inFamily, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ::close(s);
    return true;
}
}   // namespace

bool ServerNetTools::HasV4Stack()
{
    // The probe runs on the first call and its result is kept for the life of the process.
    // Initialisation of a local static is thread-safe.
    static const bool has = net_CanMakeSocket(AF_INET);
    return has;
}

bool ServerNetTools::HasV6Stack()
{
    static const bool has = net_CanMakeSocket(AF_INET6);
    return has;
}

bool ServerNetTools::ConvertFromV4() { return true; }

// Policy 1 excludes IPv6 and any other value allows it. The policy is read on each call, so a
// change takes effect at once.
bool ServerNetTools::ConvertFromV6() { return VServerNetManager::Get()->GetIpPolicy() != 1; }

bool ServerNetTools::ResolveToV6() { return VServerNetManager::Get()->GetIpPolicy() != 1; }

bool ServerNetTools::IsIPv6(const VString& inAddress)
{
    std::string text = inAddress.ToStdString();
    // Brackets are removed only as a pair; "[::1" keeps its bracket and then fails to parse.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

// Host names, IPv4 addresses and already bracketed texts come back unchanged, so applying it twice
// does no harm.
VString ServerNetTools::AddIPv6Brackets(const VString& inAddress)
{
    const std::string text = inAddress.ToStdString();
    if (text.empty() || text.front() == '[' || !IsIPv6(inAddress))
        return inAddress;
    return VString(("[" + text + "]").c_str());
}

int32_t GetInetInterfaceInfo(std::vector<VString>* outIPs)
{
    std::vector<VString> addresses = ServerNetTools::GetHostIPs(AF_INET, false);
    // The count is taken before the list is moved out, because the move may leave the vector
    // empty. A null outIPs asks for the count alone.
    const auto count = int32_t(addresses.size());
    if (outIPs != nullptr)
        *outIPs = std::move(addresses);
    return count;
}

// On success the caller owns the returned end point; on failure it is destroyed here and null is
// returned. outError is written either way.
VTCPEndPoint* VTCPEndPointFactory::CreateClientConnection(const VString& inIP, int32_t inPort, int32_t inTimeoutMs,
                                                          VTCPSelectIOPool* inPool, VError& outError)
{
    auto endPoint = std::make_unique<VTCPEndPoint>(inPool);
    std::string why;
    if (!endPoint->Connect(inIP.ToStdString(), inPort, inTimeoutMs, why)) {
        // The kind of failure is read from the message Connect leaves, so the words "timed out" in
        // that message decide between the two codes.
        outError = MakeServerNetError(why.find("timed out") != std::string::npos ? EServerNetCode::kTimedOut
                                                                                 : EServerNetCode::kNotConnected);
        return nullptr;
    }
    outError = VE_OK;
    return endPoint.release();
}

// fPool takes its pointer from fOwnPool, which works because fOwnPool is declared first in the
// class and so is initialised first. The worker limit is clamped before it is narrowed to 16 bits:
// 70000 becomes 65535 instead of wrapping to 4464, and 0 becomes 1.
VTCPConnectionListener::VTCPConnectionListener(const VString& inIP, int32_t inPort, Handler inHandler,
                                               size_t inMaxWorkers)
    : fIP(inIP.ToStdString()), fPort(inPort), fHandler(std::move(inHandler)),
      // Workers of its own, each kept idle for a while for the next socket;
      // no task waits beyond the workers.
      fOwnPool(
          std::make_unique<VWorkerPool>(0, 5, 60, 1, uint16_t(std::clamp<size_t>(inMaxWorkers, 1, 65535)), 0, false)),
      fPool(fOwnPool.get())
{}

// fOwnPool stays null here, and the rest of the class reaches the pool through fPool alone.
VTCPConnectionListener::VTCPConnectionListener(const VString& inIP, int32_t inPort, Handler inHandler,
                                               VWorkerPool& inPool)
    : fIP(inIP.ToStdString()), fPort(inPort), fHandler(std::move(inHandler)), fPool(&inPool)
{}

VTCPConnectionListener::~VTCPConnectionListener() { Stop(); }

// Does nothing when already running. The members the accept thread reads are set before that
// thread is created.
VError VTCPConnectionListener::Start()
{
    if (fRunning.load())
        return VE_OK;
    sockaddr_storage addr{};
    socklen_t len = 0;
    in6_addr v6{};
    in_addr v4{};
    int family = AF_INET;
    // The text itself picks the family: IPv4 is tried first, then IPv6. Host names are not
    // resolved here, so "localhost" ends in the error branch.
    if (::inet_pton(AF_INET, fIP.c_str(), &v4) == 1) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        a->sin_family = AF_INET;
        a->sin_port = htons(uint16_t(fPort));
        a->sin_addr = v4;
        len = sizeof *a;
    } else if (::inet_pton(AF_INET6, fIP.c_str(), &v6) == 1) {
        family = AF_INET6;
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(uint16_t(fPort));
        a->sin6_addr = v6;
        len = sizeof *a;
    } else {
        return vThrowError(MakeServerNetError(EServerNetCode::kFailed), VString("Not an IP address to listen on"));
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return vThrowError(MakeServerNetError(EServerNetCode::kFailed), VString(std::strerror(errno)));
    // Lets a restarted server bind its port again while old connections are still in TIME_WAIT.
    const int one = 1;
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 128) != 0) {
        // The message is built before the close, which could overwrite errno.
        const std::string text = "Cannot listen on " + fIP + ":" + std::to_string(fPort) + ": " + std::strerror(errno);
        ::close(fd);
        return vThrowError(MakeServerNetError(EServerNetCode::kFailed), VString(text.c_str()));
    }
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    // With port 0 the system picks the port at bind, so the real number has to be read back from
    // the socket, in network order.
    fBoundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // The pipe lets Stop end a poll that would otherwise wait without limit.
    if (::pipe2(fWakeFDs, O_CLOEXEC) != 0) {
        ::close(fd);
        return vThrowError(MakeServerNetError(EServerNetCode::kFailed), VString(std::strerror(errno)));
    }
    fListenFD = fd;
    // Set before the thread starts, because AcceptLoop leaves as soon as it finds the flag false.
    fRunning.store(true);
    fAcceptThread = std::thread([this] { AcceptLoop(); });
    return VE_OK;
}

// Runs on the accept thread until Stop clears the flag and writes to the pipe. It takes one socket
// per round, so the pool's state is looked at again before each accept.
void VTCPConnectionListener::AcceptLoop()
{
    for (;;) {
        pollfd p[2] = {};
        p[0].fd = fListenFD;
        p[0].events = POLLIN;
        p[1].fd = fWakeFDs[0];
        p[1].events = POLLIN;
        // A full pool leaves new sockets in the backlog until it takes tasks again.
        const bool full = !fPool->CanAccept();
        // While the pool is full only the pipe is watched, since a waiting client would make poll
        // return at once and the loop spin. The 50 ms limit brings the loop back to ask the pool
        // again; otherwise the wait has no limit.
        const int r = ::poll(full ? &p[1] : p, full ? 1 : 2, full ? 50 : -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || !fRunning.load() || p[1].revents != 0)
            return;
        // After a wait on a full pool, p[0] was not polled, so the loop goes round again before it
        // accepts.
        if (full || (p[0].revents & POLLIN) == 0)
            continue;
        const int client = ::accept4(fListenFD, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Drawn on the accept thread, so the numbers follow the order of acceptance and not the
        // order in which workers start their tasks.
        const uint64_t arrival = VPreLoginGate::NextArrival();
        // Held through Submit. A worker that starts at once waits for this lock before it touches
        // the list, so the socket is listed and counted before its task can remove it.
        std::lock_guard<std::mutex> lock(fWorkersMutex);
        if (!fRunning.load()) {
            ::close(client);
            return;
        }
        fOpenSockets.push_back(client);
        ++fInFlight;
        const bool taken = fPool->Submit([this, client, arrival] {
            {
                // Taking the socket off the list under the lock means Stop cannot shut down one
                // that its handler already owns. The lock is released before the handler runs, so
                // handlers run in parallel.
                std::lock_guard<std::mutex> open(fWorkersMutex);
                fOpenSockets.erase(std::remove(fOpenSockets.begin(), fOpenSockets.end(), client), fOpenSockets.end());
            }
            // From here the handler owns the socket.
            auto endPoint = std::make_unique<VTCPEndPoint>(client, nullptr);
            endPoint->SetArrival(arrival);
            fHandler(std::move(endPoint));
            // The count drops only after the handler has returned. Notifying under the lock keeps
            // Stop from going on, and the listener from being destroyed, while the condition
            // variable is still in use.
            std::lock_guard<std::mutex> done(fWorkersMutex);
            if (--fInFlight == 0)
                fHandlersDone.notify_all();
        });
        // The lock has been held since the push, so this socket is still the last entry and
        // pop_back removes the right one. No task will run for it, so it is closed here.
        if (!taken) {
            // Another user of the pool filled it meanwhile: the client is refused.
            fOpenSockets.pop_back();
            --fInFlight;
            ::close(client);
        }
    }
}

// The order matters: clear the flag, wake and join the accept thread, close the listening socket,
// then wait for the tasks. It must not be called from a handler, because the wait counts that
// handler too and would never end.
void VTCPConnectionListener::Stop()
{
    // The exchange lets one caller do the teardown; a later call, such as the destructor's after
    // an explicit Stop, returns at once.
    if (!fRunning.exchange(false))
        return;
    const char byte = 0;
    (void)!::write(fWakeFDs[1], &byte, 1);
    // After the join no new socket can be accepted or counted, and nothing polls the descriptors
    // closed below.
    if (fAcceptThread.joinable())
        fAcceptThread.join();
    ::close(fListenFD);
    fListenFD = -1;
    {
        // Shutdown leaves the descriptors open, so a queued task still wraps a valid one; its
        // handler runs and finds the connection ended.
        std::unique_lock<std::mutex> lock(fWorkersMutex);
        // Sockets not yet handed to their handler are closed unread.
        for (int fd : fOpenSockets)
            (void)::shutdown(fd, SHUT_RDWR);
        // The wait releases the mutex, which the tasks need in order to unlist their sockets and
        // lower the count.
        fHandlersDone.wait(lock, [this] { return fInFlight == 0; });
    }
    ::close(fWakeFDs[0]);
    ::close(fWakeFDs[1]);
    fWakeFDs[0] = fWakeFDs[1] = -1;
}

}   // namespace ovak
