// POSIX path texts: joining, naming, normalising, the ':' syntax with its
// volume table, and the inside-a-root check. The work is done on UTF-8
// copies of the text; the path itself is kept as a VString.
#include "platform/core/VFilePath.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ovak {

namespace vfp_detail {

using Parts = std::vector<std::string>;

// Builds, takes apart and compares absolute path texts in which a final '/' marks a folder and its
// absence a file. Text from the '/' or ':' syntax is turned into one POSIX form, and relative
// paths are joined to a folder and then normalised. Volume names come from a locked table first
// and the machine's mount points second. Setters that cannot build a valid result leave the path
// empty. Most of the work is lexical; the disk is consulted only for mount points and when links
// are followed.
std::string Utf8(const VString& s) { return s.ToStdString(); }
VString FromUtf8(const std::string& s) { return VString(std::string_view(s)); }

// Empty parts are kept and there is at least one part: "/a/" gives "", "a", "" and an empty text
// gives one empty part. Callers rely on this to see doubled and final separators.
Parts Split(const std::string& s, char sep)
{
    Parts out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

// Lexical normalisation of an absolute POSIX text.
std::string NormalizeText(const std::string& inPath)
{
    // Only absolute texts have a normal form; others give an empty result, which callers treat as
    // no path.
    if (inPath.empty() || inPath[0] != '/')
        return std::string();
    // Worked through: "/a/./b/../c" keeps a, adds b, drops b at ".." and adds c, which gives
    // "/a/c". A final "." or ".." names a folder, so "/a/b/.." gives "/a/".
    Parts parts = Split(inPath, '/');
    bool folder = inPath.back() == '/';
    Parts kept;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        bool last = (i + 1 == parts.size());
        if (p.empty() || p == ".") {
            if (last && p == ".")
                folder = true;
            continue;
        }
        if (p == "..") {
            // At the top there is nothing left to remove, so "/../a" becomes "/a", as the kernel
            // would read it.
            if (!kept.empty())
                kept.pop_back();
            if (last)
                folder = true;
            continue;
        }
        kept.push_back(p);
    }
    std::string out = "/";
    for (size_t i = 0; i < kept.size(); ++i) {
        out += kept[i];
        // Every name but the last is followed by '/'; the last gets one only for a folder. With no
        // names kept the result is "/".
        if (i + 1 < kept.size() || folder)
            out += '/';
    }
    return out;
}

// Guards names that are appended as a single component: a '/' or ".." in one would lead to a
// different folder than the caller named.
bool IsBadName(const std::string& inName)
{
    return inName.empty() || inName == "." || inName == ".." || inName.find('/') != std::string::npos ||
           inName.find('\0') != std::string::npos;
}

std::mutex& VolumeMutex()
{
    static std::mutex sMutex;
    return sMutex;
}
// VolumeMutex must be held while the returned map is used.
std::map<std::string, std::string>& Volumes()
{
    static std::map<std::string, std::string> sVolumes;
    return sVolumes;
}

// Mount points of the machine (decoded from /proc/self/mounts).
std::vector<std::string> MountPoints()
{
    std::vector<std::string> out;
    // The 'e' in the mode closes the file on exec, so child processes do not inherit it.
    FILE* f = std::fopen("/proc/self/mounts", "re");
    if (f == nullptr)
        return out;
    char line[4096];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::string l(line);
        // The mount point is the second field of a line, between the first and the second space.
        size_t a = l.find(' ');
        if (a == std::string::npos)
            continue;
        size_t b = l.find(' ', a + 1);
        if (b == std::string::npos)
            continue;
        std::string raw = l.substr(a + 1, b - a - 1), mp;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Blanks and some other characters appear as a backslash and three octal digits, so a
            // space reads as \040: strtol gives 32 and i skips the digits. The length test keeps
            // the three digits within the text.
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                mp.push_back(char(std::strtol(raw.substr(i + 1, 3).c_str(), nullptr, 8)));
                i += 3;
            } else {
                mp.push_back(raw[i]);
            }
        }
        out.push_back(mp);
    }
    std::fclose(f);
    return out;
}

