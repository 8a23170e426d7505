// The TCP service of the engine's SQL server: it listens on the address and
// port of the SQL settings (TLS on every connection when asked), answers a
// socket policy request when allowed, logs a client in and runs its
// statements on an SQL session of the component, sending results back in
// frames of the service's protocol.
// Logins: a name and password checked by the host's users (any name, as the
// Designer when the host's users do not know it, in a database without
// passwords); a failed one is logged with the peer's address and slowed
// down per user and per address (platform/ipc/VLoginTempo.h). A connection
// has a few seconds to send its login, and strangers are limited per
// address (platform/network/VPreLoginGate.h). The connection
// of a remote client to its own server's SQL engine ("Administrator" with
// an empty password and the local mark) is accepted only for the server
// user UUID of a live, authenticated client session from the same peer
// address, and runs as that session's user. The same credentials without
// that session are refused.
// Thread rule: Start and Stop from any task; each connection is served on a
// listener worker of its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "toolbox/tasks/VSignal.h"

struct ssl_ctx_st;

namespace ovak {
class CDB8ZBase;
class CSQLServer;
class VPreLoginGate;
class VTCPConnectionListener;
class VTCPEndPoint;
}   // namespace ovak

namespace sqlremote {

struct VSQLServiceSettings {
    ovak::VString fAddress = ovak::VString("127.0.0.1");
    int32_t fPort = 19812;   // 0: a free port (tests)
    bool fSSL = false;
    std::string fCertificatePath;   // PEM, for TLS
    std::string fKeyPath;
    bool fAllowPolicyRequests = false;
    std::string fPolicyText;   // served, with its terminating zero, when allowed
    uint32_t fFrameCap = 0;    // 0: the protocol's default
    int32_t fReadTimeoutMs = 30 * 60 * 1000;
    // Before its login a connection has this long to make its TLS handshake
    // and send its login frame; until then an address holds at most
    // fPreLoginPerAddress such connections and the service fPreLoginTotal
    // (past them the oldest goes, so that a newcomer always gets in).
    int32_t fLoginTimeoutMs = 5000;
    size_t fPreLoginPerAddress = 16;
    size_t fPreLoginTotal = 128;
};

// What the service needs of its application.
struct VSQLServiceHost {
    // The engine base the sessions run on (retained for the caller; null:
    // none is open).
    std::function<ovak::CDB8ZBase*()> fRetainBase;
    // A name and password login: the user's ID, or false.
    std::function<bool(const ovak::VString& inUser, const ovak::VString& inPassword, uint32_t& outUserID)> fCheckLogin;
    // Whether the database gives free access (it has no passwords): a login
    // then needs no TLS, as it carries no secret (null: never).
    std::function<bool()> fIsFreeAccess;
    // The server user's live session from that peer address: its login user
    // name and ID, or false.
    std::function<bool(const ovak::VUUID& inServerUser, const std::string& inPeerIP, ovak::VString& outUserName,
                       uint32_t& outUserID)>
        fCheckLiveSession;
    // Commands of a client to start or stop the SQL server (the service itself).
    std::function<ovak::VError()> fStartServer;
    std::function<ovak::VError()> fStopServer;
};

class VSQLService {
public:
    VSQLService();
    ~VSQLService();
    VSQLService(const VSQLService&) = delete;
    VSQLService& operator=(const VSQLService&) = delete;

    void SetHost(const VSQLServiceHost& inHost);
    // Starts listening; SQLS 1007 without the component, SQCO 2 when TLS
    // is asked for without a usable certificate and key, SQCO 1 when the
    // port cannot be bound. Starting a running service changes nothing.
    [[nodiscard]] ovak::VError Start(const VSQLServiceSettings& inSettings);
    // Stops listening, ends every connection and closes its session.
    void Stop();
    // Stop from one of the service's own workers: runs on a thread of its own.
    void StopSoon();
    bool IsRunning() const;
    int32_t GetPort() const;
    // When the service last started (VTime's stamp; 0 while stopped), and
    // how many connections it serves now.
    int64_t GetStartStamp() const { return fStartStamp.load(); }
    int32_t CountConnections() const;
    // How many connections wait for their login.
    size_t CountConnectionsWithoutLogin() const;
    // Ends the connections that a server user's remote client opened to its
    // own server's SQL engine (the user left the server); their sessions
    // close with them.
    void CloseServerUserConnections(const ovak::VUUID& inServerUser);
    const VSQLServiceSettings& GetSettings() const { return fSettings; }
    // Posted when the service starts listening and when it stops.
    ovak::VSignalT_0& GetSignal_DidStart() { return fDidStart; }
    ovak::VSignalT_0& GetSignal_DidStop() { return fDidStop; }

private:
    void _Serve(std::unique_ptr<ovak::VTCPEndPoint> inEndPoint);
    // inSecure: the connection speaks TLS.
    // inGiveUp: the connection went while its check waits.
    bool _Login(ovak::VTCPEndPoint& ioEndPoint, const std::string& inPayload, bool inSecure, uint32_t& outUserID,
                ovak::VUUID& outServerUser, const std::function<bool()>& inGiveUp);

    mutable std::recursive_mutex fLock;
    VSQLServiceSettings fSettings;
    VSQLServiceHost fHost;
    std::unique_ptr<ovak::VTCPConnectionListener> fListener;
    ::ssl_ctx_st* fTLSContext = nullptr;
    std::thread fStopper;
    std::atomic<int64_t> fStartStamp{0};
    mutable std::mutex fEndPointsLock;
    std::vector<ovak::VTCPEndPoint*> fEndPoints;
    // The connections that have not logged in yet (made with the service).
    std::unique_ptr<ovak::VPreLoginGate> fGate;
    // The server user of each connection on the local road.
    std::vector<std::pair<ovak::VTCPEndPoint*, ovak::VUUID>> fServerUsers;
    ovak::VSignalT_0 fDidStart{ovak::VSignal::ESM_Posted};
    ovak::VSignalT_0 fDidStop{ovak::VSignal::ESM_Posted};
};

// The application's one service.
VSQLService& GetSQLService();

}   // namespace sqlremote
