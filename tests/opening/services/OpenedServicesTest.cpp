// The services that an opening of the host database installs, over whole
// openings of a small project: the engine's trigger manager and the REST and
// SQL bridges belong to that opening and go with its database, so that
// opening one database after another leaves nothing behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "values/Conversions.h"
#include "database/services/VB8ZTriggerManager.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "platform/ipc/VTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/engine/DB8ZTriggers.h"
#include "platform/mac/MacHandles.h"

namespace fs = std::filesystem;

namespace ovak {
namespace {

class OpenedServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("opened_services_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(fs::path(OVAK_TEST_DATA_DIR) / "Proj", fRoot / "Proj", fs::copy_options::recursive);
        VErrorContext::Current().Clear();
        erreure = 0;
        fBaseline = db8z_CountLiveTriggerManagers();
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    V8ZDatabase_application* Open(const char* inDataName)
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Proj/Project/Proj.8ZProject").c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Data" / inDataName).c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(db, nullptr) << VErrorContext::Current().GetCount();
        return db;
    }

    fs::path fRoot;
    size_t fBaseline = 0;
};

TEST_F(OpenedServices, EachOpeningInstallsOneTriggerManagerThatGoesWithItsDatabase)
{
    V8ZDatabase_application* first = Open("first.8ZD");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetDB8ZBase(), nullptr);
    DB8ZTriggerManager* manager = DB8ZGetTriggerManager(first->GetDB8ZBase());
    ASSERT_NE(dynamic_cast<VB8ZTriggerManager*>(manager), nullptr);
    EXPECT_EQ(db8z_CountLiveTriggerManagers(), fBaseline + 1);
    EXPECT_EQ(DB8ZGetApplicationIntf(), GetEngineCallbacksBridge());
    EXPECT_NE(GetSQLServerBridge(), nullptr);

    // The next opening replaces the host database: the first one's manager
    // and bridges go with it, and only the new ones live.
    V8ZDatabase_application* second = Open("second.8ZD");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetDB8ZBase(), nullptr);
    EXPECT_EQ(db8z_CountLiveTriggerManagers(), fBaseline + 1);
    EXPECT_NE(DB8ZGetTriggerManager(second->GetDB8ZBase()), nullptr);

    // The engine base may outlive its database (a record or a context still
    // holds it): it no longer reaches a manager that was freed.
    VRefPtr<CDB8ZBase> kept(second->GetDB8ZBase());
    SetHostDatabase(nullptr);
    EXPECT_EQ(db8z_CountLiveTriggerManagers(), fBaseline);
    EXPECT_EQ(DB8ZGetTriggerManager(kept.Get()), nullptr);
    EXPECT_EQ(DB8ZGetApplicationIntf(), nullptr);
    EXPECT_EQ(GetSQLServerBridge(), nullptr);
}

