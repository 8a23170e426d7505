// The design lists of a binary database in a real resource store. Help
// tips: made, renamed, given new texts and removed through the index and
// the text resources, names and texts cut to their sizes in the legacy
// character set, a missing index and numbers that appear twice found and
// mended. Choice lists: saved into the store with their directory and read
// back, contents that are not the stored form refused. Entry filters read
// from their bag. Style sheets read from their bag, a default one made for
// a store without them, and written back with every platform. The managers
// a binary database gets when its design is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "designlists/VTreeMenu.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VFolder.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "designlists/filters/VFilterManager.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// The smallest database the design lists can work on: it answers GetDB8ZBase from a base that the
// owner puts in after construction. Made without one, as the bare database in the reload test is,
// it has a null base and no resource container.
class BinaryDatabase : public V8ZDatabase {
public:
    // Hands out a borrowed pointer; fBase keeps the reference. The result is null until fBase is
    // set, and the base stays usable only as long as this object holds it.
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    // Public because the fixture fills it from outside: SetUp assigns the new base before it opens
    // the store on it, and TearDown closes it before the database is released.
    VRefPtr<CDB8ZBase> fBase;
};

// One index record: a name of at most 15 bytes and a number.
std::vector<uint8_t> Record(const std::string& inName, int16_t inNumber)
{
    // Zero-filled first, so the name bytes that are not used hold 0 rather than chance values.
    // Record("First", 4) gives 5 in byte 0, the letters in bytes 1 to 5, zeros up to byte 15 and
    // the number in bytes 16 and 17.
    std::vector<uint8_t> record(VTipsManager_resource::kRecordSize, 0);
    record[0] = uint8_t(inName.size());
    // The name field ends at byte 15. The length is not checked here, so a caller must keep to 15
    // bytes: a sixteenth would land on byte 16 and be overwritten by the number.
    std::memcpy(record.data() + 1, inName.data(), inName.size());
    // Copied as it lies in memory, so the number has the byte order of the machine running the
    // test. memcpy also avoids writing an int16_t through a byte pointer.
    std::memcpy(record.data() + 16, &inNumber, sizeof inNumber);
    return record;
}

// Gives every test its own database file with an open resource store linked to it. The managers
// under test are handed just the database and reach the store through that link, while the tests
// write raw resources straight through fStore to set up or inspect what is kept.
class BinaryDesign : public ResTest {
protected:
    // Builds in the order of dependence: the database, its base, the store opened over that base,
    // then the link from database to store. A failed ASSERT here makes googletest skip the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fDatabase = AdoptRef(new BinaryDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        // Success is judged by the pointer, not by err. Nothing below can work without a base,
        // hence ASSERT and not EXPECT.
        ASSERT_TRUE(fDatabase->fBase);
        fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        // Without this link a manager built from fDatabase would find no store, although fStore is
        // open.
        fDatabase->SetFirstResourceContainer(fStore);
    }
    // Undoes SetUp from the top down. The registered managers go first, while the database and
    // store they refer to are still there; then the store is closed and unlinked, the base closed
    // and the database released.
    void TearDown() override
    {
        DropDesignLists(fDatabase.Get());
        // fStore is still null when SetUp stopped before the store was opened.
        if (fStore != nullptr)
            fStore->Close(true);
        // Unlinked once closed, so the database does not go on pointing at a closed container.
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        ResTest::TearDown();
    }
    // Joins the records end to end as resource 0 of the index type. inExtraBytes adds a tail that
    // is no whole record: three records and 7 extra bytes give 3 * kRecordSize + 7 bytes. A failed
    // ASSERT ends just this helper, not the test that called it.
    void WriteIndex(const std::vector<std::vector<uint8_t>>& inRecords, size_t inExtraBytes = 0)
    {
        std::vector<uint8_t> index;
        for (const auto& record : inRecords)
            index.insert(index.end(), record.begin(), record.end());
        // resize fills only the added bytes, so the records in front stay as they were. The filler
        // is not zero, so the tail cannot pass for an empty, zeroed record.
        index.resize(index.size() + inExtraBytes, 0x11);
        ASSERT_EQ(fStore->AddResData(index.data(), int32_t(index.size()), VTipsManager_resource::kIndexType, 0, nullptr,
                                     nullptr, true),
                  0);
    }
    // Stores a text as one length byte followed by its bytes: "A hint" becomes 7 bytes, the first
    // of them 6. An empty text is still a resource of one zero byte, which the tests tell apart
    // from a text that is not there. The length byte limits inText to 255 bytes.
    void WriteText(int16_t inNumber, const std::string& inText)
    {
        std::vector<uint8_t> text(1, uint8_t(inText.size()));
        text.insert(text.end(), inText.begin(), inText.end());
        ASSERT_EQ(fStore->AddResData(text.data(), int32_t(text.size()), VTipsManager_resource::kTextType, inNumber,
                                     nullptr, nullptr, true),
                  0);
    }
    std::string Name(VTipsManager& inTips, int32_t inNumber)
    {
        VString name;
        return inTips.DoGetOldTipName(inNumber, name) ? name.ToStdString() : "<none>";
    }
    std::string Text(VTipsManager& inTips, int32_t inNumber)
    {
        VString text;
        return inTips.DoGetOldTipText(inNumber, text, true) ? text.ToStdString() : "<none>";
    }

    // Opens the stores, both in SetUp and in the tests that close the store and open the same file
    // again.
    CPseudoResManager fManager;
    // Counted reference that TearDown gives up itself, before ResTest::TearDown, instead of
    // leaving it to the fixture's destructor.
    VRefPtr<BinaryDatabase> fDatabase;
    // Plain pointer: the fixture ends a store with Close and does not delete it. A test that
    // reopens the store must put the new pointer here and link it to the database again, because
    // TearDown closes whatever this holds.
    CPseudoResDB8Z* fStore = nullptr;
};

// Two managers work on one store: "tips" edits and "reader" looks on. This separates what is
// written at once from what a manager remembers, and shows which calls make it read the index
// again.
TEST_F(BinaryDesign, TipsAreMadeRenamedRewrittenAndRemovedInTheStore)
{
    // Without an index nothing can be made; the repair makes an empty one.
    {
        VTipsManager_resource tips(fDatabase.Get());
        EXPECT_EQ(tips.GetOldTipsCount(true), 0);
        // 0 is the answer for a tip that could not be made; real numbers are above 0, as the
        // ASSERT_GT checks further down require.
        EXPECT_EQ(tips.CreateOldTip(VString("Save"), VString("Saves"), nullptr), 0);
        std::vector<std::pair<VString, int32_t>> problems;
        // True although an index had to be made: the result speaks of numbers found twice, and a
        // store without an index has none.
        EXPECT_TRUE(tips.SanityCheck(true, problems));
        EXPECT_TRUE(fStore->FindID(VTipsManager_resource::kIndexType, 0));
    }
    VTipsManager_resource tips(fDatabase.Get());
    // The starting value is not assumed. Only the difference counts: two tips made raise it by 2.
    const int32_t changes = tips.GetChangeCount();
    const int32_t save = tips.CreateOldTip(VString("Save"), VString("Saves the record"), nullptr);
    // One tip covers two rules. Its name is longer than the 15 bytes of a record, and the accent
    // in its text has to survive the change to the legacy character set and back.
    const int32_t quit = tips.CreateOldTip(VString("A name longer than fifteen bytes"), VString("Café"), nullptr);
    ASSERT_GT(save, 0);
    ASSERT_GT(quit, 0);
    EXPECT_NE(save, quit);
    EXPECT_EQ(tips.GetChangeCount(), changes + 2);
    EXPECT_EQ(Name(tips, quit), "A name longer t") << "cut to 15 bytes";
    EXPECT_EQ(Text(tips, quit), "Café") << "through the legacy character set";
    // The name looked up is cut in the same way, to "A name longer t", and so matches. It follows
    // that two names with the same first 15 bytes mean the same tip.
    EXPECT_EQ(tips.GetOldTipID(VString("A name longer than that")), quit) << "compared once cut";
    // The same name again: its text changes, its number stays.
    EXPECT_EQ(tips.CreateOldTip(VString("Save"), VString("Saves it"), nullptr), save);
    // Still 2: making a tip under a name that exists rewrites that tip rather than adding a second
    // record. Passing true makes the manager read the index again before counting.
    EXPECT_EQ(tips.GetOldTipsCount(true), 2);
    EXPECT_EQ(Text(tips, save), "Saves it");

    // A second manager reads what the store holds, in list order.
    VTipsManager_resource reader(fDatabase.Get());
    std::vector<VString> names;
    std::vector<int32_t> numbers;
    // List order is the order of the index records, so the tip made first stands first. The two
    // vectors run in parallel: names[i] belongs to numbers[i].
    reader.DoGetOldTipsList(names, numbers);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToStdString(), "Save");
    EXPECT_EQ(numbers[0], save);
    EXPECT_EQ(numbers[1], quit);
    // The reference is made from the tip's number alone, so a manager other than the one that made
    // the tip can resolve it to the text.
    VRefPtr<VTipRef> ref = AdoptRef(VTipRef::CreateOldTipRef(save));
    VString help;
    EXPECT_TRUE(reader.GetHelpText(*ref, help, nullptr));
    EXPECT_EQ(help.ToStdString(), "Saves it");

    // Names are answered from the index a manager has in memory. The rename through "tips" is
    // therefore invisible to "reader" until GetOldTipsCount(true) makes it read again.
    EXPECT_TRUE(tips.SetOldTipName(save, VString("Store"), nullptr));
    EXPECT_EQ(Name(reader, save), "Save") << "until it reads the index again";
    EXPECT_EQ(reader.GetOldTipsCount(true), 2);
    EXPECT_EQ(Name(reader, save), "Store");
    // 300 bytes are cut to 255, the most a one-byte length can state. The reader sees the new text
    // without reading the index again, unlike the new name above.
    EXPECT_TRUE(tips.SetOldTipText(save, VString(std::string(300, 'x').c_str()), nullptr));
    EXPECT_EQ(Text(reader, save), std::string(255, 'x')) << "cut to 255 bytes";
    // The setters refuse an unknown number; they do not make a tip for it.
    EXPECT_FALSE(tips.SetOldTipName(999, VString("None"), nullptr));
    EXPECT_FALSE(tips.SetOldTipText(999, VString("None"), nullptr));

    EXPECT_TRUE(tips.RemoveOldTip(save, nullptr));
    // The second removal finds no record and says so, which shows that the first one took the
    // record out of the index.
    EXPECT_FALSE(tips.RemoveOldTip(save, nullptr));
    EXPECT_EQ(reader.GetOldTipsCount(true), 1);
    EXPECT_EQ(Text(reader, save), "<none>") << "its text went with it";
    EXPECT_EQ(Name(reader, quit), "A name longer t");
}

