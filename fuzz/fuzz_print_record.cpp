// fuzz-libs: app forms platform_graphics platform_mac platform_core toolbox
// Reads arbitrary bytes as a legacy print record (the first 120 bytes,
// repaired as after loading from old storage) followed by its
// extended-information block, in this byte order and converted from the
// other one. Nothing may read past the bytes; settings made from them write
// again as a record and a block that load back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/mac/MacHandles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ovak;
    if (size > (1u << 16))
        return 0;
    TPrint8Z record;
    std::memcpy(record.fBytes, data, size < TPrint8Z::kSize ? size : TPrint8Z::kSize);
    CheckRawTPrintData(record);
    const size_t rest = size > TPrint8Z::kSize ? size - TPrint8Z::kSize : 0;
    for (bool otherOrder : {false, true}) {
        std::vector<uint8_t> block(data + (size - rest), data + size);
        if (otherOrder && !ByteSwapPrintRecordWithExtendedInfo(block.data(), block.size()))
            continue;
        VRefPtr<VPrintSettings> settings = LoadPrintRecordWithLegacyExtendedInfo(record, block.data(), block.size());
        if (!settings)
            continue;
        TPrint8Z written;
        std::vector<uint8_t> again;
        char** handle = nullptr;
        SavePrintRecordWithLegacyExtendedInfo(settings.Get(), &written, &handle);
        if (handle == nullptr)
            std::abort();
        const std::vector<uint8_t> bytes(*handle, *handle + GetHandleSize(handle));
        effhandle(handle);
        if (!IsValidMyResPrintRecord(bytes.data(), bytes.size()) ||
            !LoadPrintRecordWithLegacyExtendedInfo(written, bytes.data(), bytes.size()))
            std::abort();
    }
    return 0;
}
