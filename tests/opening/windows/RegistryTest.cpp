// The window functions: front windows, showing, hiding and selecting, the
// windows of one process, the end of a process and palettes that follow
// the front document window.
#include <vector>

#include "opening/windows/VWindowStack.h"
#include "WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// Drives the window functions against a simulated window server and checks both sides: the
// server's order, visibility and key window, and the manager's registered states. Windows made
// with the fixture's Open are registered with a level and a process, while those created directly
// on the server stay unknown to the manager until addstatewindow or changePID registers them.
// Tests about processes start command listeners to obtain real process numbers. Palettes are
// brought in line by IdleWindows, so it has to run after a selection before their visibility is
// checked.
class RegistryTest : public WindowsTest {
protected:
    void TearDown() override
    {
        // Stops the listeners a test started while the base fixture is still standing.
        StopCommandListeners();
        WindowsTest::TearDown();
    }
};

TEST_F(RegistryTest, TheFrontWindowSkipsToolbarsUnlessAskedAndUnregisteredOrHiddenWindows)
{
    VWindow toolbar = Open(kWindowLevel_Toolbar);
    (void)Open(kWindowLevel_Document, false);
    (void)server.CreateWindow({0, 30, 10, 10}, VString("u"), 8, 0);
    // The window created last is at the front of the server's list, so this shows the unregistered
    // one. It lies above the toolbar and must still be passed over.
    server.Show(server.GetWindows().front());   // visible but unregistered
    EXPECT_TRUE(GetFront8ZWindow(false).IsNull());
    EXPECT_EQ(GetFront8ZWindow(true), toolbar);
    VWindow front;
    // With no candidate the level falls back to the document level and the window is null, so a
    // caller has to test the window and not the level to learn that nothing was found.
    EXPECT_EQ(GetHighestLevel(&front), kWindowLevel_Document);   // none: 1
    EXPECT_TRUE(front.IsNull());
    VWindow modal = Open(kWindowLevel_Modal);
    EXPECT_EQ(GetHighestLevel(&front), kWindowLevel_Modal);
    EXPECT_EQ(front, modal);
}

TEST_F(RegistryTest, QueriesOnNullAndUnregisteredWindowsAreNeutral)
{
    VWindow unregistered = server.CreateWindow({0, 30, 10, 10}, VString("u"), 8, 0);
    // A null window and one the manager does not know must give the same answers. The process is
    // -1 because 0 is a valid process number, as the changePID checks below show.
    for (const VWindow& w : {VWindow(), unregistered}) {
        EXPECT_EQ(GetWindowLevel(w), kWindowLevel_None);
        EXPECT_FALSE(IsFloatingWindow(w));
        EXPECT_FALSE(IsMenuHandler(w));
        EXPECT_EQ(Get8ZWindowID(w), 0);
        EXPECT_EQ(Get8ZWindowKind(w), 0u);
        EXPECT_EQ(getprocessid(w), -1);
        EXPECT_EQ(GetZFromWindow(w), nullptr);
        Set8ZWindowKind(w, FourCC("USER"));   // ignored
        EXPECT_EQ(Get8ZWindowKind(w), 0u);
    }
    addstatewindow(VWindow(), 0, 1, VWindow(), false);
    // Registering a null window must leave no trace: the modification stamp has not moved.
    EXPECT_EQ(manager->GetModificationStamp(), 0);
    // changePID registers an unregistered window at level 1.
    changePID(unregistered, 0);
    EXPECT_EQ(GetWindowLevel(unregistered), kWindowLevel_Document);
    EXPECT_EQ(getprocessid(unregistered), 0);
    changePID(unregistered, 99);   // no such process
    // An unknown process number is not stored; the window then reads as having no process.
    EXPECT_EQ(getprocessid(unregistered), -1);
}

TEST_F(RegistryTest, FloatingAndSheetWindows)
{
    for (WindowLevel level : {2, 3, 7})
        EXPECT_TRUE(IsFloatingWindow(Open(level))) << level;
    EXPECT_FALSE(IsFloatingWindow(Open(kWindowLevel_Modal)));
    VWindow parent = Open(kWindowLevel_Document);
    VWindow sheet = server.CreateWindow({0, 30, 10, 10}, VString("s"), 8, 0);
    // The fourth argument makes the window a sheet of that parent. Its level is modal, yet it
    // counts as the front document window once shown, because it belongs to one.
    addstatewindow(sheet, 0, kWindowLevel_Modal, parent, false);
    EXPECT_TRUE(IsSheetWindow(sheet));
    EXPECT_EQ(GetSheetWindowParent(sheet), parent);
    myShowWindow(sheet);
    // Checked after myShowWindow, since the server has to know the parent as well as the manager.
    EXPECT_EQ(server.GetSheetParent(sheet), parent);
    EXPECT_EQ(GetFrontDocument8ZWindow(), sheet);   // the sheet of the main window
}

