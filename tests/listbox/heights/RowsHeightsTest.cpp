// Row heights of the grid: fixed heights, lines and pixels, a bound heights
// array, heights set by a method, hidden rows, ghost rows below the last
// row, row operations and the automatic limits in the list box's bag.
#include <gtest/gtest.h>

#include "../support/RecordingController.h"
#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"

using namespace gridtest;
using ovak::VValueBag;

namespace {

struct Grid {
    ArrayController fController;
    VGridModel fModel{&fController};
    VGridView fView{&fController, &fModel};

    explicit Grid(int32_t inRows, double inLineHeight = 15, double inSpacing = 4)
    {
        fView.SetRowCount(inRows);
        fView.GetRowsDynamicHeightObject().SetLineHeight(inLineHeight, inSpacing);
        fModel.SetGridView(&fView);
    }
    VGridRowsHeights& H() { return *fModel.GetRowsHeights(); }
    std::vector<int32_t> Tops(int32_t inRows)
    {
        std::vector<int32_t> tops;
        for (int32_t r = 0; r < inRows; ++r)
            tops.push_back(H().GetDataRowTop(r));
        return tops;
    }
};

const VValueBag* Only(const VValueBag& inBag, const char* inName)
{
    const ovak::VBagArray* list = inBag.GetElements(VValueBag::StKey(inName));
    return list != nullptr && list->GetCount() == 1 ? list->GetNth(1) : nullptr;
}

}  // namespace

TEST(GridRowsHeights, NewModelIsFixedAtTwentyPixels)
{
    ArrayController controller;
    VGridModel model(&controller);
    VGridRowsHeights& h = *model.GetRowsHeights();
    EXPECT_FALSE(h.IsVariable());
    EXPECT_EQ(h.GetDefaultHeight(), 20);
    EXPECT_EQ(h.GetDefaultUnit(), kGridHeight_Pixels);
    EXPECT_EQ(h.GetMinAutoRowHeight(kGridHeight_Lines), 1);
    EXPECT_EQ(h.GetMaxAutoRowHeight(kGridHeight_Lines), 1600);
    EXPECT_EQ(h.GetMinAutoRowHeight(kGridHeight_Pixels), 19);   // L 15, S 4
    EXPECT_EQ(h.GetMaxAutoRowHeight(kGridHeight_Pixels), 30400);
    EXPECT_EQ(h.GetMinAutoRowHeight(EGridHeightUnit(3)), 0);

    Grid g(10);
    EXPECT_EQ(g.H().GetDataRowTop(5), 100);
    EXPECT_EQ(g.H().GetBestHeight(), 200);
    EXPECT_EQ(g.H().FindDataRow(99.5), 4);
    EXPECT_EQ(g.H().FindViewRow(-3).first, 0);
    EXPECT_EQ(g.H().GetDataRowHeight(3, true), 20);
}

TEST(GridRowsHeights, LinesAndPixels)
{
    struct Case {
        int32_t lines, pixels;
    };
    for (Case c : {Case{1, 19}, Case{2, 38}, Case{3, 57}})
        EXPECT_EQ(VGridRowsHeights::LinesToPixels(c.lines, 15, 4), c.pixels) << c.lines;
    for (Case c : {Case{2, 38}, Case{1, 37}, Case{1, 19}, Case{0, 18}, Case{3, 57}})
        EXPECT_EQ(VGridRowsHeights::PixelsToLines(c.pixels, 15, 4), c.lines) << c.pixels;

    Grid g(4);
    g.H().SetLineProperties(2, 15, 4, kGridHeight_Lines);
    EXPECT_EQ(g.H().GetDefaultPixels(), 38);
    EXPECT_EQ(g.Tops(3), (std::vector<int32_t>{0, 38, 76}));
    EXPECT_EQ(g.H().GetBestHeight(), 152);

    g.H().SetMinAutoRowHeightUnit(kGridHeight_Pixels);   // 1 line becomes 19 pixels
    EXPECT_EQ(g.H().GetMinAutoRowHeight(kGridHeight_Pixels), 19);
    g.H().SetMaxAutoRowHeight(37, kGridHeight_Pixels);
    g.H().SetMaxAutoRowHeightUnit(kGridHeight_Lines);
    EXPECT_EQ(g.H().GetMaxAutoRowHeight(kGridHeight_Lines), 1);
}

