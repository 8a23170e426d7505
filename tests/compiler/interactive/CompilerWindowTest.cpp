// The compiler window on its built-in form, driven through the dialog with
// the scripted library compiling on the compile task: the running button
// and its stop title, the counts, the thermometer and the result texts
// follow the task; the message window leads to the compiler window; a
// double-clicked error without method tells the user so.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "compiler/ACompiler.h"
#include "compiler/detail/ACompilerTask.h"
#include "compiler/ACompilerWindow.h"
#include "compiler/VCompilerLibrary.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindow.h"
#include "platform/ipc/VTask.h"
#include "tests/compiler/support/CompilerBundle.h"
#include "tests/support/ApplicationStrings.h"

namespace {

using ovak::VString;
using ovak::VTask;
using ovak::VTaskMgr;

// Opens windows without a screen; alerts are written down.
class WindowPresenter : public I8ZDialogPresenter {
public:
    WindowPresenter() : fPrevious(Current()) { Current() = this; }
    ~WindowPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, ovak::VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override
    {
        fAlerts.push_back(inText.ToStdString());
        return true;
    }
    bool OpenWindow(V8ZDialog*) override { return true; }
    I8ZDialogPresenter* fPrevious;
    std::vector<std::string> fAlerts;
};

bool cwt_Until(const std::function<bool()>& inDone)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (!inDone()) {
        if (VTaskMgr::GetMilliseconds() > deadline)
            return false;
        VTask::Sleep(5);
    }
    return true;
}

class CompilerWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        fBundle = std::make_unique<compiler_test::CompilerBundle>("compiler_window");
        ovak::VFile file{ovak::VFilePath(VString(fBundle->ProjectFile().string()))};
        fLibrary = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, false));
        ASSERT_NE(fLibrary, nullptr);
        ovak::VRefPtr<ovak::VFolder> resources = ovak::AdoptRef(
            new ovak::VFolder(ovak::VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fBase = ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr, VString()));
        ASSERT_NE(fBase, nullptr);
    }
    void TearDown() override
    {
        // A shown dialog holds itself until it closes.
        if (fDialog)
            fDialog->Close(false);
        fDialog = nullptr;
        fCompiler = nullptr;
        fBase = nullptr;
        fLibrary = nullptr;
        fBundle.reset();
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    // The compiler with its task and its window open.
    void Open(const compiler_test::json& inScript)
    {
        fBundle->Script(inScript);
        fCompiler = ovak::AdoptRef(ACompiler::Create(fLibrary.Get()));
        ASSERT_NE(fCompiler, nullptr);
        ASSERT_TRUE(fCompiler->AttachTask());
        fDialog = ovak::AdoptRef(
            V8ZDialog::Create(fBase.Get(), VString("Compiler"), fCompiler->GetWindowDelegate(), nullptr));
        ASSERT_NE(fDialog, nullptr);
        fCompiler->SetWindowDialog(fDialog.Get());
        ASSERT_TRUE(fDialog->Show(V8ZDialog::kWindow_Plain, 0));
    }
    void Tick() { (void)fDialog->DoCycle(kFormEvent_Timer); }
    std::string Text(const char* inName)
    {
        VString text;
        (void)fDialog->GetString(VString(inName), text);
        return text.ToStdString();
    }
    std::string Title(const char* inName)
    {
        VString title;
        (void)fDialog->GetTitle(VString(inName), true, title);
        return title.ToStdString();
    }
    bool Enabled(const char* inName) { return fDialog->GetEnabled(VString(inName), true); }

    interp_test::Harness fHarness;
    ApplicationStrings fStrings;
    WindowPresenter fPresenter;
    std::unique_ptr<compiler_test::CompilerBundle> fBundle;
    ovak::VRefPtr<ovak::V8ZDatabase_Library> fLibrary;
    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> fBase;
    ovak::VRefPtr<ACompiler> fCompiler;
    ovak::VRefPtr<V8ZDialog> fDialog;
};

TEST(CompilerWindowThermometer, ProgressOnTwoHundred)
{
    const struct {
        int32_t fCurrent, fTotal, fShown;
    } cases[] = {{3, 7, 85}, {0, 0, 0}, {5, -1, 0}, {7, 7, 200}, {0x7FFFFFF0, 0x7FFFFFFF, 199}};
    for (const auto& c : cases)
        EXPECT_EQ(ACompilerWindow::Thermometer(c.fCurrent, c.fTotal), c.fShown) << c.fCurrent << "/" << c.fTotal;
}

