// bench-libs: forms database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest
// A list form drawing 40 visible rows of a 100,000-record selection with 6
// field objects into the recording context (each row's record loaded, its
// values read and drawn), at positions spread over the selection, against
// sqlite3_step over a SELECT of the same 6 columns with LIMIT 40 OFFSET k
// on the same data file, in the same run. The pass must also read the
// engine at most once per visible row (checked, else the run fails).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/runtime/VListDataEntry.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VWindowServer.h"

namespace {

using namespace ovak;

// Fills an engine base with records, opens a list form over all of them, and times drawing one
// windowful against fetching as many rows through SQLite from the same data file. BenchList does
// the whole set-up once, on the first call of List, and both benchmarks use that object. Offset
// turns the iteration number into the first row, so both sides visit the same positions in the
// same order. The row height and row count here have to agree with the form's markers and with the
// LIMIT in the SELECT.
constexpr int kRecords = 100000;
constexpr int kRows = 40;
constexpr int kRowHeight = 20;

DB8ZFieldDef Field(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

// One base of 100,000 records of three texts and three longs, a list form
// with the six fields in its rows, shown on a window of 40 rows.
struct BenchList {
    BenchList()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "blistXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        fDir = pattern;
        VError err = VE_OK;
        // The parts are built from the bottom up: base, data file and table first, then the
        // database object over the base, then the contexts, and the form last, since its fields
        // name the table and its columns.
        fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err),
                                   false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        fTable =
            VRefPtr<CDB8ZTable>(fBase->CreateTable(VString("People"),
                                                   {Field("First", DB8Z_String, 40), Field("Last", DB8Z_String, 40),
                                                    Field("City", DB8Z_String, 40), Field("Age", DB8Z_Long),
                                                    Field("Zip", DB8Z_Long), Field("Score", DB8Z_Long)},
                                                   err),
                                false);
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), true), false);
        (void)fDatabase->_Init_CritHandles();
        db_SetHostDatabase(fDatabase.Get());
        fHarness.SetTables(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        // The harness context gets the process context before the list entry is made, because the
        // entry is handed that same harness context.
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        // One transaction spans all 100,000 saves instead of one for each record. It is committed
        // before the SQLite connection is opened, so that connection sees the rows.
        CDB8ZBaseContext* context = fProcess->GetDB8ZBaseContext();
        (void)context->StartTransaction();
        for (int i = 1; i <= kRecords; ++i) {
            VRefPtr<CDB8ZRecord> r(fTable->NewRecord(context, err), false);
            (void)r->SetFieldValue(1, VString(("first " + std::to_string(i)).c_str()));
            (void)r->SetFieldValue(2, VString(("last " + std::to_string(i)).c_str()));
            (void)r->SetFieldValue(3, VString(("city " + std::to_string(i % 977)).c_str()));
            (void)r->SetFieldValue(4, VLong(i % 90));
            (void)r->SetFieldValue(5, VLong(10000 + i));
            (void)r->SetFieldValue(6, VLong(i * 7));
            (void)r->Save();
        }
        (void)context->CommitTransaction();
        fContext = fProcess->GetTableContext(1, true);
        // Selects every record of table 1, the selection that the scroll positions refer to.
        fContext->AllRecords(0);

        // The body marker less the header marker, 40 - 20, is the height of a row and must equal
        // kRowHeight. The fields lie between them, from 22 to 38.
        std::string form = R"({"markerHeader": 20, "markerBody": 40, "markerBreak": 40, "markerFooter": 40,
                              "width": 600, "height": 840, "pages": [null, {"objects": {)";
        const char* kFields[] = {"First", "Last", "City", "Age", "Zip", "Score"};
        // Columns start every 95 units from 5, so the sixth begins at 480 and ends at 570, inside
        // the form's width of 600.
        for (int f = 0; f < 6; ++f)
            form += std::string(f ? "," : "") + "\"f" + std::to_string(f) + R"(": {"type": "input", "left": )" +
                    std::to_string(5 + f * 95) + R"(, "top": 22, "width": 90, "height": 16, "dataSource": "[People])" +
                    kFields[f] + "\"}";
        form += "}}]}";
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // written and closed before the loader opens it.
        std::ofstream(fDir + "/form.8ZForm") << form;
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString((fDir + "/form.8ZForm").c_str()))));
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(1);
        fForm = AdoptRef(VJSONFormLoader::CreateForm(env, fDatabase.Get(), proxy, file.Get(), VString("L"), nullptr));
        // The height is 20 for the header plus 40 rows of 20, 820 in all.
        fWindow = VWindowServer::Get().CreateWindow(VRect{0, 0, 600, 20 + kRows * kRowHeight}, VString("list"), 8, 0);
        fEntry = std::make_unique<saisierec_list>(fDatabase.Get(), proxy, &fHarness.Context(), fWindow);
        fEntry->SetHasScrollBars(false);
        if (fForm && fEntry->LoadForm(fForm.Get()))
            fEntry->Open();
        fEntry->Resize(600, 20 + kRows * kRowHeight);

        // The second connection is read-only, so the anchor cannot change the file that the engine
        // has open.
        sqlite3_open_v2((fDir + "/d.8zd").c_str(), &fSQLite, SQLITE_OPEN_READONLY, nullptr);
        fSelect = "SELECT ";
        // Field numbers start at 1. Column and table names are asked of the engine, as the names
        // in the data file need not be those given to CreateTable.
        for (int16_t f = 1; f <= 6; ++f) {
            VRefPtr<CDB8ZField> field(fTable->RetainField(f), false);
            fSelect += (f > 1 ? ", " : "") + field->_GetColumn();
        }
        // The 40 repeats kRows as text and must change with it. SQLite steps over the skipped rows
        // to reach an offset, so the anchor's time grows with the position.
        fSelect += " FROM " + fTable->_GetSQLName() + " LIMIT 40 OFFSET ?";
    }
    ~BenchList()
    {
        // Teardown runs against the order of construction. The entry is closed and released while
        // its form, window and database still exist, and the process context and the host database
        // are detached before the objects they point to are released. The base closes after its
        // users, and the files go last.
        if (fSQLite != nullptr)
            sqlite3_close(fSQLite);
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        fForm = nullptr;
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        if (fBase)
            fBase->Close();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // Declared first, so it is destroyed after all other members; the entry and the attached
    // process context both work with its context.
    interp_test::Harness fHarness;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    // Obtained from the process context and not released by the destructor, so it must not be used
    // once fProcess is gone.
    VDBTableContext* fContext = nullptr;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_list> fEntry;
    sqlite3* fSQLite = nullptr;
    std::string fSelect;
};

