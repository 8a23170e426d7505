// The administration window over a real host database served locally:
// page 1 with its context and main graph, page switching with the
// data-family requesters, the refresh cycle (rows new for one cycle, a
// whole re-read after reopening), the list search and the selected IDs,
// the actions (pages, graph choice, a verification run, a compaction that
// waits for the quit dialog, the alert of a refused action), and the
// open-at-startup setting.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "prefs/V8ZSettingsServerKeys.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZMonitorDialog.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/V8ZMonitorDialogTask.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/network/VServerNetTools.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "forms/objects/framed/VFormObject_MonitorGraph.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/ipc/VTask.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ScopedEnv.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {
namespace {

using test::Adopt;

// Windows open (nothing drawn); modal questions end cancelled unless a
// step is queued for the form.
class WindowPresenter : public I8ZDialogPresenter {
public:
    // Create and InterceptDialog decline by returning null and false; this presenter acts only
    // when a window opens or a modal form runs.
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        // The names are kept in the order of opening, repeats included, so a test can count how
        // often a form such as "ServerQuit" came up.
        fShown.push_back(inDialog->GetFormName().ToStdString());
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        // A step stays in the map after it ran and would answer each later run of the same form.
        // No test here queues one, so each modal form ends as cancelled.
        auto step = fSteps.find(inDialog->GetFormName().ToStdString());
        if (step == fSteps.end())
            return false;
        step->second(inDialog);
        return true;
    }
    std::vector<std::string> fShown;
    std::map<std::string, std::function<void(V8ZDialog*)>> fSteps;
};

