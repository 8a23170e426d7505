// Connecting to a server (see V8ZConnect.h).
#include "clientserver/V8ZConnect.h"

#include <unistd.h>

#include <openssl/crypto.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/upgrade/VSelfUpgradeableClient.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VSystem.h"
#include "platform/ipc/VTask.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VRefPtr.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// The handshake announces progvers to the server, while xxminnum and xxmaxnum bound the range that
// connect8ZServer compares with the server's own minimum and maximum.
const uint32_t progvers = 0x00000013;
const uint32_t xxminnum = 0x00000013;
const uint32_t xxmaxnum = 0xFFFF0013;
bool gServerUseSSL = false;
bool gServerLegacySecure = false;

namespace {

// On until clientserver_SetRequireTLSForLogin changes it. It is atomic because it may be set on
// one task while openconnection reads it on another.
std::atomic<bool> sRequireTLSForLogin{true};

// The host type of this client in the handshake.
constexpr int32_t kClientHostType = 2;
// The server does not answer yet: tried again for about 20 seconds.
constexpr int64_t kConnectRetryMs = 1199 * 1000 / 60;

VString connect_HostName()
{
    VString name;
    VSystem::GetHostName(name);
    return name;
}

VString connect_LoginUserName()
{
    VString name;
    VSystem::GetLoginUserName(name);
    return name;
}

VString connect_TaskName()
{
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        return process->GetName();
    return VString();
}

// A handshake or login send error as a number: the low word of an "8ZRT"
// code, -108 for memory, -1 for anything else.
int16_t connect_SendError(VError inError)
{
    // The upper 32 bits name the component and the low 16 are read as a signed number: a low word
    // of 0xFFCE gives -50. A low word of 0 falls through, since returning it would look like
    // success.
    if (OsType(inError >> 32) == kComponent8ZRT && int16_t(uint16_t(inError)) != 0)
        return int16_t(uint16_t(inError));
    if (inError == kConnError_Memory || inError == VE_MEMORY_FULL)
        return -108;
    return -1;
}

uint32_t connect_ULong(const VValueBag& inBag, const char* inKey, uint32_t inDefault)
{
    int64_t value = 0;
    // Read as 64 bits and cut to the low 32, so a version above the signed range survives: both
    // 4294901779 and -65517 give 0xFFFF0013. A missing key gives the default.
    return inBag.GetLong8(StPackedDictionaryKey(inKey), value) ? uint32_t(value) : inDefault;
}

std::mutex sBuiltClientMutex;
// Hands out a reference to the shared signature, so callers must hold sBuiltClientMutex for as
// long as they use it.
V8ZBuiltClientSignature& connect_BuiltClientStore()
{
    static V8ZBuiltClientSignature sSignature;
    return sSignature;
}

// Returns a copy made under the lock, so one connect compares against a single consistent
// signature even if another is set meanwhile.
V8ZBuiltClientSignature connect_BuiltClient()
{
    std::lock_guard<std::mutex> lock(sBuiltClientMutex);
    return connect_BuiltClientStore();
}

// The client is older or newer than the built clients the server serves:
// an upgrade when the server offers one and everything of it checks out
// (VSelfUpgradeableClient), else the versions stay apart.
int16_t connect_UpgradeOrRefuse(void* inConnection, const V8ZBuiltClientSignature& inBuilt)
{
    bool available = false;
    // A check that fails and a server without an upgrade are treated alike: the error is thrown
    // and the versions stay apart.
    if (VSelfUpgradeableClient::CheckUpgradeAvailability(inConnection, available) != VE_OK || !available) {
        (void)vThrowError(Make8ZLanguageError(-10655), VString("No client upgrade is available."));
        return -9956;
    }
    // With fNoQueryForUpgrade the user is not asked. A user who declines gets the same result as
    // when no upgrade exists, after the temporary update folder is removed.
    if (!inBuilt.fNoQueryForUpgrade && !VSelfUpgradeableClient::ConfirmUpgradeClient()) {
        (void)VSelfUpgradeableClient::DeleteTemporaryUpdateFolder();
        return -9956;
    }
    // LoadNewClient's outcome is read from the error context: if it held 2 errors before and 3
    // after, the load failed and the result is -10650. Errors already there do not count.
    const size_t before = VErrorContext::Current().GetCount();
    VSelfUpgradeableClient::LoadNewClient(inConnection, inBuilt.fNoQueryForUpgrade ? 2 : 1);
    if (VErrorContext::Current().GetCount() != before)
        return -10650;
    return kConnect_ClientReplaced;
}

}   // namespace

// Takes effect for version checks that start later; a connect that has already taken its copy goes
// on with the old signature.
void clientserver_SetBuiltClientSignature(const V8ZBuiltClientSignature& inSignature)
{
    std::lock_guard<std::mutex> lock(sBuiltClientMutex);
    connect_BuiltClientStore() = inSignature;
}

