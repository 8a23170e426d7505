// Items of hierarchical lists as objects of their own: a pointer to an item
// names the same item across inserts, removals, sorts and moves; items know
// their list and lists the items whose sublist they are; the walks over one
// level; changes told to the lists above; the state a list keeps for the
// views that will show it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// A list of the given texts.
VRefPtr<VTree> MakeList(const std::vector<const char*>& inTexts)
{
    // AdoptRef takes over the count a new list starts with and adds none, so the returned pointer
    // is the only holder and the list goes when that pointer does.
    VRefPtr<VTree> list = AdoptRef(new VTree());
    for (const char* text : inTexts)
        (void)list->NewChild(VString(text), 0, nullptr);
    return list;
}

// Joins the texts of one level with single blanks, in list order; sublists do not show. A blank is
// put in only when something is written already, so items with empty text at the front leave no
// trace in the result.
std::string TextsOf(const VTree& inList)
{
    std::string out;
    for (const VTreeItem& item : inList.GetItems())
        out += (out.empty() ? "" : " ") + item.GetText().ToStdString();
    return out;
}

// Writes "kind@list" for each change it is told of.
class HeardAbove : public IDisplayLink {
public:
    // Any list other than fTop is written as "sub" and a null one as "none", so kind 5 told with
    // the watched list gives "5@top". The item and the flag play no part in what the tests
    // compare.
    void DoSourceModified(VTree* inList, const void* inItem, TreeModificationKind inKind, bool inFlag) override
    {
        (void)inItem;
        (void)inFlag;
        fHeard.push_back(std::to_string(int(inKind)) + "@" +
                         (inList == fTop      ? "top"
                          : inList == nullptr ? "none"
                                              : "sub"));
    }
    std::vector<std::string> fHeard;
    // Only compared, never followed, and holds no count on the list. It has to be set before the
    // changes of interest, or they are written down as "sub".
    const VTree* fTop = nullptr;
};

}   // namespace

