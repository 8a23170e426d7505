// Named sets and selections over a real engine base in a temporary folder:
// stamps, combinations and their locks, conversions to selections, the
// lists, the ranges of decorated names (process, interprocess, "UserSet"),
// and the operations by name with their error numbers for unknown names
// and sets of another table.
#include <gtest/gtest.h>

#include <vector>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBSetRanges.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
namespace {

DB8ZFieldDef LongDef(const char* inName)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = DB8Z_Long;
    return d;
}

// One process: its language context, engine context and database context.
struct Process {
    // The database context is built on fEngine and attached to fLanguage. Members are destroyed in
    // reverse order, so it goes first here, as it does in TearDown.
    VDBLanguageContext fLanguage;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fBase;

    VDBTableContext* Table(int16_t inTable) { return fBase->GetTableContext(inTable, true); }
};

// Clients(1) with ten records, Orders(2) with three.
class NamedSetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("sets", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> clients(fBase->CreateTable(VString("Clients"), {LongDef("Code")}, err), false);
        VRefPtr<CDB8ZTable> orders(fBase->CreateTable(VString("Orders"), {LongDef("Number")}, err), false);
        ASSERT_TRUE(clients && orders) << err;
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        Open(fA);
        Open(fB);
        // The engine assigns the record numbers, so they are kept here and the tests go by them
        // instead of assuming where numbering starts.
        for (int i = 0; i < 10; ++i)
            fClients.push_back(AddRecord(1));
        for (int i = 0; i < 3; ++i)
            (void)AddRecord(2);
        // The records were made one by one, so process A still needs a selection of all ten.
        // Position i in it holds fClients[i], which the range and position checks below rely on.
        fA.Table(1)->AllRecords(0);
    }

    void TearDown() override
    {
        // The lists of each process are forgotten while its language context is still attached;
        // then the context is detached, the database context released and the engine context last,
        // because the database context was built on it. The interprocess lists are shared, so
        // forgetting them once, through A, is enough.
        for (Process* p : {&fA, &fB}) {
            ens_ForgetProcessLists(&p->fLanguage);
            db_AttachBaseContext(&p->fLanguage, nullptr);
            p->fBase = nullptr;
            p->fEngine = nullptr;
        }
        ens_ForgetInterprocessLists(&fA.fLanguage);
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }

    void Open(Process& p)
    {
        p.fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        p.fBase = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), p.fEngine.Get()), false);
        db_AttachBaseContext(&p.fLanguage, p.fBase.Get());
    }

    int32_t AddRecord(int16_t inTable)
    {
        VDBTableContext* t = fA.Table(inTable);
        EXPECT_TRUE(t->CreateRecord(0));
        EXPECT_TRUE(t->SaveCurrentRecord(0));
        // The number is read before the unload, after which the table context has no loaded record
        // and would answer -1. The checks are EXPECT because gtest's ASSERT macros return without
        // a value and do not compile in a function that returns one.
        int32_t number = t->GetCurrentLoadedRecordNumber();
        EXPECT_TRUE(t->UnloadCurrentRecord(false));
        return number;
    }

    // A named set of Clients holding the given records.
    VRefPtr<VNamedSet> SetOf(const char* inName, std::initializer_list<int> inRecords, int inRecord = -1,
                             int inPosition = -1)
    {
        // The numbers go straight into an engine set and need not belong to stored records:
        // several tests use plain 1, 2, 3. A record or position of -1 means that the set has no
        // current one.
        VRefPtr<CDB8ZSet> engine(VDB8ZTableProxy::CreateSet(GetCritHandle(1)), false);
        for (int r : inRecords)
            EXPECT_TRUE(engine->Set(r));
        return VNamedSet::Create(1, VString(inName), engine.Get(), inRecord, inPosition);
    }

    static std::vector<int> Records(const VNamedSet& inSet)
    {
        // The array is sized from Count first, as the fill takes a buffer and its length. The
        // records come out in ascending order, not in the order they were added, so expected lists
        // are written ascending.
        std::vector<int> out(size_t(inSet.Count()));
        inSet.FillArrayOfLongs(out.data(), int(out.size()));
        return out;
    }

    VDBLanguageContext* A() { return &fA.fLanguage; }
    VDBLanguageContext* B() { return &fB.fLanguage; }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
    Process fA, fB;
    std::vector<int32_t> fClients;
};

