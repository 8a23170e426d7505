// Where SQL goes and the SQL server: commands 959, 960, 962, 963, 989 and
// 990, the settings loader, the policy file and the process's connection
// to its server's SQL service.
#include "sql/VSQLServerCommands.h"
#include "sql/detail/VSQLCommandLinks.h"

#include <sql.h>
#include <sqlext.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <mutex>
#include <cctype>
#include <sstream>

#include "prefs/V8ZSettingsServerKeys.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VSQLErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VSettingsAppliers.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFolder.h"
#include "platform/core/VUUID.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/network/VServerNetTools.h"
#include "platform/xml/VXMLDom.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/detail/VSQLLoginSession.h"
#include "sql/VODBCCommands.h"
#include "sql/detail/VSQLBindings.h"
#include "sql/VSQLBlocks.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/VSQLRemoteNames.h"
#include "sql/remote/VSQLService.h"
#include "values/Conversions.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

// --- The policy file ----------------------------------------------------

VFlashPolicyFile::VFlashPolicyFile(const std::string& inPackageFolder)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(inPackageFolder) / "Settings" / "SQL" / "Flash";
    std::error_code ec;
    // A file under the disabled name switches the policy off, even if one under the normal name
    // lies beside it. Without a package folder the path stays empty, and Exists then answers
    // false.
    if (!inPackageFolder.empty() && fs::exists(folder / "disabled_socketpolicy.xml", ec)) {
        fPath = (folder / "disabled_socketpolicy.xml").string();
        fEnabled = false;
    } else {
        fPath = inPackageFolder.empty() ? std::string() : (folder / "socketpolicy.xml").string();
    }
}

bool VFlashPolicyFile::Exists() const
{
    // The error code form of the call is used so that an unreachable path gives false and not an
    // exception. A true answer does not mean that the policy is served: the disabled file exists
    // too.
    std::error_code ec;
    return !fPath.empty() && std::filesystem::is_regular_file(fPath, ec);
}

