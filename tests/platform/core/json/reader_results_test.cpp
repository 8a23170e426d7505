// The JSON text reader against recorded results: every document of
// data/reader_results.txt (hand-written valid and invalid texts, the fuzz
// seeds, and generated documents with random damage) must still read to the
// same value, or fail with the same error text and place, through both the
// UTF-8 and the UTF-16 entries. A seeded random walk then checks that the two
// entries agree on inputs no file records.
//
// The file was written by the reader as it stood before a rewrite; to record
// it again (only on purpose: it is the reference), run the test with
// OVAK_JSON_RECORD=1 and commit the new file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// The directory macro is pasted to the file name as adjacent literals, so the build must define it
// as a quoted string.
const char* kFixture = OVAK_TEST_DATA_DIR "/reader_results.txt";
// Holds only the expected texts, not the documents they came from. Each line is matched by
// position with a document of kFixture that reads, so the two files have to be recorded together.
const char* kWriterFixture = OVAK_TEST_DATA_DIR "/writer_results.txt";

// An exact picture of a value: kinds, numbers as hexadecimal floats, strings
// unit by unit, properties in their order.
void Dump(const VJSONValue& inValue, std::string& ioOut);

void DumpUnits(const UniChar* inUnits, VIndex inLength, std::string& ioOut)
{
    ioOut += '"';
    // A 16-bit unit needs seven bytes here: the backslash, the u, four digits and the terminating
    // zero.
    char buf[8];
    for (VIndex i = 0; i < inLength; ++i) {
        UniChar c = inUnits[i];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            ioOut += char(c);
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            ioOut += buf;
        }
    }
    ioOut += '"';
}

// Calls itself for elements and members, appending to one string throughout. Each kind starts with
// a different mark, so undefined (U) cannot be mistaken for null (n), nor a number for a string of
// the same digits.
void Dump(const VJSONValue& inValue, std::string& ioOut)
{
    switch (inValue.GetType()) {
        case JSON_undefined:
            ioOut += 'U';
            return;
        case JSON_null:
            ioOut += 'n';
            return;
        case JSON_true:
            ioOut += 't';
            return;
        case JSON_false:
            ioOut += 'f';
            return;
        // Only the kind is shown, so two different dates give the same picture.
        case JSON_date:
            ioOut += 'D';
            return;
        case JSON_number: {
            char buf[64];
            // The %a format loses no bits: neighbouring doubles print differently, and negative
            // zero keeps its sign, which a comparison with == would overlook.
            std::snprintf(buf, sizeof buf, "%a", inValue.GetNumber());
            ioOut += buf;
            return;
        }
        case JSON_string:
            DumpUnits(inValue.GetStringPtr()->GetCPointer(), inValue.GetStringPtr()->GetLength(), ioOut);
            return;
        case JSON_array: {
            const VJSONArray* a = inValue.GetArray();
            ioOut += '[';
            for (size_t i = 0; i < a->GetCount(); ++i) {
                if (i > 0)
                    ioOut += ',';
                Dump(*a->GetAtPtr(i), ioOut);
            }
            ioOut += ']';
            return;
        }
        case JSON_object: {
            const VJSONObject* o = inValue.GetObject();
            ioOut += '{';
            // Members are visited by index, so a change in their order, or in how a repeated name
            // is resolved, changes the picture.
            for (VIndex i = 0; i < o->GetCount(); ++i) {
                if (i > 0)
                    ioOut += ',';
                DumpUnits(o->GetNthName(i)->GetCPointer(), o->GetNthName(i)->GetLength(), ioOut);
                ioOut += ':';
                Dump(*o->GetNthValue(i), ioOut);
            }
            ioOut += '}';
            return;
        }
    }
}

// The value's picture, or "E<code> <message> @<line>:<column>"; the value
// must be undefined after a failure.
std::string Outcome(VError inError, const VJSONValue& inValue, VIndex inLine, VIndex inColumn)
{
    std::string out;
    if (inError == VE_OK) {
        Dump(inValue, out);
    } else {
        // The message comes from the current error context, not from inError, so this has to run
        // right after the parse and before anything else reports or clears an error. A dash marks
        // a failure that left no error there.
        const VErrorBase* last = VErrorContext::Current().GetLast();
        out = "E" + std::to_string(int64_t(inError)) + " " + (last != nullptr ? ToUTF8(last->GetMessage()) : "-");
        // A negative line means that the caller has no place to give: ReadUTF8 always passes -1,
        // and ReadUTF16 does so on success.
        if (inLine >= 0)
            out += " @" + std::to_string(inLine) + ":" + std::to_string(inColumn);
        // The remark becomes part of the outcome text, so a broken rule shows up as an ordinary
        // string mismatch in the tests.
        if (!inValue.IsUndefined())
            out += " (value left defined)";
    }
    // Cleared on success too, so that the next case's GetLast cannot return an error from this
    // one.
    VErrorContext::Current().Clear();
    return out;
}

