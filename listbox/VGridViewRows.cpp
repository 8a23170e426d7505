// The grid view's rows: which are shown, enabled and selectable, their
// heights and tops, the rows a scroll position shows and the runs of shown
// or selectable rows. The list box lays its rows out and pages, scrolls and
// selects through these answers.
#include <algorithm>
#include <cmath>
#include <memory>

#include "listbox/VGridCellValue.h"
#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONObjectValue.h"

namespace {

// A strip or row height in pixels, 20 when it gives none.
double PixelsOr20(const VGridDynamicHeight& inHeight)
{
    // Zero and negative heights both count as none, so the result is always positive.
    const int32_t height = inHeight.GetValue(kGridHeight_Pixels);
    return height > 0 ? height : 20;
}

}   // namespace

const ovak::VJSONObject* VGridView::MetaObjectOf(const VGridCellValue* inValue)
{
    if (inValue == nullptr)
        return nullptr;
    if (inValue->IsObject())
        return inValue->GetJSONObject();
    // A scalar holding an object.
    if (const auto* object = dynamic_cast<const ovak::VJSONObjectValue*>(inValue->GetVValue()))
        return object->GetObject();
    return nullptr;
}

// Looks in two places: the control bits of the row's array value, then the meta information. A set
// bit settles it, but a clear bit or an unreadable value still leaves the decision to the meta
// object.
bool VGridView::IsRowFlagged(int32_t inRow, int32_t inControlBit, const char* inMetaKey) const
{
    if (inRow < 1)
        return false;
    int32_t control = 0;
    if (const auto* array = dynamic_cast<const VGridDataArray*>(GetExtraProperties());
        array != nullptr && array->GetRowLongValue(inRow, control) && (control & inControlBit) != 0)
        return true;
    const VGridData* metaData = GetDataStyle(kGridStyle_MetaInfo);
    if (metaData == nullptr)
        return false;
    // The cell is owned here and has to live until the property is read, because meta was obtained
    // from it.
    std::unique_ptr<VGridCellValue> cell(metaData->GetRowValue(inRow, 0));
    const ovak::VJSONObject* meta = MetaObjectOf(cell.get());
    ovak::VJSONValue value;
    return meta != nullptr && meta->GetProperty(ovak::VString(inMetaKey), value) && value.IsTrue();
}

bool VGridView::IsRowShown(int32_t inRow) const
{
    // Rows past the last one count as shown, as do all rows of a hierarchical list or a view
    // without a model.
    if (fHierarchical || inRow > fRowCount || fModel == nullptr)
        return true;
    return fModel->IsRowVisible(inRow);
}

bool VGridView::IsVariableHeightMode() const
{
    // A true answer guarantees both a model and its row heights; GetRowHeight, GetRowTop and
    // GetRowAt use them without checking again.
    if (fModel == nullptr || fHierarchical || !fModel->HasArrayController())
        return false;
    const VGridRowsHeights* heights = fModel->GetRowsHeights();
    return heights != nullptr && heights->IsVariable();
}

// Never below 1, which GetRowAt needs because it divides by this height.
int32_t VGridView::GetDefaultRowHeight() const { return std::max(int32_t(PixelsOr20(fRowsHeight)), fRowsMinHeight); }

int16_t VGridView::GetRowHeight(int32_t inRow) const
{
    if (IsVariableHeightMode()) {
        const VGridRowsHeights* heights = fModel->GetRowsHeights();
        // Row 0 or below asks for the default height, as GetDisplayableRowsCount does.
        if (inRow <= 0)
            return int16_t(std::clamp(heights->GetDefaultPixels(), 0, 32767));
        // The empty rows under the last always take room, so that the
        // rows filling the view come to an end.
        const int32_t height = heights->GetDataRowHeight(inRow - 1, true);
        return int16_t(std::clamp(height, inRow > fRowCount ? 1 : 0, 32767));
    }
    if (inRow > 0 && !IsRowShown(inRow))
        return 0;
    return int16_t(std::min(GetDefaultRowHeight(), 32767));
}

