// Linked array list boxes: two list boxes whose value bags name the same
// link group join the form's link manager; at a page opening both show
// the smaller row count with the taller rows, a wheel turn over one
// scrolls both, and a row height set by the language on one reaches the
// other at the next idle time; a row selected in one is selected alone in
// both. A list box of another group stays apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/detail/VFOLinkManager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

const char* kLinkedListBoxForm = R"({"width":600,"height":300,"pages":[null,{"objects":{
 "title":{"type":"text","text":"Linked","left":10,"top":270,"width":80,"height":20}}}]})";

std::string ListBox(const char* inArray, int inRowHeight)
{
    return std::string(R"({"type":"listbox","left":10,"top":10,"width":150,"height":110,"showHeaders":false,)") +
           R"("rowHeight":")" + std::to_string(inRowHeight) + R"(px","columns":[{"dataSource":")" + inArray + R"("}]})";
}

class LinkedListBoxes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare longint array(aOne;30)\nDeclare longint array(aTwo;25)\n"
                        "Declare longint array(aThree;40)"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kLinkedListBoxForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Linked"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fOne = Add("lbOne", ListBox("aOne", 18), 1);
        fTwo = Add("lbTwo", ListBox("aTwo", 22), 1);
        fAlone = Add("lbAlone", ListBox("aThree", 16), 2);
        ASSERT_TRUE(fOne && fTwo && fAlone);
        fContext.Synchronize();
    }
    // A list box built from its JSON object whose bag names a link group,
    // joined to the form as a new object.
    VFormListBox* Add(const char* inName, const std::string& inJSON, int32_t inGroup, bool inFollowElement = false)
    {
        VJSONValue json;
        if (VJSONImporter::ParseString(VString(inJSON.c_str()), json) != VE_OK)
            return nullptr;
        fDefinitions.push_back(json);
        obj** record = fForm->CreateObjGrid(VString(inName), json.GetObject());
        auto* bag = record != nullptr ? ObjRecord<listboxobj>(record)->gridBag : nullptr;
        if (bag == nullptr)
            return nullptr;
        VValueBag* properties = new VValueBag;
        (void)properties->SetLong(VValueBag::StKey("linkID"), inGroup);
        (void)bag->AddElement(VValueBag::StKey("object_properties"), properties);
        properties->Release();
        if (inFollowElement)
            if (VValueBag* arrays = GridBagKeys::AddChildElement(*bag, VValueBag::StKey("arrays")))
                (void)arrays->SetBool(VValueBag::StKey("select_with_elem0"), true);
        auto* grid = dynamic_cast<VFormListBox*>(VFormListBox::Instantiate(&fContext, record, 1, json.GetObject()));
        if (grid == nullptr)
            return nullptr;
        grid->FormLoaded(false);
        if (!fContext.AdoptDuplicatedObject(grid))
            return nullptr;
        return grid;
    }
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
    }
    static double RowHeight(VFormListBox* inGrid)
    {
        VFormGrid::LbLinkedParameters parameters;
        inGrid->GetLinkedParameters(parameters);
        return std::max(parameters.fRowHeight, inGrid->GetGridView()->GetRowsDynamicMinHeight());
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    std::vector<VJSONValue> fDefinitions;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox *fOne = nullptr, *fTwo = nullptr, *fAlone = nullptr;
};

}   // namespace

TEST_F(LinkedListBoxes, AGroupShowsItsSmallestRowCountWithItsTallestRowsAndScrollsAsOne)
{
    ASSERT_EQ(fOne->GetLinkManager(), fTwo->GetLinkManager());
    ASSERT_NE(fOne->GetLinkManager(), fAlone->GetLinkManager());
    EXPECT_EQ(fOne->GetGridView()->GetRowCount(), 30) << "not in step before a page opens";
    // Scrolled by two rows, the first list box is at 36 pixels and the
    // second at 44.
    EXPECT_TRUE(fTwo->DoScrollWheel(0, -2));
    EXPECT_EQ(fTwo->GetTopRow(), 3);
    EXPECT_EQ(fOne->GetTopRow(), 3) << "a linked scroll moves both";
    ASSERT_TRUE(fContext.GotoPage(1));
    for (VFormListBox* grid : {fOne, fTwo}) {
        EXPECT_EQ(grid->GetGridView()->GetRowCount(), 25);
        EXPECT_EQ(RowHeight(grid), 22);
        EXPECT_EQ(grid->GetTopRow(), 2) << "the smaller position, 36 pixels, in rows of 22";
    }
    EXPECT_EQ(fAlone->GetGridView()->GetRowCount(), 40) << "another group";
    EXPECT_EQ(RowHeight(fAlone), 16);
    // The data synchronisation keeps the group's count.
    fContext.Synchronize();
    EXPECT_EQ(fOne->GetGridView()->GetRowCount(), 25);

    // A wheel turn over one scrolls both; the other group stays.
    EXPECT_TRUE(fOne->DoScrollWheel(0, -3));
    EXPECT_EQ(fOne->GetTopRow(), 5);
    EXPECT_EQ(fTwo->GetTopRow(), 5);
    EXPECT_EQ(fAlone->GetTopRow(), 1);
    // Showing a row shows it in both.
    EXPECT_TRUE(fTwo->ShowRow(1));
    EXPECT_EQ(fOne->GetTopRow(), 1);
    // At the top, a turn upwards moves nothing.
    EXPECT_FALSE(fTwo->DoScrollWheel(0, 4));
}

