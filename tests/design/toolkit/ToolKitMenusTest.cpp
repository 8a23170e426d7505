// The menus page of the toolbox over a binary database's stored menus: the
// bar and menu lists it shows (the items of the menus renumbered past the
// menu numbers), the menus lock held, saving by the status arrays (nothing
// while no backup is asked, deleted entries leaving the arrays), the
// reload command, and the shortcut texts and dialog of its private
// commands.
#include "InterpreterHarness.h"
#include "ProcessTurns.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "ToolKitFixture.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "designlists/VTreeMenu.h"
#include "values/VTree.h"
#include "formeditor/VFormEditorMgr.h"

namespace ovak {
namespace {

using namespace toolkit_test;
using interp_test::Harness;

// A kept menu of that own number and distant number with items of those
// titles.
VString ToolKitKeepMenu(int32_t inNumber, int32_t inDistant, const char* inName, std::vector<const char*> inItems)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    const VString reference = manager->Command8Z_CreateMenu(VString());
    VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(reference));
    menu->Set8ZID(inNumber);
    menu->SetMenuDistantID(inDistant);
    menu->SetMenuDistantName(VString(inName));
    for (const char* title : inItems) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(title)));
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
    }
    return reference;
}

class ToolKitMenusTest : public ToolKitWindowTest {
protected:
    void SetUp() override
    {
        ToolKitWindowTest::SetUp();
        // Menus 1 and 3 and the bar "Main", stored under the menus lock.
        const int32_t empty = 0;
        ASSERT_EQ(fStore->AddResData(&empty, 4, kMenuBarListType, 0, nullptr, nullptr, true), 0);
        VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(fHost.Get(), false));
        ASSERT_TRUE(lock);
        VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
        list->AddMenuResource(ToolKitKeepMenu(0, 1, "File", {"Open", "Close"}));
        list->AddMenuResource(ToolKitKeepMenu(0, 3, "Edit", {"Cut", "Paste"}));
        list->AddMenuBarResource(ToolKitKeepMenu(1, 0, "Main", {"File"}), 0);
        lock = nullptr;
        ASSERT_TRUE(ReloadMenuBars(fHost.Get()));
        const std::string resources = std::string(OVAK_SOURCE_DIR) + "/app_resources/";
        fExplorerLists = VObjectsLists::Create(fHost.Get(), nullptr, VFilePath(VString(resources.c_str())));
        ASSERT_NE(fExplorerLists, nullptr);
        fExplorerLists->UseList(kObjectsList_MenuBars);
        fExplorerLists->UpdateMenusInList(0);
    }
    void TearDown() override
    {
        CloseToolKit();
        VObjectsLists::Destroy();
        ToolKitWindowTest::TearDown();
    }
    VObjectsLists* fExplorerLists = nullptr;
    ToolKitMenus* Page() const { return dynamic_cast<ToolKitMenus*>(ToolKit::sCurrentToolkit); }
    static std::vector<int> Numbers(VTreeMenu* inList)
    {
        std::vector<int> out;
        for (int32_t i = 1; i <= inList->GetMenuItemCount(); ++i) {
            VTreeMenu* menu = inList->GetMenuItemAt(i)->GetSubMenu();
            for (int32_t j = 1; menu != nullptr && j <= menu->GetMenuItemCount(); ++j)
                out.push_back(int(menu->GetMenuItemAt(j)->GetLong(ToolKitMenus::kUniqueNumber, -1)));
        }
        return out;
    }
    std::vector<double> Array(const char* inName) const
    {
        std::vector<double> out;
        (void)Dialog()->GetNumberArray(VString(inName), out);
        return out;
    }
};

