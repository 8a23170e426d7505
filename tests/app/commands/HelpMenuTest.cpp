// The Help menu's help files: one item per folder, the page beside the
// database before the one in its Resources folder, separators only after
// groups that added something, and opening (logged when headless).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/commands/detail/V8ZHelpMenuManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/mac/ShellServices.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Each test works in its own temporary folder. The files in it hold a single character, so results
// can rest only on their names and places.
class HelpMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, and fDir is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "appcmds_help_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override { fs::remove_all(fDir); }
    void Touch(const fs::path& inRelative)
    {
        // An output stream does not create missing folders, so the parents come first. Folders
        // that already exist are accepted, which lets several calls share one.
        fs::create_directories((fDir / inRelative).parent_path());
        std::ofstream(fDir / inRelative) << "x";
    }
    VFilePath Path(const fs::path& inRelative) { return VFilePath(VString((fDir / inRelative).string().c_str())); }
    // Flattens the list to one string, each entry closed by "|" and a separator written as "--",
    // so a single comparison checks order, count and separators together.
    std::string Labels(const V8ZHelpMenuManager& inManager)
    {
        std::string out;
        for (const auto& item : inManager.GetItems())
            out += (item.fKind == V8ZHelpMenuManager::kSeparator ? std::string("--") : item.fLabel.ToStdString()) + "|";
        return out;
    }
    fs::path fDir;
};

}  // namespace

TEST_F(HelpMenuTest, PluginBundleGivesOneItemPerFolder)
{
    Touch("Plug/Contents/Resources/Guide.html");
    Touch("Plug/Contents/Resources/Notes.htm");
    Touch("Plug/Contents/Resources/readme.txt");
    Touch("Plug/Contents/MacOS/Tool.hlp");
    VHelpDatabaseInfo db;
    db.fName = VString("Sales.8ZB");
    db.fStructureFile = Path("Base/Sales.8ZB");
    // "Missing" is never created on disk, and neither is anything under Base: both a plug-in
    // without a folder and a database without a page must add no item.
    db.fPlugins = {Path("Plug"), Path("Missing")};
    std::unique_ptr<V8ZHelpMenuManager> manager(V8ZHelpMenuManager::Create(&db));
    // Guide.html and Notes.htm share a folder and yield one item, Guide; readme.txt yields none;
    // Tool.hlp sits in another folder and yields the second. The separator closes the plug-in
    // group even though no database page follows it.
    EXPECT_EQ(Labels(*manager), "Guide|Tool|--|");
    EXPECT_EQ(manager->GetItems()[1].fType, V8ZHelpMenuManager::kTypeSystemHelp);
}

TEST_F(HelpMenuTest, DatabasePageBesideStructureBeforeResources)
{
    Touch("Base/Sales.8ZB");
    Touch("Base/Resources/Sales.html");
    Touch("Comp/Tools.8ZB");
    Touch("Comp/Resources/Tools.htm");
    VHelpDatabaseInfo component;
    component.fName = VString("Tools.8ZB");
    component.fStructureFile = Path("Comp/Tools.8ZB");
    VHelpDatabaseInfo db;
    db.fName = VString("Sales.8ZB");
    db.fStructureFile = Path("Base/Sales.8ZB");
    db.fComponents = {component};

    // Only the Resources page: it is used.
    std::unique_ptr<V8ZHelpMenuManager> m1(V8ZHelpMenuManager::Create(&db));
    // A fatal check, because the next lines index into the list. The three entries are the
    // component's page, the separator and the database's page.
    ASSERT_EQ(m1->GetItems().size(), 3u);
    EXPECT_EQ(m1->GetItems()[0].fLabel.ToStdString(), "Tools");
    EXPECT_EQ(m1->GetItems()[1].fKind, V8ZHelpMenuManager::kSeparator);
    EXPECT_EQ(m1->GetItems()[2].fPath.GetPath().ToStdString(), (fDir / "Base/Resources/Sales.html").string());

    // A page beside the structure file wins; without components no separator.
    Touch("Base/Sales.htm");
    // Dropping the component takes away both its page and the separator, so the count falls from 3
    // to 1. A new manager is created because m1 was built before Sales.htm existed.
    db.fComponents.clear();
    std::unique_ptr<V8ZHelpMenuManager> m2(V8ZHelpMenuManager::Create(&db));
    ASSERT_EQ(m2->GetItems().size(), 1u);
    // Resources/Sales.html is still on disk, so only the full path tells which of the two pages
    // was chosen.
    EXPECT_EQ(m2->GetItems()[0].fPath.GetPath().ToStdString(), (fDir / "Base/Sales.htm").string());
    EXPECT_EQ(m2->GetItems()[0].fType, V8ZHelpMenuManager::kTypeHTML);

    // A project's page is named after the project in its package folder.
    Touch("Pkg/Shop.html");
    VHelpDatabaseInfo project;
    project.fName = VString("Shop.8zproject");
    project.fIsProject = true;
    // No structure file is set for a project: the package folder and the name without its
    // extension, Shop, are enough to find Shop.html.
    project.fPackageFolder = Path("Pkg");
    std::unique_ptr<V8ZHelpMenuManager> m3(V8ZHelpMenuManager::Create(&project));
    ASSERT_EQ(m3->GetItems().size(), 1u);

    // A null database still yields a manager, one with an empty list, so the result can be used
    // without a null check.
    std::unique_ptr<V8ZHelpMenuManager> none(V8ZHelpMenuManager::Create(nullptr));
    EXPECT_TRUE(none->GetItems().empty());
}

