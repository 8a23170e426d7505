// A running form drawn by its form context: a fixture form with shapes, a
// text, a button, a picture and a web area, drawn whole by TakeScreenshot
// and compared with a golden PNG; the two drawing passes read back from
// the recording context; hidden objects; the screenshot refused while the
// form paints.
//
// To make the golden file again, run with OVAK_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/model/VJSONForm.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/support/GoldenImage.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const char* kFixture = R"({"width":240,"height":160,"pages":[{"objects":{}},{"objects":{
 "frame":{"type":"rectangle","left":10,"top":10,"width":100,"height":60},
 "disc":{"type":"oval","left":120,"top":10,"width":50,"height":50},
 "label":{"type":"text","text":"Hello","left":10,"top":80,"width":100,"height":20},
 "ok":{"type":"button","text":"OK","left":120,"top":80,"width":70,"height":22},
 "logo":{"type":"picture","pictureFormat":"scaled","left":190,"top":10,"width":32,"height":32},
 "web":{"type":"webArea","left":10,"top":110,"width":80,"height":40},
 "ghost":{"type":"rectangle","visibility":"hidden","left":100,"top":110,"width":40,"height":40}
}}]})";

// A 16 x 16 picture: red above, blue below.
VPicture MakePicture()
{
    VImageGraphicContext image(16, 16);
    image.SetFillColor(VColor(220, 0, 0));
    image.FillRect(VRect{0, 0, 16, 8});
    image.SetFillColor(VColor(0, 0, 220));
    image.FillRect(VRect{0, 8, 16, 8});
    const fs::path file = fs::path(testing::TempDir()) / "form-drawing-logo.png";
    EXPECT_TRUE(image.SaveAsPNG(file));
    std::string bytes;
    {
        FILE* in = std::fopen(file.c_str(), "rb");
        char buf[4096];
        size_t n;
        while (in != nullptr && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
            bytes.append(buf, n);
        if (in != nullptr)
            std::fclose(in);
    }
    VPicture picture;
    EXPECT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString("image/png")), VE_OK);
    return picture;
}

class FormDrawing : public ::testing::Test {
protected:
    // The screen handler draws the controls, as in the application.
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kFixture), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Fixture"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        VFormObject_runtime* logo = fContext.FindObjectByName(VString("logo"));
        ASSERT_NE(logo, nullptr);
        pict* record = ObjRecord<pict>(logo->GetRecord());
        ASSERT_NE(record, nullptr);
        delete record->picture;
        record->picture = new V8ZPictureProxy(MakePicture(), nullptr, 0);
    }

    // The lines of the log that paint (fills, frames, texts, pictures).
    static std::vector<std::string> Painting(const VRecordingGraphicContext& inLog)
    {
        std::vector<std::string> lines;
        for (const std::string& line : inLog.GetLines()) {
            const bool setting = line.rfind("fill-color", 0) == 0 || line.rfind("fill-pattern", 0) == 0 ||
                                 line.rfind("fill-std-pattern", 0) == 0 || line.rfind("text-color", 0) == 0 ||
                                 line.rfind("text-rendering-mode", 0) == 0;
            if (!setting && (line.rfind("fill-", 0) == 0 || line.rfind("frame-", 0) == 0 ||
                             line.rfind("text", 0) == 0 || line.rfind("image", 0) == 0))
                lines.push_back(line);
        }
        return lines;
    }

    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, nullptr};
};

}   // namespace

TEST_F(FormDrawing, ScreenshotMatchesGolden)
{
    std::unique_ptr<VPicture> picture(fContext.TakeScreenshot());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKindText(), VString("image/png"));
    const fs::path actual = fs::path(testing::TempDir()) / "form-fixture.png";
    {
        FILE* out = std::fopen(actual.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(picture->GetDataPtr(), 1, picture->GetDataSize(), out), picture->GetDataSize());
        std::fclose(out);
    }
    const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / "form-fixture.png";
    if (ovak_test::UpdatingGoldenImages())
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
    ovak_test::GoldenImage expected(ovak_test::ReadGoldenPNG(golden));
    ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    ovak_test::GoldenImage shot(ovak_test::ReadGoldenPNG(actual));
    ASSERT_TRUE(shot.Valid());
    EXPECT_EQ(shot.Width(), 240);
    EXPECT_EQ(shot.Height(), 160);
    const long differing = ovak_test::CountDifferingPixels(expected, shot, 24);
    EXPECT_LE(differing, 240 * 160 / 500) << "see " << actual;

    // What the golden shows: the picture's two halves, the background
    // where the hidden object stands, the web area's blank page.
    auto pixel = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(200, 12), 0xDC0000u);
    EXPECT_EQ(pixel(200, 40), 0x0000DCu);
    EXPECT_EQ(pixel(120, 130), 0xECECECu);
    EXPECT_EQ(pixel(50, 130), 0xFFFFFFu);
}

