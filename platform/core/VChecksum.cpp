// Digests (MD5, SHA-1, SHA-256, SHA-512) through OpenSSL's EVP interface.
#include "platform/core/VChecksum.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace ovak {

void VChecksumMD5::GetChecksumFromBytes(const void* inBytes, size_t inSize, uint8_t outDigest[kDigestSize])
{
    static const uint8_t kEmpty = 0;
    unsigned int size = 0;
    // A null pointer forces the size to 0 whatever inSize says, and kEmpty gives the library a
    // valid address to point at.
    if (EVP_Digest(inBytes != nullptr ? inBytes : &kEmpty, inBytes != nullptr ? inSize : 0, outDigest, &size,
                   EVP_md5(), nullptr) != 1 ||
        size != kDigestSize) {
        // The function returns nothing, so a failed digest shows only as sixteen zero bytes.
        for (size_t i = 0; i < kDigestSize; ++i)
            outDigest[i] = 0;
    }
}

namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* inContext) const { EVP_MD_CTX_free(inContext); }
};

}   // namespace

void VChecksumMD5::GetChecksumFromTwoRuns(const void* inFirst, size_t inFirstSize, const void* inSecond,
                                          size_t inSecondSize, uint8_t outDigest[kDigestSize])
{
    // The algorithm is looked up once and each thread keeps its context:
    // callers digest many small runs (an archive's 2 KB records).
    static EVP_MD* const sMD5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    // The context is reused by later calls on the same thread, and the deleter frees it when the
    // thread ends.
    thread_local std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> tContext(EVP_MD_CTX_new());
    unsigned int size = 0;
    EVP_MD_CTX* context = tContext.get();
    // The order matters: both pointers are tested before use, and the init call discards whatever
    // state an earlier call left in the shared context. A run of size 0 is skipped, so its pointer
    // may be null.
    if (sMD5 == nullptr || context == nullptr || EVP_DigestInit_ex(context, sMD5, nullptr) != 1 ||
        (inFirstSize > 0 && EVP_DigestUpdate(context, inFirst, inFirstSize) != 1) ||
        (inSecondSize > 0 && EVP_DigestUpdate(context, inSecond, inSecondSize) != 1) ||
        EVP_DigestFinal_ex(context, outDigest, &size) != 1 || size != kDigestSize) {
        for (size_t i = 0; i < kDigestSize; ++i)
            outDigest[i] = 0;
    }
}

VString VChecksumMD5::GetChecksumFromBytesHexa(const void* inBytes, size_t inSize)
{
    // Unlike the raw-byte functions, a library failure gives an empty text here, not zeros.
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
    // Any kind other than the three tested falls through to MD5.
    const EVP_MD* md = inKind == kSHA1     ? EVP_sha1()
                       : inKind == kSHA256 ? EVP_sha256()
                       : inKind == kSHA512 ? EVP_sha512()
                                           : EVP_md5();
    static const uint8_t kEmpty = 0;
    // Sized for the largest digest; size then tells how many bytes were written, such as 20 for
    // SHA-1, giving 40 characters.
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(inBytes != nullptr ? inBytes : &kEmpty, inBytes != nullptr ? inSize : 0, digest, &size, md,
                   nullptr) != 1)
        return VString();
    std::string text;
    text.reserve(2 * size);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xA5 becomes "a", then "5".
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return VString(text.c_str());
}

VChecksumMD5::Running::Running() : fContext(EVP_MD_CTX_new())
{
    // A failed start leaves fContext null, which Add and Finish report as false and the destructor
    // skips.
    if (fContext != nullptr && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(fContext), EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(fContext));
        fContext = nullptr;
    }
}

VChecksumMD5::Running::~Running()
{
    if (fContext != nullptr)
        EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(fContext));
}

bool VChecksumMD5::Running::Add(const void* inBytes, size_t inSize)
{
    return fContext != nullptr &&
           (inSize == 0 || EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(fContext), inBytes, inSize) == 1);
}

bool VChecksumMD5::Running::Finish(uint8_t outDigest[kDigestSize])
{
    unsigned int size = 0;
    // Finalising ends the digest and nothing starts the context again, so each object serves one
    // digest. Read outDigest only after true, as it is not cleared on failure.
    return fContext != nullptr && EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(fContext), outDigest, &size) == 1 &&
           size == kDigestSize;
}

}  // namespace ovak
