// The dialogs' field and table lists over a real engine base: the fields of
// one table with their flags, the structure tree (relations followed four
// levels deep, a table not expanded again on its own path), every table
// with its fields (by number, by name, in title order), and the related
// tables graph.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../support/EngineTestBase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/DB8ZBagKeys.h"
#include "database/VDBFieldLists.h"
#include "database/VDBFieldMenus.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "values/VTree.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VWindow.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

using enginetest::Def;

// The application database keeps two virtual structures; this one too.
class TitledDatabase : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    ::VVirtualStructure* GetVirtualStructure(bool inSecond) const override { return &fStructures[inSecond ? 1 : 0]; }
    // Mutable because the const GetVirtualStructure hands out a writable pointer. The tests put
    // titles into element 0 only, so element 1 stays without titles and shows the fall-back to the
    // structure's names.
    mutable ::VVirtualStructure fStructures[2];
};

// Reads the first level only; children need a call of their own. A null tree gives an empty list,
// so an item without children fails a comparison instead of crashing the test.
std::vector<std::string> Texts(const VTree* inTree)
{
    std::vector<std::string> out;
    if (inTree != nullptr)
        for (const VTreeItem& item : inTree->GetItems())
            out.push_back(item.GetText().ToStdString());
    return out;
}

// Searches one level and returns the first match, or null for a null tree or no match. The pointer
// goes into the tree's own items, so the tree must outlive it and stay unchanged.
const VTreeItem* Find(const VTree* inTree, const char* inText)
{
    if (inTree != nullptr)
        for (const VTreeItem& item : inTree->GetItems())
            if (item.GetText().ToStdString() == inText)
                return &item;
    return nullptr;
}

// Orders(1): Ref (indexed), Customer -> Customers.Code, Seller ->
// Customers.Code, Notes (text), Photo, Data (BLOB), Extra (object).
// Customers(2): Code, Name, Region -> Regions.Code. Regions(3): Code,
// Main -> Customers.Code (a cycle). Lonely(4): A. L1(5)..L6(10): Key, Next,
// each Next -> the following table's Key.
class FieldListsTest : public ::testing::Test {
protected:
    // The order matters: the structure is finished first, then the database makes its table
    // proxies over it, then that database becomes the host. The base gets no data file, since
    // these tests read only the structure.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("fl", fDir, fBase, false));
        VError err = VE_OK;
        // The false given to VRefPtr takes over the reference that the call returns without adding
        // another. A failed creation leaves a null pointer and the reason in err, which the
        // assertions below print.
        auto table = [&](const char* inName, std::vector<DB8ZFieldDef> inFields) {
            return VRefPtr<CDB8ZTable>(fBase->CreateTable(VString(inName), inFields, err), false);
        };
        // Field positions count from 1. The assertion returns from this lambda only, so after a
        // failed relation SetUp still goes on, with the failure recorded.
        auto relate = [&](CDB8ZTable* inFrom, int16_t inFromField, CDB8ZTable* inTo, int16_t inToField) {
            VRefPtr<CDB8ZRelation> r(fBase->CreateRelation(inFrom->GetField(inFromField), inTo->GetField(inToField),
                                                           VString("n1"), VString("1n"), err),
                                     false);
            ASSERT_TRUE(r) << err;
        };
        // The creation order fixes the table numbers that the tests write out: Orders is 1,
        // Customers 2, Regions 3, Lonely 4. A table added in between would shift the identifiers
        // expected below.
        VRefPtr<CDB8ZTable> orders = table(
            "Orders", {Def("Ref", DB8Z_String, 20), Def("Customer", DB8Z_String, 10), Def("Seller", DB8Z_String, 10),
                       Def("Notes", DB8Z_Text), Def("Photo", DB8Z_Image), Def("Data", DB8Z_Blob),
                       Def("Extra", DB8Z_Object)});
        VRefPtr<CDB8ZTable> customers =
            table("Customers", {Def("Code", DB8Z_String, 10), Def("Name", DB8Z_String, 40), Def("Region", DB8Z_String, 4)});
        VRefPtr<CDB8ZTable> regions = table("Regions", {Def("Code", DB8Z_String, 4), Def("Main", DB8Z_String, 10)});
        VRefPtr<CDB8ZTable> lonely = table("Lonely", {Def("A", DB8Z_Long)});
        ASSERT_TRUE(orders && customers && regions && lonely) << err;
        // The chain tables follow Lonely, so L1 is table 5 and L6 table 10. The vector keeps them
        // referenced until their relations are made.
        std::vector<VRefPtr<CDB8ZTable>> chain;
        for (int i = 1; i <= 6; ++i) {
            chain.push_back(table(("L" + std::to_string(i)).c_str(), {Def("Key", DB8Z_String, 8), Def("Next", DB8Z_String, 8)}));
            ASSERT_TRUE(chain.back()) << err;
        }
        // Two relations from Orders reach the same table, and the next two make a cycle between
        // Customers and Regions. Tests of repeated branches, of the cycle and of the neighbour
        // counts rest on these four lines.
        relate(orders.Get(), 2, customers.Get(), 1);
        relate(orders.Get(), 3, customers.Get(), 1);
        relate(customers.Get(), 3, regions.Get(), 1);
        relate(regions.Get(), 2, customers.Get(), 1);
        // Six tables give five relations: the last i is 4, linking L5 to L6. L6.Next leads
        // nowhere.
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            relate(chain[i].Get(), 2, chain[i + 1].Get(), 1);
        VRefPtr<CDB8ZIndex> index(fBase->CreateIndex({orders->GetField(1)}, false, VString("ref"), err), false);
        ASSERT_TRUE(index) << err;

