// A base opened from a server, with the serving side's session behind a
// loopback network manager: the client's copy, changes and transactions
// that reach the served base first, the server's refusals, and malformed
// bodies and replies.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "../base/EngineFixture.h"
#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/engine/DB8ZRemote.h"
#include "tests/platform/engine/remote/RemoteLoopback.h"

namespace ovak::test {
namespace {

uint32_t Number(VError inError) { return uint32_t(inError & 0xFFFFFFFFu); }

using enginetest::LoopbackManager;

// Whether a thread of this process sleeps on a clock now (the busy wait of
// a writer that met the data file's write lock sleeps so between its
// tries), from the system call the kernel shows it blocked in.
bool SleepsOnAClock(pid_t inThread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(inThread) + "/syscall");
    long number = -1;
    if (!(file >> number))
        return false;   // running, or gone
#ifdef SYS_nanosleep
    if (number == SYS_nanosleep)
        return true;
#endif
    return number == SYS_clock_nanosleep;
}

class RemoteBaseTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fServed = Adopt(CDB8ZManager::Get()->CreateBase(Path("served.8zs"), nullptr, err));
        ASSERT_TRUE(fServed);
        auto fields = PeopleFields();
        fields[kString - 1].fUnique = true;
        ASSERT_TRUE(Adopt(fServed->CreateTable(VString("People"), fields, err)));
        ASSERT_EQ(fServed->CreateDataFile(Path("served.8zd")), VE_OK);
        fServerContext = Adopt(fServed->NewContext());
        Add(*fServed, fServerContext.Get(), "Ann", 1);
        Add(*fServed, fServerContext.Get(), "Bob", 2);
        std::filesystem::create_directories(fDir + "/client");
        fManager = std::make_unique<LoopbackManager>(fServed.Get());
    }
    void TearDown() override
    {
        if (fClient)
            fClient->Close();
        fManager.reset();
        fServerContext = nullptr;
        EngineTest::TearDown();
    }
    // One request of the engine's kinds straight to the serving session:
    // false when it closes the session; the reply's outcome in outOutcome.
    bool Serve(int16_t inKind, const std::function<void(VStream&)>& inWrite, VError* outOutcome = nullptr)
    {
        VPtrStream body;
        (void)body.OpenWriting();
        inWrite(body);
        (void)body.CloseWriting();
        (void)body.OpenReading();
        VPtrStream reply;
        (void)reply.OpenWriting();
        if (!fManager->fSession.Serve(inKind, body, reply))
            return false;
        (void)reply.CloseWriting();
        (void)reply.OpenReading();
        if (outOutcome != nullptr)
            *outOutcome = VError(reply.GetLong8());
        return true;
    }
    CDB8ZBase* Open(const VUUID& inUUID = VUUID())
    {
        VError err;
        return CDB8ZManager::Get()->OpenRemoteBase(fManager.get(), inUUID, Path("client"), err);
    }
    static int32_t Add(CDB8ZBase& inBase, CDB8ZBaseContext* inContext, const char* inName, int32_t inNum,
                       VError* outError = nullptr)
    {
        VRefPtr<CDB8ZTable> table = Adopt(inBase.RetainTable(1));
        VError err;
        auto r = Adopt(table->NewRecord(inContext, err));
        EXPECT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        EXPECT_EQ(r->SetFieldValue(kLong, VLong(inNum)), VE_OK);
        err = r->Save();
        if (outError != nullptr)
            *outError = err;
        else
            EXPECT_EQ(err, VE_OK);
        return r->GetID();
    }
    // "id:name:num" of every record, in record order.
    static std::string Rows(CDB8ZBase& inBase)
    {
        auto context = Adopt(inBase.NewContext());
        VRefPtr<CDB8ZTable> table = Adopt(inBase.RetainTable(1));
        VError err;
        auto all = Adopt(table->AllRecords(context.Get(), err));
        std::string rows;
        for (int32_t i = 1; all && i <= all->CountRecords(); ++i) {
            auto r = Adopt(table->LoadRecord(all->GetRecordID(i), DB8Z_ReadOnly, context.Get(), err));
            if (!r)
                continue;
            VString name;
            r->GetFieldValue(kString)->GetString(name);
            rows += std::to_string(r->GetID()) + ":" + name.ToStdString() + ":" +
                    std::to_string(r->GetFieldValue(kLong)->GetLong()) + " ";
        }
        return rows;
    }

    VRefPtr<CDB8ZBase> fServed;
    VRefPtr<CDB8ZBaseContext> fServerContext;
    std::unique_ptr<LoopbackManager> fManager;
    VRefPtr<CDB8ZBase> fClient;
};

// A client's transaction takes its numbers from the server, which counts
// them in memory once its context for the client holds the write lock:
// they run on in order, the counter the server writes at the commit is
// where the next number starts, on the server and on another client.
TEST_F(RemoteBaseTest, AClientsTransactionTakesTheServersNumbersInOrder)
{
    fClient = Adopt(Open(fServed->GetUUID()));
    ASSERT_TRUE(fClient);
    auto context = Adopt(fClient->NewContext());
    VError err;
    auto seqOf = [&](CDB8ZBase& inBase, int32_t inID) -> int64_t {
        auto c = Adopt(inBase.NewContext());
        VRefPtr<CDB8ZTable> t = Adopt(inBase.RetainTable(1));
        auto r = Adopt(t->LoadRecord(inID, DB8Z_ReadOnly, c.Get(), err));
        return r ? r->GetFieldValue(kSeq)->GetLong8() : -1;
    };
    const int32_t before = Add(*fServed, fServerContext.Get(), "First", 1);
    const int64_t first = seqOf(*fServed, before);
    ASSERT_GT(first, 0);
    ASSERT_EQ(context->StartTransaction(), VE_OK);
    std::vector<int32_t> ids;
    for (int i = 0; i < 20; ++i)
        ids.push_back(Add(*fClient, context.Get(), ("T" + std::to_string(i)).c_str(), 100 + i));
    ASSERT_EQ(context->CommitTransaction(), VE_OK);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(seqOf(*fServed, ids[i]), first + 1 + int64_t(i)) << i;
        EXPECT_EQ(seqOf(*fClient, ids[i]), first + 1 + int64_t(i)) << i;
    }
    EXPECT_EQ(seqOf(*fServed, Add(*fServed, fServerContext.Get(), "Next", 2)), first + 21);
    auto other = Adopt(Open(fServed->GetUUID()));
    ASSERT_TRUE(other);
    auto otherContext = Adopt(other->NewContext());
    EXPECT_EQ(seqOf(*fServed, Add(*other, otherContext.Get(), "Other", 3)), first + 22);
}

