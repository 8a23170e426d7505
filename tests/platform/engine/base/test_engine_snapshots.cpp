// Read snapshots held over a long walk of records: what the walk reads, and
// that its own writes and those of other contexts commit as they would
// without it.
#include <algorithm>
#include <memory>
#include <set>

#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

class EngineSnapshotTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        std::vector<DB8ZFieldDef> fields(1);
        fields[0].fName = "Num";
        fields[0].fType = DB8Z_Long;
        fTable = Adopt(fBase->CreateTable(VString("T"), fields, err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fWalker = Adopt(fBase->NewContext());
        fOther = Adopt(fBase->NewContext());
        fReader = Adopt(fBase->NewContext());
        for (int i = 0; i < 3; ++i)
            fIDs.push_back(Write(fOther.Get(), -1, i * 10));
    }
    void TearDown() override
    {
        fWalker = nullptr;
        fOther = nullptr;
        fReader = nullptr;
        fTable = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        EngineTest::TearDown();
    }
    // Saves the value in the record (a new one for -1) through the context:
    // the record's number, -1 when the save failed.
    int32_t Write(CDB8ZBaseContext* inContext, int32_t inID, int inValue)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r = inID < 0 ? Adopt(fTable->NewRecord(inContext, err))
                                          : Adopt(fTable->LoadRecord(inID, DB8Z_Lock, inContext, err));
        if (!r || r->SetFieldValue(1, VLong(inValue)) != VE_OK || r->Save() != VE_OK)
            return -1;
        return r->GetID();
    }
    // The value of the record as the context reads it, -1 when it finds none.
    int Read(CDB8ZBaseContext* inContext, int32_t inID)
    {
        StErrorDrop quiet;
        VError err = VE_OK;
        auto r = Adopt(fTable->LoadRecord(inID, DB8Z_ReadOnly, inContext, err));
        return r ? int(r->GetFieldValue(1)->GetLong()) : -1;
    }

    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    // The context that walks, another process's that writes beside it, and
    // a third that only looks.
    VRefPtr<CDB8ZBaseContext> fWalker, fOther, fReader;
    std::vector<int32_t> fIDs;
};

TEST_F(EngineSnapshotTest, TheWalkReadsTheDataAsItBeganWhileOthersWrite)
{
    int32_t added = -1;
    {
        CDB8ZReadSnapshot snapshot(fWalker.Get());
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
        // Another context's change and new record are committed for everyone
        // else at once; the walk goes on reading what it began with.
        EXPECT_EQ(Write(fOther.Get(), fIDs[0], 5), fIDs[0]);
        added = Write(fOther.Get(), -1, 99);
        ASSERT_GE(added, 0);
        EXPECT_EQ(Read(fReader.Get(), fIDs[0]), 5);
        EXPECT_EQ(Read(fReader.Get(), added), 99);
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
        EXPECT_EQ(Read(fWalker.Get(), added), -1);
        EXPECT_EQ(fWalker->CurrentTransactionLevel(), 0);
    }
    EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 5);
    EXPECT_EQ(Read(fWalker.Get(), added), 99);
}

TEST_F(EngineSnapshotTest, TheWalksOwnWritesCommitAtOnceAndItsNextReadIsFresh)
{
    CDB8ZReadSnapshot snapshot(fWalker.Get());
    EXPECT_EQ(Read(fWalker.Get(), fIDs[1]), 10);
    EXPECT_EQ(Write(fOther.Get(), fIDs[1], 11), fIDs[1]);
    // A write over a snapshot older than the other context's commit would
    // be refused; it ends the snapshot first and is seen by others at once.
    EXPECT_EQ(Write(fWalker.Get(), fIDs[2], 22), fIDs[2]);
    const int32_t added = Write(fWalker.Get(), -1, 33);
    ASSERT_GE(added, 0);
    EXPECT_EQ(Read(fReader.Get(), fIDs[2]), 22);
    EXPECT_EQ(Read(fReader.Get(), added), 33);
    // The read after the write takes a new snapshot, with the other's change.
    EXPECT_EQ(Read(fWalker.Get(), fIDs[1]), 11);
    EXPECT_EQ(Write(fOther.Get(), fIDs[1], 12), fIDs[1]);
    EXPECT_EQ(Read(fWalker.Get(), fIDs[1]), 11);
}

