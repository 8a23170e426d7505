// Subtable values of records: subrecords joined to their master through the
// subtable relation, their selection, and how saving, deleting and reopening
// the master keep them consistent.
#include "EngineFixture.h"
#include "platform/engine/DB8ZSubTable.h"

namespace ovak::test {
namespace {

// "Invoices" (Number, Lines: subtable) and its subtable "Invoices_Lines"
// (Key: the master's key, Item: not null, Qty).
enum : int16_t { kInvNumber = 1, kInvLines = 2 };
// The numbers are places in the field lists that Create() builds, counted from 1: inv[1] is field
// 2 and lines[2] is field 3. A field put in or moved there shifts these values too.
enum : int16_t { kLineKey = 1, kLineItem = 2, kLineQty = 3 };

// Each test starts from two empty tables, their relation and an open data file. The helpers work
// through the one context fCtx; a test that needs a rival for a lock makes its own context.
class SubTableTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Create();
    }

    // An ASSERT that fails here leaves only this method, but GoogleTest then skips the test body,
    // because the call comes from SetUp().
    void Create()
    {
        VError err = VE_OK;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(Path("s.8zs"), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        std::vector<DB8ZFieldDef> inv(2), lines(3);
        inv[0].fName = "Number";
        inv[0].fType = DB8Z_Long;
        inv[1].fName = "Lines";
        inv[1].fType = DB8Z_SubTable;
        lines[0].fName = "Key";
        lines[0].fType = DB8Z_SubTableKey;
        lines[1].fName = "Item";
        lines[1].fType = DB8Z_String;
        lines[1].fLimitingLength = 40;
        // FailedSaveWritesNothingAndCanBeRetried relies on this: a line without an item is what
        // makes a master's save fail.
        lines[1].fNotNull = true;
        lines[2].fName = "Qty";
        lines[2].fType = DB8Z_Long;
        fInvoices = Adopt(fBase->CreateTable(VString("Invoices"), inv, err));
        fLines = Adopt(fBase->CreateTable(VString("Invoices_Lines"), lines, err));
        ASSERT_TRUE(fInvoices && fLines);
        // The relation runs from the key field of the lines to the subtable field of the invoices,
        // so both tables have to exist first. The returned reference is dropped at once; only the
        // success of the call matters.
        ASSERT_TRUE(Adopt(fBase->CreateRelation(fLines->GetField(kLineKey), fInvoices->GetField(kInvLines),
                                                VString("master"), VString("lines"), err)));
        ASSERT_EQ(fBase->CreateDataFile(Path("d.8zd")), VE_OK);
        fCtx = Adopt(fBase->NewContext());
    }

    // References are let go from the inside out, context and tables before the base, and
    // everything is then fetched again by name. Tests release their own records before calling
    // this, and whatever they read afterwards comes from the files.
    void Reopen()
    {
        fCtx = nullptr;
        fInvoices = nullptr;
        fLines = nullptr;
        fBase->Close();
        fBase = nullptr;
        VError err = VE_OK;
        fBase = Adopt(CDB8ZManager::Get()->OpenBase(Path("s.8zs"), 0, true, err));
        ASSERT_TRUE(fBase) << err;
        ASSERT_EQ(fBase->OpenDataFile(Path("d.8zd"), true), VE_OK);
        fInvoices = Adopt(fBase->RetainTableByName(VString("Invoices")));
        fLines = Adopt(fBase->RetainTableByName(VString("Invoices_Lines")));
        fCtx = Adopt(fBase->NewContext());
    }

    // A null item leaves the field unset, which gives a line that cannot be saved. The line is
    // held by a plain pointer and not adopted, unlike the records from NewRecord(). Nothing is
    // written here: the line reaches the data file with its master's Save().
    static void AddLine(CDB8ZSubTable& inSub, const char* inItem, int32_t inQty)
    {
        VError err = VE_OK;
        CDB8ZRecord* line = inSub.AddSubRecord(err);
        ASSERT_NE(line, nullptr) << err;
        if (inItem != nullptr) {
            ASSERT_EQ(line->SetFieldValue(kLineItem, VString(inItem)), VE_OK);
        }
        ASSERT_EQ(line->SetFieldValue(kLineQty, VLong(inQty)), VE_OK);
    }

    // A new saved invoice with these lines; answers its record ID.
    int32_t NewInvoice(int32_t inNumber, const std::vector<std::pair<const char*, int32_t>>& inLines)
    {
        VError err = VE_OK;
        auto inv = Adopt(fInvoices->NewRecord(fCtx.Get(), err));
        // EXPECT is used instead of ASSERT because the method returns a value, and ASSERT compiles
        // only in functions returning void.
        EXPECT_EQ(inv->SetFieldValue(kInvNumber, VLong(inNumber)), VE_OK);
        CDB8ZSubTable* sub = inv->GetSubTable(kInvLines);
        EXPECT_NE(sub, nullptr);
        // The lines are added before the first save, so one Save() writes the master and its lines
        // together.
        for (auto& [item, qty] : inLines)
            AddLine(*sub, item, qty);
        EXPECT_EQ(inv->Save(), VE_OK);
        return inv->GetID();
    }

    // The items of the selected (or all) subrecords, in order.
    static std::vector<std::string> Items(CDB8ZSubTable& inSub, bool inSelected = true)
    {
        VError err = VE_OK;
        std::vector<std::string> out;
        int32_t n = inSub.CountSubRecords(inSelected, err);
        // Positions start at 1. The count and the fetch take the same flag, so n fits the list
        // that is being walked, whether selection or full list.
        for (int32_t i = 1; i <= n; ++i) {
            CDB8ZRecord* r = inSub.GetSubRecord(i, inSelected, err);
            VString s;
            r->GetFieldValue(kLineItem)->GetString(s);
            out.push_back(s.ToStdString());
        }
        return out;
    }

    // Counts stored rows, so lines added or deleted in memory do not show until their master is
    // saved.
    int32_t CountRows(CDB8ZTable* inTable)
    {
        VError err = VE_OK;
        return inTable->CountRecords(fCtx.Get(), err);
    }

    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fInvoices, fLines;
    VRefPtr<CDB8ZBaseContext> fCtx;
};

TEST_F(SubTableTest, SubrecordsSurviveCloseAndReopenWithTheirMasterOnly)
{
    int32_t a = NewInvoice(1, {{"bolt", 2}, {"nut", 3}, {"washer", 5}});
    int32_t b = NewInvoice(2, {{"gear", 7}});
    int32_t c = NewInvoice(3, {});
    // 3 + 1 + 0 lines make 4 rows in the shared table.
    EXPECT_EQ(CountRows(fLines.Get()), 4);
    Reopen();
    VError err = VE_OK;
    auto ra = Adopt(fInvoices->LoadRecord(a, DB8Z_Lock, fCtx.Get(), err));
    auto rb = Adopt(fInvoices->LoadRecord(b, DB8Z_Lock, fCtx.Get(), err));
    auto rc = Adopt(fInvoices->LoadRecord(c, DB8Z_Lock, fCtx.Get(), err));
    ASSERT_TRUE(ra && rb && rc);
    const VValueSingle* value = ra->GetFieldValue(kInvLines);
    ASSERT_EQ(value->GetValueKind(), VK_SUBTABLE);
    EXPECT_EQ(Items(*ra->GetSubTable(kInvLines)), (std::vector<std::string>{"bolt", "nut", "washer"}));
    EXPECT_EQ(Items(*rb->GetSubTable(kInvLines)), (std::vector<std::string>{"gear"}));
    EXPECT_EQ(rc->GetSubTable(kInvLines)->CountSubRecords(false, err), 0);
    // The value of the subtable field is the key its lines carry. Two masters with the same key
    // would show each other's lines.
    EXPECT_NE(ra->GetFieldValue(kInvLines)->GetLong8(), rb->GetFieldValue(kInvLines)->GetLong8());
    // Fetching the subrecords must not mark the master as changed.
    EXPECT_FALSE(ra->IsModified());

    // A line added to a master with none gets it a key; both survive.
    AddLine(*rc->GetSubTable(kInvLines), "spring", 1);
    // No field of the master was set: the new line alone makes it modified, and so gets it saved.
    EXPECT_TRUE(rc->IsModified());
    ASSERT_EQ(rc->Save(), VE_OK);
    // Records belong to the open base, so they go before Reopen() closes it.
    ra = nullptr;
    rb = nullptr;
    rc = nullptr;
    Reopen();
    rc = Adopt(fInvoices->LoadRecord(c, DB8Z_ReadOnly, fCtx.Get(), err));
    EXPECT_EQ(Items(*rc->GetSubTable(kInvLines)), (std::vector<std::string>{"spring"}));
    ra = Adopt(fInvoices->LoadRecord(a, DB8Z_ReadOnly, fCtx.Get(), err));
    // Saving the third invoice has not touched the lines of the first.
    EXPECT_EQ(ra->GetSubTable(kInvLines)->CountSubRecords(false, err), 3);
}

TEST_F(SubTableTest, SelectionSortDeleteAndAppend)
{
    // Full list by position: 1 is "c", 2 is "a", 3 is "b", 4 is "d". The selections below are made
    // of these positions.
    int32_t a = NewInvoice(1, {{"c", 5}, {"a", 2}, {"b", 3}, {"d", 1}});
    VError err = VE_OK;
    auto inv = Adopt(fInvoices->LoadRecord(a, DB8Z_Lock, fCtx.Get(), err));
    CDB8ZSubTable& sub = *inv->GetSubTable(kInvLines);

    // The selection keeps the order given, not the order of the list: 4, 1, 3 reads as d, c, b.
    ASSERT_EQ(sub.SetSelection({4, 1, 3}), VE_OK);
    EXPECT_EQ(Items(sub), (std::vector<std::string>{"d", "c", "b"}));
    EXPECT_EQ(sub.CountSubRecords(false, err), 4);
    EXPECT_EQ(sub.GetSubRecord(4, true, err), nullptr);   // past the selection: none, no error
    EXPECT_EQ(err, VE_OK);
    // A bad position refuses the whole list and leaves the selection.
    EXPECT_NE(sub.SetSelection({1, 5}), VE_OK);
    // Position 0 is out of range because counting starts at 1, just as 5 is past the four lines
    // above.
    EXPECT_NE(sub.SetSelection({0}), VE_OK);
    EXPECT_EQ(Items(sub), (std::vector<std::string>{"d", "c", "b"}));

    auto byItem = Adopt(fLines->NewSortingCriteria());
    ASSERT_TRUE(byItem->AddCriterion(fLines->GetField(kLineItem), true));
    // Only the selected lines are sorted. "a" is not among them and does not come back through the
    // sort.
    ASSERT_EQ(sub.SortSelection(byItem.Get()), VE_OK);
    EXPECT_EQ(Items(sub), (std::vector<std::string>{"b", "c", "d"}));
    auto byQtyDown = Adopt(fLines->NewSortingCriteria());
    ASSERT_TRUE(byQtyDown->AddCriterion(fLines->GetField(kLineQty), false));
    ASSERT_EQ(sub.SelectAll(), VE_OK);
    ASSERT_EQ(sub.SortSelection(byQtyDown.Get()), VE_OK);
    // Quantities from high to low: c has 5, b has 3, a has 2, d has 1.
    EXPECT_EQ(Items(sub), (std::vector<std::string>{"c", "b", "a", "d"}));
    // Criteria of another table are refused.
    auto foreign = Adopt(fInvoices->NewSortingCriteria());
    ASSERT_TRUE(foreign->AddCriterion(fInvoices->GetField(kInvNumber), true));
    EXPECT_NE(sub.SortSelection(foreign.Get()), VE_OK);

    // Delete the second selected ("b"), append "e": nothing reaches the
    // data file before the master is saved.
    ASSERT_EQ(sub.DeleteSelectedSubRecord(2), VE_OK);
    EXPECT_NE(sub.DeleteSelectedSubRecord(9), VE_OK);
    AddLine(sub, "e", 9);
    // The new line joins the end of the selection as well as the full list. The two agree here
    // because without "b" both orders come down to c, a, d.
    EXPECT_EQ(Items(sub), (std::vector<std::string>{"c", "a", "d", "e"}));
    EXPECT_EQ(Items(sub, false), (std::vector<std::string>{"c", "a", "d", "e"}));
    // A subrecord named twice in the selection leaves it entirely.
    ASSERT_EQ(sub.SetSelection({4, 2, 4}), VE_OK);
    ASSERT_EQ(sub.DeleteSelectedSubRecord(1), VE_OK);
    EXPECT_EQ(Items(sub), (std::vector<std::string>{"a"}));
    AddLine(sub, "e", 9);
    ASSERT_EQ(sub.SelectAll(), VE_OK);
    // These are still the four rows first saved, "b" among them, while memory holds c, a, d, e.
    EXPECT_EQ(CountRows(fLines.Get()), 4);
    ASSERT_EQ(inv->Save(), VE_OK);
    // The save removes "b" and adds "e", 4 - 1 + 1 = 4, so the count alone proves little; the
    // items read after reopening show which rows are stored.
    EXPECT_EQ(CountRows(fLines.Get()), 4);
    inv = nullptr;
    Reopen();
    inv = Adopt(fInvoices->LoadRecord(a, DB8Z_ReadOnly, fCtx.Get(), err));
    EXPECT_EQ(Items(*inv->GetSubTable(kInvLines)), (std::vector<std::string>{"c", "a", "d", "e"}));
}

TEST_F(SubTableTest, FailedSaveWritesNothingAndCanBeRetried)
{
    int32_t existing = NewInvoice(1, {{"kept", 1}});
    // The same steps run with the save on its own and then within a transaction of the caller.
    // Each round deletes its invoice at the end, so both start from one invoice with one line.
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "inside a transaction" : "alone");
        if (outer) {
            ASSERT_EQ(fCtx->StartTransaction(), VE_OK);
        }
        VError err = VE_OK;
        auto inv = Adopt(fInvoices->NewRecord(fCtx.Get(), err));
        ASSERT_EQ(inv->SetFieldValue(kInvNumber, VLong(2)), VE_OK);
        CDB8ZSubTable& sub = *inv->GetSubTable(kInvLines);
        // The valid line comes first, so that a save which writes line by line would have stored
        // something before it fails.
        AddLine(sub, "first", 1);
        AddLine(sub, nullptr, 2);   // "Item" must not be null: the save fails on this line
        EXPECT_EQ(ErrorNumber(inv->Save()), DB8Z_ERR_NOT_NULL);
        // Master and first line have to count as new again, or the retry would try to update rows
        // that do not exist.
        EXPECT_TRUE(inv->IsNew());
        EXPECT_TRUE(sub.GetSubRecord(1, false, err)->IsNew());
        EXPECT_EQ(CountRows(fInvoices.Get()), 1);
        EXPECT_EQ(CountRows(fLines.Get()), 1);
        // The failed save undoes its own work only; a transaction opened by the caller stays open
        // at level 1.
        EXPECT_EQ(fCtx->CurrentTransactionLevel(), outer ? 1 : 0);