// Walks an index with a repeated number through three steps: reading it as it is, checking it
// without a change, and mending it. A last look through a new manager shows what reached the
// store.
TEST_F(BinaryDesign, NumbersThatAppearTwiceAreFoundAndMended)
{
    // Three whole records and a cut one; number 4 twice.
    WriteIndex({Record("First", 4), Record("Second", 5), Record("Again", 4)}, 7);
    WriteText(4, "first text");
    WriteText(5, "");
    VTipsManager_resource tips(fDatabase.Get());
    EXPECT_EQ(tips.GetOldTipsCount(false), 3) << "the cut record is no tip";
    EXPECT_EQ(Name(tips, 4), "First") << "the first record of the number";
    EXPECT_EQ(Text(tips, 5), "");
    EXPECT_EQ(Text(tips, 6), "<none>");
    // 0 names no tip, which keeps it free as the failure answer of CreateOldTip.
    EXPECT_EQ(Name(tips, 0), "<none>");

    std::vector<std::pair<VString, int32_t>> problems;
    // False means that repeats were found. The later record is the one reported: "First" keeps
    // number 4 and "Again" is listed with it.
    EXPECT_FALSE(tips.SanityCheck(false, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].first.ToStdString(), "Again");
    EXPECT_EQ(problems[0].second, 4);
    EXPECT_EQ(tips.GetOldTipsCount(true), 3) << "a check alone changes nothing";

    // False again although the repeat is mended: the result tells what was found, not what is
    // left. The list still has one entry and not two, so each check starts it afresh.
    EXPECT_FALSE(tips.SanityCheck(true, problems));
    EXPECT_EQ(problems.size(), 1u);
    // A new manager has nothing in memory, so its count of 2 comes from the store: the mending
    // removed one of the three records. Its own check then finds nothing and leaves the list
    // empty.
    VTipsManager_resource reader(fDatabase.Get());
    EXPECT_EQ(reader.GetOldTipsCount(false), 2);
    EXPECT_TRUE(reader.SanityCheck(false, problems));
    EXPECT_TRUE(problems.empty());
}

// Covers the registered path: InitDesignManagers chooses the kind of manager for the database, and
// RetainManager hands it out with a reference for the caller to adopt.
TEST_F(BinaryDesign, ABinaryDatabaseGetsTheStoresTipsWhenItsDesignIsRead)
{
    WriteIndex({Record("Hint", 3)});
    WriteText(3, "A hint");
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(tips);
    // The base class pointer does not tell which kind was registered; the cast shows that it is
    // the one that works on the store.
    EXPECT_NE(dynamic_cast<VTipsManager_resource*>(tips.Get()), nullptr);
    EXPECT_EQ(Text(*tips, 3), "A hint");
}

// Writes a list as text so that a whole tree can be compared at once. Each item ends in ";" and
// its children stand in brackets before that, as in "Red;Blue(Navy;);". A null list and an empty
// one both give "", so a test for null must check the pointer itself.
std::string Items(const VTree* inList)
{
    std::string items;
    for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i) {
        const VTree::Item* item = inList->GetChildAt(i);
        items += item->GetText().ToStdString();
        // Without this check an item with no children would be written with empty brackets.
        if (item->HasChildren())
            items += "(" + Items(item->GetChildren()) + ")";
        items += ";";
    }
    return items;
}

// Follows lists from saving through the database, to reading by a manager built afresh, to the
// recovery of a list that the directory does not name.
TEST_F(BinaryDesign, ChoiceListsAreSavedIntoTheStoreAndReadBackWithTheirDirectory)
{
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    // A missing directory still leads to a registered manager with no lists, so callers need not
    // treat a new database as a special case. A directory that cannot be read is handled
    // differently, as the next test shows.
    ASSERT_NE(dynamic_cast<VEnumManager_resource*>(lists.Get()), nullptr) << "none stored: an empty manager";
    EXPECT_TRUE(lists->GetLists().empty());

    VTree colours(fDatabase.Get());
    colours.NewChild(VString("Red"), 0, nullptr);
    VTree::Item* blue = colours.NewChild(VString("Blue"), 0, nullptr);
    VTree* shades = new VTree(fDatabase.Get());
    shades->NewChild(VString("Navy"), 0, nullptr);
    blue->SetChildren(shades);
    // The item keeps its own reference to the shades from SetChildren, so the one from new is
    // given back here and the tree lives on with "blue".
    shades->Release();
    VTree sizes(fDatabase.Get());
    sizes.NewChild(VString("Small"), 0, nullptr);
    ASSERT_TRUE(SaveChoiceList(fDatabase.Get(), VString("Colours"), colours));
    ASSERT_TRUE(SaveChoiceList(fDatabase.Get(), VString("Sizes"), sizes));
    sizes.NewChild(VString("Large"), 0, nullptr);
    // Saved under a name that is already there: the contents are replaced and the directory keeps
    // a single entry, which is why two lists are counted below and not three.
    ASSERT_TRUE(SaveChoiceList(fDatabase.Get(), VString("Sizes"), sizes));
    EXPECT_TRUE(fStore->FindID(VEnumManager_resource::kDirectoryType, 0));

    // A new manager reads what the store holds.
    VRefPtr<VEnumManager_resource> read = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    ASSERT_TRUE(read);
    const auto entries = read->GetLists();
    ASSERT_EQ(entries.size(), 2u);
    // The numbers are chosen on saving, so the test asks for them by name and requires only that
    // they differ.
    int colourID = 0, sizeID = 0;
    ASSERT_TRUE(read->FindByName(VString("Colours"), &colourID));
    ASSERT_TRUE(read->FindByName(VString("Sizes"), &sizeID));
    EXPECT_NE(colourID, sizeID);
    VRefPtr<VTree> list = AdoptRef(read->CreateVTreeFromEnum(colourID));
    EXPECT_EQ(Items(list.Get()), "Red;Blue(Navy;);");
    list = AdoptRef(read->CreateVTreeFromEnum(sizeID));
    EXPECT_EQ(Items(list.Get()), "Small;Large;") << "saved again under its name";

    // A list whose directory entry was lost is recovered under a made name.
    const std::vector<uint8_t> orphan = VEnumManager_resource::MakeListResource(sizes);
    ASSERT_EQ(fStore->AddResData(orphan.data(), int32_t(orphan.size()), VEnumManager_resource::kListType, 40, nullptr,
                                 nullptr, true),
              0);
    // Adding the entry and writing the directory are two steps: Repair_SaveEnum has to follow for
    // another manager to see the entry. The made name carries the number, here 40.
    read->Repair_AddEntry(40);
    ASSERT_TRUE(read->Repair_SaveEnum());
    VRefPtr<VEnumManager_resource> repaired = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    ASSERT_TRUE(repaired);
    VString recovered;
    ASSERT_TRUE(repaired->FindByID(40, recovered));
    EXPECT_EQ(recovered.ToStdString(), "__recovered_40");
    list = AdoptRef(repaired->CreateVTreeFromEnum(40));
    EXPECT_EQ(Items(list.Get()), "Small;Large;");
    // The two saved lists and the recovered one: the repair added to the directory and kept what
    // it held.
    EXPECT_EQ(repaired->GetLists().size(), 3u);
}