TEST_F(RemoteBaseTest, TheCopyTakesTheServedDataAndEveryChangeGoesToTheServerFirst)
{
    fClient = Adopt(Open(fServed->GetUUID()));
    ASSERT_TRUE(fClient) << VErrorContext::Current().GetCount();
    EXPECT_TRUE(fClient->IsRemote());
    EXPECT_EQ(fClient->GetUUID(), fServed->GetUUID());
    EXPECT_EQ(Rows(*fClient), "1:Ann:1 2:Bob:2 ");
    auto context = Adopt(fClient->NewContext());
    VRefPtr<CDB8ZTable> table = Adopt(fClient->RetainTable(1));
    // A record the server got meanwhile: the client's next one takes the
    // number the server gives, not the one its copy would.
    // Sequence numbers are the server's too.
    Add(*fServed, fServerContext.Get(), "Srv", 9);
    EXPECT_EQ(Add(*fClient, context.Get(), "Cy", 3), 4);
    for (CDB8ZBase* base : {fServed.Get(), fClient.Get()}) {
        auto c = Adopt(base->NewContext());
        VRefPtr<CDB8ZTable> t = Adopt(base->RetainTable(1));
        VError err;
        auto cy = Adopt(t->LoadRecord(4, DB8Z_ReadOnly, c.Get(), err));
        ASSERT_TRUE(cy);
        EXPECT_EQ(cy->GetFieldValue(kSeq)->GetLong(), 4);
    }
    EXPECT_EQ(Add(*fServed, fServerContext.Get(), "Srv2", 8), 5);
    // A change and a deletion.
    VError err;
    {
        auto bob = Adopt(table->LoadRecord(2, DB8Z_Lock, context.Get(), err));
        ASSERT_TRUE(bob);
        ASSERT_EQ(bob->SetFieldValue(kLong, VLong(20)), VE_OK);
        ASSERT_EQ(bob->Save(), VE_OK);
    }
    ASSERT_EQ(table->DeleteRecord(1, context.Get()), VE_OK);
    // Transactions: a rolled back level leaves nothing on either side, a
    // committed one reaches the server.
    ASSERT_EQ(context->StartTransaction(), VE_OK);
    Add(*fClient, context.Get(), "Dee", 5);
    ASSERT_EQ(context->StartTransaction(), VE_OK);
    Add(*fClient, context.Get(), "Eve", 6);
    ASSERT_EQ(context->CommitTransaction(), VE_OK);
    ASSERT_EQ(context->RollBackTransaction(), VE_OK);
    ASSERT_EQ(context->StartTransaction(), VE_OK);
    Add(*fClient, context.Get(), "Fay", 7);
    // The server holds the open transaction: others do not see it yet.
    EXPECT_EQ(Rows(*fServed), "2:Bob:20 3:Srv:9 4:Cy:3 5:Srv2:8 ");
    ASSERT_EQ(context->CommitTransaction(), VE_OK);
    EXPECT_EQ(Rows(*fServed), "2:Bob:20 3:Srv:9 4:Cy:3 5:Srv2:8 6:Fay:7 ");
    // The copy took up what the server wrote meanwhile too.
    EXPECT_EQ(Rows(*fClient), "2:Bob:20 3:Srv:9 4:Cy:3 5:Srv2:8 6:Fay:7 ");
    EXPECT_EQ(fManager->fSession.CountContexts(), 1u);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(RemoteBaseTest, WhatTheServerRefusesLeavesTheCopyAsItWas)
{
    fClient = Adopt(Open());
    ASSERT_TRUE(fClient);
    auto context = Adopt(fClient->NewContext());
    VRefPtr<CDB8ZTable> table = Adopt(fClient->RetainTable(1));
    // The server's unique name "Zed": the server refuses the duplicate,
    // and its error comes back.
    Add(*fServed, fServerContext.Get(), "Zed", 9);
    VError err = VE_OK;
    Add(*fClient, context.Get(), "Zed", 3, &err);
    EXPECT_EQ(Number(err), uint32_t(DB8Z_ERR_DUPLICATED_KEY));
    EXPECT_EQ(Rows(*fClient), "1:Ann:1 2:Bob:2 3:Zed:9 ");
    VErrorContext::Current().Clear();
    // A record the server no longer has: the copy forgets it too, and a
    // change of it sent all the same is refused there.
    {
        VRefPtr<CDB8ZTable> served = Adopt(fServed->RetainTable(1));
        ASSERT_EQ(served->DeleteRecord(2, fServerContext.Get()), VE_OK);
    }
    EXPECT_FALSE(Adopt(table->LoadRecord(2, DB8Z_Lock, context.Get(), err)));
    EXPECT_EQ(Number(err), uint32_t(DB8Z_ERR_RECORD_NOT_FOUND));
    VError refused = VE_OK;
    ASSERT_TRUE(Serve(
        kDB8ZRequest_Apply,
        [&](VStream& s) {
            (void)s.PutLong8(context->_GetRemoteID());
            (void)s.PutWord(1);
            (void)s.PutByte(1);   // an update
            (void)s.PutLong8(2);
            (void)s.PutLong(1);
            (void)s.PutLong(0);
        },
        &refused));
    EXPECT_EQ(Number(refused), uint32_t(DB8Z_ERR_RECORD_NOT_FOUND));
    EXPECT_EQ(Rows(*fClient), "1:Ann:1 3:Zed:9 ");
    VErrorContext::Current().Clear();
    // A commit the server refuses (no transaction there) keeps the level
    // open here for the caller to roll back.
    ASSERT_EQ(context->StartTransaction(), VE_OK);
    ASSERT_TRUE(Serve(kDB8ZRequest_EndContext, [&](VStream& s) { (void)s.PutLong8(context->_GetRemoteID()); }));
    EXPECT_EQ(Number(context->CommitTransaction()), uint32_t(DB8Z_ERR_TRANSACTION));
    EXPECT_EQ(context->CurrentTransactionLevel(), 1);
    (void)context->RollBackTransaction();
    EXPECT_EQ(context->CurrentTransactionLevel(), 0);
    VErrorContext::Current().Clear();
    // Another base's UUID is not served.
    VUUID other;
    other.Regenerate();
    auto none = Adopt(Open(other));
    EXPECT_FALSE(none);
    EXPECT_EQ(Number(vGetLastError()), uint32_t(DB8Z_ERR_STRUCTURE_NOT_FOUND));
}

// Bodies the serving side cannot trust close the session; replies the
// client cannot trust fail the opening; neither reads past what arrived or
// allocates what a length claims.
TEST_F(RemoteBaseTest, MalformedBodiesAndRepliesAreRefused)
{
    struct Case {
        const char* fName;
        std::function<void(VStream&)> fWrite;
    };
    auto head = [](VStream& s, uint8_t inKind, int32_t inCount) {
        (void)s.PutLong8(1);
        (void)s.PutWord(1);
        (void)s.PutByte(inKind);
        (void)s.PutLong8(-1);
        (void)s.PutLong(0);
        (void)s.PutLong(inCount);
    };
    const Case cases[] = {
        {"empty", [](VStream&) {}},
        {"unknown change kind", [&](VStream& s) { head(s, 7, 0); }},
        {"negative count", [&](VStream& s) { head(s, 0, -1); }},
        {"count beyond the body", [&](VStream& s) { head(s, 0, 1000000); }},
        {"unknown cell kind",
         [&](VStream& s) {
             head(s, 0, 1);
             (void)s.PutWord(kString);
             (void)s.PutByte(9);
         }},
        {"cell longer than the body",
         [&](VStream& s) {
             head(s, 0, 1);
             (void)s.PutWord(kString);
             (void)s.PutByte(3);
             (void)s.PutLong(0x7FFFFFF0);
             (void)s.PutLong(0);
         }},
        {"odd text size",
         [&](VStream& s) {
             head(s, 0, 1);
             (void)s.PutWord(kString);
             (void)s.PutByte(3);
             (void)s.PutLong(3);
             (void)s.PutData("abc", 3);
         }},
        {"cells in a deletion",
         [&](VStream& s) {
             head(s, 2, 1);
             (void)s.PutWord(kLong);
             (void)s.PutByte(1);
             (void)s.PutLong8(5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_FALSE(Serve(kDB8ZRequest_Apply, c.fWrite));
    }
    EXPECT_EQ(Rows(*fServed), "1:Ann:1 2:Bob:2 ");
    // A change of a table the base does not have is answered with the
    // engine's error, and the session goes on.
    VError outcome = VE_OK;
    ASSERT_TRUE(Serve(
        kDB8ZRequest_Apply,
        [](VStream& s) {
            (void)s.PutLong8(1);
            (void)s.PutWord(40);
            (void)s.PutByte(2);
            (void)s.PutLong8(1);
            (void)s.PutLong(0);
            (void)s.PutLong(0);
        },
        &outcome));
    EXPECT_EQ(Number(outcome), uint32_t(DB8Z_ERR_TABLE_NOT_FOUND));
    EXPECT_TRUE(Serve(kDB8ZRequest_Transaction, [](VStream& s) {
        (void)s.PutLong8(1);
        (void)s.PutByte(1);
    }));
    EXPECT_FALSE(Serve(kDB8ZRequest_Transaction, [](VStream& s) {
        (void)s.PutLong8(1);
        (void)s.PutByte(4);
    }));
    // Queries, sorts and selections.
    auto select = [](VStream& s, uint8_t inWhat, int16_t inTable = 1) {
        (void)s.PutLong8(1);
        (void)s.PutByte(inWhat);
        (void)s.PutWord(inTable);
        (void)s.PutLong8(-1);
    };
    auto query = [&](VStream& s, int32_t inItems) {
        select(s, 1);
        (void)s.PutLong(0);
        (void)s.PutByte(0);
        (void)s.PutByte(0);
        (void)s.PutLong(inItems);
    };
    const Case selects[] = {
        {"unknown question", [&](VStream& s) { select(s, 4); }},
        {"filter beyond the body",
         [&](VStream& s) {
             select(s, 1);
             (void)s.PutLong(0);
             (void)s.PutByte(0);
             (void)s.PutByte(1);
             (void)s.PutLong(1000000);
         }},
        {"items beyond the body", [&](VStream& s) { query(s, 1000); }},
        {"an expression",
         [&](VStream& s) {
             query(s, 1);
             (void)s.PutByte(1);
         }},
        {"a text for a number",
         [&](VStream& s) {
             query(s, 1);
             (void)s.PutByte(0);
             (void)s.PutWord(kLong);
             (void)s.PutWord(DB8Z_Equal);
             (void)s.PutByte(4);
             (void)s.PutWord(VK_LONG);
         }},
        {"a value of another kind",
         [&](VStream& s) {
             query(s, 1);
             (void)s.PutByte(0);
             (void)s.PutWord(kLong);
             (void)s.PutWord(DB8Z_Equal);
             (void)s.PutByte(2);
             (void)s.PutWord(VK_BLOB);
             (void)s.PutLong8(0);
         }},
        {"sort levels beyond the body",
         [&](VStream& s) {
             select(s, 2);
             (void)s.PutLong(0);
             (void)s.PutLong(1000);
         }},
    };
    for (const Case& c : selects) {
        SCOPED_TRACE(c.fName);
        EXPECT_FALSE(Serve(kDB8ZRequest_Select, c.fWrite));
    }
    // A question about a table or a field the base lacks is answered with
    // the engine's error.
    ASSERT_TRUE(Serve(
        kDB8ZRequest_Select, [&](VStream& s) { select(s, 3, 40); }, &outcome));
    EXPECT_EQ(Number(outcome), uint32_t(DB8Z_ERR_TABLE_NOT_FOUND));
    ASSERT_TRUE(Serve(
        kDB8ZRequest_Select,
        [&](VStream& s) {
            select(s, 2);
            (void)s.PutLong(0);
            (void)s.PutLong(1);
            (void)s.PutWord(77);
            (void)s.PutByte(1);
        },
        &outcome));
    EXPECT_EQ(Number(outcome), uint32_t(DB8Z_ERR_FIELD_NOT_FOUND));
    VErrorContext::Current().Clear();
    // An opening reply whose copy claims more bytes than arrived.
    fManager->fTamper = [](int16_t inKind, VPtrStream& ioReply) {
        if (inKind != kDB8ZRequest_OpenBase)
            return;
        const auto* bytes = static_cast<const char*>(ioReply.GetDataPtr());
        std::string cut(bytes, ioReply.GetDataSize() / 2);
        ASSERT_TRUE(ioReply.SetData(cut.data(), cut.size()));
    };
    EXPECT_FALSE(Adopt(Open()));
    EXPECT_EQ(Number(vGetLastError()), uint32_t(DB8Z_ERR_DATA_DAMAGED));
}

// The server's structure changes after the copy was taken: the copy takes
// them up with the server's numbers, its data file follows, and its new
// records reach the server's new table and column.
TEST_F(RemoteBaseTest, TheCopyTakesUpTheServersStructureChanges)
{
    fClient = Adopt(Open(fServed->GetUUID()));
    ASSERT_TRUE(fClient);
    bool changed = true;
    ASSERT_EQ(fClient->TakeUpServedStructure(changed), VE_OK);
    EXPECT_FALSE(changed);   // the copy's structure is the server's
    VError err;
    DB8ZFieldDef code;
    code.fName = VString("Code");
    code.fType = DB8Z_String;
    // A table made and dropped on the server leaves its number unused, so
    // the next table is number 4 there.
    ASSERT_TRUE(Adopt(fServed->CreateTable(VString("Gone"), {code}, err)));
    ASSERT_EQ(fServed->DropTable(Adopt(fServed->RetainTable(2)).Get()), VE_OK);
    ASSERT_TRUE(Adopt(fServed->CreateTable(VString("Temp"), {code}, err)));
    ASSERT_TRUE(Adopt(fServed->CreateTable(VString("Item"), {code}, err)));
    ASSERT_EQ(fServed->DropTable(Adopt(fServed->RetainTable(3)).Get()), VE_OK);
    VRefPtr<CDB8ZTable> people = Adopt(fServed->RetainTable(1));
    DB8ZFieldDef city;
    city.fName = VString("City");
    city.fType = DB8Z_String;
    ASSERT_TRUE(Adopt(people->AddField(city, err)));
    ASSERT_EQ(people->SetName(VString("Persons"), nullptr), VE_OK);
    ASSERT_EQ(Adopt(people->RetainFieldByName(VString("Name")))->SetName(VString("FullName"), nullptr), VE_OK);
    auto cityField = Adopt(people->RetainFieldByName(VString("City")));
    ASSERT_TRUE(Adopt(fServed->CreateIndex({cityField.Get()}, false, VString("ByCity"), err)));

    const int sent = fManager->fSent;
    ASSERT_EQ(fClient->TakeUpServedStructure(changed), VE_OK) << VErrorContext::Current().GetCount();
    EXPECT_TRUE(changed);
    EXPECT_EQ(fManager->fSent, sent + 1);
    EXPECT_EQ(fClient->CountTables(), 4);
    EXPECT_FALSE(Adopt(fClient->RetainTable(2)));
    EXPECT_FALSE(Adopt(fClient->RetainTable(3)));
    VRefPtr<CDB8ZTable> item = Adopt(fClient->RetainTable(4));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetName().ToStdString(), "Item");
    EXPECT_EQ(item->GetUUID(), Adopt(fServed->RetainTable(4))->GetUUID());
    VRefPtr<CDB8ZTable> persons = Adopt(fClient->RetainTable(1));
    EXPECT_EQ(persons->GetName().ToStdString(), "Persons");
    ASSERT_EQ(persons->CountFields(), people->CountFields());
    EXPECT_EQ(persons->GetField(kString)->GetName().ToStdString(), "FullName");
    EXPECT_EQ(persons->GetField(people->CountFields())->GetUUID(), cityField->GetUUID());
    EXPECT_EQ(fClient->CountIndexes(), fServed->CountIndexes());
    // The same stamp again: nothing to take up.
    ASSERT_EQ(fClient->TakeUpServedStructure(changed), VE_OK);
    EXPECT_FALSE(changed);

    // The copy's records follow the new structure, and reach the server's.
    auto context = Adopt(fClient->NewContext());
    auto r = Adopt(item->NewRecord(context.Get(), err));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->SetFieldValue(1, VString("X1")), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK);
    auto bob = Adopt(persons->LoadRecord(2, DB8Z_Lock, context.Get(), err));
    ASSERT_TRUE(bob);
    ASSERT_EQ(bob->SetFieldValue(people->CountFields(), VString("Rome")), VE_OK);
    ASSERT_EQ(bob->Save(), VE_OK);
    auto serverContext = Adopt(fServed->NewContext());
    VRefPtr<CDB8ZTable> servedItem = Adopt(fServed->RetainTable(4));
    EXPECT_EQ(servedItem->CountRecords(serverContext.Get(), err), 1);
    auto servedBob = Adopt(people->LoadRecord(2, DB8Z_ReadOnly, serverContext.Get(), err));
    ASSERT_TRUE(servedBob);
    VString value;
    servedBob->GetFieldValue(people->CountFields())->GetString(value);
    EXPECT_EQ(value.ToStdString(), "Rome");
    // The copy's own data file holds the new table and column.
    auto copy = Adopt(fClient->NewContext());
    EXPECT_EQ(item->CountRecords(copy.Get(), err), 1);
}

// Two clients of one server, each over a session of its own: what one saves
// is what the other reads next, and record locks are the server's.
TEST_F(RemoteBaseTest, EachClientReadsWhatAnotherSavedAndTheServerHoldsTheLocks)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    EXPECT_EQ(Rows(*other), "1:Ann:1 2:Bob:2 ");

    // A changes, adds and deletes; B, open all along, reads all of it, and
    // so does the server's own process.
    auto a = Adopt(fClient->NewContext());
    (void)a->GetExtraData().SetString(StPackedDictionaryKey("task_name"), VString("A's process"));
    VRefPtr<CDB8ZTable> aTable = Adopt(fClient->RetainTable(1));
    {
        auto bob = Adopt(aTable->LoadRecord(2, DB8Z_Lock, a.Get(), err));
        ASSERT_TRUE(bob);
        ASSERT_EQ(bob->SetFieldValue(kLong, VLong(20)), VE_OK);
        ASSERT_EQ(bob->Save(), VE_OK);
    }
    EXPECT_EQ(Add(*fClient, a.Get(), "Cy", 3), 3);
    ASSERT_EQ(aTable->DeleteRecord(1, a.Get()), VE_OK);
    Add(*fServed, fServerContext.Get(), "Srv", 9);
    EXPECT_EQ(Rows(*other), "2:Bob:20 3:Cy:3 4:Srv:9 ");
    EXPECT_EQ(Rows(*fClient), "2:Bob:20 3:Cy:3 4:Srv:9 ");
    // A rolled-back change is read as the server has it again.
    ASSERT_EQ(a->StartTransaction(), VE_OK);
    Add(*fClient, a.Get(), "Gone", 7);
    ASSERT_EQ(a->RollBackTransaction(), VE_OK);
    EXPECT_EQ(Rows(*other), "2:Bob:20 3:Cy:3 4:Srv:9 ");

    // A holds record 2: B loads it read-only, sees who holds it, cannot
    // save it; once A lets it go B gets it read-write.
    auto b = Adopt(other->NewContext());
    VRefPtr<CDB8ZTable> bTable = Adopt(other->RetainTable(1));
    auto held = Adopt(aTable->LoadRecord(2, DB8Z_Lock, a.Get(), err));
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->IsReadOnly());
    {
        auto seen = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->IsReadOnly());
        CDB8ZBaseContext* holder = seen->GetLockOwner();
        ASSERT_NE(holder, nullptr);
        VString name;
        EXPECT_TRUE(holder->GetExtraData().GetString(StPackedDictionaryKey("task_name"), name));
        EXPECT_EQ(name.ToStdString(), "A's process");
        ASSERT_EQ(seen->SetFieldValue(kLong, VLong(99)), VE_OK);
        EXPECT_NE(seen->Save(), VE_OK);
        VErrorContext::Current().Clear();
    }
    // The server's own processes see the client's lock too.
    EXPECT_NE(fServed->_GetLockOwner(1, 2), nullptr);
    held = nullptr;
    {
        auto mine = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(mine);
        EXPECT_FALSE(mine->IsReadOnly());
        EXPECT_EQ(mine->GetLockOwner(), b.Get());
    }

    // A client whose connection ends (killed, say) gives back its locks
    // on the server at once.
    held = Adopt(aTable->LoadRecord(3, DB8Z_Lock, a.Get(), err));
    ASSERT_TRUE(held);
    EXPECT_TRUE(Adopt(bTable->LoadRecord(3, DB8Z_Lock, b.Get(), err))->IsReadOnly());
    fManager->Cut();
    EXPECT_EQ(fServed->_GetLockOwner(1, 3), nullptr);
    EXPECT_FALSE(Adopt(bTable->LoadRecord(3, DB8Z_Lock, b.Get(), err))->IsReadOnly());
    held = nullptr;
    a = nullptr;
    VErrorContext::Current().Clear();
    other->Close();
}

