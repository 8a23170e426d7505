// RSA keys, block encryption and certificate requests over OpenSSL 3's EVP
// interface.
#include "platform/security/detail/VRSAKey.h"

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace ovak {

namespace {

constexpr int32_t kPaddingOverhead = 11;   // PKCS#1 v1.5
constexpr int32_t kMinBits = 512;
constexpr int32_t kMaxBits = 16384;

struct CtxFree {
    void operator()(EVP_PKEY_CTX* inCtx) const { EVP_PKEY_CTX_free(inCtx); }
};
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

int noPassphrase(char*, int, int, void*) { return 0; }

bool isRSA(EVP_PKEY* inKey) { return inKey != nullptr && EVP_PKEY_is_a(inKey, "RSA") == 1; }

// A key of the selection (private or public) from DER or PEM bytes.
EVP_PKEY* decodeKey(const void* inBytes, size_t inLength, int inSelection)
{
    if (inBytes == nullptr || inLength == 0)
        return nullptr;
    EVP_PKEY* key = nullptr;
    OSSL_DECODER_CTX* dctx =
        OSSL_DECODER_CTX_new_for_pkey(&key, nullptr, nullptr, "RSA", inSelection, nullptr, nullptr);
    if (dctx == nullptr)
        return nullptr;
    const unsigned char* data = static_cast<const unsigned char*>(inBytes);
    size_t left = inLength;
    if (OSSL_DECODER_from_data(dctx, &data, &left) != 1) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    OSSL_DECODER_CTX_free(dctx);
    return key;
}

}   // namespace

VRSAKey::~VRSAKey() { _Reset(nullptr); }

void VRSAKey::_Reset(evp_pkey_st* inKey)
{
    EVP_PKEY_free(fKey);
    fKey = inKey;
    fHasPrivate = false;
}

bool VRSAKey::Generate(int32_t inBits)
{
    _Reset(nullptr);
    if (inBits < kMinBits || inBits > kMaxBits)
        return false;
    CtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(inBits)) != 1 ||
        EVP_PKEY_generate(ctx.get(), &key) != 1)
        return false;
    _Reset(key);
    fHasPrivate = true;
    return true;
}

bool VRSAKey::ImportPrivateKey(const void* inBytes, size_t inLength)
{
    _Reset(decodeKey(inBytes, inLength, EVP_PKEY_KEYPAIR));
    fHasPrivate = fKey != nullptr;
    return fHasPrivate;
}

bool VRSAKey::ImportPublicKey(const void* inBytes, size_t inLength)
{
    EVP_PKEY* key = decodeKey(inBytes, inLength, EVP_PKEY_PUBLIC_KEY);
    if (key == nullptr)
        key = decodeKey(inBytes, inLength, EVP_PKEY_KEYPAIR);
    _Reset(key);
    return fKey != nullptr;
}

bool VRSAKey::LoadFromFile(const std::string& inPath)
{
    _Reset(nullptr);
    FILE* f = std::fopen(inPath.c_str(), "rb");
    if (f == nullptr)
        return false;
    // An encrypted key is refused, never asked for on the terminal.
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, &noPassphrase, nullptr);
    std::fclose(f);
    if (!isRSA(key)) {
        EVP_PKEY_free(key);
        return false;
    }
    _Reset(key);
    fHasPrivate = true;
    return true;
}

bool VRSAKey::ExportPrivateKey(std::vector<uint8_t>& outBytes) const
{
    outBytes.clear();
    if (!fHasPrivate)
        return false;
    BIO* bio = BIO_new(BIO_s_mem());
    bool ok = bio != nullptr && i2d_PKCS8PrivateKey_bio(bio, fKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (ok) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        ok = n > 0;
        if (ok)
            outBytes.assign(data, data + n);
    }
    BIO_free(bio);
    return ok;
}

