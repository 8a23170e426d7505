// Locating the executable, its bundle and the user's folders; taking over
// the user files of earlier major versions.
#include "app/V8ZAppFolders.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VError.h"

namespace ovak {

namespace app_detail {

std::mutex& ExeMutex()
{
    static std::mutex m;
    return m;
}

VFilePath& ExeOverride()
{
    static VFilePath p;
    return p;
}

VString Format(const char* inPattern, int32_t inNumber)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), inPattern, int(inNumber));
    return VString(buffer);
}

VString FromEnv(const char* inName)
{
    const char* v = std::getenv(inName);
    if (v == nullptr || *v != '/')   // XDG: relative values are to be ignored
        return VString();
    VString s;
    s.FromUTF8(v, VSize(std::strlen(v)));
    return s;
}

bool CopyFolderContents(const VFolder& inSource, const VFolder& inTarget)
{
    if (inTarget.CreateRecursive() != VE_OK)
        return false;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (inSource.GetContents(files, folders) != VE_OK)
        return false;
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
    uint32_t bcd = (inVersion >> 8) & 0xFF;   // the second byte from the low end: 0x18
    return int32_t((bcd >> 4) * 10 + (bcd & 0x0F));
}

namespace V8ZAppFolders {

void SetExecutablePathForTesting(const VFilePath& inPath)
{
    std::lock_guard<std::mutex> lock(app_detail::ExeMutex());
    app_detail::ExeOverride() = inPath;
}

bool GetExecutablePath(VFilePath& outPath)
{
    {
        std::lock_guard<std::mutex> lock(app_detail::ExeMutex());
        if (app_detail::ExeOverride().IsValid()) {
            outPath = app_detail::ExeOverride();
            return true;
        }
    }
    char buffer[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return false;
    VString text;
    text.FromUTF8(buffer, VSize(n));
    outPath.FromPosix(text);
    return outPath.IsFile();
}

bool GetContentsFolder(VFilePath& outFolder)
{
    VFilePath exe;
    if (!GetExecutablePath(exe))
        return false;
    VFilePath bin;
    if (!exe.GetParent(bin))
        return false;
    return bin.GetParent(outFolder);
}

bool GetBundleFolder(OsType inKind, VFilePath& outFolder)
{
    VFilePath contents;
    if (!GetContentsFolder(contents))
        return false;
    outFolder = contents;
    switch (inKind) {
        case FourCC("PLST"): return true;
        case FourCC("RSRC"): outFolder.ToSubFolder(VString("Resources")); return true;
        case FourCC("NCMP"): outFolder.ToSubFolder(VString("Components")); return true;
        case FourCC("8ZEX"): outFolder.ToSubFolder(VString("Extensions")); return true;
        case FourCC("8ZDB"): outFolder.ToSubFolder(VString("Database")); return true;
        default: return false;
    }
}

VFolder* RetainProductSystemFolder(EProductFolderKind inKind, bool inCreate)
{
    const char* variable = nullptr;
    const char* fallback = nullptr;
    switch (inKind) {
        case kProductFolder_User: variable = "XDG_CONFIG_HOME"; fallback = ".config"; break;
        case kProductFolder_Cache: variable = "XDG_CACHE_HOME"; fallback = ".cache"; break;
        case kProductFolder_Data: variable = "XDG_DATA_HOME"; fallback = ".local/share"; break;
        default: return nullptr;
    }
    VString base = app_detail::FromEnv(variable);
    VFilePath path;
    if (!base.IsEmpty()) {
        path.FromPosix(base);
        path.ToFolder();
    } else {
        VString home = app_detail::FromEnv("HOME");
        if (home.IsEmpty())
            return nullptr;
        path.FromPosix(home);
        path.ToFolder();
        path = VFilePath(path, VString((std::string(fallback) + "/").c_str()));
    }
    path.ToSubFolder(VString("8Z"));
    auto* folder = new VFolder(path);
    if (!folder->Exists() && (!inCreate || folder->CreateRecursive() != VE_OK)) {
        folder->Release();
        return nullptr;
    }
    return folder;
}

VFile* RetainPreviousVersionedFile(const VFolder& inFolder, const char* inPattern, int32_t inLowest)
{
    for (int32_t v = GetMajorVersion() - 1; v >= inLowest; --v) {
        auto* file = new VFile(inFolder, app_detail::Format(inPattern, v));
        if (file->Exists())
            return file;
        file->Release();
    }
    return nullptr;
}

VFolder* RetainPreviousVersionedFolder(const VFolder& inFolder, const char* inPattern, int32_t inLowest)
{
    for (int32_t v = GetMajorVersion() - 1; v >= inLowest; --v) {
        auto* folder = new VFolder(inFolder, app_detail::Format(inPattern, v));
        if (folder->Exists())
            return folder;
        folder->Release();
    }
    return nullptr;
}

VString GetPreferencesFileName() { return app_detail::Format("8Z Preferences v%d.8ZPreferences", GetMajorVersion()); }
VString GetShortcutsFileName() { return app_detail::Format("8Z Shortcuts v%d.xml", GetMajorVersion()); }
VString GetFavoritesFolderName() { return app_detail::Format("Favorites v%d", GetMajorVersion()); }
VString GetWindowBoundsFolderName() { return app_detail::Format("8Z Window Bounds v%d", GetMajorVersion()); }

void TakeOverEarlierUserFiles(const VFolder& inUserFolder)
{
    struct FileItem {
        VString fCurrent;
        const char* fPattern;
        int32_t fLowest;
    };
    const FileItem files[] = {
        {GetPreferencesFileName(), "8Z Preferences v%d.8ZPreferences", 13},
        {GetShortcutsFileName(), "8Z Shortcuts v%d.xml", 13},
    };
    for (const auto& item : files) {
        VFile current(inUserFolder, item.fCurrent);
        if (current.Exists())
            continue;
        VRefPtr<VFile> earlier = AdoptRef(RetainPreviousVersionedFile(inUserFolder, item.fPattern, item.fLowest));
        if (earlier && earlier->CopyTo(current.GetPath()) != VE_OK)
            VErrorContext::Current().Clear();   // a failed copy: start with defaults
    }
    VFolder favorites(inUserFolder, GetFavoritesFolderName());
    if (favorites.Exists())
        return;
    VRefPtr<VFolder> earlier = AdoptRef(RetainPreviousVersionedFolder(inUserFolder, "Favorites v%d", 16));
    if (earlier && !app_detail::CopyFolderContents(*earlier, favorites))
        VErrorContext::Current().Clear();
}

}  // namespace V8ZAppFolders

}  // namespace ovak