// A page of rows read in one read scope, or as one run, asks the server
// once, however many rows it holds and however many others changed.
TEST_F(RemoteBaseTest, APageOfRowsTakesOneRequest)
{
    for (int i = 0; i < 200; ++i)
        Add(*fServed, fServerContext.Get(), ("P" + std::to_string(i)).c_str(), i);
    fClient = Adopt(Open());
    ASSERT_TRUE(fClient);
    auto context = Adopt(fClient->NewContext());
    VRefPtr<CDB8ZTable> table = Adopt(fClient->RetainTable(1));
    VError err;
    // The first use opens the copy's connection (and catches up once).
    EXPECT_EQ(table->CountRecords(context.Get(), err), 202);
    // Others change 150 of the records meanwhile.
    for (int id = 3; id < 153; ++id) {
        auto r = Adopt(Adopt(fServed->RetainTable(1))->LoadRecord(id, DB8Z_Lock, fServerContext.Get(), err));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(1000 + id)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    int sent = fManager->fSent;
    int64_t sum = 0;
    {
        CDB8ZReadScope scope(context.Get());
        for (int id = 3; id < 103; ++id) {
            auto r = Adopt(table->LoadRecord(id, DB8Z_ReadOnly, context.Get(), err));
            ASSERT_TRUE(r);
            sum += r->GetFieldValue(kLong)->GetLong();
        }
    }
    EXPECT_EQ(fManager->fSent, sent + 1);
    EXPECT_EQ(sum, int64_t(100) * 1000 + (3 + 102) * 100 / 2) << "the rows as the server holds them";
    // A run of 100 rows, as a list form asks for the rows it shows.
    sent = fManager->fSent;
    struct Run {
        int fRows = 0;
    } run;
    ASSERT_EQ(table->ReadRecordRun(
                  3, 100, context.Get(),
                  [](void* ioState, CDB8ZRecord&) {
                      ++static_cast<Run*>(ioState)->fRows;
                      return VE_OK;
                  },
                  &run),
              VE_OK);
    EXPECT_EQ(run.fRows, 100);
    EXPECT_EQ(fManager->fSent, sent + 1);
}

// A save and a deletion read the copy many times (the record, its table's
// indexes, its lock): each asks the server for what others changed once,
// and the copy then holds the others' record too.
TEST_F(RemoteBaseTest, ASaveOrADeletionTakesUpTheServersChangesOnce)
{
    fClient = Adopt(Open(fServed->GetUUID()));
    ASSERT_TRUE(fClient);
    auto context = Adopt(fClient->NewContext());
    VRefPtr<CDB8ZTable> table = Adopt(fClient->RetainTable(1));
    VError err;
    auto r = Adopt(table->NewRecord(context.Get(), err));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->SetFieldValue(kString, VString("Zed")), VE_OK);
    ASSERT_EQ(r->SetFieldValue(kLong, VLong(5)), VE_OK);
    Add(*fServed, fServerContext.Get(), "Srv", 9);
    fManager->fSentByKind.clear();
    ASSERT_EQ(r->Save(), VE_OK);
    EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Changes], 1);
    EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Apply], 1);
    Add(*fServed, fServerContext.Get(), "Srv2", 8);
    fManager->fSentByKind.clear();
    ASSERT_EQ(table->DeleteRecord(1, context.Get()), VE_OK);
    EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Changes], 1);
    EXPECT_EQ(Rows(*fClient), Rows(*fServed));
    EXPECT_EQ(Rows(*fServed), "2:Bob:2 3:Srv:9 4:Zed:5 5:Srv2:8 ");
}

