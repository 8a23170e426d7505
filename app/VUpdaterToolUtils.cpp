// The external updater tool's installation, versions, launchers and output
// protocol (see the header).
#include "app/detail/VUpdaterToolUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/detail/V8ZApplication.h"
#include "platform/xml/VXmlPrefsFile.h"
#include "project/V8ZProductFolders.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VProcessLauncher.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kLaunchPermissions = 0755;
constexpr int kMaxOldSuffix = 499;
constexpr int kEmptyReads = 500;
constexpr size_t kReadSize = 255;

int64_t sTestPid = -1;
int sTestHeadless = -1;

std::string PosixOf(const VFilePath& inPath)
{
    std::string text = inPath.GetPath().ToStdString();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

VFilePath FolderPath(const fs::path& inPath) { return VFilePath(VString((inPath.string() + "/").c_str())); }

fs::path InstallFolder()
{
    VRefPtr<VFolder> folder = AdoptRef(VUpdaterToolUtils::RetainUpdaterInstallFolder());
    return folder ? fs::path(PosixOf(folder->GetPath())) : fs::path();
}

fs::path LaunchPathOf(const fs::path& inApplication) { return inApplication / "Contents" / "MacOS" / "Updater"; }

int64_t OwnPid() { return sTestPid >= 0 ? sTestPid : int64_t(::getpid()); }

bool RunsHeadless()
{
    if (sTestHeadless >= 0)
        return sTestHeadless != 0;
    return V8ZApplication::sSingleton != nullptr && V8ZApplication::sSingleton->IsHeadLess();
}

bool ParseInteger(const std::string& inText, int64_t& outValue)
{
    const char* begin = inText.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    outValue = value;
    return true;
}

// The XDG trash of the user: the item goes to "files", its origin to "info".
bool MoveToTrash(const fs::path& inItem)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path trash = data != nullptr && *data != 0 ? fs::path(data) / "Trash"
                     : home != nullptr             ? fs::path(home) / ".local/share/Trash"
                                                   : fs::path();
    if (trash.empty())
        return false;
    std::error_code ec;
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    std::string name = inItem.filename().string();
    for (int n = 2; fs::exists(trash / "files" / name, ec) || fs::exists(trash / "info" / (name + ".trashinfo"), ec);
         ++n)
        name = inItem.filename().string() + "." + std::to_string(n);
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    {
        std::ofstream info(trash / "info" / (name + ".trashinfo"));
        info << "[Trash Info]\nPath=" << inItem.string() << "\nDeletionDate=" << date << "\n";
        if (!info)
            return false;
    }
    fs::rename(inItem, trash / "files" / name, ec);
    return !ec;
}

VString LocalizedConfiguringClient()
{
    VString text;
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        if (manager->LocalizeStringWithKey(VString("Configuring client"), text) && !text.IsEmpty())
            return text;
    return VString("Configuring client");
}

}   // namespace

// ---------------------------------------------------------------------------
// Versions

bool VUpdaterToolUtils::VersionNumber::operator<(const VersionNumber& inOther) const
{
    if (fKind != inOther.fKind)
        return fKind < inOther.fKind;
    if (fKind == 1)
        return fRevision < inOther.fRevision;
    if (fMajor != inOther.fMajor)
        return fMajor < inOther.fMajor;
    return fMinor < inOther.fMinor;
}

bool VUpdaterToolUtils::VersionNumber::operator<=(const VersionNumber& inOther) const
{
    return *this < inOther || (fMajor == inOther.fMajor && fMinor == inOther.fMinor && fRevision == inOther.fRevision &&
                               fKind == inOther.fKind);
}

bool VUpdaterToolUtils::GetVersion(const VFilePath& inApplicationFolder, VersionNumber& outVersion)
{
    const fs::path plist = fs::path(PosixOf(inApplicationFolder)) / "Contents" / "Info.plist";
    VXmlPrefsFile file(VFilePath(VString(plist.c_str())));
    // No version is an answer here, not an error for the caller's stack.
    StErrorMark errorMark;
    if (file.InitFromXmlFile() != VE_OK) {
        errorMark.Drop();
        return false;
    }
    VString text;
    int64_t revision = 0;
    if (file.GetText(VString("UpdaterInternalRevision"), text)
            ? ParseInteger(text.ToStdString(), revision)
            : file.GetLong(VString("UpdaterInternalRevision"), revision)) {
        outVersion = VersionNumber(-1, -1, revision, 1);
        return true;
    }
    if (!file.GetText(VString("CFBundleShortVersionString"), text))
        return false;
    const std::string version = text.ToStdString();
    int64_t major = 0;
    int64_t minor = 0;
    const size_t dot = version.find('.');
    if (dot == std::string::npos) {
        (void)ParseInteger(version, major);
    } else {
        (void)ParseInteger(version.substr(0, dot), major);
        std::string rest = version.substr(dot + 1);
        if (const size_t paren = rest.find('('); paren != std::string::npos)
            rest = rest.substr(0, paren);
        (void)ParseInteger(rest, minor);
    }
    outVersion = VersionNumber(int32_t(major), int32_t(minor), -1, 0);
    return true;
}

