// An item's sublist never leads back to the item: a list given as its own
// sublist, directly or through any number of levels, is refused and the
// item keeps the sublist it had.
#include <gtest/gtest.h>

#include <vector>

#include "values/VTree.h"

using namespace ovak;

namespace {

// A chain of inLevels lists under inTop, each the sublist of the single
// item of the list above it; the deepest list.
VTree* Chain(VTree& inTop, int inLevels)
{
    VTree* list = &inTop;
    for (int level = 0; level < inLevels; ++level) {
        VTreeItem* item = list->NewChild(VString("level"), level, nullptr);
        VRefPtr<VTree> below = AdoptRef(new VTree());
        EXPECT_TRUE(item->SetChildren(below.Get()));
        list = below.Get();
    }
    return list;
}

}   // namespace

TEST(TreeSublist, AListThatHoldsTheItemIsRefusedAtAnyDepth)
{
    // How many levels above the item's list the offered sublist sits.
    for (const int levels : {0, 1, 3, 300}) {
        SCOPED_TRACE(levels);
        VRefPtr<VTree> top = AdoptRef(new VTree());
        VTree* bottom = Chain(*top, levels);
        VTreeItem* item = bottom->NewChild(VString("leaf"), 0, nullptr);
        VRefPtr<VTree> kept = AdoptRef(new VTree());
        (void)kept->NewChild(VString("kept"), 0, nullptr);
        ASSERT_TRUE(item->SetChildren(kept.Get()));
        EXPECT_FALSE(item->SetChildren(top.Get()));
        EXPECT_EQ(item->GetChildren(), kept.Get());
        EXPECT_EQ(top->GetRefCount(), 1);
        // The item's own list, the nearest loop.
        EXPECT_FALSE(item->SetChildren(bottom));
        EXPECT_EQ(item->GetChildren(), kept.Get());
    }
}

TEST(TreeSublist, OtherListsAreTakenAndShared)
{
    VRefPtr<VTree> top = AdoptRef(new VTree());
    VTreeItem* first = top->NewChild(VString("first"), 1, nullptr);
    VRefPtr<VTree> shared = AdoptRef(new VTree());
    (void)shared->NewChild(VString("inner"), 0, nullptr);
    EXPECT_TRUE(first->SetChildren(shared.Get()));
    VTreeItem* second = top->NewChild(VString("second"), 2, nullptr);
    // Two items may show one list; that is no loop.
    EXPECT_TRUE(second->SetChildren(shared.Get()));
    EXPECT_EQ(shared->GetRefCount(), 3);
    // The same sublist again changes nothing.
    EXPECT_TRUE(second->SetChildren(shared.Get()));
    EXPECT_EQ(shared->GetRefCount(), 3);
    EXPECT_TRUE(top->GetChildAt(1)->SetChildren(nullptr));
    EXPECT_EQ(shared->GetRefCount(), 2);
}

TEST(TreeSublist, HoldsItemFindsItemsBelowAndNotBeside)
{
    VRefPtr<VTree> top = AdoptRef(new VTree());
    VTree* bottom = Chain(*top, 5);
    const VTreeItem* deep = bottom->NewChild(VString("deep"), 0, nullptr);
    VRefPtr<VTree> other = AdoptRef(new VTree());
    const VTreeItem* beside = other->NewChild(VString("beside"), 0, nullptr);
    EXPECT_TRUE(VTree::HoldsItem(*top, deep));
    EXPECT_TRUE(VTree::HoldsItem(*bottom, deep));
    EXPECT_FALSE(VTree::HoldsItem(*top, beside));
    EXPECT_FALSE(VTree::HoldsItem(*other, deep));
}
