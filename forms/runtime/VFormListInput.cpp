// The user on a list form: clicks that highlight rows (shift extends,
// command toggles), double-clicks that run the list's action, the arrows
// that move the highlight, type-ahead on an indexed field of the rows and
// the deletion of the highlighted records with its confirmation and its
// report of the records that could not be deleted.
#include "forms/runtime/detail/VFormListContext.h"

#include <algorithm>
#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBNamedSets.h"
#include "database/VDBTableContext.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// Virtual key codes of the keys the list handles.
constexpr uint16_t kKeyBackspace = 51, kKeyForwardDelete = 117, kKeyUp = 126, kKeyDown = 125;
// Characters typed within this many ticks of each other make one lookup.
constexpr uint32_t kListTypeAheadTicks = 45;

saisierec* EntryOf(VFormContext_runtime& inForm) { return inForm.GetZ(); }

// Null both when the form has no entry and when the entry is of another class, so the callers test
// the result before they use it.
saisierec_runtime* RuntimeEntryOf(VFormContext_runtime& inForm)
{
    return dynamic_cast<saisierec_runtime*>(inForm.GetZ());
}

// Codes handed to ExecuteCycle: OpenNewRecordInList sends the first, SaveRecordInList the second
// and OpenRecordInList the third.
constexpr int32_t kEventLoad = 1, kEventValidate = 3, kEventLoadRecord = 40;

// Gives a click to an object of the row being edited, as the data entry
// gives one to an object of a form: the focus, then the caret or the
// control's press.
void ClickObject(saisierec_runtime* ioEntry, VFormObject_runtime* inObject, const VPoint& inLocal)
{
    if (ioEntry == nullptr || inObject == nullptr)
        return;
    // Null for an object that is not a text edit; the steps below use it to tell a caret placement
    // from a control press.
    auto* edit = dynamic_cast<VFormObject_TextEdit*>(inObject);
    if (inObject->IsFocusableInList(VFormObject_runtime::kFocusMode_Click)) {
        // The click mode is set before the focus moves, and left alone when the object has the
        // focus already.
        if (edit != nullptr && ioEntry->GetFocus() != inObject)
            edit->SetFocusMode(VFormObject_TextEdit::kFocus_Click);
        // The move can be refused, for instance by a focused object that keeps its text; the click
        // then goes no further.
        if (!ioEntry->MoveFocus(inObject))
            return;
        // The focus is read back because a move that reports success may still have ended on
        // another object, where a caret would be misplaced.
        if (edit != nullptr && ioEntry->GetFocus() == inObject) {
            edit->ClickAt(inLocal, false);
            return;
        }
    }
    // Text edits are kept out even when the cast succeeds: their click is a caret placement,
    // handled above.
    if (auto* control = dynamic_cast<VFormObject_Control*>(inObject); control != nullptr && edit == nullptr)
        (void)control->DoMouseDown(inLocal, false, false);
}

VWindow WindowOf(VFormContext_runtime& inForm)
{
    saisierec* entry = EntryOf(inForm);
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

}   // namespace

// The fallback serves in three cases: no localization manager, no string at this list and index,
// or an empty string. A caller thus gets a text to show as long as its fallback is not empty.
VString ListString(int inList, int inIndex, const char* inFallback)
{
    VString text;
    V8ZLocalizationManager* strings = GetApplicationLocalizationManager();
    if (strings == nullptr || !strings->LocalizeStrSharpCode(inList, inIndex, text) || text.IsEmpty())
        text = VString(inFallback);
    return text;
}

// Every "%d" in the text gives way to the number: "Delete the %d highlighted records?" with 3
// reads "Delete the 3 highlighted records?". A text without the mark comes back unchanged.
VString WithCount(VString inText, int32_t inCount)
{
    VString number;
    number.FromLong(inCount);
    inText.ExchangeAll(VString("%d"), number);
    return inText;
}

