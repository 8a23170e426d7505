// The project object: building it from a project file, registering its
// named roots, and every folder and file of the package under an
// accessibility mode. Accessors push no error: a missing root, a property
// that cannot be resolved (or leaves its root) and a failed creation all
// give null, and the caller reports the failure in its own terms.
#include "project/V8ZProject.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProductFolders.h"
#include "project/VFileNameEncoding.h"
#include "project/VMethodPath.h"
#include "platform/core/VError.h"
#include "platform/core/VFileError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VTime.h"

namespace ovak {

namespace V8ZProjectFileSystems {
// _RegisterRoots registers the roots under these names and _RetainRoot finds them by the same
// ones. They also serve as the first part of absolute paths, as in "/PROJECT/Sources".
const VString PROJECT("PROJECT");
const VString PACKAGE("PACKAGE");
const VString RESOURCES("RESOURCES");
const VString SOURCES("SOURCES");
const VString TRASH("TRASH");
const VString DATA("DATA");
const VString LOGS("LOGS");
}  // namespace V8ZProjectFileSystems

namespace V8ZProjectKeys {
// Property names looked up in the JSON object of the project file. They are part of the file
// format: after a rename, the value in an existing file would go unseen and the default would
// apply.
const VString foldersDefinitionFile("foldersDefinitionFile");
const VString databaseMethodsFolder("databaseMethodsFolder");
const VString settingsFile("settingsFile");
const VString structureDefinitionFile("structureDefinitionFile");
const VString dataFolder("dataFolder");
const VString logsFolder("logsFolder");
const VString methodsFolder("methodsFolder");
const VString settingsFolder("settingsFolder");
const VString formsFolder("formsFolder");
const VString tableFormsFolder("tableFormsFolder");
const VString triggersFolder("triggersFolder");
const VString derivedDataFolder("derivedDataFolder");
const VString resourcesFolder("resourcesFolder");
const VString userPreferencesFolder("userPreferencesFolder");
const VString sourcesFolder("sourcesFolder");
const VString trashFolder("trashFolder");
const VString listsFile("listsFile");
const VString filtersFile("filtersFile");
const VString tipsFile("tipsFile");
const VString menusFile("menusFile");
const VString imagesFolder("imagesFolder");
}  // namespace V8ZProjectKeys

namespace {

namespace FS = V8ZProjectFileSystems;
namespace PK = V8ZProjectKeys;

// The extension comes without its dot, which is added here.
VString sv8zJoin(const char* inBase, const VString& inExtension)
{
    VString name(inBase);
    name.AppendUniChar('.');
    name.AppendString(inExtension);
    return name;
}

// Gives the folder name of a table's forms and attributes: table 12 is "12".
VString sv8zDecimal(int64_t inValue)
{
    VString text;
    text.AppendLong8(inValue);
    return text;
}

// The name must be longer than the suffix, so a folder named only by the dot and the extension
// does not count.
bool sv8zFolderHasExtension(const VFolder& inFolder, const VString& inExtension)
{
    VString name;
    inFolder.GetName(name);
    VString suffix(".");
    suffix.AppendString(inExtension);
    return name.GetLength() > suffix.GetLength() && name.EndsWith(suffix, false);
}

// The name of the user logged into the system.
VString sv8zLoginUserName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r puts the strings of the entry in this buffer, and pw_name points into it; the
    // name must be copied into a VString before the buffer goes away.
    std::vector<char> buffer(16384);
    // An unknown user is reported as success with a null result, so both have to be tested. Any
    // failure falls through to the environment.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return VString(found->pw_name);
    if (const char* user = std::getenv("USER"))
        return VString(user);
    // Keeps the name from being empty, since it ends up in the name of the preferences folder.
    return VString("user");
}

// Copies one resource of the application onto a target, with fresh times.
// True when the resource is missing (nothing to copy) or copied.
bool sv8zCopyResource(const VString& inResourceName, const VFilePath& inTarget, bool* outCopied)
{
    *outCopied = false;
    // The two outcomes that give true are told apart by outCopied: false means there was no
    // resource and the target was not written, so the caller may supply its own content.
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return true;
    VFile source(VFilePath(resources, inResourceName));
    if (!source.Exists())
        return true;
    // The one case that gives false: the resource exists but could not be copied.
    if (source.CopyTo(inTarget) != VE_OK)
        return false;
    VFile target(inTarget);
    // The same stamp is used for both times. A failure to set them is ignored, and the copy still
    // counts as done.
    int64_t now = VTime::Now().GetStamp();
    (void)target.SetTimeAttributes(now, now);
    *outCopied = true;
    return true;
}

}  // namespace

V8ZProject::~V8ZProject() = default;

// Works on the caller's own pointer: when the check fails the reference is released and the
// pointer set to null, so the caller can return it as it stands. With eCheckNone the folder passes
// without any test, even for validity.
void V8ZProject::CheckFolderAccessible(VFolder*& ioFolder, CheckFileAccessibilityMode inMode)
{
    if (ioFolder == nullptr)
        return;
    bool ok = true;
    if (inMode == eCheckExists)
        ok = ioFolder->Exists();
    else if (inMode == eCheckCreate)
        ok = ioFolder->IsValid() && (ioFolder->Exists() || ioFolder->CreateRecursive() == VE_OK);
    if (!ok) {
        ioFolder->Release();
        ioFolder = nullptr;
    }
}

