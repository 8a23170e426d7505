// The parameters block of the database object: the check that repairs a
// damaged block from its previous version with the user's consent, writes
// that keep the previous version, the edit scope, and the structure-name
// extension rule. The resource store is a small in-memory container.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "platform/core/VBlob.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {
namespace {

// Keeps each resource as a byte vector under its type and ID, so the tests can read, damage or
// preset stored blocks directly. ID 0 holds the live parameters block and ID 1 its previous
// version.
class MemoryContainer : public CPseudoResContainer {
public:
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        // A refused write changes neither the stored bytes nor the write counter.
        if (fFailWrites)
            return -1;
        const uint8_t* p = static_cast<const uint8_t*>(inData);
        // Replaces the whole entry, so a shorter block leaves no tail of a longer one behind.
        fRes[{inType, inID}] = std::vector<uint8_t>(p, p + inSize);
        ++fWrites;
        return 0;
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        // A missing resource has its own code, apart from -1 for a failed copy, so the two can be
        // told apart.
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        // The blob may arrive with old contents. It is emptied first so that it ends up with the
        // stored bytes alone.
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    // Gives direct access to the stored bytes, or null when the ID was never written.
    std::vector<uint8_t>* Get(int32_t inID)
    {
        auto it = fRes.find({kParamResourceType, inID});
        return it == fRes.end() ? nullptr : &it->second;
    }
    std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fRes;
    int fWrites = 0;
    bool fFailWrites = false;
};

class TestDatabase : public V8ZDatabase {};

std::vector<std::string> sParamAlerts;
bool sParamAnswer = false;
int sAsked = 0;

class DatabaseParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sParamAlerts.clear();
        sAsked = 0;
        sParamAnswer = false;
        // Both callbacks add to the alert list, but only the question raises the counter. A test
        // can thus tell a plain alert from a request for consent.
        dbparam_detail::SetAlertProcs([](const std::string& inText) { sParamAlerts.push_back(inText); },
                                      [](const std::string& inText, const std::string& inQuestion) {
                                          ++sAsked;
                                          sParamAlerts.push_back(inText + " " + inQuestion);
                                          return sParamAnswer;
                                      });
        fDatabase.SetFirstResourceContainer(&fStore);
        fDatabase.SetStructureWritable(true);
    }
    void TearDown() override { dbparam_detail::SetAlertProcs(nullptr, nullptr); }

    static std::vector<uint8_t> Block(int16_t inTables, int32_t inMark)
    {
        std::vector<uint8_t> b = db_NewParamBlock(inTables);
        // Offset 48 lies inside the 94-byte header, so the mark fits even in a block without
        // tables.
        EXPECT_TRUE(db_SetParamLong(b, 48, inMark));   // a carried setting, to tell blocks apart
        return b;
    }
    static std::vector<uint8_t> Damaged(size_t inSize)
    {
        // This filler never carries the signature, so the block is invalid at any size. 120 bytes
        // are long enough for the header and fail by content, while 93 are also one byte too
        // short.
        std::vector<uint8_t> b(inSize, 0xAB);
        return b;
    }

    // Declared before the database, which is given its address, so the store is destroyed after
    // it.
    MemoryContainer fStore;
    TestDatabase fDatabase;
};

TEST_F(DatabaseParametersTest, ValidityNeedsTheHeaderAndTheSignature)
{
    std::vector<uint8_t> exact = db_NewParamBlock(0);
    ASSERT_EQ(exact.size(), 94u);
    EXPECT_TRUE(db_IsValidParamBlock(exact));
    // Only the last byte is missing and the signature is intact, so this fails by size alone.
    EXPECT_FALSE(db_IsValidParamBlock(std::vector<uint8_t>(exact.begin(), exact.end() - 1)));
    std::vector<uint8_t> wrong = exact;
    wrong[0] ^= 1;
    EXPECT_FALSE(db_IsValidParamBlock(wrong));
    EXPECT_FALSE(db_IsValidParamBlock(std::vector<uint8_t>()));

    // Table entries: only those the count names and the block holds.
    std::vector<uint8_t> two = db_NewParamBlock(2);
    EXPECT_EQ(two.size(), 94u + 48u);
    // Entries are numbered from 1 and take 24 bytes each after the header: entry 1 is at 94 and
    // entry 2 at 94 + 24 = 118.
    EXPECT_EQ(db_GetParamTableEntryOffset(two, 1), 94u);
    EXPECT_EQ(db_GetParamTableEntryOffset(two, 2), 118u);
    // Offset 0 belongs to the header, so it can stand for "no such entry". Callers must test for
    // it before they add a field offset.
    EXPECT_EQ(db_GetParamTableEntryOffset(two, 3), 0u);
    EXPECT_EQ(db_GetParamTableEntryOffset(two, 0), 0u);
    two.resize(120);   // the count claims more than the block holds
    // Entry 2 would fill bytes 118 to 141, but only two of them are left, so an entry held in part
    // counts as absent.
    EXPECT_EQ(db_GetParamTableEntryOffset(two, 2), 0u);
    // A read past the end gives 0, which cannot be told from a stored 0.
    EXPECT_EQ(db_GetParamLong(two, 200), 0);
}

