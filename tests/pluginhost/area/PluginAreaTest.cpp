// Plug-in areas of a running form, played by the test driver headless: the
// area plug-in of tests/plugins/tool (a C11 bundle that logs every event
// record it receives and draws with cairo) sees, in order, its advanced
// initialisation, the focusable question, the selection and menus when it
// takes the focus, clicks, keys one per UTF-16 unit, the wheel, its updates,
// the editing actions, the deselection when the focus leaves and its end at
// closing; its answer to a click raises "onPluginArea" in the form method,
// and what it draws shows in the window. An area whose kind names no
// plug-in command is never called.
#include <gtest/gtest.h>

#include <cairo.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VLog.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONForm.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/menus/VMenuBarControllers.h"
#include "forms/actions/detail/V8ZActionCommands.h"
#include "platform/gui/VMenu.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "values/context/V8ZPointer.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "platform/core/VFileSystem.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VWindowServer.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "forms/objects/framed/detail/VFormObject_CPlugin.h"
#include "platform/webview/VWebAreaView.h"
#include "opening/windows/V8ZWindows.h"
#include "forms/drawing/detail/VCocoaWindowHelpers.h"
#include "platform/gui/VToolTip.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "pluginhost/windows/V8ZPluginExternalWindows.h"
#include "opening/windows/V8ZExternalWindows.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VApplicationDatabases.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "tests/support/VGuiDriver.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/support/PackedField.h"

using namespace ovak;
using namespace ovak_test;
namespace fs = std::filesystem;

namespace {

constexpr uint16_t kKeyTab = 48, kKeyEscape = 53;

void Pass(int inMs = 100)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
}

const char* kLogMethod = "vEvents:=vEvents+Form event.description+\":\"+Form event.objectName+\";\"";

// The area at 20,20 (200 by 100), an entry below it to take the focus
// away, and an area whose kind names no command.
const char* kAreaForm = R"({
  "method": "method.8Zm",
  "events": ["onPluginArea", "onClick"],
  "pages": [null, {"objects": {
    "area": {"type": "plugin", "pluginAreaKind": "%AP_Area", "dataSource": "vArea", "dropping": "custom",
             "left": 20, "top": 20, "width": 200, "height": 100, "events": ["onPluginArea", "onClick"]},
    "other": {"type": "input", "dataSource": "vOther", "left": 20, "top": 140, "width": 100, "height": 20},
    "lost": {"type": "plugin", "pluginAreaKind": "%NoSuchArea", "dataSource": "vLost",
             "left": 240, "top": 20, "width": 40, "height": 40}
  }}]
})";

class PluginAreaTest : public WindowsTest {
protected:
    // The form's plug-in area named "area".
    static VFormObject_Plugin* AreaOf(saisierec_runtime& inEntry)
    {
        for (VFormObject_runtime* object : inEntry.GetChain())
            if (object->GetName().EqualToStringRaw(VString("area")))
                return dynamic_cast<VFormObject_Plugin*>(object);
        return nullptr;
    }
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        plugins_InstallPluginAreas();
    }
    void SetUp() override
    {
        WindowsTest::SetUp();
        server.SetEventDispatcher(&fDispatcher);
        fEarlierHandlers = VI_Manager::sManager;
        VI_Manager::sManager = nullptr;
        std::string tmpl = (fs::temp_directory_path() / "ovak-plugin-area-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = fs::path(tmpl);
        fs::create_directories(fRoot / "Plugins");
        fs::create_directories(fRoot / "Project/Sources/Forms/Entry");
        std::ofstream(fRoot / "Project/Entry.8ZProject") << "{}";
        std::ofstream(fRoot / "Project/Sources/Forms/Entry/method.8Zm") << kLogMethod;
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "AreaPlugin.bundle", fRoot / "Plugins" / "AreaPlugin.bundle",
                 fs::copy_options::recursive);
        fList = std::make_shared<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString((fRoot / "Plugins").string().c_str())), 3));
        fList->SetReady();
        (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);   // the plug-in tells its interface version
        if (auto clear = Symbol<void (*)()>("AP_ClearEventLog"))
            clear();
    }
    void TearDown() override
    {
        fDatabase = nullptr;
        fList.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
        server.SetEventDispatcher(nullptr);
        VI_Manager::sManager = fEarlierHandlers;
        WindowsTest::TearDown();
    }
    template <typename F>
    F Symbol(const char* inName)
    {
        const fs::path file = fRoot / "Plugins/AreaPlugin.bundle/Contents/Linux/AreaPlugin";
        void* handle = ::dlopen(file.string().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return nullptr;
        void* symbol = ::dlsym(handle, inName);
        ::dlclose(handle);
        return reinterpret_cast<F>(symbol);
    }
    std::string EventLog()
    {
        auto log = Symbol<const char* (*)()>("AP_GetEventLog");
        return log != nullptr ? log() : "(not loaded)";
    }

    static void Body(V8ZTaskConcrete* inTask, IRefCountable*)
    {
        PluginAreaTest* self = sCurrent;
        interp_test::Harness h;
        EXPECT_EQ(h.Run("vEvents:=\"\"\nvArea:=0\nvOther:=\"\"\nvW1:=0\nvW2:=0"), 0);
        self->fDatabase = AdoptRef(new V8ZDatabase());
        V8ZDatabase* database = self->fDatabase.Get();
        database->SetPluginList(self->fList);
        VFile project(VFilePath(VString((self->fRoot / "Project/Entry.8ZProject").string().c_str())));
        EXPECT_TRUE(database->_Init_Project(&project));
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        (void)env.fNamespace->RegisterFileSystem(AdoptRef(
            VFileSystem::Create(VString("PROJECT"), VFilePath(VString((self->fRoot / "Project/").string().c_str())))));
        std::ofstream(self->fRoot / "Project/Sources/Forms/Entry/form.8ZForm") << self->fForm;
        VRefPtr<IFile> file = AdoptRef<IFile>(
            new VFile(VFilePath(VString((self->fRoot / "Project/Sources/Forms/Entry/form.8ZForm").string().c_str()))));
        VRefPtr<VJSONForm> form =
            AdoptRef(VJSONFormLoader::CreateForm(env, database, nullptr, file.Get(), VString("Entry"), nullptr));
        EXPECT_TRUE(form);
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        const V8ZLegacyRect rect{100, 100, 300, 420};
        VWindow w = NewWindowFromLanguage(stack.Get(), rect, 8, 0, false, VString("w"), VString(), false, false,
                                          nullptr, VWindow(), kNewWindowOpt_ShowAndSelect);
        VWindowServer::Get().MakeKey(w);
        self->fWindow = w;
        int32_t error = 0;
        (void)dialogue(&h.Context(), database, form.Get(), &error);
        self->fEvents = h.Text("vEvents");
        self->fArea = h.Real("vArea");
        self->fDone = true;
    }

    saisierec_runtime* OpenedEntry() const
    {
        auto* entry = fWindow.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(fWindow));
        return entry != nullptr && entry->GetIdlePasses() > 0 ? entry : nullptr;
    }

    void Run(const std::function<void(VGuiDriver&, VWindow, saisierec_runtime&)>& inPlay)
    {
        fDone = false;
        fWindow = VWindow();
        sCurrent = this;
        VGuiDriver driver;
        int32_t process = 0;
        ASSERT_TRUE(New8ZTask(&Body, 0, VString("area"), 4, nullptr, nullptr, &process));
        int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!fDone && OpenedEntry() == nullptr && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        if (saisierec_runtime* entry = OpenedEntry())
            inPlay(driver, fWindow, *entry);
        deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        if (HasActive8ZTasks() && !fWindow.IsNull())
            driver.Key(kKeyEscape, 0, VString(), fWindow);
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 5000)
            scanprocess(true, true);
        EXPECT_FALSE(HasActive8ZTasks());
    }

    static PluginAreaTest* sCurrent;
    V8ZEventDispatcher fDispatcher;
    VI_Manager* fEarlierHandlers = nullptr;
    fs::path fRoot;
    std::shared_ptr<V8ZLoadedPluginList> fList;
    VRefPtr<V8ZDatabase> fDatabase;
    std::string fForm = kAreaForm;
    std::atomic<bool> fDone{false};
    VWindow fWindow;
    std::string fEvents;
    double fArea = 0;
};

PluginAreaTest* PluginAreaTest::sCurrent = nullptr;

