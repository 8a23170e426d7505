// The data entry of records: the list of a selection in its output form,
// one record in the input form with its navigation, and the commands that
// show and modify selections.
#include "forms/runtime/VListDataEntry.h"
#include "forms/objects/VFormEventCodes.h"

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/VRecordEntry.h"
#include "Sources/CoreRuntime/VSelectionDisplay.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "values/datasources/VDataSources.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/runtime/detail/VEntryPrinting.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDial8Z.h"
#include "forms/runtime/detail/VListSubform.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "interpreter/processes/V8ZTask.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "language/definition/VCommandRegistration.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VAlert.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystem.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

// The list is built on the finished base object, since fList takes a reference to this form. The
// base class supplies the form, focus and input form handling; fList supplies the rows and their
// selection.
saisierec_list::saisierec_list(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDBLanguageContext* inContext,
                               const VWindow& inWindow)
    : saisierec_runtime(inDatabase, inTable, inContext, inWindow), fList(*this)
{
    SetListForm(true);
    SetHasScrollBars(true);
    // The handler captures this form and is stored in fList, a member of the same form, so list
    // and handler share its lifetime. It is the way from a row back to the form when a record must
    // open in the input form.
    fList.SetOpenRecordHandler([this](int32_t inRow, bool inNew) { return OpenRecordInInputForm(inRow, inNew); });
}

saisierec_list::~saisierec_list() = default;

void saisierec_list::DrawRegion(VGraphicContext& ioContext, const VRegion& inRegion)
{
    DrawRegion(&ioContext, inRegion);
}

void saisierec_list::DrawRegion(VGraphicContext* ioContext, const VRegion& inRegion)
{
    // The test stands before BeginContextUse, so this early return leaves no context use open:
    // each Begin reached below meets its End.
    if (ioContext == nullptr || inRegion.IsEmpty())
        return;
    ioContext->BeginContextUse();
    (void)fList.SynchronizeSelection();
    // The selection is synchronized just before the rows are drawn, so they show the selection as
    // it is now. The scroll bars come after the rows, which keeps them on top.
    fList.DrawList(ioContext, inRegion, true, true);
    if (VFormScroller* scroller = GetScroller())
        scroller->DrawScrollbars(*ioContext);
    ioContext->EndContextUse();
}

bool saisierec_list::IAH_InvokeAction(const VString& inAction)
{
    // The list gets the action first; what it does not handle goes to the base form. Reversing the
    // order would let the form take an action meant for the rows.
    if (fList.InvokeListAction(inAction))
        return true;
    return saisierec_runtime::IAH_InvokeAction(inAction);
}

void saisierec_list::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    // The base form sets the states first, and the loop below then overwrites those of the list's
    // own actions. Called last, the base could undo what the list decided.
    saisierec_runtime::IAH_GetActionsStatus(ioStates);
    // Read once for the whole loop: the actions that work on chosen rows all depend on the same
    // highlighted state.
    const bool highlighted = !fList.IsListSelectionEmpty();
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        // Three values in one integer: -1 leaves the base form's state alone, 0 disables and 1
        // enables. For a "clear" action on a deletable list with no row highlighted, true && false
        // gives 0, so it is disabled.
        int32_t enabled = -1;   // -1: not one of the list's actions
        if (is("selectAll"))
            enabled = 1;
        else if (is("clear"))
            enabled = fList.IsDeletableInList() && highlighted;
        else if (is("deleteSubrecord") || is("editSubrecord"))
            enabled = fModifiable && highlighted;
        else if (is("displaySubrecord"))
            enabled = highlighted;
        else if (is("addSubrecord"))
            enabled = fModifiable;
        if (enabled >= 0)
            it->second.State().SetEnabled(enabled == 1);
    }
}

void saisierec_list::IdleRows(uint32_t inNow)
{
    (void)fList.CheckEditedRecordChanged();
    // Runs after the check for a change to the edited record, so a pending edition is looked at
    // with that change already taken in.
    fList.CheckPendingEdition(inNow);
}

void saisierec_list::MoveFocusByKey(bool inBackward)
{
    // The tab order proposes the next object, and the list decides whether reaching it means going
    // to another row. The plain focus move inside the row happens only when the list declines.
    VFormObject_runtime* next = GetTabOrder().Next(GetFocus(), inBackward);
    if (!fList.MoveFocusAcrossRows(GetFocus(), next, inBackward))
        (void)MoveFocus(next);
}

bool saisierec_list::HandleRowsEvent(VEvent& inEvent, const VPoint& inLocal)
{
    // Keys belong wholly to the list, and its answer is returned as it is. An event that is
    // neither a key nor a mouse event is reported as not handled.
    if (auto* key = dynamic_cast<VKeyEvent*>(&inEvent))
        return fList.HandleKeyInList(*key);
    auto* mouse = dynamic_cast<VMouseEvent*>(&inEvent);
    if (mouse == nullptr)
        return false;
    int32_t row = -1;
    // A result of 0 means the point hit nothing in the list. That press returns before the
    // double-click fields change, so it does not count as a first press.
    const int32_t where = fList.FindObjectInList(inLocal, false, nullptr, &row);
    if (where == 0)
        return false;
    // A second press on the same row within the double-click interval.
    const uint32_t ticks = mouse->GetTicks();
    const bool doubleClick = row == fLastDownRow && ticks - fLastDownTicks <= VSystem::GetDoubleClicTicks();
    fLastDownTicks = ticks;
    // After a double-click the remembered row becomes -2, so a quick third press on the same row
    // counts as a first press again. Presses on row 4 give single, double, single rather than a
    // second double-click.
    fLastDownRow = doubleClick ? -2 : row;
    return fList.HandleMouseDownInList(*mouse, inLocal, doubleClick);
}

