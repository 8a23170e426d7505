// Presses in the array list box: cells, the filler column, headers and
// footers, each raising its form events in their order; the click on a
// selected row that arms an edit opened at idle time once the
// double-click delay has passed, the header sort waiting for the button
// to be released, and the idle completion of both.
#include <algorithm>
#include <cmath>
#include <string>

#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/detail/VFOLinkManager.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridColumnSizer.h"
#include "listbox/VGridEventRecorder.h"
#include "listbox/VFormGridTreeItem.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VListHeader.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

bool IsButtonDown() { return VWindowServer::Get().IsMouseButtonDown(); }

}   // namespace

bool VFormListBox::HandleMouseEvent(const VMouseEvent& inEvent, const VPoint& inLocal)
{
    fLastMouse = inLocal;
    if (inEvent.GetSubKind() == kEventSub_MouseUp) {
        DoMouseUp(inLocal);
        return true;
    }
    if (inEvent.GetSubKind() != kEventSub_MouseDown)
        return false;
    // A press on the vertical scroll bar scrolls the rows, nothing else.
    if (!inEvent.IsContextualClick() && _PressVerticalScrollBar(inLocal)) {
        fLastPressValid = false;
        return true;
    }
    // A press inside the cell editor goes to the editor alone.
    VRect edited;
    if (fCellEditor && IsCurEdited() && GetCellRect(fFocusedColumn, fFocusedRow, edited) == kGridCtl_Done &&
        edited.Contains(inLocal)) {
        const VWindow window = inEvent.GetWindow();
        const VPoint global = window ? window.LocalToGlobal(inLocal) : inLocal;
        if (fCellEditor->DoMouseDown(inEvent, VPoint{inLocal.x - edited.x, inLocal.y - edited.y},
                                     VRect{0, 0, edited.width, edited.height}, global)) {
            fLastPressValid = false;
            RequestInval(false);
            return true;
        }
    }
    // A press on an enabled control of a cell goes to the control alone;
    // the value it chose is stored with onDataChange.
    if (!inEvent.IsContextualClick() && _PressCellControl(inLocal)) {
        fLastPressValid = false;
        return true;
    }
    // A second press on the same cell within the double-click delay.
    int32_t column = 0, row = 0;
    (void)FindCell(inLocal, column, row);
    const uint32_t ticks = inEvent.GetTicks() != 0 ? inEvent.GetTicks() : VTickClock::GetTicks();
    const bool doubleClick = fLastPressValid && column == fLastPressColumn && row == fLastPressRow &&
                             ticks - fLastPressTicks <= VSystem::GetDoubleClicTicks();
    // A third press starts over.
    fLastPressValid = !doubleClick;
    fLastPressColumn = column;
    fLastPressRow = row;
    fLastPressTicks = ticks;
    return DoMouseDown(inLocal, inEvent.GetModifiers(), doubleClick, inEvent.IsContextualClick());
}

bool VFormListBox::_PressCellControl(const VPoint& inLocal)
{
    int32_t column = 0, row = 0;
    VRect cell;
    if (!FindCell(inLocal, column, row) || row < 1 || column < 1 || column > GetColumnCount() ||
        GetCellRect(column, row, cell) != kGridCtl_Done || !_IsCellControlEnabled(column, row))
        return false;
    VGridColumn* columnObject = GetColumn(column);
    VGridCellDisplayer* displayer = columnObject->GetCellDisplayer(0, row);
    const VPoint where{inLocal.x - cell.x, inLocal.y - cell.y};
    const VRect bounds{0, 0, cell.width, cell.height};
    if (displayer == nullptr || !displayer->IsControlClic(where, bounds))
        return false;
    // The press is the control's, whether or not it chose a value: the
    // control's value message (DoFrameMessage) stores what it chose.
    std::unique_ptr<VGridCellValue> value(_GetCellValue(column, row));
    if (value)
        (void)displayer->HandleControlClic(fView.get(), row, value.get(), where, bounds);
    return true;
}

