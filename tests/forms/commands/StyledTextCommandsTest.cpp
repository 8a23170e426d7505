// The styled-text commands run as method text: on text variables (written
// back as span text), and on two multi-style objects of a running form
// bound to one variable (the text changes once and both are refreshed;
// an object that stores RTF gets RTF back).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONImporter.h"
#include "platform/text/VStyledText.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {

const char* kStyledTextCommandsForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "st1":{"type":"input","styledText":true,"dataSource":"vShared","left":10,"top":10,"width":200,"height":60},
 "st2":{"type":"input","styledText":true,"dataSource":"vShared","left":10,"top":100,"width":200,"height":60},
 "plain":{"type":"input","dataSource":"vOther","left":10,"top":200,"width":200,"height":20}
}}]})";

class StyledTextCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("vShared:=\"\"\nvOther:=\"\"\nvT:=\"\""), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kStyledTextCommandsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Styled"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fContext.Synchronize();
        fSt1 = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(fContext.FindObjectByName(VString("st1")));
        fSt2 = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(fContext.FindObjectByName(VString("st2")));
        ASSERT_NE(fSt1, nullptr);
        ASSERT_NE(fSt2, nullptr);
        fSt1->ResetDirty(true);
        fSt2->ResetDirty(true);
    }
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
    }
    double OK() { return h.Real("OK"); }
    std::string PlainOf(const std::string& inName)
    {
        VStyledText text;
        EXPECT_TRUE(VDocHTMLParserSerializer::ParseText(VString(h.Text(inName).c_str()), text));
        return text.GetText().ToStdString();
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormObject_TextEdit_MultiStyle* fSt1 = nullptr;
    VFormObject_TextEdit_MultiStyle* fSt2 = nullptr;
};

}   // namespace

// Setters without a range take the whole text, with a start only an
// insertion point; the styled getter reads from its start to the end, and
// refuses an empty range that the setters accept.
TEST_F(StyledTextCommands, RangesAndDefaultsOnAVariable)
{
    ASSERT_EQ(h.Run("Styled text set styled text(vT;\"<span>Hello <span style=\\\"font-weight:bold\\\">big</span>"
                    " world</span>\")\nvOK1:=OK\n"
                    "Styled text set plain text(vT;\"XY\";3)\nvOK2:=OK\n"
                    "vTail:=Styled text get styled text(vT;9)\n"
                    "vEmpty:=Styled text get styled text(vT;3;3)\nvOK3:=OK\n"
                    "Styled text set plain text(vT;\"\";3;3)\nvOK4:=OK\n"
                    "vPlain:=Styled text extract plain text(vT)"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Text("vPlain"), "HeXYllo big world");
    EXPECT_EQ(h.Text("vTail"), "<span><span style=\"font-weight:bold\">big</span> world</span>");
    EXPECT_EQ(h.Text("vEmpty"), "");
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Real("vOK4"), 1);
    // A range whose end lies before its start is refused without an error.
    ASSERT_EQ(h.Run("Styled text set plain text(vT;\"Z\";5;2)"), 0);
    EXPECT_EQ(OK(), 0);
    EXPECT_EQ(h.Text("vPlain"), "HeXYllo big world");
}

// Half bold reads 2; a font that does not exist is dropped while the
// other attributes of the call apply; an unknown code is passed over.
TEST_F(StyledTextCommands, AttributesAreSetAndRead)
{
    ASSERT_EQ(h.Run("vT:=\"Hello world\"\n"
                    "Styled text set styled text attributes(vT;1;6;1;1;9;77;5;\"No Such Font Family\";2;1;7;16711680)\n"
                    "vOKSet:=OK\n"
                    "vB:=-1\nvI:=-1\nvF:=\"x\"\nvC:=-1\nvBack:=-1\nvS:=-5\n"
                    "Styled text get styled text attributes(vT;3;9;1;vB;2;vI;5;vF;7;vC;8;vBack;6;vS)\n"
                    "vB2:=-1\nvC2:=-1\nStyled text get styled text attributes(vT;1;4;1;vB2;7;vC2)\n"
                    "Styled text set styled text attributes(vT;1;3;5;\"DejaVu Serif\";8;\"#00FF00\")\n"
                    "vF2:=\"\"\nvBack2:=0\nStyled text get styled text attributes(vT;1;3;5;vF2;8;vBack2)"),
              0);
    EXPECT_EQ(h.Real("vOKSet"), 1);
    EXPECT_EQ(h.Real("vB"), 2);
    EXPECT_EQ(h.Real("vI"), 2);
    EXPECT_EQ(h.Text("vF"), "");
    EXPECT_EQ(h.Real("vC"), 0);   // not uniform: black
    EXPECT_EQ(h.Real("vBack"), 0xFFFFFF);
    EXPECT_EQ(h.Real("vB2"), 1);
    EXPECT_EQ(h.Real("vC2"), 0xFF0000);
    EXPECT_EQ(h.Text("vF2"), "DejaVu Serif");
    EXPECT_EQ(h.Real("vBack2"), 0x00FF00);
    EXPECT_EQ(h.Text("vT").find("No Such"), std::string::npos);
}

