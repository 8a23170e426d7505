// In-cell editing of the array list box: the text box made over the
// focused cell, the keys typed into it, the edited value stored into the
// column's array, and the text box drawn over its cell.
#include <algorithm>

#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "forms/listbox/detail/VGridInputTextBoxWithDropDown.h"
#include "forms/objects/detail/VKeystroke.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/VTree.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// Key codes and characters of the keys the list box keeps for itself.
constexpr uint16_t kKeyReturn = 36, kKeyTab = 48, kKeyEscape = 53, kKeyEnter = 76, kKeyBackspace = 51,
                   kKeyForwardDelete = 117, kKeyUp = 126, kKeyDown = 125, kKeyPageUp = 116, kKeyPageDown = 121,
                   kKeyHome = 115, kKeyEnd = 119, kKeyLeft = 123, kKeyRight = 124;

bool IsKey(const VKeyEvent& inKey, uint16_t inCode, UniChar inChar)
{
    const VString& text = inKey.GetText();
    return inKey.GetKeyCode() == inCode || (text.GetLength() == 1 && text[0] == inChar);
}

// Command-Z, with or without Shift (not with Option or Control).
bool IsUndoRedoShortcut(const VKeyEvent& inKey)
{
    const uint32_t modifiers = inKey.GetModifiers();
    if ((modifiers & kModifier_Command) == 0 || (modifiers & (kModifier_Option | kModifier_Control)) != 0)
        return false;
    const VString& typed = inKey.GetAlternateText().IsEmpty() ? inKey.GetText() : inKey.GetAlternateText();
    return typed.GetLength() == 1 && (typed[0] | 0x20) == 'z';
}

}   // namespace

void VFormListBox::_OpenCellEditor(int32_t inColumn, int32_t inRow)
{
    VGridColumn* column = GetColumn(inColumn);
    std::unique_ptr<VGridCellValue> value(_GetEditedCellValue(inColumn, inRow));
    if (column == nullptr || !value) {
        fCellEditor.reset();
        return;
    }
    // A cell with a required or a choice list is edited with its list.
    std::unique_ptr<VGridInputTextBox> editor;
    VGridCellDisplayer* displayer = column->GetCellDisplayer(0, inRow);
    if (displayer != nullptr && (displayer->HasRequiredList() || displayer->HasChoiceList()))
        editor = std::make_unique<VGridInputTextBoxWithDropDown>(fView.get(), displayer->GetListDataProvider(),
                                                                 displayer->GetValueType(), inRow, column);
    else
        editor = std::make_unique<VGridInputTextBox>(fView.get(), column);
    // The cell's font as it is drawn: style sheet, row style and colours.
    VGridFont font;
    VColor text, selectedText;
    _GetCellDrawingFont(inColumn, GetGridRowId(inRow), _IsRowEnabled(inRow), false, font, text, selectedText);
    editor->UpdateFont(font, 0xFFFFFFFF);
    VString filter;
    column->GetEntryFilter(filter);
    VFormContext* context = GetFormContext();
    editor->SetEntryFilter(filter, context != nullptr ? context->GetLanguageContext() : nullptr,
                           ValueKindTotypKind(value->GetValueKind()));
    editor->SetExcludedTree(column->GetExcludedList());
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
    // Placed over its cell (where the cell shows; otherwise at its first
    // paint), the text scrolled to its selection.
    Rect cell{};
    if (GetCellRect(inColumn, inRow, cell) == kGridCtl_Done)
        editor->SetCellRect(cell);
    editor->ScrollToSelection();
    editor->ResetUndoRedo();
    editor->SetDirty(false);
    fCellEditor = std::move(editor);
}

// A column whose choice list inserts by itself and saves choices by value
// gets a new typed text appended to the list, once (texts are compared as
// the lists compare them, case and accents aside).
void VFormListBox::_AutoInsertIntoChoiceList(VGridColumn* inColumn, const VGridCellValue& inValue)
{
    const VGridCellDisplayer* displayer = inColumn != nullptr ? inColumn->GetCellDisplayer() : nullptr;
    if (displayer == nullptr || !displayer->HasChoiceList() || !displayer->GetChoiceListAutoInsert() ||
        displayer->GetChoiceListSaveMode() != kChoiceList_SaveValue || displayer->GetChoiceListRef() == 0)
        return;
    VGridFormat format;
    inColumn->GetFormat(format, 0);
    VString text;
    inValue.GetFormatedString(text, format);
    if (text.IsEmpty())
        return;
    V8ZDatabase* database = nullptr;
    (void)GetControllerDatabase(database);
    VRefPtr<VTree> list(VTree::GetVTree(displayer->GetChoiceListRef(), database), false);
    if (list.Get() == nullptr)
        return;
    for (size_t i = 0; i < list->GetChildCount(); ++i)
        if (list->GetChildAt(i)->fText.EqualToString(text, false))
            return;
    (void)list->NewChild(text, 0, nullptr);
}

