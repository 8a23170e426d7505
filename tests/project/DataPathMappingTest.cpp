// The data path mapping file: openings remembered per executable and found
// again by path or by latest opening; nothing read or written without a
// lookup mode; a damaged file counts as empty.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "project/detail/V8ZDataPathMapping.h"
#include "platform/core/VError.h"
#include "platform/core/VMemoryBuffer.h"

using namespace ovak;

namespace {

class DataPathMappingFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "datapathXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = std::string(pattern) + "/";
        fContext.fUserSystemFolder = AdoptRef(new VFolder(VFilePath(VString(fRoot.c_str()))));
        fContext.fIsBuiltApplication = true;
        fContext.fLookupMode = kDataFileLookup_ByAppPath;
    }
    void TearDown() override
    {
        (void)fContext.fUserSystemFolder->DeleteForced();
        VErrorContext::Current().Clear();
    }
    VFilePath Existing(const char* inName)
    {
        VFilePath path(VString((fRoot + inName).c_str()));
        EXPECT_EQ(VFile(path).SetContentAsString(VString("d")), VE_OK);
        return path;
    }
    int EntryCount()
    {
        VRefPtr<VValueBag> bag = AdoptRef(LoadDataPathMapping(fContext));
        const VBagArray* entries = bag ? bag->GetElements(DataPathMapping::DataPathEntry) : nullptr;
        return entries ? int(entries->GetCount()) : 0;
    }
    std::string fRoot;
    VDataPathMappingContext fContext;
};

}  // namespace

TEST_F(DataPathMappingFile, RememberedPerExecutableAndFoundAgain)
{
    VFilePath exeA(VString("/opt/a/bin/App")), exeB(VString("/opt/b/bin/App"));
    VFilePath data1 = Existing("one.8ZD"), data2 = Existing("two.8ZD"), data3 = Existing("three.8ZD");
    ASSERT_TRUE(SaveDataFilePathMapping(fContext, exeA, data1));
    ASSERT_TRUE(SaveDataFilePathMapping(fContext, exeB, data2));
    VFilePath found;
    ASSERT_TRUE(FindDataFileInMapping(fContext, exeA, found));
    EXPECT_EQ(found, data1);

    // Re-opening updates the entry in place instead of adding one. Openings
    // are stamped to the second: this one comes in a later second than the
    // other executable's, so that by name it is the latest.
    const std::time_t saved = std::time(nullptr);
    while (std::time(nullptr) == saved)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(SaveDataFilePathMapping(fContext, exeA, data3));
    EXPECT_EQ(EntryCount(), 2);
    VRefPtr<VValueBag> bag = AdoptRef(LoadDataPathMapping(fContext));
    ASSERT_TRUE(bag);
    VString first;
    ASSERT_TRUE(DataPathMapping::executablePath.Get(bag->GetElements(DataPathMapping::DataPathEntry)->GetNth(1), first));
    EXPECT_EQ(first.ToStdString(), "/opt/a/bin/App");
    ASSERT_TRUE(FindDataFileInMapping(fContext, exeA, found));
    EXPECT_EQ(found, data3);

    // By application name: the latest opening of either executable.
    fContext.fLookupMode = kDataFileLookup_ByAppName;
    ASSERT_TRUE(FindDataFileInMapping(fContext, exeB, found));
    EXPECT_EQ(found, data3);

    // A remembered data file that is gone gives nothing.
    ASSERT_EQ(VFile(data3).Delete(), VE_OK);
    EXPECT_FALSE(FindDataFileInMapping(fContext, exeA, found));
}

TEST_F(DataPathMappingFile, ByNameUsesTimesAndIgnoresBadEntries)
{
    VFilePath older = Existing("older.8ZD"), newer = Existing("newer.8ZD"), tie = Existing("tie.8ZD");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataPathMapping>"
                      "<DataPathEntry executablePath=\"/e/1\" dataFilePath=\"" + newer.GetPath().ToStdString() +
                      "\" lastOpened=\"2024-05-02T10:00:00Z\"/>"
                      "<DataPathEntry executablePath=\"/e/2\" dataFilePath=\"" + older.GetPath().ToStdString() +
                      "\" lastOpened=\"2023-01-01T00:00:00Z\"/>"
                      "<DataPathEntry executablePath=\"/e/3\" dataFilePath=\"/nowhere\" lastOpened=\"not a time\"/>"
                      "<DataPathEntry executablePath=\"/e/4\" dataFilePath=\"" + tie.GetPath().ToStdString() +
                      "\" lastOpened=\"2024-05-02T10:00:00Z\"/>"
                      "<DataPathEntry dataFilePath=\"relative/path\"/>"
                      "</DataPathMapping>";
    VRefPtr<VFile> file = AdoptRef(RetainDataPathMappingFile(fContext));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->SetContent(xml.data(), xml.size()), VE_OK);

    fContext.fLookupMode = kDataFileLookup_ByAppName;
    VFilePath found;
    ASSERT_TRUE(FindDataFileInMapping(fContext, VFilePath(VString("/other")), found));
    EXPECT_EQ(found, tie);   // equal times: the entry nearer the end wins
    fContext.fLookupMode = kDataFileLookup_ByAppPath;
    ASSERT_TRUE(FindDataFileInMapping(fContext, VFilePath(VString("/e/2")), found));
    EXPECT_EQ(found, older);
    EXPECT_FALSE(FindDataFileInMapping(fContext, VFilePath(VString("/e/3")), found));
}

TEST_F(DataPathMappingFile, InactiveOrDamaged)
{
    VFilePath exe(VString("/opt/a/bin/App"));
    VFilePath data = Existing("d.8ZD");
    // Lookup mode 0, a client, or not a built application: nothing is done.
    VDataPathMappingContext contexts[3] = {fContext, fContext, fContext};
    contexts[0].fLookupMode = kDataFileLookup_None;
    contexts[1].fIsClient = true;
    contexts[2].fIsBuiltApplication = false;
    for (const VDataPathMappingContext& c : contexts) {
        EXPECT_FALSE(SaveDataFilePathMapping(c, exe, data));
        EXPECT_EQ(RetainDataPathMappingFile(c), nullptr);
        EXPECT_EQ(LoadDataPathMapping(c), nullptr);
    }
    EXPECT_FALSE(VFile(VFilePath(VString((fRoot + "lastDataPath.xml").c_str()))).Exists());

    // A damaged file reads as none and the next opening replaces it.
    VRefPtr<VFile> file = AdoptRef(RetainDataPathMappingFile(fContext));
    const char damaged[] = "<DataPathMapping><DataPathEntry executablePath=";
    ASSERT_EQ(file->SetContent(damaged, sizeof(damaged) - 1), VE_OK);
    EXPECT_EQ(LoadDataPathMapping(fContext), nullptr);
    VFilePath found;
    EXPECT_FALSE(FindDataFileInMapping(fContext, exe, found));
    ASSERT_TRUE(SaveDataFilePathMapping(fContext, exe, data));
    EXPECT_EQ(EntryCount(), 1);

    // Another root element is not a mapping.
    const char other[] = "<SomethingElse/>";
    ASSERT_EQ(file->SetContent(other, sizeof(other) - 1), VE_OK);
    EXPECT_EQ(LoadDataPathMapping(fContext), nullptr);

    // A folder that cannot be written: false, nothing reported to the user.
    fContext.fUserSystemFolder = AdoptRef(new VFolder(VFilePath(VString((fRoot + "missing/deeper/").c_str()))));
    EXPECT_FALSE(SaveDataFilePathMapping(fContext, exe, data));
}
