// bench-libs: forms platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// A 1440 x 900 form of 200 controls (push buttons, check boxes, fields,
// tab controls of three tabs, progress bars) drawn through the screen handler
// into an image, against the same rectangles, lines and pango layouts
// drawn by plain cairo and pango calls in the same run (goal: within 1.5
// times). And 20 pages of 100 controls printed to PDF through the printing
// handler, against plain cairo PDF drawing of the same primitives (goal:
// within 1.5 times).
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/drawing/VIObj.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"

namespace {

using ovak::VColor;
using ovak::VRect;
using ovak::VString;

// Times one synthetic set of controls on two drawing paths, into an image and into a PDF. MakeForm
// builds a list of controls that both paths read, so positions and sizes match. The handler path
// turns each entry into a VIObj and calls Draw, finding tab blocks by the entry's index; the cairo
// path switches on the kind and issues fills, strokes and pango text itself. Fonts are configured
// before any text is laid out, and Init and Deinit enclose the use of a handler.
constexpr int kWidth = 1440;
constexpr int kHeight = 900;

struct Control {
    uint16_t kind;
    int8_t objectType;
    uint16_t style;
    VRect rect;
    std::string title;
    int value;
};

// Controls in a grid of cells 140 x 42, kinds in turn.
std::vector<Control> MakeForm(int inCount, double inWidth)
{
    std::vector<Control> form;
    // The width must be at least 140, since zero columns would make i % columns divide by zero.
    // 1440 gives 10 columns, so 200 controls fill 20 rows and the last row starts at y = 10 + 19 *
    // 42 = 808, inside the 900 high image. 560 gives 4 columns.
    const int columns = int(inWidth / 140);
    for (int i = 0; i < inCount; ++i) {
        const double x = 10 + (i % columns) * 140, y = 10 + (i / columns) * 42;
        // Five kinds over 10 columns put one kind in a whole column; over 4 columns the kinds
        // shift from row to row. With 10 columns, i = 7 is an area at x = 990, y = 10.
        switch (i % 5) {
            case 0: form.push_back({kVI_PushButton, 2, 0, {x, y, 110, 20}, "Button " + std::to_string(i), 0}); break;
            case 1: form.push_back({kVI_CheckBox, 4, 0, {x, y, 120, 18}, "Check " + std::to_string(i), i % 2}); break;
            case 2: form.push_back({kVI_Area, 0, 6, {x, y, 120, 18}, "", 0}); break;
            case 3:
                form.push_back({kVI_TabControl, 16, 0, {x, y, 130, 38}, "", 0});
                break;
            default: form.push_back({kVI_ProgressBar, 12, 0, {x, y, 120, 16}, "0;100;10;1;0;;0", i % 100}); break;
        }
    }
    return form;
}

const char* const kTabTitles[] = {"One", "Two", "Six"};

// The tab blocks of a form's tab controls, kept by their objects between
// redraws as a form object keeps its block.
struct TabBlocks {
    // Runs parallel to the form: entry i belongs to control i and is null unless that is a tab
    // control. The blocks are owned here and lent out as raw pointers, so this object must outlive
    // the drawing and be built from the same form that is drawn.
    std::vector<std::unique_ptr<VI_TabInfoBlock>> blocks;
    explicit TabBlocks(const std::vector<Control>& inForm)
    {
        for (const Control& c : inForm) {
            if (c.kind != kVI_TabControl) {
                // The empty entry keeps the indexes in step; without it, control 0 would get the
                // block of control 3.
                blocks.emplace_back();
                continue;
            }
            auto block = std::make_unique<VI_TabInfoBlock>(short(3));
            for (short t = 0; t < 3; ++t)
                block->SetTabItem(t, VString(kTabTitles[t]), t == 0, true, nullptr, nullptr);
            block->fCurrentTab = 0;
            blocks.push_back(std::move(block));
        }
    }
};

// Builds a new VIObj for each control on every call, so filling the description and converting the
// title are part of the measured time. The tab blocks are carried over from call to call.
void DrawThroughHandler(GCVI_Handler& ioHandler, ovak::VGraphicContext& ioContext, const std::vector<Control>& inForm,
                        TabBlocks& ioTabs)
{
    for (size_t i = 0; i < inForm.size(); ++i) {
        const Control& c = inForm[i];
        VIObj obj;
        obj.fKind = c.kind;
        obj.fObjectType = c.objectType;
        obj.fStyle = c.style;
        obj.fFlags = kVI_FlagEnabled | kVI_FlagEnterable;
        obj.fTitle = VString(c.title.c_str());
        obj.fFormat = obj.fTitle;
        obj.fValue = c.value;
        obj.fRealValue = c.value;
        obj.SetVRect(c.rect);
        obj.fTabBlock = ioTabs.blocks[i].get();
        ioHandler.Draw(&ioContext, obj, 1);
    }
}

// The same primitives by hand: each control's fills, frames and title.
struct Plain {
    PangoContext* pango;
    PangoFontDescription* font;
    explicit Plain(cairo_t* cr)
        : pango(pango_cairo_create_context(cr)), font(pango_font_description_from_string("DejaVu Sans 13px"))
    {
        // At 72 dots per inch one point equals one cairo unit. The font size is given in px, which
        // pango takes as absolute, so it does not depend on this setting.
        pango_cairo_context_set_resolution(pango, 72);
    }
    ~Plain()
    {
        pango_font_description_free(font);
        g_object_unref(pango);
    }
    void Text(cairo_t* cr, const std::string& inText, const VRect& inBox)
    {
        PangoLayout* layout = pango_layout_new(pango);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, inText.data(), int(inText.size()));
        // Pango counts in 1/1024 of a unit: a check box title gets 120 - 15 = 105, passed as
        // 107520. Ellipsizing needs this width to take effect. The height of the box is not used;
        // the text starts at its top left corner.
        pango_layout_set_width(layout, int(inBox.width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_move_to(cr, inBox.x, inBox.y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
};

// Leaves a closed path for the caller to fill or stroke. The y axis points down, so the quarter
// turns run clockwise from the top right corner, and cairo_arc adds the straight side from the end
// of the previous arc. The radius must not exceed half the shorter side, or the corners overlap.
void RoundRect(cairo_t* cr, const VRect& r, double radius)
{
    // Without a new sub-path, a current point left by earlier drawing would be joined to the first
    // arc by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.x + r.width - radius, r.y + radius, radius, -1.5708, 0);
    cairo_arc(cr, r.x + r.width - radius, r.y + r.height - radius, radius, 0, 1.5708);
    cairo_arc(cr, r.x + radius, r.y + r.height - radius, radius, 1.5708, 3.14159);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, 3.14159, 4.71239);
    cairo_close_path(cr);
}

void DrawPlain(cairo_t* cr, Plain& ioPlain, const std::vector<Control>& inForm)
{
    for (const Control& c : inForm) {
        const VRect r = c.rect;
        // Keeps changes of line width, colour and operator from reaching the next control.
        cairo_save(cr);
        cairo_set_line_width(cr, 1);
        switch (c.kind) {
            case kVI_PushButton:
                RoundRect(cr, r.Inset(0.5, 0.5), 4);
                cairo_set_source_rgb(cr, 0.99, 0.99, 0.99);
                // The path is kept for the outline; cairo_fill would clear it and leave the stroke
                // nothing to draw.
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
                cairo_stroke(cr);
                cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
                ioPlain.Text(cr, c.title, r.Inset(4, 2));
                break;
            case kVI_CheckBox:
                // The halves put the one-unit outline on pixel centres, so its straight sides
                // cover whole pixels. Fill and stroke share one colour, so the 10 x 10 square
                // comes out 11 x 11.
                RoundRect(cr, VRect{r.x + 0.5, r.y + 3.5, 10, 10}, 2);
                cairo_set_source_rgb(cr, 0, 0.48, 1);
                cairo_fill_preserve(cr);
                cairo_stroke(cr);
                cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
                ioPlain.Text(cr, c.title, VRect{r.x + 15, r.y, r.width - 15, r.height});
                break;
            case kVI_Area:
                cairo_rectangle(cr, r.x - 0.5, r.y - 0.5, r.width + 1, r.height + 1);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_stroke(cr);
                cairo_rectangle(cr, r.x - 1, r.y - 1, r.width + 2, r.height + 2);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.26);
                cairo_stroke(cr);
                break;
            case kVI_TabControl:
                // The pane under the strip, multiplied into what is under
                // it, then three tabs with their titles.
                cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
                RoundRect(cr, VRect{r.x + 0.5, r.y + 10.5, r.width - 1, r.height - 11}, 6);
                cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.09);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 0.2);
                cairo_stroke(cr);
                // Back to normal painting before the tabs, which would otherwise be multiplied
                // into the pane; the cairo_restore at the end comes too late for them.
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                for (int t = 0; t < 3; ++t) {
                    // Three tabs of 30 take 90 of the 130 width, leaving 20 on either side. Drawn
                    // after the pane, they cover its top edge at r.y + 10.5.
                    const VRect tab{r.x + 20.5 + t * 30, r.y + 0.5, 30, 20};
                    RoundRect(cr, tab, 4);
                    cairo_set_source_rgb(cr, t == 0 ? 0 : 0.99, t == 0 ? 0.48 : 0.99, t == 0 ? 1 : 0.99);
                    cairo_fill_preserve(cr);
                    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
                    cairo_stroke(cr);
                    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
                    ioPlain.Text(cr, kTabTitles[t], tab.Inset(3, 2));
                }
                break;
            default:
                RoundRect(cr, VRect{r.x, r.y + 5, r.width, 6}, 3);
                cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
                cairo_fill(cr);
                // The extra 6 is twice the radius, so even a value of 0 leaves room for both round
                // ends. A value of 4 on a width of 120 gives 4.8 + 6 = 10.8.
                RoundRect(cr, VRect{r.x, r.y + 5, r.width * c.value / 100.0 + 6, 6}, 3);
                cairo_set_source_rgb(cr, 0, 0.48, 1);
                cairo_fill(cr);
                break;
        }
        cairo_restore(cr);
    }
}

