// The automatic row heights: a window of measured rows around the visible
// part of the list. Rows far from it are dropped, rows that come near are
// measured through the controller, and a changed column measures the
// window again.
#include <algorithm>

#include "listbox/IGridViewController.h"
#include "listbox/VFormGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"

VGridRowsHeights* VGridAutomaticRowsHeightsCache::RowsHeights() const
{
    return fModel != nullptr ? fModel->GetRowsHeights() : nullptr;
}

// Rows count from 1 here and from 0 in the heights object, so row 1 asks for index 0. Asked for
// the row after the window's last, it gives the window's bottom edge.
int32_t VGridAutomaticRowsHeightsCache::RowTop(int32_t inRow) const
{
    VGridRowsHeights* heights = RowsHeights();
    return heights != nullptr ? heights->GetDataRowTop(inRow - 1) : 0;
}

// Writes each column's measured height into ioHeights, where index 0 is column 1, and answers the
// tallest within the limits. With limits 20 and 60, heights 0, 18 and 75 give 60, and 0, 12 and 15
// give 20. A non-empty ioHeights needs a model, which the public update calls check first.
int32_t VGridAutomaticRowsHeightsCache::_EvalAutomaticRowHeight(std::vector<int32_t>& ioHeights, int32_t inRow,
                                                                int32_t inMin, int32_t inMax)
{
    VGridRowsHeights* heights = RowsHeights();
    int32_t fallback = heights != nullptr ? heights->GetDefaultPixels() : 20;
    int32_t h = 0;
    if (ioHeights.empty()) {
        h = fallback;
    } else {
        VGridView* view = fModel->GetGridView();
        IGridViewController* controller = fModel->GetController();
        bool arrays = dynamic_cast<VFormGrid_Array*>(controller) != nullptr;
        for (size_t i = 0; i < ioHeights.size(); ++i) {
            VGridColumn* column = view != nullptr ? view->GetColumn(int32_t(i) + 1) : nullptr;
            VGridColumnModel* model = column != nullptr ? column->GetColumnModel() : nullptr;
            // Zeroed first so that a column now hidden or no longer automatic does not keep its
            // old height.
            ioHeights[i] = 0;
            if (column == nullptr || column->IsHidden() || model == nullptr || !model->GetAutomaticRowHeight() ||
                !arrays)
                continue;
            ovak::VRect rect{0, 0, double(column->GetWidth()), 0};
            (void)controller->GetCellBestSize(int32_t(i) + 1, inRow, rect);   // unanswered: the height stays 0
            ioHeights[i] = int32_t(rect.height);
            h = std::max(h, ioHeights[i]);
        }
        if (h == 0)
            h = fallback;
    }
    // The minimum wins when it exceeds the maximum.
    return inMin < h ? std::min(h, inMax) : inMin;
}

void VGridAutomaticRowsHeightsCache::_UpdateColumnsToSynchronizeRowsHeight()
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    if (view != nullptr) {
        for (int32_t c = 1; c < view->GetColumnListCount(); ++c) {
            VGridColumn* column = view->GetColumn(c);
            if (column->NeedsRowHeightUpdate() || fAllColumns) {
                // The mark moves from the column into the set, which keeps it until _Synchronize
                // runs, so an update without a visible frame loses none.
                fColumnsToMeasure.insert(c);
                column->SetNeedsRowHeightUpdate(false);
            }
        }
    }
    fAllColumns = false;
}

void VGridAutomaticRowsHeightsCache::UpdateRowsHeights()
{
    if (fModel == nullptr)
        return;
    VGridView* view = fModel->GetGridView();
    if (fModel->IsAutomaticRowHeight()) {
        if (!fStarted && view != nullptr) {
            view->UpdateDynamicHeights();
            fStarted = true;
        }
        _UpdateColumnsToSynchronizeRowsHeight();
        if (view != nullptr && view->GetUserFrameWidth() > 0 && view->GetUserFrameHeight() > 0) {
            auto top = int32_t(view->GetVerticalScroll());
            (void)UpdateRowsHeights(top, top + int32_t(view->GetUserFrameHeight()));   // tells the view itself
        }
        return;
    }
    // Automatic mode is off here. An empty window leaves nothing to undo; otherwise the measured
    // rows go, the heights object leaves the mode and the view is told.
    if (IsEmpty())
        return;
    Clear();
    if (VGridRowsHeights* heights = RowsHeights())
        heights->ExitAutomaticMode();
    if (view != nullptr)
        view->DoRowsHeightChanged(-1);
}

bool VGridAutomaticRowsHeightsCache::UpdateRowsHeights(int32_t inTop, int32_t inBottom)
{
    if (fModel == nullptr || !fModel->IsAutomaticRowHeight())
        return false;
    VGridRowsHeights* heights = RowsHeights();
    VGridView* view = fModel->GetGridView();
    if (heights == nullptr || view == nullptr)
        return false;
    int32_t c = RowTop(fFirstRow);
    int32_t e = RowTop(fFirstRow + int32_t(fRows.size()));
    // Nothing to do when no column waits and the window holds every row or spans the whole band.
    if (fColumnsToMeasure.empty() &&
        (int32_t(fRows.size()) == view->GetRowCount() || (inTop >= c && inBottom < e)))
        return false;
    int32_t min = heights->GetMinAutoRowHeight(kGridHeight_Pixels);
    int32_t max = heights->GetMaxAutoRowHeight(kGridHeight_Pixels);
    // Keeps a margin of one band height on both sides: for 100 to 300, rows between -100 and 500
    // stay. Dropping comes first so that far rows are not measured again, and _Expand comes last
    // because it measures the rows it adds itself.
    _Reduce(2 * inTop - inBottom, 2 * inBottom - inTop);
    bool changed = _Synchronize(min, max);
    if (_Expand(inTop, inBottom, min, max))
        changed = true;
    if (changed)
        view->DoRowsHeightChanged(-1);
    return changed;
}

