// The references delegate of styled documents: expressions with and
// without the document's variables, through the formula filter, never
// inside another evaluation; link clicks in an area (method links, links to
// document files, addresses for the desktop, paths that leave the package);
// stored expression tokens read defensively.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "tests/support/ApplicationStrings.h"
#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/styleddoc/V8ZDocSpanTextRefDelegate.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/gui/VStyledTextEditView.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/mac/ShellServices.h"
#include "platform/text/VCache8ZVariables.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "language/tokens/TokenSwap.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const char* kDelegateForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "letter":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100}
}}]})";

class SpanTextRefDelegate : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
        (void)VI_Manager::Init();
    }
    VString Eval(const char* inSource, const VCache8ZVariables* inVariables = nullptr)
    {
        VString value("unchanged");
        V8ZDocSpanTextRefDelegate::Get()->IDSTR_Eval(kSpanTextRef_Expression, VString(inSource), value, &h.Context(),
                                                     inVariables);
        return value;
    }
    void OpenForm()
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Read the notes"));
        doc->ReplaceByRef(9, 14, kSpanTextRef_URL, VString("8z-method:OnLink?first%20page"), VString("notes"));
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        ASSERT_TRUE(writetest::BindDocument(h, "vDoc", fIntf.Get()));
        fContext = writetest::OpenForm(h, kDelegateForm, fForm);
        ASSERT_TRUE(fContext);
    }
    VFormObject_Write* Area()
    {
        return dynamic_cast<VFormObject_Write*>(fContext->FindObjectByName(VString("letter")));
    }
    bool Click(const char* inURL)
    {
        return V8ZDocSpanTextRefDelegate::Get()->IDSTR_OnClick(kSpanTextRef_URL, VString(inURL), &h.Context(), Area(),
                                                               9, 14);
    }

    interp_test::Harness h;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<VFormContext_runtime> fContext;
};

}   // namespace

// Values with the document's variables as locals, without them, and the
// error prefix for what the formula filter refuses, either way.
TEST_F(SpanTextRefDelegate, ExpressionsSeeTheDocumentVariablesAndOnlyWhatTheFilterAllows)
{
    VRefPtr<VCache8ZVariables> variables(new VCache8ZVariables(), false);
    variables->SetVariable(VString("pageNumber"), VJSONValue(2.0));
    variables->SetVariable(VString("ratio"), VJSONValue(2.5));
    variables->SetVariable(VString("title"), VJSONValue(VString("Letter")));
    struct Case {
        const char* fSource;
        bool fWithVariables;
        const char* fValue;
    };
    const Case cases[] = {
        {"$dc_pageNumber+1", true, "3"},
        {"$dc_ratio*2", true, "5"},
        {"$dc_title+\"!\"", true, "Letter!"},
        {"Declared type($dc_pageNumber)", true, "9"},   // a whole number is a longint
        {"Declared type($dc_ratio)", true, "1"},        // the others are reals
        {"1+2", false, "3"},
        {"1+2", true, "3"},
        {"$dc_pageNumber", false, ""},                 // undefined without the variables
        {"Length of a text(1)", false, "Error: 59"},   // a failure: the prefix and its number
    };
    ApplicationStrings strings;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fSource) + (c.fWithVariables ? " with variables" : ""));
        EXPECT_EQ(Eval(c.fSource, c.fWithVariables ? variables.Get() : nullptr).ToStdString(), c.fValue);
    }
    // A command the formula filter refuses is not run: the prefix shows,
    // with and without the variables.
    {
        writetest::StFormulaFilterOn filter(h);
        EXPECT_EQ(Eval("Current machine").ToStdString(), "Error: 33");
        EXPECT_EQ(Eval("Current machine", variables.Get()).ToStdString(), "Error: 33");
    }
    // The variables do not outlive the evaluation.
    ASSERT_EQ(h.Run("vAfter:=Declared type($dc_title)"), 0);
    EXPECT_EQ(h.Real("vAfter"), 5);   // undefined
    // An undefined value shows nothing; a link shows its address.
    EXPECT_EQ(Eval("$dc_nothing").ToStdString(), "");
    VString link;
    V8ZDocSpanTextRefDelegate::Get()->IDSTR_Eval(kSpanTextRef_URL, VString("https://example.org/"), link, &h.Context(),
                                                 nullptr);
    EXPECT_EQ(link.ToStdString(), "https://example.org/");
    // Through the commands: a refused expression of a document shows the
    // prefix in place of its value.
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceByRef(0, 0, kSpanTextRef_Expression, VString("Current machine"), VString("[m]"));
    VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(doc.Get(), nullptr), false);
    ASSERT_TRUE(writetest::BindDocument(h, "vRefused", intf.Get()));
    writetest::StFormulaFilterOn filter(h);
    ASSERT_EQ(h.Run("vShown:=Styled text extract plain text(vRefused;1)"), 0);
    EXPECT_EQ(h.Text("vShown"), "Error: 33\r");
}

