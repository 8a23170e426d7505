// Column widths within their limits, and the sizer that follows a border
// drag: the minimum holds while the mouse is left of the minimum position,
// and the column grows again only once the mouse has passed it.
#include <gtest/gtest.h>

#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridColumnSizer.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"

using namespace gridtest;

namespace {

struct SizerGrid {
    ArrayController controller;
    VGridModel model{&controller};
    VGridView view{&controller, &model};

    // Columns of 100 (min 30, max 150), then 80 (no limits).
    SizerGrid()
    {
        view.InsertColumns(1, 2);
        view.GetColumn(1)->SetWidth(100);
        view.GetColumn(1)->SetMinWidth(30);
        view.GetColumn(1)->SetMaxWidth(150);
        view.GetColumn(2)->SetWidth(80);
        view.GetColumn(2)->SetMinWidth(-1);
        view.GetColumn(2)->SetMaxWidth(-1);
    }
};

}   // namespace

TEST(GridColumnWidths, WidthsStayWithinTheLimitsAndAnswerWhatWasAsked)
{
    SizerGrid grid;
    struct Case {
        int32_t column;
        int16_t asked, width;
    } cases[] = {{1, 10, 30}, {1, 200, 150}, {1, 90, 90}, {2, 3, 3}, {2, 5000, 5000}};
    for (const Case& c : cases) {
        EXPECT_EQ(grid.view.SetColumnWidth(c.column, c.asked, false, c.column == 2), c.asked);
        EXPECT_EQ(grid.view.GetColumn(c.column)->GetWidth(), c.width) << c.asked;
    }
    EXPECT_EQ(grid.view.GetColumn(2)->GetReferenceWidth(), 5000) << "set as the reference";
    EXPECT_NE(grid.view.GetColumn(1)->GetReferenceWidth(), 90);
    // Column 0: every column, each within its own limits.
    (void)grid.view.SetColumnWidth(0, 20, false, false);
    EXPECT_EQ(grid.view.GetColumn(1)->GetWidth(), 30);
    EXPECT_EQ(grid.view.GetColumn(2)->GetWidth(), 20);

    // The limits the sizer uses: no limit is 0 and 32000; column 1 of a
    // hierarchical grid needs 30 more for every level after the first.
    EXPECT_EQ(grid.view.GetColumnMinWidth(2), 0);
    EXPECT_EQ(grid.view.GetColumnMaxWidth(2), 32000);
    grid.view.GetColumn(1)->SetMinWidth(20);
    grid.view.SetHierarchical(true);
    grid.view.SetHierarchyLevelCount(3);
    EXPECT_EQ(grid.view.GetColumnMinWidth(1), 80);
    EXPECT_EQ(grid.view.GetColumnMinWidth(9), 0);
}

TEST(GridColumnWidths, TheFillerClosesTheColumnList)
{
    SizerGrid grid;
    VFakeColumn* filler = grid.view.GetFakeColumn();
    EXPECT_EQ(grid.view.GetColumn(3), filler);
    EXPECT_TRUE(grid.view.IsFakeColumn(3));
    EXPECT_FALSE(grid.view.IsValidColumn(3));
    EXPECT_EQ(filler->GetMinWidth(), 0);
    EXPECT_EQ(filler->GetMaxWidth(), 32767);
    EXPECT_TRUE(grid.view.IsFakeColumnHidden());
    EXPECT_EQ(grid.view.GetColumnPosition(grid.view.GetColumn(2)), 2);
    EXPECT_EQ(grid.view.GetColumnPosition(filler), 0);
    EXPECT_EQ(grid.view.GetAllColWidth(), 180);
    // Removing every column leaves the filler.
    grid.view.RemoveColumns(1, 2);
    EXPECT_EQ(grid.view.GetColumn(1), filler);
}

TEST(GridColumnSizer, TheWidthFollowsTheMouseBetweenTheLimitPositions)
{
    // Column 2 starts at 100 in the cells; the frame is scrolled by 10, so
    // its right border (width 80) is at 170 in the frame.
    SizerGrid grid;
    grid.view.SetHorizontalScroll(10);
    grid.view.GetColumn(2)->SetMinWidth(40);
    grid.view.GetColumn(2)->SetMaxWidth(120);
    VGridColumnSizer sizer(&grid.view, &grid.view, 170, grid.view.GetColumn(2), 2);
    sizer.DoStart();
    EXPECT_EQ(sizer.GetMinPosition(), 90 + 40);
    EXPECT_EQ(sizer.GetMaxPosition(), 90 + 120);

    struct Step {
        double mouse;
        bool changed;
        int16_t width;
    } steps[] = {
        {180, true, 90},    // right by 10
        {180, false, 90},   // no movement: nothing set
        {120, true, 40},    // left of the minimum position: the minimum
        {60, false, 40},    // further left: still the minimum, nothing set
        {125, false, 40},   // back, still left of the minimum position
        {135, true, 45},    // past it: the border is at the mouse
        {300, true, 120},   // right of the maximum position: the maximum
        {200, true, 110},   // back inside: the border at the mouse again
    };
    for (const Step& s : steps) {
        const int32_t notices = grid.view.GetColsWidthChangedCount();
        EXPECT_EQ(sizer.DoMove(s.mouse), s.changed) << s.mouse;
        EXPECT_EQ(sizer.GetWidth(), s.width) << s.mouse;
        EXPECT_EQ(grid.view.GetColumn(2)->GetWidth(), s.width) << s.mouse;
        EXPECT_EQ(grid.view.GetColsWidthChangedCount() - notices, s.changed ? 1 : 0) << s.mouse;
    }
}

