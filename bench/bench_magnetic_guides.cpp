// bench-libs: formeditor forms pictures methods opening database language values platform_graphics platform_gui platform_core toolbox
// One magnetic search of a dragged rectangle over the 2,000 objects of a
// binary form page (the seven anchors of each, the guide lines' reach),
// against a plain loop computing the seven anchor differences of the same
// rectangles in the same run (goals: within 3 times the loop, and under
// 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/CMagneticAnchors.h"

namespace {

constexpr int kObjects = 2000;

// The page, made once: rectangles in rows over 1,400 by 880 points.
VIFFLayoutContent& Form()
{
    static std::unique_ptr<VIFFLayoutContent> form = [] {
        auto doc = std::make_unique<VIFFLayoutContent>();
        for (int i = 0; i < kObjects; ++i) {
            const auto h = int16_t((i % 40) * 35), v = int16_t((i / 40) * 17);
            LayoutObject* o = doc->CreateNewObject(1, Point{v, h}, false, true);
            if (o != nullptr)
                o->SetBounds(Rect{v, h, int16_t(v + 15), int16_t(h + 32)});
        }
        doc->DeselectAll();
        return doc;
    }();
    return *form;
}

// A rectangle dragged near the middle of the page, off every grid line.
const Rect kDragged{401, 611, 431, 672};

void BM_MagneticSearch(benchmark::State& state)
{
    LayoutObject* first = Form().GetFirstObject(1);
    for (auto _ : state) {
        CMagneticAnchors anchors(nullptr, nullptr);
        benchmark::DoNotOptimize(anchors.CheckBestAnchors(kDragged, 3, -2, nullptr, first));
        benchmark::DoNotOptimize(anchors.GetSnapH());
    }
}
BENCHMARK(BM_MagneticSearch)->Unit(benchmark::kMicrosecond);

// The anchor: the same rectangles in an array, the seven differences of
// each (top, centre, bottom and baseline, left, centre, right) against the
// dragged rectangle's, the smallest kept.
void BM_Anchor_SevenDifferences(benchmark::State& state)
{
    std::vector<Rect> rects;
    for (LayoutObject* o = Form().GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        rects.push_back(o->GetBounds());
    const int top = kDragged.top - 2, bottom = kDragged.bottom - 2, left = kDragged.left + 3,
              right = kDragged.right + 3;
    const int dragged[7] = {top, (top + bottom) / 2, bottom, bottom - 4, left, (left + right) / 2, right};
    for (auto _ : state) {
        int best = 1 << 30;
        for (const Rect& r : rects) {
            const int anchors[7] = {r.top,  (r.top + r.bottom) / 2, r.bottom, r.bottom - 4,
                                    r.left, (r.left + r.right) / 2, r.right};
            for (int i = 0; i < 7; ++i)
                best = std::min(best, std::abs(dragged[i] - anchors[i]));
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_Anchor_SevenDifferences)->Unit(benchmark::kMicrosecond);

}   // namespace

BENCHMARK_MAIN();
