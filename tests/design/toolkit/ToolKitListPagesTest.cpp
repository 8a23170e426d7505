// The tips, choice lists, style sheets and filters pages of the toolbox,
// driven through their private commands from language code as their forms
// call them: list, create, rename, save and delete in the stores of a
// binary database; names already used refused with the stored name put
// back; editing refused without the page's lock; the Explorer's lists told
// of choice-list changes and the form editors of filter changes; the alert
// of two refused filter names shown once; each page's names removed when
// its dialog closes, and a command of another page doing nothing.
#include <algorithm>

#include "InterpreterHarness.h"
#include "ToolKitFixture.h"
#include "database/VDesignNotices.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "formeditor/VFormEditorMgr.h"
#include "forms/actions/VTreeCommands.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

namespace ovak {
namespace {

using namespace toolkit_test;
using interp_test::Harness;

std::vector<std::string> ToolKitTexts(Harness& h, const std::string& inName)
{
    std::vector<std::string> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i) {
        VString s;
        (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
        out.push_back(s.ToStdString());
    }
    return out;
}

std::vector<int> ToolKitLongs(Harness& h, const std::string& inName)
{
    std::vector<int> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
        out.push_back(int(GetRealFromArray(*cell, i)));
    return out;
}

int sListsUpdated = 0;

// The hierarchy commands are installed before the language definition is
// built.
const bool sTreeCommandsInstalled = [] {
    VTreeCommands::InstallLanguageCommands();
    return true;
}();

class ToolKitListPagesTest : public ToolKitWindowTest {
protected:
    void SetUp() override
    {
        ToolKitWindowTest::SetUp();
        VDesignNotices notices;
        notices.fUpdateListsInList = [](int32_t) { ++sListsUpdated; };
        db_SetDesignNotices(notices);
        sListsUpdated = 0;
    }
    void TearDown() override
    {
        db_SetDesignNotices(VDesignNotices());
        ToolKitWindowTest::TearDown();
    }
    // The page's private commands, reachable from the harness's code as the
    // form's code reaches them on the built-in dialogs' database.
    void Bind(Harness& h, const std::vector<std::string>& inNames)
    {
        h.DeclareMethods(inNames);
        for (const std::string& name : inNames) {
            const VString method(name.c_str());
            const V8ZDatabase::ProjectMethodPatch patch = gDatabase_dial8z->GetProjectMethodPatch(method);
            h.ApplicationDatabase()->RegisterProjectMethodPatch(method, patch);
            fHost->RegisterProjectMethodPatch(method, patch);
        }
    }
    void Run(Harness& h, const std::string& inCode) { ASSERT_EQ(h.Run(inCode), 0) << inCode; }
};

// Tips: a new tip with id 0 gets its id, saving an existing id renames it
// and sets its text, the list gives ids, names and texts, deletion works
// once; without the lock editing answers -1 but listing works.
TEST_F(ToolKitListPagesTest, TipsAreListedSavedAndDeleted)
{
    ASSERT_EQ(Open(kToolKitPage_Tips), kToolKitPage_Tips);
    Harness h;
    Bind(h, {"C_LIST_OF_TIPS", "C_SAVE_TIP", "C_BAT_DELETE"});
    Run(h, "vNew:=C_SAVE_TIP(0;\"Hint\";\"Type a name\")\n"
           "vOther:=C_SAVE_TIP(0;\"Other\";\"Second\")\n"
           "vSame:=C_SAVE_TIP(vNew;\"Hint 2\";\"Type a full name\")\n"
           "Declare longint array(aIds;0)\nDeclare text array(aNames;0)\nDeclare text array(aTexts;0)\n"
           "C_LIST_OF_TIPS(->aIds;->aNames;->aTexts)\n");
    const int created = int(h.Real("vNew"));
    EXPECT_GT(created, 0);
    EXPECT_EQ(int(h.Real("vSame")), created);
    EXPECT_EQ(ToolKitTexts(h, "aNames"), (std::vector<std::string>{"Hint 2", "Other"}));
    EXPECT_EQ(ToolKitTexts(h, "aTexts"), (std::vector<std::string>{"Type a full name", "Second"}));
    EXPECT_EQ(ToolKitLongs(h, "aIds"), (std::vector<int>{created, int(h.Real("vOther"))}));
    // The store's table holds the two tips' texts.
    EXPECT_EQ(
        StoreQuery("SELECT count(*) FROM Resources WHERE type=" + std::to_string(VTipsManager_resource::kTextType)),
        "2");
    Run(h, "vDel:=C_BAT_DELETE(vNew)\nvDel2:=C_BAT_DELETE(vNew)\n");
    EXPECT_EQ(h.Real("vDel"), 0);
    EXPECT_EQ(h.Real("vDel2"), -1);
    CloseToolKit();
    EXPECT_EQ(gDatabase_dial8z->GetProjectMethodPatch(VString("C_SAVE_TIP")), nullptr) << "removed at closing";

    // Held elsewhere: read-only, listing still works.
    VRefPtr<V8ZUserLock> held = AdoptRef(fHost->GetUserLockManager()->AcquireOneObject(
        V8ZUserLock::kTips, 0, nullptr, "", "", nullptr, V8ZUserLockManager::kLockOption_OneAttempt));
    ASSERT_TRUE(held);
    ASSERT_EQ(Open(kToolKitPage_Tips), kToolKitPage_Tips);
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_TIP_ReadOnly")), 1);
    Bind(h, {"C_LIST_OF_TIPS", "C_SAVE_TIP", "C_BAT_DELETE"});
    Run(h, "vRefused:=C_SAVE_TIP(0;\"New\";\"x\")\nvGone:=C_BAT_DELETE(vOther)\n"
           "C_LIST_OF_TIPS(->aIds;->aNames;->aTexts)\n");
    EXPECT_EQ(h.Real("vRefused"), -1);
    EXPECT_EQ(h.Real("vGone"), -1);
    EXPECT_EQ(ToolKitTexts(h, "aNames"), (std::vector<std::string>{"Other"}));
}

// Choice lists: a list made in the language is appended under a name, the
// list of lists gives it, a name used by another list is refused with the
// stored name put back, a free name renames it; the Explorer's lists are
// told after the action that follows changes; an unknown id changes
// nothing; "C_LOAD_LIST" gives a reference to the stored list.
TEST_F(ToolKitListPagesTest, ChoiceListsAreAppendedRenamedAndDeleted)
{
    ASSERT_EQ(Open(kToolKitPage_Lists), kToolKitPage_Lists);
    Harness h;
    Bind(h, {"C_LOAD_LIST", "C_LIST_APPEND", "C_SAVE_LIST", "C_BAT_DELETE", "C_LIST_OF_CHOICE_LISTS"});
    Run(h, "vRef:=New hierarchy\nAppend to hierarchy(vRef;\"Red\";1)\nAppend to hierarchy(vRef;\"Blue\";2)\n"
           "vColours:=C_LIST_APPEND(vRef;\"Colours\")\nvSizes:=C_LIST_APPEND(vRef;\"Sizes\")\n"
           "Declare longint array(aIds;0)\nDeclare text array(aNames;0)\nC_LIST_OF_CHOICE_LISTS(->aIds;->aNames)\n");
    const int colours = int(h.Real("vColours")), sizes = int(h.Real("vSizes"));
    ASSERT_GT(colours, 0);
    ASSERT_GT(sizes, 0);
    EXPECT_EQ(ToolKitTexts(h, "aNames"), (std::vector<std::string>{"Colours", "Sizes"}));
    EXPECT_EQ(ToolKitLongs(h, "aIds"), (std::vector<int>{colours, sizes}));
    EXPECT_EQ(dynamic_cast<ToolKitEnums*>(ToolKit::sCurrentToolkit)->GetChangeCount(), 2);
    Dialog()->DoObjectAction(VString("readOnlyIcon"));
    EXPECT_EQ(sListsUpdated, 1);
    EXPECT_EQ(dynamic_cast<ToolKitEnums*>(ToolKit::sCurrentToolkit)->GetChangeCount(), 0);

    Run(h, "vName:=\"colours\"\nvSame:=C_SAVE_LIST(vSizes;->vName;vRef)\n");
    EXPECT_EQ(h.Real("vSame"), -1) << "another list's name, in another case";
    EXPECT_EQ(h.Text("vName"), "Sizes");
    Run(h, "vName:=\"Widths\"\nvRenamed:=C_SAVE_LIST(vSizes;->vName;vRef)\n"
           "vName2:=\"Ghost\"\nvNone:=C_SAVE_LIST(999;->vName2;vRef)\n"
           "vLoaded:=C_LOAD_LIST(\"Widths\")\nvCount:=Count hierarchy items(vLoaded)\n"
           "vDel:=C_BAT_DELETE(vColours)\nvZero:=C_BAT_DELETE(0)\n"
           "C_LIST_OF_CHOICE_LISTS(->aIds;->aNames)\n");
    EXPECT_EQ(int(h.Real("vRenamed")), sizes);
    EXPECT_EQ(h.Text("vName"), "Widths");
    EXPECT_EQ(h.Real("vNone"), -1);
    EXPECT_EQ(h.Text("vName2"), "Ghost") << "an unknown id changes nothing";
    EXPECT_GT(h.Real("vLoaded"), 0);
    EXPECT_EQ(h.Real("vCount"), 2);
    EXPECT_EQ(h.Real("vDel"), 0);
    EXPECT_EQ(h.Real("vZero"), -1);
    EXPECT_EQ(ToolKitTexts(h, "aNames"), (std::vector<std::string>{"Widths"}));
    // The store's table holds the one list left.
    EXPECT_EQ(
        StoreQuery("SELECT count(*) FROM Resources WHERE type=" + std::to_string(VEnumManager_resource::kListType)),
        "1");
}

// Style sheets of a binary database: appended (a used name refused),
// renamed (a used name puts the stored one back), saved by platform row in
// the order 3, 2, 4, 5 and loaded back, deleted; the font arrays of this
// platform start with the special fonts and hold the system's fonts.
TEST_F(ToolKitListPagesTest, StyleSheetsAreAppendedRenamedSavedAndDeleted)
{
    ASSERT_EQ(Open(kToolKitPage_StyleSheets), kToolKitPage_StyleSheets);
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_STYLE_ReadOnly")), 0);
    std::vector<VString> fonts;
    ASSERT_TRUE(Dialog()->GetTextArray(VString("_bat_styles_font_Mac_nonloc"), fonts));
    std::vector<std::string> names;
    for (const VString& f : fonts)
        names.push_back(f.ToStdString());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    Harness h;
    Bind(h, {"C_LIST_OF_STYLES", "C_LOAD_STYLE", "C_STYLE_APPEND", "C_STYLE_RENAME", "C_STYLE_SAVE", "C_BAT_DELETE"});
    Run(h, "vTitle:=C_STYLE_APPEND(\"Title\")\nvBody:=C_STYLE_APPEND(\"Body\")\nvAgain:=C_STYLE_APPEND(\"title\")\n"
           "vName:=\"BODY\"\nvClash:=C_STYLE_RENAME(vTitle;->vName)\n"
           "vName2:=\"Heading\"\nvRename:=C_STYLE_RENAME(vTitle;->vName2)\n"
           "Declare text array(aFonts;4)\nDeclare longint array(aSizes;4)\nDeclare longint array(aFaces;4)\n"
           "aFonts{1}:=\"DejaVu Serif\"\naSizes{1}:=18\naFaces{1}:=1\n"
           "aFonts{2}:=\"Arial\"\naSizes{2}:=14\naFaces{2}:=0\n"
           "aFonts{3}:=\"Tahoma\"\naSizes{3}:=13\naFaces{3}:=2\n"
           "aFonts{4}:=\"Segoe UI\"\naSizes{4}:=12\naFaces{4}:=0\n"
           "vSave:=C_STYLE_SAVE(vTitle;->aFonts;->aSizes;->aFaces)\n"
           "Declare text array(bFonts;0)\nDeclare longint array(bSizes;0)\nDeclare longint array(bFaces;0)\n"
           "C_LOAD_STYLE(vTitle;->bFonts;->bSizes;->bFaces)\n"
           "Declare longint array(aIds;0)\nDeclare text array(aNames;0)\nC_LIST_OF_STYLES(->aIds;->aNames)\n");
    EXPECT_GT(h.Real("vTitle"), 0);
    EXPECT_GT(h.Real("vBody"), h.Real("vTitle"));
    EXPECT_EQ(h.Real("vAgain"), -1);
    EXPECT_EQ(h.Real("vClash"), -1);
    EXPECT_EQ(h.Text("vName"), "Title") << "the stored name put back";
    EXPECT_EQ(h.Real("vRename"), 0);
    EXPECT_EQ(h.Real("vSave"), 0);
    EXPECT_EQ(ToolKitTexts(h, "bFonts"), (std::vector<std::string>{"DejaVu Serif", "Arial", "Tahoma", "Segoe UI"}));
    EXPECT_EQ(ToolKitLongs(h, "bSizes"), (std::vector<int>{18, 14, 13, 12}));
    EXPECT_EQ(ToolKitLongs(h, "bFaces"), (std::vector<int>{1, 0, 2, 0}));
    const std::vector<std::string> listed = ToolKitTexts(h, "aNames");
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Heading"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Body"), listed.end());
    Run(h, "vDel:=C_BAT_DELETE(vBody)\nvDel2:=C_BAT_DELETE(vBody)\n");
    EXPECT_EQ(h.Real("vDel"), 0);
    EXPECT_EQ(h.Real("vDel2"), -1);
    // The store holds what the page saved: a new manager reads it back.
    ASSERT_TRUE(ReloadStyleSheets(fHost.Get()));
    VRefPtr<VStyleSheetManager> reread = AdoptRef(VStyleSheetManager::RetainManager(fHost.Get()));
    ASSERT_TRUE(reread);
    EXPECT_NE(reread->GetStyleSheetByName(VString("Heading")), nullptr);
    EXPECT_EQ(reread->GetStyleSheetByName(VString("Body")), nullptr);
}

