// The host database's compiler: opened with the database, it has its
// compile task, so an interactive syntax check runs while another task
// advances, and the code editor's syntax service then marks and walks the
// compiler's errors; once the task is killed (the quit) it does neither.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "InterpreterHarness.h"
#include "compiler/ACompiler.h"
#include "compiler/detail/ACompilerTask.h"
#include "compiler/ACompilerWindow.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/processes/V8ZTask.h"
#include "methods/V8ZRepository.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/ipc/VTask.h"
#include "tests/compiler/support/CompilerBundle.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/InterceptingPresenter.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace {

using ovak::VString;
using ovak::VTask;
using ovak::VTaskMgr;

bool hct_Until(const std::function<bool()>& inDone)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    while (!inDone()) {
        if (VTaskMgr::GetMilliseconds() > deadline)
            return false;
        VTask::Sleep(5);
    }
    return true;
}

class HostCompiler : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        fBundle = std::make_unique<compiler_test::CompilerBundle>("compiler_host");
        compiler_test::WriteText(fBundle->MethodFile("Alpha"), "$0:=1\n$0:=2\n$0:=3\n");
        compiler_test::WriteText(fBundle->MethodFile("Beta"), "$0:=1\n$0:=2\n");
        fBundle->Script({{"enumerate", {"GetProjectMethods"}},
                         {"yieldLoop", 50},
                         {"errors",
                          {{{"method", "Alpha"}, {"line", 2}, {"message", "Alpha is wrong"}, {"isError", true}},
                           {{"method", "Beta"}, {"line", 1}, {"message", "Beta looks odd"}, {"isError", false}}}}});
        ovak::VErrorContext::Current().Clear();
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        auto structure = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(VString(fBundle->ProjectFile().c_str()))));
        auto data = ovak::AdoptRef(
            new ovak::VFile(ovak::VFilePath(VString((fBundle->fRoot / "Typed/Data/Typed.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fHost = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fHost, nullptr);
    }
    void TearDown() override
    {
        if (fHost != nullptr)
            fHost->KillCompilerTask();
        ovak::SetHostDatabase(nullptr);
        ovak::VErrorContext::Current().Clear();
        fBundle.reset();
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    // A code editor document on a project method of the host.
    std::unique_ptr<ovak::VCodeEditorDocument> Document(const char* inName, const char* inText)
    {
        const int32_t id = fHost->GetMethodIDFromName(VString(inName));
        EXPECT_GT(id, 0);
        auto* method = new ovak::VProjectMethodDesc(fHost, VString(inName), id);
        auto* params = new ovak::VLegacyLanguageSyntaxParams(nullptr, method, nullptr, fHost);
        method->Release(nullptr);
        auto document = std::make_unique<ovak::VCodeEditorDocument>(&fSyntax, params);
        document->SetText(VString(inText));
        return document;
    }

    interp_test::Harness fHarness;
    std::unique_ptr<compiler_test::CompilerBundle> fBundle;
    ovak::V8ZDatabase_application* fHost = nullptr;
    ovak::VLegacyLanguageSyntax fSyntax;
};

TEST_F(HostCompiler, ChecksOnItsTaskAndTheEditorWalksTheErrors)
{
    ACompiler* compiler = fHost->GetCompiler();
    ASSERT_NE(compiler, nullptr);
    ASSERT_TRUE(compiler->CanCompile());

    std::atomic<int> turns{0};
    std::atomic<bool> stop{false};
    ovak::VRefPtr<VTask> other = ovak::testing_ipc::StartTask(ovak::eTaskStyleCooperative, [&](VTask*) {
        while (!stop.load()) {
            ++turns;
            VTaskMgr::Yield();
        }
        return 0;
    });
    // The other task runs before the check starts, so that its turns are
    // counted from the check's start whatever the machine's load.
    ASSERT_TRUE(hct_Until([&] { return turns.load() > 0; }));
    const int before = turns.load();
    compiler->CheckSyntax();
    ASSERT_TRUE(hct_Until([&] { return compiler->CanCompile(); }));
    EXPECT_GT(turns.load(), before + 10);   // the other task ran meanwhile
    EXPECT_TRUE(compiler->IsResultPending());
    stop = true;
    ASSERT_TRUE(other->WaitForDeath(5000));

    // The editor marks the errors of its method.
    auto alpha = Document("Alpha", "$0:=1\n$0:=2\n$0:=3");
    fSyntax.UpdateCompilerErrors(alpha.get());
    VString text;
    alpha->GetLineError(1, text);
    EXPECT_EQ(text.ToStdString(), "Alpha is wrong");
    alpha->GetLineError(0, text);
    EXPECT_TRUE(text.IsEmpty());

    // With warnings hidden, Alpha's is the only method with errors: next
    // comes round to it, and its line is selected in its document.
    auto current = [compiler]() {
        ACompilerError* error = compiler->GetErrorList().GetCurrentError();
        return error != nullptr ? error->GetMessage().ToStdString() : std::string("(none)");
    };
    compiler->GetErrorList().SetShowWarnings(false);
    fSyntax.GotoNextMethodError(alpha.get(), true);
    EXPECT_EQ(current(), "Alpha is wrong");
    int32_t startColumn = 0, endColumn = 0, startLine = -1, endLine = -1;
    alpha->GetSelection(startColumn, endColumn, startLine, endLine);
    EXPECT_EQ(startLine, 1);
    EXPECT_EQ(endColumn, 5);

    // With warnings shown, next goes on to Beta's, and from Beta round to
    // Alpha; previous goes back the other way.
    compiler->GetErrorList().SetShowWarnings(true);
    auto beta = Document("Beta", "$0:=1\n$0:=2");
    fSyntax.GotoNextMethodError(alpha.get(), true);
    EXPECT_EQ(current(), "Beta looks odd");
    fSyntax.GotoNextMethodError(beta.get(), true);
    EXPECT_EQ(current(), "Alpha is wrong");
    fSyntax.GotoNextMethodError(alpha.get(), false);
    EXPECT_EQ(current(), "Beta looks odd");
    fSyntax.GotoNextMethodError(beta.get(), false);
    EXPECT_EQ(current(), "Alpha is wrong");

    // After the quit killed the task, the editor shows no compiler errors.
    fHost->KillCompilerTask();
    EXPECT_FALSE(compiler->CanCompile());
    auto later = Document("Alpha", "$0:=1\n$0:=2\n$0:=3");
    fSyntax.UpdateCompilerErrors(later.get());
    later->GetLineError(1, text);
    EXPECT_TRUE(text.IsEmpty());
}

// Opens every window it is asked to, without a screen.
class WindowsPresenter : public InterceptingPresenter {
public:
    bool IsHeadless() const override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
};

// A compile that gives errors while the compiler window is closed opens the
// message window, once for that compile; its button leads to the compiler
// window, which the message window then leaves to. With the compiler window
// open, errors open nothing more.
TEST_F(HostCompiler, ErrorsOpenTheMessageWindowThatLeadsToTheCompilerWindow)
{
    ACompiler* compiler = fHost->GetCompiler();
    ASSERT_NE(compiler, nullptr);
    ApplicationStrings strings;
    WindowsPresenter presenter;
    ovak::VRefPtr<ovak::VFolder> resources = ovak::AdoptRef(
        new ovak::VFolder(ovak::VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> dialogs =
        ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr, VString()));
    ASSERT_NE(dialogs, nullptr);
    ovak::V8ZDatabase_dial8z* const before = ovak::gDatabase_dial8z;
    ovak::gDatabase_dial8z = dialogs.Get();

    // What the compiler posts when errors arrive, and what the message
    // window's button posts.
    auto post = [](int16_t inFirst) {
        ovak::V8ZCommand command;
        command.fCode = ovak::FourCC("COMP");
        command.fParam1 = inFirst;
        command.fParam2 = 1;
        return compiler_ProcessCommand(command);
    };
    auto check = [&] {
        compiler->CheckSyntax();
        return hct_Until([&] { return compiler->CanCompile(); });
    };
    ASSERT_TRUE(check());
    EXPECT_TRUE(post(0));
    V8ZDialog* messages = compiler->GetMsgWindowDialog();
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->GetFormName().ToStdString(), "CompilerMessages");
    EXPECT_EQ(compiler->GetWindowDialog(), nullptr);
    EXPECT_TRUE(post(0));   // the next errors of the compile: the same window
    EXPECT_EQ(compiler->GetMsgWindowDialog(), messages);

    // Closed by the user, it stays closed for the rest of this compile.
    messages->Close(false);
    EXPECT_EQ(compiler->GetMsgWindowDialog(), nullptr);
    EXPECT_TRUE(post(0));
    EXPECT_EQ(compiler->GetMsgWindowDialog(), nullptr);

    // The next compile tells again; the button closes the message window
    // and the command it posts opens the compiler window.
    ASSERT_TRUE(check());
    EXPECT_TRUE(post(0));
    messages = compiler->GetMsgWindowDialog();
    ASSERT_NE(messages, nullptr);
    messages->DoObjectAction(VString("bShowCompilerWindow"));
    EXPECT_EQ(compiler->GetMsgWindowDialog(), nullptr);
    EXPECT_TRUE(post(1));
    V8ZDialog* window = compiler->GetWindowDialog();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetFormName().ToStdString(), "Compiler");
    ASSERT_TRUE(check());
    EXPECT_TRUE(post(0));
    EXPECT_EQ(compiler->GetMsgWindowDialog(), nullptr);
    window->Close(false);

    // Opening the compiler window by its own command closes the message
    // window it would lead to.
    ASSERT_TRUE(check());
    EXPECT_TRUE(post(0));
    ASSERT_NE(compiler->GetMsgWindowDialog(), nullptr);
    ovak::V8ZCommand open;
    open.fCode = ovak::FourCC("CPWD");
    EXPECT_TRUE(compiler_ProcessCommand(open));
    ASSERT_NE(compiler->GetWindowDialog(), nullptr);
    EXPECT_EQ(compiler->GetMsgWindowDialog(), nullptr);
    compiler->GetWindowDialog()->Close(false);
    ovak::gDatabase_dial8z = before;
}

// Over valid compiled code an interactive compile asks first: refused, it
// starts nothing; a compile that is not interactive does not ask.
TEST_F(HostCompiler, RecompilingValidCodeAsksFirst)
{
    ACompiler* compiler = fHost->GetCompiler();
    ASSERT_NE(compiler, nullptr);
    auto* files = dynamic_cast<ovak::V8ZRepository_file*>(fHost->GetRepository());
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->WriteCompiledInfo(false, true), ovak::VE_OK);
    ASSERT_TRUE(files->ContainsValidCompiledCode(1));
    ApplicationStrings strings;
    InterceptingPresenter presenter;   // headless: every question is refused
    compiler->Compile(true, ACompiler::eArch_Default);
    EXPECT_EQ(presenter.Texts(),
              std::vector<std::string>{"The database already holds compiled code. Compile it again?"});
    EXPECT_TRUE(compiler->CanCompile());
    EXPECT_FALSE(compiler->IsResultPending());
    compiler->Compile(false, ACompiler::eArch_Default);
    EXPECT_EQ(presenter.Texts().size(), 1u);
    ASSERT_TRUE(hct_Until([&] { return compiler->IsResultPending(); }));
    EXPECT_EQ(compiler->GetLastProjectType(), ACompiler::eProject_Compile);
}

// A binary database without any method: an interactive compile tells the
// user there is nothing to compile and starts nothing.
TEST(HostCompilerBinary, NothingToCompileIsTold)
{
    ASSERT_TRUE(VTaskMgr::Init());
    {
        interp_test::Harness harness;
        ApplicationStrings strings;
        compiler_test::CompilerBundle bundle("compiler_binary");
        bundle.Script({{"yieldLoop", 3}});
        const auto definition = bundle.fRoot / "Shop.xml";
        compiler_test::WriteText(definition, "<base name=\"Shop\"><table name=\"Customer\">"
                                             "<field name=\"ID\" type=\"4\"/></table></base>");
        auto structure = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(VString((bundle.fRoot / "Shop.8ZB").c_str()))));
        auto source = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(VString(definition.c_str()))));
        ASSERT_TRUE(ovak::CreateDatabaseStructureFromDefinition(structure.Get(), source.Get(), nullptr, false));
        ovak::SetHostDatabase(nullptr);
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        ovak::V8ZDatabase_application* host = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(host, nullptr);
        ACompiler* compiler = host->GetCompiler();
        ASSERT_NE(compiler, nullptr);
        ASSERT_TRUE(compiler->CanCompile());
        InterceptingPresenter presenter;
        compiler->Compile(true, ACompiler::eArch_Default);
        EXPECT_TRUE(compiler->CanCompile());
        EXPECT_EQ(presenter.Texts(), std::vector<std::string>{"There is no method to compile."});
        compiler->Compile(false, ACompiler::eArch_Default);   // not interactive: nothing said
        EXPECT_EQ(presenter.Texts().size(), 1u);
        host->KillCompilerTask();
        ovak::SetHostDatabase(nullptr);
        ovak::VErrorContext::Current().Clear();
        EXPECT_TRUE(bundle.CallsNamed("yieldLoop").empty());
    }
    EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

}   // namespace