// Loading holds the menus lock and shows the bars and the menus, the items
// of menus 1 and 3 numbered 2, 4, 5, 6; the lists reach the form by their
// references.
TEST_F(ToolKitMenusTest, TheListsShowTheStoredMenusRenumbered)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    ToolKitMenus* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsLocked());
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_MNU_ReadOnly")), 0);
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_MNU_ReLoad")), 0);
    EXPECT_FALSE(AdoptRef(fHost->GetUserLockManager()->AcquireMenu(0, nullptr)));
    VTreeMenu* bars = page->GetMenuBarTree();
    ASSERT_EQ(bars->GetMenuItemCount(), 1);
    EXPECT_EQ(bars->GetMenuItemAt(1)->GetMenuItemTitle().ToStdString(), "Main");
    EXPECT_EQ(bars->GetMenuItemAt(1)->GetLong("8Z_id"), 1);
    VTreeMenu* menus = page->GetMenuListTree();
    ASSERT_EQ(menus->GetMenuItemCount(), 2);
    EXPECT_EQ(menus->GetMenuItemAt(1)->GetText("DistantName").ToStdString(), "File");
    EXPECT_EQ(Numbers(menus), (std::vector<int>{2, 4, 5, 6}));
    VString reference;
    ASSERT_TRUE(Dialog()->GetString(VString("TB_X_MNU_BarReferences"), reference));
    VRefPtr<VTreeMenu> published = AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
    EXPECT_EQ(published.Get(), bars);
    CloseToolKit();
    EXPECT_TRUE(AdoptRef(fHost->GetUserLockManager()->AcquireMenu(0, nullptr))) << "released with the page";
}

// Saving by the status arrays: nothing while no backup is asked; then a
// changed bar is rewritten under its item's title, a deleted menu loses its
// resource and leaves the arrays, and the others stay with status 0.
TEST_F(ToolKitMenusTest, SavingFollowsTheStatusArrays)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    ToolKitMenus* page = Page();
    page->GetMenuBarTree()->GetMenuItemAt(1)->SetMenuItemTitle(VString("Principal"));
    Dialog()->SetNumberArray(VString("bat_R_MNU_Bar_References"), {1});
    Dialog()->SetNumberArray(VString("bat_X_MNU_Bar_Statuts"), {2});
    Dialog()->SetNumberArray(VString("bat_R_MNU_Menu_References"), {3, 1});
    Dialog()->SetNumberArray(VString("bat_X_MNU_Menu_Statuts"), {-1, 0});
    Dialog()->SetLong(VString("bat_X_MNU_Backup"), 0);
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    EXPECT_EQ(Array("bat_X_MNU_Bar_Statuts"), (std::vector<double>{2})) << "no backup asked: nothing saved";
    EXPECT_TRUE(fStore->FindID(kMenuType, 3));

    VFormEditorMgr::Set_MenuBarsHaveChanged(false);
    Dialog()->SetLong(VString("bat_X_MNU_Backup"), 1);
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0);
    EXPECT_TRUE(VFormEditorMgr::Get_MenuBarsHaveChanged());
    EXPECT_EQ(Array("bat_R_MNU_Bar_References"), (std::vector<double>{1}));
    EXPECT_EQ(Array("bat_X_MNU_Bar_Statuts"), (std::vector<double>{0}));
    EXPECT_EQ(Array("bat_R_MNU_Menu_References"), (std::vector<double>{1}));
    EXPECT_EQ(Array("bat_X_MNU_Menu_Statuts"), (std::vector<double>{0}));
    EXPECT_FALSE(fStore->FindID(kMenuType, 3));
    EXPECT_TRUE(fStore->FindID(kMenuType, 1));
    // Read by sqlite3 in the store's table: the bar's resource under its
    // new name, and one menu left.
    EXPECT_EQ(StoreQuery("SELECT name FROM Resources WHERE type=" + std::to_string(kMenuBarType)), "Principal");
    EXPECT_EQ(StoreQuery("SELECT count(*) FROM Resources WHERE type=" + std::to_string(kMenuType)), "1");
    // The host reads the saved menus again and the page goes on with them:
    // the Explorer's list of menu bars shows the new title.
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
    EXPECT_FALSE(list->FindMenuBar(VString("Principal")).IsEmpty());
    EXPECT_TRUE(list->GetTreeMenuRefFromDistantID(3).IsEmpty());
    EXPECT_FALSE(list->IsLocked()) << "the page still edits";
    EXPECT_EQ(Page()->GetMenuListTree()->GetMenuItemCount(), 1);
    std::vector<std::string> shown;
    for (const VTreeItem& item : fExplorerLists->GetSharedTree(kObjectsList_MenuBars)->GetTree()->GetItems())
        shown.push_back(item.GetText().ToStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Principal"}));
    // A second save with the reloaded lists.
    Page()->GetMenuBarTree()->GetMenuItemAt(1)->SetMenuItemTitle(VString("Main again"));
    Dialog()->SetNumberArray(VString("bat_R_MNU_Bar_References"), {1});
    Dialog()->SetNumberArray(VString("bat_X_MNU_Bar_Statuts"), {2});
    Dialog()->SetLong(VString("bat_X_MNU_Backup"), 1);
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
    EXPECT_FALSE(list->FindMenuBar(VString("Main again")).IsEmpty());
    CloseToolKit();
}

