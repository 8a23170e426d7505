// The excluded list of a column: loaded by its number through the grid's
// controller or taken by its reference, forgotten on a change, copied with
// the column's settings and loaded at form load when only its number is
// known.
#include <gtest/gtest.h>

#include "../support/RecordingController.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "values/VTree.h"

using namespace gridtest;
using ovak::VRefPtr;
using ovak::VTree;

namespace {

// Answers list number 5 with its list.
class ListController : public ArrayController {
public:
    int32_t RetainVTreeByID(int32_t inID, VTree*& outTree) const override
    {
        ++fLoads;
        if (inID != 5)
            return 2;
        fList->Retain();
        outTree = fList.Get();
        return 0;
    }
    VRefPtr<VTree> fList{new VTree, false};
    mutable int32_t fLoads = 0;
};

}   // namespace

TEST(GridColumnExcludedList, ByNumberOrReferenceAndForgottenOnAChange)
{
    ListController controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    view.InsertColumns(1, 2);
    VGridColumn* column = view.GetColumn(1);
    const int32_t ref = controller.fList->GetTreeRef();

    column->SetExcludedListID(&view, 5);
    EXPECT_EQ(column->GetExcludedList(), controller.fList.Get());
    EXPECT_EQ(column->GetExcludedListRef(), ref);
    EXPECT_EQ(controller.fList->GetRefCount(), 2) << "the column holds the list";
    column->SetExcludedListID(&view, 5);
    EXPECT_EQ(controller.fLoads, 1) << "the same number loads nothing";
    // A number the controller does not know: no list, the number kept.
    column->SetExcludedListID(&view, 9);
    EXPECT_EQ(column->GetExcludedList(), nullptr);
    EXPECT_EQ(column->GetExcludedListID(), 9);
    EXPECT_EQ(column->GetExcludedListRef(), 0);
    EXPECT_EQ(controller.fList->GetRefCount(), 1);

    // By reference, from the list registry; 0 forgets it.
    column->SetExcludedListRef(&view, ref);
    EXPECT_EQ(column->GetExcludedList(), controller.fList.Get());
    EXPECT_EQ(column->GetExcludedListID(), -1);
    view.GetColumn(2)->Duplicate(*column);
    EXPECT_EQ(view.GetColumn(2)->GetExcludedList(), controller.fList.Get());
    column->SetExcludedListRef(&view, 0);
    EXPECT_EQ(column->GetExcludedList(), nullptr);
    EXPECT_EQ(column->GetExcludedListID(), -1);
    EXPECT_EQ(column->GetExcludedListRef(), 0);

    // At form load a number read from the description is loaded.
    column->SetExcludedListID(int16_t(5));
    column->SetupLists(&view);
    EXPECT_EQ(column->GetExcludedList(), controller.fList.Get());
    EXPECT_EQ(column->GetExcludedListRef(), ref);
}