double VGridView::GetRowTop(int32_t inRow) const
{
    if (inRow <= 1)
        return 0;
    if (IsVariableHeightMode())
        return double(fModel->GetRowsHeights()->GetDataRowTop(inRow - 1));
    const double height = GetDefaultRowHeight();
    // Without an array behind the rows, none is tested for being hidden and the top is a plain
    // product.
    if (fHierarchical || dynamic_cast<const VGridDataArray*>(GetExtraProperties()) == nullptr)
        return double(inRow - 1) * height;
    int32_t shown = 0;
    // Counts the shown rows above, so the cost grows with the row number. At a height of 20 with
    // rows 2 and 3 hidden, row 5 has rows 1 and 4 above it and its top is 40.
    for (int32_t row = 1; row < inRow; ++row)
        if (IsRowShown(row))
            ++shown;
    return shown * height;
}

int32_t VGridView::GetRowAt(double inY) const
{
    const double y = std::max(0.0, inY);
    if (IsVariableHeightMode()) {
        const VGridRowsHeights* heights = fModel->GetRowsHeights();
        // The position leads to a row of the view, then to its data row counted from 0, and the 1
        // added returns to the view's numbering.
        return heights->GetRowDataIndex(heights->FindViewRow(y).first) + 1;
    }
    // The n-th shown row, n counted from 1 by whole default heights; past
    // the shown rows the empty rows go on at the default height.
    const auto n = int32_t(std::floor(y / GetDefaultRowHeight())) + 1;
    if (fHierarchical || dynamic_cast<const VGridDataArray*>(GetExtraProperties()) == nullptr)
        return n;
    int32_t row = 0, count = 0;
    if (GetNthVisibleRow(1, n, row, count))
        return row;
    // A failed search still leaves the number of shown rows in count. With 10 rows of which 8 are
    // shown, asking for the 9th gives row 11, the first empty one.
    return fRowCount + (n - count);
}

void VGridView::SetRowsWindow(double inScroll, double inViewHeight)
{
    fScrollY = std::max(0.0, inScroll);
    fViewHeight = std::max(0.0, inViewHeight);
    // Must follow the new view height, from which the rows' area is worked out.
    fFrameHeight = GetRowsAreaHeight();
}

double VGridView::GetHeaderStripHeight() const
{
    return HasColHeaders() && IsColHeadersShown() ? PixelsOr20(fHeadersHeight) : 0;
}

double VGridView::GetFooterStripHeight() const
{
    return HasColFooters() && IsColFootersShown() ? PixelsOr20(fFootersHeight) : 0;
}

double VGridView::GetRowsAreaHeight() const
{
    return std::max(0.0, fViewHeight - GetHeaderStripHeight() - GetFooterStripHeight());
}

int32_t VGridView::GetTopRow(bool inPartial) const
{
    if (fRowCount < 1)
        return 0;
    int32_t row = GetRowAt(fScrollY);
    // With rows of 20 and a scroll position of 30, row 2 starts at 20 and is cut, so row 3 is the
    // first whole one.
    if (!inPartial && GetRowTop(row) < fScrollY) {
        // Cut at the top: the next shown row.
        int32_t next = row;
        row = GetFirstVisibleRow(row + 1, next, false) ? next : row + 1;
    }
    // When no shown row follows, the clamp keeps the answer within the existing rows.
    return std::clamp(row, 1, fRowCount);
}

int32_t VGridView::GetBottomRow(bool inPartial) const
{
    if (fRowCount < 1)
        return 0;
    const double bottom = fScrollY + GetRowsAreaHeight();
    if (bottom <= fScrollY)
        return GetTopRow(true);
    // The row holding the last pixel shown; whole when its bottom is
    // reached, else (without inPartial) the shown row before it.
    int32_t row = GetRowAt(bottom - 1);
    // With an area of 90 instead, row 5 ends at 100 and is cut, so the answer without inPartial is
    // row 4.
    if (!inPartial && row <= fRowCount && GetRowTop(row) + GetRowHeight(row) > bottom) {
        int32_t before = row;
        row = GetFirstVisibleRow(row - 1, before, true) ? before : row - 1;
    }
    // The lower limit is the top row, so the bottom row never comes before it, even when one tall
    // row is cut at both ends.
    return std::clamp(row, std::max(1, std::min(GetTopRow(true), fRowCount)), fRowCount);
}

