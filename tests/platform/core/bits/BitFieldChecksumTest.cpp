// Flag sets in 32-bit words, and MD5 digests checked against known vectors
// and against the system's md5sum on the same bytes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/VBitField.h"
#include "platform/core/VChecksum.h"

// POSIX leaves the declaration of environ to the program. It stands outside any namespace so that
// it names the C library's variable, which is later passed on to the child process.
extern char** environ;

using ovak::VBitField;
using ovak::VChecksumMD5;

TEST(BitField, FlagsLiveInTheirWordAndBit)
{
    VBitField<64> flags;
    EXPECT_TRUE(flags.IsEmpty());
    // Flag n lives in word n / 32 at bit n % 32. Flags 1 and 31 give 0x2 + 0x80000000 in word 0,
    // and flags 32 and 63 give bits 0 and 31 of word 1.
    flags.Set(1);
    flags.Set(31);
    flags.Set(32);
    flags.Set(63);
    EXPECT_EQ(flags.GetWord(0), 0x80000002u);
    EXPECT_EQ(flags.GetWord(1), 0x80000001u);
    EXPECT_EQ(flags.CountSet(), 4u);
    EXPECT_TRUE(flags.IsSet(32));
    EXPECT_FALSE(flags.IsSet(2));
    flags.Clear(31);
    EXPECT_EQ(flags.GetWord(0), 0x2u);
    // Beyond the set: ignored on write, clear on read.
    flags.Set(64);
    flags.Set(1000);
    EXPECT_FALSE(flags.IsSet(64));
    // Flags 1, 32 and 63 remain. A count of 3 also shows that 64 and 1000 did not wrap round onto
    // existing bits.
    EXPECT_EQ(flags.CountSet(), 3u);
    VBitField<64> other;
    other.SetWord(0, 0x2u);
    other.SetWord(1, 0x80000001u);
    EXPECT_EQ(flags, other);
    other.Clear(63);
    EXPECT_NE(flags, other);
    flags.ClearAll();
    EXPECT_TRUE(flags.IsEmpty());
}

TEST(BitField, PartialLastWordKeepsOnlyItsFlags)
{
    VBitField<40> flags;
    // Forty flags fill one word and 8 bits of the next, so SetWord drops the upper 24 bits.
    // Otherwise CountSet and comparisons would see flags that do not exist.
    flags.SetWord(1, 0xFFFFFFFFu);
    EXPECT_EQ(flags.GetWord(1), 0xFFu);
    EXPECT_EQ(flags.CountSet(), 8u);
}

TEST(ChecksumMD5, KnownVectors)
{
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const Case& c : cases) {
        std::string text(c.text);
        EXPECT_EQ(VChecksumMD5::GetChecksumFromBytesHexa(text.data(), text.size()).ToStdString(), c.digest)
            << c.text;
    }
    // A null pointer is accepted with length 0 and gives the digest of the empty text.
    EXPECT_EQ(VChecksumMD5::GetChecksumFromBytesHexa(nullptr, 0).ToStdString(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ChecksumMD5, AgreesWithMd5sumOnBinaryBytes)
{
    // 16 bytes as a compiled method reference lays them out: an identifier,
    // a size and a time stamp in the machine's byte order.
    unsigned char bytes[16];
    int32_t id = 12345, size = 678;
    int64_t stamp = 0x0102030405060708LL;
    // The copies fill offsets 0, 4 and 8, together exactly 16 bytes. Their order depends on the
    // machine, so the digest is compared with the tool's and not with a constant.
    std::memcpy(bytes, &id, 4);
    std::memcpy(bytes + 4, &size, 4);
    std::memcpy(bytes + 8, &stamp, 8);

    std::string dir = (std::filesystem::temp_directory_path() / "ovak-md5-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::string in = std::string(dir) + "/in.bin", out = std::string(dir) + "/out.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child reads it.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child is opened on out.txt, which sends the tool's standard output
    // there.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char arg0[] = "md5sum";
    std::string inArg = in;
    char* argv[] = {arg0, inArg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number directly, with 0 for success.
    ASSERT_EQ(posix_spawnp(&pid, "md5sum", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The output file may be read only after the child has ended.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream result(out);
    std::string expected;
    // md5sum prints the digest, blanks and the file name; the extraction stops at the first blank
    // and so takes only the digest.
    result >> expected;
    EXPECT_EQ(VChecksumMD5::GetChecksumFromBytesHexa(bytes, sizeof bytes).ToStdString(), expected);
    ::unlink(in.c_str());
    ::unlink(out.c_str());
    ::rmdir(dir.c_str());
}
