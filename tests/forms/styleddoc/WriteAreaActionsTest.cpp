// The standard actions of a styled-document area in a running form, sent
// through the action manager: what they change in the area's document, the
// one undo step each change takes, the edited flag and the after-edit
// handling; an area that cannot be entered; and the words of the values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/dialogs/DialogScript.h"
#include "InterpreterHarness.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextEdit_ContextMenu.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VPrinter.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VStyledText.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "tests/forms/printing/PdfTools.h"

using namespace ovak;

namespace {

const char* kActionAreaForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100},
 "r":{"type":"write","dataSource":"vLocked","enterable":false,"left":0,"top":110,"width":300,"height":100}
}}]})";

class WriteAreaActions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        (void)VI_Manager::Init();
    }
    // Both areas show a document of two paragraphs, "Hello world" and
    // "Second", with a paragraph style sheet "Title".
    void SetUp() override
    {
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kActionAreaForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Doc"), nullptr, definition.GetObject()));
        fDoc = NewDocument("vDoc");
        fLocked = NewDocument("vLocked");
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        ASSERT_TRUE(fContext.GotoPage(1));
        ASSERT_NE(Area("a"), nullptr);
        ASSERT_TRUE(Area("a")->HasTextEdit());
        ASSERT_TRUE(Area("r")->HasTextEdit());
    }
    VRefPtr<IWriteIntf> NewDocument(const char* inVariable)
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Hello world\rSecond"));
        VRefPtr<VDocClassStyle> title(new VDocClassStyle(), false);
        title->SetClass(VString("Title"));
        VTextStyle big;
        big.fSet = VTextStyle::kSize;
        big.fSize = 20;
        title->SetTextStyle(big);
        (void)doc->GetClassStyles().AddOrReplaceClassStyle(title.Get());
        VRefPtr<IWriteIntf> intf = AdoptRef(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(intf.Get()), false);
        EXPECT_TRUE(h.SetJSONValue(inVariable, VJSONValue(object.Get())));
        return intf;
    }
    VFormObject_Write* Area(const char* inName)
    {
        return dynamic_cast<VFormObject_Write*>(fContext.FindObjectByName(VString(inName)));
    }
    static bool Invoke(VFormObject_Write* inArea, const char* inAction)
    {
        return V8ZActionManager::Get().InvokeAction(VString(inAction), static_cast<I8ZActionHandler*>(inArea));
    }
    // The whole document in its stored form: any change shows in it.
    static std::string Stored(const IWriteIntf& inIntf)
    {
        return VDocHTMLParserSerializer::SerializeDocument(*inIntf.GetDocument()).ToStdString();
    }
    static VTextStyle StyleOf(const IWriteIntf& inIntf, int32_t inStart, int32_t inEnd)
    {
        VRefPtr<VTreeTextStyle> styles = AdoptRef(inIntf.GetDocument()->RetainStyles(inStart, inEnd));
        return styles->fUniform;
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VRefPtr<IWriteIntf> fDoc, fLocked;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
};

}   // namespace

// Each action that changes the document, on "world" selected: the change
// is there, the text is marked edited, after-edit ran once, and one undo
// puts the whole document back (redo brings the change again).
TEST_F(WriteAreaActions, EachChangeIsOneUndoStepAndOneEdit)
{
    struct Case {
        const char* fAction;
        std::function<bool(const IWriteIntf&)> fChanged;   // reads the change back
    };
    const Case cases[] = {
        {"fontBold", [](const IWriteIntf& d) { return StyleOf(d, 6, 11).fBold && !StyleOf(d, 0, 5).fBold; }},
        {"fontItalic", [](const IWriteIntf& d) { return StyleOf(d, 6, 11).fItalic; }},
        {"fontUnderline", [](const IWriteIntf& d) { return StyleOf(d, 6, 11).fUnderline; }},
        {"fontLinethrough", [](const IWriteIntf& d) { return StyleOf(d, 6, 11).fStrike; }},
        {"fontSize?value=14pt", [](const IWriteIntf& d) { return StyleOf(d, 6, 11).fSize == 14; }},
        {"color?value=#FF0000", [](const IWriteIntf& d) { return StyleOf(d, 6, 11).fColor == 0xFFFF0000; }},
        {"textAlign?value=center",
         [](const IWriteIntf& d) {
             // The paragraph of the selection, not the next one.
             return StyleOf(d, 0, 11).fAlign == VTextStyle::kAlignCenter && !StyleOf(d, 12, 18).Has(VTextStyle::kAlign);
         }},
        {"paragraph/textAlign?value=justify",
         [](const IWriteIntf& d) { return StyleOf(d, 0, 11).fAlign == VTextStyle::kAlignJustify; }},
        {"styleSheet?value=Title",
         [](const IWriteIntf& d) {
             return d.GetDocument()->GetParagraphAt(0).fParagraph->GetClass().EqualToString(VString("Title"), true);
         }},
        {"userUnit?value=mm", [](const IWriteIntf& d) { return d.GetDocument()->GetUserUnit() == 4; }},
        {"pageSize?index=1",
         [](const IWriteIntf& d) {
             const VPaper& paper = *VPrinter::RetainSystemDefaultPrinter()->GetPaperList().front();
             double width = 0, height = 0;
             return d.GetDocument()->GetPageSize(width, height) &&
                    width == std::floor(std::min(paper.GetWidth(), paper.GetHeight()) + 0.5) &&
                    height == std::floor(std::max(paper.GetWidth(), paper.GetHeight()) + 0.5);
         }},
        {"pageOrientation?value=landscape",
         [](const IWriteIntf& d) { return d.GetDocument()->GetSectionOrientation(1) == 1; }},
        {"section/differentFirstPage",
         [](const IWriteIntf& d) {
             VRefPtr<VDocClassStyle> first =
                 AdoptRef(const_cast<VDocText*>(d.GetDocument())->RetainSection(1, kPageSection_First, false));
             return bool(first);
         }},
        {"section/differentLeftRightPages",
         [](const IWriteIntf& d) {
             auto* doc = const_cast<VDocText*>(d.GetDocument());
             VRefPtr<VDocClassStyle> left = AdoptRef(doc->RetainSection(1, kPageSection_Left, false));
             VRefPtr<VDocClassStyle> right = AdoptRef(doc->RetainSection(1, kPageSection_Right, false));
             return left && right;
         }},
        {"insertSectionBreak",
         [](const IWriteIntf& d) {
             return d.GetDocument()->GetSectionCount() == 2 &&
                    d.GetDocument()->GetPlainText(0, d.GetDocument()->GetLength()).ToStdString() ==
                        "Hello \r\rSecond\r";
         }},
        {"insertPageBreak",
         [](const IWriteIntf& d) {
             return d.GetDocument()->GetParagraphAt(7).fParagraph->GetBreakBefore() == VDocParagraph::kBreakBefore_Page;
         }},
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAction);
        area->SetEditedTextDirty(false);
        view->ResetUndoRedo();
        area->Select(6, 11);
        const std::string before = Stored(*fDoc);
        const uint32_t afterEdits = area->GetAfterEditCalls();
        ASSERT_TRUE(Invoke(area, c.fAction));
        EXPECT_TRUE(c.fChanged(*fDoc));
        const std::string changed = Stored(*fDoc);
        EXPECT_NE(changed, before);
        EXPECT_TRUE(area->IsEditedTextDirty());
        EXPECT_EQ(area->GetAfterEditCalls(), afterEdits + 1);
        // The view shows the document's text.
        EXPECT_EQ(view->GetText().ToStdString(),
                  fDoc->GetDocument()->GetPlainText(0, fDoc->GetDocument()->GetLength() - 1).ToStdString());
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
        ASSERT_TRUE(Invoke(area, "redo"));
        EXPECT_EQ(Stored(*fDoc), changed);
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
    }
}

// A toggle turns off what the whole selection has, and on what only a part
// of it has; the second toggle is its own undo step.
TEST_F(WriteAreaActions, TogglesFollowTheWholeSelection)
{
    VFormObject_Write* area = Area("a");
    area->Select(0, 5);
    ASSERT_TRUE(Invoke(area, "fontBold"));
    area->Select(0, 11);   // "Hello" bold, " world" not: mixed
    ASSERT_TRUE(Invoke(area, "fontBold"));
    EXPECT_FALSE(StyleOf(*fDoc, 0, 11).fBold);
    ASSERT_TRUE(Invoke(area, "fontBold"));
    EXPECT_TRUE(StyleOf(*fDoc, 0, 11).fBold);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_FALSE(StyleOf(*fDoc, 0, 11).fBold);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_TRUE(StyleOf(*fDoc, 0, 5).fBold);
    EXPECT_FALSE(StyleOf(*fDoc, 6, 11).fBold);
    // "Hello" made plain again states its weight, " world" states none:
    // neither is bold, so the toggle makes both bold.
    area->Select(0, 5);
    ASSERT_TRUE(Invoke(area, "fontBold"));
    area->Select(0, 11);
    ASSERT_TRUE(Invoke(area, "fontBold"));
    EXPECT_TRUE(StyleOf(*fDoc, 0, 11).fBold);
    ASSERT_TRUE(Invoke(area, "undo"));
    ASSERT_TRUE(Invoke(area, "undo"));
    // "section/differentFirstPage" twice gives the first state back.
    const std::string start = Stored(*fDoc);
    ASSERT_TRUE(Invoke(area, "section/differentFirstPage"));
    ASSERT_TRUE(Invoke(area, "section/differentFirstPage"));
    EXPECT_EQ(Stored(*fDoc), start);
}

// Actions that are known but cannot apply answer true and change nothing:
// no undo step, no edit; unknown or malformed ones answer false.
TEST_F(WriteAreaActions, RefusedValuesAndUnknownNamesChangeNothing)
{
    struct Case {
        const char* fAction;
        bool fHandled;
    };
    const Case cases[] = {
        {"fontSize?value=abc", true},
        {"fontSize?value=12px", true},
        {"color?value=notacolour", true},
        {"image/textAlign?value=center", true},   // a context the paragraphs refuse
        {"styleSheet?value=Nothing", true},       // no such sheet
        {"styleSheet?value=", true},
        {"dpi?value=500", true},
        {"dpi?value=50", true},
        {"zoom?value=10%", true},
        {"zoom?value=150", true},   // not a percentage
        {"pageSize?index=0", true},
        {"pageSize?index=100000", true},
        {"pageSize?index=two", true},
        {"header/remove", true},   // the section has no header
        {"section/reset", true},   // nor properties of its own
        {"textAlign", false},      // without its value it is not the paragraph action
        {"noSuchAction", false},
        {"noSuchAction?value=1", false},
        {"section/noSuchAction", false},
        {"?value=center", false},
        {"", false},
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    area->SetEditedTextDirty(false);
    view->ResetUndoRedo();
    const VWriteDocumentStyle settings = area->GetViewSettings();
    const std::string before = Stored(*fDoc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAction);
        area->Select(6, 11);
        EXPECT_EQ(Invoke(area, c.fAction), c.fHandled);
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
        EXPECT_FALSE(area->IsEditedTextDirty());
        EXPECT_EQ(area->GetAfterEditCalls(), 0u);
    }
    EXPECT_EQ(area->GetViewSettings().dpi, settings.dpi);
    EXPECT_EQ(area->GetViewSettings().zoom, settings.zoom);
    // A character style needs characters: an empty selection takes none.
    area->Select(3, 3);
    EXPECT_TRUE(Invoke(area, "fontBold"));
    EXPECT_EQ(Stored(*fDoc), before);
}

