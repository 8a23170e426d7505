// Grid variables: names and their range prefixes, the bag, the bindings
// the list box creates, and the array data's levels and row operations.
#include <gtest/gtest.h>

#include "../support/RecordingController.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridData.h"
#include "platform/core/VValueBag.h"

using namespace gridtest;
using ovak::VString;

namespace {

// Passes the length explicitly, so an empty text gives an empty string without relying on a
// terminator. The cast needs ovak::UniChar to be 16 bits wide, like char16_t.
VString U(const std::u16string& inText)
{
    return VString(reinterpret_cast<const ovak::UniChar*>(inText.data()), ovak::VIndex(inText.size()));
}

// An array list box that names the variables it was asked for.
class Naming : public ArrayController {
public:
    // Records the request, then hands the caller a new source from the inherited store, together
    // with the reference on it.
    VDataSource* CreateDataSourceVariable(uint8_t inRange, const VString& inName) override
    {
        fAskedRange = inRange;
        fAskedName = inName;
        return fArrays.NewSource();
    }
    // 99 is none of the ranges used here (0, 1 and 2), so finding it unchanged proves that the
    // controller was not asked.
    uint8_t fAskedRange = 99;
    VString fAskedName;
};

}  // namespace

TEST(GridVariable, NamesAndRanges)
{
    struct Case {
        std::u16string text;
        uint8_t range;
        std::u16string name;
    };
    // A prefix counts only when complete: "<x" lacks the ">" and stays whole in range 1, while
    // "<>" alone gives range 2 and an empty name. U+25CA selects range 2 just as "<>" does.
    for (const Case& c : {Case{u"<>\t", 2, u"\t"}, Case{u"<x", 1, u"<x"}, Case{u"$v", 0, u"v"}, Case{u"", 1, u""},
                          Case{u"\u25CAt", 2, u"t"}, Case{u"<>", 2, u""}, Case{u"plain", 1, u"plain"}}) {
        // Starts non-empty so that the cases expecting an empty name show that ParseName
        // overwrites its output.
        VString name("untouched");
        EXPECT_EQ(VGridVariable::ParseName(U(c.text), name), c.range);
        EXPECT_EQ(name.ToU16String(), c.name);
        VGridVariable parsed(U(c.text), VGridVariable::kRangeFromName);
        EXPECT_EQ(parsed.GetRange(), c.range);
        EXPECT_EQ(parsed.GetName().ToU16String(), c.name);
    }
    VGridVariable kept(VString("$v"), 1);   // a given range keeps the name whole
    EXPECT_EQ(kept.GetName().ToStdString(), "$v");
    EXPECT_EQ(VGridVariable().GetRange(), 1);
}

TEST(GridVariable, Bags)
{
    struct Case {
        std::u16string name;
        uint8_t range;
        std::u16string saved;
        uint8_t loadedRange;
    };
    // A local variable is saved without its "$" and comes back a process one.
    for (const Case& c : {Case{u"\t", 2, u"<>\t", 2}, Case{u"v", 0, u"v", 1}, Case{u"a", 1, u"a", 1}}) {
        // The explicit range stores the name as given. For the tab in range 2, saving puts "<>" in
        // front and loading strips it again, so the name returns unchanged.
        VGridVariable v(U(c.name), c.range);
        ovak::VValueBag bag;
        VString kind;
        ASSERT_EQ(v.SaveToBag(bag, kind), ovak::VE_OK);
        EXPECT_EQ(kind.ToStdString(), "variable");
        VString saved;
        EXPECT_TRUE(bag.GetString(GridBagKeys::name, saved));
        EXPECT_EQ(saved.ToU16String(), c.saved);
        VGridVariable loaded;
        ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
        EXPECT_EQ(loaded.GetRange(), c.loadedRange);
        EXPECT_EQ(loaded.GetName().ToU16String(), c.name);
    }
    // The lozenge is accepted on loading, although saving writes "<>" for the same range.
    ovak::VValueBag lozenge;
    ASSERT_TRUE(lozenge.SetString(GridBagKeys::name, U(u"\u25CA\t")));
    VGridVariable old;
    ASSERT_EQ(old.LoadFromBag(lozenge), ovak::VE_OK);
    EXPECT_EQ(old.GetRange(), 2);
    EXPECT_EQ(old.GetName().ToU16String(), u"\t");
    VGridVariable unchanged(VString("$x"), VGridVariable::kRangeFromName);
    ASSERT_EQ(unchanged.LoadFromBag(ovak::VValueBag()), ovak::VE_OK);   // no name: as it was
    EXPECT_EQ(unchanged.GetRange(), 0);
    EXPECT_EQ(unchanged.GetName().ToStdString(), "x");
}

