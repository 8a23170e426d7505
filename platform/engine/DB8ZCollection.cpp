// Delivery of a selection's records into a collection: each record of the
// range is loaded read-only and the value of each column's field handed
// over in column order.
#include "platform/engine/DB8ZCollection.h"

#include <algorithm>

#include "platform/engine/DB8Z.h"

namespace ovak {

VError DB8ZDeliverSelection(const CDB8ZSelection& inSelection, CDB8ZBaseContext* inContext,
                            DB8ZCollectionManager& ioCollection, int32_t inFrom, int32_t inTo)
{
    if (inContext == nullptr || inContext->GetBase() == nullptr)
        return VE_UNKNOWN_ERROR;
    const int32_t first = std::max<int32_t>(inFrom, 0);
    const int32_t last = std::min<int32_t>(inTo, inSelection.CountRecords() - 1);
    if (first > last)
        return VE_OK;
    VRefPtr<CDB8ZTable> table(inContext->GetBase()->RetainTable(inSelection.GetTableNum()), false);
    if (!table)
        return VE_UNKNOWN_ERROR;
    const int32_t columns = ioCollection.GetNumberOfColumns();
    // The range is read in one snapshot, with the file locked once for it.
    CDB8ZReadScope scope(inContext);
    for (int32_t pos = first; pos <= last; ++pos) {
        VError err = VE_OK;
        // Selection positions are 1-based.
        const int32_t id = inSelection.GetRecordID(pos + 1);
        VRefPtr<CDB8ZRecord> record(table->LoadRecord(id, DB8Z_ReadOnly, inContext, err), false);
        if (!record)
            return err != VE_OK ? err : VE_UNKNOWN_ERROR;
        for (int32_t column = 1; column <= columns; ++column) {
            CDB8ZField* field = ioCollection.GetColumnRef(column);
            const VValueSingle* value = field != nullptr ? record->GetFieldValue(field->GetPosInRec()) : nullptr;
            VString empty;
            err = ioCollection.SetNthElement(pos - first + 1, column, value != nullptr ? *value : empty);
            if (err != VE_OK)
                return err;
        }
    }
    return VE_OK;
}

}  // namespace ovak
