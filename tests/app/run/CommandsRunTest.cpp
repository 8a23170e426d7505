// Runs the built application headless on a project whose start-up method
// tries commands as a user's method would: the tags of a false condition
// leave nothing, the private commands are reached by their names, memory
// statistics give the stacks of all tasks, and a database setting that
// cannot be stored says so, the application's texts come in its language
// and the database's folders are found.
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
    EXPECT_EQ(report, "commands: tags: []\n"
                      "commands: test mem: 10\n"
                      "commands: with feature: no\n"
                      "commands: memory: 9 Size of stacks\n"
                      "commands: setting 21: -1 100000 errors 0\n"
                      "commands: app string: Access refused. / Hello\n")
        << r.fOut << r.fErr;

    // The folders of the open database: its logs folder (made on request)
    // and the folder of its data file.
    const std::string logs = apptest::LineStarting(r.fOut, "folders: logs ");
    const std::string dataFolder = apptest::LineStarting(r.fOut, "folders: data ");
    const std::string dataFile = apptest::LineStarting(r.fOut, "folders: data file ");
    ASSERT_FALSE(logs.empty()) << r.fOut << r.fErr;
    EXPECT_EQ(logs.substr(logs.size() - 5), "Logs/") << logs;
    EXPECT_TRUE(apptest::Exists(logs)) << logs;
    ASSERT_FALSE(dataFolder.empty()) << r.fOut;
    EXPECT_EQ(dataFile.rfind(dataFolder, 0), 0u) << dataFolder << " / " << dataFile;
}

}  // namespace
