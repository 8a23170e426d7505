// Percent-decoding of URL texts, strict and lenient, and the hexadecimal
// digits that every reader of hexadecimal text uses.
#include <gtest/gtest.h>

#include "platform/core/VHexDigits.h"
#include "platform/core/VPercentDecoding.h"

using namespace ovak;

TEST(HexDigits, BytesUnitsAndCodePoints)
{
    struct Case {
        uint32_t fChar;
        int fValue;
    };
    // The edges of each range and their neighbours, then units and code
    // points whose low byte is a digit.
    const Case cases[] = {
        {'0', 0},    {'9', 9},    {'a', 10},    {'f', 15},    {'A', 10},     {'F', 15},        {'/', -1},
        {':', -1},   {'`', -1},   {'g', -1},    {'@', -1},    {'G', -1},     {' ', -1},        {0, -1},
        {0x130, -1}, {0x141, -1}, {0xFF10, -1}, {0xFF21, -1}, {0x10030, -1}, {0xFFFFFF30, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fChar);
        EXPECT_EQ(vHexDigitValue(c.fChar), c.fValue);
        if (c.fChar <= 0xFFFF) {
            EXPECT_EQ(vHexDigitValue(uint16_t(c.fChar)), c.fValue);
        }
        if (c.fChar <= 0x7F) {
            EXPECT_EQ(vHexDigitValue(char(c.fChar)), c.fValue);
        }
    }
    // A byte above 127 is no digit, whether char is signed or not.
    EXPECT_EQ(vHexDigitValue(char(0xB0)), -1);
    EXPECT_EQ(vHexDigitValue(char(0xC1)), -1);
    static_assert(vHexDigitValue('c') == 12, "usable in constant expressions");
}

TEST(PercentDecoding, StrictAndLenientForms)
{
    struct Case {
        const char* fIn;
        bool fStrict;
        bool fValid;
        const char* fOut;
    };
    const Case cases[] = {
        {"a%20b", true, true, "a b"},
        {"%41%62", false, true, "Ab"},
        {"%4a%4A", true, true, "JJ"},
        {"100%", true, false, ""},
        {"100%", false, true, "100%"},
        {"%zz1", true, false, ""},
        {"%zz1", false, true, "%zz1"},
        {"%4", false, true, "%4"},
        {"a%00b", true, false, ""},
        {"a%00b", false, false, ""},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fIn) + (c.fStrict ? " strict" : " lenient"));
        std::string out;
        const bool valid = vPercentDecode(c.fIn, out, c.fStrict);
        EXPECT_EQ(valid, c.fValid);
        if (c.fValid) {
            EXPECT_EQ(out, c.fOut);
        }
    }
}
