/*
 * Runs the web server of one database: it turns the web settings into a configured HTTP project,
 * starts and stops that project, and reports on its state. A host part makes a single shared
 * server, publishes it through an atomic pointer and closes it again. A start goes from the
 * settings to the project, its handlers, address and port checks and listeners; a stop withdraws
 * the project and then ends the sessions outside the server's lock. The lock guards starting,
 * stopping and the status report, while request threads ask for the running state without it. A
 * small cache also answers whether a database method exists, so that requests do not search for it
 * each time.
 */
#include "web/VWebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <openssl/opensslv.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VLog.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VSslFramework.h"
#include "values/VLocalizedStrings.h"
#include "web/detail/V8ZAuthenticationManager.h"
#include "web/detail/V8ZURLHTTPRequestHandler.h"
#include "web/V8ZWebSessionManager.h"
#include "web/VWebServerInfos.h"

namespace fs = std::filesystem;

namespace ovak {

namespace {

// Handed to the project's settings at each configured start; _CheckWebFolder counts on it to stand
// in for a web folder that does not exist.
const char* const kDefaultIndexPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>Welcome</title></head>\n"
    "<body><h1>The web server of this database is running.</h1></body></html>\n";

// Gives an empty string when there is no database, no structure file or no parent folder, so a
// caller must be ready for an empty database folder.
VString FolderOfStructure(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetStructureFile() == nullptr)
        return {};
    VFilePath parent;
    if (!inDatabase->GetStructureFile()->GetPath().GetParent(parent))
        return {};
    return parent.GetPath();
}

// The fallback "8Z" keeps the project name and the start error's text from being blank when there
// is no database or it has no name.
std::string DatabaseName(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return "8Z";
    VString name;
    inDatabase->GetName(name, true);
    return name.IsEmpty() ? "8Z" : name.ToStdString();
}

}  // namespace

VWebServer* VWebServer::Create(V8ZDatabase* inDatabase, const VString& inDatabaseFolder)
{
    return new VWebServer(inDatabase, inDatabaseFolder);
}

// An empty folder argument falls back to the folder that holds the structure file. The result is
// the base for relative web folders, the default log folder and the default certificates folder.
VWebServer::VWebServer(V8ZDatabase* inDatabase, const VString& inDatabaseFolder)
    : fDatabase(inDatabase),
      fDatabaseFolder(inDatabaseFolder.IsEmpty() ? FolderOfStructure(inDatabase) : inDatabaseFolder),
      fSettings(inDatabase)
{
    fSettings.SetDatabaseFolderPath(fDatabaseFolder);
}

// The order matters: the parameters task ends first, Stop then withdraws the session manager from
// the engine and stops the project, and after that the manager is deleted and the project
// released. Stop uses both objects, so neither may go before it.
VWebServer::~VWebServer()
{
    if (fDHparamsTask != nullptr) {
        // The generation stops at its next step when the task is dying.
        fDHparamsTask->Kill();
        (void)fDHparamsTask->WaitForDeath(-1);
        fDHparamsTask->Release();
    }
    Stop(true);
    delete fSessionManager;
    if (fProject != nullptr)
        _Project()->Release();
}

// Must run before Start, because _StartLocked returns false while the component or the project is
// null. A second call keeps the session manager and the project that already exist, but sets the
// default folder and page names again.
void VWebServer::Init()
{
    StLocker lock(&fLock);
    fComponent = ovak::GetHTTPServerComponent();
    fSettings.Init();
    fSettings.SetWebFolderPath(VString("WebFolder"), false);
    fSettings.SetIndexPageName(VString("index.html"), false);
    if (fSessionManager == nullptr)
        fSessionManager = V8ZWebSessionManager::Create(this);
    if (fProject == nullptr && fComponent != nullptr) {
        IHTTPServerProject* project = fComponent->NewProject();
        std::lock_guard<std::mutex> projectLock(fProjectLock);
        // The release store publishes the pointer after the project is fully made, since readers
        // such as IsRunning look at it without holding fLock.
        fProject.store(project, std::memory_order_release);
    }
    fSettings.SetHTTPServerProject(fProject);
    if (fProject != nullptr)
        _Project()->SetStartStopListener(nullptr);
}

// Detaches the settings from the project before resetting it. The project and the session manager
// stay allocated until the destructor, so the pointers remain usable after this. It takes fLock
// itself, and Stop calls it after leaving its own locked block.
void VWebServer::DeInit()
{
    StLocker lock(&fLock);
    fSettings.SetHTTPServerProject(nullptr);
    if (fProject != nullptr)
        _Project()->Reset();
}

// The caller receives a reference of its own and must release it; the setters below do so by
// adopting it into a VRefPtr.
IHTTPServerProject* VWebServer::RetainHTTPServerProject() const
{
    return RetainRefCountable(_Project());
}

bool VWebServer::IsRunning() const
{
    // Without the server's lock: a start holds it while it waits for the
    // requests under way to end, and those requests ask this. The project
    // lives as long as the server: no reference is taken.
    IHTTPServerProject* project = _Project();
    return project != nullptr && project->IsRunning();
}

uint16_t VWebServer::GetBoundHTTPPort() const { return fProject != nullptr ? _Project()->GetBoundHTTPPort() : 0; }
uint16_t VWebServer::GetBoundHTTPSPort() const { return fProject != nullptr ? _Project()->GetBoundHTTPSPort() : 0; }
uint64_t VWebServer::GetHTTPRequestCount() const { return fProject != nullptr ? _Project()->GetHitsCount() : 0; }

