// Start-up parameters from paths and addresses: which structure a package
// folder opens, the data file a project records, shortcut files reached by
// a "file" URL and server URLs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "app/startup/V8ZStartupPaths.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

std::string Touch(const std::string& inPath)
{
    fs::create_directories(fs::path(inPath).parent_path());
    apptest::WriteFile(inPath, "x");
    return inPath;
}

std::string Picked(const std::string& inFolder)
{
    VFolder folder(VFilePath(VString((inFolder + "/").c_str())));
    VRefPtr<VFile> file = AdoptRef(RetainStructureFileFromPackageFolder(&folder));
    if (!file)
        return "none";
    VString name;
    file->GetName(name);
    return name.ToStdString();
}

TEST(StartupPaths, PackageFolderSearchOrder)
{
    apptest::TempDir dir;
    const std::string a = dir.Path() + "/A.8zbase", b = dir.Path() + "/Pkg.8zbase", c = dir.Path() + "/C.8zbase";
    Touch(a + "/A.8ZB");
    Touch(a + "/Packed.8ZZ");
    Touch(b + "/Pkg.8ZC");
    Touch(b + "/Other.8ZB");
    Touch(c + "/notes.txt");
    Touch(c + "/Project/C.8ZProject");
    Touch(dir.Path() + "/Plain/X.8ZB");
    EXPECT_EQ(Picked(a), "Packed.8ZZ");     // a packed project comes first
    EXPECT_EQ(Picked(b), "Other.8ZB");      // any structure before the compiled one named after the package
    EXPECT_EQ(Picked(c), "C.8ZProject");
    EXPECT_EQ(Picked(dir.Path() + "/Plain"), "none");   // not a package folder
    EXPECT_EQ(Picked(dir.Path() + "/Missing.8zbase"), "none");
}

TEST(StartupPaths, ProjectPathGivesItsRecordedDataFileAndShortcutsAreLoaded)
{
    apptest::TempDir dir;
    const std::string project = Touch(dir.Path() + "/Shop/Project/Shop.8ZProject");
    auto params = AdoptRef(new VDatabaseStartupParameters());
    // The folder of the package, named without its final slash.
    fs::rename(dir.Path() + "/Shop", dir.Path() + "/Shop.8zbase");
    ASSERT_TRUE(GetStartupParametersForFilePath(VFilePath(VString((dir.Path() + "/Shop.8zbase").c_str())), params.Get()));
    ASSERT_NE(params->GetStructureFile(), nullptr);
    EXPECT_EQ(params->GetStructureFile()->GetPath().GetPath().ToStdString(),
              dir.Path() + "/Shop.8zbase/Project/Shop.8ZProject");
    ASSERT_NE(params->GetDataFile(), nullptr);
    EXPECT_EQ(params->GetDataFile()->GetPath().GetPath().ToStdString(), dir.Path() + "/Shop.8zbase/Data/data.8ZD");
    EXPECT_FALSE(params->GetCreateDataFile());
    EXPECT_EQ(params->GetStructureOpeningMode(), 1);

    auto missing = AdoptRef(new VDatabaseStartupParameters());
    EXPECT_FALSE(GetStartupParametersForFilePath(VFilePath(VString((dir.Path() + "/none.8ZZ").c_str())), missing.Get()));
    EXPECT_FALSE(GetStartupParametersForFilePath(VFilePath(VString((Touch(dir.Path() + "/a.txt")).c_str())),
                                                 missing.Get()));
    EXPECT_EQ(missing->GetStructureFile(), nullptr);

    // A "file" URL naming a shortcut opens what the shortcut names.
    apptest::WriteFile(dir.Path() + "/my shop.8ZLink",
                       "<database_shortcut is_remote=\"true\" server_database_name=\"Shop\" server_path=\"h:1\"/>");
    auto viaURL = AdoptRef(new VDatabaseStartupParameters());
    std::string url = "file://" + dir.Path() + "/my%20shop.8ZLink";
    ASSERT_TRUE(GetStartupParametersForURL(VString(url.c_str()), viaURL.Get()));
    VString name;
    viaURL->GetServerName(name);
    EXPECT_EQ(name.ToStdString(), "Shop");
}

TEST(StartupPaths, ServerURLsAndOtherSchemes)
{
    struct Case { const char* fURL; bool fOK; const char* fServer; const char* fUser; const char* fPassword; } cases[] = {
        {"8z://ann:p%40ss@shop.example:19900/x", true, "shop.example", "ann", "p@ss"},
        {"8Z://shop.example", true, "shop.example", "", ""},
        {"8z://ann@", false, "", "", ""},
        {"8z://a%zz@host", false, "", "", ""},
        {"http://shop.example", false, "", "", ""},
        {"shop.example", false, "", "", ""},
        {"file://relative/path", false, "", "", ""},
    };
    for (const auto& c : cases) {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        EXPECT_EQ(GetStartupParametersForURL(VString(c.fURL), params.Get()), c.fOK) << c.fURL;
        VString server, user, password, digest;
        params->GetServerName(server);
        params->GetLoginUser(user, password, digest);
        EXPECT_EQ(server.ToStdString(), c.fServer) << c.fURL;
        EXPECT_EQ(params->GetServerPath().ToStdString(), c.fServer) << c.fURL;
        EXPECT_EQ(user.ToStdString(), c.fUser) << c.fURL;
        EXPECT_EQ(password.ToStdString(), c.fPassword) << c.fURL;
    }
}

}  // namespace
