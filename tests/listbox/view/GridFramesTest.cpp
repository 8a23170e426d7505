// The grid view's frames: the factories' classes by type, the cells laid
// out from the grid's own columns and row heights, the resizing modes run
// when the view's layout resizes the user frame, row-wise scroll units
// over rows of different heights, column width sums, the header strip's
// list header scrolling with the cells, and the corner gadget above the
// vertical scroll bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/detail/VGridScrolledView.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VListHeader.h"

using namespace gridtest;
using ovak::VRect;

namespace {

struct FramesGrid {
    ArrayController controller;
    VGridModel model{&controller};
    VGridView view{&controller, &model};

    explicit FramesGrid(const std::vector<int16_t>& inWidths, int32_t inRows = 0)
    {
        model.SetGridView(&view);
        for (int16_t w : inWidths) {
            view.InsertColumns(view.GetColumnCount() + 1, 1);
            view.GetColumn(view.GetColumnCount())->SetWidth(w);
        }
        view.SetRowCount(inRows);
    }
    VGridScrolledView* User() const { return dynamic_cast<VGridScrolledView*>(view.GetUserFrame(1)); }
};

}   // namespace

TEST(GridFrames, TheFactoriesMakeTheGridsFramesByType)
{
    FramesGrid g({100, 150});
    ASSERT_TRUE(g.view.AreFramesMade());
    ASSERT_NE(g.User(), nullptr);
    EXPECT_EQ(g.User()->GetGridView(), &g.view);
    EXPECT_NE(dynamic_cast<VGridScrolledView*>(g.view.GetUserFrame(0)), nullptr);
    EXPECT_EQ(g.view.GetFrame(ovak::kCellFrame_ForeColHeader), g.view.GetColHeaderStrip(0));
    EXPECT_EQ(g.view.GetFrame(ovak::kCellFrame_ColHeader), g.view.GetColHeaderStrip(1));
    for (int32_t type : {ovak::kCellFrame_ColFooter, ovak::kCellFrame_ForeColFooter})
        EXPECT_NE(dynamic_cast<VColFooterScrolledView*>(g.view.GetFrame(type)), nullptr) << type;
    // The strips still hold an item per column and the filler's.
    EXPECT_EQ(g.view.GetColHeaderStrip(1)->GetListHeader()->GetItemCount(), 3u);
}

TEST(GridFrames, TheCellsAreLaidOutFromTheGridsColumnsAndRowHeights)
{
    FramesGrid g({100, 150, 60}, 4);
    g.view.SetLockedColumnCount(1);
    g.view.GetColumn(3)->SetHidden(true);
    g.view.SetUserFrameSize(400, 200);
    // The locked group holds column 1; the hidden column takes no room.
    EXPECT_EQ(g.view.GetUserFrame(0)->GetBounds().width, 100);
    EXPECT_EQ(g.User()->GetBounds().x, 100);
    // Column 2, the last shown, reaches the right edge (mode 1).
    EXPECT_EQ(g.view.GetGroupWidth(1), 300);
    EXPECT_EQ(g.view.FindCol(10, 0), 0);
    EXPECT_EQ(g.view.FindCol(10, 1), 1);
    // Row tops come from the row heights (view rows from 0).
    ASSERT_TRUE(g.model.GetRowsHeights()->SetDataRowHeight(1, 35, false));
    const std::pair<double, int32_t> rows[] = {{0, 0}, {20, 1}, {54, 1}, {55, 2}, {94, 3}, {95, -1}};
    for (const auto& [y, row] : rows)
        EXPECT_EQ(g.view.FindRow(y), row) << y;
    EXPECT_EQ(g.User()->GetRowTop(2), 55);
    EXPECT_EQ(g.view.GetCVRowHeight(1), 35);
}

TEST(GridFrames, ResizingTheViewRunsTheResizingModesThroughTheUserFrame)
{
    // Mode 1: frame 500 wide, columns 100 and 150: the last one reaches the edge.
    FramesGrid g({100, 150});
    g.view.SetUserFrameSize(500, 100);
    EXPECT_EQ(g.view.GetColumn(2)->GetWidth(), 400);
    EXPECT_EQ(g.view.GetBounds().width, 500);
    // The view resized by its owner: the user frame's new size extends again.
    g.view.ResizeBy(100, 0);
    EXPECT_EQ(g.view.GetColumn(2)->GetWidth(), 500);
    int32_t column = 0;
    int16_t width = 0, current = 0;
    g.view.GetExtendedColumnInfo(column, width, current);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(width, 150);
    // Inserting a column first gives the extended column its width back.
    g.view.InsertColumns(1, 1);
    EXPECT_EQ(g.view.GetColumn(3)->GetWidth(), 150);

    // Mode 2 on a runtime list box: a growing view shares its gap.
    FramesGrid p({50, 50});
    for (int32_t c : {1, 2}) {
        p.view.GetColumn(c)->SetMinWidth(10);
        p.view.GetColumn(c)->SetMaxWidth(70);
    }
    p.view.SetUserFrameSize(100, 100);
    p.view.SetColumnResizing(kColumnResizing_Proportional);
    p.view.ResizeBy(60, 0);
    // Each column up to its maximum, the rest to the filler.
    EXPECT_EQ(p.view.GetColumn(1)->GetWidth(), 70);
    EXPECT_EQ(p.view.GetColumn(2)->GetWidth(), 70);
    EXPECT_EQ(p.view.GetFakeColumn()->GetWidth(), 20);
    // Shrinking eats the filler, then the first column.
    p.view.ResizeBy(-40, 0);
    EXPECT_EQ(p.view.GetFakeColumn()->GetWidth(), 0);
    EXPECT_EQ(p.view.GetColumn(1)->GetWidth(), 50);
    EXPECT_EQ(p.view.GetColumn(2)->GetWidth(), 70);
}

