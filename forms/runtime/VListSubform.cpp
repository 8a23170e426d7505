/*
 * Shows the rows of a list subform inside a parent form: a context is built for the subform object
 * on the table context of a related table or a subtable, and the parent takes ownership of it.
 * Painting and entry text are passed up to that parent. Opening a row goes through the list to the
 * data entry of the window, which loads the record into its input form. For an existing subrecord
 * the field values are copied once it is loaded, and that copy is later written back or dropped.
 */
#include "forms/runtime/detail/VListSubform.h"

#include <algorithm>

#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/records/rform.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "forms/runtime/VListDataEntry.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

using namespace ovak;

// The parent is dereferenced at once for its database and language context, so it must not be
// null; Create checks this before constructing.
sousrec::sousrec(VFormContext_runtime* inParent, VFormObject_Subform_list* inObject, VDB8ZTableProxy* inTable)
    : VFormContext_runtime(inParent->GetDatabase(), inTable, inParent->GetLanguageContext()), fObject(inObject),
      fList(*this)
{
    SetListForm(true);
    // Both handlers capture the raw this pointer. The list that holds them is a member, so it ends
    // with this context.
    fList.SetOpenRecordHandler([this](int32_t inRow, bool inNew) { return OpenRecordInInputForm(inRow, inNew); });
    fList.SetLoadRecordHandler([this](int32_t inRow, bool inNew, bool inEditable, bool) {
        return LoadRecordForInputForm(inRow, inNew, inEditable);
    });
}

sousrec::~sousrec() { TrashSubRecordCopy(); }

// Null means that no list can be shown. Otherwise the pointer is borrowed: the context belongs to
// the parent, and the caller must not delete it.
sousrec* sousrec::Create(VFormContext_runtime* inParent, VFormObject_Subform_list* inObject, VFormInfo* inListForm)
{
    if (inParent == nullptr || inObject == nullptr || inParent->GetDatabase() == nullptr || !inObject->IsSubform())
        return nullptr;
    const multi* record = ObjRecord<multi>(inObject->GetRecord());
    // A negated table number names a related table; a positive number is a
    // subtable field of the container's table, whose subrecords are shown.
    if (record == nullptr || record->table == 0 || record->table == INT16_MIN)
        return nullptr;
    V8ZDatabase* database = inParent->GetDatabase();
    VDBLanguageContext* language = inParent->GetLanguageContext();
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    VDB8ZTableProxy* table = nullptr;
    VDBTableContext* t = nullptr;
    if (record->table < 0) {
        // A stored -5 gives table 5. INT16_MIN was refused above because its negation, 32768, does
        // not fit in an int16_t.
        const int16_t number = int16_t(-record->table);
        table = number <= database->GetLastTableNo() ? database->GetCritHandle(number) : nullptr;
        t = table != nullptr && services != nullptr ? services->GetTableContext(number) : nullptr;
    } else if (inParent->GetTable() != nullptr && !inParent->GetTable()->IsSubTableProxy()) {
        table = inParent->GetTable()->GetSubTable(record->table);
        VDBBaseContext* base = language != nullptr ? language->GetParentOwner()->GetAttachedBaseContext() : nullptr;
        t = table != nullptr && base != nullptr ? base->GetTableContext(table, true) : nullptr;
        // A context that is not a subtable's is dropped here, which ends in the null answer below.
        if (t != nullptr && !t->IsSubTable())
            t = nullptr;
    }
    // A table context excluded from automatic relations is being filled by
    // the creation of a related record: it shows no list meanwhile.
    if (t == nullptr || t->IsExcludedFromAutoLinkActivation())
        return nullptr;
    // A form passed by the caller takes precedence; the table's output form is the fallback.
    VRefPtr<VFormInfo> info(inListForm);
    if (!info)
        info = AdoptRef(t->GetOutputForm().RetainFormInfo());
    auto* form = info ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr)
        return nullptr;
    auto context = std::make_unique<sousrec>(inParent, inObject, table);
    // The plain pointer is taken before the move, which leaves the unique_ptr empty.
    sousrec* list = context.get();
    if (!inParent->AdoptSubformContext(inObject, std::move(context), form))
        return nullptr;
    return list;
}

void sousrec::PaintObject(VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag)
{
    if (VFormContext_runtime* parent = GetParentForm())
        parent->PaintObject(ioContext, inObject, inPaintFlag);
    else
        VFormContext_runtime::PaintObject(ioContext, inObject, inPaintFlag);
}

VString sousrec::GetEntryText(const VFormObject_runtime& inObject) const
{
    VFormContext_runtime* parent = GetParentForm();
    return parent != nullptr ? parent->GetEntryText(inObject) : VFormContext_runtime::GetEntryText(inObject);
}