bool VRSAKey::ExportPublicKey(std::vector<uint8_t>& outBytes) const
{
    outBytes.clear();
    if (fKey == nullptr)
        return false;
    const int n = i2d_PUBKEY(fKey, nullptr);
    if (n <= 0)
        return false;
    outBytes.resize(static_cast<size_t>(n));
    unsigned char* p = outBytes.data();
    if (i2d_PUBKEY(fKey, &p) != n) {
        outBytes.clear();
        return false;
    }
    return true;
}

bool VRSAKey::CopyPublicKey(VRSAKey& outKey) const
{
    std::vector<uint8_t> bytes;
    return ExportPublicKey(bytes) && outKey.ImportPublicKey(bytes.data(), bytes.size());
}

bool VRSAKey::IsValid() const
{
    if (!fHasPrivate || !isRSA(fKey))
        return false;
    CtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, fKey, nullptr));
    return ctx && EVP_PKEY_private_check(ctx.get()) == 1;
}

int32_t VRSAKey::Size() const { return fKey != nullptr ? EVP_PKEY_get_size(fKey) : 0; }

size_t VRSAKey::EncryptedSize(int32_t inKeySize, size_t inLength)
{
    const size_t k = static_cast<size_t>(inKeySize);
    if (k <= static_cast<size_t>(kPaddingOverhead))
        return 0;
    const size_t block = k - kPaddingOverhead;
    if (inLength < block)
        return k + kPaddingOverhead;
    return (k + kPaddingOverhead) * (inLength / block + 1);
}

bool VRSAKey::_Run(EOp inOp, const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                   VSecurityProgress inProgress, void* inArg) const
{
    outBytes.clear();
    const bool needsPrivate = inOp == EOp::kPrivateEncrypt || inOp == EOp::kPrivateDecrypt;
    if (!isRSA(fKey) || (needsPrivate && !fHasPrivate) || inBytes == nullptr || inLength == 0)
        return false;
    const size_t k = static_cast<size_t>(Size());
    const bool encrypting = inOp == EOp::kPrivateEncrypt || inOp == EOp::kPublicEncrypt;
    const size_t inBlock = encrypting ? k - kPaddingOverhead : k;
    if (!encrypting && inLength % k != 0)
        return false;
    CtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, fKey, nullptr));
    if (!ctx)
        return false;
    int init = 0;
    switch (inOp) {
        case EOp::kPrivateEncrypt:
            init = EVP_PKEY_sign_init(ctx.get());
            break;
        case EOp::kPublicEncrypt:
            init = EVP_PKEY_encrypt_init(ctx.get());
            break;
        case EOp::kPrivateDecrypt:
            init = EVP_PKEY_decrypt_init(ctx.get());
            break;
        case EOp::kPublicDecrypt:
            init = EVP_PKEY_verify_recover_init(ctx.get());
            break;
    }
    if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return false;
    std::vector<uint8_t> block(k);
    for (size_t at = 0; at < inLength; at += inBlock) {
        if (at != 0 && inProgress != nullptr && inProgress(inArg) != 0) {
            outBytes.clear();
            return false;
        }
        const size_t n = std::min(inBlock, inLength - at);
        size_t outLength = block.size();
        int done = 0;
        switch (inOp) {
            case EOp::kPrivateEncrypt:
                done = EVP_PKEY_sign(ctx.get(), block.data(), &outLength, inBytes + at, n);
                break;
            case EOp::kPublicEncrypt:
                done = EVP_PKEY_encrypt(ctx.get(), block.data(), &outLength, inBytes + at, n);
                break;
            case EOp::kPrivateDecrypt:
                done = EVP_PKEY_decrypt(ctx.get(), block.data(), &outLength, inBytes + at, n);
                break;
            case EOp::kPublicDecrypt:
                done = EVP_PKEY_verify_recover(ctx.get(), block.data(), &outLength, inBytes + at, n);
                break;
        }
        if (done != 1 || outLength > block.size()) {
            outBytes.clear();
            return false;
        }
        outBytes.insert(outBytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(outLength));
    }
    return !outBytes.empty();
}

bool VRSAKey::PrivateEncrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                             VSecurityProgress inProgress, void* inArg) const
{
    return _Run(EOp::kPrivateEncrypt, inBytes, inLength, outBytes, inProgress, inArg);
}

