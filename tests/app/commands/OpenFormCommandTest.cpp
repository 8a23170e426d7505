// The Design command "Open Form" (OPFM): the file the user picks (scripted
// here) opens in a project form editor window, once (shown by the editor's
// language process, which runs the command); a cancelled choice
// opens nothing, and a file that is no form shows an alert. In a binary
// database the form is chosen from its form list and opens in the binary
// form editor's window, whose changes are in the database once it closes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/commands/detail/V8ZAppCommandHost.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VFormFileOpening.h"
#include "formeditor/layout/LayoutEditor.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/formeditor/support/EditorWindowsRouter.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/VGuiDriver.h"
#include "forms/records/VFormInfo.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {
const auto* sOpenFormProcesses = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);
}   // namespace

TEST(OpenFormCommand, TheChosenFormOpensInItsEditorWindowOnce)
{
    (void)VI_Manager::Init();
    std::string pattern = (fs::temp_directory_path() / "openformXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path form = fs::path(pattern) / "F" / "form.8ZForm";
    fs::create_directories(form.parent_path());
    std::ofstream(form) << R"({"pages":[null,{"objects":{"B":{"type":"button","left":10,"top":10}}}]})";
    std::ofstream(fs::path(pattern) / "notes.txt") << "not a form";
    VFormEditorDialogDelegate_JSONForm::Install();
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    const VString path(form.string().c_str());
    {
        formtest::EditorProcess process;
        ASSERT_TRUE(process.IsStarted());
        auto command = [&] {
            bool done = false;
            EXPECT_TRUE(process.Run([&] { done = V8ZAppCommandHost::OpenProjectFormInEditor(nullptr); }));
            return done;
        };

        auto& answers = VScriptedAnswers::Get();
        answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kFileOpen));
        EXPECT_TRUE(command());
        EXPECT_TRUE(VFormEditorMgr_JSON::Get()->GetEditors().empty());

        for (int i = 0; i < 2; ++i) {
            answers.Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, path));
            EXPECT_TRUE(command());
            EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetEditors().size(), 1u);
        }
        EXPECT_NE(VFormEditorMgr_JSON::Get()->FindDelegate(VFilePath(path)), nullptr);

        answers.Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen,
                                           VString((fs::path(pattern) / "notes.txt").string().c_str())));
        answers.Push(VScriptedAnswer::Button(0));   // the alert
        EXPECT_TRUE(command());
        EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetEditors().size(), 1u);
        // A form file that does not parse opens nothing: the alert names
        // the file and says where its text goes wrong.
        const fs::path broken = fs::path(pattern) / "Broken" / "form.8ZForm";
        fs::create_directories(broken.parent_path());
        std::ofstream(broken) << "{\"pages\": [null,\n  {\"objects\": }]}";
        answers.Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, VString(broken.string().c_str())));
        answers.Push(VScriptedAnswer::Button(0));
        EXPECT_TRUE(command());
        EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetEditors().size(), 1u);
        VScriptedQuestion told;
        ASSERT_TRUE(answers.GetLastQuestion(told));
        EXPECT_NE(told.fMessage.ToStdString().find(broken.string()), std::string::npos) << told.fMessage.ToStdString();
        EXPECT_NE(told.fDetail.ToStdString().find("line 2, column 15"), std::string::npos)
            << told.fDetail.ToStdString();

        EXPECT_TRUE(process.Run([] { VFormEditorMgr_JSON::CloseAllEditors(); }));
        EXPECT_TRUE(VFormEditorMgr_JSON::Get()->GetEditors().empty());
    }
    VFormEditorMgr_JSON::DeInit();
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

