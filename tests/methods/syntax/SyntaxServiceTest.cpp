// The syntax service driven over method texts in a headless document: the
// style of each token kind, incremental colouring, continuation lines and
// block comments, completion after a letter and after an object's ".",
// the prototype tips of a command and of a project method, the folding of
// nested blocks and the structure errors of unclosed or stray blocks.
#include <gtest/gtest.h>

#include "language/tips/VCompletionTips.h"
#include "platform/core/VError.h"
#include "toolbox/tasks/VPreferences.h"
#include "SyntaxTestSupport.h"

using namespace ovak;
using namespace syntax_test;

namespace {

using S = VLegacyLanguageSyntax;

// Googletest builds a new fixture for each test, so every test has its own database, syntax object
// and statement counter. Documents are made with the address of fSyntax and the database pointer,
// which is why they are locals of the test bodies and end before the fixture does.
class SyntaxService : public ::testing::Test {
protected:
    // The TestDatabase member has already called InitLanguage when SetUp runs; the repeated call
    // does nothing, because the set-up is done once per process.
    void SetUp() override { InitLanguage(); }
    std::unique_ptr<VCodeEditorDocument> Doc(const std::string& inText)
    {
        return MakeDocument(fSyntax, fDatabase.Get(), inText);
    }

    // "Compute totals" declares $2 and $0 but not $1, which the prototype tests rely on.
    // "Documented" begins with two comment lines and uses no parameters, so it serves for the
    // comment tip and for a proposal without brackets.
    TestDatabase fDatabase{{{"Compute totals", "Declare text($2)\nDeclare longint variable($0)\n$0:=Length($2)"},
                            {"Documented", "// Adds the lines\n// of an invoice\n$x:=1"}}};
    VLegacyLanguageSyntax fSyntax;
};

TEST_F(SyntaxService, EachTokenKindHasItsStyle)
{
    // The numbers at the right are the line indices used in the table below. [Employees] and
    // Compute totals exist in the fixture's database, [Nowhere] does not.
    auto doc = Doc("// a comment\n"                       // 0
                   "$total:=[Employees]Number+vCount\n"   // 1
                   "<>gShared:=Compute totals($1)\n"      // 2
                   "Select all records([Employees])\n"    // 3
                   "If (True)\n"                          // 4
                   "$o.name:=$o.size()\n"                 // 5
                   "Select all records([Nowhere])\n"      // 6
                   "End if");                             // 7
    struct Case {
        int line;
        const char* part;
        int style;
    };
    const Case cases[] = {
        {0, "// a comment", S::kStyleComments},
        {1, "$total", S::kStyleLocalVariables},
        {1, ":=", S::kStylePlain},
        {1, "[Employees]Number", S::kStyleFields},
        {1, "vCount", S::kStyleProcessVariables},
        {2, "<>gShared", S::kStyleInterprocessVariables},
        {2, "Compute totals", S::kStyleMethods},
        {2, "$1", S::kStyleParameters},
        {3, "Select all records", S::kStyleCommands},
        {3, "[Employees]", S::kStyleTables},
        {4, "If", S::kStyleKeywords},
        {4, "True", S::kStyleCommands},
        {5, "name", S::kStyleMember},
        {5, "size", S::kStyleMemberFunc},
        {6, "[Nowhere]", S::kStyleErrors},
        {7, "End if", S::kStyleKeywords},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleOf(*doc, c.line, c.part), c.style) << c.line << " " << c.part;
    // The "." of a member stays plain; the blank after a keyword too.
    EXPECT_EQ(StyleOf(*doc, 5, ".name"), -2);
    // StyleOf gives -2 for a part with mixed styles, as ".name" has. The first "." stands at
    // column 2 and is checked here by itself.
    EXPECT_EQ(StyleOf(*doc, 5, "."), S::kStylePlain);
    EXPECT_EQ(StyleOf(*doc, 4, " "), S::kStylePlain);
    // Line kinds: the first token's kind, 23 for a comment line.
    EXPECT_EQ(doc->GetLineKind(0), 23);
    // This If has its End if and reports 16. An If left open reports 52 in
    // MarksTheStructureErrorsOfBlocks, so the kind depends on the state of the block and not on
    // the keyword alone.
    EXPECT_EQ(doc->GetLineKind(4), 16);
    EXPECT_EQ(doc->GetLineKind(7), 18);
}

TEST_F(SyntaxService, ContinuationLinesFormOneStatement)
{
    // In the C++ literal, "\\\n" is one backslash followed by a line break, so the document has
    // the lines "$a:=1+\", "2" and "$b:=3".
    auto doc = Doc("$a:=1+\\\n2\n$b:=3");
    EXPECT_EQ(StyleOf(*doc, 0, "\\"), S::kStyleComments);
    EXPECT_EQ(doc->GetLineKind(1), S::kLineContinuation);
    EXPECT_TRUE(doc->IsContinuationLine(1));
    EXPECT_EQ(doc->GetLineKind(0), 26);
    // Without the continuation character the second line stands alone.
    doc->SetLineText(0, VString("$a:=1+"));
    EXPECT_FALSE(doc->IsContinuationLine(1));
    EXPECT_EQ(doc->GetLineKind(1), 2);
}

TEST_F(SyntaxService, BlockCommentsKeepTheirLevel)
{
    auto doc = Doc("$a:=1\n/*\ninside\nstill\n*/\n$b:=2\n/* /*\n*/ */");
    const int kinds[] = {26, S::kLineOpensComment, S::kLineInComment, S::kLineInComment, S::kLineClosesComment, 26};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(doc->GetLineKind(i), kinds[i]) << i;
    EXPECT_EQ(StyleOf(*doc, 2, "inside"), S::kStyleComments);
    EXPECT_EQ(doc->GetLineLevel(3), 1);
    EXPECT_EQ(doc->GetLineLevel(4), 0);
    // Two levels opened on one line are warned about.
    VString error;
    doc->GetLineError(6, error);
    // The test localization answers a message key with the key itself, so the key shows which
    // message was chosen.
    EXPECT_EQ(Text(error), "ME_warning1");
}

TEST_F(SyntaxService, SQLBlocksColourAsSQLAndFold)
{
    auto doc = Doc("Open sql block\nSELECT Name FROM Employees\nClose sql block\n$a:=1");
    // A new line typed below the opening line is SQL too.
    doc->InsertLine(1, VString(""));
    // The kind is read before ComputeFolding, so the insertion alone has to mark the new line as
    // SQL. The SELECT line moves to index 2 and the closing line to 3.
    EXPECT_EQ(doc->GetLineKind(1), S::kLineSQL);
    doc->ComputeFolding();
    const int kinds[] = {37, S::kLineSQL, S::kLineSQL, 38, 26};
    const int indents[] = {0, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doc->GetLineKind(i), kinds[i]) << i;
        EXPECT_EQ(doc->GetLineIndent(i), indents[i]) << i;
    }
    EXPECT_EQ(StyleOf(*doc, 0, "Open sql block"), S::kStyleCommands);
    EXPECT_EQ(StyleOf(*doc, 2, "SELECT Name FROM Employees"), S::kStyleSQL);
    EXPECT_EQ(StyleOf(*doc, 3, "Close sql block"), S::kStyleCommands);
    EXPECT_EQ(doc->GetFoldingLength(0), 3);
    // Without its opening line the SQL text is code again.
    doc->DeleteLine(0);
    doc->ComputeFolding();
    EXPECT_NE(doc->GetLineKind(1), S::kLineSQL);
    // After the deletion the closing line is at index 2. With no opening line above it, its kind
    // is 61 where it was 38.
    EXPECT_EQ(doc->GetLineKind(2), 61);
}

