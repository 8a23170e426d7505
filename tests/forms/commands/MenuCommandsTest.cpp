// The menu commands run as method text: menus made, filled and changed
// item by item and read back from the menu model; a process's menu bar
// shown through its menu bar controller; pop-up menus answered by the
// scripted menu answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VMenu.h"
#include "values/context/VMethodInfo.h"
#include "tests/forms/commands/PictureLibraryFixture.h"
#include "tests/interpreter/support/ProcessTurns.h"

using namespace ovak;

namespace {

class MenuCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallMenuCommands();
    }
    void SetUp() override { VScriptedAnswers::Get().Reset(); }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }

    VRefPtr<VTreeMenu> Menu(const std::string& inVariable)
    {
        return AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(VString(h.Text(inVariable).c_str())));
    }
    static std::vector<std::string> Titles(const VTreeMenu& inMenu)
    {
        std::vector<std::string> titles;
        for (int32_t i = 1; i <= inMenu.GetMenuItemCount(); ++i)
            titles.push_back(inMenu.GetMenuItemAt(i)->GetMenuItemTitle().ToStdString());
        return titles;
    }

    interp_test::Harness h;
};

// An action handler that records what it was asked to do.
class RecordingHandler : public I8ZActionHandler {
public:
    bool IAH_InvokeAction(const VString& inAction) override
    {
        fInvoked.push_back(inAction.ToStdString());
        return true;
    }
    void IAH_GetActionsStatus(V8ZActionUIStateCollection&) override {}
    I8ZActionHandler* IAH_GetNextActionHandler() override { return nullptr; }
    std::vector<std::string> fInvoked;
};

}   // namespace

namespace ovak::interp_detail {
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

// Splitting at ";" after item 2 gives items 3 to 5, "*" one item; -1 right
// after an append addresses the new item; deleting and counting follow.
TEST_F(MenuCommands, InsertAppendAndTheItemAddedLast)
{
    ASSERT_EQ(h.Run("vM:=Create menu\n"
                    "Append menu item(vM;\"One;Two\")\n"
                    "Insert menu item(vM;2;\"A;B;C\")\n"
                    "Insert menu item(vM;0;\"x;y\";*)\n"
                    "Append menu item(vM;\"Last\")\n"
                    "Set menu item title(vM;-1;\"Renamed\")\n"
                    "vCount:=Count menu items(vM)\n"
                    "vThird:=Get menu item title(vM;4)\n"
                    "Delete menu item(vM;1)\n"
                    "vAfter:=Count menu items(vM)\n"
                    "vUnknown:=Count menu items(\"no such menu\")"),
              0);
    VRefPtr<VTreeMenu> menu = Menu("vM");
    ASSERT_TRUE(menu);
    EXPECT_EQ(Titles(*menu), (std::vector<std::string>{"One", "Two", "A", "B", "C", "Renamed"}));
    EXPECT_EQ(h.Real("vCount"), 7);
    EXPECT_EQ(h.Text("vThird"), "A");
    EXPECT_EQ(h.Real("vAfter"), 6);
    EXPECT_EQ(h.Real("vUnknown"), 0);

    // The titles and submenu references of a menu's items.
    ASSERT_EQ(h.Run("vSub:=Create menu\nAppend menu item(vSub;\"Inner\")\n"
                    "Append menu item(vM;\"\";vSub)\nAppend menu item(vM;\";;\")\n"
                    "Append menu item(vM;\"Sub\";vSub)\n"
                    "Declare text array(aTitles;0)\nDeclare text array(aRefs;0)\n"
                    "Get menu list(vM;aTitles;aRefs)\n"
                    "vN:=Array length(aTitles)\nvT:=aTitles{1}\nvLastRef:=aRefs{vN}\nvFirstRef:=aRefs{1}"),
              0);
    // Empty titles and empty parts of a list insert nothing.
    EXPECT_EQ(h.Real("vN"), 7);
    EXPECT_EQ(h.Text("vT"), "One");
    EXPECT_EQ(h.Text("vFirstRef"), "");
    EXPECT_EQ(h.Text("vLastRef"), h.Text("vSub"));
}

// Marks: "-" is the mixed mark, empty text clears it, a separator keeps
// none; the item marks of a title are read unless "*" is given.
TEST_F(MenuCommands, MarksStylesKeysAndTitleMarks)
{
    ASSERT_EQ(h.Run("vM:=Create menu\n"
                    "Append menu item(vM;\"Open/O;-;(Gone;Bold<B;Ticked!+\")\n"
                    "Set menu item mark(vM;1;\"-\")\n"
                    "vMixed:=Get menu item mark(vM;1)\n"
                    "Set menu item mark(vM;1;\"\")\n"
                    "vCleared:=Get menu item mark(vM;1)\n"
                    "Set menu item mark(vM;2;\"*\")\n"
                    "vSeparator:=Get menu item mark(vM;2)\n"
                    "vTicked:=Get menu item mark(vM;5)\n"
                    "vStyle:=Get menu item style(vM;4)\n"
                    "vKey:=Get menu item key(vM;1)\n"
                    "vMods:=Get menu item modifiers(vM;1)\n"
                    "Set menu item title(vM;3;\"Raw/K\";*)\n"
                    "vRaw:=Get menu item title(vM;3)\n"
                    "vSepTitle:=Get menu item title(vM;2)"),
              0);
    EXPECT_EQ(h.Text("vMixed"), "-");
    EXPECT_EQ(h.Text("vCleared"), "");
    EXPECT_EQ(h.Text("vSeparator"), "");
    // The character after "!" is not kept: the item shows the standard mark.
    EXPECT_EQ(h.Text("vTicked"), "\x12");
    EXPECT_EQ(h.Real("vStyle"), 1);
    EXPECT_EQ(h.Real("vKey"), 'O');
    EXPECT_EQ(h.Real("vMods"), 0) << "Command with a letter is the plain shortcut";
    EXPECT_EQ(h.Text("vRaw"), "Raw/K");
    EXPECT_EQ(h.Text("vSepTitle"), "-");
    VRefPtr<VTreeMenu> menu = Menu("vM");
    ASSERT_TRUE(menu);
    // "(Gone" was disabled before its title was set again without marks.
    EXPECT_FALSE(menu->GetMenuItemAt(3)->IsEnabled());
    EXPECT_TRUE(menu->GetMenuItemAt(2)->IsSeparator());
    EXPECT_EQ(menu->GetMenuItemAt(2)->GetCheckState(), 0);

    // The language's modifier bits: Shift and Option always, Command only
    // with a named navigation key, Control never.
    struct Case {
        const char* fKey;
        int fStored;
        int fReported;
    };
    for (const Case& c : {Case{"[F1]", 4, 256}, Case{"K", 4, 0}, Case{"K", 8, 0}, Case{"K", 1, 512},
                          Case{"[Page down]", 7, 256 | 512 | 2048}, Case{"[Tab]", 12, 256}}) {
        menu->GetMenuItemAt(1)->SetNamed(kMenuItem_Key, VString(c.fKey));
        menu->GetMenuItemAt(1)->SetNamed(kMenuItem_Modifiers, int64_t(c.fStored));
        ASSERT_EQ(h.Run("vMods:=Get menu item modifiers(vM;1)"), 0);
        EXPECT_EQ(h.Real("vMods"), c.fReported) << c.fKey << " " << c.fStored;
    }
}

// The standard action name and code are kept together; reading the code
// property into a text gives the name; a boolean keeps its value when the
// property is missing.
TEST_F(MenuCommands, PropertiesAndStandardActions)
{
    ASSERT_EQ(h.Run("vM:=Create menu\n"
                    "Append menu item(vM;\"Copy\")\n"
                    "Set menu item property(vM;1;\"8Z_standard_action\";\"copy\")\n"
                    "vName:=\"\"\n"
                    "Get menu item property(vM;1;\"8Z_standard_action\";vName)\n"
                    "vCode:=-1\n"
                    "Get menu item property(vM;1;\"8Z_standard_action\";vCode)\n"
                    "vFlag:=True\n"
                    "Get menu item property(vM;1;\"missing\";vFlag)\n"
                    "Set menu item property(vM;1;\"weight\";2.5)\n"
                    "vWeight:=0.0\n"
                    "Get menu item property(vM;1;\"weight\";vWeight)\n"
                    "Set menu item method(vM;1;\"DoCopy\")\n"
                    "vMethod:=Get menu item method(vM;1)\n"
                    "Set menu item ref(vM;1;\"ref-copy\")\n"
                    "vRef:=Get menu item ref(vM;1)"),
              0);
    uint8_t code = 0;
    ASSERT_TRUE(V8ZActionManager::MapActionToCommand(VString("copy"), code));
    EXPECT_EQ(h.Text("vName"), "copy");
    EXPECT_EQ(h.Real("vCode"), code);
    EXPECT_TRUE(h.Bool("vFlag"));
    EXPECT_EQ(h.Real("vWeight"), 2.5);
    EXPECT_EQ(h.Text("vMethod"), "DoCopy");
    EXPECT_EQ(h.Text("vRef"), "ref-copy");
}

// A pop-up item whose standard action stands for a family of choices
// shows them as its submenu, titled by the action when its title is the
// placeholder; the item gives up its own action.
TEST_F(MenuCommands, PopUpItemsOfActionFamiliesShowTheirChoicesAsSubmenus)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("12")));
    ASSERT_EQ(h.Run("vM:=Create menu\n"
                    "Append menu item(vM;\"8Z_action_title;Other\")\n"
                    "Set menu item property(vM;1;\"8Z_standard_action\";\"fontSize\")\n"
                    "vChosen:=Dynamic popup menu(vM)"),
              0);
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    ASSERT_EQ(last.fChoices.size(), 18u);
    EXPECT_EQ(last.fChoices.front().ToStdString(), "8");
    EXPECT_EQ(last.fChoices.back().ToStdString(), "72");
    VRefPtr<VTreeMenu> menu = Menu("vM");
    ASSERT_TRUE(menu);
    VTreeMenuItem* item = menu->GetMenuItemAt(1);
    EXPECT_EQ(item->GetMenuItemTitle().ToStdString(), ":xliff:CommonSize");   // no strings installed
    EXPECT_TRUE(item->GetText(kMenuItem_StandardActionName).IsEmpty());
    ASSERT_NE(item->GetSubMenu(), nullptr);
    EXPECT_EQ(item->GetSubMenu()->GetMenuItemAt(5)->GetText(kMenuItem_StandardActionName).ToStdString(),
              "fontSize?value=12pt");
    EXPECT_EQ(menu->GetMenuItemAt(2)->GetSubMenu(), nullptr);
}