// The query states of a process (46 and 47 per table, 49 for the database)
// and the database's JSON time format (109), on the tables of an opened
// project and a process's database context.
TEST_F(OpenedServices, ProcessQueryStatesAndTheJSONTimeFormatReadAndWriteAsTabled)
{
    V8ZDatabase_application* db = Open("data.8ZD");
    ASSERT_NE(db, nullptr);
    interp_test::Harness harness;
    VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
    auto process = AdoptRef(new VDBBaseContext_db8z(db, engine.Get()));
    db_AttachBaseContext(&harness.Context(), process.Get());
    auto request = [&](int32_t inSelector, int16_t inTable, bool inSet, int32_t inValue, bool* outUnknown) {
        VDBParamRequest r;
        r.fTable = inTable;
        r.fSelector = inSelector;
        r.fSet = inSet;
        r.fValue = inValue;
        r.fDatabase = db;
        r.fContext = &harness.Context();
        return GetSetDBParam(r, outUnknown);
    };
    struct Step {
        int32_t fSelector;
        int16_t fTable;
        bool fSet;
        int32_t fValue;
        int32_t fAnswer;
        bool fUnknown;
    } steps[] = {
        {46, 1, false, 0, 0, false},   // a table context starts at 0
        {46, 1, true, 2, 0, false},    // a set answers the state before it
        {46, 1, false, 0, 2, false},
        {47, 1, false, 0, 0, false},   // the second state is apart
        {47, 1, true, 1, 0, false},
        {47, 1, false, 0, 1, false},
        {46, 1, true, 3, 0, true},     // refused, nothing changes
        {46, 1, true, -1, 0, true},
        {46, 1, false, 0, 2, false},
        {46, 9, false, 0, -1, false},  // no such table: no table context
        {49, 1, false, 0, 0, false},
        {49, 1, true, 1, 0, false},
        {49, 1, false, 0, 1, false},
        {46, 1, false, 0, 2, false},   // the database's state is apart too
        {109, 1, false, 0, 0, false},
        {109, 1, true, 1, 0, false},
        {109, 1, false, 0, 1, false},
        {109, 1, true, 5, 0, false},   // only 1 switches it on
        {109, 1, false, 0, 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.fSelector) + (step.fSet ? " set " : " get ") + std::to_string(step.fValue));
        bool unknown = !step.fUnknown;
        EXPECT_EQ(request(step.fSelector, step.fTable, step.fSet, step.fValue, &unknown), step.fAnswer);
        EXPECT_EQ(unknown, step.fUnknown);
    }
    EXPECT_FALSE(db->GetTimeAsMillisecondsInJSON());

    // The states belong to the process: another process starts afresh.
    interp_test::Harness other;
    VRefPtr<CDB8ZContext> otherEngine(CDB8ZManager::Get()->NewContext(), false);
    auto otherProcess = AdoptRef(new VDBBaseContext_db8z(db, otherEngine.Get()));
    db_AttachBaseContext(&other.Context(), otherProcess.Get());
    VDBParamRequest r;
    r.fSelector = 46;
    r.fDatabase = db;
    r.fContext = &other.Context();
    EXPECT_EQ(GetSetDBParam(r, nullptr), 0);
    db_AttachBaseContext(&other.Context(), nullptr);
    db_AttachBaseContext(&harness.Context(), nullptr);
}

// The sequence of a table (31): a get answers the last number handed out,
// a set makes value + 1 the next one, even below numbers already given.
TEST_F(OpenedServices, TheTableSequenceSelectorReadsAndSetsTheNextNumber)
{
    V8ZDatabase_application* db = Open("data.8ZD");
    ASSERT_NE(db, nullptr);
    interp_test::Harness harness;
    VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
    auto process = AdoptRef(new VDBBaseContext_db8z(db, engine.Get()));
    db_AttachBaseContext(&harness.Context(), process.Get());
    auto request = [&](int16_t inTable, bool inSet, int32_t inValue) {
        VDBParamRequest r;
        r.fTable = inTable;
        r.fSelector = 31;
        r.fSet = inSet;
        r.fValue = inValue;
        r.fDatabase = db;
        r.fContext = &harness.Context();
        bool unknown = true;
        int32_t answer = GetSetDBParam(r, &unknown);
        EXPECT_FALSE(unknown);
        return answer;
    };
    // Saves a new record and answers its sequence number.
    auto addRecord = [&]() -> int32_t {
        VDBTableContext* t = process->GetTableContext(int16_t(1), true);
        if (t == nullptr || !t->CreateRecord(0) || !t->SaveCurrentRecord(0))
            return -1;
        champvar_template<256> id{};
        int32_t number = -1;
        if (t->GetCurrentRecord()->GetFieldValue(1, false, &id) != 0 || !CVToLong(id, &number, false, nullptr))
            number = -1;
        (void)t->UnloadCurrentRecord(false);
        return number;
    };
    EXPECT_EQ(request(1, false, 0), 0);
    EXPECT_EQ(addRecord(), 1);
    EXPECT_EQ(addRecord(), 2);
    EXPECT_EQ(request(1, false, 0), 2);
    EXPECT_EQ(request(1, true, 100), 0);
    EXPECT_EQ(request(1, false, 0), 100);
    EXPECT_EQ(addRecord(), 101);
    // Set lower by hand: the counter follows.
    EXPECT_EQ(request(1, true, 5), 0);
    EXPECT_EQ(request(1, false, 0), 5);
    EXPECT_EQ(addRecord(), 6);
    // No such table: nothing.
    EXPECT_EQ(request(9, false, 0), 0);
    EXPECT_EQ(request(9, true, 3), 0);
    db_AttachBaseContext(&harness.Context(), nullptr);
}