void sousrec::DoFormLoaded(short (&ioMarkers)[23])
{
    VFormContext_runtime::DoFormLoaded(ioMarkers);
    // The footer marker takes the value of the first break: with 120 and 180 after the base step,
    // both end at 120.
    ioMarkers[kMarker_Footer] = ioMarkers[kMarker_FirstBreak];
    // The subforms of a list subform's form show nothing.
    for (int32_t i = 0; i < GetObjectCount(); ++i) {
        // A zero table number is what Create refuses, so a nested subform gets no list context
        // from it.
        auto* object = dynamic_cast<VFormObject_runtime*>(GetObjectAt(i));
        if (object != nullptr && object->IsSubform())
            if (multi* record = ObjRecord<multi>(object->GetRecord()))
                record->table = 0;
    }
}

void sousrec::UpdateTableContextInputForm()
{
    VDBTableContext* t = fList.GetTableContext();
    if (t == nullptr || fObject == nullptr)
        return;
    // Without a detail form of its own, the subform leaves the table context's input form as it
    // is.
    if (VFormInfo* detail = fObject->GetInputFormInfo()) {
        if (detail->GetJSONForm() != nullptr)
            t->GetInputForm().UseForm(detail);
    }
}

bool sousrec::OpenRecordInInputForm(int32_t inRow, bool inNew)
{
    // The input form takes the window of the data entry that shows the
    // subform, over it.
    const bool editable = inNew || fList.IsOpenForModification();
    if (VFormListContext::OpenRecordInInputForm(&fList, inNew, inRow, editable, true, 1))
        return true;
    // The values kept for a subrecord that is not shown are dropped.
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZ());
    // While an input form is still open, the copy may belong to the subrecord shown there, so it
    // is kept for a cancel.
    if (entry == nullptr || entry->GetInputForm() == nullptr)
        TrashSubRecordCopy();
    return false;
}

bool sousrec::LoadRecordForInputForm(int32_t inRow, bool inNew, bool inEditable)
{
    VDBTableContext* t = fList.GetTableContext();
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZ());
    if (t == nullptr || entry == nullptr)
        return false;
    // The detail form of the subform, then its record; an existing
    // subrecord keeps its old values to give back when it is cancelled.
    UpdateTableContextInputForm();
    if (!entry->LoadRecordForInputForm(t, inRow, inNew, inEditable))
        return false;
    // The old copy must go first, because TakeSubRecordCopy appends: leftover values would shift
    // the indexes. It also runs after the load, so that it reads the record just made current.
    TrashSubRecordCopy();
    if (!inNew && t->IsSubTable())
        TakeSubRecordCopy();
    return true;
}

void sousrec::TakeSubRecordCopy()
{
    VDBTableContext* t = fList.GetTableContext();
    VDBRecord* current = t != nullptr && t->IsCurrentRecordLoaded() ? t->GetCurrentRecord() : nullptr;
    CDB8ZRecord* record = current != nullptr ? current->GetDB8ZRecord() : nullptr;
    if (record == nullptr)
        return;
    // Fields count from 1 and the loop ends at the first number without a value. Field 3 lands at
    // index 2, and a subtable field still adds a null entry to keep that alignment.
    for (int16_t field = 1;; ++field) {
        const VValueSingle* value = record->GetFieldValue(field);
        if (value == nullptr)
            break;
        // A subtable value copies only its key: it is never put back.
        fSubRecordCopy.emplace_back(value->GetValueKind() == VK_SUBTABLE ? nullptr : value->Clone());
    }
    // Holding a reference keeps the record alive, so the pointer comparison in
    // RestoreSubRecordCopy cannot match another record created at the same address.
    fCopiedRecord = VRefPtr<CDB8ZRecord>(record);
}

void sousrec::TrashSubRecordCopy()
{
    fSubRecordCopy.clear();
    fCopiedRecord = nullptr;
}

void sousrec::RestoreSubRecordCopy()
{
    VDBTableContext* t = fList.GetTableContext();
    VDBRecord* current = t != nullptr && t->IsCurrentRecordLoaded() ? t->GetCurrentRecord() : nullptr;
    CDB8ZRecord* record = current != nullptr ? current->GetDB8ZRecord() : nullptr;
    // Values go back only into the record they were taken from; if another one is current, nothing
    // is written and the copy is still dropped.
    if (record != nullptr && record == fCopiedRecord.Get()) {
        for (size_t i = 0; i < fSubRecordCopy.size(); ++i) {
            const VValueSingle* kept = fSubRecordCopy[i].get();
            const auto field = int16_t(i + 1);
            const VValueSingle* now = record->GetFieldValue(field);
            if (kept == nullptr || now == nullptr)
                continue;
            // Only the fields changed meanwhile are written back, so the
            // others keep their change flags as they were.
            const bool same = kept->IsNull() ? now->IsNull()
                                             : !now->IsNull() && now->GetValueKind() == kept->GetValueKind() &&
                                                   now->EqualToSameKind(*kept, true);
            // With "Paris" kept and "Lyon" now, the field is written back; with null on both sides
            // it is skipped. Kinds are compared before values because EqualToSameKind expects
            // equal kinds.
            if (same)
                continue;
            if (kept->IsNull())
                (void)record->SetFieldToNull(field);
            else
                (void)record->SetFieldValue(field, *kept);
        }
    }
    // Once dropped, the copy names no record, so a second restore changes nothing.
    TrashSubRecordCopy();
}
