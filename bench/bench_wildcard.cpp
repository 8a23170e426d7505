// bench-libs: platform_core
// The "@" wildcard match over patterns that make a backtracking matcher
// exponential ("@a@a@a@a@b" against a run of "a") or quadratic (ten
// thousand at signs), against a plain equality of texts of the same length
// as the anchor.
#include <benchmark/benchmark.h>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VWildcard.h"

namespace {

using namespace ovak;

VString Run(UniChar inChar, int inCount)
{
    VString text;
    for (int i = 0; i < inCount; ++i)
        text.AppendUniChar(inChar);
    return text;
}

void BM_EqualAnchor(benchmark::State& state)
{
    const VString a = Run(u'a', int(state.range(0)));
    const VString b = Run(u'A', int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(VIntlMgr::GetDefaultMgr()->EqualString(a, b, false));
}
BENCHMARK(BM_EqualAnchor)->Arg(40)->Arg(10000);

void BM_ExponentialPattern(benchmark::State& state)
{
    const VString text = Run(u'a', int(state.range(0)));
    const VString pattern("@a@a@a@a@b");
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchWildcard(text, pattern));
}
BENCHMARK(BM_ExponentialPattern)->Arg(40)->Arg(10000);

void BM_TenThousandWildcards(benchmark::State& state)
{
    const VString text = Run(u'a', 10000);
    const VString pattern = Run(kWildcardChar, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchWildcard(text, pattern));
}
BENCHMARK(BM_TenThousandWildcards)->Arg(1000)->Arg(10000);

}  // namespace
