// The PHP commands against Debian's php-cgi, started by the system itself
// on a socket in a folder of its own: the command line and environment of
// the interpreter (through /proc), function results decoded by the kind of
// the variable, parameters sent as JSON, scripts and their errors, the
// options, recycling of the workers, quitting and starting again, the
// "php.ini" update and the ghost kill of PID files.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestPorts.h"
#include "InterpreterHarness.h"
#include "platform/ipc/VProcessLauncher.h"
#include "web/VCallScriptPHP.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "web/VPHPFastCGIHandler.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
namespace fs = std::filesystem;

namespace {

const bool kPHPInstalled = (ovak::web_InstallPHPCommands(), true);

std::string PhpQ(const std::string& inText) { return "\"" + inText + "\""; }

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The NUL-separated entries of /proc/<pid>/<what>.
std::vector<std::string> ProcEntries(pid_t inPid, const char* inWhat)
{
    std::vector<std::string> entries;
    std::stringstream all(ReadFile("/proc/" + std::to_string(inPid) + "/" + inWhat));
    std::string entry;
    while (std::getline(all, entry, '\0'))
        entries.push_back(entry);
    return entries;
}

class PHPCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPHPInstalled);
        if (!fs::exists("/usr/bin/php-cgi"))
            GTEST_SKIP() << "php-cgi is not installed (scripts/install-deps.sh installs it)";
        fRoot = fs::temp_directory_path() / ("php-test-" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "resources");
        fs::create_directories(fRoot / "prefs");
        fs::create_directories(fRoot / "scripts dir");
        ovak::VPHPPlaces places;
        places.fPHPFolder = std::string(OVAK_SOURCE_DIR) + "/app_resources/php/Linux";
        places.fResourcesFolder = (fRoot / "resources").string();
        places.fPreferencesFolder = (fRoot / "prefs").string();
        ovak::SetPHPPlaces(&places);
        (void)ovak::VCallScriptPHP::GetDefaultMainScriptPosixPath(true);
        ovak::VPHPFastCGIHandler::Get().SetForcedSetting(ovak::kPHPSetting_Children, 2);
    }
    void TearDown() override
    {
        (void)ovak::VCallScriptPHP::Quit8ZHandledFastCGI(true, true);
        ovak::SetPHPPlaces(nullptr);
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    std::string Script(const std::string& inName, const std::string& inText)
    {
        const fs::path path = fRoot / "scripts dir" / inName;
        std::ofstream(path) << inText;
        return path.string();
    }
    fs::path fRoot;
};

