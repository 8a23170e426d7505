// Line style, patterns and state scopes: dashes and gradients probed on
// pixels, anti-aliasing on and off, patterns and dashes in the recording
// log, the computing context's bounds, and the scope helpers putting the
// clip, anti-aliasing and use of a context back.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/VComputingGraphicContext.h"
#include "platform/graphics/VGraphicContextScopes.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {
namespace {

const VColor kStyleRed(255, 0, 0);
const VColor kStyleBlue(0, 0, 255);
const VColor kBlack(0, 0, 0);
const VColor kStyleTransparent(0, 0, 0, 0);

TEST(LineStyle, DashesLeaveGapsAndClearingGivesSolidLines)
{
    VImageGraphicContext gc(60, 20);
    gc.SetLineColor(kBlack);
    gc.SetLineWidth(2);
    gc.SetLineDashPattern(0, {10, 5});
    gc.DrawLine({0, 5}, {60, 5});
    // Dashes 0-10, 15-25, 30-40; gaps 10-15, 25-30.
    EXPECT_EQ(gc.GetPixel(5, 5), kBlack);
    EXPECT_EQ(gc.GetPixel(12, 5), kStyleTransparent);
    EXPECT_EQ(gc.GetPixel(20, 5), kBlack);
    EXPECT_EQ(gc.GetPixel(27, 5), kStyleTransparent);

    // An offset moves the pattern along the line.
    gc.SetLineDashPattern(5, {10, 5});
    gc.DrawLine({0, 10}, {60, 10});
    EXPECT_EQ(gc.GetPixel(2, 10), kBlack);
    EXPECT_EQ(gc.GetPixel(7, 10), kStyleTransparent);

    gc.ClearLineDashPattern(0);
    EXPECT_TRUE(gc.GetLineDashPattern().empty());
    gc.DrawLine({0, 15}, {60, 15});
    for (int x : {5, 12, 27, 50})
        EXPECT_EQ(gc.GetPixel(x, 15), kBlack) << x;

    // Lengths that cannot make a pattern give solid lines.
    struct Case {
        std::vector<double> lengths;
        double offset;
    } invalid[] = {{{}, 0}, {{0, 0}, 0}, {{4, -1}, 0}, {{4, NAN}, 0}, {{4, 2}, INFINITY}};
    for (const Case& c : invalid) {
        gc.SetLineDashPattern(1, {3, 3});
        gc.SetLineDashPattern(c.offset, c.lengths);
        EXPECT_TRUE(gc.GetLineDashPattern().empty());
        EXPECT_EQ(gc.GetLineDashOffset(), 0);
    }
}

TEST(LineStyle, SquareCapsReachBeyondTheEndsAndButtCapsDoNot)
{
    VImageGraphicContext gc(40, 20);
    gc.SetLineColor(kBlack);
    gc.SetLineWidth(4);
    gc.DrawLine({10, 5}, {30, 5});
    EXPECT_EQ(gc.GetPixel(9, 5), kStyleTransparent);
    gc.SetLineCap(ELineCap::kSquare);
    gc.DrawLine({10, 15}, {30, 15});
    EXPECT_EQ(gc.GetPixel(9, 15), kBlack);
    EXPECT_EQ(gc.GetPixel(31, 15), kBlack);
}

TEST(Patterns, LinearAndRadialGradientsRunThroughTheirStops)
{
    VImageGraphicContext gc(100, 60);
    VRefPtr<VGraphicPattern> linear = VGraphicPattern::CreateLinearGradient({0, 0}, {100, 0});
    linear->AddColorStop(0, kStyleRed);
    linear->AddColorStop(1, kStyleBlue);
    gc.SetFillPattern(linear.Get());
    gc.FillRect({0, 0, 100, 20});
    const VColor left = gc.GetPixel(0, 10), middle = gc.GetPixel(50, 10), right = gc.GetPixel(99, 10);
    EXPECT_GT(left.GetRed(), 250);
    EXPECT_LT(left.GetBlue(), 5);
    EXPECT_NEAR(middle.GetRed(), 128, 3);
    EXPECT_NEAR(middle.GetBlue(), 128, 3);
    EXPECT_GT(right.GetBlue(), 250);

    // A radial gradient with a sharp edge at half its radius; beyond its
    // outer circle the last colour goes on.
    VRefPtr<VGraphicPattern> radial = VGraphicPattern::CreateRadialGradient({50, 40}, 0, {50, 40}, 20);
    radial->AddColorStop(0, kStyleRed);
    radial->AddColorStop(0.5, kStyleRed);
    radial->AddColorStop(0.5, kStyleBlue);
    radial->AddColorStop(1, kStyleBlue);
    gc.SetFillPattern(radial.Get());
    gc.FillRect({0, 20, 100, 40});
    EXPECT_EQ(gc.GetPixel(50, 40), kStyleRed);
    EXPECT_EQ(gc.GetPixel(50 + 5, 40), kStyleRed);
    EXPECT_EQ(gc.GetPixel(50 + 15, 40), kStyleBlue);
    EXPECT_EQ(gc.GetPixel(95, 55), kStyleBlue);

    // A colour replaces the pattern; a pattern as the line source strokes.
    gc.SetFillColor(kBlack);
    EXPECT_EQ(gc.GetFillPattern(), nullptr);
    gc.FillRect({0, 0, 4, 4});
    EXPECT_EQ(gc.GetPixel(1, 1), kBlack);
    gc.SetLinePattern(linear.Get());
    gc.SetLineWidth(4);
    gc.DrawLine({90, 2}, {99, 2});
    EXPECT_GT(gc.GetPixel(95, 2).GetBlue(), 200);
}

TEST(Patterns, TheLogNamesPatternsDashesCapsAndJoinsInDeviceSpace)
{
    VRecordingGraphicContext gc;
    VRefPtr<VGraphicPattern> radial = VGraphicPattern::CreateRadialGradient({0, 0}, -5, {10, 0}, 8);
    radial->AddColorStop(-1, kStyleRed);
    radial->AddColorStop(2, kStyleBlue);
    gc.Translate(10, 20);
    gc.SetFillPattern(radial.Get());
    gc.FillRect({0, 0, 4, 4});
    gc.SetLineDashPattern(1, {4, 2});
    gc.SetLineJoin(ELineJoin::kBevel);
    gc.DisableAntialiasing();
    gc.FrameRect({0, 0, 4, 4});
    const std::vector<std::string> expected = {
        "transform scale=1,1 translate=10,20 clip=none depth=0",
        "fill-pattern radial clip=none depth=0",
        "fill-rect 10,20,4,4 pattern=radial(10,20r0>20,20r8;0:#FF0000FF,1:#0000FFFF) clip=none depth=0",
        "line-dash 4,2@1 clip=none depth=0",
        "line-join bevel clip=none depth=0",
        "antialias off clip=none depth=0",
        "frame-rect 10,20,4,4 color=#000000FF width=1 dash=4,2@1 join=bevel aa=off clip=none depth=0",
    };
    EXPECT_EQ(gc.GetLines(), expected);
}

TEST(Antialiasing, OffGivesHardEdgesOnGivesBlendedOnes)
{
    VImageGraphicContext gc(40, 20);
    gc.SetFillColor(kBlack);
    EXPECT_TRUE(gc.IsAntialiasingEnabled());
    gc.FillRect({0.5, 0, 10, 10});
    EXPECT_EQ(gc.GetPixel(0, 5).GetAlpha(), 128);
    gc.DisableAntialiasing();
    gc.FillRect({20.5, 0, 10, 10});
    const uint8_t edge = gc.GetPixel(20, 5).GetAlpha();
    EXPECT_TRUE(edge == 0 || edge == 255) << int(edge);
}

TEST(ComputingContext, KeepsTheBoundsOfWhatWouldBeDrawnCutToTheClip)
{
    VComputingGraphicContext gc;
    EXPECT_EQ(gc.GetBounds(), VRect{});
    gc.FillRect({10, 10, 20, 20});
    EXPECT_EQ(gc.GetBounds(), (VRect{10, 10, 20, 20}));
    // A frame reaches half its line width beyond the outline.
    gc.SetLineWidth(4);
    gc.FrameOval({40, 10, 10, 10});
    EXPECT_EQ(gc.GetBounds(), (VRect{10, 8, 42, 22}));
    // A horizontal line has the height of its width; under a scale, the
    // width scales too.
    gc.ResetBounds();
    gc.Scale(2, 2);
    gc.SetLineWidth(1);
    gc.DrawLine({0, 50}, {10, 50});
    EXPECT_EQ(gc.GetBounds(), (VRect{-1, 99, 22, 2}));
    // Images by their destination, paths by their tight bounds; what the
    // clip hides is not counted.
    gc.SetTransform({});
    gc.ResetBounds();
    gc.ClipRect({0, 0, 100, 100});
    gc.DrawSurface(reinterpret_cast<_cairo_surface*>(&gc), {0, 0, 1, 1}, {90, 90, 40, 40});
    EXPECT_EQ(gc.GetBounds(), (VRect{90, 90, 10, 10}));
    gc.FillRect({200, 200, 5, 5});
    EXPECT_EQ(gc.GetTouchCount(), 1);
    VGraphicPath oval;
    oval.AddOval({0, 0, 10, 20});
    gc.FillPath(oval);
    const VRect b = gc.GetBounds();
    EXPECT_NEAR(b.x, 0, 1e-9);
    EXPECT_NEAR(b.GetBottom(), 100, 1e-9);
    // A frame of zero width touches nothing.
    gc.ResetBounds();
    gc.SetLineWidth(0);
    gc.FrameRect({1, 1, 5, 5});
    gc.DrawLine({1, 1}, {5, 5});
    EXPECT_EQ(gc.GetTouchCount(), 0);
}

TEST(Scopes, PutClipAntialiasingAndUseBack)
{
    VImageGraphicContext* gc = new VImageGraphicContext(40, 40);
    gc->SetFillColor(kStyleRed);
    {
        StSetClipping clipping(gc);
        EXPECT_EQ(gc->GetRefCount(), 2);
        gc->ClipRect({0, 0, 10, 10});
        // Settings made inside the scope stay after it; only the clip goes.
        gc->SetFillColor(kStyleBlue);
        gc->Translate(1, 1);
        gc->SetTextColor(kStyleRed);
        gc->FillRect({0, 0, 40, 40});
    }
    EXPECT_EQ(gc->GetTextColor(), kStyleRed);
    EXPECT_EQ(gc->GetRefCount(), 1);
    EXPECT_FALSE(gc->GetClip().has_value());
    EXPECT_EQ(gc->GetFillColor(), kStyleBlue);
    EXPECT_EQ(gc->GetTransform(), VAffineTransform::MakeTranslation(1, 1));
    EXPECT_EQ(gc->GetStateDepth(), 0);
    EXPECT_EQ(gc->GetPixel(5, 5), kStyleBlue);
    EXPECT_EQ(gc->GetPixel(20, 20), kStyleTransparent);
    gc->FillRect({20, 20, 5, 5});
    EXPECT_EQ(gc->GetPixel(22, 22), kStyleBlue);   // the clip is gone from the drawing too

    {
        StSetAntiAliasing off(gc, false);
        EXPECT_EQ(gc->GetRefCount(), 2);
        EXPECT_FALSE(gc->IsAntialiasingEnabled());
        {
            StSetAntiAliasing_NoRetain on(gc, true);
            EXPECT_EQ(gc->GetRefCount(), 2);
            EXPECT_TRUE(gc->IsAntialiasingEnabled());
        }
        EXPECT_FALSE(gc->IsAntialiasingEnabled());
    }
    EXPECT_TRUE(gc->IsAntialiasingEnabled());
    EXPECT_EQ(gc->GetRefCount(), 1);

    {
        StUseContext use(gc);
        EXPECT_EQ(use.GetGraphicContext(), gc);
        EXPECT_EQ(gc->GetContextUseCount(), 1);
        StUseContext nested(gc);
        EXPECT_EQ(gc->GetContextUseCount(), 2);
    }
    EXPECT_EQ(gc->GetContextUseCount(), 0);
    gc->EndContextUse();   // unbalanced: nothing
    EXPECT_EQ(gc->GetContextUseCount(), 0);
    EXPECT_EQ(gc->GetRefCount(), 1);

    // Null contexts: nothing happens.
    StSetClipping noClip(nullptr);
    StSetAntiAliasing noAa(nullptr, false);
    StUseContext noUse(nullptr);
    EXPECT_EQ(noUse.GetGraphicContext(), nullptr);
    EXPECT_FALSE(gc->RestoreClipping());
    gc->Release();
}

}  // namespace
}  // namespace ovak
