// Menus shown headless: a scripted choice goes the road of a real one (the
// item's delegate, the menu's, then the application's menu command
// dispatcher), a shown menu with no scripted choice is cancelled, items a
// user cannot choose stay unchosen, and contextual menus are built from
// their definition, tags and item sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

// Keeps each command as one string, title|command ID|index|value, for example
// "Open…|openDocument|1|42". The strings are copies, so they can be read after the menu has
// changed. It returns true for every command it gets.
struct RecordingDispatcher : IMenuCommandDispatcher {
    std::vector<std::string> fSeen;
    bool DispatchMenuCommand(const VMenuCommand& inCommand) override
    {
        fSeen.push_back(inCommand.fTitle.ToStdString() + "|" + inCommand.fCommandID.ToStdString() + "|" +
                        std::to_string(inCommand.fIndex) + "|" + std::to_string(inCommand.fValue));
        return true;
    }
};

// Notes each choice as "index title" and answers with fTakes: true ends the choice here, false
// lets it go on to the next receiver.
struct RecordingDelegate : IMenuDelegate {
    explicit RecordingDelegate(bool inTakes = true) : fTakes(inTakes) {}
    bool DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem) override
    {
        fSeen.push_back(std::to_string(inIndex) + " " + inItem->GetTitle().ToStdString());
        return fTakes;
    }
    bool fTakes;
    std::vector<std::string> fSeen;
};

// The scripted answers, the menu manager and the installed menu bar are shared by the whole
// process, so they are put back both before and after each test. An answer left over from one test
// would otherwise be taken by the next.
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        VScriptedAnswers::Get().Reset();
        VMenuManager::Reset();
        // Installed after the reset, so this fixture's dispatcher is the one in place when the
        // test body runs.
        VMenuManager::SetCommandDispatcher(&dispatcher);
    }
    void TearDown() override
    {
        VScriptedAnswers::Get().Reset();
        VMenuManager::Reset();
        // Lets go of the bar that a test may have installed;
        // SubmenusAreShownInTurnAndAMenuHoldingItselfEnds does so.
        VMenuBar::Install(nullptr);
    }
    // The tests count on these positions: 0 New, 1 Open…, 2 a separator, 3 Close, which is
    // disabled. Only Open… has a command ID and a value. AdoptRef takes over the reference that
    // new created, so the caller's VRefPtr owns the menu.
    static VRefPtr<VMenu> MakeFileMenu()
    {
        VRefPtr<VMenu> file = AdoptRef(new VMenu(VString("File")));
        file->Append(VMenuItem(VString("New"), FourCC("new ")));
        // Append returns the item stored in the menu, so the setters below change that one. Each
        // such reference is used up before the next Append, and nothing depends on it staying
        // valid longer.
        VMenuItem& open = file->Append(VMenuItem(VString("Open\xE2\x80\xA6"), FourCC("open")));
        open.SetCommandID(VString("openDocument"));
        open.SetValue(42);
        file->Append(VMenuItem(VString("-")));
        VMenuItem& close = file->Append(VMenuItem(VString("Close"), FourCC("clos")));
        close.SetEnabled(false);
        return file;
    }
    // Answers queue up and are used in the order they were pushed, one for each menu shown.
    static void Push(const VScriptedAnswer& inAnswer) { VScriptedAnswers::Get().Push(inAnswer); }

    RecordingDispatcher dispatcher;
};

