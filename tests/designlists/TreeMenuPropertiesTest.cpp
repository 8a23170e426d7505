// The properties of menu items in the two stored forms: every property
// survives the value-bag form, the JSON form carries its own, flags are
// stored as the numbers 0 and 1, and the shapes earlier items were stored
// in (the shortcut's text under the legacy name, a legacy code, renamed
// keys, flags stored as booleans, legacy action numbers) still read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "designlists/VTreeMenu.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"

using namespace ovak;

namespace {

// Two legacy action numbers are enough to see the mapping both ways.
bool TestCommandToAction(uint8_t inCode, VString& outAction)
{
    // For any other number the function returns false and leaves outAction untouched; the test
    // with the stored number 99 relies on that.
    if (inCode == 12)
        outAction = VString("copy");
    else if (inCode == 13)
        outAction = VString("paste");
    else
        return false;
    return true;
}
// The inverse of the mapping above. It is needed when an item is saved, since the action name is
// then written as its legacy number too: "paste" also as 13.
bool TestActionToCommand(const VString& inAction, uint8_t& outCode)
{
    if (inAction.EqualToUSASCIICString("copy"))
        outCode = 12;
    else if (inAction.EqualToUSASCIICString("paste"))
        outCode = 13;
    else
        return false;
    return true;
}

// Replaces two of the shared action name queries with the small mapping above and restores the
// whole set afterwards. Its helpers build an item, send it through a stored form and print its
// properties as one line. There are two such lines because the value-bag form carries properties
// that the JSON form does not.
class TreeMenuPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fSaved = VActionNameQueries::Get();
        VActionNameQueries::Get().fMapCommandToAction = &TestCommandToAction;
        VActionNameQueries::Get().fMapActionToCommand = &TestActionToCommand;
    }
    void TearDown() override { VActionNameQueries::Get() = fSaved; }

    // An item whose every property differs from a new item's.
    static VRefPtr<VTreeMenuItem> FullItem()
    {
        // A property left at its default would seem to survive even if it was never stored, which
        // is why a property added to the item class needs a line here with another value.
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString("Print")));
        item->SetFont(VString("Helvetica"), 13, 2);
        item->SetMenuItemEnable(false);
        item->SetMark(1, VString("*"));
        item->SetNamed(kMenuItem_Style, int64_t(1 | 2 | 4));
        item->SetMenuItemKey(VString("P"));
        // The modifiers include 4, the command key. The JSON form adds it to a one-character key
        // such as "P", so without it here the item read back would differ.
        item->SetMenuItemModifier(1 | 4);
        item->SetMenuItemIconID(7);
        item->SetNamed(kMenuItem_Icon, VString("/RESOURCES/print.png"));
        item->SetNamed(kMenuItem_ProcName, VString("PrintIt"));
        item->SetNamed(kMenuItem_ItemRef, VString("print-ref"));
        // Above 15000 on purpose: loading from a bag moves smaller legacy group numbers up by
        // 15000, and such a number would not come back as it was stored.
        item->SetMenuItemCodePass(15004);
        item->SetMenuItemModifPass(15009);
        item->SetMenuItemVisible(false);
        item->SetMenuItemUniform(false);
        item->SetMenuItemSystemFontFlag(true);
        item->SetMenuItemSystemFontDefault(VString("Courier"));
        item->SetMenuItemCustomData(4242);
        item->SetNamed(kMenuItem_StandardActionName, VString("paste"));
        item->SetNamed(kMenuItem_ExecuteWithoutValidating, int64_t(1));
        item->SetNamed(kMenuItem_StartNewProcess, int64_t(1));
        return item;
    }

    // Each property the JSON form carries, as one comparable line.
    static std::string JSONProperties(const VTreeMenuItem& inItem)
    {
        // Flags print as 1 or 0, and the labels let a failing comparison show which property
        // differs.
        return inItem.GetMenuItemTitle().ToStdString() + "|enabled " + std::to_string(inItem.IsEnabled()) + "|check " +
               std::to_string(inItem.GetCheckState()) + "|mark " + inItem.GetText(kMenuItem_CheckedStr).ToStdString() +
               "|style " + std::to_string(inItem.GetLong(kMenuItem_Style)) + "|key " +
               inItem.GetMenuItemKey().ToStdString() + "|mods " + std::to_string(inItem.GetMenuItemModifier()) +
               "|icon " + inItem.GetText(kMenuItem_Icon).ToStdString() + "|proc " +
               inItem.GetText(kMenuItem_ProcName).ToStdString() + "|ref " +
               inItem.GetText(kMenuItem_ItemRef).ToStdString() + "|visible " +
               std::to_string(inItem.GetMenuItemVisible()) + "|action " +
               inItem.GetText(kMenuItem_StandardActionName).ToStdString() + "|novalid " +
               std::to_string(inItem.GetLong(kMenuItem_ExecuteWithoutValidating)) + "|newproc " +
               std::to_string(inItem.GetLong(kMenuItem_StartNewProcess)) + "|sep " +
               std::to_string(inItem.IsSeparator());
    }
    // And those only the value-bag form carries.
    static std::string BagOnlyProperties(const VTreeMenuItem& inItem)
    {
        // The font comes first without a label, as name/size/style; an item without a font name
        // therefore begins with "/".
        return inItem.GetFontName().ToStdString() + "/" + std::to_string(inItem.GetFontSize()) + "/" +
               std::to_string(inItem.GetFontStyle()) + "|checkable " + std::to_string(inItem.GetMenuItemCheckable()) +
               "|toolbar " + std::to_string(inItem.GetMenuItemIconID()) + "|group " +
               std::to_string(inItem.GetMenuItemCodePass()) + "|owner " +
               std::to_string(inItem.GetMenuItemModifPass()) + "|uniform " +
               std::to_string(inItem.GetMenuItemUniform()) + "|sysfont " +
               std::to_string(inItem.GetMenuItemSystemFontFlag()) + " " +
               inItem.GetText(kMenuItem_SystemFontDefault).ToStdString() + "|custom " +
               std::to_string(inItem.GetMenuItemCustomData());
    }

    static VRefPtr<VTreeMenuItem> ThroughBag(const VTreeMenuItem& inItem, VRefPtr<VValueBag>* outBag = nullptr)
    {
        // The item is read into a new one, so nothing but the bag can have brought a value across.
        // The bag is handed out on request for tests that look at the stored keys.
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
        inItem.SaveToBag(*bag);
        VRefPtr<VTreeMenuItem> read = AdoptRef(new VTreeMenuItem);
        read->LoadFromBag(*bag, true);
        if (outBag != nullptr)
            *outBag = bag;
        return read;
    }

    // An item bag with the given custom data.
    static VRefPtr<VTreeMenuItem> FromCustomData(VValueBag* inData, const char* inTitle = "Item")
    {
        // The title lies on the item bag itself, while the named "8Z_" values lie in the
        // "CustomData" element inside it. The tests fill that element in the shapes that older
        // items have.
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
        (void)bag->SetString(VValueBag::StKey("String"), VString(inTitle));
        (void)bag->AddElement(VValueBag::StKey("CustomData"), inData);
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        item->LoadFromBag(*bag, true);
        return item;
    }

    VActionNameQueries fSaved;
};

