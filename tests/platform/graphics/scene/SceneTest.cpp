// The golden scene: one drawing that uses everything a form draws (shapes,
// lines and dashes, gradients, paths, clips, nested transforms, texts in
// the bundled font, pictures in display modes), drawn into the recording
// context and compared with a golden log, and into an image compared with a
// golden PNG within a small pixel tolerance.
//
// To make the golden files again (after a deliberate change of the scene or
// of the drawing), run the test with OVAK_UPDATE_GOLDEN=1 in the
// environment: it writes data/scene.log and data/scene.png in the source
// tree instead of comparing, and a second run without it must pass.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicPath.h"
#include "platform/graphics/detail/VGraphicPattern.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 360;

// A pixel matches when no channel differs by more than this (anti-aliased
// edges of text move by a unit or two between cairo and pango patches) ...
constexpr int kChannelTolerance = 4;
// ... and the image matches while at most this share of its pixels differ
// beyond it: 0.1 % is about 170 pixels here, fewer than a rectangle moved by
// two pixels or a word left out changes, and more than edge noise.
constexpr double kMaxDifferingShare = 0.001;

bool UpdatingGolden()
{
    const char* v = std::getenv("OVAK_UPDATE_GOLDEN");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

fs::path DataFile(const char* inName) { return fs::path(OVAK_TEST_DATA_DIR) / inName; }

std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 24 x 16 bitmap made here: four coloured quarters with a white dot in
// the middle, so that scaling and tiling show in the pixels.
VRefPtr<VPictureData> MakePNGPicture()
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 16);
    cairo_t* cr = cairo_create(image);
    const double colors[4][3] = {{0.9, 0.1, 0.1}, {0.1, 0.6, 0.1}, {0.1, 0.2, 0.9}, {0.95, 0.85, 0.1}};
    for (int q = 0; q < 4; ++q) {
        cairo_set_source_rgb(cr, colors[q][0], colors[q][1], colors[q][2]);
        cairo_rectangle(cr, (q % 2) * 12, (q / 2) * 8, 12, 8);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 10, 6, 4, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    VRefPtr<VPictureData> data;
    EXPECT_EQ(VPictureData::CreateFromImage(image, data), 0);
    cairo_surface_destroy(image);
    return data;
}

// A 40 x 30 vector drawing: a framed circle over a diagonal band.
VRefPtr<VPictureData> MakeSVGPicture()
{
    static const char kSVG[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\" viewBox=\"0 0 40 30\">"
        "<rect x=\"0\" y=\"0\" width=\"40\" height=\"30\" fill=\"#e0f0ff\"/>"
        "<path d=\"M0 30 L10 30 L40 0 L30 0 Z\" fill=\"#3070c0\"/>"
        "<circle cx=\"20\" cy=\"15\" r=\"10\" fill=\"#ffc040\" stroke=\"#603000\" stroke-width=\"2\"/>"
        "</svg>";
    VRefPtr<VPictureData> data;
    EXPECT_EQ(VPictureData::Create(reinterpret_cast<const uint8_t*>(kSVG), std::strlen(kSVG),
                                   VString("image/svg+xml"), data),
              0);
    return data;
}

VRefPtr<VFont> Font(VFontFace inFace, double inSize)
{
    return AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), inFace, inSize));
}

// Faults the comparison must catch, put into the scene on purpose.
struct Faults {
    double ovalShift = 0;          // the filled oval moved right by this much
    bool dropWord = false;         // one word of the bold label left out
    int fillColorChange = 0;       // added to the red of the filled rectangle
};

