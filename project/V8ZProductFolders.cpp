// The folders of the product itself, which every layer may ask for: the
// running executable and the folders of its bundle, the user's product
// folders (XDG) and the shared system folder, and the versioned items that
// an earlier major version left in a folder.
#include "project/V8ZProductFolders.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace ovak {

namespace {

// Guards the override returned by sExeOverride. Being a function-local static, it is built on
// first use, so a call made during static initialisation finds it ready.
std::mutex& sExeMutex()
{
    static std::mutex m;
    return m;
}

// Read and written only under sExeMutex. It starts as a default path, and GetExecutablePath takes
// it into account only once IsValid() holds.
VFilePath& sExeOverride()
{
    static VFilePath p;
    return p;
}

// Gives an empty string for an unset, empty or relative variable, so callers need a single IsEmpty
// test. An empty value is caught by the same comparison, its first character being the terminator
// and not '/'.
VString folders_FromEnv(const char* inName)
{
    const char* v = std::getenv(inName);
    if (v == nullptr || *v != '/')   // XDG: relative values are ignored
        return VString();
    VString s;
    s.FromUTF8(v, VSize(std::strlen(v)));
    return s;
}

// inPattern must hold one integer conversion and nothing else that takes an argument: "Favorites
// v%d" with 18 gives "Favorites v18". Results longer than 255 characters are cut by snprintf.
VString folders_Format(const char* inPattern, int32_t inNumber)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), inPattern, int(inNumber));
    return VString(buffer);
}

}  // namespace

// Takes over the caller's reference: it is either handed back in the result or released here, so
// the caller must not touch inFolder after a null.
VFolder* RetainCheckedFolder(VFolder* inFolder, bool inCreate)
{
    if (inFolder == nullptr)
        return nullptr;
    if (inFolder->Exists())
        return inFolder;
    if (inCreate) {
        StErrorSilence silent;
        // Existence is tested again after the creation, so a folder is returned only when it is
        // really there.
        if (inFolder->CreateRecursive() == VE_OK && inFolder->Exists())
            return inFolder;
    }
    inFolder->Release();
    return nullptr;
}

// Cleared first, so a failure leaves an empty path. An executable /opt/app/bin/prog gives
// /opt/app.
void MakeApplicationPath(VString& outPath)
{
    outPath.Clear();
    VFilePath bundle;
    if (!GetToolboxFolderPath(FourCC("BNDL"), bundle))
        return;
    outPath = bundle.GetPath();
    // The length test keeps a bare "/" whole.
    if (outPath.GetLength() > 1 && outPath[outPath.GetLength() - 1] == '/')
        outPath.Truncate(outPath.GetLength() - 1);
}

// Picks a variable and its fallback by kind, then appends "8Z". Kind 6 with XDG_CACHE_HOME=/var/c
// gives /var/c/8Z; with the variable unset and HOME=/home/u it gives /home/u/.cache/8Z.
VFolder* RetainProductSystemFolder(int32_t inKind, bool inCreate)
{
    const char* variable = nullptr;
    const char* fallback = nullptr;
    switch (inKind) {
        case 5: variable = "XDG_CONFIG_HOME"; fallback = ".config/"; break;
        case 6: case 11: variable = "XDG_CACHE_HOME"; fallback = ".cache/"; break;
        case 4: case 7: variable = "XDG_DATA_HOME"; fallback = ".local/share/"; break;
        default: return nullptr;
    }
    VString base = folders_FromEnv(variable);
    VFilePath path;
    if (!base.IsEmpty()) {
        path.FromPosix(base);
        // The variable may come without a final slash; the path must be a folder path before a
        // subfolder is appended to it.
        path.ToFolder();
    } else {
        // HOME matters only when the XDG variable is unusable, so an absolute variable is enough
        // here. RetainUserFolder, in contrast, gives null without HOME.
        VString home = folders_FromEnv("HOME");
        if (home.IsEmpty())
            return nullptr;
        path.FromPosix(home);
        path.ToFolder();
        path = VFilePath(path, VString(fallback));
    }
    path.ToSubFolder(VString("8Z"));
    return RetainCheckedFolder(new VFolder(path), inCreate);
}

namespace {

// $HOME as a folder path ("" without an absolute one).
std::string folders_Home()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/')
        return std::string();
    std::string h = home;
    // The string holds at least its leading '/', so back() is valid. The closing slash lets
    // callers append a relative path directly.
    if (h.back() != '/')
        h += '/';
    return h;
}

