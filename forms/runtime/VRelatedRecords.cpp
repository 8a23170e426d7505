// Related records during data entry: the choice of the related record of a
// typed value (wildcard completion included) and the creation of a missing
// related record through the "CreateLinkedRecord" dialog and the related
// table's input form.
#include "forms/runtime/detail/VRelatedRecords.h"

#include <memory>

#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VDial8Z.h"
#include "forms/runtime/VListDataEntry.h"
#include "platform/engine/DB8ZTypes.h"
#include "values/ChampVar.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// The table context and the field the control shows; false when it shows
// no field.
bool BoundField(VFormObject_Control* inControl, VDBTableContext*& outTable, int16_t& outField)
{
    outTable = nullptr;
    outField = 0;
    auto* source = inControl != nullptr ? dynamic_cast<VDataSource_field*>(inControl->GetDataSource()) : nullptr;
    if (source == nullptr || source->GetTableContext() == nullptr || source->GetField() < 1)
        return false;
    outTable = source->GetTableContext();
    outField = source->GetField();
    return true;
}

// Raises the cycle depth of the control's form while the user answers.
class NestedCycle {
public:
    explicit NestedCycle(VFormObject_Control* inControl)
        : fForm(dynamic_cast<VFormContext_runtime*>(inControl->GetFormContext()))
    {
        if (fForm != nullptr)
            fForm->EnterCycle();
    }
    ~NestedCycle()
    {
        if (fForm != nullptr)
            fForm->LeaveCycle();
    }
    NestedCycle(const NestedCycle&) = delete;
    NestedCycle& operator=(const NestedCycle&) = delete;

private:
    VFormContext_runtime* fForm;
};

// The field's value in the current record, owned by the caller (null when
// it cannot be read).
std::unique_ptr<VValueSingle> FieldValue(VDBTableContext* inTable, int16_t inField)
{
    VDBRecord* record = inTable->GetCurrentRecord();
    if (record == nullptr)
        return nullptr;
    const VValueSingle* value = nullptr;
    bool owned = false;
    if (record->GetFieldVValue(inField, false, &value, &owned) != 0 || value == nullptr)
        return nullptr;
    if (owned)
        return std::unique_ptr<VValueSingle>(const_cast<VValueSingle*>(value));
    return std::unique_ptr<VValueSingle>(value->Clone());
}

// The "CreateLinkedRecord" question, over the form's window: true when the
// user asked for the related record.
bool AskCreation(const VString& inTableName, const VWindow& inWindow)
{
    (void)inWindow;   // the dialog's window side is the presenter's
    Dial8ZRec* question = NewEmptyDial8ZForComponent(VString("CreateLinkedRecord"));
    if (question == nullptr)
        return false;
    Dial8ZSetString(question, VString("mess0"), inTableName);
    bool accepted = false;
    if (NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, question, false, 0) != nullptr) {
        VString hit;
        bool cancelled = true;
        while (!ModalDial8ZWithProcPtr(question, hit, cancelled, nullptr)) {
        }
        accepted = !cancelled;
    }
    CloseDial8Z(question, false);
    return accepted;
}

}   // namespace

