/*
 * Holds the settings of a database's web server, fills them from the preferences, and turns the
 * web settings of older databases into preference keys. LoadFromPreferences chooses the local or
 * the remote key set by the kind of database and hands the values to the setters, which is where
 * ranges and fallbacks are applied. Some setters also pass the value on to the HTTP server project
 * when one is attached. The web folder and home page take a separate route through
 * LoadVirtualHostSettings, and the log backup schedule and the client certificates live in objects
 * with locks of their own. Order matters in several places, above all the log format before its
 * tokens.
 */
#include "web/VWebSettings.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VTextConverter.h"
#include "platform/network/HTTPServerTools.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFolder.h"
#include "platform/xml/VXMLDom.h"
#include "resources/CPseudoResContainer.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VSslFramework.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VPreferences.h"
#include "web/detail/V8ZURLHTTPRequestHandler.h"
#include "web/VWebServerInfos.h"

namespace fs = std::filesystem;

namespace ovak {

namespace {

// The remote client's own web port and start flag, process-wide.
int32_t sClientWebPort = 80;
bool sClientAutostart = false;

// Cuts the text at semicolons and drops empty pieces, so "2;;5" and "2;5;" both give "2" and "5".
// Callers count the parts, so an empty field shifts the ones after it instead of holding its
// place.
std::vector<std::string> SplitParts(const std::string& inText)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    // The test is "<=" because the last piece ends at the end of the text. The step to next + 1
    // then puts pos one past the size and ends the loop, also for an empty text.
    while (pos <= inText.size()) {
        size_t next = inText.find(';', pos);
        if (next == std::string::npos)
            next = inText.size();
        if (next > pos)
            parts.push_back(inText.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

// Text that does not start with a number gives 0 and trailing characters are ignored, so "12h" is
// 12 and "abc" is 0. A caller cannot tell a bad field from a real zero.
int32_t ToInt(const std::string& inText) { return int32_t(std::strtol(inText.c_str(), nullptr, 10)); }

}  // namespace

// ---------------------------------------------------------------- log backup

void VWebLogBackupSettings::ResetToFactorySettings()
{
    // The 1048576 bytes (1 MiB) set here are also what Load falls back to when the stored size is
    // below 1, so the two numbers belong together.
    StLocker lock(&fLock);
    fMode = 0;
    fMaxSize = 1048576;
    fFrequency = 0;
    fStartingTime = 0;
    fDaysHours.clear();
}

void VWebLogBackupSettings::SetBackupMode(int32_t inMode)
{
    StLocker lock(&fLock);
    fMode = inMode;
}
void VWebLogBackupSettings::SetLogMaxSize(int32_t inBytes)
{
    StLocker lock(&fLock);
    fMaxSize = inBytes;
}
void VWebLogBackupSettings::SetFrequency(int32_t inFrequency)
{
    StLocker lock(&fLock);
    fFrequency = inFrequency;
}
void VWebLogBackupSettings::SetStartingTime(int32_t inHour)
{
    StLocker lock(&fLock);
    fStartingTime = inHour;
}
int32_t VWebLogBackupSettings::GetBackupMode() const
{
    StLocker lock(&fLock);
    return fMode;
}
int32_t VWebLogBackupSettings::GetLogMaxSize() const
{
    StLocker lock(&fLock);
    return fMaxSize;
}
int32_t VWebLogBackupSettings::GetFrequency() const
{
    StLocker lock(&fLock);
    return fFrequency;
}
int32_t VWebLogBackupSettings::GetStartingTime() const
{
    StLocker lock(&fLock);
    return fStartingTime;
}
std::map<int32_t, int32_t> VWebLogBackupSettings::GetDaysHoursMap() const
{
    // The map is copied while the lock is held. The caller can walk its copy freely while another
    // thread changes the schedule.
    StLocker lock(&fLock);
    return fDaysHours;
}
void VWebLogBackupSettings::SetDaysHoursMap(std::map<int32_t, int32_t> inMap)
{
    StLocker lock(&fLock);
    fDaysHours = std::move(inMap);
}

// Reads the schedule text according to the current fMode, so the mode must be set first. In modes
// 2 and 3 the text is "frequency;hour"; in modes 4 and 5 it is the frequency followed by day and
// hour pairs. Other modes ignore the text.
void VWebLogBackupSettings::SetScheduleText(const VString& inText)
{
    StLocker lock(&fLock);
    if (fMode < 2 || fMode > 5 || inText.IsEmpty())
        return;
    // With fewer than two parts nothing is changed, not even the frequency: "1;" splits into the
    // single part "1" and is ignored.
    std::vector<std::string> parts = SplitParts(inText.ToStdString());
    if (parts.size() < 2)
        return;
    fFrequency = ToInt(parts[0]);
    if (fMode == 2 || fMode == 3) {
        fStartingTime = ToInt(parts[1]);
        return;
    }
    // In mode 4, "1;1;8;5;20" gives frequency 1, day 1 at hour 8 and day 5 at hour 20. A last day
    // without an hour is dropped by the i + 1 test. Entries are added to the map and nothing is
    // removed, so a caller that wants only the new days clears the map first, as Load does.
    for (size_t i = 1; i + 1 < parts.size(); i += 2)
        fDaysHours[ToInt(parts[i])] = ToInt(parts[i + 1]);
}

// Writes the form that SetScheduleText reads. In modes 4 and 5 the days come out in ascending
// order because the map is sorted; with no day the text is just the frequency and a semicolon.
// Modes without a schedule give an empty text.
VString VWebLogBackupSettings::GetScheduleText() const
{
    StLocker lock(&fLock);
    std::string text;
    if (fMode == 2 || fMode == 3) {
        text = std::to_string(fFrequency) + ";" + std::to_string(fStartingTime);
    } else if (fMode == 4 || fMode == 5) {
        text = std::to_string(fFrequency) + ";";
        bool first = true;
        for (const auto& [day, hour] : fDaysHours) {
            text += (first ? "" : ";") + std::to_string(day) + ";" + std::to_string(hour);
            first = false;
        }
    }
    return VString(text.c_str());
}

// Reads the mode first and then only the key that belongs to it, so values left under the keys of
// other modes have no effect. The preferences are read before fLock is taken. Null preferences
// leave the object as it was.
void VWebLogBackupSettings::Load(const VPreferences* inPreferences, bool inRemote)
{
    if (inPreferences == nullptr)
        return;
    int32_t mode = inRemote ? inPreferences->GetValue(SettingsWebOnRemote::Log::Backup::mode)
                            : inPreferences->GetValue(SettingsWeb::Log::Backup::mode);
    VString schedule;
    int32_t size = 0;
    if (mode == 1) {
        size = inRemote ? inPreferences->GetValue(SettingsWebOnRemote::Log::Backup::size)
                        : inPreferences->GetValue(SettingsWeb::Log::Backup::size);
    } else if (mode >= 2 && mode <= 5) {
        using namespace SettingsWeb::Log::Backup;
        namespace R = SettingsWebOnRemote::Log::Backup;
        if (mode == 2)
            inRemote ? (void)inPreferences->GetValue(R::hourly, schedule) : (void)inPreferences->GetValue(hourly, schedule);
        else if (mode == 3)
            inRemote ? (void)inPreferences->GetValue(R::daily, schedule) : (void)inPreferences->GetValue(daily, schedule);
        else if (mode == 4)
            inRemote ? (void)inPreferences->GetValue(R::weekly, schedule) : (void)inPreferences->GetValue(weekly, schedule);
        else
            inRemote ? (void)inPreferences->GetValue(R::monthly, schedule)
                     : (void)inPreferences->GetValue(monthly, schedule);
    }
    {
        // The mode must be stored and the old days removed before SetScheduleText runs, because
        // that method parses by fMode and only adds days.
        StLocker lock(&fLock);
        fDaysHours.clear();
        fMode = mode;
        // The size is replaced only in mode 1; in the other modes the previous fMaxSize stays. A
        // stored 0 or negative size becomes 1048576.
        if (mode == 1)
            fMaxSize = size < 1 ? 1048576 : size;
    }
    SetScheduleText(schedule);
    StLocker lock(&fLock);
    // A weekly or monthly backup without a single day could never come due, so it is turned into
    // mode 0. This happens with an empty schedule text or with one such as "1;". Modes 2 and 3
    // keep the mode and whatever frequency and hour were there before.
    if ((fMode == 4 || fMode == 5) && fDaysHours.empty())
        fMode = 0;
}

// Writes the mode and the one key that goes with it. For modes 1 to 5 the keys of the other modes
// keep their old content, which is harmless since Load looks only at the key of the stored mode. A
// mode outside 1 to 5 takes the default branch, which writes size 0 and empties the four
// schedules.
void VWebLogBackupSettings::Save(VPreferences* inPreferences, bool inLocalSet, bool inOnlyIfDifferent) const
{
    if (inPreferences == nullptr)
        return;
    int32_t mode = GetBackupMode();
    VString schedule = GetScheduleText();
    VString empty;
    if (inLocalSet) {
        using namespace SettingsWeb::Log::Backup;
        // The key is written with its full name because the local variable "mode" hides the key
        // that the using directive brings in.
        inPreferences->SetValue(SettingsWeb::Log::Backup::mode, mode, inOnlyIfDifferent);
        switch (mode) {
            case 1: inPreferences->SetValue(size, GetLogMaxSize(), inOnlyIfDifferent); break;
            case 2: inPreferences->SetValue(hourly, schedule, inOnlyIfDifferent); break;
            case 3: inPreferences->SetValue(daily, schedule, inOnlyIfDifferent); break;
            case 4: inPreferences->SetValue(weekly, schedule, inOnlyIfDifferent); break;
            case 5: inPreferences->SetValue(monthly, schedule, inOnlyIfDifferent); break;
            default:
                inPreferences->SetValue(size, 0, false);   // the local size 0 is always written
                inPreferences->SetValue(hourly, empty, inOnlyIfDifferent);
                inPreferences->SetValue(daily, empty, inOnlyIfDifferent);
                inPreferences->SetValue(weekly, empty, inOnlyIfDifferent);
                inPreferences->SetValue(monthly, empty, inOnlyIfDifferent);
        }
    } else {
        namespace R = SettingsWebOnRemote::Log::Backup;
        inPreferences->SetValue(R::mode, mode, inOnlyIfDifferent);
        switch (mode) {
            case 1: inPreferences->SetValue(R::size, GetLogMaxSize(), inOnlyIfDifferent); break;
            case 2: inPreferences->SetValue(R::hourly, schedule, inOnlyIfDifferent); break;
            case 3: inPreferences->SetValue(R::daily, schedule, inOnlyIfDifferent); break;
            case 4: inPreferences->SetValue(R::weekly, schedule, inOnlyIfDifferent); break;
            case 5: inPreferences->SetValue(R::monthly, schedule, inOnlyIfDifferent); break;
            default:
                inPreferences->SetValue(R::size, 0, inOnlyIfDifferent);
                inPreferences->SetValue(R::hourly, empty, inOnlyIfDifferent);
                inPreferences->SetValue(R::daily, empty, inOnlyIfDifferent);
                inPreferences->SetValue(R::weekly, empty, inOnlyIfDifferent);
                inPreferences->SetValue(R::monthly, empty, inOnlyIfDifferent);
        }
    }
}

// ---------------------------------------------------------------- settings

#define LOCKED_GET(type, name, field) \
    type VWebSettings::name() const   \
    {                                 \
        StLocker lock(&fLock);        \
        return field;                 \
    }
// For fields that are atomics. Relaxed order guarantees an untorn value and nothing about other
// settings, so use these macros only for a value that is read by itself and not together with
// another one.
#define ATOMIC_GET(type, name, field)                                                                                  \
    type VWebSettings::name() const { return field.load(std::memory_order_relaxed); }
#define ATOMIC_SET(type, name, field)                                                                                  \
    void VWebSettings::name(type inValue) { field.store(inValue, std::memory_order_relaxed); }
// Stores the value as given, with no range check and nothing sent to the HTTP project. A setting
// that needs either has a setter written out by hand.
#define LOCKED_SET(type, name, field) \
    void VWebSettings::name(type inValue) \
    {                                     \
        StLocker lock(&fLock);            \
        field = inValue;                  \
    }

// The key chain of the client certificates folder, presented by outgoing
// TLS connections; its own lock, so that a connection reading it never
// waits for the settings.
class VClientCertChainSource final : public VObject, public IKeyCertChainSource {
public:
    // Takes no lock, so no connection may still be able to reach this object. The destructor of
    // VWebSettings sees to that by removing the source from the net manager first.
    ~VClientCertChainSource() override { SslFramework::ReleaseKeyCertChain(fChain); }
    // The caller gets a reference of its own and must release it. That reference keeps the chain
    // usable for a connection in progress even when a new folder is loaded meanwhile.
    VKeyCertChain* RetainKeyCertChain() override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return RetainRefCountable(fChain);
    }
    std::string GetTrustedAuthoritiesFile() override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fAuthorities;
    }
    // The chain of the folder's "key.pem", "cert.pem" and "dhparams.pem";
    // none when the folder is null or its files cannot be used. The
    // folder's "ca.pem", when there is one, holds the authorities that
    // outgoing requests trust besides the system's (a private authority
    // of the servers the application talks to).
    void LoadCertificateFolder(const VFolder* inFolder)
    {
        // All the disk reading and the building of the chain happen before the mutex is taken, so
        // connections wait only for the swap at the end.
        VKeyCertChain* chain = nullptr;
        std::string authorities;
        if (inFolder != nullptr) {
            const fs::path folder = inFolder->GetPath().GetPath().ToStdString();
            chain = SslFramework::RetainKeyCertChain(ReadText(folder / "key.pem"), ReadText(folder / "cert.pem"),
                                                     ReadText(folder / "dhparams.pem"));
            // With the error code variant, a missing or unreadable "ca.pem" gives false instead of
            // throwing. Only the path of the file is kept, not its content.
            std::error_code ec;
            if (fs::is_regular_file(folder / "ca.pem", ec))
                authorities = (folder / "ca.pem").string();
        }
        std::lock_guard<std::mutex> lock(fMutex);
        // The reference obtained for the new chain passes to fChain, after the old one is given
        // up. With a null folder both members end up empty, which is how a previous certificate is
        // withdrawn.
        SslFramework::ReleaseKeyCertChain(fChain);
        fChain = chain;
        fAuthorities = authorities;
    }

private:
    static std::string ReadText(const fs::path& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::string text;
        if (in)
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened and one larger than 1048576 bytes both read as empty text.
        // The size is checked after the whole file is in memory.
        return text.size() > (1u << 20) ? std::string() : text;
    }