// Same contract as CheckFolderAccessible, but eCheckCreate creates only the parent folder. The
// file returned may therefore not exist yet; creating it is up to the caller.
void V8ZProject::CheckFileAccessible(VFile*& ioFile, CheckFileAccessibilityMode inMode)
{
    if (ioFile == nullptr)
        return;
    bool ok = true;
    if (inMode == eCheckExists) {
        ok = ioFile->Exists();
    } else if (inMode == eCheckCreate) {
        VRefPtr<VFolder> parent = AdoptRef(ioFile->RetainParentFolder());
        // Validity is tested first so that no folder is created for a path that cannot be used.
        ok = ioFile->IsValid() && parent && (parent->Exists() || parent->CreateRecursive() == VE_OK);
    }
    if (!ok) {
        ioFile->Release();
        ioFile = nullptr;
    }
}

// Finds the package from the place of the project file alone, without reading it. /w/Shop/Project/
// holding the project file gives /w/Shop, by the folder name "Project"; /w/Shop/Src/ gives
// /w/Shop/Src, unless Shop carries the package extension.
VFolder* V8ZProject::RetainPackageFolderFromStructureFile(const VFile* inFile)
{
    if (inFile == nullptr || !inFile->IsValid())
        return nullptr;
    VRefPtr<VFolder> parent = AdoptRef(inFile->RetainParentFolder());
    if (!parent)
        return nullptr;
    // A packed project is a single file, so the folder that holds it is the package.
    if (inFile->MatchExtension(k8ZPackedProjectExtension))
        return parent.Forget();
    if (!inFile->MatchExtension(k8ZProjectExtension))
        return nullptr;
    VRefPtr<VFolder> grandParent = AdoptRef(parent->RetainParentFolder());
    // There is nothing above the parent, so the parent serves as the package.
    if (!grandParent)
        return parent.Forget();
    // Tested before the name "Project", so a package folder is recognised whatever its inner
    // folder is called.
    if (grandParent->Exists() && sv8zFolderHasExtension(*grandParent, k8ZPackageExtension))
        return grandParent.Forget();
    VString name;
    parent->GetName(name);
    if (name.EqualToString(VString("Project"), false))
        return grandParent.Forget();
    // Flat layout: the package and the project folder are the same.
    return parent.Forget();
}

// Checks the file from the cheapest test to the costliest, then fills the object and registers its
// roots last. The caller owns the project returned. A given namespace is shared; without one the
// project gets its own.
V8ZProject* V8ZProject::Create(const VFile* inFile, VFileSystemNamespace* inNamespace)
{
    if (inFile == nullptr) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    if (!inFile->Exists()) {
        vThrowFileError(inFile->GetPath(), VE_FILE_NOT_FOUND);
        return nullptr;
    }
    if (inFile->MatchExtension(k8ZPackedProjectExtension)) {
        // Packed projects are read through the archive reader, not built yet.
        vThrowFileError(inFile->GetPath(), VE_UNIMPLEMENTED);
        return nullptr;
    }
    if (!inFile->MatchExtension(k8ZProjectExtension)) {
        vThrowFileError(inFile->GetPath(), VE_INVALID_PARAMETER);
        return nullptr;
    }
    VString text;
    if (inFile->GetContentAsString(text) != VE_OK)
        return nullptr;
    VJSONValue description;
    if (VJSONImporter::ParseString(text, description) != VE_OK)
        return nullptr;
    // Valid JSON may also be an array or a plain value. The accessors query fDescription without a
    // null test, so only an object may pass.
    if (!description.IsObject()) {
        vThrowError(VE_JSON_SYNTAX, VString("a project file must hold a JSON object"));
        return nullptr;
    }

    // Held by a smart pointer from the start, so each early return below releases the half-built
    // project.
    VRefPtr<V8ZProject> project = AdoptRef(new V8ZProject);
    // The folders, the description and the namespace must all be set before _RegisterRoots, which
    // uses them without testing them.
    project->fPackageFolder = AdoptRef(RetainPackageFolderFromStructureFile(inFile));
    project->fProjectFolder = AdoptRef(inFile->RetainParentFolder());
    // A new VFile on the same path, so the project does not depend on the lifetime of the caller's
    // object.
    project->fProjectFile = AdoptRef(new VFile(inFile->GetPath()));
    project->fDescription = description.GetObject();
    inFile->GetNameWithoutExtension(project->fName);
    // The caller's namespace is retained, since the caller keeps its own reference; the new one is
    // adopted, since its first reference already belongs to this code.
    project->fNamespace = inNamespace != nullptr ? VRefPtr<VFileSystemNamespace>(inNamespace)
                                                 : AdoptRef(new VFileSystemNamespace);
    // The order matters: _RegisterRoots dereferences both folders, so they are tested before it
    // runs.
    if (!project->fPackageFolder || !project->fProjectFolder || !project->_RegisterRoots())
        return nullptr;
    return project.Forget();
}