// "/mnt/data/" gives "data", while "/" gives an empty text, as nothing follows its slash.
std::string LastName(const std::string& inFolderPath)
{
    std::string p = inFolderPath;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Folder path (with final '/') of a volume name, or empty.
std::string MountPointOf(const std::string& inVolume)
{
    {
        // The table is asked first, so a name set by the program hides a mounted volume of the
        // same name. The lock is dropped before the mount list is read.
        std::lock_guard<std::mutex> lock(VolumeMutex());
        auto it = Volumes().find(inVolume);
        if (it != Volumes().end())
            return it->second;
    }
    for (const std::string& mp : MountPoints()) {
        // The root has no last name to match, so it is left out here and can be reached by name
        // only through the table.
        if (mp != "/" && LastName(mp) == inVolume)
            return mp.back() == '/' ? mp : mp + "/";
    }
    return std::string();
}

// Resolves the part of an absolute normalised path that exists on disk
// through realpath and appends the rest unchanged.
std::string ResolveExisting(const std::string& inPath)
{
    // The text must not be empty, as substr(1) below would throw beyond the end. Callers pass
    // normalised absolute paths.
    bool folder = !inPath.empty() && inPath.back() == '/';
    Parts parts = Split(inPath.substr(1), '/');
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();
    // n is the count of leading names tried, from all of them down to 0, which is "/" alone. With
    // /data a link to /srv/d and no "new" in it, "/data/new/x" fails for 3 and 2 names, succeeds
    // for 1 and becomes "/srv/d/new/x".
    for (size_t n = parts.size() + 1; n-- > 0;) {
        std::string prefix = "/";
        for (size_t i = 0; i < n; ++i)
            prefix += parts[i] + (i + 1 < n ? "/" : "");
        char buf[PATH_MAX];
        if (::realpath(prefix.c_str(), buf) == nullptr)
            continue;
        std::string out = buf;
        for (size_t i = n; i < parts.size(); ++i) {
            if (out.back() != '/')
                out += '/';
            out += parts[i];
        }
        // realpath returns no final '/', so the folder mark is put back.
        if (folder && out.back() != '/')
            out += '/';
        return NormalizeText(out);
    }
    return inPath;
}

}  // namespace vfp_detail

using namespace vfp_detail;

VFilePath::VFilePath(const VString& inFullPath, EFilePathStyle inStyle) { FromFullPath(inFullPath, inStyle); }

VFilePath::VFilePath(const VFilePath& inBaseFolder, const VString& inRelativePath, EFilePathStyle inStyle)
{
    (void)FromRelativePath(inBaseFolder, inRelativePath, inStyle);
}

VFilePath::~VFilePath() = default;

VFilePath& VFilePath::FromFullPath(const VString& inFullPath, EFilePathStyle inStyle)
{
    // The text is copied before fPath is cleared, so a path can be rebuilt from its own text.
    std::string text = Utf8(inFullPath);
    fPath.Clear();
    if (text.empty() || text.find('\0') != std::string::npos)
        return *this;
    // In the other styles only a text starting with '/' is accepted, and it is stored as given,
    // without normalising.
    if (inStyle != FPS_LEGACY) {
        if (text[0] == '/')
            fPath = FromUtf8(text);
        return *this;
    }
    // "Volume:a:b:" — a text starting with '/' is a POSIX full path even here.
    if (text[0] == '/') {
        fPath = FromUtf8(text);
        return *this;
    }
    size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos) {
        // A bare volume name without ':' is the volume's folder.
        if (colon == 0)
            return *this;
        colon = text.size();
    }
    // For "Data:a:b" the volume is "Data" and the rest ":a:b", whose leading ':' marks it as
    // relative to the mount folder. A bare "Data" gets ":" as its rest and yields the mount folder
    // itself. An unknown volume leaves the path empty.
    std::string mount = MountPointOf(text.substr(0, colon));
    if (mount.empty())
        return *this;
    VFilePath base(FromUtf8(mount));
    std::string rest = colon < text.size() ? text.substr(colon) : std::string(":");
    (void)FromRelativePath(base, FromUtf8(rest), FPS_LEGACY);
    return *this;
}

