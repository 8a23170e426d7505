// The serving side (see V8ZServer.h).
#include "clientserver/server/V8ZServer.h"

#include "clientserver/detail/V8ZBackupRequests.h"
#include "clientserver/server/detail/V8ZServerEngineRequests.h"
#include "clientserver/server/detail/V8ZServerFileRequests.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZErrorBag.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/Network/NC/COMMON/detail/CommPB.h"
#include "clientserver/detail/V8ZLegacyChannel.h"
#include "clientserver/detail/VLegacyNetComponent.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/VRequestLogger.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/server/detail/V8ZServerClientCalls.h"
#include "clientserver/server/detail/V8ZServerLockRequests.h"
#include "clientserver/server/detail/V8ZServerProcessRequests.h"
#include "clientserver/server/V8ZServerUsersRequests.h"
#include "clientserver/server/VShutdownAgent.h"
#include "database/V8ZUserLockManager.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VLoginTempo.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/network/VPreLoginGate.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VWorkerPool.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/security/VSecurityLibrary.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"

namespace ovak {

namespace {

// Time-out of the greeting exchange, before the client has a user.
constexpr int32_t kSessionExchangeMs = 30000;
// The connect result of a client whose version does not match and that is
// offered no upgrade.
constexpr int16_t kServerRefusedClientVersion = -10004;
// The shortest session time-out: below it ordinary latency would drop clients.
constexpr int32_t kMinSessionTimeOutMs = 1000;
// How long a service connection's session waits for messages before it
// looks whether the client is still there.
constexpr int32_t kPushWaitMs = 100;
// The longest UUID text a client may send (the text form is 32 hex digits).
constexpr uint32_t kMaxUUIDText = 64;
constexpr size_t kUUIDTextSize = 32;

std::mutex sHandlersMutex;
std::map<int16_t, V8ZRequestHandler>& server_Handlers()
{
    static std::map<int16_t, V8ZRequestHandler> sHandlers;
    return sHandlers;
}

std::string server_UUIDText(const VUUID& inUUID)
{
    VString text;
    inUUID.GetString(text);
    return text.ToStdString();
}

VError server_Answer(V8ZConnection* inConnection, int16_t inStatus, const VPtrStream& inBody, int32_t inTimeoutMs)
{
    std::vector<uint8_t> bytes(kRequestHeaderSize + inBody.GetDataSize());
    const uint32_t length = uint32_t(inBody.GetDataSize());
    std::memcpy(bytes.data(), &inStatus, 2);
    std::memcpy(bytes.data() + 2, &length, 4);
    if (length > 0)
        std::memcpy(bytes.data() + kRequestHeaderSize, inBody.GetDataPtr(), length);
    return inConnection->WriteExactly(bytes.data(), uint32_t(bytes.size()), inTimeoutMs);
}

// Keep-alive probes on an accepted socket, so that a peer whose machine no
// longer answers is found out even while its client sends nothing: the
// first probe after half the time-out, and the connection ends once the
// time-out passes without an acknowledgement (of probes or of data sent).
void server_SetKeepAlive(int inFD, int32_t inTimeoutMs)
{
    if (inFD < 0)
        return;
    const int on = 1;
    const int idle = std::max(1, inTimeoutMs / 2000);
    const int interval = std::max(1, inTimeoutMs / 6000);
    const int count = 3;
    const unsigned int userTimeout = unsigned(inTimeoutMs);
    // A socket that refuses an option keeps the write time-outs: harmless.
    (void)::setsockopt(inFD, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    (void)::setsockopt(inFD, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    (void)::setsockopt(inFD, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    (void)::setsockopt(inFD, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    (void)::setsockopt(inFD, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
}

}   // namespace

int32_t server_KeepAlivePeriod(int32_t inSessionTimeOutMs)
{
    // Four keep-alives fit in a time-out: one late or lost on the way
    // does not drop a client that is alive.
    return std::max(kMinSessionTimeOutMs / 4, inSessionTimeOutMs / 4);
}

int16_t server_Fail(VStream& outReply, VError inCode, const VString& inMessage)
{
    (void)outReply.PutLong8(int64_t(inCode));
    auto bag = AdoptRef(new VValueBag());
    V8ZErrorBag_Add(*bag, inCode, inMessage);
    (void)bag->WriteToStream(&outReply);
    return kReplyStatus_ErrorWithBag;
}

V8ZServedDatabase V8ZServedDatabase::FromHostDatabase(V8ZDatabase_application& inDatabase)
{
    V8ZServedDatabase served;
    inDatabase.GetName(served.fName, true);
    served.fUUID = inDatabase.GetDatabaseUUID();
    if (VFile* structure = inDatabase.GetStructureFile()) {
        structure->GetName(served.fStructureFileName);
        served.fStructurePath = structure->GetPath();
        // Until server_PackClientProject says otherwise, a packed project
        // travels as it is.
        if (served.fStructurePath.MatchExtension(VString("8ZZ")))
            served.fClientProjectPath = served.fStructurePath;
    }
    if (VFile* data = inDatabase.GetDataFile()) {
        data->GetName(served.fDataFileName);
        served.fDataPath = data->GetPath();
    }
    served.fStructureWritable = false;
    served.fDataWritable = true;
    served.fBase = inDatabase.GetDB8ZBase();
    served.fParameters = inDatabase.GetStartupParameters();
    if (inDatabase.GetDatabaseSettings() != nullptr)
        served.fUseLegacyNetworkLayer =
            inDatabase.GetDatabaseSettings()->GetValue(SettingsServer::use_legacy_network_layer);
    return served;
}

// The component the request lines of the served requests carry.
constexpr uint32_t kRequestLogComponent = (uint32_t('s') << 24) | (uint32_t('r') << 16) | (uint32_t('v') << 8) | 'r';

// The layer's own request kinds.
struct V8ZServerHandlers {
    static int16_t Handshake(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
    {
        V8ZServer& server = *ioSession.fServer;
        if (ioSession.fUser)
            return server_Fail(outReply, Make8ZLanguageError(-1), "The handshake was made on this connection.");
        auto client = AdoptRef(new VValueBag());
        if (client->ReadFromStream(&inBody) != VE_OK)
            return kCloseSession;
        // A client of a version this server does not serve gets no user: it
        // is refused as a client refuses a server of another version, with
        // no upgrade offered. A bag without a version is of version 0.
        int32_t version = 0;
        (void)client->GetLong(StPackedDictionaryKey(ClientInfoBagKeys::client_version), version);
        if (VersionLess(uint32_t(version), xxminnum) || VersionLess(xxmaxnum, uint32_t(version))) {
            char text[96];
            std::snprintf(text, sizeof text, "This server does not serve clients of version %08X.",
                          unsigned(uint32_t(version)));
            LogNetMessage(VString(text), ioSession.fConnection, nullptr, 4);
            return server_Fail(outReply, Make8ZLanguageError(kServerRefusedClientVersion), VString(text));
        }
        VString peer;
        ioSession.fConnection->GetPeerIP(peer);
        // The address the server saw, not the one the client claims.
        (void)client->SetString(StPackedDictionaryKey(ClientInfoBagKeys::host_ip), peer);
        auto user = AdoptRef(new V8ZServerUser(&server, ioSession.fConnection, client.Get()));
        VString loginName;
        (void)client->GetString(StPackedDictionaryKey(ClientInfoBagKeys::user_name), loginName);
        server._AddServerUser(user.Get());
        ioSession.fUser = user;
        ioSession.fIsMainConnection = true;

        const V8ZServedDatabase& db = server.GetDatabase();
        VValueBag info;
        auto key = [](const char* inName) { return StPackedDictionaryKey(inName); };
        (void)info.SetString(key(ServerInfoBagKeys::database_name), db.fName);
        (void)info.SetString(key(ServerInfoBagKeys::database_uuid), VString(server_UUIDText(db.fUUID).c_str()));
        (void)info.SetString(key(ServerInfoBagKeys::structure_file_name), db.fStructureFileName);
        (void)info.SetString(key(ServerInfoBagKeys::data_file_name), db.fDataFileName);
        (void)info.SetBool(key(ServerInfoBagKeys::is_structure_writable), db.fStructureWritable);
        (void)info.SetBool(key(ServerInfoBagKeys::is_data_writable), db.fDataWritable);
        (void)info.SetLong8(key(ServerInfoBagKeys::min_client_version), int64_t(xxminnum));
        (void)info.SetLong8(key(ServerInfoBagKeys::max_client_version), int64_t(xxmaxnum));
        if (server.fBuiltClientVersions[2] != 0) {
            (void)info.SetLong8(key(ServerInfoBagKeys::base_version), int64_t(server.fBuiltClientVersions[0]));
            (void)info.SetLong8(key(ServerInfoBagKeys::min_base_version), int64_t(server.fBuiltClientVersions[1]));
            (void)info.SetLong8(key(ServerInfoBagKeys::max_base_version), int64_t(server.fBuiltClientVersions[2]));
        }
        (void)info.SetBool(key(ServerInfoBagKeys::small_endian), std::endian::native == std::endian::little);
        (void)info.SetLong8(key(ServerInfoBagKeys::time), VTime::Now().GetStamp());
        (void)info.SetLong(key(ServerInfoBagKeys::server_maintenance_mode), 0);
        (void)info.SetString(key(ServerInfoBagKeys::server_user_uuid),
                             VString(server_UUIDText(user->GetUserUUID()).c_str()));
        // A legacy channel is secured by the component when it opens, or never.
        (void)info.SetBool(key(ServerInfoBagKeys::use_ssl), server.UsesSSL() && !ioSession.fConnection->IsLegacy());
        // The legacy component keeps its own keep-alives; a client of the
        // current layer sends one on its service connection this often, and
        // one that stays silent for the session time-out is dropped.
        if (!ioSession.fConnection->IsLegacy())
            (void)info.SetLong(key(ServerInfoBagKeys::keep_alive_ms),
                               server_KeepAlivePeriod(server.GetSessionTimeOut()));
        (void)info.SetBool(key(ServerInfoBagKeys::is_structure_data_same_location), true);
        // The clients' packed project: the client fetches it (folder kind
        // 3) when its copy differs from this description.
        if (!db.fClientProjectPath.IsEmpty()) {
            VFile structure(db.fClientProjectPath);
            if (structure.Exists()) {
                auto element = AdoptRef(new VValueBag());
                VRemoteFileInfo(&structure).SaveToBag(*element);
                (void)info.AddElement(key(ServerInfoBagKeys::structure_file_info), element.Get());
            }
        }
        return info.WriteToStream(&outReply) == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
    }

    static int16_t OpenProcessConnection(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
    {
        V8ZServer& server = *ioSession.fServer;
        VString taskName, userName, digest, processText;
        if (inBody.GetString(taskName) != VE_OK || inBody.GetString(userName) != VE_OK ||
            inBody.GetString(digest) != VE_OK || inBody.GetString(processText) != VE_OK)
            return kCloseSession;
        if (ioSession.fTaskInfo)
            return server_Fail(outReply, Make8ZLanguageError(-1), "The process is already logged in.");
        // The peer: a client that made its handshake on its main connection.
        VRefPtr<V8ZServerUser> user(server.RetainServerUserByClientUUID(ioSession.fConnection->GetClientUUID()), false);
        if (!user)
            return server_Fail(outReply, Make8ZLanguageError(-1), "Unknown client.");
        if (server.UsesSSL() && !ioSession.fConnection->IsSecure())
            return kCloseSession;
        // The login: the user's name and password digest against the users.
        VRefPtr<VSecurityManager> manager(server.RetainSecurityManagerForRequests(), false);
        if (!manager)
            return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                               "The server has no users to log in.");
        VSecurityManager::ETokenError why = VSecurityManager::eTokenError_None;
        if (!server_TakeLoginTurn(ioSession, userName))
            return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                               "Too many failed logins: try again later.");
        VRefPtr<VSecurityToken> token(manager->RetainToken(userName, digest, true, &why), false);
        server_LoginChecked(ioSession, userName, bool(token));
        if (!token) {
            return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                               "The user name or password is not valid.");
        }
        VUUID processUUID;
        if (!processUUID.FromHexString(processText))
            return kCloseSession;
        auto info = AdoptRef(new V8ZServerTaskInfo(processUUID, taskName, ioSession.fConnection));
        user->AddTaskInfo(info.Get());
        user->SetLoginUserName(userName);
        ioSession.fUser = user;
        ioSession.fTaskInfo = info;
        return kReplyStatus_OK;
    }

    // The client's secret, for its main connection alone (over TLS when
    // the server uses it), once.
    static int16_t ClientSecret(V8ZServerSession& ioSession, VStream&, VStream& outReply)
    {
        if (!ioSession.fUser || !ioSession.fIsMainConnection)
            return server_Fail(outReply, Make8ZLanguageError(-1), "Only a client's main connection gets its secret.");
        if (ioSession.fServer->UsesSSL() && !ioSession.fConnection->IsLegacy() && !ioSession.fConnection->IsSecure())
            return kCloseSession;
        V8ZServerUser::Secret secret{};
        if (!ioSession.fUser->TakeSecretForClient(secret))
            return server_Fail(outReply, Make8ZLanguageError(-1), "The client's secret was given already.");
        const VError err = outReply.PutData(secret.data(), secret.size());
        OPENSSL_cleanse(secret.data(), secret.size());
        return err == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
    }

    // A proof on a connection of a client the server does not know proves
    // nothing and is needed for nothing (its client's user went meanwhile):
    // the connection is served as a stranger's. A known client's proof is
    // checked before its connection's first request.
    static int16_t ProveClient(V8ZServerSession&, VStream&, VStream&) { return kReplyStatus_OK; }

    static int16_t ServiceConnection(V8ZServerSession& ioSession, VStream&, VStream& outReply)
    {
        VRefPtr<V8ZServerUser> user(
            ioSession.fServer->RetainServerUserByClientUUID(ioSession.fConnection->GetClientUUID()), false);
        if (!user)
            return server_Fail(outReply, Make8ZLanguageError(-1), "Unknown client.");
        user->SetServiceConnection(ioSession.fConnection);
        // A client that registers its service connection is awake.
        user->SetSleeping(false);
        ioSession.fUser = user;
        LogNetMessage(VString("8Z server, service connection registered"), ioSession.fConnection, nullptr, 4);
        return kReplyStatus_OK;
    }

    // 97 and 98: the client parks this connection once answered; 98 comes
    // from a client going to sleep, whose messages then wait in its box.
    static int16_t Postpone(V8ZServerSession& ioSession, int16_t inKind)
    {
        if (!ioSession.fUser)   // the dispatch lets only known sessions come here
            return kCloseSession;
        if (inKind == kRequest_PostponeSleeping)
            ioSession.fUser->SetSleeping(true);
        ioSession.fUser->SetPostponed(true);
        ioSession.fPostponeKind = inKind;
        return kReplyStatus_OK;
    }

    static int16_t ServerTime(V8ZServerSession&, VStream&, VStream& outReply)
    {
        (void)outReply.PutLong8(VTime::Now().GetStamp());
        return kReplyStatus_OK;
    }

    // A client asks the server to restart: the Designer or the
    // Administrator only. The bag says how to stop ("timeout" in seconds,
    // absent: once the users left; "message"), the opening mode of the
    // next opening ("structure_opening_mode") and may name the last user;
    // the shutdown is announced with the start-up parameters of the served
    // database cloned for the restart.
    static int16_t RestartServer(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
    {
        if (!server_IsDesignerOrAdministrator(ioSession))
            return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                               "Only the Designer or the Administrator may restart the server.");
        VValueBag bag;
        {
            StErrorDrop quiet;
            if (bag.ReadFromStream(&inBody) != VE_OK)
                return server_Fail(outReply, Make8ZLanguageError(-1), "The restart settings cannot be read.");
        }
        V8ZServer* server = ioSession.fServer;
        const VRefPtr<VDatabaseStartupParameters>& current = server->GetDatabase().fParameters;
        if (!current)
            return server_Fail(outReply, Make8ZLanguageError(-1), "The served database cannot be opened again.");
        VRefPtr<VDatabaseStartupParameters> restart(current->CloneForRestart(), false);
        if (!restart)
            return server_Fail(outReply, Make8ZLanguageError(-1), "The served database cannot be opened again.");
        int32_t mode = 0;
        if (bag.GetLong(StPackedDictionaryKey("structure_opening_mode"), mode) && (mode == 1 || mode == 2))
            restart->SetStructureOpeningMode(mode);
        int32_t seconds = 0;
        (void)bag.GetLong(StPackedDictionaryKey("timeout"), seconds);
        VString message;
        const bool hasMessage = bag.GetString(StPackedDictionaryKey("message"), message);
        VUUID lastUser;
        const bool hasLastUser = bag.GetAttribute(StPackedDictionaryKey("last_user_uuid"), lastUser);
        // A data file to restart on (a compaction's copy): only an existing
        // file inside the folder of the served data file.
        VString newDataFile;
        if (bag.GetString(StPackedDictionaryKey("new_data_file_path"), newDataFile) && !newDataFile.IsEmpty()) {
            VFilePath folder;
            VFilePath candidate(newDataFile);
            candidate.Normalize();
            const VFile file(candidate);
            if (!server->GetDatabase().fDataPath.GetFolder(folder) || !candidate.IsInside(folder, true) ||
                !file.Exists())
                return server_Fail(outReply, Make8ZLanguageError(-1),
                                   "The new data file must lie beside the served data file.");
            VValueBag* extra = restart->GetExtraBag();
            (void)extra->SetString(StPackedDictionaryKey("which_operation"), VString("SwapDataFiles"));
            (void)extra->SetString(StPackedDictionaryKey("new_data_file"), candidate.GetPath());
        }
        server->Shutdown(seconds, hasMessage ? &message : nullptr, hasMessage ? &message : nullptr, restart.Get(),
                         hasLastUser ? &lastUser : nullptr);
        return kReplyStatus_OK;
    }

    // A client cancels the shutdown in progress (the Designer or the
    // Administrator only).
    static int16_t CancelShutdown(V8ZServerSession& ioSession, VStream&, VStream& outReply)
    {
        if (!server_IsDesignerOrAdministrator(ioSession))
            return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                               "Only the Designer or the Administrator may cancel the server's shutdown.");
        if (ioSession.fServer == nullptr || !ioSession.fServer->CancelShutdown())
            return server_Fail(outReply, Make8ZLanguageError(-1), "No shutdown is in progress.");
        return kReplyStatus_OK;
    }
};

V8ZServer::V8ZServer()
    : fListenIP(VNetAddress::GetAnyIP()), fClientCalls(std::make_unique<V8ZServerClientCalls>()),
      fGate(std::make_unique<VPreLoginGate>(kServerPreLoginPerAddress, kServerPreLoginTotal,
                                            kServerDefaultLoginTimeOutMs))
{
    static std::once_flag sRegistered;
    std::call_once(sRegistered, [] {
        RegisterRequestHandler(kRequest_Handshake, &V8ZServerHandlers::Handshake);
        RegisterRequestHandler(kRequest_OpenProcessConnection, &V8ZServerHandlers::OpenProcessConnection);
        RegisterRequestHandler(kRequest_ServiceConnection, &V8ZServerHandlers::ServiceConnection);
        RegisterRequestHandler(kRequest_ClientSecret, &V8ZServerHandlers::ClientSecret);
        RegisterRequestHandler(kRequest_ProveClient, &V8ZServerHandlers::ProveClient);
        RegisterRequestHandler(kRequest_ServerTime, &V8ZServerHandlers::ServerTime);
        RegisterRequestHandler(kServerRequest_RestartServer, &V8ZServerHandlers::RestartServer);
        RegisterRequestHandler(kServerRequest_CancelShutdown, &V8ZServerHandlers::CancelShutdown);
        // A client whose plug-ins are loaded says so; the server only answers.
        RegisterRequestHandler(kRequest_PluginsLoaded,
                               [](V8ZServerSession&, VStream&, VStream&) { return int16_t(kReplyStatus_OK); });
        for (const int16_t kind : {int16_t(kRequest_Postpone), int16_t(kRequest_PostponeSleeping)})
            RegisterRequestHandler(kind, [kind](V8ZServerSession& ioSession, VStream&, VStream&) {
                return V8ZServerHandlers::Postpone(ioSession, kind);
            });
        server_RegisterUsersRequestHandlers();
        server_RegisterLockRequestHandlers();
        server_RegisterFileRequestHandlers();
        server_RegisterProcessRequestHandlers();
        server_RegisterBackupRequestHandlers();
        server_RegisterEngineRequestHandlers();
        server_RegisterClientCallRequestHandlers();
    });
}

V8ZServer::~V8ZServer()
{
    Stop();
    VTCPEndPoint::FreeServerTLSContext(fSSLContext.load());
}

void V8ZServer::RegisterRequestHandler(int16_t inKind, V8ZRequestHandler inHandler)
{
    std::lock_guard<std::mutex> lock(sHandlersMutex);
    server_Handlers()[inKind] = std::move(inHandler);
}

std::vector<int16_t> V8ZServer::GetRequestKinds()
{
    std::lock_guard<std::mutex> lock(sHandlersMutex);
    std::vector<int16_t> kinds;
    for (const auto& [kind, handler] : server_Handlers())
        kinds.push_back(kind);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

void V8ZServer::SetListenAddress(const VString& inIP, int32_t inPort)
{
    fListenIP = inIP;
    fPort = inPort;
}

void V8ZServer::SetSSLCertificateAndKeyPaths(const VString& inCertificatePath, const VString& inKeyPath)
{
    fCertificatePath = inCertificatePath;
    fKeyPath = inKeyPath;
}

void V8ZServer::SetSecurityManager(VSecurityManager* inManager)
{
    VRefPtr<VSecurityManager> old;   // released outside the lock
    std::lock_guard<std::mutex> lock(fSecurityManagerLock);
    old = std::exchange(fSecurityManager, VRefPtr<VSecurityManager>(inManager));
}

void V8ZServer::SetUserLockManager(V8ZUserLockManager* inManager)
{
    std::lock_guard<std::mutex> lock(fLockManagerMutex);
    fLockManager = inManager;
}

V8ZUserLockManager* V8ZServer::GetUserLockManager() const
{
    std::lock_guard<std::mutex> lock(fLockManagerMutex);
    if (!fLockManager)
        fLockManager = AdoptRef<V8ZUserLockManager>(new V8ZUserLockManager_local(nullptr));
    return fLockManager.Get();
}

void V8ZServer::Shutdown(int32_t inSeconds, const VString* inMessage, const VString* inClientMessage,
                         VDatabaseStartupParameters* inParameters, const VUUID* inLastUser)
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    VTime deadline;
    if (inSeconds >= 1) {
        deadline = VTime::Now();
        deadline.AddSeconds(inSeconds);
    }
    // A shutdown in one second does not wait for clients that sleep.
    if (inSeconds == 1)
        DetachAllSleepingUsers();
    Unpublish();
    fShutdownAgent = AdoptRef(
        VShutdownAgent::CreateAndBroadcast(this, deadline, inMessage, inClientMessage, inParameters, inLastUser));
}

void V8ZServer::TryRelaunchDatabase(bool, const int32_t* inSeconds, const VString* inMessage)
{
    if (!fDatabase.fParameters)
        return;
    VRefPtr<VDatabaseStartupParameters> restart(fDatabase.fParameters->CloneForRestart(), false);
    Shutdown(inSeconds != nullptr ? *inSeconds : 0, inMessage, inMessage, restart.Get(), nullptr);
}

void V8ZServer::TryRelaunchDatabaseWithNewDataFile(bool, const int32_t* inSeconds, const VFile* inNewDataFile,
                                                   const VString* inMessage)
{
    if (inNewDataFile == nullptr || !fDatabase.fParameters)
        return;
    VRefPtr<VDatabaseStartupParameters> restart(fDatabase.fParameters->CloneForRestart(), false);
    if (restart) {
        VValueBag* extra = restart->GetExtraBag();
        const VString path = inNewDataFile->GetPath().GetPath();
        (void)extra->SetString(StPackedDictionaryKey("which_operation"), VString("SwapDataFiles"));
        (void)extra->SetString(StPackedDictionaryKey("new_data_file"), path);
    }
    Shutdown(inSeconds != nullptr ? *inSeconds : 0, inMessage, inMessage, restart.Get(), nullptr);
}

bool V8ZServer::CancelShutdown()
{
    {
        std::lock_guard<std::recursive_mutex> lock(fServerLock);
        if (!fShutdownAgent)
            return false;
        fShutdownAgent = nullptr;
    }
    Publish();
    auto notice = AdoptRef(new VValueBag());   // the messages hold it
    (void)notice->SetString(StPackedDictionaryKey("kind"), VString("server_shutdown"));
    (void)notice->SetBool(StPackedDictionaryKey("canceled"), true);
    BroadcastMessage(notice.Get(), nullptr);
    return true;
}

VShutdownAgent* V8ZServer::RetainShutdownAgent() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return RetainRefCountable(fShutdownAgent.Get());
}

void V8ZServer::ShutdownUserNow(V8ZServerUser* inUser, int32_t inReason)
{
    if (inUser == nullptr)
        return;
    if (inUser->IsSleeping()) {
        inUser->DisconnectUserWhileSleeping();
        return;
    }
    if (inReason == eDisconnection_None && inUser->GetServiceConnection() != nullptr)
        return;
    LogNetMessage(VString("8Z server, shutdown user now"), nullptr, nullptr, 4);
    inUser->ResumeAndKillAllPostponedTasks();
    if ((inReason == 1 || inReason == 3) && inUser->GetServiceConnection() != nullptr) {
        auto notice = AdoptRef(new VValueBag());
        (void)notice->SetString(StPackedDictionaryKey("kind"), VString("server_shutdown"));
        (void)notice->SetBool(StPackedDictionaryKey("shutdown_now"), true);
        (void)notice->SetLong(StPackedDictionaryKey("user_count"), GetRemoteServerUsersCount());
        inUser->PostMessage(notice.Get());
    }
}

void V8ZServer::BroadcastMessage(const VValueBag* inBag, const V8ZServerUser* inExcept)
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    for (const auto& user : fUsers)
        if (user.Get() != inExcept && user->IsAttached())
            user->PostMessage(inBag);
}

VSecurityManager* V8ZServer::RetainSecurityManagerForRequests() const
{
    {
        std::lock_guard<std::mutex> lock(fSecurityManagerLock);
        if (fSecurityManager)
            return RetainRefCountable(fSecurityManager.Get());
    }
    return RetainSecurityManager();
}

void V8ZServer::DisconnectUser(const V8ZServerUser* inUser)
{
    if (inUser == nullptr)
        return;
    _DropClient(inUser->GetClientUUID());
}

void V8ZServer::_DropClient(const VUUID& inClientUUID)
{
    RemoveClientSessions(inClientUUID);
    (void)ResumeClient(inClientUUID, kPostponeStatus_End, false);
    std::lock_guard<std::mutex> lock(fSessionsLock);
    for (V8ZConnection* c : fServed)
        if (c->GetClientUUID() == inClientUUID)
            c->Abort();
}

size_t server_SessionCapacity()
{
    // Each session holds a descriptor and a thread; the reserve stays free
    // for connections still logging in and for the server's own files.
    size_t capacity = std::numeric_limits<size_t>::max();
    for (const int resource : {RLIMIT_NOFILE, RLIMIT_NPROC}) {
        struct rlimit limit {};
        if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            continue;
        const size_t current = size_t(limit.rlim_cur);
        capacity = std::min(capacity, current > kServerReservedDescriptors ? current - kServerReservedDescriptors : 1);
    }
    return std::max<size_t>(capacity, 1);
}

void V8ZServer::SetSessionLimits(size_t inPerAddress, size_t inTotal)
{
    std::lock_guard<std::mutex> lock(fSessionsLock);
    fSessionsPerAddress = std::max<size_t>(inPerAddress, 1);
    fSessionsTotal = std::max<size_t>(inTotal, 1);
}

bool V8ZServer::_AdmitPastLogin(V8ZServerSession& ioSession)
{
    VString peer;
    ioSession.fConnection->GetPeerIP(peer);
    const std::string address = peer.ToStdString();
    VUUID evicted;
    std::string refusedWhy;
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        const size_t mine = fPastLoginByAddress.count(address) != 0 ? fPastLoginByAddress[address] : 0;
        const size_t total = std::min(fSessionsTotal, server_SessionCapacity());
        if (mine + 1 > fSessionsPerAddress) {
            refusedWhy = "its address holds as many sessions as it may";
        } else if (fPastLogin.size() + 1 > total) {
            // The address holding the most gives its oldest client up, when
            // it holds more than the newcomer's address would.
            auto most = std::max_element(fPastLoginByAddress.begin(), fPastLoginByAddress.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
            if (most != fPastLoginByAddress.end() && most->second > mine + 1) {
                for (const auto& [admission, entry] : fPastLogin)
                    if (entry.fAddress == most->first) {
                        evicted = entry.fClientUUID;
                        break;
                    }
                // Its sessions no longer count, so that the next newcomer
                // does not pick the client that is already going.
                for (auto it = fPastLogin.begin(); it != fPastLogin.end();) {
                    if (it->second.fClientUUID != evicted) {
                        ++it;
                        continue;
                    }
                    auto count = fPastLoginByAddress.find(it->second.fAddress);
                    if (count != fPastLoginByAddress.end() && --count->second == 0)
                        fPastLoginByAddress.erase(count);
                    it = fPastLogin.erase(it);
                }
            } else {
                refusedWhy = "the server holds as many sessions as it may";
            }
        }
        if (refusedWhy.empty()) {
            ioSession.fAdmission = ++fNextAdmission;
            fPastLogin[ioSession.fAdmission] = PastLogin{address, ioSession.fConnection->GetClientUUID()};
            ++fPastLoginByAddress[address];
        }
    }
    if (!refusedWhy.empty()) {
        LogNetMessage(VString(("8Z server, session from " + address + " refused: " + refusedWhy).c_str()),
                      ioSession.fConnection, nullptr, 5);
        return false;
    }
    if (!evicted.IsNullUUID()) {
        LogNetMessage(VString("8Z server, the server is full: the oldest client of the address with the most "
                              "sessions was dropped"),
                      ioSession.fConnection, nullptr, 5);
        _DropClient(evicted);
    }
    return true;
}

void V8ZServer::_LeavePastLogin(V8ZServerSession& ioSession)
{
    if (ioSession.fAdmission == 0)
        return;
    std::lock_guard<std::mutex> lock(fSessionsLock);
    auto it = fPastLogin.find(ioSession.fAdmission);
    ioSession.fAdmission = 0;
    if (it == fPastLogin.end())
        return;
    auto count = fPastLoginByAddress.find(it->second.fAddress);
    if (count != fPastLoginByAddress.end() && --count->second == 0)
        fPastLoginByAddress.erase(count);
    fPastLogin.erase(it);
}

bool V8ZServer::_CheckClientProof(V8ZConnection* inConnection, V8ZServerUser* inUser)
{
    // Within the login time-out, as anything a connection sends before its login.
    const int32_t timeout = std::max(GetLoginTimeOut(), kMinSessionTimeOutMs);
    uint8_t header[kRequestHeaderSize];
    uint8_t proof[kClientSecretSize] = {};
    bool ok = inConnection->ReadExactly(header, sizeof header, timeout) == VE_OK;
    int16_t kind = 0;
    uint32_t length = 0;
    std::memcpy(&kind, header, 2);
    std::memcpy(&length, header + 2, 4);
    ok = ok && kind == kRequest_ProveClient && length == sizeof proof &&
         inConnection->ReadExactly(proof, sizeof proof, timeout) == VE_OK;
    if (ok) {
        const std::vector<uint8_t> message = clientserver_ProofMessage(
            inConnection->GetGreetingNonce(), inConnection->GetClientUUID(), inConnection->GetConnectionUUID());
        ok = inUser->CheckProof(proof, sizeof proof, message.data(), message.size());
    }
    OPENSSL_cleanse(proof, sizeof proof);
    VPtrStream reply;
    (void)reply.OpenWriting();
    int16_t status = kReplyStatus_OK;
    if (!ok) {
        VString peer;
        inConnection->GetPeerIP(peer);
        LogNetMessage(VString(("8Z server, a connection from " + peer.ToStdString() +
                               " named a known client without its proof: refused")
                                  .c_str()),
                      inConnection, nullptr, 5);
        status = server_Fail(reply, Make8ZLanguageError(kNetErr_LoginRefused),
                             "The connection did not prove it belongs to its client.");
    }
    (void)reply.CloseWriting();
    (void)server_Answer(inConnection, status, reply, timeout);
    return ok;
}

bool V8ZServer::_ReadRequestHeader(V8ZServerSession& ioSession, uint8_t* outHeader)
{
    V8ZConnection* connection = ioSession.fConnection;
    // The legacy component keeps its own keep-alives; a connection without
    // a user waits in the gate, which closes it at its deadline.
    const bool watched = !connection->IsLegacy() && ioSession.fUser;
    for (;;) {
        const int32_t timeout = GetSessionTimeOut();
        if (!watched) {
            if (connection->ReadExactly(outHeader, 1, 0) != VE_OK)
                return false;
            break;
        }
        // Until the client was silent for the time-out.
        const int64_t left = int64_t(timeout) - ioSession.fUser->GetSilenceMs();
        const int32_t wait = int32_t(std::clamp<int64_t>(left, 50, timeout));
        uint32_t count = 1;
        const VError err = connection->ReadWithTimeout(outHeader, &count, wait);
        if (err == VE_OK && count == 1)
            break;
        if (err != MakeServerNetError(EServerNetCode::kTimedOut) && err != MakeServerNetError(EServerNetCode::kNoData))
            return false;
        if (!ioSession.fUser->IsAttached())
            return false;
        if (ioSession.fUser->IsSilentFor(timeout)) {
            LogNetMessage(VString("8Z server, the client sent no request or keep-alive for the connection "
                                  "time-out, user dropped"),
                          connection, nullptr, 4);
            DisconnectUser(ioSession.fUser.Get());
            return false;
        }
    }
    // A header begun comes whole within the time-out, as a body does.
    if (connection->ReadExactly(outHeader + 1, uint32_t(kRequestHeaderSize - 1), GetSessionTimeOut()) != VE_OK) {
        LogNetMessage(VString("8Z server, a request header was left unfinished, session closed"), connection, nullptr,
                      5);
        return false;
    }
    return true;
}

void V8ZServer::SetBroadcastOption(bool inOn, int32_t inUDPPort)
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    fBroadcast = inOn;
    fDiscoveryPort = inUDPPort;
}

int32_t V8ZServer::GetDiscoveryPort() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return fDiscoveryOwned ? V8ZServerDiscoveryServiceManager::sInstance.GetBoundPort() : 0;
}