// Works from the bytes inwards: first single byte strings given to CreateListFromResource, damaged
// or of the older form, then the same kinds of damage inside a store, where the directory and the
// list contents can fail separately.
TEST_F(BinaryDesign, StoredContentsThatAreNotAStoredListAreRefused)
{
    VTree list(fDatabase.Get());
    list.NewChild(VString("One"), 0, nullptr);
    std::vector<uint8_t> good = VEnumManager_resource::MakeListResource(list);
    // Guards the direct byte accesses below, of which index 8 is the highest, and makes sure there
    // is content after the header that can be cut off.
    ASSERT_GT(good.size(), 12u);
    EXPECT_EQ(std::string(good.begin(), good.begin() + 4), "TREE");
    EXPECT_EQ(good[7], 1) << "the version, big-endian";
    VRefPtr<VTree> back = AdoptRef(VEnumManager_resource::CreateListFromResource(good.data(), good.size(), nullptr));
    EXPECT_EQ(Items(back.Get()), "One;");

    struct Case {
        const char* fWhat;
        std::vector<uint8_t> fBytes;
    };
    std::vector<uint8_t> version = good;
    // Byte 7 is the lowest byte of the version, so this is version 2 with everything else valid.
    // The reader has to refuse it even though the rest could be read.
    version[7] = 2;
    std::vector<uint8_t> count = good;
    // Byte 8 begins the item count, high byte first. 0x7F there makes the count far larger than
    // the bytes that follow could hold, so the reader must check it against the size before it
    // trusts it.
    count[8] = 0x7F;
    // Three bytes less leave the tag, version and count intact, so the shortage only shows while
    // the item itself is being read.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    const Case cases[] = {{"another version", version},
                          {"a count past the end", count},
                          {"cut", cut},
                          {"the header only", std::vector<uint8_t>(good.begin(), good.begin() + 11)}};
    // A null list is the refusal for all of them. fWhat goes into the message because the loop
    // shares one line between the cases.
    for (const Case& c : cases) {
        VRefPtr<VTree> none =
            AdoptRef(VEnumManager_resource::CreateListFromResource(c.fBytes.data(), c.fBytes.size(), nullptr));
        EXPECT_FALSE(none) << c.fWhat;
    }

    // A resource without the tag holds the older item records from its
    // first byte: a 44-byte header, then marked 50-byte records.
    std::vector<uint8_t> old(44, 0);
    for (const char* text : {"North", "South"}) {
        // The bytes 0 and 1 mark that a record follows. The record holds its text from byte 11 on,
        // with the length in byte 10.
        old.push_back(0);
        old.push_back(1);
        std::vector<uint8_t> record(50, 0);
        record[10] = uint8_t(std::strlen(text));
        std::memcpy(record.data() + 11, text, std::strlen(text));
        old.insert(old.end(), record.begin(), record.end());
    }
    // Two zero bytes in the place of the mark end the list.
    old.push_back(0);
    old.push_back(0);
    VRefPtr<VTree> oldList = AdoptRef(VEnumManager_resource::CreateListFromResource(old.data(), old.size(), nullptr));
    EXPECT_EQ(Items(oldList.Get()), "North;South;");
    // 20 bytes are less than the 44-byte header, so the reader has to give up before it looks for
    // the first mark.
    VRefPtr<VTree> tooShort = AdoptRef(VEnumManager_resource::CreateListFromResource(old.data(), 20, nullptr));
    EXPECT_FALSE(tooShort) << "shorter than the old header";

    // In the store: the directory names the list, its content unreadable;
    // a directory that is no bag makes no manager.
    VValueBag directory;
    VRefPtr<VValueBag> entry = AdoptRef(new VValueBag);
    (void)entry->SetLong(VValueBag::StKey("ID"), 7);
    (void)entry->SetString(VValueBag::StKey("Name"), VString("Broken"));
    (void)directory.AddElement(VValueBag::StKey("Enum"), entry.Get());
    // The bag is written out to memory here. CloseWriting comes before GetDataPtr and GetDataSize
    // are used, so the resource is made from the finished data.
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(directory.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    ASSERT_EQ(fStore->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()),
                                 VEnumManager_resource::kDirectoryType, 0, nullptr, nullptr, true),
              0);
    // List 7 exists but has the unknown version from above. The directory is fine, so the manager
    // is made and knows the name "Broken", while asking for the tree gives null.
    ASSERT_EQ(fStore->AddResData(version.data(), int32_t(version.size()), VEnumManager_resource::kListType, 7, nullptr,
                                 nullptr, true),
              0);
    VRefPtr<VEnumManager_resource> read = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    ASSERT_TRUE(read);
    VString name;
    EXPECT_TRUE(read->FindByID(7, name));
    EXPECT_EQ(name.ToStdString(), "Broken");
    // The result goes straight into a VRefPtr, so that a list returned against expectation would
    // be released and not leaked.
    EXPECT_FALSE(VRefPtr<VTree>(AdoptRef(read->CreateVTreeFromEnum(7))));
    const char junk[] = "not a bag at all";
    // Written over the directory of the same type and number. The size is 17 bytes, as sizeof
    // counts the closing zero of the text.
    ASSERT_EQ(fStore->AddResData(junk, int32_t(sizeof junk), VEnumManager_resource::kDirectoryType, 0, nullptr, nullptr,
                                 true),
              0);
    // An unreadable directory gives no manager at all, whereas a missing one leads to an empty
    // manager. Treating both alike would let an empty directory be saved over damaged contents.
    EXPECT_FALSE(VRefPtr<VEnumManager_resource>(AdoptRef(VEnumManager_resource::Create(fDatabase.Get()))));
}

// Covers reading only: the order and the repeated names of the stored filters, the replacing of a
// filter store already registered, and what stays registered when the resource cannot be read.
TEST_F(BinaryDesign, FiltersComeFromTheStoreInTheirOrder)
{
    VValueBag bag;
    // "Phone" stands twice on purpose. Both are kept and count towards the 3 expected below; a
    // lookup by name has to choose between them.
    const char* const filters[][2] = {{"Phone", "(###) ###-####"}, {"Code", "~A##"}, {"Phone", "###"}};
    for (const auto& f : filters) {
        VRefPtr<VValueBag> entry = AdoptRef(new VValueBag);
        (void)entry->SetString(VValueBag::StKey("name"), VString(f[0]));
        (void)entry->SetString(VValueBag::StKey("value"), VString(f[1]));
        (void)bag.AddElement(VValueBag::StKey("filters"), entry.Get());
    }
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(bag.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    ASSERT_EQ(fStore->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()), kResourceFiltersType, 0, nullptr,
                                 nullptr, true),
              0);
    // Registered beforehand so the test can tell a replaced store from one that was merely filled
    // up: with "Stale" still in it the count would be 4.
    VRefPtr<VFilterManager> stale = AdoptRef(new VFilterManager(fDatabase.Get()));
    ASSERT_GT(stale->AddFilter(VString("Stale"), VString("x")), 0);
    VFilterManager::SetFilterManager(fDatabase.Get(), stale.Get());
    InitDesignManagers(fDatabase.Get());
    // GetFilterManager gives a counted reference directly, so there is no AdoptRef here, unlike
    // with the RetainManager calls.
    VRefPtr<VFilterManager> read = VFilterManager::GetFilterManager(fDatabase.Get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->CountFilters(), 3) << "a new store, every stored filter in stored order";
    VString value;
    // "code" finds "Code", so the case of a name does not matter in a lookup.
    EXPECT_TRUE(read->GetFilterValue(VString("code"), value)) << "names compare as the toolbox does";
    EXPECT_EQ(value.ToStdString(), "~A##");
    EXPECT_TRUE(read->GetFilterValue(VString("Phone"), value));
    EXPECT_EQ(value.ToStdString(), "(###) ###-####") << "the first of a name, by identifier";

    const char junk[] = "no bag";
    // The failed load is told by false and changes nothing: the registered object is the very same
    // one afterwards, not a copy and not an empty store.
    ASSERT_EQ(fStore->AddResData(junk, int32_t(sizeof junk), kResourceFiltersType, 0, nullptr, nullptr, true), 0);
    EXPECT_FALSE(LoadResourceFilters(fDatabase.Get()));
    EXPECT_EQ(VFilterManager::GetFilterManager(fDatabase.Get()), read)
        << "a resource that does not read keeps the store";
}

// Filters edited in the store are written as its resource and come back, in
// identifier order, once the store is closed and opened again; a store
// without the resource starts empty.
TEST_F(BinaryDesign, EditedFiltersSurviveReopeningTheStore)
{
    // Made by hand and not registered, so the edits go to this object alone and reach others only
    // through the resource that Save writes.
    VRefPtr<VFilterManager_resource> store = AdoptRef(new VFilterManager_resource(fDatabase.Get()));
    ASSERT_TRUE(store->InitFromPseudoResource()) << "no resource yet";
    EXPECT_EQ(store->CountFilters(), 0);
    ASSERT_EQ(store->AddFilter(VString("Phone"), VString("###")), 1);
    ASSERT_EQ(store->AddFilter(VString("Zip"), VString("#####")), 2);
    ASSERT_EQ(store->AddFilter(VString("Code"), VString("~A##")), 3);
    // Found by its old name and changed in place: the filter keeps identifier 1 while both its
    // name and its value are new.
    ASSERT_TRUE(store->ReplaceFilter(VString("Phone"), VString("Tel"), VString("(###) ###")));
    store->DeleteFilter(VString("Zip"));
    ASSERT_TRUE(store->Save());

    // Closing and opening the file again makes sure that the filters come from it and not from
    // anything the open store had in memory. The old pointer must not be used after this.
    fStore->Close(true);
    fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
    ASSERT_NE(fStore, nullptr);
    // The database still points to the closed container; it needs the new one before
    // LoadResourceFilters looks for the resource.
    fDatabase->SetFirstResourceContainer(fStore);
    ASSERT_TRUE(LoadResourceFilters(fDatabase.Get()));
    VRefPtr<VFilterManager> read = VFilterManager::GetFilterManager(fDatabase.Get());
    ASSERT_TRUE(read);
    std::string contents;
    for (VFilterIterator it(read.Get()); it; it.Next())
        contents += std::to_string(it.CurrentID()) + ":" + it.Current()->GetName().ToStdString() + "=" +
                    it.Current()->GetValue().ToStdString() + ";";
    // Identifiers are not stored but given by position on reading. After "Zip" was deleted "Code"
    // still had 3 in the old store; here it is second and gets 2.
    EXPECT_EQ(contents, "1:Tel=(###) ###;2:Code=~A##;");
}

