// The SQL connection commands against a driver that writes output
// parameters: the PostgreSQL ODBC driver (odbc-postgresql) under the iODBC
// driver manager, connected to a temporary PostgreSQL cluster that the test
// makes (initdb), starts on a port it picks on 127.0.0.1 and stops again,
// once for all its tests.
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

#include "tests/sql/support/ODBCArrays.h"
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

// The cluster of the suite: made, started and stopped once, since the
// settings library keeps the data sources it read first (one port for all
// the tests of the program).
struct Cluster {
    std::string fBin, fUser, fDir, fLog;
    int fPort = 0;
    bool fStarted = false;
    std::string fFailure;   // why the cluster could not start, empty when it did

    void Start()
    {
        fBin = ServerBin();
        char folder[] = "/tmp/ovak-pg-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            fFailure = "no temporary folder";
            return;
        }
        fDir = folder;
        const std::string cluster = fDir + "/pg";
        fs::create_directories(cluster);
        const std::string pwfile = cluster + "/pw";
        std::ofstream(pwfile) << "s3cret\n";
        // The server refuses to run as root: then it runs as its own user,
        // who passes through the suite's folder.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (pw == nullptr) {
                fFailure = "running as root needs the postgres user of the server package";
                return;
            }
            fUser = "postgres";
            fs::permissions(fDir, fs::perms::others_exec, fs::perm_options::add);
            if (::chown(cluster.c_str(), pw->pw_uid, pw->pw_gid) != 0 ||
                ::chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                fFailure = "the cluster folder cannot be given to the postgres user";
                return;
            }
        }
        fLog = fDir + "/pg.log";
        if (!Spawn({fBin + "/initdb", "-D", cluster + "/data", "-U", "tester", "-A", "scram-sha-256",
                    "--pwfile=" + pwfile, "--no-sync"},
                   fUser, fLog)) {
            fFailure = "initdb failed, see " + fLog;
            return;
        }
        fPort = testsupport::ReservePort();
        if (fPort <= 0 ||
            !Spawn({fBin + "/pg_ctl", "-D", cluster + "/data", "-l", cluster + "/server.log", "-w", "-o",
                    "-p " + std::to_string(fPort) + " -k " + cluster + " -c listen_addresses=127.0.0.1 -c fsync=off",
                    "start"},
                   fUser, fLog)) {
            fFailure = "the server did not start, see " + fLog;
            return;
        }
        fStarted = true;
        std::ofstream(fDir + "/odbcinst.ini") << "[PG]\nDriver=" << kPostgreSQLDriver << "\n";
        std::ofstream(fDir + "/odbc.ini") << "[ODBC Data Sources]\npg=PG\n\n[pg]\nDriver=PG\nServername=127.0.0.1\n"
                                          << "Port=" << fPort
                                          << "\nDatabase=postgres\n"
                                          // With server-side prepare the driver cannot describe the
                                          // parameters of "? = call" at prepare time.
                                          << "UseServerSidePrepare=0\n";
    }
    void Stop()
    {
        if (fStarted)
            (void)Spawn({fBin + "/pg_ctl", "-D", fDir + "/pg/data", "-m", "immediate", "-w", "stop"}, fUser, fLog);
        fStarted = false;
        if (!fDir.empty()) {
            std::error_code ec;
            fs::remove_all(fDir, ec);
        }
    }
};

Cluster* sCluster = nullptr;

