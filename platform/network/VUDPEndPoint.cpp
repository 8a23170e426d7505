/*
 * Sends and receives UDP datagrams over one socket per end point, IPv4 for broadcast and IPv6 for
 * multicast. Both factory calls go through udp_Create, which binds the socket, sets the default
 * destination and, for IPv6, joins the group. Text addresses are turned into socket addresses by
 * udp_MakeAddress, for binding as well as for each send. Close sets the descriptor to -1, and the
 * other methods test for that before they use the socket.
 */
#include "platform/network/detail/VUDPEndPoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/core/VError.h"

namespace ovak {

namespace {

VError udp_Errno(const char* inWhat)
{
    // errno is copied first, since building the error and its text may change it.
    const int err = errno;
    return vThrowError(MakeServerNetError(EServerNetCode::kFailed),
                       VString((std::string(inWhat) + ": " + std::strerror(err)).c_str()));
}

// The socket address of an IP text and port; false when the text is not an
// address of that family.
bool udp_MakeAddress(const VString& inIP, int32_t inPort, bool inIPv6, sockaddr_storage& outAddress,
                     socklen_t& outLength)
{
    // Clears the whole storage, so fields not set below, such as the IPv6 scope, are zero.
    std::memset(&outAddress, 0, sizeof outAddress);
    // Checked before the narrowing to 16 bits: 65536 would otherwise wrap to port 0.
    if (inPort < 0 || inPort > 65535)
        return false;
    std::string ip = inIP.ToStdString();
    if (inIPv6) {
        // Takes the bracketed form too: "[ff02::1]" becomes "ff02::1". The size test keeps front()
        // and back() off an empty text.
        if (ip.size() >= 2 && ip.front() == '[' && ip.back() == ']')
            ip = ip.substr(1, ip.size() - 2);
        auto* a = reinterpret_cast<sockaddr_in6*>(&outAddress);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(uint16_t(inPort));
        outLength = sizeof(sockaddr_in6);
        // An empty text means every local address, which suits a bind; WriteTo refuses it as a
        // destination.
        if (ip.empty()) {
            a->sin6_addr = in6addr_any;
            return true;
        }
        return ::inet_pton(AF_INET6, ip.c_str(), &a->sin6_addr) == 1;
    }
    auto* a = reinterpret_cast<sockaddr_in*>(&outAddress);
    a->sin_family = AF_INET;
    a->sin_port = htons(uint16_t(inPort));
    outLength = sizeof(sockaddr_in);
    if (ip.empty()) {
        a->sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return ::inet_pton(AF_INET, ip.c_str(), &a->sin_addr) == 1;
}

// Gives a bound end point, or null once the error is reported. inPort serves twice, as the local
// port and as the destination's port.
VUDPEndPoint* udp_Create(bool inIPv6, const VString& inAddress, int32_t inPort, const VString& inBindIP)
{
    sockaddr_storage bindAddress;
    socklen_t length = 0;
    if (!udp_MakeAddress(inBindIP, inPort, inIPv6, bindAddress, length)) {
        vThrowError(VE_INVALID_PARAMETER, VString("UDP end point: bad address or port"));
        return nullptr;
    }
    const int s = ::socket(inIPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        udp_Errno("UDP socket");
        return nullptr;
    }
    // Set before the bind, where it takes effect, so that a port another socket has bound with the
    // same option can be shared.
    const int one = 1;
    (void)::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // V6ONLY leaves the port's IPv4 side to other sockets. Without SO_BROADCAST the kernel refuses
    // sends to an IPv4 broadcast address.
    if (inIPv6)
        (void)::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    else
        (void)::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (::bind(s, reinterpret_cast<sockaddr*>(&bindAddress), length) != 0) {
        // Reported before the close, which could overwrite errno.
        udp_Errno("UDP bind");
        ::close(s);
        return nullptr;
    }
    auto* endPoint = new VUDPEndPoint(s, inIPv6);
    endPoint->SetDestination(VNetAddress(inAddress, inPort));
    // An address that is not an IPv6 multicast one skips the join without an error, and the end
    // point then works for plain datagrams. The zeroed group leaves the choice of interface to the
    // kernel.
    if (inIPv6 && inPort != 0) {
        ipv6_mreq group{};
        if (::inet_pton(AF_INET6, inAddress.ToStdString().c_str(), &group.ipv6mr_multiaddr) == 1 &&
            IN6_IS_ADDR_MULTICAST(&group.ipv6mr_multiaddr))
            (void)::setsockopt(s, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group);
    }
    return endPoint;
}

}   // namespace

VUDPEndPoint::~VUDPEndPoint() { Close(); }

void VUDPEndPoint::SetIsBlocking(bool inBlocking)
{
    if (fSocket < 0)
        return;
    // The present flags are read first so that only O_NONBLOCK changes.
    const int flags = ::fcntl(fSocket, F_GETFL, 0);
    if (flags >= 0)
        (void)::fcntl(fSocket, F_SETFL, inBlocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// Asks the kernel, so an end point created with port 0 learns the port it was really given. 0
// means closed or failed.
int32_t VUDPEndPoint::GetBoundPort() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fSocket < 0 || ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

VError VUDPEndPoint::Write(const void* inData, size_t inLength) { return WriteTo(inData, inLength, fDestination); }

VError VUDPEndPoint::WriteTo(const void* inData, size_t inLength, const VNetAddress& inTo)
{
    if (fSocket < 0)
        return vThrowError(MakeServerNetError(EServerNetCode::kNotConnected), VString("UDP end point closed"));
    sockaddr_storage to;
    socklen_t length = 0;
    // The empty IP needs its own test, because udp_MakeAddress accepts it as the wildcard address.
    if (!udp_MakeAddress(inTo.GetIP(), inTo.GetPort(), fIPv6, to, length) || inTo.GetIP().IsEmpty())
        return vThrowError(VE_INVALID_PARAMETER, VString("UDP end point: bad destination"));
    // A datagram goes out whole or not at all, so there is no partial count to handle. On a
    // non-blocking socket a full send buffer is an error here too.
    if (::sendto(fSocket, inData, inLength, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), length) < 0)
        return udp_Errno("UDP send");
    return VE_OK;
}

// ioLength is the buffer's size on entry and the bytes kept on return. VE_OK with 0 has two
// meanings: nothing was waiting on a non-blocking socket, and outSender is untouched, or an empty
// datagram came, and outSender is set.
VError VUDPEndPoint::ReadWithSender(void* outBuffer, uint32_t& ioLength, VNetAddress& outSender)
{
    const uint32_t capacity = ioLength;
    ioLength = 0;
    if (fSocket < 0)
        return vThrowError(MakeServerNetError(EServerNetCode::kFailed), VString("UDP end point closed"));
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    for (;;) {
        // With a 512-byte buffer and a 1400-byte datagram, n is 1400 and ioLength becomes 512; the
        // other 888 bytes are dropped by the kernel.
        const ssize_t n =
            ::recvfrom(fSocket, outBuffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return VE_OK;
            return udp_Errno("UDP receive");
        }
        // MSG_TRUNC answers the datagram's own length: what was kept is at
        // most the buffer.
        ioLength = uint32_t(size_t(n) < capacity ? size_t(n) : capacity);
        break;
    }
    char ip[INET6_ADDRSTRLEN] = {0};
    int32_t port = 0;
    if (from.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&from);
        (void)::inet_ntop(AF_INET6, &a->sin6_addr, ip, sizeof ip);
        port = ntohs(a->sin6_port);
    } else {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&from);
        (void)::inet_ntop(AF_INET, &a->sin_addr, ip, sizeof ip);
        port = ntohs(a->sin_port);
    }
    outSender = VNetAddress(VString(ip), port);
    return VE_OK;
}

// A negative time-out waits without limit and 0 only looks. An error event without POLLIN gives
// false.
bool VUDPEndPoint::WaitForData(int32_t inTimeoutMs) const
{
    if (fSocket < 0)
        return false;
    pollfd fd{fSocket, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&fd, 1, inTimeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (fd.revents & POLLIN) != 0;
    }
}

void VUDPEndPoint::Close()
{
    if (fSocket >= 0)
        ::close(fSocket);
    // Makes a second Close, or the destructor after it, do nothing; the kernel may already have
    // given the old number to another file.
    fSocket = -1;
}

VUDPEndPoint* VUDPEndPointFactory::CreateBroadcastEndPoint(const VString& inAddress, int32_t inPort,
                                                           const VString& inBindIP)
{
    return udp_Create(false, inAddress, inPort, inBindIP);
}

VUDPEndPoint* VUDPEndPointFactory::CreateMulticastEndPoint(const VString& inAddress, int32_t inPort,
                                                           const VString& inBindIP)
{
    return udp_Create(true, inAddress, inPort, inBindIP);
}

}   // namespace ovak
