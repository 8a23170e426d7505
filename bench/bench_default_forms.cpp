// bench-libs: formeditor_wizard formeditor forms listbox pictures designlists methods opening resources database interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// Default input and output forms generated for 50 tables of 40 fields of a
// binary database, against the anchor: the same forms read back into their
// run-time records with LoadForRuntime, measured in the same run. The goal
// is generating at most 5 times reading.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/binary/VIFFFormReader.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Builds a database in a temporary folder from an XML definition, then times two kinds of pass
// over its forms. Bench() makes one BenchDatabase at first use, and both benchmarks share it along
// with its list of the forms made by the last Generate. The generating benchmark runs Generate
// with the clock on and Remove with it stopped, so it leaves the list empty; the reading one fills
// an empty list before its timed loop. One iteration of either covers 50 x 2 = 100 forms, so the
// two times can be divided directly; the code itself reports no ratio.
constexpr int kTables = 50, kFieldsPerTable = 40;

struct BenchDatabase {
    fs::path root;
    V8ZDatabase_application* database = nullptr;
    std::vector<std::pair<int16_t, int32_t>> forms;   // (table, form) made by the last generation

    // Returns early with database still null when the structure can't be created; both benchmarks
    // test for that before they use the object further.
    BenchDatabase()
    {
        // The process id keeps two runs at the same time in separate folders, and remove_all
        // clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("bench_default_forms_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        // Set before the form model is installed and the database opened, so that code looking up
        // these folders lands under root, which the destructor deletes.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (root / "home").c_str(), 1);
        InstallBinaryFormModel();
        // Indexed with f % 8, so field 1 gets type 10 and field 8 wraps round to the first entry,
        // 4; 40 fields hold each type five times.
        static const int kTypes[] = {4, 10, 6, 8, 1, 9, 3, 14};
        std::ofstream definition(root / "def.xml");
        definition << "<base name=\"Bench\">";
        for (int t = 1; t <= kTables; ++t) {
            definition << "<table name=\"T" << t << "\">";
            for (int f = 1; f <= kFieldsPerTable; ++f)
                definition << "<field name=\"F" << f << "\" type=\"" << kTypes[f % 8] << "\""
                           << (kTypes[f % 8] == 10 ? " limiting_length=\"20\"" : "") << "/>";
            definition << "</table>";
        }
        definition << "</base>";
        // Flushes the XML to disk before it is read back through def; without this the stream
        // would stay open until the constructor ends.
        definition.close();
        auto structure = AdoptRef(new VFile(VFilePath(VString((root / "B.8ZB").c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((root / "B.8ZD").c_str()))));
        auto def = AdoptRef(new VFile(VFilePath(VString((root / "def.xml").c_str()))));
        if (!CreateDatabaseStructureFromDefinition(structure.Get(), def.Get(), nullptr, false))
            return;
        VErrorContext::Current().Clear();
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        database = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    ~BenchDatabase()
    {
        SetHostDatabase(nullptr);
        // With an error_code a failed delete is reported instead of thrown; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Takes the generated forms away again, so that every run starts from
    // tables without forms.
    void Remove()
    {
        IDBResourceStore* store = database->GetFirstResourceStore();
        // Detaches the form from its table before deleting its resource: the defaults are set to
        // 0, then the list entry goes. Where the cast yields null, only the resource is removed.
        for (const auto& [table, id] : forms) {
            auto* list = dynamic_cast<VFormList_resource*>(database->GetTableFormList(database->GetCritHandle(table)));
            if (list != nullptr) {
                const int32_t none = 0;
                (void)list->SetDefaultForms(&none, &none);
                (void)list->Remove(id, nullptr);
            }
            (void)store->RemoveResource(wizard::kTypeForm, id);
        }
        forms.clear();
    }
    void Generate()
    {
        // Only forgets the pairs; deleting the stored forms is the work of Remove.
        forms.clear();
        for (int16_t t = 1; t <= kTables; ++t)
            for (bool output : {false, true})
                forms.emplace_back(t, CreateDefaultForm(database->GetCritHandle(t), output, nullptr));
    }
};

BenchDatabase& Bench()
{
    static BenchDatabase sBench;
    return sBench;
}

void BM_GenerateDefaultForms(benchmark::State& ioState)
{
    BenchDatabase& bench = Bench();
    if (bench.database == nullptr) {
        ioState.SkipWithError("the database could not be made");
        return;
    }
    for (auto _ : ioState) {
        bench.Generate();
        ioState.PauseTiming();
        // Read before Remove, which empties the list; afterwards the counter would show 0.
        const double made = double(bench.forms.size());
        bench.Remove();
        ioState.counters["forms"] = made;
        ioState.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateDefaultForms)->Unit(benchmark::kMillisecond);

// The anchor: the forms just generated, read into their run-time records.
void BM_LoadGeneratedForms(benchmark::State& ioState)
{
    BenchDatabase& bench = Bench();
    if (bench.database == nullptr) {
        ioState.SkipWithError("the database could not be made");
        return;
    }
    // The list is empty after the generating benchmark, or when this one runs alone. If the
    // library calls this function again, the forms are already there and are reused.
    if (bench.forms.empty())
        bench.Generate();
    std::vector<std::vector<uint8_t>> stored;
    // Copies the bytes out ahead of the timed loop, because blob dies at the end of each turn and
    // fetching would otherwise count as reading. One entry is added per form whatever GetResBlob
    // returns, which keeps stored[i] matched to bench.forms[i].
    for (const auto& [table, id] : bench.forms) {
        VBlobWithPtr blob;
        bool swap = false;
        (void)bench.database->GetFirstResourceStore()->GetResBlob(wizard::kTypeForm, id, false, blob, &swap);
        const auto* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
        stored.emplace_back(bytes, bytes + blob.GetSize());
    }
    for (auto _ : ioState)
        for (size_t i = 0; i < stored.size(); ++i) {
            obj** records =
                VIFFLayoutDocument::LoadForRuntime(bench.database, bench.database->GetCritHandle(bench.forms[i].first),
                                                   bench.forms[i].second, 0, stored[i].data(), stored[i].size());
            benchmark::DoNotOptimize(records);
            // Disposal happens with the clock running, so it is part of the reading time.
            VIFFLayoutDocument::DisposeRecords(records);
        }
}
BENCHMARK(BM_LoadGeneratedForms)->Unit(benchmark::kMillisecond);

}   // namespace
