// The shared security object beyond the commands: the certificate and key
// of the database looked up in the certificate files folder (files made by
// `openssl req`), encryption with the public half of a key and decryption
// with the private half read by and fed from `openssl pkeyutl`, the output
// sizes, and the NTLM responses against the published example of the
// protocol and the MD4 of `openssl dgst`.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/security/detail/VNtlm.h"
#include "platform/security/detail/VRSAKey.h"
#include "platform/security/VSecurityLibrary.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class SecurityLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)SecurityStub::InitSecurityLibrary();
        fSecurity = SecurityStub::SecurityLibraryInstance();
        fDir = fs::temp_directory_path() / ("seclib-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        SecurityStub::SetSSLFilesFolder("");
        fs::remove_all(fDir);
    }
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    void Write(const std::string& inName, const Bytes& inBytes) const
    {
        std::ofstream out(P(inName), std::ios::binary);
        out.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
    }
    Bytes Read(const std::string& inName) const
    {
        std::ifstream in(P(inName), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int OpenSSL(const std::string& inArgs) const
    {
        return std::system(("openssl " + inArgs + " >" + P("out.txt") + " 2>&1 </dev/null").c_str());
    }
    std::string Output() const
    {
        const Bytes b = Read("out.txt");
        return std::string(b.begin(), b.end());
    }

    Security* fSecurity = nullptr;
    fs::path fDir;
};

TEST_F(SecurityLibrary, TheDatabaseCertificateAndKeyComeFromTheFolderOrAreEmpty)
{
    ASSERT_NE(fSecurity, nullptr);
    // No folder, then a folder without the files: empty objects.
    EXPECT_TRUE(fSecurity->GetDatabaseCertificate()->IsEmpty());
    EXPECT_TRUE(fSecurity->GetDatabasePrivateKey()->IsEmpty());
    SecurityStub::SetSSLFilesFolder(fDir.string());
    EXPECT_EQ(SecurityStub::GetSSLCertificateFilePath(), "");
    EXPECT_TRUE(fSecurity->GetWebCertificate()->IsEmpty());
    EXPECT_TRUE(fSecurity->GetWebPrivateKey()->IsEmpty());

    ASSERT_EQ(OpenSSL("req -x509 -newkey rsa:2048 -nodes -subj /CN=db.test -days 1 -keyout " + P("key.pem") + " -out " +
                      P("cert.pem")),
              0)
        << Output();
    EXPECT_EQ(SecurityStub::GetSSLCertificateFilePath(), P("cert.pem"));
    EXPECT_EQ(SecurityStub::GetSSLPrivateKeyFilePath(), P("key.pem"));
    EXPECT_EQ(SecurityStub::GetSSLFilePath("dhparams.pem"), "");
    auto certificate = fSecurity->GetDatabaseCertificate();
    auto key = fSecurity->GetDatabasePrivateKey();
    ASSERT_FALSE(certificate->IsEmpty());
    ASSERT_FALSE(key->IsEmpty());
    EXPECT_TRUE(key->IsValid());
    EXPECT_TRUE(certificate->MatchesKey(*key));
    EXPECT_FALSE(fSecurity->GetWebCertificate()->IsEmpty());
    // The PEM text written back is what openssl reads as that certificate.
    const std::string pem = certificate->ToPEM();
    Write("back.pem", Bytes(pem.begin(), pem.end()));
    ASSERT_EQ(OpenSSL("x509 -noout -subject -in " + P("back.pem")), 0) << Output();
    EXPECT_NE(Output().find("CN = db.test"), std::string::npos) << Output();

    // Another key does not match; garbage and a key file are no certificate.
    VRSAKey other;
    ASSERT_TRUE(other.Generate(1024));
    EXPECT_FALSE(certificate->MatchesKey(other));
    const Bytes junk = {'n', 'o', 'p', 'e'};
    VCertificate bad;
    EXPECT_FALSE(bad.LoadFromMemory(junk.data(), junk.size()));
    EXPECT_FALSE(bad.LoadFromFile(P("key.pem")));
    EXPECT_TRUE(bad.IsEmpty());

    // A key protected by a passphrase is refused, never asked for.
    ASSERT_EQ(
        OpenSSL("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -aes128 -pass pass:secret -out " + P("key.pem")),
        0)
        << Output();
    EXPECT_TRUE(fSecurity->GetDatabasePrivateKey()->IsEmpty());
    const Bytes locked = Read("key.pem");
    VRSAKey imported;
    EXPECT_FALSE(imported.ImportPrivateKey(locked.data(), locked.size()));
}

TEST_F(SecurityLibrary, PublicHalfEncryptionAndPrivateDecryptionMeetOpenSSL)
{
    ASSERT_NE(fSecurity, nullptr);
    auto key = fSecurity->AllocateRSAKey(1024);
    ASSERT_NE(key, nullptr);
    Bytes priv;
    ASSERT_TRUE(key->ExportPrivateKey(priv));
    Write("priv.der", priv);
    // 200 bytes: two blocks of a 1024-bit key.
    Bytes message(200);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = uint8_t(i * 7 + 1);
    Bytes sealed;
    ASSERT_TRUE(fSecurity->CreatePublicKeyAndEncrypt(*key, message.data(), 117, sealed));
    EXPECT_EQ(sealed.size(), 128u);
    EXPECT_LE(sealed.size(), Security::EncryptedPKCS1BlobSize(*key, 117));
    Write("sealed.bin", sealed);
    ASSERT_EQ(OpenSSL("pkeyutl -decrypt -keyform DER -inkey " + P("priv.der") + " -in " + P("sealed.bin") + " -out " +
                      P("opened.bin")),
              0)
        << Output();
    EXPECT_EQ(Read("opened.bin"), Bytes(message.begin(), message.begin() + 117));

    // Two blocks round trip here.
    Bytes twoBlocks, back;
    ASSERT_TRUE(fSecurity->CreatePublicKeyAndEncrypt(*key, message.data(), message.size(), twoBlocks));
    EXPECT_EQ(twoBlocks.size(), 256u);
    ASSERT_TRUE(fSecurity->Decrypt(*key, twoBlocks.data(), twoBlocks.size(), back));
    EXPECT_EQ(back, message);
    EXPECT_EQ(Security::DecryptedPKCS1BlobSize(*key, twoBlocks.size()), 256u);

    // What openssl seals with the public key opens with Decrypt.
    Write("plain.bin", Bytes(message.begin(), message.begin() + 50));
    ASSERT_EQ(OpenSSL("pkey -inform DER -in " + P("priv.der") + " -pubout -out " + P("pub.pem")), 0) << Output();
    ASSERT_EQ(OpenSSL("pkeyutl -encrypt -pubin -inkey " + P("pub.pem") + " -in " + P("plain.bin") + " -out " +
                      P("theirs.bin")),
              0)
        << Output();
    const Bytes theirs = Read("theirs.bin");
    ASSERT_TRUE(fSecurity->Decrypt(*key, theirs.data(), theirs.size(), back));
    EXPECT_EQ(back, Bytes(message.begin(), message.begin() + 50));

    // A public key cannot decrypt, an empty key cannot encrypt, a cut
    // block does not decrypt: each fails with nothing out.
    VRSAKey publicOnly;
    ASSERT_TRUE(key->CopyPublicKey(publicOnly));
    EXPECT_FALSE(fSecurity->Decrypt(publicOnly, theirs.data(), theirs.size(), back));
    EXPECT_TRUE(back.empty());
    ASSERT_TRUE(fSecurity->CreatePublicKeyAndEncrypt(publicOnly, message.data(), 10, sealed));
    VRSAKey empty;
    EXPECT_FALSE(fSecurity->CreatePublicKeyAndEncrypt(empty, message.data(), 10, sealed));
    EXPECT_TRUE(sealed.empty());
    EXPECT_FALSE(fSecurity->Decrypt(*key, theirs.data(), theirs.size() - 1, back));
    EXPECT_TRUE(back.empty());
}

std::string Hex(const uint8_t* inBytes, size_t inSize)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < inSize; ++i) {
        text += digits[inBytes[i] >> 4];
        text += digits[inBytes[i] & 15];
    }
    return text;
}