TEST_F(NamedSetsTest, StampsStartAtASequenceStepAndGrowWithEveryChange)
{
    VRefPtr<VNamedSet> s = VNamedSet::Create(1, VString("s"));
    VRefPtr<VNamedSet> t = VNamedSet::Create(1, VString("t"));
    ASSERT_TRUE(s && t);
    EXPECT_EQ(s->Count(), 0);
    // Each new set takes the next multiple of 65536 as its stamp, which leaves the low 16 bits to
    // count changes. If s starts at 131072, t starts at 196608 and the first Set brings s to
    // 131073.
    EXPECT_EQ(s->GetStamp() % 65536u, 0u);
    EXPECT_EQ(t->GetStamp(), s->GetStamp() + 65536u);
    unsigned before = s->GetStamp();
    s->Set(5);
    EXPECT_EQ(s->GetStamp(), before + 1);
    EXPECT_TRUE(s->IsSelected(5));
    EXPECT_FALSE(s->IsSelected(4));
    s->Unset(5);
    s->UnsetAll();
    s->DeAllocate();
    // The stamp counts calls, not differences. Set, Unset, UnsetAll and DeAllocate make four,
    // although the set was already empty after Unset.
    EXPECT_EQ(s->GetStamp(), before + 4);
    // A clone is a new set: its own stamp, same records and current record.
    s->Set(7);
    s->_SetCurrentRecord(7);
    VRefPtr<VNamedSet> c = s->Clone(VString("c"));
    ASSERT_TRUE(c);
    EXPECT_GT(c->GetStamp(), t->GetStamp());
    EXPECT_EQ(Records(*c), std::vector<int>{7});
    EXPECT_EQ(c->GetCurrentRecord(), 7);
    // A table without proxy makes no set.
    EXPECT_FALSE(VNamedSet::Create(99, VString("none")));
    EXPECT_FALSE(VNamedSet::Create(1, VString("none"), nullptr, -1, -1));
}

