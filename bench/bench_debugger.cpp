// bench-libs: design_debugger coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// What the debugger costs a running method: a loop of 10 million statements
// with no debug context (the anchor), with a debug context and nothing to
// stop on, with 1,000 break points in other methods, and with one command
// catch that never matches. Methods are tokenized once, outside the timed
// loop.
#include <benchmark/benchmark.h>

#include <string>

// OVAK_SOURCE_DIR (the source folder, for the resources the harness reads)
// comes from bench/CMakeLists.txt.
#include "../tests/interpreter/support/InterpreterHarness.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "database/V8ZDatabase.h"
#include "interpreter/VCodeDescriptor.h"

namespace {

enum class Setup { None, DebugContext, BreaksElsewhere, CommandCatch };

void RunLoop(benchmark::State& state, Setup inSetup)
{
    interp_test::Harness h;
    // 5 million passes of two statements (the assignment and End for).
    h.AddMethod("loop", "vS:=0\nFor (vI;1;5000000)\nvS:=vS+(vI%7)\nEnd for");
    if (inSetup != Setup::None) {
        VDebugger* debugger = VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase());
        if (!h.Context().AttachDebugContext()) {
            state.SkipWithError("no debug context");
            return;
        }
        ABreakManager* breaks = debugger->GetBreakManager();
        if (inSetup == Setup::BreaksElsewhere) {
            std::vector<std::string> names;
            for (int i = 0; i < 100; ++i)
                names.push_back("other" + std::to_string(i));
            h.DeclareMethods(names);
            for (const std::string& name : names) {
                h.AddMethod(name, "vX:=1\nvX:=2\nvX:=3\nvX:=4\nvX:=5\nvX:=6\nvX:=7\nvX:=8\nvX:=9\nvX:=10");
                ovak::V8ZDatabase* db = h.ApplicationDatabase();
                const ovak::VString vname(name.c_str());
                auto* code = new ovak::VProjectMethodDesc(db, vname, db->GetMethodIDFromName(vname));
                for (int line = 1; line <= 10; ++line)
                    (void)breaks->aAddSimpleBreak(code, line, false);
                code->Release();
            }
        } else if (inSetup == Setup::CommandCatch) {
            (void)breaks->aAddCatch(16);   // Length of a text: never called by the loop
        }
    }
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("loop"), 0, &r));
    }
}

void BM_Loop_NoDebugContext(benchmark::State& state) { RunLoop(state, Setup::None); }
void BM_Loop_DebugContext(benchmark::State& state) { RunLoop(state, Setup::DebugContext); }
void BM_Loop_1000BreaksElsewhere(benchmark::State& state) { RunLoop(state, Setup::BreaksElsewhere); }
void BM_Loop_OneCommandCatch(benchmark::State& state) { RunLoop(state, Setup::CommandCatch); }

BENCHMARK(BM_Loop_NoDebugContext)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_DebugContext)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_1000BreaksElsewhere)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_OneCommandCatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
