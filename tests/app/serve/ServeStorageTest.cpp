// The product's executable serving a packed copy of the sample ("--serve")
// with real product clients ("--connect --headless") on 127.0.0.1:
// - a client of a database whose settings start the SQL service and the web
//   server leaves both to its server: it listens on neither port and says
//   nothing of them;
// - a server whose files cannot grow past a size (its file-size limit set,
//   the signal of that limit ignored, as a full disk behaves) answers the
//   client's commit with the error that says the disk is full and names the
//   data file, and says the same in its log; the client's transaction that
//   the failure ended rolls back without an error.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestDaemon.h"
#include "tests/support/TestPorts.h"

namespace fs = std::filesystem;

// Named, not anonymous: the folder's tests build as one unit.
namespace servestorage {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// The listening sockets on the port, as the kernel lists them.
size_t ListenersOn(int inPort)
{
    char port[8];
    std::snprintf(port, sizeof port, "%04X", unsigned(inPort));
    size_t found = 0;
    for (const char* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);   // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == port)
                ++found;
        }
    }
    return found;
}

// Every line a program writes until it ends (at most inMs).
std::vector<std::string> AllLines(testdaemon::Daemon& ioProgram, int inMs)
{
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMs);
    while (!ioProgram.AtEnd() && std::chrono::steady_clock::now() < deadline) {
        std::string line = ioProgram.ReadLine(1000);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& inLines)
{
    std::string text;
    for (const std::string& l : inLines)
        text += l + "\n";
    return text;
}

class ServedStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("servestorage_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot / "Shop", fs::copy_options::recursive);
        // Each test's client runs its own On Startup; the server nothing.
        Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onServerStartup.8zm", "\n");
        fPort = testsupport::ReservePort();
        ASSERT_GT(fPort, 0);
    }
    void TearDown() override
    {
        fServer.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // The served copy's settings (inMore inside <kestrune>), packed.
    void Pack(const std::string& inMore)
    {
        Write(fRoot / "Shop/Project/Sources/settings.8ZSettings",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<general startup_environnement=\"1\"/>\n"
              "<kestrune><server><network><options publication_port=\"" +
                  std::to_string(fPort) + "\"/></network></server>" + inMore + "</kestrune>\n</preferences>\n");
        testdaemon::Daemon pack({OVAK_8ZPACK_EXE, (fRoot / "Shop").string(), (fRoot / "Shop.8ZZ").string()});
        ASSERT_EQ(pack.WaitForExit(15000), 0);
    }
    // The server on a new data file, its command behind inPrefix; true once
    // it said it serves (its log, on standard error, read with its output).
    bool Serve(const std::vector<std::string>& inPrefix = {})
    {
        std::vector<std::string> args = inPrefix;
        for (const std::string& a : {std::string(OVAK_8Z_EXE), std::string("--serve"), (fRoot / "Shop.8ZZ").string(),
                                     std::string("--data"), DataPath(), std::string("--create-data")})
            args.push_back(a);
        fServer = std::make_unique<testdaemon::Daemon>(args, true);
        for (std::string line = fServer->ReadLine(15000); !line.empty(); line = fServer->ReadLine(15000)) {
            fServerLines.push_back(line);
            if (line.rfind("Serving ", 0) == 0)
                return true;
        }
        return false;
    }
    std::string DataPath() const { return (fRoot / "Data/Shop.8ZD").string(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(fPort); }

    fs::path fRoot;
    int fPort = 0;
    std::unique_ptr<testdaemon::Daemon> fServer;
    std::vector<std::string> fServerLines;
};

// The settings start the SQL service and the web server on the server: the
// server listens on both ports, and its clients (two, one after the other)
// run their start-up and quit without opening either port themselves.
TEST_F(ServedStorage, AClientLeavesTheServersSQLServiceAndWebServerToTheServer)
{
    const int sqlPort = testsupport::ReservePort(), webPort = testsupport::ReservePort();
    ASSERT_GT(sqlPort, 0);
    ASSERT_GT(webPort, 0);
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(6;\"client: ran\"+Character of code(10))\n");
    Pack("<sql><publication launch_at_startup=\"1\" port_number=\"" + std::to_string(sqlPort) +
         "\"/></sql><web><standalone_server><configuration publish_at_startup=\"1\" port_number=\"" +
         std::to_string(webPort) + "\"/></standalone_server></web>");
    ASSERT_TRUE(Serve()) << Joined(fServerLines);
    // The service starts with the database; a moment for its listener.
    for (int i = 0; i < 100 && ListenersOn(sqlPort) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(ListenersOn(sqlPort), 1u) << "the server's own SQL service";
    for (int i = 0; i < 100 && ListenersOn(webPort) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(ListenersOn(webPort), 1u) << "the server's own web server";
    for (int round = 0; round < 2; ++round) {
        testdaemon::Daemon client({OVAK_8Z_EXE, "--headless", "--connect", Address()}, true);
        const std::vector<std::string> lines = AllLines(client, 60000);
        EXPECT_EQ(client.WaitForExit(15000), 0) << Joined(lines);
        const std::string out = Joined(lines);
        EXPECT_NE(out.find("client: ran"), std::string::npos) << out;
        EXPECT_EQ(out.find("Cannot listen"), std::string::npos) << out;
        EXPECT_EQ(out.find(":" + std::to_string(sqlPort)), std::string::npos) << out;
        EXPECT_EQ(out.find(":" + std::to_string(webPort)), std::string::npos) << out;
        EXPECT_EQ(ListenersOn(sqlPort), 1u);
        EXPECT_EQ(ListenersOn(webPort), 1u);
    }
    EXPECT_EQ(fServer->Terminate(10000), 0);
}

// The server's files may not grow past 1 MiB (its file-size limit, the
// limit's signal ignored: each write past it fails as on a full disk). A
// client commits transactions of records until one fails: the error it
// gets says the disk is full and names the data file, and the server's log
// says the same.
TEST_F(ServedStorage, ACommitOnAFullDiskSaysSoAndNamesTheFileInTheErrorAndTheLog)
{
    Write(fRoot / "Shop/Project/Sources/Methods/DiskCaught.8zm",
          "Declare longint array(aCodes;0)\nDeclare text array(aComps;0)\nDeclare text array(aTexts;0)\n"
          "Get last error(aCodes;aComps;aTexts)\n"
          "$t:=\"\"\nFor ($i;1;Array length(aTexts))\n\t$t:=$t+\" [\"+Value to text(aCodes{$i})+\"] \"+aTexts{$i}\n"
          "End for\n"
          "If (Not(<>failed))\n\tLOG EVENT(6;\"client error:\"+$t+Character of code(10))\nEnd if\n"
          "<>failed:=True\n");
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
          "$x:=\"\"\nFor ($i;1;78)\n\t$x:=$x+\"Q\"\nEnd for\n"
          "<>failed:=False\n$n:=0\n"
          "On error call(\"DiskCaught\")\n"
          "While ((Not(<>failed)) & ($n<400))\n"
          "\tStart transaction\n"
          "\tFor ($i;1;50)\n"
          "\t\tCreate new record([Customer])\n"
          "\t\t[Customer]Name:=$x\n\t\t[Customer]City:=$x\n\t\t[Customer]Email:=$x\n"
          "\t\tSave current record([Customer])\n"
          "\tEnd for\n"
          "\tCommit transaction\n"
          "\t$n:=$n+1\n"
          "End while\n"
          "On error call(\"RollCaught\")\n"
          "If (In transaction)\n"
          "\tRoll back transaction\n"
          "\tIf (In transaction)\n\t\tLOG EVENT(6;\"client: still in a transaction\"+Character of code(10))\n\tEnd if\n"
          "End if\n"
          "On error call(\"\")\n"
          "LOG EVENT(6;\"client: done after \"+Value to text($n)+\" commits\"+Character of code(10))\n");
    Write(fRoot / "Shop/Project/Sources/Methods/RollCaught.8zm",
          "LOG EVENT(6;\"client: the roll back failed\"+Character of code(10))\n");
    Pack("");
    // Ignored here, the signal stays ignored in the server the limit runs.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    const bool serving = Serve({"prlimit", "--fsize=1048576", "--"});
    ::sigaction(SIGXFSZ, &before, nullptr);
    ASSERT_TRUE(serving) << Joined(fServerLines);

    testdaemon::Daemon client({OVAK_8Z_EXE, "--headless", "--connect", Address()}, true);
    const std::vector<std::string> lines = AllLines(client, 240000);
    (void)client.WaitForExit(15000);
    const std::string out = Joined(lines);
    std::string error;
    for (const std::string& l : lines)
        if (l.rfind("client error:", 0) == 0)
            error = l;
    ASSERT_FALSE(error.empty()) << "no commit failed\n" << out;
    EXPECT_NE(error.find("The disk is full"), std::string::npos) << error;
    EXPECT_NE(error.find(DataPath()), std::string::npos) << error;
    EXPECT_NE(error.find("[1010]"), std::string::npos) << "the storage layer's number is kept: " << error;
    EXPECT_NE(out.find("client: done after"), std::string::npos) << out;
    // The transaction the failure ended on the server rolls back on the
    // client too, without an error, and leaves none open.
    EXPECT_EQ(out.find("client: the roll back failed"), std::string::npos) << out;
    EXPECT_EQ(out.find("client: still in a transaction"), std::string::npos) << out;

    // The server's log, read while it ends.
    ::kill(fServer->GetPID(), SIGTERM);
    const std::vector<std::string> rest = AllLines(*fServer, 30000);
    fServerLines.insert(fServerLines.end(), rest.begin(), rest.end());
    const std::string log = Joined(fServerLines);
    bool said = false;
    for (const std::string& l : fServerLines)
        said = said || (l.find("The disk is full") != std::string::npos && l.find(DataPath()) != std::string::npos);
    EXPECT_TRUE(said) << log;
}

}   // namespace servestorage
