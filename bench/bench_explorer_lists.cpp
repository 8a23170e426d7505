// bench-libs: design_explorer forms pictures opening methods database platform_engine values platform_graphics platform_mac platform_ipc platform_core toolbox
// The shared design-object lists over a structure of 1,000 tables of 100
// fields with the tables-and-fields, tables-and-forms, tables forms and
// methods and triggers lists filled: the structure update after one table
// changed (a field renamed), against a full synchronisation of the same
// lists measured in the same run (goal: at most 5% of it); and a single
// form update (goal: at most 1 ms). OVAK_BENCH_QUICK shrinks the structure
// to 100 tables.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

// Ten forms per table, by ID.
class BenchForms : public VFormList {
public:
    std::map<int32_t, std::string> fForms;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        auto found = fForms.find(inID);
        outName = found != fForms.end() ? VString(found->second.c_str()) : VString();
        return found != fForms.end();
    }
    void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t) const override
    {
        for (const auto& [id, name] : fForms)
            outInfos.emplace_back(VString(name.c_str()), id, int16_t(0));
    }
};

// The engine structure, host database and filled lists that the benchmarks share through Shared().
// The constructor builds from the engine base upwards and leaves the lists in step with the
// structure. Renames accumulate from one benchmark to the next, but the number of tables, fields
// and forms stays the same.
struct Structure {
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fContext;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    // Indexed by table number minus 1. Kept so that BM_SingleFormUpdate can rename a form directly
    // in the list its table uses.
    std::vector<BenchForms*> fForms;
    int fRenames = 0;

    Structure()
    {
        const int tables = benchtiming::Quick() ? 100 : 1000;
        std::string pattern = (std::filesystem::temp_directory_path() / "benchlistsXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        fDir = pattern;
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err));
        if (!fBase || fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())) != VE_OK)
            std::abort();
        for (int t = 1; t <= tables; ++t) {
            std::vector<DB8ZFieldDef> fields;
            for (int f = 1; f <= 100; ++f) {
                DB8ZFieldDef def;
                def.fName = VString(("Field_" + std::to_string(f)).c_str());
                // Fields 3, 6, 9 and so on are longs, 33 in each table; the other 67 are strings
                // limited to 40 characters.
                def.fType = f % 3 == 0 ? DB8Z_Long : DB8Z_String;
                def.fLimitingLength = f % 3 == 0 ? 0 : 40;
                fields.push_back(def);
            }
            VRefPtr<CDB8ZTable> table =
                AdoptRef(fBase->CreateTable(VString(("Table_" + std::to_string(t)).c_str()), fields, err));
            if (!table)
                std::abort();
        }
        fContext = AdoptRef(fBase->NewContext());
        fDatabase = AdoptRef(new V8ZDatabase_engine(fBase.Get(), true));
        if (!fDatabase->_Init_CritHandles())
            std::abort();
        db_SetHostDatabase(fDatabase.Get());
        for (short t = 1; t <= fDatabase->GetLastTableNo(); ++t) {
            auto* forms = new BenchForms();
            // Form f of table t has ID t * 100 + f. With ten forms a table the ranges cannot meet:
            // table 500 holds 50001 to 50010.
            for (int f = 1; f <= 10; ++f)
                forms->fForms[t * 100 + f] = "Form_" + std::to_string(f);
            fDatabase->GetCritHandle(t)->_SetFormList(forms);
            fForms.push_back(forms);
        }
        VObjectsLists* lists = VObjectsLists::Create(fDatabase.Get(), nullptr, VFilePath());
        // Fetching this tree takes care of the tables-and-fields list, so the loop below names
        // only the other three kinds.
        VRefPtr<VTree> fieldsTree = AdoptRef(lists->GetTablesFieldsTree());
        for (int32_t kind : {kObjectsList_TablesForms, kObjectsList_TablesFormsMethods, kObjectsList_Triggers}) {
            lists->UseList(kind);
            lists->ReBuildListe(lists->GetSharedTree(kind));
        }
        // The structure update remembers the first stamp.
        lists->UpdateFieldInList(nullptr);
    }

    ~Structure()
    {
        // The lists go before the database they were created over, and the host pointer is cleared
        // before the database reference is dropped. The context and then the base follow, and the
        // directory is removed once the base is closed.
        VObjectsLists::Destroy();
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        fContext = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // One table changes: a field of table 500 (or the middle one) renamed.
    void ChangeOneTable()
    {
        const short table = short(fDatabase->GetLastTableNo() / 2);
        VRefPtr<CDB8ZTable> engine = AdoptRef(fDatabase->GetCritHandle(table)->RetainDB8ZTable());
        // The counter gives the field a new name at each call; repeating one name would leave the
        // update with no change to find.
        const std::string name = "Renamed_" + std::to_string(++fRenames);
        if (engine->GetField(7)->SetName(VString(name.c_str()), fContext.Get()) != VE_OK)
            std::abort();
        bool changed = false;
        fDatabase->SynchronizeFromDB8ZStructure(false, &changed);
    }
};

Structure& Shared()
{
    // Built at the first call and kept until the program ends, so repeated calls by the library
    // reuse it.
    static std::unique_ptr<Structure> sStructure = std::make_unique<Structure>();
    return *sStructure;
}

void BM_StructureUpdateOneTable(benchmark::State& state)
{
    Structure& s = Shared();
    VObjectsLists* lists = VObjectsLists::Get();
    for (auto _ : state) {
        // The rename and its synchronisation stay off the clock, but they must happen in each
        // iteration, or UpdateFieldInList would meet the structure just as it left it.
        state.PauseTiming();
        s.ChangeOneTable();
        state.ResumeTiming();
        lists->UpdateFieldInList(nullptr);
    }
}
BENCHMARK(BM_StructureUpdateOneTable)->Unit(benchmark::kMillisecond);

void BM_FullSynchronisation(benchmark::State& state)
{
    (void)Shared();
    // Get() comes after Shared() because the Structure constructor creates the lists.
    VObjectsLists* lists = VObjectsLists::Get();
    for (auto _ : state) {
        for (int32_t kind : {kObjectsList_TablesFields, kObjectsList_TablesForms, kObjectsList_TablesFormsMethods,
                             kObjectsList_Triggers})
            lists->ReBuildListe(lists->GetSharedTree(kind));
    }
}
// The 5% goal is not computed here; it is read by dividing the time of BM_StructureUpdateOneTable
// by this one. If this takes 200 ms, the update may take 10 ms.
BENCHMARK(BM_FullSynchronisation)->Unit(benchmark::kMillisecond);

void BM_SingleFormUpdate(benchmark::State& state)
{
    Structure& s = Shared();
    VObjectsLists* lists = VObjectsLists::Get();
    const short table = short(s.fDatabase->GetLastTableNo() / 2);
    VDB8ZTableProxy* proxy = s.fDatabase->GetCritHandle(table);
    BenchForms* forms = s.fForms[size_t(table - 1)];
    // Form 3 of the middle table: with 1,000 tables that is table 500, ID 50003, and its list is
    // fForms[499].
    const int32_t id = table * 100 + 3;
    int n = 0;
    for (auto _ : state) {
        // A new name in each iteration makes every update a real change; building the name is part
        // of the timed work.
        forms->fForms[id] = "Form_3_" + std::to_string(++n);
        lists->UpdateFormInList(proxy, id);
    }
}
// Reported in microseconds, so the 1 ms goal reads as 1,000.
BENCHMARK(BM_SingleFormUpdate)->Unit(benchmark::kMicrosecond);

}   // namespace
