// The headless window server: window order, key and main windows and their
// news, the synthetic event road with the injected tick clock, the legacy
// forms of events, regions, menus and the pasteboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/XMacEvent.h"

using namespace ovak;

namespace {

// Writes each call down as a verb and the window's title, such as "key A", so a test can check the
// order of the news by comparing one list.
struct RecordingListener : IWindowServerListener {
    std::vector<std::string> fNews;
    void WindowDidBecomeKey(const VWindow& w) override { fNews.push_back("key " + w.GetTitle().ToStdString()); }
    void WindowDidResignKey(const VWindow& w) override { fNews.push_back("unkey " + w.GetTitle().ToStdString()); }
    void WindowDidBecomeMain(const VWindow& w) override { fNews.push_back("main " + w.GetTitle().ToStdString()); }
    void WindowDidResignMain(const VWindow& w) override { fNews.push_back("unmain " + w.GetTitle().ToStdString()); }
    void WindowWillClose(const VWindow& w) override { fNews.push_back("close " + w.GetTitle().ToStdString()); }
};

// Keeps what the server hands over for a test to look at afterwards. The three vectors grow
// together in Keep, so one index gives the event, its window and the modifier keys of the same
// delivery.
struct ServerRecordingDispatcher : IEventDispatcher {
    // Held by reference, because the tests read the events after the Post call that made them has
    // returned.
    std::vector<VRefPtr<VEvent>> fEvents;
    std::vector<VWindow> fWindows;
    std::vector<uint32_t> fModifiersSeen;   // the keys down while each event was handled
    bool DispatchKeyEvent(const VWindow& w, VKeyEvent* e) override { return Keep(w, e); }
    bool DispatchMouseEvent(const VWindow& w, VMouseEvent* e) override { return Keep(w, e); }
    bool DispatchWheelEvent(const VWindow& w, VWheelEvent* e) override { return Keep(w, e); }
    // Answers true, which the Post calls pass on as their own result; a false from them in these
    // tests means that no window was found for the input.
    bool Keep(const VWindow& w, VEvent* e)
    {
        // Read during the handling, since the next posted event replaces the modifiers.
        fModifiersSeen.push_back(XMacEvent::GetCurrentModifiers());
        fWindows.push_back(w);
        fEvents.emplace_back(e);
        return true;
    }
};

// The server is one object shared by the whole process, so each test resets it before and after
// its own work. Windows or modifier keys left behind would otherwise show up in the next test.
class WindowServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        // Listener and dispatcher are fixture members, new for each test, while the server lives
        // on; they therefore have to be registered again here.
        server.SetListener(&listener);
        server.SetEventDispatcher(&dispatcher);
    }
    void TearDown() override { server.Reset(); }
    // Creates the window without showing it. Options given replace the default, so 0 or
    // kWindowOpt_NoFrame alone also takes away the right to become the main window.
    VWindow Make(const char* inTitle, const VRect& inContent = {100, 100, 200, 100},
                 uint32_t inOptions = kWindowOpt_CanBecomeMain)
    {
        return server.CreateWindow(inContent, VString(inTitle), 8, inOptions);
    }

    VWindowServer& server = VWindowServer::Get();
    RecordingListener listener;
    ServerRecordingDispatcher dispatcher;
};

TEST_F(WindowServerTest, NewWindowsComeInFrontAndMainIsTheFrontVisibleDocument)
{
    VWindow a = Make("A");
    VWindow palette = Make("P", {0, 0, 50, 50}, 0);
    VWindow b = Make("B");
    // Hidden windows are in the list too: nothing has been shown yet, and the last one made stands
    // first.
    EXPECT_EQ(server.GetWindows(), (std::vector<VWindow>{b, palette, a}));
    server.Show(a);
    server.Show(palette);
    EXPECT_EQ(server.GetMainWindow(), a);   // the palette may not be main
    server.Show(b);
    EXPECT_EQ(server.GetMainWindow(), b);
    // The order is now A, B, palette. Hiding A next therefore makes B main, the next visible
    // window that may be main.
    server.BringToFront(a);
    EXPECT_EQ(server.GetWindows().front(), a);
    EXPECT_EQ(server.GetMainWindow(), a);
    server.Hide(a);
    EXPECT_EQ(server.GetMainWindow(), b);
    // Read in pairs: at each handover the old main window resigns before the new one is told.
    // Showing the palette adds no entry.
    EXPECT_EQ(listener.fNews, (std::vector<std::string>{"main A", "unmain A", "main B", "unmain B", "main A",
                                                        "unmain A", "main B"}));
}

