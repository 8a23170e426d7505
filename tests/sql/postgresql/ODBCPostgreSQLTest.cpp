// The SQL connection commands against a driver that writes output
// parameters: the PostgreSQL ODBC driver (odbc-postgresql) under the iODBC
// driver manager, connected to a temporary PostgreSQL cluster that the test
// makes (initdb), starts on a port it picks on 127.0.0.1 and stops again.
// The cluster asks for a password, so the login shows that the password
// reaches the driver (and that a wrong one is refused).
// A program of its own: the driver loads unixODBC's settings library into
// the process, and that library keeps the data sources it read first, so
// the data sources of a later test in the same process would go unread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestPorts.h"
#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;

const char* const kPostgreSQLDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so";

const bool sPostgreSQLInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    return true;
}();

// The folder of the newest PostgreSQL server programs, or empty.
std::string ServerBin()
{
    std::string best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = e.path() / "bin";
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && bin.string() > best)
            best = bin.string();
    }
    return best;
}

// Runs a program with its arguments (as the given user when set), its
// output into a log; true when it exits with 0.
bool Spawn(const std::vector<std::string>& inArgs, const std::string& inUser, const std::string& inLog)
{
    std::vector<std::string> args;
    if (!inUser.empty())
        args = {"runuser", "-u", inUser, "--"};
    args.insert(args.end(), inArgs.begin(), inArgs.end());
    // The log is opened here, not in the child (which only makes system
    // calls before its exec).
    const int log = ::open(inLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    testsupport::ChildSpec spec{args};
    spec.fOut = log;
    spec.fErr = log;
    const int status = testsupport::RunChild(spec);
    if (log >= 0)
        ::close(log);
    return status == 0;
}

// A port of 127.0.0.1 that was free a moment ago.

class ODBCPostgreSQLTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sPostgreSQLInstalled);
        fBin = ServerBin();
        if (!fs::exists(kPostgreSQLDriver) || fBin.empty())
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) or server (postgresql) is not installed";
        DataFixture::SetUp();
        // The server refuses to run as root: then it runs as its own user.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            ASSERT_NE(pw, nullptr) << "running as root needs the postgres user of the server package";
            fUser = "postgres";
            fCluster = fDir + "/pg";
            fs::create_directories(fCluster);
            ASSERT_EQ(::chown(fCluster.c_str(), pw->pw_uid, pw->pw_gid), 0);
            // That user passes through every folder above the cluster, the
            // test program's own private ones too (only to pass: not to list).
            for (fs::path folder = fDir; folder != folder.parent_path(); folder = folder.parent_path()) {
                struct stat status {};
                if (::stat(folder.c_str(), &status) == 0 && status.st_uid == ::geteuid() &&
                    (status.st_mode & S_IXOTH) == 0)
                    fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
            }
        } else {
            fCluster = fDir + "/pg";
            fs::create_directories(fCluster);
        }
        const std::string pwfile = fCluster + "/pw";
        std::ofstream(pwfile) << "s3cret\n";
        if (!fUser.empty()) {
            ASSERT_EQ(::chown(pwfile.c_str(), ::getpwnam("postgres")->pw_uid, 0), 0);
        }
        fLog = fDir + "/pg.log";
        ASSERT_TRUE(Spawn({fBin + "/initdb", "-D", fCluster + "/data", "-U", "tester", "-A", "scram-sha-256",
                           "--pwfile=" + pwfile, "--no-sync"},
                          fUser, fLog))
            << "initdb failed, see " << fLog;
        fPort = testsupport::ReservePort();
        ASSERT_GT(fPort, 0);
        ASSERT_TRUE(
            Spawn({fBin + "/pg_ctl", "-D", fCluster + "/data", "-l", fCluster + "/server.log", "-w", "-o",
                   "-p " + std::to_string(fPort) + " -k " + fCluster + " -c listen_addresses=127.0.0.1", "start"},
                  fUser, fLog))
            << "the server did not start, see " << fLog;
        fStarted = true;
        std::ofstream(fDir + "/odbcinst.ini") << "[PG]\nDriver=" << kPostgreSQLDriver << "\n";
        std::ofstream(fDir + "/odbc.ini") << "[ODBC Data Sources]\npg=PG\n\n[pg]\nDriver=PG\nServername=127.0.0.1\n"
                                          << "Port=" << fPort
                                          << "\nDatabase=postgres\n"
                                          // With server-side prepare the driver cannot describe the
                                          // parameters of "? = call" at prepare time.
                                          << "UseServerSidePrepare=0\n";
        ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", fDir.c_str(), 1);
        fHarness->AddMethod("catch", "<>errors:=<>errors+1");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
    }
    void TearDown() override
    {
        if (fHarness)
            ODBCCommands::Delete(&fHarness->Context());
        if (fStarted)
            (void)Spawn({fBin + "/pg_ctl", "-D", fCluster + "/data", "-m", "immediate", "-w", "stop"}, fUser, fLog);
        if (!fBin.empty() && fs::exists(kPostgreSQLDriver))
            DataFixture::TearDown();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    std::string Errors()
    {
        std::string all;
        for (const auto& e : fHarness->Context().GetLastErrors()) {
            ovak::VString t;
            e->GetErrorDescription(t);
            all += t.ToStdString() + "|";
        }
        return all;
    }

    std::string fBin, fUser, fCluster, fLog;
    int fPort = 0;
    bool fStarted = false;
};

}   // namespace