// A pop-up of three items gives the scripted choice's position, 0 when
// closed; the dynamic pop-up gives the chosen item's reference and invokes
// its standard action when it has no method.
TEST_F(MenuCommands, PopUpsAnswerTheScriptedChoice)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    ASSERT_EQ(h.Run("vChosen:=Popup menu(\"Red;Green;Blue\")\n"
                    "vClosed:=Popup menu(\"Red;Green;Blue\")"),
              0);
    EXPECT_EQ(h.Real("vChosen"), 2);
    EXPECT_EQ(h.Real("vClosed"), 0);
    // More parts at U+0001 than at ";": those are the items, taken literally.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(2));
    ASSERT_EQ(h.Run("vChosen:=Popup menu(\"(a;b\"+Character of code(1)+\"c\"+Character of code(1)+\"d\";1;10;20)"), 0);
    EXPECT_EQ(h.Real("vChosen"), 3);
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    std::vector<std::string> offered;
    for (const VString& choice : last.fChoices)
        offered.push_back(choice.ToStdString());
    EXPECT_EQ(offered, (std::vector<std::string>{"(a;b", "c", "d"}));

    RecordingHandler application;
    V8ZActionManager manager;
    V8ZActionManager::Install(&manager, &application);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Quit")));
    const int error = h.Run("vM:=Create menu\n"
                            "Append menu item(vM;\"First;Second;Quit\")\n"
                            "Set menu item ref(vM;1;\"r1\")\n"
                            "Set menu item ref(vM;2;\"r2\")\n"
                            "Set menu item ref(vM;3;\"r3\")\n"
                            "Set menu item property(vM;3;\"8Z_standard_action\";\"quit\")\n"
                            "vRef:=Dynamic popup menu(vM;\"r3\")");
    V8ZActionManager::Install(nullptr, nullptr);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h.Text("vRef"), "r3");
    EXPECT_EQ(application.fInvoked, (std::vector<std::string>{"quit"}));
    // The menu shown had the item of the default reference under the point.
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_EQ(last.fCurrent, 2);

    // An item with a method runs it (and not its action).
    h.AddMethod("MarkChosen", "vRan:=vRan+1");
    V8ZActionManager::Install(&manager, &application);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(2));
    const int second = h.Run("vRan:=0\nSet menu item method(vM;3;\"MarkChosen\")\nvRef:=Dynamic popup menu(vM)");
    V8ZActionManager::Install(nullptr, nullptr);
    ASSERT_EQ(second, 0);
    EXPECT_EQ(h.Text("vRef"), "r3");
    EXPECT_EQ(h.Real("vRan"), 1);
    EXPECT_EQ(application.fInvoked.size(), 1u);
    // A second parameter that is not text is a wrong kind.
    EXPECT_EQ(h.Run("vRef:=Dynamic popup menu(vM;3)"), 8);
}

namespace {

// A host database whose catalogue forbids the method "secret" to the user
// and lets "open" run.
class MenuRightsDatabase : public V8ZDatabase {
public:
    class Entry : public VMethodInfo {
    public:
        explicit Entry(bool inAllowed) : fAllowed(inAllowed) {}
        void GetName(VString& outName) const override { outName = VString(fAllowed ? "open" : "secret"); }
        bool IsVisible(bool) const override { return true; }
        bool Is8ZActionAllowed() const override { return false; }
        bool IsAllowed(VSecurityToken*) const override { return fAllowed; }

    private:
        bool fAllowed;
    };
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        if (inName == VString("secret"))
            return new Entry(false);
        if (inName == VString("open"))
            return new Entry(true);
        return nullptr;
    }
};

}   // namespace

// A pop-up item that asks for a new process starts its method in one named
// "ML_" and the next count of processes started from menus.
TEST_F(MenuCommands, APopUpItemStartsItsMethodInANewProcess)
{
    // The process table, made once for the test program.
    interp_test::ProcessesEnvironment().SetUp();
    h.AddMethod("Apart", "<>vApartName:=Current process name\n<>vApartDone:=True");
    const int32_t startedBefore = numprocessauto;
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    ASSERT_EQ(h.Run("<>vApartDone:=False\n<>vApartName:=\"\"\n"
                    "vM:=Create menu\n"
                    "Append menu item(vM;\"Apart\")\n"
                    "Set menu item method(vM;1;\"Apart\")\n"
                    "Set menu item property(vM;1;\"8Z_start_new_process\";1)\n"
                    "vRef:=Dynamic popup menu(vM)\n" +
                    interp_test::WaitUntil("<>vApartDone")),
              0);
    EXPECT_TRUE(h.Bool("<>vApartDone"));
    EXPECT_EQ(numprocessauto, startedBefore + 1);
    EXPECT_EQ(h.Text("<>vApartName"), "ML_" + std::to_string(startedBefore + 1));
    ASSERT_TRUE(interp_test::RunUntilIdle());
}

// A chosen pop-up item runs its method only when the user may run it, in
// the calling process or in a new one: a refused method runs nowhere and
// starts no process.
TEST_F(MenuCommands, PopUpItemsRunOnlyMethodsTheUserMayRun)
{
    h.AddMethod("secret", "<>vSecretRan:=<>vSecretRan+1");
    h.AddMethod("open", "<>vOpenRan:=<>vOpenRan+1");
    VRefPtr<MenuRightsDatabase> host = AdoptRef(new MenuRightsDatabase);
    db_SetHostDatabase(host.Get());
    ASSERT_EQ(h.Run("<>vSecretRan:=0\n<>vOpenRan:=0\n"
                    "vM:=Create menu\n"
                    "Append menu item(vM;\"Secret;Open;Secret apart\")\n"
                    "Set menu item method(vM;1;\"secret\")\n"
                    "Set menu item method(vM;2;\"open\")\n"
                    "Set menu item method(vM;3;\"secret\")\n"
                    "Set menu item property(vM;3;\"8Z_start_new_process\";1)"),
              0);
    const int32_t startedBefore = numprocessauto;
    struct Case {
        int32_t fItem;   // the scripted choice, from 0
        double fSecret, fOpen;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fItem);
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(c.fItem));
        ASSERT_EQ(h.Run("vRef:=Dynamic popup menu(vM)"), 0);
        EXPECT_EQ(h.Real("<>vSecretRan"), c.fSecret);
        EXPECT_EQ(h.Real("<>vOpenRan"), c.fOpen);
    }
    EXPECT_EQ(numprocessauto, startedBefore) << "a refused method started a process";
    db_SetHostDatabase(nullptr);
}

