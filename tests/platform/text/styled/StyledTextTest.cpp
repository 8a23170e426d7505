// The styled-text model: span text read and written with the attributes
// and references, texts that do not parse, range edits and style queries,
// plain text by display option, and RTF in both directions checked with
// real readers and writers (unrtf reads what we write, pandoc writes what
// we read).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ipc/VProcessLauncher.h"
#include "platform/text/VStyledText.h"

using namespace ovak;

namespace {

std::string StyledStr(const VString& inText) { return inText.ToStdString(); }

// A failed parse is reported with its span text but does not stop the test, which goes on with
// whatever the text then holds.
VStyledText Parse(const char* inSpan)
{
    VStyledText text;
    EXPECT_TRUE(VStyledText::ParseSpan(VString(inSpan), text)) << inSpan;
    return text;
}

// Runs a program with an argument vector; false when it cannot start or
// ends badly.
bool RunTool(const std::string& inProgram, const std::vector<std::string>& inArguments, const std::string& inInput,
             std::string& outOutput)
{
    VProcessLauncher launcher;
    launcher.SetExecutable(inProgram);
    // The search path lets the tests name a tool without its directory.
    launcher.SetSearchPath(true);
    launcher.SetArguments(inArguments);
    launcher.SetStandardInput(inInput);
    launcher.SetCaptureOutput(true, true);
    if (!launcher.Start())
        return false;
    std::string error;
    // The input is sent and the output read before waiting for the exit, because a child that
    // still has output to write into a full pipe cannot end.
    if (!launcher.Communicate(outOutput, error, 30000))
        return false;
    (void)launcher.WaitForExit(5000);
    return launcher.GetExitStatus() == 0;
}

bool HasTool(const char* inName)
{
    std::string out;
    // "command -v" is built into the shell, so it has to run through sh. It fails or prints
    // nothing when the tool is not there.
    return RunTool("sh", {"-c", std::string("command -v ") + inName}, "", out) && !out.empty();
}

// The text unrtf reads from an RTF file, without its banner lines.
std::string UnrtfText(const std::string& inRTF)
{
    std::string path = (std::filesystem::temp_directory_path() / "styledtextXXXXXX").string();
    // mkstemp overwrites the six X with a unique ending, so it needs the string's own writable
    // buffer; afterwards path holds the real name that unrtf is given.
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, inRTF.data(), inRTF.size()), ssize_t(inRTF.size()));
    // The file is closed before unrtf opens it and deleted only after unrtf has ended.
    close(fd);
    std::string out;
    EXPECT_TRUE(RunTool("unrtf", {"--text", path}, "", out));
    unlink(path.c_str());
    std::string text;
    size_t start = 0;
    bool body = false;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line without a line end runs to the end of the output; start then passes the size
        // and the loop stops.
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        if (!body) {
            // Everything up to and including the first line that starts with five dashes is the
            // banner. If no such line comes, the result is empty.
            body = line.rfind("-----", 0) == 0;
            continue;
        }
        // The line end goes between lines and not after each, so empty lines before the first text
        // vanish while later ones are kept.
        if (!text.empty())
            text += '\n';
        text += line;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}   // namespace

