// The pages of a form document and their entry orders: names read from the
// page's array, orders built from the z-order or from the objects' places,
// and pages inserted and deleted with what belongs to them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "platform/core/VJSONImporter.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// A page of buttons in z-order, each given as name, left and top; the
// document owns them.
struct PageListPage {
    // The path names no real form: the pages are built in memory, never loaded.
    VJSONLayoutDocument fDocument{nullptr, VFilePath(VString("/nowhere/F/form.8ZForm"))};
    // Plain pointers in the order given, so a test can name an object by index whatever an entry
    // order does to it; they hold only while fDocument lives.
    std::vector<TestButton*> fObjects;

    PageListPage(std::initializer_list<std::tuple<const char*, int, int>> inObjects)
    {
        for (const auto& [name, left, top] : inObjects) {
            const std::string json = std::string(R"({"type":"button","focusable":true,"left":)") +
                                     std::to_string(left) + R"(,"top":)" + std::to_string(top) +
                                     R"(,"width":20,"height":10})";
            TestButton* button = MakeButton(json, &fDocument, name);
            fDocument.AddObject(button);
            fObjects.push_back(button);
        }
    }
    // The backmost object, from which the entry orders walk the page; null for a page without
    // objects.
    VJsonLayoutObject* First() const { return fObjects.empty() ? nullptr : fObjects.front(); }
};

// Joins each name with the index kept in the object itself, so one text checks both the place in
// the list and the numbering. An object listed twice would show: its single index would stand at
// both places.
std::string PageListNames(const VJSONLayoutEntryOrder& inOrder)
{
    std::string names;
    for (const VJsonLayoutObject* object : inOrder.GetObjects())
        names += (names.empty() ? "" : ",") + object->GetName().ToStdString() + "#" +
                 std::to_string(object->GetEntryOrderIndex());
    return names;
}

VRefPtr<VJSONArray> PageListArray(const char* inJSON)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseString(VString(inJSON), value), VE_OK);
    // The pointer takes its own reference, because value gives up its hold on the array when the
    // function returns.
    return VRefPtr<VJSONArray>(value.GetArray());
}