// Every case starts from a fresh list "c m a", changes it around or through m, and then asks the
// same questions of the old pointer: text, reference, serial, owner, position and count must all
// still fit.
TEST(TreeItemModel, AnItemStaysTheSameItemWhateverHappensAroundIt)
{
    struct Case {
        const char* fName;
        std::function<void(VTree& list, VTree& other, VTreeItem* m)> fDo;
        // Texts of the first list only, also in the case where m ends in the other one.
        const char* fListAfter;
        bool fInOther;   // m ends in the other list
    };
    const std::vector<Case> cases = {
        {"insert in front",
         [](VTree& l, VTree&, VTreeItem*) {
             // The list takes over the count the new item starts with, so nothing here releases
             // the item.
             auto* item = new VTreeItem;
             item->fText = VString("n");
             l.AddChild(item, 1);
         },
         "n c m a", false},
        {"insert a value before it",
         [](VTree& l, VTree&, VTreeItem*) {
             // The container is given a value, not a pointer, and makes its own item from it. This
             // goes round AddChild, and m must still be the same object when its neighbours shift.
             VTreeItem value;
             value.fText = VString("x");
             (void)l.GetItems().insert(l.GetItems().begin(), std::move(value));
         },
         "x c m a", false},
        {"append many",
         [](VTree& l, VTree&, VTreeItem*) {
             // Two thousand items force the list's storage to grow while m is in it; an item kept
             // by value in a growing array would change its address here. The loop then takes
             // items off the end until the first three are left. Positions to detach count from 1,
             // so the child count is the position of the last item.
             for (int i = 0; i < 2000; ++i)
                 (void)l.NewChild(VString("n"), 0, nullptr);
             while (l.GetChildCount() > 3)
                 l.DetachChildAt(int32_t(l.GetChildCount()), true);
         },
         "c m a", false},
        {"remove the one before", [](VTree& l, VTree&, VTreeItem*) { l.DetachChildAt(1, true); }, "m a", false},
        {"erase the one after", [](VTree& l, VTree&, VTreeItem*) { (void)l.GetItems().erase(l.GetItems().end() - 1); },
         "c m", false},
        {"sort", [](VTree& l, VTree&, VTreeItem*) { l.SortChildren(true); }, "a c m", false},
        {"sort descending", [](VTree& l, VTree&, VTreeItem*) { l.SortFirstLevelChildren(false); }, "m c a", false},
        {"move to the front", [](VTree& l, VTree&, VTreeItem* m) { l.AddChild(m, 1); }, "m c a", false},
        {"move to the end",
         [](VTree& l, VTree&, VTreeItem* m) {
             // Passing false hands the list's count to the caller instead of releasing it, and
             // AddChild takes that same count back, so the item comes out with as many holders as
             // before. Position 0 appends.
             l.DetachChild(m, false);
             l.AddChild(m, 0);
         },
         "c a m", false},
        {"move to another list", [](VTree&, VTree& o, VTreeItem* m) { o.AddChild(m, 1); }, "c a", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fName);
        VRefPtr<VTree> list = MakeList({"c", "m", "a"});
        VRefPtr<VTree> other = MakeList({"o"});
        // GetChildAt counts from 0, whereas the positions of AddChild, DetachChildAt, GetIndexOf
        // and GetIndexInParent count from 1. This is the middle item, at position 2.
        VTreeItem* m = list->GetChildAt(1);
        // A mark that the item has to carry along; a new item put in its place would not have it.
        m->SetTreeItemRef(77);
        const uint64_t serial = m->fSerial.Get();
        VRefPtr<VTreeItem> held(m);   // to see it whatever its list does
        test.fDo(*list, *other, m);
        EXPECT_EQ(TextsOf(*list), test.fListAfter);
        EXPECT_EQ(m->GetText().ToStdString(), "m");
        EXPECT_EQ(m->GetTreeItemRef(), 77);
        EXPECT_EQ(m->fSerial.Get(), serial);
        // The moves that call AddChild without a detach rely on it to take the item out of the
        // list it was in, so exactly one of the two lists may know m afterwards.
        VTree* where = test.fInOther ? other.Get() : list.Get();
        EXPECT_EQ(m->GetParent(), where);
        // Position 0 means the item is in no list. A failure ends the whole test here, before the
        // line below takes 1 from that 0.
        ASSERT_NE(m->GetIndexInParent(), 0u);
        EXPECT_EQ(where->GetChildAt(m->GetIndexInParent() - 1), m);
        EXPECT_EQ(where->GetIndexOf(m), m->GetIndexInParent());
        EXPECT_EQ((test.fInOther ? list : other)->GetIndexOf(m), 0u);
        EXPECT_EQ(m->GetRefCount(), 2);   // its list's count and ours, no more
    }
}

TEST(TreeItemModel, PositionsOfAddingAndDetaching)
{
    // Position 1 to the count inserts before the item there; any other appends.
    const std::vector<std::pair<int32_t, const char*>> adds = {{1, "n a b c"}, {2, "a n b c"}, {3, "a b n c"},
                                                               {4, "a b c n"}, {0, "a b c n"}, {-1, "a b c n"}};
    // With three items, position 2 puts n before b and gives "a n b c", while 4 is past the count
    // and appends, just as 0 and -1 do.
    for (const auto& [position, after] : adds) {
        SCOPED_TRACE(position);
        VRefPtr<VTree> list = MakeList({"a", "b", "c"});
        auto* item = new VTreeItem;
        item->fText = VString("n");
        list->AddChild(item, position);
        EXPECT_EQ(TextsOf(*list), after);
    }
    // Outside 1 to the count nothing goes and nothing is told.
    VRefPtr<VTree> list = MakeList({"a", "b", "c"});
    HeardAbove link;
    link.fTop = list.Get();
    link.SetTreeSource(list.Get());
    // Whatever attaching the link told is dropped, so that only the calls below are compared.
    link.fHeard.clear();
    list->DetachChildAt(0, true);
    list->DetachChildAt(4, true);
    VRefPtr<VTree> other = MakeList({"x"});
    // The item belongs to another list. Although release is asked for, it is neither taken out of
    // its own list nor released.
    list->DetachChild(other->GetChildAt(0), true);
    EXPECT_EQ(TextsOf(*list), "a b c");
    EXPECT_EQ(other->GetChildCount(), 1u);
    EXPECT_TRUE(link.fHeard.empty());
    EXPECT_EQ(list->GetChildAt(3), nullptr);
    // Detached without release, the item is the caller's and in no list.
    VTreeItem* b = list->GetChildAt(1);
    list->DetachChild(b, false);
    // One detach is told twice, as kind 2 and then as kind 3, both times with the list the item
    // was in.
    EXPECT_EQ(link.fHeard, (std::vector<std::string>{"2@top", "3@top"}));
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetIndexInParent(), 0u);
    EXPECT_EQ(b->GetNext(), nullptr);
    // The one count left is the one the list held; it now belongs to the caller, who has to
    // release it or give it to a list again.
    EXPECT_EQ(b->GetRefCount(), 1);
    // Gives back the last count, so b must not be used from here on.
    b->Release();
    link.SetTreeSource(nullptr);
}

