// bench-libs: platform_engine platform_core
// SQL of methods on the engine: an INSERT run once per element of four
// 100,000-element parameter arrays into a 4-column indexed table, and a
// SELECT of 1,000,000 rows read into four arrays, through the SQL server
// component, each against plain SQLite prepared statements on the same
// schema in the same run (the anchors). Goals: insert within 1.5x, select
// within 2x of the anchor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"

using namespace ovak;

namespace {

constexpr int kInsertRows = 100000;
constexpr int kSelectRows = 1000000;

std::string TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/sqlbench_XXXXXX";
    return ::mkdtemp(pattern.data());
}

// The language's arrays of the benchmark, as a block holds them.
struct Arrays {
    std::vector<int32_t> fA;
    std::vector<double> fB;
    std::vector<VString> fC;
    std::vector<int64_t> fD;
    explicit Arrays(int inCount)
    {
        for (int i = 0; i < inCount; ++i) {
            fA.push_back(i);
            fB.push_back(i * 0.5);
            fC.emplace_back(("name " + std::to_string(i % 977)).c_str());
            fD.push_back(int64_t(i) * 1000003);
        }
    }
};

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
            fields[size_t(i)].fLimitingLength = types[i] == DB8Z_String ? 40 : 0;
        }
        VRefPtr<CDB8ZTable> table(fBase->CreateTable(VString("T"), fields, err), false);
        VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({table->GetField(1)}, false, VString("TA"), err), false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        fContext = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        fServer = VRefPtr<CSQLServer>(CSQLServer::RetainComponent(kSQLServerSignature), false);
        (void)fServer->OpenSession(fBase.Get(), fContext.Get(), true, 0, fSession);
    }
    ~EngineFixture()
    {
        fServer->CloseSession(fSession);
        fContext = nullptr;
        fBase->Close();
        fBase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
};

struct SQLiteFixture {
    std::string fDir;
    sqlite3* fDB = nullptr;
    SQLiteFixture()
    {
        fDir = TempDir();
        sqlite3_open((fDir + "/plain.db").c_str(), &fDB);
        sqlite3_exec(fDB, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_exec(fDB, "CREATE TABLE T (A INTEGER, B REAL, C TEXT, D INTEGER); CREATE INDEX TA ON T (A);",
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
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<EngineFixture>();
        SQLSDescription d;
        (void)f->fServer->ParseStatements(f->fSession, VString("INSERT INTO T (A, B, C, D) VALUES (:a, :b, :c, :d)"), d);
        state.ResumeTiming();
        (void)f->fContext->StartTransaction();
        // One execution per element, the values of each row made from the
        // arrays as the block's gathering makes them.
        for (int i = 0; i < kInsertRows; ++i) {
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
        (void)f->fContext->CommitTransaction();
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}
BENCHMARK(BM_InsertArrays_Component)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertArrays_SQLite(benchmark::State& state)
{
    const Arrays arrays(kInsertRows);
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<SQLiteFixture>();
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f->fDB, "INSERT INTO T (A, B, C, D) VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
        sqlite3_exec(f->fDB, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kInsertRows; ++i) {
            sqlite3_bind_int(stmt, 1, arrays.fA[size_t(i)]);
            sqlite3_bind_double(stmt, 2, arrays.fB[size_t(i)]);
            const VString& c = arrays.fC[size_t(i)];
            sqlite3_bind_text16(stmt, 3, c.GetCPointer(), int(c.GetLength()) * 2, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 4, arrays.fD[size_t(i)]);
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
BENCHMARK(BM_InsertArrays_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

// Fills a table of either fixture with the same 1,000,000 rows.
void FillRows(sqlite3* inDB)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(inDB, "INSERT INTO T (A, B, C, D) VALUES (?, ?, ?, ?)", -1, &stmt, nullptr);
    sqlite3_exec(inDB, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kSelectRows; ++i) {
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_double(stmt, 2, i * 0.5);
        const std::u16string c = u"name " + std::u16string(1, char16_t(u'a' + i % 26));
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
        f.fServer->CloseResults(f.fSession, 0);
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
    state.SetItemsProcessed(state.iterations() * kSelectRows);
}
BENCHMARK(BM_SelectIntoArrays_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