TEST_F(TreeMenuPropertiesTest, EveryPropertySurvivesTheValueBagForm)
{
    VRefPtr<VTreeMenuItem> item = FullItem();
    VRefPtr<VValueBag> bag;
    VRefPtr<VTreeMenuItem> read = ThroughBag(*item, &bag);
    EXPECT_EQ(JSONProperties(*read), JSONProperties(*item));
    EXPECT_EQ(BagOnlyProperties(*read), BagOnlyProperties(*item));
    // Written out in full, because two items that had both lost a property would still compare
    // equal. Checkable is 1 although FullItem never sets that flag by name: it comes with one of
    // the other setters.
    EXPECT_EQ(BagOnlyProperties(*read),
              "Helvetica/13/2|checkable 1|toolbar 7|group 15004|owner 15009|uniform 0|sysfont 1 Courier|custom 4242");

    // The stored keys are the documented ones, flags as numbers, and the
    // action also as its legacy number.
    const VValueBag* data = bag->GetElements(VValueBag::StKey("CustomData"))->GetNth(1);
    const char* const longKeys[] = {"8Z_enable",    "8Z_checkable",   "8Z_checked",          "8Z_visible",
                                    "8Z_uniform",   "8Z_system_font", "8Z_custom_data_long", "8Z_owner",
                                    "8Z_modifiers", "8Z_key",         "8Z_standard_action"};
    for (const char* key : longKeys) {
        // The ASSERT on this pointer comes before its kind is read, and prints the key that is
        // missing.
        const VValueSingle* value = data->GetAttribute(VValueBag::StKey(key));
        ASSERT_NE(value, nullptr) << key;
        EXPECT_EQ(value->GetValueKind(), VK_LONG) << key;
    }
    int32_t number = -1;
    ASSERT_TRUE(data->GetLong(VValueBag::StKey("8Z_standard_action"), number));
    // 13 is what TestActionToCommand gives for "paste", the action of FullItem.
    EXPECT_EQ(number, 13);
    ASSERT_TRUE(data->GetLong(VValueBag::StKey("8Z_key"), number));
    // The shortcut is stored as text under "8Z_key_string"; the legacy code beside it is still
    // written, but as 0, so it names no second shortcut.
    EXPECT_EQ(number, 0);
    VString text;
    ASSERT_TRUE(data->GetString(VValueBag::StKey("8Z_key_string"), text));
    EXPECT_EQ(text.ToStdString(), "P");
    // Earlier names of the custom data and of the owner group. Loading still accepts them, but
    // saving must not write them again.
    for (const char* gone : {"8Z_custom_data", "8Z_modify_access_group"})
        EXPECT_EQ(data->GetAttribute(VValueBag::StKey(gone)), nullptr) << gone;
    // Font values lie on the item bag, not in the custom data.
    ASSERT_TRUE(bag->GetString(VValueBag::StKey("FontName"), text));
    EXPECT_EQ(text.ToStdString(), "Helvetica");

    // Written again, the bag is the same bag.
    VRefPtr<VValueBag> again = AdoptRef(new VValueBag);
    // Saving what was loaded must give the same text, so a value that loading adds, drops or
    // converts would show here. This holds for a bag in the current form; older shapes are
    // converted on loading.
    read->SaveToBag(*again);
    VString first, second;
    bag->DumpXML(first, VString("item"), false);
    again->DumpXML(second, VString("item"), false);
    EXPECT_EQ(second.ToStdString(), first.ToStdString());
}

