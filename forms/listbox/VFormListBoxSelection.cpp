// The array list box's row and header selection and its sorts (see the
// header).
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/detail/VFOLinkManager.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONObjectValue.h"
#include "values/ChampVar.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

// ---------------------------------------------------------------------------
// Rows

bool VFormListBox::IsRowSelected(int32_t inRow) const
{
    // Rows count from 1, so row 0 and negative rows read as unselected, as does any row when there
    // is no selection array.
    if (!fSelection || inRow < 1)
        return false;
    bool value = false;
    return fSelection->GetRowBooleanValue(inRow, value) && value;
}

// Walks the whole selection array on each call, so the cost grows with the array. The bound is the
// array's own size and not fDataRowCount; a missing array or a negative size counts as 0.
int32_t VFormListBox::GetSelectedRowsCount() const
{
    int32_t count = 0;
    const int32_t size = fSelection ? std::max(0, fSelection->GetArraySize(false)) : 0;
    for (int32_t r = 1; r <= size; ++r)
        count += IsRowSelected(r) ? 1 : 0;
    return count;
}

// The range test comes first, so the view is asked only about rows from 1 to fDataRowCount. Row 0,
// or row 51 of 50, is simply not selectable.
bool VFormListBox::_IsRowSelectable(int32_t inRow) const
{
    return fView && inRow >= 1 && inRow <= fDataRowCount && fView->IsRowShown(inRow) && fView->IsRowSelectable(inRow);
}

// Both fields take the same number here. SortColumn passes 0 to forget the row, and
// NotifySelectionChange acts only on a number above 0.
void VFormListBox::_SetLastSelectedRow(int32_t inRow)
{
    fLastSelectedRow = inRow;
    fLastSelectedDataRow = inRow;
}

// Writes the selection array directly. It tests neither the selection mode nor whether a row is
// selectable, so callers that care must do so first. The result tells that the write went through,
// not that a value changed.
bool VFormListBox::DoExecuteSelectRows(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                                       bool inSynchronize)
{
    if (!fSelection || fSelection->GetDataSource(0) == nullptr)
        return false;
    int32_t first = inFirst, count = inCount;
    // A first row of 0 or less widens the call to the whole list: first 0 and count 0 over 50 rows
    // become rows 1 to 50.
    if (first <= 0) {
        // All rows.
        first = 1;
        count = std::max(count, fDataRowCount);
    }
    // A count of 0 passes: the range is then empty, yet a replace still clears what was selected.
    if (count < 0)
        return false;
    const int32_t last = first + count - 1;
    VDataSource_array array(fSelection->GetDataSource(0));
    // A short array grows to hold the range, and the new elements are written as unselected. With
    // 3 elements and a last row of 5, elements 4 and 5 are set to false before the action applies.
    if (array.GetCount() < last) {
        const int32_t before = std::max(0, array.GetCount());
        if (array.ResizeForKind(last, CV_Bool, 0, false) != kDS_OK)
            return false;
        for (int32_t r = before + 1; r <= last; ++r)
            (void)array.SetBool(r, false);
    }
    // The clearing must come before the range is written, or it would wipe the new selection too.
    if (inAction == kCellSel_Replace) {
        (void)array.SetAllBools(false);
        // The break rows of a hierarchical list box go too.
        if (fTreeRoot)
            fTreeRoot->Select(false, true);
    }
    // Add and replace both write true; only remove writes false. First 4 and count 3 cover rows 4,
    // 5 and 6.
    for (int32_t r = first; r <= last; ++r)
        (void)array.SetBool(r, inAction != kCellSel_Remove);
    (void)array.Flush();
    if (inSynchronize)
        (void)fSelection->DoSynchronize();
    return true;
}

bool VFormListBox::SelectRows(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction, bool inSynchronize)
{
    return DoExecuteSelectRows(inFirst, inCount, inAction, inSynchronize);
}

// The result tells whether a data row was selected before the call; selected break rows do not
// count in it.
bool VFormListBox::DeSelectAllRows(bool inSynchronize)
{
    // Linked list boxes deselect together.
    if (fLinkManager != nullptr && !fInLinkedCall) {
        // Counted before the manager is called, since afterwards the selection may already be
        // gone.
        const bool some = GetSelectedRowsCount() > 0;
        fLinkManager->SelectRow(0);
        return some;
    }
    if (!fView || !fSelection)
        return false;
    const bool some = GetSelectedRowsCount() > 0;
    fSelection->SetAllBooleanValue(false);
    if (fTreeRoot)
        fTreeRoot->Select(false, true);
    if (inSynchronize)
        (void)fSelection->DoSynchronize();
    return some;
}

