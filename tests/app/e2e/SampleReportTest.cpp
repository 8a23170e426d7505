// Runs the built sample application headless, as the README's main command
// does, and checks its report line by line against the expected lines in
// data/: once on a fresh data folder, and twice on the same one (the second
// run opens the data file the first one wrote).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The report is every standard-output line the sample writes through its
// ShopLog method, plus the greeting of the start-up method.
std::vector<std::string> ReportOf(const std::string& inOut)
{
    std::vector<std::string> lines;
    std::istringstream in(inOut);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("shop: ", 0) == 0 || line == "Hello from the sample")
            lines.push_back(line);
    }
    return lines;
}

// Expected lines of a data file; blank lines and "#" comments are skipped.
std::vector<std::string> Expected(const std::string& inName)
{
    std::vector<std::string> lines;
    std::istringstream in(apptest::ReadFile(std::string(OVAK_TEST_DATA_DIR) + "/" + inName));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& inLines)
{
    std::string s;
    for (const auto& l : inLines)
        s += l + "\n";
    return s;
}

std::string LineStarting(const std::vector<std::string>& inLines, const std::string& inPrefix)
{
    for (const auto& l : inLines)
        if (l.rfind(inPrefix, 0) == 0)
            return l;
    return {};
}

class SampleReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        fBundle = fTemp.Path() + "/Sample";
        fs::copy(OVAK_SAMPLE_BUNDLE, fBundle, fs::copy_options::recursive);
        fs::remove_all(fBundle + "/Database/Data");
        fs::remove(fBundle + "/Database/inuse.txt");
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
    }

    // One headless run; checks that it ended by itself with status 0 and
    // returns its report.
    std::vector<std::string> RunSample(const std::vector<std::string>& inArgs)
    {
        auto r = apptest::Run(fBundle + "/bin/Sample", inArgs, fHome, 120000);
        EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
        EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
        EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));
        return ReportOf(r.fOut);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
};

TEST_F(SampleReport, FirstRunReportsEveryStepInOrder)
{
    const auto report = RunSample({"--headless", "--create-data"});
    const auto expected = Expected("first_run.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Joined(report), Joined(expected));
}

TEST_F(SampleReport, SecondRunOnTheSameDataFolderFindsTheFirstRunsRecords)
{
    const auto first = RunSample({"--headless", "--create-data"});
    ASSERT_EQ(Joined(first), Joined(Expected("first_run.txt")));
    // The second run must open the data file the first one left, not make
    // a new one.
    const auto second = RunSample({"--headless"});
    EXPECT_EQ(Joined(second), Joined(Expected("second_run.txt")));

    // The records: the data step says how many it found at start, and the
    // second run stores none again.
    EXPECT_EQ(LineStarting(first, "shop: data: "), "shop: data: 0 customers, 0 invoices at start");
    EXPECT_EQ(LineStarting(second, "shop: data: "), "shop: data: 600 customers, 1200 invoices at start");
    EXPECT_EQ(LineStarting(second, "shop: data: stored "), "");
}

}  // namespace