void DrawScene(VGraphicContext& gc, const VPictureData& inPNG, const VPictureData& inSVG, const Faults& inFaults = {})
{
    const VColor black(0, 0, 0);
    gc.SetFillColor(VColor(255, 255, 255));
    gc.FillRect({0, 0, double(kWidth), double(kHeight)});

    // Shapes, filled and framed.
    gc.SetFillColor(VColor(uint8_t(200 + inFaults.fillColorChange), 40, 40));
    gc.FillRect({10, 10, 60, 40});
    gc.SetLineColor(VColor(20, 20, 160));
    gc.SetLineWidth(3);
    gc.FrameRect({80, 10, 60, 40});
    gc.SetFillColor(VColor(40, 160, 80, 200));
    gc.FillRoundRect({150, 10, 60, 40}, 16, 12);
    gc.SetLineColor(black);
    gc.SetLineWidth(1);
    gc.FrameRoundRect({220, 10, 60, 40}, 20, 20);
    gc.SetFillColor(VColor(230, 150, 30));
    gc.FillOval({290 + inFaults.ovalShift, 10, 60, 40});
    gc.SetLineColor(VColor(120, 0, 120));
    gc.SetLineWidth(2);
    gc.FrameOval({360, 10, 60, 40});

    // Lines: widths, dashes, caps.
    gc.SetLineColor(black);
    for (int i = 0; i < 3; ++i) {
        gc.SetLineWidth(1 + 2 * i);
        gc.DrawLine({10, 64.5 + 10 * i}, {140, 64.5 + 10 * i});
    }
    gc.SaveContext();
    gc.SetLineColor(VColor(200, 0, 0));
    gc.SetLineWidth(2);
    gc.SetLineDashPattern(0, {8, 4});
    gc.DrawLine({150, 65}, {280, 65});
    gc.SetLineDashPattern(3, {2, 3, 6, 3});
    gc.SetLineCap(ELineCap::kRound);
    gc.SetLineWidth(3);
    gc.DrawLine({150, 80}, {280, 95});
    EXPECT_TRUE(gc.RestoreContext());

    // Gradients, linear in a rectangle and radial in an oval.
    VRefPtr<VGraphicPattern> linear = VGraphicPattern::CreateLinearGradient({290, 0}, {420, 0});
    linear->AddColorStop(0, VColor(255, 0, 0));
    linear->AddColorStop(0.5, VColor(255, 255, 0));
    linear->AddColorStop(1, VColor(0, 0, 255));
    gc.SetFillPattern(linear.Get());
    gc.FillRect({290, 60, 130, 20});
    VRefPtr<VGraphicPattern> radial = VGraphicPattern::CreateRadialGradient({445, 70}, 2, {445, 70}, 25);
    radial->AddColorStop(0, VColor(255, 255, 255));
    radial->AddColorStop(1, VColor(0, 100, 0));
    gc.SetFillPattern(radial.Get());
    gc.FillOval({430, 50, 30, 40});
    gc.SetFillPattern(nullptr);

    // A path: a five-pointed star filled even-odd (its centre stays empty),
    // and a framed curve.
    VGraphicPath star;
    star.MoveTo({40, 110});
    star.LineTo({58, 160});
    star.LineTo({12, 130});
    star.LineTo({68, 130});
    star.LineTo({22, 160});
    star.Close();
    gc.SetFillColor(VColor(90, 40, 160));
    gc.FillPath(star, EFillRule::kEvenOdd);
    VGraphicPath curve;
    curve.MoveTo({80, 160});
    curve.CurveTo({100, 100}, {130, 180}, {150, 110});
    gc.SetLineColor(VColor(0, 120, 160));
    gc.SetLineWidth(2);
    gc.FramePath(curve);

    // Clips: a rectangle, then a region of two rectangles inside a nested
    // rectangle.
    gc.SaveContext();
    gc.ClipRect({170, 110, 40, 30});
    gc.SetFillColor(VColor(250, 90, 90));
    gc.FillOval({160, 100, 70, 60});
    EXPECT_TRUE(gc.RestoreContext());
    gc.SaveContext();
    VRegion twoApart(VRect{220, 110, 20, 50});
    twoApart.Add(VRect{250, 110, 20, 50});
    gc.ClipRegion(twoApart);
    gc.SaveContext();
    gc.ClipRect({200, 120, 100, 30});
    gc.SetFillColor(VColor(60, 60, 200));
    gc.FillRect({200, 100, 100, 70});
    EXPECT_TRUE(gc.RestoreContext());
    EXPECT_TRUE(gc.RestoreContext());

    // Nested translate and scale.
    gc.SaveContext();
    gc.Translate(290, 100);
    gc.Scale(2, 1.5);
    gc.SetFillColor(VColor(0, 150, 150));
    gc.FillRoundRect({0, 0, 40, 30}, 8, 8);
    gc.SaveContext();
    gc.Translate(45, 5);
    gc.Scale(0.5, 0.5);
    gc.SetLineColor(black);
    gc.SetLineWidth(2);
    gc.FrameOval({0, 0, 40, 40});
    gc.FrameRect({10, 10, 20, 20});
    EXPECT_TRUE(gc.RestoreContext());
    EXPECT_TRUE(gc.RestoreContext());

    // Texts in the bundled family: sizes and faces with DrawText, and a
    // wrapped, centred text box.
    gc.SetTextColor(black);
    struct Label {
        VFontFace face;
        double size;
        const char* text;
        double y;
    } labels[] = {
        {kFontFaceNormal, 10, "Plain text at ten pixels", 190},
        {kFontFaceBold, 12, inFaults.dropWord ? "Bold at twelve" : "Bold text at twelve", 210},
        {kFontFaceItalic, 14, "Italic text at fourteen", 232},
        {kFontFaceUnderline, 12, "Underlined label", 252},
        {VFontFace(kFontFaceBold | kFontFaceItalic), 16, "Bold italic 16", 276},
    };
    for (const Label& l : labels) {
        VRefPtr<VFont> font = Font(l.face, l.size);
        gc.SetFont(font.Get());
        gc.DrawText(VString(l.text), {10, l.y});
    }
    VRefPtr<VFont> boxFont = Font(kFontFaceNormal, 11);
    gc.SetFont(boxFont.Get());
    gc.SetTextColor(VColor(30, 30, 120));
    gc.SetLineColor(VColor(160, 160, 160));
    gc.SetLineWidth(1);
    gc.FrameRect({200.5, 180.5, 120, 80});
    gc.DrawTextBox(VString("A text box wraps its words to the width of the box and centres each line; "
                           "what does not fit is clipped at the bottom edge of the box, as this line is."),
                   {200.5, 180.5, 120, 80}, AL_CENTER, true);

    // Pictures, each in two display modes.
    struct Picture {
        const VPictureData& data;
        int32_t mode;
        VRect dest;
    } pictures[] = {
        {inPNG, kPictureScaledToFit, {340, 180, 60, 50}},
        {inPNG, kPictureTiled, {410, 180, 60, 50}},
        {inSVG, kPictureProportionalCentered, {340, 240, 60, 80}},
        {inSVG, kPictureTruncatedCentered, {410, 240, 60, 80}},
    };
    for (const Picture& p : pictures) {
        VPictureDrawSettings settings;
        settings.fDisplayMode = p.mode;
        p.data.Draw(gc, p.dest, &settings);
        gc.SetLineColor(black);
        gc.SetLineWidth(1);
        gc.FrameRect(p.dest);
    }
    EXPECT_EQ(gc.GetStateDepth(), 0);
}

