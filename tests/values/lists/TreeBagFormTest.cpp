// The value-bag form of lists: its keys and their order, every stored
// attribute read back through the bag and through the bytes of a list
// record, the reading rules of each key, the older form still read, the
// collapsed states of the first list view, and the nesting bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"
#include "values/VTree.h"
#include "values/VTreeBytes.h"

using namespace ovak;

namespace {

namespace K = TreeBagKeys_11;

// Attribute positions in a bag run from 1 to the count inclusive, not from 0. The names come back
// in the bag's own order, so comparing with a fixed vector checks the order of the keys as well as
// their presence.
std::vector<std::string> FormAttributeNames(const VValueBag& inBag)
{
    std::vector<std::string> names;
    for (VIndex i = 1; i <= inBag.GetAttributesCount(); ++i) {
        VString name;
        (void)inBag.GetNthAttribute(i, &name);
        names.push_back(name.ToStdString());
    }
    return names;
}

// A name is counted once however many elements stand under it: a list with two items gives a
// single "TreeItem" here, and the items themselves are counted through GetElements.
std::vector<std::string> FormElementNames(const VValueBag& inBag)
{
    std::vector<std::string> names;
    for (VIndex i = 1; i <= inBag.GetElementNamesCount(); ++i) {
        VString name;
        (void)inBag.GetNthElementNames(i, &name);
        names.push_back(name.ToStdString());
    }
    return names;
}

// The bytes cover names, values, nesting and order at once, so equal bytes are the strictest
// comparison these tests make. A failed write is reported, but the helper still returns what it
// has, because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> FormBagBytes(const VValueBag& inBag)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(inBag.WriteToBytes(bytes));
    return bytes;
}

// Saves the list into a fresh bag and gives its bytes. Two lists with the same result store the
// same, which also covers attributes that FormExpectSameLists does not look at.
std::vector<uint8_t> FormListBytes(const VTree& inTree)
{
    VValueBag bag;
    inTree.SaveToBag_v11(bag);
    return FormBagBytes(bag);
}

// inComplete is the answer expected of LoadFromBag_v11. The list is returned even when that answer
// is false, so a caller can look at what was kept of a damaged one.
VRefPtr<VTree> FormReadBag(const VValueBag& inBag, bool inComplete = true)
{
    VRefPtr<VTree> tree(new VTree, false);
    EXPECT_EQ(tree->LoadFromBag_v11(inBag), inComplete);
    return tree;
}

// A list that sets every stored attribute to something other than its
// default, on two levels.
VRefPtr<VTree> FormFullList(bool inWithNamedValues)
{
    VRefPtr<VTree> tree(new VTree, false);
    // 24 differs from the 18 an empty list writes, so a height lost on the way cannot pass for the
    // default.
    tree->GetProperties().fLineHeight = 24;
    tree->GetProperties().fLineHeightSet = true;
    tree->GetProperties().fEditable = true;
    tree->SetCustomData(7);
    VTreeItem* a = tree->NewChild(VString("élève"), 0, nullptr);
    a->fReference = 11;
    a->fFontName = VString("DejaVu Serif");
    a->fFontSize = 13;
    a->fFontStyle = 5;
    // Clears the flags a new item starts with, so the item holds exactly those set next. In
    // particular it is not selectable, and the legacy bit 11 is off too, which is why the flag
    // comparison has to mask that bit.
    a->fFlags = 0;
    a->SetFlag(VTree::kItemFlag_FontDefined | VTree::kItemFlag_FontSizeDefined | VTree::kItemFlag_CollapsedByDefault |
                   VTree::kItemFlag_FakeParenthood | VTree::kItemFlag_HideCollapseExpand |
                   VTree::kItemFlag_SelectOnCollapseExpand | VTree::kItemFlag_ExpandOnDoubleClick,
               true);
    // A negative number, so that the sign must survive storing. Only this item gets an icon
    // number; the second has none and therefore writes no "IconID" key.
    a->SetPictureIcon(int32_t(-3));
    VTreeItem* b = tree->NewChild(VString("second"), 0, nullptr);
    b->fReference = -2;
    b->SetFlag(VTree::kItemFlag_FontStyleDefined | VTree::kItemFlag_Editable | VTree::kItemFlag_ExclusiveExpandable |
                   VTree::kItemFlag_CollapseExpandOnFullItem,
               true);
    b->SetFlag(VTree::kItemFlag_Selectable, false);
    // The first item is collapsed by default, this one and the leaf are not. The test of the first
    // list view relies on this mix: it shows the first expanded and the second collapsed, the
    // reverse of their defaults.
    b->SetCollapsedByDefault(false);
    VRefPtr<VTree> sub(new VTree, false);
    VTreeItem* leaf = sub->NewChild(VString("leaf"), 0, nullptr);
    leaf->fReference = 99;
    leaf->SetCollapsedByDefault(false);
    // GetItems() counts from 0, so this is the item "second", which the bag later gives as
    // GetNth(2).
    EXPECT_TRUE(tree->GetItems()[1].SetChildren(sub.Get()));
    // Named values decide which road a record takes: with them it goes through the bag, without
    // them it is written and read directly. Callers ask for both forms to cover both roads.
    if (inWithNamedValues) {
        (void)tree->GetOrCreateListCustomData()->SetString(VValueBag::StKey("name"), VString("Colours"));
        (void)tree->GetItems()[0].GetOrCreateCustomData()->SetLong(VValueBag::StKey("X"), 4);
    }
    return tree;
}

