// The window and screen commands run as method text over registered
// windows of the headless window server: titles, the window list with and
// without floating windows, the front-most window, rectangles, the kind
// and the process of a window, the screens.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VKeyNames.h"
#include "forms/objects/detail/VKeystroke.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "interpreter/processes/V8ZEventQueue.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VDisplay.h"
#include "platform/gui/VTickClock.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;
using namespace ovak_test;

namespace {

class WindowCommands : public WindowsTest {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        (void)VI_Manager::Init();
    }
    std::string Ref(const VWindow& inWindow) { return std::to_string(WindowToLanguageWindowID(inWindow)); }

    interp_test::Harness fHarness;
};

}   // namespace

// Titles are set and read by reference; the list leaves the floating
// palette out unless given the star; the front-most window follows the same
// rule; the kinds follow the levels; an unknown reference gives zeros.
TEST_F(WindowCommands, TheWindowListTitlesKindsAndRectangles)
{
    VWindow document = Open(kWindowLevel_Document, true, 0, {100, 120, 300, 200});
    VWindow palette = Open(kWindowLevel_Floating);
    VWindow hidden = Open(kWindowLevel_Document, false);
    ASSERT_NE(WindowToLanguageWindowID(document), 0);
    const std::string doc = Ref(document), pal = Ref(palette);
    ASSERT_EQ(fHarness.Run(
                  "Set window title(\"Accounts\";" + doc + ")\nvTitle:=Get window title(" + doc + ")\n" +
                  "Declare longint array(aWindows;0)\nWindow list(aWindows)\nvCount:=Array length(aWindows)\n" +
                  "vFirst:=aWindows{1}\nWindow list(aWindows;*)\nvAll:=Array length(aWindows)\n" +
                  "vFront:=Front most window\nvFrontAll:=Front most window(*)\n" + "vKindDoc:=Window kind(" + doc +
                  ")\nvKindPal:=Window kind(" + pal + ")\n" + "vProcess:=Window process(" + doc + ")\n" +
                  "Get window rectangle(vL;vT;vR;vB;" + doc + ")\n" + "Get window rectangle(vL0;vT0;vR0;vB0;987654)"),
              0);
    EXPECT_EQ(fHarness.Text("vTitle"), "Accounts");
    EXPECT_EQ(document.GetTitle().ToStdString(), "Accounts");
    EXPECT_EQ(fHarness.Real("vCount"), 1);   // neither the palette nor the hidden window
    EXPECT_EQ(std::to_string(int32_t(fHarness.Real("vFirst"))), doc);
    EXPECT_EQ(fHarness.Real("vAll"), 2);
    EXPECT_EQ(std::to_string(int32_t(fHarness.Real("vFront"))), doc);
    EXPECT_EQ(std::to_string(int32_t(fHarness.Real("vFrontAll"))), pal);
    EXPECT_EQ(fHarness.Real("vKindDoc"), 8);
    EXPECT_EQ(fHarness.Real("vKindPal"), 14);
    EXPECT_EQ(fHarness.Real("vProcess"), 0);
    EXPECT_EQ(fHarness.Real("vL"), 100);
    EXPECT_EQ(fHarness.Real("vT"), 120);
    EXPECT_EQ(fHarness.Real("vR"), 400);
    EXPECT_EQ(fHarness.Real("vB"), 320);
    for (const char* zero : {"vL0", "vT0", "vR0", "vB0"})
        EXPECT_EQ(fHarness.Real(zero), 0) << zero;
    (void)hidden;
}

// The window's own rectangle with the star changes nothing and leaves the
// order; a new rectangle moves and sizes it; coordinates are 16-bit.
TEST_F(WindowCommands, SetWindowRectChangesOnlyWhatDiffers)
{
    VWindow back = Open(kWindowLevel_Document, true, 0, {100, 120, 300, 200});
    VWindow front = Open(kWindowLevel_Document, true, 0, {50, 60, 100, 100});
    ASSERT_EQ(VWindowServer::Get().GetWindows().front(), front);
    const std::string ref = Ref(back);
    ASSERT_EQ(fHarness.Run("Set window rectangle(100;120;400;320;" + ref + ";*)"), 0);
    EXPECT_EQ(VWindowServer::Get().GetWindows().front(), front);   // not brought forward
    EXPECT_EQ(back.GetContentRect(), (VRect{100, 120, 300, 200}));
    ASSERT_EQ(fHarness.Run("Set window rectangle(10;20;210;40020;" + ref + ")"), 0);
    EXPECT_EQ(VWindowServer::Get().GetWindows().front(), back);
    EXPECT_EQ(back.GetContentRect().x, 10);
    EXPECT_EQ(back.GetContentRect().width, 200);
    // 40020 is -25516 in 16 bits: a height below 0 counts as none.
    EXPECT_LE(back.GetContentRect().height, 0);
}