TEST(StyledText, SpanTextKeepsTheNineAttributesAndBothReferenceKinds)
{
    const char* span =
        "<span style=\"font-family:'DejaVu Sans';font-size:12pt\">A <span style=\"font-weight:bold\">b</span>"
        "<span style=\"font-style:italic;text-decoration:underline line-through\">i</span>"
        "<span style=\"color:#FF0000;background-color:#00FF00;text-align:center\">c</span> &lt;&amp;&gt;<br/>"
        "<span 8Z-ref-kind=\"1\" 8Z-ref-src=\"http://x.org/?a=1&amp;b=2\">site</span>"
        "<span 8Z-ref-kind=\"0\" 8Z-ref-src=\"Current date\"> </span></span>";
    VStyledText text = Parse(span);
    // Entities become their characters, the break becomes "\r", and the expression counts as the
    // one blank it shows. The offsets used below follow: b, i and c at 2, 3 and 4, "site" at 10 to
    // 13, the blank at 14.
    EXPECT_EQ(StyledStr(text.GetText()), "A bic <&>\rsite ");
    uint32_t mixed = 0;
    VTextStyle b = text.GetStyle(2, 3, mixed);
    EXPECT_TRUE(b.Has(VTextStyle::kBold) && b.fBold);
    // Font and size are set on the outer span only, so the inner one inherits them.
    EXPECT_EQ(StyledStr(b.fFont), "DejaVu Sans");
    EXPECT_EQ(b.fSize, 12);
    VTextStyle i = text.GetStyle(3, 4, mixed);
    EXPECT_TRUE(i.fItalic && i.fUnderline && i.fStrike);
    // The bold span is closed before this one opens; bold is therefore not set to false here but
    // not set at all.
    EXPECT_FALSE(i.Has(VTextStyle::kBold));
    VTextStyle c = text.GetStyle(4, 5, mixed);
    // The mask drops the top byte, so only red, green and blue are compared.
    EXPECT_EQ(c.fColor & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(c.fBackColor & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c.fAlign, VTextStyle::kAlignCenter);
    // An end of -1 means the end of the text.
    const auto refs = text.GetRefs(0, -1);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].fKind, 1);
    EXPECT_EQ(StyledStr(refs[0].fSource), "http://x.org/?a=1&b=2");
    EXPECT_EQ(StyledStr(refs[0].fShown), "site");
    EXPECT_EQ(refs[1].fKind, 0);
    EXPECT_EQ(refs[1].fStart, 14);

    // Written and read again, the text, styles and references are the same.
    const VString written = text.ToSpan();
    // What the whole text shares, font and size, is written once on the outer span. rfind with
    // position 0 tests the start only.
    EXPECT_EQ(StyledStr(written).rfind("<span style=\"font-family:'DejaVu Sans';font-size:12pt\">", 0), 0u)
        << StyledStr(written);
    VStyledText again = Parse(StyledStr(written).c_str());
    // Writing the parsed text again has to give the same string, so repeated saving does not
    // change it.
    EXPECT_EQ(StyledStr(again.ToSpan()), StyledStr(written));
    EXPECT_EQ(StyledStr(again.GetText()), StyledStr(text.GetText()));
    ASSERT_EQ(again.GetRefs(0, -1).size(), 2u);
    EXPECT_EQ(StyledStr(again.GetRefs(0, -1)[0].fSource), "http://x.org/?a=1&b=2");
}