// True means the list took the click, even if it did nothing with it; false leaves it to the form.
// inNow is true when CheckPendingEdition replays a click that had waited, so that it does not wait
// again.
bool VFormListContext::HandleMouseDownInList(const VMouseEvent& inEvent, const VPoint& inLocal, bool inDoubleClick,
                                             bool inNow)
{
    if (SynchronizeSelection() == 1)
        return true;   // the list changed under the click: it is not taken
    VFormObject_runtime* object = nullptr;
    int32_t row = -1;
    // 0 is outside the body and 1 is on a row; any other result is treated as the empty area under
    // the last record.
    const int32_t where = FindObjectInList(inLocal, true, &object, &row);
    if (where == 0)
        return false;   // outside the body: the form's own handling
    // A second press drops the click that waited.
    ResetPendingEdition();
    const uint32_t modifiers = inEvent.GetModifiers();
    saisierec_runtime* entry = RuntimeEntryOf(fForm);
    if (where == 1) {
        // An object of the row being edited takes the click as in a form.
        if (object != nullptr && row == fEditedRow)
            return false;
        // The focused entry of the edited row must give its text up first.
        if (entry != nullptr && fEditedRow >= 0 && entry->GetFocus() != nullptr && entry->GetFocus()->IsInBody(false) &&
            !entry->MoveFocus(nullptr))
            return true;
        if (inDoubleClick && (modifiers & kModifier_Command) == 0) {
            // The edited row is saved and closed before another record becomes current; if its
            // focus will not leave, the double-click is dropped.
            if (!CloseRecordInList(true))
                return true;
            // The methods may filter the event; the double-click action
            // runs otherwise.
            if (VDBTableContext* t = GetTableContext())
                (void)t->GotoSelectedRecord(row, 3);
            // Raised before the cycle so that a value left by an earlier event cannot count; if it
            // is down afterwards, the methods have filtered the event and the list's action does
            // not run.
            gardeevent = true;
            (void)Cycle(kListEvent_DoubleClick);
            if (!gardeevent)
                return true;
            const VString& action = fDoubleClickAction;
            if (action.EqualToString(VString("editSublist"), true)) {
                (void)OpenRecordInListAndSetFocus(row);
            } else if (action.EqualToString(VString("editSubrecord"), true) ||
                       action.EqualToString(VString("displaySubrecord"), true)) {
                // Set before the callback runs, so that the flag already matches the action when
                // the record opens.
                fOpenForModification = action.EqualToString(VString("editSubrecord"), true);
                if (fOpenRecord)
                    (void)fOpenRecord(row, false);
            }
            return true;
        }
        // True from HandleSimpleClick means the click may still become a double-click. A copy is
        // kept because the event belongs to the caller, and CheckPendingEdition gives it back
        // later.
        if (HandleSimpleClick(inEvent, inLocal, row, inNow)) {
            fPendingClick = std::make_unique<VMouseEvent>(inEvent);
            fPendingLocal = inLocal;
        }
        return true;
    }
    // Below the last record.
    if (entry != nullptr && fEditedRow >= 0 && entry->GetFocus() != nullptr && entry->GetFocus()->IsInBody(false) &&
        !entry->MoveFocus(nullptr))
        return true;
    // The edited row closes before the highlight is cleared, and a refusal leaves both as they
    // were.
    if (!CloseRecordInList(true))
        return true;
    // The selection change is announced just when there was a highlight to clear, so repeated
    // clicks in the empty area do not send it again.
    if (!IsListSelectionEmpty()) {
        ClearListSelection(true);
        (void)Cycle(kListEvent_SelectionChange);
    }
    if (inDoubleClick) {
        gardeevent = true;
        (void)Cycle(kListEvent_DoubleClick);
        if (!gardeevent)
            return true;
        // Both actions add a record; the callback gets row -1 with true because no existing row is
        // meant.
        if (fEmptyAreaAction.EqualToString(VString("addSublist"), true))
            (void)OpenNewRecordInList();
        else if (fEmptyAreaAction.EqualToString(VString("addSubrecord"), true) && fOpenRecord)
            (void)fOpenRecord(-1, true);
    } else {
        (void)Cycle(kListEvent_Click);
    }
    return true;
}