// Wires a real base on disk, a host database, the forms, the presenter above and a data model into
// the process-wide pointers, and puts those back afterwards. Tests open the window with Open,
// bring it up to date with Refresh, and use Drive to wait for work done in other tasks.
class MonitorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result tells whether this fixture started the task manager; TearDown shuts it down
        // only in that case.
        fOwnTasks = VTaskMgr::Init();
        fTemp.emplace("ovak-monitor-window");
        std::filesystem::create_directories(P("db"));
        // The configuration home moves into the temporary folder before the database and its
        // settings are made, so the tests do not touch the settings of the user who runs them.
        fConfigHome.emplace("XDG_CONFIG_HOME", P("config"));
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("db/Shop.8ZB").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        ASSERT_TRUE(Adopt(fBase->CreateTable(VString("People"), test::PeopleFields(), err)));
        ASSERT_EQ(fBase->CreateDataFile(VString(P("db/Shop.8ZD").c_str())), VE_OK);
        auto structure = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZB").c_str()))));
        auto data = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZD").c_str()))));
        fHost = AdoptRef(new V8ZDatabase_application(structure.Get(), data.Get(), false, false));
        fHost->_SetDB8ZBase(fBase.Get());
        fHost->SetOpenStatus(0);
        VOpeningSettings& settings = fHost->GetSettings();
        // The three layers must be made in this order, because each one is handed to the
        // constructor of the next: structure, then user, then user data.
        settings.fStructure = AdoptRef(new VPreferences);
        settings.fUser = AdoptRef(new VPreferences(settings.fStructure.Get()));
        settings.fUserData = AdoptRef(new VPreferences(settings.fUser.Get()));
        gDatabase_application = fHost.Get();
        db_SetHostDatabase(fHost.Get());
        Make8ZFolderDatabase(fHost.Get(), fFolders);
        // The previous folders are remembered before they are replaced. The new ones are a member
        // of the fixture, so the global pointer must be put back before the fixture goes away.
        fSavedFolders = Get8ZApplicationFolderDatabase();
        Set8ZApplicationFolderDatabase(&fFolders);

        const std::string resources = std::string(OVAK_SOURCE_DIR) + "/app_resources/";
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString(resources.c_str()))));
        // The forms are the real ones from the source tree, so the tests depend on the names of
        // their variables and objects. The private commands are looked up in this same object.
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
        fPreviousPresenter = I8ZDialogPresenter::Current();
        // Current() hands out a reference, so assigning to it swaps the presenter for the whole
        // process; the line before keeps the old one for TearDown.
        I8ZDialogPresenter::Current() = &fPresenter;
        VScriptedAnswers::Get().Reset();

        // The fixture keeps only a plain pointer and never releases the model itself: the monitor
        // is given it below, and TearDown ends it through StopDataModel.
        fModel = new V8ZServerDataController;
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        // The monitor gets the model before Init and the first Idle, so that it takes over this
        // one, already set to local, on which the tests call UpdateValuesIfNeeded themselves.
        V8ZMonitor::Get()->AdoptDataController(fModel);
        V8ZMonitor::Init(fHost.Get());
        fMonitor = V8ZMonitor::Get();
        V8ZMonitor::Idle();
        // Asserted here so that a monitor that did not start, or a user without rights, shows up
        // as a failed setup and not as odd results in each test.
        ASSERT_TRUE(fMonitor->IsInited());
        ASSERT_TRUE(fMonitor->IsCurrentUserAuthorized());
    }
    void TearDown() override
    {
        // The window goes first because it was built on the monitor, which must outlive it. Where
        // a test has already closed the window, sInstance is null and the delete does nothing. The
        // language processes end next, and only then the model and the monitor.
        delete V8ZMonitorDialog::sInstance;
        (void)KillAll8ZTasks(5000);
        V8ZMonitor::StopDataModel();
        V8ZMonitor::Destroy();
        // Each global pointer is put back before the object it pointed to is released: the forms
        // before fDialogs, the host database before fHost. The other way round, a global would
        // point to a dead object for a moment.
        I8ZDialogPresenter::Current() = fPreviousPresenter;
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs = nullptr;
        Set8ZApplicationFolderDatabase(fSavedFolders);
        db_SetHostDatabase(nullptr);
        gDatabase_application = nullptr;
        fHost = nullptr;
        // TearDown also runs when an assertion stopped SetUp, possibly before the base was made,
        // hence the check.
        if (fBase)
            fBase->Close();
        fConfigHome.reset();
        VScriptedAnswers::Get().Reset();
        VErrorContext::Current().Clear();
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    // Opens the window on page 1.
    V8ZMonitorDialog* Open()
    {
        // The window registers itself as V8ZMonitorDialog::sInstance, through which TearDown
        // deletes it if the test has not closed it. The returned pointer is dead after Close.
        auto* window = new V8ZMonitorDialog(fMonitor);
        EXPECT_TRUE(window->Show(true));
        return window;
    }
    // Samples the model and runs one forced refresh of the window.
    void Refresh(V8ZMonitorDialog* inWindow)
    {
        // Sampling comes first, because the window shows what the model holds; in the other order
        // it would show the values of the cycle before.
        fModel->UpdateValuesIfNeeded();
        inWindow->_UpdateUIIfNeeded(true);
    }
    // Runs the language processes, the messages of this task and the monitor's idle step in turn
    // until inDone holds or ten seconds have passed. It returns the last answer of inDone, so a
    // timeout shows as false and callers can assert on it.
    bool Drive(const std::function<bool()>& inDone)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline) {
            scanprocess(false, true);
            (void)VTask::ExecuteMessages();
            V8ZMonitor::Idle();
        }
        // Asked once more after the loop, so inDone must bear being called again after it has
        // already answered true.
        return inDone();
    }
    static std::vector<double> Numbers(V8ZDialog* inDialog, const char* inArray)
    {
        std::vector<double> values;
        const int32_t size = inDialog->GetArraySize(VString(inArray));
        // Elements are numbered from 1 to the size of the array. Numbers are kept, true becomes 1,
        // and anything else, an unreadable element included, becomes 0: true, false, 12 gives 1,
        // 0, 12.
        for (int32_t i = 1; i <= size; ++i) {
            VJSONValue v;
            values.push_back(inDialog->GetArrayElement(VString(inArray), i, v) && v.IsNumber() ? v.GetNumber()
                             : v.IsTrue()                                                      ? 1
                                                                                               : 0);
        }
        return values;
    }
    static void Fill(V8ZDialog* inDialog, const char* inArray, const std::vector<VJSONValue>& inValues)
    {
        // NewArray starts the column afresh and the index -1 appends, so the array ends with
        // exactly the given values, and with none for an empty list.
        inDialog->NewArray(VString(inArray));
        for (const VJSONValue& v : inValues)
            inDialog->SetArrayElement(VString(inArray), -1, v);
    }
    bool OpenAtStartup() const
    {
        return fHost->GetDatabaseSettings()->GetValue(SettingsServer::Misc::open_admin_window_at_startup);
    }

    WindowPresenter fPresenter;
    I8ZDialogPresenter* fPreviousPresenter = nullptr;
    // Members are destroyed in reverse order, so the temporary folder, declared before the base
    // and the host database, is removed after both references to its files are gone.
    std::optional<filetest::TempFolder> fTemp;
    std::optional<testsupport::ScopedEnv> fConfigHome;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_application> fHost;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
    // Plain pointers, valid from SetUp until TearDown stops the model and destroys the monitor.
    V8ZServerDataController* fModel = nullptr;
    V8ZMonitor* fMonitor = nullptr;
    St8ZFolderDatabase fFolders;
    const St8ZFolderDatabase* fSavedFolders = nullptr;
    bool fOwnTasks = false;
};

// A language process that waits until it is killed: a row of the list.
void WindowTestWaiterBody(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    // The body has to look for the kill itself, and does so after each sleep of 20 ms; otherwise
    // KillAll8ZTasks in TearDown would wait for it in vain.
    while (inProcess->GetTask() != nullptr && !inProcess->GetTask()->IsDying())
        VTask::Sleep(20);
}

VJSONValue Text(const char* inText) { return VJSONValue(VString(inText)); }
VJSONValue Num(double inValue) { return VJSONValue(inValue); }

}   // namespace

