// Tokenized methods: line edits, the packed form and its reading (damaged
// data refused), the builder's special puts and the legacy code page tables
// generated at build time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "values/context/VarDef.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "language/tokens/V8ZTokens.h"
#include "language/tokens/VBlockLevels.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/MacScriptConverter.h"
#include "platform/mac/detail/MacTextExtras8Z.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "../support/Bytes.h"

using lang_test::Read16;

namespace {

// Builds a line of plain keywords, 2 bytes each; an empty list gives an empty line. The handle
// belongs to the caller until a list accepts it.
calcrec** Line(std::initializer_list<uint8_t> inKeywords)
{
    V8ZFormulaBuilder b;
    for (uint8_t k : inKeywords)
        EXPECT_TRUE(b.PutKeyword(k));
    return b.Create();
}

// Packs a list and copies the bytes out, since the buffer ends with this function. With inUnicode
// false the method is written as version 12 with Mac Roman text instead of version 13.
std::vector<uint8_t> Packed(const V8ZTokens& inList, bool inUnicode = true)
{
    ovak::VMemoryBuffer<> buffer;
    EXPECT_TRUE(inList.Pack(buffer, inUnicode, false));
    const uint8_t* p = static_cast<const uint8_t*>(buffer.GetDataPtr());
    return std::vector<uint8_t>(p, p + buffer.GetDataSize());
}

// Lists are given up with Release, so a unique_ptr needs this in place of its default delete.
struct ListDeleter {
    void operator()(V8ZTokens* inList) const
    {
        if (inList)
            inList->Release();
    }
};
using ListPtr = std::unique_ptr<V8ZTokens, ListDeleter>;

}  // namespace

TEST(TokenList, PacksAndReadsBackLineByLine)
{
    ListPtr empty(V8ZTokens::Create());
    std::vector<uint8_t> bytes = Packed(*empty);
    // The packed header alone: 6 bytes of stamp, the version at 6 and the line count at 8.
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(Read16(bytes.data() + 6), 13);
    EXPECT_EQ(Read16(bytes.data() + 8), 0);

    ListPtr list(V8ZTokens::Create());
    ASSERT_TRUE(list->AddLine(Line({pareng, parend})));   // tokenLength 4
    ASSERT_TRUE(list->AddLine(Line({si})));
    bytes = Packed(*list);
    // Each line is a 2-byte length and then its bytes: a 16-byte header, the tokens and a 2-byte
    // end token. That gives 16 + 4 + 2 = 22 for the first line and 16 + 2 + 2 = 20 for the second.
    ASSERT_EQ(bytes.size(), 10u + 2 + 22 + 2 + 20);
    // Packing writes the line count as a negative number.
    EXPECT_EQ(Read16(bytes.data() + 8), -2);
    EXPECT_EQ(Read16(bytes.data() + 10), 22);
    EXPECT_EQ(bytes[10 + 2 + 20], plusrien);   // end token after the tokens

    // Starts at a value that is not 0, to prove that success sets it.
    short error = 99;
    ListPtr back(V8ZTokens::CreateTokens(bytes.data(), bytes.size(), &error));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(back->GetCount(), 2);
    EXPECT_EQ(back->GetVersion(), 13);
    EXPECT_EQ((*back->GetLine(1))->tokenLength, 4);
    // The end token stays in the handle that was read back, though tokenLength counts just the 4
    // bytes before it.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<char**>(back->GetLine(1))), 22);
    V8ZTokenIterator it(back->GetLine(1));
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.GetToken().kind, pareng);
    ++it;
    EXPECT_EQ(it.GetToken().kind, parend);
    ++it;
    EXPECT_FALSE(it.IsValid());

    // A positive line count reads the same.
    int16_t plus = 2;
    std::memcpy(bytes.data() + 8, &plus, 2);
    ListPtr positive(V8ZTokens::CreateTokens(bytes.data(), bytes.size(), nullptr));
    ASSERT_NE(positive, nullptr);
    EXPECT_EQ(positive->GetCount(), 2);
}

