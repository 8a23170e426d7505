// Discovery of database servers on the local network, over UDP in two
// families: IPv4 queries go to the broadcast address, IPv6 queries to a
// multicast group. A query is 96 bytes: 32 zero bytes, the service name
// (at most 31 bytes, zero-filled to 32), 32 zero bytes. An answer is either
// the fixed layout (host name at 0, service name "8Z Server II" or
// "8Z Server III" at 32, database name at 64, each zero-terminated) or a
// JSON object {"service": "8Z Server IV", "database", "host", "port"}; the
// client takes the address from the sender. A publishing server answers
// with the JSON form, which carries the port to connect to.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "toolbox/VBagKey.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VUDPEndPoint;

constexpr const char* kDiscoveryServiceNameII = "8Z Server II";
constexpr const char* kDiscoveryServiceNameIII = "8Z Server III";
constexpr const char* kDiscoveryServiceNameIV = "8Z Server IV";
constexpr const char* kDiscoveryIPv4Address = "255.255.255.255";
constexpr const char* kDiscoveryIPv6Address = "ff05::1";
constexpr int32_t kDiscoveryDefaultPort = 19813;
constexpr size_t kDiscoveryQuerySize = 96;
constexpr size_t kDiscoveryReceiveSize = 1024;

// The keys of the JSON answer.
namespace NSDiscoveyService {
extern const StBagKeyWithDefault<VString, VString> host;
extern const StBagKeyWithDefault<VString, VString> service;
extern const StBagKeyWithDefault<VString, VString> database;
extern const StBagKeyWithDefault<int32_t, VLong> port;
}   // namespace NSDiscoveyService

// One server found on the network: its published database name, the name
// of the machine that answered, the address to connect to with its port
// ("a.b.c.d:port" or "[v6]:port") and whether it is IPv6.
class VServerInfo : public VObject, public IRefCountable {
public:
    VServerInfo(const VString& inDatabaseName, const VString& inHostName, const VString& inAddress, bool inIPv6)
        : fDatabaseName(inDatabaseName), fHostName(inHostName), fAddress(inAddress), fIPv6(inIPv6)
    {}
    const VString& GetDatabaseName() const { return fDatabaseName; }
    const VString& GetHostName() const { return fHostName; }
    const VString& GetAddress() const { return fAddress; }
    bool IsIPv6() const { return fIPv6; }
    void SetAddress(const VString& inAddress) { fAddress = inAddress; }
    void SetIPv6(bool inIPv6) { fIPv6 = inIPv6; }

private:
    VString fDatabaseName;
    VString fHostName;
    VString fAddress;
    bool fIPv6;
};

using VServerInfoList = std::vector<VRefPtr<VServerInfo>>;

// Whether another record denotes the same server: equal host names and equal
// database names, both compared loosely.
class FindServerInfoFunctor {
public:
    explicit FindServerInfoFunctor(const VServerInfo* inInfo) : fInfo(inInfo) {}
    bool operator()(const VRefPtr<VServerInfo>& inOther) const;

private:
    const VServerInfo* fInfo;
};

// The datagrams, for both ends and their tests.
std::string Discovery_MakeQuery(const char* inServiceName);
// The service name of a query (empty when the datagram is not one).
std::string Discovery_ReadQuery(const void* inData, size_t inLength);
std::string Discovery_MakeJSONAnswer(const VString& inDatabaseName, const VString& inHostName, int32_t inPort);
// The record of one answer from that sender, or null when the datagram is
// neither form.
VRefPtr<VServerInfo> Discovery_ReadAnswer(const void* inData, size_t inLength, const VString& inSenderIP,
                                          int32_t inSenderPort);

// One UDP service of one address family.
class V8ZServerDiscoveryService : public VObject, public IRefCountable {
public:
    // Always a service, with an end point unless it could not be made (the
    // error then stays off the caller's stack). IPv6: null unless names
    // resolve to IPv6. inBindIP (empty: every address) is where a publishing
    // server listens.
    static V8ZServerDiscoveryService* Create8ZServerDiscoveryIPv4Service(int32_t inPort,
                                                                         const VString& inBindIP = VString());
    static V8ZServerDiscoveryService* Create8ZServerDiscoveryIPv6Service(int32_t inPort,
                                                                         const VString& inBindIP = VString());
    ~V8ZServerDiscoveryService() override;

