// Plug-in bundles with real executables (the C11 test plug-ins of
// tests/plugins/tool, built into bundle folders): what loads and with which
// failure code, commands run from methods with their typed parameters and
// results, the global events in their order, the not-loaded error, and the
// callback entries the plug-ins call back through.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/gui/VMenu.h"
#include "platform/ipc/VTask.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/detail/V8ZPreparedCommand.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "security/VSecurityManager.h"
#include "values/LegacyForms.h"
#include "values/ProcessNumbers8Z.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// The test program's thread is the main task, as the application's is when
// it opens a database and sends the plug-ins their events.
class MainTask : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(VTaskMgr::Init()); }
};
const auto* sMainTask = ::testing::AddGlobalTestEnvironment(new MainTask);

const char* const kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleExecutable</key><string>%s</string>
<key>CFBundlePackageType</key><string>BNDL</string>
</dict></plist>
)";

class PluginLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "ovak-plugin-load-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = fs::path(tmpl);
        fs::create_directories(fRoot / "Plugins");
    }
    void TearDown() override
    {
        fList.reset();   // closes the executables before their files go
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // A built test bundle, copied into the Plugins folder.
    void Install(const std::string& inName, const std::string& inAs = "")
    {
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / (inName + ".bundle"),
                 fRoot / "Plugins" / ((inAs.empty() ? inName : inAs) + ".bundle"), fs::copy_options::recursive);
    }
    // A bundle written by the test: its manifest, its property list and,
    // when given, the bytes of its executable.
    void Write(const std::string& inName, const std::string& inManifest, const std::string& inPlist,
               const std::string* inExecutable)
    {
        const fs::path contents = fRoot / "Plugins" / (inName + ".bundle") / "Contents";
        fs::create_directories(contents / "Resources");
        fs::create_directories(contents / "Linux");
        std::ofstream(contents / "Resources" / "manifest.json") << inManifest;
        if (!inPlist.empty())
            std::ofstream(contents / "Info.plist") << inPlist;
        if (inExecutable != nullptr)
            std::ofstream(contents / "Linux" / inName) << *inExecutable;
    }
    static std::string Plist(const std::string& inExecutable)
    {
        char text[512];
        std::snprintf(text, sizeof text, kPlist, inExecutable.c_str());
        return text;
    }
    static std::string Manifest(const std::string& inName, int inID)
    {
        return "{\"name\":\"" + inName + "\",\"id\":" + std::to_string(inID) + ",\"commands\":[{\"syntax\":\"" +
               inName + "_Run\"}]}";
    }
    void Load()
    {
        fList = std::make_unique<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString((fRoot / "Plugins").string().c_str())), 3));
        fList->SetReady();
    }
    // An exported function of a loaded test plug-in, found in the very
    // object the list loaded.
    template <typename F>
    F Symbol(const std::string& inBundle, const char* inName)
    {
        // The executable keeps its name when the test installs a bundle
        // under another one.
        const fs::path linux = fRoot / "Plugins" / (inBundle + ".bundle") / "Contents" / "Linux";
        std::error_code ec;
        fs::directory_iterator files(linux, ec);
        if (ec || files == fs::directory_iterator())
            return nullptr;
        const fs::path file = files->path();
        void* handle = ::dlopen(file.string().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return nullptr;
        void* symbol = ::dlsym(handle, inName);
        ::dlclose(handle);
        return reinterpret_cast<F>(symbol);
    }
    std::string EventLog(const std::string& inBundle, const char* inFunction)
    {
        auto log = Symbol<const char* (*)()>(inBundle, inFunction);
        return log != nullptr ? log() : "(not loaded)";
    }

    fs::path fRoot;
    std::unique_ptr<V8ZLoadedPluginList> fList;
};

// What the preemptive process of the run-in-main test does and sees.
struct RunInMainWorker {
    const V8ZLoadedPluginList* fList = nullptr;
    int32_t fCommand = 0;
    std::atomic<bool> fPreemptive{false};
    std::atomic<int64_t> fAnswer{-99};
    std::atomic<bool> fDone{false};
};
RunInMainWorker sRunInMain;

void RunInMainBody(V8ZTaskConcrete*, IRefCountable*)
{
    const VTask* task = VTask::GetCurrent();
    sRunInMain.fPreemptive = task != nullptr && task->IsPreemptive() && !task->IsMain();
    int64_t slot = 0;
    if (mycallext(*sRunInMain.fList, nullptr, sRunInMain.fCommand, nullptr, 0, &slot, false))
        sRunInMain.fAnswer = int32_t(slot);
    sRunInMain.fDone = true;
}