// Compares two lists item by item and goes down into sublists. The ASSERT on the counts keeps the
// index inside both lists; it leaves only the current call, so an outer level still compares its
// remaining items.
void FormExpectSameLists(const VTree& inRead, const VTree& inWritten)
{
    ASSERT_EQ(inRead.GetChildCount(), inWritten.GetChildCount());
    for (size_t i = 0; i < inRead.GetChildCount(); ++i) {
        const VTreeItem& r = inRead.GetItems()[i];
        const VTreeItem& w = inWritten.GetItems()[i];
        EXPECT_EQ(r.fText, w.fText);
        EXPECT_EQ(r.fReference, w.fReference);
        EXPECT_EQ(r.fFontName, w.fFontName);
        EXPECT_EQ(r.fFontSize, w.fFontSize);
        EXPECT_EQ(r.fFontStyle, w.fFontStyle);
        // Bits 11 and 12 are not stored: the reader sets 12 and keeps 11.
        EXPECT_EQ(r.GetFlags() & 0x7FF, w.GetFlags() & 0x7FF) << i;
        // Looked at in the read list alone, since this flag lies outside the mask 0x7FF (bits 0 to
        // 10) and the reader sets it whatever the written item had.
        EXPECT_TRUE(r.GetFlag(VTree::kItemFlag_ExpandOnDoubleClick));
        EXPECT_EQ(r.fPictureIcon, w.fPictureIcon);
        // Empty named values count as none, so a bag made but never filled equals no bag. Only
        // their presence is compared here; the values are left to the callers.
        EXPECT_EQ(r.GetCustomData() != nullptr && !r.GetCustomData()->IsEmpty(),
                  w.GetCustomData() != nullptr && !w.GetCustomData()->IsEmpty());
        EXPECT_EQ(r.HasChildren(), w.HasChildren());
        // A sublist on one side only has just been reported above. Going down needs both, as
        // GetChildren() may be null on the other.
        if (r.HasChildren() && w.HasChildren())
            FormExpectSameLists(*r.GetChildren(), *w.GetChildren());
    }
}

// A display that answers the collapsed state of the items it shows.
class FormFakeListView : public IDisplayLink {
public:
    // The kind is a field so that one test can let the same display pass first for a list view,
    // then for a pop-up menu.
    DisplayLinkKind GetDisplayLinkKind() const override { return fKind; }
    bool GetDisplayLinkItemCollapsed(const void* inItem, bool& outCollapsed) const override
    {
        // Items are told apart by address: the one in fCollapsed is collapsed and any other is
        // expanded, the leaves of sublists included. Returning true says the state is known, so
        // "expanded" is an answer too and not a missing one.
        outCollapsed = inItem == fCollapsed;
        return true;
    }
    DisplayLinkKind fKind = kDisplayLink_TreeView;
    const void* fCollapsed = nullptr;
};

}   // namespace

