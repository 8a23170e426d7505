// The start-up method of a project run in-process: the language set up from
// a bundle's resources, the method files read from a project folder, project
// methods called from "onStartup", errors reported without a crash, and the
// destinations of the log event command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "app/detail/V8ZAppFolders.h"
#include "app/commands/detail/VStructureExportFiles.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "compiler/ACompiler.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"
#include "database/VMethodList.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "platform/gui/VFrame.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VError.h"
#include "platform/core/VLog.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "security/VSecurityLogin.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VMethodInfo.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Makes the parent folders first, because an ofstream does not create them. An existing file is
// replaced whole, which the tests use to change a method or catalog already written. Binary mode
// keeps line ends as given, so a method text with "\r\n" reaches the reader unchanged.
void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// Fixture with one bundle folder for the suite and one project folder for each test. Fixtures
// derived from it inherit the suite set-up too, so the bundle is made again, at the same path, for
// each suite that runs in this process.
class StartupMethod : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A bundle whose resources are the application's own.
        sBundle = fs::temp_directory_path() / ("startmethod_" + std::to_string(::getpid()));
        fs::create_directories(sBundle / "bin");
        // Throws if the link already exists. That does not happen between suites, because the
        // suite's tear-down removes the whole bundle folder before the next suite makes it again.
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sBundle / "Resources");
        // No file "bin/Sample" is ever written; the path alone is what places the "Resources"
        // folder beside "bin".
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(VString((sBundle / "bin" / "Sample").c_str())));
    }
    static void TearDownTestSuite()
    {
        // The test path is taken back before the folder it points into is deleted.
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        // remove_all deletes the "Resources" link itself and does not follow it, so the source
        // tree's app_resources stays. With the error code, a removal that fails does not throw out
        // of the tear-down.
        fs::remove_all(sBundle, ec);
    }
    void SetUp() override
    {
        // The test's own name is part of the folder, so files written by one test are not read by
        // another test of the suite.
        fProject = sBundle / ("Project_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(fProject);
        // An empty JSON object: the project states no settings, so defaults such as the place of
        // the menus file apply.
        Write(fProject / "Sample.8ZProject", "{}");
        // Errors left on the stack by earlier code would otherwise make the tests that expect an
        // empty stack fail.
        VErrorContext::Current().Clear();
    }
    void TearDown() override { VErrorContext::Current().Clear(); }

    // Reads the project's method files and runs the start-up method without opening a database.
    // The read is checked with EXPECT, because gtest's ASSERT macros need a function that returns
    // void; a failed read is recorded and the run still goes on.
    EStartupMethodRun RunProject()
    {
        VStartupMethodSources sources;
        VFile structure(VFilePath(VString((fProject / "Sample.8ZProject").c_str())));
        EXPECT_TRUE(ReadStartupMethodSources(structure, sources));
        return RunStartupMethod(sources);
    }

    static fs::path sBundle;
    fs::path fProject;
};

// One object for the whole hierarchy: HostDatabaseMethods uses this same static path.
fs::path StartupMethod::sBundle;