bool VFilePath::FromRelativePath(const VFilePath& inBaseFolder, const VString& inRelativePath, EFilePathStyle inStyle)
{
    std::string rel = Utf8(inRelativePath);
    std::string base = Utf8(inBaseFolder.fPath);
    fPath.Clear();
    if (rel.find('\0') != std::string::npos)
        return false;
    // An absolute text replaces the base, which then need not be a folder or even valid.
    if (inStyle != FPS_LEGACY && !rel.empty() && rel[0] == '/') {
        fPath = FromUtf8(NormalizeText(rel));
        return IsValid();
    }
    if (!inBaseFolder.IsFolder())
        return false;
    // A folder text ends in '/', so a name can be appended directly.
    std::string joined = base;
    if (inStyle != FPS_LEGACY) {
        joined += rel;
    } else {
        // Legacy: a leading ':' only says "relative"; after that, each empty
        // component (two ':' in a row) goes up one level.
        size_t start = (!rel.empty() && rel[0] == ':') ? 1 : 0;
        std::string body = rel.substr(start);
        bool folder = !body.empty() && body.back() == ':';
        if (folder)
            body.pop_back();
        if (!body.empty()) {
            Parts parts = Split(body, ':');
            for (size_t i = 0; i < parts.size(); ++i) {
                const std::string& p = parts[i];
                // From "/x/y/", "::a" loses its first ':' and splits into "" and "a". That joins
                // to "/x/y/../a", which normalises to "/x/a".
                if (p.empty()) {
                    joined += "../";
                    continue;
                }
                if (p.find('/') != std::string::npos)
                    return false;   // a '/' in a legacy name has no POSIX form here
                joined += p;
                // A final ':' marks a folder, so "a:" ends in '/' and "a" does not.
                if (i + 1 < parts.size() || folder)
                    joined += '/';
            }
        }
    }
    fPath = FromUtf8(NormalizeText(joined));
    return IsValid();
}

bool VFilePath::GetLegacyPath(VString& outPath) const
{
    outPath.Clear();
    if (!IsValid())
        return false;
    std::string path = Utf8(fPath);
    std::string bestName, bestMount;
    {
        // The longest mount containing the path wins, so a volume mounted inside another is named
        // by itself and not by the outer one. On equal length the table keeps its name, because
        // the second loop needs a strictly longer mount.
        std::lock_guard<std::mutex> lock(VolumeMutex());
        for (const auto& [name, mount] : Volumes())
            if (path.compare(0, mount.size(), mount) == 0 && mount.size() > bestMount.size()) {
                bestName = name;
                bestMount = mount;
            }
    }
    for (const std::string& mp : MountPoints()) {
        // With the final '/' a mount at /mnt/data cannot claim a file under /mnt/database.
        std::string m = mp.back() == '/' ? mp : mp + "/";
        if (mp != "/" && path.compare(0, m.size(), m) == 0 && m.size() > bestMount.size()) {
            bestName = LastName(mp);
            bestMount = m;
        }
    }
    // The root is no candidate among the mount points, so a path outside other volumes has no ':'
    // form unless the table provides one.
    if (bestMount.empty())
        return false;
    std::string rest = path.substr(bestMount.size());
    for (char& c : rest)
        if (c == '/')
            c = ':';
    // With a volume mounted at /media/disk, "/media/disk/a/b.txt" leaves "a/b.txt" and becomes
    // "disk:a:b.txt".
    outPath = FromUtf8(bestName + ":" + rest);
    return true;
}

void VFilePath::GetPath(VString& outPath, EFilePathStyle inStyle) const
{
    if (inStyle == FPS_LEGACY) {
        if (!GetLegacyPath(outPath))
            outPath = fPath;   // a '/' text is the POSIX full path in both syntaxes
        return;
    }
    outPath = fPath;
}

bool VFilePath::GetRelativePath(const VFilePath& inBaseFolder, VString& outPath, EFilePathStyle inStyle) const
{
    // Set first so that a caller still has the full path when the answer is false.
    outPath = fPath;
    if (!IsValid() || !inBaseFolder.IsFolder())
        return false;
    std::string path = NormalizeText(Utf8(fPath));
    std::string base = NormalizeText(Utf8(inBaseFolder.fPath));
    // The base ends in '/', so the match ends at a name boundary. A path equal to the base
    // succeeds with an empty text.
    if (path.size() < base.size() || path.compare(0, base.size(), base) != 0)
        return false;
    std::string rest = path.substr(base.size());
    if (inStyle == FPS_LEGACY)
        for (char& c : rest)
            if (c == '/')
                c = ':';
    outPath = FromUtf8(rest);
    return true;
}

