// bench-libs: sql coreruntime database interpreter language values opening methods resources platform_engine platform_mac platform_core platform_ipc toolbox GTest::gtest
// SQL of methods on the engine: an INSERT run once per element of four
// 100,000-element parameter arrays into a 4-column indexed table, and a
// SELECT of 1,000,000 rows read into four arrays, through the SQL server
// component, each against plain SQLite prepared statements on the same
// schema in the same run (the anchors). The same two through a method's
// Begin SQL/End SQL block, with 100,000 rows each way: the block binds the
// language's arrays and loads its INTO arrays; the block's table starts
// with an auto-numbered field, its anchor with a column bound from a
// counter. Goals: within 1.5x of the anchor (1.2x for the block's insert). The component's insert and its anchor break their time down into
// the rows (rows_ms) and the commit (commit_ms), means per round.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "sql/VSQLBlocks.h"

using namespace ovak;

namespace {

// The three insert benchmarks that use Arrays take this count both as the size of the arrays and
// as the bound of their row loops, so an index into the arrays stays in range. It is also the item
// count per round: three rounds report 300,000 items.
constexpr int kInsertRows = 100000;
constexpr int kSelectRows = 1000000;
// The script in kFillArrays spells this number out as a literal, so the two must change together.
// The block's insert compares its row count with this constant and stops with an error when they
// differ.
constexpr int kBlockRows = 100000;

std::string TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp writes the folder's final name over the six X characters in place, so the pattern
    // has to be a writable string that ends with them. Each fixture gets a folder of its own this
    // way and can delete it whole.
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/sqlbench_XXXXXX";
    return ::mkdtemp(pattern.data());
}