int32_t VFormListBox::_FindControlColumn(const VGridControl* inControl) const
{
    if (inControl == nullptr || !fView)
        return 0;
    for (int32_t column = 1; column <= GetColumnCount(); ++column) {
        const VGridColumn* object = GetColumn(column);
        const VGridCellDisplayer* displayer =
            object != nullptr ? object->GetCellDisplayer(0, inControl->GetRow()) : nullptr;
        if (displayer != nullptr &&
            (displayer->GetCellControl() == inControl || displayer->GetExtraControl() == inControl ||
             displayer->GetTreeControl() == inControl))
            return column;
    }
    return 0;
}

int32_t VFormListBox::DoFrameMessage(const VFrameMessage& inMessage)
{
    ovak::VFrame* const sender = fView ? fView->GetFrameMessageSender() : nullptr;
    switch (int32_t(inMessage)) {
        case kFrameMessage_BeforeAction:
            // An action of a frame is about to run (a wheel scroll, a
            // scroll bar): the edit ends with validation, unless the cell
            // editor itself sent it; the action is the sender's.
            if (IsCurEdited() && fCellEditor != nullptr) {
                const ovak::VFrame* editor = fCellEditor->GetTextEditor();
                if (sender == nullptr || sender != editor)
                    (void)RemoveFocusFromCol(fFocusedColumn, true, false, false, true);
            }
            return kGridCtl_NotHandled;
        case VGridControl::kMessage_ColorClic:
            return 0;   // refused
        default:
            break;
    }
    // The header strips' messages name their column by its item; a list
    // header that is not one of this grid's strips is not listened to.
    if (auto* strip = dynamic_cast<ovak::VListHeader*>(sender); strip != nullptr) {
        for (int32_t group : {0, 1})
            if (const VColHeaderScrolledView* view = fView->GetColHeaderStrip(group);
                view != nullptr && view->GetListHeader() == strip) {
                const int32_t column = _FindHeaderItemColumn(strip->GetMessageItemID());
                fStripTrace.push_back(std::to_string(uint32_t(inMessage)) + " " + std::to_string(column));
                return _DoHeaderStripMessage(uint32_t(inMessage), column, strip->GetMessageValue());
            }
        return kGridCtl_NotHandled;
    }
    auto* control = dynamic_cast<VGridControl*>(sender);
    const int32_t column = _FindControlColumn(control);
    if (column < 1)
        return kGridCtl_NotHandled;
    const int32_t row = control->GetRow();
    switch (int32_t(inMessage)) {
        case VGridControl::kMessage_DropDown:
        case VGridControl::kMessage_CheckBox:
        case VGridControl::kMessage_ToggleButton: {
            std::unique_ptr<VGridCellValue> value(_GetCellValue(column, row));
            if (!value)
                return kGridCtl_Done;
            std::unique_ptr<VGridCellValue> old(new VGridCellValue(*value, VGridCellValue::kGCV_Keep));
            if (!control->UpdateValue(*value))
                return kGridCtl_Done;
            // A pop-up's choice equal to the stored value changes nothing,
            // but for booleans and numbers saved as list references.
            if (int32_t(inMessage) == VGridControl::kMessage_DropDown) {
                const VGridCellDisplayer* displayer = control->GetDisplayer();
                const bool always =
                    (displayer != nullptr && displayer->GetValueType() == kLBValue_Boolean) ||
                    (displayer != nullptr && displayer->GetChoiceListSaveMode() == kChoiceList_SaveReference &&
                     value->IsNumeric());
                if (!always && value->CompareTo(*old, true) == 0)
                    return kGridCtl_Done;
            }
            if (_SetCellValue(column, row, *value, *old)) {
                (void)_SendColumnEvent(20, GetColumn(column));   // onDataChange
                RequestInval(false);
            }
            return kGridCtl_Done;
        }
        case VGridControl::kMessage_TreeItem: {
            // The break row's collapsed state turns; the payload tells
            // whether the branch below follows.
            if (!IsBreakRow(row))
                return kGridCtl_Done;
            const auto* recursive = dynamic_cast<const ovak::VBoolean*>(control->GetPayload());
            const VFormGridTreeItem* item = fGridRows[size_t(row - 1)];
            (void)_ExpandCollapse(row, !item->IsCollapsed(), recursive != nullptr && recursive->GetBoolean());
            return kGridCtl_Done;
        }
        case VGridControl::kMessage_AlternateButton:
            (void)_SendColumnEvent(38, GetColumn(column));   // onAlternateClick
            return kGridCtl_Done;
        default:
            return kGridCtl_NotHandled;
    }
}