void EndAtOnce(V8ZTaskConcrete*, IRefCountable*) {}

// Turns the scheduler and serves the main task's messages until the
// condition holds or about ten seconds have passed.
template <typename F>
bool TurnUntil(F inCondition)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (!inCondition() && VTaskMgr::GetMilliseconds() < deadline) {
        scanprocess(true, true);
        (void)VTask::ExecuteMessages();
    }
    return inCondition();
}

std::string Exported(const std::string& inFile)
{
    std::string out;
    const std::string command = "nm -D --defined-only '" + inFile + "' 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            out += line;
        (void)::pclose(pipe);
    }
    return out;
}

}   // namespace

// The built test plug-ins export what their bundles promise.
TEST_F(PluginLoading, TestExecutablesExportTheirEntryPoints)
{
    const struct {
        const char* fBundle;
        const char* fExported;
        const char* fAbsent;
    } cases[] = {{"TestPluginC", "EightZPackex", "EightZPack\n"},
                 {"LegacyPlugin", "EightZPack\n", "EightZPackex"},
                 {"NoEntryPlugin", "NE_Unrelated", "EightZPack"}};
    for (const auto& c : cases) {
        const std::string symbols =
            Exported(std::string(OVAK_TEST_BUNDLES) + "/" + c.fBundle + ".bundle/Contents/Linux/" + c.fBundle);
        EXPECT_NE(symbols.find(c.fExported), std::string::npos) << c.fBundle << ":\n" << symbols;
        EXPECT_EQ(symbols.find(c.fAbsent), std::string::npos) << c.fBundle << ":\n" << symbols;
    }
}

// Every bundle is listed in name order with its failure code; a bundle whose
// code does not load never stops the others.
TEST_F(PluginLoading, EachBundleIsListedWithItsFailureCode)
{
    Install("TestPluginC", "A_C");
    Install("LegacyPlugin");
    Install("NoEntryPlugin");
    const std::string text = "just text, not an object file";
    Write("Missing", Manifest("Missing", 13001), Plist("Missing"), nullptr);
    Write("NotElf", Manifest("NotElf", 13002), Plist("NotElf"), &text);
    Write("BadPlist", Manifest("BadPlist", 13003), "<plist><dict><key>CFBundleExecutable", &text);
    Write("NoPlist", Manifest("NoPlist", 13004), "", &text);
    // A property list may not lead the loader out of its bundle.
    Write("Escape", Manifest("Escape", 13005), Plist("../../../A_C.bundle/Contents/Linux/TestPluginC"), nullptr);
    Write("Zz_BadManifest", "{not json", Plist("Zz_BadManifest"), &text);
    Load();

    const struct {
        const char* fName;
        int fFailure;
        bool fEnabled;
        V8ZPlugin::PluginKind fKind;
        bool fExtended;
    } cases[] = {
        {"CTest", 0, true, V8ZPlugin::kPluginBundle, true},
        {"BadPlist", 1, false, V8ZPlugin::kPluginWithoutCode, false},
        {"Escape", 1, false, V8ZPlugin::kPluginWithoutCode, false},
        {"Legacy", 8, false, V8ZPlugin::kPluginBundle, false},
        {"Missing", 1, false, V8ZPlugin::kPluginWithoutCode, false},
        {"NoEntry", 1, false, V8ZPlugin::kPluginWithoutCode, false},
        {"NoPlist", 1, false, V8ZPlugin::kPluginWithoutCode, false},
        {"NotElf", 1, false, V8ZPlugin::kPluginWithoutCode, false},
    };
    ASSERT_EQ(fList->GetPluginCount(), int(std::size(cases))) << "the bundle without a manifest is skipped";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.fName);
        const V8ZPlugin* plugin = fList->GetNthPlugin(int32_t(i) + 1);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetName().ToStdString(), c.fName);
        EXPECT_EQ(plugin->GetFailureCode(), c.fFailure);
        EXPECT_EQ(plugin->IsEnabled(), c.fEnabled);
        EXPECT_EQ(plugin->GetKind(), c.fKind);
        EXPECT_EQ(plugin->HasExtendedEntry(), c.fExtended);
        EXPECT_EQ(plugin->GetEntryPoint() != nullptr, c.fKind == V8ZPlugin::kPluginBundle);
        VString message;
        plugin->GetFailureMessage(nullptr, message);
        EXPECT_EQ(message.ToStdString(), c.fEnabled ? "" : "ERR_PLUG_" + std::to_string(c.fFailure));
    }
    const V8ZPlugin* loaded = fList->GetNthPlugin(1);
    EXPECT_EQ(loaded->GetVersion().ToStdString(), "1.2");
    EXPECT_EQ(loaded->GetDisplayName().ToStdString(), "TestPluginC display");
    EXPECT_EQ(loaded->GetInfoText().ToStdString(), "Test plug-in");
    EXPECT_EQ(fList->GetNthPlugin(2)->GetDisplayName().ToStdString(), "BadPlist") << "no list: the name";

    // Only loaded plug-ins offer their external windows.
    const std::vector<const V8ZPluginCommand*> windows = fList->GetPluginsWithExternalWindow();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->fName.ToStdString(), "_CT Window");

    // The executables close with the list.
    fList.reset();
    EXPECT_EQ(Symbol<void*>("A_C", "EightZPackex"), nullptr);
}

