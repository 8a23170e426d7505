// The hierarchy of an array list box: the break rows built from column 1's
// arrays, grid and data row numbering, the cells of break rows, expanding,
// collapsing and selecting breaks, and turning the hierarchy on and off
// (see the header).
#include <algorithm>
#include <memory>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/detail/ArrayReading.h"

using namespace ovak;

// The operands come off in the reverse of the order ExpandCollapse passes them to the constructor:
// collapse, recursive, kind, data row, level. The two lists must change together. All five are
// popped before the null test, so a call without a grid still consumes them.
bool VGridAsyncOpExpandCollapse::Execute(VFormListBox* inGrid)
{
    const int32_t level = Pop();
    const int32_t dataRow = Pop();
    const int32_t kind = Pop();
    const bool recursive = Pop() != 0;
    const bool collapse = Pop() != 0;
    if (inGrid == nullptr)
        return false;
    (void)inGrid->DoExecuteExpandCollapse(collapse, recursive, kind, dataRow, level);
    // True says the operation ran, not that a row changed: the result of DoExecuteExpandCollapse
    // is dropped.
    return true;
}

bool VFormListBox::IsHierarchical() const { return fView && fView->IsHierarchical(); }

// Marks the tree as out of step with its arrays without rebuilding it. DoExecuteExpandCollapse
// looks at the mark and rebuilds before it touches an item. A flat list has no tree, so the call
// does nothing there.
void VFormListBox::_MakeHierarchyDirty()
{
    if (IsHierarchical())
        fHierarchyDirty = true;
}

bool VFormListBox::_IsHierarchyDirty() const { return IsHierarchical() && fHierarchyDirty; }

// Gives column 1's arrays, or null when there is no column array or it holds no variable. Callers
// that get a pointer can therefore count on at least one array.
VGridDataArray* VFormListBox::HierarchyData() const
{
    VGridDataArray* data = GetColumnArray(1);
    return data != nullptr && data->GetVariableCount() > 0 ? data : nullptr;
}

// ---------------------------------------------------------------------------
// Building

