// The serving side: publishes a database to remote clients on a TCP port,
// queues each accepted socket as an incoming session, and serves each
// session on a task of its own (kind "DB8U", started by its session
// process): the greeting and client UUID exchange, the handshake (13),
// process connections (14), the service connection (15) and every further
// request kind through one dispatch table.
// Thread rule: the server lock guards the registry of users; the sessions
// lock guards the incoming queue; each session is served on a task of
// its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/server/V8ZServerUser.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VUUID.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

struct ssl_ctx_st;
class VDBLanguageRoot;

namespace ovak {

class CDB8ZRemoteSession;
class V8ZConnection;
class V8ZDatabase_application;
class V8ZServerClientCalls;
class V8ZUserLockManager;
class VDatabaseStartupParameters;
class VShutdownAgent;
class VSecurityManager;
class VFile;
class VTCPConnectionListener;
class VWorkerPool;
class VPreLoginGate;
class VTCPEndPoint;
class VTask;

// What the server tells its clients of the database it serves.
struct V8ZServedDatabase {
    VString fName;
    VUUID fUUID;
    VString fStructureFileName;
    VString fDataFileName;
    bool fStructureWritable = false;
    bool fDataWritable = true;
    // The full paths of the files (for the server's own answers).
    VFilePath fStructurePath;
    VFilePath fDataPath;
    // The packed project the clients receive (empty: none): the served
    // archive when it holds the project alone, else one the server packs
    // of its project into its cache folder (server_PackClientProject).
    VFilePath fClientProjectPath;
    // The engine base the clients' engine requests are served on (null:
    // none is served).
    VRefPtr<CDB8ZBase> fBase;
    // How the host opened it (null: unknown): a relaunch opens it so again.
    VRefPtr<VDatabaseStartupParameters> fParameters;
    // The setting "use_legacy_network_layer": the server publishes on the
    // legacy network component.
    bool fUseLegacyNetworkLayer = false;
    // The database the host opened, described.
    static V8ZServedDatabase FromHostDatabase(V8ZDatabase_application& inDatabase);
};

// Makes the packed project the clients of the database receive: a served
// packed project that holds nothing but its project is sent as it is; one
// that holds more (its data file, backups, logs) is packed again without
// them, and a served project folder is packed, each into the server's own
// folder of the product's cache ("Served/<name>-<digest of its path>/"), never beside
// the user's files. A served project folder is then named to the clients
// by its packed project's name. A binary structure gets none. False, with
// the reason, when the packing failed: clients then get no project.
[[nodiscard]] bool server_PackClientProject(V8ZServedDatabase& ioServed, std::string& outError);

// A folder of the server's own folder in the product's cache for the
// database of that structure (created with inCreate; null when there is no
// cache folder): where the server keeps what it makes for its clients.
VFolder* server_RetainServedCacheFolder(const VFilePath& inStructure, const char* inName, bool inCreate);

// The largest request body the server reads; a longer one closes the session.
constexpr uint32_t kServerMaxRequestBody = 64u * 1024u * 1024u;
// Before its login a connection sends only handshake-sized bodies (the
// client's bag, a login, the name of a file to fetch): a longer one closes
// the session before any of it is read, and the bodies read before a login
// hold at most this much memory over all connections together.
constexpr uint32_t kServerMaxPreLoginBody = 64u * 1024u;
constexpr uint64_t kServerPreLoginBodiesInFlight = 8u * 1024u * 1024u;
// Connections without a login: closed after the login time-out (the
// greeting's 30 s by default), at most this many from one address and in
// all (past them the oldest goes, so that a newcomer always gets in).
constexpr int32_t kServerDefaultLoginTimeOutMs = 30000;
constexpr size_t kServerPreLoginPerAddress = 32;
constexpr size_t kServerPreLoginTotal = 256;
// Sessions past the login (each a descriptor and a thread of the server):
// at most this many from one address and in all by default. The total is
// also kept below what the process's descriptor and thread limits leave
// once a reserve for connections still logging in (the gate's total) and
// the server's own files is set aside, so that a newcomer always finds a
// descriptor and a thread for its login.
constexpr size_t kServerDefaultSessionsPerAddress = 128;
constexpr size_t kServerDefaultSessions = 1000;
constexpr size_t kServerReservedDescriptors = kServerPreLoginTotal + 256;

class V8ZServer;

// Resume statuses of a parked task: "PSTP" and a number.
constexpr uint64_t MakePostponeStatus(uint32_t inNumber) { return (uint64_t(FourCC("PSTP")) << 32) | inNumber; }
constexpr uint64_t kPostponeStatus_Waiting = MakePostponeStatus(1);
constexpr uint64_t kPostponeStatus_End = MakePostponeStatus(2);
constexpr uint64_t kPostponeStatus_MessagePending = MakePostponeStatus(3);

// One session of a client waiting while the client's connection is parked:
// created when the session answers a postpone request (97, or 98 from a
// client going to sleep), removed when the session resumes. A resumption
// hands it the client's new socket, or ends it (status 2).
struct V8ZPostponedTask {
    VUUID fClientUUID;
    VUUID fConnectionUUID;    // which connection of the client comes back
    int32_t fTaskID = 0;      // the session's number
    bool fWakeFlag = false;   // a message resumption (status 3) wakes it
    uint64_t fCleared = 0;    // cleared at each resumption
    uint64_t fStatus = kPostponeStatus_Waiting;
    bool fWoken = false;
    VTCPEndPoint* fRestored = nullptr;   // handed over (owned until taken)
};

// One served connection, for the request handlers.
struct V8ZServerSession {
    V8ZServer* fServer = nullptr;
    V8ZConnection* fConnection = nullptr;
    int32_t fTaskID = 0;
    // The postpone request answered on this connection (0: none): the
    // session parks once the reply is written.
    int16_t fPostponeKind = 0;
    VRefPtr<V8ZServerUser> fUser;           // once known (handshake or process login)
    VRefPtr<V8ZServerTaskInfo> fTaskInfo;   // a process connection's
    bool fIsMainConnection = false;
    // The user's identity was checked on this connection (request 20).
    bool fIdentified = false;
    // The rest of a multi-part exchange (download chunks, upload chunks),
    // run once the reply is written; false closes the session.
    std::function<bool(V8ZConnection&)> fAfterReply;
    // The engine's side of this connection (its clients' base contexts),
    // made by the first engine request.
    std::shared_ptr<CDB8ZRemoteSession> fEngine;
    // The user the session's task is marked as serving (AddServedTaskID).
    VRefPtr<V8ZServerUser> fServedUser;
    // The connection's place among those without a login (0: none, or it
    // logged in), and whether the gate closed it.
    uint64_t fGateTicket = 0;
    std::shared_ptr<std::atomic<bool>> fClosedByGate;
    // The connection's place among the sessions past the login (0: not
    // one of them).
    uint64_t fAdmission = 0;
};

// The kind of the tasks that serve the sessions (the engine's user tasks).
constexpr OsType kServerSessionTaskKind = FourCC("DB8U");

// A request handler: reads the body, fills the reply; answers the reply
// status (0, or a status error). A handler that returns kCloseSession ends
// the session without a reply.
constexpr int16_t kCloseSession = 1;
// A status -10005 answer for a handler: the code and one described error.
int16_t server_Fail(VStream& outReply, VError inCode, const VString& inMessage);
inline int16_t server_Fail(VStream& outReply, VError inCode, const char* inMessage)
{
    return server_Fail(outReply, inCode, VString(inMessage));
}

// How often a client of the current layer sends its keep-alive on its
// service connection (ms) for a session time-out: a quarter of it.
int32_t server_KeepAlivePeriod(int32_t inSessionTimeOutMs);

// How many sessions past the login the process's limits leave room for:
// its descriptors and threads less the reserve for logins and files.
size_t server_SessionCapacity();

// Whether the session's user had its password checked on it (the identity
// request or a process login), or the users give free access.
bool server_HasLoggedIn(V8ZServerSession& ioSession);
// A password check of the session's peer (a process login, the identity
// request), slowed down as the password commands are, per user and per
// address (platform/ipc/VLoginTempo.h): the turn is taken before the check
// (false: none came in time, or the connection went; refuse), and the
// check's end given after it. A failure is written to the server's log with
// the user's name and the peer's address, and its answer may wait.
[[nodiscard]] bool server_TakeLoginTurn(V8ZServerSession& ioSession, const VString& inUserName);
void server_LoginChecked(V8ZServerSession& ioSession, const VString& inUserName, bool inSucceeded);
// The request kinds a connection may make before its login: the handshake
// and the logins themselves (a process login, the user's identity, the
// users document a login is chosen from), and the listing and download of
// the packed project and the shared folders a client mirrors while it opens
// (their handlers refuse any other folder before the login).
bool server_MayServeBeforeLogin(int16_t inKind);
// What the dispatch asks of every other kind: the session's own login, or,
// on a client's main connection, a login of that client's user.
bool server_ConnectionHasLoggedIn(V8ZServerSession& ioSession);

using V8ZRequestHandler = std::function<int16_t(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)>;

class V8ZServer {
public:
    V8ZServer();
    ~V8ZServer();
    V8ZServer(const V8ZServer&) = delete;
    V8ZServer& operator=(const V8ZServer&) = delete;