TEST_F(FormDrawing, TwoPassesLeaveChildViewsToTheSecond)
{
    const VRect web{10, 110, 80, 40};
    EXPECT_EQ(fContext.GetClipChildrenRegion(true).GetRects(), std::vector<VRect>{web});
    // Hidden, the web area is neither in the region nor painted.
    VRecordingGraphicContext log;
    const VRegion all(VRect{0, 0, 240, 160});
    fContext.DrawRegion(&log, all);
    const std::vector<std::string> painted = Painting(log);
    // The first pass: the background is filled around the web area, never
    // over it, and the web area's page is painted only after every other
    // object, once.
    auto count = [&](const std::string& inPart) {
        int n = 0;
        for (const std::string& line : painted)
            n += line.find(inPart) != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count("#ECECECFF"), 1) << log.GetLog();
    ASSERT_FALSE(painted.empty());
    EXPECT_NE(painted.back().find("10,110,80,40"), std::string::npos) << log.GetLog();
    EXPECT_NE(painted.back().find("#FFFFFFFF"), std::string::npos) << log.GetLog();
    EXPECT_EQ(count("10,110,80,40"), 1) << log.GetLog();
    // The background is filled in the first pass, clipped to the form less
    // the web area (more than one rectangle).
    for (const std::string& line : painted) {
        if (line.find("#ECECECFF") == std::string::npos)
            continue;
        EXPECT_NE(line.find("clip=0,0,240,160/"), std::string::npos) << line;
        EXPECT_EQ(line.find("clip=0,0,240,160/1 "), std::string::npos) << line;
    }
    // The hidden rectangle draws nothing.
    EXPECT_EQ(count("100,110,40,40"), 0) << log.GetLog();

    // Hidden, the web area takes no part.
    fContext.FindObjectByName(VString("web"))->SetHidden(true);
    EXPECT_TRUE(fContext.GetClipChildrenRegion(true).IsEmpty());
    log.ClearLog();
    fContext.DrawRegion(&log, all);
    EXPECT_EQ(Painting(log).size(), painted.size() - 1) << log.GetLog();
}

TEST_F(FormDrawing, RegionOutsideObjectsPaintsOnlyBackgroundAndPaintingRefusesScreenshots)
{
    VRecordingGraphicContext log;
    fContext.DrawRegion(&log, VRegion(VRect{200, 100, 30, 30}));
    const std::vector<std::string> painted = Painting(log);
    ASSERT_EQ(painted.size(), 1u) << log.GetLog();
    EXPECT_NE(painted[0].find("#ECECECFF"), std::string::npos);
    log.ClearLog();
    fContext.DrawRegion(&log, VRegion());
    EXPECT_TRUE(log.GetLines().empty());

    fContext.BeginPaint(&log);
    EXPECT_EQ(fContext.TakeScreenshot(), nullptr);
    fContext.EndPaint(&log);
    std::unique_ptr<VPicture> after(fContext.TakeScreenshot());
    EXPECT_NE(after, nullptr);
}