// Builds the stored form of one sheet. It takes over the caller's reference to each platform bag
// and returns a new bag whose one reference the caller has to adopt. inOSX is a vector so that a
// sheet with no such bag, or with two, can be made as well.
VValueBag* SheetBag(int32_t inID, const char* inName, std::vector<VValueBag*> inOSX, VValueBag* inXP = nullptr)
{
    auto* sheet = new VValueBag;
    (void)sheet->SetLong(VValueBag::StKey("id"), inID);
    (void)sheet->SetString(VValueBag::StKey("name"), VString(inName));
    for (VValueBag* info : inOSX) {
        (void)sheet->AddElement(VValueBag::StKey("info_OSX"), info);
        // AddElement took its own reference, so giving up this one leaves the sheet as the owner
        // and lets callers pass Platform(...) directly without keeping it.
        info->Release();
    }
    if (inXP != nullptr) {
        (void)sheet->AddElement(VValueBag::StKey("info_XP"), inXP);
        inXP->Release();
    }
    return sheet;
}

// Builds the font entry of one platform and returns it with a reference that SheetBag uses up.
// Values are stored as given, even beyond 8 bits, so the narrowing can be tested on reading.
VValueBag* Platform(const char* inFont, int32_t inSize, int32_t inFace, int32_t inSpecial = 0)
{
    auto* info = new VValueBag;
    (void)info->SetString(VValueBag::StKey("fontname"), VString(inFont));
    (void)info->SetLong(VValueBag::StKey("size"), inSize);
    (void)info->SetLong(VValueBag::StKey("face"), inFace);
    // 0 leaves the key out altogether, which is how a sheet with an ordinary named font looks.
    if (inSpecial != 0)
        (void)info->SetLong(VValueBag::StKey("specialfontid"), inSpecial);
    return info;
}

std::string Font(const VStyleSheetManager& inSheets, int inID)
{
    const VStyleSheet* sheet = inSheets.GetStyleSheetById(inID);
    if (sheet == nullptr)
        return "<none>";
    VString font;
    sheet->GetFontNameForThisPlatform(&font);
    return sheet->GetName().ToStdString() + "|" + font.ToStdString() + "|" +
           std::to_string(sheet->GetSizeForThisPlatform()) + "|" + std::to_string(sheet->GetFaceForThisPlatform());
}

// Starts on a store without style sheets, where a default one is made and saved. Then it replaces
// the resource by hand with awkward entries, reads those, saves them and looks into the written
// bag itself.
TEST_F(BinaryDesign, StyleSheetsComeFromTheStoreAndAStoreWithoutThemGetsTheDefaultOne)
{
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase.Get()));
    ASSERT_NE(dynamic_cast<VStyleSheetManager_resource*>(sheets.Get()), nullptr);
    EXPECT_EQ(sheets->GetDatabase(), fDatabase.Get());
    EXPECT_EQ(sheets->GetStyleSheets().size(), 1u);
    EXPECT_EQ(Font(*sheets, 0), "default|DejaVu Sans|12|0");
    EXPECT_TRUE(fStore->FindID(VStyleSheetManager_resource::kResourceType, 128)) << "saved";
    // A separate manager, so the default sheet it shows must have come from resource 128 and not
    // from the memory of the first one.
    VStyleSheetManager_resource again(fDatabase.Get());
    ASSERT_TRUE(again.InitFromPseudoResource());
    EXPECT_EQ(Font(again, 0), "default|DejaVu Sans|12|0") << "read back";

    // Sheets of the store: sizes and faces keep their low 8 bits, a special
    // font is this system's font, a later sheet of an ID replaces the
    // earlier, and a sheet without exactly one platform bag has no font.
    VValueBag bag;
    const VRefPtr<VValueBag> stored[] = {
        AdoptRef(SheetBag(5, "Title", {Platform("Old", 10, 0)})),
        AdoptRef(SheetBag(6, "Body", {Platform("", 12, 0, -3)})),
        AdoptRef(SheetBag(5, "Title", {Platform("DejaVu Serif", 300, 0x102)}, Platform("Kept", 9, 0))),
        AdoptRef(SheetBag(7, "Odd", {Platform("A", 1, 0), Platform("B", 2, 0)})),
    };
    // Added in the order of the array, which matters for the two sheets of ID 5: the second
    // replaces the first. Its size 300 keeps the low 8 bits, 300 - 256 = 44, and its face 0x102
    // becomes 2.
    for (const auto& sheet : stored)
        (void)bag.AddElement(VValueBag::StKey("stylesheet"), sheet.Get());
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(bag.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    ASSERT_EQ(fStore->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()),
                                 VStyleSheetManager_resource::kResourceType, 128, nullptr, nullptr, true),
              0);
    // A local database's sheets are read again by a new manager.
    EXPECT_FALSE(again.Reload());
    VStyleSheetManager_resource reread(fDatabase.Get());
    ASSERT_TRUE(reread.InitFromPseudoResource());
    // Four stored sheets with one ID repeated make three. ID 0 is absent because the default sheet
    // is made only for a store that has none.
    EXPECT_EQ(reread.GetStyleSheets().size(), 3u) << "no default beside them";
    EXPECT_EQ(Font(reread, 0), "<none>");
    EXPECT_EQ(Font(reread, 5), "Title|DejaVu Serif|44|2");
    EXPECT_EQ(Font(reread, 6), "Body|DejaVu Sans|12|0");
    // Two bags for one platform leave no way to choose, so the sheet exists by name but has an
    // empty font and zeros.
    EXPECT_EQ(Font(reread, 7), "Odd||0|0");

    // Written back, each sheet keeps the platforms it was read with.
    ASSERT_TRUE(reread.SaveToPseudoResource());
    VStyleSheetManager_resource third(fDatabase.Get());
    ASSERT_TRUE(third.InitFromPseudoResource());
    EXPECT_EQ(Font(third, 5), "Title|DejaVu Serif|44|2");
    VBlobWithPtr data;
    bool swap = false;
    ASSERT_EQ(fStore->GetResBlob(VStyleSheetManager_resource::kResourceType, 128, false, data, &swap), 0);
    VValueBag written;
    // The stream reads from the memory of "data", so the blob has to stay alive and unchanged
    // until the reading is over.
    VConstPtrStream in(data.GetDataPtr(), data.GetSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(written.ReadFromStream(&in), VE_OK);
    (void)in.CloseReading();
    const VBagArray* sheetsWritten = written.GetElements(VValueBag::StKey("stylesheet"));
    ASSERT_NE(sheetsWritten, nullptr);
    ASSERT_EQ(sheetsWritten->GetCount(), 3);
    // GetNth counts from 1, so this is the first sheet written.
    const VBagArray* xp = sheetsWritten->GetNth(1)->GetElements(VValueBag::StKey("info_XP"));
    ASSERT_NE(xp, nullptr) << "the sheet of ID 5 comes first and keeps its other platform";
    VString font;
    EXPECT_TRUE(xp->GetNth(1)->GetString(VValueBag::StKey("fontname"), font));
    EXPECT_EQ(font.ToStdString(), "Kept");
}

// The built-in dialogs' base takes its style sheets from its resource chain
// ('StlN' 0) and writes nothing there; without a chain it has a manager
// with no sheets, whose every lookup answers the standard font in 12
// points. The manager goes with the base.
TEST_F(BinaryDesign, TheDialogsBaseReadsItsStyleSheetsFromItsResources)
{
    // The hooks are shared by the whole process and must be in place before a base is opened. They
    // are taken out again at the end so that tests run later do not find them.
    InstallDialogDesignHooks();
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    // Opened without a container to read from: the base still gets a manager, just one with no
    // sheets.
    VRefPtr<V8ZDatabase_dial8z> bare = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(bare);
    {
        VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(bare.Get()));
        ASSERT_NE(dynamic_cast<VStyleSheetManager_resource*>(sheets.Get()), nullptr);
        EXPECT_TRUE(sheets->GetStyleSheets().empty());
        VString font;
        // Start values that differ from the expected 12 and 0, so the checks show that the call
        // filled them in.
        int16_t size = 0, face = -1;
        // False says that there is no sheet 3, yet font, size and face are still set, so a caller
        // can draw without testing the result.
        EXPECT_FALSE(sheets->GetStyleInfo(3, font, &size, &face));
        EXPECT_FALSE(font.IsEmpty());
        EXPECT_EQ(size, 12);
        EXPECT_EQ(face, 0);
    }
    // Only the address is kept, as the key for asking about the manager later. The block above has
    // ended by then, so its reference to the manager is gone too.
    const V8ZDatabase* gone = bare.Get();
    bare = nullptr;
    EXPECT_EQ(
        VRefPtr<VStyleSheetManager>(AdoptRef(VStyleSheetManager::RetainManager(const_cast<V8ZDatabase*>(gone)))).Get(),
        nullptr);

    VValueBag bag;
    VRefPtr<VValueBag> caption = AdoptRef(SheetBag(3, "Caption", {Platform("DejaVu Serif", 14, 1)}));
    (void)bag.AddElement(VValueBag::StKey("stylesheet"), caption.Get());
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(bag.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    // Resource number 0 here, where a binary database uses 128. The check at the end that 128 is
    // absent relies on this difference.
    ASSERT_EQ(fStore->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()),
                                 VStyleSheetManager_resource::kResourceType, 0, nullptr, nullptr, true),
              0);
    VRefPtr<V8ZDatabase_dial8z> dialogs =
        AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr, VString(), fStore));
    ASSERT_TRUE(dialogs);
    VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(dialogs.Get()));
    ASSERT_TRUE(sheets);
    EXPECT_EQ(sheets->GetStyleSheets().size(), 1u) << "no default sheet made";
    EXPECT_EQ(Font(*sheets, 3), "Caption|DejaVu Serif|14|1");
    EXPECT_FALSE(fStore->FindID(VStyleSheetManager_resource::kResourceType, 128)) << "nothing written";
    V8ZDatabase_dial8z::SetDesignHooks(nullptr, nullptr);
}

