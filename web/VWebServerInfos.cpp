/*
 * Answers queries about a database's web server, loads its late settings, and keeps the SOAP
 * switch, SOAP texts, web task peak and program version as process-wide values. A query goes from
 * the database to the host's web server and then to a retained running project, so a database that
 * server doesn't serve gets the same neutral answer as a stopped one. The page cache figures come
 * from the shared HTTP component instead and ignore the database. Late initialisation must create
 * the project before virtual host settings can be loaded, since these are copied into it.
 */
#include "web/VWebServerInfos.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/mac/ShellServices.h"
#include "platform/network/IHTTPServer.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VPreferences.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

// The host's web server when it serves this database, null otherwise.
VWebServer* ServerOf(V8ZDatabase* inDatabase)
{
    VWebServer* server = inDatabase != nullptr ? GetHostWebServer() : nullptr;
    // A null database matches nothing, not even a server that was made without a database. The
    // returned pointer is borrowed.
    return server != nullptr && server->GetDatabase() == inDatabase ? server : nullptr;
}

// The running project of the database's web server, retained, or null.
IHTTPServerProject* RetainRunningProject(V8ZDatabase* inDatabase)
{
    VWebServer* server = ServerOf(inDatabase);
    IHTTPServerProject* project = server != nullptr ? server->RetainHTTPServerProject() : nullptr;
    // The project exists from Init on, running or not, so its presence alone proves nothing. A
    // stopped one is released here because callers own only a non-null result.
    if (project != nullptr && !project->IsRunning()) {
        project->Release();
        project = nullptr;
    }
    return project;
}

std::atomic<bool> gGlobalAllowSoapServer{false};
// Guards the three texts below; the switch, peak and version are atomics and need no lock.
std::mutex sSoapTextsMutex;
VString gSoapServiceName;
VString gSoapNamespace;
VString gSoapWizardPrefix;
// Only ever grows, and only when WatchCountWebTasks runs: a peak between two calls goes unnoticed.
std::atomic<int> sPeakWebTasks{0};
std::atomic<uint32_t> sProgramVersion{0};

// The page cache's number of pages and the part of it in use (percent);
// zeros while no server runs.
void ReadPageCache(uint32_t& outCount, uint32_t& outUsed)
{
    IHTTPServerComponent* component = GetHTTPServerComponent();
    IHTTPCacheManager* cache = component != nullptr ? component->GetCacheManager() : nullptr;
    // The outputs stay untouched here, so callers must set them to 0 beforehand.
    if (cache == nullptr)
        return;
    std::vector<std::string> pages;
    std::vector<uint64_t> hits;
    int32_t used = 0;
    cache->GetPages(pages, hits, used);
    outCount = uint32_t(pages.size());
    // A negative value becomes 0, since a cast of -1 would give 4294967295.
    outUsed = uint32_t(used < 0 ? 0 : used);
}

}   // namespace

bool WebServerInfos::IsWebServerRunning(V8ZDatabase* inDatabase)
{
    // AdoptRef takes over the reference already retained, without adding one, and gives it back on
    // return.
    VRefPtr<IHTTPServerProject> project = AdoptRef(RetainRunningProject(inDatabase));
    return bool(project);
}

int32_t WebServerInfos::GetHitsCount(V8ZDatabase* inDatabase)
{
    VRefPtr<IHTTPServerProject> project = AdoptRef(RetainRunningProject(inDatabase));
    return project ? int32_t(project->GetHitsCount()) : 0;
}

void WebServerInfos::GetStartingTime(VTime& outTime, V8ZDatabase* inDatabase)
{
    // Set first, so that a stopped server yields a null date and not the caller's earlier value.
    outTime.SetNullDate();
    VRefPtr<IHTTPServerProject> project = AdoptRef(RetainRunningProject(inDatabase));
    if (project)
        outTime = project->GetStartingTime();
}

void WebServerInfos::GetDurationSinceStart(VDuration& outDuration, V8ZDatabase* inDatabase)
{
    outDuration.Clear();
    VRefPtr<IHTTPServerProject> project = AdoptRef(RetainRunningProject(inDatabase));
    // Stamps are subtracted as milliseconds: a start at 10000 read at 12500 gives 2500.
    if (project)
        outDuration.FromNbMilliseconds(VTime::Now().GetStamp() - project->GetStartingTime().GetStamp());
}

