// In-cell editing of the array list box: the text box made over the
// focused cell, the keys typed into it, the edited value stored into the
// column's array, and the text box drawn over its cell.
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/VGridInputTextBox.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// Key codes and characters of the keys the list box keeps for itself.
constexpr uint16_t kKeyReturn = 36, kKeyTab = 48, kKeyEscape = 53, kKeyEnter = 76;

bool IsKey(const VKeyEvent& inKey, uint16_t inCode, UniChar inChar)
{
    const VString& text = inKey.GetText();
    return inKey.GetKeyCode() == inCode || (text.GetLength() == 1 && text[0] == inChar);
}

}   // namespace

void VFormListBox::_OpenCellEditor(int32_t inColumn, int32_t inRow)
{
    VGridColumn* column = GetColumn(inColumn);
    std::unique_ptr<VGridCellValue> value(_GetCellValue(inColumn, inRow));
    if (column == nullptr || !value) {
        fCellEditor.reset();
        return;
    }
    auto editor = std::make_unique<VGridInputTextBox>(fView.get(), column);
    VGridFont font;
    column->GetFont(font, 0);
    editor->UpdateFont(font, 0xFFFFFFFF);
    VString filter;
    column->GetEntryFilter(filter);
    VFormContext* context = GetFormContext();
    editor->SetEntryFilter(filter, context != nullptr ? context->GetLanguageContext() : nullptr,
                           ValueKindTotypKind(value->GetValueKind()));
    (void)editor->AttachCell(inColumn, inRow);
    int32_t last = 0;
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (!GetColumn(c)->IsHidden())
            last = c;
    editor->SetGridVisible(fView->IsHGridVisible(), fView->IsVGridVisible() && inColumn != last);
    editor->SetPreviousRowValue(value.get());
    VLong8 limit;
    if (value->GetValueType() == kLBValue_Text && value->GetMax(limit))
        editor->SetMaxChar(limit);
    VGridFormat format;
    column->GetFormat(format, 0);
    editor->SetValueForInput(*value, format, 0, -1);
    editor->SetDirty(false);
    fCellEditor = std::move(editor);
}

bool VFormListBox::_StoreCellEditorValue()
{
    if (!fCellEditor || !fCellEditor->IsDirty())
        return true;
    int32_t column = 0, row = 0;
    if (!fCellEditor->GetAttachedCell(column, row))
        return true;
    std::unique_ptr<VGridCellValue> value(fCellEditor->GetValueFromInput());
    if (!value)
        return false;
    const VGridCellValue* previous = fCellEditor->GetPreviousRowValue();
    if (!_SetCellValue(column, row, *value, previous != nullptr ? *previous : *value))
        return false;
    fCellEditor->SetDirty(false);
    fCellEditor->SetPreviousRowValue(value.get());
    RequestInval(false);
    return true;
}

bool VFormListBox::DoCellEditKey(const VKeyEvent& inKey)
{
    if (!fCellEditor || !IsCurEdited())
        return false;
    const int32_t column = fFocusedColumn, row = fFocusedRow;
    if (IsKey(inKey, kKeyEscape, 0x1B)) {
        (void)RemoveFocusFromCol(column, false, false, true, true);
        return true;
    }
    if (IsKey(inKey, kKeyReturn, '\r') || IsKey(inKey, kKeyEnter, 3)) {
        (void)RemoveFocusFromCol(column, true, false, false, true);
        return true;
    }
    if (IsKey(inKey, kKeyTab, '\t')) {
        // The next (previous with Shift) enterable cell, row after row.
        const bool back = (inKey.GetModifiers() & kModifier_Shift) != 0;
        if (!RemoveFocusFromCol(column, true, false, false, true))
            return true;
        int32_t c = column, r = row;
        for (int32_t steps = GetColumnCount() * std::max(1, fDataRowCount); steps > 0; --steps) {
            c += back ? -1 : 1;
            if (c < 1) {
                c = GetColumnCount();
                r = r > 1 ? r - 1 : fDataRowCount;
            } else if (c > GetColumnCount()) {
                c = 1;
                r = r < fDataRowCount ? r + 1 : 1;
            }
            if (_IsCellEnterable(c, r)) {
                (void)EditCell(c, r);
                break;
            }
        }
        return true;
    }
    if (fCellEditor->HandleKeyDown(inKey) == kGridKey_Handled) {
        RequestInval(false);
        return true;
    }
    return false;
}

void VFormListBox::_DrawCellEditor(VGraphicContext& ioContext, const VRect& inCell) const
{
    if (fCellEditor)
        fCellEditor->DoDraw(ioContext, inCell);
}
