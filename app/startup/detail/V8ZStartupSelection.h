// Start-up selection of a single-user built application: the structure kept
// in the bundle's "Database" folder (a packed project, else a compiled
// structure, named after the executable), the data file from the command
// line, the information list or the structure's defaults.
#pragma once

#include <cstdint>

#include "platform/xml/VXmlPrefsFile.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

// What the selection reads, gathered so that it can run on any bundle.
struct VStartupSelectionInputs {
    VFilePath fExecutable;                   // <contents>/bin/<exe>
    const VJSONObject* fOptions = nullptr;   // the start-up options, or none
    const VXmlPrefsFile* fInfoList = nullptr;
    int32_t fLookupMode = 0;
    bool fIsClient = false;
};

// The single-user selection on explicit inputs; false when the bundle holds
// no structure (then nothing is set).
[[nodiscard]] bool GetEngineDataBaseFor(const VStartupSelectionInputs& inInputs, VDatabaseStartupParameters* ioParams);
// The same on the running application's executable, options and lists.
[[nodiscard]] bool GetEngineDataBase(VDatabaseStartupParameters* ioParams);

// Whether the running application's bundle holds its own database
// ("Database/<exe>.8ZZ" or ".8ZC"); the development application holds none.
[[nodiscard]] bool HoldsEmbeddedDatabase();

// The database named on the command line, which the single-user role opens
// instead of the embedded one: the "structure" option (or the first
// positional file), else "project". A database shortcut names none here:
// only its login is taken. Empty when the options name none.
[[nodiscard]] VString GetNamedStartupDatabase(const VJSONObject* inOptions);
// The parameters for that database, with the data file, opening mode and
// user parameter of the options. False, with one line naming the path in
// outMessage, when the path does not exist or names no database.
[[nodiscard]] bool GetNamedDataBase(const VJSONObject* inOptions, VDatabaseStartupParameters* ioParams,
                                    VString& outMessage);

// The database shortcut file (".8ZLink") named among the command line's
// files (the "shortcut" option), read into outLink; true with no link when
// none is named. False, with one line in outMessage, when it cannot be
// read, or when it holds a password (or its digest) and anyone but its
// owner may read it (its mode must give the group and others nothing:
// 0600).
[[nodiscard]] bool GetCommandLineShortcut(const VJSONObject* inOptions, VRefPtr<VDatabaseStartupParameters>& outLink,
                                          VString& outMessage);

// The data path a structure records: for a project, its default data file
// ("Data/data.8ZD" in the package folder) as a full POSIX path; a binary
// structure records none until the engine can read it.
[[nodiscard]] VError GetStructPathToData(const VFile* inStructure, VString& outPathText);
// The identity and version of a structure or data file, with errors
// silenced. A binary file is asked to the engine: the version is the engine
// version that wrote the file (0 when it recorded none), comparable with the
// running engine's; the bag is the structure's own properties ("base_extra",
// none for a data file); the kind comes from that bag, or without one 1 for
// the compiled extension and 3 otherwise. A project or packed project has
// version 0, the kind of its compiled mode, and its catalog's "uuid" and
// "base_extra". Every output is optional; false when the file cannot be read.
[[nodiscard]] bool GetDatabaseFileProperties(const VFile* inFile, VUUID* outUUID, int32_t* outKind,
                                             uint64_t* outVersion, VRefPtr<const VValueBag>* outBag);
// Stored paths are resolved by ResolveStoredRelativPath of the settings
// documents (opening/folders/V8ZSettingsDocuments.h).

// The default data files of a structure: the structure's path with the data
// extension, and "Default Data/Default.8ZD" beside the structure. True, and
// the data file set (not to be created), only when the file exists.
bool GetDefaultDataFileForStructure(const VFile* inStructure, VDatabaseStartupParameters* ioParams);
bool GetProvisionedDefaultDataFileForStructure(const VFile* inStructure, VDatabaseStartupParameters* ioParams);

}   // namespace ovak