// The page's rows: each bar, each menu of a bar, and its items when it holds or
// links to them. A row chosen puts its title in the entry; a rename marks
// its bar changed and is saved at the next deactivation, read back from
// the store; no row chosen, an empty title and a read-only page rename
// nothing and say why.
TEST_F(ToolKitMenusTest, ARowChosenIsRenamedAndSaved)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    const auto rows = [this] {
        std::vector<VString> texts;
        (void)Dialog()->GetTextArray(VString("bat_MNU_rows"), texts);
        std::vector<std::string> out;
        for (const VString& text : texts)
            out.push_back(text.ToStdString());
        return out;
    };
    const auto text = [this](const char* inName) {
        VString value;
        (void)Dialog()->GetString(VString(inName), value);
        return value.ToStdString();
    };
    ASSERT_EQ(rows(), (std::vector<std::string>{"Main", "Main > File"}));

    // Nothing chosen yet, then an empty title.
    Dialog()->SetString(VString("bat_vMNU_Title"), VString("Files"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_Rename"));
    EXPECT_NE(text("bat_vMNU_Message").find("Select"), std::string::npos) << text("bat_vMNU_Message");
    Dialog()->SetNumberArray(VString("bat_MNU_rows_sel"), {0, 1});
    Dialog()->DoObjectAction(VString("bat_lbMNU"));
    EXPECT_EQ(text("bat_vMNU_Title"), "File");
    Dialog()->SetString(VString("bat_vMNU_Title"), VString("  "), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_Rename"));
    EXPECT_NE(text("bat_vMNU_Message").find("title"), std::string::npos) << text("bat_vMNU_Message");
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0);

    Dialog()->SetString(VString("bat_vMNU_Title"), VString("Files"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_Rename"));
    EXPECT_EQ(text("bat_vMNU_Message"), "");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Main", "Main > Files"}));
    EXPECT_EQ(Array("bat_MNU_rows_sel"), (std::vector<double>{0, 1})) << "the renamed row stays chosen";
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 1);
    EXPECT_EQ(Array("bat_R_MNU_Bar_References"), (std::vector<double>{1}));
    EXPECT_EQ(Array("bat_X_MNU_Bar_Statuts"), (std::vector<double>{2}));
    EXPECT_EQ(Array("bat_R_MNU_Menu_References"), (std::vector<double>{}));
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Main", "Main > Files"})) << "the rows follow the lists reloaded";
    CloseToolKit();

    // Read back from the store.
    ASSERT_TRUE(ReloadMenuBars(fHost.Get()));
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
    VRefPtr<VTreeMenu> bar =
        AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(list->FindMenuBar(VString("Main"))));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetMenuItemCount(), 1);
    EXPECT_EQ(bar->GetMenuItemAt(1)->GetMenuItemTitle().ToStdString(), "Files");

    // Held elsewhere: read-only, nothing renamed.
    VRefPtr<V8ZUserLock> held =
        AdoptRef(fHost->GetUserLockManager()->AcquireMenu(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    Dialog()->SetNumberArray(VString("bat_MNU_rows_sel"), {0, 1});
    Dialog()->SetString(VString("bat_vMNU_Title"), VString("Load"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_Rename"));
    EXPECT_NE(text("bat_vMNU_Message").find("read-only"), std::string::npos) << text("bat_vMNU_Message");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Main", "Main > Files"}));
    CloseToolKit();
}

// The row chosen is deleted once confirmed (declined: kept), marked for
// the save as a rename is; the save leaves the bar without it.
TEST_F(ToolKitMenusTest, ARowChosenIsDeletedOnceConfirmed)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    const auto rows = [this] {
        std::vector<VString> texts;
        (void)Dialog()->GetTextArray(VString("bat_MNU_rows"), texts);
        return texts.size();
    };
    ASSERT_EQ(rows(), 2u);
    Dialog()->DoObjectAction(VString("bat_bMNU_Delete"));
    VString why;
    (void)Dialog()->GetString(VString("bat_vMNU_Message"), why);
    EXPECT_NE(why.ToStdString().find("Select"), std::string::npos) << why.ToStdString();
    Dialog()->SetNumberArray(VString("bat_MNU_rows_sel"), {0, 1});
    Dialog()->DoObjectAction(VString("bat_bMNU_Delete"));   // declined
    EXPECT_EQ(rows(), 2u);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    Dialog()->DoObjectAction(VString("bat_bMNU_Delete"));
    EXPECT_EQ(rows(), 1u) << "the bar's own row stays";
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 1);
    EXPECT_EQ(Array("bat_X_MNU_Bar_Statuts"), (std::vector<double>{2}));
    CloseToolKit();
    ASSERT_TRUE(ReloadMenuBars(fHost.Get()));
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
    VRefPtr<VTreeMenu> bar =
        AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(list->FindMenuBar(VString("Main"))));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetMenuItemCount(), 0);
}