// A syntax check from the window: while it runs its button stops it, the
// other buttons wait; at its end the counts and the result show.
TEST_F(CompilerWindow, FollowsACheckToItsResult)
{
    Open({{"yieldLoop", 1000000},
          {"errors",
           {{{"id", 0}, {"line", 3}, {"message", "Bad"}, {"isError", true}},
            {{"id", 0}, {"line", 4}, {"message", "Careful"}, {"isError", false}}}}});
    EXPECT_FALSE(Enabled("bAbort"));
    EXPECT_TRUE(Enabled("bCompile"));
    EXPECT_FALSE(fDialog->GetVisible(VString("vThermo"), true));
    EXPECT_NE(fDialog->GetLong(VString("vErrors")), 0);

    fDialog->DoObjectAction(VString("bCheckSyntax"));
    ACompilerTask* task = fCompiler->GetTask();
    ASSERT_TRUE(cwt_Until([&] { return task->GetProgress() >= 3; }));
    task->SetPaused(true);
    VTask::Sleep(20);
    Tick();
    EXPECT_EQ(fCompiler->GetWindowDelegate()->GetState(), 1);
    EXPECT_EQ(Title("bCheckSyntax"), "Stop");
    EXPECT_TRUE(Enabled("bCheckSyntax"));
    EXPECT_FALSE(Enabled("bCompile"));
    EXPECT_FALSE(Enabled("bCleanObjects"));
    EXPECT_FALSE(Enabled("bAbort"));   // paused
    EXPECT_EQ(Text("vPathName"), "Pass one");
    EXPECT_EQ(fDialog->GetLong(VString("vThermo")),
              ACompilerWindow::Thermometer(task->GetProgress(), task->GetProgressMax()));

    // Cleaning waits for the end of the compile.
    fCompiler->GetErrorList().AddError(new ACompilerError(nullptr, 1, VString("m"), VString("kept"), true));
    fDialog->DoObjectAction(VString("bCleanObjects"));
    EXPECT_EQ(fCompiler->GetErrorList().GetAllErrors().size(), 1u);

    // Its button stops it.
    task->SetPaused(false);
    fDialog->DoObjectAction(VString("bCheckSyntax"));
    ASSERT_TRUE(cwt_Until([&] { return fCompiler->CanCompile(); }));
    Tick();
    EXPECT_EQ(fCompiler->GetWindowDelegate()->GetState(), 0);
    EXPECT_EQ(Title("bCheckSyntax"), "Check Syntax");
    EXPECT_EQ(Text("vCompilResult"), "Syntax errors were found.");
    EXPECT_FALSE(fCompiler->IsResultPending());
    EXPECT_TRUE(fDialog->GetVisible(VString("CompilationResultText"), false));
}

// A check that ends well: the errors and warnings the library reported are
// counted and their pictures shown.
TEST_F(CompilerWindow, CountsTheErrors)
{
    Open({{"yieldLoop", 5},
          {"errors",
           {{{"id", 0}, {"line", 3}, {"message", "Bad"}, {"isError", true}},
            {{"id", 0}, {"line", 4}, {"message", "Careful"}, {"isError", false}},
            {{"id", 0}, {"line", 5}, {"message", "Careful too"}, {"isError", false}}}}});
    fDialog->DoObjectAction(VString("bCheckSyntax"));
    ASSERT_TRUE(cwt_Until([&] { return fCompiler->IsResultPending(); }));
    Tick();
    EXPECT_EQ(fDialog->GetLong(VString("vCountErrors")), 1);
    EXPECT_EQ(fDialog->GetLong(VString("vCountWarnings")), 2);
    EXPECT_TRUE(fDialog->GetVisible(VString("mPictErrorsTrue"), false));
    EXPECT_EQ(fDialog->GetLong(VString("vThermo")), 200);
    EXPECT_EQ(Text("vCompilResult"), "Syntax errors were found.");
}

// The settings button opens the compiler's page of the structure settings.
std::string sOpenedSettings;
TEST_F(CompilerWindow, SettingsButtonOpensTheCompilerSettings)
{
    Open(compiler_test::json::object());
    ovak::compiler_SetSettingsOpener([](ovak::V8ZDatabase* inDatabase, const char* inPath, int inKind) {
        sOpenedSettings = std::string(inPath) + " " + std::to_string(inKind) + (inDatabase != nullptr ? " db" : "");
    });
    fDialog->DoObjectAction(VString("hPrefs"));
    ovak::compiler_SetSettingsOpener(nullptr);
    EXPECT_EQ(sOpenedSettings, "/Database/Compiler 2 db");
}

// "CLOS" closes the window; the compiler lets it go.
TEST_F(CompilerWindow, CloseCommandClosesIt)
{
    Open(compiler_test::json::object());
    EXPECT_EQ(fDialog->Send8ZCommand(ovak::FourCC("CLOS"), 0, 0), 1);
    EXPECT_EQ(fCompiler->GetWindowDialog(), nullptr);
    EXPECT_EQ(fDialog->Send8ZCommand(ovak::FourCC("QUIT"), 0, 0), 0);
}