// The colour of a pixel of a PNG file as 0xRRGGBB, -1 when unreadable.
int64_t PixelOf(const fs::path& inFile, int inX, int inY)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inFile.c_str());
    int64_t colour = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && inX < cairo_image_surface_get_width(image) &&
        inY < cairo_image_surface_get_height(image)) {
        const unsigned char* row = cairo_image_surface_get_data(image) + inY * cairo_image_surface_get_stride(image);
        colour = *reinterpret_cast<const uint32_t*>(row + inX * 4) & 0xFFFFFF;
    }
    cairo_surface_destroy(image);
    return colour;
}

// Near enough: each channel within the tolerance.
bool Near(int64_t inColour, uint32_t inExpected, int inTolerance = 8)
{
    if (inColour < 0)
        return false;
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((inColour >> shift) & 0xFF) - int((inExpected >> shift) & 0xFF)) > inTolerance)
            return false;
    return true;
}

}   // namespace

TEST_F(PluginAreaTest, TheAreaPluginSeesItsLifeInOrderAndDrawsInTheWindow)
{
    const fs::path shot = fRoot / "area.png";
    std::string logAtOpen, logWhileFocused;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        logAtOpen = EventLog();
        d.Click(w, {50, 60});
        Pass();
        d.Type(VString("ab"), w);
        Pass();
        d.Wheel(w, {60, 60}, 0, 5);
        Pass();
        d.Wheel(w, {60, 60}, -3.7, 5);
        Pass();
        for (const char* action : {"undo", "cut", "copy", "paste", "clear", "selectAll", "redo"})
            EXPECT_TRUE(entry.IAH_InvokeAction(VString(action))) << action;
        VWindowServer::Get().Update(w);
        EXPECT_TRUE(VWindowServer::Get().TakeScreenshot(w, shot));
        logWhileFocused = EventLog();
        d.Key(kKeyTab, 0, VString("\t"), w);
        Pass();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    // Opened: the advanced initialisation record (version 0x0606, a dialog,
    // no native window headless) answered so that no classic event
    // follows, then the focusable question; the area answered 101 and, as
    // the first focusable object, takes the focus: selected, then menus.
    EXPECT_EQ(logAtOpen.substr(0, 27), "602:606:1:nowindow 20 21 40");
    // The click at 50,60 of the window, keys one event per typed unit
    // ('a' 97, 'b' 98) down and up, the wheel (vertical alone: 5 and no
    // shift; with a horizontal delta: -3 and the shift bit), the seven
    // editing actions in order.
    auto after = [](const std::string& inLog, const std::string& inFrom) {
        const size_t at = inLog.find(inFrom);
        return at == std::string::npos ? std::string() : inLog.substr(at);
    };
    std::string input = after(logWhileFocused, "1:50,60");
    // Updates may come between the events: only the input events are kept.
    std::string kept;
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find(' ', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string token = input.substr(start, end - start);
        if (token != "6")
            kept += (kept.empty() ? "" : " ") + token;
        start = end + 1;
    }
    EXPECT_EQ(kept, "1:50,60 2 3:97:0 4:97:0 3:98:0 4:98:0 39:5:0 39:-3:200 30 31 32 33 34 35 36");
    // Leaving: the deselection and the menus removed; closing: the end
    // with 130 last.
    const std::string log = EventLog();
    const std::string leaving = after(log, "22");
    EXPECT_EQ(leaving.substr(0, 5), "22 41");
    EXPECT_EQ(log.substr(log.size() - 6), "17:130");
    // The click's answer 301 ran "onPluginArea" once, in the form method
    // (the object has no method of its own); the keys and the wheel, whose
    // answers were 0, ran nothing.
    EXPECT_EQ(fEvents.substr(0, 18), "onPluginArea:area;") << fEvents;
    EXPECT_EQ(fEvents.find("onPluginArea", 18), std::string::npos) << fEvents;
    // The private value set at the initialisation went into the variable.
    EXPECT_EQ(fArea, 7);
    // The area painted blue with a white bar 20 wide for the two keys; the
    // area of the unknown kind draws nothing of the plug-in's.
    EXPECT_TRUE(Near(PixelOf(shot, 100, 100), 0x0000FF)) << std::hex << PixelOf(shot, 100, 100);
    EXPECT_TRUE(Near(PixelOf(shot, 25, 25), 0xFFFFFF)) << std::hex << PixelOf(shot, 25, 25);
    EXPECT_TRUE(Near(PixelOf(shot, 60, 25), 0x0000FF)) << std::hex << PixelOf(shot, 60, 25);
    EXPECT_FALSE(Near(PixelOf(shot, 260, 40), 0x0000FF)) << std::hex << PixelOf(shot, 260, 40);
}

// Keys carrying text go one event per UTF-16 unit, with the unit in bits
// 16 to 31 and whereH 1 while more follow (a character beyond the basic
// plane is two units); the answer is what the plug-in left in the last
// record (this one answers nothing, so its own unit comes back); an empty
// text sends nothing and answers 112.
TEST_F(PluginAreaTest, TypedTextReachesTheAreaOneEventPerUnit)
{
    struct Case {
        VString fText;
        const char* fLog;
        int32_t fResult;
    };
    const UniChar kSurrogates[] = {0xD83D, 0xDE00};
    const Case cases[] = {{VString("xyz"), "3:120:1 3:121:1 3:122:0", int32_t(uint32_t('z') << 16)},
                          {VString(kSurrogates, 2), "3:55357:1 3:56832:0", int32_t(uint32_t(0xDE00) << 16)},
                          {VString(), "", 112}};
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fLog);
            clear();
            const VKeyEvent key(kEventSub_KeyDown, w, 0, c.fText, 0, kModifier_TextInput);
            EXPECT_EQ(area->DoKey(key), c.fResult);
            EXPECT_EQ(EventLog(), c.fLog);
        }
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
}

// Hiding and showing the area tell the plug-in (86 with whereV 0, then 1);
// each synchronisation of the form's objects sends it 72; the states of
// the editing actions, while it has the focus, are the bits it answers.
TEST_F(PluginAreaTest, TheAreaHearsItIsHiddenShownSynchronisedAndAskedForItsActions)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        auto synchronized = Symbol<int (*)()>("AP_GetSynchronizeCount");
        ASSERT_TRUE(clear != nullptr && synchronized != nullptr);
        clear();
        area->SetHidden(true);
        area->SetHidden(false);
        EXPECT_EQ(EventLog(), "86:0 86:1");
        clear();
        const int before = synchronized();
        area->Synchronize();
        EXPECT_EQ(synchronized(), before + 1);
        ASSERT_TRUE(area->IsFocused());
        V8ZActionUIStateCollection states;
        for (const char* action : {"undo", "cut", "copy", "paste", "selectAll"})
            (void)states.Insert(VString(action));
        entry.IAH_GetActionsStatus(states);
        for (const char* action : {"undo", "cut", "copy", "paste", "selectAll"})
            EXPECT_EQ(states.GetActionState(VString(action)).IsEnabled(),
                      std::string(action) == "cut" || std::string(action) == "copy")
                << action;
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
}

// The editing actions' states a plug-in gives through 307 show in the
// running menus of its process: the Edit items follow the eight bits
// (undo, redo, cut, copy, paste, clear, select all, duplicate) at once.
// Given while the area answers the action states question, the bits are
// that answer, which the record left as it was would otherwise not give.
TEST_F(PluginAreaTest, TheEditActionsAPluginGivesShowInTheRunningMenus)
{
    V8ZActionManager::InstallNameQueries();
    const char* kActions[] = {"undo", "redo", "cut", "copy", "paste", "clear", "selectAll", "duplicate"};
    auto answer = Symbol<void (*)(int, int)>("AP_AnswerActionsBy307");
    ASSERT_NE(answer, nullptr);
    answer(0x91, 0x42);   // a click: undo, paste, duplicate; asked: redo, select all
    std::string clickLog;
    std::vector<bool> afterClick, asked;
    int32_t process = 0;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        process = getprocessid(w);
        VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
        VRefPtr<VMenu> edit = AdoptRef(new VMenu(VString("Edit")));
        for (const char* action : kActions)
            edit->Append(VMenuItem(VString(action), Get8ZCommmandFromAction(VString(action))));
        bar->Append(edit.Get());
        VTaskMenuBarController::ForProcess(process)->SetMenuBarWithoutModel(bar.Get());
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        d.Click(w, {60, 60}, kModifier_Shift);
        Pass();
        clickLog = EventLog();
        for (const char* action : kActions)
            afterClick.push_back(bar->FindItemByCommand(Get8ZCommmandFromAction(VString(action)))->IsEnabled());
        V8ZActionUIStateCollection states;
        for (const char* action : kActions)
            (void)states.Insert(VString(action));
        entry.IAH_GetActionsStatus(states);
        for (const char* action : kActions)
            asked.push_back(states.GetActionState(VString(action)).IsEnabled());
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    answer(0x91, -1);
    VTaskMenuBarController::ForgetProcess(process);
    EXPECT_NE(clickLog.find("1:60,60 307:0"), std::string::npos) << clickLog;
    EXPECT_EQ(afterClick, (std::vector<bool>{true, false, false, false, true, false, false, true}));
    EXPECT_EQ(asked, (std::vector<bool>{false, true, false, false, false, false, true, false}));
}

