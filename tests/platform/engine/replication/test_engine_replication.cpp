// Replication of a table: stamps given by changes and deletions, the
// changes read from a stamp (binary and JSON), records integrated from a
// stream, and streams that are cut short or damaged.
#include <string>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

// Each test gets a new base with one table, an open data file and one context, all made in SetUp.
// The helpers change records through that context, and the tests then compare the text that Rows
// makes from Changes with the expected ids, names and order. Stamp gives the stamp the next change
// will take, and Changes reads from its argument inclusively, so a test saves Stamp(), makes its
// changes and passes the saved value to Changes to see just those.
class ReplicationTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fPeople = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fPeople);
        // The structure exists before the data file is made. The ATableReplicated... test closes
        // this file and opens it again by the same name.
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fContext = Adopt(fBase->NewContext());
    }
    void TearDown() override
    {
        // References are dropped in reverse order of creation: context and table go before the
        // base is closed, and the engine's own TearDown runs last.
        fContext = nullptr;
        fPeople = nullptr;
        // GoogleTest runs TearDown even when an ASSERT in SetUp failed, so the base may be null
        // here.
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        EngineTest::TearDown();
    }
    // The checks are EXPECT because ASSERT returns without a value and so does not compile in a
    // function returning int32_t. The id is read after Save.
    int32_t Add(int inNum, const char* inName)
    {
        VError err;
        auto r = Adopt(fPeople->NewRecord(fContext.Get(), err));
        EXPECT_TRUE(r);
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(inNum)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        EXPECT_EQ(r->Save(), VE_OK);
        return r->GetID();
    }
    // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on with
    // its next line.
    void Rename(int32_t inID, const char* inName)
    {
        VError err;
        auto r = Adopt(fPeople->LoadRecord(inID, DB8Z_Lock, fContext.Get(), err));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    VString NameOf(int32_t inID)
    {
        VError err;
        auto r = Adopt(fPeople->LoadRecord(inID, DB8Z_ReadOnly, fContext.Get(), err));
        if (!r)
            return VString("<none>");
        VString s;
        r->GetFieldValue(kString)->GetString(s);
        return s;
    }
    int64_t Stamp()
    {
        VError err;
        return fPeople->GetReplicationStamp(fContext.Get(), err);
    }
    // The JSON form of the changes from a stamp.
    VJSONValue Changes(int64_t inFrom, int64_t inSkip = -1, int64_t inTop = -1)
    {
        VPtrStream out;
        EXPECT_EQ(out.OpenWriting(), VE_OK);
        // The order of the fields here fixes the order of each "values" array: kLong at index 0,
        // kString at index 1, which Rows relies on. With -1 for both skip and top, all changes
        // from inFrom are written.
        EXPECT_EQ(fPeople->WriteChanges(fContext.Get(), {kLong, kString}, inFrom, inSkip, inTop, true, out), VE_OK);
        (void)out.CloseWriting();
        VJSONValue v;
        EXPECT_EQ(VJSONImporter::ParseUTF8(out.GetDataPtr(), out.GetDataSize(), v), VE_OK);
        return v;
    }
    // "id:name" or "id:-" for a deletion, in the order written.
    static std::string Rows(const VJSONValue& inChanges)
    {
        std::string out;
        VJSONArray* records = inChanges.GetObject()->GetProperty(VString("records")).GetArray();
        for (size_t i = 0; records != nullptr && i < records->GetCount(); ++i) {
            VJSONObject* r = records->GetAt(i).GetObject();
            out += std::to_string(int(r->GetProperty(VString("id")).GetNumber())) + ":";
            VJSONArray* values = r->GetProperty(VString("values")).GetArray();
            // A deletion is written without a values array, so a null array here marks a deleted
            // record. For example, a deleted record with id 1 becomes "1:- ".
            if (values == nullptr) {
                out += "- ";
                continue;
            }
            VString name;
            values->GetAt(1).GetString(name);
            out += name.ToStdString() + " ";
        }
        return out;
    }
    // ioStamp goes in as the caller's stamp and comes back as the table's next stamp when the
    // integration succeeds. Binary and JSON bodies share this path, and the field list matches the
    // one in Changes, so a stream written from the same fields can be read back.
    VError Integrate(const std::string& inBody, bool inJSON, int64_t& ioStamp)
    {
        VConstPtrStream in(inBody.data(), VSize(inBody.size()));
        EXPECT_EQ(in.OpenReading(), VE_OK);
        VError err = fPeople->IntegrateRecords(in, {kLong, kString}, ioStamp, fContext.Get(), inJSON);
        (void)in.CloseReading();
        // Many callers expect a failure. The error is already held in err, so clearing the context
        // keeps it from carrying over into later calls.
        VErrorContext::Current().Clear();
        return err;
    }

    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fPeople;
    VRefPtr<CDB8ZBaseContext> fContext;
};