// An XDG base folder: the variable when absolute, else the fallback under home.
std::string folders_Base(const char* inVariable, const char* inFallback, const std::string& inHome)
{
    const char* v = std::getenv(inVariable);
    // A relative or empty variable is treated like an unset one. inHome already ends with '/', so
    // the fallback is simply appended.
    std::string base = v != nullptr && *v == '/' ? std::string(v) : inHome + inFallback;
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

// The value of NAME="..." in user-dirs.dirs: "$HOME/..." or an absolute
// path; anything else counts as absent.
std::string folders_UserDirsEntry(const std::string& inConfig, const std::string& inName, const std::string& inHome)
{
    // A missing file needs no test: the stream fails, the loop does not run and the result is
    // empty.
    std::ifstream in(inConfig + "user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // Only the start of the name is matched here; the '=' required below rejects a longer name
        // that begins the same way.
        if (start == std::string::npos || line[start] == '#' || line.compare(start, inName.size(), inName) != 0)
            continue;
        std::string rest = line.substr(start + inName.size());
        // For NAME="$HOME/Desk" the rest is ="$HOME/Desk", so the value begins at index 2.
        if (rest.size() < 3 || rest[0] != '=' || rest[1] != '"')
            continue;
        size_t end = rest.find('"', 2);
        if (end == std::string::npos)
            continue;
        std::string value = rest.substr(2, end - 2);
        // The name must end there or be followed by '/', so "$HOMEX/a" is not expanded and is then
        // rejected as not absolute. "$HOME/Desk" gives inHome + "Desk": six characters are dropped
        // because inHome brings its own slash. "$HOME" and "$HOME/" both give the home itself.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = inHome + (value.size() > 6 ? value.substr(6) : std::string());
        else if (value.empty() || value[0] != '/')
            continue;
        found = value;   // the last entry wins, as when the file is sourced
    }
    return found;
}

}   // namespace

// Builds a plain string path by kind, then applies the create rule. No "8Z" is appended: these
// folders are shared with other programs.
VFolder* RetainUserFolder(EUserFolderKind inKind, bool inCreate)
{
    const std::string home = folders_Home();
    if (home.empty())
        return nullptr;
    const std::string config = folders_Base("XDG_CONFIG_HOME", ".config/", home);
    std::string path;
    switch (inKind) {
        case kUserFolder_Preferences:
            path = config;
            break;
        case kUserFolder_StartUp:
            path = config + "autostart/";
            break;
        case kUserFolder_Applications:
            path = folders_Base("XDG_DATA_HOME", ".local/share/", home) + "applications/";
            break;
        case kUserFolder_Desktop:
        case kUserFolder_Documents: {
            const std::string name = inKind == kUserFolder_Desktop ? "XDG_DESKTOP_DIR" : "XDG_DOCUMENTS_DIR";
            path = folders_UserDirsEntry(config, name, home);
            if (path.empty()) {
                const char* v = std::getenv(name.c_str());
                path = v != nullptr && *v == '/'       ? std::string(v)
                       : inKind == kUserFolder_Desktop ? home + "Desktop"
                                                       : home;
            }
            break;
        }
        default:
            return nullptr;
    }
    // Each case that gets here has set a path that is not empty, which back() requires; a new kind
    // must do the same.
    if (path.back() != '/')
        path += '/';
    VString text;
    text.FromUTF8(path.data(), VSize(path.size()));
    VFilePath folder;
    folder.FromPosix(text);
    folder.ToFolder();
    return RetainCheckedFolder(new VFolder(folder), inCreate);
}

// Only the first entry counts. "/opt/share:/usr/share" gives /opt/share, while a relative or empty
// first entry gives the default even if a later one is absolute.
VFolder* RetainSystemFolder(int32_t inKind, bool inCreate)
{
    if (inKind != 7)
        return nullptr;
    VString dirs;
    const char* v = std::getenv("XDG_DATA_DIRS");
    if (v != nullptr)
        dirs.FromUTF8(v, VSize(std::strlen(v)));
    std::vector<VString> parts;
    dirs.GetSubStrings(':', parts, false);
    VString first = (!parts.empty() && !parts[0].IsEmpty() && parts[0][0] == '/') ? parts[0] : VString("/usr/local/share");
    VFilePath path(first);
    path.ToFolder();
    return RetainCheckedFolder(new VFolder(path), inCreate);
}

