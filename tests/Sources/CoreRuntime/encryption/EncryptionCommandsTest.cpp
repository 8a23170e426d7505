// The RSA commands as method lines, checked with the OpenSSL command line:
// the key pair of 688 (512 bits by default) is read by `openssl pkey`, the
// two-parameter payload of 689 is read back by `openssl pkeyutl
// -verifyrecover` with the sender's public key, round trips with two and
// three parameters give the data back, 691's request passes `openssl req
// -verify`; bad BLOBs and arrays raise error 1 and leave the BLOB as it was;
// without the library every command raises error 1 and sets OK to false.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/security/detail/VRSAKey.h"
#include "platform/security/VSecurityLibrary.h"
#include "values/ChampVar.h"

using interp_test::Harness;
using namespace ovak;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes of a BLOB variable out of the interpreter, so the result stays valid when later
// runs change the variable. An unknown name, a variable of another kind, a null handle and a size
// of 0 or less all give an empty result, which callers cannot tell apart.
Bytes BlobOf(Harness& h, const std::string& inName)
{
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || cell->fKind != CV_Blob)
        return {};
    // The handle points to the pointer to the data, which is why it is dereferenced once more
    // below to reach the bytes.
    char** handle = cv_Get<char**>(*cell, kCVOffBlobHandle);
    const int32_t size = cv_Get<int32_t>(*cell, kCVOffBlobSize);
    if (handle == nullptr || size <= 0)
        return {};
    return Bytes(reinterpret_cast<uint8_t*>(*handle), reinterpret_cast<uint8_t*>(*handle) + size);
}

// Opens the security library and a scratch folder for each test. Blobs pass from the interpreter
// to the openssl tool as files: BlobOf takes the bytes, Write stores them, OpenSSL runs the tool
// on them, and Output or Read brings the result back.
class EncryptionCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)SecurityStub::InitSecurityLibrary();
        // The process number keeps test programs that run at the same time apart. Tests within one
        // process share the name, so TearDown must empty the folder between them.
        fDir = fs::temp_directory_path() / ("enc-cmds-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    // Opens the library again because a test may have closed it, so that no closed state is left
    // behind.
    void TearDown() override
    {
        (void)SecurityStub::InitSecurityLibrary();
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
    // Returns 0 when openssl succeeds. Both its output and its error text go to out.txt, which
    // each call overwrites, so Output shows the latest call only.
    int OpenSSL(const std::string& inArgs) const
    {
        return std::system(("openssl " + inArgs + " >" + P("out.txt") + " 2>&1").c_str());
    }
    std::string Output() const
    {
        const Bytes b = Read("out.txt");
        return std::string(b.begin(), b.end());
    }
    // Two key pairs: the sender's (vSPriv, vSPub) and the recipient's (vRPriv, vRPub).
    static std::string Keys(const std::string& inBits = "")
    {
        // inBits is pasted straight after the second argument and must bring its own semicolon, as
        // in ";1024"; left empty, the commands use their default key size. vB is declared here as
        // well, for the data the tests encrypt.
        return "Declare blob(vSPriv;vSPub;vRPriv;vRPub;vB)\nGenerate encryption key pair(vSPriv;vSPub" + inBits +
               ")\nGenerate encryption key pair(vRPriv;vRPub" + inBits + ")\n";
    }
    fs::path fDir;
};

TEST_F(EncryptionCommands, KeyPairsAreReadByOpenSSLAndPayloadsRecoverWithThePublicKey)
{
    Harness h;
    ASSERT_EQ(h.Run(Keys() + "vOK1:=OK\nText to blob(\"a short message\";vB;3)\nEncrypt blob(vB;vSPriv)\nvOK2:=OK"), 0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    Write("priv.der", BlobOf(h, "vSPriv"));
    Write("pub.der", BlobOf(h, "vSPub"));
    ASSERT_EQ(OpenSSL("pkey -inform DER -in " + P("priv.der") + " -check -noout -text"), 0) << Output();
    // The searched text stops right after the bit count, so whatever openssl prints behind it does
    // not matter.
    EXPECT_NE(Output().find("Private-Key: (512 bit"), std::string::npos) << Output();
    const Bytes blob = BlobOf(h, "vB");
    // A 512-bit key gives blocks of 64 bytes, and the short message fits in one; the other 3 bytes
    // are the head checked next.
    ASSERT_EQ(blob.size(), 3u + 64u);
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 3), (Bytes{0x01, 0x02, 0x00}));
    // The head belongs to the command and not to the RSA data, so it is cut off before openssl
    // sees the payload.
    Write("payload.bin", Bytes(blob.begin() + 3, blob.end()));
    ASSERT_EQ(OpenSSL("pkeyutl -verifyrecover -pubin -keyform DER -inkey " + P("pub.der") + " -in " + P("payload.bin") +
                      " -out " + P("message.txt")),
              0)
        << Output();
    const Bytes message = Read("message.txt");
    EXPECT_EQ(std::string(message.begin(), message.end()), "a short message");
}

