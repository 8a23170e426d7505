// Tokenized code: packing through the builder and reading back token by
// token, the real and string forms, block comments, damaged formulas, the
// token-string conversions and the older packed form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/mac/MacHandles.h"
#include "../support/Bytes.h"

using lang_test::Read16;

namespace {

// A formula handle holding exactly these token bytes (tokenLength = size).
calcrec** MakeFormula(const std::vector<uint8_t>& inTokens, int inExtraHandleBytes = 0)
{
    // A 16-byte header and then the tokens, with no end token after them: four token bytes make a
    // 20-byte handle. Readers must therefore find the end from the lengths, which is what the
    // damaged cases rely on.
    calcrec** f = reinterpret_cast<calcrec**>(nouvhandle(int32_t(16 + inTokens.size() + inExtraHandleBytes), 0));
    (*f)->tokenLength = int16_t(inTokens.size());
    std::memcpy((*f)->stamp, kTokenStamp, 6);
    (*f)->version = 13;
    std::memcpy(reinterpret_cast<uint8_t*>(*f) + 16, inTokens.data(), inTokens.size());
    return f;
}

// Reads tokens until the end token, which is left out. Each recorded position is the one after its
// token, so it is also the offset where the next token starts.
std::vector<champoper> ReadAll(calcrec** inFormula, std::vector<short>* outPositions = nullptr,
                               bool inWithComments = true)
{
    std::vector<champoper> tokens;
    short pos = 0;
    // The bound ends the loop even if a reader stops advancing on a bad formula.
    for (int guard = 0; guard < 1000; ++guard) {
        champoper t;
        if (inWithComments)
            getchampWithComment(inFormula, &t, &pos);
        else
            getchamp(inFormula, &t, &pos);
        if (t.kind == plusrien)
            break;
        tokens.push_back(t);
        if (outPositions)
            outPositions->push_back(pos);
    }
    return tokens;
}

// Takes the bytes after the length byte as they are, with no conversion, so tests can compare Mac
// Roman and UTF-8 content exactly.
std::string TokenText(const uint8_t* inTokenString)
{
    return std::string(reinterpret_cast<const char*>(inTokenString + 1), inTokenString[0]);
}

}  // namespace

TEST(TokenFormat, EmptyFormulaReadsTheEndAndKeepsThePosition)
{
    calcrec** f = CreateFormula();
    ASSERT_NE(f, nullptr);
    // The 16-byte header plus 16 more bytes, although no token is stored yet.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<char**>(f)), 32);
    EXPECT_EQ((*f)->version, 13);
    EXPECT_EQ((*f)->stamp[0], 0x5645);
    short pos = 0;
    champoper t;
    getchampWithComment(f, &t, &pos);
    EXPECT_EQ(t.kind, plusrien);
    EXPECT_EQ(pos, 0);
    // This reader gives an address instead of a copy. At the end there is no token in the handle
    // to point at, so it gives the address of the shared sNullToken.
    const champoper* p = nullptr;
    get2champ(f, &p, &pos);
    EXPECT_EQ(p, &sNullToken);
    DisposeFormula(f);
    // DisposeFormula also clears the caller's variable.
    EXPECT_EQ(f, nullptr);
}

// Preemptive processes read their formulas at the same time: reading past
// the end hands each the shared end token, which no reader writes.
TEST(TokenFormat, ThreadsReadingPastTheEndShareTheEndTokenWithoutWritingIt)
{
    // Each thread reads a formula of its own and counts in its own int, so the end token is what
    // the two loops have in common here.
    auto readEnds = [](int* outEnds) {
        calcrec** f = CreateFormula();
        for (int i = 0; i < 2000; ++i) {
            short pos = 0;
            const champoper* p = nullptr;
            get2champ(f, &p, &pos);
            if (p == &sNullToken && p->kind == plusrien)
                ++*outEnds;
        }
        DisposeFormula(f);
    };
    int first = 0, second = 0;
    std::thread other(readEnds, &second);
    readEnds(&first);
    // The join must come before second is read, or the test itself would race with the other
    // thread.
    other.join();
    EXPECT_EQ(first, 2000);
    EXPECT_EQ(second, 2000);
}