// Covers the whole path of a project method call: the attributes line at the head of the method
// file is accepted, the call by bare name is resolved, and the text reaches standard output.
TEST_F(StartupMethod, RunsOnStartupCallingAProjectMethod)
{
    // Two calls must give two lines, so a method that could run just once would be noticed.
    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm", "// greets\nSayHello\nSayHello\n");
    Write(fProject / "Sources/Methods/SayHello.8zm",
          "//%attributes = {}\nLOG EVENT(6; \"hi 100%\"+Character of code(10))\n");
    ASSERT_TRUE(SetUpApplicationLanguage());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunProject(), kStartupRun_Done);
    // The "%" must come out as it is, which would not hold if the text were used as a format
    // string. The line end comes from Character of code(10), not from the command.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hi 100%\nhi 100%\n");
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(StartupMethod, WithoutOnStartupNothingRuns)
{
    // The project does hold a method, but nothing calls it, so the result must be
    // kStartupRun_NoMethod and the output empty.
    Write(fProject / "Sources/Methods/SayHello.8zm", "LOG EVENT(6; \"never\")\n");
    // Another database method is not the start-up method.
    Write(fProject / "Sources/DatabaseMethods/onExit.8zm", "LOG EVENT(6; \"never\")\n");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunProject(), kStartupRun_NoMethod);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(StartupMethod, AnErrorStopsTheMethodAndIsReported)
{
    // A loop over a text is an error once its line runs.
    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(6; \"before\")\r\nvT:=\"\"\r\nFor each (vT;vC)\r\nEnd for each\r\nLOG EVENT(6; \"after\")\r\n");
    ::testing::internal::CaptureStdout();
    // The lines before the faulty loop have run by then, so the failure comes from the line itself
    // and not from refusing the method as a whole.
    EXPECT_EQ(RunProject(), kStartupRun_Failed);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Position 0 means the output starts with "before". Further text is allowed after it, and the
    // whole output is shown if a check fails.
    EXPECT_EQ(out.find("before"), 0u) << out;
    EXPECT_EQ(out.find("after"), std::string::npos) << out;
    // The error display took the errors off the stack.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

// Sends one event to each kind of destination and checks three places: standard output, standard
// error and the entries captured from the application log.
TEST_F(StartupMethod, LogEventDestinations)
{
    ASSERT_TRUE(SetUpApplicationLanguage());
    VRefPtr<VLogger> logger = AdoptRef(new VLogger());
    VRefPtr<VCaptureLogOutput> capture = AdoptRef(new VCaptureLogOutput());
    logger->AddOutput(capture.Get());
    // The getter lambda captures nothing, so it reaches this test's logger through a static
    // pointer.
    static VLogger* sLogger = nullptr;
    sLogger = logger.Get();
    SetApplicationLoggerGetter([]() -> ILogger* { return sLogger; });

    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(\"to nowhere\")\n"            // destination 0: nothing
          "LOG EVENT(6; \"out\")\n"                // no line end added
          "LOG EVENT(6; \"err\"; 2)\n"             // importance 2: standard error
          "LOG EVENT(5; \"app warning\"; 1)\n"     // the application log
          "LOG EVENT(4; \"diagnostic\")\n"         // then the application log too
          "LOG EVENT(77; \"unknown\")\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProject(), kStartupRun_Done);
    // Importance 2 moves the text of destination 6 from standard output to standard error. Both
    // streams are compared whole, so text from the other destinations, the unknown 77 included,
    // would show up here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "err");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out");

    std::vector<VLogEntry> entries = capture->GetEntries();
    // Of the six events, two reach the log: those sent to destinations 5 and 4. Destinations 0 and
    // 77 add no entry.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].fMessage.ToStdString(), "app warning");
    // The level recorded is the destination number, 5, and not the importance 1 that the call
    // passed.
    EXPECT_EQ(entries[0].fLevel, 5);
    EXPECT_EQ(entries[0].fSource, FourCC("APPL"));
    EXPECT_EQ(entries[1].fMessage.ToStdString(), "diagnostic");
    EXPECT_EQ(entries[1].fLevel, 4);
    // The getter is removed before the references at the top of the test go out of scope, so that
    // it cannot hand out a logger that is gone.
    SetApplicationLoggerGetter(nullptr);
}

// Database methods of an opened project reach its tables: records made by
// one opening are found by the next on the same data file.
class HostDatabaseMethods : public StartupMethod {
protected:
    void SetUp() override
    {
        // Must come first: the base set-up makes fProject and the project file, and the paths
        // below are built from fProject.
        StartupMethod::SetUp();
        // One table, "Person", with an ID that numbers itself and a Name. The tests count on this:
        // the last table number is 1, and the third record made gets ID 3.
        Write(fProject / "Sources/catalog.8ZCatalog",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base name=\"Sample\">\n"
              "<table name=\"Person\"><field name=\"ID\" type=\"4\" unique=\"true\" autosequence=\"true\"/>"
              "<field name=\"Name\" type=\"10\" limiting_length=\"80\"/></table>\n</base>\n");
        // The data file lies in a folder beside the project, for example
        // "Project_X_Data/data.8ZD", so tests that search the project folder do not walk through
        // it.
        fData = fProject.parent_path() / (fProject.filename().string() + "_Data") / "data.8ZD";
        ASSERT_TRUE(SetUpApplicationLanguage());
    }
    void TearDown() override
    {
        // Lets go of the host database before its data folder is deleted, also when a test ended
        // early at a failed ASSERT. The base tear-down comes last and clears errors this step may
        // have left.
        SetHostDatabase(nullptr);
        std::error_code ec;
        fs::remove_all(fData.parent_path(), ec);
        StartupMethod::TearDown();
    }
    // Opens the project on this test's data file, after letting go of any host database from
    // before. The data file does not exist at the first opening; later openings in the same test
    // use the same path and so find its records. Callers do not release the returned pointer; they
    // end the opening with SetHostDatabase(nullptr).
    V8ZDatabase_application* Open()
    {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(VString((fProject / "Sample.8ZProject").c_str()))));
        auto d = AdoptRef(new VFile(VFilePath(VString(fData.c_str()))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    // Opens the project, runs the database method of that index with the
    // given text and closes; what it wrote to standard output.
    std::string RunOpened(const char* inFile, int32_t inIndex, const std::string& inText,
                          EStartupMethodRun inExpected = kStartupRun_Done)
    {
        // Written before the opening, so that the project already holds the method when it is
        // opened.
        Write(fProject / "Sources/DatabaseMethods" / inFile, inText);
        V8ZDatabase_application* db = Open();
        // EXPECT rather than ASSERT, since this function returns a string.
        EXPECT_NE(db, nullptr);
        ::testing::internal::CaptureStdout();
        // The run's result is checked here, so callers that expect a failure pass
        // kStartupRun_Failed and compare just the text.
        EXPECT_EQ(RunHostDatabaseMethod(db, inIndex), inExpected);
        std::string out = ::testing::internal::GetCapturedStdout();
        SetHostDatabase(nullptr);
        // Removes the method once the project is closed, so a second RunOpened in the same test
        // starts with its own method file alone.
        fs::remove(fProject / "Sources/DatabaseMethods" / inFile);
        return out;
    }
    fs::path fData;
};

// A project has a menu bar when the menus file its project file names (the
// sources' "menus.json" by default) holds one.
TEST_F(HostDatabaseMethods, TheMenusFileTheProjectNamesDecidesWhetherItHasAMenuBar)
{
    const char* kBars = R"({"menuBars":[{"id":1,"name":"Main","items":[]}]})";
    // In these rows fProject is the text of the project file, not the fixture's folder of the same
    // name. In the loop, c.fProject and fProject are therefore two different things.
    const struct {
        const char* fProject;
        const char* fFile;   // where the bars are written, or null
        bool fHasMenuBar;
    } kCases[] = {
        {"{}", nullptr, false},
        {"{}", "Sources/menus.json", true},
        {R"({"menusFile":"/PACKAGE/Design/bars.json"})", "Design/bars.json", true},
        // The file the project names decides, not the default one.
        {R"({"menusFile":"/PACKAGE/Design/bars.json"})", "Sources/menus.json", false},
    };
    for (const auto& c : kCases) {
        Write(fProject / "Sample.8ZProject", c.fProject);
        // Both possible places are emptied before each case. Otherwise the last case would still
        // find "Design/bars.json" from the case before it and report a menu bar where none is
        // expected.
        fs::remove(fProject / "Sources/menus.json");
        fs::remove(fProject / "Design/bars.json");
        if (c.fFile != nullptr)
            Write(fProject / c.fFile, kBars);
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr) << c.fProject;
        EXPECT_EQ(db->HasMenuBar(), c.fHasMenuBar) << c.fProject << " " << (c.fFile ? c.fFile : "-");
        // Closed in every round, so the next case opens the project anew and reads the project
        // file just rewritten.
        SetHostDatabase(nullptr);
    }
}

// A project compiled by our compiler library, opened compiled: its start-up
// method (run interpreted) calls a project method that runs compiled and
// reports what the interpreter reports; opened interpreted, the same method
// runs interpreted.
TEST_F(HostDatabaseMethods, AProjectOpenedCompiledRunsItsMethodsCompiled)
{
    // Calls itself twice for each value of 2 or more, and values below 2 return themselves.
    // Fib(20) is therefore 6765, the number both modes must print.
    Write(fProject / "Sources/Methods/Fib.8zm", "If ($1<2)\n$0:=$1\nElse\n$0:=Fib($1-1)+Fib($1-2)\nEnd if\n");
    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm",
          "LOG EVENT(6; Value to text(Fib(20))+Character of code(10))\n");
    // The compiler library is copied into the test bundle, so that it is found through the
    // executable path the suite has set.
    const fs::path library = sBundle / "Components/8Z Compiler.bundle/8Z Compiler.so";
    fs::create_directories(library.parent_path());
    fs::copy_file(OVAK_COMPILER_LIBRARY, library, fs::copy_options::overwrite_existing);
    // Called after the copy is in place and again before it is deleted, so that the library state
    // belongs to this test's copy.
    compiler_ForgetLibrary();
    {
        // This block ends before the project is opened as the host database, which releases the
        // library's view of the project, the compiler and its JSON objects first.
        VFile file(VFilePath(VString((fProject / "Sample.8ZProject").c_str())));
        VRefPtr<V8ZDatabase_Library> compiled = AdoptRef(V8ZDatabase_Library::Open(file, false));
        ASSERT_TRUE(compiled);
        VRefPtr<ACompiler> compiler = AdoptRef(ACompiler::Create(compiled.Get()));
        ASSERT_TRUE(compiler);
        auto options = AdoptRef(new VJSONObject);
        auto errors = AdoptRef(new VJSONArray);
        ASSERT_TRUE(compiler->Compile(options.Get(), errors.Get())) << errors->GetCount();
    }
    compiler_InstallCompiledMode();
    // Mode 1 opens the project interpreted and mode 2 compiled, on the same files. The output must
    // be equal, so the check on the root further down is what tells the two modes apart.
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        SetHostDatabase(nullptr);
        // Built by hand instead of through Open(), because the opening mode has to be set on the
        // parameters.
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(VString((fProject / "Sample.8ZProject").c_str()))));
        auto d = AdoptRef(new VFile(VFilePath(VString(fData.c_str()))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        params->SetStructureOpeningMode(mode);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(db, nullptr);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunHostDatabaseMethod(db, 1), kStartupRun_Done);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "6765\n");
        VDBLanguageRoot* root = GetHostLanguageRoot();
        ASSERT_NE(root, nullptr);
        // The cast gives null when there is no compiled root, or one of another type, which is
        // what mode 1 expects.
        auto* compiledRoot = dynamic_cast<VCompiledLanguageRoot*>(root->GetRoot_compiled());
        EXPECT_EQ(compiledRoot != nullptr, mode == 2);
        if (compiledRoot != nullptr) {
            // After the run exactly one segment is loaded. This shows that compiled code was
            // really brought in, which the printed number alone would not prove.
            EXPECT_EQ(compiledRoot->GetRuntime().CountLoadedSegments(), 1u);
        }
        SetHostDatabase(nullptr);
    }
    compiler_ForgetLibrary();
    fs::remove_all(sBundle / "Components");
}