// Each call hands the plug-in the area's rectangle in the window, which
// the area keeps between calls: moved or resized, and with its form
// scrolled, the area hears that its rectangle changed (25) and the next
// call carries the new one.
TEST_F(PluginAreaTest, TheAreaHandsItsRectangleAfterAMoveAndAScroll)
{
    fForm = R"({"pages": [null, {"objects": {
      "area": {"type": "plugin", "pluginAreaKind": "%AP_Area", "dataSource": "vArea",
               "left": 20, "top": 20, "width": 200, "height": 100},
      "far": {"type": "input", "dataSource": "vOther", "left": 20, "top": 900, "width": 100, "height": 20}
    }}]})";
    std::vector<std::string> rects;
    std::string log;
    bool scrolled = false;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto last = Symbol<const char* (*)()>("AP_GetLastRect");
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_TRUE(last != nullptr && clear != nullptr);
        auto rect = [&] {
            area->MenuCommand(5);
            rects.push_back(last());
        };
        // The window shows the top of the form only: the form scrolls.
        VWindowServer::Get().ResizeTo(w, 320, 200);
        Pass();
        rect();
        rect();   // kept: the same again
        clear();
        (void)area->SetDesignRect(VRect{30, 40, 150, 60}, true, 0);
        rect();
        scrolled = entry.SetVerticalScroll(50, false, false);
        rect();
        (void)entry.SetVerticalScroll(0, false, false);
        rect();
        log = EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(rects, (std::vector<std::string>{"20,20,120,220", "20,20,120,220", "40,30,100,180", "-10,30,50,180",
                                               "40,30,100,180"}));
    EXPECT_EQ(log, "25 42:5 25 42:5 25 42:5");
}

// A plug-in makes the form it names (the second word of a record) fixed or
// resizable in one direction (394, 395): only a form that its process
// shows; any other address changes nothing.
TEST_F(PluginAreaTest, APluginMakesItsProcesssFormResizableOrFixed)
{
    auto set = Symbol<void (*)(int, const void*, int)>("AP_SetResizeForm");
    ASSERT_NE(set, nullptr);
    struct Step {
        const char* fKeys;
        bool fOwnForm;
        int fResizable;
        int fFixedWidth, fFixedHeight;
    };
    const Step steps[] = {
        {"hv", true, 0, 1, 1},   // both fixed
        {"h", true, 1, 0, 1},    // wide again
        {"v", false, 1, 0, 1},   // a stranger's address: nothing
    };
    std::vector<std::string> seen;
    std::string log;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_TRUE(clear != nullptr && entry.GetHeader() != nullptr);
        clear();
        int stranger[8] = {};
        for (const Step& step : steps) {
            set(1, step.fOwnForm ? static_cast<const void*>(static_cast<saisierec*>(&entry)) : stranger,
                step.fResizable);
            d.Type(VString(step.fKeys), w);
            Pass();
            seen.push_back(std::to_string(entry.GetHeader()->fixedWidth) + "," +
                           std::to_string(entry.GetHeader()->fixedHeight));
        }
        set(0, nullptr, 0);
        log = EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    for (size_t i = 0; i < std::size(steps) && i < seen.size(); ++i)
        EXPECT_EQ(seen[i], std::to_string(steps[i].fFixedWidth) + "," + std::to_string(steps[i].fFixedHeight))
            << steps[i].fKeys;
    EXPECT_NE(log.find("394:0"), std::string::npos) << log;
    EXPECT_NE(log.find("395:0"), std::string::npos) << log;
}

// 220 runs the About command the application installed, and nothing
// without one.
TEST_F(PluginAreaTest, TheAboutBoxServiceRunsTheAboutCommand)
{
    static int sShown = 0;
    sShown = 0;
    saisierec_runtime::SetAboutCommand([] { ++sShown; });
    parm block{};
    entreeexterne(cbAboutBox, &block);
    EXPECT_EQ(block.error, 0);
    EXPECT_EQ(sShown, 1);
    saisierec_runtime::SetAboutCommand(nullptr);
    entreeexterne(cbAboutBox, &block);
    EXPECT_EQ(sShown, 1);
}

// A duplicated area is a plug-in area of its own: it starts as its source
// did (the plug-in sees a second initialisation and gives the copy its
// own private value) and ends when the form closes.
TEST_F(PluginAreaTest, ADuplicatedAreaIsAPluginAreaThatStartsAsItsSourceDid)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        VDuplicateFromObjectParam params;
        params.fName = VString("areaCopy");
        params.fHasRect = true;
        params.fRect = VRect{20, 130, 100, 40};
        auto* copy = dynamic_cast<VFormObject_Plugin*>(area->Duplicate(params));
        ASSERT_NE(copy, nullptr) << "the copy is a plug-in area";
        EXPECT_TRUE(copy->IsInitialised());
        EXPECT_EQ(copy->GetCommand(), area->GetCommand());
        EXPECT_EQ(copy->GetPrivateData(), 7);
        EXPECT_EQ(EventLog().substr(0, 4), "602:") << EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    // Both areas ended with the form.
    const std::string log = EventLog();
    size_t ends = 0;
    for (size_t at = log.find("17:130"); at != std::string::npos; at = log.find("17:130", at + 1))
        ++ends;
    EXPECT_EQ(ends, 2u) << log;
}

// A full-screen run: the plug-in asks from its area (661 with 1); once the
// call has returned, a form holding only a copy of the area takes the
// window and the copy gets the events (no new initialisation: the same
// private value); the plug-in ends the run from the copy (661 with 0) and
// the form comes back with the focus on the area. The copy ends without
// the plug-in hearing it: one end at closing, the area's.
TEST_F(PluginAreaTest, AFullScreenRunHandsTheEventsToACopyAndGivesTheFocusBack)
{
    bool ran = false;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        area->MenuCommand(61);
        Pass();
        auto* running = dynamic_cast<saisierec_runtime*>(GetZFromWindow(w));
        ASSERT_NE(running, nullptr);
        ASSERT_NE(running, &entry) << "the full-screen form has the window";
        VFormObject_Plugin* copy = nullptr;
        for (VFormObject_runtime* object : running->GetChain())
            if (auto* found = dynamic_cast<VFormObject_Plugin*>(object))
                copy = found;
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsFullScreenCopy());
        EXPECT_EQ(copy->GetPrivateData(), area->GetPrivateData());
        d.Click(w, {300, 300});   // outside the area, inside the copy
        Pass();
        copy->MenuCommand(62);
        Pass();
        EXPECT_EQ(GetZFromWindow(w), &entry) << "the form is back";
        EXPECT_TRUE(area->IsFocused());
        ran = true;
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    ASSERT_TRUE(ran);
    const std::string log = EventLog();
    EXPECT_NE(log.find("42:61 661:0"), std::string::npos) << log;
    EXPECT_NE(log.find("1:300,300"), std::string::npos) << "the copy took the click: " << log;
    EXPECT_NE(log.find("42:62 661:0"), std::string::npos) << log;
    EXPECT_EQ(log.find("602"), std::string::npos) << "no new initialisation: " << log;
    size_t ends = 0;
    for (size_t at = log.find("17:130"); at != std::string::npos; at = log.find("17:130", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u) << log;
}

