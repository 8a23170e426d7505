// The colour value of the form drawing: kinds and shared constants, the
// long colour codes, equality, the value-bag form and its errors, and the
// resolution of automatic kinds through a handler.
#include <gtest/gtest.h>

#include "DrawingTestHandler.h"
#include "forms/model/V8ZColor.h"
#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VValueBag;

namespace {

// Kind 0 marks a plain colour and negative numbers mark automatic kinds. The automatic constants,
// the transparent one included, still store opaque black, so their packed value says nothing about
// what gets drawn until the kind is resolved.
TEST(V8ZColor, KindsAndConstants)
{
    struct Case {
        const V8ZColor& color;
        int16_t kind;
        uint32_t argb;
    } cases[] = {
        {V8ZColor::sWhiteColor, 0, 0xFFFFFFFF},
        {V8ZColor::sBlackColor, 0, 0xFF000000},
        {V8ZColor::sAutomaticLineColor, -1, 0xFF000000},
        {V8ZColor::sAutomaticFillColor, -2, 0xFF000000},
        {V8ZColor::sTransparentColor, -16, 0xFF000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color.GetAutomaticColor(), c.kind);
        EXPECT_EQ(c.color.GetARGB(), c.argb) << c.kind;
    }
    // Cast to 16 unsigned bits, -16 becomes 65536 - 16 = 65520, which is 0xFFF0.
    EXPECT_EQ(uint16_t(V8ZColor::kKind_Transparent), 0xFFF0);
    EXPECT_TRUE(V8ZColor::sTransparentColor.IsTransparent());
    EXPECT_TRUE(V8ZColor::sAutomaticFillColor.IsAutomatic());

    V8ZColor plain;   // black, kind 0
    EXPECT_EQ(plain, V8ZColor::sBlackColor);
    V8ZColor rgba(1, 2, 3, 4);
    EXPECT_EQ(rgba.GetAutomaticColor(), 0);
    // The constructor takes red, green, blue, alpha, while the packed value puts alpha in the top
    // byte, so (1, 2, 3, 4) reads back as 0x04010203.
    EXPECT_EQ(rgba.GetARGB(), 0x04010203u);
    rgba.Set(VColor(9, 9, 9), -10000);   // "not given" is carried like any negative kind
    EXPECT_EQ(rgba.GetAutomaticColor(), V8ZColor::kKind_NotGiven);
    // Setting a colour alone also returns the kind to 0; otherwise the earlier negative kind would
    // stay and the new colour would not count in comparisons.
    rgba.SetColor(VColor(5, 6, 7));
    EXPECT_EQ(rgba.GetAutomaticColor(), 0);
}

TEST(V8ZColor, EqualityIgnoresTheColourOfAutomaticKinds)
{
    const V8ZColor a(VColor(10, 20, 30), -1), b(VColor(200, 0, 0), -1);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a != b);
    EXPECT_NE(a, V8ZColor(VColor(10, 20, 30), -2));
    EXPECT_NE(V8ZColor(VColor(10, 20, 30), 0), V8ZColor(VColor(10, 20, 31), 0));
    EXPECT_NE(V8ZColor(VColor(0, 0, 0), 0), V8ZColor::sAutomaticLineColor);   // same colour, other kind
}

TEST(V8ZColor, LanguageLongColour)
{
    V8ZColor c;
    c.From8ZLongColor(-2);
    EXPECT_EQ(c.To8ZLongColor(), -2);
    EXPECT_EQ(c, V8ZColor::sAutomaticFillColor);
    EXPECT_EQ(c.GetARGB(), 0xFF000000u);
    c.From8ZLongColor(-10000);
    EXPECT_EQ(c.GetAutomaticColor(), -10000);
    EXPECT_EQ(c.To8ZLongColor(), -10000);
    c.From8ZLongColor(0x7F123456);   // the high byte is not a colour
    EXPECT_EQ(c.GetAutomaticColor(), 0);
    // The low 24 bits of 0x7F123456 are kept and alpha becomes 255, giving 0xFF123456; the way
    // back returns the 24 bits alone.
    EXPECT_EQ(c.GetARGB(), 0xFF123456u);
    EXPECT_EQ(c.To8ZLongColor(), 0x123456);
    V8ZColor translucent(0x12, 0x34, 0x56, 0x20);
    EXPECT_EQ(translucent.To8ZLongColor(), 0x123456);   // alpha dropped
}

TEST(V8ZColor, OldBoxLongColour)
{
    V8ZColor c;
    // This code holds red in its lowest byte: 0x00332211 gives red 0x11, green 0x22 and blue 0x33,
    // the reverse of the language's long colour.
    c.FromOldBoxLongColor(0x00332211);
    EXPECT_EQ(c.GetColor(), VColor(0x11, 0x22, 0x33, 255));
    EXPECT_EQ(c.ToOldBoxLongColor(), 0x00332211);
    EXPECT_EQ(uint32_t(V8ZColor::sAutomaticLineColor.ToOldBoxLongColor()), 0xFF000001u);
    c.FromOldBoxLongColor(int32_t(0xFF000001u));   // the kind is not read back
    EXPECT_EQ(c.GetAutomaticColor(), 0);
    // The low byte 0x01 is taken as red and the high byte 0xFF is dropped, so the code written for
    // an automatic kind comes back as a nearly black plain colour.
    EXPECT_EQ(c.GetColor(), VColor(1, 0, 0, 255));
}

