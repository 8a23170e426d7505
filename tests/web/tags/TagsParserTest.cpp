// The tags parser run by methods through command 816 in the interpreter
// harness: value tags and their escaping, conditions, loops over arrays,
// methods and expressions, code tags, the passes and the error texts at the
// place of each fault; then the free functions (escaping, charsets, the
// style sheet reference).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "web/V8ZTagsParser.h"
#include "web/VWebCommands.h"

using interp_test::Harness;

namespace {

const bool kTagsInstalled = (ovak::web_InstallAnswerCommands(), true);

// JSON text of a string, for SetJSON.
std::string JSONString(const std::string& inText)
{
    std::string out = "\"";
    for (char c : inText) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

class TagsParser : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kTagsInstalled); }
    // The page expanded by 816 with the extra values (method text).
    std::string Expand(const std::string& inPage, const std::string& inExtra = {})
    {
        EXPECT_TRUE(h.SetJSON("vPage", JSONString(inPage)));
        EXPECT_EQ(h.Run("vOut:=\"\"\nProcess html tags(vPage;vOut" + inExtra + ")\nvOK:=(OK=1)"), 0) << inPage;
        return h.Text("vOut");
    }
    Harness h;
};

struct Case {
    const char* fSetup;   // method text run first
    const char* fPage;
    const char* fExpected;
};