bool VFormListBox::_StoreCellEditorValue()
{
    fStoredChange = false;
    if (!fCellEditor || !fCellEditor->IsDirty())
        return true;
    int32_t column = 0, row = 0;
    if (!fCellEditor->GetAttachedCell(column, row))
        return true;
    std::unique_ptr<VGridCellValue> value;
    VGridColumn* edited = GetColumn(column);
    if ((fCellEditor->GetEditorProperties() & VGridInputTextBox::kEditor_MultiStyle) != 0 && edited != nullptr) {
        // Styled text is stored as span text against the column's font.
        VGridFormat format;
        edited->GetFormat(format, 0);
        VGridFont font;
        edited->GetFont(font, 0);
        value.reset(
            fCellEditor->GetMultiStyleValueFromInput(format.GetStoreWithDefault(), font, fCellEditor->GetBackColor()));
    } else {
        value.reset(fCellEditor->GetValueFromInput());
    }
    if (!value)
        return false;
    const VGridCellValue* previous = fCellEditor->GetPreviousRowValue();
    // The same value typed again stores nothing (a change of case does).
    if (previous != nullptr && value->CompareTo(*previous, true) == 0) {
        fCellEditor->SetDirty(false);
        return true;
    }
    // A value outside its cell's range is refused, its range the tip.
    if (!value->IsValid()) {
        VString message;
        (void)value->GetValidityMsg(message);
        fCellEditor->SetTipText(message);
        return false;
    }
    _AutoInsertIntoChoiceList(edited, *value);
    if (!_SetEditedCellValue(column, row, *value, previous != nullptr ? *previous : *value))
        return false;
    fStoredChange = true;
    fCellEditor->SetDirty(false);
    fCellEditor->SetPreviousRowValue(value.get());
    RequestInval(false);
    return true;
}

bool VFormListBox::GetEditedText(VString& outText) const
{
    outText.Clear();
    const VStyledTextEditView* editor = IsCurEdited() && fCellEditor ? fCellEditor->GetTextEditor() : nullptr;
    if (editor == nullptr)
        return false;
    outText = editor->GetText();
    return true;
}

void VFormListBox::GetHighlightedText(int32_t& outStart, int32_t& outEnd) const
{
    outStart = -1;
    outEnd = -2;
    const VStyledTextEditView* editor = IsCurEdited() && fCellEditor ? fCellEditor->GetTextEditor() : nullptr;
    if (editor == nullptr)
        return;
    int32_t start = 0, end = 0;
    editor->GetSelection(start, end);
    if (end < 0)
        end = int32_t(editor->GetTextLength());
    outStart = start + 1;
    outEnd = end + 1;
}

bool VFormListBox::DoCellEditKey(const VKeyEvent& inKey)
{
    if (!fCellEditor || !IsCurEdited())
        return false;
    const int32_t column = fFocusedColumn, row = fFocusedRow;
    VGridColumn* columnObject = GetColumn(column);
    if (IsKey(inKey, kKeyEscape, 0x1B)) {
        // The typed text is dropped; the row is selected.
        (void)RemoveFocusFromCol(column, false, false, true, true);
        if (!fSingleClickEdit)
            (void)SelectRow(row, kListSelect_Replace, true, true);
        return true;
    }
    // Return always closes the editor (a refused value is dropped);
    // Command-Return goes to the editor as the other keys do.
    if ((IsKey(inKey, kKeyReturn, '\r') || IsKey(inKey, kKeyEnter, 3)) &&
        (inKey.GetModifiers() & kModifier_Command) == 0) {
        (void)RemoveFocusFromCol(column, true, false, true, true);
        if (!fSingleClickEdit)
            (void)SelectRow(row, kListSelect_Replace, true, true);
        return true;
    }
    if (IsKey(inKey, kKeyTab, '\t')) {
        _MoveToNextCell(column, row, (inKey.GetModifiers() & kModifier_Shift) != 0);
        return true;
    }
    // Command-Z and Shift-Command-Z are the shortcuts of Undo and Redo:
    // they run those edit commands (onAfterEdit only when the text went
    // back or forward), not a keystroke.
    if (IsUndoRedoShortcut(inKey)) {
        (void)IAH_InvokeAction(VString((inKey.GetModifiers() & kModifier_Shift) != 0 ? "redo" : "undo"));
        return true;
    }
    // The methods read the keystroke and may replace it (empty: dropped).
    VKeystrokeScope keystroke(VKeystrokeScope::BuildKeyEventString(inKey));
    (void)_SendColumnEvent(17, columnObject);   // onBeforeKeystroke
    if (!fCellEditor || !IsCurEdited())
        return true;
    // The key the methods left: the one typed, another key, a text, or
    // none (the key is used up).
    const std::optional<VKeyEvent> key = keystroke.RetainFilteredKeyEvent(inKey);
    if (!key) {
        (void)_SendColumnEvent(28, columnObject);   // onAfterKeystroke
        RequestInval(false);
        return true;
    }
    if (keystroke.IsFiltered()) {
        VStyledTextEditView* editor = fCellEditor->GetTextEditor();
        const uint32_t stamp = editor != nullptr ? editor->GetChangeStamp() : 0;
        (void)fCellEditor->HandleKeyDown(*key);
        (void)_SendColumnEvent(28, columnObject);   // onAfterKeystroke
        if (editor != nullptr && fCellEditor && editor->GetChangeStamp() != stamp)
            (void)_SendColumnEvent(45, columnObject);   // onAfterEdit
        RequestInval(false);
        return true;
    }
    if (fCellEditor->HandleKeyDown(inKey) == kGridKey_Handled) {
        (void)_SendColumnEvent(28, columnObject);   // onAfterKeystroke
        (void)_SendColumnEvent(45, columnObject);   // onAfterEdit
        RequestInval(false);
        return true;
    }
    return false;
}

