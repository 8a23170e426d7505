// The data file's extra properties: a value bag kept in the data file
// itself, so that it travels with the data file (a backup, a copy) and not
// with the structure. The opening keeps the journal's path there.
#pragma once

#include "platform/core/VError.h"

namespace ovak {

class CDB8ZBase;
class VValueBag;

// A copy of the bag, or null without data file or bag.
VValueBag* db8z_RetainDataFileExtraProperties(const CDB8ZBase* inBase);
// Replaces the bag (null removes it).
[[nodiscard]] VError db8z_SetDataFileExtraProperties(CDB8ZBase* inBase, const VValueBag* inBag);

}   // namespace ovak
