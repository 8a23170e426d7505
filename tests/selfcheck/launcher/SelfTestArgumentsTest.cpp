// The launcher's argument vector: filters joined in order, the "xml:"
// prefix taken once whatever its case, a bare name placed in the base
// folder, and the buffer cuts of long filters and report paths.
#include <gtest/gtest.h>

#include "selfcheck/VSelfTestLauncher.h"

namespace ovak {
namespace {

// Builds the vector for a report that must be accepted. The report is passed as a variable because
// the call rewrites it: "/tmp/r.xml" comes back with the "xml:" prefix.
std::vector<std::string> Arguments(const char* inReport, const std::vector<std::string>& inFilters,
                                   const char* inBase = "/bundles/")
{
    VString report(inReport);
    std::vector<std::string> arguments;
    EXPECT_TRUE(BuildSelfTestArguments(report, inFilters, VString(inBase), arguments));
    EXPECT_TRUE(report.BeginsWith(VString("xml:"), true));
    return arguments;
}

TEST(SelfTestArguments, FiltersJoinInOrder)
{
    struct Case {
        std::vector<std::string> fFilters;
        const char* fExpected;
    };
    // An empty list still gives the argument, with nothing after the equals sign, so the vector
    // keeps its three entries and its fixed positions.
    const Case cases[] = {
        {{}, "--gtest_filter="},
        {{"VString_test.*"}, "--gtest_filter=VString_test.*"},
        {{"A.*", "B.b", "-C.*"}, "--gtest_filter=A.*:B.b:-C.*"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> arguments = Arguments("/tmp/r.xml", c.fFilters);
        ASSERT_EQ(3u, arguments.size());
        EXPECT_EQ("8Z.app", arguments[0]);
        EXPECT_EQ(c.fExpected, arguments[1]);
    }
}

TEST(SelfTestArguments, ReportPathForms)
{
    struct Case {
        const char* fReport;
        const char* fExpected;
    };
    // The prefix is dropped in any case and written again in lower case, so "XML:report.xml"
    // counts as the bare name "report.xml" and becomes "xml:/bundles/report.xml". Absolute paths
    // ignore the base folder.
    const Case cases[] = {
        {"/tmp/report.xml", "--gtest_output=xml:/tmp/report.xml"},
        {"xml:/tmp/report.xml", "--gtest_output=xml:/tmp/report.xml"},
        {"XmL:/tmp/report.xml", "--gtest_output=xml:/tmp/report.xml"},
        {"report.xml", "--gtest_output=xml:/bundles/report.xml"},
        {"XML:report.xml", "--gtest_output=xml:/bundles/report.xml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fExpected, Arguments(c.fReport, {})[2]) << c.fReport;
}

TEST(SelfTestArguments, BareNameWithoutBaseFolderIsRefused)
{
    // A bare name needs a folder to go in; with an empty base the build returns false.
    VString report("report.xml");
    std::vector<std::string> arguments;
    EXPECT_FALSE(BuildSelfTestArguments(report, {}, VString(), arguments));
}

TEST(SelfTestArguments, LongTextsAreCutToTheirBuffers)
{
    VString longFilter;
    for (int i = 0; i < 600; ++i)
        longFilter.AppendCString("f");
    // One byte of the buffer is kept for the closing zero, so 600 letters are cut to the size less
    // one.
    EXPECT_EQ(kSelfTestFilterBufferSize - 1, SelfTestFilterBytes(longFilter).size());
    // A two-byte character across the cut goes whole.
    VString accented("e");
    // After k accents the text is 1 + 2k bytes long, an odd number. The limit of size - 1 falls in
    // the middle of a character, and dropping that character leaves size - 2 bytes.
    for (int i = 0; i < 300; ++i)
        accented.AppendCString("\xC3\xA9");
    EXPECT_EQ(kSelfTestFilterBufferSize - 2, SelfTestFilterBytes(accented).size());

    std::string path = "/tmp/";
    path.append(700, 'p');
    const std::vector<std::string> arguments = Arguments(path.c_str(), {});
    // The buffer covers the text after "--gtest_output=", that is "xml:" and the path: 4 + 705
    // bytes here, cut to the buffer size less one. The option's name is added outside that limit.
    EXPECT_EQ(std::string("--gtest_output=").size() + kSelfTestOutputBufferSize - 1, arguments[2].size());
}

}   // namespace
}   // namespace ovak
