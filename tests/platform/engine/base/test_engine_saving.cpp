// Saving records through one context after another: texts are written from
// the record's own values, a refused save leaves nothing behind for the next
// one, and an update writes only the fields it changed. Inserts of two
// tables in turn inside a transaction, with one refused among them, keep
// each its own values, and the record kept for the next insert follows the
// table's fields.
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak::test {
namespace {

enum : int16_t { kSName = 1, kSNotes, kSNum };

class EngineSavingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase);
        std::vector<DB8ZFieldDef> f(3);
        f[0].fName = "Name"; f[0].fType = DB8Z_String;
        f[1].fName = "Notes"; f[1].fType = DB8Z_Text; f[1].fNotNull = true;
        f[2].fName = "Num"; f[2].fType = DB8Z_Long;
        fTable = Adopt(fBase->CreateTable(VString("T"), f, err));
        ASSERT_TRUE(fTable);
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fCtx = Adopt(fBase->NewContext());
    }
    std::string Text(CDB8ZRecord& inRec, int16_t inField)
    {
        if (inRec.IsFieldNull(inField))
            return "<null>";
        VString s;
        inRec.GetFieldValue(inField)->GetString(s);
        return s.ToStdString();
    }
    VRefPtr<CDB8ZRecord> Load(int32_t inID, CDB8ZBaseContext* inCtx)
    {
        VError err;
        auto r = Adopt(fTable->LoadRecord(inID, DB8Z_ReadOnly, inCtx, err));
        EXPECT_EQ(err, VE_OK);
        return r;
    }
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fCtx;
};

TEST_F(EngineSavingTest, TextsComeBackAsSavedAcrossSaves)
{
    // Empty and null texts stay apart; each record keeps its own text even
    // though the values of the previous one are gone by the next save. Two
    // plain texts of one save keep apart, short or long, one or both too
    // long to be bound from the save's own room.
    struct Case { const char* name; const char* notes; };
    const std::string longA(300, 'a'), longB(400, 'b'), longC(600, 'c');
    const Case cases[] = {{"", "x"},
                          {nullptr, "y"},
                          {"été \"quoted\"", ""},
                          {"a", "longer text than before"},
                          {"first", "second"},
                          {longA.c_str(), longB.c_str()},
                          {longC.c_str(), "after"},
                          {"ascii", "non-ascii é"}};
    std::vector<int32_t> ids;
    for (const Case& c : cases) {
        VError err;
        auto r = Adopt(fTable->NewRecord(fCtx.Get(), err));
        ASSERT_TRUE(r);
        if (c.name != nullptr) {
            ASSERT_EQ(r->SetFieldValue(kSName, VString(c.name)), VE_OK);
        }
        ASSERT_EQ(r->SetFieldValue(kSNotes, VString(c.notes)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
        ids.push_back(r->GetID());
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        auto r = Load(ids[i], fCtx.Get());
        ASSERT_TRUE(r);
        EXPECT_EQ(Text(*r, kSName), cases[i].name != nullptr ? cases[i].name : "<null>");
        EXPECT_EQ(Text(*r, kSNotes), cases[i].notes);
    }
}

TEST_F(EngineSavingTest, OutsidePathsStayWithTheirRecordAndNotItsNumber)
{
    // A text kept outside the data file: its path comes back with the
    // record; records saved without one have none, and a record number
    // given again after a deletion keeps nothing of the record it had.
    VError err;
    auto plain = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->SetFieldValue(kSNotes, VString("inside")), VE_OK);
    ASSERT_EQ(plain->Save(), VE_OK);
    auto outside = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_TRUE(outside);
    ASSERT_EQ(outside->SetFieldValue(kSNotes, VString("kept outside")), VE_OK);
    ASSERT_EQ(outside->SetFieldOutsidePath(kSNotes, VString("notes.txt")), VE_OK);
    ASSERT_EQ(outside->Save(), VE_OK);
    const int32_t id = outside->GetID();
    outside = nullptr;
    {
        auto again = Load(id, fCtx.Get());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetFieldOutsidePath(kSNotes).ToStdString(), "notes.txt");
        EXPECT_EQ(Load(plain->GetID(), fCtx.Get())->GetFieldOutsidePath(kSNotes).ToStdString(), "");
    }
    ASSERT_EQ(fTable->DeleteRecord(id, fCtx.Get()), VE_OK);
    auto next = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_TRUE(next);
    ASSERT_EQ(next->SetFieldValue(kSNotes, VString("inside again")), VE_OK);
    ASSERT_EQ(next->Save(), VE_OK);
    ASSERT_EQ(next->GetID(), id);   // the number is given again
    next = nullptr;
    auto reused = Load(id, fCtx.Get());
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->GetFieldOutsidePath(kSNotes).ToStdString(), "");
    EXPECT_EQ(Text(*reused, kSNotes), "inside again");

    // A new record given a path and let go unsaved leaves nothing of it to
    // the table's next new record (the same object serves that one).
    auto dropped = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_TRUE(dropped);
    ASSERT_EQ(dropped->SetFieldOutsidePath(kSNotes, VString("dropped.txt")), VE_OK);
    const CDB8ZRecord* object = dropped.Get();
    dropped = nullptr;
    auto fresh = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh.Get(), object);
    EXPECT_EQ(fresh->GetFieldOutsidePath(kSNotes).ToStdString(), "");
    ASSERT_EQ(fresh->SetFieldValue(kSNotes, VString("plain")), VE_OK);
    ASSERT_EQ(fresh->Save(), VE_OK);
    auto stored = Load(fresh->GetID(), fCtx.Get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetFieldOutsidePath(kSNotes).ToStdString(), "");
    EXPECT_EQ(Text(*stored, kSNotes), "plain");
}

