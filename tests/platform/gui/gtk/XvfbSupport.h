// A private X server for tests: Xvfb started on a display it picks itself
// (it writes the number on a pipe once it is ready), stopped by its pid;
// and small programs of the display (xdotool, xprop, import) run with an
// argument vector and their output read back; pictures of windows asked of
// import are taken by the tests' own screen grab where it is built.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace xvfb {

inline bool HasProgram(const char* inPath) { return ::access(inPath, X_OK) == 0; }

// The arguments a program of the display is run with. A picture of a
// window taken as ImageMagick's "import -window W [png24:|png:]FILE.png"
// (with -display D or not) is taken by the tests' own screen grab when the
// test program was built with it: the same pixels, written as 8-bit RGB,
// for a fifth of the processor time. The screen tests take thousands of
// pictures a run, and import's start-up and PNG writer were an eighth of
// the suite's processor time on two processors. Anything else asked of
// import (a window by its name, another format) still goes to import.
inline bool IsWindowForGrab(const std::string& inWindow)
{
    if (inWindow == "root")
        return true;
    const bool hex = inWindow.size() > 2 && inWindow[0] == '0' && (inWindow[1] == 'x' || inWindow[1] == 'X');
    const std::string digits = hex ? inWindow.substr(2) : inWindow;
    if (digits.empty())
        return false;
    for (char c : digits)
        if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))
            return false;
    return true;
}

inline std::vector<std::string> ProgramArgs(const std::vector<std::string>& inArgs)
{
    std::vector<std::string> args = inArgs;
    if (args.empty() || args[0] != "import")
        return args;
#ifdef OVAK_SCREEN_GRAB
    std::string display, window, file;
    bool plain = true;
    for (size_t i = 1; i < args.size(); ++i) {
        if ((args[i] == "-display" || args[i] == "-window") && i + 1 < args.size()) {
            (args[i] == "-display" ? display : window) = args[i + 1];
            ++i;
        } else if (file.empty() && !args[i].empty() && args[i][0] != '-')
            file = args[i];
        else
            plain = false;
    }
    for (const char* format : {"png24:", "png:"})
        if (file.rfind(format, 0) == 0) {
            file.erase(0, std::char_traits<char>::length(format));
            break;
        }
    const bool png = file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0;
    if (plain && png && IsWindowForGrab(window)) {
        std::vector<std::string> grab{OVAK_SCREEN_GRAB};
        if (!display.empty())
            grab.insert(grab.end(), {"-display", display});
        grab.insert(grab.end(), {window, file});
        return grab;
    }
#endif
    // A picture taken with import itself is written with zlib's quickest
    // level and no row filter ("-quality 10"): the same pixels in a quarter
    // less processor time than at its default (level 7, adaptive filters).
    args.insert(args.begin() + 1, {"-quality", "10"});
    return args;
}

// Runs a program to its end; its standard output, and its exit status in
// outStatus (-1 when it could not start, or was stopped). A program of the
// display that writes nothing and does not end within inQuietSeconds
// (a screen grab waiting on a window that went away) is stopped, so that
// the caller can try again instead of waiting for ever.
inline std::string Run(const std::vector<std::string>& inArgs, int* outStatus = nullptr, int inQuietSeconds = 120)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        if (outStatus)
            *outStatus = -1;
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::vector<std::string> args = ProgramArgs(inArgs);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    bool stopped = false;
    if (rc == 0) {
        char buf[4096];
        for (;;) {
            pollfd readable{fds[0], POLLIN, 0};
            const int ready = ::poll(&readable, 1, inQuietSeconds * 1000);
            if (ready == 0) {
                ::kill(pid, SIGKILL);
                stopped = true;
                break;
            }
            if (ready < 0 && errno == EINTR)
                continue;   // a signal: wait again
            if (ready < 0)
                break;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, size_t(n));
        }
    }
    ::close(fds[0]);
    int status = -1;
    if (rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && !stopped)
        status = WEXITSTATUS(status);
    else
        status = -1;
    if (outStatus)
        *outStatus = status;
    return out;
}

// Runs inServe (one turn of the display's events) until inCondition holds:
// true then, false after 30 s.
inline bool ServeUntil(const std::function<void()>& inServe, const std::function<bool()>& inCondition)
{
    for (int i = 0; i < 3000; ++i) {
        inServe();
        if (inCondition())
            return true;
        ::usleep(10000);
    }
    return false;
}

// Runs a program while inServe runs between reads (the program may need
// the caller to answer the display); its output once it ended. When inServe
// answers true the program is stopped and the answer is true; false when it
// neither ended nor was stopped within 30 s (then it is stopped too).
inline bool RunServing(const std::vector<std::string>& inArgs, const std::function<bool()>& inServe,
                       std::string& outText, const std::string& inStdin = std::string())
{
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    const std::vector<std::string> args = ProgramArgs(inArgs);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    if (rc == 0 && !inStdin.empty())
        (void)!::write(in[1], inStdin.data(), inStdin.size());
    ::close(in[1]);
    if (rc != 0) {
        ::close(out[0]);
        return false;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    bool ended = false, done = false;
    for (int i = 0; i < 3000 && !ended && !done; ++i) {
        done = inServe();
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out[0], buf, sizeof buf)) > 0)
            outText.append(buf, size_t(n));
        int status;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            ::usleep(10000);
    }
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        outText.append(buf, size_t(n));
    ::close(out[0]);
    if (!ended) {
        ::kill(pid, SIGTERM);
        int status;
        (void)::waitpid(pid, &status, 0);
    }
    return ended || done;
}

// Runs xdotool with inArgs while inServe answers the display (it waits for
// the display with --sync); true once it ended.
inline bool XdotoolServing(const std::vector<std::string>& inArgs, const std::function<void()>& inServe)
{
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), inArgs.begin(), inArgs.end());
    std::string out;
    return RunServing(
        args,
        [&] {
            inServe();
            return false;
        },
        out);
}

class Server {
public:
    // Starts Xvfb; false (with nothing running) when it cannot.
    bool Start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                         "1440x900x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Its output goes nowhere: a server left behind by a test program that
        // died must not hold the program's output open (the test runner
        // waits for that to close before it reports the program).
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&fPid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            fPid = 0;
            return false;
        }
        // The display number arrives when the server accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 60000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        fDisplay = ":" + number;
        return true;
    }
    void Stop()
    {
        if (fPid > 0) {
            ::kill(fPid, SIGTERM);
            int status;
            (void)::waitpid(fPid, &status, 0);
        }
        fPid = 0;
    }
    bool IsRunning() const { return fPid > 0; }
    const std::string& GetDisplay() const { return fDisplay; }
    ~Server() { Stop(); }

private:
    pid_t fPid = 0;
    std::string fDisplay;
};

// The private server of a test program, started at its first use and
// stopped when the program ends: every test of the program that needs a
// display uses this one, since the toolkit stays connected to the first
// display it opened.
struct ProgramDisplay {
    Server fServer;
    bool fStarted = fServer.Start();
    bool IsStarted() const { return fStarted; }
    std::string GetDisplay() const { return fServer.GetDisplay(); }
};
inline ProgramDisplay& SharedProgramDisplay()
{
    static ProgramDisplay sDisplay;
    return sDisplay;
}

// A private server started for the whole test program, this process's GTK
// pointed at it (X11, no Wayland); null when it cannot start.
inline Server* StartForProcess()
{
    auto* server = new Server;
    if (!server->Start()) {
        delete server;
        return nullptr;
    }
    ::setenv("DISPLAY", server->GetDisplay().c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    return server;
}

}   // namespace xvfb