        // Made only once tables, relations and index exist, as the proxies are built from the
        // structure at this point. A later structure change has to be synchronized, as the pop-up
        // menu test does.
        fDatabase = VRefPtr<TitledDatabase>(new TitledDatabase(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        // Some calls under test, such as VRelatedTablesList, are given no database, so the
        // fixture's database is registered as the host.
        db_SetHostDatabase(fDatabase.Get());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the host pointer is cleared before the database it points to is
        // released, and the database goes before its base is closed, as CloseEngineBase requires.
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // Takes the table number, counted from 1, and returns a pointer that the caller does not
    // release.
    VDB8ZTableProxy* Proxy(short inTable) const { return fDatabase->GetCritHandle(inTable); }

    // Builds a new tree on each call. Table 0 passes a null proxy, which asks for the list of
    // tables instead of one table's fields; a first reference of 0 turns item references off.
    VRefPtr<VTree> Fill(short inTable, eFieldListKind inKind, unsigned int inFlags, int inFirstRef = 0)
    {
        VRefPtr<VTree> tree(new VTree(fDatabase.Get()), false);
        tree->NewChild(VString("stale"), 0, nullptr);   // the builders empty the tree first
        int ref = inFirstRef;
        wFillFieldTree(inTable != 0 ? Proxy(inTable) : nullptr, inKind, inFlags, tree.Get(), ref);
        // Holds the next free reference after the last call. Another Fill overwrites it, so a test
        // must read it first.
        fNextRef = ref;
        return tree;
    }

    // The order of the pairs is the title order, and a table left out of them is hidden wherever
    // titles are used. Only the first virtual structure is changed.
    void SetTableTitles(std::vector<std::pair<short, const char*>> inTitles)
    {
        std::vector<StVirtualTable> list;
        for (auto& [table, title] : inTitles)
            list.push_back(StVirtualTable{VString(title), Proxy(table)});
        ASSERT_TRUE(fDatabase->fStructures[0].SetVirtualTables(list));
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<TitledDatabase> fDatabase;
    int fNextRef = 0;
};

TEST_F(FieldListsTest, OneTableListsItsFieldsWithIdentifiersStylesAndFlags)
{
    VRefPtr<VTree> all = Fill(1, eFieldListKind_OneTable, 0);
    EXPECT_EQ(Texts(all.Get()),
              (std::vector<std::string>{"Ref", "Customer", "Seller", "Notes", "Photo", "Data", "Extra"}));
    const VTreeItem& ref = all->GetItems()[0];
    // An identifier is the table number times 65536 plus the field number: Orders.Ref gives 65536
    // + 1 = 65537.
    EXPECT_EQ(ref.GetIdentifier(), 1 * 65536 + 1);
    EXPECT_EQ(ref.GetObject(), Proxy(1));
    EXPECT_EQ(ref.GetFontStyle(), 1);   // indexed
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(&ref), 1);
    EXPECT_EQ(all->GetItems()[1].GetFontStyle(), 0);
    // The custom value X is the field number, counted from 1, so the item at index 6 carries 7.
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(&all->GetItems()[6]), 7);
    EXPECT_FALSE(ref.HasChildren());   // relations are not followed in this kind

    struct Case {
        unsigned int flags;
        const char* missing;
    };
    // Each flag must remove exactly one of the seven fields; the count of 6 catches a flag that
    // also drops another kind.
    for (Case c : {Case{kFieldList_NoTexts, "Notes"}, Case{kFieldList_NoPictures, "Photo"},
                   Case{kFieldList_NoBlobs, "Data"}, Case{kFieldList_NoObjects, "Extra"}}) {
        VRefPtr<VTree> tree = Fill(1, eFieldListKind_OneTable, c.flags);
        EXPECT_EQ(tree->GetChildCount(), 6u) << c.missing;
        EXPECT_EQ(Find(tree.Get(), c.missing), nullptr) << c.missing;
    }

    VRefPtr<VTree> sorted = Fill(1, eFieldListKind_OneTable, kFieldList_SortByName);
    EXPECT_EQ(Texts(sorted.Get()),
              (std::vector<std::string>{"Customer", "Data", "Extra", "Notes", "Photo", "Ref", "Seller"}));
}

TEST_F(FieldListsTest, TitlesGiveNamesOrderAndVisibilityAndKeepTheirOrderWhenSorting)
{
    // The list is reference counted. Release gives up the test's own reference, and the titles
    // read afterwards rely on the one the structure keeps.
    auto* fields = new VectorOfStVirtualField;
    // Each entry pairs a title with a field number, so Customer (field 2) appears as Buyer. The
    // five fields not named here are hidden when titles are used.
    fields->fFields = {{VString("Seller"), 3}, {VString("Buyer"), 2}};
    ASSERT_TRUE(fDatabase->fStructures[0].SetVirtualFields(Proxy(1), fields));
    fields->Release();

    VRefPtr<VTree> titled = Fill(1, eFieldListKind_OneTable, kFieldList_UseTitles | kFieldList_SortByName);
    // Sorting by name would put Buyer first; with titles in use, the declared order wins over the
    // sort flag.
    EXPECT_EQ(Texts(titled.Get()), (std::vector<std::string>{"Seller", "Buyer"}));
    // The identifier keeps the real field number, not the position or the title: Buyer is second
    // in the list because it was declared second, and its 2 comes from Customer.
    EXPECT_EQ(titled->GetItems()[1].GetIdentifier(), 65536 + 2);
    // Without the titles flag the structure's own names and order stay.
    EXPECT_EQ(Fill(1, eFieldListKind_OneTable, 0)->GetChildCount(), 7u);
}

TEST_F(FieldListsTest, StructureTreeFollowsRelationsButNotBackUpItsOwnPath)
{
    VRefPtr<VTree> tree = Fill(1, eFieldListKind_StructureTree, 0, 100);
    const VTreeItem* customer = Find(tree.Get(), "Customer");
    const VTreeItem* seller = Find(tree.Get(), "Seller");
    ASSERT_TRUE(customer && seller);
    // The same table in two branches.
    EXPECT_EQ(Texts(customer->GetChildren()), (std::vector<std::string>{"Code", "Name", "Region"}));
    // The repeat check covers the current path, not the whole tree. If it remembered tables across
    // branches, Seller would have no children after Customer had been expanded.
    EXPECT_EQ(Texts(seller->GetChildren()), (std::vector<std::string>{"Code", "Name", "Region"}));
    // Customers -> Regions -> (Main -> Customers): not expanded below itself.
    const VTreeItem* region = Find(customer->GetChildren(), "Region");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Texts(region->GetChildren()), (std::vector<std::string>{"Code", "Main"}));
    const VTreeItem* main = Find(region->GetChildren(), "Main");
    ASSERT_NE(main, nullptr);
    // The path here is Orders, Customers, Regions. Main leads to Customers, which is already on
    // it, so the field is listed but not opened; without that stop the cycle would repeat down to
    // the depth limit.
    EXPECT_FALSE(main->HasChildren());