// An expression that evaluates a document's expressions itself gets an
// empty text inside: evaluations never nest.
TEST_F(SpanTextRefDelegate, AnEvaluationInsideAnotherGivesAnEmptyText)
{
    VRefPtr<VDocText> inner(new VDocText(), false);
    inner->EnsureParagraph();
    inner->ReplaceByRef(0, 0, kSpanTextRef_Expression, VString("40+2"), VString("?"));
    VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(inner.Get(), nullptr), false);
    ASSERT_TRUE(writetest::BindDocument(h, "vInner", intf.Get()));
    ASSERT_EQ(h.Run("vDirect:=Styled text extract plain text(vInner;1)"), 0);
    EXPECT_EQ(h.Text("vDirect"), "42\r");
    // The outer expression reads the inner document's values: none, so the
    // inner expression shows as the one space of an empty value.
    EXPECT_EQ(Eval("\"[\"+Styled text extract plain text(vInner;1)+\"]\"").ToStdString(), "[ \r]");
    EXPECT_EQ(V8ZDocSpanTextRefDelegate::Get()->GetEvaluationDepth(), 0);
}

// Clicks in an area: a method link runs its method with the area's name
// and what the link says; a method the formula filter refuses does not
// run; a link to a document file loads it; addresses go to the desktop;
// paths that leave the package do not.
TEST_F(SpanTextRefDelegate, LinkClicksRunMethodsOpenDocumentsAndRefuseTheRest)
{
    OpenForm();
    ASSERT_NE(Area(), nullptr);
    h.DeclareMethods({"OnLink", "Secret"});
    h.AddMethod("OnLink", "vName:=$1\nvMethod:=$2.method\nvParameter:=$2.parameter\n"
                          "vRangeText:=Document area get text($2.range)\nvRuns:=vRuns+1");
    h.AddMethod("Secret", "vRuns:=vRuns+100");
    ASSERT_EQ(h.Run("vRuns:=0"), 0);
    EXPECT_TRUE(Click("8z-method:OnLink?first%20page"));
    EXPECT_EQ(h.Real("vRuns"), 1);
    EXPECT_EQ(h.Text("vName"), "letter");
    EXPECT_EQ(h.Text("vMethod"), "OnLink");
    EXPECT_EQ(h.Text("vParameter"), "first page");
    EXPECT_EQ(h.Text("vRangeText"), "notes");
    // The mouse on the link's text in the area runs it; on plain text, not.
    {
        VRefPtr<VDocTextLayout> layout = AdoptRef(Area()->RetainAreaLayout());
        ASSERT_TRUE(layout);
        double onLink = -1, onText = -1;
        for (double x = 0; x < 300 && (onLink < 0 || onText < 0); x += 1) {
            const int32_t at = layout->GetFlowPositionAt({x, 5});
            if (at == 10 && onLink < 0)
                onLink = x;
            if (at == 2 && onText < 0)
                onText = x;
        }
        ASSERT_GE(onLink, 0);
        ASSERT_GE(onText, 0);
        VRect rect;
        Area()->GetViewRect(rect, -1);
        EXPECT_FALSE(Area()->DoMouseDown({rect.x + onText, rect.y + 5}, false, false));
        EXPECT_EQ(h.Real("vRuns"), 1);
        EXPECT_TRUE(Area()->DoMouseDown({rect.x + onLink, rect.y + 5}, false, false));
        EXPECT_EQ(h.Real("vRuns"), 2);
        EXPECT_EQ(h.Text("vName"), "letter");
    }
    {
        writetest::StFormulaFilterOn filter(h);
        ACommandEnabler::GetEnabler()->SetAllowedMethods({VString("OnLink")});
        EXPECT_TRUE(Click("8z-method:Secret"));   // handled, not run
        EXPECT_TRUE(Click("8z-method:OnLink"));
        ACommandEnabler::GetEnabler()->SetAllowedMethods({});
    }
    EXPECT_EQ(h.Real("vRuns"), 3);
    // A link that names no valid method (as one brought by a pasted or
    // imported document may) is handled and runs nothing.
    h.AddMethod("1Secret", "vRuns:=vRuns+1000");
    EXPECT_TRUE(Click("8z-method:1Secret"));
    EXPECT_EQ(h.Real("vRuns"), 3);

    // A link to a document file loads it into the area's document.
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") / "ref-delegate-links";
    fs::remove_all(folder);
    fs::create_directories(folder);
    VRefPtr<VDocText> other(new VDocText(), false);
    other->EnsureParagraph();
    other->ReplaceText(0, other->GetLength(), VString("Second letter"));
    ASSERT_EQ(VDocNativeFormat::WriteFile(*other, VFilePath(VString((folder / "next.dcx").string().c_str()))), VE_OK);
    std::vector<std::string> opened;
    ShellServices_SetLogger([&](const VString& inText) { opened.push_back(inText.ToStdString()); });
    ShellServices_SetHeadless(true);
    EXPECT_TRUE(Click(("file://" + (folder / "next.dcx").string()).c_str()));
    EXPECT_EQ(fDoc->GetPlainText(0, -1).ToStdString(), "Second letter\r");
    // A missing document file: "ovak" 600, still handled, nothing opened.
    {
        StErrorMark mark;
        EXPECT_TRUE(Click(("file://" + (folder / "missing.dcx").string()).c_str()));
        EXPECT_TRUE(mark.HasPushed(MakeError(kCOMPONENT_TOOLBOX, 600)));
        mark.Drop();
    }
    // Web and mail addresses go to the desktop; other schemes do not.
    EXPECT_TRUE(Click("https://example.org/page"));
    EXPECT_TRUE(Click("www.example.org"));
    EXPECT_FALSE(Click("javascript:alert(1)"));
    EXPECT_FALSE(Click("8z://localhost/"));
    // Files outside the package folder are not handed to the desktop.
    EXPECT_FALSE(Click("file:///etc/passwd"));
    // A relative path with no package folder, or leaving it, opens nothing.
    EXPECT_FALSE(Click("../../etc/passwd"));
    ShellServices_SetHeadless(false);
    ShellServices_SetLogger(nullptr);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("https://example.org/page"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("http://www.example.org"), std::string::npos) << opened[1];
    fs::remove_all(folder);
}