TEST(TokenList, DamagedPackedMethodsAreRefused)
{
    ListPtr list(V8ZTokens::Create());
    ASSERT_TRUE(list->AddLine(Line({pareng, parend})));
    const std::vector<uint8_t> good = Packed(*list);
    struct Case {
        const char* fWhat;
        size_t fSize;
        int fOffset;       // -1: no change
        int16_t fValue;
    };
    // The good data is 34 bytes: the 10-byte header, the line length at 10 and the 22-byte line
    // from 12, with its tokenLength at 14. A line length of 23 is thus one byte too many, and 6
    // cannot even hold the 16-byte line header. Each case changes one 16-bit value or cuts the
    // size, so it is refused for that reason alone.
    const Case cases[] = {
        {"shorter than the header", 9, -1, 0},
        {"line length zero", good.size(), 10, 0},
        {"line length negative", good.size(), 10, -5},
        {"line past the end", good.size(), 10, 23},
        {"cut in the middle of a line", good.size() - 3, -1, 0},
        {"more lines than data", good.size(), 8, -3},
        {"line shorter than its header", good.size(), 10, 6},
        {"tokens longer than the line", good.size(), 14, 400},
    };
    const int64_t before = MacHandle_GetLiveCount();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.fOffset >= 0)
            std::memcpy(bytes.data() + c.fOffset, &c.fValue, 2);
        short error = 0;
        V8ZTokens* bad = V8ZTokens::CreateTokens(bytes.data(), c.fSize, &error);
        EXPECT_EQ(bad, nullptr) << c.fWhat;
        EXPECT_EQ(error, -1) << c.fWhat;
        // The failure is reported twice, through the error argument and in the global erreure.
        EXPECT_EQ(erreure, -1) << c.fWhat;
    }
    EXPECT_EQ(MacHandle_GetLiveCount(), before);   // partial lines were freed
}

TEST(TokenList, LegacyVersionsAreConvertedOnReading)
{
    V8ZFormulaBuilder b;
    ASSERT_TRUE(b.PutConstant(ovak::VString(u"\u00E9t\u00E9")));
    ListPtr list(V8ZTokens::Create());
    ASSERT_TRUE(list->AddLine(b.Create()));
    std::vector<uint8_t> legacy = Packed(*list, false);
    EXPECT_EQ(Read16(legacy.data() + 6), 12);
    // Skips the method header, the line length, the line header and the 4 bytes before a
    // constant's text, and so lands on the length byte.
    const uint8_t* text = legacy.data() + 10 + 2 + 16 + 4;
    EXPECT_EQ(text[0], 3);   // 3 Mac Roman bytes
    EXPECT_EQ(text[1], 0x8E);

    // Clearing the first byte breaks the stamp. Such data is still read and its text converted,
    // but the list reports version 0 instead of 12.
    for (bool stamped : {true, false}) {
        std::vector<uint8_t> bytes = legacy;
        if (!stamped)
            bytes[0] = 0;
        ListPtr back(V8ZTokens::CreateTokens(bytes.data(), bytes.size(), nullptr));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetVersion(), stamped ? 12 : 0);
        champoper t;
        short pos = 0;
        getchamp(back->GetLine(1), &t, &pos);
        // Both ways the 3 Mac Roman bytes come back as 5 UTF-8 bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(t.payload + 3), t.payload[2]), "\xC3\xA9t\xC3\xA9");
    }
}

TEST(TokenList, LineEditsKeepOwnershipRules)
{
    ListPtr list(V8ZTokens::Create());
    calcrec** a = Line({si});
    calcrec** b = Line({sinon});
    calcrec** c = Line({finsi});
    ASSERT_TRUE(list->AddLine(a));
    ASSERT_TRUE(list->InsertLine(2, c));          // count + 1 appends
    ASSERT_TRUE(list->InsertLine(2, b));
    EXPECT_EQ(list->GetLine(2), b);
    calcrec** stray = Line({pareng});
    // A refused call does not take the line over, so stray is still valid and can be offered again
    // below.
    EXPECT_FALSE(list->InsertLine(5, stray));     // count + 2: the line stays ours
    EXPECT_FALSE(list->SetLine(0, stray));
    EXPECT_FALSE(list->AddLine(nullptr));
    const int64_t live = MacHandle_GetLiveCount();
    EXPECT_TRUE(list->SetLine(2, b));             // the same handle: nothing freed
    EXPECT_EQ(MacHandle_GetLiveCount(), live);
    // A successful SetLine frees the line it replaces and owns the new one. From here on b must
    // not be used.
    EXPECT_TRUE(list->SetLine(2, stray));         // b is freed
    EXPECT_EQ(MacHandle_GetLiveCount(), live - 1);
    EXPECT_TRUE(list->DeleteLine(1));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetLine(1), stray);
    EXPECT_EQ(list->GetLine(2), c);
    EXPECT_FALSE(list->DeleteLine(3));

    // More lines than one growth step, then a deep clone.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(list->AddLine(Line({pareng})));
    ListPtr copy(list->Clone());
    ASSERT_NE(copy, nullptr);
    // The two lines left from the edits and the 150 added ones.
    EXPECT_EQ(copy->GetCount(), 152);
    // The clone has line handles of its own, while the packed bytes below show the same content.
    EXPECT_NE(copy->GetLine(1), list->GetLine(1));
    EXPECT_EQ(Packed(*copy), Packed(*list));
}

