// The actions of sub-records of a list box over records (see the header):
// the detail form opened on the current record or a new one, and the
// highlighted records deleted after a confirmation.
#include "database/VCurrentForm.h"
#include "forms/objects/VFormEventCodes.h"
#include "database/VDBNamedSets.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContext_db8z.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "forms/runtime/VListDataEntry.h"
#include "listbox/GridBagKeys.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/gui/VAlert.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

using formevent::kEvent_CloseDetail;
using formevent::kEvent_OpenDetail;
// Loads the record for the detail form: with its many-to-one records,
// locked when editable, read-only otherwise.
constexpr uint32_t kGotoEditable = 3, kGotoDisplay = 7;
// A new record is made with its many-to-one records.
constexpr uint32_t kCreateForDetail = 3;

// A null entry gives a default-constructed window, so the callers can ask for a window without
// testing the entry first.
VWindow WindowOf(saisierec* inEntry) { return inEntry != nullptr ? inEntry->GetWindow() : VWindow(); }

}   // namespace

// The index is zero-based, while the grid's rows start at 1. A collection gives -1, which callers
// read as no record. Without a table context the result is 0, so a caller must test the context
// separately before using it.
int32_t VFormListBoxRecords::_GetFirstSelectedRecordIndex() const
{
    if (fKind == kGrid_Collection)
        return -1;
    const VDBTableContext* t = TableContext();
    if (t == nullptr)
        return 0;
    return fKind == kGrid_NamedSelection ? fNamedPosition : t->GetCurrentSelectedRecordNumber();
}

// The result tells whether the name is one of the four sub-record actions, not whether anything
// was opened or deleted. A declined deletion or a collection list still returns true, which keeps
// IAH_InvokeAction from handing the action to the base class.
bool VFormListBoxRecords::DoActionEx(const VString& inAction)
{
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), true); };
    const bool edit = is("editSubrecord");
    if (edit || is("displaySubrecord")) {
        int32_t position = _GetFirstSelectedRecordIndex();
        // GetRecordNumberAt takes a one-based row, hence the + 1 on the named position: position 4
        // reads row 5. The record number found there is then turned back into a position in the
        // table's selection.
        VDBTableContext* t = TableContext();
        // The detail form runs over the table's selection: a record of a
        // named selection opens where it stands in it, if it does.
        if (fKind == kGrid_NamedSelection && t != nullptr && position >= 0)
            position = t->GetSelectedRecordNumber(GetRecordNumberAt(position + 1));
        if (position >= 0 && t != nullptr) {
            // Set before the call because OpenRecord reads it twice, to choose how the record is
            // loaded and whether the form accepts entry.
            fOpenEditable = edit;
            (void)OpenRecord(position, false);
        }
        return true;
    }
    if (is("deleteSubrecord")) {
        if (fKind != kGrid_Collection)
            (void)_DeleteSelectionInList(true);
        return true;
    }
    if (is("addSubrecord")) {
        if (fKind != kGrid_Collection)
            (void)OpenRecord(-1, true);
        return true;
    }
    return false;
}

bool VFormListBoxRecords::IAH_InvokeAction(const VString& inAction)
{
    return DoActionEx(StdActionURL::GetActionName(inAction)) || VFormListBox::IAH_InvokeAction(inAction);
}

void VFormListBoxRecords::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    // The base class goes first, so that the states set below for the sub-record actions are the
    // ones that remain.
    VFormListBox::IAH_GetActionsStatus(ioStates);
    const bool records = fKind != kGrid_Collection && TableContext() != nullptr;
    // Adding needs only a table, whereas editing, displaying and deleting also need at least one
    // highlighted row.
    const bool highlighted = records && GetSelectedRowsCount() > 0;
    for (auto it = ioStates.Begin(); it != ioStates.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        if (is("addSubrecord"))
            it->second.State().SetEnabled(records);
        else if (is("editSubrecord") || is("displaySubrecord") || is("deleteSubrecord"))
            it->second.State().SetEnabled(highlighted);
    }
}

void VFormListBoxRecords::DoDoubleClic()
{
    if (!fDoubleClickAction.IsEmpty())
        (void)DoActionEx(fDoubleClickAction);
}

void VFormListBoxRecords::SetInputForm()
{
    VDBTableContext* t = TableContext();
    VFormContext* form = GetFormContext();
    if (fDetailForm.IsEmpty() || t == nullptr || form == nullptr || form->GetDatabase() == nullptr)
        return;
    VRefPtr<VFormInfo> info =
        AdoptRef(VJSONFormLoader::CreateFormInfo(form->GetDatabase(), t->GetTableProxy(), nullptr, fDetailForm));
    // When the named form cannot be loaded, the context's input form is left as it was and the
    // opening goes on with it.
    if (info && info->GetJSONForm() != nullptr)
        t->GetInputForm().UseForm(info.Get());
}