// The host's root is not made again under a process that uses it when the
// stored methods changed (the process would keep a root that is gone); once
// no process uses it, a change made outside the application is read into a
// new one.
TEST_F(HostDatabaseMethods, ARootAProcessUsesIsKeptWhenTheStoredMethodsChange)
{
    Write(fProject / "Sources/Methods/Said.8zm", "LOG EVENT(6; \"1\")\n");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VDBLanguageRoot* root = PrepareHostLanguageRoot(db);
    ASSERT_NE(root, nullptr);
    // Roots are compared by ID and not by address, because a new root could be allocated at the
    // address of the one just deleted.
    const int32_t id = root->GetRootID();
    // Runs "Said" in a context of its own on the given root and returns what it printed. The
    // result value gets a defined kind before the call, and is disposed of afterwards because it
    // may hold data.
    auto runSaid = [](VDBLanguageRoot& inRoot) {
        auto context = std::make_unique<VDBLanguageContext_interpreted>(&inRoot);
        champvar_template<256> result;
        result.fKind = CV_Undefined;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(context->ExecuteProjectMethod(VString("Said"), 0, &result), 0);
        DisposeCV(&result);
        return ::testing::internal::GetCapturedStdout();
    };
    {
        // This context stands for a process that uses the root. It lives to the end of the block,
        // so the call to PrepareHostLanguageRoot inside the block meets a root in use.
        auto process = std::make_unique<VDBLanguageContext_interpreted>(root);
        Write(fProject / "Sources/Methods/Said.8zm", "LOG EVENT(6; \"2\")\n");
        VDBLanguageRoot* again = PrepareHostLanguageRoot(db);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetRootID(), id);
        EXPECT_EQ(process->GetRoot(), again);
    }
    // The same call as inside the block, now with no process on the root: the ID changes, and "2"
    // shows that the method text written meanwhile was read.
    VDBLanguageRoot* remade = PrepareHostLanguageRoot(db);
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade->GetRootID(), id);
    EXPECT_EQ(runSaid(*remade), "2");
    SetHostDatabase(nullptr);
}