TEST(GridRowsHeights, BoundHeightsArray)
{
    Grid g(4);
    g.H().SetLineProperties(1, 15, 4, kGridHeight_Lines);
    VDataSource* source = g.fController.fArrays.NewLongArray({0, 3, 0, 2});
    g.fModel.SetRowsHeightsArray(source);
    source->Release();
    ASSERT_TRUE(g.H().IsVariable());
    ASSERT_TRUE(g.H().HasArray());
    // 0 is the default (one line, 19 pixels); 3 lines are 57 pixels.
    EXPECT_EQ(g.H().GetDataRowHeight(0, true), 19);
    EXPECT_EQ(g.H().GetDataRowHeight(1, true), 57);
    EXPECT_EQ(g.H().GetDataRowHeight(0, false), 0);   // the stored value as it is
    EXPECT_EQ(g.Tops(4), (std::vector<int32_t>{0, 19, 76, 95}));
    EXPECT_EQ(g.H().GetBestHeight(), 133);
    EXPECT_EQ(g.H().FindDataRow(75), 1);
    EXPECT_EQ(g.H().FindDataRow(76), 2);
    EXPECT_EQ(g.H().FindViewRow(80.5), (std::pair<int32_t, double>{2, 4.5}));

    // A method's height goes into the array, in the default unit.
    EXPECT_TRUE(g.H().SetDataRowHeight(2, 2, false));
    EXPECT_EQ(Longs(g.H().GetDataArray()->GetDataSource(0)), (std::vector<int32_t>{0, 3, 2, 2}));
    EXPECT_EQ(g.H().GetDataRowTop(3), 19 + 57 + 38);
    EXPECT_FALSE(g.H().SetDataRowHeight(2, 2, false));

    // Rows inserted, removed and moved change the array and the tops together.
    g.fView.SetRowCount(5);
    g.H().Insert(0, 1, nullptr);   // a new first row of the default height
    EXPECT_EQ(Longs(g.H().GetDataArray()->GetDataSource(0)), (std::vector<int32_t>{0, 0, 3, 2, 2}));
    EXPECT_EQ(g.H().GetViewRowTop(2), 38);
    g.H().Move(3, 1, nullptr);   // the 3-line row to the top
    EXPECT_EQ(Longs(g.H().GetDataArray()->GetDataSource(0)), (std::vector<int32_t>{3, 0, 0, 2, 2}));
    EXPECT_EQ(g.H().GetViewRowTop(1), 57);
    g.fView.SetRowCount(3);
    g.H().Remove(2, 2, nullptr);
    EXPECT_EQ(Longs(g.H().GetDataArray()->GetDataSource(0)), (std::vector<int32_t>{3, 2, 2}));
    EXPECT_EQ(g.H().GetBestHeight(), 57 + 38 + 38);

    // Unbinding returns to fixed heights (nothing is automatic).
    g.fModel.SetRowsHeightsArray(static_cast<VDataSource*>(nullptr));
    EXPECT_FALSE(g.H().IsVariable());
    EXPECT_EQ(g.H().GetBestHeight(), 3 * 19);
}