TEST_F(NamedSetsTest, CombinationsInPlace)
{
    struct Case {
        const char* fName;
        VError (*fRun)(VNamedSet&, const VNamedSet*);
        std::vector<int> fExpected;
        int fPosition;
    };
    // With {1,2,3} as receiver and {2,3,4} as argument, InvertedMinus gives argument minus
    // receiver, {4}. The receiver remembers record 2 at position 4; And leaves that position as it
    // was, while the other three reset it to -1, Or included although record 2 is still in its
    // result.
    const Case cases[] = {
        {"And", [](VNamedSet& r, const VNamedSet* o) { return r.And(o); }, {2, 3}, 4},
        {"Or", [](VNamedSet& r, const VNamedSet* o) { return r.Or(o); }, {1, 2, 3, 4}, -1},
        {"Minus", [](VNamedSet& r, const VNamedSet* o) { return r.Minus(o); }, {1}, -1},
        {"InvertedMinus", [](VNamedSet& r, const VNamedSet* o) { return r.InvertedMinus(o); }, {4}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        VRefPtr<VNamedSet> receiver = SetOf("r", {1, 2, 3}, 2, 4);
        VRefPtr<VNamedSet> other = SetOf("o", {2, 3, 4});
        other->MakeThreadSafe();   // the argument's lock is taken too
        unsigned stamp = receiver->GetStamp();
        EXPECT_EQ(c.fRun(*receiver, other.Get()), VE_OK);
        EXPECT_EQ(Records(*receiver), c.fExpected);
        EXPECT_EQ(receiver->GetCurrentPosition(), c.fPosition);
        EXPECT_EQ(receiver->GetStamp(), stamp + 1);
        EXPECT_EQ(Records(*other), (std::vector<int>{2, 3, 4}));

        // A null argument: invalid-argument error, nothing changed.
        VErrorContext::Current().Clear();
        stamp = receiver->GetStamp();
        EXPECT_EQ(c.fRun(*receiver, nullptr), VE_INVALID_PARAMETER);
        EXPECT_EQ(receiver->GetStamp(), stamp);
        EXPECT_EQ(Records(*receiver), c.fExpected);
        VErrorContext::Current().Clear();
    }
    // A set combined with itself keeps working under its own lock.
    VRefPtr<VNamedSet> self = SetOf("self", {1, 2});
    self->MakeThreadSafe();
    // Receiver and argument are one object here, so both would ask for the same lock. The call has
    // to return instead of waiting for itself.
    EXPECT_EQ(self->Or(self.Get()), VE_OK);
    EXPECT_EQ(Records(*self), (std::vector<int>{1, 2}));
}

TEST_F(NamedSetsTest, CreateSelectionFindsTheCurrentRecord)
{
    // Made with record 12... here record fClients[3] at position 3.
    int r = fClients[3];
    // The selection lists the records in ascending order, so fClients[3] lands at position 3, the
    // position the set remembers. Starting the output from -2, which no result uses, shows that
    // the call writes it.
    VRefPtr<VNamedSet> s = SetOf("s", {fClients[0], fClients[1], fClients[2], r}, r, 3);
    int position = -2;
    VRefPtr<CDB8ZSelection> sel(s->CreateSelection(nullptr, &position), false);
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->CountRecords(), 4);
    EXPECT_EQ(position, 3);
    // A stale remembered position: the record is found elsewhere.
    VRefPtr<VNamedSet> moved = SetOf("m", {r, fClients[5]}, r, 1);
    // The set remembers position 1, where fClients[5] now stands. The record itself decides, so
    // the answer is 0, the place of fClients[3].
    VRefPtr<CDB8ZSelection> sel2(moved->CreateSelection(nullptr, &position), false);
    EXPECT_EQ(position, 0);
    // The record is not in a non-empty selection: 0; in an empty one: -1.
    VRefPtr<VNamedSet> absent = SetOf("a", {fClients[5], fClients[6]}, r, 3);
    VRefPtr<CDB8ZSelection> sel3(absent->CreateSelection(nullptr, &position), false);
    EXPECT_EQ(position, 0);
    VRefPtr<VNamedSet> empty = SetOf("e", {}, r, 3);
    VRefPtr<CDB8ZSelection> sel4(empty->CreateSelection(nullptr, &position), false);
    EXPECT_EQ(position, -1);
    // Without current record there is no position.
    VRefPtr<VNamedSet> none = SetOf("n", {fClients[0]});
    VRefPtr<CDB8ZSelection> sel5(none->CreateSelection(nullptr, &position), false);
    EXPECT_EQ(position, -1);
}

TEST_F(NamedSetsTest, SetsFromSelectionsAndRanges)
{
    VDBTableContext* clients = fA.Table(1);
    ASSERT_EQ(clients->CountSelectedRecords(), 10);
    VRefPtr<VNamedSet> s = VNamedSet::Create(1, VString("s"));
    unsigned stamp = s->GetStamp();
    s->SetAllFromCurrentSelection(fA.fBase.Get());
    EXPECT_EQ(s->Count(), 10);
    EXPECT_EQ(s->GetStamp(), stamp + 1);

    // Positions 2..4 of the selection are added to what the set holds.
    VRefPtr<VNamedSet> r = SetOf("r", {fClients[9]});
    // Both ends count and positions start at 0, so 2 to 4 brings in three records. With
    // fClients[9], which the set already held, that makes four.
    r->SetRange(fA.fBase.Get(), 2, 4);
    EXPECT_EQ(Records(*r), (std::vector<int>{fClients[2], fClients[3], fClients[4], fClients[9]}));

    // Handing the engine set over leaves an empty one.
    VRefPtr<CDB8ZSet> given(r->ForgetDB8ZSet(), false);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->CountRecords(), 4);
    EXPECT_EQ(r->Count(), 0);

    // Installing a set as the table's selection unloads the current record.
    ASSERT_TRUE(clients->GotoSelectedRecord(0, 0));
    VRefPtr<VNamedSet> two = SetOf("two", {fClients[1], fClients[8]});
    ASSERT_TRUE(two->CopyToCurrentSelection(fA.fBase.Get()));
    EXPECT_EQ(clients->CountSelectedRecords(), 2);
    EXPECT_EQ(clients->GetCurrentLoadedRecordNumber(), -1);
    // Next takes a record number, not a position, and walks the set: after fClients[1] comes
    // fClients[8], and after the last one -1.
    EXPECT_EQ(two->Next(fClients[1]), fClients[8]);
    EXPECT_EQ(two->Next(fClients[8]), -1);
}

