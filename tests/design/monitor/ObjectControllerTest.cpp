// Rows and arrays: additions and deletions recorded by version and the
// no-intersection query, cleaning of the records, deleted variable names,
// sibling groups, the array update and the stream records of rows, arrays,
// version records and sibling links, with streams that lie or stop short.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"
#include "platform/core/VStream.h"
#include "tests/design/monitor/MonitorTestSupport.h"

namespace ovak {
namespace {

using monitortest::BytesOf;
using monitortest::CountingValue;
using monitortest::TestRow;

class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fArray = AdoptRef(new VObjectsArrayController);
        fArray->SetName(VString("_Moni_US"));
    }
    // A row of two values, added at inVersion; the array holds it.
    TestRow* AddRow(int64_t inVersion, const char* inName = "User")
    {
        auto row = AdoptRef(new TestRow(inName));
        auto name = AdoptRef(new CountingValue("Name"));
        auto login = AdoptRef(new CountingValue("Login"));
        login->fValueType = kValueType_DateAndTime;
        row->_AddValue(name.Get());
        row->_AddValue(login.Get());
        fArray->AddObject(row.Get(), inVersion);
        return row.Get();
    }
    std::pair<std::map<int32_t, int64_t>, std::map<int32_t, int64_t>> Since(int64_t inVersion)
    {
        std::map<int32_t, int64_t> added, deleted;
        fArray->GetAddedAndDeletedObjectsWithNoIntersectionSince(inVersion, added, deleted);
        return {added, deleted};
    }

    VRefPtr<VObjectsArrayController> fArray;
};

TEST_F(ArrayTest, AdditionsAndDeletionsSinceAVersion)
{
    TestRow* row = AddRow(5);
    const int32_t id = row->GetID();
    fArray->DeleteObjectWithID(id, 7);
    EXPECT_EQ(fArray->GetObjectWithID(id), nullptr);
    EXPECT_EQ(fArray->GetObjectCount(), 0u);

    struct Case {
        int64_t since;
        std::map<int32_t, int64_t> added, deleted;
    };
    const Case cases[] = {
        {4, {}, {}},          // appeared and went since 4: neither
        {5, {}, {{id, 7}}},   // known at 5: it went at 7
        {7, {}, {}},
    };
    for (const Case& c : cases) {
        const auto [added, deleted] = Since(c.since);
        EXPECT_EQ(added, c.added) << c.since;
        EXPECT_EQ(deleted, c.deleted) << c.since;
    }

    // Unknown IDs and versions that are not positive change nothing; nor
    // does adding at version 0 or a null row.
    TestRow* kept = AddRow(8);
    fArray->DeleteObjectWithID(kept->GetID(), 0);
    fArray->DeleteObjectWithID(kept->GetID(), -1);
    fArray->DeleteObjectWithID(123456, 9);
    EXPECT_EQ(fArray->GetObjectCount(), 1u);
    fArray->AddObject(nullptr, 9);
    auto unadded = AdoptRef(new TestRow);
    fArray->AddObject(unadded.Get(), 0);
    EXPECT_EQ(fArray->GetObjectCount(), 1u);
}

TEST_F(ArrayTest, CleaningDropsPairsAcknowledgedByEveryReader)
{
    // Each case on a fresh array: a row added at 5 and deleted at 7, and a
    // row present from the start (read from a full stream, not recorded)
    // deleted at 9; then one cleaning up to the version every reader knows.
    struct Case {
        int64_t acknowledged;
        int32_t added, deleted;
        bool namesKept;
    };
    for (const Case c : {Case{6, 1, 2, true}, Case{7, 0, 1, false}, Case{100, 0, 1, false}}) {
        SCOPED_TRACE(c.acknowledged);
        SetUp();
        const int32_t id = AddRow(5)->GetID();
        const int32_t startRow = AddRow(-1)->GetID();
        fArray->DeleteObjectWithID(id, 7);
        fArray->DeleteObjectWithID(startRow, 9);
        fArray->CleanupAddedAndDeletedObjects(c.acknowledged);
        EXPECT_EQ(fArray->GetAddedRows().GetCount(), c.added);
        EXPECT_EQ(fArray->GetDeletedRows().GetCount(), c.deleted);
        EXPECT_EQ(!fArray->GetDeletedVariableNamesWithID(id).empty(), c.namesKept);
        // The row present from the start keeps its deletion and its names.
        for (int64_t since : {0, 5, 8})
            EXPECT_EQ(Since(since).second.count(startRow), 1u) << since;
        EXPECT_FALSE(fArray->GetDeletedVariableNamesWithID(startRow).empty());
    }
}

