// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 PkgConfig::PANGOCAIRO GTest::gtest
// 1,000 full redraws of an array list box of 40 shown rows by 8 columns
// (80 by 20 points each, under a 22-point header, every other row
// selected, alternating row colours) into a cairo image surface through
// the list box's painting (header strip, cell backgrounds and grid lines,
// cell values through their displayers), against the same cells drawn
// with direct cairo and pango calls in the same run: the background
// fills, the grid lines, one layout per text. Goal: at most 1.5 times the
// direct time, and at least 60 redraws per second.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"

namespace {

using namespace ovak;

// One list box is built once, from arrays filled by an interpreted script and a form given as JSON
// text, and then painted again and again into the same image. The second benchmark draws a
// comparable picture by hand from the same cell texts and sizes. Bench does the whole setup in its
// constructor and raises its ready flag only at the end; the list box benchmark checks that flag
// before it paints. Both run a fixed number of redraws and report the same rate counter.
constexpr int kRows = 40;
constexpr int kColumns = 8;
constexpr double kCellWidth = 80;
constexpr double kCellHeight = 20;
constexpr double kHeader = 22;

// Columns 3 and 6 get the long form, which does not fit an 80-point cell: row 5 gives "Row 5 col
// 2" in column 2 and "Row 5 with a longer text3" in column 3.
std::string CellText(int inRow, int inColumn)
{
    return "Row " + std::to_string(inRow) + (inColumn % 3 == 0 ? " with a longer text" : " col ") +
           std::to_string(inColumn);
}

std::string FormText()
{
    std::string columns;
    for (int c = 1; c <= kColumns; ++c) {
        const std::string n = std::to_string(c);
        columns += std::string(c > 1 ? "," : "") + R"({"name":"c)" + n + R"(","dataSource":"a)" + n +
                   R"(","width":80,"header":{"name":"h)" + n + R"(","text":"Column )" + n + R"("}})";
    }
    // The widths and the row and header heights are written out in the text, so they must be
    // changed along with the constants above. Only the total height is computed: 22 + 40 * 20 =
    // 822, just enough for the header and all rows. The sources a1 to a8 must match the arrays
    // that Bench declares.
    return R"({"width":700,"height":900,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":0,"top":0,"width":640,"height":)" +
           std::to_string(int(kHeader + kRows * kCellHeight)) +
           R"(,"dataSource":"aSel","selectionMode":"multiple","rowHeight":"20px","headerHeight":"22px",
       "columns":[)" +
           columns + "]}}}]}";
}

// Each failed step returns early and leaves ready false, so a half-built list box is never painted
// by the benchmark.
struct Bench {
    Bench()
    {
        (void)VI_Manager::Init();
        std::string code;
        for (int c = 1; c <= kColumns; ++c) {
            const std::string n = std::to_string(c);
            // Column 2 becomes an array a2 of 40 elements, filled by lines such as a2{5}:="Row 5
            // col 2".
            code += "Declare text array(a" + n + ";" + std::to_string(kRows) + ")\n";
            for (int r = 1; r <= kRows; ++r)
                code += "a" + n + "{" + std::to_string(r) + "}:=\"" + CellText(r, c) + "\"\n";
        }
        if (h.Run(code) != 0)
            return;
        VJSONValue definition;
        if (VJSONImporter::ParseString(VString(FormText().c_str()), definition) != VE_OK)
            return;
        form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("L"), nullptr, definition.GetObject()));
        context = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &h.Context());
        if (!context->LoadForm(form.Get()))
            return;
        grid = dynamic_cast<VFormListBox*>(context->FindObjectByName(VString("lb")));
        context->Synchronize();
        // The count is read after Synchronize and must equal the array size; otherwise the
        // benchmark would time a list box with missing rows.
        if (grid == nullptr || grid->_GetRowsCount() != kRows)
            return;
        for (int r = 2; r <= kRows; r += 2)
            (void)grid->SelectRow(r, kListSelect_Toggle, true, false);
        VGridColor colors;
        colors.Even().SetAutomaticValue(0xFFFFFF);
        colors.Odd().SetAutomaticValue(0xEEF3FA);
        for (int c = 1; c <= kColumns; ++c)
            grid->GetColumn(c)->SetBackColor(colors, 255, 0);
        ready = true;
    }

    // Declared first and so destroyed last: the form context below is given a pointer to this
    // harness's context.
    interp_test::Harness h;
    VRefPtr<VJSONForm> form;
    std::unique_ptr<VFormContext_runtime> context;
    VFormListBox* grid = nullptr;
    bool ready = false;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