TEST_F(TreeMenuPropertiesTest, TheJSONFormCarriesItsOwnProperties)
{
    VRefPtr<VTreeMenuItem> item = FullItem();
    VJSONValue json;
    item->SaveToJSON(json);
    VRefPtr<VTreeMenuItem> read = AdoptRef(new VTreeMenuItem);
    read->LoadFromJSON(json);
    EXPECT_EQ(JSONProperties(*read), JSONProperties(*item));
    // What has no JSON key reads as a new item has it.
    EXPECT_EQ(BagOnlyProperties(*read), "/0/7|checkable 0|toolbar 0|group 0|owner 0|uniform 1|sysfont 0 |custom 0");

    // A one-character key without modifiers is written with the command
    // key and read back with it; a longer one without modifiers alone.
    struct Case {
        const char* fKey;
        int32_t fModifiers;
        int32_t fReadModifiers;
        bool fAccel;
    } cases[] = {{"K", 0, 4, true}, {"F5", 0, 0, false}, {"F5", 8, 8, false}, {"Q", 2, 6, true}};
    // The command key is the modifier 4. "K" with 0 comes back with 4, and "Q" with 2 comes back
    // with 2 | 4 = 6. "F5" is longer than one character and returns with just what it had, 0 or 8.
    for (const Case& c : cases) {
        VRefPtr<VTreeMenuItem> keyed = AdoptRef(new VTreeMenuItem(VString("k")));
        keyed->SetMenuItemKey(VString(c.fKey));
        keyed->SetMenuItemModifier(c.fModifiers);
        VJSONValue out;
        keyed->SaveToJSON(out);
        VJSONValue accel;
        // Whether the property is there is what counts; its value is not looked at.
        const bool hasAccel = out.GetObject()->GetProperty(VString("shortcutAccel"), accel);
        EXPECT_EQ(hasAccel, c.fAccel) << c.fKey << " " << c.fModifiers;
        VRefPtr<VTreeMenuItem> back = AdoptRef(new VTreeMenuItem);
        back->LoadFromJSON(out);
        EXPECT_EQ(back->GetMenuItemKey().ToStdString(), c.fKey);
        EXPECT_EQ(back->GetMenuItemModifier(), c.fReadModifiers) << c.fKey << " " << c.fModifiers;
    }
}

