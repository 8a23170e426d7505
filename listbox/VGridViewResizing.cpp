// Column widths of the grid view: widths within their limits, and
// proportional column resizing: a change of the user frame's width reaches
// the columns from the right when it grows and the filler then the columns
// from the left when it shrinks; the filler column takes whatever room is
// left.
#include <algorithm>

#include "listbox/VFormGrid.h"
#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridView.h"
#include "platform/gui/VScrollView.h"

namespace {

// Shares a change of the frame's width among the columns and keeps widths within their limits. A
// new frame size ends in ApplyUserFrameSize, where the resizing mode decides: proportional mode
// spreads the difference over the resizable columns, legacy mode stretches the last shown column
// up to the frame's edge. The filler is the column numbered one past GetColumnCount(), and it is
// sized last because it gets what the others leave. A stretched column's own width is kept aside
// and has to be put back before another stretch can happen.
bool TakesPart(const VGridColumn* inColumn) { return inColumn->IsResizable() && inColumn->IsLayoutVisible(); }

int16_t MaxWidthOf(const VGridColumn* inColumn)
{
    // A negative maximum means no limit; 32000 stands for it and still fits a 16-bit width.
    return inColumn->GetMaxWidth() < 0 ? int16_t(32000) : inColumn->GetMaxWidth();
}

int16_t MinWidthOf(const VGridColumn* inColumn)
{
    return inColumn->GetMinWidth() < 0 ? int16_t(0) : inColumn->GetMinWidth();
}

}   // namespace

double VGridView::GetUserFrameVirtualWidth() const
{
    double width = 0;
    for (int32_t i = 1; i <= GetColumnListCount(); ++i) {
        const VGridColumn* column = GetColumn(i);
        // Layout visibility decides here, whereas GetColumnLeft goes by IsHidden.
        if (column->IsLayoutVisible())
            width += column->GetWidth();
    }
    return width;
}

void VGridView::SetUserFrameSize(double inWidth, double inHeight)
{
    // The view takes the size; its user frame's notice is this call's.
    fSizingView = true;
    const ovak::VRect bounds = GetBounds();
    // ResizeBy takes differences: going from 420 to 500 passes 80.
    ResizeBy(std::max(0.0, inWidth) - bounds.width, std::max(0.0, inHeight) - bounds.height, false);
    fSizingView = false;
    ApplyUserFrameSize(inWidth, inHeight);
}

void VGridView::UserFrameResized(double /*inWidth*/, double /*inHeight*/)
{
    // The size is read from the view's bounds, not from the arguments. While SetUserFrameSize is
    // resizing, the notice is ignored, because that method applies the size itself afterwards.
    if (!fSizingView && !fUserFrameFixed)
        ApplyUserFrameSize(GetBounds().width, GetBounds().height);
}

void VGridView::ApplyUserFrameSize(double inWidth, double inHeight)
{
    // The difference must be taken before fFrameWidth is overwritten; the growing path then reads
    // the new width from the field.
    double delta = inWidth - fFrameWidth;
    fFrameWidth = inWidth;
    fFrameHeight = inHeight;
    // Only a list box at run time shares its width; the form editor's
    // columns keep what the designer gave them.
    if (fColumnResizing == kColumnResizing_Proportional && delta != 0 &&
        dynamic_cast<VFormGrid*>(fController) != nullptr) {
        bool changed = delta < 0 ? _DecreaseRightToLetf(delta) : _IncreaseRightToLetf(delta);
        // Sent only when a real column changed, not when the filler absorbed the whole difference.
        if (changed)
            DoColsWidthChanged(1);
    }
    if (fColumnResizing == kColumnResizing_Legacy) {
        // The old stretch goes first, since ExtendLastColumn does nothing while a column is still
        // recorded as stretched.
        UnExtendLastColumn();
        ExtendLastColumn();
    }
    UpdateFakeColumnWidth();
}

int32_t VGridView::GetLastVisibleColumn() const
{
    for (int32_t c = GetColumnCount(); c >= 1; --c)
        if (!GetColumn(c)->IsHidden())
            return c;
    return 0;
}

