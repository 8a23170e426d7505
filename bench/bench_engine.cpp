// bench-libs: platform_engine platform_ipc platform_core toolbox PkgConfig::SQLITE3
// Engine layer against plain SQLite statements on the same kind of table:
// inserting records, querying an indexed and an unindexed field, sorting.
// DB8Z_BENCH_RECORDS sets the table size (default 5000; the full run uses
// 1000000). Each engine benchmark reports its time; compare the pairs
// (Engine_* / Sqlite_*) for the ratio. Engine_Insert's anchor is
// Sqlite_InsertSynced: it syncs the WAL at each commit (synchronous FULL),
// as the engine does, so the two are timed at the same durability;
// Sqlite_Insert (synchronous NORMAL, a commit synced only at the next
// checkpoint) shows what plain SQLite gives with less. A round of
// Engine_Insert syncs 12 times, each a change that must be on the disk when
// its call returns: the new structure file, its log, their folder; the
// table's structure change; the new data file, its log, their folder; the
// index in both files (side by side); the transaction; both files'
// checkpoints at the close (side by side), so it waits for 10 syncs in turn.
// Sqlite_InsertSynced syncs 11 times, each in turn, for its one file. What is
// left between the two is processor time. The queries and the sort share one
// filled table of each kind, made on first use, so repetitions cost no new
// fill: on a busy machine compare medians, e.g. with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
// The insert rows break their time down into the base made (open_ms), the
// records written and committed (fill_ms) and the base closed and removed
// (close_ms), each a mean per round. The *_InsertTwoTables rows insert the
// same records into two tables of the same kind in turn, one record each
// (the anchor with a prepared statement for each table).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

int Records()
{
    const char* v = std::getenv("DB8Z_BENCH_RECORDS");
    int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 5000;
}

std::string TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "db8z_bench_XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

struct EngineDB {
    std::string dir = TempDir();
    VRefPtr<CDB8ZBase> base;
    VRefPtr<CDB8ZTable> table;
    VRefPtr<CDB8ZTable> second;   // when records go to two tables in turn
    VRefPtr<CDB8ZBaseContext> ctx;
    explicit EngineDB(bool inTwoTables = false)
    {
        VError err;
        base = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((dir + "/s").c_str()), nullptr, err), false);
        std::vector<DB8ZFieldDef> f(3);
        f[0].fName = "Indexed"; f[0].fType = DB8Z_Long;
        f[1].fName = "Plain"; f[1].fType = DB8Z_Long;
        f[2].fName = "Name"; f[2].fType = DB8Z_String;
        table = VRefPtr<CDB8ZTable>(base->CreateTable(VString("T"), f, err), false);
        if (inTwoTables)
            second = VRefPtr<CDB8ZTable>(base->CreateTable(VString("U"), f, err), false);
        (void)base->CreateDataFile(VString((dir + "/d").c_str()));
        VRefPtr<CDB8ZIndex> ix(base->CreateIndex({table->GetField(1)}, false, VString("i"), err), false);
        if (inTwoTables)
            VRefPtr<CDB8ZIndex>(base->CreateIndex({second->GetField(1)}, false, VString("j"), err), false);
        ctx = VRefPtr<CDB8ZBaseContext>(base->NewContext(), false);
    }
    ~EngineDB()
    {
        ctx = nullptr;
        base->Close();
        std::filesystem::remove_all(dir);
    }
    void Fill(int n)
    {
        VError err;
        (void)ctx->StartTransaction();
        for (int i = 0; i < n; ++i) {
            CDB8ZTable* into = second && i % 2 == 1 ? second.Get() : table.Get();
            VRefPtr<CDB8ZRecord> r(into->NewRecord(ctx.Get(), err), false);
            (void)r->SetFieldValue(1, VLong(i % 1000));
            (void)r->SetFieldValue(2, VLong(i % 1000));
            (void)r->SetFieldValue(3, VString(("n" + std::to_string((int64_t(i) * 7919) % n)).c_str()));
            (void)r->Save();
        }
        (void)ctx->CommitTransaction();
    }
};