void V8ZServer::Publish()
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    if (fPublished)
        return;
    gUseLegacyNetworkComponent = fDatabase.fUseLegacyNetworkLayer;
    const VError err = gUseLegacyNetworkComponent ? _PublishLegacy(fDatabase.fName) : _Publish(fDatabase.fName);
    if (err == VE_OK) {
        fPublished = true;
        // The legacy component answers the lookups of its layer itself.
        if (!gUseLegacyNetworkComponent)
            _StartDiscovery();
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "TCP/IP: the database cannot be published (%d).", int(int32_t(uint32_t(err))));
    LogNetMessage(VString(text), nullptr, nullptr, 6, err);
}

VError V8ZServer::_Publish(const VString&)
{
    if (fUseSSL && fSSLContext == nullptr) {
        std::string why;
        // Without paths of its own the server serves with the database's
        // certificate and key ("cert.pem" and "key.pem" of the security
        // library's folder) and the security library's cipher list.
        std::string certificate = fCertificatePath.ToStdString(), key = fKeyPath.ToStdString();
        if (certificate.empty())
            certificate = SecurityStub::GetSSLCertificateFilePath();
        if (key.empty())
            key = SecurityStub::GetSSLPrivateKeyFilePath();
        fSSLContext.store(VTCPEndPoint::MakeServerTLSContext(certificate, key, why, SecurityStub::GetSSLCipherList()));
        if (fSSLContext.load() == nullptr)
            return vThrowError(MakeServerNetError(EServerNetCode::kTLSFailed), VString(why.c_str()));
    }
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        fStopping = false;
    }
    if (!fSessionProcess.joinable())
        fSessionProcess = std::thread([this] { _SessionProcess(); });
    if (fListener && fListener->IsRunning())
        return VE_OK;
    // Accepting a socket only queues its session, so a few workers kept
    // idle serve every arrival: none kept past a minute, at most five
    // idle, two started together, no limit that matters on how many run,
    // five sockets waiting when that limit is met.
    if (!fWorkerPool)
        fWorkerPool = std::make_unique<VWorkerPool>(0, 5, 60, 2, 32767, 5, false);
    fListener = std::make_unique<VTCPConnectionListener>(
        fListenIP, fPort,
        [this](std::unique_ptr<VTCPEndPoint> inEndPoint) { HandleAcceptedSocket(std::move(inEndPoint)); },
        *fWorkerPool);
    const VError err = fListener->Start();
    if (err == VE_OK)
        fPort = fListener->GetPort();
    return err;
}

