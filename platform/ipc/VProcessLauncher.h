// Starts a program as a child process with an argument vector (no shell),
// an environment of its own when one is given, and optionally in a process
// group of its own so that stopping it stops its whole tree. Also the
// process look-ups the launchers of long-lived helpers need: whether a
// process runs, the executable a process runs (/proc/<pid>/exe), killing a
// process by its identifier.
// Thread rule: a launcher belongs to one task at a time; the class-wide
// look-ups may be called from any task.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/VObject.h"

namespace ovak {

class VProcessLauncher : public VObject {
public:
    VProcessLauncher() = default;
    ~VProcessLauncher() override;
    VProcessLauncher(const VProcessLauncher&) = delete;
    VProcessLauncher& operator=(const VProcessLauncher&) = delete;

    void SetExecutable(const std::string& inPath) { fExecutable = inPath; }
    const std::string& GetExecutable() const { return fExecutable; }
    // The arguments after the program's name, in order.
    void SetArguments(const std::vector<std::string>& inArguments) { fArguments = inArguments; }
    void AddArgument(const std::string& inArgument) { fArguments.push_back(inArgument); }
    const std::vector<std::string>& GetArguments() const { return fArguments; }
    // The child's whole environment; empty: the caller's environment.
    void SetEnvironment(const std::map<std::string, std::string>& inEnvironment) { fEnvironment = inEnvironment; }
    // The child leads a process group of its own, which Shutdown signals.
    void EnableProcessTreeKill(bool inEnable = true) { fTreeKill = inEnable; }
    // Standard input and output go to /dev/null (the default keeps the
    // caller's); standard error stays.
    void SetQuietOutput(bool inQuiet) { fQuiet = inQuiet; }

    // False when the program cannot be started (errno then tells why).
    bool Start();
    bool IsRunning();
    pid_t GetPid() const { return fPid; }
    // Stops the child: SIGTERM (to its group with the tree kill), then
    // SIGKILL after inGraceMs, and waits for it. Nothing when not running.
    void Shutdown(int inGraceMs = 2000);

    // Whether a process of that identifier exists (and is no zombie).
    static bool IsProcessRunning(pid_t inPid);
    // The executable a process runs, empty when it cannot be read.
    static std::string GetProcessPath(pid_t inPid);
    // SIGKILL to the process (and to its group when it leads one).
    static bool KillProcess(pid_t inPid);

private:
    bool _Reap(bool inWait);

    std::string fExecutable;
    std::vector<std::string> fArguments;
    std::map<std::string, std::string> fEnvironment;
    bool fTreeKill = false;
    bool fQuiet = false;
    pid_t fPid = 0;
};

}   // namespace ovak