std::string ReadUTF8(const std::string& inBytes)
{
    // Starts as a number on purpose: if a failing parse did not reset its output, Outcome would
    // find the value still defined and say so.
    VJSONValue v(1.0);
    VError err = VJSONImporter::ParseUTF8(inBytes.data(), inBytes.size(), v);
    return Outcome(err, v, -1, 0);
}

std::string ReadUTF16(const VString& inText)
{
    VJSONValue v(1.0);
    VJSONImporter importer(inText);
    VError err = importer.Parse(v);
    // The place is asked of the importer that did the parse, and passed on only after a failure.
    // On success the -1 makes Outcome ignore the column as well.
    return Outcome(err, v, err == VE_OK ? -1 : importer.GetErrorLine(), importer.GetErrorColumn());
}

// The line and column that the UTF-16 reader adds, stripped so that the
// UTF-8 entry's outcome can be compared with it.
std::string WithoutPlace(const std::string& inOutcome)
{
    // Only outcomes that begin with E are cut. No value's picture begins with that letter, so a
    // string value such as "a @1" is kept whole. Searching from the end finds the added place even
    // if the message itself contains " @".
    size_t at = inOutcome.rfind(" @");
    return at == std::string::npos || inOutcome[0] != 'E' ? inOutcome : inOutcome.substr(0, at);
}