TEST_F(HostDatabaseMethods, TableFunctionsSeeTheOpenedStructure)
{
    // The catalog declares one table, so the answer is "1". Without an open database the same line
    // prints "0", as a later test checks.
    EXPECT_EQ(RunOpened("onStartup.8zm", 1, "LOG EVENT(6; Value to text(Last table number))\n"), "1");
}

TEST_F(HostDatabaseMethods, RecordsMadeByOneRunAreFoundByTheNext)
{
    // Index 1 goes with "onStartup" and index 3 with "onExit". Ann and Bob get IDs 1 and 2 here.
    // Cy, made in the next opening, gets 3, so that run prints three records, ID 3, and then Ann
    // as the first record: "3 3 Ann".
    EXPECT_EQ(RunOpened("onStartup.8zm", 1,
                        "Create new record([Person])\n[Person]Name:=\"Ann\"\nSave current record([Person])\n"
                        "Create new record([Person])\n[Person]Name:=\"Bob\"\nSave current record([Person])\n"
                        "LOG EVENT(6; Value to text(Records in table([Person])))\n"),
              "2");
    // On Exit of the next opening: the records are there and the sequence
    // goes on.
    EXPECT_EQ(RunOpened("onExit.8zm", 3,
                        "Create new record([Person])\n[Person]Name:=\"Cy\"\nSave current record([Person])\n"
                        "LOG EVENT(6; Value to text(Records in table([Person]))+\" \"+Value to text([Person]ID))\n"
                        "Select all records([Person])\nGo to first record([Person])\n"
                        "LOG EVENT(6; \" \"+[Person]Name)\n"),
              "3 3 Ann");
}

