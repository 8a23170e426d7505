// bench-libs: platform_graphics platform_core
// Text measuring, the call forms and lists make for every object they size:
// the width of a short label, a paragraph wrapped to a width, and a hit test
// in a line, all through the shared text engine.
#include <benchmark/benchmark.h>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VTextLayout.h"

namespace {

using namespace ovak;

void BM_LabelWidth(benchmark::State& state)
{
    VRefPtr<const VFont> font(VFontMgr::RetainFont(VString("DejaVu Sans"), 0, 12), false);
    VFontMetrics metrics(font.Get());
    const VString label("Customer name:");
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.GetTextWidth(label));
}
BENCHMARK(BM_LabelWidth);

void BM_WrappedParagraph(benchmark::State& state)
{
    VRefPtr<const VFont> font(VFontMgr::RetainFont(VString("DejaVu Serif"), 0, 11), false);
    VString text;
    for (int i = 0; i < 40; ++i)
        text += "a paragraph of words wrapped to a column ";
    for (auto _ : state) {
        VTextLayout layout(text, font.Get());
        layout.SetMaxWidth(200);
        benchmark::DoNotOptimize(layout.GetLineCount());
    }
}
BENCHMARK(BM_WrappedParagraph);

void BM_HitTest(benchmark::State& state)
{
    VRefPtr<const VFont> font(VFontMgr::RetainFont(VString("DejaVu Sans Mono"), 0, 12), false);
    VFontMetrics metrics(font.Get());
    const VString line("SELECT * FROM [Customers] WHERE [Customers]Name = \"x\"");
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.GetCaretIndexAt(line, 120));
}
BENCHMARK(BM_HitTest);

}  // namespace
