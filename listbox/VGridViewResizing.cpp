// Proportional column resizing of the grid view: a change of the user
// frame's width reaches the columns from the right when it grows and the
// filler then the columns from the left when it shrinks; the filler column
// takes whatever room is left.
#include <algorithm>

#include "listbox/VFormGrid.h"
#include "listbox/VGridView.h"
#include "platform/gui/VScrollView.h"

namespace {

bool TakesPart(const VGridColumn* inColumn) { return inColumn->IsResizable() && inColumn->IsLayoutVisible(); }

int16_t MaxWidthOf(const VGridColumn* inColumn)
{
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
        if (column->IsLayoutVisible())
            width += column->GetWidth();
    }
    return width;
}

void VGridView::SetUserFrameSize(double inWidth, double inHeight)
{
    double delta = inWidth - fFrameWidth;
    fFrameWidth = inWidth;
    fFrameHeight = inHeight;
    // Only a list box at run time shares its width; the form editor's
    // columns keep what the designer gave them.
    if (fColumnResizing == kColumnResizing_Proportional && delta != 0 &&
        dynamic_cast<VFormGrid*>(fController) != nullptr) {
        bool changed = delta < 0 ? _DecreaseRightToLetf(delta) : _IncreaseRightToLetf(delta);
        if (changed)
            DoColsWidthChanged(1);
    }
    UpdateFakeColumnWidth();
}

bool VGridView::_IncreaseRightToLetf(double inDelta)
{
    double virtualWidth = GetUserFrameVirtualWidth();
    if (inDelta <= 0 || virtualWidth <= 0 || virtualWidth >= fFrameWidth)
        return false;
    auto gap = int32_t(fFrameWidth - virtualWidth);
    bool changed = false;
    for (int32_t i = GetColumnCount(); i >= 1 && gap > 0; --i) {
        VGridColumn* column = GetColumn(i);
        if (!TakesPart(column))
            continue;
        int32_t room = MaxWidthOf(column) - column->GetWidth();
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
    if (filler->GetWidth() > loss) {
        filler->SetWidth(int16_t(filler->GetWidth() - loss));
        return false;
    }
    loss -= filler->GetWidth();
    filler->SetWidth(0);
    bool changed = false;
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
