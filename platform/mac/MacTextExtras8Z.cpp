// The unbounded text-handle conversion and the first-character code, over
// the current legacy converter.
#include "platform/mac/detail/MacTextExtras8Z.h"

#include <cstring>

#include "platform/mac/MacRoman.h"
#include "platform/mac/MacScriptConverter.h"

int16_t VStringTo8ZTextHandleUnbounded(const ovak::VString& inString, char** ioHandle)
{
    return VStringTo8ZTextHandle(inString, ioHandle);
}

uint16_t firstAsciiDoubleByteValue(const unsigned char* inBytes, int32_t inLength)
{
    if (inBytes == nullptr || inLength <= 0)
        return 0;
    if (!scriptmanager || inBytes[0] < 0x80)
        return inBytes[0];
    VUniToMacConverter* converter = MacScript_GetCurrentConverter();
    if (converter == nullptr)
        return inBytes[0];
    // At most two bytes make one character: convert from a padded copy so
    // that a lead byte at the end of the input is never read past.
    uint8_t bytes[2] = {inBytes[0], inLength > 1 ? inBytes[1] : uint8_t(0)};
    const uint8_t* in = bytes;
    ovak::UniChar unit[1] = {0};
    ovak::UniChar* out = unit;
    (void)converter->Mac2Uni(in, out, unit + 1, 2);
    const int32_t used = int32_t(in - bytes);
    if (out - unit != 1 || used < 1 || used > inLength)
        return 0;
    return used == 1 ? uint16_t(bytes[0]) : uint16_t((uint16_t(bytes[0]) << 8) | bytes[1]);
}
