// Runs the built application headless on a project whose start-up method
// finds the housekeeping process beside the local database, starts a
// process and calls a worker: both work on the records of the host
// database and answer through signals, the closing runs the exit method over
// the same interprocess variables and ends the worker, and the run quits
// with status 0; a worker whose method fails reports its error.
#include <gtest/gtest.h>

#include <string>

#include "../startup/AppTestSupport.h"


namespace {

TEST(ProcessesRun, StartedProcessesAndWorkersReachTheHostDatabase)
{
    apptest::TempDir temp;
    const std::string home = temp.Path() + "/home";
    auto pack = apptest::SampleWithProject(OVAK_SAMPLE_BUNDLE, OVAK_8ZPACK_EXE, temp.Path(),
                                           std::string(OVAK_TEST_DATA_DIR) + "/Procs/Project", home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

    auto r = apptest::Run(temp.Path() + "/Sample/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string expected = "procs: controller: runs\n"
                                 "procs: process: adder saw 1\n"
                                 "procs: worker: people saw 2\n"
                                 "procs: records: 2\n"
                                 "procs: exit: 2 kept\n";
    const std::string report = apptest::LinesStarting(r.fOut, "procs: ");
    EXPECT_EQ(report, expected) << r.fOut << r.fErr;
    // The worker whose method failed says so, once, with its line.
    const std::string failure = "Error -10722 in the method \"Fail\" at line 3: ";
    const size_t at = r.fErr.find(failure);
    EXPECT_NE(at, std::string::npos) << r.fErr;
    EXPECT_EQ(r.fErr.find(failure, at + 1), std::string::npos) << r.fErr;
}

}  // namespace
