// Hierarchical lists handled by reference: the registry's references, the
// structural operations on the list model with their refusals, positions
// by default state, the pending selection of a list that no form shows,
// finding with wildcards, and the language's list commands run by methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/actions/VTreeCommands.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"

using namespace ovak;

namespace {

using T = VTreeCommands;

// A list "a" (1), "b" (2) with the sublist "b1" (21), "b2" (22), "c" (3).
struct Fixture {
    // Both references are taken by member initializers, so the two lists exist before the
    // constructor body fills them. No database is named as their owner.
    int32_t fList = T::NewVTree(nullptr);
    int32_t fSub = T::NewVTree(nullptr);
    Fixture()
    {
        EXPECT_TRUE(T::Command8Z_AppendToList(fSub, VString("b1"), 21, 0, false));
        EXPECT_TRUE(T::Command8Z_AppendToList(fSub, VString("b2"), 22, 0, false));
        EXPECT_TRUE(T::Command8Z_AppendToList(fList, VString("a"), 1, 0, false));
        // The item takes the sublist itself, not a copy: tests that add to fSub afterwards see the
        // new items through fList, and an insertion made through fList shows up in fSub.
        EXPECT_TRUE(T::Command8Z_AppendToList(fList, VString("b"), 2, fSub, true));
        EXPECT_TRUE(T::Command8Z_AppendToList(fList, VString("c"), 3, 0, false));
    }
    // fSub has a reference of its own besides its place under "b", and some tests detach it from
    // there, so clearing fList alone could leave it behind.
    ~Fixture()
    {
        T::Command8Z_ClearList(fList, true, nullptr);
        T::Command8Z_ClearList(fSub, true, nullptr);
    }
    // Returns the texts of the top level only: for the fixture's main list that is a, b, c,
    // without b1 and b2. It works for whatever reference is passed, so tests also use it on copies
    // and on lists read from blobs.
    std::vector<std::string> Texts(int32_t inRef) const
    {
        std::vector<VString> texts;
        EXPECT_TRUE(T::Command8Z_ListToArray(inRef, texts, nullptr));
        std::vector<std::string> out;
        for (const VString& text : texts)
            out.push_back(text.ToStdString());
        return out;
    }
};

TEST(TreeCommands, ReferencesAreGivenOnceAndRefusedWhenBad)
{
    // Declarators in one declaration are initialized from left to right, so "first" really is
    // created before "second" and the comparison below is well defined.
    const int32_t first = T::NewVTree(nullptr), second = T::NewVTree(nullptr);
    EXPECT_GT(second, first);
    EXPECT_TRUE(T::IsTreeRefValid(first, nullptr));
    T::Command8Z_ClearList(first, false, nullptr);   // the language lets it go
    EXPECT_FALSE(T::IsTreeRefValid(first, nullptr));
    const int32_t third = T::NewVTree(nullptr);
    EXPECT_NE(third, first);   // a number is never given again
    // Four kinds of bad reference: zero, a negative number, one already cleared, and one well
    // above the latest number given.
    for (int32_t bad : {0, -1, first, third + 1000})
        EXPECT_FALSE(T::IsTreeRefValid(bad, nullptr)) << bad;

    // A host and its components share their lists; a list of the built-in
    // dialogs is a list for their code alone, which sees every list, a
    // menu's list too; for other code a menu's list is no list.
    interp_test::Harness host, component;
    V8ZDatabase* database = host.ApplicationDatabase();
    V8ZDatabase* other = component.ApplicationDatabase();
    // The dialogs are opened from the source tree's resource folder, so this test needs that
    // folder at run time. The assertion after the opening keeps the later calls from using a null
    // database.
    auto resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    const int32_t owned = T::NewVTree(database);
    EXPECT_TRUE(T::IsTreeRefValid(owned, database));
    EXPECT_TRUE(T::IsTreeRefValid(owned, other));
    EXPECT_TRUE(T::IsTreeRefValid(owned, dialogs.Get()));
    const int32_t dialogList = T::NewVTree(dialogs.Get());
    EXPECT_TRUE(T::IsTreeRefValid(dialogList, dialogs.Get()));
    EXPECT_FALSE(T::IsTreeRefValid(dialogList, database));
    T::Command8Z_ClearList(dialogList, false, database);   // not cleared from other code
    EXPECT_TRUE(T::IsTreeRefValid(dialogList, dialogs.Get()));
    VRefPtr<VTree> menu(T::RetainVTree(third), false);
    menu->SetMenu(true);
    EXPECT_FALSE(T::IsTreeRefValid(third, database));
    EXPECT_TRUE(T::IsTreeRefValid(third, nullptr));
    EXPECT_TRUE(T::IsTreeRefValid(third, dialogs.Get()));
    // The test drops its own pointer before the references are cleared, so it does not keep the
    // menu's list alive past the cleanup.
    menu = nullptr;
    // Null is passed as the asking database because "third" is now a menu's list: the checks above
    // show that it counts as no list for the ordinary database but as a valid one for null.
    for (int32_t ref : {second, third, owned})
        T::Command8Z_ClearList(ref, false, nullptr);
    // This list has to be cleared on behalf of the dialogs' own database, since the attempt made
    // for the other database left it in place.
    T::Command8Z_ClearList(dialogList, false, dialogs.Get());
    EXPECT_FALSE(T::IsTreeRefValid(dialogList, nullptr));

    // Unknown lists leave outputs alone.
    int32_t count = 7, position = 7, parent = 7, copy = 7;
    // The outputs start at 7 and "kept", values that no call would produce here, so an output left
    // alone can be told from one that was written.
    VString text("kept");
    int32_t itemRef = 7;
    T::Command8Z_CountListItems(0, VString(), true, count, nullptr);
    EXPECT_EQ(count, 0);   // the count starts at 0
    EXPECT_FALSE(T::Command8Z_GetListItem(-5, VString(), 1, false, itemRef, text, nullptr, nullptr, nullptr));
    EXPECT_EQ(itemRef, 7);
    EXPECT_EQ(text.ToStdString(), "kept");
    T::Command8Z_ListItemParent(0, VString(), 1, false, parent, nullptr);
    EXPECT_EQ(parent, 7);
    // Position and copy are set to 0 for an unknown list, whereas the parent above keeps its 7. A
    // caller that wants to detect a missing parent must therefore preset that output.
    T::Command8Z_ListItemPosition(0, VString(), 1, position, nullptr);
    EXPECT_EQ(position, 0);
    T::Command8Z_CopyList(0, copy);
    EXPECT_EQ(copy, 0);
    EXPECT_FALSE(T::Command8Z_AppendToList(0, VString("x"), 1, 0, false));
}

TEST(TreeCommands, SublistsAttachWithoutLoops)
{
    Fixture f;
    // The list's own reference as a sublist: appended without one.
    EXPECT_TRUE(T::Command8Z_AppendToList(f.fList, VString("self"), 4, f.fList, false));
    // A sublist that holds the list itself: refused, the item stays.
    EXPECT_TRUE(T::Command8Z_AppendToList(f.fSub, VString("loop"), 23, 0, false));
    // fSub already hangs under "b" of fList, so giving fList to one of its items would close a
    // circle: fList, b, fSub, loop, fList.
    EXPECT_FALSE(
        T::Command8Z_SetListItem(f.fSub, VString(), 23, false, VString("loop"), 23, f.fList, nullptr, nullptr));
    int32_t count = 0;
    T::Command8Z_CountListItems(f.fList, VString(), true, count, nullptr);
    EXPECT_EQ(count, 7);   // a, b, b1, b2, loop, c, self
    // The two kinds of loop end differently on appending: a list given to itself is accepted as an
    // item without sublist, while an indirect loop makes the whole call fail and adds no item.
    EXPECT_FALSE(T::Command8Z_AppendToList(f.fSub, VString("x"), 24, f.fList, false));

    // Set with -1 keeps the sublist, an unknown one removes it.
    int32_t ref = 0, sublist = -1;
    VString text;
    // The text changes and the sublist stays, which shows that -1 means "leave as it is" and is
    // not looked up as a reference.
    EXPECT_TRUE(T::Command8Z_SetListItem(f.fList, VString(), 2, false, VString("B"), 2, -1, nullptr, nullptr));
    ASSERT_TRUE(T::Command8Z_GetListItem(f.fList, VString(), 2, false, ref, text, &sublist, nullptr, nullptr));
    EXPECT_EQ(text.ToStdString(), "B");
    EXPECT_EQ(sublist, f.fSub);
    // 999999 is a number no list here has. The output still holds fSub from the previous read, so
    // the 0 found below must have been written by the new call.
    EXPECT_TRUE(T::Command8Z_SetListItem(f.fList, VString(), 2, false, VString("B"), 2, 999999, nullptr, nullptr));
    ASSERT_TRUE(T::Command8Z_GetListItem(f.fList, VString(), 2, false, ref, text, &sublist, nullptr, nullptr));
    EXPECT_EQ(sublist, 0);
}

TEST(TreeCommands, PositionsFollowTheDefaultState)
{
    Fixture f;
    int32_t count = 0;
    // With false, only items reachable through expanded parents are counted: a, b, b1, b2, c. With
    // true, as further down, collapsed sublists are counted as well.
    T::Command8Z_CountListItems(f.fList, VString(), false, count, nullptr);
    EXPECT_EQ(count, 5);   // "b" was appended expanded
    // Collapsed by default: its children leave the count and the positions.
    const bool collapsed = false;
    // The state goes in through a pointer, so a caller can pass null when it has none to give. The
    // -1 before it keeps b's sublist attached while the item is collapsed.
    EXPECT_TRUE(T::Command8Z_SetListItem(f.fList, VString(), 2, false, VString("b"), 2, -1, &collapsed, nullptr));
    T::Command8Z_CountListItems(f.fList, VString(), false, count, nullptr);
    EXPECT_EQ(count, 3);
    T::Command8Z_CountListItems(f.fList, VString(), true, count, nullptr);
    EXPECT_EQ(count, 5);
    int32_t ref = 0;
    VString text;
    // With b collapsed the positions are a 1, b 2, c 3. Expanded, position 3 would have been b1.
    ASSERT_TRUE(T::Command8Z_GetListItem(f.fList, VString(), 3, false, ref, text, nullptr, nullptr, nullptr));
    EXPECT_EQ(text.ToStdString(), "c");
    // Asking the position of a hidden item expands its parents.
    int32_t position = 0, parent = 0;
    // This query changes the list: b is open afterwards, the positions become a 1, b 2, b1 3, b2
    // 4, and c moves from 3 to 5. Positions remembered from before the call no longer hold.
    T::Command8Z_ListItemPosition(f.fList, VString(), 22, position, nullptr);
    EXPECT_EQ(position, 4);
    T::Command8Z_ListItemParent(f.fList, VString(), 22, false, parent, nullptr);
    EXPECT_EQ(parent, 2);
    // The preset 5 differs from 0 and from the earlier answer 2, so it shows that a top-level item
    // gives no answer at all, not a parent of 0.
    parent = 5;
    T::Command8Z_ListItemParent(f.fList, VString(), 1, false, parent, nullptr);
    EXPECT_EQ(parent, 5);   // a top-level item leaves it
}

TEST(TreeCommands, InsertDeleteSortAndCopy)
{
    Fixture f;
    // Insert before b1, in b's sublist.
    EXPECT_TRUE(T::Command8Z_InsertListItem(f.fList, VString(), false, 21, VString("b0"), 20, nullptr, 0, false));
    EXPECT_EQ(f.Texts(f.fSub), (std::vector<std::string>{"b0", "b1", "b2"}));
    // No item has the reference 777, so nothing is inserted. The refused call does not count as an
    // addition either: the next deletion by item 0 still hits b0.
    EXPECT_FALSE(T::Command8Z_InsertListItem(f.fList, VString(), false, 777, VString("x"), 9, nullptr, 0, false));
    // Item 0 addresses the last added item (b0 here).
    T::Command8Z_DeleteListItem(f.fList, VString(), false, 0, false, nullptr);
    EXPECT_EQ(f.Texts(f.fSub), (std::vector<std::string>{"b1", "b2"}));
    // Deleting b without its sublist leaves the sublist usable.
    T::Command8Z_DeleteListItem(f.fList, VString(), false, 2, false, nullptr);
    EXPECT_EQ(f.Texts(f.fList), (std::vector<std::string>{"a", "c"}));
    // Deleting b removes one holder of fSub; the reference the fixture obtained from NewVTree
    // keeps the list alive.
    EXPECT_TRUE(T::IsTreeRefValid(f.fSub, nullptr));
    EXPECT_EQ(f.Texts(f.fSub), (std::vector<std::string>{"b1", "b2"}));

    // The flag false asks for descending order, which turns b1, b2 into b2, b1.
    T::Command8Z_SortList(f.fSub, false);
    EXPECT_EQ(f.Texts(f.fSub), (std::vector<std::string>{"b2", "b1"}));
    int32_t copy = 0;
    T::Command8Z_CopyList(f.fSub, copy);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, f.fSub);
    // The append reaches the copy alone, giving 3 items there against 2 in the source, so the two
    // lists share no item storage.
    EXPECT_TRUE(T::Command8Z_AppendToList(copy, VString("only in the copy"), 9, 0, false));
    EXPECT_EQ(f.Texts(f.fSub).size(), 2u);
    EXPECT_EQ(f.Texts(copy).size(), 3u);
    T::Command8Z_ClearList(copy, false, nullptr);
    EXPECT_FALSE(T::IsTreeRefValid(copy, nullptr));
}