TEST_F(ReplicationTest, ChangesAndDeletionsAreStampedAndReadFromAStamp)
{
    // Both records are added before replication is enabled, so they get their stamp from
    // SetReplicationEnabled and not from their own saves.
    const int32_t ann = Add(1, "Ann"), bob = Add(2, "Bob");
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    // The records already there share one stamp.
    EXPECT_EQ(Rows(Changes(1)), std::to_string(ann) + ":Ann " + std::to_string(bob) + ":Bob ");
    const int64_t after = Stamp();
    // The two existing records share stamp 1, so the next one is 2, and reading from 2 finds
    // nothing yet.
    EXPECT_EQ(after, 2);
    EXPECT_EQ(Rows(Changes(after)), "");

    Rename(bob, "Bobby");
    ASSERT_EQ(fPeople->DeleteRecord(ann, fContext.Get()), VE_OK);
    const int32_t cy = Add(3, "Cy");
    // Rows come in stamp order, not id order: the rename took 2, the deletion 3 and the new record
    // 4, so Ann's deletion follows Bob's rename.
    EXPECT_EQ(Rows(Changes(after)),
              std::to_string(bob) + ":Bobby " + std::to_string(ann) + ":- " + std::to_string(cy) + ":Cy ");
    // Skipping one row and taking at most one leaves the middle change, the deletion.
    EXPECT_EQ(Rows(Changes(after, 1, 1)), std::to_string(ann) + ":- ");
    EXPECT_EQ(Stamp(), after + 3);
    EXPECT_EQ(Changes(after).GetObject()->GetProperty(VString("stamp")).GetNumber(), double(after + 3));

    // Changes inside a rolled-back transaction leave no stamp behind.
    ASSERT_EQ(fContext->StartTransaction(), VE_OK);
    Rename(cy, "Cyril");
    ASSERT_EQ(fContext->RollBackTransaction(), VE_OK);
    // A rename kept after the rollback would show here, since it would have taken the stamp after
    // + 3.
    EXPECT_EQ(Rows(Changes(after + 3)), "");

    // The flag is part of the structure definition.
    auto definition = Adopt(fBase->RetainStructureDefinition());
    auto tables = Adopt(definition->RetainElements(StPackedDictionaryKey("table")));
    bool flag = false;
    ASSERT_TRUE(tables && tables->GetCount() == 1);
    // GetNth counts from 1, so this is the only table.
    EXPECT_TRUE(tables->GetNth(1)->GetBool(StPackedDictionaryKey("keep_record_sync_info"), flag) && flag);
}

// A table replicated while its data file is closed stamps its changes once
// the file is open again; before that, a file that never replicated a table
// answers the first stamp and no changes.
TEST_F(ReplicationTest, ATableReplicatedWhileTheDataFileIsClosedStampsOnceItOpens)
{
    const int32_t ann = Add(1, "Ann");
    EXPECT_EQ(Stamp(), 1);
    EXPECT_EQ(Rows(Changes(1)), "");
    // The context is released before the data file closes, and a new one is made once the file is
    // open again.
    fContext = nullptr;
    fBase->CloseDataFile();
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fContext = Adopt(fBase->NewContext());
    // Ann was saved before the file was reopened and has no stamp: the next stamp is still 1,
    // unlike when replication is enabled on an open file.
    EXPECT_EQ(Stamp(), 1);
    const int32_t bob = Add(2, "Bob");
    Rename(ann, "Anna");
    // Bob's creation takes stamp 1 and Ann's rename 2, so Bob comes first although Ann was added
    // earlier.
    EXPECT_EQ(Rows(Changes(1)), std::to_string(bob) + ":Bob " + std::to_string(ann) + ":Anna ");
    EXPECT_EQ(Stamp(), 3);
    // Reopened, the stamps go on from where they were.
    fContext = nullptr;
    fBase->CloseDataFile();
    ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
    fContext = Adopt(fBase->NewContext());
    EXPECT_EQ(Stamp(), 3);
    Rename(bob, "Bobby");
    EXPECT_EQ(Rows(Changes(3)), std::to_string(bob) + ":Bobby ");
}

