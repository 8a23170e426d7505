// The grammar parser over token lines: lexer terminals, tree shapes of the
// constructs, error recovery with lines, the stack limit, rendering back
// into the same lines, and the object-syntax rewriting into commands.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"
#include "language/parser/V8ZObjectSyntaxTransform.h"

using namespace parse_test;

namespace {

// Builds methods out of token lines, runs them through a parser and compares the results as text,
// with Dump for trees and Kinds for rendered lines. The lexer and node tests set up a
// V8ZParserConfig by hand, while the parser tests go through a ParserHolder and read its
// configuration after Parse for errors, lines and tokens. The configuration owns the nodes, so
// trees are examined while the holder is in scope. The transform tests at the end dump the
// rewritten root and check how many lines come out.
const Line kIf = {K(si), K(pareng), Var("a"), K(parend)};
const Line kEndIf = {K(finsi)};

TEST(ParseTreeLexer, MemberTokenReachesTheGrammarAsDotThenMember)
{
    V8ZParserConfig config(std::vector<champoper>{Var("o"), Mem("name"), K(plusrien), K(lastTokenConst)}, nullptr,
                           kTermStartLine);
    // The pointer starts as a non-null dummy so that the null check after the first yylex proves
    // the lexer wrote to it. It must not be dereferenced before that.
    V8ZParseTreeNode* value = reinterpret_cast<V8ZParseTreeNode*>(1);
    EXPECT_EQ(yylex(&value, &config), kTermStartLine);
    EXPECT_EQ(value, nullptr);
    const int kLocalVar = 260;
    EXPECT_EQ(yylex(&value, &config), kLocalVar);
    // One member token gives two terminals. The dot comes first and has no node, then the member
    // itself comes with a node that still points at token 1, so the extra terminal does not shift
    // the token indexes.
    EXPECT_EQ(yylex(&value, &config), kTermDot);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(yylex(&value, &config), kTermTokenMember);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->fTokenIndex, 1);
    EXPECT_EQ(yylex(&value, &config), kTermEOL);
    EXPECT_EQ(yylex(&value, &config), kTermEnd);
    EXPECT_EQ(yylex(&value, &config), kTermEnd);   // the end is handed out again
}

TEST(ParseTreeLexer, TerminalsOfSpecialTokens)
{
    // Two comments that differ in subKind: the plain one has a terminal of its own, while the
    // kCommentBlockText one gives kTermNone.
    champoper hidden = Comment("x");
    hidden.subKind = kCommentBlockText;
    // The payload of a parametre token decides its terminal: 0xFF in both leading bytes gives 263,
    // while a first byte of 2 gives 262 at the end of the test.
    champoper param = K(parametre);
    param.payload[0] = param.payload[1] = 0xFF;
    const struct {
        champoper token;
        int terminal;
    } cases[] = {
        {Op(stfourche), 327},   {Op(uint8_t(-3)), kTermNone}, {param, 263}, {Cmd(1), 269},
        {Comment("c"), 297},    {hidden, kTermNone},          {K(plusrien), kTermEOL},
        {K(ordre), kTermNone},  {K(lastTokenConst), kTermEnd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetYYTokenType(c.token), c.terminal) << int(c.token.kind);
    champoper plain = K(parametre);
    plain.payload[0] = 2;
    EXPECT_EQ(GetYYTokenType(plain), 262);
}

TEST(ParseTreeNodes, SetParentMovesAndDeepCopyKeepsIndexes)
{
    V8ZParserConfig config(std::vector<champoper>{}, nullptr, kTermStartLine);
    auto* parent = new V8ZParseTreeNode(&config, unused, -1, -1);
    auto* a = new V8ZParseTreeNode(&config, Var("a"), 3);
    auto* b = new V8ZParseTreeNode(&config, Var("b"), 4);
    Binary(parent, a, b);
    // Binary leaves the children as (a b). Setting the same parent again must take a out of its
    // old place before appending it, otherwise it would be listed twice; the result is (b a).
    a->setParent(parent);   // same parent: moves to the end
    EXPECT_EQ(Dump(parent), "k40(b a)");
    auto* lone = new V8ZParseTreeNode(&config, Var("c"), 5);
    lone->setParent(nullptr);
    EXPECT_EQ(lone->fParent, nullptr);
    V8ZParseTreeNode* copy = parent->DeepCopy(&config);
    EXPECT_EQ(Dump(copy), "k40(b a)");
    // The copy keeps the token index 3 that a was built with, so a copied node still refers to the
    // same source token.
    EXPECT_EQ(copy->fChildren[1]->fTokenIndex, 3);
    EXPECT_EQ(parent->ComputeSize(), 3u);
    // Four nodes built by hand plus three made by DeepCopy give 7. The lone node counts although
    // it has no parent, because ownership does not depend on being in a tree.
    EXPECT_EQ(config.fNodes.size(), 7u);   // the configuration owns all of them
}

TEST(GrammarParser, EmptyAndNullMethods)
{
    ParserHolder h;
    V8ZParseTreeNode* root = h.Parse({});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Dump(root), "k40");
    EXPECT_TRUE(h.parser->GetConfig()->fLines.empty());
    EXPECT_TRUE(h.parser->GetConfig()->fErrors.empty());
    // The cast gives the null a pointer type so that the intended Parse overload is chosen. A null
    // method differs from one with zero lines: the latter leaves fLines empty, the former counts
    // as one line.
    root = h.parser->Parse(static_cast<const V8ZTokens*>(nullptr));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(h.parser->GetConfig()->fTokens.size(), 2u);
    EXPECT_EQ(h.parser->GetConfig()->fLines.size(), 1u);   // the one empty line
}