// ---------------------------------------------------------------------------
// Paths

VFolder* VUpdaterToolUtils::RetainUpdaterInstallFolder()
{
    VRefPtr<VFolder> data = AdoptRef(RetainProductSystemFolder(kProductFolder_Data, false));
    VFilePath base;
    if (data) {
        base = data->GetPath();
    } else {
        // Not created yet: the same place, named without asking the disk.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        const fs::path root = xdg != nullptr && *xdg != 0 ? fs::path(xdg)
                              : home != nullptr           ? fs::path(home) / ".local/share"
                                                          : fs::path();
        if (root.empty())
            return nullptr;
        base = FolderPath(root / "8Z");
    }
    return new VFolder(FolderPath(fs::path(PosixOf(base)) / "8Z" / "Updater"));
}

void VUpdaterToolUtils::GetInstalledUpdaterApplicationPath(VFilePath& outPath)
{
    outPath = VFilePath();
    const fs::path folder = InstallFolder();
    if (!folder.empty())
        outPath = FolderPath(folder / "Updater.app");
}

void VUpdaterToolUtils::GetInstalledUpdaterLaunchPath(VFilePath& outPath)
{
    outPath = VFilePath();
    const fs::path folder = InstallFolder();
    if (!folder.empty())
        outPath = VFilePath(VString(LaunchPathOf(folder / "Updater.app").c_str()));
}

void VUpdaterToolUtils::GetInstalledUpdaterApplicationLogsPath(VFilePath& outPath)
{
    outPath = VFilePath();
    const fs::path folder = InstallFolder();
    if (!folder.empty())
        outPath = FolderPath(folder / "Logs");
}

void VUpdaterToolUtils::GetLogsPath(const VFilePath& inFolder, VFilePath& outPath)
{
    outPath = FolderPath(fs::path(PosixOf(inFolder)) / "Logs");
}

void VUpdaterToolUtils::GetApplicationUpdaterCopyPath(VFilePath& outPath)
{
    outPath = VFilePath();
    VFilePath bundle;
    if (GetToolboxFolderPath(FourCC("BNDL"), bundle))
        outPath = FolderPath(fs::path(PosixOf(bundle)) / "Contents" / "Resources" / "Updater" / "Updater.app");
}

bool VUpdaterToolUtils::IsUpdaterInstallValid()
{
    VFilePath application;
    VFilePath launch;
    GetInstalledUpdaterApplicationPath(application);
    GetInstalledUpdaterLaunchPath(launch);
    VersionNumber version;
    std::error_code ec;
    return application.IsValid() && fs::is_directory(PosixOf(application), ec) && GetVersion(application, version) &&
           fs::is_regular_file(PosixOf(launch), ec);
}

// ---------------------------------------------------------------------------
// Installing

int32_t VUpdaterToolUtils::UpgradeUpdaterToolForCurrentApplication()
{
    VFilePath copy;
    GetApplicationUpdaterCopyPath(copy);
    VersionNumber copyVersion;
    if (!copy.IsValid() || !GetVersion(copy, copyVersion))
        return 1;
    VFilePath installed;
    GetInstalledUpdaterApplicationPath(installed);
    VersionNumber installedVersion;
    std::error_code ec;
    if (installed.IsValid() && fs::is_directory(PosixOf(installed), ec) && GetVersion(installed, installedVersion) &&
        !(installedVersion < copyVersion))
        return 0;
    return Install(copy, false, nullptr) ? 0 : 2;
}