// An area that cannot be entered: the view actions change the view, the
// document actions answer true and change nothing, and the removal of a
// header needs no entry right.
TEST_F(WriteAreaActions, ALockedAreaTakesOnlyTheViewActions)
{
    VFormObject_Write* area = Area("r");
    area->Select(0, 11);
    const std::string before = Stored(*fLocked);
    for (const char* action : {"fontBold", "textAlign?value=center", "styleSheet?value=Title", "insertPageBreak",
                               "section/differentFirstPage", "pageOrientation?value=landscape"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(Invoke(area, action));
        EXPECT_EQ(Stored(*fLocked), before);
        EXPECT_FALSE(area->IsEditedTextDirty());
    }
    EXPECT_TRUE(Invoke(area, "dpi?value=144"));
    EXPECT_TRUE(Invoke(area, "zoom?value=150%"));
    EXPECT_TRUE(Invoke(area, "pageMode?value=draft"));
    EXPECT_TRUE(Invoke(area, "visibleHiddenChars"));
    EXPECT_TRUE(Invoke(area, "visibleVerticalRuler"));
    const VWriteDocumentStyle& settings = area->GetViewSettings();
    EXPECT_EQ(settings.dpi, 144);
    EXPECT_EQ(settings.zoom, 150);
    EXPECT_EQ(settings.layoutPageMode, 0);
    EXPECT_EQ(settings.showHiddenChars, 1);
    EXPECT_EQ(settings.rulerStatus, 1);   // the horizontal ruler stays
    EXPECT_TRUE(Invoke(area, "pageMode?value=whatever"));
    EXPECT_EQ(area->GetViewSettings().layoutPageMode, 2);
    EXPECT_EQ(Stored(*fLocked), before);

    VRefPtr<VDocContainer> header = AdoptRef(fLocked->GetDocument()->RetainHeader(1, kPageSection_All, true));
    ASSERT_TRUE(header);
    EXPECT_TRUE(Invoke(area, "header/remove"));
    VRefPtr<VDocContainer> after = AdoptRef(fLocked->GetDocument()->RetainHeader(1, kPageSection_All, false));
    EXPECT_FALSE(after);
}

// Typing and actions share one undo history: each undo takes back the
// latest step, the text and the styles each as they were.
TEST_F(WriteAreaActions, TypingAndActionsUndoInTurn)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    view->ResetUndoRedo();
    area->Select(0, 5);
    ASSERT_TRUE(Invoke(area, "fontBold"));
    area->Select(11, 11);
    ASSERT_TRUE(view->TypeText(VString("!")));
    area->DoIdle(1);   // the area takes the typing into the document
    EXPECT_EQ(fDoc->GetDocument()->GetPlainText(0, 12).ToStdString(), "Hello world!");
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(fDoc->GetDocument()->GetPlainText(0, 11).ToStdString(), "Hello world");
    EXPECT_EQ(fDoc->GetDocument()->GetCharAt(11), u'\r');
    EXPECT_TRUE(StyleOf(*fDoc, 0, 5).fBold);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_FALSE(StyleOf(*fDoc, 0, 5).fBold);
    EXPECT_EQ(view->GetText().ToStdString(), "Hello world\rSecond");
}

// The words of the values: the order, the fallbacks and the default words.
TEST_F(WriteAreaActions, ValueWordsParseAndSerialize)
{
    const VFormObjectWriteActionController& c = Area("a")->GetActionController();
    using Parse = int32_t (VFormObjectWriteActionController::*)(const VString&) const;
    using Write = void (VFormObjectWriteActionController::*)(int32_t, VString&) const;
    struct Case {
        Parse fParse;
        Write fWrite;   // null: no serializer
        const char* fWord;
        int32_t fValue;
        const char* fBack;   // the word the value serializes to
    };
    using C = VFormObjectWriteActionController;
    const Case cases[] = {
        {&C::_ParseTextDecorationStyle, &C::_SerializeTextDecorationStyle, "none", int32_t(0x80000000u), "none"},
        {&C::_ParseTextDecorationStyle, &C::_SerializeTextDecorationStyle, "SOLID", 0, "solid"},
        {&C::_ParseTextDecorationStyle, &C::_SerializeTextDecorationStyle, " solid", int32_t(0x80000000u), "none"},
        {&C::_ParseTextTransform, &C::_SerializeTextTransform, "uppercase", 3, "uppercase"},
        {&C::_ParseTextTransform, &C::_SerializeTextTransform, "lowercase", 2, "lowercase"},
        {&C::_ParseUserUnit, &C::_SerializeUserUnit, "cm", 0, "cm"},
        {&C::_ParseUserUnit, &C::_SerializeUserUnit, "in", 5, "in"},
        {&C::_ParseBorderStyle, &C::_SerializeBorderStyle, "solid", 4, "solid"},
        {&C::_ParseBorderStyle, &C::_SerializeBorderStyle, "hidden", 0, "none"},
        {&C::_ParseBackgroundPositionH, &C::_SerializeBackgroundPositionH, "left", 0, "left"},
        {&C::_ParseBackgroundPositionV, &C::_SerializeBackgroundPositionV, "center", 3, "center"},
        {&C::_ParseBackgroundRepeat, &C::_SerializeBackgroundRepeat, "no-repeat", 3, "no-repeat"},
        {&C::_ParseBackgroundBox, &C::_SerializeBackgroundBox, "content-box", 2, "content-box"},
        {&C::_ParseBackgroundBox, &C::_SerializeBackgroundBox, "paper-box", 3, "paper-box"},
        {&C::_ParseDirection, nullptr, "rtl", 1, nullptr},
        {&C::_ParseDirection, nullptr, "ltr", 0, nullptr},
        {&C::_ParseTextAlign, &C::_SerializeTextAlign, "justify", 5, "justify"},
        {&C::_ParseTextAlign, &C::_SerializeTextAlign, "initial", 0, "initial"},
        {&C::_ParseListStyleType, &C::_SerializeListStyleType, "decimal-greek", 21, "decimal-greek"},
        {&C::_ParseListStyleType, &C::_SerializeListStyleType, "cjk-ideographic", 20, "cjk-ideographic"},
        {&C::_ParseListStyleType, &C::_SerializeListStyleType, "none", 0, "none"},
        {&C::_ParseAnchorLayout, &C::_SerializeAnchorLayout, "inline", -1, "inline"},
        {&C::_ParseAnchorLayout, &C::_SerializeAnchorLayout, "behind", 0, "behind"},
        {&C::_ParseAnchorOrigin, &C::_SerializeAnchorOrigin, "footer-box", 1, "footer-box"},
        {&C::_ParseAnchorAlignH, &C::_SerializeAnchorAlignH, "center", 3, "center"},
        {&C::_ParseAnchorAlignV, &C::_SerializeAnchorAlignV, "bottom", 2, "bottom"},
        {&C::_ParseAnchorSection, nullptr, "current", -2, nullptr},
        {&C::_ParseAnchorSection, nullptr, "all", -1, nullptr},
        {&C::_ParseAnchorPage, &C::_SerializeAnchorPage, "current", -2, "current"},
        {&C::_ParseAnchorPage, &C::_SerializeAnchorPage, "elsewhere", -3, "currentSubSection"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fWord);
        EXPECT_EQ((c.*k.fParse)(VString(k.fWord)), k.fValue);
        if (k.fWrite != nullptr) {
            VString back("left over");
            (c.*k.fWrite)(k.fValue, back);
            EXPECT_EQ(back.ToStdString(), k.fBack);
        }
    }
    // Unlisted values serialize to the default words.
    VString word;
    c._SerializeTextAlign(4, word);
    EXPECT_EQ(word.ToStdString(), "initial");
    c._SerializeAnchorOrigin(2, word);
    EXPECT_EQ(word.ToStdString(), "footer-box");
    c._SerializeBorderStyle(1, word);
    EXPECT_EQ(word.ToStdString(), "none");
    // Vertical alignment: images know more words, and "top" differs.
    EXPECT_EQ(c._ParseVerticalAlign(VString("top"), false), 0);
    EXPECT_EQ(c._ParseVerticalAlign(VString("top"), true), 1);
    EXPECT_EQ(c._ParseVerticalAlign(VString("middle"), false), 3);
    EXPECT_EQ(c._ParseVerticalAlign(VString("super"), false), 0);
    EXPECT_EQ(c._ParseVerticalAlign(VString("super"), true), 7);
    EXPECT_EQ(c._ParseVerticalAlign(VString("sub"), true), 8);
    c._SerializeVerticalAlign(0, word, true);
    EXPECT_EQ(word.ToStdString(), "baseline");
    c._SerializeVerticalAlign(0, word, false);
    EXPECT_EQ(word.ToStdString(), "top");
    c._SerializeVerticalAlign(7, word, true);
    EXPECT_EQ(word.ToStdString(), "super");
    c._SerializeVerticalAlign(3, word, false);
    EXPECT_EQ(word.ToStdString(), "center");
}

namespace {

// The cells of the document's first table, rows split by "|" and cells by
// ",", or "no table".
std::string TableCellsOf(const VDocText& inDoc)
{
    for (size_t i = 0; i < inDoc.GetChildCount(); ++i) {
        VRefPtr<VDocNode> block = AdoptRef(inDoc.RetainChild(int32_t(i)));
        if (!block || block->GetType() != kDOC_NODE_TYPE_TABLE)
            continue;
        const auto* table = static_cast<const VDocTable*>(block.Get());
        std::string out;
        for (int32_t r = 0; r < table->GetRowCount(); ++r) {
            VRefPtr<VDocNode> row = AdoptRef(table->RetainChild(r));
            for (size_t c = 0; c < row->GetChildCount(); ++c) {
                VRefPtr<VDocTableCell> cell = AdoptRef(table->RetainCell(r, int32_t(c)));
                VRefPtr<VDocNode> para = AdoptRef(cell->RetainChild(0));
                out += (c == 0 ? "" : ",") + static_cast<VDocParagraph*>(para.Get())->GetText().GetText().ToStdString();
            }
            out += r + 1 < table->GetRowCount() ? "|" : "";
        }
        return out;
    }
    return "no table";
}

}   // namespace