TEST(GrammarParser, TreeShapesOfConstructs)
{
    // In the expected trees k40 is a list of statements, k7 an assignment, k52 an argument list
    // and opN an operation with code N. Binary operators of one level group from the left: a + b *
    // c becomes op3(op0(a b) c), which is (a + b) * c, so 1, 2 and 3 would give 9 and not 7. Block
    // trailers such as End if leave no child, except for Use, whose end shows as k50.
    const struct {
        const char* what;
        std::vector<Line> lines;
        const char* tree;
    } cases[] = {
        {"unary minus binds to its operand",
         {{Op(stmoins), Var("a"), Op(stplus), Var("b")}},
         "k40(op0(op1(a) b))"},
        {"a < b & c groups the & under the comparison",
         {{Var("a"), Op(stinf), Var("b"), Op(stet), Var("c")}},
         "k40(op4(a op8(b c)))"},
        {"no precedence within a level",
         {{Var("a"), Op(stplus), Var("b"), Op(stmultiplie), Var("c")}},
         "k40(op3(op0(a b) c))"},
        {"member accesses nest to the left",
         {{Var("o"), Mem("a"), Mem("b"), Mem("c")}},
         "k40(member(member(member(o .a) .b) .c))"},
        {"member call with two arguments",
         {{Var("o"), Mem("f"), K(pareng), Num(1), K(virgule), Num(2), K(parend)}},
         "k40(k45(member(o .f) k52(1 2)))"},
        {"member call without arguments",
         {{Var("o"), Mem("f"), K(pareng), K(parend)}},
         "k40(k45(member(o .f)))"},
        {"if with else",
         {kIf, kAssignX, {K(sinon)}, kAssignX, kEndIf},
         "k40(k16(a k40(k7(x 1)) k17(k40(k7(x 1)))))"},
        {"while loop",
         {{K(tantque), K(pareng), Var("a"), K(parend)}, kAssignX, {K(fintant)}},
         "k40(k14(a k40(k7(x 1))))"},
        {"repeat until moves the condition",
         {{K(repeter)}, kAssignX, {K(jusqua), K(pareng), Var("a"), K(parend)}},
         "k40(k31(k40(k7(x 1)) a))"},
        {"for with a step",
         {{K(pour), K(pareng), Var("i"), K(virgule), Num(1), K(virgule), Num(9), K(virgule), Num(2), K(parend)},
          {K(finpour)}},
         "k40(k29(i 1 9 2 k40))"},
        {"case of with a branch",
         {{K(caseof)}, {K(deuxpoint), K(pareng), Var("a"), K(parend)}, kAssignX, {K(endcase)}},
         "k40(k19(k40(k8) k40(k20(a k40(k7(x 1))))))"},
        {"command call with query-style arguments",
         {{Cmd(7), K(pareng), Var("f"), K(virgule), Op(stegal), Var("v"), K(parend)}},
         "k40(cmd7(k52(f op6 v)))"},
        {"command with empty parentheses",
         {{Cmd(7), K(pareng), K(parend)}},
         "k40(cmd7)"},
        {"array element with two dimensions",
         {{Var("t"), K(leftbracket), Num(1), K(rightbracket), K(leftbracket), Num(2), K(rightbracket)}},
         "k40(k24(k24(t 1) 2))"},
        {"for each over a collection with a while condition",
         {{K(tokenForEach), K(pareng), Var("e"), K(virgule), Var("c"), K(parend), K(tantque), Var("ok")},
          {K(tokenEndForEach)}},
         "k40(k46(e c k14(ok) k40))"},
        {"use block",
         {{K(tokenUse), K(pareng), Var("s"), K(parend)}, kAssignX, {K(tokenEndUse)}},
         "k40(k49(s k40(k7(x 1)) k50))"},
    };
    for (const auto& c : cases) {
        // A new parser for each row keeps the errors and nodes of one construct out of the next.
        ParserHolder h;
        V8ZParseTreeNode* root = h.Parse(c.lines);
        ASSERT_NE(root, nullptr) << c.what;
        EXPECT_EQ(Dump(root), c.tree) << c.what;
        // A tree alone does not prove that the lines were accepted, since error recovery returns
        // one as well, so the error list has to be empty too.
        EXPECT_TRUE(h.parser->GetConfig()->fErrors.empty()) << c.what;
    }
}

