// The choice list stores: a project's lists file (numbers given by name
// at each load and kept across loads, the counter never going back, a
// locked file, the design lock, names dropped and renamed) checked with
// Python's JSON tool, and a binary database's resource store (made,
// renamed, saved by number, deleted and read again, checked with the
// sqlite3 tool), with the legacy directory, the stamp and the iterator.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VWindow.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"
#include "values/VTree.h"

namespace ovak::restest {
namespace {

// Standard error is merged into the output, and a non-zero exit puts "failed: " in front of it. A
// tool that is absent or rejects its input therefore shows its message in the failed comparison
// instead of passing unnoticed. If the pipe can't be opened, the answer is an empty string.
std::string RunTool(const std::string& inCommand)
{
    std::string out;
    if (FILE* pipe = ::popen((inCommand + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        // fread may return less than a full buffer, so output is gathered by the count read until
        // a read gives nothing.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        if (::pclose(pipe) != 0)
            out = "failed: " + out;
    }
    return out;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadText(const std::string& inPath)
{
    std::ifstream in(inPath);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The list comes back as a raw pointer with its first reference still to be taken, so callers wrap
// it in AdoptRef at once. The items keep the order of the texts, and the database may be null.
VTree* MakeList(V8ZDatabase* inDatabase, std::initializer_list<const char*> inTexts)
{
    VTree* list = new VTree(inDatabase);
    for (const char* text : inTexts)
        (void)list->NewChild(VString(text), 0, nullptr);
    return list;
}

std::string ListItems(const VEnumManager& inLists, int inNumber)
{
    // CreateVTreeFromEnum hands over a reference; adopting it releases the list when the function
    // ends.
    VRefPtr<VTree> list = AdoptRef(inLists.CreateVTreeFromEnum(inNumber));
    if (!list)
        return "<none>";
    std::string out;
    for (const VTree::Item& item : list->GetItems())
        out += (out.empty() ? "" : " ") + item.GetText().ToStdString();
    return out;
}

// Answers 0 for an unknown name. That can't be mistaken for a list here, since the first number
// given in these tests is 1.
int NumberOf(const VEnumManager& inLists, const char* inName)
{
    int number = 0;
    return inLists.FindByName(VString(inName), &number) ? number : 0;
}

// Fixture for a project on disk: a folder "P" with a minimal project file and a Sources folder.
// The lists file itself is left out, so a test either writes it before loading or lets a save
// create it.
class ProjectChoiceLists : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        // mkdir doesn't create parents, so "P" has to exist before "P/Sources".
        ASSERT_EQ(::mkdir(Path("P").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(Path("P/Sources").c_str(), 0755), 0);
        // The stream is a temporary, destroyed at the end of the statement, so the text is flushed
        // and the file closed before the project is opened from it.
        std::ofstream(Path("P/P.8ZProject")) << "{}";
        VFile project(VFilePath(VString(Path("P/P.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase._Init_Project(&project));
        fListsPath = Path("P/Sources/lists.json");
    }
    void TearDown() override
    {
        // The managers registered for the database are dropped while it is still alive: fDatabase
        // is a member and is destroyed after TearDown has run.
        DropDesignLists(&fDatabase);
        ResTest::TearDown();
    }
    // Asks for the manager registered at the time of the call. Tests call it again after
    // ReloadChoiceLists rather than go on with the pointer they had.
    VRefPtr<VEnumManager> Lists() { return AdoptRef(VEnumManager::RetainManager(&fDatabase)); }
    // Opening the stream truncates the file, so the text replaces all of the old content, and the
    // file is closed before the next statement reads it.
    void WriteFile(const std::string& inText) { std::ofstream(fListsPath) << inText; }
    // The file passes Python's JSON reader, and its names in their order.
    std::string FileNames()
    {
        // Iterating over a loaded JSON object gives its keys in file order, which lets the tests
        // check where a save or a rename puts a name. Content that isn't JSON makes Python exit
        // with an error, and the result then starts with "failed: ".
        const std::string checked = RunTool(
            "python3 -c \"import json,sys; print(' '.join(json.load(open(sys.argv[1]))))\" '" + fListsPath + "'");
        // Cuts the newline that print adds. Empty output is passed through first, because size() -
        // 1 would wrap around on it.
        return checked.empty() ? checked : checked.substr(0, checked.size() - 1);
    }

    V8ZDatabase fDatabase;
    std::string fListsPath;
};

// A project without a lists file opens with a manager and no lists; the
// first save writes the file with one property, and the number answered
// is the counter plus one.
TEST_F(ProjectChoiceLists, TheFirstSaveWritesTheFile)
{
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> lists = Lists();
    ASSERT_NE(dynamic_cast<VEnumManager_json*>(lists.Get()), nullptr);
    EXPECT_EQ(lists->GetCount(), 0u);
    EXPECT_FALSE(lists->IsLocked());

    VRefPtr<VTree> colours = AdoptRef(MakeList(&fDatabase, {"red", "blue"}));
    int number = 0;
    EXPECT_EQ(lists->SaveByName(colours.Get(), VString("Colours"), nullptr, &number), 0);
    EXPECT_EQ(number, 1);
    // One successful save moves the stamp from its starting value to 1.
    EXPECT_EQ(lists->GetStamp(), 1);
    EXPECT_EQ(FileNames(), "Colours");
    EXPECT_EQ(ListItems(*lists, 1), "red blue");
}

// Numbers are given in the file's order and kept by name across loads; a
// new name takes the counter plus one, a dropped name is forgotten and its
// number never given again; a list made or renamed since the last load
// keeps its number too.
TEST_F(ProjectChoiceLists, NumbersAreKeptByNameAcrossLoads)
{
    // "Sizes" takes 1 and "Colours" 2. The number 5 under "note" is no list and uses up no number,
    // which is why the next list made gets 3.
    WriteFile(R"({"Sizes":["S","M"],"Colours":["red"],"note":5})");
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> lists = Lists();
    EXPECT_EQ(NumberOf(*lists, "Sizes"), 1);
    EXPECT_EQ(NumberOf(*lists, "Colours"), 2);
    EXPECT_EQ(NumberOf(*lists, "note"), 0) << "a value that is no list has no number";

    VRefPtr<VTree> shapes = AdoptRef(MakeList(&fDatabase, {"round"}));
    int made = 0;
    ASSERT_EQ(lists->SaveByName(shapes.Get(), VString("Shapes"), nullptr, &made), 0);
    EXPECT_EQ(made, 3);
    // The rename goes through the manager, so number 2 now belongs to "Colors" and the next load
    // can match that name.
    ASSERT_TRUE(lists->Rename(2, VString("Colors"), nullptr));

    // Someone else's version of the file: "Sizes" goes, "Kinds" comes.
    WriteFile(R"({"Kinds":["a"],"Colors":["red"],"Shapes":["round"],"note":5})");
    // "Kinds" stands first in the new file but is the one unknown name. "Colors" and "Shapes" keep
    // 2 and 3, and the counter, at 3, gives "Kinds" 4.
    ASSERT_TRUE(ReloadChoiceLists(&fDatabase));
    lists = Lists();
    EXPECT_EQ(NumberOf(*lists, "Colors"), 2);
    EXPECT_EQ(NumberOf(*lists, "Shapes"), 3);
    EXPECT_EQ(NumberOf(*lists, "Kinds"), 4) << "the counter does not go back";
    EXPECT_EQ(NumberOf(*lists, "Sizes"), 0);

    // "Sizes" had number 1 at the first load but was missing from the second, so it now counts as
    // new. The counter stands at 4, and the name gets 5 although it comes first in the file.
    WriteFile(R"({"Sizes":["S"],"Kinds":["a"]})");
    ASSERT_TRUE(ReloadChoiceLists(&fDatabase));
    lists = Lists();
    EXPECT_EQ(NumberOf(*lists, "Kinds"), 4);
    EXPECT_EQ(NumberOf(*lists, "Sizes"), 5) << "a name dropped is forgotten";
}

// Rename moves the list to its new name in the file; delete takes it out;
// what the file holds besides lists stays. Unknown numbers change nothing.
TEST_F(ProjectChoiceLists, RenameAndDeleteRewriteTheFile)
{
    WriteFile(R"({"Sizes":["S","M"],"note":5,"Colours":["red"]})");
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> lists = Lists();
    ASSERT_TRUE(lists->Rename(1, VString("Dimensions"), nullptr));
    EXPECT_EQ(ListItems(*lists, 1), "S M");
    // The renamed list is taken out under its old key and added at the end, so it moves behind
    // "Colours", while "note" keeps its place before them.
    EXPECT_EQ(FileNames(), "note Colours Dimensions");
    // Kept to prove that the refused calls that follow leave the stamp alone, including the save
    // that answers 0.
    const int32_t stamp = lists->GetStamp();
    // The name differs from "Colours" just in its capital, so names are compared without regard to
    // case when a clash is looked for.
    EXPECT_FALSE(lists->Rename(1, VString("colours"), nullptr)) << "another list's name";
    EXPECT_EQ(ListItems(*lists, 2), "red");
    EXPECT_FALSE(lists->Delete(9, nullptr));
    EXPECT_FALSE(lists->Rename(9, VString("X"), nullptr));
    VRefPtr<VTree> empty = AdoptRef(MakeList(nullptr, {}));
    // Saving under an unknown number answers 0 as a successful save does. The unchanged stamp is
    // what shows that nothing was saved.
    EXPECT_EQ(lists->SaveByID(empty.Get(), 9, nullptr), 0);
    EXPECT_EQ(lists->GetStamp(), stamp);
    ASSERT_TRUE(lists->Delete(2, nullptr));
    EXPECT_EQ(FileNames(), "note Dimensions");
    // Starts with a text so that the check below proves that a failed search clears the name.
    VString name("x");
    EXPECT_FALSE(lists->FindByID(2, name));
    EXPECT_TRUE(name.IsEmpty());

    VRefPtr<VTree> fewer = AdoptRef(MakeList(&fDatabase, {"L"}));
    EXPECT_EQ(lists->SaveByID(fewer.Get(), 1, nullptr), 0);
    EXPECT_EQ(ListItems(*lists, 1), "L");
    // The list was read back through the manager just above; this looks into the file to prove
    // that the change reached the disk as well.
    EXPECT_NE(ReadText(fListsPath).find("\"L\""), std::string::npos);
}

// A read-only lists file locks the store: saves answer -1 and the file
// stays; unlocking makes it writable again.
TEST_F(ProjectChoiceLists, ALockedFileChangesNothing)
{
    WriteFile(R"({"Sizes":["S"]})");
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> lists = Lists();
    // The mode changes after the load, so the store has to notice a file that became read-only
    // while it was in use.
    ASSERT_EQ(::chmod(fListsPath.c_str(), 0444), 0);
    EXPECT_TRUE(lists->IsLocked());
    VRefPtr<VTree> list = AdoptRef(MakeList(&fDatabase, {"x"}));
    int number = 0;
    // The call answers 0 even though the save is refused; the refusal shows in the number, which
    // becomes -1. A caller that looks at the result alone would take this for success.
    EXPECT_EQ(lists->SaveByName(list.Get(), VString("New"), nullptr, &number), 0);
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(lists->Delete(1, nullptr));
    EXPECT_FALSE(SaveChoiceList(&fDatabase, VString("Sizes"), *list));
    EXPECT_EQ(ReadText(fListsPath), R"({"Sizes":["S"]})");
    EXPECT_TRUE(lists->Unlock(VWindow(), false));
    EXPECT_FALSE(lists->IsLocked());
    EXPECT_TRUE(SaveChoiceList(&fDatabase, VString("Sizes"), *list));
    // Saving under the known name "Sizes" replaces the items and keeps number 1.
    EXPECT_EQ(ListItems(*lists, 1), "x");
}

// Covers two kinds of bad content: valid JSON whose top value is an array, and text that is no
// JSON at all.
TEST_F(ProjectChoiceLists, AFileThatIsNoObjectLoadsNothingAndIsRewrittenOnlyByASave)
{
    WriteFile(R"({"Sizes":["S"]})");
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> lists = Lists();
    VRefPtr<VTree> list = AdoptRef(MakeList(&fDatabase, {"x"}));
    WriteFile("[1,2]");
    // A failed reload empties the manager instead of keeping the lists read before, so "Sizes" is
    // gone from memory too.
    EXPECT_FALSE(lists->Reload());
    EXPECT_EQ(lists->GetCount(), 0u);
    WriteFile("not json");
    EXPECT_FALSE(lists->Reload());
    EXPECT_EQ(lists->GetCount(), 0u);
    // Failing to read the file must not overwrite it, so that its text can still be repaired by
    // hand.
    EXPECT_EQ(ReadText(fListsPath), "not json");
    // The save doesn't need the old content to be readable: it writes a new object holding the one
    // list.
    EXPECT_TRUE(SaveChoiceList(&fDatabase, VString("Sizes"), *list));
    EXPECT_EQ(FileNames(), "Sizes");
}

// Without the design lock nothing changes: the lock asked for an
// interactive edit is refused while another holds it, and given back.
TEST_F(ProjectChoiceLists, TheDesignLockIsHeldByOneEditor)
{
    LoadProjectDesignLists(&fDatabase, nullptr, nullptr);
    VRefPtr<VEnumManager> lists = Lists();
    VRefPtr<V8ZUserLock> editor = AdoptRef(lists->Lock(VWindow(), nullptr));
    ASSERT_TRUE(editor);
    // The lock manager gives no second lock while the first is held, even though both are asked
    // for in the same process.
    EXPECT_FALSE(AdoptRef(fDatabase.GetUserLockManager()->AcquireEnumerations(0, nullptr)));
    VRefPtr<VTree> list = AdoptRef(MakeList(&fDatabase, {"x"}));
    int number = 0;
    EXPECT_EQ(lists->SaveByName(list.Get(), VString("Mine"), editor.Get(), &number), 0) << "the caller's lock serves";
    EXPECT_EQ(number, 1);
    // Dropping the last reference gives the lock back, so the next request succeeds.
    editor = nullptr;
    EXPECT_TRUE(AdoptRef(fDatabase.GetUserLockManager()->AcquireEnumerations(0, nullptr)));
}

// Lets a test attach a base of its own making. The answer of GetDB8ZBase is borrowed; fBase holds
// the reference.
class EnumBinaryDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    VRefPtr<CDB8ZBase> fBase;
};

// Fixture for a binary database in a scratch file, with its resource store set as the database's
// first container. Tests reach the store through the managers and check it from outside with the
// sqlite3 tool.
class BinaryChoiceLists : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fDatabase = AdoptRef(new EnumBinaryDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fDatabase->fBase);
        // The store is opened on the same file path and needs the base, so the base has to be
        // created first.
        fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        fDatabase->SetFirstResourceContainer(fStore);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of use: the managers go first, while the store they work
        // on is still open, then the store, then the base.
        DropDesignLists(fDatabase.Get());
        // The store is null if SetUp stopped before or while opening it, because TearDown runs
        // after a failed SetUp as well.
        if (fStore != nullptr)
            fStore->Close(true);
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        ResTest::TearDown();
    }
    // What the sqlite3 tool reads of the resources of a type.
    std::string Stored(const char* inSQL)
    {
        // The resources lie in a data file of their own, whose path is derived from the database's
        // path in two steps.
        const VString data =
            CPseudoResDB8Z::DataPathOf(CPseudoResDB8Z::ResourceBasePathOf(VString(Path("db.8zs").c_str())));
        // The statement stands between double quotes in the shell command, so it must contain none
        // itself. The tool opens the file read-only and can't alter what it checks.
        std::string out = RunTool("sqlite3 -readonly '" + data.ToStdString() + "' \"" + inSQL + "\"");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    VRefPtr<EnumBinaryDatabase> fDatabase;
    CPseudoResManager fManager;
    CPseudoResContainer* fStore = nullptr;
};

// The type is the four characters 'List' read as a big-endian integer: 4C 69 73 74 is 1281979252.
// Sorting by id gives the output a fixed order.
constexpr const char* kListResources = "SELECT id FROM Resources WHERE type=1281979252 ORDER BY id";

// Made, renamed, saved by number, deleted and read again from the store;
// each 'List' resource starts with the tag "TREE" and version 1.
TEST_F(BinaryChoiceLists, ListsAreMadeRenamedSavedAndDeletedInTheStore)
{
    VRefPtr<VEnumManager_resource> lists = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    ASSERT_TRUE(lists);
    VRefPtr<VTree> colours = AdoptRef(MakeList(fDatabase.Get(), {"red", "blue"}));
    VRefPtr<VTree> sizes = AdoptRef(MakeList(fDatabase.Get(), {"S"}));
    int coloursNumber = 0, sizesNumber = 0;
    ASSERT_EQ(lists->SaveByName(colours.Get(), VString("Colours"), nullptr, &coloursNumber), 0);
    ASSERT_EQ(lists->SaveByName(sizes.Get(), VString("Sizes"), nullptr, &sizesNumber), 0);
    EXPECT_NE(coloursNumber, sizesNumber);
    int again = 0;
    ASSERT_EQ(lists->SaveByName(sizes.Get(), VString("Sizes"), nullptr, &again), 0);
    EXPECT_EQ(again, sizesNumber) << "a known name keeps its number";
    // Three saves were made and the stamp counts each, including the one that repeated a known
    // name.
    EXPECT_EQ(lists->GetStamp(), 3);

    // The tool prints one id to a line in ascending order, so the expected text puts the smaller
    // number first, whichever list got it.
    const std::string ids = std::to_string(std::min(coloursNumber, sizesNumber)) + "\n" +
                            std::to_string(std::max(coloursNumber, sizesNumber));
    EXPECT_EQ(Stored(kListResources), ids);
    EXPECT_EQ(Stored(("SELECT hex(substr(data,1,8)) FROM Resources WHERE type=1281979252 AND id=" +
                      std::to_string(coloursNumber))
                         .c_str()),
              "5452454500000001");
    EXPECT_EQ(Stored("SELECT count(*) FROM Resources WHERE type=1279604826 AND id=0"), "1") << "the 'LE8Z' directory";

    ASSERT_TRUE(lists->Rename(coloursNumber, VString("Colors"), nullptr));
    VRefPtr<VTree> more = AdoptRef(MakeList(fDatabase.Get(), {"S", "M", "L"}));
    EXPECT_EQ(lists->SaveByID(more.Get(), sizesNumber, nullptr), 0);
    EXPECT_EQ(lists->SaveByID(more.Get(), 999, nullptr), 0) << "an unknown number writes nothing";

    // A second manager starts from the store alone, so its answers prove what was written and not
    // what the first one holds in memory.
    VRefPtr<VEnumManager_resource> read = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    ASSERT_TRUE(read);
    EXPECT_EQ(NumberOf(*read, "Colors"), coloursNumber);
    EXPECT_EQ(NumberOf(*read, "Colours"), 0);
    EXPECT_EQ(ListItems(*read, sizesNumber), "S M L");
    EXPECT_EQ(ListItems(*read, coloursNumber), "red blue");

    ASSERT_TRUE(read->Delete(coloursNumber, nullptr));
    EXPECT_FALSE(read->Delete(coloursNumber, nullptr));
    EXPECT_EQ(Stored(kListResources), std::to_string(sizesNumber));
    // The deletion went through the other manager, so this one has to read the store again before
    // its count falls to one.
    ASSERT_TRUE(lists->Reload());
    EXPECT_EQ(lists->GetCount(), 1u);
    VEnumIterator walk(fDatabase.Get());   // no manager registered: nothing to walk
    EXPECT_FALSE(walk.IsValid());
}

// The directory: elements without both keys are skipped; a later element
// of a number replaces the earlier one. The iterator walks a snapshot.
// The 'List' resource as the sqlite3 tool reads it, byte for byte: the
// record's header (big-endian) and the list's bag with its keys in order,
// here made by hand and written by the toolbox's bag writer.
TEST_F(BinaryChoiceLists, AListResourceHoldsTheListBagByteForByte)
{
    VRefPtr<VEnumManager_resource> lists = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    ASSERT_TRUE(lists);
    VRefPtr<VTree> list = AdoptRef(MakeList(fDatabase.Get(), {"red"}));
    // The pointer is borrowed from the list. Its fields are given distinct values so that each can
    // be recognised in the bytes.
    VTreeItem* red = list->GetChildAt(0);
    red->SetTreeItemRef(3);
    red->fFontSize = 12;
    red->SetFlag(VTree::kItemFlag_FontSizeDefined | VTree::kItemFlag_Editable, true);
    red->SetPictureIcon(int32_t(5));
    int number = 0;
    ASSERT_EQ(lists->SaveByName(list.Get(), VString("Colours"), nullptr, &number), 0);
    // Read from the list and not assumed, so the expected bag holds whatever value a new list
    // carries.
    int32_t custom = 0;
    (void)list->GetCustomData(custom);

    namespace K = TreeBagKeys_11;
    // The order of the calls matters as much as the values: the two bags are compared as bytes, so
    // the keys must be added in the order in which the list writes them.
    VValueBag bag;
    (void)bag.SetLong(K::ListLineHeight, 18);
    (void)bag.SetBool(K::EditableByUser, false);
    (void)bag.SetLong(K::CustomDataLong, custom);
    VRefPtr<VValueBag> item = AdoptRef(new VValueBag);
    (void)item->SetString(K::String, VString("red"));
    (void)item->SetString(K::FontName, VString());
    (void)item->SetLong(K::FontSize, 12);
    (void)item->SetLong(K::FontStyle, 0);
    (void)item->SetBool(K::FontDefined, false);
    (void)item->SetBool(K::FontSizeDefined, true);
    (void)item->SetBool(K::FontStyleDefined, false);
    (void)item->SetLong(K::IconID, 5);
    (void)item->SetLong(K::TreeItemRef, 3);
    // These flags are all written, set or not. Four are expected true: selectable, collapsed by
    // default and select on collapse come with a new item, and editable was set above.
    for (const VValueBag::StKey* key :
         {&K::IsSelectable, &K::IsEditable, &K::IsCollapsedByDefault, &K::IsFakeParenthood, &K::IsExclusiveExpandable,
          &K::IsHideCollapseExpand, &K::IsCollapseExpandOnFullItem, &K::IsSelectOnCollapseExpand})
        // A new item is collapsed by default.
        (void)item->SetBool(*key, key == &K::IsSelectable || key == &K::IsEditable || key == &K::IsCollapsedByDefault ||
                                      key == &K::IsSelectOnCollapseExpand);
    (void)bag.AddElement(K::TreeItem, item.Get());
    std::vector<uint8_t> payload;
    ASSERT_TRUE(bag.WriteToBytes(payload));
    char header[32];
    // Twelve bytes: "TREE", the version 1, and the payload's length in four bytes. The length's
    // top byte is the fixed 00 before the six digits, so a payload of 200 bytes gives 000000C8.
    // This holds for payloads below 16 MB.
    std::snprintf(header, sizeof header, "545245450000000100%06X", unsigned(payload.size()));
    std::string expected = header;
    for (uint8_t byte : payload) {
        char hex[3];
        // Capital digits, because sqlite's hex() writes them and the texts are compared exactly.
        std::snprintf(hex, sizeof hex, "%02X", byte);
        expected += hex;
    }
    EXPECT_EQ(
        Stored(("SELECT hex(data) FROM Resources WHERE type=1281979252 AND id=" + std::to_string(number)).c_str()),
        expected);
}

TEST_F(BinaryChoiceLists, TheDirectoryReadsWhatItCanAndTheIteratorKeepsItsSnapshot)
{
    VValueBag bag;
    // An ID of 0 or a null name leaves that key out of the element, which is how the incomplete
    // entries are made.
    const auto add = [&](int inID, const char* inName) {
        VRefPtr<VValueBag> entry = AdoptRef(new VValueBag);
        if (inID != 0)
            (void)entry->SetLong(VValueBag::StKey("ID"), inID);
        if (inName != nullptr)
            (void)entry->SetString(VValueBag::StKey("Name"), VString(inName));
        (void)bag.AddElement(VValueBag::StKey("Enum"), entry.Get());
    };
    // Of the five elements, 5 lacks a name and "NoID" lacks a number. The two with number 4 become
    // one, so 2 and 4 remain.
    add(4, "Four");
    add(5, nullptr);
    add(0, "NoID");
    add(2, "Two");
    add(4, "Four again");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(bag.WriteToBytes(bytes));
    // The directory is stored as number 0 of its type, and before the managers are set up, so that
    // the new manager finds it.
    ASSERT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), VEnumManager_resource::kDirectoryType, 0, nullptr,
                                 nullptr, true),
              0);
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(lists);
    std::vector<int> numbers;
    lists->GetIDs(numbers);
    // The numbers come out ascending, although 4 was stored before 2.
    EXPECT_EQ(numbers, (std::vector<int>{2, 4}));
    VString name;
    ASSERT_TRUE(lists->FindByID(4, name));
    EXPECT_EQ(name.ToStdString(), "Four again");
    // The directory gives numbers and names; the items come from a 'List' resource of the same
    // number, and none was stored here.
    EXPECT_EQ(ListItems(*lists, 4), "<none>") << "no 'List' resource";

    // Made before the deletion below on purpose: the walk must still give 2 after the manager has
    // lost it.
    VEnumIterator walk(fDatabase.Get());
    ASSERT_TRUE(lists->Delete(2, nullptr));
    std::vector<int> walked;
    for (; walk.IsValid(); walk.Next())
        walked.push_back(walk.GetNumber());
    EXPECT_EQ(walked, (std::vector<int>{2, 4}));
}

// A legacy directory: 34-byte records from offset 6 (a length byte, the
// name in the legacy character set, the number at 32); a count larger
// than the handle reads only the whole records it holds.
TEST(LegacyChoiceListDirectory, ReadsTheRecordsTheHandleHolds)
{
    EXPECT_EQ(VEnumManager_resource::CreateFromOldData(nullptr), nullptr);
    // Builds a directory in memory. inCount is written as given, even when it disagrees with the
    // records, and inCut takes bytes off the end.
    const auto make = [](int16_t inCount, const std::vector<std::pair<std::string, int16_t>>& inRecords, size_t inCut) {
        std::vector<uint8_t> bytes(6 + inRecords.size() * 34, 0);
        std::memcpy(bytes.data(), &inCount, 2);
        for (size_t i = 0; i < inRecords.size(); ++i) {
            uint8_t* record = bytes.data() + 6 + i * 34;
            // The length byte and a name of up to 31 bytes fill the record as far as offset 32,
            // where the number starts.
            record[0] = uint8_t(inRecords[i].first.size());
            std::memcpy(record + 1, inRecords[i].first.data(), inRecords[i].first.size());
            std::memcpy(record + 32, &inRecords[i].second, 2);
        }
        // Two records take 6 + 2 * 34 = 74 bytes. Cutting one leaves 73, so the second record, at
        // offset 40, is a byte short and must be skipped whole.
        bytes.resize(bytes.size() - inCut);
        char** handle = nouvhandle(int32_t(bytes.size()));
        std::memcpy(*handle, bytes.data(), bytes.size());
        return handle;
    };
    // Each case gives the claimed count, the bytes cut off and the lists expected as "number:name
    // ". A negative count must give a manager without lists, not a null one.
    struct Case {
        int16_t count;
        size_t cut;
        std::string expected;
    } cases[] = {
        {2, 0, "3:Caf\u00e9 7:Sizes "},
        {40, 0, "3:Caf\u00e9 7:Sizes "},   // the count claims more than the handle holds
        {2, 1, "3:Caf\u00e9 "},            // the last record is cut
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        // Byte 8E is the legacy code of the accented e, so the first name also checks the
        // conversion to Unicode.
        char** handle = make(c.count, {{"Caf\x8E", 3}, {"Sizes", 7}}, c.cut);
        VRefPtr<VEnumManager_resource> lists = AdoptRef(VEnumManager_resource::CreateFromOldData(handle));
        // The handle is freed before the lists are looked at, so the manager must have copied the
        // names out of it.
        effhandle(handle);
        ASSERT_TRUE(lists);
        EXPECT_EQ(lists->GetDatabase(), nullptr);
        std::string shown;
        for (const auto& [number, name] : lists->GetLists())
            shown += std::to_string(number) + ":" + name.ToStdString() + " ";
        EXPECT_EQ(shown, c.expected) << c.count << " " << c.cut;
        VValueBag bag;
        lists->SaveToBag(bag);
        const VBagArray* entries = bag.GetElements(VValueBag::StKey("Enum"));
        // The bag gets one "Enum" element for each list. Without lists there may be no array at
        // all, which counts as 0.
        EXPECT_EQ(entries != nullptr ? size_t(entries->GetCount()) : 0u, lists->GetCount());
    }
}

// A binary database's menus as the sqlite3 tool reads them, byte for byte:
// a stored menu's 'MEN8' and a bar's 'BA8Z' resource hold the menu's bag
// (here made by hand and written by the toolbox's bag writer), the 'LIBA'
// list its count and the bar's number; read back, the menus are the same.
TEST_F(BinaryChoiceLists, StoredMenusHoldTheirBagsByteForByteAndReadBackTheSame)
{
    const int32_t none = 0;
    // Four zero bytes are a menu bar list with a count of 0, so the database starts with a valid
    // list and no bars.
    ASSERT_EQ(fStore->AddResData(&none, 4, kMenuBarListType, 0, nullptr, nullptr, true), 0);
    // The lock is kept until the menus are written and is released before they are loaded again.
    VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(fDatabase.Get(), false));
    ASSERT_TRUE(lock);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    ASSERT_TRUE(list);
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    // Creates a menu in the manager and answers its reference. The local pointer ends with the
    // call, so the callers fetch the menu again by that reference.
    auto keep = [&](int32_t inNumber, int32_t inLink, const char* inName) {
        const VString reference = manager->Command8Z_CreateMenu(VString());
        VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(reference));
        menu->Set8ZID(inNumber);
        menu->SetMenuDistantID(inLink);
        menu->SetMenuDistantName(VString(inName));
        return reference;
    };
    // This menu has no number of its own, just the link 32001, and is stored under that link. The
    // bar below is the opposite: number 1 and no link.
    const VString file = keep(0, 32001, "File");
    VRefPtr<VTreeMenu> fileMenu = AdoptRef(manager->GetVTreeMenu(file));
    VRefPtr<VTreeMenuItem> open = AdoptRef(new VTreeMenuItem(VString("Open")));
    // A disabled item differs from the default, so the state has to be written out as "8Z_enable"
    // 0 and survive the reading.
    open->SetMenuItemEnable(false);
    (void)fileMenu->InsertMenuItem(0, open.Get());
    const VString main = keep(1, 0, "Main");
    VRefPtr<VTreeMenu> mainBar = AdoptRef(manager->GetVTreeMenu(main));
    VRefPtr<VTreeMenuItem> entry = AdoptRef(new VTreeMenuItem(VString("File")));
    // The same number as the File menu's link. It joins the entry to its submenu when the bar is
    // read back.
    entry->SetDistantMenuID(32001);
    (void)mainBar->InsertMenuItem(0, entry.Get());
    list->AddMenuResource(file);
    list->AddMenuBarResource(main, 0);

    auto hex = [](const std::vector<uint8_t>& inBytes) {
        std::string out;
        for (uint8_t byte : inBytes) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", byte);
            out += digits;
        }
        return out;
    };
    // Makes the expected bag of one item, with a single value in its custom data. The keys are
    // added in the order in which a menu writes them, since the comparison is by bytes.
    auto item = [](const char* inTitle, const char* inName, int32_t inValue) {
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
        (void)bag->SetString(VValueBag::StKey("String"), VString(inTitle));
        (void)bag->SetString(VValueBag::StKey("FontName"), VString());
        (void)bag->SetLong(VValueBag::StKey("FontSize"), 0);
        (void)bag->SetLong(VValueBag::StKey("FontStyle"), 0);
        (void)bag->SetLong(VValueBag::StKey("ToolbarIconID"), 0);
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        (void)data->SetLong(VValueBag::StKey(inName), inValue);
        (void)bag->AddElement(VValueBag::StKey("CustomData"), data.Get());
        return bag;
    };
    // The menu's number is 0 and is left out, so its custom data has the link and the name. In the
    // bar's bag it is the link that is missing.
    VValueBag fileBag;
    (void)fileBag.SetLong(VValueBag::StKey("CustomDataLong"), 0);
    VRefPtr<VValueBag> fileData = AdoptRef(new VValueBag);
    (void)fileData->SetLong(VValueBag::StKey("DistantID"), 32001);
    (void)fileData->SetString(VValueBag::StKey("DistantName"), VString("File"));
    (void)fileBag.AddElement(VValueBag::StKey("CustomData"), fileData.Get());
    (void)fileBag.AddElement(VValueBag::StKey("MenuItem"), item("Open", "8Z_enable", 0).Get());
    VValueBag barBag;
    (void)barBag.SetLong(VValueBag::StKey("CustomDataLong"), 0);
    VRefPtr<VValueBag> barData = AdoptRef(new VValueBag);
    (void)barData->SetLong(VValueBag::StKey("8Z_id"), 1);
    (void)barData->SetString(VValueBag::StKey("DistantName"), VString("Main"));
    (void)barBag.AddElement(VValueBag::StKey("CustomData"), barData.Get());
    (void)barBag.AddElement(VValueBag::StKey("MenuItem"), item("File", "DistantChildrenID", 32001).Get());
    std::vector<uint8_t> fileBytes, barBytes;
    ASSERT_TRUE(fileBag.WriteToBytes(fileBytes));
    ASSERT_TRUE(barBag.WriteToBytes(barBytes));
    // The types are four characters read as big-endian integers: 'MEN8' is 4D 45 4E 38, or
    // 1296387640, and 'BA8Z' is 42 41 38 5A, or 1111570522.
    EXPECT_EQ(Stored("SELECT hex(data) FROM Resources WHERE type=1296387640 AND id=32001"), hex(fileBytes));
    EXPECT_EQ(Stored("SELECT hex(data) FROM Resources WHERE type=1111570522 AND id=1"), hex(barBytes));
    EXPECT_EQ(Stored("SELECT name FROM Resources WHERE type=1111570522 AND id=1"), "Main");
    // Two little-endian 32-bit values: 01000000 is the count 1, and the next 01000000 is the
    // number of the bar "Main".
    EXPECT_EQ(Stored("SELECT hex(data) FROM Resources WHERE type=1279869505 AND id=0"), "0100000001000000");