// The style extension in span text: decoration styles and colours, the
// vertical position, the transform and the shadow, each read back; values
// that do not read are dropped.
TEST(StyledText, SpanTextKeepsTheStyleExtension)
{
    VStyledText text(VString("abcdef"));
    VTextStyle ext;
    // fSet names the fields that count; a field filled in below without its bit here would be
    // ignored.
    ext.fSet = VTextStyle::kUnderlineStyle | VTextStyle::kUnderlineColor | VTextStyle::kStrikeStyle |
               VTextStyle::kStrikeColor | VTextStyle::kVerticalPosition | VTextStyle::kTransform | VTextStyle::kShadow;
    ext.fUnderlineStyle = VTextStyle::kDecorationDashed;
    ext.fUnderlineColor = 0x80FF0000;
    ext.fStrikeStyle = VTextStyle::kDecorationWord;
    // Zero is a real colour value here. Its bit is set, and the check after reading back makes
    // sure that it is not taken for no colour.
    ext.fStrikeColor = 0;
    ext.fVerticalPosition = VTextStyle::kPositionSubscript;
    ext.fTransform = VTextStyle::kTransformSmallUppercase;
    ext.fShadowColor = 0xFF112233;
    ext.fShadowOffset = -1.5;
    // The range ends before its second offset: 1 to 3 is "bc", and 4 to 5 below is "e".
    text.ApplyStyle(1, 3, ext);
    VTextStyle super;
    super.fSet = VTextStyle::kVerticalPosition;
    super.fVerticalPosition = VTextStyle::kPositionSuperscript;
    text.ApplyStyle(4, 5, super);
    VStyledText again = Parse(StyledStr(text.ToSpan()).c_str());
    uint32_t mixed = 0;
    const VTextStyle read = again.GetStyle(1, 3, mixed);
    EXPECT_EQ(mixed, 0u);
    // The whole styles are compared as well, so a field without a check of its own cannot get lost
    // unnoticed.
    EXPECT_EQ(read, text.GetStyle(1, 3, mixed));
    EXPECT_EQ(read.fUnderlineStyle, VTextStyle::kDecorationDashed);
    EXPECT_EQ(read.fUnderlineColor, 0x80FF0000u);
    EXPECT_EQ(read.fStrikeStyle, VTextStyle::kDecorationWord);
    EXPECT_TRUE(read.Has(VTextStyle::kStrikeColor));
    EXPECT_EQ(read.fVerticalPosition, VTextStyle::kPositionSubscript);
    EXPECT_EQ(read.fTransform, VTextStyle::kTransformSmallUppercase);
    EXPECT_EQ(read.fShadowColor, 0xFF112233u);
    EXPECT_EQ(read.fShadowOffset, -1.5);
    EXPECT_EQ(again.GetStyle(4, 5, mixed).fVerticalPosition, VTextStyle::kPositionSuperscript);
    EXPECT_FALSE(again.GetStyle(0, 1, mixed).Has(VTextStyle::kVerticalPosition));
    // Mixed over the range, the bits say so.
    (void)again.GetStyle(0, 3, mixed);
    // The range 0 to 3 holds "a" without a shadow and "bc" with one, so the shadow is reported as
    // mixed.
    EXPECT_NE(mixed & VTextStyle::kShadow, 0u);
    // RTF carries the position and the underline's style where it has one.
    VTextStyle dotted;
    dotted.fSet = VTextStyle::kUnderline | VTextStyle::kUnderlineStyle;
    dotted.fUnderline = true;
    dotted.fUnderlineStyle = VTextStyle::kDecorationDotted;
    // The dotted underline goes on "a", which has no other style, so the RTF check is not
    // disturbed by the dashed style on "bc".
    text.ApplyStyle(0, 1, dotted);
    VStyledText fromRTF;
    ASSERT_TRUE(VStyledText::ParseRTF(text.ToRTF(), fromRTF));
    EXPECT_EQ(fromRTF.GetStyle(0, 1, mixed).fUnderlineStyle, VTextStyle::kDecorationDotted);
    EXPECT_TRUE(fromRTF.GetStyle(0, 1, mixed).fUnderline);
    EXPECT_EQ(fromRTF.GetStyle(1, 3, mixed).fVerticalPosition, VTextStyle::kPositionSubscript);
    EXPECT_EQ(fromRTF.GetStyle(4, 5, mixed).fVerticalPosition, VTextStyle::kPositionSuperscript);
    // The "f" follows the superscript directly; the position must end with its run and not leak
    // into the text after it.
    EXPECT_FALSE(fromRTF.GetStyle(5, 6, mixed).Has(VTextStyle::kVerticalPosition));
    VStyledText bad = Parse("<span style=\"-8z-underline-style:9;-8z-underline-color:red;vertical-align:top;"
                            "text-transform:wavy;text-shadow:#FF000000 3;font-size:10pt\">x</span>");
    const VTextStyle dropped = bad.GetStyle(0, 1, mixed);
    // Only the font size is left. Each of the five other declarations has a value that does not
    // read, and dropping them neither fails the parse nor stops the good one behind them.
    EXPECT_EQ(dropped.fSet, uint32_t(VTextStyle::kSize));
}

TEST(StyledText, PlainTextIsTakenAsItStandsAndBadSpanTextDoesNotParse)
{
    VStyledText text;
    // Without span markup the text is taken literally, so the "<" and "&" that would be errors
    // inside a span are plain characters. They are escaped once the text is written as a span.
    ASSERT_TRUE(VStyledText::ParseSpan(VString("a < b & c"), text));
    EXPECT_EQ(StyledStr(text.GetText()), "a < b & c");
    EXPECT_EQ(StyledStr(text.ToSpan()), "<span>a &lt; b &amp; c</span>");
    // In order: a span left open, one closed twice, an element other than span or br, an attribute
    // without quotes, an unknown reference kind, and a tag cut off at the end.
    for (const char* bad : {"<span>open", "<span>a</span></span>", "<span><b>x</b></span>", "<span style=x>y</span>",
                            "<span 8Z-ref-kind=\"9\">r</span>", "<br/><span"}) {
        VStyledText out(VString("kept"));
        EXPECT_FALSE(VStyledText::ParseSpan(VString(bad), out)) << bad;
    }
}

