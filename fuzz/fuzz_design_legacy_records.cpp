// fuzz-libs: designlists
// Reads hostile bytes as the legacy records of the design lists (first
// byte: 0 the entry filters' records, 1 and 2 a style sheet resource
// converted to and from the native byte order, then read as style
// sheets). Filters that read write their bag and read back to as many
// filters; a style sheet resource converted one way and back is the bytes
// it was, and the sheets it reads write their bag and read back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "designlists/VDesignLists.h"
#include "designlists/filters/VFilterManager.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const uint8_t mode = data[0] % 3;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    if (mode == 0) {
        char** handle = nouvhandle(int32_t(length));
        if (handle == nullptr)
            return 0;
        if (length > 0)
            std::memcpy(*handle, bytes, length);
        VRefPtr<VFilterManager_resource> filters = AdoptRef(new VFilterManager_resource(nullptr));
        if (filters->InitFromOldHandle(handle)) {
            VValueBag bag;
            filters->SaveToBag(bag);
            VRefPtr<VFilterManager_resource> again = AdoptRef(new VFilterManager_resource(nullptr));
            again->LoadFromBag(bag);
            if (again->CountFilters() != filters->CountFilters())
                std::abort();
        }
        effhandle(handle);
    } else {
        // Exactly the bytes given: a walk past the size is caught.
        std::vector<uint8_t> sheets(bytes, bytes + length);
        const bool toNative = mode == 1;
        (void)VStyleSheetManager::SwapStyleSheets(toNative, int32_t(sheets.size()), sheets.data());
        (void)VStyleSheetManager::SwapStyleSheets(!toNative, int32_t(sheets.size()), sheets.data());
        if (length > 0 && std::memcmp(sheets.data(), bytes, length) != 0)
            std::abort();
        char** handle = nouvhandle(int32_t(length));
        if (handle == nullptr)
            return 0;
        if (length > 0)
            std::memcpy(*handle, bytes, length);
        VRefPtr<VStyleSheetManager_resource> read = AdoptRef(new VStyleSheetManager_resource(nullptr));
        (void)read->InitFromOldHandle(handle);
        effhandle(handle);
        VValueBag bag;
        read->SaveToBag(bag);
        VRefPtr<VStyleSheetManager_resource> again = AdoptRef(new VStyleSheetManager_resource(nullptr));
        again->LoadFromBag(bag);
        if (again->GetStyleSheets().size() != read->GetStyleSheets().size())
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
