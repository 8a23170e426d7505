// Runs the built application headless on a project whose start-up method
// prints a selection and a record with the no-dialog forms of the print
// commands ("*", ">"): each prints into a PDF file without asking anything;
// the form that asks for the print dialog has it intercepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(PrintingRun, NoDialogFormsPrintHeadlessWithoutAsking)
{
    apptest::TempDir temp;
    const std::string home = temp.Path() + "/home";
    auto pack = apptest::SampleWithProject(OVAK_SAMPLE_BUNDLE, OVAK_8ZPACK_EXE, temp.Path(),
                                           std::string(OVAK_TEST_DATA_DIR) + "/Printing/Project", home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

    auto r = apptest::Run(temp.Path() + "/Sample/bin/Sample", {"--headless", "--create-data"}, home);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string expected = "printing: selection * 1\n"
                                 "printing: selection > 1\n"
                                 "printing: current record * 1\n"
                                 "printing: selection with dialog 0\n";
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "printing: "), expected) << r.fOut << r.fErr;
    // Only the form that asks for the print dialog had it intercepted.
    const std::string intercepted = apptest::LinesStarting(r.fErr, "'HDLS'");
    EXPECT_EQ(intercepted.find("'HDLS'\t(Print dialog)"), 0u) << r.fErr;
    EXPECT_EQ(intercepted.find("'HDLS'", 1), std::string::npos) << r.fErr;
    EXPECT_NE(intercepted.find("\"line\":19"), std::string::npos) << r.fErr;
    // The documents are PDF files in the user's cache folder.
    int documents = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(home + "/cache/8Z", error))
        if (entry.path().extension() == ".pdf" && entry.file_size() > 0)
            ++documents;
    EXPECT_GE(documents, 1);
}

}   // namespace