// Stamps are in milliseconds and the division drops the rest: a server started 12,900 ms ago
// reports 12. A stopped server reports 0, whatever start time is still stored.
int64_t VWebServer::GetUptimeSeconds() const
{
    if (!IsRunning())
        return 0;
    return (VTime::Now().GetStamp() - fStartTime.GetStamp()) / 1000;
}

// Updates the server's settings and the project's copy, so the change does not wait for the next
// start to reach the project. The name is read back from fSettings, so the project gets what the
// setting holds.
void VWebServer::SetIndexPageNow(const VString& inName)
{
    fSettings.SetIndexPageName(inName, true);
    if (VRefPtr<IHTTPServerProject> project = AdoptRef(RetainHTTPServerProject()))
        project->GetSettings().SetIndexPageName(fSettings.GetIndexPageName().ToStdString());
}

// The server's settings keep the path as given, while the project receives the absolute path
// worked out by _ResolveWebFolder.
void VWebServer::SetWebFolderNow(const VString& inPath)
{
    fSettings.SetWebFolderPath(inPath, true);
    if (VRefPtr<IHTTPServerProject> project = AdoptRef(RetainHTTPServerProject()))
        project->GetSettings().SetWebFolderPath(_ResolveWebFolder().ToStdString());
}

// Makes the web folder setting absolute. An empty one becomes "WebFolder", a leading "./" is
// dropped, and a relative path is placed under the database folder. With the database in
// "/data/shop", "./site" gives "/data/shop/site". A path that starts with "/" is returned as it
// is.
VString VWebServer::_ResolveWebFolder() const
{
    std::string path = fSettings.GetWebFolderPath().ToStdString();
    if (path.empty())
        path = "WebFolder";
    if (path.rfind("./", 0) == 0)
        path = path.substr(2);
    if (path.front() != '/') {
        // Colons are taken as folder separators in relative paths: "web:pages" becomes
        // "web/pages". An absolute path does not come through here, so a colon in one of its names
        // is kept.
        if (path.find(':') != std::string::npos)
            std::replace(path.begin(), path.end(), ':', '/');
        path = (fs::path(fDatabaseFolder.ToStdString()) / path).string();
    }
    return VString(path.c_str());
}

VSignalT_0& GetSignal_WebServerDidStart()
{
    // Built on the first call, so a listener can connect before a server exists and static
    // initialisation order does not matter.
    static VSignalT_0 sStarted(VSignal::ESM_Posted);
    return sStarted;
}

VSignalT_0& GetSignal_WebServerDidStop()
{
    static VSignalT_0 sStopped(VSignal::ESM_Posted);
    return sStopped;
}

// Does not wait for a start or stop running on another thread: when the lock is taken, it returns
// the state of that moment. False can therefore mean that another start is still under way.
bool VWebServer::Start(bool inStartedAutomatically)
{
    if (IsRunning())
        return true;
    if (!fLock.TryToLock())
        return IsRunning();
    bool running = _StartLocked(inStartedAutomatically);
    fLock.Unlock();
    // Triggered after the lock is released, and just when this call brought the server up; the
    // early returns above do not signal.
    if (running)
        GetSignal_WebServerDidStart().Trigger();
    return running;
}

