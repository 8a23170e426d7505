// The standard line patterns, the native context hand-out, the font
// scaling answer of the contexts, and the value-bag form of colours.
#include <gtest/gtest.h>

#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {
namespace {

TEST(StdLinePatterns, NumbersGiveSolidOrDottedLines)
{
    VRecordingGraphicContext gc;
    struct Case {
        int32_t pattern;
        bool known;
        std::vector<double> dashes;
    } cases[] = {{1003, true, {1, 1}}, {1000, true, {}}, {1004, true, {1, 1}},
                 {15, true, {1, 1}},   {1001, false, {1, 1}} /* unchanged */, {-1, false, {1, 1}}};
    for (const Case& c : cases) {
        EXPECT_EQ(gc.SetLineStdPattern(c.pattern), c.known) << c.pattern;
        EXPECT_EQ(gc.GetLineDashPattern(), c.dashes) << c.pattern;
    }
    gc.FrameRect({0, 0, 10, 10});
    EXPECT_NE(gc.GetLines().back().find("dash=1,1@0"), std::string::npos) << gc.GetLines().back();
}

TEST(NativeContexts, CairoContextsHandOutTheirs)
{
    VImageGraphicContext image(10, 10);
    ASSERT_TRUE(image.IsValid());
    void* native = image.BeginNativeContext();
    EXPECT_EQ(native, image.GetCairo());
    image.EndNativeContext(native);
    VRecordingGraphicContext log;
    EXPECT_EQ(log.BeginNativeContext(), nullptr);
    EXPECT_FALSE(image.IsFontScaledByContext());
    EXPECT_FALSE(log.IsFontScaledByContext());
}

TEST(ColorBag, RoundTripAndBrokenAttributes)
{
    for (const VColor& c : {VColor(1, 2, 3), VColor(0xAB, 0xCD, 0xEF, 0x10), VColor(0, 0, 0, 0)}) {
        VValueBag bag;
        VString kind;
        ASSERT_EQ(c.SaveToBag(bag, kind), VE_OK);
        EXPECT_EQ(kind, VString("color"));
        VColor read(9, 9, 9);
        ASSERT_EQ(read.LoadFromBag(bag), VE_OK);
        EXPECT_EQ(read, c);
    }
    VValueBag opaque;
    ASSERT_TRUE(opaque.SetString(VValueBag::StKey("color"), VString("#ff8000")));
    VColor read;
    ASSERT_EQ(read.LoadFromBag(opaque), VE_OK);
    EXPECT_EQ(read, VColor(255, 128, 0, 255));
    for (const char* broken : {"", "#", "#12345", "#1234567", "ff8000", "#ff80zz", "#ff8000ff00"}) {
        VValueBag bag;
        ASSERT_TRUE(bag.SetString(VValueBag::StKey("color"), VString(broken)));
        VColor kept(7, 7, 7);
        EXPECT_EQ(kept.LoadFromBag(bag), VE_INVALID_PARAMETER) << broken;
        EXPECT_EQ(kept, VColor(7, 7, 7)) << broken;
    }
}

}  // namespace
}  // namespace ovak

// Fill pattern 0 is plain, 2 a checkerboard of the fill colour on the
// device's pixels whatever the transform; the state keeps it, the log names
// it, and other numbers are refused.
TEST(StdFillPatterns, PlainAndGreyCheckerboard)
{
    ovak::VImageGraphicContext gc(8, 8);
    gc.SetFillColor(ovak::VColor(0, 0, 255));
    EXPECT_TRUE(gc.SetFillStdPattern(ovak::VGraphicContext::kFillStdPatternGray));
    gc.SaveContext();
    gc.Translate(1, 0);   // the checkerboard stays on the device's pixels
    gc.FillRect(ovak::VRect{-1, 0, 8, 8});
    EXPECT_TRUE(gc.RestoreContext());
    int painted = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = gc.GetPixel(x, y).GetAlpha() == 255;
            EXPECT_EQ(on, (x + y) % 2 == 0) << x << "," << y;
            painted += on ? 1 : 0;
        }
    EXPECT_EQ(painted, 32);
    EXPECT_TRUE(gc.SetFillStdPattern(ovak::VGraphicContext::kFillStdPatternPlain));
    gc.FillRect(ovak::VRect{0, 0, 8, 8});
    EXPECT_EQ(gc.GetPixel(1, 0), ovak::VColor(0, 0, 255));
    EXPECT_FALSE(gc.SetFillStdPattern(1));
    EXPECT_EQ(gc.GetFillStdPattern(), ovak::VGraphicContext::kFillStdPatternPlain);

    ovak::VRecordingGraphicContext recorder;
    EXPECT_TRUE(recorder.SetFillStdPattern(2));
    EXPECT_NE(recorder.GetLog().find("fill-std-pattern 2"), std::string::npos);
}

