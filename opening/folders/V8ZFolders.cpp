// Folder kinds to folders, the product's per-user folders (XDG), the
// bundle's folders, earlier versions' files, the settings folders, the
// language's folder and file requests, and the client cache folder.
#include "opening/folders/V8ZFolders.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/folders/detail/FolderSupport.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VUUID.h"

namespace ovak {

using folders_detail::NewSubFolder;

namespace {

std::atomic<const St8ZFolderDatabase*> sApplicationDatabase{nullptr};

VFolder* folders_Toolbox(OsType inSelector, bool inCreate)
{
    VFilePath path;
    if (!GetToolboxFolderPath(inSelector, path))
        return nullptr;
    return RetainCheckedFolder(new VFolder(path), inCreate);
}

VFolder* folders_Sub(VFolder* inAdoptedParent, const char* inName)
{
    VRefPtr<VFolder> parent = AdoptRef(inAdoptedParent);
    return NewSubFolder(parent.Get(), VString(inName));
}

VFolder* folders_Sub(VFolder* inAdoptedParent, const VString& inName)
{
    VRefPtr<VFolder> parent = AdoptRef(inAdoptedParent);
    return NewSubFolder(parent.Get(), inName);
}

VFolder* folders_Parent(VFolder* inAdopted)
{
    VRefPtr<VFolder> folder = AdoptRef(inAdopted);
    return folder ? folder->RetainParentFolder() : nullptr;
}

VFolder* folders_Copy(const VRefPtr<VFolder>& inFolder)
{
    return inFolder ? new VFolder(inFolder->GetPath()) : nullptr;
}

VFolder* folders_FolderOfFile(const VRefPtr<VFile>& inFile)
{
    return inFile ? inFile->RetainParentFolder() : nullptr;
}

// Application string list 10135 is not part of this build's resources:
// every lookup takes the documented default.
VString folders_ProductName() { return VString("8Z"); }

VFolder* folders_Compute(Kind8ZFolder inKind, bool inCreate, const St8ZFolderDatabase* inDatabase);

VFolder* folders_Kind(int32_t inKind, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    return Retain8ZFolder(Kind8ZFolder(inKind), inCreate, inDatabase);
}

// Kinds 22/23 and 30/31: the application's plug-ins or components and their cache.
VFolder* folders_ApplicationExtras(const char* inName, bool inCache, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    const St8ZFolderDatabase* host = inDatabase != nullptr ? &inDatabase->Host() : Get8ZApplicationFolderDatabase();
    const bool remote = host != nullptr && host->fIsRemote;
    if (remote) {
        if (inCache)
            return folders_Sub(folders_ApplicationExtras(inName, false, inCreate, inDatabase), "Cache");
        VRefPtr<VFolder> r = AdoptRef(folders_Sub(folders_Kind(eFolder_Database, inCreate, inDatabase), "8Z"));
        if (!r)
            return nullptr;
        if (inCreate && !r->Exists()) {
            StErrorSilence silent;
            if (r->CreateRecursive() != VE_OK)
                return nullptr;
        }
        return NewSubFolder(r.Get(), VString(inName));
    }
    if (!inCache)
        return folders_Sub(folders_Parent(folders_Kind(eFolder_Executable, inCreate, inDatabase)), inName);
    if (inDatabase == nullptr)
        return nullptr;
    const VString server("8ZServer");
    if (inDatabase->IsProject()) {
        VRefPtr<VFolder> user = AdoptRef(folders_Kind(eFolder_UserProduct, inCreate, inDatabase));
        if (!user)
            return nullptr;
        VString relative(inDatabase->fName);
        relative.AppendUniChar('/').AppendString(server).AppendUniChar('/').AppendCString(inName).AppendCString("/Cache/");
        if (relative.Find(VString("..")) > 0)
            return nullptr;
        return new VFolder(VFilePath(user->GetPath(), relative));
    }
    return folders_Sub(folders_Sub(folders_Sub(folders_Kind(eFolder_DatabaseUserPreferences, inCreate, inDatabase),
                                               server), inName), "Cache");
}

VFolder* folders_InternalComponents(const char* inName, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    if (inDatabase != nullptr && inDatabase->fIsDialog && inDatabase->fOpenedForPlugin && inDatabase->fResourcesFolder)
        return NewSubFolder(inDatabase->fResourcesFolder.Get(), VString(inName));
    return folders_Sub(folders_Kind(eFolder_ApplicationResources, inCreate, inDatabase), inName);
}

VFolder* folders_Compute(Kind8ZFolder inKind, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    const St8ZFolderDatabase* D = inDatabase;
    switch (inKind) {
        case eFolder_Executable: return folders_Toolbox(FourCC("EXEC"), false);
        case eFolder_ApplicationParent: return folders_Parent(folders_Toolbox(FourCC("BNDL"), false));
        case eFolder_DataFileFolder: return D != nullptr ? folders_FolderOfFile(D->fDataFile) : nullptr;
        case eFolder_Database: {
            if (D == nullptr)
                return folders_Kind(eFolder_Executable, inCreate, nullptr);
            const St8ZFolderDatabase* application = Get8ZApplicationFolderDatabase();
            if (D->fStructureFile || application == nullptr)
                return folders_Kind(eFolder_Package, inCreate, D);
            return folders_Kind(eFolder_Package, false, application);
        }
        case eFolder_UserProduct: return RetainProductSystemFolder(5, inCreate);
        case eFolder_DatabaseUserPreferences: {
            if (D == nullptr)
                return nullptr;
            if (D->IsProject())
                return D->fProject->RetainUserPreferencesFolder(inCreate ? eCheckCreate : eCheckNone);
            VFolder* folder = folders_Kind(eFolder_UserProduct, inCreate, D);
            if (D->fHost != nullptr && D->fHost != D)
                folder = folders_Sub(folder, D->fHost->fName);
            return folders_Sub(folder, D->fName);
        }
        case eFolder_ProductSystem4: return RetainProductSystemFolder(4, inCreate);
        case eFolder_NCMP: return folders_Toolbox(FourCC("NCMP"), inCreate);
        case eFolder_InternalComponents: return folders_InternalComponents("Internal Components", inCreate, D);
        case eFolder_DTDs: return folders_Toolbox(FourCC("DTDs"), inCreate);
        case eFolder_XSDs: return folders_Toolbox(FourCC("XSDs"), inCreate);
        case eFolder_XSLs: return folders_Toolbox(FourCC("XSLs"), inCreate);
        case eFolder_RemoteFavorites:
        case eFolder_LocalFavorites: {
            VFolder* favorites = folders_Sub(RetainProductSystemFolder(5, inCreate),
                                             Get8ZFavoritesFolderName());
            return folders_Sub(favorites, inKind == eFolder_RemoteFavorites ? "Remote" : "Local");
        }
        case eFolder_ClientUpgrade:
            return folders_Sub(folders_Parent(folders_Kind(eFolder_Executable, inCreate, D)), "Upgrade8ZClient");
        case eFolder_ClientUpgradeTemporary: {
            VString name("$");
            name.AppendString(folders_ProductName()).AppendCString("Client");
            return folders_Sub(folders_Kind(eFolder_ApplicationParent, inCreate, D), name);
        }
        case eFolder_LegacyPluginsWin: return folders_Sub(folders_Kind(eFolder_Database, inCreate, D), "Win8ZX");
        case eFolder_LegacyPluginsMac: return folders_Sub(folders_Kind(eFolder_Database, inCreate, D), "Mac8ZX");
        case eFolder_DatabasePlugins: return folders_Sub(folders_Kind(eFolder_Database, inCreate, D), "Plugins");
        case eFolder_DatabasePluginsCache: return folders_Sub(folders_Kind(eFolder_DatabasePlugins, inCreate, D), "Cache");
        case eFolder_ApplicationPlugins: return folders_ApplicationExtras("Plugins", false, inCreate, D);
        case eFolder_ApplicationPluginsCache: return folders_ApplicationExtras("Plugins", true, inCreate, D);
        case eFolder_Extras: return folders_Sub(folders_Kind(eFolder_Database, inCreate, D), "Extras");
        case eFolder_ExtrasCache: return folders_Sub(folders_Kind(eFolder_Extras, inCreate, D), "Cache");
        case eFolder_ApplicationComponents: return folders_ApplicationExtras("Components", false, inCreate, D);
        case eFolder_ApplicationComponentsCache: return folders_ApplicationExtras("Components", true, inCreate, D);
        case eFolder_DatabaseComponents: return folders_Sub(folders_Kind(eFolder_Database, inCreate, D), "Components");
        case eFolder_DatabaseComponentsCache:
            return folders_Sub(folders_Kind(eFolder_DatabaseComponents, inCreate, D), "Cache");
        case eFolder_ApplicationResources: return folders_Toolbox(FourCC("RSRC"), inCreate);
        case eFolder_ApplicationResourcesNoCreate: return folders_Kind(eFolder_ApplicationResources, false, D);
        case eFolder_CurrentResources: return folders_Kind(eFolder_DatabaseResources, inCreate, D);
        case eFolder_PLST: return folders_Toolbox(FourCC("PLST"), inCreate);
        case eFolder_ApplicationResourcesDirect: return folders_Toolbox(FourCC("RSRC"), inCreate);
        case eFolder_Package: return D != nullptr ? folders_Copy(D->fPackageFolder) : nullptr;
        case eFolder_DatabaseResources: return D != nullptr ? folders_Copy(D->fResourcesFolder) : nullptr;
        case eFolder_DatabaseResourcesCache:
            return folders_Sub(folders_Kind(eFolder_DatabaseResources, inCreate, D), "Cache");
        case eFolder_StructureSettings: return folders_Sub(folders_Kind(eFolder_Package, inCreate, D), "Settings");
        case eFolder_LanguageBase: {
            if (D == nullptr)
                return nullptr;
            if (!D->fIsDialog)
                return folders_Kind(eFolder_Database, inCreate, D);
            const St8ZFolderDatabase* application = Get8ZApplicationFolderDatabase();
            if (application != nullptr)
                return folders_Kind(eFolder_Database, inCreate, application);
            return folders_Kind(eFolder_Executable, false, nullptr);
        }
        case eFolder_Logs: {
            if (D == nullptr)
                return nullptr;
            if (D->fIsDialog) {
                const St8ZFolderDatabase* application = Get8ZApplicationFolderDatabase();
                return application != nullptr && application != D ? folders_Kind(eFolder_Logs, inCreate, application)
                                                                   : nullptr;
            }
            return Retain8ZLogFolder(D->fStructureFile.Get(), D->fDataFile.Get(), D->IsStandAlone(), D->fDataWritable,
                                     inCreate, false);
        }
        case eFolder_ClientCacheRoot: return RetainProductSystemFolder(11, inCreate);
        case eFolder_PHPExecutable:
            return folders_Sub(folders_Sub(folders_Kind(eFolder_ApplicationResources, false, D), "php"), "Linux");
        case eFolder_System7: return RetainSystemFolder(7, false);
        case eFolder_WindowBounds: {
            if (D == nullptr)
                return nullptr;
            VFolder* bounds = folders_Sub(folders_Kind(eFolder_UserProduct, inCreate, D),
                                          Get8ZWindowBoundsFolderName());
            if (D->fHost != nullptr && D->fHost != D)
                bounds = folders_Sub(bounds, D->fName);
            return bounds;
        }
        case eFolder_GraphTemplates: {
            VRefPtr<VFolder> own = AdoptRef(folders_Sub(folders_Kind(eFolder_DatabaseResources, false, D), "GraphTemplates"));
            if (own && own->Exists())
                return own.Forget();
            return folders_Sub(folders_Toolbox(FourCC("RSRC"), false), "GraphTemplates");
        }
        case eFolder_InternalUserComponents: return folders_InternalComponents("Internal User Components", inCreate, D);
        case eFolder_DataSettings:
            return D != nullptr ? folders_Sub(folders_FolderOfFile(D->fDataFile), "Settings") : nullptr;
        case eFolder_System8Z: return folders_Sub(RetainSystemFolder(7, false), "8Z");
        case eFolder_ResourcesMethods: return folders_Sub(folders_Kind(eFolder_DatabaseResources, inCreate, D), "Methods");
        case eFolder_TrashMethods: {
            VRefPtr<VFolder> trash = AdoptRef(folders_Sub(folders_Kind(eFolder_Package, inCreate, D), "Trash"));
            if (!trash)
                return nullptr;
            if (inCreate && !trash->Exists()) {
                StErrorSilence silent;
                if (trash->CreateRecursive() != VE_OK)
                    return nullptr;
            }
            return NewSubFolder(trash.Get(), VString("Methods"));
        }
        case eFolder_MobileApps: return folders_Sub(folders_Kind(eFolder_DataFileFolder, inCreate, D), "MobileApps");
        case eFolder_SystemLogs: {
            if (D == nullptr)
                return nullptr;
            VString path;
            GetLogFolderSystem(D->fStructureFile.Get(), path);
            return path.IsEmpty() ? nullptr : new VFolder(VFilePath(path));
        }
        default: return nullptr;
    }
}

// Whether the path lies in the database's file system of that name.
void folders_FileSystemName(const St8ZFolderDatabase* inDatabase, const VString& inPath, const char* inName,
                            VString* outFileSystem)
{
    if (outFileSystem == nullptr || inPath.IsEmpty() || inName == nullptr || inDatabase == nullptr ||
        !inDatabase->IsProject() || inDatabase->fProject->GetNamespace() == nullptr)
        return;
    VRefPtr<VFileSystem> fs = AdoptRef(inDatabase->fProject->GetNamespace()->RetainFileSystem(VString(inName)));
    if (!fs)
        return;
    VFilePath path(inPath);
    VFilePath asFolder(path);
    asFolder.ToFolder();
    if (fs->Contains(path) || asFolder.GetPath().EqualToStringRaw(fs->GetRoot().GetPath()))
        *outFileSystem = fs->GetName();
}

}  // namespace

VString St8ZFolderDatabase::GetNameWithoutExtension() const
{
    VString name(fName);
    for (const VString* ext : {&k8ZStructureFileExtension, &k8ZCompiledStructureFileExtension, &k8ZProjectExtension,
                               &k8ZPackedProjectExtension}) {
        VString suffix(".");
        suffix.AppendString(*ext);
        if (name.EndsWith(suffix, false)) {
            name.Truncate(name.GetLength() - suffix.GetLength());
            break;
        }
    }
    return name;
}

const St8ZFolderDatabase* Get8ZApplicationFolderDatabase()
{
    return sApplicationDatabase.load();
}

void Set8ZApplicationFolderDatabase(const St8ZFolderDatabase* inDatabase)
{
    sApplicationDatabase.store(inDatabase);
}

VFolder* Retain8ZFolder(Kind8ZFolder inKind, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    return RetainCheckedFolder(folders_Compute(inKind, inCreate, inDatabase), inCreate);
}

void Get8ZFolderPath(const St8ZFolderDatabase* inDatabase, VString& outPath, Kind8ZFolder inKind, bool inCreate,
                     bool inPosix)
{
    outPath.Clear();
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(inKind, inCreate, inDatabase));
    if (folder)
        outPath = folder->GetPath().GetPath();   // native paths are POSIX on this system
    (void)inPosix;
}

