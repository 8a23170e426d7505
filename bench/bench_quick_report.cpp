// bench-libs: quickreport formeditor opening ovak_data_fixture ovak_interp_harness coreruntime database platform_engine platform_mac platform_ipc platform_core toolbox PkgConfig::SQLITE3 GTest::gtest
// Quick reports against their anchors, measured in the same run on the same
// data:
// - a list report over QR_BENCH_RECORDS records (default 100000) with 5
//   columns, sorted on two columns with sums at both levels and the grand
//   total, written to a tab text file, against the `sqlite3` command line
//   writing the same detail rows and the two subtotal queries (UNION ALL) to
//   a tab file: at most 4x;
// - a cross table over twice as many records with 500 row keys and 50
//   column keys, against SQLite's GROUP BY x, y read into a map: at most 5x;
// - an HTML page of half as many rows, against the same rows appended to a
//   string and written with fwrite: at most 3x;
// - the list report run beside an idle second cooperative process, against
//   the run alone: at most 1.3x.
// OVAK_BENCH_QUICK shrinks the counts tenfold.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "../tests/Sources/CoreRuntime/support/DataFixture.h"
#include "BenchTiming.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/ipc/VTask.h"
#include "quickreport/detail/CQR_ComputationField.h"
#include "quickreport/detail/VQRCrossTable.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputGenerator.h"
#include "quickreport/detail/VQROutputSettings.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

int Records()
{
    const char* v = std::getenv("QR_BENCH_RECORDS");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : (benchtiming::Quick() ? 10000 : 100000);
}

constexpr int16_t kSales = 3;   // Name, A, B, Amount, Code
constexpr int16_t kCross = 4;   // X, Y, V

// An output that keeps nothing: the cross table's generation alone.
class DiscardingOutput : public VQROutput {
public:
    bool StartDocument() override { return true; }
    void AddRowCol(VQRValueList& inValues, VQRDocument_Column*, int16_t, uint8_t) override
    {
        fCells += int64_t(inValues.size());
    }
    bool NeedsProgressBarDuringGeneration() override { return false; }
    int64_t fCells = 0;
};