TEST(GrammarParser, MissingTrailersAndUntilAreRepaired)
{
    {
        ParserHolder h;
        V8ZParseTreeNode* root = h.Parse({kIf, kAssignX});
        ASSERT_NE(root, nullptr);
        V8ZParserConfig* config = h.parser->GetConfig();
        ASSERT_EQ(config->fErrors.size(), 1u);
        V8ZParseTreeNode* ifNode = root->fChildren[0];
        // The error points at the If that was left open, not at the last line reached, and the If
        // gets a partner of kind errchar in place of its missing trailer.
        EXPECT_EQ(config->fErrors[0].GetErrorNode(), ifNode);
        EXPECT_EQ(config->fErrors[0].GetCode(), 1);
        ASSERT_NE(ifNode->fPartner, nullptr);
        EXPECT_EQ(ifNode->fPartner->GetKind(), errchar);
    }
    {
        ParserHolder h;
        V8ZParseTreeNode* root = h.Parse({{K(repeter)}, kAssignX});
        ASSERT_NE(root, nullptr);
        // The Until that never came is filled in: cmd215 becomes the condition, placed after the
        // body as in a complete Repeat, and the partner has the kind jusqua as if the line had
        // been there.
        EXPECT_EQ(Dump(root), "k40(k31(k40(k7(x 1)) cmd215))");
        EXPECT_EQ(root->fChildren[0]->fPartner->GetKind(), jusqua);
        EXPECT_EQ(h.parser->GetConfig()->fErrors.size(), 1u);
    }
    {
        ParserHolder h;   // Use reaching the end: no error
        V8ZParseTreeNode* root = h.Parse({{K(tokenUse), K(pareng), Var("s"), K(parend)}, kAssignX});
        ASSERT_NE(root, nullptr);
        // The third child is k27 here, where a closed Use block has k50. That is the visible
        // difference between the two trees, as no error is recorded.
        EXPECT_EQ(Dump(root), "k40(k49(s k40(k7(x 1)) k27))");
        EXPECT_TRUE(h.parser->GetConfig()->fErrors.empty());
    }
    {
        ParserHolder h;   // For each with an unclosed parenthesis becomes While(False)
        V8ZParseTreeNode* root = h.Parse(
            {{K(tokenForEach), K(pareng), Var("e"), K(virgule), Var("c")}, kAssignX, {K(tokenEndForEach)}});
        ASSERT_NE(root, nullptr);
        // The loop variable and the collection are gone from the tree, but the body is kept under
        // the replacement loop.
        EXPECT_EQ(Dump(root), "k40(k14(cmd215 k40(k7(x 1))))");
        ASSERT_EQ(h.parser->GetConfig()->fErrors.size(), 1u);
        // The error still names the For each node, so the message can show what was written
        // although the tree now holds a While.
        EXPECT_EQ(h.parser->GetConfig()->fErrors[0].GetErrorNode()->GetKind(), tokenForEach);
    }
}