std::string Hex(const std::string& inBytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned char because a plain char may be signed, and then 0xC3 would
    // be negative and index outside kDigits. As written it gives "c3".
    for (unsigned char c : inBytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Reverses Hex two digits at a time, so "5b5d" gives "[]". An empty input gives an empty document,
// which is one of the recorded cases. A single digit left at the end is ignored, and std::stoi
// throws if a pair does not start with a hexadecimal digit.
std::string Unhex(const std::string& inHex)
{
    std::string out;
    for (size_t i = 0; i + 1 < inHex.size(); i += 2)
        out += char(std::stoi(inHex.substr(i, 2), nullptr, 16));
    return out;
}

// Takes four digits per unit, highest first, so "d83dde00" gives the units D83D and DE00. Nothing
// checks how surrogates are paired, since the ill-formed texts must reach the reader exactly as
// recorded.
VString UnitsFromHex(const std::string& inHex)
{
    std::vector<UniChar> units;
    for (size_t i = 0; i + 3 < inHex.size(); i += 4)
        units.push_back(UniChar(std::stoi(inHex.substr(i, 4), nullptr, 16)));
    return VString(units.data(), VIndex(units.size()));
}

// ---------------------------------------------------------------------------
// The recorded documents

std::string Nest(int inDepth, const char* inOpen, const char* inClose, const char* inInner = "")
{
    // The closing text is repeated as it stands, not mirrored, so it must close everything one
    // opening text opens: "[{\"k\":" goes with "}]". A depth of 2 with "[" and "]" gives "[[]]".
    std::string s;
    for (int i = 0; i < inDepth; ++i)
        s += inOpen;
    s += inInner;
    for (int i = 0; i < inDepth; ++i)
        s += inClose;
    return s;
}

// Used only while recording. The tests take their inputs from the fixture, so an entry added here
// is not tested until the files are recorded again.
std::vector<std::string> HandWritten()
{
    // Texts that contain a zero byte are built with an explicit length, because a plain literal
    // would end at that byte. In the nesting cases at the end, what counts is the number of open
    // containers: 256 repeats of an array holding an object make 512 levels, and 511 arrays around
    // {} make 512 as well, while 512 arrays around {} make 513.
    std::vector<std::string> t = {
        // Values of every kind, and the round trips of the text tests.
        "null",
        "true",
        "false",
        "0",
        "-0",
        "3.25",
        "1e+21",
        "1e-07",
        R"("")",
        R"("a\"b\\c\n\t\r\b\f")",
        R"("\u0001\u001F")",
        "[]",
        "{}",
        R"([1,[2,[3,{"k":[{}]}]],"x"])",
        R"({"a":{"b":{"c":null}},"d":[true,false]})",
        R"({"":"empty name"})",
        " [ 1 , 2 ] ",
        "\t\r\n{}\n",
        R"({"a":[1,{"b":"x\u007f\u2028"}],"e":[],"o":{}})",
        R"({"a":1,"b":2,"a":3})",
        R"({"a":1,"a":{},"a":[2]})",
        R"({"a":{"x":1},"b":2,"a":{"y":2}})",
        R"([{"k":1,"k":2,"j":3,"k":4}])",
        R"({"1":1,"2":2,"3":3,"4":4,"5":5,"6":6,"7":7,"8":8,"9":9,"10":10,"11":11,"12":12,"3":33,"13":13})",
        R"({"a long property name here":1,"another long property name":2,"a long property name here":3})",
        // Numbers.
        "1",
        "-1",
        "10",
        "123456789",
        "-9007199254740991",
        "9007199254740992",
        "9007199254740993",
        "18446744073709551616",
        "123456789012345678901234567890",
        "0.1",
        "0.5",
        "1.0",
        "-0.0",
        "0e0",
        "0E+0",
        "0e-0",
        "1E2",
        "1e-400",
        "-1e-400",
        "1e400",
        "-1e400",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "4.9e-324",
        "2.4e-324",
        "2.5e-324",
        "5e-324",
        "2.2250738585072011e-308",
        "0.30000000000000004",
        "100000000000000000000000",
        "1.5e+0",
        "12.34e-5",
        "-12.34E+5",
        "0." + std::string(400, '0') + "1",
        "1" + std::string(400, '0'),
        "1" + std::string(320, '0'),
        "0." + std::string(20, '0') + "1e-300",
        "1." + std::string(40, '9'),
        "[-0,0,-0.0,0.0]",
        // Strings.
        R"("\u00e9\u20AC\ud83d\ude00/")",
        R"("\/\\\"")",
        R"("\u0000")",
        R"("a\u0000b")",
        R"("\uFFFF\uFFFE\uFEFF")",
        R"("\uD83D\uDE00\uDBFF\uDFFF\uD800\uDC00")",
        R"("\udbff\udfff")",
        "\"\xC3\xA9\"",
        "\"\xE2\x82\xAC\"",
        "\"\xF0\x9F\x98\x80\"",
        "\"\xF4\x8F\xBF\xBF\"",
        "\"\xEF\xBB\xBF\"",
        "\"\x7F\"",
        "\"\xC2\x80\xDF\xBF\"",
        "\"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\"",
        "\"\xF0\x90\x80\x80\xF3\xBF\xBF\xBF\"",
        // Ill-formed UTF-8 inside strings.
        "\"\x80\"",
        "\"\xBF\"",
        "\"\xC0\x80\"",
        "\"\xC1\xBF\"",
        "\"\xC2\"",
        "\"\xC2\x41\"",
        "\"\xE0\x80\x80\"",
        "\"\xE0\x9F\xBF\"",
        "\"\xE0\xA0\"",
        "\"\xE1\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xED\xBF\xBF\"",
        "\"\xED\xA0\x80\xED\xB0\x80\"",
        "\"\xF0\x80\x80\x80\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF0\x90\x80\"",
        "\"\xF0\x90\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xF8\x88\x80\x80\x80\"",
        "\"\xFE\xFF\"",
        "\"\xFF\"",
        "\"a\xC3\"",
        "\"a\xE2\x82\"",
        "\"a\xF0\x9F\x98\"",
        "\"\xE2\x82\xE2\x82\xAC\"",
        "\"\xF0\x9F\x98\x80\xF0\x9F\x98\"",
        "\"\xC3",
        "\"\xE2\x82",
        "\"\xF0\x9F\x98",
        "\"\xC3\xA9",
        // Ill-formed UTF-8 outside strings, and where errors are placed after it.
        "\x80",
        "\xC3\xA9",
        "[\xC3\xA9]",
        "[1,\xFF]",
        "\xEF\xBB",
        "\xEF\xBB\xBF\xEF\xBB\xBF[]",
        "\xEF\xBB\xBF",
        "\"\xC3\xA9\" x",
        "\"\xF0\x9F\x98\x80\" x",
        "\"\xFF\xFE\" x",
        "\"\xE2\x82\" x",
        "\"\xF0\x9F\x98\x80\"\n x",
        "[\"\xC3\xA9\",]",
        "{\"\xF0\x9F\x98\x80\":1,}",
        "{\"\xF0\x9F\x98\x80\" 1}",
        "[1]\xC2\xA0",
        "\xC2\xA0[1]",
        "[1,\xE2\x80\xA8 2]",
        // Whitespace and the byte order mark.
        "\xEF\xBB\xBF \t\r\n[ 1 , 2 ]\n",
        "\xEF\xBB\xBF\"x\"",
        "\f[]",
        "[\v]",
        "[1\f]",
        "\xEF\xBB\xBF\xEF\xBB\xBF",
        // Syntax errors and their places.
        "",
        "   ",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "[1 2]",
        "01",
        "-",
        "1.",
        "1e+",
        ".5",
        "+1",
        "1e400",
        "tru",
        "nul1",
        "'x'",
        "\"abc",
        "\"a\tb\"",
        "\"\\x\"",
        "\"\\u12G4\"",
        "[1]\n  x",
        "{\r\n\"a\": [\r\n  1,\r\n  ]}",
        "[1] /* comment */",
        "NaN",
        "[\"\\ud800\"]",
        "[\"\\ud800\\u0041\"]",
        "\"\\udc00\"",
        "[\"\\udbff\\udbff\"]",
        "\"\\ud800\\",
        "\"\\ud800\\u",
        "\"\\ud800\\uDC\"",
        "\"\\u",
        "\"\\u00",
        "\"\\u00e",
        "\"\\",
        "\"\\\"",
        "-01",
        "-a",
        "00",
        "1.e3",
        "1.5e",
        "1.5e-",
        "1e+-1",
        "0x10",
        "Infinity",
        "-Infinity",
        "1_000",
        "2.",
        "[",
        "]",
        "{",
        "}",
        "[,1]",
        "[1,,2]",
        "[1:2]",
        "{\"a\"}",
        "{\"a\":}",
        "{\"a\":1 \"b\":2}",
        "{,}",
        "{\"a\":1,,\"b\":2}",
        "{1:1}",
        "{null:1}",
        "{\"a\"::1}",
        "[1]]",
        "[1]}",
        "{}}",
        "{\"a\":1}}",
        "[][]",
        "1 2",
        "\"a\" \"b\"",
        "truefalse",
        "true1",
        "nulll",
        "fals",
        "True",
        "NULL",
        "[true false]",
        "{\"a\":1\n,\r\"b\":2\r\n,\n\n\"c\"}",
        "\r\r\n\n\r x",
        "\n\n\n   [1,\n   2,,]",
        "\"line\nbreak\"",
        "\"\x01\"",
        "\"\x1F\"",
        "\"a\x7F\x00b\"",
        std::string("[1,\0]", 5),
        std::string("\0", 1),
        std::string("\"\0\"", 3),
        // Nesting at and past the limit.
        Nest(512, "[", "]"),
        Nest(513, "[", "]"),
        Nest(512, "{\"a\":", "}", "1"),
        Nest(513, "{\"a\":", "}", "1"),
        Nest(256, "[{\"k\":", "}]", "0"),
        Nest(257, "[{\"k\":", "}]", "0"),
        Nest(600, "[", ""),
        Nest(511, "[", "]", "{}"),
        Nest(512, "[", "]", "{}"),
    };
    return t;
}