TEST(TreeBagForm, AnEmptyListWritesItsThreeValuesAndReadsThemAsSet)
{
    VRefPtr<VTree> empty(new VTree, false);
    VValueBag bag;
    empty->SaveToBag_v11(bag);
    EXPECT_EQ(FormAttributeNames(bag),
              (std::vector<std::string>{"ListLineHeight", "EditableByUser", "CustomDataLong"}));
    // Each variable starts with a value other than the one expected (0 against 18, -1 against 0,
    // true against false), so a getter that leaves its output alone cannot pass.
    int32_t height = 0, number = -1;
    bool editable = true;
    EXPECT_TRUE(bag.GetLong(K::ListLineHeight, height) && height == 18);
    EXPECT_TRUE(bag.GetBool(K::EditableByUser, editable) && !editable);
    EXPECT_TRUE(bag.GetLong(K::CustomDataLong, number) && number == 0);
    EXPECT_EQ(bag.GetElementNamesCount(), 0);

    VRefPtr<VTree> read = FormReadBag(bag);
    const VTree::Properties& p = read->GetProperties();
    // The written list never had these two set. Reading marks them as set because their keys are
    // present, while the properties without a key below stay unset.
    EXPECT_TRUE(p.fLineHeightSet && p.fLineHeight == 18);
    EXPECT_TRUE(p.fEditableSet && !p.fEditable);
    EXPECT_FALSE(p.fAppearanceSet || p.fIconSet || p.fMultipleSet);
}

TEST(TreeBagForm, ItemBagsHoldTheirKeysInOrder)
{
    VRefPtr<VTree> tree = FormFullList(true);
    VValueBag bag;
    tree->SaveToBag_v11(bag);
    EXPECT_EQ(FormElementNames(bag), (std::vector<std::string>{"CustomData", "TreeItem"}));
    const VBagArray* items = bag.GetElements(K::TreeItem);
    ASSERT_TRUE(items != nullptr && items->GetCount() == 2);
    // The eight flag keys are written for both items, false ones included. ExpandOnDoubleClick has
    // no key among them, which fits the reader setting that flag by itself.
    const std::vector<std::string> flags{
        "IsSelectable",          "IsEditable",           "IsCollapsedByDefault",       "IsFakeParenthood",
        "IsExclusiveExpandable", "IsHideCollapseExpand", "IsCollapseExpandOnFullItem", "IsSelectOnCollapseExpand"};
    std::vector<std::string> first{"String",          "FontName",         "FontSize", "FontStyle",  "FontDefined",
                                   "FontSizeDefined", "FontStyleDefined", "IconID",   "TreeItemRef"};
    first.insert(first.end(), flags.begin(), flags.end());
    EXPECT_EQ(FormAttributeNames(*items->GetNth(1)), first);
    EXPECT_EQ(FormElementNames(*items->GetNth(1)), (std::vector<std::string>{"CustomData"}));
    // No icon number: no icon key; a sublist with items: a "Tree" element.
    std::vector<std::string> second(first);
    // Index 7 counted from 0 is "IconID": String 0, FontName 1, FontSize 2, FontStyle 3,
    // FontDefined 4, FontSizeDefined 5, FontStyleDefined 6. A key added before it in the list
    // above moves this number.
    second.erase(second.begin() + 7);
    EXPECT_EQ(FormAttributeNames(*items->GetNth(2)), second);
    EXPECT_EQ(FormElementNames(*items->GetNth(2)), (std::vector<std::string>{"Tree"}));

    // An empty sublist writes no "Tree".
    VRefPtr<VTree> empty(new VTree, false);
    // Replaces the sublist that held the leaf. The item has no named values either, so its bag
    // must end up with no element at all.
    EXPECT_TRUE(tree->GetItems()[1].SetChildren(empty.Get()));
    VValueBag again;
    tree->SaveToBag_v11(again);
    EXPECT_EQ(again.GetElements(K::TreeItem)->GetNth(2)->GetElementNamesCount(), 0);
}

