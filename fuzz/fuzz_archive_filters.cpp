// fuzz-libs: maintenance platform_core toolbox
// Reads hostile bytes through each archive filter: the first byte chooses
// the filter (compression with either codec, redundancy groups of 1 to 4
// records, interlacing steps 1 to 3); sizes read back stay within the
// filter's fixed buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "maintenance/archive/VArchiveFilters.h"
#include "platform/core/VError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    ovak::VErrorContext::Current().Clear();
    ovak::VConstPtrStream lower(data + 1, size - 1);
    std::unique_ptr<ovak::VStream> filter;
    const uint8_t choice = data[0] % 10;
    if (choice < 2)
        filter = std::make_unique<ovak::VCompressStream>(&lower, false, choice + 1, true);
    else if (choice < 6)
        filter = std::make_unique<ovak::VRedundancyStream>(&lower, uint32_t(choice - 1));
    else
        filter = std::make_unique<ovak::VInterlacingStream>(&lower, uint32_t(choice - 6) % 3 + 1);
    if (filter->OpenReading() != ovak::VE_OK)
        return 0;
    std::vector<uint8_t> out(65536);
    for (int i = 0; i < 64; ++i) {
        ovak::VSize got = 0;
        if (filter->GetData(out.data(), out.size(), &got) != ovak::VE_OK || got == 0)
            break;
    }
    (void)filter->CloseReading();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
