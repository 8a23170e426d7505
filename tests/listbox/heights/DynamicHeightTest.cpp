// Dynamic heights: lines and pixels derived from each other with line
// height, spacing and margins, the bounds, and the bag.
#include <gtest/gtest.h>

#include "listbox/GridBagKeys.h"
#include "listbox/VGridDynamicHeight.h"
#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;

TEST(GridDynamicHeight, LinesAndPixels)
{
    VGridDynamicHeight h;
    h.SetTopMargin(1);
    h.SetLineHeight(15, 0);
    // The top margin counts once, not per line: 3 * 15 + 1 is 46, and 46 pixels give back 3 lines.
    h.SetValue(3, kGridHeight_Lines);
    EXPECT_EQ(h.GetValue(kGridHeight_Pixels), 46);
    h.SetValue(46, kGridHeight_Pixels);
    EXPECT_EQ(h.GetValue(kGridHeight_Lines), 3);

    struct Case {
        double line, spacing;
        int32_t value;
        EGridHeightUnit unit;
        int32_t pixels, lines;
    };
    // Spacing lies between lines only: three lines of 15 with spacing 4 take 3 * 15 + 2 * 4 = 53
    // pixels, and two of 15 with spacing 2 take 32. Any height above 0 holds at least one line, so
    // 5 pixels give 1, as does a line height of 0.
    for (Case c : {Case{15, 4, 0, kGridHeight_Pixels, 0, 0}, Case{0, 0, 30, kGridHeight_Pixels, 30, 1},
                   Case{15, 4, 0, kGridHeight_Lines, 0, 0}, Case{14.2, 2, 2, kGridHeight_Lines, 32, 2},
                   Case{15, 4, 5, kGridHeight_Pixels, 5, 1}, Case{15, 4, 53, kGridHeight_Pixels, 53, 3}}) {
        VGridDynamicHeight d;
        d.SetLineHeight(c.line, c.spacing);   // the line height rounds up to 15
        d.SetValue(c.value, c.unit);
        EXPECT_EQ(d.GetValue(kGridHeight_Pixels), c.pixels) << c.value << " " << c.unit;
        EXPECT_EQ(d.GetValue(kGridHeight_Lines), c.lines) << c.value << " " << c.unit;
    }

    VGridDynamicHeight margins;
    margins.SetLineHeight(10, 0);
    margins.SetValue(2, kGridHeight_Lines);
    margins.SetBottomMargin(5);   // taken into account at the next update only
    EXPECT_EQ(margins.GetValue(kGridHeight_Pixels), 20);
    // Setting the unit it already has is enough to derive the pixels again, now 2 * 10 + 5.
    margins.SetUnit(kGridHeight_Lines);
    EXPECT_EQ(margins.GetValue(kGridHeight_Pixels), 25);
}

TEST(GridDynamicHeight, BoundsAndBag)
{
    VGridDynamicHeight h;
    // Negative bounds are stored as -1.
    h.SetMinMax(-5, 300);
    EXPECT_EQ(h.GetMin(), -1);
    EXPECT_EQ(h.GetMax(), 300);
    h.SetValue(350, kGridHeight_Pixels);
    EXPECT_EQ(h.GetValue(kGridHeight_Pixels), 300);
    // A maximum of -1 sets no limit; otherwise it would pull the 40 back down.
    h.SetMinMax(40, -1);
    h.SetValue(30, kGridHeight_Pixels);
    EXPECT_EQ(h.GetValue(kGridHeight_Pixels), 40);

    ovak::VValueBag bag;
    ovak::VString kind;
    VGridDynamicHeight defaults;
    ASSERT_EQ(defaults.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.EqualToString(ovak::VString("dynamicheight"), true));
    EXPECT_EQ(bag.GetAttributesCount(), 0);   // every value is its default

    VGridDynamicHeight lines;
    // The line height is rounded up when set, so the bag holds 16 and the four lines take 4 * 16 +
    // 3 * 2 = 70 pixels.
    lines.SetLineHeight(15.5, 2);
    lines.SetValue(4, kGridHeight_Lines);
    ovak::VValueBag saved;
    ASSERT_EQ(lines.SaveToBag(saved, kind), ovak::VE_OK);
    int32_t v = 0;
    EXPECT_TRUE(saved.GetLong(G::dh_height, v));
    EXPECT_EQ(v, 16);
    VGridDynamicHeight loaded;
    ASSERT_EQ(loaded.LoadFromBag(saved), ovak::VE_OK);
    EXPECT_EQ(loaded.GetUnit(), kGridHeight_Lines);
    EXPECT_EQ(loaded.GetValue(kGridHeight_Lines), 4);
    EXPECT_EQ(loaded.GetValue(kGridHeight_Pixels), lines.GetValue(kGridHeight_Pixels));   // not derived again
    EXPECT_EQ(loaded.GetLineHeight(), 16);
}
