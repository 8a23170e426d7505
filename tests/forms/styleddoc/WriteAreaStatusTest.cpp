// The states of a styled-document area's actions as menus, toolbars and
// buttons ask for them through the action manager: enabled, visible,
// checked and mixed, the value an item shows and the titles only the
// document knows, in enterable and read-only areas and in each page mode;
// a menu bar following the selection; the values sent back as actions;
// the styles computed once per pass and the deferred passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/drawing/VI_Manager.h"
#include "opening/menus/VMenuBarControllers.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/graphics/VPrinter.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VStyledText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

const char* kStatusForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100},
 "r":{"type":"write","dataSource":"vLocked","enterable":false,"left":0,"top":110,"width":300,"height":100}
}}]})";

// What one action's state reads.
struct Seen {
    bool fEnabled = false, fVisible = false, fChecked = false, fMixed = false;
    std::string fValue, fName;
};

// -1: not looked at.
struct Row {
    const char* fAction;
    const char* fArea;   // "a" enterable, "r" read-only
    int32_t fMode;       // 0 draft, 1 page, 2 embedded
    int32_t fStart, fEnd;
    int fEnabled, fVisible, fChecked, fMixed;
    const char* fValue;   // nullptr: not looked at
};

class WriteAreaStatus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        (void)VI_Manager::Init();
    }
    // "Hello world" (bold "Hello", all underlined), "Second" centred,
    // "Third" of the sheet "Title".
    void SetUp() override
    {
        fDoc = NewDocument("vDoc");
        fLocked = NewDocument("vLocked");
        fContext = writetest::OpenForm(h, kStatusForm, fForm);
        ASSERT_NE(fContext, nullptr);
        ASSERT_NE(Area("a"), nullptr);
        ASSERT_TRUE(Area("a")->HasTextEdit());
    }
    VRefPtr<IWriteIntf> NewDocument(const char* inVariable)
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Hello world\rSecond\rThird"));
        VTextStyle bold, underline, center;
        bold.fSet = VTextStyle::kBold;
        bold.fBold = true;
        doc->ApplyStyle(0, 5, bold);
        underline.fSet = VTextStyle::kUnderline;
        underline.fUnderline = true;
        doc->ApplyStyle(0, 11, underline);
        center.fSet = VTextStyle::kAlign;
        center.fAlign = VTextStyle::kAlignCenter;
        doc->ApplyStyle(12, 18, center);
        VRefPtr<VDocClassStyle> title(new VDocClassStyle(), false);
        title->SetClass(VString("Title"));
        (void)doc->GetClassStyles().AddOrReplaceClassStyle(title.Get());
        (void)doc->ApplyClassStyle(VString("Title"), 19, 24, kDOC_NODE_TYPE_PARAGRAPH);
        VRefPtr<IWriteIntf> intf = AdoptRef(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        EXPECT_TRUE(writetest::BindDocument(h, inVariable, intf.Get()));
        return intf;
    }
    VFormObject_Write* Area(const char* inName)
    {
        return dynamic_cast<VFormObject_Write*>(fContext->FindObjectByName(VString(inName)));
    }
    static void SetPageMode(VFormObject_Write* inArea, int32_t inMode)
    {
        VWriteDocumentStyle settings = inArea->GetViewSettings();
        settings.layoutPageMode = uint8_t(inMode);
        inArea->SetViewSettings(settings);
    }
    // One status pass through the action manager's chain from the area.
    static std::map<std::string, Seen> Pass(VFormObject_Write* inArea, const std::vector<std::string>& inActions)
    {
        V8ZActionUIStateCollection states;
        for (const std::string& action : inActions)
            (void)states.Insert(VString(action.c_str()));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(inArea));
        std::map<std::string, Seen> seen;
        for (auto it = states.Begin(); it != states.End(); ++it) {
            const V8ZUIState& s = it->second.State();
            seen[it->second.Action().ToStdString()] = {s.IsEnabled(),
                                                       s.IsVisible(),
                                                       s.IsChecked(),
                                                       s.IsMixed(),
                                                       it->second.GetValueForUpdate().ToStdString(),
                                                       it->second.GetDisplayName().ToStdString()};
        }
        return seen;
    }
    // Each row's action asked alone, after the selection and mode are set.
    void CheckRows(const std::vector<Row>& inRows)
    {
        for (const Row& row : inRows) {
            SCOPED_TRACE(std::string(row.fAction) + " in " + row.fArea + ", mode " + std::to_string(row.fMode) + ", " +
                         std::to_string(row.fStart) + "-" + std::to_string(row.fEnd));
            VFormObject_Write* area = Area(row.fArea);
            ASSERT_NE(area, nullptr);
            SetPageMode(area, row.fMode);
            area->Select(row.fStart, row.fEnd);
            V8ZActionUIStateCollection states;
            (void)states.Insert(VString(row.fAction));
            V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
            const V8ZActionUIState& got = states.Begin()->second;
            const V8ZUIState& s = got.State();
            if (row.fEnabled >= 0)
                EXPECT_EQ(s.IsEnabled(), row.fEnabled == 1);
            if (row.fVisible >= 0)
                EXPECT_EQ(s.IsVisible(), row.fVisible == 1);
            if (row.fChecked >= 0)
                EXPECT_EQ(s.IsChecked(), row.fChecked == 1);
            if (row.fMixed >= 0)
                EXPECT_EQ(s.IsMixed(), row.fMixed == 1);
            if (row.fValue != nullptr)
                EXPECT_EQ(got.GetValueForUpdate().ToStdString(), row.fValue);
        }
    }
    static Seen One(VFormObject_Write* inArea, const std::string& inAction)
    {
        return Pass(inArea, {inAction})[inAction];
    }
    static std::string Stored(const IWriteIntf& inIntf)
    {
        return VDocHTMLParserSerializer::SerializeDocument(*inIntf.GetDocument()).ToStdString();
    }
    // What the document means, whichever way it keeps it (an alignment in
    // a paragraph's own style or in its characters'): the text, each
    // paragraph's sheet, each piece's style, the page.
    static std::string Meaning(const IWriteIntf& inIntf)
    {
        const VDocText& doc = *inIntf.GetDocument();
        std::string out = doc.GetPlainText(0, doc.GetLength()).ToStdString() + "|";
        for (const VDocFlow::ParaAt& at : doc.GetParagraphs())
            out += at.fParagraph->GetClass().ToStdString() + ",";
        VRefPtr<VTreeTextStyle> styles = AdoptRef(doc.RetainStyles(0, doc.GetLength()));
        for (const VTextStyleRange& piece : styles->fPieces) {
            const VTextStyle& st = piece.fStyle;
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, "[%d-%d %x %s %g %d%d%d%d %x %x %d]", piece.fStart, piece.fEnd,
                          st.fSet, st.fFont.ToStdString().c_str(), st.fSize, st.fBold, st.fItalic, st.fUnderline,
                          st.fStrike, st.fColor, st.fBackColor, st.Has(VTextStyle::kAlign) ? st.fAlign : -1);
            out += buffer;
        }
        double width = 0, height = 0;
        (void)doc.GetPageSize(width, height);
        out +=
            "|" + std::to_string(width) + "x" + std::to_string(height) + " unit " + std::to_string(doc.GetUserUnit());
        for (int32_t section = 1; section <= doc.GetSectionCount(); ++section)
            out += doc.GetSectionOrientation(section) == 1 ? " landscape" : " portrait";
        return out;
    }
    int32_t SheetIndex(const char* inName) const
    {
        const VDocClassStyleManager& sheets = fDoc->GetDocument()->GetClassStyles();
        for (size_t i = 0; i < sheets.GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH); ++i) {
            VRefPtr<VDocClassStyle> sheet = AdoptRef(sheets.RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, i));
            if (sheet->GetClass().EqualToString(VString(inName), true))
                return int32_t(i) + 1;
        }
        return 0;
    }

    // The area's own actions give the document what the families read:
    // "Hello" dotted, shadowed and upper case, "Se" raised; "Second" a line
    // height, a numbered list from 3, an indent and a left margin; the
    // first two paragraphs borders of 3 pt above and below and 1 pt at the
    // sides; two columns in all sections; "Third" a background picture
    // that covers its box and does not repeat.
    void PrepareFamilies()
    {
        VFormObject_Write* area = Area("a");
        SetPageMode(area, 1);
        auto invoke = [&](int32_t inStart, int32_t inEnd, const char* inAction) {
            area->Select(inStart, inEnd);
            EXPECT_TRUE(V8ZActionManager::Get().InvokeAction(VString(inAction), static_cast<I8ZActionHandler*>(area)))
                << inAction;
        };
        invoke(0, 5, "textUnderlineStyle?value=dotted");
        invoke(0, 5, "textShadowColor?value=#FF0000");
        invoke(0, 5, "textShadowOffset?value=2pt");
        invoke(0, 5, "textTransform?value=uppercase");
        invoke(12, 14, "fontSuperscript");
        invoke(13, 13, "lineHeight?value=150%");
        invoke(13, 13, "listStyleType?value=decimal");
        invoke(13, 13, "listStartNumber?value=3");
        invoke(13, 13, "textIndent?value=-12pt");
        invoke(13, 13, "marginLeft?value=1cm");
        invoke(0, 14, "borderStyle?value=solid");
        invoke(0, 14, "borderWidthTopBottom?value=3pt");
        invoke(0, 14, "borderWidthLeftRight?value=1pt");
        invoke(0, 0, "columnCount?value=2");
        VDocText* doc = fDoc->GetDocument();
        const VString bytes = doc->AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
        VDocBox::SetText(*doc->GetParagraphsOfRange(20, 20).front(), kDOC_PROP_BACKGROUND_IMAGE, bytes);
        fDoc->AnnounceChange();
        invoke(20, 20, "backgroundSizeH?value=cover");
        invoke(20, 20, "backgroundRepeat?value=no-repeat");
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VRefPtr<IWriteIntf> fDoc, fLocked;
    std::unique_ptr<VFormContext_runtime> fContext;
};

}   // namespace