// The web process of the trigger test: it runs the language context it was
// given until told to stop, serving the calls posted to it.
std::atomic<bool> gWebStop{false};
VDBLanguageContext* gWebContext = nullptr;
void WebProcessBody(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    inProcess->SetLanguageContext(gWebContext);
    VTask* task = inProcess->GetTask();
    while (!gWebStop.load() && !task->IsDying()) {
        (void)VTask::ExecuteMessages();
        VTask::Sleep(5);
    }
    inProcess->SetLanguageContext(nullptr);
}

// A process that saves one new record with an engine context that is not
// its own (gSaveContext), as a process that does not own the context does.
CDB8ZBaseContext* gSaveContext = nullptr;
std::atomic<bool> gSaveDone{false};
VError gSaveResult = VE_OK;
void SavingProcessBody(V8ZTaskConcrete*, IRefCountable*)
{
    VRefPtr<CDB8ZTable> table(gSaveContext->GetBase()->RetainTable(1), false);
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> record(table->NewRecord(gSaveContext, err), false);
    gSaveResult = record ? record->Save() : err;
    VErrorContext::Current().Clear();
    gSaveDone = true;
}

// Web services with one process, bound to every engine context; they note
// what the trigger manager asked for.
class OneProcessWeb : public VB8ZWebServices {
public:
    V8ZTaskConcrete* RetainWebProcess(const VString&, const VUUID&) override { return nullptr; }
    void ReleaseWebProcess(V8ZTaskConcrete* inProcess) override { inProcess->Release(); }
    int32_t GetRESTAccessGroup() const override { return 0; }
    V8ZTaskConcrete* RetainWebProcessWithDBZ8ContextUUID(const VUUID& inContext, int32_t inTimeOut,
                                                         const VString& inName, const VUUID&) override
    {
        fContext = inContext;
        fTimeOut = inTimeOut;
        fName = inName.ToStdString();
        return Get8ZTask(fNumber);
    }
    int32_t fNumber = 0;
    VUUID fContext;
    int32_t fTimeOut = 0;
    std::string fName;
};