// Raw UTF-16 texts, which only the UTF-16 entry reads.
std::vector<std::vector<UniChar>> HandWrittenUTF16()
{
    // Given as units because a lone surrogate has no well-formed UTF-8 form, so these texts could
    // not be stored as "8" lines. They place surrogates alone, paired, after a complete pair, at
    // the very end of the text and outside a string.
    return {
        {u'"', 0xD800, u'"'},
        {u'"', u'a', 0xDC00, u'"'},
        {u'"', 0xD83D, 0xDE00, u'"'},
        {u'"', 0xD83D, u'"'},
        {u'"', 0xD83D},
        {u'"', 0xDBFF, 0xDFFF, 0xDC00, u'"'},
        {0xFEFF, u'[', u']'},
        {0xFEFF, 0xFEFF, u'[', u']'},
        {u'[', 0xD800, u']'},
        {u'"', 0xFFFD, 0xFFFF, u'"'},
        {u'[', u'1', u',', 0x00A0, u'2', u']'},
        {u'{', u'"', 0xD83D, 0xDE00, u'"', u':', u'1', u',', u'}'},
        {u'"', 0x0100, u'\\', u'u', u'0', u'0', u'4', u'1', 0x2028, u'"', u' ', u'x'},
    };
}

// Random documents: values of every kind with texts drawn from a pool that
// holds escapes, multi-byte characters and ill-formed bytes, some of them
// damaged afterwards (a byte changed, inserted, dropped, or the text cut).
class Generator {
public:
    explicit Generator(uint32_t inSeed) : fRandom(inSeed) {}

    // About one document in three is damaged. The others may still be invalid, because Text and
    // Number sometimes pick malformed pieces themselves.
    std::string Document()
    {
        std::string text;
        Value(text, 0);
        if (Pick(3) == 0)
            Damage(text);
        return text;
    }

private:
    // Gives a number from 0 to inCount - 1. The count must not be 0, as the subtraction would wrap
    // to the largest uint32_t. The standard does not fix how this distribution uses the engine, so
    // one seed can yield different documents with different standard libraries; the recorded
    // comparisons are unaffected, since they read stored bytes.
    uint32_t Pick(uint32_t inCount) { return std::uniform_int_distribution<uint32_t>(0, inCount - 1)(fRandom); }

    void Space(std::string& ioText)
    {
        // Three of the eight entries are empty, so tokens often stand directly next to each other.
        static const char* kSpaces[] = {"", "", "", " ", "\n", "\r\n", "\t", "\r"};
        ioText += kSpaces[Pick(8)];
    }

    void Text(std::string& ioText)
    {
        // The order matters: the first 22 pieces are valid inside a JSON string, and the
        // ill-formed bytes, lone surrogate escapes, bad escape and raw control characters come
        // after them. Both this split and the total of 34 are written as numbers in the pick below
        // and must follow any change to the table.
        static const char* kPieces[] = {"a",
                                        "key",
                                        "Z9",
                                        " ",
                                        "\\\"",
                                        "\\\\",
                                        "\\/",
                                        "\\b",
                                        "\\f",
                                        "\\n",
                                        "\\r",
                                        "\\t",
                                        "\\u0041",
                                        "\\u00E9",
                                        "\\ud83d\\ude00",
                                        "\\uDBFF\\uDFFF",
                                        "\\u2028",
                                        "\\u0000",
                                        "\xC3\xA9",
                                        "\xE2\x82\xAC",
                                        "\xF0\x9F\x98\x80",
                                        "\xEF\xBB\xBF",
                                        "\x7F",
                                        "\xC3",
                                        "\xED\xA0\x80",
                                        "\xF4\x90\x80\x80",
                                        "\xC0\xAF",
                                        "\xFF",
                                        "\xE0\x80",
                                        "\\ud800",
                                        "\\udc00",
                                        "\\x",
                                        "\t",
                                        "\x01"};
        ioText += '"';
        for (uint32_t n = Pick(6); n > 0; --n)
            ioText += kPieces[Pick(Pick(4) == 0 ? 34 : 22)];
        ioText += '"';
    }