// Inside its own call the area learns its window's size (715) and has
// itself redrawn at once (714: another update follows); outside a call of
// the area the size stays cleared. The area tells what it took from its
// command (546), the plug-in turns its focus off and on (597) and has the
// form show its values again after the call (65).
TEST_F(PluginAreaTest, InsideItsCallTheAreaMeasuresItsWindowAndRedrawsAtOnce)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        area->MenuCommand(71);
        const VRect content = w.GetLocalContentRect();
        EXPECT_NE(EventLog().find("715:0,0," + std::to_string(int(content.height)) + "," +
                                  std::to_string(int(content.width))),
                  std::string::npos)
            << EventLog();
        clear();
        area->MenuCommand(72);
        EXPECT_NE(EventLog().find(" 6"), std::string::npos) << "drawn at once: " << EventLog();
        int16_t rect[4] = {5, 5, 5, 5};
        parm outside{};
        outside.handle = reinterpret_cast<void*>(intptr_t(area->GetPrivateData()));
        outside.value1 = int64_t(reinterpret_cast<intptr_t>(rect));
        entreeexterne(cbAreaWindowSize, &outside);
        EXPECT_EQ(rect[2], 0);
        EXPECT_EQ(rect[3], 0);
        // The area's pointer to its variable, as a legacy variable pointer
        // record naming it.
        clear();
        area->MenuCommand(73);
        EXPECT_NE(EventLog().find("545:0:1:vArea"), std::string::npos) << EventLog();
        // What the area took from its command: it draws with a native
        // context; a private value of no area answers -1 and zeros.
        clear();
        area->MenuCommand(74);
        EXPECT_NE(EventLog().find("546:0:"), std::string::npos) << EventLog();
        EXPECT_NE(EventLog().find(",1,"), std::string::npos) << "drawing mode 1: " << EventLog();
        parm noArea{};
        noArea.value2 = 7;
        noArea.handle = reinterpret_cast<void*>(intptr_t(-12345));
        entreeexterne(cbAreaCapabilities, &noArea);
        EXPECT_EQ(noArea.error, -1);
        EXPECT_EQ(testsupport::Unpacked(noArea.value2), 0);
        // The plug-in takes the focus from its area and gives it back.
        ASSERT_TRUE(area->IsFocusable());
        clear();
        area->MenuCommand(75);
        EXPECT_FALSE(area->IsFocusable());
        area->MenuCommand(76);
        EXPECT_TRUE(area->IsFocusable());
        EXPECT_NE(EventLog().find("597:0"), std::string::npos) << EventLog();
        parm flagNoArea{};
        flagNoArea.handle = noArea.handle;
        entreeexterne(cbAreaFlag, &flagNoArea);
        EXPECT_EQ(flagNoArea.error, -1);
        // Asked by the plug-in, the form shows its values again when the
        // call returns: the area hears the synchronisation; a call that
        // does not ask brings none.
        auto synchronized = Symbol<int (*)()>("AP_GetSynchronizeCount");
        ASSERT_NE(synchronized, nullptr);
        clear();
        area->MenuCommand(78);
        EXPECT_EQ(synchronized(), 0);
        area->MenuCommand(77);
        EXPECT_GT(synchronized(), 0);
        parm outsideRefresh{};
        entreeexterne(cbRequestFormRefresh, &outsideRefresh);   // outside a call: nothing to refresh
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
}

// The plug-in turns palette mode on (134) and sets it from a window kind
// (357: kinds 2 and 8 on, the other kinds up to 11 off, higher kinds leave
// it): a plain window made meanwhile floats, or opens as a document. Asked
// to (512) outside a list's display, the whole form of the call is drawn
// again, the area with it.
TEST_F(PluginAreaTest, ThePluginSetsPaletteModeAndHasItsFormRedrawn)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        const auto levelOfANewWindow = [] {
            VWindow made = VCocoaWindowHelpers::NewWindow(VRect{40, 40, 120, 80}, VString("made"), 8, kWindowLevel_None,
                                                          VWindow(), 0, processid());
            const WindowLevel level = GetWindowLevel(made);
            myDisposeWindow(made);
            return level;
        };
        clear();
        area->MenuCommand(80);
        EXPECT_NE(EventLog().find("134:0"), std::string::npos) << EventLog();
        EXPECT_EQ(levelOfANewWindow(), kWindowLevel_Floating);
        struct Case {
            int fKind;
            WindowLevel fExpected;
        };
        for (const Case& c :
             {Case{5, kWindowLevel_Document}, Case{8, kWindowLevel_Floating}, Case{12, kWindowLevel_Floating},
              Case{0, kWindowLevel_Document}, Case{2, kWindowLevel_Floating}, Case{11, kWindowLevel_Document}}) {
            SCOPED_TRACE(c.fKind);
            clear();
            area->MenuCommand(800 + c.fKind);
            EXPECT_NE(EventLog().find("357:0"), std::string::npos) << EventLog();
            EXPECT_EQ(levelOfANewWindow(), c.fExpected);
        }
        VWindowServer& windows = VWindowServer::Get();
        windows.Update(w);
        ASSERT_TRUE(windows.GetDirtyRegion(w).IsEmpty());
        clear();
        area->MenuCommand(81);
        EXPECT_NE(EventLog().find("512:0"), std::string::npos) << EventLog();
        // The area and the entry below it are both to be drawn again.
        const VRegion dirty = windows.GetDirtyRegion(w);
        EXPECT_TRUE(dirty.Contains(VPoint{30, 30}));
        EXPECT_TRUE(dirty.Contains(VPoint{30, 150}));
        windows.Update(w);
        EXPECT_NE(EventLog().find(" 6"), std::string::npos) << "the area drawn again: " << EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    SetNewWindowsArePalettes(false);
}

// A drag over the area: the plug-in is asked whether it takes it (80, the
// drop information carrying its private value), hears the drag enter and
// move (83 with 0 then 2, then 81) and the drop (82); a plug-in that
// answers "NO" is passed by.
TEST_F(PluginAreaTest, ADragOverTheAreaAsksThePluginAndTheDropReachesIt)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        auto refuse = Symbol<void (*)(int)>("AP_RefuseDrags");
        ASSERT_TRUE(clear != nullptr && refuse != nullptr);
        VRefPtr<VScrap> scrap = AdoptRef(new VScrap());
        (void)scrap->PutData(VString("public.utf8-plain-text"), "dragged", 7);
        const VPoint inside{60, 60}, outside{300, 300};
        // The drag is the test's: each move is posted to the form's process.
        auto over = [&](const VPoint& inAt) {
            entry.DragOver(inAt, *scrap);
            Pass(50);
        };
        clear();
        over(inside);
        over(inside);
        EXPECT_TRUE(area->GetDragAccepted());
        EXPECT_TRUE(area->GetIsShowDragHilite());
        over(outside);
        EXPECT_EQ(EventLog(), "80:7 83:0 81 83:2 81");
        clear();
        over(inside);
        EXPECT_TRUE(entry.DragDrop(inside, *scrap));
        Pass(50);
        EXPECT_EQ(EventLog(), "80:7 83:0 81 82:7");
        clear();
        refuse(1);
        over(inside);
        over(inside);
        EXPECT_FALSE(area->GetDragAccepted());
        (void)entry.DragDrop(inside, *scrap);
        Pass(50);
        EXPECT_EQ(EventLog(), "80:7") << "refused: passed by, no drop";
        refuse(0);
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
}

// A plug-in that sets its private value to -2 is left alone: the value's
// low 32 bits go into the variable, and every later event gets 4444 with
// no call, the end at closing included.
TEST_F(PluginAreaTest, APluginThatAsksToBeLeftAloneIsNeverCalledAgain)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        area->MenuCommand(5);
        area->MenuCommand(99);
        EXPECT_EQ(area->GetPrivateData(), -2);
        Event8ZRecord idle;
        EXPECT_FALSE(area->CallPlugin(idle, false));
        const uint64_t message = idle.message;
        EXPECT_EQ(message, 4444u);
        area->MenuCommand(6);
        d.Click(w, {50, 60});
        Pass();
        d.Key(kKeyTab, 0, VString("\t"), w);
        Pass();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_EQ(EventLog(), "42:5 42:99");
    EXPECT_EQ(fArea, -2);
}

