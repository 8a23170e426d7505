// When a text entry has its edit view: from the opening of its page (or
// from its showing, when it was hidden then) to the closing of the page,
// holding the display form of its value and following the value when a
// method changes it; never for values that do not show as text.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

const char* kTextEditViewLifeForm = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "amount":{"type":"input","dataSource":"vAmount","numberFormat":"###0.00","left":0,"top":0,"width":200,"height":20},
 "later":{"type":"input","dataSource":"vLater","left":0,"top":30,"width":200,"height":20},
 "flag":{"type":"input","dataSource":"vFlag","left":0,"top":60,"width":200,"height":20},
 "styled":{"type":"input","dataSource":"vStyled","styledText":true,"left":0,"top":90,"width":200,"height":20}
}},{"objects":{
 "other":{"type":"input","dataSource":"vOther","left":0,"top":0,"width":200,"height":20}
}}]})";

class TextEditViewLife : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("vAmount:=3\nvLater:=\"later\"\nvFlag:=True\n"
                               "vStyled:=\"<span>a <span style=\\\"font-weight:bold\\\">b</span></span>\"\n"
                               "vOther:=\"other\""),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kTextEditViewLifeForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Life"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    }
    VFormObject_TextEdit* Object(const char* inName)
    {
        return dynamic_cast<VFormObject_TextEdit*>(fContext.FindObjectByName(VString(inName)));
    }
    static std::string ViewText(VFormObject_TextEdit* inObject)
    {
        if (inObject == nullptr)
            return "<no object>";
        return inObject->HasTextEdit() ? inObject->GetVFrameTextEdit()->GetText().ToStdString() : "<no view>";
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

TEST_F(TextEditViewLife, TheViewLivesFromThePagesOpeningToItsClosing)
{
    ASSERT_NE(Object("later"), nullptr);
    Object("later")->SetHidden(true);
    ASSERT_TRUE(fContext.GotoPage(1));
    // The display form, the caret at the start.
    EXPECT_EQ(ViewText(Object("amount")), "3.00");
    int32_t start = 0, end = 0;
    Object("amount")->GetHighlightedText(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(ViewText(Object("styled")), "a b");
    // A Boolean never has one; a hidden entry gets it when it shows.
    EXPECT_EQ(ViewText(Object("flag")), "<no view>");
    EXPECT_EQ(ViewText(Object("later")), "<no view>");
    EXPECT_TRUE(Object("later")->IsTEFrameDeferred());
    Object("later")->SetHidden(false);
    EXPECT_EQ(ViewText(Object("later")), "later");
    EXPECT_FALSE(Object("later")->IsTEFrameDeferred());

    // A method's change shows in the view at the next synchronisation.
    ASSERT_EQ(fHarness.Run("vAmount:=12.5"), 0);
    fContext.Synchronize();
    EXPECT_EQ(ViewText(Object("amount")), "12.50");

    // Another page: the views of the page left go, those of the new one come.
    ASSERT_TRUE(fContext.GotoPage(2));
    EXPECT_EQ(ViewText(Object("amount")), "<no view>");
    EXPECT_EQ(ViewText(Object("later")), "<no view>");
    EXPECT_EQ(ViewText(Object("other")), "other");
    ASSERT_TRUE(fContext.GotoPage(1));
    EXPECT_EQ(ViewText(Object("amount")), "12.50");
    EXPECT_EQ(ViewText(Object("other")), "<no view>");
}

// The wheel's amounts by the directions an entry scrolls: a multi-line entry
// up and down (lines, or points for precise deltas), not sideways while its
// lines wrap; a single-line entry sideways (12 points a step, or points for
// precise deltas), never up and down. A turn that moves nothing answers
// false.
TEST(TextEditWheel, TheWheelMovesTheTextOnlyTheWaysTheEntryScrolls)
{
    (void)VI_Manager::Init();
    interp_test::Harness harness;
    std::string lines = "L1";
    for (int i = 2; i <= 12; ++i)
        lines += "\\rL" + std::to_string(i);
    ASSERT_EQ(harness.Run("vLines:=\"" + lines + "\"\nvLine:=\"abcdefghijklmnopqrstuvwxyz0123456789\""), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{
 "lines":{"type":"input","dataSource":"vLines","multiline":"yes","wordwrap":"normal","left":0,"top":0,"width":200,"height":40},
 "line":{"type":"input","dataSource":"vLine","left":0,"top":50,"width":80,"height":20}
}}]})"),
                                         definition),
              VE_OK);
    auto form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Wheel"), nullptr, definition.GetObject()));
    VFormContext_runtime context(nullptr, nullptr, &harness.Context());
    ASSERT_TRUE(context.LoadForm(form.Get()));
    ASSERT_TRUE(context.GotoPage(1));
    auto* multi = dynamic_cast<VFormObject_TextEdit*>(context.FindObjectByName(VString("lines")));
    auto* single = dynamic_cast<VFormObject_TextEdit*>(context.FindObjectByName(VString("line")));
    ASSERT_TRUE(multi != nullptr && multi->HasTextEdit());
    ASSERT_TRUE(single != nullptr && single->HasTextEdit());
    VRefPtr<VFont> font = AdoptRef(multi->RetainEntryFont());
    const double line = VFontMetrics(font.Get()).GetLineHeight();
    struct Case {
        bool fMulti;
        double fDX, fDY;
        bool fPrecise;
        bool fMoved;
        double fX, fY;   // the scroll position after the turn
    };
    const Case cases[] = {
        {true, 0, -3, true, true, 0, 3},          {true, 0, -1, false, true, 0, 3 + line},
        {true, -1, 0, false, false, 0, 3 + line},   // wrapped lines: not sideways
        {true, 0, 5, false, true, 0, 0},            // back to the top, and no further
        {true, 0, 1, false, false, 0, 0},         {false, -1, 0, true, true, 1, 0},
        {false, -1, 0, false, true, 13, 0},       {false, 0, -1, false, false, 13, 0},   // one line: not up and down
        {false, 0.4, 0, false, false, 13, 0},                                            // less than a step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fMulti ? "multi" : "single") + " " + std::to_string(c.fDX) + "," +
                     std::to_string(c.fDY) + (c.fPrecise ? " precise" : ""));
        VFormObject_TextEdit* entry = c.fMulti ? multi : single;
        VWheelEvent wheel(VWindow(), 0, VPoint{}, c.fDX, c.fDY);
        wheel.SetPreciseDeltas(c.fPrecise);
        EXPECT_EQ(entry->DoScrollWheel(wheel), c.fMoved);
        EXPECT_DOUBLE_EQ(entry->GetVFrameTextEdit()->GetScrollPosition().x, c.fX);
        EXPECT_DOUBLE_EQ(entry->GetVFrameTextEdit()->GetScrollPosition().y, c.fY);
    }
}