// An error that names no method cannot be opened; one that does becomes
// the current error.
TEST_F(CompilerWindow, DoubleClickedErrors)
{
    Open(compiler_test::json::object());
    ACompilerErrorList& errors = fCompiler->GetErrorList();
    auto* orphan = new ACompilerError(nullptr, 1, VString("x"), VString("no method"), true);
    auto* method = new ovak::VProjectMethodDesc(fLibrary.Get(), VString("Alpha"), 7);
    auto* owned = new ACompilerError(method, 2, VString("Alpha"), VString("in Alpha"), true);
    method->Release(nullptr);
    errors.AddError(orphan);
    errors.AddError(owned);
    (void)errors.ProcessErrors();
    ACompilerError* const before = errors.GetCurrentError();
    ASSERT_NE(before, owned);
    fCompiler->GetWindowDelegate()->OpenError(orphan);
    ASSERT_EQ(fPresenter.fAlerts.size(), 1u);
    EXPECT_EQ(fPresenter.fAlerts[0], "This error belongs to no method that can be opened.");
    EXPECT_EQ(errors.GetCurrentError(), before);
    fCompiler->GetWindowDelegate()->OpenError(owned);
    EXPECT_EQ(errors.GetCurrentError(), owned);

    // A double click in the list opens its selected error; a single one
    // does nothing.
    auto click = [this](int32_t inCount) {
        ovak::VMouseEvent event(ovak::kEventSub_MouseDown, ovak::VWindow(), 0, ovak::VPoint(), 0);
        event.SetClickCount(inCount);
        fCompiler->GetWindowDelegate()->DoObjectMouseEvent(fDialog.Get(), nullptr, event);
    };
    errors.SetCurrentError(orphan, true);   // its item is the list's selection
    errors.SetCurrentError(owned, false);
    click(1);
    EXPECT_EQ(fPresenter.fAlerts.size(), 1u);
    click(2);
    EXPECT_EQ(fPresenter.fAlerts.size(), 2u);
    EXPECT_EQ(errors.GetCurrentError(), owned);
}

// The message window's button posts the command that opens the compiler
// window and closes itself.
TEST_F(CompilerWindow, MessageWindowLeadsToTheCompilerWindow)
{
    Open(compiler_test::json::object());
    ovak::VRefPtr<V8ZDialog> messages = ovak::AdoptRef(
        V8ZDialog::Create(fBase.Get(), VString("CompilerMessages"), fCompiler->GetMsgWindowDelegate(), nullptr));
    ASSERT_NE(messages, nullptr);
    fCompiler->SetMsgWindowDialog(messages.Get());
    ASSERT_TRUE(messages->Show(V8ZDialog::kWindow_Plain, 0));
    messages->DoObjectAction(VString("bShowCompilerWindow"));
    EXPECT_EQ(fCompiler->GetMsgWindowDialog(), nullptr);
}

// The design environment opens the compiler's window once and hands it
// to the compiler: asked again, the same window comes back; closed, the
// compiler lets it go and the next request opens a new one. Nobody to
// show it (a presenter that shows nothing): no window is kept.
TEST_F(CompilerWindow, TheDesignEnvironmentOpensTheCompilerWindowOnce)
{
    fBundle->Script(compiler_test::json::object());
    fCompiler = ovak::AdoptRef(ACompiler::Create(fLibrary.Get()));
    ASSERT_NE(fCompiler, nullptr);
    ovak::V8ZDatabase_dial8z* before = ovak::gDatabase_dial8z;
    ovak::gDatabase_dial8z = fBase.Get();
    V8ZDialog* shown = compiler_ShowCompilerWindow(fCompiler.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetFormName().ToStdString(), "Compiler");
    EXPECT_EQ(fCompiler->GetWindowDialog(), shown);
    EXPECT_EQ(compiler_ShowCompilerWindow(fCompiler.Get()), shown);
    shown->Close(false);
    EXPECT_EQ(fCompiler->GetWindowDialog(), nullptr);
    V8ZDialog* again = compiler_ShowCompilerWindow(fCompiler.Get());
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(fCompiler->GetWindowDialog(), again);
    if (again != nullptr)
        again->Close(false);

    struct Nobody : WindowPresenter {
        bool OpenWindow(V8ZDialog*) override { return false; }
    } nobody;
    EXPECT_EQ(compiler_ShowCompilerWindow(fCompiler.Get()), nullptr);
    EXPECT_EQ(fCompiler->GetWindowDialog(), nullptr);
    ovak::gDatabase_dial8z = before;
}

}   // namespace
