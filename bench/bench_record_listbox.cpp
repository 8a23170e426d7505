// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest
// A list box over the current selection of 1,000,000 records, 40 rows
// shown, 5 field columns: 1,000 page-downs, each followed by a
// synchronisation (the rows entering the row cache window are read), against
// sqlite3_step over a SELECT of the same 5 columns with LIMIT 40 OFFSET k at
// the same positions of the same data file, in the same run. The window
// holds twice the shown rows whatever the selection's size (reported as
// window_rows). Then the footers (sum, average, maximum, minimum, count) of
// a real field over the whole selection against one SELECT SUM, AVG, MAX,
// MIN, COUNT. And sorting a collection of 100,000 objects by two paths
// against nlohmann::json with std::sort.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

namespace {

using namespace ovak;

constexpr int kRecords = 1000000;
// Shared by TopOfPage and the sizes written out below: the LIMIT 40 in fSelect and the list box
// height of 822, which is the 22 px header plus 40 rows of 20 px. Change one and the others must
// follow, or the two runs no longer read the same rows.
constexpr int kRows = 40;
constexpr int kObjects = 100000;

// Only the text columns pass a length; the numeric ones keep 0.
DB8ZFieldDef Field(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

// Builds a form from JSON text and returns its object named "lb". The result is a borrowed pointer
// into outContext, so the caller must keep outContext and outForm as long as it uses the pointer.
// Null means the text did not parse, the form did not load, or "lb" is absent or of another class;
// the two outputs may already be set by then.
VFormListBoxRecords* OpenListBox(VRefPtr<VJSONForm>& outForm, std::unique_ptr<VFormContext_runtime>& outContext,
                                 V8ZDatabase* inDatabase, VDBLanguageContext* inLanguage, const std::string& inText)
{
    VJSONValue definition;
    if (VJSONImporter::ParseString(VString(inText.c_str()), definition) != VE_OK)
        return nullptr;
    outForm = AdoptRef(new VJSONForm(inDatabase, nullptr, VString("L"), nullptr, definition.GetObject()));
    outContext = std::make_unique<VFormContext_runtime>(inDatabase, nullptr, inLanguage);
    if (!outContext->LoadForm(outForm.Get()))
        return nullptr;
    auto* grid = dynamic_cast<VFormListBoxRecords*>(outContext->FindObjectByName(VString("lb")));
    // The first synchronisation is done here, so it falls outside the measured loops.
    if (grid != nullptr)
        outContext->Synchronize();
    return grid;
}

// One base of 1,000,000 records of two texts and three numbers, a list
// box showing 40 rows of the five fields and one with five footers.
struct BenchBase {
    // Runs in dependency order: base and data file, then the host database and process context,
    // then the records and the selection, then the two list boxes, and last the separate SQLite
    // connection. If no temporary directory can be made, it stops at once with the pointers still
    // null, which the list box benchmarks test for.
    BenchBase()
    {
        // mkdtemp replaces the six X in place, so it needs this writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "blbxXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        fDir = pattern;
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err),
                                   false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        fTable = VRefPtr<CDB8ZTable>(
            fBase->CreateTable(VString("People"),
                               {Field("First", DB8Z_String, 40), Field("City", DB8Z_String, 40),
                                Field("Age", DB8Z_Long), Field("Zip", DB8Z_Long), Field("Score", DB8Z_Real)},
                               err),
            false);
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), true), false);
        (void)fDatabase->_Init_CritHandles();
        db_SetHostDatabase(fDatabase.Get());
        fHarness.SetTables(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        // A single transaction holds all the inserts. It must be committed before the SQLite
        // connection below reads the file, because another connection sees only committed rows.
        CDB8ZBaseContext* context = fProcess->GetDB8ZBaseContext();
        (void)context->StartTransaction();
        // Counts from 1. Record 1000, for example, gets "first 1000", "city 23" (1000 % 977), age
        // 10 (1000 % 90), zip 11000 and score 250.
        for (int i = 1; i <= kRecords; ++i) {
            VRefPtr<CDB8ZRecord> r(fTable->NewRecord(context, err), false);
            (void)r->SetFieldValue(1, VString(("first " + std::to_string(i)).c_str()));
            (void)r->SetFieldValue(2, VString(("city " + std::to_string(i % 977)).c_str()));
            (void)r->SetFieldValue(3, VLong(i % 90));
            (void)r->SetFieldValue(4, VLong(10000 + i));
            (void)r->SetFieldValue(5, VReal(i * 0.25));
            (void)r->Save();
        }
        (void)context->CommitTransaction();
        // Both list boxes show the current selection of table 1, so it has to hold all the records
        // before they are opened.
        fProcess->GetTableContext(1, true)->AllRecords(0);

        std::string columns;
        const char* kFields[] = {"First", "City", "Age", "Zip", "Score"};
        for (int f = 0; f < 5; ++f)
            columns += std::string(f ? "," : "") + R"({"dataSource":"[People])" + kFields[f] + R"(","width":90})";
        fRows = OpenListBox(fRowsForm, fRowsContext, fDatabase.Get(), &fHarness.Context(),
                            R"({"width":500,"height":900,"pages":[{"objects":{}},{"objects":{"lb":{"type":"listbox",
            "listboxType":"currentSelection","table":1,"highlightSet":"hl","left":0,"top":0,"width":460,
            "height":822,"rowHeight":"20px","headerHeight":"22px","columns":[)" +
                                columns + "]}}}]}");
        // All five columns show Score and differ only in their calculation, so the work compares
        // with the single SELECT in fStatistics. Column 0 becomes the sum, kept in vF0, and column
        // 4 the count, in vF4.
        std::string footers;
        const char* kKinds[] = {"sum", "average", "maximum", "minimum", "count"};
        for (int k = 0; k < 5; ++k)
            footers += std::string(k ? "," : "") +
                       R"({"dataSource":"[People]Score","width":60,"footer":{"dataSource":"vF)" + std::to_string(k) +
                       R"(","variableCalculation":")" + kKinds[k] + R"("}})";
        // A list box of its own, because fRows has no footers and its page-downs are timed without
        // them.
        fFooters = OpenListBox(fFootersForm, fFootersContext, fDatabase.Get(), &fHarness.Context(),
                               R"({"width":500,"height":300,"pages":[{"objects":{}},{"objects":{"lb":{"type":"listbox",
            "listboxType":"currentSelection","table":1,"left":0,"top":0,"width":460,"height":200,
            "showFooters":true,"columns":[)" +
                                   footers + "]}}}]}");

        sqlite3_open_v2((fDir + "/d.8zd").c_str(), &fSQLite, SQLITE_OPEN_READONLY, nullptr);
        // Slot 0 stays empty so that the index equals the field number, which starts at 1;
        // names[5] is therefore Score.
        std::string names[6];
        for (int16_t f = 1; f <= 5; ++f) {
            VRefPtr<CDB8ZField> field(fTable->RetainField(f), false);
            // The stored column name is asked of the engine, as is the table name below, since the
            // SELECT goes straight to the data file.
            names[f] = field->_GetColumn();
            fSelect += std::string(f > 1 ? ", " : "SELECT ") + names[f];
        }
        // SQLite steps over the skipped rows to reach an OFFSET, so later pages cost more: the
        // last one, page 999, passes 39,960 rows first.
        fSelect += " FROM " + fTable->_GetSQLName() + " LIMIT 40 OFFSET ?";
        fStatistics = "SELECT SUM(" + names[5] + "), AVG(" + names[5] + "), MAX(" + names[5] + "), MIN(" + names[5] +
                      "), COUNT(" + names[5] + ") FROM " + fTable->_GetSQLName();
    }
    // Takes things down in the reverse order of use: the reading connection, the form contexts
    // before their forms, the process context once it is detached from the language context, the
    // database once it is no longer the host, then the base, and the files last.
    ~BenchBase()
    {
        if (fSQLite != nullptr)
            sqlite3_close(fSQLite);
        fRowsContext.reset();
        fFootersContext.reset();
        fRowsForm = nullptr;
        fFootersForm = nullptr;
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        // Null when the constructor stopped before creating the base.
        if (fBase)
            fBase->Close();
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // Declared first, so it is destroyed after the other members, several of which were built on
    // its context.
    interp_test::Harness fHarness;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    VRefPtr<VJSONForm> fRowsForm, fFootersForm;
    std::unique_ptr<VFormContext_runtime> fRowsContext, fFootersContext;
    // Borrowed from the two form contexts above, and not to be used once those are reset.
    VFormListBoxRecords* fRows = nullptr;
    VFormListBoxRecords* fFooters = nullptr;
    sqlite3* fSQLite = nullptr;
    std::string fSelect, fStatistics;
};

