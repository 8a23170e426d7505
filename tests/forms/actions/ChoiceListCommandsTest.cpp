// The choice list commands run by methods: lists saved under a name, loaded
// again as new lists, listed with their IDs, and filled from and read into
// arrays by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "designlists/VDesignLists.h"
#include "forms/actions/VTreeCommands.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

// Each test gets a fresh VEnumManager, installed before it and removed after it, and works on it
// through scripts run by the harness or through direct calls to VTreeCommands. Scripts leave their
// results in harness variables, which are read back with h.Real, h.Text and the two array helpers.
// The manager is registered under fDatabase, a null pointer here, so null serves as an ordinary
// key.
class ChoiceListCommands : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, because the scripts call the commands by
    // their language names.
    static void SetUpTestSuite() { VTreeCommands::InstallLanguageCommands(); }
    void SetUp() override
    {
        // The database the commands run for, with two choice lists read from
        // its design ("Sizes" 1, "Colours" 2).
        fDatabase = nullptr;
        // AdoptRef takes over the reference that new created, and the local pointer drops it when
        // SetUp ends. From then on the registration made by SetManager keeps the lists alive.
        VRefPtr<VEnumManager> lists = AdoptRef(new VEnumManager);
        // The tree is a local that dies with SetUp while tests load the list later, so SetList has
        // to take over its content.
        VTree sizes(nullptr);
        (void)sizes.NewChild(VString("S"), 0, nullptr);
        (void)sizes.NewChild(VString("M"), 0, nullptr);
        lists->SetList(1, VString("Sizes"), sizes);
        VTree colours(nullptr);
        (void)colours.NewChild(VString("red"), 0, nullptr);
        lists->SetList(2, VString("Colours"), colours);
        VEnumManager::SetManager(fDatabase, lists.Get());
    }
    // The registration is static and would outlive the fixture, so later suites in the same
    // process would find these lists.
    void TearDown() override { VEnumManager::SetManager(fDatabase, nullptr); }

    // Returns the elements of a text array left by a script. An unknown variable or one that is no
    // array gives an empty vector, so a comparison with expected elements fails instead of reading
    // a null cell.
    std::vector<std::string> Texts(const char* inName)
    {
        std::vector<std::string> out;
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || !IsArrayKind(cell->fKind))
            return out;
        // Elements count from 1 up to and including the count; element 0 is never part of the
        // result.
        for (int i = 1; i <= cv_ArrayCount(*cell); ++i) {
            VString s;
            (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
            out.push_back(s.ToStdString());
        }
        return out;
    }
    // Same contract as Texts, for longint arrays: elements 1 to the count, or nothing when the
    // variable is missing or no array.
    std::vector<int32_t> Longs(const char* inName)
    {
        std::vector<int32_t> out;
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || !IsArrayKind(cell->fKind))
            return out;
        for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
            out.push_back(GetLongFromArray(*cell, i));
        return out;
    }

    interp_test::Harness h;
    V8ZDatabase* fDatabase = nullptr;
};

using Strings = std::vector<std::string>;
using Ids = std::vector<int32_t>;

TEST_F(ChoiceListCommands, LoadedListsAreNewCopiesAndUnknownNamesGiveZero)
{
    // The append to vOne comes before vTwo is counted, so a shared tree would show 3 there. vCount
    // is taken before the append and has to be 2.
    ASSERT_EQ(h.Run("vOne:=Load hierarchy by name(\"Sizes\")\nvTwo:=Load hierarchy by name(\"Sizes\")\n"
                    "vNone:=Load hierarchy by name(\"Nothing\")\nvCount:=Count hierarchy items(vOne)\n"
                    "Get hierarchy item(vOne;2;vRef;vText)\n"
                    "Append to hierarchy(vOne;\"L\";3)\nvCountTwo:=Count hierarchy items(vTwo)\n"
                    "Declare text array(aNames;0)\nDeclare longint array(aIds;0)\nGet hierarchy names(aIds;aNames)\n"
                    "vOK:=OK"),
              0);
    EXPECT_NE(h.Real("vOne"), 0);
    EXPECT_NE(h.Real("vOne"), h.Real("vTwo"));
    EXPECT_EQ(h.Real("vNone"), 0);
    EXPECT_EQ(h.Real("vCount"), 2);
    EXPECT_EQ(h.Text("vText"), "M");
    // Changing a loaded list changes neither the other copy nor the choice list.
    EXPECT_EQ(h.Real("vCountTwo"), 2);
    EXPECT_EQ(Longs("aIds"), (Ids{1, 2}));
    EXPECT_EQ(Texts("aNames"), (Strings{"Sizes", "Colours"}));
    // OK is still 1 at the end of the script, although the lookup of "Nothing" gave 0 on the way.
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_TRUE(h.Run("Clear hierarchy(vOne)\nClear hierarchy(vTwo)") == 0);
}