// An expression criterion: only the client's process can evaluate it.
class OddNumber : public DB8ZLanguageExpression {
public:
    VValueSingle* Execute(CDB8ZBaseContext*, void*, CDB8ZRecord* inRecord, VError& outError,
                          const std::vector<CachedRelatedRecord>*) override
    {
        outError = VE_OK;
        return new VLong(inRecord->GetFieldValue(kLong)->GetLong());
    }
    bool ExecuteForQuery(CDB8ZBaseContext*, void*, CDB8ZRecord* inRecord, VError& outError) override
    {
        outError = VE_OK;
        return inRecord->GetFieldValue(kLong)->GetLong() % 2 != 0;
    }
    VError GetDescription(VString& outText) override
    {
        outText = VString("odd");
        return VE_OK;
    }
    VError PutInto(VStream*) override { return VE_UNIMPLEMENTED; }
    void ResetSelectionsAndRecords(CDB8ZBaseContext*, void*, int16_t, VError& outError,
                                   const std::vector<CachedRelatedRecord>*) override
    {
        outError = VE_OK;
    }
};

// "id" of each record of a selection, in its order.
std::string IDs(const CDB8ZSelection* inSelection)
{
    std::string text;
    for (int32_t i = 1; inSelection != nullptr && i <= inSelection->CountRecords(); ++i)
        text += std::to_string(inSelection->GetRecordID(i)) + " ";
    return text;
}