// The sales table (n records: A has 100 values, B 10 in each A) and the
// cross table (2n records over 500 x 50 keys), in the engine and in a plain
// SQLite file.
class World : public datatest::DataFixture {
public:
    World()
    {
        SetUp();
        // The scheduler of the product's processes, as a run has it.
        (void)VTaskMgr::Init();
        if (V8ZTaskManager::Get() == nullptr)
            new V8ZTaskManager;
        initprocesses();
        fStrings = AdoptRef(VXliffLocalizationManager::Create(OVAK_SOURCE_DIR "/app_resources/en.lproj"));
        SetApplicationLocalizationManager(fStrings.Get());
        VError err = VE_OK;
        using datatest::FieldDef;
        VRefPtr<CDB8ZTable> sales(
            fBase->CreateTable(VString("Sales"),
                               {FieldDef("Name", DB8Z_String, 40), FieldDef("A", DB8Z_Long), FieldDef("B", DB8Z_Long),
                                FieldDef("Amount", DB8Z_Real), FieldDef("Code", DB8Z_Long)},
                               err),
            false);
        VRefPtr<CDB8ZTable> cross(
            fBase->CreateTable(VString("Cross"),
                               {FieldDef("X", DB8Z_Long), FieldDef("Y", DB8Z_Long), FieldDef("V", DB8Z_Real)}, err),
            false);
        (void)InitTableProxies();
        fPlain = fDir + "/plain.sqlite";
        const int n = Records();
        VRefPtr<CDB8ZBaseContext> context(fBase->NewContext(), false);
        sqlite3* db = nullptr;
        (void)sqlite3_open(fPlain.c_str(), &db);
        (void)sqlite3_exec(db,
                           "create table t(Name text, A integer, B integer, Amount real, Code integer);"
                           "create table c(X integer, Y integer, V real); begin",
                           nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        (void)sqlite3_prepare_v2(db, "insert into t values(?,?,?,?,?)", -1, &insert, nullptr);
        (void)context->StartTransaction();
        for (int i = 0; i < n; ++i) {
            // Spread so that the sort has work to do.
            const int k = int((int64_t(i) * 7919) % n);
            const std::string name = "Customer " + std::to_string(k);
            const int a = k % 100, b = (k / 100) % 10;
            const double amount = (k % 1000) / 4.0;
            VRefPtr<CDB8ZRecord> r(sales->NewRecord(context.Get(), err), false);
            (void)r->SetFieldValue(1, VString(name.c_str()));
            (void)r->SetFieldValue(2, VLong(a));
            (void)r->SetFieldValue(3, VLong(b));
            (void)r->SetFieldValue(4, VReal(amount));
            (void)r->SetFieldValue(5, VLong(k));
            (void)r->Save();
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, a);
            sqlite3_bind_int(insert, 3, b);
            sqlite3_bind_double(insert, 4, amount);
            sqlite3_bind_int(insert, 5, k);
            (void)sqlite3_step(insert);
            (void)sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        (void)sqlite3_prepare_v2(db, "insert into c values(?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < 2 * n; ++i) {
            const int x = int((int64_t(i) * 7919) % 500), y = (i / 3) % 50;
            const double v = (i % 100) / 2.0;
            VRefPtr<CDB8ZRecord> r(cross->NewRecord(context.Get(), err), false);
            (void)r->SetFieldValue(1, VLong(x));
            (void)r->SetFieldValue(2, VLong(y));
            (void)r->SetFieldValue(3, VReal(v));
            (void)r->Save();
            sqlite3_bind_int(insert, 1, x);
            sqlite3_bind_int(insert, 2, y);
            sqlite3_bind_double(insert, 3, v);
            (void)sqlite3_step(insert);
            (void)sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        (void)context->CommitTransaction();
        (void)sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        Table(kSales)->AllRecords(0);
        Table(kCross)->AllRecords(0);

        // The list report: sorted on A then B, Amount summed everywhere.
        (void)fList.SetCurrentTable(kSales);
        for (const char* source : {"[Sales]Name", "[Sales]A", "[Sales]B", "[Sales]Amount", "[Sales]Code"})
            (void)fList.InsertColumn(fList.CountColumns(), VString(source));
        fList.SetSorts({2, 3});
        for (int32_t b = 0; b < fList.GetBreakCount(); ++b)
            fList.SetBreakComputation(3, b, kQRSum);
        fList.SetDelimiters(9, 13);
        // The cross table: Y across, X down, V summed.
        fCrossDoc.SetReportKind(kQRCrossTable);
        (void)fCrossDoc.SetCurrentTable(kCross);
        const char* sources[] = {"[Cross]Y", "[Cross]X", "[Cross]V"};
        for (int32_t c = 0; c < 3; ++c)
            (void)fCrossDoc.SetDataSource(c, VString(sources[c]));
        fCrossDoc.SetBreakComputation(1, 1, kQRSum);
        // The page: five columns of the first half of the sales.
        (void)fPage.SetCurrentTable(kSales);
        for (const char* source : {"[Sales]Name", "[Sales]A", "[Sales]B", "[Sales]Amount", "[Sales]Code"})
            (void)fPage.InsertColumn(fPage.CountColumns(), VString(source));
        fPage.SetRowHidden(-3, true);
    }
    ~World() override
    {
        SetApplicationLocalizationManager(nullptr);
        TearDown();
    }
    void TestBody() override {}

    bool RunList()
    {
        VQROutput_TextFile::Settings settings(9, 13);
        settings.SetFileName(VString((fDir + "/list.txt").c_str()));
        VQROutputGenerator_ListReport generator(fList);
        return generator.RunInto(new VQROutput_TextFile(&fList, &settings), &fHarness->Context());
    }
    // The cells given to the output, -1 when nothing ran.
    int64_t RunCross()
    {
        struct Counting : DiscardingOutput {
            int64_t* fTotal;
            explicit Counting(int64_t* inTotal) : fTotal(inTotal) {}
            ~Counting() override { *fTotal = fCells; }
        };
        int64_t cells = 0;
        VQROutputGenerator_CrossTable generator(fCrossDoc);
        if (!generator.RunInto(new Counting(&cells), &fHarness->Context()))
            return -1;
        return cells;
    }
    // The page's selection, the first half of the sales, or all of them.
    void SelectHalf(bool inHalf)
    {
        VDBTableContext* sales = Table(kSales);
        sales->AllRecords(0);
        if (inHalf)
            sales->ReduceCurrentSelection(Records() / 2);
    }
    bool RunPage()
    {
        VQROutput_HtmlFile::Settings settings;
        settings.SetFileName(VString((fDir + "/page.html").c_str()));
        VQROutputGenerator_ListReport generator(fPage);
        return generator.RunInto(new VQROutput_HtmlFile(&fPage, &settings), &fHarness->Context());
    }

    const std::string& Dir() const { return fDir; }
    std::string fPlain;
    VRefPtr<VXliffLocalizationManager> fStrings;
    VQRDocument fList, fCrossDoc, fPage;
};

World& TheWorld()
{
    static std::unique_ptr<World> sWorld = std::make_unique<World>();
    return *sWorld;
}

void QR_ListReportText(benchmark::State& ioState)
{
    World& w = TheWorld();
    for (auto _ : ioState)
        if (!w.RunList())
            ioState.SkipWithError("the report did not run");
    ioState.counters["records"] = double(Records());
}

void Sqlite_ListWithSubtotals(benchmark::State& ioState)
{
    World& w = TheWorld();
    // Detail rows, then the subtotal of each (A, B) group and of each A
    // after its rows, then the grand total.
    const std::string query =
        "select Name, A, B, Amount, Code from ("
        " select Name, A, B, Amount, Code, A as sa, B as sb, 0 as lvl, rowid as r from t"
        " union all select null, null, null, sum(Amount), null, A, B, 1, 0 from t group by A, B"
        " union all select null, null, null, sum(Amount), null, A, 2147483647, 2, 0 from t group by A"
        " union all select null, null, null, sum(Amount), null, 2147483647, 2147483647, 3, 0 from t)"
        " order by sa, sb, lvl, r";
    const std::string command =
        "sqlite3 " + w.fPlain + " '.separator \"\\t\" \"\\r\"' '" + query + "' > " + w.Dir() + "/plain.txt";
    for (auto _ : ioState) {
        const double s = benchtiming::Timed(command);
        if (s < 0)
            ioState.SkipWithError("sqlite3 failed");
        ioState.SetIterationTime(s);
    }
}

void QR_CrossTable(benchmark::State& ioState)
{
    World& w = TheWorld();
    for (auto _ : ioState)
        if (w.RunCross() <= 0)
            ioState.SkipWithError("the cross table did not run");
    ioState.counters["records"] = double(2 * Records());
}

void Sqlite_GroupByIntoMap(benchmark::State& ioState)
{
    World& w = TheWorld();
    sqlite3* db = nullptr;
    (void)sqlite3_open(w.fPlain.c_str(), &db);
    for (auto _ : ioState) {
        std::map<std::pair<int, int>, double> cells;
        sqlite3_stmt* select = nullptr;
        (void)sqlite3_prepare_v2(db, "select X, Y, sum(V) from c group by X, Y", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
            cells[{sqlite3_column_int(select, 0), sqlite3_column_int(select, 1)}] = sqlite3_column_double(select, 2);
        sqlite3_finalize(select);
        if (cells.empty())
            ioState.SkipWithError("no cells");
        benchmark::DoNotOptimize(cells);
    }
    sqlite3_close(db);
}

void QR_HtmlPage(benchmark::State& ioState)
{
    World& w = TheWorld();
    // The selection is the report's input, made before (as the anchor's
    // rows are read before it runs); the run puts it back as it found it.
    w.SelectHalf(true);
    for (auto _ : ioState)
        if (!w.RunPage())
            ioState.SkipWithError("the page was not written");
    w.SelectHalf(false);
    ioState.counters["rows"] = double(Records() / 2);
}

void Fwrite_HtmlRows(benchmark::State& ioState)
{
    World& w = TheWorld();
    // The same rows read from the engine's records into memory once (not
    // measured), then the page text appended and written.
    struct Row {
        std::string name;
        int a, b, code;
        double amount;
    };
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    (void)sqlite3_open(w.fPlain.c_str(), &db);
    sqlite3_stmt* select = nullptr;
    (void)sqlite3_prepare_v2(db, "select Name, A, B, Amount, Code from t limit ?", -1, &select, nullptr);
    sqlite3_bind_int(select, 1, Records() / 2);
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), sqlite3_column_int(select, 1),
                        sqlite3_column_int(select, 2), sqlite3_column_int(select, 4),
                        sqlite3_column_double(select, 3)});
    sqlite3_finalize(select);
    sqlite3_close(db);
    const std::string path = w.Dir() + "/anchor.html";
    const char* cell = "<td bgcolor=\"#ffffff\"><p><span ><font name=\"DejaVu Sans\" color=\"#000000\">";
    for (auto _ : ioState) {
        std::string page = "<!DOCTYPE html>\n<html>\n<head><meta charset=\"UTF-8\"><title>Report</title></head>\n"
                           "<body>\n<table>\n";
        char number[64];
        for (const Row& r : rows) {
            page += "<tr>";
            page += cell;
            page += r.name;
            page += "</font></span></p></td>";
            for (int v : {r.a, r.b}) {
                page += cell;
                page += std::to_string(v);
                page += "</font></span></p></td>";
            }
            std::snprintf(number, sizeof number, "%g", r.amount);
            page += cell;
            page += number;
            page += "</font></span></p></td>";
            page += cell;
            page += std::to_string(r.code);
            page += "</font></span></p></td></tr>\n";
        }
        page += "</table>\n</body>\n</html>\n";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(page.data(), 1, page.size(), f) != page.size())
            ioState.SkipWithError("fwrite failed");
        if (f != nullptr)
            std::fclose(f);
    }
}