// Style sheets edited in a binary database (added, renamed, updated with a
// new name, deleted) come back after the store is closed and opened again,
// each with its four platform fonts; the name order follows every edit.
TEST_F(BinaryDesign, EditedStyleSheetsSurviveReopeningWithTheirFourFonts)
{
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VStyleSheetManager> registered = AdoptRef(VStyleSheetManager::RetainManager(fDatabase.Get()));
    // Borrowed from "registered" and valid only while that is held, so it must not be used after
    // the references are dropped further down.
    auto* sheets = dynamic_cast<VStyleSheetManager_resource*>(registered.Get());
    ASSERT_NE(sheets, nullptr);
    ASSERT_TRUE(sheets->FindStyleId(0)) << "the default sheet";

    // Gives each of the four platforms values of its own, so a mix-up between them would show.
    // Platforms 2 to 5 get "Font2" to "Font5", sizes from inBase upwards and faces 1 to 4. With
    // base 20 platform 3 has size 21 and face 2.
    auto description = [](const char* inName, int32_t inBase) {
        VStyleSheet_mutable m;
        m.fName = VString(inName);
        int32_t size = inBase;
        for (auto p = VStyleSheet::kPlatform_Win2000; p <= VStyleSheet::kPlatform_Vista; ++p)
            m.SetPlatformInfo(p, VString(("Font" + std::to_string(int(p))).c_str()), size++, int(p) - 1, true);
        return m;
    };
    // The IDs are kept for later, since they and not the names identify a sheet: both names are
    // changed below while the IDs stay.
    int32_t titles = 0, notes = 0, extra = 0;
    ASSERT_TRUE(sheets->AddStyleSheet(description("Titles", 20), &titles));
    ASSERT_TRUE(sheets->AddStyleSheet(description("Notes", 9), &notes));
    ASSERT_TRUE(sheets->AddStyleSheet(description("Gone", 7), &extra));
    EXPECT_EQ(titles, 1) << "after the default sheet of ID 0";
    EXPECT_EQ(notes, 2);
    ASSERT_TRUE(sheets->RenameStyleSheet(notes, VString("Body")));
    ASSERT_TRUE(sheets->UpdateStyleSheet(titles, description("Headings", 24)));
    sheets->DeleteOneStyleSheet(extra);
    ASSERT_TRUE(sheets->SaveToPseudoResource());
    EXPECT_EQ(sheets->GetStyleSheetByName(VString("Titles")), nullptr) << "the old name is gone";
    ASSERT_NE(sheets->GetStyleSheetByName(VString("headings")), nullptr) << "names compare without case";
    std::vector<VString> names;
    sheets->GetOrderedStyleNames(names);
    std::string order;
    for (const VString& name : names)
        order += name.ToStdString() + ";";
    // Sorted without regard to case. By plain byte values "Headings" would come before "default".
    EXPECT_EQ(order, "Body;default;Headings;");
    // This reference and the registered one both have to go before the store is closed. Otherwise
    // the old manager could still answer after the reopening, and the test would prove nothing
    // about the file.
    registered = nullptr;
    DropDesignLists(fDatabase.Get());

    fStore->Close(true);
    fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
    ASSERT_NE(fStore, nullptr);
    fDatabase->SetFirstResourceContainer(fStore);
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VStyleSheetManager> reopened = AdoptRef(VStyleSheetManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(reopened);
    // The default sheet, "Headings" and "Body"; the deleted sheet did not come back under its ID.
    EXPECT_EQ(reopened->GetStyleSheets().size(), 3u);
    EXPECT_EQ(reopened->GetStyleSheetById(extra), nullptr);
    const struct {
        int32_t fID;
        const char* fName;
        int32_t fBase;
    } kExpected[] = {{titles, "Headings", 24}, {notes, "Body", 9}};
    for (const auto& expected : kExpected) {
        const VStyleSheet* sheet = reopened->GetStyleSheetById(expected.fID);
        ASSERT_NE(sheet, nullptr) << expected.fName;
        EXPECT_EQ(sheet->GetName().ToStdString(), expected.fName);
        // Counts up in step with the platforms, repeating the rule of the lambda that made the
        // sheets, so all four sizes are checked and not just the one of the running platform.
        int32_t size = expected.fBase;
        for (auto p = VStyleSheet::kPlatform_Win2000; p <= VStyleSheet::kPlatform_Vista; ++p) {
            VString font;
            sheet->GetFontNameForPlatform(p, &font);
            EXPECT_EQ(font.ToStdString(), "Font" + std::to_string(int(p))) << expected.fName << " " << int(p);
            EXPECT_EQ(sheet->GetSizeForPlatform(p), size++) << expected.fName << " " << int(p);
            EXPECT_EQ(sheet->GetFaceForPlatform(p), int(p) - 1) << expected.fName << " " << int(p);
        }
    }
    // The running platform's font is the macOS one, platform 3.
    VString font;
    int16_t size = 0, face = 0;
    EXPECT_TRUE(reopened->GetStyleInfo(notes, font, &size, &face));
    EXPECT_EQ(font.ToStdString(), "Font3");
    // "Body" was made with base 9 for platform 2, so platform 3 has 10, and its face is 3 - 1 = 2.
    EXPECT_EQ(size, 10);
    EXPECT_EQ(face, 2);
    // A repaired ID gets a default sheet named after it.
    auto* stored = dynamic_cast<VStyleSheetManager_resource*>(reopened.Get());
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(stored->RepairMissingStyleSheet(12));
    ASSERT_NE(stored->GetStyleSheetById(12), nullptr);
    EXPECT_EQ(stored->GetStyleSheetById(12)->GetName().ToStdString(), "Missing_12");

    // The style sheets and the filters each have one design lock.
    V8ZUserLockManager* locks = fDatabase->GetUserLockManager();
    // The lock lives as long as its reference. While "editor" holds it a second request gives
    // null, and setting "editor" to null gives the lock back without any further call.
    VRefPtr<V8ZUserLock> editor = AdoptRef(stored->Lock(nullptr));
    ASSERT_TRUE(editor);
    EXPECT_FALSE(AdoptRef(locks->AcquireStyleSheets(0, nullptr))) << "the editor holds the style sheets";
    VRefPtr<V8ZUserLock> filters = AdoptRef(locks->AcquireFilters(0, nullptr));
    EXPECT_TRUE(filters) << "the filters are another object";
    editor = nullptr;
    EXPECT_TRUE(AdoptRef(locks->AcquireStyleSheets(0, nullptr))) << "given back";
    VRefPtr<VFilterManager> store = VFilterManager::GetFilterManager(fDatabase.Get());
    ASSERT_TRUE(store);
    // "filters" is still in scope and holds the lock of the filters, so the filter store's own
    // request is refused: both ways lead to the same lock.
    EXPECT_FALSE(AdoptRef(store->Lock(nullptr))) << "held above";
}

// The lists changed in the store behind the registered managers (as a
// server's notice says) are read again into new managers; a reader that
// holds the old manager keeps it whole. A database with neither store nor
// project has nothing to read them from.
TEST_F(BinaryDesign, ChangedListsAreReadAgainIntoNewManagers)
{
    InitDesignManagers(fDatabase.Get());
    // These references are held across the reload on purpose, to compare the old managers with the
    // new ones at the end.
    VRefPtr<VEnumManager> oldLists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    VRefPtr<VStyleSheetManager> oldSheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(oldLists && oldSheets);

    // Not the registered manager, so the list it saves changes the store without the registered
    // one taking part.
    VRefPtr<VEnumManager_resource> writer = AdoptRef(VEnumManager_resource::Create(fDatabase.Get()));
    VTree sizes(fDatabase.Get());
    sizes.NewChild(VString("Small"), 0, nullptr);
    ASSERT_EQ(writer->SaveByName(&sizes, VString("Sizes"), nullptr, nullptr), 0);
    VValueBag sheets;
    const VRefPtr<VValueBag> title = AdoptRef(SheetBag(5, "Title", {Platform("DejaVu Serif", 14, 1)}));
    (void)sheets.AddElement(VValueBag::StKey("stylesheet"), title.Get());
    VValueBag filters;
    VRefPtr<VValueBag> filter = AdoptRef(new VValueBag);
    (void)filter->SetString(VValueBag::StKey("name"), VString("Code"));
    (void)filter->SetString(VValueBag::StKey("value"), VString("~A##"));
    (void)filters.AddElement(VValueBag::StKey("filters"), filter.Get());
    // Writes both bags by the same steps: style sheets as resource 128, filters as resource 0. The
    // two tuples must have the same type for the loop to accept them.
    for (const auto& [bag, type, id] : {std::tuple{&sheets, VStyleSheetManager_resource::kResourceType, 128},
                                        std::tuple{&filters, kResourceFiltersType, 0}}) {
        VPtrStream stream;
        ASSERT_EQ(stream.OpenWriting(), VE_OK);
        ASSERT_EQ(bag->WriteToStream(&stream), VE_OK);
        ASSERT_EQ(stream.CloseWriting(), VE_OK);
        ASSERT_EQ(
            fStore->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()), type, id, nullptr, nullptr, true),
            0);
    }

    ASSERT_TRUE(ReloadChoiceLists(fDatabase.Get()));
    ASSERT_TRUE(ReloadStyleSheets(fDatabase.Get()));
    ASSERT_TRUE(ReloadFilters(fDatabase.Get()));
    // Asked for again, because the reload registered a new object and "oldLists" goes on meaning
    // the former one.
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    int id = 0;
    EXPECT_TRUE(lists->FindByName(VString("Sizes"), &id));
    VRefPtr<VTree> list = AdoptRef(lists->CreateVTreeFromEnum(id));
    EXPECT_EQ(Items(list.Get()), "Small;");
    EXPECT_TRUE(oldLists->GetLists().empty()) << "the old manager is not changed under its reader";
    VRefPtr<VStyleSheetManager> newSheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase.Get()));
    EXPECT_EQ(Font(*newSheets, 5), "Title|DejaVu Serif|14|1");
    EXPECT_EQ(Font(*oldSheets, 5), "<none>");
    VString value;
    // The temporary reference lives until the end of the statement, long enough for the lookup;
    // "value" is a string of the test's own.
    EXPECT_TRUE(VFilterManager::GetFilterManager(fDatabase.Get())->GetFilterValue(VString("Code"), value));
    EXPECT_EQ(value.ToStdString(), "~A##");

    // A directory that does not read keeps the lists registered.
    const char junk[] = "no bag";
    ASSERT_EQ(fStore->AddResData(junk, int32_t(sizeof junk), VEnumManager_resource::kDirectoryType, 0, nullptr, nullptr,
                                 true),
              0);
    // False, and "Sizes" can still be found: the new lists must read well before they take the
    // place of the registered ones.
    EXPECT_FALSE(ReloadChoiceLists(fDatabase.Get()));
    lists = AdoptRef(VEnumManager::RetainManager(fDatabase.Get()));
    EXPECT_TRUE(lists->FindByName(VString("Sizes"), &id));

    // On the stack and without base or container. It is passed by address only and must not be
    // given to a counted reference, which would try to delete it.
    BinaryDatabase bare;
    EXPECT_FALSE(ReloadChoiceLists(&bare));
    EXPECT_FALSE(ReloadStyleSheets(&bare));
    EXPECT_FALSE(ReloadFilters(&bare));
    EXPECT_FALSE(ReloadChoiceLists(nullptr));
}