// Builds a project without a project file: fProjectFile is not set here. The empty description
// makes every property absent, so /w/Shop gets /w/Shop/Sources, /w/Shop/Resources and the other
// default folders.
V8ZProject* V8ZProject::Create(const VFolder* inFolder, const VString& inName, VFileSystemNamespace* inNamespace)
{
    if (inFolder == nullptr || !inFolder->Exists())
        return nullptr;
    VRefPtr<V8ZProject> project = AdoptRef(new V8ZProject);
    project->fPackageFolder = AdoptRef(new VFolder(inFolder->GetPath()));
    // Both members share one folder object, as in the flat layout.
    project->fProjectFolder = project->fPackageFolder;
    project->fDescription = AdoptRef(new VJSONObject);
    project->fName = inName;
    project->fNamespace = inNamespace != nullptr ? VRefPtr<VFileSystemNamespace>(inNamespace)
                                                 : AdoptRef(new VFileSystemNamespace);
    if (!project->_RegisterRoots())
        return nullptr;
    return project.Forget();
}

// Registers PROJECT and PACKAGE, which are required, then the five roots that a property may move.
// Failure of one of those five does not fail the project: the root stays unregistered and the
// accessors that depend on it give null.
bool V8ZProject::_RegisterRoots()
{
    StErrorDrop quiet;
    auto registerRoot = [this](const VString& inName, const VFilePath& inRoot, EFSAccessRights inRights) {
        // A name already in the namespace counts as success and keeps its root. In a shared
        // namespace, what was registered first wins.
        VRefPtr<VFileSystem> held = AdoptRef(fNamespace->RetainFileSystem(inName, false));
        if (held)
            return true;
        VRefPtr<VFileSystem> fs = AdoptRef(VFileSystem::Create(inName, inRoot, inRights));
        return fs && fNamespace->RegisterFileSystem(fs.Get());
    };
    if (!registerRoot(FS::PROJECT, fProjectFolder->GetPath(), fPacked ? eFSAccess_ReadOnly : eFSAccess_ReadWrite))
        return false;
    if (!registerRoot(FS::PACKAGE, fPackageFolder->GetPath(), eFSAccess_ReadWrite))
        return false;

    // Holds references to the constants and plain pointers to folders owned by the project, so an
    // entry must not outlive this function.
    struct MovableRoot {
        const VString& fName;
        const VString& fProperty;
        VFolder* fDefaultParent;
        const char* fDefaultName;
    };
    // In this order: a property may only name roots registered before its own.
    const MovableRoot roots[] = {
        {FS::RESOURCES, PK::resourcesFolder, fPackageFolder.Get(), "Resources"},
        {FS::SOURCES, PK::sourcesFolder, fProjectFolder.Get(), "Sources"},
        {FS::TRASH, PK::trashFolder, fProjectFolder.Get(), "Trash"},
        {FS::DATA, PK::dataFolder, fPackageFolder.Get(), "Data"},
        {FS::LOGS, PK::logsFolder, fPackageFolder.Get(), "Logs"},
    };
    for (const MovableRoot& root : roots) {
        VRefPtr<VFileSystem> held = AdoptRef(fNamespace->RetainFileSystem(root.fName, false));
        // For a root already present in a shared namespace the property is not even read.
        if (held)
            continue;
        VJSONValue value;
        // An undefined value counts as absent and takes the default. A value that is present but
        // is not a string does not: it leaves the root unregistered below.
        bool present = fDescription->GetProperty(root.fProperty, value) && !value.IsUndefined();
        VFilePath rootPath;
        if (!present) {
            // Only a path is computed. The folder need not exist, since the accessors check or
            // create it by their mode.
            rootPath = VFolder(*root.fDefaultParent, VString(root.fDefaultName)).GetPath();
        } else {
            const VString* text = value.GetStringPtr();
            if (text == nullptr || text->IsEmpty())
                continue;   // left unregistered: its accessors give null
            VString absolute = *text;
            // A relative text is taken from the project folder: "../Data" becomes
            // "/PROJECT/../Data". A text with a leading slash is kept, and its first part is then
            // the name of a root. Reading the first character relies on the test for an empty text
            // above.
            if (absolute[0] != '/') {
                absolute = VString("/");
                absolute.AppendString(FS::PROJECT);
                absolute.AppendUniChar('/');
                absolute.AppendString(*text);
            }
            // No base folder is needed, the path being absolute by now.
            VRefPtr<VFolder> folder = AdoptRef(fNamespace->RetainFolder(absolute, nullptr, FSN_LookInParents));
            if (!folder)
                continue;
            rootPath = folder->GetPath();
        }
        (void)registerRoot(root.fName, rootPath, eFSAccess_ReadWrite);
    }
    return true;
}

// Gives the caller a reference to the root's folder, or null when the root was not registered.
VFolder* V8ZProject::_RetainRoot(const VString& inRoot) const
{
    VRefPtr<VFileSystem> fs = AdoptRef(fNamespace->RetainFileSystem(inRoot, true));
    return fs ? fs->RetainRootFolder() : nullptr;
}