// Expects fLock to be held by the caller. On failure it undoes what it registered, reports the
// error and returns false.
bool VWebServer::_StartLocked(bool inStartedAutomatically)
{
    fStartedAutomatically = inStartedAutomatically;
    // A reason left from an earlier start would otherwise show up in the status report of a start
    // that serves HTTPS.
    fHTTPSOffReason.Clear();
    if (fComponent == nullptr || fProject == nullptr)
        return false;
    // Step 2: settings reloaded from the database's settings documents.
    if (fDatabase != nullptr)
        fSettings.LoadFromPreferences(fDatabase->GetDatabaseSettings());
    VString signature;
    MakeServerString(signature, true);
    fComponent->SetServerSignature(signature.ToStdString(), std::string(), std::string());
    const std::string address = fSettings.GetListeningIPAddress().ToStdString();
    const int32_t httpPort = fSettings.GetListeningPortNumber();
    const int32_t httpsPort = fSettings.GetHTTPSPortNumber();
    const bool http = fSettings.GetHTTPEnabled(), https = fSettings.GetHTTPSEnabled();
    // Stays false when both HTTP and HTTPS are disabled. The project is then neither reset nor
    // started, and the running flag below just mirrors the state it already has.
    bool configured = false;
    if (http || https) {
        configured = true;
        _Project()->Reset();
        _Project()->SetEnabled(true);
        // The parameters are made in the background, so the start does not wait for them. The
        // reference returned here is given up at once; the server's own field keeps the task for
        // the destructor.
        if (https)
            if (VTask* task = CreateDHparamsIfNecessary())
                task->Release();
        (void)fComponent->AddProject(fProject);
        // This is a reference to the project's live settings, so each setter acts on the project
        // itself. They are filled before the project starts, and the HTTPS fallback further down
        // changes them again.
        VHTTPServerProjectSettings& s = _Project()->GetSettings();
        const std::string folder = fDatabaseFolder.ToStdString();
        s.SetListeningAddress(address);
        s.SetListeningPort(httpPort);
        s.SetAllowHTTP(http);
        s.SetAllowSSL(https);
        s.SetListeningSSLPort(httpsPort);
        s.SetSSLCertificatesFolderPath(fSettings.GetSSLCertificatesFolderPath().IsEmpty()
                                           ? folder
                                           : fSettings.GetSSLCertificatesFolderPath().ToStdString());
        s.SetDefaultCharSet(fSettings.GetDefaultCharSet());
        s.SetAcceptKeepAliveConnections(fSettings.GetUseKeepAlive());
        s.SetKeepAliveTimeout(fSettings.GetKeepAliveTimeout());
        s.SetKeepAliveMaxRequests(fSettings.GetKeepAliveMaxRequest());
        s.SetAllowCompression(fSettings.GetHTTPCompressionLevel() != 0);
        s.SetCompressionLevel(fSettings.GetHTTPCompressionLevel());
        s.SetCompressionMinThreshold(fSettings.GetHTTPCompressionMinThreshold());
        s.SetCompressionMaxThreshold(fSettings.GetHTTPCompressionMaxThreshold());
        s.SetMaxIncomingDataSize(fSettings.GetMaxIncomingDataSize());
        s.SetEnableCache(fSettings.GetEnableCache());
        s.SetCacheMaxSize(fSettings.GetCacheMaxSize());
        s.SetCachedObjectMaxSize(fSettings.GetCachedObjectMaxSize());
        std::string logFolder = fSettings.GetLogFolderPath().ToStdString();
        // Without a configured log folder, "/data/shop" gives "/data/shop/Logs". When the database
        // folder is unknown too, the log folder is left empty.
        if (logFolder.empty() && !folder.empty())
            logFolder = (fs::path(folder) / "Logs").string();
        s.SetLogFolderPath(logFolder);
        s.SetLogFileName(fSettings.GetLogFileName().ToStdString());
        std::list<EHTTPServerLogToken> tokens = fSettings.GetLogTokens();
        std::vector<EHTTPServerLogToken> tokenVector(tokens.begin(), tokens.end());
        s.SetLogFormat(fSettings.GetLogFormat(), &tokenVector);
        s.SetLogBackupFolderName(fSettings.GetLogBackupFolderName().ToStdString());
        // The size setting is in bytes and the project wants kilobytes. The integer division drops
        // the rest: 10,485,760 bytes give 10,240, and 1,500 bytes give 1.
        VWebLogBackupSettings& backup = fSettings.GetLogBackupSettings();
        s.SetLogBackupMode(backup.GetBackupMode());
        s.SetLogMaxSizeKB(backup.GetLogMaxSize() / 1024);
        s.SetLogBackupFrequency(backup.GetFrequency());
        s.SetLogBackupStartingTime(backup.GetStartingTime());
        s.SetLogBackupDaysHours(backup.GetDaysHoursMap());
        s.SetProjectName(DatabaseName(fDatabase));
        s.SetAuthenticationMethod(fSettings.GetAuthentificationMethod());
        s.SetDebugLogOptions(fSettings.GetDebugLogOptions());
        s.SetLogMaxNumberToKeep(fSettings.GetLogMaxNumberToKeep());
        s.SetHSTSEnabled(fSettings.GetHSTSEnabled());
        s.SetHSTSMaxAge(fSettings.GetHSTSMaxAge());
        // True when HTTPS is the one enabled protocol. The fallback below must clear it together
        // with the SSL switch, or the two settings would contradict each other.
        s.SetHTTPSOnly(!http && https);
        s.SetWebFolderPath(_ResolveWebFolder().ToStdString());
        s.SetIndexPageName(fSettings.GetIndexPageName().ToStdString());
        s.SetDefaultIndexPage(kDefaultIndexPage);
        // Step 6: the handlers, recreated at each start (the project
        // refuses only a null one).
        auto* urlHandler = new V8ZURLHTTPRequestHandler(this);
        (void)_Project()->AddRequestHandler(urlHandler);
        // Gives up this function's own reference once the handler has been passed to the project;
        // the other handlers below follow the same pattern.
        urlHandler->Release();
        // SOAP is optional: without a factory, or when the factory returns null, the server starts
        // with no SOAP handler.
        if (sSOAPHandlerFactory != nullptr) {
            if (IHTTPRequestHandler* soap = sSOAPHandlerFactory(this)) {
                (void)_Project()->AddRequestHandler(soap);
                soap->Release();
            }
        }
        auto* errorHandler = new V8ZErrorProcessingHandler(this);
        (void)_Project()->AddErrorProcessingHandler(errorHandler);
        errorHandler->Release();
        auto* authentication = new V8ZAuthenticationManager(this);
        _Project()->SetAuthenticationManager(authentication);
        authentication->Release();
        // Step 7: the listening address and the ports.
        VError err = VE_OK;
        std::string detail;   // the project's reason when its start fails
        // Both checks run before anything listens. When both fail, the port error replaces the
        // address error, and the report then names the ports instead of the address.
        if (!IsLocalAddress(address))
            err = VE_WEB_LISTENING_ADDRESS_NOT_LOCAL;
        if (_IsPortAlreadyInUse(VString(address.c_str()), httpPort, false) ||
            (https && _IsPortAlreadyInUse(VString(address.c_str()), httpsPort, true)))
            err = VE_WEB_PORT_IN_USE;
        if (err == VE_OK) {
            // Steps 8 and 9: ports below 1024 are bound directly; the
            // project reports a permission error as 1022.
            // The session manager is ready before the listeners can take the
            // first request, which would otherwise be refused with 503.
            if (fSessionManager != nullptr)
                fSessionManager->Init();
            // The project's own errors are not left on the stack: the
            // start's report below says what failed, with the project's
            // reason (which names the file at fault).
            const auto startProject = [this, &detail] {
                // The drop object must outlive the reading of the reason below: the message is
                // copied into detail before the lambda returns and the object goes. Each call sets
                // detail anew, so a second attempt that succeeds clears the reason of the first.
                StErrorDrop drop;
                const VError result = _Project()->Start();
                VErrorBase* reason = drop.GetFirstPushed();
                detail = result != VE_OK && reason != nullptr ? reason->GetMessage().ToStdString() : std::string();
                return result;
            };
            err = startProject();
            // HTTPS that only the settings' default asks for does not keep a
            // new database from serving HTTP until it has a certificate.
            if (err == VE_HTTP_TLS_SETUP && http && !fSettings.GetHTTPSGiven()) {
                // Switched off in the project's settings alone. The server's own settings still
                // ask for HTTPS, so the next start tries it again and picks up a certificate
                // installed in the meantime.
                s.SetAllowSSL(false);
                s.SetHTTPSOnly(false);
                err = startProject();
                if (err == VE_OK)
                    _NoteHTTPSOff(s.GetSSLCertificatesFolderPath());
            }
        }
        // Undoes the registration made above. This branch is also reached when the address or port
        // check failed, that is, without the project's Start having been called.
        if (err != VE_OK) {
            if (fSessionManager != nullptr)
                fSessionManager->DeInit(false);
            (void)fComponent->RemoveProject(fProject);
            // These values fill the placeholders ^0 and ^1 of the error text, so their order must
            // match it: the address alone, the HTTP then the HTTPS port, or the database name then
            // its folder.
            std::vector<VString> parameters;
            if (err == VE_WEB_LISTENING_ADDRESS_NOT_LOCAL) {
                parameters.push_back(VString(address.c_str()));
            } else if (err == VE_WEB_PORT_IN_USE) {
                parameters.push_back(VString(std::to_string(httpPort).c_str()));
                parameters.push_back(VString(std::to_string(httpsPort).c_str()));
            } else {
                parameters.push_back(VString(DatabaseName(fDatabase).c_str()));
                parameters.push_back(fDatabaseFolder);
            }
            _ReportStartError(err, parameters, detail);
            fRunning = false;
            return false;
        }
    }
    // Read back from the project rather than assumed, because this line is also reached when no
    // protocol is enabled and no start was tried.
    fRunning = _Project()->IsRunning();
    if (fRunning) {
        fStartTime = VTime::Now();
        if (configured)
            _CheckWebFolder(_ResolveWebFolder(), fSettings.GetIndexPageName());
        // The engine's REST calls and triggers find their web processes here.
        if (fSessionManager != nullptr)
            (void)SetB8ZWebServices(fSessionManager);
    }
    return fRunning;
}

