/*
 * Starts a child program, exchanges bytes with it over pipes, and follows it until it has ended
 * and been reaped. Start builds the pipes and launches either through posix_spawn or, when the
 * child must end with its parent, through a fork and exec on a lasting thread; it then keeps the
 * pid and the parent's pipe ends. A positive fPid means a child that has not been reaped yet, and
 * a pipe member of -1 means no pipe. Communicate or ReadFromChild use the pipes after Start, while
 * waiting and Shutdown collect the exit status and set fPid back to 0.
 */
#include "platform/ipc/VProcessLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/VBlockingWait.h"

extern char** environ;

namespace ovak {

namespace {

// Takes the descriptor by reference and leaves -1 behind, so closing the same member twice does
// nothing and cannot hit a descriptor number that was reused meanwhile.
void pl_Close(int& ioFd)
{
    if (ioFd >= 0)
        ::close(ioFd);
    ioFd = -1;
}

// Writes to a pipe whose reader may be gone without the process-wide
// SIGPIPE: the signal is blocked for this thread and a pending one taken.
ssize_t pl_WriteNoSignal(int inFd, const char* inBytes, size_t inCount)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    // A SIGPIPE that was already pending belongs to someone else. Since a standard signal is
    // pending only once, taking it after the write would swallow that earlier one, so it is noted
    // here and then left alone.
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const ssize_t n = ::write(inFd, inBytes, inCount);
    // Saved because the calls that follow may change errno, and the caller decides by it whether
    // the pipe is finished.
    const int savedErrno = errno;
    if (n < 0 && savedErrno == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
        // A zero time-out takes the pending signal without waiting. It must go before the old mask
        // returns, or it would be delivered at that moment.
        const timespec zero{0, 0};
        (void)sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = savedErrno;
    return n;
}

// Uses the steady clock, so a change of the system time neither shortens nor stretches a deadline.
int64_t pl_NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the child of a launch that ends with its parent sets up between fork
// and exec: only calls that are safe in the child of a threaded program.
struct pl_ChildSetup {
    std::string fPath;
    // Both arrays are borrowed and end with a null pointer; the caller keeps them and their
    // strings alive until the launch returns.
    char** fArgv = nullptr;
    char** fEnvp = nullptr;
    bool fOwnGroup = false;
    bool fQuiet = false;
    // A descriptor of -1 leaves that stream as inherited, or as fQuiet set it.
    int fInput = -1;
    int fOutput = -1;
    int fError = -1;
    const char* fFolder = nullptr;
};

// The program of a name without '/' along PATH (the name itself when not found).
std::string pl_FindInPath(const std::string& inName)
{
    if (inName.find('/') != std::string::npos)
        return inName;
    // The search happens in the parent because execve does none, and because getenv and string
    // allocation are not allowed in the forked child of a threaded program.
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The test includes the end position so that an empty last entry counts as the current folder.
    // With "/bin:" (size 5) the second round starts at 5, finds no colon, yields "." and moves
    // start to 6, which ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + inName;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return inName;
}

// fork and exec, the child asking for SIGTERM when the thread that forked
// it ends. 0 or the errno of the failed start (exec failures included,
// reported through a close-on-exec pipe).
int pl_SpawnEndingWithParent(const pl_ChildSetup& inSetup, pid_t& outPid)
{
    // A successful exec closes the child's write end, so the parent reads end of file; a failed
    // start writes its errno first. That is how the two cases are told apart.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const int nullIn = inSetup.fQuiet ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    const int nullOut = inSetup.fQuiet ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    // Taken before the fork so that the child can compare it with its own getppid.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (inSetup.fOwnGroup)
            (void)::setpgid(0, 0);
        // The signal mask and ignored signals survive an exec, so both are reset here; otherwise
        // the program would inherit whatever the launching thread had set.
        sigset_t none;
        sigemptyset(&none);
        (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        // The result is ignored because some signals, such as SIGKILL and SIGSTOP, refuse a
        // change.
        for (int signal = 1; signal < NSIG; ++signal)
            (void)::sigaction(signal, &standard, nullptr);
        int error = 0;
        // The order matters: a parent that ended before the prctl would never trigger the signal,
        // so the parent is checked only after the request is in place.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
            error = ECHILD;   // the parent is gone already
        // The copy made by dup2 does not carry the close-on-exec flag, so it stays open in the new
        // program. After the first error the remaining steps are skipped and that error is the one
        // reported.
        auto onto = [&error](int inFd, int inTarget) {
            if (error == 0 && inFd >= 0 && ::dup2(inFd, inTarget) < 0)
                error = errno;
        };
        // The null device goes first and the pipes after it, so a quiet launch with captured
        // output still writes to its pipe.
        onto(nullIn, 0);
        onto(nullOut, 1);
        onto(inSetup.fInput, 0);
        onto(inSetup.fOutput, 1);
        onto(inSetup.fError, 2);
        if (error == 0 && inSetup.fFolder != nullptr && ::chdir(inSetup.fFolder) != 0)
            error = errno;
        if (error == 0) {
            ::execve(inSetup.fPath.c_str(), inSetup.fArgv, inSetup.fEnvp);
            error = errno;
        }
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    // Kept before the closes below can change errno. The parent's own write end must be closed
    // before the read, which would otherwise never see end of file.
    const int forkError = pid < 0 ? errno : 0;
    ::close(report[1]);
    if (nullIn >= 0)
        ::close(nullIn);
    if (nullOut >= 0)
        ::close(nullOut);
    int error = forkError;
    if (pid > 0) {
        ssize_t got = 0;
        do
            got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        // A full int means the start failed, and the child is reaped at once so that no zombie
        // remains. Anything shorter counts as a started program.
        if (got != ssize_t(sizeof error))
            error = 0;   // closed by the exec: the program runs
        else
            (void)::waitpid(pid, nullptr, 0);
    }
    ::close(report[0]);
    if (error == 0)
        outPid = pid;
    return error;
}

// Runs inWork on a thread that lasts as long as the program. A child's
// parent-death signal follows the end of the thread that forked it, not of
// the program: started from a language process, the child would end with
// that process. A forked copy of the program starts a thread of its own.
void pl_OnLastingThread(const std::function<void()>& inWork)
{
    // Never destroyed: the thread waits on them until the program ends.
    struct Lasting {
        std::mutex fMutex;
        std::condition_variable fChanged;
        // Non-null while a launch is handed over or running. It points to the caller's own
        // function, which stays valid because the caller waits for the launch to finish.
        const std::function<void()>* fWork = nullptr;
        uint64_t fDone = 0;
        pid_t fOwner = 0;
    };
    static Lasting* const sLasting = new Lasting;
    Lasting& l = *sLasting;
    std::unique_lock<std::mutex> lock(l.fMutex);
    // A fork copies this memory but not the thread, so a different pid means that this process has
    // no worker yet. The initial 0 makes the first call start one too.
    if (l.fOwner != ::getpid()) {
        l.fOwner = ::getpid();
        l.fWork = nullptr;
        std::thread([&l] {
            std::unique_lock<std::mutex> held(l.fMutex);
            for (;;) {
                // The work runs with the mutex held, so it must not call pl_OnLastingThread
                // itself: that would deadlock.
                l.fChanged.wait(held, [&l] { return l.fWork != nullptr; });
                (*l.fWork)();
                l.fWork = nullptr;
                ++l.fDone;
                l.fChanged.notify_all();
            }
        }).detach();
    }
    // One launch at a time.
    l.fChanged.wait(lock, [&l] { return l.fWork == nullptr; });
    l.fWork = &inWork;
    // The next completion is this launch, since fWork was free under the lock. With fDone at 4 the
    // ticket is 5; the wait accepts a larger count because another launch may finish before this
    // thread wakes.
    const uint64_t ticket = l.fDone + 1;
    l.fChanged.notify_all();
    l.fChanged.wait(lock, [&l, ticket] { return l.fDone >= ticket; });
}

}   // namespace

// A child that is still held gets SIGTERM and, with no grace, SIGKILL right after. Call Detach
// first for a child that is to outlive this object.
VProcessLauncher::~VProcessLauncher()
{
    _ClosePipes();
    if (fPid > 0)
        Shutdown(0);
}

void VProcessLauncher::_ClosePipes()
{
    pl_Close(fInputPipe);
    pl_Close(fOutPipe);
    pl_Close(fErrPipe);
}

// Only stores the bytes: Start creates the pipe and Communicate writes them, so this must come
// before Start. Empty input still gives the child a pipe, which Communicate closes at once, so the
// child reads end of file.
void VProcessLauncher::SetStandardInput(const std::string& inBytes)
{
    fInput = inBytes;
    fFeedInput = true;
}

void VProcessLauncher::SetCaptureOutput(bool inStdout, bool inStderr)
{
    fCaptureOut = inStdout;
    fCaptureErr = inStderr;
}

std::vector<std::string> VProcessLauncher::SplitCommandLine(const std::string& inLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < inLine.size(); ++i) {
        const char c = inLine[i];
        if (c == '\\') {
            // The backslash works inside quotes as well and consumes the next character, so an
            // escaped quote does not switch quoting. A backslash at the very end is kept as it is.
            word += i + 1 < inLine.size() ? inLine[++i] : c;
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            // A quote alone begins a word, so "" yields an empty argument instead of vanishing.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

bool VProcessLauncher::Start()
{
    // IsRunning also reaps a child that has ended, so the same object can start another program
    // afterwards.
    if (IsRunning() || fExecutable.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(fExecutable.c_str()));
    for (const auto& a : fArguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    std::vector<char*> envp;
    if (!fEnvironment.empty()) {
        // All strings are built before any pointer to them is taken, because a growing vector
        // would move them. A non-empty fEnvironment replaces the inherited environment as a whole.
        for (const auto& [name, value] : fEnvironment)
            envText.push_back(name + "=" + value);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    if (fTreeKill) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child the leader of a new group whose id is its pid, which lets
        // Shutdown signal the whole group through the negated pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so the pipes added below replace the null
    // device.
    if (fQuiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // Pipes: the parent's ends and the child's ends, all close-on-exec (the
    // child's ends become its standard streams through dup2).
    _ClosePipes();
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    bool piped = (!fFeedInput || ::pipe2(inPipe, O_CLOEXEC) == 0) &&
                 (!fCaptureOut || ::pipe2(outPipe, O_CLOEXEC) == 0) &&
                 (!fCaptureErr || ::pipe2(errPipe, O_CLOEXEC) == 0);
    if (fFeedInput && inPipe[0] >= 0)
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    if (fCaptureOut && outPipe[1] >= 0)
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    if (fCaptureErr && errPipe[1] >= 0)
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!fWorkingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, fWorkingDirectory.c_str());
    pid_t pid = 0;
    // The error reported when a pipe could not be made and no launch was tried.
    int rc = EMFILE;
    if (piped && fEndsWithParent) {
        // The attributes and file actions above do not apply on this path;
        // pl_SpawnEndingWithParent carries out the same set-up by hand from this structure.
        pl_ChildSetup setup;
        setup.fPath = fSearchPath ? pl_FindInPath(fExecutable) : fExecutable;
        setup.fArgv = argv.data();
        setup.fEnvp = envp.empty() ? environ : envp.data();
        setup.fOwnGroup = fTreeKill;
        setup.fQuiet = fQuiet;
        setup.fInput = inPipe[0];
        setup.fOutput = outPipe[1];
        setup.fError = errPipe[1];
        setup.fFolder = fWorkingDirectory.empty() ? nullptr : fWorkingDirectory.c_str();
        // Capturing by reference works because the call returns only after the launch has run on
        // the other thread.
        pl_OnLastingThread([&] { rc = pl_SpawnEndingWithParent(setup, pid); });
    } else if (piped) {
        char** env = envp.empty() ? environ : envp.data();
        rc = fSearchPath ? posix_spawnp(&pid, fExecutable.c_str(), &actions, &attributes, argv.data(), env)
                         : posix_spawn(&pid, fExecutable.c_str(), &actions, &attributes, argv.data(), env);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends belong to the child now.
    pl_Close(inPipe[0]);
    // While the parent held a write end, reading the output would never reach end of file, even
    // after the child ended.
    pl_Close(outPipe[1]);
    pl_Close(errPipe[1]);
    fInputPipe = inPipe[1];
    fOutPipe = outPipe[0];
    fErrPipe = errPipe[0];
    if (rc != 0) {
        _ClosePipes();
        // Set after the pipes are closed, since close may change errno.
        errno = rc;
        return false;
    }
    fExitStatus = -1;
    fPid = pid;
    return true;
}

// Serves input and outputs in one poll loop, so a child that fills its output before reading all
// its input cannot block both sides. Output is appended to the strings. False means that the time
// ran out; the child is not waited for here, which is left to WaitForExit.
bool VProcessLauncher::Communicate(std::string& outStdout, std::string& outStderr, int64_t inTimeoutMs)
{
    const int64_t deadline = inTimeoutMs < 0 ? -1 : pl_NowMs() + inTimeoutMs;
    size_t written = 0;
    // Poll may report room for fewer bytes than remain. A blocking write would then stall and the
    // outputs would go unread, so the write takes what fits and written keeps the position.
    if (fInputPipe >= 0) {
        (void)::fcntl(fInputPipe, F_SETFL, ::fcntl(fInputPipe, F_GETFL) | O_NONBLOCK);
        if (fInput.empty())
            pl_Close(fInputPipe);
    }
    char chunk[2048];
    bool inTime = true;
    while (fInputPipe >= 0 || fOutPipe >= 0 || fErrPipe >= 0) {
        pollfd fds[3];
        int count = 0;
        if (fInputPipe >= 0)
            fds[count++] = {fInputPipe, POLLOUT, 0};
        if (fOutPipe >= 0)
            fds[count++] = {fOutPipe, POLLIN, 0};
        if (fErrPipe >= 0)
            fds[count++] = {fErrPipe, POLLIN, 0};
        int wait = -1;
        if (deadline >= 0) {
            const int64_t left = deadline - pl_NowMs();
            if (left <= 0) {
                inTime = false;
                break;
            }
            // Poll takes an int, so a longer rest is cut: 3000000000 ms becomes 2147483647, and
            // the loop then computes what is left.
            wait = int(left > 0x7FFFFFFF ? 0x7FFFFFFF : left);
        }
        int ready = 0;
        {
            StBlockingWait blocking;
            ready = ::poll(fds, nfds_t(count), wait);
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            // A hang-up or error counts as well as readiness: the read or write below then returns
            // end of file or an error, which closes the pipe and lets the loop end.
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == fInputPipe) {
                const ssize_t n = pl_WriteNoSignal(fInputPipe, fInput.data() + written, fInput.size() - written);
                if (n > 0)
                    written += size_t(n);
                // A child that stops reading early is no failure: its input is closed, the rest is
                // dropped, and its output is still collected.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written >= fInput.size())
                    pl_Close(fInputPipe);
            } else {
                // References to the members, so that pl_Close marks the right pipe as gone.
                int& fd = fds[i].fd == fOutPipe ? fOutPipe : fErrPipe;
                std::string& sink = fds[i].fd == fOutPipe ? outStdout : outStderr;
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n > 0)
                    sink.append(chunk, size_t(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    pl_Close(fd);
            }
        }
    }
    _ClosePipes();
    fInput.clear();
    return inTime;
}

// Waits in slices of at most 50 ms until the deadline. When time is up it looks once more without
// waiting, so a time-out of 0 is a plain test. With no child held it returns true at once.
bool VProcessLauncher::WaitForExit(int64_t inTimeoutMs)
{
    const int64_t deadline = inTimeoutMs < 0 ? -1 : pl_NowMs() + inTimeoutMs;
    while (fPid > 0) {
        int wait = 50;
        if (deadline >= 0) {
            const int64_t left = deadline - pl_NowMs();
            if (left <= 0)
                return _Reap(false);
            wait = int(left < 50 ? left : 50);
        }
        int reason = 0;
        if (WaitForProcess(fPid, wait, reason, &fExitStatus)) {
            fPid = 0;
            return true;
        }
        // Reason 2 means still running, so the loop goes on. Otherwise the pid is no longer a
        // child to wait for; _Reap then lets go of it, and the exit status stays -1.
        if (reason != 2)
            return _Reap(false);
    }
    return true;
}

// Lets go of the child without signalling or reaping it. With fPid at 0 the destructor leaves it
// running, and its exit status can no longer be obtained here.
void VProcessLauncher::Detach()
{
    _ClosePipes();
    fPid = 0;
}

// True only when this call reaped the child; outStatus then receives the raw waitpid status.
// Otherwise outReason tells why: 2 for a child still running after the wait, 3 for a running
// process that is not a child, 1 for one that is gone, 4 for an invalid pid.
bool VProcessLauncher::WaitForProcess(pid_t inPid, int inWaitMs, int& outReason, int* outStatus)
{
    outReason = 4;
    if (inPid <= 0)
        return false;
    int status = 0;
    pid_t done = ::waitpid(inPid, &status, WNOHANG);
    if (done == 0 && inWaitMs > 0) {
        // Waits for the end through a process descriptor when the kernel
        // gives one, else for the whole time.
        const int pidfd = int(::syscall(SYS_pidfd_open, inPid, 0));
        {
            StBlockingWait blocking;
            // The descriptor becomes readable when the process ends, so the poll returns early.
            // Its result is not needed, as the second waitpid decides.
            if (pidfd >= 0) {
                pollfd fd{pidfd, POLLIN, 0};
                (void)::poll(&fd, 1, inWaitMs);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(inWaitMs));
            }
        }
        if (pidfd >= 0)
            ::close(pidfd);
        done = ::waitpid(inPid, &status, WNOHANG);
    }
    if (done == inPid) {
        if (outStatus != nullptr)
            *outStatus = status;
        return true;
    }
    if (done == 0) {
        outReason = 2;
        return false;
    }
    // Not a child of this process: it may still run.
    outReason = IsProcessRunning(inPid) ? 3 : 1;
    return false;
}

bool VProcessLauncher::_Reap(bool inWait)
{
    if (fPid <= 0)
        return true;
    int status = 0;
    const pid_t done = ::waitpid(fPid, &status, inWait ? 0 : WNOHANG);
    // ECHILD means that the child was already reaped elsewhere. It counts as ended, but
    // fExitStatus is left as it was.
    if (done == fPid || (done < 0 && errno == ECHILD)) {
        if (done == fPid)
            fExitStatus = status;
        fPid = 0;
        return true;
    }
    return false;
}

// Never waits for output. A result of 0 means either nothing to read now or the end of the output;
// in the latter case the pipe is closed.
size_t VProcessLauncher::ReadFromChild(char* outBuffer, size_t inMax)
{
    if (fOutPipe < 0 || outBuffer == nullptr || inMax == 0)
        return 0;
    pollfd fd{fOutPipe, POLLIN, 0};
    // A hang-up without data must reach the read too, because only its 0 result closes the pipe.
    if (::poll(&fd, 1, 0) <= 0 || (fd.revents & (POLLIN | POLLHUP)) == 0)
        return 0;
    const ssize_t got = ::read(fOutPipe, outBuffer, inMax);
    if (got <= 0) {
        if (got == 0 || (errno != EINTR && errno != EAGAIN))
            pl_Close(fOutPipe);   // the output ended
        return 0;
    }
    return size_t(got);
}

// Not a pure query: a child that has ended is reaped here and its status stored.
bool VProcessLauncher::IsRunning() { return fPid > 0 && !_Reap(false); }

void VProcessLauncher::Shutdown(int inGraceMs)
{
    if (fPid <= 0)
        return;
    // Copied because _Reap sets fPid to 0, while the group is still signalled at the end.
    const pid_t pid = fPid;
    const pid_t target = fTreeKill ? -pid : pid;
    if (!_Reap(false)) {
        ::kill(target, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inGraceMs);
        // Looks every 5 ms. With a grace of 0 it looks once and goes straight on to SIGKILL.
        while (!_Reap(false) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fPid > 0) {
            ::kill(target, SIGKILL);
            (void)_Reap(true);
        }
    }
    // The workers a tree leader leaves behind go with their group.
    if (fTreeKill)
        ::kill(-pid, SIGKILL);
    fPid = 0;
}

bool VProcessLauncher::IsProcessRunning(pid_t inPid)
{
    // Signal 0 only tests for existence; EPERM means that the process exists but belongs to
    // another user.
    if (inPid <= 0 || (::kill(inPid, 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(inPid) + "/stat");
    std::string line;
    // A process reaped between the signal test and the read leaves no
    // state to read: it runs only if it is still there.
    if (!std::getline(stat, line))
        return ::kill(inPid, 0) == 0 || errno == EPERM;
    // The name in parentheses may itself contain spaces or parentheses, so the last one is sought;
    // the state follows two characters later. In "42 (a) b) Z 1" it is at 8 and the state at 10. A
    // zombie, Z, counts as not running.
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

std::string VProcessLauncher::GetProcessPath(pid_t inPid)
{
    if (inPid <= 0)
        return {};
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(inPid) + "/exe";
    // Readlink adds no terminating zero, so the string is built from the returned length. The
    // result is empty when the link cannot be read.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool VProcessLauncher::KillProcess(pid_t inPid)
{
    if (inPid <= 0)
        return false;
    // Only a group leader takes its group along. A mere member is killed alone, since its group
    // may hold unrelated processes, even the caller.
    if (::getpgid(inPid) == inPid)
        ::kill(-inPid, SIGKILL);
    // A process that is already gone counts as killed. Nothing is reaped here.
    return ::kill(inPid, SIGKILL) == 0 || errno == ESRCH;
}

}   // namespace ovak