// Returns the file's own bytes when they form an acceptable policy, otherwise the empty string.
// sql_LoadSQLPreferences relies on this: an empty text means that policy requests are not allowed.
std::string VFlashPolicyFile::ReadPolicy() const
{
    if (!fEnabled || !Exists())
        return std::string();
    std::error_code ec;
    // A policy is a few lines: a larger file is not one.
    if (std::filesystem::file_size(fPath, ec) > 64 * 1024 || ec)
        return std::string();
    std::ifstream in(fPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    // An empty file or one with a zero byte in it is rejected before the parser is created.
    if (bytes.empty() || bytes.find('\0') != std::string::npos)
        return std::string();
    // The parser has to be released by hand, so from here to the release nothing may return or
    // throw past it. That is why the catch below takes every exception and merely clears ok.
    xc::DOMLSParser* parser = XMLCreateLSParser(false);
    if (parser == nullptr)
        return std::string();
    // Any error or warning-free failure means the file is not a policy.
    struct Recorder : public xc::DOMErrorHandler {
        bool fFailed = false;
        bool handleError(const xc::DOMError& inError) override
        {
            // Warnings let the parse go on; an error stops it by returning false. The flag is kept
            // as well, because the parser may still hand back a document after an error.
            if (inError.getSeverity() != xc::DOMError::DOM_SEVERITY_WARNING)
                fFailed = true;
            return !fFailed;
        }
    } recorder;
    bool ok = false;
    try {
        parser->getDomConfig()->setParameter(xc::XMLUni::fgDOMErrorHandler,
                                             static_cast<xc::DOMErrorHandler*>(&recorder));
        std::unique_ptr<xc::DOMLSInput> input(XMLCreateBytesInput(bytes.data(), bytes.size(), "socketpolicy"));
        // The parser owns the document, so the root is examined before the parser is released.
        xc::DOMDocument* document = input ? parser->parse(input.get()) : nullptr;
        xc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
        // The name of the root element is the only content checked. Well-formed XML with another
        // root, such as policy, gives the empty string.
        ok = !recorder.fFailed && root != nullptr && XMLToVString(root->getTagName()) == VString("cross-domain-policy");
    } catch (...) {
        ok = false;
    }
    parser->release();
    return ok ? bytes : std::string();
}

// --- Settings and the service -------------------------------------------

namespace {

// Guards sPolicyAllowed and sPolicyText, which belong together: the loader writes both under the
// lock and sql_StartSQLServer copies both under it.
std::mutex sPolicyLock;
bool sPolicyAllowed = false;
std::string sPolicyText;
// Null until sql_SetLiveSessionCheck is called, and until then live session logins are refused. It
// is atomic because it is set and read without a lock.
std::atomic<SQLLiveSessionCheck> sLiveSessionCheck{nullptr};

// Gives the empty string when there is no package folder. Callers test for that before they append
// a file name.
std::string PackageFolder()
{
    VRefPtr<VFolder> folder(Retain8ZFolder(eFolder_Package, false, Get8ZApplicationFolderDatabase()), false);
    return folder ? folder->GetPath().GetPath().ToStdString() : std::string();
}

VSecurityManager* RetainUsers() { return RetainSecurityManager(); }

// Builds the callbacks through which the service reaches the application. They capture nothing and
// look up the database and its users at the time of each call, so they do not hold on to objects
// from the moment of the start.
sqlremote::VSQLServiceHost ProductHost()
{
    sqlremote::VSQLServiceHost host;
    // The base is returned with an extra reference that the receiver has to release. Null means
    // that no database is open.
    host.fRetainBase = []() -> CDB8ZBase* {
        CDB8ZBase* base = gDatabase_application != nullptr ? gDatabase_application->GetDB8ZBase() : nullptr;
        if (base != nullptr)
            base->Retain();
        return base;
    };
    host.fIsFreeAccess = [] {
        VRefPtr<VSecurityManager> users(RetainUsers(), false);
        // No security manager counts as no free access, so in that case logins are refused below
        // as well.
        return users && users->IsFreeAccess();
    };
    host.fCheckLogin = [](const VString& inUser, const VString& inPassword, uint32_t& outID) {
        VRefPtr<VSecurityManager> users(RetainUsers(), false);
        if (!users)
            return false;
        // A database without passwords lets every login in, as its users
        // are let into the application: a name it knows as that user, any
        // other (an empty one too) as the Designer.
        if (users->IsFreeAccess()) {
            // An unknown name gives the ID 1. The password is not looked at on this path.
            const int32_t known = users->FindUserByName(inUser);
            outID = known > 0 ? uint32_t(known) : 1u;
            return true;
        }
        // The reason for a refusal is received but not passed on; the service learns just that the
        // login failed.
        VSecurityManager::ETokenError why{};
        VRefPtr<VSecurityToken> token(users->RetainToken(inUser, inPassword, false, &why), false);
        if (!token)
            return false;
        // The token is needed for its user ID alone and is released on return. outID is written
        // only when the login succeeds.
        outID = uint32_t(token->GetUserID());
        return true;
    };
    // A remote client's road to its own server's SQL engine: only for a
    // live session of the serving application.
    host.fCheckLiveSession = [](const VUUID& inServerUser, const std::string& inPeer, VString& outName,
                                uint32_t& outID) {
        // The pointer is loaded once, so the null test and the call see the same function even if
        // another is set in between.
        const SQLLiveSessionCheck check = sLiveSessionCheck.load();
        return check != nullptr && check(inServerUser, inPeer, outName, outID);
    };
    host.fStartServer = []() { return sql_StartSQLServer(); };
    // Uses StopSoon where sql_StopSQLServer uses Stop, and answers VE_OK whatever comes of it. The
    // start callback returns the real code of the start.
    host.fStopServer = []() {
        sqlremote::GetSQLService().StopSoon();
        return VError(VE_OK);
    };
    return host;
}

}   // namespace

void sql_SetLiveSessionCheck(SQLLiveSessionCheck inCheck) { sLiveSessionCheck.store(inCheck); }

// Carries the database's settings to the SQL component, refreshes the policy and starts the
// service if asked to. A null parameter means the settings of the open database. It can run many
// times, since it is also registered as a settings applier.
void sql_LoadSQLPreferences(VPreferences* inPreferences)
{
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr)
        return;
    VPreferences* p = inPreferences;
    if (p == nullptr && gDatabase_application != nullptr)
        p = gDatabase_application->GetDatabaseSettings();
    // Starts from the component's present settings, so fields that are not set below keep their
    // values. With no preferences at all they are written back unchanged.
    SQLSSettings s = server->GetSettings();
    if (p != nullptr) {
        s.fLaunchAtStartup = p->GetValue(SettingsSQL::launch_at_startup);
        s.fPort = p->GetValue(SettingsSQL::port_number);
        const int32_t ip = p->GetValue(SettingsSQL::ip_address);
        // No address named: the loopback only. Every address is served
        // only when the settings name 0.0.0.0 (0).
        if (ip == -1) {
            s.fAddress = VNetAddress::GetLoopbackIP();
        } else {
            // The highest byte is the first part: 0x0A000105 gives 10, 0, 1 and 5. The unsigned
            // cast matters for a first part of 128 or more, which is negative as int32_t and would
            // keep its sign when shifted.
            const uint32_t u = uint32_t(ip);
            s.fAddress = VString((std::to_string(u >> 24) + "." + std::to_string((u >> 16) & 0xFF) + "." +
                                  std::to_string((u >> 8) & 0xFF) + "." + std::to_string(u & 0xFF))
                                     .c_str());
        }
        s.fSSL = p->GetValue(SettingsSQL::enable_ssl);
        s.fAutoCommit = p->GetValue(SettingsSQL::auto_commit_transactions);
        s.fCaseSensitive = p->GetValue(SettingsSQL::case_sensitive);
    }
    // Has to come before the start below, because sql_StartSQLServer reads the settings back from
    // the component.
    server->SetSettings(s);
    // Two things are needed to serve a policy: the setting and a file that passes ReadPolicy. With
    // the setting off the file is not even read.
    const bool allowSetting = p != nullptr && p->GetValue(SettingsSQL::allow_flash_player_requests);
    VFlashPolicyFile file(PackageFolder());
    const std::string policy = allowSetting ? file.ReadPolicy() : std::string();
    {
        // The lock lives in a block of its own because sql_StartSQLServer takes the same mutex
        // further down. Holding it until then would block this thread on itself.
        std::lock_guard<std::mutex> g(sPolicyLock);
        sPolicyAllowed = !policy.empty();
        sPolicyText = policy;
    }
    // Launched with the database: started once, later loads leave it running.
    // A remote client's settings are its server's: the service they start
    // is the server's own, which the client reaches through its server and
    // never opens on its machine.
    const bool remoteClient = gDatabase_application != nullptr && gDatabase_application->IsRemote();
    // A service that already runs is not given the new port or address here; they are picked up by
    // the next start. The result of the start is dropped, so a failed launch does not stop the
    // loading of settings.
    if (s.fLaunchAtStartup && !remoteClient && !sqlremote::GetSQLService().IsRunning())
        (void)sql_StartSQLServer();
}

