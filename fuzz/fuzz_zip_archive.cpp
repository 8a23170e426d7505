// fuzz-libs: platform_zip platform_core toolbox
// Opens hostile bytes as a ZIP archive and reads every entry with a small
// bound: no listed name leaves the archive ('..', a leading '/'), and what
// an entry gives never passes its declared size or the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/VError.h"
#include "platform/zip/VZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::VRefPtr<ovak::VZipArchive> archive =
        ovak::AdoptRef(ovak::VZipArchive::OpenFromBytes(data, size, ovak::VString("pass")));
    if (archive != nullptr) {
        for (const ovak::VZipEntryInfo& entry : archive->GetEntries()) {
            const std::string name = entry.fName.ToStdString();
            if (name.empty() || name[0] == '/' || name == ".." || name.rfind("../", 0) == 0 ||
                name.find("/../") != std::string::npos)
                std::abort();
            if (entry.fIsFolder)
                continue;
            ovak::VMemoryBuffer<> content;
            constexpr uint64_t kBound = 1u << 20;
            if (archive->ReadEntry(entry, content, kBound) == ovak::VE_OK &&
                (content.GetDataSize() != entry.fSize || content.GetDataSize() > kBound))
                std::abort();
        }
    }
    ovak::VErrorContext::Current().Clear();
    return 0;
}
