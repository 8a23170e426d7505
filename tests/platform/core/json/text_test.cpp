// JSON text: reading and writing round trips, writer options, and the
// refusal of bad text with its line and column.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// Turns a value into UTF-8 text by way of VString. EXPECT is used because gtest's ASSERT macros
// need a void function, so after a failure the test goes on with whatever text s holds.
std::string Write(const VJSONValue& inValue, uint32_t inOptions = 0)
{
    VJSONWriter writer(inOptions);
    VString s;
    EXPECT_EQ(writer.StringifyValue(inValue, s), VE_OK);
    return ToUTF8(s);
}

// Passes the length along with the bytes, so parsing does not depend on a terminating zero. A
// refused text is printed with the failure, and the caller still gets v and carries on.
VJSONValue Read(const std::string& inText)
{
    VJSONValue v;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), VE_OK) << inText;
    return v;
}

std::string RoundTrip(const std::string& inText, uint32_t inOptions = 0)
{
    return Write(Read(inText), inOptions);
}

}  // namespace

TEST(JSONText, RoundTripsCanonicalText)
{
    // Only text already in the writer's own form belongs here, since it must come back byte for
    // byte: upper-case hex digits, no spaces, two exponent digits as in 1e-07. "1E2" would fail,
    // as it returns as "100".
    const char* texts[] = {
        "null", "true", "false", "0", "-0", "3.25", "1e+21", "1e-07",
        R"("")", R"("a\"b\\c\n\t\r\b\f")", R"("\u0001\u001F")", "[]", "{}",
        R"([1,[2,[3,{"k":[{}]}]],"x"])", R"({"a":{"b":{"c":null}},"d":[true,false]})",
        R"({"":"empty name"})",
    };
    for (const char* t : texts)
        EXPECT_EQ(RoundTrip(t), t);
}

TEST(JSONText, NumbersReadBackExactly)
{
    // Includes the smallest denormal and the largest finite double. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold, so the literal is already rounded to an even neighbour before it
    // is written. The comparison is exact, with no tolerance.
    const double numbers[] = {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -2.5e-10, 9007199254740993.0, 1.2345678901234568e20};
    for (double d : numbers) {
        std::string text = Write(VJSONValue(d));
        EXPECT_EQ(Read(text).GetNumber(), d) << text;
    }
    // Valid input that is not in canonical form is normalised when written. Underflow is accepted,
    // whereas overflow such as 1e400 is a syntax error in the table of bad texts below.
    EXPECT_EQ(RoundTrip("1E2"), "100");
    EXPECT_EQ(RoundTrip("1e-400"), "0");   // underflow reads as zero
    // JSON has no NaN or infinity: they are written null.
    EXPECT_EQ(Write(VJSONValue(std::nan(""))), "null");
    EXPECT_EQ(Write(VJSONValue(HUGE_VAL)), "null");
}

TEST(JSONText, NumbersAreWrittenInTheShortestForm)
{
    // Whole numbers take a path of their own in the writer: it must give
    // the same text as the general shortest form.
    auto shortest = [](double d) {
        char buf[64];
        // Without a precision, to_chars gives the shortest text that reads back to the same
        // double, and takes fixed notation on a tie: 10000 stays "10000", 100000 becomes "1e+05",
        // 120000 stays "120000". It writes no terminating zero, hence the string built up to
        // r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        return std::string(buf, r.ptr);
    };
    // Gathers the places where the choice between fixed and exponent notation can change. The
    // first run, up to 120000, crosses 100000, the first whole number that is shorter with an
    // exponent.
    std::vector<double> numbers;
    for (int i = -2000; i <= 120000; ++i)
        numbers.push_back(i);
    // Scales short and long digit patterns by 1 to 1e17, in both signs, so trailing zeros are met
    // at many lengths. The largest product is about 1e23, beyond any 64-bit integer.
    double power = 1;
    for (int e = 0; e <= 17; ++e, power *= 10)
        for (double k : {1.0, 2.0, 7.0, 10.0, 12.0, 99.0, 100.0, 101.0, 123456.0, 1000001.0})
            for (double sign : {1.0, -1.0})
                numbers.push_back(sign * k * power);
    // A fixed seed gives the same numbers on every run, so a failure can be repeated. The unsigned
    // multiplication wraps modulo 2^64 by definition.
    uint64_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The shift runs from 11 to 50, leaving at most 53 bits and at least room for 14. Each
        // integer therefore converts to double exactly, and the magnitudes vary widely.
        numbers.push_back(double(seed >> (11 + seed % 40)));
    }
    // Negative zero equals zero in a comparison, yet must be written "-0"; a plain conversion to
    // an integer would lose the sign.
    numbers.push_back(-0.0);
    numbers.push_back(999999999999999.0);
    numbers.push_back(1e15);
    numbers.push_back(0.5);
    // ASSERT stops at the first mismatch, which keeps one fault from printing many thousands of
    // failures.
    for (double d : numbers)
        ASSERT_EQ(Write(VJSONValue(d)), shortest(d)) << d;
}