        // The retry uses the same objects, with just the missing item filled in.
        ASSERT_EQ(sub.GetSubRecord(2, false, err)->SetFieldValue(kLineItem, VString("second")), VE_OK);
        ASSERT_EQ(inv->Save(), VE_OK);
        if (outer) {
            ASSERT_EQ(fCtx->CommitTransaction(), VE_OK);
        }
        // The kept invoice and the new one make 2; the kept line and the two new ones make 3.
        EXPECT_EQ(CountRows(fInvoices.Get()), 2);
        EXPECT_EQ(CountRows(fLines.Get()), 3);
        int32_t id = inv->GetID();
        // Dropping the record first makes the next load build its lines from stored rows. The
        // reference sub belongs to the old record and is not used after this.
        inv = nullptr;
        inv = Adopt(fInvoices->LoadRecord(id, DB8Z_ReadOnly, fCtx.Get(), err));
        EXPECT_EQ(Items(*inv->GetSubTable(kInvLines)), (std::vector<std::string>{"first", "second"}));
        // The two lines go with their master, which brings the tables back to one row each for the
        // next round.
        ASSERT_EQ(fInvoices->DeleteRecord(id, fCtx.Get()), VE_OK);
    }
    // A failed change of a saved master leaves its lines as they were.
    VError err = VE_OK;
    auto inv = Adopt(fInvoices->LoadRecord(existing, DB8Z_Lock, fCtx.Get(), err));
    CDB8ZSubTable& sub = *inv->GetSubTable(kInvLines);
    ASSERT_EQ(sub.DeleteSelectedSubRecord(1), VE_OK);
    AddLine(sub, nullptr, 3);
    EXPECT_NE(inv->Save(), VE_OK);
    EXPECT_EQ(CountRows(fLines.Get()), 1);
    // A second load, while inv still holds its refused changes, shows what is stored and not what
    // is in memory.
    auto other = Adopt(fInvoices->LoadRecord(existing, DB8Z_ReadOnly, fCtx.Get(), err));
    EXPECT_EQ(Items(*other->GetSubTable(kInvLines)), (std::vector<std::string>{"kept"}));
}

