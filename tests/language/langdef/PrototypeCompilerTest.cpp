// The prototype compilers: the exact SYNT and GRAM bytes of the documented
// prototypes, the reading of names, themes and results, and malformed lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language/definition/detail/VListSyntaxAnalyser.h"
#include "language/definition/VSyntTable.h"
#include "../support/Bytes.h"

using lang_test::Read16;

using namespace ovak;

namespace {

// One SYNT entry as kind/alternative/optional/role/separator/next/link.
struct SyntRow {
    int kind, alt, opt, role, sep, next, link;
};
// One GRAM entry as type/alternative/next/link/flags.
struct GramRow {
    int type, alt, next, link, flags;
};
constexpr int kNoLink = int16_t(0xAAAA);

std::vector<SyntRow> DecodeSynt(const VMemoryBuffer<>& inBuffer)
{
    const uint8_t* p = static_cast<const uint8_t*>(inBuffer.GetDataPtr());
    EXPECT_GE(inBuffer.GetDataSize(), 4u);
    int count = Read16(p);
    EXPECT_EQ(Read16(p + 2), 0);
    EXPECT_EQ(inBuffer.GetDataSize(), size_t(4 + 12 * count));
    std::vector<SyntRow> rows;
    // The readers' view gives the same entries as the bytes.
    const VSyntTable view(p);
    EXPECT_EQ(view.GetCount(), count);
    VSyntEntry entry;
    EXPECT_FALSE(view.GetEntry(0, entry));
    EXPECT_FALSE(view.GetEntry(count + 1, entry));
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 4 + 12 * i;
        EXPECT_EQ(e[1], 0);
        EXPECT_EQ(e[7], 0);
        rows.push_back({e[0], Read16(e + 2), e[4], e[5], e[6], Read16(e + 8), Read16(e + 10)});
        EXPECT_TRUE(view.GetEntry(i + 1, entry));
        const SyntRow seen{entry.fKind,      entry.fAlternative, entry.fOptional,      entry.fRole,
                           entry.fSeparator, entry.fNext,        entry.fRepetitionLink};
        EXPECT_EQ(std::vector<int>({seen.kind, seen.alt, seen.opt, seen.role, seen.sep, seen.next, seen.link}),
                  std::vector<int>({rows.back().kind, rows.back().alt, rows.back().opt, rows.back().role,
                                    rows.back().sep, rows.back().next, rows.back().link}));
    }
    return rows;
}

std::vector<GramRow> DecodeGram(const VMemoryBuffer<>& inBuffer, int& outResult, int& outLength)
{
    const uint8_t* p = static_cast<const uint8_t*>(inBuffer.GetDataPtr());
    EXPECT_GE(inBuffer.GetDataSize(), 6u);
    int count = Read16(p);
    outResult = Read16(p + 2);
    outLength = Read16(p + 4);
    EXPECT_EQ(inBuffer.GetDataSize(), size_t(6 + 8 * count));
    std::vector<GramRow> rows;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + 8 * i;
        EXPECT_EQ(e[7], 0);
        rows.push_back({Read16(e), int8_t(e[2]), int8_t(e[3]), Read16(e + 4), e[6]});
    }
    return rows;
}

struct Compiled {
    VString name;
    unsigned long theme = 99;
    std::vector<SyntRow> synt;
    std::vector<GramRow> gram;
    int result = -1;
    int resultLength = -1;
};

Compiled Compile(const char* inPrototype)
{
    Compiled c;
    VMemoryBuffer<> synt, gram;
    VMakeSYNT().CompilePrototype(VString(inPrototype), synt, c.name, &c.theme);
    VMakeGRAM().CompilePrototype(VString(inPrototype), gram);
    c.synt = DecodeSynt(synt);
    c.gram = DecodeGram(gram, c.result, c.resultLength);
    return c;
}

void ExpectSynt(const std::vector<SyntRow>& inActual, const std::vector<SyntRow>& inExpected)
{
    ASSERT_EQ(inActual.size(), inExpected.size());
    for (size_t i = 0; i < inActual.size(); ++i) {
        const SyntRow& a = inActual[i];
        const SyntRow& e = inExpected[i];
        EXPECT_EQ(std::vector<int>({a.kind, a.alt, a.opt, a.role, a.sep, a.next, a.link}),
                  std::vector<int>({e.kind, e.alt, e.opt, e.role, e.sep, e.next, e.link}))
            << "SYNT entry " << i + 1;
    }
}

void ExpectGram(const std::vector<GramRow>& inActual, const std::vector<GramRow>& inExpected)
{
    ASSERT_EQ(inActual.size(), inExpected.size());
    for (size_t i = 0; i < inActual.size(); ++i) {
        const GramRow& a = inActual[i];
        const GramRow& e = inExpected[i];
        EXPECT_EQ(std::vector<int>({a.type, a.alt, a.next, a.link, a.flags}),
                  std::vector<int>({e.type, e.alt, e.next, e.link, e.flags}))
            << "GRAM entry " << i + 1;
    }
}

}  // namespace

