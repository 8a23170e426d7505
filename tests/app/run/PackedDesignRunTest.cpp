// A design object saved in a database opened from a packed project (whose
// files are a copy that goes when it closes) raises an error that says so,
// instead of being lost without a word; the same saves in a project folder
// write its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct DesignSave {
    const char* fName;
    const char* fCode;
    const char* fWritten;   // the file of the project folder it writes
};

const DesignSave kSaves[] = {
    {"Save hierarchy by name",
     "vList:=New hierarchy\nAppend to hierarchy(vList;\"S\";1)\n"
     "Save hierarchy by name(vList;\"Sizes\")\n",
     "Sources/lists.json"},
    {"Array to hierarchy", "Declare text array(aIn;1)\naIn{1}:=\"M\"\nArray to hierarchy(aIn;\"Fits\")\n",
     "Sources/lists.json"},
    {"Method set code", "Method set code(\"SayHello\";\"LOG EVENT(6;\\\"changed\\\")\")\n",
     "Sources/Methods/SayHello.8zm"},
};

std::string StartupWith(const char* inCode)
{
    return std::string(inCode) + "LOG EVENT(6;\"design: saved\"+Character of code(10))\n";
}

TEST(PackedDesignRun, ADesignSaveInAPackedProjectRaisesAnErrorThatSaysSo)
{
    for (const DesignSave& save : kSaves) {
        SCOPED_TRACE(save.fName);
        apptest::TempDir temp;
        const std::string home = temp.Path() + "/home";
        const std::string project = temp.Path() + "/Shop/Project";
        fs::create_directories(temp.Path() + "/Shop");
        fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
        apptest::WriteFile(project + "/Sources/DatabaseMethods/onStartup.8zm", StartupWith(save.fCode));
        auto pack = apptest::SampleWithProject(OVAK_SAMPLE_BUNDLE, OVAK_8ZPACK_EXE, temp.Path(), project, home);
        ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

        // Packed: the start-up method stops at the save, with the error.
        auto r = apptest::Run(temp.Path() + "/Sample/bin/Sample", {"--headless", "--create-data"}, home);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
        EXPECT_EQ(r.fOut.find("design: saved"), std::string::npos) << r.fOut;
        EXPECT_NE(r.fErr.find("-9778"), std::string::npos) << r.fErr;
        EXPECT_NE(r.fErr.find("packed project"), std::string::npos) << r.fErr;

        // A project folder: the same method saves into the project's file.
        const std::string before = apptest::Exists(project + "/" + save.fWritten)
                                       ? apptest::ReadFile(project + "/" + save.fWritten)
                                       : std::string();
        auto folder = apptest::Run(temp.Path() + "/Sample/bin/Sample",
                                   {"--headless", "--create-data", "--project", project + "/Sample.8ZProject"}, home);
        EXPECT_EQ(folder.fStatus, 0) << folder.fOut << folder.fErr;
        EXPECT_NE(folder.fOut.find("design: saved"), std::string::npos) << folder.fOut << folder.fErr;
        ASSERT_TRUE(apptest::Exists(project + "/" + save.fWritten));
        EXPECT_NE(apptest::ReadFile(project + "/" + save.fWritten), before);
    }
}

}   // namespace