// Highlights the row or opens it for editing. The result is true in one case: the click fell on an
// enterable object of the sole highlighted row and has to wait for a possible second press.
bool VFormListContext::HandleSimpleClick(const VMouseEvent& inEvent, const VPoint& inLocal, int32_t inRow, bool inNow)
{
    if (!CloseRecordInList(true))
        return false;
    // Closing may have changed the objects: the one under the point again
    // (the row is not open yet, so its objects do not take clicks).
    VFormObject_runtime* object = nullptr;
    int32_t row = -1;
    // An object found on anything but a row is forgotten, which turns the click into a plain
    // highlight.
    if (FindObjectInList(inLocal, false, &object, &row) != 1)
        object = nullptr;
    const uint32_t modifiers = inEvent.GetModifiers();
    // Shift extends in multiple mode alone; in the other modes the test fails and the click goes
    // on as if shift were up.
    if ((modifiers & kModifier_Shift) != 0 && fSelectionMode == kListSelection_Multiple) {
        (void)SelectRecordInList(inRow, kListSelect_Extend, true);
        return false;
    }
    if ((modifiers & kModifier_Command) != 0) {
        (void)SelectRecordInList(inRow, kListSelect_Toggle, true);
        return false;
    }
    if (fEnterable && object != nullptr) {
        // Taken before any selection call below, since replacing the highlight would make it true
        // for every click.
        const bool onlyHighlighted = CountSelectedRecords() == 1 && IsRecordSelected(inRow);
        if (!object->IsFocusableInList(VFormObject_runtime::kFocusMode_Click, inRow)) {
            // A button of the row: the row opens for its click.
            (void)SelectRecordInList(inRow, kListSelect_Replace, true);
            OpenRowUnderClick(inEvent, inLocal, inRow);
            return false;
        }
        // Without highlighting there is no first click to select the row, so the row opens at
        // once. With it, the first click highlights and a later one on the same row edits.
        if (fSelectionMode == kListSelection_None || onlyHighlighted) {
            // A click on the highlighted row edits it once no second click
            // makes it a double-click.
            if (!inNow && fSelectionMode != kListSelection_None)
                return true;
            OpenRowUnderClick(inEvent, inLocal, inRow);
            return false;
        }
    }
    (void)SelectRecordInList(inRow, kListSelect_Replace, true);
    return false;
}

// Opens the row, then hands the click to the object under the point. A row that cannot open,
// because it is locked for instance, stays highlighted and the click ends there.
void VFormListContext::OpenRowUnderClick(const VMouseEvent& inEvent, const VPoint& inLocal, int32_t inRow)
{
    (void)inEvent;
    if (!OpenRecordInList(inRow))
        return;
    VFormObject_runtime* object = nullptr;
    int32_t row = -1;
    // Searched again now that the row is open and its objects take clicks; the row is compared in
    // case opening moved the list under the point.
    if (FindObjectInList(inLocal, true, &object, &row) == 1 && row == inRow)
        ClickObject(RuntimeEntryOf(fForm), object, inLocal);
    // A click that did not leave the focus in the row ends its edition.
    saisierec_runtime* entry = RuntimeEntryOf(fForm);
    // A button does not take the focus, so its row stays open after the press. A focusable object
    // that did not get the focus, or no object at all, closes the row and saves it.
    if (entry != nullptr && (entry->GetFocus() == nullptr || !entry->GetFocus()->IsInBody(false)) &&
        (object == nullptr || object->IsFocusableInList(VFormObject_runtime::kFocusMode_Click, inRow)))
        (void)CloseRecordInList(true);
}

// Serves the clicks that HandleMouseDownInList returns as false for an object of the edited row.
// False here means that the point is on no such object.
bool VFormListContext::ClickInEditedRow(const VPoint& inLocal)
{
    VFormObject_runtime* object = nullptr;
    int32_t row = -1;
    if (fEditedRow < 0 || FindObjectInList(inLocal, true, &object, &row) != 1 || row != fEditedRow || object == nullptr)
        return false;
    ClickObject(RuntimeEntryOf(fForm), object, inLocal);
    return true;
}

// Dropping the stored event is enough to cancel the edition, because CheckPendingEdition does
// nothing without one.
void VFormListContext::ResetPendingEdition() { fPendingClick.reset(); }

// Meant to be called repeatedly with the current ticks: it replays the waiting click once the
// double-click delay has run out or the mouse has left the exact point of the press.
void VFormListContext::CheckPendingEdition(uint32_t inNowTicks)
{
    if (!fPendingClick)
        return;
    // Ticks are sixtieths of a second: a delay of 30 ticks gives 30 * 1000 / 60 = 500 ms.
    const uint32_t waitMs = VSystem::GetDoubleClicTicks() * 1000 / 60;
    // The unsigned difference stays right when the tick counter wraps between the press and this
    // call.
    const uint32_t elapsedMs = (inNowTicks - fPendingClick->GetTicks()) * 1000 / 60;
    const VPoint mouse = VWindowServer::Get().GetMousePosition();
    const VPoint pressed = fPendingClick->GetPosition();
    if (elapsedMs <= waitMs && mouse.x == pressed.x && mouse.y == pressed.y)
        return;
    // Moved out first: HandleMouseDownInList resets the pending click, which would destroy the
    // event it is reading if the member still owned it.
    std::unique_ptr<VMouseEvent> click = std::move(fPendingClick);
    (void)HandleMouseDownInList(*click, fPendingLocal, false, true);
    // The press is over: the control that follows it hears the release.
    if (saisierec_runtime* entry = RuntimeEntryOf(fForm))
        if (auto* captured = dynamic_cast<VFormObject_Control*>(entry->GetCapture()))
            captured->DoMouseUp(fPendingLocal);
}