TEST_F(MonitorWindow, OpensOnTheOverviewAndSwitchingPagesMovesTheRequesters)
{
    V8ZMonitorDialog* window = Open();
    ASSERT_EQ(V8ZMonitorDialog::sInstance, window);
    ASSERT_NE(window->GetPageDialog(), nullptr);
    EXPECT_EQ(window->GetPageDialog()->GetFormName().ToStdString(), "Server_Window_1");
    EXPECT_EQ(window->GetCurrentPage(), 1);
    // Both flags start with the opposite of what is expected, so a call that succeeds without
    // writing its result fails the test.
    bool local = false, remote = true;
    EXPECT_TRUE(window->GetPageDialog()->GetBool(VString("Moni_C_Context_Local"), local));
    EXPECT_TRUE(window->GetPageDialog()->GetBool(VString("Moni_C_Context_Remote"), remote));
    EXPECT_TRUE(local);
    EXPECT_FALSE(remote);
    EXPECT_TRUE(fMonitor->HasRequester(VUUID()));
    EXPECT_TRUE(OpenAtStartup());
    // The main graph takes its style when the page opens.
    ASSERT_NE(window->GetMainGraph(), nullptr);
    ASSERT_NE(window->GetMainGraph()->GetGraphDocument(), nullptr);
    EXPECT_EQ(window->GetMainGraph()->GetGraphDocument()->GetStyle(), 1);
    // The style is there as soon as the page opens, while the display mode and the curve are
    // checked after a refresh, which brings in the sampled values.
    Refresh(window);
    EXPECT_EQ(window->GetMainGraph()->GetGraphDocument()->GetDisplayMode(), 3);
    EXPECT_NE(window->GetMainGraph()->GetGraphDocument()->GetCurve(0), nullptr) << "the processors' curve";

    // The time span of the main graph: at least a minute, sampled no more
    // often than a second, across the graph's 600 points of width.
    VRefPtr<VValueController> processors = AdoptRef(fModel->RetainValueControllerWithType(20));
    ASSERT_TRUE(processors);
    // The interval is the span divided by 600 points, but at least 1000 ms. For 3600 s, 3600000 /
    // 600 = 6000 ms. For 600 s it is exactly 1000 ms. For 30 s the span is first raised to 60000
    // ms, whose 100 ms per point are then raised to 1000.
    struct Span {
        int32_t fSeconds;
        uint32_t fDuration;
        int32_t fInterval;
    } spans[] = {{30, 60000, 1000}, {3600, 3600000, 6000}, {600, 600000, 1000}};
    for (const Span& span : spans) {
        window->SetCurrentGraphTimeLength(span.fSeconds);
        EXPECT_EQ(processors->GetHistoryDuration(), span.fDuration) << span.fSeconds;
        EXPECT_EQ(processors->GetMinimumIntervalUpdate(), span.fInterval) << span.fSeconds;
    }

    // Pages outside 1..10 change nothing.
    V8ZDialog* first = window->GetPageDialog();
    const int32_t windowNumber = first->GetWindowNumber();
    // 0 and 11 are the nearest numbers beyond each end of the range, and -3 stands for the
    // negative ones.
    for (int32_t page : {0, 11, -3}) {
        window->GoToDialogNumber(page);
        EXPECT_EQ(window->GetPageDialog(), first);
        EXPECT_EQ(window->GetCurrentPage(), 1);
    }
    // Tells whether this monitor's own UUID is among those asking for a data family. Changing
    // pages must withdraw the request of the page left as well as add that of the new one, so the
    // checks below look at both.
    auto requested = [this](E8ZMonitorDataFamily inFamily) {
        const std::vector<VUUID> ids = fMonitor->GetDataFamilyRequesters(inFamily);
        return std::find(ids.begin(), ids.end(), fMonitor->GetOwnUUID()) != ids.end();
    };
    window->GoToDialogNumber(3);
    EXPECT_EQ(window->GetPageDialog()->GetFormName().ToStdString(), "Server_Window_3");
    EXPECT_TRUE(requested(kMonitorFamily_Processes));
    EXPECT_FALSE(requested(kMonitorFamily_Users));
    ASSERT_NE(window->GetMultiGraph(), nullptr);
    EXPECT_EQ(window->GetMultiGraph()->GetGraphDocument()->GetStyle(), 2);
    window->GoToDialogNumber(2);
    EXPECT_TRUE(requested(kMonitorFamily_Users));
    EXPECT_FALSE(requested(kMonitorFamily_Processes));
    window->GoToDialogNumber(10);
    // The form of page 10 carries a suffix, so a form name cannot be built from the page number
    // alone.
    EXPECT_EQ(window->GetPageDialog()->GetFormName().ToStdString(), "Server_Window_10R");
    EXPECT_FALSE(requested(kMonitorFamily_Users));
    // One window for the pages that replaced each other.
    EXPECT_EQ(window->GetPageDialog()->GetWindowNumber(), windowNumber);
}