TEST(TreeCommands, PendingSelectionOfAListNoFormShows)
{
    Fixture f;
    std::vector<int32_t> selected;
    // With b expanded the list has five positions, so 0, 6 and -1 fall outside and 2 and 5 remain,
    // in the order given.
    T::Command8Z_SelectListItemByPosition(f.fList, VString(), {0, 2, 6, -1, 5}, nullptr);
    T::Command8Z_SelectedListItems(f.fList, VString(), selected, false, nullptr);
    EXPECT_EQ(selected, (std::vector<int32_t>{2, 5}));   // positions outside the list are dropped
    // The same selection read as references: position 2 is b with reference 2, and position 5 is c
    // with reference 3.
    T::Command8Z_SelectedListItems(f.fList, VString(), selected, true, nullptr);
    EXPECT_EQ(selected, (std::vector<int32_t>{2, 3}));
    // The selection keeps the order of the request, not that of the list: 22 comes before 1, and
    // read as positions this gives 4, then 1.
    T::Command8Z_SelectListItemByReference(f.fList, {22, 1}, nullptr);
    T::Command8Z_SelectedListItems(f.fList, VString(), selected, true, nullptr);
    EXPECT_EQ(selected, (std::vector<int32_t>{22, 1}));
    T::Command8Z_SelectedListItems(f.fList, VString(), selected, false, nullptr);
    EXPECT_EQ(selected, (std::vector<int32_t>{4, 1}));
    // The current item is the last of the pending selection.
    int32_t ref = 0;
    VString text;
    // Item number 0 together with true means the current item, here reference 1, the last one
    // selected. The deletion test passes 0 with false and gets the last added item instead.
    ASSERT_TRUE(T::Command8Z_GetListItem(f.fList, VString(), 0, true, ref, text, nullptr, nullptr, nullptr));
    EXPECT_EQ(text.ToStdString(), "a");
}