void VFormListBox::_FillHierarchyArrays()
{
    // Rebuilds the tree and the two vectors indexed by grid row - 1: fGridRows holds the break
    // item, or null for a data row, and fRowParents the item just above the row. With arrays
    // {France, France, Spain} and {Paris, Lyon, Madrid}, the grid rows are 1 France, 2 Paris, 3
    // Lyon, 4 Spain, 5 Madrid.
    if (!IsHierarchical())
        return;
    if (!fTreeRoot)
        fTreeRoot = std::make_unique<VFormGridTreeItem>(VString("Root"));
    fTreeRoot->Reset(true);
    // The root stands at grid row 0, above the first real row, so a walk from its row + 1 covers
    // the whole grid.
    fTreeRoot->Place(0, 0, -1);
    fGridRows.clear();
    fRowParents.clear();
    VGridDataArray* data = GetColumnArray(1);
    if (data != nullptr && data->GetVariableCount() == 0)
        return;
    // With no data rows the build is skipped, but the code after it still runs and sets the view
    // to zero rows.
    if (data != nullptr && fDataRowCount > 0) {
        const int32_t arrays = data->GetVariableCount();
        // The last array supplies the text of the data rows, so k arrays make k - 1 break levels.
        // A single array still makes one level; its data rows then have no value in column 1.
        const int32_t levels = std::max(1, arrays - 1);
        // Each level's array; a text array is read in place from its slots
        // (their storage does not move while the tree is built).
        struct Level {
            VDSCell cell;
            const uint8_t* slots = nullptr;
            size_t stride = 0;
            int32_t last = -1;
        };
        // Each level's array is fetched once here, so the row loop below does not go back to the
        // data source for every row.
        std::vector<Level> cells(static_cast<size_t>(levels));
        for (int32_t i = 0; i < levels; ++i) {
            Level& level = cells[size_t(i)];
            VDataSource* source = data->GetDataSource(i);
            BuildEmptyCV(CV_Undefined, 0, &level.cell);
            // A source that is missing, cannot be read or is not an array leaves an undefined
            // cell. Its level then yields an empty key for each row instead of stopping the build.
            if (source == nullptr || source->GetValue(level.cell) != kDS_OK || !IsArrayKind(level.cell.fKind))
                BuildEmptyCV(CV_Undefined, 0, &level.cell);
            if (level.cell.fKind == CV_StrUnicodeArray && cv_ArrayHandle(level.cell) != nullptr) {
                level.last = cvarray::LastReadable(level.cell);
                level.slots = cvarray::Slot(level.cell, 0);
                level.stride = size_t(cv_ElementSize(level.cell));
            }
        }
        std::vector<VFormGridTreeItem*> kept(static_cast<size_t>(levels), nullptr);
        // The loop runs over the arrays' size, not fDataRowCount. Where a level's array is
        // shorter, the rows past its end get an empty key.
        const int32_t largest = std::max(0, data->GetArraySize(true));
        // Room for the data rows plus a quarter as many breaks. This is an estimate; more breaks
        // just make the vectors grow.
        fGridRows.reserve(size_t(largest) + size_t(largest) / 4);
        fRowParents.reserve(fGridRows.capacity());
        int32_t breaks = 0;
        VString key;
        for (int32_t d = 1; d <= largest; ++d) {
            VFormGridTreeItem* parent = fTreeRoot.get();
            for (int32_t i = 0; i < levels; ++i) {
                const Level& level = cells[size_t(i)];
                const VDSCell& cell = level.cell;
                const UniChar* units = nullptr;
                int32_t length = 0;
                if (level.slots != nullptr) {
                    // LastReadable bounds the direct access to the slots; past it, units stays
                    // null and length 0, which is the empty key.
                    if (d <= level.last) {
                        const auto* text =
                            reinterpret_cast<const ovak::VInlineString*>(level.slots + size_t(d) * level.stride);
                        units = text->fString;
                        length = text->fString != nullptr ? text->fLength : 0;
                    }
                } else {
                    key.Clear();
                    if (IsArrayKind(cell.fKind) && d <= cv_ArrayCount(cell))
                        (void)GetStringFromArrayWithFormat(cell, d, key, 0, VString(), nullptr);
                    units = key.GetCPointer();
                    length = key.GetLength();
                }
                // Under the same parent, the break of the row before is the
                // parent's last match: tried first without the lookup.
                VFormGridTreeItem* item = kept[size_t(i)] != nullptr && kept[size_t(i)]->HasKey(units, length)
                                              ? kept[size_t(i)]
                                              : parent->GetTreeItem(units, length);
                // A different item from the row before means a new break starts here, so it gets a
                // grid row of its own ahead of the data row. The same item adds nothing.
                if (item != kept[size_t(i)]) {
                    fGridRows.push_back(item);
                    fRowParents.push_back(parent);
                    kept[size_t(i)] = item;
                    // The levels below start again under a new break.
                    std::fill(kept.begin() + i + 1, kept.end(), nullptr);
                    // Place records the number of breaks before this one, its grid row and its
                    // first data row. For Spain above, breaks is 1 and d is 3, so it gets index 1,
                    // grid row 4 and data row 3. The numbering methods below rely on grid row =
                    // break index + first data row, so breaks must be raised after this call.
                    item->Place(breaks, breaks + d, d);
                    ++breaks;
                }
                parent = item;
            }
            // After the inner loop parent is the deepest break, the one that directly holds the
            // data row.
            parent->AddChildRow();
            fGridRows.push_back(nullptr);
            fRowParents.push_back(parent);
        }
        (void)fTreeRoot->Clean(true);
    }
    fView->SetRowCount(int32_t(fGridRows.size()));
    // The flags start again from zero and run parallel to fGridRows. Collapsed marks live in the
    // tree items, so the pass from the root below has to apply them to the new rows.
    fGridRowHidden.assign(fGridRows.size(), 0);
    // Every row is shown now: only collapsed breaks and the row control
    // array change that.
    fFreshRows = true;
    (void)_ExpandCollapseTreeItem(fTreeRoot.get(), false);
    fFreshRows = false;
    fHierarchyDirty = false;
    fView->DoRowsHeightChanged(-1);
}

// ---------------------------------------------------------------------------
// Numbering

bool VFormListBox::IsBreakRow(int32_t inGridRow) const
{
    // Takes any number: rows below 1 or past the end answer false. False alone therefore does not
    // prove that the row is a data row.
    return inGridRow >= 1 && size_t(inGridRow) <= fGridRows.size() && fGridRows[size_t(inGridRow - 1)] != nullptr;
}

bool VFormListBox::_IsRowCollapsed(int32_t inGridRow) const
{
    return IsBreakRow(inGridRow) && fGridRows[size_t(inGridRow - 1)]->IsCollapsed();
}

