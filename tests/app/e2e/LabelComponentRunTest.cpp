// The label command of the sample bundle running a copy of its project
// headless, with the tests' stand-in "8Z Labels" component in the bundle's
// Components folder: what the component is asked to print or edit for each
// form of the command, and the Document variable its editor leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Two runs share one temporary folder: the first has the component in the bundle, the second comes
// after its folder is deleted. Both are judged by the exit status and by the lines the start-up
// method and the component print, picked out by prefix.
TEST(LabelComponentRun, TheLabelsComponentPrintsOrEditsWhatTheCommandNames)
{
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    // The project copy under Shop, which both runs open, comes from this call too; the test itself
    // only rewrites its start-up method.
    const fs::path bundle =
        apptest::SampleBundleWithComponent(OVAK_SAMPLE_BUNDLE, OVAK_SOURCE_DIR, temp.Path(), "8Z Labels.8zbase");
    // Only the first of these files is created, so the command meets both a label file that exists
    // and one that does not.
    const std::string stored = (root / "names.lbl").string(), missing = (root / "missing.lbl").string();
    apptest::WriteFile(stored, "labels");
    // Logged after each of the two editor calls, because the second call gives Document a new
    // value.
    const std::string logDocument = "LOG EVENT(6;\"doc: \"+Document+Character of code(10))\n";
    // The stored file with * is printed, while the same file with True goes to the editor, as does
    // the missing file without any third argument.
    apptest::WriteFile((root / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm").string(),
                       "Output form([Customer];\"Customers\")\n"
                       "Print labels([Customer])\n"
                       "Print labels([Customer];\"\")\n"
                       "Print labels([Customer];\"" +
                           stored +
                           "\";*)\n"
                           "Print labels([Customer];\"" +
                           missing + "\")\n" + logDocument + "Print labels([Customer];\"" + stored + "\";True)\n" +
                           logDocument + "LOG EVENT(6;\"ok: \"+Value to text(OK)+Character of code(10))\n");
    const auto r =
        apptest::Run((bundle / "bin/Sample").string(),
                     {"--headless", "--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                     (root / "home").string(), 120000);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // The labels lines are gathered before the doc lines, so this checks the order within each
    // group but not how the two interleave in the run.
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "labels: ") + apptest::LinesStarting(r.fOut, "doc: "),
              "labels: print 1 [form:Customers] []\n"
              "labels: print 1 [file:] []\n"
              "labels: print 1 [file:" +
                  stored +
                  "] [*]\n"
                  "labels: editor 1 False [" +
                  missing +
                  "]\n"
                  "labels: editor 1 False [" +
                  stored + "]\n" + "doc: " + missing + ".saved\ndoc: " + stored + ".saved\n")
        << r.fOut << r.fErr;
    EXPECT_EQ(apptest::LineStarting(r.fOut, "ok: "), "1") << r.fOut;

    // Without the component nothing is printed, and OK is 1.
    fs::remove_all(bundle / "Components/8Z Labels.8zbase");
    // The second run also passes --create-data, so it starts without the data of the first.
    fs::remove_all(root / "Shop/Data");
    apptest::WriteFile((root / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm").string(),
                       "Print labels([Customer])\nLOG EVENT(6;\"ok: \"+Value to text(OK)+Character of code(10))\n");
    const auto alone =
        apptest::Run((bundle / "bin/Sample").string(),
                     {"--headless", "--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                     (root / "home").string(), 120000);
    EXPECT_EQ(alone.fStatus, 0) << alone.fOut << alone.fErr;
    EXPECT_EQ(apptest::LinesStarting(alone.fOut, "labels: "), "") << alone.fOut;
    // An absence of labels lines would also fit a start-up method that never ran; this line shows
    // that it got past the command.
    EXPECT_EQ(apptest::LineStarting(alone.fOut, "ok: "), "1") << alone.fOut << alone.fErr;
}

}   // namespace
