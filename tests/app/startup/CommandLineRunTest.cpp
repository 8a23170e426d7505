// Runs the development application and the sample bundle on databases named
// on the command line: a copy of the sample project run headless from the
// build folder and from an install folder, the bundle on a project with one
// more method, paths that name nothing or no database, and the usage text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRunDeadlineMs = 120000;

class CommandLineRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        // The sample's package folder: its project and settings, no data.
        fPackage = fTemp.Path() + "/Shop";
        fs::copy(OVAK_SAMPLE_SOURCE, fPackage, fs::copy_options::recursive);
        fs::remove_all(fPackage + "/Data");
        fProject = fPackage + "/Project/Sample.8ZProject";
    }

    // Adds a project method that writes one line, called at the end of the
    // start-up method.
    void AddMethodToStartup()
    {
        const std::string sources = fPackage + "/Project/Sources";
        apptest::WriteFile(sources + "/Methods/ExtraStep.8zm",
                           "LOG EVENT(6; \"extra: the added method ran\"+Character of code(10))\n");
        std::string startup = apptest::ReadFile(sources + "/DatabaseMethods/onStartup.8zm");
        apptest::WriteFile(sources + "/DatabaseMethods/onStartup.8zm", startup + "\nExtraStep\n");
    }

    static void ExpectStartupMethodRan(const apptest::RunResult& inRun)
    {
        EXPECT_FALSE(inRun.fTimedOut);
        EXPECT_EQ(inRun.fStatus, 0) << inRun.fOut << inRun.fErr;
        EXPECT_NE(inRun.fOut.find("shop: start"), std::string::npos) << inRun.fOut;
        EXPECT_NE(inRun.fOut.find("shop: done"), std::string::npos) << inRun.fOut;
        // Every file of the application was found beside the executable.
        EXPECT_EQ(inRun.fErr.find("cannot be read"), std::string::npos) << inRun.fErr;
        EXPECT_EQ(inRun.fOut.find("'FONT'"), std::string::npos) << inRun.fOut;
    }

    apptest::TempDir fTemp;
    std::string fHome, fPackage, fProject;
};

