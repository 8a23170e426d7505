// The standard menus: Window menu order and groups, the rebuild stamps,
// Open Recent indexes, the Find commands and the refresh throttle.
#include <gtest/gtest.h>

#include <string>

#include "opening/menus/V8ZStandardMenus.h"
#include "opening/menus/V8ZToolbar.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

// The functions behind the standard menus are called directly with small made-up inputs, and their
// results are compared with expected orders, indexes and item states. Describe flattens a window
// menu into one line of text, so that order, separators and collapsed marks are checked by a
// single comparison. Much of the state lives outside the tests: the window IDs, the rebuild
// stamps, the refresh ticks, the action queries, the controllers and the window server. A test
// therefore sets or resets what it relies on, and those that replace queries or fill the window
// server put things back at the end.
std::string Describe(const std::vector<VWindowMenuEntry>& inEntries)
{
    std::string out;
    for (const auto& e : inEntries) {
        // A plain separator prints as "--", while one with a command ID prints that ID, as the
        // leading SelWndSeparator does.
        if (e.fSeparator)
            out += e.fCommandID.IsEmpty() ? std::string("--") : e.fCommandID.ToStdString();
        else
            out += e.fCommandID.ToStdString() + ":" + e.fTitle.ToStdString() + (e.fCollapsedMark ? "*" : "");
        out += " ";
    }
    return out;
}

}  // namespace