// Methods call the commands of a loaded plug-in: parameters of every kind
// go in, the ones bound to variables come back changed, results come out.
TEST_F(PluginLoading, CommandsRunWithTypedParametersAndResults)
{
    Install("TestPluginC");
    Load();
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);   // the plug-in learns its callback entries
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    ASSERT_EQ(h.Run("vA:=CT_Add(41)\n"
                    "vI:=7\nvB:=0\nvL:=100\nv8:=1.25\nvN:=3\nvR:=2\nvH:=?01:00:00?\nvD:=!2020-03-04!\n"
                    "CT_Bump(vI;vB;vL;v8;vN;vR;vH;vD)\n"
                    "vHOK:=(vH=?01:01:00?)\nvDOK:=(vD=!2021-03-04!)\n"
                    "vS:=\"abc\"\nvT:=\"hello world\"\nvU:=\"été\"\nvLen:=CT_Texts(vS;vT;vU)\n"
                    "vHalf:=CT_Half(5)\nvThird:=CT_Third(10)\nvWord:=CT_Word(-4)\n"
                    "vTomorrow:=CT_Tomorrow(!2020-03-04!)\nvTOK:=(vTomorrow=!2020-03-05!)\n"
                    "vLater:=CT_Later(?01:00:00?)\nvLOK:=(vLater=?02:00:00?)\n"
                    "vValue:=41\nvByValue:=CT_Add(vValue+0)\n"),
              0);
    EXPECT_EQ(h.Real("vA"), 42);
    const struct {
        const char* fName;
        double fValue;
    } numbers[] = {{"vI", 8},      {"vB", 1},        {"vL", 101},          {"v8", 2.5},
                   {"vN", 6},      {"vR", 2.5},      {"vLen", 3 + 11 + 3}, {"vHalf", 2.5},
                   {"vWord", -12}, {"vByValue", 42}, {"vValue", 41}};
    for (const auto& n : numbers)
        EXPECT_DOUBLE_EQ(h.Real(n.fName), n.fValue) << n.fName;
    EXPECT_NEAR(h.Real("vThird"), 10.0 / 3, 1e-12);
    for (const char* flag : {"vHOK", "vDOK", "vTOK", "vLOK"})
        EXPECT_TRUE(h.Bool(flag)) << flag;
    EXPECT_EQ(h.Text("vS"), "ABC");
    EXPECT_EQ(h.Text("vT"), "HELLO WORLD");
    EXPECT_EQ(h.Text("vU"), "éTé") << "only ASCII letters change";

    // The plug-in calls back through the entries the init block gave it.
    ASSERT_EQ(h.Run("vP:=CT_Process\nvU:=CT_Callback(658;0)\nvC:=CT_Callback(154;1)"), 0);
    EXPECT_EQ(h.Real("vP"), processid()) << "the same number through both entries";
    EXPECT_EQ(h.Real("vU"), -1);
    EXPECT_EQ(h.Real("vC"), 0);

    // Missing parameters are empty values; extra ones are an error before
    // any call.
    EXPECT_EQ(h.Run("vA:=CT_Add"), 0);
    EXPECT_EQ(h.Real("vA"), 1);
    EXPECT_NE(h.Run("vA:=CT_Add(1;2)"), 0);
}

