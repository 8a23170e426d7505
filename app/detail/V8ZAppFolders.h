// Where the application finds its own things on Linux: the executable and
// the bundle around it (bin/<exe>, Info.plist, Database, Resources,
// Components, Extensions), the XDG folders of the user, and the per-version
// user files that a new major version takes over from the newest earlier one.
// The folders themselves are the product folders of project/; this is
// the start-up's view of them.
#pragma once

#include <cstdint>

#include "project/V8ZProductFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"

namespace ovak {

// The system's version word; its second byte is the major version in BCD.
constexpr uint32_t progvers = 0xF0011802;
// 18 for 0xF0011802.
int32_t GetMajorVersion(uint32_t inVersion = progvers);

namespace V8ZAppFolders {

// The running executable's path (links resolved). False when unknown.
bool GetExecutablePath(VFilePath& outPath);
// The bundle's contents folder: the folder above the executable's folder.
bool GetContentsFolder(VFilePath& outFolder);
// Override of the executable path (tests); empty restores the real one.
void SetExecutablePathForTesting(const VFilePath& inPath);

// Folders of the bundle by the toolbox's kinds: "PLST" gives the contents
// folder (where Info.plist is), "RSRC" Resources, "NCMP" Components, "8ZEX"
// Extensions, "8ZDB" the embedded Database folder.
bool GetBundleFolder(OsType inKind, VFilePath& outFolder);

// The user's product folder of a kind, created when inCreate and missing;
// null when the environment gives no home.
VFolder* RetainProductSystemFolder(EProductFolderKind inKind, bool inCreate);

// The newest existing item of the folder named by the pattern ("%d" is the
// major version) from the current major version minus one down to inLowest.
VFile* RetainPreviousVersionedFile(const VFolder& inFolder, const char* inPattern, int32_t inLowest);
VFolder* RetainPreviousVersionedFolder(const VFolder& inFolder, const char* inPattern, int32_t inLowest);

// The current names ("8Z Preferences v18.8ZPreferences", ...); the
// shortcuts file and the favourites folder are named with the product
// folders (Get8ZShortcutsFileName, Get8ZFavoritesFolderName).
VString GetPreferencesFileName();
// The application's default preferences, under the user's: the file
// "Default Preferences" with the extension in the bundle's resources
// folder (retained); null when it does not exist.
VFile* RetainDefaultPreferencesFile(const VString& inExtension);
VString GetWindowBoundsFolderName();

// Copies the newest earlier preferences file, shortcuts file and favorites
// folder to their current names when the current ones are missing. A failed
// copy leaves the current item missing.
void TakeOverEarlierUserFiles(const VFolder& inUserFolder);

}   // namespace V8ZAppFolders

}   // namespace ovak
