// fuzz-libs: maintenance platform_core toolbox
// Reads hostile logical archives: the header and catalogue, with every
// count, size and path string bounded, and the stored paths checked.
#include <cstddef>
#include <cstdint>

#include "maintenance/archive/VArchiveStream.h"
#include "platform/core/VError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::VErrorContext::Current().Clear();
    ovak::VConstPtrStream stream(data, size);
    ovak::VArchiveUnStream reader;
    reader.SetStreamer(&stream);
    reader.SetDestinationFolder(ovak::VFilePath(ovak::VString("/nonexistent-fuzz-destination/")));
    if (stream.OpenReading() != ovak::VE_OK)
        return 0;
    (void)reader.ProceedCatalog();
    for (ovak::VArchiveCatalog* entry : reader.GetCatalog())
        if (!entry->GetFile()->GetPath().IsInside(ovak::VFilePath(ovak::VString("/nonexistent-fuzz-destination/"))))
            __builtin_trap();
    (void)stream.CloseReading();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