TEST_F(PHPCommands, StartsTheInterpreterAndDecodesFunctionResultsByKind)
{
    Harness h;
    ASSERT_EQ(h.Run("vOK:=Script call script(\"\";\"phpversion\";vVersion)"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_TRUE(h.Text("vVersion").starts_with("8.")) << h.Text("vVersion");

    // The interpreter runs with the database's php.ini, the socket of its
    // own folder and the worker settings in its environment.
    ovak::VPHPFastCGIHandler& handler = ovak::VPHPFastCGIHandler::Get();
    const pid_t pid = handler.GetInterpreterPid();
    ASSERT_GT(pid, 0);
    const std::vector<std::string> args = ProcEntries(pid, "cmdline");
    const std::string ini = (fRoot / "resources" / "php.ini").string();
    const std::string socket = handler.GetSocketPath();
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[1], "-c");
    EXPECT_EQ(args[2], ini);
    EXPECT_EQ(args[3], "-b");
    EXPECT_EQ(args[4], socket);
    struct stat folder {};
    ASSERT_EQ(::stat(fs::path(socket).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const std::vector<std::string> environment = ProcEntries(pid, "environ");
    EXPECT_NE(std::find(environment.begin(), environment.end(), "PHP_FCGI_CHILDREN=2"), environment.end());
    EXPECT_NE(std::find(environment.begin(), environment.end(), "PHP_FCGI_MAX_REQUESTS=500"), environment.end());
    // The database's php.ini came from the model and runs the main script first.
    EXPECT_NE(ReadFile(ini).find("auto_prepend_file = \"" + std::string(OVAK_SOURCE_DIR) +
                                 "/app_resources/php/Linux/_8Z_Execute_PHP.php\""),
              std::string::npos);
    // Its PID file names its executable.
    EXPECT_EQ(ReadFile(fRoot / "prefs" / "php" / ("m" + std::to_string(pid) + ".pid")),
              ovak::VProcessLauncher::GetProcessPath(pid));

    // Results by the kind of the variable.
    ASSERT_EQ(h.Run("Declare longint(vL)\nDeclare date(vD)\nDeclare text array(aT;0)\nDeclare blob(vB)\n"
                    "vOK1:=Script call script(\"\";\"intval\";vL;\"42abc\")\n"
                    "vOK2:=Script call script(\"\";\"date\";vD;\"Y-m-d\";0)\n"
                    "vOK3:=Script call script(\"\";\"explode\";aT;\",\";\"a,b,c\")\n"
                    "vOK4:=Script call script(\"\";\"str_repeat\";vB;\"ab\";3)\n"
                    "vCount:=Array length(aT)\nvSecond:=aT{2}\nvSize:=Blob length(vB)\nvYear:=Year of a date(vD)"),
              0);
    EXPECT_TRUE(h.Bool("vOK1") && h.Bool("vOK2") && h.Bool("vOK3") && h.Bool("vOK4"));
    EXPECT_EQ(h.Real("vL"), 42);
    EXPECT_EQ(h.Real("vYear"), 1970);
    EXPECT_EQ(h.Real("vCount"), 3);
    EXPECT_EQ(h.Text("vSecond"), "b");
    EXPECT_EQ(h.Real("vSize"), 6);
}

TEST_F(PHPCommands, SendsParametersAsJSONAndRunsScriptFiles)
{
    const std::string script = Script("with space.php", "<?php\nfunction echo_args() { return func_get_args(); }\n"
                                                        "function fails() { return undefined_function_here(); }\n"
                                                        "echo 'body of the script';\n");
    Harness h;
    ASSERT_EQ(
        h.Run("vT:=?25:01:01?\nvOK:=Script call script(" + PhpQ(script) + ";\"echo_args\";vJSON;\"abc\";12;True;vT)"),
        0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Text("vJSON"), R"(["abc",12,true,"25:01:01"])");
    // A file URL with a percent escape; no function: the body is the result.
    std::string url = "file://" + script;
    url.replace(url.find(' '), 1, "%20");
    ASSERT_EQ(h.Run("vOK:=Script call script(" + PhpQ(url) + ";\"\";vBody)"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Text("vBody"), "body of the script");
    // With the raw option the text keeps the headers; a longint ignores it.
    ASSERT_EQ(h.Run("Script set option(2;True;*)\nvOK:=Script call script(" + PhpQ(script) + ";\"\";vRaw)"), 0);
    EXPECT_NE(h.Text("vRaw").find("Content-type"), std::string::npos) << h.Text("vRaw");
    EXPECT_TRUE(h.Text("vRaw").ends_with("\r\n\r\nbody of the script")) << h.Text("vRaw");
    // A PHP error: false, the error headers listed by 1061.
    ASSERT_EQ(h.Run("vOK:=Script call script(" + PhpQ(script) +
                    ";\"fails\";*)\n"
                    "Declare text array(aEN;0)\nDeclare text array(aEV;0)\nDeclare text array(aHN;0)\n"
                    "Declare text array(aHV;0)\nScript get more results(*;aEN;aEV;aHN;aHV)\n"
                    "vMessage:=aEV{Find in array(aEN;\"X-8ZPHP-Error-Message\")}"),
              0);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_NE(h.Text("vMessage").find("undefined_function_here"), std::string::npos) << h.Text("vMessage");
    // A script that does not exist: -43; neither script nor function: false.
    EXPECT_EQ(h.Run("vOK:=Script call script(" + PhpQ((fRoot / "none.php").string()) + ";\"\")"), -43);
    // An escaped NUL names no file, though the path before it is the script.
    EXPECT_EQ(h.Run("vOK:=Script call script(" + PhpQ("file://" + script + "%00.txt") + ";\"\")"), -43);
    EXPECT_NE(h.Run("vOK:=Script call script(\"\";\"\")"), 0);
}

// An answer the variable cannot take raises the language error of its kind.
TEST_F(PHPCommands, AnAnswerTheVariableCannotTakeRaisesTheLanguageError)
{
    const struct {
        const char* fLines;
        int fError;
    } cases[] = {
        // Time arrays take no answer: the incompatible-kind error.
        {"Declare time array(aTimes;0)\nvOK:=Script call script(\"\";\"explode\";aTimes;\",\";\"a,b\")", 52},
        // An answer that is no JSON array, for an array.
        {"Declare text array(aTexts;0)\nvOK:=Script call script(\"\";\"strval\";aTexts;\"no array\")", 59},
    };
    for (const auto& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(c.fLines), c.fError) << c.fLines;
        EXPECT_FALSE(h.Bool("vOK")) << c.fLines;
    }
}

// With neither a script nor a function there is nothing to run: the call
// leaves the result variable alone and puts the toolbox's refusal on the
// error stack, where the error method sees it once, with its words.
TEST_F(PHPCommands, NothingToRunAnswersFalseWithTheRefusalOnTheStack)
{
    const char* calls[] = {
        "vOK:=Script call script(\"\")",
        "vOK:=Script call script(\"\";\"\")",
        "vOK:=Script call script(\"\";\"\";vResult)",
        "vOK:=Script call script(\"\";\"\";*;1;2)",
    };
    for (const char* call : calls) {
        Harness h;
        h.AddMethod("catch", "<>errors:=<>errors+1");
        ASSERT_EQ(h.Run("<>errors:=0"), 0);
        h.Context().SetOnErrorMethod(ovak::VString("catch"));
        ASSERT_EQ(
            h.Run(std::string("vOK:=True\nvResult:=\"kept\"\n") + call +
                  "\nDeclare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                  "Get last error(aC;aS;aT)\nvStack:=\"\"\n"
                  "For ($i;1;Array length(aC))\nvStack:=vStack+aS{$i}+\" \"+Value to text(aC{$i})+\" \"+aT{$i}+\"|\"\n"
                  "End for\n"),
            0)
            << call;
        EXPECT_EQ(h.Text("vResult"), "kept") << call;
        const std::string stack = h.Text("vStack");
        EXPECT_EQ(stack.substr(0, 7), "ovak 3 ") << stack;
        EXPECT_TRUE(stack.ends_with(": No PHP script file and no PHP function was given to run.|")) << stack;
        EXPECT_EQ(stack.find('|'), stack.size() - 1) << "one error: " << stack;
        EXPECT_EQ(h.Real("<>errors"), 1) << call;
    }
}

// The texts PHP writes for times read into time variables; an answer that
// is none names the parameter it was for.
TEST_F(PHPCommands, TimeAnswersAreReadAndUnreadableOnesNameTheirParameter)
{
    const std::string script = Script("times.php", "<?php\nfunction hms() { return '12:34:56'; }\n"
                                                   "function hm() { return '07:05'; }\n"
                                                   "function long_one() { return '30:00:01'; }\n"
                                                   "function soon() { return 'soon'; }\n"
                                                   "function day() { return 'tomorrow'; }\n");
    Harness h;
    ASSERT_EQ(h.Run("Declare time(vT1)\nDeclare time(vT2)\nDeclare time(vT3)\n"
                    "vOK1:=Script call script(" +
                    PhpQ(script) +
                    ";\"hms\";vT1)\n"
                    "vOK2:=Script call script(" +
                    PhpQ(script) +
                    ";\"hm\";vT2)\n"
                    "vOK3:=Script call script(" +
                    PhpQ(script) +
                    ";\"long_one\";vT3)\n"
                    "vS1:=vT1+0\nvS2:=vT2+0\nvS3:=vT3+0"),
              0);
    EXPECT_TRUE(h.Bool("vOK1") && h.Bool("vOK2") && h.Bool("vOK3"));
    EXPECT_EQ(h.Real("vS1"), 12 * 3600 + 34 * 60 + 56);
    EXPECT_EQ(h.Real("vS2"), 7 * 3600 + 5 * 60);
    EXPECT_EQ(h.Real("vS3"), 30 * 3600 + 1);
    for (const char* function : {"soon", "day"}) {
        const std::string kind = std::string(function) == "soon" ? "time" : "date";
        SCOPED_TRACE(function);
        EXPECT_EQ(h.Run("Declare " + kind + "(vBad" + kind + ")\nvOK:=Script call script(" + PhpQ(script) + ";\"" +
                        function + "\";vBad" + kind + ")"),
                  54);
        const std::string text = ovak::LanguageErrorText(54, h.Context().GetLastErrors()).ToStdString();
        EXPECT_NE(text.find("parameter 3"), std::string::npos) << text;
    }
}

// Arrays given themselves go as PHP arrays, as they do through a pointer; a
// value PHP cannot take names its parameter.
TEST_F(PHPCommands, ArraysGivenDirectlyGoAsPHPArrays)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare text array(aWords;3)\naWords{1}:=\"a\"\naWords{2}:=\"\u00e9\"\naWords{3}:=\"c\"\n"
                    "Declare longint array(aNums;3)\naNums{1}:=1\naNums{2}:=20\naNums{3}:=300\n"
                    "Declare longint(vSum)\n"
                    "vOK1:=Script call script(\"\";\"implode\";vJoined;\"-\";aWords)\n"
                    "vOK2:=Script call script(\"\";\"array_sum\";vSum;aNums)\n"
                    "vOK3:=Script call script(\"\";\"implode\";vPointed;\"+\";->aWords)"),
              0);
    EXPECT_TRUE(h.Bool("vOK1") && h.Bool("vOK2") && h.Bool("vOK3"));
    EXPECT_EQ(h.Text("vJoined"), "a-\xc3\xa9-c");
    EXPECT_EQ(h.Real("vSum"), 321);
    EXPECT_EQ(h.Text("vPointed"), "a+\xc3\xa9+c");
    EXPECT_EQ(h.Run("Declare picture(vPicture)\nvOK:=Script call script(\"\";\"strval\";vT;vPicture)"), 54);
    const std::string text = ovak::LanguageErrorText(54, h.Context().GetLastErrors()).ToStdString();
    EXPECT_NE(text.find("parameter 4"), std::string::npos) << text;
}