bool VFormListBox::IsGridRowShown(int32_t inGridRow) const
{
    // A flat list asks the model about the data row. With a hierarchy, the row control array has
    // already been worked into fGridRowHidden by _ExpandCollapseTreeItem, so the flag alone
    // decides.
    if (!IsHierarchical())
        return inGridRow >= 1 && inGridRow <= fDataRowCount && fModel->IsRowVisible(inGridRow);
    return inGridRow >= 1 && size_t(inGridRow) <= fGridRowHidden.size() && !fGridRowHidden[size_t(inGridRow - 1)];
}

// Takes away the breaks that stand above the row: the parent's index counts those before it, and
// the 1 is the parent itself. In the example, grid row 5 lies under Spain, index 1, so it is data
// row 5 - 1 - 1 = 3.
int32_t VFormListBox::_GetDataRowId(int32_t inGridRow) const
{
    if (!IsHierarchical())
        return inGridRow;
    // Zero means "no data row", and callers test for it with row < 1.
    if (inGridRow < 1 || fGridRows.empty() || IsBreakRow(inGridRow))
        return 0;
    // A row past the end borrows the last row's parent, so numbering runs on: grid row 6 in the
    // example gives 6 - 1 - 1 = 4, one past the last data row.
    const size_t index = std::min(size_t(inGridRow), fRowParents.size()) - 1;
    const VFormGridTreeItem* parent = fRowParents[index];
    return inGridRow - (parent != nullptr ? parent->GetBreakIndex() : 0) - 1;
}

// Also gives the language column that grid column 1 stands for on this row. Language columns count
// each hierarchy array as a column of its own.
int32_t VFormListBox::_GetDataCellId(int32_t inGridRow, int32_t& outLanguageColumn) const
{
    const int32_t row = _GetDataRowId(inGridRow);
    outLanguageColumn = 1;
    const VGridDataArray* data = HierarchyData();
    if (IsHierarchical() && data != nullptr && data->GetVariableCount() > 1) {
        const VFormGridTreeItem* parent =
            inGridRow >= 1 && size_t(inGridRow) <= fRowParents.size() ? fRowParents[size_t(inGridRow - 1)] : nullptr;
        // Levels count from 0, so a parent at level 1 gives column 3, the last of three arrays.
        // Without a parent the sum comes to the array count, the same column.
        outLanguageColumn = (parent != nullptr ? parent->GetLevel() : data->GetVariableCount() - 2) + 2;
    }
    return row;
}

// Turns a break's grid row into its first data row, with the level counted from 1. Spain at grid
// row 4 with index 1 gives data row 3, level 1. A row that is not a break gives 0 and level 0; a
// flat list gives the row back unchanged.
int32_t VFormListBox::_GetBreakRowId(int32_t inGridRow, int32_t& outLevel) const
{
    outLevel = 0;
    if (!IsHierarchical())
        return inGridRow;
    if (!IsBreakRow(inGridRow))
        return 0;
    const VFormGridTreeItem* item = fGridRows[size_t(inGridRow - 1)];
    outLevel = item->GetLevel() + 1;
    return inGridRow - item->GetBreakIndex();
}

int32_t VFormListBox::_GetBreakLevel(int32_t inGridRow) const
{
    return IsBreakRow(inGridRow) ? fGridRows[size_t(inGridRow - 1)]->GetLevel() + 1 : 0;
}

// The inverse of _GetDataRowId: data row 3 under Spain, index 1, gives 3 + 1 + 1 = 5.
int32_t VFormListBox::GetGridRowId(int32_t inDataRow) const
{
    if (!IsHierarchical() || !fTreeRoot || inDataRow < 1)
        return inDataRow;
    // The lookup is held to the last data row while the sum uses the row asked for, so rows past
    // the end map on in step with _GetDataRowId. Level -1 asks for the deepest break.
    VFormGridTreeItem* deepest = fTreeRoot->GetDataRowParent(std::min(inDataRow, _GetRowsCount()), -1);
    if (deepest == nullptr || deepest == fTreeRoot.get())
        return inDataRow;
    return inDataRow + deepest->GetBreakIndex() + 1;
}

