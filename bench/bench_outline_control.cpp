// bench-libs: forms platform_gui platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// The outline control of the debugging tools over a tree of 100,000 items
// (100 parents of 999 children each, all expanded, two columns): the 40
// rows visible in the middle of the tree drawn into an image, against
// plain pango and cairo drawing the same 40 labels and values into the
// same surface in the same run. The goal: under 10 ms a drawing, and at
// most 3 times the plain time.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "forms/drawing/ATreeView_Mac.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VScrollView.h"

using namespace ovak;

namespace {

// Times how long the outline control takes to draw 40 rows of a large tree, and how long plain
// pango and cairo calls take for the same strings. Fill builds the control and, in step with it,
// two string lists in display order. The control benchmark draws from the first and the plain one
// from the second, so both depend on the lists and the insertions staying in the same order. Each
// benchmark builds its own Tree before its timed loop.
constexpr int kParents = 100;
constexpr int kChildren = 999;
constexpr int kItems = kParents * (kChildren + 1);
constexpr int kRows = 40;
constexpr int kWidth = 300;

// Members are destroyed in reverse order, so the control goes before the frame whose address it
// was created with.
struct Tree {
    VFrame fFrame{VRect{0, 0, kWidth, 1000}};
    std::unique_ptr<ATreeView_Mac> fControl;
    // Parent p is at index p * 1000 and its child c at p * 1000 + 1 + c: "Item 2.5" is entry 2006.
    std::vector<std::string> fLabels, fValues;   // in display order
    double fRowHeight = 16;
};

void Fill(Tree& ioTree)
{
    // The height of 640 is provisional. The real row height can only be asked of an existing
    // control, and SetViewRect then makes the view exactly 40 rows high.
    ioTree.fControl.reset(ATreeView_Mac::Create(&ioTree.fFrame, nullptr, VRect{0, 0, kWidth, 16.0 * kRows}, 2.0 / 3.0,
                                                kTVStyle_Selectable | kTVStyle_TwoColumns, nullptr, nullptr, nullptr));
    ATreeView_Mac* control = ioTree.fControl.get();
    ioTree.fRowHeight = control->GetRowHeight();
    control->SetViewRect(VRect{0, 0, kWidth, ioTree.fRowHeight * kRows});
    TVSetRedraw(control, false);
    int32_t previous = -1;
    for (int p = 0; p < kParents; ++p) {
        std::string text = "Group " + std::to_string(p), value = std::to_string(p * 3);
        VString label(text.c_str()), number(value.c_str());
        TVItemInfo info;
        // The info keeps the addresses of the two strings, so assigning new text to them in the
        // child loop changes what the next insertion reads.
        info.label = &label;
        info.value = &number;
        info.flags = kTVFlag_Expanded;
        // Passing the previous parent as the item to insert after keeps the parents in the order
        // of the lists.
        const int32_t parent = TVInsertItem(control, -1, previous, &info);
        previous = parent;
        ioTree.fLabels.push_back(text);
        ioTree.fValues.push_back(value);
        // Starts again at -1 for each parent, since an item of the previous group is no sibling
        // here.
        int32_t after = -1;
        for (int c = 0; c < kChildren; ++c) {
            text = "Item " + std::to_string(p) + "." + std::to_string(c);
            value = "\"value " + std::to_string(c) + "\"";
            label = VString(text.c_str());
            number = VString(value.c_str());
            info.flags = 0;
            after = TVInsertItem(control, parent, after, &info);
            ioTree.fLabels.push_back(text);
            ioTree.fValues.push_back(value);
        }
    }
    TVSetRedraw(control, true);
    // The middle of the tree.
    control->GetScrollBar()->SetValue(kItems / 2);
}

void BM_OutlineControlDraws40RowsOf100000(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    Tree tree;
    Fill(tree);
    if (tree.fControl->GetVisibleCount() != kItems) {
        state.SkipWithError("the tree is not all visible");
        return;
    }
    VImageGraphicContext gc(kWidth, int32_t(tree.fRowHeight * kRows));
    for (auto _ : state) {
        tree.fControl->DrawInContext(gc);
        // Finishes pending drawing, so that its cost falls inside the timed iteration.
        cairo_surface_flush(gc.GetSurface());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OutlineControlDraws40RowsOf100000)->Unit(benchmark::kMillisecond);

void BM_PlainPangoDrawsTheSame40Rows(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    Tree tree;
    Fill(tree);   // the same strings, in display order
    const double row = tree.fRowHeight;
    VImageGraphicContext gc(kWidth, int32_t(row * kRows));
    cairo_t* cr = cairo_create(gc.GetSurface());
    PangoContext* pango = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(pango, 72);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12px");
    // The same number Fill gives the scroll bar. Entry 50000 is "Group 50", followed by "Item
    // 50.0" to "Item 50.38".
    const size_t first = kItems / 2;
    // Makes a new layout for every string, so text shaping is part of the measured time.
    auto show = [&](const std::string& inText, double inX, double inY, double inWidth) {
        PangoLayout* layout = pango_layout_new(pango);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, inText.data(), int(inText.size()));
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        // cairo_clip can only narrow the current clip. Without the save and restore, the second
        // string would be cut to an empty area.
        cairo_save(cr);
        cairo_rectangle(cr, inX, inY, inWidth, row);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, inX, inY + (row - logical.height) / 2.0);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    };
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int r = 0; r < kRows; ++r) {
            show(tree.fLabels[first + size_t(r)], 39, r * row, 160);
            show(tree.fValues[first + size_t(r)], 205, r * row, 93);
        }
        cairo_surface_flush(gc.GetSurface());
    }
    pango_font_description_free(font);
    g_object_unref(pango);
    cairo_destroy(cr);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PlainPangoDrawsTheSame40Rows)->Unit(benchmark::kMillisecond);

}   // namespace