// An area whose kind names no plug-in command gets 4444 for every event
// and is never called; it cannot take the focus. Its kind can be changed
// to one that names a command.
TEST_F(PluginAreaTest, AnAreaOfAnUnknownKindAnswers4444AndIsNeverCalled)
{
    bool checked = false;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* lost = nullptr;
        for (VFormObject_runtime* object : entry.GetChain())
            if (object->GetName().EqualToStringRaw(VString("lost")))
                lost = dynamic_cast<VFormObject_Plugin*>(object);
        ASSERT_NE(lost, nullptr);
        const std::string before = EventLog();
        for (int16_t what : {int16_t(areaMouseDown), int16_t(areaUpdate), int16_t(areaIsFocusable)}) {
            Event8ZRecord event;
            event.what = uint16_t(what);
            EXPECT_FALSE(lost->CallPlugin(event, false));
            const uint64_t message = event.message;   // a packed field: read by value
            EXPECT_EQ(message, 4444u);
        }
        EXPECT_FALSE(lost->IsFocusable());
        d.Click(w, {260, 40});
        Pass();
        EXPECT_EQ(EventLog().find("1:260"), std::string::npos);
        // A kind too long for the record keeps the old one; a kind that
        // names the area command makes the area callable.
        lost->SetExternalName(VString(std::string(300, 'x').c_str()));
        EXPECT_EQ(lost->GetExternalName().ToStdString(), "%NoSuchArea");
        lost->SetExternalName(VString("%AP_Area"));
        EXPECT_EQ(lost->GetExternalName().ToStdString(), "%AP_Area");
        Event8ZRecord idle;
        EXPECT_TRUE(lost->CallPlugin(idle, false));
        checked = true;
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_TRUE(checked);
}

namespace {

// A button whose method changes two variables the area watches.
const char* kWatchForm = R"({
  "method": "method.8Zm",
  "events": ["onPluginArea", "onClick"],
  "pages": [null, {"objects": {
    "area": {"type": "plugin", "pluginAreaKind": "%AP_Area", "dataSource": "vArea",
             "left": 20, "top": 20, "width": 200, "height": 100},
    "bump": {"type": "button", "text": "Bump", "left": 20, "top": 140, "width": 80, "height": 24, "focusable": false,
             "method": "ObjectMethods/bump.8Zm", "events": ["onClick"]}
  }}]
})";

}   // namespace

// Two variable notifiers the area registers are reported together, once,
// after a method changes both; a synchronisation with nothing changed
// reports nothing.
TEST_F(PluginAreaTest, NotifiersReportTheChangedVariablesInOneCall)
{
    fs::create_directories(fRoot / "Project/Sources/Forms/Entry/ObjectMethods");
    std::ofstream(fRoot / "Project/Sources/Forms/Entry/ObjectMethods/bump.8Zm") << "vW1:=vW1+1\nvW2:=vW2+1";
    fForm = kWatchForm;
    auto watch = Symbol<void (*)(const char*, int32_t, const char*, int32_t)>("AP_WatchVariables");
    ASSERT_NE(watch, nullptr);
    watch("vW1", 11, "vW2", 12);
    std::string afterClick, afterSync;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        EXPECT_EQ(EventLog().find("watch:refused"), std::string::npos) << EventLog();
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        d.Click(w, {40, 150});
        Pass();
        afterClick = EventLog();
        clear();
        if (VFormObject_Plugin* area = AreaOf(entry))
            area->Synchronize();
        afterSync = EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    const size_t first = afterClick.find("notify:7:11,12");
    EXPECT_NE(first, std::string::npos) << afterClick;
    EXPECT_EQ(afterClick.find("notify:", first + 1), std::string::npos) << "one call: " << afterClick;
    EXPECT_EQ(afterSync.find("notify:"), std::string::npos) << afterSync;
}

namespace {

// What the process of the external-window test saw.
struct ExternalWindowRun {
    std::atomic<bool> fDone{false};
    bool fOpened = false;
    int64_t fReference = 0;
    bool fFound = false;
    bool fFoundElsewhere = true;
    bool fUnknownKindRefused = false;
    bool fWindowNumbered = false;
    int fNativeWindows = 0;
    int16_t fCloseError = -99;
    bool fGoneAfterClose = false;
    int16_t fSecondCloseError = 0;
    std::string fTitle, fEmptyTitle;
    std::vector<std::string> fTools;
    bool fNoTool = false;
    std::string fSizes;
};
ExternalWindowRun sExternal;
V8ZDatabase* sExternalDatabase = nullptr;

void ExternalWindowBody(V8ZTaskConcrete*, IRefCountable*)
{
    interp_test::Harness h;
    V8ZPluginContext context(1, &h.Context());
    VFormObject_Plugin* area =
        addextwind(VString("%AP_Area"), V8ZLegacyRect{100, 100, 300, 400}, VString("Tools"), 8, 1, 0);
    sExternal.fOpened = area != nullptr;
    sExternal.fReference = area != nullptr ? area->GetPrivateData() : 0;
    if (area != nullptr) {
        // The window keeps the rectangle asked for, not the form's size.
        const VRect content = findextwindarea(processid(), int32_t(sExternal.fReference)).GetContentRect();
        sExternal.fSizes = std::to_string(int(content.width)) + "x" + std::to_string(int(content.height));
    }
    sExternal.fFound = !findextwindarea(processid(), int32_t(sExternal.fReference)).IsNull();
    sExternal.fFoundElsewhere = !findextwindarea(processid() + 1, int32_t(sExternal.fReference)).IsNull();
    sExternal.fUnknownKindRefused =
        addextwind(VString("%NoSuchArea"), V8ZLegacyRect{100, 100, 300, 400}, VString("None"), 8, 1, 0) == nullptr;
    // The plug-in retitles its window; an empty title leaves one space.
    const VWindow window = findextwindarea(processid(), int32_t(sExternal.fReference));
    for (const char16_t* title : {u"Palette", u""}) {
        parmex retitle{};
        retitle.shortBlock.handle = reinterpret_cast<void*>(intptr_t(sExternal.fReference));
        std::memcpy(retitle.uniName, title, std::char_traits<char16_t>::length(title) * 2);
        entreeexterneex(-cbSetWindowTitle, &retitle);
        (*title != 0 ? sExternal.fTitle : sExternal.fEmptyTitle) = window.GetTitle().ToStdString();
    }
    // Its native window: none headless; a stranger's number gets none too.
    for (const int32_t number : {Get8ZWindowID(window), int32_t(0x7FFF)}) {
        parm native{};
        native.handle = reinterpret_cast<void*>(intptr_t(number));
        native.value1 = 5;
        entreeexterne(-cbNativeWindow, &native);
        sExternal.fNativeWindows += native.error == 0 && native.handle == nullptr && native.value1 == 0 ? 1 : 0;
    }
    sExternal.fWindowNumbered = Get8ZWindowID(window) != 0;
    parm block{};
    block.handle = reinterpret_cast<void*>(intptr_t(sExternal.fReference));
    entreeexterne(-cbCloseExternalWindow, &block);
    sExternal.fCloseError = block.error;
    sExternal.fGoneAfterClose = findextwindarea(processid(), int32_t(sExternal.fReference)).IsNull();
    parm again{};
    again.handle = reinterpret_cast<void*>(intptr_t(sExternal.fReference));
    entreeexterne(-cbCloseExternalWindow, &again);
    sExternal.fSecondCloseError = again.error;
    // Tool windows of the area command (number 1) cascade; a number that
    // names no command opens none.
    (void)plugins_BuildExtraToolsMenu(nullptr, nullptr);
    for (int i = 0; i < 2; ++i)
        if (VFormObject_Plugin* tool = plugins_OpenToolWindow(1)) {
            const VWindow window = findextwindarea(processid(), int32_t(tool->GetPrivateData()));
            const VRect bounds = window.GetContentRect();
            sExternal.fTools.push_back(window.GetTitle().ToStdString() + "@" + std::to_string(int(bounds.x)) + "," +
                                       std::to_string(int(bounds.width)) + "x" + std::to_string(int(bounds.height)));
            parm close{};
            close.handle = reinterpret_cast<void*>(intptr_t(tool->GetPrivateData()));
            entreeexterne(-cbCloseExternalWindow, &close);
        }
    sExternal.fNoTool = plugins_OpenToolWindow(99) == nullptr;
    sExternal.fDone = true;
}

}   // namespace

