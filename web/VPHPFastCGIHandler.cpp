/*
 * Finds the PHP folders, runs the interpreter as a child process on a private Unix socket and
 * gives callers a client connected to it. Start reads the settings, builds the command line,
 * launches through VFastCGILauncher and then probes until the script answers; Quit undoes this in
 * reverse. HandleRelaunch, called ahead of a request, spends probe requests around the point where
 * a worker reaches its request limit. The launcher records the process in a PID file, which
 * KillGhostProcesses later uses to end interpreters left behind. The handler's recursive lock
 * guards its settings, launcher and client, as public methods call one another while holding it.
 */
#include "web/VPHPFastCGIHandler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "toolbox/tasks/VPreferences.h"
#include "web/detail/VFastCGI.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

// Guards sPlaces, the replacement set by SetPHPPlaces. While that is null, the places are worked
// out from the folders at each call.
std::mutex sPlacesLock;
std::unique_ptr<VPHPPlaces> sPlaces;

// Gives an empty string when the folder is not found, which callers test before building a path
// from it.
std::string FolderPath(Kind8ZFolder inKind, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(inKind, inCreate, inDatabase));
    return folder ? folder->GetPath().GetPath().ToStdString() : std::string();
}

// Reads at most inMax bytes; the buffer is then cut to the count really read, so a file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& inPath, size_t inMax)
{
    std::ifstream in(inPath, std::ios::binary);
    std::string text(inMax, '\0');
    in.read(text.data(), std::streamsize(inMax));
    text.resize(size_t(in.gcount()));
    return text;
}

// Uses the steady clock, so a change of the system time neither shortens nor stretches the start
// deadline.
int64_t PHPNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Applied both when a path is recorded and when it is compared: a path of 3000 bytes is stored as
// its first 2048 and still matches itself later.
constexpr size_t kMaxRecordedPath = 2048;

}   // namespace

VPHPPlaces GetPHPPlaces(bool inCreateFolders)
{
    {
        std::lock_guard<std::mutex> lock(sPlacesLock);
        if (sPlaces != nullptr)
            return *sPlaces;
    }
    // The folders of the host database, described from the database itself
    // when no description was handed to the folder lookups: without one the
    // database's folders are unknown, the interpreter would start without
    // the database's "php.ini" and never run the main script.
    const St8ZFolderDatabase* described = Get8ZApplicationFolderDatabase();
    // Declared outside the block below because "described" may point to it until the last folder
    // lookup.
    St8ZFolderDatabase host;
    if (described == nullptr && gDatabase_application != nullptr) {
        Make8ZFolderDatabase(gDatabase_application, host);
        described = &host;
    }
    VPHPPlaces places;
    // The PHP folder is looked up without being created, whatever inCreateFolders says; an empty
    // result makes Start fail.
    places.fPHPFolder = FolderPath(eFolder_PHPExecutable, false, described);
    places.fResourcesFolder = FolderPath(eFolder_DatabaseResources, inCreateFolders, described);
    places.fPreferencesFolder = FolderPath(eFolder_DatabaseUserPreferences, inCreateFolders, described);
    return places;
}

void SetPHPPlaces(const VPHPPlaces* inPlaces)
{
    std::lock_guard<std::mutex> lock(sPlacesLock);
    sPlaces = inPlaces != nullptr ? std::make_unique<VPHPPlaces>(*inPlaces) : nullptr;
}

// ----------------------------------------------------------------- launcher

VFastCGILauncher::~VFastCGILauncher() { Stop(); }

// The options must be set before _DoStart launches the process. When it already runs, _DoStart
// returns true at once and the running process keeps its old environment and arguments.
bool VFastCGILauncher::Start(const std::map<std::string, std::string>& inEnvironment,
                             const std::vector<std::string>& inArguments)
{
    EnableProcessTreeKill(true);
    // The interpreter goes with the application, a killed one included: its
    // leader, told to end, ends its workers with it.
    SetEndsWithParent(true);
    SetEnvironment(inEnvironment);
    SetArguments(inArguments);
    return _DoStart();
}

bool VFastCGILauncher::_DoStart()
{
    if (fRunning)
        return true;
    std::error_code ec;
    if (!fs::is_regular_file(fExecutablePath, ec))
        return false;
    SetExecutable(fExecutablePath);
    SetQuietOutput(true);
    if (!VProcessLauncher::Start())
        return false;
    // Comes after the launch because the file is named after the process identifier. The running
    // state is read afterwards, so a process that ended at once gives false.
    _CreatePIDFile();
    fRunning = IsRunning();
    return fRunning;
}