TEST_F(Menus, ScriptedChoiceByIndexTitleOrCommandReachesTheDispatcher)
{
    VRefPtr<VMenu> file = MakeFileMenu();
    // The first three answers name the same item, Open…, by index, by title and by command ID. The
    // fourth finds New by its four-character code, as New has no command ID.
    Push(VScriptedAnswer::MenuItemAt(1));
    Push(VScriptedAnswer::MenuItemTitled(VString("Open\xE2\x80\xA6")));
    Push(VScriptedAnswer::MenuCommand(VString("openDocument")));
    Push(VScriptedAnswer::MenuCommand(VString("new ")));   // a four-character command code
    for (int i = 0; i < 3; ++i) {
        VMenuItem* chosen = file->TrackPopUp(VPoint{10, 10});
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->GetCommand(), FourCC("open"));
    }
    VMenuItem* chosen = file->TrackPopUp(VPoint{10, 10});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetTitle().ToStdString(), "New");
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(dispatcher.fSeen.size(), 4u);
    EXPECT_EQ(dispatcher.fSeen[0], "Open\xE2\x80\xA6|openDocument|1|42");
    // New has neither a command ID nor a value, hence the empty field and the final 0.
    EXPECT_EQ(dispatcher.fSeen[3], "New||0|0");

    // The question shows what the user was offered.
    std::vector<VScriptedQuestion> asked = VScriptedAnswers::Get().GetQuestions();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].fKind, EQuestionKind::kMenu);
    EXPECT_EQ(asked[0].fTitle.ToStdString(), "File");
    // The separator and the disabled Close are offered as well, so a choice has the same number as
    // its item.
    ASSERT_EQ(asked[0].fChoices.size(), 4u);
    EXPECT_EQ(asked[0].fChoices[3].ToStdString(), "Close");
}

TEST_F(Menus, WithoutAScriptedChoiceOrOnAnUnchoosableItemTheMenuIsCancelled)
{
    VRefPtr<VMenu> file = MakeFileMenu();
    // Each row must end in a cancel. The menu can be shared by all rows, because none of them
    // changes it. The last row differs from New only in case: titles are compared exactly.
    struct Case {
        const char* fWhat;
        bool fPush;
        VScriptedAnswer fAnswer;
    } cases[] = {
        {"nothing scripted", false, {}},
        {"scripted cancel", true, VScriptedAnswer::Cancel(EQuestionKind::kMenu)},
        {"a separator", true, VScriptedAnswer::MenuItemAt(2)},
        {"a disabled item", true, VScriptedAnswer::MenuItemTitled(VString("Close"))},
        {"past the end", true, VScriptedAnswer::MenuItemAt(9)},
        {"a negative index", true, VScriptedAnswer::MenuItemAt(-1)},
        {"an unknown title", true, VScriptedAnswer::MenuItemTitled(VString("Quit"))},
        {"a title in another case", true, VScriptedAnswer::MenuItemTitled(VString("new"))},
    };
    for (const Case& c : cases) {
        if (c.fPush)
            Push(c.fAnswer);
        EXPECT_EQ(file->TrackPopUp(VPoint{}), nullptr) << c.fWhat;
        // A refused answer is still used up. If it stayed in the queue, the next row would take it
        // instead of its own.
        EXPECT_EQ(VScriptedAnswers::Get().GetPendingCount(), 0u) << c.fWhat;
    }
    EXPECT_TRUE(dispatcher.fSeen.empty());
    // A hidden item cannot be chosen either.
    file->GetItem(0)->SetVisible(false);
    // New is visible and enabled in the other tests and can be chosen there, so being hidden is
    // the only reason for the null here.
    Push(VScriptedAnswer::MenuItemAt(0));
    EXPECT_EQ(file->TrackPopUp(VPoint{}), nullptr);
    EXPECT_TRUE(dispatcher.fSeen.empty());
}

TEST_F(Menus, DelegatesComeFirstAndAChoiceTheyLeaveGoesOn)
{
    VRefPtr<VMenu> file = MakeFileMenu();
    RecordingDelegate menuDelegate(false);   // looks, does not take
    RecordingDelegate itemDelegate(true);
    // The menu and the item get plain pointers to these locals, so the menu must not be tracked
    // after they go out of scope.
    file->SetDelegate(&menuDelegate);
    file->GetItem(0)->SetDelegate(&itemDelegate);

    // New has its own delegate, which takes the choice: neither the menu's delegate nor the
    // dispatcher hears of it. TrackPopUp still returns the item, so a result other than null says
    // that something was chosen, not who handled it.
    Push(VScriptedAnswer::MenuItemAt(0));
    ASSERT_NE(file->TrackPopUp(VPoint{}), nullptr);
    EXPECT_EQ(itemDelegate.fSeen, std::vector<std::string>{"0 New"});
    EXPECT_TRUE(menuDelegate.fSeen.empty());
    EXPECT_TRUE(dispatcher.fSeen.empty());

    // Open… has no delegate of its own, so the menu's is asked first. It answers false, and the
    // choice goes on to the dispatcher.
    Push(VScriptedAnswer::MenuItemAt(1));
    ASSERT_NE(file->TrackPopUp(VPoint{}), nullptr);
    EXPECT_EQ(menuDelegate.fSeen, std::vector<std::string>{"1 Open\xE2\x80\xA6"});
    ASSERT_EQ(dispatcher.fSeen.size(), 1u);   // the menu's delegate did not take it
}