TEST(StyledText, RangesReplaceStyleAndReadBack)
{
    VStyledText text = Parse("<span>Hello <span style=\"font-weight:bold\">big</span> world</span>");
    uint32_t mixed = 0;
    // Half bold: the bold flag is not uniform, the others are.
    (void)text.GetStyle(4, 8, mixed);
    // The range 4 to 8 is "o bi", half plain and half bold. The returned bits name just the
    // attribute that differs.
    EXPECT_EQ(mixed, uint32_t(VTextStyle::kBold));
    // Plain text takes the style of the character before.
    text.ReplacePlain(9, 9, VString("ger"));
    // Offset 9 is right behind the "g" of "big", so the inserted "ger" becomes bold with it.
    EXPECT_EQ(StyledStr(text.GetText()), "Hello bigger world");
    EXPECT_TRUE(text.GetStyle(9, 12, mixed).fBold);
    EXPECT_EQ(mixed, 0u);
    VTextStyle italic;
    italic.fItalic = true;
    italic.fSet = VTextStyle::kItalic;
    text.ApplyStyle(0, 5, italic);
    // The end is not included: 0 to 5 is exactly "Hello", and the slice carries its style along.
    EXPECT_EQ(StyledStr(text.Slice(0, 5).ToSpan()), "<span><span style=\"font-style:italic\">Hello</span></span>");
    EXPECT_EQ(StyledStr(text.Slice(6, -1).GetText()), "bigger world");
    // A range that cuts a reference takes all of it.
    text.ReplaceByRef(13, 13, kSpanTextRef_URL, VString("http://a.b"), VString("link"));
    // The link stands at 13 to 16, in front of "world". Asking for its second character alone
    // gives all four.
    EXPECT_EQ(StyledStr(text.Slice(14, 15).GetText()), "link");
    // The range 15 to 19 starts inside the link and is widened back to 13. That removes "link" and
    // "wo", and the "!" stands in front of "rld".
    text.Replace(15, 19, VStyledText(VString("!")));
    EXPECT_EQ(StyledStr(text.GetText()), "Hello bigger !rld");
}

TEST(StyledText, PlainTextShowsReferencesByOption)
{
    VStyledText text = Parse("<span>d=<span 8Z-ref-kind=\"0\" 8Z-ref-src=\"1+1\"> </span>; "
                             "<span 8Z-ref-kind=\"1\" 8Z-ref-src=\"http://a.b\">A</span></span>");
    // The evaluator knows one expression and returns false for others, which tells the caller that
    // there is no value.
    VRefEvaluator evaluate = [](const VString& inSource, VString& outValue) {
        if (!inSource.EqualToString(VString("1+1"), true))
            return false;
        outValue = "2";
        return true;
    };
    // Without options a reference shows its stored text: the blank for the expression and "A" for
    // the link.
    EXPECT_EQ(StyledStr(text.GetPlainText()), "d= ; A");
    EXPECT_EQ(StyledStr(text.GetPlainText(kSpanRefs_AllValues, &evaluate)), "d=2; A");
    // With this option both references show their source, and the evaluator is not needed.
    EXPECT_EQ(StyledStr(text.GetPlainText(0x0A)), "d=1+1; http://a.b");
    // Unlike the calls above, this changes the text itself: the value "2" takes the place of the
    // blank, while the expression stays a reference.
    EXPECT_TRUE(text.ComputeExpressions(0, -1, evaluate));
    EXPECT_EQ(StyledStr(text.GetText()), "d=2; A");
    // Freezing turns the expression into plain text with the value it shows. No evaluator is
    // passed, so the computing has to come first. The link is no expression and remains as the one
    // reference.
    EXPECT_TRUE(text.FreezeExpressions(0, -1, nullptr));
    EXPECT_EQ(text.GetRefs(0, -1).size(), 1u);
    EXPECT_EQ(StyledStr(text.ToSpan()), "<span>d=2; <span 8Z-ref-kind=\"1\" 8Z-ref-src=\"http://a.b\">A</span></span>");
}