TEST_F(TagsParser, ExpandsValueTagsConditionsAndLoopsAsTheTableSays)
{
    const Case cases[] = {
        // Text without tags comes back as it was.
        {"", "<p>plain <!-- a comment --> text</p>", "<p>plain <!-- a comment --> text</p>"},
        // Text tags escape, HTML tags write raw; the "#" forms and small letters are the same tags.
        {"vA:=\"<b>&\"", "<!--8ZTEXT vA-->|<!--8ZHTML vA-->|<!--#8zhtml vA-->|<!--8ztext vA -->",
         "&lt;b&gt;&amp;|<b>&|<b>&|&lt;b&gt;&amp;"},
        // A variable tag: escaped, unless the value starts with U+0001.
        {"vA:=\"a=b\"\nvB:=Character of code(1)+\"<i>\"", "<!--8ZVAR vA-->|<!--8ZVAR vB-->|<!--8ZTEXT vB-->",
         "a&#61;b|<i>|\x01&lt;i&gt;"},
        // Booleans, numbers and an array's current element index.
        {"vT:=True\nvN:=42\nDeclare longint array(aL;3)\naL:=2", "<!--8ZVAR vT-->,<!--8ZVAR vN-->,<!--8ZVAR aL-->",
         "1,42,2"},
        // Conditions: the first true branch, else the other branch.
        {"vN:=2", "<!--8ZIF vN=1-->one<!--8ZELSEIF vN=2-->two<!--8ZELSE-->other<!--8ZENDIF-->!", "two!"},
        {"vN:=3", "<!--8ZIF vN=1-->one<!--8ZELSEIF vN=2-->two<!--8ZELSE-->other<!--8ZENDIF-->!", "other!"},
        {"vN:=1", "a<!--#8ZIF vN=1-->one<!--#8ZELSE-->other<!--#8ZENDIF-->b", "aoneb"},
        // Nested blocks keep their own branches.
        {"vN:=1", "<!--8ZIF True--><!--8ZIF vN=2-->x<!--8ZELSE-->y<!--8ZENDIF-->z<!--8ZENDIF-->", "yz"},
        // A condition that is a number is no condition: its error text, the block dropped.
        {"", "a<!--8ZIF 1-->one<!--8ZENDIF-->b", "a&lt;!--8ZIF 1--&gt; : The condition is not a boolean.b"},
        // An array loop runs its body for each element, the element current.
        {"Declare text array(aT;3)\naT{1}:=\"x\"\naT{2}:=\"y\"\naT{3}:=\"z\"",
         "<!--8ZLOOP aT-->[<!--8ZVAR aT-->]<!--8ZENDLOOP-->", "[1][2][3]"},
        // A nested array loop runs completely for each outer element.
        {"Declare longint array(aO;2)\nDeclare longint array(aI;3)",
         "<!--8ZLOOP aO--><!--8ZLOOP aI--><!--8ZVAR aO-->.<!--8ZVAR aI--> <!--8ZENDLOOP-->| <!--8ZENDLOOP-->",
         "1.1 1.2 1.3 | 2.1 2.2 2.3 | "},
        // An expression loop runs while its condition is True; an eval
        // assignment writes nothing and is seen by the later tags.
        {"", "<!--8ZEVAL $i:=0--><!--8ZLOOP $i<3--><!--8ZEVAL $i:=$i+1--><!--8ZVAR $i--><!--8ZENDLOOP-->", "123"},
        // A loop inside a false condition does not run.
        {"Declare longint array(aL;3)", "<!--8ZIF False--><!--8ZLOOP aL-->x<!--8ZENDLOOP--><!--8ZENDIF-->.", "."},
        {"Declare longint array(aL;2)", "<!--8ZIF True--><!--8ZLOOP aL-->x<!--8ZENDLOOP--><!--8ZENDIF-->.", "xx."},
        // A pointer to an array loops over the array.
        {"Declare longint array(aL;3)\nvP:=->aL", "<!--8ZLOOP vP-->[<!--8ZVAR aL-->]<!--8ZENDLOOP-->", "[1][2][3]"},
        // A code tag's local variable is seen by the tags after it.
        {"", "<!--#8ZCODE\n$x:=5\n$y:=$x*2\n-->[<!--8ZVAR $x-->,<!--8ZVAR $y-->]", "[5,10]"},
        // A loop with an empty argument, or one that does not tokenize, writes nothing.
        {"", "a<!--8ZLOOP  -->x<!--8ZENDLOOP-->b", "ab"},
        // An HTML tag's value that holds a tag is expanded by the next pass;
        // a text tag's is escaped and stays text.
        {"vInner:=\"<!--8ZVAR vN-->\"\nvN:=7", "<!--8ZHTML vInner-->|<!--8ZTEXT vInner-->", "7|&lt;!--8ZVAR vN--&gt;"},
        // Dollar forms are taken in the first pass only.
        {"vA:=\"$8ZTEXT(vB)\"\nvB:=\"no\"", "$8ZHTML(vA) $8ZTEXT(\"(\"+\")\")", "$8ZTEXT(vB) ()"},
    };
    for (const Case& c : cases) {
        if (*c.fSetup != 0) {
            ASSERT_EQ(h.Run(c.fSetup), 0) << c.fSetup;
        }
        EXPECT_EQ(Expand(c.fPage), c.fExpected) << c.fPage;
        EXPECT_TRUE(h.Bool("vOK")) << c.fPage;
    }
}