// A command of a plug-in that did not load raises the not-loaded error
// with its failure message; a quiet call raises nothing and calls nothing.
TEST_F(PluginLoading, APluginThatDidNotLoadRaisesTheNotLoadedError)
{
    Install("NoEntryPlugin");
    Install("LegacyPlugin");
    Load();
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    EXPECT_EQ(h.Run("vX:=NE_Run(1)"), -9949);
    EXPECT_EQ(h.Run("LG_Run"), -9949) << "a legacy-only entry point is not called";
    {
        StErrorMark mark;
        int64_t slot = 0;
        EXPECT_FALSE(mycallext(*fList, nullptr, 1, nullptr, 1, &slot, true));
        EXPECT_FALSE(mark.HasErrors()) << "a quiet call is silent";
        EXPECT_FALSE(mycallext(*fList, nullptr, 1, nullptr, 1, &slot, false));
        EXPECT_TRUE(mark.HasPushed(LanguageErrorCode(-9949)));
        mark.Drop();
    }
    EXPECT_EQ(EventLog("LegacyPlugin", "LG_GetEventLog"), "") << "no command reached it";
}

// A command found once keeps reaching its plug-in, from the list's row of
// the moment, when more plug-ins join the list and its rows move; a
// command without a plug-in is not prepared.
TEST_F(PluginLoading, APreparedCommandFollowsItsRowWhenPluginsJoin)
{
    Install("AreaPlugin");
    Load();
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    const int command = fList->FindPluginCommandByName(VString("%AP_Area"));
    ASSERT_GT(command, 0);
    auto idleCount = Symbol<int (*)()>("AreaPlugin", "AP_GetIdleCount");
    ASSERT_NE(idleCount, nullptr);
    const auto idle = [&](V8ZPreparedCommand& ioPrepared) {
        EightZEventRecord event{};
        event.what = areaIdle;
        int16_t rect[4] = {0, 0, 10, 10};
        int64_t privateData = 0;
        int32_t value = 0;
        EightZInlineString name{}, variable{};
        void* parameters[6] = {&event, rect, &variable, &privateData, &value, &name};
        int64_t result = -1;
        return ioPrepared.Call(nullptr, parameters, &result, true);
    };
    V8ZPreparedCommand prepared;
    ASSERT_TRUE(prepared.Prepare(*fList, command));
    EXPECT_TRUE(idle(prepared));
    EXPECT_EQ(idleCount(), 1);

    const V8ZPluginCommand* before = fList->GetCommand(command);
    const fs::path more = fRoot / "More";
    fs::create_directories(more);
    fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", more / "TestPluginC.bundle",
             fs::copy_options::recursive);
    ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString(more.string().c_str())), 3));
    ASSERT_NE(fList->GetCommand(command), before) << "the rows moved";
    ASSERT_TRUE(prepared.Prepare(*fList, command));
    EXPECT_EQ(prepared.GetRow(), fList->GetCommand(command));
    EXPECT_TRUE(idle(prepared));
    EXPECT_EQ(idleCount(), 2);

    EXPECT_FALSE(prepared.Prepare(*fList, 0));
    EXPECT_FALSE(prepared.Prepare(*fList, fList->GetPluginCommandCount() + 1));
}

// The global events reach the plug-ins in order: init first to last with
// the init block, de-init last to first; a plug-in with an entry point gets
// both even when it is disabled.
TEST_F(PluginLoading, GlobalEventsReachThePluginsInOrder)
{
    Install("TestPluginC", "A_C");
    Install("LegacyPlugin", "B_Legacy");
    Install("NoEntryPlugin", "C_NoEntry");
    Load();
    const V8ZPlugin* c = fList->GetNthPlugin(1);
    EXPECT_FALSE(c->fInitSent);
    EXPECT_EQ(callpacks(*fList, kPluginMsg_ProcessInit, 0, 5), -1) << "nothing before the init event";
    EXPECT_EQ(EventLog("A_C", "CT_GetEventLog"), "");

    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    EXPECT_EQ(EventLog("A_C", "CT_GetEventLog"), "-1:36/2/1") << "block size, block version, index";
    EXPECT_TRUE(c->fInitSent);
    EXPECT_TRUE(c->fVersion600 && c->fVersion650);
    EXPECT_FALSE(c->fVersion660 || c->fVersion1180);
    EXPECT_EQ(EventLog("B_Legacy", "LG_GetEventLog"), "-1 ");

    (void)callpacks(*fList, kPluginMsg_ProcessInit, 0, 7);
    (void)callpacks(*fList, kPluginMsg_ProcessDeInit, 0, 7);
    (void)callpacks(*fList, kPluginMsg_ClientDeInit, 0, 0);
    EXPECT_EQ(EventLog("A_C", "CT_GetEventLog"), "-1:36/2/1 -3:7 -4:7 -2");
    EXPECT_EQ(EventLog("B_Legacy", "LG_GetEventLog"), "-1 -2 ") << "disabled: only init and de-init";
}