// ---------------------------------------------------------------------------
// Editing in the row

VFormObject_runtime* VFormListContext::GetFirstFocusableObjectInBody() const
{
    // The entry order decides, not the chain, so the first field is the one the Tab key would
    // reach first.
    for (VFormObject_runtime* object : fForm.GetTabOrder().GetOrder())
        if (object != nullptr && object->IsInBody(false) && !object->IsHidden() &&
            object->IsFocusableInList(VFormObject_runtime::kFocusMode_Keyboard))
            return object;
    return nullptr;
}

// True means the move was settled here, including when a row refused to close; false lets the
// entry move the focus in its usual way.
bool VFormListContext::MoveFocusAcrossRows(VFormObject_runtime* inFrom, VFormObject_runtime* inTo, bool inBackward)
{
    if (!fEnterable)
        return false;
    auto inBody = [](const VFormObject_runtime* inObject) { return inObject != nullptr && inObject->IsInBody(false); };
    // A focus in the body counts as coming from a row just while a row is open.
    const bool fromRow = fEditedRow >= 0 && inBody(inFrom);
    if (!fromRow && inBody(inTo)) {
        (void)OpenRecordInListAndSetFocus(0);
        return true;
    }
    if (!fromRow)
        return false;
    // Within the row unless the entry order goes round past its end.
    if (inBody(inTo)) {
        // With the order A, B, C, going forward from A to B stays in the row and returns false.
        // From C to A the order has gone round, so the next row opens. A lone field, where both
        // ends are equal, changes row too.
        const std::vector<VFormObject_runtime*>& order = fForm.GetTabOrder().GetOrder();
        const auto from = std::find(order.begin(), order.end(), inFrom);
        const auto to = std::find(order.begin(), order.end(), inTo);
        if (inBackward ? to < from : to > from)
            return false;
    }
    const int32_t row = fEditedRow + (inBackward ? -1 : 1);
    saisierec_runtime* entry = RuntimeEntryOf(fForm);
    // Opening the row puts the focus on its first object; the move that follows brings it to the
    // target, which matters going backward, where the target is the last one.
    if (row >= 0 && row < CountRecords()) {
        // The same object of the next row takes the focus.
        if (OpenRecordInListAndSetFocus(row) && inBody(inTo) && entry != nullptr)
            (void)entry->MoveFocus(inTo);
        return true;
    }
    if (!CloseRecordInList(true))
        return true;   // the entry keeps its text and the focus
    // Past the first or last row, a target in the body has no open row to live in, so the focus is
    // given up; a target outside the body receives it.
    if (entry != nullptr)
        (void)entry->MoveFocus(inBody(inTo) ? nullptr : inTo);
    return true;
}

// Loads the row's record for editing and marks the row as edited. The callers close the edited row
// first: this method unloads the current record without saving it.
bool VFormListContext::OpenRecordInList(int32_t inRow)
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr || inRow < 0 || inRow >= CountRecords())
        return false;
    // Marks the row while it is being opened; each exit below puts it back to -1.
    fOpeningRow = inRow;
    (void)SelectRecordInList(inRow, kListSelect_Replace, true);
    InvalRow(inRow);
    ResolveUserSet();
    // Locked, with its many-to-one relations.
    (void)t->UnloadCurrentRecord(true);
    // The highlight has already moved to the row by now, and it stays there when the record cannot
    // be loaded.
    if (!t->GotoSelectedRecord(inRow, 2) || !t->IsCurrentRecordLoaded()) {
        fOpeningRow = -1;
        return false;
    }
    if (t->IsCurrentRecordReadOnly()) {
        // Another process holds it: the row is only shown.
        (void)t->UnloadCurrentRecord(true);
        fOpeningRow = -1;
        return false;
    }
    // Kept for CheckEditedRecordChanged, which compares it with the stamp of the current record.
    fEditedStamp = t->GetCurrentRecordStamp();
    fEditedRow = fDrawnRow = inRow;
    // The body's objects learn that the row is open before the form's methods run;
    // CloseRecordInList sends the matching PageClosed.
    for (VFormObject_runtime* object : fForm.GetChain())
        if (object != nullptr && object->IsInBody(false))
            object->PageOpened(0);
    (void)fForm.ExecuteCycle(kEventLoadRecord, nullptr);
    fForm.Synchronize();
    InvalRow(inRow);
    fOpeningRow = -1;
    return true;
}

