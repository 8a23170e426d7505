// The main of every test program. Before the first test runs, the process
// gets a folder of its own and an environment that depends on nothing of the
// machine: a home and XDG folders inside that folder, a temporary folder
// there too, an OpenSSL configuration written here (the system's may leave
// out key exchanges or groups that a test needs, and every openssl, curl or
// Python that a test starts reads the same file), the UTC time zone, the
// C.UTF-8 locale, no display and no proxy, and the fonts of the project's
// own fontconfig file (the bundled family) as the machine's fonts, for the
// process and for fc-list alike, empty ODBC settings instead of the
// machine's data sources, no LDAP client settings and the usual file mode
// mask. Children the tests start inherit all of it. The folder goes when
// the program ends, so that nothing of one run is found by the next.
//
// The tests run in a child of the program, started on the same executable:
// the parent only waits. As the subreaper of its descendants it gets every
// server, display or daemon they leave (even after the tests crashed or
// were killed), ends them and removes the folder, so that nothing outlives
// the run; it ends as the child did, with its status or its signal.
//
// The parent itself may be killed outright (SIGKILL, which it cannot
// catch): the tests' process follows it by its death signal, and a
// watchdog that the parent left outside its own process tree sees the
// parent go, ends every process that still carries the parent's mark in
// its environment and removes the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The library's own protocols, ciphers and groups, DHE and the finite-field
// groups included: what every TLS test may ask for.
constexpr const char* kOpenSSLConfig = R"(# Written by the test program: the TLS settings of its servers and clients.
openssl_conf = openssl_init

[openssl_init]
ssl_conf = ssl_section

[ssl_section]
system_default = system_default_section

[system_default_section]
CipherString = DEFAULT
)";

void Set(const char* inName, const std::string& inValue) { ::setenv(inName, inValue.c_str(), 1); }

// Unsets every variable whose name starts with inPrefix (LC_, the locale
// categories that would override LANG).
void UnsetWithPrefix(const char* inPrefix)
{
    std::vector<std::string> names;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const char* equal = std::strchr(*e, '=');
        if (equal != nullptr && std::strncmp(*e, inPrefix, std::strlen(inPrefix)) == 0)
            names.emplace_back(*e, size_t(equal - *e));
    }
    for (const std::string& name : names)
        ::unsetenv(name.c_str());
}

// Gives back the rights of every folder under inRoot (a test may have made
// one unreadable) and removes it all.
void RemoveFolder(const fs::path& inRoot)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(inRoot, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(inRoot, ec);
}

class OwnEnvironment {
public:
    explicit OwnEnvironment(const char* inProgram)
    {
        std::string base = "/tmp";
        if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/' && fs::is_directory(tmp))
            base = tmp;
        std::string name = fs::path(inProgram != nullptr ? inProgram : "test").filename().string();
        if (name.size() > 40)
            name.resize(40);
        std::string pattern = base + "/ovak-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("test main: no folder of its own");
            std::exit(2);
        }
        fRoot = pattern;
        const fs::path home = fRoot / "home";
        const fs::path run = fRoot / "run";
        const fs::path tmp = fRoot / "tmp";
        std::error_code ec;
        for (const fs::path& folder : {home / ".config", home / ".cache", home / ".local/share", home / ".local/state", run, tmp})
            fs::create_directories(folder, ec);
        ::chmod(run.c_str(), 0700);
        // Others may pass through (not list) the folder: a server that a test
        // runs as its own user (PostgreSQL refuses root) reaches its files in
        // the temporary folder.
        ::chmod(fRoot.c_str(), 0711);

        const fs::path config = fRoot / "openssl.cnf";
        std::ofstream(config) << kOpenSSLConfig;
        // The files of the ODBC driver managers (iODBC's user and system
        // ones, unixODBC's folder), empty: a test that connects writes its
        // own data sources, and none reads those of the machine.
        const fs::path odbc = fRoot / "odbc.ini", odbcinst = fRoot / "odbcinst.ini";
        std::ofstream{odbc};
        std::ofstream{odbcinst};