// A second cooperative process that waits for events half a second at a
// time, doing nothing, until told to end.
std::atomic<bool> gIdleEnd{false};
std::atomic<bool> gIdleStarted{false};

void IdleBody(V8ZTaskConcrete*, IRefCountable*)
{
    gIdleStarted = true;
    while (!gIdleEnd)
        V8ZScheduler::Get()->WaitForEvent(30);
}

void QR_ListReportBesideIdleProcess(benchmark::State& ioState)
{
    World& w = TheWorld();
    double alone = 0, beside = 0;
    for (auto _ : ioState) {
        auto start = benchtiming::Clock::now();
        if (!w.RunList())
            ioState.SkipWithError("the report did not run");
        alone += benchtiming::Seconds(start);

        gIdleEnd = false;
        gIdleStarted = false;
        if (!New8ZTask(&IdleBody, 0, VString("idle"), 4, uint32_t(0), nullptr, nullptr)) {
            ioState.SkipWithError("no second process");
            break;
        }
        while (!gIdleStarted)
            VTaskMgr::YieldNow();
        start = benchtiming::Clock::now();
        if (!w.RunList())
            ioState.SkipWithError("the report did not run");
        beside += benchtiming::Seconds(start);
        gIdleEnd = true;
        while (HasActive8ZTasks())
            VTaskMgr::YieldNow();
        ioState.SetIterationTime(beside);
    }
    ioState.counters["ratio"] = alone > 0 ? beside / alone : 0;
}

}   // namespace

BENCHMARK(QR_ListReportText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_ListWithSubtotals)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(QR_CrossTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_GroupByIntoMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QR_HtmlPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Fwrite_HtmlRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QR_ListReportBesideIdleProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