// An item typed on the page is added after the item chosen (or at the end
// of the menu chosen) with its shortcut and method, saved with the bar; a
// shortcut set on a row is saved too. A binary database's bars get no new
// menu or bar here, and a shortcut of two keys is refused, each saying why.
TEST_F(ToolKitMenusTest, AnItemAddedWithItsShortcutIsSaved)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    const auto rows = [this] {
        std::vector<VString> texts;
        (void)Dialog()->GetTextArray(VString("bat_MNU_rows"), texts);
        std::vector<std::string> out;
        for (const VString& text : texts)
            out.push_back(text.ToStdString());
        return out;
    };
    const auto message = [this] {
        VString value;
        (void)Dialog()->GetString(VString("bat_vMNU_Message"), value);
        return value.ToStdString();
    };
    ASSERT_EQ(rows(), (std::vector<std::string>{"Main", "Main > File"}));
    Dialog()->SetString(VString("bat_vMNU_Title"), VString("Leave"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_AddItem"));
    EXPECT_NE(message().find("Select"), std::string::npos) << message();
    Dialog()->SetNumberArray(VString("bat_MNU_rows_sel"), {0, 1});
    Dialog()->SetString(VString("bat_vMNU_Shortcut"), VString("LQ"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_AddItem"));
    EXPECT_NE(message().find("one key"), std::string::npos) << message();
    Dialog()->DoObjectAction(VString("bat_bMNU_AddMenu"));
    EXPECT_NE(message().find("project"), std::string::npos) << message();
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0) << "nothing added yet";

    Dialog()->SetString(VString("bat_vMNU_Shortcut"), VString("L"), true);
    Dialog()->SetString(VString("bat_vMNU_Method"), VString("LeaveNow"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_AddItem"));
    EXPECT_EQ(message(), "");
    ASSERT_EQ(rows(), (std::vector<std::string>{"Main", "Main > File", "Main > File > Leave"}));
    EXPECT_EQ(Array("bat_MNU_rows_sel"), (std::vector<double>{0, 0, 1})) << "the new row is chosen";
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 1);
    // The next one after it, given its shortcut afterwards.
    Dialog()->SetString(VString("bat_vMNU_Title"), VString("Stay"), true);
    Dialog()->SetString(VString("bat_vMNU_Shortcut"), VString(), true);
    Dialog()->SetString(VString("bat_vMNU_Method"), VString(), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_AddItem"));
    ASSERT_EQ(rows(), (std::vector<std::string>{"Main", "Main > File", "Main > File > Leave", "Main > File > Stay"}));
    Dialog()->SetString(VString("bat_vMNU_Shortcut"), VString("S"), true);
    Dialog()->DoObjectAction(VString("bat_bMNU_SetShortcut"));
    EXPECT_EQ(message(), "");
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    CloseToolKit();

    ASSERT_TRUE(ReloadMenuBars(fHost.Get()));
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
    VRefPtr<VTreeMenu> bar =
        AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(list->FindMenuBar(VString("Main"))));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->GetMenuItemCount(), 1);
    VTreeMenu* file = bar->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetMenuItemCount(), 2);
    EXPECT_EQ(file->GetMenuItemAt(1)->GetMenuItemTitle().ToStdString(), "Leave");
    EXPECT_EQ(file->GetMenuItemAt(1)->GetMenuItemKey().ToStdString(), "L");
    EXPECT_EQ(file->GetMenuItemAt(1)->GetText(kMenuItem_ProcName).ToStdString(), "LeaveNow");
    EXPECT_EQ(file->GetMenuItemAt(2)->GetMenuItemTitle().ToStdString(), "Stay");
    EXPECT_EQ(file->GetMenuItemAt(2)->GetMenuItemKey().ToStdString(), "S");
}

// An item that opens another stored menu is saved as its link: read back,
// it opens that very menu, not a copy of the items it showed.
TEST_F(ToolKitMenusTest, AnItemLinkedToAnotherMenuIsSavedAsTheLink)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    VTreeMenu* menus = Page()->GetMenuListTree();
    ASSERT_EQ(menus->GetMenuItemCount(), 2);
    VTreeMenuItem* open = menus->GetMenuItemAt(1)->GetSubMenu()->GetMenuItemAt(1);
    open->SetDistantMenuID(3);
    open->SetSubMenu(menus->GetMenuItemAt(2)->GetSubMenu());
    Dialog()->SetNumberArray(VString("bat_R_MNU_Menu_References"), {1, 3});
    Dialog()->SetNumberArray(VString("bat_X_MNU_Menu_Statuts"), {2, 0});
    Dialog()->SetLong(VString("bat_X_MNU_Backup"), 1);
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    ASSERT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0);

    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fHost.Get()));
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    VRefPtr<VTreeMenu> file = AdoptRef(manager->GetVTreeMenu(list->GetTreeMenuRefFromDistantID(1)));
    VRefPtr<VTreeMenu> edit = AdoptRef(manager->GetVTreeMenu(list->GetTreeMenuRefFromDistantID(3)));
    ASSERT_TRUE(file && edit);
    ASSERT_EQ(file->GetMenuItemCount(), 2);
    EXPECT_EQ(file->GetMenuItemAt(1)->GetDistantMenuID(), 3);
    EXPECT_EQ(file->GetMenuItemAt(1)->GetSubMenu(), edit.Get()) << "the stored menu itself";
    CloseToolKit();
}

