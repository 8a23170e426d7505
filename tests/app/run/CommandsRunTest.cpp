// Runs the built application headless on a project whose start-up method
// tries commands as a user's method would: the tags of a false condition
// leave nothing, the private commands are reached by their names, memory
// statistics give the stacks of all tasks, and a database setting that
// cannot be stored says so.
#include <gtest/gtest.h>

#include <string>

#include "../startup/AppTestSupport.h"

namespace {

TEST(CommandsRun, CommandsOfAStartUpMethodGiveWhatTheySay)
{
    apptest::TempDir temp;
    const std::string home = temp.Path() + "/home";
    auto pack = apptest::SampleWithProject(OVAK_SAMPLE_BUNDLE, OVAK_8ZPACK_EXE, temp.Path(),
                                           std::string(OVAK_TEST_DATA_DIR) + "/Commands/Project", home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

    auto r = apptest::Run(temp.Path() + "/Sample/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string report = apptest::LinesStarting(r.fOut, "commands: ");
    EXPECT_EQ(report,
              "commands: tags: []\n"
              "commands: test mem: 10\n"
              "commands: with feature: no\n"
              "commands: memory: 9 Size of stacks\n"
              "commands: setting 21: -1 -1 errors 1\n")
        << r.fOut << r.fErr;
}

}  // namespace