// Filters: appended, updated (a name used by another filter refused, the
// alert shown for the first of two refusals in a row only), duplicated and
// deleted; each change is stored and the form editors are told.
TEST_F(ToolKitListPagesTest, FiltersAreEditedAndStoredWithTheAlertOnceForTwoRefusals)
{
    ASSERT_EQ(Open(kToolKitPage_Filters), kToolKitPage_Filters);
    VFormEditorMgr::Set_FiltersHaveChanged(false);
    Harness h;
    Bind(h, {"C_BAT_APPEND", "C_BAT_DELETE", "C_BAT_DUPLICATE", "C_FILTERS_UPDATE"});
    Run(h, "vFirst:=C_BAT_APPEND\nvSecond:=C_BAT_APPEND\n"
           "vUpdate:=C_FILTERS_UPDATE(vFirst;\"Digits\";\"&9\")\n"
           "vUpdate2:=C_FILTERS_UPDATE(vSecond;\"Letters\";\"&A\")\n");
    EXPECT_EQ(h.Real("vFirst"), 1);
    EXPECT_EQ(h.Real("vSecond"), 2);
    EXPECT_EQ(h.Real("vUpdate"), 0);
    EXPECT_EQ(h.Real("vUpdate2"), 0);
    EXPECT_TRUE(VFormEditorMgr::Get_FiltersHaveChanged());
    EXPECT_TRUE(VFormEditorMgr::Get_FormatsHaveChanged());
    std::vector<VString> names;
    ASSERT_TRUE(Dialog()->GetTextArray(VString("_bat_filters_name"), names));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToStdString(), "Digits");

    auto alerts = [&] { return std::count(fPresenter->fShown.begin(), fPresenter->fShown.end(), "MESSAGE"); };
    const auto before = alerts();
    Run(h, "vClash1:=C_FILTERS_UPDATE(2;\"digits\";\"&9\")\n");
    EXPECT_EQ(alerts(), before + 1);
    Run(h, "vClash2:=C_FILTERS_UPDATE(2;\"digits\";\"&9\")\n");
    EXPECT_EQ(alerts(), before + 1) << "the second refusal in a row is silent";
    Run(h, "vClash3:=C_FILTERS_UPDATE(2;\"digits\";\"&9\")\n");
    EXPECT_EQ(alerts(), before + 2);
    EXPECT_EQ(h.Real("vClash1"), -1);
    EXPECT_EQ(h.Real("vClash2"), -1);

    Run(h, "vCopy:=C_BAT_DUPLICATE(1)\nvNoCopy:=C_BAT_DUPLICATE(9)\nvDel:=C_BAT_DELETE(2)\nvNoDel:=C_BAT_DELETE(9)\n"
           "vUnknown:=C_FILTERS_UPDATE(9;\"X\";\"Y\")\n");
    EXPECT_EQ(h.Real("vCopy"), 3);
    EXPECT_EQ(h.Real("vNoCopy"), -1);
    EXPECT_EQ(h.Real("vDel"), 0);
    EXPECT_EQ(h.Real("vNoDel"), -1);
    EXPECT_EQ(h.Real("vUnknown"), 0);
    CloseToolKit();
    // Stored: the database's filters read back from its store.
    ASSERT_TRUE(ReloadFilters(fHost.Get()));
    VRefPtr<VFilterManager> live = VFilterManager::GetFilterManager(fHost.Get());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->CountFilters(), 2);
    EXPECT_NE(live->FindIndex(VString("Digits")), 0);
    EXPECT_EQ(live->FindIndex(VString("Letters")), 0);
}