TEST(V8ZColor, BagRoundTrip)
{
    for (const V8ZColor& original :
         {V8ZColor(VColor(0x12, 0x34, 0x56, 0x78), 0), V8ZColor(VColor(1, 2, 3), -1), V8ZColor(VColor(), -52),
          V8ZColor(VColor(), -10000), V8ZColor::sTransparentColor}) {
        VValueBag bag;
        ovak::VString kind;
        ASSERT_EQ(original.SaveToBag(bag, kind), ovak::VE_OK);
        EXPECT_EQ(kind, ovak::VString("color"));
        int32_t saved = 0;
        EXPECT_TRUE(bag.GetLong(VValueBag::StKey("auto"), saved));
        EXPECT_EQ(saved, original.GetAutomaticColor());
        V8ZColor read;
        ASSERT_EQ(read.LoadFromBag(bag), ovak::VE_OK);
        // Kind and ARGB are compared separately because equality ignores the colour of automatic
        // kinds and would hide one lost on the way.
        EXPECT_EQ(read.GetAutomaticColor(), original.GetAutomaticColor());
        EXPECT_EQ(read.GetARGB(), original.GetARGB());
    }
}

TEST(V8ZColor, BagErrorsLeaveTheKind)
{
    // Without "auto", valid colour attributes give kind 0.
    VValueBag plain;
    ASSERT_TRUE(plain.SetString(VValueBag::StKey("color"), ovak::VString("#102030")));
    // The automatic kind set here makes the later 0 a result of the load, not a leftover default.
    V8ZColor c(VColor(), -1);
    ASSERT_EQ(c.LoadFromBag(plain), ovak::VE_OK);
    EXPECT_EQ(c.GetAutomaticColor(), 0);
    EXPECT_EQ(c.GetColor(), VColor(0x10, 0x20, 0x30, 255));

    // A null text with asLong false means that no "color" attribute is written at all.
    struct Broken {
        const char* what;
        bool asLong;
        const char* text;
    } broken[] = {
        {"missing colour", false, nullptr}, {"not a text", true, nullptr}, {"no hash", false, "102030"},
        {"bad digit", false, "#10203G"},    {"too short", false, "#1020"},
    };
    for (const Broken& b : broken) {
        VValueBag bag;
        // "auto" is valid in each case, so the error comes from the colour, and a load that stored
        // the kind before checking the colour would turn -2 into 0.
        ASSERT_TRUE(bag.SetLong(VValueBag::StKey("auto"), 0));
        if (b.asLong) {
            ASSERT_TRUE(bag.SetLong(VValueBag::StKey("color"), 0x102030));
        } else if (b.text != nullptr) {
            ASSERT_TRUE(bag.SetString(VValueBag::StKey("color"), ovak::VString(b.text)));
        }
        V8ZColor kept(VColor(7, 7, 7), -2);
        EXPECT_EQ(kept.LoadFromBag(bag), ovak::VE_INVALID_PARAMETER) << b.what;
        EXPECT_EQ(kept.GetAutomaticColor(), -2) << b.what;
        // Equality of plain VColor values compares the channels, so this also catches a colour
        // changed under an automatic kind.
        EXPECT_EQ(kept.GetColor(), VColor(7, 7, 7)) << b.what;
    }
}

TEST(V8ZColor, ResolveThroughTheHandler)
{
    drawtest::RecordingHandler handler;
    // The start value differs from each expected result, so a call that leaves the output alone
    // fails.
    VColor out(1, 1, 1);
    V8ZColor(VColor(9, 8, 7), 0).ResolveColor(out, &handler, false, kAutoStyleSheet_None);
    EXPECT_EQ(out, VColor(9, 8, 7));
    V8ZColor::sTransparentColor.ResolveColor(out, &handler, false, kAutoStyleSheet_None);
    // Transparent resolves to white with alpha 0, not to the opaque black stored in the constant.
    EXPECT_EQ(out, VColor(255, 255, 255, 0));
    V8ZColor::sAutomaticFillColor.ResolveColor(out, &handler, true, kAutoStyleSheet_None);   // the white flag
    EXPECT_EQ(out, VColor(255, 255, 255));
    EXPECT_EQ(V8ZColor::ResolveAutomaticColor(-16, &handler), VColor(255, 255, 255, 0));
    EXPECT_EQ(V8ZColor::ResolveAutomaticColor(-5, &handler), VColor(0, 0, 0, 255));   // left black
    // The handler looks kinds up in this map; -5 had no entry before, hence the black above.
    handler.fResolved[-5] = VColor(1, 2, 3);
    EXPECT_EQ(V8ZColor::ResolveAutomaticColor(-5, &handler), VColor(1, 2, 3));

    // Without a handler: the appearance manager's screen handler.
    VI_Manager manager(&handler, nullptr);
    // The manager must still be alive here, since its handler is what a null argument falls back
    // to.
    EXPECT_EQ(V8ZColor::ResolveAutomaticColor(-5, nullptr), VColor(1, 2, 3));
}

}  // namespace