TEST_F(EngineSavingTest, OutsidePathsOfEachKindAfterPlainFields)
{
    // Each kind that can live outside, as the last field of its table
    // after fields that cannot: its path is stored and read back, and
    // forgotten when the record number is given again. Records of a table
    // with no such field save and read back beside them.
    const int16_t kinds[] = {DB8Z_Blob, DB8Z_Image, DB8Z_Text};
    VError err;
    std::vector<DB8ZFieldDef> plainDefs(2);
    plainDefs[0].fName = "N";
    plainDefs[0].fType = DB8Z_Long;
    plainDefs[1].fName = "S";
    plainDefs[1].fType = DB8Z_String;
    auto plain = Adopt(fBase->CreateTable(VString("Plain"), plainDefs, err));
    ASSERT_TRUE(plain);
    for (int16_t kind : kinds) {
        SCOPED_TRACE(kind);
        std::vector<DB8ZFieldDef> defs = plainDefs;
        defs.emplace_back();
        defs[2].fName = "X";
        defs[2].fType = kind;
        auto table = Adopt(fBase->CreateTable(VString(("K" + std::to_string(kind)).c_str()), defs, err));
        ASSERT_TRUE(table);
        auto rec = Adopt(table->NewRecord(fCtx.Get(), err));
        ASSERT_TRUE(rec);
        ASSERT_EQ(rec->SetFieldValue(1, VLong(kind)), VE_OK);
        ASSERT_EQ(rec->SetFieldOutsidePath(3, VString("kept.bin")), VE_OK);
        ASSERT_EQ(rec->Save(), VE_OK);
        const int32_t id = rec->GetID();
        rec = nullptr;
        auto back = Adopt(table->LoadRecord(id, DB8Z_ReadOnly, fCtx.Get(), err));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetFieldOutsidePath(3).ToStdString(), "kept.bin");
        back = nullptr;

        auto other = Adopt(plain->NewRecord(fCtx.Get(), err));
        ASSERT_TRUE(other);
        ASSERT_EQ(other->SetFieldValue(1, VLong(kind)), VE_OK);
        ASSERT_EQ(other->Save(), VE_OK);
        auto otherBack = Adopt(plain->LoadRecord(other->GetID(), DB8Z_ReadOnly, fCtx.Get(), err));
        ASSERT_TRUE(otherBack);
        EXPECT_EQ(otherBack->GetFieldValue(1)->GetLong(), kind);

        ASSERT_EQ(table->DeleteRecord(id, fCtx.Get()), VE_OK);
        auto next = Adopt(table->NewRecord(fCtx.Get(), err));
        ASSERT_TRUE(next);
        ASSERT_EQ(next->Save(), VE_OK);
        ASSERT_EQ(next->GetID(), id);
        next = nullptr;
        auto reused = Adopt(table->LoadRecord(id, DB8Z_ReadOnly, fCtx.Get(), err));
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->GetFieldOutsidePath(3).ToStdString(), "");
    }
}