// The PID file goes first, while GetPid() still gives the number its name is made of. The
// identifier is tested beside fRunning so that a launch that never reached the running state is
// shut down too.
void VFastCGILauncher::Stop()
{
    _DeletePIDFile();
    if (fRunning || GetPid() > 0)
        Shutdown();
    fRunning = false;
}

// Process 4321 gives "php/m4321.pid" under the PID folder. An empty result, for no folder or no
// process, tells the callers to do nothing.
std::string VFastCGILauncher::_PIDFilePath() const
{
    if (fPIDFolder.empty() || GetPid() <= 0)
        return {};
    return (fs::path(fPIDFolder) / "php" / ("m" + std::to_string(GetPid()) + ".pid")).string();
}

void VFastCGILauncher::_CreatePIDFile()
{
    const std::string path = _PIDFilePath();
    if (path.empty())
        return;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string exe = GetProcessPath(GetPid());
    if (exe.size() > kMaxRecordedPath)
        exe.resize(kMaxRecordedPath);
    // Only the path is written, with no line end, because KillGhostProcesses compares the whole
    // content. A write that fails is ignored and the interpreter runs on without a record.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << exe;
}

void VFastCGILauncher::_DeletePIDFile()
{
    const std::string path = _PIDFilePath();
    std::error_code ec;
    if (!path.empty())
        fs::remove(path, ec);
}

void VFastCGILauncher::KillGhostProcesses(const std::string& inPIDFolder)
{
    if (inPIDFolder.empty())
        return;
    const fs::path folder = fs::path(inPIDFolder) / "php";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    // The names are collected first, since files are deleted below and changing a folder while
    // iterating over it leaves unspecified what the iterator returns.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".pid")
            files.push_back(entry.path());
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        if (name.size() >= 3 && name[0] == 'm') {
            pid_t pid = 0;
            // Reads the digits after "m" and stops at the dot: "m4321.pid" gives 4321, "m.pid"
            // gives 0 and kills nothing. The bound on pid is tested before a digit is added, so
            // the largest result is 999999999, which fits in 32 bits.
            for (size_t i = 1; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && pid < 100000000;
                 ++i)
                pid = pid * 10 + (name[i] - '0');
            if (pid != 0) {
                // The path is compared with up to 2049 recorded bytes, one more than is ever
                // written, so a longer file cannot match on its first 2048. An empty path is
                // refused, or it would equal an empty or unreadable record.
                std::string exe = GetProcessPath(pid);
                if (exe.size() > kMaxRecordedPath)
                    exe.resize(kMaxRecordedPath);
                // An identifier taken over by another program is left alone.
                if (!exe.empty() && exe == ReadAll(file.string(), kMaxRecordedPath + 1))
                    (void)KillProcess(pid);
            }
        }
        // The record is deleted whether or not a process was killed, so stale files do not pile
        // up.
        fs::remove(file, ec);
    }
}

// ------------------------------------------------------------------ handler

VPHPFastCGIHandler& VPHPFastCGIHandler::Get()
{
    // Created at the first call and never deleted, so it stays usable while other statics are
    // destroyed. Its destructor does not run at exit either: an orderly stop takes a call to Quit.
    static VPHPFastCGIHandler* sHandler = new VPHPFastCGIHandler();
    return *sHandler;
}

VPHPFastCGIHandler::~VPHPFastCGIHandler() { Quit(); }

// Each case tries the forced value, then the preferences, then a default. The mark for "not
// forced" differs: -1 for the switches, where 0 is a real "off", 0 for the port, and anything
// below 1 for the two counts. With nothing forced and no preferences, the port is 8002.
int32_t VPHPFastCGIHandler::_GetLong(int inSelector, const VPreferences* inPreferences)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    switch (inSelector) {
        case kPHPSetting_External:
            if (fForcedExternal != -1)
                return fForcedExternal;
            return inPreferences != nullptr ? inPreferences->GetValue(SettingsPHP::external_interpreter) : false;
        case kPHPSetting_Port:
            if (fForcedPort != 0)
                return fForcedPort;
            return inPreferences != nullptr ? inPreferences->GetValue(SettingsPHP::port_number) : 8002;
        case kPHPSetting_Children:
            if (fForcedChildren >= 1)
                return fForcedChildren;
            return inPreferences != nullptr ? inPreferences->GetValue(SettingsPHP::children_count) : 5;
        case kPHPSetting_MaxRequests:
            if (fForcedMaxRequests >= 1)
                return fForcedMaxRequests;
            return inPreferences != nullptr ? inPreferences->GetValue(SettingsPHP::max_requests) : 500;
        case kPHPSetting_Dynamic:
            if (fForcedDynamic != -1)
                return fForcedDynamic;
            return inPreferences != nullptr ? inPreferences->GetValue(SettingsPHP::dynamic_interpreter) : false;
        case kPHPSetting_AllowRemote:
            if (fForcedAllowRemote != -1)
                return fForcedAllowRemote;
            return inPreferences != nullptr ? inPreferences->GetValue(SettingsPHP::allow_remote_interpreter) : false;
        default:
            return 0;
    }
}