TEST(TreeItemModel, ItemsAndSublistsKnowEachOther)
{
    VRefPtr<VTree> top = MakeList({"g2", "g1"});
    VTreeItem* g1 = top->GetChildAt(1);
    VTreeItem* g2 = top->GetChildAt(0);
    VRefPtr<VTree> sub = MakeList({"y", "x"});
    ASSERT_TRUE(g1->SetChildren(sub.Get()));
    VTreeItem* x = sub->GetChildAt(1);
    EXPECT_EQ(x->GetParent(), sub.Get());
    EXPECT_EQ(x->GetItemParent(), g1);
    EXPECT_EQ(g1->GetItemParent(), nullptr);
    // Parent items are counted from 1; number 0 and numbers past the count give null.
    EXPECT_EQ(sub->GetParentsCount(), 1u);
    EXPECT_EQ(sub->GetParentNth(1), g1);
    EXPECT_EQ(sub->GetParentNth(0), nullptr);
    EXPECT_EQ(sub->GetParentNth(2), nullptr);
    EXPECT_EQ(sub->GetChildAt(0)->GetNext(), x);
    EXPECT_EQ(x->GetNext(), nullptr);

    // A deep sort moves items inside their lists, not between them.
    top->SortChildren(true);
    // SortChildren goes down into sublists as well: the top list turns from "g2 g1" to "g1 g2" and
    // the sublist from "y x" to "x y". The pointers taken before the sort still name the same
    // items, only their positions change.
    EXPECT_EQ(TextsOf(*top), "g1 g2");
    EXPECT_EQ(TextsOf(*sub), "x y");
    EXPECT_EQ(x->GetParent(), sub.Get());
    EXPECT_EQ(x->GetItemParent(), g1);
    EXPECT_EQ(x->GetIndexInParent(), 1u);
    EXPECT_EQ(g1->GetIndexInParent(), 1u);

    // Moved up into the top list, then into another sublist.
    top->AddChild(x, 0);
    EXPECT_EQ(x->GetParent(), top.Get());
    // The top list is no item's sublist, so an item in it has a list but no parent item.
    EXPECT_EQ(x->GetItemParent(), nullptr);
    EXPECT_EQ(TextsOf(*sub), "y");
    VRefPtr<VTree> sub2 = AdoptRef(new VTree());
    ASSERT_TRUE(g2->SetChildren(sub2.Get()));
    // In an empty list position 1 is already past the count, so this appends. AddChild also takes
    // x out of the top list.
    sub2->AddChild(x, 1);
    EXPECT_EQ(x->GetItemParent(), g2);
    // With true the search goes into sublists and finds x below g2; with false only the list's own
    // items count.
    EXPECT_TRUE(top->HasChild(x, true));
    EXPECT_FALSE(top->HasChild(x, false));

    // A list shared by two items has both as parent items; an item that
    // drops its sublist, or goes, is no longer one.
    ASSERT_TRUE(g2->SetChildren(sub.Get()));
    // Parents stand in the order they took the list: g1 is the first and g2 the second. Taking
    // this sublist made g2 let go of sub2, which therefore has no parent item left.
    EXPECT_EQ(sub->GetParentsCount(), 2u);
    EXPECT_EQ(sub->GetParentNth(2), g2);
    EXPECT_EQ(sub2->GetParentsCount(), 0u);
    // The list held the only count on g1, so releasing it destroys the item. Its entry among the
    // parents of the sublist goes with it, g2 moves up to number 1, and the sublist is left with
    // two holders, g2 and the pointer here.
    top->DetachChild(g1, true);
    EXPECT_EQ(sub->GetParentsCount(), 1u);
    EXPECT_EQ(sub->GetParentNth(1), g2);
    EXPECT_EQ(sub->GetRefCount(), 2);

    // A value copy of an item is in no list and shares the sublist.
    VTreeItem copy(*g2);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetChildren(), sub.Get());
    // The copy counts as a parent item of the shared sublist even though it is in no list itself.
    EXPECT_EQ(sub->GetParentsCount(), 2u);
    EXPECT_NE(copy.fSerial.Get(), g2->fSerial.Get());
    // Moving hands the sublist over: the source is left without one, and the new item stands as
    // second parent where the source stood. A parent entry still naming the source would point at
    // an item that no longer has the sublist.
    VTreeItem moved(std::move(copy));
    EXPECT_EQ(copy.GetChildren(), nullptr);
    EXPECT_EQ(sub->GetParentNth(2), &moved);
    (void)moved.SetChildren(nullptr);
    EXPECT_EQ(sub->GetParentsCount(), 1u);
}

