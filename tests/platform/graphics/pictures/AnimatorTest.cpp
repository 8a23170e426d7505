// Animations of square frames side by side: the frame count, and one frame
// (counted round, negative numbers from the end) scaled into a rectangle.
#include <gtest/gtest.h>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureData_Animator.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using ovak::VColor;
using ovak::VRect;

TEST(PictureAnimator, DrawsOneFrameCountedRound)
{
    ovak::VImageGraphicContext strip(24, 8);
    const VColor colors[3] = {VColor(255, 0, 0), VColor(0, 255, 0), VColor(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        // Frame i fills the 8 x 8 square that starts at x = 8 * i, so the 24 x 8 strip holds 24 /
        // 8 = 3 frames.
        strip.SetFillColor(colors[i]);
        strip.FillRect(VRect{double(8 * i), 0, 8, 8});
    }
    ovak::VRefPtr<ovak::VPictureData> data;
    ASSERT_EQ(ovak::VPictureData::CreateFromImage(strip.GetSurface(), data), ovak::VE_OK);
    const ovak::VPictureData_Animator animation(data.Get());
    EXPECT_EQ(animation.GetFrameCount(), 3);
    struct Case {
        int64_t frame;
        int expected;
    };
    // Frame 5 of 3 counts round to 5 - 3 = 2, frame 300 is a hundred whole rounds and gives 0, and
    // -1 is the last frame, 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{5, 2}, Case{-1, 2}, Case{300, 0}}) {
        ovak::VImageGraphicContext image(16, 16);
        animation.Draw(image, VRect{0, 0, 16, 16}, c.frame);
        // The centre of the enlarged frame is read, away from the edges where scaling could mix
        // colours.
        EXPECT_EQ(image.GetPixel(8, 8), colors[c.expected]) << c.frame;
    }

    const ovak::VPictureData_Animator empty(nullptr);
    EXPECT_EQ(empty.GetFrameCount(), 0);
    ovak::VRecordingGraphicContext gc;
    // Neither a null picture nor an empty rectangle may record an operation.
    empty.Draw(gc, VRect{0, 0, 16, 16}, 1);
    animation.Draw(gc, VRect{}, 1);
    EXPECT_TRUE(gc.GetLines().empty());
}
