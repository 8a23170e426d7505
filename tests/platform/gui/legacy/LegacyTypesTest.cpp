// The classic value forms against the toolbox's: QuickDraw rectangle
// arithmetic, style bytes and faces, justifications, modifier words, key
// messages from the US layout, colours and the legacy font table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/VFile.h"
#include "platform/graphics/VColor.h"
#include "platform/gui/VEvent.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/MacLegacyTypes.h"

using ovak::VString;

namespace {

// Arguments follow the field order of Rect: top, left, bottom, right. QDSetRect below takes left
// and top the other way round, so the two must not be mixed up.
Rect R(int16_t inTop, int16_t inLeft, int16_t inBottom, int16_t inRight) { return Rect{inTop, inLeft, inBottom, inRight}; }

// Uses EXPECT, not ASSERT, so one run reports every side that is off. A failure is reported at the
// lines here, not at the caller's.
void ExpectRect(const Rect& inRect, int16_t inTop, int16_t inLeft, int16_t inBottom, int16_t inRight)
{
    EXPECT_EQ(inRect.top, inTop);
    EXPECT_EQ(inRect.left, inLeft);
    EXPECT_EQ(inRect.bottom, inBottom);
    EXPECT_EQ(inRect.right, inRight);
}

}  // namespace

TEST(LegacyTypes, RectangleArithmetic)
{
    Rect r = R(0, 0, 10, 10);
    QDInsetRect(&r, 5, 5);
    ExpectRect(r, 5, 5, 5, 5);   // width and height 0 are kept
    r = R(0, 0, 10, 10);
    // Insetting by 6 makes the sides cross (0 + 6 = 6 against 10 - 6 = 4), and a crossed result
    // becomes the all-zero rectangle.
    QDInsetRect(&r, 6, 6);
    ExpectRect(r, 0, 0, 0, 0);

    // out starts as ones so that the zeros checked below prove the call wrote it even when it
    // answers false.
    Rect a = R(0, 0, 10, 10), b = R(0, 10, 10, 20), out = R(1, 1, 1, 1);
    EXPECT_FALSE(QDSectRect(&a, &b, &out));   // touching is no intersection
    ExpectRect(out, 0, 0, 0, 0);
    b = R(5, 5, 20, 20);
    EXPECT_TRUE(QDSectRect(&a, &b, &out));
    ExpectRect(out, 5, 5, 10, 10);
    // The output rectangle is optional: with null the call still answers.
    EXPECT_TRUE(QDSectRect(&a, &b, nullptr));
    QDUnionRect(&a, &b, &out);
    ExpectRect(out, 0, 0, 20, 20);

    EXPECT_TRUE(QDPtInRect(Point{0, 0}, &a));
    EXPECT_FALSE(QDPtInRect(Point{10, 5}, &a));   // bottom edge
    EXPECT_FALSE(QDPtInRect(Point{5, 10}, &a));   // right edge
    EXPECT_TRUE(QDPtInRect(Point{9, 9}, &a));

    // A Point is vertical first, then horizontal. The corners may come in any order: verticals 10
    // and 5 give top 5 and bottom 10, horizontals 20 and 30 give left and right.
    QDPt2Rect(Point{10, 20}, Point{5, 30}, &out);
    ExpectRect(out, 5, 20, 10, 30);

    QDSetRect(&r, 1, 2, 3, 4);   // left, top, right, bottom
    ExpectRect(r, 2, 1, 4, 3);
    // Horizontal distance first: left 1 + 10 = 11, top 2 + 100 = 102.
    QDOffsetRect(&r, 10, 100);
    ExpectRect(r, 102, 11, 104, 13);
    // 32760 + 10 = 32770 does not fit in int16_t and comes out as 32770 - 65536 = -32766.
    Rect big = R(0, 32760, 10, 32767);
    QDOffsetRect(&big, 10, 0);   // wraps in 16 bits
    EXPECT_EQ(big.left, -32766);
    EXPECT_TRUE(QDEmptyRect(&out) == false);
    // Zero height is enough to be empty, although the width is 10.
    Rect flat = R(3, 0, 3, 10);
    EXPECT_TRUE(QDEmptyRect(&flat));
    EXPECT_TRUE(QDEqualRect(&a, &a));
    EXPECT_FALSE(QDEqualRect(&a, &b));

    ovak::VRect v;
    // VRect holds x, y, width and height, so the sides become 70 - 20 = 50 and 40 - 10 = 30.
    MacRectToVRect(R(10, 20, 40, 70), v);
    EXPECT_EQ(v, (ovak::VRect{20, 10, 50, 30}));
    // The right edge is 20.4 + 49.8 = 70.2, which becomes 70. Cutting the width to 49 on its own
    // would give 69.
    VRectToMacRect(ovak::VRect{20.4, 10.0, 49.8, 30.0}, r);
    ExpectRect(r, 10, 20, 40, 70);
}