// A menu bar installed for the current process shows through its
// controller and follows later changes; a process that does not exist
// raises error 31.
TEST_F(MenuCommands, MenuBarOfAProcess)
{
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(7, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    app.OnFrontProcessChanged(7);
    ASSERT_EQ(h.Run("vFile:=Create menu\n"
                    "Append menu item(vFile;\"New;Open\")\n"
                    "vBar:=Create menu\n"
                    "Append menu item(vBar;\"File\";vFile)\n"
                    "Menu bar(vBar)\n"
                    "vRefBack:=Get menu bar reference\n"
                    "vMenus:=Count menus\n"
                    "vItems:=Count menu items(1)\n"
                    "Append menu item(1;\"Close\")\n"
                    "Disable menu item(1;1)"),
              0);
    EXPECT_EQ(h.Text("vRefBack"), h.Text("vBar"));
    EXPECT_EQ(h.Real("vMenus"), 1);
    EXPECT_EQ(h.Real("vItems"), 2);
    // With the two arrays only, the menu is the process's bar.
    ASSERT_EQ(h.Run("Declare text array(aTitles;0)\nDeclare text array(aRefs;0)\nGet menu list(aTitles;aRefs)\n"
                    "vBarTitle:=aTitles{1}\nvBarSub:=aRefs{1}"),
              0);
    EXPECT_EQ(h.Text("vBarTitle"), "File");
    EXPECT_EQ(h.Text("vBarSub"), h.Text("vFile"));
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(7);
    ASSERT_NE(controller, nullptr);
    // The front process's bar is the installed one.
    EXPECT_EQ(app.GetInstalledView(), controller->GetMenuBarView());
    VMenuBar* view = controller->GetMenuBarView();
    ASSERT_EQ(view->GetCount(), 1u);
    VMenu* file = view->GetMenu(0);
    EXPECT_EQ(file->GetTitle().ToStdString(), "File");
    ASSERT_EQ(file->GetCount(), 3u);
    EXPECT_EQ(file->GetItem(2)->GetTitle().ToStdString(), "Close");
    EXPECT_FALSE(file->GetItem(0)->IsEnabled());

    // A choice on the bar is the process's last selection.
    ASSERT_TRUE(VMenuManager::PerformChoice(*file, 1));
    ASSERT_EQ(h.Run("vSel:=Get menu selected"), 0);
    EXPECT_EQ(h.Real("vSel"), 65536 + 2);

    // The private description of the installed bar.
    ASSERT_EQ(h.Run("vDump:=_8Z_Dump menu bar\nvTitle:=vDump.menus[0].items[2].title\nvNone:=_8Z Count VMenuBar"), 0);
    EXPECT_EQ(h.Text("vTitle"), "Close");
    EXPECT_EQ(h.Real("vNone"), 0);

    EXPECT_EQ(h.Run("Menu bar(vBar;9999)"), 0) << "an unknown process changes nothing";
    EXPECT_EQ(h.Run("Menu bar(\"no such menu\")"), 31);
    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(7);
    VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(7);
    SetApplicationMenuBarController(nullptr);
}

// The view of a process's bars is built again only after a change its
// menus stamped: a command that changes nothing shown keeps the view.
TEST_F(MenuCommands, TheBarViewIsBuiltAgainOnlyAfterAChange)
{
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(8, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    app.OnFrontProcessChanged(8);
    ASSERT_EQ(h.Run("vFile:=Create menu\n"
                    "Append menu item(vFile;\"New;Open\")\n"
                    "vBar:=Create menu\n"
                    "Append menu item(vBar;\"File\";vFile)\n"
                    "Menu bar(vBar)\n"
                    "Disable menu item(1;1)"),
              0);
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(8);
    ASSERT_NE(controller, nullptr);
    VRefPtr<VMenuBar> before(controller->GetMenuBarView());
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->GetMenu(0)->GetItem(0)->IsEnabled());
    // The same state again: nothing to show.
    ASSERT_EQ(h.Run("Disable menu item(1;1)"), 0);
    EXPECT_EQ(controller->GetMenuBarView(), before.Get());
    // A change in the bar's menu, and one in the bar itself.
    ASSERT_EQ(h.Run("Enable menu item(1;1)"), 0);
    VRefPtr<VMenuBar> enabled(controller->GetMenuBarView());
    EXPECT_NE(enabled.Get(), before.Get());
    EXPECT_TRUE(enabled->GetMenu(0)->GetItem(0)->IsEnabled());
    ASSERT_EQ(h.Run("Append menu item(vBar;\"Edit\")"), 0);
    VRefPtr<VMenuBar> grown(controller->GetMenuBarView());
    EXPECT_NE(grown.Get(), enabled.Get());
    EXPECT_EQ(grown->GetCount(), 2u);
    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(8);
    VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(8);
    SetApplicationMenuBarController(nullptr);
}

// A method may give a menu itself as the submenu of its items: the bar that
// holds it and a pop-up of it show at once, the ring left unopened where it
// closes (each item opening the menu again would nest it 16 times over).
TEST_F(MenuCommands, AMenuThatOpensItselfShowsOnce)
{
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(8, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    app.OnFrontProcessChanged(8);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    ASSERT_EQ(h.Run("vSelf:=Create menu\n"
                    "Append menu item(vSelf;\"Plain\")\n"
                    "For (vI;1;6)\n"
                    "Append menu item(vSelf;\"Again\";vSelf)\n"
                    "End for\n"
                    "vBar:=Create menu\n"
                    "Append menu item(vBar;\"Loop\";vSelf)\n"
                    "Menu bar(vBar)\n"
                    "vChosen:=Dynamic popup menu(vSelf)"),
              0);
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(8);
    ASSERT_NE(controller, nullptr);
    VMenuBar* view = controller->GetMenuBarView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCount(), 1u);
    VMenu* loop = view->GetMenu(0);
    ASSERT_EQ(loop->GetCount(), 7u);
    for (size_t i = 0; i < loop->GetCount(); ++i)
        EXPECT_EQ(loop->GetItem(i)->GetSubMenu(), nullptr) << i;
    // The pop-up offered the menu's own seven items.
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_EQ(last.fChoices.size(), 7u);

    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(8);
    VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(8);
    SetApplicationMenuBarController(nullptr);
    // The menu holds itself: its items let it go.
    if (VRefPtr<VTreeMenu> self = Menu("vSelf"))
        for (int32_t i = 1; i <= self->GetMenuItemCount(); ++i)
            self->GetMenuItemAt(i)->SetSubMenu(nullptr);
}

// A project's menu bar, read from its menus file, is installed by number or
// by name through the menu bar command and shows its items, with the
// methods and the menu they open that the file gives them.
TEST_F(MenuCommands, AProjectsMenuBarFromItsMenusFile)
{
    const std::string path = ::testing::TempDir() + "menus-project.json";
    std::ofstream(path) << R"({"bars":[{"id":2,"name":"Main","items":[
        {"title":"File","link":32001},{"title":"Quit","action":"quit"}]}],
      "menus":[{"link":32001,"title":"File","items":[
        {"title":"Hidden","visible":false},
        {"title":"Open","method":"OpenIt","shortcutKey":"O","shortcutAccel":true},
        {"title":"Close","enabled":false}]}]})";
    V8ZDatabase project;
    VRefPtr<VFile> file(new VFile(VFilePath(VString(path.c_str()))), false);
    LoadProjectDesignLists(&project, nullptr, file.Get());
    db_SetHostDatabase(&project);

    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(8, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    app.OnFrontProcessChanged(8);
    ASSERT_EQ(h.Run("Menu bar(2)\nvMenus:=Count menus\nvItems:=Count menu items(1)\n"
                    "vMethod:=Get menu item method(1;2)\nvTitle:=Get menu item title(1;3)"),
              0);
    EXPECT_EQ(h.Real("vMenus"), 2);
    EXPECT_EQ(h.Real("vItems"), 3);
    EXPECT_EQ(h.Text("vMethod"), "OpenIt");
    EXPECT_EQ(h.Text("vTitle"), "Close");
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(8);
    ASSERT_NE(controller, nullptr);
    VMenuBar* view = controller->GetMenuBarView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCount(), 2u);
    VMenu* menu = view->GetMenu(0);
    EXPECT_EQ(menu->GetTitle().ToStdString(), "File");
    ASSERT_EQ(menu->GetCount(), 2u) << "the hidden item is not shown";
    EXPECT_EQ(menu->GetItem(0)->GetTitle().ToStdString(), "Open");
    EXPECT_EQ(menu->GetItem(1)->GetTitle().ToStdString(), "Close");
    EXPECT_FALSE(menu->GetItem(1)->IsEnabled());
    // A choice names the item by its place in the menu, the hidden one
    // counted.
    ASSERT_TRUE(VMenuManager::PerformChoice(*menu, 0));
    ASSERT_EQ(h.Run("vSel:=Get menu selected"), 0);
    EXPECT_EQ(h.Real("vSel"), 65536 + 2);

    // By name, the same bar.
    ASSERT_EQ(h.Run("Menu bar(\"Main\")\nvItems:=Count menu items(2)"), 0);
    EXPECT_EQ(h.Real("vItems"), 0) << "Quit opens no menu";
    EXPECT_EQ(h.Run("Menu bar(7)"), h.Run("Menu bar(\"Nothing\")")) << "an unknown bar fails alike";

    // The application environment's first bar goes only to a process
    // without one.
    EXPECT_FALSE(InstallDesignMenuBarIfNone(&project, 2, 8));
    VTaskMenuBarController::ForgetProcess(8);
    VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(8);
    EXPECT_FALSE(InstallDesignMenuBarIfNone(&project, 1, 8)) << "the project has no bar 1";
    ASSERT_TRUE(InstallDesignMenuBarIfNone(&project, 2, 8));
    controller = VTaskMenuBarController::FindForProcess(8);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetMenuBarView(), nullptr);
    EXPECT_EQ(controller->GetMenuBarView()->GetCount(), 2u);

    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(8);
    VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(8);
    SetApplicationMenuBarController(nullptr);
    db_SetHostDatabase(nullptr);
    DropDesignLists(&project);
    std::remove(path.c_str());
}