// Rows and columns of the table of the selection: inserted beside the cells
// it meets (the new cells selected), or deleted with them; one undo step
// each. Outside a table nothing happens.
TEST_F(WriteAreaActions, TableRowsAndColumnsFollowTheSelection)
{
    // "Intro", a table of a b / c d, "End": "a" at 6, "b" 8, "c" 10, "d" 12.
    VDocText* doc = fDoc->GetDocument();
    doc->ReplaceText(0, doc->GetLength(), VString("Intro\rEnd"));
    VRefPtr<VDocTable> made = AdoptRef(doc->InsertTable(6, 2, 2));
    ASSERT_TRUE(made);
    for (const auto& [pos, text] : {std::pair{9, "d"}, {8, "c"}, {7, "b"}, {6, "a"}})
        doc->ReplaceText(pos, pos, VString(text));
    fDoc->AnnounceChange();
    ASSERT_EQ(TableCellsOf(*doc), "a,b|c,d");
    struct Case {
        const char* fAction;
        int32_t fStart, fEnd;
        const char* fCells;      // afterwards
        int32_t fSelectedCell;   // the start of the selection afterwards: -1 unchanged
    };
    const Case cases[] = {
        {"insertRowBelow", 6, 6, "a,b|,|c,d", 10},
        {"insertRowAbove", 10, 11, "a,b|,|c,d", 10},
        {"insertRowBelow", 6, 13, "a,b|c,d|,", 14},   // below the last row met
        {"insertColumnToTheRight", 6, 9, "a,b,|c,d,", 10},
        {"insertColumnToTheLeft", 8, 8, "a,,b|c,,d", 8},
        {"deleteRows", 6, 6, "c,d", -1},
        {"deleteColumns", 8, 9, "a|c", -1},
        {"deleteRows", 6, 13, "no table", -1},
        {"deleteRows", 2, 2, "a,b|c,d", -1},   // the caret in "Intro"
        {"insertRowBelow", 15, 15, "a,b|c,d", -1},
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const std::string before = Stored(*fDoc);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fAction) + " " + std::to_string(c.fStart));
        view->ResetUndoRedo();
        area->Select(c.fStart, c.fEnd);
        ASSERT_TRUE(Invoke(area, c.fAction));
        EXPECT_EQ(TableCellsOf(*fDoc->GetDocument()), c.fCells);
        int32_t start = 0, end = 0;
        area->GetHighlightedText(start, end);
        EXPECT_EQ(start, c.fSelectedCell < 0 ? c.fStart : c.fSelectedCell);
        if (std::string(c.fCells) == "a,b|c,d") {
            EXPECT_FALSE(view->CanUndo());
            continue;
        }
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    }
}

// The context menu's item table: shared names told apart by their parent,
// the five names bound back to their first numbers, the sides of the side
// items, and the titles with their markers and escapes.
TEST(WriteAreaMenuItems, PathsSidesAndTitles)
{
    VFormObjectWrite_ContextMenu::Init();
    using M = VFormObjectWrite_ContextMenu;
    struct PathCase {
        const char* fPath;
        int32_t fID;
    };
    const PathCase paths[] = {
        {"Document:Width", 96},     {"Paragraph:Width", 96},
        {"Image:Width", 96},        {"Background:Width", 115},
        {"Border:Width", 122},      {"Width", 122},
        {"Border:Style", 121},      {"Style", 5},
        {"Background:Image", 109},  {"Image", 47},
        {"Background:Height", 116}, {"Height", 97},
        {"Background:VAlign", 111}, {"Paragraph:VAlign", 100},
        {"Border:top", 138},   // the later "Top", case ignored
        {"Decimal", 228},           {"Section:Class?x=1", 242},
        {"Document:NoSuchItem", 0},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(M::_GetItemIDEx(VString(c.fPath)), c.fID) << c.fPath;
    EXPECT_EQ(M::_GetParentItemIDEx(VString("Background:Width"), 1), 108);
    EXPECT_EQ(M::_GetParentItemIDEx(VString("Width"), 1), 0);
    EXPECT_EQ(M::_GetParentItemIDEx(VString("Paragraph:Border:Width"), 2), 46);

    struct SideCase {
        int32_t fID;
        int32_t fSides[4];   // left, top, right, bottom
    };
    const SideCase sides[] = {{101, {0, 1, 0, 0}}, {138, {0, 1, 0, 0}}, {136, {0, 0, 1, 0}}, {103, {0, 0, 0, 1}},
                              {135, {1, 0, 0, 0}}, {105, {1, 0, 1, 0}}, {106, {0, 1, 0, 1}}, {107, {1, 1, 1, 1}},
                              {137, {0, 0, 0, 0}}, {45, {0, 0, 0, 0}}};
    for (const SideCase& c : sides) {
        int32_t got[4] = {9, 9, 9, 9};
        M::_GetRectFilterFromMenuID(c.fID, got);
        EXPECT_EQ(std::vector<int32_t>(got, got + 4), std::vector<int32_t>(c.fSides, c.fSides + 4)) << c.fID;
    }

    VString title;
    M::__GetMenuItemName(222, title);
    EXPECT_EQ(title.ToStdString(), "\u2022");   // the marker, never a localized word
    M::__GetMenuItemName(231, title);
    EXPECT_EQ(title.ToStdString(), "i ii iii");
    M::__GetMenuItemName(234, title);
    EXPECT_EQ(title.ToStdString(), "\u03B1 \u03B2 \u03B3");
    VString decimal;
    M::__GetMenuItemName(172, decimal);
    EXPECT_FALSE(decimal.IsEmpty());
    M::__GetMenuItemName(235, title);
    EXPECT_EQ(title.ToStdString(), "\u03B1\u02B9 \u03B2\u02B9 \u03B3\u02B9 (" + decimal.ToStdString() + ")");
    // A key with no text stands for itself; the prompts keep their rows.
    M::__GetMenuItemName(-1000003, title);
    EXPECT_FALSE(title.IsEmpty());
    M::__GetMenuItemName(182, title);   // "10%" has no key
    EXPECT_TRUE(title.IsEmpty());
    EXPECT_EQ(VFormObjectTextEdit_ContextMenu::_GetMenuDefaultTitle(45).ToStdString(), "Document...");
    EXPECT_EQ(VFormObjectTextEdit_ContextMenu::_GetMenuKey(85).ToStdString(), "TE_UnMerge");
    EXPECT_NE(VFormObjectTextEdit_ContextMenu::_GetMenuDefaultTitle(128).ToStdString().find('\n'), std::string::npos);
}

// A picture switched from inline to floating and back is the same image
// all along: its identifier, its source and its other properties stay;
// each switch is one undo step.
TEST_F(WriteAreaActions, APictureFloatsAndComesBackInlineAsItself)
{
    VDocText* doc = fDoc->GetDocument();
    const VString bytes = doc->AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    VRefPtr<VDocImage> image = AdoptRef(doc->InsertInlinePicture(5, 5, bytes));
    ASSERT_TRUE(image);
    const std::string id = image->GetID().ToStdString();
    image->GetProperties()[kDOC_PROP_WIDTH].SetString(VString("40pt"));
    fDoc->AnnounceChange();
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    view->ResetUndoRedo();
    ASSERT_EQ(view->GetText().ToStdString(), "Hello\uFFFC world\rSecond");
    const std::string inlineForm = Stored(*fDoc);

    // Nothing to float in a selection without a picture; "inline" for an
    // inline picture changes nothing.
    area->Select(0, 3);
    EXPECT_TRUE(Invoke(area, "anchorLayout?value=front"));
    area->Select(5, 6);
    EXPECT_TRUE(Invoke(area, "anchorLayout?value=inline"));
    EXPECT_EQ(Stored(*fDoc), inlineForm);
    EXPECT_FALSE(view->CanUndo());

    ASSERT_TRUE(Invoke(area, "anchorLayout?value=front"));
    ASSERT_EQ(doc->GetFloatingImages().size(), 1u);
    EXPECT_TRUE(doc->GetInlineImages().empty());
    EXPECT_EQ(doc->GetFloatingImages()[0].Get(), image.Get());
    EXPECT_EQ(view->GetText().ToStdString(), "Hello world\rSecond");
    VString selected;
    ASSERT_TRUE(view->GetSelectedFixedNodeID(selected));
    EXPECT_EQ(selected.ToStdString(), id);
    const std::string floatingForm = Stored(*fDoc);

    area->Select(11, 11);   // the caret at the end of "Hello world"
    ASSERT_TRUE(Invoke(area, "anchorLayout?value=inline"));
    ASSERT_EQ(doc->GetInlineImages().size(), 1u);
    EXPECT_TRUE(doc->GetFloatingImages().empty());
    const VDocImage* back = doc->GetInlineImages()[0].Get();
    EXPECT_EQ(back->GetID().ToStdString(), id);
    EXPECT_EQ(back->GetProperties().at(kDOC_PROP_IMAGE_SOURCE).GetString().ToStdString(), bytes.ToStdString());
    EXPECT_EQ(back->GetProperties().at(kDOC_PROP_WIDTH).GetString().ToStdString(), "40pt");
    EXPECT_EQ(back->GetProperties().count(kDOC_PROP_IMAGE_ANCHOR), 0u);
    EXPECT_EQ(view->GetText().ToStdString(), "Hello world\uFFFC\rSecond");
    EXPECT_FALSE(view->IsFixedNodeSelected());

    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), floatingForm);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), inlineForm);
}

// The colour panel of the characters: opening it is no edit; the same
// request while it shows closes it, another scope opens it again; the
// colour then chosen colours the selection as one undo step and one edit.
TEST_F(WriteAreaActions, TheColourPanelTogglesAndItsChoiceColoursTheSelection)
{
    VScriptedAnswers::Get().Reset();
    VColorPanel::Get()->Hide();
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    view->ResetUndoRedo();
    area->SetEditedTextDirty(false);
    area->Select(6, 11);
    const std::string before = Stored(*fDoc);
    auto open = [&](const char* inAction) {
        VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
        EXPECT_TRUE(Invoke(area, inAction));
    };
    open("color?value=?");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 1u);
    EXPECT_TRUE(Invoke(area, "color?value=?"));   // the same: it closes
    EXPECT_FALSE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 1u);
    open("color?value=?");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    open("backgroundColor?value=?");   // another scope opens it again
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 3u);
    EXPECT_FALSE(area->GetColorChooserState().fForeground);
    EXPECT_EQ(Stored(*fDoc), before);
    EXPECT_FALSE(area->IsEditedTextDirty());
    EXPECT_EQ(area->GetAfterEditCalls(), 0u);
    EXPECT_FALSE(view->CanUndo());

    ASSERT_TRUE(area->ApplyChosenColor(VColor(0xAB, 0xCD, 0xEF)));
    EXPECT_EQ(StyleOf(*fDoc, 6, 11).fBackColor, 0xFFABCDEFu);
    EXPECT_FALSE(StyleOf(*fDoc, 0, 5).Has(VTextStyle::kBackColor));
    EXPECT_TRUE(area->IsEditedTextDirty());
    EXPECT_EQ(area->GetAfterEditCalls(), 1u);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    // An area that cannot be entered opens no panel.
    VColorPanel::Get()->Hide();
    EXPECT_TRUE(Invoke(Area("r"), "color?value=?"));
    EXPECT_FALSE(VColorPanel::Get()->IsVisible());
    VScriptedAnswers::Get().Reset();
}

// "print" prints the area's document on the print manager's printer (a
// PDF here), read back; it is no edit, also in an area that cannot be
// entered.
TEST_F(WriteAreaActions, PrintPrintsTheDocumentOfTheArea)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "write-area-actions";
    std::filesystem::create_directories(folder);
    const std::string pdf = (folder / "print.pdf").string();
    std::filesystem::remove(pdf);
    VPrintSettings settings;
    settings.SetOutputPath(pdf);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    VFormObject_Write* area = Area("r");
    // The job is offered with its preview, and the process's own choice
    // comes back afterwards.
    GetCurrentTaskPrinting().fPreviewRequest = false;
    EXPECT_TRUE(Invoke(area, "print"));
    EXPECT_FALSE(GetCurrentTaskPrinting().fPreviewRequest);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_NE(pdftest::RunTool({"pdfinfo", pdf}).find("Preview"), std::string::npos);
    EXPECT_EQ(pdftest::PageCount(pdf), 1);
    EXPECT_NE(pdftest::RunTool({"pdftotext", pdf, "-"}).find("Hello world"), std::string::npos);
    EXPECT_FALSE(area->IsEditedTextDirty());
    EXPECT_EQ(area->GetAfterEditCalls(), 0u);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(VPrintSettings());
}

namespace {

// What a node states of a box property, as the stored form writes it
// ("margin-top:1cm;..."): the declarations of that property only.
std::string BoxOf(const VDocNode& inNode, const char* inPrefix)
{
    const std::string css = VDocBox::ToCSS(inNode).ToStdString();
    std::string out;
    size_t at = 0;
    while (at < css.size()) {
        size_t end = css.find(';', at);
        if (end == std::string::npos)
            end = css.size();
        const std::string declaration = css.substr(at, end - at);
        if (declaration.rfind(inPrefix, 0) == 0)
            out += (out.empty() ? "" : ";") + declaration;
        at = end + 1;
    }
    return out;
}

const VDocParagraph& ParagraphOf(const IWriteIntf& inIntf, size_t inIndex)
{
    return *inIntf.GetDocument()->GetParagraphs().at(inIndex).fParagraph;
}

std::string SectionBox(const IWriteIntf& inIntf, const char* inPrefix)
{
    VRefPtr<VDocClassStyle> section =
        AdoptRef(const_cast<VDocText*>(inIntf.GetDocument())->RetainSection(1, kPageSection_All, false));
    return section ? BoxOf(*section, inPrefix) : std::string();
}

}   // namespace

// The box and paragraph actions: each gives the node its context names
// what the action says (the sides its name names, the border scope over
// the paragraphs it meets), as one undo step and one edit.
TEST_F(WriteAreaActions, BoxAndParagraphActionsChangeTheirNodesAsOneUndoStep)
{
    struct Case {
        const char* fAction;
        const char* fProperty;   // the declarations read back
        const char* fFirst;      // of the first paragraph (or of the node of the context)
        const char* fSecond;     // of the second paragraph (null: not read)
        int32_t fStart = 6, fEnd = 11;
        char fNode = 'p';   // 'p' the paragraphs, 'd' the document, 's' the section
    };
    const Case cases[] = {
        {"marginTop?value=1cm", "margin", "margin-top:1cm", ""},
        {"margin?value=6pt", "margin", "margin-left:6pt;margin-top:6pt;margin-right:6pt;margin-bottom:6pt", ""},
        {"paragraph/marginLeftRight?value=0.5in", "margin", "margin-left:0.5in;margin-right:0.5in", ""},
        {"padding?value=3pt", "padding", "padding-left:3pt;padding-top:3pt;padding-right:3pt;padding-bottom:3pt",
         nullptr},
        {"paddingBottom?value=12px", "padding", "padding-bottom:12px", nullptr},
        // In the section context margins are the pages'.
        {"section/marginLeft?value=2cm", "8z-page-margin", "8z-page-margin-left:2cm", nullptr, 6, 11, 's'},
        {"section/padding?value=1pt", "padding-top", "padding-top:1pt", nullptr, 6, 11, 's'},
        {"borderStyleLeftRight?value=dashed", "border-style", "border-style-left:3;border-style-right:3", ""},
        {"borderColorTop?value=#FF0000", "border-color", "border-color-top:4294901760", ""},
        {"borderWidth?value=2pt", "border-width",
         "border-width-left:2pt;border-width-top:2pt;border-width-right:2pt;border-width-bottom:2pt", ""},
        {"borderRadius?value=0pt", "border-radius-top", "border-radius-top:0pt", ""},
        // Around both paragraphs: the top of the first, the bottom of the last.
        {"outside/borderStyle?value=solid", "border-style",
         "border-style-left:4;border-style-top:4;border-style-right:4",
         "border-style-left:4;border-style-right:4;border-style-bottom:4", 6, 15},
        {"inside/borderStyleTopBottom?value=double", "border-style", "border-style-bottom:5", "border-style-top:5", 6,
         15},
        {"paragraph/backgroundColor?value=#FFFF00", "background-color", "background-color:4294967040", ""},
        {"doc/backgroundColor?value=#336699", "background-color", "background-color:4281558681", nullptr, 6, 11, 'd'},
        {"paragraph/backgroundPositionH?value=right", "background-position", "background-position:2", ""},
        {"paragraph/backgroundRepeat?value=no-repeat", "background-repeat", "background-repeat:3", ""},
        {"paragraph/backgroundSizeH?value=cover", "background-size", "background-size:-500pt", ""},
        {"doc/backgroundClip?value=paper-box", "background-clip", "background-clip:3", nullptr, 6, 11, 'd'},
        {"lineHeight?value=150%", "line-height", "line-height:150%", ""},
        {"lineHeight?value=18pt", "line-height", "line-height:18pt", ""},
        {"textIndent?value=-1cm", "text-indent", "text-indent:-1cm", ""},
        {"direction?value=rtl", "direction", "direction:1", ""},
        {"listStyleType?value=decimal", "list-style-type", "list-style-type:8", "list-style-type:8", 6, 15},
        {"listStartNumber?value=auto", "list-start", "list-start:2147483647", ""},
        {"listStartNumber?value=3", "list-start", "list-start:3", ""},
        {"verticalAlign?value=center", "vertical-align", "vertical-align:3", ""},
        {"minWidth?value=2cm", "min-width", "min-width:2cm", ""},
        {"paragraph/width?value=8cm", "width", "width:8cm", ""},
        {"avoidPageBreakInsideEnabled", "page-break-inside", "page-break-inside:0", ""},
        {"widowAndOrphanControlEnabled", "widows-orphans", "widows-orphans:1", ""},
        {"borderCollapse", "margin", "margin-top:0pt;margin-bottom:0pt", "margin-top:0pt;margin-bottom:0pt", 6, 15},
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAction);
        area->SetEditedTextDirty(false);
        view->ResetUndoRedo();
        area->Select(c.fStart, c.fEnd);
        const std::string before = Stored(*fDoc);
        const uint32_t afterEdits = area->GetAfterEditCalls();
        ASSERT_TRUE(Invoke(area, c.fAction));
        const std::string got = c.fNode == 'd'   ? BoxOf(*fDoc->GetDocument(), c.fProperty)
                                : c.fNode == 's' ? SectionBox(*fDoc, c.fProperty)
                                                 : BoxOf(ParagraphOf(*fDoc, 0), c.fProperty);
        EXPECT_EQ(got, c.fFirst);
        if (c.fSecond != nullptr && c.fNode == 'p')
            EXPECT_EQ(BoxOf(ParagraphOf(*fDoc, 1), c.fProperty), c.fSecond);
        EXPECT_TRUE(area->IsEditedTextDirty());
        EXPECT_EQ(area->GetAfterEditCalls(), afterEdits + 1);
        // What was changed is kept by the stored form.
        const std::string changed = Stored(*fDoc);
        VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(changed.c_str())));
        ASSERT_TRUE(back);
        EXPECT_EQ(VDocHTMLParserSerializer::SerializeDocument(*back).ToStdString(), changed);
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    }
    // The paragraph page-break toggle comes back to where it was, as the
    // action's state shows.
    area->Select(0, 0);
    auto checked = [&](const char* inAction) {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        return states.Begin()->second.State().IsChecked();
    };
    EXPECT_FALSE(checked("avoidPageBreakInsideEnabled"));
    ASSERT_TRUE(Invoke(area, "avoidPageBreakInsideEnabled"));
    EXPECT_TRUE(checked("avoidPageBreakInsideEnabled"));
    ASSERT_TRUE(Invoke(area, "avoidPageBreakInsideEnabled"));
    EXPECT_FALSE(checked("avoidPageBreakInsideEnabled"));
}

// The states of the box actions read what the actions stored.
TEST_F(WriteAreaActions, BoxActionStatesShowTheStoredValues)
{
    VFormObject_Write* area = Area("a");
    area->Select(6, 11);
    for (const char* action :
         {"marginTop?value=1cm", "lineHeight?value=150%", "textIndent?value=12pt", "borderStyleBottom?value=dotted",
          "listStyleType?value=upper-roman", "listStartNumber?value=4", "direction?value=rtl"})
        ASSERT_TRUE(Invoke(area, action));
    auto value = [&](const char* inAction) {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        return states.Begin()->second.GetValueForUpdate().ToStdString();
    };
    EXPECT_EQ(value("marginTop"), "marginTop?value=1cm");
    EXPECT_EQ(value("lineHeight"), "lineHeight?value=150%");
    EXPECT_EQ(value("textIndent"), "textIndent?value=12pt");
    EXPECT_EQ(value("borderStyleBottom"), "borderStyleBottom?value=dotted");
    EXPECT_EQ(value("listStyleType"), "listStyleType?value=upper-roman");
    EXPECT_EQ(value("listStartNumber"), "listStartNumber?value=4");
    EXPECT_EQ(value("direction"), "direction?value=rtl");
    // Over both paragraphs, one with a margin and one without: several.
    area->Select(6, 15);
    V8ZActionUIStateCollection states;
    (void)states.Insert(VString("marginTop"));
    V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
    EXPECT_TRUE(states.Begin()->second.State().IsMixed());
}

