// A tokenized formula kept inside a list box value bag: the bag's
// character data holds a BLOB with a 32-bit number (the writer's version,
// in the stream's byte order) followed by the formula's stream record.
// Thread rule: no shared state; the caller owns the bag and the formula.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"

struct calcrec;
namespace ovak {
class VValueBag;
class VDescriptionWriter;
class VDescriptionReader;
}

// Writes the formula (null: nothing written, 0). Returns the formula
// writer's error; on an error the bag keeps what it had.
[[nodiscard]] ovak::VError SaveCalcHandleToBag(ovak::VValueBag& ioBag, calcrec** inFormula, int32_t inNumber);
[[nodiscard]] ovak::VError SaveCalcHandleToBag(ovak::VDescriptionWriter& ioElement, calcrec** inFormula,
                                               int32_t inNumber);
// Reads it back: 0 without doing anything when outFormula is null or the
// bag holds no BLOB; else the read's result. A BLOB shorter than its
// number or than the record it announces, or tokens that do not read, give
// an error and no formula (never a read past the BLOB's end). *outFormula
// is a new handle for the caller (DisposeFormula); outNumber, when given,
// the number read.
[[nodiscard]] ovak::VError LoadCalcHandleFromBag(const ovak::VValueBag& inBag, calcrec*** outFormula,
                                                 int32_t* outNumber);
[[nodiscard]] ovak::VError LoadCalcHandleFromBag(const ovak::VDescriptionReader& inElement, calcrec*** outFormula,
                                                 int32_t* outNumber);