TEST_F(EncryptionCommands, RoundTripsWithTwoAndThreeParameters)
{
    Harness h;
    std::string text(300, 'x');
    // The letters repeat every 26 characters, so lost, repeated or swapped blocks would change the
    // text, which a run of equal letters could hide.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    // With two keys the sender's private key seals and the public one opens. With three, the
    // recipient's public key seals as well and the recipient's private key is needed to open. vTwo
    // and vThree keep the sealed form before decryption replaces it, and vCopy restores the data
    // for the second round.
    ASSERT_EQ(h.Run(Keys(";1024") + "Text to blob(\"" + text +
                    "\";vB;3)\nvCopy:=vB\n"
                    "Encrypt blob(vB;vSPriv)\nvTwo:=vB\nDecrypt blob(vB;vSPub)\nvOK2:=OK\nvBack2:=Blob to text(vB;3)\n"
                    "vB:=vCopy\nEncrypt blob(vB;vSPriv;vRPub)\nvThree:=vB\nDecrypt blob(vB;vSPub;vRPriv)\nvOK3:=OK\n"
                    "vBack3:=Blob to text(vB;3)"),
              0);
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Real("vOK3"), 1);
    EXPECT_EQ(h.Text("vBack2"), text);
    EXPECT_EQ(h.Text("vBack3"), text);
    // 300 bytes are three blocks of 128 with a 1,024-bit key; sealed again
    // for the recipient they make four.
    EXPECT_EQ(BlobOf(h, "vTwo").size(), 3u + 3 * 128);
    // The counts agree with PKCS #1 v1.5 padding, which takes at least 11 bytes and leaves 117 for
    // data in a 128-byte block: 300 bytes need 3 blocks, and the 384 bytes these produce need 4.
    EXPECT_EQ(BlobOf(h, "vThree").size(), 3u + 4 * 128);
}