// Queries, sorts and a table's records are the server's answers, each in
// one request that also brings the copy up to date: what another client
// changed a moment before is found, sorted and read at once, the records
// another client locks are named, and criteria only the client evaluates
// run on its copy.
TEST_F(RemoteBaseTest, QueriesSortsAndSelectionsAreTheServersAnswers)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    auto mine = Adopt(fClient->NewContext());
    auto theirs = Adopt(other->NewContext());
    VRefPtr<CDB8ZTable> table = Adopt(fClient->RetainTable(1));
    VRefPtr<CDB8ZTable> theirTable = Adopt(other->RetainTable(1));
    EXPECT_EQ(table->CountRecords(mine.Get(), err), 2);

    // The other client adds Cy (3) and Bea (5) and renames Bob Al.
    Add(*other, theirs.Get(), "Cy", 3);
    Add(*other, theirs.Get(), "Bea", 5);
    {
        auto bob = Adopt(theirTable->LoadRecord(2, DB8Z_Lock, theirs.Get(), err));
        ASSERT_TRUE(bob);
        ASSERT_EQ(bob->SetFieldValue(kString, VString("Al")), VE_OK);
        ASSERT_EQ(bob->Save(), VE_OK);
    }
    VRefPtr<CDB8ZField> name = Adopt(table->RetainField(kString));
    VRefPtr<CDB8ZField> number = Adopt(table->RetainField(kLong));
    struct Case {
        const char* fName;
        std::function<void(CDB8ZQuery&)> fBuild;
        const char* fFound;
    };
    const VLong two(2);
    const VString b("B@");
    const VString al("Al");
    const Case cases[] = {
        {"greater than", [&](CDB8ZQuery& q) { ASSERT_TRUE(q.AddCriterion(number.Get(), DB8Z_Greater, &two)); }, "3 4 "},
        {"wildcard", [&](CDB8ZQuery& q) { ASSERT_TRUE(q.AddCriterion(name.Get(), DB8Z_Equal, &b)); }, "4 "},
        {"or, in parentheses",
         [&](CDB8ZQuery& q) {
             ASSERT_TRUE(q.OpenParenthesis());
             ASSERT_TRUE(q.AddCriterion(name.Get(), DB8Z_Equal, &al));
             ASSERT_TRUE(q.AddLogicalOperator(DB8Z_Or));
             ASSERT_TRUE(q.AddCriterion(number.Get(), DB8Z_Greater, &two));
             ASSERT_TRUE(q.CloseParenthesis());
         },
         "2 3 4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        auto query = Adopt(table->NewQuery());
        c.fBuild(*query);
        fManager->fSentByKind.clear();
        DB8ZQueryOptions options;
        auto result = Adopt(table->ExecuteQuery(query.Get(), mine.Get(), options, err));
        ASSERT_TRUE(result) << Number(err);
        EXPECT_EQ(IDs(result->GetSelection()), c.fFound);
        EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Select], 1);
        EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Changes], 0) << "the answer brought the changes";
    }
    // The copy holds what the answer named, at the server's serial.
    EXPECT_EQ(fClient->_GetSeenServedSerial(), fServed->_GetServedSerial());
    {
        CDB8ZReadScope scope(mine.Get());
        auto bea = Adopt(table->LoadRecord(4, DB8Z_ReadOnly, mine.Get(), err));
        ASSERT_TRUE(bea);
        VString text;
        bea->GetFieldValue(kString)->GetString(text);
        EXPECT_EQ(text.ToStdString(), "Bea");
        auto al2 = Adopt(table->LoadRecord(2, DB8Z_ReadOnly, mine.Get(), err));
        ASSERT_TRUE(al2);
        al2->GetFieldValue(kString)->GetString(text);
        EXPECT_EQ(text.ToStdString(), "Al");
    }

    // A sort by name, then by number descending, and all records.
    {
        auto all = Adopt(table->AllRecords(mine.Get(), err));
        ASSERT_TRUE(all);
        EXPECT_EQ(IDs(all.Get()), "1 2 3 4 ");
        Add(*other, theirs.Get(), "Ann2", 1);
        fManager->fSentByKind.clear();
        auto byName = Adopt(table->NewSortingCriteria());
        ASSERT_TRUE(byName->AddCriterion(number.Get(), true));
        ASSERT_TRUE(byName->AddCriterion(name.Get(), false));
        ASSERT_TRUE(all->SortSelection(byName.Get(), mine.Get(), err));
        EXPECT_EQ(IDs(all.Get()), "1 2 3 4 ");
        all = Adopt(table->AllRecords(mine.Get(), err));
        ASSERT_TRUE(all->SortSelection(byName.Get(), mine.Get(), err));
        EXPECT_EQ(IDs(all.Get()), "5 1 2 3 4 ") << "Ann2 before Ann, both 1";
        EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Select], 3);
        EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Changes], 0);
    }

    // The records the other client locks are named as locked; mine are not.
    {
        auto held = Adopt(theirTable->LoadRecord(3, DB8Z_Lock, theirs.Get(), err));
        ASSERT_TRUE(held);
        ASSERT_FALSE(held->IsReadOnly());
        auto own = Adopt(table->LoadRecord(4, DB8Z_Lock, mine.Get(), err));
        ASSERT_TRUE(own);
        ASSERT_FALSE(own->IsReadOnly());
        auto query = Adopt(table->NewQuery());
        ASSERT_TRUE(query->AddCriterion(number.Get(), DB8Z_Greater, &two));
        DB8ZQueryOptions options;
        options.fWantsLockedSet = true;
        auto result = Adopt(table->ExecuteQuery(query.Get(), mine.Get(), options, err));
        ASSERT_TRUE(result);
        ASSERT_NE(result->GetLockedSet(), nullptr);
        EXPECT_TRUE(result->GetLockedSet()->IsOn(3));
        EXPECT_FALSE(result->GetLockedSet()->IsOn(4));
        EXPECT_EQ(result->GetLockedSet()->CountRecords(), 1);
    }

    // Inside a run that took up the changes already, a query still brings
    // the records it names, so a new one reads at once.
    {
        CDB8ZCatchUpRun run(mine.Get());
        EXPECT_EQ(table->CountRecords(mine.Get(), err), 5);
        const int32_t fay = Add(*other, theirs.Get(), "Fay", 12);
        fManager->fSentByKind.clear();
        auto query = Adopt(table->NewQuery());
        const VLong twelve(12);
        ASSERT_TRUE(query->AddCriterion(number.Get(), DB8Z_Equal, &twelve));
        DB8ZQueryOptions options;
        auto result = Adopt(table->ExecuteQuery(query.Get(), mine.Get(), options, err));
        ASSERT_TRUE(result);
        EXPECT_EQ(IDs(result->GetSelection()), std::to_string(fay) + " ");
        EXPECT_TRUE(Adopt(table->LoadRecord(fay, DB8Z_ReadOnly, mine.Get(), err)));
        EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Changes], 0);
    }

    // Inside a transaction the answer holds the client's own changes, which
    // the other client does not see before the commit.
    ASSERT_EQ(mine->StartTransaction(), VE_OK);
    Add(*fClient, mine.Get(), "Dee", 7);
    auto seven = [&](CDB8ZTable& inTable, CDB8ZBaseContext* inContext) {
        auto query = Adopt(inTable.NewQuery());
        const VLong value(7);
        EXPECT_TRUE(query->AddCriterion(inTable.GetField(kLong), DB8Z_Equal, &value));
        DB8ZQueryOptions options;
        VError queryError;
        auto result = Adopt(inTable.ExecuteQuery(query.Get(), inContext, options, queryError));
        return result ? result->GetCount() : -1;
    };
    EXPECT_EQ(seven(*table, mine.Get()), 1);
    EXPECT_EQ(seven(*theirTable, theirs.Get()), 0);
    ASSERT_EQ(mine->RollBackTransaction(), VE_OK);
    EXPECT_EQ(seven(*table, mine.Get()), 0);

    // An expression only this process evaluates: the copy answers, once
    // caught up.
    const int32_t eve = Add(*other, theirs.Get(), "Eve", 9);
    auto odd = Adopt(new OddNumber);
    auto query = Adopt(table->NewQuery());
    ASSERT_TRUE(query->AddExpression(odd.Get(), 1));
    fManager->fSentByKind.clear();
    DB8ZQueryOptions options;
    auto result = Adopt(table->ExecuteQuery(query.Get(), mine.Get(), options, err));
    ASSERT_TRUE(result);
    EXPECT_EQ(IDs(result->GetSelection()), "1 3 4 5 " + std::to_string(eve) + " ");
    EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Select], 0);
    EXPECT_EQ(fManager->fSentByKind[kDB8ZRequest_Changes], 1);
    VErrorContext::Current().Clear();
    other->Close();
}

}   // namespace
// A client's transaction runs on the server: another client reads none of
// its changes until it commits, and finds the records it saved locked until
// then, even once the transaction let go of them; the commit brings all of
// them at once and gives the locks back.
TEST_F(RemoteBaseTest, OtherClientsReadATransactionOnlyOnceItCommitsAndMeetItsLocksUntilThen)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    auto a = Adopt(fClient->NewContext());
    auto b = Adopt(other->NewContext());
    VRefPtr<CDB8ZTable> aTable = Adopt(fClient->RetainTable(1));
    VRefPtr<CDB8ZTable> bTable = Adopt(other->RetainTable(1));
    auto lockedForB = [&](int32_t inRecord) {
        auto r = Adopt(bTable->LoadRecord(inRecord, DB8Z_Lock, b.Get(), err));
        return r && r->IsReadOnly();
    };

    ASSERT_EQ(a->StartTransaction(), VE_OK);
    {
        auto bob = Adopt(aTable->LoadRecord(2, DB8Z_Lock, a.Get(), err));
        ASSERT_TRUE(bob);
        ASSERT_EQ(bob->SetFieldValue(kLong, VLong(21)), VE_OK);
        ASSERT_EQ(bob->Save(), VE_OK);
    }
    const int32_t cy = Add(*fClient, a.Get(), "Cy", 3);
    {
        // The transaction reads its own changes; the client's other
        // processes do not.
        auto bob = Adopt(aTable->LoadRecord(2, DB8Z_ReadOnly, a.Get(), err));
        ASSERT_TRUE(bob);
        EXPECT_EQ(bob->GetFieldValue(kLong)->GetLong(), 21);
        EXPECT_EQ(Rows(*fClient), "1:Ann:1 2:Bob:2 ");
    }
    EXPECT_EQ(Rows(*other), "1:Ann:1 2:Bob:2 ");
    EXPECT_EQ(Rows(*fServed), "1:Ann:1 2:Bob:2 ");
    EXPECT_TRUE(lockedForB(2)) << "kept by the open transaction";
    EXPECT_FALSE(lockedForB(1));

    ASSERT_EQ(a->CommitTransaction(), VE_OK);
    EXPECT_EQ(Rows(*other), "1:Ann:1 2:Bob:21 3:Cy:3 ");
    EXPECT_FALSE(lockedForB(2));
    EXPECT_FALSE(lockedForB(cy));
    a = nullptr;
    b = nullptr;
    VErrorContext::Current().Clear();
    other->Close();
}