TEST(PrototypeCompiler, DocumentedExamplesGiveExactBytes)
{
    struct Case {
        const char* prototype;
        const char* name;
        unsigned long theme;
        std::vector<SyntRow> synt;
        int result;
        std::vector<GramRow> gram;
    };
    const Case cases[] = {
        {"B <== _8Z Run Tests : 0 : a; {a}",
         "_8Z Run Tests",
         0,
         {{3, -1, 0, 0, 1, 2, kNoLink}, {3, -1, 0, 3, 1, -1, 2}},
         10,
         {{14, -1, 2, kNoLink, 0x40}, {14, -1, -1, 2, 0x53}}},
        {"S <== _8Z_Get memory leaks : 1 : X | (v' ; *')",
         "_8Z_Get memory leaks",
         1,
         {{0, 2, 0, 0, 1, -1, kNoLink}, {23, -1, 1, 0, 1, 3, kNoLink}, {24, -1, 1, 0, 1, -1, kNoLink}},
         14,
         {{34, 2, -1, kNoLink, 0x40}, {37, -1, 3, kNoLink, 0xC0}, {39, -1, -1, kNoLink, 0xC0}}},
        {"B <== some : 1 : ( L ; a ) | a ; { E }",
         "some",
         1,
         {{1, 3, 0, 0, 1, 2, kNoLink},
          {3, -1, 0, 0, 1, 4, kNoLink},
          {3, -1, 0, 0, 1, 4, kNoLink},
          {11, -1, 0, 3, 1, -1, 4}},
         10,
         {{6, 3, 2, kNoLink, 0x60}, {14, -1, 4, kNoLink, 0x40}, {14, -1, 4, kNoLink, 0x40}, {36, -1, -1, 4, 0x53}}},
        {"_8Z_Focus_app : 0", "_8Z_Focus_app", 0, {}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prototype);
        Compiled got = Compile(c.prototype);
        EXPECT_EQ(got.name.ToStdString(), c.name);
        EXPECT_EQ(got.theme, c.theme);
        ExpectSynt(got.synt, c.synt);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.resultLength, 0);
        ExpectGram(got.gram, c.gram);
    }
}

TEST(PrototypeCompiler, RepetitionInBracesFollowedBySequence)
{
    // A text and a BLOB repeated, then L: the repetition knows where to go
    // after it and its last entry leads back to its first.
    Compiled got = Compile("x : 1 : {a ; b} ; L");
    ExpectSynt(got.synt, {{3, -1, 0, 1, 1, 2, 3}, {14, -1, 0, 2, 1, 3, 1}, {1, -1, 0, 0, 1, -1, kNoLink}});
}

TEST(PrototypeCompiler, NameThemeAndResultReading)
{
    struct Case {
        const char* prototype;
        const char* name;
        unsigned long theme;
        int result;
        int resultLength;
        size_t entries;
    };
    const Case cases[] = {
        // no ':' at all: no theme, no descriptors, the whole text is the name
        {"L <== Lonely name", "Lonely name", 0, 4, 0, 0},
        // a '<' not followed by "==" is part of the name (GRAM only looks for
        // the '<' after the first letter)
        {"a<b : 3 : L", "a<b", 3, 14, 0, 1},
        {"Less <than : 3 : L", "Less <than", 3, 2, 0, 1},
        // a result with a length: two digits at most
        {"a80 <== Text of eighty : 2 : a", "Text of eighty", 2, 13, 80, 1},
        {"a800 <== Too long : 2 : a", "Too long", 2, 2, 0, 1},
        // a name starting with the commercial at is no name
        {"@hidden : 4 : L", "", 4, 2, 0, 1},
        // blanks inside "<==" and between the digits of the theme
        {"B < = = Spaced : 1 2 : L", "Spaced", 12, 10, 0, 1},
        // the comment goes before anything is read
        {"E <== Commented : 5 : L ; a // : ignored ; b", "Commented", 5, 36, 0, 2},
        {"o <== Object result : 1", "Object result", 1, 56, 0, 0},
        {"j <== Collection result : 1", "Collection result", 1, 57, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prototype);
        Compiled got = Compile(c.prototype);
        EXPECT_EQ(got.name.ToStdString(), c.name);
        EXPECT_EQ(got.theme, c.theme);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.resultLength, c.resultLength);
        EXPECT_EQ(got.synt.size(), c.entries);
        EXPECT_EQ(got.gram.size(), c.entries);
    }
}

TEST(PrototypeCompiler, WhereEachCompilerReadsTheDescriptors)
{
    // Without a theme number both read after the first ':' and agree.
    Compiled noTheme = Compile("Name : L ; a");
    EXPECT_EQ(noTheme.theme, 0u);
    ExpectSynt(noTheme.synt, {{1, -1, 0, 0, 1, 2, kNoLink}, {3, -1, 0, 0, 1, -1, kNoLink}});
    ExpectGram(noTheme.gram, {{6, -1, 2, kNoLink, 0x60}, {14, -1, -1, kNoLink, 0x40}});

    // A further ':' after the descriptors: SYNT stops before it, GRAM reads
    // only what follows the last one.
    Compiled further = Compile("Name : 1 : L ; a : B");
    ExpectSynt(further.synt, {{1, -1, 0, 0, 1, 2, kNoLink}, {3, -1, 0, 0, 1, -1, kNoLink}});
    ExpectGram(further.gram, {{10, -1, -1, kNoLink, 0x40}});
}