// Span text or RTF that does not parse, and highlight-relative positions
// on a variable, change nothing.
TEST_F(StyledTextCommands, BadInputLeavesTheTextUnchanged)
{
    ASSERT_EQ(h.Run("vT:=\"<span>kept</span>\"\n"
                    "Styled text set styled text(vT;\"<span>open\")\nvOK1:=OK\n"
                    "Styled text set styled text(vT;\"{\\\\rtf1 {\\\\b unbalanced}\")\nvOK2:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 0);
    EXPECT_EQ(h.Real("vOK2"), 0);
    EXPECT_EQ(h.Text("vT"), "<span>kept</span>");
    ASSERT_EQ(h.Run("vOther:=\"{\\\\rtf1 {\\\\b x}\"\nStyled text set plain text(vOther;\"y\")\nvOK3:=OK"), 0);
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Run("Styled text set plain text(vT;\"z\";-1000;-1001)"), 59);
    EXPECT_EQ(h.Text("vT"), "<span>kept</span>");
    // Options other than 1, and plain-text options with both bits of a
    // group, set OK 0 and apply nothing.
    ASSERT_EQ(RunInForm("Styled text set options(*;\"st1\";1;1;2;1)\nvOK4:=OK\n"
                        "vP:=Styled text extract plain text(vT;3)\nvOK5:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK4"), 0);
    // The view the object has from its page's opening shows its references
    // as before.
    ASSERT_NE(fSt1->GetVFrameTextEdit(), nullptr);
    EXPECT_EQ(fSt1->GetVFrameTextEdit()->ShowRefs(), VStyledTextEditView().ShowRefs());
    EXPECT_EQ(h.Real("vOK5"), 0);
    EXPECT_EQ(h.Text("vP"), "");
}

// Two objects bound to one variable: the text changes once and both are
// refreshed. A stored RTF text is read as span text; an object that stores
// RTF writes RTF back, a variable span text.
TEST_F(StyledTextCommands, ObjectsShareOneChangeAndKeepTheirStorageFormat)
{
    ASSERT_EQ(RunInForm("vShared:=\"<span>ab</span>\"\nStyled text set plain text(vShared;\"X\";2)"), 0);
    EXPECT_EQ(OK(), 1);
    EXPECT_EQ(PlainOf("vShared"), "aXb");
    EXPECT_TRUE(fSt1->IsDirty(false));
    EXPECT_TRUE(fSt2->IsDirty(false));

    const std::string rtf = "{\\\\rtf1\\\\ansi{\\\\fonttbl{\\\\f0 Helvetica;}}\\\\f0 Plain {\\\\b bold}}";
    fSt1->SetMultistyleFormatRTF(true);
    ASSERT_EQ(RunInForm("vShared:=\"" + rtf +
                        "\"\nvSpan:=Styled text get styled text(*;\"st2\")\n"
                        "Styled text set styled text attributes(*;\"st@\";1;3;2;1)"),
              0);
    EXPECT_EQ(h.Text("vSpan"), "<span><span style=\"font-family:'Helvetica'\">Plain </span>"
                               "<span style=\"font-family:'Helvetica';font-weight:bold\">bold</span></span>");
    EXPECT_EQ(h.Text("vShared").rfind("{\\rtf", 0), 0u) << h.Text("vShared");
    EXPECT_EQ(PlainOf("vShared"), "Plain bold");

    // Through the variable, it becomes span text.
    ASSERT_EQ(h.Run("vT:=\"" + rtf + "\"\nStyled text set plain text(vT;\"!\";0)"), 0);
    EXPECT_EQ(h.Text("vT").rfind("<span", 0), 0u);
    EXPECT_EQ(PlainOf("vT"), "Plain bold!");
}

// URLs and expressions: inserted at a position, found over a range that
// holds others, computed through the formula command filter, frozen.
TEST_F(StyledTextCommands, ReferencesAreInsertedFoundComputedAndFrozen)
{
    ASSERT_EQ(h.Run("vT:=\"ab\"\n"
                    "Styled text insert expression(vT;\"1+2\";2)\n"
                    "Styled text insert url(vT;\"site\";\"http://x.org\";3;0)\n"
                    "vKind:=Styled text get content type(vT;3;7;vS;vE)\n"
                    "vMixed:=Styled text get content type(vT;1;4)\n"
                    "vText:=\"-\"\nvAddr:=\"-\"\nStyled text get url(vT;vText;vAddr;1;0)\nvOKUrl:=OK\n"
                    "vExpr:=Styled text get expression(vT;1;0)\n"
                    "vNoExpr:=Styled text get expression(vT;3;7)\nvOKNo:=OK\n"
                    "vShown:=Styled text extract plain text(vT)\n"
                    "vValues:=Styled text extract plain text(vT;1)\n"
                    "vSources:=Styled text extract plain text(vT;10)"),
              0);
    EXPECT_EQ(h.Real("vKind"), 1);
    EXPECT_EQ(h.Real("vS"), 3);
    EXPECT_EQ(h.Real("vE"), 7);
    EXPECT_EQ(h.Real("vMixed"), 3);
    EXPECT_EQ(h.Text("vText"), "site");
    EXPECT_EQ(h.Text("vAddr"), "http://x.org");
    EXPECT_EQ(h.Real("vOKUrl"), 1);
    EXPECT_EQ(h.Text("vExpr"), "1+2");
    EXPECT_EQ(h.Text("vNoExpr"), "");
    EXPECT_EQ(h.Real("vOKNo"), 0);
    EXPECT_EQ(h.Text("vShown"), "a siteb");
    EXPECT_EQ(h.Text("vValues"), "a3siteb");
    EXPECT_EQ(h.Text("vSources"), "a1+2http://x.orgb");
    ASSERT_EQ(h.Run("Styled text freeze expressions(vT)\nvFrozen:=Styled text extract plain text(vT;1)\n"
                    "vAfter:=Styled text get expression(vT)"),
              0);
    EXPECT_EQ(h.Text("vFrozen"), "a3siteb");
    EXPECT_EQ(h.Text("vAfter"), "");
    // An expression naming a command that the formula filter refuses is
    // not inserted, and one that arrives inside a text is not computed
    // (the filter applies once an application database is open).
    const VTokenizerHost saved = VTokenizer_GetHost();
    static V8ZDatabase* sDatabase = nullptr;
    sDatabase = h.ApplicationDatabase();
    VTokenizerHost host;
    host.fGetApplicationDatabase = [] { return sDatabase; };
    VTokenizer_SetHost(host);
    ASSERT_EQ(h.Run("vT:=\"ab\"\nStyled text insert expression(vT;\"Current machine\")\nvOKBad:=OK"), 0);
    EXPECT_EQ(h.Real("vOKBad"), 0);
    EXPECT_EQ(h.Text("vT"), "ab");
    ASSERT_EQ(h.Run("Styled text set styled text(vT;\"<span>m=<span 8Z-ref-kind=\\\"0\\\" "
                    "8Z-ref-src=\\\"Current machine\\\">?</span></span>\")\n"
                    "vM:=Styled text extract plain text(vT;1)\nvD:=Styled text extract plain text(vT)"),
              0);
    VTokenizer_SetHost(saved);
    EXPECT_EQ(h.Text("vM"), "m=?");
    EXPECT_EQ(h.Text("vD"), "m=?");
}

// Without range parameters the URL and expression readers take the
// object's selection; the display option reads back as it was set.
TEST_F(StyledTextCommands, ReadersTakeTheSelectionAndOptionsReadBack)
{
    ASSERT_EQ(RunInForm("vShared:=\"<span>x <span 8Z-ref-kind=\\\"1\\\" 8Z-ref-src=\\\"http://a\\\">A</span> "
                        "<span 8Z-ref-kind=\\\"1\\\" 8Z-ref-src=\\\"http://b\\\">B</span></span>\""),
              0);
    fSt1->CreateTEFrame();
    fSt1->GetVFrameTextEdit()->SetText(VString("x A B"));
    fSt1->GetVFrameTextEdit()->Select(4, 5, false);
    ASSERT_EQ(RunInForm("Styled text get url(*;\"st1\";vText;vAddr)\n"
                        "vStart:=Styled text get styled text(*;\"st1\";-1000;-1001)\n"
                        "Styled text set options(*;\"st1\";1;1)\nvOn:=-1\nStyled text get options(*;\"st1\";1;vOn)\n"
                        "Styled text set options(*;\"st1\";1;0)\nvOff:=-1\nStyled text get options(*;\"st1\";1;vOff)"),
              0);
    EXPECT_EQ(h.Text("vAddr"), "http://b");
    EXPECT_EQ(h.Text("vStart"), "<span><span 8Z-ref-kind=\"1\" 8Z-ref-src=\"http://b\">B</span></span>");
    EXPECT_EQ(h.Real("vOn"), 1);
    EXPECT_EQ(h.Real("vOff"), 0);
}

// The focused object named by the target changes in its live view (its
// edited text is then dirty, the variable waits for validation); the
// highlight-relative positions read the view's selection.
TEST_F(StyledTextCommands, TheFocusedObjectChangesInItsView)
{
    saisierec_runtime entry(nullptr, nullptr, &h.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(fForm.Get()));
    auto* st1 = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(entry.FindObjectByName(VString("st1")));
    ASSERT_NE(st1, nullptr);
    ASSERT_EQ(h.Run("vShared:=\"<span>one <span style=\\\"font-weight:bold\\\">two</span></span>\""), 0);
    entry.SetFocusedObject(st1);
    ASSERT_TRUE(st1->TakeFocus());
    VStyledTextEditView* view = st1->GetVFrameTextEdit();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetText().ToStdString(), "one two");
    view->Select(4, 7, false);
    entry.PushFormEvent(1, nullptr);
    const int error = h.Run("vSel:=Styled text get styled text(*;\"st1\";-1000;-1001)\n"
                            "Styled text set styled text attributes(*;\"st1\";-1000;-1001;2;1)\n"
                            "Styled text set plain text(*;\"st1\";\"!\";0)\nvOK:=OK");
    entry.PopFormEvent();
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h.Text("vSel"), "<span><span style=\"font-weight:bold\">two</span></span>");
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(view->GetText().ToStdString(), "one two!");
    uint32_t mixed = 0;
    const VTextStyle style = view->GetAttributes(4, 7, mixed);
    EXPECT_TRUE(style.fBold && style.fItalic);
    EXPECT_TRUE(st1->IsEditedTextDirty());
    EXPECT_EQ(PlainOf("vShared"), "one two");
    EXPECT_NE(st1->GetEditedText().ToStdString().find("font-style:italic"), std::string::npos);
    entry.SetFocusedObject(nullptr);
}