void VGridView::ExtendLastColumn()
{
    if (fColumnResizing != kColumnResizing_Legacy || fExtendedColumn != -1)
        return;
    const int32_t last = GetLastVisibleColumn();
    if (last == 0)
        return;
    VGridColumn* column = GetColumn(last);
    // Room runs from the column's left edge to the frame's right edge. With a frame of 500, a left
    // edge of 380 and a width of 80, the column becomes 120 wide and 80 is remembered. Room above
    // 32000 is refused, as widths are 16-bit.
    const double room = fFrameWidth - GetColumnLeft(last);
    if (column->GetWidth() >= room || room > 32000)
        return;
    fExtendedColumn = last;
    fExtendedColumnWidth = column->GetWidth();
    column->SetWidth(int16_t(room));
}

void VGridView::UnExtendLastColumn()
{
    // The record is copied and cleared before the checks, so it is gone even when the column no
    // longer exists and no width can be restored.
    const int32_t column = fExtendedColumn;
    const int16_t width = fExtendedColumnWidth;
    fExtendedColumn = -1;
    fExtendedColumnWidth = -1;
    if (column < 1 || column > GetColumnCount() || width < 0)
        return;
    GetColumn(column)->SetWidth(width);
}

void VGridView::GetExtendedColumnInfo(int32_t& outColumn, int16_t& outWidth, int16_t& outCurrentWidth) const
{
    outColumn = fExtendedColumn;
    outWidth = fExtendedColumnWidth;
    outCurrentWidth = fExtendedColumn >= 1 && fExtendedColumn <= GetColumnCount()
                          ? GetColumn(fExtendedColumn)->GetWidth()
                          : int16_t(-1);
}

bool VGridView::_IncreaseRightToLetf(double inDelta)
{
    double virtualWidth = GetUserFrameVirtualWidth();
    if (inDelta <= 0 || virtualWidth <= 0 || virtualWidth >= fFrameWidth)
        return false;
    // The space to fill is what the columns really leave free; inDelta only has to be positive.
    // With a frame of 500 and two columns of 200, the gap is 100: if the last may grow to 230 it
    // takes 30, and the first takes 70 if its maximum allows.
    auto gap = int32_t(fFrameWidth - virtualWidth);
    bool changed = false;
    for (int32_t i = GetColumnCount(); i >= 1 && gap > 0; --i) {
        VGridColumn* column = GetColumn(i);
        if (!TakesPart(column))
            continue;
        int32_t room = MaxWidthOf(column) - column->GetWidth();
        // A column at or over its maximum is passed by and keeps its width.
        if (room <= 0)
            continue;
        int32_t taken = std::min(room, gap);
        column->SetWidth(int16_t(column->GetWidth() + taken));
        gap -= taken;
        changed = true;
    }
    return changed;
}

bool VGridView::_DecreaseRightToLetf(double inDelta)
{
    if (inDelta >= 0)
        return false;
    auto loss = int32_t(-inDelta);
    VGridColumn* filler = GetColumn(GetColumnCount() + 1);
    // The filler pays first. At 50 wide it covers a loss of 30 alone and keeps 20, and the result
    // is false because no real column changed.
    if (filler->GetWidth() > loss) {
        filler->SetWidth(int16_t(filler->GetWidth() - loss));
        return false;
    }
    loss -= filler->GetWidth();
    filler->SetWidth(0);
    bool changed = false;
    // What the filler could not cover is taken from column 1 onwards. With 30 left, a column of
    // 100 with a minimum of 90 gives 10 and the next one is asked for 20. Once all are at their
    // minimum the remaining loss is dropped, and the columns stay wider than the frame.
    for (int32_t i = 1; i <= GetColumnCount() && loss > 0; ++i) {
        VGridColumn* column = GetColumn(i);
        if (!TakesPart(column))
            continue;
        int32_t spare = column->GetWidth() - MinWidthOf(column);
        if (spare <= 0)
            continue;
        int32_t given = std::min(spare, loss);
        column->SetWidth(int16_t(column->GetWidth() - given));
        loss -= given;
        changed = true;
    }
    return changed;
}