// Finds the grid cell for a language row and column. True means the cell is a break's, false a
// data cell, a header or no cell; a part that has no place in the grid comes out as -1.
bool VFormListBox::GetGridCellPos(int32_t inDataRow, int32_t inLanguageColumn, int32_t& outGridRow,
                                  int32_t& outGridColumn) const
{
    outGridRow = inDataRow;
    outGridColumn = inLanguageColumn;
    const VGridDataArray* data = HierarchyData();
    if (!IsHierarchical() || data == nullptr)
        return false;
    const int32_t k = data->GetVariableCount();
    if (inDataRow < 1) {
        outGridRow = inDataRow;
    } else if (inDataRow > _GetRowsCount()) {
        outGridRow = -1;
        return false;
    }
    // Columns 1 to k - 1 are break levels, all drawn in grid column 1, so the level picks the
    // break's row instead of the column.
    if (inLanguageColumn > 0 && inLanguageColumn < k && fTreeRoot && inDataRow >= 1) {
        if (VFormGridTreeItem* item = fTreeRoot->GetDataRowParent(inDataRow, inLanguageColumn - 1)) {
            outGridRow = item->GetGridRow();
            outGridColumn = 1;
            return true;
        }
    }
    if (inLanguageColumn > 0) {
        // The k hierarchy arrays share grid column 1. With k = 2, language column 2 gives 1 and
        // column 3 gives 2.
        outGridColumn = inLanguageColumn + 1 - k;
        if (outGridColumn > GetColumnCount())
            outGridColumn = -1;
    }
    if (inDataRow >= 1)
        outGridRow = GetGridRowId(inDataRow);
    return false;
}

// The way back from GetGridCellPos, rewriting both arguments in place. Without a hierarchy they
// stay as they are.
void VFormListBox::GetDataCellPosition(int32_t& ioRow, int32_t& ioColumn)
{
    const VGridDataArray* data = HierarchyData();
    if (!IsHierarchical() || data == nullptr)
        return;
    const int32_t k = data->GetVariableCount();
    const int32_t gridColumn = ioColumn;
    if (ioRow == 0) {
        // In the header row, column 1 stays 1 and the others move past the hierarchy arrays: with
        // k = 2, grid column 2 becomes 3.
        ioColumn = gridColumn == 1 ? 1 : k + gridColumn - 1;
        return;
    }
    if (IsBreakRow(ioRow)) {
        int32_t level = 0;
        // A break answers with its first data row and its level as the column, whichever grid
        // column was given.
        ioRow = _GetBreakRowId(ioRow, level);
        ioColumn = level;
        return;
    }
    int32_t languageColumn = 1;
    ioRow = _GetDataCellId(ioRow, languageColumn);
    ioColumn = gridColumn == 0 ? 0 : languageColumn + (gridColumn - 1);
}

// ---------------------------------------------------------------------------
// Cells

VGridCellValue* VFormListBox::_GetGridCellValue(int32_t inColumn, int32_t inGridRow, int32_t& outSourceIndex) const
{
    // Reads a cell by grid row. outSourceIndex tells which of column 1's arrays the value came
    // from, and stays 0 for the other columns.
    outSourceIndex = 0;
    if (!IsHierarchical())
        return _GetCellValue(inColumn, inGridRow);
    if (inGridRow < 1 || size_t(inGridRow) > fGridRows.size())
        return nullptr;
    const VFormGridTreeItem* item = fGridRows[size_t(inGridRow - 1)];
    const VGridColumn* column = GetColumn(inColumn);
    VGridData* data = column != nullptr ? column->GetDataSource() : nullptr;
    if (data == nullptr)
        return nullptr;
    if (inColumn == 1) {
        const auto* arrays = dynamic_cast<const VGridDataArray*>(data);
        const int32_t k = arrays != nullptr ? arrays->GetVariableCount() : 1;
        if (item != nullptr) {
            outSourceIndex = item->GetLevel();
            // A break has no value of its own: it shows the element of its first data row in its
            // level's array.
            return data->GetRowValue(inGridRow - item->GetBreakIndex(), item->GetLevel());
        }
        // With one array its values already stand in the breaks, so the data rows below show
        // nothing in column 1.
        if (k <= 1)
            return nullptr;
        outSourceIndex = k - 1;
        return data->GetRowValue(_GetDataRowId(inGridRow), k - 1);
    }
    // Break rows are empty outside column 1.
    return item != nullptr ? nullptr : data->GetRowValue(_GetDataRowId(inGridRow), 0);
}

// Editing works in data rows while the cell methods here work in grid rows, hence the conversion.
// _SetEditedCellValue does the same for writing.
VGridCellValue* VFormListBox::_GetEditedCellValue(int32_t inColumn, int32_t inRow) const
{
    if (!IsHierarchical())
        return _GetCellValue(inColumn, inRow);
    int32_t source = 0;
    return _GetGridCellValue(inColumn, GetGridRowId(inRow), source);
}