// The close comes before the scroll and the load, so a field that refuses its text keeps its row
// open and in place. True means the row is open, even if no object could take the focus.
bool VFormListContext::OpenRecordInListAndSetFocus(int32_t inRow)
{
    if (inRow < 0 || inRow >= CountRecords() || !CloseRecordInList(true))
        return false;
    EnsureRecordVisible(inRow);
    if (!OpenRecordInList(inRow))
        return false;
    if (VFormObject_runtime* first = GetFirstFocusableObjectInBody())
        if (saisierec_runtime* entry = RuntimeEntryOf(fForm))
            (void)entry->MoveFocus(first);
    return true;
}

// Ends the edition of the row, saving it or not. True when no row is open; false when the focused
// object refuses to let go, in which case nothing has been saved or unloaded.
bool VFormListContext::CloseRecordInList(bool inSave)
{
    if (fEditedRow < 0)
        return true;
    saisierec_runtime* entry = RuntimeEntryOf(fForm);
    if (entry != nullptr && entry->GetFocus() != nullptr && entry->GetFocus()->IsInBody(false)) {
        VFormObject_runtime* focus = entry->GetFocus();
        // This comes before the save so that a text still being typed reaches the record first.
        if (!focus->LoseFocus(inSave))
            return false;
        // LoseFocus may have moved the focus itself, so it is cleared just when it is still on the
        // same object.
        if (entry->GetFocus() == focus)
            entry->SetFocusedObject(nullptr);
    }
    if (inSave)
        SaveRecordInList();
    if (VDBTableContext* t = GetTableContext())
        (void)t->UnloadCurrentRecord(true);
    for (VFormObject_runtime* object : fForm.GetChain())
        if (object != nullptr && object->IsInBody(false))
            object->PageClosed(0);
    // fEditedRow stays set until this point because SaveRecordInList tests it; the copy lets the
    // row be redrawn after the members are reset.
    const int32_t row = fEditedRow;
    fEditedStamp = 0;
    fDrawnRow = fEditedRow = -1;
    InvalRow(row);
    return true;
}

// Validates and saves the current record if it is new or modified. Errors are shown in a dialog
// and are not returned to the caller.
void VFormListContext::SaveRecordInList()
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr || t->IsSubTable() || !t->IsCurrentRecordLoaded())
        return;
    if (fEditedRow >= 0 && t->IsCurrentRecordReadOnly())
        return;
    // Read before the save, after which the record is no longer new and could not be told from an
    // existing one.
    const bool isNew = t->IsCurrentRecordNew();
    if (isNew || t->IsCurrentRecordModified(true)) {
        // An error left by earlier code would otherwise be reported as if this save had raised it.
        ClearFormLanguageError(fForm.GetLanguageContext());
        if (isNew)
            (void)t->ReserveCurrentRecordNumber();
        // The number is taken before the validation so that a method that loads another record can
        // be noticed; a new record reserves its number first to have one to compare.
        const int32_t record = t->GetCurrentLoadedRecordNumber();
        (void)fForm.ExecuteCycle(kEventValidate, nullptr);
        // A validation that went to another record saves nothing.
        if (t->IsCurrentRecordLoaded() && t->GetCurrentLoadedRecordNumber() == record)
            (void)t->SaveCurrentRecord(0);
        // A new record joins the selection once it is really saved, that is loaded and no longer
        // new, and not if it is already there, which would give it two rows.
        if (isNew && t->IsCurrentRecordLoaded() && !t->IsCurrentRecordNew() &&
            t->GetSelectedRecordNumber(t->GetCurrentLoadedRecordNumber()) < 0)
            (void)t->AddRecordToSelection(t->GetCurrentLoadedRecordNumber());
    }
    if (FormLanguageError(fForm.GetLanguageContext()) != 0)
        (void)DisplayErrorDialog(fForm.GetLanguageContext());
    ClearFormLanguageError(fForm.GetLanguageContext());
}

