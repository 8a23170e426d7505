// The frame a styled-document area edits: the body, or a header or footer
// of a section's kind of page. The frame commands move and read it; the
// view then holds that frame's text, and typing, the selection commands and
// the actions work there; the area shows the page of the frame with the
// selection on it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

const char* kFrameForm = R"({"width":700,"height":900,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":600,"height":100}
}}]})";

int FrameWriteError(VError inCode) { return int(ErrorNumber(inCode)); }
int FrameLanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

class WriteAreaFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
        (void)VI_Manager::Init();
    }
    // "Alpha" in section 1 (a header and a footer for all its pages),
    // "Bravo" in section 2 (headers and footers of all, first, left and
    // right pages).
    void SetUp() override
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Alpha\rBravo"));
        ASSERT_TRUE(doc->StartSectionAt(6));
        Flow(*doc, true, 1, kPageSection_All, "Top1");
        Flow(*doc, false, 1, kPageSection_All, "Bot1");
        for (const auto kind : {kPageSection_First, kPageSection_Left, kPageSection_Right})
            (void)AdoptRef(doc->RetainSection(2, kind, true));
        const std::pair<ePageSection, const char*> kinds[] = {{kPageSection_All, "2"},
                                                              {kPageSection_First, "First2"},
                                                              {kPageSection_Left, "Left2"},
                                                              {kPageSection_Right, "Right2"}};
        for (const auto& [kind, name] : kinds) {
            Flow(*doc, true, 2, kind, (std::string("Top") + name).c_str());
            Flow(*doc, false, 2, kind, (std::string("Bot") + name).c_str());
        }
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        ASSERT_TRUE(writetest::BindDocument(h, "vDoc", fIntf.Get()));
        VRefPtr<IWriteIntf> body(fIntf->RetainNewRange(1, 3, kWriteRange_Text), false);
        ASSERT_TRUE(writetest::BindDocument(h, "vBody", body.Get()));
        fContext = writetest::OpenForm(h, kFrameForm, fForm);
        ASSERT_NE(fContext, nullptr);
        ASSERT_NE(Area(), nullptr);
        ASSERT_TRUE(Area()->HasTextEdit());
    }
    static void Flow(VDocText& ioDoc, bool inHeader, int32_t inSection, ePageSection inKind, const char* inText)
    {
        VRefPtr<VDocContainer> flow = AdoptRef(inHeader ? ioDoc.RetainHeader(inSection, inKind, true)
                                                        : ioDoc.RetainFooter(inSection, inKind, true));
        ASSERT_TRUE(flow);
        flow->ReplaceText(0, flow->GetLength(), VString(inText));
    }
    VDocText& Doc() { return *fIntf->GetDocument(); }
    std::string FlowText(bool inHeader, int32_t inSection, ePageSection inKind)
    {
        VRefPtr<VDocContainer> flow = AdoptRef(inHeader ? Doc().RetainHeader(inSection, inKind, false)
                                                        : Doc().RetainFooter(inSection, inKind, false));
        return flow ? flow->GetPlainText(0, flow->GetLength() - 1).ToStdString() : "<none>";
    }
    VFormObject_Write* Area() { return dynamic_cast<VFormObject_Write*>(fContext->FindObjectByName(VString("a"))); }
    VStyledTextEditView& View() { return *Area()->GetVFrameTextEdit(); }
    int RunInForm(const std::string& inText)
    {
        fContext->PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext->PopFormEvent();
        return error;
    }
    int32_t Frame()
    {
        EXPECT_EQ(RunInForm("vF:=Document area get frame(*;\"a\")"), 0);
        return int32_t(h.Real("vF"));
    }
    bool Invoke(const char* inAction)
    {
        return V8ZActionManager::Get().InvokeAction(VString(inAction), static_cast<I8ZActionHandler*>(Area()));
    }
    V8ZUIState State(const char* inAction)
    {
        V8ZActionUIStateCollection states;
        (void)states.Insert(VString(inAction));
        V8ZActionManager::_GetActionStatus(states, static_cast<I8ZActionHandler*>(Area()));
        return states.Begin()->second.State();
    }
    // The last shape a context drew, without the clip it had.
    static std::string Shape(const VRecordingGraphicContext& inContext)
    {
        if (inContext.GetLines().empty())
            return "<nothing drawn>";
        const std::string& line = inContext.GetLines().back();
        return line.substr(0, line.find(" clip="));
    }
    std::pair<int32_t, int32_t> Selection()
    {
        int32_t start = 0, end = 0;
        Area()->GetHighlightedText(start, end);
        return {start, end};
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VRefPtr<IWriteIntf> fIntf;
    std::unique_ptr<VFormContext_runtime> fContext;
};

}   // namespace