TEST(TreeCommands, FindsWithWildcards)
{
    Fixture f;
    // The capital letter checks that case is ignored: "b@" has to find Bravo, just as "B2" has to
    // find b2.
    T::Command8Z_AppendToList(f.fList, VString("Bravo"), 4, 0, false);
    // Scope 0 looks at the top level and scope 1 at the sublists too; fByRef chooses whether
    // matches come back as references or as positions.
    struct Case {
        const char* fValue;
        int32_t fScope;
        bool fByRef;
        std::vector<int32_t> fResults;
    };
    // The positions are a 1, b 2, b1 3, b2 4, c 5, Bravo 6. So "b@" in scope 1 gives 2, 3, 4, 6.
    // Scope 0 skips b1 and b2 as matches but still counts their rows, which is why "@" gives 1, 2,
    // 5, 6.
    const Case kCases[] = {
        {"b@", 0, true, {2, 4}}, {"b@", 1, true, {2, 21, 22, 4}}, {"b@", 1, false, {2, 3, 4, 6}}, {"B2", 1, true, {22}},
        {"z@", 1, true, {}},     {"@", 0, false, {1, 2, 5, 6}},
    };
    for (const Case& c : kCases) {
        std::vector<int32_t> results;
        int32_t found = 0;
        T::Command8Z_FindInList(f.fList, VString(), VString(c.fValue), c.fScope, &results, c.fByRef, found, nullptr);
        EXPECT_EQ(results, c.fResults) << c.fValue << " scope " << c.fScope;
        // The single result is the first match in list order, or 0 when nothing matches; it
        // follows the same choice of references or positions as the array.
        EXPECT_EQ(found, c.fResults.empty() ? 0 : c.fResults.front()) << c.fValue;
    }
    // Collapsed items hide their children from a search by position.
    const bool collapsed = false;
    EXPECT_TRUE(T::Command8Z_SetListItem(f.fList, VString(), 2, false, VString("b"), 2, -1, &collapsed, nullptr));
    std::vector<int32_t> results;
    int32_t found = 0;
    // With b closed the positions are a 1, b 2, c 3, Bravo 4. b1 and b2 have none, so they drop
    // out even though scope 1 covers sublists.
    T::Command8Z_FindInList(f.fList, VString(), VString("b@"), 1, &results, false, found, nullptr);
    EXPECT_EQ(results, (std::vector<int32_t>{2, 4}));
}

