// The web server of one database: it owns the web settings and the web
// session manager, configures its HTTP server project from the settings at
// each start, registers the system's handlers on it, starts and stops it,
// and describes its state as a JSON object.
// Thread rule: Start, Stop and the server information take the server's
// lock; Start never waits for it (a start while another runs answers the
// current state at once). IsRunning takes only the lock of the project
// pointer: the requests that a start waits for ask it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/network/IHTTPServer.h"
#include "web/VWebSettings.h"

namespace ovak {

class V8ZDatabase;
class V8ZWebSessionManager;
class VTask;
class VJSONObject;
class VJSONArray;
}   // namespace ovak
class VDBLanguageRoot;
namespace ovak {

// Start errors of the web server.
constexpr VError VE_WEB_LISTENING_ADDRESS_NOT_LOCAL = MakeHTTPError(1029);
constexpr VError VE_WEB_PORT_IN_USE = MakeHTTPError(1030);

class VWebServer : public VObject {
public:
    // A stopped server of the database (may be null for a server driven
    // by its settings alone). The folder holds the web folder, the Logs
    // folder and the certificates; empty: the structure file's folder.
    static VWebServer* Create(V8ZDatabase* inDatabase, const VString& inDatabaseFolder = VString());
    ~VWebServer() override;

    void Init();
    void DeInit();
    // The running state after the start; a failed start raises the web
    // server error on the calling task (its message from "ERR_HTTP_<n>").
    bool Start(bool inStartedAutomatically);
    // The SOAP server's request handler is made by the folder that holds it
    // (installed at start-up); each start registers a new one.
    using SOAPHandlerFactory = IHTTPRequestHandler* (*)(VWebServer* inServer);
    static void SetSOAPHandlerFactory(SOAPHandlerFactory inFactory);
    // Ends the REST sessions of the engine's contexts first.
    void Stop(bool inDeInit);
    static void ForceExpireAllRESTSessions();
    bool IsRunning() const;

    VWebSettings& GetSettings() { return fSettings; }
    // The home page and the web folder set by a command: kept against the
    // next load of the settings, and given to the running server at once.
    void SetIndexPageNow(const VString& inName);
    void SetWebFolderNow(const VString& inPath);
    IHTTPServerProject* RetainHTTPServerProject() const;
    IHTTPServerComponent* GetHTTPServerComponent() const { return fComponent; }
    V8ZWebSessionManager* GetSessionManager() const { return fSessionManager; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VString GetBuildNumber() const { return VString(); }
    const VString& GetDatabaseFolder() const { return fDatabaseFolder; }
    // The ports the running server listens on (0 when not).
    uint16_t GetBoundHTTPPort() const;
    uint16_t GetBoundHTTPSPort() const;
    uint64_t GetHTTPRequestCount() const;
    int64_t GetUptimeSeconds() const;

    // "started", "uptime", "httpRequestCount", "startMode",
    // "SOAPServerStarted", "cache" (with the option "cacheInfo"),
    // "security" and "options".
    VJSONObject* RetainWebServerInfo(const VJSONObject* inOptions);

    // With HTTPS on and "cert.pem" and "key.pem" in the certificates folder
    // but no "dhparams.pem" that passes the check: starts the background
    // task that makes new parameters, installs them as the default of the
    // TLS layer and writes them to the file (an earlier one goes to the
    // trash). Returns at once: the task, retained, or null when none runs.
    VTask* CreateDHparamsIfNecessary(int32_t inBits = 2048);
    // The folder of "cert.pem", "key.pem" and "dhparams.pem".
    VString GetCertificatesFolderPath() const;

    static bool _IsPortAlreadyInUse(const VString& inAddress, int32_t inPort, bool inTLS);
    // Creates a missing web folder (with a default index page).
    static void _CheckWebFolder(const VString& inFolderPath, const VString& inIndexPageName);
    static VJSONArray* _CreateIPAddressToListenJSONArray(const VString& inAddress);
    // True when the address is empty, the any-address or one of this
    // machine's interfaces.
    static bool IsLocalAddress(const std::string& inAddress);

private:
    VWebServer(V8ZDatabase* inDatabase, const VString& inDatabaseFolder);
    static SOAPHandlerFactory sSOAPHandlerFactory;
    bool _StartLocked(bool inStartedAutomatically);
    // Pushes the start's error with its message resolved, and inDetail
    // (the project's reason, naming the file at fault) after it.
    void _ReportStartError(VError inError, const std::vector<VString>& inParameters, const std::string& inDetail);
    // Keeps and logs why HTTPS stays off (the server information shows it).
    void _NoteHTTPSOff(const std::string& inCertificatesFolder);
    VString _ResolveWebFolder() const;

    V8ZDatabase* fDatabase;
    VString fDatabaseFolder;
    V8ZWebSessionManager* fSessionManager = nullptr;
    IHTTPServerComponent* fComponent = nullptr;
    IHTTPServerProject* _Project() const { return fProject.load(std::memory_order_acquire); }

    // Set once, by Init, and released with the server: read without a lock
    // (by every web request); the lock orders its making alone.
    std::atomic<IHTTPServerProject*> fProject{nullptr};
    mutable std::mutex fProjectLock;
    VWebSettings fSettings;
    bool fRunning = false;
    mutable VCriticalSection fLock;
    bool fStartedAutomatically = false;
    // Why HTTPS stayed off at the last start although the settings' default
    // asked for it (empty when it did not).
    VString fHTTPSOffReason;
    VTime fStartTime;
    // The parameter task started last; ended when the server goes.
    VTask* fDHparamsTask = nullptr;
};

// The language root the web processes run their code over: the host
// database's, which the application hands over (its getter, since the root
// is made by the first method run). Null: web processes cannot start.
using VWebLanguageRootGetter = VDBLanguageRoot* (*)();
void SetWebLanguageRootGetter(VWebLanguageRootGetter inGetter);
VDBLanguageRoot* GetWebLanguageRoot();
// Whether the database has that database method: in its own method store,
// or, for a project whose methods live in the language root, in the root of
// the web processes.
bool WebIsDatabaseMethodDefined(const V8ZDatabase* inDatabase, short inIndex);

// The web server of the host database, made by the late initialisation:
// created, initialised and started when its settings ask for an automatic
// start; null before and after.
VWebServer* GetHostWebServer();
// Posted when a web server starts listening and when a running one stops.
VSignalT_0& GetSignal_WebServerDidStart();
VSignalT_0& GetSignal_WebServerDidStop();
void InitHostWebServer(V8ZDatabase* inDatabase, const VString& inDatabaseFolder);
// Stops and deletes the host database's web server (the database closes).
void CloseHostWebServer();

}   // namespace ovak
