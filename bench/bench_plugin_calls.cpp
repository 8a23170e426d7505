// bench-libs: plugins coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// Calls into a native plug-in: a method loop of 1,000,000 calls of the C
// test plug-in's command (longint in, longint + 1 out) beside the same loop
// calling a built-in command of the same shape, and 10,000,000 extended
// callbacks of selector 91 beside a direct call of the same service.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "platform/ipc/VTask.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ProcessNumbers8Z.h"

namespace {

namespace fs = std::filesystem;

// The test plug-in's bundle in a Plugins folder of its own.
std::unique_ptr<ovak::V8ZLoadedPluginList> LoadTestPlugin(const fs::path& inFolder)
{
    fs::create_directories(inFolder);
    fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", inFolder / "TestPluginC.bundle",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto list = std::make_unique<ovak::V8ZLoadedPluginList>();
    if (!ovak::LoadPluginsFromFolder(*list, ovak::VFilePath(ovak::VString(inFolder.string().c_str())), 3))
        return nullptr;
    list->SetReady();
    (void)ovak::callpacks(*list, ovak::kPluginMsg_ClientInit, 0, 0);
    return list;
}

void RunLoop(benchmark::State& state, const char* inBody)
{
    const fs::path folder = fs::temp_directory_path() / ("ovak-bench-plugins-" + std::to_string(::getpid()));
    std::unique_ptr<ovak::V8ZLoadedPluginList> list = LoadTestPlugin(folder);
    if (!list) {
        state.SkipWithError("the test plug-in did not load");
        return;
    }
    interp_test::Harness h;
    h.SetPlugins(list.get());
    h.AddMethod("loop", std::string("vN:=0\nFor (vI;1;1000000)\n") + inBody + "\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("loop"), 0, &r));
    }
    // A loop that stopped early measured nothing.
    if (h.Real("vN") != 1000000)
        state.SkipWithError("the loop did not run to its end");
    list.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void BM_PluginCommandLoop(benchmark::State& state) { RunLoop(state, "vN:=CT_Add(vN)"); }
BENCHMARK(BM_PluginCommandLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuiltinCommandLoop(benchmark::State& state) { RunLoop(state, "vN:=Absolute value(vN+1)"); }
BENCHMARK(BM_BuiltinCommandLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kCallbacks = 10000000;

void BM_ExtendedCallback91(benchmark::State& state)
{
    parmex block{};
    for (auto _ : state) {
        for (int i = 0; i < kCallbacks; ++i) {
            ovak::entreeexterneex(cbProcessNumber, &block);
            benchmark::DoNotOptimize(block.shortBlock.value1);
        }
    }
    state.counters["ns_per_call"] = benchmark::Counter(double(kCallbacks) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExtendedCallback91)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DirectProcessNumber(benchmark::State& state)
{
    parmex block{};
    for (auto _ : state) {
        for (int i = 0; i < kCallbacks; ++i) {
            block.shortBlock.value1 = processid();
            benchmark::DoNotOptimize(block.shortBlock.value1);
        }
    }
}
BENCHMARK(BM_DirectProcessNumber)->Unit(benchmark::kMillisecond)->Iterations(1);

}   // namespace