TEST_F(NamedSetsTest, SetListKeepsNamesAndCountsChanges)
{
    VNamedSetList list(true);
    VRefPtr<VNamedSet> b = SetOf("b", {1});
    list.SetNamedSet(b);
    list.SetNamedSet(SetOf("a", {2}));
    list.SetNamedSet(nullptr);
    EXPECT_TRUE(b->IsThreadSafe());   // sets of a shared list get a lock
    EXPECT_EQ(list.GetChangeCounter(), 2u);
    std::vector<VString> names{VString("old")};
    list.GetNames(names);
    ASSERT_EQ(names.size(), 2u);   // replaced, in name order
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "b");
    EXPECT_FALSE(list.DeleteNamedSet(VString("zz")));
    EXPECT_EQ(list.GetChangeCounter(), 3u);   // counted all the same
    EXPECT_TRUE(list.DeleteNamedSet(VString("a")));
    EXPECT_FALSE(list.GetNamedSet(VString("a")));
    // Set "b" is in the list, yet the answer is 0: server table numbers are kept apart from the
    // sets, by name, and have to be set on their own.
    EXPECT_EQ(list.GetServerSetTableNo(VString("b")), 0);
    list.SetServerSetTableNo(VString("b"), 4);
    EXPECT_EQ(list.GetServerSetTableNo(VString("b")), 4);

    VRefPtr<VUserSet> user = VUserSet::Create(1);
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->IsUserSet());
    EXPECT_EQ(user->GetName(), "UserSet");
}

TEST_F(NamedSetsTest, NamesDecodeAndDecorate)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and a, b and
    // c are hex digits. Written in one piece, the last escape would run on into the name.
    const VString lozenge = VString("\xE2\x97\x8A" "abc");
    // Range 1 is the process, 2 is interprocess, and 3 holds the user set and the "$" names of a
    // remote database. fBare is what is left of the name once its prefix is off; a "$" on a local
    // database and a single "<" are not prefixes and stay.
    struct Case {
        VString fName;
        bool fRemote;
        int fRange;
        const char* fBare;
    } cases[] = {
        {VString(""), false, 1, ""},
        {VString("$a"), false, 1, "$a"},
        {VString("$a"), true, 3, "a"},
        {lozenge, false, 2, "abc"},
        {VString("<>abc"), false, 2, "abc"},
        {VString("<abc"), false, 1, "<abc"},
        {VString("UserSet"), false, 3, "UserSet"},
        {VString("plain"), true, 1, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName.ToStdString() + (c.fRemote ? " remote" : " local"));
        VString bare;
        EXPECT_EQ(ens_GetRangeFromDecoratedName(c.fRemote, c.fName, &bare), c.fRange);
        EXPECT_EQ(bare, c.fBare);
    }
    // Selections know no user set.
    EXPECT_EQ(sel_GetRangeFromDecoratedName(false, VString("UserSet"), nullptr), 1);

    // Range 7 does not exist, so the output keeps its old text. For the others it is replaced, and
    // range 2 is written as "<>" even though decoding takes the lozenge too.
    VString out("kept");
    ens_GetDecoratedName(7, VString("x"), out);
    EXPECT_EQ(out, "kept");
    ens_GetDecoratedName(1, VString("x"), out);
    EXPECT_EQ(out, "x");
    ens_GetDecoratedName(2, VString("x"), out);
    EXPECT_EQ(out, "<>x");
    ens_GetDecoratedName(3, VString("x"), out);
    EXPECT_EQ(out, "$x");
    // "UserSet" goes without the "$" of range 3 when it names a set; selections make no such
    // exception.
    ens_GetDecoratedName(3, VString("UserSet"), out);
    EXPECT_EQ(out, "UserSet");
    sel_GetDecoratedName(3, VString("UserSet"), out);
    EXPECT_EQ(out, "$UserSet");
}

