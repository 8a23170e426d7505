// The data-entry attributes record: its defaults, deep copies of its trees,
// disposal that releases them, and the defaults test of delchecksatt.
#include <gtest/gtest.h>

#include "values/VTree.h"
#include "platform/mac/MacHandles.h"
#include "values/EntryAttributes8Z.h"

using ovak::VTree;

namespace {

// Builds a two-level tree: the item "outer" with reference 1, whose sublist holds "inner" with
// reference 2. The second level lets the copy test tell a deep copy from one that shares sublists.
// The caller gets one reference and must release it or hand it to a record.
VTree* MakeTree()
{
    VTree* tree = new VTree();
    VTree* sub = new VTree();
    sub->NewChild(ovak::VString("inner"), 0, nullptr)->SetTreeItemRef(2);
    ovak::VTreeItem* outer = tree->NewChild(ovak::VString("outer"), 0, nullptr);
    outer->SetTreeItemRef(1);
    (void)outer->SetChildren(sub);
    // The outer item still reaches the sublist after this, through a reference of its own. The one
    // from creation has to go, or the sublist would outlive the tree.
    sub->Release();
    return tree;
}

}  // namespace

TEST(EntryAttributes, NewRecordsHoldTheDefaults)
{
    // Baseline for the end of the round trip: the count must be back at this number once delsatt
    // has run, so a handle left behind by newsatt or delsatt shows up.
    const int64_t live = MacHandle_GetLiveCount();
    saisieatt** r = newsatt();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)->choiceList, -1);
    EXPECT_EQ((*r)->requiredList, -1);
    EXPECT_EQ((*r)->excludedList, -1);
    EXPECT_EQ((*r)->maximum.kind, kBorneNone);
    EXPECT_EQ((*r)->minimum.kind, kBorneNone);
    EXPECT_EQ((*r)->enterable, 1);
    EXPECT_EQ((*r)->choiceSaveMode, 1);
    EXPECT_EQ((*r)->choiceTree, nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<char**>(r)), 72);
    delsatt(&r);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(MacHandle_GetLiveCount(), live);

    // Makes the next allocation fail, so newsatt has to answer null. Setting the number back to 0
    // keeps a failure that was not used up from hitting later allocations.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(newsatt(), nullptr);
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(newsatt(nullptr), nullptr);
    delsatt(&r);   // a null record is accepted
}

TEST(EntryAttributes, CopiesOwnTheirTreesAndDisposalReleasesThem)
{
    saisieatt** r = newsatt();
    ASSERT_NE(r, nullptr);
    (*r)->choiceList = 7;
    (*r)->choiceTree = MakeTree();
    VTree* watched = (*r)->choiceTree;
    watched->Retain();   // kept alive to see the record let go of it

    saisieatt** copy = newsatt(r);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ((*copy)->choiceList, 7);
    ASSERT_NE((*copy)->choiceTree, nullptr);
    EXPECT_NE((*copy)->choiceTree, watched);
    const auto& items = (*copy)->choiceTree->GetItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(items[0].fSublist, nullptr);
    EXPECT_NE(items[0].fSublist, watched->GetItems()[0].fSublist);   // deep, not shared
    EXPECT_EQ(items[0].fSublist->GetItems()[0].fReference, 2);
    EXPECT_EQ((*copy)->requiredTree, nullptr);

    delsatt(&r);
    // The count was 1 from MakeTree and 2 after Retain, and delsatt gives back the record's one.
    // Had the copy shared the tree, 2 would remain here.
    EXPECT_EQ(watched->GetRefCount(), 1);
    watched->Release();
    delsatt(&copy);
}

TEST(EntryAttributes, OnlyRecordsOfDefaultsAreDroppedByTheCheck)
{
    saisieatt** fresh = newsatt();
    delchecksatt(&fresh, false);
    EXPECT_EQ(fresh, nullptr);

    // Each of these makes the record worth keeping; the others do not.
    struct Case {
        const char* what;
        void (*change)(saisieatt&);
        bool kept;
    };
    const Case cases[] = {
        {"choice list", [](saisieatt& r) { r.choiceList = 3; }, true},
        {"not enterable", [](saisieatt& r) { r.enterable = 0; }, true},
        {"a minimum", [](saisieatt& r) { r.minimum.kind = 1; }, true},
        {"vertical scroll bar", [](saisieatt& r) { r.verticalScrollBar = 2; }, true},
        {"spell check", [](saisieatt& r) { r.spellCheck = 1; }, false},
        {"multiple selection", [](saisieatt& r) { r.multipleSelection = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saisieatt** r = newsatt();
        ASSERT_NE(r, nullptr);
        // One change per fresh record, so each verdict belongs to that attribute alone.
        c.change(**r);
        delchecksatt(&r, false);
        EXPECT_EQ(r != nullptr, c.kept);
        // Frees a record that was kept; for a dropped one the pointer is already null and this
        // does nothing.
        delsatt(&r);
    }
}
