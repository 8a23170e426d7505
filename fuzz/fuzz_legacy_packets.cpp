// fuzz-libs: clientserver platform_network platform_core toolbox
// A server's bytes to the connecting side of the legacy network component:
// the connection header, then packets of any kind, size and marker. The
// open and a read of any length pending on the channel must end (the peer
// closes after its bytes) with a result, and a size a packet announces is
// not allocated before its bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "clientserver/Network/NC/COMMON/detail/CommPB.h"
#include "clientserver/Network/NC/COMMON/detail/NCDispatcher.h"

using namespace ovak::nc;

namespace {

int32_t Call(CommPB& ioBlock, int32_t inKind)
{
    ioBlock.fKind = inKind;
    return Net_Comp(&ioBlock);
}

// Idles the component until the block's operation ends, for at most two seconds.
void Wait(const CommPB& inBlock)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (inBlock.fResult > 0 && std::chrono::steady_clock::now() < until) {
        CommPB idle;
        (void)Call(idle, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sStarted = [] {
        CommPB init;
        return Call(init, 0) == 0;
    }();
    if (!sStarted)
        return 0;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof here;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&here), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return 0;
    }
    std::string name = "127.0.0.1:" + std::to_string(ntohs(here.sin_port));
    CommPB find;
    find.fName = name.data();
    if (Call(find, 6) != 0) {
        ::close(listener);
        return 0;
    }
    CommPB open;
    open.fAddress = find.fAddress;
    (void)Call(open, 7);
    // The peer, once the component's connection comes: the bytes, then the
    // end of the connection.
    int peer = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (peer < 0 && open.fResult > 0 && std::chrono::steady_clock::now() < until) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 1) > 0)
            peer = ::accept(listener, nullptr, nullptr);
        else {
            CommPB idle;
            (void)Call(idle, 1);
        }
    }
    // The header first, so that the read is pending when the packets come.
    auto send = [&](size_t inFrom, size_t inTo) {
        for (size_t sent = inFrom; peer >= 0 && sent < inTo;) {
            const ssize_t n = ::send(peer, data + sent, inTo - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    };
    const size_t headerEnd = size < 72 ? size : 72;
    send(0, headerEnd);
    if (headerEnd < 72 && peer >= 0)
        ::shutdown(peer, SHUT_WR);
    Wait(open);
    if (open.fResult == 0 && open.fChannel != nullptr) {
        CommPB read;
        read.fChannel = open.fChannel;
        read.fSelector = kNCReadAnyLength;
        (void)Call(read, 9);
        send(headerEnd, size);
        if (peer >= 0)
            ::close(peer);
        Wait(read);
        if (read.fResult > 0) {
            CommPB abort;
            abort.fChannel = open.fChannel;
            (void)Call(abort, 32);
        }
        std::free(read.fResult == 0 ? read.fBuffer : nullptr);
    } else if (peer >= 0) {
        ::close(peer);
    }
    // The channel is ours to close, opened or given up.
    if (open.fChannel != nullptr) {
        CommPB close;
        close.fChannel = open.fChannel;
        (void)Call(close, 8);
        Wait(close);
    }
    CommPB forget;
    forget.fAddress = find.fAddress;
    forget.fSelector = FourCharCode("dele");
    (void)Call(forget, 6);
    ::close(listener);
    return 0;
}
