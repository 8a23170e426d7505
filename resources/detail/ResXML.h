// Helpers of the XML export and import of pseudo-resources: type folder
// names, the type attribute, the report of an import, and the error codes
// of problems an import meets without losing anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VTypes.h"

namespace ovak::resdetail {

constexpr OsType kResErrComponent = FourCC("rsmg");
// A line names a side file that is not there: the record comes in without data.
constexpr VError kResErr_MissingSideFile = MakeError(kResErrComponent, 1);
// A side file that no line names: left where it is, not imported.
constexpr VError kResErr_ExtraSideFile = MakeError(kResErrComponent, 2);

// "FORM_0x4d524f46" for type 'FORM'; "0x00000000" for a type whose bytes
// are not all letters, digits, '!' or '#'.
std::string TypeFolderName(uint32_t inType);
// Reads both forms back (15 or 10 characters); false for other texts.
bool ParseTypeAttribute(const std::string& inText, uint32_t& outType);

struct ImportReport {
    int32_t fImported = 0;
    int32_t fFailedSaves = 0;
    std::vector<std::string> fMissingSideFiles;   // "<type folder>/<id>.blob"
    std::vector<std::string> fExtraSideFiles;     // paths relative to the export folder
};

}  // namespace ovak::resdetail
