// The styled-text commands on styled documents: the fifteen commands on an
// area named by its object name or by its variable, on a document object
// and on a range object, with OK after each; a target of another kind left
// to the text commands; and a document made by a method, saved as ".dcx"
// and opened again with its text, styles, attributes and references.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const char* kEntriesForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100}
}}]})";

class WriteStyledTextEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        Bind("vDoc", fIntf.Get());
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(0, 0, kWriteRange_Text), false);
        Bind("vRange", range.Get());
    }
    void Bind(const char* inName, IWriteIntf* inIntf) { ASSERT_TRUE(writetest::BindDocument(h, inName, inIntf)); }
    void OpenForm()
    {
        fContext = writetest::OpenForm(h, kEntriesForm, fForm);
        ASSERT_TRUE(fContext);
    }
    VFormObject_Write* Area()
    {
        return fContext ? dynamic_cast<VFormObject_Write*>(fContext->FindObjectByName(VString("a"))) : nullptr;
    }
    int Run(const std::string& inText)
    {
        if (!fContext)
            return h.Run(inText);
        fContext->PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext->PopFormEvent();
        return error;
    }
    std::string Shown() const
    {
        std::string text = fDoc->GetPlainText(0, -1).ToStdString();
        for (char& c : text)
            if (c == '\r')
                c = '|';
        return text;
    }

    interp_test::Harness h;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<VFormContext_runtime> fContext;
};

}   // namespace