TEST(StyledText, RTFWrittenIsReadByUnrtfAndByUs)
{
    // Where the tool is missing the test is skipped and not failed.
    if (!HasTool("unrtf"))
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh installs it)";
    VStyledText text = Parse("<span style=\"font-family:'DejaVu Serif';font-size:14pt\">First {line} \\ "
                             "<span style=\"font-weight:bold;color:#0000FF\">bold</span><br/>Second "
                             "<span style=\"text-decoration:underline;background-color:#FFFF00\">under</span>"
                             "</span>");
    const VString rtf = text.ToRTF();
    ASSERT_TRUE(VStyledText::IsRTF(rtf));
    // Braces and backslashes are RTF's own syntax, so they come through an independent reader only
    // if the writer escapes them.
    EXPECT_EQ(UnrtfText(StyledStr(rtf)), "First {line} \\ bold\nSecond under");
    VStyledText back;
    ASSERT_TRUE(VStyledText::ParseRTF(rtf, back));
    EXPECT_EQ(StyledStr(back.GetText()), StyledStr(text.GetText()));
    uint32_t mixed = 0;
    // The offsets count the parsed text, where the escaped backslash is one character: "bold" is
    // 15 to 18, the break 19 and "under" 27 to 31.
    const VTextStyle bold = back.GetStyle(15, 19, mixed);
    EXPECT_TRUE(bold.fBold);
    EXPECT_EQ(bold.fColor & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(StyledStr(bold.fFont), "DejaVu Serif");
    EXPECT_EQ(bold.fSize, 14);
    const VTextStyle under = back.GetStyle(27, 32, mixed);
    EXPECT_TRUE(under.fUnderline);
    // Text that is not bold may come back with the flag unset or set to false; both are accepted.
    EXPECT_FALSE(under.Has(VTextStyle::kBold) && under.fBold);
    EXPECT_EQ(under.fBackColor & 0xFFFFFF, 0xFFFF00u);
    // Characters outside ASCII travel as \u escapes.
    VStyledText accents(VString(u"caf\u00e9 \u20ac"));
    VStyledText accentsBack;
    ASSERT_TRUE(VStyledText::ParseRTF(accents.ToRTF(), accentsBack));
    EXPECT_EQ(StyledStr(accentsBack.GetText()), StyledStr(accents.GetText()));
}

TEST(StyledText, RTFFromPandocKeepsTextAndStyles)
{
    if (!HasTool("pandoc"))
        GTEST_SKIP() << "pandoc is not installed (scripts/install-deps.sh installs it)";
    std::string rtf;
    // With -s pandoc writes a complete RTF document with its header; without it only a fragment
    // would come, which does not start as RTF does.
    ASSERT_TRUE(RunTool("pandoc", {"-f", "html", "-t", "rtf", "-s"},
                        "<p>Hello <b>bold</b> and <i>it</i> caf\xc3\xa9</p><p>Second <u>u</u> {b}</p>", rtf));
    VStyledText text;
    ASSERT_TRUE(VStyledText::ParseRTF(VString(rtf.c_str()), text));
    // The "\r" stands between the two paragraphs, and none follows the last one.
    EXPECT_EQ(StyledStr(text.GetText()), "Hello bold and it caf\xc3\xa9\rSecond u {b}");
    uint32_t mixed = 0;
    EXPECT_TRUE(text.GetStyle(6, 10, mixed).fBold);
    EXPECT_TRUE(text.GetStyle(15, 17, mixed).fItalic);
    // Offsets count characters and not UTF-8 bytes: "é" is one, so the break is at 22 and the
    // underlined "u" at 30.
    EXPECT_TRUE(text.GetStyle(30, 31, mixed).fUnderline);
    // The HTML names no font; this one comes from the font table in pandoc's header.
    EXPECT_EQ(StyledStr(text.GetStyle(0, 1, mixed).fFont), "Helvetica");
    (void)text.GetStyle(0, 10, mixed);
    // Over "Hello bold" only the weight differs; font and size are the same throughout and are not
    // reported.
    EXPECT_EQ(mixed, uint32_t(VTextStyle::kBold));
    // Not RTF, or groups that do not balance: no text.
    VStyledText out;
    // Two groups are opened and one is closed.
    EXPECT_FALSE(VStyledText::ParseRTF(VString("{\\rtf1 {\\b open}"), out));
    EXPECT_FALSE(VStyledText::ParseRTF(VString("plain"), out));
}