TEST(TreeCommands, PropertiesKeepWhatWasGiven)
{
    Fixture f;
    const int32_t icon = 12, zeroHeight = 0;
    const bool editable = true;
    // Null stands for a property that is not given and leaves its "set" flag false. The height is
    // given, but as 0, and that ends the same way.
    T::Command8Z_SetListProperties(f.fList, 2, &icon, &zeroHeight, nullptr, nullptr, &editable);
    VTree::Properties p;
    ASSERT_TRUE(T::Command8Z_GetListProperties(f.fList, p));
    EXPECT_EQ(p.fAppearance, 2);
    EXPECT_TRUE(p.fIconSet);
    EXPECT_EQ(p.fIcon, 12);
    EXPECT_FALSE(p.fLineHeightSet);   // a height of 0 is not stored
    EXPECT_FALSE(p.fDoubleClickSet);
    EXPECT_TRUE(p.fEditableSet && p.fEditable);
    EXPECT_FALSE(T::Command8Z_GetListProperties(0, p));
}

// The language commands are installed once for the suite, before its first test, because the
// method texts run below could not call them otherwise. The later tests outside this namespace use
// the same fixture.
class TreeLanguageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { VTreeCommands::InstallLanguageCommands(); }
};

TEST_F(TreeLanguageTest, MethodsHandleListsByReference)
{
    interp_test::Harness h;
    // Run answers the error number of the method, 0 when it went through. The results are
    // collected in process variables and read back after the lists themselves have been cleared.
    ASSERT_EQ(h.Run("vList:=New hierarchy\n"
                    "vSub:=New hierarchy\n"
                    "Append to hierarchy(vSub;\"two-a\";21)\n"
                    "Append to hierarchy(vList;\"one\";1)\n"
                    "Append to hierarchy(vList;\"two\";2;vSub;True)\n"
                    "Append to hierarchy(vList;\"three\";3)\n"
                    "vValid:=Is a hierarchy(vList)\n"
                    "vAll:=Count hierarchy items(vList;*)\n"
                    "vCopy:=Copy hierarchy(vList)\n"
                    "Sort hierarchy(vCopy;<)\n"
                    "Get hierarchy item(vCopy;1;vRef;vText)\n"
                    "Select hierarchy item by position(vList;3)\n"
                    "vSelected:=Selected hierarchy items(vList;*)\n"
                    "vFound:=Find in hierarchy(vList;\"t@\";1;*)\n"
                    "vParent:=Hierarchy item parent(vList;21)\n"
                    "Clear hierarchy(vCopy)\n"
                    "vCopyValid:=Is a hierarchy(vCopy)\n"
                    "Clear hierarchy(vList;*)\n"
                    "vListValid:=Is a hierarchy(vList)"),
              0);
    EXPECT_TRUE(h.Bool("vValid"));
    // The "*" counts the whole tree: one, two, two-a, three.
    EXPECT_EQ(h.Real("vAll"), 4);
    EXPECT_EQ(h.Text("vText"), "two");   // descending: two, three, one
    EXPECT_EQ(h.Real("vRef"), 2);
    // In vList the third position is two-a, because two was appended expanded, and "*" asks for
    // its reference, 21. This also shows that sorting the copy left vList alone: in the sorted
    // order, position 3 would be three.
    EXPECT_EQ(h.Real("vSelected"), 21);
    // "t@" matches two, two-a and three; the answer is the reference of the first of them in list
    // order.
    EXPECT_EQ(h.Real("vFound"), 2);
    EXPECT_EQ(h.Real("vParent"), 2);
    EXPECT_FALSE(h.Bool("vCopyValid"));
    EXPECT_FALSE(h.Bool("vListValid"));
}