    // The table part is the one that owns the field, not the one its relation leads to: Region
    // belongs to Customers, so 2 * 65536 + 3 = 131075.
    EXPECT_EQ(region->GetIdentifier(), 2 * 65536 + 3);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(region), 3);
    EXPECT_EQ(VTreeCustomData::GetCustomDataXl(region), 0);
    EXPECT_EQ(VTreeCustomData::GetCustomDataLong(region, "field_id"), 3);
    EXPECT_EQ(VTreeCustomData::GetCustomDataLong(region, "table_id"), 2);
    // Photo is field 5, so the 3 read here is its type and cannot be mistaken for its position.
    EXPECT_EQ(VTreeCustomData::GetCustomDataLong(Find(tree.Get(), "Photo"), "field_type"), 3);
    EXPECT_EQ(Find(tree.Get(), "Ref")->GetFontStyle(), 1);

    // Item references are handed out in order from the first one given.
    std::set<int> refs;
    // Walks the tree with a stack instead of recursion. The visiting order does not matter,
    // because the references are collected in a set.
    std::vector<const VTree*> pending{tree.Get()};
    while (!pending.empty()) {
        const VTree* t = pending.back();
        pending.pop_back();
        for (const VTreeItem& item : t->GetItems()) {
            refs.insert(item.GetTreeItemRef());
            if (item.GetChildren() != nullptr)
                pending.push_back(item.GetChildren());
        }
    }
    // Together the three checks prove an unbroken run without duplicates. The tree has 7 fields of
    // Orders and 5 items under each of Customer and Seller, 17 in all, so the references run from
    // 100 to 116 and the next is 117.
    EXPECT_EQ(*refs.begin(), 100);
    EXPECT_EQ(int(refs.size()), fNextRef - 100);
    EXPECT_EQ(*refs.rbegin(), fNextRef - 1);

    // Without a first reference no item gets one.
    VRefPtr<VTree> plain = Fill(1, eFieldListKind_StructureTree, 0, 0);
    EXPECT_EQ(plain->GetItems()[0].GetTreeItemRef(), 0);
    EXPECT_EQ(fNextRef, 0);
}