// A client context that loads the record it holds once more (its query
// finds its current record again) keeps the server's lock while any of its
// records holds it: the second record given back, in a transaction or not,
// leaves the other client refused; the lock goes with the last record.
TEST_F(RemoteBaseTest, ARecordLoadedAgainByItsHolderStaysLockedForTheOthers)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    auto a = Adopt(fClient->NewContext());
    auto b = Adopt(other->NewContext());
    VRefPtr<CDB8ZTable> aTable = Adopt(fClient->RetainTable(1));
    VRefPtr<CDB8ZTable> bTable = Adopt(other->RetainTable(1));
    auto lockedForB = [&] {
        auto r = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
        return r && r->IsReadOnly();
    };

    auto held = Adopt(aTable->LoadRecord(2, DB8Z_Lock, a.Get(), err));
    ASSERT_TRUE(held && !held->IsReadOnly());
    for (bool inTransaction : {false, false, true}) {
        if (inTransaction) {
            ASSERT_EQ(a->StartTransaction(), VE_OK);
        }
        {
            auto again = Adopt(aTable->LoadRecord(2, DB8Z_Lock, a.Get(), err));
            ASSERT_TRUE(again && !again->IsReadOnly());
            ASSERT_EQ(again->SetFieldValue(kLong, VLong(inTransaction ? 30 : 20)), VE_OK);
            ASSERT_EQ(again->Save(), VE_OK);
        }
        if (inTransaction) {
            EXPECT_TRUE(lockedForB());
            ASSERT_EQ(a->CommitTransaction(), VE_OK);
        }
        EXPECT_TRUE(lockedForB()) << inTransaction;
        EXPECT_NE(fServed->_GetLockOwner(1, 2), nullptr);
    }
    {
        auto seen = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(seen && seen->IsReadOnly());
        ASSERT_EQ(seen->SetFieldValue(kLong, VLong(99)), VE_OK);
        EXPECT_NE(seen->Save(), VE_OK) << "the other client's save is refused";
        VErrorContext::Current().Clear();
    }
    held = nullptr;
    EXPECT_EQ(fServed->_GetLockOwner(1, 2), nullptr);
    {
        auto mine = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(mine);
        EXPECT_FALSE(mine->IsReadOnly());
        EXPECT_EQ(mine->GetFieldValue(kLong)->GetLong(), 30);
    }
    a = nullptr;
    b = nullptr;
    VErrorContext::Current().Clear();
    other->Close();
}

