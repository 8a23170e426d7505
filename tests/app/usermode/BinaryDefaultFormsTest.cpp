// The Application mode on a binary database whose table has no forms: with
// the preference to create them always, the first table shown gets its
// generated input and output forms, and its records show in the generated
// output form, headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/detail/V8ZAppFolders.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "app/startup/detail/V8ZUserMode.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

VString BinaryText(const fs::path& inPath) { return VString(inPath.string().c_str()); }

// A plain function rather than a capturing lambda, because SetUp stores its address in the wizard
// host.
int32_t AlwaysCreate() { return 3; }

// Body of the task the test starts. UserModeWithDatabase holds the task until the mode ends, so
// the lines after it are the clean-up, and the test steers the task only through posted commands.
void BinaryUserModeProcess(V8ZTaskConcrete*, IRefCountable*)
{
    const VWindow window = CreateUserModeWindow();
    // AdoptRef takes over the reference the Retain call hands out, so the stack is released when
    // the if ends. A process without a stack skips this step.
    if (VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid())))
        stack->SetBaseWindow(window, VString(), false, nullptr);
    SetUserModeWindow(window);
    bool test = false;
    UserModeWithDatabase(&test);
    // Withdraw the window before disposing of it, so that the user mode never refers to a window
    // that is gone.
    SetUserModeWindow(VWindow());
    myDisposeWindow(window);
}

class BinaryApplicationMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID keeps test runs going on at the same time apart; remove_all then clears
        // what an earlier process with the same ID may have left.
        fRoot = fs::temp_directory_path() / ("binary_usermode_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", fRoot / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(BinaryText(fRoot / "bin" / "Sample")));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the definition is read below.
        std::ofstream(fRoot / "def.xml") << "<base name=\"Stock\"><table name=\"Item\">"
                                            "<field name=\"ID\" type=\"4\"/>"
                                            "<field name=\"Name\" type=\"10\" limiting_length=\"40\"/>"
                                            "</table></base>";
        auto structure = AdoptRef(new VFile(VFilePath(BinaryText(fRoot / "Stock.8ZB"))));
        auto definition = AdoptRef(new VFile(VFilePath(BinaryText(fRoot / "def.xml"))));
        // A failed ASSERT here leaves SetUp at once and skips the test body, but TearDown still
        // runs, so it has to cope with a fixture that is only partly built.
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));

        VWindowServer::Get().Reset();
        VScriptedAnswers::Get().Reset();
        fWindows = std::make_unique<V8ZWindowManager>();
        // The manager is registered as a raw pointer while the fixture keeps ownership, hence
        // TearDown unregisters it before resetting fWindows.
        V8ZWindowManager::SetApplicationManager(fWindows.get());
        VErrorContext::Current().Clear();
        ASSERT_TRUE(SetUpApplicationLanguage());
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto data = AdoptRef(new VFile(VFilePath(BinaryText(fRoot / "Stock.8ZD"))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = TryOpenFile(params.Get(), nullptr, nullptr);
        ASSERT_NE(fDatabase, nullptr);
        // As the application installs them: the catalogue of its resources
        // and the preference, here "always create".
        ASSERT_TRUE(AFGSampleManager::Install());
        wizard::VWizardHost host;
        host.fAutomaticFormCreation = &AlwaysCreate;
        wizard::SetWizardHost(host);
    }
    void TearDown() override
    {
        // Comes first because a task can still be running when an assertion ended the test early,
        // and it uses the windows and the database taken down below.
        RunUntil([] { return !HasActive8ZTasks(); });
        wizard::SetWizardHost(wizard::VWizardHost());
        AFGSampleManager::Uninstall();
        ReleaseHostLanguageRoot();
        SetHostDatabase(nullptr);
        V8ZWindowManager::SetApplicationManager(nullptr);
        fWindows.reset();
        VWindowServer::Get().Reset();
        VErrorContext::Current().Clear();
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        // With an error code, a failed removal is not thrown out of TearDown.
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // Runs the other tasks until the condition holds or the time is up. Started at 5000 ms with
    // the default limit, it gives up at 25000. A condition that already holds returns without a
    // scan, and the last check counts one that came true in the final pass. The condition is
    // evaluated repeatedly, so it must have no side effects.
    bool RunUntil(const std::function<bool()>& inDone, int inMs = 20000)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        return inDone();
    }

    fs::path fRoot;
    std::unique_ptr<V8ZWindowManager> fWindows;
    V8ZDatabase_application* fDatabase = nullptr;
    // Filled in by New8ZTask and used as the target of the posted commands.
    int32_t fProcess = 0;
};

}   // namespace

TEST_F(BinaryApplicationMode, TheFirstTableShownGetsItsGeneratedForms)
{
    ASSERT_TRUE(New8ZTask(&BinaryUserModeProcess, 0, VString("User mode"), 1, nullptr, nullptr, &fProcess));
    // Wait until the mode is entered before posting, since the command is meant for its running
    // process.
    ASSERT_TRUE(RunUntil([] { return IsInUserMode(); }));
    ASSERT_TRUE(Post8ZCommand(fProcess, FourCC("oFRM"), 1, 1));
    // Both conditions are needed: the table can be current before its form context exists.
    ASSERT_TRUE(RunUntil([] { return GetUserModeTable() == 1 && GetUserModeFormContext() != nullptr; }));
    auto* list = dynamic_cast<VFormList_resource*>(fDatabase->GetTableFormList(fDatabase->GetCritHandle(1)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_NE(list->GetDefaultInputFormID(), 0);
    EXPECT_NE(list->GetDefaultOutputFormID(), 0);
    // SetUp reset the scripted answers, so zero means that no question was asked during the whole
    // run.
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u) << "the preference answered";
    // Ends the mode, so that the task reaches its own clean-up and the wait below can succeed.
    ASSERT_TRUE(Post8ZCommand(fProcess, FourCC("TSAP"), 0, 0));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
}