TEST_F(EngineSnapshotTest, ATransactionInsideTheWalkEndsAsItWouldWithoutIt)
{
    struct Case {
        bool commit;
        int expected;
    };
    for (const Case c : {Case{true, 7}, Case{false, 0}}) {
        SCOPED_TRACE(c.commit ? "commit" : "roll back");
        ASSERT_EQ(Write(fOther.Get(), fIDs[0], 0), fIDs[0]);
        CDB8ZReadSnapshot snapshot(fWalker.Get());
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
        ASSERT_EQ(fWalker->StartTransaction(), VE_OK);
        EXPECT_EQ(Write(fWalker.Get(), fIDs[0], 7), fIDs[0]);
        // Inside the transaction its own view serves.
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 7);
        EXPECT_EQ(c.commit ? fWalker->CommitTransaction() : fWalker->RollBackTransaction(), VE_OK);
        EXPECT_EQ(fWalker->CurrentTransactionLevel(), 0);
        // The outermost level ended the whole transaction: a commit is seen
        // by others while the walk still holds its snapshot.
        EXPECT_EQ(Read(fReader.Get(), fIDs[0]), c.expected);
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), c.expected);
        // The other context can write the record again.
        EXPECT_EQ(Write(fOther.Get(), fIDs[0], 1), fIDs[0]);
    }
}

TEST_F(EngineSnapshotTest, ARecordLoadedToBeChangedIsReadAsLastCommitted)
{
    CDB8ZReadSnapshot snapshot(fWalker.Get());
    EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
    EXPECT_EQ(Write(fOther.Get(), fIDs[0], 5), fIDs[0]);
    // Loaded with its lock, the record is the other's version: adding to it
    // keeps the other's change instead of writing over it.
    VError err = VE_OK;
    {
        auto r = Adopt(fTable->LoadRecord(fIDs[0], DB8Z_Lock, fWalker.Get(), err));
        ASSERT_TRUE(r) << err;
        EXPECT_EQ(r->GetFieldValue(1)->GetLong(), 5);
        ASSERT_EQ(r->SetFieldValue(1, VLong(r->GetFieldValue(1)->GetLong() + 1)), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
    }
    EXPECT_EQ(Read(fReader.Get(), fIDs[0]), 6);
    EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 6);
}

TEST_F(EngineSnapshotTest, HoldsAreCountedAndTheLastReleaseEndsTheSnapshot)
{
    {
        CDB8ZReadSnapshot outer(fWalker.Get());
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
        {
            CDB8ZReadSnapshot inner(fWalker.Get());
            EXPECT_EQ(Write(fOther.Get(), fIDs[0], 4), fIDs[0]);
            EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
        }
        // The inner walk's end leaves the outer one's snapshot.
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
    }
    EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 4);
    // Without a hold, every read sees the latest commit.
    EXPECT_EQ(Write(fOther.Get(), fIDs[0], 6), fIDs[0]);
    EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 6);
}

TEST_F(EngineSnapshotTest, InsideATransactionTheWalkReadsTheTransaction)
{
    ASSERT_EQ(fWalker->StartTransaction(), VE_OK);
    EXPECT_EQ(Write(fWalker.Get(), fIDs[0], 3), fIDs[0]);
    {
        CDB8ZReadSnapshot snapshot(fWalker.Get());
        EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 3);
    }
    EXPECT_EQ(fWalker->CurrentTransactionLevel(), 1);
    EXPECT_EQ(fWalker->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Read(fWalker.Get(), fIDs[0]), 0);
    EXPECT_EQ(Read(fReader.Get(), fIDs[0]), 0);
}