TEST_F(ReplicationTest, JSONIntegrationUpdatesAddsDeletesAndAnswersTheNewStamp)
{
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    const int32_t ann = Add(1, "Ann"), bob = Add(2, "Bob");
    const int64_t before = Stamp();
    int64_t stamp = before;
    // The three records cover the three cases: an id with values updates, values without an id
    // add, and an id with "deleted" removes.
    const std::string body = "{\"records\":[{\"id\":" + std::to_string(ann) +
                             ",\"values\":[10,\"Annie\"]},{\"values\":[30,\"Dee\"]},{\"id\":" + std::to_string(bob) +
                             ",\"deleted\":true}]}";
    ASSERT_EQ(Integrate(body, true, stamp), VE_OK);
    // Each of the three integrated changes takes a stamp of its own, just as local changes do.
    EXPECT_EQ(stamp, before + 3);
    EXPECT_EQ(NameOf(ann).ToStdString(), "Annie");
    EXPECT_EQ(NameOf(bob).ToStdString(), "<none>");
    VError err;
    // Two records, plus one added, less one deleted.
    EXPECT_EQ(fPeople->CountRecords(fContext.Get(), err), 2);
    const std::string rows = Rows(Changes(before));
    // rfind with position 0 tests for a prefix, so Ann's update must be the first row. The two
    // checks below accept the other rows in either order.
    EXPECT_EQ(rows.rfind(std::to_string(ann) + ":Annie ", 0), 0u) << rows;
    EXPECT_NE(rows.find(":Dee "), std::string::npos) << rows;
    EXPECT_NE(rows.find(std::to_string(bob) + ":- "), std::string::npos) << rows;
}

// New records of an integration take the table's next numbers in their
// auto-sequence field, as records saved by a process do; updated records
// keep theirs.
TEST_F(ReplicationTest, IntegratedNewRecordsTakeTheNextSequenceNumbers)
{
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    const int32_t ann = Add(1, "Ann");
    Add(2, "Bob");
    int64_t stamp = Stamp();
    const std::string body = "{\"records\":[{\"id\":" + std::to_string(ann) +
                             ",\"values\":[10,\"Annie\"]},{\"values\":[30,\"Cy\"]},{\"values\":[40,\"Dee\"]}]}";
    ASSERT_EQ(Integrate(body, true, stamp), VE_OK);
    // Eve is saved locally after the integration, to show that Cy and Dee moved the table's
    // counter on: she gets 5, not 3.
    const int32_t eve = Add(5, "Eve");
    VError err;
    auto all = Adopt(fPeople->AllRecords(fContext.Get(), err));
    ASSERT_TRUE(all);
    std::string sequences;
    // Positions in the selection count from 1.
    for (int32_t i = 1; i <= all->CountRecords(); ++i) {
        auto r = Adopt(fPeople->LoadRecord(all->GetRecordID(i), DB8Z_ReadOnly, fContext.Get(), err));
        ASSERT_TRUE(r);
        VString name;
        r->GetFieldValue(kString)->GetString(name);
        sequences += name.ToStdString() + ":" + std::to_string(r->GetFieldValue(kSeq)->GetLong()) + " ";
    }
    EXPECT_EQ(sequences, "Annie:1 Bob:2 Cy:3 Dee:4 Eve:5 ");
    EXPECT_GT(eve, 0);
}

TEST_F(ReplicationTest, BinaryRoundTripAndDamagedStreamsWriteNothing)
{
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    const int32_t ann = Add(1, "Ann");
    Add(2, "Bob");
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(fPeople->WriteChanges(fContext.Get(), {kLong, kString}, 1, -1, -1, false, out), VE_OK);
    (void)out.CloseWriting();
    const std::string whole(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize());

    // The stream still holds "Ann", so if a damaged copy were applied even in part, the name would
    // change back from "Changed".
    Rename(ann, "Changed");
    VError err;
    ASSERT_EQ(fPeople->CountRecords(fContext.Get(), err), 2);
    // Cut anywhere, or with a wrong mark or count, nothing is written.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), whole.size() / 2, whole.size() - 1}) {
        int64_t stamp = 1;
        EXPECT_NE(Integrate(whole.substr(0, cut), false, stamp), VE_OK) << cut;
        EXPECT_EQ(NameOf(ann).ToStdString(), "Changed") << cut;
    }
    std::string badMark = whole;
    // XOR with a nonzero value changes the byte whatever it held.
    badMark[0] ^= 0x55;
    int64_t stamp = 1;
    EXPECT_NE(Integrate(badMark, false, stamp), VE_OK);
    // Bytes left over after the last record are refused too, not ignored.
    EXPECT_NE(Integrate(whole + "x", false, stamp), VE_OK);
    // In turn: one value for two fields, text for the numeric field, an id that is not whole,
    // records that are not an array, and JSON that breaks off.
    for (const char* json : {"{\"records\":[{\"values\":[1]}]}", "{\"records\":[{\"values\":[\"x\",\"y\"]}]}",
                             "{\"records\":[{\"id\":1.5,\"values\":[1,\"y\"]}]}", "{\"records\":3}", "[1,"})
        EXPECT_NE(Integrate(json, true, stamp), VE_OK) << json;
    EXPECT_EQ(fPeople->CountRecords(fContext.Get(), err), 2);

    // The whole stream puts the replicated values back.
    stamp = 1;
    ASSERT_EQ(Integrate(whole, false, stamp), VE_OK);
    // The incoming value replaces the later local rename. The records are matched by id, so the
    // count stays at 2.
    EXPECT_EQ(NameOf(ann).ToStdString(), "Ann");
    EXPECT_EQ(fPeople->CountRecords(fContext.Get(), err), 2);
    EXPECT_EQ(stamp, Stamp());
}

