// Key names of shortcuts and the runtime helpers beside them.
#include <gtest/gtest.h>

#include <cstring>

#include "forms/model/VKeyNames.h"

using ovak::VString;

// Checks names and codes in both directions, so one table row covers both conversions and the
// navigation test.
TEST(KeyNames, NamesAndCodes)
{
    struct Case {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"[Backspace]", 8}, {"[Tab]", 9},   {"[Return]", 13}, {"[Esc]", 27},  {"[Page up]", 33}, {"[down arrow]", 40},
        {"[Enter]", 43},    {"[Help]", 47}, {"[F1]", 112},    {"[F12]", 123}, {"[F15]", 126},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VStringToKeyCode(VString(c.name)), c.code) << c.name;
        // The old content proves that a known code replaces the string.
        VString name("stale");
        KeyCodeToVString(c.code, name);
        EXPECT_EQ(name.ToStdString(), c.name);
        EXPECT_TRUE(IsNavigationKeyCode(c.code));
    }
    // Names need their brackets and exact spacing, and the function keys end at F15; anything else
    // gives code 0.
    for (const char* other : {"[F16]", "F1", "[Space]", "", "[tab ]"})
        EXPECT_EQ(VStringToKeyCode(VString(other)), 0u) << other;
    EXPECT_EQ(VStringToKeyCode(VString("[TAB]")), 9u);   // the toolbox equality ignores case
    VString name("kept");
    // A code without a name, here 44, leaves the caller's string as it was, so callers must set it
    // beforehand.
    KeyCodeToVString(44, name);
    EXPECT_EQ(name.ToStdString(), "kept");
    EXPECT_FALSE(IsNavigationKeyCode(65));
    EXPECT_TRUE(IsNavigationKey(VString("[Del]")));
}

TEST(KeyNames, DisplayNameOfCharacters)
{
    // ASCII letters are shown in upper case, the accented letter stays as it is, and control
    // character 1 becomes a backslash and its number.
    struct Case {
        const char* chars;
        const char* shown;
    } cases[] = {{"a", "A"}, {"q1", "Q1"}, {"Z", "Z"}, {"\xC3\xA9", "\xC3\xA9"}, {"\x01", "\\1"}};
    for (const Case& c : cases) {
        VString out("stale");
        KeyString(out, VString(c.chars), 0, 0);
        EXPECT_EQ(out.ToStdString(), c.shown) << c.chars;
    }
    VString out("stale");
    // Without characters and with code 0 the output is cleared, while the unnamed code 65 below
    // leaves it alone.
    KeyString(out, VString(), 0, 0);
    EXPECT_TRUE(out.IsEmpty());
    out = VString("stale");
    KeyString(out, VString(), 65, 0);   // a code without a display name
    EXPECT_EQ(out.ToStdString(), "stale");
}

TEST(KeyNames, NumbersRectanglesAndFlags)
{
    // The integer keeps the low 16 bits (40000 - 65536 = -25536), while the long integer stops at
    // its limits for 1e12. Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and
    // NaN gives 0 in both.
    struct Case {
        double value;
        int16_t integer;
        int32_t longint;
    } cases[] = {
        {40000.0, -25536, 40000},
        {2.5, 2, 2},
        {3.5, 4, 4},
        {-2.5, -2, -2},
        {1e12, int16_t(uint16_t(uint64_t(1000000000000LL) & 0xFFFF)), INT32_MAX},
        {-1e12, int16_t(uint16_t(uint64_t(-1000000000000LL) & 0xFFFF)), INT32_MIN},
        {NAN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Num2Integer(&c.value), c.integer) << c.value;
        EXPECT_EQ(Num2Longint(&c.value), c.longint) << c.value;
    }
    double x = 2, y = 10;
    EXPECT_EQ(XpwrY(&x, &y), 1024);

    // The order is top, left, bottom, right, so both pairs are reversed here and both must be
    // swapped.
    Rect r{30, 40, 10, 20};
    MakePositiveRect(r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(r.right, 40);

    EXPECT_EQ(DfltLayoutScriptFlags(), 0xF1C061001EBD27FFull);
    EXPECT_EQ(DfltScriptFlags(7, 0), 0x9801FAu);
    // Passing 3 instead of 0 as second argument clears bits 1 and 3: 0xFA becomes 0xF0 in the low
    // byte.
    EXPECT_EQ(DfltScriptFlags(7, 3), 0x9801F0u);
    EXPECT_EQ(GetScrollBarSize(), 16);
}

TEST(KeyNames, TrailingNumberOfAPascalString)
{
    // Only digits at the very end count, so "12a" gives 0. The result wraps at 16 bits: 65537 -
    // 65536 = 1.
    struct Case {
        const char* text;
        int16_t number;
    } cases[] = {{"Item12", 12}, {"Item", 0}, {"12a", 0}, {"7", 7}, {"", 0}, {"x65537", 1}};
    for (const Case& c : cases) {
        // A Pascal string holds its length in byte 0 and has no terminator, so 256 bytes fit the
        // longest one of 255 characters.
        unsigned char p[256];
        p[0] = uint8_t(std::strlen(c.text));
        std::memcpy(p + 1, c.text, p[0]);
        EXPECT_EQ(GetItemNum(p), c.number) << c.text;
    }
    EXPECT_EQ(GetItemNum(nullptr), 0);
}