TEST_F(TagsParser, WritesEachFaultsErrorTextAtItsPlaceWithoutWritingTextTwice)
{
    const Case cases[] = {
        // A value tag without "-->": the error text, then the rest copied unexpanded.
        {"vA:=\"x\"", "a<!--8ZVAR vA-->b<!--8ZTEXT vA", "ax&lt;!--8ZTEXT  ... : --&gt; is missing.b<!--8ZTEXT vA"},
        // An empty tag ends the expansion of its piece in this pass; the
        // next pass expands what follows it.
        {"vA:=\"x\"", "<!--8ZVAR vA--><!--8ZTEXT --><!--8ZVAR vA-->", "xx"},
        {"vA:=\"x\"", "<!--8ZTEXT --><!--8ZVAR vA-->", "<!--8ZVAR vA-->"},
        // A loop without its end: the text before it, the error, the rest processed.
        {"vA:=\"x\"", "a<!--8ZLOOP vL-->b<!--8ZVAR vA-->", "a&lt;!--8ZLOOP vL--&gt; : 8ZENDLOOP is missing.bx"},
        // A condition without its end.
        {"vA:=\"x\"", "a<!--8ZIF True-->b<!--8ZVAR vA-->", "a&lt;!--8ZIF True--&gt; : 8ZENDIF is missing.bx"},
        // A condition tag with no "-->" anywhere after it: 16 characters of it.
        {"", "a<!--8ZIF True and so on", "a&lt;!--8ZIF True an : --&gt; is missing. True and so on"},
        {"", "<!--8ZIF x", "&lt;!--8ZIF x : --&gt; is missing. x"},
        // A dollar form that is not closed.
        {"", "a $8ZTEXT(\"x\" b", "ERROR: ')' is missing.a $8ZTEXT(\"x\" b"},
        // A failing expression writes its error form.
        {"", "[<!--8ZVAR vUndefinedHere-->]", "[&lt;!--#8ZVAR vUndefinedHere--&gt; : Undefined]"},
        // The error form of a text tag is written raw like the others.
        {"", "[<!--8ZTEXT vUndefinedHere-->]", "[&lt;!--#8ZTEXT vUndefinedHere--&gt; : Undefined]"},
        // A page whose tags leave nothing gives nothing.
        {"", "<!--8ZIF False-->x<!--8ZENDIF-->", ""},
        // Tags in the arguments of error texts are shown as text, never run.
        {"", "<!--8ZIF \"<b>\"-->x<!--8ZENDIF-->",
         "&lt;!--8ZIF &quot;&lt;b&gt;&quot;--&gt; : The condition is not a boolean."},
    };
    for (const Case& c : cases) {
        if (*c.fSetup != 0) {
            ASSERT_EQ(h.Run(c.fSetup), 0) << c.fSetup;
        }
        EXPECT_EQ(Expand(c.fPage), c.fExpected) << c.fPage;
    }
}

TEST_F(TagsParser, MethodLoopsRunWhileTheMethodSaysTrueAndExtraValuesAreTheDollarParameters)
{
    h.DeclareMethods({"UpToTwo", "Never"});
    h.AddMethod("UpToTwo", "$0:=($1<=2)");
    h.AddMethod("Never", "$0:=False");
    EXPECT_EQ(Expand("<!--8ZLOOP UpToTwo-->x<!--8ZENDLOOP-->|<!--8ZLOOP Never-->y<!--8ZENDLOOP-->|"), "xx||");

    // Three extra values are $1 to $3, in the value tags and in code.
    EXPECT_EQ(Expand("<!--8ZVAR $1-->-<!--8ZVAR $2-->-<!--8ZVAR $3--><!--#8ZCODE\n<>vSum:=$2+$3\n-->", ";\"one\";2;3"),
              "one-2-3");
    EXPECT_EQ(h.Real("<>vSum"), 5);
}

TEST_F(TagsParser, TagsThatATagProducedDoNotRunCodeButTheirValueTagsExpand)
{
    // The value of an HTML tag brings a code tag and a value tag: the value
    // tag is expanded by the next pass, the code tag is copied as text.
    ASSERT_EQ(h.Run("<>vHit:=0\nvN:=3\nvA:=\"<!--#8ZCODE \"+Character of code(10)+\"<>vHit:=1\"+Character of "
                    "code(10)+\"--><!--8ZVAR vN-->\""),
              0);
    EXPECT_EQ(Expand("<!--8ZHTML vA-->"), "<!--#8ZCODE \n<>vHit:=1\n-->3");
    EXPECT_EQ(h.Real("<>vHit"), 0);
    // Nor can two values next to each other make one.
    ASSERT_EQ(
        h.Run("vOpen:=\"<!--#8ZCO\"\nvRest:=\"DE \"+Character of code(10)+\"<>vHit:=2\"+Character of code(10)+\"-->\""),
        0);
    EXPECT_EQ(Expand("<!--8ZHTML vOpen--><!--8ZHTML vRest-->"), "<!--#8ZCODE \n<>vHit:=2\n-->");
    EXPECT_EQ(h.Real("<>vHit"), 0);
    // The same code tag written in the page runs.
    EXPECT_EQ(Expand("<!--#8ZCODE \n<>vHit:=1\n-->"), "");
    EXPECT_EQ(h.Real("<>vHit"), 1);
}