TEST_F(EncryptionCommands, BadBlobsRaiseErrorOneAndLeaveTheBlob)
{
    // Each entry is a set of lines run after the keys are made and vB holds "data". The last two
    // encrypt properly first, so only the decryption can fail: once with the wrong public key,
    // once without the recipient's private key.
    struct {
        const char* fName;
        const char* fLines;
    } cases[] = {
        {"empty data", "Set blob length(vB;0)\nEncrypt blob(vB;vSPriv)"},
        {"no key", "Set blob length(vSPriv;0)\nEncrypt blob(vB;vSPriv)"},
        {"public key given as private", "Encrypt blob(vB;vSPub)"},
        {"not made by encryption", "Decrypt blob(vB;vSPub)"},
        {"header only", "Set blob length(vB;3)\nDecrypt blob(vB;vSPub)"},
        {"wrong sender", "Encrypt blob(vB;vSPriv)\nvB2:=vB\nDecrypt blob(vB;vRPub)"},
        {"recipient key missing", "Encrypt blob(vB;vSPriv;vRPub)\nDecrypt blob(vB;vSPub)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        // A new Harness for each case, since some lines empty a key or replace vB.
        Harness h;
        const int err = h.Run(Keys() + "Text to blob(\"data\";vB;3)\n" + c.fLines + "\nvAfter:=vB");
        EXPECT_EQ(err, 1);
        EXPECT_EQ(h.Real("OK"), 0);
    }
    // The BLOB is left as it was.
    Harness h;
    EXPECT_EQ(h.Run(Keys() + "Text to blob(\"data\";vB;3)\nDecrypt blob(vB;vSPub)"), 1);
    // Exactly four bytes are expected: this text format stores neither a length nor an ending
    // zero.
    EXPECT_EQ(BlobOf(h, "vB"), (Bytes{'d', 'a', 't', 'a'}));
}

TEST_F(EncryptionCommands, CertificateRequestsVerifyAndBadArraysAreRefused)
{
    Harness h;
    // The two arrays run in parallel: the value at an index belongs to the code at the same index.
    // The subject check below shows that code 13 ends up as the CN field.
    ASSERT_EQ(h.Run(Keys(";1024") +
                    "Declare blob(vReq)\nDeclare longint array(aCodes;2)\nDeclare text array(aValues;2)\n"
                    "aCodes{1}:=13\naValues{1}:=\"db.example.test\"\naCodes{2}:=14\naValues{2}:=\"FR\"\n"
                    "Generate certificate request(vSPriv;vReq;aCodes;aValues)\nvOK:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    Write("request.pem", BlobOf(h, "vReq"));
    ASSERT_EQ(OpenSSL("req -verify -noout -subject -in " + P("request.pem")), 0) << Output();
    EXPECT_NE(Output().find("CN = db.example.test"), std::string::npos) << Output();

    // Arrays of the right kinds but with unusable sizes raise error 1, whereas a text array given
    // for the codes is refused with 52.
    struct {
        const char* fName;
        const char* fLines;
        int fError;
    } cases[] = {
        {"sizes differ", "Declare longint array(aCodes;2)\nDeclare text array(aValues;3)", 1},
        {"empty arrays", "Declare longint array(aCodes;0)\nDeclare text array(aValues;0)", 1},
        {"codes of another kind", "Declare text array(aCodes;1)\nDeclare text array(aValues;1)", 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        Harness bad;
        EXPECT_EQ(bad.Run(Keys() + "Declare blob(vReq)\n" + c.fLines +
                          "\nGenerate certificate request(vSPriv;vReq;aCodes;aValues)"),
                  c.fError);
        EXPECT_EQ(bad.Real("OK"), 0);
    }
    // A key that does not import stops quietly with OK false.
    Harness quiet;
    // vKey is declared but never filled. Encrypt blob raises error 1 for an emptied key; this
    // command raises none, so OK is the only sign of failure.
    EXPECT_EQ(quiet.Run("Declare blob(vKey;vReq)\nDeclare longint array(aCodes;1)\nDeclare text array(aValues;1)\n"
                        "aCodes{1}:=13\naValues{1}:=\"x\"\n"
                        "Generate certificate request(vKey;vReq;aCodes;aValues)\nvOK:=OK"),
              0);
    EXPECT_EQ(quiet.Real("vOK"), 0);
}

TEST_F(EncryptionCommands, WithoutTheLibraryEveryCommandRaisesErrorOne)
{
    Harness h;
    // Keys and data are made while the library is still open, so the failures below cannot come
    // from empty keys or an empty BLOB.
    ASSERT_EQ(h.Run(Keys() + "Text to blob(\"data\";vB;3)"), 0);
    SecurityStub::CloseSecurityLibrary();
    for (const char* line : {"Generate encryption key pair(vSPriv;vSPub)", "Encrypt blob(vB;vSPriv)",
                             "Decrypt blob(vB;vSPub)", "Generate certificate request(vSPriv;vB;aCodes;aValues)"}) {
        SCOPED_TRACE(line);
        // OK is set to 1 first, so the 0 found afterwards must come from the command and not from
        // an earlier one.
        EXPECT_EQ(h.Run(std::string("Declare longint array(aCodes;1)\nDeclare text array(aValues;1)\nOK:=1\n") + line),
                  1);
        EXPECT_EQ(h.Real("OK"), 0);
    }
    // Checked after all four commands, including the certificate request, which was given vB as
    // its destination: none of them changed the BLOB.
    EXPECT_EQ(BlobOf(h, "vB"), (Bytes{'d', 'a', 't', 'a'}));
}

}   // namespace
