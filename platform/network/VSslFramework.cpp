/*
 * Reads and checks PEM texts with OpenSSL and holds the defaults that TLS contexts draw on.
 * Diffie-Hellman texts go through ReadParameters before they are checked, stored as the default or
 * handed to a context. A key chain is built only after its private key has matched its
 * certificate, and it carries the PEM texts, not OpenSSL objects. One mutex, sLock, guards the
 * default parameters, the default cipher list and the client certificate sources. It is not
 * recursive, so code that holds it must not call a function that takes it.
 */
#include "platform/network/VSslFramework.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/network/IHTTPServer.h"

namespace ovak {

class SslFrameworkAccess {
public:
    // Fills the private fields of a chain through the friendship that VKeyCertChain grants. It
    // checks nothing, so the texts must have been validated before the call.
    static VKeyCertChain* Make(const std::string& inKey, const std::string& inCertificate, const std::string& inDH)
    {
        auto* chain = new VKeyCertChain();
        chain->fKey = inKey;
        chain->fCertificate = inCertificate;
        chain->fDHParams = inDH;
        return chain;
    }
};

namespace {

std::mutex sLock;
std::string sDefaultDHparams;
std::string sDefaultCipherList;                     // empty: the library's default
std::vector<IKeyCertChainSource*> sClientSources;   // the last one is in force

// Returns parameters that the caller must free, or null for empty, oversized or unreadable text.
EVP_PKEY* ReadParameters(const std::string& inPEM)
{
    // The limit of 1 MiB (1048576 bytes, still accepted) also keeps the size within the int that
    // BIO_new_mem_buf takes.
    if (inPEM.empty() || inPEM.size() > (1u << 20))
        return nullptr;
    BIO* in = BIO_new_mem_buf(inPEM.data(), int(inPEM.size()));
    EVP_PKEY* parameters = in != nullptr ? PEM_read_bio_Parameters(in, nullptr) : nullptr;
    BIO_free(in);
    // The PEM reader also accepts parameters of other key types, such as DSA, so the type is
    // tested before anything treats them as Diffie-Hellman.
    if (parameters != nullptr && !EVP_PKEY_is_a(parameters, "DH")) {
        EVP_PKEY_free(parameters);
        parameters = nullptr;
    }
    return parameters;
}

}   // namespace

namespace {

// The library's progress callback: 0 stops the generation.
int GenerationProgress(EVP_PKEY_CTX* inContext)
{
    const auto* stop = static_cast<const std::function<bool()>*>(EVP_PKEY_CTX_get_app_data(inContext));
    return stop != nullptr && *stop && (*stop)() ? 0 : 1;
}

}   // namespace

VError SslFramework::GenerateDHparams(int32_t inBits, int32_t inGenerator, std::string& outPEM,
                                      const std::function<bool()>& inShouldStop)
{
    outPEM.clear();
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
    EVP_PKEY* parameters = nullptr;
    // The result starts as a failure and turns to VE_OK only once the text has been copied out, so
    // a step that fails needs no error code of its own.
    VError error = MakeHTTPError(500);
    if (context != nullptr && inShouldStop) {
        // The context keeps just the address of inShouldStop. That is sound because the context is
        // freed before this function returns, while the caller's function still exists.
        EVP_PKEY_CTX_set_app_data(context, const_cast<std::function<bool()>*>(&inShouldStop));
        EVP_PKEY_CTX_set_cb(context, &GenerationProgress);
    }
    if (context != nullptr && EVP_PKEY_paramgen_init(context) == 1 &&
        EVP_PKEY_CTX_set_dh_paramgen_prime_len(context, inBits) == 1 &&
        EVP_PKEY_CTX_set_dh_paramgen_generator(context, inGenerator) == 1 &&
        EVP_PKEY_paramgen(context, &parameters) == 1) {
        BIO* out = BIO_new(BIO_s_mem());
        if (out != nullptr && PEM_write_bio_Parameters(out, parameters) == 1) {
            char* data = nullptr;
            // The pointer leads into the memory of the BIO, so the text must be copied before
            // BIO_free.
            const long size = BIO_get_mem_data(out, &data);
            if (size > 0) {
                outPEM.assign(data, size_t(size));
                error = VE_OK;
            }
        }
        BIO_free(out);
    }
    EVP_PKEY_free(parameters);
    EVP_PKEY_CTX_free(context);
    return error;
}

bool SslFramework::CheckDHparams(const std::string& inPEM, bool inStrict)
{
    EVP_PKEY* parameters = ReadParameters(inPEM);
    if (parameters == nullptr)
        return false;
    EVP_PKEY_CTX* check = EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr);
    // OpenSSL's checks can also return negative values, so only a result of exactly 1 counts as a
    // pass.
    const bool ok =
        check != nullptr && (inStrict ? EVP_PKEY_param_check(check) : EVP_PKEY_param_check_quick(check)) == 1;
    EVP_PKEY_CTX_free(check);
    EVP_PKEY_free(parameters);
    return ok;
}