class ODBCPostgreSQLTest : public DataFixture {
protected:
    static void SetUpTestSuite()
    {
        if (!fs::exists(kPostgreSQLDriver) || ServerBin().empty())
            return;
        sCluster = new Cluster;
        sCluster->Start();
    }
    static void TearDownTestSuite()
    {
        if (sCluster != nullptr)
            sCluster->Stop();
        delete sCluster;
        sCluster = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sPostgreSQLInstalled);
        if (sCluster == nullptr)
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) or server (postgresql) is not installed";
        ASSERT_TRUE(sCluster->fStarted) << sCluster->fFailure;
        DataFixture::SetUp();
        ::setenv("ODBCINI", (sCluster->fDir + "/odbc.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (sCluster->fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("ODBCSYSINI", sCluster->fDir.c_str(), 1);
        // The error-catching method keeps the number it is given.
        fHarness->AddMethod("catch", "<>errors:=<>errors+1\n<>error:=Error");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(ovak::VString("catch"));
    }
    void TearDown() override
    {
        if (fHarness)
            ODBCCommands::Delete(&fHarness->Context());
        if (sCluster != nullptr && sCluster->fStarted)
            DataFixture::TearDown();
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    void Login()
    {
        ASSERT_EQ(Run("External sql login(\"pg\";\"tester\";\"s3cret\")\nvOK:=OK\n"), 0);
        ASSERT_EQ(fHarness->Real("vOK"), 1) << Errors();
    }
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
                  // A function's result as the output parameter of "? = call".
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

TEST_F(ODBCPostgreSQLTest, ParameterArraysOfAnyLengthWriteEveryRow)
{
    ASSERT_EQ(Run("External sql login(\"pg\";\"tester\";\"s3cret\")\nvOK:=OK\n"), 0);
    ASSERT_EQ(fHarness->Real("vOK"), 1) << Errors();
    ASSERT_EQ(Run(sqltest::ArrayTable()), 0);
    int total = 0;
    for (const int size : sqltest::kArraySizes) {
        SCOPED_TRACE(size);
        ASSERT_EQ(Run(sqltest::ArrayRoundTrip(size)), 0);
        total += size;
        EXPECT_EQ(fHarness->Real("vWritten"), 1) << Errors();
        EXPECT_EQ(fHarness->Real("vCount"), size);
        EXPECT_EQ(fHarness->Real("vBad"), 0);
        EXPECT_EQ(fHarness->Real("vTotal"), total);
        EXPECT_EQ(fHarness->Real("<>errors"), 0) << Errors();
    }
    // A row the server refuses in a later part of the array takes back the
    // rows before it: the statement fails and the table stays empty.
    ASSERT_EQ(Run("<>errors:=0\n"
                  "External sql execute(\"CREATE TABLE once (n integer PRIMARY KEY)\")\nExternal sql load row(-1)\n"
                  "Declare longint array(aOnce;2500)\n"
                  "For ($i;1;2500)\naOnce{$i}:=$i\nEnd for\naOnce{2400}:=5\n"
                  "External sql execute(\"INSERT INTO once (n) VALUES (:aOnce)\")\nvOK:=OK\n"
                  "External sql cancel load\n"
                  "External sql execute(\"SELECT COUNT(*) FROM once\";vOnce)\nExternal sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(fHarness->Real("<>error"), 9922);
    EXPECT_EQ(fHarness->Real("vOnce"), 0);
}

// The error stack as the language reads it after the line that failed:
// "signature number: description|" per error, oldest first.
const char* const kStack = "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                           "Get last error(aC;aS;aT)\nvStack:=\"\"\n"
                           "For ($i;1;Array length(aC))\n"
                           "vStack:=vStack+aS{$i}+\" \"+Value to text(aC{$i})+\": \"+aT{$i}+\"|\"\nEnd for\n";

TEST_F(ODBCPostgreSQLTest, DriverErrorsBooleansAndCasts)
{
    Login();
    // Driver errors: the driver's own number, state and words, no words of
    // a language error before them; the error-catching method is given the
    // command's error.
    struct ErrorCase {
        const char* fCode;
        int32_t fError;
        const char* fState;
        const char* fWords;
    };
    const ErrorCase errors[] = {
        {"External sql execute(\"SELEC 1\")", 9922, "42601", "ERROR: syntax error at or near \"SELEC\""},
        {"External sql execute(\"SELECT * FROM nowhere\")", 9922, "42P01",
         "ERROR: relation \"nowhere\" does not exist"},
        {"External sql execute(\"SELECT 1/0\")\nExternal sql load row(-1)", 9922, "22012", "ERROR: division by zero"},
        {"External sql execute(\"SELECT pg_terminate_backend(pg_backend_pid())\")", 9922, "",
         "FATAL: terminating connection"},
        {"External sql logout\nExternal sql login(\"pg\";\"tester\";\"wrong\")", 9921, "",
         "password authentication failed for user \"tester\""},
    };
    for (const ErrorCase& c : errors) {
        SCOPED_TRACE(c.fCode);
        ASSERT_EQ(Run(std::string("<>errors:=0\n<>error:=0\n") + c.fCode + "\nvOK:=OK\n" + kStack +
                      "External sql get last err(vCode;vText;vState;vNative)\n"),
                  0);
        EXPECT_EQ(fHarness->Real("vOK"), 0);
        EXPECT_EQ(fHarness->Real("<>errors"), 1);
        EXPECT_EQ(fHarness->Real("<>error"), c.fError);
        const std::string stack = fHarness->Text("vStack");
        // The driver's record first, with the driver's number and words
        // alone; then the command's own error.
        EXPECT_EQ(stack.rfind("ODBC ", 0), 0u) << stack;
        const size_t words = stack.find(c.fWords);
        ASSERT_NE(words, std::string::npos) << stack;
        EXPECT_EQ(stack.find(": ") + 2, stack.find_first_not_of(' ', stack.find(": ") + 1)) << stack;
        EXPECT_LT(words, stack.find('|')) << stack;
        EXPECT_EQ(stack.find("Error 101"), std::string::npos) << stack;
        EXPECT_NE(stack.find("|8ZRT " + std::to_string(c.fError) + ": "), std::string::npos) << stack;
        EXPECT_EQ(fHarness->Real("vCode"), 9900);
        if (*c.fState != 0)
            EXPECT_EQ(fHarness->Text("vState"), c.fState);
        ASSERT_EQ(Run("External sql logout\n"), 0);
        Login();
    }

    // Booleans, which the driver gives as the characters "1" and "0" by
    // default, into Boolean variables and arrays, and a Boolean parameter.
    ASSERT_EQ(Run("<>errors:=0\n"
                  "External sql execute(\"CREATE TABLE flags (id integer, v boolean)\")\nExternal sql load row(-1)\n"
                  "External sql execute(\"INSERT INTO flags VALUES (1, true), (2, false)\")\n"
                  "External sql load row(-1)\n"
                  "Declare boolean(vYes)\nvYes:=True\n"
                  "External sql execute(\"INSERT INTO flags VALUES (3, :vYes)\")\nExternal sql load row(-1)\n"
                  "Declare boolean(vOne;vTwo;vThree)\nvTwo:=True\n"
                  "External sql execute(\"SELECT v FROM flags WHERE id = 1\";vOne)\nExternal sql load row(-1)\n"
                  "External sql execute(\"SELECT v FROM flags WHERE id = 2\";vTwo)\nExternal sql load row(-1)\n"
                  "External sql execute(\"SELECT v FROM flags WHERE id = 3\";vThree)\nExternal sql load row(-1)\n"
                  "Declare boolean array(aV;0)\n"
                  "External sql execute(\"SELECT v FROM flags ORDER BY id\";aV)\nExternal sql load row(-1)\n"
                  "vArray:=\"\"\nFor ($i;1;Array length(aV))\nIf (aV{$i})\nvArray:=vArray+\"T\"\nElse\n"
                  "vArray:=vArray+\"F\"\nEnd if\nEnd for\n"
                  // Casts: after a value, after a reference, in a condition.
                  "Declare longint(vN;vCast;vRef)\nvN:=20\n"
                  "External sql execute(\"SELECT '41'::int + 1\";vCast)\nvCastOK:=OK\nExternal sql load row(-1)\n"
                  "External sql execute(\"SELECT :vN::int * 2 + 2\";vRef)\nExternal sql load row(-1)\n"
                  "Declare text(vText)\n"
                  "External sql execute(\"SELECT v::text FROM flags WHERE id::int = 1\";vText)\n"
                  "External sql load row(-1)\n"),
              0);
    EXPECT_EQ(fHarness->Real("<>errors"), 0) << Errors();
    EXPECT_TRUE(fHarness->Bool("vOne"));
    EXPECT_FALSE(fHarness->Bool("vTwo"));
    EXPECT_TRUE(fHarness->Bool("vThree"));
    EXPECT_EQ(fHarness->Text("vArray"), "TFT");
    EXPECT_EQ(fHarness->Real("vCastOK"), 1) << Errors();
    EXPECT_EQ(fHarness->Real("vCast"), 42);
    EXPECT_EQ(fHarness->Real("vRef"), 42);
    EXPECT_EQ(fHarness->Text("vText"), "true");
}

}   // namespace datatest
