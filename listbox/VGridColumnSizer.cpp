// The column sizer (see the header).
#include "listbox/VGridColumnSizer.h"

#include <cmath>

#include "listbox/IGridViewController.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"

VGridColumnSizer::VGridColumnSizer(VGridView* inView, ovak::VFrame* inFrame, double inPosition, VGridColumn* inColumn,
                                   int32_t inNumber)
    : ovak::VFrameDragger(inFrame, inView), fView(inView), fColumn(inNumber),
      fPosition(int32_t(std::lround(inPosition))), fWidth(inColumn != nullptr ? inColumn->GetWidth() : 0),
      fMinWidth(inView != nullptr ? inView->GetColumnMinWidth(inNumber) : 0),
      fMaxWidth(inView != nullptr ? inView->GetColumnMaxWidth(inNumber) : 32000), fLastMouse(inPosition)
{}

void VGridColumnSizer::DoStart()
{
    const double left = fView != nullptr ? fView->GetColumnLeft(fColumn) - fView->GetHorizontalScroll() : 0;
    fMinPosition = int32_t(std::lround(left)) + fMinWidth;
    fMaxPosition = int32_t(std::lround(left)) + fMaxWidth;
    fOffset = fWidth - (fPosition - int32_t(std::lround(left)));
}

bool VGridColumnSizer::DoMove(double inPosition)
{
    const int32_t dx = int32_t(std::lround(inPosition - fLastMouse));
    fLastMouse += dx;
    fPosition += dx;
    // Between the limit positions the width keeps the distance between the
    // mouse and the border it had at the press: after a limit held, the
    // border is where the mouse is again, not the movement's sum.
    int32_t width = fPosition - fMinPosition + fMinWidth + fOffset;
    if (fPosition < fMinPosition || width < fMinWidth)
        width = fMinWidth;
    else if (fPosition > fMaxPosition || width > fMaxWidth)
        width = fMaxWidth;
    if (width == fWidth)
        return false;
    fWidth = int16_t(width);
    if (fView == nullptr)
        return true;
    (void)fView->SetColumnWidth(fColumn, fWidth, false, false);
    fView->Invalidate();
    if (fView->IsTransparentBack() && fView->GetController() != nullptr)
        (void)fView->GetController()->DrawUpdateRegion();
    return true;
}