    VValueBag original;
    // Saved before the reload, to have the bar as it was built to compare with the one read from
    // the store.
    mainBar->SaveToBag(original);
    lock = nullptr;
    ASSERT_TRUE(ReloadMenuBars(fDatabase.Get()));
    // The list is fetched anew after the reload, and the bar is looked up by name, so the test
    // doesn't depend on the old reference.
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    VRefPtr<VTreeMenu> read = AdoptRef(manager->GetVTreeMenu(list->FindMenuBar(VString("Main"))));
    ASSERT_TRUE(read);
    VValueBag again;
    read->SaveToBag(again);
    std::vector<uint8_t> originalBytes, againBytes;
    ASSERT_TRUE(original.WriteToBytes(originalBytes));
    ASSERT_TRUE(again.WriteToBytes(againBytes));
    EXPECT_EQ(hex(againBytes), hex(originalBytes));
    // Items are counted from 1 here, although the insertion above was made at 0. The submenu must
    // have been attached through the link 32001, as the bar's own bag holds just that number.
    ASSERT_NE(read->GetMenuItemAt(1)->GetSubMenu(), nullptr);
    const VTreeMenuItem* readOpen = read->GetMenuItemAt(1)->GetSubMenu()->GetMenuItemAt(1);
    ASSERT_NE(readOpen, nullptr);
    EXPECT_EQ(readOpen->GetMenuItemTitle().ToStdString(), "Open");
    EXPECT_FALSE(readOpen->IsEnabled());
}

}   // namespace
}   // namespace ovak::restest