TEST_F(TreeLanguageTest, ArraysFillAndReadTheTopLevel)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("Declare text array(aTexts;3)\n"
                    "aTexts{1}:=\"x\"\n"
                    "aTexts{2}:=\"y\"\n"
                    "aTexts{3}:=\"z\"\n"
                    "Declare text array(aBack;0)\n"
                    "Declare longint array(aRefs;0)\n"
                    "vList:=New hierarchy\n"
                    "Array to hierarchy(aTexts;vList)\n"
                    "Hierarchy to array(vList;aBack;aRefs)\n"
                    "vCount:=Array length(aBack)\n"
                    "vLast:=aBack{3}\n"
                    "vLastRef:=aRefs{3}\n"
                    "Clear hierarchy(vList)"),
              0);
    EXPECT_EQ(h.Real("vCount"), 3);
    EXPECT_EQ(h.Text("vLast"), "z");
    // The array gives texts without references, so the items are numbered by their place: the
    // third element, z, gets 3. Both receiving arrays start empty and are resized by the command.
    EXPECT_EQ(h.Real("vLastRef"), 3);
}

}   // namespace

namespace {

// Appends the four bytes with the highest first: 1000, or 0x3E8, becomes 00 00 03 E8. The shift
// must be a signed type, since the loop ends when it reaches -8.
void Big32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(uint8_t(inValue >> shift));
}