TEST_F(ChoiceListCommands, SavingReplacesByNameOrAddsWithTheNextId)
{
    // vList is cleared before "Sizes" is loaded back, so "XL" and 20 can only come from the saved
    // copy. The highest ID is 2 when "Fits" is saved, which gives it 3.
    ASSERT_EQ(h.Run("vList:=New hierarchy\nAppend to hierarchy(vList;\"XS\";10)\nAppend to hierarchy(vList;\"XL\";20)\n"
                    "Save hierarchy by name(vList;\"Sizes\")\nSave hierarchy by name(vList;\"Fits\")\n"
                    "Save hierarchy by name(vList;\"\")\nSave hierarchy by name(0;\"Ghost\")\n"
                    "Clear hierarchy(vList)\n"
                    "Declare text array(aNames;0)\nDeclare longint array(aIds;0)\nGet hierarchy names(aIds;aNames)\n"
                    "vBack:=Load hierarchy by name(\"Sizes\")\nGet hierarchy item(vBack;2;vRef;vText)"),
              0);
    // "Sizes" keeps its ID; "Fits" comes after the highest; an empty name
    // and an unknown list save nothing.
    EXPECT_EQ(Longs("aIds"), (Ids{1, 2, 3}));
    EXPECT_EQ(Texts("aNames"), (Strings{"Sizes", "Colours", "Fits"}));
    EXPECT_EQ(h.Text("vText"), "XL");
    EXPECT_EQ(h.Real("vRef"), 20);
}

// By number: 0 and -1 load nothing; a known number gives a new list of
// the language that keeps the number, an unreadable one an empty list;
// saving by number replaces that list's content under its name.
TEST_F(ChoiceListCommands, ListsByNumberAreNewListsThatKeepTheirNumber)
{
    // This is the same manager the commands use, so saves made through them are visible here.
    // RetainManager hands out a reference, which AdoptRef takes over and releases.
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fDatabase));
    lists->SetEntry(7, VString("Damaged"));
    for (int32_t none : {0, -1}) {
        // Starts at 99 so that a 0 afterwards proves the call wrote it.
        int32_t reference = 99;
        VTreeCommands::Command8Z_LoadListByID(none, reference, fDatabase);
        EXPECT_EQ(reference, 0) << none;
        EXPECT_EQ(VTreeCommands::Command8Z_LoadListByID(none, fDatabase), nullptr) << none;
    }
    int32_t sizes = 0, again = 0, damaged = 0;
    VTreeCommands::Command8Z_LoadListByID(1, sizes, fDatabase);
    VTreeCommands::Command8Z_LoadListByID(1, again, fDatabase);
    VTreeCommands::Command8Z_LoadListByID(7, damaged, fDatabase);
    ASSERT_NE(sizes, 0);
    EXPECT_NE(sizes, again);
    // Turns the number a script would hold into the tree itself, with a reference of its own.
    VRefPtr<VTree> list = AdoptRef(VTreeCommands::RetainVTree(sizes));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsLanguageOwned());
    ASSERT_EQ(list->GetChildCount(), 2u);
    // Children count from 0 here, while Get hierarchy item counts from 1: "M" is child 1 but item
    // 2.
    EXPECT_EQ(list->GetChildAt(1)->GetText().ToStdString(), "M");
    int32_t number = 0;
    ASSERT_TRUE(list->GetCustomData(number));
    EXPECT_EQ(number, 1);
    VRefPtr<VTree> empty = AdoptRef(VTreeCommands::RetainVTree(damaged));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetChildCount(), 0u);
    // The form without a reference keeps no number.
    VRefPtr<VTree> plain = AdoptRef(VTreeCommands::Command8Z_LoadListByID(2, fDatabase));
    ASSERT_TRUE(plain);
    // Only the return value counts, as number still holds 1 from the check above.
    EXPECT_FALSE(plain->GetCustomData(number));

    (void)list->NewChild(VString("L"), 3, nullptr);
    // Only a number the manager knows can be saved to: 1 is replaced, while 42 and a null tree are
    // refused. "L" makes the third item, which the reload below has to show.
    EXPECT_TRUE(VTreeCommands::Command8Z_SaveListByID(list.Get(), 1, fDatabase));
    EXPECT_FALSE(VTreeCommands::Command8Z_SaveListByID(list.Get(), 42, fDatabase));
    EXPECT_FALSE(VTreeCommands::Command8Z_SaveListByID(nullptr, 1, fDatabase));
    VRefPtr<VTree> back = AdoptRef(lists->CreateVTreeFromEnum(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetChildCount(), 3u);
    VString name;
    ASSERT_TRUE(lists->FindByID(1, name));
    EXPECT_EQ(name.ToStdString(), "Sizes");
    // "Sizes", "Colours" and "Damaged"; the refused save to 42 made no entry.
    EXPECT_EQ(lists->GetLists().size(), 3u);   // nothing added
    // The references go into the script as literal numbers. The plain list has none and is
    // released by its pointer alone.
    EXPECT_EQ(h.Run("Clear hierarchy(" + std::to_string(sizes) + ")\nClear hierarchy(" + std::to_string(again) +
                    ")\nClear hierarchy(" + std::to_string(damaged) + ")"),
              0);
}

TEST_F(ChoiceListCommands, ArraysFillAndReadListsByNameOrReference)
{
    // "Colours" starts with the single item "red", so three items without it show that the content
    // is replaced, not extended.
    ASSERT_EQ(h.Run("Declare text array(aIn;3)\naIn{1}:=\"one\"\naIn{2}:=\"two\"\naIn{3}:=\"three\"\n"
                    "Declare longint array(aRefs;3)\naRefs{1}:=7\naRefs{2}:=8\naRefs{3}:=9\n"
                    // An existing choice list is refilled, a new name makes one.
                    "Array to hierarchy(aIn;\"Colours\";aRefs)\nArray to hierarchy(aIn;\"Numbers\")\n"
                    "Declare text array(aOut;0)\nDeclare longint array(aOutRefs;0)\n"
                    "Hierarchy to array(\"Colours\";aOut;aOutRefs)\n"
                    "Declare text array(aNew;0)\nDeclare longint array(aNewRefs;0)\n"
                    "Hierarchy to array(\"Numbers\";aNew;aNewRefs)\n"
                    // An unknown name leaves the arrays as they are.
                    "Declare text array(aKept;1)\naKept{1}:=\"kept\"\nHierarchy to array(\"Nothing\";aKept)\n"
                    // A list reference still works both ways.
                    "vList:=New hierarchy\nArray to hierarchy(aIn;vList)\nDeclare text array(aByRef;0)\n"
                    "Hierarchy to array(vList;aByRef)\nClear hierarchy(vList)\n"
                    "Declare text array(aNames;0)\nDeclare longint array(aIds;0)\nGet hierarchy names(aIds;aNames)"),
              0);
    EXPECT_EQ(Texts("aOut"), (Strings{"one", "two", "three"}));
    EXPECT_EQ(Longs("aOutRefs"), (Ids{7, 8, 9}));
    EXPECT_EQ(Texts("aNew"), (Strings{"one", "two", "three"}));
    // Without a reference array the items are numbered by their position.
    EXPECT_EQ(Longs("aNewRefs"), (Ids{1, 2, 3}));
    EXPECT_EQ(Texts("aKept"), (Strings{"kept"}));
    EXPECT_EQ(Texts("aByRef"), (Strings{"one", "two", "three"}));
    // "Numbers" is added at the end, and filling vList by reference adds no name.
    EXPECT_EQ(Texts("aNames"), (Strings{"Sizes", "Colours", "Numbers"}));
}

// A component that may not act on its host changes no choice list.
class RestrictedComponent : public V8ZDatabase {
public:
    // Restricts nothing by itself; the test also turns off the access to the host.
    bool IsComponent() const override { return true; }
};

TEST_F(ChoiceListCommands, AComponentMayNotChangeChoiceLists)
{
    // The component is a local, so the previous host has to be back in place before it is
    // destroyed.
    V8ZDatabase* previous = db_GetHostDatabase();
    RestrictedComponent component;
    component.SetUnrestrictedAccessToHostFromCommands(false);
    db_SetHostDatabase(&component);
    // Two separate scripts, so that the error of the first command cannot hide the result of the
    // second.
    const int error = h.Run("Declare text array(aIn;1)\naIn{1}:=\"x\"\nArray to hierarchy(aIn;\"Sizes\")");
    const int saveError = h.Run("vList:=New hierarchy\nSave hierarchy by name(vList;\"Fits\")");
    db_SetHostDatabase(previous);
    EXPECT_EQ(error, -10511);
    EXPECT_EQ(saveError, -10511);
    // A change could land with either database, so both are looked at; one without a manager has
    // no lists to check.
    for (V8ZDatabase* database : {fDatabase, static_cast<V8ZDatabase*>(&component)}) {
        VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(database));
        if (!lists)
            continue;
        EXPECT_FALSE(lists->FindByName(VString("Fits"), nullptr));
        int id = 0;
        if (lists->FindByName(VString("Sizes"), &id)) {
            VRefPtr<VTree> sizes = AdoptRef(lists->CreateVTreeFromEnum(id));
            // Still "S" and "M"; a refill from the array would leave one item.
            EXPECT_EQ(sizes->GetItems().size(), 2u);
        }
    }
    // The key is the address of a local, so its entry has to go while the component still exists.
    VEnumManager::SetManager(&component, nullptr);
}

}   // namespace
