// Checks of a binary structure made while its engine base is opened: the
// user's consent to work on a structure that could only be opened
// read-only, the duplicate (type, ID) records of its resource store,
// reported to the maintenance tools when the database is opened for them,
// and the package and file names kept with the structure.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class CDB8ZBase;
class CPseudoResContainer;
class VFile;
class GenericDataTools;

// Localized list of the reports to the maintenance tools, and the items of
// the resource duplicate reports.
constexpr int32_t kDataToolsReportList = 8011;
constexpr int32_t kDuplicateReadOnlyError = 29;
constexpr int32_t kDuplicateDeletedWarning = 30;
constexpr int32_t kDuplicateRenumberedWarning = 31;

// Whether a structure opened read-only may be used: yes when its settings
// (the store's "DBSt" resource) hold "allow_read_only_structure" set to
// true; otherwise the user is asked (string 39 of list 1017) through the
// opening host's confirmation, which a headless run logs and answers no.
[[nodiscard]] bool opening_ConfirmReadOnlyStructure(CPseudoResContainer* inStore);

// A resource type as four characters, or as "0x" and eight hexadecimal
// digits when one of them is not printable.
VString opening_ResourceTypeText(uint32_t inType);

// Reports each duplicate to the tools (may be null): in a read-only store
// error 29 (the result is then false); a type that is renumbered ("CC8Z",
// "FO8Z") warning 31; any other, deleted, warning 30. Each report carries
// the type text and the ID in decimal.
[[nodiscard]] bool opening_ReportResourceDuplicates(const std::vector<std::pair<uint32_t, int32_t>>& inDuplicates,
                                                    bool inReadOnlyStore, GenericDataTools* inTools);

// Keeps the names stored with a structure file ("package_name",
// "structure_file_name" in the base's extra properties) in step with the
// package folder's name (cut before its first "." after the first
// character) and the structure file's name. When the stored names are old
// ones, the package and file names differ and the package holds two
// structure files or more, the mismatch is shown; a stored "data_file_path"
// that names a missing file in the package is replaced by the package's
// only data file, when there is exactly one. Never fails.
void opening_CheckDatabaseName(CDB8ZBase* inBase, const VFile& inStructure);

}   // namespace ovak