TEST_F(FieldListsTest, StructureTreeExpandsAChainFourLevelsDeep)
{
    VRefPtr<VTree> tree = Fill(5, eFieldListKind_StructureTree, 0);
    // Counts the levels of fields, starting with L1's own. The loop follows Next downwards and
    // ends at the first one without children; a missing Next ends the test, so the loop never
    // follows a null item.
    int levels = 1;
    const VTree* level = tree.Get();
    for (;;) {
        const VTreeItem* next = Find(level, "Next");
        ASSERT_NE(next, nullptr);
        if (!next->HasChildren())
            break;
        // The first child is the next table's Key: at levels 1 it belongs to L2, table 6, so 6 *
        // 65536 + 1 = 393217.
        EXPECT_EQ(next->GetChildren()->GetItems()[0].GetIdentifier(), (5 + levels) * 65536 + 1);
        level = next->GetChildren();
        ++levels;
    }
    EXPECT_EQ(levels, 5);   // L1 and four expansions: L2..L5; L6 is not reached
}

TEST_F(FieldListsTest, StructureTreeExcludedKinds)
{
    // The flags become a string with one byte for each excluded kind.
    EXPECT_EQ(db_ExcludedKindsForFlags(kFieldList_NoSubTables | kFieldList_NoBlobs), std::string("\x08\x1f"));
    // Sorting and titles change the order and the names but exclude no kind, so the string is
    // empty.
    EXPECT_EQ(db_ExcludedKindsForFlags(kFieldList_SortByName | kFieldList_UseTitles), std::string());
    EXPECT_EQ(db_ExcludedKindsForFlags(0x7f), std::string("\x08\x1f\x03\x04\x27"));

    VRefPtr<VTree> tree = Fill(1, eFieldListKind_StructureTree, kFieldList_NoPictures | kFieldList_NoTexts);
    EXPECT_EQ(Texts(tree.Get()), (std::vector<std::string>{"Ref", "Customer", "Seller", "Data", "Extra"}));
}