    void SetDatabase(const V8ZServedDatabase& inDatabase) { fDatabase = inDatabase; }
    // The methods the clients' "Execute on server" requests start (not
    // owned; the host's root, kept by the host while it serves; null: none).
    void SetLanguageRoot(VDBLanguageRoot* inRoot) { fLanguageRoot.store(inRoot); }
    VDBLanguageRoot* GetLanguageRoot() const { return fLanguageRoot.load(); }
    const V8ZServedDatabase& GetDatabase() const { return fDatabase; }
    // The address and port to listen on (port 0: a free one, see GetPort
    // once published).
    void SetListenAddress(const VString& inIP, int32_t inPort);
    int32_t GetPort() const { return fPort; }
    // The workers that take the accepted sockets (none before the first
    // publication).
    VWorkerPool* GetWorkerPool() const { return fWorkerPool.get(); }
    // TLS on every client connection, over the PEM files given.
    void SetSSLCertificateAndKeyPaths(const VString& inCertificatePath, const VString& inKeyPath);
    void SetUseSSL(bool inUseSSL) { fUseSSL.store(inUseSSL); }
    // The built client application this server expects (its current
    // version and the range it accepts), told to clients at the handshake;
    // a highest version of 0 offers no client upgrade.
    void SetBuiltClientVersions(uint32_t inCurrent, uint32_t inLowest, uint32_t inHighest)
    {
        fBuiltClientVersions[0] = inCurrent;
        fBuiltClientVersions[1] = inLowest;
        fBuiltClientVersions[2] = inHighest;
    }
    bool UsesSSL() const { return fUseSSL.load(); }
    // How long a client may leave the server waiting: a reply or a message
    // it does not take, or a connection whose peer no longer answers the
    // system's keep-alive probes, ends its session after this many
    // milliseconds (a main connection's end detaches its user and frees its
    // locks). So does a client that sends no request and no keep-alive on
    // any of its connections for this long, and a request header begun and
    // left unfinished. Set before publishing; the default is one minute.
    void SetSessionTimeOut(int32_t inMilliseconds);
    int32_t GetSessionTimeOut() const { return fSessionTimeOutMs.load(); }
    // How long a connection may go without its handshake and login (the
    // greeting, the UUID exchange and the login together) before the server
    // closes it; the default is the greeting's 30 s.
    void SetLoginTimeOut(int32_t inMilliseconds);
    int32_t GetLoginTimeOut() const;
    // The most connections without a login from one address and in all.
    void SetPreLoginLimits(size_t inPerAddress, size_t inTotal);
    // The most sessions past the login from one address and in all (the
    // total kept within server_SessionCapacity). A session over the limit
    // of its address is refused; over the total, the oldest client of the
    // address that holds the most sessions goes when that address holds
    // more than the newcomer's would, else the newcomer is refused.
    void SetSessionLimits(size_t inPerAddress, size_t inTotal);
    // How many connections wait for their login, and how many the server
    // closed for their deadline or the limits.
    size_t CountConnectionsWithoutLogin() const;
    uint64_t CountClosedWithoutLogin() const;
    // Whether the session's connection is still open to its login (false
    // once the gate closed it for its deadline or a newcomer).
    bool IsSessionAdmitted(const V8ZServerSession& inSession) const;
    // The users a process connection logs in against (retained; null: the
    // open database's manager).
    void SetSecurityManager(VSecurityManager* inManager);
    // The users of the served database: the one set, else the installed one (retained; may be null).
    VSecurityManager* RetainSecurityManagerForRequests() const;