TEST_F(RegistryTest, HidingAndShowingTheWindowsOfAProcess)
{
    (void)StartCommandListener("first");   // takes number 1, which hiding refuses
    int32_t p = StartCommandListener("owner");
    ASSERT_GT(p, 1);
    VWindow a = Open(kWindowLevel_Document, true, p);
    VWindow b = Open(kWindowLevel_Document, true, p);
    VWindow first = Open(kWindowLevel_Document, true, 1);
    // The result is 0 here and also for the process that does get hidden, so only the visibility
    // of its window tells that the call was refused.
    EXPECT_EQ(HideProcessWindows(1), 0);
    EXPECT_TRUE(first.IsVisible());   // process 1 is refused
    int32_t stamp = GetWindowVisibilityStamp();
    EXPECT_EQ(HideProcessWindows(p), 0);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_FALSE(b.IsVisible());
    // The stamp goes up once for each window that was hidden, here a and b.
    EXPECT_EQ(GetWindowVisibilityStamp(), stamp + 2);
    // The window is already hidden along with its process; this adds a request of its own, which
    // ShowProcessWindows must respect while it brings back the other one.
    SetWindowHidden(b, true);
    ShowProcessWindows(p);
    EXPECT_TRUE(a.IsVisible());
    EXPECT_FALSE(b.IsVisible());   // hidden on request stays hidden
}

TEST_F(RegistryTest, AHiddenProcessKeepsItsWindowsHiddenEvenWhenSelectedWithShow)
{
    int32_t p = StartCommandListener("hidden");
    VWindow w = Open(kWindowLevel_Document, false, p);
    // AdoptRef takes over the reference Get8ZTask returns, so it is released at the end of the
    // test.
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(p));
    ASSERT_TRUE(process);
    // The flag on the process outranks both ways of showing a window, with or without selecting
    // it.
    process->SetHidden(true);
    myShowAndSelectWindow(w);
    EXPECT_FALSE(w.IsVisible());
    myShowWindow(w);
    EXPECT_FALSE(w.IsVisible());
    process->SetHidden(false);
    // Clearing the flag shows nothing by itself, and a plain selection does not either; the window
    // appears only with the call that also shows it.
    mySelectWindow(w);   // not visible and no show: nothing
    EXPECT_FALSE(w.IsVisible());
    myShowAndSelectWindow(w);
    EXPECT_TRUE(w.IsVisible());
    EXPECT_EQ(server.GetKeyWindow(), w);
    EXPECT_EQ(GetKeyboardFocus8Z(), w);   // the platform's key news moved the focus
}

TEST_F(RegistryTest, HidingTheFocusWindowMovesTheFocusToTheNextDocument)
{
    VWindow back = Open(kWindowLevel_Document);
    VWindow palette = Open(kWindowLevel_Floating);
    VWindow front = Open(kWindowLevel_Document);
    mySelectWindow(front);
    ASSERT_EQ(GetKeyboardFocus8Z(), front);
    // From front to back the order is front, palette, back. The focus has to pass over the
    // palette, and the platform's key window has to move with it.
    myHideWindow(front);
    EXPECT_FALSE(HasKeyboardFocus8Z(front));
    EXPECT_EQ(GetKeyboardFocus8Z(), back);   // the palette in front is no document
    EXPECT_EQ(server.GetKeyWindow(), back);
    (void)palette;
}

TEST_F(RegistryTest, SelectingAPaletteDoesNotMakeItKey)
{
    VWindow doc = Open(kWindowLevel_Document);
    VWindow palette = Open(kWindowLevel_Floating);
    mySelectWindow(doc);
    EXPECT_EQ(server.GetKeyWindow(), doc);
    mySelectWindow(palette);
    // Selection still brings the palette to the front of the order; just the key window stays with
    // the document, so front and key window can differ.
    EXPECT_EQ(server.GetWindows().front(), palette);
    EXPECT_EQ(server.GetKeyWindow(), doc);
}

TEST_F(RegistryTest, TheEndOfAProcessClosesItsWindowsButTheApplicationModeWindow)
{
    int32_t p = StartCommandListener("ending");
    VWindow appMode = Open(kWindowLevel_Document, true, p);
    VWindow a = Open(kWindowLevel_Document, true, p);
    VWindow b = Open(kWindowLevel_Floating, true, p);
    VWindow other = Open(kWindowLevel_Document, true, 0);
    // Must be set before the process ends, as delwstateproc spares this window from being closed.
    // Its state is dropped all the same, so the window lives on unregistered.
    SetApplicationModeWindow(appMode);
    delwstateproc(p);
    // Cleared at once, so that the choice does not carry over into later tests.
    SetApplicationModeWindow(VWindow());
    EXPECT_TRUE(a.IsClosed());
    EXPECT_TRUE(b.IsClosed());
    EXPECT_FALSE(appMode.IsClosed());
    EXPECT_EQ(manager->FindState(appMode), nullptr);
    EXPECT_NE(manager->FindState(other), nullptr);
    EXPECT_FALSE(other.IsClosed());
}