// Values that do not read or break their limits, sides the scope refuses,
// contexts the action refuses and nodes that are not there: handled,
// nothing changed, no undo step, no edit; and nothing at all in an area
// that cannot be entered.
TEST_F(WriteAreaActions, RefusedBoxActionsChangeNothing)
{
    const char* const kRefused[] = {
        "marginTop?value=abc",
        "marginTop?value=50%",
        "margin?value=12",        // no unit
        "margin?value=10001pt",   // above 200000 twips
        "padding?value=-1pt",
        "borderWidth?value=0pt",   // a border is at least a twip wide
        "borderRadius?value=5%",
        "inside/borderColorLeft?value=#FF0000",   // no left side between paragraphs
        "inside/borderStyleLeftRight?value=solid",
        "borderColor?value=notacolour",
        "lineHeight?value=0pt",
        "lineHeight?value=wide",
        "textIndent?value=20%",
        "textIndent?value=-10001pt",
        "listStartNumber?value=10000",
        "listStartNumber?value=x",
        "listStyleImage?value=x.png",
        "image/lineHeight?value=150%",   // a paragraph action in another context
        "image/textIndent?value=1cm",
        "header/margin?value=1cm",   // the section has no header
        "footer/borderStyle?value=solid",
        "image/margin?value=1cm",   // no picture selected
        "image/verticalAlign?value=top",
        "paragraph/backgroundClip?value=paper-box",   // the paper's box is the document's
        "paragraph/backgroundSizeV?value=cover",
        "minWidth?value=10%",
        "paragraph/backgroundImage?value=nothing",
        "paragraph/height?value=2cm",   // a paragraph has no height of its own
        "paragraph/width?value=50%",
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    area->SetEditedTextDirty(false);
    view->ResetUndoRedo();
    const std::string before = Stored(*fDoc);
    for (const char* action : kRefused) {
        SCOPED_TRACE(action);
        area->Select(6, 15);
        EXPECT_TRUE(Invoke(area, action));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
        EXPECT_FALSE(area->IsEditedTextDirty());
    }
    EXPECT_EQ(area->GetAfterEditCalls(), 0u);
    VFormObject_Write* locked = Area("r");
    locked->Select(0, 11);
    const std::string lockedBefore = Stored(*fLocked);
    for (const char* action :
         {"margin?value=1cm", "borderStyle?value=solid", "lineHeight?value=150%", "avoidPageBreakInsideEnabled",
          "borderCollapse", "paragraph/backgroundColor?value=red", "borderColor?value=?"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(Invoke(locked, action));
        EXPECT_EQ(Stored(*fLocked), lockedBefore);
        EXPECT_FALSE(locked->IsEditedTextDirty());
    }
}

// The colour panel of border sides: the same request closes it, another
// border scope opens it again; opening is no edit, and the colour chosen
// colours those sides as one undo step.
TEST_F(WriteAreaActions, TheBorderColourPanelFollowsItsSidesAndScope)
{
    VScriptedAnswers::Get().Reset();
    VColorPanel::Get()->Hide();
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    view->ResetUndoRedo();
    area->SetEditedTextDirty(false);
    area->Select(6, 15);
    const std::string before = Stored(*fDoc);
    auto open = [&](const char* inAction) {
        VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
        EXPECT_TRUE(Invoke(area, inAction));
    };
    open("borderColorTop?value=?");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_TRUE(Invoke(area, "borderColorTop?value=?"));
    EXPECT_FALSE(VColorPanel::Get()->IsVisible());
    open("borderColorTop?value=?");
    const size_t asked = VScriptedAnswers::Get().GetQuestionCount();
    open("outside/borderColorTop?value=?");   // another scope opens it again
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), asked + 1);
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_EQ(Stored(*fDoc), before);
    EXPECT_FALSE(area->IsEditedTextDirty());
    EXPECT_FALSE(view->CanUndo());
    ASSERT_TRUE(area->ApplyChosenColor(VColor(0x11, 0x22, 0x33)));
    // Outside: the top of the first paragraph only.
    EXPECT_EQ(BoxOf(ParagraphOf(*fDoc, 0), "border-color"), "border-color-top:4279312947");
    EXPECT_EQ(BoxOf(ParagraphOf(*fDoc, 1), "border-color"), "");
    EXPECT_TRUE(area->IsEditedTextDirty());
    EXPECT_EQ(area->GetAfterEditCalls(), 1u);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    // A node's background through the panel.
    open("paragraph/backgroundColor?value=?");
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    ASSERT_TRUE(area->ApplyChosenColor(VColor(0, 0, 0xFF)));
    EXPECT_EQ(BoxOf(ParagraphOf(*fDoc, 1), "background-color"), "background-color:4278190335");
    VColorPanel::Get()->Hide();
    VScriptedAnswers::Get().Reset();
}

// The characters' decoration styles and colours, shadow, transform and
// vertical position: each action on "world" one undo step and one edit,
// kept by the stored form; the toggles come back; the decoration colour
// panel opens without an edit and colours the underline.
TEST_F(WriteAreaActions, CharacterDecorationsShadowTransformAndPosition)
{
    struct Case {
        const char* fAction;
        std::function<bool(const VTextStyle&)> fChanged;
    };
    const Case cases[] = {
        {"textUnderlineStyle?value=dotted",
         [](const VTextStyle& s) { return s.fUnderline && s.fUnderlineStyle == VTextStyle::kDecorationDotted; }},
        {"textUnderlineStyle?value=none",
         [](const VTextStyle& s) { return s.Has(VTextStyle::kUnderline) && !s.fUnderline; }},
        {"textUnderlineColor?value=#00FF00",
         [](const VTextStyle& s) { return s.fUnderline && s.fUnderlineColor == 0xFF00FF00; }},
        {"textLinethroughStyle?value=double",
         [](const VTextStyle& s) { return s.fStrike && s.fStrikeStyle == VTextStyle::kDecorationDouble; }},
        {"textLinethroughColor?value=currentColor",
         [](const VTextStyle& s) { return s.fStrike && s.Has(VTextStyle::kStrikeColor) && s.fStrikeColor == 0; }},
        {"textShadowColor?value=#808080",
         [](const VTextStyle& s) { return s.fShadowColor == 0xFF808080 && s.fShadowOffset == 1; }},
        {"textTransform?value=uppercase",
         [](const VTextStyle& s) { return s.fTransform == VTextStyle::kTransformUppercase; }},
        {"fontSuperscript",
         [](const VTextStyle& s) { return s.fVerticalPosition == VTextStyle::kPositionSuperscript; }},
        {"fontSubscript", [](const VTextStyle& s) { return s.fVerticalPosition == VTextStyle::kPositionSubscript; }},
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAction);
        area->SetEditedTextDirty(false);
        view->ResetUndoRedo();
        area->Select(6, 11);
        const std::string before = Stored(*fDoc);
        const uint32_t afterEdits = area->GetAfterEditCalls();
        ASSERT_TRUE(Invoke(area, c.fAction));
        EXPECT_TRUE(c.fChanged(StyleOf(*fDoc, 6, 11)));
        EXPECT_FALSE(StyleOf(*fDoc, 0, 5)
                         .Has(VTextStyle::kVerticalPosition | VTextStyle::kShadow | VTextStyle::kTransform |
                              VTextStyle::kUnderlineStyle));
        EXPECT_TRUE(area->IsEditedTextDirty());
        EXPECT_EQ(area->GetAfterEditCalls(), afterEdits + 1);
        const std::string changed = Stored(*fDoc);
        VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(changed.c_str())));
        ASSERT_TRUE(back);
        EXPECT_EQ(VDocHTMLParserSerializer::SerializeDocument(*back).ToStdString(), changed);
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
    }
    // The superscript toggle: on, then back to the baseline.
    area->Select(6, 11);
    ASSERT_TRUE(Invoke(area, "fontSuperscript"));
    ASSERT_TRUE(Invoke(area, "fontSuperscript"));
    EXPECT_EQ(StyleOf(*fDoc, 6, 11).fVerticalPosition, VTextStyle::kPositionBaseline);
    // Only runs with a shadow take an offset, in points.
    area->Select(0, 5);
    ASSERT_TRUE(Invoke(area, "textShadowColor?value=#FF0000"));
    area->Select(0, 11);
    const std::string noOffset = Stored(*fDoc);
    for (const char* refused : {"textShadowOffset?value=3", "textShadowOffset?value=2000pt", "textShadowOffset?value=x",
                                "textUnderlineColor?value=nocolour"}) {
        EXPECT_TRUE(Invoke(area, refused)) << refused;
        EXPECT_EQ(Stored(*fDoc), noOffset) << refused;
    }
    ASSERT_TRUE(Invoke(area, "textShadowOffset?value=3pt"));
    EXPECT_EQ(StyleOf(*fDoc, 0, 5).fShadowOffset, 3);
    EXPECT_FALSE(StyleOf(*fDoc, 6, 11).Has(VTextStyle::kShadow));
    // The decoration colour panel.
    VScriptedAnswers::Get().Reset();
    VColorPanel::Get()->Hide();
    area->SetEditedTextDirty(false);
    area->Select(6, 11);
    const std::string beforePanel = Stored(*fDoc);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(1, 2, 3)));
    ASSERT_TRUE(Invoke(area, "textUnderlineColor?value=?"));
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    ASSERT_TRUE(Invoke(area, "textUnderlineColor?value=?"));
    EXPECT_FALSE(VColorPanel::Get()->IsVisible());
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(1, 2, 3)));
    ASSERT_TRUE(Invoke(area, "textUnderlineColor?value=?"));
    EXPECT_EQ(Stored(*fDoc), beforePanel);
    EXPECT_FALSE(area->IsEditedTextDirty());
    ASSERT_TRUE(area->ApplyChosenColor(VColor(0x10, 0x20, 0x30)));
    EXPECT_EQ(StyleOf(*fDoc, 6, 11).fUnderlineColor, 0xFF102030u);
    EXPECT_TRUE(StyleOf(*fDoc, 6, 11).fUnderline);
    VColorPanel::Get()->Hide();
    VScriptedAnswers::Get().Reset();
}