// An ARGB32 image owned here (read from a file, or copied from a context).
struct Image {
    cairo_surface_t* surface = nullptr;
    Image() = default;
    explicit Image(cairo_surface_t* inSurface) : surface(inSurface) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
    bool Valid() const
    {
        return surface != nullptr && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
               cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    uint32_t At(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
};

// A PNG file read into an ARGB32 image (cairo reads an opaque file as RGB24,
// whose unused byte is not to be compared); an invalid image when it does
// not read.
cairo_surface_t* ReadPNG(const fs::path& inPath)
{
    cairo_surface_t* read = cairo_image_surface_create_from_png(inPath.c_str());
    if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS)
        return read;
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(read),
                                                       cairo_image_surface_get_height(read));
    cairo_t* cr = cairo_create(argb);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, read, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(read);
    cairo_surface_flush(argb);
    return argb;
}

int ChannelDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        most = std::max(most, d);
    }
    return most;
}

// Compares within the tolerance. Returns the number of pixels beyond it
// (all of them when the sizes differ) and, when asked, paints the
// difference: those pixels red over a faded copy of the expected image.
long CountDiffering(const Image& inExpected, const Image& inActual, cairo_surface_t* outDiff = nullptr)
{
    if (inExpected.Width() != inActual.Width() || inExpected.Height() != inActual.Height())
        return long(inActual.Width()) * inActual.Height();
    cairo_surface_flush(inExpected.surface);
    cairo_surface_flush(inActual.surface);
    unsigned char* diffData = outDiff != nullptr ? cairo_image_surface_get_data(outDiff) : nullptr;
    const int diffStride = outDiff != nullptr ? cairo_image_surface_get_stride(outDiff) : 0;
    long differing = 0;
    for (int y = 0; y < inActual.Height(); ++y) {
        for (int x = 0; x < inActual.Width(); ++x) {
            const uint32_t e = inExpected.At(x, y), a = inActual.At(x, y);
            const bool beyond = ChannelDifference(e, a) > kChannelTolerance;
            differing += beyond ? 1 : 0;
            if (diffData != nullptr) {
                uint32_t grey = 0xFF000000u;
                if (beyond) {
                    grey |= 0xFF0000u;
                } else {
                    // A light grey of the expected pixel's brightness.
                    const uint32_t lum = (((e >> 16) & 0xFF) + ((e >> 8) & 0xFF) + (e & 0xFF)) / 3;
                    const uint32_t faded = 192 + lum / 4;
                    grey |= (faded << 16) | (faded << 8) | faded;
                }
                reinterpret_cast<uint32_t*>(diffData + y * diffStride)[x] = grey;
            }
        }
    }
    if (outDiff != nullptr)
        cairo_surface_mark_dirty(outDiff);
    return differing;
}

