// The grid view's rows: tops over hidden rows and rows of their own
// heights, the rows a scroll position shows (whole or cut), counting and
// walking the shown rows, the runs of shown and of selectable rows, the
// rows the view can display, and the indentation of a cell.
#include <gtest/gtest.h>

#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"

using namespace gridtest;

namespace {

// Indents every cell of column 1 by two steps.
class IndentingController : public ArrayController {
public:
    int32_t GetCellHOffset(int32_t inColumn, int32_t, int32_t& outSteps) override
    {
        outSteps = inColumn == 1 ? 2 : 0;
        return 0;
    }
};

struct RowsGrid {
    IndentingController controller;
    VGridModel model{&controller};
    VGridView view{&controller, &model};

    // Rows of inHeight pixels; each control value hides (1) or makes
    // unselectable (4) its row.
    RowsGrid(int32_t inRows, int32_t inHeight, const std::vector<int32_t>& inControl = {})
    {
        model.SetGridView(&view);
        view.InsertColumns(1, 2);
        view.GetColumn(1)->SetWidth(100);
        view.GetColumn(2)->SetWidth(80);
        view.SetRowCount(inRows);
        view.SetRowsDynamicHeight(inHeight, kGridHeight_Pixels);
        model.GetRowsHeights()->SetLineProperties(inHeight, 15, 4, kGridHeight_Pixels);
        if (!inControl.empty()) {
            VDataSource* source = controller.fArrays.NewLongArray(inControl);
            VGridDataArray* data = VGridData::CreateGridDataArray(source);
            source->Release();
            view.SetExtraProperties(data);
            data->Release();
        }
    }
};

using Runs = std::vector<std::vector<int32_t>>;

Runs RunsOf(const std::vector<int32_t>& inStarts, const std::vector<int32_t>& inEnds)
{
    Runs runs;
    for (size_t i = 0; i < inStarts.size() && i < inEnds.size(); ++i)
        runs.push_back({inStarts[i], inEnds[i]});
    return runs;
}

}   // namespace

TEST(GridViewRows, RowTopsCountHiddenRowsAsNothingAndOwnHeightsAsTheirs)
{
    RowsGrid plain(5, 17);
    EXPECT_EQ(plain.view.GetRowTop(1), 0);
    EXPECT_EQ(plain.view.GetRowTop(3), 34);
    EXPECT_EQ(plain.view.GetRowHeight(0), 17);

    RowsGrid hidden(5, 17, {0, 1, 0, 0, 0});
    EXPECT_EQ(hidden.view.GetRowTop(3), 17);
    EXPECT_EQ(hidden.view.GetRowHeight(2), 0);
    // The row under a height skips the hidden row: 20 pixels down is row 3.
    EXPECT_EQ(hidden.view.GetRowAt(20), 3);
    EXPECT_EQ(hidden.view.GetRowAt(0), 1);
    // Past the shown rows the empty rows are numbered on.
    EXPECT_EQ(hidden.view.GetRowAt(4 * 17 + 1), 6);

    RowsGrid own(5, 17);
    ASSERT_TRUE(own.model.GetRowsHeights()->SetDataRowHeight(1, 30, false));
    ASSERT_TRUE(own.view.IsVariableHeightMode());
    EXPECT_EQ(own.view.GetRowTop(3), 47);
    EXPECT_EQ(own.view.GetRowHeight(2), 30);
    EXPECT_EQ(own.view.GetRowAt(46), 2);
    EXPECT_EQ(own.view.GetRowAt(47), 3);
    // Hierarchical grids lay their rows out from the default height.
    own.view.SetHierarchical(true);
    EXPECT_FALSE(own.view.IsVariableHeightMode());
    EXPECT_EQ(own.view.GetRowTop(3), 34);
}

