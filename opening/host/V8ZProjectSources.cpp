// The project side of the host database (see V8ZProjectSources.h): a
// packed project unpacked entry by entry into a private folder with every
// name checked, and the method-file hook of the code descriptors.
#include "opening/host/V8ZProjectSources.h"

#include <unzip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "interpreter/VCodeDescriptor.h"
#include "methods/VDatabaseMethods.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;

// The folders of unpacked projects share the prefix of the engine's
// private folders, so that those of killed runs are swept the same way.
constexpr const char* kUnpackedPrefix = "8z-structure-";

void ps_PushError(VError inCode, const std::string& inMessage, const VString& inDatabaseName)
{
    auto* err = new VErrorBase(inCode);
    err->SetMessage(VString(inMessage.c_str()));
    err->SetString("database_name", inDatabaseName);
    _PushRetainedError(err);
}

bool ps_EndsWith(const std::string& inText, const std::string& inEnd)
{
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// A relative name made of plain parts (a trailing "/" marks a folder).
bool ps_IsSafeEntryName(const std::string& inName)
{
    if (inName.empty() || inName[0] == '/' || inName.find('\\') != std::string::npos ||
        inName.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start < inName.size()) {
        size_t slash = inName.find('/', start);
        const size_t end = slash == std::string::npos ? inName.size() : slash;
        const std::string part = inName.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

struct PsEntry {
    std::string fName;
    uint64_t fSize = 0;
};

// The names and sizes of the archive's entries, in archive order; false when
// the directory cannot be read or a name does not fit.
bool ps_ListEntries(unzFile inZip, std::vector<PsEntry>& outEntries)
{
    int rc = unzGoToFirstFile(inZip);
    while (rc == UNZ_OK) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(inZip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name))
            return false;
        outEntries.push_back(PsEntry{std::string(name, info.size_filename), info.uncompressed_size});
        rc = unzGoToNextFile(inZip);
    }
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

// Writes the current entry to inPath; at most inSize bytes are accepted and
// the entry's CRC is checked when it is closed.
bool ps_ExtractCurrent(unzFile inZip, const fs::path& inPath, uint64_t inSize)
{
    if (unzOpenCurrentFile(inZip) != UNZ_OK)
        return false;
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    bool ok = out.good();
    uint64_t total = 0;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        const int read = unzReadCurrentFile(inZip, buffer.data(), unsigned(buffer.size()));
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        total += uint64_t(read);
        if (total > inSize) {
            ok = false;
            break;
        }
        out.write(buffer.data(), read);
        ok = out.good();
    }
    const bool closed = unzCloseCurrentFile(inZip) == UNZ_OK;
    out.close();
    return ok && closed && total == inSize && !out.fail();
}

VFileMethodRepository* ps_MethodFilesOf(V8ZDatabase* inDatabase)
{
    IDatabaseMethods* methods = GetDatabaseMethods(inDatabase);
    return methods != nullptr ? methods->GetMethodFiles() : nullptr;
}

}  // namespace