// Common path of the folder accessors. A property present in the description wins; otherwise the
// folder is inDefaultName under inRoot. An empty inProperty skips the lookup, and an empty
// inDefaultName stands for the root itself. The mode is applied last, in both cases.
VFolder* V8ZProject::_RetainFolderProperty(const VString& inProperty, const VString& inRoot,
                                           const VString& inDefaultName, CheckFileAccessibilityMode inMode) const
{
    StErrorDrop quiet;
    VFolder* folder = nullptr;
    VJSONValue value;
    bool present = !inProperty.IsEmpty() && fDescription->GetProperty(inProperty, value) && !value.IsUndefined();
    if (present) {
        const VString* text = value.GetStringPtr();
        // A property that is present but not a string gives null rather than the default, so a bad
        // project file does not silently lead to another folder.
        if (text == nullptr)
            return nullptr;
        // A relative property starts at the project folder and not at inRoot. With methodsFolder
        // set to "Code" the result is Code in the project folder, while the default is Methods in
        // SOURCES.
        folder = fNamespace->RetainFolder(*text, fProjectFolder.Get(), FSN_LookInParents | FSN_AllowRelative);
    } else {
        VRefPtr<VFolder> root = AdoptRef(_RetainRoot(inRoot));
        if (!root)
            return nullptr;
        // Both branches yield one reference owned by this function: Forget passes on the one held
        // by root, and new brings its own.
        folder = inDefaultName.IsEmpty() ? root.Forget() : new VFolder(*root, inDefaultName);
    }
    // The folder may be null here when the property could not be resolved; the check accepts that.
    CheckFolderAccessible(folder, inMode);
    return folder;
}

// The counterpart of _RetainFolderProperty for files, with the same order of choice. An empty
// inDefaultName has no special meaning here, so callers must pass a real name.
VFile* V8ZProject::_RetainFileProperty(const VString& inProperty, const VString& inRoot, const VString& inDefaultName,
                                       CheckFileAccessibilityMode inMode) const
{
    StErrorDrop quiet;
    VFile* file = nullptr;
    VJSONValue value;
    bool present = !inProperty.IsEmpty() && fDescription->GetProperty(inProperty, value) && !value.IsUndefined();
    if (present) {
        const VString* text = value.GetStringPtr();
        if (text == nullptr)
            return nullptr;
        file = fNamespace->RetainFile(*text, fProjectFolder.Get(), FSN_LookInParents | FSN_AllowRelative);
    } else {
        VRefPtr<VFolder> root = AdoptRef(_RetainRoot(inRoot));
        if (!root)
            return nullptr;
        file = new VFile(*root, inDefaultName);
    }
    CheckFileAccessible(file, inMode);
    return file;
}

// Accepts a null folder, so callers can pass on the result of a folder accessor without testing
// it: a folder that could not be had simply gives a null file.
VFile* V8ZProject::_RetainFileIn(VFolder* inFolder, const VString& inName, CheckFileAccessibilityMode inMode) const
{
    if (inFolder == nullptr || inName.IsEmpty())
        return nullptr;
    StErrorDrop quiet;
    VFile* file = new VFile(*inFolder, inName);
    CheckFileAccessible(file, inMode);
    return file;
}

// Folders ---------------------------------------------------------------

VFolder* V8ZProject::RetainResourcesFolder(CheckFileAccessibilityMode inMode) const
{
    // No property name is passed, because resourcesFolder was already applied when the root was
    // registered. The empty default name returns the root itself. The data, logs and trash
    // accessors work the same way.
    return _RetainFolderProperty(VString(), FS::RESOURCES, VString(), inMode);
}

VFolder* V8ZProject::RetainDefaultDataFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(VString(), FS::DATA, VString(), inMode);
}

VFolder* V8ZProject::RetainLogsFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(VString(), FS::LOGS, VString(), inMode);
}

VFolder* V8ZProject::RetainTrashFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(VString(), FS::TRASH, VString(), inMode);
}

// Unlike the movable roots, this property is resolved again on each call, since no root is
// registered for it.
VFolder* V8ZProject::RetainDerivedDataFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::derivedDataFolder, FS::PROJECT, VString("DerivedData"), inMode);
}

VFolder* V8ZProject::RetainMethodsFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::methodsFolder, FS::SOURCES, VString("Methods"), inMode);
}

VFolder* V8ZProject::RetainTrashedMethodsFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::methodsFolder, FS::TRASH, VString("Methods"), inMode);
}

VFolder* V8ZProject::RetainDatabaseMethodsFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::databaseMethodsFolder, FS::SOURCES, VString("DatabaseMethods"), inMode);
}

VFolder* V8ZProject::RetainTriggersFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::triggersFolder, FS::SOURCES, VString("Triggers"), inMode);
}

// Gives the one folder shared by all tables, unchecked; the caller appends the table's number.
VFolder* V8ZProject::_RetainTableFormsFolder(int16_t inTable, bool inTrashed) const
{
    (void)inTable;
    return _RetainFolderProperty(PK::tableFormsFolder, inTrashed ? FS::TRASH : FS::SOURCES, VString("TableForms"),
                                 eCheckNone);
}

// Table 0 stands for the project's own forms, directly in Forms. Table 12 gives TableForms/12, and
// a negative number gives null.
VFolder* V8ZProject::RetainFormsFolder(int16_t inTable, CheckFileAccessibilityMode inMode, bool inTrashed) const
{
    if (inTable == 0)
        return _RetainFolderProperty(PK::formsFolder, inTrashed ? FS::TRASH : FS::SOURCES, VString("Forms"), inMode);
    if (inTable < 0)
        return nullptr;
    VRefPtr<VFolder> tableForms = AdoptRef(_RetainTableFormsFolder(inTable, inTrashed));
    if (!tableForms)
        return nullptr;
    StErrorDrop quiet;
    VFolder* folder = new VFolder(*tableForms, sv8zDecimal(inTable));
    // The parent was taken unchecked; with eCheckCreate the recursive creation makes it together
    // with the table's folder.
    CheckFolderAccessible(folder, inMode);
    return folder;
}