// A different stamp means the current record is no longer as it was when the row opened. The row
// is then closed without saving, and true tells the caller so.
bool VFormListContext::CheckEditedRecordChanged()
{
    VDBTableContext* t = GetTableContext();
    if (fEditedRow < 0 || t == nullptr || t->GetCurrentRecordStamp() == fEditedStamp)
        return false;
    (void)CloseRecordInList(false);
    return true;
}

// Adds a record at the end of the selection and edits it as an ordinary row.
bool VFormListContext::OpenNewRecordInList()
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr || !CloseRecordInList(true))
        return false;
    if (!t->AddNewRecordToSelection())
        return false;
    (void)SynchronizeSelection();
    // Counted after the synchronization so that the new record is included: with 8 records it is
    // row 7, the one opened below.
    const int32_t n = CountRecords();
    if (n <= 0)
        return false;
    (void)t->UnloadCurrentRecord(true);
    InvalBody();
    // The form's methods hear onLoad for the new row; an error stops it.
    ClearFormLanguageError(fForm.GetLanguageContext());
    (void)fForm.ExecuteCycle(kEventLoad, nullptr);
    // The error is noted before it is cleared. On failure the row is not opened, though its record
    // is already in the selection.
    const bool failed = FormLanguageError(fForm.GetLanguageContext()) != 0;
    ClearFormLanguageError(fForm.GetLanguageContext());
    return !failed && OpenRecordInListAndSetFocus(n - 1);
}

// Positions count from 1 and rows from 0, so position 5 edits row 4. Zero or less means the first
// highlighted row, or row 0 if there is none. A position past the end does nothing.
void VFormListContext::EditListItem(int32_t inPosition)
{
    int32_t row = inPosition > 0 ? inPosition - 1 : GetFirstSelectedRecordIndex();
    if (row < 0)
        row = 0;
    if (row < CountRecords())
        (void)OpenRecordInListAndSetFocus(row);
}

// True means the list used the key, even without effect, as with a delete key on a list that
// forbids deletion. False leaves the key to others.
bool VFormListContext::HandleKeyInList(const VKeyEvent& inEvent)
{
    ResetPendingEdition();
    if (SynchronizeSelection() == 1)
        return true;
    const uint16_t code = inEvent.GetKeyCode();
    const bool extend = (inEvent.GetModifiers() & kModifier_Shift) != 0;
    if (code == kKeyBackspace || code == kKeyForwardDelete) {
        if (fDeletable)
            (void)DeleteSelectionInList(true);
        return true;
    }
    if (code == kKeyUp || code == kKeyDown) {
        const int32_t n = CountRecords();
        if (fSelectionMode == kListSelection_None) {
            // Without highlighting the arrows scroll one row.
            const int32_t step = GetRowHeight() * (code == kKeyUp ? -1 : 1);
            // The clamp holds the scroll between the top and the largest offset, so a step at
            // either end changes nothing.
            fForm.SetVerticalScroll(std::clamp(fForm.GetVerticalScroll() + step, 0, GetMaxVerticalScroll()), false,
                                    true);
            InvalBody();
            return true;
        }
        if (n < 1 || !CloseRecordInList(true))
            return true;
        // With shift, up works from the first highlighted row and down from the last, so the range
        // grows at the end that the arrow points to.
        const EListSelectionOption option = extend ? kListSelect_Extend : kListSelect_Replace;
        if (code == kKeyUp) {
            const int32_t f = GetFirstSelectedRecordIndex();
            if (f != 0) {
                // With no highlight the up arrow starts from the bottom: in a list of 10 it picks
                // row 9. With row 3 first it picks row 2, and on row 0 it does nothing.
                const int32_t target = f < 0 || f >= n ? n - 1 : f - 1;
                (void)SelectRecordInList(target, option, true);
                EnsureRecordVisible(target);
            }
        } else {
            // With no highlight this is below 0 and row 0 is picked. In a list of 10 with row 4
            // last, row 5 is picked; with row 9 last the highlight stays.
            const int32_t l = GetLastSelectedRecordIndex();
            if (l < 0)
                (void)SelectRecordInList(0, option, true);
            else if (l < n - 1)
                (void)SelectRecordInList(l + 1, option, true);
            // At the end of the list the empty row after the last record shows.
            EnsureRecordVisible(l + 1);
        }
        return true;
    }
    const VString& text = inEvent.GetText();
    // Control characters such as Tab or Return are below 32 and are refused, so they do not enter
    // the lookup text.
    if (text.GetLength() < 1 || text[0] < 32)
        return false;
    const uint32_t now = inEvent.GetTicks() != 0 ? inEvent.GetTicks() : VTickClock::GetTicks();
    // Measured from the previous key, not the first: keys at ticks 100, 130 and 160 make one text,
    // while a key at 206, 46 ticks later, starts a new one.
    if (now - fTypeAheadTicks > kListTypeAheadTicks)
        fTypeAhead.Clear();
    fTypeAheadTicks = now;
    fTypeAhead.AppendUniChar(text[0]);
    (void)LookupString(fTypeAhead);
    return true;
}

