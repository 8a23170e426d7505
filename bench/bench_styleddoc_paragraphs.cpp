// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_text platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest
// A styled document built by a method a paragraph at a time: each turn
// appends one paragraph at the end of a new document through the set text
// command. The cost of an append must not grow with the document: 4,000
// paragraphs against 1,000 built the same way in the same run (the row's
// "ratio"; goal: within 4.5x, linear growth being 4x). The row's time is
// that of the 4,000 paragraphs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "BenchStyledDocs.h"

using namespace benchdocs;

namespace {

constexpr int kFewParagraphs = 1000;
constexpr int kManyParagraphs = 4000;

std::string BuildLoop(int inCount)
{
    return "vDoc:=Document area new\nFor(vI;1;" + std::to_string(inCount) +
           ")\nDocument area set text(vDoc;\"Paragraph \"+Value to text(vI)+\": a few words of a letter or a report, "
           "with "
           "the plain style of the document.\"+Character of code(13);2)\nEnd for";
}

// Seconds to build a document of inCount paragraphs; negative when the
// method failed.
double BuildSeconds(interp_test::Harness& ioHarness, const std::string& inLoop)
{
    (void)ioHarness.Run("vDoc:=Null value");
    const auto start = std::chrono::steady_clock::now();
    const int err = ioHarness.Run(inLoop);
    const auto end = std::chrono::steady_clock::now();
    if (err != 0)
        std::fprintf(stderr, "bench_styleddoc_paragraphs: error %d\n", err);
    return err == 0 ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_WriteDoc_AppendParagraphs(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    const std::string few = BuildLoop(kFewParagraphs);
    const std::string many = BuildLoop(kManyParagraphs);
    double ratio = 0;
    double fewMs = 0;
    for (auto _ : state) {
        const double early = BuildSeconds(h, few);
        const double late = BuildSeconds(h, many);
        if (early < 0 || late < 0) {
            state.SkipWithError("the document was not built");
            return;
        }
        ratio = early > 0 ? late / early : 0;
        fewMs = early * 1e3;
        state.SetIterationTime(late);
    }
    state.counters["ratio"] = ratio;
    state.counters["ms_1000_paragraphs"] = fewMs;
}
BENCHMARK(BM_WriteDoc_AppendParagraphs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
