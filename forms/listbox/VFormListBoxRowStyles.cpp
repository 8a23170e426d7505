// The row style arrays of an array list box and moving rows (see the
// header).
#include <algorithm>

#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

// Keeps per-row styles in arrays bound to the list box or to a column, and moves rows together
// with these arrays. SetRowDataStyle calls this method to create or resize an array before it
// writes, and GetRowDataStyle reads the value back without creating anything. _DoMoveRow carries
// data, styles, extra properties and heights from one row to another, passing one list of changed
// sources through all of them. The writers end by synchronizing the list box and asking for a
// redraw.
VGridDataArray* VFormListBox::_CreateOrResizeDataStyleArray(int32_t inKind, int32_t inRows, VGridColumn* inColumn)
{
    // Columns take style kinds 0 to 2, while the list box itself also takes kind 3.
    if (!fView || inKind < 0 || inKind > (inColumn != nullptr ? 2 : 3) || inRows < 0)
        return nullptr;
    VGridData* data = inColumn != nullptr ? inColumn->GetDataStyle(inKind) : fView->GetDataStyle(inKind);
    auto* array = dynamic_cast<VGridDataArray*>(data);
    if (data != nullptr && array == nullptr)
        return nullptr;   // a style from an expression is not sized here
    if (array == nullptr) {
        VRefPtr<VDataSource> source = AdoptRef(CreateDynamicDataSourceVariable(CV_Long, true));
        if (source.Get() == nullptr)
            return nullptr;
        VRefPtr<VGridDataArray> made = AdoptRef(VGridData::CreateGridDataArray(source.Get()));
        if (inColumn != nullptr)
            inColumn->SetDataStyle(inKind, made.Get());
        else
            fView->SetDataStyle(inKind, made.Get());
        // The local reference ends with this block, so the array stays valid only through the slot
        // it was just stored in.
        array = made.Get();
    }
    VDataSource* source = array->GetDataSource(0);
    if (source == nullptr)
        return nullptr;
    VDataSource_array elements(source);
    const int32_t before = std::max(0, elements.GetCount());
    if (before != inRows) {
        if (elements.ResizeForKind(inRows, CV_Long, 0, false) != kDS_OK)
            return nullptr;
        // Added elements are set to "no style": growing from 3 to 5 rows writes -255 in rows 4 and
        // 5. Without this they would hold a real style value. Shrinking skips the loop.
        for (int32_t r = before + 1; r <= inRows; ++r)
            (void)elements.SetLong(r, VGridColumn::kNoRowStyle);
        (void)elements.Flush();
    }
    return array;
}

// Applies to each match of the reference. A row past the end creates or resizes no array, and
// neither does a "no style" value, though an existing array still receives it to clear the row.
void VFormListBox::SetRowDataStyle(int32_t inKind, int32_t inDataRow, int32_t inValue,
                                   const VFormObjectRef* inReference)
{
    if (!fView || inDataRow <= 0 || inReference == nullptr)
        return;
    VGridItemIterator iterator(this, inReference, true, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        if (kind == kGridItem_ListBox) {
            const int32_t rows = GetUncachedDataRowCount();
            // -255 is "no style": it never makes an array.
            if (rows >= inDataRow && inValue != VGridColumn::kNoRowStyle)
                (void)_CreateOrResizeDataStyleArray(inKind, rows, nullptr);
            if (auto* array = dynamic_cast<VGridDataArray*>(fView->GetDataStyle(inKind)))
                array->SetRowLongValue(inDataRow, inValue);
        } else if (VGridColumn* target = GetColumn(column)) {
            const VGridDataArray* data = GetColumnArray(column);
            // A column is sized by its own data array, not by the list box's row count. Without an
            // array it counts 0 rows and gets no style array.
            const int32_t rows = data != nullptr ? std::max(0, data->GetArraySize(false)) : 0;
            if (rows >= inDataRow && inValue != VGridColumn::kNoRowStyle)
                (void)_CreateOrResizeDataStyleArray(inKind, rows, target);
            target->SetRowDataStyle(inKind, inDataRow, inValue);
        }
    }
    (void)_DoSynchronizeStyle();
    RequestInval(false);
}

int32_t VFormListBox::GetRowDataStyle(int32_t inKind, int32_t inDataRow, const VFormObjectRef* inReference) const
{
    if (!fView || inReference == nullptr)
        return VGridColumn::kNoRowStyle;
    const VGridFoundItem found = _FindFirstItem(inReference, true, true, false, false);
    if (found.kind == kGridItem_Column)
        return GetColumn(found.column)->GetRowDataStyle(inKind, inDataRow);
    if (found.kind != kGridItem_ListBox || inKind < 0 || inKind > 3)
        return VGridColumn::kNoRowStyle;
    return VGridColumn::ReadRowStyle(fView->GetDataStyle(inKind), inDataRow);
}

// Returns false if a data source refused the move, but the others are still moved and the list box
// is synchronized all the same. Equal positions count as done and touch nothing.
bool VFormListBox::_DoMoveRow(int32_t inFrom, int32_t inTo)
{
    if (!fView || inFrom == inTo)
        return true;
    bool done = true;
    std::vector<VDataSource*> changed;
    auto move = [&](VGridData* inData) {
        if (inData != nullptr && !inData->MoveRow(inFrom, inTo, &changed))
            done = false;
    };
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        move(GetColumn(c)->GetDataSource());
        for (int32_t kind = 0; kind < 3; ++kind)
            move(GetColumn(c)->GetDataStyle(kind));
    }
    move(fView->GetExtraProperties());
    for (int32_t kind = 0; kind < 4; ++kind)
        move(fView->GetDataStyle(kind));
    if (VGridRowsHeights* heights = fModel->GetRowsHeights())
        heights->Move(inFrom, inTo, &changed);
    // Kept for GetLastMovedItemPos, and set even when part of the move failed.
    fLastMovedRowFrom = inFrom;
    fLastMovedRowTo = inTo;
    fLastEventRow = inTo;
    bool redrawn = false;
    (void)_DoSynchronize(redrawn, false);
    RequestInval(false);
    return done;
}