namespace {

std::string AllSectionsBox(const IWriteIntf& inIntf, const char* inPrefix)
{
    VRefPtr<VDocClassStyle> section =
        AdoptRef(const_cast<VDocText*>(inIntf.GetDocument())->RetainSection(0, kPageSection_All, false));
    return section ? BoxOf(*section, inPrefix) : std::string();
}

}   // namespace

// The column actions: in the section context they change the section's
// columns, without a context those of all sections; each is one undo step
// and one edit, kept by the stored form and shown by its state. Counts
// outside 1 to 20, values that do not read, other contexts and a locked
// area change nothing. The rule's colour panel colours the section's rule.
TEST_F(WriteAreaActions, ColumnActionsSetTheSectionsColumns)
{
    struct Case {
        const char* fAction;
        const char* fStored;
        bool fAll = false;   // of all sections
    };
    const Case cases[] = {
        {"section/columnCount?value=2", "column-count:2"},
        {"section/columnCount?value=20", "column-count:20"},
        {"section/columnSpacing?value=1cm", "column-gap:1cm"},
        {"section/columnRuleStyle?value=dashed", "column-rule-style:3"},
        {"section/columnRuleColor?value=#FF0000", "column-rule-color:4294901760"},
        {"section/columnRuleWidth?value=2.5pt", "column-rule-width:2.5pt"},
        {"columnCount?value=3", "column-count:3", true},
        {"columnSpacing?value=2cm", "column-gap:2cm", true},
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    auto state = [&](const char* inAction) {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        return states.Begin()->second.State();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fAction);
        area->SetEditedTextDirty(false);
        view->ResetUndoRedo();
        area->Select(6, 11);
        const std::string before = Stored(*fDoc);
        const uint32_t afterEdits = area->GetAfterEditCalls();
        ASSERT_TRUE(Invoke(area, c.fAction));
        EXPECT_EQ(c.fAll ? AllSectionsBox(*fDoc, "column") : SectionBox(*fDoc, "column"), c.fStored);
        EXPECT_EQ(c.fAll ? SectionBox(*fDoc, "column") : AllSectionsBox(*fDoc, "column"), "");
        EXPECT_TRUE(area->IsEditedTextDirty());
        EXPECT_EQ(area->GetAfterEditCalls(), afterEdits + 1);
        EXPECT_TRUE(state(c.fAction).IsChecked());
        const std::string changed = Stored(*fDoc);
        VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(changed.c_str())));
        ASSERT_TRUE(back);
        EXPECT_EQ(VDocHTMLParserSerializer::SerializeDocument(*back).ToStdString(), changed);
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
        EXPECT_FALSE(state(c.fAction).IsChecked());
    }

    const char* const kRefused[] = {
        "section/columnCount?value=21",
        "section/columnCount?value=0",
        "section/columnCount?value=two",
        "columnCount?value=2.5",
        "section/columnSpacing?value=x",
        "section/columnSpacing?value=-1pt",
        "columnRuleWidth?value=10001pt",
        "paragraph/columnCount?value=2",
        "doc/columnCount?value=2",
        "header/columnCount?value=2",
        "section/columnRuleColor?value=notacolour",
    };
    area->SetEditedTextDirty(false);
    view->ResetUndoRedo();
    const std::string before = Stored(*fDoc);
    for (const char* action : kRefused) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(Invoke(area, action));
        EXPECT_EQ(Stored(*fDoc), before);
    }
    EXPECT_FALSE(area->IsEditedTextDirty());
    EXPECT_FALSE(view->CanUndo());
    const std::string locked = Stored(*fLocked);
    EXPECT_TRUE(Invoke(Area("r"), "section/columnCount?value=2"));
    EXPECT_EQ(Stored(*fLocked), locked);

    // The rule's colour through the panel: opening it is no edit; the same
    // action again closes it; the colour chosen goes to the section's rule.
    VScriptedAnswers::Get().Reset();
    VColorPanel::Get()->Hide();
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    ASSERT_TRUE(Invoke(area, "section/columnRuleColor?value=?"));
    EXPECT_TRUE(VColorPanel::Get()->IsVisible());
    EXPECT_TRUE(state("section/columnRuleColor?value=?").IsChecked());
    ASSERT_TRUE(Invoke(area, "section/columnRuleColor?value=?"));
    EXPECT_FALSE(VColorPanel::Get()->IsVisible());
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    ASSERT_TRUE(Invoke(area, "section/columnRuleColor?value=?"));
    EXPECT_EQ(Stored(*fDoc), before);
    EXPECT_FALSE(view->CanUndo());
    ASSERT_TRUE(area->ApplyChosenColor(VColor(0x11, 0x22, 0x33)));
    EXPECT_EQ(SectionBox(*fDoc, "column"), "column-rule-color:4279312947");
    EXPECT_TRUE(area->IsEditedTextDirty());
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    // Without a context the panel colours the rule of all sections.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    ASSERT_TRUE(Invoke(area, "columnRuleColor?value=?"));
    ASSERT_TRUE(area->ApplyChosenColor(VColor(0, 0, 0xFF)));
    EXPECT_EQ(AllSectionsBox(*fDoc, "column"), "column-rule-color:4278190335");
    VColorPanel::Get()->Hide();
    VScriptedAnswers::Get().Reset();
}

// "merge" joins the selection's paragraphs into one and "split" cuts them
// at their line breaks, each one undo step and one edit; a caret merges
// nothing, and a locked area changes nothing.
TEST_F(WriteAreaActions, MergeAndSplitTheSelectionsParagraphs)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    view->ResetUndoRedo();
    area->SetEditedTextDirty(false);
    const std::string before = Stored(*fDoc);
    area->Select(3, 3);
    ASSERT_TRUE(Invoke(area, "merge"));
    EXPECT_FALSE(view->CanUndo());
    EXPECT_FALSE(area->IsEditedTextDirty());
    area->Select(6, 15);
    ASSERT_TRUE(Invoke(area, "merge"));
    const VDocText& doc = *fDoc->GetDocument();
    EXPECT_EQ(doc.GetParagraphs().size(), 1u);
    EXPECT_EQ(doc.GetPlainText(0, doc.GetLength()).ToStdString(), "Hello world\nSecond\r");
    EXPECT_TRUE(area->IsEditedTextDirty());
    const std::string merged = Stored(*fDoc);
    area->Select(2, 2);
    ASSERT_TRUE(Invoke(area, "split"));
    EXPECT_EQ(Stored(*fDoc), before);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), merged);
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    EXPECT_FALSE(view->CanUndo());
    const std::string locked = Stored(*fLocked);
    Area("r")->Select(0, 15);
    EXPECT_TRUE(Invoke(Area("r"), "merge"));
    EXPECT_EQ(Stored(*fLocked), locked);
}

namespace {

// The paragraph's sheet at a position, and the 1-based place of a sheet
// among the paragraph sheets (0: none).
std::string SheetAt(const IWriteIntf& inIntf, int32_t inPos)
{
    VRefPtr<VDocNode> paragraph = AdoptRef(inIntf.GetDocument()->RetainNodeAt(inPos, kDOC_NODE_TYPE_PARAGRAPH));
    return paragraph ? paragraph->GetClass().ToStdString() : "?";
}

int32_t SheetPlace(const IWriteIntf& inIntf, const char* inName)
{
    const VDocClassStyleManager& sheets = inIntf.GetDocument()->GetClassStyles();
    for (size_t i = 0; i < sheets.GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH); ++i) {
        VRefPtr<VDocClassStyle> sheet = AdoptRef(sheets.RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, i));
        if (sheet->GetClass().EqualToStringRaw(VString(inName)))
            return int32_t(i) + 1;
    }
    return 0;
}

}   // namespace