TEST_F(Menus, SubmenusAreShownInTurnAndAMenuHoldingItselfEnds)
{
    VRefPtr<VMenu> file = MakeFileMenu();
    VRefPtr<VMenu> recent = AdoptRef(new VMenu(VString("Open Recent")));
    // Both items carry the same command code. Only the values 1 and 2 tell them apart.
    recent->Append(VMenuItem(VString("Base A"), FourCC("rcnt"))).SetValue(1);
    recent->Append(VMenuItem(VString("Base B"), FourCC("rcnt"))).SetValue(2);
    file->Append(VMenuItem(VString("Open Recent"))).SetSubMenu(recent.Get());
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar);
    bar->Append(file.Get());
    VMenuBar::Install(bar.Get());

    // One answer for each level: the first opens the submenu from File, the second picks Base B
    // inside it.
    Push(VScriptedAnswer::MenuItemTitled(VString("Open Recent")));
    Push(VScriptedAnswer::MenuItemAt(1));
    VMenuItem* chosen = bar->TrackMenu(0);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetValue(), 2);
    ASSERT_EQ(dispatcher.fSeen.size(), 1u);
    // The index 1 is the position inside the submenu, not in File. Opening the submenu is not
    // reported as a command of its own, so there is just one entry.
    EXPECT_EQ(dispatcher.fSeen[0], "Base B||1|2");
    // The search by command ID looks inside the bar's menus.
    EXPECT_EQ(bar->GetMenuItemByCommandID(VString("openDocument"))->GetValue(), 42);
    EXPECT_EQ(bar->GetMenuByTitle(VString("File")), file.Get());

    // A submenu chosen without a choice inside it is a cancel.
    Push(VScriptedAnswer::MenuItemTitled(VString("Open Recent")));
    EXPECT_EQ(bar->TrackMenu(0), nullptr);
    EXPECT_EQ(bar->TrackMenu(7), nullptr);   // no such menu: nothing asked

    // A menu that holds itself stops after a bounded depth, however long the script.
    VRefPtr<VMenu> loop = AdoptRef(new VMenu(VString("Loop")));
    loop->Append(VMenuItem(VString("Again"))).SetSubMenu(loop.Get());
    // Far more answers than the menu may use. That some are still pending below proves the depth
    // limit ended the tracking, not an empty queue.
    for (int i = 0; i < 100; ++i)
        Push(VScriptedAnswer::MenuItemAt(0));
    EXPECT_EQ(loop->TrackPopUp(VPoint{}), nullptr);
    EXPECT_GT(VScriptedAnswers::Get().GetPendingCount(), 0u);
    loop->GetItem(0)->SetSubMenu(nullptr);   // breaks the cycle so that the menu can go
    EXPECT_EQ(dispatcher.fSeen.size(), 1u);
    // Throws away the unused answers, which the next menu shown would otherwise take.
    VScriptedAnswers::Get().Reset();

    // A hidden menu does not open: the answer waits for the menu shown again.
    file->SetVisible(false);
    // Pushed once for both calls below. The hidden menu leaves it in the queue, and the second
    // TrackMenu, after SetVisible(true), uses it.
    Push(VScriptedAnswer::MenuItemTitled(VString("New")));
    EXPECT_EQ(bar->TrackMenu(0), nullptr);
    EXPECT_EQ(dispatcher.fSeen.size(), 1u);
    file->SetVisible(true);
    ASSERT_NE(bar->TrackMenu(0), nullptr);
    EXPECT_EQ(dispatcher.fSeen.size(), 2u);
}