// An external window holds one area of the plug-in's command: the private
// value the plug-in gives it at its initialisation is the window's
// reference, found from the same process only; selector 68 closes it and
// the area hears its end. A kind that names no command opens nothing.
TEST_F(PluginAreaTest, AnExternalWindowIsFoundByItsAreasPrivateValue)
{
    fDatabase = AdoptRef(new V8ZDatabase());
    fDatabase->SetPluginList(fList);
    sExternalDatabase = fDatabase.Get();
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return sExternalDatabase; };
    SetApplicationDatabaseHooks(hooks);
    sExternal.fDone = false;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&ExternalWindowBody, 0, VString("external"), 4, nullptr, nullptr, &process));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (!sExternal.fDone && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 5000)
        scanprocess(true, true);
    SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
    sExternalDatabase = nullptr;
    ASSERT_TRUE(sExternal.fDone);
    EXPECT_TRUE(sExternal.fOpened);
    EXPECT_EQ(sExternal.fReference, 7) << "the value the plug-in gave its area";
    EXPECT_TRUE(sExternal.fFound);
    EXPECT_FALSE(sExternal.fFoundElsewhere) << "another process does not see it";
    EXPECT_TRUE(sExternal.fUnknownKindRefused);
    EXPECT_TRUE(sExternal.fWindowNumbered);
    EXPECT_EQ(sExternal.fNativeWindows, 2);
    auto table = Symbol<int (*)()>("AP_GetLastInitTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table(), -1) << "an external window's area has no table";
    EXPECT_EQ(sExternal.fSizes, "300x200");
    EXPECT_EQ(sExternal.fTools.size(), 2u);
    if (sExternal.fTools.size() == 2) {
        EXPECT_EQ(sExternal.fTools[0].substr(0, sExternal.fTools[0].find('@')), "%AP_Area");
        const auto x = [](const std::string& inTool) {
            return std::stoi(inTool.substr(inTool.find('@') + 1, inTool.find(',') - inTool.find('@') - 1));
        };
        EXPECT_EQ(x(sExternal.fTools[1]) - x(sExternal.fTools[0]), 20) << "the second cascades";
        EXPECT_NE(sExternal.fTools[0].find(",350x220"), std::string::npos) << sExternal.fTools[0];
    }
    EXPECT_TRUE(sExternal.fNoTool);
    EXPECT_EQ(sExternal.fTitle, "Palette");
    EXPECT_EQ(sExternal.fEmptyTitle, " ");
    EXPECT_EQ(sExternal.fCloseError, 0);
    EXPECT_TRUE(sExternal.fGoneAfterClose);
    EXPECT_EQ(sExternal.fSecondCloseError, -1) << "no window of that reference is left";
    const std::string log = EventLog();
    EXPECT_NE(log.find("602:"), std::string::npos) << log;
    EXPECT_NE(log.find("17:130"), std::string::npos) << log;
}

// The mouse moving over the area is told with its window position, and a
// new size of the area with event 25.
TEST_F(PluginAreaTest, TheAreaHearsTheMouseMoveAndItsNewSize)
{
    std::string lastMove, resized;
    int moves = 0;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        (void)d.MouseMove(w, {60, 70});
        (void)d.MouseMove(w, {62, 72});
        Pass();
        auto count = Symbol<int (*)()>("AP_GetMoveCount");
        auto last = Symbol<const char* (*)()>("AP_GetLastMove");
        ASSERT_TRUE(count != nullptr && last != nullptr);
        moves = count();
        lastMove = last();
        clear();
        (void)area->SetDesignRect(VRect{20, 20, 240, 120}, true, 0);
        Pass();
        resized = EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_GE(moves, 1);
    EXPECT_EQ(lastMove, "62,72") << "the window position of the last move";
    EXPECT_NE(resized.find("25"), std::string::npos) << resized;
}

// A plug-in that declares an interface older than native drawing never has
// its areas drawn or called; the application's log says so, once however
// often its areas open.
TEST_F(PluginAreaTest, AnAreaOfAnOlderInterfaceIsLeftUncalledAndLoggedOnce)
{
    auto version = Symbol<void (*)(int)>("AP_SetInterfaceVersion");
    ASSERT_NE(version, nullptr);
    version(0x1180);
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    auto logger = AdoptRef(new VLogger);
    auto capture = AdoptRef(new VCaptureLogOutput);
    logger->AddOutput(capture.Get());
    static ILogger* sLogger = nullptr;
    sLogger = logger.Get();
    SetApplicationLoggerGetter([] { return sLogger; });
    std::string log;
    for (int opening = 0; opening < 2; ++opening)
        Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
            Pass();
            ASSERT_NE(AreaOf(entry), nullptr);
            if (auto clear = Symbol<void (*)()>("AP_ClearEventLog"))
                clear();
            (void)d.MouseDown(w, {50, 60});
            (void)d.MouseUp(w, {50, 60});
            Pass();
            log += EventLog();
            d.Key(kKeyEscape, 0, VString(), w);
            Pass();
        });
    SetApplicationLoggerGetter(nullptr);
    version(0x1400);
    EXPECT_EQ(log.find("1:50,60"), std::string::npos) << "the press reached the area: " << log;
    size_t notes = 0;
    for (const std::string& line : capture->GetLines())
        if (line.find("older than 0x1400") != std::string::npos && line.find("AreaPlugin") != std::string::npos)
            ++notes;
    EXPECT_EQ(notes, 1u);
}

// A plug-in of interface 0x1610 captures the mouse at a press on its area:
// the moves with the button down reach it wherever the mouse goes, so do
// the idle periods of the capture (message 1) and the release outside the
// area; the capture ends with the release.
TEST_F(PluginAreaTest, AnAreaThatCapturesTheMouseFollowsItOutside)
{
    auto version = Symbol<void (*)(int)>("AP_SetInterfaceVersion");
    ASSERT_NE(version, nullptr);
    version(0x1610);
    (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
    std::string log, lastMove;
    bool held = false, released = false;
    int captureIdles = 0, idlesAfter = -1;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->CapturesMouse());
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        auto idles = Symbol<int (*)()>("AP_GetCaptureIdleCount");
        auto last = Symbol<const char* (*)()>("AP_GetLastMove");
        ASSERT_TRUE(clear != nullptr && idles != nullptr && last != nullptr);
        clear();
        (void)d.MouseDown(w, {50, 60});
        Pass();
        held = entry.GetCapture() == area;
        (void)d.MouseMove(w, {280, 160});
        Pass();
        captureIdles = idles();
        lastMove = last();
        (void)d.MouseUp(w, {280, 160});
        Pass();
        released = entry.GetCapture() == nullptr;
        log = EventLog();
        const int before = idles();
        Pass();
        idlesAfter = idles() - before;
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    version(0x1400);
    EXPECT_TRUE(held);
    EXPECT_EQ(lastMove, "280,160") << "a move outside the area, in window coordinates";
    EXPECT_GE(captureIdles, 1);
    const size_t press = log.find("1:50,60");
    ASSERT_NE(press, std::string::npos) << log;
    EXPECT_NE((log.substr(press) + " ").find(" 2 "), std::string::npos) << "the release outside: " << log;
    EXPECT_TRUE(released);
    EXPECT_EQ(idlesAfter, 0) << "no capture idle once the button is up";
}

// A component area of kind "!webv" in a running form: the stand-in web
// viewer's frame takes the area's place, the focus a click gives the area,
// and the keys typed meanwhile; the form's editing actions act on the
// frame's text and show the viewer's states; Tab still moves the focus.
TEST_F(PluginAreaTest, AComponentAreaShowsTheViewersFrameAndTakesFocusAndKeys)
{
    fForm = R"({"method": "method.8Zm", "pages": [null, {"objects": {
      "web": {"type": "plugin", "pluginAreaKind": "!webv", "dataSource": "vArea",
              "left": 20, "top": 20, "width": 200, "height": 100},
      "other": {"type": "input", "dataSource": "vOther", "left": 20, "top": 140, "width": 100, "height": 20}
    }}]})";
    std::string typed;
    VRect frame;
    bool attached = false, focused = false, copyBefore = true, copyAfter = false, selectAll = false, left = true;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_CPlugin* area = nullptr;
        for (VFormObject_runtime* object : entry.GetChain())
            if (object->GetName().EqualToStringRaw(VString("web")))
                area = dynamic_cast<VFormObject_CPlugin*>(object);
        ASSERT_NE(area, nullptr);
        auto* viewer = dynamic_cast<VHeadlessWebView*>(area->GetViewer());
        ASSERT_NE(viewer, nullptr);
        attached = viewer->IsAttached();
        frame = viewer->GetFrameRect();
        d.Click(w, {60, 60});
        Pass();
        focused = area->IsFocused() && viewer->FrameHasFocus();
        d.Type(VString("hi"), w);
        Pass();
        typed = viewer->GetTypedText();
        auto enabled = [&](const char* inAction) {
            V8ZActionUIStateCollection states;
            (void)states.Insert(VString(inAction));
            entry.IAH_GetActionsStatus(states);
            return states.GetActionState(VString(inAction)).IsEnabled();
        };
        copyBefore = enabled("copy");
        selectAll = enabled("selectAll");
        EXPECT_TRUE(entry.IAH_InvokeAction(VString("selectAll")));
        copyAfter = enabled("copy");
        d.Key(kKeyTab, 0, VString("\t"), w);
        Pass();
        left = viewer->FrameHasFocus();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_TRUE(attached);
    EXPECT_EQ(frame, (VRect{20, 20, 200, 100}));
    EXPECT_TRUE(focused);
    EXPECT_EQ(typed, "hi");
    EXPECT_FALSE(copyBefore) << "nothing selected yet";
    EXPECT_TRUE(selectAll);
    EXPECT_TRUE(copyAfter);
    EXPECT_FALSE(left) << "Tab took the focus to the entry";
}

