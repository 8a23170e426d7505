// Loading the component databases of a folder: the loose structure and
// project files first, then one file of each database package, each opened
// through the installed component opener, with duplicates by name refused
// and files already loaded skipped.
#include <algorithm>
#include <cctype>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/engine/DB8Z.h"
#include "values/context/VCalcBlock.h"

namespace ovak {

namespace {
namespace fs = std::filesystem;

std::atomic<V8ZDatabase::ComponentOpener> sOpener{nullptr};

constexpr int32_t kComponentOpenFailed = -10510;
constexpr uint32_t kComponentDuplicateName = 11;

bool dbcomp_HasExtension(const fs::path& inPath, const char* inExtension)
{
    std::string ext = inPath.extension().string();
    std::string want = std::string(".") + inExtension;
    return ext.size() == want.size() &&
           std::equal(ext.begin(), ext.end(), want.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

bool dbcomp_IsLoadable(const fs::path& inPath)
{
    return dbcomp_HasExtension(inPath, "8ZB") || dbcomp_HasExtension(inPath, "8ZC") ||
           dbcomp_HasExtension(inPath, "8ZProject") || dbcomp_HasExtension(inPath, "8ZZ");
}

// The entries of a folder in name order (files or folders); empty when it
// cannot be listed.
std::vector<fs::path> dbcomp_List(const fs::path& inFolder, bool inFolders)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(inFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (inFolders ? it->is_directory(kind) : it->is_regular_file(kind))
            entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

const fs::path* dbcomp_First(const std::vector<fs::path>& inFiles, const char* inExtension)
{
    for (const fs::path& f : inFiles)
        if (dbcomp_HasExtension(f, inExtension))
            return &f;
    return nullptr;
}

VFilePath dbcomp_ToPath(const fs::path& inPath) { return VFilePath(VString(inPath.string().c_str())); }
}  // namespace

void V8ZDatabase::SetComponentOpener(ComponentOpener inOpener) { sOpener.store(inOpener); }
V8ZDatabase::ComponentOpener V8ZDatabase::GetComponentOpener() { return sOpener.load(); }

VFilePath V8ZDatabase::GetComponentFile() const { return VFilePath(VString(fComponentFile.c_str())); }

void V8ZDatabase::_LoadComponents(int32_t inKind, const VFilePath& inFolder, bool inInternalFolder)
{
    if (!inFolder.IsValid())
        return;
    const fs::path folder(inFolder.GetPath().ToStdString());
    for (const fs::path& file : dbcomp_List(folder, false))
        if (dbcomp_IsLoadable(file))
            (void)_LoadOneComponent(inKind, dbcomp_ToPath(file), inInternalFolder);

    const char* preferred = fCompiled ? "8ZC" : "8ZB";
    const char* fallback = fCompiled ? "8ZB" : "8ZC";
    for (const fs::path& package : dbcomp_List(folder, true)) {
        if (!dbcomp_HasExtension(package, "8zbase"))
            continue;
        const std::vector<fs::path> files = dbcomp_List(package, false);
        const fs::path* chosen = dbcomp_First(files, "8ZZ");
        if (chosen == nullptr)
            chosen = dbcomp_First(files, preferred);
        if (chosen == nullptr)
            chosen = dbcomp_First(files, fallback);
        std::vector<fs::path> project;
        if (chosen == nullptr) {
            project = dbcomp_List(package / "Project", false);
            chosen = dbcomp_First(project, "8ZProject");
        }
        if (chosen != nullptr)
            (void)_LoadOneComponent(inKind, dbcomp_ToPath(*chosen), inInternalFolder);
    }
}

bool V8ZDatabase::_LoadOneComponent(int32_t inKind, const VFilePath& inFile, bool inInternalFolder)
{
    VString name;
    inFile.GetFileName(name, false);
    const std::string path = inFile.GetPath().ToStdString();
    CDB8ZBase* base = GetDB8ZBase();
    bool loaded = base != nullptr && base->GetStructurePath().ToStdString() == path;
    bool duplicate = false, sameKind = false;
    for (V8ZDatabase* component : fComponents) {
        VString other;
        component->GetName(other, true);
        if (other.EqualToString(name, false)) {
            duplicate = true;
            sameKind = sameKind || component->fComponentKind == inKind;
        }
        if (component->fComponentFile == path)
            loaded = true;
    }
    if (duplicate) {
        if (sameKind) {
            auto* e = new VErrorBase(MakeError(FourCC("8zcm"), kComponentDuplicateName));
            e->SetString("db_name", name);
            _PushRetainedError(e);
        }
        return false;
    }
    if (loaded)
        return true;
    ComponentOpener opener = sOpener.load();
    V8ZDatabase* component =
        opener != nullptr ? opener(this, inKind, inFile, int32_t(fComponents.size()) + 1) : nullptr;
    if (component == nullptr) {
        auto* e = new VErrorBase(LanguageErrorCode(kComponentOpenFailed));
        e->SetString("component_name", inFile.GetPath());
        _PushRetainedError(e);
        return false;
    }
    component->fComponentKind = inKind;
    component->fComponentFile = path;
    if (inInternalFolder)
        component->SetUnrestrictedAccessToHostFromCommands(true);
    fComponents.push_back(component);   // takes the opener's reference
    return true;
}

}  // namespace ovak
