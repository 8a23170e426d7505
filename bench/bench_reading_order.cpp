// bench-libs: formeditor forms listbox pictures designlists methods opening database prefs project interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// The sort of a binary form's objects into reading order, which fixes the
// entry order at each save: 2,000 variable objects at random positions
// sorted by VIFFLayoutContent::ReadingOrder, against the anchor: the same
// rectangles sorted by (top, left) with std::stable_sort, measured in the
// same run. The goal is at most 200 times the anchor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"

namespace {

constexpr int kObjects = 2000;

struct BenchObjects {
    BenchObjects()
    {
        std::mt19937 random(130);
        std::uniform_int_distribution<int> top(0, 3000), left(0, 800);
        for (int i = 0; i < kObjects; ++i) {
            auto* v = new VarObject();
            v->fSubType = 2;
            const int t = top(random), l = left(random);
            v->SetBounds(Rect{int16_t(t), int16_t(l), int16_t(t + 20), int16_t(l + 80)});
            fChain.push_back(v);
            fRects.push_back(v->GetBounds());
        }
    }
    ~BenchObjects()
    {
        for (LayoutObject* o : fChain)
            delete o;
    }
    std::vector<LayoutObject*> fChain;
    std::vector<Rect> fRects;
};

const BenchObjects& Objects()
{
    static const BenchObjects sObjects;
    return sObjects;
}

void BM_ReadingOrder2000(benchmark::State& state)
{
    const BenchObjects& objects = Objects();
    for (auto _ : state) {
        std::vector<LayoutObject*> order = VIFFLayoutContent::ReadingOrder(objects.fChain, false);
        benchmark::DoNotOptimize(order.data());
    }
}

// The anchor: the rectangles sorted by top, then left.
void BM_Anchor_StableSort2000(benchmark::State& state)
{
    const BenchObjects& objects = Objects();
    for (auto _ : state) {
        std::vector<Rect> rects = objects.fRects;
        std::stable_sort(rects.begin(), rects.end(), [](const Rect& inA, const Rect& inB) {
            return inA.top != inB.top ? inA.top < inB.top : inA.left < inB.left;
        });
        benchmark::DoNotOptimize(rects.data());
    }
}

}   // namespace

BENCHMARK(BM_ReadingOrder2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_StableSort2000)->Unit(benchmark::kMicrosecond);