void VFormListBox::_MoveToNextCell(int32_t inColumn, int32_t inRow, bool inBackwards)
{
    // A refused value stays in the cell with its stored value back. The
    // row stays ready while the edit moves within it.
    if (!RemoveFocusFromCol(inColumn, true, true, false, true)) {
        ResetTextInput(inColumn, inRow, true);
        return;
    }
    int32_t column = -1, row = -1;
    if (!GetNextFocusableCell(inColumn, inRow, column, row, inBackwards) || column < 1 || row < 1 ||
        (column == inColumn && row == inRow)) {
        _UnloadRowData(inRow, false);
        return;
    }
    if (row != inRow)
        _UnloadRowData(inRow, false);
    (void)ShowRow(row);
    fLastEventColumn = column;
    fLastEventRow = row;
    _SetCurrentPos(row, true);
    (void)SetFocusOnCellAndStartEdit(column, row, false);
    RequestInval(false);
}

bool VFormListBox::GetNextFocusableCell(int32_t inColumn, int32_t inRow, int32_t& outColumn, int32_t& outRow,
                                        bool inBackwards)
{
    outColumn = -1;
    outRow = -1;
    const int32_t columns = GetColumnCount();
    if (inColumn < 1 || inColumn > columns || inRow < 1 || inRow > fDataRowCount)
        return false;
    int32_t column = inColumn, row = inRow;
    // Each cell once at most, the start cell last.
    for (int64_t steps = int64_t(columns) * fDataRowCount; steps > 0; --steps) {
        column += inBackwards ? -1 : 1;
        if (column < 1 || column > columns) {
            column = column < 1 ? columns : 1;
            int32_t next = inBackwards ? (row > 1 ? row - 1 : fDataRowCount) : (row < fDataRowCount ? row + 1 : 1);
            if (!GetFirstEditableRow(next, next, inBackwards, true) || next < 1)
                return true;   // no row qualifies
            row = next;
        }
        fLastEventColumn = column;
        fLastEventRow = row;
        _SetCurrentPos(row, true);
        if (column == inColumn && row == inRow)
            break;
        const VGridColumn* candidate = GetColumn(column);
        if (candidate != nullptr && !candidate->IsHidden() && _IsCellEditable(column, row)) {
            outColumn = column;
            outRow = row;
            return true;
        }
    }
    return true;
}

