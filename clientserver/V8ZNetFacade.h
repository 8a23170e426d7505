// The network calls of the client/server layer: connections (open, read,
// write, close, TLS), the client UUID exchange, addresses and the client
// address filter of the server. Opening, addresses, publishing and discovery
// choose the legacy component or the current layer by
// gUseLegacyNetworkComponent; the calls on a connection follow the
// connection (a V8ZConnection of either layer). The calls answer 16-bit codes:
// 0, -10001 no connection (closed, ended by the peer, never made), -10002
// any other network failure, -10021 address not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VUUID.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZConnection;
class VNetAddress;

constexpr int16_t kNetErr_NoConnection = -10001;
constexpr int16_t kNetErr_Failed = -10002;
constexpr int16_t kNetErr_AddressNotFound = -10021;
// The server refused a process's login (unknown user or wrong password).
constexpr int16_t kNetErr_LoginRefused = -9979;
constexpr int32_t kDefaultServerPort = 19813;

// A toolbox error of the current layer as a facade code.
int16_t net_MapError(VError inError);

// Opens a connection to the address (a VNetAddress from findAddrComm) and
// makes the client UUID exchange on it; 0 with the connection in both
// out-arguments (retained once), a facade code, or the positive number of
// the error met during the exchange. With the legacy component: a channel
// to the component's address record (secured when asked), the connection
// over it in the first out-argument and the physical connection in the
// second; no UUID exchange.
int16_t opencomm(void* inAddress, void** outConnection, void** outPhysical, bool inSecure, int32_t inTimeoutMs,
                 bool inIsServiceConnection, uint32_t inIdleTimeout, const VUUID& inClientUUID);
int16_t promoteToSSL(void* inConnection);
int16_t closecomm(void* inConnection);
int16_t _CloseClientConnection(void* inConnection);
// A time-out of -1 waits without limit. Peek: 0 when a whole block came or
// nothing did (the buffer tells which), -10001 when nothing can come.
int16_t readcomm(void* inConnection, void* outBuffer, size_t inLength, int32_t inTimeoutMs, bool inPeek);
int16_t writecomm(void* inConnection, const void* inData, size_t inLength, int32_t inTimeoutMs);
// A prefix that the next writecomm sends in the same transmission.
int16_t writeBegin(void* inConnection, const void* inData, size_t inLength);
void GetPeerUUID(void* inConnection, VUUID& outUUID);
[[nodiscard]] VError _WriteClientUUID(V8ZConnection* inConnection, const VUUID& inClientUUID,
                                      const VUUID& inConnectionUUID);

// The server's greeting: 72 bytes, "8Z server" and the protocol version;
// bytes 32 to 63 are random, fresh for each connection (what a further
// connection's proof covers).
constexpr size_t kServerGreetingSize = 72;
constexpr size_t kServerGreetingNonceOffset = 32;
// The client's first packet after the greeting.
constexpr size_t kClientFirstPacketSize = 12;
constexpr int32_t kClientUUIDTag = 0x43554944;   // "CUID"

// A client's further connections prove they are its own. Its main
// connection asks the server for the client's secret right after the
// handshake (request 18, inside TLS when the server uses it); every other
// connection of the client, once the UUID exchange (and TLS) is done,
// sends request 19 with the HMAC-SHA256 of the secret over what
// clientserver_ProofMessage names, and is served only once the server
// found it right. The secret stays in memory, never logged.
enum : int16_t { kRequest_ClientSecret = 18, kRequest_ProveClient = 19 };
constexpr size_t kClientSecretSize = 32;
// The bytes a proof covers: the connection's greeting nonce, then the
// client's and the connection's UUIDs as text.
std::vector<uint8_t> clientserver_ProofMessage(const uint8_t* inNonce, const VUUID& inClientUUID,
                                               const VUUID& inConnectionUUID);
