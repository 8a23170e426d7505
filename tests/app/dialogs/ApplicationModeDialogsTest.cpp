// The Application mode's dialogs on an opened project. Execute Method: the
// methods it offers (sorted, invisible ones left out), its controls on a
// local application, a method run here, by a double click, in new processes
// with consecutive names, an unknown method refused, the dialog reached from
// the mode's command. About: one built-in window, or the database's about
// method once it declared one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DialogPictures.h"
#include "DialogScript.h"
#include "app/detail/V8ZAppFolders.h"
#include "app/dialogs/detail/V8ZAboutDialog.h"
#include "app/dialogs/detail/V8ZDataFileDialogs.h"
#include "app/dialogs/detail/V8ZExecMethodDialog.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/ipc/VTask.h"
#include "interpreter/processes/V8ZTask.h"
#include "tests/app/support/BinaryStructure.h"
#include "tests/app/support/DialogFiles.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

using apptest::Text;
using apptest::Write;

// The process manager, as the application has it.
class ProcessEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test of the program. The three steps go in this order, and a
    // failed VTaskMgr::Init() ends the set-up before anything is built on it.
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
// The initializer of this global registers the environment before main starts running tests; gtest
// then owns the object, so nothing here deletes it.
const auto* sEnvironment = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

// Lets the cooperative processes run until none is active or inMs milliseconds have passed. False
// means that something was still active at the end, so callers treat it as a failure.
bool RunUntilIdle(int inMs = 20000)
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    // The deadline is looked at between two passes only, so it bounds the number of passes, not
    // the length of one.
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    // This pass is made even when the loop was never entered, and the answer is computed after it,
    // so a process that ends here still counts as finished.
    scanprocess(false, true);
    return !HasActive8ZTasks();
}

