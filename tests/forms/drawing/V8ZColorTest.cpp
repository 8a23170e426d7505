// The 16-bit colour kinds of the form drawing and the shared constants.
#include <gtest/gtest.h>

#include "forms/drawing/V8ZColor.h"

using ovak::V8ZColor;

TEST(V8ZColor, KindsAndConstants)
{
    struct Case {
        const V8ZColor& color;
        int16_t kind;
        bool automatic, transparent;
        uint32_t rgb;
    } cases[] = {
        {V8ZColor::sAutomaticLineColor, -1, true, false, 0x000000},
        {V8ZColor::sAutomaticFillColor, -2, true, false, 0xFFFFFF},
        {V8ZColor::sTransparentColor, int16_t(0xFFF0), false, true, 0x000000},
        {V8ZColor::sBlackColor, 0, false, false, 0x000000},
        {V8ZColor::sWhiteColor, 0, false, false, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color.GetKind(), c.kind);
        EXPECT_EQ(c.color.IsAutomatic(), c.automatic);
        EXPECT_EQ(c.color.IsTransparent(), c.transparent);
        EXPECT_EQ(c.color.GetRGB(), c.rgb);
    }
    EXPECT_EQ(uint16_t(V8ZColor::kKind_Transparent), 0xFFF0);
}

TEST(V8ZColor, KindChangesKeepTheColourPart)
{
    V8ZColor c;
    c.From8ZLongColor(int32_t(0x7F123456));   // the high byte is not a colour
    EXPECT_EQ(c.GetARGB(), 0xFF123456u);
    EXPECT_EQ(c.To8ZLongColor(), 0x123456);
    c.SetKind(V8ZColor::kKind_Transparent);
    EXPECT_TRUE(c.IsTransparent());
    EXPECT_EQ(c.GetRGB(), 0x123456u);
    EXPECT_NE(c, V8ZColor::sTransparentColor);
    c.FromARGB(0x80FF0000u);
    EXPECT_TRUE(c.IsRGB());
    EXPECT_EQ(c.GetAlpha(), 0x80);
    V8ZColor notGiven(V8ZColor::kKind_NotGiven, 0);
    EXPECT_FALSE(notGiven.IsAutomatic());
    EXPECT_EQ(notGiven.GetKind(), -10000);
}