void clientserver_SetRequireTLSForLogin(bool inRequire) { sRequireTLSForLogin.store(inRequire); }
bool clientserver_GetRequireTLSForLogin() { return sRequireTLSForLogin.load(); }

namespace {

// The connect's progress session: undetermined, begun with the server's name
// and address, ended on every way out.
class StConnectProgress {
public:
    StConnectProgress(VProgressIndicator* inProgress, const VDatabaseStartupParameters& inParams)
        : fProgress(inProgress)
    {
        // Without an indicator the whole object does nothing, so the connect code can use it
        // without testing for null.
        if (fProgress == nullptr)
            return;
        VString name;
        inParams.GetServerName(name);
        VString text = gs("ConnectingToServer", "Connecting to the server \"{serverName}\" ({serverPath})...");
        FormatLocalizedParameter(text, VString("serverName"), name);
        FormatLocalizedParameter(text, VString("serverPath"), inParams.GetServerPath());
        fProgress->BeginSession(-1, text, true);
    }
    ~StConnectProgress()
    {
        if (fProgress != nullptr)
            fProgress->EndSession();
    }
    // A copy would end the same progress session a second time in its destructor.
    StConnectProgress(const StConnectProgress&) = delete;
    StConnectProgress& operator=(const StConnectProgress&) = delete;

    void Advance()
    {
        if (fProgress != nullptr)
            (void)fProgress->Increment();
    }
    bool IsInterrupted() const { return fProgress != nullptr && fProgress->IsInterruptionRequested(); }

private:
    VProgressIndicator* fProgress;
};

}   // namespace