bool saisierec_list::OpenRecordInInputForm(int32_t inRow, bool inNew)
{
    // A list that may not be modified refuses a new record before anything is loaded or the focus
    // moves.
    if (inNew && !fModifiable)
        return false;
    // A new record is editable at once, having passed the test above. An existing one also needs
    // the list to be open for modification; otherwise it opens for reading. The entry starts on
    // page 1.
    const bool editable = fModifiable && (inNew || fList.IsOpenForModification());
    return VFormListContext::OpenRecordInInputForm(&fList, inNew, inRow, editable, fRecordScrollBars, 1);
}

bool VFormListContext::LoadRecordForInputForm(int32_t inRow, bool inNew, bool inEditable, bool inFirst)
{
    // A loader installed on the list replaces the default one completely, and its result is final.
    // Without one, the list's form must be a data entry form, and that form loads the record from
    // the list's table.
    if (fLoadRecord)
        return fLoadRecord(inRow, inNew, inEditable, inFirst);
    auto* entry = dynamic_cast<saisierec_runtime*>(fForm.GetZ());
    return entry != nullptr && entry->LoadRecordForInputForm(GetTableContext(), inRow, inNew, inEditable);
}

bool VFormListContext::OpenRecordInInputForm(VFormListContext* inList, bool inNew, int32_t inRow, bool inEditable,
                                             bool inScrollBars, int32_t inPage)
{
    // The input form is owned by the entry that holds the list, so the list's form must be a
    // saisierec_runtime. A null list, another kind of form or a list without a table context ends
    // here with nothing changed.
    auto* entry = inList != nullptr ? dynamic_cast<saisierec_runtime*>(inList->GetForm().GetZ()) : nullptr;
    VDBTableContext* t = inList != nullptr ? inList->GetTableContext() : nullptr;
    if (entry == nullptr || t == nullptr)
        return false;
    // One entry has at most one input form. If it is already open it is reused: its focus is
    // released, its record saved or dropped, then the new record is loaded and shown in the same
    // form.
    if (saisierec_runtime* input = entry->GetInputForm()) {
        // Open over this list: it moves to the record. Over another list
        // it shows that list's table, not this one's.
        if (entry->GetInputList() != inList || !input->MoveFocus(nullptr) || !entry->UnloadInputFormRecord())
            return false;
        // Kept on the entry because ReOpenInputFormChangeRecord works out from it whether the next
        // record may be edited.
        entry->SetInputListEditable(inEditable);
        // Row -1 for an existing record stands for the list's current record, and becomes its
        // position in the selection here. For a new record the row is passed on unchanged.
        const int32_t row = !inNew && inRow == -1 ? t->GetCurrentSelectedRecordNumber() : inRow;
        entry->EnterCycle();
        // The result is held in a variable so that LeaveCycle runs whether or not the load worked;
        // returning straight from here would leave the cycle entered.
        const bool loaded = inList->LoadRecordForInputForm(row, inNew, inEditable, false);
        entry->LeaveCycle();
        return loaded && entry->ReOpenInputFormChangeRecord(inNew);
    }
    // The focus is given up before loading, because an object that refuses to lose it must stop
    // the move while its record is still current. The record must also be loaded before
    // OpenInputForm, which reads its number and lock state.
    if (!entry->MoveFocus(nullptr) || !inList->LoadRecordForInputForm(inRow, inNew, inEditable, true))
        return false;
    return entry->OpenInputForm(t, inList, inNew, inEditable, inScrollBars, inPage);
}

// ---------------------------------------------------------------------------
// One record in the input form

namespace {

VWindow TopWindowOfProcess()
{
    // The stack comes back retained, and AdoptRef takes over that reference, so it is released on
    // return. The window is returned by value and does not depend on the stack reference.
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid()));
    const VWindow window = stack ? stack->GetTopWindow() : VWindow();
    // A closed window still on the stack is treated like no window, so callers need to test for
    // null alone.
    return window.IsNull() || window.IsClosed() ? VWindow() : window;
}

// The top window, or the null window after the error of a process with no
// window to show a form in.
VWindow TopWindowOrError()
{
    // Raises the error itself, so its callers just return false on a null window and must not
    // report a second time.
    const VWindow window = TopWindowOfProcess();
    if (window.IsNull())
        (void)ThrowError8Z(nullptr, kErr_NoWindowOnStack);
    return window;
}

// The form returned belongs to outInfo and carries no reference of its own. The caller must keep
// outInfo alive for as long as it uses the form.
VJSONForm* RetainTableForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, VDBTableContext* inContext, bool inOutput,
                           VRefPtr<VFormInfo>& outInfo)
{
    if (inDatabase == nullptr || inContext == nullptr)
        return nullptr;
    // The table's form for the process, else its other form.
    for (const VCurrentForm* form : {inOutput ? &inContext->GetOutputForm() : &inContext->GetInputForm(),
                                     inOutput ? &inContext->GetInputForm() : &inContext->GetOutputForm()}) {
        outInfo = AdoptRef(form->RetainFormInfo());
        // The context may hold just a form name, or a form record with no JSON form in it. The
        // form is then loaded by name; with an empty name this candidate is skipped and the other
        // form of the table is tried.
        if ((!outInfo || outInfo->GetJSONForm() == nullptr) && !form->GetFormName().IsEmpty())
            outInfo = AdoptRef(VJSONFormLoader::CreateFormInfo(inDatabase, inTable, nullptr, form->GetFormName()));
        if (outInfo && outInfo->GetJSONForm() != nullptr)
            return const_cast<VJSONForm*>(outInfo->GetJSONForm());
    }
    return nullptr;
}

}   // namespace