        Set("HOME", home.string());
        Set("XDG_CONFIG_HOME", (home / ".config").string());
        Set("XDG_CACHE_HOME", (home / ".cache").string());
        Set("XDG_DATA_HOME", (home / ".local/share").string());
        Set("XDG_STATE_HOME", (home / ".local/state").string());
        Set("XDG_RUNTIME_DIR", run.string());
        Set("TMPDIR", tmp.string());
        Set("OPENSSL_CONF", config.string());
        for (const char* variable : {"ODBCINI", "SYSODBCINI"})
            Set(variable, odbc.string());
        for (const char* variable : {"ODBCINSTINI", "SYSODBCINSTINI"})
            Set(variable, odbcinst.string());
        Set("ODBCSYSINI", fRoot.string());
        // The LDAP library's defaults: no ldap.conf of the machine or ldaprc of the user.
        Set("LDAPNOINIT", "1");
        Set("FONTCONFIG_FILE", OVAK_FONTS_CONF);
        ::unsetenv("FONTCONFIG_PATH");
        Set("TZ", "UTC");
        UnsetWithPrefix("LC_");
        Set("LANG", "C.UTF-8");
        Set("LANGUAGE", "");
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "http_proxy",
                                     "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "ftp_proxy",
                                     "no_proxy", "NO_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE"})
            ::unsetenv(variable);
        // GTK starts no accessibility bus (its daemons would outlive the
        // program on a display the test made).
        Set("NO_AT_BRIDGE", "1");
        // No session bus: a library that looks for one (GLib's settings,
        // the toolkit) finds none at a path of this folder, instead of
        // having dbus-launch start one whose daemon outlives the program and
        // leaves its socket in /tmp. A test that needs a bus starts its own.
        Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (run / "no-bus").string());
        ::tzset();
        // Files and folders get the usual modes, whatever the shell's mask.
        ::umask(022);
    }

    ~OwnEnvironment() { RemoveFolder(fRoot); }

    const fs::path& Root() const { return fRoot; }

private:
    fs::path fRoot;
};

// The variable that tells the child running the tests the pid of the
// parent that watches it; a program that finds it with another parent was
// started by a test, and runs its tests itself.
constexpr const char* kWatcherVariable = "OVAK_TEST_WATCHER";

volatile sig_atomic_t gTestsPid = 0;

// A stop asked of the parent (the runner's SIGTERM, a terminal's SIGINT) is
// the child's: it ends, and the parent cleans up after it.
void ForwardSignal(int inSignal)
{
    if (gTestsPid > 0)
        ::kill(pid_t(gTestsPid), inSignal);
}

// The processes whose parent is this one.
std::vector<pid_t> OwnChildren()
{
    std::vector<pid_t> children;
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return children;
    while (dirent* entry = ::readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && std::to_string(parent) == self)
            children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

// Reaps every child that has ended; true when none is left.
bool ReapEnded()
{
    for (;;) {
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0)
            continue;
        return pid < 0 && errno == ECHILD;
    }
}

// Ends what the tests left behind: the processes handed to this one as
// their subreaper (and their own children, handed over in turn when their
// parents end), asked first and then killed.
void EndLeftovers()
{
    for (int round = 0; round < 8; ++round) {
        if (ReapEnded())
            return;
        const std::vector<pid_t> left = OwnChildren();
        for (pid_t pid : left)
            ::kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ReapEnded() && std::chrono::steady_clock::now() < deadline)
            ::usleep(20000);
        for (pid_t pid : OwnChildren())
            ::kill(pid, SIGKILL);
        ::usleep(20000);
    }
}

// The environment entry that marks every process the tests start (they
// inherit it), for the watcher of pid inWatcher.
std::string MarkOf(pid_t inWatcher) { return std::string(kWatcherVariable) + "=" + std::to_string(inWatcher); }

// Whether the environment of process inPid holds inMark.
bool CarriesMark(pid_t inPid, const std::string& inMark)
{
    std::ifstream environment("/proc/" + std::to_string(inPid) + "/environ", std::ios::binary);
    std::string entry;
    while (std::getline(environment, entry, '\0'))
        if (entry == inMark)
            return true;
    return false;
}