    // The design-object locks of the served database that the clients'
    // requests go to (retained; by default a table of the server's own).
    void SetUserLockManager(V8ZUserLockManager* inManager);
    V8ZUserLockManager* GetUserLockManager() const;
    // The clients registered for calls from other clients, and their calls.
    V8ZServerClientCalls& GetClientCalls() const { return *fClientCalls; }
    // Posts the bag to every attached user's box (except one, may be null).
    void BroadcastMessage(const VValueBag* inBag, const V8ZServerUser* inExcept);

    // Announces the end of the server: unpublished, then a "server_shutdown"
    // notice to every user. With seconds below 1 the server waits for its
    // clients to leave (no deadline), else the deadline is now plus the
    // seconds. The agent of the last request is kept.
    void Shutdown(int32_t inSeconds, const VString* inMessage, const VString* inClientMessage,
                  VDatabaseStartupParameters* inParameters, const VUUID* inLastUser);
    // A shutdown after which the host opens the same database again (with
    // a new data file: the swap is the opening's first operation). Nothing
    // without start-up parameters (or without the file); seconds null: the
    // server waits for its clients.
    void TryRelaunchDatabase(bool inFlag, const int32_t* inSeconds, const VString* inMessage);
    void TryRelaunchDatabaseWithNewDataFile(bool inFlag, const int32_t* inSeconds, const VFile* inNewDataFile,
                                            const VString* inMessage);
    // The agent of the last shutdown request (retained; null: none).
    VShutdownAgent* RetainShutdownAgent() const;
    // Cancels the shutdown in progress: the server is published again and
    // its users are told ("server_shutdown" with "canceled"); false when
    // none was in progress.
    bool CancelShutdown();
    // Drops one user at once: for reason 1 (or 3) a user with a service
    // connection is told "shutdown_now".
    void ShutdownUserNow(V8ZServerUser* inUser, int32_t inReason);
    // Ends every served connection of the user's client at once.
    void DisconnectUser(const V8ZServerUser* inUser);

