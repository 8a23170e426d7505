// The line tokenizer, identifier resolution and the renderer together: a
// corpus of method lines tokenizes into the expected kinds and renders back
// into the same text; names resolve in their fixed order; malformed pieces
// become error tokens with the line's result code; the command filter
// refuses what a user formula may not call.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/FakeMethodSource.h"
#include "TokenizerTestSupport.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/VTokensToText.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/detail/VMethodCheck.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;
using namespace tokz_test;

namespace {

std::vector<int> Kinds(const std::vector<champoper>& inTokens)
{
    std::vector<int> kinds;
    for (const champoper& token : inTokens)
        kinds.push_back(token.kind);
    return kinds;
}

class TokenizerTest : public ::testing::Test {
protected:
    // Registers two methods: ComputeTotal, which resolves as a method call, and HiddenOne, whose
    // false flag makes the resolver pass over it. The parser gets no object-syntax setting of its
    // own, so a test can still change the syntax through fDatabase after this point.
    void SetUp() override
    {
        fDatabase.SetMethods({{"ComputeTotal", true}, {"HiddenOne", false}});
        fParser = std::make_unique<CParser>(false, fDatabase.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
    }
    // Declared before fParser because members are destroyed in reverse order: the parser, which
    // was given this database's pointer, goes first.
    FakeDatabase fDatabase;
    std::unique_ptr<CParser> fParser;
};

struct CorpusLine {
    const char* text;
    std::vector<int> kinds;
    const char* rendered;   // null: the same text
};

TEST_F(TokenizerTest, CorpusTokenizesAndRendersBack)
{
    const CorpusLine corpus[] = {
        {"$a:=1", {localvar, assigne, constante}, nullptr},
        {"$a:=Length of a text($t)+2", {localvar, assigne, fonction, pareng, localvar, parend, operation, constante}, nullptr},
        {"If ($1>=0x1F)", {si, pareng, parametre, operation, constante, parend}, "If ($1>=0x0000001F)"},
        {"End if", {finsi}, "End if "},
        {"<>count:=<>count-1", {globglobvar, assigne, globglobvar, operation, constante}, nullptr},
        {"vName:=\"a\\\"b\\tc\"", {variab, assigne, constante}, nullptr},
        {"$d:=!2020-01-05!", {localvar, assigne, constante}, nullptr},
        {"$h:=?01:02:03?", {localvar, assigne, constante}, nullptr},
        {"$x:=$a & $b", {localvar, assigne, localvar, operation, localvar}, nullptr},
        {"$x:=$a ?+ 3", {localvar, assigne, localvar, operation, constante}, nullptr},
        {"$o.name:=$p->len", {localvar, tokenMember, assigne, localvar, pointeur, tokenMember}, nullptr},
        {"$c[2]:=$s[[1]]", {localvar, tokenLeftSubscript, constante, tokenRightSubscript, assigne, localvar, leftstring, constante, rightstring}, nullptr},
        {"ARR{1}:=$v", {variab, leftbracket, constante, rightbracket, assigne, localvar}, nullptr},
        {"ComputeTotal ($a)", {xproc, pareng, localvar, parend}, nullptr},
        {"$a:=1  // the end", {localvar, assigne, constante, comment}, nullptr},
        {"$a:=1 /* inner */ +2", {localvar, assigne, constante, comment, comment, comment, operation, constante}, "$a:=1/* inner */+2"},
        {"Case of", {caseof}, "Case of "},
        {": ($a=1)", {deuxpoint, pareng, localvar, operation, constante, parend}, ": ($a=1)"},
        {"For each ($e;$col)", {tokenForEach, pareng, localvar, virgule, localvar, parend}, nullptr},
    };
    for (const CorpusLine& line : corpus) {
        SCOPED_TRACE(line.text);
        // Starts at -1 so that a Tokenize that left the result untouched would fail the check
        // against 0.
        int32_t result = -1;
        std::vector<champoper> tokens = Tokenize(*fParser, line.text, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Kinds(tokens), line.kinds);
        std::string text = Render(tokens);
        if (line.rendered != nullptr) {
            EXPECT_EQ(text, line.rendered);
        }
        // Whatever blanks the renderer writes, the text reads back into the same tokens.
        std::vector<champoper> again = Tokenize(*fParser, text);
        // Has to stop the test on a mismatch, since the loop below indexes both vectors with the
        // size of the first.
        ASSERT_EQ(again.size(), tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(again[i].kind, tokens[i].kind) << i;
            // Rendering one token at a time compares its written form alone, so a difference is
            // pinned to its index and not hidden by the neighbours' blanks.
            EXPECT_EQ(Render({again[i]}), Render({tokens[i]})) << "token " << i;
            if (tokens[i].kind == constante) {
                // Ten bytes reach the end of the widest number: two leading bytes, then an
                // eight-byte real. For a longer string this covers only the beginning; the rest is
                // compared through the rendered text above.
                EXPECT_EQ(std::memcmp(again[i].payload, tokens[i].payload, 10), 0) << "token " << i;
            }
        }
    }
}

TEST_F(TokenizerTest, LiteralsCarryTheirValues)
{
    // Six literals joined by five operators give 11 tokens, so the literals sit at the even
    // indexes 0 to 10.
    auto tokens = Tokenize(*fParser, "0x1F+5+1e3+!2020-01-05!+?01:02:03?+\"x\\ny\"");
    ASSERT_EQ(tokens.size(), 11u);
    int32_t hex;
    // The value starts two bytes into the payload, after the constant's type byte and one more. It
    // is copied out with memcpy because the payload is a byte array, not an int32_t object.
    std::memcpy(&hex, tokens[0].payload + 2, 4);
    EXPECT_EQ(tokens[0].payload[0], kConstLong);
    EXPECT_EQ(tokens[0].payload[1], 1);
    EXPECT_EQ(hex, 31);
    double real;
    std::memcpy(&real, tokens[2].payload + 2, 8);
    EXPECT_EQ(tokens[2].payload[0], kConstReal);   // every decimal literal is a real
    // Exact comparison is sound here: 5 and 1000 have exact binary representations.
    EXPECT_EQ(real, 5.0);
    std::memcpy(&real, tokens[4].payload + 2, 8);
    EXPECT_EQ(real, 1000.0);
    // A date constant is three 16-bit fields in the order day, month, year, whatever order the
    // literal was written in.
    int16_t date[3];
    std::memcpy(date, tokens[6].payload + 2, 6);
    EXPECT_EQ(date[0], 5);
    EXPECT_EQ(date[1], 1);
    EXPECT_EQ(date[2], 2020);
    int32_t seconds;
    std::memcpy(&seconds, tokens[8].payload + 2, 4);
    // Times are held as seconds: 1 * 3600 + 2 * 60 + 3 = 3723.
    EXPECT_EQ(seconds, 3723);
    // The escape is already resolved in the token: the backslash and n of the source have become
    // one line feed.
    EXPECT_EQ(TokenText(tokens[10], 4), "x\ny");
}

TEST_F(TokenizerTest, NamesResolveInTheirFixedOrder)
{
    // The long local name shows the length limit: its 36 characters after the dollar sign are cut
    // to 31 without an error. Compare the unprefixed name of 32 characters in the malformed cases,
    // which is refused.
    struct Case {
        const char* name;
        int kind;
        const char* text;   // token text, when the kind has one
    } cases[] = {
        {"$1", parametre, nullptr},
        {"$ x", localvar, "x"},
        {"$abcdefghijklmnopqrstuvwxyz0123456789", localvar, "abcdefghijklmnopqrstuvwxyz01234"},
        {"<>v", globglobvar, "v"},
        {"Length of a text", fonction, nullptr},
        {"X:C41", fonction, nullptr},
        {"computetotal", xproc, "ComputeTotal"},   // the method's own letter case
        {"HiddenOne", variab, "HiddenOne"},          // an invisible method is passed over
        {"End for", finpour, nullptr},
        {"0x", variab, "0x"},
        {"1e", variab, "1e"},
        {"a@b", variab, "a@b"},                      // the wildcard never picks a command
        {"x:P1000:3", extern8z, nullptr},
        {"x:K8:6", xconstant, nullptr},
        {"Open sql block", beginSQL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokens = Tokenize(*fParser, c.name);
        // Also proves that names with inner blanks, such as "Length of a text", come out as one
        // token and not one for each word.
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].kind, c.kind);
        if (c.text != nullptr) {
            EXPECT_EQ(TokenText(tokens[0], 2), c.text);
        }
    }
    auto command = Tokenize(*fParser, "X:C41");
    short number;
    std::memcpy(&number, command[0].payload, 2);
    EXPECT_EQ(number, 41);
    // The number after ":C" decides and the word before it does not count: "X:C41" renders as the
    // same command as "Show alert".
    EXPECT_EQ(Render(command, true), Render(Tokenize(*fParser, "Show alert"), true));
    auto plugin = Tokenize(*fParser, "x:P1000:3");
    EXPECT_EQ(plugin[0].payload[0], 5);
    EXPECT_EQ(plugin[0].payload[1], 2);
}

TEST_F(TokenizerTest, MalformedPiecesBecomeErrorsAndTheLineGoesOn)
{
    // A bad literal becomes an error token but leaves the line's result at 0; among these cases
    // only the overlong name sets a code. A caller that needs to know whether a line is sound must
    // therefore look at the tokens too. The error text shows where reading stopped: "!20x0!" fails
    // at the x, so "!20x" is the error and "0!" is read on as a new piece.
    struct Case {
        const char* line;
        int32_t result;
        std::vector<int> kinds;
        const char* errorText;
    } cases[] = {
        {"$s:=\"open", 0, {localvar, assigne, constante}, nullptr},
        {"$d:=!2020-13-01!+1", 0, {localvar, assigne, errchar, operation, constante}, "!2020-13-01!"},
        {"$d:=!20x0!", 0, {localvar, assigne, errchar, variab}, "!20x"},
        {"$h:=?1a?", 0, {localvar, assigne, errchar, constante}, "?1a"},
        {"abcdefghijklmnopqrstuvwxyz012345:=1", 3, {errchar, assigne, constante}, "abcdefghijklmnopqrstuvwxyz012345"},
        {"1.2.3", 0, {errchar}, "1.2.3"},
        {"$o.1x", 0, {localvar, errchar, variab}, "."},
        {"$a:=1  // unterminated /*", 0, {localvar, assigne, constante, comment}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t result = -1;
        auto tokens = Tokenize(*fParser, c.line, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Kinds(tokens), c.kinds);
        for (const champoper& token : tokens) {
            // Only the first error token is compared, hence the break.
            if (token.kind == errchar && c.errorText != nullptr) {
                EXPECT_EQ(TokenText(token, 4), c.errorText);
                break;
            }
        }
        // Error tokens must render as text too, so that a malformed line does not vanish when it
        // is written back.
        EXPECT_EQ(Render(tokens).empty(), tokens.empty());
    }
}

TEST_F(TokenizerTest, TableReferenceWithoutItsBracketIsRefused)
{
    // Takes effect although the parser already exists, because it was built with
    // kObjectSyntaxFromDatabase.
    fDatabase.SetDotSyntax(false);
    int32_t result = -1;
    auto tokens = Tokenize(*fParser, "Ta[ble]Field:=1", &result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(Kinds(tokens), (std::vector<int>{errchar, assigne, constante}));
    // The error token takes the whole name, including the part after the closing bracket, and
    // tokenizing resumes at the assignment.
    EXPECT_EQ(TokenText(tokens[0], 4), "Ta[ble]Field");
    // Without object syntax "1.2.3" goes on through resolution and ends a variable.
    tokens = Tokenize(*fParser, "1.2.3");
    EXPECT_EQ(Kinds(tokens), (std::vector<int>{variab}));
}

// The parser's own object-syntax setting wins over the database's: off, a
// bracket inside a name is a malformed table reference; on, a subscript.
TEST_F(TokenizerTest, ObjectSyntaxOverrideDecidesOverTheDatabase)
{
    // In both halves the database is set to the opposite of the parser's override, so a parser
    // that followed the database would fail here.
    fDatabase.SetDotSyntax(true);
    CParser off(false, fDatabase.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxOff);
    int32_t result = -1;
    auto tokens = Tokenize(off, "Ta[ble]", &result);
    EXPECT_EQ(result, 2);
    ASSERT_EQ(Kinds(tokens), (std::vector<int>{errchar}));
    EXPECT_EQ(TokenText(tokens[0], 4), "Ta[ble]");

    fDatabase.SetDotSyntax(false);
    CParser on(false, fDatabase.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxOn);
    tokens = Tokenize(on, "Ta[ble]", &result);
    EXPECT_EQ(result, 0);
    // The same text that was one error token above now splits into a variable, a bracket pair and
    // the subscript between them.
    EXPECT_EQ(Kinds(tokens), (std::vector<int>{variab, tokenLeftSubscript, variab, tokenRightSubscript}));
    // Without an override the database decides (here: off).
    tokens = Tokenize(*fParser, "Ta[ble]", &result);
    EXPECT_EQ(result, 2);
}

TEST_F(TokenizerTest, BlockCommentsSpanLinesAndStrayEndsGoBelowZero)
{
    auto first = Tokenize(*fParser, "$a:=1 /* open");
    EXPECT_EQ(Kinds(first), (std::vector<int>{localvar, assigne, constante, comment, comment}));
    // The depth lives in the parser and carries over to the next line it reads. Lines of one
    // method must go through the same parser in order.
    EXPECT_EQ(fParser->GetBlockCommentDepth(), 1);
    auto second = Tokenize(*fParser, "still inside */ $b:=2");
    // The text up to the end mark and the mark itself are two comment tokens; ordinary code
    // resumes on the same line.
    EXPECT_EQ(Kinds(second), (std::vector<int>{comment, comment, localvar, assigne, constante}));
    EXPECT_EQ(second[0].subKind, kCommentBlockText);
    EXPECT_EQ(fParser->GetBlockCommentDepth(), 0);
    (void)Tokenize(*fParser, "*/");
    // The count is not held at zero, so a negative depth tells a stray end mark from balanced
    // comments.
    EXPECT_EQ(fParser->GetBlockCommentDepth(), -1);
}

TEST_F(TokenizerTest, LongStringsSplitIntoJoinedParts)
{
    std::string line = "$s:=\"" + std::string(600, 'a') + "\"";
    auto tokens = Tokenize(*fParser, line);
    // The 600 characters need three string constants, and the tokenizer puts an operator token
    // between each two so that the line remains a valid expression.
    EXPECT_EQ(Kinds(tokens), (std::vector<int>{localvar, assigne, constante, operation, constante, operation, constante}));
    std::string joined;
    for (const champoper& token : tokens)
        if (token.kind == constante)
            joined += TokenText(token, 4);
    EXPECT_EQ(joined, std::string(600, 'a'));
    auto again = Tokenize(*fParser, Render(tokens));
    // The joined form is stable: reading the rendered parts back neither merges them nor splits
    // them further.
    EXPECT_EQ(Kinds(again), Kinds(tokens));
}

TEST_F(TokenizerTest, ALineThatDoesNotFitIsOneErrorTokenNeverCut)
{
    // One stored line counts its tokens in 16 bits: past 32,767 bytes the
    // line is refused whole, and the whole text stays as read.
    std::string sum = "$n:=0";
    // This text is just 5 + 3000 * 2 = 6,005 characters long but yields 6,003 tokens. It is
    // refused for the bytes its tokens take, not for the length of its text.
    for (int i = 0; i < 3000; ++i)
        sum += "+1";
    const std::vector<std::string> lines = {
        sum,
        "$s:=\"" + std::string(40000, 'x') + "\"",
        "$s:=\"" + std::string(10 * 1024 * 1024, 'y') + "\"",
        "// " + std::string(40000, 'c'),
    };
    for (const std::string& line : lines) {
        // Only the first 12 characters and the size go into the trace, since one of the lines is
        // 10 MiB long.
        SCOPED_TRACE(line.substr(0, 12) + "... of " + std::to_string(line.size()));
        int32_t result = -1;
        auto tokens = Tokenize(*fParser, line, &result);
        EXPECT_EQ(result, CParser::kParseLineTooLong);
        EXPECT_EQ(Kinds(tokens), (std::vector<int>{errchar}));
        // Although a single token remains, the line as read keeps its full length, so nothing the
        // user typed is lost.
        EXPECT_EQ(fParser->GetLineAsRead().GetLength(), VIndex(line.size()));
        EXPECT_EQ(fParser->CountTokens(), 1);
        VString message;
        bool prototype = false;
        // CheckLineError returns 0 for such a line; the refusal shows in the parse result and in
        // the lone error token.
        EXPECT_EQ(fParser->CheckLineError(&message, -1, &prototype, false), 0);
    }
    // A long line that fits is taken whole.
    std::string fits = "$s:=\"" + std::string(30000, 'z') + "\"";
    int32_t result = -1;
    auto tokens = Tokenize(*fParser, fits, &result);
    EXPECT_EQ(result, CParser::kParseOK);
    std::string joined;
    for (const champoper& token : tokens)
        if (token.kind == constante)
            joined += TokenText(token, 4);
    // Joining the parts proves that splitting a long string drops and repeats no character.
    EXPECT_EQ(joined, std::string(30000, 'z'));
}

TEST_F(TokenizerTest, TokenPositionsCoverTheLineAsRead)
{
    (void)Tokenize(*fParser, "$a:=\t12");
    // The tab is read as one blank, so positions are unchanged by the replacement. They count
    // characters of this text, not of the rendered one.
    EXPECT_EQ(fParser->GetLineAsRead().ToStdString(), "$a:= 12");
    ASSERT_EQ(fParser->CountTokens(), 3);
    EXPECT_EQ(fParser->GetTokenByID(0)->fStart, 0);
    // The end is exclusive: "$a" covers positions 0 and 1.
    EXPECT_EQ(fParser->GetTokenByID(0)->fEnd, 2);
    EXPECT_EQ(fParser->GetTokenByID(2)->fStart, 5);
    // Position 5 is where the constant begins. The flag chooses between the token starting there
    // (true) and the one before it (false).
    EXPECT_EQ(fParser->GetTokenByPos(5, true), 2);
    EXPECT_EQ(fParser->GetTokenByPos(5, false), 1);
    EXPECT_EQ(fParser->GetTokenByID(3), nullptr);
}

TEST_F(TokenizerTest, CommandFilterRefusesWhatAFormulaMayNotCall)
{
    // Static, so the lambda below can use it without a capture and it outlives the calls made
    // through the host.
    static FakeDatabase host;
    VTokenizerHost seam;
    seam.fGetApplicationDatabase = [] { return host.Get(); };
    // The host is shared state that outlasts this test, so it has to be put back at the end.
    VTokenizer_SetHost(seam);
    ACommandEnabler* filter = ACommandEnabler::GetEnabler();
    EXPECT_TRUE(filter->IsCmdEnabled(11));
    EXPECT_FALSE(filter->IsCmdEnabled(5));

    int32_t result = -1;
    auto tokens = Tokenize(*fParser, "Show alert(\"x\");Length of a text(\"ab\")", &result, filter);
    // Refusal replaces just the command's own token; its arguments and the allowed command after
    // it are tokenized as usual.
    EXPECT_EQ(Kinds(tokens), (std::vector<int>{errchar, pareng, constante, parend, virgule, fonction, pareng, constante, parend}));
    EXPECT_EQ(TokenText(tokens[0], 4), "Show alert");
    tokens = Tokenize(*fParser, "ComputeTotal", &result, filter);
    EXPECT_EQ(tokens[0].kind, errchar);
    // With no allowed methods set, a method that exists and is visible is refused like a bad name:
    // an error token and result 3.
    EXPECT_EQ(result, 3);

    filter->SetAllowedMethods({VString("ComputeTotal"), VString("Get@")});
    // The trailing @ in "Get@" matches whatever follows, so GetPrice passes while Other matches
    // neither entry.
    EXPECT_TRUE(filter->IsMethodEnabled(VString("GetPrice")));
    EXPECT_FALSE(filter->IsMethodEnabled(VString("Other")));
    std::vector<VString> names;
    filter->GetAllowedMethods(names);
    ASSERT_EQ(names.size(), 2u);
    // The list comes back as it was given, in order and with the pattern not expanded.
    EXPECT_EQ(names[1].ToStdString(), "Get@");
    tokens = Tokenize(*fParser, "ComputeTotal", &result, filter);
    EXPECT_EQ(tokens[0].kind, xproc);
    // The enabler is shared too, so the allowed names are cleared before the test ends.
    filter->SetAllowedMethods({});

    VTokenizer_SetHost(VTokenizerHost());   // no host database: nothing is filtered
    EXPECT_TRUE(filter->IsCmdEnabled(5));
}

TEST_F(TokenizerTest, ValidIdentifier)
{
    // Looser than the name rules of a code line: blanks, dots and plain digits pass. An empty name
    // fails, and so does an operator, whether it stands first or inside.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"$abc", true}, {"<>abc", true}, {"a b", true}, {"12", true},
        {"a.b", true}, {"a:=b", false}, {"a+b", false}, {"+a", false},
    };
    for (const auto& [text, valid] : cases) {
        BGString line;
        VString v(text);
        line.AssignCopy(int(v.GetLength()), reinterpret_cast<const unsigned short*>(v.GetCPointer()));
        EXPECT_EQ(fParser->ValidIdentifier(line), valid) << text;
    }
}

TEST(CommandFilterChecks, CheckOneLineReportsDamagedTokens)
{
    struct Case {
        champoper token;
        int16_t code;
    };
    // The tokens are written by hand as kind, sub-kind and payload bytes, so they reach the check
    // without passing through the parser.
    Case cases[] = {
        {{operation, 0, {25}}, kCheckLineBadOperator},
        {{parametre, 0, {0xFE, 0xFF}}, kCheckLineBadParameter},
        {{fonction, 0, {0xFF, 0x7F}}, kCheckLineBadCommand},
        {{pareng, 0, {0}}, 0},
    };
    for (Case& c : cases) {
        V8ZFormulaBuilder builder;
        ASSERT_TRUE(builder.Put(c.token));
        calcrec** line = builder.Create();
        // The null names argument is accepted: collecting clashing names is optional.
        EXPECT_EQ(checkoneline(nullptr, nullptr, line, nullptr, 1, EnglishLanguage()), c.code) << int(c.token.kind);
        DisposeFormula(line);
    }
    VCheckNames names;
    for (int lineNumber : {4, 9}) {
        V8ZFormulaBuilder builder;
        champoper variable = {variab, 0, {0}};
        (void)VStringToTokenString(VString("a.b"), variable.payload, 256);
        ASSERT_TRUE(builder.Put(variable));
        calcrec** line = builder.Create();
        // A name that looks like object notation is collected but is no error, so the code stays
        // 0.
        EXPECT_EQ(checkoneline(nullptr, nullptr, line, &names, lineNumber, EnglishLanguage()), 0);
        DisposeFormula(line);
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names.begin()->second, 4);
}

TEST(CommandFilterChecks, CheckMethodReportsTheFirstFailedLineAndEveryClashingName)
{
    // Line 1 sound, 2 a bad operator, 3 a variable named like object
    // notation, 4 a bad command, 5 another clashing name.
    auto line = [](champoper inToken, const char* inName = nullptr) {
        // The token is a by-value copy, so filling in the name does not touch the caller's token.
        if (inName != nullptr)
            (void)VStringToTokenString(VString(inName), inToken.payload, 256);
        V8ZFormulaBuilder builder;
        EXPECT_TRUE(builder.Put(inToken));
        return builder.Create();
    };
    VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::Create());
    ASSERT_TRUE(tokens);
    ASSERT_TRUE(tokens->AddLine(line({pareng, 0, {0}})));
    ASSERT_TRUE(tokens->AddLine(line({operation, 0, {30}})));
    ASSERT_TRUE(tokens->AddLine(line({variab, 0, {0}}, "x.y")));
    ASSERT_TRUE(tokens->AddLine(line({fonction, 0, {0xFF, 0x7F}})));
    ASSERT_TRUE(tokens->AddLine(line({localvar, 0, {0}}, "t[1]")));

    VCheckNames names;
    int failed = -1;
    EXPECT_EQ(checkmethodlines(nullptr, nullptr, tokens.Get(), &failed, &names, EnglishLanguage()),
              kCheckLineBadOperator);
    EXPECT_EQ(failed, 2);
    ASSERT_EQ(names.size(), 2u);
    // The size check above must come first, because operator[] would add a missing name instead of
    // failing.
    EXPECT_EQ(names[VString("x.y")], 3);
    // The token holds the local variable's name without its dollar sign; the report puts it back.
    EXPECT_EQ(names[VString("$t[1]")], 5);

    VRefPtr<V8ZTokens> sound = AdoptRef(V8ZTokens::Create());
    ASSERT_TRUE(sound->AddLine(line({pareng, 0, {0}})));
    EXPECT_EQ(checkmethodlines(nullptr, nullptr, sound.Get(), &failed, nullptr, EnglishLanguage()), 0);
    // A sound method resets the number to 0; it still held 2 from the call before.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(checkmethodlines(nullptr, nullptr, nullptr, &failed, nullptr, EnglishLanguage()), kCheckLineMissing);
    EXPECT_EQ(checkonemethod(nullptr, nullptr, 12, &failed, nullptr), kCheckLineMissing);

    // A project's methods come from the method source of its database.
    FakeDatabase project;
    lang_test::FakeMethodSource methods(project.Get());
    // Takes a further reference before the raw pointer is handed to the method source, as the
    // VRefPtr will release its own.
    tokens->Retain();
    methods.Add("Checked", tokens.Get());
    // Emptied because the check adds to the map it is given; old entries would satisfy the count
    // below by themselves.
    names.clear();
    EXPECT_EQ(checkonemethod(project.Get(), nullptr, 1, &failed, &names), kCheckLineBadOperator);
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(checkonemethod(project.Get(), nullptr, 2, &failed, nullptr), kCheckLineMissing);
}

TEST(CommandFilterChecks, PluginReferencesAndFirstArgument)
{
    uchar reference[8];
    // The leading letter is skipped: "k1500;3" gives id 1500 and index 3.
    EXPECT_TRUE(calctoeknextname(reference, VString("k1500;3")));
    short id, index;
    ASSERT_TRUE(tokz_detail::IsBinaryReference(reference, &id, &index));
    EXPECT_EQ(id, 1500);
    EXPECT_EQ(index, 3);
    // False means that no binary reference was made. The buffer is filled all the same, and
    // calcexternname below writes its text between quotation marks.
    EXPECT_FALSE(calctoeknextname(reference, VString("15000;2")));
    VString name;
    calcexternname(name, reference);
    EXPECT_EQ(name.ToStdString(), "\u201815000;2\u2018");

    FakeDatabase database;
    CParser parser(false, database.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
    (void)parser.Parse(nullptr, VString("f($a+($b;$c);$d)"), false, nullptr);
    calcrec** formula = parser.CreateFormula();
    // The semicolon inside ($b;$c) is nested and does not end the argument; the one before $d
    // does. The result is a formula of its own, so both are disposed of below.
    calcrec** argument = ExtractFirstFunctionCallParameterFormula(formula, 0);
    ASSERT_NE(argument, nullptr);
    CTokens2Text renderer(argument, nullptr, false, false, false, EnglishLanguage());
    VString text;
    renderer.GetText(text);
    EXPECT_EQ(text.ToStdString(), "$a+($b;$c)");
    DisposeFormula(argument);
    DisposeFormula(formula);
}

TEST(TokensToText, ConstantForms)
{
    // The remaining payload bytes are zero, so this is the empty date, written with two digits in
    // each field, the year included.
    champoper date = {constante, 0, {kConstDate}};
    VString text;
    FormatConstantData(date, text, EnglishLanguage());
    EXPECT_EQ(text.ToStdString(), "!00-00-00!");
    champoper time = {constante, 0, {kConstTime}};
    // A negative time carries its sign once, in front of the hours, and not in each field.
    int32_t seconds = -5;
    std::memcpy(time.payload + 2, &seconds, 4);
    FormatConstantData(time, text, EnglishLanguage());
    EXPECT_EQ(text.ToStdString(), "?-00:00:05?");
    champoper command = {fonction, 0, {0}};
    short number = 41;
    std::memcpy(command.payload, &number, 2);
    VString withTokens;
    CTokens2Text::ChampOperToString(nullptr, command, withTokens, CTokens2Text::kOptionWithTokens, nullptr, EnglishLanguage());
    // The option adds the ":C41" suffix, the same form the tokenizer accepts, so a command can be
    // found again by number.
    EXPECT_NE(withTokens.ToStdString().find(":C41"), std::string::npos);

    uchar controls[101];
    controls[0] = 100;
    std::memset(controls + 1, 1, 100);
    FormatConstantString(controls, text);
    // The first byte is the length, followed by 100 control characters. Each kept one is written
    // as a four-character escape, giving 2 + 74 * 4 = 298 characters with the two quotes. The last
    // 26 are dropped, and the cut falls between escapes, never inside one.
    EXPECT_EQ(text.GetLength(), 2 + 74 * 4);
}

}  // namespace