TEST(GridViewRows, TopAndBottomRowsWholeOrCut)
{
    // Ten rows of 20 in a view of 100 under a 20-pixel header: 80 pixels
    // of rows.
    RowsGrid g(10, 20, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    g.view.SetHasColHeaders(true);
    g.view.ShowColHeaders(true);
    g.view.SetHeadersDynamicHeight(20, kGridHeight_Pixels);
    struct Case {
        double scroll;
        int32_t top, topCut, bottom, bottomCut;
    };
    // Row 5 is hidden: the shown rows 1 2 3 4 6 7 ... start every 20 pixels.
    const Case cases[] = {
        {0, 1, 1, 4, 4},    // rows 1-4 whole
        {10, 2, 1, 4, 6},   // row 1 cut at the top, row 6 at the bottom
        {20, 2, 2, 6, 6},
        {70, 6, 4, 8, 9},   // row 4 cut at the top (60-80), row 9 at the bottom
    };
    for (const Case& c : cases) {
        g.view.SetRowsWindow(c.scroll, 100);
        EXPECT_EQ(g.view.GetRowsAreaHeight(), 80);
        EXPECT_EQ(g.view.GetTopRow(false), c.top) << c.scroll;
        EXPECT_EQ(g.view.GetTopRow(true), c.topCut) << c.scroll;
        EXPECT_EQ(g.view.GetBottomRow(false), c.bottom) << c.scroll;
        EXPECT_EQ(g.view.GetBottomRow(true), c.bottomCut) << c.scroll;
    }
    // Scrolled past the rows: the last row at most.
    g.view.SetRowsWindow(500, 100);
    EXPECT_EQ(g.view.GetTopRow(true), 10);
    EXPECT_EQ(g.view.GetBottomRow(true), 10);
    RowsGrid empty(0, 20);
    empty.view.SetRowsWindow(0, 100);
    EXPECT_EQ(empty.view.GetTopRow(true), 0);
    EXPECT_EQ(empty.view.GetBottomRow(false), 0);
}

TEST(GridViewRows, WalkingAndCountingTheShownRows)
{
    RowsGrid g(6, 20, {0, 1, 0, 0, 1, 1});
    int32_t row = -1, count = -1;
    EXPECT_TRUE(g.view.GetNthVisibleRow(1, 3, row, count));
    EXPECT_EQ(row, 4);
    EXPECT_EQ(count, 3);
    // Fewer shown rows than asked: the last one and how many.
    EXPECT_FALSE(g.view.GetNthVisibleRow(3, 5, row, count));
    EXPECT_EQ(row, 4);
    EXPECT_EQ(count, 2);
    for (int32_t start : {0, 7}) {
        EXPECT_FALSE(g.view.GetNthVisibleRow(start, 1, row, count));
        EXPECT_EQ(row, 0);
        EXPECT_EQ(count, 0);
    }

    struct Case {
        int32_t from;
        bool backwards, found;
        int32_t row;
    };
    const Case cases[] = {
        {2, false, true, 3}, {2, true, true, 1}, {5, false, false, 6}, {5, true, true, 4}, {0, false, false, -1},
    };
    for (const Case& c : cases) {
        int32_t found = -1;
        EXPECT_EQ(g.view.GetFirstVisibleRow(c.from, found, c.backwards), c.found) << c.from << c.backwards;
        EXPECT_EQ(found, c.row) << c.from << c.backwards;
    }
}

TEST(GridViewRows, RunsOfShownAndOfSelectableRows)
{
    // Rows 3 and 4 hidden, row 6 not selectable.
    RowsGrid g(8, 20, {0, 0, 1, 1, 0, 4, 0, 0});
    std::vector<int32_t> starts, ends;
    g.view.GetVisibleRowsRanges(1, 6, starts, ends);
    EXPECT_EQ(RunsOf(starts, ends), (Runs{{1, 2}, {5, 6}}));
    for (auto [from, to] : {std::pair{0, 3}, std::pair{4, 3}, std::pair{2, 9}}) {
        starts.clear();
        ends.clear();
        g.view.GetVisibleRowsRanges(from, to, starts, ends);
        EXPECT_TRUE(starts.empty()) << from << "-" << to;
    }

    struct Case {
        bool onlyVisible;
        Runs runs;
    };
    for (const Case& c : {Case{true, {{1, 2}, {5, 5}, {7, 8}}}, Case{false, {{1, 5}, {7, 8}}}}) {
        starts.clear();
        ends.clear();
        g.view.GetSelectableRowsRanges(1, 8, starts, ends, c.onlyVisible);
        EXPECT_EQ(RunsOf(starts, ends), c.runs) << c.onlyVisible;
    }
    starts.clear();
    g.view.GetSelectableRowsRanges(1, 9, starts, ends, true);
    EXPECT_TRUE(starts.empty());
}

TEST(GridViewRows, DisplayableRowsCountTheCutRowAndLeaveOutTheStrips)
{
    RowsGrid g(30, 20);
    g.view.SetHasColHeaders(true);
    g.view.ShowColHeaders(true);
    g.view.SetHeadersDynamicHeight(20, kGridHeight_Pixels);
    struct Case {
        double viewHeight;
        bool footers;
        int32_t rows;
    };
    const Case cases[] = {
        {100, false, 5},   // 80 pixels of rows
        {110, false, 5},   // 90: four whole, one cut
        {100, true, 4},    // a 20-pixel footer takes 60 left
        {20, false, 0},    // the header takes everything
    };
    for (const Case& c : cases) {
        g.view.SetHasColFooters(c.footers);
        g.view.ShowColFooters(c.footers);
        g.view.SetFootersDynamicHeight(20, kGridHeight_Pixels);
        g.view.SetRowsWindow(0, c.viewHeight);
        EXPECT_EQ(g.view.GetDisplayableRowsCount(), c.rows) << c.viewHeight << c.footers;
    }
}

TEST(GridViewRows, ACellIsIndentedByThirtyPixelsAStep)
{
    RowsGrid g(3, 20);
    EXPECT_EQ(g.view.GetCellLeft(1, 1), 60);
    EXPECT_EQ(g.view.GetCellWidth(1, 1), 40);
    EXPECT_EQ(g.view.GetCellLeft(2, 1), 100);
    EXPECT_EQ(g.view.GetCellWidth(2, 1), 80);
    EXPECT_EQ(g.view.GetCellLeft(9, 1), 0);
}