// The character family: the decorations the text has, its shadow and
// transform, the values without a context prefix.
TEST_F(WriteAreaStatus, CharacterActions)
{
    CheckRows({
        {"fontBold", "a", 1, 0, 5, 1, 1, 1, 0, ""},
        {"fontBold", "a", 1, 0, 11, 1, 1, 1, 1, ""},   // part bold: mixed, counts as bold
        {"fontBold", "r", 1, 0, 5, 0, 0, 1, 0, ""},
        {"fontUnderline", "a", 1, 12, 18, 1, 1, 0, 0, ""},
        {"fontSize?value=12pt", "a", 1, 0, 5, 1, 1, 0, -1, ""},
        {"fontSize?value=twelve", "a", 1, 0, 5, 0, 0, -1, -1, ""},
        {"textUnderlineStyle?value=none", "a", 1, 0, 5, 1, 1, 0, -1, ""},
        {"textUnderlineStyle?value=none", "a", 1, 12, 18, 1, 1, 1, -1, ""},
        {"textUnderlineStyle?value=solid", "a", 1, 0, 5, 1, 1, 1, 0, ""},
        {"textUnderlineStyle?value=dotted", "a", 1, 0, 5, 1, 1, 0, 0, ""},
        {"textUnderlineStyle", "a", 1, 0, 5, 1, 1, 0, 0, "textUnderlineStyle?value=solid"},
        {"textUnderlineStyle", "a", 1, 12, 18, 1, 1, 0, 0, "textUnderlineStyle?value=none"},
        {"paragraph/textUnderlineStyle", "a", 1, 12, 18, 1, 1, 0, 0, "textUnderlineStyle?value=none"},
        {"textLinethroughStyle", "a", 1, 0, 5, 1, 1, 0, 0, "textLinethroughStyle?value=none"},
        {"textUnderlineColor", "a", 1, 0, 5, 1, 1, 0, 0, "textUnderlineColor?value=currentColor"},
        {"textUnderlineColor?value=currentColor", "a", 1, 0, 5, 1, 1, 1, -1, ""},
        {"textUnderlineColor?value=#FF0000", "a", 1, 0, 5, 1, 1, 0, -1, ""},
        {"textShadowOffset?value=2pt", "a", 1, 0, 5, 0, 0, -1, -1, ""},   // no shadow
        {"textShadowOffset?value=2cm", "a", 1, 0, 5, 0, 0, -1, -1, ""},
        {"textShadowColor", "a", 1, 0, 5, 1, 1, 0, 0, "textShadowColor?value=none"},
        {"textShadowColor?value=transparent", "a", 1, 0, 5, 1, 1, 1, -1, ""},
        {"textTransform?value=none", "a", 1, 0, 5, 1, 1, 1, 0, ""},
        {"textTransform?value=uppercase", "a", 1, 0, 5, 1, 1, 0, 0, ""},
        {"paragraph/textTransform", "a", 1, 0, 5, 1, 1, 0, 0, "textTransform?value=none"},
        {"fontSuperscript", "a", 1, 0, 5, 1, 1, 0, 0, ""},
        {"fontSubscript", "r", 1, 0, 5, 0, 0, 0, 0, ""},
    });
    // "Hello" states it is not struck through, " world" states nothing:
    // one value, not several.
    VTextStyle plain;
    plain.fSet = VTextStyle::kStrike | VTextStyle::kStrikeColor;
    fDoc->GetDocument()->ApplyStyle(0, 5, plain);
    fDoc->AnnounceChange();
    CheckRows({
        {"fontLinethrough", "a", 1, 0, 11, 1, 1, 0, 0, ""},
        {"textLinethroughStyle", "a", 1, 0, 11, 1, 1, 0, 0, "textLinethroughStyle?value=none"},
        {"textLinethroughStyle?value=none", "a", 1, 0, 11, 1, 1, 1, -1, ""},
    });
}