void VGridAutomaticRowsHeightsCache::UpdateRowsHeights(int32_t inRow, bool inForce)
{
    if (fModel == nullptr || !fModel->IsAutomaticRowHeight())
        return;
    // A row in the window is already measured, so inForce changes nothing for it.
    if (inRow >= fFirstRow && inRow < fFirstRow + int32_t(fRows.size()))
        return;
    VGridView* view = fModel->GetGridView();
    if (view == nullptr)
        return;
    // A row above the view, or a forced one, becomes the top of the band, and one below the view
    // its bottom. With scroll 500 and frame height 300, a row at 200 asks for 200 to 500 and one
    // at 900 for 600 to 900.
    int32_t t = RowTop(inRow);
    auto h = int32_t(view->GetUserFrameHeight());
    auto s = int32_t(view->GetVerticalScroll());
    if (inForce || t < s)
        (void)UpdateRowsHeights(t, t + h);   // tells the view itself
    else if (t >= s + h)
        (void)UpdateRowsHeights(t - h, t);
}

void VGridAutomaticRowsHeightsCache::_Reduce(int32_t inFrom, int32_t inTo)
{
    // The next row's top is this row's bottom, so a row that still reaches inFrom stays. Rows go
    // only at the two ends, which keeps the window without gaps.
    while (!fRows.empty() && RowTop(fFirstRow + 1) < inFrom) {
        fRows.pop_front();
        ++fFirstRow;
    }
    while (!fRows.empty() && RowTop(fFirstRow + int32_t(fRows.size()) - 1) > inTo)
        fRows.pop_back();
}

bool VGridAutomaticRowsHeightsCache::MeasureAndSet(std::vector<int32_t>& ioHeights, int32_t inRow, int32_t inMin,
                                                   int32_t inMax)
{
    int32_t h = _EvalAutomaticRowHeight(ioHeights, inRow, inMin, inMax);
    VGridRowsHeights* heights = RowsHeights();
    return heights != nullptr && heights->SetDataRowHeight(inRow - 1, h, true);
}

bool VGridAutomaticRowsHeightsCache::_Synchronize(int32_t inMin, int32_t inMax)
{
    bool changed = false;
    if (!fColumnsToMeasure.empty()) {
        int32_t row = fFirstRow;
        // One waiting column is enough to measure the whole row again, since its height is the
        // maximum over all the columns.
        for (auto& heights : fRows) {
            if (MeasureAndSet(heights, row, inMin, inMax))
                changed = true;
            ++row;
        }
    }
    fColumnsToMeasure.clear();
    return changed;
}

bool VGridAutomaticRowsHeightsCache::_Expand(int32_t inTop, int32_t inBottom, int32_t inMin, int32_t inMax)
{
    VGridView* view = fModel->GetGridView();
    VGridRowsHeights* heights = RowsHeights();
    if (view == nullptr || heights == nullptr)
        return false;
    size_t width = size_t(std::max(view->GetColumnListCount() - 1, 0));
    bool changed = false;
    // An empty window starts at the row found at inTop, turned into a number from 1, and the loops
    // grow it from there.
    if (fRows.empty())
        fFirstRow = heights->FindDataRow(inTop) + 1;
    while (RowTop(fFirstRow) > inTop && fFirstRow > 1) {
        fRows.emplace_front(width, 0);
        --fFirstRow;
        if (MeasureAndSet(fRows.front(), fFirstRow, inMin, inMax))
            changed = true;
    }
    int32_t rows = view->GetRowCount();
    // Each height set moves the tops of the rows after it, so rows are measured in order and
    // RowTop is asked again for each.
    for (int32_t row = fFirstRow + int32_t(fRows.size()); row <= rows && RowTop(row) <= inBottom; ++row) {
        fRows.emplace_back(width, 0);
        if (MeasureAndSet(fRows.back(), row, inMin, inMax))
            changed = true;
    }
    return changed;
}

void VGridAutomaticRowsHeightsCache::InsertColumn(int32_t inColumn, int32_t inCount)
{
    if (inCount > 0) {
        for (auto& heights : fRows) {
            // New slots hold 0 until measured and keep index and column number in step: 2 columns
            // inserted at column 3 turn 18, 20, 22 into 18, 20, 0, 0, 22.
            size_t at = std::min(size_t(std::max(inColumn - 1, 0)), heights.size());
            heights.insert(heights.begin() + std::ptrdiff_t(at), size_t(inCount), 0);
        }
    }
    fAllColumns = true;
}

void VGridAutomaticRowsHeightsCache::RemoveColumns(int32_t inColumn, int32_t inCount)
{
    if (fRows.empty())
        return;
    if (inColumn == 1 && size_t(std::max(inCount, 0)) >= fRows.front().size()) {
        fRows.clear();
    } else if (inCount > 0) {
        for (auto& heights : fRows) {
            // Both ends are clamped to the slots the row has: removing 2 columns at column 2 turns
            // 18, 20, 22, 24 into 18, 24.
            size_t from = std::min(size_t(std::max(inColumn - 1, 0)), heights.size());
            size_t to = std::min(from + size_t(inCount), heights.size());
            heights.erase(heights.begin() + std::ptrdiff_t(from), heights.begin() + std::ptrdiff_t(to));
        }
    }
    fAllColumns = true;
}