TEST_F(FieldListsTest, AllTablesByNumberByNameAndInTitleOrder)
{
    VRefPtr<VTree> byNumber = Fill(0, eFieldListKind_StructureTree, 0);   // no table: every table
    ASSERT_EQ(byNumber->GetChildCount(), 10u);
    EXPECT_EQ(Texts(byNumber.Get())[0], "[Orders]");
    // A table's own entry has 0 as its field part: 2 * 65536 = 131072.
    EXPECT_EQ(byNumber->GetItems()[1].GetIdentifier(), 2 * 65536);
    EXPECT_EQ(Texts(byNumber->GetItems()[1].GetChildren()), (std::vector<std::string>{"Code", "Name", "Region"}));

    VRefPtr<VTree> byName = Fill(1, eFieldListKind_AllTables, kFieldList_SortByName);
    std::vector<std::string> names = Texts(byName.Get());
    EXPECT_EQ(names[0], "[Customers]");
    // L1 to L6 sort before Lonely, as the digit comes before the letter.
    EXPECT_EQ(names[1], "[L1]");
    EXPECT_EQ(names.back(), "[Regions]");
    EXPECT_EQ(Texts(byName->GetItems()[0].GetChildren()), (std::vector<std::string>{"Code", "Name", "Region"}));

    SetTableTitles({{3, "Zones"}, {1, "Sales"}, {2, ""}});   // an empty title: the name
    VRefPtr<VTree> titled = Fill(1, eFieldListKind_AllTables, kFieldList_UseTitles | kFieldList_SortByName);
    // The declared order holds although sorting is asked for, Customers falls back to its name,
    // and the seven tables without an entry are left out.
    EXPECT_EQ(Texts(titled.Get()), (std::vector<std::string>{"[Zones]", "[Sales]", "[Customers]"}));
    // The flag without titles flag ignores them.
    EXPECT_EQ(Fill(1, eFieldListKind_AllTables, 0)->GetChildCount(), 10u);
}

TEST_F(FieldListsTest, RelatedTablesGraphAndTheRelatedTablesList)
{
    VRelatedTablesList graph(0, false);
    graph.Build();
    // Turns the proxies into table numbers, because a set of pointers has no fixed order and would
    // be unreadable in a failure message.
    auto related = [&](short inTable) {
        std::set<VDB8ZTableProxy*> out;
        graph.GetRelatedTables(Proxy(inTable), out);
        std::set<short> numbers;
        for (VDB8ZTableProxy* t : out)
            numbers.insert(t->GetTableNumber());
        return numbers;
    };
    EXPECT_EQ(related(1), (std::set<short>{1, 2, 3}));
    // Relations count in both directions: Orders is reached from Regions only by going backwards
    // through Customers. The starting table is in the result too.
    EXPECT_EQ(related(3), (std::set<short>{1, 2, 3}));
    // A table without relations gives an empty set, without even itself.
    EXPECT_EQ(related(4), std::set<short>{});
    // L3 reaches the whole chain both ways, so the graph does not share the structure tree's depth
    // limit.
    EXPECT_EQ(related(7), (std::set<short>{5, 6, 7, 8, 9, 10}));
    const auto* customers = graph.GetNode(Proxy(2));
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->GetForward().size(), 1u);    // Regions
    // Three relations arrive at Customers, two of them from Orders. A neighbour is counted once,
    // however many relations lead to it.
    EXPECT_EQ(customers->GetBackward().size(), 2u);   // Orders, Regions

    VRefPtr<VTree> list = Fill(2, eFieldListKind_RelatedTables, 0);
    // The tables come in number order, so the starting table, Customers, is not moved to the
    // front.
    EXPECT_EQ(Texts(list.Get()), (std::vector<std::string>{"[Orders]", "[Customers]", "[Regions]"}));
    EXPECT_EQ(list->GetItems()[0].GetChildren()->GetChildCount(), 7u);
    // The graph gives nothing for Lonely, yet the list still shows the starting table itself.
    EXPECT_EQ(Texts(Fill(4, eFieldListKind_RelatedTables, 0).Get()), (std::vector<std::string>{"[Lonely]"}));

    VRefPtr<VTree> sorted = Fill(1, eFieldListKind_RelatedTables, kFieldList_SortByName);
    EXPECT_EQ(Texts(sorted.Get()), (std::vector<std::string>{"[Customers]", "[Orders]", "[Regions]"}));
    EXPECT_EQ(Texts(sorted->GetItems()[2].GetChildren()), (std::vector<std::string>{"Code", "Main"}));
    EXPECT_EQ(Texts(sorted->GetItems()[0].GetChildren()), (std::vector<std::string>{"Code", "Name", "Region"}));
}