bool GetExecutablePath(VFilePath& outPath)
{
    {
        // The override is copied while the lock is held, and the lock is gone before the link is
        // read.
        std::lock_guard<std::mutex> lock(sExeMutex());
        if (sExeOverride().IsValid()) {
            outPath = sExeOverride();
            return true;
        }
    }
    char buffer[PATH_MAX + 1];
    // readlink writes no terminator, so the text is built from the returned length n.
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return false;
    VString text;
    text.FromUTF8(buffer, VSize(n));
    outPath.FromPosix(text);
    // outPath is already overwritten when this gives false.
    return outPath.IsFile();
}

// Setting a path that is not valid removes the override, and GetExecutablePath reads the real link
// again.
void SetExecutablePathForTesting(const VFilePath& inPath)
{
    std::lock_guard<std::mutex> lock(sExeMutex());
    sExeOverride() = inPath;
}

// Works on paths alone and does not test that the folder exists. With /opt/app/bin/prog, 'EXEC'
// gives /opt/app/bin, 'BNDL' /opt/app and 'RSRC' /opt/app/Resources.
bool GetToolboxFolderPath(OsType inSelector, VFilePath& outFolder)
{
    VFilePath exe;
    if (!GetExecutablePath(exe))
        return false;
    VFilePath bin;
    if (!exe.GetParent(bin))
        return false;
    if (inSelector == FourCC("EXEC")) {
        outFolder = bin;
        return true;
    }
    VFilePath contents;
    if (!bin.GetParent(contents))
        return false;
    // Set before the selector is checked, so an unknown selector returns false with the contents
    // folder left in outFolder.
    outFolder = contents;
    switch (inSelector) {
        case FourCC("BNDL"): case FourCC("PLST"): return true;
        case FourCC("RSRC"): outFolder.ToSubFolder(VString("Resources")); return true;
        case FourCC("NCMP"): outFolder.ToSubFolder(VString("Components")); return true;
        case FourCC("8ZEX"): outFolder.ToSubFolder(VString("Extensions")); return true;
        case FourCC("8ZDB"): outFolder.ToSubFolder(VString("Database")); return true;
        case FourCC("DTDs"): outFolder.ToSubFolder(VString("Resources")).ToSubFolder(VString("DTD")); return true;
        case FourCC("XSDs"): outFolder.ToSubFolder(VString("Resources")).ToSubFolder(VString("XSD")); return true;
        case FourCC("XSLs"): outFolder.ToSubFolder(VString("Resources")).ToSubFolder(VString("XSL")); return true;
        default: return false;
    }
}

// The two half-bytes are decimal digits: 0x18 gives 1 * 10 + 8 = 18, where a plain conversion
// would give 24.
int32_t Get8ZMajorVersion(uint32_t inVersion)
{
    const uint32_t bcd = (inVersion >> 8) & 0xFF;   // 0x18 for 0xF0011802
    return int32_t((bcd >> 4) * 10 + (bcd & 0x0F));
}

VString Get8ZShortcutsFileName() { return folders_Format(k8ZShortcutsFilePattern, Get8ZMajorVersion()); }
VString Get8ZFavoritesFolderName() { return folders_Format(k8ZFavoritesFolderPattern, Get8ZMajorVersion()); }
VString Get8ZWindowBoundsFolderName() { return folders_Format(k8ZWindowBoundsFolderPattern, Get8ZMajorVersion()); }

// Tries 17, 16 and so on when the current version is 18, so the first hit is the newest. The
// current version itself is not tried, and an inLowest above 17 gives null at once. The caller
// owns the result.
VFile* RetainPreviousVersionedFile(const VFolder& inFolder, const char* inPattern, int32_t inLowest)
{
    for (int32_t v = Get8ZMajorVersion() - 1; v >= inLowest; --v) {
        auto* file = new VFile(inFolder, folders_Format(inPattern, v));
        if (file->Exists())
            return file;
        file->Release();
    }
    return nullptr;
}

VFolder* RetainPreviousVersionedFolder(const VFolder& inFolder, const char* inPattern, int32_t inLowest)
{
    for (int32_t v = Get8ZMajorVersion() - 1; v >= inLowest; --v) {
        auto* folder = new VFolder(inFolder, folders_Format(inPattern, v));
        if (folder->Exists())
            return folder;
        folder->Release();
    }
    return nullptr;
}

}  // namespace ovak
