// The RSA commands: making a key pair, encrypting and decrypting a BLOB
// with the keys of a sender and, optionally, of a recipient, and making a
// certificate request. Keys travel in BLOBs as the security library exports
// them (private keys PKCS#8 DER, public keys SubjectPublicKeyInfo DER; PEM
// keys are read too). An encrypted BLOB is 0x01, 0x02, 0x00 and then the
// RSA output; a BLOB whose second byte is not 2 has a 4-byte header.
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "project/V8ZProductFolders.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/ipc/VTask.h"
#include "platform/security/VSecurityLibrary.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int32_t kErrSecurity = 1;
constexpr int16_t kMsgSecurity = 113;
constexpr int32_t kDefaultKeyBits = 512;
constexpr size_t kValueLimit = 255;   // bytes of one name entry of a request

// The shared security object; without it error 1 (message 113), OK false.
Security* enc_Library(runtime8zLink* inLink)
{
    Security* security = SecurityStub::SecurityLibraryInstance();
    if (security == nullptr) {
        (void)procerr(inLink->fBlock, kMsgSecurity, kErrSecurity);
        valuecmds::SetOK(inLink, false);
    }
    return security;
}

void enc_Fail(runtime8zLink* inLink)
{
    (void)procerr(inLink->fBlock, kMsgSecurity, kErrSecurity);
    valuecmds::SetOK(inLink, false);
}

// Long work gives way to the other processes between blocks.
int enc_Progress(void* inArg)
{
    if (inArg != nullptr)
        VTaskMgr::Yield();
    return 0;
}

// A key read from BLOB parameter n; false when the BLOB holds none.
bool enc_KeyParam(runtime8zLink* inLink, int inNumber, bool inPrivate, VRSAKey& outKey)
{
    VMemoryBuffer<> bytes;
    if (!GetBlobParam(inLink, inNumber, bytes) || bytes.GetDataSize() == 0)
        return false;
    return inPrivate ? outKey.ImportPrivateKey(bytes.GetDataPtr(), bytes.GetDataSize())
                     : outKey.ImportPublicKey(bytes.GetDataPtr(), bytes.GetDataSize());
}

bool PrivateKeyFromBlobParam(runtime8zLink* inLink, int inNumber, VRSAKey& outKey)
{
    return enc_KeyParam(inLink, inNumber, true, outKey);
}

bool PublicKeyFromBlobParam(runtime8zLink* inLink, int inNumber, VRSAKey& outKey)
{
    return enc_KeyParam(inLink, inNumber, false, outKey);
}

bool enc_BytesToBlobParam(runtime8zLink* inLink, int inNumber, const std::vector<uint8_t>& inBytes)
{
    return SetBlobParam(inLink, inNumber, inBytes.data(), int64_t(inBytes.size()));
}

// The key (as exported) or the request into BLOB parameter n; false when
// it cannot be exported or stored.
bool PrivateKeyToBlobParam(const VRSAKey& inKey, runtime8zLink* inLink, int inNumber)
{
    std::vector<uint8_t> bytes;
    return inKey.ExportPrivateKey(bytes) && enc_BytesToBlobParam(inLink, inNumber, bytes);
}

bool PublicKeyToBlobParam(const VRSAKey& inKey, runtime8zLink* inLink, int inNumber)
{
    std::vector<uint8_t> bytes;
    return inKey.ExportPublicKey(bytes) && enc_BytesToBlobParam(inLink, inNumber, bytes);
}

bool CertificateRequestToBlobParam(const VCertificateRequest& inRequest, runtime8zLink* inLink, int inNumber)
{
    std::vector<uint8_t> bytes;
    return inRequest.Export(bytes) && enc_BytesToBlobParam(inLink, inNumber, bytes);
}

