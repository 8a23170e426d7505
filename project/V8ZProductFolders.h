// The folders of the product itself: the running executable and the
// folders of its bundle, the user's product folders (XDG), the shared
// system folder, and the versioned items of earlier major versions. They
// depend on no open database, so every layer may ask for them.
// Thread rule: any task; the executable override of tests takes a lock.
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VFile;

// Product folders of the user (XDG): the user's folder ($XDG_CONFIG_HOME/8Z,
// else ~/.config/8Z), caches ($XDG_CACHE_HOME/8Z) and data ($XDG_DATA_HOME/8Z).
enum EProductFolderKind : int32_t {
    kProductFolder_User = 5,
    kProductFolder_Cache = 6,
    kProductFolder_Data = 7,
};

// Applies the create rule: the folder when it exists, or when inCreate and
// it could be created (errors silenced); otherwise released and null.
VFolder* RetainCheckedFolder(VFolder* inFolder, bool inCreate);

// The path of the folder two levels above the executable's folder (the
// application bundle), without trailing separator.
void MakeApplicationPath(VString& outPath);

// Product folders of the user (XDG): 5 the per-user folder
// ($XDG_CONFIG_HOME/8Z), 4 and 7 data ($XDG_DATA_HOME/8Z), 6 and 11 caches
// ($XDG_CACHE_HOME/8Z); null for another number or without home.
VFolder* RetainProductSystemFolder(int32_t inKind, bool inCreate);
// System folder 7: the first folder of $XDG_DATA_DIRS (/usr/local/share by
// default), shared by every user.
VFolder* RetainSystemFolder(int32_t inKind, bool inCreate);
// The user's own folders as a Linux desktop names them: the preferences
// ($XDG_CONFIG_HOME, else ~/.config), the programs started at log-in (its
// "autostart" folder), the applications' launchers ($XDG_DATA_HOME, else
// ~/.local/share, then "applications"), the desktop and the documents (the
// XDG_DESKTOP_DIR and XDG_DOCUMENTS_DIR entries of user-dirs.dirs in the
// configuration folder, else the variables, else ~/Desktop and ~).
enum EUserFolderKind : int32_t {
    kUserFolder_Preferences,
    kUserFolder_StartUp,
    kUserFolder_Desktop,
    kUserFolder_Applications,
    kUserFolder_Documents,
};
// Null without home, or by the create rule of RetainCheckedFolder.
VFolder* RetainUserFolder(EUserFolderKind inKind, bool inCreate);

// Folders of the toolbox by selector: 'EXEC' the executable's folder,
// 'BNDL' the bundle (its contents folder), 'PLST' the contents folder,
// 'RSRC' Resources, 'NCMP' Components, '8ZEX' Extensions, '8ZDB' Database,
// 'DTDs' / 'XSDs' / 'XSLs' the DTD, XSD and XSL folders of Resources.
bool GetToolboxFolderPath(OsType inSelector, VFilePath& outFolder);

// The running executable (links resolved), or the override of tests.
bool GetExecutablePath(VFilePath& outPath);
void SetExecutablePathForTesting(const VFilePath& inPath);

// The system's version word; the second byte is the major version in BCD.
constexpr uint32_t k8ZProgramVersion = 0xF0011802;
int32_t Get8ZMajorVersion(uint32_t inVersion = k8ZProgramVersion);
// The newest item of the folder named by the pattern ("%d" the version)
// from the current major version minus one down to inLowest.
VFile* RetainPreviousVersionedFile(const VFolder& inFolder, const char* inPattern, int32_t inLowest);
VFolder* RetainPreviousVersionedFolder(const VFolder& inFolder, const char* inPattern, int32_t inLowest);

// The versioned items of the user's product folder, each named by one
// pattern ("%d" the major version) for its current and its earlier names.
inline constexpr const char* k8ZShortcutsFilePattern = "8Z Shortcuts v%d.xml";
inline constexpr const char* k8ZFavoritesFolderPattern = "Favorites v%d";
inline constexpr const char* k8ZWindowBoundsFolderPattern = "8Z Window Bounds v%d";
// Their current names ("8Z Shortcuts v18.xml", "Favorites v18",
// "8Z Window Bounds v18").
VString Get8ZShortcutsFileName();
VString Get8ZFavoritesFolderName();
VString Get8ZWindowBoundsFolderName();

}  // namespace ovak
