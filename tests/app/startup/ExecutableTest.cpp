// Runs the built application on copies of the sample bundle: version, the
// headless report of a missing data file, the data file options, the
// interrupt signal, option errors, a corrupt information list and missing
// files of the bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "AppTestSupport.h"

namespace fs = std::filesystem;


namespace {

class BundleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fBundle = fTemp.Path() + "/Sample";
        fs::copy(OVAK_SAMPLE_BUNDLE, fBundle, fs::copy_options::recursive);
        fs::remove_all(fBundle + "/Database/Data");   // left by earlier runs of the sample
        fExe = fBundle + "/bin/Sample";
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
    }
    apptest::TempDir fTemp;
    std::string fBundle, fExe, fHome;
};

TEST_F(BundleRun, VersionPrintsAndEnds)
{
    auto r = apptest::Run(fExe, {"--version", "--headless"}, fHome);
    EXPECT_EQ(r.fStatus, 0);
    EXPECT_NE(r.fOut.find("8Z 18.0"), std::string::npos) << r.fOut;
    EXPECT_EQ(r.fErr.find("HDLS"), std::string::npos);
}

TEST_F(BundleRun, HeadlessWithoutDataFileReportsAndExitsWithoutWaiting)
{
    auto r = apptest::Run(fExe, {"--headless"}, fHome);
    ASSERT_FALSE(r.fTimedOut) << "a headless run waited";
    EXPECT_EQ(r.fStatus, 3);
    EXPECT_NE(r.fErr.find("ERROR\t'HDLS'\t(Error: Data file \"\" doesn't exist. Application will close.)"),
              std::string::npos)
        << r.fErr;
    // The error -10523 of "8ZRT" follows as an intercepted error dialog.
    EXPECT_NE(r.fErr.find("[8ZRT " + std::to_string(-10523) + "]"), std::string::npos) << r.fErr;
}

TEST_F(BundleRun, DataOptionCases)
{
    const std::string missing = fTemp.Path() + "/elsewhere/missing.8ZD";
    struct Case {
        std::vector<std::string> fArgs;
        int fStatus;
        std::string fLogged;        // expected in the output ("" = no HDLS line)
        std::string fCreated;       // a file the run must have created
    } cases[] = {
        {{"--headless", "--data", missing}, 3, "Data file \"" + missing + "\" doesn't exist", ""},
        {{"--headless", "--data", missing, "--create-data"}, 0, "", missing},
        // Without the data extension the option is ignored: nothing named.
        {{"--headless", "--data", fTemp.Path() + "/x.txt"}, 3, "Data file \"\" doesn't exist", ""},
        // Asked to create without a name: the project's default data file.
        {{"--headless", "--create-data"}, 0, "", fBundle + "/Database/Data/data.8ZD"},
    };
    for (const auto& c : cases) {
        auto r = apptest::Run(fExe, c.fArgs, fHome);
        SCOPED_TRACE(c.fArgs.back());
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, c.fStatus) << r.fOut << r.fErr;
        if (c.fLogged.empty())
            EXPECT_EQ(r.fErr.find("HDLS"), std::string::npos) << r.fErr;
        else
            EXPECT_NE(r.fErr.find(c.fLogged), std::string::npos) << r.fErr;
        if (!c.fCreated.empty()) {
            EXPECT_TRUE(apptest::Exists(c.fCreated));
        }
    }
    // Once created, the default data file is found on its own.
    auto again = apptest::Run(fExe, {"--headless"}, fHome);
    EXPECT_EQ(again.fStatus, 0) << again.fOut;
}

TEST_F(BundleRun, InterruptQuitsCleanly)
{
    // A project with a menu bar keeps running its application environment.
    std::string project = fTemp.Path() + "/Project";
    apptest::WriteFile(project + "/Sample.8ZProject", "{}\n");
    apptest::WriteFile(project + "/Sources/menus.json", "[{\"title\": \"File\"}]\n");
    auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, fBundle + "/Database/Sample.8ZZ"}, fHome);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
    auto r = apptest::Run(fExe, {"--headless", "--create-data"}, fHome, 15000, 800);
    EXPECT_FALSE(r.fTimedOut) << "the interrupt did not end the run";
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
}