VError V8ZServer::_PublishLegacy(const VString& inPublishingName)
{
    if (!initcommcode())
        return Make8ZLanguageError(kLegacyNetUnavailable);
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        fStopping = false;
    }
    if (!fSessionProcess.joinable())
        fSessionProcess = std::thread([this] { _SessionProcess(); });
    int16_t code = 0;
    if (int32_t port = fPort; port > 0) {
        code = SetServerPortNumber(port);
    } else {
        code = GetServerPortNumber(&port);
        fPort = port;
    }
    if (code == 0)
        code = Publishcomm(inPublishingName);
    if (code != 0)
        return Make8ZLanguageError(code);
    fLegacyPumpStop = false;
    fLegacyPump = std::thread([this] { _LegacyPump(); });
    return VE_OK;
}

void V8ZServer::_UnpublishLegacy()
{
    if (!fLegacyPump.joinable())
        return;
    (void)unPublishcomm();
    fLegacyPumpStop = true;
    fLegacyPump.join();
}

void V8ZServer::_LegacyPump()
{
    // The component accepts connections and hands out new channels only
    // when asked; the sessions' own waits move their channels too.
    while (!fLegacyPumpStop.load()) {
        bool pending = false;
        const bool moved = idlecomm(&pending) == 2;
        nc::CommPB listen;
        if (Net_Comp(5, &listen) == 0 && listen.fChannel != nullptr) {
            auto* connection = V8ZConnection::CreateOnLegacyChannel(listen.fChannel, listen.fConnection);
            connection->SetAccepted();
            // The channels of one physical connection are one client's: its
            // identity names the client, as the UUID exchange does on the
            // current layer.
            VUUID client;
            client.FromBuffer(connection->GetLegacyChannel()->GetConnectionIdentity());
            VUUID channel;
            channel.Regenerate();
            connection->SetUUID(client, channel);
            LogNetMessage(VString("8Z Server, accepted new legacy channel"), connection, nullptr, 4);
            AppendSession(connection);
            connection->Release();
            continue;
        }
        if (!moved)
            VTask::Sleep(1);
    }
}

