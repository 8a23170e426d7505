// The packer of projects (8zpack) run on fixture packages: the archive
// holds the project folder's files only, never the data file with its
// journals, the backups, logs, caches, users or preferences beside it or
// inside it, and a folder without a project makes no archive.
#include <gtest/gtest.h>

#include <zip.h>

#include <string>
#include <vector>

#include "tests/app/startup/AppTestSupport.h"

namespace {

// The bytes of an archive's entry ("" when it has none of that name).
std::string EntryText(const std::string& inArchive, const std::string& inName)
{
    int code = 0;
    zip_t* zip = zip_open(inArchive.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr)
        return {};
    std::string text;
    zip_stat_t info;
    if (zip_stat(zip, inName.c_str(), 0, &info) == 0) {
        text.resize(size_t(info.size));
        zip_file_t* entry = zip_fopen(zip, inName.c_str(), 0);
        if (entry == nullptr || zip_fread(entry, text.data(), info.size) != zip_int64_t(info.size))
            text.clear();
        if (entry != nullptr)
            zip_fclose(entry);
    }
    zip_discard(zip);
    return text;
}

// The file names of an archive, in its order.
std::vector<std::string> Entries(const std::string& inArchive)
{
    std::vector<std::string> names;
    int code = 0;
    zip_t* zip = zip_open(inArchive.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.emplace_back(zip_get_name(zip, zip_uint64_t(i), 0));
    zip_discard(zip);
    return names;
}

// A package as a run leaves it: the project, and beside it and inside it
// (a "dataFolder" of the project file may put it there) what runs write.
void WritePackage(const std::string& inRoot)
{
    using apptest::WriteFile;
    WriteFile(inRoot + "/Project/Shop.8ZProject", "{\"version\": \"1\"}");
    WriteFile(inRoot + "/Project/Sources/catalog.8ZCatalog", "{}");
    WriteFile(inRoot + "/Project/Sources/Methods/Hello.8zm", "ALERT(\"hello\")\n");
    WriteFile(inRoot + "/Project/DerivedData/methodAttributes.json", "{}");
    WriteFile(inRoot + "/Project/Data/inside.8ZD", "records");
    WriteFile(inRoot + "/Project/Sources/Forms/Backup/form.8ZForm", "{}");
    for (const char* file : {"Data/data.8ZD", "Data/data.8ZD-wal", "Data/data.8ZD-shm", "Data/data.journal",
                             "Data/Settings/directory.json", "Logs/8ZDebugLog_1.txt", "Logs/Backup journal[001].txt",
                             "Backup/data[0001].8BK", "Backup/data[0001].8BL", "Settings/directory.json",
                             "Resources/Images/logo.png", "Plugins/Cache/cache.xml", "userPreferences.ann/a.json"})
        WriteFile(inRoot + "/" + file, "run");
}

}   // namespace

TEST(PackTool, APackedPackageHoldsItsProjectFolderOnly)
{
    apptest::TempDir temp;
    WritePackage(temp.Path() + "/Shop");
    const std::string archive = temp.Path() + "/Shop.8ZZ";
    auto run = apptest::Run(OVAK_8ZPACK_EXE, {temp.Path() + "/Shop", archive}, temp.Path());
    ASSERT_EQ(run.fStatus, 0) << run.fErr;
    // A form whose name is a folder name of the package stays: only the
    // project folder's own top folders of data, logs and backups go.
    EXPECT_EQ(Entries(archive),
              (std::vector<std::string>{"Project/DerivedData/methodAttributes.json", "Project/Shop.8ZProject",
                                        "Project/Sources/Forms/Backup/form.8ZForm", "Project/Sources/Methods/Hello.8zm",
                                        "Project/Sources/catalog.8ZCatalog"}));
    // Each entry holds its file's bytes.
    EXPECT_EQ(EntryText(archive, "Project/Shop.8ZProject"), "{\"version\": \"1\"}");
    EXPECT_EQ(EntryText(archive, "Project/Sources/Methods/Hello.8zm"), "ALERT(\"hello\")\n");
    // Given the project folder itself, the names start there; the same
    // project always gives the same bytes.
    const std::string again = temp.Path() + "/Again.8ZZ";
    ASSERT_EQ(apptest::Run(OVAK_8ZPACK_EXE, {temp.Path() + "/Shop/Project", again}, temp.Path()).fStatus, 0);
    EXPECT_EQ(Entries(again), (std::vector<std::string>{"DerivedData/methodAttributes.json", "Shop.8ZProject",
                                                        "Sources/Forms/Backup/form.8ZForm", "Sources/Methods/Hello.8zm",
                                                        "Sources/catalog.8ZCatalog"}));
    ASSERT_EQ(apptest::Run(OVAK_8ZPACK_EXE, {temp.Path() + "/Shop", again}, temp.Path()).fStatus, 0);
    EXPECT_EQ(apptest::ReadFile(again), apptest::ReadFile(archive));
}

TEST(PackTool, AFolderWithoutAProjectMakesNoArchive)
{
    apptest::TempDir temp;
    apptest::WriteFile(temp.Path() + "/Loose/Data/data.8ZD", "records");
    const std::string archive = temp.Path() + "/Loose.8ZZ";
    auto run = apptest::Run(OVAK_8ZPACK_EXE, {temp.Path() + "/Loose", archive}, temp.Path());
    EXPECT_EQ(run.fStatus, 1);
    EXPECT_NE(run.fErr.find("holds no project file"), std::string::npos) << run.fErr;
    EXPECT_FALSE(apptest::Exists(archive));
    EXPECT_FALSE(apptest::Exists(archive + ".part"));
}
