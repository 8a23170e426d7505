// The legacy character set: decoding and encoding through Mac Roman, the
// 32000-byte limit of text handles, Pascal strings cut to their buffer, and
// the memory failures that give -3.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"

namespace {

using ovak::VString;

// Each of the 256 byte values must decode to a character of its own, or encoding could not give
// the same bytes back. The sample bytes fix a few table entries by value, since a round trip alone
// would also pass with two entries swapped.
TEST(MacRoman, KnownBytesDecodeAndEveryByteRoundTrips)
{
    const unsigned char bytes[] = {'A', 0x80, 0x8E, 0xA5, 0xCA};
    VString s;
    ASSERT_TRUE(MacStringToVString(bytes, 5, s));
    ASSERT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s[0], u'A');
    EXPECT_EQ(s[1], 0x00C4);   // A with diaeresis
    EXPECT_EQ(s[2], 0x00E9);   // e with acute
    EXPECT_EQ(s[3], 0x2022);   // bullet
    EXPECT_EQ(s[4], 0x00A0);   // no-break space

    // The values include 0, so both directions must work by length: a conversion that stopped at a
    // zero byte would end before the first character.
    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = uint8_t(i);
    ASSERT_TRUE(MacStringToVString(all, 256, s));
    EXPECT_EQ(s.GetLength(), 256);
    char** h = nullptr;
    ASSERT_EQ(VStringTo8ZTextHandle(s, &h), 0);
    ASSERT_EQ(GetHandleSize(h), 256);
    EXPECT_EQ(std::memcmp(*h, all, 256), 0);
    effhandle(&h);

    // A negative length fails and also empties s, which still held 256 characters, so a caller
    // that ignores the result sees no stale text.
    EXPECT_FALSE(MacStringToVString(all, -1, s));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(scriptmanager);
}

TEST(MacRoman, TextHandlesStopAt32000BytesAndEmptyGivesNone)
{
    // Each letter takes one byte, so 8000 of the 40000 do not fit. The cut is not an error: the
    // call still returns 0.
    VString longText;
    for (int i = 0; i < 40000; ++i)
        longText.AppendUniChar(u'a' + i % 26);
    char** h = nullptr;
    ASSERT_EQ(VStringTo8ZTextHandle(longText, &h), 0);
    EXPECT_EQ(GetHandleSize(h), 32000);
    // 31999 % 26 is 19, so the last byte kept is 't'; the cut keeps the start of the text.
    EXPECT_EQ((*h)[31999], char('a' + 31999 % 26));

    // Into an existing handle: it ends with the converted size.
    ASSERT_EQ(VStringTo8ZTextHandle(VString("caf\xC3\xA9"), h), 0);
    // The five UTF-8 bytes are four characters, one byte each in Mac Roman, so the handle shrinks
    // from 32000 to 4.
    ASSERT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(uint8_t((*h)[3]), 0x8E);
    ASSERT_EQ(VStringTo8ZTextHandle(VString(), h), 0);
    EXPECT_EQ(GetHandleSize(h), 0);
    effhandle(&h);

    // The non-null start value shows that the call itself writes null for empty text. There is
    // then nothing to free.
    h = reinterpret_cast<char**>(1);
    EXPECT_EQ(VStringTo8ZTextHandle(VString(), &h), 0);
    EXPECT_EQ(h, nullptr);

    // A character outside the set still takes one byte.
    ASSERT_EQ(VStringTo8ZTextHandle(VString(u"x\u4E2Dy"), &h), 0);
    EXPECT_EQ(GetHandleSize(h), 3);
    effhandle(&h);
}

TEST(MacRoman, MemoryFailuresGiveMinusThree)
{
    char** h = nullptr;
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(VStringTo8ZTextHandle(VString("abc"), &h), -3);
    EXPECT_EQ(h, nullptr);
    // One byte is too small for "abc", so the call has to grow the handle and meets the forced
    // failure there.
    h = nouvhandle(1);
    **h = 'k';
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(VStringTo8ZTextHandle(VString("abc"), h), -3);
    EXPECT_EQ(GetHandleSize(h), 1) << "left as it was";
    EXPECT_EQ(**h, 'k');
    // Clears any failure still pending, so that it cannot hit an allocation in a later test.
    MacHandle_FailNextAllocations(0);
    effhandle(&h);
}

TEST(MacRoman, PascalStringsAreCutToTheirBuffer)
{
    struct Case {
        const char* fText;
        // The size counts the length byte: 4 leaves room for three characters, 6 just holds
        // "hello", and 1 holds only a zero length.
        unsigned long fSize;
        int fLength;
        bool fWhole;
    };
    const Case cases[] = {
        {"hello", 256, 5, true}, {"hello", 4, 3, false}, {"hello", 6, 5, true}, {"", 256, 0, true},
        {"hello", 1, 0, false},
    };
    for (const Case& c : cases) {
        unsigned char buf[300];
        std::memset(buf, 0xEE, sizeof buf);
        EXPECT_EQ(VStringToMacPString(VString(c.fText), buf, c.fSize), c.fWhole) << c.fText << c.fSize;
        EXPECT_EQ(buf[0], c.fLength);
        EXPECT_EQ(std::memcmp(buf + 1, c.fText, size_t(c.fLength)), 0);
        EXPECT_EQ(buf[1 + c.fLength], 0xEE) << "nothing written past the string";
    }
    // A buffer of 300 has room for 299 characters, so here the one-byte length sets the limit, not
    // the buffer.
    VString big;
    for (int i = 0; i < 300; ++i)
        big.AppendUniChar(u'z');
    unsigned char buf[300];
    EXPECT_FALSE(VStringToMacPString(big, buf, sizeof buf));
    EXPECT_EQ(buf[0], 255) << "a Pascal string never passes 255 bytes";
    buf[0] = 0x77;
    EXPECT_FALSE(VStringToMacPString(VString("x"), buf, 0));
    EXPECT_EQ(buf[0], 0x77) << "a buffer of size 0 is not written";
}

TEST(MacRoman, TruncateOnlyShortens)
{
    // The calls build on each other: 9 leaves the length at 5, 3 lowers it, and -4 becomes 0
    // instead of wrapping to 252 in the unsigned byte.
    unsigned char s[] = {5, 'a', 'b', 'c', 'd', 'e'};
    _truncate(s, 9);
    EXPECT_EQ(s[0], 5);
    _truncate(s, 3);
    EXPECT_EQ(s[0], 3);
    _truncate(s, -4);
    EXPECT_EQ(s[0], 0);
}

}  // namespace
