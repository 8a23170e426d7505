// The Application mode on an opened project, run by a process as the first
// process runs it: the first recent table is shown at start through its
// output form as a list in the Application-mode window, with the counts in
// the title; a recent-table command switches tables and the list of recent
// tables is saved at the end; Print lets the user choose the form and
// prints the selection with it into a PDF read back with pdftotext, then
// the table's output form is the one it was; cancelling prints nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/detail/V8ZAppFolders.h"
#include "app/dialogs/detail/V8ZChooseFormatDialog.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "platform/gui/VWindowMgr.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "app/startup/detail/V8ZTableChooser.h"
#include "app/commands/detail/V8ZAppMenuBar.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/commands/detail/VAppCommandMap.h"
#include "platform/gui/VMenu.h"
#include "app/startup/detail/V8ZUserMode.h"
#include "platform/gui/VWindowServer.h"
#include "tests/support/VGuiDriver.h"
#include "app/startup/detail/V8ZUtilityProcess.h"
#include "opening/events/V8ZUtilityTask.h"
#include "app/detail/V8ZCoreApplication.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VCurrentForm.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "database/VDBNamedSets.h"
#include "interpreter/processes/V8ZWorker.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "database/VDBTableContext_db8z.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/Runtime8zLink.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/host/V8ZRecentTables.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "tests/app/dialogs/DialogPictures.h"
#include "tests/app/dialogs/DialogScript.h"
#include "values/ProcessNumbers8Z.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

VString Text(const fs::path& inPath) { return VString(inPath.c_str()); }

std::string Read(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string PDFText(const fs::path& inPDF)
{
    const std::string command = "pdftotext -layout '" + inPDF.string() + "' - 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = ::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
const auto* sEnvironment = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

// A list of the items: the header, rows of 20 with the name, the footer.
const char* kListForm = R"({"destination": "listScreen",
  "markerHeader": 20, "markerBody": 40, "markerBreak": 60, "markerFooter": 60, "width": 300, "height": 200,
  "pages": [null, {"objects": {
    "name": {"type": "input", "left": 5, "top": 22, "width": 150, "height": 16, "dataSource": "[Item]Name"}
  }}]
})";
const char* kReportForm = R"({"destination": "listPrinter",
  "markerHeader": 20, "markerBody": 40, "markerBreak": 60, "markerFooter": 60, "width": 300, "height": 200,
  "pages": [null, {"objects": {
    "head": {"type": "text", "text": "Stock report", "left": 5, "top": 2, "width": 150, "height": 16},
    "name": {"type": "input", "left": 5, "top": 22, "width": 150, "height": 16, "dataSource": "[Item]Name"}
  }}]
})";
const char* kEntryForm = R"({"destination": "detailScreen", "width": 300, "height": 100, "pages": [null, {"objects": {
    "name": {"type": "input", "left": 5, "top": 5, "width": 150, "height": 16, "dataSource": "[Item]Name"}
  }}]})";

// The body of the Application-mode process: its window, then the loop.
void UserModeProcess(V8ZTaskConcrete*, IRefCountable*)
{
    const VWindow window = CreateUserModeWindow();
    if (VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid())))
        stack->SetBaseWindow(window, VString(), false, nullptr);
    SetUserModeWindow(window);
    bool test = false;
    UserModeWithDatabase(&test);
    SetUserModeWindow(VWindow());
    myDisposeWindow(window);
}

class ApplicationMode : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRoot = fs::temp_directory_path() / ("usermode_" + std::to_string(::getpid()));
        fs::create_directories(sRoot / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sRoot / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(Text(sRoot / "bin" / "Sample")));
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sRoot, ec);
    }
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(sRoot / "Shop", ec);
        const fs::path project = sRoot / "Shop" / "Project";
        Write(project / "Shop.8ZProject", "{}");
        Write(project / "Sources" / "catalog.8ZCatalog",
              "<base name=\"Shop\"><table name=\"Item\" id=\"1\"><field name=\"ID\" type=\"4\" id=\"1\"/>"
              "<field name=\"Name\" type=\"10\" limiting_length=\"40\" id=\"2\"/></table>"
              "<table name=\"Other\" id=\"2\"><field name=\"X\" type=\"4\" id=\"1\"/></table></base>\n");
        Write(project / "Sources" / "TableForms" / "1" / "List" / "form.8ZForm", kListForm);
        Write(project / "Sources" / "TableForms" / "1" / "Report" / "form.8ZForm", kReportForm);
        Write(project / "Sources" / "TableForms" / "1" / "Entry" / "form.8ZForm", kEntryForm);
        Write(project / "Sources" / "TableForms" / "2" / "Plain" / "form.8ZForm", kEntryForm);
        // The system events method leaves a file per event it is run for.
        Write(project / "Sources" / "DatabaseMethods" / "onSystemEvent.8zm",
              "Text to document(\"" + (sRoot / "event").string() +
                  "\"+Value to text($1)+\".txt\";\"event \"+Value to text($1))\n");
        Write(project / "Sources" / "Methods" / "Fill.8zm",
              "Create new record([Item])\n[Item]Name:=\"pencil\"\nSave current record([Item])\n"
              "Create new record([Item])\n[Item]Name:=\"ruler\"\nSave current record([Item])\n"
              "Create new record([Item])\n[Item]Name:=\"eraser\"\nSave current record([Item])\n");

        VWindowServer::Get().Reset();
        fWindows = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fWindows.get());
        VErrorContext::Current().Clear();
        ASSERT_TRUE(SetUpApplicationLanguage());
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(Text(project / "Shop.8ZProject"))));
        auto d = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop" / "Data" / "data.8ZD"))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        fDatabase = TryOpenFile(params.Get(), nullptr, nullptr);
        ASSERT_NE(fDatabase, nullptr);
        ASSERT_EQ(RunHostProjectMethod(fDatabase, VString("Fill")), kStartupRun_Done);
        // The table's default forms, as the form wizard leaves them.
        const VString list("List"), entry("Entry");
        ASSERT_TRUE(SetTableDefaultFormNames(fDatabase->GetCritHandle(1), &list, &entry));
        // The recent tables the user left: the other table, then the items.
        VRefPtr<VFile> recent = AdoptRef(fDatabase->GetProject()->RetainRecentTablesFile(eCheckNone));
        ASSERT_TRUE(recent);
        fRecentFile = fs::path(recent->GetPath().GetPath().ToStdString());
        Write(fRecentFile, "[2,1]");

        fPDF = sRoot / "out.pdf";
        fs::remove(fPDF, ec);
        VPrintSettings settings;
        settings.SetOutputPath(fPDF);
        V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    }
    void TearDown() override
    {
        RunUntil([] { return !HasActive8ZTasks(); });
        ReleaseHostLanguageRoot();
        SetHostDatabase(nullptr);
        V8ZWindowManager::SetApplicationManager(nullptr);
        fWindows.reset();
        VWindowServer::Get().Reset();
        VErrorContext::Current().Clear();
    }

    bool RunUntil(const std::function<bool()>& inDone, int inMs = 20000)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        return inDone();
    }
    // Starts the Application mode and waits until it shows its first list.
    void Start()
    {
        ASSERT_TRUE(New8ZTask(&UserModeProcess, 0, VString("User mode"), 1, nullptr, nullptr, &fProcess));
        ASSERT_TRUE(RunUntil([] { return GetUserModeTable() != 0; }));
    }
    // Posts a command and lets the loop run until inDone holds.
    bool Command(OsType inCode, int16_t inParam1, int32_t inParam2, const std::function<bool()>& inDone,
                 int inMs = 20000)
    {
        return Post8ZCommand(fProcess, inCode, inParam1, inParam2) && RunUntil(inDone, inMs);
    }
    // Starts the mode and shows table 1's list: its table, or null when
    // the list did not show.
    VDBTableContext* StartOnFirstTable()
    {
        Start();
        if (!Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }))
            return nullptr;
        Idle();
        return GetUserModeFormContext()->GetList().GetTableContext();
    }
    // Lets the loop run a few idle passes.
    void Idle(int inPasses = 20)
    {
        for (int i = 0; i < inPasses; ++i)
            scanprocess(true, true);
    }
    void Stop()
    {
        ASSERT_TRUE(Post8ZCommand(fProcess, FourCC("TSAP"), 0, 0));
        ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    }

    static fs::path sRoot;
    V8ZDatabase_application* fDatabase = nullptr;
    fs::path fRecentFile, fPDF;
    int32_t fProcess = 0;
    std::unique_ptr<V8ZWindowManager> fWindows;
    dialogtest::ScriptedUser fUser;
};

