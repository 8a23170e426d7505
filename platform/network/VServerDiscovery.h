// Discovery of database servers on the local network, over UDP datagrams
// of our own format. A client sends a request to the discovery port of the
// broadcast addresses of its interfaces (and of this machine); each
// publishing server answers with its published name and its TCP port, and
// the client takes the server's address from where the answer came.
// Request: "8ZDQ", version byte 1. Answer: "8ZDA", version byte 1, TCP
// port (uint16, network order), name length (uint16, network order), the
// name in UTF-8. A datagram of another form is ignored.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

constexpr size_t kDiscoveryMaxNameBytes = 1024;

// One server that answered: its published name and "ip:port".
struct VDiscoveredServer {
    VString fName;
    VString fAddress;
};

// The datagrams, for the two ends and their tests.
std::string Discovery_MakeRequest();
std::string Discovery_MakeAnswer(const VString& inName, uint16_t inPort);
[[nodiscard]] bool Discovery_IsRequest(const void* inData, size_t inLength);
// False when the datagram is not a well-formed answer.
[[nodiscard]] bool Discovery_ReadAnswer(const void* inData, size_t inLength, VString& outName, uint16_t& outPort);

// The server's end: answers requests on a UDP port with the name and TCP
// port it is given, from a thread of its own, until stopped.
class VDiscoveryResponder {
public:
    VDiscoveryResponder() = default;
    ~VDiscoveryResponder();
    VDiscoveryResponder(const VDiscoveryResponder&) = delete;
    VDiscoveryResponder& operator=(const VDiscoveryResponder&) = delete;

    // Binds inIP (empty: every address) and inUDPPort (0: a free one).
    [[nodiscard]] VError Start(const VString& inIP, int32_t inUDPPort, const VString& inName, int32_t inTCPPort);
    void Stop();
    bool IsRunning() const { return fRunning.load(); }
    int32_t GetPort() const { return fBoundPort; }

private:
    void _Loop();

    int fSocket = -1;
    int fWakeFDs[2] = {-1, -1};
    int32_t fBoundPort = 0;
    std::string fAnswer;
    std::atomic<bool> fRunning{false};
    std::thread fThread;
};

// The client's end: one UDP socket that sends requests and collects the
// answers that arrived.
class VDiscoverySearch {
public:
    VDiscoverySearch() = default;
    ~VDiscoverySearch();
    VDiscoverySearch(const VDiscoverySearch&) = delete;
    VDiscoverySearch& operator=(const VDiscoverySearch&) = delete;

    // A socket allowed to broadcast; false when none can be made.
    [[nodiscard]] bool Open(int32_t inUDPPort);
    // Sends a request to the broadcast address of every interface that has
    // one, to the limited broadcast address and to this machine.
    void Send();
    // The answers waiting now (without blocking), each server once.
    void Read(std::vector<VDiscoveredServer>& outServers);
    void Close();

private:
    int fSocket = -1;
    int32_t fPort = 0;
};

}   // namespace ovak
