// The legacy colour codes as the drawing of a form object takes them: the
// foreground becomes the line colour, the background the fill colour, and
// the automatic codes the automatic line (kind -1) and fill (kind -2) colours.
#include <gtest/gtest.h>

#include "forms/model/VLayoutObjectDrawingSpec.h"

using ovak::V8ZColor;
using ovak::VLayoutObjectDrawingSpec;

namespace {

TEST(DrawingSpecColors, CodesBecomeLineAndFillColours)
{
    struct Case {
        int16_t foreground, background;
        bool lineAutomatic;
        uint32_t line;
        bool fillAutomatic;
        uint32_t fill;
    } cases[] = {
        {0, 0, false, 0x000000, false, 0xFFFFFF},        // black on white
        {1, 1, false, 0xFFFFFF, false, 0x000000},
        {2, 7, false, 0xDD0806, false, 0xFCF305},
        {1000, 1001, true, 0x000000, true, 0x000000},    // both automatic (they carry black)
        {300, 1001, false, 0xFF9F00, true, 0x000000},    // palette entry 44
        {1000, 256, true, 0x000000, false, 0xFFFFFF},
        {-5, 9999, false, 0x000000, false, 0x000000},    // out of range: the last entry
    };
    for (const Case& c : cases) {
        VLayoutObjectDrawingSpec spec;
        OldCol2New(c.foreground, c.background, spec);
        EXPECT_EQ(spec.GetLineColor().IsAutomatic(), c.lineAutomatic) << c.foreground;
        EXPECT_EQ(spec.GetLineColor().GetRGB(), c.line) << c.foreground;
        EXPECT_EQ(spec.GetFillColor().IsAutomatic(), c.fillAutomatic) << c.background;
        EXPECT_EQ(spec.GetFillColor().GetRGB(), c.fill) << c.background;
        EXPECT_EQ(spec.GetLineColor().GetKind(), c.lineAutomatic ? V8ZColor::kKind_AutomaticLine : 0);
        EXPECT_EQ(spec.GetFillColor().GetKind(), c.fillAutomatic ? V8ZColor::kKind_AutomaticFill : 0);
    }
}

}  // namespace
