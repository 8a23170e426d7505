// Archives of real trees through every filter combination, read back and
// compared with cmp and readlink.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VError.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/maintenance/support/RandomBytes.h"

using namespace ovak;
using filetest::Output;
using filetest::TempFolder;
using maintenancetest::RandomBytes;

namespace {

std::string TextBytes(size_t inSize)
{
    std::string s;
    for (int i = 0; s.size() < inSize; ++i)
        s += "customer " + std::to_string(i % 97) + " ordered product " + std::to_string(i % 13) + "\n";
    s.resize(inSize);
    return s;
}

// inCount MiB of distinct records, quickly: one random MiB, each copy numbered.
std::string NumberedMebibytes(uint32_t inCount, uint32_t inSeed)
{
    const std::string mebibyte = RandomBytes(1 << 20, inSeed);
    std::string bytes;
    for (uint32_t i = 0; i < inCount; ++i) {
        bytes += mebibyte;
        std::memcpy(&bytes[bytes.size() - mebibyte.size()], &i, sizeof i);
    }
    return bytes;
}

// The bytes of an archive's segment files one after the other.
std::string SegmentBytes(const std::string& inArchive)
{
    std::string all;
    for (int n = 0;; ++n) {
        const std::string segment = n == 0 ? inArchive : inArchive + "." + std::to_string(n);
        if (!std::filesystem::exists(segment))
            break;
        const size_t at = all.size();
        all.resize(at + std::filesystem::file_size(segment));
        std::ifstream in(segment, std::ios::binary);
        in.read(all.data() + at, std::streamsize(all.size() - at));
    }
    return all;
}

VFilePath Folder(const std::string& inPath) { return VFilePath(VString(inPath + "/")); }
VFilePath FilePath(const std::string& inPath) { return VFilePath(VString(inPath)); }

// Writes the tree of inSource into the archive inArchive with the settings.
VError WriteArchive(const std::string& inSource, const std::string& inArchive, int32_t inCompression,
                    uint32_t inRedundancy, uint32_t inInterlacing, uint64_t inSegment)
{
    VArchiveStreamWrapper writer;
    writer.SetCompressionMode(inCompression);
    writer.SetRedundancy(inRedundancy);
    writer.SetInterlacing(inInterlacing);
    writer.SetSegmentSize(inSegment);
    VFile archive(FilePath(inArchive));
    writer.SetDestinationFile(&archive);
    VFolder folder(Folder(inSource));
    if (VError err = writer.AddFolder(&folder); err != VE_OK)
        return err;
    return writer.Proceed();
}

VError ReadArchive(const std::string& inArchive, const std::string& inDestination)
{
    VArchiveUnStreamWrapper reader;
    VFile archive(FilePath(inArchive));
    reader.SetSourceFile(&archive);
    reader.SetDestinationFolder(Folder(inDestination));
    return reader.Proceed();
}

class ArchiveTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        fTemp = std::make_unique<TempFolder>("ovak-archive");
        const TempFolder& t = *fTemp;
        t.Write("src/Tree/empty.txt", "");
        t.Write("src/Tree/block.bin", RandomBytes(32768, 1));
        t.Write("src/Tree/records.bin", RandomBytes(2024 * 3, 2));
        t.Write("src/Tree/slots.bin", RandomBytes(2048 * 7, 3));
        t.Write("src/Tree/sub/deeper/text.txt", TextBytes(300000));
        t.Write("src/Tree/sub/random.bin", RandomBytes(200001, 4));
        t.Write("src/Tree/.hidden", "not archived");
        t.Write("outside.txt", "outside");
        std::filesystem::create_symlink("sub/deeper/text.txt", t.Dir() / "src/Tree/inner-link");
        std::filesystem::create_symlink(t.P("outside.txt"), t.Dir() / "src/Tree/outer-link");
    }
    std::unique_ptr<TempFolder> fTemp;
};

}   // namespace