TEST(LayoutPageList, AnEntryOrderReadsTheNamesOfItsPage)
{
    struct Case {
        const char* name;
        const char* names;
        const char* listed;
    };
    // The page holds b, a, b. In the first case the second "b" must find the third object: taking
    // the first again would give "b#3,a#2,b#3". Entries that are skipped use up no number, and
    // objects the array does not name stay out of the list.
    const Case cases[] = {
        {"a name given twice takes the next object of that name", R"(["b","a","b"])", "b#1,a#2,b#3"},
        {"names of nothing and texts that are no names are skipped", R"(["x","a",3,"","b"])", "a#1,b#2"},
        {"names compare as the toolbox does: case aside", R"(["A"])", "a#1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageListPage page{{"b", 0, 0}, {"a", 0, 0}, {"b", 0, 0}};
        VRefPtr<VJSONArray> names = PageListArray(c.names);
        VJSONLayoutEntryOrder order(page.First(), nullptr, names.Get());
        EXPECT_EQ(PageListNames(order), c.listed);
        EXPECT_TRUE(order.IsExplicit());
        EXPECT_FALSE(order.IsAutomatic());
        // Unchanged, it stores the names as read, missing ones too.
        VJSONValue stored(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
        order.SaveToJSON(stored);
        // The text is compared as written, so the names of a case must be spelled as the writer
        // puts them out, without spaces.
        EXPECT_EQ(Text(stored.GetObject()), std::string(R"({"entryOrder":)") + c.names + "}");
    }
    // Without an array the order stays implicit and stores nothing.
    PageListPage page{{"a", 0, 0}};
    VJSONLayoutEntryOrder implicit(page.First(), nullptr, nullptr);
    EXPECT_FALSE(implicit.IsExplicit());
    VJSONValue stored(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
    implicit.SaveToJSON(stored);
    EXPECT_EQ(Text(stored.GetObject()), "{}");
}

TEST(LayoutPageList, AutoReOrderOrdersByRowsThenLefts)
{
    struct Case {
        const char* name;
        // The list only refers to its elements, which live as long as the cases array; a Case
        // copied out of it would not carry them along.
        std::initializer_list<std::tuple<const char*, int, int>> objects;   // z-order
        const char* before;                                                 // "" for an empty list
        bool changed;
        const char* after;
    };
    // Tops 10 and 13 share a row, so left 20 comes before left 50; tops 10 and 15 do not, and the
    // smaller top wins. In the last case p and q form the first row and a, at top 100, the second,
    // which moves a behind q.
    const Case cases[] = {
        {"tops 3 apart are one row: the left decides", {{"p", 50, 10}, {"q", 20, 13}}, "", true, "q#1,p#2"},
        {"tops 5 apart are two rows", {{"p", 50, 10}, {"q", 20, 15}}, "", true, "p#1,q#2"},
        {"an order already so is unchanged", {{"q", 20, 13}, {"p", 50, 10}}, R"(["q","p"])", false, "q#1,p#2"},
        {"the sorted objects follow the first of them in the list",
         {{"a", 0, 100}, {"p", 50, 10}, {"q", 20, 13}},
         R"(["p","a","q"])",
         true,
         "q#1,p#2,a#3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageListPage page(c.objects);
        // A null array gives an order with no names, so AutoReOrder has to fill the list from the
        // page.
        VRefPtr<VJSONArray> names = *c.before != '\0' ? PageListArray(c.before) : VRefPtr<VJSONArray>();
        VJSONLayoutEntryOrder order(page.First(), nullptr, names.Get());
        // The result tells whether the list changed, not whether it is sorted: an order that was
        // already right gives false.
        EXPECT_EQ(order.AutoReOrder(page.First(), false), c.changed);
        EXPECT_EQ(PageListNames(order), c.after);
    }
}

TEST(LayoutPageList, EditingAnOrderRenumbersAndStoresIt)
{
    PageListPage page{{"a", 0, 0}, {"b", 10, 0}, {"c", 20, 0}};
    VJSONLayoutEntryOrder order;
    // The tops are all 0, so the lefts 0, 10 and 20 decide; filling the empty list counts as a
    // change.
    EXPECT_TRUE(order.AutoReOrder(page.First(), false));
    // Appended right after the automatic order: numbered after it.
    TestButton* d = MakeButton(R"({"type":"button","focusable":true})", &page.fDocument, "d");
    page.fDocument.AddObject(d);
    EXPECT_TRUE(order.AppendObject(d));
    // An object already listed is refused, and the list below shows it once.
    EXPECT_FALSE(order.AppendObject(d));
    EXPECT_EQ(PageListNames(order), "a#1,b#2,c#3,d#4");
    EXPECT_TRUE(order.RemoveObject(page.fObjects[1]));
    // Removal resets the index kept in the object to -1; the object itself stays on the page.
    EXPECT_EQ(page.fObjects[1]->GetEntryOrderIndex(), -1);
    // With a, c, d listed, a takes the place d had, the last one, and the objects between move up:
    // c, d, a.
    order.SetObjectPos(page.fObjects[0], d);
    EXPECT_EQ(PageListNames(order), "c#1,d#2,a#3");
    VJSONValue stored(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
    order.SaveToJSON(stored);
    EXPECT_EQ(Text(stored.GetObject()), R"({"entryOrder":["c","d","a"]})");
    // Checked after SaveToJSON: once the order is stored, no change is left pending.
    EXPECT_EQ(order.GetChanges(), 0);

    // Built from the z-order and left unchanged, a reset stores nothing.
    VJSONLayoutEntryOrder fromZ;
    // The page still has b, so it is listed again. The indices live in the objects, so this
    // renumbers what the other order had set: c goes from 1 to 3.
    fromZ.CreateFromZOrder(page.First());
    EXPECT_EQ(PageListNames(fromZ), "a#1,b#2,c#3,d#4");
    fromZ.Reset();
    VJSONValue none(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
    fromZ.SaveToJSON(none);
    EXPECT_EQ(Text(none.GetObject()), "{}");
}

TEST(LayoutPageList, PagesCarryTheirEntryOrdersAndGroupsWhenOthersGoOrCome)
{
    // Pages are numbered from 1 here; the list starts with two that have no objects.
    VJSONLayoutPageList pages(2);
    EXPECT_EQ(pages.GetCount(), 2);
    PageListPage two{{"x", 0, 0}};
    VRefPtr<VJSONArray> names = PageListArray(R"(["x"])");
    // The one object is both the first and the last of its page.
    pages.InitPage(2, two.fObjects[0], two.fObjects[0], names.Get());
    auto group = std::make_shared<VLayoutNamedSelection>(VString("G"));
    pages.GetNamedSelections(2).Add(group);

    // What was page 2 is now page 1, and its first object, entry order and groups must all have
    // moved with it.
    pages.DeletePage(1);
    EXPECT_EQ(pages.GetCount(), 1);
    EXPECT_EQ(pages.GetFirst(1), two.fObjects[0]);
    EXPECT_EQ(PageListNames(pages.GetEntryOrder(1)), "x#1");
    EXPECT_NE(pages.GetNamedSelections(1).Find(VString("G")), nullptr);

    // The reverse: page 1 moves up to 2, and the new page 1 starts with no objects and an empty
    // order.
    pages.InsertPage(1);
    EXPECT_EQ(pages.GetFirst(1), nullptr);
    EXPECT_EQ(pages.GetFirst(2), two.fObjects[0]);
    EXPECT_EQ(pages.GetEntryOrder(1).GetCount(), 0);
    // Shrinking drops pages from the end, here the one that holds x.
    pages.Resize(1);
    EXPECT_EQ(pages.GetCount(), 1);
    // The pages were only told about the objects: the document still owns them.
}

}   // namespace
