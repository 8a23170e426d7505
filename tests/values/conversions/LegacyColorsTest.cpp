// The legacy colour codes of older forms: the fixed table, the automatic
// codes, palette entries by code and the clamp of codes outside the palette.
#include <gtest/gtest.h>

#include "values/LegacyColors8Z.h"

TEST(LegacyColors, CodePairsGiveTheirColours)
{
    struct Case {
        int16_t fore, back;
        int32_t wantFore, wantBack;
    };
    const Case cases[] = {
        {0, 0, 0x000000, 0xFFFFFF},      // a background of 0 takes white
        {1, 1, 0xFFFFFF, 0x000000},      // a background of 1 takes black
        {2, 3, 0xDD0806, 0x008011},
        {7, 4, 0xFCF305, 0x0000D4},
        {1000, 1001, -1, -2},            // the automatic colours
        {300, 300, 0xFF9F00, 0xFF9F00},  // palette entry 44
        {256, 511, 0xFFFFFF, 0x000000},  // first and last entries
        {1001, 1000, 0x000000, 0x000000},  // each automatic code only on its own side
        {8, -5, 0x000000, 0x000000},     // outside the palette: its last entry
        {600, 255, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fore) + "/" + std::to_string(c.back));
        int32_t fore = 7, back = 7;
        OldCol2New(c.fore, c.back, &fore, &back);
        EXPECT_EQ(fore, c.wantFore);
        EXPECT_EQ(back, c.wantBack);
    }
}

TEST(LegacyColors, PaletteAndPackingUseTheHighBytes)
{
    const LegacyColorTable& palette = GetGlobalPalette();
    ASSERT_EQ(palette.count, 256);
    EXPECT_EQ(RGB2Long(palette.entries[0]), 0xFFFFFF);
    EXPECT_EQ(RGB2Long(palette.entries[16 * 13 + 1]), 0xC0CAFF);
    EXPECT_EQ(RGB2Long(palette.entries[255]), 0x000000);
    EXPECT_EQ(RGB2Long(LegacyRGBColor{0x12FF, 0x3400, 0x56AB}), 0x123456);
}