TEST_F(SyntaxService, OnlyTheChangedStatementIsTokenizedAgain)
{
    // The lines repeat in threes: If, an assignment, End if. Since 5000 % 3 is 2, the line
    // replaced below is an End if, so the edit also disturbs the block structure around it.
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += (i % 3 == 0   ? "If ($a=1)\n"
                 : i % 3 == 1 ? "  $b:=Length(\"x\")+" + std::to_string(i) + "\n"
                              : "End if\n");
    auto doc = Doc(text);
    EXPECT_GE(fSyntax.GetColouredStatementCount(), 10000);
    // The counter keeps growing, so the test compares the difference. None of the lines ends in a
    // backslash, which makes each line a statement of its own and the expected difference 1.
    const int64_t before = fSyntax.GetColouredStatementCount();
    doc->SetLineText(5000, VString("  $c:=Current date"));
    EXPECT_EQ(fSyntax.GetColouredStatementCount() - before, 1);
    EXPECT_EQ(StyleOf(*doc, 5000, "Current date"), S::kStyleCommands);
}

TEST_F(SyntaxService, CompletesCommandsAfterALetter)
{
    auto doc = Doc("$x:=1\nQ");
    CTipInfoArray tips;
    int32_t start = -1;
    fSyntax.GetSuggestions(doc.get(), 1, 1, &tips, start, true);
    EXPECT_EQ(start, 0);
    const std::vector<Proposal> found = Proposals(tips);
    ASSERT_FALSE(found.empty());
    bool queryByFormula = false;
    for (const Proposal& p : found) {
        EXPECT_EQ(p.display.substr(0, 1), "Q") << p;
        // rfind with position 0 is a prefix test, so whatever the display text carries after the
        // command name does not matter.
        queryByFormula = queryByFormula || p.display.rfind("Query by formula", 0) == 0;
    }
    EXPECT_TRUE(queryByFormula);
    // A uniqueness check (all false) stops as soon as two are found.
    CTipInfoArray few;
    fSyntax.GetSuggestions(doc.get(), 1, 1, &few, start, false);
    EXPECT_EQ(few.GetCount(), 2);
}