// Gathers the service's settings from three places: the component, the package folder and the
// stored policy. The last two of these are copied at this moment, so a later change needs a new
// start.
VError sql_StartSQLServer()
{
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr)
        return MakeSQLSError(SQLS_ERR_NOT_AVAILABLE);
    const SQLSSettings s = server->GetSettings();
    sqlremote::VSQLServiceSettings settings;
    // An empty address falls back to the loopback, the same default that the loader uses when the
    // settings name none.
    settings.fAddress = s.fAddress.GetLength() > 0 ? s.fAddress : VNetAddress::GetLoopbackIP();
    settings.fPort = s.fPort;
    settings.fSSL = s.fSSL;
    // The certificate and key of the database's package.
    const std::string package = PackageFolder();
    // Without a package the paths stay empty. Appending to an empty folder would otherwise point
    // at the root of the disk.
    settings.fCertificatePath = package.empty() ? std::string() : package + "/cert.pem";
    settings.fKeyPath = package.empty() ? std::string() : package + "/key.pem";
    {
        // Flag and text are copied under one lock, so they come from the same load of the
        // settings.
        std::lock_guard<std::mutex> g(sPolicyLock);
        settings.fAllowPolicyRequests = sPolicyAllowed;
        settings.fPolicyText = sPolicyText;
    }
    sqlremote::VSQLService& service = sqlremote::GetSQLService();
    // The host is set before the start, so the callbacks are in place when the first client
    // arrives.
    service.SetHost(ProductHost());
    return service.Start(settings);
}

// Reports success whenever the SQL component exists, also if the service was not running.
VError sql_StopSQLServer()
{
    if (sql_GetSQLServer() == nullptr)
        return MakeSQLSError(SQLS_ERR_NOT_AVAILABLE);
    sqlremote::GetSQLService().Stop();
    return VE_OK;
}