// Screens: the main screen for 0, no rectangle written for a screen that
// does not exist, the depth and colour of a screen.
TEST_F(WindowCommands, ScreensByIndex)
{
    ASSERT_EQ(fHarness.Run("vCount:=Count screens\nScreen rectangle(vL;vT;vR;vB;0)\n"
                           "vX:=-7\nScreen rectangle(vX;vY;vZ;vW;9)\nScreen depth(vDepth;vColour)\n"
                           "vMenu:=Menu bar screen"),
              0);
    const VRect main = VDisplay::GetMain().GetScreenRect();
    EXPECT_EQ(fHarness.Real("vCount"), VDisplay::GetCount());
    EXPECT_EQ(fHarness.Real("vR"), main.x + main.width);
    EXPECT_EQ(fHarness.Real("vB"), main.y + main.height);
    EXPECT_EQ(fHarness.Real("vX"), -7);
    EXPECT_EQ(fHarness.Real("vDepth"), 32);
    EXPECT_EQ(fHarness.Real("vColour"), 1);
    EXPECT_EQ(fHarness.Real("vMenu"), 1);
}

namespace {

V8ZEventQueue& QueueOf(int32_t inProcess) { return V8ZScheduler::Get()->GetRecord(inProcess)->fEventQueue; }

// The key events waiting in the main task's queue, taken.
std::vector<VRefPtr<VKeyEvent>> TakeKeys()
{
    std::vector<VRefPtr<VKeyEvent>> keys;
    while (V8ZEvent* e = QueueOf(0).Get(true, nullptr)) {
        auto* app = dynamic_cast<V8ZApplicationEvent*>(e);
        if (auto* key = app != nullptr ? dynamic_cast<VKeyEvent*>(app->GetToolboxEvent()) : nullptr)
            keys.push_back(VRefPtr<VKeyEvent>(key));
        e->Release();
    }
    return keys;
}

}   // namespace

// Posted keys reach the queue of the calling process: special codes by
// their key codes, capitals with their small letter, nothing for code 0
// or for process -1; Post event types 3 and 5 both post a key-down, 4 a
// key-up and 6 nothing.
TEST_F(WindowCommands, PostedKeysAndEventsReachTheQueue)
{
    (void)TakeKeys();
    ASSERT_EQ(fHarness.Run("Post key(13)\nPost key(65)\nPost key(0)\nPost key(65;0;-1)\nPost key(-122)"), 0);
    std::vector<VRefPtr<VKeyEvent>> keys = TakeKeys();
    ASSERT_EQ(keys.size(), 3u);
    // Return and F1 by the display's codes of those keys, as typed.
    EXPECT_EQ(keys[0]->GetKeyCode(), 36);
    EXPECT_EQ(keys[1]->GetText().ToStdString(), "A");
    EXPECT_EQ(keys[1]->GetAlternateText().ToStdString(), "a");
    EXPECT_EQ(keys[2]->GetKeyCode(), 122);

    ASSERT_EQ(fHarness.Run("Post event(3;66;0;0;0;0;0)\nPost event(5;67;0;0;0;0;0)\n"
                           "Post event(4;68;0;0;0;0;0)\nPost event(6;69;0;0;0;0;0)"),
              0);
    keys = TakeKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0]->GetSubKind(), kEventSub_KeyDown);
    EXPECT_EQ(keys[1]->GetSubKind(), kEventSub_KeyDown);
    EXPECT_EQ(keys[2]->GetSubKind(), kEventSub_KeyUp);
    EXPECT_EQ(keys[2]->GetText().ToStdString(), "D");
}