TEST_F(FieldListsTest, FollowingRelationsAppendsEachReachedTableOnce)
{
    VRefPtr<VTree> fields(new VTree(fDatabase.Get()), false);
    VRefPtr<VTree> tables(new VTree(fDatabase.Get()), false);
    // The starting table is marked as done beforehand, otherwise the way back through a relation
    // could list it among the reached tables.
    std::set<VDB8ZTableProxy*> done{Proxy(1)};
    wFillFieldListOneFileTree(Proxy(1), 0, fields.Get(), true, tables.Get(), &done);
    EXPECT_EQ(fields->GetChildCount(), 7u);
    // Customer and Seller both lead to Customers, which leads to Regions,
    // whose Main leads back to Customers: each table once.
    EXPECT_EQ(Texts(tables.Get()), (std::vector<std::string>{"[Customers]", "[Regions]"}));
    EXPECT_EQ(tables->GetItems()[1].GetIdentifier(), 3 * 65536);
}

TEST_F(FieldListsTest, DecoratedTitlesAndTheirFallBack)
{
    // The functions under test return their text through a VString reference; this wraps such a
    // call so that it can be compared in one expression.
    auto name = [](auto inFill) {
        VString out;
        inFill(out);
        return out.ToStdString();
    };
    // No titles declared: the structure's names.
    EXPECT_EQ(name([&](VString& o) { GetVirtualDecoratedFieldName(Proxy(2), 3, o, false); }), "[Customers]Region");
    auto* fields = new VectorOfStVirtualField;
    fields->fFields = {{VString("Zone"), 3}, {VString(""), 1}};
    ASSERT_TRUE(fDatabase->fStructures[0].SetVirtualFields(Proxy(2), fields));
    fields->Release();
    SetTableTitles({{2, "Clients"}});
    EXPECT_EQ(name([&](VString& o) { GetVirtualDecoratedFieldName(Proxy(2), 3, o, false); }), "[Clients]Zone");
    // An empty field title gives a question mark, unlike an empty table title, which falls back to
    // the table's name.
    EXPECT_EQ(name([&](VString& o) { GetVirtualDecoratedFieldName(Proxy(2), 1, o, false); }), "[Clients]?");
    // The last argument selects the second virtual structure. It has no titles, so the name
    // appears although the first one now says Clients.
    EXPECT_EQ(name([&](VString& o) { GetVirtualDecoratedTableName(Proxy(2), o, true); }), "[Customers]");
    EXPECT_FALSE(IsVirtualTableVisible(Proxy(1), false));   // not in the titled tables
    // Without declared table titles, a table counts as visible.
    EXPECT_TRUE(IsVirtualTableVisible(Proxy(2), true));
}

// What the scripted pop-up saw, and the item it picks: the n-th item of
// the shown menu, or of the submenu of the n-th item (-1: nothing).
std::vector<std::string> sShownItems;
std::string sShownTitle;
// Both positions count from 0, and a negative one means no choice. A test sets them before each
// call, since they keep their values between calls.
int sPickItem = -1, sPickSubItem = -1;

// Stands in for showing the menu. The title and items are recorded before the choice is made, so
// they can be checked even when nothing is picked.
const VMenuItem* PickFromMenu(VMenu& inMenu, const VMouseEvent&, const VWindow&)
{
    sShownTitle = inMenu.GetTitle().ToStdString();
    sShownItems.clear();
    for (size_t i = 0; i < inMenu.GetCount(); ++i)
        sShownItems.push_back(inMenu.GetItem(i)->GetTitle().ToStdString());
    if (sPickItem < 0)
        return nullptr;
    VMenuItem* item = inMenu.GetItem(size_t(sPickItem));
    if (item == nullptr || sPickSubItem < 0)
        return item;
    // Asking for a sub-item where there is no submenu gives null, not the parent item.
    return item->GetSubMenu() != nullptr ? item->GetSubMenu()->GetItem(size_t(sPickSubItem)) : nullptr;
}

// A null menu gives an empty list, as the loop condition tests the pointer before it reads the
// count.
std::vector<std::string> Titles(VMenu* inMenu)
{
    std::vector<std::string> out;
    for (size_t i = 0; inMenu != nullptr && i < inMenu->GetCount(); ++i)
        out.push_back(inMenu->GetItem(i)->GetTitle().ToStdString());
    return out;
}

