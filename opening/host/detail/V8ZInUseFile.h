// The marker file "inuse.txt" beside the structure file: written when the
// host database has opened, deleted when it is destroyed, so that other
// tools can see that the database is in use.
#pragma once

#include "platform/core/VFilePath.h"

namespace ovak {

class VFile;

// The marker's path in the structure file's folder (false without a folder).
bool opening_GetInUsePath(const VFile& inStructure, VFilePath& outPath);
// Writes the marker (a read-only folder is not an error: false, nothing
// pushed on the error stack).
bool opening_WriteInUseFile(const VFile* inStructure);
// Deletes the marker when there is one; nothing without a structure file.
void opening_DeleteInUseFile(const VFile* inStructure);

}   // namespace ovak