// What is derived from a list is kept by its revision: every change of a
// line gives a new one, reading keeps it, and no two lists share one.
TEST(TokenList, EachChangeOfALineGivesANewRevision)
{
    ListPtr list(V8ZTokens::Create());
    ListPtr other(V8ZTokens::Create());
    EXPECT_NE(list->GetRevision(), other->GetRevision());
    std::vector<uint64_t> seen{list->GetRevision(), other->GetRevision()};
    // Checks the present revision against all those seen so far, the other list's included, and
    // then adds it. Comparing with the previous value alone would miss a return to an older one.
    auto changed = [&](const char* inWhat) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), list->GetRevision()), 0) << inWhat;
        seen.push_back(list->GetRevision());
    };
    ASSERT_TRUE(list->AddLine(Line({si})));
    changed("added");
    ASSERT_TRUE(list->InsertLine(1, Line({sinon})));
    changed("inserted");
    ASSERT_TRUE(list->SetLine(2, Line({finsi})));
    changed("set");
    ASSERT_TRUE(list->DeleteLine(1));
    changed("deleted");
    // Reading, packing and copying leave it.
    const uint64_t now = list->GetRevision();
    (void)list->GetLine(1);
    (void)Packed(*list);
    ListPtr copy(list->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(list->GetRevision(), now);
    // The clone is a list in its own right and gets a revision not seen before, though its content
    // is the same.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), copy->GetRevision()), 0);
    // Refused edits change nothing.
    EXPECT_FALSE(list->DeleteLine(5));
    EXPECT_EQ(list->GetRevision(), now);
}

TEST(TokenList, CodeLinesMapToTextLinesThroughContinuations)
{
    V8ZFormulaBuilder b;
    champoper t;
    std::memset(&t, 0, sizeof t);
    t.kind = pareng;
    // The bit on the first token breaks the line in the text, so this one code line takes up two
    // text lines.
    t.subKind = kTokenContinuationBit;
    ASSERT_TRUE(b.Put(t));
    ASSERT_TRUE(b.PutKeyword(parend));
    ListPtr list(V8ZTokens::Create());
    ASSERT_TRUE(list->AddLine(b.Create()));
    ASSERT_TRUE(list->AddLine(Line({si})));
    EXPECT_EQ(list->CodeLineToTextLine(1), 2);
    EXPECT_EQ(list->CodeLineToTextLine(2), 3);
    EXPECT_EQ(list->CodeLineToTextLine(0), 0);
    EXPECT_EQ(list->CodeLineToTextLine(3), 0);
}