bool SslFramework::CheckDHparamsFile(const std::string& inPath, bool inStrict)
{
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CheckDHparams(text, inStrict);
}

bool SslFramework::SetDefaultDHparams(const std::string& inPEM)
{
    // The check runs before the lock is taken, so other threads do not wait for it. A refused text
    // leaves the earlier default in place, and since empty text is refused too, this call cannot
    // clear the default.
    if (!CheckDHparams(inPEM, false))
        return false;
    std::lock_guard<std::mutex> lock(sLock);
    sDefaultDHparams = inPEM;
    return true;
}

std::string SslFramework::GetDefaultDHparams()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sDefaultDHparams;
}

void SslFramework::SetDefaultCipherList(const std::string& inList)
{
    std::lock_guard<std::mutex> lock(sLock);
    sDefaultCipherList = inList;
}

std::string SslFramework::GetDefaultCipherList()
{
    {
        std::lock_guard<std::mutex> lock(sLock);
        if (!sDefaultCipherList.empty())
            return sDefaultCipherList;
    }
    return GetLibraryDefaultCipherList();
}

// Forward-secret AEAD suites only, strongest first: no static-RSA key
// exchange, no CBC, no SHA-1.
std::string SslFramework::GetLibraryDefaultCipherList()
{
    return "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:"
           "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
           "DHE-RSA-AES256-GCM-SHA384:DHE-RSA-CHACHA20-POLY1305:DHE-RSA-AES128-GCM-SHA256";
}

namespace {

bool IsForwardSecretAEAD(const SSL_CIPHER* inCipher)
{
    const int exchange = SSL_CIPHER_get_kx_nid(inCipher);
    return SSL_CIPHER_is_aead(inCipher) == 1 && (exchange == NID_kx_ecdhe || exchange == NID_kx_dhe);
}

}   // namespace

bool SslFramework::ApplyCipherList(void* inSSLContext, const std::string& inList)
{
    if (inSSLContext == nullptr)
        return false;
    auto* context = static_cast<SSL_CTX*>(inSSLContext);
    // Taken as a copy, so another thread that changes the default meanwhile does not affect this
    // call.
    const std::string list = inList.empty() ? GetDefaultCipherList() : inList;
    if (SSL_CTX_set_cipher_list(context, list.c_str()) != 1)
        return false;
    // The suites of the list keep their order, except that the
    // forward-secret AEAD ones come before all others; and the server's
    // order decides, not the client's, so that a client that prefers an
    // older suite still gets the best one both have.
    std::string first, others;
    STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(context);
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
        const SSL_CIPHER* cipher = sk_SSL_CIPHER_value(ciphers, i);
        // Appending in list order keeps the relative order within each group. From A:B:C where
        // only B and C qualify, first becomes B:C, others becomes A, and the joined list is B:C:A.
        std::string& into = IsForwardSecretAEAD(cipher) ? first : others;
        into += (into.empty() ? "" : ":") + std::string(SSL_CIPHER_get_name(cipher));
    }
    const std::string ordered = first.empty() ? others : others.empty() ? first : first + ":" + others;
    if (!ordered.empty() && ordered != list)
        (void)SSL_CTX_set_cipher_list(context, ordered.c_str());   // names the library gave: it takes them
    SSL_CTX_set_options(context, SSL_OP_CIPHER_SERVER_PREFERENCE);
    return true;
}

