// The geometry of a hierarchical array list box and the clicks on its break
// rows: break rows span the list box with their disclosure triangle, data
// rows are indented under their breaks; the cells paint through the list
// box's paint hooks (see the header).
#include <algorithm>
#include <cmath>
#include <memory>

#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

namespace {

constexpr double kIndent = 15;   // per level
constexpr double kBox = 16;      // the disclosure triangle's square

}   // namespace

int32_t VFormListBox::FindHierarchyGridRow(double inOffset) const
{
    double y = 0;
    for (int32_t row = std::max(1, fTopRow); row <= GetGridRowCount(); ++row) {
        if (!IsGridRowShown(row))
            continue;
        if (inOffset >= y && inOffset < y + RowHeight())
            return row;
        y += RowHeight();
    }
    return 0;
}

const VFormGridTreeItem* VFormListBox::_GetBreakItem(int32_t inGridRow) const
{
    return IsHierarchical() && IsBreakRow(inGridRow) ? fGridRows[size_t(inGridRow - 1)] : nullptr;
}

int32_t VFormListBox::IsCrossingCell(int32_t inGridRow, bool& outCrossing) const
{
    outCrossing = _GetBreakItem(inGridRow) != nullptr;
    return kGridCtl_Done;
}

VRect VFormListBox::_BreakControlBox(int32_t inGridRow, const VRect& inCell) const
{
    return VRect{inCell.x + GetCellHOffset(1, inGridRow) * kIndent, inCell.y, kBox, inCell.height};
}

double VFormListBox::_GetCellIndent(int32_t inColumn, int32_t inGridRow) const
{
    if (inColumn != 1 || !IsHierarchical())
        return 0;
    return GetCellHOffset(1, inGridRow) * kIndent + (_GetBreakItem(inGridRow) != nullptr ? kBox : 0);
}

void VFormListBox::_DrawBreakControl(VGraphicContext& ioContext, const VFormGridTreeItem& inItem, int32_t inRow,
                                     const VRect& inBox) const
{
    // The first column's disclosure triangle draws it, hosted by the grid
    // view and under the mouse when its cell is the hot one; without one,
    // the controls' look draws the triangle in the same place.
    const bool hot = fView && fView->IsHotCell(1, inRow);
    VGridColumn* first = GetColumn(1);
    VGridCellDisplayer* displayer = first != nullptr ? first->GetMainCellDisplayer() : nullptr;
    if (displayer != nullptr &&
        displayer->DrawExpandCollapseControl(fView.get(), ioContext, inRow, inBox, inItem.IsCollapsed(), hot))
        return;
    if (const IGridControlLook* look = Grid_GetControlLook()) {
        const int32_t state = inItem.IsCollapsed() ? (hot ? 5 : 0) : (hot ? 10 : 6);
        const VRect triangle{inBox.x + 1, std::trunc(inBox.y + (inBox.height - 16) / 2), 14, 16};
        ioContext.SaveContext();
        ioContext.ClipRect(inBox.Inset(2, 2));
        look->DrawDisclosure(ioContext, state, triangle);
        (void)ioContext.RestoreContext();
    }
}

bool VFormListBox::DoHierarchyMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inDoubleClick)
{
    const VRect rect = GetViewRect(-1);
    const double top = rect.y + HeaderHeight();
    if (!rect.Contains(inLocal) || inLocal.y < top || inLocal.y >= rect.y + rect.height - FooterHeight())
        return false;
    const int32_t row = FindHierarchyGridRow(inLocal.y - top);
    if (!IsBreakRow(row))
        return false;
    VFormGridTreeItem* item = fGridRows[size_t(row - 1)];
    const double left = _ColumnLeft(1) + item->GetLevel() * kIndent;
    fLastEventColumn = 1;
    fLastEventRow = row;
    if (inLocal.x >= left && inLocal.x < left + kBox) {
        // The break's control: the user expands or collapses it, through
        // the first column's disclosure triangle when it has one (its
        // message says whether the whole branch follows).
        VGridColumn* first = GetColumn(1);
        VGridCellDisplayer* displayer = first != nullptr ? first->GetMainCellDisplayer() : nullptr;
        const VRect box{left, inLocal.y - RowHeight() / 2, kBox, RowHeight()};
        if (displayer != nullptr && displayer->GetTreeControl() != nullptr &&
            displayer->HandleExpandCollapseControlClic(fView.get(), row, box, inLocal, inModifiers))
            return true;
        (void)_ExpandCollapse(row, !item->IsCollapsed(), false);
        return true;
    }
    const bool toggle = (inModifiers & (kModifier_Command | kModifier_Control)) != 0;
    const ECellSelectionAction action =
        toggle ? (item->IsSelected() ? kCellSel_Remove : kCellSel_Add) : kCellSel_Replace;
    (void)SelectBreak(item->GetFirstDataRow(), item->GetLevel() + 1, action, nullptr);
    NotifySelectionChange();
    SendEvent(inDoubleClick ? 13 : 4);
    return true;
}