TEST(TokenFormat, BuilderPacksEveryKindAndReadersStepBackThroughThem)
{
    V8ZFormulaBuilder b;
    ASSERT_TRUE(b.PutKeyword(si));
    ASSERT_TRUE(b.PutOperation(stsupegal));
    ASSERT_TRUE(b.PutCommand(1234));
    ASSERT_TRUE(b.PutParameter(-1));
    ASSERT_TRUE(b.PutField(0, 7));
    ASSERT_TRUE(b.PutConstant(2.5));
    ASSERT_TRUE(b.PutConstant(ovak::VString("abc")));
    ASSERT_TRUE(b.PutMember(ovak::VString("name")));
    ASSERT_TRUE(b.PutComment(ovak::VString("note")));
    calcrec** f = b.Create();
    ASSERT_NE(f, nullptr);
    // Packed sizes: 2, 4, 4, 4, 8, 14, 4+4, 2+6, 4+6.
    EXPECT_EQ((*f)->tokenLength, 2 + 4 + 4 + 4 + 8 + 14 + 8 + 8 + 10);

    std::vector<short> positions;
    std::vector<champoper> t = ReadAll(f, &positions);
    ASSERT_EQ(t.size(), 9u);
    // The running sums of the packed sizes. Strings are padded to an even size: "name" takes 1
    // length byte, 4 characters and 1 pad byte, so the member token is 2 + 6 = 8 bytes and moves
    // the position from 44 to 52.
    EXPECT_EQ(positions, (std::vector<short>{2, 6, 10, 14, 22, 36, 44, 52, 62}));
    EXPECT_EQ(t[0].kind, si);
    EXPECT_EQ(t[1].payload[0], stsupegal);
    EXPECT_EQ(Read16(t[2].payload), 1234);
    EXPECT_EQ(Read16(t[3].payload), -1);
    // PutField takes the table first, but the stored token has the field number first and the
    // table two bytes later.
    EXPECT_EQ(Read16(t[4].payload), 7);       // field
    EXPECT_EQ(Read16(t[4].payload + 2), 0);   // the formula's current table
    double real = 0;
    // The packed constant has a 10-byte real, but the reader has already turned it into an 8-byte
    // double. It is copied out with memcpy because this payload address need not be aligned for a
    // double.
    std::memcpy(&real, t[5].payload + 2, 8);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(TokenText(t[6].payload + 2), "abc");
    EXPECT_EQ(t[7].kind, tokenMember);
    EXPECT_EQ(TokenText(t[7].payload), "name");
    EXPECT_EQ(TokenText(t[8].payload + 2), "note");

    // The address reader hands out the packed tokens in place.
    short pos = 0;
    // Five reads pass the first five tokens, 2 + 4 + 4 + 4 + 8 = 22 bytes, so the sixth read must
    // point 22 bytes after the header.
    const champoper* p = nullptr;
    for (int i = 0; i < 5; ++i)
        get2champWithComment(f, &p, &pos);
    get2champWithComment(f, &p, &pos);
    EXPECT_EQ(p->kind, constante);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<uint8_t*>(*f) + 16 + 22);
    DisposeFormula(f);
}

TEST(TokenFormat, RealConstantIsPackedAsAnX87ExtendedReal)
{
    V8ZFormulaBuilder b;
    ASSERT_TRUE(b.PutConstant(1.0));
    calcrec** f = b.Create();
    const uint8_t* packed = reinterpret_cast<uint8_t*>(*f) + 16;
    // Significand first, then the sign and exponent word.
    const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(GetTokenSize(reinterpret_cast<const champoper*>(packed)), 14);
    EXPECT_EQ(std::memcmp(packed + 4, one, 10), 0);
    short pos = 0;
    champoper t;
    getchamp(f, &t, &pos);
    double v = 0;
    std::memcpy(&v, t.payload + 2, 8);
    EXPECT_EQ(v, 1.0);
    DisposeFormula(f);
}

