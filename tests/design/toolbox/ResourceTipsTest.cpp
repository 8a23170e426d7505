// The help tips of a binary database in a real resource store: tips made,
// renamed, given new texts and removed through the index and the text
// resources, names and texts cut to their sizes in the legacy character
// set, a missing index and numbers that appear twice found and mended, and
// the manager a binary database gets when its design is read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "design/toolbox/VDesignLists.h"
#include "design/toolbox/VTipRef.h"
#include "design/toolbox/VTipsManager.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// A database whose base is whatever the fixture puts in fBase. The member is public because SetUp
// creates the base and TearDown closes it from outside the class.
class BinaryDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    VRefPtr<CDB8ZBase> fBase;
};

// One index record: a name of at most 15 bytes and a number.
std::vector<uint8_t> Record(const std::string& inName, int16_t inNumber)
{
    // Starting from zeros keeps the bytes between name and number defined. Record("First", 4)
    // gives a length byte 5, the five letters, zeros in bytes 6 to 15, and 4 in the machine's own
    // byte order at 16. A name over 15 bytes would run into the number's place.
    std::vector<uint8_t> record(VTipsManager_resource::kRecordSize, 0);
    record[0] = uint8_t(inName.size());
    std::memcpy(record.data() + 1, inName.data(), inName.size());
    std::memcpy(record.data() + 16, &inNumber, sizeof inNumber);
    return record;
}

// Each test gets a new base with a resource store opened over it, set as the database's first
// resource container. Tests either write raw resources with WriteIndex and WriteText, or let a
// manager write them, and then read back through managers.
class ResourceTips : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fDatabase = AdoptRef(new BinaryDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fDatabase->fBase);
        fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        fDatabase->SetFirstResourceContainer(fStore);
    }
    void TearDown() override
    {
        // The managers go first, while the store and the base under them are still open; after
        // that the layers close from the top down.
        DropDesignLists(fDatabase.Get());
        // Null when the store did not open: gtest runs TearDown even after a fatal failure in
        // SetUp.
        if (fStore != nullptr)
            fStore->Close(true);
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        ResTest::TearDown();
    }
    // Joins the records in the order given and stores them as the index, resource number 0. The
    // extra bytes stand after the last whole record and imitate one that was cut short. A failed
    // ASSERT leaves only this helper, so the calling test would run on.
    void WriteIndex(const std::vector<std::vector<uint8_t>>& inRecords, size_t inExtraBytes = 0)
    {
        std::vector<uint8_t> index;
        for (const auto& record : inRecords)
            index.insert(index.end(), record.begin(), record.end());
        index.resize(index.size() + inExtraBytes, 0x11);
        ASSERT_EQ(fStore->AddResData(index.data(), int32_t(index.size()), VTipsManager_resource::kIndexType, 0, nullptr,
                                     nullptr, true),
                  0);
    }
    // Stores a length byte and then the text, under the tip's own number. The length must fit one
    // byte, so at most 255. An empty text still makes a resource, of one zero byte.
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

    CPseudoResManager fManager;
    VRefPtr<BinaryDatabase> fDatabase;
    // Not owned through a reference: SetUp opens it through fManager and TearDown closes it.
    CPseudoResDB8Z* fStore = nullptr;
};