TEST_F(TagsParser, BoundsPassesNestingAndLargeInput)
{
    // A tag that writes itself again: 65 passes, then the text as it stands.
    ASSERT_EQ(h.Run("vSelf:=\"<!--8ZHTML vSelf-->\""), 0);
    EXPECT_EQ(Expand("<!--8ZHTML vSelf-->"), "<!--8ZHTML vSelf-->");
    EXPECT_TRUE(h.Bool("vOK"));

    // Nesting deeper than the bound writes an error text and returns.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "<!--8ZIF True-->";
    deep += "x";
    for (int i = 0; i < 200; ++i)
        deep += "<!--8ZENDIF-->";
    const std::string out = Expand(deep);
    EXPECT_NE(out.find("The tags are nested too deeply."), std::string::npos) << out.substr(0, 200);

    // A loop over 100,000 elements and a page of several MB finish.
    ASSERT_EQ(h.Run("Declare longint array(aBig;100000)"), 0);
    const std::string looped = Expand("<!--8ZLOOP aBig-->.<!--8ZENDLOOP-->");
    EXPECT_EQ(looped.size(), 100000u);
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += "<p>row <!-- plain comment --> text of the page</p>\n";
    ASSERT_GT(big.size(), 4u * 1024 * 1024);
    big += "<!--8ZVAR vN-->";
    ASSERT_EQ(h.Run("vN:=9"), 0);
    const std::string expanded = Expand(big);
    EXPECT_EQ(expanded.size(), big.size() - std::string("<!--8ZVAR vN-->").size() + 1);
    EXPECT_EQ(expanded.back(), '9');
}

