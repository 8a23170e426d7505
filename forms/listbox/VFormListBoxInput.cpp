// The mouse moving over the array list box (the hot cell), the wheel
// scrolling its rows (with onScroll), and its scroll position.
#include <algorithm>
#include <cmath>

#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "platform/gui/VListHeader.h"
#include "forms/runtime/detail/VFOLinkManager.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VScrollView.h"
#include "values/context/VFormContext.h"

using namespace ovak;

bool VFormListBox::IsOverColumnSeparator(const VPoint& inLocal) const
{
    int32_t column = 0, row = 0;
    if (!fView || !FindCell(inLocal, column, row) || (row != -1 && !IsInFooterStrip(inLocal)))
        return false;
    return fView->ResizeColumn(_ToGridX(inLocal.x), true, nullptr);
}

void VFormListBox::_ShowResizeCursor(bool inShown)
{
    if (inShown == fResizeCursorShown)
        return;
    fResizeCursorShown = inShown;
    saisierec* entry = GetZ();
    mySetCursor(inShown ? VCursorKind::kResizeLeftRight : VCursorKind::kArrow,
                entry != nullptr ? entry->GetWindow() : VWindow());
}

void VFormListBox::DoMouseMoved(const VPoint& inLocal)
{
    fLastMouse = inLocal;
    if (!fView)
        return;
    if (fSizingColumn != 0) {
        _TrackColumnSize(inLocal);
        return;
    }
    if (fDraggedBar) {
        _TrackVerticalScrollBar(inLocal, false);
        return;
    }
    _ShowResizeCursor(IsOverColumnSeparator(inLocal));
    int32_t column = 0, row = 0;
    const bool found = FindCell(inLocal, column, row);
    // Over a column's header (not the filler's, not the footer strip).
    const int32_t header =
        found && row == -1 && column >= 1 && column <= GetColumnCount() && !IsInFooterStrip(inLocal) ? column : 0;
    if (header != fHotHeaderColumn)
        (void)DoHeadersRolloverStateChanged(fHotHeaderColumn, header);
    if (!found || row < 1 || column < 1) {
        column = 0;
        row = 0;
    }
    if (column == fHotColumn && row == fHotRow)
        return;
    fHotColumn = column;
    fHotRow = row;
    fView->SetHotCell(column, row);
    RequestInval(false);
}

int32_t VFormListBox::DoHeadersRolloverStateChanged(int32_t inOldColumn, int32_t inNewColumn)
{
    if (inOldColumn == inNewColumn)
        return kGridCtl_Done;
    fHotHeaderColumn = inNewColumn;
    // The strip asks for its refresh; the list box draws as a whole, its
    // region covering both headers.
    const int32_t column = inNewColumn > 0 ? inNewColumn : inOldColumn;
    if (!_SendHeaderStripMessage(ovak::VListHeader::kMessage_Refresh, column))
        RequestInval(false);
    return kGridCtl_Done;
}

void VFormListBox::DoMouseLeave()
{
    if (fSizingColumn == 0)
        _ShowResizeCursor(false);
    if (fHotHeaderColumn != 0)
        (void)DoHeadersRolloverStateChanged(fHotHeaderColumn, 0);
    if (!fView || (fHotColumn == 0 && fHotRow == 0))
        return;
    fHotColumn = 0;
    fHotRow = 0;
    fView->SetHotCell(0, 0);
    RequestInval(false);
}

bool VFormListBox::DoScrollWheel(const VPoint& inLocal, double inDeltaX, double inDeltaY)
{
    // The wheel over the cell editor scrolls its text and the edit goes on.
    if (fView && IsCurEdited() && fCellEditor != nullptr && fCellEditor->GetCellRect().Contains(inLocal)) {
        if (fCellEditor->DoScrollWheel(inDeltaX, inDeltaY))
            RequestInval(false);
        return true;
    }
    return DoScrollWheel(inDeltaX, inDeltaY);
}

bool VFormListBox::ShowsVerticalScrollBar() const
{
    // Printed rows go on over the pages: print shows no bar.
    const VFormContext* context = GetFormContext();
    if (!fView || (context != nullptr && context->IsPrinting()))
        return false;
    switch (fView->GetVScrollBarMode()) {
        case kGridScrollBar_Shown:
            return true;
        case kGridScrollBar_Auto:
            return HasMoreRowsThanShown();
        default:
            return false;
    }
}

VRect VFormListBox::GetVerticalScrollBarRect() const
{
    if (!ShowsVerticalScrollBar())
        return VRect{};
    const VRect rect = GetViewRect(-1);
    const double top = HeaderHeight();
    const double height = std::max(0.0, rect.height - top - FooterHeight());
    const double width = std::min(VScrollBar::kThickness, rect.width);
    return VRect{rect.x + rect.width - width, rect.y + top, width, height};
}

