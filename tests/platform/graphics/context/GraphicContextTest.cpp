// One small scene drawn into the recording context and the image context:
// the log against a golden text, and the image saved as PNG, read back with
// cairo, and probed where the scene paints, clips and leaves alone.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {
namespace {

const VColor kRed(255, 0, 0);
const VColor kGreen(0, 160, 0);
const VColor kBlue(0, 0, 255);
const VColor kBlack(0, 0, 0);
const VColor kTransparent(0, 0, 0, 0);

// 100 x 80 points: a red fill clipped to a rectangle, a blue oval and a
// framed round rectangle under a translate and scale, a green fill clipped
// to a region of two apart rectangles, a line along the bottom row; the top
// left corner is never painted.
void DrawScene(VGraphicContext& gc)
{
    gc.SaveContext();
    gc.ClipRect({10, 10, 40, 30});
    gc.SetFillColor(kRed);
    gc.FillRect({0, 0, 100, 80});
    EXPECT_TRUE(gc.RestoreContext());

    gc.SaveContext();
    gc.Translate(50, 40);
    gc.Scale(2, 2);
    gc.SetFillColor(kBlue);
    gc.FillOval({0, 0, 10, 10});
    gc.SetLineColor(kBlack);
    gc.SetLineWidth(1);
    gc.FrameRoundRect({-20, -15, 15, 10}, 4, 4);
    EXPECT_TRUE(gc.RestoreContext());

    gc.SaveContext();
    VRegion twoApart(VRect{60, 5, 10, 10});
    twoApart.Add(VRect{80, 5, 10, 10});
    gc.ClipRegion(twoApart);
    gc.SaveContext();
    gc.ClipRect({0, 0, 100, 12});
    gc.SetFillColor(kGreen);
    gc.FillRect({55, 0, 40, 20});
    EXPECT_TRUE(gc.RestoreContext());
    EXPECT_TRUE(gc.RestoreContext());

    gc.SetLineColor(kBlack);
    gc.SetLineWidth(1);
    gc.DrawLine({0, 79.5}, {100, 79.5});
    EXPECT_EQ(gc.GetStateDepth(), 0);
}

std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A pixel of a cairo ARGB32 surface read back from a file, un-premultiplied.
VColor PixelOf(cairo_surface_t* inSurface, int inX, int inY)
{
    cairo_surface_flush(inSurface);
    const unsigned char* row = cairo_image_surface_get_data(inSurface) + inY * cairo_image_surface_get_stride(inSurface);
    uint32_t p = reinterpret_cast<const uint32_t*>(row)[inX];
    uint32_t a = p >> 24;
    auto c = [a](uint32_t v) { return uint8_t(a == 0 ? 0 : (v * 255 + a / 2) / a); };
    return VColor(c((p >> 16) & 0xFF), c((p >> 8) & 0xFF), c(p & 0xFF), uint8_t(a));
}

TEST(GraphicContext, RecordingLogMatchesGolden)
{
    VRecordingGraphicContext gc;
    DrawScene(gc);
    const std::filesystem::path golden = std::filesystem::path(OVAK_TEST_DATA_DIR) / "scene.log";
    EXPECT_EQ(gc.GetLog(), ReadFile(golden));
}

TEST(GraphicContext, ImageSavedAsPngHoldsTheScene)
{
    VImageGraphicContext gc(100, 80);
    ASSERT_TRUE(gc.IsValid());
    DrawScene(gc);
    const std::filesystem::path png =
        std::filesystem::path(testing::TempDir()) / ("scene-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(gc.SaveAsPNG(png));

    cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 100);
    EXPECT_EQ(cairo_image_surface_get_height(read), 80);
    struct Probe {
        int x, y;
        VColor color;
        const char* what;
    } probes[] = {
        {5, 5, kTransparent, "never painted"},
        {20, 20, kRed, "inside the clip rectangle"},
        {49, 39, kRed, "last pixel of the clip rectangle"},
        {55, 20, kTransparent, "red fill outside its clip"},
        {60, 50, kBlue, "centre of the scaled oval"},
        {51, 41, kTransparent, "corner of the oval's box"},
        {30, 20, kRed, "inside the round rectangle, red under it"},
        {65, 8, kGreen, "first rectangle of the region"},
        {85, 8, kGreen, "second rectangle of the region"},
        {75, 8, kTransparent, "between the region's rectangles"},
        {65, 13, kTransparent, "in the region, outside the nested clip"},
        {0, 79, kBlack, "the line along the bottom"},
        {99, 79, kBlack, "the line's end"},
        {50, 78, kTransparent, "above the line"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(PixelOf(read, p.x, p.y), p.color) << p.x << "," << p.y;
        EXPECT_EQ(gc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
    }
    // The frame of the round rectangle: its top edge in device space runs
    // along y = 10 from x = 10 to 40, two points wide under the scale.
    EXPECT_EQ(PixelOf(read, 25, 10), kBlack);
    EXPECT_EQ(PixelOf(read, 25, 9), kBlack);
    // Its corner is round (an oval of 8 device points): the pixel where a
    // square frame would cross is left alone.
    EXPECT_EQ(PixelOf(read, 9, 9), kTransparent);
    cairo_surface_destroy(read);
    std::filesystem::remove(png);
}

TEST(GraphicContext, RestoreGivesBackTheStateAndRefusesWhenNothingIsSaved)
{
    VRecordingGraphicContext gc;
    EXPECT_FALSE(gc.RestoreContext());
    gc.SetFillColor(kRed);
    gc.SaveContext();
    gc.ClipRect({0, 0, 10, 10});
    gc.Translate(5, 5);
    gc.SetFillColor(kBlue);
    gc.SetLineWidth(-3);
    EXPECT_EQ(gc.GetLineWidth(), 0);
    ASSERT_TRUE(gc.GetClip().has_value());
    EXPECT_TRUE(gc.RestoreContext());
    EXPECT_FALSE(gc.GetClip().has_value());
    EXPECT_EQ(gc.GetTransform(), VAffineTransform{});
    EXPECT_EQ(gc.GetFillColor(), kRed);
    EXPECT_EQ(gc.GetLineWidth(), 1);
    EXPECT_FALSE(gc.RestoreContext());

    VImageGraphicContext image(4, 4);
    EXPECT_FALSE(image.RestoreContext());
    VImageGraphicContext invalid(0, 10);
    EXPECT_FALSE(invalid.IsValid());
    invalid.FillRect({0, 0, 4, 4});
    EXPECT_FALSE(invalid.SaveAsPNG(std::filesystem::path(testing::TempDir()) / "never.png"));
}

// An image drawn onto another context: the source part lands scaled in
// the destination, nothing outside it is touched; the log names both
// rectangles in device space.
TEST(GraphicContext, DrawsASurfaceScaledIntoItsDestination)
{
    VImageGraphicContext source(2, 2);
    ASSERT_TRUE(source.IsValid());
    source.SetFillColor(kRed);
    source.FillRect({0, 0, 1, 2});
    source.SetFillColor(kBlue);
    source.FillRect({1, 0, 1, 2});

    VImageGraphicContext target(40, 20);
    target.Translate(10, 0);
    target.DrawSurface(source.GetSurface(), {1, 0, 1, 2}, {0, 0, 20, 20});
    EXPECT_EQ(target.GetPixel(15, 10), kBlue);
    EXPECT_EQ(target.GetPixel(5, 10), kTransparent);
    EXPECT_EQ(target.GetPixel(35, 10), kTransparent);
    target.DrawSurface(nullptr, {0, 0, 1, 1}, {0, 0, 5, 5});
    target.DrawSurface(source.GetSurface(), {0, 0, 0, 1}, {0, 0, 5, 5});
    EXPECT_EQ(target.GetPixel(12, 2), kBlue);

    VRecordingGraphicContext log;
    log.Translate(10, 0);
    log.DrawSurface(source.GetSurface(), {1, 0, 1, 2}, {0, 0, 20, 20}, 3);
    log.DrawSurface(nullptr, {0, 0, 1, 1}, {0, 0, 5, 5});
    ASSERT_EQ(log.GetLines().size(), 2u);
    EXPECT_EQ(log.GetLines()[1], "image src=1,0,1,2 dst=10,0,20,20 alpha=1 clip=none depth=0");
}

}  // namespace
}  // namespace ovak