// Paragraphs and lists: the paragraph contexts, the values of the
// paragraph at the selection and of several paragraphs.
TEST_F(WriteAreaStatus, ParagraphActions)
{
    CheckRows({
        {"textAlign", "a", 1, 12, 12, 1, 1, 0, 0, "textAlign?value=center"},
        {"paragraph/textAlign", "a", 1, 13, 15, 1, 1, 0, 0, "paragraph/textAlign?value=center"},
        {"textAlign", "a", 1, 0, 3, 1, 1, 0, 0, "textAlign?value=initial"},
        {"textAlign", "a", 1, 3, 14, 1, 1, 0, 1, ""},   // two alignments
        {"textAlign?value=center", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        {"textAlign?value=left", "a", 1, 13, 13, 1, 1, 0, -1, ""},
        {"textAlign?value=center", "r", 1, 13, 13, 0, 0, 1, -1, ""},
        {"image/textAlign", "a", 1, 13, 13, 0, 0, -1, -1, ""},   // no picture
        {"section/textAlign?value=center", "a", 1, 13, 13, 0, 0, 0, -1, ""},
        {"lineHeight", "a", 1, 0, 0, 1, 1, 0, 0, "lineHeight?value=normal"},
        {"lineHeight?value=150%", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"lineHeight?value=100%", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"lineHeight?value=0pt", "a", 1, 0, 0, 0, 0, -1, -1, ""},
        {"lineHeight?value=tall", "a", 1, 0, 0, 0, 0, -1, -1, ""},
        {"textIndent?value=-1cm", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"textIndent?value=10%", "a", 1, 0, 0, 0, 0, -1, -1, ""},
        {"textIndent", "a", 1, 0, 0, 1, 1, 0, 0, "textIndent?value=0pt"},
        {"direction", "a", 1, 0, 0, 1, 1, 0, 0, "direction?value=ltr"},
        {"direction?value=rtl", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"listStyleType", "a", 1, 0, 0, 1, 1, 0, 0, "listStyleType?value=none"},
        {"listStartNumber", "a", 1, 0, 0, 1, 1, 0, 0, "listStartNumber?value=auto"},
        {"listStartNumber?value=auto", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"listStartNumber?value=3", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"listStyleImage?value=?", "r", 1, 0, 0, 1, 1, -1, -1, ""},
        {"listStyleImage?value=disc", "a", 1, 0, 0, 0, 0, -1, -1, ""},
        {"verticalAlign", "a", 1, 0, 0, 1, 1, 0, 0, "verticalAlign?value=top"},
        {"verticalAlign?value=top", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"avoidPageBreakInsideEnabled", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"merge", "r", 1, 0, 0, 0, 0, -1, -1, ""},
    });
}

// Boxes: the sides a name addresses, the inside scope between paragraphs,
// document margins offered only in the embedded mode, backgrounds that
// need a background picture.
TEST_F(WriteAreaStatus, BoxActions)
{
    CheckRows({
        {"marginTop", "a", 1, 0, 0, 1, 1, 0, 0, "marginTop?value=0pt"},
        {"marginLeft?value=0cm", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"marginLeft?value=1cm", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"marginLeft?value=50%", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"doc/marginLeft", "a", 1, 0, 0, 0, 0, -1, -1, nullptr},
        {"doc/marginLeft", "a", 2, 0, 0, 1, 1, 0, 0, "doc/marginLeft?value=0pt"},
        {"paragraph/inside/borderStyleLeft", "a", 1, 0, 0, 0, 0, -1, -1, nullptr},
        {"paragraph/inside/borderStyleTop", "a", 1, 0, 0, 1, 1, 0, 0, "paragraph/inside/borderStyleTop?value=none"},
        {"borderStyle?value=none", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"borderColorLeftRight", "a", 1, 0, 0, 1, 1, 0, 0, "borderColorLeftRight?value=transparent"},
        {"borderWidth?value=0pt", "a", 1, 0, 0, 1, 1, 0, -1, ""},   // below 1: not compared
        {"borderRadius", "r", 1, 0, 0, 0, 0, 0, 0, "borderRadius?value=0pt"},
        {"paddingBottom", "a", 1, 0, 0, 1, 1, 0, 0, "paddingBottom?value=0pt"},
        {"width", "a", 1, 0, 0, 1, 1, 0, 0, "width?value=auto"},
        {"height", "a", 1, 0, 0, 0, 0, -1, -1, nullptr},   // pictures only
        {"paragraph/backgroundColor", "a", 1, 0, 0, 1, 1, 0, 0, "paragraph/backgroundColor?value=transparent"},
        {"paragraph/backgroundColor?value=transparent", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"backgroundPositionH", "a", 1, 0, 0, 0, 0, -1, -1, nullptr},   // no background picture
        {"backgroundClip", "a", 1, 0, 0, 1, 1, 0, 0, "backgroundClip?value=border-box"},
    });
}

// The document, its pages and sections, the view and printing, in the
// three page modes and in both areas.
TEST_F(WriteAreaStatus, DocumentActions)
{
    const std::vector<VRefPtr<VPaper>> papers = VPrinter::RetainSystemDefaultPrinter()->GetPaperList();
    ASSERT_GE(papers.size(), 2u);
    const std::string beyond = "pageSize?index=" + std::to_string(papers.size() + 1);
    CheckRows({
        {"dpi", "r", 1, 0, 0, 1, 1, 0, 0, "dpi?value=72"},
        {"dpi?value=72", "r", 1, 0, 0, 1, 1, 1, -1, ""},
        {"dpi?value=96", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"zoom", "a", 1, 0, 0, 1, 1, 0, 0, "zoom?value=100%"},
        {"zoom?value=100%", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        // The view's values keep their own prefix, whatever the context;
        // the others keep the action's.
        {"doc/zoom", "a", 1, 0, 0, 1, 1, 0, 0, "zoom?value=100%"},
        {"doc/dpi", "a", 1, 0, 0, 1, 1, 0, 0, "dpi?value=72"},
        {"doc/pageMode", "a", 1, 0, 0, 1, 1, 0, 0, "pageMode?value=page"},
        {"doc/userUnit", "a", 1, 0, 0, 1, 1, 0, 0, "userUnit?value=cm"},
        {"section/pageOrientation", "a", 1, 0, 0, 1, 1, 0, 0, "section/pageOrientation?value=portrait"},
        {"paragraph/textShadowColor", "a", 1, 0, 5, 1, 1, 0, 0, "textShadowColor?value=none"},
        {"zoom?value=100pt", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"pageMode", "a", 2, 0, 0, 1, 1, 0, 0, "pageMode?value=embedded"},
        {"pageMode?value=unknown", "a", 2, 0, 0, 1, 1, 1, -1, ""},
        {"pageMode?value=draft", "a", 0, 0, 0, 1, 1, 1, -1, ""},
        {"userUnit", "a", 1, 0, 0, 1, 1, 0, 0, "userUnit?value=cm"},
        {"userUnit?value=cm", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"userUnit?value=cm", "r", 1, 0, 0, 0, 0, 1, -1, ""},
        {"pageSize?index=0", "a", 1, 0, 0, 1, 0, -1, -1, ""},
        {beyond.c_str(), "a", 1, 0, 0, 1, 0, -1, -1, ""},
        {"pageSize?index=1", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"pageSize", "a", 1, 0, 0, 1, 1, 0, 0, ""},   // the document states no size
        {"pageSize", "a", 2, 0, 0, 0, 1, -1, -1, nullptr},
        {"pageOrientation", "a", 1, 0, 0, 1, 1, 0, 0, "pageOrientation?value=portrait"},
        {"pageOrientation?value=landscape", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"pageOrientation", "a", 2, 0, 0, 0, 0, -1, -1, nullptr},
        {"columnCount?value=1", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"section/columnCount", "a", 1, 0, 0, 1, 1, 0, 0, "section/columnCount?value=1"},
        {"columnCount?value=2", "a", 2, 0, 0, 0, 0, 0, -1, ""},
        {"insertPageBreak", "a", 1, 0, 0, 1, 1, -1, -1, ""},
        {"insertPageBreak", "a", 2, 0, 0, 0, 0, -1, -1, ""},
        {"insertColumnBreak", "r", 1, 0, 0, 0, 0, -1, -1, ""},
        {"print", "r", 0, 0, 0, 1, 1, -1, -1, ""},
        {"visibleHorizontalRuler", "r", 1, 0, 0, 1, 1, 1, -1, ""},
        {"visibleHeaders", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"bookmark", "r", 1, 0, 0, 0, 1, -1, -1, ""},   // none in the document
        {"section/reset", "a", 1, 0, 0, 1, 1, -1, -1, ""},
        {"section/reset", "a", 2, 0, 0, 0, 0, -1, -1, ""},
        {"section/differentFirstPage", "a", 1, 0, 0, 1, 1, 0, -1, ""},
        {"section/differentFirstPage", "a", 2, 0, 0, 0, 0, -1, -1, ""},
        {"header/remove", "a", 1, 0, 0, 0, 0, -1, -1, ""},   // the caret is in the body
        {"header/fontSize?value=12pt", "a", 1, 0, 0, 1, 1, -1, -1, ""},
    });
    // A page size of one of the papers, the other way round: the paper is
    // found whichever side the document states first, compared upright.
    Area("a")->Select(0, 0);
    const VPaper& second = *papers[1];
    VDocText* doc = fDoc->GetDocument();
    doc->SetPageSize(std::floor(std::min(second.GetWidth(), second.GetHeight()) + 0.5),
                     std::floor(std::max(second.GetWidth(), second.GetHeight()) + 0.5));
    fDoc->AnnounceChange();
    std::map<std::string, Seen> seen = Pass(Area("a"), {"pageSize", "pageSize?index=2", "pageSize?index=1"});
    EXPECT_TRUE(seen["pageSize?index=2"].fChecked);
    EXPECT_FALSE(seen["pageSize?index=1"].fChecked);
    EXPECT_EQ(seen["pageSize?index=2"].fName,
              (second.GetLocalizedName().IsEmpty() ? second.GetName() : second.GetLocalizedName()).ToStdString());
    // The first paper of the same size wins.
    size_t first = 0;
    while (first < papers.size() &&
           !(std::floor(papers[first]->GetWidth() + 0.5) == std::floor(second.GetWidth() + 0.5) &&
             std::floor(papers[first]->GetHeight() + 0.5) == std::floor(second.GetHeight() + 0.5)))
        ++first;
    EXPECT_EQ(seen["pageSize"].fValue, "pageSize?index=" + std::to_string(first + 1));
    // A first-page style of the section checks its item.
    VRefPtr<VDocClassStyle> firstPage = AdoptRef(doc->RetainSection(1, kPageSection_First, true));
    EXPECT_TRUE(One(Area("a"), "section/differentFirstPage").fChecked);
    // The section's own title.
    EXPECT_EQ(One(Area("a"), "section/name/showDialog").fName, "Section 1");
    // A read-only area with a bookmark offers it.
    ASSERT_TRUE(fLocked->GetDocument()->AddBookmark(VString("Start"), 0, 5));
    fLocked->AnnounceChange();
    CheckRows({
        {"bookmark", "r", 1, 0, 0, 1, 1, -1, -1, nullptr},
        {"bookmark?index=1", "r", 1, 0, 0, 1, 1, -1, -1, nullptr},
        {"bookmark?index=2", "r", 1, 0, 0, -1, 0, -1, -1, nullptr},
    });
    EXPECT_EQ(One(Area("r"), "bookmark?index=1").fName, "Start");
    // Its item selects the bookmark's text, there too; one beyond the list
    // moves nothing.
    VFormObject_Write* locked = Area("r");
    locked->Select(20, 20);
    for (const auto& [action, from, to] :
         {std::tuple{"bookmark?index=2", 20, 20}, {"bookmark?index=0", 20, 20}, {"bookmark?index=1", 0, 5}}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(V8ZActionManager::Get().InvokeAction(VString(action), static_cast<I8ZActionHandler*>(locked)));
        int32_t start = -1, end = -1;
        locked->GetVFrameTextEdit()->GetSelection(start, end);
        EXPECT_EQ(start, from);
        EXPECT_EQ(end, to);
    }
}

// The view's own settings: the font resolution of the screen for "auto",
// columns not offered with exact HTML rendering, units counted as
// centimetres where the document states pixels or nothing.
TEST_F(WriteAreaStatus, ViewSettingsAndUnits)
{
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    VWriteDocumentStyle settings = area->GetViewSettings();
    settings.dpi = int32_t(VGraphicContext::GetDpiScreen());
    area->SetViewSettings(settings);
    CheckRows({{"dpi?value=auto", "a", 1, 0, 0, 1, 1, 1, -1, ""}});
    settings.dpi = settings.dpi == 96 ? 120 : 96;
    area->SetViewSettings(settings);
    CheckRows({{"dpi?value=auto", "a", 1, 0, 0, 1, 1, 0, -1, ""}});
    settings.dpi = 72;
    settings.showHTMLWysiwyg = 1;
    area->SetViewSettings(settings);
    CheckRows({{"columnCount?value=2", "a", 1, 0, 0, 0, 0, -1, -1, ""},
               {"section/columnCount", "a", 1, 0, 0, 0, 0, -1, -1, nullptr}});
    settings.showHTMLWysiwyg = 0;
    area->SetViewSettings(settings);
    struct Unit {
        int32_t fStored;
        bool fCentimetres;
    };
    for (const Unit& u : {Unit{0, true}, Unit{2, true}, Unit{3, true}, Unit{1, false}, Unit{4, false}}) {
        SCOPED_TRACE(u.fStored);
        fDoc->GetDocument()->SetUserUnit(u.fStored);
        fDoc->AnnounceChange();
        CheckRows({{"userUnit?value=cm", "a", 1, 0, 0, 1, 1, u.fCentimetres ? 1 : 0, -1, ""}});
    }
}

// The papers come from the default printer, here a test printer of three
// papers, one listed on its side and one without a title of its own: the
// items beyond the list go, a paper without a title shows its name, the
// page matches a paper upright only, and the value chosen sets the page.
TEST_F(WriteAreaStatus, PaperItemsFollowThePrintersList)
{
    const VPrintMargins margins{18, 18, 18, 18};
    VPrinter::ReplaceSystemDefaultPrinter(VPrinter::CreatePDFPrinter(
        VString("Test printer"), {VPaper::CreateCustomPaper(VString("small"), VString("Small card"), 200, 300, margins),
                                  VPaper::CreateCustomPaper(VString("wide"), VString("Wide sheet"), 700, 500, margins),
                                  VPaper::CreateCustomPaper(VString("plain"), VString(), 400, 600, margins)}));
    struct Restore {
        ~Restore() { VPrinter::ReplaceSystemDefaultPrinter(nullptr); }
    } restore;
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    area->Select(0, 0);
    VDocText* doc = fDoc->GetDocument();
    struct Case {
        double fWidth, fHeight;
        const char* fValue;   // of "pageSize"
    };
    for (const Case& c : {Case{200, 300, "pageSize?index=1"}, Case{500, 700, "pageSize?index=2"}, Case{300, 200, ""},
                          Case{400, 600, "pageSize?index=3"}}) {
        SCOPED_TRACE(std::to_string(c.fWidth) + "x" + std::to_string(c.fHeight));
        doc->SetPageSize(c.fWidth, c.fHeight);
        fDoc->AnnounceChange();
        std::map<std::string, Seen> seen =
            Pass(area, {"pageSize", "pageSize?index=1", "pageSize?index=2", "pageSize?index=3", "pageSize?index=4"});
        EXPECT_EQ(seen["pageSize"].fValue, c.fValue);
        EXPECT_EQ(seen["pageSize?index=1"].fName, "Small card");
        EXPECT_EQ(seen["pageSize?index=2"].fName, "Wide sheet");
        EXPECT_EQ(seen["pageSize?index=3"].fName, "plain");
        EXPECT_TRUE(seen["pageSize?index=3"].fVisible);
        EXPECT_FALSE(seen["pageSize?index=4"].fVisible);
        for (int32_t i = 1; i <= 3; ++i)
            EXPECT_EQ(seen["pageSize?index=" + std::to_string(i)].fChecked,
                      std::string(c.fValue) == "pageSize?index=" + std::to_string(i));
    }
    // The wide sheet chosen: the page is set upright, and its item checked.
    ASSERT_TRUE(
        V8ZActionManager::Get().InvokeAction(VString("pageSize?index=2"), static_cast<I8ZActionHandler*>(area)));
    double width = 0, height = 0;
    ASSERT_TRUE(doc->GetPageSize(width, height));
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 700);
    EXPECT_TRUE(One(area, "pageSize?index=2").fChecked);
    // Beyond the list the action changes nothing.
    const std::string before = Stored(*fDoc);
    ASSERT_TRUE(
        V8ZActionManager::Get().InvokeAction(VString("pageSize?index=4"), static_cast<I8ZActionHandler*>(area)));
    EXPECT_EQ(Stored(*fDoc), before);
}

// Style sheets, pictures and tables: indexes of the sheets with their
// titles, items beyond the list hidden, anchoring of a selected picture,
// table actions only inside a table.
TEST_F(WriteAreaStatus, SheetPictureAndTableActions)
{
    const int32_t title = SheetIndex("Title");
    ASSERT_GT(title, 0);
    const std::string titleIndex = "styleSheet?index=" + std::to_string(title);
    const size_t count = fDoc->GetDocument()->GetClassStyles().GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH);
    VFormObject_Write* area = Area("a");
    area->Select(20, 20);
    std::map<std::string, Seen> seen =
        Pass(area, {"styleSheet", titleIndex, "styleSheet?index=0", "styleSheet?index=" + std::to_string(count + 1),
                    "image/styleSheet?value=?", "newLineStyleSheet", "newLineStyleSheet?value=auto", "updateStyleSheet",
                    "insertRowAbove", "deleteColumns", "anchorLayout", "refreshImages"});
    EXPECT_EQ(seen["styleSheet"].fValue, titleIndex);
    EXPECT_TRUE(seen[titleIndex].fChecked && seen[titleIndex].fVisible);
    EXPECT_EQ(seen[titleIndex].fName, "Title");
    EXPECT_FALSE(seen["styleSheet?index=0"].fVisible);
    EXPECT_FALSE(seen["styleSheet?index=" + std::to_string(count + 1)].fVisible);
    EXPECT_FALSE(seen["image/styleSheet?value=?"].fEnabled);
    EXPECT_EQ(seen["newLineStyleSheet"].fValue, "newLineStyleSheet?value=auto");
    EXPECT_TRUE(seen["newLineStyleSheet?value=auto"].fChecked);
    EXPECT_TRUE(seen["updateStyleSheet"].fEnabled);
    EXPECT_FALSE(seen["insertRowAbove"].fEnabled);
    EXPECT_FALSE(seen["deleteColumns"].fEnabled);
    EXPECT_FALSE(seen["anchorLayout"].fEnabled);
    EXPECT_TRUE(seen["refreshImages"].fEnabled);
    // Two sheets in the selection: mixed, no value.
    area->Select(13, 21);
    const Seen both = One(area, "styleSheet");
    EXPECT_TRUE(both.fMixed);
    EXPECT_EQ(both.fValue, "");
    // The same updating is offered in a read-only area.
    EXPECT_TRUE(One(Area("r"), "updateStyleSheet").fEnabled);

    // An inline picture selected exactly: anchoring says "inline"; the
    // picture's own anchoring items are disabled until it floats.
    VDocText* doc = fDoc->GetDocument();
    const VString bytes = doc->AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    VRefPtr<VDocImage> picture = AdoptRef(doc->InsertInlinePicture(6, 6, bytes));
    ASSERT_TRUE(picture);
    fDoc->AnnounceChange();
    area->Select(6, 7);
    seen = Pass(area, {"anchorLayout", "anchorLayout?value=inline", "image/anchorHorizontalAlign", "image/textAlign",
                       "image/styleSheet?value=?", "moveToFront"});
    EXPECT_EQ(seen["anchorLayout"].fValue, "anchorLayout?value=inline");
    EXPECT_TRUE(seen["anchorLayout"].fEnabled);
    EXPECT_TRUE(seen["anchorLayout?value=inline"].fChecked);
    EXPECT_FALSE(seen["image/anchorHorizontalAlign"].fEnabled);
    EXPECT_FALSE(seen["image/textAlign"].fEnabled);   // not a paragraph context
    EXPECT_TRUE(seen["image/styleSheet?value=?"].fEnabled);
    EXPECT_FALSE(seen["moveToFront"].fEnabled);
    // A wider selection holds the picture but does not select it.
    area->Select(5, 9);
    EXPECT_FALSE(One(area, "image/styleSheet?value=?").fEnabled);

    // A table: its rows and columns can be added and removed.
    VRefPtr<VDocTable> table = AdoptRef(doc->InsertTable(0, 2, 2));
    ASSERT_TRUE(table);
    fDoc->AnnounceChange();
    area->Select(0, 0);
    seen = Pass(area, {"insertRowAbove", "insertRowBelow", "deleteRows", "insertColumnToTheRight", "deleteColumns"});
    for (const char* action :
         {"insertRowAbove", "insertRowBelow", "deleteRows", "insertColumnToTheRight", "deleteColumns"})
        EXPECT_TRUE(seen[action].fEnabled) << action;
    // In the read-only area none is offered.
    EXPECT_FALSE(One(Area("r"), "insertRowAbove").fEnabled);
}

