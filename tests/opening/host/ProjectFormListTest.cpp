// The form lists of a project, headless on a fixture project of plain
// folders: forms of the forms folder and of the trash, numbered by the
// process-wide counter in name order; a live form wins over a trashed one of
// the same name; renaming and trashing move the form's folder with reserved
// characters encoded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VFile.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

class ProjectFormListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "ovak-formlist-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl;
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot / "home/config").c_str(), 1);
        fs::create_directories(fRoot / "Project");
        std::ofstream(fRoot / "Project/Base.8ZProject") << "{}";
        // Folder names as they are stored: "A%3AB" is the form "A:B".
        for (const char* name : {"Beta", "Alpha", "A%3AB"})
            Form("Project/Sources/Forms", name);
        fs::create_directories(fRoot / "Project/Sources/Forms/NoFile");   // not a form
        std::ofstream(fRoot / "Project/Sources/Forms/NoFile/method.8zm") << "";
        for (const char* name : {"Gamma", "Alpha"})
            Form("Project/Trash/Forms", name);
        Form("Project/Sources/TableForms/2", "Card");
        fDatabase = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((fRoot / "Project/Base.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
    }
    void TearDown() override
    {
        fDatabase = nullptr;
        fs::remove_all(fRoot);
    }
    void Form(const char* inFolder, const char* inName)
    {
        fs::create_directories(fRoot / inFolder / inName);
        std::ofstream(fRoot / inFolder / inName / "form.8ZForm") << "{}";
    }
    static std::vector<std::string> Names(const VFormList_json& inList, uint32_t inFlags)
    {
        std::vector<VFormInfoMinimal> infos;
        inList.GetFormInfos(infos, inFlags);
        std::vector<std::string> names;
        for (const VFormInfoMinimal& info : infos)
            names.push_back(info.fName.ToStdString());
        return names;
    }
    fs::path fRoot;
    VRefPtr<V8ZDatabase> fDatabase;
};

