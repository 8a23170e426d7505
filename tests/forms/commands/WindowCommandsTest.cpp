// The window and screen commands run as method text over registered
// windows of the headless window server: titles, the window list with and
// without floating windows, the front-most window, rectangles, the kind
// and the process of a window, the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/objects/VI_Manager.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "interpreter/V8ZEventQueue.h"
#include "interpreter/V8ZScheduler.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VDisplay.h"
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
    EXPECT_EQ(keys[0]->GetKeyCode(), 13);
    EXPECT_EQ(keys[1]->GetText().ToStdString(), "A");
    EXPECT_EQ(keys[1]->GetAlternateText().ToStdString(), "a");
    EXPECT_EQ(keys[2]->GetKeyCode(), 112);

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