// ---------------------------------------------------------------------------
// Lock reports

namespace {

VString LockString(int inIndex, const char* inFallback)
{
    VString text;
    V8ZLocalizationManager* strings = GetApplicationLocalizationManager();
    // Without a localization manager, a matching string or any text in it, the English fallback is
    // used, so the alert has words to show.
    if (strings == nullptr || !strings->LocalizeStrSharpCode(176, inIndex, text) || text.IsEmpty())
        text = VString(inFallback);
    return text;
}

}   // namespace

void dejaoccupe(VDBTableContext* inTable, const VWindow& inWindow)
{
    if (inTable == nullptr)
        return;
    int32_t task = 0, user = 0;
    VString userName, hostName, taskName, alias;
    // The status chooses the report: 5 or 6 gives the "not available" alert, 0 means no holder to
    // name and leaves the read-only alert at most, and any other value goes on to the dialog that
    // names the holder.
    const int32_t status = inTable->WhoLockedCurrentRecord(&task, &user, userName, hostName, taskName, alias);
    if (status == 5 || status == 6) {
        VAlert::Alert(LockString(4, "This record is not available."), VString(), inWindow);
        return;
    }
    if (status == 0) {
        if (inTable->IsCurrentRecordReadOnly())
            VAlert::Alert(LockString(2, "This record is read-only."), VString(), inWindow);
        return;
    }
    // The dialog of a record held on the server, or by another process here;
    // chosen for each report.
    V8ZDatabase* database = inTable->GetTableProxy() != nullptr ? inTable->GetTableProxy()->GetDatabase() : nullptr;
    // A remote database and a local one use different dialogs, but the same four text fields are
    // filled below, so both must have mess0 to mess3.
    const VString name(database != nullptr && database->IsRemote() ? "messdejaoccupe" : "messdejaoccupe2");
    Dial8ZRec* report = NewEmptyDial8ZForComponent(name);
    // If the dialog cannot be made, a plain alert carries the message with the task name as its
    // second text, so the holder is still partly named.
    if (report == nullptr) {
        VAlert::Alert(LockString(3, "This record is being modified by another user."), taskName, inWindow);
        return;
    }
    Dial8ZSetString(report, VString("mess0"), LockString(3, "This record is being modified by another user."));
    Dial8ZSetString(report, VString("mess1"), userName);
    Dial8ZSetString(report, VString("mess2"), hostName);
    Dial8ZSetString(report, VString("mess3"), taskName);
    if (NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, report, false, 0) != nullptr) {
        // The report only needs to be read: any way out ends it.
        VString hit;
        // Both results are required by the call but not looked at, as the dialog asks no question.
        // The loop goes round until the modal call returns true.
        bool cancelled = false;
        while (!ModalDial8ZWithProcPtr(report, hit, cancelled, nullptr)) {
        }
    }
    // Called whether or not the window opened, because the report was created before that and has
    // to be released either way.
    CloseDial8Z(report, false);
}

// ---------------------------------------------------------------------------
// The input form over a list

namespace {

using formevent::kEvent_CloseDetail;
using formevent::kEvent_OpenDetail;

bool IsAction(const VString& inAction, const char* inName) { return inAction.EqualToString(VString(inName), false); }

}   // namespace

// Makes the record current before the form shows it, and runs the open-detail event in between.
// That event can run method code that changes the current record, so both branches check the state
// again afterwards.
bool saisierec_runtime::LoadRecordForInputForm(VDBTableContext* inTable, int32_t inRow, bool inNew, bool inEditable)
{
    if (inTable == nullptr)
        return false;
    if (inNew) {
        // A new subrecord joins its master's subtable value at once.
        if (inTable->IsSubTable() ? !inTable->AddNewRecordToSelection() : !inTable->CreateRecord(3))
            return false;
        // The mark records that this record began as new. newpagemodif clears the same mark when
        // it moves to an existing record.
        if (VDBRecord* record = inTable->GetCurrentRecord())
            record->SetIsOrWasNewRecord();
        (void)ExecuteCycle(kEvent_OpenDetail, nullptr);
        // The method may have saved or left it: the form takes a new one.
        if (!inTable->IsCurrentRecordNew() && !inTable->CreateRecord(3))
            return false;
        return true;
    }
    // Locked when it may be modified, read-only otherwise.
    const uint32_t flags = inEditable ? 3 : 7;
    (void)inTable->UnloadCurrentRecord(true);
    // Both tests are needed: the move to the position may succeed and still leave no record
    // loaded.
    if (!inTable->GotoSelectedRecord(inRow, flags) || !inTable->IsCurrentRecordLoaded())
        return false;
    (void)DisplayErrorDialog(GetLanguageContext());
    // The number is noted before the event so that a move made by the method can be seen. If 12
    // was loaded and the method leaves 15, the numbers differ and the record at inRow is loaded
    // again.
    const int32_t loaded = inTable->GetCurrentLoadedRecordNumber();
    (void)ExecuteCycle(kEvent_OpenDetail, nullptr);
    if (inTable->GetCurrentLoadedRecordNumber() != loaded) {
        (void)inTable->GotoSelectedRecord(inRow, flags);
        (void)DisplayErrorDialog(GetLanguageContext());
    }
    // Checked last, since the method may have unloaded the record and the second load may have
    // failed.
    return inTable->IsCurrentRecordLoaded();
}