TEST(GrammarParser, ErrorLinesKeepTheirLineAndTheParseGoesOn)
{
    ParserHolder h;
    const Line bad = {Var("x"), K(assigne), K(parend), Num(2)};
    const Line fourche = {Var("a"), Op(stfourche), Var("b")};
    // The faulty lines are the second and the fourth, with an empty line before and a good one
    // between them. This shows that line numbers count from 1, that empty lines are counted, and
    // that parsing resumes after an error.
    V8ZParseTreeNode* root = h.Parse({{}, bad, kAssignX, fourche});
    ASSERT_NE(root, nullptr);
    V8ZParserConfig* config = h.parser->GetConfig();
    ASSERT_EQ(config->fErrors.size(), 2u);
    EXPECT_EQ(config->fErrors[0].GetLineNb(), 2u);
    EXPECT_EQ(config->fErrors[1].GetLineNb(), 4u);
    EXPECT_EQ(Dump(root), "k40(k8 k51 k7(x 1) k51)");
    // The empty line takes up token 0, so the range of the error line behind it starts at token 1.
    EXPECT_EQ(root->fChildren[1]->fRangeStart, 1);   // after the empty first line
    // An error line renders as its source tokens.
    V8ZTokens* out = h.parser->CreateTokens(root, 4);
    EXPECT_EQ(Kinds(out), Kinds({{}, bad, kAssignX, fourche}));
    out->Release();
}

TEST(GrammarParser, AddressOfObjectExpressionIsRecorded)
{
    ParserHolder h;
    // Taking the address of a member access is recorded as an error with its own code, yet the
    // parse goes on and returns a tree.
    V8ZParseTreeNode* root = h.Parse({{Var("p"), K(assigne), K(pointeur), Var("o"), Mem("a")}});
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(h.parser->GetConfig()->fErrors.size(), 1u);
    EXPECT_EQ(h.parser->GetConfig()->fErrors[0].GetCode(), -10717);
}

TEST(GrammarParser, DeepNestingEndsWithStackExhaustion)
{
    ParserHolder h;
    Line deep;
    // 400 open parentheses have to be held on the parser stack before the first one can close. The
    // parentheses are balanced, so the failure comes from depth and not from syntax.
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(pareng));
    deep.push_back(Var("a"));
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(parend));
    EXPECT_EQ(h.Parse({deep}), nullptr);
    // A null root does not tell why the parse failed; the result 2 identifies the exhausted stack.
    EXPECT_EQ(h.parser->GetLastResult(), 2);
    // Unbalanced blocks and garbage still give a tree or a clean failure.
    std::vector<Line> garbage;
    // The remainders keep both kinds in the range 0 to 52. For k = 8 the line starts with kinds 8
    // and 3 (56 % 53), and from k = 53 on the pairs repeat from 0 and 0. The closing finsi tokens
    // have no matching If.
    for (int k = 0; k < 60; ++k)
        garbage.push_back({K(uint8_t(k % 53)), K(uint8_t((k * 7) % 53)), K(finsi)});
    (void)h.Parse(garbage);
    // Either a tree or null is acceptable here, so the root is ignored and only the result -1 is
    // ruled out. The parser is the one that ran out of stack just before.
    EXPECT_NE(h.parser->GetLastResult(), -1);
}

TEST(ParserRendering, TreesRenderIntoTheSourceLines)
{
    // The 17 lines nest blocks inside each other and include an empty line and a line with only a
    // comment, both of which must keep their places in the rendering.
    const std::vector<Line> method = {
        kIf,
        {Cmd(7), K(pareng), Var("a"), K(virgule), Num(2), K(parend)},
        {K(sinon)},
        {K(tantque), K(pareng), Var("a"), K(parend)},
        {K(repeter)},
        {Var("x"), K(assigne), Var("t"), K(leftbracket), Num(1), K(rightbracket)},
        {K(jusqua), K(pareng), Var("a"), K(parend)},
        {K(fintant)},
        kEndIf,
        {K(caseof)},
        {},
        {K(deuxpoint), K(pareng), Var("a"), K(parend)},
        {K(pour), K(pareng), Var("i"), K(virgule), Num(1), K(virgule), Num(9), K(parend)},
        {Comment("only a comment")},
        {K(finpour)},
        {K(endcase)},
        {Var("o"), Mem("f"), K(pareng), Num(1), K(parend)},
    };
    ParserHolder h;
    V8ZParseTreeNode* root = h.Parse(method);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(h.parser->GetConfig()->fErrors.empty());
    V8ZTokens* out = h.parser->CreateTokens(root, method.size());
    // Only token kinds are compared, so a changed name or number would pass unnoticed here.
    EXPECT_EQ(Kinds(out), Kinds(method));
    out->Release();
}