TEST_F(NamedSetsTest, ProcessAndInterprocessSetsByName)
{
    // The last argument of ens_addtoset says whether the record goes in (true) or out (false).
    // "<>shared" and the lozenge spelling lead to the same set, so the record added under one is
    // counted under the other.
    ASSERT_EQ(ens_createemptyset(A(), VString("s"), 1), 0);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[2], true), 0);
    ASSERT_EQ(ens_createemptyset(A(), VString("<>shared"), 1), 0);
    ASSERT_EQ(ens_addtoset(A(), VString("\xE2\x97\x8A" "shared"), 1, fClients[4], true), 0);

    int count = -1;
    EXPECT_EQ(ens_cardinal(A(), VString("s"), &count), 0);
    EXPECT_EQ(count, 1);
    // Process B sees the interprocess set but not A's process set.
    EXPECT_EQ(ens_cardinal(B(), VString("s"), &count), kNamedSetErr_NoSuchSet);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ens_cardinal(B(), VString("<>shared"), &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(ens_GetNamedSet(B(), VString("<>shared"))->IsThreadSafe());
    // The server lists the interprocess names of its root for its clients
    // (contexts without a root share the application's list).
    std::vector<VString> shared;
    ens_GetInterprocessNames(nullptr, false, shared);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].ToStdString(), "shared");
    ens_GetInterprocessNames(nullptr, true, shared);
    EXPECT_TRUE(shared.empty());
    // On a local database "$" names a process set that keeps its "$".
    ASSERT_EQ(ens_createemptyset(A(), VString("$d"), 1), 0);
    EXPECT_TRUE(ens_GetLocalNamedSet(A(), 1, VString("$d")));

    // Errors: unknown names and another table change nothing.
    EXPECT_EQ(ens_addtoset(A(), VString("nope"), 1, 1, true), kNamedSetErr_NoSuchSet);
    unsigned stamp = ens_GetNamedSet(A(), VString("s"))->GetStamp();
    EXPECT_EQ(ens_addtoset(A(), VString("s"), 2, fClients[3], true), kNamedSetErr_OtherTable);
    EXPECT_EQ(ens_removeall(A(), VString("s"), 2), kNamedSetErr_OtherTable);
    EXPECT_EQ(ens_GetNamedSet(A(), VString("s"))->GetStamp(), stamp);
    EXPECT_EQ(ens_removeall(A(), VString("nope"), 1), kNamedSetErr_NoSuchSet);
    // Starts as true so that the false checked below must come from the call, which writes the
    // answer even when it fails.
    bool in = true;
    EXPECT_EQ(ens_isdedans_currentrecord(A(), VString("nope"), &in), kNamedSetErr_NoSuchSet);
    EXPECT_FALSE(in);
    short table = 0;
    int position = 0;
    EXPECT_EQ(ens_useset(A(), VString("nope"), true, &table, &position), kNamedSetErr_NoSuchSet);
    EXPECT_EQ(ens_copyset(A(), VString("nope"), VString("x")), kNamedSetErr_NoSuchSet);

    EXPECT_EQ(ens_deleteset(A(), VString("s")), 0);
    EXPECT_EQ(ens_deleteset(A(), VString("s")), kNamedSetErr_NoSuchSet);
    // Process B has made no process set so far. Deleting from it reports the usual unknown name,
    // and the check that follows shows that neither this call nor the earlier ens_cardinal left a
    // list behind.
    EXPECT_EQ(ens_deleteset(B(), VString("nolist")), kNamedSetErr_NoSuchSet);
    // Lists are not made by look-ups.
    EXPECT_EQ(ens_GetNamedSetList(B(), 1, false), nullptr);
}