fs::path ApplicationMode::sRoot;

}   // namespace

namespace {

std::string Recent()
{
    std::string out;
    if (V8ZRecentTables* recent = GetUserModeRecentTables())
        for (int16_t t : recent->GetTables())
            out += (out.empty() ? "" : ",") + std::to_string(t);
    return out;
}

std::string Title() { return GetUserModeWindow().GetTitle().ToStdString(); }

bool EndsWith(const std::string& inText, const std::string& inTail)
{
    return inText.size() >= inTail.size() && inText.compare(inText.size() - inTail.size(), inTail.size(), inTail) == 0;
}

// Without its start dialog the custom menus loop hides the top window of
// its process; when the loop ends, that window's bounds are kept as the
// Application-mode window's.
TEST_F(ApplicationMode, TheCustomMenusLoopHidesItsWindowAndKeepsItsBounds)
{
    static VWindow sTop;
    auto body = [](V8ZTaskConcrete*, IRefCountable*) {
        VWindow window = VWindowMgr::Get().CreateWindow({130, 140, 320, 210}, VString("Menus"));
        VWindowServer::Get().Show(window);
        if (VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid())))
            stack->SetBaseWindow(window, VString(), false, nullptr);
        sTop = window;
        usemenu(false, false);
    };
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(body, 0, VString("Menus"), -1, nullptr, nullptr, &process));
    ASSERT_TRUE(RunUntil([] { return !sTop.IsNull() && !sTop.IsVisible(); }));
    const VRect bounds = sTop.GetContentRect();
    ASSERT_TRUE(Post8ZCommand(process, FourCC("USMD"), 0, 0));
    ASSERT_TRUE(RunUntil([] { return !HasActive8ZTasks(); }));
    V8ZWindowPlacement placement;
    const VRect kept = ComputeFirstWindBounds(fDatabase->GetUserPreferences(), placement);
    EXPECT_EQ(kept.x, bounds.x);
    EXPECT_EQ(kept.y, bounds.y);
    EXPECT_EQ(kept.width, bounds.width);
    EXPECT_EQ(kept.height, bounds.height);
    VWindowServer::Get().Close(sTop);
    sTop = VWindow();
}

TEST_F(ApplicationMode, ShowsTheFirstRecentTableAndSwitchesTablesByTheRecentTablesCommand)
{
    Start();
    // The first recent table comes first; it has no output form, so the
    // window shows no list and is titled with the table's name.
    EXPECT_EQ(GetUserModeTable(), 2);
    EXPECT_EQ(Recent(), "2,1");
    EXPECT_EQ(GetUserModeStatus(), kUserMode_NoLayout);
    EXPECT_TRUE(EndsWith(Title(), "Other")) << Title();
    // The window without a layout shows the dialog that says so, with the
    // table's name; it goes once a list shows there.
    ASSERT_TRUE(Command(FourCC("USMD"), 0, 0, [] { return GetUserModeWindow().IsVisible(); }));
    ASSERT_TRUE(RunUntil([this] { return std::count(fUser.fShown.begin(), fUser.fShown.end(), "NO_LAYOUT") == 1; }));
    VRefPtr<V8ZDialog> noLayout(fUser.fOpened.back());
    VString tableName;
    EXPECT_TRUE(noLayout->GetString(VString("C_tableName"), tableName));
    EXPECT_EQ(tableName.ToStdString(), "Other");

    // The recent tables command of the items: all three records listed.
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    EXPECT_EQ(Recent(), "1,2");
    EXPECT_TRUE(EndsWith(Title(), "Item: 3 of 3")) << Title();
    EXPECT_TRUE(noLayout->IsClosed());
    EXPECT_EQ(std::count(fUser.fShown.begin(), fUser.fShown.end(), "NO_LAYOUT"), 1);
    VUserModeFormContext* list = GetUserModeFormContext();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetList().CountRecords(), 3);
    EXPECT_EQ(list->GetList().GetSelectionMode(), kListSelection_Multiple);
    // The window never gets smaller than 70 x 70 whatever the form says.
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    list->GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
    EXPECT_EQ(minWidth, 70);
    EXPECT_EQ(minHeight, 70);
    EXPECT_EQ(maxWidth, 32000);

    // A table that does not exist changes nothing.
    ASSERT_TRUE(Post8ZCommand(fProcess, FourCC("oFRM"), 9, 0));
    Idle();
    EXPECT_EQ(GetUserModeTable(), 1);

    // Leaving keeps the recent tables for the next time.
    Stop();
    EXPECT_EQ(Read(fRecentFile), "[1,2]");
    EXPECT_EQ(GetUserModeStatus(), kUserMode_Outside);
}

