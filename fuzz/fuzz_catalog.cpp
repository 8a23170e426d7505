// fuzz-libs: opening database language values platform_engine platform_mac platform_core toolbox
// Reads hostile text as a project's catalog ("Sources/catalog.8ZCatalog")
// and builds the engine structure from it, as a project opening does. The
// UUIDs given to the elements are stable (a second pass gives none), a
// structure that is made describes itself again, and a refused catalog
// leaves no private folder behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "opening/host/V8ZHostEngineBase.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "FuzzScratch.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const fs::path& Scratch()
{
    static const fs::path sRoot = [] {
        fs::path root = ovak_fuzz::Scratch() / "catalog";
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "Project" / "Sources");
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
        return root;
    }();
    return sRoot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const fs::path& scratch = Scratch();
    {
        std::ofstream out(scratch / "Project" / "Sources" / "catalog.8ZCatalog", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const VString name("fuzz");
    VFile project(VFilePath(VString((scratch / "Project" / "fuzz.8ZProject").c_str())));
    VRefPtr<VValueBag> definition;
    if (opening_ReadProjectCatalog(project, name, definition)) {
        if (!definition)
            std::abort();
        (void)opening_CompleteDefinitionUUIDs(*definition);
        if (opening_CompleteDefinitionUUIDs(*definition))
            std::abort();   // every element has its UUID after one pass
        opening_NormalizeDefinitionBooleans(*definition);
        std::string folder;
        CDB8ZBase* base = opening_CreateProjectBase(*definition, name, folder);
        if (base == nullptr) {
            std::error_code ec;
            if (!folder.empty() || !fs::is_empty(scratch / "tmp", ec))
                std::abort();
        } else {
            VRefPtr<VValueBag> again = AdoptRef(base->RetainStructureDefinition());
            if (!again)
                std::abort();
            base->Close();
            base->Release();
            opening_RemoveBaseFolder(folder);
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