TEST(GridRowsHeights, MethodHeightCreatesALongIntegerArray)
{
    Grid g(6);
    EXPECT_TRUE(g.H().SetDataRowHeight(2, 45, false));
    EXPECT_EQ(g.fController.fCreatedType, 16);
    ASSERT_NE(g.H().GetDataArray(), nullptr);
    EXPECT_EQ(g.H().GetDataArray()->GetDataSource(0), g.fController.fCreated);
    EXPECT_EQ(Longs(g.fController.fCreated), (std::vector<int32_t>{0, 0, 45, 0, 0, 0}));
    EXPECT_EQ(g.Tops(5), (std::vector<int32_t>{0, 20, 40, 85, 105}));

    // Without a context for arrays the height still shows.
    Grid bare(4);
    bare.fController.fCanCreateArrays = false;
    EXPECT_TRUE(bare.H().SetDataRowHeight(1, 50, false));
    EXPECT_EQ(bare.H().GetDataArray(), nullptr);
    EXPECT_EQ(bare.Tops(4), (std::vector<int32_t>{0, 20, 70, 90}));

    // Setting a selection list box's row height does not ask for an array.
    SelectionController selection;
    VGridModel model(&selection);
    VGridView view(&selection, &model);
    view.SetRowCount(3);
    model.SetGridView(&view);
    EXPECT_TRUE(model.GetRowsHeights()->SetDataRowHeight(0, 30, false));
    EXPECT_EQ(selection.fCreatedType, 0);
    EXPECT_EQ(model.GetRowsHeights()->GetBestHeight(), 70);
}

TEST(GridRowsHeights, HiddenRowsAndTheIndexMapping)
{
    Grid g(4);
    VDataSource* extra = g.fController.fArrays.NewLongArray({0, 3, 2, 1});
    VGridDataArray* data = VGridData::CreateGridDataArray(extra);
    extra->Release();
    g.fView.SetExtraProperties(data);
    data->Release();
    struct Case {
        int32_t row;
        bool visible;
    };
    for (Case c : {Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false}, Case{5, true}})
        EXPECT_EQ(g.fModel.IsRowVisible(c.row), c.visible) << c.row;

    EXPECT_TRUE(g.H().SetDataRowHeight(2, 30, false));
    // Data rows 0 and 2 show, as view rows 0 and 1; a hidden row maps to the
    // view row of the next visible one; rows past the end map one to one.
    struct Map {
        int32_t from, to;
    };
    for (Map m : {Map{0, 0}, Map{1, 1}, Map{2, 1}, Map{3, 2}, Map{4, 2}, Map{6, 4}})
        EXPECT_EQ(g.H().GetRowViewIndex(m.from), m.to) << m.from;
    for (Map m : {Map{0, 0}, Map{1, 2}, Map{2, 4}, Map{3, 5}})
        EXPECT_EQ(g.H().GetRowDataIndex(m.from), m.to) << m.from;
    EXPECT_EQ(g.H().GetBestHeight(), 50);
    EXPECT_EQ(g.H().GetDataRowTop(2), 20);
    EXPECT_EQ(g.H().FindDataRow(25), 2);
}

TEST(GridRowsHeights, GhostRowsFollowTheLastRow)
{
    Grid g(3);
    ASSERT_TRUE(g.H().SetDataRowHeight(1, 35, false));   // 20 + 35 + 20 = 75
    EXPECT_EQ(g.H().GetNbGhostRows(60), (std::pair<int32_t, int32_t>{0, 20}));
    EXPECT_EQ(g.H().GetNbGhostRows(75 + 41).first, 2);
    // The tops of ghost rows and the row search agree on where each starts.
    for (int32_t v = 3; v < 8; ++v) {
        int32_t top = g.H().GetViewRowTop(v);
        EXPECT_EQ(top, 75 + (v - 3) * 20) << v;
        EXPECT_EQ(g.H().FindViewRow(top).first, v) << v;
        EXPECT_EQ(g.H().FindViewRow(top + 19.5).first, v) << v;
    }
}

