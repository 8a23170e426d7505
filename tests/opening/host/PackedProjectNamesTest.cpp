// Entry names of a packed project that its readers must take as they are:
// a name longer than any fixed buffer is read whole (and a file system that
// cannot hold it refuses the unpacking with an error), and a name holding a
// NUL byte never stands for another entry's name.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Appends the low 16 bits, least significant byte first, the order ZIP uses for its header fields.
// Higher bits are dropped, so a caller's value must fit in 65535.
void Put16(std::string& ioBytes, uint32_t inValue)
{
    ioBytes.push_back(char(inValue & 0xFF));
    ioBytes.push_back(char((inValue >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 goes out as the bytes 50 4B 03 04, the signature that starts a
// local file header.
void Put32(std::string& ioBytes, uint32_t inValue)
{
    Put16(ioBytes, inValue & 0xFFFF);
    Put16(ioBytes, inValue >> 16);
}

// A ZIP archive of stored entries whose names are taken as they stand
// (any byte, any length).
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    // One loop fills both strings: the entries with their data go to out, their directory records
    // wait in directory, because the central directory has to follow the last entry.
    std::string out, directory;
    for (const auto& [name, data] : inEntries) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        // Taken before the local header is appended, since the directory record must point at that
        // header's first byte. With kProject (24 bytes) holding "{}" as first entry, the second
        // starts at 30 + 24 + 2 = 56.
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034b50);
        // Version needed, flags, method, time and date. Method 0 means stored, which is why the
        // compressed and uncompressed sizes below are the same number.
        Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);
        Put32(out, crc), Put32(out, uint32_t(data.size())), Put32(out, uint32_t(data.size()));
        // The name travels with an explicit 16-bit length and no terminator, so a NUL inside it or
        // a length of 1,100 bytes is carried unchanged.
        Put16(out, uint32_t(name.size())), Put16(out, 0);
        out += name;
        out += data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20), Put16(directory, 20), Put16(directory, 0), Put16(directory, 0);
        Put16(directory, 0), Put16(directory, 0);
        Put32(directory, crc), Put32(directory, uint32_t(data.size())), Put32(directory, uint32_t(data.size()));
        Put16(directory, uint32_t(name.size())), Put16(directory, 0), Put16(directory, 0);
        // Disk number, internal and external attributes, then the offset of the local header.
        Put16(directory, 0), Put16(directory, 0), Put32(directory, 0), Put32(directory, offset);
        directory += name;
    }
    // Read before the directory is appended: the end record needs the position where the directory
    // begins.
    const uint32_t start = uint32_t(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, uint32_t(inEntries.size())), Put16(out, uint32_t(inEntries.size()));
    Put32(out, uint32_t(directory.size())), Put32(out, start), Put16(out, 0);
    return out;
}

class PackedProjectNames : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side apart, and the removal clears what
    // an earlier process of the same id left. The error context outlives a test, so it is emptied
    // for the checks on it.
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("packed_names_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        fs::remove_all(fRoot);
        VErrorContext::Current().Clear();
    }
    // Writes to the same path at each call, so a test has one archive at a time. The stream is a
    // temporary: it is flushed and closed at the end of its statement, before the VFile is made.
    VFile Archive(const std::vector<std::pair<std::string, std::string>>& inEntries)
    {
        const fs::path path = fRoot / "Sample.8ZZ";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << StoredZip(inEntries);
        return VFile(VFilePath(VString(path.c_str())));
    }
    fs::path fRoot;
};

const std::string kProject = "Project/Sample.8ZProject";
const std::string kCatalog = "<base name=\"Sample\"><table name=\"T\"><field name=\"ID\" type=\"4\"/></table></base>";

// Control case: the handmade archive is readable with ordinary names, so a failure in the other
// tests points to their names or catalog.
TEST_F(PackedProjectNames, TheFixtureArchiveReads)
{
    VFile archive = Archive({{kProject, "{}"}, {"Project/Sources/catalog.8ZCatalog", kCatalog}});
    VRefPtr<VValueBag> definition;
    ASSERT_TRUE(opening_ReadProjectCatalog(archive, VString("Sample"), definition));
    EXPECT_NE(definition->GetElements(StPackedDictionaryKey("table")), nullptr);
}