TEST(TokenFormat, BlockCommentsAreSkippedOnlyByTheCommentFreeReaders)
{
    // [comment F4] [comment FC "text"] [comment F8] [comment FE "go"] [variab "x"]
    calcrec** f = MakeFormula({comment, 0xF4, 0, 0, 0, 0,                       //
                               comment, 0xFC, 0, 0, 4, 't', 'e', 'x', 't', 0,  //
                               comment, 0xF8, 0, 0, 0, 0,                       //
                               comment, 0xFE, 0, 0, 2, 'g', 'o', 0,             //
                               variab, 0, 1, 'x'});
    std::vector<champoper> all = ReadAll(f);
    ASSERT_EQ(all.size(), 5u);
    // The reader with comments returns all five tokens, starting with the F4 one.
    EXPECT_EQ(all[0].subKind, 0xF4);
    std::vector<champoper> plain = ReadAll(f, nullptr, false);
    // Being a comment is not enough to be skipped: F4, FC and F8 are passed over, while the FE
    // comment comes back like a code token.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].subKind, 0xFE);
    EXPECT_EQ(plain[1].kind, variab);
    DisposeFormula(f);
}

TEST(TokenFormat, KindsNeverStoredEndTheFormulaAndStepTwoBytes)
{
    for (int kind : {int(ordre), int(unused), int(tokenVariable), int(tokenObjectCall), int(tokenSequence), int(tokenErrorRange), 200}) {
        // A valid token follows the bad one, so a reader that skipped the bad kind and went on
        // would return pareng and fail the test.
        calcrec** f = MakeFormula({uint8_t(kind), 0, pareng, 0});
        short pos = 0;
        champoper t;
        getchamp(f, &t, &pos);
        EXPECT_EQ(t.kind, plusrien) << int(kind);
        // Unlike the true end, which leaves the position alone, a kind of this sort moves it by
        // its two bytes.
        EXPECT_EQ(pos, 2) << int(kind);
        DisposeFormula(f);
    }
}

// Each damaged formula is read with both readers, which must end within the token bytes and at the
// same position, and is then passed through the text conversion.
TEST(TokenFormat, DamagedFormulasEndWithoutReadingPastTheHandle)
{
    struct Case {
        const char* fWhat;
        std::vector<uint8_t> fTokens;
        int16_t fClaimedLength;   // -1: the true length
    };
    const Case cases[] = {
        {"string runs past the end", {pareng, 0, variab, 0, 200, 'a'}, -1},
        {"comment text past the end", {comment, 0, 0, 0, 90, 'a'}, -1},
        {"field path count too large", {xcritere, 0, 1, 0, 1, 0, 100, 0}, -1},
        {"negative field path count", {xcritere, 0, 1, 0, 1, 0, 0xFF, 0xFF}, -1},
        {"constant of a type with no stored form", {constante, 0, 24, 0, 0, 0}, -1},
        {"real cut short", {constante, 0, 1, 0, 0, 0, 0, 0}, -1},
        {"odd byte at the end", {pareng, 0, pareng}, -1},
        {"tokenLength beyond the handle", {pareng, 0, parend, 0}, 3000},
        {"negative tokenLength", {pareng, 0}, -20},
    };
    for (const Case& c : cases) {
        calcrec** f = MakeFormula(c.fTokens);
        // The length is changed after the handle was made, so the header claims more or less than
        // the handle holds.
        if (c.fClaimedLength != -1)
            (*f)->tokenLength = c.fClaimedLength;
        const int limit = int(c.fTokens.size());
        short pos = 0;
        int count = 0;
        champoper t;
        for (;; ++count) {
            // Turns a reader that never reports the end into a failure instead of an endless loop.
            // The longest case has 8 token bytes, far fewer than ten tokens need.
            ASSERT_LT(count, 10) << c.fWhat;
            getchampWithComment(f, &t, &pos);
            if (t.kind == plusrien)
                break;
        }
        EXPECT_LE(pos, limit) << c.fWhat;
        // The address reader stops at the same place.
        short pos2 = 0;
        const champoper* p = nullptr;
        // One call more than there were tokens, since the last one must fetch the end: with count
        // 1 the loop makes two calls.
        for (int i = 0; i <= count; ++i)
            get2champWithComment(f, &p, &pos2);
        EXPECT_EQ(p, &sNullToken) << c.fWhat;
        EXPECT_EQ(pos2, pos) << c.fWhat;
        ConvertAsciiFormulaToUnicode(f);   // must not move anything out of bounds either
        DisposeFormula(f);
    }
}