bool VGridView::GetFirstVisibleRow(int32_t inRow, int32_t& outFound, bool inBackwards) const
{
    const int32_t step = inBackwards ? -1 : 1;
    for (int32_t row = inRow; row >= 1 && row <= fRowCount; row += step) {
        // Written for each row tried, also when the search fails, so callers may use it only after
        // a true result.
        outFound = row;
        if (IsRowShown(row))
            return true;
    }
    return false;
}

bool VGridView::GetNthVisibleRow(int32_t inStart, int32_t inN, int32_t& outRow, int32_t& outCount) const
{
    outRow = 0;
    outCount = 0;
    if (!IsValidRow(inStart))
        return false;
    for (int32_t row = inStart; row <= fRowCount && outCount < inN; ++row) {
        if (IsRowShown(row)) {
            outRow = row;
            ++outCount;
        }
    }
    // On failure outRow holds the last shown row found and outCount how many there were. An inN of
    // 0 succeeds with outRow 0.
    return outCount == inN;
}

void VGridView::GetVisibleRowsRanges(int32_t inFrom, int32_t inTo, std::vector<int32_t>& outStarts,
                                     std::vector<int32_t>& outEnds) const
{
    if (inFrom < 1 || inFrom > inTo || inTo > fRowCount)
        return;
    for (int32_t row = inFrom; row <= inTo;) {
        if (!IsRowShown(row)) {
            ++row;
            continue;
        }
        int32_t end = row;
        while (end + 1 <= inTo && IsRowShown(end + 1))
            ++end;
        // Runs are appended and the vectors are not cleared first. For rows 1 to 6 with row 3
        // hidden, the starts are 1 and 4 and the ends 2 and 6.
        outStarts.push_back(row);
        outEnds.push_back(end);
        row = end + 1;
    }
}

void VGridView::GetSelectableRowsRanges(int32_t inFrom, int32_t inTo, std::vector<int32_t>& outStarts,
                                        std::vector<int32_t>& outEnds, bool inOnlyVisible) const
{
    // A start after the end passes this check, but the loop then does not run and nothing is
    // added.
    if (!IsValidRow(inFrom) || !IsValidRow(inTo))
        return;
    auto takes = [&](int32_t inRow) { return IsRowSelectable(inRow) && (!inOnlyVisible || IsRowShown(inRow)); };
    for (int32_t row = inFrom; row <= inTo;) {
        if (!takes(row)) {
            ++row;
            continue;
        }
        int32_t end = row;
        while (end + 1 <= inTo && takes(end + 1))
            ++end;
        outStarts.push_back(row);
        outEnds.push_back(end);
        row = end + 1;
    }
}

int32_t VGridView::GetDisplayableRowsCount() const
{
    // No horizontal scroll bar takes room from the rows: the list box
    // scrolls sideways without one.
    const double height = GetRowsAreaHeight();
    const int32_t row = GetRowHeight(0);
    if (height < 1 || row < 1)
        return 0;
    // The extra row allows for one cut by the edge: an area of 100 with rows of 20 gives 6.
    return int32_t(height / row) + 1;
}

double VGridView::GetCellLeft(int32_t inColumn, int32_t inRow) const
{
    if (!IsValidColumn(inColumn))
        return 0;
    int32_t steps = 0;
    // Only an unhandled call resets the steps; after any other result the controller's number is
    // used.
    if (fController != nullptr && fController->GetCellHOffset(inColumn, inRow, steps) == kGridCtl_NotHandled)
        steps = 0;
    return GetColumnLeftInGroup(inColumn - 1) + double(std::max(0, steps)) * kIndentStep;
}

double VGridView::GetCellWidth(int32_t inColumn, int32_t inRow) const
{
    const VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr || !IsValidColumn(inColumn))
        return 0;
    int32_t steps = 0;
    if (fController != nullptr && fController->GetCellHOffset(inColumn, inRow, steps) == kGridCtl_NotHandled)
        steps = 0;
    // The indent that moves the cell's left edge in GetCellLeft is taken off its width here, so
    // the right edge stays in place. Both must treat negative steps as 0, and an indent wider than
    // the column leaves a width of 0.
    return std::max(0.0, GetCVColumnWidth(inColumn - 1) - double(std::max(0, steps)) * kIndentStep);
}