// Fill pattern 3 is a lighter grey: one pixel in four, every fourth pixel of
// a row with the next row's shifted by two, on the device's pixels.
TEST(StdFillPatterns, LightGreyPaintsOnePixelInFour)
{
    ovak::VImageGraphicContext gc(8, 8);
    gc.SetFillColor(ovak::VColor(200, 0, 0));
    EXPECT_TRUE(gc.SetFillStdPattern(ovak::VGraphicContext::kFillStdPatternLightGray));
    EXPECT_EQ(gc.GetFillStdPattern(), 3);
    gc.SaveContext();
    gc.Translate(3, 1);   // the pattern stays on the device's pixels
    gc.FillRect(ovak::VRect{-3, -1, 8, 8});
    EXPECT_TRUE(gc.RestoreContext());
    int painted = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = gc.GetPixel(x, y).GetAlpha() == 255;
            EXPECT_EQ(on, x % 4 == (y % 2) * 2) << x << "," << y;
            if (on) {
                EXPECT_EQ(gc.GetPixel(x, y), ovak::VColor(200, 0, 0));
            }
            painted += on ? 1 : 0;
        }
    EXPECT_EQ(painted, 16);
    EXPECT_FALSE(gc.SetFillStdPattern(4));
    EXPECT_EQ(gc.GetFillStdPattern(), 3);
}

// Multiply darkens what is under a shape, screen lightens it; the state
// keeps the mode until it is restored.
TEST(BlendModes, MultiplyDarkensScreenLightens)
{
    ovak::VImageGraphicContext gc(3, 1);
    gc.SetFillColor(ovak::VColor(128, 128, 128));
    gc.FillRect(ovak::VRect{0, 0, 3, 1});
    gc.SetFillColor(ovak::VColor(128, 255, 0));
    gc.SaveContext();
    gc.SetBlendMode(ovak::EBlendMode::kMultiply);
    gc.FillRect(ovak::VRect{0, 0, 1, 1});
    gc.SetBlendMode(ovak::EBlendMode::kScreen);
    gc.FillRect(ovak::VRect{1, 0, 1, 1});
    EXPECT_TRUE(gc.RestoreContext());
    EXPECT_EQ(gc.GetBlendMode(), ovak::EBlendMode::kNormal);
    gc.FillRect(ovak::VRect{2, 0, 1, 1});
    const ovak::VColor multiplied = gc.GetPixel(0, 0), screened = gc.GetPixel(1, 0), plain = gc.GetPixel(2, 0);
    EXPECT_NEAR(multiplied.GetRed(), 64, 1);      // 0.5 x 0.5
    EXPECT_NEAR(multiplied.GetGreen(), 128, 1);   // 0.5 x 1
    EXPECT_NEAR(multiplied.GetBlue(), 0, 1);
    EXPECT_NEAR(screened.GetRed(), 192, 1);   // 1 - 0.5 x 0.5
    EXPECT_NEAR(screened.GetGreen(), 255, 1);
    EXPECT_NEAR(screened.GetBlue(), 128, 1);
    EXPECT_EQ(plain, ovak::VColor(128, 255, 0));

    ovak::VRecordingGraphicContext recorder;
    recorder.SetBlendMode(ovak::EBlendMode::kScreen);
    EXPECT_NE(recorder.GetLog().find("blend-mode screen"), std::string::npos);
}