TEST_F(SecurityLibrary, NtlmResponsesOfThePublishedExample)
{
    ASSERT_NE(fSecurity, nullptr);
    // The legacy provider ships with OpenSSL 3 (libssl3); openssl's own MD4
    // of the password's UTF-16 form is the NT hash the response starts from.
    ASSERT_EQ(OpenSSL("list -providers -provider legacy"), 0) << Output();
    const std::string password = "SecREt01";
    const uint8_t challenge[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    uint8_t response[VNtlm::kResponseSize];
    const auto* bytes = reinterpret_cast<const uint8_t*>(password.data());
    ASSERT_TRUE(fSecurity->cmd_GenerateLmResponse(bytes, password.size(), challenge, response));
    EXPECT_EQ(Hex(response, sizeof response), "c337cd5cbd44fc9782a667af6d427c6de67c20c2d3e77c56");
    ASSERT_TRUE(fSecurity->cmd_GenerateNtResponse(bytes, password.size(), challenge, response));
    EXPECT_EQ(Hex(response, sizeof response), "25a98c1c31e81847466b29b2df4680f39958fb8c213a9cc6");
    // The LM response ignores the case of ASCII letters and what passes 14
    // bytes; the NT response does not.
    uint8_t lower[VNtlm::kResponseSize], longer[VNtlm::kResponseSize], first[VNtlm::kResponseSize];
    const std::string small = "secret01", fourteen = "ABCDEFGHIJKLMN", fifteen = "ABCDEFGHIJKLMNO";
    ASSERT_TRUE(fSecurity->cmd_GenerateLmResponse(reinterpret_cast<const uint8_t*>(small.data()), small.size(),
                                                  challenge, lower));
    ASSERT_TRUE(fSecurity->cmd_GenerateLmResponse(bytes, password.size(), challenge, first));
    EXPECT_EQ(Hex(lower, 24), Hex(first, 24));
    ASSERT_TRUE(
        fSecurity->cmd_GenerateLmResponse(reinterpret_cast<const uint8_t*>(fourteen.data()), 14, challenge, first));
    ASSERT_TRUE(
        fSecurity->cmd_GenerateLmResponse(reinterpret_cast<const uint8_t*>(fifteen.data()), 15, challenge, longer));
    EXPECT_EQ(Hex(first, 24), Hex(longer, 24));
    ASSERT_TRUE(fSecurity->cmd_GenerateNtResponse(reinterpret_cast<const uint8_t*>(small.data()), small.size(),
                                                  challenge, lower));
    EXPECT_NE(Hex(lower, 24), "25a98c1c31e81847466b29b2df4680f39958fb8c213a9cc6");
    // A password that is not UTF-8 gives no NT response.
    const uint8_t broken[] = {'a', 0xC3};
    EXPECT_FALSE(fSecurity->cmd_GenerateNtResponse(broken, sizeof broken, challenge, response));
    EXPECT_EQ(Hex(response, 24), std::string(48, '0'));
}

}   // namespace
