// A list form over 10,000 records of a remote client's base, whose serving
// session runs in this process behind a loopback manager that counts the
// requests: drawing a page costs one request however many rows it shows,
// and a row another client changed shows its new value on the next page;
// a list box's window of rows in a detail form costs one request as well,
// and a record a cell edit saved stays loaded and locked on the server for
// the row's next edits until idle time gives it back after its delay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VListDataEntry.h"
#include "listbox/VGridCellValue.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZRemote.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/platform/engine/remote/RemoteLoopback.h"

using namespace ovak;

namespace {

constexpr int kRemoteRecords = 10000;
constexpr int kRemoteRows = 25;
constexpr int kRemoteRowHeight = 20;

DB8ZFieldDef RemoteField(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

class RemoteListForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        VWindowServer::Get().Reset();
        fDir = std::filesystem::temp_directory_path() / ("remote_list_" + std::to_string(::getpid()));
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir / "client");
        VError err = VE_OK;
        fServed = AdoptRef(CDB8ZManager::Get()->CreateBase(Path("served.8zb"), nullptr, err));
        ASSERT_TRUE(fServed);
        VRefPtr<CDB8ZTable> table = AdoptRef(fServed->CreateTable(
            VString("People"), {RemoteField("Name", DB8Z_String, 40), RemoteField("Age", DB8Z_Long)}, err));
        ASSERT_TRUE(table);
        ASSERT_EQ(fServed->CreateDataFile(Path("served.8zd")), VE_OK);
        fServerContext = AdoptRef(fServed->NewContext());
        ASSERT_EQ(fServerContext->StartTransaction(), VE_OK);
        for (int i = 1; i <= kRemoteRecords; ++i) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(table->NewRecord(fServerContext.Get(), err));
            ASSERT_EQ(r->SetFieldValue(1, VString(("person " + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->SetFieldValue(2, VLong(i % 90)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
        ASSERT_EQ(fServerContext->CommitTransaction(), VE_OK);

        fManager = std::make_unique<enginetest::LoopbackManager>(fServed.Get());
        fClient = AdoptRef(CDB8ZManager::Get()->OpenRemoteBase(fManager.get(), VUUID(), Path("client"), err));
        ASSERT_TRUE(fClient);
        fDatabase = AdoptRef(new V8ZDatabase_engine(fClient.Get(), true));
        (void)fDatabase->_Init_CritHandles();
        db_SetHostDatabase(fDatabase.Get());
        fHarness.SetTables(fDatabase.Get());
        fEngine = AdoptRef(CDB8ZManager::Get()->NewContext());
        fProcess = AdoptRef(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()));
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        fTable = fProcess->GetTableContext(1, true);
        ASSERT_NE(fTable, nullptr);
        fTable->AllRecords(0);

        std::ofstream(fDir / "form.8ZForm") << R"({"markerHeader": 20, "markerBody": 40, "markerBreak": 40,
            "markerFooter": 40, "width": 400, "height": 600, "pages": [null, {"objects": {
            "name": {"type": "input", "left": 5, "top": 22, "width": 200, "height": 16, "dataSource": "[People]Name"},
            "age": {"type": "input", "left": 210, "top": 22, "width": 60, "height": 16, "dataSource": "[People]Age"}
            }}]})";
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(Path("form.8ZForm"))));
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(1);
        fForm = AdoptRef(VJSONFormLoader::CreateForm(env, fDatabase.Get(), proxy, file.Get(), VString("L"), nullptr));
        ASSERT_TRUE(fForm);
        fWindow = VWindowServer::Get().CreateWindow(VRect{0, 0, 400, 20 + kRemoteRows * kRemoteRowHeight},
                                                    VString("list"), 8, 0);
        fEntry = std::make_unique<saisierec_list>(fDatabase.Get(), proxy, &fHarness.Context(), fWindow);
        fEntry->SetHasScrollBars(false);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        fEntry->Resize(400, 20 + kRemoteRows * kRemoteRowHeight);
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        fForm = nullptr;
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        if (fClient)
            fClient->Close();
        fClient = nullptr;
        fManager.reset();
        fServerContext = nullptr;
        if (fServed)
            fServed->Close();
        VErrorContext::Current().Clear();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    VString Path(const char* inName) const { return VString((fDir / inName).c_str()); }

