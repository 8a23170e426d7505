// Folders of the application and of an open database by numbered kind: the
// single place where a folder kind becomes a folder (fixed names, which
// folder each kind lies in, what differs for a project, a remote client, a
// component or the built-in dialog database, and whether a missing folder
// is created), with the product's per-user folders (XDG), the folders of
// the application bundle, files left by earlier versions, the settings
// folders beside the structure and the data file, and the language's
// requests for folder and file paths. Kind numbers are external vocabulary
// (plug-ins pass them) and keep their values.
// Thread rule: stateless apart from the executable override of tests; any
// task may call.
#pragma once

#include <cstdint>

#include "project/V8ZProductFolders.h"
#include "project/V8ZProject.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {


enum Kind8ZFolder : int32_t {
    eFolder_Executable = 0,
    eFolder_ApplicationParent = 1,
    eFolder_DataFileFolder = 2,
    eFolder_Database = 3,
    eFolder_UserProduct = 4,
    eFolder_DatabaseUserPreferences = 5,
    eFolder_ProductSystem4 = 6,
    eFolder_NCMP = 8,
    eFolder_InternalComponents = 9,
    eFolder_DTDs = 10,
    eFolder_XSDs = 11,
    eFolder_XSLs = 12,
    eFolder_RemoteFavorites = 13,
    eFolder_LocalFavorites = 14,
    eFolder_ClientUpgrade = 16,
    eFolder_ClientUpgradeTemporary = 17,
    eFolder_LegacyPluginsWin = 18,
    eFolder_LegacyPluginsMac = 19,
    eFolder_DatabasePlugins = 20,
    eFolder_DatabasePluginsCache = 21,
    eFolder_ApplicationPlugins = 22,
    eFolder_ApplicationPluginsCache = 23,
    eFolder_Extras = 24,
    eFolder_ExtrasCache = 25,
    eFolder_ApplicationComponents = 30,
    eFolder_ApplicationComponentsCache = 31,
    eFolder_DatabaseComponents = 32,
    eFolder_DatabaseComponentsCache = 33,
    eFolder_ApplicationResources = 34,
    eFolder_ApplicationResourcesNoCreate = 35,
    eFolder_CurrentResources = 36,
    eFolder_PLST = 37,
    eFolder_ApplicationResourcesDirect = 38,
    eFolder_Package = 39,
    eFolder_DatabaseResources = 40,
    eFolder_DatabaseResourcesCache = 41,
    eFolder_StructureSettings = 42,
    eFolder_LanguageBase = 43,
    eFolder_Logs = 44,
    eFolder_ClientCacheRoot = 45,
    eFolder_PHPExecutable = 46,
    eFolder_System7 = 47,
    eFolder_WindowBounds = 48,
    eFolder_GraphTemplates = 49,
    eFolder_InternalUserComponents = 50,
    eFolder_DataSettings = 51,
    eFolder_System8Z = 52,
    eFolder_ResourcesMethods = 53,
    eFolder_TrashMethods = 54,
    eFolder_MobileApps = 55,
    eFolder_SystemLogs = 56,
};

// What the folder lookups need to know of an open database. The opening
// fills one per database; a component names its host, the host names none.
struct St8ZFolderDatabase {
    VRefPtr<VFile> fStructureFile;      // null when the database has none (a remote client's component)
    VRefPtr<VFile> fDataFile;           // null without data file
    VRefPtr<VFolder> fPackageFolder;
    VRefPtr<VFolder> fResourcesFolder;
    VRefPtr<V8ZProject> fProject;       // projects only
    VString fName;                      // as the database gives it (extension kept)
    const St8ZFolderDatabase* fHost = nullptr;   // the host database of a component
    bool fIsDialog = false;             // the built-in dialog database
    bool fOpenedForPlugin = false;      // the dialog database opened for a plug-in
    bool fIsRemote = false;             // the host database is a remote client's
    bool fDataWritable = true;          // the data file was opened in its writable mode
    bool fAllowUserSettings = false;    // the settings allow user settings files

    bool IsProject() const { return fProject.Get() != nullptr; }
    bool IsStandAlone() const { return !fIsRemote; }
    const St8ZFolderDatabase& Host() const { return fHost != nullptr ? *fHost : *this; }
    // The database's name without its structure extension.
    VString GetNameWithoutExtension() const;
};

// The application database that lookups fall back on (the host); null while
// none is open. Not retained.
const St8ZFolderDatabase* Get8ZApplicationFolderDatabase();
void Set8ZApplicationFolderDatabase(const St8ZFolderDatabase* inDatabase);

// The folder of a kind (retained for the caller), only ever when it exists
// on disk: with inCreate a missing one is created with its parents (errors
// silenced), without it a missing one gives null.
VFolder* Retain8ZFolder(Kind8ZFolder inKind, bool inCreate, const St8ZFolderDatabase* inDatabase);
// Its full path (POSIX when asked, else native, which is POSIX here); empty
// when there is none.
void Get8ZFolderPath(const St8ZFolderDatabase* inDatabase, VString& outPath, Kind8ZFolder inKind, bool inCreate,
                     bool inPosix);
// The cache kind mirroring a server folder kind, -1 for none.
int32_t GetCacheFolderKind(int32_t inKind);
// The language's request for a folder path; outFileSystem (may be null)
// gets "PACKAGE", "RESOURCES", "LOGS" or "DATA" when the path lies in the
// database's file system of that name.
void Get8ZFolderPathFromLanguageSelector(const St8ZFolderDatabase* inDatabase, VString& outPath, int32_t inSelector,
                                         bool inCreate, VString* outFileSystem);
// The language's request for a file path (kinds 1 to 20); false for an
// unknown kind. A file not found leaves the path empty.
bool Get8ZFile(const St8ZFolderDatabase* inDatabase, int32_t inKind, VString& outPath, uint64_t& outError,
               VString* outFileSystem);

// The backup files of the host database for Get8ZFile: kind 1 the backup
// settings file in force, kind 2 the last backup archive (its error code
// in outError, the path set only without error). Installed by the backup
// services; without them both stay empty.
using V8ZBackupFileGetter = void (*)(int32_t inKind, VString& outPath, uint64_t& outError);
void SetBackupFileGetter(V8ZBackupFileGetter inGetter);

// The settings folders beside the structure (package) and the data file.
VFilePath GetStructureSettingsPath(const St8ZFolderDatabase* inDatabase);
VFilePath GetDataSettingsPath(const VFilePath& inDataFilePath, const St8ZFolderDatabase* inDatabase);

// Prepares the local cache folder of a remote client: 0, -1 (no root, or a
// named cache folder) or the error of a creation or clearing.
[[nodiscard]] VError PrepareClientVFolder(const VString& inDatabaseName, const VString& inServerPath, bool inClearCache,
                                          bool inHasCacheFolderName, VString& outUUID, VRefPtr<VFolder>& outFolder);

}  // namespace ovak
