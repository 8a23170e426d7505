// Archives made by hand that try to leave the destination folder: paths
// that climb or start at the root, links that a later entry would write
// through, sizes beyond any buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/VArchiveStream.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"

using namespace ovak;
using filetest::TempFolder;

namespace {

struct Entry {
    std::string path;   // the whole path string: stored path, "::", extra
    std::string data;
};

// The logical archive stream of the entries, as a writer would make it.
std::string MakeArchive(const std::vector<Entry>& inEntries)
{
    VPtrStream s;
    EXPECT_EQ(s.OpenWriting(), VE_OK);
    s.Put<uint32_t>(ArchiveTag("FPBK"));
    s.Put<uint8_t>(4);
    s.Put<int64_t>(int64_t(inEntries.size()));
    s.Put<uint32_t>(ArchiveTag("LIST"));
    for (const Entry& e : inEntries) {
        s.Put<uint32_t>(ArchiveTag("file"));
        s.PutString(VString(std::string_view(e.path)));
        s.Put<int64_t>(int64_t(e.data.size()));
        s.Put<int64_t>(0);
        s.Put<uint32_t>(0);
        s.Put<uint32_t>(0);
    }
    for (const Entry& e : inEntries) {
        s.Put<uint32_t>(ArchiveTag("Fdat"));
        s.Put<int64_t>(int64_t(e.data.size()));
        s.PutData(e.data.data(), e.data.size());
        s.Put<uint32_t>(ArchiveTag("Frez"));
        s.Put<int64_t>(0);
    }
    EXPECT_EQ(s.CloseWriting(), VE_OK);
    return std::string(static_cast<const char*>(s.GetDataPtr()), s.GetDataSize());
}

VError Extract(const std::string& inArchive, const std::string& inDestination)
{
    VConstPtrStream stream(inArchive.data(), inArchive.size());
    VArchiveUnStream reader;
    reader.SetStreamer(&stream);
    reader.SetDestinationFolder(VFilePath(VString(inDestination + "/")));
    return reader.Proceed();
}

}   // namespace

TEST(ArchiveHostile, StoredPathsThatLeaveTheDestinationAreRefused)
{
    TempFolder t("ovak-archive-hostile");
    // The absolute path names the file that the checks look for.
    const std::string paths[] = {"./../escaped.txt::",
                                 "./a/../../escaped.txt::",
                                 (t.Dir() / "escaped.txt").string() + "::",
                                 "escaped.txt::",
                                 "./a//b::",
                                 "./a/./b::"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string archive = MakeArchive({{"./fine.txt::", "fine"}, {path, "bad"}});
        EXPECT_EQ(Extract(archive, t.P("dest")), VE_PATH_OUTSIDE_ROOT);
        EXPECT_FALSE(std::filesystem::exists(t.Dir() / "escaped.txt"));
        EXPECT_FALSE(std::filesystem::exists(t.Dir() / "dest/fine.txt"));
    }
}

TEST(ArchiveHostile, NothingIsWrittenThroughALinkOfTheSameArchive)
{
    TempFolder t("ovak-archive-links");
    std::filesystem::create_directories(t.Dir() / "elsewhere");
    std::string link = std::string("./dir::{\"symLink\":\"") + t.P("elsewhere") + "\"}";
    std::string archive = MakeArchive({{link, ""}, {"./dir/planted.txt::", "planted"}});
    EXPECT_EQ(Extract(archive, t.P("dest")), VE_PATH_OUTSIDE_ROOT);
    EXPECT_FALSE(std::filesystem::exists(t.Dir() / "elsewhere/planted.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(t.Dir() / "dest/dir"));

    // A link entry followed by a file of the same name: the file replaces
    // the link instead of writing through it.
    std::string replace =
        MakeArchive({{std::string("./f::{\"symLink\":\"") + t.P("elsewhere/victim") + "\"}", ""}, {"./f::", "mine"}});
    ASSERT_EQ(Extract(replace, t.P("dest2")), VE_OK);
    EXPECT_FALSE(std::filesystem::exists(t.Dir() / "elsewhere/victim"));
    EXPECT_FALSE(std::filesystem::is_symlink(t.Dir() / "dest2/f"));
    EXPECT_EQ(t.Read("dest2/f"), "mine");
}

TEST(ArchiveHostile, ExecutableContentGetsNoExecuteBits)
{
    TempFolder t("ovak-archive-exec");
    std::string machO("\xCF\xFA\xED\xFE rest of a program", 22);
    ASSERT_EQ(Extract(MakeArchive({{"./tool::", machO}}), t.P("dest")), VE_OK);
    EXPECT_EQ(std::filesystem::status(t.Dir() / "dest/tool").permissions() &
                  (std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                   std::filesystem::perms::others_exec),
              std::filesystem::perms::none);
}

TEST(ArchiveHostile, CountsAndSizesOutOfBoundsAreFormatErrors)
{
    TempFolder t("ovak-archive-sizes");
    std::string good = MakeArchive({{"./a::", "abc"}});
    // Entry count far beyond the limit.
    std::string count = good;
    int64_t huge = int64_t(1) << 40;
    std::memcpy(count.data() + 5, &huge, 8);
    EXPECT_EQ(Extract(count, t.P("d1")), VE_ARCHIVE_FORMAT);
    // A path string that claims two billion units.
    std::string path = good;
    int32_t units = 0x7FFFFFF0;
    std::memcpy(path.data() + 21, &units, 4);
    EXPECT_EQ(Extract(path, t.P("d2")), VE_ARCHIVE_FORMAT);
    // A negative data size in the catalogue.
    std::string size = good;
    int64_t negative = -5;
    std::memcpy(size.data() + 25 + 2 * 5, &negative, 8);
    EXPECT_EQ(Extract(size, t.P("d3")), VE_ARCHIVE_FORMAT);
    // A missing list tag.
    std::string list = good;
    list[13] = 'X';
    EXPECT_EQ(Extract(list, t.P("d4")), VE_ARCHIVE_FORMAT);
    // Not an archive at all: an empty catalogue, nothing to extract.
    EXPECT_EQ(Extract("hello world, this is not an archive", t.P("d5")), VE_ARCHIVE_EMPTY);
}