    void Number(std::string& ioText)
    {
        // The first 15 entries follow the JSON number grammar, although 1e309 is beyond the range
        // of a double and 1e-400 is below it. Most of the others break the grammar. The limits 15
        // and 22 in the pick depend on this order.
        static const char* kNumbers[] = {
            "0",     "-0",    "1",      "-17",    "3.5",       "0.001", "1e10", "-2.5E-3", "1e+2", "9007199254740993",
            "1e308", "1e309", "4e-324", "1e-400", "123.456e7", "01",    "1.",   "-",       ".5",   "1e",
            "+3",    "0.1e-5"};
        ioText += kNumbers[Pick(Pick(4) == 0 ? 22 : 15)];
    }

    void Value(std::string& ioText, int inDepth)
    {
        Space(ioText);
        // From depth 5 on only kinds 0 to 5 can be drawn, and none of those is a container. That
        // ends the recursion and keeps generated values within five nested containers.
        uint32_t kind = Pick(inDepth > 4 ? 6 : 8);
        switch (kind) {
            case 0:
                ioText += "null";
                break;
            case 1:
                ioText += Pick(2) ? "true" : "false";
                break;
            case 2:
            case 3:
                Number(ioText);
                break;
            case 4:
            case 5:
                Text(ioText);
                break;
            case 6: {
                ioText += '[';
                // The count is drawn once, before the loop, and gives zero to four elements, so
                // empty arrays occur too.
                for (uint32_t n = Pick(5), i = 0; i < n; ++i) {
                    if (i > 0)
                        ioText += ',';
                    Value(ioText, inDepth + 1);
                }
                Space(ioText);
                ioText += ']';
                break;
            }
            default: {
                ioText += '{';
                for (uint32_t n = Pick(5), i = 0; i < n; ++i) {
                    if (i > 0)
                        ioText += ',';
                    Space(ioText);
                    // One name in three is the fixed "k", so that objects with repeated names turn
                    // up often.
                    if (Pick(3) == 0)
                        ioText += "\"k\"";
                    else
                        Text(ioText);
                    Space(ioText);
                    ioText += ':';
                    Value(ioText, inDepth + 1);
                }
                Space(ioText);
                ioText += '}';
                break;
            }
        }
        Space(ioText);
    }

    // Makes one change at a random byte, without regard to tokens or to multi-byte characters,
    // which may be split by it. With "[1]", position 1 and a comma, replacing gives "[,]",
    // inserting gives "[,1]", dropping gives "[]" and cutting gives "[".
    void Damage(std::string& ioText)
    {
        static const char kBytes[] = {'[', ']', '{', '}',  ',', ':',    '"',    '\\',   'u',    '0',    'e',
                                      '-', '.', ' ', '\n', 'x', '\x80', '\xC3', '\xE2', '\xF0', '\xFF', '\0'};
        // An empty text has no position to choose, and Pick must not be called with 0.
        if (ioText.empty())
            return;
        size_t at = Pick(uint32_t(ioText.size()));
        // The table is a list of characters and not a string literal, so sizeof counts exactly its
        // entries, the final zero byte included, with no added terminator.
        char b = kBytes[Pick(sizeof kBytes)];
        switch (Pick(4)) {
            case 0:
                ioText[at] = b;
                break;
            case 1:
                ioText.insert(at, 1, b);
                break;
            case 2:
                ioText.erase(at, 1);
                break;
            default:
                // A position of 0 leaves an empty document.
                ioText.resize(at);
                break;
        }
    }

    // The single source of every choice, so each document depends on all the draws before it. One
    // more or one fewer Pick anywhere changes every document that follows.
    std::mt19937 fRandom;
};

// Also the lower limit for the number of cases in the reader test, so raising it calls for
// recording the fixtures again.
constexpr int kGenerated = 600;

void RecordWriter(const std::vector<std::string>& inValidTexts);

