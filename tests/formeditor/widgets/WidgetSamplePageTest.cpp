// Pages of widgets, read as the document reads a form file and drawn
// headless by the widgets themselves: one object of every widget type (the
// spinner with the build's chasing arrows, a plug-in area of no plug-in), and
// a page of inputs, a subform and a styled-document area. Each is drawn
// into an image compared with a golden PNG (a few pixels may differ by a
// little) and into the recording context, whose operations (with the
// widgets' best sizes, for the first page) are compared with a golden text.
// OVAK_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"
#include "tests/support/GoldenImage.h"

using namespace ovak;
using namespace widgettests;

namespace {

namespace fs = std::filesystem;

constexpr int kChannelTolerance = 24;
// A fraction, not a percentage. On the 420 by 500 page it allows 420 of 210000 pixels to differ;
// on the 320 by 240 page 153.6 is cut to 153.
constexpr double kMaxDifferingShare = 0.002;

// The objects of each page, in drawing order.
constexpr const char* kSampleObjects[][2] = {
    {"bOK", R"({"type":"button","text":"OK","left":10,"top":10,"width":80,"height":22,"defaultButton":true})"},
    {"bBevel", R"({"type":"button","text":"Bevel","style":"bevel","textPlacement":"center",)"
               R"("left":100,"top":10,"width":90,"height":26})"},
    {"bFlat", R"({"type":"button","text":"Flat","style":"flat","left":200,"top":10,"width":80,"height":22})"},
    {"bHidden", R"({"type":"button","text":"Hidden","display":false,"left":290,"top":10,"width":70,"height":22})"},
    {"cPaid", R"({"type":"checkbox","text":"Paid","left":10,"top":50,"width":100,"height":20})"},
    {"rSmall", R"({"type":"radio","text":"Small","left":120,"top":50,"width":100,"height":20})"},
    {"tTitle", R"({"type":"text","text":"Customer list","left":10,"top":90,"width":150,"height":18,)"
               R"("fontWeight":"bold","textAlign":"center","borderStyle":"solid"})"},
    {"tTurned", R"({"type":"text","text":"Up","left":180,"top":80,"width":18,"height":60,"textAngle":90})"},
    {"gAddress", R"({"type":"groupBox","text":"Address","left":220,"top":80,"width":190,"height":70})"},
    {"sRect", R"({"type":"rectangle","left":10,"top":160,"width":80,"height":50,"fill":"#E0E0FF",)"
              R"("stroke":"#0000C0","strokeWidth":2,"borderRadius":8})"},
    {"sOval", R"({"type":"oval","left":110,"top":160,"width":80,"height":50,"fill":"#FFE0E0"})"},
    {"sLine", R"({"type":"line","left":210,"top":160,"width":100,"height":50,"startPoint":"bottomLeft",)"
              R"("strokeDashArray":"3 2"})"},
    {"sRule", R"({"type":"line","left":320,"top":185,"width":90,"height":0,"strokeWidth":3})"},
    {"iProgress", R"({"type":"progress","left":10,"top":225,"width":120,"height":20,"min":0,"max":100})"},
    {"iRuler", R"({"type":"ruler","left":140,"top":220,"width":150,"height":40,"min":0,"max":10,)"
               R"("graduationStep":1,"step":1,"showGraduations":true,"labelsPlacement":"bottom"})"},
    {"iStepper", R"({"type":"stepper","left":300,"top":220,"width":16,"height":32})"},
    {"iSpinner", R"({"type":"spinner","left":330,"top":220,"width":32,"height":32,"borderStyle":"solid"})"},
    {"gGrid", R"({"type":"buttonGrid","left":10,"top":270,"width":120,"height":90,"columnCount":3,"rowCount":2,)"
              R"("borderStyle":"solid"})"},
    {"cCity", R"({"type":"combo","left":10,"top":365,"width":120,"height":22,"dataSource":"vCity"})"},
    {"pStates", R"({"type":"pictureButton","left":370,"top":10,"width":40,"height":40,"borderStyle":"solid",)"
                R"("picture":"Images/none.png"})"},
    {"pChoice", R"({"type":"picturePopup","left":370,"top":55,"width":40,"height":20,"borderStyle":"dotted"})"},
    {"wBrowser", R"({"type":"webArea","left":10,"top":395,"width":190,"height":95,"borderStyle":"solid"})"},
    {"vSheet", R"({"type":"view","left":220,"top":395,"width":190,"height":95})"},
    {"tPages", R"({"type":"tab","left":140,"top":270,"width":270,"height":100,)"
               R"("labels":["General","Address","Notes"]})"},
    {"aPlugin", R"({"type":"plugin","pluginAreaKind":"%NoSuchArea","left":250,"top":372,"width":160,"height":20,)"
                R"("borderStyle":"solid"})"},
};

// Name first, JSON second, as in the list above. The inputs vary what their JSON gives: iRight and
// iPhoto carry a type hint, iNotes asks for automatic scrollbars where iPhoto asks for a visible
// one, and iNoSource has neither a data source nor a border.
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

// One page to test, and the parameter of both tests below. Copying a case copies only the span and
// the pointer, so the object lists and the name must have static storage, as the arrays and
// literals here do.
struct WidgetPageCase {
    const char* fGolden;   // the golden files' name, without extension
    // Pairs of name and JSON text; SetUp loads them in this order, which is then the order of
    // drawing and of the best size lines.
    std::span<const char* const[2]> fObjects;
    int fWidth;
    int fHeight;
    bool fWithBestSizes;   // the golden text ends with every object's best size
};

// A new page needs its golden PNG and text, made by a run with OVAK_UPDATE_GOLDEN=1. The size has
// to cover the objects: on the first page they reach 410 across and 490 down, on the second 310
// and 220.
const WidgetPageCase kWidgetPages[] = {
    {"widget-sample", kSampleObjects, 420, 500, true},
    {"input-area-page", kInputPageObjects, 320, 240, false},
};

fs::path DataFile(const std::string& inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

// GoogleTest builds a new fixture for each test and page, so the document and its widgets are
// loaded afresh each time. What outlives a fixture is the pictures set-up, which TearDown puts
// back to an empty folder.
class WidgetPage : public testing::TestWithParam<WidgetPageCase> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, though TearDown still runs. Without fonts
        // the run thus stops here with the configuration error instead of reporting differing
        // pixels.
        ASSERT_TRUE(VFontMgr::IsConfigured()) << VFontMgr::GetConfigurationError().ToStdString();
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        // The indeterminate indicators' chasing arrows, as the build draws them.
        GCVI_Handler_Screen::SetPicturesFolder(fs::path(OVAK_GENERATED_RESOURCES));
        // Comes after the folder is set so that the pictures are initialised with it; TearDown
        // keeps the same order. The manager can be used here because fDoc, built before SetUp,
        // calls VI_Manager::Init in its constructor.
        VI_Manager::sManager->_InitPictures();
        for (const auto& entry : GetParam().fObjects) {
            // Load adds the object to the document, which owns it; fObjects just keeps the
            // pointer, so nothing here deletes it.
            VJsonLayoutObject* object = Load(fDoc.fDocument, entry[1], entry[0]);
            ASSERT_NE(object, nullptr) << entry[1];
            fObjects.push_back(object);
        }
        // The process number keeps test processes running at the same time out of each other's
        // folder, for instance widget-sample-4711 and widget-sample-4712.
        fDir = fs::path(testing::TempDir()) / (std::string(GetParam().fGolden) + "-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        GCVI_Handler_Screen::SetPicturesFolder({});
        VI_Manager::sManager->_InitPictures();
        // The overload with an error code does not throw for a file system error, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
    }

    // Shared by both tests, so the image and the recorded log come from the same calls. The white
    // background is part of the page: it is also sent to the recording context, ahead of the first
    // object.
    void DrawPage(VGraphicContext& ioContext)
    {
        ioContext.SetFillColor(VColor(255, 255, 255));
        ioContext.FillRect(VRect{0, 0, double(GetParam().fWidth), double(GetParam().fHeight)});
        for (VJsonLayoutObject* object : fObjects)
            object->DrawObject(ioContext, nullptr, 0, 0);
    }

    // The best size of every object, a line each.
    std::string BestSizes() const
    {
        std::ostringstream out;
        for (VJsonLayoutObject* object : fObjects) {
            // Set to zero for each object, so a size that BestSize leaves untouched prints as 0
            // and not as the previous object's. A size of 60 by 22 for bOK gives the line "best
            // bOK 60x22".
            short width = 0, height = 0;
            object->BestSize(width, height);
            out << "best " << object->GetName().ToStdString() << " " << width << "x" << height << "\n";
        }
        return out.str();
    }

    // Declared before fObjects and therefore destroyed after it, so the pointers there do not
    // outlive the widgets they point to.
    WidgetDocument fDoc;
    std::vector<VJsonLayoutObject*> fObjects;
    fs::path fDir;
};

}   // namespace

TEST_P(WidgetPage, DrawsLikeItsGoldenImage)
{
    const WidgetPageCase& page = GetParam();
    VImageGraphicContext gc(page.fWidth, page.fHeight);
    ASSERT_TRUE(gc.IsValid());
    DrawPage(gc);
    const std::string name = std::string(page.fGolden) + ".png";
    const fs::path golden = DataFile(name);
    // Updating does not end the test: the golden just written is read back and compared below like
    // one from an earlier run.
    if (ovak_test::UpdatingGoldenImages()) {
        fs::create_directories(golden.parent_path());
        ASSERT_TRUE(gc.SaveAsPNG(golden));
    }
    const fs::path actualPath = fDir / name;
    // The drawn image is saved and read back too, so both sides of the comparison have been
    // through the same PNG reader.
    ASSERT_TRUE(gc.SaveAsPNG(actualPath));
    ovak_test::GoldenImage expected(ovak_test::ReadGoldenPNG(golden));
    ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    ovak_test::GoldenImage actual(ovak_test::ReadGoldenPNG(actualPath));
    ASSERT_TRUE(actual.Valid());
    const long differing = ovak_test::CountDifferingPixels(expected, actual, kChannelTolerance);
    const long allowed = long(kMaxDifferingShare * page.fWidth * page.fHeight);
    if (differing > allowed) {
        // TearDown removes fDir, so a failing image is copied out of it, for example to
        // failed-widget-sample.png. A later failure of the same page replaces the copy.
        const fs::path kept = fs::path(testing::TempDir()) / ("failed-" + name);
        fs::copy_file(actualPath, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << differing << " pixels differ (at most " << allowed << " may): see " << kept;
    }
}

// Unlike the image, the text has no tolerance: one changed, added or reordered operation fails the
// comparison.
TEST_P(WidgetPage, DrawsInItsGoldenOrderWithStableBestSizes)
{
    VRecordingGraphicContext recording;
    DrawPage(recording);
    // Taken before anything is measured, so the log holds the drawing alone and the sizes follow
    // it as separate lines.
    std::string log = recording.GetLog();
    if (GetParam().fWithBestSizes) {
        const std::string sizes = BestSizes();
        // Measuring twice gives the same sizes: nothing cached goes stale.
        EXPECT_EQ(BestSizes(), sizes);
        log += sizes;
    }
    const fs::path golden = DataFile(std::string(GetParam().fGolden) + ".txt");
    if (ovak_test::UpdatingGoldenImages()) {
        // Binary mode on writing and reading keeps line ends as they are in the log. The stream
        // closes at the end of this block, which flushes the text before it is read below.
        std::ofstream out(golden, std::ios::binary);
        out << log;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in.good()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(log, expected.str());
}

INSTANTIATE_TEST_SUITE_P(Pages, WidgetPage, testing::ValuesIn(kWidgetPages),
                         [](const testing::TestParamInfo<WidgetPageCase>& inInfo) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the dashes are dropped: widget-sample becomes
                             // widgetsample. Names must also be unique, so two pages may not
                             // differ by dashes alone.
                             std::string name;
                             for (const char* c = inInfo.param.fGolden; *c != 0; ++c)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });
