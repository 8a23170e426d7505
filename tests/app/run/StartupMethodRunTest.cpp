// Runs the built sample application headless and checks that its start-up
// method ran: "onStartup" calls the project method that writes a greeting
// line to standard output, and the application still quits with status 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(StartupMethodRun, SampleGreetsOnStandardOutputAndQuitsCleanly)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // Exactly one greeting, on a line of its own.
    const std::string line = "Hello from the sample\n";
    const size_t at = r.fOut.find(line);
    ASSERT_NE(at, std::string::npos) << r.fOut << r.fErr;
    EXPECT_TRUE(at == 0 || r.fOut[at - 1] == '\n') << r.fOut;
    EXPECT_EQ(r.fOut.find(line, at + line.size()), std::string::npos) << r.fOut;
}

}  // namespace