TEST_F(ReplicationTest, ARecordLockedElsewhereRefusesTheIntegration)
{
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    const int32_t ann = Add(1, "Ann");
    auto other = Adopt(fBase->NewContext());
    VError err;
    auto held = Adopt(fPeople->LoadRecord(ann, DB8Z_Lock, other.Get(), err));
    // The other context must really hold the record for writing, or the refusal below would prove
    // nothing. held stays in scope until the test ends, which keeps the lock during Integrate.
    ASSERT_TRUE(held && !held->IsReadOnly());
    int64_t stamp = 1;
    // The new record stands before the locked one, so the count of 1 below shows that an addition
    // already read is not kept when a later record is refused.
    const std::string body =
        "{\"records\":[{\"values\":[5,\"New\"]},{\"id\":" + std::to_string(ann) + ",\"values\":[1,\"Mine\"]}]}";
    EXPECT_EQ(ErrorNumber(Integrate(body, true, stamp)), uint32_t(DB8Z_ERR_RECORD_LOCKED));
    EXPECT_EQ(fPeople->CountRecords(fContext.Get(), err), 1);
    EXPECT_EQ(NameOf(ann).ToStdString(), "Ann");
}

TEST_F(ReplicationTest, TheComponentListsReplicatedTablesAndRefusesOthers)
{
    VError err;
    auto other = Adopt(fBase->CreateTable(VString("Other"), PeopleFields(), err));
    ASSERT_TRUE(other);
    ASSERT_EQ(fPeople->SetReplicationEnabled(true), VE_OK);
    Add(1, "Ann");
    VRefPtr<CSQLServer> server(CSQLServer::RetainComponent(kSQLServerSignature), false);
    std::vector<int16_t> numbers;
    std::vector<VString> names;
    std::vector<int64_t> stamps;
    ASSERT_EQ(server->GetReplicationCatalog(fBase.Get(), numbers, names, stamps), VE_OK);
    // The three vectors run in parallel, one entry per replicated table. "Other" never had
    // replication enabled and is not listed.
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0], fPeople->GetNum());
    EXPECT_EQ(names[0].ToStdString(), "People");
    EXPECT_EQ(stamps[0], Stamp());

    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    std::vector<VString> formats = {VString(".json"), VString(".xml")};
    ASSERT_EQ(server->ReplicateTable(fBase.Get(), fPeople->GetNum(), {kString}, 1, out, -1, -1, &formats), VE_OK);
    // With .json among the offered formats, the output starts as a JSON object.
    EXPECT_EQ(static_cast<const char*>(out.GetDataPtr())[0], '{');
    EXPECT_EQ(server->ReplicateTable(fBase.Get(), other->GetNum(), {kString}, 1, out, -1, -1, nullptr),
              MakeSQLSError(SQLS_ERR_UNSUPPORTED));
    // The table is replicated here, so it is the field number 99, which it does not have, that is
    // refused.
    EXPECT_EQ(server->ReplicateTable(fBase.Get(), fPeople->GetNum(), {99}, 1, out, -1, -1, nullptr),
              MakeSQLSError(SQLS_ERR_FIELD_NOT_FOUND));

    ASSERT_EQ(server->RegisterAuthenticatedSession(fContext.Get(), VString("ann"), VString("pw"), 3, VString("12"),
                                                   VString("345")),
              VE_OK);
    SQLSAuthenticatedSession found;
    ASSERT_TRUE(server->FindAuthenticatedSession(VString("345"), found));
    EXPECT_EQ(found.fUserID, 3);
    // The lookup needs the whole string: "34" is only the beginning of "345" and finds nothing.
    EXPECT_FALSE(server->FindAuthenticatedSession(VString("34"), found));
}

}   // namespace
}   // namespace ovak::test
