// bench-libs: importexport ovak_data_fixture ovak_interp_harness coreruntime database platform_engine platform_ipc platform_core toolbox PkgConfig::SQLITE3 GTest::gtest
// The import/export engine against its anchors, measured in the same run on
// the same data: a delimited-text export of a table of 8 fields against
// `sqlite3 -csv` over the same rows, the import of that file against
// sqlite3's `.import`, and an XML import against `xmllint --stream --noout`.
// IE_BENCH_RECORDS sets the table size (default 20000; the goal is stated
// for 1000000 records, and 100000 for XML). Compare the pairs for the ratio:
// text export within 2.5x, text import within 3x, XML import within 4x.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/Sources/CoreRuntime/support/DataFixture.h"
#include "BenchTiming.h"
#include "database/VDB8ZTableProxy.h"
#include "importexport/detail/IE.h"

using namespace ovak;
using namespace ovak::ie;

namespace {

// Text that atoi can't read gives 0, so an unset, non-numeric, zero or negative IE_BENCH_RECORDS
// falls back to the default, which drops to 2000 when Quick() is true. The variable is read again
// on each call: the fill in World and the count checks after the imports agree only while it stays
// unchanged during the run.
int Records()
{
    const char* v = std::getenv("IE_BENCH_RECORDS");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : (benchtiming::Quick() ? 2000 : 20000);
}

// The table number passed to the settings, to GetCritHandle and to Table(), so it has to be the
// number that Wide gets in the fixture's base. The constructor creates Wide after SetUp, and a
// table added ahead of it would shift that number.
constexpr int16_t kWide = 3;

// One database with a table of 8 fields filled with n records, and a plain
// SQLite file with the same rows.
class World : public datatest::DataFixture {
public:
    // No GoogleTest runner drives this fixture, so the constructor calls SetUp itself, before
    // anything touches fBase or fDir, and the destructor calls TearDown in return.
    World()
    {
        SetUp();
        VError err = VE_OK;
        using datatest::FieldDef;
        VRefPtr<CDB8ZTable> wide(
            fBase->CreateTable(VString("Wide"),
                               {FieldDef("Name", DB8Z_String, 40), FieldDef("City", DB8Z_String, 30),
                                FieldDef("Email", DB8Z_String, 60), FieldDef("Note", DB8Z_String, 80),
                                FieldDef("Code", DB8Z_Long), FieldDef("Stock", DB8Z_Long), FieldDef("Price", DB8Z_Real),
                                FieldDef("Rate", DB8Z_Real)},
                               err),
            false);
        (void)InitTableProxies();
        fFile = fDir + "/wide.txt";
        fPlain = fDir + "/plain.sqlite";
        fXML = fDir + "/wide.xml";
        const int n = Records();
        VRefPtr<CDB8ZBaseContext> context(fBase->NewContext(), false);
        // The creating statement ends with "begin", so all the inserts share one transaction that
        // is committed after the loop. Without it SQLite would commit each row on its own, which
        // makes a large fill very slow.
        sqlite3* db = nullptr;
        (void)sqlite3_open(fPlain.c_str(), &db);
        (void)sqlite3_exec(db,
                           "create table t(Name text, City text, Email text, Note text, Code integer, Stock integer,"
                           " Price real, Rate real); begin",
                           nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        (void)sqlite3_prepare_v2(db, "insert into t values(?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
        (void)context->StartTransaction();
        for (int i = 0; i < n; ++i) {
            const std::string name = "Customer " + std::to_string(i);
            const std::string city = "City " + std::to_string(i % 97);
            const std::string email = "c" + std::to_string(i) + "@example.org";
            const std::string note = "a note about record " + std::to_string(i);
            // Quarters and eighths are exact in binary, so both stores get the same value without
            // rounding. For i = 1003 the price is 3 / 4.0 = 0.75 and the rate is 2 / 8.0 = 0.25.
            const double price = (i % 1000) / 4.0, rate = (i % 77) / 8.0;
            VRefPtr<CDB8ZRecord> r(wide->NewRecord(context.Get(), err), false);
            (void)r->SetFieldValue(1, VString(name.c_str()));
            (void)r->SetFieldValue(2, VString(city.c_str()));
            (void)r->SetFieldValue(3, VString(email.c_str()));
            (void)r->SetFieldValue(4, VString(note.c_str()));
            (void)r->SetFieldValue(5, VLong(i));
            (void)r->SetFieldValue(6, VLong(i % 500));
            (void)r->SetFieldValue(7, VReal(price));
            (void)r->SetFieldValue(8, VReal(rate));
            (void)r->Save();
            // Parameter numbers start at 1, like the field numbers above. SQLITE_TRANSIENT has
            // SQLite take its own copy of the text, so the binding doesn't depend on strings that
            // end with this turn of the loop.
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, city.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, email.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, note.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, i);
            sqlite3_bind_int(insert, 6, i % 500);
            sqlite3_bind_double(insert, 7, price);
            sqlite3_bind_double(insert, 8, rate);
            (void)sqlite3_step(insert);
            (void)sqlite3_reset(insert);
        }
        (void)context->CommitTransaction();
        // The statement must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY
        // while one is still open.
        sqlite3_finalize(insert);
        (void)sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~World() override { TearDown(); }
    // GoogleTest leaves TestBody pure virtual; this empty body is what lets World be created as an
    // ordinary object.
    void TestBody() override {}

    bool Export(uint8_t inFormat, const std::string& inPath)
    {
        IE_Settings settings(kWide, false);
        settings.SetAllRecords(true);
        settings.SetFilePath(VString(inPath.c_str()));
        IE* engine = settings.NewIEForFormat(inFormat, &fHarness->Context());
        settings.ExportFieldsFromDefaults(engine, GetCritHandle(kWide));
        return engine->DoExport();
    }
    // The header is read first, and any result but kIE_OK ends the import before DoImport is
    // reached. The first record is then built and the default field list set up, in that order,
    // before the records are imported.
    bool Import(uint8_t inFormat, const std::string& inPath)
    {
        IE_Settings settings(kWide, true);
        settings.SetFilePath(VString(inPath.c_str()));
        IE* engine = settings.NewIEForFormat(inFormat, &fHarness->Context());
        if (engine->ReadHeader() != kIE_OK)
            return false;
        (void)engine->BuildCurrentRecord();
        settings.ImportFieldsFromDefaults(GetCritHandle(kWide));
        return engine->DoImport();
    }
    void Empty()
    {
        // One transaction for the whole deletion (it is not measured).
        VDBTableContext* t = Table(kWide);
        VDBBaseContext* base = t->GetBaseContext();
        // The deletion runs even when no transaction could be started; the commit is made only for
        // one started here.
        const bool inTransaction = base != nullptr && base->StartTransaction();
        t->AllRecords(0);
        (void)t->DeleteSelectedRecords(&fHarness->Context());
        if (inTransaction)
            (void)base->CommitTransaction();
    }
    int32_t Count() { return Table(kWide)->CountRecords(); }

    const std::string& Dir() const { return fDir; }
    std::string fFile, fPlain, fXML;
};

World& TheWorld()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the fill is
    // never measured. All benchmarks share this one table, and the import ones empty and refill
    // it.
    static std::unique_ptr<World> sWorld = std::make_unique<World>();
    return *sWorld;
}

void IE_ExportText(benchmark::State& ioState)
{
    World& w = TheWorld();
    for (auto _ : ioState)
        if (!w.Export(kIE_Text, w.fFile))
            ioState.SkipWithError("export failed");
    ioState.counters["records"] = double(Records());
}

void Sqlite_ExportCSV(benchmark::State& ioState)
{
    World& w = TheWorld();
    const std::string command = "sqlite3 -csv " + w.fPlain + " 'select * from t' > " + w.Dir() + "/plain.csv";
    for (auto _ : ioState) {
        const double s = benchtiming::Timed(command);
        if (s < 0)
            ioState.SkipWithError("sqlite3 failed");
        // The reported time is the one Timed returned, which is why this benchmark is registered
        // with UseManualTime.
        ioState.SetIterationTime(s);
    }
}

void IE_ImportText(benchmark::State& ioState)
{
    // The input is exported afresh from the table here, so this benchmark also works when run
    // alone through a filter.
    World& w = TheWorld();
    (void)w.Export(kIE_Text, w.fFile);
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // Import adds to what the table holds. Without this step a second pass over 20000 records
        // would end at 40000 and fail the count check. The pause keeps the deletion out of the
        // time.
        w.Empty();
        ioState.ResumeTiming();
        if (!w.Import(kIE_Text, w.fFile) || w.Count() != Records())
            ioState.SkipWithError("import failed");
    }
}

void Sqlite_ImportCSV(benchmark::State& ioState)
{
    World& w = TheWorld();
    (void)w.Export(kIE_Text, w.fFile);
    const std::string db = w.Dir() + "/import.sqlite";
    for (auto _ : ioState) {
        // Each pass starts from a new database. The table is created beforehand because .import
        // into a missing table would take the first row as column names; the time of that step is
        // dropped.
        std::filesystem::remove(db);
        (void)benchtiming::Timed("sqlite3 " + db +
                                 " 'create table t(Name text, City text, Email text, Note text, Code integer,"
                                 " Stock integer, Price real, Rate real)'");
        const double s =
            benchtiming::Timed("sqlite3 " + db + " '.separator \"\\t\" \"\\r\"' '.import " + w.fFile + " t'");
        if (s < 0)
            ioState.SkipWithError("sqlite3 failed");
        ioState.SetIterationTime(s);
    }
}

void IE_ImportXML(benchmark::State& ioState)
{
    World& w = TheWorld();
    (void)w.Export(kIE_XML, w.fXML);
    for (auto _ : ioState) {
        ioState.PauseTiming();
        w.Empty();
        ioState.ResumeTiming();
        if (!w.Import(kIE_XML, w.fXML) || w.Count() != Records())
            ioState.SkipWithError("import failed");
    }
}

void Xmllint_Stream(benchmark::State& ioState)
{
    World& w = TheWorld();
    (void)w.Export(kIE_XML, w.fXML);
    for (auto _ : ioState) {
        // xmllint only parses the file and stores nothing, so this anchor is the cost of reading
        // the XML alone, while the import it is compared with also creates records.
        const double s = benchtiming::Timed("xmllint --stream --noout " + w.fXML);
        if (s < 0)
            ioState.SkipWithError("xmllint failed");
        ioState.SetIterationTime(s);
    }
}

}   // namespace

// The count is fixed at three passes, so the library doesn't repeat these long runs until its own
// minimum time is reached.
BENCHMARK(IE_ExportText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_ExportCSV)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(IE_ImportText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Sqlite_ImportCSV)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(IE_ImportXML)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Xmllint_Stream)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