// Stored menus: helpers writing the bags of items and menus.
VRefPtr<VValueBag> MenuItemBag(const char* inTitle, std::initializer_list<std::pair<const char*, VValue*>> inData,
                               VValueBag* inSubMenu = nullptr)
{
    // The title is always written. The custom data and the inner menu are left out when there are
    // none, so a plain item has no "CustomData" element at all rather than an empty one.
    VRefPtr<VValueBag> item = AdoptRef(new VValueBag);
    (void)item->SetString(VValueBag::StKey("String"), VString(inTitle));
    if (inData.size() != 0) {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        // The cast is not checked, so inData must hold single values; the callers pass VLong and
        // VString.
        for (const auto& [name, value] : inData)
            (void)data->SetAttribute(VValueBag::StKey(name), static_cast<VValueSingle*>(value));
        (void)item->AddElement(VValueBag::StKey("CustomData"), data.Get());
    }
    if (inSubMenu != nullptr)
        (void)item->AddElement(VValueBag::StKey("Menu"), inSubMenu);
    return item;
}

// Builds the stored form of a menu or a bar. With number 0 no "CustomData" is written and inName
// is ignored, which leaves the menu to take its number from its resource.
VRefPtr<VValueBag> MenuBag(int32_t inNumber, const char* inName, std::vector<VRefPtr<VValueBag>> inItems)
{
    VRefPtr<VValueBag> menu = AdoptRef(new VValueBag);
    (void)menu->SetLong(VValueBag::StKey("CustomDataLong"), 0);
    if (inNumber != 0) {
        VRefPtr<VValueBag> data = AdoptRef(new VValueBag);
        (void)data->SetLong(VValueBag::StKey("DistantID"), inNumber);
        (void)data->SetString(VValueBag::StKey("DistantName"), VString(inName));
        (void)menu->AddElement(VValueBag::StKey("CustomData"), data.Get());
    }
    for (auto& item : inItems)
        (void)menu->AddElement(VValueBag::StKey("MenuItem"), item.Get());
    return menu;
}

// The titles in order, each followed by ";". Menu items count from 1, unlike the list items in
// Items. A null menu gives "" just like an empty one, so the tests check the pointer first where
// it matters.
std::string Titles(const VTreeMenu* inMenu)
{
    std::string out;
    for (int32_t i = 1; inMenu != nullptr && i <= inMenu->GetMenuItemCount(); ++i)
        out += inMenu->GetMenuItemAt(i)->GetMenuItemTitle().ToStdString() + ";";
    return out;
}

// A binary database's menu bars run with their menus: the bar's items come
// from its bag, items open the stored menus they link to by number (a
// menu of the other order of resources too), legacy shortcuts and group
// numbers are brought up to date, a link back into the menus being walked
// opens nothing, and menus that are missing, empty or no bag are skipped.
// Reading again drops the menus read before.
TEST_F(BinaryDesign, MenuBarsRunWithTheStoredMenusTheirItemsOpen)
{
    // Stores a bag as a resource; a null bag gives a resource of no bytes. The name is set in a
    // second step, once the resource exists. A failed ASSERT leaves the lambda only.
    auto add = [&](uint32_t inType, int32_t inID, const VValueBag* inBag, const char* inName = nullptr) {
        std::vector<uint8_t> bytes;
        if (inBag != nullptr) {
            VPtrStream stream;
            ASSERT_EQ(stream.OpenWriting(), VE_OK);
            ASSERT_EQ(inBag->WriteToStream(&stream), VE_OK);
            ASSERT_EQ(stream.CloseWriting(), VE_OK);
            const auto* data = static_cast<const uint8_t*>(stream.GetDataPtr());
            bytes.assign(data, data + stream.GetDataSize());
        }
        ASSERT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), inType, inID, nullptr, nullptr, true), 0);
        if (inName != nullptr) {
            ASSERT_EQ(fStore->SetResName(inType, inID, VString(inName)), 0);
        }
    };
    // The stored list is a count followed by that many bar numbers: two bars, 1 and 7. Bar 7 gets
    // no resource below.
    const int32_t list[] = {2, 1, 7};
    ASSERT_EQ(fStore->AddResData(list, int32_t(sizeof list), kMenuBarListType, 0, nullptr, nullptr, true), 0);

    VRefPtr<VValueBag> inlineMenu = MenuBag(0, "", {MenuItemBag("Copy", {})});
    // The three items cover the ways to a submenu: a link by number, a menu inside the item's own
    // bag, and a link to number 32009, which nothing in the store has.
    VRefPtr<VValueBag> bar = MenuBag(0, "",
                                     {MenuItemBag("File", {{"DistantChildrenID", new VLong(32001)}}),
                                      MenuItemBag("Edit", {}, inlineMenu.Get()),
                                      MenuItemBag("Missing", {{"DistantChildrenID", new VLong(32009)}})});
    add(kMenuBarType, 1, bar.Get(), "Main");
    VRefPtr<VValueBag> file = MenuBag(32001, "File",
                                      {MenuItemBag("Open", {{"8Z_proc_name", new VString("OpenIt")},
                                                            {"8Z_key", new VLong('O')},
                                                            {"8Z_access_group", new VLong(3)},
                                                            {"8Z_enable", new VLong(0)}}),
                                       MenuItemBag("More", {{"DistantChildrenID", new VLong(32002)}})});
    add(kMenuType, 32001, file.Get());
    VRefPtr<VValueBag> more = MenuBag(32002, "More",
                                      {MenuItemBag("Back", {{"DistantChildrenID", new VLong(32001)}}),
                                       MenuItemBag("Keys", {{"8Z_key", new VLong('X')},
                                                            {"8Z_key_string", new VString("F5")},
                                                            {"8Z_access_group", new VLong(-15000)}})});
    // Numbered by its resource when its bag carries no number.
    add(kMenuType, 32002, MenuBag(0, "", {}).Get());
    // Its bag says 32002 although its resource is 40000, so it competes with the unnumbered menu
    // above for the same number.
    add(kMenuType, 40000, more.Get());
    add(kMenuType, 32005, nullptr);
    const char junk[] = "no bag";
    ASSERT_EQ(fStore->AddResData(junk, int32_t(sizeof junk), kMenuType, 32006, nullptr, nullptr, true), 0);

    // True in spite of the empty resource 32005 and the junk in 32006: single menus that cannot be
    // read do not fail the whole load.
    ASSERT_TRUE(ReloadMenuBars(fDatabase.Get()));
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    ASSERT_TRUE(bars);
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    // The list answers with a reference string and the manager turns it into the menu, so a lookup
    // takes both of them.
    VRefPtr<VTreeMenu> main = AdoptRef(manager->GetVTreeMenu(bars->FindMenuBar(VString("Main"))));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Get8ZID(), 1);
    EXPECT_EQ(Titles(main.Get()), "File;Edit;Missing;");
    // Borrowed from the item. The submenus stay valid while "main" and the loaded menus do.
    VTreeMenu* fileMenu = main->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->GetName().ToStdString(), "File");
    EXPECT_EQ(Titles(fileMenu), "Open;More;");
    EXPECT_EQ(Titles(main->GetMenuItemAt(2)->GetSubMenu()), "Copy;");
    EXPECT_FALSE(main->GetMenuItemAt(3)->HasSubMenu()) << "a link to no stored menu opens nothing";
    EXPECT_TRUE(VRefPtr<VTreeMenu>(AdoptRef(manager->GetVTreeMenu(bars->GetTreeMenuRefFrom8ZID(7)))))
        << "a listed bar without its resource is an empty bar";

    const VTreeMenuItem& open = *fileMenu->GetMenuItemAt(1);
    EXPECT_EQ(open.GetText(kMenuItem_ProcName).ToStdString(), "OpenIt");
    EXPECT_EQ(open.GetMenuItemKey().ToStdString(), "O");
    // Old group numbers are moved away from zero by 15000: 3 becomes 15003 here, and -15000
    // becomes -30000 in the "Keys" item further down.
    EXPECT_EQ(open.GetLong(kMenuItem_AccessGroup), 15003);
    EXPECT_FALSE(open.IsEnabled());

    // The first menu numbered 32002 (by its resource) is kept over the
    // other one, so "More" opens the empty menu.
    VTreeMenu* moreMenu = fileMenu->GetMenuItemAt(2)->GetSubMenu();
    ASSERT_NE(moreMenu, nullptr);
    EXPECT_EQ(moreMenu->GetMenuDistantID(), 32002);
    EXPECT_EQ(Titles(moreMenu), "");
    VRefPtr<VTreeMenu> other = AdoptRef(manager->GetVTreeMenu(bars->GetTreeMenuRefFromDistantID(32002)));
    // The link from the item and the lookup by number lead to one object, not to two copies of the
    // menu.
    EXPECT_EQ(other.Get(), moreMenu);

    // The second form of the menus: "More" under its own number, with a
    // link back to "File".
    ASSERT_EQ(fStore->RemoveResource(kMenuType, 32002), 0);
    ASSERT_EQ(fStore->RemoveResource(kMenuType, 40000), 0);
    add(kMenuType, 32002, more.Get());
    ASSERT_TRUE(ReloadMenuBars(fDatabase.Get()));
    bars = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    // "other" still holds the old menu, so its address cannot be given to a new one and the
    // comparison means what it says.
    EXPECT_NE(AdoptRef(manager->GetVTreeMenu(other->GetReference())).Get(), other.Get())
        << "the menus read before are dropped";
    // Every menu pointer is fetched again after a reload, since fileMenu and moreMenu belonged to
    // the earlier load.
    main = AdoptRef(manager->GetVTreeMenu(bars->FindMenuBar(VString("Main"))));
    fileMenu = main->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(fileMenu, nullptr);
    moreMenu = fileMenu->GetMenuItemAt(2)->GetSubMenu();
    ASSERT_NE(moreMenu, nullptr);
    EXPECT_EQ(Titles(moreMenu), "Back;Keys;");
    EXPECT_FALSE(moreMenu->GetMenuItemAt(1)->HasSubMenu()) << "the link back into File would make a ring";
    const VTreeMenuItem& keys = *moreMenu->GetMenuItemAt(2);
    // The item has both a key code 'X' and a key string; the string wins.
    EXPECT_EQ(keys.GetMenuItemKey().ToStdString(), "F5");
    EXPECT_EQ(keys.GetLong(kMenuItem_AccessGroup), -30000);

    // Without the bar list neither bars nor menus are read.
    ASSERT_EQ(fStore->RemoveResource(kMenuBarListType, 0), 0);
    // A missing list counts as a database without menus and not as an error, even though bar and
    // menu resources are still stored.
    ASSERT_TRUE(ReloadMenuBars(fDatabase.Get()));
    bars = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    EXPECT_TRUE(bars->GetMenuReferences().empty());
}