// Follows two records through the trigger. "Ann" is saved as "Ann!". "no" becomes "no!", gets -1
// as the result and is not saved. The second opening therefore counts one record, and its update
// to "Bo" stays without a "!" because the table has no update trigger.
TEST_F(HostDatabaseMethods, TableTriggersOfTheProjectRunWhenRecordsAreSaved)
{
    // Replaces the catalog from the set-up before anything is opened. The difference that matters
    // is the table_extra element, which switches the trigger on for inserts and off for updates.
    Write(fProject / "Sources/catalog.8ZCatalog",
          "<base name=\"Sample\"><table name=\"Person\"><field name=\"ID\" type=\"4\" autosequence=\"true\"/>"
          "<field name=\"Name\" type=\"10\" limiting_length=\"80\"/>"
          "<table_extra trigger_insert=\"true\" trigger_update=\"false\"/></table></base>");
    // On saving a new record the trigger marks the name; a name "no" is
    // refused.
    Write(fProject / "Sources/Triggers/table_1.8zm",
          "[Person]Name:=[Person]Name+\"!\"\nIf ([Person]Name=\"no!\")\n$0:=-1\nEnd if\n");
    // The refused save is an error that ends the method.
    EXPECT_EQ(RunOpened("onStartup.8zm", 1,
                        "Create new record([Person])\n[Person]Name:=\"Ann\"\nSave current record([Person])\n"
                        "Create new record([Person])\n[Person]Name:=\"no\"\nSave current record([Person])\n"
                        "LOG EVENT(6; \"not reached\")\n",
                        kStartupRun_Failed),
              "");
    // An update is not a trigger event of the table.
    EXPECT_EQ(RunOpened("onExit.8zm", 3,
                        "Select all records([Person])\nGo to first record([Person])\n"
                        "LOG EVENT(6; Value to text(Records in table([Person]))+\" \"+[Person]Name)\n"
                        "[Person]Name:=\"Bo\"\nSave current record([Person])\n"
                        "Select all records([Person])\nGo to first record([Person])\n"
                        "LOG EVENT(6; \" \"+[Person]Name)\n"),
              "1 Ann! Bo");
}

TEST_F(HostDatabaseMethods, MethodsRunWithoutDatabaseContextWhenNoneIsOpen)
{
    // Without a host database the table functions answer for no table.
    Write(fProject / "Sources/DatabaseMethods/onStartup.8zm", "LOG EVENT(6; Value to text(Last table number))\n");
    ::testing::internal::CaptureStdout();
    // The fixture's set-up opens nothing, and RunProject reads method files alone, so there is no
    // host database here although the project has a catalog.
    EXPECT_EQ(RunProject(), kStartupRun_Done);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "0");
}

// Holding Shift while the database opens asks for the login dialog; without
// it the parameters keep what they said.
TEST_F(HostDatabaseMethods, ShiftAtOpeningAsksForTheLoginDialog)
{
    for (bool shift : {false, true}) {
        SetHostDatabase(nullptr);
        // New parameters in each round, so an answer left by one opening cannot be taken for that
        // of the next. They are made here rather than in Open() because the test reads them after
        // the opening.
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(VString((fProject / "Sample.8ZProject").c_str()))));
        auto d = AdoptRef(new VFile(VFilePath(VString(fData.c_str()))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        XMacEvent::SetCurrentModifiers(shift ? uint32_t(kModifier_Shift) : 0u);
        V8ZDatabase_application* db = TryOpenFile(params.Get(), nullptr, nullptr);
        // Put back at once, so the Shift key counts for this one opening and does not stay held
        // for later code.
        XMacEvent::SetCurrentModifiers(0);
        EXPECT_NE(db, nullptr) << shift;
        EXPECT_EQ(params->GetOpenLoginDialog(), shift);
        SetHostDatabase(nullptr);
    }
}