TEST_F(NamedSetsTest, CurrentRecordMembershipAndUsingASet)
{
    VDBTableContext* clients = fA.Table(1);
    ASSERT_TRUE(clients->GotoSelectedRecord(5, 0));
    ASSERT_EQ(ens_createset(A(), VString("s"), 1, clients->GetDB8ZSelection(), fClients[5], 5), 0);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[5], false), 0);
    bool in = true;
    EXPECT_EQ(ens_isdedans_currentrecord(A(), VString("s"), &in), 0);
    EXPECT_FALSE(in);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[5], true), 0);
    // Unloaded, the record at the current position answers.
    ASSERT_TRUE(clients->UnloadCurrentRecord(true));
    EXPECT_EQ(ens_isdedans_currentrecord(A(), VString("s"), &in), 0);
    EXPECT_TRUE(in);

    // Emptying the set does not make it forget its current record. With fClients[1], [5] and [7]
    // put back, using the set finds fClients[5] at position 1 and loads it.
    ASSERT_EQ(ens_removeall(A(), VString("s"), 1), 0);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[1], true), 0);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[5], true), 0);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[7], true), 0);
    short table = 0;
    int position = -5;
    ASSERT_EQ(ens_useset(A(), VString("s"), true, &table, &position), 0);
    EXPECT_EQ(table, 1);
    EXPECT_EQ(position, 1);   // record 5 is second in the new selection
    EXPECT_EQ(clients->CountSelectedRecords(), 3);
    EXPECT_EQ(clients->GetCurrentLoadedRecordNumber(), fClients[5]);
}

TEST_F(NamedSetsTest, MelangeChangesTheResultInPlaceOrMakesANewSet)
{
    // Operation 2 is the union and 3 the first set minus the second. The starting contents are a =
    // {1,2,3} and b = {3,4}, as indexes into fClients; "o" belongs to table 2 and serves the error
    // check.
    ASSERT_EQ(ens_createemptyset(A(), VString("a"), 1), 0);
    ASSERT_EQ(ens_createemptyset(A(), VString("b"), 1), 0);
    ASSERT_EQ(ens_createemptyset(A(), VString("o"), 2), 0);
    for (int i : {1, 2, 3})
        ASSERT_EQ(ens_addtoset(A(), VString("a"), 1, fClients[size_t(i)], true), 0);
    for (int i : {3, 4})
        ASSERT_EQ(ens_addtoset(A(), VString("b"), 1, fClients[size_t(i)], true), 0);

    // A new result: a copies a.
    VRefPtr<VNamedSet> a = ens_GetNamedSet(A(), VString("a"));
    ASSERT_EQ(ens_melange(A(), 2, VString("a"), VString("b"), VString("<>u")), 0);
    VRefPtr<VNamedSet> u = ens_GetNamedSet(B(), VString("<>u"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Count(), 4);
    EXPECT_EQ(u->GetName(), "u");
    EXPECT_EQ(a->Count(), 3);

    // The result is the first operand: changed in place, stamp + 1.
    unsigned stamp = a->GetStamp();
    // {1,2,3} minus {3,4} leaves {1,2}. Because the result has the name of the first operand, the
    // VNamedSet object stays the same and pointers held elsewhere see the change.
    ASSERT_EQ(ens_melange(A(), 3, VString("a"), VString("b"), VString("a")), 0);
    EXPECT_EQ(ens_GetNamedSet(A(), VString("a")).Get(), a.Get());
    EXPECT_EQ(a->GetStamp(), stamp + 1);
    EXPECT_EQ(Records(*a), (std::vector<int>{fClients[1], fClients[2]}));

    // The result is the second operand: it becomes first - second.
    VRefPtr<VNamedSet> b = ens_GetNamedSet(A(), VString("b"));
    // The union still holds {1,2,3,4}, so b, {3,4} on entry, ends as {1,2}. Here the object to be
    // changed is the one being subtracted, so the order of the operands must not be swapped.
    ASSERT_EQ(ens_melange(A(), 3, VString("<>u"), VString("b"), VString("b")), 0);
    EXPECT_EQ(ens_GetNamedSet(A(), VString("b")).Get(), b.Get());
    EXPECT_EQ(Records(*b), (std::vector<int>{fClients[1], fClients[2]}));

    EXPECT_EQ(ens_melange(A(), 1, VString("a"), VString("o"), VString("r")), kNamedSetErr_OtherTable);
    EXPECT_EQ(ens_melange(A(), 1, VString("a"), VString("nope"), VString("r")), kNamedSetErr_NoSuchSet);
    EXPECT_FALSE(ens_GetNamedSet(A(), VString("r")));

    // Copies go to the target's range, replacing a set of that name.
    ASSERT_EQ(ens_copyset(A(), VString("a"), VString("<>a")), 0);
    VRefPtr<VNamedSet> copy = ens_GetNamedSet(B(), VString("<>a"));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), a.Get());
    EXPECT_EQ(Records(*copy), Records(*a));
}

