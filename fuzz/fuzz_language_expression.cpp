// fuzz-libs: database language opening values platform_mac platform_core toolbox
// Reads arbitrary bytes, in both byte orders, as a language expression the
// engine keeps in a stream (its text, its formula, its parameter values).
// What is read writes back and reads again into an expression of the same
// text and parameter count; nothing stays allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/detail/VDB8ZLanguageExpression.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;

namespace {

VDBLanguageExpression* Read(const void* inData, size_t inSize, bool inSwap)
{
    VConstPtrStream in(inData, inSize);
    (void)in.OpenReading();
    in.SetNeedSwap(inSwap);
    VError err = VE_OK;
    IRefCountable* made = VDBLanguageExpression::Creator(&in, err);
    return made != nullptr ? static_cast<VDBLanguageExpression*>(static_cast<DB8ZLanguageExpression*>(made)) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int64_t live = MacHandle_GetLiveCount();
    for (bool swap : {false, true}) {
        VDBLanguageExpression* expression = Read(data, size, swap);
        if (expression != nullptr) {
            VPtrStream out;
            (void)out.OpenWriting();
            out.SetNeedSwap(swap);
            // A formula marked as not storable is refused on writing, as it should be.
            if (expression->PutInto(&out) != VE_OK) {
                expression->Release();
                VErrorContext::Current().Clear();
                continue;
            }
            VDBLanguageExpression* again = Read(out.GetDataPtr(), out.GetDataSize(), swap);
            if (again == nullptr || !again->GetText().EqualToString(expression->GetText(), true) ||
                again->CountParameters() != expression->CountParameters())
                std::abort();
            again->Release();
            expression->Release();
        }
        VErrorContext::Current().Clear();
    }
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    return 0;
}