// Three processes and a project's bars 2 (File, Edit) and 3 (Edit, Tools),
// the two sharing the stored menu Edit. Installing bar 2 in A without the
// star builds it again from its design: B, which shows bar 2, then holds
// the very same menu object, and C, which shows bar 3, gets the new Edit
// item in place of its own; the menus the processes no longer show are
// gone. With the star a title changed by a command stays. An extra menu
// bar of that number shown by another process is installed again.
TEST_F(MenuCommands, AMenuBarBuiltAgainReachesEveryProcessThatShowsIt)
{
    const std::string path = ::testing::TempDir() + "menus-processes.json";
    std::ofstream(path) << R"({"bars":[
        {"id":2,"name":"Main","items":[{"title":"File","link":32001},{"title":"Edit","link":32002}]},
        {"id":3,"name":"Other","items":[{"title":"Edit","link":32002},{"link":32003}]}],
      "menus":[{"link":32001,"title":"File","items":[{"title":"Open"}]},
               {"link":32002,"title":"Edit","items":[{"title":"Copy"},{"title":"Paste"}]},
               {"link":32003,"title":"Tools","items":[{"title":"Sort"}]}]})";
    V8ZDatabase project;
    VRefPtr<VFile> file(new VFile(VFilePath(VString(path.c_str()))), false);
    LoadProjectDesignLists(&project, nullptr, file.Get());
    db_SetHostDatabase(&project);
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VTreeMenuManager& manager = *VTreeMenuManager::GetTreeMenuManager();
    std::vector<VRefPtr<V8ZTaskConcrete>> processes;
    for (int32_t number : {21, 22, 23})
        processes.push_back(
            AdoptRef(new V8ZTaskConcrete(number, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr)));
    auto runIn = [&](int32_t inProcess, const std::string& inCode) {
        interp_detail::SetCurrentProcess(processes[size_t(inProcess - 21)].Get());
        return h.Run(inCode);
    };
    auto model = [](int32_t inProcess) {
        VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(inProcess);
        return controller != nullptr ? dynamic_cast<VTreeMenu*>(controller->GetMenuBarModel()) : nullptr;
    };
    app.OnFrontProcessChanged(22);

    ASSERT_EQ(runIn(22, "Menu bar(2)"), 0);
    ASSERT_EQ(runIn(23, "Menu bar(3)"), 0);
    const VString firstOfB = manager.GetProcessMenuBarReference(22);
    VTreeMenu* c = model(23);
    ASSERT_NE(model(22), nullptr);
    ASSERT_NE(c, nullptr);
    // The running list's first build marks its shared items with the
    // stored menu they stand for; C's install built bar 3 again and gave
    // B its new Edit item.
    VRefPtr<VMenuList> running = AdoptRef(manager.RetainRuntimeMenuList(&project));
    ASSERT_TRUE(running);
    VRefPtr<VTreeMenu> runningBar2 = AdoptRef(manager.GetVTreeMenu(running->GetTreeMenuRefFrom8ZID(2)));
    ASSERT_TRUE(runningBar2);
    EXPECT_EQ(runningBar2->GetMenuItemAt(2)->GetLong(kMenuItem_TempDistantID), 32002);
    EXPECT_EQ(model(22)->GetMenuItemAt(2), c->GetMenuItemAt(1));
    running = nullptr;
    runningBar2 = nullptr;

    ASSERT_EQ(runIn(21, "Menu bar(2)"), 0);
    VTreeMenu* a = model(21);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(model(22), a) << "B holds the very menu A installed";
    EXPECT_EQ(model(23), c) << "C keeps its own bar";
    EXPECT_EQ(c->GetMenuItemAt(1), a->GetMenuItemAt(2)) << "C shows the new Edit item";
    EXPECT_NE(c->GetMenuItemAt(2)->GetSubMenu(), nullptr);
    EXPECT_EQ(c->GetMenuItemAt(2)->GetSubMenu()->GetMenuDistantName().ToStdString(), "Tools");
    // A bar's list names an item without title after the stored menu it opens.
    ASSERT_EQ(runIn(23, "Declare text array(aT;0)\nDeclare text array(aR;0)\nGet menu list(3;aT;aR)\n"
                        "vFirst:=aT{1}\nvSecond:=aT{2}"),
              0);
    EXPECT_EQ(h.Text("vFirst"), "Edit");
    EXPECT_EQ(h.Text("vSecond"), "Tools");
    EXPECT_EQ(VRefPtr<VTreeMenu>(AdoptRef(manager.GetVTreeMenu(firstOfB))).Get(), nullptr)
        << "the bar B showed before is gone with its last holder";
    // B is in front: it shows the new bar.
    EXPECT_EQ(app.GetInstalledView(), VTaskMenuBarController::FindForProcess(22)->GetMenuBarView());

    // A title changed by a command stays with the star, and goes back to
    // the design without it.
    ASSERT_EQ(runIn(21, "Set menu item title(2;1;\"Duplicate\")\nMenu bar(2;*)\nvKept:=Get menu item title(2;1)\n"
                        "Menu bar(2;21;*)\nvKeptToo:=Get menu item title(2;1)\n"
                        "Menu bar(2)\nvDesign:=Get menu item title(2;1)"),
              0);
    EXPECT_EQ(h.Text("vKept"), "Duplicate");
    EXPECT_EQ(h.Text("vKeptToo"), "Duplicate");
    EXPECT_EQ(h.Text("vDesign"), "Copy");

    // By name: the bar of that name, installed as its number.
    ASSERT_EQ(runIn(21, "Menu bar(\"Other\")"), 0);
    EXPECT_EQ(VTaskMenuBarController::FindForProcess(21)->GetMenuBarNumber(), 3);
    EXPECT_EQ(model(23), model(21));

    // Unknown bars fail and change nothing; an unknown process changes
    // nothing and is no error.
    VTreeMenu* before = model(21);
    EXPECT_EQ(runIn(21, "Menu bar(7)"), 31);
    EXPECT_EQ(runIn(21, "Menu bar(0)"), 31);
    EXPECT_EQ(runIn(21, "Menu bar(\"Nothing\")"), 31);
    EXPECT_EQ(runIn(21, "Menu bar(2;9999)"), 0);
    EXPECT_EQ(model(21), before);
    EXPECT_EQ(VTaskMenuBarController::FindForProcess(9999), nullptr);

    // An extra menu bar: installed, left as it is when asked again without
    // force, installed again when another process builds its bar again,
    // removed with number 0.
    ASSERT_TRUE(manager.Command8Z_ExtraMenuBar(VString(), 2, false, 22, &project));
    VTaskMenuBarController* b = VTaskMenuBarController::FindForProcess(22);
    IRefCountable* extra = b->GetExtraMenuBarModel();
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(manager.Command8Z_ExtraMenuBar(VString(), 2, false, 22, &project));
    EXPECT_EQ(b->GetExtraMenuBarModel(), extra);
    EXPECT_TRUE(manager.IsExtramenuBarUsed(2));
    ASSERT_EQ(runIn(21, "Menu bar(2)"), 0);
    EXPECT_NE(b->GetExtraMenuBarModel(), extra) << "B's extra menu bar was built again";
    EXPECT_EQ(b->GetExtraMenuBarNumber(), 2);
    EXPECT_FALSE(VTaskMenuBarController::FindForProcess(21)->HasExtraMenuBar());
    EXPECT_FALSE(manager.Command8Z_ExtraMenuBar(VString(), 9, true, 22, &project)) << "no bar 9";
    EXPECT_TRUE(manager.Command8Z_ExtraMenuBar(VString(), 0, true, 22, &project));
    EXPECT_FALSE(b->HasExtraMenuBar());

    interp_detail::SetCurrentProcess(nullptr);
    for (int32_t number : {21, 22, 23}) {
        VTaskMenuBarController::ForgetProcess(number);
        manager.ForgetProcess(number);
    }
    SetApplicationMenuBarController(nullptr);
    db_SetHostDatabase(nullptr);
    DropDesignLists(&project);
    EXPECT_EQ(VRefPtr<VMenuList>(AdoptRef(manager.RetainRuntimeMenuList(&project))).Get(), nullptr);
    std::remove(path.c_str());
}