// The texts of the statements that load records follow the table's shape:
// records read before and after the table or a field is renamed, or a field
// is added, come back whole, with and without a snapshot held.
TEST_F(EngineSnapshotTest, LoadsFollowRenamesAndNewFields)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "in a snapshot" : "without a snapshot");
        std::unique_ptr<CDB8ZReadSnapshot> snapshot(held ? new CDB8ZReadSnapshot(fWalker.Get()) : nullptr);
        EXPECT_EQ(Read(fWalker.Get(), fIDs[1]), 10);
        snapshot.reset();
        ASSERT_EQ(fTable->SetName(VString(held ? "Renamed2" : "Renamed"), fOther.Get()), VE_OK);
        VRefPtr<CDB8ZField> field = Adopt(fTable->RetainField(1));
        ASSERT_TRUE(field);
        ASSERT_EQ(field->SetName(VString(held ? "Value2" : "Value"), fOther.Get()), VE_OK);
        snapshot.reset(held ? new CDB8ZReadSnapshot(fWalker.Get()) : nullptr);
        EXPECT_EQ(Read(fWalker.Get(), fIDs[1]), 10);
        EXPECT_EQ(Read(fWalker.Get(), fIDs[2]), 20);
    }
    DB8ZFieldDef late;
    late.fName = "Late";
    late.fType = DB8Z_Long;
    VError err = VE_OK;
    VRefPtr<CDB8ZField> added = Adopt(fTable->AddField(late, err));
    ASSERT_TRUE(added);
    CDB8ZReadSnapshot snapshot(fWalker.Get());
    VRefPtr<CDB8ZRecord> r = Adopt(fTable->LoadRecord(fIDs[2], DB8Z_ReadOnly, fWalker.Get(), err));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetFieldValue(1)->GetLong(), 20);
    EXPECT_TRUE(r->IsFieldNull(added->GetPosInRec()));
}

TEST_F(EngineSnapshotTest, RecordsReadInAnyOrderComeBackAsTheyAre)
{
    // Forty records valued by their number, a few deleted; a held snapshot
    // reads them through a cursor that steps on in ascending order and
    // searches otherwise.
    std::vector<int32_t> ids = fIDs;
    for (int i = 3; i < 40; ++i)
        ids.push_back(Write(fOther.Get(), -1, 0));
    for (int32_t id : ids)
        ASSERT_EQ(Write(fOther.Get(), id, id * 10), id);
    const std::set<int32_t> gone = {ids[5], ids[6], ids[20], ids[39]};
    for (int32_t id : gone)
        ASSERT_EQ(fTable->DeleteRecord(id, fOther.Get()), VE_OK);
    auto expected = [&](int32_t inID) {
        const bool kept = std::find(ids.begin(), ids.end(), inID) != ids.end() && gone.count(inID) == 0;
        return kept ? inID * 10 : -1;
    };
    const int32_t last = ids.back();
    struct Walk {
        const char* name;
        std::vector<int32_t> order;
    };
    std::vector<Walk> walks = {{"ascending", {}},
                               {"descending", {}},
                               {"every third", {}},
                               {"jumps", {1, 30, 2, 31, 3, 3, 40, 41, 100, 4}},
                               {"gaps", {4, 8, 19, 21, 22, 38}}};
    for (int32_t id = 0; id <= last + 2; ++id) {
        walks[0].order.push_back(id);
        walks[1].order.insert(walks[1].order.begin(), id);
        if (id % 3 == 0)
            walks[2].order.push_back(id);
    }
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.name);
        CDB8ZReadSnapshot snapshot(fWalker.Get());
        for (int32_t id : walk.order)
            EXPECT_EQ(Read(fWalker.Get(), id), expected(id)) << "record " << id;
    }
    // Writes between two reads of the cursor: the walk's own, then
    // another's that its next read sees, then another's that it does not.
    CDB8ZReadSnapshot snapshot(fWalker.Get());
    EXPECT_EQ(Read(fWalker.Get(), ids[10]), ids[10] * 10);
    EXPECT_EQ(Write(fWalker.Get(), ids[11], 7), ids[11]);
    EXPECT_EQ(Write(fOther.Get(), ids[12], 8), ids[12]);
    EXPECT_EQ(Read(fWalker.Get(), ids[11]), 7);
    EXPECT_EQ(Read(fWalker.Get(), ids[12]), 8);
    EXPECT_EQ(Write(fOther.Get(), ids[13], 9), ids[13]);
    EXPECT_EQ(Read(fWalker.Get(), ids[13]), ids[13] * 10);
}

}   // namespace
}   // namespace ovak::test