    // Parked sessions: wakes the client's waiting sessions with the status
    // (with inOnlyFlagged, only those whose wake flag is set; a status 3
    // stops at the first record that is not waiting); 0.
    VError ResumeClient(const VUUID& inClientUUID, uint64_t inStatus, bool inOnlyFlagged);
    bool IsTaskPostponed(int32_t inTaskID) const;
    int32_t CountPostponedTasks() const;
    // How many parked sessions took a client's new socket since the start.
    int32_t CountRestoredSessions() const { return fRestoredSessions.load(); }
    // Detaches every user marked sleeping (collected first, then in order).
    void DetachAllSleepingUsers();

    // Server discovery: while published, with this option on or discovery
    // enabled for the process (SetBroadcastOption of the facade), the
    // server answers the clients' discovery queries with its name and TCP
    // port: on inUDPPort with this option (0: a free one, see
    // GetDiscoveryPort), else on the UDP port of its TCP port number.
    void SetBroadcastOption(bool inOn, int32_t inUDPPort);
    int32_t GetDiscoveryPort() const;

    // Publishes on the layer the database's setting chooses (kept in the
    // process's switch until the next publication). On the legacy layer the
    // component listens on the server's port (the component's own when 0)
    // and a pump of the server hands each new channel to the sessions.
    void Publish();
    [[nodiscard]] VError _Publish(const VString& inPublishingName);
    bool IsPublishedOnLegacyLayer() const { return fLegacyPump.joinable(); }
    // Opens or closes the process's discovery publication (server lock).
    void _StartDiscovery();
    void _StopDiscovery();
    void Unpublish();
    bool IsPublished() const;
    // Stops listening and ends every session (for the end of the server).
    void Stop();

    void AppendSession(V8ZConnection* inConnection);
    void RemoveClientSessions(const VUUID& inClientUUID);
    size_t CountIncomingSessions() const;

    // The registry.
    V8ZServerUser* RetainServerUserByUID(const VUUID& inUUID) const;
    V8ZServerUser* RetainServerUserByClientUUID(const VUUID& inClientUUID) const;
    // The attached user one of whose processes the toolbox task serves.
    V8ZServerUser* RetainServerUserByTask(int32_t inTaskID) const;
    void GetServerUsersUIDs(std::vector<VUUID>& outUUIDs, uint32_t inMinVersion) const;
    uint32_t GetNewUsersVersion() const;
    uint32_t GetRemovedUsersVersion() const;
    int32_t GetRemoteServerUsersCount() const;
    int32_t GetRemoteServerUsersSleepCount() const;
    bool HasOnlyOneServerUser(const VUUID& inUUID) const;
    // Adds a user stamped with the next new users version.
    void _AddServerUser(V8ZServerUser* inUser);
    void _DetachServerUser(V8ZServerUser* inUser);
    // How many sessions run TLS, and how many are served.
    int32_t CountSecureSessions() const;
    int32_t CountServedSessions() const;