void VGridView::UpdateFakeColumnWidth()
{
    VGridColumn* filler = GetColumn(GetColumnCount() + 1);
    // Outside proportional mode the room stays 0, which hides the filler from the layout.
    double room = 0;
    if (fColumnResizing == kColumnResizing_Proportional) {
        room = fFrameWidth;
        if (fVScrollBarMode == kGridScrollBar_Shown)
            room -= ovak::VScrollBar::kThickness;
        for (int32_t i = 1; i <= GetColumnCount(); ++i) {
            if (GetColumn(i)->IsLayoutVisible())
                room -= GetColumn(i)->GetWidth();
        }
    }
    filler->SetWidth(room > 0 ? int16_t(std::min(room, 32767.0)) : int16_t(0));
    filler->SetLayoutVisible(room > 0);
}

int16_t VGridView::GetColumnMinWidth(int32_t inColumn) const
{
    const VGridColumn* column = inColumn >= 1 && inColumn <= GetColumnCount() ? GetColumn(inColumn) : nullptr;
    if (column == nullptr)
        return 0;
    int32_t minimum = std::max<int32_t>(0, column->GetMinWidth());
    // In a hierarchical list each level after the first adds 30 to column 1's minimum: a minimum
    // of 40 with 3 levels gives 100.
    if (inColumn == 1 && fHierarchical)
        minimum += 30 * (fHierarchyLevels - 1);
    return int16_t(std::min<int32_t>(minimum, 32000));
}

int16_t VGridView::GetColumnMaxWidth(int32_t inColumn) const
{
    const VGridColumn* column = inColumn >= 1 && inColumn <= GetColumnCount() ? GetColumn(inColumn) : nullptr;
    if (column == nullptr)
        return 0;
    return column->GetMaxWidth() < 0 ? int16_t(32000) : column->GetMaxWidth();
}

double VGridView::GetColumnLeft(int32_t inColumn) const
{
    double left = 0;
    // A number past the last column gives the total width of the shown columns.
    for (int32_t c = 1; c < inColumn && c <= GetColumnCount(); ++c)
        if (const VGridColumn* column = GetColumn(c); column != nullptr && !column->IsHidden())
            left += column->GetWidth();
    return left;
}

int16_t VGridView::SetColumnWidth(int32_t inColumn, int16_t inWidth, bool inScrollToShow, bool inSetReference)
{
    auto apply = [&](int32_t inNumber) {
        VGridColumn* column = GetColumn(inNumber);
        if (column == nullptr)
            return;
        int16_t width = inWidth;
        // Here -1 means no limit. The maximum is applied second, so it wins if the two limits
        // conflict.
        if (column->GetMinWidth() != -1 && width < column->GetMinWidth())
            width = column->GetMinWidth();
        if (column->GetMaxWidth() != -1 && width > column->GetMaxWidth())
            width = column->GetMaxWidth();
        if (inNumber == fExtendedColumn) {
            // The width the user chose is what the column goes back to;
            // it is widened again when it still ends short of the edge.
            UnExtendLastColumn();
            column->SetWidth(width);
            ExtendLastColumn();
        } else {
            column->SetWidth(width);
        }
        if (inSetReference)
            column->SetReferenceWidth(width);
    };
    // Column 0 stands for all columns; other numbers out of range change no width.
    if (inColumn == 0) {
        for (int32_t c = 1; c <= GetColumnCount(); ++c)
            apply(c);
    } else if (inColumn >= 1 && inColumn <= GetColumnCount()) {
        apply(inColumn);
        if (inScrollToShow && fFrameWidth > 0) {
            // The column's right edge brought into the visible part.
            const double right = GetColumnLeft(inColumn) + GetColumn(inColumn)->GetWidth();
            // Only the right edge is brought into view. With a frame of 500, no scrolling so far
            // and a right edge at 620, the scroll position becomes 120.
            if (right > fScrollX + fFrameWidth)
                fScrollX += right - (fScrollX + fFrameWidth);
            else if (right < fScrollX)
                fScrollX = right;
        }
    }
    // The header strips show the new widths: one column's item when only
    // it changed (no extended last column took a share).
    if (inColumn >= 1 && inColumn <= GetColumnCount() && fExtendedColumn < 1) {
        for (int32_t group : {1, 0})
            if (fHeaderStrips[group])
                fHeaderStrips[group]->SynchronizeColumn(inColumn);
    } else {
        SynchronizeHeaders(false);
    }
    DoColsWidthChanged(0);
    return inWidth;
}