// A warning leaves the result and the success, listed by Script get more
// results; a failure after a warning still fails.
TEST_F(PHPCommands, AWarningKeepsTheResultAndIsListed)
{
    const std::string script =
        Script("warns.php", "<?php\nfunction warns() { trigger_error('careful now', E_USER_WARNING); return 7; }\n"
                            "function warns_then_fails() { trigger_error('first', E_USER_WARNING);\n"
                            "  throw new RuntimeException('boom'); }\n");
    const std::string more = "Declare text array(aEN;0)\nDeclare text array(aEV;0)\nDeclare text array(aHN;0)\n"
                             "Declare text array(aHV;0)\nScript get more results(*;aEN;aEV;aHN;aHV)\n"
                             "$i:=Find in array(aEN;\"X-8ZPHP-Error-Message\")\nvMessage:=\"\"\n"
                             "If ($i>0)\n\tvMessage:=aEV{$i}\nEnd if\n";
    Harness h;
    ASSERT_EQ(h.Run("Declare longint(vL)\nvOK:=Script call script(" + PhpQ(script) + ";\"warns\";vL)\n" + more), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Real("vL"), 7);
    EXPECT_EQ(h.Text("vMessage"), "careful now");
    ASSERT_EQ(h.Run("vOK:=Script call script(" + PhpQ(script) + ";\"warns_then_fails\";vT)\n" + more), 0);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_NE(h.Text("vMessage").find("boom"), std::string::npos) << h.Text("vMessage");
}

