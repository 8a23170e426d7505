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
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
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
        ::tzset();
        // Files and folders get the usual modes, whatever the shell's mask.
        ::umask(022);
    }

    ~OwnEnvironment()
    {
        // A folder that a test has made unreadable is given back first.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(fRoot, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(fRoot, ec);
    }

private:
    fs::path fRoot;
};

}   // namespace

int main(int argc, char** argv)
{
    int status;
    {
        OwnEnvironment environment(argc > 0 ? argv[0] : nullptr);
        testing::InitGoogleMock(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