VString VPHPFastCGIHandler::GetSettingString(int inSelector, const VPreferences* inPreferences)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (inSelector == kPHPSetting_Address) {
        if (!fForcedAddress.IsEmpty())
            return fForcedAddress;
        // "localhost" stands when there are no preferences; otherwise the address is passed in to
        // be filled from them.
        VString address("localhost");
        if (inPreferences != nullptr)
            (void)inPreferences->GetValue(SettingsPHP::ip_address, address);
        return address;
    }
    // The numeric settings come back as decimal text, such as "5" for the children; the switches
    // and unknown selectors give an empty string.
    VString text;
    if (inSelector == kPHPSetting_Port || inSelector == kPHPSetting_Children || inSelector == kPHPSetting_MaxRequests)
        text.AppendLong(_GetLong(inSelector, inPreferences));
    return text;
}

// The address has no number, so its selector gives 0 here, like an unknown one.
int32_t VPHPFastCGIHandler::GetSettingLong(int inSelector, const VPreferences* inPreferences)
{
    return _GetLong(inSelector, inPreferences);
}

bool VPHPFastCGIHandler::GetSettingBool(int inSelector, const VPreferences* inPreferences)
{
    return _GetLong(inSelector, inPreferences) != 0;
}

void VPHPFastCGIHandler::SetForcedSetting(int inSelector, int32_t inValue)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    switch (inSelector) {
        case kPHPSetting_External:
            // Any negative value removes the forcing and any positive one counts as on, so the
            // field holds just -1, 0 or 1.
            fForcedExternal = inValue < 0 ? -1 : inValue != 0 ? 1 : 0;
            break;
        case kPHPSetting_Port:
            // A port outside 1 to 65535 removes the forcing: 70000 is stored as 0, and the
            // preferences or the default apply again.
            fForcedPort = inValue > 0 && inValue <= 65535 ? inValue : 0;
            break;
        case kPHPSetting_Children:
            // Stored as given, here and for the request limit. A value below 1 is read as not
            // forced, and the upper bounds are applied in Start.
            fForcedChildren = inValue;
            break;
        case kPHPSetting_MaxRequests:
            fForcedMaxRequests = inValue;
            break;
        case kPHPSetting_Dynamic:
            fForcedDynamic = inValue < 0 ? -1 : inValue != 0 ? 1 : 0;
            break;
        case kPHPSetting_AllowRemote:
            fForcedAllowRemote = inValue < 0 ? -1 : inValue != 0 ? 1 : 0;
            break;
        default:
            break;
    }
}

// Text for a setting other than the address is turned into a number and passed to the integer
// overload, under the same recursive lock. Text that is no number gives 0, which forces a switch
// off but releases the port. An empty address ends its forcing.
void VPHPFastCGIHandler::SetForcedSetting(int inSelector, const VString& inValue)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (inSelector == kPHPSetting_Address)
        fForcedAddress = inValue;
    else
        SetForcedSetting(inSelector, int32_t(std::atoi(inValue.ToStdString().c_str())));
}

void VPHPFastCGIHandler::ResetForcedSettings()
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fForcedExternal = -1;
    fForcedPort = 0;
    fForcedChildren = 0;
    fForcedMaxRequests = 0;
    fForcedDynamic = -1;
    fForcedAllowRemote = -1;
}