TEST_F(PHPCommands, OptionsForTheNextRunAndThePermanentValue)
{
    Harness h;
    ASSERT_EQ(h.Run("Script set option(1;\"a:b\")\nDeclare text(vT)\nScript get option(1;vT)\n"
                    "Script set option(3;5000)\nScript set option(3;7000;*)\nDeclare longint(vNext)\n"
                    "Script get option(3;vNext)\nvOK:=Script call script(\"\";\"phpversion\";*)\n"
                    "Declare longint(vAfter)\nScript get option(3;vAfter)\nScript set option(3;0)\n"
                    "Declare longint(vZero)\nScript get option(3;vZero)"),
              0);
    EXPECT_EQ(h.Text("vT"), "a");
    EXPECT_EQ(h.Real("vNext"), 7000);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Real("vAfter"), 5000);
    EXPECT_EQ(h.Real("vZero"), 30000);
    ASSERT_EQ(h.Run("vOK:=Script call script(\"\";\"count_of_running_scripts\";vCount)"), 0);
    EXPECT_EQ(h.Text("vCount"), "0");
}

TEST_F(PHPCommands, RecyclingProbesAbsorbTheEndOfWorkersAndQuitStopsTheInterpreter)
{
    ovak::VPHPFastCGIHandler& handler = ovak::VPHPFastCGIHandler::Get();
    handler.SetForcedSetting(ovak::kPHPSetting_MaxRequests, 100);
    handler.SetForcedSetting(ovak::kPHPSetting_Children, 1);
    Harness h;
    // Past twice the request limit of a worker: no real request fails.
    ASSERT_EQ(h.Run("vFailed:=0\nFor (vI;1;230)\nIf (Not(Script call script(\"\";\"phpversion\";vV)))\n"
                    "vFailed:=vFailed+1\nEnd if\nEnd for"),
              0);
    EXPECT_EQ(h.Real("vFailed"), 0);
    EXPECT_GT(handler.GetNextProbePoint(), 200);   // two series of probes ran
    // A series comes once a worker's life, not before every request after
    // the first: at most a worker's life of probes each.
    EXPECT_LT(handler.GetRequestCounter(), 230 + 2 * 101 + 10);
    const pid_t first = handler.GetInterpreterPid();
    ASSERT_GT(first, 0);
    // "quit_8z_php" stops it and leaves no child; the next run starts it again.
    ASSERT_EQ(h.Run("vOK:=Script call script(\"\";\"quit_8z_php\")"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(handler.GetInterpreterPid(), 0);
    EXPECT_FALSE(ovak::VProcessLauncher::IsProcessRunning(first));
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);   // no child of ours is left
    EXPECT_TRUE(fs::is_empty(fRoot / "prefs" / "php"));
    ASSERT_EQ(h.Run("vOK:=Script call script(\"\";\"phpversion\";vV)"), 0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_GT(handler.GetInterpreterPid(), 0);
    EXPECT_NE(handler.GetInterpreterPid(), first);
}

// A port free on inAddress now.

bool Accepts(const std::string& inAddress, int inPort)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(inPort));
    ::inet_pton(AF_INET, inAddress.c_str(), &address.sin_addr);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(s);
    return connected;
}