TEST_F(CommandLineRun, DevelopmentApplicationRunsAProjectWhereItWasBuilt)
{
    auto r = apptest::Run(OVAK_8Z_EXE, {"--headless", "--project", fProject, "--create-data"}, fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(r);
    EXPECT_TRUE(apptest::Exists(fPackage + "/Data/data.8ZD"));
    // The data file made, the project opens again without being asked to
    // create one, named as the first positional file this time.
    r = apptest::Run(OVAK_8Z_EXE, {"--headless", fProject}, fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(r);
}

TEST_F(CommandLineRun, DevelopmentApplicationRunsAProjectFromAnInstallFolder)
{
    const std::string prefix = fTemp.Path() + "/installed";
    auto install =
        apptest::Run(OVAK_CMAKE_COMMAND, {"--install", OVAK_BINARY_DIR, "--prefix", prefix}, fHome, kRunDeadlineMs);
    ASSERT_EQ(install.fStatus, 0) << install.fOut << install.fErr;
    for (const char* file :
         {"/bin/8z", "/bin/8zpack", "/bin/fonts/fonts.conf", "/Info.plist", "/Resources/ByteSwap.TXT",
          "/Resources/gram.8zsyntax", "/Components/8Z Compiler.bundle/8Z Compiler.so"})
        EXPECT_TRUE(apptest::Exists(prefix + file)) << file;
    auto r = apptest::Run(prefix + "/bin/8z", {"--headless", "-s", fProject, "--create-data"}, fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(r);
    EXPECT_EQ(r.fErr.find("runs compiled"), std::string::npos) << r.fErr;

    // Asked to open compiled, the project without compiled code is compiled
    // by the installed compiler library first, then runs compiled with the
    // report it gives interpreted; the next run finds its code compiled.
    fs::remove_all(fPackage + "/Data");
    auto compiled = apptest::Run(prefix + "/bin/8z",
                                 {"--headless", "--opening-mode", "compiled", "--project", fProject, "--create-data"},
                                 fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(compiled);
    EXPECT_NE(compiled.fErr.find("Database Sample has no compiled code: compiling it before it opens compiled."),
              std::string::npos)
        << compiled.fErr;
    EXPECT_NE(compiled.fErr.find("Database Sample runs compiled"), std::string::npos) << compiled.fErr;
    EXPECT_EQ(apptest::LinesStarting(compiled.fOut, "shop: "), apptest::LinesStarting(r.fOut, "shop: "));
    EXPECT_TRUE(apptest::Exists(fPackage + "/Project/DerivedData/CompiledCode/IX64 0"));
    fs::remove_all(fPackage + "/Data");
    auto again = apptest::Run(prefix + "/bin/8z",
                              {"--headless", "--opening-mode", "compiled", "--project", fProject, "--create-data"},
                              fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(again);
    EXPECT_EQ(again.fErr.find("compiling it"), std::string::npos) << again.fErr;
    EXPECT_NE(again.fErr.find("Database Sample runs compiled"), std::string::npos) << again.fErr;
    EXPECT_EQ(apptest::LinesStarting(again.fOut, "shop: "), apptest::LinesStarting(r.fOut, "shop: "));
}

// The packed sample asked to open compiled: without compiled code it
// cannot compile itself (its database is read-only), says so with the
// commands that compile and pack it, and runs interpreted; its project
// folder compiled and packed again, the bundle runs compiled with the same
// report, though unpacking gave the method files new times.
TEST_F(CommandLineRun, PackedBundleAskedToOpenCompiledRunsCompiledOnceCompiledAndPacked)
{
    const std::string folder = fTemp.Path() + "/packed";
    fs::create_directories(folder);
    const std::string bundle = folder + "/Sample";
    const std::string packed = bundle + "/Database/Sample.8ZZ";
    auto pack = apptest::SampleWithProject(OVAK_SAMPLE_BUNDLE, OVAK_8ZPACK_EXE, folder, fPackage, fHome);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
    const std::vector<std::string> args = {"--headless", "--opening-mode", "compiled", "--create-data"};
    auto interpreted = apptest::Run(bundle + "/bin/Sample", args, fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(interpreted);
    EXPECT_NE(interpreted.fErr.find("Database Sample has no compiled code and is read-only: it opens interpreted. "
                                    "It must be compiled first: 8z --headless --opening-mode compiled --project "
                                    "<folder>/Project/Sample.8ZProject compiles its project folder, then 8zpack "
                                    "<folder> \"" +
                                    packed + "\" packs it again"),
              std::string::npos)
        << interpreted.fErr;
    EXPECT_EQ(interpreted.fErr.find("runs compiled"), std::string::npos) << interpreted.fErr;

    auto compile =
        apptest::Run(OVAK_8Z_EXE, {"--headless", "--opening-mode", "compiled", "--project", fProject, "--create-data"},
                     fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(compile);
    fs::remove_all(fPackage + "/Data");
    pack = apptest::Run(OVAK_8ZPACK_EXE, {fPackage, packed}, fHome);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
    fs::remove_all(bundle + "/Database/Data");
    auto compiled = apptest::Run(bundle + "/bin/Sample", args, fHome, kRunDeadlineMs);
    ExpectStartupMethodRan(compiled);
    EXPECT_NE(compiled.fErr.find("Database Sample runs compiled"), std::string::npos) << compiled.fErr;
    EXPECT_EQ(compiled.fErr.find("stale"), std::string::npos) << compiled.fErr;
    EXPECT_EQ(apptest::LinesStarting(compiled.fOut, "shop: "), apptest::LinesStarting(interpreted.fOut, "shop: "));
}

TEST_F(CommandLineRun, BundleRunsTheProjectItIsGiven)
{
    AddMethodToStartup();
    const std::string bundle = fTemp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--project", fProject, "--create-data"}, fHome,
                          kRunDeadlineMs);
    ExpectStartupMethodRan(r);
    EXPECT_NE(r.fOut.find("extra: the added method ran"), std::string::npos) << r.fOut;
    // The data file is the given project's, not the bundle's.
    EXPECT_TRUE(apptest::Exists(fPackage + "/Data/data.8ZD"));
    EXPECT_FALSE(apptest::Exists(bundle + "/Database/Data/data.8ZD"));
}

TEST_F(CommandLineRun, APathThatNamesNoDatabaseEndsTheRunNamingIt)
{
    const std::string missing = fTemp.Path() + "/nowhere/Missing.8ZProject";
    const std::string text = fTemp.Path() + "/notes.txt";
    apptest::WriteFile(text, "not a database\n");
    const std::string folder = fTemp.Path() + "/empty folder";
    fs::create_directories(folder);
    const std::string bundle = std::string(OVAK_SAMPLE_BUNDLE) + "/bin/Sample";
    struct Case {
        std::string fProgram;
        std::vector<std::string> fArgs;
        std::string fNamed;   // the path the message names
        std::string fText;    // what it says of it
    } cases[] = {
        {OVAK_8Z_EXE, {"--headless", "--project", missing}, missing, "doesn't exist"},
        {OVAK_8Z_EXE, {"--headless", "-s", missing}, missing, "doesn't exist"},
        {OVAK_8Z_EXE, {missing}, missing, "doesn't exist"},
        {bundle, {"--headless", "--project", missing, "--create-data"}, missing, "doesn't exist"},
        {OVAK_8Z_EXE, {"--headless", "--structure", text}, text, "is not a database"},
        {bundle, {"--headless", folder}, folder, "is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fProgram + " " + c.fArgs.back());
        auto r = apptest::Run(c.fProgram, c.fArgs, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, 3) << r.fOut << r.fErr;
        const std::string line = apptest::LineStarting(r.fErr, c.fNamed);
        EXPECT_NE(line.find(c.fText), std::string::npos) << r.fErr;
        // Nothing was run and nothing was made for the bundle.
        EXPECT_EQ(r.fOut.find("shop: "), std::string::npos) << r.fOut;
    }
    EXPECT_FALSE(apptest::Exists(fTemp.Path() + "/nowhere"));
}

TEST_F(CommandLineRun, DevelopmentApplicationWithoutADatabaseSaysSo)
{
    auto r = apptest::Run(OVAK_8Z_EXE, {"--headless"}, fHome);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
    EXPECT_NE((r.fOut + r.fErr).find("holds no database"), std::string::npos) << r.fOut << r.fErr;
    EXPECT_NE((r.fOut + r.fErr).find("--project"), std::string::npos) << r.fOut << r.fErr;
}

TEST_F(CommandLineRun, HelpSaysWhatTheProgramDoesWithTwoExamples)
{
    for (const std::string& program : {std::string(OVAK_8Z_EXE), std::string(OVAK_SAMPLE_BUNDLE) + "/bin/Sample"}) {
        SCOPED_TRACE(program);
        auto r = apptest::Run(program, {"--help"}, fHome);
        EXPECT_EQ(r.fStatus, 0) << r.fErr;
        const std::string usage = r.fOut + r.fErr;
        const std::string first = usage.substr(0, usage.find('\n'));
        EXPECT_NE(first.find("opens a database"), std::string::npos) << usage;
        const std::string name = fs::path(program).filename().string();
        EXPECT_NE(usage.find("  " + name + " --headless --project "), std::string::npos) << usage;
        EXPECT_NE(usage.find("  " + name + " --project "), std::string::npos) << usage;
        // The options follow, as before.
        EXPECT_LT(usage.find("Examples:"), usage.find("--structure")) << usage;
        EXPECT_NE(usage.find("--version"), std::string::npos) << usage;
    }
}

}   // namespace
