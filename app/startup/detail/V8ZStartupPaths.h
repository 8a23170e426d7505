// Start-up parameters from a path or an address: a database package folder,
// a structure or project file (with the data file it records), a database
// shortcut, a "file" URL or an "8z" server URL. The client roles, dropped
// files and the language's open command use these rules.
#pragma once

#include <cstdint>
#include <functional>

#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"

namespace ovak {

// The structure inside a package folder ("*.8zbase"), retained, or null.
VFile* RetainStructureFileFromPackageFolder(const VFolder* inFolder);

// A structure with the data file it records (a project's "Data/data.8ZD"),
// the opening mode from its kind. False for a missing structure or one of
// no known kind.
bool GetStartupParametersForStructureFileWithDefaultDataFileInDefaultMode(VFile* inStructure,
                                                                          VDatabaseStartupParameters* ioParams);

// A file or package folder path: a shortcut file is loaded, a structure or
// project gives its parameters; a missing file is reported through the log
// of intercepted dialogs. False when nothing can be opened from it.
bool GetStartupParametersForFilePath(const VFilePath& inPath, VDatabaseStartupParameters* ioParams);

// "file:///path" goes through the file-path rules; "8z://[user[:password]@]host[:port]"
// names a server (the host is both its name and address) and a login.
// Other schemes change nothing and fail.
bool GetStartupParametersForURL(const VString& inURL, VDatabaseStartupParameters* ioParams);

// The interactive choices of the application commands. Each asks through
// the system's file dialogs (VLanguagePaths.h): headless, or without a
// dialog runner, the dialog is logged and answered cancelled, so every
// choice fails and nothing changes.
enum DatabaseDialogChoice : int32_t {
    kDatabaseDialog_New = 1,
    kDatabaseDialog_Open = 2,
};
// Where a new project goes: a save dialog; the chosen folder's
// "Project/<name>.8ZProject" becomes the structure to create, with a data
// file to create. A chosen path that already exists is refused (there is no
// trash to move it to, and it is never deleted).
bool SelectLocationToCreateProject(VDatabaseStartupParameters* ioParams);
// A structure file chosen in an open dialog (retained), or null.
VFile* SelectStructureFile();
// Clears the structure, the data file and their create flags; true only
// when the parameters still name a server.
bool SelectDatabaseAndDataFile(VDatabaseStartupParameters* ioParams, DatabaseDialogChoice inChoice, bool inFlag);
// The same on fresh parameters, restarting the application on them.
bool SelectDatabaseAndDataFileAndRelaunch(DatabaseDialogChoice inChoice);
// File > Open Database...: a project or structure file chosen in the file
// chooser, then the application restarts on it (as a recent database
// opens); false when nothing was chosen or it does not open.
bool SelectDatabaseToOpenAndRelaunch();

// How the application restarts on new parameters (by default its own
// RestartAsynchronously); tests give their own.
using VStartupRestart = std::function<void(VDatabaseStartupParameters*)>;
VStartupRestart GetApplicationRestart();

// A database of the Open Recent menu: through the path rules, then either
// revealed (its folder opened by the shell) or opened by a restart. A
// structure that is no longer there is reported ("Database not found at
// path...") and nothing restarts. False when nothing was opened.
bool OpenRecentDatabasePath(const VFilePath& inPath, bool inReveal, const VStartupRestart& inRestart);
// A file dropped on the application (or an address handed to it): the
// same rules, then a restart on the result. With a database open, an
// object library file or package opens read-only in its window instead.
bool OpenDroppedFilePath(const VFilePath& inPath, const VStartupRestart& inRestart);
bool OpenDroppedURL(const VString& inURL, const VStartupRestart& inRestart);

}   // namespace ovak
