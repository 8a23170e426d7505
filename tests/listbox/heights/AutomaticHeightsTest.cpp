// Automatic row heights: only the rows around the visible part of a list
// are measured; rows far away are dropped; limits, hidden columns and
// column changes; the list box on a selection keeps its default heights.
#include <gtest/gtest.h>

#include "../support/RecordingController.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"

using namespace gridtest;

namespace {

template <class Controller>
struct AutoGrid {
    Controller fController;
    VGridModel fModel{&fController};
    VGridView fView{&fController, &fModel};

    AutoGrid(int32_t inRows, int32_t inColumns, double inFrameHeight = 100)
    {
        fView.SetRowCount(inRows);
        fView.GetRowsDynamicHeightObject().SetLineHeight(15, 4);
        fModel.SetGridView(&fView);
        fView.InsertColumns(1, inColumns);
        for (int32_t c = 1; c <= inColumns; ++c)
            fView.GetColumn(c)->GetColumnModel()->SetAutomaticRowHeight(true);
        fView.SetUserFrameSize(300, inFrameHeight);
        fController.fHeightOf = [](int32_t, int32_t, double) { return 40.0; };
    }
    VGridRowsHeights& H() { return *fModel.GetRowsHeights(); }
    VGridAutomaticRowsHeightsCache& Cache() { return H().GetAutomaticCache(); }
    void ScrollTo(double inY)
    {
        fView.SetVerticalScroll(inY);
        Cache().UpdateRowsHeights();
    }
};

}  // namespace

TEST(GridAutomaticHeights, AJumpMeasuresOnlyTheVisibleRows)
{
    AutoGrid<ArrayController> g(1000000, 1);
    g.ScrollTo(20.0 * 500000);   // the middle of the list, at the fixed height
    EXPECT_TRUE(g.H().IsVariable());
    EXPECT_EQ(g.Cache().GetFirstRow(), 500001);
    // 100 pixels of rows of 40: three rows show; nothing above was measured.
    EXPECT_LE(g.fController.fMeasures, 3 * 3);
    EXPECT_EQ(g.fController.fMeasures, g.Cache().GetWindowSize());
    EXPECT_EQ(g.H().GetDataRowHeight(500000, true), 40);
    EXPECT_EQ(g.H().GetDataRowHeight(499999, true), 20);   // not measured: the default
    EXPECT_EQ(g.H().GetDataRowTop(500000), 20 * 500000);
    EXPECT_GT(g.fView.GetRowsHeightChangedCount(), 0);

    // Scrolling on: rows more than one visible height above are dropped,
    // and each update measures only the rows that came near.
    for (int step = 1; step <= 6; ++step) {
        int32_t before = g.fController.fMeasures;
        double top = 20.0 * 500000 + 100.0 * step;
        g.ScrollTo(top);
        EXPECT_LE(g.fController.fMeasures - before, 3 * 3) << step;
        int32_t first = g.Cache().GetFirstRow();
        EXPECT_GE(g.H().GetDataRowTop(first), int32_t(top) - 100 - 40) << step;
        EXPECT_LE(g.H().GetDataRowTop(first), int32_t(top)) << step;
    }
    EXPECT_LE(g.Cache().GetWindowSize(), 3 * 3);

    // Nothing changed and the span is covered: no measuring at all.
    int32_t settled = g.fController.fMeasures;
    g.Cache().UpdateRowsHeights();
    EXPECT_EQ(g.fController.fMeasures, settled);
}