    std::mutex fMutex;
    VKeyCertChain* fChain = nullptr;
    std::string fAuthorities;
};

VWebSettings::VWebSettings(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

// The net manager was given the bare address of the certificate source, so it must be told to
// forget it here, before the unique pointer frees the object when the destructor's body has ended.
VWebSettings::~VWebSettings()
{
    if (fClientCertificatesFolder != nullptr)
        fClientCertificatesFolder->Release();
    if (fClientCertificateSource)
        VServerNetManager::Get()->RemoveClientCertificateSource(fClientCertificateSource.get());
}

// Stores the path and nothing else. A certificates folder that was already resolved from an
// earlier path stays in use until Init drops it.
void VWebSettings::SetDatabaseFolderPath(const VString& inPath)
{
    StLocker lock(&fLock);
    fDatabaseFolderPath = inPath;
}

// Resolves the default folder "ClientCertificatesFolder" inside the database folder on first use,
// and loads its certificates at the same time. The caller owns the reference returned and must
// release it. The method calls SetCertificatesFolder while holding fLock, so the lock has to allow
// the same thread in twice.
VFolder* VWebSettings::RetainCertificatesFolder()
{
    StLocker lock(&fLock);
    if (fClientCertificatesFolder == nullptr && !fDatabaseFolderPath.IsEmpty()) {
        const fs::path path = fs::path(fDatabaseFolderPath.ToStdString()) / "ClientCertificatesFolder";
        // AdoptRef takes over the reference that comes with "new". SetCertificatesFolder retains
        // the folder for itself, so the local one can go at the end of the block.
        auto folder = AdoptRef(new VFolder(VFilePath(VString(path.string().c_str()))));
        SetCertificatesFolder(folder.Get());
    }
    return RetainRefCountable(fClientCertificatesFolder);
}

// Replaces the folder and reads its certificates again. Passing the folder already in use changes
// no reference but still reloads the files, which picks up a renewed certificate. Passing null
// drops the folder and empties the chain.
void VWebSettings::SetCertificatesFolder(VFolder* inFolder)
{
    StLocker lock(&fLock);
    if (inFolder != fClientCertificatesFolder) {
        // The new folder is retained before the old one is released, so the two counts stay right
        // even if releasing the old folder has side effects on the new one.
        if (inFolder != nullptr)
            inFolder->Retain();
        if (fClientCertificatesFolder != nullptr)
            fClientCertificatesFolder->Release();
        fClientCertificatesFolder = inFolder;
    }
    // The source is created and registered once, on the first call. Later calls only change what
    // it holds, so the address known to the net manager stays valid.
    if (!fClientCertificateSource) {
        fClientCertificateSource = std::make_unique<VClientCertChainSource>();
        VServerNetManager::Get()->SetClientCertificateSource(fClientCertificateSource.get());
    }
    fClientCertificateSource->LoadCertificateFolder(fClientCertificatesFolder);
}

// Only remembers the project. Values set before this call are not sent from here: the setters that
// forward a value do so when they are called, and skip it while the project is null.
void VWebSettings::SetHTTPServerProject(IHTTPServerProject* inProject)
{
    StLocker lock(&fLock);
    fProject = inProject;
}

// Settings without a database count as local.
bool VWebSettings::_IsRemoteDatabase() const { return fDatabase != nullptr && fDatabase->IsRemote(); }

// Brings the object back to its starting state. The factory values are applied while the forced
// marks are still in place, so a forced web process or session timeout keeps its value here; after
// the marks are cleared, an ordinary call can change it again.
void VWebSettings::Init()
{
    ResetToFactorySettings();
    StLocker lock(&fLock);
    fIndexPage.fLocked = false;
    fWebFolder.fLocked = false;
    fMaxIncoming.fLocked = false;
    // Must come after the factory reset, because SetDebugLogOptions(0) in that reset marks the
    // options as set.
    fDebugLogSet = false;
    fProcessTimeout.fLocked = false;
    fSessionTimeout.fLocked = false;
    if (fClientCertificatesFolder != nullptr) {
        fClientCertificatesFolder->Release();
        fClientCertificatesFolder = nullptr;
    }
    // The default folder, when there is one, is resolved again.
    if (!fDatabaseFolderPath.IsEmpty()) {
        // Called for its effect, which is to resolve the default folder and load the certificates.
        // The reference it returns is not needed and is released at once;
        // fClientCertificatesFolder keeps its own.
        VFolder* folder = RetainCertificatesFolder();
        if (folder != nullptr)
            folder->Release();
    }
}

// Goes through the public setters, so range checks, forced marks, the change signal and the
// forwarding to the HTTP project all apply. The page, the web folder and the incoming data limit
// are not touched. For a remote database the port reset here is the process-wide client port.
void VWebSettings::ResetToFactorySettings()
{
    SetHTTPCompressionLevel(1);
    SetHTTPCompressionMinThreshold(1024);
    // Comes after the minimum, because the maximum is checked against the minimum in force at that
    // moment.
    SetHTTPCompressionMaxThreshold(52428800);
    SetDefaultCharSet(7);
    SetKeepAliveMaxRequest(100);
    SetListeningPortNumber(80, false);
    SetHTTPSPortNumber(443);
    Set8ZSYNCAllowed(false);
    SetWebProcessTimeout(28800, false);
    SetAuthentificationMethod(2);
    SetUse8ZPasswords(false);
    SetMaxWebProcessesCount(100);
    SetSendExtendedCharacters(true);
    SetRunTagsOfProducedText(false);
    SetUseKeepAlive(true);
    SetKeepAliveTimeout(15);
    SetSOAPClientUseKeepAlive(false);
    SetRemoveSlash(false);
    SetEnableCache(true);
    SetCacheMaxSize(524288);
    SetCachedObjectMaxSize(512);
    SetLogFileName(VString());
    SetLogBackupFolderName(VString());
    SetLogFormat(LOG_FORMAT_NONE);
    {
        StLocker lock(&fLock);
        fLogTokens.clear();
    }
    fLogBackup.ResetToFactorySettings();
    SetReuseProcessesInRemote(false);
    SetSessionCookieDomainName(VString());
    SetSessionCookiePath(VString());
    SetEnable8ZTaskCreator(true);
    SetUseAutomaticSessions(true);
    SetMaxSessions(100);
    SetSessionTimeout(28800, false);
    SetRESTLaunchOnStartup(false);
    SetRESTPrefix(VString("rest"));
    SetAutomaticallyFillVariables(false);
    SetEnableIPAddressValidation(true);
    SetDebugLogOptions(0);
    SetLogMaxNumberToKeep(0);
    SetUsePreemptive8ZProcesses(false);
    SetHSTSEnabled(false);
    SetHSTSMaxAge(63072000);
    SetHTTPEnabled(true);
    SetHTTPSEnabled(false);
}

// Levels -1 to 9 are accepted; anything else becomes 1, so 12 gives level 1 and not 9.
void VWebSettings::SetHTTPCompressionLevel(int32_t inLevel)
{
    StLocker lock(&fLock);
    fCompressionLevel = (inLevel >= -1 && inLevel <= 9) ? inLevel : 1;
}
LOCKED_GET(int32_t, GetHTTPCompressionLevel, fCompressionLevel)
void VWebSettings::SetHTTPCompressionMinThreshold(int32_t inBytes)
{
    StLocker lock(&fLock);
    // Never below 1024 bytes. The maximum is not looked at again, so set the minimum first and the
    // maximum after it.
    fCompressionMin = inBytes < 1024 ? 1024 : inBytes;
}
LOCKED_GET(int32_t, GetHTTPCompressionMinThreshold, fCompressionMin)
void VWebSettings::SetHTTPCompressionMaxThreshold(int32_t inBytes)
{
    StLocker lock(&fLock);
    // A maximum below the minimum is moved to 1024 above it: with a minimum of 1024, asking for
    // 500 gives 2048. A value equal to the minimum is accepted.
    fCompressionMax = inBytes < fCompressionMin ? fCompressionMin + 1024 : inBytes;
}
LOCKED_GET(int32_t, GetHTTPCompressionMaxThreshold, fCompressionMax)
ATOMIC_SET(int32_t, SetDefaultCharSet, fCharSet)
ATOMIC_GET(int32_t, GetDefaultCharSet, fCharSet)
void VWebSettings::SetKeepAliveMaxRequest(int32_t inCount)
{
    StLocker lock(&fLock);
    // At least 3 requests per connection; 0 and negative values are raised to 3 too.
    fKeepAliveMaxRequests = inCount < 3 ? 3 : inCount;
}
LOCKED_GET(int32_t, GetKeepAliveMaxRequest, fKeepAliveMaxRequests)
LOCKED_SET(const VString&, SetListeningIPAddress, fListeningAddress)
LOCKED_GET(VString, GetListeningIPAddress, fListeningAddress)

void VWebSettings::SetListeningPortNumber(int32_t inPort, bool inForClient)
{
    StLocker lock(&fLock);
    // The cast folds two tests into one: a negative port such as -1 becomes 4294967295 and fails
    // like 70000 does. A refused port leaves the previous one in place without telling the caller.
    if (uint32_t(inPort) > 65535)
        return;
    int32_t port = inPort == 0 ? 80 : inPort;
    if (inForClient || _IsRemoteDatabase())
        sClientWebPort = port;
    else
        fPort = port;
}

int32_t VWebSettings::GetListeningPortNumber(bool inForClient) const
{
    StLocker lock(&fLock);
    return (inForClient || _IsRemoteDatabase()) ? sClientWebPort : fPort;
}

void VWebSettings::SetIsServerAutostart(bool inAuto)
{
    StLocker lock(&fLock);
    if (_IsRemoteDatabase())
        sClientAutostart = inAuto;
    else
        fAutostart = inAuto;
}

bool VWebSettings::GetIsServerAutostart() const
{
    StLocker lock(&fLock);
    return _IsRemoteDatabase() ? sClientAutostart : fAutostart;
}

void VWebSettings::SetHTTPSPortNumber(int32_t inPort)
{
    StLocker lock(&fLock);
    // Same range test as for the HTTP port, with 443 standing in for 0. Unlike the HTTP port, this
    // one is kept per settings object, also for a remote database.
    if (uint32_t(inPort) > 65535)
        return;
    fHTTPSPort = inPort == 0 ? 443 : inPort;
}
LOCKED_GET(int32_t, GetHTTPSPortNumber, fHTTPSPort)

void VWebSettings::Set8ZSYNCAllowed(bool inAllowed)
{
    StLocker lock(&fLock);
    // The flag is a static of the request handler class. All databases of the process share it and
    // the last call decides.
    V8ZURLHTTPRequestHandler::s8ZSYNCAllowed = inAllowed;
}

ATOMIC_SET(int32_t, SetAuthentificationMethod, fAuthMethod)
ATOMIC_GET(int32_t, GetAuthentificationMethod, fAuthMethod)
ATOMIC_SET(bool, SetUse8ZPasswords, fUse8ZPasswords)
ATOMIC_GET(bool, GetUse8ZPasswords, fUse8ZPasswords)

void VWebSettings::SetMaxWebProcessesCount(int32_t inCount)
{
    StLocker lock(&fLock);
    fMaxProcesses = inCount <= 9 ? 10 : inCount > 32000 ? 32000 : inCount;
    if (fMaxProcesses < fMaxSessions)
        fMaxSessions = fMaxProcesses;
}
LOCKED_GET(int32_t, GetMaxWebProcessesCount, fMaxProcesses)
LOCKED_SET(bool, SetRunTagsOfProducedText, fRunTagsOfProducedText)
LOCKED_GET(bool, GetRunTagsOfProducedText, fRunTagsOfProducedText)
LOCKED_SET(bool, SetSendExtendedCharacters, fSendExtended)
LOCKED_GET(bool, GetSendExtendedCharacters, fSendExtended)
LOCKED_SET(bool, SetUseKeepAlive, fUseKeepAlive)
LOCKED_GET(bool, GetUseKeepAlive, fUseKeepAlive)
LOCKED_SET(int32_t, SetKeepAliveTimeout, fKeepAliveTimeout)
LOCKED_GET(int32_t, GetKeepAliveTimeout, fKeepAliveTimeout)
LOCKED_SET(bool, SetSOAPClientUseKeepAlive, fSOAPClientKeepAlive)
ATOMIC_SET(bool, SetRemoveSlash, fRemoveSlash)
ATOMIC_GET(bool, GetRemoveSlash, fRemoveSlash)

void VWebSettings::SetMaxIncomingDataSize(uint64_t inBytes, bool inForced)
{
    StLocker lock(&fLock);
    if (fMaxIncoming.fLocked && !inForced)
        return;
    // The limit is at least 102400 bytes, so 0 does not mean "no limit" here. The project receives
    // the corrected value, not the argument.
    fMaxIncoming.fValue = inBytes <= 102400 ? 102400 : inBytes;
    if (inForced)
        fMaxIncoming.fLocked = true;
    if (fProject != nullptr)
        fProject->GetSettings().SetMaxIncomingDataSize(fMaxIncoming.fValue);
}
LOCKED_GET(uint64_t, GetMaxIncomingDataSize, fMaxIncoming.fValue)
LOCKED_SET(bool, SetEnableCache, fEnableCache)
LOCKED_GET(bool, GetEnableCache, fEnableCache)
LOCKED_SET(uint64_t, SetCacheMaxSize, fCacheMaxSize)
LOCKED_GET(uint64_t, GetCacheMaxSize, fCacheMaxSize)
LOCKED_SET(uint64_t, SetCachedObjectMaxSize, fCachedObjectMaxSize)
LOCKED_GET(uint64_t, GetCachedObjectMaxSize, fCachedObjectMaxSize)
VSignalT_0& VWebSettings::GetSignal_LogSettingsChanged()
{
    // One signal serves all the settings objects of the process. It is created on the first call,
    // which C++ makes thread-safe for a local static.
    static VSignalT_0 sChanged(VSignal::ESM_Posted);
    return sChanged;
}

// Setting the same path again is silent, so listeners hear only of real changes. The signal is
// triggered after the inner block has released the lock, so a listener that reads the settings
// does not meet the lock held by this setter.
void VWebSettings::SetLogFolderPath(const VString& inPath)
{
    {
        StLocker lock(&fLock);
        if (fLogFolderPath.EqualToStringRaw(inPath))
            return;
        fLogFolderPath = inPath;
    }
    GetSignal_LogSettingsChanged().Trigger();
}

LOCKED_GET(VString, GetLogFolderPath, fLogFolderPath)

void VWebSettings::SetLogFileName(const VString& inName)
{
    {
        StLocker lock(&fLock);
        // The comparison is with the stored name, not with the default that GetLogFileName shows.
        // Going from an empty name to "HTTPDebugLog.txt" therefore counts as a change and triggers
        // the signal, although readers get the same text.
        if (fLogFileName.EqualToStringRaw(inName))
            return;
        fLogFileName = inName;
    }
    GetSignal_LogSettingsChanged().Trigger();
}

// The default is put in on reading, and the member stays empty. This lets an empty name mean "use
// the default" without storing it.
VString VWebSettings::GetLogFileName() const
{
    StLocker lock(&fLock);
    return fLogFileName.IsEmpty() ? VString("HTTPDebugLog.txt") : fLogFileName;
}

LOCKED_SET(const VString&, SetLogBackupFolderName, fLogBackupFolderName)

VString VWebSettings::GetLogBackupFolderName() const
{
    StLocker lock(&fLock);
    return fLogBackupFolderName.IsEmpty() ? VString("Logs Archives") : fLogBackupFolderName;
}

// The project gets the format at every call, and the signal is sent only when the format differs.
// The format goes out without tokens here; SetLogTokens sends it again with them, so it has to be
// called afterwards.
void VWebSettings::SetLogFormat(EHTTPServerLogFormat inFormat)
{
    bool changed = false;
    {
        StLocker lock(&fLock);
        changed = fLogFormat != inFormat;
        fLogFormat = inFormat;
        if (fProject != nullptr)
            fProject->GetSettings().SetLogFormat(inFormat);
    }
    if (changed)
        GetSignal_LogSettingsChanged().Trigger();
}
LOCKED_GET(EHTTPServerLogFormat, GetLogFormat, fLogFormat)

void VWebSettings::SetLogTokens(const VString& inTokens)
{
    StLocker lock(&fLock);
    if (inTokens.IsEmpty() || fLogFormat < LOG_FORMAT_CLF || fLogFormat > LOG_FORMAT_WLF)
        return;
    fLogTokens.clear();
    for (const auto& part : SplitParts(inTokens.ToStdString())) {
        // Unknown names are skipped and the rest keep their order. If no name is known, the list
        // ends up empty and the project is not told.
        int token = HTTPLogTokenFromName(part);
        if (token >= 0)
            fLogTokens.push_back(EHTTPServerLogToken(token));
    }
    if (!fLogTokens.empty() && fProject != nullptr) {
        // The project takes a vector while the member is a list, hence the copy. The vector is
        // local and passed by address, so it is valid only for the duration of the call.
        std::vector<EHTTPServerLogToken> tokens(fLogTokens.begin(), fLogTokens.end());
        fProject->GetSettings().SetLogFormat(fLogFormat, &tokens);
    }
}
LOCKED_GET(std::list<EHTTPServerLogToken>, GetLogTokens, fLogTokens)

void VWebSettings::SetIndexPageName(const VString& inName, bool inForced)
{
    StLocker lock(&fLock);
    if (fIndexPage.fLocked && !inForced)
        return;
    fIndexPage.fValue = inName;
    if (inForced)
        fIndexPage.fLocked = true;
}
LOCKED_GET(VString, GetIndexPageName, fIndexPage.fValue)

void VWebSettings::SetWebFolderPath(const VString& inPath, bool inForced)
{
    StLocker lock(&fLock);
    if (fWebFolder.fLocked && !inForced)
        return;
    fWebFolder.fValue = inPath;
    if (inForced)
        fWebFolder.fLocked = true;
}
LOCKED_GET(VString, GetWebFolderPath, fWebFolder.fValue)
LOCKED_SET(bool, SetUseAutomaticSessions, fAutomaticSessions)
LOCKED_GET(bool, GetUseAutomaticSessions, fAutomaticSessions)

void VWebSettings::SetMaxSessions(int32_t inCount)
{
    StLocker lock(&fLock);
    fMaxSessions = inCount < 1 ? 100 : inCount;
    if (fMaxSessions < fMaxProcesses)
        fMaxProcesses = fMaxSessions;
}
LOCKED_GET(int32_t, GetMaxSessions, fMaxSessions)

void VWebSettings::SetWebProcessTimeout(int32_t inSeconds, bool inForced)
{
    StLocker lock(&fLock);
    if (fProcessTimeout.fLocked && !inForced)
        return;
    // 0 and -1 are kept as they are; only values below -1 are replaced, by 28800 seconds (8
    // hours).
    fProcessTimeout.fValue = inSeconds < -1 ? 28800 : inSeconds;
    if (inForced)
        fProcessTimeout.fLocked = true;
}
LOCKED_GET(int32_t, GetWebProcessTimeout, fProcessTimeout.fValue)

void VWebSettings::SetSessionTimeout(int32_t inSeconds, bool inForced)
{
    StLocker lock(&fLock);
    if (!inForced && (fProcessTimeout.fLocked || fSessionTimeout.fLocked))
        return;
    // Here 0 is not accepted, unlike for the process timeout: 0 and values below -1 become 28800,
    // while -1 is kept.
    fSessionTimeout.fValue = (inSeconds > 0 || inSeconds == -1) ? inSeconds : 28800;
    if (inForced)
        fSessionTimeout.fLocked = true;
}
LOCKED_GET(int32_t, GetSessionTimeout, fSessionTimeout.fValue)

void VWebSettings::SetSessionCookieName(const VString& inName)
{
    StLocker lock(&fLock);
    // An empty name is replaced when it is stored, so the getter never has to deal with a cookie
    // without a name once this setter has run.
    fCookieName = inName.IsEmpty() ? VString("8ZSID") : inName;
}
LOCKED_GET(VString, GetSessionCookieName, fCookieName)
LOCKED_SET(bool, SetRESTLaunchOnStartup, fRESTLaunch)
LOCKED_GET(bool, GetRESTLaunchOnStartup, fRESTLaunch)
LOCKED_SET(const VString&, SetRESTPrefix, fRESTPrefix)
LOCKED_GET(VString, GetRESTPrefix, fRESTPrefix)
LOCKED_SET(bool, SetUsePreemptive8ZProcesses, fPreemptive)
LOCKED_GET(bool, GetUsePreemptive8ZProcesses, fPreemptive)
LOCKED_SET(const VString&, SetSSLCertificatesFolderPath, fCertificatesPath)
LOCKED_GET(VString, GetSSLCertificatesFolderPath, fCertificatesPath)
ATOMIC_SET(bool, SetAutomaticallyFillVariables, fFillVariables)
ATOMIC_GET(bool, GetAutomaticallyFillVariables, fFillVariables)
LOCKED_SET(bool, SetEnableIPAddressValidation, fIPValidation)
LOCKED_GET(bool, GetEnableIPAddressValidation, fIPValidation)
LOCKED_SET(const VString&, SetSessionCookieDomainName, fCookieDomain)
LOCKED_GET(VString, GetSessionCookieDomainName, fCookieDomain)
LOCKED_SET(const VString&, SetSessionCookiePath, fCookiePath)
LOCKED_GET(VString, GetSessionCookiePath, fCookiePath)
LOCKED_GET(bool, GetEnableTRACE, fEnableTRACE)
LOCKED_SET(bool, SetEnable8ZTaskCreator, fTaskCreator)
LOCKED_GET(bool, GetEnable8ZTaskCreator, fTaskCreator)

void VWebSettings::SetEnableTRACE(bool inEnable)
{
    StLocker lock(&fLock);
    fEnableTRACE = inEnable;
    if (fProject != nullptr)
        fProject->GetSettings().SetEnableTRACE(inEnable);
}

// Also notes that the options were set explicitly, even when they are 0.
void VWebSettings::SetDebugLogOptions(uint32_t inOptions)
{
    StLocker lock(&fLock);
    fDebugLogOptions = inOptions;
    fDebugLogSet = true;
    if (fProject != nullptr)
        fProject->GetSettings().SetDebugLogOptions(inOptions);
}
LOCKED_GET(uint32_t, GetDebugLogOptions, fDebugLogOptions)
LOCKED_SET(int32_t, SetLogMaxNumberToKeep, fLogKeep)
LOCKED_GET(int32_t, GetLogMaxNumberToKeep, fLogKeep)

void VWebSettings::SetHSTSEnabled(bool inEnabled)
{
    StLocker lock(&fLock);
    fHSTSEnabled = inEnabled;
    if (fProject != nullptr)
        fProject->GetSettings().SetHSTSEnabled(inEnabled);
}
LOCKED_GET(bool, GetHSTSEnabled, fHSTSEnabled)

void VWebSettings::SetHSTSMaxAge(int32_t inSeconds)
{
    StLocker lock(&fLock);
    // The unsigned comparison treats a negative age as a huge one, so -1 and anything above the
    // limit both become 63072000 seconds, which is 730 days. 0 is kept.
    fHSTSMaxAge = uint32_t(inSeconds) < 63072000u ? inSeconds : 63072000;
    if (fProject != nullptr)
        fProject->GetSettings().SetHSTSMaxAge(fHSTSMaxAge);
}
LOCKED_GET(int32_t, GetHSTSMaxAge, fHSTSMaxAge)
LOCKED_SET(bool, SetHTTPEnabled, fHTTPEnabled)
LOCKED_GET(bool, GetHTTPEnabled, fHTTPEnabled)
void VWebSettings::SetHTTPSEnabled(bool inEnabled)
{
    StLocker lock(&fLock);
    fHTTPSEnabled = inEnabled;
    // Records that a value was given, whichever it is. LoadListenersSettings puts its own answer
    // over this mark.
    fHTTPSGiven = true;
}

LOCKED_GET(bool, GetHTTPSEnabled, fHTTPSEnabled)
LOCKED_GET(bool, GetHTTPSGiven, fHTTPSGiven)
LOCKED_SET(bool, SetReuseProcessesInRemote, fReuseInRemote)

bool VWebSettings::GetReuseProcessesInRemote() const
{
    StLocker lock(&fLock);
    return fReuseInRemote && _IsRemoteDatabase();
}

// Copies the session values under a single lock, so they belong to the same moment. Calling the
// getters one after another could mix values from before and after a change.
VWebSessionSettings VWebSettings::GetSessionSettings() const
{
    StLocker lock(&fLock);
    VWebSessionSettings settings;
    settings.fAutomaticSessions = fAutomaticSessions;
    settings.fReuseProcessesInRemote = fReuseInRemote && _IsRemoteDatabase();
    settings.fIPAddressValidation = fIPValidation;
    settings.fSessionTimeout = fSessionTimeout.fValue;
    settings.fCookieName = fCookieName;
    settings.fCookieDomainName = fCookieDomain;
    settings.fCookiePath = fCookiePath;
    return settings;
}

// ---------------------------------------------------------------- loading

void VWebSettings::LoadListenersSettings(const VPreferences* inPreferences)
{
    if (inPreferences == nullptr)
        return;
    const auto& allowSSL = _IsRemoteDatabase() ? SettingsWebOnRemote::allow_ssl : SettingsWeb::allow_ssl;
    if (_IsRemoteDatabase())
        SetHTTPEnabled(inPreferences->GetValue(SettingsWebOnRemote::allowHttp));
    else
        SetHTTPEnabled(inPreferences->GetValue(SettingsWeb::allowHttp));
    SetHTTPSEnabled(inPreferences->GetValue(allowSSL));
    StLocker lock(&fLock);
    // Has to follow SetHTTPSEnabled, which sets the mark to true. What counts here is whether the
    // preferences really contain the attribute, as opposed to a value that came from the key's
    // default.
    fHTTPSGiven = inPreferences->HasAttribute(allowSSL);
}

void VWebSettings::LoadListeningPortsSettings(const VPreferences* inPreferences)
{
    if (inPreferences == nullptr)
        return;
    if (_IsRemoteDatabase()) {
        SetListeningPortNumber(inPreferences->GetValue(SettingsWebOnRemote::port_number), true);
        SetHTTPSPortNumber(inPreferences->GetValue(SettingsWebOnRemote::https_port_number));
    } else {
        SetListeningPortNumber(inPreferences->GetValue(SettingsWeb::port_number), false);
        SetHTTPSPortNumber(inPreferences->GetValue(SettingsWeb::https_port_number));
    }
}

void VWebSettings::LoadListeningAddressSetting(const VPreferences* inPreferences)
{
    if (inPreferences == nullptr)
        return;
    VString address;
    if (_IsRemoteDatabase())
        (void)inPreferences->GetValue(SettingsWebOnRemote::listening_address, address);
    else
        (void)inPreferences->GetValue(SettingsWeb::listening_address, address);
    if (address.IsEmpty())
        address = ServerNetTools::GetAnyIP();
    if (ServerNetTools::IsAny(address))
        address = VString("0.0.0.0");
    SetListeningIPAddress(address);
}

namespace {

// The first "host" element of the hosts list in a layer's bag: its root
// (when not empty) and its page (when the attribute is there, even empty).
template <class Key>
void ApplyFirstHost(const VPreferences* inLayer, const Key& inHostKey, const StPackedDictionaryKey& inRootKey,
                    const StPackedDictionaryKey& inPageKey, VString& ioRoot, VString& ioPage)
{
    if (inLayer == nullptr)
        return;
    // Works on a copy of the layer's bag. The pointers taken below point into that copy, so the
    // bag must stay alive until the end of the function.
    VRefPtr<VValueBag> bag = AdoptRef(inLayer->RetainBagCopy());
    const VValueBag* hosts = bag ? bag->GetUniqueElementByPath(inHostKey.GetPath()) : nullptr;
    const VBagArray* list = hosts != nullptr ? hosts->GetElements(inHostKey.GetKey()) : nullptr;
    const VValueBag* host = list != nullptr ? list->GetNth(1) : nullptr;
    if (host == nullptr)
        return;
    // Page and root are taken separately. A layer that gives only a page changes the page and
    // keeps the root found in the layer before it.
    VString root;
    if (host->GetString(inRootKey, root) && !root.IsEmpty())
        ioRoot = root;
    VString page;
    if (host->GetString(inPageKey, page))
        ioPage = page;
}

// Like SplitParts but for any separator, and it also trims spaces around each part: "a / b//c"
// gives "a", "b" and "c". Leading, trailing and doubled separators leave no trace, so the caller
// must check for an absolute path itself.
std::vector<std::string> SplitPath(const std::string& inText, char inSeparator)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= inText.size()) {
        size_t end = inText.find(inSeparator, at);
        if (end == std::string::npos)
            end = inText.size();
        std::string part = inText.substr(at, end - at);
        const size_t first = part.find_first_not_of(' ');
        part = first == std::string::npos ? std::string() : part.substr(first, part.find_last_not_of(' ') - first + 1);
        if (!part.empty())
            parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

}   // namespace

// Turns the stored root and page into a real folder and a plain file name. Folders written in
// front of the page move into the folder: with the database in "/data/base", root "./WebFolder"
// and page "shop/index.html" give "/data/base/WebFolder/shop" and "index.html". The work is on
// text alone, and the disk is not consulted.
void VWebSettings::ResolveVirtualHost(const VString& inRoot, const VString& inPage, const VString& inDatabaseFolder,
                                      VString& outFolder, VString& outPage)
{
    const std::vector<std::string> pageParts = SplitPath(inPage.ToStdString(), '/');
    // Without a page, or with one made only of slashes and spaces, the root is handed back exactly
    // as stored, neither made absolute nor normalised.
    if (pageParts.empty()) {
        outFolder = inRoot;
        outPage.Clear();
        return;
    }
    std::string root = inRoot.ToStdString();
    fs::path folder;
    if (root.empty()) {
        folder = inDatabaseFolder.ToStdString();
    } else if (root.front() == '/') {
        // Branches are tried in this order: empty root, absolute path, colon style, then relative
        // to the database folder. A root that starts with a dot is taken as relative even if it
        // contains a colon.
        folder = root;
    } else if (root.front() != '.' && root.find(':') != std::string::npos) {
        // An absolute path in colon style: its parts from the file system's root.
        folder = "/";
        // "Disk:Web:Site" becomes "/Disk/Web/Site".
        for (const std::string& part : SplitPath(root, ':'))
            folder /= part;
    } else {
        fs::path base = inDatabaseFolder.ToStdString();
        if (root.rfind("./", 0) == 0)
            root = root.substr(2);
        // Each leading "../" climbs one folder: "../site" with the database in "/data/base" gives
        // "/data/site". This counts on a database folder without a slash at its end, because
        // parent_path of "/data/base/" is "/data/base".
        while (root.rfind("../", 0) == 0) {
            root = root.substr(3);
            base = base.parent_path();
        }
        folder = base;
        for (const std::string& part : SplitPath(root, '/'))
            folder /= part;
    }
    // The last part is the file name, so the loop stops before it.
    for (size_t i = 0; i + 1 < pageParts.size(); ++i)
        folder /= pageParts[i];
    std::string path = folder.lexically_normal().string();
    // Normalising can leave a slash at the end, which is removed so that equal folders have equal
    // text. The length test spares the root folder "/".
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    outFolder = VString(path.c_str());
    outPage = VString(pageParts.back().c_str());
}

// Finds the host's root and page in layers: the built-in constants, then the topmost ancestor of
// the preferences, then the preferences themselves, each overriding the one before. Null
// preferences leave just the constants. The results are stored without force, so a pinned folder
// or page wins.
void VWebSettings::LoadVirtualHostSettings(const VPreferences* inPreferences, const VString& inDatabaseFolder)
{
    // Held across the whole reading so that both layers are seen in one state. There is no guard
    // object: a return added further down would have to unlock first.
    if (inPreferences != nullptr)
        inPreferences->Lock();
    VString root = SettingsWeb::Hosts::kDEFAULT_HOST_ROOT;
    VString page = SettingsWeb::Hosts::kDEFAULT_HOST_PAGE;
    if (inPreferences != nullptr) {
        const VPreferences* defaults = inPreferences;
        // Climbs to the preferences that have no parent. Layers between that one and inPreferences
        // are not read separately.
        while (defaults->GetParent() != nullptr)
            defaults = defaults->GetParent();
        for (const VPreferences* layer : {defaults, inPreferences}) {
            if (_IsRemoteDatabase())
                ApplyFirstHost(layer, SettingsWebOnRemote::Hosts::host, SettingsWebOnRemote::Hosts::html_root,
                               SettingsWebOnRemote::Hosts::home_page, root, page);
            else
                ApplyFirstHost(layer, SettingsWeb::Hosts::host, SettingsWeb::Hosts::html_root,
                               SettingsWeb::Hosts::home_page, root, page);
            // When the preferences have no parent, both entries of the list are the same object,
            // and leaving here avoids applying it twice.
            if (layer == inPreferences)
                break;
        }
    }
    VString folder, index;
    ResolveVirtualHost(root, page, inDatabaseFolder, folder, index);
    SetIndexPageName(index, false);
    SetWebFolderPath(folder, false);
    if (inPreferences != nullptr)
        inPreferences->Unlock();
}

// The general load. It keeps the preferences locked throughout so that the values fit together,
// and any return added before the final Unlock would leave them locked. The remote branch reads
// fewer values: the REST settings, the removal of slashes and the handling of variables and tags
// come only from the local set.
void VWebSettings::LoadFromPreferences(const VPreferences* inPreferences)
{
    if (inPreferences == nullptr)
        return;
    inPreferences->Lock();
    const bool remote = _IsRemoteDatabase();
    VString charSetName, tokens;
    // These variables have no starting value. Both branches below must fill each of them, since
    // the common part after the branches uses them all.
    bool cache;
    int32_t cacheKB, objectKB, minutes, format;
    if (remote) {
        namespace K = SettingsWebOnRemote;
        (void)inPreferences->GetValue(K::CharSet::standard_set, charSetName);
        SetSendExtendedCharacters(inPreferences->GetValue(K::CharSet::send_extended));
        cache = inPreferences->GetValue(K::Cache::use_8z_web_cache);
        cacheKB = inPreferences->GetValue(K::Cache::cache_max_size);
        objectKB = inPreferences->GetValue(K::Cache::cached_object_max_size);
        SetUse8ZPasswords(inPreferences->GetValue(K::Passwords::with_8z_passwords));
        SetAuthentificationMethod(inPreferences->GetValue(K::Passwords::kind));
        Set8ZSYNCAllowed(inPreferences->GetValue(K::allow_8zsync_urls));
        SetIsServerAutostart(inPreferences->GetValue(K::publish_at_startup));
        SetUseKeepAlive(inPreferences->GetValue(K::KeepAlive::with_keep_alive));
        SetKeepAliveMaxRequest(inPreferences->GetValue(K::KeepAlive::requests_number));
        SetKeepAliveTimeout(inPreferences->GetValue(K::KeepAlive::timeout));
        minutes = inPreferences->GetValue(K::Processes::timeout_for_inactives);
        SetMaxWebProcessesCount(inPreferences->GetValue(K::Processes::max_concurrent));
        format = inPreferences->GetValue(K::Log::format);
        (void)inPreferences->GetValue(K::Log::tokens, tokens);
        SetUseAutomaticSessions(inPreferences->GetValue(K::automatic_session_management));
        SetReuseProcessesInRemote(inPreferences->GetValue(K::reuse_context));
        LoadWebServicesTexts(inPreferences, true);
    } else {
        namespace K = SettingsWeb;
        (void)inPreferences->GetValue(K::CharSet::standard_set, charSetName);
        SetSendExtendedCharacters(inPreferences->GetValue(K::CharSet::send_extended));
        cache = inPreferences->GetValue(K::Cache::use_8z_web_cache);
        cacheKB = inPreferences->GetValue(K::Cache::cache_max_size);
        objectKB = inPreferences->GetValue(K::Cache::cached_object_max_size);
        SetUse8ZPasswords(inPreferences->GetValue(K::Passwords::with_8z_passwords));
        SetAuthentificationMethod(inPreferences->GetValue(K::Passwords::kind));
        Set8ZSYNCAllowed(inPreferences->GetValue(K::allow_8zsync_urls));
        SetIsServerAutostart(inPreferences->GetValue(K::publish_at_startup));
        SetUseKeepAlive(inPreferences->GetValue(K::KeepAlive::with_keep_alive));
        SetKeepAliveMaxRequest(inPreferences->GetValue(K::KeepAlive::requests_number));
        SetKeepAliveTimeout(inPreferences->GetValue(K::KeepAlive::timeout));
        SetRemoveSlash(inPreferences->GetValue(K::Misc::remove_slash));
        LoadWebServicesTexts(inPreferences, false);
        SetRESTLaunchOnStartup(inPreferences->GetValue(K::REST::launch_at_startup));
        VString prefix;
        // The prefix is replaced only when the read succeeds, so a failed read keeps the current
        // one, "rest" after a factory reset.
        if (inPreferences->GetValue(K::REST::rest_prefix, prefix))
            SetRESTPrefix(prefix);
        minutes = inPreferences->GetValue(K::Processes::timeout_for_inactives);
        SetMaxWebProcessesCount(inPreferences->GetValue(K::Processes::max_concurrent));
        format = inPreferences->GetValue(K::Log::format);
        (void)inPreferences->GetValue(K::Log::tokens, tokens);
        SetUseAutomaticSessions(inPreferences->GetValue(K::automatic_session_management));
        SetReuseProcessesInRemote(inPreferences->GetValue(K::reuse_context));
        SetAutomaticallyFillVariables(inPreferences->GetValue(K::Misc::automatic_variables_management));
        SetRunTagsOfProducedText(inPreferences->GetValue(K::Misc::tags_in_produced_text));
    }
    // This key is taken from the local set for a remote database too.
    SetUsePreemptive8ZProcesses(inPreferences->GetValue(SettingsWeb::Processes::preemptive));
    // The preferences count in minutes and the setting in seconds: 480 becomes 28800. A negative
    // number of minutes becomes -1, which the setter keeps.
    SetWebProcessTimeout(minutes < 0 ? -1 : minutes * 60, false);
    // An absent name gives the same 7 as the factory reset.
    SetDefaultCharSet(charSetName.IsEmpty() ? 7 : int32_t(VTextConverters::GetCharSetFromName(charSetName.ToStdString())));
    SetEnableCache(cache);
    // Kilobytes become bytes in 64 bits. 4194304 KB is 4294967296 bytes, which would not fit in
    // the 32-bit type it is read in.
    SetCacheMaxSize(uint64_t(int64_t(cacheKB)) * 1024);
    SetCachedObjectMaxSize(uint64_t(int64_t(objectKB)) * 1024);
    // The format goes first, because SetLogTokens judges the tokens by the format already stored.
    SetLogFormat(EHTTPServerLogFormat(format));
    SetLogTokens(tokens);
    fLogBackup.Load(inPreferences, remote);
    LoadListenersSettings(inPreferences);
    LoadListeningPortsSettings(inPreferences);
    LoadListeningAddressSetting(inPreferences);
    inPreferences->Unlock();
}

// ---------------------------------------------------------------- older databases

namespace {

constexpr uint32_t kWebLogFormatType = FourCC("wlog");
constexpr uint32_t kWebLogTokensType = FourCC("wlto");
constexpr uint32_t kWebLogBackupType = FourCC("wlbk");
// Resource numbers, the same for all three types above: one for the database's own values and one
// for those of the remote client's web server.
constexpr int32_t kDatabaseValuesID = -1;
constexpr int32_t kRemoteValuesID = -101;

// The bytes of a resource; empty when there is none.
std::string ReadResource(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, bool* outSwap = nullptr)
{
    VBlobWithPtr blob;
    bool swap = false;
    // GetResBlob reports success with 0. On failure outSwap is left alone, so callers give it a
    // starting value.
    if (inContainer == nullptr || inContainer->GetResBlob(inType, inID, false, blob, &swap) != 0)
        return {};
    if (outSwap != nullptr)
        *outSwap = swap;
    // Built from the pointer and the size, so binary content with zero bytes inside comes through
    // whole.
    return std::string(static_cast<const char*>(blob.GetDataPtr()), blob.GetSize());
}

// The log format of a 'wlog' record (0 when missing).
int32_t ReadLogFormat(CPseudoResContainer* inContainer, int32_t inID)
{
    bool swap = false;
    const std::string bytes = ReadResource(inContainer, kWebLogFormatType, inID, &swap);
    // A record shorter than four bytes counts as missing. Extra bytes after the first four are
    // ignored.
    if (bytes.size() < 4)
        return 0;
    uint32_t value = 0;
    // Copied byte by byte because the text buffer has no alignment that would allow reading an
    // integer in place. When the container says so, the bytes are then reversed: 0x03000000
    // becomes 3.
    std::memcpy(&value, bytes.data(), 4);
    if (swap)
        value = __builtin_bswap32(value);
    return int32_t(value);
}

// The token names of a 'wlto' text for the format, joined with ";".
VString TokensText(const std::string& inXML, EHTTPServerLogFormat inFormat)
{
    std::list<EHTTPServerLogToken> tokens;
    // For a format other than ELF and WLF, or a text that cannot be parsed, the list stays empty
    // and so does the result.
    VWebSettings::_LoadTokensFromXML(inXML.data(), int(inXML.size()), inFormat, tokens);
    std::string text;
    for (EHTTPServerLogToken token : tokens) {
        VString name;
        VWebSettings::_GetTokenName(token, name);
        if (!text.empty())
            text += ";";
        text += name.ToStdString();
    }
    return VString(text.c_str());
}

}   // namespace

// Reads the older XML form of the backup settings. A value whose node is missing keeps what the
// object held. Days are added and never cleared, so use it on a fresh object, as
// ConvertLogSettings does.
void VWebLogBackupSettings::LoadFromXMLPrefs(const char* inText, int inLength)
{
    if (inText == nullptr || inLength <= 0)
        return;
    VXmlPrefs xml;
    if (!xml.InitFromXml(static_cast<const void*>(inText), size_t(inLength)))
        return;
    const std::string base = "/Preferences8Z/LogFileBackup/Settings";
    // Writes the target only when the node was found. Most targets are members, so the lambda is
    // called only after fLock has been taken below.
    auto number = [&](const std::string& inPath, int32_t& ioValue) {
        int32_t value = 0;
        if (xml.GetNodeLong(VString((base + inPath).c_str()), value))
            ioValue = value;
    };
    StLocker lock(&fLock);
    int32_t mode = fMode;
    number("/Advanced/BackupCriteria", mode);
    fMode = mode;
    switch (fMode) {
        case 1:
            number("/Advanced/LogFileSize", fMaxSize);
            break;
        case 2:
            number("/Scheduler/Hourly/Every", fFrequency);
            number("/Scheduler/Hourly/StartingAt", fStartingTime);
            break;
        case 3:
            number("/Scheduler/Daily/Every", fFrequency);
            number("/Scheduler/Daily/Hour", fStartingTime);
            break;
        case 4: {
            number("/Scheduler/Weekly/Every", fFrequency);
            static const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                "Friday", "Saturday", "Sunday"};
            // Days are numbered from 1 for Monday to 7 for Sunday. Wednesday saved at hour 20,
            // every 1 week, is stored as day 3 with hour 20 and later written as "1;3;20".
            for (int day = 0; day < 7; ++day) {
                bool save = false;
                const std::string path = base + "/Scheduler/Weekly/" + kDays[day];
                // A day is used only when its Save node is present and true. If it has no hour, it
                // runs at hour 0.
                if (!xml.GetNodeBool(VString((path + "/Save").c_str()), save) || !save)
                    continue;
                int32_t hour = 0;
                (void)xml.GetNodeLong(VString((path + "/Hour").c_str()), hour);
                fDaysHours[day + 1] = hour;
            }
            break;
        }
        case 5: {
            number("/Scheduler/Monthly/Every", fFrequency);
            int32_t day = 0, hour = 0;
            number("/Scheduler/Monthly/Day", day);
            number("/Scheduler/Monthly/Hour", hour);
            fDaysHours[day] = hour;
            break;
        }
        default:
            break;
    }
}

void VWebSettings::_LoadTokensFromXML(const char* inText, int inLength, EHTTPServerLogFormat inFormat,
                                      std::list<EHTTPServerLogToken>& outTokens)
{
    // Cleared before any test, so each early return leaves an empty list and not the caller's old
    // one.
    outTokens.clear();
    if ((inFormat != LOG_FORMAT_ELF && inFormat != LOG_FORMAT_WLF) || inText == nullptr || inLength <= 0)
        return;
    VXmlPrefs xml;
    if (!xml.InitFromXml(static_cast<const void*>(inText), size_t(inLength)))
        return;
    const std::string kind = inFormat == LOG_FORMAT_ELF ? "ELF" : "WLF";
    int32_t count = 0;
    if (!xml.GetNodeLong(VString(("/Preferences8Z/LogFileTokens/Nb" + kind + "Token").c_str()), count))
        return;
    // Entries are numbered from 1 in the XML. The limit of 1000 keeps a damaged count from making
    // the loop run on for a very long time, and missing or out of range entries are skipped
    // without ending it.
    for (int32_t i = 1; i <= count && i <= 1000; ++i) {
        int32_t token = -1;
        const std::string path = "/Preferences8Z/LogFileTokens/" + kind + "/Token_" + std::to_string(i);
        if (xml.GetNodeLong(VString(path.c_str()), token) && token >= LOG_TOKEN_DATE && token <= LOG_TOKEN_HTTP_REQUEST)
            outTokens.push_back(EHTTPServerLogToken(token));
    }
}

void VWebSettings::_GetTokenName(EHTTPServerLogToken inToken, VString& outName)
{
    outName = VString(HTTPLogTokenName(int(inToken)).c_str());
}

// Runs only for databases first made with versions 16 to 18. It converts the local values, then
// the remote ones, and writes them as preference keys; records that are missing leave the
// preferences untouched.
void VWebSettings::ConvertLogSettings(CPseudoResContainer* inContainer, uint8_t inFirstVersion, uint8_t,
                                      VPreferences* ioSettings)
{
    if (ioSettings == nullptr || inFirstVersion < 16 || inFirstVersion > 18)
        return;
    // The database's values, then those of the remote client's web server.
    const int32_t format = ReadLogFormat(inContainer, kDatabaseValuesID);
    const std::string tokens = ReadResource(inContainer, kWebLogTokensType, kDatabaseValuesID);
    // The format is written only together with a tokens record. A database with a format record
    // alone gets neither key.
    if (!tokens.empty()) {
        ioSettings->SetValue(SettingsWeb::Log::format, int(format), true);
        ioSettings->SetValue(SettingsWeb::Log::tokens, TokensText(tokens, EHTTPServerLogFormat(format)), true);
    }
    const int32_t remoteFormat = ReadLogFormat(inContainer, kRemoteValuesID);
    const std::string remoteTokens = ReadResource(inContainer, kWebLogTokensType, kRemoteValuesID);
    if (!remoteTokens.empty()) {
        ioSettings->SetValue(SettingsWebOnRemote::Log::format, int(remoteFormat), true);
        ioSettings->SetValue(SettingsWebOnRemote::Log::tokens,
                             TokensText(remoteTokens, EHTTPServerLogFormat(remoteFormat)), false);
    }
    const std::string backup = ReadResource(inContainer, kWebLogBackupType, kDatabaseValuesID);
    if (!backup.empty()) {
        // A temporary object does the conversion: it reads the XML and its Save writes the keys. A
        // new one is used for the remote values so that no day or size is carried over from the
        // first.
        VWebLogBackupSettings settings;
        settings.LoadFromXMLPrefs(backup.data(), int(backup.size()));
        settings.Save(ioSettings, true, true);
    }
    const std::string remoteBackup = ReadResource(inContainer, kWebLogBackupType, kRemoteValuesID);
    if (!remoteBackup.empty()) {
        VWebLogBackupSettings settings;
        settings.LoadFromXMLPrefs(remoteBackup.data(), int(remoteBackup.size()));
        settings.Save(ioSettings, false, false);
    }
}

namespace {

// Converts one key set. It is a template so that the local and the remote keys, passed in as
// arguments, go through the same steps. The first version decides about sessions and the second
// about the cache, while the address is converted whatever the versions.
template <class BoolKey, class IntKey, class TextKey>
void ConvertMiscSet(uint8_t inFirstVersion, uint8_t inSecondVersion, VPreferences* ioSettings,
                    const BoolKey& inSessions, const BoolKey& inVariables, const BoolKey& inCache,
                    const IntKey& inAddress, const TextKey& inListeningAddress)
{
    // Automatic sessions are switched off explicitly for these databases, so they do not pick up
    // the default of the key.
    if (inFirstVersion <= 18)
        ioSettings->SetValue(inSessions, false, false);
    if (inSecondVersion <= 19) {
        if (ioSettings->HasAttribute(inVariables))
            ioSettings->SetValue(inVariables, ioSettings->GetValue(inVariables), true);
        // The cache value is always written here: a database that never stored the attribute gets
        // an explicit false, not the key's default.
        const bool cache = ioSettings->HasAttribute(inCache, true) && ioSettings->GetValue(inCache);
        ioSettings->SetValue(inCache, cache, true);
    }
    // The address used to be an integer and is now text. 0 stood for all interfaces and becomes
    // the "any" address; other values are written out as an IPv4 address. Without the old
    // attribute the new one is not touched.
    if (ioSettings->HasAttribute(inAddress, true)) {
        const int32_t address = ioSettings->GetValue(inAddress);
        const VString text =
            address == 0 ? ServerNetTools::GetAnyIP() : ServerNetTools::GetStringFromIP4(uint32_t(address));
        ioSettings->SetValue(inListeningAddress, text, true);
    }
}

}   // namespace

// Applies the same conversion to the local and then to the remote key set. The resource container
// is not needed, since the old values are read from the preferences themselves.
void VWebSettings::ConvertMiscSettings(CPseudoResContainer*, uint8_t inFirstVersion, uint8_t inSecondVersion,
                                       VPreferences* ioSettings)
{
    if (ioSettings == nullptr)
        return;
    ConvertMiscSet(inFirstVersion, inSecondVersion, ioSettings, SettingsWeb::automatic_session_management,
                   SettingsWeb::Misc::automatic_variables_management, SettingsWeb::Cache::use_8z_web_cache,
                   SettingsWeb::ip_address, SettingsWeb::listening_address);
    ConvertMiscSet(inFirstVersion, inSecondVersion, ioSettings, SettingsWebOnRemote::automatic_session_management,
                   SettingsWebOnRemote::Misc::automatic_variables_management,
                   SettingsWebOnRemote::Cache::use_8z_web_cache, SettingsWebOnRemote::ip_address,
                   SettingsWebOnRemote::listening_address);
}

}  // namespace ovak
