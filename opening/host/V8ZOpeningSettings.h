// The settings layers of the host database read at opening: the structure
// settings (the project's "Sources/settings.8ZSettings", inside the archive
// for a packed project; the settings resource "DBSt" 0 of a binary
// structure's store), the user settings ("Settings/settings.8ZSettings"
// in the database package, read when the structure allows user settings)
// and the user data-file settings ("Settings/settings.8ZSettings" beside the
// data file, also only when user settings are allowed). Each layer has the
// previous one as parent; the most specific one is the database settings,
// except that a data file lying beside the structure leaves the user
// settings current.
#pragma once

#include "platform/core/IPreferencesDelegate.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase_application;
class VFile;

struct VOpeningSettings {
    VRefPtr<VPreferences> fStructure;   // non-overridden settings
    VRefPtr<VPreferences> fUser;
    VRefPtr<VPreferences> fUserData;
    // Where a user layer is kept when it has no file of the client (a
    // remote client's layers live on the server); null: its own file.
    VRefPtr<IPreferencesDelegate> fUserDelegate;
    VRefPtr<IPreferencesDelegate> fUserDataDelegate;
    // Whether the user data-file layer is the database settings (its data
    // file does not lie beside the structure).
    bool fUserDataCurrent = true;
    // The most specific layer (null before reading).
    VPreferences* GetDatabaseSettings() const;
    // The structure's "allow_user_settings" (false when absent).
    bool AllowsUserSettings() const;
};

// The folder that holds the database package's "Settings" folder: the
// structure file's folder for a packed project or a binary structure, the
// parent of the project folder for a project file.
bool opening_GetPackageFolder(const VFile& inStructure, VFilePath& outFolder);

// Whether a structure file is a binary structure (not a project file nor a
// packed project): its structure settings live in its resources.
bool opening_IsBinaryStructure(const VFilePath& inStructure);

// Reads the structure and user layers. A missing file gives an empty layer;
// a file that cannot be read fails with an error naming the file and the
// database. inDefaults (may be null) is the parent of the structure layer.
// A binary structure's layer is read from inStore (its resource store;
// null: an empty layer); a resource that does not read as settings fails.
[[nodiscard]] bool opening_ReadStructureSettings(const VFile& inStructure, VPreferences* inDefaults,
                                                 const VString& inDatabaseName, VOpeningSettings& ioSettings,
                                                 CPseudoResContainer* inStore = nullptr);
// The settings folders of older databases take the current layout: in the
// package, "Preferences" becomes "Settings" (when there is no "Settings"),
// its "Backup/Backup.xml" becomes "backup.8ZSettings" and its
// "BuildApp/BuildApp.xml" "buildApp.8ZSettings" (the emptied folders go);
// beside the data file, "Preferences" becomes "Settings" too. False, with an
// error naming the path and the database, at the first change that fails
// (an existing target is never replaced).
[[nodiscard]] bool opening_ConvertSettingsFolders(const VFile& inStructure, const VFile* inDataFile,
                                                  const VString& inDatabaseName);

// Whether the data file lies in the folder of the database package (the
// structure file's folder for a binary structure or a packed project).
bool opening_StructureAndDataFilesHaveSameLocation(const VFile* inStructure, const VFile* inDataFile);
// Rebuilds the user data-file layer for the data file: none without a data
// file or when the structure does not allow user settings; current unless
// the data file lies beside the structure.
// A remote client's user layers, read from the server's files through
// remote settings delegates: the user settings (over the structure layer)
// and the user data-file settings (over the user layer, or the structure
// layer without one), both only when the structure allows user settings.
// The data-file layer is current unless the server says its data file lies
// beside the structure. A missing or unreadable server file gives an empty
// layer; nothing is reported.
void opening_ReadRemoteUserSettings(V8ZDatabase_application* inDatabase, VOpeningSettings& ioSettings);
void opening_ReadRemoteUserDataSettings(V8ZDatabase_application* inDatabase, bool inSameLocation,
                                        VOpeningSettings& ioSettings);

[[nodiscard]] bool opening_ReadUserDataSettings(const VFile* inStructure, const VFile* inDataFile,
                                                const VString& inDatabaseName, VOpeningSettings& ioSettings);

}  // namespace ovak