// Unlike GetRelativePath, this also reaches paths outside the base, by climbing with "../" to the
// last folder both share.
bool VFilePath::GetRelativePosixPath(const VFilePath& inBaseFolder, VString& outPath) const
{
    outPath.Clear();
    if (!IsValid() || !inBaseFolder.IsFolder())
        return false;
    std::string path = NormalizeText(Utf8(fPath));
    std::string base = NormalizeText(Utf8(inBaseFolder.fPath));
    bool folder = path.back() == '/';
    Parts p = Split(path.substr(1), '/');
    Parts b = Split(base.substr(1), '/');
    if (!p.empty() && p.back().empty())
        p.pop_back();
    if (!b.empty() && b.back().empty())
        b.pop_back();
    // A file's own name never matches a folder of the base.
    size_t limit = folder ? p.size() : (p.empty() ? 0 : p.size() - 1);
    size_t common = 0;
    // From base "/a/b/" to the file "/a/c/d.txt" only "a" is shared, so one "../" is followed by
    // "c/d.txt". For the file "/a/b" the limit is 1, which gives "../b" and not an empty text.
    while (common < b.size() && common < limit && p[common] == b[common])
        ++common;
    std::string out;
    for (size_t i = common; i < b.size(); ++i)
        out += "../";
    for (size_t i = common; i < p.size(); ++i) {
        out += p[i];
        if (i + 1 < p.size() || folder)
            out += '/';
    }
    outPath = FromUtf8(out);
    return true;
}

bool VFilePath::IsFolder() const
{
    VIndex n = fPath.GetLength();
    return n > 0 && fPath[n - 1] == '/';
}

bool VFilePath::IsRoot() const { return fPath.GetLength() == 1 && fPath[0] == '/'; }

void VFilePath::GetName(VString& outName) const
{
    outName = FromUtf8(IsValid() ? LastName(Utf8(fPath)) : std::string());
    if (IsRoot())
        outName.Clear();
}

void VFilePath::GetFileName(VString& outName, bool inWithExtension) const
{
    GetName(outName);
    if (inWithExtension)
        return;
    std::string n = Utf8(outName);
    size_t dot = n.rfind('.');
    // A dot in first place belongs to the name: ".profile" stays whole, while "a.tar.gz" loses
    // only ".gz".
    if (dot != std::string::npos && dot > 0)
        outName = FromUtf8(n.substr(0, dot));
}

bool VFilePath::GetExtension(VString& outExtension) const
{
    VString name;
    GetName(name);
    std::string n = Utf8(name);
    size_t dot = n.rfind('.');
    outExtension.Clear();
    // Same rule as in GetFileName, so name and extension always split at the same dot. A name
    // ending in '.' has an empty extension and reports false.
    if (dot == std::string::npos || dot == 0)
        return false;
    outExtension = FromUtf8(n.substr(dot + 1));
    return !outExtension.IsEmpty();
}

bool VFilePath::MatchExtension(const VString& inExtension, bool inDiacritical) const
{
    VString ext;
    if (!GetExtension(ext) || inExtension.IsEmpty())
        return false;
    return ext.EqualToString(inExtension, inDiacritical);
}

VFilePath& VFilePath::SetExtension(const VString& inExtension)
{
    if (!IsFile())
        return *this;
    VString base;
    GetFileName(base, false);
    // The extension is expected without its '.': "a.txt" with "md" becomes "a.md". An empty one
    // removes the extension and its dot.
    if (!inExtension.IsEmpty()) {
        base.AppendUniChar('.');
        base.AppendString(inExtension);
    }
    return SetFileName(base);
}

VFilePath& VFilePath::SetFileName(const VString& inName, bool inWithExtension)
{
    if (!IsFile())
        return *this;
    VString name = inName;
    if (!inWithExtension) {
        VString ext;
        // The extension is read from the old name, so this must happen before the path is replaced
        // below.
        if (GetExtension(ext)) {
            name.AppendUniChar('.');
            name.AppendString(ext);
        }
    }
    // ToSubFile clears the parent when the name is empty or holds a '/', and the assignment then
    // empties this path too.
    VFilePath parent;
    if (!GetParent(parent)) {
        fPath.Clear();
        return *this;
    }
    *this = parent.ToSubFile(name);
    return *this;
}

