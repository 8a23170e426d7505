// Language arrays exchanged with engine selections: VCollection_ArraySources
// is a table of columns, one language array per column and one field (or
// the record number, field 0) per column, that is filled from the records
// of a selection and read back into records. Column and element positions
// are 1-based.
// Thread rule: used by the process that owns the arrays, for one call; it
// does not own the column list and must not outlive it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"

namespace ovak {
class VDB8ZTableProxy;
}

// One column: the array (the caller's cell), its table and field (0: the
// record number) and an attribute path (empty for a plain field).
struct FieldAndSourceArray {
    champvar_template<256>* fArray = nullptr;
    ovak::VDB8ZTableProxy* fTable = nullptr;
    int16_t fField = 0;
    ovak::VString fPath;
};

class VCollection_ArraySources : public ovak::VObject, public ovak::IRefCountable {
public:
    static constexpr ovak::OsType kSignature = ovak::FourCC("caso");

    // inFlags are the conversion flags of every store (kCVSetConvert...).
    VCollection_ArraySources(std::vector<FieldAndSourceArray>& inColumns, uint32_t inFlags);
    ~VCollection_ArraySources() override = default;

    int32_t GetNumberOfColumns() const { return int32_t(fColumns.size()); }
    // The element count of the first column's array (0 without columns).
    int32_t GetCollectionSize() const;
    // Resizes every column's array; toolbox error 100 when one cannot grow.
    [[nodiscard]] ovak::VError SetCollectionSize(int32_t inSize);
    // The element count of one column's array (0 for none).
    int32_t GetColumnSize(int32_t inColumn) const;
    // The column's engine field (null for field 0, a path, or no table).
    ovak::CDB8ZField* GetColumnRef(int32_t inColumn) const;
    const ovak::VString& GetColumnAttributeRef(int32_t inColumn) const;
    int16_t GetColumnField(int32_t inColumn) const;
    // Element i of a column as a new toolbox value (outValue owned by the caller).
    [[nodiscard]] ovak::VError GetNthElement(int32_t inIndex, int32_t inColumn, ovak::VValueSingle** outValue);
    [[nodiscard]] ovak::VError SetNthElement(int32_t inIndex, int32_t inColumn, const ovak::VValueSingle& inValue);
    [[nodiscard]] ovak::VError AddOneElement(int32_t inColumn, const ovak::VValueSingle& inValue);
    // A collection of arrays cannot travel: engine error 1091.
    [[nodiscard]] ovak::VError PutInto(ovak::VStream* ioStream) const;
    ovak::OsType GetSignature() const { return kSignature; }

    // The error of a data-source result: 0; -3 (memory) toolbox error 100;
    // -2 (wrong kind) language error -10533 naming the column's path or
    // field; anything else toolbox error 1. Raised on the task's stack.
    ovak::VError CheckResult(int inResult, int32_t inColumn) const;

private:
    std::vector<FieldAndSourceArray>& fColumns;
    std::vector<ovak::VRefPtr<ovak::CDB8ZField>> fFields;
    uint32_t fFlags;
};

// Fills the columns from the records of a selection, in its order: the
// arrays get one element per record (record numbers for field 0).
[[nodiscard]] ovak::VError db_SelectionToArrays(const ovak::CDB8ZSelection* inSelection,
                                                ovak::CDB8ZBaseContext* inContext, VCollection_ArraySources& ioColumns);
// Writes the elements into records: element i goes to the i-th record of
// ioSelection (loaded for writing), elements past its end into new records
// added to it. Columns of unequal sizes are refused before anything is
// written (toolbox error 2). Record-number columns are not written.
[[nodiscard]] ovak::VError db_ArraysToSelection(VCollection_ArraySources& inColumns, ovak::CDB8ZTable* inTable,
                                                ovak::CDB8ZBaseContext* inContext, ovak::CDB8ZSelection* ioSelection);