TEST_F(ResourceTips, TipsAreMadeRenamedRewrittenAndRemovedInTheStore)
{
    // Without an index nothing can be made; the repair makes an empty one.
    {
        VTipsManager_resource tips(fDatabase.Get());
        EXPECT_EQ(tips.GetOldTipsCount(true), 0);
        // 0 is the failure result, so a real tip's number is above 0.
        EXPECT_EQ(tips.CreateOldTip(VString("Save"), VString("Saves"), nullptr), 0);
        std::vector<std::pair<VString, int32_t>> problems;
        // A missing index is not reported as a problem: the call returns true even as it makes
        // one.
        EXPECT_TRUE(tips.SanityCheck(true, problems));
        EXPECT_TRUE(fStore->FindID(VTipsManager_resource::kIndexType, 0));
    }
    VTipsManager_resource tips(fDatabase.Get());
    const int32_t changes = tips.GetChangeCount();
    const int32_t save = tips.CreateOldTip(VString("Save"), VString("Saves the record"), nullptr);
    const int32_t quit = tips.CreateOldTip(VString("A name longer than fifteen bytes"), VString("Café"), nullptr);
    ASSERT_GT(save, 0);
    ASSERT_GT(quit, 0);
    EXPECT_NE(save, quit);
    EXPECT_EQ(tips.GetChangeCount(), changes + 2);
    EXPECT_EQ(Name(tips, quit), "A name longer t") << "cut to 15 bytes";
    EXPECT_EQ(Text(tips, quit), "Café") << "through the legacy character set";
    // Both long names share their first 15 bytes, "A name longer t", so the lookup finds the tip
    // under a name it was never given.
    EXPECT_EQ(tips.GetOldTipID(VString("A name longer than that")), quit) << "compared once cut";
    // The same name again: its text changes, its number stays.
    EXPECT_EQ(tips.CreateOldTip(VString("Save"), VString("Saves it"), nullptr), save);
    EXPECT_EQ(tips.GetOldTipsCount(true), 2);
    EXPECT_EQ(Text(tips, save), "Saves it");

    // A second manager reads what the store holds, in list order.
    VTipsManager_resource reader(fDatabase.Get());
    std::vector<VString> names;
    std::vector<int32_t> numbers;
    reader.DoGetOldTipsList(names, numbers);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToStdString(), "Save");
    EXPECT_EQ(numbers[0], save);
    EXPECT_EQ(numbers[1], quit);
    VRefPtr<VTipRef> ref = AdoptRef(VTipRef::CreateOldTipRef(save));
    VString help;
    EXPECT_TRUE(reader.GetHelpText(*ref, help, nullptr));
    EXPECT_EQ(help.ToStdString(), "Saves it");

    EXPECT_TRUE(tips.SetOldTipName(save, VString("Store"), nullptr));
    EXPECT_EQ(Name(reader, save), "Save") << "until it reads the index again";
    // Passing true makes this manager read the index again, which is how it learns of the other
    // manager's rename.
    EXPECT_EQ(reader.GetOldTipsCount(true), 2);
    EXPECT_EQ(Name(reader, save), "Store");
    EXPECT_TRUE(tips.SetOldTipText(save, VString(std::string(300, 'x').c_str()), nullptr));
    // The new text shows without another reading of the index, so unlike names, texts are not held
    // from the last reading.
    EXPECT_EQ(Text(reader, save), std::string(255, 'x')) << "cut to 255 bytes";
    EXPECT_FALSE(tips.SetOldTipName(999, VString("None"), nullptr));
    EXPECT_FALSE(tips.SetOldTipText(999, VString("None"), nullptr));

    EXPECT_TRUE(tips.RemoveOldTip(save, nullptr));
    EXPECT_FALSE(tips.RemoveOldTip(save, nullptr));
    EXPECT_EQ(reader.GetOldTipsCount(true), 1);
    EXPECT_EQ(Text(reader, save), "<none>") << "its text went with it";
    EXPECT_EQ(Name(reader, quit), "A name longer t");
}

TEST_F(ResourceTips, NumbersThatAppearTwiceAreFoundAndMended)
{
    // Three whole records and a cut one; number 4 twice.
    WriteIndex({Record("First", 4), Record("Second", 5), Record("Again", 4)}, 7);
    WriteText(4, "first text");
    WriteText(5, "");
    VTipsManager_resource tips(fDatabase.Get());
    EXPECT_EQ(tips.GetOldTipsCount(false), 3) << "the cut record is no tip";
    EXPECT_EQ(Name(tips, 4), "First") << "the first record of the number";
    // Number 5 has an empty text resource, number 6 has none at all.
    EXPECT_EQ(Text(tips, 5), "");
    EXPECT_EQ(Text(tips, 6), "<none>");
    EXPECT_EQ(Name(tips, 0), "<none>");

    std::vector<std::pair<VString, int32_t>> problems;
    EXPECT_FALSE(tips.SanityCheck(false, problems));
    ASSERT_EQ(problems.size(), 1u);
    // The later record of the number is the one reported; the first keeps its claim to it.
    EXPECT_EQ(problems[0].first.ToStdString(), "Again");
    EXPECT_EQ(problems[0].second, 4);
    EXPECT_EQ(tips.GetOldTipsCount(true), 3) << "a check alone changes nothing";

    // The result tells what was found, not what is left, so a check that mends still returns
    // false.
    EXPECT_FALSE(tips.SanityCheck(true, problems));
    // Still 1 and not 2: each check fills the list anew instead of adding to it.
    EXPECT_EQ(problems.size(), 1u);
    VTipsManager_resource reader(fDatabase.Get());
    // Mending takes a record out rather than giving it a new number: three tips become two. A new
    // manager is used so that the count comes from the store.
    EXPECT_EQ(reader.GetOldTipsCount(false), 2);
    EXPECT_TRUE(reader.SanityCheck(false, problems));
    EXPECT_TRUE(problems.empty());
}

TEST_F(ResourceTips, ABinaryDatabaseGetsTheStoresTipsWhenItsDesignIsRead)
{
    WriteIndex({Record("Hint", 3)});
    WriteText(3, "A hint");
    InitDesignManagers(fDatabase.Get());
    VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(fDatabase.Get()));
    ASSERT_TRUE(tips);
    // RetainManager returns the general type; the cast shows that the manager chosen is the one
    // that works on resources.
    EXPECT_NE(dynamic_cast<VTipsManager_resource*>(tips.Get()), nullptr);
    EXPECT_EQ(Text(*tips, 3), "A hint");
}

}   // namespace
}   // namespace ovak::restest
