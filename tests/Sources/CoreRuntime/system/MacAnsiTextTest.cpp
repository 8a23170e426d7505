// The 8-bit conversions between Mac OS Roman and Windows-1252 given to
// plug-ins: every byte goes there and back, shared characters keep their
// identity, and the Mac ellipsis becomes three full stops, in place too.
#include <gtest/gtest.h>

#include <string>

#include "Sources/CoreRuntime/detail/VMacAnsiText.h"

namespace {

TEST(MacAnsiText, EveryByteComesBackAndSharedCharactersKeepTheirIdentity)
{
    for (int b = 0; b < 256; ++b) {
        if (b == 0xC9)
            continue;   // the ellipsis does not stay one byte
        char mac = char(b), windows = 0, back = 0;
        ASSERT_EQ(fmMacToAnsi(&mac, &windows, 1), 1) << b;
        ASSERT_EQ(fmAnsiToMac(&windows, &back, 1), 1) << b;
        EXPECT_EQ(back, mac) << b;
        if (b < 0x80) {
            EXPECT_EQ(windows, mac) << b;
        }
    }
    // Mac é, ü, €, ™ and "ﬁ" (no Windows counterpart, paired with 0xDE).
    const std::string mac("\x8E\x9F\xDB\xAA\xDE", 5);
    std::string windows(5, '\0');
    ASSERT_EQ(fmMacToAnsi(mac.data(), windows.data(), 5), 5);
    EXPECT_EQ(windows, std::string("\xE9\xFC\x80\x99\x8A", 5));
}

TEST(MacAnsiText, TheEllipsisBecomesThreeFullStopsAndLengthsBelowOneStay)
{
    char one[3] = {char(0xC9), 0, 0};
    EXPECT_EQ(fmMacToAnsi(one, one, 1), 3);
    EXPECT_EQ(std::string(one, 3), "...");
    char text[16] = "a\xC9" "b\xC9" "c";
    EXPECT_EQ(fmMacToAnsi(text, text, 5), 9);
    EXPECT_EQ(std::string(text, 9), "a...b...c");
    char other[16] = {};
    EXPECT_EQ(fmMacToAnsi("\xC9z", other, 2), 4);
    EXPECT_EQ(std::string(other, 4), "...z");
    EXPECT_EQ(fmMacToAnsi("x", other, 0), 0);
    EXPECT_EQ(fmMacToAnsi("x", other, -3), -3);
    EXPECT_EQ(fmAnsiToMac("x", other, -3), 0);
}

}  // namespace