// The stored bar list: its count and numbers, or "old" when it is not one.
std::string BarList(CPseudoResContainer* inStore)
{
    VBlobWithPtr data;
    bool swap = false;
    if (inStore->GetResBlob(kMenuBarListType, 0, false, data, &swap) != 0)
        return "<none>";
    std::vector<int32_t> numbers;
    if (!ReadMenuBarList(data.GetDataPtr(), data.GetSize(), numbers))
        return "old";
    std::string out = std::to_string(data.GetSize()) + " bytes:";
    for (int32_t number : numbers)
        out += " " + std::to_string(number);
    return out;
}

// A menu kept by the manager under a fresh reference, with items of those
// titles each linking to the menu of the number given (0: none).
VString KeepMenu(int32_t inNumber, int32_t inLink, const char* inName,
                 std::initializer_list<std::pair<const char*, int32_t>> inItems)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    const VString reference = manager->Command8Z_CreateMenu(VString());
    VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(reference));
    menu->Set8ZID(inNumber);
    menu->SetMenuDistantID(inLink);
    menu->SetMenuDistantName(VString(inName));
    for (const auto& [title, link] : inItems) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(title)));
        if (link != 0)
            item->SetDistantMenuID(link);
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
    }
    return reference;
}

// Null when the manager has no menu under the reference; otherwise the caller shares the kept
// menu, and changes made through it are seen by everyone.
VRefPtr<VTreeMenu> Kept(const VString& inReference)
{
    return AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(inReference));
}

// The menu editor's writes into the store: menus and bars added, rewritten
// and removed one at a time, only while the list holds the menus lock; the
// bar list follows the bars. Read again, the store gives what was written.
TEST_F(BinaryDesign, MenusAndBarsAreWrittenOneAtATimeUnderTheMenusLock)
{
    // A list of no bars is the count 0 alone, 4 bytes long. It is a valid current list, so loading
    // does not treat it as an old one.
    const int32_t empty = 0;
    ASSERT_EQ(fStore->AddResData(&empty, 4, kMenuBarListType, 0, nullptr, nullptr, true), 0);

    // Read for running only: nothing is written.
    VRefPtr<V8ZUserLock> none = AdoptRef(LoadMenuList(fDatabase.Get(), true));
    EXPECT_FALSE(none);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsLocked());
    const VString file = KeepMenu(0, 32001, "File", {{"Open", 0}, {"Recent", 32002}});
    list->AddMenuResource(file);
    EXPECT_FALSE(fStore->FindID(kMenuType, 32001));

    VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(fDatabase.Get(), false));
    ASSERT_TRUE(lock);
    // Loading again registered another list, so the earlier pointer would still be the locked one.
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    EXPECT_FALSE(list->IsLocked());
    EXPECT_FALSE(AdoptRef(fDatabase->GetUserLockManager()->AcquireMenu(0, nullptr))) << "the editor holds the menus";

    list->AddMenuResource(file);
    list->AddMenuResource(KeepMenu(0, 32002, "Recent", {{"One", 0}}));
    const VString main = KeepMenu(1, 0, "Main", {{"File", 32001}});
    const VString tools = KeepMenu(2, 0, "Tools", {{"Nothing", 0}});
    // The second argument is the number in the bar list. Given 0, "Main" is listed as 1; "Tools"
    // is listed as 9 although its own number is 2. The unknown reference on the third call adds
    // nothing.
    list->AddMenuBarResource(main, 0);
    list->AddMenuBarResource(tools, 9);
    list->AddMenuBarResource(VString("no such menu"), 4);
    EXPECT_EQ(BarList(fStore), "12 bytes: 1 9");
    VString name;
    ASSERT_EQ(fStore->GetResName(kMenuBarType, 9, name), 0);
    EXPECT_EQ(name.ToStdString(), "Tools");

    // Rewritten: a new title; a menu never stored is not written.
    Kept(main)->GetMenuItemAt(1)->SetMenuItemTitle(VString("Fichier"));
    list->WriteMenuBarResource(main);
    Kept(file)->GetMenuItemAt(1)->SetMenuItemTitle(VString("Ouvrir"));
    // Writing replaces a resource that is already stored. "Loose" was never added, so the same
    // call on it creates none.
    list->WriteMenuResource(file);
    const VString loose = KeepMenu(0, 32050, "Loose", {});
    list->WriteMenuResource(loose);
    EXPECT_FALSE(fStore->FindID(kMenuType, 32050));

    // The editor's lock is given back first; the menus are then read from the store again, so the
    // new titles must have been written and not just changed in memory.
    lock = nullptr;
    ASSERT_TRUE(ReloadMenuBars(fDatabase.Get()));
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    VRefPtr<VTreeMenu> read = Kept(list->FindMenuBar(VString("Main")));
    ASSERT_TRUE(read);
    EXPECT_EQ(Titles(read.Get()), "Fichier;");
    VTreeMenu* fileMenu = read->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(Titles(fileMenu), "Ouvrir;Recent;");
    EXPECT_EQ(Titles(fileMenu->GetMenuItemAt(2)->GetSubMenu()), "One;");
    read = Kept(list->FindMenuBar(VString("Tools")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Get8ZID(), 2) << "the bar keeps its own number under list number 9";

    // Removed: the bar list shrinks to its count alone.
    lock = AdoptRef(LoadMenuList(fDatabase.Get(), false));
    ASSERT_TRUE(lock);
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    list->DeleteMenuBarResource(list->FindMenuBar(VString("Tools")));
    // One number less takes 4 bytes away, and with the last bar gone the count alone is left. The
    // resource of the list itself remains, so the database still has a current, empty list.
    EXPECT_EQ(BarList(fStore), "8 bytes: 1");
    list->DeleteMenuBarResource(list->FindMenuBar(VString("Main")));
    EXPECT_EQ(BarList(fStore), "4 bytes:");
    EXPECT_FALSE(fStore->FindID(kMenuBarType, 1));
    list->DeleteMenuResource(list->GetTreeMenuRefFromDistantID(32002));
    EXPECT_FALSE(fStore->FindID(kMenuType, 32002));
    // Deleting menu 32002 leaves 32001 alone, although one of its items links to the deleted menu.
    EXPECT_TRUE(fStore->FindID(kMenuType, 32001));
    EXPECT_TRUE(list->GetTreeMenuRefFromDistantID(32002).IsEmpty());
}