TEST_F(ApplicationMode, PrintLetsTheUserChooseTheFormAndPutsTheOutputFormBack)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();

    // The forms of the table, sorted, marked as default input and output
    // forms; the report is chosen.
    std::string items;
    bool okBefore = true, okAfter = false;
    fUser.Then("ChooseFormatPrint", [&](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("lfieldItems"), text);
        items = text.ToStdString();
        d->SetLong(VString("lfield"), 0);
        (void)d->DoCycle(kFormEvent_DataChange);
        okBefore = d->GetEnabled(VString("bOk"), false);
        d->SetLong(VString("lfield"), 3);
        (void)d->DoCycle(kFormEvent_DataChange);
        okAfter = d->GetEnabled(VString("bOk"), false);
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        d->DoObjectAction(VString("bOk"));
    });
    // Then the print dialog, which the user accepts.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Fields(EQuestionKind::kPrint, {}));
    ASSERT_TRUE(Command(FourCC("PRNT"), 0, 0, [this] { return fs::exists(fPDF) && fs::file_size(fPDF) > 0; }));
    Idle();
    EXPECT_EQ(items, "Entry\tI\nList\tO\nReport");
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    const std::string text = PDFText(fPDF);
    EXPECT_NE(text.find("Stock report"), std::string::npos) << text;
    for (const char* name : {"pencil", "ruler", "eraser"})
        EXPECT_NE(text.find(name), std::string::npos) << text;
    // The list is still the one of the output form, which is current again.
    ASSERT_NE(GetUserModeFormContext(), nullptr);
    EXPECT_EQ(GetUserModeFormContext()->GetList().CountRecords(), 3);
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetOutputForm().GetFormName().ToStdString(), "List");
    EXPECT_EQ(GetUserModeStatus(), kUserMode_List);

    // Cancelled: nothing is printed.
    std::error_code ec;
    fs::remove(fPDF, ec);
    VScriptedAnswers::Get().Reset();
    fUser.Click("ChooseFormatPrint", "bCancel");
    ASSERT_TRUE(Command(FourCC("PRNT"), 0, 0, [this] { return fUser.Pending("ChooseFormatPrint") == 0; }));
    Idle();
    EXPECT_FALSE(fs::exists(fPDF));
    VScriptedQuestion asked;
    EXPECT_FALSE(VScriptedAnswers::Get().GetLastQuestion(asked));   // no print dialog
    Stop();
}

}   // namespace

namespace {

TEST_F(ApplicationMode, WindowAndSelectionCommands)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    const VWindow window = GetUserModeWindow();
    ASSERT_FALSE(window.IsNull());
    V8ZWindowManager* windows = V8ZWindowManager::GetApplicationManager();

    // Show all: a reduced selection comes back whole, and the title follows.
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    table->ReduceCurrentSelection(1);
    // An action run from the mode (here the edit command Select All, which
    // goes on to the application) titles the window again when it ends.
    ASSERT_TRUE(Command(FourCC("SLAL"), 0, 0, [] { return EndsWith(Title(), "Item: 1 of 3"); })) << Title();
    ASSERT_TRUE(Command(FourCC("SALL"), 0, 0, [] { return EndsWith(Title(), "Item: 3 of 3"); })) << Title();
    EXPECT_EQ(table->CountSelectedRecords(), 3);

    // The user mode command brings a window too small for it to 110 x 70.
    VWindowServer::Get().ResizeTo(window, 200, 50);
    ASSERT_TRUE(Command(FourCC("USMD"), 0, 0, [&window] { return window.GetContentRect().height == 70; }));
    EXPECT_EQ(window.GetContentRect().width, 110);

    // Its close box hides it (the window stays for the life of the
    // application), and the current table command shows it again.
    ASSERT_TRUE(Post8ZCommandTargetingWindow(windows->Get8ZWindowID(window), FourCC("CLOS"), 0, 0, VString()));
    ASSERT_TRUE(RunUntil([&window] { return !window.IsVisible(); }));
    ASSERT_TRUE(Command(FourCC("CuTb"), 0, 0, [&window] { return window.IsVisible(); }));
    EXPECT_EQ(GetUserModeStatus(), kUserMode_List);

    // The recent-tables command on the current table makes its current
    // output form the table's default one.
    table->GetOutputForm().SetFormName(VString("Report"));
    VDB8ZTableProxy* items = fDatabase->GetCritHandle(1);
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 0,
                        [items] { return GetTableDefaultFormName(items, false).ToStdString() == "Report"; }));
    EXPECT_EQ(GetTableDefaultFormName(items, true).ToStdString(), "Entry");

    // The rollback command shows the backup's rollback form.
    fUser.Then("BackupLogReader", [](V8ZDialog* d) { d->Cancel(); });
    ASSERT_TRUE(Command(FourCC("rlbk"), 0, 0, [this] { return fUser.Pending("BackupLogReader") == 0; }));
    Stop();
}

}   // namespace

namespace {

// The names of the records in selection order (read-only loads).
std::vector<std::string> Names(VDBTableContext* inTable)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < inTable->CountSelectedRecords(); ++i) {
        VString name;
        if (inTable->GotoSelectedRecord(i, 7) && inTable->GetCurrentRecord() != nullptr)
            (void)inTable->GetCurrentRecord()->GetFieldString(2, false, name);
        names.push_back(name.ToStdString());
    }
    (void)inTable->UnloadCurrentRecord(true);
    return names;
}

TEST_F(ApplicationMode, OrderByTheEditorSortsTheSelection)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    const std::vector<std::string> before = Names(table);
    ASSERT_EQ(before, (std::vector<std::string>{"pencil", "ruler", "eraser"}));

    // Cancelled: the order stays.
    fUser.Click("Order By", "bCancel");
    ASSERT_TRUE(Command(FourCC("ORDR"), 0, 0, [this] { return fUser.Pending("Order By") == 0; }));
    Idle();
    EXPECT_EQ(Names(table), before);

    // By name, ascending: eraser, pencil, ruler.
    fUser.Then("Order By", [](V8ZDialog* d) {
        auto* sorts = dynamic_cast<coreruntime::qed::VEditSortsDelegate*>(d->GetDelegate());
        ASSERT_NE(sorts, nullptr);
        const VTree* fields = sorts->GetFieldList();
        ASSERT_NE(fields, nullptr);
        for (size_t i = 0; i < fields->GetChildCount(); ++i)
            if ((fields->GetChildAt(i)->GetIdentifier() & 0xFFFF) == 2)
                sorts->SelectField(int32_t(i));
        d->DoObjectAction(VString("bOne"));
        EXPECT_TRUE(d->GetEnabled(VString("bOK"), false));
        d->DoObjectAction(VString("bOK"));
    });
    const std::vector<std::string> sorted = {"eraser", "pencil", "ruler"};
    ASSERT_TRUE(Command(FourCC("ORDR"), 0, 0, [table, sorted] { return Names(table) == sorted; }));
    EXPECT_EQ(GetUserModeStatus(), kUserMode_List);
    Stop();
}

}   // namespace