void Record()
{
    // Opening truncates the old fixture at once. Binary mode keeps the line ends as single
    // newlines on every platform.
    std::ofstream out(kFixture, std::ios::binary);
    ASSERT_TRUE(out) << kFixture;
    out << "# Results of the JSON text reader: 8 <UTF-8 bytes> or 16 <UTF-16 units>, in hexadecimal,\n"
           "# a tab, then the value's picture or the error. Written by reader_results_test.cpp.\n";
    // Recorded through the UTF-16 entry, which also gives the place.
    std::vector<std::string> texts;
    // Writes one "8" line and keeps the bytes, whether they read or not, so that RecordWriter
    // later goes through the same documents in the same order.
    auto add8 = [&](const std::string& inBytes) {
        texts.push_back(inBytes);
        out << "8 " << Hex(inBytes) << "\t" << ReadUTF16(VString(inBytes.data(), inBytes.size(), VTC_UTF_8)) << "\n";
    };
    for (const std::string& t : HandWritten())
        add8(t);
    std::vector<std::filesystem::path> seeds;
    for (const auto& e : std::filesystem::directory_iterator(OVAK_SOURCE_DIR "/fuzz/seeds/json_text"))
        seeds.push_back(e.path());
    // A directory is listed in no particular order; sorting the paths keeps the fixture's lines in
    // the same order from one recording to the next.
    std::sort(seeds.begin(), seeds.end());
    for (const auto& p : seeds) {
        // Opened in binary so that carriage returns in a seed reach the reader unchanged.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        add8(s.str());
    }
    Generator gen(20261217);
    for (int i = 0; i < kGenerated; ++i)
        add8(gen.Document());
    for (const auto& units : HandWrittenUTF16()) {
        std::string hex;
        char buf[8];
        for (UniChar u : units) {
            std::snprintf(buf, sizeof buf, "%04x", unsigned(u));
            hex += buf;
        }
        // The "16" mark sends these lines to UnitsFromHex in the reader test. The writer tests
        // accept only lines that begin with "8 " and pass over them.
        out << "16 " << hex << "\t" << ReadUTF16(VString(units.data(), VIndex(units.size()))) << "\n";
    }
    RecordWriter(texts);
}

// ---------------------------------------------------------------------------
// The writer's texts

// The texts of a value under the writer's option sets, unit by unit.
std::string Written(const VJSONValue& inValue)
{
    // Each option set adds one text to the recorded line, in this order, so any change here
    // invalidates the whole writer fixture.
    static const uint32_t kOptions[] = {0, kJSONWriter_Pretty, kJSONWriter_EscapeControls | kJSONWriter_EscapeSlash,
                                        kJSONWriter_Pretty | kJSONWriter_EscapeControls};
    std::string out;
    for (uint32_t options : kOptions) {
        VJSONWriter writer(options);
        VString text;
        VError err = writer.StringifyValue(inValue, text);
        if (err != VE_OK) {
            // A refusal is recorded by its code alone, and the remaining option sets are still
            // tried.
            out += "E" + std::to_string(int64_t(err));
        } else if (text.GetLength() > 4000) {
            // Long texts (the deepest nestings) by their length and hash.
            uint64_t hash = 14695981039346656037ull;
            // The multiplication wraps in unsigned 64-bit arithmetic, which is defined behaviour,
            // so the hash is the same on every platform. It depends on the order of the units as
            // well as on their values.
            for (VIndex i = 0; i < text.GetLength(); ++i)
                hash = (hash ^ text[i]) * 1099511628211ull;
            out += "~" + std::to_string(text.GetLength()) + ":" + std::to_string(hash);
        } else {
            DumpUnits(text.GetCPointer(), text.GetLength(), out);
        }
        // The space after each text, the last one included, is part of the recorded line.
        out += ' ';
    }
    VErrorContext::Current().Clear();
    return out;
}