// The version word a plug-in writes gives exactly the flags of its rules,
// whatever its other bits.
TEST_F(PluginLoading, TheVersionWordGivesTheFlagsOfItsRules)
{
    Install("TestPluginC");
    Load();
    V8ZPlugin* plugin = const_cast<V8ZPlugin*>(fList->GetNthPlugin(1));
    auto setWord = Symbol<void (*)(uint32_t)>("TestPluginC", "CT_SetVersionWord");
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(setWord, nullptr);
    struct Case {
        uint32_t fWord;
        bool f600, f650, f660, f1180;
        int32_t f1400;
        bool f1610;
    };
    const Case cases[] = {
        {0x0640, true, false, false, false, 0, false},      {0x0650, true, true, false, false, 0, false},
        {0x0660, true, true, true, false, 0, false},        {0x1175, true, true, true, false, 0, false},
        {0x11175, true, true, true, true, 0, false},        {0x1180, true, true, true, true, 0, false},
        {0x1400, true, true, true, true, 1, false},         {0x1610, true, true, true, true, 1, true},
        {0xABCD0000, false, false, false, false, 0, false}, {0x7FFF0650, true, true, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fWord));
        V8ZPlugin fresh;   // flags as a new plug-in has them
        plugin->fVersion1180 = fresh.fVersion1180;
        plugin->fVersion1400Ex = fresh.fVersion1400Ex;
        plugin->fVersion1610Ex = fresh.fVersion1610Ex;
        setWord(c.fWord);
        (void)CallOnePack(*fList, kPluginMsg_ClientInit, 1, 0);
        EXPECT_EQ(plugin->fVersion600, c.f600);
        EXPECT_EQ(plugin->fVersion650, c.f650);
        EXPECT_EQ(plugin->fVersion660, c.f660);
        EXPECT_EQ(plugin->fVersion1180, c.f1180);
        EXPECT_EQ(plugin->fVersion1400Ex, c.f1400);
        EXPECT_EQ(plugin->fVersion1610Ex, c.f1610);
    }
}

// The plug-in uses the application's services through the extended entry:
// handles, semaphores that the method's own commands see, and UUIDs.
TEST_F(PluginLoading, APluginUsesTheCallbackServices)
{
    Install("TestPluginC");
    Load();
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    ASSERT_EQ(h.Run("vHandle:=CT_Handles\n"
                    "vName:=\"plug-in lock\"\n"
                    "vTaken:=CT_Semaphore(vName;0;vE1)\nvSeen:=Check sema(vName)\n"
                    "vOwner:=CT_Semaphore(vName;2;vE2)\n"
                    "vCleared:=CT_Semaphore(vName;1;vE3)\nvGone:=Check sema(vName)\n"
                    "vBusy:=Take semaphore(vName)\nvMethodOwner:=CT_Semaphore(vName;2;vE4)\n"
                    "Release semaphore(vName)\nvFreeOwner:=CT_Semaphore(vName;2;vE5)\n"
                    "vU1:=\"................................\"\nvU2:=vU1\nCT_Uuid(vU1)\nCT_Uuid(vU2)"),
              0);
    EXPECT_EQ(h.Real("vHandle"), 100) << "allocated, resized with its bytes kept, disposed";
    EXPECT_EQ(h.Real("vTaken"), 0);
    EXPECT_TRUE(h.Bool("vSeen")) << "the method sees the plug-in's semaphore";
    EXPECT_GT(h.Real("vOwner"), 0);
    EXPECT_FALSE(h.Bool("vGone"));
    EXPECT_FALSE(h.Bool("vBusy")) << "the method took it";
    EXPECT_EQ(h.Real("vMethodOwner"), h.Real("vOwner")) << "the same process";
    EXPECT_EQ(h.Real("vFreeOwner"), 0);
    for (const char* error : {"vE1", "vE2", "vE3", "vE4", "vE5"})
        EXPECT_EQ(h.Real(error), 0) << error;
    const std::string u1 = h.Text("vU1"), u2 = h.Text("vU2");
    EXPECT_EQ(u1.size(), 32u);
    EXPECT_EQ(u1.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos) << u1;
    EXPECT_NE(u1, u2) << "each call makes a new one";
}