// Every stored attribute comes back, through the bag and through a list
// record's bytes (the direct road without named values, the bag's with).
TEST(TreeBagForm, EveryStoredAttributeRoundTrips)
{
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "with named values" : "without named values");
        VRefPtr<VTree> written = FormFullList(named);
        VValueBag bag;
        written->SaveToBag_v11(bag);
        VRefPtr<VTree> viaBag = FormReadBag(bag);
        FormExpectSameLists(*viaBag, *written);
        // Writing the read list again must give the first bag's bytes, so a save after a load
        // changes nothing.
        EXPECT_EQ(FormListBytes(*viaBag), FormBagBytes(bag));

        std::vector<uint8_t> record;
        ASSERT_TRUE(AppendTreeRecord(*written, record));
        size_t pos = 0;
        bool recognized = false;
        // pos goes in as the start of the record and comes out as the place after it, which is
        // compared with the record's size below.
        VRefPtr<VTree> viaBytes(ReadTreeRecord(record.data(), record.size(), pos, nullptr, recognized), false);
        ASSERT_TRUE(viaBytes);
        EXPECT_EQ(pos, record.size());
        FormExpectSameLists(*viaBytes, *written);
        // The record's bytes, whichever road they took, must lead to the same stored form as the
        // bag.
        EXPECT_EQ(FormListBytes(*viaBytes), FormBagBytes(bag));
        int32_t number = 0;
        EXPECT_TRUE(viaBytes->GetCustomData(number) && number == 7);
        EXPECT_EQ(viaBytes->GetProperties().fLineHeight, 24);
        EXPECT_TRUE(viaBytes->GetProperties().fEditable);
        VString name;
        // Compared with named rather than with true: without named values the list's custom data
        // may be null, and the && then stops before the lookup.
        EXPECT_EQ(viaBytes->GetListCustomData() != nullptr &&
                      viaBytes->GetListCustomData()->GetString(VValueBag::StKey("name"), name),
                  named);
        // The first item's "X" was set to 4 only in the named form; an item without it answers 0.
        EXPECT_EQ(VTreeCustomData::GetCustomDataX(viaBytes->GetChildAt(0)), named ? 4 : 0);
    }
}