int32_t VFormListBox::_FindHeaderItemColumn(int32_t inItemID) const
{
    if (!fView || inItemID <= 0)
        return 0;
    for (int32_t column = 1; column <= GetColumnCount() + 1; ++column)
        if (const VGridColumn* object = fView->GetColumn(column);
            object != nullptr && object->GetHeaderItemID() == inItemID)
            return column;
    return 0;
}

bool VFormListBox::_SendHeaderStripMessage(uint32_t inMessage, int32_t inColumn, int32_t inValue)
{
    if (!fView)
        return false;
    const VGridColumn* column = fView->GetColumn(inColumn);
    const bool locked = inColumn <= fView->GetLockedColumnCount() && inColumn <= GetColumnCount();
    const VColHeaderScrolledView* strip = fView->GetColHeaderStrip(locked ? 0 : 1);
    ovak::VListHeader* header = strip != nullptr ? strip->GetListHeader() : nullptr;
    if (column == nullptr || header == nullptr || header->GetItemByID(column->GetHeaderItemID()) == nullptr ||
        !header->IsFrameMessagingEnabled())
        return false;
    header->SendItemMessage(inMessage, column->GetHeaderItemID(), inValue);
    return true;
}

int32_t VFormListBox::_DoHeaderStripMessage(uint32_t inMessage, int32_t inColumn, int32_t inValue)
{
    using ovak::VListHeader;
    const int32_t filler = GetColumnCount() + 1;
    VGridColumn* column = inColumn >= 1 && inColumn < filler ? GetColumn(inColumn) : nullptr;
    switch (inMessage) {
        case VListHeader::kMessage_Refresh:
            RequestInval(false);
            return kGridCtl_Done;
        case VListHeader::kMessage_ItemPressed:
            // The edit in progress ends with validation; the press is the
            // strip's.
            if (fFocusedColumn != 0)
                (void)RemoveFocusFromCol(fFocusedColumn, true, false, false, true);
            return kGridCtl_NotHandled;
        case VListHeader::kMessage_ItemClicked:
            if (inColumn == filler) {
                fLastEventColumn = 0;
                fLastEventRow = 0;
                (void)SendEvent(42);   // onHeaderClick, for the list box
                return kGridCtl_Done;
            }
            break;
        case VListHeader::kMessage_ItemResized:
        case VListHeader::kMessage_ItemMoved:
        case VListHeader::kMessage_ItemResizing:
        case VListHeader::kMessage_SeparatorDoubleClick:
        case VListHeader::kMessage_ShowItem:
        case VListHeader::kMessage_ItemEventOnly:
            break;
        default:
            return kGridCtl_NotHandled;
    }
    // An item of no column changes nothing.
    if (column == nullptr)
        return inMessage == VListHeader::kMessage_ItemMoved ? kGridCtl_NotHandled : kGridCtl_Done;
    switch (inMessage) {
        case VListHeader::kMessage_ItemResized:
        case VListHeader::kMessage_ItemResizing:
            // The message carries a 16-bit pixel count.
            (void)fView->SetColumnWidth(inColumn, int16_t(std::clamp(inValue, 0, 32767)), false, false);
            RequestInval(false);
            return kGridCtl_Done;
        case VListHeader::kMessage_ItemMoved: {
            // Static columns neither move nor take a moved column.
            const int32_t to = inColumn + inValue;
            const int32_t statics = fView->GetFixedColumnCount();
            if (inValue == 0 || to < 1 || to > GetColumnCount() || inColumn <= statics || to <= statics)
                return kGridCtl_NotHandled;
            _MoveColumnTo(inColumn, to);
            DeSelectAllHeaders(nullptr);
            (void)_SendColumnEvent(32, GetColumn(to));   // onColumnMove
            return kGridCtl_NotHandled;
        }
        case VListHeader::kMessage_SeparatorDoubleClick: {
            // The best width, its resize event raised at once.
            const double best = std::max(10.0, std::ceil(_GetColumnBestWidth(inColumn)));
            ++fColumnResizeHeld;
            (void)fView->SetColumnWidth(inColumn, int16_t(std::min(best, 32767.0)), false, false);
            --fColumnResizeHeld;
            (void)_SendColumnEvent(33, GetColumn(inColumn));   // onColumnResize
            RequestInval(false);
            return kGridCtl_Done;
        }
        case VListHeader::kMessage_ShowItem: {
            // Only the scrolling columns scroll: the area from the message's
            // position (in the scrolling columns), as wide as the column.
            if (inColumn <= fView->GetLockedColumnCount())
                return kGridCtl_Done;
            const double left = inValue, right = left + column->GetWidth();
            const double view = _ScrollingViewWidth();
            if (right > fScrollX + view)
                fScrollX = right - view;
            if (left < fScrollX)
                fScrollX = left;
            fScrollX = std::clamp(fScrollX, 0.0, _MaxHorizontalScroll());
            RequestInval(false);
            return kGridCtl_Done;
        }
        case VListHeader::kMessage_ItemEventOnly:
            // A header click closes the editor: a refused value is dropped.
            if (fFocusedColumn != 0)
                (void)RemoveFocusFromCol(fFocusedColumn, true, false, true, true);
            fLastEventColumn = inColumn;
            fLastEventRow = 0;
            (void)_SendHeaderFooterEvent(42, column, false);   // onHeaderClick
            return kGridCtl_Done;
        default:
            break;
    }
    // A click on a column's header: pressed alone, onHeaderClick, and the
    // sort the methods allow.
    if (column->GetHeader() == nullptr)
        return kGridCtl_Done;
    if (fFocusedColumn != 0)
        (void)RemoveFocusFromCol(fFocusedColumn, true, false, true, true);
    SelectHeaders(inColumn, 1, kCellSel_Replace, nullptr);
    fLastEventColumn = inColumn;
    fLastEventRow = 0;
    if (_SendHeaderFooterEvent(42, column, false) == 0 && fView->CanSortColumns() &&
        SortColumn(inColumn, -1))                          // onHeaderClick
        (void)_SendHeaderFooterEvent(30, column, false);   // onAfterSort
    DeSelectAllHeaders(nullptr);
    RequestInval(false);
    return kGridCtl_Done;
}