TEST_F(HelpMenuTest, SubMenuAndShowingLoggedWhenHeadless)
{
    Touch("Plug/Contents/Resources/Guide.html");
    Touch("Base/Sales.html");
    VHelpDatabaseInfo db;
    db.fName = VString("Sales.8ZB");
    db.fStructureFile = Path("Base/Sales.8ZB");
    db.fPlugins = {Path("Plug")};
    std::unique_ptr<V8ZHelpMenuManager> manager(V8ZHelpMenuManager::Create(&db));
    ASSERT_EQ(manager->GetItems().size(), 3u);   // Guide, separator, database page
    VRefPtr<VMenu> menu = manager->BuildSubMenu();
    // The submenu has one entry per item in the same order, separators included, so the positions
    // passed to ShowHelpFromMenu below are indexes into GetItems.
    ASSERT_EQ(menu->GetCount(), 3u);
    EXPECT_TRUE(menu->GetItem(1)->IsSeparator());

    std::vector<std::string> opened;
    // Headless mode and the logger must both be set before the first item is shown, so that an
    // opening is recorded instead of carried out.
    ShellServices_SetHeadless(true);
    ShellServices_SetLogger([&](const VString& inText) { opened.push_back(inText.ToStdString()); });
    EXPECT_TRUE(manager->ShowHelpFromMenu(1));   // separator: nothing
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(manager->ShowHelpFromMenu(0));
    // With three entries the valid positions are 0 to 2. False means that the position does not
    // exist; a separator returns true although it opens nothing.
    EXPECT_FALSE(manager->ShowHelpFromMenu(3));
    EXPECT_FALSE(manager->ShowHelpFromMenu(-1));
    // The page is deleted after the manager has listed it, so position 2 remains valid and the
    // call still returns true.
    fs::remove(fDir / "Base/Sales.html");
    EXPECT_TRUE(manager->ShowHelpFromMenu(2));   // gone: nothing opened
    // The logger refers to the local vector, so it is removed before the function can end. This
    // comes ahead of the fatal check below, which would return early on failure.
    ShellServices_SetLogger(nullptr);
    ShellServices_SetHeadless(false);
    // Of the five calls only the one for position 0 may log anything.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("Guide.html#0"), std::string::npos);
}

TEST(HelpMenuStrings, ShippedStringsLoad)
{
    VXliffLocalizationManager* manager =
        VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
    ASSERT_NE(manager, nullptr);
    VString text;
    EXPECT_TRUE(manager->LocalizeStrSharpCode(13, 12, text));
    // The trailing space is part of the stored string, so a loader that trimmed its text would
    // fail here.
    EXPECT_EQ(text.ToStdString(), "Help for ");
    EXPECT_TRUE(manager->LocalizeStringWithKey(VString("SMBnoRecentLocalDB"), text));
    EXPECT_FALSE(text.IsEmpty());
    manager->Release();
}