VFolder* V8ZProject::RetainSettingsDataFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::settingsFolder, FS::DATA, fSettingsFolderName, inMode);
}

VFolder* V8ZProject::_RetainPackageSettingsFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::settingsFolder, FS::PACKAGE, fSettingsFolderName, inMode);
}

VFolder* V8ZProject::RetainImagesFolder(CheckFileAccessibilityMode inMode) const
{
    return _RetainFolderProperty(PK::imagesFolder, FS::RESOURCES, VString("Images"), inMode);
}

// The derived data folder is taken unchecked, so the mode applies to the final folder;
// eCheckCreate creates both levels.
VFolder* V8ZProject::RetainCompiledCodeFolder(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> derived = AdoptRef(RetainDerivedDataFolder(eCheckNone));
    if (!derived)
        return nullptr;
    StErrorDrop quiet;
    VFolder* folder = new VFolder(*derived, VString("CompiledCode"));
    CheckFolderAccessible(folder, inMode);
    return folder;
}

// A packed project keeps its preferences in the user's product folder, under the project's name.
// Any other project keeps them with the package, in a folder that carries the user's name, so that
// several users can share one project.
VFolder* V8ZProject::RetainUserPreferencesFolder(CheckFileAccessibilityMode inMode) const
{
    StErrorDrop quiet;
    VFolder* folder = nullptr;
    if (fPacked) {
        // Only eCheckExists leaves the user's product folder uncreated. A call with eCheckNone may
        // create that folder, though not the project's folder in it.
        VRefPtr<VFolder> user =
            AdoptRef(RetainProductSystemFolder(kProductFolder_User, inMode != eCheckExists));
        if (!user)
            return nullptr;
        folder = new VFolder(*user, fName);
    } else {
        // A login name may hold characters that are reserved in file names, so it is encoded on
        // both paths below.
        VString user = sv8zLoginUserName();
        VJSONValue value;
        bool present = fDescription->GetProperty(PK::userPreferencesFolder, value) && !value.IsUndefined();
        if (present) {
            const VString* text = value.GetStringPtr();
            if (text == nullptr)
                return nullptr;
            VString path = *text;
            // The name is appended with no separator, so the property acts as a prefix: "prefs/"
            // gives one subfolder per user, "prefs." gives names such as "prefs.guest".
            path.AppendString(EncodeReservedFileCharacters(user));
            // The base is the package folder here, while _RetainFolderProperty resolves relative
            // texts from the project folder.
            folder = fNamespace->RetainFolder(path, fPackageFolder.Get(), FSN_LookInParents | FSN_AllowRelative);
        } else {
            VString name("userPreferences.");
            name.AppendString(EncodeReservedFileCharacters(user));
            folder = new VFolder(*fPackageFolder, name);
        }
    }
    CheckFolderAccessible(folder, inMode);
    return folder;
}

// Files -----------------------------------------------------------------

VFile* V8ZProject::RetainSettingsFile(CheckFileAccessibilityMode inMode) const
{
    // The property names the whole file, not just its folder. The accessors below follow the same
    // pattern, each with its own property and a default name in SOURCES.
    return _RetainFileProperty(PK::settingsFile, FS::SOURCES, sv8zJoin("settings", k8ZSettingsExtension), inMode);
}

VFile* V8ZProject::RetainCatalogFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(PK::structureDefinitionFile, FS::SOURCES, sv8zJoin("catalog", k8ZCatalogExtension),
                               inMode);
}

VFile* V8ZProject::RetainFoldersDefinitionFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(PK::foldersDefinitionFile, FS::SOURCES, VString("folders.json"), inMode);
}

VFile* V8ZProject::RetainListsFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(PK::listsFile, FS::SOURCES, VString("lists.json"), inMode);
}

VFile* V8ZProject::RetainFiltersFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(PK::filtersFile, FS::SOURCES, VString("filters.json"), inMode);
}

VFile* V8ZProject::RetainTipsFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(PK::tipsFile, FS::SOURCES, VString("tips.json"), inMode);
}

VFile* V8ZProject::RetainMenusFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(PK::menusFile, FS::SOURCES, VString("menus.json"), inMode);
}

// The type selects a suffix: 1 gives styleSheets_windows.css, 2 gives styleSheets_mac.css and any
// other number the common styleSheets.css. No property can move these files.
VFile* V8ZProject::RetainStyleSheetsFile(int32_t inMachineType, CheckFileAccessibilityMode inMode) const
{
    VString name("styleSheets");
    if (inMachineType == 1)
        name.AppendCString("_windows");
    else if (inMachineType == 2)
        name.AppendCString("_mac");
    name.AppendCString(".css");
    return _RetainFileProperty(VString(), FS::SOURCES, name, inMode);
}

