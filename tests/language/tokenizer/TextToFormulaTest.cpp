// Whole method texts to tokenized code lines (continued lines, block
// comments across lines, SQL blocks, the line limit) and the formula cache,
// which keeps the most recently used formulas and drops the least recently
// used at its capacity.
#include <gtest/gtest.h>

#include <string>

#include "TokenizerTestSupport.h"
#include "language/formulas/detail/VFormulaCache.h"
#include "language/tokens/V8ZTokens.h"

using namespace ovak;
using namespace tokz_test;

namespace {

std::vector<champoper> TokensOf(calcrec** inFormula)
{
    std::vector<champoper> tokens;
    for (V8ZTokenIterator it(inFormula); it.IsValid(); ++it)
        tokens.push_back(it.GetToken());
    return tokens;
}

class TextToFormulaTest : public ::testing::Test {
protected:
    V8ZTokens* Method(const std::string& inText)
    {
        return V8ZTokens::CreateTokens(fDatabase.Get(), EnglishLanguage(), false, nullptr, VString(inText.c_str()));
    }
    FakeDatabase fDatabase;
};

TEST_F(TextToFormulaTest, LinesEndAtCarriageReturns)
{
    V8ZTokens* method = Method("a:=1\rb:=2\r");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 3);
    EXPECT_EQ(TokensOf(method->GetLine(1)).size(), 3u);
    EXPECT_EQ(TokensOf(method->GetLine(2)).size(), 3u);
    EXPECT_TRUE(TokensOf(method->GetLine(3)).empty());
    method->Release();

    method = Method("");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetCount(), 1);   // an empty text has one empty line
    method->Release();
}

TEST_F(TextToFormulaTest, ContinuedLinesBecomeOneCodeLine)
{
    V8ZTokens* method = Method("x:=1+\\\r2\ry:=3");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 2);
    auto tokens = TokensOf(method->GetLine(1));
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[3].kind, operation);
    EXPECT_TRUE(tokens[3].subKind & kTokenContinuationBit);
    EXPECT_FALSE(tokens[4].subKind & kTokenContinuationBit);
    EXPECT_EQ(method->CodeLineToTextLine(1), 2);
    EXPECT_EQ(method->CodeLineToTextLine(2), 3);
    method->Release();

    // A physical line that adds no token repeats the break: an empty code
    // line keeps the later line numbers aligned with the text.
    method = Method("x:=1+\\\r\\\r2\ry:=3");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 3);
    EXPECT_EQ(TokensOf(method->GetLine(1)).size(), 5u);
    EXPECT_TRUE(TokensOf(method->GetLine(2)).empty());
    EXPECT_EQ(method->CodeLineToTextLine(3), 4);
    method->Release();

    // A last line ending with a backslash is a code line of its own.
    method = Method("a:=1\rb:=2\\");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 2);
    EXPECT_EQ(TokensOf(method->GetLine(2)).size(), 3u);
    method->Release();
}

TEST_F(TextToFormulaTest, CommentsGoOnAcrossLines)
{
    V8ZTokens* method = Method("// a note\\\rgoes on here\r$a:=1");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 2);
    auto tokens = TokensOf(method->GetLine(1));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, comment);
    EXPECT_EQ(tokens[1].kind, comment);
    EXPECT_TRUE(tokens[0].subKind & kTokenContinuationBit);
    EXPECT_EQ(TokensOf(method->GetLine(2))[0].kind, localvar);
    method->Release();

    // A block comment carries its depth from line to line.
    method = Method("/* start\rmiddle $a:=2\rend */ $b:=1");
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 3);
    for (const champoper& token : TokensOf(method->GetLine(2)))
        EXPECT_EQ(token.kind, comment);
    auto last = TokensOf(method->GetLine(3));
    ASSERT_GE(last.size(), 4u);
    EXPECT_EQ(last[last.size() - 3].kind, localvar);
    method->Release();
}