// The language's arrays of the benchmark, as a block holds them.
struct Arrays {
    std::vector<int32_t> fA;
    std::vector<double> fB;
    std::vector<VString> fC;
    std::vector<int64_t> fD;
    // Element i holds the values of row i. For i = 978 they are 978, 489.0, "name 1" (978 % 977 is
    // 1) and 978002934, so the texts repeat after 977 rows while the other three columns differ in
    // each row.
    explicit Arrays(int inCount)
    {
        for (int i = 0; i < inCount; ++i) {
            fA.push_back(i);
            fB.push_back(i * 0.5);
            fC.emplace_back(("name " + std::to_string(i % 977)).c_str());
            // The cast comes before the product because the result outgrows 32 bits: the last
            // element, 99,999 * 1,000,003, is 99,999,299,997.
            fD.push_back(int64_t(i) * 1000003);
        }
    }
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point inFrom, Clock::time_point inTo)
{
    // The duration is held as a double, so the fractions of a millisecond are kept when the caller
    // adds up the rounds.
    return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

// Owns a whole engine set-up for one run: the folder, the base with table T and its index, the
// context that runs the transaction and the open SQL session. Benchmarks pass fSession to each
// server call, so it is valid just between the constructor's last step and the start of the
// destructor.
struct EngineFixture {
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fContext;
    VRefPtr<CSQLServer> fServer;
    int64_t fSession = -1;

    EngineFixture()
    {
        fDir = TempDir();
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(
            CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zs").c_str()), nullptr, err), false);
        std::vector<DB8ZFieldDef> fields(4);
        const char* names[] = {"A", "B", "C", "D"};
        const int16_t types[] = {DB8Z_Long, DB8Z_Real, DB8Z_String, DB8Z_Long8};
        for (int i = 0; i < 4; ++i) {
            fields[size_t(i)].fName = names[i];
            fields[size_t(i)].fType = types[i];
            // Just the text field has a length limit. The longest text of Arrays, such as "name
            // 976", is 8 characters, well inside the 40.
            fields[size_t(i)].fLimitingLength = types[i] == DB8Z_String ? 40 : 0;
        }
        VRefPtr<CDB8ZTable> table(fBase->CreateTable(VString("T"), fields, err), false);
        // Fields are numbered from 1, so this is column A, the same column the SQLite anchors
        // index. Both sides then pay for index upkeep on each inserted row.
        VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({table->GetField(1)}, false, VString("TA"), err), false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        fServer = VRefPtr<CSQLServer>(CSQLServer::RetainComponent(kSQLServerSignature), false);
        (void)fServer->OpenSession(fBase.Get(), fContext.Get(), true, 0, fSession);
    }
    ~EngineFixture()
    {
        // The session goes first because it was opened on the base and the context. The base is
        // closed before its reference is dropped, and the folder is removed last, once nothing
        // here uses its files.
        fServer->CloseSession(fSession);
        fContext = nullptr;
        fBase->Close();
        fBase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
};

// The anchors' counterpart of the engine fixtures: the same table T and index on A in a plain
// SQLite file, in a folder that lives as long as the object. Statements prepared on fDB must be
// finalized before it is destroyed, since sqlite3_close refuses to close a connection that still
// has some.
struct SQLiteFixture {
    std::string fDir;
    sqlite3* fDB = nullptr;
    // inNumbered: the table starts with a number column, the anchor's
    // counterpart of an auto-numbered field.
    explicit SQLiteFixture(bool inNumbered = false)
    {
        fDir = TempDir();
        sqlite3_open((fDir + "/plain.db").c_str(), &fDB);
        // With synchronous=FULL in WAL mode, SQLite syncs the log to disk at each commit. The
        // anchor's commit time therefore includes that wait; a lower setting would make it a much
        // cheaper thing to compare with.
        sqlite3_exec(fDB, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        // ID is a plain INTEGER column, not a primary key, so SQLite stores it beside the row's
        // own rowid and does not number it. The caller has to bind a value for it.
        sqlite3_exec(fDB,
                     inNumbered ? "CREATE TABLE T (ID INTEGER, A INTEGER, B REAL, C TEXT, D INTEGER); "
                                  "CREATE INDEX TA ON T (A);"
                                : "CREATE TABLE T (A INTEGER, B REAL, C TEXT, D INTEGER); CREATE INDEX TA ON T (A);",
                     nullptr, nullptr, nullptr);
    }
    ~SQLiteFixture()
    {
        sqlite3_close(fDB);
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
};

void BM_InsertArrays_Component(benchmark::State& state)
{
    const Arrays arrays(kInsertRows);
    double rowsMs = 0, commitMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gets a new fixture, so each one inserts into an empty table and index.
        // Creating it and parsing the statement happen while the timer is paused, as does
        // destroying it at the end of the round.
        auto f = std::make_unique<EngineFixture>();
        SQLSDescription d;
        (void)f->fServer->ParseStatements(f->fSession, VString("INSERT INTO T (A, B, C, D) VALUES (:a, :b, :c, :d)"), d);
        state.ResumeTiming();
        const auto begun = Clock::now();
        (void)f->fContext->StartTransaction();
        // One execution per element, the values of each row made from the
        // arrays as the block's gathering makes them.
        for (int i = 0; i < kInsertRows; ++i) {
            // The call below receives the addresses of these four objects, so they have to live
            // until it returns. They are declared inside the loop, which puts the cost of making
            // them into the time of each row.
            VLong a(arrays.fA[size_t(i)]);
            VReal b(arrays.fB[size_t(i)]);
            VString c(arrays.fC[size_t(i)]);
            VLong8 dd(arrays.fD[size_t(i)]);
            SQLSExecution x;
            if (f->fServer->ExecuteStatement(f->fSession, 0, {&a, &b, &c, &dd}, VString(), -1, -1, false, false,
                                             nullptr, x) != VE_OK) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        // These clock readings are separate from the benchmark's own timer and split the round in
        // two. The transaction's start falls into the rows' part, and the commit stands alone in
        // the other.
        const auto rowsDone = Clock::now();
        (void)f->fContext->CommitTransaction();
        const auto committed = Clock::now();
        rowsMs += Milliseconds(begun, rowsDone);
        commitMs += Milliseconds(rowsDone, committed);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    // The sums cover all rounds, so dividing gives the mean: rounds of 300, 330 and 360 ms are
    // reported as 330.
    state.counters["rows_ms"] = rowsMs / double(state.iterations());
    state.counters["commit_ms"] = commitMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertArrays_Component)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertArrays_SQLite(benchmark::State& state)
{
    const Arrays arrays(kInsertRows);
    double rowsMs = 0, commitMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<SQLiteFixture>();
        state.ResumeTiming();
        const auto begun = Clock::now();
        sqlite3_stmt* stmt = nullptr;
        // Prepared once per round, inside the timed part, and then reused for all rows. Each row
        // costs four binds, a step and a reset.
        sqlite3_prepare_v2(f->fDB, "INSERT INTO T (A, B, C, D) VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
        sqlite3_exec(f->fDB, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            sqlite3_bind_int(stmt, 1, arrays.fA[size_t(i)]);
            sqlite3_bind_double(stmt, 2, arrays.fB[size_t(i)]);
            const VString& c = arrays.fC[size_t(i)];
            // SQLite takes the length in bytes, two for each UTF-16 unit: "name 12" has 7 units
            // and is passed as 14. SQLITE_STATIC makes it use the string without copying, which
            // holds because the arrays outlive the statement.
            sqlite3_bind_text16(stmt, 3, c.GetCPointer(), int(c.GetLength()) * 2, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 4, arrays.fD[size_t(i)]);
            sqlite3_step(stmt);
            // A statement that has been stepped must be reset before it takes new bindings. The
            // reset leaves the old values bound, but the next pass replaces all four.
            sqlite3_reset(stmt);
        }
        const auto rowsDone = Clock::now();
        sqlite3_exec(f->fDB, "COMMIT", nullptr, nullptr, nullptr);
        const auto committed = Clock::now();
        // Finalized after the last clock reading, so it counts in neither part, and before the
        // fixture goes, whose sqlite3_close needs the connection free of statements.
        sqlite3_finalize(stmt);
        rowsMs += Milliseconds(begun, rowsDone);
        commitMs += Milliseconds(rowsDone, committed);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["rows_ms"] = rowsMs / double(state.iterations());
    state.counters["commit_ms"] = commitMs / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertArrays_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor of the block's insert: the same rows into a table whose first
// column takes the next number of a counter, as the block's auto-numbered
// field does.
void BM_InsertArrays_SQLiteNumbered(benchmark::State& state)
{
    const Arrays arrays(kInsertRows);
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<SQLiteFixture>(true);
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f->fDB, "INSERT INTO T (ID, A, B, C, D) VALUES (?, ?, ?, ?, ?)", -1, &stmt, nullptr);
        sqlite3_exec(f->fDB, "BEGIN", nullptr, nullptr, nullptr);
        int64_t next = 0;
        for (int i = 0; i < kInsertRows; ++i) {
            // The counter is raised before it is bound, so the rows are numbered 1 to 100,000, the
            // same range the block's benchmark checks for its ID field.
            sqlite3_bind_int64(stmt, 1, ++next);
            sqlite3_bind_int(stmt, 2, arrays.fA[size_t(i)]);
            sqlite3_bind_double(stmt, 3, arrays.fB[size_t(i)]);
            const VString& c = arrays.fC[size_t(i)];
            sqlite3_bind_text16(stmt, 4, c.GetCPointer(), int(c.GetLength()) * 2, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 5, arrays.fD[size_t(i)]);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_exec(f->fDB, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(stmt);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertArrays_SQLiteNumbered)->Unit(benchmark::kMillisecond)->Iterations(3);

// Fills a table of either fixture with the same rows (1,000,000 unless
// told).
void FillRows(sqlite3* inDB, int inRows = kSelectRows)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(inDB, "INSERT INTO T (A, B, C, D) VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
    // One transaction holds all the rows. Without it each insert would commit by itself and, with
    // full syncing, wait for the disk a million times.
    sqlite3_exec(inDB, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < inRows; ++i) {
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_double(stmt, 2, i * 0.5);
        const std::u16string c = u"name " + std::u16string(1, char16_t(u'a' + i % 26));
        // The text is a local of this pass, so SQLite is told to take its own copy. The texts
        // repeat after 26 rows: row 0 gets "name a", row 27 "name b".
        sqlite3_bind_text16(stmt, 3, c.data(), int(c.size()) * 2, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 4, int64_t(i) * 1000003);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_exec(inDB, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

void BM_SelectIntoArrays_Component(benchmark::State& state)
{
    EngineFixture f;
    {
        sqlite3* db = nullptr;
        // The rows go in through an ordinary SQLite connection on the engine's own data file,
        // which skips the engine's insert path. The table's column names must match those in
        // FillRows. The connection is closed before the SELECT is parsed and before the timing
        // starts.
        sqlite3_open((f.fDir + "/d.8zd").c_str(), &db);
        FillRows(db);
        sqlite3_close(db);
    }
    SQLSDescription d;
    (void)f.fServer->ParseStatements(f.fSession, VString("SELECT A, B, C, D FROM T INTO :a, :b, :c, :d"), d);
    for (auto _ : state) {
        SQLSExecution x;
        if (f.fServer->ExecuteStatement(f.fSession, 0, {}, VString(), -1, -1, false, false, nullptr, x) != VE_OK) {
            state.SkipWithError("select failed");
            break;
        }
        // The loaders: each column into its array, one value read per cell.
        std::vector<int32_t> a(size_t(x.fRowCount));
        std::vector<double> b(size_t(x.fRowCount));
        std::vector<VString> c(size_t(x.fRowCount));
        std::vector<int64_t> dd(size_t(x.fRowCount));
        VLong va;
        VReal vb;
        VLong8 vd;
        bool isNull = false;
        for (int32_t r = 0; r < x.fRowCount; ++r) {
            (void)f.fServer->ReadValue(f.fSession, 0, r, 0, va, isNull);
            a[size_t(r)] = va.Get();
            (void)f.fServer->ReadValue(f.fSession, 0, r, 1, vb, isNull);
            b[size_t(r)] = vb.Get();
            (void)f.fServer->ReadValue(f.fSession, 0, r, 2, c[size_t(r)], isNull);
            (void)f.fServer->ReadValue(f.fSession, 0, r, 3, vd, isNull);
            dd[size_t(r)] = vd.Get();
        }
        // Closing the results is part of the timed round, as sqlite3_finalize is in the anchor.
        f.fServer->CloseResults(f.fSession, 0);
        // Nothing reads the arrays afterwards, so without these calls the compiler could drop work
        // whose result is never used.
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kSelectRows);
}
BENCHMARK(BM_SelectIntoArrays_Component)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectIntoArrays_SQLite(benchmark::State& state)
{
    SQLiteFixture f;
    FillRows(f.fDB);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f.fDB, "SELECT A, B, C, D FROM T", -1, &stmt, nullptr);
        // Stepping gives no row count in advance, so these arrays grow as rows arrive and their
        // reallocations are part of the anchor's time.
        std::vector<int32_t> a;
        std::vector<double> b;
        std::vector<VString> c;
        std::vector<int64_t> dd;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            a.push_back(sqlite3_column_int(stmt, 0));
            b.push_back(sqlite3_column_double(stmt, 1));
            // The text is fetched before its size because this call converts the value to UTF-16,
            // and the byte count then refers to that form. "name a" gives 12 bytes, halved to 6
            // units. The pointer lasts only until the next step, so the string is built right
            // away.
            auto p = static_cast<const UniChar*>(sqlite3_column_text16(stmt, 2));
            c.emplace_back(p, VIndex(sqlite3_column_bytes16(stmt, 2) / 2));
            dd.push_back(sqlite3_column_int64(stmt, 3));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kSelectRows);
}
BENCHMARK(BM_SelectIntoArrays_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

// A method's process on a base of the same table: the host database with a
// process attached to an interpreter harness, the block's commands installed.
struct BlockFixture {
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    std::unique_ptr<interp_test::Harness> fHarness;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;

    // inNumbered: the table starts with an auto-numbered field, as the
    // sample's tables do.
    explicit BlockFixture(bool inNumbered = false)
    {
        // The initializer of a function's static runs once per process, so the commands are
        // installed by the first fixture and not again by the later ones.
        static const bool sInstalled = [] {
            sql_InstallCommands();
            return true;
        }();
        (void)sInstalled;
        fDir = TempDir();
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zs").c_str()), nullptr, err),
                                   false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        std::vector<DB8ZFieldDef> fields(4);
        const char* names[] = {"A", "B", "C", "D"};
        const int16_t types[] = {DB8Z_Long, DB8Z_Real, DB8Z_String, DB8Z_Long8};
        for (int i = 0; i < 4; ++i) {
            fields[size_t(i)].fName = names[i];
            fields[size_t(i)].fType = types[i];
            fields[size_t(i)].fLimitingLength = types[i] == DB8Z_String ? 40 : 0;
        }
        // The number field goes in front and shifts the others by one: A is field 1 without it and
        // field 2 with it. The index below picks its field accordingly.
        if (inNumbered) {
            DB8ZFieldDef id;
            id.fName = "ID";
            id.fType = DB8Z_Long;
            id.fAutoSequence = true;
            fields.insert(fields.begin(), id);
        }
        VRefPtr<CDB8ZTable> table(fBase->CreateTable(VString("T"), fields, err), false);
        VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({table->GetField(inNumbered ? 2 : 1)}, false, VString("TA"), err),
                                  false);
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), true), false);
        (void)fDatabase->_Init_CritHandles();
        // The host database is set for the whole process, not for this object, so two of these
        // fixtures must not be alive at once. The destructor clears it before releasing the
        // database.
        db_SetHostDatabase(fDatabase.Get());
        fHarness = std::make_unique<interp_test::Harness>();
        fHarness->SetTables(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness->Context(), fProcess.Get());
    }
    ~BlockFixture()
    {
        // Detaching needs both the harness's context and the process object, so it comes before
        // either is dropped. The rest follows the reverse of construction, and the folder is
        // removed when the base has been closed.
        db_AttachBaseContext(&fHarness->Context(), nullptr);
        fProcess = nullptr;
        fEngine = nullptr;
        fHarness.reset();
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        fBase->Close();
        fBase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
};

// The language's four arrays of the block, filled as the benchmark's
// arrays are (the 64-bit column's values in a real array, the language
// having no 64-bit integer arrays).
const char* const kFillArrays = "Declare longint array(aA;100000)\nDeclare real array(aB;100000)\n"
                                "Declare text array(aC;100000)\nDeclare real array(aD;100000)\n"
                                "For ($i;1;100000)\naA{$i}:=$i-1\naB{$i}:=($i-1)*0.5\n"
                                "aC{$i}:=\"name \"+Value to text(($i-1)%977)\naD{$i}:=($i-1)*1000003\nEnd for";

void BM_InsertArrays_Block(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<BlockFixture>(true);
        if (f->fHarness->Run(kFillArrays) != 0) {
            state.SkipWithError("filling the arrays failed");
            break;
        }
        state.ResumeTiming();
        // The block runs the INSERT once per array element inside its own transaction, so the
        // timed part covers the rows and the commit together. OK is copied to vOK at once, because
        // the checking blocks that follow run SQL of their own.
        int err = f->fHarness->Run("Begin SQL\nSTART TRANSACTION;\n"
                                   "INSERT INTO T (A, B, C, D) VALUES (:aA, :aB, :aC, :aD);\n"
                                   "COMMIT;\nEnd SQL\nvOK:=OK\n");
        // The count that checks the rows is not the anchor's work: untimed.
        state.PauseTiming();
        if (err == 0)
            err = f->fHarness->Run("Begin SQL\nSELECT COUNT(*) FROM T INTO :vN;\nEnd SQL");
        state.ResumeTiming();
        // Every row took its own number, 1 to the count.
        state.PauseTiming();
        if (err == 0)
            err = f->fHarness->Run("Begin SQL\nSELECT COUNT(DISTINCT ID), MIN(ID), MAX(ID) FROM T INTO :vD, :vL, :vH;\n"
                                   "End SQL");
        state.ResumeTiming();
        // Together the three ID values prove the numbering: 100,000 distinct numbers with a lowest
        // of 1 and a highest of 100,000 leave no gap and no duplicate.
        if (err != 0 || f->fHarness->Real("vOK") != 1 || f->fHarness->Real("vN") != kBlockRows ||
            f->fHarness->Real("vD") != kBlockRows || f->fHarness->Real("vL") != 1 ||
            f->fHarness->Real("vH") != kBlockRows) {
            state.SkipWithError("insert failed");
            break;
        }
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBlockRows);
}
BENCHMARK(BM_InsertArrays_Block)->Unit(benchmark::kMillisecond)->Iterations(3);

// The block's SELECT of inRows rows into four arrays, run again into the
// same arrays at each round.
void SelectIntoArraysBlock(benchmark::State& state, int inRows)
{
    // Built without the number field, so T has just the four columns FillRows names. One fixture
    // serves all rounds, since a SELECT leaves the table as it was.
    BlockFixture f;
    {
        sqlite3* db = nullptr;
        sqlite3_open((f.fDir + "/d.8zd").c_str(), &db);
        FillRows(db, inRows);
        sqlite3_close(db);
    }
    (void)f.fHarness->Run("Declare longint array(aA;0)\nDeclare real array(aB;0)\n"
                          "Declare text array(aC;0)\nDeclare real array(aD;0)");
    for (auto _ : state) {
        const int err = f.fHarness->Run("Begin SQL\nSELECT A, B, C, D FROM T INTO :aA, :aB, :aC, :aD;\nEnd SQL\n"
                                        "vN:=Array length(aC)");
        // The arrays keep their contents from one round to the next, so this check also shows that
        // a load replaces them. If it appended, the second round of 100,000 rows would find
        // 200,000 and stop.
        if (err != 0 || f.fHarness->Real("vN") != inRows) {
            state.SkipWithError("select failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * inRows);
}

// The anchor of the block's select: the same rows stepped into C arrays.
void SelectIntoArraysSQLite(benchmark::State& state, int inRows)
{
    SQLiteFixture f;
    FillRows(f.fDB, inRows);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f.fDB, "SELECT A, B, C, D FROM T", -1, &stmt, nullptr);
        std::vector<int32_t> a;
        std::vector<double> b;
        std::vector<VString> c;
        std::vector<int64_t> dd;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            a.push_back(sqlite3_column_int(stmt, 0));
            b.push_back(sqlite3_column_double(stmt, 1));
            auto p = static_cast<const UniChar*>(sqlite3_column_text16(stmt, 2));
            c.emplace_back(p, VIndex(sqlite3_column_bytes16(stmt, 2) / 2));
            dd.push_back(sqlite3_column_int64(stmt, 3));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * inRows);
}

// Sixteen times kBlockRows. The item counts grow with the rows, 4,800,000 over three rounds
// against 300,000, so the items per second of the two sizes can be compared directly.
constexpr int kLargeBlockRows = 1600000;

void BM_SelectIntoArrays_Block(benchmark::State& state) { SelectIntoArraysBlock(state, kBlockRows); }
BENCHMARK(BM_SelectIntoArrays_Block)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectIntoArrays_SQLite100k(benchmark::State& state) { SelectIntoArraysSQLite(state, kBlockRows); }
BENCHMARK(BM_SelectIntoArrays_SQLite100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sixteen times the rows: the time a row stays what it was at 100,000.
void BM_SelectIntoArrays_Block1600k(benchmark::State& state) { SelectIntoArraysBlock(state, kLargeBlockRows); }
BENCHMARK(BM_SelectIntoArrays_Block1600k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectIntoArrays_SQLite1600k(benchmark::State& state) { SelectIntoArraysSQLite(state, kLargeBlockRows); }
BENCHMARK(BM_SelectIntoArrays_SQLite1600k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