    // The dispatch table of request kinds (the layer's own kinds are in it
    // from the start); a later registration replaces the earlier one.
    static void RegisterRequestHandler(int16_t inKind, V8ZRequestHandler inHandler);
    // Every kind the table serves, in increasing order.
    static std::vector<int16_t> GetRequestKinds();
    // The handler of a kind; empty when the table has none.
    static V8ZRequestHandler GetRequestHandler(int16_t inKind);

    // The session process's work for one accepted socket (the listener's
    // worker calls it): the allow/deny table, then the queue.
    void HandleAcceptedSocket(std::unique_ptr<VTCPEndPoint> inEndPoint);

private:
    void _SessionProcess();
    [[nodiscard]] VError _PublishLegacy(const VString& inPublishingName);
    void _UnpublishLegacy();
    void _LegacyPump();
    void _ServeSession(V8ZConnection* inConnection);
    bool _ExchangeClientUUID(V8ZConnection* inConnection);
    // A client's new socket for one of its parked sessions: handed over
    // (the calling session ends); false when no session waits for it.
    bool _HandOverRestoredConnection(V8ZConnection* inConnection);
    // Parks the session until the client comes back (true: the session
    // goes on with the new socket) or it is ended.
    bool _ParkSession(V8ZServerSession& ioSession);
    // Serves one request whose header was read; false ends the session.
    bool _ServeRequest(V8ZServerSession& ioSession, const uint8_t* inHeader);
    void _PushMessages(V8ZServerSession& ioSession);
    // Whether the client of the connection logged a user in on one of its
    // connections.
    bool _HasClientLoggedIn(V8ZConnection* inConnection);
    // The refusal the dispatch gives a kind on this session, decided from
    // the request's header alone (0: it is served).
    int16_t _Refusal(V8ZServerSession& ioSession, int16_t inKind, VStream& outReply);
    // Whether the session is past its login (the gate no longer holds it).
    static bool _IsPastLogin(V8ZServerSession& ioSession);
    // The gate's place of a connection accepted by the listener, moved to
    // its session (none on the legacy layer).
    void _TakeGateSlot(V8ZConnection* inConnection, V8ZServerSession& ioSession);
    // A client logged a user in: none of its connections waits for a login
    // any more (a main connection may stay idle once a process logged in).
    void _LeaveGateOfClient(const VUUID& inClientUUID);
    // The next request header of the session (false: the session ends): a
    // session of a client waits for it as long as the client is heard from
    // on one of its connections, and a header begun comes whole within the
    // session time-out.
    bool _ReadRequestHeader(V8ZServerSession& ioSession, uint8_t* outHeader);
    // A further connection of a known client proves it is the client's
    // (false: it is refused and closed, the client untouched).
    bool _CheckClientProof(V8ZConnection* inConnection, V8ZServerUser* inUser);
    // The session joins those past the login, within the limits (false:
    // refused).
    bool _AdmitPastLogin(V8ZServerSession& ioSession);
    void _LeavePastLogin(V8ZServerSession& ioSession);
    // Ends every connection of the client and its parked sessions.
    void _DropClient(const VUUID& inClientUUID);
    friend struct V8ZServerHandlers;

    V8ZServedDatabase fDatabase;
    std::atomic<VDBLanguageRoot*> fLanguageRoot{nullptr};
    mutable std::recursive_mutex fServerLock;
    bool fPublished = false;
    std::vector<VRefPtr<V8ZServerUser>> fUsers;
    std::map<std::string, VRefPtr<V8ZServerUser>> fUsersByClientUUID;   // by UUID text
    int32_t fRemoteUsersCount = 0;
    uint32_t fNewUsersVersion = 0;
    uint32_t fRemovedUsersVersion = 0;