// What is wrong with a form file, as the alert of an opening tells it.
TEST(OpenFormCommand, AFormFileThatCannotBeEditedSaysWhy)
{
    std::string pattern = (fs::temp_directory_path() / "formproblemXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    struct Case {
        const char* fText;     // null: no file
        const char* fReason;   // empty: none
    };
    const Case cases[] = {
        {nullptr, "cannot be read"},
        {"", "line 1, column 1"},
        {"{\"pages\": [null, {}]", "line 1, column 21"},
        {"[1, 2]", "holds no form"},
        {"{\"width\": 10}", "holds no form"},
        {"{\"pages\": {}}", "holds no form"},
        {"{\"pages\": [null, {\"objects\": {}}]}", ""},
        {GetNewProjectFormText(), ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path file = fs::path(pattern) / ("f" + std::to_string(++n) + ".8ZForm");
        if (c.fText != nullptr)
            std::ofstream(file) << c.fText;
        VString reason;
        const bool problem = GetFormFileProblem(VFilePath(VString(file.string().c_str())), reason);
        EXPECT_EQ(problem, *c.fReason != 0) << n;
        EXPECT_NE(reason.ToStdString().find(c.fReason), std::string::npos) << n << ": " << reason.ToStdString();
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

TEST(OpenFormCommand, ABinaryDatabasesFormChosenFromItsListOpensInTheBinaryEditor)
{
    (void)VI_Manager::Init();
    formtest::BinaryFormDatabase base("openbinaryform");
    ASSERT_TRUE(base.IsOpen());
    (void)base.AddForm("Alpha", Rect{0, 0, 0, 0});
    const int32_t entry = base.AddForm("Entry", Rect{40, 50, 90, 150});
    (void)base.AddForm("Closed", Rect{40, 50, 90, 150}, 0, 5);
    V8ZDatabase* database = base.GetDatabase();
    VFormEditorMgr_IFF::Install();
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    auto& answers = VScriptedAnswers::Get();
    // The window opens on the editor's process, where the command runs.
    formtest::EditorProcess process;
    ASSERT_TRUE(process.IsStarted());
    ASSERT_TRUE(process.Run([&] {
        // No choice in the pop-up of the forms opens nothing.
        answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
        EXPECT_TRUE(V8ZAppCommandHost::OpenProjectFormInEditor(database));
        EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());

        // The form chosen by its name opens once, titled with it.
        for (int i = 0; i < 2; ++i) {
            answers.Push(VScriptedAnswer::MenuItemTitled(VString("Entry")));
            EXPECT_TRUE(V8ZAppCommandHost::OpenProjectFormInEditor(database));
            EXPECT_EQ(VFormEditorMgr_IFF::Get()->GetEditors().size(), 1u);
        }
        auto* window =
            dynamic_cast<VFormEditorDialogDelegate_IFF*>(VFormEditorMgr_IFF::Get()->FindEditor(database, entry));
        ASSERT_NE(window, nullptr);
        // Titled as every form editor's window is.
        VString title;
        VFormInfo::GetWindowTitle(nullptr, VString("Entry"), title, false);
        EXPECT_EQ(window->GetWindow().GetTitle().ToStdString(), title.ToStdString());

        // The rectangle dragged 40 pixels right through the window's events.
        VGuiDriver driver;
        Point at{75, 100};
        window->GetLayoutEditor()->FormToScreen(&at);
        const VPoint from = window->ViewToWindow(at);
        EXPECT_TRUE(driver.Drag(window->GetWindow(), from, VPoint{from.x + 40, from.y}));
        formtest::EditorProcess::ServeEvents();
        EXPECT_EQ(window->GetDocument()->GetFirstObject(1)->GetBounds().left, 90);

        VFormEditorMgr_JSON::CloseAllEditors();
        EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());

        // A form of a group the user is not in opens nothing, with the one
        // alert that says so.
        // The editor's alert is a built-in dialog, the command's own a
        // platform alert: the scripted user reads both kinds.
        SetUserInGroupCheck([](int32_t inGroup, VSecurityToken*) { return inGroup == 0; });
        {
            ApplicationStrings strings;
            dialogtest::ScriptedUser user;
            EditorWindowsRouter router(process.GetPresenter(), user);
            answers.Push(VScriptedAnswer::MenuItemTitled(VString("Closed")));
            answers.Push(VScriptedAnswer::Button(0));   // an alert of the command, if one came
            EXPECT_TRUE(V8ZAppCommandHost::OpenProjectFormInEditor(database));
            EXPECT_TRUE(VFormEditorMgr_IFF::Get()->GetEditors().empty());
            EXPECT_EQ(user.fAlerts, std::vector<std::string>{"You are not allowed to modify this form."});
            size_t commandAlerts = 0;
            for (const VScriptedQuestion& question : answers.GetQuestions())
                commandAlerts += question.fKind == EQuestionKind::kAlert;
            EXPECT_EQ(commandAlerts, 0u);
        }
        SetUserInGroupCheck(nullptr);
    }));
    ASSERT_TRUE(process.Stop());
    VFormEditorMgr_JSON::DeInit();
    EXPECT_EQ(base.StoredFirstBounds(entry).left, 90) << "the database holds the moved rectangle";
    answers.Reset();
}
