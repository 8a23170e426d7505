// bench-libs: database coreruntime interpreter language values opening methods resources platform_engine platform_mac platform_core platform_ipc toolbox GTest::gtest
// A query by formula over 100,000 records, evaluated record by record in the
// process (a method the engine cannot take), against the same selection
// asked of the engine as a converted criterion ("[People]Age>50000").
#include <benchmark/benchmark.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContextQueries.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/context/VMethodInfo.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

namespace {

using namespace ovak;

// The method descriptor that BenchDatabase hands out for the benchmark's one project method. It
// carries only the name it was asked for; the method's body lives in the harness, added under
// "Older".
class BenchMethod : public VMethodInfo {
public:
    explicit BenchMethod(const VString& inName) : fName(inName) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    VString fName;
};

class BenchDatabase : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    bool WithDotSyntax() const override { return true; }
    // Compares in lower case, so "Older", as the formula spells it, matches "older". Each match
    // makes a new descriptor, and any other name gives null.
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        std::string n = inName.ToStdString();
        for (char& c : n)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return n == "older" ? new BenchMethod(inName) : nullptr;
    }
};

// One base of 100,000 people aged 1..100,000, opened once for both runs.
struct BenchBase {
    // Stops early if the temporary folder can't be made, leaving the pointers null, which is why
    // the destructor tests fBase.
    BenchBase()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bqfXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        fDir = pattern;
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err),
                                   false);
        (void)fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str()));
        DB8ZFieldDef age;
        age.fName = VString("Age");
        age.fType = DB8Z_Long;
        VRefPtr<CDB8ZTable> people(fBase->CreateTable(VString("People"), {age}, err), false);
        fDatabase = VRefPtr<BenchDatabase>(new BenchDatabase(fBase.Get(), true), false);
        (void)fDatabase->_Init_CritHandles();
        db_SetHostDatabase(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        CDB8ZBaseContext* context = fProcess->GetDB8ZBaseContext();
        context->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness.Context()));
        (void)context->StartTransaction();
        // Ages equal the insertion number, so exactly 100,000 - 50,000 = 50,000 records satisfy
        // Age>50000. One transaction spans all the inserts.
        for (int i = 1; i <= 100000; ++i) {
            VRefPtr<CDB8ZRecord> r(people->NewRecord(context, err), false);
            (void)r->SetFieldValue(1, VLong(i));
            (void)r->Save();
        }
        (void)context->CommitTransaction();
        fTable = dynamic_cast<VDBTableContext_db8z_Table*>(fProcess->GetTableContext(1, true));
        // The scan goes in record order: the method counts the records it sees.
        fHarness.AddMethod("Older", "<>i:=<>i+1\n$0:=<>i>50000");
    }
    // Undoes the set-up in reverse: the harness context lets go of the process before its
    // reference is dropped, the host database is cleared before fDatabase is, and the base is
    // closed before its folder is deleted.
    ~BenchBase()
    {
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        if (fBase)
            fBase->Close();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    // Parses into criterion handle 1, so _Init_CritHandles must have run first. The caller owns
    // the formula returned and frees it with DisposeFormula.
    calcrec** Formula(const char* inText)
    {
        CParser parser(true, fDatabase.Get(), false, interp_test::EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
        (void)parser.Parse(GetCritHandle(short(1)), VString(inText), false, nullptr);
        return parser.CreateFormula();
    }

    // Declared first, so it is ready when the constructor body attaches contexts to it and is
    // destroyed after all the other members.
    interp_test::Harness fHarness;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<BenchDatabase> fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    VDBTableContext_db8z_Table* fTable = nullptr;
};

BenchBase& Base()
{
    // Built on the first call, which RunQuery makes before its timed loop, so filling the 100,000
    // records is not measured.
    static BenchBase base;
    return base;
}

// Parses the formula once outside the timing and runs it in every iteration. Both formulas must
// select 50,000 records, so a fast but wrong run is reported as an error.
void RunQuery(benchmark::State& state, const char* inFormula, bool inReset)
{
    BenchBase& b = Base();
    calcrec** formula = b.Formula(inFormula);
    VDBQuerySettings settings;
    for (auto _ : state) {
        // The method counts across calls: record 50,000 gives false and 50,001 true. Without the
        // reset, a second iteration would start at 100,000 and select every record. The reset is
        // inside the timed part.
        if (inReset)
            (void)b.fHarness.Run("<>i:=0");
        VDBQueryOutcome outcome;
        bool ok = dbq_QueryByFormula(b.fTable, &b.fHarness.Context(), formula, 0, nullptr, settings, &outcome);
        if (!ok || b.fTable->CountSelectedRecords() != 50000)
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(outcome);
    }
    DisposeFormula(formula);
}

void BM_QueryByFormula_Sequential(benchmark::State& state) { RunQuery(state, "Older", true); }
BENCHMARK(BM_QueryByFormula_Sequential)->Unit(benchmark::kMillisecond)->Iterations(3);

// Compares a stored field and keeps no counter, so it needs no reset between iterations.
void BM_QueryByFormula_Engine(benchmark::State& state) { RunQuery(state, "[People]Age>50000", false); }
BENCHMARK(BM_QueryByFormula_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
