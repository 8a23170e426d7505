// Checksums of byte runs: the MD5 digest (over OpenSSL) as 16 raw bytes or
// as 32 lower-case hexadecimal characters, and the digests of the other
// kinds methods ask for, as lower-case hexadecimal texts.
// Thread rule: stateless functions; any task may call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class VChecksumMD5 {
public:
    static constexpr size_t kDigestSize = 16;

    // outDigest receives 16 bytes. A null pointer with a zero size is the
    // empty run.
    static void GetChecksumFromBytes(const void* inBytes, size_t inSize, uint8_t outDigest[kDigestSize]);
    // The digest of two runs one after the other, as if they were one (no
    // copy of them is made); quick to call again on any thread.
    static void GetChecksumFromTwoRuns(const void* inFirst, size_t inFirstSize, const void* inSecond,
                                       size_t inSecondSize, uint8_t outDigest[kDigestSize]);
    // The digest as 32 lower-case hexadecimal characters.
    static VString GetChecksumFromBytesHexa(const void* inBytes, size_t inSize);
    // The digest of the text's UTF-8 bytes.
    static void GetChecksumFromStringUTF8(const VString& inText, uint8_t outDigest[kDigestSize]);

    // A digest made of runs given one after the other (a file read in
    // blocks). False from Add or Finish when the digest library fails.
    class Running {
    public:
        Running();
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        [[nodiscard]] bool Add(const void* inBytes, size_t inSize);
        [[nodiscard]] bool Finish(uint8_t outDigest[kDigestSize]);

    private:
        void* fContext;
    };
};

class VDigest {
public:
    enum EKind { kMD5, kSHA1, kSHA256, kSHA512 };
    // The digest of the bytes in lower-case hexadecimal (empty when the
    // digest library fails). A null pointer with a zero size is the empty run.
    static VString GetHexa(EKind inKind, const void* inBytes, size_t inSize);
};

}  // namespace ovak
