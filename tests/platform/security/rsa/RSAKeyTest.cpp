// RSA keys and certificate requests checked with the OpenSSL command line:
// exported keys are read by `openssl pkey`, private-key encryption is read
// back by `openssl pkeyutl -verifyrecover`, public-key encryption is
// decrypted by `openssl pkeyutl -decrypt` (and the other way round), keys
// made by `openssl req` load from PEM files, and certificate requests pass
// `openssl req -verify`. Bad input (foreign bytes, cut blocks, the wrong
// key) fails without output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/security/detail/VRSAKey.h"
#include "platform/security/VSecurityLibrary.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test a scratch directory and a way to run the openssl command line on files in it.
// Data passes between the two sides as files: a test stores what VRSAKey made with Write(), runs a
// command on it through OpenSSL(), then checks the status or fetches the command's result with
// Read(). Agreement with a second program catches a padding or encoding mistake that a round trip
// through VRSAKey alone would hide.
class RSAKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's files;
        // tests within one process reuse the name, which works because TearDown() removes the
        // directory.
        fDir = fs::temp_directory_path() / ("rsakeys-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override { fs::remove_all(fDir); }

    // Write() and Read() take bare names and call this themselves; command texts for OpenSSL()
    // must call it for each file.
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    void Write(const std::string& inName, const Bytes& inBytes) const
    {
        // The stream closes when the method returns, so the bytes are on file before a command
        // reads them.
        std::ofstream out(P(inName), std::ios::binary);
        out.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
    }
    Bytes Read(const std::string& inName) const
    {
        // Stream-buffer iterators take every byte, where formatted reading would skip white space.
        // A file that cannot be opened gives an empty vector, so a missing result shows up as a
        // mismatch.
        std::ifstream in(P(inName), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs the openssl command line (arguments as one shell text); its exit status.
    int OpenSSL(const std::string& inArgs) const
    {
        // Each run overwrites out.txt, error text included, so Output() tells of the latest
        // command only.
        const std::string command = "openssl " + inArgs + " >" + P("out.txt") + " 2>&1";
        // Compare this with zero only: on POSIX, system() returns a wait status, in which exit
        // code 1 usually reads as 256.
        return std::system(command.c_str());
    }
    std::string Output() const
    {
        const Bytes b = Read("out.txt");
        return std::string(b.begin(), b.end());
    }
    static Bytes Text(const std::string& inText) { return Bytes(inText.begin(), inText.end()); }

    fs::path fDir;
};

TEST_F(RSAKeys, ExportedKeysAndEncryptionsAreWhatOpenSSLReads)
{
    VRSAKey key;
    ASSERT_TRUE(key.Generate(1024));
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.Size(), 128);
    Bytes priv, pub;
    ASSERT_TRUE(key.ExportPrivateKey(priv));
    ASSERT_TRUE(key.ExportPublicKey(pub));
    Write("priv.der", priv);
    Write("pub.der", pub);
    // The streamed Output() is evaluated only when the assertion fails, and then holds this
    // command's messages.
    ASSERT_EQ(OpenSSL("pkey -inform DER -in " + P("priv.der") + " -check -noout"), 0) << Output();
    ASSERT_EQ(OpenSSL("pkey -pubin -inform DER -in " + P("pub.der") + " -noout"), 0) << Output();

    const Bytes message = Text("a message of the sender");
    Bytes signedBlock, sealed;
    // The 23 bytes of the message fit one block, and a block is as long as the key: 1024 bits give
    // 128 bytes.
    ASSERT_TRUE(key.PrivateEncrypt(message.data(), message.size(), signedBlock));
    EXPECT_EQ(signedBlock.size(), 128u);
    Write("signed.bin", signedBlock);
    ASSERT_EQ(OpenSSL("pkeyutl -verifyrecover -pubin -keyform DER -inkey " + P("pub.der") + " -in " + P("signed.bin") +
                      " -out " + P("recovered.bin")),
              0)
        << Output();
    EXPECT_EQ(Read("recovered.bin"), message);

    VRSAKey publicOnly;
    ASSERT_TRUE(publicOnly.ImportPublicKey(pub.data(), pub.size()));
    EXPECT_FALSE(publicOnly.IsValid());   // no private half
    ASSERT_TRUE(publicOnly.PublicEncrypt(message.data(), message.size(), sealed));
    Write("sealed.bin", sealed);
    ASSERT_EQ(OpenSSL("pkeyutl -decrypt -keyform DER -inkey " + P("priv.der") + " -in " + P("sealed.bin") + " -out " +
                      P("opened.bin")),
              0)
        << Output();
    EXPECT_EQ(Read("opened.bin"), message);

    // The other way: what openssl encrypts with the public key opens here.
    Write("plain.bin", message);
    ASSERT_EQ(OpenSSL("pkeyutl -encrypt -pubin -keyform DER -inkey " + P("pub.der") + " -in " + P("plain.bin") +
                      " -out " + P("theirs.bin")),
              0)
        << Output();
    // A second object, filled only from the exported bytes, does the decrypting, so the export
    // must carry all that the private operation needs.
    VRSAKey imported;
    ASSERT_TRUE(imported.ImportPrivateKey(priv.data(), priv.size()));
    const Bytes theirs = Read("theirs.bin");
    Bytes opened;
    ASSERT_TRUE(imported.PrivateDecrypt(theirs.data(), theirs.size(), opened));
    EXPECT_EQ(opened, message);
}

TEST_F(RSAKeys, LongDataGoesBlockByBlockAndTheCallbackRunsBetweenThem)
{
    VRSAKey key;
    ASSERT_TRUE(key.Generate(512));
    Bytes data(1000);
    // The values repeat only after 256 bytes and the blocks start 53 apart, so no two of the 19
    // blocks are alike and a swapped or repeated one would show in the final comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7);
    int calls = 0;
    // The lambda captures nothing; the counter reaches it through the pointer given as the last
    // argument. Answering 0 lets the work go on.
    auto count = [](void* inArg) {
        ++*static_cast<int*>(inArg);
        return 0;
    };
    Bytes once, twice, back, inner;
    ASSERT_TRUE(key.PrivateEncrypt(data.data(), data.size(), once, count, &calls));
    // 18 full blocks carry 954 bytes and the last one 46; each becomes 64 bytes, 1216 in all.
    EXPECT_EQ(once.size(), 64u * 19);   // 1000 bytes in blocks of 53
    // One call falls between two neighbouring blocks, none before the first or after the last: 19
    // blocks, 18 calls.
    EXPECT_EQ(calls, 18);
    VRSAKey recipient;
    ASSERT_TRUE(recipient.Generate(1024));
    ASSERT_TRUE(recipient.PublicEncrypt(once.data(), once.size(), twice));
    // The layers come off in reverse order: the recipient's private key first, then the sender's
    // public key.
    ASSERT_TRUE(recipient.PrivateDecrypt(twice.data(), twice.size(), inner));
    ASSERT_TRUE(key.PublicDecrypt(inner.data(), inner.size(), back));
    EXPECT_EQ(back, data);
    // A callback that answers non-zero stops the work.
    auto stop = [](void*) { return 1; };
    EXPECT_FALSE(key.PrivateEncrypt(data.data(), data.size(), once, stop, nullptr));
    // The vector still held the 1216 bytes of the first call, so a stopped run must clear earlier
    // content as well as its own partial result.
    EXPECT_TRUE(once.empty());
}

TEST_F(RSAKeys, BadInputFailsWithoutOutput)
{
    VRSAKey key, other;
    ASSERT_TRUE(key.Generate(512));
    ASSERT_TRUE(other.Generate(512));
    const Bytes message = Text("hello");
    Bytes sealed, out;
    ASSERT_TRUE(key.PrivateEncrypt(message.data(), message.size(), sealed));
    // The wrong key, a cut block, nothing at all.
    EXPECT_FALSE(other.PublicDecrypt(sealed.data(), sealed.size(), out));
    // 63 bytes are not a whole number of 64-byte blocks.
    EXPECT_FALSE(key.PublicDecrypt(sealed.data(), sealed.size() - 1, out));
    // Empty input counts as a failure, not as a success with empty output.
    EXPECT_FALSE(key.PublicDecrypt(sealed.data(), 0, out));
    EXPECT_TRUE(out.empty());
    // Keys from foreign bytes; an empty key encrypts nothing.
    VRSAKey junk;
    EXPECT_FALSE(junk.ImportPrivateKey(message.data(), message.size()));
    EXPECT_FALSE(junk.ImportPublicKey(message.data(), message.size()));
    // The failed imports above leave the object without a key.
    EXPECT_FALSE(junk.PublicEncrypt(message.data(), message.size(), out));
    EXPECT_FALSE(junk.Generate(256));   // under the smallest size
    // A public key cannot do the private operations.
    Bytes pub;
    ASSERT_TRUE(key.ExportPublicKey(pub));
    VRSAKey publicOnly;
    ASSERT_TRUE(publicOnly.ImportPublicKey(pub.data(), pub.size()));
    EXPECT_FALSE(publicOnly.PrivateEncrypt(message.data(), message.size(), out));
    EXPECT_FALSE(publicOnly.ExportPrivateKey(out));
}

TEST_F(RSAKeys, PemFilesOfOpenSSLLoadAndRequestsVerify)
{
    // The -nodes option writes the private key unencrypted, so loading it needs no passphrase.
    ASSERT_EQ(OpenSSL("req -x509 -newkey rsa:2048 -nodes -subj /CN=test -days 1 -keyout " + P("key.pem") + " -out " +
                      P("cert.pem")),
              0)
        << Output();
    VRSAKey key;
    ASSERT_TRUE(key.LoadFromFile(P("key.pem")));
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.Size(), 256);
    // This PEM file is well formed but holds a certificate and no private key.
    EXPECT_FALSE(VRSAKey().LoadFromFile(P("cert.pem")));
    // PEM bytes import as well as DER.
    const Bytes pem = Read("key.pem");
    VRSAKey fromBytes;
    ASSERT_TRUE(fromBytes.ImportPrivateKey(pem.data(), pem.size()));

    VCertificateRequest request;
    ASSERT_TRUE(request.AddNameEntry(13, "www.example.test"));   // common name
    ASSERT_TRUE(request.AddNameEntry(14, "FR"));                 // country
    ASSERT_TRUE(request.AddNameEntry(17, "Société Test"));       // organization, UTF-8
    EXPECT_FALSE(request.AddNameEntry(14, "FRANCE"));            // a country has two letters
    EXPECT_FALSE(request.AddNameEntry(999999, "x"));
    // The two refused entries do not spoil the request: it still signs with the three accepted
    // ones.
    ASSERT_TRUE(request.BuildAndSign(key));
    Bytes csr;
    ASSERT_TRUE(request.Export(csr));
    Write("request.pem", csr);
    // The utf8 name option prints the accented letters as they are, which the organization check
    // below relies on.
    ASSERT_EQ(OpenSSL("req -verify -noout -subject -nameopt utf8 -in " + P("request.pem")), 0) << Output();
    EXPECT_NE(Output().find("CN=www.example.test"), std::string::npos) << Output();
    EXPECT_NE(Output().find("O=Société Test"), std::string::npos) << Output();
}

