// fuzz-libs: resources database platform_engine platform_mac platform_core toolbox
// Opens hostile bytes as a resource-map file in either byte order (with the
// product's byte-order rules) and reads every resource of every type, by ID
// and by position, with its name. Nothing may be read past the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResFile.h"
#include "resources/VSwapResource.h"
#include "FuzzScratch.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    static const bool installed = [] {
        (void)InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/")));
        return true;
    }();
    (void)installed;
    static const std::string path = [] {
        std::string name = (ovak_fuzz::Scratch() / "resource_map_XXXXXX").string();
        int fd = ::mkstemp(name.data());
        if (fd >= 0)
            ::close(fd);
        return name;
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    if (size > 0)
        (void)std::fwrite(data, 1, size, out);
    std::fclose(out);
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(path.c_str()))));
    auto* store = new CPseudoResFile(file.Get(), true, nullptr);
    if (store->Init(false, true) != 0) {
        delete store;
        return 0;
    }
    std::unique_ptr<std::vector<uint32_t>> types(store->GetTypeList());
    for (uint32_t type : *types) {
        std::unique_ptr<std::vector<int32_t>> ids(store->GetResIDList(type));
        for (int32_t id : *ids) {
            int16_t err = 0;
            (void)store->GetRes(type, id, &err);
            VString name;
            (void)store->GetResName(type, id, name);
            (void)store->GetResSize(type, id);
        }
        for (int32_t i = 1; i <= store->CountRes(type); ++i)
            (void)store->GetIndRes(type, i);
    }
    char** list = store->GetResList();
    if (list != nullptr)
        effhandle(list);
    store->Close(false);
    return 0;
}