// The project folder is written once for the whole suite, while the database is opened and
// released around each test. What a test leaves in the folder is therefore seen by the tests after
// it.
class ApplicationModeDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps two runs of the program at the same time out of each
        // other's folder.
        sRoot = fs::temp_directory_path() / ("execmethod_" + std::to_string(::getpid()));
        fs::create_directories(sRoot / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sRoot / "Resources");
        // Set before a database is opened, so the application folders are looked up from the
        // temporary root, where Resources stands beside bin. No file named Sample is created; just
        // its path is given.
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(Text(sRoot / "bin" / "Sample")));
        const fs::path project = sRoot / "Shop" / "Project";
        Write(project / "Shop.8ZProject", "{}");
        Write(project / "Sources" / "catalog.8ZCatalog",
              "<base name=\"Shop\"><table name=\"Item\"><field name=\"ID\" type=\"4\"/></table></base>\n");
        // Greet writes the name of its process, which is how the tests tell where it ran: "greet
        // main" for the calling process, "greet P_4" for a new one.
        Write(project / "Sources" / "Methods" / "Greet.8zm",
              "//%attributes = {}\nLOG EVENT(6; \"greet \"+Current process name+Character of code(10))\n");
        // The lower-case name checks the sort: by character codes "Greet" (G is 71) would come
        // before "alpha" (a is 97), yet the tests expect alpha in row 1 and Greet in row 2.
        Write(project / "Sources" / "Methods" / "alpha.8zm", "LOG EVENT(6; \"alpha\"+Character of code(10))\n");
        // Invisible, so it adds no row to the dialog's list; it can still be run by name as the
        // declared about method.
        Write(project / "Sources" / "Methods" / "AboutBox.8zm",
              "//%attributes = {\"invisible\":true}\nLOG EVENT(6; \"about\"+Character of code(10))\n");
        Write(project / "Sources" / "Methods" / "DeclareAbout.8zm",
              "//%attributes = {\"invisible\":true}\nSet about(\"About Shop\";\"AboutBox\")\n");
        // Builds a settings element with a table number only, exports with it, then prints what
        // the element holds. OK is copied right after the export, so the value printed is the one
        // the export left. The output path is spliced into the method's source as a string
        // literal.
        Write(project / "Sources" / "Methods" / "ExportDom.8zm",
              "//%attributes = {\"invisible\":true}\n$ref:=Create xml ref(\"settings-import-export\")\nSet xml "
              "attribute($ref;\"table_no\";\"1\")\n"
              "Export with settings(\"" +
                  (sRoot / "dom.txt").string() +
                  "\";$ref;$x)\n$ok:=OK\n"
                  "Get xml attribute by name($ref;\"table_no\";$t)\n"
                  "LOG EVENT(6; \"dom \"+Value to text($ok)+\" \"+$t+\" \"+Value to text(Count xml element($ref;"
                  "\"text_settings\"))+\" \"+Value to text(Count xml element($ref;\"field\"))+Character of code(10))\n"
                  "Close xml($ref)\n");
        // The attribute has a space after its colon here and none in the methods above, so both
        // spellings have to hide a method.
        Write(project / "Sources" / "Methods" / "Hidden.8zm",
              "//%attributes = {\"invisible\": true}\nLOG EVENT(6; \"hidden\"+Character of code(10))\n");
    }
    // The executable path is reset first, so that it no longer points into the folder being
    // deleted. The error_code form of remove_all reports a failure without throwing.
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sRoot, ec);
    }
    // Opens the project anew for each test. If an assertion fails here gtest skips the test's body
    // but still calls TearDown, which then cleans up whatever was reached.
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        ASSERT_TRUE(SetUpApplicationLanguage());
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop" / "Project" / "Shop.8ZProject"))));
        auto d = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop" / "Data" / "data.8ZD"))));
        params->SetStructureFileToOpen(s.Get(), false);
        // The second argument asks for creation only while the data file is missing: the first
        // test to run gets a new file, and later tests open the one already on disk.
        params->SetDataFileToOpen(d.Get(), !fs::exists(sRoot / "Shop" / "Data" / "data.8ZD"));
        fDatabase = TryOpenFile(params.Get(), nullptr, nullptr);
        ASSERT_NE(fDatabase, nullptr);
        ASSERT_EQ(gDatabase_application, fDatabase);
    }
    // Processes still running may use the database, so they are drained before it is released. The
    // check is an EXPECT so that the release happens even after a timeout.
    void TearDown() override
    {
        EXPECT_TRUE(RunUntilIdle());
        ReleaseHostLanguageRoot();
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
    }
    // Runs the dialog with the user's steps; what the runs wrote.
    std::string RunDialog()
    {
        ::testing::internal::CaptureStdout();
        // The user's steps must be queued in fUser before this call. The wait stays inside the
        // capture because a method started in a new process writes its text only when the
        // scheduler runs it, after the dialog has closed.
        execproc();
        EXPECT_TRUE(RunUntilIdle());
        return ::testing::internal::GetCapturedStdout();
    }

    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object.
    static fs::path sRoot;
    // Set by SetUp and let go through SetHostDatabase(nullptr) in TearDown; the fixture never
    // deletes it.
    V8ZDatabase_application* fDatabase = nullptr;
    // Built again with the fixture for each test, so fShown and fAlerts hold just what the current
    // test caused. Tests compare these lists exactly and rely on that.
    dialogtest::ScriptedUser fUser;
};

fs::path ApplicationModeDialogs::sRoot;

