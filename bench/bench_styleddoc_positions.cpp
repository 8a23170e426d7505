// bench-libs: platform_text platform_graphics platform_zip platform_core toolbox PkgConfig::PANGOCAIRO
// A styled document of 300 pages: its page count laid out afresh, against
// plain pango layouts of the same paragraphs broken into pages by height in
// the same run (goal: within 2x); then 1,000 range positions on the laid
// out document (the page, line and place of a position and the rectangle
// of a range on its page), each within 50 microseconds: the row's ratio is
// its time per position over that budget.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "BenchStyledDocs.h"
#include "BenchTiming.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

using namespace ovak;
using namespace benchdocs;

namespace {

constexpr int kParagraphs = 5100;   // 300 pages of the default page
constexpr int kPositions = 1000;
constexpr double kPositionBudgetSeconds = 50e-6;
constexpr double kContentWidth = 595.276 - 2 * 56.69;
constexpr double kContentHeight = 841.89 - 2 * 56.69;

void BM_DocPositions_FirstLayout(benchmark::State& state)
{
    VRefPtr<VDocText> doc = ParagraphDocument(kParagraphs);
    int32_t pages = 0;
    for (auto _ : state) {
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        pages = layout->GetPageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_DocPositions_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_Pango_PagesByHeight(benchmark::State& state)
{
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 72);   // the layout's resolution
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
    int pages = 0;
    for (auto _ : state) {
        pages = 1;
        double y = 0;
        for (int i = 1; i <= kParagraphs; ++i) {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, int(kContentWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, ParagraphText(i).c_str(), -1);
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            const double height = double(h) / PANGO_SCALE;
            if (y + height > kContentHeight) {
                ++pages;
                y = 0;
            }
            y += height;
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    pango_font_description_free(font);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_Pango_PagesByHeight)->Unit(benchmark::kMillisecond);

void BM_DocPositions_RangePositions(benchmark::State& state)
{
    VRefPtr<VDocText> doc = ParagraphDocument(kParagraphs);
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
    benchmark::DoNotOptimize(layout->GetPageCount());   // laid out once, before the positions
    const int32_t length = doc->GetLength() - 1;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = benchtiming::Clock::now();
        for (int i = 0; i < kPositions; ++i) {
            const int32_t at = int32_t((int64_t(length) * i) / kPositions);
            const VDocTextLayout::sCharPosition position = layout->GetPositionFromCharPos(at);
            benchmark::DoNotOptimize(layout->GetRangeRectOnPage(at, std::min(at + 20, length), position.fPage));
        }
        seconds += benchtiming::Seconds(start);
    }
    // The time of one position against its budget.
    const double perPosition = seconds / (double(std::max<int64_t>(state.iterations(), 1)) * kPositions);
    state.counters["us_per_position"] = perPosition * 1e6;
    state.counters["ratio"] = perPosition / kPositionBudgetSeconds;
}
BENCHMARK(BM_DocPositions_RangePositions)->Unit(benchmark::kMillisecond);

}   // namespace