void BM_FormThroughScreenHandler(benchmark::State& state)
{
    if (!ovak::VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    GCVI_Handler_Screen handler;
    handler.Init();
    const std::vector<Control> form = MakeForm(200, kWidth);
    TabBlocks tabs(form);
    ovak::VImageGraphicContext gc(kWidth, kHeight);
    DrawThroughHandler(handler, gc, form, tabs);   // once untimed: caches filled
    for (auto _ : state) {
        DrawThroughHandler(handler, gc, form, tabs);
        benchmark::ClobberMemory();
    }
    handler.Deinit();
    // kIsRate divides the number of passes by the measured time, giving whole forms per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormThroughScreenHandler)->Unit(benchmark::kMillisecond);

void BM_FormWithPlainCairo(benchmark::State& state)
{
    (void)ovak::VFontMgr::IsConfigured();   // the bundled fonts become fontconfig's
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    {
        Plain plain(cr);
        const std::vector<Control> form = MakeForm(200, kWidth);
        DrawPlain(cr, plain, form);
        for (auto _ : state) {
            DrawPlain(cr, plain, form);
            cairo_surface_flush(surface);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormWithPlainCairo)->Unit(benchmark::kMillisecond);

std::filesystem::path PdfPath(const char* inName)
{
    return std::filesystem::temp_directory_path() / (std::string(inName) + std::to_string(::getpid()) + ".pdf");
}

void BM_PrintThroughPrintingHandler(benchmark::State& state)
{
    if (!ovak::VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    GCVI_Handler_Printer handler;
    handler.Init();
    const std::vector<Control> page = MakeForm(100, 560);
    TabBlocks tabs(page);
    const std::filesystem::path path = PdfPath("print-handler-");
    for (auto _ : state) {
        // One iteration is one whole document, so settings and job are made anew and the same path
        // is written again.
        ovak::VPrintSettings settings;
        settings.SetOutputPath(path);
        ovak::VPrintJob job(settings);
        if (!job.BeginDocument()) {
            state.SkipWithError("the print job did not start");
            // Leaves the loop without returning, so the file removal and Deinit below still run.
            break;
        }
        for (int p = 0; p < 20; ++p) {
            if (!job.BeginPage())
                break;
            DrawThroughHandler(handler, *job.GetGraphicContext(), page, tabs);
        }
        (void)job.EndDocument();   // timed with the pages: writing the file is part of printing
    }
    std::filesystem::remove(path);
    handler.Deinit();
}
BENCHMARK(BM_PrintThroughPrintingHandler)->Unit(benchmark::kMillisecond);

void BM_PrintWithPlainCairoPdf(benchmark::State& state)
{
    (void)ovak::VFontMgr::IsConfigured();
    const std::vector<Control> page = MakeForm(100, 560);
    const std::filesystem::path path = PdfPath("print-plain-");
    for (auto _ : state) {
        // The page size is in points of 1/72 inch and comes to 210 x 297 mm.
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        {
            Plain plain(cr);
            for (int p = 0; p < 20; ++p) {
                DrawPlain(cr, plain, page);
                cairo_show_page(cr);
            }
        }
        cairo_destroy(cr);
        // Finishing writes out the rest of the PDF, so it stays inside the timed loop, as
        // EndDocument does on the handler side.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PrintWithPlainCairoPdf)->Unit(benchmark::kMillisecond);

}  // namespace