namespace {

// The labels command opens the labels wizard of the built-in labels
// component on the mode's table (the database has no labels component).
TEST_F(ApplicationMode, LabelsOpenTheLabelsWizardOnTheTable)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    int32_t table = 0;
    fUser.Then("LABEL_WIZARD", [&table](V8ZDialog* d) {
        table = d->GetLong(VString("C_MASTER_TABLE"));
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(Command(FourCC("LBLS"), 0, 0, [this] { return fUser.Pending("LABEL_WIZARD") == 0; }));
    Idle();
    EXPECT_EQ(table, 1);
    Stop();
}

TEST_F(ApplicationMode, QueryTheEditorsQueryRunsOnTheTable)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    // Cancelled: the selection stays.
    fUser.Click("Query", "bCancel");
    ASSERT_TRUE(Command(FourCC("QURY"), 0, 0, [this] { return fUser.Pending("Query") == 0; }));
    Idle();
    EXPECT_EQ(table->CountSelectedRecords(), 3);
    // A query on the name: one record, and the title says so.
    fUser.Then("Query", [](V8ZDialog* d) {
        d->SetString(VString("C_QueryString"), VString("[Item]Name=\"ruler\""), true);
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(Command(FourCC("QURY"), 0, 0, [table] { return table->CountSelectedRecords() == 1; }));
    Idle();
    EXPECT_TRUE(EndsWith(Title(), "Item: 1 of 3")) << Title();
    EXPECT_EQ(GetUserModeFormContext()->GetList().CountRecords(), 1);
    Stop();
}

}   // namespace

namespace {

// Query by example in the mode's window: the table's input form takes the
// criteria over the list, titled for the query, and the status says so;
// Return validates them, the query runs and the list shows what it found.
// Query and modify then opens the first record found in the input form.
TEST_F(ApplicationMode, QueryByExampleRunsTheTypedCriteriaAndQueryAndModifyOpensTheFirstRecordFound)
{
    V8ZEventDispatcher dispatcher;
    VWindowServer::Get().SetEventDispatcher(&dispatcher);
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    const VWindow window = GetUserModeWindow();
    VGuiDriver d;
    struct Case {
        OsType code;
        const char* title;
        const char* typed;
        int32_t found;
        int32_t status;   // after the query
    } cases[] = {
        {FourCC("QYBE"), "Query by example: Item", "ruler", 1, kUserMode_List},
        {FourCC("QYBE"), "Query by example: Item", "#ruler", 2, kUserMode_List},
        {FourCC("QYMD"), "Query and modify: Item", "eraser", 1, kUserMode_RecordOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + c.typed);
        ASSERT_TRUE(Command(FourCC("SALL"), 0, 0, [table] { return table->CountSelectedRecords() == 3; }));
        Idle();
        ASSERT_TRUE(Command(c.code, 0, 0, [] { return GetUserModeStatus() == kUserMode_QueryByExample; }));
        EXPECT_TRUE(EndsWith(Title(), c.title)) << Title();
        Idle();
        d.Type(VString(c.typed), window);
        Idle();
        d.Key(36, 0, VString("\r"), window);
        ASSERT_TRUE(RunUntil([&c] { return GetUserModeStatus() == c.status; }, 5000))
            << GetUserModeStatus() << " " << table->CountSelectedRecords();
        EXPECT_EQ(table->CountSelectedRecords(), c.found);
        if (c.status == kUserMode_RecordOpen) {
            EXPECT_TRUE(EndsWith(Title(), "Record of Item")) << Title();
            d.Key(53, 0, VString(), window);   // the record is left unchanged
            ASSERT_TRUE(RunUntil([] { return GetUserModeStatus() == kUserMode_List; }));
        }
        Idle();
    }
    // Cancelled: the selection stays as it was.
    ASSERT_TRUE(Command(FourCC("QYBE"), 0, 0, [] { return GetUserModeStatus() == kUserMode_QueryByExample; }));
    Idle();
    d.Key(53, 0, VString(), window);
    ASSERT_TRUE(RunUntil([] { return GetUserModeStatus() == kUserMode_List; }));
    EXPECT_EQ(table->CountSelectedRecords(), 1);
    Stop();
    VWindowServer::Get().SetEventDispatcher(nullptr);
}

// A record open in the input form over the list is left before another
// table shows or another record opens: unchanged without a question,
// changed after "SaveRecord" ("bCancel" keeps it and the table).
TEST_F(ApplicationMode, ARecordOpenOverTheListIsLeftAfterAskingToSaveIt)
{
    V8ZEventDispatcher dispatcher;
    VWindowServer::Get().SetEventDispatcher(&dispatcher);
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    const VWindow window = GetUserModeWindow();
    VGuiDriver d;
    ASSERT_TRUE(Command(FourCC("NRIP"), 0, 0, [] { return GetUserModeStatus() == kUserMode_RecordOpen; }));
    Idle();
    d.Type(VString("compass"), window);
    Idle();
    // Another table: asked, cancelled; the record and the table stay.
    fUser.Click("SaveRecord", "bCancel");
    ASSERT_TRUE(Command(FourCC("oFRM"), 2, 1, [this] { return fUser.Pending("SaveRecord") == 0; }));
    Idle();
    EXPECT_EQ(GetUserModeTable(), 1);
    EXPECT_EQ(GetUserModeStatus(), kUserMode_RecordOpen);
    // Another new record: asked, saved, and a new record opens.
    fUser.Click("SaveRecord", "bSave");
    ASSERT_TRUE(Command(FourCC("NRIP"), 0, 0, [this] { return fUser.Pending("SaveRecord") == 0; }));
    Idle();
    EXPECT_EQ(table->CountRecords(), 4);
    EXPECT_EQ(GetUserModeStatus(), kUserMode_RecordOpen);
    // Untouched, it is left without a question for the other table.
    ASSERT_TRUE(Command(FourCC("oFRM"), 2, 1, [] { return GetUserModeTable() == 2; }));
    Idle();
    EXPECT_EQ(table->CountRecords(), 4);
    EXPECT_EQ(fUser.Pending("SaveRecord"), 0);
    EXPECT_NE(GetUserModeStatus(), kUserMode_RecordOpen);
    Stop();
    VWindowServer::Get().SetEventDispatcher(nullptr);
}

// Quitting or leaving the mode with a modified record open asks to save
// it first: "bCancel" keeps the record and the mode, "bDontSave" drops the
// changes, "bSave" saves them; an unchanged record is left without asking.
TEST_F(ApplicationMode, QuittingOrLeavingWithAModifiedRecordOpenAsksToSaveIt)
{
    V8ZEventDispatcher dispatcher;
    VWindowServer::Get().SetEventDispatcher(&dispatcher);
    VDBTableContext* table = StartOnFirstTable();
    ASSERT_NE(table, nullptr);
    const VWindow window = GetUserModeWindow();
    VGuiDriver d;
    auto openAndType = [&](const char* inText) {
        ASSERT_TRUE(Command(FourCC("NRIP"), 0, 0, [] { return GetUserModeStatus() == kUserMode_RecordOpen; }));
        Idle();
        d.Type(VString(inText), window);
        Idle();
    };
    openAndType("compass");
    fUser.Click("SaveRecord", "bCancel");
    ASSERT_TRUE(Command(FourCC("QUIT"), 0, 0, [this] { return fUser.Pending("SaveRecord") == 0; }));
    Idle();
    EXPECT_EQ(GetUserModeStatus(), kUserMode_RecordOpen) << "cancelled: the record stays";
    fUser.Click("SaveRecord", "bDontSave");
    ASSERT_TRUE(Command(FourCC("QUIT"), 0, 0, [] { return GetUserModeStatus() != kUserMode_RecordOpen; }));
    Idle();
    EXPECT_EQ(fUser.Pending("SaveRecord"), 0);
    EXPECT_EQ(table->CountRecords(), 3) << "the changes were dropped";

    // Leaving the mode: cancelled, the mode goes on; saved, it ends.
    openAndType("stapler");
    fUser.Click("SaveRecord", "bCancel");
    ASSERT_TRUE(Command(FourCC("TSAP"), 0, 0, [this] { return fUser.Pending("SaveRecord") == 0; }));
    Idle();
    EXPECT_TRUE(HasActive8ZTasks());
    EXPECT_EQ(GetUserModeStatus(), kUserMode_RecordOpen);
    fUser.Click("SaveRecord", "bSave");
    ASSERT_TRUE(Command(FourCC("TSAP"), 0, 0, [] { return !HasActive8ZTasks(); }));
    EXPECT_EQ(fUser.Pending("SaveRecord"), 0);
    // The mode again: the saved record is there.
    table = StartOnFirstTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CountRecords(), 4);
    Stop();
    VWindowServer::Get().SetEventDispatcher(nullptr);
}

// A loop that ends without being asked to (the application quits, the
// database closes) saves a modified open record without a question.
TEST_F(ApplicationMode, TheEndOfTheLoopSavesAModifiedRecordWithoutAsking)
{
    V8ZEventDispatcher dispatcher;
    VWindowServer::Get().SetEventDispatcher(&dispatcher);
    VDBTableContext* table = StartOnFirstTable();
    ASSERT_NE(table, nullptr);
    const int32_t before = table->CountRecords();
    ASSERT_TRUE(Command(FourCC("NRIP"), 0, 0, [] { return GetUserModeStatus() == kUserMode_RecordOpen; }));
    Idle();
    VGuiDriver d;
    d.Type(VString("lantern"), GetUserModeWindow());
    Idle();
    const size_t shown = fUser.fShown.size();
    quitglobal = true;
    const bool ended = RunUntil([] { return !HasActive8ZTasks(); });
    quitglobal = false;
    ASSERT_TRUE(ended);
    EXPECT_EQ(std::count(fUser.fShown.begin() + std::ptrdiff_t(shown), fUser.fShown.end(), "SaveRecord"), 0);
    // The mode again: the record was saved.
    table = StartOnFirstTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CountRecords(), before + 1);
    Stop();
    VWindowServer::Get().SetEventDispatcher(nullptr);
}

// An editor opened over a modified record asks to save it first: "bCancel"
// opens no editor and keeps the record; "bSave" saves it, the editor runs,
// and the saved record shows again in the input form.
TEST_F(ApplicationMode, AnEditorOverAModifiedRecordSavesItFirstAndShowsItAgain)
{
    V8ZEventDispatcher dispatcher;
    VWindowServer::Get().SetEventDispatcher(&dispatcher);
    VDBTableContext* table = StartOnFirstTable();
    ASSERT_NE(table, nullptr);
    const VWindow window = GetUserModeWindow();
    VGuiDriver d;
    ASSERT_TRUE(Command(FourCC("NRIP"), 0, 0, [] { return GetUserModeStatus() == kUserMode_RecordOpen; }));
    Idle();
    d.Type(VString("compass"), window);
    Idle();

    fUser.Click("SaveRecord", "bCancel");
    fUser.Click("Order By", "bCancel");
    ASSERT_TRUE(Command(FourCC("ORDR"), 0, 0, [this] { return fUser.Pending("SaveRecord") == 0; }));
    Idle();
    EXPECT_EQ(fUser.Pending("Order By"), 1) << "no editor opened";
    EXPECT_EQ(GetUserModeStatus(), kUserMode_RecordOpen);
    EXPECT_EQ(table->CountRecords(), 3);

    fUser.Click("SaveRecord", "bSave");
    ASSERT_TRUE(Command(FourCC("ORDR"), 0, 0, [this] { return fUser.Pending("Order By") == 0; }));
    Idle();
    EXPECT_EQ(table->CountRecords(), 4);
    EXPECT_EQ(GetUserModeStatus(), kUserMode_RecordOpen) << "the saved record shows again";
    saisierec_runtime* input = GetUserModeFormContext()->GetInputForm();
    ASSERT_NE(input, nullptr);
    VFormObject_runtime* name = input->FindObjectByName(VString("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(input->GetObjectValueText(name).ToStdString(), "compass");
    Stop();
    VWindowServer::Get().SetEventDispatcher(nullptr);
}

std::string Joined(const std::vector<VString>& inTexts)
{
    std::string out;
    for (const VString& t : inTexts)
        out += (out.empty() ? "" : ",") + t.ToStdString();
    return out;
}

std::string Array(V8ZDialog* inDialog, const char* inName)
{
    std::vector<VString> texts;
    (void)inDialog->GetTextArray(VString(inName), texts);
    return Joined(texts) + "@" + std::to_string(inDialog->GetArraySelection(VString(inName)));
}

// Calls a method of the palette's form as its code does, with a table
// number and, when given, a form name.
void CallPalette(const char* inMethod, int16_t inTable, const char* inName = nullptr)
{
    V8ZDatabase::ProjectMethodPatch patch = gDatabase_dial8z->GetProjectMethodPatch(VString(inMethod));
    ASSERT_NE(patch, nullptr) << inMethod;
    champvar_template<256> table{}, name{};
    table.fKind = CV_Long;
    cv_Set<int32_t>(table, kCVOffPayload, inTable);
    std::vector<champvar_template<256>*> cells = {&table};
    if (inName != nullptr) {
        ASSERT_EQ(VStringToCV(VString(inName), &name), 0);
        cells.push_back(&name);
    }
    runtime8zLink link;
    link.fParameters = cells.data();
    link.fParameterCount = int32_t(cells.size());
    patch(&link);
    if (inName != nullptr)
        DisposeCV(&name);
}

TEST_F(ApplicationMode, TheTableChooserShowsTheTablesAndTheFormsOfTheChosenOne)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    ASSERT_TRUE(Command(FourCC("STCH"), 0, 0, [] { return VTableChooserDelegate::sInstance != nullptr; }));
    V8ZDialog* palette = VTableChooserDelegate::sInstance->GetDialog();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetWindowKind(), V8ZDialog::kWindow_Palette);
    EXPECT_EQ(palette->GetLong(VString("C_CurrentTable")), 1);
    EXPECT_EQ(Array(palette, "tTables"), "Item,Other@1");
    // Detail forms are input forms, list and report forms output forms.
    EXPECT_EQ(Array(palette, "tInput"), "Entry@1");
    EXPECT_EQ(Array(palette, "tOutput"), "List,Report@1");
    // A second showing brings the same palette forward.
    ASSERT_TRUE(Post8ZCommand(fProcess, FourCC("STCH"), 0, 0));
    Idle();
    EXPECT_EQ(VTableChooserDelegate::sInstance->GetDialog(), palette);

    // The user picks the other table: the mode shows it, and the palette
    // its forms.
    fUser.Then("TABLES_LIST", [](V8ZDialog* d) {
        d->SetArraySelection(VString("tTables"), 2);
        d->DoObjectEdited(VString("tTables"));
    });
    ASSERT_TRUE(RunUntil([] { return GetUserModeTable() == 2; }));
    EXPECT_EQ(palette->GetLong(VString("C_CurrentTable")), 2);
    EXPECT_EQ(Array(palette, "tInput"), "Plain@0");

    // The form's methods, run in the mode's process as the form runs them:
    // back to the items, then the report becomes the output form (current
    // and default) and the list shows through it.
    bool done = false;
    std::string outputs, outputsWithDetail;
    fUser.Then("TABLES_LIST", [&](V8ZDialog*) {
        CallPalette("C_SET_TABLE", 1);
        CallPalette("C_SET_OUTPUT", 1, "Report");
        std::vector<VString> names;
        int32_t current = 0;
        VTableChooserDelegate::GetFormNames(1, true, names, current);
        outputs = Joined(names) + "@" + std::to_string(current);
        // A detail form made the output form is still listed, and chosen.
        if (VUserModeFormContext* list = GetUserModeFormContext())
            list->GetList().GetTableContext()->GetOutputForm().SetFormName(VString("Entry"));
        VTableChooserDelegate::GetFormNames(1, true, names, current);
        outputsWithDetail = Joined(names) + "@" + std::to_string(current);
        if (VUserModeFormContext* list = GetUserModeFormContext())
            list->GetList().GetTableContext()->GetOutputForm().SetFormName(VString("Report"));
        done = true;
    });
    ASSERT_TRUE(RunUntil([&done] { return done; }));
    EXPECT_EQ(GetUserModeTable(), 1);
    EXPECT_EQ(GetTableDefaultFormName(fDatabase->GetCritHandle(1), false).ToStdString(), "Report");
    EXPECT_EQ(outputs, "List,Report@2");
    EXPECT_EQ(outputsWithDetail, "Entry,List,Report@1");
    ASSERT_NE(GetUserModeFormContext(), nullptr);
    EXPECT_EQ(GetUserModeFormContext()->GetList().CountRecords(), 3);

    // The palette closes with the mode, and its methods go with it.
    Stop();
    EXPECT_EQ(VTableChooserDelegate::sInstance, nullptr);
    EXPECT_EQ(gDatabase_dial8z->GetProjectMethodPatch(VString("C_SET_TABLE")), nullptr);
}

TEST_F(ApplicationMode, TheHighlightedRecordsBecomeTheSelection)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    auto* items = dynamic_cast<VDBTableContext_db8z_Table*>(table);
    ASSERT_NE(items, nullptr);
    // The user highlights the pencil and the eraser.
    VNamedSet* highlighted = items->GetUserSet(true);
    ASSERT_NE(highlighted, nullptr);
    highlighted->Set(table->GetRecordNumber(0));
    highlighted->Set(table->GetRecordNumber(2));
    ASSERT_TRUE(Command(FourCC("SUBT"), 0, 0, [table] { return table->CountSelectedRecords() == 2; }));
    Idle();
    EXPECT_EQ(Names(table), (std::vector<std::string>{"pencil", "eraser"}));
    EXPECT_TRUE(EndsWith(Title(), "Item: 2 of 3")) << Title();
    EXPECT_EQ(GetUserModeFormContext()->GetList().CountRecords(), 2);
    EXPECT_FALSE(highlighted->IsSelected(table->GetRecordNumber(0)));   // emptied
    Stop();
}

