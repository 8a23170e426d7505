// The styled-document commands on an area of a running form: select in the
// area that shows a document, and read and change its view properties, run
// as method text in the form. One table per command.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "InterpreterHarness.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VWindow.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

const char* kWriteAreaForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100}
}}]})";

int AreaWriteError(VError inCode) { return int(ErrorNumber(inCode)); }
int AreaLanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

class WriteAreaCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
        (void)VI_Manager::Init();
    }
    // The form open on its page: the area shows the document of vDoc, whose
    // text is "Hello world"; vRange covers "world", vOther is a range of
    // another document.
    void SetUp() override
    {
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kWriteAreaForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Doc"), nullptr, definition.GetObject()));
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Hello world"));
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        Bind("vDoc", fIntf.Get());
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(6, 11, kWriteRange_Text), false);
        Bind("vRange", range.Get());
        VRefPtr<IWriteIntf> other(IWriteIntf::CreateDocument(nullptr, nullptr), false);
        VRefPtr<IWriteIntf> otherRange(other->RetainNewRange(0, 0, kWriteRange_Text), false);
        Bind("vOther", otherRange.Get());
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        ASSERT_TRUE(fContext.GotoPage(1));
        ASSERT_NE(Area(), nullptr);
        ASSERT_TRUE(Area()->HasTextEdit());
    }
    void Bind(const char* inName, IWriteIntf* inIntf)
    {
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(inIntf), false);
        ASSERT_TRUE(h.SetJSONValue(inName, VJSONValue(object.Get())));
    }
    VFormObject_Write* Area() { return dynamic_cast<VFormObject_Write*>(fContext.FindObjectByName(VString("a"))); }
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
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
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
};

}   // namespace