bool saisierec_runtime::OpenInputForm(VDBTableContext* inTable, VFormListContext* inList, bool inAddMode,
                                      bool inEditable, bool inScrollBars, int32_t inPage)
{
    // A second input form over the same entry is refused; moving an open one to another record
    // goes through ReOpenInputFormChangeRecord. The record must already be current in inTable.
    if (fInputForm || inTable == nullptr || inList == nullptr || fWindow.IsNull())
        return false;
    if (!MoveFocus(nullptr))
        return false;
    VRefPtr<VFormInfo> info;
    VJSONForm* form = RetainTableForm(GetDatabase(), inTable->GetTableProxy(), inTable, false, info);
    ClearFormLanguageError(GetLanguageContext());
    // The list's form is suspended while the input form covers it in the same window.
    // CloseInputForm does the matching Resume, so each failure after this point must go through
    // it.
    Suspend();
    fInputList = inList;
    fInputListEditable = inEditable;
    fInputAddMode = inAddMode;
    // Holds the form record beyond this call, since the local reference ends on return while the
    // input form still uses the JSON form inside it.
    fInputFormInfo = VRefPtr<IRefCountable>(info.Get());
    fInputForm =
        std::make_unique<saisierec_runtime>(GetDatabase(), inTable->GetTableProxy(), GetLanguageContext(), fWindow);
    // Links the input form back to the entry that owns it through fInputForm; the link itself is a
    // plain pointer.
    fInputForm->fParentEntry = this;
    fInputForm->SetHasScrollBars(inScrollBars);
    fInputForm->SetLoopHandsCommands(fLoopHandsCommands);
    fInputEditable = inEditable;
    // -3 stands for a record that is new and has no number yet. Later steps compare with it to
    // tell adding from modifying.
    fInputLoaded = inAddMode ? -3 : inTable->GetCurrentLoadedRecordNumber();
    // A record another process holds shows read-only, after the report.
    if (inEditable && !inAddMode && inTable->IsCurrentRecordReadOnly()) {
        // When the whole table is read-only no other process is to blame, so the report is left
        // out and the record just opens for reading.
        if (!inTable->IsReadOnly())
            dejaoccupe(inTable, fWindow);
        fInputEditable = false;
    }
    fInputForm->SetLoadedRecord(fInputLoaded, fInputEditable);
    if (!fInputForm->LoadForm(form)) {
        // Cancelling first makes CloseInputForm drop the loaded record rather than save it, and
        // the close also resumes the list's form.
        fInputForm->Cancel();
        (void)CloseInputForm();
        return false;
    }
    fInputForm->Open();
    if (inPage > 1)
        (void)fInputForm->ShowPage(inPage);
    return true;
}

// Carries out what the finished input form asked for: close, move to another record, add one more
// or delete. It returns true once no input form is open, including when none was open at the
// start.
bool saisierec_runtime::CheckCloseInputForm()
{
    saisierec_runtime* input = fInputForm.get();
    if (input == nullptr)
        return true;
    // While the user is still typing nothing is due, and the form remains open.
    if (!input->IsDone() || fInputList == nullptr)
        return false;
    // The table context is retained for the whole call, because closing and moving run form
    // methods that could release it elsewhere.
    VRefPtr<VDBTableContext> t(fInputList->GetTableContext());
    if (!t) {
        input->Cancel();
        (void)CloseInputForm();
        return true;
    }
    // The action is copied now, since the closing below destroys the input form that holds it.
    const VString action = input->GetActionName();
    if (input->IsAccepted()) {
        const int32_t count = t->CountSelectedRecords();
        const int32_t current = t->GetCurrentSelectedRecordNumber();
        const bool isNew = fInputLoaded == -3;
        // Positions count from 0. With 5 records and position 4, 4 + 1 < 5 is false, so there is
        // no next record, while going back is allowed. A record still new has no place in the
        // selection and can do neither.
        const bool canNext = !isNew && current + 1 < count, canBack = !isNew && current > 0;
        if (IsAction(action, "accept") && !fInputAddMode) {
            (void)CloseInputForm();
        } else if (IsAction(action, "accept")) {
            // In add mode, accepting saves the record and goes straight on to another new one. The
            // row -1 has no meaning here because inNew is true. The save takes place in
            // UnloadInputFormRecord, which sees the form as accepted.
            ChangeInputFormRecord(-1, true);
        } else if (IsAction(action, "nextRecord") && canNext) {
            ChangeInputFormRecord(current + 1, false);
        } else if (IsAction(action, "lastRecord") && canNext) {
            ChangeInputFormRecord(count - 1, false);
        } else if (IsAction(action, "previousRecord") && canBack) {
            ChangeInputFormRecord(current - 1, false);
        } else if (IsAction(action, "firstRecord") && canBack) {
            ChangeInputFormRecord(0, false);
        }
        // A move beyond the ends, or one done: the form goes on.
        if (fInputForm)
            fInputForm->ForgetCloseRequest();
    } else {
        // These three are read before CloseInputForm, which unloads the record and may change the
        // loaded number. The deletion below needs the position and state from before the close.
        const bool editable = fInputEditable;
        const bool wasNew = fInputLoaded == -3;
        const int32_t position = t->GetCurrentSelectedRecordNumber();
        const VString last = CloseInputForm();
        // A record asked to be deleted goes, after the user agreed.
        if (editable && !wasNew && IsAction(last, "deleteRecord") && position >= 0 && fInputList != nullptr)
            (void)fInputList->DeleteRecordInList(position);
        else if (IsAction(last, "deleteRecord"))
            (void)t->UnloadCurrentRecord(!wasNew);
    }
    // The list pointer is cleared last, because closing and deleting still need it. It is kept
    // when a move left the input form open.
    if (!fInputForm && fInputList != nullptr) {
        (void)fInputList->SynchronizeSelection();
        fInputList->InvalBody();
        fInputList = nullptr;
    }
    return !fInputForm;
}