TEST_F(MonitorWindow, RowsAreNewForOneCycleAndReopeningRereadsTheWholeModel)
{
    int32_t number = 0;
    // The waiter makes sure that at least one language process is alive while the list is read.
    ASSERT_TRUE(New8ZTask(&WindowTestWaiterBody, 0, VString("Waiter"), 1, nullptr, nullptr, &number));
    V8ZMonitorDialog* window = Open();
    window->GoToDialogNumber(3);
    Refresh(window);
    V8ZDialog* page = window->GetPageDialog();
    const std::vector<double> ids = Numbers(page, "_Moni_PS_Process_ID");
    ASSERT_FALSE(ids.empty()) << "the test's own task is a process row";
    EXPECT_EQ(Numbers(page, "_Moni_PS_Process_IsNew").size(), ids.size());
    // Every column has one element per row, declared by the form or not.
    std::vector<VString> columns;
    // The column names come from a row of the model, not from the form, so columns that the form
    // does not declare are checked too.
    fModel->GetProcessesArray()->GetObjects().front()->GetValueVariableNames(columns);
    ASSERT_GT(columns.size(), 2u);
    for (const VString& column : columns)
        EXPECT_EQ(page->GetArraySize(column), int32_t(ids.size())) << column.ToStdString();
    for (double isNew : Numbers(page, "_Moni_PS_Process_IsNew"))
        EXPECT_EQ(isNew, 1);
    EXPECT_GT(page->GetLong(VString("Moni_C_countOfTasks")), 0);
    // The search ran with the page: rows are visible again.
    for (double hidden : Numbers(page, "_Moni_PS_Process_Hidden"))
        EXPECT_EQ(hidden, 0);
    // Nothing was started or ended in between, so the second cycle must find the same rows: their
    // flags drop to 0 and the list of IDs stays equal, in the same order.
    Refresh(window);
    for (double isNew : Numbers(page, "_Moni_PS_Process_IsNew"))
        EXPECT_EQ(isNew, 0) << "new for one cycle only";
    EXPECT_EQ(Numbers(page, "_Moni_PS_Process_ID"), ids) << "no row twice";
    EXPECT_GT(window->GetDataVersion(), 0);

    // The multi graph follows the selection of the list: the selected,
    // visible rows become its curves, each labelled with its process.
    page->NewArray(VString("_Moni_Process_LB"));
    // The list box array holds one flag per row; only the first row is selected.
    for (size_t i = 0; i < ids.size(); ++i)
        page->SetArrayElement(VString("_Moni_Process_LB"), -1, VJSONValue::Bool(i == 0));
    // Writing the array from code does not count as a click, so the test raises the selection
    // signal itself.
    window->GetSignal_ProcessSelection()();
    ASSERT_EQ(window->GetSelectedProcessIDs(), std::vector<int32_t>{int32_t(ids[0])});
    ASSERT_NE(window->GetMultiGraph(), nullptr);
    VMonitorGraphDocument* multi = window->GetMultiGraph()->GetGraphDocument();
    EXPECT_EQ(multi->GetCurvesToShow(), std::vector<int32_t>{int32_t(ids[0])});
    // Curves of the multi graph are looked up by process ID, unlike the main graph above, whose
    // curve was fetched with 0.
    ASSERT_NE(multi->GetCurve(int32_t(ids[0])), nullptr);
    EXPECT_FALSE(multi->GetCurve(int32_t(ids[0]))->fLabel.IsEmpty());
    // A hidden row is no curve.
    page->SetArrayElement(VString("_Moni_PS_Process_Hidden"), 1, VJSONValue::Bool(true));
    window->GetSignal_ProcessSelection()();
    EXPECT_TRUE(window->GetSelectedProcessIDs().empty());
    page->SetArrayElement(VString("_Moni_PS_Process_Hidden"), 1, VJSONValue::Bool(false));

    // Closing and opening again starts from version 0: the lists are rebuilt.
    window->Close();
    EXPECT_EQ(V8ZMonitorDialog::sInstance, nullptr);
    EXPECT_FALSE(OpenAtStartup()) << "closed in the local context";
    window = Open();
    EXPECT_EQ(window->GetDataVersion(), 0);
    window->GoToDialogNumber(3);
    Refresh(window);
    EXPECT_EQ(Numbers(window->GetPageDialog(), "_Moni_PS_Process_ID").size(), ids.size());
}

