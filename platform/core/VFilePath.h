// VFilePath: the text of a full POSIX path to a file or a folder. A folder
// path ends with '/', a file path does not; an empty path is invalid. Also
// reads and writes the ':' syntax of stored formats ("Volume:folder:file"),
// mapping a volume name to a mount point, and checks that a path stays
// inside a root folder (the guard for paths that come from outside).
#pragma once

#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

enum EFilePathStyle : int32_t {
    FPS_SYSTEM = 0,   // the platform's own syntax: POSIX here
    FPS_POSIX = 1,    // '/' separated
    FPS_LEGACY = 2,   // ':' separated, as stored formats and the language write paths
};

// Thread rule: a path is a value; the volume table behind the ':' syntax is
// shared and locked.
class VFilePath : public VObject {
public:
    VFilePath() = default;
    // A full path in the given style; invalid (empty) when it is not one.
    explicit VFilePath(const VString& inFullPath, EFilePathStyle inStyle = FPS_POSIX);
    // A path relative to a folder (see FromRelativePath).
    VFilePath(const VFilePath& inBaseFolder, const VString& inRelativePath, EFilePathStyle inStyle = FPS_POSIX);
    VFilePath(const VFilePath&) = default;
    VFilePath& operator=(const VFilePath&) = default;
    ~VFilePath() override;

    // Filling. A POSIX full path begins with '/'; a legacy one with a volume
    // name. Anything else (or a NUL character) leaves the path empty.
    VFilePath& FromFullPath(const VString& inFullPath, EFilePathStyle inStyle = FPS_POSIX);
    VFilePath& FromPosix(const VString& inPosixPath) { return FromFullPath(inPosixPath, FPS_POSIX); }
    // Joins a relative path to a folder path and normalises the result.
    // POSIX: "a/b", "./a", "../a" ("/x" is taken as a full path). Legacy:
    // ":a:b" or "a:b"; each further ':' right after another goes up a level.
    // False (path emptied) when the base is not a folder or the text is bad.
    [[nodiscard]] bool FromRelativePath(const VFilePath& inBaseFolder, const VString& inRelativePath,
                                        EFilePathStyle inStyle = FPS_POSIX);
    void Clear() { fPath.Clear(); }

    // Reading out.
    const VString& GetPath() const { return fPath; }
    VString ToPosix() const { return fPath; }
    void GetPosixPath(VString& outPath) const { outPath = fPath; }
    // The path in the ':' syntax; false (text emptied) when no known volume
    // holds it.
    [[nodiscard]] bool GetLegacyPath(VString& outPath) const;
    void GetPath(VString& outPath, EFilePathStyle inStyle) const;

    // The path relative to a base folder when it lies inside it ("a/b.txt",
    // or "a:b.txt" in the legacy style). Otherwise false and the full path.
    bool GetRelativePath(const VFilePath& inBaseFolder, VString& outPath, EFilePathStyle inStyle = FPS_POSIX) const;
    // The POSIX path from a base folder, going up with "../" when needed;
    // false (text emptied) when either path is invalid.
    bool GetRelativePosixPath(const VFilePath& inBaseFolder, VString& outPath) const;

    bool IsValid() const { return !fPath.IsEmpty(); }
    bool IsEmpty() const { return fPath.IsEmpty(); }
    bool IsFolder() const;   // ends with '/'
    bool IsFile() const { return IsValid() && !IsFolder(); }
    bool IsRoot() const;     // "/"

    // Names. GetName: the last component (with its extension, without the
    // folder's slash). GetFileName: a file's name, with or without extension.
    void GetName(VString& outName) const;
    void GetFileName(VString& outName, bool inWithExtension = true) const;
    void GetFolderName(VString& outName) const { GetName(outName); }
    // The text after the last '.' of the name (not counting a leading dot);
    // false and empty when there is none.
    bool GetExtension(VString& outExtension) const;
    // Case-insensitive unless inDiacritical is true; "" matches no extension.
    bool MatchExtension(const VString& inExtension, bool inDiacritical = false) const;
    // Replaces (or with an empty text removes) the extension of a file path.
    VFilePath& SetExtension(const VString& inExtension);
    VFilePath& SetFileName(const VString& inName, bool inWithExtension = true);

    // Moving about. The parent of "/" is invalid. GetFolder: a file's folder,
    // or the folder itself.
    bool GetParent(VFilePath& outParent) const;
    VFilePath& ToParent();
    bool GetFolder(VFilePath& outFolder) const;
    // A child of a folder path. A name that is empty, ".", ".." or holds '/'
    // or NUL empties the path (invalid), so that outside text never walks.
    VFilePath& ToSubFolder(const VString& inName);
    VFilePath& ToSubFile(const VString& inName);
    VFilePath& ToFolder();   // "/a/b" -> "/a/b/"
    VFilePath& ToFile();     // "/a/b/" -> "/a/b" (not for "/")

    // Lexical clean-up: repeated slashes, "." and ".." go ("/.." stays "/").
    VFilePath& Normalize();
    // True when the normalised path is the root folder itself or lies inside
    // it. With inFollowLinks, both are first resolved through symbolic links
    // (the part that exists on disk), so a link inside the root that points
    // outside is refused.
    bool IsInside(const VFilePath& inRootFolder, bool inFollowLinks = false) const;

    bool operator==(const VFilePath& inOther) const { return fPath.EqualToStringRaw(inOther.fPath); }
    bool operator!=(const VFilePath& inOther) const { return !(*this == inOther); }

    // The volumes of the ':' syntax: a name bound to a mount point (a folder
    // path). Unbound names are looked up among the mounted file systems by
    // the last name of their mount point.
    static void SetVolumeMountPoint(const VString& inVolumeName, const VFilePath& inMountPoint);
    static void RemoveVolumeMountPoint(const VString& inVolumeName);
    // Every volume with its mount point: the bound names, then the mounted
    // file systems by the last name of their mount point ("/" for the root),
    // each name once.
    static std::vector<std::pair<VString, VFilePath>> GetVolumes();

private:
    VString fPath;
};

}  // namespace ovak
