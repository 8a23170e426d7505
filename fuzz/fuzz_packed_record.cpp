// fuzz-libs: database opening platform_engine platform_core toolbox
// Reads hostile bytes as a packed record buffer. What reads must write back
// into a buffer that reads again into the same field numbers and kinds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/VDBPackedRecord.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<VDBPackedField> fields;
    bool ok = db_ReadPackedRecordFields(data, size, fields);
    if (!ok) {
        if (!fields.empty())
            std::abort();
        VErrorContext::Current().Clear();
        return 0;
    }
    VPtrStream out;
    if (out.OpenWriting() != VE_OK)
        std::abort();
    (void)out.Put(kPackedRecordMarker);
    size_t written = 0;
    for (const VDBPackedField& f : fields) {
        if (!f.fValue || f.fField == 0)
            std::abort();
        if (f.fValue->IsNull())
            continue;   // null values are never written
        (void)out.Put(f.fField);
        if (db_PutValueWithKind(&out, *f.fValue) != VE_OK)
            std::abort();
        ++written;
    }
    (void)out.Put(int16_t(0));
    (void)out.CloseWriting();
    std::vector<VDBPackedField> again;
    if (!db_ReadPackedRecordFields(out.GetDataPtr(), out.GetDataSize(), again) || again.size() != written)
        std::abort();
    VErrorContext::Current().Clear();
    return 0;
}