// The families the document carries beyond alignment and sheets, on a
// document the area's own actions prepared: decoration styles, shadow,
// transform and position of the characters; line height, lists, indent
// and margins of the paragraphs; borders by side and scope; a background
// picture with its size; the columns of the sections.
TEST_F(WriteAreaStatus, PreparedFamiliesReportWhatTheDocumentHolds)
{
    PrepareFamilies();
    CheckRows({
        // Characters.
        {"textUnderlineStyle", "a", 1, 0, 5, 1, 1, 0, 0, "textUnderlineStyle?value=dotted"},
        {"textUnderlineStyle", "a", 1, 0, 11, 1, 1, 0, 1, ""},   // dotted and solid
        {"textUnderlineStyle?value=dotted", "a", 1, 0, 5, 1, 1, 1, 0, ""},
        {"textUnderlineStyle?value=dotted", "a", 1, 0, 11, 1, 1, 1, 1, ""},
        {"textUnderlineStyle?value=none", "a", 1, 0, 5, 1, 1, 0, -1, ""},
        {"textShadowColor", "a", 1, 0, 5, 1, 1, 0, 0, "textShadowColor?value=#FF0000"},
        {"textShadowColor?value=#FF0000", "a", 1, 0, 5, 1, 1, 1, -1, ""},
        {"textShadowColor?value=transparent", "a", 1, 0, 5, 1, 1, 0, -1, ""},
        {"textShadowColor", "a", 1, 0, 11, 1, 1, 0, 1, ""},   // a shadow and none
        {"textShadowOffset", "a", 1, 0, 5, 1, 1, 0, 0, "textShadowOffset?value=2pt"},
        {"textShadowOffset?value=2pt", "a", 1, 0, 5, 1, 1, 1, -1, ""},
        {"textShadowOffset?value=3pt", "a", 1, 0, 5, 1, 1, 0, -1, ""},
        {"textShadowOffset?value=2cm", "a", 1, 0, 5, 0, 0, -1, -1, ""},   // points only
        {"textTransform", "a", 1, 0, 5, 1, 1, 0, 0, "textTransform?value=uppercase"},
        {"textTransform", "a", 1, 0, 11, 1, 1, 0, 1, ""},
        {"textTransform?value=uppercase", "a", 1, 0, 11, 1, 1, 1, 1, ""},
        {"textTransform?value=none", "a", 1, 0, 11, 1, 1, 0, 0, ""},
        {"fontSuperscript", "a", 1, 12, 14, 1, 1, 1, 0, ""},
        {"fontSuperscript", "a", 1, 12, 18, 1, 1, 1, 1, ""},
        {"fontSubscript", "a", 1, 12, 14, 1, 1, 0, 0, ""},
        // Paragraphs and lists.
        {"lineHeight", "a", 1, 13, 13, 1, 1, 0, 0, "lineHeight?value=150%"},
        {"lineHeight?value=150%", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        {"lineHeight", "a", 1, 3, 14, 1, 1, 0, 1, ""},
        {"listStyleType", "a", 1, 13, 13, 1, 1, 0, 0, "listStyleType?value=decimal"},
        {"listStyleType?value=decimal", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        {"listStyleType?value=disc", "a", 1, 13, 13, 1, 1, 0, -1, ""},
        {"listStartNumber", "a", 1, 13, 13, 1, 1, 0, 0, "listStartNumber?value=3"},
        {"listStartNumber?value=3", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        {"listStartNumber?value=auto", "a", 1, 13, 13, 1, 1, 0, -1, ""},
        {"textIndent", "a", 1, 13, 13, 1, 1, 0, 0, "textIndent?value=-12pt"},
        {"textIndent?value=-12pt", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        // Margins by side: one side set, the others not.
        {"marginLeft", "a", 1, 13, 13, 1, 1, 0, 0, "marginLeft?value=1cm"},
        {"marginLeft?value=1cm", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        {"margin", "a", 1, 13, 13, 1, 1, 0, 1, ""},
        {"marginLeftRight", "a", 1, 13, 13, 1, 1, 0, 1, ""},
        {"marginTopBottom", "a", 1, 13, 13, 1, 1, 0, 0, "marginTopBottom?value=0pt"},
        {"marginLeft", "a", 1, 3, 14, 1, 1, 0, 1, ""},
        // Borders: all sides differ, top and bottom agree; between the
        // paragraphs only top and bottom count; around them the sides.
        {"borderWidth", "a", 1, 13, 13, 1, 1, 0, 1, ""},
        {"borderWidthTopBottom", "a", 1, 13, 13, 1, 1, 0, 0, "borderWidthTopBottom?value=3pt"},
        {"borderWidthTopBottom?value=3pt", "a", 1, 13, 13, 1, 1, 1, -1, ""},
        {"paragraph/inside/borderWidth", "a", 1, 3, 14, 1, 1, 0, 0, "paragraph/inside/borderWidth?value=3pt"},
        {"paragraph/inside/borderWidthLeft", "a", 1, 3, 14, 0, 0, -1, -1, nullptr},
        {"paragraph/outside/borderWidthLeftRight", "a", 1, 3, 14, 1, 1, 0, 0,
         "paragraph/outside/borderWidthLeftRight?value=1pt"},
        {"borderStyle", "a", 1, 3, 14, 1, 1, 0, 0, "borderStyle?value=solid"},
        {"borderStyle?value=solid", "a", 1, 3, 14, 1, 1, 1, -1, ""},
        {"borderStyle?value=none", "a", 1, 3, 14, 1, 1, 0, -1, ""},
        {"borderStyle", "a", 1, 13, 21, 1, 1, 0, 1, ""},   // "Third" has none
        // A background picture: its size and repeat; another paragraph has
        // no picture, so only the clip is offered there.
        {"backgroundSizeH", "a", 1, 20, 20, 1, 1, 0, 0, "backgroundSizeH?value=cover"},
        {"backgroundSizeH?value=cover", "a", 1, 20, 20, 1, 1, 1, -1, ""},
        {"backgroundSizeH?value=contain", "a", 1, 20, 20, 1, 1, 0, -1, ""},
        {"backgroundRepeat", "a", 1, 20, 20, 1, 1, 0, 0, "backgroundRepeat?value=no-repeat"},
        {"backgroundRepeat?value=no-repeat", "a", 1, 20, 20, 1, 1, 1, -1, ""},
        {"backgroundOrigin", "a", 1, 20, 20, 1, 1, 0, 0, nullptr},
        {"backgroundOrigin", "a", 1, 13, 13, 0, 0, -1, -1, nullptr},
        {"backgroundClip", "a", 1, 13, 13, 1, 1, 0, 0, nullptr},
        // Columns of all sections, read in the section too; none in the
        // embedded mode.
        {"columnCount", "a", 1, 0, 0, 1, 1, 0, 0, "columnCount?value=2"},
        {"section/columnCount?value=2", "a", 1, 0, 0, 1, 1, 1, -1, ""},
        {"columnCount?value=2", "a", 2, 0, 0, 0, 0, -1, -1, ""},
    });
}

// Names no family knows, malformed strings, and the two actions the area
// leaves to others give no state and change nothing; without an editing
// view every action is disabled.
TEST_F(WriteAreaStatus, UnknownActionsAndNoView)
{
    VFormObject_Write* area = Area("a");
    const std::string before = Stored(*fDoc);
    VFormObjectWriteActionController& controller = area->GetActionController();
    for (const char* action : {"duplicate", "showClipboard", "noSuchAction", "noSuchAction?value=1",
                               "section/noSuchAction", "?value=center", "", "doc/duplicate"}) {
        SCOPED_TRACE(action);
        const stCompositeAction parsed{VString(action)};
        V8ZUIState state;
        state.SetChecked(true);
        EXPECT_FALSE(controller._GetActionStatus(parsed, state, area->GetVFrameTextEdit(), 0, 0, true));
        EXPECT_TRUE(state.IsChecked());
        EXPECT_FALSE(state.IsEnabled());
        EXPECT_EQ(controller.GetStatusCollection().Find(VString(action)), controller.GetStatusCollection().End());
    }
    // Impossible indexes and values that do not parse: a state, no change.
    std::map<std::string, Seen> seen = Pass(area, {"pageSize?index=-3", "styleSheet?index=x", "zoom?value=huge",
                                                   "dpi?value=", "listStartNumber?value=1e9"});
    EXPECT_FALSE(seen["pageSize?index=-3"].fVisible);
    EXPECT_FALSE(seen["styleSheet?index=x"].fEnabled);
    EXPECT_FALSE(seen["zoom?value=huge"].fChecked);
    EXPECT_FALSE(seen["listStartNumber?value=1e9"].fChecked);
    EXPECT_EQ(Stored(*fDoc), before);
    // No view.
    controller._SetActionsStatusDirty();
    for (const char* action : {"dpi", "fontBold", "textAlign?value=center", "print"}) {
        SCOPED_TRACE(action);
        const stCompositeAction parsed{VString(action)};
        V8ZUIState state;
        EXPECT_TRUE(controller._GetActionStatus(parsed, state, nullptr, 0, 0, true));
        EXPECT_FALSE(state.IsEnabled());
        EXPECT_FALSE(state.IsVisible());
        EXPECT_TRUE(parsed.fValueForUpdate.IsEmpty());
    }
}

// A menu bar with items bound to the actions follows the selection from
// one paragraph to another; the items of papers and style sheets beyond
// their lists go, those within take the document's titles.
TEST_F(WriteAreaStatus, AMenuBarFollowsTheSelection)
{
    const size_t papers = VPrinter::RetainSystemDefaultPrinter()->GetPaperList().size();
    const size_t sheets = fDoc->GetDocument()->GetClassStyles().GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH);
    static std::vector<std::string> sActions;
    sActions = {"textAlign?value=center",
                "textAlign?value=left",
                "fontUnderline",
                "fontBold",
                "listStyleType?value=disc",
                "styleSheet?index=1",
                "styleSheet?index=" + std::to_string(sheets + 1),
                "pageSize?index=1",
                "pageSize?index=" + std::to_string(papers + 1),
                "bookmark?index=1",
                "bookmark?index=2"};
    VActionNameQueries& queries = VActionNameQueries::Get();
    const auto previous = queries.fGet8ZActionFromMenuCommand;
    // Each item's command is its index in the list.
    queries.fGet8ZActionFromMenuCommand = [](OsType inCommand, VString& outAction) {
        if (inCommand < 1 || inCommand > sActions.size())
            return false;
        outAction = VString(sActions[inCommand - 1].c_str());
        return true;
    };
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("Format")));
    for (size_t i = 0; i < sActions.size(); ++i)
        menu->Append(VMenuItem(VString(("Item " + std::to_string(i + 1)).c_str()), OsType(i + 1)));
    bar->Append(menu.Get());
    constexpr int32_t kProcess = 9162;
    VTaskMenuBarController* menus = VTaskMenuBarController::ForProcess(kProcess);
    menus->SetMenuBarWithoutModel(bar.Get());
    VFormObject_Write* area = Area("a");
    auto refresh = [&] {
        V8ZActionUIStateCollection states;
        menus->IAH_GetExposedActions(states);
        EXPECT_EQ(states.GetCount(), sActions.size());
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        (void)menus->IAH_UpdateExposedActions(states);
    };
    auto item = [&](size_t inIndex) { return bar->FindItemByCommand(OsType(inIndex + 1)); };
    area->Select(1, 3);   // bold, underlined, left as no alignment
    refresh();
    EXPECT_FALSE(item(0)->IsChecked());
    EXPECT_TRUE(item(2)->IsChecked());
    EXPECT_TRUE(item(3)->IsChecked());
    area->Select(14, 14);   // centred, plain
    refresh();
    EXPECT_TRUE(item(0)->IsChecked());
    EXPECT_FALSE(item(1)->IsChecked());
    EXPECT_FALSE(item(2)->IsChecked());
    EXPECT_FALSE(item(3)->IsChecked());
    EXPECT_FALSE(item(4)->IsChecked());
    // Titles from the document and the printer; beyond the lists, hidden.
    EXPECT_TRUE(item(5)->IsVisible());
    EXPECT_NE(item(5)->GetTitle().ToStdString(), "Item 6");
    EXPECT_FALSE(item(6)->IsVisible());
    EXPECT_TRUE(item(7)->IsVisible());
    EXPECT_FALSE(item(8)->IsVisible());
    EXPECT_FALSE(item(9)->IsVisible());   // no bookmark
    // "Second" listed, a bookmark on "Third": the list item follows the
    // selection, the bookmark's item takes its name, the one beyond goes.
    area->Select(13, 13);
    ASSERT_TRUE(V8ZActionManager::Get().InvokeAction(VString("listStyleType?value=disc"),
                                                     static_cast<I8ZActionHandler*>(area)));
    ASSERT_TRUE(fDoc->GetDocument()->AddBookmark(VString("Ending"), 19, 24));
    fDoc->AnnounceChange();
    area->Select(14, 14);
    refresh();
    EXPECT_TRUE(item(4)->IsChecked());
    EXPECT_TRUE(item(0)->IsChecked());
    EXPECT_TRUE(item(9)->IsVisible());
    EXPECT_EQ(item(9)->GetTitle().ToStdString(), "Ending");
    EXPECT_FALSE(item(10)->IsVisible());
    area->Select(1, 3);
    refresh();
    EXPECT_FALSE(item(4)->IsChecked());
    EXPECT_FALSE(item(0)->IsChecked());
    EXPECT_TRUE(item(2)->IsChecked());
    VTaskMenuBarController::ForgetProcess(kProcess);
    queries.fGet8ZActionFromMenuCommand = previous;
}

// The value each action reports, sent back as an action, leaves the
// document as it is, and that action then reads checked.
TEST_F(WriteAreaStatus, StatusValuesRoundTrip)
{
    VFormObject_Write* area = Area("a");
    const VPaper& paper = *VPrinter::RetainSystemDefaultPrinter()->GetPaperList().front();
    VDocText* doc = fDoc->GetDocument();
    doc->SetPageSize(std::floor(std::min(paper.GetWidth(), paper.GetHeight()) + 0.5),
                     std::floor(std::max(paper.GetWidth(), paper.GetHeight()) + 0.5));
    doc->SetUserUnit(4);
    // Every character has a size and colours, every paragraph a sheet.
    VTextStyle sized;
    sized.fSet = VTextStyle::kSize | VTextStyle::kColor | VTextStyle::kBackColor;
    sized.fSize = 12;
    sized.fColor = 0xFF336699;
    sized.fBackColor = 0xFFFFFF00;
    doc->ApplyStyle(0, doc->GetLength(), sized);
    (void)doc->ApplyClassStyle(VString("normal"), 0, 18, kDOC_NODE_TYPE_PARAGRAPH);
    fDoc->AnnounceChange();
    for (const int32_t at : {1, 14, 20}) {
        for (const char* action :
             {"textAlign", "paragraph/textAlign", "styleSheet", "fontSize", "color", "backgroundColor", "userUnit",
              "pageSize", "pageOrientation", "section/pageOrientation", "dpi", "zoom", "pageMode"}) {
            SCOPED_TRACE(std::string(action) + " at " + std::to_string(at));
            area->Select(at, at + 2);
            const Seen status = One(area, action);
            ASSERT_FALSE(status.fValue.empty());
            SCOPED_TRACE(status.fValue);
            const std::string before = Meaning(*fDoc);
            EXPECT_TRUE(V8ZActionManager::Get().InvokeAction(VString(status.fValue.c_str()),
                                                             static_cast<I8ZActionHandler*>(area)));
            EXPECT_EQ(Meaning(*fDoc), before);
            area->Select(at, at + 2);
            EXPECT_TRUE(One(area, status.fValue).fChecked);
        }
    }
}

// The same for the families the prepared document holds: at each place,
// every value a state reports, sent back as an action, leaves the
// document meaning what it meant (its text and sheets, and every state of
// these actions at each place) and reads checked afterwards. A state
// without a value (mixed, or nothing to report) is skipped, and so are the
// values the rules never check: a decoration colour where the text has
// no such decoration, a shadow offset where it has no shadow, a border
// width of 0.
TEST_F(WriteAreaStatus, PreparedStatusValuesRoundTrip)
{
    PrepareFamilies();
    VFormObject_Write* area = Area("a");
    const std::vector<std::string> actions = {"textUnderlineStyle",
                                              "textUnderlineColor",
                                              "textLinethroughStyle",
                                              "textShadowColor",
                                              "textShadowOffset",
                                              "textTransform",
                                              "lineHeight",
                                              "listStyleType",
                                              "listStartNumber",
                                              "textIndent",
                                              "direction",
                                              "verticalAlign",
                                              "marginLeft",
                                              "marginTopBottom",
                                              "paddingTop",
                                              "borderStyle",
                                              "borderStyleTop",
                                              "borderWidthTopBottom",
                                              "borderWidthLeftRight",
                                              "borderColorTop",
                                              "borderRadius",
                                              "paragraph/inside/borderWidth",
                                              "paragraph/outside/borderStyle",
                                              "width",
                                              "minWidth",
                                              "minHeight",
                                              "paragraph/backgroundColor",
                                              "backgroundRepeat",
                                              "backgroundSizeH",
                                              "backgroundSizeV",
                                              "backgroundPositionH",
                                              "backgroundPositionV",
                                              "backgroundClip",
                                              "backgroundOrigin",
                                              "columnCount",
                                              "columnSpacing",
                                              "columnRuleStyle",
                                              "columnRuleWidth",
                                              "section/columnCount",
                                              "section/marginTop",
                                              "doc/paddingLeft",
                                              "newLineStyleSheet"};
    const std::pair<int32_t, int32_t> places[] = {{0, 5}, {13, 13}, {20, 20}, {0, 14}};
    // What the document means to these actions and to the text.
    auto meaning = [&] {
        const VDocText& doc = *fDoc->GetDocument();
        std::string out = doc.GetPlainText(0, doc.GetLength()).ToStdString() + "|";
        for (const VDocFlow::ParaAt& at : doc.GetParagraphs())
            out += at.fParagraph->GetClass().ToStdString() + ",";
        for (const auto& [start, end] : places) {
            area->Select(start, end);
            for (const auto& [action, seen] : Pass(area, actions))
                out += action + "=" + seen.fValue + (seen.fMixed ? "*" : "") + (seen.fEnabled ? "" : "~") + "\n";
        }
        return out;
    };
    size_t tried = 0;
    for (const auto& [start, end] : places) {
        for (const std::string& action : actions) {
            SCOPED_TRACE(action + " at " + std::to_string(start) + "-" + std::to_string(end));
            area->Select(start, end);
            const Seen status = One(area, action);
            if (status.fValue.empty() || !status.fEnabled)
                continue;
            const bool decorated = start == 0 && end == 5;
            const std::string& value = status.fValue;
            if ((!decorated && (action == "textUnderlineColor" || action == "textShadowOffset")) ||
                action == "textLinethroughColor" ||
                (value.find("borderWidth") != std::string::npos && value.ends_with("?value=0pt")))
                continue;
            ++tried;
            SCOPED_TRACE(status.fValue);
            const std::string before = meaning();
            area->Select(start, end);
            EXPECT_TRUE(V8ZActionManager::Get().InvokeAction(VString(status.fValue.c_str()),
                                                             static_cast<I8ZActionHandler*>(area)));
            EXPECT_EQ(meaning(), before);
            area->Select(start, end);
            EXPECT_TRUE(One(area, status.fValue).fChecked);
        }
    }
    // Most of them report a value somewhere.
    EXPECT_GT(tried, actions.size() * 2);
}

// One pass computes each style of the selection once, however many
// actions ask for it; after an action, until the selection moves, a pass
// answers from the states kept without computing them again.
TEST_F(WriteAreaStatus, EachStyleOncePerPassAndDeferredPasses)
{
    VFormObject_Write* area = Area("a");
    area->Select(0, 14);
    const std::vector<std::string> actions = {"fontBold",
                                              "fontItalic",
                                              "fontSize",
                                              "textUnderlineStyle",
                                              "textTransform",
                                              "textAlign",
                                              "lineHeight",
                                              "paragraph/marginLeft",
                                              "listStyleType",
                                              "styleSheet",
                                              "userUnit",
                                              "pageSize",
                                              "pageOrientation",
                                              "section/differentFirstPage",
                                              "section/columnCount",
                                              "anchorLayout",
                                              "image/width",
                                              "insertRowAbove",
                                              "textAlign?value=center",
                                              "styleSheet?index=1",
                                              "borderStyle?value=solid"};
    VFormObjectWriteActionController& controller = area->GetActionController();
    const auto before = controller.GetStyleComputations();
    (void)Pass(area, actions);
    const auto after = controller.GetStyleComputations();
    EXPECT_EQ(after.fDocument - before.fDocument, 1);
    EXPECT_EQ(after.fParagraph - before.fParagraph, 1);
    EXPECT_EQ(after.fImage - before.fImage, 1);
    EXPECT_EQ(after.fSection - before.fSection, 1);
    EXPECT_EQ(after.fCharacters - before.fCharacters, 1);
    // An action, then passes in deferred mode: the states come from what
    // was kept, the styles are not computed again.
    ASSERT_TRUE(V8ZActionManager::Get().InvokeAction(VString("fontItalic"), static_cast<I8ZActionHandler*>(area)));
    EXPECT_TRUE(controller.IsDeferredUpdateActionsStatus());
    const auto invoked = controller.GetStyleComputations();
    const std::map<std::string, Seen> first = Pass(area, actions);
    EXPECT_TRUE(first.at("fontItalic").fChecked);   // the whole selection is italic now
    const auto deferred = controller.GetStyleComputations();
    EXPECT_EQ(deferred.fCharacters - invoked.fCharacters, 1);
    const std::map<std::string, Seen> second = Pass(area, actions);
    const auto again = controller.GetStyleComputations();
    EXPECT_EQ(again.fCharacters, deferred.fCharacters);
    EXPECT_EQ(again.fParagraph, deferred.fParagraph);
    EXPECT_EQ(second.at("textAlign").fMixed, first.at("textAlign").fMixed);
    // The selection moves: computed afresh.
    area->Select(13, 13);
    EXPECT_FALSE(controller.IsDeferredUpdateActionsStatus());
    EXPECT_EQ(Pass(area, {"textAlign"})["textAlign"].fValue, "textAlign?value=center");
    EXPECT_GT(controller.GetStyleComputations().fParagraph, again.fParagraph);
    // An invocation computes none of the styles more than once, whatever
    // its family.
    for (const char* action :
         {"textAlign?value=right", "fontUnderline", "textShadowColor?value=#00FF00", "lineHeight?value=120%",
          "paragraph/inside/borderWidth?value=2pt", "section/columnCount?value=2", "styleSheet?index=1",
          "pageOrientation?value=landscape", "anchorLayout?value=front", "undo"}) {
        SCOPED_TRACE(action);
        area->Select(0, 14);
        const auto from = controller.GetStyleComputations();
        ASSERT_TRUE(V8ZActionManager::Get().InvokeAction(VString(action), static_cast<I8ZActionHandler*>(area)));
        const auto to = controller.GetStyleComputations();
        EXPECT_LE(to.fDocument - from.fDocument, 1);
        EXPECT_LE(to.fParagraph - from.fParagraph, 1);
        EXPECT_LE(to.fImage - from.fImage, 1);
        EXPECT_LE(to.fSection - from.fSection, 1);
        EXPECT_LE(to.fCharacters - from.fCharacters, 1);
    }
}

namespace {

// The items of a menu and its submenus as "identifier=title" lines, with
// the marks: "+" checked, "*" mixed, "~" disabled, "!" hidden.
void WriteMenuLines(VMenu& inMenu, const std::string& inIndent, std::vector<std::string>& ioLines)
{
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem* item = inMenu.GetItem(i);
        if (item->IsSeparator()) {
            ioLines.push_back(inIndent + "-");
            continue;
        }
        std::string line = inIndent + item->GetCommandID().ToStdString() + "=" + item->GetTitle().ToStdString();
        if (item->IsChecked())
            line += " +";
        if (item->IsMixed())
            line += " *";
        if (!item->IsEnabled())
            line += " ~";
        if (!item->IsVisible())
            line += " !";
        ioLines.push_back(line);
        if (item->GetSubMenu() != nullptr)
            WriteMenuLines(*item->GetSubMenu(), inIndent + "  ", ioLines);
    }
}

std::vector<std::string> MenuLines(VFormObject_Write* inArea, bool inReadOnly)
{
    VRefPtr<VMenu> menu = AdoptRef(inArea->GetContextMenu()->RetainMenu(inReadOnly));
    std::vector<std::string> lines;
    WriteMenuLines(*menu, "", lines);
    return lines;
}

bool HasLine(const std::vector<std::string>& inLines, const std::string& inLine)
{
    for (const std::string& line : inLines)
        if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' ')) == inLine)
            return true;
    return false;
}

