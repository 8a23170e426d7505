// Column value lists: lists by number, reference and callback and how one
// form clears the others, the drop-down's order of precedence, n-th
// values, units, real normalisation, default values into an array, and
// the value bag.
#include <gtest/gtest.h>

#include <map>

#include "../support/RecordingController.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridListDataProvider.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "values/NumberFormat8Z.h"

using namespace gridtest;
using ovak::VRefPtr;
using ovak::VString;
using ovak::VTree;
using Values = VGridListDataProvider::Values;

namespace {

VRefPtr<VTree> Tree(std::initializer_list<const char*> inItems)
{
    VRefPtr<VTree> tree(new VTree(), false);
    for (const char* item : inItems)
        tree->NewChild(VString(item), 0, nullptr);
    return tree;
}

// A list box whose database has numbered choice lists; string resources
// ":r" read as "resolved".
class Lists : public ArrayController {
public:
    int32_t RetainVTreeByID(int32_t inID, ovak::VTree*& outTree) const override
    {
        ++fLoads;
        auto it = fLists.find(inID);
        if (it == fLists.end())
            return 2;
        outTree = new VTree();
        for (const auto& item : it->second->GetItems())
            outTree->NewChild(item.GetText(), 0, nullptr);
        return 0;
    }
    int32_t ResolveStringResource(const VString& inText, VString& outText) const override
    {
        if (inText.ToStdString() != ":r")
            return 2;
        outText = VString("resolved");
        return 0;
    }
    std::map<int32_t, VRefPtr<VTree>> fLists;
    mutable int fLoads = 0;
};

std::string Join(const Values* inValues)
{
    if (inValues == nullptr)
        return "(none)";
    std::string out;
    for (const VString& v : *inValues)
        out += (out.empty() ? "" : ",") + v.ToStdString();
    return out;
}

std::string DropDown(const VGridListDataProvider& inProvider, VGridView* inView, int32_t inRow,
                     int32_t inType = kLBValue_Text)
{
    Values* values = nullptr;
    bool handedOver = false;
    inProvider.GetDropDownValues(inView, VGridFormat(), inType, inRow, values, handedOver);
    std::string text = Join(values);
    if (values != nullptr) {
        EXPECT_TRUE(handedOver);
    }
    delete values;
    return text;
}

// Callbacks: one that gives its vector away, one that keeps it.
Values gKept{VString("k1"), VString("k2")};
void Giving(int32_t inRow, Values*& ioValues, bool& ioOwned)
{
    ioValues = new Values{VString("row" + std::to_string(inRow))};
    ioOwned = true;
}
void Keeping(int32_t, Values*& ioValues, bool& ioOwned)
{
    ioValues = &gKept;
    ioOwned = false;
}

}   // namespace

TEST(GridListDataProvider, OneFormOfAListClearsTheOthers)
{
    Lists controller;
    controller.fLists[7] = Tree({"a", "b"});
    VGridView view(&controller, nullptr);
    VGridListDataProvider provider;
    EXPECT_FALSE(provider.HasValues());

    provider.SetChoiceListID(&view, 7);
    EXPECT_EQ(provider.GetChoiceListID(), 7);
    EXPECT_NE(provider.GetChoiceListRef(), 0);
    EXPECT_TRUE(provider.HasChoiceList());
    provider.SetChoiceListID(&view, 7);   // the same number loads nothing again
    EXPECT_EQ(controller.fLoads, 1);
    EXPECT_EQ(DropDown(provider, &view, 1), "a,b");

    provider.SetChoiceListCallback(&view, Giving);
    EXPECT_EQ(provider.GetChoiceListID(), -1);
    EXPECT_EQ(provider.GetChoiceListRef(), 0);
    EXPECT_EQ(DropDown(provider, &view, 3), "row3");

    provider.SetChoiceListRef(&view, 0);   // clears completely
    EXPECT_FALSE(provider.HasChoiceList());
    EXPECT_EQ(DropDown(provider, &view, 3), "(none)");

    // A number that names no list keeps the number, not the list.
    provider.SetChoiceListID(&view, 9);
    EXPECT_EQ(provider.GetChoiceListID(), 9);
    EXPECT_EQ(provider.GetChoiceListRef(), 0);
    EXPECT_FALSE(provider.HasChoiceList());

    // By reference: a live list of the registry; an unknown reference none.
    VRefPtr<VTree> live = Tree({":r", "x"});
    provider.SetRequiredListRef(&view, live->GetTreeRef());
    EXPECT_TRUE(provider.HasRequiredList());
    EXPECT_EQ(DropDown(provider, &view, 1), "resolved,x");
    VString nth;
    EXPECT_TRUE(provider.GetDropDownNthValue(1, nth, &view, 1));
    EXPECT_EQ(nth.ToStdString(), ":r");   // the raw text
    EXPECT_FALSE(provider.GetDropDownNthValue(0, nth, &view, 1));
    EXPECT_FALSE(provider.GetDropDownNthValue(3, nth, &view, 1));
    provider.SetRequiredListRef(&view, live->GetTreeRef() + 5000);
    EXPECT_EQ(provider.GetRequiredListRef(), 0);
}

