// Walks over the submenus of model menus: a menu that opens itself, two
// menus that open each other and many items that open their own menu are
// shown, written and read in bounded time with the cyclic link left out and
// logged; stored menus nested deeper than the readers take keep their
// upper levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "designlists/VTreeMenu.h"
#include "designlists/VTreeMenuBuilder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VLog.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VMenu.h"

using namespace ovak;

namespace {

// A fixture routes the application log into a capturing output, and the tests below build model
// menus with small helpers, link them to themselves or to one another, and pass them through the
// builder or the JSON and bag round trips. Results are judged by the shape of the menus that come
// out and by counting captured log lines. Since rings are made of counted references, a test that
// closes one also opens it again at its end. The getter installed by the fixture captures nothing,
// so it reaches the logger through this pointer, which owns no reference.
VLogger* sMenuWalksLogger = nullptr;

class TreeMenuWalksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fLogger = AdoptRef(new VLogger());
        fCapture = AdoptRef(new VCaptureLogOutput());
        fLogger->AddOutput(fCapture.Get());
        sMenuWalksLogger = fLogger.Get();
        SetApplicationLoggerGetter([]() -> ILogger* { return sMenuWalksLogger; });
    }
    void TearDown() override
    {
        // The getter goes first, while the pointer it reads is still set; the fixture's own
        // references to the logger and the capture are released only after this method.
        SetApplicationLoggerGetter(nullptr);
        sMenuWalksLogger = nullptr;
    }
    // The captured lines that tell of a cyclic link.
    size_t CycleLines() const
    {
        size_t count = 0;
        // Matching is by a piece of the message text, so rewording the logged message makes the
        // counts below drop to zero.
        for (const std::string& line : fCapture->GetLines())
            if (line.find("links back") != std::string::npos)
                ++count;
        return count;
    }
    // Titles count from 0 while positions in a model menu count from 1: GetMenuItemAt(1) is the
    // item titled "item0".
    static VRefPtr<VTreeMenu> Menu(const char* inName, int inItems)
    {
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        menu->SetName(VString(inName));
        for (int i = 0; i < inItems; ++i) {
            VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(("item" + std::to_string(i)).c_str())));
            (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
        }
        return menu;
    }
    // Every item shown under the menu, submenus included.
    static size_t Shown(VMenu* inMenu)
    {
        // The recursion keeps no record of visited menus, so it ends only because the built menus
        // contain no ring. A null menu counts 0; one item opening a menu of one item gives 1 + (1
        // + 0) = 2.
        size_t count = 0;
        for (size_t i = 0; inMenu != nullptr && i < inMenu->GetCount(); ++i)
            count += 1 + Shown(inMenu->GetItem(i)->GetSubMenu());
        return count;
    }
    // Rings of menus hold one another: each test breaks its rings.
    static void Unlink(VTreeMenu& ioMenu)
    {
        // Clearing the links of one menu is enough to open a ring through it, after which the
        // reference counts can reach zero.
        for (int32_t i = 1; i <= ioMenu.GetMenuItemCount(); ++i)
            ioMenu.GetMenuItemAt(i)->SetSubMenu(nullptr);
    }

    VRefPtr<VLogger> fLogger;
    VRefPtr<VCaptureLogOutput> fCapture;
};

}   // namespace

TEST_F(TreeMenuWalksTest, AMenuOpeningItselfShowsOnceWithTheLinkLogged)
{
    VRefPtr<VTreeMenu> menu = Menu("Self", 1);
    menu->GetMenuItemAt(1)->SetSubMenu(menu.Get());
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(*menu));
    // Asserted rather than expected, because the next line reads item 0.
    ASSERT_EQ(shown->GetCount(), 1u);
    EXPECT_EQ(shown->GetItem(0)->GetSubMenu(), nullptr);
    EXPECT_EQ(CycleLines(), 1u);
    Unlink(*menu);
}

TEST_F(TreeMenuWalksTest, TwoMenusOpeningEachOtherStopWhereTheRingCloses)
{
    VRefPtr<VTreeMenu> a = Menu("A", 1);
    VRefPtr<VTreeMenu> b = Menu("B", 1);
    a->GetMenuItemAt(1)->SetSubMenu(b.Get());
    b->GetMenuItemAt(1)->SetSubMenu(a.Get());
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(*a));
    VMenu* second = shown->GetItem(0)->GetSubMenu();
    ASSERT_NE(second, nullptr);
    // The shown menu must lead back to the model it was built from, here B and not the root A.
    EXPECT_EQ(builder.ModelOf(second), b.Get());
    EXPECT_EQ(second->GetItem(0)->GetSubMenu(), nullptr);
    // Counted before the second build, which meets the closing link again from the other side.
    EXPECT_EQ(CycleLines(), 1u);
    // The same builder shows the other menu of the ring from its side.
    VRefPtr<VMenu> again = AdoptRef(builder.Build(*b));
    // One item of B plus one of A. A builder that still remembered the first build's path would
    // leave A out and show 1.
    EXPECT_EQ(Shown(again.Get()), 2u);
    Unlink(*a);
    Unlink(*b);
}

TEST_F(TreeMenuWalksTest, ManyItemsOpeningTheirOwnMenuShowInBoundedTime)
{
    // Each item opening the menu again would nest its items 16 times over.
    VRefPtr<VTreeMenu> menu = Menu("Wide", 8);
    for (int32_t i = 1; i <= menu->GetMenuItemCount(); ++i)
        menu->GetMenuItemAt(i)->SetSubMenu(menu.Get());
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(*menu));
    EXPECT_EQ(Shown(shown.Get()), 8u);
    // The link is logged once for each item that carries it, not once for the menu.
    EXPECT_EQ(CycleLines(), 8u);

    // Finite but explosive: ten menus in a row, each item of one opening
    // the next, show no more items than the builder's bound.
    std::vector<VRefPtr<VTreeMenu>> row;
    for (int level = 0; level < 10; ++level)
        row.push_back(Menu("Row", 8));
    // The last menu gets no submenus, so the row has no ring. Full expansion would show 8 + 8² +
    // ... + 8¹⁰ items, over 1.2 billion, so cycle detection alone does not bound it.
    for (size_t level = 0; level + 1 < row.size(); ++level)
        for (int32_t i = 1; i <= row[level]->GetMenuItemCount(); ++i)
            row[level]->GetMenuItemAt(i)->SetSubMenu(row[level + 1].Get());
    VRefPtr<VMenu> big = AdoptRef(builder.Build(*row.front()));
    EXPECT_LE(Shown(big.Get()), VMenuBuilder::kMaxShownItems);
    // The lower limit of 512 rules out a builder that meets the bound by dropping every repeated
    // menu: siblings opening the same menu are no cycle.
    EXPECT_GT(Shown(big.Get()), 8u * 8u * 8u);
    // Only the self-opening menu needs this; the row is released with its vector.
    Unlink(*menu);
}

TEST_F(TreeMenuWalksTest, WritingACyclicMenuLeavesTheLinkOut)
{
    VRefPtr<VTreeMenu> a = Menu("A", 2);
    VRefPtr<VTreeMenu> b = Menu("B", 1);
    a->GetMenuItemAt(1)->SetSubMenu(b.Get());
    b->GetMenuItemAt(1)->SetSubMenu(a.Get());

    VJSONValue json;
    a->SaveToJSON(json, false);
    VString written;
    ASSERT_EQ(VJSONWriter().StringifyValue(json, written), VE_OK);
    // The inner item has no "subMenu" key at all, rather than a null or empty one, while A's
    // second item is still written after the cut.
    EXPECT_EQ(written.ToStdString(), R"({"items":[{"title":"item0","subMenu":{"items":[{"title":"item0"}]}},)"
                                     R"({"title":"item1"}]})");
    VRefPtr<VTreeMenu> read = AdoptRef(new VTreeMenu(0));
    read->LoadFromJSON(json, false);
    ASSERT_EQ(read->GetMenuItemCount(), 2);
    ASSERT_TRUE(read->GetMenuItemAt(1)->HasSubMenu());
    EXPECT_FALSE(read->GetMenuItemAt(1)->GetSubMenu()->GetMenuItemAt(1)->HasSubMenu());

    VValueBag bag;
    a->SaveToBag(bag);
    VRefPtr<VTreeMenu> fromBag = AdoptRef(new VTreeMenu(0));
    fromBag->LoadFromBag(bag, true);
    ASSERT_TRUE(fromBag->GetMenuItemAt(1)->HasSubMenu());
    EXPECT_FALSE(fromBag->GetMenuItemAt(1)->GetSubMenu()->GetMenuItemAt(1)->HasSubMenu());
    // One line from writing JSON and one from writing the bag. Reading adds none, since the stored
    // forms no longer hold the link.
    EXPECT_EQ(CycleLines(), 2u);
    Unlink(*a);
    Unlink(*b);
}