bool VFormListBox::SelectRow(int32_t inRow, EListSelectionOption inOption, bool inSynchronize, bool inVisibleOnly)
{
    (void)inVisibleOnly;
    // Tested ahead of the link manager, so a row that cannot be selected here is not passed on to
    // the linked list boxes.
    if (!fView || !_IsRowSelectable(inRow))
        return false;
    // Linked list boxes select the row alone, together.
    if (fLinkManager != nullptr && !fInLinkedCall) {
        // The option plays no part on this path: a toggle of a selected row is passed on as a
        // plain selection of it.
        fLinkManager->SelectRow(inRow);
        return true;
    }
    const int32_t mode = fView->GetCellSelectionMode();
    auto replace = [&]() {
        // When the row is already the only one selected, nothing is written and the result is
        // false, but the anchor still moves there so that a later extend starts from it.
        if (GetSelectedRowsCount() == 1 && IsRowSelected(inRow)) {
            fAnchor = inRow;
            _SetLastSelectedRow(inRow);
            return false;
        }
        (void)DoExecuteSelectRows(inRow, 1, kCellSel_Replace, inSynchronize);
        fAnchor = inRow;
        _SetLastSelectedRow(inRow);
        return true;
    };
    if (mode == kGridSelection_Multiple) {
        if (inOption == kListSelect_Toggle) {
            // Taking a row out leaves the anchor and the last selected row where they were; only
            // adding a row moves them.
            if (IsRowSelected(inRow)) {
                (void)DoExecuteSelectRows(inRow, 1, kCellSel_Remove, inSynchronize);
                return true;
            }
            (void)DoExecuteSelectRows(inRow, 1, kCellSel_Add, inSynchronize);
            fAnchor = inRow;
            _SetLastSelectedRow(inRow);
            return true;
        }
        if (inOption == kListSelect_Extend) {
            // Without an anchor, the range starts at the first visible row, or at row 1 when the
            // view finds none.
            if (fAnchor < 1) {
                int32_t found = 1;
                fAnchor = fView->GetFirstVisibleRow(1, found, false) ? found : 1;
            }
            // The range runs either way from the anchor: anchor 7 and row 3 give rows 3 to 7.
            const int32_t first = std::min(inRow, fAnchor), last = std::max(inRow, fAnchor);
            // Runs of selectable rows: the first replaces, the others add.
            // A row the row control array hides is never selected by a
            // range, as it is never selected alone.
            std::vector<int32_t> starts, ends;
            // The end is capped because the anchor may be a row number beyond the present row
            // count.
            fView->GetSelectableRowsRanges(first, std::min(last, fDataRowCount), starts, ends, true);
            // If row 5 of rows 3 to 7 is not selectable, the runs are 3 to 4 and 6 to 7, each of 4
            // - 3 + 1 = 2 rows. With no run at all, the earlier selection stays.
            for (size_t i = 0; i < starts.size(); ++i)
                (void)DoExecuteSelectRows(starts[i], ends[i] - starts[i] + 1, i == 0 ? kCellSel_Replace : kCellSel_Add,
                                          inSynchronize);
            // The anchor is not moved, so the next extend pivots on the same row.
            _SetLastSelectedRow(inRow);
            return true;
        }
        if (inOption == kListSelect_Replace)
            return replace();
        return false;
    }
    if (mode == kGridSelection_Single) {
        // In single mode a toggle can clear the selected row; every other option, extend included,
        // replaces the selection.
        if (inOption == kListSelect_Toggle && IsRowSelected(inRow)) {
            (void)DoExecuteSelectRows(inRow, 1, kCellSel_Remove, inSynchronize);
            return true;
        }
        return replace();
    }
    return false;
}

void VFormListBox::SelectRow(int32_t inRow, ECellSelectionAction inAction, const VFormObjectRef* inReference)
{
    if (inRow < 0 || inReference == nullptr)
        return;
    if (_MatchForReference(inReference, true, false, false, false)) {
        const int32_t row = inRow;
        bool changed = false;
        // Row 0 and any row past the end both mean the whole list: with 50 rows, row 51 acts on
        // all of them.
        if (row == 0 || row > fDataRowCount) {
            // Every row of the grid: the data rows and, in a hierarchy,
            // the break rows.
            if (IsHierarchical())
                _FillHierarchyArrays();
            if (_GetAllRowsCount() >= 1) {
                if (fDataRowCount >= 1)
                    changed = SelectRows(1, fDataRowCount, inAction, false);
                // The break rows come after the data rows, because a replace in SelectRows
                // deselects the whole tree and would undo them.
                if (IsHierarchical() && fTreeRoot) {
                    for (size_t i = 0; i < fTreeRoot->GetChildCount(); ++i)
                        fTreeRoot->GetChild(i)->Select(inAction != kCellSel_Remove, true);
                    changed = true;
                }
            }
        } else {
            // Neither the selection mode nor _IsRowSelectable is consulted on this path, unlike in
            // the SelectRow that takes an option.
            changed = SelectRows(row, 1, inAction, false);
        }
        if (changed) {
            fLastEventColumn = 0;
            fLastEventRow = row;
            _SetCurrentPos(row, false);
            if (inAction == kCellSel_Replace || inAction == kCellSel_Add)
                _SetLastSelectedRow(row);
        }
    }
    // The redraw is requested even when the reference did not match or nothing changed.
    RequestInval(false);
}