// Every named key in one numbering: posted by its character code, it is
// the key the display gives when typed (its code there), that key again by
// its name's code; a keystroke filter's text of it, put in place of another
// key, gives that same key back; its name's code goes to the display's and
// back unchanged.
TEST_F(WindowCommands, EveryNamedKeyIsTheSameKeyPostedTypedFilteredOrNamed)
{
    struct NamedKey {
        int32_t fCharCode;   // what Post key takes
        const char* fName;   // the shortcut's key name
        uint16_t fTyped;     // the display's code of the typed key
    };
    const NamedKey kKeys[] = {
        {1, "[Home]", 115},      {3, "[Enter]", 76},        {4, "[End]", 119},         {5, "[Help]", 114},
        {8, "[Backspace]", 51},  {9, "[Tab]", 48},          {11, "[Page up]", 116},    {12, "[Page down]", 121},
        {13, "[Return]", 36},    {27, "[Esc]", 53},         {28, "[left arrow]", 123}, {29, "[right arrow]", 124},
        {30, "[up arrow]", 126}, {31, "[down arrow]", 125}, {127, "[Del]", 117},       {-122, "[F1]", 122},
        {-120, "[F2]", 120},     {-99, "[F3]", 99},         {-118, "[F4]", 118},       {-96, "[F5]", 96},
        {-97, "[F6]", 97},       {-98, "[F7]", 98},         {-100, "[F8]", 100},       {-101, "[F9]", 101},
        {-109, "[F10]", 109},    {-103, "[F11]", 103},      {-111, "[F12]", 111},      {-105, "[F13]", 105},
        {-107, "[F14]", 107},    {-113, "[F15]", 113},
    };
    (void)TakeKeys();
    for (const NamedKey& key : kKeys) {
        SCOPED_TRACE(key.fName);
        const uint32_t named = VStringToKeyCode(VString(key.fName));
        ASSERT_NE(named, 0u);
        EXPECT_EQ(KeyCodeToEventKeyCode(named), key.fTyped);
        EXPECT_EQ(EventKeyCodeToKeyCode(key.fTyped), named);
        ASSERT_EQ(fHarness.Run("Post key(" + std::to_string(key.fCharCode) + ")"), 0);
        std::vector<VRefPtr<VKeyEvent>> keys = TakeKeys();
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0]->GetKeyCode(), key.fTyped);
        // The filter's text of the key, put in place of a typed "x".
        const VString keystroke = VKeystrokeScope::BuildKeyEventString(*keys[0]);
        if (keystroke.IsEmpty())
            continue;   // a function key types no character
        const VKeyEvent typed(kEventSub_KeyDown, VWindow(), 0, VString("x"), 0, kModifier_TextInput);
        VKeystrokeScope scope(VKeystrokeScope::BuildKeyEventString(typed));
        ASSERT_TRUE(VKeystrokeScope::FilterCurrent(keystroke));
        const std::optional<VKeyEvent> replaced = scope.RetainFilteredKeyEvent(typed);
        ASSERT_TRUE(replaced.has_value());
        // Enter types a carriage return as Return does: the filter gives Return.
        EXPECT_EQ(replaced->GetKeyCode(), key.fTyped == 76 ? 36 : key.fTyped);
    }
}

