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

#include "platform/security/VRSAKey.h"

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
    // The states of the client/server connection's encryption.
    virtual bool IsEightZSrvrSecured() const;
    virtual bool IsEightZWksSecured() const;
    // A private key from PEM or DER bytes; null when they hold none.
    std::unique_ptr<VRSAKey> PrivateKeyFromBuffer(const void* inBytes, size_t inLength);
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
};

}   // namespace ovak
