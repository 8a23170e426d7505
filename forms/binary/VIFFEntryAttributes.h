// The entry attributes chunk ("SATT") of binary forms, read by the run-time
// reader and the form editor's document alike, and written by the editor:
// the choice, required and excluded lists, the two bounds (reals and times
// as 80-bit reals, dates as words), the enterable byte, the default value
// and entry filter of older forms, multiple selection, the choice list's
// save mode, automatic insertion and deletion.
// Thread rule: the caller's task, as the chunk context it reads.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/EntryAttributes8Z.h"

struct _GroupContext;

namespace ovak::binaryform {

// Reads the open "SATT" chunk into a new record (the caller frees it with
// delsatt) and the default value (its first 31 bytes) and entry filter
// that older forms keep there, in the Mac character set. A chunk-layer code,
// or -36 when memory ran out; on failure outAttributes is null.
[[nodiscard]] int32_t ReadSaisieAtt(_GroupContext* ioContext, saisieatt**& outAttributes, VString& outDefault,
                                    VString& outFilter);

// Writes a whole "SATT" chunk of the record, in this machine's byte order,
// without default value or entry filter (they have chunks of their own).
[[nodiscard]] int32_t WriteSaisieAtt(_GroupContext* ioContext, const saisieatt& inAttributes);

}   // namespace ovak::binaryform