TEST_F(FieldListsTest, FieldPopUpMenusOfferTheVisibleFieldsAndGiveTheChoice)
{
    // Orders shows only its picture and its BLOB; Lonely shows nothing.
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> orders(fBase->RetainTableByName(VString("Orders")), false);
    VRefPtr<CDB8ZTable> lonely(fBase->RetainTableByName(VString("Lonely")), false);
    VValueBag hidden;
    DB8ZBagKeys::visible.Set(&hidden, false);
    // Fields 1 to 4 and 7 are hidden, which leaves Photo (5) and Data (6). The same bag serves
    // each of them.
    for (short f : {1, 2, 3, 4, 7})
        ASSERT_EQ(orders->GetField(f)->SetExtraProperties(&hidden), VE_OK);
    ASSERT_EQ(lonely->GetField(1)->SetExtraProperties(&hidden), VE_OK);
    bool changed = false;
    // The proxies date from SetUp, before the fields were hidden, so the change must be brought
    // over to them before the menus are built.
    fDatabase->SynchronizeFromDB8ZStructure(false, &changed);
    (void)err;

    // Null means the table has no visible field. Orders below gives an empty menu instead: it
    // still has visible fields, but their kinds are not offered.
    VRefPtr<VMenu> none = AdoptRef(CreateFieldsMenu(fDatabase.Get(), Proxy(4), false, true, VString("field")));
    EXPECT_FALSE(none);
    // With titles (none defined: the names) hidden fields are left out.
    VRefPtr<VMenu> empty = AdoptRef(CreateFieldsMenu(fDatabase.Get(), Proxy(1), true, false, VString("field")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetCount(), 0u);
    VRefPtr<VMenu> pictures = AdoptRef(CreateFieldsMenu(fDatabase.Get(), Proxy(1), true, true, VString("field")));
    ASSERT_TRUE(pictures);
    EXPECT_EQ(Titles(pictures.Get()), std::vector<std::string>{"Photo"});
    // The menu value packs table and field like a tree identifier: table 1, field 5 gives 65536 +
    // 5 = 65541.
    EXPECT_EQ(pictures->GetItem(0)->GetValue(), db_FieldMenuValue(1, 5));
    EXPECT_EQ(pictures->GetItem(0)->GetCommandID().ToStdString(), "field");
    EXPECT_EQ(db_FieldMenuValue(12, 3), (12 << 16) | 3);
    // Without titles the walk gives every field but subtables, BLOBs and objects.
    VRefPtr<VMenu> named = AdoptRef(CreateFieldsMenu(fDatabase.Get(), Proxy(1), false, false, VString("field")));
    // Hidden fields do appear here, because the titles argument is false. Photo is missing since
    // the next argument, which let it in above, is false as well.
    EXPECT_EQ(Titles(named.Get()), (std::vector<std::string>{"Ref", "Customer", "Seller", "Notes"}));

    VWindow window;
    VMouseEvent click(0, window, 0, VPoint(), 0, true);
    // From here on a menu goes to the scripted choice. The procedure is global, so it must be
    // taken out again before the test ends.
    dbfm_detail::SetPopUpMenuProc(&PickFromMenu);
    struct {
        int fItem, fSubItem;
        short fTable, fField;
        const char* fName;
    } cases[] = {
        {1, 1, 2, 2, "[Customers]Name"},
        {2, 0, 3, 1, "[Regions]Code"},
        {0, -1, 0, 0, ""},   // a table entry, not a field
        {-1, -1, 0, 0, ""},  // nothing chosen
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fName);
        sPickItem = c.fItem;
        sPickSubItem = c.fSubItem;
        // The outputs start with values that no result has, so the last two cases prove that they
        // are reset to 0 and an empty name when no field is chosen.
        short table = -1, field = -1;
        VString name("stale");
        EXPECT_EQ(getpopupmenuall(fDatabase.Get(), false, false, click, window, &table, &field, name),
                  c.fField != 0);
        // Orders keeps its entry (an empty fields menu); Lonely has none.
        EXPECT_EQ(sShownTitle, "tables");
        // Nine of the ten tables appear. As Lonely is skipped, positions follow the table numbers
        // only up to Regions: position 3 is L1, table 5.
        EXPECT_EQ(sShownItems, (std::vector<std::string>{"Orders", "Customers", "Regions", "L1", "L2", "L3", "L4",
                                                         "L5", "L6"}));
        EXPECT_EQ(table, c.fTable);
        EXPECT_EQ(field, c.fField);
        EXPECT_EQ(name.ToStdString(), c.fName);
    }

    // One table's fields.
    sPickItem = 2;
    sPickSubItem = -1;
    short field = -1;
    VString name;
    EXPECT_TRUE(getpopupmenufile(fDatabase.Get(), 2, false, false, click, window, &field, name));
    EXPECT_EQ(sShownTitle, "fields");
    EXPECT_EQ(sShownItems, (std::vector<std::string>{"Code", "Name", "Region"}));
    EXPECT_EQ(field, 3);
    EXPECT_EQ(name.ToStdString(), "Region");
    // An unknown table number is refused, and the field 3 left by the call before is set back to
    // 0.
    EXPECT_FALSE(getpopupmenufile(fDatabase.Get(), 99, false, false, click, window, &field, name));
    EXPECT_EQ(field, 0);
    // Emptied so that a title found afterwards could only come from a new menu; it stays empty
    // when the procedure is not called.
    sShownTitle.clear();
    EXPECT_FALSE(getpopupmenufile(fDatabase.Get(), 4, false, false, click, window, &field, name));
    EXPECT_EQ(sShownTitle, "");   // no fields menu: nothing shown
    EXPECT_EQ(name.ToStdString(), "");

    // The design process sees every field and table.
    db_SetDesignProcessNumberProc([] { return theprocessid; });
    VRefPtr<VMenu> all = AdoptRef(CreateFieldsMenu(fDatabase.Get(), Proxy(4), false, true, VString("field")));
    ASSERT_TRUE(all);
    EXPECT_EQ(Titles(all.Get()), std::vector<std::string>{"A"});
    db_SetDesignProcessNumberProc(nullptr);

    // Headless, the menu is logged and nothing is chosen.
    dbfm_detail::SetPopUpMenuProc(nullptr);
    short table = -1;
    EXPECT_FALSE(getpopupmenuall(fDatabase.Get(), false, false, click, window, &table, &field, name));
    EXPECT_EQ(table, 0);
}