bool VFormListBox::IsInFooterStrip(const VPoint& inLocal) const
{
    const VRect rect = GetViewRect(-1);
    return FootersShown() && rect.Contains(inLocal) && inLocal.y >= rect.y + rect.height - FooterHeight();
}

bool VFormListBox::DoMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inDoubleClick, bool inContextual)
{
    fLastMouse = inLocal;
    fHeaderPressed = false;
    if (IsHierarchical() && DoHierarchyMouseDown(inLocal, inModifiers, inDoubleClick))
        return true;
    int32_t column = 0, row = 0;
    if (!FindCell(inLocal, column, row))
        return false;
    // Right of every column: the filler column.
    if (column == 0)
        column = GetColumnCount() + 1;
    if (IsInFooterStrip(inLocal))
        return DoMouseDownInColFooter(column);
    if (row == -1)
        return DoMouseDownInColHeader(column, inContextual, inDoubleClick);
    if (column == GetColumnCount() + 1) {
        fLastEventColumn = column;
        fLastEventRow = row >= 1 ? row : 0;
        _SetCurrentPos(fLastEventRow, true);
        SendEvent(4);   // onClick, for the list box alone
        return true;
    }

    // The edit in progress ends first; a refused value keeps it, with the
    // cell's stored value back in the editor, and the click is ignored.
    const bool wasEditing = fCellEditor != nullptr && IsCurEdited();
    const int32_t focusedRow = fFocusedRow;
    if (fFocusedColumn != 0 && !RemoveFocusFromCol(fFocusedColumn, true, false, false, true)) {
        ResetTextInput(fFocusedColumn, fFocusedRow, true);
        return true;
    }
    fLastEventColumn = column;
    fLastEventRow = row >= 1 ? row : 0;
    if (row >= 1)
        _SetCurrentPos(row, true);
    VGridColumn* columnObject = GetColumn(column);
    if (columnObject == nullptr)
        return true;
    fGridStatus = 0;
    fRecorder->SetCell(column, row);
    fRecorder->SetTicks(VTickClock::GetTicks());

    const int32_t before = GetSelectedRowsCount();
    std::vector<bool> selectionBefore;
    for (int32_t r = 1; r <= fDataRowCount; ++r)
        selectionBefore.push_back(IsRowSelected(r));
    const bool validRow = row >= 1 && row <= fDataRowCount;
    // The editability test raises onBeforeDataEntry: asked once a press.
    int editable = -1;
    const auto isEditable = [&] {
        if (editable < 0)
            editable = _IsCellEditable(column, row) ? 1 : 0;
        return editable == 1;
    };

    if (inContextual) {
        if (!validRow) {
            (void)DeSelectAllRows(true);
            _SetLastSelectedRow(0);
        } else if (!IsRowSelected(row)) {
            (void)SelectRow(row, kListSelect_Replace, true, true);
        }
        SendEvent(inDoubleClick ? 13 : 4);
    } else if (inDoubleClick) {
        if (!validRow)
            (void)DeSelectAllRows(true);
        else
            (void)SelectRow(row, kListSelect_Replace, true, true);
        SendEvent(13);   // onDoubleClick
        if (validRow)
            DoDoubleClic();
    } else if (!validRow) {
        (void)DeSelectAllRows(true);
        _SetLastSelectedRow(0);
        SendEvent(4);
    } else if (!fSingleClickEdit || (_IsRowEnabled(row) && isEditable())) {
        const bool wasSelected = IsRowSelected(row);
        if ((inModifiers & kModifier_Shift) != 0) {
            (void)SelectRow(row, kListSelect_Extend, true, true);
        } else if ((inModifiers & (kModifier_Command | kModifier_Control)) != 0) {
            (void)SelectRow(row, kListSelect_Toggle, true, true);
        } else {
            if ((inModifiers & kModifier_Option) == 0 && !fSingleClickEdit)
                (void)SelectRow(row, kListSelect_Replace, true, true);
            // An edit is armed on a row that was selected already: idle
            // time opens it once the double-click delay has passed.
            if ((wasSelected || fSingleClickEdit) && columnObject->GetDataSource() != nullptr &&
                (row == focusedRow || !wasEditing || fSingleClickEdit) && fView->IsFocusable() && isEditable() &&
                _IsRowEnabled(row)) {
                fRecorder->SetTicks(VTickClock::GetTicks());
                fGridStatus |= kGridStatus_EditArmed;
                fExtraDrawing = wasEditing;
            }
        }
        SendEvent(4);
    } else {
        if (_IsRowSelectable(row))
            (void)SelectRow(row, kListSelect_Replace, true, true);
        else
            (void)DeSelectAllRows(true);
        SendEvent(4);
    }

    bool changed = GetSelectedRowsCount() != before;
    for (int32_t r = 1; !changed && r <= fDataRowCount && size_t(r) <= selectionBefore.size(); ++r)
        changed = selectionBefore[size_t(r - 1)] != IsRowSelected(r);
    RequestInval(false);
    if (changed)
        NotifySelectionChange();
    return true;
}