// The structure export files: the plain XML document where the user saves
// it, and the HTML export's folder, whose document a browser's XSL step
// (xsltproc here) turns into a page of the tables.
TEST_F(HostDatabaseMethods, TheStructureExportsAsXMLAndAsAnHTMLFolder)
{
    security_InstallOpeningHooks();
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    const fs::path out = fProject.parent_path() / "exports";
    fs::create_directories(out);
    // Drops answers left by other tests, since a leftover one could be used in place of the path
    // pushed next.
    VScriptedAnswers::Get().Reset();
    // Scripted answers stand in for the dialogs: this one answers the save question, and a folder
    // answer pushed later serves the HTML export.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileSave, VString((out / "plain.xml").c_str())));
    ExportDBStructureToXMLFile();
    std::ifstream plain(out / "plain.xml");
    const std::string xml((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("<!DOCTYPE base SYSTEM"), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"Person\""), std::string::npos) << xml;
    // The plain document must not name a style sheet.
    EXPECT_EQ(xml.find("xml-stylesheet"), std::string::npos);

    auto sheet = AdoptRef(new VFile(
        VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj/structure_to_html.xsl").c_str()))));
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFolder, VString(out.c_str())));
    ASSERT_TRUE(ExportDBStructureToXSLTransformedFile(sheet.Get()));
    // The folder and the document inside it are both named after the project, "Sample".
    const fs::path folder = out / "Sample Structure Export";
    EXPECT_TRUE(fs::exists(folder / "structure_to_html.xsl"));
    EXPECT_TRUE(fs::is_directory(folder / "images"));
    ASSERT_TRUE(fs::exists(folder / "Sample.xml"));
    // The paths are quoted because the folder name contains spaces. "--novalid" skips loading the
    // DTD that the document's DOCTYPE names, and "--nonet" keeps xsltproc off the network.
    const std::string command = "xsltproc --nonet --novalid '" + (folder / "structure_to_html.xsl").string() + "' '" +
                                (folder / "Sample.xml").string() + "' > '" + (out / "page.html").string() + "'";
    // Also fails when xsltproc is not installed, because the shell then returns a status other
    // than 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream page(out / "page.html");
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h2 class=\"table\">Person</h2>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td class=\"field\">Name</td>"), std::string::npos) << html;
    // A cancelled folder choice writes nothing.
    VScriptedAnswers::Get().Reset();
    // Deletes the first export, so that a folder found after the next call could come from that
    // call alone.
    fs::remove_all(folder);
    // No answer is left in the script, so the folder question counts as cancelled and the export
    // returns false.
    EXPECT_FALSE(ExportDBStructureToXSLTransformedFile(sheet.Get()));
    EXPECT_FALSE(fs::exists(folder));
    SetHostDatabase(nullptr);
}

}  // namespace

// The localization language of the opened project (its Resources folder's
// XLIFF files), read and changed by code: the strings follow the language,
// an unknown code changes nothing.
TEST_F(HostDatabaseMethods, TheLocalizationLanguageIsReadAndSetByCode)
{
    // Both languages give the same resname, "greeting", with different texts, so the string that
    // comes back tells which language was in use.
    Write(fProject / "Resources/en.lproj/strings.xlf",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.0\"><file source-language=\"en\" "
          "datatype=\"x-8Z-string\" original=\"strings\"><body><trans-unit id=\"1\" resname=\"greeting\">"
          "<source>Hello</source></trans-unit></body></file></xliff>\n");
    Write(fProject / "Resources/fr.lproj/strings.xlf",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.0\"><file source-language=\"fr\" "
          "datatype=\"x-8Z-string\" original=\"strings\"><body><trans-unit id=\"1\" resname=\"greeting\">"
          "<source>Bonjour</source></trans-unit></body></file></xliff>\n");
    // Traced piece by piece: the project starts in "en-US"; setting "fr" sets OK to 1 and reads
    // back as "fr-FR"; the unknown code sets OK to 0 and leaves "fr-FR". In the last line selector
    // 3 gives an empty text, so "Bonjour" stands alone after the bar.
    EXPECT_EQ(RunOpened("onStartup.8zm", 1,
                        "LOG EVENT(6; Get database localization language+\"|\")\n"
                        "Set localization language(\"fr\")\nLOG EVENT(6; Value to text(OK)+Get database localization "
                        "language(1)+\"|\")\n"
                        "Set localization language(\"zz-nothing\")\nLOG EVENT(6; Value to text(OK)+Get database "
                        "localization language+\"|\")\n"
                        "LOG EVENT(6; Get database localization language(3)+Get localized string(\"greeting\"))\n"),
              "en-US|1fr-FR|0fr-FR|Bonjour");
}