TEST_F(ArchiveTree, EveryFilterCombinationRestoresTheSameTree)
{
    const TempFolder& t = *fTemp;
    int run = 0;
    for (int32_t compression : {0, 1, 2})
        for (uint32_t redundancy : {0u, 3u})
            for (uint32_t interlacing : {0u, 2u})
                for (uint64_t segment : {uint64_t(0), uint64_t(65536)}) {
                    SCOPED_TRACE(::testing::Message() << "compression " << compression << " redundancy " << redundancy
                                                      << " interlacing " << interlacing << " segment " << segment);
                    std::string dir = "run" + std::to_string(run++);
                    std::filesystem::create_directories(t.Dir() / dir);
                    std::string archive = t.P(dir + "/Tree[0001].8BK");
                    ASSERT_EQ(WriteArchive(t.P("src/Tree"), archive, compression, redundancy, interlacing, segment),
                              VE_OK);
                    ASSERT_EQ(ReadArchive(archive, t.P(dir + "/out")), VE_OK);
                    for (const char* name : {"empty.txt", "block.bin", "records.bin", "slots.bin",
                                             "sub/deeper/text.txt", "sub/random.bin"}) {
                        std::string cmd = "cmp " + TempFolder::Q(t.P("src/Tree/") + name) + " " +
                                          TempFolder::Q(t.P(dir + "/out/Tree/") + name) + " && echo same";
                        EXPECT_EQ(Output(cmd), "same\n") << name;
                    }
                    EXPECT_FALSE(std::filesystem::exists(t.Dir() / dir / "out/Tree/.hidden"));
                    EXPECT_EQ(Output("readlink " + TempFolder::Q(t.P(dir + "/out/Tree/inner-link"))),
                              "sub/deeper/text.txt\n");
                    EXPECT_EQ(Output("readlink " + TempFolder::Q(t.P(dir + "/out/Tree/outer-link"))),
                              t.P("outside.txt") + "\n");
                    // Files are restored without execute bits.
                    struct stat st;
                    ASSERT_EQ(::stat(t.P(dir + "/out/Tree/block.bin").c_str(), &st), 0);
                    EXPECT_EQ(st.st_mode & 0111, 0u);
                    if (segment != 0) {
                        EXPECT_EQ(std::filesystem::file_size(archive), segment);
                        EXPECT_TRUE(std::filesystem::exists(archive + ".1"));
                    }
                }
}