bool VFormListBox::SelectAllRows(bool inSynchronize, bool inVisibleOnly)
{
    if (!fView)
        return false;
    const int32_t mode = fView->GetCellSelectionMode();
    if (mode == kGridSelection_Multiple) {
        // Taken before the runs are written, so the result reflects the selection as the call
        // found it.
        const bool changed = GetSelectedRowsCount() != fDataRowCount;
        // Runs of selectable rows: the first replaces, the others add.
        std::vector<int32_t> starts, ends;
        fView->GetSelectableRowsRanges(1, fDataRowCount, starts, ends, inVisibleOnly);
        for (size_t i = 0; i < starts.size(); ++i) {
            (void)DoExecuteSelectRows(starts[i], ends[i] - starts[i] + 1, i == 0 ? kCellSel_Replace : kCellSel_Add,
                                      inSynchronize);
            // The last selected row ends up as the end of the last run. The anchor stays as it
            // was.
            _SetLastSelectedRow(ends[i]);
        }
        return changed;
    }
    if (mode == kGridSelection_Single) {
        // Single mode selects just the first selectable row. If there is none, the loop stops at
        // fDataRowCount + 1, which SelectRow refuses with false.
        int32_t row = 1;
        while (inVisibleOnly && row <= fDataRowCount && !_IsRowSelectable(row))
            ++row;
        return SelectRow(row, kListSelect_Replace, inSynchronize, false);
    }
    return false;
}

bool VFormListBox::DoSelectAll()
{
    if (!fView)
        return false;
    // While a cell is being edited, the command counts as handled and the rows keep their
    // selection.
    if (IsCurEdited())
        return true;
    if (SelectAllRows(true, true)) {
        fModel->TouchDataCache();
        SendEvent(31);
        RequestInval(false);
    }
    return true;
}

void VFormListBox::NotifySelectionChange()
{
    // The entry area follows the list only when a row is remembered: row 12 invokes
    // gotoPage?value=12, while 0, as left by a sort, invokes nothing.
    if (fView && fView->GetGotoPage() && fLastSelectedDataRow > 0) {
        if (saisierec* entry = GetZ())
            (void)entry->InvokeAction(VString(("gotoPage?value=" + std::to_string(fLastSelectedDataRow)).c_str()));
    }
    fModel->TouchDataCache();
    SendEvent(31);   // onSelectionChange
}

// ---------------------------------------------------------------------------
// Headers

void VFormListBox::SelectHeaders(int32_t inFirst, int32_t inCount, ECellSelectionAction inAction, bool* outChanged)
{
    // Fitted to the column count on each call, so the flags keep up with added or removed columns;
    // new ones start unselected.
    fHeaderSelection.resize(size_t(std::max(0, GetColumnCount())), false);
    VGridView::SelectItems(&fHeaderSelection, inFirst, inCount, inAction, outChanged);
}

void VFormListBox::DeSelectAllHeaders(bool* outChanged) { VGridView::DeSelectAllItems(&fHeaderSelection, outChanged); }

bool VFormListBox::IsHeaderSelected(int32_t inColumn) const
{
    // Columns count from 1 and the flags from 0. The flags are resized only by SelectHeaders, so a
    // column added since then reads as unselected.
    return inColumn >= 1 && size_t(inColumn) <= fHeaderSelection.size() && fHeaderSelection[size_t(inColumn - 1)];
}

int32_t VFormListBox::GetSelectedHeadersCount() const { return VGridView::GetSelectedItemsCount(&fHeaderSelection); }

// ---------------------------------------------------------------------------
// Sorting

namespace {

// Picture, undefined and object kinds and their arrays do not sort.
bool IsSortableKind(uint8_t inKind)
{
    static constexpr uint8_t kUnsortable[] = {3, 5, 10, 19, 38, 39, 40, 41};
    return std::find(std::begin(kUnsortable), std::end(kUnsortable), inKind) == std::end(kUnsortable);
}

}   // namespace

