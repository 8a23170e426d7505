// The named file-system roots of a database: one namespace per database,
// child of the application's roots, filled at opening from where the
// structure, its resources, the logs and the data file are.
#include "database/V8ZDatabase.h"

#include "platform/core/VFilePath.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

VFileSystemNamespace* V8ZDatabase::GetFileSystemNamespace() const
{
    if (fFileSystems == nullptr)
        fFileSystems = new VFileSystemNamespace();
    return fFileSystems;
}

void V8ZDatabase::_ReleaseFileSystems()
{
    VFileSystemNamespace* roots = fFileSystems;
    fFileSystems = nullptr;
    if (roots != nullptr)
        roots->Release();
}

bool V8ZDatabase::RegisterFileSystemRoot(const VString& inName, const VFilePath& inFolder)
{
    if (inName.IsEmpty() || !inFolder.IsValid())
        return false;
    VFilePath folder(inFolder);
    folder.ToFolder();
    VRefPtr<VFileSystem> root(VFileSystem::Create(inName, folder), false);
    if (!root)
        return false;
    VFileSystemNamespace* roots = GetFileSystemNamespace();
    roots->UnregisterFileSystem(inName);
    return roots->RegisterFileSystem(root.Get());
}

bool V8ZDatabase::_Init_FileSystems(const VFilePath& inStructureFile, const VFilePath& inLogFolder,
                                    const VFilePath& inDataFile, VFileSystemNamespace* inApplicationRoots)
{
    VFilePath structureFolder;
    if (!inStructureFile.IsFile() || !inStructureFile.GetFolder(structureFolder))
        return false;
    if (fFileSystems == nullptr || fFileSystems->GetParent() != inApplicationRoots) {
        // A namespace with the application's roots as parent, keeping the
        // roots registered so far.
        VRefPtr<VFileSystemNamespace> made(new VFileSystemNamespace(inApplicationRoots), false);
        if (fFileSystems != nullptr) {
            for (const VString& name : fFileSystems->GetFileSystemNames()) {
                VRefPtr<VFileSystem> kept(fFileSystems->RetainFileSystem(name, false), false);
                if (kept)
                    (void)made->RegisterFileSystem(kept.Get());
            }
        }
        _ReleaseFileSystems();
        fFileSystems = made.Forget();
    }
    VFilePath resources(structureFolder);
    resources.ToSubFolder(VString("Resources"));
    bool ok = RegisterFileSystemRoot(VString("PROJECT"), structureFolder) &&
              RegisterFileSystemRoot(VString("PACKAGE"), structureFolder) &&
              RegisterFileSystemRoot(VString("RESOURCES"), resources) &&
              RegisterFileSystemRoot(VString("SOURCES"), resources);
    if (ok && inLogFolder.IsValid())
        ok = RegisterFileSystemRoot(VString("LOGS"), inLogFolder);
    VFilePath dataFolder;
    if (ok && inDataFile.IsFile() && inDataFile.GetFolder(dataFolder))
        ok = RegisterFileSystemRoot(VString("DATA"), dataFolder);
    return ok;
}

}  // namespace ovak
