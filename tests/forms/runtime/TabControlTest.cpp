// Tab controls of a running form: the page followed with "gotoPage" by an
// array (at most its size) and by a number, other actions kept as "none",
// the labels of the record's list drawn, the tab memorized with the form.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindowServer.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "values/VTree.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

const char* kTabControlForm = R"({"width":300,"height":200,"pages":[{"objects":{
 "byArray":{"type":"tab","dataSource":"aTabs","action":"gotoPage","left":0,"top":0,"width":200,"height":100},
 "byNumber":{"type":"tab","dataSource":"vTab","action":"gotoPage","left":0,"top":100,"width":200,"height":50},
 "labelled":{"type":"tab","labels":["One","Two","Three"],"memorizeValue":true,"left":0,"top":150,"width":290,"height":50},
 "byList":{"type":"tab","dataSource":"vList","left":0,"top":50,"width":290,"height":50}
}},{"objects":{}},{"objects":{}},{"objects":{}},{"objects":{}},{"objects":{}}]})";

class TabControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(
            fHarness.Run(
                "Declare text array(aTabs;3)\naTabs{1}:=\"a\"\naTabs{2}:=\"b\"\naTabs{3}:=\"c\"\nvTab:=0\nvList:=0"),
            0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kTabControlForm), definition), VE_OK);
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

// A tab control bound to a number shows the list the number names: the
// selection asked of the list before becomes its tab, the list keeps the
// tab control as a display and tells it of its changes (a sort or an item
// changed counts as a change of the tab shown), and naming another list
// moves the tab control to it.
TEST_F(TabControls, TheTabsFollowTheListTheirVariableNames)
{
    using T = VTreeCommands;
    const int32_t ref = T::NewVTree(nullptr);
    for (int32_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(T::Command8Z_AppendToList(ref, VString(("tab" + std::to_string(i)).c_str()), i, 0, false));
    T::Command8Z_SelectListItemByPosition(ref, VString(), {2}, nullptr);
    ASSERT_TRUE(fContext.GotoPage(1));
    ASSERT_EQ(fHarness.Run("vList:=" + std::to_string(ref)), 0);
    fContext.Synchronize();
    VFormObject_TabControl& tab = Tab("byList");
    VTree* list = tab.GetChoiceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTreeRef(), ref);
    EXPECT_EQ(tab.GetCurrentSelectedTab(), 2);
    EXPECT_TRUE(list->GetPendingSelectionByPosition().empty());
    ASSERT_EQ(list->GetDisplayLinkCount(), 1u);
    EXPECT_EQ(list->GetDisplayLinkNth(1), static_cast<IDisplayLink*>(&tab));

    VRecordingGraphicContext log;
    tab.DoPaint(&log, false);
    ASSERT_EQ(tab.GetChangeCount(), 0);
    T::Command8Z_SortList(ref, false);
    EXPECT_EQ(tab.GetChangeCount(), 1);
    ASSERT_TRUE(T::Command8Z_SetListItem(ref, VString(), 1, false, VString("first"), 1, -1, nullptr, nullptr));
    EXPECT_EQ(tab.GetChangeCount(), 2);
    // Items added or removed redraw without counting a change of the tab.
    ASSERT_TRUE(T::Command8Z_AppendToList(ref, VString("tab4"), 4, 0, false));
    T::Command8Z_DeleteListItem(ref, VString(), false, 2, false, nullptr);
    EXPECT_EQ(tab.GetChangeCount(), 2);
    VRecordingGraphicContext again;
    tab.DoPaint(&again, false);
    EXPECT_NE(again.GetLog().find("\"tab4\""), std::string::npos) << again.GetLog();
    EXPECT_EQ(again.GetLog().find("\"tab2\""), std::string::npos) << again.GetLog();

    // Another list named: the first one loses its display.
    const int32_t other = T::NewVTree(nullptr);
    ASSERT_TRUE(T::Command8Z_AppendToList(other, VString("solo"), 9, 0, false));
    ASSERT_EQ(fHarness.Run("vList:=" + std::to_string(other)), 0);
    fContext.Synchronize();
    EXPECT_EQ(list->GetDisplayLinkCount(), 0u);
    ASSERT_NE(tab.GetChoiceList(), nullptr);
    EXPECT_EQ(tab.GetChoiceList()->GetTreeRef(), other);
    T::Command8Z_ClearList(ref, true, nullptr);
    T::Command8Z_ClearList(other, true, nullptr);
}

// A tab control is a display of the list of its labels.
TEST_F(TabControls, ALabelledTabIsADisplayOfItsList)
{
    VFormObject_TabControl& tab = Tab("labelled");
    ASSERT_NE(tab.GetChoiceList(), nullptr);
    EXPECT_EQ(tab.GetChoiceList()->GetDisplayLinkNth(1), static_cast<IDisplayLink*>(&tab));
}

