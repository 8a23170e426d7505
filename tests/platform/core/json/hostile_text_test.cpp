// JSON text that a hostile or broken peer sends: nesting far past the
// limit, a string of 100 MB, ill-formed UTF-8, a number of 10,000 digits.
// Each reads to its value or its error, with no crash or stack overflow,
// and long texts write back whole.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// VE_OK and the value, or the error and its message.
struct Result {
    VError fError;
    VJSONValue fValue;
    std::string fMessage;
};

Result ReadHostile(const std::string& inText)
{
    Result r;
    r.fError = VJSONImporter::ParseUTF8(inText.data(), inText.size(), r.fValue);
    if (const VErrorBase* last = VErrorContext::Current().GetLast(); r.fError != VE_OK && last != nullptr)
        r.fMessage = ToUTF8(last->GetMessage());
    VErrorContext::Current().Clear();
    return r;
}

}   // namespace

TEST(JSONHostileText, NestingFarPastTheLimitStopsAtIt)
{
    const struct {
        std::string open, close;
        size_t column;   // of the opening that goes one level too deep
    } cases[] = {
        {"[", "]", 513},
        {"{\"a\":", "}", 512 * 5 + 1},
        {"[{\"k\":", "}]", 256 * 6 + 1},
    };
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += c.open;
        text += "0";
        for (int i = 0; i < 100000; ++i)
            text += c.close;
        Result r = ReadHostile(text);
        EXPECT_EQ(r.fError, VE_JSON_SYNTAX) << c.open;
        EXPECT_TRUE(r.fValue.IsUndefined());
        EXPECT_EQ(r.fMessage,
                  "JSON syntax error at line 1, column " + std::to_string(c.column) + ": nested too deeply");
        // The same text as UTF-16 fails the same way.
        VJSONImporter importer{VString(text.c_str())};
        VJSONValue v;
        EXPECT_EQ(importer.Parse(v), VE_JSON_SYNTAX);
        EXPECT_EQ(importer.GetErrorColumn(), VIndex(c.column));
        VErrorContext::Current().Clear();
    }
}

TEST(JSONHostileText, AHundredMegabyteStringReadsAndWritesBack)
{
    const size_t length = 100u * 1024 * 1024;
    std::string text;
    text.reserve(length + 16);
    text += '"';
    text.append(length / 2, 'a');
    text += "\\n\xC3\xA9\\ud83d\\ude00";
    text.append(length - text.size(), 'b');
    text += '"';
    Result r = ReadHostile(text);
    ASSERT_EQ(r.fError, VE_OK);
    const VString* s = r.fValue.GetStringPtr();
    ASSERT_NE(s, nullptr);
    const VIndex half = VIndex(length / 2);
    // The escapes and the two-byte character shrink: 16 bytes, 4 units.
    ASSERT_EQ(s->GetLength(), VIndex(length - 13));
    EXPECT_EQ((*s)[0], u'a');
    EXPECT_EQ((*s)[half - 1], u'a');
    EXPECT_EQ((*s)[half], u'\n');
    EXPECT_EQ((*s)[half + 1], 0x00E9);
    EXPECT_EQ((*s)[half + 2], 0xD83D);
    EXPECT_EQ((*s)[half + 3], 0xDE00);
    EXPECT_EQ((*s)[half + 4], u'b');
    EXPECT_EQ((*s)[s->GetLength() - 1], u'b');

    VJSONWriter writer;
    VString written;
    ASSERT_EQ(writer.StringifyValue(r.fValue, written), VE_OK);
    ASSERT_EQ(written.GetLength(), s->GetLength() + 2 + 1);   // quotes, and "\n" written as two units
    EXPECT_EQ(written[0], u'"');
    EXPECT_EQ(written[half + 1], u'\\');
    EXPECT_EQ(written[half + 2], u'n');
    EXPECT_EQ(written[half + 3], 0x00E9);
    EXPECT_EQ(written[written.GetLength() - 1], u'"');
    r.fValue.SetUndefined();
    written.Clear();

    // Cut before its closing quote, it is refused at the end of the text.
    text.pop_back();
    Result cut = ReadHostile(text);
    EXPECT_EQ(cut.fError, VE_JSON_SYNTAX);
    EXPECT_TRUE(cut.fValue.IsUndefined());
    EXPECT_EQ(cut.fMessage, "JSON syntax error at line 1, column " + std::to_string(length) + ": unterminated string");
}