void saisierec_runtime::ChangeInputFormRecord(int32_t inRow, bool inNew)
{
    saisierec_runtime* input = fInputForm.get();
    VDBTableContext* t = fInputList != nullptr ? fInputList->GetTableContext() : nullptr;
    // An object that refuses to give up the focus stops the change here, before the current record
    // is saved or unloaded.
    if (input == nullptr || t == nullptr || !input->MoveFocus(nullptr))
        return;
    (void)UnloadInputFormRecord();
    // Uses the list's right to modify, not that of the record just left. If record 1 was shown
    // read-only because another process held it, record 2 can still open for editing.
    if (!fInputList->LoadRecordForInputForm(inRow, inNew, fInputListEditable, false)) {
        // Nothing to show: the form closes as if cancelled.
        input->Cancel();
        (void)CloseInputForm();
        return;
    }
    (void)ReOpenInputFormChangeRecord(inNew);
}

bool saisierec_runtime::ReOpenInputFormChangeRecord(bool inNewRecord)
{
    saisierec_runtime* input = fInputForm.get();
    VDBTableContext* t = fInputList != nullptr ? fInputList->GetTableContext() : nullptr;
    if (input == nullptr || t == nullptr || !input->MoveFocus(nullptr))
        return false;
    // Both values are worked out afresh for each record, as the lock state of the previous one
    // says nothing about this one.
    fInputLoaded = inNewRecord ? -3 : t->GetCurrentLoadedRecordNumber();
    fInputEditable = fInputListEditable;
    if (fInputEditable && !inNewRecord && t->IsCurrentRecordReadOnly()) {
        if (!t->IsReadOnly())
            dejaoccupe(t, fWindow);
        fInputEditable = false;
    }
    input->SetLoadedRecord(fInputLoaded, fInputEditable);
    // The loaded record is set before reopening, so the form builds itself with the right number
    // and editing right. The form object stays the same.
    return input->ReOpenInputForm();
}

// Finishes the record according to how the input form ended: accepted saves it when changed,
// cancelled drops the changes, and "deleteRecord" leaves it loaded for CheckCloseInputForm to deal
// with.
bool saisierec_runtime::UnloadInputFormRecord()
{
    saisierec_runtime* input = fInputForm.get();
    VDBTableContext* t = fInputList != nullptr ? fInputList->GetTableContext() : nullptr;
    if (input == nullptr || t == nullptr)
        return true;
    VDBLanguageContext* language = GetLanguageContext();
    ClearFormLanguageError(language);
    // A subrecord opened from a list subform: its old values were kept.
    auto* subrecords = dynamic_cast<sousrec*>(&fInputList->GetForm());
    // The kept values are settled before the record itself is saved or unloaded: accepting
    // discards the copy, and any other end puts the old values back.
    if (subrecords != nullptr && subrecords->HasSubRecordCopy()) {
        if (input->IsAccepted())
            subrecords->TrashSubRecordCopy();
        else
            subrecords->RestoreSubRecordCopy();
    }
    if (input->IsAccepted()) {
        if (fInputEditable && t->IsCurrentRecordLoaded() &&
            (t->IsCurrentRecordNew() || t->IsCurrentRecordModified(true))) {
            (void)t->SaveCurrentRecord(0);
            // A new record saved joins the list's selection.
            if (fInputLoaded == -3 && t->IsCurrentRecordLoaded() && !t->IsCurrentRecordNew() &&
                FormLanguageError(language) == 0) {
                // The save gave the record a real number, which replaces the -3. From here on it
                // counts as an existing record.
                fInputLoaded = t->GetCurrentLoadedRecordNumber();
                // A negative position means the record is not in the selection. The test keeps it
                // from being added twice when a method has already done so.
                if (t->GetSelectedRecordNumber(fInputLoaded) < 0)
                    (void)t->AddRecordToSelection(fInputLoaded);
            }
        }
        (void)t->UnloadCurrentRecord(true);
    } else if (!IsAction(input->GetActionName(), "deleteRecord")) {
        // A new record cancelled is gone; an existing one keeps its values.
        // A new subrecord is already in its master's value: it is taken out.
        if (fInputLoaded == -3 && t->IsSubTable())
            (void)t->DeleteCurrentRecord(0);
        else
            (void)t->UnloadCurrentRecord(fInputLoaded != -3);
    }
    (void)DisplayErrorDialog(language);
    return true;
}

// Ends the input form and gives back the name of its last action, or "none" when no form was open.
// It leaves fInputList set, since CheckCloseInputForm still needs it to delete and redraw.
VString saisierec_runtime::CloseInputForm()
{
    if (!fInputForm)
        return VString("none");
    (void)UnloadInputFormRecord();
    fInputForm->Close();
    // Copied before the reset below destroys the form that holds it.
    const VString action = fInputForm->GetActionName();
    // The form goes before its form record, because it uses the JSON form that the record owns.
    fInputForm.reset();
    fInputFormInfo = nullptr;
    // What the input form's methods left open goes with it.
    DisposeFreeWindows();
    // Undoes the Suspend of OpenInputForm. The list's form must be active again before it is
    // redrawn and before its method receives the close event.
    Resume();
    Inval();
    // Sent to the form under the input form, after that one is gone, so a method run by this event
    // finds the list in front.
    InvokeOnCloseDetail();
    return action;
}

void saisierec_runtime::InvokeOnCloseDetail() { (void)ExecuteCycle(kEvent_CloseDetail, nullptr); }