TEST(RSAOutputSize, CapacityOfTheBlocks)
{
    // The size is an upper bound, not the exact output length: (length / (key - 11) + 1) * (key +
    // 11), with whole-number division. For key 128, 116 bytes give 1 * 139, while 117 fill a block
    // exactly and still count one more, 2 * 139. For key 64, 106 / 53 + 1 = 3, times 75 is 225. A
    // key of 11 leaves no room for data and gives 0.
    struct {
        int32_t fKey;
        size_t fLength;
        size_t fSize;
    } cases[] = {{128, 116, 139}, {128, 117, 278}, {128, 1, 139}, {64, 106, 225}, {11, 5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VRSAKey::EncryptedSize(c.fKey, c.fLength), c.fSize) << c.fKey << " " << c.fLength;
}

TEST(SecurityStub, InitializesOnceAndClosesForTheAbsentPath)
{
    // The library instance is shared by the whole process; closing it first makes the checks
    // independent of what ran before.
    SecurityStub::CloseSecurityLibrary();
    EXPECT_FALSE(SecurityStub::SecurityLibraryInitialized());
    EXPECT_EQ(SecurityStub::SecurityLibraryInstance(), nullptr);
    EXPECT_TRUE(SecurityStub::InitSecurityLibrary());
    // False here means that nothing new was created; the existing instance stays usable.
    EXPECT_FALSE(SecurityStub::InitSecurityLibrary());   // already there
    Security* security = SecurityStub::SecurityLibraryInstance();
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->AllocateRSAKey(100), nullptr);
    auto key = security->AllocateRSAKey(512);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Size(), 64);
    // Size 0 asks for a key object without a key, whereas the unusable size 100 gives no object.
    EXPECT_TRUE(security->AllocateRSAKey(0)->IsEmpty());
    // The state is set through the static interface and seen through the instance fetched earlier.
    SecurityStub::SetClientSecurityState(3);
    EXPECT_TRUE(security->IsEightZWksSecured());
    SecurityStub::SetClientSecurityState(0);
    EXPECT_FALSE(security->IsEightZWksSecured());
    SecurityStub::CloseSecurityLibrary();
    EXPECT_FALSE(SecurityStub::SecurityLibraryInitialized());
}

}   // namespace