bool HasID(const std::vector<std::string>& inLines, const std::string& inID)
{
    for (const std::string& line : inLines) {
        const size_t from = line.find_first_not_of(' ');
        if (from != std::string::npos && line.compare(from, inID.size() + 1, inID + "=") == 0)
            return true;
    }
    return false;
}

}   // namespace

// The context menu, shown by simulation: the editing items, the shared
// document submenu, the section, paragraph and style-sheet submenus, each
// "#" item marked from its action's state; read-only areas lose what
// changes the document, the embedded mode what concerns pages.
TEST_F(WriteAreaStatus, TheContextMenuIsMarkedFromTheActionStates)
{
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    area->Select(13, 13);
    std::vector<std::string> lines = MenuLines(area, false);
    for (const char* id : {"Cut", "Copy", "Paste", "Document", "Document:Zoom", "Document:PageViewMode",
                           "Document:PageSize", "Section", "Paragraph", "Paragraph:TextAlign", "Paragraph:StyleSheet"})
        EXPECT_TRUE(HasID(lines, id)) << id;
    EXPECT_TRUE(HasLine(lines, "#zoom?value=100%=100% +"));
    EXPECT_TRUE(HasLine(lines, "#pageMode?value=page=TE_TokenPage +"));
    EXPECT_TRUE(HasLine(lines, "#textAlign?value=center=TE_TokenCenter +"));
    EXPECT_TRUE(HasLine(lines, "#textAlign?value=left=TE_TokenLeft"));
    // Titles are the localized keys (the test has no application texts).
    EXPECT_TRUE(HasLine(lines, "#visibleHorizontalRuler=TE_ShowRulerHor +"));
    EXPECT_TRUE(HasLine(lines, "#visibleHeaders=TE_ShowHeaders"));
    // Style sheets take their names, the current one checked.
    area->Select(20, 20);
    lines = MenuLines(area, false);
    EXPECT_TRUE(HasLine(lines, "#styleSheet?index=" + std::to_string(SheetIndex("Title")) + "=Title +"));
    // The character decorations: "Third" is neither bold nor underlined.
    EXPECT_TRUE(HasID(lines, "Style"));
    EXPECT_TRUE(HasID(lines, "#fontBold"));
    EXPECT_FALSE(HasID(lines, "Image"));   // no picture selected
    // No table: no table items.
    EXPECT_FALSE(HasID(lines, "#insertRowAbove"));
    // A selection over two alignments checks neither value.
    area->Select(3, 14);
    lines = MenuLines(area, false);
    EXPECT_TRUE(HasLine(lines, "#textAlign?value=center=TE_TokenCenter"));
    EXPECT_TRUE(HasLine(lines, "#textAlign?value=left=TE_TokenLeft"));
    // Read-only: no cut nor paste, no paragraph nor character items,
    // document changes disabled.
    lines = MenuLines(Area("r"), true);
    EXPECT_FALSE(HasID(lines, "Cut"));
    EXPECT_FALSE(HasID(lines, "Paste"));
    EXPECT_TRUE(HasID(lines, "Copy"));
    EXPECT_FALSE(HasID(lines, "Paragraph"));
    EXPECT_FALSE(HasID(lines, "Style"));
    EXPECT_TRUE(HasLine(lines, "#section/differentFirstPage=TE_FirstPageDifferent ~ !"));
    EXPECT_TRUE(HasLine(lines, "#zoom?value=100%=100% +"));
    // Embedded: no section, no page frames, headers nor footers to show;
    // the draft view has no page frames either.
    SetPageMode(area, 2);
    lines = MenuLines(area, false);
    EXPECT_FALSE(HasID(lines, "Section"));
    EXPECT_FALSE(HasID(lines, "#visiblePageFrames"));
    EXPECT_FALSE(HasID(lines, "#visibleHeaders"));
    EXPECT_FALSE(HasID(lines, "InsertPageBreak"));
    EXPECT_FALSE(HasID(lines, "#insertColumnBreak"));
    EXPECT_TRUE(HasLine(lines, "#pageMode?value=embedded=TE_TokenWeb +"));
    SetPageMode(area, 0);
    lines = MenuLines(area, false);
    EXPECT_TRUE(HasID(lines, "Section"));
    EXPECT_FALSE(HasID(lines, "#visibleFooters"));
}