// Built on the first call and shared by the benchmarks. Each calls it before its loop, so the
// million inserts are never timed, and they happen once even when the library runs a function
// several times to settle its iteration count.
BenchBase& Base()
{
    static BenchBase base;
    return base;
}

// The top row of page-down i, the same for both runs: 1,000 pages from the
// top, then again.
int32_t TopOfPage(int64_t inIteration) { return int32_t((inIteration % 1000) * kRows); }

void BM_RecordListBox_PageDown(benchmark::State& state)
{
    BenchBase& b = Base();
    if (b.fRows == nullptr) {
        state.SkipWithError("the list box was not built");
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        // Rows count from 1 here but OFFSET counts from 0. Iteration 3 scrolls to row 121 while
        // the anchor binds 120, and both start at the same record.
        b.fRows->ScrollToRow(TopOfPage(i++) + 1);
        benchmark::DoNotOptimize(b.fRows->DoSynchronize(false));
    }
    state.counters["window_rows"] = double(b.fRows->GetCacheSize());
    // The lower bound of 1 keeps the division valid if the loop never ran.
    state.counters["rows_read_per_page"] = double(b.fRows->GetRowReads()) / double(std::max<int64_t>(1, i));
}
// Fixed at 1000 iterations, one pass over the first 40,000 rows. More would wrap in TopOfPage and
// visit the same pages again.
BENCHMARK(BM_RecordListBox_PageDown)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_SQLite_Select40RowsAtOffset(benchmark::State& state)
{
    BenchBase& b = Base();
    // Prepared once outside the loop, so only the reset, the binding and the stepping are timed.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(b.fSQLite, b.fSelect.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError("the statement does not prepare");
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        // A statement that has been stepped must be reset before a parameter can be bound again.
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, TopOfPage(i++));
        // Asking for the byte count makes SQLite fetch each column and turn the numbers into text,
        // so no column of the row goes unread.
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < 5; ++c)
                bytes += size_t(sqlite3_column_bytes(statement, c));
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(statement);
}
BENCHMARK(BM_SQLite_Select40RowsAtOffset)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_RecordListBox_Footers(benchmark::State& state)
{
    BenchBase& b = Base();
    if (b.fFooters == nullptr) {
        state.SkipWithError("the list box was not built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(b.fFooters->ComputeFooters());
}
BENCHMARK(BM_RecordListBox_Footers)->Unit(benchmark::kMillisecond);

void BM_SQLite_Statistics(benchmark::State& state)
{
    BenchBase& b = Base();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(b.fSQLite, b.fStatistics.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        state.SkipWithError("the statement does not prepare");
        return;
    }
    for (auto _ : state) {
        sqlite3_reset(statement);
        double sum = 0;
        // An aggregate without GROUP BY gives exactly one row; adding up its columns makes sure
        // each is read.
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < 5; ++c)
                sum += sqlite3_column_double(statement, c);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(statement);
}
BENCHMARK(BM_SQLite_Statistics)->Unit(benchmark::kMillisecond);

// The collection: objects with a city and a number, sorted by city then
// number descending.
std::string CollectionText()
{
    // The products need 64 bits, as 99,999 * 104,729 is above ten billion. Object 1 gets "city
    // 103" and n 4726. The numbers n do not repeat within 100,000 objects, so the two sort keys
    // leave no ties and the order is fully determined.
    std::string text = "[";
    for (int i = 0; i < kObjects; ++i)
        text += std::string(i ? "," : "") + R"({"city":"city )" + std::to_string((int64_t(i) * 7919) % 977) +
                R"(","n":)" + std::to_string((int64_t(i) * 104729) % 100003) + "}";
    return text + "]";
}

