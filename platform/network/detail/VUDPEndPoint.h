// UDP end points for datagrams to one destination and from any sender: an
// IPv4 one allowed to broadcast, an IPv6 one for a multicast group. Server
// discovery sends its queries and reads its answers through them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/network/VServerNetTools.h"

namespace ovak {

class VUDPEndPoint {
public:
    VUDPEndPoint(int inSocket, bool inIPv6) : fSocket(inSocket), fIPv6(inIPv6) {}
    ~VUDPEndPoint();
    VUDPEndPoint(const VUDPEndPoint&) = delete;
    VUDPEndPoint& operator=(const VUDPEndPoint&) = delete;

    void SetIsBlocking(bool inBlocking);
    void SetDestination(const VNetAddress& inAddress) { fDestination = inAddress; }
    const VNetAddress& GetDestination() const { return fDestination; }
    bool IsIPv6() const { return fIPv6; }
    // The local port bound (the chosen one when 0 was asked for).
    int32_t GetBoundPort() const;

    // Sends the bytes to the destination, or to inTo.
    [[nodiscard]] VError Write(const void* inData, size_t inLength);
    [[nodiscard]] VError WriteTo(const void* inData, size_t inLength, const VNetAddress& inTo);
    // Reads one datagram, cut to ioLength bytes; ioLength then holds the
    // length read, 0 when nothing is waiting on a non-blocking end point
    // (VE_OK) or when the read failed ("srvr" 1).
    [[nodiscard]] VError ReadWithSender(void* outBuffer, uint32_t& ioLength, VNetAddress& outSender);
    // Waits up to inTimeoutMs for a datagram (or for Close from another
    // thread); true when one is waiting.
    [[nodiscard]] bool WaitForData(int32_t inTimeoutMs) const;
    void Close();

private:
    int fSocket = -1;
    bool fIPv6 = false;
    VNetAddress fDestination;
};

class VUDPEndPointFactory {
public:
    // An IPv4 end point bound to inPort (0: a free one) on inBindIP (empty:
    // every address), allowed to send to a broadcast address (inAddress,
    // the destination it starts with). Null with the error on the task's
    // stack when the socket cannot be made or bound.
    static VUDPEndPoint* CreateBroadcastEndPoint(const VString& inAddress, int32_t inPort,
                                                 const VString& inBindIP = VString());
    // An IPv6 end point bound to inPort on inBindIP (empty: every address)
    // that sends to the multicast group inAddress and, when bound to a
    // fixed port, joins it (a join that fails leaves unicast datagrams).
    static VUDPEndPoint* CreateMulticastEndPoint(const VString& inAddress, int32_t inPort,
                                                 const VString& inBindIP = VString());
};

}   // namespace ovak