// The style-sheet actions: a new sheet under the name the user types
// (refused names told by their alerts), a sheet given by its place or its
// name, deleted by its place, made again from the paragraph once the user
// confirms; each change one edit and one undo step. Places outside the
// list, cancelled or declined questions, contexts the actions refuse and
// a locked area change nothing.
TEST_F(WriteAreaActions, StyleSheetActionsMakeGiveUpdateAndDeleteSheets)
{
    dialogtest::ScriptedUser user;
    auto typeName = [&user](const char* inName) {
        user.Then("REQUEST", [inName](V8ZDialog* d) {
            d->SetString(VString("response"), VString(inName), true);
            d->DoObjectAction(VString("bOK"));
        });
    };
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const int32_t title = SheetPlace(*fDoc, "Title");
    ASSERT_GT(title, 0);
    const int32_t count = int32_t(fDoc->GetDocument()->GetClassStyles().GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH));
    const std::string beyond = std::to_string(count + 1);

    struct Refused {
        std::string fAction;
        const char* fName;   // typed when asked; "" cancels; null: not asked
        int32_t fButton;     // the confirmation's answer, -1: not asked
        size_t fAlerts;
    };
    const Refused refused[] = {
        {"styleSheet?value=?", "1bad", -1, 1},    // not a sheet name
        {"styleSheet?value=?", "Title", -1, 1},   // taken
        {"styleSheet?value=?", "", -1, 0},        // cancelled
        {"styleSheet?value=0", nullptr, -1, 0},
        {"styleSheet?value=" + beyond, nullptr, -1, 0},
        {"styleSheet?value=NoSuchSheet", nullptr, -1, 0},
        {"section/styleSheet?value=1", nullptr, -1, 0},
        {"image/styleSheet?value=?", nullptr, -1, 0},   // no picture
        {"deleteStyleSheet?value=0", nullptr, -1, 0},
        {"deleteStyleSheet?value=" + beyond, nullptr, -1, 0},
        {"deleteStyleSheet?value=Title", nullptr, -1, 0},   // a place, not a name
        {"doc/deleteStyleSheet?value=1", nullptr, -1, 0},
        {"updateStyleSheet", nullptr, 1, 1},   // the question declined
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.fAction);
        VScriptedAnswers::Get().Reset();
        if (r.fName != nullptr && *r.fName != 0)
            typeName(r.fName);
        else if (r.fName != nullptr)
            user.Click("REQUEST", "bCancel");
        if (r.fButton >= 0)
            VScriptedAnswers::Get().Push(VScriptedAnswer::Button(r.fButton));
        area->SetEditedTextDirty(false);
        view->ResetUndoRedo();
        // The second paragraph is of "Title", so that updating has a sheet.
        (void)fDoc->GetDocument()->ApplyClassStyle(VString("Title"), 13, 13, kDOC_NODE_TYPE_PARAGRAPH);
        fDoc->AnnounceChange();
        area->Select(14, 14);
        const std::string before = Stored(*fDoc);
        EXPECT_TRUE(Invoke(area, r.fAction.c_str()));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
        EXPECT_FALSE(area->IsEditedTextDirty());
        size_t alerts = 0;
        for (const VScriptedQuestion& q : VScriptedAnswers::Get().GetQuestions())
            alerts += q.fKind == EQuestionKind::kAlert ? 1 : 0;
        EXPECT_EQ(alerts, r.fAlerts);
        EXPECT_EQ(VScriptedAnswers::Get().GetPendingCount(), 0u);
    }
    VScriptedAnswers::Get().Reset();

    // Each change: what it does, one edit, one after-edit, one undo.
    auto change = [&](int32_t inAt, const std::string& inAction, const std::function<void()>& inCheck) {
        SCOPED_TRACE(inAction);
        area->SetEditedTextDirty(false);
        view->ResetUndoRedo();
        area->Select(inAt, inAt);
        const std::string before = Stored(*fDoc);
        const uint32_t afterEdits = area->GetAfterEditCalls();
        EXPECT_TRUE(Invoke(area, inAction.c_str()));
        inCheck();
        EXPECT_TRUE(area->IsEditedTextDirty());
        EXPECT_EQ(area->GetAfterEditCalls(), afterEdits + 1);
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    };
    // "Hello" bold: the new sheet carries it and its paragraph takes it.
    area->Select(0, 5);
    ASSERT_TRUE(Invoke(area, "fontBold"));
    typeName("Quote");
    change(2, "styleSheet?value=?", [&] {
        EXPECT_EQ(SheetAt(*fDoc, 2), "Quote");
        VRefPtr<VDocClassStyle> quote = AdoptRef(
            fDoc->GetDocument()->GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("Quote")));
        ASSERT_TRUE(quote);
        EXPECT_TRUE(quote->GetTextStyle().Has(VTextStyle::kBold) && quote->GetTextStyle().fBold);
        EXPECT_NE(SheetAt(*fDoc, 14), "Quote");
    });
    change(2, "styleSheet?index=" + std::to_string(title), [&] { EXPECT_EQ(SheetAt(*fDoc, 2), "Title"); });
    change(2, "paragraph/styleSheet?value=title", [&] { EXPECT_EQ(SheetAt(*fDoc, 2), "Title"); });
    change(2, "deleteStyleSheet?value=" + std::to_string(title), [&] { EXPECT_EQ(SheetPlace(*fDoc, "Title"), 0); });
    // Updating "Title" from its bold paragraph, once confirmed.
    area->Select(0, 0);
    ASSERT_TRUE(Invoke(area, "styleSheet?value=Title"));
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    change(1, "updateStyleSheet", [&] {
        VRefPtr<VDocClassStyle> sheet = AdoptRef(
            fDoc->GetDocument()->GetClassStyles().RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("Title")));
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->GetTextStyle().Has(VTextStyle::kBold) && sheet->GetTextStyle().fBold);
    });
    VScriptedAnswers::Get().Reset();

    // The locked area asks nothing and changes nothing.
    const std::string locked = Stored(*fLocked);
    for (const char* action :
         {"styleSheet?value=?", "styleSheet?value=1", "deleteStyleSheet?value=1", "updateStyleSheet"})
        EXPECT_TRUE(Invoke(Area("r"), action)) << action;
    EXPECT_EQ(Stored(*fLocked), locked);
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u);
}

// The floating pictures stack in their order, the last in front: the
// selected one goes to the front or the back as one undo step, kept by the
// stored form; one there already, no floating picture selected, another
// context and a locked area change nothing.
TEST_F(WriteAreaActions, AFloatingPictureMovesToTheFrontOrTheBack)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    VDocText* doc = fDoc->GetDocument();
    const VString bytes = doc->AddPictureData(std::string("\x89PNG\r\n\x1a\n", 8));
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        VRefPtr<VDocImage> picture = AdoptRef(doc->AddFloatingPicture(bytes, true));
        ASSERT_TRUE(picture);
        ids.push_back(picture->GetID().ToStdString());
    }
    fDoc->AnnounceChange();
    auto order = [&] {
        std::string out;
        for (const auto& image : fDoc->GetDocument()->GetFloatingImages())
            out += image->GetID().ToStdString() + ",";
        return out;
    };
    const std::string start = order();
    struct Case {
        size_t fSelected;   // 3: none
        const char* fAction;
        std::vector<size_t> fOrder;   // empty: unchanged
    };
    const Case cases[] = {
        {0, "moveToFront", {1, 2, 0}}, {2, "image/moveToBack", {2, 0, 1}},
        {2, "moveToFront", {}},        {0, "moveToBack", {}},
        {3, "moveToFront", {}},        {0, "paragraph/moveToFront", {}},
        {0, "section/moveToBack", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fAction) + " of " + std::to_string(c.fSelected));
        view->ResetUndoRedo();
        area->SetEditedTextDirty(false);
        area->Select(0, 0);
        view->SelectFixedNodeByID(c.fSelected < 3 ? VString(ids[c.fSelected].c_str()) : VString());
        const std::string before = Stored(*fDoc);
        EXPECT_TRUE(Invoke(area, c.fAction));
        if (c.fOrder.empty()) {
            EXPECT_EQ(Stored(*fDoc), before);
            EXPECT_FALSE(view->CanUndo());
            EXPECT_FALSE(area->IsEditedTextDirty());
            continue;
        }
        std::string expected;
        for (size_t i : c.fOrder)
            expected += ids[i] + ",";
        EXPECT_EQ(order(), expected);
        EXPECT_TRUE(area->IsEditedTextDirty());
        // The stored form keeps the order.
        VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(Stored(*fDoc).c_str())));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetFloatingImages().back()->GetID().ToStdString(), ids[c.fOrder.back()]);
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(order(), start);
        EXPECT_FALSE(view->CanUndo());
    }
    // The locked area.
    VDocText* locked = fLocked->GetDocument();
    VRefPtr<VDocImage> first = AdoptRef(locked->AddFloatingPicture(locked->AddPictureData("x"), true));
    VRefPtr<VDocImage> second = AdoptRef(locked->AddFloatingPicture(locked->AddPictureData("y"), true));
    fLocked->AnnounceChange();
    Area("r")->GetVFrameTextEdit()->SelectFixedNodeByID(first->GetID());
    const std::string lockedBefore = Stored(*fLocked);
    EXPECT_TRUE(Invoke(Area("r"), "moveToFront"));
    EXPECT_EQ(Stored(*fLocked), lockedBefore);
}