// One old item record after its marker: icon, reference, style, editable,
// the short text (its length byte may claim more than the 35 bytes it
// holds), the children and long-text flags.
void OldRecord(std::vector<uint8_t>& ioBytes, int32_t inRef, const std::string& inShort, bool inChildren,
               const std::string* inLong = nullptr, uint8_t inClaimedLength = 0)
{
    ioBytes.push_back(0);
    ioBytes.push_back(1);   // the marker
    // The offsets into the record count from after the two marker bytes, so the start is taken
    // once these are in place.
    const size_t start = ioBytes.size();
    ioBytes.resize(start + 50, 0);
    // The pointer is taken after the resize, which may move the bytes. Appending the long text can
    // move them again, so the writes through it all come before that.
    uint8_t* r = ioBytes.data() + start;
    r[3] = 7;   // icon 7
    // The reference is made unsigned before shifting and stored with its highest byte first: 300,
    // or 0x12C, becomes 00 00 01 2C.
    r[4] = uint8_t(uint32_t(inRef) >> 24);
    r[5] = uint8_t(uint32_t(inRef) >> 16);
    r[6] = uint8_t(uint32_t(inRef) >> 8);
    r[7] = uint8_t(inRef);
    r[8] = 1;   // bold
    r[9] = 1;
    // The text field runs from offset 11 to 45. Without the cut at 35 bytes a longer text would
    // run into the children flag at 46.
    const size_t length = std::min<size_t>(inShort.size(), 35);
    // A claimed length of 0 means "use the real one", so a test can make the length byte lie in
    // any way except by claiming 0.
    r[10] = inClaimedLength != 0 ? inClaimedLength : uint8_t(length);
    std::memcpy(r + 11, inShort.data(), length);
    // A set children flag makes the records that follow belong to this item's sublist, until an
    // end marker closes it.
    r[46] = inChildren ? 1 : 0;
    r[47] = inLong != nullptr ? 1 : 0;
    if (inLong != nullptr) {
        // The long text follows the fixed 50 bytes with a length of one byte, so a caller must
        // stay within 255 bytes. It comes before the children's records.
        ioBytes.push_back(uint8_t(inLong->size()));
        ioBytes.insert(ioBytes.end(), inLong->begin(), inLong->end());
    }
}

std::vector<uint8_t> OldHeader(uint32_t inTag, uint16_t inLineHeight)
{
    std::vector<uint8_t> bytes;
    Big32(bytes, inTag);
    // The header is 48 bytes: the tag, then 44 bytes that are zero unless set here. The offsets
    // below are written as 4 plus the place after the tag.
    bytes.resize(4 + 44, 0);
    bytes[4 + 37] = 1;   // editable
    bytes[4 + 38] = uint8_t(inLineHeight >> 8);
    bytes[4 + 39] = uint8_t(inLineHeight);
    return bytes;
}

// The pair 0, 0 stands where a record would start with 0, 1 and closes one level. A list with one
// open sublist therefore needs it twice, once for the children and once for the list.
void End(std::vector<uint8_t>& ioBytes)
{
    ioBytes.push_back(0);
    ioBytes.push_back(0);
}

}   // namespace

TEST(TreeBlobs, ListsRoundTripTwoToABlob)
{
    Fixture f;
    // The stored form keeps the line height and editable flag of the list,
    // not its other display properties.
    const int32_t icon = 3, lineHeight = 22;
    const bool editable = true;
    T::Command8Z_SetListProperties(f.fList, 1, &icon, &lineHeight, nullptr, nullptr, &editable);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(T::Command8Z_ListToBlob(blob, f.fList));
    // ListToBlob adds at the end of the bytes, so this size is where the second list begins and
    // what the first reading must leave in the offset.
    const size_t first = blob.size();
    ASSERT_TRUE(T::Command8Z_ListToBlob(blob, f.fSub));
    // Had the refused call written something, the offset after the second reading would fall short
    // of the blob's size below.
    EXPECT_FALSE(T::Command8Z_ListToBlob(blob, 0));   // nothing appended
    int64_t offset = 0;
    int32_t one = 0, two = 0;
    // The offset is both input and output: the reading starts there and moves it past the list, so
    // the second call needs no adjustment in between.
    T::Command8Z_BlobToList(blob.data(), blob.size(), one, offset, nullptr);
    EXPECT_EQ(offset, int64_t(first));
    T::Command8Z_BlobToList(blob.data(), blob.size(), two, offset, nullptr);
    EXPECT_EQ(offset, int64_t(blob.size()));
    ASSERT_NE(one, 0);
    ASSERT_NE(two, 0);
    EXPECT_EQ(f.Texts(one), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.Texts(two), (std::vector<std::string>{"b1", "b2"}));
    int32_t ref = 0, sublist = 0, count = 0;
    VString text;
    ASSERT_TRUE(T::Command8Z_GetListItem(one, VString(), 2, false, ref, text, &sublist, nullptr, nullptr));
    EXPECT_EQ(ref, 2);
    EXPECT_EQ(f.Texts(sublist), (std::vector<std::string>{"b1", "b2"}));
    T::Command8Z_CountListItems(one, VString(), true, count, nullptr);
    EXPECT_EQ(count, 5);
    VTree::Properties p;
    ASSERT_TRUE(T::Command8Z_GetListProperties(one, p));
    EXPECT_TRUE(p.fLineHeightSet && p.fLineHeight == 22);
    EXPECT_TRUE(p.fEditableSet && p.fEditable);
    EXPECT_FALSE(p.fIconSet || p.fAppearanceSet);
    EXPECT_TRUE(T::IsTreeRefValid(one, nullptr));   // the language holds it
    // The fixture clears just the two lists it made itself; those read from the blob belong to the
    // test.
    T::Command8Z_ClearList(one, true, nullptr);
    T::Command8Z_ClearList(two, true, nullptr);
}