TEST_F(SyntaxService, CompletesMembersAfterADot)
{
    auto doc = Doc("$o.name:=\"a\"\n$o.count:=2\n$o.reset()\n$o.");
    CTipInfoArray tips;
    int32_t start = -1;
    // Nothing is typed behind the "." yet, so the start equals the caret column 3 and the "$o." in
    // front stays outside the replaced part.
    fSyntax.GetSuggestions(doc.get(), 3, 3, &tips, start, true);
    EXPECT_EQ(start, 3);
    const std::vector<Proposal> found = Proposals(tips);
    auto has = [&](const Proposal& inProposal) {
        return std::find(found.begin(), found.end(), inProposal) != found.end();
    };
    EXPECT_TRUE(has({S::kStyleMember, "name", "name"}));
    EXPECT_TRUE(has({S::kStyleMember, "count", "count"}));
    EXPECT_TRUE(has({S::kStyleMemberFunc, "reset", "reset"}));
    // No line of the document uses a member called length, so this proposal cannot come from
    // collecting the names in the text.
    EXPECT_TRUE(has({S::kStyleMember, "length", "length"}));

    // Typing the "." proposes the same names at once.
    CTipInfoArray typed;
    int32_t typedStart = -1;
    // The document already holds the "." when InsertChar is called: the line is "$o." and column 3
    // lies behind it.
    fSyntax.InsertChar(doc.get(), u'.', 3, 3, &typed, typedStart);
    EXPECT_EQ(typedStart, 3);
    const std::vector<Proposal> atDot = Proposals(typed);
    EXPECT_NE(std::find(atDot.begin(), atDot.end(), Proposal{S::kStyleMember, "count", "count"}), atDot.end());
}

TEST_F(SyntaxService, CompletesLocalVariablesButNotTheOneTyped)
{
    auto doc = Doc("$alpha:=1\n$beta:=2\n$");
    CTipInfoArray tips;
    int32_t start = -1;
    // Unlike the "." of a member, the "$" belongs to the name, so the start is 0 and the sign
    // itself is part of what a proposal replaces.
    fSyntax.InsertChar(doc.get(), u'$', 2, 1, &tips, start);
    EXPECT_EQ(start, 0);
    const std::vector<Proposal> expected = {{S::kStyleLocalVariables, "$alpha", "$alpha"},
                                            {S::kStyleLocalVariables, "$beta", "$beta"}};
    EXPECT_EQ(Proposals(tips), expected);
}

TEST_F(SyntaxService, ProposesTheClosingKeywordOfAnOpenBlock)
{
    auto doc = Doc("For ($i;1;3)\n  $x:=1\n  En");
    doc->ComputeFolding();
    ASSERT_EQ(doc->GetLineKind(0), 58);
    CTipInfoArray tips;
    int32_t start = -1;
    // The line is "  En" with the caret at its end, column 4. The test searches the list for End
    // for and leaves room for other proposals.
    fSyntax.GetSuggestions(doc.get(), 2, 4, &tips, start, true);
    const std::vector<Proposal> found = Proposals(tips);
    EXPECT_NE(std::find(found.begin(), found.end(), Proposal{S::kStyleKeywords, "End for", "End for"}), found.end());
}