VFile* V8ZProject::RetainBuildSettingsFile(CheckFileAccessibilityMode inMode) const
{
    // The mode is applied to the folder as well, so with eCheckExists a missing settings folder
    // already gives null.
    VRefPtr<VFolder> settings = AdoptRef(_RetainPackageSettingsFolder(inMode));
    return _RetainFileIn(settings.Get(), sv8zJoin("buildApp", k8ZSettingsExtension), inMode);
}

// Switches RetainUserPreferencesFolder and RetainDirectoryFile to their packed behaviour. Without
// an archive the flag is still set, and fArchiveFolder keeps the value it had.
void V8ZProject::MarkPacked(const VFile* inArchive)
{
    fPacked = true;
    if (inArchive != nullptr)
        fArchiveFolder = AdoptRef(inArchive->RetainParentFolder());
}

// Chooses between the settings folder beside the data file and the one beside the archive. Reading
// takes the first that holds directory.json; creating goes beside the data file whenever one is
// given, and beside the archive only without it.
VFile* V8ZProject::_RetainPackedDirectoryFile(bool inCreate, bool* outFromPackageSettings,
                                              const VFile* inDataFile) const
{
    StErrorDrop quiet;
    const VString name("directory.json");
    // Without a data file, or without its parent folder, dataSettings stays null and only the
    // archive's folder is left.
    VRefPtr<VFolder> dataFolder = inDataFile != nullptr ? AdoptRef(inDataFile->RetainParentFolder()) : nullptr;
    VRefPtr<VFolder> dataSettings = dataFolder ? AdoptRef(new VFolder(*dataFolder, fSettingsFolderName)) : nullptr;
    VRefPtr<VFolder> packageSettings =
        fArchiveFolder ? AdoptRef(new VFolder(*fArchiveFolder, fSettingsFolderName)) : nullptr;
    VRefPtr<VFile> file;
    bool fromPackage = false;
    if (inCreate) {
        // What is written goes beside the data file, which is read first:
        // the archive's folder (a bundle, maybe installed read-only) keeps
        // the users it came with.
        VRefPtr<VFolder> target = dataSettings ? dataSettings : packageSettings;
        fromPackage = !dataSettings;
        if (target && (target->Exists() || target->CreateRecursive() == VE_OK)) {
            file = AdoptRef(new VFile(*target, name));
            // An existing file is kept as it is and returned; only a missing one is created.
            if (!file->Exists() && file->Create() != VE_OK)
                file = nullptr;
        }
    } else if (dataSettings && dataSettings->ContainsFile(name)) {
        file = AdoptRef(new VFile(*dataSettings, name));
    } else if (packageSettings && packageSettings->ContainsFile(name)) {
        file = AdoptRef(new VFile(*packageSettings, name));
        fromPackage = true;
    }
    // The flag is true only together with a file, so a null result reports false.
    if (outFromPackageSettings != nullptr)
        *outFromPackageSettings = file && fromPackage;
    return file.Forget();
}

// For a project that is not packed, inDataFile is ignored. The settings folder in DATA decides
// when it exists, and the package's settings folder otherwise; the file is created only with
// inCreate.
VFile* V8ZProject::RetainDirectoryFile(bool inCreate, bool* outFromPackageSettings, const VFile* inDataFile) const
{
    if (fPacked)
        return _RetainPackedDirectoryFile(inCreate, outFromPackageSettings, inDataFile);
    StErrorDrop quiet;
    const VString name("directory.json");
    VRefPtr<VFile> file;
    bool fromPackage = false;
    VRefPtr<VFolder> dataSettings = AdoptRef(RetainSettingsDataFolder(eCheckNone));
    // The test is on the folder and not on the file: once the data has a settings folder, a new
    // directory file goes there.
    if (dataSettings && dataSettings->Exists()) {
        file = AdoptRef(new VFile(*dataSettings, name));
        if (!file->Exists()) {
            VRefPtr<VFolder> package = AdoptRef(_RetainPackageSettingsFolder(eCheckExists));
            // The package's file is used only when it already exists, even with inCreate. If it
            // does not, file still names the path in the data settings, which is where the step
            // below creates it.
            if (package && package->ContainsFile(name)) {
                file = AdoptRef(new VFile(*package, name));
                fromPackage = true;
            }
        }
    } else {
        // The folder is created only when the file may be created too; a plain lookup leaves the
        // disk unchanged.
        VRefPtr<VFolder> package = AdoptRef(_RetainPackageSettingsFolder(inCreate ? eCheckCreate : eCheckNone));
        if (package) {
            file = AdoptRef(new VFile(*package, name));
            fromPackage = true;
        }
    }
    // Both branches may arrive with a path that has no file. It is created here or dropped, so the
    // caller gets a file that exists or null.
    if (file && !file->Exists()) {
        if (!inCreate || file->Create() != VE_OK)
            file = nullptr;
    }
    if (outFromPackageSettings != nullptr)
        *outFromPackageSettings = file && fromPackage;
    return file.Forget();
}

VFile* V8ZProject::RetainDefaultDataFile(CheckFileAccessibilityMode inMode) const
{
    return _RetainFileProperty(VString(), FS::DATA, sv8zJoin("data", k8ZDataFileExtension), inMode);
}

VFile* V8ZProject::RetainMethodAttributesFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> derived = AdoptRef(RetainDerivedDataFolder(eCheckNone));
    return _RetainFileIn(derived.Get(), VString("methodAttributes.json"), inMode);
}