void V8ZServer::Unpublish()
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    _UnpublishLegacy();
    fPublished = false;
    // The listening port closes and discovery stops; the sessions already
    // served go on, and publishing again listens on the same port.
    if (fListener)
        fListener->Stop();
    _StopDiscovery();
}

void V8ZServer::_StartDiscovery()
{
    V8ZServerDiscoveryServiceManager& discovery = V8ZServerDiscoveryServiceManager::sInstance;
    if (fDiscoveryOwned || !(fBroadcast || discovery.IsDiscoveryEnabled()))
        return;
    // The publication answers on the UDP port of the server's port number
    // (or the one set for discovery) with the port to connect to. One
    // publication a process: a server that cannot publish still serves.
    const int32_t udpPort = fBroadcast ? fDiscoveryPort : fPort.load();
    fDiscoveryOwned = discovery.Init(fDatabase.fName, udpPort, fPort, fListenIP);
    if (!fDiscoveryOwned || discovery.GetBoundPort() == 0)
        LogNetMessage(VString("TCP/IP: server discovery cannot start."), nullptr, nullptr, 5);
}

void V8ZServer::_StopDiscovery()
{
    if (fDiscoveryOwned)
        V8ZServerDiscoveryServiceManager::sInstance.DeInit();
    fDiscoveryOwned = false;
}