// The text goes two ways: to the application log as a warning, and into fHTTPSOffReason, which
// RetainWebServerInfo shows while the server runs. It is kept even when there is no logger or
// warnings are not logged.
void VWebServer::_NoteHTTPSOff(const std::string& inCertificatesFolder)
{
    const std::string reason = "HTTPS is off: the certificates folder \"" + inCertificatesFolder +
                               "\" has no usable \"cert.pem\" and \"key.pem\"; only HTTP is served.";
    fHTTPSOffReason = VString(reason.c_str());
    ILogger* logger = GetApplicationLogger();
    if (logger != nullptr && logger->ShouldLog(kLOG_WARNING))
        logger->Log(VLogEntry(kLOG_WARNING, FourCC("HTTP"), fHTTPSOffReason));
}

void VWebServer::_ReportStartError(VError inError, const std::vector<VString>& inParameters,
                                   const std::string& inDetail)
{
    // Builds the key of the localized text from the error code. The component's four bytes become
    // letters, highest byte first: component 0x48545450 with number 12 gives "ERR_HTTP_12".
    std::string key = "ERR_";
    OsType component = ErrorComponent(inError);
    for (int shift = 24; shift >= 0; shift -= 8)
        key += char((component >> shift) & 0xFF);
    key += "_" + std::to_string(ErrorNumber(inError));
    VString text;
    Localize8ZString(key.c_str(), text);
    std::string message = text.ToStdString();
    // Without the localized text, a message of our own: never the bare key.
    if (message.empty() || message.rfind(":xliff:", 0) == 0) {
        if (inError == VE_WEB_PORT_IN_USE || inError == VE_WEB_LISTENING_ADDRESS_NOT_LOCAL) {
            // Builds as many placeholders as there are parameters, two at most. Two ports give
            // "(^0, ^1)", which the replacement below turns into, for example, "(80, 443)".
            message = "The web server could not start (";
            for (size_t i = 0; i < inParameters.size() && i < 2; ++i)
                message += (i == 0 ? "^" : ", ^") + std::to_string(i);
            message += ").";
        } else {
            message = "The web server of the database \"^0\" could not start.";
        }
    }
    // The limit of two keeps each placeholder two characters long, which the replace call relies
    // on. One that is missing from the localized text is skipped, and its value is simply not
    // shown.
    for (size_t i = 0; i < inParameters.size() && i < 2; ++i) {
        std::string placeholder = "^" + std::to_string(i);
        size_t pos = message.find(placeholder);
        if (pos != std::string::npos)
            message.replace(pos, 2, inParameters[i].ToStdString());
    }
    if (!inDetail.empty()) {
        // The final period moves behind the detail: "could not start." with the detail "bad key"
        // becomes "could not start: bad key."
        if (!message.empty() && message.back() == '.')
            message.pop_back();
        message += ": " + inDetail + ".";
    }
    (void)vThrowError(inError, VString(message.c_str()));
}

void VWebServer::ForceExpireAllRESTSessions() { (void)DB8ZExpireAllContextSessions(); }

