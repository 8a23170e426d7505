// bench-libs: platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// Breaking 10,000 paragraphs of 400 characters into lines 300 wide in DejaVu
// Sans 12 at 72 dpi: through the text layout's lines (what Justify text
// does) and with plain pango calls (pango_layout_set_width and the line
// count) on the same texts, in the same run. The layout's goal: at most 1.3
// times the plain time.
#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VTextLayout.h"

namespace {

using namespace ovak;

constexpr int kParagraphs = 10000;
constexpr int kLength = 400;
constexpr double kWidth = 300;

// Words of 2 to 9 letters, different in every paragraph.
const std::vector<std::string>& Paragraphs()
{
    static const std::vector<std::string> sTexts = [] {
        std::vector<std::string> texts;
        uint32_t seed = 12345;
        for (int p = 0; p < kParagraphs; ++p) {
            std::string text;
            while (text.size() < kLength) {
                seed = seed * 1103515245u + 12345u;
                const int letters = 2 + int((seed >> 16) % 8);
                for (int i = 0; i < letters && text.size() < kLength; ++i)
                    text += char('a' + ((seed >> (i + 3)) % 26));
                if (text.size() < kLength)
                    text += ' ';
            }
            texts.push_back(text);
        }
        return texts;
    }();
    return sTexts;
}

void BM_LayoutLines(benchmark::State& state)
{
    const std::vector<std::string>& texts = Paragraphs();
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), VFontFace(0), 12, 72));
    int64_t lines = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            VTextLayout layout(VString(text.c_str()), font.Get());
            layout.SetMaxWidth(kWidth, true);
            lines += int64_t(layout.GetLineTexts().size());
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetItemsProcessed(state.iterations() * kParagraphs);
}
BENCHMARK(BM_LayoutLines)->Unit(benchmark::kMillisecond);

void BM_PlainPango(benchmark::State& state)
{
    const std::vector<std::string>& texts = Paragraphs();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    int64_t lines = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, description);
            pango_layout_set_text(layout, text.c_str(), int(text.size()));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_width(layout, int(kWidth * PANGO_SCALE));
            lines += pango_layout_get_line_count(layout);
            g_object_unref(layout);
        }
    }
    benchmark::DoNotOptimize(lines);
    pango_font_description_free(description);
    g_object_unref(context);
    state.SetItemsProcessed(state.iterations() * kParagraphs);
}
BENCHMARK(BM_PlainPango)->Unit(benchmark::kMillisecond);

}   // namespace