    void SetServiceName(const char* inName);
    // "ovak" 3 without an end point or a query.
    [[nodiscard]] VError SendQuery();

    VUDPEndPoint* GetEndPoint() const { return fEndPoint; }
    int32_t GetPort() const { return fPort; }
    void SetPort(int32_t inPort) { fPort = inPort; }
    const VString& GetAddress() const { return fAddress; }
    const uint8_t* GetQueryPacket() const { return fQuery.get(); }

private:
    explicit V8ZServerDiscoveryService(int32_t inPort) : fPort(inPort) {}

    int32_t fPort;
    VUDPEndPoint* fEndPoint = nullptr;
    VString fAddress;
    std::unique_ptr<uint8_t[]> fQuery;
};

// The searching side: queries both families and collects the answers.
class V8ZServerDiscoveryServiceClient : public VObject, public IRefCountable {
public:
    explicit V8ZServerDiscoveryServiceClient(int32_t inPort);
    ~V8ZServerDiscoveryServiceClient() override;

    [[nodiscard]] VError SendQuery();
    // Appends the servers that answered (each once); never waits.
    [[nodiscard]] VError ReceiveAnswers(VServerInfoList& ioServers);

    V8ZServerDiscoveryService* GetIPv4Service() const { return fIPv4; }
    V8ZServerDiscoveryService* GetIPv6Service() const { return fIPv6; }

    // Where the queries go: the broadcast address and the multicast group by
    // default; tests point them at the loopback addresses (empty restores).
    static void SetQueryAddresses(const VString& inIPv4, const VString& inIPv6);

private:
    [[nodiscard]] VError _ReceiveAnswersFromEndPoint(VUDPEndPoint* inEndPoint, VServerInfoList& ioServers);

    V8ZServerDiscoveryService* fIPv4 = nullptr;
    V8ZServerDiscoveryService* fIPv6 = nullptr;
};

// The publishing side: end points on the publication port (IPv6 on the
// default port), and a responder thread that answers each query with the
// JSON form: the published name, this machine's name and the port to
// connect to.
class V8ZServerDiscoveryServiceServer : public VObject, public IRefCountable {
public:
    // inAnswerPort: the TCP port the answers give (0: inPort). inBindIP:
    // the address to listen on (empty: every address; an IPv4 address opens
    // no IPv6 end point).
    V8ZServerDiscoveryServiceServer(const VString& inName, int32_t inPort, int32_t inAnswerPort = 0,
                                    const VString& inBindIP = VString());
    ~V8ZServerDiscoveryServiceServer() override;

    const VString& GetName() const { return fName; }
    int32_t GetPort() const { return fPort; }
    V8ZServerDiscoveryService* GetIPv4Service() const { return fIPv4; }
    V8ZServerDiscoveryService* GetIPv6Service() const { return fIPv6; }
    // The UDP port the IPv4 end point is bound to (0: none).
    int32_t GetBoundPort() const;

private:
    void _Answer();

    VString fName;
    int32_t fPort;
    int32_t fAnswerPort;
    V8ZServerDiscoveryService* fIPv4 = nullptr;
    V8ZServerDiscoveryService* fIPv6 = nullptr;
    std::atomic<bool> fStop{false};
    std::thread fResponder;
};

// The process's publication.
class V8ZServerDiscoveryServiceManager : public VObject {
public:
    ~V8ZServerDiscoveryServiceManager() override;

    // False, changing nothing, when a server is already published.
    bool Init(const VString& inName, int32_t inPort, int32_t inAnswerPort = 0, const VString& inBindIP = VString());
    void DeInit();
    bool IsPublished() const;
    // The UDP port of the publication (0: none).
    int32_t GetBoundPort() const;

    void SetDiscoveryEnabled(bool inOn) { fEnabled = inOn; }
    bool IsDiscoveryEnabled() const { return fEnabled.load(); }

    static V8ZServerDiscoveryServiceManager sInstance;

private:
    V8ZServerDiscoveryServiceServer* fServer = nullptr;
    mutable std::mutex fLock;
    std::atomic<bool> fEnabled{false};
};

}   // namespace ovak