TEST(GridVariable, Bindings)
{
    Naming grid;
    VGridVariable unnamed;
    EXPECT_FALSE(unnamed.DoCreateVariable(&grid));   // no name: nothing asked
    EXPECT_EQ(grid.fAskedRange, 99);
    VGridVariable named(VString("<>list"), VGridVariable::kRangeFromName);
    EXPECT_FALSE(named.DoCreateVariable(nullptr));
    EXPECT_FALSE(named.DoCreateDynamicVariable(&grid, 16, true));   // named: not a temporary one
    ASSERT_TRUE(named.DoCreateVariable(&grid));
    EXPECT_EQ(grid.fAskedRange, 2);
    EXPECT_EQ(grid.fAskedName.ToStdString(), "list");
    VDataSource* source = named.GetDataSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetRefCount(), 1);   // the reference handed over is the variable's
    // False here means that no new binding was made, not that the variable lacks a source.
    EXPECT_FALSE(named.DoCreateVariable(&grid));   // already bound: unchanged
    EXPECT_EQ(named.GetDataSource(), source);

    // The request that a named variable refused succeeds for one without a name, and the kind
    // reaches the controller unchanged.
    ASSERT_TRUE(unnamed.DoCreateDynamicVariable(&grid, 16, true));
    EXPECT_EQ(grid.fCreatedType, 16);

    named.SetStamp(7);
    named.SetTemporary(true);
    named.SetDataSource(source);   // the same source still resets both
    EXPECT_EQ(named.GetStamp(), 0u);
    EXPECT_FALSE(named.IsTemporary());
    named.SetStamp(3);
    named.SetSortStamp(4);
    // The count of 2 below is one reference for each variable, so setting the same source again
    // above did not leak one. The stamps 3 and 4 stay with the original, while the range is
    // copied.
    VGridVariable copy(named);
    EXPECT_EQ(copy.GetDataSource(), source);   // shared
    EXPECT_EQ(source->GetRefCount(), 2);
    EXPECT_EQ(copy.GetStamp(), 0u);
    EXPECT_EQ(copy.GetSortStamp(), 0u);
    EXPECT_EQ(copy.GetRange(), 2);
}

TEST(GridDataArray, LevelsAndRows)
{
    // Declared before the data, so it is destroyed after the levels that hold its sources.
    ArrayStore store;
    VDataSource* first = store.NewLongArray({1, 2, 3, 4});
    VDataSource* second = store.NewLongArray({10, 20});
    ovak::VRefPtr<VGridDataArray> data(VGridData::CreateGridDataArray(first), false);
    // The new variable starts with one reference, which is released once the data has taken its
    // own.
    auto* level = new VGridVariable(second);
    data->AddVariable(level);
    level->Release();
    data->AddVariable(nullptr);   // ignored
    EXPECT_EQ(data->GetSourceCount(), 1);   // not hierarchical: one source whatever it holds
    EXPECT_EQ(data->GetDataSource(5), first);
    data->SetHierarchical(true);
    EXPECT_EQ(data->GetSourceCount(), 2);
    EXPECT_EQ(data->GetDataSource(1), second);
    // In hierarchical mode -1 means the last level, while an index past the end gives null instead
    // of falling back to the first.
    EXPECT_EQ(data->GetVariable(-1)->GetDataSource(), second);
    EXPECT_EQ(data->GetVariable(2), nullptr);
    // True asks for the longest level and false for the shortest, here 4 and 2. With no source to
    // measure, the results are -1 and the largest int32_t.
    EXPECT_EQ(data->GetArraySize(true), 4);
    EXPECT_EQ(data->GetArraySize(false), 2);
    EXPECT_EQ(VGridDataArray().GetArraySize(true), -1);
    EXPECT_EQ(VGridDataArray().GetArraySize(false), 2147483647);

    // A source listed as done is changed once only, whoever shares it.
    std::vector<VDataSource*> done{second};
    // Only the first array grows, by two zeros ahead of row 1. It is then added to the list, which
    // makes two entries.
    EXPECT_TRUE(data->InsertRows(1, 2, &done));
    EXPECT_EQ(Longs(first), (std::vector<int32_t>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Longs(second), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(done.size(), 2u);
    // Without a list both levels change: the first loses the two zeros, the second loses 10 and 20
    // and ends up empty.
    EXPECT_TRUE(data->RemoveRows(1, 2, nullptr));
    EXPECT_EQ(Longs(first), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Longs(second), (std::vector<int32_t>{}));
    data->SetHierarchical(false);
    EXPECT_TRUE(data->MoveRow(4, 1, nullptr));
    EXPECT_EQ(Longs(first), (std::vector<int32_t>{4, 1, 2, 3}));
    // A destination one past the last row is valid: with four rows, 5 puts the value 4 back at the
    // end and restores the original order.
    EXPECT_TRUE(data->MoveRow(1, 5, nullptr));   // to the end
    EXPECT_EQ(Longs(first), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(data->MoveRow(9, 1, nullptr));
    EXPECT_EQ(Longs(first), (std::vector<int32_t>{1, 2, 3, 4}));

    int32_t v = 0;
    EXPECT_TRUE(data->GetRowLongValue(2, v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(data->GetRowLongValue(9, v));
    // A write past the end must not grow the array, hence the size check that follows.
    data->SetRowLongValue(9, 5);   // ignored
    EXPECT_EQ(Longs(first).size(), 4u);
    // These are the test's own references; the levels still hold theirs until the data goes out of
    // scope.
    first->Release();
    second->Release();
}
