// What multi-style texts of a running form store: span text with or
// without the default style in its root span ("storeDefaultStyle"), RTF
// for an object in RTF format, and a BLOB holding plain UTF-16 text shown
// as plain text and stored back as RTF (an odd last byte ignored).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VStyledText.h"
#include "platform/core/VMemoryBuffer.h"

using namespace ovak;

namespace {

const char* kStyledTextStorageForm = R"({"width":300,"height":200,"pages":[{"objects":{
 "withDefault":{"type":"input","dataSource":"vWith","styledText":true,"storeDefaultStyle":true,
                "fontFamily":"DejaVu Sans","fontSize":14,"left":0,"top":0,"width":200,"height":20},
 "withoutDefault":{"type":"input","dataSource":"vWithout","styledText":true,
                   "fontFamily":"DejaVu Sans","fontSize":14,"left":0,"top":30,"width":200,"height":20},
 "blob":{"type":"input","dataSource":"vBlob","styledText":true,"left":0,"top":60,"width":200,"height":20}
}}]})";

const char* kTyped = "<span>plain <span style=\"font-weight:bold\">bold</span></span>";

class StyledTextStorage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("vWith:=\"\"\nvWithout:=\"\"\nDeclare blob(vBlob)"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kStyledTextStorageForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Styled"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    }
    VFormObject_TextEdit_MultiStyle& Object(const char* inName)
    {
        auto* object = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    // Types a styled text into the object's view and validates it.
    void Type(VFormObject_TextEdit_MultiStyle& ioObject, const char* inSpan)
    {
        ioObject.CreateTEFrame();
        ASSERT_TRUE(ioObject.GetVFrameTextEdit()->SetSpanText(VString(inSpan)));
        ioObject.SetEditedTextDirty(true);
        ASSERT_TRUE(ioObject.ValidateInput());
    }
    static std::string RootSpan(const std::string& inSpan) { return inSpan.substr(0, inSpan.find('>') + 1); }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

TEST_F(StyledTextStorage, StoreDefaultStyleDecidesWhetherTheRootSpanCarriesTheDefaultFont)
{
    Type(Object("withDefault"), kTyped);
    Type(Object("withoutDefault"), kTyped);
    const std::string with = fHarness.Text("vWith"), without = fHarness.Text("vWithout");
    EXPECT_NE(RootSpan(with).find("font-family:"), std::string::npos) << with;
    EXPECT_NE(RootSpan(with).find("font-size:14pt"), std::string::npos) << with;
    EXPECT_EQ(RootSpan(without), "<span>") << without;
    // Both keep the bold run and read back as the same styled text.
    for (const std::string& stored : {with, without}) {
        VStyledText styled;
        ASSERT_TRUE(VStyledText::ParseSpan(VString(stored.c_str()), styled)) << stored;
        EXPECT_EQ(styled.GetText().ToStdString(), "plain bold");
        uint32_t mixed = 0;
        EXPECT_TRUE(styled.GetStyle(6, 10, mixed).fBold) << stored;
        EXPECT_FALSE(styled.GetStyle(0, 5, mixed).fBold) << stored;
    }
}

TEST_F(StyledTextStorage, AnObjectInRTFFormatStoresRTFAndShowsSpanTextThatIsNotRTF)
{
    VFormObject_TextEdit_MultiStyle& object = Object("withoutDefault");
    object.SetMultistyleFormatRTF(true);
    Type(object, kTyped);
    const std::string stored = fHarness.Text("vWithout");
    ASSERT_EQ(stored.rfind("{\\rtf", 0), 0u) << stored;
    VStyledText styled;
    ASSERT_TRUE(VStyledText::ParseRTF(VString(stored.c_str()), styled));
    EXPECT_EQ(styled.GetText().ToStdString(), "plain bold");
    // A value that is span text, not RTF, is still shown styled.
    ASSERT_EQ(fHarness.Run("vWithout:=\"<span>a<span style=\\\"font-style:italic\\\">b</span></span>\""), 0);
    object.SetCurEditText(false);
    EXPECT_EQ(object.GetVFrameTextEdit()->GetText().ToStdString(), "ab");
    uint32_t mixed = 0;
    EXPECT_TRUE(object.GetVFrameTextEdit()->GetAttributes(1, 2, mixed).fItalic);
}

TEST_F(StyledTextStorage, ABlobOfPlainUTF16TextIsShownPlainAndStoredBackAsRTF)
{
    VFormObject_TextEdit_MultiStyle& object = Object("blob");
    // "Hi" in UTF-16 and one byte more, which belongs to no character.
    const std::vector<uint8_t> bytes{'H', 0, 'i', 0, 'x'};
    ASSERT_EQ(object.GetDataSource()->SetBlobData(bytes.data(), int64_t(bytes.size())), kDS_OK);
    VString shown;
    ASSERT_TRUE(object.GetTextValueForDisplay(shown, nullptr));
    EXPECT_EQ(shown.ToStdString(), "Hi");
    object.CreateTEFrame();
    object.SetCurEditText(false);
    EXPECT_EQ(object.GetVFrameTextEdit()->GetText().ToStdString(), "Hi");
    // Typed over: the BLOB now holds the view's RTF as UTF-16.
    Type(object, kTyped);
    VMemoryBuffer<> stored;
    ASSERT_EQ(object.GetDataSource()->GetBlob(stored), kDS_OK);
    ASSERT_EQ(stored.GetDataSize() % 2, 0u);
    const VString rtf(static_cast<const UniChar*>(stored.GetDataPtr()), VIndex(stored.GetDataSize() / 2));
    EXPECT_TRUE(VStyledText::IsRTF(rtf)) << rtf.ToStdString();
    VStyledText styled;
    ASSERT_TRUE(VStyledText::ParseRTF(rtf, styled));
    EXPECT_EQ(styled.GetText().ToStdString(), "plain bold");
    uint32_t mixed = 0;
    EXPECT_TRUE(styled.GetStyle(6, 10, mixed).fBold);
    // Read back into the view, the styles come back.
    object.SetCurEditText(false);
    EXPECT_EQ(object.GetVFrameTextEdit()->GetText().ToStdString(), "plain bold");
    EXPECT_TRUE(object.GetVFrameTextEdit()->GetAttributes(6, 10, mixed).fBold);
}

// Copied from a styled entry, a selection keeps its styles: pasted into a
// styled entry it comes back styled, and the pasteboard still has its
// plain text for the others; a drag carries the same.
TEST_F(StyledTextStorage, CopyAndPasteCarryTheStylesOfTheSelection)
{
    VFormObject_TextEdit_MultiStyle& object = Object("withoutDefault");
    object.CreateTEFrame();
    VStyledTextEditView& view = *object.GetVFrameTextEdit();
    ASSERT_TRUE(view.SetSpanText(VString(kTyped)));
    view.Select(6, 10, false);   // "bold"
    ASSERT_TRUE(view.DoCopy());
    VString plain;
    ASSERT_TRUE(VPasteboard::Get().GetText(plain));
    EXPECT_EQ(plain.ToStdString(), "bold");
    EXPECT_TRUE(VPasteboard::Get().HasData(VString(SCRAP_KIND_SPAN_TEXT)));
    view.Select(0, 5, false);   // over "plain"
    ASSERT_TRUE(view.DoPaste());
    EXPECT_EQ(view.GetText().ToStdString(), "bold bold");
    uint32_t mixed = 0;
    EXPECT_TRUE(view.GetAttributes(0, 4, mixed).fBold);
    EXPECT_FALSE(view.GetAttributes(4, 5, mixed).fBold);
    int32_t start = 0, end = 0;
    view.GetSelection(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    // Plain text only: pasted as typed, in the style around it.
    VPasteboard::Get().Clear();
    VPasteboard::Get().SetText(VString("X"));
    view.Select(9, 9, false);
    ASSERT_TRUE(view.DoPaste());
    EXPECT_EQ(view.GetText().ToStdString(), "bold boldX");
    // A drag's data holds the styles too.
    VScrap dragged;
    view.Select(0, 4, false);
    object.PrepareTextDrag(dragged, 0);
    EXPECT_TRUE(dragged.IsTextAvailable());
    std::vector<uint8_t> span;
    ASSERT_TRUE(dragged.GetData(VString(SCRAP_KIND_SPAN_TEXT), span));
    EXPECT_NE(std::string(span.begin(), span.end()).find("bold"), std::string::npos);
}

// The tip of a styled entry is its view's while the view has one (and is
// enabled), else the object's; a view tip changed under the mouse closes
// the tip shown.
TEST_F(StyledTextStorage, TheTipComesFromTheViewAndClosesWhenItChanges)
{
    VFormObject_TextEdit_MultiStyle& object = Object("withoutDefault");
    object.SetTipText(VString("object tip"), nullptr);
    VString tip;
    object.GetTipText(tip, nullptr);
    EXPECT_EQ(tip.ToStdString(), "object tip");   // no view yet
    object.CreateTEFrame();
    VStyledTextEditView& view = *object.GetVFrameTextEdit();
    view.SetTipText(VString("view tip"));
    object.GetTipText(tip, nullptr);
    EXPECT_EQ(tip.ToStdString(), "view tip");
    view.SetEnabled(false);
    object.GetTipText(tip, nullptr);
    EXPECT_EQ(tip.ToStdString(), "object tip");
    view.SetEnabled(true);
    // Shown, then the view's tip changes under the mouse.
    VToolTipManager& tips = VToolTipManager::Get();
    tips.Reset();
    object.GetTipText(tip, nullptr);
    tips.RelaunchTip(&object, tip, VPoint{5, 5});
    ASSERT_TRUE(tips.IsShown());
    object.DoMouseHover(VPoint{5, 5});
    EXPECT_TRUE(tips.IsShown());   // unchanged: it stays
    view.SetTipText(VString("another tip"));
    object.DoMouseHover(VPoint{5, 5});
    EXPECT_FALSE(tips.IsShown());
    tips.Reset();
}

namespace {

// The pixels of the image that are plainly red.
int RedPixels(VImageGraphicContext& inImage)
{
    int count = 0;
    for (int32_t y = 0; y < inImage.GetHeight(); ++y)
        for (int32_t x = 0; x < inImage.GetWidth(); ++x) {
            const VColor c = inImage.GetPixel(x, y);
            count += c.GetRed() > 180 && c.GetGreen() < 90 && c.GetBlue() < 90 ? 1 : 0;
        }
    return count;
}

}   // namespace

// On screen a styled text shows its runs (here a red one), from its value
// when it has no focus and from the text being edited when it has; the
// tags never show.
TEST_F(StyledTextStorage, AStyledTextDrawsItsStylesOnScreenWithOrWithoutTheFocus)
{
    ASSERT_EQ(fHarness.Run("vWithout:=\"<span>plain <span style=\\\"color:#FF0000\\\">red red red</span></span>\""), 0);
    VFormObject_TextEdit_MultiStyle& object = Object("withoutDefault");
    const VRect rect{0, 0, 200, 24};
    {
        VImageGraphicContext image(200, 24);
        object.Draw(image, rect, false);
        EXPECT_GT(RedPixels(image), 10) << "not focused";
        VRecordingGraphicContext recording;
        object.Draw(recording, rect, false);
        const std::string log = recording.GetLog();
        EXPECT_NE(log.find("\"plain red red red\""), std::string::npos) << log;
        EXPECT_EQ(log.find("span"), std::string::npos) << log;
    }
    // Focused: the edited text, restyled in the view, draws its new runs.
    object.CreateTEFrame();
    object.SetCurEditText(false);
    ASSERT_TRUE(object.GetVFrameTextEdit()->SetSpanText(
        VString("<span><span style=\"color:#FF0000\">all red now</span></span>")));
    VImageGraphicContext image(200, 24);
    object.Draw(image, rect, true);
    const int focused = RedPixels(image);
    EXPECT_GT(focused, 10) << "focused";
    // Plain again in the view: nothing red is drawn.
    ASSERT_TRUE(object.GetVFrameTextEdit()->SetSpanText(VString("<span>all plain now</span>")));
    VImageGraphicContext plain(200, 24);
    object.Draw(plain, rect, true);
    EXPECT_EQ(RedPixels(plain), 0);
}

namespace {

// The form run as one of the application's own dialogs.
class InternalDialogContext : public VFormContext_runtime {
public:
    using VFormContext_runtime::VFormContext_runtime;
    bool IsInternalDialog() const override { return true; }
};

}   // namespace

// The application's own dialogs keep their styled texts as RTF: the text
// named to be styled there and any styled text of theirs. A form of the
// database keeps span text.
TEST_F(StyledTextStorage, TheApplicationsDialogsStoreTheirStyledTextsAsRTF)
{
    const char* form = R"({"width":300,"height":100,"pages":[{"objects":{
 "explo_comment":{"type":"input","dataSource":"vComment","left":0,"top":0,"width":200,"height":20},
 "note":{"type":"input","dataSource":"vNote","styledText":true,"left":0,"top":30,"width":200,"height":20}
}}]})";
    ASSERT_EQ(fHarness.Run("vComment:=\"\"\nvNote:=\"\""), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
    VRefPtr<VJSONForm> json =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Dialog"), nullptr, definition.GetObject()));
    for (bool internal : {true, false}) {
        SCOPED_TRACE(internal ? "internal dialog" : "database form");
        std::unique_ptr<VFormContext_runtime> context =
            internal ? std::make_unique<InternalDialogContext>(nullptr, nullptr, &fHarness.Context())
                     : std::make_unique<VFormContext_runtime>(nullptr, nullptr, &fHarness.Context());
        ASSERT_TRUE(context->LoadForm(json.Get()));
        for (const char* name : {"explo_comment", "note"}) {
            SCOPED_TRACE(name);
            auto* object = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(context->FindObjectByName(VString(name)));
            if (!internal && std::string(name) == "explo_comment") {
                EXPECT_EQ(object, nullptr);   // only a dialog's comment is styled by its name
                continue;
            }
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->IsMultistyleFormatRTF(), internal);
            Type(*object, kTyped);
            const std::string stored = fHarness.Text(std::string(name) == "note" ? "vNote" : "vComment");
            EXPECT_EQ(VStyledText::IsRTF(VString(stored.c_str())), internal) << stored;
            VStyledText styled;
            ASSERT_TRUE(internal ? VStyledText::ParseRTF(VString(stored.c_str()), styled)
                                 : VStyledText::ParseSpan(VString(stored.c_str()), styled))
                << stored;
            EXPECT_EQ(styled.GetText().ToStdString(), "plain bold");
            uint32_t mixed = 0;
            EXPECT_TRUE(styled.GetStyle(6, 10, mixed).fBold) << stored;
        }
    }
}