// Adds a registered definition to the base fixture: four items, of which Delete depends on the tag
// "writable" and Types is the place where a test can hang a submenu.
class ContextualMenus : public Menus {
protected:
    void SetUp() override
    {
        // The base resets the manager, so it has to run before the definition is registered.
        Menus::SetUp();
        VRefPtr<VMenu> definition = AdoptRef(new VMenu(VString("ContextualMenuWatch")));
        auto add = [&](const char* inTitle, const char* inID, const char* inTag = "") {
            VMenuItem& item = definition->Append(VMenuItem(VString(inTitle)));
            item.SetCommandID(VString(inID));
            item.SetTag(VString(inTag));
        };
        add("Copy", "copy");
        add("Delete", "delete", "writable");
        add("Show", "show");
        add("Types", "types");
        // The name is the link: a VContextualMenu constructed with the same name is built from
        // this definition.
        VMenuManager::RegisterDefinition(VString("ContextualMenuWatch"), definition.Get());
    }
};

TEST_F(ContextualMenus, AMenuThatHoldsItselfShowsABoundedCopy)
{
    VRefPtr<VMenu> loop = AdoptRef(new VMenu(VString("loop")));
    // Both items lead back to the menu itself, so a copy without a limit would double at each
    // level.
    loop->Append(VMenuItem(VString("A"))).SetSubMenu(loop.Get());
    loop->Append(VMenuItem(VString("B"))).SetSubMenu(loop.Get());
    // No definition is registered under this name here, so what is shown comes from AddMenu alone.
    VContextualMenu menu(VString("none"));
    menu.AddMenu(VString("p"), loop.Get());
    VRefPtr<VMenu> shown = AdoptRef(menu.CreateShownMenu());   // two submenus per level: bounded, not 2^32
    size_t count = 0;
    // Walks the copy with an explicit stack and counts every menu it reaches, the shown one
    // included. The plain pointers stay good because shown holds the whole tree. The loop ends
    // only if the copy is finite: a copy that still pointed back to itself would keep it running.
    std::vector<VMenu*> walk{shown.Get()};
    while (!walk.empty()) {
        VMenu* m = walk.back();
        walk.pop_back();
        ++count;
        for (size_t i = 0; i < m->GetCount(); ++i)
            if (m->GetItem(i)->GetSubMenu() != nullptr)
                walk.push_back(m->GetItem(i)->GetSubMenu());
    }
    EXPECT_LE(count, 513u);
    // The menu holds itself twice. Both links are cut so that it can be freed.
    for (size_t i = 0; i < loop->GetCount(); ++i)
        loop->GetItem(i)->SetSubMenu(nullptr);
}

TEST_F(ContextualMenus, ShownWithoutAScriptedAnswerIsCancelled)
{
    VContextualMenu menu(VString("ContextualMenuWatch"));
    VMouseEvent click(kEventSub_MouseDown, VWindow(), 10, VPoint{5, 5}, kModifier_Control, true);
    EXPECT_FALSE(menu.Show(click, -1));
    EXPECT_TRUE(menu.GetSelectedCommandID().IsEmpty());
    // One question was recorded, so the menu was really offered and then cancelled, not turned
    // away beforehand.
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 1u);
    EXPECT_TRUE(dispatcher.fSeen.empty());
}