// Values that only the model makes: every kind of double, dates, undefined
// members and elements, lone surrogates, and every unit the escapes treat.
std::vector<VJSONValue> ModelValues()
{
    // The test builds these values anew and compares them by position with the end of the writer
    // fixture. Their order and content must therefore be the same on every run, and adding one
    // requires a new recording.
    std::vector<VJSONValue> values;
    // The engine's raw output is used without a distribution, because the standard fixes that
    // output for a given seed. The same doubles thus arise with every standard library, which the
    // recorded texts rely on.
    std::mt19937_64 random(99);
    VRefPtr<VJSONArray> numbers = AdoptRef(new VJSONArray());
    // The literal 9007199254740993.0 has no exact double and becomes 9007199254740992.
    const double fixed[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.1,
                            1e21,
                            1e-7,
                            123456789012345680000.0,
                            1e22,
                            5e-324,
                            1.7976931348623157e308,
                            9007199254740993.0,
                            0.5,
                            100.0,
                            1e100,
                            2.5e-5,
                            1234.5678};
    for (double d : fixed)
        (void)numbers->Push(VJSONValue(d));
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = random();
        double d;
        // Copying the bits reaches every sort of double: tiny, huge, subnormal, infinite and
        // not-a-number.
        std::memcpy(&d, &bits, sizeof d);
        // Random bits seldom form everyday numbers, so every third value is a quotient instead.
        // The low bits choose the shift and the divisor: 0x1002 is shifted by 2 to 1024 and
        // divided by 3, giving 341.33.
        if (i % 3 == 0)
            d = double(int64_t(bits >> (bits & 63))) / double(1 + (bits & 0xFFF));
        (void)numbers->Push(VJSONValue(d));
    }
    (void)numbers->Push(VJSONValue(std::nan("")));
    (void)numbers->Push(VJSONValue(-HUGE_VAL));
    // One array holds all 3019 numbers. If the writer accepts it, the text is far beyond 4000
    // units, so a single wrong digit shows only as a different hash.
    values.emplace_back(numbers.Get());

    std::vector<UniChar> units;
    // Covers all the ASCII controls, the quote, both slashes, the delete character and the first
    // units beyond ASCII.
    for (uint32_t u = 0; u < 0x90; ++u)
        units.push_back(UniChar(u));
    // The order creates the surrogate cases: D83D DE00 is a pair, the next DE00 is a lone low one,
    // D83D before D800 is a lone high one, D800 stands before a letter, and DBFF ends the text.
    // The units beside U+2028 and U+2029 show where their treatment begins and ends.
    for (uint32_t u : {0x2027u, 0x2028u, 0x2029u, 0x202Au, 0xFEFFu, 0xFFFDu, 0xFFFFu, 0xD83Du, 0xDE00u, 0xDE00u,
                       0xD83Du, 0xD800u, 0x41u, 0xDBFFu})
        units.push_back(UniChar(u));
    VString all(units.data(), VIndex(units.size()));
    values.emplace_back(all);

    // Undefined members come first and last, with defined ones between, so a misplaced separator
    // at either end would show in the text.
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    (void)o->SetProperty("gone", VJSONValue());
    VTime t;
    t.FromUTCTime(2020, 2, 29);
    (void)o->SetProperty("when", VJSONValue(t));
    (void)o->SetProperty(all, VJSONValue(all));
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    (void)a->Push(VJSONValue());
    (void)a->Push(VJSONValue(JSON_null));
    (void)a->Push(VJSONValue(AdoptRef(new VJSONObject()).Get()));
    (void)o->SetProperty("list", VJSONValue(a.Get()));
    (void)o->SetProperty("last", VJSONValue());
    values.emplace_back(o.Get());
    // An object whose only member is undefined, to be told apart from the truly empty one in the
    // list above.
    VRefPtr<VJSONObject> onlyGone = AdoptRef(new VJSONObject());
    (void)onlyGone->SetProperty("gone", VJSONValue());
    values.emplace_back(onlyGone.Get());
    // Undefined and a date also appear as the outermost value, where no container surrounds them.
    values.emplace_back();
    values.emplace_back(t);
    return values;
}

// Receives every text that Record kept, including those that do not read. Filtering happens here,
// with the same ParseUTF8 check the test applies, so that the n-th line written belongs to the
// n-th document that reads.
void RecordWriter(const std::vector<std::string>& inValidTexts)
{
    std::ofstream out(kWriterFixture, std::ios::binary);
    ASSERT_TRUE(out) << kWriterFixture;
    out << "# Texts of the JSON writer under four option sets, unit by unit: first for each\n"
           "# document of reader_results.txt that reads, then for the values the model builds.\n";
    for (const std::string& t : inValidTexts) {
        VJSONValue v;
        if (VJSONImporter::ParseUTF8(t.data(), t.size(), v) == VE_OK)
            out << Written(v) << "\n";
        // Documents that do not read leave their error behind; it is dropped before the next one.
        VErrorContext::Current().Clear();
    }
    for (const VJSONValue& v : ModelValues())
        out << Written(v) << "\n";
}
}   // namespace

TEST(JSONReaderResults, SameValuesAndErrorsAsRecorded)
{
    // Recording rewrites both fixtures; the comparisons below still run on them.
    if (std::getenv("OVAK_JSON_RECORD") != nullptr)
        Record();
    // Record's streams are closed when it returns, so after a recording this reads the finished
    // file.
    std::ifstream in(kFixture, std::ios::binary);
    ASSERT_TRUE(in) << kFixture;
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first space and the first tab delimit the fields, which works because the
        // hexadecimal digits contain neither. The line "8 5b5d", a tab and "[]" gives the kind 8,
        // the bytes "[]" and the expected picture "[]".
        size_t space = line.find(' '), tab = line.find('\t');
        ASSERT_TRUE(space != std::string::npos && tab != std::string::npos) << line;
        const std::string kind = line.substr(0, space), hex = line.substr(space + 1, tab - space - 1);
        const std::string expected = line.substr(tab + 1);
        ++cases;
        if (kind == "16") {
            EXPECT_EQ(ReadUTF16(UnitsFromHex(hex)), expected) << "UTF-16 units " << hex;
            continue;
        }
        const std::string bytes = Unhex(hex);
        // The bytes are converted to UTF-16 first, as in Record, so the recorded line and column
        // count UTF-16 text and must match in full.
        EXPECT_EQ(ReadUTF16(VString(bytes.data(), bytes.size(), VTC_UTF_8)), expected) << "UTF-16 of " << hex;
        // ReadUTF8 reports no place, so the recorded one is removed before comparing.
        EXPECT_EQ(ReadUTF8(bytes), WithoutPlace(expected)) << "UTF-8 " << hex;
    }
    // Without this, a fixture that was empty or cut short would pass with few comparisons or none.
    EXPECT_GT(cases, kGenerated);
}