bool SslFramework::ApplyDHparams(void* inSSLContext, const std::string& inPEM)
{
    EVP_PKEY* parameters = ReadParameters(inPEM);
    if (inSSLContext == nullptr || parameters == nullptr) {
        // Ownership has not passed to a context yet, so the parameters are freed here; freeing
        // null does nothing.
        EVP_PKEY_free(parameters);
        return false;
    }
    // The context takes the parameters over when it accepts them.
    if (SSL_CTX_set0_tmp_dh_pkey(static_cast<SSL_CTX*>(inSSLContext), parameters) != 1) {
        EVP_PKEY_free(parameters);
        return false;
    }
    return true;
}

VKeyCertChain* SslFramework::RetainKeyCertChain(const std::string& inKeyPEM, const std::string& inCertificatePEM,
                                                const std::string& inDHParamsPEM)
{
    if (inKeyPEM.empty() || inCertificatePEM.empty() || inKeyPEM.size() > (1u << 20) ||
        inCertificatePEM.size() > (1u << 20))
        return nullptr;
    BIO* keyIn = BIO_new_mem_buf(inKeyPEM.data(), int(inKeyPEM.size()));
    BIO* certIn = BIO_new_mem_buf(inCertificatePEM.data(), int(inCertificatePEM.size()));
    EVP_PKEY* key = keyIn != nullptr ? PEM_read_bio_PrivateKey(keyIn, nullptr, nullptr, nullptr) : nullptr;
    X509* certificate = certIn != nullptr ? PEM_read_bio_X509(certIn, nullptr, nullptr, nullptr) : nullptr;
    // Only the first certificate of the text is read and compared with the key, so the server's
    // own certificate must come before its intermediates.
    const bool matches = key != nullptr && certificate != nullptr && X509_check_private_key(certificate, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certIn);
    BIO_free(keyIn);
    if (!matches)
        return nullptr;
    // Bad Diffie-Hellman parameters do not fail the chain; it is made with an empty text in their
    // place.
    return SslFrameworkAccess::Make(inKeyPEM, inCertificatePEM,
                                    CheckDHparams(inDHParamsPEM, false) ? inDHParamsPEM : std::string());
}

// Clears the caller's pointer as well, so a second call with the same variable does nothing.
void SslFramework::ReleaseKeyCertChain(VKeyCertChain*& ioChain)
{
    if (ioChain != nullptr)
        ioChain->Release();
    ioChain = nullptr;
}

VServerNetManager* VServerNetManager::Get()
{
    static VServerNetManager sManager;
    return &sManager;
}

void VServerNetManager::SetClientCertificateSource(IKeyCertChainSource* inSource)
{
    // Null empties the whole list. A source that is set again moves to the end instead of
    // appearing twice: after A, B, A the list is B, A, and removing A puts B in force.
    std::lock_guard<std::mutex> lock(sLock);
    if (inSource == nullptr) {
        sClientSources.clear();
        return;
    }
    sClientSources.erase(std::remove(sClientSources.begin(), sClientSources.end(), inSource), sClientSources.end());
    sClientSources.push_back(inSource);
}

void VServerNetManager::RemoveClientCertificateSource(IKeyCertChainSource* inSource)
{
    // The list holds plain pointers, so a source must be removed before it is destroyed. Removing
    // one that is not listed changes nothing.
    std::lock_guard<std::mutex> lock(sLock);
    sClientSources.erase(std::remove(sClientSources.begin(), sClientSources.end(), inSource), sClientSources.end());
}

VKeyCertChain* VServerNetManager::RetainClientKeyCertChain()
{
    // The source is called with the lock held, which keeps it from being removed during the call.
    // Its methods must therefore not call back into functions that take the lock.
    std::lock_guard<std::mutex> lock(sLock);
    return sClientSources.empty() ? nullptr : sClientSources.back()->RetainKeyCertChain();
}

std::string VServerNetManager::GetClientTrustedAuthoritiesFile()
{
    std::lock_guard<std::mutex> lock(sLock);
    return sClientSources.empty() ? std::string() : sClientSources.back()->GetTrustedAuthoritiesFile();
}

}   // namespace ovak
