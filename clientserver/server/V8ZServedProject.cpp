// The packed project the clients of a served database receive (see
// server_PackClientProject in V8ZServer.h): the project alone, without the
// data file, backups or logs a served archive may hold, made in the
// server's folder of the product's cache.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "project/V8ZProductFolders.h"
#include "project/V8ZProjectPacker.h"
#include "clientserver/server/V8ZServer.h"
#include "platform/core/VFolder.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;

// The server's own folder of the product's cache for this database, named
// by the structure's name and a digest of its full path (projects carry no
// UUID of their own), so that two served databases never share it.
bool sp_CacheFolder(const fs::path& inStructure, fs::path& outFolder, bool inCreate = true)
{
    VRefPtr<VFolder> cache = AdoptRef(RetainProductSystemFolder(11, inCreate));
    if (!cache)
        return false;
    char digest[32];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(std::hash<std::string>()(inStructure.string())));
    outFolder =
        fs::path(cache->GetPath().GetPath().ToStdString()) / "Served" / (inStructure.stem().string() + "-" + digest);
    std::error_code ec;
    if (inCreate)
        fs::create_directories(outFolder, ec);
    return !ec;
}

}   // namespace

VFolder* server_RetainServedCacheFolder(const VFilePath& inStructure, const char* inName, bool inCreate)
{
    fs::path folder;
    if (inStructure.IsEmpty() || !sp_CacheFolder(inStructure.GetPath().ToStdString(), folder, inCreate))
        return nullptr;
    folder /= inName;
    std::error_code ec;
    if (inCreate)
        fs::create_directories(folder, ec);
    return new VFolder(VFilePath(VString((folder.string() + "/").c_str())));
}

bool server_PackClientProject(V8ZServedDatabase& ioServed, std::string& outError)
{
    outError.clear();
    const fs::path structure = ioServed.fStructurePath.GetPath().ToStdString();
    const bool packed = ioServed.fStructurePath.MatchExtension(VString("8ZZ"));
    const bool project = ioServed.fStructurePath.MatchExtension(VString("8ZProject"));
    ioServed.fClientProjectPath = VFilePath();
    if (!packed && !project)
        return true;   // a binary structure: clients are sent no project
    if (packed && projpack_HoldsOnlyProject(structure)) {
        ioServed.fClientProjectPath = ioServed.fStructurePath;
        return true;
    }
    fs::path folder;
    if (!sp_CacheFolder(structure, folder)) {
        outError = "the product's cache folder cannot be made";
        return false;
    }
    const std::string name = structure.stem().string() + ".8ZZ";
    const fs::path target = folder / name;
    const bool made = packed ? projpack_Repack(structure, target, outError)
                             : projpack_PackFolder(structure.parent_path(), target, outError);
    if (!made)
        return false;
    ioServed.fClientProjectPath = VFilePath(VString(target.string().c_str()));
    ioServed.fStructureFileName = VString(name.c_str());
    return true;
}

}   // namespace ovak
