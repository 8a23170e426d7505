// VGridView: the grid view of a list box as its model and row heights
// reach it: the row count of its cell view, its column list (the columns,
// then the filler entry), the rows' dynamic height with the font's line
// metrics, the geometry and scroll position of its user frame, the extra
// properties of its rows, and the notice that row heights changed.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "listbox/VGridColumn.h"
#include "listbox/VGridDynamicHeight.h"
#include "toolbox/VRefPtr.h"

class IGridViewController;
class VGridData;
class VGridModel;

class VGridView {
public:
    VGridView(IGridViewController* inController, VGridModel* inModel);
    ~VGridView();
    VGridView(const VGridView&) = delete;
    VGridView& operator=(const VGridView&) = delete;

    IGridViewController* GetController() const { return fController; }
    VGridModel* GetGridModel() const { return fModel; }

    int32_t GetRowCount() const { return fRowCount; }
    void SetRowCount(int32_t inCount) { fRowCount = inCount < 0 ? 0 : inCount; }

    // The column list: every column, then the filler entry.
    int32_t GetColumnListCount() const { return int32_t(fColumns.size()); }
    // The columns without the filler.
    int32_t GetColumnCount() const { return int32_t(fColumns.size()) - 1; }
    // 1-based; null outside the list (the filler is column count + 1).
    VGridColumn* GetColumn(int32_t inColumn) const;
    // Inserts columns before the 1-based position, each with a new column
    // model of the grid model.
    void InsertColumns(int32_t inColumn, int32_t inCount);
    void RemoveColumns(int32_t inColumn, int32_t inCount);

    VGridDynamicHeight& GetRowsDynamicHeightObject() { return fRowsHeight; }
    EGridHeightUnit GetRowsDynamicHeightUnit() const { return fRowsHeight.GetUnit(); }
    int32_t GetRowsDynamicHeight(EGridHeightUnit inUnit) const { return fRowsHeight.GetValue(inUnit); }
    double GetLineHeight() const { return fRowsHeight.GetLineHeight(); }
    double GetLineSpacing() const { return fRowsHeight.GetLineSpacing(); }
    // Takes the rows' height from the font's line metrics.
    void UpdateDynamicHeights() { fDynamicHeightsDone = true; }
    bool DynamicHeightsDone() const { return fDynamicHeightsDone; }

    // The user frame: its size and its vertical scroll position.
    double GetUserFrameWidth() const { return fFrameWidth; }
    double GetUserFrameHeight() const { return fFrameHeight; }
    double GetVerticalScroll() const { return fScrollY; }
    void SetUserFrameSize(double inWidth, double inHeight)
    {
        fFrameWidth = inWidth;
        fFrameHeight = inHeight;
    }
    void SetVerticalScroll(double inY) { fScrollY = inY; }

    VGridData* GetExtraProperties() const { return fExtraProperties.Get(); }
    void SetExtraProperties(VGridData* inData);

    bool IsHierarchical() const { return fHierarchical; }
    void SetHierarchical(bool inOn) { fHierarchical = inOn; }

    // The heights of one row (-1: every row) changed: the layout must be
    // computed again. Counted, for the views and tests that follow.
    void DoRowsHeightChanged(int32_t inRow);
    int32_t GetRowsHeightChangedCount() const { return fRowsHeightChanged; }
    // A column's width changed: the columns must be laid out again.
    // Counted as the row heights' notice is.
    void DoColsWidthChanged(int32_t inRedrawMode);
    int32_t GetColsWidthChangedCount() const { return fColsWidthChanged; }

private:
    IGridViewController* fController;
    VGridModel* fModel;
    int32_t fRowCount = 0;
    std::vector<std::unique_ptr<VGridColumn>> fColumns;
    VGridDynamicHeight fRowsHeight;
    bool fDynamicHeightsDone = false;
    double fFrameWidth = 0;
    double fFrameHeight = 0;
    double fScrollY = 0;
    ovak::VRefPtr<VGridData> fExtraProperties;
    bool fHierarchical = false;
    int32_t fRowsHeightChanged = 0;
    int32_t fColsWidthChanged = 0;
};