TEST(FormulaBuilder, SpecialPutsFollowTheirRules)
{
    V8ZFormulaBuilder b;
    // PutKeyword refuses the end token and kinds that carry data, such as a variable, and leaves
    // the builder empty.
    EXPECT_FALSE(b.PutKeyword(plusrien));
    EXPECT_FALSE(b.PutKeyword(variab));
    EXPECT_EQ(b.GetSize(), 0u);

    vardef v;
    std::memset(&v, 0, sizeof v);
    // Scope 0 is stored as a localvar token. The index 3 adds a constant in brackets, while -1 as
    // the second index adds nothing, hence the four kinds expected below.
    v.scope = 0;
    v.index1 = 3;
    v.index2 = -1;
    v.name[0] = 1;
    v.name[1] = 'i';
    ASSERT_TRUE(b.PutVariable(v));
    v.scope = 7;
    // A scope with no matching token kind is refused; the formula still has the four tokens of the
    // first call.
    EXPECT_FALSE(b.PutVariable(v));
    calcrec** f = b.Create();
    std::vector<uint8_t> kinds;
    for (V8ZTokenIterator it(f); it.IsValid(); ++it)
        kinds.push_back(it.GetToken().kind);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{localvar, leftbracket, constante, rightbracket}));
    DisposeFormula(f);

    b.Clear();
    ASSERT_TRUE(b.PutComment(ovak::VString(std::string(600, 'x'))));
    f = b.Create();
    std::vector<int> lengths;
    for (V8ZTokenIterator it(f); it.IsValid(); ++it)
        lengths.push_back(it.GetToken().payload[2]);
    // A long comment is split over several tokens of at most 251 bytes, with none of its text
    // lost: 251 + 251 + 98 = 600.
    EXPECT_EQ(lengths, (std::vector<int>{251, 251, 98}));
    DisposeFormula(f);

    // A text value of 300 characters is refused; the same text as a string is cut.
    b.Clear();
    champvar_template<256> cell;
    std::memset(&cell, 0, sizeof cell);
    ASSERT_EQ(VStringToCV(ovak::VString(std::string(300, 'a')), &cell), 0);
    EXPECT_FALSE(b.PutConstant(cell));
    DisposeCV(&cell);
    EXPECT_EQ(b.GetSize(), 0u);
    ASSERT_TRUE(b.PutConstant(ovak::VString(std::string(300, 'a'))));
    // The 4 bytes in front of the text, then the length byte and the 255 bytes that are kept.
    EXPECT_EQ(b.GetSize(), 4u + 256u);
}

TEST(FormulaBuilder, RefusesMoreTokensThanAHeaderCanCount)
{
    V8ZFormulaBuilder b;
    int puts = 0;
    while (b.PutKeyword(pareng))
        ++puts;
    // tokenLength is a signed 16-bit number and each keyword takes 2 bytes: 16383 of them make
    // 32766, and one more would need 32768, which does not fit.
    EXPECT_EQ(puts, 32767 / 2);
    calcrec** f = b.Create();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ((*f)->tokenLength, 32766);
    DisposeFormula(f);
}

TEST(LegacyTables, GeneratedJapaneseTableNeverSplitsATwoByteCharacter)
{
    // The converter tables are read from this folder, so it must be set before a converter is
    // created.
    MacScript_SetResourcesFolder(OVAK_UNI_RESOURCES);
    VUniToMacConverter* jp = VUniToMacConverter::CreateWithScript(kMacScriptJapanese);
    ASSERT_NE(jp, nullptr);
    EXPECT_TRUE(jp->IsDoubleByte());
    const ovak::UniChar text[] = {u'A', 0x65E5};   // "A日"
    uint8_t out[2];
    const ovak::UniChar* in = text;
    uint8_t* o = out;
    // "A" takes one of the two bytes and the next character needs two, so the call returns false.
    // Both pointers are advanced past what was converted, which lets a caller go on from there
    // with a new buffer.
    EXPECT_FALSE(jp->Uni2Mac(in, o, out + 2, 2));
    EXPECT_EQ(in, text + 1);   // the two-byte character is not consumed
    EXPECT_EQ(o, out + 1);

    uint8_t full[3];
    in = text;
    o = full;
    ASSERT_TRUE(jp->Uni2Mac(in, o, full + 3, 2));
    const uint8_t* bi = full;
    ovak::UniChar units[4];
    ovak::UniChar* uo = units;
    ASSERT_TRUE(jp->Mac2Uni(bi, uo, units + 4, 3));
    ASSERT_EQ(uo - units, 2);
    EXPECT_EQ(units[1], 0x65E5);

    // Truncating a Japanese Pascal string inside a two-byte character drops it.
    VUniToMacConverter* roman = MacScript_GetCurrentConverter();
    // The extra reference keeps the converter alive while jp takes its place, so that it can be
    // put back at the end.
    roman->Retain();
    MacScript_SetCurrentConverter(jp);
    unsigned char pstring[4] = {3, full[0], full[1], full[2]};
    // Two bytes would keep "A" and the first half of the next character, so the cut goes back to
    // one byte.
    MacScript_TruncatePString(pstring, 2);
    EXPECT_EQ(pstring[0], 1);
    // The current converter is global state; it is restored before jp is released so that later
    // tests do not run with the Japanese one.
    MacScript_SetCurrentConverter(roman);
    roman->Release();
    jp->Release();
}

