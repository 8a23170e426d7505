// NTLM version 1 responses over OpenSSL's DES and MD4.
#include "platform/security/detail/VNtlm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <string>
#include <vector>

namespace ovak {

namespace {

constexpr size_t kLmPasswordSize = 14;
const uint8_t kLmMagic[8] = {'K', 'G', 'S', '!', '@', '#', '$', '%'};

// The UTF-16 little-endian units of UTF-8 text; false for text that is not
// UTF-8.
bool utf16LE(const uint8_t* inText, size_t inLength, std::vector<uint8_t>& outUnits)
{
    outUnits.clear();
    for (size_t i = 0; i < inLength;) {
        uint32_t c = inText[i];
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > inLength)
            return false;
        if (n > 1)
            c &= 0xFFu >> (n + 1);
        for (size_t k = 1; k < n; ++k) {
            if ((inText[i + k] & 0xC0) != 0x80)
                return false;
            c = c << 6 | (inText[i + k] & 0x3Fu);
        }
        i += n;
        auto put = [&](uint32_t u) {
            outUnits.push_back(uint8_t(u & 0xFF));
            outUnits.push_back(uint8_t(u >> 8));
        };
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xD800 | (c >> 10));
            put(0xDC00 | (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return true;
}

}   // namespace

VNtlm::VNtlm()
{
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (context == nullptr)
        return;
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(context, "default");
    if (legacy == nullptr || standard == nullptr) {
        if (legacy != nullptr)
            (void)OSSL_PROVIDER_unload(legacy);
        if (standard != nullptr)
            (void)OSSL_PROVIDER_unload(standard);
        OSSL_LIB_CTX_free(context);
        return;
    }
    fContext = context;
    fLegacy = legacy;
    fDefault = standard;
}

VNtlm::~VNtlm()
{
    if (fContext == nullptr)
        return;
    (void)OSSL_PROVIDER_unload(static_cast<OSSL_PROVIDER*>(fLegacy));
    (void)OSSL_PROVIDER_unload(static_cast<OSSL_PROVIDER*>(fDefault));
    OSSL_LIB_CTX_free(fContext);
}

bool VNtlm::_DES(const uint8_t* inKey7, const uint8_t* inBlock, uint8_t* outBlock) const
{
    // Seven bytes give the 56 key bits; each byte of the DES key carries
    // seven of them and a parity bit that DES ignores.
    uint8_t key[8];
    key[0] = inKey7[0];
    for (int i = 1; i < 7; ++i)
        key[i] = uint8_t(inKey7[i - 1] << (8 - i) | inKey7[i] >> i);
    key[7] = uint8_t(inKey7[6] << 1);
    for (uint8_t& b : key)
        b &= 0xFE;
    EVP_CIPHER* des = EVP_CIPHER_fetch(fContext, "DES-ECB", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    const bool ok = des != nullptr && ctx != nullptr && EVP_EncryptInit_ex2(ctx, des, key, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 && EVP_EncryptUpdate(ctx, outBlock, &n, inBlock, 8) == 1 &&
                    n == 8;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(des);
    OPENSSL_cleanse(key, sizeof key);
    return ok;
}

bool VNtlm::_Respond(const uint8_t* inHash, const uint8_t* inChallenge, uint8_t* outResponse) const
{
    uint8_t keys[21] = {};
    std::memcpy(keys, inHash, 16);
    const bool ok = _DES(keys, inChallenge, outResponse) && _DES(keys + 7, inChallenge, outResponse + 8) &&
                    _DES(keys + 14, inChallenge, outResponse + 16);
    OPENSSL_cleanse(keys, sizeof keys);
    return ok;
}

bool VNtlm::LmResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                       uint8_t* outResponse) const
{
    if (outResponse == nullptr)
        return false;
    std::memset(outResponse, 0, kResponseSize);
    if (fContext == nullptr || inChallenge == nullptr || (inPassword == nullptr && inLength != 0))
        return false;
    uint8_t password[kLmPasswordSize] = {};
    for (size_t i = 0; i < inLength && i < kLmPasswordSize; ++i) {
        const uint8_t c = inPassword[i];
        password[i] = c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
    }
    uint8_t hash[16];
    bool ok = _DES(password, kLmMagic, hash) && _DES(password + 7, kLmMagic, hash + 8) &&
              _Respond(hash, inChallenge, outResponse);
    OPENSSL_cleanse(password, sizeof password);
    OPENSSL_cleanse(hash, sizeof hash);
    if (!ok)
        std::memset(outResponse, 0, kResponseSize);
    return ok;
}

bool VNtlm::NtResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                       uint8_t* outResponse) const
{
    if (outResponse == nullptr)
        return false;
    std::memset(outResponse, 0, kResponseSize);
    if (fContext == nullptr || inChallenge == nullptr || (inPassword == nullptr && inLength != 0))
        return false;
    std::vector<uint8_t> units;
    if (!utf16LE(inPassword, inLength, units))
        return false;
    uint8_t hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_MD* md4 = EVP_MD_fetch(fContext, "MD4", nullptr);
    bool ok = md4 != nullptr && EVP_Digest(units.data(), units.size(), hash, &size, md4, nullptr) == 1 && size == 16 &&
              _Respond(hash, inChallenge, outResponse);
    EVP_MD_free(md4);
    OPENSSL_cleanse(units.data(), units.size());
    OPENSSL_cleanse(hash, sizeof hash);
    if (!ok)
        std::memset(outResponse, 0, kResponseSize);
    return ok;
}

}   // namespace ovak