// Each frame number from a caret in the body of section 2 (whose first
// page is a first page), and from section 1, which has headers and footers
// of all pages only; the view holds the frame's text, a caret at its start,
// and the area turns to page mode.
TEST_F(WriteAreaFrame, SetFrameFocusesEachHeaderAndFooter)
{
    struct Case {
        int32_t fCaret;   // in the body, before the frame is set
        int32_t fFrame;
        int32_t fGot;   // what get frame answers then
        const char* fText;
    };
    const Case cases[] = {
        {7, 0, 0, "Alpha\rBravo"},
        // The section's header and footer on the page of the caret: the
        // first page of section 2.
        {7, 1, 3, "TopFirst2"},
        {7, 2, 4, "BotFirst2"},
        {7, 3, 3, "TopFirst2"},
        {7, 4, 4, "BotFirst2"},
        {7, 5, 5, "TopLeft2"},
        {7, 6, 6, "BotLeft2"},
        {7, 7, 7, "TopRight2"},
        {7, 8, 8, "BotRight2"},
        {7, 9, 9, "Top2"},
        {7, 10, 10, "Bot2"},
        {1, 1, 9, "Top1"},
        {1, 2, 10, "Bot1"},
        {1, 9, 9, "Top1"},
        {1, 10, 10, "Bot1"},
        // Section 1 has no first pages: the focus stays in the body.
        {1, 3, 0, "Alpha\rBravo"},
        {1, 8, 0, "Alpha\rBravo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.fFrame) + " from " + std::to_string(c.fCaret));
        ASSERT_TRUE(Area()->SetEditingFrame(0, 0, 0));
        VWriteDocumentStyle draft = Area()->GetViewSettings();
        draft.layoutPageMode = 0;
        Area()->SetViewSettings(draft);
        Area()->Select(c.fCaret, c.fCaret);
        ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";" + std::to_string(c.fFrame) + ")"), 0);
        EXPECT_EQ(Area()->GetViewSettings().layoutPageMode, c.fFrame == 0 ? 0 : 1);
        EXPECT_EQ(Frame(), c.fGot);
        EXPECT_EQ(View().GetText().ToStdString(), c.fText);
        if (c.fGot != 0)
            EXPECT_EQ(Selection(), std::make_pair(0, 0));
        // Reading the frame shows the pages too.
        EXPECT_EQ(Area()->GetViewSettings().layoutPageMode, 1);
    }
    // From a header, the section is the header's: frame 4 is the footer of
    // the first page of section 2.
    ASSERT_TRUE(Area()->SetEditingFrame(0, 0, 0));
    Area()->Select(7, 7);
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";9)"), 0);
    Area()->Select(2, 2);
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";7)"), 0);
    EXPECT_EQ(View().GetText().ToStdString(), "TopRight2");
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";4)"), 0);
    EXPECT_EQ(Frame(), 4);
    EXPECT_EQ(View().GetText().ToStdString(), "BotFirst2");
}

// Numbers above 10 (unsigned) raise 59 and leave the focus; an area that is
// not there, or no current form, raises "wri1" 108.
TEST_F(WriteAreaFrame, FrameCommandsRefuseWhatIsNotThere)
{
    Area()->Select(7, 7);
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";9)"), 0);
    const struct {
        const char* fCall;
        int fError;
    } cases[] = {
        {"Document area set frame(*;\"a\";11)", FrameLanguageError(59)},
        {"Document area set frame(*;\"a\";-1)", FrameLanguageError(59)},
        {"Document area set frame(*;\"nothing\";0)", FrameWriteError(VE_WRITE_NO_AREA)},
        {"vF:=Document area get frame(*;\"nothing\")", FrameWriteError(VE_WRITE_NO_AREA)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCall);
        EXPECT_EQ(RunInForm(c.fCall), c.fError);
        EXPECT_EQ(Frame(), 9);
    }
    EXPECT_EQ(h.Run("Document area set frame(*;\"a\";0)"), FrameWriteError(VE_WRITE_NO_AREA));
    EXPECT_EQ(Frame(), 9);
}

