// fuzz-libs: platform_core toolbox
// Reads hostile bytes through the typed stream reads: the first byte picks
// the byte order and each following byte the kind of the next read, until
// the stream reports an error. Nothing may read past the bytes or allocate
// what a string count claims.
#include <cstddef>
#include <cstdint>

#include "platform/core/VStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ovak::VConstPtrStream stream(data + 1, size - 1);
    stream.SetNeedSwap((data[0] & 1) != 0);
    if (stream.OpenReading() != ovak::VE_OK)
        return 0;
    while (stream.GetLastError() == ovak::VE_OK && stream.GetRemaining() > 0) {
        switch (stream.GetByte() % 6) {
        case 0: (void)stream.GetWord(); break;
        case 1: (void)stream.GetLong(); break;
        case 2: (void)stream.GetLong8(); break;
        case 3: (void)stream.GetReal(); break;
        case 4: {
            ovak::VString text;
            (void)stream.GetString(text);
            break;
        }
        default: {
            uint8_t chunk[16];
            ovak::VSize count = 0;
            (void)stream.GetData(chunk, sizeof chunk, &count);
            break;
        }
        }
    }
    return 0;
}