TEST(TreeBlobs, DamagedBlobsGiveNoListAndReadNothingPastTheEnd)
{
    Fixture f;
    std::vector<uint8_t> good;
    ASSERT_TRUE(T::Command8Z_ListToBlob(good, f.fList));
    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;
        int64_t fOffset;
        int64_t fOffsetAfter;
    };
    // The headers built here are three numbers of four bytes each, highest byte first: the tag,
    // the version and the payload length, 12 bytes in total.
    std::vector<uint8_t> version2, version0, negative, beyond, truncated, garbage;
    Big32(version2, 0x54524545);
    Big32(version2, 2);
    Big32(version2, 4);
    Big32(version0, 0x54524545);
    Big32(version0, 0);
    Big32(negative, 0x54524545);
    Big32(negative, 1);
    // Read as a signed number, 0xFFFFFFF0 is -16.
    Big32(negative, 0xFFFFFFF0);
    Big32(beyond, 0x54524545);
    Big32(beyond, 1);
    Big32(beyond, 1000);
    // Six bytes hold the tag and half of the version, so the header itself cannot be read.
    truncated.assign(good.begin(), good.begin() + 6);
    // The first 12 bytes stay intact, including a true payload length; what they announce is then
    // filled with bytes that form no stored list.
    garbage.assign(good.begin(), good.begin() + 12);
    garbage.resize(good.size(), 0xEE);
    // The offset tells how far the reading got. It stays put when the header is cut or its version
    // refused, moves to 12 when the length is impossible, and passes the whole payload when the
    // length fits but the content does not.
    std::vector<Case> cases = {
        {"version 2", version2, 0, 0},
        {"version 0 is not an old list", version0, 0, 0},
        {"negative payload", negative, 0, 12},
        {"payload beyond the end", beyond, 0, 12},
        {"truncated header", truncated, 0, 0},
        {"payload that is no bag", garbage, 0, int64_t(good.size())},
        {"negative offset", good, -1, -1},
        {"offset at the end", good, int64_t(good.size()), int64_t(good.size())},
        {"empty", {}, 0, 0},
    };
    for (Case& c : cases) {
        // The start value 99 makes sure that the failing call writes 0 itself.
        int32_t ref = 99;
        int64_t offset = c.fOffset;
        T::Command8Z_BlobToList(c.fBytes.data(), c.fBytes.size(), ref, offset, nullptr);
        EXPECT_EQ(ref, 0) << c.fName;
        EXPECT_EQ(offset, c.fOffsetAfter) << c.fName;
    }
}

TEST(TreeBlobs, OldFormatListsLoadInBothTags)
{
    const std::string longText = "a text longer than the thirty-five bytes a record holds";
    // The two tags are the same four bytes in opposite order. The fields after them are written
    // identically for both, so the tag must not change how numbers are read.
    for (uint32_t tag : {0x424C4C53u, 0x534C4C42u}) {
        std::vector<uint8_t> bytes = OldHeader(tag, 0);
        OldRecord(bytes, 1, "one", false);
        OldRecord(bytes, 2, "", true, &longText);
        // The child follows its parent directly, and the first end marker returns to the top
        // level, where item 3 is then read.
        OldRecord(bytes, 21, "child", false);
        End(bytes);
        // A reader that believed the length byte would take 165 bytes beyond the 35-byte field;
        // the text expected below has exactly 35.
        OldRecord(bytes, 3, std::string(35, 'x'), false, nullptr, 200);   // claims 200 bytes
        End(bytes);
        int32_t ref = 0;
        int64_t offset = 0;
        T::Command8Z_BlobToList(bytes.data(), bytes.size(), ref, offset, nullptr);
        ASSERT_NE(ref, 0);
        EXPECT_EQ(offset, int64_t(bytes.size()));
        // This fixture is here for its Texts helper; its own two lists play no part.
        Fixture reader;
        EXPECT_EQ(reader.Texts(ref), (std::vector<std::string>{"one", longText, std::string(35, 'x')}));
        int32_t itemRef = 0, sublist = 0;
        VString text;
        ASSERT_TRUE(T::Command8Z_GetListItem(ref, VString(), 2, false, itemRef, text, &sublist, nullptr, nullptr));
        EXPECT_EQ(itemRef, 2);
        EXPECT_EQ(reader.Texts(sublist), (std::vector<std::string>{"child"}));
        VTree::Properties p;
        ASSERT_TRUE(T::Command8Z_GetListProperties(ref, p));
        EXPECT_FALSE(p.fLineHeightSet);   // a line height of 0 is not applied
        EXPECT_TRUE(p.fEditable);
        T::Command8Z_ClearList(ref, true, nullptr);
    }
}

