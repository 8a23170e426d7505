// Scrolling and linked array list boxes. The rows scroll by whole rows,
// the columns right of the locked ones by pixels beneath them. The list
// boxes of one link group show the group's smallest row count with its
// tallest rows, start at its smallest scroll position and scroll and show
// rows together through the form's link manager.
#include <algorithm>
#include <cmath>

#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/detail/VFOLinkManager.h"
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

double VFormListBox::_LockedWidth() const
{
    const int32_t locked = fView ? fView->GetLockedColumnCount() : 0;
    double width = 0;
    for (int32_t c = 1; c <= std::min(locked, GetColumnCount()); ++c)
        if (!GetColumn(c)->IsHidden())
            width += GetColumn(c)->GetWidth();
    return width;
}

// The vertical bar takes its room from the scrolling columns.
double VFormListBox::_ScrollingViewWidth() const
{
    return std::max(0.0, GetViewRect(-1).width - _LockedWidth() - GetVerticalScrollBarRect().width);
}

double VFormListBox::_ColumnLeft(int32_t inColumn) const
{
    double x = GetViewRect(-1).x;
    for (int32_t c = 1; c < inColumn && c <= GetColumnCount(); ++c)
        if (!GetColumn(c)->IsHidden())
            x += GetColumn(c)->GetWidth();
    const int32_t locked = fView ? fView->GetLockedColumnCount() : 0;
    return inColumn > locked ? x - fScrollX : x;
}

double VFormListBox::_ToGridX(double inLocalX) const
{
    const double x = inLocalX - GetViewRect(-1).x;
    return x >= _LockedWidth() ? x + fScrollX : x;
}

double VFormListBox::_MaxHorizontalScroll() const
{
    // Up to the point where the last column's right edge meets the view's.
    const int32_t locked = fView ? fView->GetLockedColumnCount() : 0;
    double scrolling = 0;
    for (int32_t c = locked + 1; c <= GetColumnCount(); ++c)
        if (!GetColumn(c)->IsHidden())
            scrolling += GetColumn(c)->GetWidth();
    return std::max(0.0, scrolling - _ScrollingViewWidth());
}

bool VFormListBox::_ScrollHorizontally(double inPixels)
{
    if (!fView)
        return false;
    const double to = std::clamp(fScrollX + inPixels, 0.0, _MaxHorizontalScroll());
    if (to == fScrollX)
        return false;
    fScrollX = to;
    RequestInval(false);
    return true;
}

bool VFormListBox::ShowArea(double inLeft, double inRight, bool inToLeft)
{
    const double x = fScrollX, width = _ScrollingViewWidth();
    double amount = 0;
    if (inToLeft)
        amount = inLeft - x;
    else if (inRight > x + width)
        amount = inLeft < inRight - width ? inLeft - x : inRight - (x + width);
    else if (inLeft < x)
        amount = inLeft - x;
    return amount != 0 && _ScrollHorizontally(amount);
}

bool VFormListBox::ShowColumn(int32_t inColumn, bool inToLeft)
{
    if (!fView || inColumn < 1 || inColumn > GetColumnCount() || GetColumn(inColumn)->IsHidden())
        return false;
    // A locked column is always in view.
    const int32_t locked = fView->GetLockedColumnCount();
    if (inColumn <= locked)
        return false;
    double left = 0;
    for (int32_t c = locked + 1; c < inColumn; ++c)
        if (!GetColumn(c)->IsHidden())
            left += GetColumn(c)->GetWidth();
    return ShowArea(left, left + GetColumn(inColumn)->GetWidth(), inToLeft);
}

void VFormListBox::ScrollLinked(EScrollUnit inUnit, int32_t inHorizontal, int32_t inVertical)
{
    if (!fView)
        return;
    if (inHorizontal != 0) {
        // A line sideways is a default row height; a page the view's width.
        double pixels = inHorizontal;
        if (inUnit == kScrollUnit_Line)
            pixels = inHorizontal * RowHeight();
        else if (inUnit == kScrollUnit_Page)
            pixels = inHorizontal * _ScrollingViewWidth();
        (void)_ScrollHorizontally(pixels);
    }
    if (inVertical == 0)
        return;
    int32_t rows = inVertical;
    if (inUnit == kScrollUnit_Pixel) {
        // The rows scroll whole: pixels add up until they make the row
        // they leave (down) or enter (up).
        fPixelScrollRest += inVertical;
        const int32_t last = _LastTopRow();
        int32_t top = std::max(1, fTopRow);
        while (fPixelScrollRest > 0 && top < last && fPixelScrollRest >= _DataRowHeight(top))
            fPixelScrollRest -= _DataRowHeight(top++);
        while (fPixelScrollRest < 0 && top > 1 && -fPixelScrollRest >= _DataRowHeight(top - 1))
            fPixelScrollRest += _DataRowHeight(--top);
        if ((fPixelScrollRest > 0 && top >= last) || (fPixelScrollRest < 0 && top <= 1))
            fPixelScrollRest = 0;
        rows = top - std::max(1, fTopRow);
    } else if (inUnit == kScrollUnit_Page)
        rows = inVertical * GetVisibleRowCount();
    const int32_t before = fTopRow;
    // Lines and pages count the shown rows; pixels have found their row.
    _ScrollToTopRow(inUnit == kScrollUnit_Pixel ? fTopRow + rows : _ShownRowFrom(fTopRow, rows));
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