TEST(GridListDataProvider, DropDownPrecedenceAndDefaults)
{
    Lists controller;
    controller.fLists[1] = Tree({"choice"});
    controller.fLists[2] = Tree({"required"});
    VGridView view(&controller, nullptr);

    VGridListDataProvider both;
    both.SetChoiceListID(&view, 1);
    both.SetRequiredListID(&view, 2);
    EXPECT_EQ(DropDown(both, &view, 1), "required");

    // Units defaults: no drop-down, no choice list, but values.
    VGridListDataProvider units;
    units.AddDefaultValue(VString("cm"));
    units.AddDefaultValue(VString("in"));
    units.SetDefaultValuesUsage(VGridListDataProvider::kUsage_UnitsList);
    EXPECT_EQ(DropDown(units, &view, 1), "(none)");
    EXPECT_FALSE(units.HasChoiceList());
    EXPECT_TRUE(units.HasUnitsList());
    EXPECT_TRUE(units.HasValues());
    Values* values = nullptr;
    bool handedOver = false;
    units.GetUnitValues(&view, VGridFormat(), values, handedOver);
    EXPECT_EQ(Join(values), "cm,in");
    EXPECT_TRUE(handedOver);
    delete values;
    units.ClearDefaultValues();
    EXPECT_EQ(units.GetDefaultValuesUsage(), VGridListDataProvider::kUsage_ChoiceList);

    // A required callback gives row 0 the default values, whatever their usage.
    VGridListDataProvider callback;
    callback.SetRequiredListCallback(&view, Keeping);
    callback.AddDefaultValue(VString("d"));
    callback.SetDefaultValuesUsage(VGridListDataProvider::kUsage_UnitsList);
    EXPECT_EQ(DropDown(callback, &view, 0), "d");
    EXPECT_EQ(DropDown(callback, &view, 2), "k1,k2");   // a copy: the callback keeps its own
    EXPECT_EQ(gKept.size(), 2u);
    VString nth;
    EXPECT_TRUE(callback.GetDropDownNthValue(2, nth, &view, 4));
    EXPECT_EQ(nth.ToStdString(), "k2");
    EXPECT_TRUE(callback.GetDropDownNthValue(1, nth, &view, 0));
    EXPECT_EQ(nth.ToStdString(), "d");
    EXPECT_FALSE(callback.GetDropDownNthValue(0, nth, &view, 4));

    // Reals are shown in the application's real format.
    VGridListDataProvider reals;
    reals.AddDefaultValue(VString("1.50"));
    ovak::VString expected;
    strreel(nullptr, 1.5, expected, false);
    EXPECT_EQ(DropDown(reals, &view, 1, kLBValue_Real), expected.ToStdString());
    EXPECT_EQ(DropDown(reals, &view, 1, kLBValue_Text), "1.50");
}