bool V8ZServer::IsPublished() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return fPublished;
}

void V8ZServer::Stop()
{
    Unpublish();
    if (fListener)
        fListener->Stop();
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        fStopping = true;
        for (V8ZConnection* c : fServed)
            c->Abort();
    }
    // The connections without a login end with the others.
    fGate->CloseAll();
    fSessionsEvent.notify_all();
    {
        // Parked sessions end: their clients find the server gone.
        std::lock_guard<std::mutex> lock(fPostponedLock);
        fEndingPostponed = true;
    }
    fPostponedEvent.notify_all();
    if (fSessionProcess.joinable())
        fSessionProcess.join();
    std::vector<SessionThread> threads;
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        threads.swap(fSessionThreads);
    }
    // A session's task touches the server until it says it is done; its
    // thread then ends by itself.
    for (SessionThread& t : threads)
        while (!t.fDone->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> lock(fSessionsLock);
    for (V8ZConnection* c : fIncomingSessions)
        c->Release();
    fIncomingSessions.clear();
    fGateTickets.clear();
    fGateByClient.clear();
}

void V8ZServer::SetSessionTimeOut(int32_t inMilliseconds)
{
    fSessionTimeOutMs.store(std::max(inMilliseconds, kMinSessionTimeOutMs));
}

void V8ZServer::SetLoginTimeOut(int32_t inMilliseconds) { fGate->SetDeadline(inMilliseconds); }

int32_t V8ZServer::GetLoginTimeOut() const { return fGate->GetDeadline(); }

void V8ZServer::SetPreLoginLimits(size_t inPerAddress, size_t inTotal) { fGate->SetLimits(inPerAddress, inTotal); }

size_t V8ZServer::CountConnectionsWithoutLogin() const { return fGate->CountWaiting(); }

uint64_t V8ZServer::CountClosedWithoutLogin() const { return fGate->CountClosed(); }

void V8ZServer::_TakeGateSlot(V8ZConnection* inConnection, V8ZServerSession& ioSession)
{
    std::lock_guard<std::mutex> lock(fSessionsLock);
    auto it = fGateTickets.find(inConnection);
    if (it == fGateTickets.end())
        return;
    ioSession.fGateTicket = it->second.fTicket;
    ioSession.fClosedByGate = it->second.fClosed;
    fGateTickets.erase(it);
}

void V8ZServer::_LeaveGateOfClient(const VUUID& inClientUUID)
{
    std::lock_guard<std::mutex> lock(fSessionsLock);
    auto [first, last] = fGateByClient.equal_range(server_UUIDText(inClientUUID));
    for (auto it = first; it != last; ++it)
        fGate->Leave(it->second);
    fGateByClient.erase(first, last);
}

void V8ZServer::HandleAcceptedSocket(std::unique_ptr<VTCPEndPoint> inEndPoint)
{
    LogNetMessage(VString("8Z Server, accepted new socket"), nullptr, inEndPoint.get(), 4);
    if (!CheckAllowDenyTable(ServerNetTools::GetPeerIP(inEndPoint.get()))) {
        LogNetMessage(VString("8Z Server, socket refused by the allow/deny table"), nullptr, inEndPoint.get(), 4);
        inEndPoint->Close();
        return;
    }
    server_SetKeepAlive(inEndPoint->GetSocketDescriptor(), GetSessionTimeOut());
    // Until TLS starts, no byte of the client's handshake may be read ahead.
    if (fUseSSL)
        inEndPoint->SetReadAhead(false);
    const VString peer = ServerNetTools::GetPeerIP(inEndPoint.get());
    const uint64_t arrival = inEndPoint->GetArrival();
    auto* connection = new V8ZConnection(inEndPoint.release());
    connection->SetAccepted();
    // Until its login the connection is one of the gate's: closed at its
    // deadline, or for a newcomer of its address once the address holds its
    // share. The gate keeps it alive while it may close it.
    connection->Retain();
    std::shared_ptr<V8ZConnection> kept(connection, [](V8ZConnection* inKept) { inKept->Release(); });
    auto closed = std::make_shared<std::atomic<bool>>(false);
    const uint64_t ticket = fGate->Admit(
        peer.ToStdString(),
        [kept, closed] {
            closed->store(true);
            kept->Abort();
        },
        arrival);
    if (ticket != 0) {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        fGateTickets[connection] = GateSlot{ticket, closed};
    }
    AppendSession(connection);
    connection->Release();
}

void V8ZServer::AppendSession(V8ZConnection* inConnection)
{
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        inConnection->Retain();
        fIncomingSessions.push_back(inConnection);
    }
    fSessionsEvent.notify_one();
}

void V8ZServer::RemoveClientSessions(const VUUID& inClientUUID)
{
    std::lock_guard<std::mutex> lock(fSessionsLock);
    for (auto it = fIncomingSessions.begin(); it != fIncomingSessions.end();) {
        if ((*it)->GetClientUUID() == inClientUUID) {
            LogNetMessage(VString("8Z connection removed from incoming queue"), *it, nullptr, 4);
            if (auto ticket = fGateTickets.find(*it); ticket != fGateTickets.end()) {
                fGate->Leave(ticket->second.fTicket);
                fGateTickets.erase(ticket);
            }
            (*it)->Release();
            it = fIncomingSessions.erase(it);
        } else {
            ++it;
        }
    }
}

size_t V8ZServer::CountIncomingSessions() const
{
    std::lock_guard<std::mutex> lock(fSessionsLock);
    return fIncomingSessions.size();
}