long MaxDiffering() { return long(kMaxDifferingShare * kWidth * kHeight); }

class GoldenScene : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VFontMgr::IsConfigured()) << VFontMgr::GetConfigurationError().ToStdString();
        fPNG = MakePNGPicture();
        fSVG = MakeSVGPicture();
        ASSERT_TRUE(fPNG);
        ASSERT_TRUE(fSVG);
    }

    // The scene drawn into a new image, copied out as a file would hold it.
    void Render(VImageGraphicContext& ioContext, const Faults& inFaults = {})
    {
        ASSERT_TRUE(ioContext.IsValid());
        DrawScene(ioContext, *fPNG, *fSVG, inFaults);
        cairo_surface_flush(ioContext.GetSurface());
    }

    VRefPtr<VPictureData> fPNG;
    VRefPtr<VPictureData> fSVG;
};

TEST_F(GoldenScene, RecordingLogMatchesGolden)
{
    VRecordingGraphicContext gc;
    DrawScene(gc, *fPNG, *fSVG);
    const fs::path golden = DataFile("scene.log");
    if (UpdatingGolden()) {
        std::ofstream(golden, std::ios::binary) << gc.GetLog();
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing: run with OVAK_UPDATE_GOLDEN=1 to make it";
    EXPECT_EQ(gc.GetLog(), ReadFile(golden));
}

TEST_F(GoldenScene, ImageMatchesGoldenPNG)
{
    VImageGraphicContext gc(kWidth, kHeight);
    Render(gc);
    const fs::path golden = DataFile("scene.png");
    if (UpdatingGolden()) {
        ASSERT_TRUE(gc.SaveAsPNG(golden));
    }
    Image expected(ReadPNG(golden));
    ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    // The saved file is what is compared, so that saving is checked too.
    const std::string tag = std::to_string(::getpid());
    const fs::path actualPath = fs::path(testing::TempDir()) / ("scene-actual-" + tag + ".png");
    ASSERT_TRUE(gc.SaveAsPNG(actualPath));
    Image actual(ReadPNG(actualPath));
    ASSERT_TRUE(actual.Valid());

    Image diff(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight));
    const long differing = CountDiffering(expected, actual, diff.surface);
    if (differing > MaxDiffering()) {
        const fs::path diffPath = fs::path(testing::TempDir()) / ("scene-diff-" + tag + ".png");
        cairo_surface_write_to_png(diff.surface, diffPath.c_str());
        ADD_FAILURE() << differing << " pixels differ by more than " << kChannelTolerance << " (at most "
                      << MaxDiffering() << " may): the image drawn is " << actualPath
                      << ", the differences (red) are in " << diffPath;
    } else {
        fs::remove(actualPath);
    }
}

// Drawn twice, the scene gives the same pixels and the same log: the golden
// files, once made, stay what a next run makes.
TEST_F(GoldenScene, DrawingIsStable)
{
    VImageGraphicContext first(kWidth, kHeight), second(kWidth, kHeight);
    Render(first);
    Render(second);
    const size_t bytes = size_t(cairo_image_surface_get_stride(first.GetSurface())) * kHeight;
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(first.GetSurface()),
                          cairo_image_surface_get_data(second.GetSurface()), bytes),
              0);
    VRecordingGraphicContext a, b;
    DrawScene(a, *fPNG, *fSVG);
    DrawScene(b, *fPNG, *fSVG);
    EXPECT_EQ(a.GetLog(), b.GetLog());
}

// The tolerance lets noise through but not a real fault: each fault below,
// small as it is, makes more pixels differ than the comparison allows,
// while the same scene drawn again differs in none.
TEST_F(GoldenScene, ComparisonCatchesSmallFaults)
{
    VImageGraphicContext reference(kWidth, kHeight);
    Render(reference);
    Image expected(cairo_surface_reference(reference.GetSurface()));
    struct Case {
        const char* what;
        Faults faults;
    } cases[] = {
        {"an oval moved by two pixels", {2, false, 0}},
        {"a word left out of a label", {0, true, 0}},
        {"a fill colour off by ten units", {0, false, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VImageGraphicContext faulty(kWidth, kHeight);
        Render(faulty, c.faults);
        Image actual(cairo_surface_reference(faulty.GetSurface()));
        EXPECT_GT(CountDiffering(expected, actual), MaxDiffering());
    }
    VImageGraphicContext again(kWidth, kHeight);
    Render(again);
    Image same(cairo_surface_reference(again.GetSurface()));
    EXPECT_EQ(CountDiffering(expected, same), 0);
}

}  // namespace
}  // namespace ovak
