// Runs the built sample application headless on a repacked copy of its
// project whose start-up method reads project methods back through the open
// host database (the method list and method source the opening registers)
// and enters a record headless (intercepted, OK 0), and checks that the run
// quits cleanly and leaves no unpacked copy behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../../support/TestZipArchives.h"
#include "../startup/AppTestSupport.h"
#include "../support/BinaryStructure.h"
#include "platform/core/VString.h"
#include "tests/support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovak;

namespace {

using apptest::LineStarting;

// Packs the files of inFolder into a ZIP archive, named relative to it.
void PackFolder(const fs::path& inFolder, const fs::path& inArchive)
{
    ASSERT_TRUE(ziptest::PackFolder(inFolder, inArchive));
}

// The unpacked copies of packed projects left in the temporary folder.
size_t CountPrivateFolders(const fs::path& inTemp)
{
    size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(inTemp, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("8z-structure-", 0) == 0)
            ++n;
    return n;
}

TEST(ProjectMethodsRun, StartupMethodReachesTheProjectMethodsOfTheOpenedPackage)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path tmp = temp.Path() + "/tmp";
    fs::create_directories(tmp);

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "vKnown:=_8Z_GET_METHOD_TOKENS(\"SayHello\")\n"
                       "vUnknown:=_8Z_GET_METHOD_TOKENS(\"NoSuchMethod\")\n"
                       "LOG EVENT(6; \"known: \"+vKnown+Character of code(10))\n"
                       "LOG EVENT(6; \"unknown: \"+vUnknown+\"|\"+Character of code(10))\n"
                       "OK:=1\nEnter new record([Customer])\n"
                       "LOG EVENT(6; \"entry: \"+Value to text(OK)+Character of code(10))\n"
                       "SayHello\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    // The private copies go to a temporary folder of this test only.
    const std::string previous = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    if (previous.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", previous.c_str(), 1);

    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("Hello from the sample"), std::string::npos) << r.fOut;
    // The tokens of a project method of the package: not empty.
    EXPECT_FALSE(LineStarting(r.fOut, "known: ").empty()) << r.fOut;
    EXPECT_EQ(LineStarting(r.fOut, "unknown: "), "|") << r.fOut;
    // Data entry needs a window: headless it is intercepted and reads as
    // cancelled, OK 0.
    EXPECT_EQ(LineStarting(r.fOut, "entry: "), "0") << r.fOut;
    EXPECT_FALSE(apptest::Exists(bundle + "/Database/inuse.txt"));
    EXPECT_EQ(CountPrivateFolders(tmp), 0u);
}

// Headless, an alert of a method is logged with its text and the call
// chain of the process; the syntax commands render with the command names
// of the loaded language definition.
TEST(ProjectMethodsRun, HeadlessAlertsCarryTheCallChainAndCommandsRenderByName)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "Show alert(\"hi\")\n"
                       "vPre:=_8Z_SYNTAX_PREPROCESS_STRING(\"o.a.b:=1\")\n"
                       "LOG EVENT(6; \"pre: \"+vPre+Character of code(10))\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string all = r.fOut + r.fErr;
    // The command's name and the alert's text, then the frames of the call
    // chain as JSON.
    EXPECT_NE(all.find("(Show alert: hi)[{"), std::string::npos) << all;
    EXPECT_EQ(all.find("(: hi)"), std::string::npos) << all;
    EXPECT_EQ(LineStarting(r.fOut, "pre: "), "_8Z_OB_SET(_8Z_OB_GET(o;\"a\");\"b\";1)") << r.fOut;
}

}  // namespace

namespace {

// Writes a component project: its project file and its methods, each a
// name, whether it is shared and its text.
void WriteComponent(const fs::path& inProjectFolder, const std::string& inName,
                    const std::vector<std::tuple<std::string, bool, std::string>>& inMethods)
{
    apptest::WriteFile((inProjectFolder / (inName + ".8ZProject")).string(), "{}");
    for (const auto& [method, shared, text] : inMethods)
        apptest::WriteFile((inProjectFolder / "Sources/Methods" / (method + ".8zm")).string(),
                           std::string(shared ? "//%attributes = {\"shared\":true}\n" : "") + text);
}

// The host calls the shared methods of a project component and of a packed
// one from its Components folder; each runs its own private helper and may
// call back a method the host shares. A damaged packed component and a
// component's private method stay out of reach, and the host still opens.
TEST(ProjectMethodsRun, TheHostCallsTheSharedMethodsOfItsComponents)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path tmp = temp.Path() + "/tmp";
    fs::create_directories(tmp);