TEST_F(TagsParser, EmptyInputLeavesOKFalseAndABLOBComesBackAsABLOB)
{
    EXPECT_EQ(h.Run("vOut:=\"kept\"\nProcess html tags(\"\";vOut)\nvOK:=(OK=1)"), 0);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_EQ(h.Text("vOut"), "kept");
    EXPECT_EQ(h.Run("Declare blob(vIn)\nDeclare blob(vOutB)\nText to blob(\"<!--8ZVAR 1+1-->\";vIn;3)\n"
                    "Process html tags(vIn;vOutB)\nvOK:=(OK=1)\nvT:=Blob to text(vOutB;3)"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_EQ(h.Text("vT"), "2");
}

// ------------------------------------------------------------------------------------------------ free functions

std::string Escape(const std::u16string& inText, int32_t inSet, bool inSendExtended, bool inTextMode)
{
    std::u16string out;
    ovak::VStringWithHtmlEscape(inText.data(), inText.size(), out, inSet, inSendExtended, inTextMode);
    std::string bytes;
    for (char16_t c : out)
        bytes += c < 0x80 ? char(c) : '?';
    return bytes;
}

// The answers of the web commands skip the parse of a text it would give
// back unchanged: the check must say "unchanged" only where the parse agrees.
TEST_F(TagsParser, TheUnchangedCheckAgreesWithTheParse)
{
    using ovak::V8ZTagsParser;
    using ovak::VString;
    struct Page {
        const char* fText;
        bool fUnchanged;   // with the dollar syntax
        bool fUnchangedWithoutDollar;
    };
    const Page pages[] = {
        {"", true, true},
        {"hello", true, true},
        {"<p>a < b <! -- c --></p>", true, true},
        {"a <!-- comment --> b", false, false},
        {"<!--8ZVAR vN-->", false, false},
        {"x<!--", false, false},
        {"price: $5", false, true},
        {"$8ZTEXT(\"a\")", false, true},
    };
    ASSERT_EQ(h.Run("vN:=1"), 0);
    for (const Page& page : pages) {
        EXPECT_EQ(V8ZTagsParser::LeavesUnchanged(VString(page.fText), true), page.fUnchanged) << page.fText;
        EXPECT_EQ(V8ZTagsParser::LeavesUnchanged(VString(page.fText), false), page.fUnchangedWithoutDollar)
            << page.fText;
        if (page.fUnchanged) {
            EXPECT_EQ(Expand(page.fText), page.fText) << page.fText;
        }
    }
    // The neutral mark is taken out by the parse.
    VString marked("ab");
    marked.AppendUniChar(0xFDD0);
    EXPECT_FALSE(V8ZTagsParser::LeavesUnchanged(marked, false));
}

TEST(TagsParserFunctions, EscapesTheSevenCharactersAndExtendedOnesOnlyInISO8859WhenAsked)
{
    EXPECT_EQ(Escape(u"\"%&'<=>", ovak::VTC_UTF_8, true, false), "&quot;&#37;&amp;&#39;&lt;&#61;&gt;");
    EXPECT_EQ(Escape(u"caf\u00e9~", ovak::VTC_ISO_8859_1, false, false), "caf&#233;&#126;");   // ISO 8859-1
    EXPECT_EQ(Escape(u"caf\u00e9~", ovak::VTC_UTF_8, false, false), "caf?~");
    EXPECT_EQ(Escape(u"caf\u00e9~", ovak::VTC_ISO_8859_1, true, false), "caf?~");
    // The raw marker: written raw up to a NUL, except in text mode.
    EXPECT_EQ(Escape(std::u16string(u"\x01<b>\0rest", 9), ovak::VTC_UTF_8, true, false), "<b>");
    EXPECT_EQ(Escape(u"\x01<b>", ovak::VTC_UTF_8, true, true), "\x01&lt;b&gt;");
}

TEST(TagsParserFunctions, FindsTheCharsetOfAPageFromItsDeclarations)
{
    struct {
        const char* fBytes;
        bool fFound;
        ovak::CharSet fSet;
    } cases[] = {
        {"<html><META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></html>", true,
         ovak::VTC_ISO_8859_1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true, ovak::VTC_UTF_8},
        {"<?xml version='1.0' encoding='iso-8859-1'?><a/>", true, ovak::VTC_ISO_8859_1},
        {"<html><body>none</body></html>", false, ovak::VTC_UNKNOWN},
        {"<meta http-equiv=\"refresh\" content=\"5\">", false, ovak::VTC_UNKNOWN},
    };
    for (const auto& c : cases) {
        ovak::CharSet set = ovak::VTC_UNKNOWN;
        EXPECT_EQ(ovak::V8ZTagsParser::GuessFileCharset(c.fBytes, strlen(c.fBytes), set), c.fFound) << c.fBytes;
        if (c.fFound) {
            EXPECT_EQ(int(set), int(c.fSet)) << c.fBytes;
        }
    }
    // A byte-order mark comes first for content.
    const char utf16[] = "\xFF\xFE<\0?\0";
    ovak::CharSet set = ovak::VTC_UNKNOWN;
    EXPECT_TRUE(ovak::V8ZTagsParser::GuessCharsetFromContent(utf16, 6, set));
    EXPECT_NE(int(set), int(ovak::VTC_UTF_8));
}

TEST(TagsParserFunctions, PutsTheStyleSheetReferenceAfterTheDeclarationOrAtTheStart)
{
    std::string withDeclaration = "<?xml version=\"1.0\"?>\n<cache/>\n";
    ovak::AppendXSLReferenceInXMLString(withDeclaration, "s.xsl");
    EXPECT_EQ(withDeclaration,
              "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"/8z/s.xsl\"?>\r\n<cache/>\r\n");
    std::string without = "<cache/>";
    ovak::AppendXSLReferenceInXMLString(without, "s.xsl");
    EXPECT_EQ(without, "\r\n<?xml-stylesheet type=\"text/xsl\" href=\"/8z/s.xsl\"?>\r\n<cache/>");
}

TEST(TagsParserFunctions, ReadsHTMLTokensInCapitals)
{
    std::u16string token;
    size_t position = 0;
    const std::u16string text = u"  <body class=x>";
    std::vector<std::u16string> tokens;
    while (position < text.size()) {
        ovak::GetNextHTMLToken(text, token, position);
        tokens.push_back(token);
    }
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"<", u"BODY", u"CLASS", u"=", u"X", u">"}));
}

}   // namespace