void V8ZServer::_SessionProcess()
{
    std::unique_lock<std::mutex> lock(fSessionsLock);
    for (;;) {
        fSessionsEvent.wait(lock, [this] { return fStopping || !fIncomingSessions.empty(); });
        if (fStopping)
            return;
        V8ZConnection* connection = fIncomingSessions.front();
        fIncomingSessions.pop_front();
        fServed.push_back(connection);   // the queue's reference moves here
        for (auto it = fSessionThreads.begin(); it != fSessionThreads.end();) {
            if (it->fDone->load()) {
                it = fSessionThreads.erase(it);
            } else {
                ++it;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Each session is served by a task of its own, the engine's user
        // task of that connection: the administration lists it and charges
        // it to the user it serves.
        VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
        task->SetName(VString("8Z server session"));
        task->SetKind(kServerSessionTaskKind);
        task->SetRunFunction([this, connection, done](VTask*) {
            _ServeSession(connection);
            done->store(true);
            return int32_t(0);
        });
        if (!task->Run()) {
            VErrorContext::Current().Clear();
            LogNetMessage(VString("8Z server, no task for the session, connection closed"), connection, nullptr, 6);
            if (auto ticket = fGateTickets.find(connection); ticket != fGateTickets.end()) {
                fGate->Leave(ticket->second.fTicket);
                fGateTickets.erase(ticket);
            }
            fServed.erase(std::remove(fServed.begin(), fServed.end(), connection), fServed.end());
            (void)connection->Close();
            connection->Release();
            continue;
        }
        fSessionThreads.push_back({task, done});
    }
}

bool V8ZServer::_ExchangeClientUUID(V8ZConnection* inConnection)
{
    // The greeting: the server's name and protocol version, the rest zero.
    uint8_t greeting[kServerGreetingSize] = {};
    std::memcpy(greeting, "8Z server", 9);
    std::memcpy(greeting + 16, &progvers, sizeof progvers);
    // Fresh random bytes: a further connection's proof covers them.
    if (RAND_bytes(greeting + kServerGreetingNonceOffset, int(V8ZConnection::kGreetingNonceSize)) != 1)
        return false;
    inConnection->SetGreetingNonce(greeting + kServerGreetingNonceOffset);
    if (inConnection->WriteExactly(greeting, sizeof greeting, kSessionExchangeMs) != VE_OK)
        return false;
    uint8_t first[kClientFirstPacketSize];
    if (inConnection->ReadExactly(first, sizeof first, kSessionExchangeMs) != VE_OK)
        return false;
    uint8_t head[8];
    if (inConnection->ReadExactly(head, sizeof head, kSessionExchangeMs) != VE_OK)
        return false;
    const uint32_t tag = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
    const uint32_t length = (uint32_t(head[4]) << 24) | (uint32_t(head[5]) << 16) | (uint32_t(head[6]) << 8) | head[7];
    if (tag != uint32_t(kClientUUIDTag) || length == 0 || length > kMaxUUIDText)
        return false;
    std::string client(length, '\0');
    std::string connection(kUUIDTextSize, '\0');
    if (inConnection->ReadExactly(client.data(), length, kSessionExchangeMs) != VE_OK ||
        inConnection->ReadExactly(connection.data(), kUUIDTextSize, kSessionExchangeMs) != VE_OK)
        return false;
    VUUID clientUUID;
    VUUID connectionUUID;
    if (!clientUUID.FromHexString(VString(client.c_str())) || clientUUID.IsNullUUID() ||
        !connectionUUID.FromHexString(VString(connection.c_str())))
        return false;
    inConnection->SetUUID(clientUUID, connectionUUID);
    return true;
}

V8ZRequestHandler V8ZServer::GetRequestHandler(int16_t inKind)
{
    std::lock_guard<std::mutex> lock(sHandlersMutex);
    auto it = server_Handlers().find(inKind);
    return it != server_Handlers().end() ? it->second : V8ZRequestHandler();
}

int16_t V8ZServer::_Refusal(V8ZServerSession& ioSession, int16_t inKind, VStream& outReply)
{
    if (!GetRequestHandler(inKind)) {
        char text[64];
        std::snprintf(text, sizeof text, "Unknown request kind %d.", int(inKind));
        return server_Fail(outReply, Make8ZLanguageError(kReplyStatus_ErrorWithBag), text);
    }
    // A session that is neither the main connection nor a logged-in process
    // may only make the handshake, log a process in or open the service
    // connection.
    if (!ioSession.fUser && inKind != kRequest_Handshake && inKind != kRequest_OpenProcessConnection &&
        inKind != kRequest_ServiceConnection && inKind != kRequest_ProveClient)
        return server_Fail(outReply, Make8ZLanguageError(-1), "The connection has not logged in.");
    // Past the handshake, only a login may come before the login: a peer
    // that greeted the server runs nothing, reads nothing and parks
    // nothing. The main connection counts as logged in once its client's
    // user logged in (on it, or on a process connection); the service
    // connection is another connection of such a client.
    if (!server_MayServeBeforeLogin(inKind) && !server_ConnectionHasLoggedIn(ioSession) &&
        !(inKind == kRequest_ServiceConnection && _HasClientLoggedIn(ioSession.fConnection)))
        return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                           "The connection's user has not logged in.");
    return 0;
}

bool V8ZServer::_IsPastLogin(V8ZServerSession& ioSession)
{
    return ioSession.fUser && server_ConnectionHasLoggedIn(ioSession);
}

void V8ZServer::_ServeSession(V8ZConnection* inConnection)
{
    V8ZServerSession session;
    session.fServer = this;
    session.fConnection = inConnection;
    session.fTaskID = ++fNextTaskID;
    _TakeGateSlot(inConnection, session);
    // A legacy channel has no UUID exchange: its connection names the client.
    bool ok = inConnection->IsLegacy() || _ExchangeClientUUID(inConnection);
    const std::string clientText = server_UUIDText(inConnection->GetClientUUID());
    bool secure = false;
    VRefPtr<V8ZServerUser> known;
    if (ok && !inConnection->IsLegacy())
        known = AdoptRef(RetainServerUserByClientUUID(inConnection->GetClientUUID()));
    if (ok && fUseSSL && known) {
        // A further connection of a client that made its handshake starts TLS
        // at once; the main connection does so after the handshake's reply.
        ok = inConnection->AcceptSSL(fSSLContext.load()) == VE_OK;
        if (ok) {
            ++fSecureSessions;
            secure = true;
        }
    }
    // A further connection presents its client's UUID, which anyone on the
    // way may have read: it is served only once it proved it knows the
    // client's secret, and one that cannot is closed without touching the
    // client.
    if (ok && known)
        ok = _CheckClientProof(inConnection, known.Get());
    known = nullptr;
    // Only a connection that is its client's leaves the gate with the
    // client's login.
    if (ok && session.fGateTicket != 0) {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        fGateByClient.emplace(clientText, session.fGateTicket);
    }
    // A parked session's connection coming back: its session takes the
    // socket, counts it as its own secure session, and this one ends. The
    // count lets it go before the hand-over, so that it never shows the one
    // connection twice.
    if (ok) {
        if (secure)
            --fSecureSessions;
        if (_HandOverRestoredConnection(inConnection)) {
            // The socket now belongs to a session that logged in long ago.
            fGate->Leave(session.fGateTicket);
            session.fGateTicket = 0;
            ok = false;
        } else if (secure)
            ++fSecureSessions;
    }
    while (ok) {
        uint8_t header[kRequestHeaderSize];
        if (!_ReadRequestHeader(session, header))
            break;
        // A keep-alive (a header of kind 99 alone) gets no reply: its
        // client is heard from.
        int16_t kind = 0;
        uint32_t length = 0;
        std::memcpy(&kind, header, 2);
        std::memcpy(&length, header + 2, 4);
        if (session.fUser && length == 0 &&
            (kind == kRequest_KeepAlive || kind == int16_t(uint16_t(kRequest_KeepAlive) << 8))) {
            session.fUser->Heard();
            continue;
        }
        ok = _ServeRequest(session, header);
    }
    _LeavePastLogin(session);
    if (session.fTaskInfo && session.fUser)
        session.fUser->RemoveTaskInfo(session.fTaskInfo.Get());
    if (session.fServedUser)
        session.fServedUser->RemoveServedTaskID(VTask::GetCurrentID());
    if (session.fIsMainConnection && session.fUser) {
        std::lock_guard<std::recursive_mutex> lock(fServerLock);
        _DetachServerUser(session.fUser.Get());
    }
    if (inConnection->IsSecure())
        --fSecureSessions;
    fGate->Leave(session.fGateTicket);
    {
        std::lock_guard<std::mutex> lock(fSessionsLock);
        auto [first, last] = fGateByClient.equal_range(clientText);
        for (auto it = first; it != last; ++it) {
            if (it->second == session.fGateTicket) {
                fGateByClient.erase(it);
                break;
            }
        }
        fServed.erase(std::remove(fServed.begin(), fServed.end(), inConnection), fServed.end());
    }
    (void)inConnection->Close();
    inConnection->Release();
}

bool V8ZServer::_ServeRequest(V8ZServerSession& session, const uint8_t* inHeader)
{
    V8ZConnection* inConnection = session.fConnection;
    int16_t kind = 0;
    uint32_t length = 0;
    std::memcpy(&kind, inHeader, 2);
    std::memcpy(&length, inHeader + 2, 4);
    if (kind <= 0 || length > kServerMaxRequestBody) {
        LogNetMessage(VString("8Z server, malformed request header"), inConnection, nullptr, 6);
        return false;
    }
    // Before its login a connection is a stranger: its request is refused
    // from the header when the dispatch would refuse it (its body is passed
    // over, never kept), a body larger than a handshake's closes the
    // session unread, and the bodies of all strangers together hold a
    // bounded amount of memory.
    const bool pastLogin = _IsPastLogin(session);
    if (!pastLogin && length > kServerMaxPreLoginBody) {
        LogNetMessage(VString("8Z server, request body too large before the login, session closed"), inConnection,
                      nullptr, 6);
        return false;
    }
    // The client is heard from, and busy while its request is served.
    struct Busy {
        VRefPtr<V8ZServerUser> fUser;
        explicit Busy(V8ZServerUser* inUser) : fUser(inUser)
        {
            if (fUser)
                fUser->BeginRequest();
        }
        void End()
        {
            if (fUser)
                fUser->EndRequest();
            fUser = nullptr;
        }
        ~Busy() { End(); }
    } busy(session.fUser.Get());
    VPtrStream refusal;
    (void)refusal.OpenWriting();
    const int16_t refused = _Refusal(session, kind, refusal);
    (void)refusal.CloseWriting();
    struct Reservation {
        std::atomic<uint64_t>* fBytes = nullptr;
        uint64_t fCount = 0;
        ~Reservation()
        {
            if (fBytes != nullptr)
                fBytes->fetch_sub(fCount);
        }
    } reservation;
    if (!pastLogin && refused == 0 && length > 0) {
        if (fPreLoginBytes.fetch_add(length) + length > kServerPreLoginBodiesInFlight) {
            fPreLoginBytes.fetch_sub(length);
            LogNetMessage(VString("8Z server, too many request bodies before a login, session closed"), inConnection,
                          nullptr, 6);
            return false;
        }
        reservation.fBytes = &fPreLoginBytes;
        reservation.fCount = length;
    }
    VPtrStream body;
    (void)body.OpenWriting();
    std::vector<uint8_t> piece(std::min<uint32_t>(length, 65536));
    uint32_t left = length;
    bool ok = true;
    while (ok && left > 0) {
        const uint32_t n = std::min<uint32_t>(left, uint32_t(piece.size()));
        ok = inConnection->ReadExactly(piece.data(), n, GetSessionTimeOut()) == VE_OK &&
             (refused != 0 || body.PutData(piece.data(), n) == VE_OK);
        left -= n;
    }
    (void)body.CloseWriting();
    if (!ok || body.OpenReading() != VE_OK)
        return false;
    VPtrStream reply;
    (void)reply.OpenWriting();
    const auto started = std::chrono::steady_clock::now();
    const V8ZRequestHandler handler = refused != 0 ? V8ZRequestHandler() : GetRequestHandler(kind);
    const int16_t status = refused != 0 ? refused : handler ? handler(session, body, reply) : kCloseSession;
    const auto handled = std::chrono::steady_clock::now();
    if (refused != 0)
        (void)reply.PutData(refusal.GetDataPtr(), refusal.GetDataSize());
    if (session.fUser)
        session.fUser->Heard();
    // Past the login the session counts among the sessions of its address
    // and of the server; over their limits it is refused and ends.
    if (session.fAdmission == 0 && status != kCloseSession && !inConnection->IsLegacy() &&
        (_IsPastLogin(session) || (kind == kRequest_ServiceConnection && status == kReplyStatus_OK)) &&
        !_AdmitPastLogin(session)) {
        // A refused service connection is none of its user's.
        if (kind == kRequest_ServiceConnection && session.fUser &&
            session.fUser->GetServiceConnection() == inConnection)
            session.fUser->SetServiceConnection(nullptr);
        VPtrStream full;
        (void)full.OpenWriting();
        const int16_t fullStatus = server_Fail(full, Make8ZLanguageError(kNetErr_LoginRefused),
                                               "The server holds as many sessions as it serves: try again later.");
        (void)full.CloseWriting();
        (void)server_Answer(inConnection, fullStatus, full, GetSessionTimeOut());
        return false;
    }
    // Past the login the connection leaves the gate: no deadline, the full
    // body cap. A service connection is only ever accepted for a client that
    // logged in.
    if (session.fGateTicket != 0 &&
        (_IsPastLogin(session) || (kind == kRequest_ServiceConnection && status == kReplyStatus_OK))) {
        fGate->Leave(session.fGateTicket);
        session.fGateTicket = 0;
        // The client's other connections are past it too: its main
        // connection may stay idle once a process logged in.
        if (_IsPastLogin(session))
            _LeaveGateOfClient(inConnection->GetClientUUID());
    }
    // Once the session knows its user, its task counts as one that serves it.
    if (session.fUser && session.fServedUser.Get() != session.fUser.Get()) {
        if (session.fServedUser)
            session.fServedUser->RemoveServedTaskID(VTask::GetCurrentID());
        session.fServedUser = session.fUser;
        if (VTask::GetCurrent() != nullptr)
            session.fServedUser->AddServedTaskID(VTask::GetCurrentID());
    }
    (void)reply.CloseWriting();
    if (status == kCloseSession) {
        LogNetMessage(VString("8Z server, malformed request, session closed"), inConnection, nullptr, 6);
        return false;
    }
    // What the server has to tell this client goes in front of the reply.
    // A client that does not take them within the session time-out has
    // stopped answering: its session ends.
    const int32_t timeout = GetSessionTimeOut();
    if (session.fUser && session.fUser->WriteMessagesToConnection(inConnection, timeout) != 0)
        return false;
    if (server_Answer(inConnection, status, reply, timeout) != VE_OK)
        return false;
    if (session.fAfterReply) {
        auto exchange = std::move(session.fAfterReply);
        session.fAfterReply = nullptr;
        if (!exchange(*inConnection))
            return false;
    }
    if (IRequestLogger* logger = clientserver_GetRequestLogger(); logger != nullptr && logger->IsEnable()) {
        using us = std::chrono::microseconds;
        const auto written = std::chrono::steady_clock::now();
        (void)logger->Log(kRequestLogComponent, nullptr, kind, int32_t(length), int32_t(reply.GetDataSize()),
                          uint64_t(std::chrono::duration_cast<us>(handled - started).count()),
                          uint64_t(std::chrono::duration_cast<us>(written - handled).count()), 0);
    }
    if (kind == kRequest_Handshake && status == kReplyStatus_OK && fUseSSL && !inConnection->IsLegacy()) {
        if (inConnection->AcceptSSL(fSSLContext.load()) != VE_OK)
            return false;
        ++fSecureSessions;
    }
    busy.End();
    if (kind == kRequest_ServiceConnection && status == kReplyStatus_OK && session.fUser) {
        _PushMessages(session);
        return false;
    }
    if (session.fPostponeKind != 0)
        return _ParkSession(session);
    return true;
}

bool server_MayServeBeforeLogin(int16_t inKind)
{
    // The users document (its digests masked) belongs to the login: a
    // client lists its users and checks a typed password against the server
    // before any of its users has logged in. So do the packed project, which
    // holds those users, the shared folders a client mirrors while it
    // opens, and the client-upgrade folder an older built client fetches
    // its replacement from: the file handlers serve no other folder before
    // the login.
    return inKind == kRequest_Handshake || inKind == kRequest_OpenProcessConnection ||
           inKind == kRequest_ClientSecret || inKind == kRequest_ProveClient ||
           inKind == VSecurityManager::kRequest_Identify || inKind == VSecurityManager::kRequest_Sync ||
           inKind == kRequest_DownloadFork || inKind == kRequest_ListFolder;
}

bool server_ConnectionHasLoggedIn(V8ZServerSession& ioSession)
{
    return server_HasLoggedIn(ioSession) ||
           (ioSession.fUser && ioSession.fIsMainConnection && ioSession.fUser->HasLoggedIn());
}

bool V8ZServer::_HasClientLoggedIn(V8ZConnection* inConnection)
{
    VRefPtr<V8ZServerUser> user(RetainServerUserByClientUUID(inConnection->GetClientUUID()), false);
    return user && user->HasLoggedIn();
}

bool server_HasLoggedIn(V8ZServerSession& ioSession)
{
    if (ioSession.fIdentified || ioSession.fTaskInfo)
        return true;
    VRefPtr<VSecurityManager> users(ioSession.fServer->RetainSecurityManagerForRequests(), false);
    return users && users->IsFreeAccess();
}

namespace {

std::string server_PeerAddress(V8ZServerSession& ioSession)
{
    VString peer;
    if (ioSession.fConnection != nullptr)
        ioSession.fConnection->GetPeerIP(peer);
    return peer.ToStdString();
}

}   // namespace

bool server_TakeLoginTurn(V8ZServerSession& ioSession, const VString& inUserName)
{
    const std::string name = inUserName.ToStdString();
    const std::string address = server_PeerAddress(ioSession);
    V8ZServer* server = ioSession.fServer;
    const bool turn = VLoginTempo::TakeTurn({VLoginTempo::UserKey(name), VLoginTempo::AddressKey(address)},
                                            [server, &ioSession] { return !server->IsSessionAdmitted(ioSession); });
    if (!turn)
        LogNetMessage(
            VString(("8Z server, login of user \"" + name + "\" from " + address + " refused: too many failed logins")
                        .c_str()),
            ioSession.fConnection, nullptr, 5);
    return turn;
}

void server_LoginChecked(V8ZServerSession& ioSession, const VString& inUserName, bool inSucceeded)
{
    const std::string name = inUserName.ToStdString();
    const std::string address = server_PeerAddress(ioSession);
    if (!inSucceeded)
        LogNetMessage(VString(("8Z server, login refused for user \"" + name + "\" from " + address).c_str()),
                      ioSession.fConnection, nullptr, 5);
    V8ZServer* server = ioSession.fServer;
    // The wait is the answer's; how long it was matters to nobody here.
    (void)VLoginTempo::Checked({VLoginTempo::UserKey(name), VLoginTempo::AddressKey(address)}, inSucceeded,
                               [server, &ioSession] { return !server->IsSessionAdmitted(ioSession); });
}

bool V8ZServer::IsSessionAdmitted(const V8ZServerSession& inSession) const
{
    return !(inSession.fClosedByGate && inSession.fClosedByGate->load());
}

// The service connection: the server writes the user's box on it as soon
// as messages wait, and the client sends nothing on it but its keep-alives
// (a header of kind 99 alone). Once one came the connection is watched: a
// client silent for the session time-out has stopped (its process frozen
// while its machine still answers TCP), and the user is dropped with every
// connection of its client, which gives its locks back. The session ends
// when the user goes, another service connection replaces this one, the
// client closes it (or sends anything else) or the server stops.
void V8ZServer::_PushMessages(V8ZServerSession& ioSession)
{
    V8ZConnection* connection = ioSession.fConnection;
    V8ZServerUser* user = ioSession.fUser.Get();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(fSessionsLock);
            if (fStopping)
                return;
        }
        if (!user->IsAttached() || user->GetServiceConnection() != connection)
            return;
        const int32_t timeout = GetSessionTimeOut();
        if (user->WaitForMessages(kPushWaitMs) && user->WriteMessagesToConnection(connection, timeout) != 0)
            return;
        if (user->IsSilentFor(timeout)) {
            LogNetMessage(VString("8Z server, the client stopped answering, user dropped"), connection, nullptr, 4);
            DisconnectUser(user);
            return;
        }
        uint8_t header[kRequestHeaderSize] = {};
        uint32_t count = sizeof header;
        const VError err = connection->ReadWithTimeout(header, &count, 0);
        if (err == MakeServerNetError(EServerNetCode::kNoData))
            continue;
        // The rest of a header that came in pieces follows within the time-out.
        if (err == VE_OK && count > 0 && count < sizeof header &&
            connection->ReadExactly(header + count, uint32_t(sizeof header - count), timeout) == VE_OK)
            count = sizeof header;
        int16_t kind = 0;
        uint32_t length = 0;
        std::memcpy(&kind, header, 2);
        std::memcpy(&length, header + 2, 4);
        const bool swapped = kind == int16_t(uint16_t(kRequest_KeepAlive) << 8);
        if (err == VE_OK && count == sizeof header && length == 0 && (kind == kRequest_KeepAlive || swapped)) {
            user->Heard();
            continue;
        }
        // The client closed it (a client going to sleep parks it so):
        // the user has no service connection until the next 15.
        if (user->GetServiceConnection() == connection)
            user->SetServiceConnection(nullptr);
        return;
    }
}

