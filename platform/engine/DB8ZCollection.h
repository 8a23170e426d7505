// The engine's collection interface: an object that receives the values of
// a selection's records row by row and column by column (each column names
// the field it wants), and the delivery of a range of a selection into one.
// Thread rule: the delivery runs in the caller's task and engine context.
#pragma once

#include <cstdint>

#include "platform/core/VTypes.h"

namespace ovak {

class CDB8ZBaseContext;
class CDB8ZField;
class CDB8ZSelection;
class VValueSingle;
class VString;

class DB8ZCollectionManager {
public:
    virtual ~DB8ZCollectionManager() = default;

    virtual int32_t GetNumberOfColumns() const = 0;
    // The field whose values fill a column (1-based).
    virtual CDB8ZField* GetColumnRef(int32_t inColumn) const = 0;
    virtual void GetColumnAttributeRef(int32_t inColumn, VString& outPath) const = 0;
    // Receives one value; rows are 1-based positions in the delivered range.
    [[nodiscard]] virtual VError SetNthElement(int32_t inRow, int32_t inColumn, const VValueSingle& inValue) = 0;
    [[nodiscard]] virtual VError SetCollectionSize(int32_t inSize) = 0;
    virtual int32_t GetCollectionSize() const = 0;
    virtual bool AcceptRawData() const = 0;
    virtual uint32_t GetSignature() const = 0;
};

// Delivers the records at positions inFrom..inTo (0-based, clamped to the
// selection) into the collection: row n is position inFrom + n - 1. Stops
// at the first error (a record that cannot be loaded, or the collection's
// answer) and returns it.
[[nodiscard]] VError DB8ZDeliverSelection(const CDB8ZSelection& inSelection, CDB8ZBaseContext* inContext,
                                          DB8ZCollectionManager& ioCollection, int32_t inFrom, int32_t inTo);

}  // namespace ovak