TEST(LegacyTables, RomanTableMapsLineSeparatorsAndUnknownCharacters)
{
    MacScript_SetResourcesFolder(OVAK_UNI_RESOURCES);
    VUniToMacConverter* roman = VUniToMacConverter::CreateWithScript(kMacScriptRoman);
    ASSERT_NE(roman, nullptr);
    // One plain letter, the line separator, which becomes a carriage return, a Chinese character
    // that Mac Roman lacks, and an accented letter. The missing character turns into a question
    // mark and the call still succeeds.
    const ovak::UniChar text[] = {u'A', 0x2028, 0x4E00, 0x00E9};
    uint8_t out[4];
    const ovak::UniChar* in = text;
    uint8_t* o = out;
    ASSERT_TRUE(roman->Uni2Mac(in, o, out + 4, 4));
    EXPECT_EQ(out[0], 0x41);
    EXPECT_EQ(out[1], 0x0D);
    EXPECT_EQ(out[2], '?');
    EXPECT_EQ(out[3], 0x8E);
    // A script without a table gives null instead of a converter.
    EXPECT_EQ(VUniToMacConverter::CreateWithScript(12), nullptr);
    roman->Release();
}

// A method renders line by line with carriage returns between the lines;
// a bare array of lines never yields more lines than its handle holds.
TEST(TokenList, RendersAsTextLineByLine)
{
    ListPtr list(V8ZTokens::Create());
    V8ZFormulaBuilder first, second;
    ASSERT_TRUE(first.PutConstant(ovak::VString("abc")));
    ASSERT_TRUE(second.PutParameter(2));
    ASSERT_TRUE(list->AddLine(first.Create()));
    ASSERT_TRUE(list->AddLine(Line({})));
    ASSERT_TRUE(list->AddLine(second.Create()));
    ovak::VString text("old");
    list->GetText(nullptr, 0, text);
    // GetText replaces the old content. The empty middle line shows as two carriage returns in a
    // row.
    EXPECT_EQ(text.ToStdString(), "\"abc\"\r\r$2");

    ovak::VString appended("x:");
    tabcalchandleToText(list->GetLines(), -2, nullptr, list->GetVersion(), appended);
    // Unlike GetText, this function appends. The two lines are "abc" and an empty one, so the text
    // ends with the separator between them.
    EXPECT_EQ(appended.ToStdString(), "x:\"abc\"\r") << "the count is taken as its absolute value";

    // The array grows by 100 entries: a count beyond them stops at its end.
    ovak::VString bounded;
    tabcalchandleToText(list->GetLines(), 5000, nullptr, list->GetVersion(), bounded);
    const std::string rendered = bounded.ToStdString();
    // The count of 5000 is cut to the 100 entries of the array, and 100 lines have 99 separators
    // between them. The entries after the third line have no formula and add just their separator.
    EXPECT_EQ(std::count(rendered.begin(), rendered.end(), '\r'), 99);
}

// Indented rendering: each line's first token moves the block level.
TEST(TokenList, IndentedTextFollowsTheBlocks)
{
    ListPtr list(V8ZTokens::Create());
    // Each row is a line's keywords and the tabs expected before it. The empty lines make visible
    // the level that the keyword above them has set. The second finsi and the second endcase have
    // no open block to close and must stay at 0.
    const std::vector<std::pair<std::vector<uint8_t>, int>> lines = {
        {{si}, 0},     {{}, 1},       {{tantque}, 1}, {{}, 2},      {{fintant}, 1}, {{sinon}, 0},
        {{}, 1},       {{finsi}, 0},  {{finsi}, 0},   {{caseof}, 0}, {{deuxpoint}, 1}, {{}, 2},
        {{endcase}, 0}, {{endcase}, 0}, {{}, 0},
    };
    for (const auto& line : lines) {
        V8ZFormulaBuilder b;
        for (uint8_t k : line.first)
            ASSERT_TRUE(b.PutKeyword(k));
        ASSERT_TRUE(list->AddLine(b.Create()));
    }
    ovak::VString text;
    list->GetText(nullptr, 2, text);
    // Starts with the counter of the first line, and each carriage return opens the next. The
    // separators stand between the lines, so the empty last line gets its own counter too.
    std::vector<int> tabs(1, 0);
    for (char c : text.ToStdString()) {
        if (c == '\r')
            tabs.push_back(0);
        else if (c == '\t')
            ++tabs.back();
    }
    std::vector<int> expected;
    for (const auto& line : lines)
        expected.push_back(line.second);
    EXPECT_EQ(tabs, expected) << "a closing line never takes the level below 0";

    list->GetText(nullptr, 0, text);
    EXPECT_EQ(text.ToStdString().find('\t'), std::string::npos) << "no indentation unless asked";
}