// Kills every process but this one that carries inMark, until none is
// left (a dying server may still have started another).
void KillMarked(const std::string& inMark)
{
    for (int round = 0; round < 20; ++round) {
        bool found = false;
        DIR* proc = ::opendir("/proc");
        if (proc == nullptr)
            return;
        while (dirent* entry = ::readdir(proc)) {
            const pid_t pid = pid_t(std::atoi(entry->d_name));
            if (pid > 0 && pid != ::getpid() && CarriesMark(pid, inMark)) {
                ::kill(pid, SIGKILL);
                found = true;
            }
        }
        ::closedir(proc);
        if (!found)
            return;
        ::usleep(50000);
    }
}

// Starts the watchdog of this process (the watcher, not yet marked or a
// subreaper): a grandchild that its parent leaves at once, so that it is
// no descendant of the watcher (whoever kills the watcher's tree does not
// kill it, and the leftovers of the tests are not handed to it). It waits
// for the end of a pipe whose only writer is the watcher; then it ends
// the marked processes and removes inRoot. After a watcher that cleaned up
// itself it finds nothing to do. False when it could not start.
bool StartWatchdog(const fs::path& inRoot)
{
    const pid_t watcher = ::getpid();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t first = ::fork();
    if (first < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (first == 0) {
        ::close(fds[1]);
        // A session of its own: a stop sent to the watcher's group or
        // terminal is not the watchdog's.
        (void)::setsid();
        if (::fork() != 0)
            ::_exit(0);
        // Nothing of the watcher's output is held open: the test runner
        // waits for it to close.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[0])
                ::close(fd);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            for (int fd : {0, 1, 2})
                ::dup2(null, fd);
            if (null > 2)
                ::close(null);
        }
        char byte = 0;
        while (::read(fds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        KillMarked(MarkOf(watcher));
        RemoveFolder(inRoot);
        // Neither the watcher's exit handlers nor its destructors run here.
        ::_exit(0);
    }
    ::close(fds[0]);
    (void)::waitpid(first, nullptr, 0);
    // The write end stays open, unused, for the life of this process (the
    // tests' process does not inherit it).
    return true;
}

// Runs the tests in a child on this executable and waits for it; the
// status to end with (the child's signal is raised again once the folder
// is gone).
int RunWatched(char** argv, const fs::path& inRoot, int& outSignal)
{
    outSignal = 0;
    if (!StartWatchdog(inRoot))
        std::perror("test main: no watchdog (a killed run may leave its processes)");
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 1);
    Set(kWatcherVariable, std::to_string(::getpid()));
    pid_t child = 0;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
        std::perror("test main: the tests could not start");
        return 2;
    }
    gTestsPid = child;
    struct sigaction forward {};
    forward.sa_handler = ForwardSignal;
    sigemptyset(&forward.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        ::sigaction(signal, &forward, nullptr);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR) {
            std::perror("test main: lost the tests' process");
            return 2;
        }
    }
    gTestsPid = 0;
    EndLeftovers();
    if (WIFSIGNALED(status)) {
        outSignal = WTERMSIG(status);
        return 128 + outSignal;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// True in the child that runs the tests: its parent is the watcher named
// by the variable. It ends with its parent, should the parent be killed.
bool IsWatchedChild()
{
    const char* watcher = std::getenv(kWatcherVariable);
    if (watcher == nullptr || pid_t(std::atoi(watcher)) != ::getppid())
        return false;
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the signal was asked for.
    if (pid_t(std::atoi(watcher)) != ::getppid())
        ::_exit(2);
    return true;
}

bool IsDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;
    return false;
}

}   // namespace

int main(int argc, char** argv)
{
    // A death test's child is run by the test framework inside the tests'
    // own process, folder and watcher.
    if (IsWatchedChild() || IsDeathTestChild(argc, argv)) {
        testing::InitGoogleMock(&argc, argv);
        return RUN_ALL_TESTS();
    }
    int status, signal = 0;
    {
        OwnEnvironment environment(argc > 0 ? argv[0] : nullptr);
        if (std::getenv(kWatcherVariable) != nullptr) {
            // Started again by a test of its own (a child it kills or
            // traces): the tests run in this very process, in a folder of
            // its own, and the first program's watcher ends what it leaves.
            testing::InitGoogleMock(&argc, argv);
            status = RUN_ALL_TESTS();
        } else {
            status = RunWatched(argv, environment.Root(), signal);
        }
    }
    if (signal != 0) {
        // The tests' process left its core, if any.
        const rlimit noCore{0, 0};
        (void)::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    return status;
}
