// Clipping a form's drawing: the clip narrows for a scope and comes back,
// while the settings made meanwhile stay.
#include <gtest/gtest.h>

#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "platform/graphics/VComputingGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using namespace ovak;

TEST(FormComposition, ClippingNarrowsForItsScopeAndGivesTheClipBack)
{
    VRecordingGraphicContext context;
    context.ClipRect(VRect{0, 0, 100, 100});
    VFormComposition::BeginClipping(&context, VRegion(VRect{50, 50, 100, 100}));
    ASSERT_TRUE(context.GetClip().has_value());
    EXPECT_EQ(context.GetClip()->GetBounds(), (VRect{50, 50, 50, 50}));
    // Nested: narrower again, then back to the outer clip.
    VFormComposition::BeginClipping(&context, VRegion(VRect{60, 60, 10, 10}));
    EXPECT_EQ(context.GetClip()->GetBounds(), (VRect{60, 60, 10, 10}));
    VFormComposition::EndClipping(&context);
    EXPECT_EQ(context.GetClip()->GetBounds(), (VRect{50, 50, 50, 50}));
    context.SetFillColor(VColor(1, 2, 3));
    VFormComposition::EndClipping(&context);
    EXPECT_EQ(context.GetClip()->GetBounds(), (VRect{0, 0, 100, 100}));
    EXPECT_EQ(context.GetFillColor(), VColor(1, 2, 3));
    // An end without a beginning leaves the clip alone; no context, nothing.
    VFormComposition::EndClipping(&context);
    EXPECT_EQ(context.GetClip()->GetBounds(), (VRect{0, 0, 100, 100}));
    VFormComposition::BeginClipping(nullptr, VRegion(VRect{0, 0, 1, 1}));
    VFormComposition::EndClipping(nullptr);
}

// A measuring scope: a computing context of its own, or the one given, in
// use for the scope only.
TEST(FormComposition, AMeasuringScopeHasAContextInUseForItsScope)
{
    {
        StUseComputingGraphicContext scope(nullptr, nullptr);
        ASSERT_NE(scope.GetGraphicContext(), nullptr);
        EXPECT_NE(dynamic_cast<VComputingGraphicContext*>(scope.GetGraphicContext()), nullptr);
        EXPECT_EQ(scope.GetGraphicContext()->GetContextUseCount(), 1);
    }
    VRecordingGraphicContext given;
    {
        StUseComputingGraphicContext scope(nullptr, &given);
        EXPECT_EQ(scope.GetGraphicContext(), &given);
        EXPECT_EQ(given.GetContextUseCount(), 1);
    }
    EXPECT_EQ(given.GetContextUseCount(), 0);
}
