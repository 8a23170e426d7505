// The header strips of the grid: one item per column of each group, the
// filler's in the scrolling group, kept in step with column changes, and
// the look of an item from its header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/gui/VListHeader.h"

using namespace gridtest;
using ovak::VString;

namespace {

// The titles of a strip's items in order ("~" for the filler's empty one).
std::vector<std::string> Titles(const VGridView& inView, int32_t inGroup)
{
    std::vector<std::string> titles;
    const ovak::VListHeader* header = inView.GetColHeaderStrip(inGroup)->GetListHeader();
    for (size_t i = 0; i < header->GetItemCount(); ++i) {
        const std::string title = header->GetItemAt(i)->fTitle.ToStdString();
        titles.push_back(title.empty() ? "~" : title);
    }
    return titles;
}

const ovak::VListHeaderItem* ItemOf(const VGridView& inView, int32_t inGroup, int32_t inColumn)
{
    return inView.GetColHeaderStrip(inGroup)->GetListHeader()->GetItemByID(
        inView.GetColumn(inColumn)->GetHeaderItemID());
}

class Resolving : public ArrayController {
public:
    int32_t ResolveStringResource(const VString& inText, VString& outText) const override
    {
        if (inText.ToStdString() != ":xliff:name")
            return 2;
        outText = VString("Name");
        return 0;
    }
};

}   // namespace

TEST(GridHeaderStrips, EachGroupHoldsTheItemsOfItsColumns)
{
    Resolving controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    EXPECT_EQ(Titles(view, 1), (std::vector<std::string>{"~"})) << "the filler alone";
    view.InsertColumns(1, 3);
    const char* names[] = {"a", "b", "c"};
    for (int32_t i = 1; i <= 3; ++i) {
        // A new column comes with its header.
        ASSERT_NE(view.GetColumn(i)->GetHeader(), nullptr);
        view.GetColumn(i)->GetHeader()->SetTitle(VString(names[i - 1]));
    }
    view.SynchronizeHeaders(true);
    EXPECT_EQ(Titles(view, 0), (std::vector<std::string>{}));
    EXPECT_EQ(Titles(view, 1), (std::vector<std::string>{"a", "b", "c", "~"}));

    // One locked column: its item moves to the locked strip.
    view.SetLockedColumnCount(1);
    EXPECT_EQ(Titles(view, 0), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Titles(view, 1), (std::vector<std::string>{"b", "c", "~"}));
    // Moves, removals and widths follow; the fixed columns are not movable.
    view.MoveColumn(3, 2);
    EXPECT_EQ(Titles(view, 1), (std::vector<std::string>{"c", "b", "~"}));
    view.SetFixedColumnCount(2);
    EXPECT_FALSE(ItemOf(view, 1, 2)->fMovable);
    EXPECT_TRUE(ItemOf(view, 1, 3)->fMovable);
    (void)view.SetColumnWidth(3, 77, false, false);
    EXPECT_EQ(ItemOf(view, 1, 3)->fWidth, 77);
    view.GetColHeaderStrip(1)->SetColumnVisible(2, false);
    EXPECT_FALSE(ItemOf(view, 1, 2)->fVisible);
    view.RemoveColumns(2, 1);
    EXPECT_EQ(Titles(view, 1), (std::vector<std::string>{"b", "~"}));
    // The filler's item: no limits of its own, neither resizable nor movable.
    const ovak::VListHeaderItem* filler = ItemOf(view, 1, 3);
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->fMaxWidth, 32767);
    EXPECT_FALSE(filler->fResizable);
    EXPECT_FALSE(filler->fMovable);
}

