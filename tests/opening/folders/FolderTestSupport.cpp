// Test support for the folder kinds (see FolderTestSupport.h).
#include "FolderTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace ovak;

namespace folders_test {

// Builds a throwaway folder tree and points HOME, the XDG variables and the executable path into
// it, so that the folder code works on known ground. Each change of a variable first records the
// old value in fSaved, from which the destructor restores it before removing the tree. The free
// functions turn paths into file and folder objects and back into text.
TempEnvironment::TempEnvironment()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ovak_folders_XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    fRoot = made != nullptr ? std::string(made) : std::string("/nonexistent");
    MakeFolder("home");
    SetEnv("HOME", Path("home"));
    // These folders are only named, not made, so tests can watch them being created.
    SetEnv("XDG_CONFIG_HOME", Path("config"));
    SetEnv("XDG_CACHE_HOME", Path("cache"));
    SetEnv("XDG_DATA_HOME", Path("data"));
    SetEnv("XDG_DATA_DIRS", Path("shared") + ":/usr/share");
    Write("app/bin/8z", "");
    SetExecutablePathForTesting(VFilePath(VString(Path("app/bin/8z").c_str())));
}

TempEnvironment::~TempEnvironment()
{
    SetExecutablePathForTesting(VFilePath());
    // Undone backwards, because a variable may be changed twice. If XDG_CONFIG_HOME went from its
    // original to "config" and then to a relative path, going forwards would leave "config"
    // behind.
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
        // Tells a variable that was not set from one that was set but empty.
        if (it->second.first)
            ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    // The error code keeps both calls from throwing inside a destructor.
    std::error_code ec;
    std::filesystem::permissions(fRoot, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(fRoot, ec);
}

void TempEnvironment::SetEnv(const char* inName, const std::string& inValue)
{
    const char* old = std::getenv(inName);
    // The old value is copied before setenv runs, which may invalidate the pointer.
    fSaved.push_back({inName, {old != nullptr, old != nullptr ? old : ""}});
    ::setenv(inName, inValue.c_str(), 1);
}

void TempEnvironment::UnsetEnv(const char* inName)
{
    const char* old = std::getenv(inName);
    fSaved.push_back({inName, {old != nullptr, old != nullptr ? old : ""}});
    ::unsetenv(inName);
}

void TempEnvironment::Write(const std::string& inRelative, const std::string& inContent) const
{
    std::filesystem::path path(Path(inRelative));
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the content is on disk on
    // return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << inContent;
}

void TempEnvironment::MakeFolder(const std::string& inRelative) const
{
    std::filesystem::create_directories(Path(inRelative));
}

bool TempEnvironment::IsFolder(const std::string& inRelative) const
{
    return std::filesystem::is_directory(Path(inRelative));
}

VRefPtr<VFile> File(const std::string& inPath)
{
    return VRefPtr<VFile>(new VFile(VFilePath(VString(inPath.c_str()))), false);
}

VRefPtr<VFolder> Folder(const std::string& inPath)
{
    VFilePath path(VString(inPath.c_str()));
    // Marks the path as a folder's, so callers may leave out the final slash.
    path.ToFolder();
    return VRefPtr<VFolder>(new VFolder(path), false);
}

// Takes over the caller's reference. A null folder gives an empty string.
std::string PathOf(VFolder* inAdopted)
{
    VRefPtr<VFolder> folder = AdoptRef(inAdopted);
    return folder ? folder->GetPath().GetPath().ToStdString() : std::string();
}

std::string PathOf(VFile* inAdopted)
{
    VRefPtr<VFile> file = AdoptRef(inAdopted);
    return file ? file->GetPath().GetPath().ToStdString() : std::string();
}

}  // namespace folders_test