TEST_F(ArrayTest, VariableNamesOfRowsAndTheirValues)
{
    TestRow* row = AddRow(1);
    std::vector<VString> names;
    row->GetValueVariableNames(names);
    std::vector<std::string> texts;
    for (const VString& n : names)
        texts.push_back(n.ToStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"_Moni_US_User_ID", "_Moni_US_User_Name", "_Moni_US_User_Login_D",
                                               "_Moni_US_User_Login_H"}));
    const int32_t id = row->GetID();
    fArray->DeleteObjectWithID(id, 2);
    std::vector<std::string> kept;
    for (const VString& n : fArray->GetDeletedVariableNamesWithID(id))
        kept.push_back(n.ToStdString());
    EXPECT_EQ(kept, texts);
}

TEST_F(ArrayTest, UpdateCollectsChangesAndDeletesFlaggedRows)
{
    TestRow* a = AddRow(1, "A");
    TestRow* b = AddRow(1, "B");
    std::vector<VValueController*> changed;
    EXPECT_TRUE(fArray->UpdateIfNeeded(100, changed, 2));   // first samplings are changes
    EXPECT_EQ(changed.size(), 4u);
    for (VValueController* v : changed)
        v->Release();
    changed.clear();
    EXPECT_FALSE(fArray->UpdateIfNeeded(200, changed, 3));
    EXPECT_TRUE(changed.empty());

    std::vector<int32_t> valueIDs, rowIDs;
    fArray->GetUpdatedValueControllerIDsSince(1, valueIDs, rowIDs);
    EXPECT_EQ(valueIDs.size(), 4u);
    EXPECT_EQ(rowIDs.size(), 2u);
    valueIDs.clear();
    rowIDs.clear();
    fArray->GetUpdatedValueControllerIDsSince(2, valueIDs, rowIDs);
    EXPECT_TRUE(valueIDs.empty());

    const int32_t bID = b->GetID();
    b->SetObjectNeedsToBeDeleted(true);
    b->SetObjectNeedsToBeDeleted(true);   // enters the list once
    EXPECT_TRUE(fArray->UpdateIfNeeded(300, changed, 4));
    EXPECT_EQ(fArray->GetObjectWithID(bID), nullptr);
    EXPECT_EQ(Since(3).second, (std::map<int32_t, int64_t>{{bID, 4}}));
    a->SetObjectNeedsToBeDeleted(true);
    a->SetObjectNeedsToBeDeleted(false);   // taken out again
    EXPECT_FALSE(fArray->UpdateIfNeeded(400, changed, 5));
    EXPECT_EQ(fArray->GetObjectCount(), 1u);
    EXPECT_EQ(fArray->GetCoutOfVVCs(), 2);
}

TEST_F(ArrayTest, SiblingGroups)
{
    TestRow* main = AddRow(1, "Main");
    TestRow* s = AddRow(1, "S");
    TestRow* t = AddRow(1, "T");
    s->SetMainBrother(main, false);
    EXPECT_EQ(fArray->GetSiblings(main), std::vector<VObjectController*>{s});
    EXPECT_TRUE(s->ShouldBeAlwaysHidden());   // the array merges
    main->SetMainBrother(main, false);        // its own main: only the group
    EXPECT_FALSE(main->ShouldBeAlwaysHidden());
    EXPECT_EQ(fArray->GetSiblings(main).size(), 1u);

    // The group that lists only s goes with it; a later sibling starts anew.
    fArray->RemoveFromSibling(main, s);
    EXPECT_FALSE(fArray->HasSiblingGroup(main));
    t->SetMainBrother(main, false);
    EXPECT_EQ(fArray->GetSiblings(main), std::vector<VObjectController*>{t});
    // Dissolving a group unlinks its rows.
    fArray->RemoveSibling(main);
    EXPECT_EQ(t->GetMainBrother(), nullptr);
    EXPECT_EQ(t->GetMainBrotherID(), 0);

    // Links by ID resolve through the array; a deleted main leaves its
    // siblings linked to a row no longer listed.
    s->SetMainBrother(nullptr, false);
    s->SetMainBrotherForID(main->GetID());
    EXPECT_EQ(s->GetMainBrother(), main);
    fArray->SetMergeSiblings(false);
    t->SetMainBrother(main, false);
    EXPECT_FALSE(t->ShouldBeAlwaysHidden());
}

TEST_F(ArrayTest, RowRecordRoundTripsWithItsValues)
{
    auto row = AdoptRef(new TestRow("Process"));
    auto clock = AdoptRef(VValueController::Factory(0));
    auto other = AdoptRef(VValueController::Factory(0));
    clock->_SetName(VString("Clock"));
    other->_SetName(VString("Other"));
    row->_AddValue(clock.Get());
    row->_AddValue(other.Get());
    other->SetMainBrother(clock.Get());
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(row->WriteToStream(&out), VE_OK);

    auto back = AdoptRef(new TestRow(""));
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(back->GetName().ToStdString(), "Process");
    EXPECT_EQ(back->GetID(), row->GetID());
    ASSERT_EQ(back->GetValues().size(), 2u);
    VValueController* readOther = back->GetValues()[1];
    EXPECT_EQ(readOther->GetID(), other->GetID());
    // The sibling link of the values is resolved inside the read row (a
    // value read before it joins its row keeps the brother's ID for that).
    EXPECT_EQ(readOther->GetMainBrother(), back->GetValues()[0]);
    other->SetMainBrother(nullptr);

    // Cut at every byte: each read stops with an error.
    const std::vector<uint8_t> bytes = BytesOf(out);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto partial = AdoptRef(new TestRow(""));
        VConstPtrStream shortIn(bytes.data(), cut);
        ASSERT_EQ(shortIn.OpenReading(), VE_OK);
        EXPECT_NE(partial->ReadFromStream(&shortIn), VE_OK) << "cut at " << cut;
    }
}