// Tries the indexed fields of the body's objects in chain order and highlights the first record
// found. A field that cannot hold the text, or has no match, gives way to the next.
bool VFormListContext::LookupString(const VString& inText)
{
    VDBTableContext* t = GetTableContext();
    VDB8ZTableProxy* proxy = fForm.GetTable();
    if (inText.IsEmpty() || t == nullptr || proxy == nullptr || t->IsSubTable())
        return false;
    CDB8ZSelection* selection = t->GetDB8ZSelection();
    VRefPtr<CDB8ZTable> table = AdoptRef(proxy->RetainDB8ZTable());
    if (selection == nullptr || !table)
        return false;
    for (VFormObject_runtime* object : fForm.GetChain()) {
        if (object == nullptr || !object->IsInBody(false))
            continue;
        auto* source = dynamic_cast<VDataSource_field*>(object->GetDataSource());
        // A field of another table, such as a related one, is passed over because its records are
        // not the rows of this list.
        if (source == nullptr || source->GetTableContext() != t)
            continue;
        // The field the object shows, from the pointer to it.
        VRefPtr<V8ZPointer> pointer = AdoptRef(source->RetainSourcePointer());
        if (!pointer || pointer->IsVariablePointer())
            continue;
        pointeurrec target;
        pointer->GetLegacyPointer(target);
        int16_t field = 0;
        // The field number is copied out byte by byte, so the buffer needs no particular
        // alignment.
        std::memcpy(&field, target.fName, sizeof field);
        if (!VDB8ZTableProxy::IsFieldIndexed(proxy, field))
            continue;
        int16_t length = 0;
        std::unique_ptr<VValueSingle> value;
        // A continue inside this switch goes on with the next object of the loop.
        switch (t->GetFieldKind(field, &length)) {
            case 0: {
                VString wanted = inText;
                // One or two characters must equal the whole field; from three on, the wildcard
                // makes it a prefix: "du" finds just "du", "dup" also finds "dupont".
                if (inText.GetLength() >= 3)
                    wanted.AppendUniChar(kDB8ZWildChar);   // begins with
                value = std::make_unique<VString>(wanted);
                break;
            }
            case 1:
            case 8:
            case 9: {
                // The number must read back as the typed text ("12a" is not 12).
                const double number = inText.GetReal();
                VString back;
                back.FromReal(number);
                if (!back.EqualToString(inText, true))
                    continue;
                value = std::make_unique<VReal>(number);
                break;
            }
            default:
                continue;
        }
        VRefPtr<CDB8ZQuery> query = AdoptRef(table->NewQuery());
        if (!query || !query->AddCriterion(table->GetField(field), DB8Z_Equal, value.get()))
            continue;
        DB8ZQueryOptions options;
        // The query is confined to the records of the list; its result is used as a set, since the
        // row comes from the selection's own order.
        options.fFilter = selection;
        options.fWantsSelection = false;
        VError error = VE_OK;
        VRefPtr<CDB8ZQueryResult> result =
            AdoptRef(table->ExecuteQuery(query.Get(), t->GetDB8ZBaseContext(), options, error));
        if (!result || result->GetSet() == nullptr || result->GetSet()->CountRecords() == 0)
            continue;
        // The first matching record in the selection's order.
        const std::vector<int32_t>& ids = selection->GetIDs();
        // A position in the selection is also the row number, so the first record found in the set
        // gives the topmost match.
        for (size_t p = 0; p < ids.size(); ++p) {
            if (result->GetSet()->IsOn(ids[p])) {
                const int32_t row = int32_t(p);
                EnsureRecordVisible(row);
                (void)SelectRecordInList(row, kListSelect_Replace, true);
                return true;
            }
        }
    }
    return false;
}