bool VFormListBox::DoMouseDownInColHeader(int32_t inColumn, bool inSecondary, bool inDoubleClick)
{
    VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr || column->GetHeader() == nullptr)
        return true;
    if (inSecondary) {
        fLastEventColumn = inColumn;
        fLastEventRow = 0;
        (void)_SendHeaderFooterEvent(42, column, false);   // onHeaderClick, nothing pressed nor sorted
        return true;
    }
    // The header strip reports the user's actions on its items: the press
    // first (the edit in progress ends).
    if (!_SendHeaderStripMessage(ovak::VListHeader::kMessage_ItemPressed, inColumn))
        (void)_DoHeaderStripMessage(ovak::VListHeader::kMessage_ItemPressed, inColumn, 0);
    fGridStatus = 0;
    // A press on a column border resizes that column and does nothing else;
    // a double-click there gives it its best width.
    int32_t sized = 0;
    if (fView->ResizeColumn(_ToGridX(fLastMouse.x), true, &sized)) {
        if (inDoubleClick) {
            if (!_SendHeaderStripMessage(ovak::VListHeader::kMessage_SeparatorDoubleClick, sized))
                (void)_DoHeaderStripMessage(ovak::VListHeader::kMessage_SeparatorDoubleClick, sized, 0);
            return true;
        }
        fSizingColumn = sized;
        fSizer = std::make_unique<VGridColumnSizer>(fView.get(), fView.get(), _ToGridX(fLastMouse.x), GetColumn(sized),
                                                    sized);
        fSizer->DoStart();
        if (!IsButtonDown()) {
            fSizingColumn = 0;
            fSizer.reset();
        }
        return true;
    }
    SelectHeaders(inColumn, 1, kCellSel_Replace, nullptr);
    RequestInval(false);
    if (IsButtonDown()) {
        // Followed until the release: over another header the column
        // moves there, else the click goes on.
        fRecorder->SetCell(inColumn, 0);
        fHeaderPressed = true;
        return true;
    }
    _FinishHeaderClick(inColumn, false);
    return true;
}