TEST(GridFrames, ScrollUnitsFollowRowsOfDifferentHeights)
{
    FramesGrid g({100}, 5);
    ASSERT_TRUE(g.model.GetRowsHeights()->SetDataRowHeight(1, 35, false));
    // Tops 0, 20, 55, 75, 95; bottom 115.
    struct Case {
        int32_t units;
        double y;
        std::pair<double, double> result;
    };
    const Case cases[] = {
        {1, 10, {20, 10}},     // the height left of the top row
        {1, 20, {55, 35}},     // a whole taller row
        {2, 0, {55, 55}},      // two rows down
        {9, 60, {115, 55}},    // at most the last row
        {-1, 55, {20, -35}},   // back to the row above
        {-1, 60, {55, -5}},    // back to the top of the row shown
        {-9, 60, {0, -60}},    // at least the first row
        {1, 200, {20, 20}},    // no row there: units of the default height
    };
    g.view.SetDefaultRowHeight(20);
    for (const Case& c : cases)
        EXPECT_EQ(g.User()->GetScrollUnitHeight(c.units, c.y), c.result) << c.units << " from " << c.y;
    g.view.SetScrollAdjustedToRows(false);
    EXPECT_EQ(g.User()->GetScrollUnitHeight(2, 10), (std::pair<double, double>{40, 40}));
}

TEST(GridFrames, ColumnWidthSumsAndVisibleWidths)
{
    FramesGrid g({100, 150, 60});
    g.view.GetColumn(2)->SetHidden(true);
    g.view.GetFakeColumn()->SetWidth(25);
    EXPECT_EQ(g.User()->_GetColumnsWidth(1, 3), 310);
    EXPECT_EQ(g.User()->_GetColumnsWidth(3, 2), 0);
    const std::pair<int32_t, double> visible[] = {{1, 100}, {2, 0}, {3, 60}, {4, 25}, {5, 0}, {0, 0}};
    for (const auto& [column, width] : visible)
        EXPECT_EQ(g.User()->_GetColumnVisibleWidth(column), width) << column;
}

TEST(GridFrames, TheHeaderStripsListHeaderScrollsWithTheCells)
{
    FramesGrid g({200, 200}, 3);
    g.view.SetUserFrameSize(150, 100);
    VColHeaderScrolledView* strip = g.view.GetColHeaderStrip(1);
    ovak::VListHeader* header = strip->GetListHeader();
    EXPECT_EQ(header->GetBounds().width, strip->GetVirtualSize().x);
    EXPECT_EQ(header->GetBounds().height, strip->GetBounds().height);
    g.view.ScrollCellsTo(80, 0);
    EXPECT_EQ(strip->GetVirtualPos().x, 80);
    EXPECT_EQ(header->GetBounds().x, -80);
}

TEST(GridFrames, TheCornerGadgetSitsAboveTheVerticalBarWhileHeadersShow)
{
    FramesGrid g({100}, 3);
    g.view.SetUserFrameSize(200, 100);
    EXPECT_EQ(g.view.GetVScrollBarForeView(), nullptr);   // bars hidden: none
    g.view.SetVScrollBarsMode(kGridScrollBar_Shown, false, false);
    auto* gadget = dynamic_cast<VGridRightGadget*>(g.view.GetVScrollBarForeView());
    ASSERT_NE(gadget, nullptr);
    EXPECT_TRUE(g.view.IsHeadersHeightDirty());
    EXPECT_EQ(gadget->GetBounds(), (VRect{200 - 15, 0, 15, g.view.GetHeaderBandHeight()}));
    ovak::VRecordingGraphicContext context;
    gadget->DrawSelf(context, ovak::VRegion(gadget->GetLocalBounds()));
    const std::string log = context.GetLog();
    EXPECT_NE(log.find("fill"), std::string::npos) << log;
    EXPECT_EQ(log.find("text"), std::string::npos) << log;   // no title
    g.view.ShowColHeaders(false);
    EXPECT_EQ(g.view.GetVScrollBarForeView(), nullptr);
    g.view.ShowColHeaders(true);
    EXPECT_NE(dynamic_cast<VGridRightGadget*>(g.view.GetVScrollBarForeView()), nullptr);
}