TEST_F(SubTableTest, DeletingOrTruncatingMastersLeavesNoOrphans)
{
    int32_t a = NewInvoice(1, {{"x", 1}, {"y", 2}});
    int32_t b = NewInvoice(2, {{"z", 3}});
    ASSERT_EQ(fInvoices->DeleteRecord(a, fCtx.Get()), VE_OK);
    EXPECT_EQ(CountRows(fInvoices.Get()), 1);
    EXPECT_EQ(CountRows(fLines.Get()), 1);   // b's line stays
    VError err = VE_OK;
    auto rb = Adopt(fInvoices->LoadRecord(b, DB8Z_ReadOnly, fCtx.Get(), err));
    EXPECT_EQ(Items(*rb->GetSubTable(kInvLines)), (std::vector<std::string>{"z"}));
    rb = nullptr;

    // A master that another context holds is not deleted, nor its lines.
    auto other = Adopt(fBase->NewContext());
    auto held = Adopt(fInvoices->LoadRecord(b, DB8Z_Lock, other.Get(), err));
    // Makes sure the lock was really obtained. A locked load that loses to another context still
    // returns a record, but a read-only one, as seen below.
    ASSERT_FALSE(held->IsReadOnly());
    EXPECT_EQ(ErrorNumber(fInvoices->DeleteRecord(b, fCtx.Get())), DB8Z_ERR_RECORD_LOCKED);
    EXPECT_EQ(CountRows(fLines.Get()), 1);
    // And the master read-only here gives read-only lines that refuse changes.
    auto ro = Adopt(fInvoices->LoadRecord(b, DB8Z_Lock, fCtx.Get(), err));
    ASSERT_TRUE(ro->IsReadOnly());
    EXPECT_TRUE(ro->GetSubTable(kInvLines)->GetSubRecord(1, true, err)->IsReadOnly());
    EXPECT_EQ(ro->GetSubTable(kInvLines)->AddSubRecord(err), nullptr);
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_READ_ONLY_RECORD);
    EXPECT_NE(ro->GetSubTable(kInvLines)->DeleteSelectedSubRecord(1), VE_OK);
    // The lock has to be gone before the table is emptied.
    held = nullptr;
    ro = nullptr;

    NewInvoice(3, {{"w", 4}});
    // Two invoices with one line each are left at this point; emptying the masters' table must
    // empty the lines' table too.
    ASSERT_EQ(fInvoices->Truncate(fCtx.Get()), VE_OK);
    EXPECT_EQ(CountRows(fInvoices.Get()), 0);
    EXPECT_EQ(CountRows(fLines.Get()), 0);
}