TEST_F(NamedSetsTest, AddRangeFromANamedSelection)
{
    // GetDB8ZSelection lends its pointer, so VRefPtr takes a reference of its own here, without
    // the false used for objects handed over by the call.
    VRefPtr<CDB8ZSelection> all(fA.Table(1)->GetDB8ZSelection());
    VRefPtr<VNamedSelection> named = VNamedSelection::Create(1, VString("n"), all.Get(), 0, false);
    ASSERT_EQ(ens_createemptyset(A(), VString("s"), 1), 0);
    // A null selection counts as nothing to do: the call returns 0 and the set stays as it was,
    // which the final list of three records confirms.
    EXPECT_EQ(ens_addrangetoset(A(), VString("s"), 1, nullptr, 0, 3), 0);
    EXPECT_EQ(ens_addrangetoset(A(), VString("nope"), 1, named.Get(), 0, 3), kNamedSetErr_NoSuchSet);
    EXPECT_EQ(ens_addrangetoset(A(), VString("s"), 2, named.Get(), 0, 3), kNamedSetErr_OtherTable);
    ASSERT_EQ(ens_addtoset(A(), VString("s"), 1, fClients[9], true), 0);
    ASSERT_EQ(ens_addrangetoset(A(), VString("s"), 1, named.Get(), 1, 2), 0);
    EXPECT_EQ(Records(*ens_GetNamedSet(A(), VString("s"))),
              (std::vector<int>{fClients[1], fClients[2], fClients[9]}));
}

TEST_F(NamedSetsTest, NamedSelectionAndItsList)
{
    VRefPtr<CDB8ZSelection> all(fA.Table(1)->GetDB8ZSelection());
    VRefPtr<VNamedSelection> n = VNamedSelection::Create(1, VString("n"), all.Get(), 2, false);
    ASSERT_TRUE(n);
    EXPECT_FALSE(VNamedSelection::Create(1, VString("x"), nullptr, 0, false));
    EXPECT_EQ(n->GetStamp() % 65536u, 0u);
    // Positions start at 0, so 9 is the last of ten. Outside 0 to 9, or without a database context
    // to read through, the answer is -1.
    EXPECT_EQ(n->GetRecordNumber(0, fA.fBase.Get()), fClients[0]);
    EXPECT_EQ(n->GetRecordNumber(9, fA.fBase.Get()), fClients[9]);
    EXPECT_EQ(n->GetRecordNumber(10, fA.fBase.Get()), -1);
    EXPECT_EQ(n->GetRecordNumber(-1, fA.fBase.Get()), -1);
    EXPECT_EQ(n->GetRecordNumber(0, nullptr), -1);

    unsigned stamp = n->GetStamp();
    VRefPtr<CDB8ZSelection> given(n->ForgetDB8ZSelection(), false);
    // The selection is passed on as the same object, not as a copy; the named selection is left
    // empty and counts the loss as a change.
    EXPECT_EQ(given.Get(), all.Get());
    EXPECT_EQ(n->Count(), 0);
    EXPECT_EQ(n->GetStamp(), stamp + 1);

    VNamedSelectionList list;
    list.SetNamedSelection(n);
    list.SetNamedSelection(n);   // the same object: no change
    EXPECT_EQ(list.GetChangeCounter(), 1u);
    list.SetNamedSelection(VNamedSelection::Create(1, VString("n"), all.Get(), 0, false));
    EXPECT_EQ(list.GetChangeCounter(), 2u);
    // Unlike VNamedSetList, this list does not count a deletion that found nothing, and its
    // GetNames adds to the vector instead of replacing its contents.
    EXPECT_FALSE(list.DeleteNamedSelection(VString("zz"), false));
    EXPECT_EQ(list.GetChangeCounter(), 2u);
    std::vector<VString> names{VString("kept")};
    list.GetNames(names);   // appended after what the vector held
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "kept");
    EXPECT_EQ(names[1], "n");
}