// Returns the number of addresses that the server sent to this remote client. A local application,
// or a server that sent none, gives 0 and leaves outIPs as it was.
int32_t sql_GetRemoteServerIPs(std::vector<VString>& outIPs)
{
    V8ZDatabase_application* host = gDatabase_application;
    if (host == nullptr || !host->IsRemote() || host->GetServerInformation() == nullptr)
        return 0;
    VString ips;
    if (!host->GetServerInformation()->GetString(StPackedDictionaryKey("sql_server_ips"), ips))
        return 0;
    outIPs.clear();
    std::string all = ips.ToStdString();
    size_t start = 0;
    // The list is separated by spaces. "A  B" with two spaces gives the pieces A, an empty one and
    // B; the empty one is skipped and the result is 2. A trailing space likewise adds just an
    // empty piece.
    while (start <= all.size()) {
        const size_t space = all.find(' ', start);
        // Without a further space the length is far larger than the rest of the text, and substr
        // cuts it to what is left.
        const std::string one = all.substr(start, space - start);
        if (!one.empty())
            outIPs.emplace_back(one.c_str());
        // Without this exit start would become npos + 1, which wraps to 0, and the loop would
        // begin again for ever.
        if (space == std::string::npos)
            break;
        start = space + 1;
    }
    return int32_t(outIPs.size());
}

// Returns the connection kept in the process's session and makes it on first use. The caller gets
// no reference of its own: the pointer lives as long as the session keeps that connection. A null
// result comes with an error in outError.
CSQL8ZConnection* sql_GetRemote8ZSQLConnection(runtime8zLink* inLink, VError& outError)
{
    outError = VE_OK;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    // The new session is put into the context before the connection is tried. It stays there after
    // a failure, and the next call tries again with it.
    if (!session) {
        session =
            VRefPtr<VBeginEndSQLSession>(new VBeginEndSQLSession(VBeginEndSQLSession::kRemoteOrPassThrough), false);
        sql_SetBeginEndSQLSession(context, session.Get());
    }
    // A connection that has dropped is not reused; a new one takes its place in the session below.
    if (CSQL8ZConnection* c = session->GetConnection(); c != nullptr && c->IsConnected())
        return c;
    VRefPtr<CSQL8ZConnection> c(sqlremote::ConnectToRemote8ZSQL(inLink, VString(sqlremote::kLocalSQLServerName),
                                                                VString("Administrator"), VString(), 15000, outError),
                                false);
    if (outError != VE_OK || !c) {
        // A null connection without an error code gets one here, so callers can rely on outError.
        if (outError == VE_OK)
            outError = sqlremote::MakeSQCOError(sqlremote::SQCO_ERR_CONNECT);
        return nullptr;
    }
    session->SetConnection(c.Get());
    return c.Get();
}

namespace {
// The idle time-out is kept with the parent owner of the context, not with the context itself. The
// result is null if there is no context or its owner is not an interpreted one.
VDBLanguageContext_interpreted* OwnerOf(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext->GetParentOwner()) : nullptr;
}
}   // namespace

// The value goes to the connections that are open now, those of the session and of the SQL login,
// and is also stored for sql_GetSQLEndPointIdleTimeOut. Without an owner it reaches the open
// connections alone.
void sql_SetSQLEndPointIdleTimeOut(VDBLanguageContext* inContext, uint32_t inMilliseconds)
{
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(inContext), false);
    if (session && session->GetConnection() != nullptr)
        session->GetConnection()->SetIdleTimeOut(inMilliseconds);
    if (VODBC_SQL_BindingsForExecute* login = sql_GetSQLLoginSession(inContext);
        login != nullptr && login->GetConnection() != nullptr)
        login->GetConnection()->SetIdleTimeOut(inMilliseconds);
    if (VDBLanguageContext_interpreted* owner = OwnerOf(inContext))
        owner->GetObjectSlots().fSQLIdleTimeout = inMilliseconds;
}

uint32_t sql_GetSQLEndPointIdleTimeOut(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* owner = OwnerOf(inContext);
    // Tests whether a value was stored, not whether it is nonzero: a stored 0 is returned as 0.
    // The default applies only when nothing was set.
    if (owner != nullptr && owner->GetObjectSlots().fSQLIdleTimeout)
        return *owner->GetObjectSlots().fSQLIdleTimeout;
    return ServerNetTools::GetDefaultClientIdleTimeOut();
}

// --- Command handlers ---------------------------------------------------