TEST(TreeBlobs, OldFormatNestingAndCutRecordsStopTheReading)
{
    // 300 nested levels: the reading stops at the bound, keeping what it read.
    std::vector<uint8_t> deep = OldHeader(0x424C4C53u, 0);
    // Each record claims children and no end marker follows, so every record opens one more level.
    for (int level = 0; level < 300; ++level)
        OldRecord(deep, level + 1, "level", true);
    int32_t ref = 0;
    int64_t offset = 0;
    T::Command8Z_BlobToList(deep.data(), deep.size(), ref, offset, nullptr);
    ASSERT_NE(ref, 0);
    int32_t count = 0;
    T::Command8Z_CountListItems(ref, VString(), true, count, nullptr);
    EXPECT_GT(count, 0);
    // Each level holds one item, so the count equals the depth reached. The limit checked here
    // lies below the 300 levels supplied.
    EXPECT_LE(count, 258);
    EXPECT_LE(offset, int64_t(deep.size()));
    T::Command8Z_ClearList(ref, true, nullptr);

    // A record cut in the middle: the items before it are kept.
    std::vector<uint8_t> cut = OldHeader(0x424C4C53u, 18);
    OldRecord(cut, 1, "whole", false);
    OldRecord(cut, 2, "cut", false);
    // A record takes 52 bytes with its marker, so 32 bytes of the second remain: its reference and
    // the start of its text are there, but not its flags.
    cut.resize(cut.size() - 20);
    // The offset still stands where the deep list ended. The assignment resets it and passes the
    // same variable on, which works because an assignment yields the variable itself.
    T::Command8Z_BlobToList(cut.data(), cut.size(), ref, offset = 0, nullptr);
    ASSERT_NE(ref, 0);
    Fixture reader;
    EXPECT_EQ(reader.Texts(ref), (std::vector<std::string>{"whole"}));
    VTree::Properties p;
    ASSERT_TRUE(T::Command8Z_GetListProperties(ref, p));
    // The line height comes from the header, so it survives although the list breaks off before an
    // end marker.
    EXPECT_EQ(p.fLineHeight, 18);
    EXPECT_LE(offset, int64_t(cut.size()));
    T::Command8Z_ClearList(ref, true, nullptr);
}

TEST_F(TreeLanguageTest, ListsGoThroughBlobs)
{
    interp_test::Harness h;
    // The "*" adds the second list behind the first; without it the blob would be replaced. One
    // variable then carries the offset through three readings: first list, second list, and the
    // end, where the answer is 0.
    ASSERT_EQ(h.Run("vList:=New hierarchy\n"
                    "Append to hierarchy(vList;\"first\";1)\n"
                    "vOther:=New hierarchy\n"
                    "Append to hierarchy(vOther;\"second\";2)\n"
                    "Declare blob(vBlob)\n"
                    "List to blob(vList;vBlob)\n"
                    "List to blob(vOther;vBlob;*)\n"
                    "vOffset:=0\n"
                    "vOne:=Blob to list(vBlob;vOffset)\n"
                    "vTwo:=Blob to list(vBlob;vOffset)\n"
                    "Get hierarchy item(vTwo;1;vRef;vText)\n"
                    "vNone:=Blob to list(vBlob;vOffset)\n"
                    "List to blob(0;vBlob)\n"
                    "vOK:=OK"),
              0);
    EXPECT_EQ(h.Text("vText"), "second");
    EXPECT_NE(h.Real("vOne"), 0);
    EXPECT_EQ(h.Real("vNone"), 0);
    // The variable OK is copied right after the attempt to store list 0, before another command
    // can change it.
    EXPECT_EQ(h.Real("vOK"), 0);
}

// The state of an action as an object: an action no form answers for is
// unchecked, disabled and hidden, titled by its localized name (for an
// action with a parameter, the value it sets); an empty name is
// refused with its error.
TEST_F(TreeLanguageTest, ActionInfoOfAnActionNobodyAnswers)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("vInfo:=Get action info(\"fontSize?value=12pt\";2)\n"
                    "vE:=vInfo.enabled\nvV:=vInfo.visible\nvS:=vInfo.status\nvT:=vInfo.title\n"),
              0);
    EXPECT_FALSE(h.Bool("vE"));
    EXPECT_FALSE(h.Bool("vV"));
    EXPECT_EQ(h.Text("vS"), "unchecked");
    EXPECT_EQ(h.Text("vT"), "12 pt");
    // The empty name is a readable text, so the refusal comes from the commands' own check. Run
    // hands back its error number, the same for both commands.
    EXPECT_EQ(h.Run("vInfo:=Get action info(\"\")\n"), 55685);
    EXPECT_EQ(h.Run("Invoke action(\"\")\n"), 55685);
}
