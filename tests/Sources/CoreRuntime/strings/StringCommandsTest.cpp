// The text commands as method lines: parts, search with collation and with
// "*", insertion, deletion, replacement, overwriting, character codes, case,
// regular expressions with positions and lengths, splitting, conversions
// to and from BLOBs, and the numbered errors of wrong kinds.
#include <gtest/gtest.h>

#include <string>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "values/calling/VCommandParamLinks.h"

using interp_test::Harness;

namespace {

// fExpr is the right-hand side of an assignment in method text, fText the value expected in the
// variable.
struct TextCase {
    const char* fExpr;
    const char* fText;
};

// Each expression runs in its own Harness, so no variable carries over between cases. A failing
// ASSERT leaves only this helper: the remaining cases of the list are skipped, but the calling
// test goes on.
void RunTextCases(const std::vector<TextCase>& inCases)
{
    for (const TextCase& c : inCases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vT:=") + c.fExpr), 0) << c.fExpr;
        EXPECT_EQ(h.Text("vT"), c.fText) << c.fExpr;
    }
}

struct NumberCase {
    const char* fExpr;
    double fValue;
};

// Works like RunTextCases, but assigns to vR and compares it as a real.
void RunNumberCases(const std::vector<NumberCase>& inCases)
{
    for (const NumberCase& c : inCases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vR:=") + c.fExpr), 0) << c.fExpr;
        EXPECT_DOUBLE_EQ(h.Real("vR"), c.fValue) << c.fExpr;
    }
}

}  // namespace

TEST(StringCommands, PartsInsertDeleteOverwrite)
{
    // Positions count from 1. Part, insert and delete treat a start below 1 as 1, so deleting one
    // character at 0 from "abcdef" gives "bcdef". Overwriting does not: position 0 leaves "abc"
    // alone. It also never lengthens the text: "XYZ" at 2 in "abc" gives "aXY" and the Z is
    // dropped.
    RunTextCases({
        {"Part of a text(\"hello\";0;2)", "he"},
        {"Part of a text(\"hello\";2)", "ello"},
        {"Part of a text(\"hello\";9)", ""},
        {"Part of a text(\"hello\";4;10)", "lo"},
        {"Part of a text(\"hello\";2;0)", ""},
        {"Insert in text(\"abc\";\"X\";2)", "aXbc"},
        {"Insert in text(\"abc\";\"X\";10)", "abcX"},
        {"Insert in text(\"abc\";\"X\";-3)", "Xabc"},
        {"Insert in text(\"abc\";\"\";2)", "abc"},
        {"Delete from text(\"abcdef\";2;2)", "adef"},
        {"Delete from text(\"abcdef\";0;1)", "bcdef"},
        {"Delete from text(\"abcdef\";5;10)", "abcd"},
        {"Delete from text(\"abc\";9;1)", "abc"},
        {"Delete from text(\"abc\";1;-2)", "abc"},
        {"Overwrite characters(\"abcdef\";\"XY\";2)", "aXYdef"},
        {"Overwrite characters(\"abc\";\"XYZ\";2)", "aXY"},
        {"Overwrite characters(\"abc\";\"X\";9)", "abc"},
        {"Overwrite characters(\"abc\";\"X\";0)", "abc"},
        {"Character of code(65)", "A"},
        {"Character of code(65534)", ""},
        {"Upper case(\"abé\")", "ABÉ"},
        {"Lower case(\"ABC\")", "abc"},
    });
    // Code 65533 still makes one character, while 65534 above gives an empty text. The second
    // parameter of the conversion to real is the decimal separator.
    RunNumberCases({
        {"Length of a text(\"abc\")", 3},
        {"Length of a text(\"\")", 0},
        {"Code of character(\"A\")", 65},
        {"Code of character(\"\")", 0},
        {"Length of a text(Character of code(65533))", 1},
        {"Text or value to real(\"12.5\";\".\")", 12.5},
        {"Text or value to real(\"12,5\";\",\")", 12.5},
    });
}