TEST(GridListDataProvider, DefaultValuesIntoTheArray)
{
    struct Case {
        bool typed;   // the array is already a long integer array
        std::vector<const char*> defaults;
        int32_t count;
    };
    for (const Case& c : {Case{false, {}, 0}, Case{false, {"x", "y"}, 2}, Case{true, {}, 3}, Case{true, {"z"}, 1}}) {
        SCOPED_TRACE(c.defaults.size());
        ArrayStore store;
        VDataSource* source = c.typed ? store.NewLongArray({4, 5, 6}) : store.NewSource();
        if (c.typed) {
            VDataSource_array array(source);
            array.SetCurrentIndex(3);
            ASSERT_EQ(array.Flush(), kDS_OK);
        }
        VGridListDataProvider provider;
        for (const char* d : c.defaults)
            provider.AddDefaultValue(VString(d));
        provider.SetupDefaultValues(source);
        provider.SetupDefaultValues(nullptr);   // nothing without a source
        VDataSource_array array(source);
        EXPECT_EQ(array.GetCount(), c.count);
        int16_t length = 0;
        EXPECT_EQ(source->GetValueKind(length), c.typed && c.defaults.empty() ? CV_LongArray : CV_StrUnicodeArray);
        if (!c.defaults.empty()) {
            VString first;
            EXPECT_EQ(array.GetString(1, first), kDS_OK);
            EXPECT_EQ(first.ToStdString(), c.defaults[0]);
            // Element 3 was current; past the new size it becomes 1.
            EXPECT_EQ(array.GetCurrentIndex(), c.typed ? 1 : 0);
        }
        source->Release();
    }
}

TEST(GridListDataProvider, ValueBag)
{
    Lists controller;
    controller.fLists[7] = Tree({"seven"});
    VGridView view(&controller, nullptr);

    VGridListDataProvider saved;
    saved.SetChoiceListID(&view, 7);
    saved.SetChoiceListSaveMode(kChoiceList_SaveReference);
    saved.SetChoiceListAutoInsert(true);
    saved.AddDefaultValue(VString("one"));
    saved.AddDefaultValue(VString("two"));
    ovak::VValueBag bag;
    VString kind;
    ASSERT_EQ(saved.SaveToBag(bag, kind), ovak::VE_OK);
    EXPECT_EQ(kind.ToStdString(), "list_data_provider");
    EXPECT_EQ(GridBagKeys::required_list.Get(&bag), -1);
    EXPECT_EQ(bag.GetAttribute(GridBagKeys::required_list.GetKey()), nullptr);   // the default is left out
    EXPECT_EQ(bag.GetAttribute(GridBagKeys::choice_list_ref), nullptr);          // references are not saved

    VGridListDataProvider loaded;
    loaded.AddDefaultValue(VString("zero"));
    ASSERT_EQ(loaded.LoadFromBag(bag), ovak::VE_OK);
    EXPECT_EQ(loaded.GetChoiceListID(), 7);
    EXPECT_EQ(loaded.GetChoiceListRef(), 0);   // until the lists are set up
    EXPECT_EQ(loaded.GetChoiceListSaveMode(), kChoiceList_SaveReference);
    EXPECT_TRUE(loaded.GetChoiceListAutoInsert());
    Values raw;
    loaded.GetRawValues(raw);
    EXPECT_EQ(Join(&raw), "zero,one,two");   // appended after the values present
    loaded.SetupLists(&view);
    EXPECT_NE(loaded.GetChoiceListRef(), 0);
    EXPECT_EQ(DropDown(loaded, &view, 1), "seven");

    ovak::VValueBag empty;
    VGridListDataProvider blank;
    ASSERT_EQ(blank.LoadFromBag(empty), ovak::VE_OK);
    EXPECT_EQ(blank.GetChoiceListID(), -1);
    EXPECT_EQ(blank.GetChoiceListSaveMode(), kChoiceList_SaveValue);

    // A reference in the bag is taken as it is (the form reader keeps the list).
    VRefPtr<VTree> kept = Tree({"kept"});
    ovak::VValueBag withRef;
    ASSERT_TRUE(withRef.SetLong8(GridBagKeys::choice_list_ref, kept->GetTreeRef()));
    VGridListDataProvider referenced;
    ASSERT_EQ(referenced.LoadFromBag(withRef), ovak::VE_OK);
    EXPECT_EQ(referenced.GetChoiceListRef(), kept->GetTreeRef());
    EXPECT_EQ(DropDown(referenced, &view, 1), "kept");

    // Duplicate copies the lists only.
    VGridListDataProvider copy;
    copy.Duplicate(loaded);
    EXPECT_EQ(copy.GetChoiceListRef(), loaded.GetChoiceListRef());
    EXPECT_EQ(copy.GetChoiceListSaveMode(), kChoiceList_SaveValue);
    raw.clear();
    copy.GetRawValues(raw);
    EXPECT_TRUE(raw.empty());
}
