// Paths and general transforms: a path scene drawn into the recording
// context against a golden log and into an image probed on its pixels
// (fill rules, arcs, clips under a rotation), path bounds, and the
// product and inverse of affine transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {
namespace {

const VColor kRed(255, 0, 0);
const VColor kBlue(0, 0, 255);
const VColor kBlack(0, 0, 0);
const VColor kTransparent(0, 0, 0, 0);

std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two nested squares as one path (the inner one turned the same way): the
// even-odd rule leaves a hole, the winding rule does not.
VGraphicPath NestedSquares(double inX)
{
    VGraphicPath path;
    path.AddRect({inX, 10, 30, 30});
    path.AddRect({inX + 10, 20, 10, 10});
    return path;
}

// 120 x 100 points: nested squares filled with each rule, a framed arc
// with a wide round-capped line, a rectangle turned a quarter turn about
// its centre, and a fill clipped to a path under a 45 degree rotation.
void DrawPathScene(VGraphicContext& gc)
{
    gc.SetFillColor(kRed);
    gc.FillPath(NestedSquares(0), EFillRule::kEvenOdd);
    gc.FillPath(NestedSquares(40), EFillRule::kWinding);

    VGraphicPath arc;
    arc.AddArc({100, 25}, 10, 10, 180, 360);
    gc.SetLineColor(kBlack);
    gc.SetLineWidth(2);
    gc.SetLineCap(ELineCap::kRound);
    gc.FramePath(arc);
    gc.SetLineCap(ELineCap::kButt);

    gc.SaveContext();
    gc.Translate(20, 70);
    gc.Rotate(90);
    gc.SetFillColor(kBlue);
    gc.FillRect({-10, -5, 20, 10});
    EXPECT_TRUE(gc.RestoreContext());

    gc.SaveContext();
    gc.Translate(80, 70);
    gc.Rotate(45);
    VGraphicPath diamond;
    diamond.AddRect({-10, -10, 20, 20});
    gc.ClipPath(diamond);
    gc.SetFillColor(kBlue);
    gc.FillRect({-30, -30, 60, 60});
    EXPECT_TRUE(gc.RestoreContext());
}

TEST(GraphicPath, SceneLogMatchesGolden)
{
    VRecordingGraphicContext gc;
    DrawPathScene(gc);
    EXPECT_EQ(gc.GetLog(), ReadFile(std::filesystem::path(OVAK_TEST_DATA_DIR) / "paths.log"));
}

TEST(GraphicPath, FillRulesArcsAndTurnedShapesLandOnTheirPixels)
{
    VImageGraphicContext gc(120, 100);
    ASSERT_TRUE(gc.IsValid());
    DrawPathScene(gc);
    struct Probe {
        int x, y;
        VColor color;
        const char* what;
    } probes[] = {
        {5, 15, kRed, "even-odd: between the squares"},
        {15, 25, kTransparent, "even-odd: the hole"},
        {55, 25, kRed, "winding: no hole"},
        {90, 22, kBlack, "left end of the arc"},
        {100, 15, kBlack, "top of the arc"},
        {100, 34, kTransparent, "below the arc: the lower half is not drawn"},
        {20, 78, kBlue, "the quarter-turned rectangle, tall now"},
        {28, 70, kTransparent, "beside it: it is no longer wide"},
        {80, 70, kBlue, "centre of the clipped diamond"},
        {80, 57, kBlue, "near the diamond's top corner"},
        {70, 60, kTransparent, "inside the diamond's bounds, outside the diamond"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(gc.GetPixel(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

// Under a rotation the drawing is clipped to the turned shape, while the
// device clip holds its bounds; under a quarter turn the clip stays exact.
TEST(GraphicPath, ClipUnderARotationClipsToTheTurnedShape)
{
    VImageGraphicContext gc(100, 100);
    gc.Translate(50, 50);
    gc.Rotate(45);
    gc.ClipRect({-20, -20, 40, 40});
    ASSERT_TRUE(gc.GetClip().has_value());
    const VRect bounds = gc.GetClip()->GetBounds();
    EXPECT_NEAR(bounds.x, 50 - 20 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(bounds.width, 40 * std::sqrt(2.0), 1e-9);
    gc.SetTransform({});
    gc.SetFillColor(kRed);
    gc.FillRect({0, 0, 100, 100});
    EXPECT_EQ(gc.GetPixel(50, 50), kRed);
    EXPECT_EQ(gc.GetPixel(50, 25), kRed);   // the diamond's top corner reaches 50 - 28
    EXPECT_EQ(gc.GetPixel(25, 25), kTransparent);   // in the bounds, outside the diamond

    VRecordingGraphicContext log;
    log.Translate(50, 50);
    log.Rotate(90);
    log.ClipRect({0, 0, 20, 10});
    EXPECT_EQ(log.GetClip()->GetBounds(), (VRect{40, 50, 10, 20}));
}

TEST(GraphicPath, BoundsFollowCurvesNotControlPoints)
{
    VGraphicPath empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetBounds(), VRect{});

    VGraphicPath oval;
    oval.AddOval({10, 20, 40, 20});
    const VRect b = oval.GetBounds();
    EXPECT_NEAR(b.x, 10, 1e-9);
    EXPECT_NEAR(b.y, 20, 1e-9);
    EXPECT_NEAR(b.width, 40, 1e-9);
    EXPECT_NEAR(b.height, 20, 1e-9);

    // A curve whose control points stand far above: the curve reaches only
    // three quarters of the way.
    VGraphicPath bump;
    bump.MoveTo({0, 0});
    bump.CurveTo({0, -40}, {40, -40}, {40, 0});
    EXPECT_NEAR(bump.GetBounds().y, -30, 1e-9);
    EXPECT_NEAR(bump.GetBounds().height, 30, 1e-9);

    // A line without a move opens the figure at its point; after a close
    // the next line starts where the figure did.
    VGraphicPath lines;
    lines.LineTo({5, 5});
    lines.LineTo({15, 5});
    lines.Close();
    lines.LineTo({5, 25});
    ASSERT_EQ(lines.GetElements().size(), 5u);
    EXPECT_EQ(lines.GetElements()[3], VGraphicPath::EElement::kMoveTo);
    EXPECT_EQ(lines.GetPoints()[2], (VPoint{5, 5}));
    EXPECT_EQ(lines.GetBounds(), (VRect{5, 5, 10, 20}));

    VGraphicPath moved = lines;
    moved.Transform(VAffineTransform::MakeTranslation(10, -5));
    EXPECT_EQ(moved.GetBounds(), (VRect{15, 0, 10, 20}));

    // Empty rectangles and ovals add nothing; non-finite angles neither.
    VGraphicPath nothing;
    nothing.AddRect({0, 0, 0, 5});
    nothing.AddOval({0, 0, 5, -1});
    nothing.AddArc({0, 0}, 5, 5, 0, std::nan(""));
    EXPECT_TRUE(nothing.IsEmpty());
}

TEST(AffineTransform, ComposesInvertsAndTurnsExactlyByQuarterTurns)
{
    VAffineTransform t;
    t.Translate(10, 20);
    t.Rotate(90);
    t.Scale(2, 3);
    // Scale acts first, then the turn, then the move.
    EXPECT_EQ(t.Apply(VPoint{1, 1}), (VPoint{10 - 3, 20 + 2}));

    VAffineTransform inverse = t;
    ASSERT_TRUE(inverse.Invert());
    const VPoint back = inverse.Apply(t.Apply(VPoint{7, -4}));
    EXPECT_NEAR(back.x, 7, 1e-12);
    EXPECT_NEAR(back.y, -4, 1e-12);

    VAffineTransform flat = VAffineTransform::MakeScale(0, 1);
    EXPECT_FALSE(flat.Invert());
    EXPECT_EQ(flat, VAffineTransform::MakeScale(0, 1));

    VAffineTransform appended = VAffineTransform::MakeTranslation(5, 0);
    appended.Multiply(VAffineTransform::MakeScale(2, 2), VAffineTransform::EOrder::kAppend);
    EXPECT_EQ(appended.Apply(VPoint{1, 1}), (VPoint{12, 2}));

    VAffineTransform about;
    about.RotateAt(180, {10, 10});
    EXPECT_EQ(about.Apply(VPoint{0, 0}), (VPoint{20, 20}));
    EXPECT_TRUE(VAffineTransform::MakeRotation(-270).KeepsRectangles());
    EXPECT_FALSE(VAffineTransform::MakeRotation(30).KeepsRectangles());
    EXPECT_EQ(VAffineTransform::MakeRotation(90).Apply(VRect{0, 0, 20, 10}), (VRect{-10, 0, 10, 20}));
}

}  // namespace
}  // namespace ovak