void BM_CollectionListBox_SortByTwoPaths(benchmark::State& state)
{
    BenchBase& b = Base();
    const std::string text = CollectionText();
    // Declared before the context, so that the context is destroyed first, as in ~BenchBase.
    VRefPtr<VJSONForm> form;
    std::unique_ptr<VFormContext_runtime> context;
    // The variable must hold the collection before OpenListBox, whose first synchronisation works
    // on it.
    if (!b.fHarness.SetJSON("vCol", text)) {
        state.SkipWithError("no collection");
        return;
    }
    VFormListBoxRecords* grid = OpenListBox(form, context, nullptr, &b.fHarness.Context(),
                                            R"({"width":500,"height":300,"pages":[{"objects":{}},{"objects":{"lb":{
        "type":"listbox","listboxType":"collection","dataSource":"vCol","left":0,"top":0,"width":460,"height":200,
        "columns":[{"dataSource":"This object.city","width":90},{"dataSource":"This object.n","width":90}]}}}]})");
    if (grid == nullptr) {
        state.SkipWithError("the list box was not built");
        return;
    }
    const VFormObjectRef self(VString("lb"));
    for (auto _ : state) {
        // Each pass sets the unsorted collection again with the clock stopped; otherwise later
        // passes would sort data already in order.
        state.PauseTiming();
        (void)b.fHarness.SetJSON("vCol", text);
        (void)grid->DoSynchronize(false);
        state.ResumeTiming();
        // The first list gives the columns, counted from 1, and the second their directions: 1
        // ascending for the city, 2 descending for n, the order the anchor's comparison uses.
        grid->SortColumns({1, 2}, {1, 2}, &self);
    }
}
BENCHMARK(BM_CollectionListBox_SortByTwoPaths)->Unit(benchmark::kMillisecond);

void BM_NlohmannJSON_StdSortByTwoPaths(benchmark::State& state)
{
    const std::string text = CollectionText();
    for (auto _ : state) {
        state.PauseTiming();
        // Parsed afresh, untimed, so that each pass sorts the same unsorted array.
        nlohmann::json values = nlohmann::json::parse(text);
        state.ResumeTiming();
        std::sort(values.begin(), values.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
            // A reference, so that comparing does not copy the strings. They compare as text,
            // which puts "city 10" before "city 9".
            const auto& ca = a["city"].get_ref<const std::string&>();
            const auto& cb = b["city"].get_ref<const std::string&>();
            if (ca != cb)
                return ca < cb;
            // Strictly greater, for descending order; std::sort requires that equal elements
            // compare false both ways.
            return a["n"].get<double>() > b["n"].get<double>();
        });
        benchmark::DoNotOptimize(values.size());
    }
}
BENCHMARK(BM_NlohmannJSON_StdSortByTwoPaths)->Unit(benchmark::kMillisecond);

}   // namespace