TEST(LegacyTypes, StylesJustificationsAndModifiers)
{
    // Covers every combination of the seven style bits, so no two styles may share a face.
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ(VFontFaceToStyle(StyleToFontFace(uint8_t(s))), s);
    // The bits are reordered, not shifted: style bits 0, 1, 3 and 6 go to face bits 1, 0, 6 and 3.
    EXPECT_EQ(StyleToFontFace(1), 1 << 1);   // bold
    EXPECT_EQ(StyleToFontFace(2), 1 << 0);   // italic
    EXPECT_EQ(StyleToFontFace(8), 1 << 6);   // outline
    EXPECT_EQ(StyleToFontFace(64), 1 << 3);  // extend

    // fPlain is the result expected when the second argument is false. Codes 0 and 12 both fall to
    // 7.
    struct {
        short fJust;
        int32_t fPlain;
    } justs[] = {{8, 0}, {9, 2}, {10, 0}, {11, 1}, {0, 7}, {12, 7}};
    for (const auto& j : justs)
        EXPECT_EQ(ObjTextJustToOVAKJustification(j.fJust, false), j.fPlain) << j.fJust;
    // With true, code 3 follows the layout direction: 0 with no query set, 2 once the query
    // answers right to left.
    EXPECT_EQ(ObjTextJustToOVAKJustification(3, true), 0);
    SetLegacyRightToLeftLayoutQuery([] { return true; });
    EXPECT_EQ(ObjTextJustToOVAKJustification(3, true), 2);
    // The query is global state and would otherwise still answer true in later tests.
    SetLegacyRightToLeftLayoutQuery(nullptr);
    // Indexed by the justification number, 0 to 6.
    int32_t aligns[] = {7, 0, 2, 1, 7, 3, 7};
    for (int j = 0; j <= 6; ++j)
        EXPECT_EQ(JustificationToAlign(ENTE_justification(j)), aligns[j]) << j;

    // The five low bits move up by one byte. In 0x22 the bit 0x20 has no counterpart and is
    // dropped, which leaves 0x02 and so 0x0200.
    EXPECT_EQ(KeyModifiersToMacModifiers(0x1F), 0x1F00);
    EXPECT_EQ(KeyModifiersToMacModifiers(0x22), 0x0200);
    EXPECT_EQ(MacModifiersToKeyModifiers(0x1300), 0x13);
    // The low byte and the top three bits are ignored on the way back.
    EXPECT_EQ(MacModifiersToKeyModifiers(0xE0FF), 0);
    EXPECT_EQ(GetNonToggleKeyModifiers(0x1F), 0x1B);   // all but caps lock
}