// A bookmark link selects its bookmark in the area; a link to a bookmark
// the document lacks is handled and leaves the selection.
TEST_F(SpanTextRefDelegate, BookmarkLinksSelectTheirBookmark)
{
    OpenForm();
    ASSERT_NE(Area(), nullptr);
    VStyledTextEditView* view = Area()->GetVFrameTextEdit();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(fDoc->AddBookmark(VString("notes"), 9, 14));
    view->Select(0, 0, false);
    VString url;
    ASSERT_TRUE(IDocText::BookmarkToURL(VString("NOTES"), url));
    EXPECT_TRUE(Click(url.ToStdString().c_str()));
    int32_t start = -1, end = -1;
    view->GetSelection(start, end);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(end, 14);
    view->Select(1, 2, false);
    EXPECT_TRUE(Click("8z-bookmark:nowhere"));
    view->GetSelection(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
}

// Stored tokens: the header is checked, and any block that is not one
// gives an empty text; a real block gives its expression back.
TEST_F(SpanTextRefDelegate, StoredTokensAreReadOnlyWithTheirHeader)
{
    calcrec** formula = stext::wTokenizeDCX(&h.Context(), VString("1+2"));
    ASSERT_NE(formula, nullptr);
    const std::string tokens(reinterpret_cast<const char*>(*formula) + kCalcHeaderSize,
                             size_t((*formula)->tokenLength));
    DisposeFormula(formula);
    // The same tokens as a machine of the other byte order stores them.
    std::string swappedTokens = tokens;
    ASSERT_EQ(SwapLine(false, int32_t(swappedTokens.size()), swappedTokens.data()), 0);
    const auto block = [](uint32_t inMagic, uint32_t inVersion, uint32_t inTag, const std::string& inTokens,
                          bool inSwapped = false) {
        std::string bytes(32, '\0');
        const auto put = [&](size_t inAt, uint32_t inValue) {
            if (inSwapped)
                inValue = __builtin_bswap32(inValue);
            std::memcpy(bytes.data() + inAt, &inValue, 4);
        };
        put(0, inMagic);
        put(4, inVersion);
        put(8, inTag);
        put(16, 1);   // the tokens are of the Unicode layout
        return bytes + inTokens;
    };
    struct Case {
        const char* fName;
        std::string fBytes;
        const char* fText;
    };
    const Case cases[] = {
        {"valid", block(0x544F4B4E, 1700, 0x5854524E, tokens), "1+2"},
        {"header only", block(0x544F4B4E, 1700, 0x5854524E, ""), ""},
        {"wrong magic", block(0x12345678, 1700, 0x5854524E, tokens), ""},
        {"too old", block(0x544F4B4E, 1615, 0x5854524E, tokens), ""},
        {"wrong tag", block(0x544F4B4E, 1700, 0x41424344, tokens), ""},
        {"other byte order", block(0x544F4B4E, 1700, 0x5854524E, swappedTokens, true), "1+2"},
        {"other byte order, tokens that do not swap",
         block(0x544F4B4E, 1700, 0x5854524E, std::string(40, '\xEE'), true), ""},
        {"garbage tokens", block(0x544F4B4E, 1700, 0x5854524E, std::string(40, '\xEE')), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VString text("unchanged");
        V8ZDocSpanTextRefDelegate::Get()->IDSTR_Get8ZExpStringFromTokens(c.fBytes.data(), c.fBytes.size(), text,
                                                                         &h.Context());
        EXPECT_EQ(text.ToStdString(), c.fText);
    }
}