TEST(GridRowsHeights, AutomaticLimitsInTheBag)
{
    ArrayController controller;
    VGridModel model(&controller);
    VGridRowsHeights& h = *model.GetRowsHeights();
    VValueBag bag;
    ovak::VString kind;
    ASSERT_EQ(h.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.EqualToString(ovak::VString("rowsHeights"), true));
    const VValueBag* min = Only(bag, "automaticMin");
    const VValueBag* max = Only(bag, "automaticMax");
    ASSERT_NE(min, nullptr);
    ASSERT_NE(max, nullptr);
    int32_t v = 0;
    EXPECT_TRUE(min->GetLong(GridBagKeys::dh_unit, v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(min->AttributeExists(GridBagKeys::dh_line));   // 1 is the default
    EXPECT_TRUE(max->GetLong(GridBagKeys::dh_line, v));
    EXPECT_EQ(v, 1600);

    h.SetMinAutoRowHeight(30, kGridHeight_Pixels);
    VValueBag pixels;
    ASSERT_EQ(h.SaveToBag(pixels, kind), ovak::VE_OK);
    min = Only(pixels, "automaticMin");
    ASSERT_NE(min, nullptr);
    EXPECT_FALSE(min->AttributeExists(GridBagKeys::dh_unit));
    EXPECT_TRUE(min->GetLong(GridBagKeys::dh_pixel, v));
    EXPECT_EQ(v, 30);
    EXPECT_TRUE(min->GetLong(GridBagKeys::dh_height, v));
    EXPECT_EQ(v, 30);

    // Loaded into a new grid, then saved again: the same limits.
    VGridModel other(&controller);
    ASSERT_EQ(other.GetRowsHeights()->LoadFromBag(pixels), ovak::VE_OK);
    EXPECT_EQ(other.GetRowsHeights()->GetMinAutoRowHeight(kGridHeight_Pixels), 30);
    EXPECT_EQ(other.GetRowsHeights()->GetMaxAutoRowHeight(kGridHeight_Lines), 1600);

    // A bag without limits gives 20 pixels; an unknown unit keeps the
    // value; of repeated elements the first counts.
    VValueBag odd;
    auto add = [&](const char* inName, int32_t inUnit, int32_t inPixels, int32_t inLines) {
        auto* e = new VValueBag();
        EXPECT_TRUE(e->SetLong(GridBagKeys::dh_unit, inUnit));
        EXPECT_TRUE(e->SetLong(GridBagKeys::dh_pixel, inPixels));
        EXPECT_TRUE(e->SetLong(GridBagKeys::dh_line, inLines));
        EXPECT_TRUE(odd.AddElement(VValueBag::StKey(inName), e));
        e->Release();
    };
    add("automaticMax", 7, 99, 99);
    add("automaticMax", 1, 500, 0);
    VGridModel third(&controller);
    ASSERT_EQ(third.GetRowsHeights()->LoadFromBag(odd), ovak::VE_OK);
    EXPECT_EQ(third.GetRowsHeights()->GetMinAutoRowHeight(kGridHeight_Pixels), 20);
    EXPECT_EQ(third.GetRowsHeights()->GetMaxAutoRowHeight(kGridHeight_Lines), 1600);
}

TEST(GridColumnModel, BagAndModelDefaults)
{
    ArrayController controller;
    VGridModel model(&controller);
    VGridColumnModel* column = model.AddColumnModel();
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->GetAutomaticRowHeight());
    column->SetAutomaticRowHeight(true);
    VValueBag bag;
    ovak::VString kind;
    ASSERT_EQ(column->SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.EqualToString(ovak::VString("column_model"), true));
    bool flag = false;
    EXPECT_TRUE(bag.GetBool(GridBagKeys::automatic_row_height, flag));
    EXPECT_TRUE(flag);
    VGridColumnModel loaded;
    loaded.SetAutomaticRowHeight(true);
    ASSERT_EQ(loaded.LoadFromBag(VValueBag()), ovak::VE_OK);
    EXPECT_FALSE(loaded.GetAutomaticRowHeight());

    // Highlight mode on: touching the data cache does nothing; off: the
    // controller is told.
    SelectionController selection;
    VGridModel listing(&selection);
    listing.TouchDataCache();
    EXPECT_EQ(selection.GetDataCacheTouches(), 0);
    listing.GetPropertiesList()->SetHighlightMode(false);
    listing.TouchDataCache();
    EXPECT_EQ(selection.GetDataCacheTouches(), 1);
    EXPECT_TRUE(listing.GetPropertiesList()->GetBoolProperty(kGridProp_HideSystemHighlight));
    EXPECT_STREQ(VGridModel::sDefaultFooterName, "Footer");
}