// A plug-in built by a project that saw only the SDK header loads and runs.
TEST_F(PluginLoading, APluginBuiltApartFromTheApplicationRuns)
{
    Install("SdkPlugin");
    Load();
    ASSERT_EQ(fList->GetPluginCount(), 1);
    EXPECT_TRUE(fList->GetNthPlugin(1)->IsEnabled()) << "package type 8ZCB, manifest in Contents";
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    ASSERT_EQ(h.Run("vX:=SDK_Twice(21)"), 0);
    EXPECT_EQ(h.Real("vX"), 42);
}

// The "ExtraTools" item lists the external windows of the loaded plug-ins
// (not those of a plug-in that did not load); a bar without it is left alone.
TEST_F(PluginLoading, TheExtraToolsMenuListsExternalWindows)
{
    Install("TestPluginC");
    Install("NoEntryPlugin");
    Load();
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
    VRefPtr<VMenu> tools = AdoptRef(new VMenu(VString("Tools")));
    tools->Append(VMenuItem(VString("Open"))).SetCommandID(VString("open"));
    tools->Append(VMenuItem(VString("Extra tools"))).SetCommandID(VString("ExtraTools"));
    bar->Append(tools.Get());

    EXPECT_EQ(plugins_BuildExtraToolsMenu(bar.Get(), fList.get()), 1);
    VMenu* menu = bar->GetMenuItemByCommandID(VString("ExtraTools"))->GetSubMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 2u);
    EXPECT_TRUE(menu->GetItem(0)->IsSeparator());
    EXPECT_EQ(menu->GetItem(1)->GetTitle().ToStdString(), "CT Window");
    EXPECT_EQ(menu->GetItem(1)->GetCommandID().ToStdString(), "ExtraTools__CT Window");

    // Unloading leaves an empty submenu.
    EXPECT_EQ(plugins_BuildExtraToolsMenu(bar.Get(), nullptr), 0);
    EXPECT_EQ(bar->GetMenuItemByCommandID(VString("ExtraTools"))->GetSubMenu()->GetCount(), 0u);

    VRefPtr<VMenuBar> plain = AdoptRef(new VMenuBar());
    plain->Append(tools.Get());
    tools->Remove(1);
    EXPECT_EQ(plugins_BuildExtraToolsMenu(plain.Get(), fList.get()), 0);
    EXPECT_EQ(tools->GetCount(), 1u);
}