bool VFilePath::GetParent(VFilePath& outParent) const
{
    // The output is cleared before this path is read, so it must be a different object.
    outParent.fPath.Clear();
    if (!IsValid() || IsRoot())
        return false;
    std::string p = Utf8(fPath);
    if (p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return false;
    // The slash is kept, so the parent is a folder: "/a/b/" gives "/a/" and "/a" gives "/".
    outParent.fPath = FromUtf8(p.substr(0, slash + 1));
    return true;
}

VFilePath& VFilePath::ToParent()
{
    // GetParent needs a separate output object. For the root it fails, and this path becomes
    // empty.
    VFilePath parent;
    (void)GetParent(parent);
    *this = parent;
    return *this;
}

bool VFilePath::GetFolder(VFilePath& outFolder) const
{
    if (IsFolder()) {
        outFolder = *this;
        return true;
    }
    return GetParent(outFolder);
}

VFilePath& VFilePath::ToSubFolder(const VString& inName)
{
    std::string name = Utf8(inName);
    // A failure empties the path, and an empty path is no folder, so the rest of a chain of calls
    // stays empty and one check at the end is enough.
    if (!IsFolder() || IsBadName(name)) {
        fPath.Clear();
        return *this;
    }
    fPath.AppendString(inName);
    fPath.AppendUniChar('/');
    return *this;
}

VFilePath& VFilePath::ToSubFile(const VString& inName)
{
    std::string name = Utf8(inName);
    if (!IsFolder() || IsBadName(name)) {
        fPath.Clear();
        return *this;
    }
    fPath.AppendString(inName);
    return *this;
}

VFilePath& VFilePath::ToFolder()
{
    if (IsFile())
        fPath.AppendUniChar('/');
    return *this;
}

VFilePath& VFilePath::ToFile()
{
    // The root is left alone, since without its slash nothing would remain.
    if (IsFolder() && !IsRoot())
        fPath.Truncate(fPath.GetLength() - 1);
    return *this;
}

VFilePath& VFilePath::Normalize()
{
    fPath = FromUtf8(NormalizeText(Utf8(fPath)));
    return *this;
}

bool VFilePath::IsInside(const VFilePath& inRootFolder, bool inFollowLinks) const
{
    if (!IsValid() || !inRootFolder.IsValid())
        return false;
    std::string path = NormalizeText(Utf8(fPath));
    std::string root = NormalizeText(Utf8(inRootFolder.fPath));
    // The final '/' makes the comparison stop at a name boundary: root "/data/" does not take in
    // "/database/x".
    if (root.back() != '/')
        root += '/';
    if (inFollowLinks) {
        // Both sides are resolved, or a root reached through a link would not match its own
        // contents. Names that do not exist yet are kept as text, so a file about to be created
        // can be tested.
        path = ResolveExisting(path);
        root = ResolveExisting(root);
        if (root.back() != '/')
            root += '/';
    }
    if (path.back() != '/' && path + "/" == root)
        return true;   // the root named as a file path
    return path.size() >= root.size() && path.compare(0, root.size(), root) == 0;
}

void VFilePath::SetVolumeMountPoint(const VString& inVolumeName, const VFilePath& inMountPoint)
{
    // A mount that is not absolute normalises to an empty text and is ignored. The stored text
    // must end in '/', because MountPointOf returns table entries as they are and GetLegacyPath
    // compares them as folder prefixes.
    std::string mount = NormalizeText(Utf8(inMountPoint.fPath));
    if (mount.empty())
        return;
    if (mount.back() != '/')
        mount += '/';
    std::lock_guard<std::mutex> lock(VolumeMutex());
    Volumes()[Utf8(inVolumeName)] = mount;
}

std::vector<std::pair<VString, VFilePath>> VFilePath::GetVolumes()
{
    std::vector<std::pair<VString, VFilePath>> out;
    std::vector<std::string> names;
    auto add = [&](const std::string& inName, const std::string& inMount) {
        // The first entry with a name is kept, and the table is added before the mount points, in
        // line with the order MountPointOf uses.
        if (inName.empty() || std::find(names.begin(), names.end(), inName) != names.end())
            return;
        names.push_back(inName);
        out.emplace_back(FromUtf8(inName), VFilePath(FromUtf8(inMount.back() == '/' ? inMount : inMount + "/")));
    };
    {
        std::lock_guard<std::mutex> lock(VolumeMutex());
        for (const auto& [name, mount] : Volumes())
            add(name, mount);
    }
    for (const std::string& mp : MountPoints())
        add(mp == "/" ? std::string("/") : LastName(mp), mp);
    return out;
}

void VFilePath::RemoveVolumeMountPoint(const VString& inVolumeName)
{
    // Only the table entry goes; the name may still resolve afterwards through a mounted volume
    // that has the same last name.
    std::lock_guard<std::mutex> lock(VolumeMutex());
    Volumes().erase(Utf8(inVolumeName));
}

}  // namespace ovak
