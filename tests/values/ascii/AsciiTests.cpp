// ASCII folding equality and search on the three argument forms, the
// byte-to-text encoding, and the free-run search of a bitmap page.
#include "values/detail/VAsciiUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ovak::UniChar;
using ovak::VIndex;
using ovak::VString;

namespace {

std::u16string U(const char* inAscii)
{
    std::u16string s;
    for (const char* p = inAscii; *p; p++)
        s.push_back(char16_t(uint8_t(*p)));
    return s;
}

VString V(const char* inAscii)
{
    std::u16string u = U(inAscii);
    return VString(reinterpret_cast<const UniChar*>(u.data()), VIndex(u.size()));
}

}   // namespace

TEST(AsciiCompare, EqualityTable)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Content-Type", "content-type", true},
        {"GET", "get", true},
        {"", "", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"[@]", "{`}", false},    // only A to Z fold: '[' '@' ']' are not letters
        {"Z", "z", true},
        {"\xC3\x89", "\xC3\xA9", false},   // bytes outside ASCII compare as they are
        {"a1_B", "A1_b", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualASCIIString(V(c.a), V(c.b)), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualASCIIString(V(c.a), c.b), c.equal) << c.a << " / " << c.b;
        std::u16string u = U(c.a);
        EXPECT_EQ(EqualASCIIString(reinterpret_cast<const unsigned short*>(u.c_str()), c.b), c.equal) << c.a;
    }
    EXPECT_FALSE(EqualASCIIString(V("abc"), static_cast<const char*>(nullptr)));
    EXPECT_FALSE(EqualASCIIString(static_cast<const unsigned short*>(nullptr), "abc"));
}

TEST(AsciiCompare, SearchTable)
{
    struct Case {
        const char* text;
        const char* pattern;
        int32_t position;
    };
    const Case cases[] = {
        {"Text/HTML; charset", "html", 6},
        {"anything", "", 1},
        {"", "", 1},
        {"ab", "abc", 0},
        {"aaab", "aab", 2},
        {"abababc", "ababc", 3},
        {"SOAPAction: x", "soapaction", 1},
        {"no match here", "zz", 0},
        {"xyzXYZ", "Z", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindASCIIString(V(c.text), V(c.pattern)), c.position) << c.text << " / " << c.pattern;
        EXPECT_EQ(FindASCIIString(V(c.text), c.pattern), c.position) << c.text << " / " << c.pattern;
        std::u16string u = U(c.text);
        EXPECT_EQ(FindASCIIString(reinterpret_cast<const unsigned short*>(u.c_str()), c.pattern), c.position)
            << c.text;
    }
    std::u16string text = U("Text/HTML");
    EXPECT_EQ(_FindASCIIUniCString(reinterpret_cast<const UniChar*>(text.data()), int32_t(text.size()), "html", 4,
                                   true),
              0);
    EXPECT_EQ(_FindASCIIUniCString(reinterpret_cast<const UniChar*>(text.data()), int32_t(text.size()), "HTML", 4,
                                   true),
              6);
}

TEST(AsciiEncoding, BytesToTextAndBack)
{
    const unsigned char bytes[] = {0x00, 0xFF, 0x4A};
    unsigned char text[7] = {};
    xtranstab(bytes, 3, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 6), "@@OODJ");
    unsigned char back[3] = {1, 2, 3};
    xdetranstab(text, 3, back);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 3), std::vector<unsigned char>(bytes, bytes + 3));

    unsigned char untouched[2] = {0x11, 0x22};
    xtranstab(bytes, 0, untouched);
    xdetranstab(text, -1, untouched);
    EXPECT_EQ(untouched[0], 0x11);
    EXPECT_EQ(untouched[1], 0x22);
}

TEST(BitmapPage, FindsFreeRuns)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, unsigned char>> bytes;   // page bytes that differ from fill
        unsigned char fill;
        int runIn;
        int needed;
        int start;
        int runOut;
    };
    const Case cases[] = {
        {"first byte used low nibble", {{0, 0x0F}}, 0x00, 0, 10, 4, 28},
        {"all used passes no run on", {}, 0xFF, 2, 3, -1, 0},
        {"all free continues the incoming run", {}, 0x00, 5, 100, -1, 101},
        {"a used bit ends a long enough run", {{0, 0x00}, {1, 0x00}, {2, 0x01}}, 0xFF, 0, 12, 0, 16},
        {"too short a run restarts", {{0, 0xF0}, {1, 0xFF}, {4, 0x00}}, 0xFF, 0, 6, 32, 8},
        {"run at the end of the page", {{511, 0x00}, {510, 0x0F}}, 0xFF, 0, 100, 4084, 12},
        {"incoming run broken at once", {{0, 0x01}}, 0x00, 9, 10, 1, 31},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> page(512, c.fill);
        for (auto [at, v] : c.bytes)
            page[size_t(at)] = v;
        int run = c.runIn;
        int start = findplace_findbitrange(page.data(), &run, c.needed);
        EXPECT_EQ(run, c.runOut) << c.name;
        if (c.runOut != 0) {
            EXPECT_EQ(start, c.start) << c.name;
        }
    }
}