TEST_F(TreeMenuPropertiesTest, FlagsReadAsOneAndAbsentAsTheirDefault)
{
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString("x")));
    // Nothing but the title has been set, so these are the defaults of the getters: enabled,
    // visible and uniform are on, checkable and separator are off.
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_TRUE(item->GetMenuItemVisible());
    EXPECT_TRUE(item->GetMenuItemUniform());
    EXPECT_FALSE(item->GetMenuItemCheckable());
    EXPECT_FALSE(item->IsSeparator());
    // Any other number is not 1.
    for (const char* key : {kMenuItem_Enable, kMenuItem_Visible, kMenuItem_Uniform})
        item->SetNamed(key, int64_t(2));
    item->SetNamed(kMenuItem_Separator, int64_t(2));
    EXPECT_FALSE(item->IsEnabled());
    EXPECT_FALSE(item->GetMenuItemVisible());
    EXPECT_FALSE(item->GetMenuItemUniform());
    EXPECT_FALSE(item->IsSeparator());
    // The setters store 0 and 1.
    item->SetMenuItemSeparatorFlag(true);
    // Replaces the 2 stored above, so the getter answers true again.
    item->SetMenuItemUniform(true);
    EXPECT_TRUE(item->IsSeparator());
    EXPECT_TRUE(item->GetMenuItemUniform());
}

TEST_F(TreeMenuPropertiesTest, OlderStoredShapesStillRead)
{
    // This program's earlier items: the shortcut's text under "8Z_key",
    // renamed keys, flags as booleans.
    {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        (void)data->SetString(VValueBag::StKey("8Z_key"), VString("S"));
        (void)data->SetLong(VValueBag::StKey("8Z_custom_data"), 77);
        (void)data->SetLong(VValueBag::StKey("8Z_modify_access_group"), 15002);
        (void)data->SetBool(VValueBag::StKey("8Z_enable"), false);
        (void)data->SetBool(VValueBag::StKey("8Z_checkable"), true);
        (void)data->SetBool(VValueBag::StKey("8Z_separator"), false);
        VRefPtr<VTreeMenuItem> item = FromCustomData(data.Get());
        // Text found under "8Z_key" is taken over as the shortcut's text, and the legacy code then
        // reads 0 instead of standing beside it.
        EXPECT_EQ(item->GetMenuItemKey().ToStdString(), "S");
        EXPECT_EQ(item->GetLong(kMenuItem_LegacyKey), 0);
        EXPECT_EQ(item->GetMenuItemCustomData(), 77);
        EXPECT_EQ(item->GetMenuItemModifPass(), 15002);
        EXPECT_FALSE(item->IsEnabled());
        EXPECT_TRUE(item->GetMenuItemCheckable());
        EXPECT_FALSE(item->IsSeparator());
        // The renamed values are moved and not copied: one left under its old name would be saved
        // again along with the new one.
        EXPECT_EQ(item->FindNamed("8Z_custom_data"), nullptr);
        EXPECT_EQ(item->FindNamed("8Z_modify_access_group"), nullptr);
    }
    // Older structures: the shortcut as a UTF-16 code, the action as a number.
    {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        (void)data->SetLong(VValueBag::StKey("8Z_key"), 'O');
        (void)data->SetLong(VValueBag::StKey("8Z_standard_action"), 12);
        VRefPtr<VTreeMenuItem> item = FromCustomData(data.Get());
        // With no text stored, the getter makes one from the code: 'O' gives "O".
        EXPECT_EQ(item->GetMenuItemKey().ToStdString(), "O");
        // The name comes from TestCommandToAction, which maps 12 to "copy" while the item is being
        // loaded.
        EXPECT_EQ(item->GetText(kMenuItem_StandardActionName).ToStdString(), "copy");
        // The text form wins over the code; setting the key clears the code.
        item->SetNamed(kMenuItem_Key, VString("F2"));
        // The code 'O' is still in the item at this point; it is merely not used while there is a
        // text.
        EXPECT_EQ(item->GetMenuItemKey().ToStdString(), "F2");
        // An empty key has to clear both forms. If only the text went, the getter would fall back
        // to the code and answer "O" again.
        item->SetMenuItemKey(VString());
        EXPECT_EQ(item->GetMenuItemKey().ToStdString(), "");
    }
    // A name already there is kept; an unknown number gives no name.
    {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        (void)data->SetLong(VValueBag::StKey("8Z_standard_action"), 12);
        (void)data->SetString(VValueBag::StKey("8Z_standard_action_name"), VString("paste"));
        // The number 12 alone would give "copy"; the stored name is kept over it.
        EXPECT_EQ(FromCustomData(data.Get())->GetText(kMenuItem_StandardActionName).ToStdString(), "paste");
        VRefPtr<VValueBag> unknown = AdoptRef(new VValueBag);
        (void)unknown->SetLong(VValueBag::StKey("8Z_standard_action"), 99);
        // No name is stored at all, not even an empty one, so the item counts as having no
        // standard action name.
        EXPECT_EQ(FromCustomData(unknown.Get())->FindNamed(kMenuItem_StandardActionName), nullptr);
    }
    // Legacy group numbers move above 15000.
    const std::pair<int32_t, int32_t> groups[] = {{3, 15003}, {-3, -15003}, {15000, 30000}, {15001, 15001}, {0, 0}};
    // A number whose size is from 1 to 15000 moves by 15000 away from zero: 3 becomes 15003, -3
    // becomes -15003 and the limit itself, 15000, becomes 30000. 15001 is already beyond the limit
    // and 0 stays 0.
    for (const auto& [stored, loaded] : groups) {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        (void)data->SetLong(VValueBag::StKey("8Z_access_group"), stored);
        EXPECT_EQ(FromCustomData(data.Get())->GetMenuItemCodePass(), loaded) << stored;
    }
}