bool V8ZServer::_HandOverRestoredConnection(V8ZConnection* inConnection)
{
    if (inConnection->GetConnectionUUID().IsNullUUID())
        return false;
    std::lock_guard<std::mutex> lock(fPostponedLock);
    for (const auto& task : fPostponedTasks) {
        if (task->fConnectionUUID != inConnection->GetConnectionUUID() ||
            task->fClientUUID != inConnection->GetClientUUID() || task->fRestored != nullptr ||
            task->fStatus == kPostponeStatus_End)
            continue;
        task->fRestored = inConnection->DetachEndPoint();
        if (task->fRestored == nullptr)
            return false;
        task->fWoken = true;
        fPostponedEvent.notify_all();
        return true;
    }
    return false;
}

bool V8ZServer::_ParkSession(V8ZServerSession& ioSession)
{
    V8ZConnection* connection = ioSession.fConnection;
    ioSession.fPostponeKind = 0;
    auto task = std::make_shared<V8ZPostponedTask>();
    task->fClientUUID = connection->GetClientUUID();
    task->fConnectionUUID = connection->GetConnectionUUID();
    task->fTaskID = ioSession.fTaskID;
    task->fWakeFlag = ioSession.fIsMainConnection;
    {
        std::lock_guard<std::mutex> lock(fPostponedLock);
        if (fEndingPostponed)
            return false;
        fPostponedTasks.push_back(task);
    }
    LogNetMessage(VString("8Z server, session postponed"), connection, nullptr, 4);
    // The client closes its socket; this side lets it go too.
    if (connection->IsSecure())
        --fSecureSessions;
    (void)connection->OnPostpone(true);
    VTCPEndPoint* restored = nullptr;
    {
        std::unique_lock<std::mutex> lock(fPostponedLock);
        for (;;) {
            fPostponedEvent.wait(lock, [&] { return task->fWoken || fEndingPostponed; });
            task->fWoken = false;
            if (task->fRestored != nullptr || task->fStatus == kPostponeStatus_End || fEndingPostponed)
                break;
            // A message for a parked client waits in its box until the
            // client comes back: the session keeps waiting.
            task->fStatus = kPostponeStatus_Waiting;
        }
        fPostponedTasks.erase(std::remove(fPostponedTasks.begin(), fPostponedTasks.end(), task), fPostponedTasks.end());
        restored = std::exchange(task->fRestored, nullptr);
    }
    if (restored == nullptr) {
        LogNetMessage(VString("8Z server, postponed session ended"), connection, nullptr, 4);
        return false;
    }
    connection->ReplaceEndPoint(restored);
    (void)connection->OnResume();
    if (connection->IsSecure())
        ++fSecureSessions;
    ++fRestoredSessions;
    if (ioSession.fUser) {
        ioSession.fUser->SetPostponed(false);
        ioSession.fUser->SetSleeping(false);
    }
    LogNetMessage(VString("8Z server, postponed session resumed"), connection, restored, 4);
    return true;
}

