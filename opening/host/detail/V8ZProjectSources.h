// The project side of an opened host database: a packed project's project
// folder unpacked into a private folder for the time the database is open
// (the database's project object is made over that copy), and the hook
// through which code descriptors reach the method files of the database's
// registered method source.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VFile.h"
#include "platform/core/VString.h"

namespace ovak {

// Bounds of what a packed project may unpack: one entry, and all of them.
constexpr uint64_t kPackedProjectEntryLimit = uint64_t(256) << 20;
constexpr uint64_t kPackedProjectTotalLimit = uint64_t(1) << 30;

// Unpacks the project folder of a packed project into inFolder (which must
// exist): the entries under the folder of the archive's project file (the
// first "8ZProject" entry at the top of the archive or one folder down),
// with that folder's prefix taken off. An archive holding an entry name
// that is absolute, holds a backslash, an empty, "." or ".." part is
// refused, and so is one with entries over the size bounds. outProjectName gets the project file's name without
// its extension. False, with an error naming the database, when the archive
// cannot be read, holds no project file or an entry is refused; whatever was
// unpacked stays for the caller to remove.
[[nodiscard]] bool opening_UnpackProjectFolder(const VFilePath& inArchive, const std::string& inFolder,
                                               const VString& inDatabaseName, VString& outProjectName);

// Unpacks a packed project into a new private folder (outFolder, for
// opening_RemoveUnpackedFolder once the database is closed), its project
// folder as "Project" in it, and gives the unpacked project file (retained
// for the caller). Null with an error naming the database on failure;
// nothing is left behind then.
VFile* opening_UnpackHostProject(const VFile& inArchive, const VString& inDatabaseName, std::string& outFolder);
// Pushes "<inWhat>: "<path>"" with the database name.
void opening_PushProjectError(const char* inWhat, const VFile& inFile, const VString& inDatabaseName);
void opening_RemoveUnpackedFolder(const std::string& inFolder);

// Installs (once) the code descriptors' hook to the method files of the
// method source registered for a database.
void opening_InstallMethodFilesHook();

}   // namespace ovak