TEST_F(ApplicationMode, FormsRunByNameOrFileFromTheMode)
{
    Write(sRoot / "Shop" / "Project" / "Extras" / "Greeting.json",
          R"({"windowTitle": "Greeting", "width": 240, "height": 120, "pages": [null, {"objects": {
              "hello": {"type": "text", "text": "Hello", "left": 5, "top": 5, "width": 100, "height": 16}}}]})");
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    // A list form of the table run by name becomes its output form, current
    // and default, and the list shows through it.
    V8ZCommand run;
    run.fCode = FourCC("RUNF");
    run.fParam1 = 1;
    run.fText = VString("Report");
    VDB8ZTableProxy* items = fDatabase->GetCritHandle(1);
    ASSERT_TRUE(Post8ZCommand(fProcess, run));
    ASSERT_TRUE(RunUntil([items] { return GetTableDefaultFormName(items, false).ToStdString() == "Report"; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    EXPECT_EQ(table->GetOutputForm().GetFormName().ToStdString(), "Report");
    EXPECT_EQ(GetTableDefaultFormName(items, true).ToStdString(), "Entry");
    EXPECT_EQ(GetUserModeStatus(), kUserMode_List);
    // A form that does not exist changes nothing.
    run.fText = VString("Nothing");
    ASSERT_TRUE(Post8ZCommand(fProcess, run));
    Idle();
    EXPECT_EQ(GetTableDefaultFormName(items, false).ToStdString(), "Report");

    // A form file runs as a modeless dialog of its own, in a window with
    // the form's size and title that shows the form; a missing file opens
    // none.
    auto dialogs = [] {
        std::vector<VWindow> found;
        for (const VWindow& w : VWindowServer::Get().GetWindows())
            if (!w.IsClosed() && w != GetUserModeWindow() && GetZFromWindow(w) != nullptr)
                found.push_back(w);
        return found;
    };
    V8ZCommand file;
    file.fCode = FourCC("RUJF");
    file.fText = VString("Project/Extras/Missing.json");
    ASSERT_TRUE(Post8ZCommand(fProcess, file));
    Idle();
    EXPECT_TRUE(dialogs().empty());
    file.fText = VString("Project/Extras/Greeting.json");
    ASSERT_TRUE(Post8ZCommand(fProcess, file));
    ASSERT_TRUE(RunUntil([&dialogs] { return dialogs().size() == 1; }));
    const VWindow dialog = dialogs().front();
    EXPECT_EQ(dialog.GetTitle().ToStdString(), "Greeting");
    EXPECT_EQ(dialog.GetContentRect().width, 240);
    EXPECT_EQ(dialog.GetContentRect().height, 120);
    EXPECT_TRUE(dialog.IsVisible());
    Stop();
}

}   // namespace

namespace {

TEST_F(ApplicationMode, AnOutputFormEditedOnDiskIsLoadedAgainAtTheNextIdlePass)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    ASSERT_NE(GetUserModeFormContext(), nullptr);
    auto rowHeight = [] {
        return GetUserModeFormContext() != nullptr ? GetUserModeFormContext()->GetList().GetRowHeight() : 0;
    };
    EXPECT_EQ(rowHeight(), 20);
    uint32_t formStamp = 0, methodStamp = 0;
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    GetFormModificationStamps(1, table->GetOutputForm(), formStamp, methodStamp);
    EXPECT_NE(formStamp, 0u);
    EXPECT_EQ(methodStamp, 0u);   // the list form has no method

    // The form's file is saved again with taller rows, at a later time: the
    // list is loaded anew.
    const fs::path file = sRoot / "Shop" / "Project" / "Sources" / "TableForms" / "1" / "List" / "form.8ZForm";
    std::string taller = kListForm;
    taller.replace(taller.find("\"markerBody\": 40"), 16, "\"markerBody\": 50");
    Write(file, taller);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    ASSERT_TRUE(RunUntil([&rowHeight] { return rowHeight() == 30; })) << rowHeight();
    EXPECT_EQ(GetUserModeFormContext()->GetList().CountRecords(), 3);
    EXPECT_EQ(GetUserModeStatus(), kUserMode_List);
    Stop();
}

TEST_F(ApplicationMode, CallsForTheWindowWithoutAFormRunAtTheNextIdlePass)
{
    Start();
    // The first table has no output form: the window shows none, so a call
    // for it waits on the process's window stack.
    ASSERT_EQ(GetUserModeStatus(), kUserMode_NoLayout);
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(fProcess));
    ASSERT_TRUE(stack);
    int ran = 0;
    bool busy = false;
    VRefPtr<V8ZWorkerMessage> call = AdoptRef(new V8ZWorkerMessage(
        [&ran, &busy, this](VDBLanguageContext* inContext, VFormContext*) -> int16_t {
            ++ran;
            busy = inContext != nullptr && fDatabase->IsProcessOneBusy();
            return 0;
        },
        false));
    stack->PostTopWindowWorkerMessage(GetUserModeWindow(), call.Get());
    ASSERT_TRUE(RunUntil([&ran] { return ran > 0; }));
    Idle();
    EXPECT_EQ(ran, 1);   // once
    EXPECT_TRUE(busy);   // in the mode's process, as a synchronized action
    Stop();
}

}   // namespace

