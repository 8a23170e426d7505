// fuzz-libs: app forms platform_graphics platform_core toolbox
// Reads arbitrary bytes as a print-settings BLOB ("PS8Z" records in either
// byte order, or stored settings), as the command that loads print settings
// from a BLOB does. A reader made from them applies to settings, and the
// settings written back read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/graphics/VPrintSettingsStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ovak;
    if (size > (1u << 16))
        return 0;
    static const bool installed = [] {
        InstallLegacyPrintSettings();
        return true;
    }();
    (void)installed;
    std::vector<uint8_t> blob(data, data + size);
    std::unique_ptr<VPrintSettingsReader> reader;
    if (CreatePrintSettingsReader(blob.data(), blob.size(), reader) != VE_OK)
        return 0;
    VPrintSettings settings;
    if (!reader || !reader->Apply(settings))
        std::abort();
    const std::vector<uint8_t> stored = VPrintSettingsWriter::Write(settings);
    VPrintSettingsReader again(stored.data(), stored.size());
    VPrintSettings back;
    if (!again.Apply(back) || VPrintSettingsWriter::Write(back) != stored)
        std::abort();
    return 0;
}