// Deletes one record and alerts on failure, but leaves the list as it was: the caller must then
// call SynchronizeAfterDelete.
bool VFormListContext::DeleteRow(int32_t inRow)
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr)
        return false;
    const bool deleted = t->DeleteSelectedRecord(inRow, 1);
    if (!deleted)
        VAlert::Alert(ListString(154, 2, "The record could not be deleted."), VString(), WindowOf(fForm));
    ClearFormLanguageError(fForm.GetLanguageContext());
    return deleted;
}

bool VFormListContext::DeleteRecordInList(int32_t inRow)
{
    const bool deleted = DeleteRow(inRow);
    SynchronizeAfterDelete();
    return deleted;
}

// Deletes the records of the set. True means the pass was made, even if some records resisted;
// these stay in the set and one alert covers them all.
bool VFormListContext::DeleteHighlightedRecords(VNamedSet* inSet)
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr || inSet == nullptr)
        return false;
    // Counted before the loop, which takes the deleted records out of the set; it chooses between
    // the singular and the plural message.
    const int32_t requested = inSet->Count();
    int32_t notDeleted = 0;
    // From the last position, so that the positions still to delete stay.
    for (int32_t p = CountRecords() - 1; p >= 0; --p) {
        // Of rows 0 to 4 with 1 and 3 highlighted, 3 goes first and row 1 keeps its position;
        // going upward, deleting 1 would bring the old row 3 to 2.
        const int32_t record = t->GetRecordNumber(p);
        if (!inSet->IsSelected(record))
            continue;
        if (t->DeleteSelectedRecord(p, 1))
            inSet->Unset(record);
        else
            ++notDeleted;
    }
    ClearFormLanguageError(fForm.GetLanguageContext());
    if (notDeleted > 0) {
        const VString message = requested == 1 ? ListString(154, 2, "The record could not be deleted.")
                                               : ListString(154, 1, "Some of the records could not be deleted.");
        VAlert::Alert(message, VString(), WindowOf(fForm));
    }
    return true;
}

void VFormListContext::SynchronizeAfterDelete()
{
    // The highlight is cleared first because it may still refer to deleted records; the rows are
    // then brought up to date and redrawn.
    ClearListSelection(false);
    (void)Cycle(kListEvent_SelectionChange);
    (void)SynchronizeSelection();
    InvalBody();
    fForm.Synchronize();
}

// False when nothing is highlighted, when the user declines, or when the deletion fails; in these
// cases the list is not synchronized.
bool VFormListContext::DeleteSelectionInList(bool inConfirm)
{
    const int32_t n = CountSelectedRecords();
    if (n <= 0)
        return false;
    if (inConfirm) {
        const VString text = n == 1 ? WithCount(ListString(27, 11, "Delete the highlighted record?"), n)
                                    : WithCount(ListString(27, 10, "Delete the %d highlighted records?"), n);
        if (!VAlert::YesNoAlert(text, VString(), WindowOf(fForm)))
            return false;
    }
    bool ok = true;
    // Single mode deletes by row and multiple mode by the list's set of highlighted records.
    if (fSelectionMode == kListSelection_Single) {
        const int32_t row = GetFirstSelectedRecordIndex();
        if (row >= 0)
            ok = DeleteRow(row);
    } else if (fSelectionMode == kListSelection_Multiple) {
        ok = DeleteHighlightedRecords(GetListUserSet());
    }
    if (!ok)
        return false;
    SynchronizeAfterDelete();
    return true;
}

// True means the action's name is known, even if it had nothing to act on; false lets another
// handler try the name.
bool VFormListContext::InvokeListAction(const VString& inAction)
{
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), true); };
    if (is("selectAll")) {
        SelectAllRecordsInList();
        return true;
    }
    if (is("clear") || is("deleteSubrecord")) {
        // "clear" obeys the list's deletable setting, while "deleteSubrecord" goes ahead without
        // it; both ask for confirmation.
        if (!IsListSelectionEmpty() && (fDeletable || is("deleteSubrecord")))
            (void)DeleteSelectionInList(true);
        return true;
    }
    if (is("editSubrecord") || is("displaySubrecord")) {
        const int32_t row = GetFirstSelectedRecordIndex();
        if (row >= 0 && row < CountRecords() && fOpenRecord) {
            fOpenForModification = is("editSubrecord");
            (void)fOpenRecord(row, false);
        }
        return true;
    }
    if (is("addSubrecord")) {
        if (fOpenRecord)
            (void)fOpenRecord(-1, true);
        return true;
    }
    return false;
}