// Goes through the documents of the reader fixture and then the model values, with n counting the
// expected lines used. A document that starts or stops being readable shifts every later
// comparison, so the first mismatch is the one to look at.
TEST(JSONWriterResults, SameTextsAsRecorded)
{
    std::ifstream readerIn(kFixture, std::ios::binary), in(kWriterFixture, std::ios::binary);
    ASSERT_TRUE(readerIn && in) << kWriterFixture;
    std::vector<std::string> expected;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            expected.push_back(line);
    size_t n = 0;
    while (std::getline(readerIn, line)) {
        if (line.size() < 2 || line.compare(0, 2, "8 ") != 0)
            continue;
        // The digits start after "8 " and run to the tab, hence the position less 2 as the count.
        const std::string bytes = Unhex(line.substr(2, line.find('\t') - 2));
        VJSONValue v;
        if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), v) != VE_OK) {
            VErrorContext::Current().Clear();
            continue;
        }
        // Stops the test before expected is indexed past its end.
        ASSERT_LT(n, expected.size());
        EXPECT_EQ(Written(v), expected[n]) << "document " << line.substr(2, line.find('\t') - 2);
        ++n;
    }
    for (const VJSONValue& v : ModelValues()) {
        ASSERT_LT(n, expected.size());
        EXPECT_EQ(Written(v), expected[n]) << "model value " << n;
        ++n;
    }
    // Catches recorded lines that nothing was compared with, which the check inside the loops
    // cannot see.
    EXPECT_EQ(n, expected.size());
}

// The writer's UTF-8 bytes are those of its UTF-16 text, under every option,
// for every recorded document and model value (lone surrogates, pairs,
// escapes, nesting, refusals) and for strings of every unit kind.
TEST(JSONWriterResults, UTF8BytesAreTheTextsBytes)
{
    static const uint32_t kOptions[] = {0, kJSONWriter_Pretty, kJSONWriter_EscapeControls | kJSONWriter_EscapeSlash,
                                        kJSONWriter_Pretty | kJSONWriter_EscapeControls};
    std::vector<VJSONValue> values = ModelValues();
    std::ifstream readerIn(kFixture, std::ios::binary);
    ASSERT_TRUE(readerIn) << kFixture;
    std::string line;
    while (std::getline(readerIn, line)) {
        if (line.size() < 2 || line.compare(0, 2, "8 ") != 0)
            continue;
        const std::string bytes = Unhex(line.substr(2, line.find('\t') - 2));
        VJSONValue v;
        // Only documents that read are added; the model values already stand at the front, so the
        // index in a failure message counts from those.
        if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), v) == VE_OK)
            values.push_back(v);
        VErrorContext::Current().Clear();
    }
    // The units cover each length of UTF-8 sequence: 0x7F takes one byte, 0xE9 and 0x7FF two,
    // 0x800 three, and the pair D83D DE00 four. DC00 before D800 is the wrong order, so both of
    // those are lone.
    const UniChar kUnits[] = {u'a',   0x7F,   0xE9,   0x7FF,  0x800, 0x2028, 0xFFFD,
                              0xD83D, 0xDE00, 0xDC00, 0xD800, u'"',  0x01};
    VString mixed(kUnits, VIndex(sizeof kUnits / sizeof kUnits[0]));
    values.emplace_back(mixed);
    // The same string serves as name and as value, so both ways of writing a string are compared.
    VRefPtr<VJSONObject> keyed = AdoptRef(new VJSONObject());
    ASSERT_TRUE(keyed->SetProperty(mixed, VJSONValue(mixed)));
    values.emplace_back(keyed.Get());
    for (size_t n = 0; n < values.size(); ++n) {
        for (uint32_t options : kOptions) {
            VString text;
            // Filled beforehand to show that the call replaces the old content instead of
            // appending to it, and that a refusal leaves the string empty.
            std::string bytes = "left over";
            // Each call has a writer of its own, so nothing can carry over from the UTF-16 run to
            // the UTF-8 one.
            const VError textErr = VJSONWriter(options).StringifyValue(values[n], text);
            const VError bytesErr = VJSONWriter(options).StringifyValueUTF8(values[n], bytes);
            EXPECT_EQ(textErr, bytesErr) << "value " << n << " options " << options;
            EXPECT_EQ(bytes, textErr == VE_OK ? text.ToStdString() : std::string())
                << "value " << n << " options " << options;
        }
    }
    VErrorContext::Current().Clear();
}

TEST(JSONReaderResults, UTF8AndUTF16EntriesAgree)
{
    // The results are compared with each other and not with a record, so it does not matter if the
    // seed gives other documents under another standard library.
    Generator gen(777);
    for (int i = 0; i < 20000; ++i) {
        const std::string bytes = gen.Document();
        // Stops at the first disagreement and prints the document in hexadecimal, the form used in
        // the fixture, since the bytes may be unprintable.
        ASSERT_EQ(ReadUTF8(bytes), WithoutPlace(ReadUTF16(VString(bytes.data(), bytes.size(), VTC_UTF_8))))
            << Hex(bytes);
    }
}
