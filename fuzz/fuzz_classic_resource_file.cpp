// fuzz-libs: resources platform_mac platform_core toolbox
// Reads hostile bytes as a classic resource file: the map is checked when
// it opens, then every resource of every type is read and converted by
// type. Nothing may be read past the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resources/VClassicResourceFile.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    int16_t err = 0;
    auto file = VClassicResourceFile::FromBytes(std::vector<uint8_t>(data, data + size), err);
    if (!file) {
        if (err == 0)
            std::abort();
        return 0;
    }
    for (int16_t t = 1; t <= file->CountTypes(); ++t) {
        const uint32_t type = file->GetIndType(t);
        for (int16_t i = 1; i <= file->CountResources(type); ++i) {
            const VClassicResourceFile::Reference* r = file->FindIndex(type, i);
            if (r == nullptr)
                std::abort();
            std::vector<uint8_t> bytes;
            (void)file->ReadData(type, *r, bytes);
        }
    }
    return 0;
}
