// JSON transfer into a table context's records. Values are converted by the
// field's engine type; null empties the field; unknown names and undefined
// values are ignored, so that a partial object updates only what it names.
#include "database/VDBSelectionJSON.h"

#include "database/VDBBaseContext.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZEntity.h"

#include <algorithm>
#include <cstring>
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

bool dbjson_Milliseconds(VDBLanguageContext* inContext)
{
    return inContext != nullptr && inContext->GetTimesInMilliseconds();
}

VError dbjson_WriteProperty(CDB8ZRecord* ioRecord, CDB8ZField* inField, const VJSONValue& inValue,
                            VDBLanguageContext* inContext)
{
    return DB8ZWriteFieldFromJSON(ioRecord, inField, inValue, dbjson_Milliseconds(inContext));
}

// A field's value as JSON: null for a null field or a missing record.
VJSONValue dbjson_FieldToJSON(const VValueSingle* inValue, VDBLanguageContext* inContext)
{
    return DB8ZFieldValueToJSON(inValue, dbjson_Milliseconds(inContext));
}

VJSONValue dbjson_ResolveFieldPointer(const V8ZPointer* inPointer, VDBTableContext_db8z_Table* inTable,
                                      VDBLanguageContext* inContext)
{
    pointeurrec record;
    inPointer->GetLegacyPointer(record);
    int16_t field = 0, tableNumber = 0;
    std::memcpy(&field, record.fName, 2);
    std::memcpy(&tableNumber, record.fName + 2, 2);
    VDBBaseContext* base = inTable->GetBaseContext();
    VDBTableContext* context =
        tableNumber == inTable->GetTableNumber() ? inTable : base != nullptr ? base->GetTableContext(tableNumber, true) : nullptr;
    auto* engineContext = dynamic_cast<VDBTableContext_db8z*>(context);
    CDB8ZRecord* current = engineContext != nullptr ? engineContext->GetCurrentDB8ZRecord() : nullptr;
    return dbjson_FieldToJSON(current != nullptr && field > 0 ? current->GetFieldValue(field) : nullptr, inContext);
}

// A copy of a template value with its field pointers resolved, at any depth.
bool dbjson_Clone(const VJSONValue& inValue, VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                  VJSONValue& outValue, int inDepth)
{
    if (inDepth > 64)
        return false;
    if (inValue.IsObject()) {
        const VJSONObject* object = inValue.GetObject();
        if (const V8ZPointer* pointer = V8ZPointer::CastJSONObject(object)) {
            outValue = pointer->IsVariablePointer() ? VJSONValue(JSON_null)
                                                    : dbjson_ResolveFieldPointer(pointer, inTable, inContext);
            return true;
        }
        if (object->GetImpl() != nullptr) {
            outValue = inValue;   // another native object: kept as it is
            return true;
        }
        VRefPtr<VJSONObject> copy(new VJSONObject, false);
        for (VIndex i = 0; i < object->GetCount(); ++i) {
            VJSONValue element;
            if (!dbjson_Clone(*object->GetNthValue(i), inTable, inContext, element, inDepth + 1) ||
                !copy->SetProperty(*object->GetNthName(i), element))
                return false;
        }
        outValue = VJSONValue(copy.Get());
        return true;
    }
    if (inValue.IsArray()) {
        const VJSONArray* array = inValue.GetArray();
        VRefPtr<VJSONArray> copy(new VJSONArray, false);
        for (size_t i = 0; i < array->GetCount(); ++i) {
            VJSONValue element;
            if (!dbjson_Clone(*array->GetAtPtr(i), inTable, inContext, element, inDepth + 1) || !copy->Push(element))
                return false;
        }
        outValue = VJSONValue(copy.Get());
        return true;
    }
    outValue = inValue;
    return true;
}

}  // namespace