TEST_F(TreeMenuPropertiesTest, ABagItemWithoutCustomDataHasTheDefaults)
{
    // An "IconID" stands for the tool bar icon when "ToolbarIconID" is 0.
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    (void)bag->SetString(VValueBag::StKey("String"), VString("Bare"));
    (void)bag->SetLong(VValueBag::StKey("ToolbarIconID"), 0);
    (void)bag->SetLong(VValueBag::StKey("IconID"), 7);
    // Starts from an item with every property set: loading has to put back the default of whatever
    // the bag does not mention, not just overwrite what it finds.
    VRefPtr<VTreeMenuItem> item = FullItem();
    item->LoadFromBag(*bag, true);
    EXPECT_EQ(item->GetMenuItemTitle().ToStdString(), "Bare");
    EXPECT_EQ(item->GetMenuItemIconID(), 7);
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_TRUE(item->GetMenuItemVisible());
    EXPECT_TRUE(item->GetMenuItemUniform());
    EXPECT_FALSE(item->IsSeparator());
    EXPECT_FALSE(item->GetMenuItemCheckable());
    EXPECT_EQ(item->GetCheckState(), 0);
    EXPECT_EQ(item->GetLong(kMenuItem_Style), 0);
    EXPECT_EQ(item->GetMenuItemKey().ToStdString(), "");

    // A legacy font number names the font when no name is stored; a stored
    // name, even empty, wins.
    VOldFontUtils::Init();
    VString geneva;
    // The expected name is asked of the same font table that loading uses, so the test does not
    // depend on how the font is called. It must not be empty, or the comparison below would also
    // hold for an item without a font.
    VOldFontUtils::GetQuickDrawFontName(3, 12, 0, geneva);
    ASSERT_FALSE(geneva.IsEmpty());
    (void)bag->SetLong(VValueBag::StKey("Font"), 3);
    (void)bag->SetLong(VValueBag::StKey("FontSize"), 12);
    // The same item is loaded again from the same bag, which now has a font number and a size but
    // still no "FontName".
    item->LoadFromBag(*bag, true);
    EXPECT_EQ(item->GetFontName().ToStdString(), geneva.ToStdString());
    EXPECT_EQ(item->GetFontSize(), 12);
    (void)bag->SetString(VValueBag::StKey("FontName"), VString());
    // The font number 3 is still in the bag, but now there is a "FontName", an empty one. Loading
    // must therefore tell a name that is absent from one stored as empty.
    item->LoadFromBag(*bag, true);
    EXPECT_EQ(item->GetFontName().ToStdString(), "");
}