TEST_F(ODBCPostgreSQLTest, TheDriverWritesOutputParametersBack)
{
    // A wrong password is refused; the right one logs in.
    ASSERT_EQ(Run("External sql login(\"pg\";\"tester\";\"wrong\")\nvWrong:=OK\n"
                  "External sql login(\"pg\";\"tester\";\"s3cret\")\nvRight:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vWrong"), 0);
    EXPECT_EQ(fHarness->Real("vRight"), 1) << Errors();
    ASSERT_EQ(Run("<>errors:=0\n"
                  "External sql execute(\"CREATE FUNCTION twice(IN a integer, OUT b integer, INOUT c text, "
                  "OUT d bigint) AS $$ SELECT a * 2, c || '!', a * 1099511627776 / 21 $$ LANGUAGE sql\")\n"
                  "External sql load row(-1)\n"
                  "Declare longint(vA)\nvA:=21\nvB:=0\nvC:=\"hey\"\nvD:=0\n"
                  "External sql set param(vA;1)\nExternal sql set param(vB;4)\nExternal sql set param(vC;2)\n"
                  "External sql set param(vD;4)\n"
                  "External sql execute(\"{call twice(?, ?, ?, ?)}\")\nvOK:=OK\n"
                  "External sql cancel load\n"
                  // A function's result as the output parameter of "? = call"
                  // (a cast written "::" would read as a colon reference).
                  "External sql execute(\"CREATE FUNCTION big(a integer) RETURNS bigint "
                  "AS $$ SELECT a * CAST(1024 AS bigint) $$ LANGUAGE sql\")\n"
                  "External sql load row(-1)\n"
                  "vBig:=0\nDeclare longint(vIn)\nvIn:=1073741824\n"
                  "External sql set param(vBig;4)\nExternal sql set param(vIn;1)\n"
                  "External sql execute(\"{? = call big(?)}\")\nvOK2:=OK\n"
                  "External sql cancel load\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << Errors();
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Real("vB"), 42);
    EXPECT_EQ(fHarness->Text("vC"), "hey!");
    EXPECT_EQ(fHarness->Real("vA"), 21);
    // 2^40: no 32-bit step on the way.
    EXPECT_EQ(fHarness->Real("vD"), 1099511627776.0);
    EXPECT_EQ(fHarness->Real("vOK2"), 1);
    EXPECT_EQ(fHarness->Real("vBig"), 1099511627776.0);
}

}   // namespace datatest