TEST(TreeItemModel, ACopiedListIsItsOwnAllTheWayDown)
{
    VRefPtr<VTree> top = MakeList({"a"});
    VRefPtr<VTree> sub = MakeList({"b"});
    (void)top->GetChildAt(0)->SetChildren(sub.Get());
    VTreeCustomData::SetCustomDataX(sub->GetChildAt(0), 5);
    top->GetProperties().fLineHeight = 30;
    top->GetProperties().fLineHeightSet = true;
    // Pending selection is state for a view to come, so it is set here to show that the copy
    // starts without it.
    top->AddCurrentRefBeforeAttach(3);
    VRefPtr<VTree> copy = AdoptRef(new VTree(*top, nullptr));
    EXPECT_NE(copy->GetTreeRef(), top->GetTreeRef());
    EXPECT_EQ(copy->GetProperties().fLineHeight, 30);
    EXPECT_TRUE(copy->GetPendingSelectionByRef().empty());   // not the selection
    VTreeItem* a = copy->GetChildAt(0);
    EXPECT_EQ(a->GetParent(), copy.Get());
    VTree* subCopy = a->GetChildren();
    ASSERT_NE(subCopy, nullptr);
    EXPECT_NE(subCopy, sub.Get());
    // The links upwards inside the copy have to name copied items. The original sublist keeps its
    // single parent, which shows that the copied item was not hooked to it.
    EXPECT_EQ(subCopy->GetParentNth(1), a);
    EXPECT_EQ(subCopy->GetChildAt(0)->GetParent(), subCopy);
    EXPECT_EQ(subCopy->GetChildAt(0)->GetItemParent(), a);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(subCopy->GetChildAt(0)), 5);
    // The value 5 is copied but its container is not shared, so a later change to one item's
    // custom data does not reach the other.
    EXPECT_NE(subCopy->GetChildAt(0)->GetCustomData(), sub->GetChildAt(0)->GetCustomData());
    EXPECT_EQ(sub->GetParentsCount(), 1u);

    // Appending the copies of another list's items.
    VRefPtr<VTree> more = MakeList({"z"});
    // The copies go behind the items already there, so "z" stays first, and their sublists are
    // copied too instead of shared.
    more->CopyChildrenFrom(*top);
    EXPECT_EQ(TextsOf(*more), "z a");
    EXPECT_NE(more->GetChildAt(1)->GetChildren(), sub.Get());
    EXPECT_EQ(TextsOf(*more->GetChildAt(1)->GetChildren()), "b");
}