bool VPHPFastCGIHandler::Start(V8ZDatabase* inDatabase, const std::vector<std::string>& inForcedIniValues)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    // A running interpreter is kept as it is, even if the settings or the given values have
    // changed since; Quit must come first for them to apply.
    if (fLauncher != nullptr && fLauncher->IsRunning())
        return true;
    // Destroying a launcher whose process has ended also deletes its PID file, before a new one is
    // made.
    fLauncher.reset();
    fClient = nullptr;
    const VPreferences* prefs = inDatabase != nullptr ? inDatabase->GetDatabaseSettings() : nullptr;
    int32_t children = _GetLong(kPHPSetting_Children, prefs);
    // The children are held between 1 and 100, and the requests per worker between 100 and 2000: a
    // setting of 50 requests becomes 100. The bounded limit is kept in fMaxRequests, because
    // HandleRelaunch must count with the same number the workers are given.
    children = children < 1 ? 1 : children > 100 ? 100 : children;
    int32_t maxRequests = _GetLong(kPHPSetting_MaxRequests, prefs);
    maxRequests = maxRequests < 100 ? 100 : maxRequests > 2000 ? 2000 : maxRequests;
    fMaxRequests = maxRequests;
    const VPHPPlaces places = GetPHPPlaces();
    if (places.fPHPFolder.empty())
        return false;
    const std::string executable = (fs::path(places.fPHPFolder) / "php-fcgi-8z").string();
    fMainScript = (fs::path(places.fPHPFolder) / "_8Z_Execute_PHP.php").string();
    // The interpreter listens on a socket in a folder only this user may
    // enter: a responder on a TCP port would run code for anyone who can
    // reach that port.
    if (fSocketFolder.empty() || !fs::is_directory(fSocketFolder)) {
        // The user's runtime directory is preferred, and the temporary directory serves when the
        // variable is unset, empty or names no directory.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::string base = runtime != nullptr && *runtime != 0 && fs::is_directory(runtime)
                               ? std::string(runtime)
                               : fs::temp_directory_path().string();
        // mkdtemp replaces the six X in place, so after the call "pattern" holds the name of the
        // folder it created. The folder is kept for later starts until Quit removes it.
        std::string pattern = (fs::path(base) / "8z-php-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return false;
        ::chmod(pattern.c_str(), 0700);
        fSocketFolder = pattern;
    }
    const std::string socketPath = (fs::path(fSocketFolder) / "php.sock").string();
    std::error_code ec;
    // A socket file left by an earlier run would make binding fail, and the wait below would take
    // it for the new interpreter's socket.
    fs::remove(socketPath, ec);
    std::map<std::string, std::string> environment = {
        {"PHP_FCGI_CHILDREN", std::to_string(children)},
        {"PHP_FCGI_MAX_REQUESTS", std::to_string(maxRequests)},
    };
    std::vector<std::string> arguments;
    const std::string ini = (fs::path(places.fResourcesFolder) / "php.ini").string();
    // "-c" is passed only when the file exists; without it the interpreter looks for its
    // configuration by its own rules.
    if (!places.fResourcesFolder.empty() && fs::is_regular_file(ini, ec)) {
        arguments.push_back("-c");
        arguments.push_back(ini);
    }
    // Each value gets its own "-d": "memory_limit=256M" becomes the two arguments "-d" and
    // "memory_limit=256M".
    for (const auto& value : inForcedIniValues) {
        if (value.empty())
            continue;
        arguments.push_back("-d");
        arguments.push_back(value);
    }
    arguments.push_back("-b");
    arguments.push_back(socketPath);
    // Held locally until the launch succeeds. On failure its destructor cleans up, and fLauncher
    // and fClient both stay null.
    auto launcher = std::make_unique<VFastCGILauncher>(places.fPreferencesFolder);
    launcher->SetExecutablePath(executable);
    if (!launcher->Start(environment, arguments))
        return false;
    fLauncher = std::move(launcher);
    fClient = AdoptRef(new VFastCGI());
    fClient->SetServerSocketPath(socketPath);
    fClient->SetConnexionTimeOut(fClientTimeout);
    fClient->SetSendRequestTimeOut(fClientTimeout);
    // Ready once a probe answers (the socket appears when it listens).
    const int64_t deadline = PHPNowMs() + 10000;
    bool ready = false;
    // Tries again every 50 ms and stops early if the process ends, so a failing interpreter does
    // not use up the whole wait. Failed probes are expected here, and their errors are dropped.
    while (!ready && PHPNowMs() < deadline && fLauncher->IsRunning()) {
        if (fs::exists(socketPath, ec)) {
            StErrorDrop quiet;
            ready = SendDummyRequest(fClient.Get(), fMainScript);
        }
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ready) {
        // The successful probe counts as the first request. With a limit of 500 the next point is
        // 501, which the 500th call of HandleRelaunch reaches.
        fRequestCounter = 1;
        fNextProbePoint = int64_t(fMaxRequests) + 1;
    } else {
        // No probe answered in time. The zero point turns the probes of HandleRelaunch off, yet
        // Start still returns true if the process is running.
        fRequestCounter = 0;
        fNextProbePoint = 0;
    }
    fClient->CloseConnexion();
    return fLauncher->IsRunning();
}

