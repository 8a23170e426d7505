// The reload prompt of a design file, answered by script: a filters file
// changed on disk after it was read is not overwritten silently (Yes tells
// the Design process to reload and leaves the file alone, No writes it), an
// unchanged or missing file is written without asking, and the modal and
// asynchronous prompts post the command of the answer to the process of
// their window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDBVirtualNames.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VDesignLists.h"
#include "designlists/VModalDelegate.h"
#include "designlists/VTreeMenu.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"

namespace ovak_test {
namespace {

std::atomic<int32_t> sReloadPromptDesignProcess{-1};

class ReloadPromptStrings : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int, int, VString&) const override { return false; }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        if (inKey.EqualToStringRaw(VString("Alert_Reload")))
            outText = VString("Changed outside.\rReload it?");
        else if (inKey.EqualToStringRaw(VString("Alert_Reload_title")))
            outText = VString("Reload");
        else
            return false;
        return true;
    }
};

class ReloadPromptTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        VScriptedAnswers::Get().Reset();
        fPreviousStrings = GetLocalizedStringSource();
        SetLocalizedStringSource(&fStrings);
        fDesign = StartCommandListener("Design");
        sReloadPromptDesignProcess = fDesign;
        db_SetDesignProcessNumberProc([] { return sReloadPromptDesignProcess.load(); });

        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-reloadprompt-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl + "/";
        std::filesystem::create_directories(fRoot + "Project/Sources");
        std::ofstream(fRoot + "Project/Shop.8ZProject") << "{}";
        VFile project(VFilePath(VString((fRoot + "Project/Shop.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase._Init_Project(&project));
    }
    void TearDown() override
    {
        DropDesignLists(&fDatabase);
        StopCommandListeners();
        db_SetDesignProcessNumberProc(nullptr);
        SetLocalizedStringSource(fPreviousStrings);
        VScriptedAnswers::Get().Reset();
        std::filesystem::remove_all(fRoot);
        WindowsTest::TearDown();
    }
    std::string Path() const { return fRoot + "Project/Sources/filters.json"; }
    std::string Read() const
    {
        std::ifstream in(Path());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The file as another program leaves it: new content, and a
    // modification time an hour back (as "touch -d" sets it).
    void ChangeOnDisk(const std::string& inText)
    {
        const auto before = std::filesystem::last_write_time(Path());
        std::ofstream(Path()) << inText;
        std::filesystem::last_write_time(Path(), before - std::chrono::hours(1));
    }
    VRefPtr<VFilterManager> Load(const char* inText)
    {
        std::ofstream(Path()) << inText;
        EXPECT_TRUE(ReloadFilters(&fDatabase));
        return VFilterManager::GetFilterManager(&fDatabase);
    }
    int CountReceived(int32_t inProcess, OsType inCode)
    {
        int count = 0;
        for (const V8ZCommand& command : ReceivedCommands()[inProcess])
            count += command.fCode == inCode ? 1 : 0;
        return count;
    }

    ReloadPromptStrings fStrings;
    const VLocalizedStringSource* fPreviousStrings = nullptr;
    int32_t fDesign = -1;
    std::string fRoot;
    V8ZDatabase fDatabase;
};

TEST_F(ReloadPromptTest, AChangedFiltersFileIsOfferedForReloadBeforeSaving)
{
    VRefPtr<VFilterManager> store = Load(R"({"Zip":"#####"})");
    ASSERT_TRUE(store);
    ASSERT_GT(store->AddFilter(VString("Phone"), VString("###")), 0);

    // Unchanged since it was read: written without a question.
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u);
    EXPECT_NE(Read().find("Phone"), std::string::npos);

    // Changed outside: Yes keeps the outside version and tells the Design
    // process to reload it.
    ChangeOnDisk(R"({"Outside":"1"})");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(Read(), R"({"Outside":"1"})");
    VScriptedQuestion question;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    EXPECT_EQ(question.fTitle.ToStdString(), "Reload");
    EXPECT_EQ(question.fMessage.ToStdString(), "filters.json\nChanged outside.\nReload it?");
    RunPasses(150);
    EXPECT_EQ(CountReceived(fDesign, OsType(VModalDelegate::kReloadCommand)), 1);

    // The stamp is not taken over by a refused save: the next save asks
    // again, and No writes the program's filters over the outside change.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(1));
    EXPECT_TRUE(store->Save());
    EXPECT_NE(Read().find("Phone"), std::string::npos);
    EXPECT_EQ(Read().find("Outside"), std::string::npos);
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 2u);

    // Cancel writes too; only Yes refuses.
    ChangeOnDisk(R"({"Outside":"2"})");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kAlert));
    EXPECT_TRUE(store->Save());
    EXPECT_NE(Read().find("Phone"), std::string::npos);
    RunPasses(100);
    EXPECT_EQ(CountReceived(fDesign, OsType(VModalDelegate::kReloadCommand)), 1);
}