// Change stamps: what shows in a platform menu stamps the item (some
// properties whenever set, the others when they change), the menu's last
// modification follows its items and submenus, rings included.
TEST_F(TreeMenuPropertiesTest, ChangesThatShowStampTheItem)
{
    // The values set here are the ones that the "same ..." cases set again.
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString("x")));
    item->SetMenuItemEnable(true);
    item->SetMark(1, VString("*"));
    item->SetNamed(kMenuItem_ProcName, VString("P"));
    // The cases run in this order on one item, and each begins with what the one before left.
    // "same key in another case" needs the "K" of the case above it and shows that texts are
    // compared without regard to case. "same method" stamps although nothing differs, because a
    // method name stamps whenever it is set. A new case is best added with a look at the values it
    // inherits.
    struct Case {
        const char* fWhat;
        std::function<void(VTreeMenuItem&)> fChange;
        bool fStamps;
    } cases[] = {
        {"same enabled", [](VTreeMenuItem& i) { i.SetMenuItemEnable(true); }, false},
        {"disabled", [](VTreeMenuItem& i) { i.SetMenuItemEnable(false); }, true},
        {"same mark in another case", [](VTreeMenuItem& i) { i.SetNamed(kMenuItem_CheckedStr, VString("*")); }, false},
        {"same method", [](VTreeMenuItem& i) { i.SetNamed(kMenuItem_ProcName, VString("P")); }, true},
        {"same title", [](VTreeMenuItem& i) { i.SetMenuItemTitle(VString("x")); }, false},
        {"title", [](VTreeMenuItem& i) { i.SetMenuItemTitle(VString("y")); }, true},
        {"key", [](VTreeMenuItem& i) { i.SetMenuItemKey(VString("K")); }, true},
        {"same key in another case", [](VTreeMenuItem& i) { i.SetMenuItemKey(VString("k")); }, false},
        {"modifiers", [](VTreeMenuItem& i) { i.SetMenuItemModifier(2); }, true},
        {"hidden without a submenu", [](VTreeMenuItem& i) { i.SetMenuItemVisible(false); }, true},
        {"access group", [](VTreeMenuItem& i) { i.SetMenuItemCodePass(15001); }, false},
        {"uniform", [](VTreeMenuItem& i) { i.SetMenuItemUniform(false); }, false},
        {"mark removed", [](VTreeMenuItem& i) { i.RemoveNamed(kMenuItem_CheckedStr); }, true},
        {"unknown value", [](VTreeMenuItem& i) { i.SetNamed("myValue", int64_t(3)); }, false},
    };
    for (const Case& c : cases) {
        // Clearing the flag makes it speak for the next change alone. The modification count is
        // not cleared by a test, so it is compared with its value just before.
        item->SetNeedRebuild(false);
        const int32_t before = item->GetLastModificationCount();
        c.fChange(*item);
        EXPECT_EQ(item->GetLastModificationCount() > before, c.fStamps) << c.fWhat;
        EXPECT_EQ(item->GetNeedRebuild(), c.fStamps) << c.fWhat;
    }

    // A menu holding itself through a submenu: stamps reach the top, and
    // the flag is set on every level, each once.
    VRefPtr<VTreeMenu> top = AdoptRef(new VTreeMenu(0));
    // The ring built here is top, opener, sub, back and top again. A walk through it that did not
    // remember where it has been would not end.
    VRefPtr<VTreeMenu> sub = AdoptRef(new VTreeMenu(0));
    VRefPtr<VTreeMenuItem> opener = AdoptRef(new VTreeMenuItem(VString("Sub")));
    VRefPtr<VTreeMenuItem> back = AdoptRef(new VTreeMenuItem(VString("Back")));
    (void)top->InsertMenuItem(0, opener.Get());
    (void)sub->InsertMenuItem(0, back.Get());
    opener->SetSubMenu(sub.Get());
    back->SetSubMenu(top.Get());
    const int32_t last = top->GetLastModificationCount();
    // Each menu reaches the other through the ring, so both report the same latest stamp.
    EXPECT_EQ(sub->GetLastModificationCount(), last);
    // The change is two levels below the top menu and still has to show in the top menu's count.
    back->SetMenuItemEnable(false);
    EXPECT_GT(top->GetLastModificationCount(), last);
    top->SetNeedRebuild(false);
    // Clearing the flag on the top menu goes down through the submenu and all the items.
    EXPECT_FALSE(top->GetNeedRebuild() || sub->GetNeedRebuild() || opener->GetNeedRebuild() || back->GetNeedRebuild());
    const int32_t settled = top->GetLastModificationCount();
    // The removed item is no longer there to be asked for its stamp, so the menu itself has to
    // record the change for the top menu to see it. Item positions count from 1.
    sub->RemoveMenuItemAt(1);
    EXPECT_GT(top->GetLastModificationCount(), settled);
    EXPECT_TRUE(sub->GetNeedRebuild());
    back->SetSubMenu(nullptr);
}

}   // namespace