// Resolves the address, opens the connection, exchanges the client's and server's bags, promotes
// to TLS, compares versions and fetches the client's secret. On 0 the caller owns the address, the
// connection and, if asked for, the server's bag; on any other result these outputs are null and
// an error was thrown. inParams must not be null.
int16_t connect8ZServer(const VDatabaseStartupParameters* inParams, void** outAddress, VValueBag* ioClientInfo,
                        VValueBag** outServerInfo, void** outConnection, VProgressIndicator* inProgress,
                        const VString& inPersistentPeerID, bool inSignalFatalErrors, const VUUID& inClientUUID)
{
    StConnectProgress progress(inProgress, *inParams);
    *outAddress = nullptr;
    *outConnection = nullptr;
    if (outServerInfo != nullptr)
        *outServerInfo = nullptr;
    // A bag passed in is filled in place, so the caller sees the values set here and its own other
    // keys go to the server too. Without one, a temporary bag is used.
    VRefPtr<VValueBag> client(ioClientInfo);
    if (!client)
        client = AdoptRef(new VValueBag());
    (void)client->SetString(StPackedDictionaryKey(ClientInfoBagKeys::host_name), connect_HostName());
    (void)client->SetString(StPackedDictionaryKey(ClientInfoBagKeys::user_name), connect_LoginUserName());
    (void)client->SetString(StPackedDictionaryKey(ClientInfoBagKeys::system_login_name), connect_LoginUserName());
    (void)client->SetString(StPackedDictionaryKey(ClientInfoBagKeys::task_name), connect_TaskName());
    (void)client->SetLong(StPackedDictionaryKey(ClientInfoBagKeys::host_type), kClientHostType);
    (void)client->SetLong(StPackedDictionaryKey(ClientInfoBagKeys::client_version), int32_t(progvers));
    (void)client->SetString(StPackedDictionaryKey(ClientInfoBagKeys::persistent_peer_id), inPersistentPeerID);

    void* address = nullptr;
    int16_t result = findAddrComm(inParams->GetServerPath(), &address, false);
    // Nothing has been opened yet, so this failure can return directly instead of going through
    // the clean-up at the end.
    if (result != 0) {
        (void)vThrowError(Make8ZLanguageError(result), VString("The server's address cannot be resolved."));
        return result;
    }
    // The legacy component connects securely to a server that expects it:
    // its published name begins with "^".
    VString serverName;
    inParams->GetServerName(serverName);
    // Only a caret in first place counts: "^Main" is secure, "Ma^in" is not. The outcome is also
    // kept in gServerLegacySecure, from which openconnection secures later process connections the
    // same way.
    const bool secure = gUseLegacyNetworkComponent && serverName.ToStdString().rfind('^', 0) == 0;
    gServerLegacySecure = secure;
    void* connection = nullptr;
    // Taken before the first try, which therefore uses up part of the 1199 * 1000 / 60 = 19983 ms.
    // The limit is checked only before a new try, so the last one may run past it. A steady clock
    // ignores changes of the system time.
    const auto start = std::chrono::steady_clock::now();
    progress.Advance();
    result = opencomm(address, &connection, nullptr, secure, 5000, false, V8ZConnection::GetUserProcessIdleTimeOut(),
                      inClientUUID);
    // A server that is not there yet is tried again, each try shown, until
    // the time is up or the user stops the progress. The legacy component's
    // try is not repeated: a server that does not speak it answers the
    // same, and the opening goes on with the current layer.
    while (result == kNetErr_Failed && !gUseLegacyNetworkComponent &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kConnectRetryMs) &&
           !progress.IsInterrupted()) {
        // Drops the errors of the failed try, so that they neither pile up nor remain after a
        // later try succeeds.
        VErrorContext::Current().Clear();
        progress.Advance();
        VTask::Sleep(500);
        result = opencomm(address, &connection, nullptr, secure, 5000, false,
                          V8ZConnection::GetUserProcessIdleTimeOut(), inClientUUID);
    }
    VRefPtr<VValueBag> server;
    if (result == 0) {
        St8ZRequest request(nullptr, connection, kRequest_Handshake, false, inSignalFatalErrors);
        VError err = client->WriteToStream(request->GetOutputStream());
        if (err == VE_OK)
            err = request->Send();
        if (err != VE_OK) {
            result = connect_SendError(err);
        } else {
            // The reply is read only after a successful Send, so whenever result is still 0 below,
            // server holds a bag that was read completely.
            server = AdoptRef(new VValueBag());
            if (server->ReadFromStream(request->GetInputStream()) != VE_OK)
                result = -1;
        }
    }
    // Kept apart from result so that the version checks still run: a client of the wrong version
    // learns that, rather than a general network failure.
    VError sslError = VE_OK;
    if (result == 0) {
        bool useSSL = false;
        (void)server->GetBool(StPackedDictionaryKey(ServerInfoBagKeys::use_ssl), useSSL);
        // Remembered for openconnection, which promotes each process connection by this flag
        // without asking the server again.
        gServerUseSSL = useSSL;
        if (useSSL && promoteToSSL(connection) != 0)
            sslError = kConnError_Failed;
    }
    if (result == 0) {
        const uint32_t minClient = connect_ULong(*server, ServerInfoBagKeys::min_client_version, 0);
        const uint32_t maxClient = connect_ULong(*server, ServerInfoBagKeys::max_client_version, 0);
        // The two ranges overlap when neither ends before the other begins; one shared version is
        // enough.
        const bool versionsMatch = !VersionLess(xxmaxnum, minClient) && !VersionLess(maxClient, xxminnum);
        const V8ZBuiltClientSignature built = connect_BuiltClient();
        const uint32_t current = built.fCurrentVersion;
        const uint32_t base = connect_ULong(*server, ServerInfoBagKeys::base_version, 0);
        const uint32_t minBase = connect_ULong(*server, ServerInfoBagKeys::min_base_version, 0);
        const uint32_t maxBase = connect_ULong(*server, ServerInfoBagKeys::max_base_version, 0);
        // A server that names no built client version serves any client.
        const bool builtMatches = (base == 0 && minBase == 0 && maxBase == 0) || current == base ||
                                  (!VersionLess(current, minBase) && !VersionLess(maxBase, current));
        VString signature;
        (void)server->GetString(StPackedDictionaryKey(ServerInfoBagKeys::engine_signature), signature);
        int32_t maintenance = 0;
        (void)server->GetLong(StPackedDictionaryKey(ServerInfoBagKeys::server_maintenance_mode), maintenance);
        // Tested ahead of the versions, so a client with another signature is refused without
        // being offered an upgrade. An empty signature from the server skips the test.
        if (!signature.IsEmpty() && !signature.EqualToString(built.fHardLink, true)) {
            result = -9956;
        } else if (versionsMatch && builtMatches) {
            // A failed TLS promotion outranks maintenance: with both, the result is kNetErr_Failed
            // and not -10516.
            result = sslError != VE_OK ? kNetErr_Failed : maintenance != 0 ? -10516 : 0;
        } else if (maxBase == 0) {
            // With no highest built client version from the server, there is nothing to upgrade
            // to, so the mismatch is reported as it is.
            result = -10004;
        } else {
            // Uses the connection that is still open, so it has to come before the clean-up below
            // closes it.
            result = connect_UpgradeOrRefuse(connection, built);
        }
    }
    // The client's secret, over TLS when the server uses it: the client's
    // further connections prove with it that they are its own.
    if (result == 0 && !static_cast<V8ZConnection*>(connection)->IsLegacy()) {
        // Sent after the promotion above, so the secret travels over TLS when the server uses it.
        // It is stored under the client's UUID for the proofs of later connections, and a failure
        // here leaves result at 0.
        St8ZRequest request(nullptr, connection, kRequest_ClientSecret, false, inSignalFatalErrors);
        uint8_t secret[kClientSecretSize] = {};
        VError err = request->Send();
        if (err == VE_OK)
            err = request->GetInputStream()->GetData(secret, sizeof secret);
        if (err == VE_OK) {
            net_SetClientSecret(static_cast<V8ZConnection*>(connection)->GetClientUUID(), secret, sizeof secret);
        } else {
            // Its further connections will be refused; the main one serves.
            LogNetMessage(VString("8Z connection, the server gave no client secret"),
                          static_cast<V8ZConnection*>(connection), nullptr, 5, err);
            VErrorContext::Current().Clear();
        }
        // Wipes the stack copy on both paths. A plain memset just before the buffer goes out of
        // scope could be optimised away.
        OPENSSL_cleanse(secret, sizeof secret);
    }
    // Every failure after the address was resolved ends here, including a refused version or
    // maintenance. The outputs are assigned only further down, so the caller never sees the closed
    // connection.
    if (result != 0) {
        (void)closecomm(connection);
        freefindAddrPtr(address);
        char text[96];
        std::snprintf(text, sizeof text, "Connecting to the server failed (%d).", int(result));
        (void)vThrowError(Make8ZLanguageError(result), VString(text));
        return result;
    }
    *outAddress = address;
    *outConnection = connection;
    // Forget passes the reference to the caller. If the caller did not ask for the bag, the smart
    // pointer releases it on return.
    if (outServerInfo != nullptr)
        *outServerInfo = server.Forget();
    return 0;
}