bool VFormListBox::_SetEditedCellValue(int32_t inColumn, int32_t inRow, const VGridCellValue& inNewValue,
                                       const VGridCellValue& inOldValue)
{
    if (!IsHierarchical())
        return _SetCellValue(inColumn, inRow, inNewValue, inOldValue);
    return _SetGridCellValue(inColumn, GetGridRowId(inRow), inNewValue, inOldValue);
}

// Writes a data row's cell; break rows are refused. In column 1 the target is the last array,
// which makes no break when there are two or more, so an edit leaves the tree's shape alone and
// needs no rebuild.
bool VFormListBox::_SetGridCellValue(int32_t inColumn, int32_t inGridRow, const VGridCellValue& inNewValue,
                                     const VGridCellValue& inOldValue)
{
    if (!IsHierarchical())
        return _SetCellValue(inColumn, inGridRow, inNewValue, inOldValue);
    if (inGridRow < 1 || size_t(inGridRow) > fGridRows.size() || IsBreakRow(inGridRow))
        return false;
    VGridDataArray* array = GetColumnArray(inColumn);
    if (array == nullptr || (inColumn == 1 && array->GetVariableCount() <= 1))
        return false;
    const int32_t row = _GetDataRowId(inGridRow);
    const int32_t source = inColumn == 1 ? array->GetVariableCount() - 1 : 0;
    // The new value goes in first and the old one into element 0 only once that has worked, so a
    // failed write leaves element 0 untouched.
    if (row < 1 || array->SetRowValue(row, inNewValue, source, nullptr) != 0)
        return false;
    (void)array->SetRowValue(0, inOldValue, source, nullptr);
    if (VDataSource* level = array->GetDataSource(source)) {
        VDataSource_array elements(level);
        // The written row is made the current element before Flush.
        elements.SetCurrentIndex(row);
        (void)elements.Flush();
    }
    return true;
}

// Refuses the same cells as _SetGridCellValue, break rows and column 1 with a single array, so
// that editing does not start where the value could not be stored.
bool VFormListBox::_IsGridCellEnterable(int32_t inColumn, int32_t inGridRow) const
{
    if (!IsHierarchical())
        return _IsCellEnterable(inColumn, inGridRow);
    if (IsBreakRow(inGridRow))
        return false;
    const VGridDataArray* array = GetColumnArray(1);
    if (inColumn == 1 && (array == nullptr || array->GetVariableCount() <= 1))
        return false;
    return _IsCellEnterable(inColumn, _GetDataRowId(inGridRow));
}

// The indent is counted in levels, not in pixels. With three arrays, breaks give 0 and 1 and data
// rows 2.
int32_t VFormListBox::GetCellHOffset(int32_t inColumn, int32_t inGridRow) const
{
    if (!IsHierarchical() || inColumn != 1 || inGridRow < 1 || size_t(inGridRow) > fGridRows.size())
        return 0;
    if (const VFormGridTreeItem* item = fGridRows[size_t(inGridRow - 1)])
        return item->GetLevel();
    const VGridDataArray* data = HierarchyData();
    return data != nullptr ? std::max(0, data->GetVariableCount() - 1) : 0;
}

// ---------------------------------------------------------------------------
// Expanding and collapsing

bool VFormListBox::SetGridRowHidden(int32_t inGridRow, bool inHidden)
{
    // True means the flag really changed; callers gather this to report whether anything moved.
    // Redrawing is left to them.
    if (inGridRow < 1 || size_t(inGridRow) > fGridRowHidden.size() ||
        fGridRowHidden[size_t(inGridRow - 1)] == uint8_t(inHidden))
        return false;
    fGridRowHidden[size_t(inGridRow - 1)] = uint8_t(inHidden);
    return true;
}

void VFormListBox::DeselectGridRow(int32_t inGridRow)
{
    // A break's selection is kept in its tree item, a data row's in the list's selection under its
    // data row number, so each is cleared in its own place.
    if (VFormGridTreeItem* item = IsBreakRow(inGridRow) ? fGridRows[size_t(inGridRow - 1)] : nullptr) {
        item->Select(false, false);
        return;
    }
    const int32_t row = _GetDataRowId(inGridRow);
    if (row >= 1 && IsRowSelected(row))
        (void)SelectRows(row, 1, kCellSel_Remove, false);
}