// A row record by hand: empty name, IDs, flag, then the count and the
// given type codes (each with nothing after it).
std::vector<uint8_t> RowRecord(int32_t inCount, std::vector<int32_t> inTypes)
{
    VPtrStream out;
    EXPECT_EQ(out.OpenWriting(), VE_OK);
    out.PutValue(VString());
    out.PutLong(77);
    out.PutLong(0);
    out.PutByte(0);
    out.PutLong(inCount);
    for (int32_t type : inTypes)
        out.PutLong(type);
    out.PutLong(0);   // a few bytes so that counts are not refused for size alone
    out.PutLong(0);
    return BytesOf(out);
}

TEST_F(ArrayTest, RecordsWithUnknownCodesOrLyingCountsAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case rows[] = {
        {"an unknown value type", RowRecord(1, {5000})},
        {"a negative value count", RowRecord(-3, {})},
        {"a count beyond the bytes left", RowRecord(1000000, {})},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.name);
        auto row = AdoptRef(new TestRow);
        VConstPtrStream in(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        EXPECT_NE(row->ReadFromStream(&in), VE_OK);
        EXPECT_TRUE(row->GetValues().empty());
    }

    // Multimap blocks: a count beyond the bytes or below zero.
    for (int32_t count : {-1, 2, 1 << 30}) {
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        out.PutLong(count);
        out.PutLong8(1);
        out.PutLong(1);   // one entry's worth
        VVersionToIDMultimap map;
        map.Insert(3, 3);
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        EXPECT_NE(map.ReadFromStream(&in), VE_OK) << count;
        EXPECT_EQ(map.GetCount(), 1) << count;   // left as it was
    }
}

TEST_F(ArrayTest, ArrayRecordReplacesTheVersionRecords)
{
    fArray->SetGlobalUpdateVariableName(VString("Moni_X_User_List_U"));
    AddRow(1);
    AddRow(2);
    AddRow(3);
    // No row class stands behind the test rows' code: write an array
    // without rows, with three added-row records.
    {
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(fArray->WriteToStream(&out), VE_OK);
        // The records of the written array, without its rows.
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        auto reader = AdoptRef(new VObjectsArrayController);
        reader->AddObject(AdoptRef(new TestRow).Get(), 1);
        // The rows' type 7 has no class: the read stops at the first row,
        // after the records.
        EXPECT_NE(reader->ReadFromStream(&in), VE_OK);
        EXPECT_EQ(reader->GetName().ToStdString(), "_Moni_US");
        EXPECT_EQ(reader->GetGlobalUpdateVariableName().ToStdString(), "Moni_X_User_List_U");
        EXPECT_EQ(reader->GetID(), fArray->GetID());
        EXPECT_EQ(reader->GetAddedRows().GetCount(), 3);
        EXPECT_TRUE(reader->GetAddedRows().IsChanged());
        EXPECT_EQ(reader->GetAddedRows().GetEntries(), fArray->GetAddedRows().GetEntries());
        EXPECT_EQ(reader->GetObjectCount(), 1u);   // rows already there stay
    }

    // Sibling links travel by ID.
    std::vector<VObjectController*> rows = fArray->GetObjects();
    rows[1]->SetMainBrother(rows[0], false);
    VPtrStream links;
    ASSERT_EQ(links.OpenWriting(), VE_OK);
    ASSERT_EQ(fArray->WriteModifiedSiblingsToStream(&links, 0), VE_OK);
    rows[1]->SetMainBrother(nullptr, false);
    VConstPtrStream in(links.GetDataPtr(), links.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(fArray->ReadModifiedSiblingsFromStream(&in), VE_OK);
    EXPECT_EQ(rows[1]->GetMainBrother(), rows[0]);
    EXPECT_EQ(fArray->GetSiblings(rows[0]), std::vector<VObjectController*>{rows[1]});

    const std::vector<uint8_t> bytes = BytesOf(links);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        VConstPtrStream shortIn(bytes.data(), cut);
        ASSERT_EQ(shortIn.OpenReading(), VE_OK);
        EXPECT_NE(fArray->ReadModifiedSiblingsFromStream(&shortIn), VE_OK) << "cut at " << cut;
    }
}

}   // namespace
}   // namespace ovak