// Saves the record on the form if there is something to save. True means the entry may go on, also
// when nothing had to be saved; false means the record was not saved and the form must stay.
bool savepagemodif(modifLink* ioLink)
{
    saisierec_runtime* entry = ioLink->fEntry;
    VDBTableContext* t = ioLink->fTable;
    VDBLanguageContext* language = entry->GetLanguageContext();
    bool saved = true;
    // A refused focus change counts as a failed save, since what is being typed has not yet been
    // accepted.
    if (!entry->MoveFocus(nullptr)) {
        saved = false;
    } else if (!ioLink->fModifiable || !t->IsCurrentRecordLoaded() ||
               (!t->IsCurrentRecordNew() && !t->IsCurrentRecordModified(true))) {
        return true;   // nothing to save
    } else if (ioLink->fRecordNumber == -3) {
        ClearFormLanguageError(language);
        // Three signs of success are required: the save itself, a record that is no longer new,
        // and no error left by a method that ran during the save. The old error was cleared just
        // above so that it cannot be mistaken for a new one.
        saved = t->SaveCurrentRecord(0) && !t->IsCurrentRecordNew() && FormLanguageError(language) == 0;
        // The selection becomes the record saved.
        if (saved)
            (void)t->OneRecordSelect();
    } else {
        ClearFormLanguageError(language);
        // A method that went to another record leaves nothing to save here.
        if (t->GetCurrentLoadedRecordNumber() != ioLink->fRecordNumber)
            return true;
        saved = t->SaveCurrentRecord(0) && FormLanguageError(language) == 0;
    }
    // Not saved: the form stays on its record, as typed.
    if (!saved) {
        (void)DisplayErrorDialog(language);
        // Without this the form would still count as asked to close, although it has to remain on
        // the unsaved record.
        entry->ForgetCloseRequest();
    }
    return saved;
}

// Moves the same form to another position of the selection. False means no record can be shown
// there, and the caller then ends the entry.
bool newpagemodif(modifLink* ioLink, int32_t inPosition)
{
    VDBTableContext* t = ioLink->fTable;
    // The position is turned into a record number first, because the loadable test takes the
    // number while the move below takes the position. The link now describes the new record, which
    // the next savepagemodif compares with.
    ioLink->fRecordNumber = t->GetRecordNumber(inPosition);
    (void)t->UnloadCurrentRecord(true);
    if (!t->IsRecordLoadable(ioLink->fRecordNumber))
        return false;
    if (!t->GotoSelectedRecord(inPosition, ioLink->fModifiable ? 3 : 7) || !t->IsCurrentRecordLoaded())
        return false;
    // A record another process holds ends the entry, after the report.
    if (ioLink->fModifiable && t->IsCurrentRecordReadOnly()) {
        dejaoccupe(t, VWindow());
        return false;
    }
    // An existing record must not carry the mark of a new one.
    if (VDBRecord* record = t->GetCurrentRecord())
        record->ClearIsOrWasNewRecord();
    return ioLink->fEntry->ReOpenInputForm();
}

// Runs one record in the input form as a modal entry. Position -3 means the caller has already
// created a new record, which is then used as it stands; any other position is loaded from the
// selection here.
bool modif(VDB8ZTableProxy* inTable, VDBTableContext* ioTableContext, int32_t inPosition, bool inModifiable,
           bool inScrollBars, VDBLanguageContext* inContext, V8ZDatabase* inDatabase)
{
    // The window is checked before a record is loaded or locked, so a process without a window
    // leaves the current record alone.
    const VWindow window = TopWindowOrError();
    if (window.IsNull())
        return false;
    VRefPtr<VFormInfo> info;
    VJSONForm* form = RetainTableForm(inDatabase, inTable, ioTableContext, false, info);
    if (inPosition != -3) {
        // Locked for modification, read-only otherwise.
        (void)ioTableContext->UnloadCurrentRecord(true);
        // Fails before any form is built, so the caller gets false with no window content changed.
        if (!ioTableContext->GotoSelectedRecord(inPosition, inModifiable ? 3 : 7) ||
            !ioTableContext->IsCurrentRecordLoaded())
            return false;
    }
    // A record another process holds opens read-only, after the report.
    const bool modifiable = inModifiable && !ioTableContext->IsCurrentRecordReadOnly();
    // The report comes when modification was asked for and the record turned out to be read-only.
    // A caller who asked just to look gets no message.
    if (inModifiable && !modifiable)
        dejaoccupe(ioTableContext, window);
    saisierec_runtime entry(inDatabase, inTable, inContext, window);
    entry.SetHasScrollBars(inScrollBars);
    // The link is shared by savepagemodif, newpagemodif and the closure below, which captures it
    // by reference. All of them must finish before this function returns.
    modifLink link{&entry, ioTableContext, inPosition == -3 ? -3 : ioTableContext->GetCurrentLoadedRecordNumber(),
                   modifiable};
    entry.SetLoadedRecord(link.fRecordNumber, modifiable);
    // Each close asked for: saved, and the record the action names shows
    // in the same form; a failed save keeps the form on its record.
    auto afterClose = [&link](saisierec_runtime& ioEntry) {
        VDBTableContext* t = link.fTable;
        const VString& action = ioEntry.GetActionName();
        auto is = [&action](const char* inName) { return action.EqualToString(VString(inName), false); };
        // A plain cancel ends the entry. Only "deleteRecord" needs more work among the ends that
        // are not accepted.
        if (!ioEntry.IsAccepted()) {
            if (!is("deleteRecord"))
                return false;
            // Deleting from a form that may not modify is refused.
            if (!link.fModifiable) {
                ioEntry.ForgetCloseRequest();
                return true;
            }
            // A record that was never saved has nothing to delete; it is dropped by the unload
            // after the modal run.
            if (t->IsCurrentRecordLoaded() && !t->IsCurrentRecordNew())
                (void)t->DeleteSelectedRecord(t->GetCurrentSelectedRecordNumber(), 1);
            return false;
        }
        // The save comes before any move, as newpagemodif unloads the current record. When it
        // fails, true keeps the form open.
        if (!savepagemodif(&link))
            return true;
        // Read after the save, because saving can run methods that change the selection or the
        // current position.
        const int32_t current = t->GetCurrentSelectedRecordNumber(), count = t->CountSelectedRecords();
        const bool existing = link.fRecordNumber != -3;
        int32_t next = -1;
        if (is("nextRecord") && existing && current + 1 < count)
            next = current + 1;
        else if (is("lastRecord") && existing && current + 1 < count)
            next = count - 1;
        else if (is("previousRecord") && existing && current > 0)
            next = current - 1;
        else if (is("firstRecord") && existing && current > 0)
            next = 0;
        // With no target, next stays -1 and the entry ends. In a selection of 3 at position 2,
        // "nextRecord" fails 2 + 1 < 3 and so closes the form, while "previousRecord" gives 1 and
        // the form goes on.
        return next >= 0 && newpagemodif(&link, next);
    };
    int32_t error = 0;
    const bool accepted = RunDataEntryModally(entry, form, &error, afterClose);
    // An error from the modal run returns false even if the form counts as accepted.
    if (error != 0)
        return false;
    if (!accepted) {
        // A new record cancelled is gone.
        (void)ioTableContext->UnloadCurrentRecord(link.fRecordNumber != -3);
        // The flag passed to the unload is false for a new record and true for an existing one.
        // False then tells the caller that the entry was not accepted.
        return false;
    }
    // A new record saved stays current for the caller.
    if (link.fRecordNumber != -3)
        (void)ioTableContext->UnloadCurrentRecord(true);
    return true;
}