TEST(ParserRendering, TrailingCommentsAndEmptyParenthesesAreDropped)
{
    ParserHolder h;
    V8ZParseTreeNode* root =
        h.Parse({{Var("x"), K(assigne), Num(1), Comment("why")}, {Cmd(7), K(pareng), K(parend)}});
    ASSERT_NE(root, nullptr);
    V8ZTokens* out = h.parser->CreateTokens(root, 2);
    // The first line ends after its constant, without the comment, and the second keeps just the
    // command token. The comment goes because it follows code; one alone on its line survives, as
    // the previous test shows.
    EXPECT_EQ(Kinds(out), (std::vector<std::string>{"26 7 2", "1"}));
    out->Release();
}

TEST(ParserRendering, LoneIfHeaderInLineMode)
{
    ParserHolder h;
    V8ZTokens* method = Method({kIf});
    // Passing a single line instead of the method selects the other way of parsing, where a block
    // header may stand without its trailer.
    V8ZParseTreeNode* root = h.parser->Parse(method->GetLine(1));
    ASSERT_NE(root, nullptr);
    V8ZTokens* out = h.parser->CreateTokens(root, 1);
    // The header comes back exactly as si, pareng, localvar and parend; no trailer is added to it.
    EXPECT_EQ(Kinds(out), (std::vector<std::string>{"16 4 26 5"}));
    out->Release();
    method->Release();
}

// ---------------------------------------------------------------- transform

std::string Transformed(const std::vector<Line>& inLines, size_t* outLineCount = nullptr)
{
    ParserHolder h;
    V8ZTokens* method = Method(inLines);
    V8ZTokens* out = h.parser->CreatePreprocessedMethodTokens(nullptr, method, inLines.size(), nullptr);
    // The dump is taken from the configuration because the call above returns rendered lines, not
    // a tree. It has to be made before h goes out of scope and its parser releases the nodes; the
    // returned string is independent of them.
    std::string tree = Dump(h.parser->GetConfig()->fRoot);
    // A null result reports 0 lines, so a failed transform cannot pass a line count check.
    if (outLineCount != nullptr)
        *outLineCount = out != nullptr ? size_t(out->GetCount()) : 0;
    if (out != nullptr)
        out->Release();
    method->Release();
    return tree;
}

