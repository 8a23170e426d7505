// fuzz-libs: opening database language values platform_mac platform_core toolbox
// Opens hostile bytes as a packed project (".8ZZ"): the project folder is
// unpacked into a private folder, the catalog and the structure settings are
// read from the archive. Nothing may be written outside the private folder,
// a refused archive leaves nothing behind, and what unpacks stays within
// the size bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "FuzzScratch.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A scratch folder of this process; the private folders go to its "tmp".
const fs::path& Scratch()
{
    static const fs::path sRoot = [] {
        fs::path root = ovak_fuzz::Scratch() / "packed";
        fs::create_directories(root / "tmp");
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
        return root;
    }();
    return sRoot;
}

bool IsEmptyFolder(const fs::path& inFolder)
{
    std::error_code ec;
    return fs::is_empty(inFolder, ec) && !ec;
}

// Every file unpacked lies under inRoot (no link leads out) and the sizes
// add up to no more than the bound.
void CheckUnpacked(const fs::path& inRoot)
{
    uint64_t total = 0;
    const std::string root = fs::weakly_canonical(inRoot).string() + "/";
    for (auto it = fs::recursive_directory_iterator(inRoot); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink())
            std::abort();
        if (fs::weakly_canonical(it->path()).string().compare(0, root.size(), root) != 0)
            std::abort();
        if (it->is_regular_file())
            total += it->file_size();
    }
    if (total > kPackedProjectTotalLimit)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& scratch = Scratch();
    const fs::path archive = scratch / "project.8ZZ";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const VString name("fuzz");
    VFile file(VFilePath(VString(archive.c_str())));

    std::string folder;
    VFile* project = opening_UnpackHostProject(file, name, folder);
    if (project == nullptr) {
        if (!folder.empty() || !IsEmptyFolder(scratch / "tmp"))
            std::abort();   // a refused archive leaves nothing behind
    } else {
        if (folder.empty() || !fs::is_directory(folder))
            std::abort();
        CheckUnpacked(folder);
        project->Release();
        opening_RemoveUnpackedFolder(folder);
    }

    VRefPtr<VValueBag> definition;
    (void)opening_ReadProjectCatalog(file, name, definition);
    VOpeningSettings settings;
    (void)opening_ReadStructureSettings(file, nullptr, name, settings);

    std::error_code ec;
    for (auto& e : fs::directory_iterator(scratch / "tmp", ec))
        fs::remove_all(e.path(), ec);
    VErrorContext::Current().Clear();
    return 0;
}
