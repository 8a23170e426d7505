// Tab controls of a running form: the page followed with "gotoPage" by an
// array (at most its size) and by a number, other actions kept as "none",
// the labels of the record's list drawn, the tab memorized with the form.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

const char* kForm = R"({"width":300,"height":200,"pages":[{"objects":{
 "byArray":{"type":"tab","dataSource":"aTabs","action":"gotoPage","left":0,"top":0,"width":200,"height":100},
 "byNumber":{"type":"tab","dataSource":"vTab","action":"gotoPage","left":0,"top":100,"width":200,"height":50},
 "labelled":{"type":"tab","labels":["One","Two","Three"],"memorizeValue":true,"left":0,"top":150,"width":290,"height":50}
}},{"objects":{}},{"objects":{}},{"objects":{}},{"objects":{}},{"objects":{}}]})";

class TabControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(
            fHarness.Run("Declare text array(aTabs;3)\naTabs{1}:=\"a\"\naTabs{2}:=\"b\"\naTabs{3}:=\"c\"\nvTab:=0"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Tabs"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    }
    VFormObject_TabControl& Tab(const char* inName)
    {
        auto* tab = dynamic_cast<VFormObject_TabControl*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(tab, nullptr) << inName;
        return *tab;
    }
    int32_t ArrayElement()
    {
        VDataSource_array array(Tab("byArray").GetDataSource());
        EXPECT_TRUE(array._LoadArray());
        return array.GetCurrentIndex();
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

TEST_F(TabControls, GotoPageFollowsThePage)
{
    EXPECT_EQ(Tab("byArray").GetUserType(), 37);
    ASSERT_TRUE(fContext.GotoPage(2));
    EXPECT_EQ(Tab("byArray").GetCurrentSelectedTab(), 2);
    EXPECT_EQ(ArrayElement(), 2);
    EXPECT_EQ(Tab("byNumber").GetCurrentSelectedTab(), 2);
    // Page 5 of an array of three elements selects the third.
    ASSERT_TRUE(fContext.GotoPage(5));
    EXPECT_EQ(Tab("byArray").GetCurrentSelectedTab(), 3);
    EXPECT_EQ(ArrayElement(), 3);
    EXPECT_EQ(Tab("byNumber").GetCurrentSelectedTab(), 5);
    // A tab without "gotoPage" keeps its tab.
    EXPECT_EQ(Tab("labelled").GetCurrentSelectedTab(), 1);
    // Each change is counted until the next drawing.
    VFormObject_TabControl& tab = Tab("byNumber");
    EXPECT_GT(tab.GetChangeCount(), 0);
    VRecordingGraphicContext log;
    tab.DoPaint(&log, false);
    EXPECT_EQ(tab.GetChangeCount(), 0);
}

TEST_F(TabControls, ActionsOtherThanGotoPageBecomeNone)
{
    VFormObject_TabControl& tab = Tab("labelled");
    tab.SetAutomaticActionEx(VString("gotoPage"));
    EXPECT_EQ(tab.GetActiveRecord()->action.ToStdString(), "gotoPage");
    tab.SetAutomaticActionEx(VString("cancel"));
    EXPECT_EQ(tab.GetActiveRecord()->action.ToStdString(), "none");
    ASSERT_TRUE(fContext.GotoPage(3));
    EXPECT_EQ(tab.GetCurrentSelectedTab(), 1);
}

TEST_F(TabControls, LabelsOfTheListAreDrawnAndTheTabIsMemorized)
{
    VFormObject_TabControl& tab = Tab("labelled");
    ASSERT_NE(tab.GetChoiceList(), nullptr);
    VRecordingGraphicContext log;
    tab.DoPaint(&log, false);
    const std::string drawn = log.GetLog();
    EXPECT_NE(drawn.find("\"One\""), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\"Three\""), std::string::npos) << drawn;
    tab.SetCurrentSelectedTab(2);
    VJSONObject* objects = new VJSONObject;
    VJSONObject* subforms = new VJSONObject;
    ASSERT_TRUE(tab.CollectGeometry(*objects, *subforms));
    VJSONValue entry;
    ASSERT_TRUE(objects->GetProperty(VString("labelled"), entry));
    VJSONValue value;
    ASSERT_TRUE(entry.GetObject()->GetProperty(VString("value"), value));
    EXPECT_EQ(value.GetNumber(), 2);
    objects->Release();
    subforms->Release();
}
