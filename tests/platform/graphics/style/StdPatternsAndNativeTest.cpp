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