BenchList& List()
{
    static BenchList list;
    return list;
}

// Positions spread over the selection, the same for both runs.
int32_t Offset(int64_t inIteration) { return int32_t((inIteration * 7919) % (kRecords - kRows)); }

void BM_ListForm_Draw40Rows(benchmark::State& state)
{
    // The first call builds everything, so it has to stay ahead of the timed loop.
    BenchList& b = List();
    VFormListContext& list = b.fEntry->GetList();
    VRecordingGraphicContext gc;
    const VRegion region(VRect{0, 0, 600, double(20 + kRows * kRowHeight)});
    int64_t i = 0;
    for (auto _ : state) {
        // The scroll position is in pixels, hence the row height. Iteration 13 gives 13 x 7919 =
        // 102,947, less 99,960 is row 2,987, or pixel 59,740. The first row is at most 99,959, so
        // 40 rows always remain below it.
        b.fEntry->SetVerticalScroll(Offset(i++) * kRowHeight, false, false);
        // Without this the log would grow from pass to pass, and later iterations would carry the
        // lines of the earlier ones.
        gc.ClearLog();
        list.DrawList(&gc, region, false, true);
        // The limit is 41 loads, one more than the rows shown. A list that loaded a record once
        // per field would need 240 and fail the run.
        if (list.GetLastPassLoads() > kRows + 1) {
            state.SkipWithError("the pass read the engine more than once per visible row");
            break;
        }
        benchmark::DoNotOptimize(gc.GetLines().size());
    }
}
BENCHMARK(BM_ListForm_Draw40Rows)->Unit(benchmark::kMicrosecond);

void BM_SQLite_Select40Rows(benchmark::State& state)
{
    BenchList& b = List();
    sqlite3_stmt* statement = nullptr;
    // Prepared once outside the loop, so the anchor measures only binding, stepping and reading.
    if (sqlite3_prepare_v2(b.fSQLite, b.fSelect.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError("the statement does not prepare");
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        // SQLite refuses to bind a parameter on a statement that has been stepped and not reset,
        // so the reset comes first.
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, Offset(i++));
        size_t bytes = 0;
        // Asking for the byte count makes SQLite fetch each column, and it turns the three
        // integers into text to measure them. Columns count from 0 here, while the bound parameter
        // above counts from 1.
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < 6; ++c)
                bytes += size_t(sqlite3_column_bytes(statement, c));
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(statement);
}
BENCHMARK(BM_SQLite_Select40Rows)->Unit(benchmark::kMicrosecond);

}   // namespace
