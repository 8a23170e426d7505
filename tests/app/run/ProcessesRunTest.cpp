// Runs the built application headless on a project whose start-up method
// finds the housekeeping process beside the local database, starts a
// process and calls a worker: both work on the records of the host
// database and answer through signals, the closing runs the exit method over
// the same interprocess variables and ends the worker, and the run quits
// with status 0; a worker whose method fails reports its error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(ProcessesRun, StartedProcessesAndWorkersReachTheHostDatabase)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    auto pack = apptest::Run(OVAK_8ZPACK_EXE,
                             {std::string(OVAK_TEST_DATA_DIR) + "/Procs/Project", bundle + "/Database/Sample.8ZZ"}, home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string expected = "procs: controller: runs\n"
                                 "procs: process: adder saw 1\n"
                                 "procs: worker: people saw 2\n"
                                 "procs: records: 2\n"
                                 "procs: exit: 2 kept\n";
    std::string report;
    for (size_t at = r.fOut.find("procs: "); at != std::string::npos; at = r.fOut.find("procs: ", at + 1)) {
        const size_t end = r.fOut.find('\n', at);
        report += r.fOut.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    EXPECT_EQ(report, expected) << r.fOut << r.fErr;
    // The worker whose method failed says so, once.
    const std::string failure = "Error -10722 in the method \"Fail\".";
    const size_t at = r.fOut.find(failure);
    EXPECT_NE(at, std::string::npos) << r.fOut;
    EXPECT_EQ(r.fOut.find(failure, at + 1), std::string::npos) << r.fOut;
}

}  // namespace
