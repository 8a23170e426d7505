// Tokenized formulas and field references in a toolbox stream, in the
// stream's byte order: a formula is a 32-bit size and the bytes of its
// `calcrec` handle, a field reference the table number, the field number
// and the subtable path of its field token.
// Thread rule: the stream, the formula and the structure belong to the
// calling task.
#pragma once

#include <cstdint>

#include "platform/core/VTypes.h"

struct calcrec;

namespace ovak {

class VStream;
class VDB8ZTableProxy;

// The structure questions a field reference asks: the host database's
// tables by default (installed by the database layer), a fake in tests.
class VFieldReferenceStructure {
public:
    virtual ~VFieldReferenceStructure() = default;
    virtual short GetLastTableNo() const = 0;
    // The table of that number, null when it does not exist or was deleted.
    virtual VDB8ZTableProxy* GetTable(short inTable) const = 0;
    virtual short GetTableNo(VDB8ZTableProxy* inTable) const = 0;
    // The subtable behind a field, null when the field is not a subtable field.
    virtual VDB8ZTableProxy* GetSubTable(VDB8ZTableProxy* inTable, short inField) const = 0;
    // The table holding a subtable and the subtable field in it; null for an
    // ordinary table.
    virtual VDB8ZTableProxy* GetMaster(VDB8ZTableProxy* inTable, short* outField) const = 0;
};

// The structure of the host database: the installed one, else one
// without tables.
VFieldReferenceStructure& GetHostFieldReferenceStructure();
// Installs the host database's structure (not owned; null: none).
void SetHostFieldReferenceStructure(VFieldReferenceStructure* inStructure);

// The longest subtable path of a field reference.
constexpr int kMaxFieldPathLength = 5;

// Writes a formula (null: no formula, four zero bytes). The caller's handle
// is unchanged. Returns the stream's error after the last write, or
// VE_STREAM_BAD_DATA (nothing written) when a swapping stream gets a
// formula whose tokens cannot be converted.
[[nodiscard]] VError wWriteCalcToStream(VStream* ioStream, calcrec** inFormula);
// Reads a formula: outFormula gets a new handle that the caller disposes
// (DisposeFormula), or null. inVersion is not used. Returns 0, the stream's
// error, VE_STREAM_EOF when the size is larger than what remains,
// VE_MEMORY_FULL when the handle cannot be made, or VE_STREAM_BAD_DATA when
// swapped tokens cannot be converted; on failure no handle is left.
[[nodiscard]] VError wReadCalcFromStream(VStream* ioStream, int32_t inVersion, calcrec*** outFormula);

// Writes a reference to field inField of inTable (null: no field). Returns
// the stream's error of the last write; VE_UNKNOWN_ERROR (nothing written)
// when the subtable path is longer than kMaxFieldPathLength.
[[nodiscard]] VError wWriteCritToStream(VStream* ioStream, VDB8ZTableProxy* inTable, short inField,
                                        const VFieldReferenceStructure* inStructure = nullptr);
// Reads a field reference: the table (or subtable) holding the field and
// its number; null and 0 when none is referenced or the reference does not
// resolve (not an error). Returns 0, the stream's error, or VE_UNKNOWN_ERROR
// for a path longer than kMaxFieldPathLength.
[[nodiscard]] VError wReadCritFromStream(VStream* ioStream, int32_t inVersion, VDB8ZTableProxy** outTable,
                                         short* outField, const VFieldReferenceStructure* inStructure = nullptr);

}  // namespace ovak
