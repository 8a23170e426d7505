// Array transfers of table contexts over the engine's array exchange: the
// context's current record is unloaded first (its changes would otherwise
// be overwritten by the records written here) and the selection, grown by
// new records, stays the current one.
#include "database/VDBSelectionArrays.h"

#include "database/VDB8ZTableProxy.h"
#include "database/detail/VDBArrayDataSource.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/VLanguageErrors.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"

using namespace ovak;

namespace {

VDBTableContext_db8z_Table* dbarr_Table(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs)
{
    if (inBase == nullptr || inPairs.empty() || inPairs.front().fTable == nullptr)
        return nullptr;
    return dynamic_cast<VDBTableContext_db8z_Table*>(inBase->GetTableContext(inPairs.front().fTable, true));
}

}  // namespace

namespace {

bool dbarr_WriteArrays(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs, bool inNewRecords)
{
    VDBTableContext_db8z_Table* table = dbarr_Table(inBase, inPairs);
    if (table == nullptr || table->GetDB8ZTable() == nullptr)
        return false;
    std::vector<FieldAndSourceArray> columns;
    for (const VDBArrayFieldPair& pair : inPairs) {
        if (pair.fTable != inPairs.front().fTable)
            continue;
        if (pair.fArray == nullptr) {
            RaiseLanguageError(-108);
            return false;
        }
        FieldAndSourceArray column;
        column.fArray = pair.fArray;
        column.fTable = pair.fTable;
        column.fField = pair.fField;
        columns.push_back(column);
    }
    VCollection_ArraySources collection(columns, kCVSetConvert);
    for (int32_t c = 2; c <= collection.GetNumberOfColumns(); ++c) {
        if (collection.GetColumnSize(c) != collection.GetColumnSize(1)) {
            RaiseLanguageError(kDBErr_ArraySizesDiffer);
            return false;
        }
    }
    (void)table->UnloadCurrentRecord(false);
    VRefPtr<CDB8ZSelection> selection(table->GetDB8ZSelection());
    if (!selection) {
        selection = VRefPtr<CDB8ZSelection>(table->GetDB8ZTable()->NewSelection(), false);
        table->_SetCurrentSelection(selection.Get());
    }
    if (!inNewRecords)
        return db_ArraysToSelection(collection, table->GetDB8ZTable(), table->GetDB8ZBaseContext(), selection.Get()) ==
               VE_OK;
    // New records go into an empty selection first (every element past its
    // end makes one), then join the current one.
    VRefPtr<CDB8ZSelection> added(table->GetDB8ZTable()->NewSelection(), false);
    const bool written =
        db_ArraysToSelection(collection, table->GetDB8ZTable(), table->GetDB8ZBaseContext(), added.Get()) == VE_OK;
    for (int32_t i = 1; i <= added->CountRecords(); ++i)
        if (!selection->AddRecordID(added->GetRecordID(i)))
            return false;
    return written;
}

}   // namespace

bool dbarr_ArraysToSelection(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs)
{
    return dbarr_WriteArrays(inBase, inPairs, false);
}

bool dbarr_ArraysToNewRecords(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs)
{
    return dbarr_WriteArrays(inBase, inPairs, true);
}

uint8_t dbarr_ArrayKindForField(unsigned char inFieldKind, short inLength, bool inPictureAsText)
{
    switch (inFieldKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            return CV_StrUnicodeArray;
        case CV_Long8:
            return CV_RealArray;
        case CV_LegacyPicture:
        case CV_Picture:
            return inPictureAsText ? CV_StrUnicodeArray : CV_PictArray;
        default: {
            unsigned char kind = inFieldKind;
            short length = inLength;
            return GuessBestArrayKind(kind, length) ? kind : uint8_t(CV_Undefined);
        }
    }
}

bool dbarr_SelectionToArrays(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs, int32_t inFrom,
                             int32_t inTo)
{
    VDBTableContext_db8z_Table* table = dbarr_Table(inBase, inPairs);
    if (table == nullptr)
        return false;
    std::vector<FieldAndSourceArray> columns;
    for (const VDBArrayFieldPair& pair : inPairs) {
        if (pair.fArray == nullptr) {
            RaiseLanguageError(-108);
            return false;
        }
        FieldAndSourceArray column;
        column.fArray = pair.fArray;
        column.fTable = pair.fTable;
        column.fField = pair.fField;
        columns.push_back(column);
    }
    (void)table->UnloadCurrentRecord(true);
    CDB8ZSelection* current = table->GetDB8ZSelection();
    const int32_t n = current != nullptr ? current->CountRecords() : 0;
    const int32_t first = inFrom >= 0 && inFrom < n ? inFrom : n;
    const int32_t end = inTo >= 0 && inTo + 1 < n ? inTo + 1 : n;
    VRefPtr<CDB8ZSelection> range;
    if (current != nullptr && first < end)
        range = VRefPtr<CDB8ZSelection>(current->NewRange(first + 1, end), false);
    else if (table->GetDB8ZTable() != nullptr)
        range = VRefPtr<CDB8ZSelection>(table->GetDB8ZTable()->NewSelection(), false);
    if (!range)
        return false;
    VCollection_ArraySources collection(columns, kCVSetConvert);
    return db_SelectionToArrays(range.Get(), table->GetDB8ZBaseContext(), collection) == VE_OK;
}