TEST_F(MonitorWindow, TheSearchHidesRowsWithoutRemovingThem)
{
    V8ZMonitorDialog* window = Open();
    window->GoToDialogNumber(2);
    V8ZDialog* page = window->GetPageDialog();
    // The third row has the ID 0 on purpose: it can be selected and visible and must still be left
    // out of the selected IDs further down.
    Fill(page, "_Moni_US_User_ID", {Num(12), Num(15), Num(0), Num(20)});
    Fill(page, "_Moni_US_User_Name", {Text("Alice"), Text("Bob"), Text("Carol"), Text("Dave")});
    Fill(page, "_Moni_US_User_MachineName", {Text("m1"), Text("m2"), Text("bobs-box"), Text("m4")});
    Fill(page, "_Moni_US_User_SessionName", {Text("s1"), Text("s2"), Text("s3"), Text("ÉLISE")});
    Fill(page, "_Moni_US_User_Hidden", {});
    // Semicolons separate the words, blanks around them are dropped and empty words are ignored. A
    // row stays visible when one of the words is found in one of its columns, whatever the case.
    // So "  ;alice; ;bob " leaves "alice" and "bob", which find rows 1, 2 and 3 and hide row 4.
    struct Case {
        const char* fText;
        std::vector<double> fHidden;
    } cases[] = {
        {"  ;alice; ;bob ", {0, 0, 0, 1}},   // two words; "bob" also finds the machine name
        {"", {0, 0, 0, 0}},
        {" ; ; ", {0, 0, 0, 0}},   // only separators: every row
        {"elise", {1, 1, 1, 0}},   // no diacritic sensitivity
        {"nobody", {1, 1, 1, 1}},
    };
    // The searches are not forced; they run because each text differs from the one before.
    for (const Case& c : cases) {
        window->SearchStringInDialog(VString(c.fText), 2, false);
        EXPECT_EQ(Numbers(page, "_Moni_US_User_Hidden"), c.fHidden) << c.fText;
        EXPECT_EQ(page->GetArraySize(VString("_Moni_US_User_Name")), 4) << "rows stay";
    }
    // Typing in the page's search field searches too.
    page->SetString(VString("Moni_Users_SearchValue"), VString("carol"), false);
    page->DoObjectAction(VString("Moni_Users_SearchValue"));
    EXPECT_EQ(Numbers(page, "_Moni_US_User_Hidden"), (std::vector<double>{1, 1, 0, 1}));
    // "SearchClear" empties the field and shows every row.
    window->_DialogTriggerAction_Message(VString("SearchClear"));
    EXPECT_EQ(Numbers(page, "_Moni_US_User_Hidden"), (std::vector<double>{0, 0, 0, 0}));
    // Makes "nobody" the last text searched, with all rows hidden, which is the starting point for
    // the repeated search below.
    window->SearchStringInDialog(VString("nobody"), 2, false);

    // The same text on the same page again does nothing unless forced.
    page->SetArrayElement(VString("_Moni_US_User_Hidden"), 1, VJSONValue::Bool(false));
    window->SearchStringInDialog(VString("nobody"), 2, false);
    EXPECT_EQ(Numbers(page, "_Moni_US_User_Hidden")[0], 0);
    window->SearchStringInDialog(VString("nobody"), 2, true);
    EXPECT_EQ(Numbers(page, "_Moni_US_User_Hidden")[0], 1);

    // Selected IDs: selected, visible and not 0, each followed by a blank.
    window->SearchStringInDialog(VString("a"), 2, true);   // Dave is hidden? no: "a" is in all but Bob's row
    Fill(page, "_Moni_Users_LB",
         {VJSONValue::Bool(true), VJSONValue::Bool(true), VJSONValue::Bool(true), VJSONValue::Bool(false)});
    Fill(page, "_Moni_US_User_Hidden",
         {VJSONValue::Bool(false), VJSONValue::Bool(true), VJSONValue::Bool(false), VJSONValue::Bool(false)});
    // Rows 1 to 3 are selected, but row 2 is hidden and row 3 has the ID 0, so only 12 is left.
    EXPECT_EQ(window
                  ->_GetSelectedLinesIDInListBox(VString("_Moni_Users_LB"), VString("_Moni_US_User_ID"),
                                                 VString("_Moni_US_User_Hidden"))
                  .ToStdString(),
              "12 ");
    // With no hidden flags at all each row counts as visible, so 15 comes back, while the ID 0 is
    // still left out.
    Fill(page, "_Moni_US_User_Hidden", {});
    EXPECT_EQ(window
                  ->_GetSelectedLinesIDInListBox(VString("_Moni_Users_LB"), VString("_Moni_US_User_ID"),
                                                 VString("_Moni_US_User_Hidden"))
                  .ToStdString(),
              "12 15 ");
    EXPECT_EQ(window->_GetSelectedLineIndex(VString("_Moni_Users_LB"), 2), 2);
    // A row that is not selected and a row beyond the end of the list both give 0.
    EXPECT_EQ(window->_GetSelectedLineIndex(VString("_Moni_Users_LB"), 4), 0);
    EXPECT_EQ(window->_GetSelectedLineIndex(VString("_Moni_Users_LB"), 9), 0);
    // The window's list writes its selection as numbers: 1 is selected.
    Fill(page, "_Moni_Users_LB", {VJSONValue(0.0), VJSONValue(1.0), VJSONValue(1.0), VJSONValue(0.0)});
    EXPECT_EQ(window
                  ->_GetSelectedLinesIDInListBox(VString("_Moni_Users_LB"), VString("_Moni_US_User_ID"),
                                                 VString("_Moni_US_User_Hidden"))
                  .ToStdString(),
              "15 ");
    // The result is the rank among the selected rows, not the row number: rows 2 and 3 are
    // selected, so row 3 is the second.
    EXPECT_EQ(window->_GetSelectedLineIndex(VString("_Moni_Users_LB"), 3), 2);
    // Selects the first three rows again, because the action below reads the selection from this
    // page before it moves to page 3.
    Fill(page, "_Moni_Users_LB",
         {VJSONValue::Bool(true), VJSONValue::Bool(true), VJSONValue::Bool(true), VJSONValue::Bool(false)});

    // "UsersProcesses" searches the processes of the selected users' sessions.
    window->_DialogTriggerAction_Message(VString("UsersProcesses"));
    ASSERT_EQ(window->GetCurrentPage(), 3);
    VString searched;
    (void)window->GetPageDialog()->GetString(VString("Moni_Process_SearchValue"), searched);
    // Carol's session is included although her ID is 0: the sessions are gathered by selected row,
    // not by ID. Each name ends with the semicolon that separates search words, so the text finds
    // the processes of any of the three.
    EXPECT_EQ(searched.ToStdString(), "s1;s2;s3;");
    EXPECT_EQ(window->GetPageDialog()->GetLong(VString("Moni_UIAction_ProcessSearch13")), 0);
    EXPECT_EQ(window->GetPageDialog()->GetLong(VString("Moni_UIAction_ProcessSearch11")), 1);
}

