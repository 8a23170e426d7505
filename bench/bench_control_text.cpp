// bench-libs: forms platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// The text routines of the control drawing handlers on 10,000 label
// strings in the standard font 2 (DejaVu Sans, 13 pixels): MeasureText and
// DrawText with the option bits (single line, truncation, context colour),
// through a description set up on an image context, against plain pango on
// the same kind of cairo image in the same run (pango_layout_set_text and
// pango_layout_get_pixel_extents to measure; the same and
// pango_cairo_show_layout to draw). The goal: at most 1.3 times the plain
// time.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"

using namespace ovak;

namespace {

// Times measuring and drawing of 10,000 short labels, through a handler's text routines and
// through plain pango. Labels builds the strings once, and LabelStrings converts them for the
// handler side. TextHandler gives access to MeasureText and DrawText on an object whose InitGC and
// DeinitGC enclose the timed loop, while Plain holds a cairo image and a pango context and makes a
// new layout per label. The two sides compare fairly only while font, box and options stay
// matched.
constexpr int kLabelCount = 10000;
constexpr unsigned kMeasureOptions = kVI_TextSingleLine;
// Single line and truncation have their counterparts in the single paragraph mode and ellipsizing
// of BM_DrawTextWithPlainPango; a change here needs the same change there.
constexpr unsigned kDrawOptions = kVI_TextSingleLine | kVI_TextTruncateEnd | kVI_TextContextColor;
const VRect kBox{4, 4, 180, 20};

const std::vector<std::string>& Labels()
{
    // Built on the first call and shared by later ones. The number at the end makes all labels
    // distinct: i = 123 gives "Customer Invoice 123", from words[3] and words[2].
    static const std::vector<std::string> labels = [] {
        const char* words[] = {"Name", "Total", "Invoice", "Customer", "Date", "Amount", "Address", "City", "OK",
                               "Cancel"};
        std::vector<std::string> out;
        for (int i = 0; i < kLabelCount; ++i)
            out.push_back(std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + std::to_string(i));
        return out;
    }();
    return labels;
}

// Converts the whole list again on each call, so the benchmarks call it before the timed loop to
// keep the conversion out of the figures.
std::vector<VString> LabelStrings()
{
    std::vector<VString> out;
    for (const std::string& s : Labels())
        out.emplace_back(s.c_str());
    return out;
}

// A handler for the shared routines only.
class TextHandler : public GCVI_Handler {
public:
    TextHandler() : GCVI_Handler(5) {}
    void xDraw_Background(VIObj&) override {}
    void xDraw_PushButton(VIObj&) override {}
    void xDraw_CheckBoxOrRadio(VIObj&) override {}
    void xDraw_Area(VIObj&) override {}
    void xDraw_Rect(VIObj&) override {}
    void xDraw_RoundRect(VIObj&) override {}
    void xDraw_ProgressBar(VIObj&) override {}
    void xDraw_Stepper(VIObj&) override {}
    void xDraw_Ruler(VIObj&) override {}
    void xDraw_TabControl(VIObj&) override {}
    void xDraw_ButtonGrid(VIObj&) override {}
    void xDraw_Combo(VIObj&) override {}
    void xDraw_Popup(VIObj&) override {}
    void xDraw_GroupBox(VIObj&) override {}
    void xDraw_3DFrameButton(VIObj&) override {}
    void xDraw_Line(VIObj&) override {}
    void xDraw_Oval(VIObj&) override {}
    void xDraw_Slider(VIObj&) override {}
    void xBuildTabRect(VIObj&) override {}
};

// The plain side: a pango context on a cairo image, with the text
// engine's resolution and font options, and the same font.
struct Plain {
    // Members are initialised in the order declared: cr needs the surface, and the pango context
    // needs cr. The destructor releases all four, so a Plain must not be copied.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 30);
    cairo_t* cr = cairo_create(surface);
    PangoContext* pango = pango_cairo_create_context(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 13px");

    Plain()
    {
        pango_cairo_context_set_resolution(pango, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        // No hinting, unrounded metrics and, below, unrounded glyph positions let advances stay
        // fractional, so a text's width does not snap to whole pixels glyph by glyph.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango, options);
        // The pango context keeps its own copy of the options, so these can be freed at once.
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(pango, FALSE);
    }
    ~Plain()
    {
        pango_font_description_free(font);
        g_object_unref(pango);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // The caller owns the layout and must unref it. No width is set, so the text is measured at
    // its natural length; the drawing benchmark adds width and ellipsis itself.
    PangoLayout* NewLayout(const std::string& inText) const
    {
        PangoLayout* layout = pango_layout_new(pango);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, inText.data(), int(inText.size()));
        return layout;
    }
};

void BM_MeasureTextThroughHandler(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    const std::vector<VString> labels = LabelStrings();
    TextHandler handler;
    VImageGraphicContext gc(200, 30);
    VIObj obj;
    obj.fFlags = kVI_FlagEnabled;
    // Done once, outside the loop, so this setup is not part of the time per label. DeinitGC after
    // the loop is its counterpart.
    obj.InitGC(&gc, 1, false);
    double sum = 0;
    for (auto _ : state) {
        for (const VString& label : labels) {
            double w = 0, h = 0;
            handler.MeasureText(obj, label, w, h, kMeasureOptions);
            sum += w;
        }
    }
    obj.DeinitGC(true);
    // Keeps the sum, and with it the measured widths, from being optimised away.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLabelCount);
}
BENCHMARK(BM_MeasureTextThroughHandler)->Unit(benchmark::kMillisecond);

void BM_MeasureTextWithPlainPango(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    Plain plain;
    double sum = 0;
    for (auto _ : state) {
        for (const std::string& label : Labels()) {
            PangoLayout* layout = plain.NewLayout(label);
            PangoRectangle logical;
            pango_layout_get_pixel_extents(layout, nullptr, &logical);
            sum += logical.width;
            g_object_unref(layout);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kLabelCount);
}
BENCHMARK(BM_MeasureTextWithPlainPango)->Unit(benchmark::kMillisecond);

void BM_DrawTextThroughHandler(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    const std::vector<VString> labels = LabelStrings();
    TextHandler handler;
    VImageGraphicContext gc(200, 30);
    VIObj obj;
    obj.fFlags = kVI_FlagEnabled;
    obj.InitGC(&gc, 1, false);
    for (auto _ : state) {
        for (const VString& label : labels)
            handler.DrawText(obj, label, kBox, 0, 1, kDrawOptions, 0, nullptr);
        // Flushed once per pass over all labels, as on the plain side, so pending drawing is
        // counted in the time.
        cairo_surface_flush(gc.GetSurface());
    }
    obj.DeinitGC(true);
    state.SetItemsProcessed(state.iterations() * kLabelCount);
}
BENCHMARK(BM_DrawTextThroughHandler)->Unit(benchmark::kMillisecond);

void BM_DrawTextWithPlainPango(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    Plain plain;
    for (auto _ : state) {
        for (const std::string& label : Labels()) {
            PangoLayout* layout = plain.NewLayout(label);
            // The width, 180 * 1024 = 184320 pango units, is set before the extents are taken,
            // because it decides where the text is cut.
            pango_layout_set_width(layout, int(kBox.width * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            PangoRectangle logical;
            pango_layout_get_pixel_extents(layout, nullptr, &logical);
            // cairo_clip can only narrow the clip region; the restore below lifts it again.
            cairo_save(plain.cr);
            cairo_rectangle(plain.cr, kBox.x, kBox.y, kBox.width, kBox.height);
            cairo_clip(plain.cr);
            // Centres the line in the box: a logical height of 16 would start at 4 + (20 - 16) / 2
            // = 6.
            cairo_move_to(plain.cr, kBox.x, kBox.y + (kBox.height - logical.height) / 2);
            cairo_set_source_rgb(plain.cr, 0, 0, 0);
            pango_cairo_show_layout(plain.cr, layout);
            cairo_restore(plain.cr);
            g_object_unref(layout);
        }
        cairo_surface_flush(plain.surface);
    }
    state.SetItemsProcessed(state.iterations() * kLabelCount);
}
BENCHMARK(BM_DrawTextWithPlainPango)->Unit(benchmark::kMillisecond);

}  // namespace