namespace {

using sqlcmd::ContextOf;

using sqlcmd::SetOK;

// A null link counts as local.
bool IsRemoteClient(runtime8zLink* inLink) { return inLink != nullptr && inLink->IsHostDatabaseRemote(); }

// 962 and 963: locally the application's service, on a remote client its
// server's.
void StartOrStop(runtime8zLink* inLink, bool inStart)
{
    VError code = VE_OK;
    if (IsRemoteClient(inLink)) {
        VError err = VE_OK;
        // On a remote client the order travels over the process's own SQL connection, which is
        // opened here if need be. If that fails the error is raised and OK is 0.
        CSQL8ZConnection* c = sql_GetRemote8ZSQLConnection(inLink, err);
        if (c == nullptr) {
            (void)procerrBeginEndSQL(inLink->fBlock, 0, VString("Failed to connect to the remote server."), nullptr, 0,
                                     0, true);
            SetOK(inLink, false);
            return;
        }
        code = inStart ? c->StartSQLServer() : c->StopSQLServer();
    } else {
        code = inStart ? sql_StartSQLServer() : sql_StopSQLServer();
    }
    // A start or stop that fails is shown through OK alone; its code is not raised.
    SetOK(inLink, code == VE_OK);
}

void do_StartSQLServer(runtime8zLink* inLink) { StartOrStop(inLink, true); }
void do_StopSQLServer(runtime8zLink* inLink) { StartOrStop(inLink, false); }

// Leaves the present session, then logs in to the external source. The new session is installed
// only after the login succeeded, so a failed one leaves the process on local SQL.
void do_UseExternalSQL(runtime8zLink* inLink)
{
    SetOK(inLink, true);
    VDBLanguageContext* context = ContextOf(inLink);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    if (session) {
        // An external session is logged out and replaced. Another kind of session means, on a
        // local application, that the command runs inside Begin SQL, which is refused. On a remote
        // client it may simply be the one that sql_GetRemote8ZSQLConnection keeps, so it is
        // dropped without an error.
        if (session->IsPassThrough()) {
            sql_ODBCLogoutHandler(inLink);
        } else if (!IsRemoteClient(inLink)) {
            (void)procerrBeginEndSQL(inLink->fBlock, MakeSQLSError(SQLS_ERR_NESTED),
                                     VString("Nested Begin/End SQL not allowed."), nullptr, 0, 0, true);
            SetOK(inLink, false);
            return;
        }
        // Done before the parameters are read: a wrong parameter therefore also ends with no
        // external session in place.
        sql_SetBeginEndSQLSession(context, nullptr);
    }
    VString name, user, password;
    if (!GetStringParam(inLink, 1, name))
        return;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, user))
        return;
    if (inLink->fParameterCount >= 3 && !GetStringParam(inLink, 3, password))
        return;
    VRefPtr<VBeginEndSQLSession> external(new VBeginEndSQLSession(VBeginEndSQLSession::kExternalSQL), false);
    external->SetPassThroughDNS(name);
    // OK is set ahead of the login and left alone after it, so that the login handler can have the
    // last word.
    SetOK(inLink, true);
    if (sql_ODBCLoginHandler(inLink, name, user, password, false))
        sql_SetBeginEndSQLSession(context, external.Get());
}

void do_UseLocalSQL(runtime8zLink* inLink)
{
    SetOK(inLink, true);
    VDBLanguageContext* context = ContextOf(inLink);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    // Acts on an external session only. Without one, or with a session of another kind, nothing
    // changes and OK is 1.
    if (session && session->IsPassThrough()) {
        sql_ODBCLogoutHandler(inLink);
        sql_SetBeginEndSQLSession(context, nullptr);
    }
}

// Empties a text array parameter; false when it is not one.
bool EmptyTextArray(runtime8zLink* inLink, int inNumber, std::unique_ptr<VDataSource_array>& outArray)
{
    VDataSource* source = CreateDataSource(inLink, inNumber, false);
    if (source == nullptr)
        return false;
    outArray = std::make_unique<VDataSource_array>(source);
    // Drops the reference obtained above; from here on the array is reached through outArray.
    source->Release(nullptr);
    return outArray->ResizeForKind(0, CV_StrArray, 0, true) == kDS_OK;
}