// The private commands: numbers for new menus and bars, the reload of an
// editable page (nothing reloaded, 1), the shortcut texts, and the shortcut
// dialog (validated: both variables replaced; cancelled: both kept).
TEST_F(ToolKitMenusTest, PrivateCommandsGiveNumbersShortcutsAndKeys)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    static bool sValidate = true;
    VToolKitServices services = toolkit_GetServices();
    services.fGetKeys = [](VString& ioText, uint32_t& ioCode, uint16_t& ioModifiers) {
        EXPECT_EQ(ioText.ToStdString(), "Q");
        EXPECT_EQ(ioModifiers, 1 | 2);
        if (!sValidate)
            return false;
        ioText.Clear();
        ioCode = 113;      // F2
        ioModifiers = 8;   // option
        return true;
    };
    toolkit_SetServices(services);
    Harness h;
    const std::vector<std::string> names = {
        "C_MenuEditor_Get_Menu_ID",    "C_MenuEditor_Get_Bar_ID", "C_MNU_RELOAD", "C_GET_SHORTCUT_STRING", "C_GET_KEYS",
        "C_GET_STANDARD_ACTIONS_NAMES"};
    h.DeclareMethods(names);
    for (const std::string& name : names) {
        const VString method(name.c_str());
        fHost->RegisterProjectMethodPatch(method, gDatabase_dial8z->GetProjectMethodPatch(method));
    }
    ASSERT_EQ(h.Run("vMenu:=C_MenuEditor_Get_Menu_ID\nvBar:=C_MenuEditor_Get_Bar_ID\nvReload:=C_MNU_RELOAD\n"
                    "vA:=C_GET_SHORTCUT_STRING(\"A\";0)\nvF5:=C_GET_SHORTCUT_STRING(\"[F5]\";2048)\n"
                    "vKey:=\"Q\"\nvMods:=256+512\nC_GET_KEYS(->vKey;->vMods)\n"),
              0);
    EXPECT_GE(h.Real("vMenu"), 32000);
    EXPECT_GE(h.Real("vBar"), 2) << "bar 1 is taken";
    EXPECT_EQ(h.Real("vReload"), 1);
    EXPECT_EQ(h.Text("vA"), "\xE2\x8C\x98 A");
    EXPECT_EQ(h.Text("vF5"), "\xE2\x8C\xA5"
                             "F5");
    EXPECT_EQ(h.Text("vKey"), "[F2]");
    EXPECT_EQ(h.Real("vMods"), 2048);
    // The standard actions, appended pairwise after what the arrays held.
    ASSERT_EQ(h.Run("Declare text array(aShown;1)\nDeclare text array(aNames;1)\naShown{1}:=\"mine\"\n"
                    "aNames{1}:=\"mine\"\nC_GET_STANDARD_ACTIONS_NAMES(->aShown;->aNames)\n"
                    "vShown:=Array length(aShown)\nvNames:=Array length(aNames)\nvFirst:=aShown{1}\n"
                    "C_GET_STANDARD_ACTIONS_NAMES(->aShown)\nvAfter:=Array length(aShown)\n"),
              0);
    EXPECT_GT(h.Real("vShown"), 2);
    EXPECT_EQ(h.Real("vShown"), h.Real("vNames"));
    EXPECT_EQ(h.Text("vFirst"), "mine");
    EXPECT_EQ(h.Real("vAfter"), h.Real("vShown")) << "one pointer only: nothing";
    sValidate = false;
    ASSERT_EQ(h.Run("vKey:=\"Q\"\nvMods:=256+512\nC_GET_KEYS(->vKey;->vMods)\n"), 0);
    EXPECT_EQ(h.Text("vKey"), "Q");
    EXPECT_EQ(h.Real("vMods"), 768);

    // A character below 32 follows a backslash; every modifier in order.
    VString text;
    GetDisplayStringFromShortcut(VString("\x01"), 0, 0, text);
    EXPECT_EQ(text.ToStdString(), "\\\x01");
    GetDisplayStringFromShortcut(VString("B"), 0, 1 | 2 | 8 | 16, text);
    EXPECT_EQ(text.ToStdString(), "\xE2\x8C\x98\xE2\x8C\xA5\xE2\x87\xA7\xE2\x8C\x83 B");
    const struct {
        uint32_t fCode;
        int32_t fIndex;
    } keys[] = {{112, 5}, {123, 16}, {8, 33}, {13, 37}, {46, 21}, {65, 0}, {124, 0}};
    for (const auto& k : keys)
        EXPECT_EQ(toolkit_KeyNameIndex(k.fCode), k.fIndex) << k.fCode;
}

