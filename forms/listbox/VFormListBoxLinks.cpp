// Linked array list boxes: the list boxes of one link group show the
// group's smallest row count with its tallest rows, start at its smallest
// scroll position and scroll and show rows together through the form's
// link manager.
#include <algorithm>
#include <cmath>

#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/VFOLinkManager.h"
#include "listbox/VGridView.h"

using namespace ovak;

void VFormListBox::GetLinkedParameters(LbLinkedParameters& outParameters) const
{
    if (!fView)
        return;
    // The rows the arrays give, whatever the group showed last.
    outParameters.fRowCount = IsHierarchical() ? GetGridRowCount() : GetUncachedDataRowCount();
    outParameters.fRowHeight = fView->GetRowsDynamicHeight(kGridHeight_Pixels);
    outParameters.fVerticalPosition = _RowsOffset(1, std::max(1, fTopRow));
}

void VFormListBox::SetLinkedParameters(const LbLinkedParameters& inParameters)
{
    if (!fView)
        return;
    fLinkedRowCount = inParameters.fRowCount;
    if (fLinkedRowCount >= 0 && !IsHierarchical() && fDataRowCount > fLinkedRowCount) {
        fDataRowCount = fLinkedRowCount;
        fView->SetRowCount(fDataRowCount);
    }
    fView->SetRowsDynamicMinHeight(inParameters.fRowHeight);
    if (inParameters.fVerticalPosition >= 0)
        _ScrollToTopRow(_DataRowAtOffset(inParameters.fVerticalPosition));
    RequestInval(false);
}

void VFormListBox::_ScrollToTopRow(int32_t inRow) { fTopRow = std::clamp(inRow, 1, _LastTopRow()); }

void VFormListBox::ScrollLinked(EScrollUnit inUnit, int32_t inHorizontal, int32_t inVertical)
{
    (void)inHorizontal;   // the rows never scroll sideways
    if (!fView || inVertical == 0)
        return;
    int32_t rows = inVertical;
    if (inUnit == kScrollUnit_Pixel)
        rows = _DataRowAtOffset(_RowsOffset(1, std::max(1, fTopRow)) + inVertical) - fTopRow;
    else if (inUnit == kScrollUnit_Page)
        rows = inVertical * GetVisibleRowCount();
    const int32_t before = fTopRow;
    _ScrollToTopRow(fTopRow + rows);
    if (fTopRow != before)
        RequestInval(false);
}

int32_t VFormListBox::NotifyRowsHeightChanged()
{
    if (fLinkManager != nullptr)
        fRowsHeightPending = true;
    return kGridCtl_Done;
}

void VFormListBox::SetElem0Linked(int32_t inPosition)
{
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (VGridDataArray* array = GetColumnArray(c); array != nullptr && array->GetCurrentPos() != inPosition)
            array->SetCurrentPos(inPosition, true);
}
