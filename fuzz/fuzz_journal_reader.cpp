// fuzz-libs: maintenance platform_engine platform_core toolbox
// Reads hostile journal files: the header, every record's length, checksum
// and payload, each operation as the journal analysis shows and exports it,
// and the JSON export of the whole journal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "maintenance/detail/VJournalAnalysis.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8ZJournal.h"
#include "FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The reader reads files: the input goes to one file of this process.
    static const std::string path = (ovak_fuzz::Scratch() / "input.journal").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
        return 0;
    ovak::VErrorContext::Current().Clear();
    ovak::VRefPtr<ovak::CDB8ZJournalReader> reader(new ovak::CDB8ZJournalReader(), false);
    int64_t count = 0;
    if (reader->Open(ovak::VString(path.c_str()), count) == ovak::VE_OK) {
        if (count < 0)
            __builtin_trap();
        for (int64_t i = 1; i <= count; ++i) {
            ovak::CDB8ZJournalData* op = nullptr;
            if (reader->ReadOperation(i, &op) != ovak::VE_OK)
                continue;
            ovak::VRefPtr<ovak::CDB8ZJournalData> held(op, false);
            ovak::VRefPtr<ovak::VParsedJournalOp> parsed(ovak::VParsedJournalOp::Create(*op, nullptr), false);
            (void)ovak::FormatJournalExportLine(*parsed, 0);
        }
        // Past the end is refused, never read.
        ovak::CDB8ZJournalData* beyond = nullptr;
        if (reader->ReadOperation(count + 1, &beyond) == ovak::VE_OK)
            __builtin_trap();
        ovak::VRefPtr<ovak::VJSONArray> all(new ovak::VJSONArray(), false);
        (void)reader->ExportToJSON(all.Get());
    }
    reader->Close();
    ovak::VErrorContext::Current().Clear();
    std::remove(path.c_str());
    return 0;
}