// inPosition is a zero-based position in the table's selection and is ignored when inNew is true.
// False is returned both when no record could be loaded or created and when the form was not
// accepted.
bool VFormListBoxRecords::OpenRecord(int32_t inPosition, bool inNew)
{
    VDBTableContext* t = fKind == kGrid_Collection ? nullptr : TableContext();
    VFormContext* form = GetFormContext();
    if (t == nullptr || form == nullptr)
        return false;
    int32_t column = 0, row = 0;
    // An edit under way in a cell works on the table's current record, so the focus is removed
    // before another record takes that place.
    if (GetFocusedCell(column, row))
        (void)RemoveFocusFromCol(column, true, false, true, true);
    SetInputForm();
    // The record is loaded before onOpenDetail, which may read it.
    if (inNew ? !t->CreateRecord(kCreateForDetail)
              : !t->GotoSelectedRecord(inPosition, fOpenEditable ? kGotoEditable : kGotoDisplay) ||
                    !t->IsCurrentRecordLoaded())
        return false;
    // The failures above return before this point, so each open event is matched by the close
    // event sent after the form.
    SendEvent(kEvent_OpenDetail);
    // The entry may be absent or of another type; the cast then gives null, and both Suspend and
    // Resume are skipped.
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZ());
    if (entry != nullptr)
        entry->Suspend();
    // A new record has no position in the selection yet, so -3 is passed instead, and it is
    // editable whatever fOpenEditable holds.
    const bool accepted = modif(t->GetTableProxy(), t, inNew ? -3 : inPosition, inNew || fOpenEditable, true,
                                form->GetLanguageContext(), form->GetDatabase());
    if (entry != nullptr)
        entry->Resume();
    // Sent whether or not the form was accepted, and before a new record is added to the
    // selection.
    SendEvent(kEvent_CloseDetail);
    // A new record saved from the detail form joins the selection.
    if (inNew && accepted && t->IsCurrentRecordLoaded() && !t->IsCurrentRecordNew())
        (void)t->AddRecordToSelection(t->GetCurrentLoadedRecordNumber());
    SynchronizeAfterDetail(true);
    return accepted;
}

// The cached rows are dropped first, since the detail form may have changed any value they show.
void VFormListBoxRecords::SynchronizeAfterDetail(bool inShowCurrent)
{
    TouchDataCache();
    if (GetZ() != nullptr)
        GetZ()->Reaffecte();
    if (inShowCurrent) {
        // Index 4 becomes row 5, and a collection's -1 becomes row 0, which the test below
        // rejects. A row already highlighted is left alone, so a highlight over several rows is
        // not reduced to one.
        const int32_t row = _GetFirstSelectedRecordIndex() + 1;
        if (row >= 1 && row <= GetDataRowCount() && !IsRowSelected(row)) {
            (void)SelectRow(row, kListSelect_Replace, true, true);
            (void)ShowRow(row);
        }
    }
    RequestInval(false);
}

// Returns false when nothing is highlighted, for a collection, or when the user declines. Past the
// question it returns true, even if some records could not be deleted.
bool VFormListBoxRecords::_DeleteSelectionInList(bool inConfirm)
{
    const int32_t n = GetSelectedRowsCount();
    if (n <= 0 || fKind == kGrid_Collection)
        return false;
    int32_t column = 0, row = 0;
    // The cell being edited is closed before the question is asked and before its record may be
    // deleted.
    if (GetFocusedCell(column, row))
        (void)_EndFocusInCell(column, false, false, true);
    const VWindow window = WindowOf(GetZ());
    if (inConfirm) {
        const VString question = n == 1 ? WithCount(ListString(27, 11, "Delete the highlighted record?"), n)
                                        : WithCount(ListString(27, 10, "Delete the %d highlighted records?"), n);
        if (!VAlert::YesNoAlert(question, VString(), window))
            return false;
    }
    auto* t = dynamic_cast<VDBTableContext_db8z_Table*>(TableContext());
    VNamedSet* set = HighlightSet(false);
    if (t != nullptr && set != nullptr) {
        // Counted before the deletion, so the message follows what was asked: with 3 requested and
        // 1 not deleted, the plural text is shown.
        const int32_t requested = set->Count();
        int32_t notDeleted = 0;
        if (dbd_DeleteRecordsInSet(t, Language(), set, &notDeleted) && notDeleted > 0)
            VAlert::Alert(requested == 1 ? ListString(154, 2, "The record could not be deleted.")
                                         : ListString(154, 1, "Some of the records could not be deleted."),
                          VString(), window);
        ClearFormLanguageError(Language());
    }
    if (GetZ() != nullptr)
        GetZ()->Reaffecte();
    return true;
}