TEST(TreeBagForm, ItemKeysReadByTheirRules)
{
    struct Case {
        const char* fName;
        void (*fFill)(VValueBag&);
        void (*fCheck)(const VTreeItem&);
    };
    // Each case fills the bag of a single item and checks the item read from it. The lambdas
    // capture nothing, which is what lets them be stored as plain function pointers.
    const Case cases[] = {
        {"no flag keys: not selectable, not collapsed, not editable, expands on double click", [](VValueBag&) {},
         [](const VTreeItem& inItem) {
             // Bit 11 is the new item's own.
             EXPECT_EQ(inItem.GetFlags() & ~VTree::kItemFlag_Bit11, VTree::kItemFlag_ExpandOnDoubleClick);
             EXPECT_TRUE(inItem.fText.IsEmpty());
         }},
        {"a view's collapsed state overrides the default",
         [](VValueBag& ioBag) {
             (void)ioBag.SetBool(K::IsCollapsedByDefault, true);
             (void)ioBag.SetBool(K::IsCollapsed, false);
         },
         [](const VTreeItem& inItem) { EXPECT_FALSE(inItem.IsCollapsedByDefault()); }},
        {"collapsed by a view", [](VValueBag& ioBag) { (void)ioBag.SetBool(K::IsCollapsed, true); },
         [](const VTreeItem& inItem) { EXPECT_TRUE(inItem.IsCollapsedByDefault()); }},
        {"no font name and legacy font 0: no name, font not defined",
         [](VValueBag& ioBag) {
             (void)ioBag.SetLong(K::Font, 0);
             (void)ioBag.SetBool(K::FontDefined, true);
         },
         [](const VTreeItem& inItem) {
             EXPECT_TRUE(inItem.fFontName.IsEmpty());
             // The bag says FontDefined is true, yet the flag must come out false: a font counts
             // as defined only when there is a name for it.
             EXPECT_FALSE(inItem.GetFlag(VTree::kItemFlag_FontDefined));
         }},
        {"no font name: the legacy font number's name",
         [](VValueBag& ioBag) {
             (void)ioBag.SetLong(K::Font, 3);
             (void)ioBag.SetBool(K::FontDefined, true);
         },
         [](const VTreeItem& inItem) {
             VString expected;
             VOldFontUtils::GetQuickDrawFontName(3, 0, 0, expected);
             // Without this check an empty expected name would equal an empty read one, and the
             // comparison below would prove nothing. The name is asked of the same function
             // instead of being written out here.
             EXPECT_FALSE(expected.IsEmpty());
             EXPECT_EQ(inItem.fFontName, expected);
             EXPECT_TRUE(inItem.GetFlag(VTree::kItemFlag_FontDefined));
         }},
        {"a stored font name wins over the legacy number",
         [](VValueBag& ioBag) {
             (void)ioBag.SetString(K::FontName, VString("Own"));
             (void)ioBag.SetLong(K::Font, 3);
         },
         [](const VTreeItem& inItem) { EXPECT_EQ(inItem.fFontName, VString("Own")); }},
        {"an icon URL without a picture source: no icon at all",
         [](VValueBag& ioBag) {
             (void)ioBag.SetString(K::IconURL, VString("Images/a.png"));
             (void)ioBag.SetLong(K::IconID, 12);
         },
         [](const VTreeItem& inItem) {
             // The icon number 12 is in the bag too. It is passed over because the path is
             // present, even though the path leads to no picture.
             EXPECT_EQ(inItem.fPictureIcon, 0);
             EXPECT_EQ(inItem.GetIconPicture(), nullptr);
         }},
        {"an item whose children are another menu's: the stored sublist is not read",
         [](VValueBag& ioBag) {
             VRefPtr<VValueBag> data(new VValueBag, false);
             (void)data->SetLong(VValueBag::StKey("DistantChildrenID"), 32001);
             (void)ioBag.AddElement(K::CustomData, data.Get());
             // The item really holds a sublist with one item, so null children afterwards show
             // that it was skipped and not that it was absent.
             VRefPtr<VValueBag> sub(new VValueBag, false);
             VRefPtr<VValueBag> leaf(new VValueBag, false);
             (void)sub->AddElement(K::TreeItem, leaf.Get());
             (void)ioBag.AddElement(K::Tree, sub.Get());
         },
         [](const VTreeItem& inItem) { EXPECT_EQ(inItem.GetChildren(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VValueBag list;
        VRefPtr<VValueBag> item(new VValueBag, false);
        c.fFill(*item);
        (void)list.AddElement(K::TreeItem, item.Get());
        // Expects a complete reading in each case: an icon that cannot be found or a sublist
        // passed over does not make the list damaged.
        VRefPtr<VTree> read = FormReadBag(list);
        ASSERT_EQ(read->GetChildCount(), 1u);
        c.fCheck(*read->GetChildAt(0));
    }
}

// A picture made from a path is stored by its path and read back from it.
TEST(TreeBagForm, AnIconPictureIsStoredByItsPath)
{
    // The sources are shared by all lists, so a copy is kept and put back at the end. Otherwise
    // the stand-alone picture source would stay in place for later tests, among them the case that
    // expects a path to give no icon.
    VTree::IconSources& sources = VTree::GetIconSources();
    const VTree::IconSources saved = sources;
    sources.fPictureOfPath = [](const VString& inPath, V8ZDatabase*) -> std::shared_ptr<const VPicture> {
        return inPath == VString("Images/a.png") ? std::make_shared<const VPicture>() : nullptr;
    };
    VRefPtr<VTree> tree(new VTree, false);
    tree->NewChild(VString("a"), 0, nullptr)
        ->SetPictureIcon(std::make_shared<const VPicture>(), VString("Images/a.png"));
    VValueBag bag;
    tree->SaveToBag_v11(bag);
    const VValueBag* item = bag.GetElements(K::TreeItem)->GetNth(1);
    VString url;
    EXPECT_TRUE(item->GetString(K::IconURL, url) && url == VString("Images/a.png"));
    // The path takes the place of the number: an item with a picture of its own writes "IconURL"
    // and no "IconID".
    EXPECT_FALSE(item->AttributeExists(K::IconID));
    VRefPtr<VTree> read = FormReadBag(bag);
    EXPECT_EQ(read->GetChildAt(0)->fPictureIcon, 0);
    EXPECT_NE(read->GetChildAt(0)->GetIconPicture(), nullptr);
    EXPECT_EQ(read->GetChildAt(0)->GetIconReference(), VString("Images/a.png"));
    EXPECT_EQ(FormListBytes(*read), FormBagBytes(bag));
    sources = saved;
}

// The bag of lists stored before these keys: its properties, items,
// named values and sublists.
TEST(TreeBagForm, AnOlderFormBagStillReads)
{
    VValueBag bag;
    (void)bag.SetLong(VValueBag::StKey("lineHeight"), 20);
    (void)bag.SetBool(VValueBag::StKey("multipleSelection"), true);
    VRefPtr<VValueBag> first(new VValueBag, false);
    (void)first->SetString(VValueBag::StKey("text"), VString("red"));
    (void)first->SetLong(VValueBag::StKey("ref"), 5);
    (void)first->SetLong(VValueBag::StKey("style"), 2);
    (void)first->SetBool(VValueBag::StKey("editable"), true);
    VRefPtr<VValueBag> data(new VValueBag, false);
    (void)data->SetLong(VValueBag::StKey("X"), 5);
    (void)first->AddElement(VValueBag::StKey("data"), data.Get());
    VRefPtr<VValueBag> children(new VValueBag, false);
    VRefPtr<VValueBag> child(new VValueBag, false);
    (void)child->SetString(VValueBag::StKey("text"), VString("dark red"));
    (void)child->SetBool(VValueBag::StKey("collapsed"), true);
    (void)children->AddElement(VValueBag::StKey("item"), child.Get());
    (void)first->AddElement(VValueBag::StKey("children"), children.Get());
    (void)bag.AddElement(VValueBag::StKey("item"), first.Get());

    // Through the bytes of a record too: the direct reader leaves it to the bag.
    std::vector<uint8_t> record{'T', 'R', 'E', 'E', 0, 0, 0, 1, 0, 0, 0, 0};
    const std::vector<uint8_t> payload = FormBagBytes(bag);
    // The payload's length stands in bytes 8 to 11 of the record, highest byte first. Only the
    // lower two are filled, so a payload of 300 bytes would give 1 and 44; the bag here has to
    // stay under 65536 bytes.
    record[11] = uint8_t(payload.size());
    record[10] = uint8_t(payload.size() >> 8);
    record.insert(record.end(), payload.begin(), payload.end());
    size_t pos = 0;
    bool recognized = false;
    VRefPtr<VTree> fromBytes(ReadTreeRecord(record.data(), record.size(), pos, nullptr, recognized), false);
    VRefPtr<VTree> fromBag = FormReadBag(bag);
    // Both roads must give the same list, so the same checks run on each. The null check comes
    // first because a record that is refused gives no list.
    for (VTree* read : {fromBag.Get(), fromBytes.Get()}) {
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->GetProperties().fLineHeightSet && read->GetProperties().fLineHeight == 20);
        EXPECT_TRUE(read->GetProperties().fMultipleSet && read->GetProperties().fMultipleSelection);
        ASSERT_EQ(read->GetChildCount(), 1u);
        const VTreeItem& red = *read->GetChildAt(0);
        EXPECT_EQ(red.fText, VString("red"));
        EXPECT_EQ(red.fReference, 5);
        EXPECT_EQ(red.fFontStyle, 2);
        EXPECT_TRUE(red.fEditable);
        EXPECT_EQ(VTreeCustomData::GetCustomDataX(&red), 5);
        ASSERT_TRUE(red.HasChildren());
        EXPECT_EQ(red.GetChildren()->GetChildAt(0)->fText, VString("dark red"));
        EXPECT_TRUE(red.GetChildren()->GetChildAt(0)->IsCollapsedByDefault());
    }
    EXPECT_EQ(pos, record.size());
}

// A record is written with the collapsed states its list's first display
// shows, when that display is a list view.
TEST(TreeBagForm, TheFirstListViewGivesTheCollapsedStates)
{
    // The same display and the same states are used twice. As a list view its states are stored;
    // as a pop-up menu it is ignored and the items' own defaults are stored.
    for (DisplayLinkKind kind : {kDisplayLink_TreeView, kDisplayLink_PopUpMenu}) {
        VRefPtr<VTree> tree = FormFullList(false);
        FormFakeListView view;
        view.fKind = kind;
        view.fCollapsed = tree->GetChildAt(1);
        view.SetTreeSource(tree.Get());
        std::vector<uint8_t> record;
        ASSERT_TRUE(AppendTreeRecord(*tree, record));
        size_t pos = 0;
        bool recognized = false;
        VRefPtr<VTree> read(ReadTreeRecord(record.data(), record.size(), pos, nullptr, recognized), false);
        ASSERT_TRUE(read);
        const bool isView = kind == kDisplayLink_TreeView;
        // First item, collapsed by default: with the list view it reads back expanded, with the
        // pop-up menu still collapsed. The second item, next line, goes the other way.
        EXPECT_EQ(read->GetChildAt(0)->IsCollapsedByDefault(), !isView) << "collapsed by default, shown expanded";
        EXPECT_EQ(read->GetChildAt(1)->IsCollapsedByDefault(), isView);
        EXPECT_FALSE(read->GetChildAt(1)->GetChildren()->GetChildAt(0)->IsCollapsedByDefault());

        VValueBag bag;
        // Here the view is handed over directly. The key "IsCollapsed" is written for the first
        // item although the view shows it expanded, so its presence depends on the kind of display
        // and not on the state.
        tree->SaveToBag_v11(bag, &view);
        EXPECT_EQ(bag.GetElements(K::TreeItem)->GetNth(1)->AttributeExists(K::IsCollapsed), isView);
        view.SetTreeSource(nullptr);
    }
}

// Lists nested deeper than 256 levels: the levels above are kept and the
// reading says the list is damaged.
TEST(TreeBagForm, NestingDeeperThan256LevelsIsRefused)
{
    VRefPtr<VValueBag> root(new VValueBag, false);
    VValueBag* list = root.Get();
    for (int level = 0; level < 300; ++level) {
        VRefPtr<VValueBag> item(new VValueBag, false);
        (void)item->SetString(K::String, VString(std::to_string(level).c_str()));
        (void)list->AddElement(K::TreeItem, item.Get());
        VRefPtr<VValueBag> sub(new VValueBag, false);
        (void)item->AddElement(K::Tree, sub.Get());
        // The next level is filled only after its bag was added to the parent. That works because
        // the parent holds this same bag and keeps it alive once sub goes out of scope; list
        // itself owns nothing.
        list = sub.Get();
    }
    // 300 levels are offered, so the reading must answer false, but the list is still returned for
    // the count below.
    VRefPtr<VTree> read = FormReadBag(*root, false);
    int levels = 0;
    // Goes down one list at a time and stops at null children or at a list without exactly one
    // item, so it counts only levels whose item was kept.
    for (const VTree* at = read.Get(); at != nullptr && at->GetChildCount() == 1; at = at->GetChildAt(0)->GetChildren())
        ++levels;
    EXPECT_EQ(levels, 256);

    // 256 levels read completely.
    VRefPtr<VValueBag> fits(new VValueBag, false);
    list = fits.Get();
    for (int level = 0; level < 256; ++level) {
        VRefPtr<VValueBag> item(new VValueBag, false);
        (void)list->AddElement(K::TreeItem, item.Get());
        // The last item gets no "Tree", so there are exactly 256 lists, the deepest that is still
        // read completely. One more would make a 257th.
        if (level + 1 < 256) {
            VRefPtr<VValueBag> sub(new VValueBag, false);
            (void)item->AddElement(K::Tree, sub.Get());
            list = sub.Get();
        }
    }
    (void)FormReadBag(*fits, true);
}

// Cut records never read past their bytes: a whole record gives the list
// and the position after it; a cut one none, or the position within.
TEST(TreeBagForm, RecordsAreNotReadPastTheirBytes)
{
    std::vector<uint8_t> two;
    ASSERT_TRUE(AppendTreeRecord(*FormFullList(false), two));
    // The end of the first record is noted before the second is appended behind it. The second has
    // named values, so the buffer holds one record of each road.
    const size_t first = two.size();
    ASSERT_TRUE(AppendTreeRecord(*FormFullList(true), two));
    size_t pos = 0;
    bool recognized = false;
    VRefPtr<VTree> a(ReadTreeRecord(two.data(), two.size(), pos, nullptr, recognized), false);
    // Reading must stop at the first record's end although more bytes follow; the next call goes
    // on from the same pos.
    EXPECT_TRUE(a && pos == first);
    VRefPtr<VTree> b(ReadTreeRecord(two.data(), two.size(), pos, nullptr, recognized), false);
    EXPECT_TRUE(b && pos == two.size());
    EXPECT_TRUE(b->GetListCustomData() != nullptr);

    // Cuts the first record at each length from 0 to one byte short of the whole, so a cut falls
    // in the header as well as within each value.
    for (size_t cut = 0; cut < first; ++cut) {
        // The cut copy lives on the heap alone, so a read past it is seen by the sanitizers.
        std::unique_ptr<uint8_t[]> part(new uint8_t[cut + 1]);
        std::copy(two.begin(), two.begin() + long(cut), part.get());
        size_t at = 0;
        VRefPtr<VTree> read(ReadTreeRecord(part.get(), cut, at, nullptr, recognized), false);
        EXPECT_FALSE(read) << "cut at " << cut;
        // A refused record may have moved the position forward, but not beyond the bytes it was
        // given.
        EXPECT_LE(at, cut);
    }
}
