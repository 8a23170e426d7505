// The user on a list form: clicks that highlight rows (shift extends,
// command toggles), double-clicks that run the list's action, the arrows
// that move the highlight, type-ahead on an indexed field of the rows and
// the deletion of the highlighted records with its confirmation and its
// report of the records that could not be deleted.
#include "forms/runtime/VFormListContext.h"

#include <algorithm>
#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBNamedSets.h"
#include "database/VDBTableContext.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/V8ZScheduler.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// Virtual key codes of the keys the list handles.
constexpr uint16_t kKeyBackspace = 51, kKeyForwardDelete = 117, kKeyUp = 126, kKeyDown = 125;
// Characters typed within this many ticks of each other make one lookup.
constexpr uint32_t kTypeAheadTicks = 45;

// A string of the application's lists, with a text of our own when the
// localization has none.
VString ListString(int inList, int inIndex, const char* inFallback)
{
    VString text;
    V8ZLocalizationManager* strings = GetApplicationLocalizationManager();
    if (strings == nullptr || !strings->LocalizeStrSharpCode(inList, inIndex, text) || text.IsEmpty())
        text = VString(inFallback);
    return text;
}

VString WithCount(VString inText, int32_t inCount)
{
    VString number;
    number.FromLong(inCount);
    inText.ExchangeAll(VString("%d"), number);
    return inText;
}

saisierec* EntryOf(VFormContext_runtime& inForm) { return inForm.GetZ(); }

VWindow WindowOf(VFormContext_runtime& inForm)
{
    saisierec* entry = EntryOf(inForm);
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

}   // namespace

bool VFormListContext::HandleMouseDownInList(const VMouseEvent& inEvent, const VPoint& inLocal, bool inDoubleClick)
{
    if (SynchronizeSelection() == 1)
        return true;   // the list changed under the click: it is not taken
    VFormObject_runtime* object = nullptr;
    int32_t row = -1;
    const int32_t where = FindObjectInList(inLocal, true, &object, &row);
    if (where == 0)
        return false;   // outside the body: the form's own handling
    const uint32_t modifiers = inEvent.GetModifiers();
    if (where == 1) {
        if (inDoubleClick && (modifiers & kModifier_Command) == 0) {
            // The methods may filter the event; the double-click action
            // runs otherwise.
            if (VDBTableContext* t = GetTableContext())
                (void)t->GotoSelectedRecord(row, 3);
            gardeevent = true;
            (void)Cycle(kListEvent_DoubleClick);
            if (!gardeevent)
                return true;
            const VString& action = fDoubleClickAction;
            if (action.EqualToString(VString("editSubrecord"), true) ||
                action.EqualToString(VString("displaySubrecord"), true)) {
                fOpenForModification = action.EqualToString(VString("editSubrecord"), true);
                if (fOpenRecord)
                    (void)fOpenRecord(row, false);
            }
            return true;
        }
        if ((modifiers & kModifier_Shift) != 0 && fSelectionMode == kListSelection_Multiple)
            (void)SelectRecordInList(row, kListSelect_Extend, true);
        else if ((modifiers & kModifier_Command) != 0)
            (void)SelectRecordInList(row, kListSelect_Toggle, true);
        else
            (void)SelectRecordInList(row, kListSelect_Replace, true);
        return true;
    }
    // Below the last record.
    if (!IsListSelectionEmpty()) {
        ClearListSelection(true);
        (void)Cycle(kListEvent_SelectionChange);
    }
    if (inDoubleClick) {
        gardeevent = true;
        (void)Cycle(kListEvent_DoubleClick);
        if (gardeevent && fEmptyAreaAction.EqualToString(VString("addSubrecord"), true) && fOpenRecord)
            (void)fOpenRecord(-1, true);
    } else {
        (void)Cycle(kListEvent_Click);
    }
    return true;
}

bool VFormListContext::HandleKeyInList(const VKeyEvent& inEvent)
{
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
            fForm.SetVerticalScroll(std::clamp(fForm.GetVerticalScroll() + step, 0, GetMaxVerticalScroll()), false,
                                    true);
            InvalBody();
            return true;
        }
        if (n < 1)
            return true;
        const EListSelectionOption option = extend ? kListSelect_Extend : kListSelect_Replace;
        if (code == kKeyUp) {
            const int32_t f = GetFirstSelectedRecordIndex();
            if (f != 0) {
                const int32_t target = f < 0 || f >= n ? n - 1 : f - 1;
                (void)SelectRecordInList(target, option, true);
                EnsureRecordVisible(target);
            }
        } else {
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
    if (text.GetLength() < 1 || text[0] < 32)
        return false;
    const uint32_t now = inEvent.GetTicks() != 0 ? inEvent.GetTicks() : VTickClock::GetTicks();
    if (now - fTypeAheadTicks > kTypeAheadTicks)
        fTypeAhead.Clear();
    fTypeAheadTicks = now;
    fTypeAhead.AppendUniChar(text[0]);
    (void)LookupString(fTypeAhead);
    return true;
}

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
        if (source == nullptr || source->GetTableContext() != t)
            continue;
        // The field the object shows, from the pointer to it.
        VRefPtr<V8ZPointer> pointer = AdoptRef(source->RetainSourcePointer());
        if (!pointer || pointer->IsVariablePointer())
            continue;
        pointeurrec target;
        pointer->GetLegacyPointer(target);
        int16_t field = 0;
        std::memcpy(&field, target.fName, sizeof field);
        if (!VDB8ZTableProxy::IsFieldIndexed(proxy, field))
            continue;
        int16_t length = 0;
        std::unique_ptr<VValueSingle> value;
        switch (t->GetFieldKind(field, &length)) {
            case 0: {
                VString wanted = inText;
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
        options.fFilter = selection;
        options.fWantsSelection = false;
        VError error = VE_OK;
        VRefPtr<CDB8ZQueryResult> result =
            AdoptRef(table->ExecuteQuery(query.Get(), t->GetDB8ZBaseContext(), options, error));
        if (!result || result->GetSet() == nullptr || result->GetSet()->CountRecords() == 0)
            continue;
        // The first matching record in the selection's order.
        const std::vector<int32_t>& ids = selection->GetIDs();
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

bool VFormListContext::DeleteHighlightedRecords(VNamedSet* inSet)
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr || inSet == nullptr)
        return false;
    const int32_t requested = inSet->Count();
    int32_t notDeleted = 0;
    // From the last position, so that the positions still to delete stay.
    for (int32_t p = CountRecords() - 1; p >= 0; --p) {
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
    ClearListSelection(false);
    (void)Cycle(kListEvent_SelectionChange);
    (void)SynchronizeSelection();
    InvalBody();
    fForm.Synchronize();
}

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

bool VFormListContext::InvokeListAction(const VString& inAction)
{
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), true); };
    if (is("selectAll")) {
        SelectAllRecordsInList();
        return true;
    }
    if (is("clear") || is("deleteSubrecord")) {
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