namespace {

TEST_F(ApplicationMode, QueryByFormulaTheEditorRemembersTheFormulaItRan)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    // The shipped formula editor: a formula that does not check disables OK.
    bool okForBadText = true;
    fUser.Then("Calc Editor", [&okForBadText](V8ZDialog* d) {
        d->SetString(VString("vFormula"), VString("[Item]Name=\"pencil\""), true);
        d->SetString(VString("vFormula"), VString("[Item]Nope="), true);
        d->DoObjectEdited(VString("vFormula"));
        okForBadText = d->GetEnabled(VString("bOK"), false);
        d->SetString(VString("vFormula"), VString("[Item]Name=\"pencil\""), true);
        d->DoObjectEdited(VString("vFormula"));
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(Command(FourCC("QYBF"), 0, 0, [table] { return table->CountSelectedRecords() == 1; }));
    Idle();
    EXPECT_FALSE(okForBadText);
    EXPECT_EQ(Names(table), std::vector<std::string>{"pencil"});
    EXPECT_TRUE(EndsWith(Title(), "Item: 1 of 3")) << Title();

    // The next time the editor shows that formula; cancelled, the
    // selection stays.
    std::string shown;
    fUser.Then("Calc Editor", [&shown](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("vFormula"), text);
        shown = text.ToStdString();
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(Command(FourCC("QYBF"), 0, 0, [this] { return fUser.Pending("Calc Editor") == 0; }));
    Idle();
    EXPECT_NE(shown.find("pencil"), std::string::npos) << shown;
    EXPECT_EQ(table->CountSelectedRecords(), 1);
    Stop();
}

}   // namespace

namespace {

TEST_F(ApplicationMode, ApplyFormulaRunsTheEditedFormulaOnEachRecordOfTheSelection)
{
    Start();
    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    Idle();
    VDBTableContext* table = GetUserModeFormContext()->GetList().GetTableContext();
    ASSERT_NE(table, nullptr);
    fUser.Then("Calc Editor", [](V8ZDialog* d) {
        d->SetString(VString("vFormula"), VString("[Item]Name:=[Item]Name+\"!\""), true);
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(Command(FourCC("AFOR"), 0, 0, [this] { return fUser.Pending("Calc Editor") == 0; }));
    Idle();
    std::vector<std::string> names = Names(table);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"eraser!", "pencil!", "ruler!"}));
    // The editor opens on it again; cancelled, nothing is applied.
    std::string shown;
    fUser.Then("Calc Editor", [&shown](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("vFormula"), text);
        shown = text.ToStdString();
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(Command(FourCC("AFOR"), 0, 0, [this] { return fUser.Pending("Calc Editor") == 0; }));
    Idle();
    EXPECT_NE(shown.find("!"), std::string::npos) << shown;
    names = Names(table);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"eraser!", "pencil!", "ruler!"}));
    Stop();
}

}   // namespace

