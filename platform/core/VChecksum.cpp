// Digests (MD5, SHA-1, SHA-256, SHA-512) through OpenSSL's EVP interface.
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
    return VDigest::GetHexa(VDigest::kMD5, inBytes, inSize);
}

void VChecksumMD5::GetChecksumFromStringUTF8(const VString& inText, uint8_t outDigest[kDigestSize])
{
    std::string utf8 = inText.ToStdString();
    GetChecksumFromBytes(utf8.data(), utf8.size(), outDigest);
}

VString VDigest::GetHexa(EKind inKind, const void* inBytes, size_t inSize)
{
    static const char kHex[] = "0123456789abcdef";
    const EVP_MD* md = inKind == kSHA1     ? EVP_sha1()
                       : inKind == kSHA256 ? EVP_sha256()
                       : inKind == kSHA512 ? EVP_sha512()
                                           : EVP_md5();
    static const uint8_t kEmpty = 0;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(inBytes != nullptr ? inBytes : &kEmpty, inBytes != nullptr ? inSize : 0, digest, &size, md,
                   nullptr) != 1)
        return VString();
    std::string text;
    text.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return VString(text.c_str());
}

}  // namespace ovak
