// The TLS layer's shared pieces: Diffie-Hellman parameters (generated,
// checked, and the process's default that servers without their own file
// use), key chains (a private key with its certificate chain, PEM texts),
// and the source of the key chain that the application's outgoing TLS
// connections present to servers that ask for a client certificate.
// Thread rule: any thread; the default parameters and the client source
// are guarded by the framework's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

// A private key and its certificate chain, with optional DH parameters, as
// PEM texts that passed the TLS library's reading and matching.
class VKeyCertChain : public VObject, public IRefCountable {
public:
    const std::string& GetKeyPEM() const { return fKey; }
    const std::string& GetCertificatePEM() const { return fCertificate; }
    const std::string& GetDHParamsPEM() const { return fDHParams; }

private:
    friend class SslFrameworkAccess;
    std::string fKey, fCertificate, fDHParams;
};

// What presents a client certificate: the application's settings give one.
class IKeyCertChainSource {
public:
    virtual ~IKeyCertChainSource() = default;
    // Retained, or null when there is nothing to present.
    virtual VKeyCertChain* RetainKeyCertChain() = 0;
    // The file of the certificate authorities that outgoing connections
    // trust besides the system's (PEM), empty when there is none.
    virtual std::string GetTrustedAuthoritiesFile() { return {}; }
};

namespace SslFramework {
// New parameters in PEM form ("BEGIN DH PARAMETERS"); an error of the
// component "HTTP" when the library cannot make them.
// The generation takes seconds to minutes; inShouldStop, asked now and
// then, ends it early (an error) when it answers true.
[[nodiscard]] VError GenerateDHparams(int32_t inBits, int32_t inGenerator, std::string& outPEM,
                                      const std::function<bool()>& inShouldStop = {});
// Whether the text holds usable DH parameters: the strict check tests the
// prime and the generator fully, the quick one only their form.
bool CheckDHparams(const std::string& inPEM, bool inStrict = true);
bool CheckDHparamsFile(const std::string& inPath, bool inStrict = true);
// The parameters that servers without a usable "dhparams.pem" use; refused
// (false) when they do not pass the check.
[[nodiscard]] bool SetDefaultDHparams(const std::string& inPEM);
std::string GetDefaultDHparams();
// Applies a PEM text of parameters to a TLS context (an SSL_CTX); false
// when they cannot be read.
bool ApplyDHparams(void* inSSLContext, const std::string& inPEM);

// The TLS 1.2 cipher list that TLS contexts take when their caller gives
// none: the list set last, or the built-in list when none is set (an
// empty text sets none).
void SetDefaultCipherList(const std::string& inList);
std::string GetDefaultCipherList();
// The list in force when none is set: forward-secret AEAD suites only.
std::string GetLibraryDefaultCipherList();
// Applies a cipher list to a TLS context (an SSL_CTX): the given one, else
// the default one, its forward-secret AEAD suites moved first, and the
// server's order preferred to the client's; false, with the context
// unchanged, when the list names no cipher the library has.
bool ApplyCipherList(void* inSSLContext, const std::string& inList = std::string());

// A key chain from PEM texts; null when the key or the certificate cannot
// be read or do not belong together. Unusable parameters are left out.
VKeyCertChain* RetainKeyCertChain(const std::string& inKeyPEM, const std::string& inCertificatePEM,
                                  const std::string& inDHParamsPEM);
void ReleaseKeyCertChain(VKeyCertChain*& ioChain);
}   // namespace SslFramework

// The network library's process-wide settings: the source of the client
// certificate of outgoing TLS connections (not owned). The source set last
// and not yet removed is used, so a short-lived settings object that sets
// one and removes it leaves the one before in force. The IP policy: 1 IPv4
// only (the default), 2 IPv4 and IPv6 with IPv4 first, 3 IPv4 and IPv6 with
// IPv6 first.
class VServerNetManager {
public:
    static VServerNetManager* Get();
    int32_t GetIpPolicy() const { return fIpPolicy.load(); }
    // A value other than 1, 2 or 3 is refused (false).
    bool SetIpPolicy(int32_t inPolicy)
    {
        if (inPolicy < 1 || inPolicy > 3)
            return false;
        fIpPolicy = inPolicy;
        return true;
    }
    void SetClientCertificateSource(IKeyCertChainSource* inSource);
    void RemoveClientCertificateSource(IKeyCertChainSource* inSource);
    // The key chain to present now, retained, or null.
    VKeyCertChain* RetainClientKeyCertChain();
    // The authorities' file of the source in force, empty when none.
    std::string GetClientTrustedAuthoritiesFile();

private:
    VServerNetManager() = default;
    std::atomic<int32_t> fIpPolicy{1};
};

}   // namespace ovak