bool opening_UnpackProjectFolder(const VFilePath& inArchive, const std::string& inFolder,
                                 const VString& inDatabaseName, VString& outProjectName)
{
    outProjectName.Clear();
    const std::string archive = inArchive.GetPath().ToStdString();
    unzFile zip = unzOpen64(archive.c_str());
    if (zip == nullptr) {
        ps_PushError(VE_STREAM_BAD_DATA, "Not a valid packed project: \"" + archive + "\"", inDatabaseName);
        return false;
    }
    std::vector<PsEntry> entries;
    if (!ps_ListEntries(zip, entries)) {
        unzClose(zip);
        ps_PushError(VE_STREAM_BAD_DATA, "Not a valid packed project: \"" + archive + "\"", inDatabaseName);
        return false;
    }
    // The project file: at the top, or in a folder of the top.
    std::string prefix;
    bool found = false;
    for (const PsEntry& e : entries) {
        if (!ps_EndsWith(e.fName, ".8ZProject") || !ps_IsSafeEntryName(e.fName))
            continue;
        const size_t slash = e.fName.find('/');
        if (slash != std::string::npos && e.fName.find('/', slash + 1) != std::string::npos)
            continue;
        prefix = slash == std::string::npos ? std::string() : e.fName.substr(0, slash + 1);
        const std::string file = e.fName.substr(prefix.size());
        outProjectName = VString(file.substr(0, file.size() - std::string(".8ZProject").size()).c_str());
        found = true;
        break;
    }
    if (!found) {
        unzClose(zip);
        ps_PushError(VE_STREAM_BAD_DATA, "The packed project holds no project file: \"" + archive + "\"",
                     inDatabaseName);
        return false;
    }

    const fs::path root(inFolder);
    uint64_t total = 0;
    bool ok = true;
    std::string refused;
    int rc = unzGoToFirstFile(zip);
    for (size_t i = 0; ok && rc == UNZ_OK && i < entries.size(); ++i, rc = unzGoToNextFile(zip)) {
        const PsEntry& e = entries[i];
        // A hostile name anywhere refuses the whole archive.
        if (!ps_IsSafeEntryName(e.fName)) {
            refused = e.fName;
            ok = false;
            break;
        }
        if (e.fName.compare(0, prefix.size(), prefix) != 0 || e.fName.size() == prefix.size())
            continue;
        if (e.fSize > kPackedProjectEntryLimit ||
            total + e.fSize > kPackedProjectTotalLimit) {
            refused = e.fName;
            ok = false;
            break;
        }
        total += e.fSize;
        const std::string relative = e.fName.substr(prefix.size());
        std::error_code ec;
        if (relative.back() == '/') {
            fs::create_directories(root / relative, ec);
            ok = !ec;
            continue;
        }
        const fs::path target = root / relative;
        fs::create_directories(target.parent_path(), ec);
        ok = !ec && ps_ExtractCurrent(zip, target, e.fSize);
        if (!ok)
            refused = e.fName;
    }
    unzClose(zip);
    if (!ok) {
        ps_PushError(VE_STREAM_BAD_DATA,
                     "The packed project \"" + archive + "\" cannot be unpacked (entry \"" + refused + "\").",
                     inDatabaseName);
        return false;
    }
    return true;
}

VFile* opening_UnpackHostProject(const VFile& inArchive, const VString& inDatabaseName, std::string& outFolder)
{
    outFolder.clear();
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec)
        tmp = "/tmp";
    std::string pattern = (tmp / (std::string(kUnpackedPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ps_PushError(VE_FILE_CANNOT_CREATE, "The packed project cannot be unpacked.", inDatabaseName);
        return nullptr;
    }
    const fs::path project = fs::path(pattern) / "Project";
    fs::create_directory(project, ec);
    VString name;
    if (ec || !opening_UnpackProjectFolder(inArchive.GetPath(), project.string(), inDatabaseName, name)) {
        if (ec)
            ps_PushError(VE_FILE_CANNOT_CREATE, "The packed project cannot be unpacked.", inDatabaseName);
        opening_RemoveUnpackedFolder(pattern);
        return nullptr;
    }
    outFolder = pattern;
    const std::string file = (project / (name.ToStdString() + ".8ZProject")).string();
    return new VFile(VFilePath(VString(file.c_str())));
}

void opening_PushProjectError(const char* inWhat, const VFile& inFile, const VString& inDatabaseName)
{
    ps_PushError(VE_STREAM_BAD_DATA, std::string(inWhat) + ": \"" + inFile.GetPath().GetPath().ToStdString() + "\"",
                 inDatabaseName);
}

void opening_RemoveUnpackedFolder(const std::string& inFolder)
{
    if (inFolder.empty())
        return;
    std::error_code ec;
    fs::remove_all(inFolder, ec);
}

void opening_InstallMethodFilesHook() { SetCodeDescMethodFilesHook(&ps_MethodFilesOf); }

}  // namespace ovak