// Maximize zooms a window showing a data entry to its screen and minimize
// puts it back where it was; minimizing a window that is not zoomed keeps
// it, and a window without a data entry is left alone. The menu bar has
// the height of the display's.
TEST_F(WindowCommands, MaximizeZoomsAndMinimizeZoomsBack)
{
    VWindow window = Open(kWindowLevel_Document, true, 0, {100, 120, 300, 200});
    VWindow bare = Open(kWindowLevel_Document, true, 0, {40, 50, 60, 70});
    VWindowAttributes resizable;
    resizable.fStyle = kWindowStyle_Titled | kWindowStyle_Resizable;
    VWindowServer::Get().SetWindowAttributes(window, resizable);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{}}]})"), definition), VE_OK);
    auto form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Zoom"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), window);
    ASSERT_TRUE(entry.LoadForm(form.Get()));
    V8ZWindowState* state = Get8ZWindowState(window);
    ASSERT_NE(state, nullptr);
    state->fContext = &entry;
    const std::string ref = Ref(window), other = Ref(bare);
    const VRect before = window.GetContentRect();

    ASSERT_EQ(fHarness.Run("Minimize window(" + ref + ")"), 0);
    EXPECT_EQ(window.GetContentRect(), before);
    ASSERT_EQ(fHarness.Run("Maximize window(" + ref + ")\nMaximize window(" + other + ")"), 0);
    const VRect zoomed = window.GetContentRect();
    EXPECT_GT(zoomed.width, before.width);
    EXPECT_GT(zoomed.height, before.height);
    EXPECT_EQ(bare.GetContentRect(), (VRect{40, 50, 60, 70}));
    ASSERT_EQ(fHarness.Run("Maximize window(" + ref + ")"), 0);   // already zoomed
    EXPECT_EQ(window.GetContentRect(), zoomed);
    ASSERT_EQ(fHarness.Run("Minimize window(" + ref + ")\nvHeight:=Menu bar height"), 0);
    EXPECT_EQ(window.GetContentRect(), before);
    EXPECT_EQ(fHarness.Real("vHeight"), VDisplay::kMenuBarHeight);
    state->fContext = nullptr;
}

namespace {

// The mouse-downs waiting in the main task's queue, taken.
std::vector<VRefPtr<VMouseEvent>> TakeClicks()
{
    std::vector<VRefPtr<VMouseEvent>> clicks;
    while (V8ZEvent* e = QueueOf(0).Get(true, nullptr)) {
        auto* app = dynamic_cast<V8ZApplicationEvent*>(e);
        if (auto* mouse = app != nullptr ? dynamic_cast<VMouseEvent*>(app->GetToolboxEvent()) : nullptr)
            clicks.push_back(VRefPtr<VMouseEvent>(mouse));
        e->Release();
    }
    return clicks;
}

// The application's receiver of the window server's mouse events: each
// becomes the current event of the main task while it runs a method.
class MethodOnMouse : public IEventDispatcher {
public:
    MethodOnMouse(interp_test::Harness& inHarness, std::string inCode) : fHarness(inHarness), fCode(std::move(inCode))
    {}
    bool DispatchKeyEvent(const VWindow&, VKeyEvent*) override { return false; }
    bool DispatchWheelEvent(const VWindow&, VWheelEvent*) override { return false; }
    bool DispatchMouseEvent(const VWindow&, VMouseEvent* inEvent) override
    {
        auto event = AdoptRef(new V8ZApplicationEvent(inEvent));
        V8ZEventInstaller current(event.Get());
        if (fEntry != nullptr)
            fEntry->PushFormEvent(4, nullptr);
        fErrors += fHarness.Run(fCode);
        if (fEntry != nullptr)
            fEntry->PopFormEvent();
        // The data entry sees the moves and the release, as its window's
        // events reach it.
        if (fEntry != nullptr && inEvent->GetSubKind() != kEventSub_MouseDown)
            (void)fEntry->HandleEvent(event.Get());
        return true;
    }

    interp_test::Harness& fHarness;
    std::string fCode;
    saisierec_runtime* fEntry = nullptr;
    int fErrors = 0;
};

// Runs the body in a language process, whose current event the mouse
// events become, with a harness of its own; the main task plays the
// scheduler meanwhile.
std::function<void(interp_test::Harness&)> sProcessBody;
std::atomic<bool> sProcessDone{false};

void InLanguageProcess(std::function<void(interp_test::Harness&)> inBody)
{
    sProcessBody = std::move(inBody);
    sProcessDone = false;
    auto body = [](V8ZTaskConcrete*, IRefCountable*) {
        interp_test::Harness harness;
        sProcessBody(harness);
        sProcessDone = true;
    };
    ASSERT_TRUE(New8ZTask(body, 0, VString("mouse"), 4, nullptr, nullptr));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 30000;
    while (!sProcessDone && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_TRUE(sProcessDone);
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 5000)
        scanprocess(true, true);
    sProcessBody = nullptr;
}

}   // namespace