TEST_F(SyntaxService, TipOfACommandGivesItsPrototypeAndDescription)
{
    auto doc = Doc("Select all records([Employees])");
    VString tip;
    int32_t kind = -1;
    // Column 3 lies inside the word "Select"; the tip is for the whole command name. Its two texts
    // are those the test localization gives for cmd47 and desc47, joined by a "\r".
    fSyntax.GetTip(doc.get(), 0, 3, tip, kind);
    EXPECT_EQ(kind, 0);
    const std::string text = Text(tip);
    EXPECT_EQ(text.rfind("Select all records", 0), 0u) << text;
    EXPECT_NE(text.find("\rSelects every record of the table."), std::string::npos) << text;
}

TEST_F(SyntaxService, ProjectMethodsShowTheirCommentAndPrototype)
{
    auto doc = Doc("Documented\n$r:=Compute totals(1;\"a\")");
    VString tip;
    int32_t kind = 0;
    fSyntax.GetTip(doc.get(), 0, 2, tip, kind);
    // The "//" marks are removed but the blank behind them stays, and the lines are joined by
    // "\r". The code line "$x:=1" after the comment is not part of the tip.
    EXPECT_EQ(Text(tip), " Adds the lines\r of an invoice");

    // The prototype comes from the declarations: parameter 1 undeclared,
    // 2 a text, the result a long integer.
    VString proto;
    fSyntax.GetMethodProto(fDatabase.Get(), VString("Compute totals"), proto);
    // The undeclared first parameter leaves an empty place before the ";", so the second one keeps
    // its position.
    EXPECT_EQ(Text(proto), "Compute totals (; text) -> longint");

    // The call help marks the parameter the caret is in.
    VString html;
    // The name fills columns 4 to 17, the "(" is at 18 and the ";" at 20. Column 22 is behind the
    // opening quote of "a", hence in the second parameter.
    fSyntax.GetComment(doc.get(), 1, 22, html);
    const std::string help = Text(html);
    EXPECT_NE(help.find("Compute totals </SPAN>(; <SPAN STYLE=\"font-weight: bold\">text</SPAN>)"), std::string::npos)
        << help;
    EXPECT_EQ(help.rfind("<SPAN STYLE=\"color:#", 0), 0u) << help;
    EXPECT_NE(help.find("-&gt; longint"), std::string::npos) << help;
}

TEST_F(SyntaxService, MethodProposalsShowWhetherTheyTakeParameters)
{
    // With closing characters on, a method with parameters is proposed with
    // " ()"; one without stays bare.
    VLegacyLanguageSyntax::SetApplicationInstance(&fSyntax);
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences());
    const std::string xml = "<preferences><kestrune><method_editor><options auto_quote=\"1\"/></method_editor>"
                            "</kestrune></preferences>";
    // Without the loaded option the proposals below would be judged under the wrong setting, so
    // the test stops here if the XML is not accepted.
    ASSERT_EQ(prefs->LoadFromXML(xml.data(), xml.size()), VE_OK);
    fSyntax.LoadPreferences(prefs.Get());
    auto doc = Doc("$x:=Comp\nDocu");
    CTipInfoArray tips;
    int32_t start = -1;
    fSyntax.GetSuggestions(doc.get(), 0, 8, &tips, start, true);
    const std::vector<Proposal> found = Proposals(tips);
    // Display and content differ: the list shows the name with a trailing blank, while the text to
    // insert also has the brackets.
    EXPECT_NE(std::find(found.begin(), found.end(), Proposal{S::kStyleMethods, "Compute totals ", "Compute totals ()"}),
              found.end());
    CTipInfoArray bare;
    fSyntax.GetSuggestions(doc.get(), 1, 4, &bare, start, true);
    const std::vector<Proposal> plain = Proposals(bare);
    EXPECT_NE(std::find(plain.begin(), plain.end(), Proposal{S::kStyleMethods, "Documented", "Documented"}),
              plain.end());
    // The application instance is a static pointer to this fixture's fSyntax, which ends with the
    // test. It has to be reset so that later tests do not reach a destroyed object.
    VLegacyLanguageSyntax::SetApplicationInstance(nullptr);
}