// A choice in a menu nested in a menu of the bar has no place in the bar:
// the result is the item's position alone, and the output names the very
// menu it was chosen in. A choice in a top-level menu keeps its place.
TEST_F(MenuCommands, AChoiceInANestedMenuReportsItsItemAlone)
{
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(12, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    app.OnFrontProcessChanged(12);
    ASSERT_EQ(h.Run("vMore:=Create menu\nAppend menu item(vMore;\"X;Y\")\n"
                    "vFile:=Create menu\nAppend menu item(vFile;\"New\")\nAppend menu item(vFile;\"More\";vMore)\n"
                    "vBar:=Create menu\nAppend menu item(vBar;\"File\";vFile)\nMenu bar(vBar)"),
              0);
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(12);
    ASSERT_NE(controller, nullptr);
    VMenu* file = controller->GetMenuBarView()->GetMenu(0);
    ASSERT_EQ(file->GetCount(), 2u);
    VMenu* more = file->GetItem(1)->GetSubMenu();
    ASSERT_NE(more, nullptr);

    ASSERT_TRUE(VMenuManager::PerformChoice(*more, 1));
    ASSERT_EQ(h.Run("vRef:=\"\"\nvSel:=Get menu selected(vRef)"), 0);
    EXPECT_EQ(h.Real("vSel"), 2);
    EXPECT_EQ(h.Text("vRef"), h.Text("vMore"));

    ASSERT_TRUE(VMenuManager::PerformChoice(*file, 0));
    ASSERT_EQ(h.Run("vRef:=\"\"\nvSel:=Get menu selected(vRef)"), 0);
    EXPECT_EQ(h.Real("vSel"), 65536 + 1);
    EXPECT_EQ(h.Text("vRef"), h.Text("vFile"));

    VTreeMenuManager& manager = *VTreeMenuManager::GetTreeMenuManager();
    VString itemReference("kept"), menuReference("kept");
    EXPECT_EQ(manager.GetMenuSelectedInfo(12, nullptr, 1, itemReference, menuReference), 0);
    EXPECT_EQ(menuReference.ToStdString(), "kept") << "without a menu the outputs stay";

    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(12);
    manager.ForgetProcess(12);
    SetApplicationMenuBarController(nullptr);
}

// An extra menu bar shows its menus after the menu bar's: the language
// addresses them after the bar's own (N+1 on) or from 2049, and a choice
// there reports 2048 plus the menu's place. Asking again for the extra
// menu bar a process shows changes nothing unless forced; an empty
// reference with number 0 removes it; an unknown reference fails.
TEST_F(MenuCommands, AnExtraMenuBarFollowsTheMenuBar)
{
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(9, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    app.OnFrontProcessChanged(9);
    ASSERT_EQ(h.Run("vFile:=Create menu\nAppend menu item(vFile;\"New\")\n"
                    "vBar:=Create menu\nAppend menu item(vBar;\"File\";vFile)\nMenu bar(vBar)\n"
                    "vTools:=Create menu\nAppend menu item(vTools;\"A;B\")\n"
                    "vExtra:=Create menu\nAppend menu item(vExtra;\"Tools\";vTools)"),
              0);
    VTreeMenuManager& manager = *VTreeMenuManager::GetTreeMenuManager();
    const VString extra(h.Text("vExtra").c_str());
    EXPECT_TRUE(manager.Command8Z_ExtraMenuBar(extra, 0, false, 9, nullptr));
    EXPECT_FALSE(manager.Command8Z_ExtraMenuBar(extra, 0, false, 9, nullptr)) << "already shown";
    EXPECT_TRUE(manager.Command8Z_ExtraMenuBar(extra, 0, true, 9, nullptr));
    EXPECT_FALSE(manager.Command8Z_ExtraMenuBar(VString("no such menu"), 0, true, 9, nullptr));
    EXPECT_EQ(manager.GetProcessExtraMenuBarReference(9).ToStdString(), h.Text("vExtra"));

    ASSERT_EQ(h.Run("vAfterBar:=Count menu items(2)\nvFrom2049:=Count menu items(2049)\nvPast:=Count menu items(3)\n"
                    "Append menu item(2049;\"C\")"),
              0);
    EXPECT_EQ(h.Real("vAfterBar"), 2);
    EXPECT_EQ(h.Real("vFrom2049"), 2);
    EXPECT_EQ(h.Real("vPast"), 0);
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(9);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(app.GetInstalledView(), controller->GetMenuBarView());
    VMenuBar* view = controller->GetMenuBarView();
    ASSERT_EQ(view->GetCount(), 2u);
    EXPECT_EQ(view->GetMenu(1)->GetTitle().ToStdString(), "Tools");
    EXPECT_EQ(view->GetMenu(1)->GetCount(), 3u) << "the change shows";
    ASSERT_TRUE(VMenuManager::PerformChoice(*view->GetMenu(1), 1));
    ASSERT_EQ(h.Run("vSel:=Get menu selected"), 0);
    EXPECT_EQ(h.Real("vSel"), 2049.0 * 65536 + 2);

    EXPECT_TRUE(manager.Command8Z_ExtraMenuBar(VString(), 0, true, 9, nullptr));
    EXPECT_TRUE(manager.GetProcessExtraMenuBarReference(9).IsEmpty());
    EXPECT_EQ(controller->GetMenuBarView()->GetCount(), 1u);
    EXPECT_EQ(app.GetInstalledView(), controller->GetMenuBarView());

    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(9);
    manager.ForgetProcess(9);
    SetApplicationMenuBarController(nullptr);
}

// Item icons: with a picture library, a number or a picture's name gives
// the library's picture (read back as its number, or as its "pictlib:"
// URL); a number or name the library lacks, a variable's URL, a file that
// is not there, and any number or name without a library, clear the icon.
TEST_F(MenuCommands, ItemIconsComeFromThePictureLibraryOrAPictureURL)
{
    forms_test::LibraryFixture pictures;
    ASSERT_NE(pictures.Library(), nullptr);
    int32_t id = 21;
    ASSERT_EQ(pictures.Library()->AddPicture(nullptr, id, VString("Star"), pictures.Square(8, 8, VColor(0, 0, 200)), 0),
              VE_OK);
    const std::string png = pictures.fDir + "/square.png";
    db_SetHostDatabase(pictures.fDatabase.Get());
    ASSERT_EQ(h.Run("vNumber:=0\nvPathNumber:=0\nvM:=Create menu\nAppend menu item(vM;\"A;B;C;D;E;F\")\n"
                    "Set menu item icon(vM;1;21)\nGet menu item icon(vM;1;vNumber)\nGet menu item icon(vM;1;vText)\n"
                    "Set menu item icon(vM;2;\"Star\")\nGet menu item icon(vM;2;vByName)\n"
                    "Set menu item icon(vM;3;\"path:" +
                    png +
                    "\")\nGet menu item icon(vM;3;vPath)\n"
                    "Get menu item icon(vM;3;vPathNumber)\n"
                    "Set menu item icon(vM;4;22)\nGet menu item icon(vM;4;vMissing)\n"
                    "Set menu item icon(vM;5;\"var:vPict\")\nGet menu item icon(vM;5;vVariable)\n"
                    "Set menu item icon(vM;6;\"path:" +
                    pictures.fDir + "/none.png\")\nGet menu item icon(vM;6;vNoFile)"),
              0);
    EXPECT_EQ(h.Real("vNumber"), 21);
    EXPECT_EQ(h.Text("vText"), "pictlib:21");
    EXPECT_EQ(h.Text("vByName"), "pictlib:21");
    EXPECT_EQ(h.Text("vPath"), "path:" + png);
    EXPECT_EQ(h.Real("vPathNumber"), 0);
    EXPECT_EQ(h.Text("vMissing"), "");
    EXPECT_EQ(h.Text("vVariable"), "");
    EXPECT_EQ(h.Text("vNoFile"), "");

    // Without a library only picture URLs are taken.
    db_SetHostDatabase(nullptr);
    ASSERT_EQ(h.Run("Set menu item icon(vM;1;21)\nGet menu item icon(vM;1;vAfter)\n"
                    "Set menu item icon(vM;2;\"Star\")\nGet menu item icon(vM;2;vNameAfter)"),
              0);
    EXPECT_EQ(h.Text("vAfter"), "");
    EXPECT_EQ(h.Text("vNameAfter"), "");
}

// The default item of a dynamic pop-up is the last item holding the
// default reference; a text of items split at carriage returns gives the
// same items as one split at ";".
TEST_F(MenuCommands, PopUpDefaultIsTheLastItemOfTheReference)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    ASSERT_EQ(h.Run("vM:=Create menu\n"
                    "Append menu item(vM;\"A;B;C\")\n"
                    "Set menu item ref(vM;1;\"same\")\n"
                    "Set menu item ref(vM;2;\"same\")\n"
                    "vRef:=Dynamic popup menu(vM;\"same\")"),
              0);
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    EXPECT_EQ(last.fCurrent, 1);
    EXPECT_EQ(h.Text("vRef"), "");

    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    ASSERT_EQ(h.Run("vChosen:=Popup menu(\"Red\"+Character of code(13)+\"Green\")"), 0);
    EXPECT_EQ(h.Real("vChosen"), 2);
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    ASSERT_EQ(last.fChoices.size(), 2u);
    EXPECT_EQ(last.fChoices[1].ToStdString(), "Green");
}

namespace {

// What a bar view shows of one of its menus: each item's title, "(" before
// a disabled one, "*" after a checked one, and its submenu's items in
// brackets.
std::string Shown(VMenu& inMenu)
{
    std::string text;
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem& item = *inMenu.GetItem(i);
        if (i > 0)
            text += ";";
        text += (item.IsEnabled() ? "" : "(") + item.GetTitle().ToStdString() + (item.IsChecked() ? "*" : "");
        if (item.GetSubMenu() != nullptr)
            text += "[" + Shown(*item.GetSubMenu()) + "]";
    }
    return text;
}

}   // namespace