// A text array becomes an array of the same kind and size holding each
// element's plain text (RTF and span text alike, expressions computed in
// the language context); any other value is copied as it is.
TEST(StyledTextPlainArrays, EachElementLosesItsTagsAndTheKindAndCountStay)
{
    interp_test::Harness h;
    for (unsigned char kind : {uint8_t(CV_StrUnicodeArray), uint8_t(CV_StrArray)}) {
        champvar_template<256> styled;
        BuildEmptyCV(CV_Undefined, 0, &styled);
        ASSERT_EQ(ResizeArrayCV(&styled, kind, 0, 0, true), 0);
        for (const char* text : {"<span>a<span style=\"font-weight:bold\">b</span></span>", "{\\rtf1 {\\b x}}",
                                 "<span>n=<span 8Z-ref-kind=\"0\" 8Z-ref-src=\"1+2\">?</span></span>", "plain"})
            ASSERT_EQ(AddStringToArray(&styled, VString(text)), 0);
        champvar_template<256> plain;
        ASSERT_TRUE(ConvertCVToPlain(styled, plain, &h.Context()));
        short length = 0;
        EXPECT_EQ(GetCVKind(plain, &length), kind);
        ASSERT_EQ(cv_ArrayCount(plain), 4);
        std::vector<std::string> got;
        for (int i = 1; i <= 4; ++i) {
            champvar_template<256> element;
            bool owns = false;
            ASSERT_EQ(GetArrayCVElem(&plain, i, 0, &element, &owns, false), 0);
            VString text;
            EXPECT_TRUE(CVToString(element, text));
            got.push_back(text.ToStdString());
            if (owns)
                DisposeCV(&element);
        }
        EXPECT_EQ(got, (std::vector<std::string>{"ab", "x", "n=3", "plain"}));
        DisposeCV(&plain);
        DisposeCV(&styled);
    }
    // A single text is not converted.
    ASSERT_EQ(h.Run("vS:=\"<span>kept</span>\""), 0);
    champvar_template<256> copy;
    ASSERT_TRUE(ConvertCVToPlain(*h.Cell("vS"), copy, &h.Context()));
    VString text;
    ASSERT_TRUE(CVToString(copy, text));
    EXPECT_EQ(text.ToStdString(), "<span>kept</span>");
    DisposeCV(&copy);
}