// Each command on each kind of target: the area by name and by variable in
// a form, the document object and a range object outside one.
TEST_F(WriteStyledTextEntries, TheFifteenCommandsWorkOnEveryKindOfTarget)
{
    struct Target {
        const char* fText;
        bool fInForm;
    };
    const Target targets[] = {{"*;\"a\"", true}, {"vDoc", true}, {"vDoc", false}, {"vRange", false}};
    for (const Target& target : targets) {
        SCOPED_TRACE(std::string(target.fText) + (target.fInForm ? " in the form" : " alone"));
        fContext.reset();
        fDoc->ReplaceText(0, fDoc->GetLength(), VString());
        if (target.fInForm) {
            OpenForm();
            ASSERT_NE(Area(), nullptr);
        }
        const std::string t = target.fText;
        // Each line records OK; the text of a step comes after its number.
        const std::string script = "vOKs:=\"\"\n"
                                   "Styled text set plain text(" +
                                   t +
                                   ";\"Hello world\")\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vPlain:=Styled text extract plain text(" +
                                   t +
                                   ")\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text set styled text attributes(" +
                                   t +
                                   ";1;6;1;1;6;14)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text get styled text attributes(" +
                                   t +
                                   ";1;6;1;vBold;6;vSize;2;vItalic)\n"
                                   "vOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text get styled text attributes(" +
                                   t +
                                   ";1;8;1;vMixed)\n"
                                   "Styled text insert url(" +
                                   t +
                                   ";\"site\";\"https://example.org/a b\";7;12)\n"
                                   "vOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text insert expression(" +
                                   t +
                                   ";\"1+2\";0)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vLabel:=\"\"\nvURL:=\"\"\nStyled text get url(" +
                                   t +
                                   ";vLabel;vURL;1;0)\n"
                                   "vOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vFirst:=0\nvSecond:=0\nvType:=Styled text get content type(" +
                                   t +
                                   ";5;11;vFirst;vSecond)\n"
                                   "vOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vExpression:=Styled text get expression(" +
                                   t +
                                   ";1;0)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text compute expressions(" +
                                   t +
                                   ";1;0)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vValues:=Styled text extract plain text(" +
                                   t +
                                   ";1)\n"
                                   "vStyled:=Styled text get styled text(" +
                                   t +
                                   ";1;6)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text freeze expressions(" +
                                   t +
                                   ";1;0)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text set options(" +
                                   t +
                                   ";1;1)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vOption:=-1\nStyled text get options(" +
                                   t +
                                   ";1;vOption)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "Styled text set styled text(" +
                                   t +
                                   ";vStyled;1;1)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vEmpty:=Styled text get styled text(" +
                                   t +
                                   ";3;3)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n"
                                   "vUnknown:=Styled text get options(" +
                                   t + ";2;vOption)\nvOKs:=vOKs+Value to text(Text or value to real(OK))\n";
        ASSERT_EQ(Run(script), 0);
        // An area has the option and a view; a document object has neither,
        // so reading the option fails there.
        const bool view = target.fInForm;
        EXPECT_EQ(h.Text("vOKs"), std::string("1111111111111") + (view ? "1" : "0") + "100");
        EXPECT_EQ(h.Text("vPlain"), "Hello world\r");
        EXPECT_EQ(h.Real("vBold"), 1);
        EXPECT_EQ(h.Real("vItalic"), 2) << "a face the text does not set reads 2";
        EXPECT_EQ(h.Real("vSize"), 14);
        EXPECT_EQ(h.Real("vMixed"), 2);
        EXPECT_EQ(h.Text("vLabel"), "site");
        EXPECT_EQ(h.Text("vURL"), "https://example.org/a%20b");
        // Plain text, then the link: mixed, from the start to where the
        // bold "Hello" ends, the first run of one style.
        EXPECT_EQ(h.Real("vType"), 3);
        EXPECT_EQ(h.Real("vFirst"), 5);
        EXPECT_EQ(h.Real("vSecond"), 6);
        EXPECT_EQ(h.Text("vExpression"), "1+2");
        EXPECT_EQ(h.Text("vValues"), "Hello site3\r");
        if (view) {
            EXPECT_EQ(h.Real("vOption"), 1);
        }
        // The styled text of "Hello" inserted at the start, the frozen
        // value plain.
        EXPECT_EQ(Shown(), "HelloHello site3|");
        EXPECT_TRUE(fDoc->GetRefs(0, -1).size() == 1u) << "only the link is left a reference";
        uint32_t mixed = 0;
        EXPECT_TRUE(fDoc->GetParagraphAt(0).fParagraph->GetText().GetStyle(0, 5, mixed).fBold);
    }
}

// Refusals: a range out of order, a URL that stays unsafe, an expression
// that does not tokenize, an option without its value: OK 0 and nothing
// changes.
TEST_F(WriteStyledTextEntries, RefusedCallsSetOKToZeroAndChangeNothing)
{
    fDoc->ReplaceText(0, fDoc->GetLength(), VString("Hello world"));
    const char* calls[] = {
        "Styled text set plain text(vDoc;\"x\";6;2)",
        "Styled text set styled text attributes(vDoc;6;2;1;1)",
        "Styled text insert url(vDoc;\"bad\";\"http://x/%zz\";1;2)",
        "Styled text insert url(vDoc;\"none\";\"\";1;2)",
        "Styled text set options(vDoc;2;1)",
        "vS:=Styled text get styled text(vDoc;5;5)",
        "vE:=Styled text get expression(vDoc;1;0)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        ASSERT_EQ(h.Run(std::string(call) + "\nvOK:=Text or value to real(OK)"), 0);
        EXPECT_EQ(h.Real("vOK"), 0);
        EXPECT_EQ(Shown(), "Hello world|");
    }
    // An expression that calls a command the formula filter refuses is not
    // inserted (the filter applies once an application database is open).
    int refused = 0;
    {
        writetest::StFormulaFilterOn filter(h);
        refused = h.Run("Styled text insert expression(vDoc;\"Current machine\";1;1)\nvOK:=Text or value to real(OK)");
    }
    ASSERT_EQ(refused, 0);
    EXPECT_EQ(h.Real("vOK"), 0);
    EXPECT_EQ(Shown(), "Hello world|");
    // Attribute pairs that apply nothing still succeed.
    ASSERT_EQ(h.Run("Styled text set styled text attributes(vDoc;1;3;9;1;5;\"No such font 8Z\")\nvOK:=Text or value to "
                    "real(OK)"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    // An insertion point right after a paragraph end reads the next
    // character's attributes.
    fDoc->ReplaceText(0, fDoc->GetLength(), VString("ab\rcd"));
    VTextStyle bold;
    bold.fSet = VTextStyle::kBold;
    bold.fBold = true;
    fDoc->ApplyStyle(3, 5, bold);
    fDoc->ApplyStyle(0, 2, bold);
    VTextStyle plain;
    plain.fSet = VTextStyle::kBold;
    fDoc->ApplyStyle(1, 2, plain);
    ASSERT_EQ(h.Run("Styled text get styled text attributes(vDoc;4;4;1;vAfterReturn)\n"
                    "Styled text get styled text attributes(vDoc;3;3;1;vBeforeReturn)"),
              0);
    EXPECT_EQ(h.Real("vAfterReturn"), 1);
    EXPECT_EQ(h.Real("vBeforeReturn"), 0);
}

// Targets that are not styled documents are the text commands' own.
TEST_F(WriteStyledTextEntries, OtherTargetsAreLeftToTheTextCommands)
{
    ASSERT_EQ(h.Run("vText:=\"abc\"\nStyled text set plain text(vText;\"X\";2;3)\nvOK:=Text or value to real(OK)\n"
                    "vPlain:=Styled text extract plain text(vText)"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Text("vPlain"), "aXc");
    OpenForm();
    ASSERT_EQ(Run("vText:=\"abc\"\nStyled text set plain text(vText;\"Y\";1;2)\nvPlain:=Styled text extract plain "
                  "text(vText)"),
              0);
    EXPECT_EQ(h.Text("vPlain"), "Ybc");
    EXPECT_EQ(Shown(), "|");
}

// A face reads 1 or 0 where the text sets it, 2 where it is mixed and
// where the text does not set it at all.
TEST_F(WriteStyledTextEntries, FacesReadTwoWhereTheTextDoesNotSetThem)
{
    ASSERT_EQ(h.Run("Styled text set plain text(vDoc;\"Hello world\")\n"
                    "Styled text set styled text attributes(vDoc;1;6;2;0;3;1)\n"
                    "Styled text get styled text attributes(vDoc;1;6;1;vBold;2;vItalic;3;vStrike)\n"
                    "Styled text get styled text attributes(vDoc;1;9;3;vMixed)"),
              0);
    EXPECT_EQ(h.Real("vBold"), 2);
    EXPECT_EQ(h.Real("vItalic"), 0);
    EXPECT_EQ(h.Real("vStrike"), 1);
    EXPECT_EQ(h.Real("vMixed"), 2);
}

// A method makes a document, writes text, a link and an expression into
// it, saves it as ".dcx" and opens it again: the same plain text, styled
// text, attributes and references.
TEST_F(WriteStyledTextEntries, AMethodsDocumentComesBackFromItsFile)
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") / "write-entries-roundtrip";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "note.dcx").string();
    ASSERT_EQ(h.Run("vNew:=Document area new\n"
                    "Styled text set plain text(vNew;\"Dear reader, see \")\n"
                    "Styled text set styled text attributes(vNew;1;5;1;1;7;0x336699)\n"
                    "Styled text insert url(vNew;\"our site\";\"https://example.org/\";18)\n"
                    "Styled text insert expression(vNew;\"2*21\";0)\n"
                    "Document area save(vNew;\"" +
                    path +
                    "\")\n"
                    "vPlain:=Styled text extract plain text(vNew)\nvStyled:=Styled text get styled text(vNew)\n"
                    "Styled text get styled text attributes(vNew;1;5;1;vBold;7;vColor)\n"
                    "vBack:=Document area open(\"" +
                    path +
                    "\")\n"
                    "vPlain2:=Styled text extract plain text(vBack)\nvStyled2:=Styled text get styled text(vBack)\n"
                    "Styled text get styled text attributes(vBack;1;5;1;vBold2;7;vColor2)\n"
                    "vLabel:=\"\"\nvURL:=\"\"\nStyled text get url(vBack;vLabel;vURL;1;0)\n"
                    "vExpression:=Styled text get expression(vBack;1;0)\n"
                    "vValues:=Styled text extract plain text(vBack;1)"),
              0);
    EXPECT_EQ(h.Text("vPlain2"), h.Text("vPlain"));
    EXPECT_EQ(h.Text("vStyled2"), h.Text("vStyled"));
    EXPECT_EQ(h.Real("vBold2"), 1);
    EXPECT_EQ(h.Real("vColor2"), double(0x336699));
    EXPECT_EQ(h.Real("vColor"), h.Real("vColor2"));
    EXPECT_EQ(h.Text("vLabel"), "our site");
    EXPECT_EQ(h.Text("vURL"), "https://example.org/");
    EXPECT_EQ(h.Text("vExpression"), "2*21");
    EXPECT_EQ(h.Text("vValues"), "Dear reader, see our site42\r");
    fs::remove_all(folder);
}

// The values of page expressions outside the area: each takes the page its
// paragraph is laid out on, and the count of pages.
TEST_F(WriteStyledTextEntries, PageExpressionsTakeTheirParagraphsPage)
{
    fDoc->ReplaceText(0, fDoc->GetLength(), VString("Page  of \rPage  of "));
    ASSERT_TRUE(fDoc->BreakBeforeAt(10, VDocParagraph::kBreakBefore_Page));
    // From the end back, so that the positions stay.
    fDoc->ReplaceByRef(19, 19, kSpanTextRef_Expression, VString("$dc_pageCount"), VString("?"));
    fDoc->ReplaceByRef(15, 15, kSpanTextRef_Expression, VString("$dc_pageNumber"), VString("?"));
    fDoc->ReplaceByRef(9, 9, kSpanTextRef_Expression, VString("$dc_pageCount"), VString("?"));
    fDoc->ReplaceByRef(5, 5, kSpanTextRef_Expression, VString("$dc_pageNumber"), VString("?"));
    ASSERT_EQ(h.Run("vValues:=Styled text extract plain text(vDoc;1)\nvSources:=Styled text extract plain text(vDoc)"),
              0);
    EXPECT_EQ(h.Text("vValues"), "Page 1 of 2\rPage 2 of 2\r");
    // The document itself still shows what it showed.
    EXPECT_EQ(Shown(), "Page ? of ?|Page ? of ?|");
}