TEST_F(RegistryTest, DisposingAWindowForgetsItsState)
{
    VWindow w = Open(kWindowLevel_Document);
    // The number is read before the window is disposed of, because a window without a state
    // answers 0.
    int32_t number = Get8ZWindowID(w);
    myDisposeWindow(w);
    EXPECT_TRUE(w.IsClosed());
    VWindow found;
    Find8ZWindowByID(number, found);
    EXPECT_TRUE(found.IsNull());
}

TEST_F(RegistryTest, BringingAProcessToFrontPutsItsStackBelowItsOtherWindows)
{
    int32_t p = StartCommandListener("front");
    VWindow base = Open(kWindowLevel_Document, true, p);
    VWindow top = Open(kWindowLevel_Document, true, p);
    VWindow freeBack = Open(kWindowLevel_Document, true, p);
    VWindow freeFront = Open(kWindowLevel_Document, true, p);
    VWindow stranger = Open(kWindowLevel_Document, true, 0);
    auto stack = AdoptRef(new VWindowStack);
    stack->SetBaseWindow(base, VString(), false, nullptr);
    stack->PushWindow(top, VString(), false, nullptr);
    // Before the call the order from the front is stranger, freeFront, freeBack, top, base. All
    // four windows of the process pass the stranger, with the stack's two lowest among them and
    // its base at the very bottom.
    BringProcessWindowsToFront(p, stack.Get());
    std::vector<VWindow> expected{freeFront, freeBack, top, base, stranger};
    EXPECT_EQ(server.GetWindows(), expected);
}

TEST_F(RegistryTest, PalettesFollowTheKindOfTheFrontDocumentWindow)
{
    VWindow appMode = Open(kWindowLevel_Document);
    Set8ZWindowKind(appMode, FourCC("USER"));
    VWindow palette = Open(kWindowLevel_Floating);
    // Ties the palette to a kind, not to one window: it shows while the front document window has
    // that kind.
    SetPaletteParentWindowKind(palette, FourCC("USER"));
    mySelectWindow(appMode);
    IdleWindows();
    EXPECT_TRUE(palette.IsVisible());

    VWindow doc = Open(kWindowLevel_Document);
    mySelectWindow(doc);
    IdleWindows();
    EXPECT_FALSE(palette.IsVisible());
    // Hiding by kind also leaves a mark on the window. Without it, ShowProcessWindows would bring
    // the palette back over a document it does not belong to.
    EXPECT_TRUE(manager->WindowMustStayHidden(palette));
    ShowProcessWindows(0);   // the palette stays hidden
    EXPECT_FALSE(palette.IsVisible());

    mySelectWindow(appMode);
    IdleWindows();
    EXPECT_TRUE(palette.IsVisible());
    EXPECT_FALSE(manager->WindowMustStayHidden(palette));

    SwapAssociatedWindowKinds(FourCC("USER"), FourCC("TEMP"), false);
    EXPECT_EQ(Get8ZWindowKind(appMode), FourCC("TEMP"));
    // With true the exchange is undone: the window that had become TEMP gets USER back, and no
    // second kind has to be given.
    SwapAssociatedWindowKinds(FourCC("USER"), 0, true);
    EXPECT_EQ(Get8ZWindowKind(appMode), FourCC("USER"));
}

TEST_F(RegistryTest, UpdateRegionsThroughTheWindowFunctions)
{
    VWindow w = Open(kWindowLevel_Document, true, 0, {0, 30, 100, 50});
    // Rectangles are in the window's own coordinates. The content is 100 by 50, so one that starts
    // at 200, 200 misses it and nothing becomes pending.
    myInvalWindowRect(w, {200, 200, 10, 10});
    EXPECT_FALSE(IsUpdatePending(w));
    myInvalWindowRect(w, {-10, -10, 11, 11});   // one point inside
    EXPECT_TRUE(IsUpdatePending(w));
    VRegion region;
    Get8ZWindowInvalRegion(w, region);
    // The region is kept as given, not clipped to the content, so the part at negative coordinates
    // is still there.
    EXPECT_EQ(region.GetBounds(), (VRect{-10, -10, 11, 11}));
    // Hands the pending region over to the platform: it leaves the window's own state and turns up
    // unchanged in fPlatformInval.
    UpdateSystemUpdateRegion(w);
    EXPECT_FALSE(IsUpdatePending(w));
    EXPECT_EQ(w.GetData()->fPlatformInval.GetBounds(), (VRect{-10, -10, 11, 11}));
    EXPECT_FALSE(Fetch8ZWindowInvalRegion(w, region));
    // Makes the window dirty again, so that the manager finds it as its first dirty one until
    // TrashUpdateRegion drops the request.
    AskUpdateEvent(w);
    EXPECT_EQ(manager->GetFirstDirtyWindowState(), manager->FindState(w));
    TrashUpdateRegion(w);
    EXPECT_EQ(manager->GetFirstDirtyWindowState(), nullptr);
    // The last argument asks for a redraw, which invalidates the whole new content, 60 by 40, and
    // not just the part that changed.
    mySetWindowSize(w, 60, 40, true);
    EXPECT_TRUE(Fetch8ZWindowInvalRegion(w, region));
    EXPECT_EQ(region.GetBounds(), (VRect{0, 0, 60, 40}));
}

}  // namespace