// Applies the item's collapsed mark to the rows below it; the caller sets the mark first. The
// item's whole range is written before its children are visited, so children that stay collapsed
// hide their own rows again under an expanded parent. The other order would reveal them.
bool VFormListBox::_ExpandCollapseTreeItem(VFormGridTreeItem* inItem, bool inRecursive)
{
    if (inItem == nullptr || inItem->GetChildRowCount() == 0)
        return false;
    bool changed = false;
    const bool collapsed = inItem->IsCollapsed();
    const bool control = fView->GetExtraProperties() != nullptr;
    // On a fresh build every flag is already 0, so an expanded item without a row control array
    // has nothing to write. Its children are still visited, as some may be collapsed.
    if (!fGridRows.empty() && !(fFreshRows && !collapsed && !control)) {
        // Without a row control array the break counts as shown at once. With one, a visible data
        // row must be found below it first.
        bool shown = !control;
        const int32_t last = std::min(inItem->GetLastGridRow(), int32_t(fGridRows.size()));
        for (int32_t r = inItem->GetGridRow() + 1; r <= last; ++r) {
            uint8_t& hidden = fGridRowHidden[size_t(r - 1)];
            if (hidden != uint8_t(collapsed)) {
                hidden = uint8_t(collapsed);
                changed = true;
            }
            if (collapsed)
                DeselectGridRow(r);
            if (!control || fGridRows[size_t(r - 1)] != nullptr)
                continue;
            const int32_t row = _GetDataRowId(r);
            if (!fModel->IsRowVisible(row)) {
                if (!collapsed) {
                    changed = SetGridRowHidden(r, true) || changed;
                    DeselectGridRow(r);
                }
                continue;
            }
            shown = true;
            if (!collapsed && IsCurEdited() && fFocusedRow == row)
                (void)_EndFocusInCell(fFocusedColumn, false, false, false);
        }
        // When the control array hides every data row under a break, the break goes too. The root
        // has grid row 0 and is left out.
        if (!shown && inItem->GetGridRow() > 0) {
            changed = SetGridRowHidden(inItem->GetGridRow(), true) || changed;
            DeselectGridRow(inItem->GetGridRow());
        }
    }
    // Everything below a collapsed item is hidden by now, so the children matter only if they must
    // take over its mark.
    if (!inRecursive && inItem->IsCollapsed())
        return changed;
    for (size_t i = 0; i < inItem->GetChildCount(); ++i) {
        VFormGridTreeItem* child = inItem->GetChild(i);
        // The child's mark is set before the call because the call reads it.
        if (inRecursive && child->IsCollapsed() != inItem->IsCollapsed()) {
            child->SetCollapsed(inItem->IsCollapsed());
            changed = true;
        }
        changed = _ExpandCollapseTreeItem(child, inRecursive) || changed;
    }
    return changed;
}

namespace {

// Sets a break's mark; true when it changed.
bool Mark(VFormGridTreeItem* inItem, bool inCollapse)
{
    if (inItem->IsCollapsed() == inCollapse)
        return false;
    inItem->SetCollapsed(inCollapse);
    return true;
}

}   // namespace

// Opens or closes the break on one grid row. The event goes out even when nothing changed;
// DoExecuteExpandCollapse sends none itself.
bool VFormListBox::_ExpandCollapse(int32_t inGridRow, bool inCollapse, bool inRecursive)
{
    if (!IsBreakRow(inGridRow))
        return false;
    VFormGridTreeItem* item = fGridRows[size_t(inGridRow - 1)];
    bool changed = Mark(item, inCollapse);
    changed = _ExpandCollapseTreeItem(item, inRecursive) || changed;
    fView->DoRowsHeightChanged(-1);
    RequestInval(false);
    SendEvent(inCollapse ? 44 : 43);   // onCollapse, onExpand
    return changed;
}

// Opens what lies above the row, not the row itself: for a break it starts at the break's parent.
// The caller updates heights and redraws.
bool VFormListBox::ExpandRow(int32_t inGridRow)
{
    if (!IsHierarchical())
        return false;
    bool changed = false;
    int32_t row = inGridRow;
    // Up the ancestors, each expanded and applied without recursion.
    while (row >= 1 && size_t(row) <= fRowParents.size()) {
        VFormGridTreeItem* parent = fRowParents[size_t(row - 1)];
        if (parent == nullptr || parent == fTreeRoot.get())
            break;
        changed = Mark(parent, false) || changed;
        changed = _ExpandCollapseTreeItem(parent, false) || changed;
        row = parent->GetGridRow();
    }
    return changed;
}