TEST_F(BundleRun, OptionErrorsPrintTheirTexts)
{
    struct Case {
        std::vector<std::string> fArgs;
        std::string fText;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--headless=maybe"}, "expected 0, 1, true or false"},
    };
    for (const auto& c : cases) {
        auto r = apptest::Run(fExe, c.fArgs, fHome);
        EXPECT_EQ(r.fStatus, 1);
        EXPECT_NE(r.fErr.find(c.fText), std::string::npos) << r.fErr;
    }
}

TEST_F(BundleRun, BrokenBundlesFailStartupWithAClearError)
{
    struct Case {
        const char* fPlist;
        const char* fText;
    } cases[] = {
        {"<plist><dict><key>x", "Info.plist\" cannot be read"},
        {"<html><body/></html>", "the root element is not \"plist\""},
        {"", "Info.plist\" cannot be read"},
    };
    for (const auto& c : cases) {
        apptest::WriteFile(fBundle + "/Info.plist", c.fPlist);
        auto r = apptest::Run(fExe, {"--headless"}, fHome);
        EXPECT_EQ(r.fStatus, 1) << c.fPlist;
        EXPECT_NE(r.fErr.find(c.fText), std::string::npos) << r.fErr;
    }
    // A bundle without its embedded database does not run.
    apptest::WriteFile(fBundle + "/Info.plist", apptest::ReadFile(std::string(OVAK_SAMPLE_BUNDLE) + "/Info.plist"));
    fs::remove(fBundle + "/Database/Sample.8ZZ");
    auto r = apptest::Run(fExe, {"--headless"}, fHome);
    EXPECT_EQ(r.fStatus, 1);
    // A packed project that is not a ZIP archive cannot be opened.
    apptest::WriteFile(fBundle + "/Database/Sample.8ZZ", "not a zip");
    r = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
    EXPECT_EQ(r.fStatus, 3);
    EXPECT_NE(r.fErr.find("Not a valid packed project"), std::string::npos) << r.fErr;
}

TEST_F(BundleRun, MissingFilesFailStartupWithOneLineNamingThem)
{
    struct Case {
        const char* fRemoved;
        const char* fText;
    } cases[] = {
        {"/Resources", "the application's resources"},
        {"/Info.plist", "Info.plist\" cannot be read: file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fRemoved);
        const std::string copy = fTemp.Path() + "/copy";
        fs::remove_all(copy);
        fs::copy(fBundle, copy, fs::copy_options::recursive);
        fs::remove_all(copy + c.fRemoved);
        auto r = apptest::Run(copy + "/bin/Sample", {"--headless"}, fHome);
        EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
        EXPECT_NE(r.fErr.find(c.fText), std::string::npos) << r.fErr;
        EXPECT_NE(r.fErr.find(copy + c.fRemoved), std::string::npos) << r.fErr;
        EXPECT_EQ(std::count(r.fErr.begin(), r.fErr.end(), '\n'), 1) << r.fErr;
        EXPECT_EQ(r.fErr.find("HDLS"), std::string::npos) << r.fErr;
    }
}

TEST_F(BundleRun, BuiltClientWithoutAServerEndsWithAClearError)
{
    std::string plist = apptest::ReadFile(std::string(OVAK_SAMPLE_BUNDLE) + "/Info.plist");
    const size_t dict = plist.find("<dict>");
    ASSERT_NE(dict, std::string::npos);
    plist.insert(dict + 6, "<key>BuildHardLink</key><string>1</string><key>PublishName</key><string>Shop</string>");
    apptest::WriteFile(fBundle + "/Info.plist", plist);
    auto r = apptest::Run(fExe, {"--headless"}, fHome);
    EXPECT_EQ(r.fStatus, 1);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_NE((r.fOut + r.fErr).find("No server was found for the client \"Shop\""), std::string::npos)
        << r.fOut << r.fErr;
}

}  // namespace