TEST_F(MonitorWindow, ActionsChangePagesAndTheGraphAndAskTheMonitor)
{
    V8ZMonitorDialog* window = Open();
    window->_DialogTriggerAction_Message(VString("Toolbar_3"));
    EXPECT_EQ(window->GetCurrentPage(), 3);
    // A page number above 10, none at all, a letter in its place and an unknown action are all
    // ignored without an alert and leave page 3 open.
    for (const char* ignored : {"Toolbar_12", "Toolbar_", "Toolbar_x", "NoSuchAction"}) {
        window->_DialogTriggerAction_Message(VString(ignored));
        EXPECT_EQ(window->GetCurrentPage(), 3) << ignored;
    }
    // The form's action objects reach the dispatcher by their name.
    window->GetPageDialog()->DoObjectAction(VString("Moni_UIAction_Toolbar_1"));
    EXPECT_EQ(window->GetCurrentPage(), 1);

    // The graph choice: 1 to 5 select a controller type, others nothing.
    struct Display {
        int32_t fChoice;
        int32_t fType;
    } displays[] = {{2, 21}, {0, 21}, {6, 21}, {3, 18}, {5, 55}, {1, 20}};
    // The order matters: 0 and 6 come straight after choice 2, so the type 21 they expect shows
    // that the graph was left as it was.
    for (const Display& d : displays) {
        window->GetPageDialog()->SetLong(VString("Moni_R_SetDisplay"), d.fChoice);
        window->_DialogTriggerAction_Message(VString("SetDisplay"));
        EXPECT_EQ(window->GetGraphType(), d.fType) << d.fChoice;
    }

    // Users actions need the form's OK and selected users: nothing, no alert.
    window->_DialogTriggerAction_Message(VString("UsersMessage"));
    window->_DialogTriggerAction_Message(VString("ProcessPause"));
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u);

    // A verification runs on the server; a second maintenance action is
    // refused and its alert names the reason.
    window->_DialogTriggerAction_Message(VString("VerifyRecords"));
    I8ZMonitorDelegate* delegate = fMonitor->GetDelegate();
    ASSERT_NE(delegate, nullptr);
    int32_t running = 0;
    ASSERT_TRUE(delegate->GetSimpleMultiTaskBlocker(&running));
    EXPECT_EQ(running, kMonitorAction_VerifyRecordsAndIndexes);
    window->_DialogTriggerAction_Message(VString("VerifyApplication"));
    VScriptedQuestion alert;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(alert));
    EXPECT_EQ(alert.fMessage.ToStdString(),
              V8ZMonitorDialog::GetActionErrorText(VE_MONITOR_VERIFY_RUNNING).ToStdString());
    // A compaction is refused while it runs: no quit dialog.
    window->_DialogTriggerAction_Message(VString("CompactRecords"));
    EXPECT_EQ(std::count(fPresenter.fShown.begin(), fPresenter.fShown.end(), "ServerQuit"), 0);
    // The test must wait for the verification to end, or the next compaction would be refused
    // again and never reach the quit dialog.
    ASSERT_TRUE(Drive([&] { return !delegate->GetSimpleMultiTaskBlocker(nullptr); }));

    // Now the quit dialog asks first; cancelled, nothing is compacted.
    const size_t asked = VScriptedAnswers::Get().GetQuestionCount();
    // The presenter has no step for "ServerQuit", so the dialog opens, is recorded and ends
    // cancelled. It is a form and not a scripted question, so the count of questions does not
    // move.
    window->_DialogTriggerAction_Message(VString("CompactRecords"));
    EXPECT_EQ(std::count(fPresenter.fShown.begin(), fPresenter.fShown.end(), "ServerQuit"), 1);
    EXPECT_FALSE(delegate->GetSimpleMultiTaskBlocker(nullptr));
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), asked);
}

// Aborting a process asks first and acts only when accepted; once the
// process has ended, the same selection is told of and nothing is asked.
TEST_F(MonitorWindow, AbortingAProcessAsksFirstAndAnEndedOneIsToldOf)
{
    int32_t number = 0;
    ASSERT_TRUE(New8ZTask(&WindowTestWaiterBody, 0, VString("Waiter"), 1, nullptr, nullptr, &number));
    // Holding a reference keeps the object alive after its process has ended, so IsAlive can still
    // be asked then.
    VRefPtr<V8ZTaskConcrete> waiter = AdoptRef(Get8ZTask(number));
    ASSERT_TRUE(waiter);
    V8ZMonitorDialog* window = Open();
    window->GoToDialogNumber(3);
    Refresh(window);
    V8ZDialog* page = window->GetPageDialog();
    const std::vector<double> ids = Numbers(page, "_Moni_PS_Process_ID");
    auto rowIsThere = [&](double inID) {
        // The model returns a retained row or null. AdoptRef takes over that reference and drops
        // it at the end of the statement, so the question itself does not keep a row alive.
        return VRefPtr<VObjectController>(AdoptRef(fModel->RetainObjectWithID(int32_t(inID)))).Get() != nullptr;
    };
    // The size of the list stands for "not found" and is ruled out by the assertion below. The row
    // is recognised by its task, since the IDs in the list are those of the model and not the
    // process number from New8ZTask.
    size_t at = ids.size();
    for (size_t i = 0; i < ids.size(); ++i) {
        VRefPtr<VObjectController> row = AdoptRef(fModel->RetainObjectWithID(int32_t(ids[i])));
        if (auto* process = dynamic_cast<VObjectController_Process*>(row.Get());
            process != nullptr && process->GetTask() == waiter->GetTask())
            at = i;
    }
    ASSERT_LT(at, ids.size()) << "the waiter's row";
    page->NewArray(VString("_Moni_Process_LB"));
    for (size_t i = 0; i < ids.size(); ++i)
        page->SetArrayElement(VString("_Moni_Process_LB"), -1, VJSONValue::Bool(i == at));
    auto asked = [] { return VScriptedAnswers::Get().GetQuestionCount(); };

    // Refused (no answer is No): the process runs on.
    window->_DialogTriggerAction_Message(VString("ProcessKill"));
    ASSERT_EQ(asked(), 1u);
    VScriptedQuestion question;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    EXPECT_NE(question.fMessage.ToStdString().find("Abort"), std::string::npos) << question.fMessage.ToStdString();
    for (int i = 0; i < 20; ++i)
        (void)Drive([] { return true; });
    EXPECT_TRUE(waiter->IsAlive());
    // Accepted: it ends.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    window->_DialogTriggerAction_Message(VString("ProcessKill"));
    EXPECT_EQ(asked(), 2u);
    EXPECT_TRUE(Drive([&] { return !waiter->IsAlive(); }));
    // The model drops its row before the list is refreshed: the row still
    // selected is told of as ended, nothing is asked or sent.
    ASSERT_TRUE(Drive([&] {
        // Only the model is sampled here, not the window, so the page keeps its outdated row and
        // the selection on it.
        fModel->UpdateValuesIfNeeded();
        return !rowIsThere(ids[at]);
    }));
    window->_DialogTriggerAction_Message(VString("ProcessKill"));
    // The count runs over the whole test: the refused question, the accepted one, and now the
    // alert.
    ASSERT_EQ(asked(), 3u) << "the alert only, no confirmation";
    VScriptedQuestion alert;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(alert));
    EXPECT_NE(alert.fMessage.ToStdString().find("ended"), std::string::npos) << alert.fMessage.ToStdString();
}

