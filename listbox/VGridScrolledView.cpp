// The grid's frames (see the header).
#include "listbox/detail/VGridScrolledView.h"

#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "platform/gui/VLookHandler.h"

using namespace ovak;

// Ties the frames of a cell view to the grid view's own rows and columns. Row tops, scroll steps
// and column widths are asked of the grid view, and a new size of the user frame is reported back
// to it. A small gadget drawn as an empty header face completes the set.
VGridScrolledView::VGridScrolledView(VGridView* inView, int32_t inType, int32_t inGroup, int32_t inBand)
    : VCellScrolledView(inView, inType, inGroup, inBand), fGridView(inView)
{}

void VGridScrolledView::SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw)
{
    VCellScrolledView::SetCoordsBy(inDx, inDy, inDw, inDh, inRedraw);
    // A pure move is not reported. The guard stops recursion: the grid view may lay out its frames
    // in answer, which would come back here.
    if (fGridView == nullptr || GetFrameType() != kCellFrame_User || fResizeGuard || (inDw == 0 && inDh == 0))
        return;
    fResizeGuard = true;
    fGridView->UserFrameResized(GetBounds().width, GetBounds().height);
    fResizeGuard = false;
}

double VGridScrolledView::GetRowTop(int32_t inRow) const
{
    return fGridView != nullptr ? fGridView->GetCVRowTop(inRow) : VCellScrolledView::GetRowTop(inRow);
}

std::pair<double, double> VGridScrolledView::GetScrollUnitHeight(int32_t inUnits, double inY) const
{
    const double unit = fGridView != nullptr ? fGridView->GetRowHeight() : 17;
    const std::pair<double, double> plain{inUnits * unit, inUnits * unit};
    if (fGridView == nullptr || !fGridView->IsScrollAdjustedToRows())
        return plain;
    const int32_t count = fGridView->GetCVRowCount();
    if (inUnits < 1) {
        const int32_t c = fGridView->FindRow(inY - 1);
        if (c < 0)
            return plain;
        // Scrolling up lands on a row top. With rows of 20, inY 50 and -1 unit, row 2 is found and
        // the answer is {40, -10}; from 40 the pixel above belongs to row 1, giving {20, -20}.
        const int32_t target = std::max(0, c + inUnits + 1);
        const double top = GetRowTop(target);
        return {top, top - inY};
    }
    const int32_t c = fGridView->FindRow(inY + 1);
    if (c < 0)
        return plain;
    // Scrolling down lands on a row bottom, at most the last row's: from 50 one unit gives {60,
    // 10}.
    const int32_t target = std::min(count - 1, c + inUnits - 1);
    const double bottom = GetRowTop(target) + fGridView->GetCVRowHeight(target);
    return {bottom, bottom - inY};
}

double VGridScrolledView::_GetColumnsWidth(int32_t inFrom, int32_t inTo) const
{
    double width = 0;
    for (int32_t c = inFrom; fGridView != nullptr && c <= inTo; ++c)
        if (const VGridColumn* column = fGridView->GetColumn(c))
            width += column->GetWidth();
    return width;
}

double VGridScrolledView::_GetColumnVisibleWidth(int32_t inColumn) const
{
    if (fGridView == nullptr)
        return 0;
    const VGridColumn* column = fGridView->GetColumn(inColumn);
    if (column == nullptr)
        return 0;
    if (fGridView->IsFakeColumn(inColumn))
        return column->GetWidth();
    return column->IsHidden() ? 0 : column->GetWidth();
}

VGridRightGadget::VGridRightGadget(const VRect* inBounds) : VView(inBounds != nullptr ? *inBounds : VRect())
{
    SetName("right gadget");
}

void VGridRightGadget::DrawSelf(VGraphicContext& ioContext, const VRegion& /*inRegion*/)
{
    VLookHandler::GetDefaultLookHandler()->DrawHeaderFace(ioContext, GetLocalBounds(), VString(), true, true, true);
}
