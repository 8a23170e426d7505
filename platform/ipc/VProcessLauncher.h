// Starts a program as a child process with an argument vector (no shell),
// an environment of its own when one is given, and optionally in a process
// group of its own so that stopping it stops its whole tree. Also the
// process look-ups the launchers of long-lived helpers need: whether a
// process runs, the executable a process runs (/proc/<pid>/exe), killing a
// process by its identifier.
// A launch may also feed the child's standard input and read its standard
// output and error through pipes: Communicate writes and reads the three
// together with poll(), so a child that fills one stream while the other is
// being waited for never blocks, and it gives the run token up while it
// waits. A command line is split into words by SplitCommandLine, never by a
// shell: quotes, ';' and "$( )" reach the program as they stand.
// Thread rule: a launcher belongs to one task at a time; the class-wide
// look-ups may be called from any task.
#pragma once

#include <sys/types.h>

#include <cstdint>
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
    // The child receives SIGTERM when this program ends, however it ends (a
    // kill included), even when the task that started it ended before.
    void SetEndsWithParent(bool inEnable) { fEndsWithParent = inEnable; }
    // Standard input and output go to /dev/null (the default keeps the
    // caller's); standard error stays.
    void SetQuietOutput(bool inQuiet) { fQuiet = inQuiet; }
    // The child's working directory (empty: the caller's).
    void SetWorkingDirectory(const std::string& inFolder) { fWorkingDirectory = inFolder; }
    // A program name without '/' is looked for along PATH.
    void SetSearchPath(bool inSearch) { fSearchPath = inSearch; }
    // The bytes Communicate writes to the child's standard input before
    // closing it; the input is redirected only when this was called.
    void SetStandardInput(const std::string& inBytes);
    // Standard output and error go into pipes that Communicate reads.
    void SetCaptureOutput(bool inStdout, bool inStderr);

    // Splits a command line into words: blanks (spaces, tabs, line ends)
    // separate words; double quotes group a run with its blanks (the quotes
    // are dropped; "" is an empty word); a backslash makes the next
    // character literal (a trailing one stands for itself). Nothing else is
    // special.
    static std::vector<std::string> SplitCommandLine(const std::string& inLine);

    // False when the program cannot be started (errno then tells why).
    bool Start();
    bool IsRunning();
    pid_t GetPid() const { return fPid; }
    // Writes the standard input, then reads the captured outputs until
    // both end. inTimeoutMs < 0: no limit; false when the time ran out
    // first (the pipes are closed then, what came is kept).
    bool Communicate(std::string& outStdout, std::string& outStderr, int64_t inTimeoutMs = -1);
    // Reads what the child wrote on its captured standard output so far, at
    // most inMax bytes, without waiting: 0 when nothing is there (or the
    // output ended, or it is not captured).
    size_t ReadFromChild(char* outBuffer, size_t inMax);
    // Waits for the child to end, at most inTimeoutMs (< 0: no limit),
    // giving the run token up meanwhile; true when it ended (or none ran).
    bool WaitForExit(int64_t inTimeoutMs);
    // The status waitpid gave for the child that ended (-1 before).
    int GetExitStatus() const { return fExitStatus; }
    // Lets the child run on alone: the launcher forgets it.
    void Detach();

    // Polls a process for at most inWaitMs. True when it ended and was
    // reaped here; otherwise outReason tells: 1 no such process, 2 a child
    // still running, 3 a process still running that is not a child, 4 an
    // identifier that names no process (0 or less). outStatus receives the
    // status of a child that ended.
    static bool WaitForProcess(pid_t inPid, int inWaitMs, int& outReason, int* outStatus = nullptr);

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
    void _ClosePipes();

    std::string fExecutable;
    std::vector<std::string> fArguments;
    std::map<std::string, std::string> fEnvironment;
    bool fTreeKill = false;
    bool fEndsWithParent = false;
    bool fQuiet = false;
    bool fSearchPath = false;
    bool fFeedInput = false;
    bool fCaptureOut = false;
    bool fCaptureErr = false;
    std::string fWorkingDirectory;
    std::string fInput;
    int fInputPipe = -1;
    int fOutPipe = -1;
    int fErrPipe = -1;
    int fExitStatus = -1;
    pid_t fPid = 0;
};

}   // namespace ovak