TEST_F(WindowServerTest, KeyWindowEndsWhenHiddenOrClosedAndOnlyVisibleWindowsBecomeKey)
{
    VWindow a = Make("A");
    // The refusal leaves no news either; the expected list begins with the "main A" of the Show
    // that follows.
    server.MakeKey(a);   // hidden: refused
    EXPECT_TRUE(server.GetKeyWindow().IsNull());
    server.Show(a);
    server.MakeKey(a);
    EXPECT_EQ(server.GetKeyWindow(), a);
    server.Hide(a);
    EXPECT_TRUE(server.GetKeyWindow().IsNull());
    server.Show(a);
    server.MakeKey(a);
    // Closing tells a different story from hiding. Hide gives "unkey A" and then "unmain A"; Close
    // gives "close A" first, then "unkey A", and no "unmain A".
    server.Close(a);
    EXPECT_TRUE(server.GetKeyWindow().IsNull());
    // The handle can still be asked after the closing, although the server's list no longer holds
    // the window.
    EXPECT_TRUE(a.IsClosed());
    EXPECT_TRUE(server.GetWindows().empty());
    // A closed window hears no more news after its closing.
    std::vector<std::string> expected{"main A", "key A", "unkey A", "unmain A", "main A", "key A", "close A", "unkey A"};
    EXPECT_EQ(listener.fNews, expected);
}

TEST_F(WindowServerTest, FrameIncludesTheTitleBarUnlessTheWindowHasNoFrame)
{
    VWindow framed = Make("F", {10, 50, 200, 100});
    VWindow bare = Make("N", {10, 50, 200, 100}, kWindowOpt_NoFrame);
    // The rectangle given at creation is the content. The title bar is added above it: the top
    // moves up by its height and the frame grows by the same amount, so the bottom edge stays at
    // 150.
    EXPECT_EQ(framed.GetFrame(), (VRect{10, 50 - VWindowData::kTitleBarHeight, 200, 100 + VWindowData::kTitleBarHeight}));
    EXPECT_EQ(bare.GetFrame(), (VRect{10, 50, 200, 100}));
    EXPECT_EQ(framed.GetLocalContentRect(), (VRect{0, 0, 200, 100}));
    // A null handle answers with an empty rectangle and false, so these two questions need no null
    // check before them.
    VWindow none;
    EXPECT_EQ(none.GetFrame(), VRect());
    EXPECT_FALSE(none.IsVisible());
}

TEST_F(WindowServerTest, SyntheticMouseInputReachesTheWindowUnderThePointWithTheClockTicks)
{
    // The clock is handed to nobody: making it is enough for the server's events to carry its
    // ticks.
    VManualTickClock clock(1000);
    VWindow back = Make("back", {0, 30, 400, 400});
    VWindow front = Make("front", {100, 130, 100, 100});
    server.Show(back);
    server.Show(front);
    // Both windows contain (150, 150); the one in front gets the press.
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {150, 150}, kModifier_Shift));
    EXPECT_TRUE(server.IsMouseButtonDown());
    clock.Advance(5);
    // The point (300, 300) is outside the front window, which ends at x 200, and inside the back
    // one. The release goes to the window under the point, not to the window that took the press.
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseUp, {300, 300}));
    EXPECT_FALSE(server.IsMouseButtonDown());
    // Returns false without calling the dispatcher, which is why two events are counted below.
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseDown, {1000, 800}));   // no window there
    ASSERT_EQ(dispatcher.fEvents.size(), 2u);
    EXPECT_EQ(dispatcher.fWindows[0], front);
    EXPECT_EQ(dispatcher.fWindows[1], back);
    auto* down = dynamic_cast<VMouseEvent*>(dispatcher.fEvents[0].Get());
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->GetKind(), kEventKind_Mouse);
    EXPECT_EQ(down->GetSubKind(), kEventSub_MouseDown);
    EXPECT_EQ(down->GetTicks(), 1000u);
    EXPECT_EQ(down->GetPosition(), (VPoint{150, 150}));
    EXPECT_EQ(dispatcher.fEvents[1]->GetTicks(), 1005u);
}