// An external interpreter at an address other than a loopback one is
// refused unless the settings allow it: FastCGI carries no authentication.
// The interpreter listens on 127.0.0.1 and is named by the address
// 0.0.0.0, which the loopback rule does not take as one, while Linux
// connects it to this machine: so the test needs no network interface.
TEST_F(PHPCommands, AnExternalInterpreterOffLoopbackIsReachedOnlyWhenTheSettingsAllowIt)
{
    const std::string listen = "127.0.0.1";
    const std::string address = "0.0.0.0";
    const int port = testsupport::ReservePort();
    ASSERT_GT(port, 0);
    const std::string bind = listen + ":" + std::to_string(port);
    // No php.ini of the machine: the interpreter answers with its built-in settings.
    char* const argv[] = {const_cast<char*>("php-cgi"), const_cast<char*>("-n"), const_cast<char*>("-b"),
                          const_cast<char*>(bind.c_str()), nullptr};
    char* const envp[] = {const_cast<char*>("PHP_FCGI_CHILDREN=1"), nullptr};
    pid_t php = 0;
    ASSERT_EQ(::posix_spawn(&php, "/usr/bin/php-cgi", nullptr, nullptr, argv, envp), 0);
    for (int i = 0; i < 200 && !Accepts(listen, port); ++i)
        ::usleep(20000);
    ovak::VPHPFastCGIHandler& handler = ovak::VPHPFastCGIHandler::Get();
    handler.SetForcedSetting(ovak::kPHPSetting_External, 1);
    handler.SetForcedSetting(ovak::kPHPSetting_Address, ovak::VString(address.c_str()));
    handler.SetForcedSetting(ovak::kPHPSetting_Port, port);
    {
        Harness h;
        // The call fails with the interpreter's start error.
        EXPECT_NE(h.Run("vOK:=Script call script(\"\";\"phpversion\";vVersion)"), 0);
        EXPECT_EQ(h.Text("vVersion"), "");
    }
    handler.SetForcedSetting(ovak::kPHPSetting_AllowRemote, 1);
    {
        Harness h;
        ASSERT_EQ(h.Run("vOK:=Script call script(\"\";\"phpversion\";vVersion)"), 0);
        EXPECT_TRUE(h.Bool("vOK"));
        EXPECT_TRUE(h.Text("vVersion").starts_with("8.")) << h.Text("vVersion");
    }
    // The system never started an interpreter of its own for this.
    EXPECT_EQ(handler.GetInterpreterPid(), 0);
    handler.ResetForcedSettings();
    handler.SetForcedSetting(ovak::kPHPSetting_Address, ovak::VString());
    ::kill(php, SIGTERM);
    ::waitpid(php, nullptr, 0);
}

