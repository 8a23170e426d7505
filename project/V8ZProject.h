// The project object: the one authority on where each folder and file of a
// project package lives. Callers ask it for a folder or file under an
// accessibility mode and never assemble a project path themselves. Paths go
// through a file-system namespace holding the project's named roots
// ("/PROJECT/...", "/SOURCES/..."); properties of the project file may move
// folders and files, and a path that leaves its root is refused.
#pragma once

#include <cstdint>

#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

enum CheckFileAccessibilityMode : int32_t {
    eCheckNone = 0,     // returned as found, whether or not it exists
    eCheckExists = 1,   // returned only when it exists
    eCheckCreate = 2,   // missing folders (or a file's parent folders) are created
};

// Names of the roots a project registers in its namespace.
namespace V8ZProjectFileSystems {
extern const VString PROJECT;
extern const VString PACKAGE;
extern const VString RESOURCES;
extern const VString SOURCES;
extern const VString TRASH;
extern const VString DATA;
extern const VString LOGS;
}  // namespace V8ZProjectFileSystems

// Optional properties of the project file, each a path text.
namespace V8ZProjectKeys {
extern const VString foldersDefinitionFile;
extern const VString databaseMethodsFolder;
extern const VString settingsFile;
extern const VString structureDefinitionFile;
extern const VString dataFolder;
extern const VString logsFolder;
extern const VString methodsFolder;
extern const VString settingsFolder;
extern const VString formsFolder;
extern const VString tableFormsFolder;
extern const VString triggersFolder;
extern const VString derivedDataFolder;
extern const VString resourcesFolder;
extern const VString userPreferencesFolder;
extern const VString sourcesFolder;
extern const VString trashFolder;
extern const VString listsFile;
extern const VString filtersFile;
extern const VString tipsFile;
extern const VString menusFile;
extern const VString imagesFolder;
}  // namespace V8ZProjectKeys

// Thread rule: the object does not change after creation and looks the disk
// up again at every call; any task may call. Every Retain... result is held
// once for the caller; null means not available under the requested mode.
// Tables are named by their table number (0 for the project's own forms).
class V8ZProject : public VObject, public IRefCountable {
public:
    // The project of a project file ("8ZProject"); null (with an error on
    // the task's stack) when the file is null, missing, of another kind or
    // not a JSON object. Packed projects ("8ZZ") need the archive reader,
    // which is not available yet: they give null with VE_UNIMPLEMENTED. A
    // null namespace makes a new one; a given one is retained and used.
    static V8ZProject* Create(const VFile* inFile, VFileSystemNamespace* inNamespace);
    // A project in memory for an existing folder, without a project file.
    static V8ZProject* Create(const VFolder* inFolder, const VString& inName, VFileSystemNamespace* inNamespace);
    // The package folder of a project file or packed archive; null otherwise.
    static VFolder* RetainPackageFolderFromStructureFile(const VFile* inFile);
    // Writes a new default project; false when the file is null or exists,
    // or a folder or copy fails.
    [[nodiscard]] static bool CreateDefaultProjectFolder(const VFile* inProjectFile, bool inWithSources);

    ~V8ZProject() override;

    bool IsWritable() const { return fProjectFile && !fPacked; }
    bool IsPacked() const { return fPacked; }
    // A project opened from the unpacked copy of a packed project: it is
    // read-only, and what belongs to the user (preferences) lives in the
    // product's user folder, not in the copy that goes at closing. The
    // archive (when given) places what lives beside it: its package is the
    // folder that holds it, as for every other opening of the archive.
    void MarkPacked(const VFile* inArchive = nullptr);
    const VString& GetName() const { return fName; }
    VFolder* GetPackageFolder() const { return fPackageFolder.Get(); }
    VFolder* GetProjectFolder() const { return fProjectFolder.Get(); }
    VFile* GetProjectFile() const { return fProjectFile.Get(); }
    VFileSystemNamespace* GetNamespace() const { return fNamespace.Get(); }
    const VJSONObject* GetDescription() const { return fDescription.Get(); }
    // 0 interpreted only, 1 compiled code only, 2 compiled code and sources.
    int32_t GetCompiledMode() const;

    // Folders.
    VFolder* RetainResourcesFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainDefaultDataFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainLogsFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainTrashFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainDerivedDataFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainMethodsFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainTrashedMethodsFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainDatabaseMethodsFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainTriggersFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainFormsFolder(int16_t inTable, CheckFileAccessibilityMode inMode, bool inTrashed = false) const;
    VFolder* RetainSettingsDataFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainImagesFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainCompiledCodeFolder(CheckFileAccessibilityMode inMode) const;
    VFolder* RetainUserPreferencesFolder(CheckFileAccessibilityMode inMode) const;

