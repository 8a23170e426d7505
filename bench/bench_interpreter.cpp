// bench-libs: coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// The interpreter's speed: a loop of 10 million iterations of integer
// arithmetic, a text concatenation loop and 1 million calls of a small
// project method. Methods are tokenized once, outside the timed loop.
#include <benchmark/benchmark.h>

// OVAK_SOURCE_DIR (the source folder, for the resources the harness reads)
// comes from bench/CMakeLists.txt.
#include "../tests/interpreter/support/InterpreterHarness.h"

namespace {

void BM_IntegerLoop(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("loop", "vS:=0\nFor (vI;1;10000000)\nvS:=vS+(vI%7)*3\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("loop"), 0, &r));
    }
}
BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TextConcatenation(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("concat", "vT:=\"\"\nFor (vI;1;20000)\nvT:=vT+\"ab\"\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("concat"), 0, &r));
    }
}
BENCHMARK(BM_TextConcatenation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MethodCalls(benchmark::State& state)
{
    interp_test::Harness h;
    h.DeclareMethods({"inc"});
    h.AddMethod("inc", "$0:=$1+1");
    h.AddMethod("calls", "vN:=0\nFor (vI;1;1000000)\nvN:=inc(vN)\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("calls"), 0, &r));
    }
}
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