// Goes down until it meets a selected break and handles that one whole. Selected breaks deeper
// inside it are reached only through inRecursive.
bool VFormListBox::_ExpandCollapseSelectedTreeItem(VFormGridTreeItem* inItem, bool inCollapse, bool inRecursive)
{
    bool changed = false;
    for (size_t i = 0; inItem != nullptr && i < inItem->GetChildCount(); ++i) {
        VFormGridTreeItem* child = inItem->GetChild(i);
        if (child->IsSelected()) {
            changed = Mark(child, inCollapse) || changed;
            changed = _ExpandCollapseTreeItem(child, inRecursive) || changed;
        } else {
            changed = _ExpandCollapseSelectedTreeItem(child, inCollapse, inRecursive) || changed;
        }
    }
    return changed;
}

// Levels count from 0 here, while the caller passes language levels less 1, so language level 0
// arrives as -1 and does nothing.
bool VFormListBox::_ExpandCollapseTreeItemByLevel(VFormGridTreeItem* inItem, bool inCollapse, bool inRecursive,
                                                  int32_t inLevel)
{
    if (inItem == nullptr || inLevel < 0)
        return false;
    bool changed = false;
    for (size_t i = 0; i < inItem->GetChildCount(); ++i) {
        VFormGridTreeItem* child = inItem->GetChild(i);
        if (child->GetLevel() == inLevel) {
            changed = Mark(child, inCollapse) || changed;
            changed = _ExpandCollapseTreeItem(child, inRecursive) || changed;
        } else {
            changed = _ExpandCollapseTreeItemByLevel(child, inCollapse, inRecursive, inLevel) || changed;
        }
    }
    // The breaks above a revealed one open too.
    if (!inCollapse && changed && inItem != fTreeRoot.get()) {
        (void)Mark(inItem, false);
        (void)_ExpandCollapseTreeItem(inItem, false);
    }
    return changed;
}

bool VFormListBox::DoExecuteExpandCollapse(bool inCollapse, bool inRecursive, int32_t inKind, int32_t inDataRow,
                                           int32_t inLevel)
{
    if (!fTreeRoot || !IsHierarchical())
        return false;
    // The numbers and items used below must match the arrays as they are now, so a stale tree is
    // rebuilt first.
    if (fHierarchyDirty)
        _FillHierarchyArrays();
    bool changed = false;
    // Kind 0 takes every top break, 1 the selected ones, 2 the break holding inDataRow, and 3 all
    // breaks of inLevel. An unknown kind returns without a redraw.
    switch (inKind) {
        case 0:
            for (size_t i = 0; i < fTreeRoot->GetChildCount(); ++i) {
                VFormGridTreeItem* child = fTreeRoot->GetChild(i);
                changed = Mark(child, inCollapse) || changed;
                changed = _ExpandCollapseTreeItem(child, inRecursive) || changed;
            }
            break;
        case 1:
            changed = _ExpandCollapseSelectedTreeItem(fTreeRoot.get(), inCollapse, inRecursive);
            break;
        case 2: {
            // Language levels count from 1 and the tree's from 0. Level 0 becomes -1, the deepest
            // break over the row.
            VFormGridTreeItem* item = fTreeRoot->GetDataRowParent(inDataRow, inLevel > 0 ? inLevel - 1 : -1);
            if (item == nullptr || item == fTreeRoot.get())
                break;
            // Opening a break inside a collapsed one would show nothing, so its ancestors are
            // opened first.
            if (!inCollapse)
                changed = ExpandRow(item->GetGridRow());
            changed = Mark(item, inCollapse) || changed;
            changed = _ExpandCollapseTreeItem(item, inRecursive) || changed;
            break;
        }
        case 3:
            changed = _ExpandCollapseTreeItemByLevel(fTreeRoot.get(), inCollapse, inRecursive, inLevel - 1);
            break;
        default:
            return false;
    }
    fView->DoRowsHeightChanged(-1);
    RequestInval(false);
    return changed;
}

// Queues the work for VGridAsyncOpExpandCollapse::Execute. True comes back before anything has
// been expanded or collapsed.
bool VFormListBox::ExpandCollapse(bool inCollapse, bool inRecursive, int32_t inKind, int32_t inDataRow, int32_t inLevel)
{
    _AddAsynchronousOperation(
        std::make_unique<VGridAsyncOpExpandCollapse>(inCollapse, inRecursive, inKind, inDataRow, inLevel), false);
    return true;
}

// ---------------------------------------------------------------------------
// Selecting breaks