TEST_F(TreeMenuWalksTest, StoredMenusNestedTooDeepKeepTheirUpperLevels)
{
    const int levels = kTreeMenuMaxDepth + 40;
    // Counts links along the first items, not menus: a menu without submenus has depth 0. The item
    // count is tested first because position 1 exists only in a menu that has items.
    auto depthOf = [](const VTreeMenu& inMenu) {
        int depth = 0;
        for (const VTreeMenu* menu = &inMenu; menu->GetMenuItemCount() > 0 && menu->GetMenuItemAt(1)->HasSubMenu();
             menu = menu->GetMenuItemAt(1)->GetSubMenu())
            ++depth;
        return depth;
    };
    // The same nesting in both stored forms, built from the innermost menu.
    VJSONValue json(JSON_null);
    VRefPtr<VValueBag> bag;
    // Each pass wraps the previous result in one more menu, so the inclusive loop makes levels + 1
    // menus joined by levels links, 40 more than the readers keep.
    for (int level = 0; level <= levels; ++level) {
        VRefPtr<VJSONObject> item = AdoptRef(new VJSONObject);
        (void)item->SetPropertyAsString(VString("title"), VString("item"));
        // Null marks the first pass: the innermost item gets no submenu, in this form and in the
        // bag below.
        if (!json.IsNull())
            (void)item->SetProperty(VString("subMenu"), json);
        VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
        (void)items->Push(VJSONValue(item.Get()));
        VRefPtr<VJSONObject> menu = AdoptRef(new VJSONObject);
        (void)menu->SetProperty(VString("items"), VJSONValue(items.Get()));
        json = VJSONValue(menu.Get());

        VRefPtr<VValueBag> itemBag = AdoptRef(new VValueBag);
        (void)itemBag->SetString(VValueBag::StKey("String"), VString("item"));
        if (bag)
            (void)itemBag->AddElement(VValueBag::StKey("Menu"), bag.Get());
        VRefPtr<VValueBag> menuBag = AdoptRef(new VValueBag);
        (void)menuBag->AddElement(VValueBag::StKey("MenuItem"), itemBag.Get());
        bag = menuBag;
    }
    VRefPtr<VTreeMenu> fromJSON = AdoptRef(new VTreeMenu(0));
    fromJSON->LoadFromJSON(json, false);
    // Exactly the limit, so the cut neither loses a permitted level nor lets an extra one through.
    EXPECT_EQ(depthOf(*fromJSON), kTreeMenuMaxDepth);
    VRefPtr<VTreeMenu> fromBag = AdoptRef(new VTreeMenu(0));
    fromBag->LoadFromBag(*bag, true);
    EXPECT_EQ(depthOf(*fromBag), kTreeMenuMaxDepth);
    size_t damaged = 0;
    for (const std::string& line : fCapture->GetLines())
        if (line.find("damaged") != std::string::npos)
            ++damaged;
    // Two reads give two lines in total, although each drops 40 levels: the report is not repeated
    // per lost level.
    EXPECT_EQ(damaged, 2u);
}
