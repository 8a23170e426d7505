// Line checks and line edits of a parsed line: the balance and placement
// messages of CheckLineError with the prototype of the command being typed,
// the first-token queries, the swapped assignment, the marking of line
// continuations and the line rendered again.
#include <gtest/gtest.h>

#include "TokenizerTestSupport.h"
#include "language/tokens/V8ZTokens.h"

using namespace ovak;
using namespace tokz_test;

namespace {

class LineChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fParser = std::make_unique<CParser>(false, fDatabase.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
    }
    void Parse(const char* inLine) { (void)fParser->Parse(nullptr, VString(inLine), false, nullptr); }
    FakeDatabase fDatabase;
    std::unique_ptr<CParser> fParser;
};

TEST_F(LineChecksTest, CheckLineErrorGivesTheFirstMessageThatApplies)
{
    struct Case {
        const char* line;
        int message;   // 0: no error
    };
    const Case cases[] = {
        {"", 0},
        {"$a:=1", 0},
        {"If ($a=1", 4},
        {"a:=b)", 3},
        {"a:=b)(", 3},            // the early ")" keeps "(" below for the rest of the line
        {"End if;", 0},           // one other counted token
        {"End if;a", 11},
        {"a:=1;If (b)", 12},      // ("1 If" alone would read as one name)
        {"/* x */ Else", 12},     // only the end marker of the comment counts
        {"// note", 0},
        {"If (!2020-13-01!", 8},  // an error token wins over everything else
        {"ARR{1:=2", 2},
        {"ARR}1{:=2", 1},
        {"$s[[1:=2", 6},
        {"$a:=(1+2)*ARR{3}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parse(c.line);
        VString out("stale");
        bool isPrototype = true;
        int result = fParser->CheckLineError(&out, 0, &isPrototype, false);
        EXPECT_FALSE(isPrototype);
        if (c.message == 0) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(out.IsEmpty()) << out.ToStdString();
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(out.ToStdString(), "line error " + std::to_string(c.message));
        }
    }
}

TEST_F(LineChecksTest, PrototypeOfTheCallOpenAtThePosition)
{
    const std::string line = "$n:=Length of a text($t; ";
    Parse(line.c_str());
    const int command = EnglishLanguage()->FindCommandByName(VString("Length of a text"));
    ASSERT_GT(command, 0);
    VString expected;
    EnglishLanguage()->GetCommandPrototypeHelp(command, expected);

    VString out;
    bool isPrototype = false;
    // The line still has its error (a "(" left open), and the prototype is given.
    EXPECT_EQ(fParser->CheckLineError(&out, int(line.size()), &isPrototype, true), 0);
    EXPECT_TRUE(isPrototype);
    EXPECT_EQ(out.ToStdString(), expected.ToStdString());

    // Before the command's token, or once the call is closed, no prototype.
    EXPECT_EQ(fParser->CheckLineError(&out, 0, &isPrototype, true), 0);
    EXPECT_TRUE(out.IsEmpty());
    Parse("$n:=Length of a text($t)+1");
    EXPECT_EQ(fParser->CheckLineError(&out, 26, &isPrototype, true), -1);
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(LineChecksTest, FirstTokenAndFoldableBlocks)
{
    struct Case {
        const char* line;
        int kind;
        bool expands;
    };
    const Case cases[] = {
        {"", plusrien, false},
        {"If ($a=1)", si, true},
        {"Else", sinon, true},
        {"End if", finsi, false},
        {"While (True)", tantque, true},
        {"For each ($e;$c)", tokenForEach, true},
        {"// a note", comment, true},
        {"$a:=1", localvar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parse(c.line);
        EXPECT_EQ(fParser->FirstOperKind(), c.kind);
        EXPECT_EQ(fParser->CanExpand(), c.expands);
    }
}

TEST_F(LineChecksTest, LevelChangeBeforeAndAfterTheLine)
{
    struct Case {
        const char* line;
        int before;
        int after;
    };
    // Use and End use keep their level in the editor, unlike the other blocks.
    const Case cases[] = {
        {"If ($a=1)", 0, 1},     {"Else", -1, 1},        {"End if", -1, 0},       {"Case of", 0, 2},
        {": ($a=1)", -1, 1},     {"End case", -2, 0},    {"For each ($e;$c)", 0, 1},
        {"End for each", -1, 0}, {"Repeat", 0, 1},       {"Until (True)", -1, 0}, {"Use ($o)", 0, 0},
        {"End use", 0, 0},       {"$a:=1", 0, 0},        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parse(c.line);
        EXPECT_EQ(fParser->LevelChange(1), c.before);
        EXPECT_EQ(fParser->LevelChange(0), c.after);
    }
}

TEST_F(LineChecksTest, SwapAssignment)
{
    struct Case {
        const char* line;
        const char* swapped;   // null: out left as it was
    };
    const Case cases[] = {
        {"a:=b+c // note", "b+c:=a  // note"},
        {"$x:=ARR{2}", "ARR{2}:=$x"},
        {":=a", nullptr},
        {"a+b", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parse(c.line);
        VString out("untouched");
        fParser->SwapAssignment(out);
        EXPECT_EQ(out.ToStdString(), c.swapped != nullptr ? c.swapped : "untouched");
    }
}

TEST_F(LineChecksTest, SetLineBreaksMarksTokensAndCountsRepeats)
{
    Parse("ARR{1}:=$v+2");   // 8 tokens
    ASSERT_EQ(fParser->CountTokens(), 8);
    VArrayWord indexes;
    for (int16_t index : {2, 2, 5, 9, -1})
        ASSERT_TRUE(indexes.AddTail(index));
    EXPECT_EQ(fParser->SetLineBreaks(indexes), 1);

    calcrec** formula = fParser->CreateFormula();
    std::vector<int> marked;
    int i = 0;
    for (V8ZTokenIterator it(formula); it.IsValid(); ++it, ++i) {
        if (it.GetToken().subKind & kTokenContinuationBit)
            marked.push_back(i);
    }
    DisposeFormula(formula);
    EXPECT_EQ(i, 8);   // the rebuilt formula keeps every token
    EXPECT_EQ(marked, (std::vector<int>{2, 5}));
}

TEST_F(LineChecksTest, RetokeniseGivesTheLineAsReadOrRendered)
{
    Parse("$a:=1  +2");
    VString out;
    fParser->Retokenise(out, nullptr, false, false, false);
    EXPECT_EQ(out.ToStdString(), "$a:=1  +2");
    fParser->Retokenise(out, nullptr, true, false, false);
    EXPECT_EQ(out.ToStdString(), "$a:=1+2");
}

}  // namespace