// Select: the whole document with only the area, language positions after
// it, a target's own range; refused forms select nothing.
TEST_F(WriteAreaCommands, SelectFollowsItsParameters)
{
    struct Case {
        const char* fCall;
        int32_t fStart, fEnd;   // the selection afterwards (from 1, 1)
        int fError;             // -1: a data-source error
    };
    const Case cases[] = {
        {"Document area select(*;\"a\")", 0, 11, 0},
        {"Document area select(*;\"a\";2;5)", 1, 4, 0},
        {"Document area select(*;\"a\";7;0)", 6, 11, 0},
        {"Document area select(*;\"a\";5;2)", 4, 4, 0},
        {"Document area select(*;\"a\";-3;900)", 0, 11, 0},
        {"Document area select(vDoc)", 0, 11, 0},       // the area that shows the document
        {"Document area select(vDoc;3;4)", 1, 1, 59},   // a document object is a target: no positions
        {"Document area select(vRange)", 6, 11, 0},     // the area that shows the range's document
        {"Document area select(*;\"a\";vRange)", 6, 11, 0},
        {"Document area select(vRange;1;2)", 1, 1, 59},      // a range takes no positions
        {"Document area select(*;\"a\";vOther)", 1, 1, 0},   // another document: nothing happens
        {"Document area select(vOther)", 1, 1, AreaWriteError(VE_WRITE_NO_AREA)},
        {"Document area select(*;\"nothing\")", 1, 1, AreaWriteError(VE_WRITE_NO_AREA)},
        // A start without an end, and positions that are no numbers: the
        // data-source errors of a wrong kind.
        {"Document area select(*;\"a\";2)", 1, 1, -1},
        {"Document area select(*;\"a\";\"x\";\"y\")", 1, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        Area()->Select(1, 1);
        const int error = RunInForm(c.fCall);
        if (c.fError < 0) {
            EXPECT_NE(error, 0);
        } else if (c.fError == 59) {
            EXPECT_EQ(error, AreaLanguageError(59));
        } else {
            EXPECT_EQ(error, c.fError);
        }
        EXPECT_EQ(Selection(), std::make_pair(c.fStart, c.fEnd));
    }
    // Outside a form there is no area.
    EXPECT_EQ(h.Run("Document area select(*;\"a\")"), AreaWriteError(VE_WRITE_NO_AREA));
}

// The view properties: all thirteen keys in order; a set applies its whole
// object or nothing.
TEST_F(WriteAreaCommands, ViewPropertiesAreCommittedWholeOrNotAtAll)
{
    ASSERT_EQ(RunInForm("vView:=Document area get area view(*;\"a\")\nvText:=Json stringify(vView)"), 0);
    EXPECT_EQ(h.Text("vText"),
              "{\"dpi\":72,\"zoom\":100,\"pageMode\":\"page\",\"visiblePageFrames\":true,\"visibleReferences\":false,"
              "\"visibleHeaders\":true,\"visibleFooters\":true,\"visibleBackground\":true,\"visibleHiddenChars\":false,"
              "\"htmlWYSIWIGEnabled\":false,\"visibleHorizontalRuler\":true,\"visibleVerticalRuler\":true,"
              "\"spellEnabled\":false}");

    struct Case {
        const char* fObject;   // the JSON of the properties set
        int fError;
        int32_t fDpi, fZoom;
        uint8_t fPageMode, fRulers;
        int8_t fHeaders;
        bool fSpell;
    };
    const Case cases[] = {
        {"{\"dpi\":0.4}", 0, 72, 100, 1, 3, -1, false},
        {"{\"dpi\":72.5,\"zoom\":150}", 0, 73, 150, 1, 3, -1, false},
        {"{\"dpi\":96,\"zoom\":0}", 59, 72, 100, 1, 3, -1, false},
        {"{\"dpi\":-1}", 59, 72, 100, 1, 3, -1, false},
        {"{\"dpi\":\"96\"}", 59, 72, 100, 1, 3, -1, false},
        {"{\"pageMode\":\"DRAFT\"}", 0, 72, 100, 0, 3, -1, false},
        {"{\"pageMode\":\"embedded\",\"visibleHeaders\":false}", 0, 72, 100, 2, 3, 0, false},
        {"{\"pageMode\":\"book\",\"visibleHeaders\":false}", 59, 72, 100, 1, 3, -1, false},
        {"{\"visibleHeaders\":1}", 59, 72, 100, 1, 3, -1, false},
        {"{}", 0, 72, 100, 1, 3, -1, false},
        {"{\"spellEnabled\":true}", 0, 72, 100, 1, 3, -1, true},
        {"{\"zoom\":120,\"spellEnabled\":\"yes\"}", 59, 72, 100, 1, 3, -1, false},
        {"{\"zoom\":120,\"visibleVerticalRuler\":false}", 0, 72, 120, 1, 1, -1, false},
        {"{\"visibleHorizontalRuler\":false,\"visibleVerticalRuler\":true}", 0, 72, 100, 1, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fObject);
        Area()->SetViewSettings(VWriteDocumentStyle());
        Area()->SetSpellCheck(false);
        ASSERT_TRUE(h.SetJSON("vProps", c.fObject));
        EXPECT_EQ(RunInForm("Document area set area view(*;\"a\";vProps)"),
                  c.fError == 0 ? 0 : AreaLanguageError(c.fError));
        const VWriteDocumentStyle& settings = Area()->GetViewSettings();
        EXPECT_EQ(settings.dpi, c.fDpi);
        EXPECT_EQ(settings.zoom, c.fZoom);
        EXPECT_EQ(settings.layoutPageMode, c.fPageMode);
        EXPECT_EQ(settings.rulerStatus, c.fRulers);
        EXPECT_EQ(settings.showHeaders, c.fHeaders);
        EXPECT_EQ(Area()->IsSpellCheck(), c.fSpell);
    }
    // The rulers read back as set, whatever the status was.
    ASSERT_TRUE(h.SetJSON("vProps", "{\"visibleHorizontalRuler\":true,\"visibleVerticalRuler\":false}"));
    ASSERT_EQ(RunInForm("Document area set area view(*;\"a\";vProps)\nvView:=Document area get area view(*;\"a\")\n"
                        "vH:=vView.visibleHorizontalRuler\nvV:=vView.visibleVerticalRuler"),
              0);
    EXPECT_TRUE(h.Bool("vH"));
    EXPECT_FALSE(h.Bool("vV"));
    // Not an object, or no area.
    EXPECT_EQ(RunInForm("Document area set area view(*;\"a\";vRange)"), 0);   // a document object is an object
    ASSERT_TRUE(h.SetJSON("vProps", "{\"zoom\":50}"));
    EXPECT_EQ(RunInForm("Document area set area view(*;\"nothing\";vProps)"), AreaWriteError(VE_WRITE_NO_AREA));
    EXPECT_EQ(h.Run("vView:=Document area get area view(*;\"a\")"), AreaWriteError(VE_WRITE_NO_AREA));
}

// Range objects: a text range, the paragraphs and the pictures of a target,
// each shown by where a "#" set into the range goes.
TEST_F(WriteAreaCommands, RangesOfATargetFollowTheirPositions)
{
    struct Case {
        const char* fCall;     // gives vR
        const char* fText;     // the text of vR
        const char* fMarked;   // the document after "#" replaced vR
    };
    const Case cases[] = {
        // The text ends with its last paragraph's end.
        {"Document area get text range(vDoc;1;0)", "Hello world\r", "#\r"},
        {"Document area get text range(vDoc;0;0)", "", "Hello world#\r"},
        {"Document area get text range(vDoc;5;2)", "", "Hell#o world\r"},
        {"Document area get text range(vDoc;-4;3)", "He", "#llo world\r"},
        {"Document area get text range(vDoc;2;2000000000)", "ello world\r", "H#\r"},
        // A range counts from its own bounds: 1 its start, 0 its end.
        {"Document area get text range(vRange;1;0)", "world", "Hello #\r"},
        {"Document area get text range(vRange;2;3)", "o", "Hello w#rld\r"},
        {"Document area get text range(vRange;0;0)", "", "Hello world#\r"},
        {"Document area get text range(vRange;-2147483647;2)", "Hello w", "#orld\r"},
        {"Document area get paragraphs(vRange)", "Hello world\r", "#\r"},
        {"Document area get pictures(vRange)", "", "Hello #world\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        ASSERT_EQ(h.Run("vT:=\"\"\nvR:=" + std::string(c.fCall) +
                        "\nvT:=Document area get text(vR)\n"
                        "Document area set text(vR;\"#\";0)\nvMarked:=Document area get text(vDoc)\n"
                        "Document area set text(vDoc;\"Hello world\";0)"),
                  0);
        EXPECT_EQ(h.Text("vT"), c.fText);
        EXPECT_EQ(h.Text("vMarked"), c.fMarked);
    }
    // Not a document object: "wri1" 107.
    ASSERT_TRUE(h.SetJSON("vPlain", "{\"a\":1}"));
    for (const char* call : {"Document area get text range(vPlain;1;2)", "Document area get paragraphs(vPlain)",
                             "Document area get pictures(vPlain)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(h.Run(std::string("vR:=") + call), AreaWriteError(VE_WRITE_NOT_A_DOCUMENT));
    }
}

// The selected range of an area: the view's selection as a range; an
// unknown area is "wri1" 108; a document no view shows gives a null object.
TEST_F(WriteAreaCommands, SelectedRangeIsTheViewsSelection)
{
    Area()->Select(6, 9);
    ASSERT_EQ(RunInForm("vR:=Document area get selected range(*;\"a\")\nvT:=Document area get text(vR)"), 0);
    EXPECT_EQ(h.Text("vT"), "wor");
    Area()->Select(2, 2);
    ASSERT_EQ(RunInForm("vR:=Document area get selected range(vDoc)\nDocument area set text(vR;\"#\";0)\n"
                        "vT:=Document area get text(vDoc)"),
              0);
    EXPECT_EQ(h.Text("vT"), "He#llo world\r");

    EXPECT_EQ(RunInForm("vR:=Document area get selected range(*;\"nothing\")"), AreaWriteError(VE_WRITE_NO_AREA));
    EXPECT_EQ(h.Run("vR:=Document area get selected range(*;\"a\")"), AreaWriteError(VE_WRITE_NO_AREA));

    // The document shown by no view: the area attaches its own first, so
    // a document detached from every view reads the area's selection again.
    fIntf->SetAttachedView(nullptr);
    Area()->Select(0, 5);
    ASSERT_EQ(RunInForm("vR:=Document area get selected range(*;\"a\")\nvT:=Document area get text(vR)"), 0);
    EXPECT_EQ(h.Text("vT"), "He#ll");
}

// Two areas over one document: a target by variable is the area whose view
// shows the document; a hidden area only when no visible one shows it.
TEST(WriteAreaTargets, TheVariableNamesTheAreaWhoseViewShowsTheDocument)
{
    interp_test::SetHeadlessLanguage(true);
    InstallFormRuntimeCommands();
    (void)VI_Manager::Init();
    interp_test::Harness h;
    const char* form = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "first":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":300,"height":100},
 "second":{"type":"write","dataSource":"vDoc","left":0,"top":120,"width":300,"height":100}
}}]})";
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
    VRefPtr<VJSONForm> jsonForm =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Two"), nullptr, definition.GetObject()));
    VRefPtr<VDocText> doc(new VDocText(), false);
    doc->EnsureParagraph();
    doc->ReplaceText(0, doc->GetLength(), VString("Hello world"));
    VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(doc.Get(), nullptr), false);
    VRefPtr<VJSONObject> object(IWriteIntf::NewObject(intf.Get()), false);
    ASSERT_TRUE(h.SetJSONValue("vDoc", VJSONValue(object.Get())));
    VFormContext_runtime context(nullptr, nullptr, &h.Context());
    ASSERT_TRUE(context.LoadForm(jsonForm.Get()));
    ASSERT_TRUE(context.GotoPage(1));
    auto* first = dynamic_cast<VFormObject_Write*>(context.FindObjectByName(VString("first")));
    auto* second = dynamic_cast<VFormObject_Write*>(context.FindObjectByName(VString("second")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Select(0, 5);
    second->Select(6, 11);
    const auto selected = [&]() {
        context.PushFormEvent(1, nullptr);
        const int error = h.Run("vR:=Document area get selected range(vDoc)\nvT:=Document area get text(vR)");
        context.PopFormEvent();
        EXPECT_EQ(error, 0);
        return h.Text("vT");
    };
    // The document is attached to the second area's view.
    intf->SetAttachedView(second->GetVFrameTextEdit());
    EXPECT_EQ(selected(), "world");
    intf->SetAttachedView(first->GetVFrameTextEdit());
    EXPECT_EQ(selected(), "Hello");
}

// Form and page coordinates of an area shown in page mode go through the
// text it shows: a point on a page becomes the form point of the same
// character in the area and back, on the page the character prints on. An
// area not in page mode writes nothing; no such area is "wri1" 108.
TEST_F(WriteAreaCommands, WindowAndPageCoordinatesMeetInTheText)
{
    VRefPtr<VDocText> doc(fIntf->GetDocument());
    VString text;
    for (int i = 1; i <= 80; ++i) {
        if (i > 1)
            text += "\r";
        text += "Line ";
        text.AppendLong(i);
    }
    doc->ReplaceText(0, doc->GetLength(), text);
    Area()->SynchronizeTEFrame();
    ASSERT_EQ(Area()->GetVFrameTextEdit()->GetPageMode(), 1u);
    VRefPtr<VDocTextLayout> pages(new VDocTextLayout(doc.Get()), false);
    ASSERT_GE(pages->GetPageCount(), 2);
    const auto start = [&doc](int inLine) { return doc->GetParagraphs().at(size_t(inLine - 1)).fStart; };

    struct Case {
        int fLine;
    };
    double lastFormY = -1;
    for (const Case& c : {Case{3}, Case{40}, Case{75}}) {
        SCOPED_TRACE(c.fLine);
        const int32_t page = pages->GetPageIndexAt(start(c.fLine));
        const VRect caret = pages->GetRangeRectOnPage(start(c.fLine), start(c.fLine), page);
        const std::string set = "vPage:=" + std::to_string(page) + "\nvX:=" + std::to_string(caret.x + 2) +
                                "\nvY:=" + std::to_string(caret.y + 3) + "\n";
        ASSERT_EQ(RunInForm(set + "_8Z WRITE WINDOW TO PAGE COORDS(*;\"a\";vPage;vX;vY;1)"), 0);
        const double formY = h.Real("vY");
        EXPECT_GT(formY, lastFormY);   // later text lies lower in the area
        lastFormY = formY;
        ASSERT_EQ(RunInForm("vPage:=0\n_8Z WRITE WINDOW TO PAGE COORDS(*;\"a\";vPage;vX;vY)"), 0);
        EXPECT_EQ(h.Real("vPage"), page);
        EXPECT_NEAR(h.Real("vX"), caret.x + 2, 1);
        EXPECT_NEAR(h.Real("vY"), caret.y + 3, 1);
        EXPECT_EQ(h.Real("vX"), std::floor(h.Real("vX")));   // whole points
    }

    // Not in page mode: the variables stay.
    VWriteDocumentStyle settings = Area()->GetViewSettings();
    settings.layoutPageMode = 2;
    Area()->SetViewSettings(settings);
    ASSERT_EQ(RunInForm("vPage:=7\nvX:=1.5\nvY:=2.5\n_8Z WRITE WINDOW TO PAGE COORDS(*;\"a\";vPage;vX;vY)"), 0);
    EXPECT_EQ(h.Real("vPage"), 7);
    EXPECT_EQ(h.Real("vX"), 1.5);
    EXPECT_EQ(RunInForm("_8Z WRITE WINDOW TO PAGE COORDS(*;\"none\";vPage;vX;vY)"), AreaWriteError(VE_WRITE_NO_AREA));
}

// Select on targets that are no plain range: positions after a section
// count from its start; a style sheet is refused; a picture anchored to
// the page is selected as itself; a range of a header is not selected in
// the body's view.
TEST_F(WriteAreaCommands, SelectOnSectionsPicturesAndStyleSheets)
{
    VRefPtr<VDocText> doc(fIntf->GetDocument());
    doc->ReplaceText(0, doc->GetLength(), VString("Alpha\rBravo\rCharlie"));
    ASSERT_TRUE(doc->StartSectionAt(6));
    ASSERT_TRUE(doc->StartSectionAt(12));
    Area()->SynchronizeTEFrame();
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;2)\nvSheet:=Document area new style sheet(vDoc;1;\"Q\")\n"
                    "vHead:=Document area new header(vSec)\nDocument area set text(vHead;\"Top\";0)\n"
                    "vInHead:=Document area get text range(vHead;1;3)"),
              0);
    struct Case {
        const char* fCall;
        int32_t fStart, fEnd;   // the selection afterwards (from 1, 1)
        int fError;             // -1: a data-source error
    };
    const Case cases[] = {
        {"Document area select(vSec)", 6, 12, 0},     {"Document area select(vSec;2;3)", 7, 8, 0},
        {"Document area select(vSec;1;0)", 6, 12, 0}, {"Document area select(vSec;4;2)", 9, 9, 0},
        {"Document area select(vSec;1)", 1, 1, 59},   {"Document area select(vSec;\"a\";2)", 1, 1, -1},
        {"Document area select(vSheet)", 1, 1, 59},   {"Document area select(vInHead)", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        Area()->Select(1, 1);
        const int error = RunInForm(c.fCall);
        if (c.fError < 0) {
            EXPECT_NE(error, 0);
        } else if (c.fError == 59) {
            EXPECT_EQ(error, AreaLanguageError(59));
        } else {
            EXPECT_EQ(error, c.fError);
        }
        EXPECT_EQ(Selection(), std::make_pair(c.fStart, c.fEnd));
    }

    VRefPtr<VDocImage> image(doc->AddFloatingPicture(VString(), true), false);
    VRefPtr<IWriteIntf> picture(fIntf->RetainNodeByID(image->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
    Bind("vPict", picture.Get());
    Area()->Select(1, 1);
    ASSERT_EQ(RunInForm("Document area select(vPict)"), 0);
    VString selected;
    EXPECT_TRUE(Area()->GetVFrameTextEdit()->GetSelectedFixedNodeID(selected));
    EXPECT_EQ(selected.ToStdString(), image->GetID().ToStdString());
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
}

// A click places the caret: on the text where it is, below the last line
// at the end of the text; Ctrl+End and Ctrl+Home go to the end and the
// start, Shift extending the selection.
TEST_F(WriteAreaCommands, ClicksAndCtrlEndPlaceTheCaret)
{
    VRect rect;
    Area()->GetViewRect(rect, -1);
    VRefPtr<VDocTextLayout> layout = AdoptRef(Area()->RetainAreaLayout());
    ASSERT_TRUE(layout);
    double onThird = -1;
    for (double x = 0; x < 300 && onThird < 0; x += 1)
        if (layout->GetFlowPositionAt({x, 5}) == 3)
            onThird = x;
    ASSERT_GE(onThird, 0);
    (void)Area()->DoMouseDown({rect.x + onThird, rect.y + 5}, false, false);
    EXPECT_EQ(Selection(), std::make_pair(3, 3));
    (void)Area()->DoMouseDown({rect.x + 20, rect.y + 90}, false, false);
    EXPECT_EQ(Selection(), std::make_pair(11, 11));

    const auto key = [&](uint16_t inCode, uint32_t inModifiers) {
        return Area()->HandleKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(), inCode, inModifiers));
    };
    constexpr uint16_t kHome = 115, kEnd = 119;
    EXPECT_TRUE(key(kHome, kModifier_Command));
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    EXPECT_TRUE(key(kEnd, kModifier_Command));
    EXPECT_EQ(Selection(), std::make_pair(11, 11));
    (void)Area()->DoMouseDown({rect.x + onThird, rect.y + 5}, false, false);
    EXPECT_TRUE(key(kEnd, kModifier_Command | kModifier_Shift));
    EXPECT_EQ(Selection(), std::make_pair(3, 11));
}