// The submenus every area shares are built once for a page mode and a
// printer, and again for another mode only.
TEST_F(WriteAreaStatus, SharedSubmenusAreBuiltOncePerModeAndPrinter)
{
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    (void)MenuLines(area, false);
    const uint32_t builds = VFormObjectWrite_ContextMenu::GetSharedMenuBuilds();
    (void)MenuLines(area, false);
    (void)MenuLines(Area("r"), true);
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(), builds);
    SetPageMode(area, 0);
    (void)MenuLines(area, false);
    EXPECT_EQ(VFormObjectWrite_ContextMenu::GetSharedMenuBuilds(), builds + 1);
    // A menu kept from before the rebuild still holds its own submenus.
    VRefPtr<VMenu> kept = AdoptRef(area->GetContextMenu()->RetainMenu(false));
    SetPageMode(area, 2);
    (void)MenuLines(area, false);
    EXPECT_NE(kept->FindItemByCommandID(VString("#pageSize?index=1")), nullptr);
}

// Items chosen by simulation reach the area's actions through the action
// manager, one undo step each; identifiers no item has, and items the
// states disable, do nothing.
TEST_F(WriteAreaStatus, SimulatedChoicesReachTheActions)
{
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    area->Select(1, 3);
    area->SelectContextMenuItemByCommandID(VString("#textAlign?value=right"));
    VRefPtr<VTreeTextStyle> styles = AdoptRef(fDoc->GetDocument()->RetainStyles(0, 11));
    EXPECT_EQ(styles->fUniform.fAlign, VTextStyle::kAlignRight);
    area->SelectContextMenuItemByCommandID(VString("#zoom?value=150%"));
    EXPECT_EQ(area->GetViewSettings().zoom, 150);
    area->SelectContextMenuItemByCommandID(VString("Undo"));
    styles = AdoptRef(fDoc->GetDocument()->RetainStyles(0, 11));
    EXPECT_FALSE(styles->fUniform.Has(VTextStyle::kAlign) && styles->fUniform.fAlign == VTextStyle::kAlignRight);
    const std::string before = Stored(*fDoc);
    for (const char* id : {"#noSuchAction", "NoSuchItem", "#textAlign?value=nowhere", "Document", ""})
        area->SelectContextMenuItemByCommandID(VString(id));
    EXPECT_EQ(Stored(*fDoc), before);
    // The read-only area's disabled item does nothing.
    const std::string locked = Stored(*fLocked);
    Area("r")->SelectContextMenuItemByCommandID(VString("#textAlign?value=right"));
    EXPECT_EQ(Stored(*fLocked), locked);
    // In a table its actions are offered with their own titles.
    VRefPtr<VDocTable> table = AdoptRef(fDoc->GetDocument()->InsertTable(0, 1, 1));
    ASSERT_TRUE(table);
    fDoc->AnnounceChange();
    area->Select(0, 0);
    const std::vector<std::string> lines = MenuLines(area, false);
    EXPECT_TRUE(HasLine(lines, "#insertRowBelow=TE_InsertRowBelow"));
    area->SelectContextMenuItemByCommandID(VString("#insertRowBelow"));
    EXPECT_EQ(table->GetRowCount(), 2);
}

