// bench-libs: formeditor_layout formeditor_layout_jsonform formeditor forms pictures methods opening database language values platform_graphics platform_gui platform_core toolbox PkgConfig::PANGOCAIRO
// The binary form editor painting a form of 2,000 mixed objects (frames,
// lines, ovals, texts, named objects) with one selected object in eight,
// its limits and rulers, into a 1440 x 900 image at zoom 1 and zoom 2,
// against the same shapes and texts drawn with plain cairo and pango calls
// in the same run (goals: within 2 times at zoom 1, 3 times at zoom 2). And
// a 200 x 200 partial update against the full paint at zoom 1 (goal: at
// most a tenth of it).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/graphics/VImageGraphicContext.h"

using namespace ovak;

namespace {

constexpr int kWidth = 1440, kHeight = 900, kObjects = 2000;

// The form, made once: objects of five tool kinds in rows over 1,400 by
// 880 points.
VIFFLayoutContent& Form()
{
    static std::unique_ptr<VIFFLayoutContent> form = [] {
        auto doc = std::make_unique<VIFFLayoutContent>();
        const int kinds[] = {1, 4, 9, 11, 33};
        for (int i = 0; i < kObjects; ++i) {
            const auto h = int16_t((i % 40) * 35), v = int16_t((i / 40) * 17);
            LayoutObject* o = doc->CreateNewObject(kinds[i % 5], Point{v, h}, false, true);
            if (o == nullptr)
                continue;
            o->SetBounds(Rect{v, h, int16_t(v + 15), int16_t(h + 32)});
        }
        doc->DeselectAll();
        int n = 0;
        for (LayoutObject* o = doc->GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            if (n++ % 8 == 0)
                o->SelectObject();
        return doc;
    }();
    return *form;
}

LayoutEditor& Editor(double inZoom)
{
    static VRefPtr<VFormEditorPref> prefs = [] {
        auto p = AdoptRef(new VFormEditorPref());
        p->fLimits = p->fRulers = true;
        return p;
    }();
    static std::unique_ptr<LayoutEditor> editor = [] {
        auto e = std::make_unique<LayoutEditor>(&Form(), nullptr, 1, 1, prefs.Get());
        e->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        e->SetViewRect(VRect{0, 0, double(kWidth), double(kHeight)});
        return e;
    }();
    editor->ChangeZoomFactor(inZoom);
    return *editor;
}

void BM_BinaryEditor_Paint(benchmark::State& ioState)
{
    const double zoom = double(ioState.range(0));
    LayoutEditor& editor = Editor(zoom);
    VImageGraphicContext gc(kWidth, kHeight);
    for (auto _ : ioState)
        editor.DoPaint(&gc, VRect{0, 0, double(kWidth), double(kHeight)});
}
BENCHMARK(BM_BinaryEditor_Paint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BinaryEditor_PartialUpdate(benchmark::State& ioState)
{
    LayoutEditor& editor = Editor(1);
    VImageGraphicContext gc(kWidth, kHeight);
    for (auto _ : ioState)
        editor.DoPaint(&gc, VRect{600, 400, 200, 200});
}
BENCHMARK(BM_BinaryEditor_PartialUpdate)->Unit(benchmark::kMillisecond);

// The same objects with plain cairo and pango: a white page, each shape
// stroked, each text laid out and shown, the knobs of the selected ones.
void BM_Anchor_PlainCairoPango(benchmark::State& ioState)
{
    const double zoom = double(ioState.range(0));
    VIFFLayoutContent& form = Form();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
    pango_layout_set_font_description(layout, font);
    const double ox = 60, oy = 36;
    for (auto _ : ioState) {
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, ox, oy, kWidth - ox, kHeight - oy);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, zoom, zoom);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        for (LayoutObject* o = form.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
            const Rect& b = o->GetBounds();
            if (b.left * zoom > kWidth || b.top * zoom > kHeight)
                continue;
            const double w = b.right - b.left, h = b.bottom - b.top;
            switch (o->GetObjectType()) {
                case 4:
                    cairo_save(cr);
                    cairo_translate(cr, b.left + w / 2, b.top + h / 2);
                    cairo_scale(cr, w / 2, h / 2);
                    cairo_arc(cr, 0, 0, 1, 0, 6.2832);
                    cairo_restore(cr);
                    cairo_stroke(cr);
                    break;
                case 6:
                    cairo_move_to(cr, b.left, b.top);
                    cairo_line_to(cr, b.right, b.bottom);
                    cairo_stroke(cr);
                    break;
                default: {
                    cairo_rectangle(cr, b.left, b.top, w, h);
                    cairo_stroke(cr);
                    const std::string text = o->GetName().ToStdString();
                    pango_layout_set_text(layout, text.c_str(), -1);
                    pango_layout_set_width(layout, int(w * PANGO_SCALE));
                    cairo_move_to(cr, b.left + 2, b.top + 2);
                    pango_cairo_show_layout(cr, layout);
                    break;
                }
            }
        }
        cairo_restore(cr);
        for (LayoutObject* o = form.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
            if (!o->IsSelected())
                continue;
            const Rect& b = o->GetBounds();
            const double l = ox + b.left * zoom, t = oy + b.top * zoom, r = ox + b.right * zoom,
                         d = oy + b.bottom * zoom;
            const double xs[3] = {l, (l + r) / 2, r}, ys[3] = {t, (t + d) / 2, d};
            for (double x : xs)
                for (double y : ys)
                    cairo_rectangle(cr, x - 3, y - 3, 6, 6);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_Anchor_PlainCairoPango)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}   // namespace