TEST(GridAutomaticHeights, LimitsColumnsAndKinds)
{
    {   // a minimum above the maximum: every row is the minimum
        AutoGrid<ArrayController> g(10, 1);
        g.H().SetMinAutoRowHeight(50, kGridHeight_Pixels);
        g.H().SetMaxAutoRowHeight(30, kGridHeight_Pixels);
        g.ScrollTo(0);
        for (int32_t r = 0; r < g.Cache().GetWindowSize(); ++r)
            EXPECT_EQ(g.H().GetDataRowHeight(r, true), 50) << r;
    }
    {   // within the limits, and a measure of 0 gives the default height
        AutoGrid<ArrayController> g(10, 1);
        g.H().SetMaxAutoRowHeight(2, kGridHeight_Lines);   // 38 pixels
        g.fController.fHeightOf = [](int32_t, int32_t inRow, double) { return inRow == 2 ? 0.0 : 90.0; };
        g.ScrollTo(0);
        EXPECT_EQ(g.H().GetDataRowHeight(0, true), 38);
        EXPECT_EQ(g.H().GetDataRowHeight(1, true), 20);
    }
    {   // a hidden column, or one without the flag, does not raise a row
        AutoGrid<ArrayController> g(10, 3);
        g.fView.GetColumn(2)->SetHidden(true);
        g.fView.GetColumn(3)->GetColumnModel()->SetAutomaticRowHeight(false);
        g.fController.fHeightOf = [](int32_t inColumn, int32_t, double) { return inColumn == 1 ? 30.0 : 90.0; };
        g.ScrollTo(0);
        EXPECT_EQ(g.H().GetDataRowHeight(0, true), 30);
        EXPECT_EQ(g.fController.fMeasures, g.Cache().GetWindowSize());   // only column 1 asked
    }
    {   // a list box on a selection keeps the default height
        AutoGrid<SelectionController> g(10, 1);
        g.ScrollTo(0);
        EXPECT_FALSE(g.fModel.IsAutomaticRowHeight());
        EXPECT_EQ(g.fController.fMeasures, 0);
        EXPECT_FALSE(g.H().IsVariable());
        EXPECT_EQ(g.H().GetDataRowTop(3), 60);
    }
}

TEST(GridAutomaticHeights, ColumnChangesAndLeavingAutomatic)
{
    AutoGrid<ArrayController> g(100, 2);
    g.ScrollTo(0);
    int32_t window = g.Cache().GetWindowSize();
    ASSERT_GT(window, 0);

    // A new column measures the whole window again, once.
    g.fView.InsertColumns(3, 1);
    g.fView.GetColumn(3)->GetColumnModel()->SetAutomaticRowHeight(true);
    int32_t before = g.fController.fMeasures;
    g.Cache().UpdateRowsHeights();
    EXPECT_EQ(g.fController.fMeasures - before, window * 3);

    // A wider column measures the window again.
    before = g.fController.fMeasures;
    g.fView.GetColumn(1)->SetWidth(200);
    g.Cache().UpdateRowsHeights();
    EXPECT_EQ(g.fController.fMeasures - before, window * 3);

    // Removing every column empties the window.
    g.fView.RemoveColumns(1, 3);
    EXPECT_EQ(g.Cache().GetWindowSize(), 0);

    // Without any automatic column the rows return to fixed heights.
    AutoGrid<ArrayController> h(100, 1);
    h.ScrollTo(0);
    ASSERT_TRUE(h.H().IsVariable());
    h.fView.GetColumn(1)->GetColumnModel()->SetAutomaticRowHeight(false);
    h.Cache().UpdateRowsHeights();
    EXPECT_TRUE(h.Cache().IsEmpty());
    EXPECT_FALSE(h.H().IsVariable());
    EXPECT_EQ(h.H().GetDataRowTop(10), 200);
}

TEST(GridAutomaticHeights, ScrollingARowIntoView)
{
    AutoGrid<ArrayController> g(1000, 1);
    g.ScrollTo(0);
    int32_t before = g.fController.fMeasures;
    g.Cache().UpdateRowsHeights(2, true);   // already in the window: nothing
    EXPECT_EQ(g.fController.fMeasures, before);

    g.Cache().UpdateRowsHeights(600, true);   // shown at the top: measured from its top down
    EXPECT_EQ(g.Cache().GetFirstRow(), 600);
    EXPECT_EQ(g.H().GetDataRowHeight(599, true), 40);
    EXPECT_LE(g.fController.fMeasures - before, 3 * 3);

    before = g.fController.fMeasures;
    // Below the frame: the visible height above its top is measured. Rows
    // 600 to 602 are 40 pixels high, so row 900 starts at 18040 and rows
    // 895 to 897 start within the 100 pixels above it.
    g.Cache().UpdateRowsHeights(900, false);
    EXPECT_EQ(g.fController.fMeasures - before, 3);
    EXPECT_EQ(g.Cache().GetFirstRow(), 895);
    EXPECT_EQ(g.H().GetDataRowHeight(894, true), 40);
    EXPECT_EQ(g.H().GetDataRowHeight(896, true), 40);
    EXPECT_EQ(g.H().GetDataRowHeight(897, true), 20);
    EXPECT_EQ(g.H().GetDataRowHeight(600, true), 40);   // measured before, kept in the tree
}
