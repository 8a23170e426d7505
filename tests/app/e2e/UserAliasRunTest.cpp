// Runs the built sample application headless with a start-up method that
// sets the user alias and holds a record, while a second process asks who
// holds it: the lock names the alias, the holding process's number and name,
// and the current-user command gives the alias.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../support/TestZipArchives.h"
#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

using apptest::LineStarting;

// The start-up method and the asking process meet through two interprocess variables: <>holder
// carries the answer back and <>done ends the wait.
TEST(UserAliasRun, ARecordHeldAfterTheAliasIsSetNamesTheAlias)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    // The copied bundle may carry data and an in-use marker from earlier runs; both go so that
    // --create-data starts afresh. Neither call fails when its path is absent.
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);

    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    // The alias is set before the record is loaded read-write, and the record stays current while
    // the loop waits. The delay in the loop lets the asking process run. If <>done never became
    // true, only the run's time limit would end the loop.
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "Set user alias(\"Ann at the desk\")\n"
                       "Create new record([Customer])\n[Customer]Name:=\"Held\"\nSave current record([Customer])\n"
                       "Set read write([Customer])\nSelect all records([Customer])\nGo to first record([Customer])\n"
                       "<>done:=False\n"
                       "$p:=Start new process(\"AskWhoHolds\";0;\"Asker\")\n"
                       "While (Not(<>done))\nDelay process(Current process number;1)\nEnd while\n"
                       "LOG EVENT(6; \"held by: \"+<>holder+Character of code(10))\n"
                       "LOG EVENT(6; \"current: \"+Encode password+Character of code(10))\n");
    // <>holder must be filled before <>done is set, or the waiting method could log an empty
    // answer.
    apptest::WriteFile((project / "Sources/Methods/AskWhoHolds.8zm").string(),
                       "Set read write([Customer])\nSelect all records([Customer])\nGo to first record([Customer])\n"
                       "vTask:=0\nvAlias:=\"\"\nvUser:=\"\"\nvProcess:=\"\"\n"
                       "Locked record information([Customer];vTask;vAlias;vUser;vProcess)\n"
                       "<>holder:=vAlias+\"|\"+Value to text(vTask)+\"|\"+vProcess\n<>done:=True\n");
    // Packing comes after both methods are written, since the application runs the packed project.
    ASSERT_TRUE(ziptest::PackFolder(project, bundle + "/Database/Sample.8ZZ"));

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // The expected text is alias|process number|process name, without the "held by: " prefix.
    EXPECT_EQ(LineStarting(r.fOut, "held by: "), "Ann at the desk|1|Main process") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "current: "), "Ann at the desk") << r.fOut << r.fErr;
}

}   // namespace
