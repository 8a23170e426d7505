// Start-up parameters from a path or an address: a database package folder,
// a structure or project file (with the data file it records), a database
// shortcut, a "file" URL or an "8z" server URL. The client roles, dropped
// files and the language's open command use these rules.
#pragma once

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

}  // namespace ovak
