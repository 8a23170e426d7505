// bench-libs: plugins coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// Variables read by a plug-in: 1,000,000 reads (selector 19, extended
// entry) of a longint and of a text variable by the C test plug-in, in one
// plug-in call, beside 1,000,000 reads of the same variables through the
// language context. The text is read once before the timed reads, so the
// timed ones are all second reads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "platform/ipc/VTask.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ChampVar.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReads = 1000000;

struct VariablesBench {
    VariablesBench()
    {
        // The program's thread is the main task, as the application's is.
        (void)ovak::VTaskMgr::Init();
        fFolder = fs::temp_directory_path() / ("ovak-bench-plugin-vars-" + std::to_string(::getpid()));
        fs::create_directories(fFolder);
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", fFolder / "TestPluginC.bundle",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fList = std::make_unique<ovak::V8ZLoadedPluginList>();
        if (!ovak::LoadPluginsFromFolder(*fList, ovak::VFilePath(ovak::VString(fFolder.string().c_str())), 3)) {
            fList.reset();
            return;
        }
        fList->SetReady();
        (void)ovak::callpacks(*fList, ovak::kPluginMsg_ClientInit, 0, 0);
        fHarness.SetPlugins(fList.get());
        (void)fHarness.Run("Declare longint variable(vLong)\nvLong:=12345\nvText:=\"a text of some length to "
                           "read\"\nvKind:=CT_ReadLoop(\"vText\";1)\n");
    }
    ~VariablesBench()
    {
        fList.reset();
        std::error_code ec;
        fs::remove_all(fFolder, ec);
    }
    fs::path fFolder;
    std::unique_ptr<ovak::V8ZLoadedPluginList> fList;
    interp_test::Harness fHarness;
};

VariablesBench& Bench()
{
    static VariablesBench sBench;
    return sBench;
}

void PluginReads(benchmark::State& state, const char* inName, uint8_t inKind)
{
    VariablesBench& bench = Bench();
    if (!bench.fList) {
        state.SkipWithError("the test plug-in did not load");
        return;
    }
    const std::string text = std::string("vKind:=CT_ReadLoop(\"") + inName + "\";" + std::to_string(kReads) + ")\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.fHarness.Run(text));
    if (bench.fHarness.Real("vKind") != inKind)
        state.SkipWithError("the plug-in read another kind");
}

void DirectReads(benchmark::State& state, const char* inName)
{
    VariablesBench& bench = Bench();
    unsigned char name[256] = {};
    name[0] = uint8_t(std::strlen(inName));
    std::memcpy(name + 1, inName, name[0]);
    champvar_template<256> cell{};
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) {
            uint16_t attributes = 0;
            uint32_t stamp = 0;
            benchmark::DoNotOptimize(bench.fHarness.Context().GetVariable(1, name, 0, &cell, &attributes, &stamp));
            benchmark::DoNotOptimize(cell);
        }
    }
}

void BM_PluginReadsLongint(benchmark::State& state) { PluginReads(state, "vLong", CV_Long); }
BENCHMARK(BM_PluginReadsLongint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectReadsLongint(benchmark::State& state) { DirectReads(state, "vLong"); }
BENCHMARK(BM_DirectReadsLongint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PluginReadsText(benchmark::State& state) { PluginReads(state, "vText", CV_StrUnicode); }
BENCHMARK(BM_PluginReadsText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectReadsText(benchmark::State& state) { DirectReads(state, "vText"); }
BENCHMARK(BM_DirectReadsText)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
