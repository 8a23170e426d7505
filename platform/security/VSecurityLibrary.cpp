// The shared Security object and the stub's process-wide state.
#include "platform/security/VSecurityLibrary.h"

#include <openssl/crypto.h>

#include <atomic>
#include <mutex>

namespace ovak {

namespace {

std::atomic<Security*> sInstance{nullptr};
std::atomic<bool> sServerSecured{false};
std::atomic<int32_t> sClientState{0};
std::mutex sLock;   // initialization and the cipher list
std::string sCipherList;

}   // namespace

std::unique_ptr<VRSAKey> Security::AllocateRSAKey(int32_t inBits)
{
    auto key = std::make_unique<VRSAKey>();
    if (inBits != 0 && !key->Generate(inBits))
        return nullptr;
    return key;
}

std::unique_ptr<VCertificateRequest> Security::AllocateX509CSR() { return std::make_unique<VCertificateRequest>(); }

bool Security::IsEightZSrvrSecured() const { return SecurityStub::GetSecurityForServerState(); }

bool Security::IsEightZWksSecured() const { return SecurityStub::GetClientSecurityState() != 0; }

std::unique_ptr<VRSAKey> Security::PrivateKeyFromBuffer(const void* inBytes, size_t inLength)
{
    auto key = std::make_unique<VRSAKey>();
    if (!key->ImportPrivateKey(inBytes, inLength))
        return nullptr;
    return key;
}

bool SecurityStub::InitSecurityLibrary()
{
    std::lock_guard<std::mutex> guard(sLock);
    if (sInstance.load() != nullptr)
        return false;
    if (OPENSSL_init_crypto(0, nullptr) != 1)
        return false;
    sInstance.store(new Security());
    return true;
}

void SecurityStub::CloseSecurityLibrary()
{
    std::lock_guard<std::mutex> guard(sLock);
    delete sInstance.exchange(nullptr);
}

bool SecurityStub::SecurityLibraryInitialized() { return sInstance.load() != nullptr; }

Security* SecurityStub::SecurityLibraryInstance() { return sInstance.load(); }

void SecurityStub::SetSecurityForServerState(bool inSecured) { sServerSecured.store(inSecured); }

bool SecurityStub::GetSecurityForServerState() { return sServerSecured.load(); }

void SecurityStub::SetClientSecurityState(int32_t inState) { sClientState.store(inState); }

int32_t SecurityStub::GetClientSecurityState() { return sClientState.load(); }

void SecurityStub::SetSSLCipherList(const std::string& inList)
{
    std::lock_guard<std::mutex> guard(sLock);
    sCipherList = inList;
}

std::string SecurityStub::GetSSLCipherList()
{
    std::lock_guard<std::mutex> guard(sLock);
    return sCipherList;
}

}   // namespace ovak