TEST(TreeItemModel, TheWalksGoOverOneLevelBothWays)
{
    VRefPtr<VTree> list = MakeList({"a", "b", "c"});
    (void)list->GetChildAt(1)->SetChildren(MakeList({"b1", "b2"}).Get());
    // The iterator is taken by value and starts before the first item: Next moves on and returns
    // the item, and Current names that same item until the next move. After the last item both
    // give null, however often they are asked.
    const auto walk = [](auto inIterator) {
        std::string out;
        while (VTreeItem* item = inIterator.Next()) {
            out += item->GetText().ToStdString();
            EXPECT_EQ(inIterator.Current(), item);
        }
        EXPECT_EQ(inIterator.Current(), nullptr);
        EXPECT_EQ(inIterator.Next(), nullptr);   // stays at the end
        return out;
    };
    // The middle item has the sublist "b1 b2", which shows in neither direction, since a walk does
    // not go down.
    EXPECT_EQ(walk(VTreeItemIterator(list.Get())), "abc");
    EXPECT_EQ(walk(VTreeItemReverseIterator(list.Get())), "cba");
    VRefPtr<VTree> empty = AdoptRef(new VTree());
    EXPECT_EQ(walk(VTreeItemIterator(empty.Get())), "");
    EXPECT_EQ(walk(VTreeItemReverseIterator(empty.Get())), "");
    // A null list is walked like an empty one.
    EXPECT_EQ(walk(VTreeItemIterator(nullptr)), "");
}

TEST(TreeItemModel, ChangesBelowAreToldToTheListsAbove)
{
    VRefPtr<VTree> top = MakeList({"g"});
    VRefPtr<VTree> sub = AdoptRef(new VTree());
    (void)top->GetChildAt(0)->SetChildren(sub.Get());
    HeardAbove onTop, onSub;
    // Both links compare with the top list, so the names they write tell which list each was told
    // of.
    onTop.fTop = onSub.fTop = top.Get();
    onTop.SetTreeSource(top.Get());
    onSub.SetTreeSource(sub.Get());
    onTop.fHeard.clear();
    onSub.fHeard.clear();
    (void)sub->NewChild(VString("x"), 0, nullptr);
    sub->SortFirstLevelChildren(true);
    sub->DoSetPropertiesDone();
    sub->MakeEmpty();
    // Four calls on the sublist give six announcements, as some calls tell more than one. The
    // order of the kinds is part of the check.
    const std::vector<std::string> told = {"0@", "1@", "5@", "5@", "8@", "9@"};
    std::vector<std::string> expectSub, expectTop;
    for (const std::string& kind : told) {
        expectSub.push_back(kind + "sub");
        expectTop.push_back(kind + "top");
    }
    // Both links hear the same kinds in the same order, but each with the list it is attached to:
    // a change below reaches the upper list's link as "top", not with the list that really
    // changed.
    EXPECT_EQ(onSub.fHeard, expectSub);
    EXPECT_EQ(onTop.fHeard, expectTop);
    onTop.SetTreeSource(nullptr);
    onSub.SetTreeSource(nullptr);
}

TEST(TreeItemModel, AnEmptiedListLeavesHeldItemsWhole)
{
    VRefPtr<VTree> list = MakeList({"a", "b"});
    VRefPtr<VTree> sub = MakeList({"s"});
    (void)list->GetChildAt(0)->SetChildren(sub.Get());
    VRefPtr<VTreeItem> held(list->GetChildAt(0));
    VRefPtr<VTreeItem> deepHeld(sub->GetChildAt(0));
    // Emptying gives up the list's counts. The first item lives on through the pointer held here,
    // and must no longer name the list as its parent.
    list->MakeEmpty();
    EXPECT_EQ(list->GetChildCount(), 0u);
    EXPECT_EQ(held->GetParent(), nullptr);
    EXPECT_EQ(held->GetText().ToStdString(), "a");
    // The held item keeps its sublist and that sublist its item.
    EXPECT_EQ(held->GetChildren(), sub.Get());
    // Only the emptied list loses its items; the sublist of a dropped item is not emptied along
    // with it.
    EXPECT_EQ(deepHeld->GetParent(), sub.Get());
    EXPECT_EQ(deepHeld->GetItemParent(), held.Get());
    // The last added item is none once it is in no list.
    VTreeItem* n = list->NewChild(VString("n"), 0, nullptr);
    list->SetLastAddedItem(n);
    EXPECT_EQ(list->GetLastAddedItem(), n);
    list->SortChildren(true);
    // The list remembers the item and not its position, so sorting does not disturb it.
    EXPECT_EQ(list->GetLastAddedItem(), n);
    // This releases the last count on n, so the list must forget the item as well or it would
    // return a pointer to a destroyed one.
    list->DetachChild(n, true);
    EXPECT_EQ(list->GetLastAddedItem(), nullptr);
}