TEST_F(TextToFormulaTest, SQLBlocksMarkStatementStarts)
{
    std::string text = EnglishLanguage()->GetSQLBlockOpeningName().ToStdString() + "\r  SELECT a\r  FROM t\r" +
                       EnglishLanguage()->GetSQLBlockClosingName().ToStdString() + "\r$a:=1";
    V8ZTokens* method = Method(text);
    ASSERT_NE(method, nullptr);
    ASSERT_EQ(method->GetCount(), 5);
    auto first = TokensOf(method->GetLine(1));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].kind, beginSQL);
    auto select = TokensOf(method->GetLine(2));
    auto from = TokensOf(method->GetLine(3));
    ASSERT_FALSE(select.empty());
    ASSERT_FALSE(from.empty());
    EXPECT_EQ(select[0].kind, codeSQL);
    EXPECT_EQ(select[0].subKind, 1);   // the first SQL line starts a statement
    EXPECT_EQ(from[0].kind, codeSQL);
    EXPECT_EQ(from[0].subKind, 0);     // no SQL component judged the first line complete
    EXPECT_EQ(TokensOf(method->GetLine(4))[0].kind, endSQL);
    EXPECT_EQ(TokensOf(method->GetLine(5))[0].kind, localvar);
    method->Release();
}

TEST_F(TextToFormulaTest, AtMost32000CodeLines)
{
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "a\r";
    int count = 0;
    calcrec**** lines = textToTabcalchandle(fDatabase.Get(), EnglishLanguage(), false, nullptr, VString(text.c_str()), count);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(count, kTextToFormulaMaxLines);
    effcalc(&lines, &count);
}

TEST(FormulaCache, KeepsTheMostRecentlyUsed)
{
    FakeDatabase database;
    V8ZFormulaCache cache(database.Get(), 2, false);
    const VString a("a:=1"), b("b:=2"), c("c:=3");
    calcrec** formulaA = cache.GetFormula(nullptr, a, false);
    calcrec** formulaB = cache.GetFormula(nullptr, b, false);
    ASSERT_NE(formulaA, nullptr);
    ASSERT_NE(formulaB, nullptr);
    EXPECT_EQ(cache.GetFormula(nullptr, a, false), formulaA);   // a hit, now the most recent
    calcrec** formulaC = cache.GetFormula(nullptr, c, false);   // drops B
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.GetFormula(nullptr, a, false), formulaA);
    EXPECT_EQ(cache.GetFormula(nullptr, c, false), formulaC);
    // B is tokenized anew; the dropped one stays valid for a caller still running it.
    calcrec** againB = cache.GetFormula(nullptr, b, false);
    ASSERT_NE(againB, nullptr);
    EXPECT_NE(againB, formulaB);
    EXPECT_EQ(TokensOf(formulaB).size(), 3u);
}

TEST(FormulaCache, KeysOptionsAndCapacity)
{
    FakeDatabase database;
    V8ZFormulaCache cache(database.Get(), 10, false);
    const VString text("x:=1");
    calcrec** plain = cache.GetFormula(nullptr, text, false);
    calcrec** actions = cache.GetFormula(nullptr, text, true);
    EXPECT_NE(plain, actions);   // two entries
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(V8ZFormulaCache::MakeKey(nullptr, text, true).ToStdString(), "x:=1\r*");

    cache.Resize(10);   // the same capacity keeps every entry
    EXPECT_EQ(cache.GetFormula(nullptr, text, false), plain);
    cache.Resize(5);    // another one empties the cache
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_NE(cache.GetFormula(nullptr, text, false), nullptr);
    EXPECT_EQ(cache.GetCount(), 1u);

    cache.Resize(0);    // off
    EXPECT_EQ(cache.GetFormula(nullptr, text, false), nullptr);
    EXPECT_EQ(cache.GetCount(), 0u);
}

}  // namespace