// A selected picture brings its anchoring submenu, its layout checked,
// after its style sheets and common items; an inline picture has only the
// three layouts. Choosing another layout floats it; the floating picture
// selected then offers its order, alignments, origin, section and pages.
TEST_F(WriteAreaStatus, APictureSelectedBringsItsAnchoringMenu)
{
    VDocText* doc = fDoc->GetDocument();
    const VString bytes = doc->AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    VRefPtr<VDocImage> picture = AdoptRef(doc->InsertInlinePicture(6, 6, bytes));
    ASSERT_TRUE(picture);
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    area->Select(6, 7);
    const std::vector<std::string> lines = MenuLines(area, false);
    EXPECT_TRUE(HasID(lines, "Image"));
    EXPECT_TRUE(HasLine(lines, "#anchorLayout=TE_AnchorLayout"));
    EXPECT_TRUE(HasLine(lines, "#anchorLayout?value=inline=TE_TokenInline +"));
    EXPECT_TRUE(HasLine(lines, "#anchorLayout?value=front=TE_TokenFront"));
    EXPECT_TRUE(HasLine(lines, "#anchorLayout?value=behind=TE_TokenBehind"));
    for (const char* absent : {"#moveToFront", "#moveToBack", "#anchorHorizontalAlign", "#anchorOrigin", "#anchorPage"})
        EXPECT_FALSE(HasID(lines, absent)) << absent;
    // The anchoring comes last in the picture's menu.
    const auto anchorAt = std::find(lines.begin(), lines.end(), "  #anchorLayout=TE_AnchorLayout");
    const auto borderAt = std::find(lines.begin(), lines.end(), "  Image:Border=TE_Border");
    ASSERT_NE(anchorAt, lines.end());
    ASSERT_NE(borderAt, lines.end());
    EXPECT_LT(borderAt, anchorAt);
    area->SelectContextMenuItemByCommandID(VString("#anchorLayout?value=front"));
    ASSERT_EQ(fDoc->GetDocument()->GetFloatingImages().size(), 1u);
    EXPECT_TRUE(fDoc->GetDocument()->GetInlineImages().empty());
    area->GetVFrameTextEdit()->SelectFixedNodeByID(fDoc->GetDocument()->GetFloatingImages().front()->GetID());
    const std::vector<std::string> floating = MenuLines(area, false);
    EXPECT_TRUE(HasLine(floating, "#anchorLayout?value=front=TE_TokenFront +"));
    for (const char* present : {"#moveToFront", "#moveToBack", "#anchorHorizontalAlign", "#anchorVerticalAlign"})
        EXPECT_TRUE(HasID(floating, present)) << present;
    // It floats at its place from the paper's corner: left and top.
    EXPECT_TRUE(HasLine(floating, "#anchorHorizontalAlign?value=left=TE_TokenLeft +"));
    EXPECT_TRUE(HasLine(floating, "#anchorHorizontalAlign?value=center=TE_TokenCenter"));
    area->SelectContextMenuItemByCommandID(VString("#anchorLayout?value=inline"));
    EXPECT_TRUE(fDoc->GetDocument()->GetFloatingImages().empty());
}

