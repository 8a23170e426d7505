// fuzz-libs: coreruntime
// Reads arbitrary bytes as variable messages of the communication channel,
// once as from a document and once as from a serial line: every claimed
// length is checked against what remains, and nothing is read past the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Sources/CoreRuntime/detail/VVariableMessage.h"

using namespace ovak;

namespace {

class MemorySource : public IVariableMessageSource {
public:
    MemorySource(const uint8_t* inData, size_t inSize, bool inSerial) : fData(inData), fSize(inSize), fSerial(inSerial)
    {}
    bool Get(void* outBytes, int32_t inCount) override
    {
        if (inCount < 0 || size_t(inCount) > fSize - fPos)
            return false;
        std::memcpy(outBytes, fData + fPos, size_t(inCount));
        fPos += size_t(inCount);
        return true;
    }
    int64_t GetLimit() const override { return int64_t(fSize - fPos); }
    bool IsSerial() const override { return fSerial; }
    size_t fPos = 0;

private:
    const uint8_t* fData;
    size_t fSize;
    bool fSerial;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool serial : {false, true}) {
        MemorySource source(data, size, serial);
        for (int i = 0; i < 64; ++i) {
            VVariableMessage message;
            if (ReadVariableMessage(source, message) == EVariableMessageRead::kFailed)
                break;
            if (source.fPos > size || message.fBytes.size() > size)
                std::abort();
        }
    }
    return 0;
}