// A page's private command does nothing while another page is shown:
// names of the same text belong to the page that registered them last.
TEST_F(ToolKitListPagesTest, CommandsOfAnotherPageDoNothing)
{
    ASSERT_EQ(Open(kToolKitPage_Filters), kToolKitPage_Filters);
    Harness h;
    // The tips page's function reached while the filters page is current.
    h.DeclareMethods({"C_SAVE_TIP"});
    h.ApplicationDatabase()->RegisterProjectMethodPatch(VString("C_SAVE_TIP"), &ToolKitTips::C_SAVE_TIP);
    fHost->RegisterProjectMethodPatch(VString("C_SAVE_TIP"), &ToolKitTips::C_SAVE_TIP);
    Run(h, "vRefused:=C_SAVE_TIP(0;\"Hint\";\"Text\")\n");
    EXPECT_EQ(h.Real("vRefused"), -1);
    VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(fHost.Get()));
    std::vector<VString> listed;
    std::vector<int32_t> numbers;
    tips->DoGetOldTipsList(listed, numbers);
    EXPECT_TRUE(listed.empty());
}

// The choice lists page's own form: a list named and given its items in
// the entries is stored with them, and listed; a name taken (in another
// case too) and an empty name are refused with the reason shown, nothing
// stored; a page without the lock adds nothing.
TEST_F(ToolKitListPagesTest, TheFormAddsAChoiceListWithItsItems)
{
    ASSERT_EQ(Open(kToolKitPage_Lists), kToolKitPage_Lists);
    const auto text = [this](const char* inName) {
        VString value;
        (void)Dialog()->GetString(VString(inName), value);
        return value.ToStdString();
    };
    const auto names = [this] {
        std::vector<VString> list;
        (void)Dialog()->GetTextArray(VString("_bat_lists_name"), list);
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    };
    const auto add = [this](const char* inName, const char* inItems) {
        Dialog()->SetString(VString("bat_vLST_Name"), VString(inName), true);
        Dialog()->SetString(VString("bat_vLST_Items"), VString(inItems), true);
        Dialog()->DoObjectAction(VString("bat_bLST_Add"));
    };
    add(" Colours ", "Red, Blue ,,Green");
    EXPECT_EQ(text("bat_vLST_Message"), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"Colours"}));
    EXPECT_EQ(text("bat_vLST_Name"), "");
    int32_t reference = 0;
    VTreeCommands::Command8Z_LoadListByName(VString("Colours"), reference, fHost.Get());
    VRefPtr<VTree> stored = AdoptRef(VTreeCommands::RetainVTree(reference));
    ASSERT_TRUE(stored);
    std::vector<std::string> items;
    for (const VTree::Item& item : stored->GetItems())
        items.push_back(item.fText.ToStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Red", "Blue", "Green"}));

    for (const char* refused : {"colours", " "}) {
        add(refused, "X");
        EXPECT_FALSE(text("bat_vLST_Message").empty()) << refused;
        EXPECT_EQ(names(), (std::vector<std::string>{"Colours"})) << refused;
        EXPECT_EQ(text("bat_vLST_Name"), refused) << "the refused name is left to correct";
    }
    EXPECT_NE(text("bat_vLST_Message").find("name first"), std::string::npos) << text("bat_vLST_Message");
    CloseToolKit();

    VRefPtr<V8ZUserLock> held =
        AdoptRef(fHost->GetUserLockManager()->AcquireEnumerations(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(Open(kToolKitPage_Lists), kToolKitPage_Lists);
    add("Sizes", "S, M");
    EXPECT_NE(text("bat_vLST_Message").find("read-only"), std::string::npos) << text("bat_vLST_Message");
    EXPECT_EQ(names(), (std::vector<std::string>{"Colours"}));
    CloseToolKit();
}

// The filters page's own form: a filter named and given its format in the
// entries is stored and listed with it; a name taken (in another case
// too) and an empty format are refused with the reason shown, nothing
// stored.
TEST_F(ToolKitListPagesTest, TheFormAddsAFilterWithItsFormat)
{
    ASSERT_EQ(Open(kToolKitPage_Filters), kToolKitPage_Filters);
    const auto text = [this](const char* inName) {
        VString value;
        (void)Dialog()->GetString(VString(inName), value);
        return value.ToStdString();
    };
    const auto column = [this](const char* inName) {
        std::vector<VString> list;
        (void)Dialog()->GetTextArray(VString(inName), list);
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    };
    const auto add = [this](const char* inName, const char* inFormat) {
        Dialog()->SetString(VString("bat_vFLT_Name"), VString(inName), true);
        Dialog()->SetString(VString("bat_vFLT_Format"), VString(inFormat), true);
        Dialog()->DoObjectAction(VString("bat_bFLT_Add"));
    };
    add(" Zip ", "&9#####");
    EXPECT_EQ(text("bat_vFLT_Message"), "");
    EXPECT_EQ(column("_bat_filters_name"), (std::vector<std::string>{"Zip"}));
    EXPECT_EQ(column("_bat_filters_contents"), (std::vector<std::string>{"&9#####"}));
    EXPECT_EQ(text("bat_vFLT_Name"), "");

    const struct {
        const char* fName;
        const char* fFormat;
        const char* fWhy;
    } refused[] = {{"zip", "&A", "already named"}, {"Code", " ", "name and its format first"}};
    for (const auto& r : refused) {
        add(r.fName, r.fFormat);
        EXPECT_NE(text("bat_vFLT_Message").find(r.fWhy), std::string::npos) << text("bat_vFLT_Message");
        EXPECT_EQ(column("_bat_filters_name"), (std::vector<std::string>{"Zip"})) << r.fName;
        EXPECT_EQ(text("bat_vFLT_Name"), r.fName) << "the refused name is left to correct";
    }
    CloseToolKit();
    ASSERT_TRUE(ReloadFilters(fHost.Get()));
    VRefPtr<VFilterManager> live = VFilterManager::GetFilterManager(fHost.Get());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->CountFilters(), 1);
    VString stored;
    EXPECT_TRUE(live->GetFilterValue(VString("Zip"), stored));
    EXPECT_EQ(stored.ToStdString(), "&9#####");
}

// The style sheets page's own form: a sheet named, given a font and a size
// in the entries is saved with them and listed; a name taken (in another
// case too), an empty font and sizes that are no points are refused with
// the reason shown, nothing stored.
TEST_F(ToolKitListPagesTest, TheFormAddsAStyleSheetWithItsFontAndSize)
{
    ASSERT_EQ(Open(kToolKitPage_StyleSheets), kToolKitPage_StyleSheets);
    const auto text = [this](const char* inName) {
        VString value;
        (void)Dialog()->GetString(VString(inName), value);
        return value.ToStdString();
    };
    const auto names = [this] {
        std::vector<VString> list;
        (void)Dialog()->GetTextArray(VString("_bat_styles_name"), list);
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    };
    const auto add = [this](const char* inName, const char* inFont, const char* inSize) {
        Dialog()->SetString(VString("bat_vSTY_Name"), VString(inName), true);
        Dialog()->SetString(VString("bat_vSTY_Font"), VString(inFont), true);
        Dialog()->SetString(VString("bat_vSTY_Size"), VString(inSize), true);
        Dialog()->DoObjectAction(VString("bat_bSTY_Add"));
    };
    const std::vector<std::string> before = names();
    add("Heading", "DejaVu Serif", " 18 ");
    EXPECT_EQ(text("bat_vSTY_Message"), "");
    std::vector<std::string> expected = before;
    expected.push_back("Heading");
    std::vector<std::string> listed = names();
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(text("bat_vSTY_Name"), "");

    const struct {
        const char* fName;
        const char* fFont;
        const char* fSize;
        const char* fWhy;
    } refused[] = {{"heading", "DejaVu Sans", "12", "already named"},
                   {"Body", "", "12", "its font first"},
                   {"Body", "DejaVu Sans", "0", "from 1 to 1000"},
                   {"Body", "DejaVu Sans", "12pt", "from 1 to 1000"}};
    for (const auto& r : refused) {
        add(r.fName, r.fFont, r.fSize);
        EXPECT_NE(text("bat_vSTY_Message").find(r.fWhy), std::string::npos) << text("bat_vSTY_Message");
        EXPECT_EQ(names().size(), before.size() + 1) << r.fName << " " << r.fSize;
    }
    CloseToolKit();
    ASSERT_TRUE(ReloadStyleSheets(fHost.Get()));
    VRefPtr<VStyleSheetManager> reread = AdoptRef(VStyleSheetManager::RetainManager(fHost.Get()));
    ASSERT_TRUE(reread);
    VStyleSheet* heading = reread->GetStyleSheetByName(VString("Heading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(reread->GetStyleSheetByName(VString("Body")), nullptr);
    VString font;
    heading->GetFontNameForPlatform(VStyleSheet::GetCurrentPlatform(), &font);
    EXPECT_EQ(font.ToStdString(), "DejaVu Serif");
    EXPECT_EQ(heading->GetSizeForPlatform(VStyleSheet::GetCurrentPlatform()), 18);
}

// The help tips page's own form: a tip named and given its text in the
// entries is stored and listed with it; a name taken (in another case too)
// and an empty name are refused with the reason shown, nothing stored.
TEST_F(ToolKitListPagesTest, TheFormAddsAHelpTipWithItsText)
{
    ASSERT_EQ(Open(kToolKitPage_Tips), kToolKitPage_Tips);
    const auto text = [this](const char* inName) {
        VString value;
        (void)Dialog()->GetString(VString(inName), value);
        return value.ToStdString();
    };
    const auto column = [this](const char* inName) {
        std::vector<VString> list;
        (void)Dialog()->GetTextArray(VString(inName), list);
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    };
    const auto add = [this](const char* inName, const char* inText) {
        Dialog()->SetString(VString("bat_vTIP_Name"), VString(inName), true);
        Dialog()->SetString(VString("bat_vTIP_Text"), VString(inText), true);
        Dialog()->DoObjectAction(VString("bat_bTIP_Add"));
    };
    const std::vector<std::string> before = column("_bat_tips_name");
    add(" Price ", "The price before tax");
    EXPECT_EQ(text("bat_vTIP_Message"), "");
    std::vector<std::string> names = column("_bat_tips_name"), texts = column("_bat_tips_text");
    ASSERT_EQ(names.size(), before.size() + 1);
    const auto at = std::find(names.begin(), names.end(), "Price");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(texts[size_t(at - names.begin())], "The price before tax");
    EXPECT_EQ(text("bat_vTIP_Name"), "");

    for (const char* refused : {"price", " "}) {
        add(refused, "Other");
        EXPECT_FALSE(text("bat_vTIP_Message").empty()) << refused;
        EXPECT_EQ(column("_bat_tips_name"), names) << refused;
        EXPECT_EQ(text("bat_vTIP_Name"), refused) << "the refused name is left to correct";
    }
    EXPECT_NE(text("bat_vTIP_Message").find("name first"), std::string::npos) << text("bat_vTIP_Message");
    CloseToolKit();
    // A new opening of the page lists it from the store.
    ASSERT_EQ(Open(kToolKitPage_Tips), kToolKitPage_Tips);
    EXPECT_EQ(column("_bat_tips_name"), names);
    CloseToolKit();
}

}   // namespace
}   // namespace ovak
