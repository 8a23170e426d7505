// RSA keys and PKCS#1 v1.5 encryption of byte blocks with either half of a
// key. Data longer than one block (key size - 11 bytes) is cut into blocks,
// each encrypted into one key-sized block; decryption takes the input as
// whole key-sized blocks. Private-key encryption is the signature padding
// (what `openssl pkeyutl -verifyrecover` reads back), public-key encryption
// the encryption padding (`openssl pkeyutl -decrypt`).
// Thread rule: one task at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct evp_pkey_st;
struct x509_st;
struct X509_req_st;

namespace ovak {

// Called between blocks with its argument; any answer but 0 stops the work.
using VSecurityProgress = int (*)(void* inArg);

class VRSAKey {
public:
    VRSAKey() = default;
    ~VRSAKey();
    VRSAKey(const VRSAKey&) = delete;
    VRSAKey& operator=(const VRSAKey&) = delete;

    // A new key pair of that many bits (512 to 16384); false on failure.
    [[nodiscard]] bool Generate(int32_t inBits);
    // A private key (PKCS#8 or PKCS#1, DER or PEM); false when the bytes
    // hold none.
    [[nodiscard]] bool ImportPrivateKey(const void* inBytes, size_t inLength);
    // A public key (SubjectPublicKeyInfo or PKCS#1, DER or PEM), or the
    // public half of a private key.
    [[nodiscard]] bool ImportPublicKey(const void* inBytes, size_t inLength);
    [[nodiscard]] bool LoadFromFile(const std::string& inPath);
    // PKCS#8 DER of the private key; SubjectPublicKeyInfo DER of the public.
    [[nodiscard]] bool ExportPrivateKey(std::vector<uint8_t>& outBytes) const;
    [[nodiscard]] bool ExportPublicKey(std::vector<uint8_t>& outBytes) const;
    // A key holding only the public half of this one.
    [[nodiscard]] bool CopyPublicKey(VRSAKey& outKey) const;

    bool IsValid() const;   // holds a usable private key
    bool IsEmpty() const { return fKey == nullptr; }
    // Modulus length in bytes (0 without key).
    int32_t Size() const;

    // Each answers false, with outBytes empty, on failure (no key, the half
    // needed missing, a block that does not decrypt, the callback stopping).
    [[nodiscard]] bool PrivateEncrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                                      VSecurityProgress inProgress = nullptr, void* inArg = nullptr) const;
    [[nodiscard]] bool PublicEncrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                                     VSecurityProgress inProgress = nullptr, void* inArg = nullptr) const;
    [[nodiscard]] bool PrivateDecrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                                      VSecurityProgress inProgress = nullptr, void* inArg = nullptr) const;
    [[nodiscard]] bool PublicDecrypt(const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
                                     VSecurityProgress inProgress = nullptr, void* inArg = nullptr) const;

    // The capacity an encryption of inLength bytes may need with a key of
    // inKeySize bytes (at least the output of the blocks).
    static size_t EncryptedSize(int32_t inKeySize, size_t inLength);

    evp_pkey_st* Get() const { return fKey; }

private:
    enum class EOp { kPrivateEncrypt, kPublicEncrypt, kPrivateDecrypt, kPublicDecrypt };
    bool _Run(EOp inOp, const uint8_t* inBytes, size_t inLength, std::vector<uint8_t>& outBytes,
              VSecurityProgress inProgress, void* inArg) const;
    void _Reset(evp_pkey_st* inKey);

    evp_pkey_st* fKey = nullptr;
    bool fHasPrivate = false;
};

// An X.509 certificate, read from a PEM (or DER) file or from memory.
class VCertificate {
public:
    VCertificate() = default;
    ~VCertificate();
    VCertificate(const VCertificate&) = delete;
    VCertificate& operator=(const VCertificate&) = delete;

    // False, with the certificate left empty, when the bytes hold none.
    [[nodiscard]] bool LoadFromFile(const std::string& inPath);
    [[nodiscard]] bool LoadFromMemory(const void* inBytes, size_t inLength);
    bool IsEmpty() const { return fCertificate == nullptr; }
    // Whether the key is the private half of this certificate's public key.
    bool MatchesKey(const VRSAKey& inKey) const;
    // The PEM text of the certificate; empty when there is none.
    std::string ToPEM() const;
    x509_st* Get() const { return fCertificate; }

private:
    void _Reset(x509_st* inCertificate);
    x509_st* fCertificate = nullptr;
};

// An X.509 certificate request: name entries, then built and signed.
class VCertificateRequest {
public:
    VCertificateRequest();
    ~VCertificateRequest();
    VCertificateRequest(const VCertificateRequest&) = delete;
    VCertificateRequest& operator=(const VCertificateRequest&) = delete;

    // An entry of the subject name by OpenSSL NID (13 common name, 14
    // country, 15 locality, 16 state, 17 organization, 18 unit, 48 e-mail
    // address...), the value in UTF-8; false for an unknown code or a value
    // the entry does not take.
    [[nodiscard]] bool AddNameEntry(int32_t inCode, const std::string& inValue);
    // Sets the public key and signs with SHA-256.
    [[nodiscard]] bool BuildAndSign(const VRSAKey& inKey);
    // The PEM text ("-----BEGIN CERTIFICATE REQUEST-----").
    [[nodiscard]] bool Export(std::vector<uint8_t>& outBytes) const;

private:
    X509_req_st* fRequest;
};

}   // namespace ovak