// The item marks of a title, each found at its first place and taken out.
TEST(TreeMenuTitleMarks, EachMarkIsFoundOnceAndTakenOut)
{
    // Each case gives a raw title and what the item must hold once the marks are out. "Save (as)"
    // loses only the "(", which disables the item, and keeps the ")". "Line(-" is a separator and
    // remains enabled: the "(" belongs to the separator mark there.
    struct Case {
        const char* text;
        const char* title;
        // The style bits add up. "<b" gives 1 and "<I" gives 2, in either case of the letter, so
        // both make 3; "<C" and "<E" together make 32 + 64 = 96. A second "<B" and the unknown
        // "<X" stay in the title as text.
        int64_t style;
        bool separator, enabled;
        // "!" takes the character after it as the mark, so "!+Ticked" loses both; at the end of
        // "Last!" there is none to take, and the item is checked all the same.
        int checked;
        // "/" takes the character after it as the shortcut. In "Path/" nothing follows, so the
        // slash stays in the title and there is no key.
        const char* key;
    } cases[] = {
        {"Open/O", "Open", 0, false, true, 0, "O"},
        {"Bold<b and <I", "Bold and ", 3, false, true, 0, ""},
        {"<B<B twice", "<B twice", 1, false, true, 0, ""},
        {"<Ccond<Eext", "condext", 96, false, true, 0, ""},
        {"<X unknown", "<X unknown", 0, false, true, 0, ""},
        {"Save (as)", "Save as)", 0, false, false, 0, ""},
        {"(Gone", "Gone", 0, false, false, 0, ""},
        {"-", "-", 0, true, true, 0, ""},
        {"Line(-", "Line", 0, true, true, 0, ""},
        {"!+Ticked", "Ticked", 0, false, true, 1, ""},
        {"Last!", "Last", 0, false, true, 1, ""},
        {"Path/", "Path/", 0, false, true, 0, ""},
        {"\x01(Raw/K!x", "(Raw/K!x", 0, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        // A first character \x01 turns the marks off: it is removed itself and the rest,
        // "(Raw/K!x", becomes the title unchanged. In the table the escape ends before the "(",
        // which is not a hexadecimal digit; a title beginning with a letter such as "B" would be
        // drawn into it.
        item->SetMenuItemTitleWithMarks(VString(c.text));
        EXPECT_EQ(item->GetMenuItemTitle().ToStdString(), c.title) << c.text;
        EXPECT_EQ(item->GetLong(kMenuItem_Style), c.style) << c.text;
        EXPECT_EQ(item->IsSeparator(), c.separator) << c.text;
        EXPECT_EQ(item->IsEnabled(), c.enabled) << c.text;
        EXPECT_EQ(item->GetCheckState(), c.checked) << c.text;
        EXPECT_EQ(item->GetMenuItemKey().ToStdString(), c.key) << c.text;
    }
}
