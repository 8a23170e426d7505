// The start-up's view of the application folders: the executable, its
// bundle and the user's folders, answered by the folder kinds of
// opening/folders, and the taking over of earlier major versions' files.
#include "app/detail/V8ZAppFolders.h"

#include <cstdio>
#include <vector>

#include "project/V8ZProductFolders.h"
#include "platform/core/VError.h"

namespace ovak {

namespace app_detail {

// inPattern goes to snprintf as the format, so it must hold a single int conversion such as %d;
// with "v%d" and 20 the result is "v20". Text beyond 255 characters is cut off.
VString Format(const char* inPattern, int32_t inNumber)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), inPattern, int(inNumber));
    return VString(buffer);
}

// Copies files first, then calls itself for each subfolder, creating every target folder before
// filling it. It returns false at once when the target cannot be created or the source cannot be
// listed.
bool CopyFolderContents(const VFolder& inSource, const VFolder& inTarget)
{
    if (inTarget.CreateRecursive() != VE_OK)
        return false;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (inSource.GetContents(files, folders) != VE_OK)
        return false;
    // One failed item makes the result false but does not stop the loops, so the rest is still
    // copied and nothing is rolled back.
    bool ok = true;
    for (auto& f : files) {
        VString name;
        f->GetName(name);
        VFilePath target(inTarget.GetPath());
        target.ToSubFile(name);
        if (f->CopyTo(target) != VE_OK)
            ok = false;
    }
    for (auto& d : folders) {
        VString name;
        d->GetName(name);
        if (!CopyFolderContents(*d, VFolder(inTarget, name)))
            ok = false;
    }
    return ok;
}

}  // namespace app_detail

int32_t GetMajorVersion(uint32_t inVersion)
{
    return Get8ZMajorVersion(inVersion);
}

namespace V8ZAppFolders {

void SetExecutablePathForTesting(const VFilePath& inPath)
{
    // The qualifier selects the function of the enclosing namespace; unqualified, lookup would
    // find this wrapper as well. The other forwarding functions here rely on the same thing.
    ovak::SetExecutablePathForTesting(inPath);
}

bool GetExecutablePath(VFilePath& outPath)
{
    return ovak::GetExecutablePath(outPath);
}

bool GetContentsFolder(VFilePath& outFolder)
{
    return GetToolboxFolderPath(FourCC("BNDL"), outFolder);
}

bool GetBundleFolder(OsType inKind, VFilePath& outFolder)
{
    // Only these kinds are passed on. Any other, "BNDL" included, gives false and leaves outFolder
    // untouched; GetContentsFolder is the way to that one.
    switch (inKind) {
        case FourCC("PLST"): case FourCC("RSRC"): case FourCC("NCMP"): case FourCC("8ZEX"): case FourCC("8ZDB"):
            return GetToolboxFolderPath(inKind, outFolder);
        default:
            return false;
    }
}

VFolder* RetainProductSystemFolder(EProductFolderKind inKind, bool inCreate)
{
    return ovak::RetainProductSystemFolder(int32_t(inKind), inCreate);
}

VFile* RetainPreviousVersionedFile(const VFolder& inFolder, const char* inPattern, int32_t inLowest)
{
    return ovak::RetainPreviousVersionedFile(inFolder, inPattern, inLowest);
}

VFolder* RetainPreviousVersionedFolder(const VFolder& inFolder, const char* inPattern, int32_t inLowest)
{
    return ovak::RetainPreviousVersionedFolder(inFolder, inPattern, inLowest);
}

// The extension is given without its dot, since the name already ends in one. The caller owns the
// returned reference; null means no such file or no resources folder.
VFile* RetainDefaultPreferencesFile(const VString& inExtension)
{
    VFilePath resources;
    if (!GetBundleFolder(FourCC("RSRC"), resources))
        return nullptr;
    VString name("Default Preferences.");
    name.AppendString(inExtension);
    VFilePath path(resources);
    path.ToSubFile(name);
    VRefPtr<VFile> file = AdoptRef(new VFile(path));
    // Forget hands the reference to the caller; on the null path the smart pointer releases it.
    return file->Exists() ? file.Forget() : nullptr;
}

VString GetPreferencesFileName() { return app_detail::Format("8Z Preferences v%d.8ZPreferences", GetMajorVersion()); }
VString GetWindowBoundsFolderName() { return Get8ZWindowBoundsFolderName(); }

// A current file or folder that already exists is left alone, so repeated calls do not overwrite
// the user's changes.
void TakeOverEarlierUserFiles(const VFolder& inUserFolder)
{
    struct FileItem {
        VString fCurrent;
        const char* fPattern;
        int32_t fLowest;
    };
    // Each pattern must produce the same name as fCurrent for the current version, or later
    // versions would not find today's file.
    const FileItem files[] = {
        {GetPreferencesFileName(), "8Z Preferences v%d.8ZPreferences", 13},
        {Get8ZShortcutsFileName(), k8ZShortcutsFilePattern, 13},
    };
    for (const auto& item : files) {
        VFile current(inUserFolder, item.fCurrent);
        if (current.Exists())
            continue;
        VRefPtr<VFile> earlier = AdoptRef(V8ZAppFolders::RetainPreviousVersionedFile(inUserFolder, item.fPattern, item.fLowest));
        if (earlier && earlier->CopyTo(current.GetPath()) != VE_OK)
            VErrorContext::Current().Clear();   // a failed copy: start with defaults
    }
    VFolder favorites(inUserFolder, Get8ZFavoritesFolderName());
    // This return skips everything below it, so a new take-over step belongs above the favorites.
    if (favorites.Exists())
        return;
    VRefPtr<VFolder> earlier = AdoptRef(V8ZAppFolders::RetainPreviousVersionedFolder(inUserFolder, k8ZFavoritesFolderPattern, 16));
    if (earlier && !app_detail::CopyFolderContents(*earlier, favorites))
        VErrorContext::Current().Clear();
}

}  // namespace V8ZAppFolders

}  // namespace ovak