// Opens the dialog four times in a row. The order matters, because each use starts from the
// new-process choice that the one before it left.
TEST_F(ApplicationModeDialogs, OffersTheVisibleMethodsSortedAndRunsTheChosenOneHere)
{
    std::vector<std::string> offered;
    std::string items, places;
    // The starting values are the opposite of what is expected below, so the checks fail if the
    // dialog never opens and the step never runs.
    bool placesEnabled = true, debugEnabled = true, executeEnabled = false;
    int32_t newProcess = -1;
    // The step is only queued here; it runs when RunDialog opens the dialog. That is why it copies
    // what it sees into locals, which are checked once the dialog is gone.
    fUser.Then("ExecProc", [&](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("listeProcItems"), text);
        items = text.ToStdString();
        (void)d->GetString(VString("vClientsListsItems"), text);
        places = text.ToStdString();
        placesEnabled = d->GetEnabled(VString("vClientsLists"), false);
        debugEnabled = d->GetEnabled(VString("bDebug"), false);
        executeEnabled = d->GetEnabled(VString("bex"), false);
        newProcess = d->GetLong(VString("cbnewprocess"));
        // Rows count from 1: with "alpha\nGreet" offered, 2 is Greet. The box set to 0 on the next
        // line makes it run in the calling process, hence "main" in the output.
        d->SetLong(VString("listeProc"), 2);
        d->SetLong(VString("cbnewprocess"), 0);
        (void)d->DoCycle(kFormEvent_DataChange);
        // Taken while the dialog is still open, after the cycle that brought its controls up to
        // date with the chosen row.
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        d->DoObjectAction(VString("bex"));
    });
    EXPECT_EQ(RunDialog(), "greet main\n");   // run in the calling process
    EXPECT_EQ(items, "alpha\nGreet");
    EXPECT_EQ(places, "Here");
    EXPECT_FALSE(placesEnabled);   // a local application runs methods here only
    EXPECT_FALSE(debugEnabled);
    EXPECT_TRUE(executeEnabled);
    // The choice outlives the dialog, so this holds only if no earlier use in the same program has
    // left the box cleared.
    EXPECT_EQ(newProcess, 1);   // the first use starts with a new process

    // The choice is kept for the next use; a double click runs at once.
    fUser.Then("ExecProc", [&](V8ZDialog* d) {
        newProcess = d->GetLong(VString("cbnewprocess"));
        d->SetLong(VString("listeProc"), 1);
        // An action on the list itself stands for the double click. The box is left untouched, so
        // the 0 kept from the first use applies and alpha runs here without the execute button.
        d->DoObjectAction(VString("listeProc"));
    });
    EXPECT_EQ(RunDialog(), "alpha\n");
    EXPECT_EQ(newProcess, 0);

    // Cancelled, or no method chosen: nothing runs.
    fUser.Click("ExecProc", "bCancel");
    EXPECT_EQ(RunDialog(), "");
    fUser.Then("ExecProc", [](V8ZDialog* d) {
        // Row 0 is no selection. The cycle that follows lets the dialog disable the execute button
        // before it is pressed.
        d->SetLong(VString("listeProc"), 0);
        (void)d->DoCycle(kFormEvent_DataChange);
        d->DoObjectAction(VString("bex"));   // disabled: nothing happens
    });
    EXPECT_EQ(RunDialog(), "");
}

TEST_F(ApplicationModeDialogs, NewProcessesGetConsecutiveNames)
{
    // The counter goes on through the whole program, so the expected names are worked out from its
    // present value: if it is 3, the two runs must print P_4 and P_5.
    const int32_t before = GetLastExecProcessNumber();
    // Both steps are queued up front; each RunDialog call below opens one dialog and uses one of
    // them.
    for (int i = 0; i < 2; ++i) {
        fUser.Then("ExecProc", [](V8ZDialog* d) {
            d->SetLong(VString("listeProc"), 2);
            d->SetLong(VString("cbnewprocess"), 1);
            d->DoObjectAction(VString("bex"));
        });
    }
    // The first run is idle before the second begins, which fixes the order of the two lines.
    std::string out = RunDialog();
    out += RunDialog();
    EXPECT_EQ(out, "greet P_" + std::to_string(before + 1) + "\ngreet P_" + std::to_string(before + 2) + "\n");
}

TEST_F(ApplicationModeDialogs, AnUnknownMethodOrAPlaceElsewhereIsRefused)
{
    // With no dialog involved, the refusal must come from ExecOneProc itself: it returns false and
    // shows one alert that names the method.
    EXPECT_FALSE(
        ExecOneProc(fDatabase, kExecCode_ProjectMethod, VString("NoSuchMethod"), 0, false, false, 0, false, VString()));
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(fUser.fAlerts.size(), 1u);
    EXPECT_NE(fUser.fAlerts[0].find("NoSuchMethod"), std::string::npos) << fUser.fAlerts[0];
    // Greet exists, and apart from its name the call differs from the one above just in the flag
    // before the last argument. The refusal therefore comes from that flag, not from the method.
    EXPECT_FALSE(
        ExecOneProc(fDatabase, kExecCode_ProjectMethod, VString("Greet"), 0, false, false, 0, true, VString()));
}