// Testing a bar starts a process of its own named after the bar, which
// shows it; asked again while it runs, the same process answers.
TEST_F(ToolKitMenusTest, ABarIsTestedInAProcessOfItsOwn)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    EXPECT_EQ(testMenuWithNumber(42), 0) << "no such bar";
    const int32_t process = testMenuWithNumber(1);
    ASSERT_GT(process, 0);
    EXPECT_EQ(testMenuWithNumber(1), process);
    VString name;
    V8ZTaskManager::Get()->GetTaskName(process, name);
    EXPECT_NE(name.ToStdString().find("Main"), std::string::npos) << name.ToStdString();
    ASSERT_TRUE(Post8ZCommand(process, FourCC("QUIT"), 0, 0));
    EXPECT_TRUE(interp_test::RunUntilIdle(20000));
}

// The reload command gives the form new lists and says it reloaded.
TEST_F(ToolKitMenusTest, TheReloadCommandRefillsTheLists)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    VString before, after;
    ASSERT_TRUE(Dialog()->GetString(VString("TB_X_MNU_MenuReferences"), before));
    EXPECT_EQ(Dialog()->Send8ZCommand(FourCC("ReLE"), 0, 0), 1);
    EXPECT_EQ(Dialog()->Send8ZCommand(FourCC("XXXX"), 0, 0), 0);
    ASSERT_TRUE(Dialog()->GetString(VString("TB_X_MNU_MenuReferences"), after));
    EXPECT_NE(after.ToStdString(), before.ToStdString());
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_MNU_ReLoad")), 1);
    EXPECT_EQ(Page()->GetMenuListTree()->GetMenuItemCount(), 2);
}

}   // namespace
}   // namespace ovak
