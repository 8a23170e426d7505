#include "platform/network/VServerDiscovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/core/VError.h"
#include "platform/network/VServerNetTools.h"

namespace ovak {

namespace {

constexpr char kRequestMagic[4] = {'8', 'Z', 'D', 'Q'};
constexpr char kAnswerMagic[4] = {'8', 'Z', 'D', 'A'};
constexpr uint8_t kVersion = 1;
// A datagram longer than a whole answer can be is not read further.
constexpr size_t kMaxDatagram = 9 + kDiscoveryMaxNameBytes;

VError disc_Errno(const char* inWhat)
{
    const int err = errno;
    return vThrowError(MakeServerNetError(EServerNetCode::kFailed),
                       VString((std::string(inWhat) + ": " + std::strerror(err)).c_str()));
}

}   // namespace

std::string Discovery_MakeRequest()
{
    std::string d(kRequestMagic, 4);
    d.push_back(char(kVersion));
    return d;
}

std::string Discovery_MakeAnswer(const VString& inName, uint16_t inPort)
{
    std::string name = inName.ToStdString();
    if (name.size() > kDiscoveryMaxNameBytes)
        name.resize(kDiscoveryMaxNameBytes);
    std::string d(kAnswerMagic, 4);
    d.push_back(char(kVersion));
    d.push_back(char(inPort >> 8));
    d.push_back(char(inPort & 0xFF));
    d.push_back(char(name.size() >> 8));
    d.push_back(char(name.size() & 0xFF));
    d += name;
    return d;
}

bool Discovery_IsRequest(const void* inData, size_t inLength)
{
    const auto* b = static_cast<const uint8_t*>(inData);
    return inLength == 5 && std::memcmp(b, kRequestMagic, 4) == 0 && b[4] == kVersion;
}

bool Discovery_ReadAnswer(const void* inData, size_t inLength, VString& outName, uint16_t& outPort)
{
    const auto* b = static_cast<const uint8_t*>(inData);
    if (inLength < 9 || std::memcmp(b, kAnswerMagic, 4) != 0 || b[4] != kVersion)
        return false;
    const uint16_t port = uint16_t((b[5] << 8) | b[6]);
    const size_t length = size_t((b[7] << 8) | b[8]);
    if (port == 0 || length > kDiscoveryMaxNameBytes || length != inLength - 9)
        return false;
    outName = VString(std::string(reinterpret_cast<const char*>(b + 9), length).c_str());
    outPort = port;
    return true;
}

// ---------------------------------------------------------------- responder

VDiscoveryResponder::~VDiscoveryResponder() { Stop(); }

VError VDiscoveryResponder::Start(const VString& inIP, int32_t inUDPPort, const VString& inName, int32_t inTCPPort)
{
    Stop();
    if (inUDPPort < 0 || inUDPPort > 65535 || inTCPPort < 1 || inTCPPort > 65535)
        return vThrowError(VE_INVALID_PARAMETER, VString("discovery: bad port"));
    fSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fSocket < 0)
        return disc_Errno("discovery socket");
    const int one = 1;
    (void)::setsockopt(fSocket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(inUDPPort));
    const std::string ip = inIP.ToStdString();
    if (ip.empty() || ip == "0.0.0.0")
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        Stop();
        return vThrowError(VE_INVALID_PARAMETER, VString("discovery: bad address"));
    }
    if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::pipe2(fWakeFDs, O_CLOEXEC) != 0) {
        const VError err = disc_Errno("discovery bind");
        Stop();
        return err;
    }
    socklen_t length = sizeof address;
    if (::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        fBoundPort = ntohs(address.sin_port);
    fAnswer = Discovery_MakeAnswer(inName, uint16_t(inTCPPort));
    fRunning = true;
    fThread = std::thread([this] { _Loop(); });
    return VE_OK;
}

void VDiscoveryResponder::_Loop()
{
    char datagram[kMaxDatagram];
    for (;;) {
        pollfd fds[2] = {{fSocket, POLLIN, 0}, {fWakeFDs[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            ::recvfrom(fSocket, datagram, sizeof datagram, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0 || !Discovery_IsRequest(datagram, size_t(n)))
            continue;
        (void)::sendto(fSocket, fAnswer.data(), fAnswer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                       length);
    }
}

void VDiscoveryResponder::Stop()
{
    if (fThread.joinable()) {
        const char wake = 1;
        (void)!::write(fWakeFDs[1], &wake, 1);
        fThread.join();
    }
    fRunning = false;
    for (int* fd : {&fSocket, &fWakeFDs[0], &fWakeFDs[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// ---------------------------------------------------------------- search

VDiscoverySearch::~VDiscoverySearch() { Close(); }

bool VDiscoverySearch::Open(int32_t inUDPPort)
{
    Close();
    if (inUDPPort < 1 || inUDPPort > 65535)
        return false;
    fSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fSocket < 0)
        return false;
    const int one = 1;
    if (::setsockopt(fSocket, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
        Close();
        return false;
    }
    fPort = inUDPPort;
    return true;
}

void VDiscoverySearch::Send()
{
    if (fSocket < 0)
        return;
    std::set<uint32_t> targets = {htonl(INADDR_BROADCAST), htonl(INADDR_LOOPBACK)};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            if ((a->ifa_flags & IFF_BROADCAST) != 0 && a->ifa_broadaddr != nullptr &&
                a->ifa_broadaddr->sa_family == AF_INET)
                targets.insert(reinterpret_cast<sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr);
        }
        ::freeifaddrs(list);
    }
    const std::string request = Discovery_MakeRequest();
    for (uint32_t target : targets) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(fPort));
        to.sin_addr.s_addr = target;
        // A target that cannot be reached (no route) is skipped.
        (void)::sendto(fSocket, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
}

void VDiscoverySearch::Read(std::vector<VDiscoveredServer>& outServers)
{
    outServers.clear();
    if (fSocket < 0)
        return;
    std::set<std::string> seen;
    char datagram[kMaxDatagram];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            ::recvfrom(fSocket, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            break;
        VString name;
        uint16_t port = 0;
        char ip[INET_ADDRSTRLEN] = {0};
        if (!Discovery_ReadAnswer(datagram, size_t(n), name, port) ||
            ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip) == nullptr)
            continue;
        const std::string address = std::string(ip) + ":" + std::to_string(port);
        if (!seen.insert(name.ToStdString() + "\n" + address).second)
            continue;
        outServers.push_back({name, VString(address.c_str())});
    }
}

void VDiscoverySearch::Close()
{
    if (fSocket >= 0)
        ::close(fSocket);
    fSocket = -1;
}

}   // namespace ovak