    const fs::path components = bundle + "/Components";
    fs::create_directories(components);
    WriteComponent(components / "Tools.8zbase/Project", "Tools",
                   {{"ToolsTwice", true, "$0:=ToolsHelper($1)*2\n"},
                    {"ToolsHelper", false, "$0:=$1+1\n"},
                    {"ToolsAskHost", true, "$0:=HostShared(\"tools\")\n"}});
    const fs::path zipped = temp.Path() + "/Zipped";
    WriteComponent(
        zipped, "Zipped",
        {{"ZippedGreeting", true, "$0:=\"zipped \"+ZippedName\n"}, {"ZippedName", false, "$0:=\"component\"\n"}});
    PackFolder(zipped, components / "Zipped.8ZZ");
    apptest::WriteFile((components / "Broken.8ZZ").string(), "not an archive");

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/Methods/HostShared.8zm").string(),
                       "//%attributes = {\"shared\":true}\n$0:=\"host for \"+$1\n");
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "LOG EVENT(6; \"twice: \"+Value to text(ToolsTwice(20))+Character of code(10))\n"
                       "LOG EVENT(6; \"packed: \"+ZippedGreeting+Character of code(10))\n"
                       "LOG EVENT(6; \"back: \"+ToolsAskHost+Character of code(10))\n"
                       "On error call(\"HostCatch\")\n"
                       "Execute method(\"ToolsHelper\"; vPrivate; 1)\n"
                       "On error call(\"\")\n"
                       "LOG EVENT(6; \"private: \"+Value to text(vPrivate)+Character of code(10))\n");
    apptest::WriteFile((project / "Sources/Methods/HostCatch.8zm").string(),
                       "LOG EVENT(6; \"caught: \"+Value to text(Error)+Character of code(10))\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    const std::string previous = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    if (previous.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", previous.c_str(), 1);

    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "twice: "), "42") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "packed: "), "zipped component") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "back: "), "host for tools") << r.fOut << r.fErr;
    // A private method of a component is no method of the host.
    EXPECT_EQ(LineStarting(r.fOut, "caught: "), "-10508") << r.fOut << r.fErr;
    // The unpacked copies of the packed project and component are gone.
    EXPECT_EQ(CountPrivateFolders(tmp), 0u);
}

// A binary structure with the methods given (name, shared, text).
void WriteBinaryComponent(const fs::path& inStructure, const fs::path& inHome,
                          const std::vector<std::tuple<std::string, bool, std::string>>& inMethods)
{
    std::vector<apptest::BinaryMethod> methods;
    for (const auto& [name, shared, text] : inMethods)
        methods.push_back({name, shared, text, 0});
    apptest::WriteBinaryStructure(inStructure, inHome, methods);
}

// A binary structure in the Components folder: the host calls its shared
// method, which runs the component's private one.
TEST(ProjectMethodsRun, TheHostCallsTheSharedMethodOfABinaryComponent)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path components = bundle + "/Components";
    fs::create_directories(components);
    WriteBinaryComponent(components / "Bin.8ZB", temp.Path() + "/writer",
                         {{"BinName", false, "$0:=\"component\""}, {"BinGreeting", true, "$0:=\"binary \"+BinName"}});

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "LOG EVENT(6; \"binary: \"+BinGreeting+Character of code(10))\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "binary: "), "binary component") << r.fOut << r.fErr;
}

// A binary database opened by the application runs the methods its
// resources hold: its start-up method starts a process, whose project
// method calls another one and saves a record its table's trigger sees.
TEST(ProjectMethodsRun, ABinaryDatabaseRunsItsStartupMethodAndTheProcessesItStarts)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    fs::create_directories(temp.Path() + "/writer");
    const fs::path structure = fs::path(temp.Path()) / "Shop.8ZB";
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(
        structure, temp.Path() + "/writer",
        {{"", false, "$p:=Start new process(\"ShopWork\";0;\"worker\")\n", 1},
         {"ShopWork", false,
          "Create new record([T])\n[T]ID:=7\nSave current record([T])\n"
          "LOG EVENT(6;\"worker: \"+ShopName+Character of code(10))\nQuit application\n",
          0},
         {"ShopName", false, "$0:=\"binary shop\"", 0},
         {"", false, "LOG EVENT(6;\"trigger: \"+Value to text([T]ID)+Character of code(10))\n", 0, true}}));
    auto r = apptest::Run(bundle + "/bin/Sample",
                          {"--headless", "--structure", structure.string(), "--data",
                           (fs::path(temp.Path()) / "Shop.8ZD").string(), "--create-data"},
                          home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "worker: "), "binary shop") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "trigger: "), "7") << r.fOut << r.fErr;
}

