// Model menus follow the states of the standard actions their items carry
// (as a pop-up menu is prepared before it shows), and describe themselves
// as JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designlists/VTreeMenu.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// An item of a test menu: a title, an action ("" for none) and "-" alone
// for a separator.
VRefPtr<VTreeMenu> MenuOf(const std::vector<std::pair<const char*, const char*>>& inItems)
{
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
    for (const auto& [title, action] : inItems) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(title)));
        // The title is a C string; wrapping it compares the characters and not the addresses.
        if (std::string(title) == "-")
            item->SetMenuItemSeparatorFlag(true);
        // An item without an action gets no action value at all, rather than an empty one.
        if (*action != 0)
            item->SetNamed(kMenuItem_StandardActionName, VString(action));
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
    }
    return menu;
}

// With its defaults, StateOf(false) is an action that is disabled but still visible. That lets a
// test tell an item hidden for being disabled from one hidden because its action is not visible.
V8ZUIState StateOf(bool inEnabled, bool inChecked = false, bool inMixed = false, bool inVisible = true)
{
    V8ZUIState state;
    // Everything the four setters below don't touch, such as the display name, starts from the
    // reset value.
    state.Reset();
    state.SetEnabled(inEnabled);
    state.SetChecked(inChecked);
    state.SetMixed(inMixed);
    state.SetVisible(inVisible);
    return state;
}

// "v" visible, "h" hidden, per item.
std::string Visibility(const VTreeMenu& inMenu)
{
    std::string shown;
    // Items are read at 1 up to the count, while MenuOf inserts at positions from 0, where the
    // count itself means the end. An item with no stored visibility counts as visible.
    for (int32_t i = 1; i <= inMenu.GetMenuItemCount(); ++i)
        shown += inMenu.GetMenuItemAt(i)->GetLong(kMenuItem_Visible, 1) == 1 ? 'v' : 'h';
    return shown;
}

// The action name queries and the tree menu manager are shared by the whole process. The fixture
// copies the queries before a test and puts them back after it, and switches the pop-up mode off;
// otherwise the lambdas and the mode of one test would still act in the next.
class TreeMenuActionStatesTest : public ::testing::Test {
protected:
    void SetUp() override { fSavedQueries = VActionNameQueries::Get(); }
    void TearDown() override
    {
        VActionNameQueries::Get() = fSavedQueries;
        Manager().SetPopUpUpdating(false);
    }
    static VTreeMenuManager& Manager() { return *VTreeMenuManager::GetTreeMenuManager(); }
    VActionNameQueries fSavedQueries;
};

}   // namespace