    VString fListenIP;
    // Set when the server publishes (a cancelled shutdown publishes again,
    // on a session's thread) while the monitor reads it on another.
    std::atomic<int32_t> fPort{19813};
    // Made on the first publication and kept; declared before the listener,
    // which hands it its sockets.
    std::unique_ptr<VWorkerPool> fWorkerPool;
    std::unique_ptr<VTCPConnectionListener> fListener;
    std::thread fLegacyPump;   // while published on the legacy layer (server lock)
    std::atomic<bool> fLegacyPumpStop{false};
    bool fBroadcast = false;
    int32_t fDiscoveryPort = 0;
    bool fDiscoveryOwned = false;   // this server holds the process's publication (server lock)
    VString fCertificatePath;
    VString fKeyPath;
    std::atomic<bool> fUseSSL{false};   // set by the owner, read by the session tasks
    std::atomic<int32_t> fSessionTimeOutMs{60000};
    uint32_t fBuiltClientVersions[3] = {0, 0, 0};
    // Made once, under the server lock, and kept; read by the session tasks.
    std::atomic<::ssl_ctx_st*> fSSLContext{nullptr};
    mutable std::mutex fSecurityManagerLock;
    VRefPtr<VSecurityManager> fSecurityManager;   // under its lock: set by the owner, read by the sessions
    VRefPtr<VShutdownAgent> fShutdownAgent;   // under the server lock
    std::unique_ptr<V8ZServerClientCalls> fClientCalls;
    mutable std::mutex fLockManagerMutex;
    mutable VRefPtr<V8ZUserLockManager> fLockManager;

    // The connections without a login; made with the server, as they are
    // admitted before their sessions start.
    std::unique_ptr<VPreLoginGate> fGate;
    // The bytes of request bodies read before a login, over all sessions.
    std::atomic<uint64_t> fPreLoginBytes{0};

    mutable std::mutex fSessionsLock;
    struct GateSlot {
        uint64_t fTicket = 0;
        std::shared_ptr<std::atomic<bool>> fClosed;
    };
    std::map<V8ZConnection*, GateSlot> fGateTickets;      // accepted, their session not started
    std::multimap<std::string, uint64_t> fGateByClient;   // the served ones, by client UUID text
    std::condition_variable fSessionsEvent;
    std::deque<V8ZConnection*> fIncomingSessions;   // each retained
    bool fStopping = false;
    std::thread fSessionProcess;
    struct SessionThread {
        VRefPtr<VTask> fTask;
        std::shared_ptr<std::atomic<bool>> fDone;
    };
    std::vector<SessionThread> fSessionThreads;   // dropped once done, as sessions come
    std::vector<V8ZConnection*> fServed;          // each retained while served
    struct PastLogin {
        std::string fAddress;
        VUUID fClientUUID;
    };
    std::map<uint64_t, PastLogin> fPastLogin;   // by admission, so oldest first
    std::map<std::string, size_t> fPastLoginByAddress;
    uint64_t fNextAdmission = 0;
    size_t fSessionsPerAddress = kServerDefaultSessionsPerAddress;
    size_t fSessionsTotal = kServerDefaultSessions;
    std::atomic<int32_t> fSecureSessions{0};
    std::atomic<int32_t> fNextTaskID{0};
    std::atomic<int32_t> fRestoredSessions{0};
    // The postponed-task list has its own lock, so that a message post can
    // wake a client while the users are being enumerated.
    mutable std::mutex fPostponedLock;
    std::condition_variable fPostponedEvent;   // with fPostponedLock
    std::vector<std::shared_ptr<V8ZPostponedTask>> fPostponedTasks;
    bool fEndingPostponed = false;   // under fPostponedLock: the server stops
};

// The server of the serving application, which the administration commands
// act on (not owned; null: the application does not serve).
void clientserver_SetApplicationServer(V8ZServer* inServer);
V8ZServer* clientserver_GetApplicationServer();
// Registers the server administration commands.
void clientserver_InstallServerCommands();
// What the administration window command asks of the application, whose
// window lives above this layer: whether the current user of a remote
// client may administer its server, and the window opened (a display
// exists). Without them a remote client is refused and nothing opens.
struct VAdministrationWindowHooks {
    bool (*fMayAdminister)() = nullptr;
    void (*fOpen)(bool inRemote) = nullptr;
};
void clientserver_SetAdministrationWindowHooks(const VAdministrationWindowHooks& inHooks);

}   // namespace ovak