TEST(PHPIni, TheDirectiveIsAppendedOnceAndEarlierOnesCommentedOut)
{
    const fs::path folder = fs::temp_directory_path() / ("php-ini-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string main = "/app/php/_8Z_Execute_PHP.php";
    const std::string directive = "auto_prepend_file = \"" + main + "\"";
    struct Case {
        std::string fBefore;
        bool fRewritten;
        std::string fAfter;
    } cases[] = {
        {"a = 1\n" + directive + "\n", false, "a = 1\n" + directive + "\n"},
        {"a = 1\n  " + directive + "\n", false, "a = 1\n  " + directive + "\n"},
        {"auto_prepend_file = \"/old.php\"\nb = 2\n", true,
         ";auto_prepend_file = \"/old.php\"\nb = 2\n" + directive + "\n"},
        {directive + "\n", true, ";" + directive + "\n" + directive + "\n"},
        {"x = 1 ; auto_prepend_file in a comment\n", true,
         "x = 1 ; auto_prepend_file in a comment\n" + directive + "\n"},
    };
    for (const auto& c : cases) {
        const fs::path ini = folder / "php.ini";
        std::ofstream(ini, std::ios::trunc) << c.fBefore;
        EXPECT_EQ(ovak::VCallScriptPHP::UpdatePHPiniFile(ini.string(), "", main), c.fRewritten) << c.fBefore;
        EXPECT_EQ(ReadFile(ini), c.fAfter) << c.fBefore;
    }
    // A missing file is made from the model.
    const fs::path model = folder / "model.ini";
    std::ofstream(model) << "m = 1\n";
    fs::remove(folder / "php.ini");
    EXPECT_TRUE(ovak::VCallScriptPHP::UpdatePHPiniFile((folder / "php.ini").string(), model.string(), main));
    EXPECT_EQ(ReadFile(folder / "php.ini"), "m = 1\n" + directive + "\n");
    fs::remove_all(folder);
}

TEST(PHPGhosts, OnlyProcessesRunningTheRecordedExecutableAreKilled)
{
    const fs::path prefs = fs::temp_directory_path() / ("php-ghost-" + std::to_string(::getpid()));
    fs::create_directories(prefs / "php");
    ovak::VProcessLauncher ghost, other;
    for (auto* launcher : {&ghost, &other}) {
        launcher->SetExecutable("/bin/sleep");
        launcher->AddArgument("60");
        ASSERT_TRUE(launcher->Start());
    }
    std::ofstream(prefs / "php" / ("m" + std::to_string(ghost.GetPid()) + ".pid"))
        << ovak::VProcessLauncher::GetProcessPath(ghost.GetPid());
    std::ofstream(prefs / "php" / ("m" + std::to_string(other.GetPid()) + ".pid")) << "/usr/bin/php-cgi";
    std::ofstream(prefs / "php" / "x123.pid") << "whatever";
    std::ofstream(prefs / "php" / "keep.txt") << "not a pid file";
    ovak::VFastCGILauncher::KillGhostProcesses(prefs.string());
    // The ghost was killed (reaped by its launcher); the other one still runs.
    int status = 0;
    EXPECT_EQ(::waitpid(ghost.GetPid(), &status, 0), ghost.GetPid());
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(other.IsRunning());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(prefs / "php"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});
    other.Shutdown();
    fs::remove_all(prefs);
}

}   // namespace