TEST_F(ContextualMenus, TagsSetsAndPlaceholdersShapeTheShownMenu)
{
    VContextualMenu menu(VString("ContextualMenuWatch"));
    VRefPtr<VMenu> shown = AdoptRef(menu.CreateShownMenu());
    ASSERT_EQ(shown->GetCount(), 3u);   // "Delete" needs the tag
    // CreateShownMenu builds a new menu on each call, so a tag added now counts from the next call
    // on.
    VMenuManager::AddTag(VString("writable"));   // an application-wide tag counts too
    shown = AdoptRef(menu.CreateShownMenu());
    EXPECT_EQ(shown->GetCount(), 4u);
    // Removed again so that from here on only the contextual menu's own tag can let Delete in.
    VMenuManager::RemoveTag(VString("writable"));
    menu.AddTag(VString("writable"));
    // Items are addressed by command ID, not by title, so the new title "Hide" does not get in the
    // way of finding "show".
    menu.AddDisabledItem(VString("copy"));
    menu.AddCheckedItem(VString("show"));
    menu.AddHiddenItem(VString("delete"));
    menu.SetAlternateTitle(VString("show"), VString("Hide"));
    // The name "types" matches the command ID of the Types item, which gets this menu as its
    // submenu.
    VRefPtr<VMenu> types = AdoptRef(new VMenu(VString("types")));
    types->Append(VMenuItem(VString("Text"))).SetCommandID(VString("types:text"));
    menu.AddMenu(VString("types"), types.Get());
    // No item has the ID this menu is added under, so its items go to the end of the shown menu:
    // four items from the definition plus Extra make five.
    VRefPtr<VMenu> extra = AdoptRef(new VMenu(VString("extra")));
    extra->Append(VMenuItem(VString("Extra"))).SetCommandID(VString("extra"));
    menu.AddMenu(VString("no such placeholder"), extra.Get());

    shown = AdoptRef(menu.CreateShownMenu());
    ASSERT_EQ(shown->GetCount(), 5u);
    EXPECT_FALSE(shown->GetItem(0)->IsEnabled());
    // A hidden item stays in the menu and keeps its position, so Show is still at 2. An item whose
    // tag is missing is left out altogether, as the count of 3 above showed.
    EXPECT_FALSE(shown->GetItem(1)->IsVisible());
    EXPECT_TRUE(shown->GetItem(2)->IsChecked());
    EXPECT_EQ(shown->GetItem(2)->GetTitle().ToStdString(), "Hide");
    EXPECT_NE(shown->GetItem(3)->GetSubMenu(), nullptr);
    EXPECT_NE(shown->GetItem(3)->GetSubMenu(), types.Get());   // a copy: the shared menu is not changed
    EXPECT_EQ(shown->GetItem(4)->GetCommandID().ToStdString(), "extra");

    // Disabled and hidden items are not chosen; a submenu item is.
    Push(VScriptedAnswer::MenuCommand(VString("copy")));
    EXPECT_FALSE(menu.ShowAt(VPoint{}));
    Push(VScriptedAnswer::MenuCommand(VString("delete")));
    EXPECT_FALSE(menu.ShowAt(VPoint{}));
    // Two answers again: the first opens Types, the second picks its only item. The selected ID is
    // then that of the inner item.
    Push(VScriptedAnswer::MenuItemTitled(VString("Types")));
    Push(VScriptedAnswer::MenuItemAt(0));
    ASSERT_TRUE(menu.ShowAt(VPoint{}));
    EXPECT_EQ(menu.GetSelectedCommandID().ToStdString(), "types:text");
    // The contextual menu took its choices: the application heard nothing.
    EXPECT_TRUE(dispatcher.fSeen.empty());
    // A new show forgets the last choice.
    EXPECT_FALSE(menu.ShowAt(VPoint{}));
    EXPECT_TRUE(menu.GetSelectedCommandID().IsEmpty());
}

TEST_F(Menus, ManagerTagsAndMenuNumbers)
{
    VMenuManager::AddTag(VString("withMSC"));
    EXPECT_TRUE(VMenuManager::HasTag(VString("withMSC")));
    VMenuManager::RemoveTag(VString("withMSC"));
    EXPECT_FALSE(VMenuManager::HasTag(VString("withMSC")));
    // Only the rules are checked, at least 1 and not repeated. The numbers themselves are left
    // open.
    int32_t a = VMenuManager::FetchUniqueMenuID();
    int32_t b = VMenuManager::FetchUniqueMenuID();
    EXPECT_GE(a, 1);
    EXPECT_NE(a, b);
    // A choice with no delegate and no dispatcher goes nowhere.
    VMenuManager::SetCommandDispatcher(nullptr);
    VRefPtr<VMenu> file = MakeFileMenu();
    // Index 0 is a real item, but nobody is there to take it. Index 99 is beyond the four items
    // and gives the same false.
    EXPECT_FALSE(VMenuManager::PerformChoice(*file, 0));
    EXPECT_FALSE(VMenuManager::PerformChoice(*file, 99));
}

