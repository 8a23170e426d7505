// The security library as the rest of the system reaches it: one shared
// Security object, made when the library is initialized at start-up and
// destroyed at quit. While it is not initialized the encryption commands
// refuse to work and the network layers run without encryption.
// Thread rule: the state is written at start-up, at quit and when a database
// opens, and read from any task (atomics; the cipher list under a lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/security/detail/VNtlm.h"
#include "platform/security/detail/VRSAKey.h"

namespace ovak {

class Security {
public:
    Security() = default;
    virtual ~Security() = default;
    Security(const Security&) = delete;
    Security& operator=(const Security&) = delete;

    // A new key: of inBits bits, or empty (to be filled by an import) for 0;
    // null when generation fails.
    virtual std::unique_ptr<VRSAKey> AllocateRSAKey(int32_t inBits);
    virtual std::unique_ptr<VCertificateRequest> AllocateX509CSR();
    virtual std::unique_ptr<VCertificate> AllocateX509();
    // Null when OpenSSL's legacy provider (DES, MD4) is missing.
    virtual std::unique_ptr<VNtlm> AllocateNtlm();

    // The certificate and private key the database serves its client/server
    // connections with, and those of the web server: "cert.pem" and
    // "key.pem" of the certificate files folder. A file that is missing or
    // unreadable gives an empty object, which the caller detects.
    virtual std::unique_ptr<VCertificate> GetDatabaseCertificate();
    virtual std::unique_ptr<VRSAKey> GetDatabasePrivateKey();
    virtual std::unique_ptr<VCertificate> GetWebCertificate();
    virtual std::unique_ptr<VRSAKey> GetWebPrivateKey();

    // The states of the client/server connection's encryption.
    virtual bool IsEightZSrvrSecured() const;
    virtual bool IsEightZWksSecured() const;

    // The LM and NT responses of a password (UTF-8 bytes) to an 8-byte
    // challenge, 24 bytes each; false when no NTLM object can be made.
    virtual bool cmd_GenerateLmResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                                        uint8_t* outResponse);
    virtual bool cmd_GenerateNtResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                                        uint8_t* outResponse);

    // A private key from PEM or DER bytes; null when they hold none.
    std::unique_ptr<VRSAKey> PrivateKeyFromBuffer(const void* inBytes, size_t inLength);
    // The bytes encrypted with the public half of inKey (copied into a new
    // key first, so a private key serves as well); false, with outBytes
    // empty, when the key has no public half or the encryption fails.
    bool CreatePublicKeyAndEncrypt(const VRSAKey& inKey, const void* inBytes, size_t inLength,
                                   std::vector<uint8_t>& outBytes);
    // The bytes decrypted with the private half of inKey; false, with
    // outBytes empty, on failure.
    bool Decrypt(const VRSAKey& inKey, const void* inBytes, size_t inLength, std::vector<uint8_t>& outBytes);
    // The room an encryption of inLength bytes with the key needs, and the
    // room of a decryption (at most the input).
    static size_t EncryptedPKCS1BlobSize(const VRSAKey& inKey, size_t inLength);
    static size_t DecryptedPKCS1BlobSize(const VRSAKey& inKey, size_t inLength);
};

class SecurityStub {
public:
    // True when this call initialized the library; false when it was
    // initialized before or cannot be.
    static bool InitSecurityLibrary();
    static void CloseSecurityLibrary();
    static bool SecurityLibraryInitialized();
    // The shared object, or null.
    static Security* SecurityLibraryInstance();

    // Whether the client/server connection of the open database is to be
    // encrypted (set when a database opens).
    static void SetSecurityForServerState(bool inSecured);
    static bool GetSecurityForServerState();
    static void SetClientSecurityState(int32_t inState);
    static int32_t GetClientSecurityState();

    // The TLS cipher list; empty when none was set.
    static void SetSSLCipherList(const std::string& inList);
    static std::string GetSSLCipherList();

    // A database was opened: the server security state follows its
    // "use_encryption" setting (read by the opening). Closing changes
    // nothing.
    static void OnOpenDatabaseFile(bool inUseEncryption);
    static void OnCloseDatabaseFile() {}

    // The folder that holds "cert.pem" and "key.pem" (the application's
    // bundle folder, set at start-up; empty: none).
    static void SetSSLFilesFolder(const std::string& inFolder);
    static std::string GetSSLFilesFolder();
    // The full path of that file of the folder when it exists; else empty.
    static std::string GetSSLFilePath(const std::string& inName);
    static std::string GetSSLCertificateFilePath();   // "cert.pem"
    static std::string GetSSLPrivateKeyFilePath();    // "key.pem"
};

}   // namespace ovak