void VFormListBox::_FinishHeaderClick(int32_t inColumn, bool inReleased)
{
    // A click ends over the pressed header (sorting as the methods allow);
    // released elsewhere, the header gets its event only.
    VRect header;
    const bool over = !inReleased || (GetHeaderRect(inColumn, header) && header.Contains(fLastMouse));
    const uint32_t message = over ? ovak::VListHeader::kMessage_ItemClicked : ovak::VListHeader::kMessage_ItemEventOnly;
    if (!_SendHeaderStripMessage(message, inColumn))
        (void)_DoHeaderStripMessage(message, inColumn, 0);
    if (!over) {
        DeSelectAllHeaders(nullptr);
        RequestInval(false);
    }
}

bool VFormListBox::_DragHeaderTo(int32_t inFrom, int32_t& outTo) const
{
    outTo = 0;
    int32_t column = 0, row = 0;
    if (!FindCell(fLastMouse, column, row) || row != -1 || column < 1 || column == inFrom)
        return false;
    // Static columns neither move nor take a moved column.
    const int32_t statics = fView->GetFixedColumnCount();
    if (inFrom <= statics || column <= statics)
        return false;
    outTo = column;
    return true;
}

bool VFormListBox::DoMouseDownInColFooter(int32_t inColumn)
{
    VGridColumn* column = GetColumn(inColumn);
    if (inColumn == GetColumnCount() + 1 || (column != nullptr && column->GetFooter() != nullptr)) {
        fLastEventColumn = inColumn;
        fLastEventRow = 0;
        (void)_SendHeaderFooterEvent(57, column, true);   // onFooterClick
    }
    return true;
}

void VFormListBox::_TrackColumnSize(const VPoint& inLocal)
{
    VGridColumn* column = GetColumn(fSizingColumn);
    if (column == nullptr || !fSizer)
        return;
    if (!fSizer->DoMove(_ToGridX(inLocal.x)))
        return;
    (void)_SendColumnEvent(33, column);   // onColumnResize, at once while the mouse resizes
    RequestInval(false);
}

void VFormListBox::DoMouseUp(const VPoint& inLocal)
{
    fLastMouse = inLocal;
    if (fDraggedBar) {
        _TrackVerticalScrollBar(inLocal, true);
        return;
    }
    if (fSizingColumn != 0) {
        _TrackColumnSize(inLocal);
        const int32_t sized = fSizingColumn;
        fSizingColumn = 0;
        fSizer.reset();
        // The strip reports the width the column ends with.
        if (const VGridColumn* column = GetColumn(sized))
            (void)_SendHeaderStripMessage(ovak::VListHeader::kMessage_ItemResized, sized, column->GetWidth());
        return;
    }
    if (!fHeaderPressed)
        return;
    fHeaderPressed = false;
    const int32_t from = fRecorder->GetCellColumn();
    int32_t to = 0;
    if (_DragHeaderTo(from, to)) {
        if (!_SendHeaderStripMessage(ovak::VListHeader::kMessage_ItemMoved, from, to - from))
            (void)_DoHeaderStripMessage(ovak::VListHeader::kMessage_ItemMoved, from, to - from);
        // The strip then shows the moved column where it landed.
        if (to > fView->GetLockedColumnCount()) {
            double left = 0;
            for (int32_t c = fView->GetLockedColumnCount() + 1; c < to; ++c)
                if (const VGridColumn* column = GetColumn(c); column != nullptr && !column->IsHidden())
                    left += column->GetWidth();
            (void)_SendHeaderStripMessage(ovak::VListHeader::kMessage_ShowItem, to, int32_t(left));
        }
        return;
    }
    _FinishHeaderClick(from, true);
}