TEST(PrototypeCompiler, DescriptorTable)
{
    struct Case {
        const char* descriptor;
        int synt;
        int gram;
    };
    const Case cases[] = {
        {"X", 0, 34},  {"L", 1, 6},    {"l", 1, 4},   {"R", 2, 3},   {"a", 3, 14},  {"A", 4, 11},  {"D", 5, 15},
        {"S", 5, 14},  {"u", 5, 33},   {"B", 6, 10},  {"T", 7, 8},   {"o", 8, 56},  {"U", 9, 17},  {"e", 10, 36},
        {"E", 11, 36}, {"j", 12, 57},  {"p", 13, 16}, {"b", 14, 53}, {"V", 15, 37}, {"C", 16, 21}, {"Y", 17, 38},
        {"F", 18, 23}, {"f", 19, 23},  {"$", 20, 37}, {"W", 21, 32}, {"y", 22, 38}, {"v", 23, 37}, {"*", 24, 39},
        {">", 25, 40}, {"<", 26, 41},  {">=", 27, 42}, {"> =", 27, 42}, {"<=", 28, 43}, {"#", 29, 44},
        {"&", 30, 45}, {"!", 31, 46},  {"=", 32, 47}, {"+-", 33, 48}, {"+", 33, 0},  {"><", 34, 49},
        {"Z", 35, 50}, {"%", 36, 54},  {"q", 5, 0},
    };
    for (const Case& c : cases) {
        std::string prototype = std::string("n : 1 : ") + c.descriptor;
        SCOPED_TRACE(prototype);
        Compiled got = Compile(prototype.c_str());
        ASSERT_EQ(got.synt.size(), 1u);
        ASSERT_EQ(got.gram.size(), 1u);
        EXPECT_EQ(got.synt[0].kind, c.synt);
        EXPECT_EQ(got.gram[0].type, c.gram);
    }
}

TEST(PrototypeCompiler, OptionalAndSeparatorMarks)
{
    Compiled got = Compile("n : 1 : L' ; a\" ; B'\"");
    ExpectSynt(got.synt,
               {{1, -1, 1, 0, 1, 2, kNoLink}, {3, -1, 0, 0, 0, 3, kNoLink}, {6, -1, 1, 0, 0, -1, kNoLink}});
    // The text in the middle is mandatory: the optional first still needs it.
    ExpectGram(got.gram, {{6, -1, 2, kNoLink, 0xE0}, {14, -1, 3, kNoLink, 0x00}, {10, -1, -1, kNoLink, 0x80}});
}

TEST(PrototypeCompiler, LoneRepetitionIsSkippable)
{
    Compiled alone = Compile("n : 1 : { E }");
    ExpectSynt(alone.synt, {{11, -1, 0, 3, 1, -1, 1}});
    // A parameter before a repetition does not need more: the repetition may
    // be skipped.
    Compiled before = Compile("n : 1 : L ; { E }");
    ASSERT_EQ(before.gram.size(), 2u);
    EXPECT_EQ(before.gram[0].flags & 0x20, 0);
}

TEST(PrototypeCompiler, MalformedLinesStopWithoutFailing)
{
    struct Case {
        const char* prototype;
        size_t entries;
    };
    const Case cases[] = {
        {"", 0},
        {"n : 1 : L ? a ; b", 1},   // an unexpected character ends the list
        {"n : 1 : ( L ; a", 2},     // a group that never closes
        {"n : 1 : ) L", 0},         // a bracket with nothing to close
        {"n : 1 : ((((((((((((((((((((L))))))))))))))))))))", 1},
        {"n : 1 : {}", 0},
        {"n : 1 : L |", 1},
        {"n : 1 : | ; | ; ;", 3},   // separators read as descriptors of the default kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prototype);
        Compiled got = Compile(c.prototype);
        EXPECT_EQ(got.synt.size(), c.entries);
        EXPECT_EQ(got.gram.size(), c.entries);
    }
    Compiled empty = Compile("");
    EXPECT_TRUE(empty.name.IsEmpty());
    EXPECT_EQ(empty.result, 2);
}

TEST(PrototypeCompiler, LongLinesAreCutAndCapped)
{
    // 300 bytes: only the first 255 count, so the name is whole and the
    // descriptors are cut.
    std::string line = "n : 1 : ";
    while (line.size() < 300)
        line += "L;";
    Compiled got = Compile(line.c_str());
    EXPECT_EQ(got.synt.size(), size_t((255 - 8 + 1) / 2));
    EXPECT_LE(got.gram.size(), size_t(VListSyntaxAnalyser::kMaxEntries));
    for (const GramRow& row : got.gram)
        EXPECT_LE(row.next, 127);
}