TEST(StandardMenus, WindowMenuOrderAndGroups)
{
    struct Case {
        const char* fWhat;
        std::vector<VWindowMenuInfo> fLines;
        const char* fExpected;
    };
    // In the first case the explorer takes number 0 although it is given second. A separator
    // follows, then the forms by title, with Clients marked "*" by its fourth field. The numbers
    // after SelectWindow count windows only; separators use none up.
    const Case cases[] = {
        {"forms after the explorer, by title",
         {{VString("Orders"), 11, FourCC("FORM")}, {VString("Explorer"), 12, FourCC("EXPL")},
          {VString("Clients"), 13, FourCC("FORM"), true}},
         "SelWndSeparator SelectWindow0:Explorer -- SelectWindow1:Clients* SelectWindow2:Orders "},
        {"a method editor after forms gets its own separator",
         {{VString("F"), 1, FourCC("FORM")}, {VString("M"), 2, FourCC("PROC")}},
         "SelWndSeparator -- SelectWindow0:F -- SelectWindow1:M "},
        {"user editor after runtime explorer: separator; clipboard after it: none",
         {{VString("C"), 1, FourCC("CLIP")}, {VString("U"), 2, FourCC("USER")}, {VString("R"), 3, FourCC("RtEx")}},
         "SelWndSeparator SelectWindow0:R -- SelectWindow1:U SelectWindow2:C "},
        {"unlisted kinds last", {{VString("X"), 1, FourCC("DEBU")}, {VString("S"), 2, FourCC("NSTR")}},
         "SelWndSeparator SelectWindow0:S SelectWindow1:X "},
        {"no window, no item", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(BuildWindowMenuEntries(c.fLines)), c.fExpected) << c.fWhat;

    (void)BuildWindowMenuEntries({{VString("B"), 21, FourCC("FORM")}, {VString("A"), 22, FourCC("FORM")}});
    // Building the entries also leaves the window IDs in menu order. Window A, with ID 22, comes
    // first, so SelectWindow0 stands for 22. The number in a command is an index into this vector
    // and holds only until the next build.
    EXPECT_EQ(gWindowMenuIDs, (std::vector<int32_t>{22, 21}));
}

TEST(StandardMenus, WindowMenuRebuildsOnlyOnChange)
{
    // Forgets the stamps of earlier calls; otherwise the first question could meet the same pair
    // and answer false.
    ResetWindowMenuState();
    // Asking has an effect: the stamps given are remembered, so the same pair answers false the
    // next time. A change in either one is enough for a rebuild.
    EXPECT_TRUE(WindowMenuNeedsRebuild(5, 100));
    EXPECT_FALSE(WindowMenuNeedsRebuild(5, 100));
    EXPECT_TRUE(WindowMenuNeedsRebuild(6, 100));
    EXPECT_TRUE(WindowMenuNeedsRebuild(6, 101));
    EXPECT_FALSE(WindowMenuNeedsRebuild(6, 101));
}

namespace {
struct Recent : IOpenRecentSource {
    int32_t GetLocalCount() const override { return 2; }
    int32_t GetRemoteCount() const override { return 3; }
    bool _GetNthFavoritePath(bool inRemote, int32_t inEntry, VFilePath& outPath) const override
    {
        // The path spells out the list and entry number received, which makes the translation from
        // menu index to entry visible.
        outPath = VFilePath(VString((std::string(inRemote ? "/remote/" : "/local/") + std::to_string(inEntry)).c_str()));
        return true;
    }
    void DoUpdateOpenRecentMenu() override { ++fRebuilt; }
    int fRebuilt = 0;
};
}  // namespace

TEST(StandardMenus, OpenRecentIndexes)
{
    Recent recent;
    struct Row {
        int32_t fIndex;
        const char* fPath;
    };
    // Menu indexes start at 0 and entries at 1, with the local ones first. Index 1 is local entry
    // 2. Index 2 is past the two local entries and becomes remote entry 2 - 2 + 1 = 1. The last
    // valid index is 2 + 3 - 1 = 4.
    for (const Row& r : {Row{0, "/local/1"}, Row{1, "/local/2"}, Row{2, "/remote/1"}, Row{4, "/remote/3"}}) {
        VFilePath path;
        ASSERT_TRUE(GetPathFromOpenRecentMenuWithIndex(recent, r.fIndex, path)) << r.fIndex;
        EXPECT_EQ(path.GetPath().ToStdString(), r.fPath);
    }
    EXPECT_EQ(recent.fRebuilt, 0);
    // An index outside the menu has the menu updated once, so three bad indexes give three
    // updates, while the valid ones above gave none.
    for (int32_t bad : {-1, 5, 100}) {
        VFilePath path;
        EXPECT_FALSE(GetPathFromOpenRecentMenuWithIndex(recent, bad, path)) << bad;
    }
    EXPECT_EQ(recent.fRebuilt, 3);
}

namespace {
std::vector<OsType> sDisabled;
int sRefreshes = 0;
}  // namespace

TEST(StandardMenus, FindMenuAndRefreshThrottle)
{
    sDisabled.clear();
    DisableFindMenu([](OsType inCode, bool inEnabled, bool&) {
        if (!inEnabled)
            sDisabled.push_back(inCode);
    });
    // Comparing the vectors checks the order as well, and that no command is disabled twice.
    EXPECT_EQ(sDisabled, GetFindMenuCommands());
    EXPECT_EQ(sDisabled.size(), 10u);

    // Sets the starting point of the throttle, from which the distances below are measured.
    ResetStandardMenuCommandsTicks(1000);
    auto refresh = [] { ++sRefreshes; };
    sRefreshes = 0;
    // 20 ticks after the start is still too soon and 21 is enough. That refresh moves the starting
    // point to 1021, so 1030 is only 9 ticks away.
    EXPECT_FALSE(UpdateStandardMenuCommandsIfNecessary(true, false, 1020, refresh));
    EXPECT_TRUE(UpdateStandardMenuCommandsIfNecessary(true, false, 1021, refresh));
    EXPECT_FALSE(UpdateStandardMenuCommandsIfNecessary(true, false, 1030, refresh));
    // Either flag alone holds the refresh back, however much time has passed. These refused calls
    // leave the starting point at 1021.
    EXPECT_FALSE(UpdateStandardMenuCommandsIfNecessary(false, false, 5000, refresh));
    EXPECT_FALSE(UpdateStandardMenuCommandsIfNecessary(true, true, 5000, refresh));
    // A clock seen going back counts by distance too.
    EXPECT_TRUE(UpdateStandardMenuCommandsIfNecessary(true, false, 900, refresh));
    EXPECT_EQ(sRefreshes, 2);
}

// Menu items follow the enabled state of their actions: at any depth, only
// for actions in the collection, never for actions whose items keep their
// own state, and not at all without a controller.
TEST(StandardMenus, ItemsTakeTheEnabledStateOfTheirActions)
{
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
    VRefPtr<VMenu> edit = AdoptRef(new VMenu(VString("Edit")));
    edit->Append(VMenuItem(VString("Cut"), FourCC("CUT ")));
    edit->Append(VMenuItem(VString("Accept"), FourCC("ACPT")));
    edit->Append(VMenuItem(VString("Other"), FourCC("OTHR")));
    edit->Append(VMenuItem(VString("Plain"), FourCC("PLN ")));
    VRefPtr<VMenu> sub = AdoptRef(new VMenu(VString("More")));
    sub->Append(VMenuItem(VString("Clipboard"), FourCC("CLIP")));
    VMenuItem carrier(VString("More"));
    carrier.SetSubMenu(sub.Get());
    edit->Append(carrier);
    bar->Append(edit.Get());
    // Starts disabled, so finding it enabled at the end proves that the update went down into the
    // submenu.
    sub->GetItem(0)->SetEnabled(false);

    VTaskMenuBarController* c = VTaskMenuBarController::ForProcess(4);
    c->SetMenuBarWithoutModel(bar.Get());
    auto& queries = VActionNameQueries::Get();
    // The queries are shared by the whole program, so the full set is copied here and put back at
    // the end.
    const VActionNameQueries saved = queries;
    queries.fGet8ZActionFromMenuCommand = [](OsType inCommand, VString& outAction) {
        const char* action = inCommand == FourCC("CUT ")   ? "cut"
                             : inCommand == FourCC("ACPT") ? "accept"
                             : inCommand == FourCC("OTHR") ? "redo"
                             : inCommand == FourCC("CLIP") ? "showClipboard"
                                                           : nullptr;
        if (action == nullptr)
            return false;
        outAction = VString(action);
        return true;
    };
    // A true answer makes the item keep its own state: "accept" is set to disabled below, yet its
    // item stays enabled.
    queries.fIsActionDeactivable = [](const VString& inName) { return inName == "accept"; };

    V8ZActionUIStateCollection states;
    // "redo" has a command above but is left out here, to cover an action the collection does not
    // know.
    for (const char* action : {"cut", "accept", "showClipboard"})
        ASSERT_TRUE(states.Insert(VString(action)));
    states.SetActionStateEnabled(VString("cut"), false);
    states.SetActionStateEnabled(VString("accept"), false);
    states.SetActionStateEnabled(VString("showClipboard"), true);

    EXPECT_FALSE(SetMenu8ZActionEnableWithArray(states, nullptr));
    EXPECT_TRUE(edit->GetItem(0)->IsEnabled());

    EXPECT_TRUE(SetMenu8ZActionEnableWithArray(states, c));
    EXPECT_FALSE(edit->GetItem(0)->IsEnabled());   // cut
    EXPECT_TRUE(edit->GetItem(1)->IsEnabled());    // accept keeps its own state
    EXPECT_TRUE(edit->GetItem(2)->IsEnabled());    // redo: not in the collection
    EXPECT_TRUE(edit->GetItem(3)->IsEnabled());    // no action
    EXPECT_TRUE(sub->GetItem(0)->IsEnabled());     // submenu item, enabled again
    // The result tells whether an item changed, not whether an action matched, so a second pass
    // over the same states answers false.
    EXPECT_FALSE(SetMenu8ZActionEnableWithArray(states, c));   // nothing left to change

    queries = saved;
    VTaskMenuBarController::ForgetProcess(4);
}

// A tool tip goes once the mouse has left its frame, whichever user event
// tells: a key, a mouse or a wheel event; other events leave it, and
// without an event the pending tip has its idle time.
TEST(StandardMenus, TipsGoWhenTheMouseHasLeftTheirFrame)
{
    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
    // The server and the window manager are single shared objects, so they are emptied before use
    // and again at the end.
    server.Reset();
    mgr.Reset();
    server.SetEventDispatcher(&mgr);
    // Nothing is passed this clock, yet advancing it is what gives the pending tip its time to
    // appear.
    VManualTickClock clock(100);
    VWindow window = mgr.CreateWindow({100, 100, 200, 150}, VString("Tips"));
    VFrame* frame = window.GetContentView()->Add<VFrame>(VRect{20, 20, 50, 40});
    frame->SetTipText(VString("Tip"));
    server.Show(window);
    VToolTipManager& tips = VToolTipManager::Get();

    (void)server.PostMouse(kEventSub_MouseMoved, {130, 130});
    clock.Advance(60);
    CheckRemoveTip(nullptr);
    ASSERT_TRUE(tips.IsShown());
    VRefPtr<VEvent> key = AdoptRef(new VEvent(kEventKind_Key, kEventSub_KeyDown, window, 0));
    VRefPtr<VEvent> wheel = AdoptRef(new VEvent(kEventKind_Wheel, kEventSub_Wheel, window, 0));
    VRefPtr<VEvent> other = AdoptRef(new VEvent(FourCC("dEvt"), 0, window, 0));
    CheckRemoveTip(key.Get());
    EXPECT_TRUE(tips.IsShown());   // the mouse is still over the frame

    // The frame now starts at 120 across while the mouse rests at 30. No mouse event is sent, so
    // the tip stays until CheckRemoveTip is called with a user event.
    frame->MoveBy(100, 0);   // the frame leaves the resting mouse
    CheckRemoveTip(other.Get());
    EXPECT_TRUE(tips.IsShown());
    CheckRemoveTip(wheel.Get());
    EXPECT_FALSE(tips.IsShown());

    server.Reset();
    mgr.Reset();
}