bool ActivateLinks(VFormObject_Control* inControl)
{
    VDBTableContext* t = nullptr;
    int16_t field = 0;
    if (!BoundField(inControl, t, field))
        return true;
    VDB8ZTableProxy* proxy = t->GetTableProxy();
    if (proxy == nullptr || !VDB8ZTableProxy::IsFieldIndexable(proxy, field))
        return true;
    const bool manyToOne = t->WithAutoManyToOneLink(field);
    const bool oneToMany = t->IsAutoOneToManyLinkTarget(field);
    if (!manyToOne && !oneToMany)
        return true;
    int16_t relatedField = 0;
    (void)t->GetLinkDestination(field, &relatedField);
    const UniChar wildcard = kDB8ZWildChar;
    // Wildcard completion: the typed text becomes a "begins with" search.
    bool appended = false;
    VDBRecord* record = t->GetCurrentRecord();
    if (manyToOne && record != nullptr && IsFieldLinkAutoWildChar(proxy, field) &&
        IsAlphaKind(t->GetFieldKind(field, nullptr))) {
        VString value;
        if (record->GetFieldString(field, true, value) == 0 &&
            (value.IsEmpty() || value[value.GetLength() - 1] != wildcard)) {
            value.AppendUniChar(wildcard);
            appended = record->SetFieldString(field, value) == 0;
        }
    }
    VDB8ZTableProxy* choiceTable = nullptr;
    short choiceField = 0;
    (void)GetFieldLinkChoiceField(proxy, field, &choiceTable, &choiceField);
    bool chosen = false;
    {
        NestedCycle nested(inControl);
        chosen = t->ChooseManyToOneRecord(true, field, false, choiceField, true, inControl->GetFormContext());
    }
    // Nothing chosen: the field shows what was typed again.
    if (!chosen && appended && (record = t->GetCurrentRecord()) != nullptr) {
        VString value;
        if (record->GetFieldString(field, true, value) == 0 && !value.IsEmpty() &&
            value[value.GetLength() - 1] == wildcard) {
            value.Truncate(value.GetLength() - 1);
            (void)record->SetFieldString(field, value);   // the field keeps the wildcard when refused
        }
    }
    return chosen;
}

bool CheckCreateLinkedRecord(VFormObject_Control* inControl, VString& ioTypedText)
{
    VDBTableContext* t = nullptr;
    int16_t field = 0;
    if (!BoundField(inControl, t, field))
        return true;
    auto* z = dynamic_cast<saisierec_runtime*>(inControl->GetZ());
    VDB8ZTableProxy* proxy = t->GetTableProxy();
    if (z == nullptr || proxy == nullptr)
        return true;
    int16_t relatedField = 0;
    VDBTableContext* d = t->GetLinkDestination(field, &relatedField);
    VDBLanguageServices* services =
        z->GetLanguageContext() != nullptr ? z->GetLanguageContext()->GetServices() : nullptr;
    VDBTableContext* own = services != nullptr && z->GetTable() != nullptr
                               ? services->GetTableContext(z->GetTable()->GetTableNumber())
                               : nullptr;
    if (d == nullptr || relatedField < 1 || d == own)
        return true;
    if (d->IsSubTable() || !IsFieldLinkAutoCreate(proxy, field))
        return true;
    if (!IsFieldMandatory(proxy, field) && (!t->WithAutoManyToOneLink(field) || ioTypedText.IsEmpty()))
        return true;
    std::unique_ptr<VValueSingle> value = FieldValue(t, field);
    auto* related = dynamic_cast<VDBTableContext_db8z_Table*>(d);
    if (!value || related == nullptr)
        return true;
    int32_t found = -1;
    if (dbq_QuerySingle(related, relatedField, *value, false, nullptr, &found) && found >= 0)
        return true;

    VDB8ZTableProxy* relatedProxy = d->GetTableProxy();
    VString tableName;
    VDB8ZTableProxy::GetName(relatedProxy, tableName);
    bool asked = false;
    {
        NestedCycle nested(inControl);
        asked = AskCreation(tableName, z->GetWindow());
    }
    if (!asked)
        return false;

    // The related record, with the typed value, in its own input form.
    t->ExcludeFromAutoLinkActivation();
    bool saved = false;
    if (d->CreateRecord(0)) {
        int16_t length = 0;
        if (d->GetFieldKind(relatedField, &length) == t->GetFieldKind(field, &length) &&
            d->GetCurrentRecord() != nullptr)
            (void)d->GetCurrentRecord()->SetFieldVValue(relatedField, value->Clone(), 2);   // the record owns it
        z->Suspend();
        const bool accepted =
            modif(relatedProxy, d, -3, true, z->ShowsWindowScrollBars(), z->GetLanguageContext(), z->GetDatabase());
        saved = accepted && d->IsCurrentRecordLoaded() && !d->IsCurrentRecordModified(false);
        closetrace();
        if (saved)
            (void)d->OneRecordSelect();
        else
            (void)d->UnloadCurrentRecord(false);
        z->Resume();
    }
    t->IncludeInAutoLinkActivation();
    z->Synchronize();
    return saved;
}