void do_GenerateEncryptionKeyPair(runtime8zLink* inLink)
{
    Security* security = enc_Library(inLink);
    if (security == nullptr)
        return;
    int32_t bits = 0;
    (void)GetLongOptParam(inLink, 3, bits);
    if (bits == 0)
        bits = kDefaultKeyBits;
    std::unique_ptr<VRSAKey> key = security->AllocateRSAKey(bits);
    if (!key || !PrivateKeyToBlobParam(*key, inLink, 1) || !PublicKeyToBlobParam(*key, inLink, 2)) {
        enc_Fail(inLink);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

void do_EncryptBlob(runtime8zLink* inLink)
{
    if (enc_Library(inLink) == nullptr)
        return;
    VRSAKey sender;
    VMemoryBuffer<> data;
    if (!PrivateKeyFromBlobParam(inLink, 2, sender) || !GetBlobParam(inLink, 1, data) || data.GetDataSize() == 0) {
        enc_Fail(inLink);
        return;
    }
    void* yieldArg = inLink;
    const auto* bytes = static_cast<const uint8_t*>(data.GetDataPtr());
    std::vector<uint8_t> out;
    bool ok = sender.PrivateEncrypt(bytes, data.GetDataSize(), out, &enc_Progress, yieldArg);
    if (ok && inLink->fParameterCount >= 3) {
        VRSAKey recipient;
        std::vector<uint8_t> inner = std::move(out);
        ok = PublicKeyFromBlobParam(inLink, 3, recipient) &&
             recipient.PublicEncrypt(inner.data(), inner.size(), out, &enc_Progress, yieldArg);
    }
    if (!ok) {
        enc_Fail(inLink);
        return;
    }
    std::vector<uint8_t> blob = {0x01, 0x02, 0x00};
    blob.insert(blob.end(), out.begin(), out.end());
    valuecmds::SetOK(inLink, SetBlobParam(inLink, 1, blob.data(), int64_t(blob.size())));
}

void do_DecryptBlob(runtime8zLink* inLink)
{
    if (enc_Library(inLink) == nullptr)
        return;
    VRSAKey sender;
    VMemoryBuffer<> data;
    if (!PublicKeyFromBlobParam(inLink, 2, sender) || !GetBlobParam(inLink, 1, data) || data.GetDataSize() == 0) {
        enc_Fail(inLink);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data.GetDataPtr());
    const size_t size = data.GetDataSize();
    const size_t header = size >= 2 && bytes[1] == 2 ? 3 : 4;
    if (size <= header) {
        enc_Fail(inLink);
        return;
    }
    void* yieldArg = inLink;
    std::vector<uint8_t> out;
    bool ok = true;
    if (inLink->fParameterCount >= 3) {
        VRSAKey recipient;
        std::vector<uint8_t> inner;
        ok = PrivateKeyFromBlobParam(inLink, 3, recipient) &&
             recipient.PrivateDecrypt(bytes + header, size - header, inner, &enc_Progress, yieldArg) &&
             sender.PublicDecrypt(inner.data(), inner.size(), out, &enc_Progress, yieldArg);
    } else {
        ok = sender.PublicDecrypt(bytes + header, size - header, out, &enc_Progress, yieldArg);
    }
    if (!ok) {
        enc_Fail(inLink);
        return;
    }
    valuecmds::SetOK(inLink, SetBlobParam(inLink, 1, out.data(), int64_t(out.size())));
}

// The text cut to at most inLimit bytes of UTF-8, on a character boundary.
std::string enc_CutUTF8(const std::string& inText, size_t inLimit)
{
    if (inText.size() <= inLimit)
        return inText;
    size_t end = inLimit;
    while (end > 0 && (static_cast<unsigned char>(inText[end]) & 0xC0) == 0x80)
        --end;
    return inText.substr(0, end);
}

void do_GenerateCertificateRequest(runtime8zLink* inLink)
{
    Security* security = enc_Library(inLink);
    if (security == nullptr)
        return;
    const uint8_t textKind = GetParamKind(inLink, 4);
    if (GetParamKind(inLink, 3) != CV_LongArray ||
        (textKind != CV_StrArray && textKind != CV_StrUnicodeArray && textKind != CV_StrFixArray)) {
        SyntaxError(inLink->fBlock, 52);   // not an array of that kind
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDataSource_array_link codes(inLink, 3, true);
    VDataSource_array_link values(inLink, 4, true);
    const int32_t count = codes.GetCount();
    if (count != values.GetCount() || count == 0) {
        enc_Fail(inLink);
        return;
    }
    VRSAKey key;
    if (!PrivateKeyFromBlobParam(inLink, 1, key) || !key.IsValid()) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    std::unique_ptr<VCertificateRequest> request = security->AllocateX509CSR();
    bool ok = request != nullptr;
    for (int32_t i = 1; i <= count && ok; ++i) {
        int32_t code = 0;
        VString value;
        ok = codes.GetLong(i, code) == kDS_OK && values.GetString(i, value) == kDS_OK &&
             request->AddNameEntry(code, enc_CutUTF8(ToUTF8(value), kValueLimit));
    }
    ok = ok && request->BuildAndSign(key) && CertificateRequestToBlobParam(*request, inLink, 2);
    if (!ok) {
        enc_Fail(inLink);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

}   // namespace

void InstallCommands_encryption()
{
    (void)SecurityStub::InitSecurityLibrary();
    // The database's certificate and key lie in the application's bundle
    // folder.
    VFilePath bundle;
    if (SecurityStub::GetSSLFilesFolder().empty() && GetToolboxFolderPath(FourCC("BNDL"), bundle))
        SecurityStub::SetSSLFilesFolder(bundle.GetPath().ToStdString());
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GenerateEncryptionKeyPair, &do_GenerateEncryptionKeyPair},
        {kCmd_EncryptBlob, &do_EncryptBlob},
        {kCmd_DecryptBlob, &do_DecryptBlob},
        {kCmd_GenerateCertificateRequest, &do_GenerateCertificateRequest},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