// Bundles of the database's legacy folder are listed disabled with code 6,
// their commands parse and raise the not-loaded error; one the application
// folder already gave, or one without a manifest, is not listed again.
TEST_F(PluginLoading, LegacyBundlesAreListedDisabled)
{
    Install("TestPluginC");
    Load();
    const fs::path legacy = fRoot / "Win8ZX";
    const struct {
        const char* fBundle;
        const char* fManifest;
    } bundles[] = {
        {"Old", R"j({"name":"Old","id":13100,"commands":[{"syntax":"OLD_Run(&L):L"}]})j"},
        {"SameID", R"j({"name":"Other","id":12500,"commands":[{"syntax":"SAME_Run"}]})j"},
        {"SameName", R"j({"name":"Named","id":16000,"commands":[{"syntax":"N1_Run"}]})j"},
        {"SameName2", R"j({"name":"Named","id":16001,"commands":[{"syntax":"N2_Run"}]})j"},
        {"NoManifest", nullptr},
    };
    for (const auto& b : bundles) {
        fs::create_directories(legacy / b.fBundle / "Contents");
        if (b.fManifest != nullptr)
            std::ofstream(legacy / b.fBundle / "Contents" / "manifest.json") << b.fManifest;
    }
    const struct {
        const char* fBundle;
        bool fListed;
    } cases[] = {{"Old", true}, {"SameID", false}, {"SameName", true}, {"SameName2", false}, {"NoManifest", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TryToLoadDisabledPack(*fList, VFilePath(VString((legacy / c.fBundle).string().c_str())), 0, false),
                  c.fListed)
            << c.fBundle;
    ASSERT_EQ(fList->GetPluginCount(), 3);
    const V8ZPlugin* old = fList->GetNthPlugin(2);
    EXPECT_EQ(old->GetFailureCode(), 6);
    EXPECT_FALSE(old->IsEnabled());
    EXPECT_EQ(old->GetKind(), V8ZPlugin::kPluginFailed);
    EXPECT_EQ(old->GetLoadLevel(), 0);
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    EXPECT_EQ(h.Run("vX:=OLD_Run(1)"), -9949);
    EXPECT_TRUE(PackIsAlreadyLoaded(*fList, 13100, false, 3)) << "listed from a lower place";
    EXPECT_FALSE(PackIsAlreadyLoaded(*fList, 12500, false, 3)) << "same place";
    EXPECT_FALSE(PackIsAlreadyLoaded(*fList, 16000, false, 3)) << "from 15000 on, told apart by name";
}

// 663 runs the plug-in's procedure on the main task: directly when the
// main task calls, and for a preemptive process by a message that the main
// task serves while the process waits.
TEST_F(PluginLoading, RunInMainProcessFromAPreemptiveProcessRunsOnTheMainTask)
{
    Install("TestPluginC");
    Load();
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    const int32_t command = fList->FindPluginCommandByName(VString("CT_RunInMain"));
    ASSERT_GT(command, 0);
    auto ranHere = Symbol<int (*)()>("TestPluginC", "CT_MainProcedureRanHere");
    ASSERT_NE(ranHere, nullptr);

    int64_t slot = 0;
    ASSERT_TRUE(mycallext(*fList, nullptr, command, nullptr, 0, &slot, false));
    EXPECT_EQ(int32_t(slot), 2) << "the main task calls it directly";

    // The process services exist once a process was started.
    int32_t warm = 0;
    ASSERT_TRUE(New8ZTask(&EndAtOnce, 0, VString("warm"), 4, nullptr, nullptr, &warm));
    sRunInMain.fList = fList.get();
    sRunInMain.fCommand = command;
    const int32_t number =
        New8ZTask(&RunInMainBody, 0, VString("CT preemptive"), 4, uint32_t(kTaskOpt_Preemptive), nullptr, nullptr);
    ASSERT_GT(number, 0);
    ASSERT_TRUE(TurnUntil([] { return sRunInMain.fDone.load(); }));
    EXPECT_TRUE(sRunInMain.fPreemptive.load()) << "the caller is a preemptive process";
    EXPECT_EQ(sRunInMain.fAnswer.load(), 1) << "it ran, on another thread than the caller's";
    EXPECT_EQ(ranHere(), 1) << "on the main task's thread";
    EXPECT_TRUE(TurnUntil([] { return !HasActive8ZTasks(); }));
}

// 85 starts a process that runs the plug-in's procedure when the tag is
// MACH; any other tag gives a process that ends at once, with its number.
TEST_F(PluginLoading, APluginStartsProcessesThatRunItsCode)
{
    Install("TestPluginC");
    Load();
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    auto runs = Symbol<int (*)()>("TestPluginC", "CT_ProcessRuns");
    auto seen = Symbol<int32_t (*)()>("TestPluginC", "CT_ProcessNumber");
    ASSERT_NE(runs, nullptr);
    ASSERT_NE(seen, nullptr);
    const int before = runs();
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    ASSERT_EQ(h.Run("vRuns:=CT_NewProcess(1296122696;vE1)\nvEnds:=CT_NewProcess(1;vE2)"), 0);
    const int32_t running = int32_t(h.Real("vRuns"));
    const int32_t ending = int32_t(h.Real("vEnds"));
    // Both are numbers of started processes; they may be equal, as the
    // number of a process that ended is given again to the next one. Which
    // process ran the procedure is told by the runs it counted and the
    // number it saw.
    EXPECT_GT(running, 0);
    EXPECT_GT(ending, 0);
    EXPECT_EQ(h.Real("vE1"), 0);
    EXPECT_EQ(h.Real("vE2"), 0);
    EXPECT_TRUE(TurnUntil([&] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(runs(), before + 1) << "only the MACH process ran the procedure";
    EXPECT_EQ(seen(), running) << "in its own process";
    VString name;
    GetTaskName(running, name);
    EXPECT_EQ(name.ToStdString(), "CT worker");
}

// The environment word, Unicode comparisons and the user lists, as the
// plug-in reads them back.
TEST_F(PluginLoading, APluginReadsTheEnvironmentComparesTextsAndListsUsers)
{
    Install("TestPluginC");
    Load();
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    auto manager = AdoptRef(new VSecurityManager(false));
    ASSERT_TRUE(manager->_AddUser(1, VString("Designer"), VString(), 0));
    ASSERT_TRUE(manager->_AddUser(3, VString("Clerk"), VString(), 0));
    ASSERT_TRUE(manager->_AddUser(-3, VString("Operator"), VString(), 0));
    SetSecurityManager(manager.Get());
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    const int run = h.Run("vFlags:=0\nvName:=\"....\"\nvByte:=CT_Environment(vFlags;vName)\n"
                          "vSame:=CT_Compare(\"abc\";\"ABC\";0)\nvLess:=CT_Compare(\"abc\";\"abd\";0)\n"
                          "vMore:=CT_Compare(\"b\";\"a\";0)\nvLike:=CT_Compare(\"abcdef\";\"ab@\";1)\n"
                          "vUnlike:=CT_Compare(\"xbcdef\";\"ab@\";1)\n"
                          "vUsers:=\"..............................\"\nvFirst:=CT_Users(vUsers;vSecond)\n"
                          "vMe:=\"....\"\nCT_UserName(vMe)");
    SetSecurityManager(nullptr);
    ASSERT_EQ(run, 0);
    // Flag words stored big-endian: the low byte of the number comes last.
    const uint32_t stored = uint32_t(int32_t(h.Real("vFlags")));
    EXPECT_EQ(stored & 0xFFu, 0u);
    EXPECT_EQ(__builtin_bswap32(stored) & 0x40u, 0x40u);
    EXPECT_EQ(int32_t(h.Real("vByte")) & 0x10, 0x10) << "the handle slot's flag byte is its last";
    EXPECT_EQ(h.Real("vSame"), 0) << "case does not count";
    EXPECT_EQ(h.Real("vLess"), -1);
    EXPECT_EQ(h.Real("vMore"), 1);
    EXPECT_EQ(h.Real("vLike"), 0) << "the pattern matches";
    EXPECT_NE(h.Real("vUnlike"), 0);
    EXPECT_EQ(h.Real("vFirst"), 2);
    EXPECT_EQ(h.Real("vSecond"), 1);
    const std::string names = "Designer,Clerk,Operator";
    EXPECT_EQ(h.Text("vUsers"), names + std::string(30 - names.size(), '.'));
    EXPECT_EQ(h.Text("vMe"), "....") << "no host database: no current user name";
}

namespace {

// The server side of a remote client's opening, as much as plug-in loading
// asks of it: the request sent once the plug-ins are loaded.
class PluginsServer : public IV8ZServerConnector {
public:
    bool GetServerPortNumber(int32_t& outPort) override
    {
        outPort = 19813;
        return true;
    }
    void SetServerPortNumber(int32_t) override {}
    int32_t Connect(VDatabaseStartupParameters&, const VString&, VValueBag&, bool) override { return -1; }
    CDB8ZBase* OpenRemoteBase(const VUUID&, const VFolder*) override { return nullptr; }
    VError SendRequest(int16_t inKind, const void*, size_t) override
    {
        fRequests.push_back(inKind);
        return VE_OK;
    }
    std::vector<int16_t> fRequests;
};

bool sAllowMirrored = false;

}   // namespace

// A remote client's Plugins folder holds what its server mirrored: the
// plug-ins there run only when the installed policy allows it (none
// installed: never). Either way the server hears that loading is over.
TEST_F(PluginLoading, ARemoteClientRunsMirroredPluginsOnlyWhenAllowed)
{
    const fs::path package = fRoot / "Shop";
    fs::create_directories(package / "Project");
    std::ofstream(package / "Project" / "Shop.8ZProject") << "{}";
    fs::create_directories(package / "8Z" / "Plugins");
    fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", package / "8Z" / "Plugins" / "TestPluginC.bundle",
             fs::copy_options::recursive);
    VRefPtr<VFile> structure =
        AdoptRef(new VFile(VFilePath(VString((package / "Project" / "Shop.8ZProject").string().c_str()))));
    PluginsServer server;
    IV8ZServerConnector* saved = opening_GetServerConnector();
    opening_SetServerConnector(&server);
    const struct {
        const char* fWhat;
        MirroredCodePolicy fPolicy;
        bool fAllow;
        int32_t fPlugins;
    } cases[] = {
        {"no policy", nullptr, false, 0},
        {"a policy that refuses", [](V8ZDatabase_application&) { return sAllowMirrored; }, false, 0},
        {"a policy that allows", [](V8ZDatabase_application&) { return sAllowMirrored; }, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        VRefPtr<V8ZDatabase_application> database =
            AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, true, false));
        database->SetRemote(true);
        plugins_SetMirroredCodePolicy(c.fPolicy);
        sAllowMirrored = c.fAllow;
        server.fRequests.clear();
        EXPECT_TRUE(LoadPlugins(*database));
        const V8ZPluginList* list = database->GetPluginList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetPluginCount(), c.fPlugins);
        EXPECT_EQ(server.fRequests, std::vector<int16_t>{kRequest_PluginsLoaded});
        database->SetPluginList(nullptr);
    }
    plugins_SetMirroredCodePolicy(nullptr);
    opening_SetServerConnector(saved);
}
