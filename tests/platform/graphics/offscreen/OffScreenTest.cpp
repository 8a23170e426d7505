// Offscreen bitmaps: drawn into once and copied scaled onto another
// context; the cached drawing context kept while the size and the
// delegate stay, dropped when the delegate changes, never while drawing.
#include <gtest/gtest.h>

#include "platform/graphics/VGCOffScreen.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace ovak {
namespace {

const VColor kRed(255, 0, 0);
const VColor kBlue(0, 0, 255);
const VColor kTransparent(0, 0, 0, 0);

int gPrepared = 0;

void PrepareBlue(VGraphicContext& ioContext, void*)
{
    ++gPrepared;
    ioContext.SetFillColor(kBlue);
}

void PrepareAgain(VGraphicContext&, void*)
{
    ++gPrepared;
}

TEST(OffScreen, DrawnOnceThenCopiedScaled)
{
    VGCOffScreen offscreen;
    VImageGraphicContext target(40, 40);
    EXPECT_FALSE(offscreen.CopyTo(target, {0, 0, 40, 40}));   // nothing drawn yet

    VGraphicContext* gc = offscreen.BeginDrawing(4, 4);
    ASSERT_NE(gc, nullptr);
    EXPECT_TRUE(offscreen.IsDrawing());
    EXPECT_EQ(offscreen.BeginDrawing(4, 4), nullptr);   // one drawing at a time
    EXPECT_FALSE(offscreen.CopyTo(target, {0, 0, 40, 40}));   // not while drawing
    gc->SetFillColor(kRed);
    gc->FillRect({0, 0, 2, 4});
    gc->SetFillColor(kBlue);
    gc->FillRect({2, 0, 2, 4});
    gc->SaveContext();   // left unbalanced: the end of the drawing restores it
    offscreen.EndDrawing();
    EXPECT_EQ(offscreen.GetDrawingContext()->GetStateDepth(), 0);
    EXPECT_FALSE(offscreen.IsDrawing());

    // The 4 x 4 bitmap lands ten times larger, twice.
    ASSERT_TRUE(offscreen.CopyTo(target, {0, 0, 40, 20}));
    EXPECT_EQ(target.GetPixel(5, 10), kRed);
    EXPECT_EQ(target.GetPixel(35, 10), kBlue);
    EXPECT_EQ(target.GetPixel(20, 30), kTransparent);
    ASSERT_TRUE(offscreen.CopyTo(target, {2, 0, 2, 4}, {0, 20, 40, 20}, 1));
    EXPECT_EQ(target.GetPixel(5, 30), kBlue);
    EXPECT_FALSE(offscreen.CopyTo(*offscreen.GetDrawingContext(), {0, 0, 4, 4}));

    // Through the recording context the copy is one image operation.
    VRecordingGraphicContext log;
    ASSERT_TRUE(offscreen.CopyTo(log, {10, 10, 8, 8}, 0.5));
    EXPECT_EQ(log.GetLines().back(), "image src=0,0,4,4 dst=10,10,8,8 alpha=0.5 clip=none depth=0");

    // The same size again keeps the context and clears it (or not).
    VImageGraphicContext* cached = offscreen.GetDrawingContext();
    ASSERT_EQ(offscreen.BeginDrawing(4, 4, false), cached);
    offscreen.EndDrawing();
    EXPECT_EQ(cached->GetPixel(0, 0), kRed);
    ASSERT_EQ(offscreen.BeginDrawing(4, 4), cached);
    offscreen.EndDrawing();
    EXPECT_EQ(cached->GetPixel(0, 0), kTransparent);

    // Sizes that cannot be a bitmap give nothing.
    EXPECT_EQ(offscreen.BeginDrawing(0, 4), nullptr);
    EXPECT_EQ(offscreen.BeginDrawing(4, -1), nullptr);
    EXPECT_EQ(offscreen.BeginDrawing(1 << 20, 1 << 20), nullptr);
    EXPECT_FALSE(offscreen.IsDrawing());
}

TEST(OffScreen, TheDrawingDelegatePreparesNewContextsAndChangingItDropsTheCachedOne)
{
    gPrepared = 0;
    VGCOffScreen offscreen;
    int data = 0;
    offscreen.SetDrawingGCDelegate(PrepareBlue, &data);
    VGraphicContext* gc = offscreen.BeginDrawing(2, 2);
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gPrepared, 1);
    gc->FillRect({0, 0, 2, 2});   // in the delegate's colour
    // Ignored while drawing.
    offscreen.SetDrawingGCDelegate(PrepareAgain, nullptr);
    offscreen.EndDrawing();
    EXPECT_EQ(offscreen.GetDrawingContext()->GetPixel(1, 1), kBlue);
    VImageGraphicContext* cached = offscreen.GetDrawingContext();

    // The same delegate twice keeps the cached context.
    offscreen.SetDrawingGCDelegate(PrepareBlue, &data);
    EXPECT_EQ(offscreen.GetDrawingContext(), cached);
    EXPECT_EQ(offscreen.BeginDrawing(2, 2), cached);
    offscreen.EndDrawing();
    EXPECT_EQ(gPrepared, 1);

    // Other data is a change: the cached context goes, the next drawing
    // makes and prepares a new one.
    int other = 0;
    offscreen.SetDrawingGCDelegate(PrepareBlue, &other);
    EXPECT_EQ(offscreen.GetDrawingContext(), nullptr);
    ASSERT_NE(offscreen.BeginDrawing(2, 2), nullptr);
    EXPECT_EQ(gPrepared, 2);
    offscreen.EndDrawing();
}

}  // namespace
}  // namespace ovak