void VFormListBox::_SetLastSortedColumn(int32_t inColumn)
{
    // 0 stands for no sorted column. Any other number without a column is ignored and the earlier
    // value stays.
    if (GetColumn(inColumn) != nullptr || inColumn == 0)
        fLastSortedColumn = inColumn;
}

// Sorts by one column. An order of -1 asks for the opposite of what the header shows; any other
// order is passed on as given.
bool VFormListBox::SortColumn(int32_t inColumn, int32_t inOrder)
{
    VGridColumn* column = GetColumn(inColumn);
    if (!fView || column == nullptr)
        return false;
    bool sortable = false;
    if (VGridData* data = column->GetDataSource()) {
        VDataSource* source = data->GetDataSource(0);
        int16_t length = 0;
        sortable = source != nullptr && IsSortableKind(source->GetValueKind(length));
    }
    // An edit in progress ends first, sortable or not, and its editor
    // closes even on a refused value (dropped): the rows are about to move.
    if (IsCurEdited())
        (void)RemoveFocusFromCol(fFocusedColumn, true, false, true, true);
    if (!sortable)
        return false;
    VGridHeader* header = column->GetHeader();
    int32_t order = inOrder;
    // A header showing 1 gives 2; a header showing 0 or 2, or no header, gives 1.
    if (order == -1)
        order = header != nullptr && header->GetSortOrder() == 1 ? 2 : 1;
    const bool done = _SortColumns({inColumn}, {order});
    if (done) {
        _SetLastSortedColumn(inColumn);
        // The rows have moved, so the remembered number would now name another row.
        _SetLastSelectedRow(0);
        // One column shows the sort indicator.
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            VGridHeader* other = GetColumn(c)->GetHeader();
            if (other != nullptr && other != header && other->GetSortOrder() != 0)
                other->SetSortOrder(0, true);
        }
        if (header != nullptr)
            header->SetSortOrder(order, true);
        RequestInval(false);
    } else if (header != nullptr) {
        // After a failed sort the header shows no order, so the next request with -1 starts again
        // from 1.
        header->SetSortOrder(0, true);
    }
    return done;
}

void VFormListBox::SortColumns(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders,
                               const VFormObjectRef* inReference)
{
    if (!_MatchForReference(inReference, true, false, false, false))
        return;
    const bool done = _SortColumns(inColumns, inOrders);
    // Only the first column counts here: it is recorded after a sort, or loses its indicator after
    // a failure.
    if (!inColumns.empty()) {
        if (done)
            _SetLastSortedColumn(inColumns.front());
        else if (VGridColumn* column = GetColumn(inColumns.front()); column != nullptr && column->GetHeader())
            column->GetHeader()->SetSortOrder(0, true);
    }
    RequestInval(false);
}

// Sorts again from what the headers show. Keys go by column position, not by the order in which
// they were chosen: columns 3 and 5 showing 2 and 1 give columns {3, 5} and orders {2, 1}. With no
// order shown, the empty lists are still passed on, and a hierarchical list box can then sort by
// its hierarchy arrays.
void VFormListBox::UpdateSort()
{
    std::vector<int32_t> columns, orders;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridHeader* header = GetColumn(c)->GetHeader();
        if (header != nullptr && header->GetSortOrder() != 0) {
            columns.push_back(c);
            orders.push_back(header->GetSortOrder());
        }
    }
    (void)_SortColumns(columns, orders);
    RequestInval(false);
}

// Only the indicators go. The arrays were sorted in place, so the rows keep their present order,
// and UpdateSort then finds no sort column.
void VFormListBox::CancelSort()
{
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridHeader* header = GetColumn(c)->GetHeader();
        if (header != nullptr && header->GetSortOrder() != 0)
            header->SetSortOrder(0, true);
    }
    RequestInval(false);
}

// Applies a linked selection to this list box alone. A row that is not selectable here leaves the
// current selection as it is.
void VFormListBox::SelectRowLinked(int32_t inRow)
{
    if (!fView)
        return;
    // The earlier value is put back at the end instead of false, so a nested call does not end the
    // outer one's linked state.
    const bool before = fInLinkedCall;
    // With the flag set, DeSelectAllRows does its own work instead of calling the link manager
    // again.
    fInLinkedCall = true;
    // Row 0 deselects every row; another row is selected alone.
    if (inRow <= 0) {
        (void)DeSelectAllRows(true);
    } else if (_IsRowSelectable(inRow)) {
        (void)DoExecuteSelectRows(inRow, 1, kCellSel_Replace, true);
        fAnchor = inRow;
        _SetLastSelectedRow(inRow);
    }
    fInLinkedCall = before;
    RequestInval(false);
}