TEST_F(EngineSavingTest, RefusedSaveLeavesNothingForTheNext)
{
    VError err;
    auto bad = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_EQ(bad->SetFieldValue(kSName, VString("refused")), VE_OK);
    ASSERT_EQ(bad->SetFieldValue(kSNum, VLong(1)), VE_OK);
    VError refused = bad->Save();   // Notes is not-null and left null
    EXPECT_EQ(ErrorNumber(refused), uint32_t(DB8Z_ERR_NOT_NULL));
    EXPECT_TRUE(bad->IsNew());

    auto good = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_EQ(good->SetFieldValue(kSNotes, VString("kept")), VE_OK);
    ASSERT_EQ(good->Save(), VE_OK);
    EXPECT_EQ(fTable->CountRecords(fCtx.Get(), err), 1);
    auto r = Load(good->GetID(), fCtx.Get());
    ASSERT_TRUE(r);
    EXPECT_EQ(Text(*r, kSName), "<null>");
    EXPECT_TRUE(r->IsFieldNull(kSNum));
    EXPECT_EQ(Text(*r, kSNotes), "kept");
}

TEST_F(EngineSavingTest, UpdatesWriteOnlyChangedFieldsFromEachContext)
{
    VError err;
    auto rec = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_EQ(rec->SetFieldValue(kSName, VString("first")), VE_OK);
    ASSERT_EQ(rec->SetFieldValue(kSNotes, VString("notes")), VE_OK);
    ASSERT_EQ(rec->SetFieldValue(kSNum, VLong(5)), VE_OK);
    ASSERT_EQ(rec->Save(), VE_OK);
    int32_t id = rec->GetID();
    rec = nullptr;   // gives the lock back

    // Two contexts change different fields of the record in turn; each save
    // writes only its own field, so neither undoes the other.
    auto other = Adopt(fBase->NewContext());
    auto a = Adopt(fTable->LoadRecord(id, DB8Z_Lock, fCtx.Get(), err));
    ASSERT_TRUE(a && !a->IsReadOnly());
    ASSERT_EQ(a->SetFieldValue(kSName, VString("second")), VE_OK);
    ASSERT_EQ(a->Save(), VE_OK);
    EXPECT_EQ(a->GetStamp(), 2);
    a = nullptr;
    auto b = Adopt(fTable->LoadRecord(id, DB8Z_Lock, other.Get(), err));
    ASSERT_TRUE(b && !b->IsReadOnly());
    ASSERT_EQ(b->SetFieldValue(kSNum, VLong(6)), VE_OK);
    ASSERT_EQ(b->Save(), VE_OK);
    b = nullptr;

    auto r = Load(id, fCtx.Get());
    ASSERT_TRUE(r);
    EXPECT_EQ(Text(*r, kSName), "second");
    EXPECT_EQ(Text(*r, kSNotes), "notes");
    EXPECT_EQ(r->GetFieldValue(kSNum)->GetLong(), 6);
    EXPECT_EQ(r->GetStamp(), 3);
}