TEST(TokenFormat, TokenStringsCutOnCharacterBoundaries)
{
    uchar buffer[256];
    EXPECT_TRUE(VStringToTokenString(ovak::VString("hello"), buffer, sizeof buffer));
    EXPECT_EQ(TokenText(buffer), "hello");
    // 200 "é" need 400 bytes: 127 fit in 255 bytes, never half of one.
    std::u16string accents(200, u'\u00E9');
    ovak::VString text(accents.c_str());
    // False reports the cut, but the buffer still holds what fits: 127 characters of 2 bytes make
    // 254, and the last free byte stays out of the text.
    EXPECT_FALSE(VStringToTokenString(text, buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 254);
    ovak::VString back;
    TokenStringToVString(buffer, back);
    EXPECT_EQ(back.GetLength(), 127);
}

// One Mac Roman byte becomes two UTF-8 bytes here, so 200 bytes grow to 400. A token string has a
// one-byte length and cannot hold more than 255, so the conversion has to split the constant and
// join the pieces with plus operations to keep the value.
TEST(TokenFormat, LongLegacyTextConstantBecomesSeveralJoinedConstants)
{
    // 200 Mac Roman "é" (0x8E) in one legacy text constant, then ")".
    std::vector<uint8_t> tokens = {constante, 0, 0, 0, 200};
    tokens.insert(tokens.end(), 200, 0x8E);
    // The constant takes 5 + 200 = 205 bytes; the pad byte makes the next token start at the even
    // offset 206.
    tokens.push_back(0);   // pad to even
    tokens.insert(tokens.end(), {parend, 0});
    calcrec** f = MakeFormula(tokens);
    ConvertAsciiFormulaToUnicode(f);

    std::vector<champoper> t = ReadAll(f);
    // The least possible result is constant, plus, constant and the closing parenthesis.
    ASSERT_GE(t.size(), 4u);
    std::string joined;
    size_t i = 0;
    ASSERT_EQ(t[i].kind, constante);
    EXPECT_LE(t[i].payload[2], 255);
    joined += TokenText(t[i].payload + 2);
    // Takes an operator and a constant at each step and leaves the last token for the check below:
    // with four tokens it handles 1 and 2, then stops at 3.
    for (++i; i + 1 < t.size(); i += 2) {
        ASSERT_EQ(t[i].kind, operation);
        EXPECT_EQ(t[i].payload[0], stplus);
        ASSERT_EQ(t[i + 1].kind, constante);
        joined += TokenText(t[i + 1].payload + 2);
    }
    EXPECT_EQ(t.back().kind, parend);
    std::string expected;
    for (int k = 0; k < 200; ++k)
        expected += "\xC3\xA9";
    EXPECT_EQ(joined, expected);
    DisposeFormula(f);
}

TEST(TokenFormat, ConversionsLeaveAsciiAndBinaryReferencesAlone)
{
    // The letters are the same bytes in both encodings. In the other two tokens the 5 bytes after
    // the length are a binary reference, not text; converting 0x80 to 0x83 as characters would
    // change the reference.
    const std::vector<uint8_t> tokens = {variab,    0, 3,  'a', 'b', 'c',  //
                                         xconstant, 0, 5,  2,   0x34, 0x12, 0x05, 0x00,
                                         extern8z,  0, 5,  2,   0x80, 0x81, 0x82, 0x83};
    for (auto convert : {ConvertAsciiFormulaToUnicode, ConvertUnicodeFormulaToAscii}) {
        calcrec** f = MakeFormula(tokens);
        convert(f);
        ASSERT_EQ((*f)->tokenLength, int16_t(tokens.size()));
        EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(*f) + 16, tokens.data(), tokens.size()), 0);
        DisposeFormula(f);
    }
}