int32_t VFormListBox::DoKeyDown(const VKeyEvent& inKey, bool& outHandled)
{
    outHandled = false;
    if (!fView)
        return kGridCtl_Done;
    if (IsCurEdited()) {
        outHandled = DoCellEditKey(inKey);
        return kGridCtl_Done;
    }
    if (fActiveDropDown != nullptr) {
        // An open pop-up list takes the keys; Tab moves to the next or
        // previous enterable cell.
        VGridDropDown* control = fActiveDropDown;
        const int32_t column = _FindControlColumn(control);
        const int32_t row = control->GetRow();
        const int32_t result = control->HandleKeyDown(inKey);
        if (result != kGridKey_NotHandled) {
            outHandled = true;
            if ((result == kGridKey_NextCell || result == kGridKey_PreviousCell) && column >= 1)
                _MoveToNextCell(column, row, result == kGridKey_PreviousCell);
            return kGridCtl_Done;
        }
    }
    // Keys of the list itself; every other key is consumed and does
    // nothing (there is no type-ahead).
    outHandled = true;
    const uint16_t code = inKey.GetKeyCode();
    const VString& text = inKey.GetText();
    const UniChar c = text.GetLength() == 1 ? text[0] : 0;
    const bool extend = (inKey.GetModifiers() & kModifier_Shift) != 0;
    const int32_t rows = fDataRowCount;
    if (code == kKeyUp || code == kKeyDown) {
        if (rows < 1)
            return kGridCtl_Done;
        const bool up = code == kKeyUp;
        const int32_t last = fLastSelectedRow;
        if (up ? last == 1 : last == rows)
            return kGridCtl_Done;
        int32_t target = up ? last - 1 : last + 1;
        if (target < 1 || target > rows)
            target = up ? rows : 1;
        // The first displayed row at or beyond the target, that way.
        while (target >= 1 && target <= rows && !fModel->IsRowVisible(target))
            target += up ? -1 : 1;
        if (target < 1 || target > rows)
            return kGridCtl_Done;
        const bool changed = SelectRow(target, extend ? kListSelect_Extend : kListSelect_Replace, true, true);
        _SetLastSelectedRow(target);
        (void)ShowRow(target);
        fLastEventColumn = 0;
        fLastEventRow = target;
        _SetCurrentPos(target, true);
        if (changed) {
            RequestInval(false);
            NotifySelectionChange();
        }
        return kGridCtl_Done;
    }
    // Left and Right collapse and expand the selected breaks of a
    // hierarchical list box, their sub-breaks too with Alt.
    if ((code == kKeyLeft || code == kKeyRight) && IsHierarchical()) {
        const bool collapse = code == kKeyLeft;
        if (DoExecuteExpandCollapse(collapse, (inKey.GetModifiers() & kModifier_Option) != 0, 1, 0, 0))
            SendEvent(collapse ? 44 : 43);   // onCollapse, onExpand
        return kGridCtl_Done;
    }
    if (code == kKeyBackspace || code == kKeyForwardDelete || c == 8 || c == 0x7F) {
        if (GetSelectedRowsCount() > 0)
            SendEvent(58);   // onDeleteAction: the methods delete
        return kGridCtl_Done;
    }
    if (code == kKeyPageUp || code == kKeyPageDown || code == kKeyHome || code == kKeyEnd) {
        // A page is the shown rows the body holds whole, counted over the
        // rows the row control array hides.
        const int32_t page = GetVisibleRowCount();
        const int32_t lastTop = _LastTopRow();
        int32_t top = fTopRow;
        if (code == kKeyPageUp)
            top = _ShownRowFrom(top, -page);
        else if (code == kKeyPageDown)
            top = _ShownRowFrom(top, page);
        else
            top = code == kKeyHome ? 1 : lastTop;
        top = std::clamp(top, 1, lastTop);
        if (top != fTopRow) {
            fTopRow = top;
            RequestInval(false);
            SendEvent(59);   // onScroll
        }
    }
    return kGridCtl_Done;
}

void VFormListBox::_DrawCellEditor(VGraphicContext& ioContext, const VRect& inCell) const
{
    if (fCellEditor) {
        fCellEditor->SetCellRect(inCell);
        fCellEditor->DoDraw(ioContext, inCell);
    }
}

bool VFormListBox::IAH_InvokeAction(const VString& inAction)
{
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), false); };
    if (fCellEditor && IsCurEdited()) {
        // The edits that change the text report onAfterEdit: a paste to the
        // column's method, a clear, an undo or a redo that did something to
        // the list box's.
        VGridColumn* column = GetColumn(fFocusedColumn);
        if (is("undo") || is("redo")) {
            const bool done = is("undo") ? fCellEditor->DoUndo() : fCellEditor->DoRedo();
            RequestInval(false);
            if (done)
                SendEvent(45);   // onAfterEdit
            return done;
        }
        if (!fCellEditor->InvokeEditAction(inAction))
            return false;
        RequestInval(false);
        if (is("paste"))
            (void)_SendColumnEvent(45, column);   // onAfterEdit
        else if (is("clear"))
            SendEvent(45);
        return true;
    }
    // Without an edit: Select All selects every row and Clear asks the
    // methods to delete the selected rows; the other edit actions are left
    // to the data entry.
    if (is("selectAll"))
        return DoSelectAll();
    if (is("clear")) {
        if (GetSelectedRowsCount() > 0)
            SendEvent(58);   // onDeleteAction
        return true;
    }
    return false;
}

void VFormListBox::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    if (fCellEditor && IsCurEdited()) {
        fCellEditor->IAH_GetActionsStatus(ioStates);
        return;
    }
    // The focused list box selects all its rows and clears the selected ones.
    if (!IsFocused())
        return;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        const VString& name = it->second.Action();
        if (name.EqualToString(VString("selectAll"), false) || name.EqualToString(VString("clear"), false))
            it->second.SetStateEnabled(true);
    }
}