namespace {

TEST(PHPDatabaseParameters, ASetForcesTheBoundedValueAndAnswersTheOneBefore)
{
    ASSERT_TRUE(kPHPInstalled);
    ovak::VPHPFastCGIHandler& handler = ovak::VPHPFastCGIHandler::Get();
    handler.ResetForcedSettings();
    struct Case {
        int32_t fSelector, fValue, fInForce;
    } cases[] = {
        {58, 5000, 2000}, {58, 10, 100}, {57, 0, 1}, {57, 500, 100}, {57, 3, 3}, {56, 70000, 8002},
        {56, 9000, 9000}, {59, 7, 1},    {59, 0, 0}, {60, 1, 1},     {60, 0, 0},
    };
    for (const Case& c : cases) {
        ovak::VDBParamRequest request;
        request.fSelector = c.fSelector;
        bool unknown = true;
        const int32_t before = ovak::GetSetDBParam_local(request, &unknown);
        EXPECT_FALSE(unknown);
        request.fSet = true;
        request.fValue = c.fValue;
        EXPECT_EQ(ovak::GetSetDBParam_local(request, &unknown), before) << c.fSelector << " " << c.fValue;
        request.fSet = false;
        EXPECT_EQ(ovak::GetSetDBParam_local(request, &unknown), c.fInForce) << c.fSelector << " " << c.fValue;
    }
    // The address goes through the text; without one the selector is unknown.
    ovak::VString address("127.0.0.9");
    ovak::VDBParamRequest text;
    text.fSelector = 55;
    text.fSet = true;
    text.fText = &address;
    bool unknown = false;
    (void)ovak::GetSetDBParam_local(text, &unknown);
    ovak::VString read;
    text.fSet = false;
    text.fText = &read;
    (void)ovak::GetSetDBParam_local(text, &unknown);
    EXPECT_EQ(read.ToStdString(), "127.0.0.9");
    text.fText = nullptr;
    (void)ovak::GetSetDBParam_local(text, &unknown);
    EXPECT_TRUE(unknown);
    handler.ResetForcedSettings();
    handler.SetForcedSetting(ovak::kPHPSetting_Address, ovak::VString());
}

}   // namespace