TEST_F(ArchiveTree, PlainArchiveIsTheHeaderThenTheArchiveStream)
{
    const TempFolder& t = *fTemp;
    t.Write("one/a.txt", "abc");
    std::string archive = t.P("one.8BK");
    ASSERT_EQ(WriteArchive(t.P("one"), archive, 0, 0, 0, 0), VE_OK);
    std::string bytes = t.Read("one.8BK");
    ASSERT_GE(bytes.size(), 20u + 4u + 1u + 8u + 4u);
    // Integers and tags in the machine's (little-endian) order.
    EXPECT_EQ(bytes.substr(0, 4), "70KB");
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(20, 4), "KBPF");
    EXPECT_EQ(bytes[24], 4);
    EXPECT_EQ(bytes.substr(25, 8), std::string("\x01\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(bytes.substr(33, 4), "TSIL");
    EXPECT_NE(bytes.find("abc"), std::string::npos);
}

TEST_F(ArchiveTree, LargeFileAcrossSegmentsRestoresWhole)
{
    const TempFolder& t = *fTemp;
    t.Write("big/data.bin", RandomBytes(2621440, 9));   // 2.5 MiB
    std::string archive = t.P("big.8BK");
    ASSERT_EQ(WriteArchive(t.P("big"), archive, 0, 0, 0, 1048576), VE_OK);
    EXPECT_EQ(std::filesystem::file_size(archive), 1048576u);
    EXPECT_EQ(std::filesystem::file_size(archive + ".1"), 1048576u);
    EXPECT_TRUE(std::filesystem::exists(archive + ".2"));
    EXPECT_FALSE(std::filesystem::exists(archive + ".3"));
    ASSERT_EQ(ReadArchive(archive, t.P("big-out")), VE_OK);
    EXPECT_EQ(Output("cmp " + t.P("big/data.bin") + " " + t.P("big-out/big/data.bin") + " && echo same"), "same\n");

    // Without its second segment the read fails with the error of opening it.
    std::filesystem::remove(archive + ".1");
    EXPECT_EQ(ReadArchive(archive, t.P("big-out2")), VE_FILE_NOT_FOUND);
}

// An archive of one file with parity and interlacing, across segments, has
// the bytes pinned from the first implementation of the filters.
TEST_F(ArchiveTree, ArchiveWithParityAndInterlacingKeepsItsBytes)
{
    const TempFolder& t = *fTemp;
    t.Write("pin/data.bin", TextBytes(400000) + RandomBytes(300007, 12));
    for (const auto& [compression, md5] : {std::pair<int32_t, const char*>{0, "3fb8ab44b84251303228669fd0202d1d"},
                                           {1, "bf8602e0910c8bf56c3d52881c765555"}}) {
        SCOPED_TRACE(compression);
        std::string archive = t.P("pin" + std::to_string(compression) + ".8BK");
        ASSERT_EQ(WriteArchive(t.P("pin"), archive, compression, 8, 16, 262144), VE_OK);
        const std::string all = SegmentBytes(archive);
        EXPECT_GT(all.size(), 262144u);
        EXPECT_EQ(VChecksumMD5::GetChecksumFromBytesHexa(all.data(), all.size()).ToStdString(), md5);
        // And it restores the file as it was.
        const std::string out = t.P("pin-out" + std::to_string(compression));
        ASSERT_EQ(ReadArchive(archive, out), VE_OK);
        EXPECT_EQ(Output("cmp " + t.P("pin/data.bin") + " " + out + "/pin/data.bin && echo same"), "same\n");
    }
}

// Archives longer than the part of a segment file the writer keeps in the
// page cache, across segments, with and without filters: what was written
// to the disk and dropped from the cache earlier is all there, and the
// buffers written on the write thread give the bytes that segments too
// small to fill a buffer, all written on the caller's thread, give.
TEST_F(ArchiveTree, ArchivesLongerThanTheCachedPartRestoreWhole)
{
    const TempFolder& t = *fTemp;
    t.Write("long/data.bin", NumberedMebibytes(40, 13));
    for (const auto& [redundancy, interlacing] : {std::pair<uint32_t, uint32_t>{0, 0}, {8, 16}}) {
        SCOPED_TRACE(redundancy);
        const std::string archive = t.P("long" + std::to_string(redundancy) + ".8BK");
        ASSERT_EQ(WriteArchive(t.P("long"), archive, 0, redundancy, interlacing, 30 << 20), VE_OK);
        EXPECT_EQ(std::filesystem::file_size(archive), uint64_t(30) << 20);
        EXPECT_TRUE(std::filesystem::exists(archive + ".1"));
        const std::string small = t.P("long-small" + std::to_string(redundancy) + ".8BK");
        ASSERT_EQ(WriteArchive(t.P("long"), small, 0, redundancy, interlacing, 5 << 20), VE_OK);
        EXPECT_TRUE(SegmentBytes(small) == SegmentBytes(archive));
        const std::string out = t.P("long-out" + std::to_string(redundancy));
        ASSERT_EQ(ReadArchive(archive, out), VE_OK);
        EXPECT_EQ(Output("cmp " + t.P("long/data.bin") + " " + out + "/long/data.bin && echo same"), "same\n");
    }
}

// A write the system refuses (here past the process's file size limit)
// fails the archive with the write error, whatever the filters, whether
// it is the last write or one made while the next buffer filled.
TEST_F(ArchiveTree, RefusedWriteFailsTheArchive)
{
    const TempFolder& t = *fTemp;
    t.Write("small/data.bin", RandomBytes(3 << 20, 14));
    t.Write("large/data.bin", NumberedMebibytes(20, 15));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit a write fails with EFBIG once the signal is ignored.
    void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    std::vector<VError> errors;
    for (const auto& [source, limitBytes] : {std::pair<std::string, rlim_t>{"small", 1 << 20}, {"large", 9 << 20}}) {
        limit.rlim_cur = limitBytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            break;
        for (const auto& [redundancy, interlacing] : {std::pair<uint32_t, uint32_t>{0, 0}, {8, 16}})
            errors.push_back(WriteArchive(t.P(source), t.P(source + std::to_string(redundancy) + ".8BK"), 0, redundancy,
                                          interlacing, 0));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(errors, std::vector<VError>(4, VE_FILE_CANNOT_WRITE));
}

TEST_F(ArchiveTree, EmptyArchivesAndForeignFiles)
{
    const TempFolder& t = *fTemp;
    // Only empty files: nothing to extract.
    t.Write("hollow/a", "");
    ASSERT_EQ(WriteArchive(t.P("hollow"), t.P("hollow.8BK"), 1, 2, 1, 0), VE_OK);
    EXPECT_EQ(ReadArchive(t.P("hollow.8BK"), t.P("hollow-out")), VE_ARCHIVE_EMPTY);

    // A file that is not an archive at all is a format error at its header.
    t.Write("foreign.8BK", "PK\x03\x04 this is something else entirely");
    EXPECT_EQ(ReadArchive(t.P("foreign.8BK"), t.P("foreign-out")), VE_ARCHIVE_FORMAT);
    EXPECT_FALSE(std::filesystem::exists(t.Dir() / "foreign-out"));

    // A segment header over a stream that is not an archive: an empty catalogue.
    t.Write("headeronly.8BK", std::string("70KB\0\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0garbage", 27));
    EXPECT_EQ(ReadArchive(t.P("headeronly.8BK"), t.P("headeronly-out")), VE_ARCHIVE_EMPTY);
}

TEST_F(ArchiveTree, TruncatedArchiveKeepsWhatWasExtracted)
{
    const TempFolder& t = *fTemp;
    t.Write("cut/a.txt", TextBytes(5000));
    t.Write("cut/b.bin", RandomBytes(100000, 5));
    ASSERT_EQ(WriteArchive(t.P("cut"), t.P("cut.8BK"), 1, 0, 0, 0), VE_OK);
    std::filesystem::resize_file(t.P("cut.8BK"), std::filesystem::file_size(t.P("cut.8BK")) - 5000);
    VError err = ReadArchive(t.P("cut.8BK"), t.P("cut-out"));
    EXPECT_NE(err, VE_OK);
    EXPECT_EQ(Output("cmp " + t.P("cut/a.txt") + " " + t.P("cut-out/cut/a.txt") + " && echo same"), "same\n");
}

// A restore of an archive with one damaged byte in a compressed block is
// refused with error 207 naming the block whose digest failed (counted from
// the first block of the archive) and the segment file; the destination
// gets nothing.
TEST_F(ArchiveTree, RestoreOfADamagedArchiveNamesTheBlock)
{
    const TempFolder& t = *fTemp;
    const std::string archive = t.P("damaged/Tree[0001].8BK");
    std::filesystem::create_directories(t.Dir() / "damaged");
    ASSERT_EQ(WriteArchive(t.P("src/Tree"), archive, 2, 0, 0, 0), VE_OK);
    const std::string sound = t.Read("damaged/Tree[0001].8BK");
    // The blocks' headers, in the machine's order: tag, method, sizes and
    // the two digests (48 bytes) before the payload.
    std::vector<size_t> blocks;
    for (size_t at = sound.find("pmoC"); at != std::string::npos; at = sound.find("pmoC", at + 1))
        blocks.push_back(at);
    ASSERT_GE(blocks.size(), 4u);
    const struct {
        const char* fName;
        size_t fBlock;         // 1-based
        size_t fIntoPayload;   // which byte of its payload is damaged
    } kCases[] = {{"the first block", 1, 0}, {"a later block", 3, 17}, {"the last block", blocks.size(), 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fName);
        std::string bytes = sound;
        bytes[blocks[c.fBlock - 1] + 48 + c.fIntoPayload] ^= 0x20;
        t.Write("damaged/Tree[0001].8BK", bytes);
        const std::string destination = t.P("restored" + std::to_string(c.fBlock));
        StErrorMark mark;
        EXPECT_EQ(xBackupRestoreArchive(FilePath(archive), Folder(destination)), VE_ARCHIVE_FORMAT);
        const std::string expected =
            "the archive is damaged at block " + std::to_string(c.fBlock) + " (digest mismatch): " + archive;
        bool named = false;
        for (size_t i = mark.GetFirstPushedIndex(); i != 0 && i <= VErrorContext::Current().GetCount(); ++i) {
            const VErrorBase* e = VErrorContext::Current().GetNth(i);
            named = named || (e->GetError() == VE_ARCHIVE_FORMAT && e->GetMessage().ToStdString() == expected);
        }
        EXPECT_TRUE(named) << expected;
        mark.Drop();
        EXPECT_FALSE(std::filesystem::exists(destination + "/Tree"));
    }
}
