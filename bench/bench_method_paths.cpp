// bench-libs: coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// Listing every method path (type filter 31) of an opened project of 5,000
// project methods and 500 project forms (each with a form method and three
// object methods) against its anchor in the same run: find listing the
// method files plus one JSON parse of each form file. The goal: at most
// 0.5 s, and a "ratio" (our time divided by the anchor's) of at most 5.
// OVAK_BENCH_QUICK makes the project ten times smaller.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

// Generates a project on disk, opens it as a database, then times an interpreted method that lists
// the method paths against a find run plus a JSON parse of the generated forms. Write makes each
// generated file, with its folders. The files have to be complete before the project is opened,
// and the database has to be given to the harness before the method runs. The method leaves its
// result in the variable vN, which is read back through the harness.
void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

void BM_MethodGetPaths(benchmark::State& state)
{
    // The full run writes 5,000 + 500 * (1 + 3) = 7,000 method files and the quick run 500 + 50 *
    // 4 = 700; methods that come with the copied sample add to the "paths" counter.
    const int methods = Quick() ? 500 : 5000;
    const int forms = Quick() ? 50 : 500;
    // The process id keeps concurrent runs apart, and a folder left under the same id is removed
    // first, as its files would be listed too.
    const fs::path root = fs::temp_directory_path() / ("bench-method-paths-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Data");
    // The copy supplies Sample.8ZProject, which is opened below; the generated methods and forms
    // are added beside the sample's own.
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Project", fs::copy_options::recursive);
    const fs::path sources = root / "Project/Sources";
    for (int i = 0; i < methods; ++i)
        Write(sources / ("Methods/M" + std::to_string(i) + ".8zm"),
              "//%attributes = {}\nvX:=" + std::to_string(i) + "\nvY:=vX+1\n");
    for (int i = 0; i < forms; ++i) {
        const fs::path form = sources / ("Forms/F" + std::to_string(i));
        std::string json = R"({"method":"method.8zm","pages":[{"objects":{)";
        // The comma goes before the second and third button only; the text object added after the
        // loop brings its own.
        for (int o = 0; o < 3; ++o)
            json += (o ? "," : "") + std::string("\"b") + std::to_string(o) + R"(":{"type":"button","method":)" +
                    "\"ObjectMethods/b" + std::to_string(o) + ".8zm\",\"left\":10,\"top\":10}";
        json += R"(,"t":{"type":"text","text":"Label"}}}]})";
        Write(form / "form.8ZForm", json);
        // This file and the three below must match the names given in the JSON, which are relative
        // to the form's folder.
        Write(form / "method.8zm", "vF:=1\n");
        for (int o = 0; o < 3; ++o)
            Write(form / ("ObjectMethods/b" + std::to_string(o) + ".8zm"), "vB:=1\n");
    }
    auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
    auto structure =
        ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((root / "Project/Sample.8ZProject").c_str()))));
    auto data = ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((root / "Data/Sample.8ZD").c_str()))));
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataFileToOpen(data.Get(), true);
    ovak::V8ZDatabase_application* database = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
    if (database == nullptr) {
        state.SkipWithError("the project did not open");
        return;
    }
    interp_test::Harness h;
    h.SetTables(database);
    h.AddMethod("list", "Declare text array(aPaths;0)\nMETHOD GET PATHS(31;aPaths)\nvN:=Array length(aPaths)");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        auto start = Clock::now();
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("list"), 0, &r));
        const double ours = Seconds(start);
        start = Clock::now();
        const std::string find = "find " + sources.string() + " -name '*.8zm' > /dev/null";
        bool parsed = std::system(find.c_str()) == 0;
        // Only the generated forms are parsed, and the first failure of find or of a parse ends
        // the anchor.
        for (int i = 0; i < forms && parsed; ++i) {
            std::ifstream in(sources / ("Forms/F" + std::to_string(i)) / "form.8ZForm", std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ovak::VJSONValue value;
            parsed = ovak::VJSONImporter::ParseString(ovak::VString(text.c_str()), value) == ovak::VE_OK;
        }
        const double anchor = Seconds(start);
        if (!parsed)
            state.SkipWithError("the anchor failed");
        // With UseManualTime this is the time reported, so the anchor run in the same iteration
        // does not count in it.
        state.SetIterationTime(ours);
        // Counters are overwritten on each pass, so the values shown are those of the last of the
        // three iterations.
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["anchor_ms"] = anchor * 1e3;
        state.counters["paths"] = h.Real("vN");
    }
    ovak::SetHostDatabase(nullptr);
    fs::remove_all(root);
}
BENCHMARK(BM_MethodGetPaths)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}   // namespace