// Shows a selection in the table's output form, or goes straight to the input form when there is
// one record and a list was not insisted on. Returns whether the entry was accepted.
bool visualise(VDB8ZTableProxy* inTable, VDBLanguageContext* inContext, V8ZDatabase* inDatabase, bool inModify,
               bool inAlwaysList, bool inScrollBars, int32_t inMode, bool inEnterableInList)
{
    VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr;
    VDBTableContext* t =
        services != nullptr && inTable != nullptr ? services->GetTableContext(inTable->GetTableNumber()) : nullptr;
    if (t == nullptr)
        return false;
    // The single record is at position 0, so no list is built and the list options are not used.
    if (!inAlwaysList && t->CountSelectedRecords() == 1)
        return modif(inTable, t, 0, inModify, inScrollBars, inContext, inDatabase);
    const VWindow window = TopWindowOrError();
    if (window.IsNull())
        return false;
    VRefPtr<VFormInfo> info;
    // Asks for the output form first, unlike the entry of one record. If the table has none that
    // loads, the input form serves as the list.
    VJSONForm* form = RetainTableForm(inDatabase, inTable, t, true, info);
    saisierec_list entry(inDatabase, inTable, inContext, window);
    entry.SetModifiable(inModify);
    entry.SetRecordScrollBars(inScrollBars);
    entry.GetList().SetSelectionMode(inMode);
    // A double-click on a row edits or just displays the record, in step with the right to modify
    // set above. On the empty area it does nothing.
    entry.GetList().SetDoubleClickAction(VString(inModify ? "editSubrecord" : "displaySubrecord"));
    entry.GetList().SetEmptyAreaDoubleClickAction(VString("none"));
    entry.GetList().SetEnterableInList(inEnterableInList);
    int32_t error = 0;
    // No close handler is passed: moving between records and deleting them goes through the list
    // and its input form.
    const bool accepted = RunDataEntryModally(entry, form, &error);
    // A record still edited in its row is saved when the list is accepted.
    (void)entry.GetList().CloseRecordInList(accepted);
    return accepted;
}

// ---------------------------------------------------------------------------
// Query by example

namespace {

// The criteria typed into the form's objects, in the objects' order: a
// Boolean field by its three states (none, true, false), any other field
// by its text, which must convert to the field's kind (texts as alpha)
// after its operator; the first that does not shows its alert and ends
// the walk with false.
bool CollectExamples(saisierec_runtime& inEntry, VDB8ZTableProxy* inTable,
                     std::vector<coreruntime::qed::ExampleValue>& outValues)
{
    for (int32_t i = 0; i < inEntry.GetObjectCount(); ++i) {
        auto* object = dynamic_cast<VFormObject_runtime*>(inEntry.GetObjectAt(i));
        // Objects that are not form objects, or whose data source is not a query field, hold no
        // criterion and are skipped, as are fields of other tables.
        auto* criterion = object != nullptr ? dynamic_cast<VDataSource_field_qbe*>(object->GetDataSource()) : nullptr;
        if (criterion == nullptr || criterion->GetTable() != inTable->GetTableNumber())
            continue;
        coreruntime::qed::ExampleValue example;
        example.fField = criterion->GetField();
        if (criterion->IsBooleanField()) {
            // The lines read 2 as no criterion and 0 as false.
            const int32_t choice = criterion->GetChoice();
            // Turns the control's choice into the state the query reads: choice 1 becomes 1
            // (true), choice 2 becomes 0 (false), and anything else becomes 2. The state 2 is
            // added as well, unlike an empty text, which is skipped.
            example.fBooleanState = choice == 1 ? 1 : choice == 2 ? 0 : 2;
            outValues.push_back(std::move(example));
            continue;
        }
        example.fText = criterion->GetText();
        if (example.fText.IsEmpty())
            continue;
        // The operator is taken off a copy, so that just the value is tested while the example
        // keeps the full text with its operator.
        VString rest = example.fText;
        (void)coreruntime::qed::TakeExampleOperator(rest);
        const uint8_t kind = criterion->GetFieldKind() == CV_Text ? uint8_t(CV_Alpha) : criterion->GetFieldKind();
        champvar_template<256> value{};
        VDBLanguageContext* language = inEntry.GetLanguageContext();
        // The conversion is a test only. The converted value is thrown away, and the query gets
        // the text.
        const bool converted =
            ConvertAndValidateInputText(rest, kind, &value, false, nullptr, nullptr, nullptr, 0, inEntry.GetWindow(),
                                        inEntry.GetDatabase(), language != nullptr ? language->GetCollator() : nullptr);
        // Disposed before the result is looked at, so the failing path releases it too.
        DisposeCV(&value);
        if (!converted)
            return false;
        outValues.push_back(std::move(example));
    }
    return true;
}

}   // namespace