// Opens one more connection to the same server for a process: connects once without retrying,
// applies the main connection's TLS choice, proves the client and then logs the process in. It
// relies on flags set by connect8ZServer, so that must have succeeded first.
int16_t openconnection(V8ZDatabase_application* inApp, IRefCountable* inToken, void** outConnection,
                       const VUUID& inProcessUUID, uint32_t inIdleTimeout)
{
    *outConnection = nullptr;
    auto* token = dynamic_cast<VSecurityToken*>(inToken);
    // RetainSecurityManager already returns a reference, and false makes the pointer adopt it
    // instead of adding a second one.
    VRefPtr<VSecurityManager> manager(RetainSecurityManager(), false);
    if (token == nullptr || !manager || inApp == nullptr)
        return -50;
    void* address = nullptr;
    int16_t result = findAddrComm(inApp->GetRemoteServerAddress(), &address, false);
    if (result != 0)
        return result;
    void* connection = nullptr;
    // A process's connection is secured as the main one was.
    const bool secure = gUseLegacyNetworkComponent && gServerLegacySecure;
    result = opencomm(address, &connection, nullptr, secure, 0, false, inIdleTimeout, VUUID());
    // Needed only for opening, so it is freed at once, before the result is looked at; no later
    // return has to care about it.
    freefindAddrPtr(address);
    if (result != 0)
        return result;
    *outConnection = connection;
    // outConnection is already set, so from here on a failing return leaves the open connection
    // with the caller.
    if (gServerUseSSL && promoteToSSL(connection) != 0)
        return kNetErr_Failed;
    // The connection is its client's: it proves it before anything else.
    if (net_ProveClient(static_cast<V8ZConnection*>(connection)) != VE_OK)
        return kNetErr_Failed;
    // The body carries the user's password digest: never in the clear when
    // the client requires TLS.
    if (clientserver_GetRequireTLSForLogin() && !static_cast<V8ZConnection*>(connection)->IsSecure()) {
        (void)vThrowError(Make8ZLanguageError(-1),
                          VString("The server does not use TLS: the process's login is not sent."));
        return -1;
    }
    VString name;
    VString digest;
    // When the manager has no name and digest for this user, the name comes from the token. The
    // digest string is still written, so the body keeps its four strings.
    if (!manager->GetUserNameAndCypheredPassword(token->GetUserID(), name, digest))
        token->GetUserName(name);
    St8ZRequest request(inApp, connection, kRequest_OpenProcessConnection, false, true);
    VStream* body = request->GetOutputStream();
    // The body is task name, user name, digest and process UUID, in that order. Each write runs
    // only if the one before succeeded, so a partly written body is never sent.
    VError err = body->PutString(connect_TaskName());
    if (err == VE_OK)
        err = body->PutString(name);
    if (err == VE_OK)
        err = body->PutString(digest);
    VString uuidText;
    inProcessUUID.GetString(uuidText);
    if (err == VE_OK)
        err = body->PutString(uuidText);
    if (err == VE_OK)
        err = request->Send();
    return err == VE_OK ? 0 : connect_SendError(err);
}

}   // namespace ovak