// Posted clicks: to the window under a global point, or at a point of the
// window they are local to; a click at the same point within the
// double-click interval (but not in the same instant) is a second click,
// and the click after a second one is a first one again. A point on no
// window, a window of another process, or local coordinates without a
// data entry post nothing.
TEST_F(WindowCommands, PostedClicksFindTheirWindowAndCountTheirSecondClick)
{
    VManualTickClock clock(1000);
    VWindow window = Open(kWindowLevel_Document, true, 0, {100, 120, 300, 200});
    (void)TakeClicks();
    struct Step {
        const char* fCall;
        uint32_t fAdvance;   // ticks before the call
        int32_t fClicks;     // 0: nothing posted
    };
    const Step kSteps[] = {
        {"Post click(150;150;*)", 0, 1},    {"Post click(150;150;*)", 0, 1},    // the same instant
        {"Post click(150;150;*)", 10, 2},   {"Post click(150;150;*)", 10, 1},   // a third click
        {"Post click(150;150;0;*)", 10, 2}, {"Post click(151;150;*)", 10, 1},   // another point
        {"Post click(151;150;*)", 31, 1},   {"Post click(5;5;*)", 0, 0},        // no window there
        {"Post click(150;150;7;*)", 0, 0},  {"Post click(10;10)", 0, 0},        // no data entry
    };
    for (const Step& step : kSteps) {
        clock.Advance(step.fAdvance);
        ASSERT_EQ(fHarness.Run(step.fCall), 0) << step.fCall;
        std::vector<VRefPtr<VMouseEvent>> clicks = TakeClicks();
        if (step.fClicks == 0) {
            EXPECT_TRUE(clicks.empty()) << step.fCall;
            continue;
        }
        ASSERT_EQ(clicks.size(), 1u) << step.fCall;
        EXPECT_EQ(clicks[0]->GetSubKind(), kEventSub_MouseDown);
        EXPECT_EQ(clicks[0]->GetClickCount(), step.fClicks) << step.fCall;
        EXPECT_EQ(clicks[0]->GetButton(), 1);
        EXPECT_EQ(clicks[0]->GetWindow(), window);
    }

    // Local coordinates are the data entry's window's.
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{}}]})"), definition), VE_OK);
    auto form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Clicks"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), window);
    ASSERT_TRUE(entry.LoadForm(form.Get()));
    entry.PushFormEvent(1, nullptr);
    clock.Advance(40);
    const int error = fHarness.Run("Post click(10;20)\nPost click(500;20)");
    entry.PopFormEvent();
    ASSERT_EQ(error, 0);
    std::vector<VRefPtr<VMouseEvent>> clicks = TakeClicks();
    ASSERT_EQ(clicks.size(), 1u);   // the second point falls outside the window
    EXPECT_EQ(clicks[0]->GetPosition(), (VPoint{110, 140}));
}

// The mouse event a method reacts to tells its button and its clicks as
// the window server counted them: presses soon enough and near enough in
// one window with one button count up; the secondary button is a right and
// a contextual click, the primary one with the control key only a
// contextual one. The buttons held down read as 1, 2 or 3.
TEST_F(WindowCommands, TheMouseEventTellsItsButtonAndItsClicks)
{
    VManualTickClock clock(1000);
    VWindow window = Open(kWindowLevel_Document, true, 0, {100, 120, 300, 200});
    InLanguageProcess([&](interp_test::Harness& h) {
        MethodOnMouse method(h, "vClicks:=Get click count\nvRight:=Right click\nvMenu:=Contextual click\n"
                                "Get mouse(vX;vY;vButtons;*)");
        server.SetEventDispatcher(&method);
        struct Press {
            VPoint fAt;
            uint16_t fButton;
            uint32_t fModifiers;
            uint32_t fAdvance;
            int32_t fClicks;
            bool fRight, fMenu;
        };
        const Press kPresses[] = {
            {{150, 150}, 1, 0, 0, 1, false, false}, {{151, 151}, 1, 0, 5, 2, false, false},
            {{151, 151}, 1, 0, 5, 3, false, false}, {{151, 151}, 1, 0, 31, 1, false, false},
            {{190, 151}, 1, 0, 5, 1, false, false}, {{190, 151}, 2, 0, 5, 1, true, true},
            {{190, 151}, 2, 0, 5, 2, true, true},   {{190, 151}, 1, kModifier_Control, 5, 1, false, true},
        };
        for (const Press& press : kPresses) {
            clock.Advance(press.fAdvance);
            (void)server.PostMouse(kEventSub_MouseDown, press.fAt, press.fModifiers, {}, press.fButton);
            const std::string which = std::to_string(&press - kPresses);
            EXPECT_EQ(h.Real("vClicks"), press.fClicks) << which;
            EXPECT_EQ(h.Bool("vRight"), press.fRight) << which;
            EXPECT_EQ(h.Bool("vMenu"), press.fMenu) << which;
            EXPECT_EQ(h.Real("vButtons"), press.fButton) << which;
            (void)server.PostMouse(kEventSub_MouseUp, press.fAt, press.fModifiers, {}, press.fButton);
            EXPECT_EQ(h.Real("vButtons"), 0) << which;
        }
        // Both buttons down.
        (void)server.PostMouse(kEventSub_MouseDown, {150, 150}, 0, {}, 1);
        (void)server.PostMouse(kEventSub_MouseDown, {150, 150}, 0, {}, 2);
        EXPECT_EQ(h.Real("vButtons"), 3);
        EXPECT_EQ(method.fErrors, 0);
        server.SetEventDispatcher(nullptr);
        // Outside a mouse event, none of them.
        ASSERT_EQ(h.Run("vClicks:=Get click count\nvRight:=Right click"), 0);
        EXPECT_EQ(h.Real("vClicks"), 0);
        EXPECT_FALSE(h.Bool("vRight"));
    });
    (void)window;
}