void VFormListBox::_SetUpVerticalScrollBar(VScrollBar& ioBar) const
{
    // Its values are top rows: from the first to the last that still
    // shows the last row whole; a page is the rows the body shows.
    ioBar.SetRange(1, std::max(1, _LastTopRow()), GetVisibleRowCount());
    ioBar.SetValue(std::max(1, fTopRow), false);
}

void VFormListBox::_ScrollRowsBy(EScrollUnit inUnit, int32_t inRows)
{
    if (inRows == 0)
        return;
    // Linked list boxes scroll together.
    if (fLinkManager != nullptr)
        fLinkManager->Scroll(inUnit, 0, inRows);
    else
        ScrollLinked(inUnit, 0, inRows);
}

bool VFormListBox::_PressVerticalScrollBar(const VPoint& inLocal)
{
    const VRect place = GetVerticalScrollBarRect();
    if (place.IsEmpty() || !place.Contains(inLocal))
        return false;
    auto bar = std::make_unique<VScrollBar>(place, false);
    _SetUpVerticalScrollBar(*bar);
    const VRect thumb = bar->GetThumbRect();
    const double at = inLocal.y - place.y;
    if (thumb.IsEmpty())
        return true;
    const int32_t before = fTopRow;
    if (at < thumb.y)
        _ScrollRowsBy(kScrollUnit_Page, -1);
    else if (at >= thumb.GetBottom())
        _ScrollRowsBy(kScrollUnit_Page, 1);
    else {
        (void)bar->DoMouseDown(VPoint{inLocal.x - place.x, at}, VMouseInfo{});
        fDraggedBar = std::move(bar);
    }
    if (fTopRow != before)
        SendEvent(59);   // onScroll: the user scrolled
    return true;
}

void VFormListBox::_TrackVerticalScrollBar(const VPoint& inLocal, bool inRelease)
{
    if (!fDraggedBar)
        return;
    const VRect place = fDraggedBar->GetBounds();
    const VPoint local{inLocal.x - place.x, inLocal.y - place.y};
    if (inRelease)
        fDraggedBar->DoMouseUp(local, VMouseInfo{});
    else
        fDraggedBar->DoMouseMove(local, VMouseInfo{});
    const int32_t before = fTopRow;
    _ScrollRowsBy(kScrollUnit_Line, int32_t(std::lround(fDraggedBar->GetValue())) - std::max(1, fTopRow));
    if (fTopRow != before)
        SendEvent(59);
    if (inRelease)
        fDraggedBar.reset();
}

bool VFormListBox::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    if (!fView)
        return false;
    // The notice that precedes the scroll ends an edit; a refused value
    // keeps its editor and the rows stay.
    fView->ListenToFrameMessage(nullptr, VFrameMessage(kFrameMessage_BeforeAction));
    if (IsCurEdited() && fCellEditor != nullptr)
        return true;
    const int32_t steps = int32_t(std::lround(inDeltaY));
    const int32_t sideways = int32_t(std::lround(inDeltaX));
    const int32_t before = fTopRow;
    const double beforeX = fScrollX;
    // Linked list boxes scroll together.
    if (fLinkManager != nullptr)
        fLinkManager->Scroll(kScrollUnit_Line, -sideways, -steps);
    else
        ScrollLinked(kScrollUnit_Line, -sideways, -steps);
    if (fTopRow == before && fScrollX == beforeX)
        return false;
    SendEvent(59);   // onScroll: the user scrolled
    return true;
}

void VFormListBox::GetScrollPosition(int32_t& outRow, int32_t& outColumn) const
{
    outRow = 0;
    outColumn = 0;
    if (!fView)
        return;
    outRow = fDataRowCount > 0 ? _SynchronizedRows().GetTopRow(true) : 0;
    // The first shown column whose left is at or right of the horizontal
    // scroll position (scrolled, among the columns that scroll).
    outColumn = GetColumnCount() + 1;
    double left = 0;
    const int32_t first = fScrollX > 0 ? fView->GetLockedColumnCount() + 1 : 1;
    for (int32_t c = first; c <= GetColumnCount(); ++c) {
        if (GetColumn(c)->IsHidden())
            continue;
        if (left >= fScrollX) {
            outColumn = c;
            break;
        }
        left += GetColumn(c)->GetWidth();
    }
}

bool VFormListBox::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    return DoScrollWheel(inFormPoint, inWheel.GetDeltaX(), inWheel.GetDeltaY());
}