namespace {

// The items of the recent tables menu: title=command identifier, a "-"
// after a disabled one.
std::string RecentTablesMenu()
{
    V8ZAppMenuBar& bar = V8ZAppMenus::Get().GetMenuBar();
    VMenu* menu = bar.GetMenuByCommandID(VString("LastUsedTables"));
    if (menu == nullptr)
        return "<none>";
    std::string out;
    for (size_t i = 0; i < menu->GetCount(); ++i) {
        const VMenuItem* item = menu->GetItem(i);
        out += (out.empty() ? "" : ",") + item->GetTitle().ToStdString() + "=" +
               bar.GetCommandIDOfItem(menu, i).ToStdString() + (item->IsEnabled() ? "" : "-");
    }
    return out;
}

TEST_F(ApplicationMode, TheRecentTablesMenuFollowsTheRecentTables)
{
    Start();
    Idle();
    EXPECT_EQ(RecentTablesMenu(), "Other=SelectRecentTable2,Item=SelectRecentTable1");
    VAppCommand* current = V8ZAppMenus::Get().GetCommands().GetCommand(FourCC("CuTb"));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->fTitle.ToStdString(), "Show Current Table [Other]");
    // Choosing an item asks for the table's recent-tables command.
    VAppCommandMap& commands = V8ZAppMenus::Get().GetCommands();
    commands.SetHasHostDatabase(true);
    int16_t p1 = 0;
    int32_t p2 = 0;
    EXPECT_EQ(commands.Get8ZCommandFromCommandID(VString("SelectRecentTable1"), p1, p2), FourCC("oFRM"));
    EXPECT_EQ(p1, 1);
    commands.SetHasHostDatabase(false);

