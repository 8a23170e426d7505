// The look values of list boxes: dynamic colours and their packings, font
// copies by flags, and the font and background bags with their legacy keys.
#include <gtest/gtest.h>

#include "listbox/GridBagKeys.h"
#include "listbox/VGridFont.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"

using ovak::VColor;
using ovak::VValueBag;
namespace G = GridBagKeys;

namespace {

void AddColor(VValueBag& ioBag, const ovak::StPackedDictionaryKey& inKey, const char* inText, int inIs8z = -1)
{
    auto* e = new VValueBag();
    EXPECT_TRUE(e->SetString(G::color, ovak::VString(inText)));
    if (inIs8z >= 0) {
        EXPECT_TRUE(e->SetBool(G::is8zcolor, inIs8z != 0));
    }
    EXPECT_TRUE(ioBag.AddElement(inKey, e));
    e->Release();
}

}  // namespace

TEST(GridDynamicColor, ValuesAndPackings)
{
    VGridDynamicColor automatic(-3);
    EXPECT_EQ(automatic.GetAutomaticValue(), -3);
    EXPECT_TRUE(automatic.NeedsUpdate());
    EXPECT_EQ(automatic.GetAutoOrRGBValue(), -3);
    EXPECT_EQ(automatic.GetAutoOrBGRValue(), -3);

    VGridDynamicColor red(0x00FF0000);
    EXPECT_EQ(red.GetAutomaticValue(), 0);
    EXPECT_EQ(red.GetStaticValue(), VColor(255, 0, 0, 255));
    EXPECT_EQ(red.GetAutoOrRGBValue(), 0x00FF0000);
    EXPECT_EQ(red.GetAutoOrBGRValue(), 0x000000FF);

    VGridDynamicColor bgr(-1);
    bgr.FromAutoOrBGRValue(0x000000FF);
    EXPECT_EQ(bgr.GetStaticValue(), VColor(255, 0, 0, 255));
    EXPECT_EQ(bgr.GetAutomaticValue(), 0);
    bgr.FromAutoOrBGRValue(-14);   // the static value stays
    EXPECT_EQ(bgr.GetAutomaticValue(), -14);
    EXPECT_EQ(bgr.GetStaticValue(), VColor(255, 0, 0, 255));
    bgr.FromAutoOrBGRValue(0x00332211);
    EXPECT_EQ(bgr.GetStaticValue(), VColor(0x11, 0x22, 0x33, 255));
    EXPECT_EQ(bgr.GetAutoOrBGRValue(), 0x00332211);
}

TEST(GridDynamicColor, BagRoundTrips)
{
    for (int32_t value : {-3, -16, -10000, 0x00123456, 0}) {
        VGridDynamicColor colour(value);
        VValueBag bag;
        ovak::VString kind;
        ASSERT_EQ(colour.SaveToBag(bag, kind), ovak::VE_OK);
        bool coded = false;
        EXPECT_TRUE(bag.GetBool(G::is8zcolor, coded)) << value;   // written even when false
        EXPECT_EQ(coded, value < 0);
        VGridDynamicColor loaded(-1);
        ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
        EXPECT_TRUE(loaded == colour) << value;
    }
    // Without "is8zcolor": a negative 16-bit RGBA value is an automatic
    // kind, any other value a colour.
    struct Case {
        const char* text;
        int32_t automatic;
        VColor color;
    };
    for (Case c : {Case{"#FFFFF2", -14, VColor()}, Case{"#FF0000", 0, VColor(255, 0, 0, 255)},
                   Case{"#10203040", 0, VColor(0x10, 0x20, 0x30, 255)}}) {
        VValueBag bag;
        ASSERT_TRUE(bag.SetString(G::color, ovak::VString(c.text)));
        VGridDynamicColor loaded(-1);
        ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK) << c.text;
        EXPECT_EQ(loaded.GetAutomaticValue(), c.automatic) << c.text;
        if (c.automatic == 0) {
            EXPECT_EQ(loaded.GetStaticValue(), c.color) << c.text;
        }
    }
    VValueBag empty;
    VGridDynamicColor kept(-5);
    EXPECT_NE(kept.LoadFromBag(empty), ovak::VE_OK);
    EXPECT_EQ(kept.GetAutomaticValue(), -5);
}