TEST_F(WindowServerTest, KeyInputGoesToTheKeyWindowAndIsDroppedWithoutOne)
{
    VWindow a = Make("A");
    // The window exists but is not key, so the input is dropped and the dispatcher records
    // nothing.
    EXPECT_FALSE(server.PostKey(kEventSub_KeyDown, VString("x")));
    server.Show(a);
    server.MakeKey(a);
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("x"), 7, 0, {}, true));
    ASSERT_EQ(dispatcher.fEvents.size(), 1u);
    auto* key = dynamic_cast<VKeyEvent*>(dispatcher.fEvents[0].Get());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(dispatcher.fWindows[0], a);
    EXPECT_TRUE(key->IsBlocking());
    // The character is in the low byte and the key code in the next one: 0x78 for x and 7 << 8
    // give 0x778.
    EXPECT_EQ(GetKeyEventMacMessage(*key), uint32_t('x') | (7u << 8));
}

TEST_F(WindowServerTest, PostedInputSetsTheModifierKeysDownNow)
{
    VWindow a = Make("A", {0, 30, 400, 400});
    server.Show(a);
    server.MakeKey(a);
    // An assertion that stops the test, because the checks below mean nothing if keys were already
    // down at the start.
    ASSERT_EQ(XMacEvent::GetCurrentModifiers(), 0u);
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {50, 50}, kModifier_Option | kModifier_Shift));
    EXPECT_TRUE(XMacEvent::IsCurrentAlternateKeyDown() && XMacEvent::IsCurrentShiftKeyDown())
        << "the keys stay down after the click until the next event says otherwise";
    EXPECT_FALSE(XMacEvent::IsCurrentControlKeyDown());
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("a"), 0, kModifier_Control | kModifier_TextInput));
    EXPECT_EQ(XMacEvent::GetCurrentModifiers(), uint32_t(kModifier_Control)) << "the text-input mark is no key";
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseDown, {1000, 800}, kModifier_Command));
    EXPECT_EQ(XMacEvent::GetCurrentModifiers(), uint32_t(kModifier_Command)) << "input nobody takes still presses keys";
    // No modifiers given means none down: the Command key of the click before is released, not
    // kept.
    EXPECT_TRUE(server.PostKey(kEventSub_KeyUp, VString("a")));
    EXPECT_EQ(XMacEvent::GetCurrentModifiers(), 0u);
    // Four events were posted but three are seen. The Command click hit no window, so it changed
    // the current modifiers without reaching the dispatcher.
    EXPECT_EQ(dispatcher.fModifiersSeen,
              (std::vector<uint32_t>{kModifier_Option | kModifier_Shift, kModifier_Control, 0}))
        << "a handler reads the keys of the event it handles";
    // Leaves Shift down on purpose, so that the reset has something to clear.
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, {50, 50}, kModifier_Shift));
    server.Reset();
    EXPECT_EQ(XMacEvent::GetCurrentModifiers(), 0u);
}