// Drag window: the data entry's window follows the mouse from the press
// the method reacts to until the release, its title bar never above the
// menu bar; a release first, or no data entry, drags nothing.
TEST_F(WindowCommands, DragWindowMovesTheWindowWithTheMouseUntilTheRelease)
{
    VWindow window = Open(kWindowLevel_Document, true, 0, {100, 120, 300, 200});
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{}}]})"), definition), VE_OK);
    auto form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Drag"), nullptr, definition.GetObject()));
    InLanguageProcess([&](interp_test::Harness& h) {
        saisierec_runtime entry(nullptr, nullptr, &h.Context(), window);
        ASSERT_TRUE(entry.LoadForm(form.Get()));
        MethodOnMouse method(h, "If (vDrag=1)\nDrag window\nEnd if");
        method.fEntry = &entry;
        server.SetEventDispatcher(&method);
        ASSERT_EQ(h.Run("vDrag:=1"), 0);

        (void)server.PostMouse(kEventSub_MouseDown, {150, 150}, 0, window);
        EXPECT_TRUE(entry.IsDraggingWindow());
        ASSERT_EQ(h.Run("vDrag:=0"), 0);
        (void)server.PostMouse(kEventSub_MouseMoved, {170.6, 160.2}, 0, window);
        EXPECT_EQ(window.GetContentRect(), (VRect{120, 130, 300, 200}));
        // Far up: the title bar stays below the menu bar.
        (void)server.PostMouse(kEventSub_MouseMoved, {170, 0}, 0, window);
        const double top = 22 + (window.GetFrame().height - window.GetContentRect().height);
        EXPECT_EQ(window.GetContentRect().y, top);
        EXPECT_EQ(window.GetContentRect().x, 120);
        (void)server.PostMouse(kEventSub_MouseUp, {180, 0}, 0, window);
        EXPECT_FALSE(entry.IsDraggingWindow());
        EXPECT_EQ(window.GetContentRect().x, 130);
        const VRect dropped = window.GetContentRect();
        (void)server.PostMouse(kEventSub_MouseMoved, {250, 300}, 0, window);
        EXPECT_EQ(window.GetContentRect(), dropped);

        // The button is up again when the method runs: no drag.
        ASSERT_EQ(h.Run("vDrag:=1"), 0);
        (void)server.PostMouse(kEventSub_MouseUp, {200, 200}, 0, window);
        EXPECT_FALSE(entry.IsDraggingWindow());
        // Without a data entry, nothing.
        method.fEntry = nullptr;
        (void)server.PostMouse(kEventSub_MouseDown, {200, 200}, 0, window);
        EXPECT_FALSE(entry.IsDraggingWindow());
        EXPECT_EQ(method.fErrors, 0);
        server.SetEventDispatcher(nullptr);
    });
}