// Separators show only between visible items and disabled items hide during
// a pop-up; "quit" and "databaseSettings" never show.
TEST_F(TreeMenuActionStatesTest, SeparatorsAndHiddenItemsFollowTheActions)
{
    // fShown has one letter per item, in item order, as Visibility returns it.
    struct Case {
        const char* fName;
        std::vector<std::pair<const char*, const char*>> fItems;
        bool fPopUp;
        const char* fShown;
    };
    // The first two cases differ only in the pop-up flag. In a pop-up the disabled "Off" hides, so
    // neither separator has a visible item before it: "hhhv". Outside one "Off" shows, the second
    // separator stands between two visible items, and only the leading one hides: "hvvv". In the
    // case "vhv" the item "Odd" itself stays visible, but its action has no state and it does not
    // count as a visible item for the separator after it.
    const Case cases[] = {
        {"a disabled item and the separators around it",
         {{"-", ""}, {"Off", "cut"}, {"-", ""}, {"On", "copy"}},
         true,
         "hhhv"},
        {"outside a pop-up a disabled item shows",
         {{"-", ""}, {"Off", "cut"}, {"-", ""}, {"On", "copy"}},
         false,
         "hvvv"},
        {"a last separator after visible items", {{"On", "copy"}, {"Plain", ""}, {"-", ""}}, true, "vvh"},
        {"quit and settings hide even when visible",
         {{"Quit", "quit"}, {"Settings", "databaseSettings"}, {"On", "copy"}},
         false,
         "hhv"},
        {"an action without a state changes nothing",
         {{"Odd", "unknownAction"}, {"-", ""}, {"On", "copy"}},
         true,
         "vhv"},
        {"a hidden action", {{"Gone", "paste"}, {"On", "copy"}}, false, "hv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VRefPtr<VTreeMenu> menu = MenuOf(c.fItems);
        V8ZActionUIStateCollection states;
        // The collection is filled from the menu's own actions first; the states are then set on
        // it by name. "unknownAction" gets none below, which is what its case is about.
        VTreeMenuManager::_GetExposedActions(states, menu.Get());
        states.SetActionState(VString("cut"), StateOf(false));
        states.SetActionState(VString("copy"), StateOf(true));
        states.SetActionState(VString("quit"), StateOf(true));
        states.SetActionState(VString("databaseSettings"), StateOf(true));
        // Enabled but not visible: it hides the item even outside a pop-up.
        states.SetActionState(VString("paste"), StateOf(true, false, false, false));
        Manager().SetPopUpUpdating(c.fPopUp);
        // Starts as false, so a true afterwards was set by the update. Every menu in the table has
        // the visible item "On".
        bool hasVisible = false;
        (void)Manager()._UpdateExposedActions(menu.Get(), states, hasVisible);
        EXPECT_EQ(Visibility(*menu), c.fShown);
        EXPECT_TRUE(hasVisible);
    }
}

// Enabled, checked, mixed and the title come from the action; a deactivable
// action leaves the item enabled; the placeholder title takes the action's
// localized name, or its name when it has none.
TEST_F(TreeMenuActionStatesTest, ItemsTakeTheirActionsStatesAndTitles)
{
    // "accept" gets a disabled state below, and its item is still expected to be enabled.
    VActionNameQueries::Get().fIsActionDeactivable = [](const VString& inName) { return inName == VString("accept"); };
    // Returning false sends the update to its fallback: "selectAll" has no localized name here, so
    // the placeholder title becomes the action name itself, while "copy" becomes "Copy it".
    VActionNameQueries::Get().fGetLocalizedActionName = [](const VString& inAction, VString& outTitle) {
        if (inAction != VString("copy"))
            return false;
        outTitle = VString("Copy it");
        return true;
    };
    VRefPtr<VTreeMenu> menu = MenuOf({{"8Z_action_title", "copy"},
                                      {"Bold", "fontBold"},
                                      {"Mixed", "fontItalic"},
                                      {"Keep", "accept"},
                                      {"8Z_action_title", "selectAll"},
                                      {"Old title", "paste"}});
    V8ZActionUIStateCollection states;
    VTreeMenuManager::_GetExposedActions(states, menu.Get());
    // Six items carry six different actions.
    ASSERT_EQ(states.GetCount(), 6u);
    states.SetActionState(VString("copy"), StateOf(true));
    states.SetActionState(VString("fontBold"), StateOf(true, true));
    states.SetActionState(VString("fontItalic"), StateOf(true, false, true));
    states.SetActionState(VString("accept"), StateOf(false));
    states.SetActionState(VString("selectAll"), StateOf(true));
    states.SetActionState(VString("paste"), StateOf(true));
    // Added to the stored state, because StateOf gives no display name. It replaces the item's own
    // "Old title" without any placeholder being there.
    states.Find(VString("paste"))->second.SetDisplayName(VString("Paste Text"));
    bool hasVisible = false;
    // The result tells whether the update changed anything, so the second call with the same
    // states must return false.
    EXPECT_TRUE(Manager()._UpdateExposedActions(menu.Get(), states, hasVisible));
    EXPECT_EQ(menu->GetMenuItemAt(1)->GetMenuItemTitle().ToStdString(), "Copy it");
    EXPECT_EQ(menu->GetMenuItemAt(2)->GetCheckState(), 1);
    // Mixed reads as check state 2, even though the action's checked flag is false; plain checked
    // reads as 1.
    EXPECT_EQ(menu->GetMenuItemAt(3)->GetCheckState(), 2);
    EXPECT_TRUE(menu->GetMenuItemAt(4)->IsEnabled());
    EXPECT_EQ(menu->GetMenuItemAt(5)->GetMenuItemTitle().ToStdString(), "selectAll");
    EXPECT_EQ(menu->GetMenuItemAt(6)->GetMenuItemTitle().ToStdString(), "Paste Text");
    // The same states again change nothing.
    EXPECT_FALSE(Manager()._UpdateExposedActions(menu.Get(), states, hasVisible));
}

// An item opening a submenu shows only while the submenu shows an item; a
// menu that opens itself is updated and described once.
TEST_F(TreeMenuActionStatesTest, SubmenusDecideTheirItemsAndRingsStop)
{
    // The submenu's one item is disabled, so in a pop-up it hides, and "Edit" with it, although
    // "Edit" has no action of its own.
    VRefPtr<VTreeMenu> sub = MenuOf({{"Off", "cut"}});
    VRefPtr<VTreeMenu> menu = MenuOf({{"Edit", ""}, {"On", "copy"}});
    menu->GetMenuItemAt(1)->SetSubMenu(sub.Get());
    // Clearing a submenu the item never had leaves a plain item, which must go on showing by its
    // own state.
    menu->GetMenuItemAt(2)->SetSubMenu(nullptr);
    VRefPtr<VTreeMenuItem> self = AdoptRef(new VTreeMenuItem(VString("Again")));
    // Closes the ring: the menu holds this item and the item holds the menu.
    self->SetSubMenu(menu.Get());
    (void)menu->InsertMenuItem(menu->GetMenuItemCount(), self.Get());

    V8ZActionUIStateCollection states;
    VTreeMenuManager::_GetExposedActions(states, menu.Get());
    // "cut" is found only by going into the submenu, and walking the ring ends without counting an
    // action twice.
    EXPECT_EQ(states.GetCount(), 2u);
    states.SetActionState(VString("cut"), StateOf(false));
    states.SetActionState(VString("copy"), StateOf(true));
    Manager().SetPopUpUpdating(true);
    bool hasVisible = false;
    EXPECT_TRUE(Manager()._UpdateExposedActions(menu.Get(), states, hasVisible));
    // The ring's item opens a menu being walked: it shows nothing there.
    EXPECT_EQ(Visibility(*menu), "hvh");
    EXPECT_TRUE(hasVisible);

    // Described while the ring is still closed. In the expected text "Edit" carries a "submenu"
    // and "Again" does not: a menu already being described is left out there.
    VRefPtr<VJSONObject> described = AdoptRef(VTreeMenuManager::CreateJSONMenuObject(menu.Get()));
    // This stands before the ASSERT, because a failing ASSERT returns from the test and would
    // leave menu and item holding each other.
    self->SetSubMenu(nullptr);   // break the ring before the menus go
    VString text;
    ASSERT_EQ(VJSONWriter().StringifyObject(described.Get(), text), VE_OK);
    EXPECT_EQ(
        text.ToStdString(),
        R"({"type":"menu","nbitems":3,"items":[)"
        R"({"type":"menuitem","title":"Edit","enabled":true,"status":"unchecked","visible":false,"action":"",)"
        R"("submenu":{"type":"submenu","nbitems":1,"items":[{"type":"menuitem","title":"Off","enabled":false,)"
        R"("status":"unchecked","visible":false,"action":"cut"}]}},)"
        R"({"type":"menuitem","title":"On","enabled":true,"status":"unchecked","visible":true,"action":"copy"},)"
        R"({"type":"menuitem","title":"Again","enabled":true,"status":"unchecked","visible":false,"action":""}]})");
    // No menu is described as an empty menu, not as a null object.
    VRefPtr<VJSONObject> none = AdoptRef(VTreeMenuManager::CreateJSONMenuObject(nullptr));
    ASSERT_EQ(VJSONWriter().StringifyObject(none.Get(), text), VE_OK);
    EXPECT_EQ(text.ToStdString(), R"({"type":"menu","nbitems":0,"items":[]})");
}