TEST_F(ApplicationModeDialogs, TheApplicationModesCommandOpensTheDialog)
{
    // Cancelling lets the command return without running a method; the list of shown dialogs is
    // then the proof that it opened the right one, once.
    fUser.Click("ExecProc", "bCancel");
    V8ZCommand command;
    command.fCode = FourCC("EXEM");
    EXPECT_TRUE(usemenu_HandleCommand(command, true, nullptr));
    EXPECT_EQ(fUser.fShown, std::vector<std::string>{"ExecProc"});
}

}   // namespace

namespace {

TEST_F(ApplicationModeDialogs, AboutShowsOneBuiltInWindowUntilTheDatabaseDeclaresItsOwnMethod)
{
    // No user step is queued, as this window stays open after the call returns. Two calls must
    // leave a single "About" in fShown.
    EXPECT_EQ(apple_ausujet(), 1);
    EXPECT_EQ(apple_ausujet(), 1);   // the window open is brought to the front
    EXPECT_EQ(fUser.fShown, std::vector<std::string>{"About"});
    // The pointer is good only while the window is open: it is not used after bOK below, which
    // closes the window.
    V8ZDialog* about = VAboutDialog::GetOpenDialog();
    ASSERT_NE(about, nullptr);
    VString version;
    ASSERT_TRUE(about->GetString(VString("version"), version));
    // rfind with position 0 tests the beginning only, so the text after "8Z " may change from
    // version to version.
    EXPECT_EQ(version.ToStdString().rfind("8Z ", 0), 0u) << version.ToStdString();
    EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(about)));
    about->DoObjectAction(VString("bOK"));   // the user closes it
    EXPECT_EQ(VAboutDialog::GetOpenDialog(), nullptr);

    // With an about method declared, About runs it instead.
    ASSERT_EQ(RunHostProjectMethod(fDatabase, VString("DeclareAbout")), kStartupRun_Done);
    ::testing::internal::CaptureStdout();
    // The capture began after DeclareAbout had run, so it holds this call's output alone. It is
    // read without waiting for the scheduler, so the about method must have finished when the call
    // returns.
    EXPECT_EQ(apple_ausujet(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "about\n");
    // Still the one window from the first part: the declared method has replaced the built-in
    // window rather than being added to it.
    EXPECT_EQ(fUser.fShown.size(), 1u);
}

}   // namespace

namespace {

TEST_F(ApplicationModeDialogs, TheDataFileCommandsGiveTheParametersToRestartOn)
{
    const fs::path data = sRoot / "Shop" / "Data" / "data.8ZD";
    // The answer has to be waiting before the command is called, since the command asks its
    // question and goes on within the same call.
    VScriptedAnswers::Get().Push(
        VScriptedAnswer::Path(EQuestionKind::kFileSave, Text(sRoot / "Shop" / "Data" / "second.8ZD")));
    // The function hands over a reference that the caller must release; AdoptRef takes it without
    // adding another.
    VRefPtr<VDatabaseStartupParameters> next = AdoptRef(RetainParametersWithNewDataFile(fDatabase));
    ASSERT_TRUE(next);
    ASSERT_NE(next->GetDataFile(), nullptr);
    EXPECT_EQ(next->GetDataFile()->GetPath().GetPath().ToStdString(),
              (sRoot / "Shop" / "Data" / "second.8ZD").string());
    EXPECT_TRUE(next->GetCreateDataFile());
    EXPECT_EQ(next->GetStructureFile()->GetPath(), fDatabase->GetStructureFile()->GetPath());
    VScriptedQuestion asked;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(asked));
    EXPECT_EQ(asked.fDetail.ToStdString(), "data1.8ZD");   // the default one is taken
    // The command only prepares parameters. Creating the file is left to whoever opens a database
    // with them, which the create flag above asks for.
    EXPECT_FALSE(fs::exists(sRoot / "Shop" / "Data" / "second.8ZD"));

    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, Text(data)));
    // Assigning drops the first set of parameters. This time the file chosen exists, so the create
    // flag must be off.
    next = AdoptRef(RetainParametersWithOtherDataFile(fDatabase));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetDataFile()->GetPath().GetPath().ToStdString(), data.string());
    EXPECT_FALSE(next->GetCreateDataFile());

    // Cancelled: nothing to restart on.
    EXPECT_FALSE(AdoptRef(RetainParametersWithNewDataFile(fDatabase)));
    // Both pushed answers were used up above, so these questions find none, which counts as
    // cancelling; each function then returns null.
    EXPECT_FALSE(AdoptRef(RetainParametersWithOtherDataFile(fDatabase)));
}

}   // namespace