void do_GetSQLDSNList(runtime8zLink* inLink)
{
    // Without the driver manager nothing happens (the user is told).
    if (!ODBC_LINKED(ODBC_EntryPoint()))
        return;
    SetOK(inLink, true);
    std::unique_ptr<VDataSource_array> names, drivers;
    // Both arrays are emptied before ODBC is asked, so a later failure leaves them empty and not
    // filled with an older list.
    if (!EmptyTextArray(inLink, 2, names) || !EmptyTextArray(inLink, 3, drivers)) {
        SetOK(inLink, false);
        return;
    }
    // ODBC wants the version set on a new environment before the environment is used; without that
    // the driver manager answers the listing with a sequence error.
    SQLHENV env = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        SetOK(inLink, false);
        return;
    }
    (void)SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    const int32_t type = GetLongParam(inLink, 1);
    // Type 1 lists the user's sources, 2 those of the system, and other values both. This applies
    // to the first call; SQL_FETCH_NEXT then goes on within the chosen kind.
    SQLUSMALLINT direction = type == 1 ? SQL_FETCH_FIRST_USER : type == 2 ? SQL_FETCH_FIRST_SYSTEM : SQL_FETCH_FIRST;
    int32_t count = 0;
    for (;;) {
        // Room for the 32 characters that ODBC allows a source name, and the closing zero. Both
        // buffers are cleared on each pass.
        SQLCHAR name[33] = {0};
        SQLCHAR description[321] = {0};
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        rc = SQLDataSources(env, direction, name, sizeof name, &nameLength, description, sizeof description,
                            &descriptionLength);
        // The end of the list and a real error both leave the loop here, and OK stays 1.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;   // driver manager errors are not raised
        direction = SQL_FETCH_NEXT;
        ++count;
        // Both arrays grow by one before they are written, so the same index in each describes the
        // same source.
        if (names->ResizeForKind(count, CV_StrArray, 0, true) != kDS_OK ||
            drivers->ResizeForKind(count, CV_StrArray, 0, true) != kDS_OK)
            break;
        // The length is measured in the buffer and not taken from nameLength, because for
        // truncated text ODBC reports the full length, which can be larger than the buffer.
        const VString n(reinterpret_cast<const char*>(name), VSize(std::strlen(reinterpret_cast<const char*>(name))));
        const VString d(reinterpret_cast<const char*>(description),
                        VSize(std::strlen(reinterpret_cast<const char*>(description))));
        if (names->SetVValue(count, n, kDSOpt_Convert) != kDS_OK ||
            drivers->SetVValue(count, d, kDSOpt_Convert) != kDS_OK)
            break;
    }
    (void)names->Flush();
    (void)drivers->Flush();
    // The loop is left by break alone, so the environment is freed however the listing ended.
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void do_GetCurrentSQLDSN(runtime8zLink* inLink)
{
    SetOK(inLink, true);
    VDBLanguageContext* context = ContextOf(inLink);
    // The local server's name is the answer when none of the cases below applies. They are tried
    // in order: the external session, the SQL login, then the connection of the ODBC commands.
    VString text(sqlremote::kLocalSQLServerName);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    if (session && session->IsPassThrough()) {
        text = session->GetPassThroughDNS();
    } else if (VODBC_SQL_BindingsForExecute* login = sql_GetSQLLoginSession(context); login != nullptr) {
        text = login->fName;
    } else if (ODBCCommands* s = ODBCCommands::Get(context, false); s != nullptr && s->GetConnection() != nullptr) {
        s->GetConnection()->GetDSNName(text);
    }
    if (inLink != nullptr && inLink->fResult != nullptr)
        (void)VStringToCV(text, inLink->fResult);
}

// The value of an option of 1089 as text: booleans "true"/"false", whole
// numbers without decimals.
bool OptionValueText(runtime8zLink* inLink, int inNumber, VString& outText)
{
    switch (GetDefinedParamKind(inLink, inNumber)) {
        case CV_Bool:
            outText = VString(GetBoolParam(inLink, inNumber) ? "true" : "false");
            return true;
        case CV_Long:
        case CV_Long8:
        case CV_Word:
        case CV_Real: {
            const double v = GetRealParam(inLink, inNumber);
            std::ostringstream text;
            // Whole numbers are written as integers because the stream keeps six digits by
            // default: 1500000 would come out as 1.5e+06. A value such as 2.5 is written as it is.
            if (v == double(int64_t(v)))
                text << int64_t(v);
            else
                text << v;
            outText = VString(text.str().c_str());
            return true;
        }
        default:
            return GetStringParam(inLink, inNumber, outText);
    }
}