TEST(ObjectSyntaxTransform, MemberAccessSubscriptsAndCalls)
{
    // A member name becomes a text constant, while a subscript key stays an expression. For o.a.b
    // := 1 the inner access turns into cmd1496 on o and 'a', and its result is the first argument
    // of cmd1497 with 'b' and 1. A call becomes cmd1498 where its value is used and cmd1500 where
    // it stands alone as a statement.
    const struct {
        const char* what;
        std::vector<Line> lines;
        const char* tree;
    } cases[] = {
        {"inner accesses get, the outermost sets",
         {{Var("o"), Mem("a"), Mem("b"), K(assigne), Num(1)}},
         "k40(cmd1497(k52(cmd1496(k52(o 'a')) 'b' 1)))"},
        {"a subscript key stays as it is",
         {{Var("o"), K(tokenLeftSubscript), Var("k"), K(tokenRightSubscript), K(assigne), Var("x")}},
         "k40(cmd1497(k52(o k x)))"},
        {"a member call as a statement returns nothing",
         {{Var("o"), Mem("f"), K(pareng), Num(1), K(parend)}},
         "k40(cmd1500(k52(o 'f' 1)))"},
        {"a member call in an expression returns its result",
         {{Var("x"), K(assigne), Var("o"), Mem("f"), K(pareng), Num(1), K(parend)}},
         "k40(k7(x cmd1498(k52(o 'f' 1))))"},
        {"a member read inside an If condition",
         {{K(si), K(pareng), Var("o"), Mem("a"), K(parend)}, kEndIf},
         "k40(k16(cmd1496(k52(o 'a')) k40))"},
        {"a character of a text property",
         {{Var("o"), Mem("t"), K(leftstring), Num(2), K(rightstring), K(assigne), Var("c")}},
         "k40(cmd1591(k52(o 't' 2 c)))"},
        {"the value of a set is rewritten too",
         {{Var("o"), Mem("a"), K(assigne), Var("p"), Mem("b")}},
         "k40(cmd1497(k52(o 'a' cmd1496(k52(p 'b')))))"},
        {"an assertion gets the text of its condition",
         {{Cmd(1129), K(pareng), Var("a"), K(parend)}},
         "k40(cmd1129(k52(a '$a')))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Transformed(c.lines), c.tree) << c.what;
}

TEST(ObjectSyntaxTransform, ForEachAndUseKeepTheLineCount)
{
    // Asking for a number uses it up, so the transform gets the one after it: if 7 is returned
    // here, the iterator variable is numbered 8. Nothing between this call and the first transform
    // may take another number.
    const int next = gram_detail::NextForEachNumber() + 1;
    const std::vector<Line> loop = {
        {K(tokenForEach), K(pareng), Var("e"), K(virgule), Var("c"), K(virgule), Num(1), K(virgule), Num(5),
         K(parend)},
        kAssignX,
        {K(tokenEndForEach)},
    };
    size_t lines = 0;
    // One For each becomes four statements grouped under k48: cmd1216 on the iterator variable,
    // its assignment from cmd1510 with the collection and the bounds 1 and 5, a While that runs on
    // cmd1511, and a closing assignment of cmd1517.
    const std::string expected = "k40(k48(cmd1216(k52(_8Z_auto_iter_" + std::to_string(next) +
                                 ")) k7(_8Z_auto_iter_" + std::to_string(next) + " cmd1510(k52(c 1 5))) k14(cmd1511(k52(_8Z_auto_iter_" +
                                 std::to_string(next) + " e)) k40(k7(x 1))) k7(_8Z_auto_iter_" + std::to_string(next) +
                                 " cmd1517)))";
    EXPECT_EQ(Transformed(loop, &lines), expected);
    // The added statements share the header and end lines, so three source lines stay three and
    // line numbers still match the source.
    EXPECT_EQ(lines, 3u);

    const std::vector<Line> until = {
        {K(tokenForEach), K(pareng), Var("e"), K(virgule), Var("c"), K(parend), K(jusqua), Var("stop")},
        kAssignX,
        {K(tokenEndForEach)},
    };
    // The trees from here on are searched for fragments that stop before the generated number, so
    // these checks do not depend on the counter.
    const std::string untilTree = Transformed(until, &lines);
    // With an Until condition the first cmd1511 is the condition of an If, so the body is entered
    // only when that call succeeds. The Repeat then runs the body before it looks at stop for the
    // first time.
    EXPECT_NE(untilTree.find("k16(cmd1511(k52(_8Z_auto_iter_"), std::string::npos) << untilTree;
    EXPECT_NE(untilTree.find("k31(k40(k7(x 1)) op9(stop cmd34(k52(cmd1511(k52(_8Z_auto_iter_"), std::string::npos)
        << untilTree;
    // In the Until form the later cmd1511 gets a third argument, cmd34 applied to stop, which the
    // first call does not have.
    EXPECT_NE(untilTree.find(" e cmd34(k52(stop)))))))))"), std::string::npos) << untilTree;
    EXPECT_EQ(lines, 3u);

    const std::vector<Line> use = {{K(tokenUse), K(pareng), Var("s"), K(parend)}, kAssignX, {K(tokenEndUse)}};
    const std::string tree = Transformed(use, &lines);
    EXPECT_NE(tree.find("cmd1529(k52(s))"), std::string::npos) << tree;
    // The closing command works on a generated variable and not on s, so the end of the block does
    // not evaluate the expression of the header again.
    EXPECT_NE(tree.find("cmd1530(k52(_8Z_auto_mutex_"), std::string::npos) << tree;
    EXPECT_EQ(lines, 3u);
}

TEST(ObjectSyntaxTransform, PreprocessedLineReadsAsStatements)
{
    ParserHolder h;
    V8ZTokens* method = Method({{K(tokenForEach), K(pareng), Var("e"), K(virgule), Var("c"), K(parend)},
                                {K(tokenEndForEach)}});
    V8ZTokens* out = h.parser->CreatePreprocessedMethodTokens(nullptr, method, 2, nullptr);
    // These two checks are assertions because the code below indexes both rendered lines and would
    // read past the result if one were missing.
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetCount(), 2);
    // Three statements on the header line, two on the end line, split by
    // separator tokens.
    EXPECT_EQ(Kinds(out)[0].substr(0, 3), "1 4");
    EXPECT_NE(Kinds(out)[0].find(" 27 "), std::string::npos);
    // Kind 15 closes the While that the header line opened. The separator after it lets the final
    // assignment to the iterator follow on the same line.
    EXPECT_NE(Kinds(out)[1].find("15 27"), std::string::npos);
    out->Release();
    method->Release();
}

}  // namespace
