// Proportional column resizing: a growing frame gives its gap to the
// resizable columns from the right up to their maxima and the rest to the
// filler; a shrinking one eats the filler, then the first column down to
// its minimum before the second. The form editor's grids keep their widths.
#include <gtest/gtest.h>

#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VGridModel.h"
#include "platform/core/VJSONValue.h"
#include "listbox/VGridView.h"

using namespace gridtest;

namespace {

struct Col {
    int16_t width, min, max;
    bool resizable;
};

struct Grid {
    ArrayController controller;
    VGridModel model{&controller};
    VGridView view{&controller, &model};

    explicit Grid(const std::vector<Col>& inColumns, double inFrameWidth)
    {
        for (const Col& c : inColumns) {
            view.InsertColumns(view.GetColumnCount() + 1, 1);
            VGridColumn* column = view.GetColumn(view.GetColumnCount());
            column->SetMinWidth(c.min);
            column->SetMaxWidth(c.max);
            column->SetWidth(c.width);
            column->SetResizable(c.resizable);
        }
        // The frame's first size is not a change to share.
        view.SetUserFrameSize(inFrameWidth, 100);
        view.SetColumnResizing(kColumnResizing_Proportional);
        view.UpdateFakeColumnWidth();
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int32_t i = 1; i <= view.GetColumnListCount(); ++i)
            widths.push_back(view.GetColumn(i)->GetWidth());
        return widths;   // the filler last
    }
};

TEST(ProportionalResizing, WidthChangesReachTheColumns)
{
    struct Case {
        const char* what;
        std::vector<Col> columns;
        double start, end;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"start: the filler takes the room", {{50, 10, 100, true}, {50, 10, 100, true}}, 160, 160, {50, 50, 60}},
        {"growing: from the right, each up to its maximum",
         {{50, 10, 100, true}, {50, 10, 70, true}},
         100,
         160,
         {90, 70, 0}},
        {"a gap beyond every maximum leaves the rest to the filler",
         {{50, 10, 60, true}, {50, 10, 60, true}},
         100,
         200,
         {60, 60, 80}},
        {"columns not resizable keep their widths", {{50, 10, 100, false}, {50, 10, 100, true}}, 100, 130, {50, 80, 0}},
        {"shrinking eats the filler first", {{50, 10, 100, true}, {50, 10, 100, true}}, 160, 130, {50, 50, 30}},
        {"then the first column down to its minimum before the second",
         {{50, 30, 100, true}, {50, 10, 100, true}},
         120,
         70,
         {30, 40, 0}},
        {"columns wider than the view hide the filler",
         {{80, 80, 100, true}, {80, 80, 100, true}},
         100,
         100,
         {80, 80, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid grid(c.columns, c.start);
        grid.view.SetUserFrameSize(c.end, 100);
        EXPECT_EQ(grid.Widths(), c.widths);
        VGridColumn* filler = grid.view.GetColumn(grid.view.GetColumnCount() + 1);
        EXPECT_EQ(filler->IsLayoutVisible(), filler->GetWidth() > 0);
    }
}

TEST(ProportionalResizing, OnlyAtRunTimeAndInModeTwo)
{
    // The default mode leaves the filler empty and hidden (its last column
    // reaches the edge instead).
    Grid legacy({{50, 10, 100, true}}, 100);
    legacy.view.SetColumnResizing(kColumnResizing_Legacy);
    legacy.view.SetUserFrameSize(300, 100);
    EXPECT_EQ(legacy.Widths(), (std::vector<int>{300, 0}));

    // A grid without columns has a filler of width 0 until it has room.
    VGridView empty(nullptr, nullptr);
    EXPECT_EQ(empty.GetColumn(1)->GetWidth(), 0);
    EXPECT_FALSE(empty.GetColumn(1)->IsLayoutVisible());

    // Without a run-time controller the columns keep their widths; the
    // filler still takes the room.
    VGridView editor(nullptr, nullptr);
    editor.InsertColumns(1, 1);
    editor.GetColumn(1)->SetWidth(50);
    editor.SetColumnResizing(kColumnResizing_Proportional);
    editor.SetUserFrameSize(100, 100);
    editor.SetUserFrameSize(200, 100);
    EXPECT_EQ(editor.GetColumn(1)->GetWidth(), 50);
    EXPECT_EQ(editor.GetColumn(2)->GetWidth(), 150);
}

TEST(LegacyResizing, TheLastVisibleColumnReachesTheRightEdge)
{
    // Columns of 100 and 150 in a frame of 500: the last becomes 400, and
    // the saved bag and the geometry keep its own width.
    Grid grid({{100, 10, 200, true}, {150, 10, 200, true}}, 500);
    grid.view.SetColumnResizing(kColumnResizing_Legacy);
    EXPECT_EQ(grid.Widths(), (std::vector<int>{100, 400, 0}));
    int32_t column = 0;
    int16_t width = 0, current = 0;
    grid.view.GetExtendedColumnInfo(column, width, current);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(current, 400);
    ovak::VJSONObject geometry;
    grid.view.CollectGeometry(geometry);
    ovak::VJSONValue list = geometry.GetProperty(ovak::VString("lb_columns"));
    ASSERT_TRUE(list.IsArray());
    EXPECT_EQ(list.GetArray()->GetAt(1).GetObject()->GetProperty(ovak::VString("lb_colWidth")).GetNumber(), 150);

    // A wider frame: undone, then widened to the new edge.
    grid.view.SetUserFrameSize(600, 100);
    EXPECT_EQ(grid.Widths(), (std::vector<int>{100, 500, 0}));
    // A width the user sets is what the column goes back to.
    (void)grid.view.SetColumnWidth(2, 180, false, false);
    grid.view.GetExtendedColumnInfo(column, width, current);
    EXPECT_EQ(width, 180);
    EXPECT_EQ(current, 500);
    // Inserting a column first gives the column its own width back.
    grid.view.InsertColumns(1, 1);
    grid.view.GetExtendedColumnInfo(column, width, current);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(grid.view.GetColumn(3)->GetWidth(), 180);
    // Mode 2 undoes the widening; a last column wider than the room is kept.
    grid.view.SetUserFrameSize(200, 100);
    grid.view.SetColumnResizing(kColumnResizing_Proportional);
    EXPECT_EQ(grid.view.GetColumn(3)->GetWidth(), 180);
    grid.view.GetExtendedColumnInfo(column, width, current);
    EXPECT_EQ(column, -1);
}

}   // namespace