// A project opened with its menus file: the start-up process shows bar 1,
// another process bar 2. A method of the first changes items of its bar's
// menus and of a menu it made, and after each change the first process's
// bar view shows it; the other process's bar stays as it was.
TEST_F(MenuCommands, ItemByItemChangesShowInTheProcessBarAlone)
{
    const std::string path = ::testing::TempDir() + "menus-items.json";
    std::ofstream(path) << R"({"bars":[
        {"id":1,"name":"Main","items":[{"title":"File","link":32001},{"title":"Edit","link":32002}]},
        {"id":2,"name":"Tools","items":[{"title":"Tools","link":32003}]}],
      "menus":[{"link":32001,"title":"File","items":[{"title":"Open"},{"title":"Close"}]},
               {"link":32002,"title":"Edit","items":[{"title":"Copy"}]},
               {"link":32003,"title":"Tools","items":[{"title":"Sort"},{"title":"Count"}]}]})";
    V8ZDatabase project;
    VRefPtr<VFile> file(new VFile(VFilePath(VString(path.c_str()))), false);
    LoadProjectDesignLists(&project, nullptr, file.Get());
    db_SetHostDatabase(&project);
    VApplicationMenuBarController app;
    SetApplicationMenuBarController(&app);
    VRefPtr<V8ZTaskConcrete> first =
        AdoptRef(new V8ZTaskConcrete(41, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    VRefPtr<V8ZTaskConcrete> second =
        AdoptRef(new V8ZTaskConcrete(42, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    app.OnFrontProcessChanged(41);
    interp_detail::SetCurrentProcess(second.Get());
    ASSERT_EQ(h.Run("Menu bar(2)"), 0);
    interp_detail::SetCurrentProcess(first.Get());
    ASSERT_TRUE(InstallDesignMenuBarIfNone(&project, 1, 41));

    auto shown = [](int32_t inProcess) {
        std::vector<std::string> menus;
        VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(inProcess);
        VMenuBar* view = controller != nullptr ? controller->GetMenuBarView() : nullptr;
        for (size_t i = 0; view != nullptr && i < view->GetCount(); ++i)
            menus.push_back(view->GetMenu(i)->GetTitle().ToStdString() + ":" + Shown(*view->GetMenu(i)));
        return menus;
    };
    using Menus = std::vector<std::string>;
    ASSERT_EQ(shown(41), (Menus{"File:Open;Close", "Edit:Copy"}));
    const Menus secondBefore = shown(42);
    ASSERT_EQ(secondBefore, (Menus{"Tools:Sort;Count"}));

    struct Step {
        const char* fCode;
        Menus fShown;
    };
    const Step steps[] = {
        {"Insert menu item(1;1;\"Save\")", {"File:Open;Save;Close", "Edit:Copy"}},
        {"Disable menu item(1;2)", {"File:Open;(Save;Close", "Edit:Copy"}},
        {"Set menu item mark(1;1;Character of code(18))", {"File:Open*;(Save;Close", "Edit:Copy"}},
        {"Set menu item title(1;3;\"Shut\")", {"File:Open*;(Save;Shut", "Edit:Copy"}},
        {"Delete menu item(1;1)", {"File:(Save;Shut", "Edit:Copy"}},
        {"vMine:=Create menu\nAppend menu item(vMine;\"Red;Blue\")\nAppend menu item(2;\"Colour\";vMine)",
         {"File:(Save;Shut", "Edit:Copy;Colour[Red;Blue]"}},
        {"Insert menu item(vMine;0;\"Green\")", {"File:(Save;Shut", "Edit:Copy;Colour[Green;Red;Blue]"}},
        {"Disable menu item(vMine;2)", {"File:(Save;Shut", "Edit:Copy;Colour[Green;(Red;Blue]"}},
        {"Set menu item mark(vMine;3;Character of code(18))",
         {"File:(Save;Shut", "Edit:Copy;Colour[Green;(Red;Blue*]"}},
        {"Set menu item title(vMine;1;\"Lime\")", {"File:(Save;Shut", "Edit:Copy;Colour[Lime;(Red;Blue*]"}},
        {"Delete menu item(vMine;2)", {"File:(Save;Shut", "Edit:Copy;Colour[Lime;Blue*]"}},
        {"Delete menu item(2;1)", {"File:(Save;Shut", "Edit:Colour[Lime;Blue*]"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fCode);
        ASSERT_EQ(h.Run(step.fCode), 0);
        EXPECT_EQ(shown(41), step.fShown);
        EXPECT_EQ(shown(42), secondBefore);
    }
    // Changes in a menu or at a position that is not there change nothing.
    ASSERT_EQ(h.Run("Delete menu item(1;9)\nDisable menu item(5;1)\nSet menu item title(1;0;\"X\")"), 0);
    EXPECT_EQ(shown(41), steps[std::size(steps) - 1].fShown);

    interp_detail::SetCurrentProcess(nullptr);
    for (int32_t number : {41, 42}) {
        VTaskMenuBarController::ForgetProcess(number);
        VTreeMenuManager::GetTreeMenuManager()->ForgetProcess(number);
    }
    SetApplicationMenuBarController(nullptr);
    db_SetHostDatabase(nullptr);
    DropDesignLists(&project);
    std::remove(path.c_str());
}

// A pop-up of a database's menu bar ("menubar:" and its number) offers the
// bar's menus and answers the reference of the item chosen in them; a
// chosen item with a method runs it. A bar that is not there shows nothing.
TEST_F(MenuCommands, APopUpOfADatabaseMenuBar)
{
    const std::string path = ::testing::TempDir() + "menus-popup.json";
    std::ofstream(path) << R"({"bars":[{"id":1,"name":"Main","items":[{"title":"File","link":32001}]}],
      "menus":[{"link":32001,"title":"File","items":[{"title":"Open","parameter":"open"},
               {"title":"Count","parameter":"count","method":"CountIt"}]}]})";
    V8ZDatabase project;
    VRefPtr<VFile> file(new VFile(VFilePath(VString(path.c_str()))), false);
    LoadProjectDesignLists(&project, nullptr, file.Get());
    db_SetHostDatabase(&project);
    h.AddMethod("CountIt", "vCounted:=vCounted+1");

    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("File")));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Open")));
    ASSERT_EQ(h.Run("vCounted:=0\nvRef:=Dynamic popup menu(\"menubar:1\")"), 0);
    EXPECT_EQ(h.Text("vRef"), "open");
    VScriptedQuestion last;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(last));
    std::vector<std::string> offered;
    for (const VString& choice : last.fChoices)
        offered.push_back(choice.ToStdString());
    EXPECT_EQ(offered, (std::vector<std::string>{"Open", "Count"}));

    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("File")));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    ASSERT_EQ(h.Run("vRef:=Dynamic popup menu(\"menubar:1\")"), 0);
    EXPECT_EQ(h.Text("vRef"), "count");
    EXPECT_EQ(h.Real("vCounted"), 1);

    VScriptedAnswers::Get().Reset();
    ASSERT_EQ(h.Run("vRef:=Dynamic popup menu(\"menubar:7\")"), 0);
    EXPECT_EQ(h.Text("vRef"), "");
    EXPECT_FALSE(VScriptedAnswers::Get().GetLastQuestion(last)) << "no menu was shown";

    db_SetHostDatabase(nullptr);
    DropDesignLists(&project);
    std::remove(path.c_str());
}