TEST(JSONHostileText, IllFormedUTF8ReadsAsReplacementCharacters)
{
    // In a string each ill-formed piece is one U+FFFD, as the string decoder
    // reads it; outside a string it is an unexpected character, placed in
    // UTF-16 units.
    const struct {
        std::string text;
        std::vector<UniChar> units;
    } good[] = {
        {"\"\xFF\"", {0xFFFD}},
        {"\"\xC0\xAF\"", {0xFFFD, 0xFFFD}},
        {"\"\xE2\x82\"", {0xFFFD}},
        {"\"\xED\xA0\x80x\"", {0xFFFD, 0xFFFD, 0xFFFD, u'x'}},
        {"\"\xF4\x90\x80\x80\"", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"\"\xF0\x9F\x98\"", {0xFFFD}},
        {"\"a\xF0\x9F\x98\x80\xC3\"", {u'a', 0xD83D, 0xDE00, 0xFFFD}},
    };
    for (const auto& c : good) {
        Result r = ReadHostile(c.text);
        ASSERT_EQ(r.fError, VE_OK) << c.text;
        const VString* s = r.fValue.GetStringPtr();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::vector<UniChar>(s->GetCPointer(), s->GetCPointer() + s->GetLength()), c.units) << c.text;
    }
    const struct {
        std::string text, message;
    } bad[] = {
        {"\xFF", "line 1, column 1: unexpected character"},
        {"[1,\xC3\xA9]", "line 1, column 4: unexpected character"},
        {"\"\xF0\x9F\x98\x80\xFF\" x", "line 1, column 7: unexpected text after the value"},
        {"[\"\xE2\x82\"\n,\xE2]", "line 2, column 2: unexpected character"},
        {"\"\xC3\xA9", "line 1, column 3: unterminated string"},
    };
    for (const auto& c : bad) {
        Result r = ReadHostile(c.text);
        EXPECT_EQ(r.fError, VE_JSON_SYNTAX) << c.text;
        EXPECT_EQ(r.fMessage, "JSON syntax error at " + c.message);
    }
}

TEST(JSONHostileText, NumbersOfTenThousandDigits)
{
    const std::string digits(10000, '7');
    EXPECT_EQ(ReadHostile(digits).fMessage, "JSON syntax error at line 1, column 1: number out of range");
    EXPECT_EQ(ReadHostile("[-" + digits + "]").fMessage, "JSON syntax error at line 1, column 2: number out of range");
    // In range once the exponent brings it back, or as a fraction.
    Result scaled = ReadHostile(digits + "e-9990");
    ASSERT_EQ(scaled.fError, VE_OK);
    EXPECT_DOUBLE_EQ(scaled.fValue.GetNumber(), 7777777777.7777777);
    Result fraction = ReadHostile("0." + digits);
    ASSERT_EQ(fraction.fError, VE_OK);
    EXPECT_DOUBLE_EQ(fraction.fValue.GetNumber(), 7.0 / 9.0);
    // Too small reads as zero, keeping its sign.
    Result tiny = ReadHostile("-0." + digits + "e-400");
    ASSERT_EQ(tiny.fError, VE_OK);
    EXPECT_EQ(tiny.fValue.GetNumber(), 0.0);
    EXPECT_TRUE(std::signbit(tiny.fValue.GetNumber()));
    // A malformed tail is found after all the digits.
    EXPECT_EQ(ReadHostile(digits + ".").fMessage,
              "JSON syntax error at line 1, column 10002: a digit is expected after the decimal point");
}

TEST(JSONHostileText, LongWrittenTextsKeepEveryUnit)
{
    // Enough elements that the writer's text outgrows its chain of small
    // blocks and moves into one growing block.
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    std::string expected = "[";
    for (int i = 0; i < 700000; ++i) {
        const std::string item = "e" + std::to_string(i) + (i % 7 == 0 ? "\t\xC3\xA9" : "");
        ASSERT_TRUE(a->Push(VJSONValue(VString(item.c_str()))));
        ASSERT_TRUE(a->Push(VJSONValue(double(i) / 4)));
        if (i > 0)
            expected += ',';
        expected += "\"e" + std::to_string(i) + (i % 7 == 0 ? "\\t\xC3\xA9" : "") + "\",";
        char buf[32];
        expected.append(buf, std::to_chars(buf, buf + sizeof buf, double(i) / 4).ptr);
    }
    expected += "]";
    VJSONWriter writer;
    VString text;
    ASSERT_EQ(writer.StringifyArray(a.Get(), text), VE_OK);
    EXPECT_GT(text.GetLength(), 4 * 1024 * 1024);
    EXPECT_TRUE(ToUTF8(text) == expected);
}