TEST_F(NamedSetsTest, StoreMoveAndUseNamedSelections)
{
    VDBTableContext* clients = fA.Table(1);
    ASSERT_TRUE(clients->GotoSelectedRecord(4, 0));
    // A copy leaves the table's selection alone.
    ASSERT_EQ(sel_creselect(A(), VString("copy"), 1), 0);
    EXPECT_EQ(clients->CountSelectedRecords(), 10);
    VRefPtr<VNamedSelection> copy = sel_GetNamedSelection(A(), VString("copy"));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->IsMoved());
    EXPECT_EQ(copy->GetCurrentPosition(), 4);

    // A move takes it: the table is left without selection.
    ASSERT_EQ(sel_moveselect(A(), VString("<>moved"), 1), 0);
    EXPECT_EQ(clients->GetDB8ZSelection(), nullptr);
    EXPECT_EQ(clients->CountSelectedRecords(), 0);
    ASSERT_TRUE(sel_GetNamedSelection(B(), VString("<>moved")));

    // Process B uses the moved selection: it is handed over and gone.
    VDBTableContext* clientsB = fB.Table(1);
    // Record fClients[4] was current at position 4 when A moved the selection away; B gets that
    // record loaded along with the selection of ten.
    ASSERT_EQ(sel_useselect(B(), VString("<>moved"), true), 0);
    EXPECT_EQ(clientsB->CountSelectedRecords(), 10);
    EXPECT_EQ(clientsB->GetCurrentLoadedRecordNumber(), fClients[4]);
    EXPECT_EQ(sel_useselect(B(), VString("<>moved"), true), kNamedSelErr_NoSuchSelectionToUse);

    // A copied selection stays and gives copies.
    ASSERT_EQ(sel_useselect(A(), VString("copy"), false), 0);
    ASSERT_EQ(sel_useselect(A(), VString("copy"), false), 0);
    EXPECT_EQ(clients->CountSelectedRecords(), 10);
    EXPECT_NE(clients->GetDB8ZSelection(), clientsB->GetDB8ZSelection());

    // A moved empty selection still leaves the table without selection.
    clients->SetDB8ZSelection(nullptr);
    ASSERT_EQ(sel_moveselect(A(), VString("empty"), 1), 0);
    EXPECT_EQ(sel_GetNamedSelection(A(), VString("empty"))->Count(), 0);

    // This form takes the selection to store from the caller, and null is refused with an error.
    // The three-argument form reads it from the table, and a number without a table passes as 0
    // with nothing stored.
    EXPECT_EQ(sel_creselect(A(), VString("x"), 1, nullptr, 0, false), kNamedSetErr_NotMade);
    EXPECT_EQ(sel_creselect(A(), VString("x"), 99), 0);   // no such table: nothing
    EXPECT_FALSE(sel_GetNamedSelection(A(), VString("x")));
    EXPECT_EQ(sel_supselect(A(), VString("copy")), 0);
    // The same unknown name gives two error numbers, one for clearing and one for using.
    EXPECT_EQ(sel_supselect(A(), VString("copy")), kNamedSelErr_NoSuchSelectionToClear);
    EXPECT_EQ(sel_useselect(A(), VString("copy"), false), kNamedSelErr_NoSuchSelectionToUse);
}

}  // namespace
}  // namespace ovak