int64_t WebServerInfos::GetSecondsSinceStart(V8ZDatabase* inDatabase)
{
    VDuration duration;
    GetDurationSinceStart(duration, inDatabase);
    return duration.ConvertToSeconds();
}

uint32_t WebServerInfos::GetCachedElementsCount(V8ZDatabase*)
{
    uint32_t count = 0;
    uint32_t used = 0;
    ReadPageCache(count, used);
    return count;
}

uint32_t WebServerInfos::GetCachePercentUsed(V8ZDatabase*)
{
    uint32_t count = 0;
    uint32_t used = 0;
    ReadPageCache(count, used);
    return used;
}

bool WebServerInfos::ClearPageCache(V8ZDatabase* inDatabase)
{
    // Unlike the two readers above, clearing needs this database's server to be running, although
    // the cache belongs to the shared component.
    if (!IsWebServerRunning(inDatabase))
        return false;
    IHTTPServerComponent* component = GetHTTPServerComponent();
    IHTTPCacheManager* cache = component != nullptr ? component->GetCacheManager() : nullptr;
    if (cache == nullptr)
        return false;
    cache->Clear();
    return true;
}

VString GetTestWebServerURL(VWebServer* inServer)
{
    if (inServer == nullptr || inServer->GetDatabase() == nullptr)
        return VString();
    VRefPtr<IHTTPServerProject> project = AdoptRef(inServer->RetainHTTPServerProject());
    if (!project)
        return VString();
    // The port is the configured one and the project need not be running, so a stopped server has
    // a test URL too.
    return MakeTestWebServerURL(project->GetSettings().GetListeningPort());
}

VString MakeTestWebServerURL(int32_t inPort)
{
    std::string url = "http://127.0.0.1";
    // 80 is the default port of HTTP and is left out; 8080 adds ":8080" before the final slash.
    if (inPort != 80)
        url += ":" + std::to_string(inPort);
    url += "/";
    return VString(url.c_str());
}

void DoTestWebServer(VWebServer* inServer)
{
    const VString url = GetTestWebServerURL(inServer);
    if (!url.IsEmpty())
        (void)DoOpenURL(url, false, nullptr);
}

void LoadVirtualHostSettings(VWebServer* inServer, const VPreferences* inPreferences)
{
    if (inServer == nullptr)
        return;
    // Without a project nothing is loaded, not even into the server's own settings, so Init must
    // come first.
    VRefPtr<IHTTPServerProject> project = AdoptRef(inServer->RetainHTTPServerProject());
    if (!project)
        return;
    VWebSettings& settings = inServer->GetSettings();
    settings.LoadVirtualHostSettings(inPreferences, inServer->GetDatabaseFolder());
    // The project keeps its own settings, so the loaded folder and index page must be copied over.
    project->GetSettings().SetWebFolderPath(settings.GetWebFolderPath().ToStdString());
    project->GetSettings().SetIndexPageName(settings.GetIndexPageName().ToStdString());
}

void InitLateWebSettings(VWebServer* inServer)
{
    if (inServer == nullptr)
        return;
    const VPreferences* preferences =
        inServer->GetDatabase() != nullptr ? inServer->GetDatabase()->GetDatabaseSettings() : nullptr;
    // Makes the project that LoadVirtualHostSettings needs; without it that last step would return
    // at once.
    inServer->Init();
    VWebSettings& settings = inServer->GetSettings();
    if (preferences != nullptr) {
        settings.LoadListenersSettings(preferences);
        settings.LoadListeningPortsSettings(preferences);
        settings.LoadListeningAddressSetting(preferences);
    }
    // Also called with null preferences, unlike the three listener loads above.
    settings.LoadFromPreferences(preferences);
    // Last, so that what it copies into the project reflects all the loads above.
    LoadVirtualHostSettings(inServer, preferences);
}