VError V8ZServer::ResumeClient(const VUUID& inClientUUID, uint64_t inStatus, bool inOnlyFlagged)
{
    {
        std::lock_guard<std::mutex> lock(fPostponedLock);
        for (const auto& task : fPostponedTasks) {
            if (task->fClientUUID != inClientUUID)
                continue;
            if (inOnlyFlagged && !task->fWakeFlag)
                continue;
            // A client being ended is not woken for a message.
            if (inStatus == kPostponeStatus_MessagePending && task->fStatus != kPostponeStatus_Waiting)
                break;
            task->fCleared = 0;
            task->fStatus = inStatus;
            task->fWoken = true;
        }
    }
    fPostponedEvent.notify_all();
    return VE_OK;
}

bool V8ZServer::IsTaskPostponed(int32_t inTaskID) const
{
    std::lock_guard<std::mutex> lock(fPostponedLock);
    return std::any_of(fPostponedTasks.begin(), fPostponedTasks.end(),
                       [inTaskID](const auto& t) { return t->fTaskID == inTaskID; });
}

int32_t V8ZServer::CountPostponedTasks() const
{
    std::lock_guard<std::mutex> lock(fPostponedLock);
    return int32_t(fPostponedTasks.size());
}

void V8ZServer::DetachAllSleepingUsers()
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    std::vector<VRefPtr<V8ZServerUser>> sleeping;
    for (const auto& user : fUsers)
        if (user->IsSleeping())
            sleeping.push_back(user);
    for (const auto& user : sleeping)
        _DetachServerUser(user.Get());
}

V8ZServerUser* V8ZServer::RetainServerUserByUID(const VUUID& inUUID) const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    for (const auto& user : fUsers)
        if (user->GetUserUUID() == inUUID)
            return RetainRefCountable(user.Get());
    return nullptr;
}

V8ZServerUser* V8ZServer::RetainServerUserByTask(int32_t inTaskID) const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    for (const auto& user : fUsers)
        if (user->IsAttached() && user->ServesTask(inTaskID))
            return RetainRefCountable(user.Get());
    return nullptr;
}

V8ZServerUser* V8ZServer::RetainServerUserByClientUUID(const VUUID& inClientUUID) const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    auto it = fUsersByClientUUID.find(server_UUIDText(inClientUUID));
    return it != fUsersByClientUUID.end() ? RetainRefCountable(it->second.Get()) : nullptr;
}

void V8ZServer::GetServerUsersUIDs(std::vector<VUUID>& outUUIDs, uint32_t inMinVersion) const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    outUUIDs.clear();
    for (const auto& user : fUsers)
        if (inMinVersion == 0 || user->GetAddedAtVersion() > inMinVersion)
            outUUIDs.push_back(user->GetUserUUID());
}

uint32_t V8ZServer::GetNewUsersVersion() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return fNewUsersVersion;
}

uint32_t V8ZServer::GetRemovedUsersVersion() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return fRemovedUsersVersion;
}

int32_t V8ZServer::GetRemoteServerUsersCount() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return fRemoteUsersCount;
}

int32_t V8ZServer::GetRemoteServerUsersSleepCount() const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return int32_t(std::count_if(fUsers.begin(), fUsers.end(), [](const auto& u) { return u->IsSleeping(); }));
}

bool V8ZServer::HasOnlyOneServerUser(const VUUID& inUUID) const
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    return fUsers.size() == 1 && fUsers.front()->GetUserUUID() == inUUID;
}

void V8ZServer::_AddServerUser(V8ZServerUser* inUser)
{
    std::lock_guard<std::recursive_mutex> lock(fServerLock);
    inUser->SetAddedAtVersion(++fNewUsersVersion);
    fUsers.emplace_back(inUser);
    if (inUser->IsRemote()) {
        ++fRemoteUsersCount;
        fUsersByClientUUID[server_UUIDText(inUser->GetClientUUID())] = inUser;
    }
}

void V8ZServer::_DetachServerUser(V8ZServerUser* inUser)
{
    auto it = std::find_if(fUsers.begin(), fUsers.end(), [inUser](const auto& u) { return u.Get() == inUser; });
    if (it == fUsers.end())
        return;
    VRefPtr<V8ZServerUser> keep(inUser);
    if (inUser->IsRemote())
        fUsersByClientUUID.erase(server_UUIDText(inUser->GetClientUUID()));
    // The design objects the client still held are free again, and the
    // names it registered for calls from other clients go with their calls.
    GetUserLockManager()->Relinquish(inUser->TakeLockIDs());
    // So are the semaphores its processes set, and their waiters wake.
    const std::vector<int32_t> owners = inUser->TakeSemaphoreOwners();
    if (V8ZSemaphoreList* semaphores = owners.empty() ? nullptr : V8ZSemaphoreList::GetForRoot(GetLanguageRoot()))
        for (int32_t owner : owners)
            semaphores->AbortSemaphoresByOwner(owner);
    // Sessions of the client still parked end with it.
    if (inUser->IsRemote())
        (void)ResumeClient(inUser->GetClientUUID(), kPostponeStatus_End, false);
    fClientCalls->UnregisterUser(inUser);
    inUser->WillDetachFromServer(this);
    if (inUser->IsRemote())
        --fRemoteUsersCount;
    VString ip;
    inUser->GetHostIP(ip);
    char text[200];
    std::snprintf(text, sizeof text, "8Z server, detach server user, user count (%d), user (%p), ip (%s)",
                  int(fUsers.size() - 1), static_cast<void*>(inUser), ip.ToStdString().c_str());
    LogNetMessage(VString(text), nullptr, nullptr, 4);
    fUsers.erase(it);
    ++fRemovedUsersVersion;
}

int32_t V8ZServer::CountSecureSessions() const { return fSecureSessions.load(); }

int32_t V8ZServer::CountServedSessions() const
{
    std::lock_guard<std::mutex> lock(fSessionsLock);
    return int32_t(fServed.size());
}

}   // namespace ovak