bool VFormListBox::SelectBreak(int32_t inDataRow, int32_t inLevel, ECellSelectionAction inAction,
                               const VFormObjectRef* inReference)
{
    // A flat list has no break to select, which counts as success; a reference that does not match
    // gives false.
    if (!IsHierarchical())
        return true;
    if (inReference != nullptr && !_MatchForReference(inReference, true, false, false, false))
        return false;
    // Rebuilt on each call, dirty or not, so the lookup below runs on the current arrays.
    _FillHierarchyArrays();
    // Add and remove work on the selection as it is; any other action starts from an empty one.
    if (inAction != kCellSel_Add && inAction != kCellSel_Remove)
        (void)DeSelectAllRows(true);
    if (fTreeRoot) {
        VFormGridTreeItem* item = fTreeRoot->GetDataRowParent(inDataRow, inLevel > 0 ? inLevel - 1 : -1);
        if (item != nullptr && item != fTreeRoot.get())
            item->Select(inAction != kCellSel_Remove, false);
    }
    RequestInval(false);
    return true;
}

// ---------------------------------------------------------------------------
// On and off

void VFormListBox::SetHierarchy(bool inOn, VDataSource_array* inArrays, const VFormObjectRef* inReference)
{
    // The change goes ahead only if the reference names the list box itself, not one of its parts.
    if (!fView || inReference == nullptr ||
        _FindFirstItem(inReference, true, false, false, false).kind != kGridItem_ListBox)
        return;
    // Everything is expanded while the tree and its rows still exist; after the switch below,
    // DoExecuteExpandCollapse would return at once.
    if (!inOn && IsHierarchical())
        (void)DoExecuteExpandCollapse(false, true, 0, 0, 0);
    fView->SetHierarchical(inOn, true);
    if (VGridData* control = fView->GetExtraProperties())
        control->Touch();
    if (!inOn) {
        fGridRows.clear();
        fRowParents.clear();
        fGridRowHidden.clear();
        fTreeRoot.reset();
        if (VGridData* data = GetColumnArray(1))
            data->SetHierarchical(false);
        // Grid rows and data rows are the same again, so the view goes back to the plain count.
        fView->SetRowCount(fDataRowCount);
        fView->DoRowsHeightChanged(-1);
        RequestInval(false);
        return;
    }
    VGridDataArray* data = GetColumnArray(1);
    if (data != nullptr) {
        data->SetHierarchical(true);
        // Arrays passed in replace those column 1 had; without them the column makes its own
        // variable.
        if (inArrays != nullptr) {
            data->Clear();
            VFormContext* context = GetFormContext();
            VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
            const int32_t count = inArrays->GetCount();
            for (int32_t i = 1; i <= count; ++i) {
                VRefPtr<V8ZPointer> pointer;
                if (inArrays->GetPointer(i, pointer) != kDS_OK || pointer.Get() == nullptr)
                    continue;
                // AdoptRef takes over the reference the new source comes with, so it is released
                // when this turn of the loop ends.
                VRefPtr<VDataSource> source =
                    AdoptRef(CreateDataSourceFromPointer(pointer.Get(), language, kDSOpt_Convert));
                VDSCell cell;
                BuildEmptyCV(CV_Undefined, 0, &cell);
                // Only arrays take part; other pointers are skipped.
                if (source.Get() == nullptr || source->GetValue(cell) != kDS_OK || !IsArrayKind(cell.fKind))
                    continue;
                data->AddVariable(AdoptRef(new VGridVariable(source.Get())).Get());
            }
        } else {
            data->DoCreateVariable(this);
        }
        data->Touch();
    }
    // A new root means no collapsed marks carry over. The tree is not filled here: the dirty mark
    // leaves that to a later build.
    fTreeRoot = std::make_unique<VFormGridTreeItem>(VString("Root"));
    fHierarchyDirty = true;
    RequestInval(false);
}

void VFormListBox::GetHierarchy(bool& outOn, VDataSource_array* ioArrays, const VFormObjectRef* inReference) const
{
    // Set first, so every early return reports the hierarchy as off.
    outOn = false;
    if (!fView || inReference == nullptr ||
        _FindFirstItem(inReference, true, false, false, false).kind != kGridItem_ListBox)
        return;
    outOn = IsHierarchical();
    const VGridDataArray* data = GetColumnArray(1);
    if (ioArrays == nullptr || data == nullptr)
        return;
    // The arrays are listed whether or not the hierarchy is on, in level order, with sources that
    // give no pointer left out.
    for (int32_t i = 0; i < data->GetVariableCount(); ++i) {
        VRefPtr<V8ZPointer> pointer;
        data->GetSourcePointer(pointer, i);
        if (pointer.Get() != nullptr)
            (void)ioArrays->AddPointer(pointer.Get());
    }
    (void)ioArrays->Flush();
}