// In a header: typing goes into it, the selection commands read and set
// positions of its own, the styled-text commands on the area change it;
// a range of the body takes the view back to the body.
TEST_F(WriteAreaFrame, TypingAndTheSelectionWorkInTheFrame)
{
    Area()->Select(7, 7);
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";9)"), 0);
    View().Select(3, 3, false);
    ASSERT_TRUE(View().TypeText(VString("!")));
    Area()->DoIdle(1000000);
    EXPECT_EQ(FlowText(true, 2, kPageSection_All), "Top!2");
    EXPECT_EQ(Doc().GetPlainText(0, Doc().GetLength()).ToStdString(), "Alpha\rBravo\r");

    Area()->Select(0, 3);
    ASSERT_EQ(RunInForm("vR:=Document area get selected range(*;\"a\")\nvT:=Document area get text(vR)"), 0);
    EXPECT_EQ(h.Text("vT"), "Top");
    ASSERT_EQ(RunInForm("Document area select(*;\"a\";2;4)"), 0);
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
    ASSERT_EQ(RunInForm("Document area select(*;\"a\")"), 0);
    EXPECT_EQ(Selection(), std::make_pair(0, 5));
    // A range of the header the view edits is selected in it; one of
    // another header is not.
    ASSERT_EQ(RunInForm("vInHead:=Document area get text range(vR;2;3)\nDocument area select(vInHead)"), 0);
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    ASSERT_EQ(RunInForm("vSec:=Document area get section(vDoc;1)\nvOther:=Document area get header(vSec)\n"
                        "vOtherRange:=Document area get text range(vOther;1;2)\nDocument area select(vOtherRange)"),
              0);
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    EXPECT_EQ(Frame(), 9);

    ASSERT_EQ(RunInForm("Styled text set plain text(*;\"a\";\"t\";1;2)"), 0);
    EXPECT_EQ(FlowText(true, 2, kPageSection_All), "top!2");
    EXPECT_EQ(View().GetText().ToStdString(), "top!2");

    ASSERT_EQ(RunInForm("Document area select(vBody)"), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(View().GetText().ToStdString(), "Alpha\rBravo");
    EXPECT_EQ(Selection(), std::make_pair(1, 3));
}

// The actions in a header: a character style goes to its characters as
// one undo step that keeps the frame; the header and footer contexts are
// enabled there (disabled in the body); removing the header edited gives
// the body back.
TEST_F(WriteAreaFrame, ActionsApplyToTheFrame)
{
    EXPECT_FALSE(State("header/remove").IsEnabled());
    Area()->Select(7, 7);
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";5)"), 0);
    EXPECT_TRUE(State("header/remove").IsEnabled());
    EXPECT_TRUE(State("footer/remove").IsEnabled());

    Area()->Select(0, 3);
    EXPECT_FALSE(State("fontBold").IsChecked());
    ASSERT_TRUE(Invoke("fontBold"));
    VRefPtr<VDocContainer> header = AdoptRef(Doc().RetainHeader(2, kPageSection_Left, false));
    ASSERT_TRUE(header);
    VRefPtr<VTreeTextStyle> styles = AdoptRef(header->RetainStyles(0, 3));
    EXPECT_TRUE(styles->fUniform.Has(VTextStyle::kBold) && styles->fUniform.fBold);
    styles = AdoptRef(Doc().RetainStyles(0, 3));
    EXPECT_FALSE(styles->fUniform.Has(VTextStyle::kBold) && styles->fUniform.fBold);
    EXPECT_TRUE(State("fontBold").IsChecked());

    ASSERT_TRUE(Area()->DoEditAction(VString("undo")));
    header = AdoptRef(Doc().RetainHeader(2, kPageSection_Left, false));
    styles = AdoptRef(header->RetainStyles(0, 3));
    EXPECT_FALSE(styles->fUniform.Has(VTextStyle::kBold) && styles->fUniform.fBold);
    EXPECT_EQ(Frame(), 5);
    EXPECT_EQ(View().GetText().ToStdString(), "TopLeft2");

    // The section actions address the header's section.
    const bool firstPages = bool(AdoptRef(Doc().RetainSection(2, kPageSection_First, false)));
    ASSERT_TRUE(Invoke("section/differentFirstPage"));
    EXPECT_NE(bool(AdoptRef(Doc().RetainSection(2, kPageSection_First, false))), firstPages);
    EXPECT_FALSE(AdoptRef(Doc().RetainSection(1, kPageSection_First, false)));

    ASSERT_TRUE(Invoke("header/remove"));
    EXPECT_EQ(FlowText(true, 2, kPageSection_Left), "<none>");
    EXPECT_EQ(FlowText(false, 2, kPageSection_Left), "BotLeft2");
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(View().GetText().ToStdString(), "Alpha\rBravo");
    EXPECT_FALSE(State("header/remove").IsEnabled());
}