TEST(GridFont, CopyFlags)
{
    VGridFont source;
    source.SetStyleSheetId(4);
    source.SetFontName(ovak::VString("DejaVu Sans"));
    source.SetSize(14);
    source.SetFontFace(kGridFace_Bold);
    source.GetDynamicColor().SetAutomaticValue(0x0000FF);
    source.SetHAlignment(2);
    source.SetVAlignment(3);
    source.SetAutomaticStyleSheet(1);

    VGridFont target;
    target.SetFontFace(kGridFace_Italic | kGridFace_Underline);
    target.FromFont(source, kGridFont_Bold);   // bold alone: italic and underline stay
    EXPECT_EQ(target.GetFontFace(), kGridFace_Bold | kGridFace_Italic | kGridFace_Underline);
    target.FromFont(source, kGridFont_Italic | kGridFont_Underline);
    EXPECT_EQ(target.GetFontFace(), kGridFace_Bold);

    struct Case {
        int32_t flags;
        bool sheet, name, size, color, h, v, automatic;
    };
    for (Case c : {Case{kGridFont_StyleSheet, true, false, false, false, false, false, false},
                   Case{kGridFont_Name | kGridFont_Size, false, true, true, false, false, false, false},
                   Case{kGridFont_Color, false, false, false, true, false, false, false},
                   Case{kGridFont_HAlignment | kGridFont_VAlignment, false, false, false, false, true, true, false},
                   Case{kGridFont_AutoStyleSheet, false, false, false, false, false, false, true},
                   Case{-1, true, true, true, true, true, true, true}}) {
        VGridFont copy(source, c.flags);
        EXPECT_EQ(copy.GetStyleSheetId() == 4, c.sheet) << c.flags;
        EXPECT_EQ(!copy.GetFontName().IsEmpty(), c.name) << c.flags;
        EXPECT_EQ(copy.GetSize() == 14, c.size) << c.flags;
        EXPECT_EQ(copy.GetAutoOrRGBColor() == 0x0000FF, c.color) << c.flags;
        EXPECT_EQ(copy.GetHAlignment() == 2, c.h) << c.flags;
        EXPECT_EQ(copy.GetVAlignment() == 3, c.v) << c.flags;
        EXPECT_EQ(copy.IsAutomaticStyleSheet(), c.automatic) << c.flags;
    }

    VGridFont same(source, -1);
    same.SetFontName(ovak::VString("dejavu sans"));
    same.SetHAlignment(5);
    same.GetDynamicColor().SetAutomaticValue(-2);
    EXPECT_TRUE(same.EqualFontDescription(source));   // colour and alignments do not count
    same.SetSize(15);
    EXPECT_FALSE(same.EqualFontDescription(source));
}

