// The toolbox window over the shipped built-in dialogs: opening on each
// page and page 0, the project and picture-library rules, another
// process's toolbox refused, page switches in the same window (Design
// process) and through the language's loop, the page switch buttons, the
// locks each page holds and releases, the change notices of a remote
// client, and the users and groups pages with a real security manager:
// the lock lent to the process, export to an ".8UG" file (mode 0600) and
// import back, a bad file changing nothing; the users page adding a user.
#include <algorithm>

#include "ToolKitFixture.h"
#include "security/VSecurityToken.h"
#include "forms/drawing/detail/VCocoaWindowHelpers.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"

namespace ovak {
namespace {

using namespace toolkit_test;

// Each page opens on its own form with the base variables set and its menu
// command marked (the others unmarked); page 0 opens page 1 the first time
// and the last page afterwards; numbers outside 1 to 9 open nothing; page 4
// without a picture library opens nothing and disables its button.
TEST_F(ToolKitWindowTest, PagesOpenOnTheirFormsWithTheBaseVariables)
{
    for (int32_t page : {1, 2, 3, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(Open(page), page);
        V8ZDialog* dialog = Dialog();
        EXPECT_EQ(dialog->GetFormName().ToStdString(), "BAT_Dialog_" + std::to_string(page));
        EXPECT_EQ(dialog->GetLong(VString("bat_init_toolkit")), 1);
        EXPECT_EQ(dialog->GetLong(VString("bat_mode_context")), 1);
        EXPECT_EQ(dialog->GetLong(VString("bat_Call_From_Language")), 0);
        EXPECT_FALSE(dialog->GetEnabled(VString("bat_bEditor4"), false));
        EXPECT_TRUE(Marks()[toolkit_CommandOfPage(page)]);
        for (int32_t other = 1; other <= 9; ++other)
            if (other != page)
                EXPECT_FALSE(Marks()[toolkit_CommandOfPage(other)]) << other;
        const std::string title = dialog->GetWindowTitle().ToStdString();
        EXPECT_EQ(title.rfind("Base - Toolbox - ", 0), 0u) << title;
        CloseToolKit();
        ASSERT_EQ(ToolKit::sCurrentToolkit, nullptr);
        // No page's private command outlives its dialog.
        for (const char* name : {"C_BAT_DELETE", "C_SAVE_TIP", "C_LOAD_LIST", "C_STYLE_SAVE", "C_FILTERS_UPDATE",
                                 "C_MNU_RELOAD", "C_GET_KEYS"})
            EXPECT_EQ(gDatabase_dial8z->GetProjectMethodPatch(VString(name)), nullptr) << name;
    }
    EXPECT_EQ(Open(0), 9) << "the last page opened";
    CloseToolKit();
    ToolKit::sTKLastPageOpened = 0;
    EXPECT_EQ(Open(0), 1) << "the first opening";
    CloseToolKit();
    for (int32_t page : {-1, 10, 4})
        EXPECT_EQ(Open(page), 0) << page;
    EXPECT_EQ(ToolKit::sCurrentToolkit, nullptr);
}

// A project has no picture library page: page 4 opens page 1 there; its
// style sheets page is read-only and its commands answer -1.
TEST_F(ToolKitWindowTest, AProjectOpensTheUsersPageForThePictureLibrary)
{
    fHost->fProject = true;
    EXPECT_EQ(Open(kToolKitPage_PictureLibrary), kToolKitPage_Users);
    CloseToolKit();
    ASSERT_EQ(Open(kToolKitPage_StyleSheets), kToolKitPage_StyleSheets);
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_STYLE_ReadOnly")), 1);
    EXPECT_FALSE(ToolKit::sCurrentToolkit->IsLocked());
    CloseToolKit();
    fHost->fProject = false;
}

// In the Design process a page switch shows the new page in the same
// window; the page already shown opens nothing; the users page given a
// user number shows that user.
TEST_F(ToolKitWindowTest, SwitchingPagesKeepsTheWindow)
{
    ASSERT_EQ(Open(1, new VLong(5)), 1);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_userID")), 5);
    const int32_t window = Dialog()->GetWindowNumber();
    EXPECT_EQ(Open(1), 0) << "the page already shown";
    EXPECT_EQ(ToolKit::sCurrentToolkit->GetToolKitPage(), 1);
    V8ZCommand tool;
    tool.fCode = FourCC("TOOL");
    tool.fParam1 = 2;
    EXPECT_TRUE(toolkit_ProcessCommand(tool));
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(ToolKit::sCurrentToolkit->GetToolKitPage(), 2);
    EXPECT_EQ(Dialog()->GetWindowNumber(), window);
    V8ZCommand menu;
    menu.fCode = FourCC("TXFI");
    EXPECT_TRUE(toolkit_ProcessCommand(menu));
    EXPECT_EQ(ToolKit::sCurrentToolkit->GetToolKitPage(), 8);
    EXPECT_EQ(Dialog()->GetWindowNumber(), window);
    menu.fCode = FourCC("EXPL");
    EXPECT_FALSE(toolkit_ProcessCommand(menu));
    // The buttons of the current page and "bat_bEditor0" change nothing.
    for (const char* button : {"bat_bEditor8", "bat_bEditor0", "bat_bEditor"}) {
        Dialog()->DoObjectAction(VString(button));
        ASSERT_NE(Dialog(), nullptr) << button;
        EXPECT_EQ(ToolKit::sCurrentToolkit->GetToolKitPage(), 8) << button;
    }
}

// Where built-in dialogs show only modally, the Design process runs the
// pages one after the other: a page switch button ends the page and the
// next one opens; accepting ends the toolbox.
TEST_F(ToolKitWindowTest, TheDesignProcessRunsModalPagesInTurn)
{
    fPresenter->fModalOnly = true;
    std::vector<int32_t> seen;
    fPresenter->Play("BAT_Dialog_5", {[&](V8ZDialog* d) {
                         seen.push_back(5);
                         d->DoObjectAction(VString("bat_bEditor6"));
                     }});
    fPresenter->Play("BAT_Dialog_6", {[&](V8ZDialog* d) {
                         seen.push_back(6);
                         d->DoObjectAction(VString("bOK"));
                     }});
    V8ZCommand tips;
    tips.fCode = FourCC("TXHM");
    EXPECT_TRUE(toolkit_ProcessCommand(tips));
    EXPECT_EQ(seen, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(ToolKit::sCurrentToolkit, nullptr);
    EXPECT_EQ(ToolKit::sTKLastPageOpened, 6);
}

// Activated in the Design process, the toolbox's window takes the
// toolbox's window kind and asks for standard menu bar 1; in another
// process it leaves the menu bar alone.
TEST_F(ToolKitWindowTest, ActivationMarksTheWindowAndAsksForTheStandardBar)
{
    static std::vector<int32_t> sAsked;
    sAsked.clear();
    VToolKitServices services;
    services.fSetStandardMenuBar = [](int32_t inBar) { sAsked.push_back(inBar); };
    toolkit_SetServices(services);
    ASSERT_EQ(Open(2), 2);
    // The application's window manager and window factory, as start-up
    // installs them.
    V8ZWindowManager manager;
    V8ZWindowManager::SetApplicationManager(&manager);
    VCocoaWindowHelpers::Install();
    const VWindow window = NewxWindow(V8ZLegacyRect{10, 10, 200, 300}, VString("Toolbox"), 8, 0, VWindow(), 0);
    ASSERT_FALSE(window.IsNull());
    Dialog()->AttachWindow(window);
    EXPECT_NE(Get8ZWindowKind(window), FourCC("TlKt"));
    (void)Dialog()->DoCycle(kFormEvent_Activate, VString());
    EXPECT_EQ(Get8ZWindowKind(window), FourCC("TlKt"));
    EXPECT_EQ(sAsked, std::vector<int32_t>{1});

    sToolKitDesignProcess = 4;
    (void)Dialog()->DoCycle(kFormEvent_Activate, VString());
    EXPECT_EQ(sAsked.size(), 1u) << "not the Design process";
    sToolKitDesignProcess = 3;
    Dialog()->AttachWindow(VWindow());
    myDisposeWindow(window);
    V8ZWindowManager::SetApplicationManager(nullptr);
    toolkit_SetServices(VToolKitServices());
}

// Another process asking for the toolbox gets the alert and no window.
TEST_F(ToolKitWindowTest, AnotherProcessIsRefused)
{
    ASSERT_EQ(Open(2), 2);
    ToolKit* page = ToolKit::sCurrentToolkit;
    const size_t shown = fPresenter->fShown.size();
    theprocessid = 7;
    EXPECT_EQ(ToolKit::Show(5, nullptr), nullptr);
    theprocessid = 3;
    EXPECT_EQ(ToolKit::sCurrentToolkit, page);
    ASSERT_GT(fPresenter->fShown.size(), shown);
    EXPECT_EQ(fPresenter->fShown.back(), "MESSAGE");
}

// The language's access command runs the toolbox in its own process: a
// page switch button cancels the dialog and the loop reopens the toolbox
// on that page; the opened-from-the-language flag is given to the form.
TEST_F(ToolKitWindowTest, TheLanguageLoopReopensOnThePageAsked)
{
    theprocessid = 9;   // not the Design process
    std::vector<int32_t> seen;
    fPresenter->Play("BAT_Dialog_1", {[&](V8ZDialog* d) {
                         seen.push_back(1);
                         EXPECT_EQ(d->GetLong(VString("bat_Call_From_Language")), 1);
                         EXPECT_EQ(d->GetLong(VString("bat_mode_context")), 2);
                         EXPECT_FALSE(UsersLockIsFree());
                         d->DoObjectAction(VString("bat_bEditor2"));
                     }});
    fPresenter->Play("BAT_Dialog_2", {[&](V8ZDialog* d) {
                         seen.push_back(2);
                         EXPECT_FALSE(UsersLockIsFree());
                         d->DoObjectAction(VString("bCancel"));
                     }});
    EXPECT_TRUE(RunToolboxWindow(kToolboxPage_Users));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ToolKit::sCurrentToolkit, nullptr);
    EXPECT_EQ(ToolKit::sPageToGo, -1);
    EXPECT_TRUE(UsersLockIsFree()) << "released with the page";
}

// Each page holds the lock of what it edits while it is open; the users
// page lends it to the process, so that the commands of its form may use
// it, and ends the loan when it closes.
TEST_F(ToolKitWindowTest, PagesHoldTheirLocksWhileOpen)
{
    struct Case {
        int32_t fPage;
        const char* fKind;
        const char* fReadOnly;
    };
    const Case cases[] = {
        {1, V8ZUserLock::kUsersGroups, "TB_C_USER_ReadOnly"},  {2, V8ZUserLock::kUsersGroups, "TB_C_GROUP_ReadOnly"},
        {3, V8ZUserLock::kMenu, "TB_C_MNU_ReadOnly"},          {5, V8ZUserLock::kTips, "TB_C_TIP_ReadOnly"},
        {6, V8ZUserLock::kEnumerations, "TB_C_ENUM_ReadOnly"}, {7, V8ZUserLock::kStyleSheets, "TB_C_STYLE_ReadOnly"},
        {8, V8ZUserLock::kFilters, "TB_C_FILTER_ReadOnly"},
    };
    V8ZUserLockManager* locks = fHost->GetUserLockManager();
    auto free = [&](const char* inKind) {
        VRefPtr<V8ZUserLock> other = AdoptRef(
            locks->AcquireOneObject(inKind, 0, nullptr, "", "", nullptr, V8ZUserLockManager::kLockOption_OneAttempt));
        return other.Get() != nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPage);
        ASSERT_EQ(Open(c.fPage), c.fPage);
        EXPECT_TRUE(ToolKit::sCurrentToolkit->IsLocked());
        EXPECT_EQ(Dialog()->GetLong(VString(c.fReadOnly)), 0);
        EXPECT_FALSE(free(c.fKind));
        if (c.fPage <= 2) {
            VRefPtr<V8ZUserLock> lent = AdoptRef(sec_RetainLentUsersGroupsLock(nullptr));
            EXPECT_EQ(lent.Get(), nullptr) << "no language context outside a process";
        }
        CloseToolKit();
        EXPECT_TRUE(free(c.fKind));
    }
    // Held elsewhere: the page opens read-only.
    VRefPtr<V8ZUserLock> held =
        AdoptRef(locks->AcquireUsersGroups(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(Open(2), 2);
    EXPECT_FALSE(ToolKit::sCurrentToolkit->IsLocked());
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_GROUP_ReadOnly")), 1);
    CloseToolKit();
}

// A remote client's users, groups, menus, style sheets and filters pages
// tell the server when something was done on them, once; the others send
// nothing.
TEST_F(ToolKitWindowTest, RemoteClientsSendTheChangeNotices)
{
    fHost->fRemote = true;
    const struct {
        int32_t fPage;
        int32_t fAction;   // 0: none
    } cases[] = {{1, 0x70000}, {2, 0x70001}, {3, 0x70002}, {5, 0}, {6, 0}, {7, 0x70005}, {8, 0x70006}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPage);
        ToolKitNotices().clear();
        ASSERT_EQ(Open(c.fPage), c.fPage);
        ToolKit::sCurrentToolkit->DoUserAction(Dialog(), nullptr, VString("bEdit"));
        ToolKit::sCurrentToolkit->DoUpdateServer();
        ToolKit::sCurrentToolkit->DoUpdateServer();
        CloseToolKit();
        if (c.fAction == 0) {
            EXPECT_TRUE(ToolKitNotices().empty());
            continue;
        }
        ASSERT_EQ(ToolKitNotices().size(), 1u);
        EXPECT_EQ(ToolKitNotices()[0].fAction, c.fAction);
    }
    // Untouched: nothing is sent.
    ToolKitNotices().clear();
    ASSERT_EQ(Open(2), 2);
    CloseToolKit();
    EXPECT_TRUE(ToolKitNotices().empty());
}

// The groups page exports every user and group to an ".8UG" file readable
// by its owner only, its extension given or replaced, and imports it back;
// a file that is no users-and-groups block changes nothing.
TEST_F(ToolKitWindowTest, GroupsPageExportsAndImportsTheUsersAndGroups)
{
    const int32_t ann = fSecurity->CreateUser(eSMR_Admin, VString("Ann"));
    ASSERT_NE(ann, 0);
    ASSERT_NE(fSecurity->CreateGroup(eSMR_Admin, VString("Clerks")), 0);
    ASSERT_EQ(Open(2), 2);
    auto* page = dynamic_cast<ToolKitGroups*>(ToolKit::sCurrentToolkit);
    ASSERT_NE(page, nullptr);

    // Chosen through the save dialog, with another extension.
    fDriver.AnswerNextSaveFile(VString((fDir + "/team.txt").c_str()));
    Dialog()->SetLong(VString("bat_bExport"), 1);
    Dialog()->DoObjectAction(VString("bAction"));
    EXPECT_EQ(Dialog()->GetLong(VString("bat_bExport")), 0);
    const std::string exported = fDir + "/team.8UG";
    ASSERT_TRUE(std::filesystem::exists(exported));
    EXPECT_FALSE(std::filesystem::exists(fDir + "/team.txt"));
    struct stat info {};
    ASSERT_EQ(::stat(exported.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    char** block = fSecurity->CreateUGHandle(false);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ReadAll(exported), std::string(*block, size_t(GetHandleSize(block))));
    effhandle(block);
    // Without an extension, and over a file that was readable by all.
    {
        std::ofstream(fDir + "/again.8UG") << "old";
        ::chmod((fDir + "/again.8UG").c_str(), 0644);
    }
    ASSERT_TRUE(page->ExportTo(VFilePath(VString((fDir + "/again").c_str()))));
    ASSERT_EQ(::stat((fDir + "/again.8UG").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(fDir + "/again.8UG"), ReadAll(exported));

    // Ann goes, Bo comes; the import brings Ann back and Bo is gone.
    ASSERT_NE(fSecurity->CreateUser(eSMR_Admin, VString("Bo")), 0);
    fDriver.AnswerNextOpenFile(VString(exported.c_str()));
    Dialog()->DoObjectAction(VString("bat_bImport"));
    EXPECT_NE(fSecurity->FindUserByName(VString("Ann")), 0);
    EXPECT_EQ(fSecurity->FindUserByName(VString("Bo")), 0);

    // Junk, and a missing file: nothing changes and the import says so.
    const std::string junk = fDir + "/junk.8UG";
    std::ofstream(junk) << "not a block of users and groups at all, only some text";
    ASSERT_NE(fSecurity->CreateUser(eSMR_Admin, VString("Cy")), 0);
    EXPECT_FALSE(page->ImportFrom(VFilePath(VString(junk.c_str()))));
    EXPECT_FALSE(page->ImportFrom(VFilePath(VString((fDir + "/missing.8UG").c_str()))));
    EXPECT_NE(fSecurity->FindUserByName(VString("Cy")), 0);
    EXPECT_NE(fSecurity->FindUserByName(VString("Ann")), 0);
    VErrorContext::Current().Clear();

    // Once the designer has a password, nobody logged in here is the
    // designer or an administrator: neither export nor import happens.
    ASSERT_TRUE(fSecurity->ChangeUserPassword(1, VString("boss-pw")));
    V8ZDatabase_application* previousHost = gDatabase_application;
    gDatabase_application = fHost.Get();
    const std::string refused = fDir + "/refused.8UG";
    EXPECT_FALSE(page->ExportTo(VFilePath(VString(refused.c_str()))));
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_FALSE(page->ImportFrom(VFilePath(VString(exported.c_str()))));
    EXPECT_NE(fSecurity->FindUserByName(VString("Cy")), 0);
    gDatabase_application = previousHost;
    VErrorContext::Current().Clear();
    ASSERT_TRUE(fSecurity->ChangeUserPassword(1, VString()));

    // "bAction" with neither choice does nothing; a cancelled dialog
    // writes nothing.
    Dialog()->DoObjectAction(VString("bAction"));
    Dialog()->DoObjectAction(VString("bat_bExport"));
    EXPECT_FALSE(std::filesystem::exists(fDir + "/Untitled.8UG"));
}

// The groups page lists the groups; "Add Group" adds the one its entry
// names, saved with the users and groups; a name taken (in another case
// too) and an empty name are refused with the reason shown, nothing
// changed.
TEST_F(ToolKitWindowTest, GroupsPageAddsAGroupAndRefusesATakenName)
{
    ASSERT_NE(fSecurity->CreateGroup(eSMR_Design, VString("Clerks")), 0);
    fSecurity->Validate(false);
    ASSERT_EQ(Open(kToolKitPage_Groups), kToolKitPage_Groups);
    const auto names = [this] {
        std::vector<VString> list;
        EXPECT_TRUE(Dialog()->GetTextArray(VString("bat_groups"), list));
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    };
    const auto message = [this] {
        VString text;
        (void)Dialog()->GetString(VString("bat_vGroupMessage"), text);
        return text.ToStdString();
    };
    const auto add = [this](const char* inName) {
        Dialog()->SetString(VString("bat_vGroupName"), VString(inName), true);
        Dialog()->DoObjectAction(VString("bat_bAddGroup"));
    };
    const std::vector<std::string> before = names();
    ASSERT_NE(std::find(before.begin(), before.end(), "Clerks"), before.end());
    add(" Buyers ");
    EXPECT_NE(fSecurity->FindGroupByName(VString("Buyers")), 0) << message();
    EXPECT_EQ(message(), "");
    const std::vector<std::string> after = names();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_NE(std::find(after.begin(), after.end(), "Buyers"), after.end());
    for (const char* refused : {"clerks", "  "}) {
        add(refused);
        EXPECT_FALSE(message().empty()) << refused;
        EXPECT_EQ(names(), after) << refused;
    }
    EXPECT_NE(message().find("name first"), std::string::npos) << message();
    CloseToolKit();
}

// The users page lists the users; "Add User" adds the one its entries
// name, saved with the users and groups, and forgets the password typed;
// a name taken (in another case too), an empty name and a page without the
// lock are refused with the reason shown, and nothing changes.
TEST_F(ToolKitWindowTest, UsersPageAddsAUserAndRefusesATakenName)
{
    ASSERT_NE(fSecurity->CreateUser(eSMR_Design, VString("Ann")), 0);
    fSecurity->Validate(false);
    ASSERT_EQ(Open(kToolKitPage_Users), kToolKitPage_Users);
    const auto names = [this] {
        std::vector<VString> list;
        EXPECT_TRUE(Dialog()->GetTextArray(VString("bat_users"), list));
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    };
    const auto message = [this] {
        VString text;
        (void)Dialog()->GetString(VString("bat_vMessage"), text);
        return text.ToStdString();
    };
    const auto add = [this](const char* inName, const char* inPassword) {
        Dialog()->SetString(VString("bat_vName"), VString(inName), true);
        Dialog()->SetString(VString("bat_vPassword"), VString(inPassword), true);
        Dialog()->DoObjectAction(VString("bat_bAddUser"));
    };
    std::vector<std::string> before = names();
    ASSERT_NE(std::find(before.begin(), before.end(), "Ann"), before.end());

    add(" Bo ", "bo-secret");
    const int32_t bo = fSecurity->FindUserByName(VString("Bo"));
    ASSERT_NE(bo, 0) << message();
    EXPECT_EQ(message(), "");
    std::vector<std::string> after = names();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_NE(std::find(after.begin(), after.end(), "Bo"), after.end());
    VString kept;
    (void)Dialog()->GetString(VString("bat_vPassword"), kept);
    EXPECT_TRUE(kept.IsEmpty()) << "the password stayed in the form";
    VRefPtr<VSecurityToken> token = AdoptRef(fSecurity->RetainToken(bo, VString("bo-secret"), false));
    EXPECT_TRUE(token) << "the password typed does not log Bo in";

    struct Refusal {
        const char* fName;
        const char* fWhy;
    };
    for (const Refusal& refusal :
         {Refusal{"Ann", "already taken"}, Refusal{"bo", "already taken"}, Refusal{"  ", "name first"}}) {
        const int32_t count = fSecurity->GetUsersCount();
        add(refusal.fName, "x");
        EXPECT_NE(message().find(refusal.fWhy), std::string::npos) << refusal.fName << ": " << message();
        EXPECT_EQ(fSecurity->GetUsersCount(), count) << refusal.fName;
        VString name;
        (void)Dialog()->GetString(VString("bat_vName"), name);
        EXPECT_EQ(name.ToStdString(), refusal.fName) << "the refused name is left to correct";
    }
    CloseToolKit();

    // Held elsewhere, the page is read-only and adds nobody.
    VRefPtr<V8ZUserLock> held =
        AdoptRef(fHost->GetUserLockManager()->AcquireUsersGroups(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(Open(kToolKitPage_Users), kToolKitPage_Users);
    add("Cy", "");
    EXPECT_EQ(fSecurity->FindUserByName(VString("Cy")), 0);
    EXPECT_NE(message().find("read-only"), std::string::npos) << message();
    CloseToolKit();
}

}   // namespace
}   // namespace ovak