// The choice lists and tips files ask the same before a save over a file
// changed outside: Yes leaves the outside version on disk.
TEST_F(ReloadPromptTest, ChangedListsAndTipsFilesAreNotOverwrittenWhenReloadIsChosen)
{
    const auto changeOnDisk = [](const std::string& inPath, const std::string& inText) {
        const auto before = std::filesystem::last_write_time(inPath);
        std::ofstream(inPath) << inText;
        std::filesystem::last_write_time(inPath, before - std::chrono::hours(1));
    };
    const auto read = [](const std::string& inPath) {
        std::ifstream in(inPath);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string lists = fRoot + "Project/Sources/lists.json";
    std::ofstream(lists) << R"({"Sizes":["S"]})";
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> manager = AdoptRef(VEnumManager::RetainManager(&fDatabase));
    ASSERT_TRUE(manager);
    changeOnDisk(lists, R"({"Outside":["1"]})");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    VTree list(&fDatabase);
    (void)list.NewChild(VString("x"), 0, nullptr);
    int number = 0;
    EXPECT_EQ(manager->SaveByName(&list, VString("New"), nullptr, &number), 0);
    EXPECT_EQ(read(lists), R"({"Outside":["1"]})");
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 1u);

    const std::string tips = fRoot + "Project/Sources/tips.json";
    std::ofstream(tips) << R"({"Save":"Saves"})";
    VRefPtr<VTipsManager> tipsManager = AdoptRef<VTipsManager>(new VTipsManager_json(&fDatabase));
    changeOnDisk(tips, R"({"Outside":"2"})");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_FALSE(tipsManager->SetOldTipText(1, VString("Changed"), nullptr));
    EXPECT_EQ(read(tips), R"({"Outside":"2"})");
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 2u);
}

// The menus file asks the same: Yes leaves the outside version on disk and
// the menus are not written; No writes them, and a save after the program's
// own write asks nothing.
TEST_F(ReloadPromptTest, AChangedMenusFileIsNotOverwrittenWhenReloadIsChosen)
{
    const std::string path = fRoot + "Project/Sources/menus.json";
    std::ofstream(path) << R"({"bars":[{"id":1,"name":"Main","items":[{"title":"File"}]}],"menus":[]})";
    VFile file{VFilePath(VString(path.c_str()))};
    LoadProjectDesignLists(&fDatabase, nullptr, &file);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    ASSERT_TRUE(list);
    std::vector<VRefPtr<VTreeMenu>> bars;
    for (const VString& reference : list->GetMenuBarReferences())
        bars.push_back(AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference)));
    ASSERT_EQ(bars.size(), 1u);
    const auto read = [&] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto changeOnDisk = [&](const std::string& inText) {
        const auto before = std::filesystem::last_write_time(path);
        std::ofstream(path) << inText;
        std::filesystem::last_write_time(path, before - std::chrono::hours(1));
    };

    changeOnDisk(R"({"bars":[],"menus":[]})");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_FALSE(list->SaveToJSON(bars, {}));
    EXPECT_EQ(read(), R"({"bars":[],"menus":[]})");
    RunPasses(100);
    EXPECT_EQ(CountReceived(fDesign, OsType(VModalDelegate::kReloadCommand)), 1);

    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(1));
    EXPECT_TRUE(list->SaveToJSON(bars, {}));
    EXPECT_NE(read().find("Main"), std::string::npos);
    EXPECT_TRUE(list->SaveToJSON(bars, {}));
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 2u);
}

