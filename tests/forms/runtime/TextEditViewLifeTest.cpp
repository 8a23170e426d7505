// When a text entry has its edit view: from the opening of its page (or
// from its showing, when it was hidden then) to the closing of the page,
// holding the display form of its value and following the value when a
// method changes it; never for values that do not show as text.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

const char* kForm = R"({"width":300,"height":200,"pages":[null,{"objects":{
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
        ASSERT_EQ(VJSONImporter::ParseString(VString(kForm), definition), VE_OK);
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