// Can be called on a server that is not running: the project is left alone, but REST sessions are
// still expired and the session manager is still closed. With inDeInit the project is also reset
// at the end.
void VWebServer::Stop(bool inDeInit)
{
    ForceExpireAllRESTSessions();
    bool wasRunning = false;
    {
        StLocker lock(&fLock);
        // Remembered before the flag is cleared, because the stop signal is sent at the end,
        // outside the lock. A second Stop finds the flag false and sends no second signal.
        wasRunning = fRunning;
        if (fComponent != nullptr && fProject != nullptr && _Project()->IsRunning()) {
            wasRunning = true;
            (void)_Project()->Stop();
            (void)fComponent->RemoveProject(fProject);
        }
        fRunning = false;
        // Withdrawn just when the engine still points to this server's manager, so that services
        // registered by someone else are left in place. It happens before the sessions close, so
        // the engine no longer finds a manager that is shutting down.
        if (fSessionManager != nullptr && GetB8ZWebServices() == fSessionManager)
            (void)SetB8ZWebServices(nullptr);
    }
    // The sessions end without the server's lock: a closing session may
    // run its suspension method, which may ask the server.
    if (fComponent != nullptr && fSessionManager != nullptr) {
        fSessionManager->DeInit(inDeInit);
    }
    // Comes after the sessions have ended, since it resets the project and detaches the settings
    // from it.
    if (inDeInit)
        DeInit();
    if (wasRunning)
        GetSignal_WebServerDidStop().Trigger();
}

// Uses the same fallback as _StartLocked, so the parameters file is made in the folder where the
// project looks for its certificates.
VString VWebServer::GetCertificatesFolderPath() const
{
    const VString path = fSettings.GetSSLCertificatesFolderPath();
    return path.IsEmpty() ? fDatabaseFolder : path;
}

namespace {

// Moves a file into the user's trash (the desktop's trash folder with the
// description of where the file came from); false when it cannot.
bool MoveToTrash(const fs::path& inFile)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME is used when set and not empty, then HOME; with neither, the path stays empty
    // and the caller has to deal with the file itself.
    fs::path trash = dataHome != nullptr && *dataHome != '\0' ? fs::path(dataHome) / "Trash"
                     : home != nullptr                        ? fs::path(home) / ".local/share/Trash"
                                                              : fs::path();
    if (trash.empty())
        return false;
    std::error_code ec;
    // Errors are not tested here: a folder that could not be made shows up when the description is
    // written or the file is moved.
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    std::string name = inFile.filename().string();
    // The file and its description share one name, so a name must be free in both folders. If
    // "dhparams.pem" is taken, "dhparams.2.pem" is tried, then "dhparams.3.pem".
    for (int i = 2; fs::exists(trash / "files" / name, ec) || fs::exists(trash / "info" / (name + ".trashinfo"), ec);
         ++i)
        name = inFile.stem().string() + "." + std::to_string(i) + inFile.extension().string();
    {
        std::ofstream info(trash / "info" / (name + ".trashinfo"), std::ios::binary);
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char date[32] = {};
        if (::localtime_r(&now, &local) != nullptr)
            (void)std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        info << "[Trash Info]\nPath=" << fs::absolute(inFile, ec).string() << "\nDeletionDate=" << date << "\n";
        if (!info)
            return false;
    }
    // A rename fails when the trash is on another file system; the file is then copied and the
    // source removed. The error code holds the outcome of the last step tried, which decides the
    // result.
    fs::rename(inFile, trash / "files" / name, ec);
    if (ec) {
        fs::copy_file(inFile, trash / "files" / name, ec);
        if (!ec)
            fs::remove(inFile, ec);
    }
    return !ec;
}

// The parameters task: made in memory, installed as the default, then
// written over the file (through a temporary file renamed into place).
int32_t RunDHparamsCreation(VTask* inTask, const std::string& inPath, int32_t inBits, int32_t inGenerator)
{
    if (inTask->IsDying())
        return 0;
    std::string parameters;
    const VError error =
        SslFramework::GenerateDHparams(inBits, inGenerator, parameters, [inTask] { return inTask->IsDying(); });
    // Nothing on disk changes until the parameters have been made, checked and accepted as the
    // default. If writing the file fails later, this process still uses the new parameters.
    if (error != VE_OK || inTask->IsDying() || !SslFramework::CheckDHparams(parameters, false) ||
        !SslFramework::SetDefaultDHparams(parameters))
        return 0;
    const fs::path file = inPath;
    std::error_code ec;
    // The old file is deleted when it cannot go to the trash, so that the new one can take its
    // name either way.
    if (fs::exists(file, ec) && !MoveToTrash(file))
        fs::remove(file, ec);
    // "dhparams.pem.new" is in the same folder, so the final rename stays within one file system
    // and a reader does not meet a half-written file under the real name.
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << parameters;
        if (!out) {
            fs::remove(temporary, ec);
            return 0;
        }
    }
    fs::rename(temporary, file, ec);
    return 0;
}

}   // namespace