// The secret of a client of this process (by its client UUID), kept until
// forgotten; and whether one is known.
void net_SetClientSecret(const VUUID& inClientUUID, const uint8_t* inSecret, size_t inSize);
void net_ForgetClientSecret(const VUUID& inClientUUID);
bool net_HasClientSecret(const VUUID& inClientUUID);
// A further connection proves it is its client's (after TLS when there is
// TLS); VE_OK once the server accepted the proof.
[[nodiscard]] VError net_ProveClient(V8ZConnection* inConnection);

// Resolves "host", "host:port", "host,port" or "[v6]:port" (a leading "^"
// is dropped); 0 with a new VNetAddress in outAddress, -10021 when the name
// is empty or does not resolve.
int16_t findAddrComm(const VString& inName, void** outAddress, bool inForceLegacy);
void freefindAddrPtr(void* inAddress);

// The server published on the legacy component (a secured server's name
// marked with a leading "^"), and withdrawn; 0 on the current layer, whose
// server publishes itself.
int16_t Publishcomm(const VString& inName);
int16_t unPublishcomm();
// The server port: the legacy component's; on the current layer the port of
// the start-up parameters' server address, else the default publication port
// (setting it there changes nothing: each connector keeps its own).
int16_t SetServerPortNumber(int32_t inPort);
int16_t GetServerPortNumber(int32_t* outPort);
// The host's addresses to show: the localized "IPany" alone when names
// resolve to IPv6 too, else the IPv4 addresses; and a list as one text
// appended to ioText ("IPany" for a list with an IPv6 address in that mode,
// else the addresses separated by ", ").
void FillIPAddressList(std::vector<VString>& outIPs);
// Whether the service manager started the application (systemd gives its
// services an invocation id in the environment).
bool IsStartedAsService();
void GetIPAddressStringFromList(const std::vector<VString>& inIPs, VString& ioText);

// The client address filter of the server: entries "+pattern" (allow) or
// "-pattern" (deny), "*" standing for any run of characters; the first
// matching entry decides, no match refuses, an empty table accepts all.
class VAllowDenyTable {
public:
    void Init(const char* const* inEntries, int32_t inCount);
    [[nodiscard]] bool Accept(const VString& inAddress) const;
    static VAllowDenyTable sInstance;

private:
    struct Entry {
        std::string fPattern;
        bool fAllow;
    };
    mutable std::mutex fLock;
    std::vector<Entry> fEntries;
};
void SetAllowDenyTable(const char* const* inEntries, int32_t inCount);

// The legacy component in this process: initialised once (its error
// callback installed), ended, and moved forward by the idle processing:
// 1 nothing moved, 2 something did or the component is busy.
bool initcommcode();
void deinitcomm();
int16_t idlecomm(bool* outNewChannelsPending);

// The legacy component's disconnections: its error callback queues them, the
// idle processing reports them on the standard error stream in order.
int Comm8zErrorProc(void* inConnection, void* inChannel, int inKind, int inError, uint32_t inPeer);
// The message of one disconnection ("" for a kind without one).
std::string CommErrorMessage(int inKind, int inError, uint32_t inPeer);
// Writes the queued messages to the standard error stream and forgets them.
void ReportCommErrors();
[[nodiscard]] bool CheckAllowDenyTable(const VString& inAddress);

// Discovery of servers on the local network. The handle is the legacy
// component's, or a V8ZServerDiscoveryServiceClient querying inPort. The
// codes: 0, -10001 ("ovak" 3, "srvr" 9: a family cannot send or read),
// -10002 any other failure.
int16_t SetBroadcastOption(int32_t inOption);
int16_t OpenBroadcast(void** outHandle, const char* inName, int32_t inPort = kDefaultServerPort);
int16_t DoBroadcast(void* inHandle);
// Empties the list, then fills it with the servers that answered so far.
int16_t ReadBroadcast(void* inHandle, std::vector<VRefPtr<VServerInfo>>& outServers);
int16_t CloseBroadcast(void* inHandle);

}   // namespace ovak