    // The page at the row given drawn into the recording context: the
    // requests it cost for its rows (every kind but the lock requests: the
    // first pass gives back the lock of the current record it unloads).
    int DrawPageAt(int32_t inFirstRow, VRecordingGraphicContext& outContext)
    {
        fEntry->SetVerticalScroll(inFirstRow * kRemoteRowHeight, false, false);
        const int before = fManager->fSent - fManager->fSentByKind[kDB8ZRequest_Lock];
        fEntry->GetList().DrawList(&outContext, VRegion(VRect{0, 0, 400, double(20 + kRemoteRows * kRemoteRowHeight)}),
                                   false, true);
        return fManager->fSent - fManager->fSentByKind[kDB8ZRequest_Lock] - before;
    }
    // A detail form holding one list box "lb" over the current selection,
    // with the name and the age of each row.
    VRefPtr<VJSONForm> ListBoxForm()
    {
        VJSONValue definition;
        EXPECT_EQ(VJSONImporter::ParseString(VString(R"({"width":300,"height":420,"pages":[{"objects":{}},{"objects":{
            "lb":{"type":"listbox","listboxType":"currentSelection","table":1,"left":10,"top":10,"width":260,
            "height":400,"rowHeight":"20px","headerHeight":"20px",
            "columns":[{"name":"cName","dataSource":"[People]Name","width":160,"header":{"name":"hName","text":"Name"}},
                       {"name":"cAge","dataSource":"[People]Age","width":60,"header":{"name":"hAge","text":"Age"}}]}}}]})"),
                                             definition),
                  VE_OK);
        return AdoptRef(new VJSONForm(fDatabase.Get(), nullptr, VString("Lists"), nullptr, definition.GetObject()));
    }
    static bool Drawn(const VRecordingGraphicContext& inContext, const std::string& inText)
    {
        const std::vector<std::string>& lines = inContext.GetLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("text", 0) == 0 && line.find("\"" + inText + "\"") != std::string::npos;
        });
    }

    std::filesystem::path fDir;
    VRefPtr<CDB8ZBase> fServed;
    VRefPtr<CDB8ZBaseContext> fServerContext;
    std::unique_ptr<enginetest::LoopbackManager> fManager;
    VRefPtr<CDB8ZBase> fClient;
    interp_test::Harness fHarness;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    VDBTableContext* fTable = nullptr;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_list> fEntry;
};

}   // namespace