bool VFormListBox::GetHeaderRect(int32_t inColumn, VRect& outRect) const
{
    if (!HeadersShown())
        return false;
    const VRect rect = GetViewRect(-1);
    const VGridColumn* column = GetColumn(inColumn);
    if (column == nullptr || column->IsHidden())
        return false;
    outRect = VRect{_ColumnLeft(inColumn), rect.y, double(column->GetWidth()), HeaderHeight()};
    return true;
}

int32_t VFormListBox::DoColumnWidthChanged(VGridColumn* inColumn)
{
    if (!fColumnResizeEvents || fColumnResizeHeld > 0 || fSizingColumn != 0 || inColumn == nullptr || !fView ||
        fView->GetColumnPosition(inColumn) < 1)
        return kGridCtl_Done;
    const VString& name = inColumn->GetName();
    if (std::find(fResizedColumns.begin(), fResizedColumns.end(), name) == fResizedColumns.end())
        fResizedColumns.push_back(name);
    return kGridCtl_Done;
}

int32_t VFormListBox::DoIdleChildren(bool)
{
    if (!fView)
        return kGridCtl_Done;
    _DoIdleWork();
    // onColumnResize of the columns whose width changed since the last idle
    // time; widths set while they run raise none again.
    if (!fResizedColumns.empty()) {
        std::vector<VString> names;
        names.swap(fResizedColumns);
        ++fColumnResizeHeld;
        for (const VString& name : names)
            for (int32_t c = 1; c <= GetColumnCount(); ++c)
                if (GetColumn(c)->GetName() == name) {
                    (void)_SendColumnEvent(33, GetColumn(c));   // onColumnResize
                    break;
                }
        --fColumnResizeHeld;
    }
    // Row heights or sizes changed in a linked list box: the group takes
    // its common rows again.
    if (fRowsHeightPending) {
        fRowsHeightPending = false;
        if (fLinkManager != nullptr)
            fLinkManager->SynchronizeObjects();
    }
    if ((fGridStatus & kGridStatus_EditArmed) != 0) {
        // The armed edit opens once the double-click delay has passed, or
        // the mouse has left the cell, with the button up; a button held
        // restarts the delay.
        if (fRecorder->CanBeginInput(fLastMouse)) {
            fGridStatus = 0;
            const int32_t column = fRecorder->GetCellColumn(), row = fRecorder->GetCellRow();
            if (_IsCellEnterable(column, row)) {
                (void)ShowRow(row);
                (void)SetFocusOnCellAndStartEdit(column, row, false);
            }
            RequestInval(false);
        } else if (VGridEventRecorder::IsMouseButtonDown()) {
            fRecorder->SetTicks(VTickClock::GetTicks());
        }
    }
    if ((fGridStatus & kGridStatus_FullRedraw) != 0) {
        fGridStatus = 0;
        RequestInval(false);
    }
    return kGridCtl_Done;
}

bool VFormListBox::_IsCellEditable(int32_t inColumn, int32_t inRow)
{
    if (!_IsCellEnterable(inColumn, inRow))
        return false;
    // onBeforeDataEntry: a result of -1 refuses the entry.
    return _SendColumnEvent(41, GetColumn(inColumn)) != -1;
}

bool VFormListBox::SetFocusOnCellAndStartEdit(int32_t inColumn, int32_t inRow, bool)
{
    return EditCell(inColumn, inRow);
}

void VFormListBox::ResetTextInput(int32_t inColumn, int32_t inRow, bool inShowTip)
{
    if (!fCellEditor || fFocusedColumn != inColumn || fFocusedRow != inRow)
        return;
    const VString tip = fCellEditor->GetTipText();
    const VRect placed = fCellEditor->GetCellRect();
    _OpenCellEditor(inColumn, inRow);
    // The new editor lies where the old one was until it is painted.
    if (fCellEditor && fCellEditor->GetCellRect().width <= 0 && placed.width > 0)
        fCellEditor->SetCellRect(placed);
    // The refused value's message shows as the editor's tip, from the
    // middle of its bottom edge.
    if (fCellEditor && inShowTip && !tip.IsEmpty()) {
        fCellEditor->SetTipText(tip);
        const VRect cell = fCellEditor->GetCellRect();
        VToolTipManager::Get().RelaunchTip(fCellEditor.get(), tip,
                                           VPoint{cell.x + cell.width / 2, cell.y + cell.height});
    }
    RequestInval(false);
}