TEST_F(Menus, ADelegateThatEmptiesTheMenuLeavesNoDanglingItem)
{
    // Clears the menu while its own choice is being handled, so the chosen item is gone by the
    // time TrackPopUp returns.
    struct Emptier : IMenuDelegate {
        VMenu* fMenu = nullptr;
        bool DoMenuItemSelected(int32_t, VMenuItem*) override
        {
            fMenu->Clear();
            return true;
        }
    } emptier;
    VRefPtr<VMenu> file = MakeFileMenu();
    emptier.fMenu = file.Get();
    file->SetDelegate(&emptier);
    Push(VScriptedAnswer::MenuItemAt(1));
    VMenu* holder = nullptr;
    // Null although the delegate took the choice: there is no item left to point to. The holder
    // still names the menu in which the choice was made.
    EXPECT_EQ(file->TrackPopUp(VPoint{}, VWindow(), -1, &holder), nullptr);
    EXPECT_EQ(holder, file.Get());

    // The same in a contextual menu: the chosen command is kept.
    VRefPtr<VMenu> definition = AdoptRef(new VMenu(VString("ctx")));
    definition->Append(VMenuItem(VString("Copy"))).SetCommandID(VString("copy"));
    VMenuManager::RegisterDefinition(VString("ctx"), definition.Get());
    // Changes the item's command ID during the call and returns false, so the choice is not taken
    // here.
    struct ItemEmptier : IMenuDelegate {
        bool DoMenuItemSelected(int32_t, VMenuItem* inItem) override
        {
            inItem->SetCommandID(VString("changed"));
            return false;
        }
    } itemDelegate;
    definition->GetItem(0)->SetDelegate(&itemDelegate);
    VContextualMenu menu(VString("ctx"));
    Push(VScriptedAnswer::MenuItemAt(0));
    ASSERT_TRUE(menu.ShowAt(VPoint{}));
    // The selected ID must be the one the item had when it was chosen, whatever a delegate writes
    // to the item afterwards.
    EXPECT_EQ(menu.GetSelectedCommandID().ToStdString(), "copy");
}

}  // namespace

TEST_F(Menus, APictureItemIsChosenByOneOfItsCells)
{
    // A text item, a picture item of 2 × 3 cells, a text item: the question
    // offers each cell by its number among the items.
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Frames")));
    (void)menu->Append(VMenuItem(VString("Before")));
    // The braces matter: with parentheses, VMenuItem grid(VString()) would declare a function.
    VMenuItem grid{VString()};
    grid.SetPictureGrid(nullptr, 2, 3, 4, -1);
    EXPECT_EQ(grid.GetKind(), int32_t(VMenuItem::kKind_Picture));
    EXPECT_EQ(grid.GetVerticalMargin(), 0);
    RecordingDelegate delegate;
    // Set before Append, so the item stored in the menu carries the delegate too.
    grid.SetDelegate(&delegate);
    (void)menu->Append(grid);
    (void)menu->Append(VMenuItem(VString("After")));
    // The choices are numbered across the cells: 0 is Before, 1 to 6 are the 2 × 3 cells, and 7 is
    // After, although After is item 2 of the menu.
    Push(VScriptedAnswer::MenuItemAt(3));                  // the third cell
    Push(VScriptedAnswer::MenuItemTitled(VString("6")));   // the last cell
    Push(VScriptedAnswer::MenuItemAt(7));                  // the item after the grid
    // Either cell gives back the same picture item. Which cell it was is told only to the
    // delegate.
    EXPECT_EQ(menu->TrackPopUp(VPoint{}), menu->GetItem(1));
    EXPECT_EQ(menu->TrackPopUp(VPoint{}), menu->GetItem(1));
    EXPECT_EQ(menu->TrackPopUp(VPoint{}), menu->GetItem(2));
    VScriptedQuestion asked;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
    // 1 + 6 + 1 = 8 choices. A cell's title is its number counted from 1, which is why the title
    // "6" finds the last one.
    ASSERT_EQ(asked.fChoices.size(), 8u);
    EXPECT_EQ(asked.fChoices[1].ToStdString(), "1");
    EXPECT_EQ(asked.fChoices[7].ToStdString(), "After");
    // For a picture item the delegate gets the cell number in place of the item's index. The item
    // has no title, so nothing follows the space.
    EXPECT_EQ(delegate.fSeen, (std::vector<std::string>{"3 ", "6 "}));
    // The delegate took both cells, so After is the only choice that got as far as the dispatcher.
    ASSERT_EQ(dispatcher.fSeen.size(), 1u);
    // Without a cell the picture item goes nowhere.
    EXPECT_FALSE(VMenuManager::PerformChoice(*menu, 1));
}