// Table 0 gives DerivedData/formAttributes.json, table 12 gives
// DerivedData/12/formAttributes.json.
VFile* V8ZProject::RetainFormAttributesFile(int16_t inTable, CheckFileAccessibilityMode inMode) const
{
    if (inTable < 0)
        return nullptr;
    VRefPtr<VFolder> derived = AdoptRef(RetainDerivedDataFolder(eCheckNone));
    // The folder is tested before it is dereferenced. The subfolder is built from the old folder
    // before the assignment releases it.
    if (derived && inTable > 0)
        derived = AdoptRef(new VFolder(*derived, sv8zDecimal(inTable)));
    return _RetainFileIn(derived.Get(), VString("formAttributes.json"), inMode);
}

VFile* V8ZProject::RetainWebServicesProtosFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> derived = AdoptRef(RetainDerivedDataFolder(eCheckNone));
    return _RetainFileIn(derived.Get(), VString("webservices.json"), inMode);
}

VFile* V8ZProject::RetainCompiledMapFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> compiled = AdoptRef(RetainCompiledCodeFolder(eCheckNone));
    return _RetainFileIn(compiled.Get(), VString("map.json"), inMode);
}

// Builds the name from the four characters of the kind and the index: 'IX64' with 0 gives "IX64
// 0", with no extension.
VFile* V8ZProject::RetainCompiledCodeFile(OsType inKind, int32_t inIndex, CheckFileAccessibilityMode inMode) const
{
    VString name;
    // From the high byte to the low one, so the characters come out in the order in which the code
    // is written.
    for (int shift = 24; shift >= 0; shift -= 8)
        name.AppendUniChar(UniChar((inKind >> shift) & 0xFF));
    // Encoded before the space and the index are added, so the encoding applies to the kind alone.
    name = EncodeReservedFileCharacters(name);
    name.AppendUniChar(' ');
    name.AppendLong(inIndex);
    VRefPtr<VFolder> compiled = AdoptRef(RetainCompiledCodeFolder(eCheckNone));
    return _RetainFileIn(compiled.Get(), name, inMode);
}

// Gives 0 when the map or the 'IX64' file of index 0 is missing, 1 when both exist without a
// methods folder, and 2 when the methods folder is there too. Both files are needed, so a map
// alone still counts as not compiled.
int32_t V8ZProject::GetCompiledMode() const
{
    VRefPtr<VFile> map = AdoptRef(RetainCompiledMapFile(eCheckExists));
    VRefPtr<VFile> code = AdoptRef(RetainCompiledCodeFile(FourCC("IX64"), 0, eCheckExists));
    if (!map || !code)
        return 0;
    VRefPtr<VFolder> methods = AdoptRef(RetainMethodsFolder(eCheckExists));
    return methods ? 2 : 1;
}

// User preferences ------------------------------------------------------

VFile* V8ZProject::RetainUserPreferencesFile(CheckFileAccessibilityMode inMode) const
{
    // The folder is not checked here, so that inMode decides for the file: eCheckCreate makes the
    // folder through the file's parent.
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), sv8zJoin("preferences", k8ZPreferencesExtension), inMode);
}

// Creates the folder at once but does not test the file, so the caller can write to it without
// further preparation and must expect that it does not exist yet. The two accessors below behave
// alike.
VFile* V8ZProject::RetainFormWindowPositionsFile() const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckCreate));
    return _RetainFileIn(folder.Get(), VString("formWindowPositions.json"), eCheckNone);
}

VFile* V8ZProject::RetainMethodPreferencesFile() const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckCreate));
    return _RetainFileIn(folder.Get(), VString("methodPreferences.json"), eCheckNone);
}

VFile* V8ZProject::RetainMethodWindowPositionsFile() const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckCreate));
    return _RetainFileIn(folder.Get(), VString("methodWindowPositions.json"), eCheckNone);
}

// Unlike the window positions, this file follows the caller's mode, so a lookup with eCheckExists
// gives null when there are no saved watches.
VFile* V8ZProject::RetainDebuggerWatchesFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), VString("debuggerWatches.json"), inMode);
}

VFile* V8ZProject::RetainBreakpointsFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), VString("breakpoints.json"), inMode);
}

VFile* V8ZProject::RetainCatchesFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), VString("debuggerCatches.json"), inMode);
}

VFile* V8ZProject::RetainRecentTablesFile(CheckFileAccessibilityMode inMode) const
{
    VRefPtr<VFolder> folder = AdoptRef(RetainUserPreferencesFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), VString("recentTables.json"), inMode);
}

// Code and forms --------------------------------------------------------

VString V8ZProject::GetProjectMethodFileName(const VString& inName)
{
    // Only the method's name is encoded; the dot and the extension are added afterwards,
    // unchanged.
    VString name = EncodeReservedFileCharacters(inName);
    name.AppendUniChar('.');
    name.AppendString(k8ZMethodExtension);
    return name;
}

// Gives a relative path, not a bare name. The folder part is put before the encoded name, so its
// slash stays a separator.
VString V8ZProject::GetFormObjectMethodFileName(const VString& inObjectName)
{
    VString name("ObjectMethods/");
    name.AppendString(GetProjectMethodFileName(inObjectName));
    return name;
}

