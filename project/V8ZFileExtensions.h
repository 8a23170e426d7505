// The file-name extensions, document kind identifiers and fixed folder and
// file names of the application's documents. No other code spells one of
// these texts: it compares or builds names through these constants.
// Extensions carry no leading dot; a file name is base + "." + extension.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

// File-name extensions.
extern const VString k8ZPackageExtension;                  // "8zbase": a database package folder
extern const VString k8ZStructureFileExtension;            // "8ZB": interpreted structure file
extern const VString k8ZCompiledStructureFileExtension;    // "8ZC": compiled structure file
extern const VString k8ZPackedProjectExtension;            // "8ZZ": packed project (ZIP)
extern const VString k8ZDataFileExtension;                 // "8ZD": data file
extern const VString k8ZStructureIndexFileExtension;       // "8ZIndy"
extern const VString k8ZDataIndexFileExtension;            // "8ZIndx"
extern const VString k8ZAlternateStructureFileExtension;   // "8ZA"
extern const VString k8ZLibraryPackageExtension;           // "8ZLibrary"
extern const VString k8ZLibraryFileExtension;              // "8QL"
extern const VString k8ZJournalFileExtension;              // "journal"
extern const VString k8ZFormulaFileExtension;              // "8fr"
extern const VString k8ZQueryFileExtension;                // "8df"
extern const VString k8ZLabelFileExtension;                // "8lb"
extern const VString k8ZLinkFileExtension;                 // "8ZLink"
extern const VString k8ZPreferencesExtension;              // "8ZPreferences"
extern const VString k8ZSettingsExtension;                 // "8ZSettings"
extern const VString k8ZProjectExtension;                  // "8ZProject"
extern const VString k8ZFormExtension;                     // "8ZForm"
extern const VString k8ZUserGroupExtension;                // "8UG"
extern const VString k8ZCatalogExtension;                  // "8ZCatalog"
extern const VString k8ZSyncHeaderExtension;               // "8ZSyncHeader"
extern const VString k8ZSyncDataExtension;                 // "8ZSyncData"
extern const VString k8ZMethodExtension;                   // "8zm"

// Document kind identifiers ("kestrune." + tail; the SQL script kind is the
// platform's own identifier).
extern const VString k8ZPackageFileKind;
extern const VString k8ZStructureFileKind;
extern const VString k8ZInterpretedStructureFileKind;
extern const VString k8ZCompiledStructureFileKind;
extern const VString k8ZPackedProjectFileKind;
extern const VString k8ZDataFileKind;
extern const VString k8ZLibraryPackageFileKind;
extern const VString k8ZLibraryFileKind;
extern const VString k8ZJournalFileKind;
extern const VString k8ZMethodFileKind;
extern const VString k8ZMethodKind;
extern const VString k8ZFormMethodFileKind;
extern const VString k8ZFormulaFileKind;
extern const VString k8ZQueryFileKind;
extern const VString k8ZLabelFileKind;
extern const VString k8ZLinkFileKind;
extern const VString k8ZPreferencesFileKind;
extern const VString k8ZImportExportSettingsFileKind;
extern const VString k8ZSettingsFileKind;
extern const VString k8ZSolutionFileKind;
extern const VString k8ZProjectFileKind;
extern const VString k8ZCatalogKind;
extern const VString k8ZFormFileKind;
extern const VString k8ZListFileKind;
// The users and groups exported by the toolbox (password digests inside).
extern const VString k8ZUserGroupFileKind;
extern const VString k8ZSQLScriptKind;

// Fixed folder and file names.
extern const VString k8ZLogFolderName;           // "Logs"
extern const VString k8ZDefaultDataFolderName;   // "Default Data"
extern const VString k8ZDefaultDataFileName;     // "Default"

// Registers the document kinds with their extensions in the file kind
// registry (VFileKind), so that VFile::ConformsTo and the kind of a file by
// its extension know them. Idempotent; any task may call.
void V8ZRegisterDocumentKinds();

}  // namespace ovak
