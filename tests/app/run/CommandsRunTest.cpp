// Runs the built application headless on a project whose start-up method
// tries commands as a user's method would: the tags of a false condition
// leave nothing, the private commands are reached by their names, memory
// statistics give the stacks of all tasks, and a database setting that
// cannot be stored says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandsRun, CommandsOfAStartUpMethodGiveWhatTheySay)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    auto pack = apptest::Run(
        OVAK_8ZPACK_EXE, {std::string(OVAK_TEST_DATA_DIR) + "/Commands/Project", bundle + "/Database/Sample.8ZZ"}, home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    std::string report;
    for (size_t at = r.fOut.find("commands: "); at != std::string::npos; at = r.fOut.find("commands: ", at + 1)) {
        const size_t end = r.fOut.find('\n', at);
        report += r.fOut.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    EXPECT_EQ(report,
              "commands: tags: []\n"
              "commands: test mem: 10\n"
              "commands: with feature: no\n"
              "commands: memory: 9 Size of stacks\n"
              "commands: setting 21: -1 -1 errors 1\n")
        << r.fOut << r.fErr;
}

}  // namespace