TEST_F(ProjectFormListTest, FormsOfTheFoldersAndOfTheTrash)
{
    std::unique_ptr<VFormList_json> list(VFormList_json::Create(fDatabase.Get(), 0));
    // Folder names sorted before numbering, the trash after the forms.
    EXPECT_EQ(Names(*list, kFormInfos_WithTrashed),
              (std::vector<std::string>{"A:B", "Alpha", "Beta", "Alpha", "Gamma"}));
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(Names(*list, 0), (std::vector<std::string>{"A:B", "Alpha", "Beta"}));
    const int32_t first = list->GetFormIDFromName(VString("A:B"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(list->GetFormIDFromName(VString("Beta")), first + 2);
    // The live form of a name wins over the trashed one, whatever the order.
    EXPECT_EQ(list->GetFormIDFromName(VString("alpha")), first + 1);
    EXPECT_FALSE(list->IsFormTrashed(first + 1));
    std::vector<int32_t> trashed;
    list->GetTrashedForms(trashed);
    EXPECT_EQ(trashed, (std::vector<int32_t>{first + 3, first + 4}));
    EXPECT_TRUE(list->IsFormTrashed(first + 4));
    EXPECT_EQ(list->GetFormIDFromName(VString("Gamma")), first + 4);
    EXPECT_EQ(list->GetFormIDFromName(VString("NoFile")), 0);
    EXPECT_FALSE(list->FormExists(VString("NoFile")));
    VString name;
    EXPECT_TRUE(list->GetFormNameFromID(first + 3, name));
    EXPECT_EQ(name.ToStdString(), "Alpha");
    EXPECT_FALSE(list->GetFormNameFromID(first + 5, name));
    EXPECT_TRUE(name.IsEmpty());

    // Lists of one process share the counter: no number comes twice.
    std::unique_ptr<VFormList_json> table(VFormList_json::Create(fDatabase.Get(), 2));
    EXPECT_EQ(table->GetFormIDFromName(VString("Card")), first + 5);
    std::unique_ptr<VFormList_json> again(VFormList_json::Create(fDatabase.Get(), 0));
    EXPECT_EQ(again->GetFormIDFromName(VString("A:B")), first + 6);
    std::unique_ptr<VFormList_json> none(VFormList_json::Create(fDatabase.Get(), 7));
    EXPECT_EQ(none->GetCount(), 0);
}

TEST_F(ProjectFormListTest, RenamingAndTrashingMoveTheFolder)
{
    std::unique_ptr<VFormList_json> list(VFormList_json::Create(fDatabase.Get(), 0));
    const int32_t beta = list->GetFormIDFromName(VString("Beta"));
    ASSERT_GT(beta, 0);
    EXPECT_FALSE(list->SetFormName(beta, VString("Beta"), nullptr)) << "its current name";
    EXPECT_FALSE(list->SetFormName(beta, VString("Alpha"), nullptr)) << "another form's folder";
    EXPECT_TRUE(fs::exists(fRoot / "Project/Sources/Forms/Beta/form.8ZForm"));

    ASSERT_TRUE(list->SetFormName(beta, VString("B/e?ta"), nullptr));
    EXPECT_FALSE(fs::exists(fRoot / "Project/Sources/Forms/Beta"));
    EXPECT_TRUE(fs::exists(fRoot / "Project/Sources/Forms/B%2Fe%3Fta/form.8ZForm"));
    EXPECT_EQ(list->GetFormIDFromName(VString("B/e?ta")), beta);
    EXPECT_EQ(list->GetFormIDFromName(VString("Beta")), 0);

    ASSERT_TRUE(list->SetFormTrashed(beta, VString("B/e?ta"), true, nullptr));
    EXPECT_TRUE(fs::exists(fRoot / "Project/Trash/Forms/B%2Fe%3Fta/form.8ZForm"));
    EXPECT_TRUE(list->IsFormTrashed(beta));
    EXPECT_EQ(Names(*list, 0), (std::vector<std::string>{"A:B", "Alpha"}));

    // A list made again finds the name with its reserved characters.
    std::unique_ptr<VFormList_json> again(VFormList_json::Create(fDatabase.Get(), 0));
    const int32_t found = again->GetFormIDFromName(VString("B/e?ta"));
    EXPECT_GT(found, 0);
    EXPECT_TRUE(again->IsFormTrashed(found));

    int32_t added = -1;
    ASSERT_TRUE(list->AddForm(VString("Delta"), 2, &added, nullptr));
    EXPECT_GT(added, found);
    EXPECT_EQ(list->GetFormIDFromName(VString("Delta")), added);
    std::vector<VFormInfoMinimal> infos;
    list->GetFormInfos(infos, 0);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().fKind, 2);
    EXPECT_FALSE(list->AddForm(VString("delta"), 0, &added, nullptr));
    EXPECT_EQ(added, 0);
}

}   // namespace

// Another program changed the forms folder: a folder with a form file
// joins under a new number, a form whose folder went leaves, and the other
// forms, the trashed ones and a folder without form file stay as they were.
TEST_F(ProjectFormListTest, FollowingTheFolderTakesFormsAddedAndRemovedOutside)
{
    std::unique_ptr<VFormList_json> list(VFormList_json::Create(fDatabase.Get(), 0));
    const int32_t alpha = list->GetFormIDFromName(VString("Alpha"));
    const int32_t beta = list->GetFormIDFromName(VString("Beta"));
    ASSERT_GT(beta, 0);
    EXPECT_TRUE(list->FollowFolder().empty()) << "nothing changed";
    fs::remove_all(fRoot / "Project/Sources/Forms/Beta");
    Form("Project/Sources/Forms", "D%3AE");
    const std::vector<int32_t> changed = list->FollowFolder();
    const int32_t added = list->GetFormIDFromName(VString("D:E"));
    ASSERT_GT(added, beta);
    EXPECT_EQ(changed, (std::vector<int32_t>{beta, added}));
    EXPECT_EQ(list->GetFormIDFromName(VString("Beta")), 0);
    EXPECT_EQ(list->GetFormIDFromName(VString("Alpha")), alpha);
    EXPECT_EQ(Names(*list, kFormInfos_WithTrashed),
              (std::vector<std::string>{"A:B", "Alpha", "Alpha", "Gamma", "D:E"}));
    EXPECT_FALSE(list->FormExists(VString("NoFile")));
    EXPECT_TRUE(list->FollowFolder().empty()) << "followed already";
}
