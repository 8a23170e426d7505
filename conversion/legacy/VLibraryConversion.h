// The conversion of an object library of the older resource-file
// generation into a current library database: the legacy file is checked,
// a backup folder is made beside it, a new base is built under a temporary
// name from the legacy structure's catalog and its resources are copied
// through the conversion filter; then the converted library takes the
// legacy file's place (with the library extension) and the legacy file
// goes into the backup folder, beside the catalog written on the way.
// Thread rule: the task of the user interface (it shows a progress and
// alerts).
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VFile;

// True when the converted library is in place; outConverted then holds
// its file (retained for the caller). False with nothing created for a
// file that is no older library (three of the checks show an alert); a
// failure after the backup folder was made leaves that folder without the
// temporary files, and the legacy file where it was.
[[nodiscard]] bool ConvertLibraryToFP(const VFile* inSource, VFile*& outConverted);

namespace libconvdetail {
// The backup folder's path for a legacy file in inFolder: the name, or
// the first free "name N" (N from 1).
VString FreeBackupFolderPath(const VString& inFolder, const VString& inName);
}   // namespace libconvdetail

}   // namespace ovak