// Shows the input form as a blank query, collects what was typed and adds it to ioLines. The lines
// are not touched when the user cancels, an error occurs or a value does not convert.
bool QueryByExample(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable,
                    std::vector<VDBQueryLine>& ioLines, bool inWithScrollBars)
{
    VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr;
    VDBTableContext* t = services != nullptr ? services->GetTableContext(inTable) : nullptr;
    VDB8ZTableProxy* proxy = t != nullptr ? t->GetTableProxy() : nullptr;
    if (proxy == nullptr)
        return false;
    const VWindow window = TopWindowOrError();
    if (window.IsNull())
        return false;
    VRefPtr<VFormInfo> info;
    VJSONForm* form = RetainTableForm(inDatabase, proxy, t, false, info);
    saisierec_runtime entry(inDatabase, proxy, inContext, window);
    // Set before the form is loaded by the modal run, so that its objects can be given query data
    // sources instead of a record's values.
    entry.SetQueryByExample(true);
    entry.SetHasScrollBars(inWithScrollBars);
    // The criteria are read while the objects still hold them.
    bool converted = true;
    // Declared outside the closure, which fills it by reference, because the examples are used
    // after the modal run has ended.
    std::vector<coreruntime::qed::ExampleValue> examples;
    auto afterClose = [&](saisierec_runtime& ioEntry) {
        if (ioEntry.IsAccepted())
            converted = CollectExamples(ioEntry, proxy, examples);
        // One close request ends the query, even when a value failed to convert; that failure is
        // carried out through converted.
        return false;
    };
    int32_t error = 0;
    const bool accepted = RunDataEntryModally(entry, form, &error, afterClose);
    if (!accepted || error != 0 || !converted)
        return false;
    return coreruntime::qed::AddExampleLines(proxy, examples, ioLines);
}

// ---------------------------------------------------------------------------
// The record commands' display of selections

namespace {

bool RunSelectionDisplay(ovak::runtime8zLink* inLink, VDBTableContext* inTable, bool inModify, int32_t inMode,
                         bool inAlwaysList, bool inScrollBars, bool inEnterableInList)
{
    VDB8ZTableProxy* proxy = inTable != nullptr ? inTable->GetTableProxy() : nullptr;
    // With no table there is nothing to show, and false is returned without a message.
    if (proxy == nullptr)
        return false;
    return visualise(proxy, ovak::runtime8zLink::LanguageContextOf(inLink), inLink->GetHostDatabase(), inModify,
                     inAlwaysList, inScrollBars, inMode, inEnterableInList);
}

// The entry of a new record, or of the current record of the selection,
// in the table's input form. Nothing is entered while the process prints.
// The current record is entered only when the selection has one that can
// be loaded (else an alert) and that no other process holds (else the
// lock report); it is locked while it shows.
bool RunRecordEntry(ovak::runtime8zLink* inLink, VDBTableContext* inTable, bool inNew, bool inScrollBars)
{
    VDB8ZTableProxy* proxy = inTable != nullptr ? inTable->GetTableProxy() : nullptr;
    if (proxy == nullptr || IsCurrentTaskPrintingForms())
        return false;
    VDBLanguageContext* context = ovak::runtime8zLink::LanguageContextOf(inLink);
    V8ZDatabase* database = inLink->GetHostDatabase();
    // The new record is created before modif, which gets -3 and expects it to be current. If
    // creating it fails, the && keeps the form from opening.
    if (inNew)
        return inTable->CreateRecord(3) && modif(proxy, inTable, -3, true, inScrollBars, context, database);
    const int32_t position = inTable->GetCurrentSelectedRecordNumber();
    // An empty selection, or a position outside it, ends quietly. With 0 records even position 0
    // fails the second test.
    if (position < 0 || position >= inTable->CountSelectedRecords())
        return false;
    (void)inTable->UnloadCurrentRecord(true);
    if (!inTable->IsRecordLoadable(inTable->GetRecordNumber(position))) {
        VAlert::Alert(LockString(4, "This record is not available."), VString(), VWindow());
        return false;
    }
    if (!inTable->GotoSelectedRecord(position, 3) || !inTable->IsCurrentRecordLoaded())
        return false;
    // Here a record held elsewhere is refused after the report, whereas modif alone would open it
    // for reading. The check must therefore come before the call.
    if (inTable->IsCurrentRecordReadOnly()) {
        dejaoccupe(inTable, VWindow());
        return false;
    }
    return modif(proxy, inTable, position, true, inScrollBars, context, database);
}

}   // namespace

// Hands these functions to the core runtime, which reaches the form entry through them. Their
// signatures must match the runner types there, and a command that needs a runner depends on this
// having been called.
void InstallListFormCommands()
{
    SetSelectionDisplayRunner(&RunSelectionDisplay);
    SetRecordEntryRunner(&RunRecordEntry);
    coreruntime::qed::SetQueryByExampleRunner(&QueryByExample);
}