TEST_F(RemoteListForm, APageOfRowsCostsOneRequestAndShowsWhatAnotherClientSaved)
{
    ASSERT_EQ(fTable->CountSelectedRecords(), kRemoteRecords);
    // The first page, then one far down the selection: each is one request
    // (the server's changes since the last), whatever the number of rows.
    for (int32_t first : {0, 7000}) {
        VRecordingGraphicContext gc;
        EXPECT_EQ(DrawPageAt(first, gc), 1) << "page at " << first;
        EXPECT_GE(fEntry->GetList().GetLastPassLoads(), kRemoteRows) << "page at " << first;
        EXPECT_TRUE(Drawn(gc, "person " + std::to_string(first + 1))) << "page at " << first;
        EXPECT_TRUE(Drawn(gc, "person " + std::to_string(first + kRemoteRows))) << "page at " << first;
    }

    // Another client renames two shown records: the next page draws them
    // as saved, still in one request.
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> served = AdoptRef(fServed->RetainTable(1));
    for (int32_t id : {7001, 7010}) {
        VRefPtr<CDB8ZRecord> r = AdoptRef(served->LoadRecord(id, DB8Z_Lock, fServerContext.Get(), err));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->SetFieldValue(1, VString(("renamed " + std::to_string(id)).c_str())), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    VRecordingGraphicContext gc;
    EXPECT_EQ(DrawPageAt(7000, gc), 1);
    EXPECT_TRUE(Drawn(gc, "renamed 7001"));
    EXPECT_TRUE(Drawn(gc, "renamed 7010"));
    EXPECT_FALSE(Drawn(gc, "person 7001"));
}

// A list box over the current selection in a detail form of the same
// client: filling its window of rows costs one request too.
TEST_F(RemoteListForm, AListBoxWindowOfRowsCostsOneRequest)
{
    VRefPtr<VJSONForm> form = ListBoxForm();
    // The form loaded, synchronised and painted: its window of rows read
    // once, in one request.
    const int before = fManager->fSent - fManager->fSentByKind[kDB8ZRequest_Lock];
    VFormContext_runtime context(fDatabase.Get(), nullptr, &fHarness.Context());
    ASSERT_TRUE(context.LoadForm(form.Get()));
    auto* grid = dynamic_cast<VFormListBoxRecords*>(context.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    VRecordingGraphicContext gc;
    grid->DoPaint(gc);
    EXPECT_EQ(fManager->fSent - fManager->fSentByKind[kDB8ZRequest_Lock] - before, 1);
    EXPECT_GE(grid->GetRowReads(), 19);
    EXPECT_TRUE(Drawn(gc, "person 1"));
    EXPECT_TRUE(Drawn(gc, "person 19"));
}

// A cell edit of a row on a remote client: the record it loaded and saved
// stays loaded, its lock held on the server, so that the row's next edit
// loads and locks nothing again; idle time gives it back once 1800 ticks
// passed since the last edit, and the next window of rows read lets it go
// at once, as the list box leaving the screen does; an edit that saved
// nothing keeps nothing. Meanwhile another client finds it locked.
TEST_F(RemoteListForm, ARecordAnEditSavedIsGivenBackAfterItsDelay)
{
    VManualTickClock clock(5000);
    VRefPtr<VJSONForm> form = ListBoxForm();
    VFormContext_runtime context(fDatabase.Get(), nullptr, &fHarness.Context());
    ASSERT_TRUE(context.LoadForm(form.Get()));
    auto* grid = dynamic_cast<VFormListBoxRecords*>(context.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    VRecordingGraphicContext gc;
    grid->DoPaint(gc);
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> served = AdoptRef(fServed->RetainTable(1));
    // Whether another client gets the record read-write, and its cells.
    auto othersGet = [&](int32_t inRecord, std::string* outName = nullptr, int64_t* outAge = nullptr) {
        VRefPtr<CDB8ZRecord> r = AdoptRef(served->LoadRecord(inRecord, DB8Z_Lock, fServerContext.Get(), err));
        if (r && outName != nullptr) {
            VString name;
            r->GetFieldValue(1)->GetString(name);
            *outName = name.ToStdString();
        }
        if (r && outAge != nullptr)
            *outAge = r->GetFieldValue(2)->GetLong8();
        return r && !r->IsReadOnly();
    };
    auto edit = [&](int32_t inColumn, int32_t inRow, const VValueSingle& inValue) {
        if (!grid->_LoadCellData(inColumn, inRow, false))
            return false;
        const VGridCellValue value(&inValue);
        const bool saved = grid->_SetCellValue(inColumn, inRow, value, value);
        grid->_UnloadRowData(inRow, false);
        return saved;
    };
    const int32_t record = grid->GetRecordNumberAt(2);
    ASSERT_GE(record, 0);

    ASSERT_TRUE(edit(1, 2, VString("Zed")));
    EXPECT_EQ(grid->GetRecordHeldOnServer(), record);
    EXPECT_TRUE(grid->IsServerReleasePending());
    EXPECT_TRUE(grid->NeedsIdle());
    EXPECT_FALSE(othersGet(record)) << "held on the server after the edit";
    // The row's next edit: nothing loaded or locked again.
    clock.Advance(600);
    const int locks = fManager->fSentByKind[kDB8ZRequest_Lock];
    ASSERT_TRUE(edit(2, 2, VLong(33)));
    EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Lock], locks);

    // The delay runs from the last edit: 1799 ticks keep it, 1800 give it back.
    clock.Advance(1799);
    (void)grid->DoIdleChildren(false);
    EXPECT_EQ(grid->GetRecordHeldOnServer(), record);
    EXPECT_FALSE(othersGet(record));
    clock.Advance(1);
    (void)grid->DoIdleChildren(false);
    EXPECT_EQ(grid->GetRecordHeldOnServer(), -1);
    EXPECT_FALSE(grid->NeedsIdle());
    std::string name;
    int64_t age = 0;
    EXPECT_TRUE(othersGet(record, &name, &age));
    EXPECT_EQ(name, "Zed");
    EXPECT_EQ(age, 33);

    // Another row's edit, then the window of rows read again: the rows'
    // loads let the kept record go before its delay.
    const int32_t third = grid->GetRecordNumberAt(3);
    ASSERT_TRUE(edit(1, 3, VString("Yves")));
    EXPECT_EQ(grid->GetRecordHeldOnServer(), third);
    EXPECT_FALSE(othersGet(third));
    const int32_t reads = grid->GetRowReads();
    grid->TouchDataCache();
    (void)grid->DoSynchronize(false);
    VRecordingGraphicContext again;
    grid->DoPaint(again);
    ASSERT_GT(grid->GetRowReads(), reads);
    EXPECT_EQ(grid->GetRecordHeldOnServer(), -1);
    EXPECT_TRUE(othersGet(third, &name));
    EXPECT_EQ(name, "Yves");
    EXPECT_TRUE(Drawn(again, "Yves"));

    // An edit left without saving what it changed keeps nothing: the
    // record goes with its change, at once.
    const int32_t fifth = grid->GetRecordNumberAt(5);
    ASSERT_TRUE(grid->_LoadCellData(1, 5, false));
    ASSERT_EQ(fHarness.Run("[People]Name:=\"Unsaved\""), 0);
    grid->_UnloadRowData(5, false);
    EXPECT_EQ(grid->GetRecordHeldOnServer(), -1);
    EXPECT_TRUE(othersGet(fifth, &name));
    EXPECT_EQ(name, "person 5");

    // The list box leaves the screen: the record its last edit kept goes.
    const int32_t fourth = grid->GetRecordNumberAt(4);
    ASSERT_TRUE(edit(1, 4, VString("Xena")));
    EXPECT_FALSE(othersGet(fourth));
    grid->PageClosed(1);
    EXPECT_EQ(grid->GetRecordHeldOnServer(), -1);
    EXPECT_TRUE(othersGet(fourth, &name));
    EXPECT_EQ(name, "Xena");
}