// The selected floating picture placed on its pages: its box, its
// alignments, its section and its page, each as one undo step kept by the
// stored form, shown by its state and followed by the pages; the box,
// section and page only where there are pages, and nothing for a picture
// not selected, another context or a locked area.
TEST_F(WriteAreaActions, AFloatingPictureIsPlacedOnItsPages)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    VDocText* doc = fDoc->GetDocument();
    ASSERT_TRUE(doc->StartSectionAt(12));   // "Second" starts page 2
    std::string png;
    ASSERT_TRUE(vBase64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=", png));
    VRefPtr<VDocImage> image = AdoptRef(doc->AddFloatingPicture(doc->AddPictureData(png), true));
    ASSERT_TRUE(image);
    const VString id = image->GetID();
    for (const auto& [property, value] :
         {std::pair{kDOC_PROP_WIDTH, 40.0}, std::pair{kDOC_PROP_HEIGHT, 30.0}, std::pair{kDOC_PROP_LEFT, 100.0},
          std::pair{kDOC_PROP_TOP, 80.0}, std::pair{kDOC_PROP_ANCHOR_PAGE, 2.0}})
        image->GetProperties()[property].GetNumbers().assign(1, value);
    fDoc->AnnounceChange();
    ASSERT_TRUE(Invoke(area, "pageMode?value=page"));
    auto number = [&](const VDocNode& inNode, eDocProperty inProperty) {
        const auto it = inNode.GetProperties().find(inProperty);
        return it == inNode.GetProperties().end() || it->second.GetNumbers().empty() ? -99.0
                                                                                     : it->second.GetNumbers().front();
    };
    auto status = [&](const char* inAction) {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        const V8ZActionUIState& got = states.Begin()->second;
        return std::to_string(got.State().IsEnabled()) + std::to_string(got.State().IsChecked()) + " " +
               got.GetValueForUpdate().ToStdString();
    };
    auto select = [&] {
        area->Select(0, 0);
        view->SelectFixedNodeByID(id);
    };
    select();
    // The states of what it keeps: on page 2, the paper's corner moved by
    // its offsets, every section.
    EXPECT_EQ(status("anchorPage"), "10 anchorPage?value=current");
    EXPECT_EQ(status("anchorPage?value=all"), "10 ");
    // Without a value, the section of a picture on a page of its own is
    // not offered; with one it is.
    EXPECT_EQ(status("anchorSection"), "00 ");
    EXPECT_EQ(status("anchorSection?value=all"), "11 ");
    EXPECT_EQ(status("anchorOrigin"), "10 anchorOrigin?value=paper-box");
    EXPECT_EQ(status("anchorHorizontalAlign"), "10 anchorHorizontalAlign?value=left");
    EXPECT_EQ(status("anchorVerticalAlign?value=top"), "11 ");
    EXPECT_EQ(status("anchorLayout"), "10 anchorLayout?value=behind");
    // The section has no first, left or right pages.
    EXPECT_EQ(status("anchorPage?value=currentSubSection"), "00 ");
    // The titles of "current" name the page and section the picture shows
    // on, not those of the caret (page 1).
    auto title = [&](const char* inAction) {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        return states.Begin()->second.GetDisplayName().ToStdString();
    };
    EXPECT_EQ(title("anchorPage?value=current"), "2");
    EXPECT_NE(title("anchorSection?value=current").find(" 2"), std::string::npos)
        << title("anchorSection?value=current");

    double pageWidth = 0, pageHeight = 0;
    {
        VRefPtr<VDocTextLayout> pages = AdoptRef(area->RetainPrintLayout());
        pages->GetPageSize(2, pageWidth, pageHeight);
    }
    struct Case {
        int32_t fMode;   // the view's page mode
        const char* fAction;
        std::vector<std::pair<eDocProperty, double>> fStored;   // empty: unchanged
        const char* fState;                                     // the action's state after it
        int32_t fPage;                                          // the first page showing it
        double fLeft, fTop;                                     // there
    };
    const Case cases[] = {
        {1,
         "anchorHorizontalAlign?value=right",
         {{kDOC_PROP_ANCHOR_HALIGN, 2}, {kDOC_PROP_LEFT, 0}},
         "anchorHorizontalAlign",
         2,
         pageWidth - 40,
         80},
        {1,
         "image/anchorVerticalAlign?value=center",
         {{kDOC_PROP_ANCHOR_VALIGN, 3}, {kDOC_PROP_TOP, 0}},
         "anchorVerticalAlign",
         2,
         100,
         (pageHeight - 30) / 2},
        {1,
         "anchorOrigin?value=paper-box",
         {{kDOC_PROP_ANCHOR_ORIGIN, 3}, {kDOC_PROP_LEFT, 0}, {kDOC_PROP_TOP, 0}},
         "anchorOrigin",
         2,
         0,
         0},
        {1, "anchorPage?value=all", {{kDOC_PROP_ANCHOR_PAGE, -1}}, "anchorPage", 1, 100, 80},
        {1, "anchorSection?value=current", {{kDOC_PROP_ANCHOR_SECTION, 2}}, nullptr, 2, 100, 80},
        // In front of the text, in any mode; behind it is where it was.
        {0, "anchorLayout?value=front", {{kDOC_PROP_ANCHOR_LAYOUT, 1}}, "anchorLayout", 2, 100, 80},
        {1, "anchorLayout?value=behind", {}, nullptr, 2, 100, 80},
        // Where it already is.
        {1, "anchorPage?value=current", {}, nullptr, 2, 100, 80},
        {1, "anchorSection?value=all", {}, nullptr, 2, 100, 80},
        // Without pages: alignments only.
        {0, "anchorHorizontalAlign?value=left", {{kDOC_PROP_ANCHOR_HALIGN, 1}, {kDOC_PROP_LEFT, 0}}, nullptr, 2, 0, 80},
        {0, "anchorOrigin?value=header-box", {}, nullptr, 2, 100, 80},
        {2, "anchorPage?value=all", {}, nullptr, 2, 100, 80},
        {0, "anchorSection?value=current", {}, nullptr, 2, 100, 80},
        // Other contexts.
        {1, "paragraph/anchorPage?value=all", {}, nullptr, 2, 100, 80},
        {1, "section/anchorHorizontalAlign?value=right", {}, nullptr, 2, 100, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fAction) + " in mode " + std::to_string(c.fMode));
        VWriteDocumentStyle settings = area->GetViewSettings();
        settings.layoutPageMode = uint8_t(c.fMode);
        area->SetViewSettings(settings);
        select();
        view->ResetUndoRedo();
        area->SetEditedTextDirty(false);
        const std::string before = Stored(*fDoc);
        EXPECT_TRUE(Invoke(area, c.fAction));
        if (c.fStored.empty()) {
            EXPECT_EQ(Stored(*fDoc), before);
            EXPECT_FALSE(view->CanUndo());
            EXPECT_FALSE(area->IsEditedTextDirty());
            continue;
        }
        EXPECT_TRUE(area->IsEditedTextDirty());
        // The stored form keeps it.
        VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(Stored(*fDoc).c_str())));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetFloatingImages().size(), 1u);
        for (const auto& [property, value] : c.fStored)
            EXPECT_EQ(number(*back->GetFloatingImages()[0], property), value) << property;
        // The pages show it there.
        settings.layoutPageMode = 1;
        area->SetViewSettings(settings);
        VRefPtr<VDocTextLayout> pages = AdoptRef(area->RetainPrintLayout());
        VRect rect;
        EXPECT_EQ(pages->GetFixedNodeRect(id, rect), c.fPage);
        EXPECT_DOUBLE_EQ(rect.x, c.fLeft);
        EXPECT_DOUBLE_EQ(rect.y, c.fTop);
        if (c.fState != nullptr) {
            select();
            const std::string shown = status(c.fState);
            EXPECT_EQ(shown.substr(0, 2), "10");
            // Its state's value sent back is the action itself.
            EXPECT_EQ(shown.substr(3), c.fAction[0] == 'i' ? std::string(c.fAction).substr(6) : c.fAction);
        }
        // One undo puts it back.
        ASSERT_TRUE(Invoke(area, "undo"));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    }

    // On every page, the pages of a section with left and right pages: its
    // kind of page on the one it shows on.
    {
        VRefPtr<VDocClassStyle> left(doc->RetainSection(2, kPageSection_Left, true), false);
        ASSERT_TRUE(left);
    }
    fDoc->AnnounceChange();
    select();
    EXPECT_EQ(status("anchorPage?value=currentSubSection"), "00 ");   // the caret is on page 1
    view->ResetUndoRedo();
    EXPECT_TRUE(Invoke(area, "anchorPage?value=currentSubSection"));
    EXPECT_EQ(number(*doc->GetFloatingImages()[0], kDOC_PROP_ANCHOR_PAGE), -3);   // page 2 is a left page
    EXPECT_EQ(status("anchorPage"), "10 anchorPage?value=currentSubSection");
    EXPECT_EQ(status("anchorSection"), "10 anchorSection?value=all");
    ASSERT_TRUE(Invoke(area, "undo"));

    // No picture selected, an inline one, or a locked area: nothing.
    area->Select(0, 0);
    view->SelectFixedNodeByID(VString());
    const std::string before = Stored(*fDoc);
    EXPECT_TRUE(Invoke(area, "anchorHorizontalAlign?value=right"));
    EXPECT_EQ(Stored(*fDoc), before);
    VDocText* locked = fLocked->GetDocument();
    VRefPtr<VDocImage> other = AdoptRef(locked->AddFloatingPicture(locked->AddPictureData(png), true));
    fLocked->AnnounceChange();
    Area("r")->GetVFrameTextEdit()->SelectFixedNodeByID(other->GetID());
    const std::string lockedBefore = Stored(*fLocked);
    EXPECT_TRUE(Invoke(Area("r"), "anchorVerticalAlign?value=bottom"));
    EXPECT_EQ(Stored(*fLocked), lockedBefore);
}

// The sheet a paragraph gives the paragraph a line break at its end makes:
// set on the selection's paragraphs by its place, or "auto" for their own,
// as one undo step, kept by the stored form and read by its state. A break
// at the end then makes a paragraph of that sheet; one inside the text
// keeps the paragraph's own. Places outside the list, pictures and a
// locked area change nothing.
TEST_F(WriteAreaActions, ANewLineTakesTheSheetItsParagraphNames)
{
    VFormObject_Write* area = Area("a");
    VStyledTextEditView* view = area->GetVFrameTextEdit();
    const int32_t title = SheetPlace(*fDoc, "Title");
    ASSERT_GT(title, 0);
    const int32_t count = int32_t(fDoc->GetDocument()->GetClassStyles().GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH));
    auto nextOf = [&](int32_t inPos) {
        VRefPtr<VDocNode> paragraph = AdoptRef(fDoc->GetDocument()->RetainNodeAt(inPos, kDOC_NODE_TYPE_PARAGRAPH));
        const auto it = paragraph->GetProperties().find(kDOC_PROP_NEW_PARA_CLASS);
        return it != paragraph->GetProperties().end() ? it->second.GetString().ToStdString() : std::string();
    };
    auto status = [&](const std::string& inAction) {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction.c_str()));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(area));
        return states.Begin()->second;
    };
    const std::string before = Stored(*fDoc);
    for (const std::string& refused :
         {std::string("newLineStyleSheet?value=0"), "newLineStyleSheet?value=" + std::to_string(count + 1),
          std::string("newLineStyleSheet?value=Title"), std::string("image/newLineStyleSheet?value=1"),
          std::string("newLineStyleSheet?value=auto")}) {
        SCOPED_TRACE(refused);
        view->ResetUndoRedo();
        area->Select(2, 2);
        EXPECT_TRUE(Invoke(area, refused.c_str()));
        EXPECT_EQ(Stored(*fDoc), before);
        EXPECT_FALSE(view->CanUndo());
    }
    const std::string titled = "newLineStyleSheet?value=" + std::to_string(title);
    area->Select(2, 2);
    ASSERT_TRUE(Invoke(area, titled.c_str()));
    EXPECT_EQ(nextOf(2), "Title");
    EXPECT_EQ(nextOf(14), "");
    EXPECT_TRUE(area->IsEditedTextDirty());
    EXPECT_EQ(status("newLineStyleSheet").GetValueForUpdate().ToStdString(),
              "newLineStyleSheet?index=" + std::to_string(title));
    EXPECT_TRUE(status("newLineStyleSheet?index=" + std::to_string(title)).State().IsChecked());
    EXPECT_FALSE(status("newLineStyleSheet?value=auto").State().IsChecked());
    // The stored form keeps it.
    VRefPtr<VDocText> back = AdoptRef(VDocHTMLParserSerializer::ParseDocument(VString(Stored(*fDoc).c_str())));
    ASSERT_TRUE(back);
    EXPECT_EQ(VDocHTMLParserSerializer::SerializeDocument(*back).ToStdString(), Stored(*fDoc));
    // A break inside the text keeps the paragraph's sheet; one at its end
    // makes a "Title" paragraph, with the sheet's base style and no next
    // sheet of its own.
    const std::string named = Stored(*fDoc);
    const std::string own = SheetAt(*fDoc, 2);
    fDoc->GetDocument()->ReplaceText(5, 5, VString("\r"));
    EXPECT_EQ(SheetAt(*fDoc, 7), own);
    fDoc->GetDocument()->ReplaceText(12, 12, VString("\r"));
    EXPECT_EQ(SheetAt(*fDoc, 13), "Title");
    EXPECT_EQ(nextOf(13), "");
    EXPECT_EQ(fDoc->GetDocument()->GetParagraphAt(13).fParagraph->GetText().GetBaseStyle().fSize, 20);
    ASSERT_TRUE(view->CanUndo());
    ASSERT_TRUE(Invoke(area, "undo"));
    EXPECT_EQ(Stored(*fDoc), before);
    // "auto" gives the paragraphs their own sheet again.
    fDoc->GetDocument()->ReplaceText(0, fDoc->GetDocument()->GetLength(), VString("Hello world\rSecond"));
    fDoc->AnnounceChange();
    area->Select(0, 14);
    ASSERT_TRUE(Invoke(area, titled.c_str()));
    EXPECT_EQ(nextOf(14), "Title");
    ASSERT_TRUE(Invoke(area, "newLineStyleSheet?value=auto"));
    EXPECT_EQ(nextOf(2), "");
    EXPECT_EQ(nextOf(14), "");
    EXPECT_TRUE(status("newLineStyleSheet?value=auto").State().IsChecked());
    (void)named;
    // The locked area.
    const std::string locked = Stored(*fLocked);
    EXPECT_TRUE(Invoke(Area("r"), titled.c_str()));
    EXPECT_EQ(Stored(*fLocked), locked);
}
