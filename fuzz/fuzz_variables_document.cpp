// fuzz-libs: app
// Reads hostile bytes as a variables document, value after value up to the
// end mark, into a target that takes every kind: a read never goes past
// the document's end, a length that claims more than the document holds
// stops the reading, and nothing read is kept.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Sources/CoreRuntime/detail/VariablesDocument.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValue.h"
#include "platform/core/VRefPtr.h"
#include "FuzzScratch.h"

namespace {

// A variable of any kind: takes each value and drops it.
class SinkSource : public VDataSource {
public:
    SinkSource() : VDataSource(0) {}
    VDataSource* Clone() const override { return new SinkSource; }
    EDataSourceError SetReal(double) override { return kDS_OK; }
    EDataSourceError SetString(const ovak::VString&) override { return kDS_OK; }
    EDataSourceError SetDate(const datum&) override { return kDS_OK; }
    EDataSourceError SetBool(bool) override { return kDS_OK; }
    EDataSourceError SetLong(int32_t) override { return kDS_OK; }
    EDataSourceError SetTime(int32_t) override { return kDS_OK; }
    EDataSourceError SetBlobData(const void*, int64_t) override { return kDS_OK; }
    EDataSourceError SetJSONValue(const ovak::VJSONValue&, uint8_t) override { return kDS_OK; }
    EDataSourceError SetVValue(ovak::VValueSingle* inValue, uint32_t inFlags) override
    {
        if ((inFlags & kDSOpt_HandOver) != 0)
            delete inValue;
        return kDS_OK;
    }
};

const std::string& DocumentPath()
{
    static const std::string sPath = (ovak_fuzz::Scratch() / "document.var").string();
    return sPath;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = DocumentPath();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written)
        return 0;
    ovak::VFile file{ovak::VFilePath(ovak::VString(path))};
    ovak::VFileDesc* raw = nullptr;
    if (ovak::VFileDesc::Open(file, ovak::FA_READ, ovak::FO_OpenExisting, &raw) != ovak::VE_OK)
        std::abort();
    std::unique_ptr<ovak::VFileDesc> desc(raw);
    ovak::VRefPtr<SinkSource> target = ovak::AdoptRef(new SinkSource);
    // One value a target, and every other value dropped, as with fewer
    // variables than values.
    for (size_t i = 0; i < size + 1; ++i) {
        uint8_t kind = 0;
        EDataSourceError err = kDS_OK;
        const auto step =
            ovak::coreruntime::ReadVariablesDocumentValue(*desc, (i & 1) == 0 ? target.Get() : nullptr, kind, err);
        if (desc->GetPos() > int64_t(size))
            std::abort();
        if (step != ovak::coreruntime::EVariablesDocumentStep::kAssigned)
            break;
    }
    ovak::VErrorContext::Current().Clear();
    return 0;
}