// Returns the task making the parameters with a reference the caller must release, or null when
// there is nothing to do or the task could not run.
VTask* VWebServer::CreateDHparamsIfNecessary(int32_t inBits)
{
    if (!fSettings.GetHTTPSEnabled())
        return nullptr;
    const fs::path folder = GetCertificatesFolderPath().ToStdString();
    std::error_code ec;
    // Without both a certificate and a key, HTTPS cannot be served from this folder, so making
    // parameters would be wasted work.
    if (folder.empty() || !fs::exists(folder / "cert.pem", ec) || !fs::exists(folder / "key.pem", ec))
        return nullptr;
    const fs::path file = folder / "dhparams.pem";
    // An existing file is kept when it passes the check; one that fails it is replaced by the
    // task.
    if (fs::exists(file, ec) && SslFramework::CheckDHparamsFile(file.string()))
        return nullptr;
    if (fDHparamsTask != nullptr && !fDHparamsTask->IsDead())
        return RetainRefCountable(fDHparamsTask);   // one task at a time
    auto* task = new VTask(nullptr, 0, eTaskStylePreemptive, nullptr);
    task->SetName(VString("DHparam creation task"));
    const std::string path = file.string();
    // The path and size are captured by value, because the task goes on after this function has
    // returned. The server itself is not captured.
    task->SetRunFunction([path, inBits](VTask* inTask) { return RunDHparamsCreation(inTask, path, inBits, 2); });
    if (!task->Run()) {
        task->Release();
        return nullptr;
    }
    // A task still held at this point is a dead one, since a live one was returned above. Its
    // reference is dropped before the field takes the new task.
    if (fDHparamsTask != nullptr)
        fDHparamsTask->Release();
    // The field keeps the reference from creation, which the destructor releases, and the caller
    // gets a second one.
    fDHparamsTask = task;
    return RetainRefCountable(task);
}

// Tests a port by trying to connect to it: a connection that succeeds means that something already
// listens there. Whatever prevents the test, such as an unreadable address or no socket, gives
// false and leaves the verdict to the project's own start.
bool VWebServer::_IsPortAlreadyInUse(const VString& inAddress, int32_t inPort, bool)
{
    // Ports outside 1 to 65535 are not probed: 0 and 70000 both give false. The check also
    // protects the 16-bit conversions below from cutting the number.
    if (inPort == -1 || inPort <= 0 || inPort > 65535)
        return false;
    std::string address = inAddress.ToStdString();
    // A wildcard address means "listen on all interfaces" and is no target to connect to, so the
    // loopback address is probed in its place.
    if (address.empty() || address == "0.0.0.0" || address == "::")
        address = "127.0.0.1";
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // The text itself decides the family: IPv4 is tried first, then IPv6. A host name matches
    // neither and gives false, as no name lookup is made.
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(inPort));
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(inPort));
        length = sizeof *v6;
    } else {
        return false;
    }
    // Non-blocking, so that a host that does not answer cannot hold up the start, which has the
    // server's lock while it probes.
    int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool inUse = false;
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
    if (rc == 0) {
        inUse = true;
    } else if (errno == EINPROGRESS) {
        // Waits at most 100 ms. The socket also becomes ready when the connection is refused, so
        // SO_ERROR tells the cases apart: 0 means connected and in use, an error means that nobody
        // accepted. A timeout counts as not in use.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) == 1) {
            int soError = 0;
            socklen_t len = sizeof soError;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
            inUse = soError == 0;
        }
    }
    ::close(fd);
    return inUse;
}

bool VWebServer::IsLocalAddress(const std::string& inAddress)
{
    return ServerNetTools::IsLocalIP(VString(inAddress.c_str()));
}

// A specific address gives an array of that one address; an empty or wildcard one is expanded into
// the host's addresses. The caller owns the array and must release it.
VJSONArray* VWebServer::_CreateIPAddressToListenJSONArray(const VString& inAddress)
{
    auto* array = new VJSONArray();
    if (!inAddress.IsEmpty() && !ServerNetTools::IsAny(inAddress)) {
        (void)array->Push(VJSONValue(inAddress));
        return array;
    }
    for (const VString& address : ServerNetTools::GetHostIPs(0, true))
        (void)array->Push(VJSONValue(address));
    return array;
}

void VWebServer::_CheckWebFolder(const VString& inFolderPath, const VString& inIndexPageName)
{
    // The web folder is the user's: a missing one is not made in the
    // database's folder, and its home page, the default page, is answered
    // from memory (the project's settings hold it) until the user makes
    // the folder. An existing folder is left as it is.
    if (inFolderPath.IsEmpty() || inIndexPageName.IsEmpty())
        return;
    // With an error code passed, the test gives false instead of throwing, so a folder that cannot
    // be examined is reported like a missing one.
    std::error_code ec;
    if (fs::exists(fs::path(inFolderPath.ToStdString()), ec))
        return;
    ILogger* logger = GetApplicationLogger();
    if (logger != nullptr && logger->ShouldLog(kLOG_INFO))
        logger->Log(VLogEntry(kLOG_INFO, FourCC("HTTP"),
                              VString("The web folder does not exist: the home page is the default page.")));
}