void LoadWebServicesTexts(const VPreferences* inPreferences, bool inRemote)
{
    // Null preferences leave the current switch and texts as they are.
    if (inPreferences == nullptr)
        return;
    VString name, space, prefix;
    // Both branches read the same four values; only the set of keys differs.
    if (inRemote) {
        namespace K = SettingsWebOnRemote::WebServices;
        SetAllowSoapServer(inPreferences->GetValue(K::allow_requests));
        (void)inPreferences->GetValue(K::name, name);
        (void)inPreferences->GetValue(K::name_space, space);
        (void)inPreferences->GetValue(K::wizard_method_prefix, prefix);
    } else {
        namespace K = SettingsWeb::WebServices;
        SetAllowSoapServer(inPreferences->GetValue(K::allow_requests));
        (void)inPreferences->GetValue(K::name, name);
        (void)inPreferences->GetValue(K::name_space, space);
        (void)inPreferences->GetValue(K::wizard_method_prefix, prefix);
    }
    SetWebServicesTexts(name, space, prefix);
}

void LoadWebServicesSettings(const VPreferences* inPreferences)
{
    V8ZDatabase* host = db_GetHostDatabase();
    if (inPreferences == nullptr || host == nullptr)
        return;
    // The host database decides which keys are read, whoever supplied the preferences.
    LoadWebServicesTexts(inPreferences, host->IsRemote());
}

void SetAllowSoapServer(bool inAllow)
{
    // The administration window's web services value reads the switch at
    // its next update.
    (void)gGlobalAllowSoapServer.exchange(inAllow);
}

bool GetAllowSoapServer() { return gGlobalAllowSoapServer.load(); }

void SetWebServicesTexts(const VString& inName, const VString& inNamespace, const VString& inWizardPrefix)
{
    // One lock covers all three, but each getter locks separately, so texts read by successive
    // calls can come from different sets.
    std::lock_guard<std::mutex> lock(sSoapTextsMutex);
    gSoapServiceName = inName;
    gSoapNamespace = inNamespace;
    gSoapWizardPrefix = inWizardPrefix;
}

VString GetSoapServiceName()
{
    std::lock_guard<std::mutex> lock(sSoapTextsMutex);
    // The copy is made before the lock is released, hence the return by value.
    return gSoapServiceName;
}

VString GetSoapNamespace()
{
    std::lock_guard<std::mutex> lock(sSoapTextsMutex);
    return gSoapNamespace;
}

VString GetSoapWizardPrefix()
{
    std::lock_guard<std::mutex> lock(sSoapTextsMutex);
    return gSoapWizardPrefix;
}

void WatchCountWebTasks(int* outRunning, int* outPeak)
{
    // Both outputs are required: with either null, nothing is counted and the peak isn't updated.
    if (outRunning == nullptr || outPeak == nullptr)
        return;
    int count = 0;
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next()) {
        const int32_t type = it.GetTask()->GetType();
        if (type == -3 || type == -32)
            ++count;
    }
    *outRunning = count;
    // Raises the peak without a lock. With a peak of 5 and a count of 7, 7 is stored; if another
    // thread stored 6 meanwhile, the failed exchange reloads 6 and tries again, while a stored 9
    // ends the loop and stays. The peak reported is thus never below the count.
    int peak = sPeakWebTasks.load();
    while (count > peak && !sPeakWebTasks.compare_exchange_weak(peak, count)) {
    }
    *outPeak = sPeakWebTasks.load();
}

void SetWebServerProgramVersion(uint32_t inVersion) { sProgramVersion.store(inVersion); }

void MakeServerString(VString& outString, bool inValueOnly)
{
    const uint32_t version = sProgramVersion.load();
    char text[32];
    // The low 16 bits are shown as hexadecimal digits: 0x1A05 gives "8Z/1A.0.5", and a version
    // never set gives "8Z/0.0.0". Higher bits are ignored.
    std::snprintf(text, sizeof text, "8Z/%X.%X.%X", unsigned((version >> 8) & 0xFF), unsigned((version >> 4) & 0xF),
                  unsigned(version & 0xF));
    // The header form carries no line ending; the caller has to add it. The temporary string lives
    // until the VString is built from it.
    outString = VString(inValueOnly ? text : (std::string("Server: ") + text).c_str());
}

}   // namespace ovak