TEST(LegacyEventForms, ModifierWords)
{
    // The modifiers of an event and the word expected from it as a key event and as a mouse event.
    // The two words differ only in the rows with the text-input mark.
    struct Case {
        uint32_t fModifiers;
        uint16_t fKey;
        uint16_t fMouse;
    };
    const Case cases[] = {
        {0, 0, 0},
        {kModifier_Command, 0x100, 0x100},
        {kModifier_Shift | kModifier_Option, 0xA00, 0xA00},
        {kModifier_Control, 0x1000, 0x1000},
        {kModifier_TextInput | kModifier_Command | kModifier_Shift, 0x200, 0x300},   // text input keeps bits 1-3 only
        {kModifier_TextInput | kModifier_Control | kModifier_CapsLock, 0x400, 0x1400},
    };
    // The events are built directly, with a null window and no server, since the words depend on
    // the event alone. In the last row the mouse word keeps Control and Caps Lock, 0x1400, while
    // the key word loses Control and keeps 0x400.
    for (const Case& c : cases) {
        VKeyEvent key(kEventSub_KeyDown, VWindow(), 0, VString("a"), 0, c.fModifiers);
        VMouseEvent mouse(kEventSub_MouseDown, VWindow(), 0, {}, c.fModifiers);
        EXPECT_EQ(GetKeyEventMacModifiers(key), c.fKey) << c.fModifiers;
        EXPECT_EQ(GetMouseEventMacModifiers(mouse), c.fMouse) << c.fModifiers;
    }
    // A contextual click without any modifier reads as a click with Control down.
    VMouseEvent contextual(kEventSub_MouseDown, VWindow(), 0, {}, 0, true);
    EXPECT_EQ(GetMouseEventMacModifiers(contextual), 0x1000);
    // Without text the whole message is 0; the key code 12 is not put into it on its own.
    VKeyEvent empty(kEventSub_KeyDown, VWindow(), 0, VString(), 12, 0);
    EXPECT_EQ(GetKeyEventMacMessage(empty), 0u);
}

TEST(MouseEvents, AReleaseMadeFromAPressKeepsEverythingButItsKind)
{
    VMouseEvent down(kEventSub_MouseDown, VWindow(), 77, {12.5, 30}, kModifier_Shift, true);
    // Values set apart from the constructor, so that a clone built from the constructor's
    // arguments alone would be noticed.
    down.SetButton(2);
    down.SetClickCount(2);
    VMouseEvent* up = down.CloneAsMouseUp();
    EXPECT_EQ(up->GetKind(), kEventKind_Mouse);
    EXPECT_EQ(up->GetSubKind(), kEventSub_MouseUp);
    // The release keeps the ticks of the press and is not stamped anew.
    EXPECT_EQ(up->GetTicks(), 77u);
    EXPECT_EQ(up->GetPosition().x, 12.5);
    EXPECT_EQ(up->GetPosition().y, 30);
    EXPECT_EQ(up->GetModifiers(), kModifier_Shift);
    EXPECT_TRUE(up->IsContextualClick());
    EXPECT_EQ(up->GetButton(), 2);
    EXPECT_EQ(up->GetClickCount(), 2);
    EXPECT_EQ(down.GetSubKind(), kEventSub_MouseDown);
    // The clone comes back as a plain pointer that no VRefPtr holds, so the test gives up the
    // reference itself.
    up->Release(nullptr);
}

TEST(Geometry, RegionsOverlapOnlyWithPositiveArea)
{
    VRegion region(VRect{0, 0, 10, 10});
    // The two share the square from (9, 9) to (10, 10), which is enough.
    EXPECT_TRUE(region.Overlaps({9, 9, 5, 5}));
    EXPECT_FALSE(region.Overlaps({10, 0, 5, 5}));   // touching edges only
    EXPECT_FALSE(region.Overlaps({2, 2, 0, 5}));    // empty rectangle
    region.Add(VRect{20, 20, 5, 5});
    // The bounds enclose both rectangles, including the space between them that belongs to
    // neither.
    EXPECT_EQ(region.GetBounds(), (VRect{0, 0, 25, 25}));
    // Across, 5 to 10 is shared; down, -5 to 5 meets 0 to 10 in 0 to 5.
    EXPECT_EQ((VRect{0, 0, 10, 10}).Intersection({5, -5, 10, 10}), (VRect{5, 0, 5, 5}));
    // Rectangles apart give the empty rectangle, not one with a negative size.
    EXPECT_EQ((VRect{0, 0, 10, 10}).Intersection({50, 50, 1, 1}), VRect());
}

