// Folder archives and their split parts on disk: a tree packed and unpacked
// again (compared with diff -r), the part chain and its headers, archives
// that try to write outside their destination or are cut or foreign, and
// the cache catalogue a server builds of a shared folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clientserver/files/detail/VClientServerCache.h"
#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFileFolderStream.h"
#include "clientserver/files/detail/VFileStreamCutter.h"
#include "maintenance/archive/VArchiveFilters.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "tests/clientserver/support/TextFiles.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
using cstest::ReadText;
using cstest::WriteText;
namespace fs = std::filesystem;

namespace {

// Packs folder trees into archives, unpacks them and checks the bytes and files left on disk.
// Archives come either from VFileFolderStream or from Craft, which writes the layout field by
// field (a catalogue block, then a data block) so that a single field can be made wrong. Unpack
// drives the reader: destination, input file, then Proceed. Part splitting is tested on
// VFileStreamCutter alone, and the catalogue tests build a cache of one archive per shared item,
// build it again, and compare names, inodes and signatures. Each test works in a temporary folder
// of its own.
VString V(const fs::path& inPath) { return VString(inPath.string().c_str()); }
// Adds the trailing slash with which these tests name a folder; V leaves the path as it is, for
// files.
VString VFolderText(const fs::path& inPath) { return VString((inPath.string() + "/").c_str()); }

// diff exits with 0 only when names and contents agree, so a difference and a failure to compare
// both count as not the same. It follows symbolic links, so links must be gone from a tree before
// it is compared.
bool QuietlySameTrees(const fs::path& inA, const fs::path& inB)
{
    const std::string command = "diff -r '" + inA.string() + "' '" + inB.string() + "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

// Stops at the first step that fails and returns its error, so a caller sees the same kind of
// result whether the archive could not be opened or was refused while unpacking.
VError Unpack(const fs::path& inArchive, const fs::path& inDestination)
{
    VFileFolderUnStream reader;
    if (VError err = reader.SetDestinationFolder(VFolderText(inDestination)); err != VE_OK)
        return err;
    if (VError err = reader.SetInputFile(V(inArchive), true); err != VE_OK)
        return err;
    return reader.Proceed(false);
}

// An archive written entry by entry, for the shapes our writer never makes.
struct CraftedEntry {
    // Written into the catalogue unchecked, which is how a test gets a path that leaves the
    // destination into an archive.
    std::string fPath;
    std::string fData;
};
// The defaults describe a well-formed archive; a test overrides just the one field it wants wrong.
struct CraftedArchive {
    uint32_t fTag = kFolderArchiveTag;
    int32_t fVersion = kFolderArchiveVersion;
    int32_t fCountExtra = 0;   // claimed entries beyond those given
    size_t fCutData = 0;       // bytes cut from the end of the file
    // Goes in front of each file's bytes in the data block, whereas fTag opens the catalogue.
    uint32_t fFileTag = kFolderArchiveFileTag;
};

// Writes the length in characters, then the number 2, the 16-bit units and a closing zero unit.
// "ab" becomes the longs 2 and 2, followed by the units 0x61, 0x62 and 0.
void WriteArchiveString(VStream& ioStream, const std::string& inText)
{
    const VString text(inText.c_str());
    ioStream.PutLong(text.GetLength());
    // Empty text is its zero length alone; neither the 2 nor the closing zero follows.
    if (text.GetLength() == 0)
        return;
    ioStream.PutLong(2);
    for (VIndex i = 0; i < text.GetLength(); ++i)
        ioStream.Put<uint16_t>(text[i]);
    ioStream.Put<uint16_t>(0);
}

// Both blocks list the entries in the same order, since the data block carries no names. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void Craft(const fs::path& inArchive, const std::vector<CraftedEntry>& inEntries, const CraftedArchive& inShape = {})
{
    VFile file{VFilePath(V(inArchive))};
    // Size 0 keeps the archive in one file under its own name, which the cut at the end relies on.
    VFileStreamCutter parts(&file, 0);
    {
        // The scope ends the catalogue stream before the data stream opens on the same cutter, so
        // the two blocks follow each other and do not mix.
        VCompressStream catalogue(&parts, false, 2, false);
        ASSERT_EQ(catalogue.OpenWriting(), VE_OK);
        catalogue.Put<uint32_t>(inShape.fTag);
        catalogue.PutLong(inShape.fVersion);
        catalogue.PutByte(1);
        catalogue.PutLong(0);
        catalogue.PutLong(0);
        // May claim more than is written: one entry with an extra count of 1000000 announces
        // 1000001, and the catalogue ends after the first.
        catalogue.PutLong(int32_t(inEntries.size()) + inShape.fCountExtra);
        for (const CraftedEntry& entry : inEntries) {
            WriteArchiveString(catalogue, entry.fPath);
            catalogue.Put<uint32_t>(kFolderArchiveNoCode);
            catalogue.Put<uint32_t>(kFolderArchiveNoCode);
            // The only place where a file's length is stored; the data block holds just a tag and
            // the bytes.
            catalogue.PutLong(int32_t(entry.fData.size()));
            catalogue.PutLong(0);
        }
        ASSERT_EQ(catalogue.CloseWriting(), VE_OK);
    }
    VCompressStream data(&parts, false, 1, false);
    ASSERT_EQ(data.OpenWriting(), VE_OK);
    for (const CraftedEntry& entry : inEntries) {
        data.Put<uint32_t>(inShape.fFileTag);
        data.PutData(entry.fData.data(), entry.fData.size());
    }
    ASSERT_EQ(data.CloseWriting(), VE_OK);
    // Cut once both streams are closed, so the block headers were written for the full lengths and
    // the missing bytes come off the end of the data.
    if (inShape.fCutData > 0)
        fs::resize_file(inArchive, fs::file_size(inArchive) - inShape.fCutData);
}

}   // namespace

TEST(FolderArchive, ATreePackedAndUnpackedIsTheSameWithoutLinksOrFinderFiles)
{
    nettest::TempFolder root;
    const fs::path shared = root.fPath / "Resources";
    // The long run of equal bytes has a different tail, so a lost or shortened end would show in
    // the comparison.
    WriteText(shared / "Images/logo.png", std::string(100000, 'x') + "end");
    WriteText(shared / "Images/deep/deeper/note.txt", "deep");
    WriteText(shared / "Images/empty.txt", "");
    WriteText(shared / "Images/.DS_Store", "finder");
    WriteText(root.fPath / "outside.txt", "secret");
    // If this link were followed, the text from outside the shared folder would end up in the
    // archive.
    fs::create_symlink(root.fPath / "outside.txt", shared / "Images/link.txt");
    // Points back at a folder that contains the shared one, so a walk that followed it would come
    // round to itself again.
    fs::create_directory_symlink(root.fPath, shared / "Images/loop");

    VFileFolderStream writer;
    // The base is the parent of the added folder, which is why the entry paths start with
    // "Images/".
    writer.SetRelativePath(VFolderText(shared));
    ASSERT_EQ(writer.AddFolder(VFolderText(shared / "Images")), VE_OK);
    ASSERT_EQ(writer.SetDestinationArchive(V(root.fPath / "cache/Images.8zarchive")), VE_OK);
    writer.SetCompressionMode(1, false);
    ASSERT_EQ(writer.Proceed(), VE_OK);
    // One part under its own name, opening with the part header ("VFSC" little-endian).
    EXPECT_EQ(ReadText(root.fPath / "cache/Images.8zarchive").substr(0, 4), "CSFV");

    VFileFolderUnStream reader;
    ASSERT_EQ(reader.SetDestinationFolder(VFolderText(root.fPath / "client")), VE_OK);
    ASSERT_EQ(reader.SetInputFile(V(root.fPath / "cache/Images.8zarchive"), true), VE_OK);
    ASSERT_EQ(reader.Proceed(false), VE_OK);
    // The order is checked too: the files of a folder come before those of its subfolder.
    const std::vector<std::string> expected = {"Images/empty.txt", "Images/logo.png", "Images/deep/deeper/note.txt"};
    EXPECT_EQ(reader.GetEntryPaths(), expected);
    // What the archive leaves out is taken from the source as well, so the two trees should now
    // match exactly. Removing a link does not touch its target.
    fs::remove(shared / "Images/.DS_Store");
    fs::remove(shared / "Images/link.txt");
    fs::remove(shared / "Images/loop");
    EXPECT_TRUE(QuietlySameTrees(shared, root.fPath / "client"));

    // A file outside the base folder and every added folder keeps its name only.
    VFileFolderStream single;
    single.SetRelativePath(VFolderText(shared / "Images"));
    ASSERT_EQ(single.AddFile(V(root.fPath / "outside.txt")), VE_OK);
    // A missing file is refused when it is added, and the writer stays usable: the archive with
    // the first file is still made below.
    EXPECT_EQ(single.AddFile(V(root.fPath / "missing.txt")), VE_FARCH_MISSING);
    ASSERT_EQ(single.SetDestinationArchive(V(root.fPath / "one.8zarchive")), VE_OK);
    ASSERT_EQ(single.Proceed(), VE_OK);
    ASSERT_EQ(Unpack(root.fPath / "one.8zarchive", root.fPath / "one"), VE_OK);
    EXPECT_EQ(ReadText(root.fPath / "one/outside.txt"), "secret");
}

// Each compression block's flags: the codec's archive code in the low byte
// (0 for the LZH catalogue, 1 or 0 for the data as its mode asks) and bit 8
// when the block has no checksums. A mode other than 1 or 2 is refused.
TEST(FolderArchive, CompressedBlocksFlagTheirCodecAndChecksums)
{
    struct Case {
        unsigned fMode;
        bool fChecksums;
        VError fResult;
        uint32_t fCatalogueFlags, fDataFlags;
    };
    // Mode 1 without checksums gives 0x100 for the catalogue and 0x100 + 1 = 0x101 for the data;
    // with checksums bit 8 goes and 0x000 and 0x001 remain. The refused modes never get as far as
    // the flags, so theirs are left at 0.
    const Case cases[] = {
        {1, false, VE_OK, 0x100, 0x101}, {2, false, VE_OK, 0x100, 0x100},     {2, true, VE_OK, 0x000, 0x000},
        {1, true, VE_OK, 0x000, 0x001},  {0, false, VE_FARCH_BAD_MODE, 0, 0}, {3, false, VE_FARCH_BAD_MODE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fMode) + (c.fChecksums ? " with checksums" : ""));
        nettest::TempFolder root;
        WriteText(root.fPath / "src/a.txt", std::string(5000, 'a') + "tail");
        VFileFolderStream writer;
        writer.SetRelativePath(VFolderText(root.fPath / "src"));
        ASSERT_EQ(writer.AddFile(V(root.fPath / "src/a.txt")), VE_OK);
        ASSERT_EQ(writer.SetDestinationArchive(V(root.fPath / "a.8zarchive")), VE_OK);
        writer.SetCompressionMode(c.fMode, c.fChecksums);
        ASSERT_EQ(writer.Proceed(), c.fResult);
        if (c.fResult != VE_OK)
            continue;
        // The blocks after the 12-byte part header: tag, flags, stored and
        // raw lengths, the two digests with checksums, the stored bytes.
        const std::string bytes = ReadText(root.fPath / "a.8zarchive");
        std::vector<uint32_t> flags;
        // Walks from block to block; the condition makes sure a whole 16-byte head is left before
        // it is copied out.
        for (size_t at = 12; at + 16 <= bytes.size();) {
            uint32_t head[4];
            std::memcpy(head, bytes.data() + at, sizeof head);
            ASSERT_EQ(head[0], 0x436F6D70u);   // "Comp"
            flags.push_back(head[1]);
            // Two 16-byte digests lie between head and data when bit 8 is clear. A first block
            // storing 50 bytes moves the position from 12 to 12 + 16 + 50 = 78 without checksums,
            // or to 110 with them.
            at += 16 + ((head[1] & 0x100) == 0 ? 32 : 0) + head[2];
        }
        // One catalogue block and one data block, in that order.
        ASSERT_EQ(flags.size(), 2u);
        EXPECT_EQ(flags[0], c.fCatalogueFlags);
        EXPECT_EQ(flags[1], c.fDataFlags);
        ASSERT_EQ(Unpack(root.fPath / "a.8zarchive", root.fPath / "dest"), VE_OK);
        EXPECT_EQ(ReadText(root.fPath / "dest/a.txt"), std::string(5000, 'a') + "tail");
    }
}

