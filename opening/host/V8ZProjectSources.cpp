// The project side of the host database (see V8ZProjectSources.h): a
// packed project unpacked entry by entry into a private folder with every
// name checked, and the method-file hook of the code descriptors.
#include "opening/host/detail/V8ZProjectSources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "interpreter/context/VCodeDescriptor.h"
#include "methods/VDatabaseMethods.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VRefPtr.h"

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
    VRefPtr<VZipArchive> zip;
    {
        StErrorDrop drop;   // the archive's own error is replaced by the one below
        zip = AdoptRef(VZipArchive::Open(inArchive, VString()));
    }
    if (zip == nullptr) {
        ps_PushError(VE_STREAM_BAD_DATA, "Not a valid packed project: \"" + archive + "\"", inDatabaseName);
        return false;
    }
    const std::vector<VZipEntryInfo>& entries = zip->GetEntries();
    // The project file: at the top, or in a folder of the top.
    std::string prefix;
    bool found = false;
    for (const VZipEntryInfo& e : entries) {
        const std::string name = e.fName.ToStdString();
        if (e.fIsFolder || !ps_EndsWith(name, ".8ZProject") || !ps_IsSafeEntryName(name))
            continue;
        const size_t slash = name.find('/');
        if (slash != std::string::npos && name.find('/', slash + 1) != std::string::npos)
            continue;
        prefix = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        const std::string file = name.substr(prefix.size());
        outProjectName = VString(file.substr(0, file.size() - std::string(".8ZProject").size()).c_str());
        found = true;
        break;
    }
    if (!found) {
        ps_PushError(VE_STREAM_BAD_DATA, "The packed project holds no project file: \"" + archive + "\"",
                     inDatabaseName);
        return false;
    }

    const fs::path root(inFolder);
    uint64_t total = 0;
    // A hostile name anywhere refuses the whole archive: those the archive
    // left out, and those with empty or "." parts.
    bool ok = zip->GetRefusedCount() == 0;
    std::string refused = ok ? std::string() : std::string("..");
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        const VZipEntryInfo& e = entries[i];
        const std::string name = e.fName.ToStdString() + (e.fIsFolder ? "/" : "");
        if (!ps_IsSafeEntryName(name)) {
            refused = name;
            ok = false;
            break;
        }
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
            continue;
        if (e.fSize > kPackedProjectEntryLimit || total + e.fSize > kPackedProjectTotalLimit) {
            refused = name;
            ok = false;
            break;
        }
        total += e.fSize;
        const std::string relative = name.substr(prefix.size());
        std::error_code ec;
        if (e.fIsFolder) {
            fs::create_directories(root / relative, ec);
            ok = !ec;
            continue;
        }
        const fs::path target = root / relative;
        fs::create_directories(target.parent_path(), ec);
        if (!ec) {
            StErrorDrop drop;   // reported below with the entry's name
            ok = zip->ExtractEntry(e, VFilePath(VString(target.string())), kPackedProjectEntryLimit) == VE_OK;
        } else {
            ok = false;
        }
        if (!ok)
            refused = name;
    }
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
