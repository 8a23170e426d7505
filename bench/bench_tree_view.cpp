// bench-libs: forms platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// The hierarchical list view over a list of 100,000 items (100 parents of
// 999 children each, all expanded) shown 50 rows at a time: 2,000 pages
// scrolled through, each drawn into an image and hit-tested at every
// row, against plain pango and cairo drawing the same 50 strings of each
// page into the same surface in the same run. The goal: at most 2 times
// the plain time, with position lookups that do not grow with the list.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "forms/objects/framed/VTreeViewArea.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"

using namespace ovak;

namespace {

// Times the list view against bare Pango and Cairo on the same pages of strings. MakeList fills a
// tree and, alongside it, a vector of the same texts in display order; the view benchmark uses the
// tree and the plain one the vector. Both draw into an image of the same size and flush it once
// per pass, and both count kItems per pass, so their rates compare directly. No ratio is computed
// here: the goal is judged from the two reported times.
constexpr int kParents = 100;
constexpr int kChildren = 999;
constexpr int kItems = kParents * (kChildren + 1);
constexpr int kRows = 50;
// 100,000 rows make exactly 2,000 pages. With a remainder, the last rows would not be visited and
// the hit count checked below would stay under kItems.
constexpr int kPages = kItems / kRows;
constexpr int kLineHeight = 18;
constexpr int kWidth = 300;

VRefPtr<VTree> MakeList(std::vector<std::string>& outTexts)
{
    VRefPtr<VTree> list = AdoptRef(new VTree);
    for (int p = 0; p < kParents; ++p) {
        const std::string text = "Group " + std::to_string(p);
        outTexts.push_back(text);
        VTreeItem* parent = list->NewChild(VString(text.c_str()), 0, nullptr);
        VRefPtr<VTree> children = AdoptRef(new VTree);
        for (int c = 0; c < kChildren; ++c) {
            const std::string child = "Item " + std::to_string(p) + "." + std::to_string(c);
            outTexts.push_back(child);
            children->NewChild(VString(child.c_str()), 0, nullptr);
        }
        // The texts are pushed parent first, then its children, so index 0 is "Group 0", 1 is
        // "Item 0.0" and 1000 is "Group 1".
        parent->SetChildren(children.Get());
    }
    return list;
}

void BM_TreeViewScrollDrawAndHitTest(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    std::vector<std::string> texts;
    // Declared before the view, so the list is destroyed after the view that shows it.
    VRefPtr<VTree> list = MakeList(texts);
    VTreeView view(true, false);
    view.SetBounds({0, 0, kWidth + VScrollBar::kThickness, kRows * kLineHeight}, false);
    VTreeViewArea& area = *view.GetArea();
    area.SetTreeSource(list.Get());
    view.Synchronize();
    VImageGraphicContext gc(int32_t(kWidth + VScrollBar::kThickness), kRows * kLineHeight);
    // The whole view is redrawn on each page, not just a strip uncovered by scrolling, to match
    // the full repaint of the plain benchmark.
    const VRegion all(view.GetLocalBounds());
    int64_t hits = 0;
    for (auto _ : state) {
        for (int page = 0; page < kPages; ++page) {
            view.ScrollTo(0, double(page) * kRows * kLineHeight);
            view.Draw(gc, all);
            // Every visible row under the mouse, as hovering and clicks ask.
            const double top = view.GetScrollPos().y;
            for (int r = 0; r < kRows; ++r) {
                // Aims at the middle of the row, in scrolled coordinates: on page 1, top is 900
                // and r = 0 gives 909, which is row 50 at 18 pixels a row.
                const int32_t row = area.GetRowForClic(top + r * kLineHeight + kLineHeight / 2.0);
                VTreeViewRectContext context;
                // A hit needs the full round trip: point to row, row to item, and item back to the
                // same row.
                if (area.ComputeRectContext(row, context) && context.GetPartUnder({60, context.fRowRect.y + 2}) != 0)
                    hits += area.GetItemPosition(context.fItem) == row;
            }
        }
        // Completes any pending drawing inside the timed pass.
        cairo_surface_flush(gc.GetSurface());
    }
    if (hits != int64_t(state.iterations()) * kItems)
        state.SkipWithError("a row was not found where it is drawn");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TreeViewScrollDrawAndHitTest)->Unit(benchmark::kMillisecond);

void BM_PlainPangoDrawsTheSamePages(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    std::vector<std::string> texts;
    VRefPtr<VTree> list = MakeList(texts);   // the same strings, in display order
    VImageGraphicContext gc(int32_t(kWidth + VScrollBar::kThickness), kRows * kLineHeight);
    cairo_t* cr = cairo_create(gc.GetSurface());
    PangoContext* pango = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(pango, 72);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
    for (auto _ : state) {
        for (int page = 0; page < kPages; ++page) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            for (int r = 0; r < kRows; ++r) {
                // Page 3, row 7 is index 157, "Item 0.156".
                const std::string& text = texts[size_t(page * kRows + r)];
                // A new layout for each string, so none is reused from an earlier page.
                PangoLayout* layout = pango_layout_new(pango);
                pango_layout_set_font_description(layout, font);
                pango_layout_set_single_paragraph_mode(layout, TRUE);
                pango_layout_set_text(layout, text.data(), int(text.size()));
                PangoRectangle logical;
                pango_layout_get_pixel_extents(layout, nullptr, &logical);
                // cairo_clip only narrows the current clip. Without the save and restore, row 1's
                // clip would meet row 0's in nothing, and later rows and the next page's white
                // fill would not show.
                cairo_save(cr);
                cairo_rectangle(cr, 34, r * kLineHeight, kWidth - 34, kLineHeight);
                cairo_clip(cr);
                cairo_set_source_rgb(cr, 0, 0, 0);
                // Centres the text in its row: a height of 14 leaves 2 pixels above it.
                cairo_move_to(cr, 34, r * kLineHeight + (kLineHeight - logical.height) / 2.0);
                pango_cairo_show_layout(cr, layout);
                cairo_restore(cr);
                g_object_unref(layout);
            }
        }
        cairo_surface_flush(gc.GetSurface());
    }
    pango_font_description_free(font);
    g_object_unref(pango);
    cairo_destroy(cr);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainPangoDrawsTheSamePages)->Unit(benchmark::kMillisecond);

}   // namespace