// During its events the plug-in reads the key under way (616: its
// character, its option, control and shift bits and its legacy code; none
// outside a key event), sets an option of its area (718, answered -1 as
// plug-ins expect) and finds the form's web area by name (653: -3 for
// another object, -2 for no object).
TEST_F(PluginAreaTest, APluginReadsTheKeySetsItsOptionAndFindsTheWebArea)
{
    fForm = R"({"method": "method.8Zm", "pages": [null, {"objects": {
      "area": {"type": "plugin", "pluginAreaKind": "%AP_Area", "dataSource": "vArea",
               "left": 20, "top": 20, "width": 200, "height": 100},
      "web": {"type": "webArea", "left": 240, "top": 20, "width": 60, "height": 60}
    }}]})";
    std::string keys[2], log;
    bool option = false;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto last = Symbol<const char* (*)()>("AP_GetLastKeyService");
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_TRUE(last != nullptr && clear != nullptr);
        (void)area->DoKey(VKeyEvent(kEventSub_KeyDown, w, 0, VString("e"), 14, kModifier_TextInput | kModifier_Shift));
        keys[0] = last();
        (void)area->DoKey(VKeyEvent(kEventSub_KeyDown, w, 0, VString(), 123, kModifier_Option | kModifier_Control));
        keys[1] = last();
        clear();
        area->MenuCommand(78);
        option = area->GetAreaOption();
        area->MenuCommand(79);
        log = EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_EQ(keys[0], "101:0,0,1:-1:1") << "e with shift: no legacy code";
    EXPECT_EQ(keys[1], "0:1,1,0:142:1") << "the left arrow with option and control";
    auto outside = std::make_unique<parmex>();
    outside->shortBlock.flagA = 7;
    entreeexterneex(cbAreaKeyEvent, outside.get());
    EXPECT_EQ(outside->shortBlock.flagA, 0) << "no area event under way";
    EXPECT_TRUE(option);
    EXPECT_EQ(log, "42:78 718:-1 42:79 653:0:ref 653:-3:none 653:-2:none");
}

// A drag from one area to another with the mouse: the plug-in of the
// pressed area starts it (180), hears that it starts once the mouse moves
// (85); the area under the mouse is asked and follows the drag (80, 83, 81)
// and receives the drop (82); the pressed area hears no release.
TEST_F(PluginAreaTest, ADragFromOneAreaDropsOnAnother)
{
    fForm = R"({"method": "method.8Zm", "pages": [null, {"objects": {
      "from": {"type": "plugin", "pluginAreaKind": "%AP_Area", "dataSource": "vArea", "dragging": "custom",
               "left": 20, "top": 20, "width": 100, "height": 100},
      "to": {"type": "plugin", "pluginAreaKind": "%AP_Area", "dataSource": "vOther", "dropping": "custom",
             "left": 200, "top": 20, "width": 100, "height": 100}
    }}]})";
    std::string log;
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime&) {
        Pass();
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        ASSERT_NE(clear, nullptr);
        clear();
        // The form's process follows the mouse between the steps.
        (void)d.MouseDown(w, {60, 60}, kModifier_Option);
        Pass();
        for (const double x : {90.0, 150.0, 220.0, 250.0}) {
            const VRect content = w.GetContentRect();
            VWindowServer::Get().SetMouse(VPoint{content.x + x, content.y + 60}, true);
            Pass(60);
        }
        (void)d.MouseUp(w, {250, 60}, kModifier_Option);
        Pass();
        log = EventLog();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    std::string kept;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find(' ', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string token = log.substr(start, end - start);
        if (token != "6")
            kept += (kept.empty() ? "" : " ") + token;
        start = end + 1;
    }
    // The press asks for the drag (180 answers 0); the drag starts once
    // the mouse has moved (85); the other area takes it and its drop.
    EXPECT_EQ(kept.substr(0, 18), "1:60,60 180:0 85 8") << kept;
    EXPECT_NE(kept.find("80:7"), std::string::npos) << kept;
    EXPECT_NE(kept.find("82:7"), std::string::npos) << kept;
    EXPECT_EQ(kept.find(" 2 "), std::string::npos) << "no release for the source: " << kept;
    EXPECT_EQ((kept + " ").find(" 2 "), std::string::npos) << kept;
}

// Under a private Xvfb (skipped without it) the form's window is a real
// window: the area's initialisation record carries a native window, 161
// gives the window's X11 id for its number, and the plug-in's cairo
// drawing reaches the window.
TEST_F(PluginAreaTest, OnARealDisplayTheAreaKnowsItsWindowAndDrawsInIt)
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    // One display for the program, stopped at its end: the toolkit stays
    // connected to the first display it opened.
    static xvfb::Server sDisplay;
    static const bool sStarted = sDisplay.Start();
    ASSERT_TRUE(sStarted);
    ::setenv("DISPLAY", sDisplay.GetDisplay().c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    SetPreferredWindowBackend(EWindowBackendKind::kGtk);
    server.Reset();
    struct Headless {
        ~Headless()
        {
            SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
            VWindowServer::Get().Reset();
        }
    } headless;
    ASSERT_TRUE(server.IsOnDisplay());
    server.SetEventDispatcher(&fDispatcher);
    std::string logAtOpen;
    uint64_t xid = 0, native = 1;
    int64_t blue = -1;
    const fs::path shot = fRoot / "real.png";
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime&) {
        for (int i = 0; i < 50 && GetGtkWindowXID(w) == 0; ++i) {
            (void)server.ServePlatformEvents();
            Pass(20);
        }
        logAtOpen = EventLog();
        xid = GetGtkWindowXID(w);
        parm block{};
        block.handle = reinterpret_cast<void*>(intptr_t(Get8ZWindowID(w)));
        entreeexterne(-cbNativeWindow, &block);
        native = uint64_t(reinterpret_cast<uintptr_t>(block.handle));
        // The window painted on the display, then read back.
        const uint64_t painted = GetGtkPaintCount();
        server.Update(w);
        for (int i = 0; i < 100 && GetGtkPaintCount() == painted; ++i) {
            (void)server.ServePlatformEvents();
            SyncGtkDisplay();
            Pass(20);
        }
        if (server.TakeScreenshot(w, shot))
            blue = PixelOf(shot, 100, 100);
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_NE(xid, 0u);
    EXPECT_EQ(native, xid);
    EXPECT_EQ(logAtOpen.substr(0, 16), "602:606:1:window") << logAtOpen;
    EXPECT_TRUE(Near(blue, 0x0000FF)) << std::hex << blue;
}

namespace {

// The strings of a text array cell, joined with commas.
std::string JoinTextArray(const champvar_template<256>& inCell)
{
    std::string joined;
    for (int32_t i = 1; i <= cv_ArrayCount(inCell); ++i) {
        champvar_template<256> element;
        bool owns = false;
        VString text;
        if (GetArrayCVElem(&inCell, i, 0, &element, &owns, false) != 0 || !CVToString(element, text))
            return "?";
        joined += (i > 1 ? "," : "") + text.ToStdString();
    }
    return joined;
}

}   // namespace

