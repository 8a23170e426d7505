// A page of inputs, a subform and a styled-document area, drawn headless by
// the widgets: into an image compared with a golden PNG (a few pixels may
// differ by a little) and into the recording context, compared with a
// golden text. OVAK_UPDATE_GOLDEN=1 rewrites both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/drawing/GCVI_Handler_Screen.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"
#include "tests/support/GoldenImage.h"

using namespace ovak;
using namespace widgettests;

namespace {

namespace fs = std::filesystem;

// The seven objects fit within this page: the rightmost edge is x = 310 and the lowest is y = 220,
// the bottom of wLetter (120 + 100).
constexpr int kInputPageWidth = 320, kInputPageHeight = 240;
constexpr int kInputPageTolerance = 24;
// A share of the whole page: 0.002 * 320 * 240 = 153.6, cut to 153 pixels that may differ.
constexpr double kInputPageDiffering = 0.002;

// Each row is a name, then its JSON. The row order is the drawing order, and so the order of the
// calls in the golden text: moving a row changes that text even where the image stays the same.
constexpr const char* kInputPageObjects[][2] = {
    {"iName", R"({"type":"input","left":10,"top":10,"width":120,"height":17,"dataSource":"vName",)"
              R"("borderStyle":"solid"})"},
    {"iRight", R"({"type":"input","left":150,"top":10,"width":120,"height":17,"dataSource":"vTotal",)"
               R"("dataSourceTypeHint":"number","textAlign":"right","borderStyle":"solid"})"},
    {"iNotes", R"({"type":"input","left":10,"top":40,"width":120,"height":50,"dataSource":"vNotes",)"
               R"("scrollbarVertical":"automatic","scrollbarHorizontal":"automatic","borderStyle":"solid"})"},
    {"iPhoto", R"({"type":"input","left":160,"top":40,"width":80,"height":60,"dataSource":"vPhoto",)"
               R"("dataSourceTypeHint":"picture","pictureFormat":"truncatedTopLeft","scrollbarVertical":"visible",)"
               R"("borderStyle":"dotted"})"},
    {"iNoSource", R"({"type":"input","left":250,"top":40,"width":60,"height":17})"},
    {"sLines", R"({"type":"subform","left":10,"top":120,"width":130,"height":60,"borderStyle":"solid",)"
               R"("scrollbarVertical":"visible"})"},
    {"wLetter", R"({"type":"write","left":170,"top":120,"width":140,"height":100,"dataSource":"vLetter",)"
                R"("borderStyle":"solid"})"},
};

class InputAreaPage : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so DrawPage never meets a null
    // object.
    void SetUp() override
    {
        ASSERT_TRUE(VFontMgr::IsConfigured()) << VFontMgr::GetConfigurationError().ToStdString();
        // Set before loading and drawing, so that colours depending on the appearance do not
        // follow the machine the test runs on.
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        for (const auto& entry : kInputPageObjects) {
            VJsonLayoutObject* object = Load(fDoc.fDocument, entry[1], entry[0]);
            ASSERT_NE(object, nullptr) << entry[1];
            fObjects.push_back(object);
        }
        // The process id keeps test processes that run at the same time out of each other's files.
        fDir = fs::path(testing::TempDir()) / ("input-area-page-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a directory that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
    }
    void DrawPage(VGraphicContext& ioContext)
    {
        // The white ground is part of both results: it lies under the objects in the image and its
        // calls stand first in the golden text.
        ioContext.SetFillColor(VColor(255, 255, 255));
        ioContext.FillRect(VRect{0, 0, double(kInputPageWidth), double(kInputPageHeight)});
        for (VJsonLayoutObject* object : fObjects)
            object->DrawObject(ioContext, nullptr, 0, 0);
    }

    WidgetDocument fDoc;
    std::vector<VJsonLayoutObject*> fObjects;
    fs::path fDir;
};

fs::path InputPageData(const std::string& inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

}   // namespace

TEST_F(InputAreaPage, DrawsLikeItsGoldenImageAndText)
{
    VImageGraphicContext gc(kInputPageWidth, kInputPageHeight);
    ASSERT_TRUE(gc.IsValid());
    DrawPage(gc);
    const fs::path golden = InputPageData("input-area-page.png");
    // When updating, the golden file is written before it is read below, so the run then compares
    // the drawing with itself.
    if (ovak_test::UpdatingGoldenImages())
        ASSERT_TRUE(gc.SaveAsPNG(golden));
    // The drawing is saved and read back, so both images have been through the same PNG writing
    // and reading.
    const fs::path actualPath = fDir / "input-area-page.png";
    ASSERT_TRUE(gc.SaveAsPNG(actualPath));
    ovak_test::GoldenImage expected(ovak_test::ReadGoldenPNG(golden));
    ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    ovak_test::GoldenImage actual(ovak_test::ReadGoldenPNG(actualPath));
    ASSERT_TRUE(actual.Valid());
    const long differing = ovak_test::CountDifferingPixels(expected, actual, kInputPageTolerance);
    const long allowed = long(kInputPageDiffering * kInputPageWidth * kInputPageHeight);
    if (differing > allowed) {
        // Kept outside fDir, which TearDown deletes. A later failure overwrites this copy.
        const fs::path kept = fs::path(testing::TempDir()) / "failed-input-area-page.png";
        fs::copy_file(actualPath, kept, fs::copy_options::overwrite_existing);
        // This failure does not end the test, so the text is compared even when the image differs.
        ADD_FAILURE() << differing << " pixels differ (at most " << allowed << " may): see " << kept;
    }

    VRecordingGraphicContext recording;
    DrawPage(recording);
    const fs::path text = InputPageData("input-area-page.txt");
    // The block closes the stream, which flushes the text before the file is opened again for
    // reading.
    if (ovak_test::UpdatingGoldenImages()) {
        std::ofstream out(text, std::ios::binary);
        out << recording.GetLog();
    }
    // Binary in both directions, so line ends are compared as they were written.
    std::ifstream in(text, std::ios::binary);
    ASSERT_TRUE(in.good()) << text << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    std::stringstream golden_text;
    golden_text << in.rdbuf();
    // Unlike the image, the text has no tolerance: one changed call or number fails.
    EXPECT_EQ(recording.GetLog(), golden_text.str());
}