int32_t GetCacheFolderKind(int32_t inKind)
{
    switch (inKind) {
        case 20: case 21: return 21;
        case 22: case 23: return 23;
        case 24: case 25: return 25;
        case 30: case 31: return 31;
        case 32: case 33: return 33;
        case 40: case 41: return 41;
        default: return -1;
    }
}

void Get8ZFolderPathFromLanguageSelector(const St8ZFolderDatabase* inDatabase, VString& outPath, int32_t inSelector,
                                         bool inCreate, VString* outFileSystem)
{
    struct Row {
        int32_t fSelector;
        Kind8ZFolder fKind;
        bool fForceCreate;
        const char* fFileSystem;
    };
    static const Row kRows[] = {
        {-1, eFolder_ApplicationResources, false, nullptr},
        {0, eFolder_UserProduct, false, nullptr},
        {2, eFolder_Extras, true, nullptr},
        {3, eFolder_Database, false, nullptr},
        {4, eFolder_Database, false, "PACKAGE"},
        {5, eFolder_Database, false, nullptr},
        {6, eFolder_DatabaseResources, true, "RESOURCES"},
        {7, eFolder_Logs, true, "LOGS"},
        {9, eFolder_DataFileFolder, false, "DATA"},
        {10, eFolder_MobileApps, true, "DATA"},
        {11, eFolder_SystemLogs, true, nullptr},
    };
    // No database given: the host database's folders.
    if (inDatabase == nullptr)
        inDatabase = Get8ZApplicationFolderDatabase();
    for (const Row& row : kRows) {
        if (row.fSelector != inSelector)
            continue;
        if (inSelector == 3) {
            const St8ZFolderDatabase* host =
                inDatabase != nullptr ? &inDatabase->Host() : Get8ZApplicationFolderDatabase();
            if (host == nullptr || !host->fIsRemote)
                return;   // the path is left as it was
        }
        Get8ZFolderPath(inDatabase, outPath, row.fKind, inCreate || row.fForceCreate, true);
        folders_FileSystemName(inDatabase, outPath, row.fFileSystem, outFileSystem);
        return;
    }
    // Selector 8 (the HTTP server's root folder) belongs to the web server;
    // other selectors leave the path as it was.
}

VFilePath GetStructureSettingsPath(const St8ZFolderDatabase* inDatabase)
{
    if (inDatabase == nullptr || !inDatabase->fPackageFolder)
        return VFilePath();
    VFilePath path = inDatabase->fPackageFolder->GetPath();
    path.ToSubFolder(VString("Settings"));
    return path;
}

VFilePath GetDataSettingsPath(const VFilePath& inDataFilePath, const St8ZFolderDatabase* inDatabase)
{
    if (inDataFilePath.IsEmpty())
        return GetStructureSettingsPath(inDatabase);
    VFilePath folder;
    if (!inDataFilePath.GetFolder(folder))
        return VFilePath();
    folder.ToSubFolder(VString("Settings"));
    return folder;
}

}  // namespace ovak