// An empty name is refused early; it would otherwise lead to a file named by the extension alone.
VFile* V8ZProject::RetainFileFromProjectMethodName(const VString& inName, CheckFileAccessibilityMode inMode,
                                                   bool inTrashed) const
{
    if (inName.IsEmpty())
        return nullptr;
    VRefPtr<VFolder> folder =
        AdoptRef(inTrashed ? RetainTrashedMethodsFolder(eCheckNone) : RetainMethodsFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), GetProjectMethodFileName(inName), inMode);
}

VFile* V8ZProject::RetainFileFromDatabaseMethodIndex(int32_t inIndex, CheckFileAccessibilityMode inMode) const
{
    VString pathName;
    // An index that has no database method gives null here, before any folder is looked up.
    if (!VMethodPath::GetDatabaseMethodPathName(inIndex, pathName))
        return nullptr;
    VRefPtr<VFolder> folder = AdoptRef(RetainDatabaseMethodsFolder(eCheckNone));
    pathName.AppendUniChar('.');
    pathName.AppendString(k8ZMethodExtension);
    return _RetainFileIn(folder.Get(), pathName, inMode);
}

// Triggers belong to tables, so 0 is refused here although the form accessors accept it. Table 12
// gives the name "table_12" plus the method extension.
VFile* V8ZProject::RetainTriggerMethodFile(int16_t inTable, CheckFileAccessibilityMode inMode) const
{
    if (inTable <= 0)
        return nullptr;
    VString name("table_");
    name.AppendLong(inTable);
    name.AppendUniChar('.');
    name.AppendString(k8ZMethodExtension);
    VRefPtr<VFolder> folder = AdoptRef(RetainTriggersFolder(eCheckNone));
    return _RetainFileIn(folder.Get(), name, inMode);
}

// Each form has a folder of its own, named by its encoded name, in the folder that
// RetainFormsFolder gives for the table. The mode applies to the form's folder only; eCheckCreate
// also makes the missing levels above it.
VFolder* V8ZProject::RetainFormFolder(int16_t inTable, const VString& inFormName, CheckFileAccessibilityMode inMode,
                                      bool inTrashed) const
{
    if (inFormName.IsEmpty())
        return nullptr;
    VRefPtr<VFolder> forms = AdoptRef(RetainFormsFolder(inTable, eCheckNone, inTrashed));
    if (!forms)
        return nullptr;
    StErrorDrop quiet;
    VFolder* folder = new VFolder(*forms, EncodeReservedFileCharacters(inFormName));
    CheckFolderAccessible(folder, inMode);
    return folder;
}

VFile* V8ZProject::RetainFormFile(int16_t inTable, const VString& inFormName, CheckFileAccessibilityMode inMode,
                                  bool inTrashed) const
{
    // The mode is used twice: eCheckExists needs both the folder and the file, while eCheckCreate
    // creates the folder and leaves the file to the caller.
    VRefPtr<VFolder> folder = AdoptRef(RetainFormFolder(inTable, inFormName, inMode, inTrashed));
    return _RetainFileIn(folder.Get(), sv8zJoin("form", k8ZFormExtension), inMode);
}

// Creates the form's folder but not the method file. outName is set before anything can fail, so
// it holds the name even when the result is null.
VFile* V8ZProject::RetainFileForNewFormMethod(int16_t inTable, const VString& inFormName, VString& outName) const
{
    outName = sv8zJoin("method", k8ZMethodExtension);
    VRefPtr<VFolder> folder = AdoptRef(RetainFormFolder(inTable, inFormName, eCheckCreate, false));
    return _RetainFileIn(folder.Get(), outName, eCheckNone);
}

// New project -----------------------------------------------------------

bool V8ZProject::CreateDefaultProjectFolder(const VFile* inProjectFile, bool inWithSources)
{
    // An existing project file is refused, so a project is not overwritten by the template.
    if (inProjectFile == nullptr || !inProjectFile->IsValid() || inProjectFile->Exists())
        return false;
    VRefPtr<VFolder> projectFolder = AdoptRef(inProjectFile->RetainParentFolder());
    if (!projectFolder || projectFolder->CreateRecursive() != VE_OK)
        return false;
    bool copied = false;
    // A missing template is not a failure here: it gives true with copied false, and the empty
    // object below takes its place.
    if (!sv8zCopyResource(sv8zJoin("default", k8ZProjectExtension), inProjectFile->GetPath(), &copied))
        return false;
    if (!copied) {
        // Without the template the project still needs a description to be
        // opened again: an empty object (every property is optional).
        VFile projectFile(inProjectFile->GetPath());
        if (projectFile.SetContentAsString(VString("{}\n")) != VE_OK)
            return false;
    }
    // Without sources the project consists of its folder and its file.
    if (!inWithSources)
        return true;
    VFolder sources(*projectFolder, VString("Sources"));
    VFolder methods(sources, VString("Methods"));
    // The recursive creation also makes the Sources folder, which must exist before the menus are
    // copied into it.
    if (methods.CreateRecursive() != VE_OK)
        return false;
    VFilePath menus = VFile(sources, VString("menus.json")).GetPath();
    // A missing menus template still gives true, so a new project may have no menus.json. When the
    // copy fails, the folders and the project file made so far stay on disk.
    return sv8zCopyResource(VString("templateMenus.json"), menus, &copied);
}

}  // namespace ovak