// Break points and catches set while a project is open are kept in its
// user preferences folder and come back with the debugger of the next
// opening: condition, skip count and command as they were, the temporary
// break point gone.
TEST_F(HostDatabaseMethods, BreakPointsAndCatchesSurviveReopeningTheProject)
{
    Write(fProject / "Sources/Methods/Work.8zm", "$a:=1\n$a:=$a+1\nLOG EVENT(6; String($a))\n");
    // Done before the first opening, so that the debugger made for this project already knows
    // where its lists are kept.
    InstallDebuggerListFiles();
    // Goes from the database to its language root, then to that root's debugger and its break
    // manager. Gives null when the root has no debugger.
    auto breaksOf = [](V8ZDatabase_application* inDatabase) -> ABreakManager* {
        VDebugger* debugger = VDebugger::Of(PrepareHostLanguageRoot(inDatabase));
        return debugger != nullptr ? debugger->GetBreakManager() : nullptr;
    };
    // Lets go of the root as well as the database, because the debugger is reached through the
    // root. The lists seen after reopening then have to come from the files.
    auto close = [] {
        SetHostDatabase(nullptr);
        ReleaseHostLanguageRoot();
    };

    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    ABreakManager* breaks = breaksOf(db);
    ASSERT_NE(breaks, nullptr);
    // A new project starts with empty lists, so the counts checked after reopening come from what
    // this test adds.
    EXPECT_EQ(breaks->GetBreaks().GetCount(), 0u);
    EXPECT_EQ(breaks->GetCatches().GetCount(), 0u);
    VMethodList* methods = db->GetProjectMethodList();
    ASSERT_NE(methods, nullptr);
    VRefPtr<VMethodInfo> info = AdoptRef(methods->RetainMethodInfo(VString("Work")));
    ASSERT_NE(info.Get(), nullptr);
    VRefPtr<VProjectMethodDesc> code = AdoptRef(new VProjectMethodDesc(db, VString("Work"), info->GetID()));
    const int32_t kept = breaks->aAddSimpleBreak(code.Get(), 2, false);
    ASSERT_GT(kept, 0);
    VString condition("$a=1");
    ASSERT_TRUE(breaks->aSetBreakCondition(kept, condition));
    ASSERT_TRUE(breaks->aSetBreakSkipCount(kept, 3));
    ASSERT_GT(breaks->aAddSimpleBreak(code.Get(), 3, true), 0);
    ASSERT_GT(breaks->aAddCatch(16), 0);
    close();

    // Both files are JSON arrays of the user's preferences folder.
    std::vector<std::string> lists;
    for (const auto& entry : fs::recursive_directory_iterator(fProject)) {
        const std::string name = entry.path().filename().string();
        if (name == "breakpoints.json" || name == "debuggerCatches.json") {
            // The folder's name has a part after "userPreferences." that the test does not fix, so
            // it compares just the beginning.
            EXPECT_EQ(entry.path().parent_path().filename().string().rfind("userPreferences.", 0), 0u) << entry.path();
            std::ifstream in(entry.path());
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            VJSONValue value;
            // Checked twice: here by the application's own importer, then by Python's parser, so a
            // mistake shared by the application's writer and reader would still be noticed.
            EXPECT_EQ(VJSONImporter::ParseString(VString(text.c_str()), value), VE_OK) << text;
            EXPECT_TRUE(value.IsArray()) << name;
            const std::string check = "python3 -m json.tool '" + entry.path().string() + "' > /dev/null 2>&1";
            EXPECT_EQ(std::system(check.c_str()), 0) << name;
            lists.push_back(name);
        }
    }
    // A directory walk has no fixed order, so the names are sorted first. The comparison then also
    // proves that each file was found exactly once.
    std::sort(lists.begin(), lists.end());
    EXPECT_EQ(lists, (std::vector<std::string>{"breakpoints.json", "debuggerCatches.json"}));

    db = Open();
    ASSERT_NE(db, nullptr);
    breaks = breaksOf(db);
    ASSERT_NE(breaks, nullptr);
    ASSERT_EQ(breaks->GetBreaks().GetCount(), 1u);
    const ABreakDesc* read = breaks->GetBreaks().GetAt(0);
    EXPECT_EQ(read->GetLine(), 2);
    EXPECT_EQ(read->GetSkipCount(), 3);
    VString readCondition;
    read->GetConditionString(readCondition);
    EXPECT_EQ(readCondition.ToStdString(), condition.ToStdString());
    // The stored break must come back bound to a project method and not just to a line. The cast
    // gives null for any other kind of code.
    auto* method = dynamic_cast<VProjectMethodDesc*>(read->GetCode());
    ASSERT_NE(method, nullptr);
    VString name;
    method->GetMethodName(name);
    EXPECT_EQ(name.ToStdString(), "Work");
    ASSERT_EQ(breaks->GetCatches().GetCount(), 1u);
    auto* command = dynamic_cast<const ACatchCommand*>(breaks->GetCatches().GetAt(0));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetCommand(), 16);
    close();
    // The list files are set for the whole process, so an empty set is put in their place for the
    // tests that follow.
    ABreakManager::SetListFiles(ABreakListFiles{});
}