// A plug-in that sets its drop signatures takes a drag from the form only
// when the drag carries one of them and a content kind it accepts; during
// the question it reads the drag's pasteboard, content and action, and sets
// the action (in the low two bits) and its own kept action.
TEST_F(PluginAreaTest, APluginsDropSignaturesDecideWhichDragsItTakes)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime& entry) {
        Pass();
        VFormObject_Plugin* area = AreaOf(entry);
        ASSERT_NE(area, nullptr);
        auto clear = Symbol<void (*)()>("AP_ClearEventLog");
        auto use = Symbol<void (*)(void*, void*, void*)>("AP_UseDragServices");
        ASSERT_TRUE(clear != nullptr && use != nullptr);
        VDragDropSettings* settings = area->GetAreaDragSettings(true);
        ASSERT_NE(settings, nullptr);
        settings->fAcceptedContent = 4;
        const VPoint inside{60, 60}, outside{300, 300};
        struct Case {
            const char* fDragged;   // the signature the drag carries
            uint32_t fContent;      // and its content kinds
            bool fTaken;
        };
        const Case cases[] = {
            {"org.test.card", 4, true},
            {"org.test.other", 4, false},   // no matching signature
            {"org.test.card", 8, false},    // a content kind the area refuses
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fDragged) + " " + std::to_string(c.fContent));
            // The drag's source reference carries the signature.
            settings->ClearDragSignatures();
            settings->AddDragSignature(VString(c.fDragged));
            VRefPtr<VScrap> scrap = AdoptRef(new VScrap());
            (void)scrap->PutData(VString("public.utf8-plain-text"), "dragged", 7);
            WriteDragSourceObjectReference(inside, scrap.Get(), area, 0, c.fContent);
            champvar_template<256> drop{}, readBack{}, content{};
            ASSERT_EQ(NewStrUnicodeArray(&drop, 0), 0);
            ASSERT_EQ(AddStringToArray(&drop, VString("org.test.photo")), 0);
            ASSERT_EQ(AddStringToArray(&drop, VString("org.test.card")), 0);
            use(&drop, &readBack, &content);
            clear();
            entry.DragOver(inside, *scrap);
            Pass(50);
            const std::string log = EventLog();
            EXPECT_EQ(area->GetDragAccepted(), c.fTaken) << log;
            EXPECT_NE(log.find(std::string("540:0 541:0 543:0:1 544:") + (c.fTaken ? "1" : "0") +
                               " 631:0:text 632:0:" + std::to_string(c.fContent) + " 633:2 634:0 633:1 631:-1:null"),
                      std::string::npos)
                << log;
            EXPECT_EQ(JoinTextArray(readBack), "org.test.photo,org.test.card");
            EXPECT_EQ(JoinTextArray(content), c.fDragged);
            EXPECT_EQ(settings->fDragAction, 1);
            use(nullptr, nullptr, nullptr);
            entry.DragOver(outside, *scrap);
            Pass(50);
            effcv(&drop);
            effcv(&readBack);
            effcv(&content);
        }
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
}

// The drop information of a drop from outside the application: no source
// (element and process -1, a nil pointer), the offsets equal to the drop
// point, the target element as given; no target, no target process.
// A plug-in finds the process of the frontmost window and has that
// process's forms called: the form method hears its outside call. A handle
// given names the null window, which has no process.
TEST_F(PluginAreaTest, APluginCallsTheFormsOfTheFrontWindowsProcess)
{
    const std::string events = "\"events\": [\"onPluginArea\", \"onClick\"],";
    fForm.replace(fForm.find(events), events.size(), "\"events\": [\"onPluginArea\", \"onOutsideCall\"],");
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime&) {
        Pass();
        parm front{};
        entreeexterne(cbWindowProcess, &front);
        EXPECT_EQ(testsupport::Unpacked(front.value1), getprocessid(w)) << "the form's process";
        parm document{};
        document.value2 = 1;
        entreeexterne(cbWindowProcess, &document);
        EXPECT_EQ(testsupport::Unpacked(document.value1), testsupport::Unpacked(front.value1));
        parm null{};
        null.handle = &null;
        entreeexterne(cbWindowProcess, &null);
        EXPECT_EQ(testsupport::Unpacked(null.value1), 0);
        EXPECT_EQ(testsupport::Unpacked(null.handle), &null);

        parm call{};
        call.value1 = front.value1;
        entreeexterne(cbCallForms, &call);
        Pass();
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
    EXPECT_NE(fEvents.find("onOutsideCall:;"), std::string::npos) << fEvents;
}

// A plug-in's help tip over a rectangle of the form's window shows under
// the rectangle's left corner, or at the point it gives, in the screen's
// coordinates; the short form takes its text from name or shortString, the
// extended one from uniText; an empty text hides the tip.
TEST_F(PluginAreaTest, APluginShowsHelpTipsOverItsWindow)
{
    Run([&](VGuiDriver& d, VWindow w, saisierec_runtime&) {
        Pass();
        VToolTipManager& tips = VToolTipManager::Get();
        int16_t classic[4] = {20, 10, 40, 90};   // top, left, bottom, right
        auto pascal = [](unsigned char* outPascal, const char* inText) {
            outPascal[0] = uint8_t(std::strlen(inText));
            std::memcpy(outPascal + 1, inText, outPascal[0]);
        };
        parm named{};
        named.value1 = int64_t(reinterpret_cast<intptr_t>(classic));
        named.longValue = 0x54495053;   // TIPS: the text is in name
        pascal(named.name, "From name");
        pascal(named.shortString, "Not this");
        entreeexterne(cbCreateTip, &named);
        EXPECT_TRUE(tips.IsShown());
        EXPECT_EQ(tips.GetText().ToStdString(), "From name");
        const VPoint under = w.LocalToGlobal(VPoint{10, 40});
        EXPECT_EQ(tips.GetPosition().x, under.x);
        EXPECT_EQ(tips.GetPosition().y, under.y);

        parm placed{};
        placed.value1 = named.value1;
        placed.value2 = 0x57484552;   // WHER: at the point given
        placed.value3 = 55;
        placed.value4 = 66;
        pascal(placed.shortString, "At a point");
        entreeexterne(cbCreateTip, &placed);
        EXPECT_EQ(tips.GetText().ToStdString(), "At a point");
        const VPoint given = w.LocalToGlobal(VPoint{55, 66});
        EXPECT_EQ(tips.GetPosition().x, given.x);
        EXPECT_EQ(tips.GetPosition().y, given.y);

        auto wide = std::make_unique<parmex>();
        std::memset(wide.get(), 0, sizeof *wide);
        const VString text("Caf\xC3\xA9");
        wide->uniText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(text.GetCPointer()));
        wide->uniText.fLength = text.GetLength();
        wide->shortBlock.value1 = named.value1;
        entreeexterneex(cbCreateTip, wide.get());
        EXPECT_EQ(tips.GetText().ToStdString(), "Caf\xC3\xA9");

        parm empty{};
        entreeexterne(cbCreateTip, &empty);
        EXPECT_FALSE(tips.IsShown());
        d.Key(kKeyEscape, 0, VString(), w);
        Pass();
    });
}

TEST(DropInformation, ADropFromOutsideHasNoSourceAndItsOffsetsAreTheDropPoint)
{
    VRefPtr<VScrap> scrap = AdoptRef(new VScrap());
    (void)scrap->PutData(VString("public.utf8-plain-text"), "x", 1);
    VDropInfo info;
    const VPoint mouse{120, 80};
    UpdateDropInfoStruct(info, scrap.Get(), &mouse, nullptr, 3);
    auto i16 = [&](size_t inAt) {
        int16_t v = 0;
        std::memcpy(&v, info.fBytes + inAt, sizeof v);
        return v;
    };
    auto i32 = [&](size_t inAt) {
        int32_t v = 0;
        std::memcpy(&v, info.fBytes + inAt, sizeof v);
        return v;
    };
    EXPECT_EQ(i32(VDropInfo::kTargetElement), 3);
    EXPECT_EQ(i32(VDropInfo::kSourceElement), -1);
    EXPECT_EQ(i16(VDropInfo::kSourceProcess), -1);
    EXPECT_EQ(i16(VDropInfo::kTargetProcess), -1);
    EXPECT_EQ(i16(VDropInfo::kPointV), 80);
    EXPECT_EQ(i16(VDropInfo::kPointH), 120);
    EXPECT_EQ(i16(VDropInfo::kOffsetV), 80);
    EXPECT_EQ(i16(VDropInfo::kOffsetH), 120);
    pointeurrec nil{};
    GetNullPointer(&nil);
    EXPECT_EQ(std::memcmp(info.fBytes + VDropInfo::kSourcePointer, &nil, sizeof nil), 0);
    EXPECT_EQ(std::memcmp(info.fBytes + VDropInfo::kTargetPointer, &nil, sizeof nil), 0);
}