bool VPHPFastCGIHandler::IsStarted()
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fLauncher != nullptr && fLauncher->IsRunning();
}

// The caller receives its own reference and must release it. That reference keeps the client
// object alive even if Quit drops the handler's.
VFastCGI* VPHPFastCGIHandler::RetainClient()
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (fClient == nullptr)
        return nullptr;
    fClient->Retain();
    return fClient.Get();
}

pid_t VPHPFastCGIHandler::GetInterpreterPid()
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fLauncher != nullptr ? fLauncher->GetPid() : 0;
}

std::string VPHPFastCGIHandler::GetSocketPath()
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fClient != nullptr ? fClient->GetServerSocketPath() : std::string();
}

void VPHPFastCGIHandler::HandleRelaunch(VFastCGI* inClient)
{
    // Counted before the tests, so requests below the probe point, and those made while probing is
    // off, are included.
    ++fRequestCounter;
    if (inClient == nullptr || fNextProbePoint == 0 || fRequestCounter < fNextProbePoint)
        return;
    StErrorDrop quiet;
    // Probes run while they succeed; the first that fails took the end of
    // a worker, which no real request then meets. A probe that found its
    // kept connection closed by an ended worker and went out on a new one
    // met an end too, and ends the series. A worker serves at most its
    // request limit, which bounds the series.
    for (int32_t probe = 0; probe <= fMaxRequests; ++probe) {
        if (!SendDummyRequest(inClient, fMainScript))
            break;
        ++fRequestCounter;
        if (inClient->WasResentOnNewConnexion())
            break;
    }
    // Traced with a limit of 500: the count reaches 501, three probes answer and the fourth fails,
    // so the count is 504, then 505 here, and the next point becomes 1005.
    ++fRequestCounter;
    // The probes' kept connection may lead to a worker about to end: the
    // real request goes out on a new one, which an ended worker never takes
    // (the next worker takes it from the socket's queue).
    inClient->CloseConnexion();
    // The next series comes a worker's life after this one. Counted from the
    // last one's point, a series that ran longer than a life would leave the
    // count past the next point and make every later request run a series.
    fNextProbePoint = fRequestCounter + int64_t(fMaxRequests);
}

bool VPHPFastCGIHandler::SendDummyRequest(VFastCGI* inClient, const std::string& inMainScript)
{
    if (inClient == nullptr)
        return false;
    inClient->BeginRequest(VFastCGI::NewUniqueID(), 1);
    inClient->AddEnvironmentVariable("PATH_TRANSLATED", inMainScript);
    inClient->AddEnvironmentVariable("_8Z_ScriptPath", "php_command");
    inClient->AddEnvironmentVariable("_8Z_Process", "123456");
    inClient->AddEnvironmentVariable("_8Z_FunctionName", "phpversion");
    inClient->AddEnvironmentVariable("_8Z_FunctionParams", "");
    inClient->AddEnvironmentVariable("_8Z_UTF8_AND_JSON", "true");
    std::string out, err;
    const VError error = inClient->SendRequest(&out, &err, nullptr, nullptr);
    // All three conditions are needed: an answer that comes with a warning on standard error is a
    // failed probe. In Start this prolongs the wait; in HandleRelaunch it ends the series.
    return error == VE_OK && !out.empty() && err.empty();
}

void VPHPFastCGIHandler::Quit()
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    // The connection is closed before the process behind it is stopped by the launcher's
    // destructor, and the socket folder goes last, once nothing listens in it. Clearing its name
    // makes the next Start create a new folder, and a second Quit finds nothing left to do.
    if (fClient != nullptr)
        fClient->CloseConnexion();
    fClient = nullptr;
    fLauncher.reset();
    fRequestCounter = 0;
    fNextProbePoint = 0;
    if (!fSocketFolder.empty()) {
        std::error_code ec;
        fs::remove_all(fSocketFolder, ec);
        fSocketFolder.clear();
    }
}

}   // namespace ovak