bool dbjson_SelectionToJSON(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                            const VJSONObject* inTemplate, VString& outText)
{
    outText = VString("[]");
    if (inTable == nullptr)
        return false;
    const int32_t stamp = inTable->GetSelectionStamp();
    const int32_t count = inTable->CountSelectedRecords();
    VRefPtr<VJSONArray> array(new VJSONArray, false);
    VJSONValue templ(const_cast<VJSONObject*>(inTemplate));
    bool complete = true;
    {
        // The template's formulas run once per record.
        StFormulaEvaluation evaluating(inContext);
        for (int32_t i = 0; complete && i < count; ++i) {
            if (!inTable->GotoSelectedRecord(i, kDBGoto_ManyToOne)) {
                complete = false;
                break;
            }
            VJSONValue element;
            if (!dbjson_Clone(templ, inTable, inContext, element, 0) || inTable->GetSelectionStamp() != stamp ||
                !array->Push(element))
                complete = false;
        }
    }
    if (!complete) {
        array = VRefPtr<VJSONArray>(new VJSONArray, false);
        if (VErrorContext::Current().GetCount() == 0)
            (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 100));
    }
    (void)inTable->UnloadCurrentRecord(true);
    VJSONWriter writer(1);
    VString text;
    bool written = writer.StringifyArray(array.Get(), text) == VE_OK;
    if (written)
        outText = text;
    return complete && written;
}

VError dbjson_JSONObjectToCurrentRecord(const VJSONObject* inObject, VDBTableContext_db8z_Table* inTable,
                                        VDBLanguageContext* inContext)
{
    CDB8ZRecord* record = inTable != nullptr ? inTable->GetCurrentDB8ZRecord() : nullptr;
    if (inObject == nullptr || record == nullptr || record->GetTable() == nullptr)
        return VE_OK;
    VRefPtr<CDB8ZTable> table(record->GetTable());
    for (VIndex i = 0; i < inObject->GetCount(); ++i) {
        const VString* name = inObject->GetNthName(i);
        const VJSONValue* value = inObject->GetNthValue(i);
        if (name == nullptr || value == nullptr || value->IsUndefined())
            continue;
        VRefPtr<CDB8ZField> field(table->RetainFieldByName(*name), false);
        if (!field)
            continue;
        VError err = dbjson_WriteProperty(record, field.Get(), *value, inContext);
        if (err != VE_OK)
            return err;
    }
    return VE_OK;
}

bool dbjson_JSONToSelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, const VString& inText)
{
    CDB8ZTable* table = inTable != nullptr ? inTable->GetDB8ZTable() : nullptr;
    if (table == nullptr)
        return false;
    VRefPtr<CDB8ZSet> locked(table->NewSet(), false);
    VJSONValue parsed;
    bool ok = VJSONImporter::ParseString(inText, parsed, 3) == VE_OK;
    const VJSONArray* array = ok && parsed.IsArray() ? parsed.GetArray() : nullptr;
    if (array != nullptr && array->GetCount() > 0) {
        const size_t count = array->GetCount();
        const size_t selected = size_t(std::max(0, inTable->CountSelectedRecords()));
        const size_t updated = std::min(count, selected);
        // Element i goes into the record at index i of the selection.
        for (size_t i = 0; ok && i < updated; ++i) {
            if (!inTable->GotoSelectedRecord(int32_t(i), 0)) {
                ok = false;
                break;
            }
            CDB8ZRecord* record = inTable->GetCurrentDB8ZRecord();
            if (record == nullptr) {
                ok = false;
                break;
            }
            if (record->IsReadOnly() && !inTable->IsReadOnly()) {
                (void)locked->Set(record->GetID());
                continue;
            }
            const VJSONValue* element = array->GetAtPtr(i);
            const VJSONObject* object = element != nullptr && element->IsObject() ? element->GetObject() : nullptr;
            if (dbjson_JSONObjectToCurrentRecord(object, inTable, inContext) != VE_OK ||
                !inTable->SaveCurrentRecord(0))
                ok = false;
        }
        // The elements beyond the selection become new records, added to it.
        for (size_t i = updated; ok && i < count; ++i) {
            if (!inTable->CreateRecord(0)) {
                ok = false;
                break;
            }
            const VJSONValue* element = array->GetAtPtr(i);
            const VJSONObject* object = element != nullptr && element->IsObject() ? element->GetObject() : nullptr;
            if (dbjson_JSONObjectToCurrentRecord(object, inTable, inContext) != VE_OK ||
                !inTable->SaveCurrentRecord(0)) {
                ok = false;
                break;
            }
            CDB8ZRecord* record = inTable->GetCurrentDB8ZRecord();
            if (record == nullptr || !inTable->AddRecordToSelection(record->GetID()))
                ok = false;
        }
        (void)inTable->UnloadCurrentRecord(true);
    }
    inTable->_SetLockedSet(inContext, locked.Get());
    return ok;
}