TEST(LegacyTypes, KeyMessages)
{
    // A message holds the key code in its high byte and the character in its low byte: "q" is 0x0C
    // and 0x71. A special key wins over the text, as key 13 with "x" shows; a character without a
    // table entry gives its byte alone.
    struct {
        uint16_t fKey;
        const char* fText;
        uint32_t fMessage;
    } cases[] = {
        {0, "q", 0x0C71}, {0, "Q", 0x0C51}, {0, "0", 0x1D30}, {0, " ", 0x3120}, {0, "+", 0x452B},
        {0, "!", 0x0021}, {0, "\xC3\xA9", 0x8E},   // an accented letter: its legacy byte alone
        {0, "", 0},       {116, "", 0x6010},        {13, "x", 0x240D}, {8, "", 0x3308},
        {123, "", 0x6F10}, {0, "\x7F", 0x7F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacKeyMessage(c.fKey, VString(c.fText)), c.fMessage) << c.fKey << " " << c.fText;
}

TEST(LegacyTypes, ColoursFontsAndResourceForks)
{
    RGBColor c;
    // Each byte is repeated to fill 16 bits, 0x80 to 0x8080. The alpha 0x10 has no place in
    // RGBColor.
    VColorToRGBColor(ovak::VColor(0xFF, 0x80, 0x00, 0x10), c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0x8080);
    EXPECT_EQ(c.blue, 0);
    ovak::VColor back(1, 2, 3, 4);
    // Only the high byte counts, without rounding: 0x12FF gives 0x12 and 0x0001 gives 0. Alpha is
    // set to 255, not left at the 4 it started with.
    RGBColorToVColor(RGBColor{0x12FF, 0xAB00, 0x0001}, back);
    EXPECT_EQ(back, ovak::VColor(0x12, 0xAB, 0, 255));
    // Both ways round trip for every 8-bit component.
    for (int v = 0; v < 256; ++v) {
        // The three components differ from each other for nearly all values, so swapped channels
        // would show.
        VColorToRGBColor(ovak::VColor(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)), c);
        RGBColorToVColor(c, back);
        EXPECT_EQ(back, ovak::VColor(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2))) << v;
    }

    VOldFontUtils::Init();
    EXPECT_EQ(VOldFontUtils::gFontNamePerID.size(), 31u);
    VString name;
    VOldFontUtils::GetQuickDrawFontName(21, 12, 0, name);
    EXPECT_EQ(name.ToStdString(), "Helvetica");
    VOldFontUtils::GetQuickDrawFontName(102, 12, 0, name);
    EXPECT_EQ(name.ToStdString(), "%Password");
    // Unknown numbers and the legacy system and application fonts are the
    // font manager's standard fonts.
    ovak::VFont* standard = ovak::VFontMgr::RetainStdFont(1);
    ASSERT_NE(standard, nullptr);
    // The name is copied into a std::string before Release, since the font may not outlive it.
    const std::string standardName = standard->GetName(3, false, true).ToStdString();
    standard->Release();
    EXPECT_FALSE(standardName.empty());
    for (int16_t number : {int16_t(0), int16_t(1), int16_t(999)}) {
        VOldFontUtils::GetQuickDrawFontName(number, 12, 0, name);
        EXPECT_EQ(name.ToStdString(), standardName) << number;
    }
    EXPECT_EQ(ovak::VFontMgr::RetainStdFont(-1), nullptr);
    EXPECT_EQ(VOldFontUtils::GetQuickDrawFontNum(VString("Helvetica")), 0);
    EXPECT_EQ(VOldFontUtils::AdjustTextFont(21), 21);

    // Values a failed call must overwrite: ref becomes -1 and open becomes 0.
    int16_t ref = 5;
    unsigned char open = 1;
    EXPECT_EQ(OpenVFileResourceFork(nullptr, 0, &ref, &open), -199);
    EXPECT_EQ(ref, -1);
    EXPECT_EQ(open, 0);
    std::string dir = ::testing::TempDir();
    ovak::VFile folder(ovak::VFilePath(VString(dir.c_str())));
    EXPECT_EQ(OpenVFileResourceFork(&folder, 0, &ref, &open), -43);
    std::string path = dir + "/legacy_fork_test.bin";
    // The temporary stream is closed at the end of this statement, so the file is written before
    // it is opened as a VFile.
    std::ofstream(path) << "x";
    ovak::VFile file(ovak::VFilePath(VString(path.c_str())));
    EXPECT_EQ(OpenVFileResourceFork(&file, 0, &ref, &open), -199);
    EXPECT_EQ(ref, -1);
    // The checks above are EXPECTs and do not leave the test when they fail, so the file is still
    // removed.
    std::remove(path.c_str());
}

// Key events read through the legacy key table, and their second text.
TEST(LegacyTypes, KeyEventsGiveTheTableMessages)
{
    using ovak::VKeyEvent;
    // fText goes in through the event's constructor, fAlternate through SetAlternateText.
    // fUseAlternate says whether the second text may stand in for an empty first one.
    struct Case {
        uint16_t fKey;
        const char* fText;
        const char* fAlternate;
        bool fUseAlternate;
        uint32_t fMessage;
    };
    const Case cases[] = {
        {37, "x", "", false, 0x7B1C},   // left arrow: the key decides, not the text
        {0, "a", "", false, 0x0061},
        {0, "Z", "", false, 0x065A},
        {0, "", "b", true, 0x0B62},     // no text: the second one
        {0, "", "b", false, 0},
        {0, "c", "d", true, 0x0863},    // a text is kept
    };
    for (const Case& c : cases) {
        VKeyEvent key(ovak::kEventSub_KeyDown, ovak::VWindow(), 0, VString(c.fText), c.fKey, 0);
        key.SetAlternateText(VString(c.fAlternate));
        EXPECT_EQ(GetKeyEventMacMessage(key, nullptr, c.fUseAlternate), c.fMessage) << c.fKey << c.fText;
        // The short call must behave like null and false. The row with only "b" shows the
        // difference: with the alternate allowed it would give 0x0B62 and not 0.
        if (!c.fUseAlternate) {
            EXPECT_EQ(GetKeyEventMacMessage(key), c.fMessage);
        }
    }
}
