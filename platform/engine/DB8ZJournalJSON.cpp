// The operations of a journal as JSON objects, for the journal export
// command and the maintenance tools.
#include <memory>

#include "platform/core/VJSONValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"

namespace ovak {

namespace {

// Writes the operations of an open journal as JSON objects, one object per operation in index
// order, pushed on the caller's array. ExportToJSON reads an operation, sets its properties
// through Set, which passes on whether the property could be set, and pushes the object last.
// KindName gives the operation type as text, and a kind outside the enum becomes "unknown" instead
// of stopping the export. The first failure ends the run, and the operations pushed before it stay
// in the array.
const char* KindName(int32_t inKind)
{
    switch (inKind) {
        case DB8Z_Journal_CreateRecord:
            return "create";
        case DB8Z_Journal_ModifyRecord:
            return "modify";
        case DB8Z_Journal_DeleteRecord:
            return "delete";
        case DB8Z_Journal_StartTransaction:
            return "startTransaction";
        case DB8Z_Journal_Commit:
            return "commit";
        case DB8Z_Journal_RollBack:
            return "rollback";
        case DB8Z_Journal_TruncateTable:
            return "truncate";
        case DB8Z_Journal_SequenceNumber:
            return "sequenceNumber";
        case DB8Z_Journal_SetSequence:
            return "setSequence";
        default:
            return "unknown";
    }
}

bool Set(VJSONObject& ioObject, const char* inName, const VJSONValue& inValue)
{
    return ioObject.SetProperty(VString(inName), inValue);
}

}   // namespace

VError CDB8ZJournalReader::ExportToJSON(VJSONArray* ioArray)
{
    // A closed reader is refused, while an open journal without operations returns VE_OK and
    // leaves the array as it was.
    if (ioArray == nullptr || !fOpen)
        return VE_INVALID_PARAMETER;
    for (int64_t i = 1; i <= int64_t(fOffsets.size()); ++i) {
        CDB8ZJournalData* raw = nullptr;
        if (VError err = ReadOperation(i, &raw); err != VE_OK)
            return err;
        // ReadOperation hands over a retained object; false makes the pointer take that reference
        // over without adding one, so an early return releases it too.
        VRefPtr<CDB8ZJournalData> data(raw, false);
        VRefPtr<VJSONObject> op(new VJSONObject(), false);
        // From here ok carries the first failure along: once it is false, the && chains skip the
        // remaining properties and the operation is not pushed.
        bool ok = Set(*op, "operationNumber", VJSONValue(double(data->GetGlobalOperationNumber()))) &&
                  Set(*op, "operationType", VJSONValue(VString(KindName(data->GetKind()))));
        VString stamp;
        VTime(data->GetTimeStamp()).GetJSONString(stamp);
        ok = ok && Set(*op, "timeStamp", VJSONValue(stamp));
        VUUID table;
        if (data->GetTableID(table)) {
            VString text;
            table.GetString(text);
            ok = ok && Set(*op, "tableID", VJSONValue(text));
        }
        int32_t record = 0, size = 0;
        int64_t process = 0, value = 0;
        // A getter that returns false leaves its property out, so a reader of the JSON can tell a
        // missing value from a recorded 0.
        if (data->GetRecords(record))
            ok = ok && Set(*op, "recordNumber", VJSONValue(double(record)));
        if (data->GetProcess(process))
            ok = ok && Set(*op, "processID", VJSONValue(double(process)));
        if (data->GetDataSize(size))
            ok = ok && Set(*op, "dataLength", VJSONValue(double(size)));
        if (data->GetValue64(value))
            ok = ok && Set(*op, "value", VJSONValue(double(value)));
        if (data->CountFields() > 0) {
            VRefPtr<VJSONObject> fields(new VJSONObject(), false);
            for (int32_t f = 1; ok && f <= data->CountFields(); ++f) {
                std::unique_ptr<VValueSingle> cell(data->CreateFieldValue(f));
                VString name;
                // The property name is the field number in decimal: the value of field 3 stands
                // under "3".
                name.AppendLong8(data->GetFieldNumber(f));
                VString text;
                if (cell)
                    cell->GetString(text);
                // Values go out as text whatever their type; a null cell becomes a JSON null,
                // which keeps it apart from an empty string.
                ok = fields->SetProperty(name, cell ? VJSONValue(text) : VJSONValue(JSON_null));
            }
            ok = ok && Set(*op, "fields", VJSONValue(fields.Get()));
        }
        VString user;
        if (data->GetUserBag().GetString(StPackedDictionaryKey("user_name"), user))
            ok = ok && Set(*op, "userName", VJSONValue(user));
        if (!ok || !ioArray->Push(VJSONValue(op.Get())))
            return VE_MEMORY_FULL;
    }
    return VE_OK;
}

}   // namespace ovak
