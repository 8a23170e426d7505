// The toolbox over a project folder: the users and groups page follows
// the write access of the users-and-groups file, exports the users and
// groups and imports them back; the menus page writes the project's menus
// file, which reads as JSON.
#include <sys/stat.h>

#include "ToolKitFixture.h"
#include "project/V8ZProject.h"
#include "designlists/VTreeMenu.h"
#include "tests/support/ProgramOutput.h"

namespace ovak {
namespace {

using namespace toolkit_test;

class ToolKitProjectTest : public ToolKitWindowTest {
protected:
    void SetUp() override
    {
        ToolKitWindowTest::SetUp();
        // The same host, now opened on a project folder.
        SetSecurityManager(nullptr);
        fSecurity = nullptr;
        const std::string projectFile = fDir + "/P/Project/P.8ZProject";
        VFile file(VFilePath(VString(projectFile.c_str())));
        VRefPtr<VFolder> parent = AdoptRef(file.RetainParentFolder());
        ASSERT_EQ(parent->CreateRecursive(), VE_OK);
        ASSERT_EQ(file.SetContentAsString(VString("{}")), VE_OK);
        ASSERT_TRUE(fHost->_Init_Project(&file));
        ASSERT_NE(fHost->GetProject(), nullptr);
        fHost->fProject = true;
        fSecurity = AdoptRef(new VSecurityManager(fHost.Get()));
        ASSERT_TRUE(fSecurity->BaseOpened());
        SetSecurityManager(fSecurity.Get());
    }
    std::string DirectoryPath() const { return fDir + "/P/Settings/directory.json"; }
};

// The users page is read-only while the users-and-groups file cannot be
// written, and editable otherwise; the groups page exports the project's
// users and groups (mode 0600) and imports them back, replacing the others.
TEST_F(ToolKitProjectTest, UsersAndGroupsOfAProjectAreExportedAndImported)
{
    ASSERT_NE(fSecurity->CreateUser(eSMR_Design, VString("Ann")), 0);
    fSecurity->Validate(true);
    ASSERT_TRUE(std::filesystem::exists(DirectoryPath()));
    ::chmod(DirectoryPath().c_str(), 0400);
    if (::access(DirectoryPath().c_str(), W_OK) != 0) {   // not when run as a user who writes anything
        ASSERT_EQ(Open(kToolKitPage_Users), kToolKitPage_Users);
        EXPECT_EQ(Dialog()->GetLong(VString("TB_C_USER_ReadOnly")), 1);
        CloseToolKit();
    }
    ::chmod(DirectoryPath().c_str(), 0600);
    ASSERT_EQ(Open(kToolKitPage_Groups), kToolKitPage_Groups);
    EXPECT_EQ(Dialog()->GetLong(VString("TB_C_GROUP_ReadOnly")), 0);
    auto* page = dynamic_cast<ToolKitGroups*>(ToolKit::sCurrentToolkit);
    ASSERT_NE(page, nullptr);
    const std::string exported = fDir + "/team.8UG";
    ASSERT_TRUE(page->ExportTo(VFilePath(VString((fDir + "/team").c_str()))));
    struct stat info {};
    ASSERT_EQ(::stat(exported.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_NE(fSecurity->CreateUser(eSMR_Design, VString("Bo")), 0);
    EXPECT_TRUE(page->ImportFrom(VFilePath(VString(exported.c_str()))));
    EXPECT_NE(fSecurity->FindUserByName(VString("Ann")), 0);
    EXPECT_EQ(fSecurity->FindUserByName(VString("Bo")), 0);
}

// The menus page of a project writes its menus file from the lists: the
// bar under its item's title and own number.
TEST_F(ToolKitProjectTest, TheMenusPageWritesTheProjectsMenusFile)
{
    ASSERT_EQ(Open(kToolKitPage_Menus), kToolKitPage_Menus);
    auto* page = dynamic_cast<ToolKitMenus*>(ToolKit::sCurrentToolkit);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsLocked());
    // A bar the form's code made.
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    const VString reference = registry->Command8Z_CreateMenu(VString());
    VRefPtr<VTreeMenu> bar = AdoptRef(registry->GetVTreeMenu(reference));
    VRefPtr<VTreeMenuItem> file = AdoptRef(new VTreeMenuItem(VString("File")));
    (void)bar->InsertMenuItem(0, file.Get());
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString("Main bar")));
    item->SetSubMenu(bar.Get());
    item->SetNamed("8Z_id", int64_t(1));
    (void)page->GetMenuBarTree()->InsertMenuItem(0, item.Get());
    Dialog()->SetLong(VString("bat_X_MNU_Backup"), 1);
    (void)Dialog()->DoCycle(kFormEvent_Deactivate);
    EXPECT_EQ(Dialog()->GetLong(VString("bat_X_MNU_Backup")), 0);
    VRefPtr<VFile> menus = AdoptRef(fHost->GetProject()->RetainMenusFile(eCheckNone));
    ASSERT_TRUE(menus);
    const std::string path = menus->GetPath().GetPath().ToStdString();
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::optional<std::string> checked = testsupport::ProgramOutput({"python3", "-m", "json.tool", path});
    ASSERT_TRUE(checked.has_value()) << "the menus file reads as JSON";
    EXPECT_NE(checked->find("Main bar"), std::string::npos) << *checked;
    EXPECT_NE(checked->find("File"), std::string::npos) << *checked;
}

}   // namespace
}   // namespace ovak
