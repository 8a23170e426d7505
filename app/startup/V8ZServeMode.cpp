// The application serving its database ("--serve"): the server made over
// the open host database, published on the address and port of the
// database's settings, installed for the administration commands, and
// stopped with a notice and a short wait for the clients when the
// application ends.
#include "app/startup/detail/V8ZServeMode.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/detail/V8ZApplication.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "clientserver/server/V8ZServer.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFolder.h"
#include "platform/core/VLog.h"
#include "platform/security/VSecurityLibrary.h"
#include "security/VSecurityManager.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

namespace {

// The address the server listens on: an attribute of its own beside the
// port, empty for this machine only.
const StBagKeyWithDefault<VString, VString> kListeningAddress("kestrune/server/network/options", "listening_address",
                                                              VString());
// How long, in seconds, a connection may take to make its handshake and log
// in before the server closes it: an attribute of our own beside the
// network time-out (values below 1 count as 1).
const StBagKeyWithDefault<int, VLong> kLoginTimeout("kestrune/server/network/client_server", "login_timeout", 30);
// The network time-out in seconds, for a time-out shorter than a minute:
// when above 0 it stands for "connections_timeout" (an attribute of our
// own in the same element).
const StBagKeyWithDefault<int, VLong> kTimeoutSeconds("kestrune/server/network/client_server",
                                                      "connections_timeout_seconds", 0);
// The most sessions past the login from one address and in all (attributes
// of our own in the same element; values below 1 count as 1, and the total
// stays within what the process's descriptors and threads leave).
const StBagKeyWithDefault<int, VLong> kSessionsPerAddress("kestrune/server/network/client_server",
                                                          "max_sessions_per_address",
                                                          int(kServerDefaultSessionsPerAddress));
const StBagKeyWithDefault<int, VLong> kSessions("kestrune/server/network/client_server", "max_sessions",
                                                int(kServerDefaultSessions));

// The application's server while it serves (main thread and first process).
std::unique_ptr<V8ZServer> sServer;
// Whether the server's end runs On Server Shutdown.
bool sRunsDatabaseMethods = true;

// The folder of the database's package ("cert.pem" and "key.pem" of its
// TLS), or empty.
std::string PackageFolder()
{
    VRefPtr<VFolder> folder(Retain8ZFolder(eFolder_Package, false, Get8ZApplicationFolderDatabase()), false);
    return folder ? folder->GetPath().GetPath().ToStdString() : std::string();
}

// The certificate and key the server serves TLS with: "cert.pem" and
// "key.pem" of the package, when the settings ask for encryption and both
// are there; false otherwise.
bool TLSFiles(std::string& outCertificate, std::string& outKey)
{
    const std::string package = PackageFolder();
    std::error_code ec;
    outCertificate = package + "/cert.pem";
    outKey = package + "/key.pem";
    return SecurityStub::GetSecurityForServerState() && !package.empty() &&
           std::filesystem::exists(outCertificate, ec) && std::filesystem::exists(outKey, ec);
}

// The served database's users, as the server's log sees them.
void LogUsersLine(int32_t inLevel, const std::string& inLine)
{
    ILogger* logger = GetApplicationLogger();
    if (logger != nullptr && logger->ShouldLog(inLevel))
        logger->Log(VLogEntry(inLevel, FourCC("srvr"), VString(inLine.c_str())));
}

}   // namespace

bool serve_CheckUsers(V8ZDatabase_application* inDatabase)
{
    VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
    if (inDatabase == nullptr || !manager)
        return true;
    VString name;
    inDatabase->GetName(name, true);
    const std::string database = name.ToStdString();
    // The login the server was started with (its shortcut file) is one the
    // database knows, password included: a database that opens without a
    // login would take any, and serve a database its owner did not mean.
    VString user, password, digest;
    if (const VDatabaseStartupParameters* params = inDatabase->GetStartupParameters())
        params->GetLoginUser(user, password, digest);
    if (!user.IsEmpty() || !password.IsEmpty() || !digest.IsEmpty()) {
        VRefPtr<VUser> known = AdoptRef(manager->_RetainUserByName(user));
        const bool valid = known && known->GetID() != 0 &&
                           (digest.IsEmpty() ? manager->ValidateUserPassword(known->GetID(), false, password, false)
                                             : manager->ValidateUserPassword(known->GetID(), false, digest, true));
        password.Clear();
        if (!valid) {
            const std::string line = "8z: " + database + " is not served: the login of its shortcut file (user \"" +
                                     user.ToStdString() + "\") is none of its users with that password.";
            std::fprintf(stderr, "%s\n", line.c_str());
            LogUsersLine(kLOG_ERROR, line);
            return false;
        }
    }
    if (manager->IsFreeAccess())
        return true;   // said once it serves
    // Passwords are checked only over TLS: a server that cannot offer it
    // would take no client's login.
    std::string certificate, key;
    if (!TLSFiles(certificate, key)) {
        const std::string line = "8z: " + database +
                                 " is not served: its users have passwords, which go over TLS only, and the "
                                 "server has no \"cert.pem\" and \"key.pem\" beside the database (or "
                                 "\"use_encryption\" is off).";
        std::fprintf(stderr, "%s\n", line.c_str());
        LogUsersLine(kLOG_ERROR, line);
        return false;
    }
    return true;
}

void serve_GetListenAddress(const VPreferences* inSettings, VString& outAddress, int32_t& outPort)
{
    outAddress = inSettings != nullptr ? inSettings->GetValue(kListeningAddress) : VString();
    if (outAddress.IsEmpty())
        outAddress = VString(kServeDefaultAddress);
    outPort = inSettings != nullptr ? int32_t(inSettings->GetValue(SettingsServer::publication_port))
                                    : int32_t(SettingsServer::publication_port.GetDefault());
}