TEST(GridFont, Bags)
{
    VGridFont font;
    VValueBag bag;
    ovak::VString kind;
    ASSERT_EQ(font.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.EqualToString(ovak::VString("font"), true));
    int32_t size = 0;
    EXPECT_TRUE(bag.GetLong(G::size, size));   // -1 is still written
    EXPECT_EQ(size, -1);
    EXPECT_FALSE(bag.AttributeExists(G::style_sheet));   // the default is left out
    EXPECT_FALSE(bag.AttributeExists(G::horizontal_alignment));

    font.SetStyleSheetId(2);
    font.SetFontName(ovak::VString("DejaVu Serif"));
    font.SetFontFace(kGridFace_Underline | kGridFace_Italic);
    font.SetHAlignment(3);
    font.GetDynamicColor().SetAutomaticValue(0x00ABCDEF);
    VValueBag full;
    ASSERT_EQ(font.SaveToBag(full, kind), ovak::VE_OK);
    VGridFont loaded;
    ASSERT_EQ(loaded.LoadFromBag(full), ovak::VE_OK);
    EXPECT_TRUE(loaded.EqualFontDescription(font));
    EXPECT_EQ(loaded.GetHAlignment(), 3);
    EXPECT_TRUE(loaded.GetDynamicColor() == font.GetDynamicColor());
    VValueBag again;
    ASSERT_EQ(loaded.SaveToBag(again, kind), ovak::VE_OK);
    std::string a, b;
    full.DumpXML(a, ovak::VString("font"));
    again.DumpXML(b, ovak::VString("font"));
    EXPECT_EQ(a, b);

    // Legacy keys: "style" with its two low bits exchanged, "h_alignment"
    // as a justification before "horizontal_alignment", a "color" element
    // as automatic-or-BGR.
    struct Case {
        int32_t style;
        uint32_t face;
    };
    for (Case c : {Case{1, kGridFace_Bold}, Case{2, kGridFace_Italic}, Case{4, kGridFace_Underline},
                   Case{7, kGridFace_Bold | kGridFace_Italic | kGridFace_Underline}}) {
        VValueBag legacy;
        ASSERT_TRUE(legacy.SetLong(G::style, c.style));
        VGridFont f;
        ASSERT_EQ(f.LoadFromBag(legacy), ovak::VE_OK);
        EXPECT_EQ(f.GetFontFace(), c.face) << c.style;
    }
    VValueBag legacy;
    ASSERT_TRUE(legacy.SetLong(G::h_alignment, 2));
    ASSERT_TRUE(legacy.SetLong(G::horizontal_alignment, 4));
    AddColor(legacy, G::color, "#0000FF");   // blue as written, red as a BGR value
    VGridFont f;
    ASSERT_EQ(f.LoadFromBag(legacy), ovak::VE_OK);
    EXPECT_EQ(f.GetHAlignment(), JustificationToAlign(2));
    EXPECT_EQ(f.GetDynamicColor().GetStaticValue(), VColor(255, 0, 0, 255));
}

TEST(GridColor, BagsAndCopies)
{
    VGridColor rows;
    rows.Even().SetAutomaticValue(0x00102030);
    rows.Odd().SetAutomaticValue(-2);
    VValueBag bag;
    ovak::VString kind;
    ASSERT_EQ(rows.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_TRUE(kind.EqualToString(ovak::VString("back_color"), true));
    VGridColor loaded;
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    EXPECT_TRUE(loaded.Even() == rows.Even());
    EXPECT_TRUE(loaded.Odd() == rows.Odd());
    int32_t even = 0, odd = 0;
    loaded.GetAutoOrBGR(even, odd);
    EXPECT_EQ(even, 0x00302010);
    EXPECT_EQ(odd, -2);

    // Legacy "even" and "odd" elements; two "even_ovak" elements are not
    // exactly one, so the legacy one counts.
    VValueBag legacy;
    AddColor(legacy, G::even_ovak, "#111111", 0);
    AddColor(legacy, G::even_ovak, "#222222", 0);
    AddColor(legacy, G::even, "#0000FF");
    AddColor(legacy, G::odd, "#00FF00");
    VGridColor old;
    ASSERT_EQ(old.LoadFromBag(legacy), ovak::VE_OK);
    EXPECT_EQ(old.GetEvenColor(), VColor(255, 0, 0, 255));
    EXPECT_EQ(old.GetOddColor(), VColor(0, 255, 0, 255));
    VGridColor untouched;
    untouched.Odd().SetAutomaticValue(0x00FF00FF);
    ASSERT_EQ(untouched.LoadFromBag(VValueBag()), ovak::VE_OK);   // no element: the colours stay
    EXPECT_EQ(untouched.Odd().GetAutoOrRGBValue(), 0x00FF00FF);

    VGridColor copy(rows, kGridColor_Odd);
    EXPECT_EQ(copy.Even().GetAutomaticValue(), -1);
    EXPECT_EQ(copy.Odd().GetAutomaticValue(), -2);
    EXPECT_EQ(VGridColor::sDefaultBGColor.GetEvenColor(), VColor(255, 255, 255, 255));
    EXPECT_EQ(VGridColor::sDefaultBGColor.GetOddColor(), VColor(255, 255, 255, 255));
}
