// The Base64 coder: both readings, line breaks, and the memory-buffer form.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/VBase64Coder.h"

using namespace ovak;

// Checks the Base64 coder with two tables of cases and a round trip of all 256 byte values. The
// tables run the string functions, encoding with a line length and then decoding under a strict or
// a lenient reading. The last test goes through memory buffers, where the encoder's output feeds
// the decoder.
TEST(Base64, EncodesWithAndWithoutLineBreaks)
{
    struct Case {
        std::string fIn;
        size_t fLine;
        const char* fOut;
    };
    // With a line length of 6 the first group ends at column 4, short of it, and the second at 8,
    // so the break follows eight characters.
    const Case cases[] = {
        {"", 0, ""},
        {"f", 0, "Zg=="},
        {"fo", 0, "Zm8="},
        {"foo", 0, "Zm9v"},
        {"foob", 0, "Zm9vYg=="},
        {std::string("\0\xff\xfe", 3), 0, "AP/+"},
        // A break after each group that reaches the column, none after the last.
        {"foobar", 4, "Zm9v\r\nYmFy"},
        {"foobarx", 8, "Zm9vYmFy\r\neA=="},
        {"foobar", 8, "Zm9vYmFy"},
        {"foobarfoo", 6, "Zm9vYmFy\r\nZm9v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fOut);
        EXPECT_EQ(vBase64Encode(c.fIn, c.fLine), c.fOut);
    }
    // MIME bodies: 76 characters a line.
    const std::string body = vBase64Encode(std::string(100, 'a'), 76);
    // 100 bytes make 34 groups, or 136 characters: 76 before the break and 60 after it, too few
    // for a second one.
    EXPECT_EQ(body.find("\r\n"), 76u);
    EXPECT_EQ(body.find("\r\n", 78), std::string::npos);
}

TEST(Base64, StrictAndLenientReadings)
{
    struct Case {
        const char* fIn;
        EBase64Reading fReading;
        bool fValid;
        std::string fOut;
    };
    const auto kStrict = EBase64Reading::kStrict;
    const auto kLenient = EBase64Reading::kLenient;
    const Case cases[] = {
        {"", kStrict, true, ""},
        {"Zm9vYmFy", kStrict, true, "foobar"},
        {"Zm9vYg==", kStrict, true, "foob"},
        {"Zm9v\r\nYmFy", kStrict, true, "foobar"},
        {" Zm 8=\t", kStrict, true, "fo"},
        {"AP/+", kStrict, true, std::string("\0\xff\xfe", 3)},
        {"Zm8", kStrict, true, "fo"},   // a partial group gives what it holds
        {"Zm9v*mFy", kStrict, false, ""},
        {"Zg==Zg==", kStrict, false, ""},   // data after padding
        {"Zg===", kStrict, false, ""},
        {"Zg====", kStrict, false, ""},
        {"Zm9v*YmFy", kLenient, true, "foobar"},
        {"Zg==Zg==", kLenient, true, "f"},   // the first padding ends the text
        {"Zm\n9v\r\n", kLenient, true, "foo"},
        {"Zm9", kLenient, true, "fo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fIn) + (c.fReading == kStrict ? " strict" : " lenient"));
        // The text held beforehand shows that a valid decode replaces the output, even when the
        // input is empty.
        std::string out = "left over";
        EXPECT_EQ(vBase64Decode(c.fIn, out, c.fReading), c.fValid);
        if (c.fValid) {
            EXPECT_EQ(out, c.fOut);
        }
    }
}

TEST(Base64, MemoryBufferFormRoundTripsAndRefusesBadText)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(i));
    VMemoryBuffer<> encoded;
    ASSERT_TRUE(Base64Coder::Encode(bytes.data(), bytes.size(), encoded));
    const std::string text(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    VMemoryBuffer<> decoded;
    ASSERT_TRUE(Base64Coder::Decode(encoded.GetDataPtr(), encoded.GetDataSize(), decoded));
    EXPECT_EQ(std::string(static_cast<const char*>(decoded.GetDataPtr()), decoded.GetDataSize()), bytes);

    EXPECT_FALSE(Base64Coder::Decode("Zm9v!", 5, decoded));
    EXPECT_FALSE(Base64Coder::Decode(nullptr, 4, decoded));
    // Null with a size of zero is an empty input and succeeds, while null with a size of 4 is
    // refused above. The buffer still held the earlier encoding, so size 0 shows it was replaced.
    ASSERT_TRUE(Base64Coder::Encode(nullptr, 0, encoded));
    EXPECT_EQ(encoded.GetDataSize(), 0u);
}