TEST(TreeItemModel, ThePendingSelectionFollowsTheMultipleSelectionProperty)
{
    VTreeSynchronizableData data;
    // Starts at a value no check expects, so that the 0 below shows the failing call does write
    // its output.
    int32_t out = -5;
    EXPECT_FALSE(data.GetCurrentRefBeforeAttachNth(out, 1));
    EXPECT_EQ(out, 0);
    // Without multiple selection the last call wins, references and
    // positions alike.
    data.AddCurrentRefBeforeAttach(4);
    // Position 2 pushes out reference 4: with one selection at a time, references and positions
    // replace each other although they are kept in separate lists.
    data.AddCurrentPosBeforeAttach(2);
    EXPECT_TRUE(data.GetPendingSelectionByRef().empty());
    EXPECT_EQ(data.GetPendingSelectionByPosition(), (std::vector<int32_t>{2}));
    data.AddCurrentPosBeforeAttach(0);   // ignored
    data.AddCurrentPosBeforeAttach(-1);
    EXPECT_EQ(data.GetPendingSelectionByPosition(), (std::vector<int32_t>{2}));
    // Multiple selection given but off is still one at a time.
    data.GetProperties().fMultipleSet = true;
    data.AddCurrentRefBeforeAttach(4);
    data.AddCurrentRefBeforeAttach(5);
    EXPECT_EQ(data.GetPendingSelectionByRef(), (std::vector<int32_t>{5}));
    // Selections add up only when the property is both given and on. From here 5 stays, 6 joins
    // it, and the second 5 is dropped as a duplicate, which leaves 5 and 6.
    data.GetProperties().fMultipleSelection = true;
    data.AddCurrentRefBeforeAttach(6);
    data.AddCurrentRefBeforeAttach(5);   // present already
    EXPECT_EQ(data.GetPendingSelectionByRef(), (std::vector<int32_t>{5, 6}));
    // Counted from 1, so number 2 is reference 6. Numbers 3 and 0 are outside and fail, and a
    // failure sets the output to 0 instead of leaving the 6 there.
    EXPECT_TRUE(data.GetCurrentRefBeforeAttachNth(out, 2));
    EXPECT_EQ(out, 6);
    EXPECT_FALSE(data.GetCurrentRefBeforeAttachNth(out, 3));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(data.GetCurrentRefBeforeAttachNth(out, 0));

    VTreeSynchronizableData other;
    // Copies the properties but leaves the pending selection behind, whereas Reset below clears
    // both.
    other.CopySynchronizableDataFrom(data);
    EXPECT_TRUE(other.GetProperties().fMultipleSelection);
    EXPECT_TRUE(other.GetPendingSelectionByRef().empty());
    data.Reset();
    EXPECT_FALSE(data.GetProperties().fMultipleSet);
    EXPECT_TRUE(data.GetPendingSelectionByRef().empty());
}

TEST(TreeItemModel, EachStoredPropertyReadIsAnnouncedOnItsOwn)
{
    struct Case {
        const char* fName;
        std::function<void(VTree&)> fRead;
        size_t fAnnounced;
    };
    // The lambda returns a value, so it can only use a check that carries on after a failure; a
    // fatal one returns without a value and would not compile here.
    const auto json = [](const std::string& inText) {
        VJSONValue value;
        EXPECT_EQ(VJSONImporter::ParseUTF8(reinterpret_cast<const uint8_t*>(inText.data()), inText.size(), value),
                  VE_OK);
        return value;
    };
    // What counts is that a property is given, not what it is set to: "editable" false is
    // announced like true, while a line height of 0 is taken as not given and leaves one
    // announcement in the second case.
    const std::vector<Case> cases = {
        {"JSON, both", [&](VTree& l) { (void)l.LoadFromJSON(json(R"({"lineHeight":30,"editable":true,"items":[]})")); },
         2},
        {"JSON, a line height of 0 is none",
         [&](VTree& l) { (void)l.LoadFromJSON(json(R"({"lineHeight":0,"editable":false,"items":[]})")); }, 1},
        {"JSON, none", [&](VTree& l) { (void)l.LoadFromJSON(json(R"({"items":[]})")); }, 0},
        {"bag",
         [](VTree& l) {
             VValueBag bag;
             (void)bag.SetLong(TreeBagKeys_11::ListLineHeight, 24);
             (void)bag.SetBool(TreeBagKeys_11::EditableByUser, true);
             (void)l.LoadFromBag_v11(bag);
         },
         2},
        {"older bag",
         [](VTree& l) {
             // The same loader reads this older shape too, and its three keys give three
             // announcements.
             VValueBag bag;
             (void)bag.SetLong(VValueBag::StKey("appearance"), 1);
             (void)bag.SetLong(VValueBag::StKey("lineHeight"), 20);
             (void)bag.SetBool(VValueBag::StKey("multipleSelection"), true);
             (void)l.LoadFromBag_v11(bag);
         },
         3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fName);
        VRefPtr<VTree> list = AdoptRef(new VTree());
        HeardAbove link;
        link.fTop = list.Get();
        link.SetTreeSource(list.Get());
        link.fHeard.clear();
        test.fRead(*list);
        // Builds the expected list by repeating one text, so a count of 0 gives an empty list and
        // the case without properties has to stay silent.
        EXPECT_EQ(link.fHeard, std::vector<std::string>(test.fAnnounced, "5@top"));
        link.SetTreeSource(nullptr);
    }
}