TEST(GridHeaderStrips, AnItemTakesTheLookOfItsHeader)
{
    Resolving controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    view.InsertColumns(1, 1);
    VGridHeader* header = view.GetColumn(1)->GetHeader();
    header->SetTitle(VString(":xliff:name"));
    VGridFont font;
    header->GetFont(font);
    font.SetHAlignment(7);
    font.SetVAlignment(2);
    header->SetFont(font, -1);
    VColHeaderScrolledView* strip = view.GetColHeaderStrip(1);

    // The sort indicator: 2 without showing the sort, else 0 for order 2,
    // 1 for order 1, 2 for any other.
    struct Case {
        bool show;
        int32_t order, indicator;
    } cases[] = {{false, 2, 2}, {true, 2, 0}, {true, 1, 1}, {true, 0, 2}};
    for (const Case& c : cases) {
        header->SetSortOrder(c.order, false);
        strip->UpdateItem(1, header, c.show, true);
        EXPECT_EQ(ItemOf(view, 1, 1)->fSortIndicator, c.indicator) << c.order;
    }
    const ovak::VListHeaderItem* item = ItemOf(view, 1, 1);
    EXPECT_EQ(item->fTitle.ToStdString(), "Name") << "resolved by the controller";
    EXPECT_TRUE(item->fState);
    EXPECT_EQ(item->fHAlignment, 1) << "automatic becomes centred";
    EXPECT_EQ(item->fVAlignment, 2);
    EXPECT_EQ(item->fFontColor.GetAlpha(), 255);
    // Nothing for the filler.
    strip->UpdateItem(2, header, true, false);
    EXPECT_EQ(ItemOf(view, 1, 2)->fTitle.ToStdString(), "");
}

namespace {

// What a strip's items say of their columns, in order: title, width,
// limits and flags.
std::vector<std::string> ItemsText(const VGridView& inView, int32_t inGroup)
{
    std::vector<std::string> items;
    const ovak::VListHeader* header = inView.GetColHeaderStrip(inGroup)->GetListHeader();
    for (size_t i = 0; i < header->GetItemCount(); ++i) {
        const ovak::VListHeaderItem* item = header->GetItemAt(i);
        items.push_back(item->fTitle.ToStdString() + "/" + std::to_string(int(item->fWidth)) + "/" +
                        std::to_string(int(item->fMinWidth)) + "-" + std::to_string(int(item->fMaxWidth)) + "/" +
                        (item->fResizable ? "r" : "") + (item->fMovable ? "m" : "") + (item->fVisible ? "v" : ""));
    }
    return items;
}

}   // namespace

// Columns added after the locked and fixed ones get their items where they
// go, the others keep theirs; a width set changes its own item. Either way
// the strips read as if every item had been made again, and an insertion
// inside the blocks still makes them all again.
TEST(GridHeaderStrips, AddedColumnsAndWidthsKeepTheItemsInStep)
{
    Resolving controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    view.InsertColumns(1, 3);
    view.SetLockedColumnCount(1);
    view.SetFixedColumnCount(2);
    const auto title = [&view](int32_t inColumn, const char* inTitle) {
        view.GetColumn(inColumn)->GetHeader()->SetTitle(VString(inTitle));
    };
    title(1, "a");
    title(2, "b");
    title(3, "c");
    view.SynchronizeHeaders(true);
    const auto rebuilt = [&view] {
        std::vector<std::vector<std::string>> strips{ItemsText(view, 0), ItemsText(view, 1)};
        view.SynchronizeHeaders(true);
        return strips == std::vector<std::vector<std::string>>{ItemsText(view, 0), ItemsText(view, 1)};
    };
    const int32_t aID = view.GetColumn(1)->GetHeaderItemID(), cID = view.GetColumn(3)->GetHeaderItemID();

    // Two at the end, one between the fixed columns and the last one.
    view.InsertColumns(4, 2);
    EXPECT_EQ(view.GetColumn(1)->GetHeaderItemID(), aID) << "the items that were there stay";
    EXPECT_EQ(view.GetColumn(3)->GetHeaderItemID(), cID);
    EXPECT_EQ(Titles(view, 1).size(), 5u);
    EXPECT_TRUE(rebuilt());
    view.InsertColumns(3, 1);
    title(3, "x");
    view.GetColHeaderStrip(1)->UpdateItem(3, view.GetColumn(3)->GetHeader(), false, false);
    EXPECT_EQ(Titles(view, 1), (std::vector<std::string>{"b", "x", "c", "~", "~", "~"}));
    EXPECT_TRUE(rebuilt());

    // A width: its own item, in its own strip.
    (void)view.SetColumnWidth(4, 61, false, true);
    (void)view.SetColumnWidth(1, 44, false, true);
    EXPECT_EQ(ItemOf(view, 1, 4)->fWidth, 61);
    EXPECT_EQ(ItemOf(view, 0, 1)->fWidth, 44);
    EXPECT_TRUE(rebuilt());

    // Inside the locked block: the new column is locked, all made again.
    view.InsertColumns(1, 1);
    EXPECT_EQ(view.GetLockedColumnCount(), 2);
    EXPECT_EQ(Titles(view, 0).size(), 2u);
    EXPECT_TRUE(rebuilt());
}
