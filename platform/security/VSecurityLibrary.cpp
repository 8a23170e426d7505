// The shared Security object and the stub's process-wide state.
#include "platform/security/VSecurityLibrary.h"

#include <openssl/crypto.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace ovak {

namespace {

std::atomic<Security*> sInstance{nullptr};
std::atomic<bool> sServerSecured{false};
std::atomic<int32_t> sClientState{0};
std::mutex sLock;   // initialization and the cipher list
std::string sCipherList;
std::string sSSLFilesFolder;   // under sLock

std::unique_ptr<VCertificate> certificateOfFile(const std::string& inPath)
{
    auto certificate = std::make_unique<VCertificate>();
    if (!inPath.empty())
        (void)certificate->LoadFromFile(inPath);   // an unreadable file leaves it empty
    return certificate;
}

std::unique_ptr<VRSAKey> keyOfFile(const std::string& inPath)
{
    auto key = std::make_unique<VRSAKey>();
    if (!inPath.empty())
        (void)key->LoadFromFile(inPath);   // an unreadable file leaves it empty
    return key;
}

}   // namespace

std::unique_ptr<VRSAKey> Security::AllocateRSAKey(int32_t inBits)
{
    auto key = std::make_unique<VRSAKey>();
    if (inBits != 0 && !key->Generate(inBits))
        return nullptr;
    return key;
}

std::unique_ptr<VCertificateRequest> Security::AllocateX509CSR() { return std::make_unique<VCertificateRequest>(); }

std::unique_ptr<VCertificate> Security::AllocateX509() { return std::make_unique<VCertificate>(); }

std::unique_ptr<VNtlm> Security::AllocateNtlm()
{
    auto ntlm = std::make_unique<VNtlm>();
    if (!ntlm->IsUsable())
        return nullptr;
    return ntlm;
}

std::unique_ptr<VCertificate> Security::GetDatabaseCertificate()
{
    return certificateOfFile(SecurityStub::GetSSLCertificateFilePath());
}

std::unique_ptr<VRSAKey> Security::GetDatabasePrivateKey()
{
    return keyOfFile(SecurityStub::GetSSLPrivateKeyFilePath());
}

std::unique_ptr<VCertificate> Security::GetWebCertificate()
{
    return certificateOfFile(SecurityStub::GetSSLCertificateFilePath());
}

std::unique_ptr<VRSAKey> Security::GetWebPrivateKey() { return keyOfFile(SecurityStub::GetSSLPrivateKeyFilePath()); }

bool Security::cmd_GenerateLmResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                                      uint8_t* outResponse)
{
    std::unique_ptr<VNtlm> ntlm = AllocateNtlm();
    return ntlm && ntlm->LmResponse(inPassword, inLength, inChallenge, outResponse);
}

bool Security::cmd_GenerateNtResponse(const uint8_t* inPassword, size_t inLength, const uint8_t* inChallenge,
                                      uint8_t* outResponse)
{
    std::unique_ptr<VNtlm> ntlm = AllocateNtlm();
    return ntlm && ntlm->NtResponse(inPassword, inLength, inChallenge, outResponse);
}

bool Security::CreatePublicKeyAndEncrypt(const VRSAKey& inKey, const void* inBytes, size_t inLength,
                                         std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    std::unique_ptr<VRSAKey> publicKey = AllocateRSAKey(0);
    return publicKey && inKey.CopyPublicKey(*publicKey) &&
           publicKey->PublicEncrypt(static_cast<const uint8_t*>(inBytes), inLength, outBytes);
}

bool Security::Decrypt(const VRSAKey& inKey, const void* inBytes, size_t inLength, std::vector<uint8_t>& outBytes)
{
    return inKey.PrivateDecrypt(static_cast<const uint8_t*>(inBytes), inLength, outBytes);
}

size_t Security::EncryptedPKCS1BlobSize(const VRSAKey& inKey, size_t inLength)
{
    return VRSAKey::EncryptedSize(inKey.Size(), inLength);
}

size_t Security::DecryptedPKCS1BlobSize(const VRSAKey&, size_t inLength) { return inLength; }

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

void SecurityStub::OnOpenDatabaseFile(bool inUseEncryption) { SetSecurityForServerState(inUseEncryption); }

void SecurityStub::SetSSLFilesFolder(const std::string& inFolder)
{
    std::lock_guard<std::mutex> guard(sLock);
    sSSLFilesFolder = inFolder;
}

std::string SecurityStub::GetSSLFilesFolder()
{
    std::lock_guard<std::mutex> guard(sLock);
    return sSSLFilesFolder;
}

std::string SecurityStub::GetSSLFilePath(const std::string& inName)
{
    namespace fs = std::filesystem;
    const std::string folder = GetSSLFilesFolder();
    if (folder.empty() || inName.empty())
        return std::string();
    std::error_code ec;
    const fs::path path = fs::path(folder) / inName;
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

std::string SecurityStub::GetSSLCertificateFilePath() { return GetSSLFilePath("cert.pem"); }

std::string SecurityStub::GetSSLPrivateKeyFilePath() { return GetSSLFilePath("key.pem"); }

}   // namespace ovak
