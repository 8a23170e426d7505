// The external updater tool: where it is installed (outside the
// application, in the user's data folder), which version it has (its
// "Info.plist"), installing it by copy from the application bundle (the
// previous installation moved aside, then to the trash), the command lines
// that start it for an application or a client update (argument vectors,
// never a shell), and the progress lines it writes on its standard output
// ("state,number") until it is ready for the client to quit.
// Thread rule: synchronous file work in the caller's task;
// WaitUntilReadyForClientSwitch blocks its caller, sleeping between reads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VFile;
class VProcessLauncher;
class VProgressIndicator;

class VUpdaterToolUtils {
public:
    class VersionNumber : public VObject {
    public:
        VersionNumber() = default;
        VersionNumber(int32_t inMajor, int32_t inMinor, int64_t inRevision, int32_t inKind)
            : fMajor(inMajor), fMinor(inMinor), fRevision(inRevision), fKind(inKind)
        {}
        bool operator<(const VersionNumber& inOther) const;
        bool operator<=(const VersionNumber& inOther) const;

        int32_t fMajor = -1;
        int32_t fMinor = -1;
        int64_t fRevision = 0;
        int32_t fKind = 1;   // 1: an internal revision, 0: a short version text
    };

    // The install folder (not created): the user's data folder, "8Z", "Updater".
    static VFolder* RetainUpdaterInstallFolder();
    static void GetInstalledUpdaterApplicationPath(VFilePath& outPath);
    static void GetInstalledUpdaterLaunchPath(VFilePath& outPath);
    static void GetInstalledUpdaterApplicationLogsPath(VFilePath& outPath);
    static void GetLogsPath(const VFilePath& inFolder, VFilePath& outPath);
    // The application's own copy of the tool (its bundle's
    // "Contents/Resources/Updater/Updater.app").
    static void GetApplicationUpdaterCopyPath(VFilePath& outPath);

    // From the folder's "Contents/Info.plist": "UpdaterInternalRevision",
    // else "CFBundleShortVersionString"; false (version unchanged) without.
    [[nodiscard]] static bool GetVersion(const VFilePath& inApplicationFolder, VersionNumber& outVersion);
    static bool IsUpdaterInstallValid();
    // 0 nothing to do or installed, 1 no readable copy, 2 install failed.
    static int32_t UpgradeUpdaterToolForCurrentApplication();
    [[nodiscard]] static bool Install(const VFilePath& inSource, bool inKeepLogs, VFilePath* outInstalledPath);

    // New launchers, not started (the caller starts and deletes them).
    static VProcessLauncher* CreateLauncherForApplicationUpdate(const VFilePath& inApplication,
                                                                const VFilePath& inUpdate, bool inSilent,
                                                                const VString& inUnused, const VFile* inRestartParams);
    static VProcessLauncher* CreateLauncherForClientUpdate(const VFilePath& inApplication, const VFilePath& inNewClient,
                                                           const VFilePath& inClientInfo);

    // For tests: the process identifier and headless state the launchers give.
    static void SetProcessInfoForTesting(int64_t inPid, int inHeadless);
};

class VUpdateToolProtocolHelper {
public:
    [[nodiscard]] static bool ParseOneState(const std::string& inLine, std::string& outState, int64_t& outNumber);
    [[nodiscard]] static bool ParseLastState(const std::string& inOutput, std::string& outState, int64_t& outNumber);
    // Reads the started launcher's output until the tool says "waitquit" or
    // "quitting" (true), or it ends or stays silent for about 100 s (false).
    // inReadIntervalMs: the sleep between reads (200 in the product).
    static bool WaitUntilReadyForClientSwitch(VProcessLauncher* inLauncher, VProgressIndicator* inProgress,
                                              int32_t inReadIntervalMs = 200);
};

}   // namespace ovak
