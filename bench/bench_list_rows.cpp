// bench-libs: forms coreruntime interpreter language values database opening methods platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::PANGOCAIRO
// 10,000 list rows painted by one text entry through its shared list
// display view, refilled for each row (its value set, then drawn with its
// display text as a row of the list), into
// an image, against plain pango drawing the same texts into the same kind
// of cairo image in the same run (a layout per text, its width, clipped to
// the row, shown). The goal: at most 2 times the plain time.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

// Two benchmarks paint the same texts into an image the size of one row, so each row lands where
// the one before it was. RowEntry builds the control under test together with the record, cell and
// data source behind it, and its form hands out a list context that reports rows being drawn. The
// first benchmark changes the value through the data source and then draws the entry; the second
// does the drawing with bare pango calls. Both count rows, so their rates compare directly.
constexpr int kRows = 10000;
constexpr double kRowHeight = 18, kRowWidth = 300;

// Built on the first call and shared by both benchmarks. The number at the end keeps every text
// different: 1234 takes words 4 and 3 and gives "Paris Customer 1234".
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = [] {
        const char* words[] = {"Smith",  "Jones",  "Invoice", "Customer", "Paris",
                               "Amount", "Street", "Lyon",    "Order",    "Delivered"};
        std::vector<std::string> out;
        for (int i = 0; i < kRows; ++i)
            out.push_back(std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i));
        return out;
    }();
    return texts;
}

// The header ends at 0 and the body at 18, so the body band covers the whole row; the break and
// the footer also end at 18 and have no height.
class Rows : public IListContext {
public:
    int16_t GetBottomHeader() const override { return 0; }
    int16_t GetBottomBody() const override { return int16_t(kRowHeight); }
    int16_t GetBottomBreak() const override { return int16_t(kRowHeight); }
    int16_t GetBottomFooter() const override { return int16_t(kRowHeight); }
    bool IsDrawingRows() const override { return true; }
};

class ListForm : public VFormContext {
public:
    IListContext* GetListContext() const override { return const_cast<Rows*>(&fRows); }
    Rows fRows;
};

// The text entry of the list's row: a single-line entry over a text cell.
struct RowEntry {
    RowEntry()
    {
        lienobj* active = ObjRecord<lienobj>(fRecord);
        active->type = kObjType_Active;
        // Rect takes top, left, bottom, right, so the height comes before the width here, while
        // the VRect given to Draw takes the width first.
        active->bounds = Rect{0, 0, int16_t(kRowHeight), int16_t(kRowWidth)};
        active->valueKind = CV_StrUnicode;
        active->multiLine = 2;
        fCell.fKind = CV_StrUnicode;
        // The source is given the address of fCell, so the cell has to outlive it.
        fSource = AdoptRef<VDataSource>(new VDataSource_value(&fCell, true, kDSOpt_Convert));
        fObject.reset(VFormObject_Control::Instantiate(&fForm, fRecord, 1, fSource.Get()));
        fEdit = dynamic_cast<VFormObject_TextEdit*>(fObject.get());
    }
    // The record and the cell are freed by hand here, before the members' own destructors run. So
    // the control goes first, then the source it was made with, and only then the cell and the
    // record beneath them.
    ~RowEntry()
    {
        fObject.reset();
        fSource = nullptr;
        DisposeCV(&fCell);
        DisposeObjHandle(fRecord);
    }
    ListForm fForm;
    obj** fRecord = newlien();
    VDSCell fCell{};
    VRefPtr<VDataSource> fSource;
    std::unique_ptr<VFormObject_runtime> fObject;
    VFormObject_TextEdit* fEdit = nullptr;
};

void BM_ListRowsThroughTheTextEntry(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    // Converted before the loop so that making the strings is not timed.
    std::vector<VString> texts;
    for (const std::string& s : Texts())
        texts.emplace_back(s.c_str());
    RowEntry row;
    if (row.fEdit == nullptr) {
        state.SkipWithError("no text entry was made");
        return;
    }
    VImageGraphicContext gc{int(kRowWidth), int(kRowHeight)};
    const VRect rect{0, 0, kRowWidth, kRowHeight};
    gc.BeginContextUse();
    for (auto _ : state) {
        for (const VString& text : texts) {
            (void)row.fSource->SetString(text);
            row.fEdit->Draw(gc, rect, false);
        }
        cairo_surface_flush(gc.GetSurface());
    }
    gc.EndContextUse();
    // A null view after the drawing means the rows took another path, and the time would say
    // nothing about the list display view.
    if (row.fEdit->GetListDisplayView() == nullptr)
        state.SkipWithError("the rows were not painted through the list display view");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListRowsThroughTheTextEntry)->Unit(benchmark::kMillisecond);

void BM_ListRowsWithPlainPango(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kRowWidth), int(kRowHeight));
    cairo_t* cr = cairo_create(surface);
    PangoContext* pango = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(pango, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango, options);
    cairo_font_options_destroy(options);
    // Pango rounds glyph positions to whole pixels by default; with this and the metrics hinting
    // off, advances stay fractional.
    pango_context_set_round_glyph_positions(pango, FALSE);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
    for (auto _ : state) {
        for (const std::string& text : Texts()) {
            PangoLayout* layout = pango_layout_new(pango);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_single_paragraph_mode(layout, TRUE);
            pango_layout_set_text(layout, text.data(), int(text.size()));
            // Pango counts in 1024ths of a unit, so 294 becomes 301056.
            pango_layout_set_width(layout, int((kRowWidth - 6) * PANGO_SCALE));
            // Clips only ever shrink, so the restore is what lifts this one. cairo_clip also
            // clears the path and its current point, so the move has to come after it.
            cairo_save(cr);
            cairo_rectangle(cr, 3, 1, kRowWidth - 6, kRowHeight - 2);
            cairo_clip(cr);
            cairo_move_to(cr, 3, 1);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
            g_object_unref(layout);
        }
        cairo_surface_flush(surface);
    }
    pango_font_description_free(font);
    g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListRowsWithPlainPango)->Unit(benchmark::kMillisecond);

}   // namespace