// The area shows the page of the header or footer it edits, with the
// selection on it (a caret one point wide); the body shows its flow.
TEST_F(WriteAreaFrame, ThePageOfTheFrameIsDrawnWithTheSelection)
{
    const VRect rect{0, 0, 600, 100};
    auto draw = [&] {
        VRecordingGraphicContext gc;
        Area()->Draw(gc, rect, false);
        return gc.GetLog();
    };
    const std::string body = draw();
    EXPECT_NE(body.find("Alpha"), std::string::npos);
    EXPECT_EQ(body.find("Top1"), std::string::npos);

    Area()->Select(1, 1);
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";9)"), 0);
    Area()->Select(0, 3);
    VRefPtr<VDocTextLayout> pages = AdoptRef(Area()->RetainPrintLayout());
    ASSERT_TRUE(pages);
    VRefPtr<VDocContainer> header = AdoptRef(Doc().RetainHeader(1, kPageSection_All, false));
    const VDocTextLayout::sPageFlowPosition place = pages->GetPageFlowPosition(header.Get(), 0, 3);
    ASSERT_EQ(place.fPage, 1);
    ASSERT_GT(place.fRect.width, 0);
    const std::string shown = draw();
    EXPECT_NE(shown.find("Top1"), std::string::npos);
    EXPECT_NE(shown.find("Alpha"), std::string::npos);   // the page's body
    // The selection over "Top", in the selection's colour.
    VRecordingGraphicContext expected;
    expected.SetFillColor(VColor(51, 153, 255, 96));
    expected.FillRect(place.fRect);
    EXPECT_NE(shown.find(Shape(expected)), std::string::npos) << shown;

    // A footer low on the page is drawn moved up into the area, a caret
    // one point wide.
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";10)"), 0);
    VRefPtr<VDocContainer> footer = AdoptRef(Doc().RetainFooter(1, kPageSection_All, false));
    const VDocTextLayout::sPageFlowPosition low = pages->GetPageFlowPosition(footer.Get(), 0, 0);
    ASSERT_GT(low.fRect.GetBottom(), rect.height);
    const double up = low.fRect.GetBottom() + 2 - rect.height;
    VRecordingGraphicContext caret;
    caret.SetFillColor(VColor(0, 0, 0));
    caret.FillRect(VRect{low.fRect.x, low.fRect.y - up, 1, low.fRect.height});
    const std::string footerShown = draw();
    EXPECT_NE(footerShown.find("Bot1"), std::string::npos);
    EXPECT_NE(footerShown.find(Shape(caret)), std::string::npos) << footerShown;
}

// An inline picture that floats stays on the page where it showed; while
// the view edits a header, a floating picture does not go into it.
TEST_F(WriteAreaFrame, AFloatingPictureStaysOnItsPage)
{
    VRefPtr<VDocImage> image(Doc().InsertInlinePicture(7, 7, VString("#none")), false);
    ASSERT_TRUE(image);
    fIntf->AnnounceChange();
    VWriteDocumentStyle pages = Area()->GetViewSettings();
    pages.layoutPageMode = 1;
    Area()->SetViewSettings(pages);

    Area()->Select(7, 8);
    ASSERT_TRUE(Invoke("anchorLayout?value=front"));
    ASSERT_EQ(Doc().GetFloatingImages().size(), 1u);
    const auto page = image->GetProperties().find(kDOC_PROP_ANCHOR_PAGE);
    ASSERT_NE(page, image->GetProperties().end());
    EXPECT_EQ(page->second.GetNumbers(), std::vector<double>{2});

    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";9)"), 0);
    View().SelectFixedNodeByID(image->GetID());
    Area()->Select(1, 1);
    ASSERT_TRUE(Invoke("anchorLayout?value=inline"));
    EXPECT_EQ(Doc().GetFloatingImages().size(), 1u);
    EXPECT_EQ(FlowText(true, 2, kPageSection_All), "Top2");
    // Selected by the command, it takes the view back to the body.
    VRefPtr<IWriteIntf> picture(fIntf->RetainNodeByID(image->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
    ASSERT_TRUE(writetest::BindDocument(h, "vPict", picture.Get()));
    ASSERT_EQ(RunInForm("Document area select(vPict)"), 0);
    EXPECT_EQ(Frame(), 0);
    VString selected;
    EXPECT_TRUE(View().GetSelectedFixedNodeID(selected));
    EXPECT_EQ(selected.ToStdString(), image->GetID().ToStdString());
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";9)"), 0);
    EXPECT_FALSE(View().IsFixedNodeSelected());

    // Inline again from the body: no page of its own.
    ASSERT_EQ(RunInForm("Document area set frame(*;\"a\";0)"), 0);
    View().SelectFixedNodeByID(image->GetID());
    Area()->Select(3, 3);
    ASSERT_TRUE(Invoke("anchorLayout?value=inline"));
    EXPECT_TRUE(Doc().GetFloatingImages().empty());
    EXPECT_EQ(image->GetProperties().count(kDOC_PROP_ANCHOR_PAGE), 0u);
}