TEST_F(MonitorWindow, ChangedValuesSetTheirDirtyFlagsOnlyWhenTheFormCanHoldTheName)
{
    V8ZMonitorDialog* window = Open();
    // Two values of the page: one whose dirty flag fits a form variable, one
    // whose flag name would be 32 characters or more.
    auto* shortOne = new monitortest::CountingValue("Moni_C_Short", -1, 300);
    auto* longOne = new monitortest::CountingValue("Moni_C_AVeryLongValueNameOfTheModel", -1, 301);
    for (monitortest::CountingValue* value : {shortOne, longOne}) {
        // The flag variable must be asked for on each value; it is set before the value joins the
        // model and is sampled for the first time.
        value->SetNeedsIsDirty8ZVariable(true);
        value->fValue = 7;
        fModel->_AddValueController(value, 0);
    }
    // Guards the premise of the test: the two flag names must lie on either side of the limit of
    // 31 characters. The long value's own name already has 35.
    ASSERT_LE(shortOne->GetDirtyVariableName().GetLength(), 31);
    ASSERT_GE(longOne->GetDirtyVariableName().GetLength(), 32);
    fModel->UpdateValuesIfNeeded();
    window->_UpdateUIIfNeeded(true);
    V8ZDialog* page = window->GetPageDialog();
    EXPECT_EQ(page->GetLong(VString("Moni_C_Short")), 7);
    bool dirty = false;
    EXPECT_TRUE(page->GetBool(shortOne->GetDirtyVariableName(), dirty));
    // The flag is expected although _UpdateValue reports no change here, as fReportChange keeps
    // its default of false.
    EXPECT_TRUE(dirty);
    EXPECT_FALSE(page->HasVariable(longOne->GetDirtyVariableName()));
}

namespace {

// Runs a private command of the window's forms with long parameters; its
// long result, or INT32_MIN when it returned none.
int32_t RunPrivateCommand(V8ZDatabase* inDialogs, const char* inName, std::vector<int32_t> inParameters = {})
{
    // An unknown command gives INT32_MIN, which keeps it apart from the -1 that the commands
    // themselves answer.
    V8ZDatabase::ProjectMethodPatch patch = inDialogs->GetProjectMethodPatch(VString(inName));
    if (patch == nullptr)
        return INT32_MIN;
    // Cell 0 takes the result and the parameters start at cell 1. The vector has its full size
    // from the start, so the pointers gathered below stay valid. For {2, 4000} there are three
    // cells, with 2 in cell 1, 4000 in cell 2 and a parameter count of 2.
    std::vector<champvar_template<256>> cells(inParameters.size() + 1);
    for (auto& cell : cells) {
        std::memset(&cell, 0, sizeof cell);
        // The result cell starts undefined, so a command that returns nothing leaves it so and the
        // last line can tell that from a returned 0.
        cell.fKind = CV_Undefined;
    }
    std::vector<champvar_template<256>*> pointers;
    for (size_t i = 0; i < inParameters.size(); ++i) {
        cells[i + 1].fKind = CV_Long;
        cv_Set(cells[i + 1], kCVOffPayload, inParameters[i]);
        pointers.push_back(&cells[i + 1]);
    }
    runtime8zLink link;
    link.fResult = &cells[0];
    link.fParameters = pointers.data();
    link.fParameterCount = int32_t(pointers.size());
    patch(&link);
    return cells[0].fKind == CV_Long ? cv_Get<int32_t>(cells[0], kCVOffPayload) : INT32_MIN;
}

}   // namespace

TEST_F(MonitorWindow, ThePrivateCommandsAnswerForTheMonitorAndTheWindow)
{
    V8ZMonitorDialog* window = Open();
    (void)window;
    fMonitor->SetLocalUpdateInterval(1500);
    EXPECT_EQ(RunPrivateCommand(fDialogs.Get(), "C_PROCESS_GET_UPDATE_INTERVALL", {1}),
              fMonitor->GetLocalUpdateInterval());
    // The first parameter chooses the interval: 1 is the local one, 2 the remote one, and for 3,
    // which is neither, the command answers -1.
    EXPECT_EQ(RunPrivateCommand(fDialogs.Get(), "C_PROCESS_GET_UPDATE_INTERVALL", {3}), -1);
    (void)RunPrivateCommand(fDialogs.Get(), "C_PROCESS_SET_UPDATE_INTERVALL", {2, 4000});
    EXPECT_EQ(fMonitor->GetRemoteUpdateInterval(), 4000);
    // The backup kind needs the window, its monitor and its database; without
    // the window it answers -1 rather than reading what is not there.
    EXPECT_NE(RunPrivateCommand(fDialogs.Get(), "C_GET_CURRENT_BACKUP_KIND"), INT32_MIN);
    // The destructor has to clear sInstance: the command below looks for the window, and TearDown
    // deletes through the same pointer again.
    delete V8ZMonitorDialog::sInstance;
    EXPECT_EQ(RunPrivateCommand(fDialogs.Get(), "C_GET_CURRENT_BACKUP_KIND"), -1);
}