TEST(JSONText, UnicodeEscapesAndSurrogatePairs)
{
    VJSONValue v = Read(R"("\u00e9\u20AC\ud83d\ude00/")");
    ASSERT_TRUE(v.IsString());
    const VString& s = *v.GetStringPtr();
    // Lengths count UTF-16 units: one each for the first two escapes, two for the surrogate pair
    // and one for the slash. The check must stop the test, because the units are indexed next.
    ASSERT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s[0], 0x00E9);
    EXPECT_EQ(s[1], 0x20AC);
    EXPECT_EQ(s[2], 0xD83D);
    EXPECT_EQ(s[3], 0xDE00);
    // Written back as the characters themselves (UTF-8 here).
    EXPECT_EQ(Write(v), "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80/\"");
    // The slash changes only under this option. The pair D83D DE00 is joined to U+1F600 and
    // written as the four bytes F0 9F 98 80, not as three bytes for each half.
    EXPECT_EQ(Write(v, kJSONWriter_EscapeSlash), "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\\/\"");
    // Raw UTF-8 input reads the same.
    EXPECT_EQ(Read("\"\xF0\x9F\x98\x80\"").GetStringPtr()->GetLength(), 2);
}

// Long strings are written a piece at a time: an escape, a surrogate pair
// or a lone surrogate gives the same text wherever it falls, in the text
// and in the UTF-8 bytes, under the options that change it.
TEST(JSONText, LongStringsWriteTheSameWhereverAnEscapeFalls)
{
    // fMiddle is set between a run of 'a' and a final 'z'; fWritten is the UTF-8 expected for that
    // middle part alone, without quotes.
    struct Case {
        std::vector<UniChar> fMiddle;
        uint32_t fOptions;
        std::string fWritten;
    };
    // Each unpaired surrogate becomes one U+FFFD (EF BF BD). In D83D D83D DE00 the first half is
    // replaced, while the second must still join the low half after it.
    const Case kCases[] = {
        {{0xD83D, 0xDE00}, 0, "\xF0\x9F\x98\x80"},
        {{0xD83D}, 0, "\xEF\xBF\xBD"},   // lone high, then plain text
        {{0xDE00, 0xD83D}, 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{0xD83D, 0xD83D, 0xDE00}, 0, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {{0x01, u'"', u'\\', 0x1F}, 0, "\\u0001\\\"\\\\\\u001F"},
        {{0x2028, 0x7F, u'/'}, 0, "\xE2\x80\xA8\x7F/"},
        {{0x2028, 0x7F, u'/'}, kJSONWriter_EscapeControls | kJSONWriter_EscapeSlash, "\\u2028\\u007F\\/"},
        {{0xE9, 0x800}, 0, "\xC3\xA9\xE0\xA0\x80"},
    };
    // The lengths lie around multiples of 256. With 255 units before, a high surrogate sits at
    // index 255 and its low half at 256, so the pair straddles the multiple; 511 does the same at
    // 512.
    for (size_t before : {0, 1, 254, 255, 256, 257, 511, 512}) {
        for (const Case& c : kCases) {
            std::vector<UniChar> units(before, u'a');
            units.insert(units.end(), c.fMiddle.begin(), c.fMiddle.end());
            // The 'z' gives a lone high surrogate an ordinary unit to be followed by. The case
            // where nothing follows is tested after the inner loop.
            units.push_back(u'z');
            const VJSONValue value{VString(units.data(), VIndex(units.size()))};
            const std::string expected = "\"" + std::string(before, 'a') + c.fWritten + "z\"";
            EXPECT_EQ(Write(value, c.fOptions), expected) << before << " units before, case " << (&c - kCases);
            std::string bytes;
            // Writes straight to UTF-8 bytes, whereas Write goes through VString. Both routes must
            // agree on pairs, replacements and escapes.
            ASSERT_EQ(VJSONWriter(c.fOptions).StringifyValueUTF8(value, bytes), VE_OK);
            EXPECT_EQ(bytes, expected) << before << " units before, case " << (&c - kCases);
        }
        // A string that ends on a high surrogate.
        std::vector<UniChar> units(before, u'a');
        // With no unit left to pair with, the high surrogate must still come out as U+FFFD rather
        // than be dropped while waiting for a low half.
        units.push_back(0xD800);
        EXPECT_EQ(Write(VJSONValue{VString(units.data(), VIndex(units.size()))}),
                  "\"" + std::string(before, 'a') + "\xEF\xBF\xBD\"");
    }
    // Every unit escaped: six for one, over many pieces.
    const std::vector<UniChar> controls(1000, 0x01);
    // 1000 units grow to 6000 characters plus two quotes, so the output is far longer than the
    // input.
    std::string escaped = "\"";
    for (size_t i = 0; i < controls.size(); ++i)
        escaped += "\\u0001";
    escaped += "\"";
    const VJSONValue value{VString(controls.data(), VIndex(controls.size()))};
    EXPECT_EQ(Write(value), escaped);
    std::string bytes;
    ASSERT_EQ(VJSONWriter().StringifyValueUTF8(value, bytes), VE_OK);
    EXPECT_EQ(bytes, escaped);
}

TEST(JSONText, WriterOptions)
{
    VJSONValue v = Read(R"({"a":[1,{"b":"x\u007f\u2028"}],"e":[],"o":{}})");
    EXPECT_EQ(Write(v), "{\"a\":[1,{\"b\":\"x\x7F\xE2\x80\xA8\"}],\"e\":[],\"o\":{}}");
    EXPECT_EQ(Write(v, kJSONWriter_EscapeControls), R"({"a":[1,{"b":"x\u007F\u2028"}],"e":[],"o":{}})");
    // Pretty text indents with one tab a level and puts a space after the colon. Empty arrays and
    // objects stay closed on one line.
    EXPECT_EQ(Write(v, kJSONWriter_Pretty | kJSONWriter_EscapeControls),
              "{\n\t\"a\": [\n\t\t1,\n\t\t{\n\t\t\t\"b\": \"x\\u007F\\u2028\"\n\t\t}\n\t],\n"
              "\t\"e\": [],\n\t\"o\": {}\n}");
    // Pretty text reads back to the same value.
    EXPECT_EQ(RoundTrip(Write(v, kJSONWriter_Pretty)), Write(v));
}

TEST(JSONText, WriterFormsOfModelOnlyValues)
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    ASSERT_TRUE(o->SetProperty("gone", VJSONValue()));
    VTime t;
    t.FromUTCTime(2020, 2, 29);
    ASSERT_TRUE(o->SetProperty("when", VJSONValue(t)));
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    ASSERT_TRUE(a->Push(VJSONValue()));
    ASSERT_TRUE(o->SetProperty("list", VJSONValue(a.Get())));
    // An undefined property is left out, an undefined element is null.
    EXPECT_EQ(Write(VJSONValue(o.Get())), R"({"when":"2020-02-29T00:00:00.000Z","list":[null]})");
    // A lone surrogate in a model string cannot be written as such.
    const UniChar lone[] = {u'a', 0xD800, u'b'};
    // The literal is split before "b" because b is a hex digit: joined, it would be read as part
    // of the \xBD escape.
    EXPECT_EQ(Write(VJSONValue(VString(lone, 3))), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(JSONText, WriterRefusesStructuresThatContainThemselves)
{
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    ASSERT_TRUE(a->Push(VJSONValue(a.Get())));
    VJSONWriter writer;
    // Starts with old text so that the empty result below proves a failed write clears the output.
    VString s("old");
    VErrorContext::Current().Clear();
    EXPECT_EQ(writer.StringifyArray(a.Get(), s), VE_INVALID_PARAMETER);
    EXPECT_TRUE(s.IsEmpty());
    // The array holds a counted reference to itself, which would keep it alive for good. Releasing
    // its dependencies breaks that cycle and also empties it, so the write below shows just the
    // two new elements.
    a->ReleaseDependencies();
    // A node met twice without a cycle is fine.
    VRefPtr<VJSONArray> leaf = AdoptRef(new VJSONArray());
    // The same leaf is added twice as a sibling. Cycle detection must look at the containers
    // currently open, not at every node met so far, or this would be refused.
    ASSERT_TRUE(a->Push(VJSONValue(leaf.Get())));
    ASSERT_TRUE(a->Push(VJSONValue(leaf.Get())));
    EXPECT_EQ(writer.StringifyArray(a.Get(), s), VE_OK);
    EXPECT_EQ(ToUTF8(s), "[[],[]]");
    VErrorContext::Current().Clear();
}

TEST(JSONText, RepeatedKeysKeepFirstPlaceAndLastValue)
{
    EXPECT_EQ(RoundTrip(R"({"a":1,"b":2,"a":3})"), R"({"a":3,"b":2})");
}

TEST(JSONText, SyntaxErrorsGiveLineAndColumn)
{
    struct Case {
        const char* text;
        VIndex line, column;
    };
    const Case cases[] = {
        {"", 1, 1},
        {"   ", 1, 4},
        {"[1,]", 1, 4},
        {"{\"a\":1,}", 1, 8},
        {"{\"a\" 1}", 1, 6},
        {"{a:1}", 1, 2},
        {"[1 2]", 1, 4},
        {"01", 1, 2},
        {"-", 1, 2},
        {"1.", 1, 3},
        {"1e+", 1, 4},
        {".5", 1, 1},
        {"+1", 1, 1},
        {"1e400", 1, 1},
        {"tru", 1, 4},
        {"nul1", 1, 1},
        {"'x'", 1, 1},
        {"\"abc", 1, 5},
        {"\"a\tb\"", 1, 3},
        {"\"\\x\"", 1, 2},
        {"\"\\u12G4\"", 1, 6},
        {"[1]\n  x", 2, 3},
        {"{\r\n\"a\": [\r\n  1,\r\n  ]}", 4, 3},
        {"[1] /* comment */", 1, 5},
        {"NaN", 1, 1},
        {"[\"\\ud800\"]", 1, 3},         // lone high surrogate
        {"[\"\\ud800\\u0041\"]", 1, 3},  // high surrogate without its low half
        {"\"\\udc00\"", 1, 2},           // lone low surrogate
    };
    for (const Case& c : cases) {
        VErrorContext::Current().Clear();
        // Starts as a number so that the check for undefined proves a failed parse resets the
        // result.
        VJSONValue v(1.0);
        VJSONImporter importer(VString(c.text));
        EXPECT_EQ(importer.Parse(v), VE_JSON_SYNTAX) << c.text;
        EXPECT_TRUE(v.IsUndefined()) << c.text;
        EXPECT_EQ(importer.GetErrorLine(), c.line) << c.text;
        EXPECT_EQ(importer.GetErrorColumn(), c.column) << c.text;
        ASSERT_NE(VErrorContext::Current().GetLast(), nullptr);
        std::string message = ToUTF8(VErrorContext::Current().GetLast()->GetMessage());
        EXPECT_NE(message.find("line " + std::to_string(c.line) + ", column " + std::to_string(c.column)),
                  std::string::npos)
            << message;
    }
    VErrorContext::Current().Clear();
}

TEST(JSONText, RawLoneSurrogatesAreRefused)
{
    // The units are built directly, since these surrogates stand raw in the text; the escaped
    // forms are covered by the syntax error table.
    const UniChar high[] = {u'"', 0xD800, u'"'};
    const UniChar low[] = {u'"', u'a', 0xDC00, u'"'};
    for (VString text : {VString(high, 3), VString(low, 4)}) {
        VJSONValue v;
        EXPECT_EQ(VJSONImporter::ParseString(text, v), VE_JSON_SYNTAX);
        EXPECT_TRUE(v.IsUndefined());
    }
    VErrorContext::Current().Clear();
}

TEST(JSONText, NestingIsCappedAt512)
{
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_EQ(RoundTrip(nested(512)), nested(512));
    VJSONValue v;
    std::string deep = nested(513);
    VJSONImporter importer(VString(deep.c_str()));
    EXPECT_EQ(importer.Parse(v), VE_JSON_SYNTAX);
    // The error lies on the first bracket over the cap: 512 are accepted and the 513th is refused,
    // before any closing bracket is read.
    EXPECT_EQ(importer.GetErrorColumn(), 513);
    // Far deeper input fails the same way, without exhausting the stack.
    std::string hostile(200000, '{');
    EXPECT_EQ(VJSONImporter::ParseUTF8(hostile.data(), hostile.size(), v), VE_JSON_SYNTAX);
    VErrorContext::Current().Clear();
}

TEST(JSONText, ByteOrderMarkAndWhitespace)
{
    EXPECT_EQ(RoundTrip("\xEF\xBB\xBF \t\r\n[ 1 , 2 ]\n"), "[1,2]");
}

TEST(JSONText, ArrayWriterAndReader)
{
    VJSONArrayWriter writer;
    VString text;
    // GetArray may be called before anything is added and again later; the array is closed in the
    // text handed out, and adding still works afterwards.
    writer.GetArray(text);
    EXPECT_EQ(ToUTF8(text), "[]");
    // The comma inside the string must not split the element when the text is read back below.
    ASSERT_EQ(writer.AddValue(VJSONValue(VString("a,b"))), VE_OK);
    ASSERT_EQ(writer.AddValue(VJSONValue(2.0)), VE_OK);
    ASSERT_EQ(writer.AddValue(VJSONValue(JSON_null)), VE_OK);
    EXPECT_EQ(writer.GetCount(), 3);
    writer.GetArray(text);
    EXPECT_EQ(ToUTF8(text), R"(["a,b",2,null])");

    VJSONArrayReader reader(text);
    ASSERT_EQ(reader.GetError(), VE_OK);
    ASSERT_EQ(reader.GetStrings().size(), 3u);
    // The reader gives each element as a string without JSON quotes: the number 2 becomes "2" and
    // null becomes an empty string.
    EXPECT_EQ(ToUTF8(reader.GetStrings()[0]), "a,b");
    EXPECT_EQ(ToUTF8(reader.GetStrings()[1]), "2");
    EXPECT_TRUE(reader.GetStrings()[2].IsEmpty());

    // Valid JSON whose top level is not an array is reported with the syntax error code too, and
    // leaves no strings.
    VJSONArrayReader notArray(VString("{\"a\":1}"));
    EXPECT_EQ(notArray.GetError(), VE_JSON_SYNTAX);
    EXPECT_TRUE(notArray.GetStrings().empty());
    VErrorContext::Current().Clear();
}

// Objects read with room to add keep their properties in place while up to
// that many are added, and read the same as without it: every form of the
// samples writes back the same text either way.
TEST(JSONText, RoomToAddKeepsPropertiesInPlaceAndReadsTheSame)
{
    VJSONValue v;
    const std::string text = R"({"outer":{"a":1,"b":{"c":[{"d":2}]}},"e":{}})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), v, VJSONImporter::kRoomToAdd), VE_OK);
    EXPECT_EQ(Write(v), Write(Read(text)));
    VJSONValue outer;
    ASSERT_TRUE(v.GetObject()->GetProperty(VString("outer"), outer));
    VJSONObject* o = outer.GetObject();
    ASSERT_NE(o, nullptr);
    // (The first property lies in the object itself: the second one shows
    // whether the others moved.)
    const VString* second = o->GetNthName(1);
    // Adds exactly as many properties as the room allows; one more would go past what is promised
    // to stay in place.
    for (size_t i = 0; i < VJSONImporter::kAddedProperties; ++i)
        ASSERT_TRUE(o->SetProperty(VString(("added" + std::to_string(i)).c_str()), VJSONValue(double(i))));
    EXPECT_EQ(o->GetNthName(1), second);
    EXPECT_EQ(o->GetCount(), VIndex(2 + VJSONImporter::kAddedProperties));

    // Counts the forms compared, so the test cannot pass merely because the folder walk found
    // none.
    size_t forms = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(OVAK_SOURCE_DIR) / "samples")) {
        if (entry.path().extension() != ".8ZForm")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string form((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VJSONValue plain, roomy;
        ASSERT_EQ(VJSONImporter::ParseUTF8(form.data(), form.size(), plain), VE_OK) << entry.path();
        ASSERT_EQ(VJSONImporter::ParseUTF8(form.data(), form.size(), roomy, VJSONImporter::kRoomToAdd), VE_OK);
        EXPECT_EQ(Write(roomy), Write(plain)) << entry.path();
        ++forms;
    }
    EXPECT_GT(forms, 0u);
}

TEST(JSONText, ParseTellsWhetherAnObjectHasAReference)
{
    const struct {
        const char* fText;
        bool fHasReferences;
    } kCases[] = {
        {R"({"a":{"b":[1,{"c":2}]}})", false},
        {R"({"a":[{"b":{"$ref":"x.json#/y"}}]})", true},
        {R"({"$ref":"#/a","a":1})", true},
        {R"({"a":"$ref","$re":1,"$refs":2,"ref":3})", false},   // a value, and names near it
        {R"(["$ref",{"x":"$ref"}])", false},
    };
    for (const auto& c : kCases) {
        VJSONValue v;
        // Starts as the opposite of the expected answer, so a parse that never sets the flag fails
        // in both the true and the false cases.
        bool references = !c.fHasReferences;
        ASSERT_EQ(VJSONImporter::ParseUTF8(c.fText, std::strlen(c.fText), v, 0, references), VE_OK) << c.fText;
        EXPECT_EQ(references, c.fHasReferences) << c.fText;
        // Parses again through an importer object, whose HasReferences must agree with the flag
        // given back by the static call.
        VJSONImporter importer{VString(c.fText)};
        ASSERT_EQ(importer.Parse(v), VE_OK);
        EXPECT_EQ(importer.HasReferences(), c.fHasReferences) << c.fText;
    }
}