TEST_F(LinkedListBoxes, ARowHeightChangeReachesTheGroupAtTheNextIdleTime)
{
    ASSERT_TRUE(fContext.GotoPage(1));
    ASSERT_EQ(RunInForm("Set row height(*;\"lbOne\";30)"), 0);
    EXPECT_TRUE(fOne->NeedsIdle());
    EXPECT_EQ(RowHeight(fTwo), 22) << "not before idle time";
    (void)fOne->DoIdleChildren(false);
    EXPECT_FALSE(fOne->NeedsIdle());
    EXPECT_EQ(RowHeight(fOne), 30);
    EXPECT_EQ(RowHeight(fTwo), 30);
    EXPECT_EQ(RowHeight(fAlone), 16);
    // Larger arrays change the group's count at the next idle time too.
    ASSERT_EQ(h.Run("Insert array elements(aTwo;1;5)"), 0);
    fContext.Synchronize();
    EXPECT_EQ(fTwo->GetGridView()->GetRowCount(), 25);
    ASSERT_TRUE(fTwo->NeedsIdle());
    (void)fTwo->DoIdleChildren(false);
    fContext.Synchronize();
    EXPECT_EQ(fOne->GetGridView()->GetRowCount(), 30);
    EXPECT_EQ(fTwo->GetGridView()->GetRowCount(), 30);
}

TEST_F(LinkedListBoxes, ASelectedRowIsSelectedAloneInEveryListBoxOfTheGroup)
{
    ASSERT_TRUE(fContext.GotoPage(1));
    EXPECT_TRUE(fOne->SelectRow(3, kListSelect_Replace));
    for (VFormListBox* grid : {fOne, fTwo}) {
        EXPECT_TRUE(grid->IsRowSelected(3));
        EXPECT_EQ(grid->GetSelectedRowsCount(), 1);
    }
    EXPECT_EQ(fAlone->GetSelectedRowsCount(), 0) << "another group";
    EXPECT_TRUE(fTwo->SelectRow(5, kListSelect_Toggle));
    EXPECT_TRUE(fOne->IsRowSelected(5));
    EXPECT_FALSE(fOne->IsRowSelected(3)) << "a linked selection replaces";
    (void)fTwo->DeSelectAllRows(true);
    EXPECT_EQ(fOne->GetSelectedRowsCount(), 0);
    EXPECT_EQ(fTwo->GetSelectedRowsCount(), 0);
}

// A list box whose selection follows its arrays' current element passes a
// new current element on to the arrays of its group.
TEST_F(LinkedListBoxes, ACurrentElementMovesTheGroupsArrays)
{
    ASSERT_EQ(h.Run("Declare longint array(aFour;30)\nDeclare longint array(aFive;30)"), 0);
    VFormListBox* leader = Add("lbFour", ListBox("aFour", 18), 3, true);
    VFormListBox* follower = Add("lbFive", ListBox("aFive", 18), 3);
    ASSERT_TRUE(leader && follower);
    ASSERT_TRUE(leader->GetSelectionFollowsCurrentElement());
    fContext.Synchronize();
    ASSERT_EQ(h.Run("aFour:=7"), 0);
    fContext.Synchronize();
    EXPECT_TRUE(leader->IsRowSelected(7));
    const champvar_template<256>* five = h.Cell("aFive");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(GetArrayCurrentIndex(*five), 7);
    const champvar_template<256>* one = h.Cell("aOne");
    EXPECT_NE(GetArrayCurrentIndex(*one), 7) << "another group";
}