TEST_F(SubTableTest, ValuesOfNoRecordOrNoRelationHaveNoSubrecords)
{
    VError err = VE_OK;
    CDB8ZSubTable loose(42);
    EXPECT_EQ(loose.GetValueKind(), VK_SUBTABLE);
    // Without a record to belong to, the value answers 0 lines and also sets the error, so a
    // caller can tell this from an empty subtable.
    EXPECT_EQ(loose.CountSubRecords(false, err), 0);
    EXPECT_NE(err, VE_OK);
    EXPECT_EQ(loose.AddSubRecord(err), nullptr);
    EXPECT_EQ(VValueInfo::Get(VK_SUBTABLE), CDB8ZSubTable::GetInfo());

    // A copy of a record's value holds the key only.
    int32_t a = NewInvoice(1, {{"x", 1}});
    auto inv = Adopt(fInvoices->LoadRecord(a, DB8Z_Lock, fCtx.Get(), err));
    std::unique_ptr<VValueSingle> copy(inv->GetFieldValue(kInvLines)->Clone());
    EXPECT_EQ(copy->GetLong8(), inv->GetFieldValue(kInvLines)->GetLong8());
    EXPECT_FALSE(static_cast<CDB8ZSubTable*>(copy.get())->IsAttached());
    // Push and pull keep the live subrecords.
    AddLine(*inv->GetSubTable(kInvLines), "y", 2);
    // The line "y" is not saved yet. Rebuilding the values from stored rows would lose it.
    inv->PushData();
    ASSERT_TRUE(inv->PullData());
    EXPECT_EQ(Items(*inv->GetSubTable(kInvLines)), (std::vector<std::string>{"x", "y"}));

    // A subtable field without its relation.
    DB8ZFieldDef def;
    def.fName = "Loose";
    def.fType = DB8Z_SubTable;
    ASSERT_TRUE(Adopt(fInvoices->AddField(def, err)));
    // Created after AddField(), so the record has the new field, which is number 3 behind Number
    // and Lines.
    auto fresh = Adopt(fInvoices->NewRecord(fCtx.Get(), err));
    EXPECT_EQ(fresh->GetSubTable(3)->CountSubRecords(false, err), 0);
    EXPECT_EQ(ErrorNumber(err), DB8Z_ERR_TABLE_NOT_FOUND);
    // A field of another type gives a null pointer, not an empty subtable.
    EXPECT_EQ(fresh->GetSubTable(kInvNumber), nullptr);
}

}  // namespace
}  // namespace ovak::test