TEST_F(EngineSavingTest, InsertsOfTwoTablesInTurnSurviveARefusedOneAndEndAsTheirTransaction)
{
    VError err;
    ASSERT_TRUE(Adopt(fBase->CreateIndex({fTable->GetField(kSName)}, true, VString("byName"), err))) << err;
    std::vector<DB8ZFieldDef> f(2);
    f[0].fName = "Amount";
    f[0].fType = DB8Z_Real;
    f[1].fName = "Label";
    f[1].fType = DB8Z_String;
    auto other = Adopt(fBase->CreateTable(VString("U"), f, err));
    ASSERT_TRUE(other) << err;
    auto& errors = VErrorContext::Current();
    // The refused record keeps its notes and number once renamed.
    const auto numOf = [](const std::string& inName) {
        return inName == "t1 again" ? 100 : std::stoi(inName.substr(1));
    };
    const auto notesOf = [](const std::string& inName) {
        return "notes of " + (inName == "t1 again" ? std::string("t1") : inName);
    };
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "roll back");
        ASSERT_EQ(fCtx->StartTransaction(), VE_OK);
        std::vector<std::pair<int32_t, std::string>> made;   // T's records and their names
        std::vector<int32_t> madeU;
        auto saveT = [&](const std::string& inName, int inNum) {
            auto r = Adopt(fTable->NewRecord(fCtx.Get(), err));
            EXPECT_EQ(r->SetFieldValue(kSName, VString(inName.c_str())), VE_OK);
            EXPECT_EQ(r->SetFieldValue(kSNotes, VString(("notes of " + inName).c_str())), VE_OK);
            EXPECT_EQ(r->SetFieldValue(kSNum, VLong(inNum)), VE_OK);
            return r;
        };
        for (int i = 0; i < 8; ++i) {
            auto t = saveT("t" + std::to_string(i), i);
            ASSERT_EQ(t->Save(), VE_OK);
            made.emplace_back(t->GetID(), "t" + std::to_string(i));
            auto u = Adopt(other->NewRecord(fCtx.Get(), err));
            ASSERT_EQ(u->SetFieldValue(1, VReal(i + 0.5)), VE_OK);
            ASSERT_EQ(u->SetFieldValue(2, VString(("u" + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(u->Save(), VE_OK);
            madeU.push_back(u->GetID());
            if (i != 4)
                continue;
            // A name used already: refused by the data file, with the value
            // said; the record stays new and saves once its name is free.
            errors.Clear();
            auto twin = saveT("t1", 100);
            EXPECT_EQ(ErrorNumber(twin->Save()), uint32_t(DB8Z_ERR_DUPLICATED_KEY));
            ASSERT_GE(errors.GetCount(), 1u);
            const std::string said = errors.GetNth(errors.GetCount())->GetMessage().ToStdString();
            EXPECT_NE(said.find("value \"t1\""), std::string::npos) << said;
            errors.Clear();
            EXPECT_TRUE(twin->IsNew());
            ASSERT_EQ(twin->SetFieldValue(kSName, VString("t1 again")), VE_OK);
            ASSERT_EQ(twin->Save(), VE_OK);
            made.emplace_back(twin->GetID(), "t1 again");
        }
        for (const auto& [id, name] : made)
            EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), id), fCtx.Get()) << name;
        ASSERT_EQ(commit ? fCtx->CommitTransaction() : fCtx->RollBackTransaction(), VE_OK);
        for (const auto& [id, name] : made)
            EXPECT_EQ(fBase->_GetLockOwner(fTable->GetNum(), id), nullptr) << name;
        EXPECT_EQ(fTable->CountRecords(fCtx.Get(), err), commit ? int32_t(made.size()) : 0);
        EXPECT_EQ(other->CountRecords(fCtx.Get(), err), commit ? int32_t(madeU.size()) : 0);
        if (!commit)
            continue;
        for (const auto& [id, name] : made) {
            auto r = Load(id, fCtx.Get());
            ASSERT_TRUE(r) << name;
            EXPECT_EQ(Text(*r, kSName), name);
            EXPECT_EQ(Text(*r, kSNotes), notesOf(name));
            EXPECT_EQ(r->GetFieldValue(kSNum)->GetLong(), numOf(name));
        }
        for (size_t i = 0; i < madeU.size(); ++i) {
            auto r = Adopt(other->LoadRecord(madeU[i], DB8Z_ReadOnly, fCtx.Get(), err));
            ASSERT_TRUE(r) << i;
            EXPECT_EQ(r->GetFieldValue(1)->GetReal(), double(i) + 0.5);
            EXPECT_EQ(Text(*r, 2), "u" + std::to_string(i));
        }
        // Changes of more kinds in turn than the texts kept between changes:
        // an update of each table, of one field and of another, and a
        // deletion of each.
        for (size_t i = 0; i < madeU.size(); ++i) {
            auto t = Adopt(fTable->LoadRecord(made[i].first, DB8Z_Lock, fCtx.Get(), err));
            ASSERT_TRUE(t && !t->IsReadOnly()) << i;
            ASSERT_EQ(t->SetFieldValue(i % 2 == 0 ? kSNum : kSNotes, VLong(int(1000 + i))), VE_OK);
            ASSERT_EQ(t->Save(), VE_OK);
            auto u = Adopt(other->LoadRecord(madeU[i], DB8Z_Lock, fCtx.Get(), err));
            ASSERT_TRUE(u && !u->IsReadOnly()) << i;
            ASSERT_EQ(u->SetFieldValue(i % 2 == 0 ? 2 : 1, VLong(int(2000 + i))), VE_OK);
            ASSERT_EQ(u->Save(), VE_OK);
            t = nullptr;
            u = nullptr;
            if (i % 3 == 2) {
                ASSERT_EQ(fTable->DeleteRecord(made[i].first, fCtx.Get()), VE_OK);
                ASSERT_EQ(other->DeleteRecord(madeU[i], fCtx.Get()), VE_OK);
            }
        }
        for (size_t i = 0; i < madeU.size(); ++i) {
            SCOPED_TRACE(i);
            auto t = Adopt(fTable->LoadRecord(made[i].first, DB8Z_ReadOnly, fCtx.Get(), err));
            auto u = Adopt(other->LoadRecord(madeU[i], DB8Z_ReadOnly, fCtx.Get(), err));
            errors.Clear();
            ASSERT_EQ(bool(t), i % 3 != 2);
            ASSERT_EQ(bool(u), i % 3 != 2);
            if (!t)
                continue;
            const std::string changed = std::to_string(1000 + i);
            const std::string& name = made[i].second;
            EXPECT_EQ(Text(*t, kSNum), i % 2 == 0 ? changed : std::to_string(numOf(name)));
            EXPECT_EQ(Text(*t, kSNotes), i % 2 == 0 ? notesOf(name) : changed);
            EXPECT_EQ(Text(*u, 2), i % 2 == 0 ? std::to_string(2000 + i) : "u" + std::to_string(i));
            EXPECT_EQ(u->GetFieldValue(1)->GetReal(), i % 2 == 0 ? double(i) + 0.5 : double(2000 + i));
        }
    }
}