// The background is erased with the look of the drawing handler: the
// screen look's window grey, its dark grey in the dark appearance, the
// form's own colour once it has one; a printing form takes the printing
// look (white, or the form's colour).
TEST_F(FormDrawing, TheBackgroundFollowsTheLookAndTheFormsColour)
{
    auto background = [&] {
        VRecordingGraphicContext log;
        fContext.DrawRegion(&log, VRegion(VRect{200, 100, 30, 30}));
        const std::vector<std::string> painted = Painting(log);
        EXPECT_EQ(painted.size(), 1u) << log.GetLog();
        return painted.empty() ? std::string() : painted[0];
    };
    auto setDark = [](bool inDark) {
        GCVI_Handler_Screen::SetRequestedAppearance(VString(inDark ? "dark" : "light"));
        VI_Manager::GetScreenHandler()->DoSystemAppearanceChanged();
    };
    EXPECT_NE(background().find("#ECECECFF"), std::string::npos);
    setDark(true);
    const std::string dark = background();
    setDark(false);
    EXPECT_NE(dark.find("#323232FF"), std::string::npos) << dark;
    const V8ZColor own(VColor(10, 200, 30), V8ZColor::kKind_RGB);
    fContext.SetBackgroundColor(own, false);
    EXPECT_NE(background().find("#0AC81EFF"), std::string::npos);

    struct PrintingForm : VFormContext_runtime {
        PrintingForm() : VFormContext_runtime(nullptr, nullptr, nullptr) {}
        bool IsPrinting() const override { return true; }
    } printing;
    for (const bool withColour : {false, true}) {
        SCOPED_TRACE(withColour ? "the form's colour" : "automatic");
        if (withColour)
            printing.SetBackgroundColor(own, false);
        VRecordingGraphicContext log;
        EraseLayoutBackground(&log, VRect{0, 0, 20, 10}, VI_Manager::GetScreenHandler(), &printing);
        const std::vector<std::string> painted = Painting(log);
        ASSERT_EQ(painted.size(), 1u) << log.GetLog();
        EXPECT_NE(painted[0].find(withColour ? "#0AC81EFF" : "#FFFFFFFF"), std::string::npos) << painted[0];
    }
}

// A text entry shows the border its form gives it: the default one is
// framed, one whose border style is "none" is not, and the border style
// reads back as the form gave it.
TEST(FormDrawingEntries, AnEntryWithoutBorderDrawsNoFrame)
{
    (void)VI_Manager::Init();
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages": [null, {"objects": {
      "framed": {"type": "input", "dataSource": "vA", "left": 10, "top": 10, "width": 100, "height": 20},
      "bare": {"type": "input", "dataSource": "vB", "borderStyle": "none", "left": 10, "top": 40, "width": 100,
               "height": 20}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> form =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Entries"), nullptr, definition.GetObject()));
    VFormContext_runtime context(nullptr, nullptr, nullptr);
    ASSERT_TRUE(context.LoadForm(form.Get()));
    EXPECT_EQ(context.FindObjectByName(VString("framed"))->GetAppearance(), 6);
    EXPECT_EQ(context.FindObjectByName(VString("bare"))->GetAppearance(), 0);
    VRecordingGraphicContext log;
    context.DrawRegion(&log, VRegion(VRect{0, 0, 200, 100}));
    int framed = 0, bare = 0;
    for (const std::string& line : log.GetLines()) {
        if (line.rfind("frame-", 0) != 0)
            continue;
        framed += line.find("10,10,100,20") != std::string::npos ? 1 : 0;
        bare += line.find("10,40,100,20") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(framed, 1) << log.GetLog();
    EXPECT_EQ(bare, 0) << log.GetLog();
}

// A size of the object's own holds without a family: the theme's family
// draws at that size, on screen (the label's text and the entry's font) and
// printed (the label; an empty entry prints nothing).
TEST(FormDrawingFonts, AFontSizeWithoutAFamilyDrawsAtThatSize)
{
    (void)VI_Manager::Init();
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages": [null, {"objects": {
      "label": {"type": "text", "text": "Big", "fontSize": 24, "left": 10, "top": 10, "width": 100, "height": 30},
      "entry": {"type": "input", "dataSource": "vA", "fontSize": 24, "left": 10, "top": 50, "width": 100,
                "height": 30}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> form =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Sized"), nullptr, definition.GetObject()));
    VFormContext_runtime screen(nullptr, nullptr, nullptr);
    VPrintingFormContext printed(nullptr, nullptr, nullptr);
    for (VFormContext_runtime* context : {&screen, static_cast<VFormContext_runtime*>(&printed)}) {
        SCOPED_TRACE(context == &screen ? "screen" : "print");
        ASSERT_TRUE(context->LoadForm(form.Get()));
        VRecordingGraphicContext log;
        context->DrawRegion(&log, VRegion(VRect{0, 0, 200, 100}));
        int label = 0, entry = 0;
        for (const std::string& line : log.GetLines()) {
            label += line.rfind("text-box 10,10,", 0) == 0 && line.find("\"DejaVu Sans\"/24/") != std::string::npos;
            entry += line.rfind("font \"DejaVu Sans\"/24/", 0) == 0;
        }
        EXPECT_EQ(label, 1) << log.GetLog();
        if (context == &screen)
            EXPECT_GE(entry, 1) << log.GetLog();
    }
}
