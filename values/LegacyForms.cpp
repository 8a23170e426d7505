// The 80-bit real forms over the conversions of platform/mac.
#include "values/LegacyForms.h"

#include <cstring>

#include "platform/mac/MacHandles.h"
#include "platform/mac/X80Real.h"

// Going through local copies means neither pointer needs alignment, which matters for elements
// packed 10 bytes apart.
void Convert10To8(const void* inExtended, void* outDouble)
{
    extended80 x;
    std::memcpy(&x, inExtended, sizeof x);
    double d = x80tod(&x);
    std::memcpy(outDouble, &d, sizeof d);
}

void Convert8To10(const void* inDouble, void* outExtended)
{
    double d;
    std::memcpy(&d, inDouble, sizeof d);
    extended80 x;
    dtox80(&d, &x);
    std::memcpy(outExtended, &x, sizeof x);
}

namespace {

int16_t ConvertArray(char*** ioHandle, int inFrom, int inTo)
{
    if (ioHandle == nullptr || *ioHandle == nullptr)
        return 0;
    // The division drops an incomplete last element: 25 bytes read as 10-byte reals give 2
    // elements, so 16 bytes are allocated.
    int32_t count = GetHandleSize(*ioHandle) / inFrom;
    // Going from 8 to 10 bytes enlarges the storage, so the product is formed in 64 bits and
    // checked before it is narrowed.
    int64_t bytes = int64_t(count) * inTo;
    if (bytes > INT32_MAX)
        return kMacMemFullErr;
    char** out = nouvhandle(int32_t(bytes));
    if (out == nullptr)
        return erreure;
    // Both handles are dereferenced only after nouvhandle, because an allocation may move
    // relocatable blocks.
    const char* from = **ioHandle;
    char* to = *out;
    for (int32_t i = 0; i < count; ++i) {
        if (inFrom == 10)
            Convert10To8(from + size_t(i) * 10, to + size_t(i) * 8);
        else
            Convert8To10(from + size_t(i) * 8, to + size_t(i) * 10);
    }
    *ioHandle = out;
    return 0;
}

}  // namespace

int16_t ConvertArray10To8(char*** ioHandle) { return ConvertArray(ioHandle, 10, 8); }
int16_t ConvertArray8To10(char*** ioHandle) { return ConvertArray(ioHandle, 8, 10); }
