// MD5 digests through OpenSSL's EVP interface.
#include "platform/core/VChecksum.h"

#include <openssl/evp.h>

#include <string>

namespace ovak {

void VChecksumMD5::GetChecksumFromBytes(const void* inBytes, size_t inSize, uint8_t outDigest[kDigestSize])
{
    static const uint8_t kEmpty = 0;
    unsigned int size = 0;
    if (EVP_Digest(inBytes != nullptr ? inBytes : &kEmpty, inBytes != nullptr ? inSize : 0, outDigest, &size,
                   EVP_md5(), nullptr) != 1 ||
        size != kDigestSize) {
        for (size_t i = 0; i < kDigestSize; ++i)
            outDigest[i] = 0;
    }
}

VString VChecksumMD5::GetChecksumFromBytesHexa(const void* inBytes, size_t inSize)
{
    static const char kHex[] = "0123456789abcdef";
    uint8_t digest[kDigestSize];
    GetChecksumFromBytes(inBytes, inSize, digest);
    std::string text;
    text.reserve(2 * kDigestSize);
    for (uint8_t b : digest) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0x0F]);
    }
    return VString(text.c_str());
}

void VChecksumMD5::GetChecksumFromStringUTF8(const VString& inText, uint8_t outDigest[kDigestSize])
{
    std::string utf8 = inText.ToStdString();
    GetChecksumFromBytes(utf8.data(), utf8.size(), outDigest);
}

}  // namespace ovak