// A bar list of the older layout: read for running it is left as it is;
// read with the lock, the stored bars and menus start again empty.
TEST_F(BinaryDesign, AnOlderBarListIsEmptiedOnlyUnderTheLock)
{
    // Two bytes are too few for the 4-byte count that a current list begins with, so it is taken
    // for the older layout.
    const uint8_t older[2] = {0, 1};
    ASSERT_EQ(fStore->AddResData(older, 2, kMenuBarListType, 0, nullptr, nullptr, true), 0);
    const VRefPtr<VValueBag> bag = MenuBag(32001, "File", {MenuItemBag("Open", {})});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(bag->WriteToBytes(bytes));
    ASSERT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), kMenuType, 32001, nullptr, nullptr, true), 0);
    // The same bytes serve as a menu and as a bar: what matters is that both kinds have a resource
    // which the reset can remove.
    ASSERT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), kMenuBarType, 1, nullptr, nullptr, true), 0);
    EXPECT_TRUE(IsOldMenuBarList(fDatabase.Get()));

    // Mode 1 reads for running: no lock comes back and neither the list nor the menus are touched.
    // Mode 2 below asks for the lock, and only then are the old resources cleared.
    VRefPtr<V8ZUserLock> lock = AdoptRef(ReloadMenuList(fDatabase.Get(), 1));
    EXPECT_FALSE(lock);
    EXPECT_EQ(BarList(fStore), "old");
    EXPECT_TRUE(fStore->FindID(kMenuType, 32001));

    lock = AdoptRef(ReloadMenuList(fDatabase.Get(), 2));
    ASSERT_TRUE(lock);
    EXPECT_EQ(BarList(fStore), "4 bytes:");
    EXPECT_FALSE(IsOldMenuBarList(fDatabase.Get()));
    EXPECT_EQ(fStore->CountRes(kMenuType), 0);
    EXPECT_EQ(fStore->CountRes(kMenuBarType), 0);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    EXPECT_FALSE(list->IsLocked()) << "the lock was taken again after the reset";
}

// A bar packed for another database carries the menus its items open
// directly; imported, the bar and its menus take numbers free in the
// other database, the items follow their menus, and the bar list gets
// the bar.
TEST_F(BinaryDesign, APackedBarMovesToAnotherDatabaseUnderNewNumbers)
{
    // Bars 1 and 2 are listed without resources. Being listed is enough to make their numbers
    // taken when a bar is imported.
    const int32_t listed[] = {2, 1, 2};
    ASSERT_EQ(fStore->AddResData(listed, int32_t(sizeof listed), kMenuBarListType, 0, nullptr, nullptr, true), 0);
    VRefPtr<V8ZUserLock> lock = AdoptRef(LoadMenuList(fDatabase.Get(), false));
    ASSERT_TRUE(lock);
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    // Occupies the two numbers that the packed menus also use, which forces the import to give
    // those menus new ones.
    for (int32_t number : {32000, 32001})
        list->AddMenuResource(KeepMenu(0, number, "Here", {{"Stay", 0}}));
    list->AddMenuBarResource(KeepMenu(3, 0, "Third", {}), 3);
    lock = nullptr;
    // A stray bar resource of the number the new bar will take.
    const char junk[] = "stray";
    ASSERT_EQ(fStore->AddResData(junk, int32_t(sizeof junk), kMenuBarType, 4, nullptr, nullptr, true), 0);

    // The bar to pack: items opening 32000 (itself opening 32001), no
    // menu, a menu no one has, and 32001.
    VMenuList source;
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    const VString first = KeepMenu(0, 32000, "First", {{"Next", 32001}});
    const VString second = KeepMenu(0, 32001, "Second", {{"Leaf", 0}});
    source.AddMenu(first);
    source.AddMenu(second);
    const VString bar = KeepMenu(7, 0, "Moved", {{"A", 32000}, {"B", 0}, {"C", 32099}, {"D", 32001}});
    source.SetMenuBar(VString("Moved"), bar);
    VValueBag packed;
    // The bar and the menus its items open directly go into one bag. Items A and D lead to menus
    // of the source; B has no link and 32099 is not there, hence two menus.
    source.SaveToBag(bar, packed);
    ASSERT_NE(packed.GetElements(VValueBag::StKey("MenuBar")), nullptr);
    EXPECT_EQ(packed.GetElements(VValueBag::StKey("MenuBar"))->GetCount(), 1);
    ASSERT_NE(packed.GetElements(VValueBag::StKey("Menu")), nullptr);
    EXPECT_EQ(packed.GetElements(VValueBag::StKey("Menu"))->GetCount(), 2) << "one per item whose menu is found";
    // Removed from the manager so that whatever appears after the import was built from the bag
    // alone.
    for (const VString& reference : {first, second, bar})
        manager->RemoveVTreeMenu(reference);

    // The bag's own form does not change through a read and a write.
    VRefPtr<VTreeMenu> probe = AdoptRef(new VTreeMenu(0));
    probe->LoadFromBag(*packed.GetElements(VValueBag::StKey("MenuBar"))->GetNth(1), true);
    VValueBag again;
    probe->SaveToBag(again);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(packed.GetElements(VValueBag::StKey("MenuBar"))->GetNth(1)->WriteToBytes(before));
    ASSERT_TRUE(again.WriteToBytes(after));
    EXPECT_EQ(before, after);

    // Refused: by a list that holds the lock, a bag of two bars, a store
    // without the menus lock.
    int32_t number = -5;
    lock = AdoptRef(LoadMenuList(fDatabase.Get(), false));
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    EXPECT_FALSE(list->ImportMenuBar(packed, &number, nullptr));
    lock = nullptr;
    (void)AdoptRef(LoadMenuList(fDatabase.Get(), true));
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    VValueBag twice;
    for (int i = 0; i < 2; ++i)
        (void)twice.AddElement(VValueBag::StKey("MenuBar"), packed.GetElements(VValueBag::StKey("MenuBar"))->GetNth(1));
    EXPECT_FALSE(list->ImportMenuBar(twice, &number, nullptr));
    // Now the lock is held elsewhere and the import is given none, so it cannot get its own.
    // Passing this same lock a few lines down lets the import go ahead.
    VRefPtr<V8ZUserLock> other = AdoptRef(fDatabase->GetUserLockManager()->AcquireMenu(0, nullptr));
    EXPECT_FALSE(list->ImportMenuBar(packed, &number, nullptr));
    EXPECT_EQ(number, -5);
    EXPECT_EQ(BarList(fStore), "16 bytes: 1 2 3");
    // With the caller's own lock it goes on.
    ASSERT_TRUE(list->ImportMenuBar(packed, &number, other.Get()));
    other = nullptr;
    EXPECT_EQ(number, 4) << "bars 1, 2 and 3 are in use";

    ASSERT_TRUE(ReloadMenuBars(fDatabase.Get()));
    list = AdoptRef(VMenuList::RetainMenuList(fDatabase.Get()));
    VRefPtr<VTreeMenu> moved = Kept(list->GetTreeMenuRefFrom8ZID(4));
    ASSERT_TRUE(moved);
    EXPECT_EQ(Titles(moved.Get()), "A;B;C;D;");
    // 32000 and 32001 are taken, so the two packed menus become 32002 and 32003. The links in the
    // bar's items, and the one from "First" to "Second", are changed to match.
    EXPECT_EQ(moved->GetMenuItemAt(1)->GetDistantMenuID(), 32002);
    EXPECT_EQ(moved->GetMenuItemAt(3)->GetDistantMenuID(), 32099) << "a link to no packed menu stays";
    EXPECT_EQ(moved->GetMenuItemAt(4)->GetDistantMenuID(), 32003);
    VTreeMenu* a = moved->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetMenuDistantName().ToStdString(), "First");
    EXPECT_EQ(a->GetMenuItemAt(1)->GetDistantMenuID(), 32003) << "links inside the menus follow too";
    EXPECT_EQ(Titles(a->GetMenuItemAt(1)->GetSubMenu()), "Leaf;");
    EXPECT_EQ(Titles(Kept(list->GetTreeMenuRefFromDistantID(32000)).Get()), "Stay;") << "the old menus stay";
    // Its resource takes a number of its own beside the stray one.
    EXPECT_NE(moved->GetResourceID(), 4);
    EXPECT_EQ(BarList(fStore), "20 bytes: 1 2 3 " + std::to_string(moved->GetResourceID()));
    VString name;
    ASSERT_EQ(fStore->GetResName(kMenuBarType, moved->GetResourceID(), name), 0);
    EXPECT_EQ(name.ToStdString(), "Moved");
}

}   // namespace
}   // namespace ovak::restest