TEST_F(SyntaxService, CallHelpOfACommandMarksTheCurrentParameter)
{
    auto doc = Doc("$p:=Position in text(\"a\";$t;");
    VString html;
    // The call has no closing bracket, as while typing. The semicolons are at columns 24 and 27,
    // so caret 28 is in the third parameter and caret 27, used further down, still in the second.
    fSyntax.GetComment(doc.get(), 0, 28, html);
    const std::string help = Text(html);
    // After the second ";" the third parameter is bold; "->" is written as
    // HTML. Before it, the second one is.
    EXPECT_NE(help.find("Position in text</SPAN>(find ; text ; <SPAN STYLE=\"font-weight: bold\">start</SPAN>)"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("-&gt; Integer"), std::string::npos) << help;
    fSyntax.GetComment(doc.get(), 0, 27, html);
    EXPECT_NE(Text(html).find("(find ; <SPAN STYLE=\"font-weight: bold\">text</SPAN> ; start)"), std::string::npos)
        << Text(html);
}

// Folding: indentation, block lengths and closing texts of nested blocks.
TEST_F(SyntaxService, FoldsNestedBlocks)
{
    auto doc = Doc("If ($a=1)\n"        // 0
                   "  For ($i;1;2)\n"   // 1
                   "    $b:=1\n"        // 2
                   "  End for\n"        // 3
                   "Else\n"             // 4
                   "  Case of\n"        // 5
                   "    : ($a=2)\n"     // 6
                   "      $b:=2\n"      // 7
                   "    Else\n"         // 8
                   "      $b:=3\n"      // 9
                   "  End case\n"       // 10
                   "End if");           // 11
    doc->ComputeFolding();
    const int indents[] = {0, 1, 2, 1, 0, 1, 2, 3, 2, 3, 1, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(doc->GetLineIndent(i), indents[i]) << i;
        VString error;
        doc->GetLineError(i, error);
        EXPECT_TRUE(error.IsEmpty()) << i << " " << Text(error);
    }
    struct Fold {
        int line;
        int length;
        const char* end;
    };
    const Fold folds[] = {{0, 3, ""}, {1, 2, "  End for"}, {4, 7, "End if"}, {5, 5, "  End case"}, {6, 1, ""}};
    for (const Fold& f : folds) {
        EXPECT_TRUE(doc->IsFoldingHead(f.line)) << f.line;
        EXPECT_EQ(doc->GetFoldingLength(f.line), f.length) << f.line;
        VString end;
        doc->GetFoldingEndText(f.line, end);
        // An empty end in the table means that the closing text is not compared, not that it is
        // expected to be empty.
        if (*f.end != 0) {
            EXPECT_EQ(Text(end), f.end) << f.line;
        }
    }
    EXPECT_TRUE(doc->IsFoldingElsePart(4));
    // A branch closed by the Else is an else part; the Else branch closed
    // by End case is a case branch.
    EXPECT_FALSE(doc->IsFoldingCaseBranch(6));
    EXPECT_TRUE(doc->IsFoldingHead(8));
    EXPECT_TRUE(doc->IsFoldingCaseBranch(8));
    EXPECT_EQ(doc->GetFoldingLength(8), 1);
    EXPECT_FALSE(doc->IsFoldingHead(2));
    EXPECT_FALSE(doc->IsFoldingHead(11));
}

// Structure errors: the kind and message of each mismatched line.
TEST_F(SyntaxService, MarksTheStructureErrorsOfBlocks)
{
    struct Case {
        const char* text;
        int line;
        int kind;
        const char* message;
    };
    // An unclosed block is reported on its opening line, or on the Else if there is one, and a
    // stray closing line on itself. The statement between Case of and its first branch keeps the
    // ordinary kind 26, so there only the message shows the error.
    const Case cases[] = {
        {"For ($i;1;2)\n$a:=1", 0, 58, "foldingErrors7"},
        {"While (True)\n$a:=1", 0, 62, "foldingErrors11"},
        {"$a:=1\nEnd while", 1, 63, "foldingErrors12"},
        {"Repeat\n$a:=1", 0, 64, "foldingErrors13"},
        {"If (True)\nElse\nElse\nEnd if", 2, 53, "foldingErrors2"},
        {"If (True)\n$a:=1\nElse\n$a:=2", 2, 55, "foldingErrors4"},
        {"If (True)\n$a:=1", 0, 52, "foldingErrors1"},
        {"End if", 0, 57, "foldingErrors6"},
        {"Case of\n$a:=1\n: (True)\nEnd case", 1, 26, "foldingErrors17"},
        {": (True)", 0, 69, "foldingErrors18"},
        {"For each ($o;$c)\nFor ($i;1;2)\nEnd for each", 2, 73, "foldingErrors22"},
    };
    for (const Case& c : cases) {
        auto doc = Doc(c.text);
        doc->ComputeFolding();
        EXPECT_EQ(doc->GetLineKind(c.line), c.kind) << c.text;
        VString error;
        doc->GetLineError(c.line, error);
        EXPECT_EQ(Text(error), c.message) << c.text;
    }
}

TEST_F(SyntaxService, AFixedBlockLosesItsError)
{
    auto doc = Doc("For ($i;1;2)\n$a:=1");
    doc->ComputeFolding();
    ASSERT_EQ(doc->GetLineKind(0), 58);
    doc->InsertLine(2, VString("End for"));
    doc->ComputeFolding();
    EXPECT_EQ(doc->GetLineKind(0), 29);
    VString error;
    doc->GetLineError(0, error);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(doc->GetFoldingLength(0), 2);
}

// Unbalanced quotes, brackets and blocks colour and fold without a crash.
TEST_F(SyntaxService, BadInputStillColoursAndFolds)
{
    auto doc = Doc("$a:=\"open string\n"
                   "$b:=((([Employees\n"
                   "If (\n"
                   "End case\n"
                   "}{)(][\n"
                   "*/\n"
                   ":\n"
                   "Else\n"
                   "\\\n"
                   "Case of\n"
                   "End for each\n"
                   "\"\\");
    doc->ComputeFolding();
    for (int i = 0; i < doc->GetLineCount(); ++i)
        EXPECT_GE(doc->GetLineKind(i), 0) << i;
    // The open quote comes later on the line and must not change the style of the variable before
    // it.
    EXPECT_EQ(StyleOf(*doc, 0, "$a"), S::kStyleLocalVariables);
    EXPECT_EQ(doc->GetLineKind(3), 67);
    EXPECT_EQ(doc->GetLineKind(5), 80);
    // Validating each line rewrites it without losing the text.
    for (int i = 0; i < doc->GetLineCount(); ++i)
        doc->ValidateLine(i);
    // No value is compared after this pass; reaching the end with the rewritten lines is what is
    // tested.
    doc->ComputeFolding();
}

TEST_F(SyntaxService, ValidatingALineWritesItInNormalForm)
{
    auto doc = Doc("$a:=select all records  ( [employees] )\n$s:=\"abc\\\ndef\"");
    doc->ValidateLine(0);
    // Validation takes the spelling of the command and the table from their definitions and drops
    // the blanks around the brackets.
    EXPECT_EQ(LineText(*doc, 0), "$a:=Select all records([Employees])");
    // A string continued on the next line is closed and concatenated.
    doc->ValidateLine(1);
    EXPECT_EQ(LineText(*doc, 1), "$s:=\"abc\"+\\");
    EXPECT_EQ(LineText(*doc, 2), "\"def\"");
}

TEST_F(SyntaxService, WordsAndMatchingBrackets)
{
    auto doc = Doc("$x:=[Employees]Name+Length($yy)");
    int32_t start = 0, length = 0;
    // $yy fills columns 27 to 29, so a position on its last character still gives the start 27 and
    // the length 3.
    EXPECT_TRUE(fSyntax.DetermineMorphemeBoundary(doc.get(), 0, 29, start, length, false));
    EXPECT_EQ(start, 27);
    EXPECT_EQ(length, 3);
    // In a field reference the extended word is the whole reference.
    EXPECT_TRUE(fSyntax.DoubleClick(doc.get(), 0, 8, false));
    VString selected;
    // DoubleClick leaves its result as the document's selection, columns 4 to 18 here.
    doc->GetSelectedText(selected);
    EXPECT_EQ(Text(selected), "[Employees]Name");
    EXPECT_TRUE(fSyntax.IsMatchingCharacter(doc.get(), 0, 26, u'('));
    // Column 4 does hold a "[", but the brackets of a table name are part of the reference and do
    // not count as a pair to match.
    EXPECT_FALSE(fSyntax.IsMatchingCharacter(doc.get(), 0, 4, u'['));
    EXPECT_TRUE(fSyntax.CanHiliteSameWord(S::kStyleFields));
    EXPECT_FALSE(fSyntax.CanHiliteSameWord(S::kStyleCommands));
}

TEST_F(SyntaxService, GoToDefinitionAppliesToNamedThings)
{
    auto doc = Doc("Compute totals($1)+Length(vName)+12");
    struct Case {
        int column;
        bool can;
    };
    // The columns fall in Compute totals, $1, Length, vName and the number 12, of which only the
    // number has no definition to go to.
    const Case cases[] = {{2, true}, {16, true}, {22, true}, {28, true}, {34, false}};
    for (const Case& c : cases) {
        int32_t start = -1, end = -1;
        EXPECT_EQ(fSyntax.CanGotoDefinition(doc.get(), 0, c.column, start, end), c.can) << c.column;
    }
}

}   // namespace
