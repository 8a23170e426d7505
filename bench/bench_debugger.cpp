// bench-libs: design_debugger coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// What the debugger costs a running method: a loop of 10 million statements
// with no debug context (the anchor), with a debug context and nothing to
// stop on, with 1,000 break points in other methods, and with one command
// catch that never matches. Methods are tokenized once, outside the timed
// loop. And what the debug log costs: 1 million command begin and end
// pairs written with options 1 and 9, against the same lines formatted and
// written with fwrite and a flush each (the anchor). And what an idle debug
// context costs calls: 1 million calls and fib(27), against none.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

// OVAK_SOURCE_DIR (the source folder, for the resources the harness reads)
// comes from bench/CMakeLists.txt.
#include "../tests/interpreter/support/InterpreterHarness.h"
#include "design/debugger/ABreakManager.h"
#include "design/debugger/VDebugger.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "values/calling/Runtime8zLink.h"
#include "values/context/VCalcBlock.h"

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

// What an idle debug context (a process of the product with windows,
// nothing to stop on) costs calls: 1 million calls of a one-line method and
// fib(27), against the same with no debug context (the anchor).
void RunCalls(benchmark::State& state, bool inDebugContext, const char* inMain)
{
    interp_test::Harness h;
    h.DeclareMethods({"calls", "inc", "fib"});
    h.AddMethod("inc", "$0:=$1+1");
    h.AddMethod("calls", "$n:=0\n$i:=1\nWhile ($i<=$1)\n$n:=inc($n)\n$i:=$i+1\nEnd while\n$0:=$n");
    h.AddMethod("fib", "If ($1<2)\n$0:=$1\nElse\n$0:=fib($1-1)+fib($1-2)\nEnd if");
    h.AddMethod("main", inMain);
    if (inDebugContext) {
        (void)VDebugger::InstallOn(&h.Root(), h.ApplicationDatabase());
        if (!h.Context().AttachDebugContext()) {
            state.SkipWithError("no debug context");
            return;
        }
    }
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("main"), 0, &r));
    }
}

constexpr const char* kCallsMain = "vN:=calls(1000000)";
constexpr const char* kFibMain = "vN:=fib(27)";
void BM_Calls_NoDebugContext(benchmark::State& state) { RunCalls(state, false, kCallsMain); }
void BM_Calls_IdleDebugContext(benchmark::State& state) { RunCalls(state, true, kCallsMain); }
void BM_Fib_NoDebugContext(benchmark::State& state) { RunCalls(state, false, kFibMain); }
void BM_Fib_IdleDebugContext(benchmark::State& state) { RunCalls(state, true, kFibMain); }

// ---- the debug log

constexpr int kLogPairs = 1000000;

std::string& LogFolder()
{
    static std::string sFolder = [] {
        char pattern[] = "/tmp/benchdebuglogXXXXXX";
        return std::string(::mkdtemp(pattern) != nullptr ? pattern : "");
    }();
    return sFolder;
}

bool FindLogFolder(ovak::V8ZDatabase*, std::string& outFolder)
{
    outFolder = LogFolder();
    return !outFolder.empty();
}

void BM_Log_FwriteFlush(benchmark::State& state)
{
    std::error_code error;
    std::filesystem::create_directories(LogFolder(), error);
    const std::string path = LogFolder() + "/anchor.txt";
    const VDebugLogger lines(1);
    VDebugLoggerInfo entry(VDebugLoggerInfo::kCommand, 0);
    entry.fName = "Length of a text";
    entry.fValue = 16;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) {
            state.SkipWithError("no file");
            return;
        }
        for (int i = 0; i < kLogPairs; ++i) {
            for (bool begin : {true, false}) {
                entry.fSequence = uint64_t(i) * 2 + (begin ? 1 : 2);
                std::string line = lines.BuildUserReadableLogString(uint32_t(i / 1000), begin, !begin, entry);
                line += '\n';
                std::fwrite(line.data(), 1, line.size(), file);
                std::fflush(file);
            }
        }
        std::fclose(file);
    }
    std::filesystem::remove_all(LogFolder(), error);
}

void RunLog(benchmark::State& state, uint32_t inOptions)
{
    interp_test::Harness h;
    std::error_code error;
    std::filesystem::create_directories(LogFolder(), error);
    VDebugLogger::SetLogsFolderFinder(&FindLogFolder);
    calcblock block(&h.Context());
    ovak::runtime8zLink link;
    link.fBlock = &block;
    link.fCommandNumber = 16;
    for (auto _ : state) {
        VDebugLogger::GlobalStartLog(&h.Root(), inOptions);
        if (!h.Context().HasActiveDebugLogger()) {
            state.SkipWithError("no log");
            return;
        }
        VDebugLogger::GlobalSetLogMaxNumberToKeep(&h.Root(), 2);   // a few pieces of 10 MB on disk
        for (int i = 0; i < kLogPairs; ++i) {
            if (VDebugLogger::GlobalLogCommand(&link))
                VDebugLogger::GlobalEndLog(&h.Context());
        }
        VDebugLogger::GlobalStopLog(&h.Root());
    }
    VDebugLogger::SetLogsFolderFinder(nullptr);
    std::filesystem::remove_all(LogFolder(), error);
}

void BM_Log_Option1(benchmark::State& state) { RunLog(state, 1); }
void BM_Log_Option9(benchmark::State& state) { RunLog(state, 9); }

BENCHMARK(BM_Log_FwriteFlush)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Log_Option1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Log_Option9)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_Loop_NoDebugContext)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_DebugContext)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_1000BreaksElsewhere)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_OneCommandCatch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Calls_NoDebugContext)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Calls_IdleDebugContext)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Fib_NoDebugContext)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Fib_IdleDebugContext)->Unit(benchmark::kMillisecond)->Iterations(5);

}   // namespace
