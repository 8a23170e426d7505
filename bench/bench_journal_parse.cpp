// bench-libs: maintenance platform_engine platform_core toolbox
// Parsing a journal of 500,000 operations (50,000 with OVAK_BENCH_QUICK)
// into display-ready operations, as the activity analysis does (the
// reader's count, each operation read and made a VParsedJournalOp with its
// table name, values and texts), against the anchor measured in the same
// run: a select of the same rows from an SQLite table, every column read as
// text. Goal: within 3x the anchor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/BenchTiming.h"
#include "maintenance/detail/VJournalAnalysis.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/engine/detail/DB8ZJournalFile.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// The folder is created on the first call and its path kept, so the setup and both benchmarks get
// the same one. The process id in the name keeps two runs at the same time from writing over each
// other's files.
fs::path Work()
{
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("ovak-bench-journal-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The setup writes this many operations and the parse benchmark demands exactly this count, so the
// value must not change during a run.
int64_t Operations() { return benchtiming::Quick() ? 50000 : 500000; }

// Doubles as the mark that the files exist, and stays set after the setup because turning a
// journal operation into its display form needs the base.
VRefPtr<CDB8ZBase> sBase;

// The product needs 64 bits: for i = 499999 it is 3959492081, past the int32_t range. Names look
// shuffled but are repeatable: i = 13 gives 102947 % 100003, so "customer 2944". They repeat after
// 100003 operations.
std::string Name(int64_t i) { return "customer " + std::to_string(i * 7919 % 100003); }

// A structure with one table, a journal of record creations in groups of
// ten transactions, and the same rows in an SQLite table for the anchor.
void MakeFiles()
{
    // Both benchmarks call this before their timed loop; whichever runs first pays for the files
    // and the other returns here.
    if (sBase)
        return;
    VError err;
    sBase = VRefPtr<CDB8ZBase>(
        CDB8ZManager::Get()->CreateBase(VString((Work() / "Shop.8ZB").string().c_str()), nullptr, err), false);
    std::vector<DB8ZFieldDef> fields(2);
    fields[0].fName = "Name";
    fields[0].fType = DB8Z_String;
    fields[0].fLimitingLength = 80;
    fields[1].fName = "Num";
    fields[1].fType = DB8Z_Long;
    VRefPtr<CDB8ZTable> table(sBase->CreateTable(VString("People"), fields, err), false);
    auto writer = db8z::JournalWriter::Open((Work() / "Shop.journal").string(), VUUID(true), 1, err);
    sqlite3* db = nullptr;
    sqlite3_open((Work() / "anchor.sqlite").string().c_str(), &db);
    // One transaction spans all the inserts, up to the COMMIT after the loop; without it SQLite
    // would commit every row separately.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE ops(operation INTEGER, kind INTEGER,"
                 " stamp INTEGER, tableid TEXT, record INTEGER, process INTEGER, size INTEGER, user TEXT, name TEXT,"
                 " num INTEGER); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ops VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    VString tableText;
    table->GetUUID().GetString(tableText);
    const std::string tableID = tableText.ToStdString();
    // Read once, so that operation i carries stamp + i in both the journal and the table.
    const int64_t stamp = VTime::Now().GetStamp();
    for (int64_t i = 0; i < Operations(); ++i) {
        db8z::JournalRecord record;
        record.fKind = DB8Z_Journal_CreateRecord;
        record.fTimeStamp = stamp + i;
        record.fProcess = 5;
        record.fHasTable = true;
        record.fTable = table->GetUUID();
        record.fRecord = int32_t(i + 1);
        record.fUser = "Designer";
        const std::string name = Name(i);
        std::vector<db8z::Cell> cells(2);
        cells[0].fKind = db8z::Cell::kText16;
        const VString text(name.c_str());
        // The size is in bytes, two for each 16-bit unit: "customer 0" has 10 units and passes 20.
        cells[0].Own(text.GetCPointer(), size_t(text.GetLength()) * 2);
        cells[1].fKind = db8z::Cell::kInt;
        cells[1].fInt = i;
        (void)writer->Record(record, {1, 2}, cells, false);
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_int(insert, 2, DB8Z_Journal_CreateRecord);
        sqlite3_bind_int64(insert, 3, stamp + i);
        sqlite3_bind_text(insert, 4, tableID.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, i + 1);
        sqlite3_bind_int64(insert, 6, 5);
        sqlite3_bind_int64(insert, 7, int64_t(name.size() + 8));
        sqlite3_bind_text(insert, 8, "Designer", -1, SQLITE_STATIC);
        // SQLite must copy this text, since the string dies at the end of each pass; the literal
        // user name above lives on and needs no copy.
        sqlite3_bind_text(insert, 9, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 10, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // The statement has to go before the close, as sqlite3_close refuses a connection that still
    // has one.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_ParseJournal(benchmark::State& state)
{
    MakeFiles();
    const VString path((Work() / "Shop.journal").string().c_str());
    for (auto _ : state) {
        // A new reader in each iteration puts opening and counting inside the measured time, as
        // the anchor does with its connection and statement.
        VRefPtr<CDB8ZJournalReader> reader(new CDB8ZJournalReader(), false);
        int64_t count = 0;
        // The count check also catches a journal written short, since the setup ignores the result
        // of each write.
        if (reader->Open(path, count) != VE_OK || count != Operations()) {
            state.SkipWithError("the journal does not open");
            break;
        }
        size_t characters = 0;
        // Operations are numbered from 1, so the last one read is count itself.
        for (int64_t i = 1; i <= count; ++i) {
            CDB8ZJournalData* data = nullptr;
            if (reader->ReadOperation(i, &data) != VE_OK)
                break;
            VRefPtr<CDB8ZJournalData> held(data, false);
            VRefPtr<VParsedJournalOp> op(VParsedJournalOp::Create(*data, sBase.Get()), false);
            // Adding up the lengths uses each parsed result, and the sum is then kept from being
            // optimised away.
            characters += size_t(op->fValues.GetLength() + op->fTable.GetLength());
        }
        benchmark::DoNotOptimize(characters);
        reader->Close();
    }
    state.counters["operations"] = double(Operations());
}

void BM_SelectAsTextAnchor(benchmark::State& state)
{
    MakeFiles();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2((Work() / "anchor.sqlite").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        // Rowid order is insertion order here, so the rows come in the same sequence as the
        // journal's operations.
        sqlite3_prepare_v2(db, "SELECT * FROM ops ORDER BY rowid", -1, &select, nullptr);
        size_t characters = 0;
        while (sqlite3_step(select) == SQLITE_ROW)
            for (int c = 0; c < 10; ++c) {
                // Asking for text makes SQLite convert the integer columns too. The byte count
                // must be asked for afterwards, so that it measures the converted text.
                const unsigned char* text = sqlite3_column_text(select, c);
                characters += text != nullptr ? size_t(sqlite3_column_bytes(select, c)) : 0;
            }
        benchmark::DoNotOptimize(characters);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
}

}   // namespace

// Registered first, so by default the anchor runs first and its call builds the files for both.
BENCHMARK(BM_SelectAsTextAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseJournal)->Unit(benchmark::kMillisecond)->Iterations(3);
