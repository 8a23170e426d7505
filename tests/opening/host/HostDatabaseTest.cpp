// The host database object: the marker of use removed at destruction (and
// nothing touched without a structure file), and where the package's
// settings folder is looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "opening/V8ZDatabase_application.h"
#include "opening/host/detail/V8ZInUseFile.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VFile.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

TEST(HostDatabase, DestructionRemovesTheMarkerBesideTheStructureOnly)
{
    fs::path dir = fs::temp_directory_path() / ("opening_host_" + std::to_string(::getpid()));
    fs::create_directories(dir / "other");
    auto structure = AdoptRef(new VFile(VFilePath(VString((dir / "P.8ZProject").c_str()))));
    ASSERT_TRUE(opening_WriteInUseFile(structure.Get()));
    ASSERT_TRUE(fs::exists(dir / "inuse.txt"));
    std::ofstream(dir / "other/inuse.txt") << "";

    auto* db = new V8ZDatabase_application(structure.Get(), nullptr, true, false);
    EXPECT_EQ(db->GetOpenStatus(), 1);
    EXPECT_TRUE(db->AreAllTriggersEnabled());
    // Busy marks nest: the process stays busy until each one is taken back.
    db->SetProcessOneIsBusy(true);
    db->SetProcessOneIsBusy(true);
    db->SetProcessOneIsBusy(false);
    EXPECT_TRUE(db->IsProcessOneBusy());
    db->SetProcessOneIsBusy(false);
    EXPECT_FALSE(db->IsProcessOneBusy());
    db->Release();
    EXPECT_FALSE(fs::exists(dir / "inuse.txt"));
    EXPECT_TRUE(fs::exists(dir / "other/inuse.txt"));

    // Without a structure file nothing is deleted and nothing fails.
    auto* none = new V8ZDatabase_application(nullptr, nullptr, false, false);
    none->Release();
    EXPECT_FALSE(opening_WriteInUseFile(nullptr));
    EXPECT_TRUE(fs::exists(dir / "other/inuse.txt"));
    fs::remove_all(dir);
}

TEST(HostDatabase, PackageFolderOfEachStructureKind)
{
    struct Case {
        const char* fStructure;
        const char* fPackage;
    } cases[] = {
        {"/b/Database/App.8ZZ", "/b/Database/"},
        {"/p/Base/Project/Base.8ZProject", "/p/Base/"},
        {"/d/Base.8ZB", "/d/"},
    };
    for (const auto& c : cases) {
        VFile file(VFilePath(VString(c.fStructure)));
        VFilePath folder;
        ASSERT_TRUE(opening_GetPackageFolder(file, folder)) << c.fStructure;
        EXPECT_EQ(folder.GetPath().ToStdString(), c.fPackage) << c.fStructure;
    }
}

}  // namespace