// A binary database of the older kind, its picture list (names in the
// legacy character set) and its pictures with their split information in
// resources, opens with its picture library converted: the start-up method
// lists the items and reads a picture back.
TEST(ProjectMethodsRun, ABinaryDatabaseOpensWithItsOlderPictureListConverted)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    fs::create_directories(temp.Path() + "/writer");
    // The list: a 16-bit count, then 34-byte entries (a Pascal name of 32
    // bytes and a 16-bit id), in this machine's order.
    std::vector<uint8_t> list(2 + 2 * 34, 0);
    const int16_t count = 2;
    std::memcpy(list.data(), &count, 2);
    const std::pair<const char*, int16_t> entries[] = {{"Caf\x8E", 128}, {"Plain", 129}};
    for (size_t i = 0; i < 2; ++i) {
        uint8_t* entry = list.data() + 2 + i * 34;
        entry[0] = uint8_t(std::strlen(entries[i].first));
        std::memcpy(entry + 1, entries[i].first, entry[0]);
        std::memcpy(entry + 32, &entries[i].second, 2);
    }
    const std::vector<uint8_t> legacy = {0, 10, 0, 0, 0, 0, 0, 20, 0, 30, 0x11, 0x01};
    const fs::path structure = fs::path(temp.Path()) / "Pictures.8ZB";
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(
        structure, temp.Path() + "/writer",
        {{"", false,
          "Declare longint array(aIDs;0)\nDeclare text array(aNames;0)\nPicture library list(aIDs;aNames)\n"
          "$t:=\"\"\nFor ($i;1;Array length(aIDs))\n$t:=$t+Value to text(aIDs{$i})+\"=\"+aNames{$i}+\" \"\nEnd for\n"
          "LOG EVENT(6;\"library: \"+$t+Character of code(10))\n"
          "Get picture from library(\"café\";$p)\n"
          "LOG EVENT(6;\"found: \"+Value to text(OK)+Character of code(10))\nQuit application\n",
          1}},
        {{0x50494323, 128, list}, {0x50494354, 128, legacy}, {0x5049575A, 128, std::vector<uint8_t>(16, 0)}}));
    auto r = apptest::Run(bundle + "/bin/Sample",
                          {"--headless", "--structure", structure.string(), "--data",
                           (fs::path(temp.Path()) / "Pictures.8ZD").string(), "--create-data"},
                          home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "library: "), "128=Caf\u00e9 129=Plain ") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "found: "), "1") << r.fOut << r.fErr;
}

// The compile command of the sample's start-up opens a binary structure
// outside its folders as a library database, and answers a damaged one with
// its error. In a copy of the bundle without its compiler library, the
// compile of the library database fails with one error that says so.
TEST(ProjectMethodsRun, TheCompileCommandOpensABinaryStructureAsALibrary)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string compilerLibrary = bundle + "/Components/8Z Compiler.bundle/8Z Compiler.so";
    ASSERT_TRUE(fs::exists(compilerLibrary)) << "the bundle ships its compiler library";
    fs::remove_all(bundle + "/Components/8Z Compiler.bundle");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path library = temp.Path() + "/Library";
    fs::create_directories(library);
    WriteBinaryComponent(library / "Lib.8ZB", temp.Path() + "/writer", {{"LibName", true, "$0:=\"library\""}});
    apptest::WriteFile((library / "Broken.8ZB").string(), "not a structure");

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "vOk:=_8Z Compile(\"" + (library / "Lib.8ZB").string() +
                           "\";Object new;vErrors)\n"
                           "LOG EVENT(6; \"library: \"+Value to text(vOk)+\" \"+JSON Stringify(vErrors)+"
                           "Character of code(10))\n"
                           "vOk:=_8Z Compile(\"" +
                           (library / "Broken.8ZB").string() +
                           "\";Object new;vErrors)\n"
                           "LOG EVENT(6; \"broken: \"+JSON Stringify(vErrors)+Character of code(10))\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string missing = "Cannot compile: the compiler library \\\"" + compilerLibrary + "\\\" is missing.";
    EXPECT_EQ(LineStarting(r.fOut, "library: "),
              "False [{\"name\":\"\",\"message\":\"" + missing + "\",\"id\":0,\"line\":0,\"isError\":true}]")
        << r.fOut << r.fErr;
    // The log says it too, naming the database.
    EXPECT_NE(
        r.fErr.find("The compile of database Lib failed: the compiler library \"" + compilerLibrary + "\" is missing."),
        std::string::npos)
        << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "broken: "), R"([{"message":"Can't open database to compile.","isError":true}])")
        << r.fOut << r.fErr;
}

}   // namespace

