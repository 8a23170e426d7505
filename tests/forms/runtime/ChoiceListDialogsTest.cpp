// The choice list dialogs of data entry over a project's lists file and the
// shipped built-in dialogs: picking from "GetEnumList", and editing an
// editable list in "ModifyEnumList" (append, insert, sort, delete, typed
// texts) saved back into the file; a read-only design, a lock another
// editor holds and a cancelled edit save nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/VDesignLists.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VWindow.h"
#include "tests/forms/runtime/ChoiceListPresenter.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

class ChoiceListDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "enumdialogs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        std::filesystem::create_directories(fRoot + "/P/Sources");
        std::ofstream(fRoot + "/P/P.8ZProject") << "{}";
        std::ofstream(fRoot + "/P/Sources/lists.json")
            << R"({"Letters": {"editable": true, "items": [{"text": "b", "ref": 2}, {"text": "a", "ref": 1}]},
                  "Fixed": ["x", "y"], "Empty": {"editable": true, "items": []}})";
        VFile project(VFilePath(VString((fRoot + "/P/P.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase._Init_Project(&project));
        LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
        fLists = AdoptRef(VEnumManager::RetainManager(&fDatabase));
        ASSERT_TRUE(fLists);
        VRefPtr<VFolder> resources =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
    }
    void TearDown() override
    {
        gDatabase_dial8z = fPreviousDialogs;
        fLists = nullptr;
        DropDesignLists(&fDatabase);
        std::filesystem::remove_all(fRoot);
    }
    int Number(const char* inName)
    {
        int number = 0;
        EXPECT_TRUE(fLists->FindByName(VString(inName), &number)) << inName;
        return number;
    }
    // What the lists file holds for a list, as Python's JSON reader reads it.
    std::string Saved(const char* inName)
    {
        const std::string command = "python3 -c \"import json,sys; l=json.load(open(sys.argv[1]))[sys.argv[2]]; "
                                    "print(' '.join(i['text'] if isinstance(i, dict) else i for i in "
                                    "(l['items'] if isinstance(l, dict) else l)))\" '" +
                                    fRoot + "/P/Sources/lists.json' " + inName + " 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[1024];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            (void)::pclose(pipe);
        }
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    bool Show(const char* inName, VString& outText, int32_t& outRef)
    {
        return fLists->DisplayEnumContent(VWindow(), Number(inName), outText, outRef);
    }

    std::string fRoot;
    V8ZDatabase fDatabase;
    VRefPtr<VEnumManager> fLists;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
};

// The pick dialog: a double click picks the entry at once; accepting with
// nothing selected picks an empty text; cancelling picks nothing. A list
// that is not editable by the user offers no edit.
TEST_F(ChoiceListDialogsTest, ThePickDialogGivesTheChosenEntry)
{
    struct Case {
        const char* list;
        std::function<void(ovak_test::EnumDialogsPresenter&)> play;
        bool chosen;
        std::string text;
        int32_t ref;
        std::string shown;
    } cases[] = {
        {"Letters", [](auto& p) { p.DoubleClick(2); }, true, "a", 1, "GetEnumList|b|a"},
        {"Letters", [](auto& p) { p.Click("bOK"); }, true, "", 0, "GetEnumList|b|a"},
        {"Letters", [](auto& p) { p.Click("bCancel"); }, false, "", 0, "GetEnumList|b|a"},
        {"Fixed", [](auto& p) { p.DoubleClick(1); }, true, "x", 0, "GetEnumList|x|y|bModify disabled"},
    };
    for (const Case& c : cases) {
        ovak_test::EnumDialogsPresenter presenter;
        c.play(presenter);
        VString text("old");
        int32_t ref = 0;
        EXPECT_EQ(Show(c.list, text, ref), c.chosen) << c.shown;
        EXPECT_EQ(text.ToStdString(), c.text) << c.shown;
        EXPECT_EQ(ref, c.ref) << c.shown;
        EXPECT_EQ(presenter.fShown, std::vector<std::string>{c.shown});
    }
}

// The edit dialog appends, inserts, sorts and deletes entries, takes the
// texts typed into them, and saves the list back into the lists file when
// accepted; the text is the selected entry's and the reference -1.
TEST_F(ChoiceListDialogsTest, TheEditDialogChangesTheListAndSavesIt)
{
    ovak_test::EnumDialogsPresenter presenter;
    presenter.Click("bModify");
    presenter.Click("bAppend");                   // b a <new>
    presenter.TypeThenClick("d", "MyEnumList");   // b a d
    presenter.Select(1);
    presenter.Click("bInsert");              // <new> b a d
    presenter.TypeThenClick("c", "bSort");   // a b c d
    presenter.Select(2);
    presenter.Click("bDelete");   // a c d
    presenter.Select(2);
    presenter.Click("bOk");
    VString text;
    int32_t ref = 0;
    EXPECT_TRUE(Show("Letters", text, ref));
    EXPECT_EQ(text.ToStdString(), "c");
    EXPECT_EQ(ref, -1) << "entries made by the dialog have no reference";
    EXPECT_EQ(presenter.fShown, (std::vector<std::string>{"GetEnumList|b|a", "ModifyEnumList|b|a"}));
    EXPECT_EQ(Saved("Letters"), "a c d");
    VRefPtr<VTree> list = AdoptRef(fLists->CreateVTreeFromEnum(Number("Letters")));
    ASSERT_EQ(list->GetChildCount(), 3u);
    EXPECT_EQ(list->GetChildAt(0)->GetTreeItemRef(), 1) << "an entry the list had keeps its reference";
    EXPECT_EQ(list->GetChildAt(1)->GetTreeItemRef(), -1);
    EXPECT_TRUE(list->GetChildAt(1)->fEditable);
}

// An empty list opens the edit dialog with one new selected entry; a
// cancelled edit saves nothing but gives that entry's text.
TEST_F(ChoiceListDialogsTest, ACancelledEditSavesNothing)
{
    ovak_test::EnumDialogsPresenter presenter;
    presenter.Click("bModify");
    presenter.TypeThenClick("new", "bCancel");
    VString text;
    int32_t ref = 0;
    EXPECT_FALSE(Show("Empty", text, ref));
    EXPECT_EQ(text.ToStdString(), "new");
    EXPECT_EQ(ref, -1);
    EXPECT_EQ(presenter.fShown, (std::vector<std::string>{"GetEnumList", "ModifyEnumList|"}));
    EXPECT_EQ(Saved("Empty"), "");
}

// A read-only design cannot accept the edit; a lock that another editor
// holds ends the call before the edit dialog shows. Neither saves.
TEST_F(ChoiceListDialogsTest, WithoutTheRightOrTheLockNothingIsSaved)
{
    {
        fDatabase.SetStructureWritable(false);
        ovak_test::EnumDialogsPresenter presenter;
        presenter.Click("bModify");
        presenter.Click("bAppend");
        presenter.Click("bOk");   // disabled: nothing happens, then the dialog is cancelled
        VString text;
        int32_t ref = 0;
        EXPECT_FALSE(Show("Letters", text, ref));
        EXPECT_EQ(presenter.fShown, (std::vector<std::string>{"GetEnumList|b|a", "ModifyEnumList|b|a|bOk disabled"}));
        fDatabase.SetStructureWritable(true);
    }
    {
        VRefPtr<V8ZUserLock> other = AdoptRef(fDatabase.GetUserLockManager()->AcquireEnumerations(0, nullptr));
        ASSERT_TRUE(other);
        ovak_test::EnumDialogsPresenter presenter;
        presenter.Select(1);
        presenter.Click("bModify");
        VString text;
        int32_t ref = 0;
        EXPECT_FALSE(Show("Letters", text, ref));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(ref, -1);
        EXPECT_EQ(presenter.fShown, (std::vector<std::string>{"GetEnumList|b|a"}));
    }
    EXPECT_EQ(Saved("Letters"), "b a");
}

}   // namespace