TEST_F(OpenedServices, ATriggerCalledFromAnotherProcessRunsInTheWebProcessOfItsEngineContext)
{
    std::ofstream(fRoot / "Proj/Project/Sources/catalog.8ZCatalog")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<base name=\"Sample\" uuid=\"5A8F3C2E9B104D6A8E7F1C2B3A4D5E6F\">\n"
           "<table name=\"Person\" id=\"1\">\n"
           "<table_extra trigger_insert=\"true\"/>\n"
           "<field name=\"ID\" type=\"4\" unique=\"true\" autosequence=\"true\" not_null=\"true\" id=\"1\"/>\n"
           "<field name=\"Name\" type=\"10\" limiting_length=\"80\" id=\"2\"/>\n"
           "</table>\n</base>\n";
    V8ZDatabase_application* db = Open("trigger.8ZD");
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->GetCritHandle(1), nullptr);
    ASSERT_TRUE(db->GetCritHandle(1)->IsTriggerOnSaveNew());

    // The context that owns the engine context, with the table's trigger.
    interp_test::Harness owner;
    ASSERT_TRUE(opening_AttachHostBaseContext(&owner.Context()));
    VString trigger;
    VB8ZTriggerManager::GetTriggerMethodName(db->GetCritHandle(1), trigger);
    owner.AddMethod(trigger.ToStdString(), "<>ran:=<>ran+1\n$0:=<>refuse");
    ASSERT_EQ(owner.Run("<>ran:=0\n<>refuse:=0"), 0);
    gSaveContext = db_GetBaseContext(&owner.Context())->GetDB8ZBaseContext();
    ASSERT_NE(gSaveContext, nullptr);

    gWebStop = false;
    gWebContext = &owner.Context();
    OneProcessWeb web;
    ASSERT_TRUE(New8ZTask(&WebProcessBody, 0, VString("Web"), 4, nullptr, nullptr, &web.fNumber));
    VB8ZWebServices* previous = SetB8ZWebServices(&web);
    auto save = [] {
        gSaveDone = false;
        ASSERT_TRUE(New8ZTask(&SavingProcessBody, 0, VString("Saver"), 4, nullptr, nullptr));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!gSaveDone.load() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        ASSERT_TRUE(gSaveDone.load());
    };

    save();
    EXPECT_EQ(gSaveResult, VE_OK);
    EXPECT_EQ(owner.Real("<>ran"), 1);
    EXPECT_EQ(web.fContext, DB8ZGetContextID(gSaveContext));
    EXPECT_EQ(web.fTimeOut, 3600);
    EXPECT_EQ(web.fName, "REST");

    // A refusal in the web process stops the save in the other process.
    ASSERT_EQ(owner.Run("<>refuse:=12"), 0);
    save();
    EXPECT_EQ(gSaveResult, MakeError(FourCC("8ZRT"), 12));
    EXPECT_EQ(owner.Real("<>ran"), 2);

    // Without web services the trigger does not run and the save goes on.
    SetB8ZWebServices(nullptr);
    save();
    EXPECT_EQ(gSaveResult, VE_OK);
    EXPECT_EQ(owner.Real("<>ran"), 2);

    SetB8ZWebServices(previous);
    gWebStop = true;
    EXPECT_TRUE(KillAll8ZTasks(5000));
    // Counting the active processes lets the ended ones go, so their
    // threads are joined before the test ends.
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 5000;
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_FALSE(HasActive8ZTasks());
    opening_DetachHostBaseContext(&owner.Context());
}

// A component whose "onHostDatabaseEvent" method has code (or not).
class EventComponent : public V8ZDatabase {
public:
    EventComponent(const char* inName, bool inDefined) : fName(inName), fDefined(inDefined) {}
    void GetName(VString& outName, bool) const override { outName = VString(fName.c_str()); }
    int32_t GetDatabaseMethodID(short inKind) const override { return inKind == 15 && fDefined ? 115 : 0; }
    bool IsComponent() const override { return true; }
    std::string fName;
    bool fDefined;
};

TEST(HostDatabaseEvents, ComponentsRunTheirEventMethodOnlyWhenTheSettingIsOn)
{
    interp_test::Harness h;
    h.AddMethod("onHostDatabaseEvent", "vEvents:=vEvents*10+$1");
    ASSERT_EQ(h.Run("vEvents:=0"), 0);
    auto host = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    auto first = AdoptRef(new EventComponent("First", true));
    auto silent = AdoptRef(new EventComponent("Silent", false));
    auto second = AdoptRef(new EventComponent("Second", true));
    ASSERT_TRUE(host->_AddLoadedComponent(first.Get()));
    ASSERT_TRUE(host->_AddLoadedComponent(silent.Get()));
    ASSERT_TRUE(host->_AddLoadedComponent(second.Get()));

    // Off by default: nothing runs.
    host->ExecuteComponentsOnHostDatabaseEvent(&h.Context(), 1);
    EXPECT_EQ(h.Real("vEvents"), 0);
    // On: every component with the method, in load order, with the event.
    host->SetExecutesHostDatabaseEvents(true);
    host->ExecuteComponentsOnHostDatabaseEvent(&h.Context(), 1);
    host->ExecuteComponentsOnHostDatabaseEvent(&h.Context(), 2);
    EXPECT_EQ(h.Real("vEvents"), 1122);
    // No context: nothing, and no crash.
    host->ExecuteComponentsOnHostDatabaseEvent(nullptr, 3);
    EXPECT_EQ(h.Real("vEvents"), 1122);
    host->_UnloadComponents();
}

}  // namespace
}  // namespace ovak