namespace {

// The server side as a remote client's requests reach it: what was asked.
class RecordingServer : public IProcessServerRequests {
public:
    // The three queries say that they have no answer and leave their output arguments untouched.
    bool FindServerProcess(const VString&, int16_t&) override { return false; }
    bool CountServerUserProcesses(int16_t&) override { return false; }
    bool CountConnectedUsers(int32_t&) override { return false; }
    // Notes the request as one line and reports success without running anything, so a test can
    // compare all the arguments at once: method, process name, stack, count, unique flag, size of
    // the parameters.
    bool RunOnServer(const VString& inMethod, const VString& inProcessName, int32_t inStack, int16_t inCount,
                     bool inUnique, const void*, int32_t inSize, int32_t& outNumber) override
    {
        fAsked.push_back("server " + inMethod.ToStdString() + " " + inProcessName.ToStdString() + " " +
                         std::to_string(inStack) + " " + std::to_string(inCount) + " " + (inUnique ? "1" : "0") + " " +
                         std::to_string(inSize));
        outNumber = 12;
        return true;
    }
    bool GetRegisteredClients(std::vector<std::pair<VString, int32_t>>& outClients) override
    {
        // The dialog lists the clients after its two fixed places, so ann-mac becomes row 3 and
        // bob-pc row 4.
        outClients = {{VString("ann-mac"), 1}, {VString("bob-pc"), 2}};
        return true;
    }
    bool ExecuteOnClient(const VString& inClient, const VString& inMethod, int32_t inCount, const void*, int32_t,
                         const VString& inSender) override
    {
        fAsked.push_back("client " + inClient.ToStdString() + " " + inMethod.ToStdString() + " " +
                         std::to_string(inCount) + " " + inSender.ToStdString());
        return true;
    }
    // In the order of arrival, one entry for each run request.
    std::vector<std::string> fAsked;
};

// A bare database that differs only in saying that it is remote, which is enough to make the
// dialog offer other places.
struct RemoteHost : V8ZDatabase {
    bool IsRemote() const override { return true; }
};

TEST_F(ApplicationModeDialogs, OnARemoteClientMethodsRunOnTheServerOrAnotherClient)
{
    RecordingServer server;
    // Allocated on the heap because it is reference counted: it ends with Release(), not with
    // delete or the end of the scope.
    RemoteHost* remote = new RemoteHost;
    V8ZDatabase* previous = db_GetHostDatabase();
    db_SetHostDatabase(remote);
    // The server lives on this function's stack, so it must be unregistered before the function
    // returns.
    SetProcessServerRequests(&server);

    std::string places;
    bool placesEnabled = false, newProcessEnabled = true, debugEnabled = true;
    int32_t keptChoice = 1;
    fUser.Then("ExecProc", [&](V8ZDialog* d) {
        // Read before anything is changed, so that the last dialog can put it back.
        keptChoice = d->GetLong(VString("cbnewprocess"));
        VString text;
        (void)d->GetString(VString("vClientsListsItems"), text);
        places = text.ToStdString();
        placesEnabled = d->GetEnabled(VString("vClientsLists"), false);
        d->SetLong(VString("listeProc"), 2);
        // Set to 1 on purpose: choosing the server must clear the box, and the 0 expected below
        // would prove nothing had it started at 0.
        d->SetLong(VString("cbnewprocess"), 1);
        d->SetLong(VString("vClientsLists"), 2);   // the server
        (void)d->DoCycle(kFormEvent_DataChange);
        // The dialog recomputes its controls during the cycle, so their state is read only after
        // it.
        newProcessEnabled = d->GetEnabled(VString("cbnewprocess"), false);
        debugEnabled = d->GetEnabled(VString("bDebug"), false);
        EXPECT_EQ(d->GetLong(VString("cbnewprocess")), 0);
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d, "ExecProc-remote")));
        // Back to here: a new process can be chosen again.
        d->SetLong(VString("vClientsLists"), 1);
        (void)d->DoCycle(kFormEvent_DataChange);
        EXPECT_TRUE(d->GetEnabled(VString("cbnewprocess"), false));
        d->SetLong(VString("vClientsLists"), 2);
        (void)d->DoCycle(kFormEvent_DataChange);
        d->DoObjectAction(VString("bex"));
    });
    EXPECT_EQ(RunDialog(), "");   // nothing ran here
    fUser.Then("ExecProc", [](V8ZDialog* d) {
        d->SetLong(VString("listeProc"), 1);
        // Rows are Here, the server, ann-mac and bob-pc, so 4 is bob-pc.
        d->SetLong(VString("vClientsLists"), 4);   // the second client
        (void)d->DoCycle(kFormEvent_DataChange);
        d->DoObjectAction(VString("listeProc"));   // a double click
    });
    EXPECT_EQ(RunDialog(), "");
    // The kept new-process choice is given back for the other tests.
    fUser.Then("ExecProc", [&](V8ZDialog* d) {
        // Leaving through Cancel is enough: the box's value is kept though no method runs.
        d->SetLong(VString("cbnewprocess"), keptChoice);
        d->DoObjectAction(VString("bCancel"));
    });
    EXPECT_EQ(RunDialog(), "");

    // The clean-up comes before the checks because a failing ASSERT returns at once and would
    // leave the stack server registered. The earlier host is put back before the remote one is
    // released, so the host pointer never refers to a freed database.
    SetProcessServerRequests(nullptr);
    db_SetHostDatabase(previous);
    remote->Release();

    EXPECT_EQ(places, "Here\nOn the server\nOn client: ann-mac\nOn client: bob-pc");
    EXPECT_TRUE(placesEnabled);
    EXPECT_FALSE(newProcessEnabled);
    EXPECT_FALSE(debugEnabled);
    ASSERT_EQ(server.fAsked.size(), 2u);
    // Reads as method Greet, process name Greet (the method's name again), stack -1, count 0, not
    // unique, no parameter bytes.
    EXPECT_EQ(server.fAsked[0], "server Greet Greet -1 0 0 0");
    // Only the beginning is fixed. The sender that follows depends on who runs the test and where,
    // so the next check asks just for the '@' in it.
    EXPECT_EQ(server.fAsked[1].rfind("client bob-pc alpha 0 ", 0), 0u) << server.fAsked[1];
    EXPECT_NE(server.fAsked[1].find('@'), std::string::npos);
}

}   // namespace