TEST_F(ReloadPromptTest, AFileWrittenByAnotherProcessIsNotOverwrittenSilently)
{
    VRefPtr<VFilterManager> store = Load(R"({"Zip":"#####"})");
    ASSERT_TRUE(store);
    const auto before = std::filesystem::last_write_time(Path());
    // Another program writes the file; its time moves on. Its path is made
    // before the fork: the child of a program with threads makes system
    // calls only.
    const std::string path = Path();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        const char text[] = R"({"Other":"9"})";
        const bool wrote = fd >= 0 && ::write(fd, text, sizeof text - 1) == ssize_t(sizeof text - 1);
        ::_exit(wrote ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Times are compared to the millisecond: a write within the same one
    // as the read is moved on, as a later write would be.
    if (std::chrono::abs(std::filesystem::last_write_time(Path()) - before) < std::chrono::milliseconds(1))
        std::filesystem::last_write_time(Path(), before + std::chrono::seconds(2));

    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(Read(), R"({"Other":"9"})");

    // The reload reads the other program's version; saving it asks nothing.
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    store = VFilterManager::GetFilterManager(&fDatabase);
    VString value;
    EXPECT_TRUE(store->GetFilterValue(VString("Other"), value));
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 1u);
}

TEST_F(ReloadPromptTest, PromptsPostTheCommandOfTheAnswerToTheirWindow)
{
    const int32_t owner = StartCommandListener("editor");
    VWindow window = Open(kWindowLevel_Document, true, owner);
    std::ofstream(Path()) << "{}";
    VFile file{VFilePath(VString(Path().c_str()))};
    VModalDelegate delegate;
    delegate.SetParentWindow(window);
    delegate.UpdateTimeStamp(&file);
    EXPECT_FALSE(delegate.HasTimeStampChanged(&file));
    EXPECT_TRUE(delegate.CanOverwriteFile(&file)) << "unchanged";
    const OsType revert = FourCC("REVT");
    const OsType save = FourCC("SAVE");

    // Unchanged and not forced: nothing asked, the answer untouched.
    int32_t answer = 7;
    EXPECT_FALSE(delegate.OpenYesNoCancelModalForReload(&file, answer, revert, save, -1, false));
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u);

    struct Case {
        int32_t button;   // -1: cancelled
        int32_t answer;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{-1, 2}}) {
        VScriptedAnswers::Get().Push(c.button < 0 ? VScriptedAnswer::Cancel(EQuestionKind::kAlert)
                                                  : VScriptedAnswer::Button(c.button));
        EXPECT_FALSE(delegate.OpenYesNoCancelModalForReload(&file, answer, revert, save, -1, true));
        EXPECT_EQ(answer, c.answer);
    }
    // The asynchronous alert: its completion posts the command and lets the
    // next prompt ask again.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(1));
    EXPECT_FALSE(delegate.OpenYesNoCancelAsynchronousModalForReload(&file, revert, save, -1, true));
    EXPECT_FALSE(delegate.IsAlertPending());
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_FALSE(delegate.OpenYesNoCancelAsynchronousModalForReload(&file, revert, save, -1, true));
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 5u);
    RunPasses(200);
    EXPECT_EQ(CountReceived(owner, revert), 2);
    EXPECT_EQ(CountReceived(owner, save), 2);
    EXPECT_EQ(ReceivedCommands()[owner].size(), 4u) << "cancel posts nothing";
    for (const V8ZCommand& command : ReceivedCommands()[owner])
        EXPECT_EQ(command.fWindow, Get8ZWindowID(window));

    // Without localized texts nothing is asked; a changed file may then be
    // written, since no Yes was given.
    SetLocalizedStringSource(nullptr);
    answer = 7;
    EXPECT_FALSE(delegate.OpenYesNoCancelModalForReload(&file, answer, revert, save, -1, true));
    EXPECT_EQ(answer, 7);
    std::filesystem::last_write_time(Path(), std::filesystem::last_write_time(Path()) - std::chrono::hours(1));
    ASSERT_TRUE(delegate.HasTimeStampChanged(&file));
    EXPECT_TRUE(delegate.CanOverwriteFile(&file));
    SetLocalizedStringSource(&fStrings);

    // A file that went away may be written without asking.
    std::filesystem::remove(Path());
    EXPECT_TRUE(delegate.CanOverwriteFile(&file));
    EXPECT_TRUE(delegate.CanOverwriteFile(nullptr));
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 5u);
}

}   // namespace
}   // namespace ovak_test