TEST_F(DatabaseParametersTest, WritingKeepsTheStoredBlockAsThePreviousVersion)
{
    fDatabase.SetParamBlock(Block(1, 111));
    ASSERT_TRUE(fDatabase._WriteParam());
    ASSERT_NE(fStore.Get(0), nullptr);
    EXPECT_EQ(db_GetParamLong(*fStore.Get(0), 48), 111);
    EXPECT_EQ(db_GetParamLong(*fStore.Get(1), 48), 111);   // the first write starts the previous version

    fDatabase.SetParamBlock(Block(1, 222));
    ASSERT_TRUE(fDatabase._WriteParam());
    EXPECT_EQ(db_GetParamLong(*fStore.Get(0), 48), 222);
    // The block in the store, 111, is moved to ID 1 before 222 takes its place, so ID 1 is one
    // write behind.
    EXPECT_EQ(db_GetParamLong(*fStore.Get(1), 48), 111);   // the first write's bytes

    // A damaged stored block never replaces a good previous version.
    *fStore.Get(0) = Damaged(50);
    fDatabase.SetParamBlock(Block(1, 333));
    ASSERT_TRUE(fDatabase._WriteParam());
    // The stored block was 50 bytes of filler, so it was not copied to ID 1. The write itself
    // still went through and ID 0 now holds 333.
    EXPECT_EQ(db_GetParamLong(*fStore.Get(1), 48), 111);
    EXPECT_EQ(db_GetParamLong(*fStore.Get(0), 48), 333);
    EXPECT_TRUE(sParamAlerts.empty());
}

TEST_F(DatabaseParametersTest, ABlockDamagedInMemoryIsNeverWritten)
{
    fDatabase.SetParamBlock(Block(0, 1));
    ASSERT_TRUE(fDatabase._WriteParam());
    // Kept to show that the refused write touches neither ID, since a write to the previous
    // version would be counted too.
    int writes = fStore.fWrites;
    std::vector<uint8_t> bad = Block(0, 2);
    bad[1] ^= 0x40;
    fDatabase.SetParamBlock(bad);
    EXPECT_FALSE(fDatabase._WriteParam());
    EXPECT_EQ(fStore.fWrites, writes);
    ASSERT_EQ(sParamAlerts.size(), 1u);
    EXPECT_EQ(sParamAlerts[0], dbparam_detail::kAlertDamagedInMemory);
    EXPECT_EQ(db_GetParamLong(*fStore.Get(0), 48), 1);

    // Without a resource store there is nothing to write to.
    fDatabase.SetFirstResourceContainer(nullptr);
    fDatabase.SetParamBlock(Block(0, 3));
    EXPECT_FALSE(fDatabase._WriteParam());
}

TEST_F(DatabaseParametersTest, TheCheckRepairsFromThePreviousVersionOnlyWithConsent)
{
    struct Case {
        const char* fName;
        std::vector<uint8_t> fLive;
        bool fHasPrevious;
        std::vector<uint8_t> fPrevious;
        bool fAnswer;
        bool fResult;
        const char* fAlert;   // null: the question is asked
    } cases[] = {
        {"valid live block", Block(0, 5), false, {}, false, true, ""},
        {"damaged, no previous", Damaged(120), false, {}, true, false, dbparam_detail::kAlertNoPreviousVersion},
        {"short, previous damaged", Damaged(93), true, Damaged(93), true, false, dbparam_detail::kAlertBothDamaged},
        {"damaged, user says no", Damaged(120), true, Block(2, 9), false, false, nullptr},
        {"damaged, user says yes", Damaged(120), true, Block(2, 9), true, true, nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.fName);
        fStore.fRes.clear();
        sParamAlerts.clear();
        sAsked = 0;
        sParamAnswer = c.fAnswer;
        // Stored directly and not through _WriteParam, which would refuse a damaged block and
        // would create a previous version.
        fStore.fRes[{kParamResourceType, 0}] = c.fLive;
        if (c.fHasPrevious)
            fStore.fRes[{kParamResourceType, 1}] = c.fPrevious;
        fDatabase.ReloadParam();   // reads ID 0 and checks it
        // This is the second check, after the one in the reload. After a yes the first has already
        // repaired the block, so this one finds it valid. After a no it is still damaged.
        EXPECT_EQ(fDatabase._CheckPR8Z(), c.fResult);
        if (c.fAlert == nullptr) {
            // At least one, because a refused repair may be asked about again by the second check.
            EXPECT_GE(sAsked, 1);
        } else if (*c.fAlert != 0) {
            ASSERT_FALSE(sParamAlerts.empty());
            EXPECT_EQ(sParamAlerts.back(), c.fAlert);
            EXPECT_EQ(sAsked, 0);
        } else {
            EXPECT_TRUE(sParamAlerts.empty());
        }
    }
    // After yes: the live block has ID 1's bytes and size, also as stored ID 0.
    EXPECT_EQ(fDatabase.GetParamBlock(), Block(2, 9));
    // These lines look at the state left by the last row, so the case with consent has to stay
    // last. The 120 damaged bytes have become the 94 + 2 * 24 = 142 bytes of the previous version.
    EXPECT_EQ(*fStore.Get(0), Block(2, 9));
    EXPECT_EQ(*fStore.Get(1), Block(2, 9));
}