struct PlainDB {
    std::string dir = TempDir();
    sqlite3* db = nullptr;
    // NORMAL syncs the WAL only at checkpoints; FULL syncs it at each
    // commit, as the engine does unless faster commits are set.
    bool twoTables = false;
    explicit PlainDB(bool inSyncedCommits = false, bool inTwoTables = false) : twoTables(inTwoTables)
    {
        sqlite3_open((dir + "/p").c_str(), &db);
        sqlite3_exec(db,
                     inSyncedCommits ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                     : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE T(rowid INTEGER PRIMARY KEY, Indexed INTEGER, Plain INTEGER, Name TEXT);"
                     "CREATE INDEX i ON T(Indexed);",
                     nullptr, nullptr, nullptr);
        if (twoTables)
            sqlite3_exec(db,
                         "CREATE TABLE U(rowid INTEGER PRIMARY KEY, Indexed INTEGER, Plain INTEGER, Name TEXT);"
                         "CREATE INDEX j ON U(Indexed);",
                         nullptr, nullptr, nullptr);
    }
    ~PlainDB()
    {
        sqlite3_close(db);
        std::filesystem::remove_all(dir);
    }
    void Fill(int n)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* first;
        sqlite3_stmt* second = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T(Indexed, Plain, Name) VALUES(?,?,?)", -1, &first, nullptr);
        if (twoTables)
            sqlite3_prepare_v2(db, "INSERT INTO U(Indexed, Plain, Name) VALUES(?,?,?)", -1, &second, nullptr);
        for (int i = 0; i < n; ++i) {
            sqlite3_stmt* st = second != nullptr && i % 2 == 1 ? second : first;
            sqlite3_bind_int(st, 1, i % 1000);
            sqlite3_bind_int(st, 2, i % 1000);
            std::string s = "n" + std::to_string((int64_t(i) * 7919) % n);
            sqlite3_bind_text(st, 3, s.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(first);
        sqlite3_finalize(second);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    int Count(const char* sql)
    {
        sqlite3_stmt* st;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++n;
        sqlite3_finalize(st);
        return n;
    }
};

// The three steps of an insert round, timed apart and reported as the
// counters open_ms, fill_ms and close_ms (means per round).
template <class DB, class... Args>
void TimedInsertRounds(benchmark::State& state, Args... inArgs)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double open = 0, fill = 0, close = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto db = std::make_unique<DB>(inArgs...);
        const auto t1 = Clock::now();
        db->Fill(Records());
        const auto t2 = Clock::now();
        db.reset();
        const auto t3 = Clock::now();
        open += ms(t0, t1);
        fill += ms(t1, t2);
        close += ms(t2, t3);
    }
    const double rounds = double(state.iterations());
    state.counters["open_ms"] = open / rounds;
    state.counters["fill_ms"] = fill / rounds;
    state.counters["close_ms"] = close / rounds;
    state.SetItemsProcessed(state.iterations() * Records());
}

void Engine_Insert(benchmark::State& state) { TimedInsertRounds<EngineDB>(state); }
void Sqlite_Insert(benchmark::State& state) { TimedInsertRounds<PlainDB>(state, false); }
// The same with the commit synced, as durable as the engine's.
void Sqlite_InsertSynced(benchmark::State& state) { TimedInsertRounds<PlainDB>(state, true); }
void Engine_InsertTwoTables(benchmark::State& state) { TimedInsertRounds<EngineDB>(state, true); }
void Sqlite_InsertTwoTables(benchmark::State& state) { TimedInsertRounds<PlainDB>(state, true, true); }

// The fixed cost of a round, which the inserts above carry too: the base and
// its data file made (the plain file), one record inserted, all closed.
void Engine_InsertOne(benchmark::State& state)
{
    for (auto _ : state) {
        EngineDB db;
        db.Fill(1);
    }
}
void Sqlite_InsertOne(benchmark::State& state)
{
    for (auto _ : state) {
        PlainDB db;
        db.Fill(1);
    }
}

// The tables the queries and the sort read, filled once per run (their
// folders go at exit).
EngineDB& SharedEngine()
{
    static EngineDB db;
    static bool filled = (db.Fill(Records()), true);
    (void)filled;
    return db;
}
PlainDB& SharedPlain()
{
    static PlainDB db;
    static bool filled = (db.Fill(Records()), true);
    (void)filled;
    return db;
}

void EngineQuery(benchmark::State& state, int16_t inField)
{
    EngineDB& db = SharedEngine();
    VLong v(500);
    for (auto _ : state) {
        VError err;
        VRefPtr<CDB8ZQuery> q(db.table->NewQuery(), false);
        (void)q->AddCriterion(db.table->GetField(inField), DB8Z_Equal, &v);
        VRefPtr<CDB8ZQueryResult> r(db.table->ExecuteQuery(q.Get(), db.ctx.Get(), {}, err), false);
        benchmark::DoNotOptimize(r->GetCount());
    }
}
void Engine_QueryIndexed(benchmark::State& state) { EngineQuery(state, 1); }
void Engine_QueryUnindexed(benchmark::State& state) { EngineQuery(state, 2); }
void Sqlite_QueryIndexed(benchmark::State& state)
{
    PlainDB& db = SharedPlain();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Count("SELECT rowid FROM T WHERE Indexed = 500 ORDER BY rowid"));
}
void Sqlite_QueryUnindexed(benchmark::State& state)
{
    PlainDB& db = SharedPlain();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Count("SELECT rowid FROM T WHERE Plain = 500 ORDER BY rowid"));
}

void Engine_Sort(benchmark::State& state)
{
    EngineDB& db = SharedEngine();
    VError err;
    for (auto _ : state) {
        VRefPtr<CDB8ZSelection> sel(db.table->AllRecords(db.ctx.Get(), err), false);
        VRefPtr<CDB8ZSortingCriteria> c(db.table->NewSortingCriteria(), false);
        (void)c->AddCriterion(db.table->GetField(3), true);
        (void)c->AddCriterion(db.table->GetField(2), false);
        benchmark::DoNotOptimize(sel->SortSelection(c.Get(), db.ctx.Get(), err));
    }
}
void Sqlite_Sort(benchmark::State& state)
{
    PlainDB& db = SharedPlain();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Count("SELECT rowid FROM T ORDER BY Name COLLATE NOCASE, Plain DESC"));
}

}  // namespace

BENCHMARK(Engine_Insert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_Insert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_InsertSynced)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Engine_InsertTwoTables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_InsertTwoTables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Engine_InsertOne)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_InsertOne)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine_QueryIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_QueryIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_QueryUnindexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sqlite_QueryUnindexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(Engine_Sort)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_Sort)->Unit(benchmark::kMillisecond);