void BM_ListBoxRedraw(benchmark::State& state)
{
    Bench& b = TheBench();
    if (!b.ready) {
        state.SkipWithError("the list box was not built");
        return;
    }
    VImageGraphicContext image(int32_t(kColumns * kCellWidth), int32_t(kHeader + kRows * kCellHeight));
    for (auto _ : state)
        b.grid->DoPaint(image);
    // A rate counter is divided by the measured time, so 1000 redraws taking 5 seconds show as
    // 200. The goal of 60 allows about 16.7 seconds.
    state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListBoxRedraw)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The same picture drawn directly: header cells, alternating or selected
// backgrounds, grid lines and one pango layout per text.
void BM_DirectCairoPango(benchmark::State& state)
{
    const int width = int(kColumns * kCellWidth), height = int(kHeader + kRows * kCellHeight);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
    // Made before the loop, row by row, in the order in which the drawing loop reads them.
    std::vector<std::string> texts;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            texts.push_back(CellText(r, c));
    // Draws in the current source colour, so callers set black first. The ellipsis needs the width
    // set on the layout: a longer text is cut there instead of wrapping.
    auto text = [&](const std::string& inText, double inX, double inY, double inWidth) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_text(layout, inText.c_str(), int(inText.size()));
        pango_layout_set_width(layout, int(inWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_move_to(cr, inX, inY);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    };
    for (auto _ : state) {
        // Clears the previous redraw, as the surface is reused.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int c = 0; c < kColumns; ++c) {
            cairo_set_source_rgb(cr, 232 / 255.0, 232 / 255.0, 232 / 255.0);
            cairo_rectangle(cr, c * kCellWidth, 0, kCellWidth, kHeader);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            text("Column " + std::to_string(c + 1), c * kCellWidth + 3, 1, kCellWidth - 6);
        }
        // Starts again for each redraw and steps once per cell: r = 1, c = 2 reads entry 10, the
        // text of row 2, column 3.
        size_t i = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double x = c * kCellWidth, y = kHeader + r * kCellHeight;
                // Here r counts from 0, so the odd values are rows 2, 4 and on to 40, the ones
                // Bench selects.
                if (r % 2 == 1)
                    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
                else
                    cairo_set_source_rgb(cr, 1, 1, 1);
                // The fill stops one unit short at the right and the bottom, where the grid lines
                // run.
                cairo_rectangle(cr, x, y, kCellWidth - 1, kCellHeight - 1);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0xAA / 255.0, 0xAA / 255.0, 0xAA / 255.0);
                cairo_move_to(cr, x + kCellWidth - 0.5, y);
                cairo_line_to(cr, x + kCellWidth - 0.5, y + kCellHeight);
                // A second move starts a new subpath, so one stroke call draws both lines and
                // leaves the path empty for the next cell.
                cairo_move_to(cr, x, y + kCellHeight - 0.5);
                cairo_line_to(cr, x + kCellWidth, y + kCellHeight - 0.5);
                cairo_stroke(cr);
                cairo_set_source_rgb(cr, 0, 0, 0);
                text(texts[i++], x + 2, y + 2, kCellWidth - 4);
            }
    }
    pango_font_description_free(description);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DirectCairoPango)->Iterations(1000)->Unit(benchmark::kMillisecond);

}   // namespace