// The one block rule, from level 1: the level of the line itself and of
// the lines after it. Use ... End use is a block like the loops.
TEST(TokenList, BlockLevelsOfEveryFirstToken)
{
    struct Row {
        uint8_t fKind;
        int fLine;
        int fAfter;
    };
    // Besides plain openers and closers there are two special shapes. An else or a case label
    // steps back for its own line and returns to the same level after it. A caseof raises the
    // level by two, one for the labels and one for the code under them; endcase at level 1 has no
    // two levels to take off and leaves it at 1.
    const Row rows[] = {
        {tantque, 1, 2},         {si, 1, 2},           {pour, 1, 2},     {repeter, 1, 2},
        {beginSQL, 1, 2},        {tokenForEach, 1, 2}, {tokenUse, 1, 2}, {fintant, 0, 0},
        {finsi, 0, 0},           {finpour, 0, 0},      {jusqua, 0, 0},   {endSQL, 0, 0},
        {tokenEndForEach, 0, 0}, {tokenEndUse, 0, 0},  {sinon, 0, 1},    {deuxpoint, 0, 1},
        {caseof, 1, 3},          {endcase, 1, 1},      {plusrien, 1, 1},
    };
    for (const Row& row : rows) {
        // Every row starts again from level 1, and -1 is no valid line level, so a kind that sets
        // nothing would fail.
        int level = 1;
        int line = -1;
        ovak::tok_BlockLevels(row.fKind, level, line);
        EXPECT_EQ(line, row.fLine) << "kind " << int(row.fKind);
        EXPECT_EQ(level, row.fAfter) << "kind " << int(row.fKind);
    }
    int level = 0;
    int line = -1;
    ovak::tok_BlockLevels(tokenEndUse, level, line);
    EXPECT_EQ(level, 0) << "a closing keyword never takes the level below 0";
    ovak::tok_BlockLevels(endcase, level, line);
    EXPECT_EQ(level, 0);
}

// The first character's code: a byte in a single-byte script, the two bytes
// of a double-byte character read big-endian, 0 for a character that does
// not fit in the given length.
TEST(LegacyTables, FirstCharacterCodeOfDoubleByteText)
{
    MacScript_SetResourcesFolder(OVAK_UNI_RESOURCES);
    VUniToMacConverter* jp = VUniToMacConverter::CreateWithScript(kMacScriptJapanese);
    ASSERT_NE(jp, nullptr);
    const ovak::UniChar sun[] = {0x65E5};
    // The character's two bytes come from the converter, so the expected codes below follow the
    // table in use instead of fixed numbers.
    uint8_t code[2];
    const ovak::UniChar* in = sun;
    uint8_t* o = code;
    ASSERT_TRUE(jp->Uni2Mac(in, o, code + 2, 1));
    ASSERT_EQ(o - code, 2);
    const uint8_t text[] = {code[0], code[1], 'A'};

    // The letter is a single-byte character even in the Japanese script, so the byte after it must
    // not be joined to it.
    const uint8_t ascii[] = {'Z', 0x81};
    EXPECT_EQ(firstAsciiDoubleByteValue(text, 3), code[0]) << "no double-byte script active: the first byte";
    EXPECT_EQ(firstAsciiDoubleByteValue(text, 0), 0);

    VUniToMacConverter* roman = MacScript_GetCurrentConverter();
    roman->Retain();
    MacScript_SetCurrentConverter(jp);
    // The double-byte reading is expected with both the Japanese converter and this global flag in
    // place. The old flag is saved so that both can be put back at the end.
    const bool savedManager = scriptmanager;
    scriptmanager = true;
    // The first byte is the high one, whatever the byte order of the machine.
    EXPECT_EQ(firstAsciiDoubleByteValue(text, 3), uint16_t((code[0] << 8) | code[1]));
    EXPECT_EQ(firstAsciiDoubleByteValue(text, 1), 0) << "the trail byte lies beyond the length";
    EXPECT_EQ(firstAsciiDoubleByteValue(ascii, 2), 'Z');
    scriptmanager = savedManager;
    MacScript_SetCurrentConverter(roman);
    roman->Release();
    jp->Release();
}
