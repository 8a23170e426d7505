// The PHP interpreter the system runs as a FastCGI responder: one handler
// for the application holds the PHP settings (with values the language may
// force), starts the interpreter (Debian's php-cgi, through the
// "php-fcgi-8z" link of the application's PHP folder) on a Unix socket in
// a folder only this user may enter, checks that it answers, keeps count
// of the requests so that the recycling of its workers falls on a probe
// request rather than on a real one, and stops it. The launcher leaves a
// PID file naming the executable, so that an interpreter left behind by a
// crash is found and killed when a database opens.
// Thread rule: the handler is shared and guarded by its own lock; a
// launcher is used under that lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/VProcessLauncher.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class VFastCGI;
class VPreferences;

// Where the PHP files are: the application's PHP folder (the executable
// link, the main script and the model "php.ini"), the database's Resources
// folder (its "php.ini") and the database's user preferences folder (the
// "php" folder of PID files). Resolved from the open database's folders;
// without inCreateFolders, a database folder that does not exist is empty.
struct VPHPPlaces {
    std::string fPHPFolder;
    std::string fResourcesFolder;
    std::string fPreferencesFolder;
};
VPHPPlaces GetPHPPlaces(bool inCreateFolders = true);
// Replaces the places found from the folders (a bundle laid out elsewhere);
// null goes back to the folders.
void SetPHPPlaces(const VPHPPlaces* inPlaces);

// Selectors of the PHP settings.
enum : int {
    kPHPSetting_External = -1000,
    kPHPSetting_Address = -1002,
    kPHPSetting_Port = -1003,
    kPHPSetting_Children = -1004,
    kPHPSetting_MaxRequests = -1005,
    kPHPSetting_Dynamic = -1006,
    // Whether an external interpreter may be at an address other than this
    // machine's: only the database settings (or a test) turn it on.
    kPHPSetting_AllowRemote = -1007,
};

class VFastCGILauncher : public VProcessLauncher {
public:
    explicit VFastCGILauncher(const std::string& inPIDFolder) : fPIDFolder(inPIDFolder) {}
    ~VFastCGILauncher() override;

    void SetExecutablePath(const std::string& inPath) { fExecutablePath = inPath; }
    bool Start(const std::map<std::string, std::string>& inEnvironment, const std::vector<std::string>& inArguments);
    void Stop();
    bool IsStarted() const { return fRunning; }

    // Kills the interpreters the PID files of the folder name, when the
    // process of that identifier still runs the recorded executable, and
    // deletes every PID file.
    static void KillGhostProcesses(const std::string& inPIDFolder);

private:
    bool _DoStart();
    std::string _PIDFilePath() const;
    void _CreatePIDFile();
    void _DeletePIDFile();

    std::string fExecutablePath;
    std::string fPIDFolder;
    bool fRunning = false;
};

class VPHPFastCGIHandler : public VObject {
public:
    static VPHPFastCGIHandler& Get();
    ~VPHPFastCGIHandler() override;

    // The value in force: the forced one, else the database's setting,
    // else the default.
    VString GetSettingString(int inSelector, const VPreferences* inPreferences);
    int32_t GetSettingLong(int inSelector, const VPreferences* inPreferences);
    bool GetSettingBool(int inSelector, const VPreferences* inPreferences);
    void SetForcedSetting(int inSelector, int32_t inValue);
    void SetForcedSetting(int inSelector, const VString& inValue);
    // Drops the forced settings but the address.
    void ResetForcedSettings();

    // Starts the interpreter unless it runs; false when it cannot start.
    // inForcedIniValues: values passed with "-d".
    bool Start(V8ZDatabase* inDatabase, const std::vector<std::string>& inForcedIniValues);
    bool IsStarted();
    // The client of the launched interpreter (retained), or null.
    VFastCGI* RetainClient();
    // Called before every request sent to the client: the probes that
    // absorb the end of a worker run when the counter reaches their point.
    void HandleRelaunch(VFastCGI* inClient);
    void Quit();

    // The launched process (0 when none) and its socket (tests).
    pid_t GetInterpreterPid();
    std::string GetSocketPath();
    int64_t GetRequestCounter() const { return fRequestCounter; }
    int64_t GetNextProbePoint() const { return fNextProbePoint; }

    // The probe: "phpversion" through the main script; true when it
    // answered on standard output and wrote nothing on standard error.
    static bool SendDummyRequest(VFastCGI* inClient, const std::string& inMainScript);

private:
    VPHPFastCGIHandler() = default;
    int32_t _GetLong(int inSelector, const VPreferences* inPreferences);

    std::recursive_mutex fLock;
    std::unique_ptr<VFastCGILauncher> fLauncher;
    VRefPtr<VFastCGI> fClient;
    std::string fSocketFolder;
    std::string fMainScript;
    int32_t fClientTimeout = 30000;
    int32_t fForcedExternal = -1;
    VString fForcedAddress;
    int32_t fForcedPort = 0;
    int32_t fForcedChildren = 0;
    int32_t fForcedMaxRequests = 0;
    int32_t fForcedDynamic = -1;
    int32_t fForcedAllowRemote = -1;
    int32_t fMaxRequests = 500;
    int64_t fRequestCounter = 0;
    int64_t fNextProbePoint = 0;
};

}   // namespace ovak