bool serve_IsServing()
{
    const V8ZApplication* app = V8ZApplication::sSingleton;
    bool serve = false;
    return app != nullptr && app->GetStartupOptions() != nullptr &&
           app->GetStartupOptions()->GetPropertyAsBool("serve", serve) && serve;
}

bool serve_Start(V8ZDatabase_application* inDatabase, bool inRunsDatabaseMethods)
{
    if (inDatabase == nullptr || sServer)
        return false;
    VString address;
    int32_t port = 0;
    serve_GetListenAddress(inDatabase->GetDatabaseSettings(), address, port);
    auto server = std::make_unique<V8ZServer>();
    // The clients receive the project alone: no data file, backup or log.
    V8ZServedDatabase served = V8ZServedDatabase::FromHostDatabase(*inDatabase);
    if (std::string why; !server_PackClientProject(served, why))
        std::fprintf(stderr, "The clients' packed project cannot be made: %s\n", why.c_str());
    server->SetDatabase(std::move(served));
    server->SetListenAddress(address, port);
    // The session time-out is the network time-out of the settings, in
    // minutes (values below 1 count as 1).
    const VPreferences* settings = inDatabase->GetDatabaseSettings();
    const int32_t minutes = settings != nullptr ? int32_t(settings->GetValue(SettingsServer::connections_timeout))
                                                : int32_t(SettingsServer::connections_timeout.GetDefault());
    const int32_t seconds = settings != nullptr ? int32_t(settings->GetValue(kTimeoutSeconds)) : 0;
    server->SetSessionTimeOut(seconds > 0 ? std::min(seconds, 24 * 60 * 60) * 1000
                                          : std::clamp(minutes, 1, 24 * 60) * 60000);
    const int32_t perAddress = settings != nullptr ? int32_t(settings->GetValue(kSessionsPerAddress))
                                                   : int32_t(kSessionsPerAddress.GetDefault());
    const int32_t sessions =
        settings != nullptr ? int32_t(settings->GetValue(kSessions)) : int32_t(kSessions.GetDefault());
    server->SetSessionLimits(size_t(std::max(perAddress, 1)), size_t(std::max(sessions, 1)));
    const int32_t loginSeconds =
        settings != nullptr ? int32_t(settings->GetValue(kLoginTimeout)) : int32_t(kLoginTimeout.GetDefault());
    server->SetLoginTimeOut(std::clamp(loginSeconds, 1, 60 * 60) * 1000);
    // The built clients it serves, from the build settings: a highest
    // version offers their upgrade from the client-upgrade folder.
    if (const V8ZApplication* app = V8ZApplication::sSingleton) {
        EnginedServerSignature signature;
        app->GetEnginedClientInfo(signature);
        server->SetBuiltClientVersions(uint32_t(signature.fCurrentVersion), uint32_t(signature.fLowestVersion),
                                       uint32_t(signature.fHighestVersion));
    }
    // The clients' "Execute on server" methods run over the host's root.
    server->SetLanguageRoot(GetHostLanguageRoot());
    // TLS when the settings ask for encryption and the package holds the
    // server's certificate and key; without TLS, no password digest is
    // ever sent (the clients require TLS for a login).
    if (std::string certificate, key; TLSFiles(certificate, key)) {
        server->SetSSLCertificateAndKeyPaths(VString(certificate.c_str()), VString(key.c_str()));
        server->SetUseSSL(true);
    }
    server->Publish();
    if (!server->IsPublished()) {
        std::fprintf(stderr, "8z: the database cannot be served on %s:%d\n", address.ToStdString().c_str(), int(port));
        server->Stop();
        return false;
    }
    clientserver_SetApplicationServer(server.get());
    sServer = std::move(server);
    sRunsDatabaseMethods = inRunsDatabaseMethods;
    // SIGTERM ends a server as an interrupt does: the main loop quits.
    struct sigaction terminate {};
    terminate.sa_handler = &V8ZApplication::Signal_Interrupt;
    sigemptyset(&terminate.sa_mask);
    terminate.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &terminate, nullptr);
    VString name;
    inDatabase->GetName(name, true);
    std::printf("Serving %s on %s:%d%s\n", name.ToStdString().c_str(), address.ToStdString().c_str(),
                int(sServer->GetPort()), sServer->UsesSSL() ? " (TLS)" : "");
    // Without a password for the Designer any client logs in, as anyone:
    // the one who started the server is told, and its log keeps it.
    if (VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager()); manager && manager->IsFreeAccess()) {
        const std::string line = name.ToStdString() +
                                 " is served without passwords: its Designer has none, so any client that "
                                 "reaches the server logs in, as any user.";
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        LogUsersLine(kLOG_WARNING, line);
    }
    std::fflush(stdout);
    return true;
}

void serve_Stop()
{
    if (!sServer)
        return;
    V8ZServer& server = *sServer;
    if (server.GetRemoteServerUsersCount() > 0) {
        const VString message("The server stops.");
        server.Shutdown(kServeShutdownDelay, &message, &message, nullptr, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kServeShutdownDelay);
        while (server.GetRemoteServerUsersCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            scanprocess(false, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    clientserver_SetApplicationServer(nullptr);
    server.Stop();
    sServer.reset();
    // The database's own end of serving, with no client left to serve.
    if (sRunsDatabaseMethods && gDatabase_application != nullptr)
        (void)RunHostDatabaseMethod(gDatabase_application, kServeShutdownMethod);
    std::printf("Server stopped\n");
    std::fflush(stdout);
}

}   // namespace ovak