bool VUpdaterToolUtils::Install(const VFilePath& inSource, bool inKeepLogs, VFilePath* outInstalledPath)
{
    const fs::path folder = InstallFolder();
    if (folder.empty())
        return false;
    std::error_code ec;
    // 1. The previous installation moves aside.
    fs::path aside;
    if (fs::exists(folder, ec)) {
        aside = folder.parent_path() / (folder.filename().string() + "_old");
        for (int n = 1; fs::exists(aside, ec) && n <= kMaxOldSuffix; ++n) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "_old%03d", n);
            aside = folder.parent_path() / (folder.filename().string() + suffix);
        }
        fs::rename(folder, aside, ec);
        if (ec)
            return false;
    }
    // 2. The new copy, with its launch file executable.
    const fs::path application = folder / "Updater.app";
    fs::create_directories(application, ec);
    if (ec)
        return false;
    if (outInstalledPath != nullptr)
        *outInstalledPath = FolderPath(application);
    fs::copy(PosixOf(inSource), application, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    if (::chmod(LaunchPathOf(application).c_str(), kLaunchPermissions) != 0)
        return false;
    // 3. The logs, kept from the previous installation when asked.
    const fs::path logs = folder / "Logs";
    fs::create_directories(logs, ec);
    bool ok = !ec;
    if (ok && inKeepLogs && !aside.empty() && fs::is_directory(aside / "Logs", ec)) {
        fs::copy(aside / "Logs", logs, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        ok = !ec;
    }
    // 4. The previous installation goes to the trash once the new one is in place.
    if (ok && !aside.empty())
        ok = MoveToTrash(aside);
    return ok;
}

// ---------------------------------------------------------------------------
// Launchers

VProcessLauncher* VUpdaterToolUtils::CreateLauncherForApplicationUpdate(const VFilePath& inApplication,
                                                                        const VFilePath& inUpdate, bool inSilent,
                                                                        const VString&, const VFile* inRestartParams)
{
    VFilePath launch;
    VFilePath application;
    VFilePath logs;
    GetInstalledUpdaterLaunchPath(launch);
    GetInstalledUpdaterApplicationPath(application);
    GetInstalledUpdaterApplicationLogsPath(logs);
    // The tool is started directly (there is no "open -a" here) with the
    // arguments the tool expects after "--args".
    auto* launcher = new VProcessLauncher();
    launcher->SetExecutable(PosixOf(launch));
    std::vector<std::string> arguments = {"--pid", std::to_string(OwnPid()), "--log-dir", PosixOf(logs)};
    if (inSilent)
        arguments.push_back("--silent");
    if (inRestartParams != nullptr) {
        arguments.push_back("--restart-params");
        arguments.push_back(PosixOf(inRestartParams->GetPath()));
    }
    arguments.push_back(PosixOf(inApplication));
    arguments.push_back(PosixOf(inUpdate));
    launcher->SetArguments(arguments);
    launcher->SetWorkingDirectory(PosixOf(application));
    return launcher;
}

VProcessLauncher* VUpdaterToolUtils::CreateLauncherForClientUpdate(const VFilePath& inApplication,
                                                                   const VFilePath& inNewClient,
                                                                   const VFilePath& inClientInfo)
{
    VFilePath launch;
    VFilePath application;
    VFilePath logs;
    GetInstalledUpdaterLaunchPath(launch);
    GetInstalledUpdaterApplicationPath(application);
    GetInstalledUpdaterApplicationLogsPath(logs);
    auto* launcher = new VProcessLauncher();
    launcher->SetExecutable(PosixOf(launch));
    std::vector<std::string> arguments = {"--pid",
                                          std::to_string(OwnPid()),
                                          "--caller-log",
                                          "dummy",
                                          "--log-dir",
                                          PosixOf(logs),
                                          "--silent",
                                          "--client-info",
                                          PosixOf(inClientInfo),
                                          PosixOf(inApplication),
                                          PosixOf(inNewClient)};
    if (RunsHeadless())
        arguments.push_back("--restart-headless");
    launcher->SetArguments(arguments);
    launcher->SetWorkingDirectory(PosixOf(application));
    // The tool's output tells when it is ready; its input comes from here.
    launcher->SetStandardInput(std::string());
    launcher->SetCaptureOutput(true, false);
    return launcher;
}

void VUpdaterToolUtils::SetProcessInfoForTesting(int64_t inPid, int inHeadless)
{
    sTestPid = inPid;
    sTestHeadless = inHeadless;
}

// ---------------------------------------------------------------------------
// The output protocol

bool VUpdateToolProtocolHelper::ParseOneState(const std::string& inLine, std::string& outState, int64_t& outNumber)
{
    outState.clear();
    outNumber = 0;
    const size_t comma = inLine.find(',');
    if (comma == std::string::npos)
        return false;
    outState = inLine.substr(0, comma);
    if (comma + 1 == inLine.size())
        return false;
    int64_t number = 0;
    if (ParseInteger(inLine.substr(comma + 1), number))
        outNumber = number;
    return true;
}

bool VUpdateToolProtocolHelper::ParseLastState(const std::string& inOutput, std::string& outState, int64_t& outNumber)
{
    outState.clear();
    std::string text = inOutput;
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    bool last = false;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos && line.empty())
            break;   // the text ended with a line end
        std::string state;
        int64_t number = 0;
        last = ParseOneState(line, state, number);
        if (last) {
            outState = state;
            outNumber = number;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return last;
}

bool VUpdateToolProtocolHelper::WaitUntilReadyForClientSwitch(VProcessLauncher* inLauncher,
                                                              VProgressIndicator* inProgress, int32_t inReadIntervalMs)
{
    if (inLauncher == nullptr)
        return false;
    const VString message = LocalizedConfiguringClient();
    if (inProgress != nullptr)
        inProgress->BeginSession(100, message);
    std::string output;
    int emptyReads = kEmptyReads;
    bool ready = false;
    while (!ready) {
        VTask::Sleep(inReadIntervalMs);
        char buffer[kReadSize];
        const size_t got = inLauncher->ReadFromChild(buffer, sizeof buffer);
        if (got == 0) {
            if (!inLauncher->IsRunning() || --emptyReads <= 0)
                break;
            continue;
        }
        output.append(buffer, got);
        std::string state;
        int64_t number = 0;
        if (ParseLastState(output, state, number))
            output.clear();
        for (char& c : state)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (state == "waitquit" || state == "quitting") {
            ready = true;
        } else if (inProgress != nullptr && state == "preparing" && number >= 0 && number <= 100) {
            inProgress->SetMessage(message);
            (void)inProgress->Progress(number);
        }
    }
    if (inProgress != nullptr)
        inProgress->EndSession();
    return ready;
}

}   // namespace ovak