bool VRSAKey::PublicEncrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                            VSecurityProgress inProgress, void* inArg) const
{
    return _Run(EOp::kPublicEncrypt, inBytes, inLength, outBytes, inProgress, inArg);
}

bool VRSAKey::PrivateDecrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                             VSecurityProgress inProgress, void* inArg) const
{
    return _Run(EOp::kPrivateDecrypt, inBytes, inLength, outBytes, inProgress, inArg);
}

bool VRSAKey::PublicDecrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                            VSecurityProgress inProgress, void* inArg) const
{
    return _Run(EOp::kPublicDecrypt, inBytes, inLength, outBytes, inProgress, inArg);
}

// ---- certificates

VCertificate::~VCertificate() { _Reset(nullptr); }

void VCertificate::_Reset(x509_st* inCertificate)
{
    X509_free(fCertificate);
    fCertificate = inCertificate;
}

bool VCertificate::LoadFromFile(const std::string& inPath)
{
    _Reset(nullptr);
    FILE* f = std::fopen(inPath.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return LoadFromMemory(bytes.data(), bytes.size());
}

bool VCertificate::LoadFromMemory(const void* inBytes, size_t inLength)
{
    _Reset(nullptr);
    if (inBytes == nullptr || inLength == 0 || inLength > size_t(INT32_MAX))
        return false;
    BIO* bio = BIO_new_mem_buf(inBytes, static_cast<int>(inLength));
    if (bio == nullptr)
        return false;
    X509* certificate = PEM_read_bio_X509(bio, nullptr, &noPassphrase, nullptr);
    if (certificate == nullptr) {
        const unsigned char* p = static_cast<const unsigned char*>(inBytes);
        certificate = d2i_X509(nullptr, &p, static_cast<long>(inLength));
    }
    BIO_free(bio);
    _Reset(certificate);
    return fCertificate != nullptr;
}

bool VCertificate::MatchesKey(const VRSAKey& inKey) const
{
    return fCertificate != nullptr && inKey.Get() != nullptr && X509_check_private_key(fCertificate, inKey.Get()) == 1;
}

std::string VCertificate::ToPEM() const
{
    std::string text;
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio != nullptr && fCertificate != nullptr && PEM_write_bio_X509(bio, fCertificate) == 1) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        if (n > 0)
            text.assign(data, static_cast<size_t>(n));
    }
    BIO_free(bio);
    return text;
}

// ---- certificate requests

VCertificateRequest::VCertificateRequest() : fRequest(X509_REQ_new()) {}

VCertificateRequest::~VCertificateRequest() { X509_REQ_free(fRequest); }

bool VCertificateRequest::AddNameEntry(int32_t inCode, const std::string& inValue)
{
    if (fRequest == nullptr || OBJ_nid2obj(inCode) == nullptr || inValue.empty())
        return false;
    X509_NAME* name = X509_REQ_get_subject_name(fRequest);
    return X509_NAME_add_entry_by_NID(name, inCode, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(inValue.data()),
                                      static_cast<int>(inValue.size()), -1, 0) == 1;
}

bool VCertificateRequest::BuildAndSign(const VRSAKey& inKey)
{
    return fRequest != nullptr && inKey.IsValid() && X509_REQ_set_version(fRequest, 0) == 1 &&
           X509_REQ_set_pubkey(fRequest, inKey.Get()) == 1 && X509_REQ_sign(fRequest, inKey.Get(), EVP_sha256()) > 0;
}

bool VCertificateRequest::Export(std::vector<uint8_t>& outBytes) const
{
    outBytes.clear();
    BIO* bio = BIO_new(BIO_s_mem());
    bool ok = bio != nullptr && fRequest != nullptr && PEM_write_bio_X509_REQ(bio, fRequest) == 1;
    if (ok) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        ok = n > 0;
        if (ok)
            outBytes.assign(data, data + n);
    }
    BIO_free(bio);
    return ok;
}

}   // namespace ovak