TEST(StringCommands, SearchAndReplace)
{
    // The plain search ignores case and accents, so "e" is found at 4 in "café"; with "*" both
    // count and the result is 0, meaning not found. A start of 3 skips the match at 2 in "abcb"
    // and gives 4.
    RunNumberCases({
        {"Position in text(\"b\";\"abcb\")", 2},
        {"Position in text(\"B\";\"abcb\")", 2},
        {"Position in text(\"B\";\"abcb\";*)", 0},
        {"Position in text(\"b\";\"abcb\";3)", 4},
        {"Position in text(\"b\";\"abcb\";0)", 2},
        {"Position in text(\"b\";\"ab\";5)", 0},
        {"Position in text(\"\";\"abc\")", 0},
        {"Position in text(\"x\";\"\")", 0},
        {"Position in text(\"e\";\"café\")", 4},
        {"Position in text(\"e\";\"café\";*)", 0},
    });
    // Replaced text is not searched again: in "aaaa" the two pairs "aa" each become "a", giving
    // "aa" and not "a". The number limits the replacements, and 0 allows none.
    RunTextCases({
        {"Replace in text(\"aAa\";\"a\";\"x\")", "xxx"},
        {"Replace in text(\"aAa\";\"a\";\"x\";*)", "xAx"},
        {"Replace in text(\"aaa\";\"a\";\"x\";2)", "xxa"},
        {"Replace in text(\"aaa\";\"a\";\"x\";0)", "aaa"},
        {"Replace in text(\"a\";\"aa\";\"x\")", "a"},
        {"Replace in text(\"abc\";\"\";\"x\")", "abc"},
        {"Replace in text(\"aaaa\";\"aa\";\"a\")", "aa"},
    });

    // The length variable receives the matched length, and stays untouched
    // for an empty pattern.
    Harness h;
    // The 99s are markers: one that survives proves that the variable was not written.
    ASSERT_EQ(h.Run("vL:=99\nvP:=Position in text(\"\";\"abc\";1;vL)\nvM:=99\nvQ:=Position in text(\"bc\";\"abc\";1;vM)"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vL"), 99);
    EXPECT_DOUBLE_EQ(h.Real("vQ"), 2);
    EXPECT_DOUBLE_EQ(h.Real("vM"), 2);
}

TEST(StringCommands, RegularExpressions)
{
    Harness h;
    // With only a pattern and a text, the match must cover the whole text; with a start position,
    // it may lie anywhere from there on. A "*" after the position ties the match to exactly that
    // position.
    ASSERT_EQ(h.Run("vWhole:=Match regex(\"a.c\";\"abc\")\nvPrefix:=Match regex(\"a.\";\"abc\")\n"
                    "vAlt:=Match regex(\"a|ab\";\"ab\")\nvBad:=Match regex(\"(\";\"abc\")\n"
                    "vP:=0\nvL:=0\nvFound:=Match regex(\"[0-9]+\";\"ab123cd45\";1;vP;vL)\n"
                    "vP2:=7\nvL2:=7\nvNone:=Match regex(\"z\";\"abc\";1;vP2;vL2)\n"
                    "vAnch:=Match regex(\"b\";\"abc\";1;*)\nvAnch2:=Match regex(\"b\";\"abc\";2;*)"),
              0);
    EXPECT_TRUE(h.Bool("vWhole"));
    EXPECT_FALSE(h.Bool("vPrefix"));
    // The first alternative matches only "a", so the second has to be tried to cover "ab".
    EXPECT_TRUE(h.Bool("vAlt"));
    // A pattern that does not compile gives false, and the method still ends without an error.
    EXPECT_FALSE(h.Bool("vBad"));
    EXPECT_TRUE(h.Bool("vFound"));
    EXPECT_DOUBLE_EQ(h.Real("vP"), 3);
    EXPECT_DOUBLE_EQ(h.Real("vL"), 3);
    EXPECT_FALSE(h.Bool("vNone"));
    // A failed search resets both variables from 7 to 0.
    EXPECT_DOUBLE_EQ(h.Real("vP2"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vL2"), 0);
    EXPECT_FALSE(h.Bool("vAnch"));
    EXPECT_TRUE(h.Bool("vAnch2"));
}

TEST(StringCommands, SplitIntoCollections)
{
    Harness h;
    // The cases show the options at work: 1 drops empty parts, 3 also trims the spaces around
    // them, and 8 makes the separator case-sensitive, so "XX" no longer splits at "xx". An empty
    // separator cuts the text into single characters.
    struct Case {
        const char* fText;
        const char* fSeparator;
        int32_t fOptions;
        const char* fResult;
    } cases[] = {
        {"a, b,,c ", ",", 3, "[\"a\",\"b\",\"c\"]"},
        {"a, b,,c ", ",", 0, "[\"a\",\" b\",\"\",\"c \"]"},
        {"abc", "", 0, "[\"a\",\"b\",\"c\"]"},
        {"aXXbxxc", "xx", 0, "[\"a\",\"b\",\"c\"]"},
        {"aXXbxxc", "xx", 8, "[\"aXXb\",\"c\"]"},
        {"", ",", 0, "[\"\"]"},
        {"", ",", 1, "[]"},
    };
    for (const Case& c : cases) {
        vctest::Call call(h);
        call.Text(c.fText).Text(c.fSeparator).Long(c.fOptions);
        EXPECT_EQ(vctest::Str(call.Command(1554)), c.fResult) << c.fText << " / " << c.fSeparator;
    }
}

TEST(StringCommands, ValueToTextAndWrongKinds)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=Value to text(12.5)\nvB:=Value to text(vUndefined)\nvC:=Value to text(\"t\")\n"
                    "vD:=Value to text(1=1)"),
              0);
    EXPECT_EQ(h.Text("vA"), "12.5");
    // vUndefined is never assigned; it converts to an empty text without an error.
    EXPECT_EQ(h.Text("vB"), "");
    EXPECT_EQ(h.Text("vC"), "t");
    EXPECT_FALSE(h.Text("vD").empty());

    // 64-bit integers show all their digits, with or without a format.
    struct Long8Case {
        // The values are chosen to expose a detour through narrower kinds: 5000000000 does not fit
        // 32 bits, and INT64_MAX passed through a double would end in 808 instead of 807.
        int64_t fValue;
        const char* fFormat;
        const char* fText;
    } long8Cases[] = {
        {5000000000LL, nullptr, "5000000000"},
        {-5000000000LL, nullptr, "-5000000000"},
        {INT64_MAX, nullptr, "9223372036854775807"},
        {INT64_MIN, nullptr, "-9223372036854775808"},
        {42, nullptr, "42"},
        {5000000000LL, "##########0", "5000000000"},
    };
    for (const Long8Case& c : long8Cases) {
        vctest::Call call(h);
        call.Long8(c.fValue);
        // Without a format the parameter is left out, not passed empty.
        if (c.fFormat != nullptr)
            call.Text(c.fFormat);
        EXPECT_EQ(vctest::Str(call.Command(10)), std::string("\"") + c.fText + "\"") << c.fValue;
    }

    // Kinds a command does not take raise their numbered errors.
    struct Case {
        int32_t fCommand;
        int fError;
    } cases[] = {{10, 54}, {11, 54}, {12, 8}};
    for (const Case& c : cases) {
        vctest::Call call(h);
        call.Json("{\"a\":1}").Real(1);
        // Begins collecting just before the command, so the comparison covers exactly what the
        // command raises.
        vctest::Errors errors;
        (void)call.Command(c.fCommand);
        EXPECT_EQ(errors.Numbers(), std::vector<int>{c.fError}) << c.fCommand;
    }
}

TEST(StringCommands, UUIDsAreNewEachTime)
{
    Harness h;
    ASSERT_EQ(h.Run("vA:=Generate uuid\nvB:=Generate uuid"), 0);
    // 128 bits as hexadecimal digits without hyphens make 32 characters; the hyphenated form would
    // have 36.
    EXPECT_EQ(h.Text("vA").size(), 32u);
    EXPECT_NE(h.Text("vA"), h.Text("vB"));
}

TEST(StringCommands, TextsToBlobsAndBack)
{
    Harness h;
    // OK is copied after each conversion because the next one sets it again.
    ASSERT_EQ(h.Run("Convert from text(\"héllo\";\"UTF-8\";vBlob)\nvOK1:=OK\nvT:=Convert to text(vBlob;\"UTF-8\")\n"
                    "vOK2:=OK\nvL:=Convert to text(vBlob;\"ISO-8859-1\")"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Text("vT"), "héllo");
    EXPECT_EQ(h.Real("vOK2"), 1);
    // Only the byte counts are compared: 8 in UTF-8, since each of the two Latin-1 characters
    // takes two bytes.
    EXPECT_EQ(h.Text("vL").size(), std::string("hÃ©llo").size());   // the two UTF-8 bytes read as Latin-1

    // An empty text gives OK false; an unknown set raises -10512.
    ASSERT_EQ(h.Run("Convert from text(\"\";\"UTF-8\";vBlob)\nvOK3:=OK"), 0);
    // The empty text is reported through OK alone; Run itself returned 0.
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Run("Convert from text(\"a\";\"no-such-set\";vBlob)"), -10512);
    EXPECT_EQ(h.Real("OK"), 0);
}

TEST(StringCommands, KeywordsOfATextIntoAnArray)
{
    Harness h;
    // Both passes share one Harness and one array, so the second, with four words after six, also
    // shows that the command replaces the old elements.
    for (bool distinct : {false, true}) {
        vctest::Call call(h);
        call.Text("The cat, the dog; the cat!").Variable("aWords");
        if (distinct)
            call.Star();
        (void)call.Command(1141);
        vctest::Call read(h);
        read.Variable("aWords");
        ovak::VDataSource_array_link words(read.Link(0), 1, true);
        std::vector<std::string> got;
        // Elements are read from 1; element 0 is not part of the result.
        for (int32_t i = 1; i <= words.GetCount(); ++i) {
            ovak::VString w;
            (void)words.GetString(i, w);
            got.push_back(w.ToStdString());
        }
        // Distinct words are compared with case, so "The" and "the" both stay. The later "the" and
        // "cat" drop out, and the order of first appearance is kept.
        if (distinct)
            EXPECT_EQ(got, (std::vector<std::string>{"The", "cat", "the", "dog"}));
        else
            EXPECT_EQ(got, (std::vector<std::string>{"The", "cat", "the", "dog", "the", "cat"}));
    }
}