    // Files of the sources, data and package.
    VFile* RetainSettingsFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainCatalogFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainFoldersDefinitionFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainListsFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainFiltersFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainTipsFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainMenusFile(CheckFileAccessibilityMode inMode) const;
    // Machine type 1 "_windows", 2 "_mac", any other none.
    VFile* RetainStyleSheetsFile(int32_t inMachineType, CheckFileAccessibilityMode inMode) const;
    VFile* RetainBuildSettingsFile(CheckFileAccessibilityMode inMode) const;
    // The users and groups file: the one of the data settings folder, else
    // the one of the package settings folder; with inCreate an empty file is
    // made when none exists. *outFromPackageSettings tells which was given.
    // A packed project's copy holds neither: its data settings folder is
    // "Settings" beside inDataFile (the open data file), its package
    // settings folder "Settings" beside the archive; with inCreate the file
    // beside the data file is given (made when missing), so that what is
    // written never goes into the archive's folder (a bundle, maybe
    // read-only). Every opening asks here, local or served, so that both
    // find the same file.
    VFile* RetainDirectoryFile(bool inCreate, bool* outFromPackageSettings = nullptr,
                               const VFile* inDataFile = nullptr) const;
    VFile* RetainDefaultDataFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainMethodAttributesFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainFormAttributesFile(int16_t inTable, CheckFileAccessibilityMode inMode) const;
    VFile* RetainWebServicesProtosFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainCompiledMapFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainCompiledCodeFile(OsType inKind, int32_t inIndex, CheckFileAccessibilityMode inMode) const;

    // Files of the user preferences folder.
    VFile* RetainUserPreferencesFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainFormWindowPositionsFile() const;
    VFile* RetainMethodPreferencesFile() const;
    VFile* RetainMethodWindowPositionsFile() const;
    VFile* RetainDebuggerWatchesFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainBreakpointsFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainCatchesFile(CheckFileAccessibilityMode inMode) const;
    VFile* RetainRecentTablesFile(CheckFileAccessibilityMode inMode) const;

    // Code and form files.
    VFile* RetainFileFromProjectMethodName(const VString& inName, CheckFileAccessibilityMode inMode,
                                           bool inTrashed = false) const;
    // Index 1 to 18; null for any other.
    VFile* RetainFileFromDatabaseMethodIndex(int32_t inIndex, CheckFileAccessibilityMode inMode) const;
    VFile* RetainTriggerMethodFile(int16_t inTable, CheckFileAccessibilityMode inMode) const;
    VFolder* RetainFormFolder(int16_t inTable, const VString& inFormName, CheckFileAccessibilityMode inMode,
                              bool inTrashed = false) const;
    VFile* RetainFormFile(int16_t inTable, const VString& inFormName, CheckFileAccessibilityMode inMode,
                          bool inTrashed = false) const;
    // "method.8zm" of the form folder (created when missing); outName gets
    // the file name.
    VFile* RetainFileForNewFormMethod(int16_t inTable, const VString& inFormName, VString& outName) const;
    static VString GetProjectMethodFileName(const VString& inName);
    // A path relative to the form folder: "ObjectMethods/<encoded>.8zm".
    static VString GetFormObjectMethodFileName(const VString& inObjectName);

    // Apply a mode in place: a failing object is released and set to null.
    static void CheckFolderAccessible(VFolder*& ioFolder, CheckFileAccessibilityMode inMode);
    static void CheckFileAccessible(VFile*& ioFile, CheckFileAccessibilityMode inMode);

private:
    V8ZProject() = default;
    [[nodiscard]] bool _RegisterRoots();
    VFolder* _RetainRoot(const VString& inRoot) const;
    VFolder* _RetainFolderProperty(const VString& inProperty, const VString& inRoot, const VString& inDefaultName,
                                   CheckFileAccessibilityMode inMode) const;
    VFile* _RetainFileProperty(const VString& inProperty, const VString& inRoot, const VString& inDefaultName,
                               CheckFileAccessibilityMode inMode) const;
    VFile* _RetainFileIn(VFolder* inFolder, const VString& inName, CheckFileAccessibilityMode inMode) const;
    VFolder* _RetainTableFormsFolder(int16_t inTable, bool inTrashed) const;   // unchecked
    VFolder* _RetainPackageSettingsFolder(CheckFileAccessibilityMode inMode) const;
    VFile* _RetainPackedDirectoryFile(bool inCreate, bool* outFromPackageSettings, const VFile* inDataFile) const;

    VRefPtr<VFolder> fPackageFolder;
    VRefPtr<VFolder> fProjectFolder;
    VRefPtr<VFile> fProjectFile;
    VRefPtr<VJSONObject> fDescription;
    VRefPtr<VFileSystemNamespace> fNamespace;
    VString fName;
    bool fPacked = false;
    // The folder that holds a packed project's archive; null when unknown.
    VRefPtr<VFolder> fArchiveFolder;
    VString fSettingsFolderName{"Settings"};
};

}  // namespace ovak