// 1089: runs the statements of an SQL script file on the process's current
// SQL base (else the application's). OK 1 when every statement ran; a
// failure is not raised.
void do_RunSQLScript(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromRemote(inLink))
        return;
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr) {
        SetOK(inLink, false);
        return;
    }
    VFile* raw = nullptr;
    const bool found = RetainVFileParam_WithGetDialog(inLink, 1, VString("sql"), true, raw, false, false);
    // Takes over the file's reference before the test, so it is released on the failing path as
    // well.
    VRefPtr<VFile> file(raw, false);
    if (!found || !file) {
        SetOK(inLink, false);
        return;
    }
    const int32_t errorAction = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0;
    // Option pairs: only access rights is known; once on it stays on.
    bool accessRights = false;
    // Needs both halves of a pair: with 5 parameters the pair 3 and 4 is read, and the lone name
    // at 5 is ignored. A value that cannot be read ends the options, but the script still runs.
    for (int n = 3; n + 1 <= inLink->fParameterCount; n += 2) {
        VString name, value;
        if (!GetStringParam(inLink, n, name) || !OptionValueText(inLink, n + 1, value))
            break;
        if (name.ToStdString() == "SQL_Use_Access_Rights") {
            std::string v = value.ToStdString();
            // tolower is undefined for negative values, which plain char can hold for characters
            // outside ASCII, hence the cast.
            for (char& c : v)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            accessRights = accessRights || v == "true" || v == "1";
        }
    }
    (void)accessRights;   // the component checks no SQL access rights in any session
    VString path;
    file->GetPath().GetPosixPath(path);
    std::ifstream in(path.ToStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that could not be opened ends here. An empty one passes, since copying nothing marks
    // the output stream and not this one.
    if (!in.good() && !in.eof()) {
        SetOK(inLink, false);
        return;
    }
    VString text;
    text.FromStdString(bytes.str());
    VDBLanguageContext* context = ContextOf(inLink);
    CDB8ZBase* base = sql_GetCurrentSQLBase(context);
    CDB8ZBaseContext* baseContext = sql_GetCurrentSQLBaseContext(context);
    // Base and context are replaced as a pair even if just one is missing, so the script does not
    // run with a base from one source and a context from the other.
    if (base == nullptr || baseContext == nullptr) {
        baseContext = sqlbind::ProcessBaseContext(inLink);
        base = baseContext != nullptr ? baseContext->GetBase() : nullptr;
    }
    if (base == nullptr) {
        SetOK(inLink, false);
        return;
    }
    VString errorText;
    const VError code = server->RunScript(text, base, baseContext, 0, errorAction, nullptr, errorText);
    // The error text is received but dropped; the caller learns of a failure through OK.
    SetOK(inLink, code == VE_OK);
}

}   // namespace

// Connects this code to the rest of the application: the command handlers, the settings applier
// and the handler for the idle time-out.
void sql_InstallServerCommands()
{
    // Checklist: the numbers are those of the command table's rows.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_UseExternalSql, &do_UseExternalSQL}, {kCmd_UseLocalSql, &do_UseLocalSQL},
        {kCmd_StartSqlServer, &do_StartSQLServer}, {kCmd_StopSqlServer, &do_StopSQLServer},
        {kCmd_GetSqldsnList, &do_GetSQLDSNList},   {kCmd_GetCurrentSqldsn, &do_GetCurrentSQLDSN},
        {kCmd_RunSqlScript, &do_RunSQLScript}};
    AddCommandHandlers(kHandlers);
    // Later changes of the settings come in through this applier, which passes its preferences to
    // the loader. The direct call below passes null, so the loader fetches the open database's
    // settings itself.
    AddApplicationSettingsApplier(&sql_LoadSQLPreferences);
    // The language is made once the database has opened, after the opening
    // applied its settings: this applier missed that pass, so it takes the
    // open database's settings now (its port, address, launch at start-up).
    if (gDatabase_application != nullptr && gDatabase_application->GetDatabaseSettings() != nullptr)
        sql_LoadSQLPreferences(nullptr);
    // Setting the idle time-out as a database parameter arrives at sql_SetSQLEndPointIdleTimeOut
    // through this handler.
    SetDBParamSQLIdleHandler(&sql_SetSQLEndPointIdleTimeOut);
}