    ASSERT_TRUE(Command(FourCC("oFRM"), 1, 1, [] { return GetUserModeTable() == 1; }));
    ASSERT_TRUE(RunUntil([] { return RecentTablesMenu() == "Item=SelectRecentTable1,Other=SelectRecentTable2"; }))
        << RecentTablesMenu();
    EXPECT_EQ(current->fTitle.ToStdString(), "Show Current Table [Item]");
    // While the mode runs an action, the items are disabled.
    bool disabledMeanwhile = false;
    fUser.Then("Order By", [&disabledMeanwhile](V8ZDialog* d) {
        disabledMeanwhile = RecentTablesMenu() == "Item=SelectRecentTable1-,Other=SelectRecentTable2-";
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(Command(FourCC("ORDR"), 0, 0, [this] { return fUser.Pending("Order By") == 0; }));
    Idle();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_EQ(RecentTablesMenu(), "Item=SelectRecentTable1,Other=SelectRecentTable2");
    // Leaving the mode empties the menu.
    Stop();
    EXPECT_EQ(RecentTablesMenu(), "No Table=NoLastUsedTable-");
}

}   // namespace

namespace {

TEST_F(ApplicationMode, AFormFileRunFromTheModeTakesTheBoundsTheUserLeftItWith)
{
    Write(sRoot / "Shop" / "Project" / "Extras" / "Placed.json",
          R"({"windowTitle": "Placed", "width": 240, "height": 120, "geometryStamp": 3, "memorizeGeometry": true,
              "pages": [null, {"objects": {
              "hello": {"type": "text", "text": "Hello", "left": 5, "top": 5, "width": 100, "height": 16}}}]})");
    VRefPtr<VFile> geometry = AdoptRef(VFormGeometry::RetainFileForForm(fDatabase, nullptr, VString("Placed")));
    ASSERT_TRUE(geometry);
    Write(geometry->GetPath().GetPath().ToStdString(),
          R"({"geometryStamp": 3, "bounds": {"left": 70, "top": 80, "width": 300, "height": 150}})");
    Start();
    V8ZCommand file;
    file.fCode = FourCC("RUJF");
    file.fText = VString("Project/Extras/Placed.json");
    ASSERT_TRUE(Post8ZCommand(fProcess, file));
    VWindow placed;
    ASSERT_TRUE(RunUntil([&placed] {
        for (const VWindow& w : VWindowServer::Get().GetWindows())
            if (!w.IsClosed() && w.GetTitle().ToStdString() == "Placed" && GetZFromWindow(w) != nullptr)
                placed = w;
        return !placed.IsNull();
    }));
    const VRect bounds = placed.GetContentRect();
    EXPECT_EQ(bounds.x, 70);
    EXPECT_EQ(bounds.y, 80);
    EXPECT_EQ(bounds.width, 300);
    EXPECT_EQ(bounds.height, 150);
    Stop();
}

// The application's moves between background and front start the utility
// process, which runs the system events method with 1, then 2; outside the
// application environment nothing starts. Killed, the process ends.
TEST_F(ApplicationMode, TheUtilityProcessRunsTheSystemEventsMethodWhenTheApplicationMovesBehindOrToTheFront)
{
    // As the opening installs them: the host's code and the commands.
    SetUtilityTaskLanguageRootGetter(&GetHostLanguageRoot);
    InstallUtilityProcessCommands();
    std::error_code ec;
    fs::remove(sRoot / "event1.txt", ec);
    fs::remove(sRoot / "event2.txt", ec);
    VWindowServer& server = VWindowServer::Get();
    const bool wasApplication = application.load();

    application = false;
    server.SetApplicationActive(false);
    CheckApplicationInBackground();
    Idle();
    EXPECT_EQ(gUtilityTaskPID.load(), -1);
    EXPECT_FALSE(fs::exists(sRoot / "event1.txt"));
    server.SetApplicationActive(true);
    CheckApplicationInBackground();

    application = true;
    server.SetApplicationActive(false);
    CheckApplicationInBackground();
    EXPECT_TRUE(enback.load());
    ASSERT_TRUE(RunUntil([this] { return fs::exists(sRoot / "event1.txt"); }));
    EXPECT_EQ(Read(sRoot / "event1.txt"), "event 1");
    const int32_t utility = gUtilityTaskPID.load();
    ASSERT_NE(utility, -1);
    EXPECT_EQ(getprocesstype(utility), -7);

    // Back in front: the same process runs it with 2.
    server.SetApplicationActive(true);
    CheckApplicationInBackground();
    EXPECT_FALSE(enback.load());
    ASSERT_TRUE(RunUntil([this] { return fs::exists(sRoot / "event2.txt"); }));
    EXPECT_EQ(Read(sRoot / "event2.txt"), "event 2");
    EXPECT_EQ(gUtilityTaskPID.load(), utility);

    KillUtilityTask();
    EXPECT_TRUE(RunUntil([] { return gUtilityTaskPID.load() == -1; }));
    SetUtilityTaskLanguageRootGetter(nullptr);
    application = wasApplication;
}

}   // namespace