namespace {

// Tab controls clicked in a running data entry: one on an array and one
// on a number naming a list, both going to the page of the tab clicked.
class TabClicks : public ovak_test::WindowsTest {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        WindowsTest::SetUp();
        using T = VTreeCommands;
        fList = T::NewVTree(nullptr);
        for (const char* label : {"first", "second", "third"})
            ASSERT_TRUE(T::Command8Z_AppendToList(fList, VString(label), 1, 0, false));
        ASSERT_EQ(
            fHarness.Run("Declare text array(aTabs;3)\naTabs{1}:=\"one\"\naTabs{2}:=\"two\"\naTabs{3}:=\"three\"\n"
                         "vList:=" +
                         std::to_string(fList)),
            0);
        const char* form = R"({"width":300,"height":200,"pages":[{"objects":{
 "byArray":{"type":"tab","dataSource":"aTabs","action":"gotoPage","left":0,"top":0,"width":290,"height":60},
 "byList":{"type":"tab","dataSource":"vList","action":"gotoPage","left":0,"top":100,"width":290,"height":60}
}},{"objects":{}},{"objects":{}},{"objects":{}}]})";
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Tabs"), nullptr, definition.GetObject()));
        fWindow = WindowsTest::Open(kWindowLevel_Document);
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        server.SetMouse(fWindow.LocalToGlobal(VPoint{295, 195}), false);
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        VTreeCommands::Command8Z_ClearList(fList, true, nullptr);
        WindowsTest::TearDown();
    }
    VFormObject_TabControl& Tab(const char* inName)
    {
        auto* tab = dynamic_cast<VFormObject_TabControl*>(fEntry->FindObjectByName(VString(inName)));
        EXPECT_NE(tab, nullptr) << inName;
        return *tab;
    }
    // Where the tab control draws a label: inside the text's box, or just
    // right of and above the origin of a line of text.
    VPoint LabelPoint(VFormObject_TabControl& inTab, const std::string& inLabel)
    {
        VRecordingGraphicContext log;
        inTab.DoPaint(&log, false);
        for (const std::string& line : log.GetLines()) {
            if (line.find("\"" + inLabel + "\"") == std::string::npos)
                continue;
            double x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(line.c_str(), "text-box %lf,%lf,%lf,%lf", &x, &y, &w, &h) == 4)
                return VPoint{x + w / 2, y + h / 2};
            if (std::sscanf(line.c_str(), "text %lf,%lf", &x, &y) == 2)
                return VPoint{x + 3, y - 3};
        }
        ADD_FAILURE() << inLabel << " not drawn:\n" << log.GetLog();
        return VPoint{};
    }
    void Click(const VPoint& inLocal)
    {
        server.SetMouse(fWindow.LocalToGlobal(inLocal), true);
        const auto pressed =
            AdoptRef(new VMouseEvent(kEventSub_MouseDown, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), 0));
        V8ZApplicationEvent down(pressed.Get());
        (void)fEntry->HandleEvent(&down);
        server.SetMouse(fWindow.LocalToGlobal(inLocal), false);
        const auto released =
            AdoptRef(new VMouseEvent(kEventSub_MouseUp, fWindow, fTicks += 5, fWindow.LocalToGlobal(inLocal), 0));
        V8ZApplicationEvent up(released.Get());
        (void)fEntry->HandleEvent(&up);
    }

    interp_test::Harness fHarness;
    int32_t fList = 0;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    uint32_t fTicks = 1000;
};

}   // namespace

// A click on a tab goes to its page ("gotoPage?value=") and sets the
// array's element; the page moved by the form selects the tab again.
TEST_F(TabClicks, AClickedTabGoesToItsPage)
{
    ASSERT_TRUE(fEntry->GotoPage(1));
    VFormObject_TabControl& tab = Tab("byArray");
    Click(LabelPoint(tab, "two"));
    EXPECT_EQ(fEntry->GetCurrentPage(), 2);
    EXPECT_EQ(tab.GetCurrentSelectedTab(), 2);
    VDataSource_array array(tab.GetDataSource());
    ASSERT_TRUE(array._LoadArray());
    EXPECT_EQ(array.GetCurrentIndex(), 2);
    Click(LabelPoint(tab, "three"));
    EXPECT_EQ(fEntry->GetCurrentPage(), 3);
    // The other tab control follows the page too.
    EXPECT_EQ(Tab("byList").GetCurrentSelectedTab(), 3);
}

// A tab control showing a list goes to the page of the item clicked, and
// follows the page the form goes to.
TEST_F(TabClicks, ATabOnAListGoesToThePageOfTheItemClicked)
{
    ASSERT_TRUE(fEntry->GotoPage(1));
    VFormObject_TabControl& tab = Tab("byList");
    ASSERT_NE(tab.GetChoiceList(), nullptr);
    EXPECT_EQ(tab.GetChoiceList()->GetTreeRef(), fList);
    Click(LabelPoint(tab, "second"));
    EXPECT_EQ(fEntry->GetCurrentPage(), 2);
    EXPECT_EQ(tab.GetCurrentSelectedTab(), 2);
    ASSERT_TRUE(fEntry->GotoPage(3));
    fEntry->Synchronize();
    EXPECT_EQ(tab.GetCurrentSelectedTab(), 3);
    EXPECT_EQ(Tab("byArray").GetCurrentSelectedTab(), 3);
}
