// The ZIP component ("CZip") of the toolbox: GZIP streams (RFC 1952) made
// and expanded in memory. The application retains it at start-up; commands
// reach it through Get(), which is null when it was not retained.
// Thread rule: no state between calls; any task may use it.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

constexpr OsType kZipComponentSignature = FourCC("CZip");
// Errors of the component.
constexpr VError VE_ZIP_BAD_METHOD = MakeError(kZipComponentSignature, 106);
constexpr VError VE_ZIP_BAD_STREAM = MakeError(kZipComponentSignature, 107);
constexpr VError VE_ZIP_TOO_LARGE = MakeError(kZipComponentSignature, 108);

class VZipComponent {
public:
    // The compression values of the language: 25 best, 17 fastest.
    static constexpr int32_t kGzipBest = 25;
    static constexpr int32_t kGzipFastest = 17;

    // The retained component, or null.
    static VZipComponent* Get();
    // Retained by the application; released at its end.
    static void Retain();
    static void Release();

    // A GZIP stream of the bytes; the header's XFL byte is 2 for the best
    // and 4 for the fastest compression. Another value is VE_ZIP_BAD_METHOD.
    [[nodiscard]] VError CompressGzip(const void* inData, VSize inLength, int32_t inCompression,
                                      VMemoryBuffer<>& outStream) const;
    // The bytes of a GZIP stream; a damaged stream or one that claims more
    // than inMaxSize bytes is refused (nothing is allocated beyond the bytes
    // actually produced).
    [[nodiscard]] VError ExpandGzip(const void* inData, VSize inLength, VMemoryBuffer<>& outBytes,
                                    VSize inMaxSize = VSize(2147483647)) const;
};

}  // namespace ovak