TEST(TokenFormat, UnicodeToLegacyRoundTripsAndFlattensBlockComments)
{
    V8ZFormulaBuilder b;
    champoper open;
    // Cleared by hand because a local champoper starts with undefined bytes, and Put reads from
    // it.
    std::memset(&open, 0, sizeof open);
    open.kind = comment;
    open.subKind = kCommentBlockOpen;
    ASSERT_TRUE(b.Put(open));
    ASSERT_TRUE(b.PutConstant(ovak::VString(u"caf\u00E9 \u00FC")));
    calcrec** f = b.Create();
    ConvertUnicodeFormulaToAscii(f);
    std::vector<champoper> t = ReadAll(f);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].kind, comment);
    // The legacy form has no block comments, so the opening token becomes a comment of sub-kind 0.
    EXPECT_EQ(t[0].subKind, 0);
    EXPECT_EQ(TokenText(t[1].payload + 2), "caf\x8E \x9F");   // Mac Roman bytes
    ConvertAsciiFormulaToUnicode(f);
    t = ReadAll(f);
    // The text grows back from 6 Mac Roman bytes to 8 UTF-8 bytes, two for each accented letter.
    EXPECT_EQ(TokenText(t[1].payload + 2), "caf\xC3\xA9 \xC3\xBC");
    DisposeFormula(f);
}

TEST(TokenFormat, OlderPackedFormIsReadWithItsFixedSizes)
{
    // variab "abcd" in 8 bytes, variab "abcdefghi" in 14, xproc "m" in 18,
    // a real of 14 bytes, then the end.
    std::vector<uint8_t> old = {variab, 0, 4, 'a', 'b', 'c', 'd', 0,
                                variab, 0, 9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0, 0,
                                xproc,  0, 1, 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                constante, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F,
                                plusrien, 0, pareng, 0};
    calcrec** f55 = MakeFormula(old);
    calcrec** f = ConvertFormulaFrom55(f55);
    ASSERT_NE(f, nullptr);
    std::vector<short> positions;
    std::vector<champoper> t = ReadAll(f, &positions);
    ASSERT_EQ(t.size(), 4u);
    // The new form drops the fixed sizes and pads to even: "abcdefghi" shrinks from 14 bytes to 2
    // + 1 + 9 = 12, and "m" from 18 to 4. So the positions are 8, 8 + 12 = 20, 20 + 4 = 24 and 24
    // + 14 = 38. The pareng after plusrien is not read.
    EXPECT_EQ(positions, (std::vector<short>{8, 20, 24, 38}));
    EXPECT_EQ(TokenText(t[1].payload), "abcdefghi");
    EXPECT_EQ(TokenText(t[2].payload), "m");
    double v = 0;
    std::memcpy(&v, t[3].payload + 2, 8);
    EXPECT_EQ(v, 1.0);
    EXPECT_EQ((*f55)->tokenLength, int16_t(old.size()));   // the old handle is left alone
    DisposeFormula(f);
    DisposeFormula(f55);
}

TEST(TokenFormat, ClearfilfieldClearsOnlyInsideTheTokens)
{
    calcrec** f = MakeFormula({pareng, 0x55, parend, 0x02});
    // The offset names the start of a token, and the byte after it is cleared: offset 2 sets
    // tokens[3] to 0. Offset 40 lies outside the 4 token bytes and must change nothing.
    clearfilfield(f, 2);
    clearfilfield(f, 40);
    EXPECT_EQ((*f)->tokens[1], 0x55);
    EXPECT_EQ((*f)->tokens[3], 0);
    DisposeFormula(f);
}

TEST(TokenFormat, EffcalcFreesEveryLineAndClearsTheArray)
{
    // Taken before the array and its three lines are created, so one of these four handles left
    // alive would show in the last check.
    const int64_t before = MacHandle_GetLiveCount();
    calcrec**** lines = reinterpret_cast<calcrec****>(nouvhandle(3 * int32_t(sizeof(calcrec**)), 0));
    for (int i = 0; i < 3; ++i)
        (*lines)[i] = CreateFormula();
    int count = 3;
    // Takes the addresses of both variables, because it clears the caller's handle and count as
    // well as freeing the memory.
    effcalc(&lines, &count);
    EXPECT_EQ(lines, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(MacHandle_GetLiveCount(), before);
}
