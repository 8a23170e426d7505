// Where a press on a column border lands (the column it resizes), and the
// selection operations on arrays of booleans: the grid's own arrays and
// language arrays, with the "changed" answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace gridtest;

namespace {

// Three columns of 50, 60 and 70 points.
struct InputGrid {
    ArrayController controller;
    VGridModel model{&controller};
    VGridView view{&controller, &model};
    InputGrid()
    {
        for (int16_t width : {50, 60, 70}) {
            view.InsertColumns(view.GetColumnCount() + 1, 1);
            view.GetColumn(view.GetColumnCount())->SetWidth(width);
        }
    }
};

std::vector<bool> Bools(VDataSource* inSource)
{
    VDataSource_array array(inSource);
    std::vector<bool> values;
    for (int32_t i = 1; i <= array.GetCount(); ++i) {
        bool v = false;
        EXPECT_EQ(array.GetBool(i, v), kDS_OK);
        values.push_back(v);
    }
    return values;
}

}   // namespace

TEST(GridViewInput, APressOnAColumnBorderFindsTheColumnToResize)
{
    struct Case {
        double x;
        bool hideSecond;
        bool checkResizable;
        int32_t expected;   // 0: none
    } cases[] = {
        {178, false, false, 3},   // 2 left of column 3's right edge (180)
        {112, false, false, 2},   // 2 right of column 3's left edge: column 2
        {52, true, false, 1},     // column 2 hidden: column 3 starts at 50, the nearest shown is 1
        {2, false, false, 0},     // 2 right of the first column's left edge: nothing
        {80, false, false, 0},    // inside column 2, far from its edges
        {48, false, true, 0},     // column 1 is not resizable
        {400, false, false, 0},   // right of every column
    };
    for (const Case& c : cases) {
        InputGrid grid;
        grid.view.GetColumn(2)->SetHidden(c.hideSecond);
        grid.view.GetColumn(1)->SetResizable(false);
        int32_t column = -7;
        EXPECT_EQ(grid.view.ResizeColumn(c.x, c.checkResizable, &column), c.expected != 0) << c.x;
        EXPECT_EQ(column, c.expected != 0 ? c.expected : -7) << c.x;
    }
}

TEST(GridViewInput, SelectingRunsOfBooleans)
{
    using B = std::vector<bool>;
    // The grid's own arrays: the range from 1 when it starts below.
    B items(10, true);
    bool changed = false;
    VGridView::SelectItems(&items, 0, 5, kCellSel_Replace, &changed);
    EXPECT_EQ(items, (B{true, true, true, true, true, false, false, false, false, false}));
    EXPECT_TRUE(changed);
    VGridView::SelectItems(&items, 3, 100, kCellSel_Add, &changed);
    EXPECT_EQ(VGridView::GetSelectedItemsCount(&items), 10);
    VGridView::SelectItems(&items, 1, 2, kCellSel_Add, &changed);
    EXPECT_FALSE(changed) << "nothing changed";
    VGridView::DeSelectAllItems(&items, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(VGridView::GetSelectedItemsCount(&items), 0);
    VGridView::SelectItems(nullptr, 1, 2, kCellSel_Add, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(VGridView::GetSelectedItemsCount(nullptr), 0);

    // A language array: a first item of 0 stands for the whole array.
    ArrayStore store;
    std::unique_ptr<VDataSource> source(store.NewSource());
    {
        VDataSource_array array(source.get());
        ASSERT_EQ(array.ResizeForKind(10, CV_Bool, 0, false), kDS_OK);
        ASSERT_EQ(array.Flush(), kDS_OK);
    }
    VDataSource_array array(source.get());
    VGridView::SelectItems(array, 0, 5, kCellSel_Replace, &changed);
    EXPECT_EQ(Bools(source.get()), B(10, true));
    EXPECT_TRUE(changed);
    VGridView::SelectItems(array, 4, 2, kCellSel_Remove, &changed);
    EXPECT_EQ(Bools(source.get()), (B{true, true, true, false, false, true, true, true, true, true}));
    EXPECT_EQ(VGridView::GetSelectedItemsCount(array), 8);
    VGridView::SelectItems(array, 9, 5, kCellSel_Replace, &changed);
    EXPECT_EQ(Bools(source.get()), (B{false, false, false, false, false, false, false, false, true, true}));
    VGridView::SelectItems(array, 9, 2, kCellSel_Add, &changed);
    EXPECT_FALSE(changed);
    VGridView::DeSelectAllItems(array, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(VGridView::GetSelectedItemsCount(array), 0);

    // Only arrays of booleans are selections.
    std::unique_ptr<VDataSource> longs(store.NewLongArray({1, 0, 1}));
    VDataSource_array other(longs.get());
    VGridView::SelectItems(other, 0, 3, kCellSel_Add, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Longs(longs.get()), (std::vector<int32_t>{1, 0, 1}));
}

namespace {

// Takes the deferred scrolls; answers a cells area when it has one.
class ScrollLog : public ArrayController {
public:
    int32_t ScrollAsync(ovak::EScrollUnit inUnit, double inH, double inV) override
    {
        fScrolls.push_back(std::to_string(int(inUnit)) + ":" + std::to_string(int(inH)) + "," +
                           std::to_string(int(inV)));
        return 0;
    }
    int32_t GetAutoScrollArea(Rect& outArea) const override
    {
        if (fArea.IsEmpty())
            return 2;
        outArea = fArea;
        return 0;
    }
    std::vector<std::string> fScrolls;
    ovak::VRect fArea;
};

}   // namespace

// The grid's automatic scrolling: 100 ms (6 ticks) before the first step,
// the step table by speed, the cells of both groups as bounds, and the
// amounts handed to the controller in whole pixels.
TEST(GridViewInput, AutomaticScrollingTakesTheGridsTableAndDefersTheScroll)
{
    ScrollLog controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    EXPECT_EQ(view.GetAutoScrollDelay(), 6u);
    EXPECT_EQ(VGridView::GetAutoScrollStepTable(), (std::vector<double>{0, 2, 4, 8, 16, 32, 32, 48, 64}));
    EXPECT_EQ(view.GetAutoScrollSpeedSteps(), VGridView::GetAutoScrollStepTable());
    EXPECT_EQ(view.GetAutoScrollMaxSpeed(), ovak::IScrollable::kDefaultMaxSpeed);
    // Without an area of the controller: the scrolling cells widened to the
    // left by the locked ones.
    view.SetBounds(ovak::VRect{0, 0, 300, 200});
    view.SetCVLockedColumnCount(1);
    view.LayoutFrames();
    const ovak::VRect user = view.GetUserFrame(1)->GetBounds(), locked = view.GetUserFrame(0)->GetBounds();
    EXPECT_EQ(view.GetAutoScrollBounds(),
              (ovak::VRect{user.x - locked.width, user.y, user.width + locked.width, user.height}));
    controller.fArea = ovak::VRect{10, 30, 200, 100};
    EXPECT_EQ(view.GetAutoScrollBounds(), controller.fArea);
    // Below the area: nothing for 5 ticks, then 2 pixels down, in pixels.
    EXPECT_FALSE(view.AutoScroll({50, 140}, 100));
    EXPECT_FALSE(view.AutoScroll({50, 140}, 105));
    EXPECT_TRUE(view.AutoScroll({50, 140}, 106));
    EXPECT_EQ(controller.fScrolls, (std::vector<std::string>{"0:0,2"}));
    EXPECT_EQ(view.DoAutoScrollBy(-3.7, 0.4), (ovak::VPoint{-3, 0}));
    EXPECT_EQ(controller.fScrolls.back(), "0:-3,0");
}