// A client waits for a record another holds, inside a run of reads that
// took up the server's changes already (as a save or a list does): once the
// holder saved and gave the lock back, the waiting client's load that gets
// the lock reads the saved values, not the copy's older ones (before, the
// run asked the server once, and the record was read before the lock was
// taken, so the next save wrote over the holder's).
TEST_F(RemoteBaseTest, TheNextHolderOfALockReadsWhatTheLastOneSaved)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    auto a = Adopt(fClient->NewContext());
    auto b = Adopt(other->NewContext());
    VRefPtr<CDB8ZTable> aTable = Adopt(fClient->RetainTable(1));
    VRefPtr<CDB8ZTable> bTable = Adopt(other->RetainTable(1));
    for (int32_t value : {41, 42, 43}) {
        auto held = Adopt(aTable->LoadRecord(2, DB8Z_Lock, a.Get(), err));
        ASSERT_TRUE(held && !held->IsReadOnly());
        CDB8ZCatchUpRun run(b.Get());
        {
            auto waiting = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
            ASSERT_TRUE(waiting);
            EXPECT_TRUE(waiting->IsReadOnly());
        }
        ASSERT_EQ(held->SetFieldValue(kLong, VLong(value)), VE_OK);
        ASSERT_EQ(held->Save(), VE_OK);
        held = nullptr;
        auto mine = Adopt(bTable->LoadRecord(2, DB8Z_Lock, b.Get(), err));
        ASSERT_TRUE(mine);
        EXPECT_FALSE(mine->IsReadOnly());
        EXPECT_EQ(mine->GetFieldValue(kLong)->GetLong(), value) << "the last holder's save";
    }
    a = nullptr;
    b = nullptr;
    VErrorContext::Current().Clear();
    other->Close();
}

