// Start-up of the byte-order conversion of legacy resources: the rules file
// of the application's resources, the conversion by type every resource
// store starts with, and the converters of the types whose formats belong
// to the method lists, form lists, print records and the users-and-groups
// blocks.
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"

namespace ovak {

// 0, or the error of the rules file (resources that need no rules still
// convert; a missing file is logged by the caller).
[[nodiscard]] int16_t InstallLegacyByteOrder(const VFilePath& inResourcesFolder);

}   // namespace ovak