// Describes the server as it runs or, when stopped, as its saved settings would start it. The
// caller owns the returned object. The lock keeps a start or stop from changing the state halfway
// through the report.
VJSONObject* VWebServer::RetainWebServerInfo(const VJSONObject* inOptions)
{
    StLocker lock(&fLock);
    const bool running = fProject != nullptr && _Project()->IsRunning();
    VWebSettings loaded(fDatabase);
    // A running server reports the settings it was started with. A stopped one reads them afresh
    // into a local copy, so that edits made since show up while fSettings stays untouched.
    VWebSettings& settings = running ? fSettings : loaded;
    if (!running) {
        loaded.Init();
        if (fDatabase != nullptr)
            loaded.LoadFromPreferences(fDatabase->GetDatabaseSettings());
        else {
            // Without a database there are no settings documents to load, so the values the report
            // needs are copied from the server's own settings.
            loaded.SetListeningPortNumber(fSettings.GetListeningPortNumber());
            loaded.SetHTTPSPortNumber(fSettings.GetHTTPSPortNumber());
            loaded.SetListeningIPAddress(fSettings.GetListeningIPAddress());
            loaded.SetHTTPEnabled(fSettings.GetHTTPEnabled());
            loaded.SetHTTPSEnabled(fSettings.GetHTTPSEnabled());
            loaded.SetIsServerAutostart(fSettings.GetIsServerAutostart());
            loaded.SetHSTSEnabled(fSettings.GetHSTSEnabled());
            loaded.SetHSTSMaxAge(fSettings.GetHSTSMaxAge());
            loaded.SetHTTPCompressionLevel(fSettings.GetHTTPCompressionLevel());
            loaded.SetHTTPCompressionMinThreshold(fSettings.GetHTTPCompressionMinThreshold());
        }
    }
    auto* info = new VJSONObject();
    (void)info->SetPropertyAsBool(VString("started"), running);
    (void)info->SetPropertyAsNumber(VString("uptime"),
                                    running ? (VTime::Now().GetStamp() - fStartTime.GetStamp()) / 1000 : 0);
    (void)info->SetPropertyAsNumber(VString("httpRequestCount"), running ? _Project()->GetHitsCount() : 0);
    // While running, this tells how the server was actually started; while stopped, how the saved
    // settings say it would be.
    bool automatic = running ? fStartedAutomatically : settings.GetIsServerAutostart();
    (void)info->SetPropertyAsString(VString("startMode"), VString(automatic ? "automatic" : "manual"));
    (void)info->SetPropertyAsBool(VString("SOAPServerStarted"), running && GetAllowSoapServer());
    // The cache section is added just when the caller's options ask for it with a true "cacheInfo"
    // and a cache manager exists.
    if (inOptions != nullptr && inOptions->GetProperty(VString("cacheInfo")).IsTrue() && fComponent != nullptr &&
        fComponent->GetCacheManager() != nullptr) {
        VJSONObject* cache = new VJSONObject();
        (void)cache->SetPropertyAsBool(VString("enabled"), fComponent->GetCacheManager()->GetEnabled());
        (void)info->SetProperty(VString("cache"), VJSONValue(cache));
        cache->Release();
    }
    // The project's answer is used while running, because the start may have turned HTTPS off
    // although the settings ask for it.
    const bool httpEnabled = running ? _Project()->IsHTTPEnabled() : settings.GetHTTPEnabled();
    const bool httpsEnabled = running ? _Project()->IsHTTPSEnabled() : settings.GetHTTPSEnabled();
    auto* security = new VJSONObject();
    (void)security->SetPropertyAsBool(VString("HTTPEnabled"), httpEnabled);
    (void)security->SetPropertyAsBool(VString("HTTPSEnabled"), httpsEnabled);
    if (running && !fHTTPSOffReason.IsEmpty())
        (void)security->SetPropertyAsString(VString("HTTPSDisabledReason"), fHTTPSOffReason);
    (void)security->SetPropertyAsString(VString("openSSLVersion"), VString(OPENSSL_VERSION_TEXT));
    (void)security->SetPropertyAsString(VString("cipherSuite"), VString(SslFramework::GetDefaultCipherList().c_str()));
    (void)security->SetPropertyAsString(VString("minTLSVersion"), VString("TLSv1.2"));
    // While running, the folder comes from the project, where the start has already applied the
    // fallback to the database folder; when stopped, the same fallback is applied here.
    std::string certFolder = running ? _Project()->GetSettings().GetSSLCertificatesFolderPath()
                                     : (settings.GetSSLCertificatesFolderPath().IsEmpty()
                                            ? fDatabaseFolder.ToStdString()
                                            : settings.GetSSLCertificatesFolderPath().ToStdString());
    std::error_code ec;
    // Needs HTTPS enabled and all three files present. Only their existence is tested, not their
    // contents.
    bool pfs = httpsEnabled && !certFolder.empty() && fs::exists(fs::path(certFolder) / "cert.pem", ec) &&
               fs::exists(fs::path(certFolder) / "key.pem", ec) && fs::exists(fs::path(certFolder) / "dhparams.pem", ec);
    (void)security->SetPropertyAsBool(VString("perfectForwardSecrecy"), pfs);
    (void)security->SetPropertyAsBool(VString("HSTSEnabled"), settings.GetHSTSEnabled());
    (void)security->SetPropertyAsNumber(VString("HSTSMaxAge"), settings.GetHSTSMaxAge());
    (void)info->SetProperty(VString("security"), VJSONValue(security));
    security->Release();
    // The process and session timeouts and the process limit come from the server's own settings
    // even when it is stopped; the other values follow the settings chosen above.
    auto* options = new VJSONObject();
    (void)options->SetPropertyAsString(VString("webCharacterSet"), VString("UTF-8"));
    (void)options->SetPropertyAsNumber(VString("webHTTPCompressionLevel"), settings.GetHTTPCompressionLevel());
    (void)options->SetPropertyAsNumber(VString("webHTTPCompressionThreshold"),
                                       settings.GetHTTPCompressionMinThreshold());
    (void)options->SetPropertyAsNumber(VString("webHTTPSPortID"), settings.GetHTTPSPortNumber());
    (void)options->SetPropertyAsNumber(VString("webInactiveProcessTimeout"), fSettings.GetWebProcessTimeout());
    (void)options->SetPropertyAsNumber(VString("webInactiveSessionTimeout"), fSettings.GetSessionTimeout());
    VJSONArray* addresses = _CreateIPAddressToListenJSONArray(settings.GetListeningIPAddress());
    (void)options->SetProperty(VString("webIPAddressToListen"), VJSONValue(addresses));
    addresses->Release();
    (void)options->SetPropertyAsNumber(VString("webMaxConcurrentProcesses"), fSettings.GetMaxWebProcessesCount());
    (void)options->SetPropertyAsNumber(VString("webPortID"), settings.GetListeningPortNumber());
    (void)info->SetProperty(VString("options"), VJSONValue(options));
    options->Release();
    return info;
}