// The debugger window's expression list of a project is kept as
// "debuggerWatches.json" in the user preferences folder (JSON that the
// system's own reader takes) and comes back at the next opening.
TEST_F(HostDatabaseMethods, TheExpressionListSurvivesReopeningTheProject)
{
    InstallDebuggerListFiles();
    struct List {
        List() : fDelegate(kWatchView_Writable, true)
        {
            // The tree takes the delegate's address as its callback data, and the delegate needs
            // the tree, so the second link is made afterwards with SetTree.
            fTree.reset(ATreeView_Mac::Create(&fFrame, nullptr, VRect{0, 0, 300, 300}, 0.5,
                                              kTVStyle_Selectable | kTVStyle_TwoColumns | kTVStyle_SendDeleted,
                                              &VWatchViewDelegate::TreeCallBack, &fDelegate, nullptr));
            fDelegate.SetTree(fTree.get());
        }
        VFrame fFrame{VRect{0, 0, 300, 300}};
        VWatchViewDelegate fDelegate;
        std::unique_ptr<ATreeView_Mac> fTree;
    };
    auto close = [] {
        SetHostDatabase(nullptr);
        ReleaseHostLanguageRoot();
    };
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VDebugger* debugger = VDebugger::Of(PrepareHostLanguageRoot(db));
    ASSERT_NE(debugger, nullptr);
    {
        // The list lives in its own block, so it is gone before the database and the root are
        // released.
        List list;
        AWatchContext context(&list.fDelegate, nullptr);
        // A result of -1 means that the expression was not added.
        ASSERT_NE(context.AddExpression(VString("<>vTotal+1"), false, true), -1);
        ASSERT_NE(context.AddExpression(VString("Current process number"), false, true), -1);
        list.fDelegate.SaveWatches(debugger);
    }
    close();

    fs::path saved;
    for (const auto& entry : fs::recursive_directory_iterator(fProject))
        if (entry.path().filename() == "debuggerWatches.json")
            saved = entry.path();
    // An empty path means that the walk found no such file, so nothing was saved in the project
    // folder.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.parent_path().filename().string().rfind("userPreferences.", 0), 0u) << saved;
    const std::string check = "python3 -m json.tool '" + saved.string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);

    db = Open();
    ASSERT_NE(db, nullptr);
    debugger = VDebugger::Of(PrepareHostLanguageRoot(db));
    ASSERT_NE(debugger, nullptr);
    {
        // A new list with an empty tree, so the labels read below can come from LoadWatches alone.
        List list;
        list.fDelegate.LoadWatches(debugger);
        std::vector<std::string> labels;
        // Starts from -1 to get the first item, then goes from each item to the one after it,
        // until -1 says there are no more.
        for (int32_t r = TVGetNextItem(list.fTree.get(), -1, 1); r != -1; r = TVGetNextItem(list.fTree.get(), r, 4)) {
            VString label;
            list.fTree->GetItemLabel(r, &label, nullptr, nullptr, false);
            labels.push_back(label.ToStdString());
        }
        // The order differs from the order of adding: "<>vTotal+1" was added first and stands
        // second here.
        EXPECT_EQ(labels, (std::vector<std::string>{"Current process number", "<>vTotal+1"}));
    }
    close();
    ABreakManager::SetListFiles(ABreakListFiles{});
}