TEST(Menus, ItemsAreFoundByCommandInSubmenusAndBarsAreInstalled)
{
    auto edit = AdoptRef(new VMenu(VString("Edit")));
    auto more = AdoptRef(new VMenu(VString("More")));
    more->Append(VMenuItem(VString("Select All"), FourCC("SLAL"), VString("A")));
    edit->Append(VMenuItem(VString("Copy"), FourCC("COPY"), VString("C")));
    edit->Append(VMenuItem(VString("-")));
    // Append returns the item as stored in the menu, so the submenu is set on that one and not on
    // the temporary passed in.
    edit->Append(VMenuItem(VString("More"))).SetSubMenu(more.Get());
    auto bar = AdoptRef(new VMenuBar);
    bar->Append(edit.Get());
    // The item lies two levels down: the search goes from the bar through Edit into More.
    ASSERT_NE(bar->FindItemByCommand(FourCC("SLAL")), nullptr);
    EXPECT_EQ(bar->FindItemByCommand(FourCC("SLAL"))->GetTitle().ToStdString(), "Select All");
    EXPECT_EQ(bar->FindItemByCommand(0), nullptr);   // separators and submenu holders have no command
    EXPECT_TRUE(edit->GetItem(1)->IsSeparator());
    edit->Remove(9);   // past the end: nothing
    EXPECT_EQ(edit->GetCount(), 3u);
    VMenuBar::Install(bar.Get());
    // GetInstalled gives the caller a reference of its own, which AdoptRef takes over without
    // adding another.
    auto installed = AdoptRef(VMenuBar::GetInstalled());
    EXPECT_EQ(installed.Get(), bar.Get());
    // The installed bar is shared by the process; it is taken out so that later tests do not find
    // it.
    VMenuBar::Install(nullptr);
}

TEST(Pasteboard, TextRoundTripAndChangeCount)
{
    VPasteboard& pb = VPasteboard::Get();
    pb.Clear();
    // Taken after the Clear, so that the higher count below can come only from SetText.
    int32_t stamp = pb.GetChangeCount();
    VString text;
    EXPECT_FALSE(pb.GetText(text));
    // The two escaped bytes are one accented letter in UTF-8; the text must come back byte for
    // byte.
    pb.SetText(VString("h\xC3\xA9llo"));
    ASSERT_TRUE(pb.GetText(text));
    EXPECT_EQ(text.ToStdString(), "h\xC3\xA9llo");
    EXPECT_GT(pb.GetChangeCount(), stamp);
    EXPECT_EQ(pb.GetKinds().size(), 1u);
    pb.Clear();
    EXPECT_FALSE(pb.HasData(VString("public.utf8-plain-text")));
}

}  // namespace

// An owner that keeps its window and goes as the window closes, as the
// form editor windows do.
struct ClosingOwner {
    VWindow fWindow;
};
// Deletes the window's owner in the middle of the closing. The delegate itself belongs to the
// window's data and not to the owner, so it outlives the deletion it makes.
struct OwnerDeletingDelegate : IWindowDelegate {
    // Takes the caller's pointer variable by reference, so that setting it to null is seen in the
    // test.
    explicit OwnerDeletingDelegate(ClosingOwner*& ioOwner) : fOwner(ioOwner) {}
    void WindowWillClose(const VWindow&) override
    {
        // Destroys fWindow as well, the very handle that was passed to Close and is still in use
        // there.
        delete fOwner;
        fOwner = nullptr;
    }
    ClosingOwner*& fOwner;
};

TEST_F(WindowServerTest, AWindowClosedThroughItsOwnersReferenceClosesWhenTheOwnerGoesMeanwhile)
{
    auto* owner = new ClosingOwner{Make("O")};
    // A second handle to the same window: it can still be asked about the closing when the owner's
    // handle is gone.
    VWindow watcher = owner->fWindow;
    owner->fWindow.GetData()->SetDelegate(std::make_unique<OwnerDeletingDelegate>(owner));
    server.Show(watcher);
    server.MakeKey(watcher);
    // The reference given is the owner's own, gone once the delegate ran.
    server.Close(owner->fWindow);
    // Null shows that the delegate did run, without which the checks below would not cover the
    // case.
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(watcher.IsClosed());
    EXPECT_TRUE(server.GetKeyWindow().IsNull());
    EXPECT_TRUE(server.GetWindows().empty());
}