TEST_F(MonitorWindow, TheWindowRunsInAProcessOfItsOwnThatItsCommandsEnd)
{
    // A database nobody else reaches has nothing to administer.
    EXPECT_FALSE(V8ZMonitorDialogTask::StartTaskAndShow());
    EXPECT_EQ(V8ZMonitorDialogTask::sInstance, nullptr);

    V8ZServer server;
    V8ZServedDatabase served;
    served.fParameters = AdoptRef(new VDatabaseStartupParameters());
    // The server is given the same structure and data files as the host database of the fixture,
    // so it serves the database that the window administers.
    served.fParameters->SetStructureFileToOpen(fHost->GetStructureFile(), false);
    served.fParameters->SetDataFileToOpen(fHost->GetDataFile(), false);
    server.SetDatabase(served);
    server.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
    clientserver_SetApplicationServer(&server);
    // Declared after the server and so destroyed before it: the global pointer is cleared while
    // the server still exists, also when an assertion leaves the test early.
    struct Unset {
        ~Unset() { clientserver_SetApplicationServer(nullptr); }
    } unset;

    ASSERT_TRUE(V8ZMonitorDialogTask::StartTaskAndShow());
    V8ZMonitorDialogTask* task = V8ZMonitorDialogTask::sInstance;
    ASSERT_NE(task, nullptr);
    // StartTaskAndShow returns before the window is ready, as the window is made in its own
    // process. The null check comes first because sInstance is still empty until then.
    ASSERT_TRUE(
        Drive([] { return V8ZMonitorDialog::sInstance != nullptr && V8ZMonitorDialog::sInstance->IsUIReady(); }));
    const int32_t number = task->GetProcessNumber();
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    ASSERT_TRUE(process);
    EXPECT_EQ(process->GetType(), V8ZMonitorDialogTask::kProcessType);
    EXPECT_EQ(V8ZMonitorDialog::sInstance->GetWindowTask(), process->GetTask());
    // From this task the window is not shown: it belongs to its process.
    EXPECT_FALSE(V8ZMonitorDialog::sInstance->Show(true));
    // Opening again reuses the process.
    ASSERT_TRUE(V8ZMonitorDialogTask::StartTaskAndShow());
    EXPECT_EQ(V8ZMonitorDialogTask::sInstance, task);
    // The window refreshes in its own process.
    ASSERT_TRUE(Drive([] { return V8ZMonitorDialog::sInstance->GetDataVersion() > 0; }));

    // The command is only posted, so the end has to be waited for. Both pointers must become null:
    // that of the process and that of the window.
    ASSERT_TRUE(Post8ZCommand(number, FourCC("ClMo"), 0, 0));
    ASSERT_TRUE(
        Drive([] { return V8ZMonitorDialogTask::sInstance == nullptr && V8ZMonitorDialog::sInstance == nullptr; }));
    // Compare with Close in the local context, which turns this setting off.
    EXPECT_TRUE(OpenAtStartup()) << "ending the process is no closing by the user";
}

TEST(MonitorWindowTexts, TheAlertOfARefusedRequestNamesItsReason)
{
    // An error of the monitor's own component shows its number alone, and one of another component
    // adds the four letters: "error 9)" against "error 12 ABCD)". The closing bracket in the
    // expected part proves that nothing follows. A plain VError such as -7 keeps its sign.
    struct Case {
        VError fError;
        const char* fPart;
    } cases[] = {
        {VE_MONITOR_VERIFY_RUNNING, "verification"},
        {VE_MONITOR_COMPACT_RUNNING, "compaction"},
        {VE_MONITOR_BACKUP_RUNNING, "backup"},
        {VE_MONITOR_RESTART_RUNNING, "restarting"},
        {MakeError(kCOMPONENT_MONITOR, 9), "error 9)"},
        {VError(-7), "error -7"},
        {MakeError(FourCC("ABCD"), 12), "error 12 ABCD)"},
    };
    for (const Case& c : cases) {
        const std::string text = V8ZMonitorDialog::GetActionErrorText(c.fError).ToStdString();
        EXPECT_NE(text.find(c.fPart), std::string::npos) << text;
    }
    EXPECT_TRUE(V8ZMonitorDialog::GetActionErrorText(VE_OK).IsEmpty());
    // The lookup ignores case, as the window's action is spelled "VerifyRecords". "SetDisplay" is
    // handled by the window itself and is no request to the monitor, hence 0.
    EXPECT_EQ(V8ZMonitorDialog::_GetActionTypeForActionName(VString("verifyrecords")), 7);
    EXPECT_EQ(V8ZMonitorDialog::_GetActionTypeForActionName(VString("SetDisplay")), 0);
}

}   // namespace ovak