namespace {

// The mode's Import and Export commands open their dialogs (the import
// after its file was chosen).
TEST_F(ApplicationModeDialogs, TheImportAndExportCommandsOpenTheirDialogs)
{
    fUser.Click("NEW_EXPORT", "b_Cancel");
    V8ZCommand command;
    command.fCode = FourCC("ExDA");
    EXPECT_TRUE(usemenu_HandleCommand(command, true, nullptr));
    EXPECT_EQ(fUser.fShown, std::vector<std::string>{"NEW_EXPORT"});

    const fs::path file = sRoot / "items.txt";
    // Two records, each ended by a carriage return. The file must exist before the command runs,
    // because the import dialog opens only after a file was chosen.
    Write(file, "1\r2\r");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileOpen, Text(file)));
    fUser.Click("NEW_IMPORT", "b_Cancel");
    command.fCode = FourCC("ImDA");
    EXPECT_TRUE(usemenu_HandleCommand(command, true, nullptr));
    // fShown adds up over the test, so the export dialog from the first half is still in front.
    EXPECT_EQ(fUser.fShown, (std::vector<std::string>{"NEW_EXPORT", "NEW_IMPORT"}));
}

}   // namespace

namespace {

// Settings held in a DOM element: the export dialog shows them, and after
// the validated run the element holds the dialog's settings.
TEST_F(ApplicationModeDialogs, SettingsOfADOMElementComeBackIntoIt)
{
    // Queued before the method runs, since the dialog opens in the middle of ExportDom, inside its
    // export command.
    fUser.Click("NEW_EXPORT", "b_OK");
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(RunHostProjectMethod(fDatabase, VString("ExportDom")), kStartupRun_Done);
    // OK, the element's table, its text settings and its one field entry.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "dom 1 1 1 1\n");
    // The table has no records: the export says so.
    EXPECT_EQ(fUser.fShown, (std::vector<std::string>{"NEW_EXPORT", "MESSAGE"}));
}

// Execute Method on a binary database offers the visible methods of its
// method list, sorted, and runs the chosen one from its resources.
TEST(ApplicationModeDialogsBinary, OffersTheMethodListsVisibleMethodsAndRunsTheChosenOne)
{
    // This test has no fixture, so it does its own set-up and clean-up. The folder is emptied
    // first because process ids come back and an old run may have left one with the same name.
    const fs::path root = fs::temp_directory_path() / ("execmethod_binary_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "writer");
    fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", root / "Resources");
    V8ZAppFolders::SetExecutablePathForTesting(VFilePath(Text(root / "bin" / "Sample")));
    // An ASSERT that fails inside the helper ends only the helper; this wrapper ends the test as
    // well. Zeta is given before alpha, so the expected "alpha\nZeta" shows that the dialog sorts
    // and does not keep the order of the list. Hidden differs by its last flag, which keeps it
    // out.
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(
        root / "Shop.8ZB", root / "writer",
        {{"Zeta", false, "LOG EVENT(6; \"zeta \"+Current process name+Character of code(10))\n"},
         {"alpha", false, "LOG EVENT(6; \"alpha\"+Character of code(10))\n"},
         {"Hidden", false, "LOG EVENT(6; \"hidden\"+Character of code(10))\n", 0, false, true}}));
    VErrorContext::Current().Clear();
    ASSERT_TRUE(SetUpApplicationLanguage());
    SetHostDatabase(nullptr);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    auto s = AdoptRef(new VFile(VFilePath(Text(root / "Shop.8ZB"))));
    auto d = AdoptRef(new VFile(VFilePath(Text(root / "Shop.8ZD"))));
    params->SetStructureFileToOpen(s.Get(), false);
    params->SetDataFileToOpen(d.Get(), true);
    V8ZDatabase_application* db = TryOpenFile(params.Get(), nullptr, nullptr);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(gDatabase_application, db);
    {
        // The inner block ends the scripted user before the database it worked on is released.
        dialogtest::ScriptedUser user;
        std::string items;
        user.Then("ExecProc", [&](V8ZDialog* inDialog) {
            VString text;
            (void)inDialog->GetString(VString("listeProcItems"), text);
            items = text.ToStdString();
            // Row 2 of the sorted list is Zeta, although it was written first.
            inDialog->SetLong(VString("listeProc"), 2);
            inDialog->SetLong(VString("cbnewprocess"), 0);
            (void)inDialog->DoCycle(kFormEvent_DataChange);
            inDialog->DoObjectAction(VString("bex"));
        });
        ::testing::internal::CaptureStdout();
        execproc();
        EXPECT_TRUE(RunUntilIdle());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "zeta main\n");
        EXPECT_EQ(items, "alpha\nZeta");
    }
    ReleaseHostLanguageRoot();
    SetHostDatabase(nullptr);
    VErrorContext::Current().Clear();
    // As in the fixture, the path is reset before the folder it points into is removed.
    V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
    std::error_code ec;
    fs::remove_all(root, ec);
}

}   // namespace
