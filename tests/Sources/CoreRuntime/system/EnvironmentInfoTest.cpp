// The system and application information objects as method lines: their
// keys in order, cross-checked with hostname, nproc and /proc/meminfo; the
// platform answers; the user interface languages from LANGUAGE and LANG.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/ipc/VTask.h"
#include "tests/support/ScopedEnv.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// Returns the standard output of a shell command without its trailing newlines; inner ones stay.
// If the pipe cannot be opened the result is empty, and a caller that passes it to std::stod then
// gets an exception instead of a number.
std::string Tool(const std::string& inCommand)
{
    std::string out;
    if (FILE* pipe = ::popen(inCommand.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The returned object belongs to outHolder, which must outlive every use of the pointer. Text that
// does not parse, or parses to something other than an object, gives nullptr.
VJSONObject* Parse(const std::string& inJSON, VJSONValue& outHolder)
{
    outHolder = VJSONValue();
    VString text;
    text.FromUTF8(inJSON.data(), VSize(inJSON.size()));
    if (VJSONImporter::ParseString(text, outHolder) != VE_OK || !outHolder.IsObject())
        return nullptr;
    return outHolder.GetObject();
}

std::string Text(const VJSONValue& inValue)
{
    VString text;
    inValue.GetString(text);
    return text.ToStdString();
}

// Names are taken in the object's own order, so comparing with a fixed list checks the order as
// well as the set: a key added, dropped or moved fails the test.
std::vector<std::string> Keys(const VJSONObject& inObject)
{
    std::vector<std::string> keys;
    for (VIndex i = 0; i < inObject.GetCount(); ++i)
        keys.push_back(inObject.GetNthName(i)->ToStdString());
    return keys;
}

}   // namespace

TEST(EnvironmentInfo, SystemObjectMatchesTheMachine)
{
    Harness h;
    // The object is turned into JSON text inside the language and parsed again on this side,
    // because the harness is read through plain values such as texts and numbers.
    ASSERT_EQ(h.Run("vO:=Get system infos\nvT:=Json stringify(vO)"), 0);
    VJSONValue holder;
    VJSONObject* info = Parse(h.Text("vT"), holder);
    ASSERT_NE(info, nullptr) << h.Text("vT");
    EXPECT_EQ(Keys(*info), (std::vector<std::string>{"machineName", "accountName", "userName", "osVersion", "uptime",
                                                     "physicalMemory", "osLanguage", "processor", "cores", "cpuThreads",
                                                     "networkInterfaces", "model", "volumes"}));
    EXPECT_EQ(Text(info->GetProperty(VString("machineName"))), Tool("hostname"));
    // The machine's online processors, not those this process may use
    // (plain nproc counts only the processors the affinity mask allows).
    EXPECT_EQ(info->GetProperty(VString("cpuThreads")).GetNumber(), std::stod(Tool("getconf _NPROCESSORS_ONLN")));
    // /proc/meminfo gives MemTotal in kilobytes, and the comparison is exact, so physicalMemory
    // has to be in the same unit.
    const double memTotal = std::stod(Tool("awk '/^MemTotal:/ {print $2}' /proc/meminfo"));
    EXPECT_EQ(info->GetProperty(VString("physicalMemory")).GetNumber(), memTotal);
    EXPECT_GE(info->GetProperty(VString("cores")).GetNumber(), 1);
    // The core count is only bounded, between 1 and the number of installed processors, because
    // several hardware threads can share one core.
    EXPECT_LE(info->GetProperty(VString("cores")).GetNumber(), std::stod(Tool("nproc --all")));
    EXPECT_GT(info->GetProperty(VString("uptime")).GetNumber(), 0);
    EXPECT_FALSE(Text(info->GetProperty(VString("osVersion"))).empty());
    // The adapters /proc/net/dev lists, loopback among them.
    const VJSONValue adapters = info->GetProperty(VString("networkInterfaces"));
    ASSERT_TRUE(adapters.IsArray());
    bool loopback = false;
    // The position of the loopback adapter is not fixed, so the whole list is scanned and one
    // match is enough.
    for (size_t i = 0; i < adapters.GetArray()->GetCount(); ++i)
        loopback = loopback || Text(adapters.GetArray()->GetAt(i).GetObject()->GetProperty(VString("name"))) == "lo";
    EXPECT_TRUE(loopback);
    EXPECT_TRUE(info->GetProperty(VString("volumes")).IsArray());
}

TEST(EnvironmentInfo, ApplicationObjectOfALocalApplication)
{
    Harness h;
    ASSERT_EQ(h.Run("vO:=Get application infos\nvT:=Json stringify(vO)\nvMac:=Is macos\nvWin:=Is windows\n"
                    "vLinux:=_8Z Is Linux"),
              0);
    VJSONValue holder;
    VJSONObject* info = Parse(h.Text("vT"), holder);
    ASSERT_NE(info, nullptr) << h.Text("vT");
    // No "portID", "TLSEnabled" or "useLegacyNetworkLayer" for a local application.
    EXPECT_EQ(Keys(*info),
              (std::vector<std::string>{"launchedAsService", "volumeShadowCopyStatus", "cpuUsage", "uptime",
                                        "networkInputThroughput", "networkOutputThroughput", "headless", "pid"}));
    // JSON numbers are read as doubles, hence the cast of the process id.
    EXPECT_EQ(info->GetProperty(VString("pid")).GetNumber(), double(::getpid()));
    EXPECT_TRUE(info->GetProperty(VString("headless")).IsTrue());
    EXPECT_EQ(Text(info->GetProperty(VString("volumeShadowCopyStatus"))), "notAvailable");
    const double cpu = info->GetProperty(VString("cpuUsage")).GetNumber();
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
    EXPECT_FALSE(h.Bool("vMac"));
    EXPECT_FALSE(h.Bool("vWin"));
    EXPECT_TRUE(h.Bool("vLinux"));
}

TEST(EnvironmentInfo, UserInterfaceLanguages)
{
    // The process's formats come from LANG the first time they are asked
    // for: they are made now, from the program's LANG, so that the languages
    // of the cases do not become the formats of the tests that follow.
    (void)VIntlMgr::GetDefaultMgr();
    testsupport::ScopedEnv language("LANGUAGE", nullptr);
    testsupport::ScopedEnv lang("LANG", nullptr);
    // In the usual locale rules LC_ALL outranks LANG, so a value inherited from the shell could
    // otherwise decide the outcome of the cases.
    testsupport::ScopedEnv all("LC_ALL", nullptr);
    // A filled LANGUAGE is used as an ordered list and LANG is not appended: the first case gives
    // no German. With LANGUAGE empty, LANG counts alone, without its encoding and modifier, so
    // "de_DE.UTF-8@euro" becomes "de-DE". The "C" locale names no language and gives an empty
    // array.
    const struct {
        const char* fLanguage;
        const char* fLang;
        const char* fCodes;
    } cases[] = {
        {"fr_CA:fr:en_US", "de_DE.UTF-8", "fr-CA,fr,en-US,"},
        {"", "de_DE.UTF-8@euro", "de-DE,"},
        {"", "C", ""},
    };
    for (const auto& c : cases) {
        language.Set(c.fLanguage);
        lang.Set(c.fLang);
        Harness h;
        // Each code is followed by a comma, so the joined text shows the number and order of the
        // elements: "de-DE," is one element and an empty text is none.
        ASSERT_EQ(h.Run("Declare text array(aL;0)\n_8Z GET USER UI LANGUAGES(aL)\nvT:=\"\"\n"
                        "For($i;1;Array length(aL))\nvT:=vT+aL{$i}+\",\"\nEnd for"),
                  0);
        EXPECT_EQ(h.Text("vT"), c.fCodes) << c.fLanguage << " / " << c.fLang;
    }
}

TEST(EnvironmentCommands, EuroSelectorsAndFeatures)
{
    // Conversions go through the euro and are rounded to the target currency: 100 / 1.95583 *
    // 6.55957 is 335.386, expected as 335.39, while lire have no decimals, so 1936.27 becomes
    // 1936. The same currency on both sides returns the amount unrounded (12.345), and an unknown
    // code gives 0.
    const struct {
        const char* fExpression;
        double fValue;
    } cases[] = {
        {"Euro converter(100;\"DEM\";\"FRF\")", 335.39},
        {"Euro converter(1;\"EUR\";\"ITL\")", 1936},
        {"Euro converter(10;\"XXX\";\"EUR\")", 0},
        {"Euro converter(12.345;\"EUR\";\"EUR\")", 12.345},
        {"Euro converter(100;\"FRF\";\"EUR\")", 15.24},
        {"Euro converter(1;\"EUR\";\"DEM\")", 1.96},
        {"_8Z With feature(98901)", 1},
        {"_8Z With feature(\"WITH_DATA_ENCRYPT\")", 1},
        {"_8Z With feature(12345)", 0},
        {"Environment value(\"ab\";vV)", -1},
        {"Environment value(\"8thr\";vV)", 0},
        {"Environment value(\"cput\";vV)", -5551},
    };
    for (const auto& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vV:=7\nvR:=") + c.fExpression), 0) << c.fExpression;
        // The tolerance is far below a cent, so an unrounded conversion such as 1.95583 for 1.96
        // fails.
        EXPECT_NEAR(h.Real("vR"), c.fValue, 1e-9) << c.fExpression;
    }
    Harness h;
    // Both variables start at 7, so a 0 afterwards shows the command wrote them. For "cput" that
    // happens even though the result is the error number -5551.
    ASSERT_EQ(h.Run("vV:=7\nvR:=Environment value(\"cput\";vV)\nvW:=7\nvS:=Environment value(\"8thr\";vW)"), 0);
    EXPECT_EQ(h.Real("vV"), 0);
    EXPECT_EQ(h.Real("vW"), 0);   // a cooperative process
}

// The task counts the JSON objects (kind 0) or arrays (kind 1) it makes
// while monitored; a stop ends the counting, and the selectors read how many
// of each are alive.
TEST(EnvironmentCommands, JSONValuesMadeByTheMonitoredTaskAreCounted)
{
    Harness h;
    // The loop makes ten objects and the line after it one array. The object made after the stops
    // must not be counted, so the last stop still reads 10. Stopping with 7 answers the number of
    // arrays.
    ASSERT_EQ(h.Run("_8Z Start Monitoring JSON Values(0)\n_8Z Start Monitoring JSON Values(1)\n"
                    "For($i;1;10)\n$o:=Object new(\"a\";$i)\nEnd for\n$c:=New json array(1;2)\n"
                    "vObjects:=_8Z Stop Monitoring JSON Values(0)\nvArrays:=_8Z Stop Monitoring JSON Values(7)\n"
                    "$o:=Object new\nvAfter:=_8Z Stop Monitoring JSON Values(0)"),
              0);
    EXPECT_EQ(h.Real("vObjects"), 10);
    EXPECT_EQ(h.Real("vArrays"), 1);
    EXPECT_EQ(h.Real("vAfter"), 10);   // no longer counting

    // A start zeroes the counter of the task it monitors.
    ASSERT_EQ(h.Run("_8Z Start Monitoring JSON Values(0)\nvNone:=_8Z Stop Monitoring JSON Values(0)"), 0);
    EXPECT_EQ(h.Real("vNone"), 0);

    // Objects made by another task are not the monitored task's.
    VJSONValueCounts::StartMonitoring(VJSONValueCounts::kObjects, VTask::GetCurrentID() + 1000);
    {
        // This object is made by the current task while the counter watches another task number,
        // so the count stays at 0.
        VRefPtr<VJSONObject> elsewhere(new VJSONObject, false);
    }
    EXPECT_EQ(VJSONValueCounts::StopMonitoring(VJSONValueCounts::kObjects), 0);

    // Values made earlier in the process may still be alive, so the checks compare the figures
    // before and after instead of absolute numbers. The three objects and the array are held in
    // variables so that they are still alive at the second reading.
    ASSERT_EQ(h.Run("vR1:=Environment value(\"8jso\";vBefore)\nvR2:=Environment value(\"8jsa\";vArraysBefore)\n"
                    "vO1:=Object new\nvO2:=Object new\nvO3:=Object new\nvKept:=New json array\n"
                    "vR3:=Environment value(\"8jso\";vWith)\nvR4:=Environment value(\"8jsa\";vArraysWith)"),
              0);
    EXPECT_EQ(h.Real("vR1"), 0);
    EXPECT_EQ(h.Real("vR4"), 0);
    EXPECT_EQ(h.Real("vWith") - h.Real("vBefore"), 3);
    EXPECT_EQ(h.Real("vArraysWith") - h.Real("vArraysBefore"), 1);
}

// The user's folders under a home of the test's own: the preferences and
// start-up folders are created, the desktop, applications and documents only
// answered when they exist; the desktop comes from user-dirs.dirs.
TEST(EnvironmentCommands, SystemFoldersOfTheUser)
{
    // These variables can come from the user's session and would redirect the folders; they are
    // held for the whole test so that HOME and the file written below decide.
    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", nullptr);
    testsupport::ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    testsupport::ScopedEnv desktop("XDG_DESKTOP_DIR", nullptr);
    testsupport::ScopedEnv documents("XDG_DOCUMENTS_DIR", nullptr);
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder path after
    // the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "sysfoldersXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The trailing slash matches the form of the answers, which end with one.
    const std::string home = pattern + "/";
    testsupport::ScopedEnv homeFolder("HOME", pattern);
    ASSERT_EQ(::mkdir((home + ".config").c_str(), 0700), 0);
    {
        // The inner block closes the stream, so the file is complete on disk before the commands
        // read it.
        std::ofstream dirs(home + ".config/user-dirs.dirs");
        // The desktop is given twice: the later entry wins although it is indented, and its $HOME
        // is replaced by the home folder. The documents entry is relative on purpose.
        dirs << "# written by the test\nXDG_DESKTOP_DIR=\"/nowhere\"\n  XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                "XDG_DOCUMENTS_DIR=relative\n";
    }
    // The same lines run twice, first with the optional folders absent and then after they have
    // been created.
    const std::string run = "v2:=System folder(2)\nv3:=System folder(3)\nv15:=System folder(15)\n"
                            "v16:=System folder(16)\nv17:=System folder(17)\nv5:=System folder(5)";
    Harness h;
    ASSERT_EQ(h.Run(run), 0);
    EXPECT_EQ(h.Text("v2"), home + ".config/");
    // Nothing in the test made the autostart folder; the access check below shows that asking for
    // it did.
    EXPECT_EQ(h.Text("v3"), home + ".config/autostart/");
    EXPECT_EQ(::access((home + ".config/autostart").c_str(), F_OK), 0);
    EXPECT_EQ(h.Text("v15"), "");   // not created
    EXPECT_EQ(::access((home + "Bureau").c_str(), F_OK), -1);
    EXPECT_EQ(h.Text("v16"), "");
    EXPECT_EQ(h.Text("v17"), home);   // a relative entry counts as absent: home
    EXPECT_EQ(h.Text("v5"), "");

    ASSERT_EQ(::mkdir((home + "Bureau").c_str(), 0700), 0);
    const std::string data = home + "data";
    // Now the applications folder is looked for under XDG_DATA_HOME, and it is answered because it
    // was created before the second run.
    dataHome.Set(data.c_str());
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((data + "/applications").c_str(), 0700), 0);
    // The variable takes precedence over the entry of user-dirs.dirs, so folder 17 moves from the
    // home to the data folder.
    documents.Set(data.c_str());
    ASSERT_EQ(h.Run(run), 0);
    EXPECT_EQ(h.Text("v15"), home + "Bureau/");
    EXPECT_EQ(h.Text("v16"), data + "/applications/");
    EXPECT_EQ(h.Text("v17"), data + "/");

    // With an error code passed in, a failed removal does not throw and cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

TEST(EnvironmentCommands, MachineFoldersAndVersion)
{
    // Held in an optional so that the override can be ended in the middle of the test.
    std::optional<testsupport::ScopedEnv> tmp(std::in_place, "TMPDIR", "/var/tmp");
    Harness h;
    ASSERT_EQ(h.Run("vM:=Current machine\nvU:=Current machine owner\nvT:=Temporary folder\nvS0:=System folder\n"
                    "vS1:=System folder(1)\nvS9:=System folder(99)\nvV:=Application version\n"
                    "vVAll:=Application version(*)\nvB:=5\nvV1:=Application version(vB)\nvC:=5\n"
                    "vV2:=Application version(vC;*)\nvType:=Application type\nvVType:=Version type"),
              0);
    // TMPDIR is restored as soon as the commands have run, before Tool starts child processes that
    // would inherit it.
    tmp.reset();
    EXPECT_EQ(h.Text("vM"), Tool("hostname"));
    EXPECT_EQ(h.Text("vU"), Tool("id -un"));
    EXPECT_EQ(h.Text("vT"), "/var/tmp/");
    // Without a parameter the system folder is the root, and an unknown selector such as 99 gives
    // an empty text, not an error.
    EXPECT_EQ(h.Text("vS0"), "/");
    EXPECT_EQ(h.Text("vS1"), "/usr/share/fonts/");
    EXPECT_EQ(h.Text("vS9"), "");
    EXPECT_EQ(h.Text("vV"), "1802");
    // The star asks for the long form, which here ends with the same four digits as the short one.
    EXPECT_EQ(h.Text("vVAll"), "F0011802");
    EXPECT_EQ(h.Text("vV1"), "1802");
    // vB went in as 5, so the 0 was written by the command into the variable passed to it.
    EXPECT_EQ(h.Real("vB"), 0);
    EXPECT_EQ(h.Text("vV2"), "F0011802");
    EXPECT_EQ(h.Real("vType"), 1);
    EXPECT_EQ(h.Real("vVType"), 6);
}

TEST(EnvironmentCommands, SystemFormatsOfTheProcessLocale)
{
    // The expected separators and texts below are those of the "C" locale, so it has to be set
    // before the commands run.
    testsupport::ScopedEnv lang("LANG", "C");
    Harness h;
    struct Case {
        int fSelector;
        const char* fText;
        int fOK;
    };
    // The last case is an unknown selector: it replaces the "x" in vF with an empty text and sets
    // OK to 0, without a language error.
    const Case cases[] = {
        {0, ".", 1},  {1, ",", 1},  {2, "$", 1},   {13, "/", 1},  {14, ":", 1}, {15, "2", 1},
        {16, "1", 1}, {17, "3", 1}, {18, "AM", 1}, {19, "PM", 1}, {99, "", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(h.Run("vF:=\"x\"\nGet system format(" + std::to_string(c.fSelector) + ";vF)\nvOK:=OK"), 0);
        EXPECT_EQ(h.Text("vF"), c.fText) << c.fSelector;
        EXPECT_EQ(h.Real("vOK"), c.fOK) << c.fSelector;
    }
    // The short date pattern names the three fields.
    ASSERT_EQ(h.Run("vF:=\"\"\nGet system format(6;vF)"), 0);
    // Only the year letter is looked for, which leaves the field order and the separators open.
    EXPECT_NE(h.Text("vF").find('y'), std::string::npos) << h.Text("vF");
}

TEST(EnvironmentCommands, MemoryFiguresAndTheMemoryTest)
{
    Harness h;
    // The three arrays are parallel, one row per figure, so row 3 of the values is compared with
    // row 5: the physical memory must exceed what this process occupies.
    ASSERT_EQ(h.Run("Declare text array(aN;0)\nDeclare real array(aV;0)\nDeclare real array(aC;0)\n"
                    "Get memory statistics(1;aN;aV;aC)\nvN:=Array length(aN)\nvFirst:=aN{1}\nvPhys:=aV{3}\n"
                    "vRSS:=aV{5}\nvC:=Array length(aC)\nvO:=Test Mem(1000;64)\nvT:=Json stringify(vO)\n"
                    "vCompiled:=Compiled application"),
              0);
    EXPECT_EQ(h.Real("vN"), 8);
    EXPECT_EQ(h.Real("vC"), 8);
    EXPECT_EQ(h.Text("vFirst"), "cacheSize");
    EXPECT_GT(h.Real("vPhys"), h.Real("vRSS"));
    EXPECT_GT(h.Real("vRSS"), 0);
    EXPECT_NE(h.Text("vT").find("\"nbAllocs\":1000"), std::string::npos) << h.Text("vT");
    // The absence of this key goes with a test that reports all 1000 allocations.
    EXPECT_EQ(h.Text("vT").find("stoppedAt"), std::string::npos) << h.Text("vT");
    EXPECT_FALSE(h.Bool("vCompiled"));

    // Bit 16 adds the stacks of all tasks, their number as the count; mask
    // 0 gives nothing. A task of our own waits meanwhile, so there is one.
    auto* waiting = new VTask(nullptr, 512 * 1024, eTaskStylePreemptive, nullptr);
    // The task does nothing but poll for its end, so it stays alive during the statistics and
    // stops soon after Kill.
    waiting->SetRunFunction([](VTask* inTask) {
        while (!inTask->IsDying())
            VTask::Sleep(5);
        return 0;
    });
    ASSERT_TRUE(waiting->Run());
    // 17 is 16 + 1: the eight rows of mask 1 come first and the stacks add a ninth, which is why
    // the last element is read.
    ASSERT_EQ(h.Run("Get memory statistics(17;aN;aV;aC)\nvN:=Array length(aN)\nvLast:=aN{vN}\n"
                    "vStacks:=aV{vN}\nvTasks:=aC{vN}\nvC:=Array length(aC)\n"
                    "Get memory statistics(0;aN;aV;aC)\nvNone:=Array length(aN)+Array length(aV)+Array length(aC)"),
              0);
    EXPECT_EQ(h.Real("vN"), 9);
    EXPECT_EQ(h.Real("vC"), 9);
    EXPECT_EQ(h.Text("vLast"), "Size of stacks");
    EXPECT_GE(h.Real("vTasks"), 1);
    // The waiting task alone was given a stack of 512 * 1024 = 524288 bytes, so the total cannot
    // be smaller. Other tasks may add to it, hence a lower bound.
    EXPECT_GE(h.Real("vStacks"), 512 * 1024);
    // The arrays held nine rows from the previous call, so a total of 0 shows that mask 0 empties
    // them.
    EXPECT_EQ(h.Real("vNone"), 0);
    // The task is ended only after the figures were read, then waited for, and released last,
    // since WaitForDeath still uses the object.
    waiting->Kill();
    EXPECT_TRUE(waiting->WaitForDeath(10000));
    waiting->Release();
}