// A client's transaction reads the server (its query is answered there)
// before it writes, while another client saves: that save waits for the
// transaction to end, and the transaction's own save and commit go through
// (before, the other's commit came first and every write of the
// transaction failed, its first read being a view that commit had ended).
TEST_F(RemoteBaseTest, AnotherClientsSaveWaitsForATransactionThatReadFirst)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    auto a = Adopt(fClient->NewContext());
    auto b = Adopt(other->NewContext());
    VRefPtr<CDB8ZTable> bTable = Adopt(other->RetainTable(1));

    ASSERT_EQ(b->StartTransaction(), VE_OK);
    {
        auto all = Adopt(bTable->AllRecords(b.Get(), err));
        ASSERT_TRUE(all);
        EXPECT_EQ(all->CountRecords(), 2);
    }
    VError aSaved = VE_OK;
    std::atomic<pid_t> writerThread{0};
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        writerThread = pid_t(::syscall(SYS_gettid));
        Add(*fClient, a.Get(), "Cy", 3, &aSaved);
        writerDone = true;
    });
    // The other save starts once the writer waits for the transaction.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writerDone && !(writerThread != 0 && SleepsOnAClock(writerThread)) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(writerDone) << "the writer did not wait for the transaction";
    VError saved = VE_OK;
    Add(*other, b.Get(), "Dee", 4, &saved);
    EXPECT_EQ(saved, VE_OK);
    EXPECT_EQ(b->CommitTransaction(), VE_OK);
    writer.join();
    EXPECT_EQ(aSaved, VE_OK);
    VErrorContext::Current().Clear();
    EXPECT_EQ(Rows(*fServed), "1:Ann:1 2:Bob:2 3:Dee:4 4:Cy:3 ");
    EXPECT_EQ(Rows(*other), "1:Ann:1 2:Bob:2 3:Dee:4 4:Cy:3 ");
    a = nullptr;
    b = nullptr;
    other->Close();
}

// A client context that goes while its transaction is open ends the
// server's context for it: the transaction is rolled back there, so what it
// wrote is gone and another client's save does not wait on its lock (before,
// the server kept the context and its open transaction until the connection
// ended, and every other writer waited out the busy time and failed).
TEST_F(RemoteBaseTest, AClientContextThatGoesEndsItsTransactionOnTheServer)
{
    LoopbackManager second(fServed.Get());
    fClient = Adopt(Open());
    std::filesystem::create_directories(fDir + "/client2");
    VError err;
    VRefPtr<CDB8ZBase> other = Adopt(CDB8ZManager::Get()->OpenRemoteBase(&second, VUUID(), Path("client2"), err));
    ASSERT_TRUE(fClient);
    ASSERT_TRUE(other);
    {
        auto a = Adopt(fClient->NewContext());
        ASSERT_EQ(a->StartTransaction(), VE_OK);
        Add(*fClient, a.Get(), "Unsaid", 5);
    }
    auto b = Adopt(other->NewContext());
    VError saved = VE_OK;
    Add(*other, b.Get(), "Bea", 6, &saved);
    EXPECT_EQ(saved, VE_OK);
    EXPECT_EQ(Rows(*fServed), "1:Ann:1 2:Bob:2 3:Bea:6 ");
    other->Close();
}

// The network manager goes while the base it opened is still open (the
// application let go of its connection first): the base's remote work and
// its contexts' ends send nothing through it any more.
TEST_F(RemoteBaseTest, ABaseWhoseNetworkManagerWentSendsNothingMore)
{
    fClient = Adopt(Open());
    ASSERT_TRUE(fClient);
    auto context = Adopt(fClient->NewContext());
    ASSERT_EQ(context->StartTransaction(), VE_OK);
    Add(*fClient, context.Get(), "Cy", 3);
    fManager.reset();
    VRefPtr<CDB8ZTable> table = Adopt(fClient->RetainTable(1));
    VError err = VE_OK;
    auto record = Adopt(table->NewRecord(context.Get(), err));
    if (record) {
        EXPECT_EQ(record->SetFieldValue(kString, VString("Dee")), VE_OK);
        err = record->Save();
    }
    EXPECT_EQ(Number(err), uint32_t(DB8Z_ERR_SERVER_GONE));
    record = nullptr;
    // Its end, transaction open, asks nothing of the manager that went.
    context = nullptr;
    EXPECT_EQ(Rows(*fServed), "1:Ann:1 2:Bob:2 ");
}

// A remote base held by a static object closes at the process's end, after
// the statics made since it was opened are gone: its closing still forgets
// its link to the network manager (the registry of links outlives them all)
// and the process ends cleanly. In a process of its own, which opens its
// first remote base here.
TEST_F(RemoteBaseTest, ABaseClosedAtTheProcessEndForgetsItsLink)
{
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            struct Holder {
                VRefPtr<CDB8ZBase> fBase;
                ~Holder()
                {
                    if (fBase)
                        fBase->Close();
                }
            };
            static Holder sHolder;
            sHolder.fBase = Adopt(Open());
            std::exit(sHolder.fBase ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}

}   // namespace ovak::test
