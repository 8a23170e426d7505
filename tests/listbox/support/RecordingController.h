// A list box controller for the grid tests: every painting and event
// operation keeps the interface's default answer (2, not handled); it
// counts the cell measurements the grid asks for and answers them from a
// table of heights, and it makes the long integer arrays an array list box
// would create in its form's context, over cells it owns.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "listbox/VFormGrid.h"
#include "listbox/VGridModel.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

namespace gridtest {

using Cell = champvar_template<256>;

// Language arrays owned by the test, with their data sources.
class ArrayStore {
public:
    ~ArrayStore()
    {
        for (Cell& cell : fCells)
            DisposeCV(&cell);
    }
    // A new data source (the caller owns its count) on an undefined cell.
    VDataSource* NewSource()
    {
        fCells.emplace_back();
        std::memset(&fCells.back(), 0, sizeof(Cell));
        fCells.back().fKind = CV_Undefined;
        return new VDataSource_value(&fCells.back(), true, kDSOpt_Convert);
    }
    // A long integer array of the values, element i + 1 holding value i.
    VDataSource* NewLongArray(const std::vector<int32_t>& inValues)
    {
        VDataSource* source = NewSource();
        VDataSource_array array(source);
        EXPECT_EQ(array.ResizeForKind(int32_t(inValues.size()), CV_Long, 0, false), kDS_OK);
        for (size_t i = 0; i < inValues.size(); ++i)
            EXPECT_EQ(array.SetLong(int32_t(i + 1), inValues[i]), kDS_OK);
        EXPECT_EQ(array.Flush(), kDS_OK);
        return source;
    }

private:
    std::deque<Cell> fCells;
};

inline std::vector<int32_t> Longs(VDataSource* inSource)
{
    VDataSource_array array(inSource);
    std::vector<int32_t> values;
    for (int32_t i = 1; i <= array.GetCount(); ++i) {
        int32_t v = 0;
        EXPECT_EQ(array.GetLong(i, v), kDS_OK);
        values.push_back(v);
    }
    return values;
}

template <class Base>
class Recording : public Base {
public:
    using R = IGridViewController::Region;
    using F = IGridViewController::Frame;
    using Rect = IGridViewController::Rect;
    using S = IGridViewController::Scrolled;
    using M = IGridViewController::Mouse;
    using P = IGridViewController::Point;

    int32_t DoPaintCellBackground(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintCellContent(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintColHeaderBackground(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintColHeaderContent(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintColFooterBackground(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintColFooterContent(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintForeColHeader(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintForeColFooter(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintRowHeaderBackground(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintRowHeaderContent(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoMouseDownInCell(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInColHeader(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInRowHeader(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInColFooter(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInForeColFooter(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t AllowsMultistyle(bool&) override { return 2; }
    int32_t DoFrameMessage(const ovak::VFrameMessage&) override { return 2; }
    int32_t GetVisibleGridViewRect(Rect& outRect) override
    {
        outRect = fVisibleRect;
        return 0;
    }
    int32_t DoInsertColumns(int32_t, int32_t) override { return 2; }
    int32_t DoRemoveColumns(int32_t, int32_t) override { return 2; }
    int32_t DoMoveColumns(int32_t, int32_t) override { return 2; }
    int32_t ResolveStringResource(const ovak::VString&, ovak::VString&) const override { return 2; }
    int32_t GetStyleInfo(const VGridFont&, ovak::VString&, double&, int32_t&) override { return 2; }
    int32_t GetControllerDatabase(ovak::V8ZDatabase*&) override { return 2; }
    int32_t SetTransparentBack(bool) override { return 2; }
    int32_t DrawUpdateRegion() override { return 2; }
    int32_t InvalRegion() override { return 2; }
    VGridModel* GetGridModel() const override { return fModel; }
    void SetGridModel(VGridModel* inModel) override { fModel = inModel; }

    // The measured height of a cell: from the table, 0 when it has none.
    int32_t GetCellBestSize(int32_t inColumn, int32_t inRow, Rect& ioRect) const override
    {
        ++fMeasures;
        fLastMeasuredRow = inRow;
        ioRect.height = fHeightOf ? fHeightOf(inColumn, inRow, ioRect.width) : 0;
        return 0;
    }
    VDataSource* CreateDynamicDataSourceVariable(uint8_t inType, bool) override
    {
        fCreatedType = inType;
        if (!fCanCreateArrays)
            return nullptr;
        fCreated = fArrays.NewSource();
        return fCreated;
    }

    std::function<double(int32_t, int32_t, double)> fHeightOf;
    mutable int32_t fMeasures = 0;
    mutable int32_t fLastMeasuredRow = 0;
    bool fCanCreateArrays = true;
    uint8_t fCreatedType = 0;
    VDataSource* fCreated = nullptr;
    Rect fVisibleRect;
    ArrayStore fArrays;
    VGridModel* fModel = nullptr;
};

using ArrayController = Recording<VFormGrid_Array>;
using SelectionController = Recording<VFormGrid_Field>;

}  // namespace gridtest