// Two tables of one number would share one table of the data file: the
// catalog is refused, naming both.
TEST_F(PackedProjectNames, TwoTablesOfOneNumberAreRefused)
{
    // The numbers run 1, 2, 1: the clash is between tables that are not neighbours, so comparing
    // each table with the previous one would miss it.
    const std::string twice = "<base name=\"Sample\"><table name=\"Customer\" id=\"1\"><field name=\"ID\" type=\"4\"/>"
                              "</table><table name=\"Supplier\" id=\"2\"/><table name=\"Invoice\" id=\"1\"/></base>";
    VFile archive = Archive({{kProject, "{}"}, {"Project/Sources/catalog.8ZCatalog", twice}});
    VRefPtr<VValueBag> definition;
    EXPECT_FALSE(opening_ReadProjectCatalog(archive, VString("Sample"), definition));
    EXPECT_EQ(definition, nullptr);
    ASSERT_FALSE(VErrorContext::Current().IsEmpty());
    const std::string message = VErrorContext::Current().GetLast()->GetMessage().ToStdString();
    EXPECT_NE(message.find("\"Customer\" and \"Invoice\""), std::string::npos) << message;
    VErrorContext::Current().Clear();
}

TEST_F(PackedProjectNames, AnEntryNameOfAnyLengthIsReadWhole)
{
    // The folder name alone is 1,100 bytes, and the catalog's whole entry name comes to 8 + 1100 +
    // 26 = 1134.
    const std::string longFolder = "Project/" + std::string(1100, 'n');
    VFile archive = Archive({{kProject, "{}"},
                             {longFolder + "/Sources/catalog.8ZCatalog", kCatalog},
                             {longFolder + "/Sources/settings.8ZSettings", "<preferences/>"}});
    VRefPtr<VValueBag> definition;
    ASSERT_TRUE(opening_ReadProjectCatalog(archive, VString("Sample"), definition));
    EXPECT_NE(definition->GetElements(StPackedDictionaryKey("table")), nullptr);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    VOpeningSettings settings;
    EXPECT_TRUE(opening_ReadStructureSettings(archive, nullptr, VString("Sample"), settings));
    // Emptied so that the error looked for below can only come from the unpacking.
    VErrorContext::Current().Clear();

    // No file system holds a name of 1,100 bytes: refused, nothing left.
    std::string folder;
    EXPECT_EQ(opening_UnpackHostProject(archive, VString("Sample"), folder), nullptr);
    EXPECT_TRUE(folder.empty());
    ASSERT_FALSE(VErrorContext::Current().IsEmpty());
    EXPECT_NE(VErrorContext::Current().GetLast()->GetMessage().ToStdString().find("cannot be unpacked"),
              std::string::npos);
}

TEST_F(PackedProjectNames, AnEntryNameHoldingANulNamesNoOtherEntry)
{
    // The file system would see only the part before the NUL: another
    // entry's name. The archive reads the NUL as a space instead.
    std::string name = "Project/Sources/catalog.8ZCatalog";
    // Appended as a character, because a NUL inside a string literal would end the conversion to
    // std::string and lose the ".txt".
    name.push_back('\0');
    name += ".txt";
    VFile archive = Archive({{kProject, "{}"}, {name, "<base name=\"Other\"/>"}});
    VRefPtr<VValueBag> definition;
    // A failed read is accepted as well as a successful one. The order of the conditions matters:
    // definition is tested for null before it is used.
    EXPECT_FALSE(opening_ReadProjectCatalog(archive, VString("Sample"), definition) && definition != nullptr &&
                 definition->GetElements(StPackedDictionaryKey("table")) != nullptr);
    VErrorContext::Current().Clear();
    std::string folder;
    VRefPtr<VFile> project = AdoptRef(opening_UnpackHostProject(archive, VString("Sample"), folder));
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Project/Sources/catalog.8ZCatalog"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "Project/Sources/catalog.8ZCatalog .txt"));
    // TearDown removes only fRoot, so the test deletes the folder the unpacking reported. With the
    // error code, a failed removal does not throw.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