// ---------------------------------------------------------------- host glue

namespace {
// The lock orders the server's making and closing; the pointer is read
// without it (several times a web request).
std::mutex sHostMutex;
std::atomic<VWebServer*> sHostServer{nullptr};
std::atomic<VWebLanguageRootGetter> sRootGetter{nullptr};
}  // namespace

void SetWebLanguageRootGetter(VWebLanguageRootGetter inGetter) { sRootGetter.store(inGetter); }

// Gives null until a getter has been set, so callers must test the result, as the method lookup
// below does.
VDBLanguageRoot* GetWebLanguageRoot()
{
    VWebLanguageRootGetter getter = sRootGetter.load();
    return getter != nullptr ? getter() : nullptr;
}

namespace {

// A project database finds its database methods as files on disk, else
// among the methods of the web language root, and a web request asks for
// several of them. The answer is kept for one tick (1/60 s): a method added
// or removed is seen at most a tick later, and the disk and the root's list
// (a name lookup with the collation's comparisons) are asked at most once a
// tick for each method, whatever the load.
class DatabaseMethodPresence {
public:
    bool IsDefined(const V8ZDatabase* inDatabase, short inIndex)
    {
        const int64_t now = VTaskMgr::GetMilliseconds();
        {
            // Held just for the search in the list. The slow lookup below runs unlocked, so two
            // threads may both miss and ask at once; the later one to finish then updates the same
            // entry.
            std::lock_guard<std::mutex> lock(fMutex);
            for (const Entry& e : fEntries)
                if (e.fDatabase == inDatabase && e.fIndex == inIndex && now - e.fCheckedAt < kKeptMs)
                    return e.fDefined;
        }
        bool defined = inDatabase->IsDatabaseMethodDefined(inIndex);
        if (!defined) {
            VDBLanguageRoot* root = GetWebLanguageRoot();
            VString name;
            defined = root != nullptr && VMethodPath::GetDatabaseMethodPathName(inIndex, name) && root->HasMethod(name);
        }
        std::lock_guard<std::mutex> lock(fMutex);
        // Searched again because another thread may have added or removed entries while the lock
        // was free.
        auto it = std::find_if(fEntries.begin(), fEntries.end(),
                               [&](const Entry& e) { return e.fDatabase == inDatabase && e.fIndex == inIndex; });
        if (it == fEntries.end()) {
            // Another database (a project opened after this one) replaces the
            // answers of the one before.
            fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
                                          [&](const Entry& e) { return e.fDatabase != inDatabase; }),
                           fEntries.end());
            it = fEntries.insert(fEntries.end(), Entry{inDatabase, inIndex});
        }
        it->fCheckedAt = now;
        it->fDefined = defined;
        return defined;
    }

private:
    // Integer division gives 16 ms. An answer checked at 1000 is used up to 1015 and looked up
    // again from 1016 on.
    static constexpr int64_t kKeptMs = 1000 / 60;
    struct Entry {
        // Serves as a key for comparison and is not followed from an entry, so an old entry does
        // no harm after its database has gone.
        const V8ZDatabase* fDatabase = nullptr;
        short fIndex = 0;
        int64_t fCheckedAt = 0;
        bool fDefined = false;
    };
    std::mutex fMutex;
    std::vector<Entry> fEntries;
};

DatabaseMethodPresence sDatabaseMethodPresence;

}   // namespace

// The null test comes first because the lookup calls a method on the database.
bool WebIsDatabaseMethodDefined(const V8ZDatabase* inDatabase, short inIndex)
{
    return inDatabase != nullptr && sDatabaseMethodPresence.IsDefined(inDatabase, inIndex);
}

// Read at each configured start, so a factory set while the server is running takes effect at the
// next one.
VWebServer::SOAPHandlerFactory VWebServer::sSOAPHandlerFactory = nullptr;

void VWebServer::SetSOAPHandlerFactory(SOAPHandlerFactory inFactory) { sSOAPHandlerFactory = inFactory; }

// Gives null before the host server is made and after its closing begins. No reference is taken:
// the pointer is good until CloseHostWebServer deletes the server.
VWebServer* GetHostWebServer() { return sHostServer.load(std::memory_order_acquire); }

// Makes the server once; a call while one exists does nothing, and its arguments are ignored.
void InitHostWebServer(V8ZDatabase* inDatabase, const VString& inDatabaseFolder)
{
    VWebServer* server = nullptr;
    {
        std::lock_guard<std::mutex> g(sHostMutex);
        if (sHostServer.load(std::memory_order_relaxed) != nullptr)
            return;
        server = VWebServer::Create(inDatabase, inDatabaseFolder);
        // Published before the late settings and the automatic start, which run outside the mutex,
        // so code called during the start can already find the server.
        sHostServer.store(server, std::memory_order_release);
    }
    // Comes before the autostart test, so that the test and the start see the settings as this
    // call leaves them.
    InitLateWebSettings(server);
    if (server->GetSettings().GetIsServerAutostart())
        (void)server->Start(true);
}

void CloseHostWebServer()
{
    VWebServer* server = nullptr;
    {
        std::lock_guard<std::mutex> g(sHostMutex);
        // The exchange hands the pointer to a single caller, so two closings cannot delete the
        // server twice. From here on GetHostWebServer gives null, even while the server is still
        // stopping.
        server = sHostServer.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (server != nullptr) {
        // Stops outside the mutex, since closing sessions may run methods that ask for the host
        // server. The destructor calls Stop again, which then finds nothing running and sends no
        // second signal.
        server->Stop(true);
        delete server;
    }
}

}  // namespace ovak