TEST(GridColumnSizer, AColumnWithoutMaximumGrowsTo32000)
{
    SizerGrid grid;
    VGridColumnSizer sizer(&grid.view, &grid.view, 180, grid.view.GetColumn(2), 2);
    sizer.DoStart();
    EXPECT_EQ(sizer.GetMaxPosition(), 100 + 32000);
    EXPECT_TRUE(sizer.DoMove(180 + 40000));
    EXPECT_EQ(sizer.GetWidth(), 32000);
    EXPECT_EQ(grid.view.GetColumn(2)->GetWidth(), 32000);
}

TEST(GridColumnBlocks, InsertingAndRemovingKeepTheLockedAndFixedBlocks)
{
    struct Case {
        const char* what;
        int32_t columns, locked, fixed;
        bool insert;
        int32_t at, count;
        int32_t columnsAfter, lockedAfter, fixedAfter;
    } cases[] = {
        {"inserted inside the locked block", 3, 1, 0, true, 1, 1, 4, 2, 0},
        {"inserted after it", 3, 1, 0, true, 2, 1, 4, 1, 0},
        {"inside the fixed block", 3, 0, 2, true, 2, 2, 5, 0, 4},
        {"far beyond the count: appended", 2, 0, 0, true, 40, 1, 3, 0, 0},
        {"a removed locked column", 4, 2, 1, false, 1, 1, 3, 1, 0},
        {"-1 removes up to the last", 5, 1, 0, false, 2, -1, 1, 0, 0},
        {"removing every column", 3, 2, 0, false, 1, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SizerGrid grid;
        grid.view.RemoveColumns(1, -1);
        grid.view.InsertColumns(1, c.columns);
        grid.view.SetLockedColumnCount(c.locked);
        grid.view.SetFixedColumnCount(c.fixed);
        if (c.insert)
            grid.view.InsertColumns(c.at, c.count);
        else
            grid.view.RemoveColumns(c.at, c.count);
        EXPECT_EQ(grid.view.GetColumnCount(), c.columnsAfter) << c.what;
        EXPECT_EQ(grid.view.GetLockedColumnCount(), c.lockedAfter) << c.what;
        EXPECT_EQ(grid.view.GetFixedColumnCount(), c.fixedAfter) << c.what;
        EXPECT_EQ(grid.view.GetColumn(c.columnsAfter + 1), grid.view.GetFakeColumn()) << c.what;
    }

    // One column always scrolls; the locked frames follow the count.
    SizerGrid grid;
    grid.view.InsertColumns(3, 1);
    grid.view.SetLockedColumnCount(5);
    EXPECT_EQ(grid.view.GetLockedColumnCount(), 2);
    EXPECT_TRUE(grid.view.HasRowHeaders());
    grid.view.SetLockedColumnCount(-3);
    EXPECT_EQ(grid.view.GetLockedColumnCount(), 0);
    EXPECT_FALSE(grid.view.HasRowHeaders());
}

TEST(GridColumnBlocks, ColumnsMoveWithinTheirGroupBeyondTheFixedOnes)
{
    SizerGrid grid;
    grid.view.InsertColumns(3, 2);   // four columns
    struct Case {
        int32_t locked, fixed;
        bool hierarchical;
        int32_t from, to;
        bool can;
    } cases[] = {
        {0, 0, false, 1, 2, true},  {0, 0, false, 2, 2, false}, {0, 0, true, 1, 2, false},  {0, 0, true, 3, 2, true},
        {0, 1, false, 1, 2, false}, {0, 1, false, 2, 4, true},  {2, 0, false, 2, 3, false}, {2, 0, false, 1, 2, true},
    };
    for (const Case& c : cases) {
        grid.view.SetLockedColumnCount(c.locked);
        grid.view.SetFixedColumnCount(c.fixed);
        grid.view.SetHierarchical(c.hierarchical);
        EXPECT_EQ(grid.view.CanMoveColumn(c.from, c.to), c.can) << c.from << "->" << c.to;
    }
}