TEST_F(DatabaseParametersTest, ReloadDoesNothingOnAStructureThatCannotBeWritten)
{
    fStore.fRes[{kParamResourceType, 0}] = Block(0, 7);
    fDatabase.SetStructureWritable(false);
    fDatabase.ReloadParam();
    // No block was ever set on this object, so an empty one shows that the stored block was not
    // taken over.
    EXPECT_TRUE(fDatabase.GetParamBlock().empty());
    fDatabase.SetStructureWritable(true);
    fDatabase.ReloadParam();
    EXPECT_EQ(db_GetParamLong(fDatabase.GetParamBlock(), 48), 7);
}

TEST_F(DatabaseParametersTest, AnEditReloadsChangesInPlaceAndWritesAtTheEnd)
{
    fStore.fRes[{kParamResourceType, 0}] = Block(3, 10);
    {
        // Opening the edit loads the block from the store: the mark 10 was put only there. The end
        // of the scope closes the edit and writes.
        StParamEdit edit(&fDatabase);
        ASSERT_NE(edit.GetBlock(), nullptr);
        EXPECT_EQ(db_GetParamLong(*edit.GetBlock(), 48), 10);
        size_t entry = db_GetParamTableEntryOffset(*edit.GetBlock(), 2);
        ASSERT_NE(entry, 0u);
        ASSERT_TRUE(db_SetParamLong(*edit.GetBlock(), entry + kParamEntryOffset_TriggerMethod, 4242));
        // One edit at a time.
        EXPECT_EQ(fDatabase.BeginEditParam(), nullptr);
    }
    // The edit does not change the table count, so the offset found here, 118, is also right for
    // the previous version in ID 1.
    size_t entry = db_GetParamTableEntryOffset(*fStore.Get(0), 2);
    EXPECT_EQ(db_GetParamLong(*fStore.Get(0), entry + kParamEntryOffset_TriggerMethod), 4242);
    EXPECT_EQ(db_GetParamLong(*fStore.Get(1), 48), 10);
    // The previous version shows the state before the edit, where the method of a new entry is 0.
    EXPECT_EQ(db_GetParamLong(*fStore.Get(1), entry + kParamEntryOffset_TriggerMethod), 0);

    // Flush without writing ends the edit and leaves the store alone.
    int writes = fStore.fWrites;
    StParamEdit edit(&fDatabase);
    ASSERT_NE(edit.GetBlock(), nullptr);
    ASSERT_TRUE(db_SetParamLong(*edit.GetBlock(), 48, 99));
    // The edit object lives on until the end of the test, but its edit is over: the next
    // BeginEditParam succeeds.
    EXPECT_TRUE(edit.Flush(false));
    EXPECT_EQ(fStore.fWrites, writes);
    EXPECT_NE(fDatabase.BeginEditParam(), nullptr);
    EXPECT_TRUE(fDatabase.EndEditParam(false));

    // A failed write is reported.
    fStore.fFailWrites = true;
    ASSERT_NE(fDatabase.BeginEditParam(), nullptr);
    // The store now answers -1 to each write, and the edit passes this on as false.
    EXPECT_FALSE(fDatabase.EndEditParam(true));
}

TEST(DatabaseNames, StructureExtensionsAreCut)
{
    struct {
        const char* fIn;
        const char* fOut;
    } cases[] = {{"Invoices.8ZB", "Invoices"}, {"Invoices.8ZC", "Invoices"}, {"Invoices", "Invoices"},
                 {"", ""},                     {"a.8ZB.8ZC", "a.8ZB"},     {"8ZB", "8ZB"}};
    for (auto& c : cases) {
        VString name(c.fIn);
        // Changes the name in place and cuts one extension at most: "a.8ZB.8ZC" becomes "a.8ZB".
        // The bare "8ZB" has no dot before it and stays whole.
        V8ZDatabase::_RemoveStructureExtension(name);
        EXPECT_EQ(name.ToStdString(), c.fOut) << c.fIn;
    }
}

}  // namespace
}  // namespace ovak
