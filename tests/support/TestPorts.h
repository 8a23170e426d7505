// Ports for the servers that tests start on the loopback address.
//
// Test programs run side by side; a port picked by binding to port 0 and
// releasing it is an ephemeral port that any connection made meanwhile may
// take as its own source port, and that another program may be given too.
// Ports are therefore drawn below the ephemeral range, and each is claimed
// by a socket bound to a name of the abstract namespace made of this user
// and the port, which all the test programs of the machine see: the name is
// held as long as the socket is open, and goes with the program, which
// leaves no file anywhere (a folder of lock files in /tmp stayed after
// every run).
#pragma once

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

namespace testsupport {
namespace detail {

inline bool CanBind(int inType, uint32_t inAddress, int inPort)
{
    const int fd = ::socket(AF_INET, inType, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(inAddress);
    a.sin_port = htons(uint16_t(inPort));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return bound;
}

// The ports drawn from: those below the ephemeral range, above the
// well-known and registered ones that services of the machine may hold.
inline void Range(int& outLow, int& outHigh)
{
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    if (low > 12000) {
        outLow = 10000;
        outHigh = low - 1;
    } else {   // an ephemeral range starting low: draw above it
        outLow = high + 1;
        outHigh = 65535;
    }
    if (outHigh - outLow < 200) {   // no room outside it: anywhere unprivileged
        outLow = 1024;
        outHigh = 65535;
    }
}

// The claim of a port: a socket bound to "ovak-test-port-<uid>-<port>" of
// the abstract namespace; -2 when another program holds it, -1 when no
// such socket can be made here (the bind check alone decides then).
inline int ClaimPort(int inPort)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const std::string name = "ovak-test-port-" + std::to_string(::getuid()) + "-" + std::to_string(inPort);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + 1, name.data(), name.size());   // sun_path[0] stays 0: the abstract namespace
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0) {
        const bool held = errno == EADDRINUSE;
        ::close(fd);
        return held ? -2 : -1;
    }
    return fd;
}

}  // namespace detail

// A TCP port free on 127.0.0.1 (and on every address), outside the kernel's
// range of ephemeral ports, and claimed for this test program: neither
// another test program that asks here nor an outgoing connection of the
// machine takes it between the choice and the server's bind. A claim is
// let go only after 64 newer ones, long after its server bound it. With
// inUDPToo, the UDP port of the same number is free as well.
inline int ReservePort(bool inUDPToo = false)
{
    static std::mutex mutex;
    static int claims[64];
    static size_t next = 0;
    static std::mt19937 random(std::random_device{}() ^ uint32_t(::getpid()));
    std::lock_guard<std::mutex> lock(mutex);
    int low = 0, high = 0;
    detail::Range(low, high);
    std::uniform_int_distribution<int> draw(low, high);
    for (int attempt = 0; attempt < 5000; ++attempt) {
        const int port = draw(random);
        const int fd = detail::ClaimPort(port);
        if (fd == -2)   // another program holds it
            continue;
        const bool free = detail::CanBind(SOCK_STREAM, INADDR_LOOPBACK, port) &&
                          detail::CanBind(SOCK_STREAM, INADDR_ANY, port) &&
                          (!inUDPToo || detail::CanBind(SOCK_DGRAM, INADDR_ANY, port));
        if (!free) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        if (fd >= 0) {
            int& slot = claims[next++ % 64];
            if (slot > 0)
                ::close(slot);
            slot = fd;
        }
        return port;
    }
    std::fprintf(stderr, "no free port could be reserved between %d and %d\n", low, high);
    return 0;
}

}  // namespace testsupport