// Marked positions go in one pass, the others staying the same items in
// their order, with one announcement; no mark, or marks past the end, change
// nothing and announce nothing.
TEST(TreeItemModel, MarkedItemsGoInOnePassWithOneAnnouncement)
{
    VRefPtr<VTree> list = MakeList({"a", "b", "c", "d"});
    VTreeItem* kept = list->GetChildAt(2);   // "c"
    HeardAbove link;
    link.fTop = list.Get();
    link.SetTreeSource(list.Get());
    link.fHeard.clear();
    // Marks go by place: the first and the fourth take out "a" and "d", and the fifth has no item
    // and is passed over.
    list->RemoveMarkedItems({true, false, false, true, true});
    EXPECT_EQ(TextsOf(*list), "b c");
    EXPECT_EQ(list->GetChildAt(1), kept);
    // A single announcement of kind 5 stands for both removals, unlike DetachChild, which tells
    // kinds 2 and 3 for one item.
    EXPECT_EQ(link.fHeard, std::vector<std::string>{"5@top"});
    link.fHeard.clear();
    // Fewer marks than items are allowed; items without a mark stay.
    list->RemoveMarkedItems({false, false});
    list->RemoveMarkedItems({});
    EXPECT_EQ(TextsOf(*list), "b c");
    EXPECT_TRUE(link.fHeard.empty());
    link.SetTreeSource(nullptr);
}

// A new item, made alone, by its list or as a copy of a new item, starts
// with flags 0x1C28: selectable, collapsed by default, selected on
// expanding, its text localizable, expanded by a double click; not
// editable. Saying otherwise sticks in both ways of reading the flags.
TEST(TreeItemModel, ANewItemStartsCollapsedWithTheDefaultFlags)
{
    VRefPtr<VTree> list = MakeList({"a"});
    VTreeItem alone;
    for (const VTreeItem* item :
         {static_cast<const VTreeItem*>(list->GetChildAt(0)), static_cast<const VTreeItem*>(&alone)}) {
        EXPECT_EQ(item->GetFlags(), 0x1C28);
        EXPECT_TRUE(item->IsCollapsedByDefault());
        EXPECT_FALSE(item->fEditable);
        EXPECT_TRUE(item->GetFlag(VTree::kItemFlag_Selectable));
        EXPECT_TRUE(item->GetFlag(VTree::kItemFlag_Bit11));
    }
    const VTreeItem copy(alone);
    EXPECT_EQ(copy.GetFlags(), 0x1C28);

    VTreeItem shown;
    shown.SetCollapsedByDefault(false);
    // 0x1C28 less 0x20 is 0x1C08, so only the collapsed bit went and the other defaults stayed.
    EXPECT_EQ(shown.GetFlags(), 0x1C08);
    EXPECT_FALSE(shown.GetFlag(VTree::kItemFlag_CollapsedByDefault));
    // Set through the flag and read through the named method, the reverse of the lines above: both
    // ways have to work on the same state.
    shown.SetFlag(VTree::kItemFlag_CollapsedByDefault, true);
    EXPECT_TRUE(shown.IsCollapsedByDefault());
}