TEST(StructureListTree, CopiesAreDeepAndChildrenAreCounted)
{
    VRefPtr<VTree> children(new VTree(), false);
    VTreeCustomData::SetCustomDataX(children->NewChild(VString("b"), 2, nullptr), 20);
    VRefPtr<VTree> tree(new VTree(), false);
    VTreeItem* item = tree->NewChild(VString("a"), 1, nullptr);
    VTreeCustomData::SetCustomDataXl(item, 7);
    item->SetChildren(children.Get());
    // One reference belongs to the variable and one to the item.
    EXPECT_EQ(children->GetRefCount(), 2);
    item->SetChildren(children.Get());   // the same children: no second count
    // A second count would never be given back, and the children would outlive the tree.
    EXPECT_EQ(children->GetRefCount(), 2);

    VRefPtr<VTree> copy(new VTree(*tree, nullptr), false);
    VTreeItem* copied = copy->GetChildAt(0);
    ASSERT_NE(copied, nullptr);
    // The copy must have its own children and custom data; with shared ones, writing 8 below would
    // change the original's 7.
    EXPECT_NE(copied->GetChildren(), children.Get());
    EXPECT_NE(copied->GetCustomData(), item->GetCustomData());
    VTreeCustomData::SetCustomDataXl(copied, 8);
    EXPECT_EQ(VTreeCustomData::GetCustomDataXl(item), 7);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(copied->GetChildren()->GetChildAt(0)), 20);
    // The 20 belongs to the child, not to this item, and a value that was never set reads as 0.
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(copied), 0);   // absent

    // Emptying the tree releases the item's reference to its children, leaving the variable's. The
    // item pointer must not be used after this.
    tree->MakeEmpty();
    EXPECT_EQ(children->GetRefCount(), 1);

    VRefPtr<VTree> names(new VTree(), false);
    for (const char* n : {"b", "C", "a", "B"})
        names->NewChild(VString(n), 0, nullptr);
    names->SortFirstLevelChildren(false);
    // Descending order puts C first only when case is ignored; by character codes, the small b
    // would lead.
    EXPECT_EQ(Texts(names.Get()).front(), "C");
    names->SortChildren(true);
    // Ascending order shows the same from the other end, as the capital B would come first by
    // character codes. Only the first name is checked, so the order of b and B is left open.
    EXPECT_EQ(Texts(names.Get()).front(), "a");
}

}  // namespace
}  // namespace ovak