TEST_F(EngineSavingTest, TheRecordKeptForTheNextInsertStartsEmptyAndFollowsTheTablesFields)
{
    // The object a saved record leaves for the next insert holds none of
    // its values; a value of another kind than its field's is stored as the
    // field's kind; once the table has a new field, the next record has it.
    VError err;
    auto first = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_EQ(first->SetFieldValue(kSName, VLong(42)), VE_OK);
    ASSERT_EQ(first->SetFieldValue(kSNotes, VString("one")), VE_OK);
    ASSERT_EQ(first->SetFieldValue(kSNum, VLong(1)), VE_OK);
    ASSERT_EQ(first->Save(), VE_OK);
    const int32_t firstID = first->GetID();
    const CDB8ZRecord* object = first.Get();
    first = nullptr;

    auto second = Adopt(fTable->NewRecord(fCtx.Get(), err));
    EXPECT_EQ(second.Get(), object);
    EXPECT_TRUE(second->IsNew());
    for (int16_t n = 1; n <= 3; ++n)
        EXPECT_TRUE(second->IsFieldNull(n)) << n;
    ASSERT_EQ(second->SetFieldValue(kSNotes, VString("two")), VE_OK);
    ASSERT_EQ(second->Save(), VE_OK);
    const int32_t secondID = second->GetID();
    second = nullptr;

    DB8ZFieldDef extra;
    extra.fName = "Extra";
    extra.fType = DB8Z_Real;
    ASSERT_TRUE(Adopt(fTable->AddField(extra, err))) << err;
    auto third = Adopt(fTable->NewRecord(fCtx.Get(), err));
    ASSERT_TRUE(third);
    ASSERT_TRUE(third->GetFieldValue(4));
    EXPECT_TRUE(third->IsFieldNull(4));
    ASSERT_EQ(third->SetFieldValue(kSNotes, VString("three")), VE_OK);
    ASSERT_EQ(third->SetFieldValue(4, VReal(1.5)), VE_OK);
    ASSERT_EQ(third->Save(), VE_OK);
    const int32_t thirdID = third->GetID();
    third = nullptr;

    auto r1 = Load(firstID, fCtx.Get());
    ASSERT_TRUE(r1);
    EXPECT_EQ(Text(*r1, kSName), "42");
    EXPECT_EQ(r1->GetFieldValue(kSNum)->GetLong(), 1);
    EXPECT_TRUE(r1->IsFieldNull(4));
    auto r2 = Load(secondID, fCtx.Get());
    ASSERT_TRUE(r2);
    EXPECT_EQ(Text(*r2, kSName), "<null>");
    EXPECT_TRUE(r2->IsFieldNull(kSNum));
    EXPECT_EQ(Text(*r2, kSNotes), "two");
    auto r3 = Load(thirdID, fCtx.Get());
    ASSERT_TRUE(r3);
    EXPECT_EQ(Text(*r3, kSNotes), "three");
    EXPECT_EQ(r3->GetFieldValue(4)->GetReal(), 1.5);
}

}  // namespace
}  // namespace ovak::test