// The whole simulated menu, item by item with its marks, for the plain
// enterable area, a selection over several styles, the read-only area and
// a dimmed one, in the three page modes and with exact HTML rendering, compared with golden files (OVAK_UPDATE_GOLDEN=1
// writes them again).
TEST_F(WriteAreaStatus, TheWholeMenuMatchesItsGoldenFiles)
{
    struct Case {
        const char* fFile;
        const char* fArea;
        int32_t fMode;
        bool fWysiwyg;
        int32_t fStart, fEnd;
    };
    const Case cases[] = {
        {"write-menu-page.txt", "a", 1, false, 13, 13},     {"write-menu-draft.txt", "a", 0, false, 0, 5},
        {"write-menu-embedded.txt", "a", 2, false, 20, 22}, {"write-menu-wysiwyg.txt", "a", 1, true, 13, 13},
        {"write-menu-readonly.txt", "r", 1, false, 13, 13}, {"write-menu-styled.txt", "a", 1, false, 3, 14},
        {"write-menu-dimmed.txt", "a", 1, false, 13, 13},
    };
    const char* update = std::getenv("OVAK_UPDATE_GOLDEN");
    VFontMgr::GetLastUsedFontNameMgr().Clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fFile);
        // The styled case has last used fonts and a header with its
        // items, the other ones neither.
        if (std::string(c.fFile) == "write-menu-styled.txt") {
            VFontMgr::AddLastUsedFontName(VString("DejaVu Serif"), false);
            VFontMgr::AddLastUsedFontName(VString("DejaVu Sans"), false);
            VRefPtr<VDocContainer> header = AdoptRef(fDoc->GetDocument()->RetainHeader(1, kPageSection_All, true));
            ASSERT_TRUE(header);
            fDoc->AnnounceChange();
        }
        VFormObject_Write* area = Area(c.fArea);
        // The dimmed case: the area as a method disables it.
        const bool dimmed = std::string(c.fFile) == "write-menu-dimmed.txt";
        area->SetEnabled(!dimmed);
        VWriteDocumentStyle settings = area->GetViewSettings();
        settings.layoutPageMode = uint8_t(c.fMode);
        settings.showHTMLWysiwyg = c.fWysiwyg ? 1 : 0;
        area->SetViewSettings(settings);
        area->Select(c.fStart, c.fEnd);
        std::string dump;
        for (const std::string& line : MenuLines(area, std::string(c.fArea) == "r" || dimmed))
            dump += line + "\n";
        area->SetEnabled(true);
        const std::filesystem::path golden = std::filesystem::path(OVAK_TEST_DATA_DIR) / c.fFile;
        if (update != nullptr && std::string(update) == "1")
            std::ofstream(golden, std::ios::binary) << dump;
        ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing: run with OVAK_UPDATE_GOLDEN=1";
        std::ifstream in(golden, std::ios::binary);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(dump, expected.str());
    }
    VFontMgr::GetLastUsedFontNameMgr().Clear();
}

// A right-click opens the menu; the user's choice, scripted through its
// submenus, is performed; a cancelled menu changes nothing.
TEST_F(WriteAreaStatus, ARightClickOpensTheMenuAndPerformsTheChoice)
{
    VFormObject_Write* area = Area("a");
    SetPageMode(area, 1);
    area->Select(1, 3);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    const std::string before = Stored(*fDoc);
    EXPECT_TRUE(area->DoMouseDown(VPoint{10, 10}, false, true));
    EXPECT_EQ(Stored(*fDoc), before);
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("TE_ParagraphProperties")));
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("TE_TextAlign")));
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("TE_TokenRight")));
    EXPECT_TRUE(area->DoMouseDown(VPoint{10, 10}, false, true));
    EXPECT_EQ(answers.GetPendingCount(), 0u);
    VRefPtr<VTreeTextStyle> styles = AdoptRef(fDoc->GetDocument()->RetainStyles(0, 11));
    EXPECT_EQ(styles->fUniform.fAlign, VTextStyle::kAlignRight);
    answers.Reset();
}