namespace {

// A statement of a method calls project methods that are published for SQL,
// with its values as parameters; a method that is not published, or one
// that does not exist, fails the statement and its block.
TEST(ProjectMethodsRun, SQLStatementsCallThePublishedMethods)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/Methods/SqlTwice.8zm").string(),
                       "//%attributes = {\"publishedSql\":true}\n$0:=$1*2\n");
    apptest::WriteFile((project / "Sources/Methods/SqlGreet.8zm").string(),
                       "//%attributes = {\"publishedSql\":true}\n$0:=\"hi \"+$1\n");
    apptest::WriteFile((project / "Sources/Methods/SqlHidden.8zm").string(), "$0:=1\n");
    // The failures are caught, so the start-up method goes on.
    apptest::WriteFile((project / "Sources/Methods/SqlCatch.8zm").string(), "vCaught:=vCaught+1\n");
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "vName:=\"ann\"\nvCaught:=0\nOn error call(\"SqlCatch\")\n"
                       "Open sql block\n"
                       "SELECT {fn SqlTwice(21) AS INT}, {FN SqlGreet(:vName) AS VARCHAR} INTO :vTwice, :vGreet;\n"
                       "Close sql block\n"
                       "LOG EVENT(6; \"call: \"+Value to text(OK)+\" \"+Value to text(vTwice)+\" \"+vGreet+"
                       "Character of code(10))\n"
                       "Open sql block\n"
                       "SELECT {fn SqlHidden() AS INT} INTO :vHidden;\n"
                       "Close sql block\n"
                       "LOG EVENT(6; \"hidden: \"+Value to text(OK)+Character of code(10))\n"
                       "Open sql block\n"
                       "SELECT {fn NoSuchMethod(1) AS INT} INTO :vNone;\n"
                       "Close sql block\n"
                       "LOG EVENT(6; \"unknown: \"+Value to text(OK)+\" \"+Value to text(vCaught)+"
                       "Character of code(10))\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "call: "), "1 42 hi ann") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "hidden: "), "0") << r.fOut;
    EXPECT_EQ(LineStarting(r.fOut, "unknown: "), "0 2") << r.fOut;
}

// The application's own dialogs are made from the built-in dialogs'
// database that it opens at start-up: a request that a server refuses for
// want of credentials, with the option that asks the user, brings up the
// authentication dialog (intercepted headless), and the request answers
// the server's 401.
TEST(ProjectMethodsRun, TheApplicationsOwnDialogsComeFromItsDialogsDatabase)
{
    apptest::TempDir temp;
    // A peer that wants credentials for everything.
    const std::string server = temp.Path() + "/gate.py";
    apptest::WriteFile(server, "import http.server\n"
                               "class H(http.server.BaseHTTPRequestHandler):\n"
                               "    def do_GET(self):\n"
                               "        self.send_response(401)\n"
                               "        self.send_header('WWW-Authenticate', 'Basic realm=\"vault\"')\n"
                               "        self.send_header('Content-Length', '0')\n"
                               "        self.end_headers()\n"
                               "    def log_message(self, *a): pass\n"
                               "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
                               "print(s.server_address[1], flush=True)\n"
                               "s.serve_forever()\n");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    testsupport::ChildSpec peerSpec{{"python3", server}};
    peerSpec.fOut = out[1];
    peerSpec.fClose = {out[0], out[1]};
    const pid_t peer = testsupport::StartChild(peerSpec);
    ASSERT_GE(peer, 0);
    ::close(out[1]);
    char portText[16] = {};
    FILE* in = ::fdopen(out[0], "r");
    ASSERT_NE(std::fgets(portText, sizeof portText, in), nullptr);
    const std::string port = std::to_string(std::atoi(portText));

    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "Http set option(4;1)\nDeclare text(vT)\nvS:=Http get(\"http://127.0.0.1:" + port +
                           "/vault\";vT)\nLOG EVENT(6; \"status: \"+Value to text(vS)+Character of code(10))\n");
    PackFolder(project, bundle + "/Database/Sample.8ZZ");

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    ::kill(peer, SIGTERM);
    ::waitpid(peer, nullptr, 0);
    std::fclose(in);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE((r.fOut + r.fErr).find("Intercepted Dialog: [HTTPAuthentication]"), std::string::npos)
        << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "status: "), "401") << r.fOut << r.fErr;
}

}   // namespace
