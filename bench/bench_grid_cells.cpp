// bench-libs: listbox values platform_gui platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// Painting a viewport of 40 rows by 10 columns of text cells (80 by 20
// points each, DejaVu Sans 12, the default format: truncated with an
// ellipsis) into a cairo image context through the cell displayer, and
// with plain pango calls drawing the same strings at the same places on a
// cairo image of the same size, in the same run. The displayer's goal: at
// most 2 times the plain time.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VImageGraphicContext.h"

namespace {

using namespace ovak;

constexpr int kRows = 40;
constexpr int kColumns = 10;
constexpr double kCellWidth = 80;
constexpr double kCellHeight = 20;

// The text of each cell, some longer than the cell.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> sTexts = [] {
        std::vector<std::string> texts;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c)
                texts.push_back("Row " + std::to_string(r) + (c % 3 == 0 ? " with a longer text" : " col ") +
                                std::to_string(c));
        return texts;
    }();
    return sTexts;
}

void BM_GridCells(benchmark::State& state)
{
    VGridView view(nullptr, nullptr);
    VGridCellDisplayer displayer(true, &view);
    displayer.SetTextColors(VColor(0, 0, 0), VColor(0, 0, 0));
    VGridFont font;
    font.SetFontName(VString("DejaVu Sans"));
    font.SetSize(12);
    std::vector<std::unique_ptr<VGridCellValue>> values;
    for (const std::string& text : Texts()) {
        VString value(text.c_str());
        values.push_back(std::make_unique<VGridCellValue>(&value));
    }
    VImageGraphicContext context(int32_t(kColumns * kCellWidth), int32_t(kRows * kCellHeight));
    for (auto _ : state) {
        size_t i = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const VRect cell{c * kCellWidth, r * kCellHeight, kCellWidth, kCellHeight};
                displayer.DrawValue(&view, nullptr, context, values[i++].get(), c + 1, r + 1, cell, font, false, true);
            }
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_GridCells)->Unit(benchmark::kMillisecond);

void BM_PlainPango(benchmark::State& state)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kColumns * kCellWidth), int(kRows * kCellHeight));
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    const std::vector<std::string>& texts = Texts();
    for (auto _ : state) {
        size_t i = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const std::string& text = texts[i++];
                PangoLayout* layout = pango_cairo_create_layout(cr);
                pango_layout_set_font_description(layout, description);
                pango_layout_set_text(layout, text.c_str(), int(text.size()));
                pango_layout_set_width(layout, int((kCellWidth - 4) * PANGO_SCALE));
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, c * kCellWidth + 2, r * kCellHeight + 2);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
            }
    }
    pango_font_description_free(description);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_PlainPango)->Unit(benchmark::kMillisecond);

}   // namespace