TEST(FolderArchive, PartsAreCutAtTheirSizeAndReadBackInOrder)
{
    nettest::TempFolder root;
    // 250 bytes with values 0 to 249, no two alike, so a lost, repeated or misplaced byte shows up
    // in the comparison.
    std::string bytes(250, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    VFile file{VFilePath(V(root.fPath / "a.8zarchive"))};
    {
        // The limit of 100 includes each part's 12-byte header, leaving 88 bytes of content. The
        // first 200 bytes fill two parts and put 24 into the third.
        VFileStreamCutter parts(&file, 100);
        ASSERT_EQ(parts.OpenWriting(), VE_OK);
        ASSERT_EQ(parts.PutData(bytes.data(), 200), VE_OK);
        ASSERT_EQ(parts.CloseWriting(), VE_OK);
        // Opened again it goes on in the same part, without a second header.
        ASSERT_EQ(parts.OpenWriting(), VE_OK);
        // Brings the third part to 12 + 24 + 50 = 86 bytes; a second header would make it 98.
        ASSERT_EQ(parts.PutData(bytes.data() + 200, 50), VE_OK);
        ASSERT_EQ(parts.CloseWriting(), VE_OK);
    }
    // Once the archive is split, no file has the plain name, only the numbered ones.
    EXPECT_FALSE(fs::exists(root.fPath / "a.8zarchive"));
    EXPECT_EQ(fs::file_size(root.fPath / "a.part001.8zarchive"), 100u);
    EXPECT_EQ(fs::file_size(root.fPath / "a.part002.8zarchive"), 100u);
    EXPECT_EQ(fs::file_size(root.fPath / "a.part003.8zarchive"), 86u);
    {
        // The reader gets the plain name and no part size, and finds the numbered files by itself.
        VFileStreamCutter parts(&file, 0);
        ASSERT_EQ(parts.OpenReading(), VE_OK);
        std::string back(250, '\0');
        ASSERT_EQ(parts.GetData(back.data(), back.size()), VE_OK);
        EXPECT_EQ(back, bytes);
        (void)parts.CloseReading();
    }
    // Parts out of order are refused.
    fs::rename(root.fPath / "a.part002.8zarchive", root.fPath / "tmp");
    // The third part now sits under the second one's name.
    fs::rename(root.fPath / "a.part003.8zarchive", root.fPath / "a.part002.8zarchive");
    VFileStreamCutter parts(&file, 0);
    // Opening still succeeds because the first part is untouched; the error comes when the read
    // goes past its 88 bytes into the wrong one.
    ASSERT_EQ(parts.OpenReading(), VE_OK);
    std::string back(250, '\0');
    EXPECT_EQ(parts.GetData(back.data(), back.size()), VE_FARCH_FOREIGN_PART);
}

TEST(FolderArchive, BadArchivesAreRefusedAndWriteNothingOutsideTheirDestination)
{
    struct Case {
        const char* fName;
        std::vector<CraftedEntry> fEntries;
        CraftedArchive fShape;
        VError fExpected;
    };
    // An absolute path in the test program's own temporary folder.
    const fs::path absolute = fs::temp_directory_path() / "evil.txt";
    // Each row spoils one thing and leaves the rest well-formed. Entry paths have to start with
    // "./": a bare "evil.txt" is refused even though it would stay inside the destination.
    const std::vector<Case> cases = {
        {"absolute path", {{absolute.string(), "x"}}, {}, VE_FARCH_BAD_FORMAT},
        {"native path", {{"evil.txt", "x"}}, {}, VE_FARCH_BAD_FORMAT},
        {"dot dot", {{"./../evil.txt", "x"}}, {}, VE_FARCH_BAD_FORMAT},
        {"dot dot inside", {{"./a/../../evil.txt", "x"}}, {}, VE_FARCH_BAD_FORMAT},
        {"empty component", {{".//evil.txt", "x"}}, {}, VE_FARCH_BAD_FORMAT},
        {"through a link", {{"./link/evil.txt", "x"}}, {}, VE_FARCH_BAD_FORMAT},
        {"wrong tag", {{"./ok.txt", "x"}}, {.fTag = 0x12345678}, VE_FARCH_BAD_FORMAT},
        {"wrong version", {{"./ok.txt", "x"}}, {.fVersion = 3}, VE_FARCH_BAD_FORMAT},
        {"count beyond the catalogue", {{"./ok.txt", "x"}}, {.fCountExtra = 1000000}, VE_STREAM_EOF},
        {"wrong file tag", {{"./ok.txt", "x"}}, {.fFileTag = 0x41414141}, VE_FARCH_BAD_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        nettest::TempFolder root;
        fs::create_directories(root.fPath / "dest");
        fs::create_directories(root.fPath / "elsewhere");
        // The link leads out of the destination. It is there in every case, but only the "through
        // a link" row names it.
        fs::create_directory_symlink(root.fPath / "elsewhere", root.fPath / "dest/link");
        Craft(root.fPath / "bad.8zarchive", c.fEntries, c.fShape);
        const VError err = Unpack(root.fPath / "bad.8zarchive", root.fPath / "dest");
        // The row expecting the end of the stream accepts any error, as the exact code for a
        // catalogue that runs out is not fixed here.
        if (c.fExpected == VE_STREAM_EOF)
            EXPECT_NE(err, VE_OK);
        else
            EXPECT_EQ(err, c.fExpected);
        // The place both "dot dot" paths lead to: from dest, "./../evil.txt" and
        // "./a/../../evil.txt" each end up next to it.
        EXPECT_FALSE(fs::exists(root.fPath / "evil.txt"));
        EXPECT_FALSE(fs::exists(absolute));
        EXPECT_TRUE(fs::is_empty(root.fPath / "elsewhere"));
        // Holds for the wrong file tag too, where the catalogue itself is good and the fault shows
        // only in the data block.
        EXPECT_FALSE(fs::exists(root.fPath / "dest/ok.txt")) << "nothing is unpacked from a bad catalogue";
    }
    // An archive cut inside an entry leaves no half file under its name.
    nettest::TempFolder root;
    // Noise hardly compresses, so the data block stays near 70000 bytes and cutting 20000 falls
    // inside cut.bin, well behind whole.txt.
    std::string noise(70000, '\0');
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run gets the same bytes. The
    // unsigned product wraps by definition, and the top byte is used because the low bits of such
    // a generator repeat quickly.
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    Craft(root.fPath / "cut.8zarchive", {{"./whole.txt", "whole"}, {"./cut.bin", noise}}, {.fCutData = 20000});
    EXPECT_NE(Unpack(root.fPath / "cut.8zarchive", root.fPath / "dest"), VE_OK);
    EXPECT_EQ(ReadText(root.fPath / "dest/whole.txt"), "whole");
    EXPECT_FALSE(fs::exists(root.fPath / "dest/cut.bin"));
    // Neither the final name nor the one with the ".part~" ending may be left behind after the
    // failure.
    EXPECT_FALSE(fs::exists(root.fPath / "dest/cut.bin.part~"));
}

TEST(FolderArchive, AStopFromTheCallBackEndsTheRunWithTheFilesWrittenSoFar)
{
    nettest::TempFolder root;
    Craft(root.fPath / "a.8zarchive", {{"./first.txt", "one"}, {"./second.txt", "two"}});
    VFileFolderUnStream reader;
    int chunks = 0;
    // The counter travels through the untyped data pointer. Only the first chunk brings it to 1,
    // so the stop is asked for once, and actions other than chunks are not counted.
    reader.SetProgressCallBack(
        [](void* inData, ProgressCallBackAction inAction, unsigned long long, unsigned long long, bool& ioStop) {
            if (inAction == kProgressAction_Chunk && ++*static_cast<int*>(inData) == 1)
                ioStop = true;
        },
        &chunks);
    ASSERT_EQ(reader.SetDestinationFolder(VFolderText(root.fPath / "dest")), VE_OK);
    ASSERT_EQ(reader.SetInputFile(V(root.fPath / "a.8zarchive"), true), VE_OK);
    EXPECT_EQ(reader.Proceed(false), VE_FARCH_STOPPED);
    // Only the second file is checked; the test does not say whether the first was finished before
    // the stop.
    EXPECT_FALSE(fs::exists(root.fPath / "dest/second.txt"));
}

TEST(CacheCatalogue, OneArchivePerItemReusedWhileUnchangedAndNamedApart)
{
    nettest::TempFolder root;
    const fs::path shared = root.fPath / "Resources";
    const fs::path cache = root.fPath / "Cache";
    WriteText(shared / "Images/deep/a.txt", "a");
    WriteText(shared / "logo.png", "png");
    WriteText(shared / "logo.jpg", "jpg");
    WriteText(shared / "we:ird.txt", "colon");
    // Folders without any file, to see how the catalogue records a tree that has nothing to pack.
    fs::create_directories(shared / "Empty/Inner");
    const VFolder S{VFilePath(VFolderText(shared))};
    const VFolder C{VFilePath(VFolderText(cache))};
    ASSERT_TRUE(BuildCacheFolder(S, C, true, nullptr));

    VCacheLists lists;
    std::vector<VXmlCSCacheDirectoryNode> folders;
    auto catalogue = InitXmlCSCacheFile(C);
    ASSERT_NE(catalogue, nullptr);
    catalogue->GetCacheXMLInfo(lists, &folders);
    // The five items directly in the shared folder: Images, Empty and the three files.
    ASSERT_EQ(lists.GetCount(), 5u);
    std::map<std::string, std::string> archiveOf;
    for (size_t i = 0; i < lists.GetCount(); ++i)
        archiveOf[lists.fNames[i].ToStdString()] = lists.fArchiveNames[i].ToStdString();
    // Files go from the last listed to the first: logo.png before logo.jpg.
    EXPECT_EQ(archiveOf["logo.png"], "logo.8zarchive");
    // The archive name drops the extension, so both logos would be called logo.8zarchive; the one
    // handled second gets "_1".
    EXPECT_EQ(archiveOf["logo.jpg"], "logo_1.8zarchive");
    // The catalogue lists the item without its colon, while the archive's own name keeps it.
    EXPECT_EQ(archiveOf["weird.txt"], "we:ird.8zarchive");
    EXPECT_EQ(archiveOf["Images"], "Images.8zarchive");
    ASSERT_EQ(folders.size(), 1u);
    // The innermost empty folder is enough, since its path includes the parent.
    EXPECT_EQ(folders[0].fPath.ToStdString(), "/Empty/Inner");

    // Nothing changed: the archives stay as they are; a stray archive goes.
    struct stat before {};
    ASSERT_EQ(::stat((cache / "Images.8zarchive").c_str(), &before), 0);
    WriteText(cache / "stray.8zarchive", "stray");
    ASSERT_TRUE(BuildCacheFolder(S, C, true, nullptr));
    struct stat after {};
    ASSERT_EQ(::stat((cache / "Images.8zarchive").c_str(), &after), 0);
    // The same inode and the same modification time to the nanosecond mean the archive was neither
    // replaced nor written again.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(cache / "stray.8zarchive"));

    // A change deep inside Images changes its signature for the whole-tree kinds only.
    const VString deepBefore = ComputeItemSignature((shared / "Images").string(), true, true);
    // Differs from the call above in the last argument alone, which decides whether the content of
    // subfolders counts.
    const VString shallowBefore = ComputeItemSignature((shared / "Images").string(), true, false);
    WriteText(shared / "Images/deep/a.txt", "a changed");
    EXPECT_FALSE(ComputeItemSignature((shared / "Images").string(), true, true).EqualToStringRaw(deepBefore));
    EXPECT_TRUE(ComputeItemSignature((shared / "Images").string(), true, false).EqualToStringRaw(shallowBefore));
}

TEST(CacheCatalogue, ACatalogueOfAnotherVersionIsDeletedAndOneThatDoesNotParseIsKept)
{
    nettest::TempFolder root;
    const fs::path cache = root.fPath / "Cache";
    // A well-formed catalogue whose version is not the accepted one. Both this and the broken one
    // below give null, so only the file on disk tells the two cases apart.
    WriteText(cache / "Cache.xml", "<CacheFiles><version>10</version></CacheFiles>");
    const VFolder C{VFilePath(VFolderText(cache))};
    EXPECT_EQ(InitXmlCSCacheFile(C), nullptr);
    EXPECT_FALSE(fs::exists(cache / "Cache.xml"));
    // Breaks off inside the version element, so it cannot be parsed as XML.
    WriteText(cache / "Cache.xml", "<CacheFiles><version>11");
    EXPECT_EQ(InitXmlCSCacheFile(C), nullptr);
    EXPECT_TRUE(fs::exists(cache / "Cache.xml"));
    // The build starts again from scratch.
    WriteText(root.fPath / "Shared/file.txt", "f");
    // The unparsable catalogue is still in the cache here, and the build has to succeed in spite
    // of it.
    ASSERT_TRUE(BuildCacheFolder(VFolder(VFilePath(VFolderText(root.fPath / "Shared"))), C, false, nullptr));
    ASSERT_NE(InitXmlCSCacheFile(C), nullptr);
    EXPECT_TRUE(fs::exists(cache / "file.8zarchive"));
    // An empty shared folder leaves an empty cache.
    fs::remove(root.fPath / "Shared/file.txt");
    ASSERT_TRUE(BuildCacheFolder(VFolder(VFilePath(VFolderText(root.fPath / "Shared"))), C, false, nullptr));
    // The archive of the removed file and the catalogue itself must both be gone.
    EXPECT_TRUE(fs::is_empty(cache));
}
