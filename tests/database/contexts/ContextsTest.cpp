// The process contexts over a real engine base in a temporary folder:
// records created, saved, loaded and deleted through table contexts,
// navigation with its fixed answers at both ends, the record stacks,
// modified fields and stamps, locks between two processes, deleted records
// reached by number, read-only tables, triggers (through a fake runner) and
// the database context's bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/EngineTestBase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/detail/VDBRecord_db8z.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VLanguageErrors.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "values/Conversions.h"

namespace ovak {
namespace {

using Cell = champvar_template<256>;

using enginetest::Def;

Cell LongCell(int32_t inValue)
{
    Cell c;
    BuildEmptyCV(CV_Long, 0, &c);
    cv_Set<int32_t>(c, kCVOffPayload, inValue);
    return c;
}

Cell TextCell(const char* inText)
{
    Cell c;
    BuildEmptyCV(CV_Undefined, 0, &c);
    EXPECT_EQ(VStringToCV(VString(inText), &c), 0);
    return c;
}

// How many errors with that language number are on the task's stack.
int CountLanguageErrors(int32_t inNumber)
{
    VErrorContext& stack = VErrorContext::Current();
    int count = 0;
    for (size_t i = 1; i <= stack.GetCount(); ++i) {
        VError code = stack.GetNth(i)->GetError();
        if (code == LanguageErrorCode(inNumber))
            ++count;
    }
    return count;
}

// One process of the test: its engine context and its database context.
using Process = enginetest::EngineProcess;

// Clients(1): Name (alpha 40), Code (long, unique), Data (BLOB), Born
// (date), Active (bool).
class ContextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("ctx", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> t(fBase->CreateTable(VString("Clients"),
                                                 {Def("Name", DB8Z_String, 40), Def("Code", DB8Z_Long, 0, true),
                                                  Def("Data", DB8Z_Blob), Def("Born", DB8Z_Time),
                                                  Def("Active", DB8Z_Bool)},
                                                 err),
                              false);
        ASSERT_TRUE(t) << err;
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fA = NewProcess();
        fB = NewProcess();
    }

    void TearDown() override
    {
        fA = Process();
        fB = Process();
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }

    Process NewProcess() { return enginetest::NewEngineProcess(fDatabase.Get()); }

    // Creates and saves a client through process A; its record number.
    int32_t AddClient(const char* inName, int32_t inCode)
    {
        VDBTableContext_db8z_Table* t = fA.Table(1);
        EXPECT_TRUE(t->CreateRecord(0));
        Cell name = TextCell(inName);
        Cell code = LongCell(inCode);
        EXPECT_EQ(t->GetCurrentRecord()->SetFieldValue(1, &name, 2), 0);
        EXPECT_EQ(t->GetCurrentRecord()->SetFieldValue(2, &code, 2), 0);
        EXPECT_TRUE(t->SaveCurrentRecord(0));
        int32_t number = t->GetCurrentLoadedRecordNumber();
        EXPECT_TRUE(t->UnloadCurrentRecord(false));
        return number;
    }

    static std::string Name(VDBTableContext* inTable)
    {
        VString s;
        EXPECT_EQ(inTable->GetCurrentRecord()->GetFieldString(1, false, s), 0);
        return s.ToStdString();
    }

    static int32_t Code(VDBTableContext* inTable)
    {
        Cell c;
        EXPECT_EQ(inTable->GetCurrentRecord()->GetFieldValue(2, false, &c), 0);
        int32_t v = cv2long(&c);
        effcv(&c);
        return v;
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
    Process fA, fB;
};

TEST_F(ContextsTest, CreateSaveAndLoadRecords)
{
    VDBTableContext_db8z_Table* t = fA.Table(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTableNumber(), 1);
    EXPECT_EQ(t->GetCurrentLoadedRecordNumber(), -1);
    EXPECT_FALSE(t->IsCurrentRecordLoaded());

    ASSERT_TRUE(t->CreateRecord(0));
    EXPECT_TRUE(t->IsCurrentRecordNew());
    EXPECT_EQ(t->GetCurrentLoadedRecordNumber(), -3);
    EXPECT_TRUE(t->GetCurrentRecord()->IsOrWasNewRecord());
    Cell name = TextCell("Ada");
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(1, &name, 2), 0);
    // A number written into a text field goes through the field's kind.
    Cell code = LongCell(12);
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(2, &code, 0), 0);
    ASSERT_TRUE(t->SaveCurrentRecord(1));
    int32_t number = t->GetCurrentLoadedRecordNumber();
    EXPECT_GE(number, 0);
    EXPECT_FALSE(t->IsCurrentRecordNew());
    EXPECT_TRUE(t->GetCurrentRecord()->IsOrWasNewRecord());   // saving keeps it
    // Flag 1: the new record becomes the selection.
    EXPECT_EQ(t->CountSelectedRecords(), 1);
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 0);

    // A new record without any field set is saved too.
    ASSERT_TRUE(t->CreateRecord(0));
    ASSERT_TRUE(t->SaveCurrentRecord(0));
    EXPECT_EQ(t->CountRecords(), 2);

    // Another process reads what was saved.
    VDBTableContext_db8z_Table* other = fB.Table(1);
    ASSERT_TRUE(other->GotoRecord(number, 0));
    EXPECT_EQ(Name(other), "Ada");
    EXPECT_EQ(Code(other), 12);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(ContextsTest, NavigationAnswersAtBothEnds)
{
    for (int i = 1; i <= 3; ++i)
        AddClient(("c" + std::to_string(i)).c_str(), i);
    VDBTableContext_db8z_Table* t = fA.Table(1);

    // Empty selection: every move unloads; next goes after the end.
    EXPECT_TRUE(t->FirstRecord(0));
    EXPECT_TRUE(t->LastRecord(0));
    EXPECT_TRUE(t->PreviousRecord(0));
    EXPECT_TRUE(t->BeforeSelection());
    EXPECT_TRUE(t->EndSelection());
    EXPECT_TRUE(t->NextRecord(0));
    EXPECT_EQ(t->GetCurrentLoadedRecordNumber(), -1);

    t->AllRecords(0);
    ASSERT_EQ(t->CountSelectedRecords(), 3);
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 0);
    EXPECT_EQ(Code(t), 1);
    EXPECT_FALSE(t->CanPreviousRecord());
    EXPECT_TRUE(t->CanNextRecord());

    // Forward to the end, then past it: the position stays "after the end".
    struct Step {
        int32_t position;
        int32_t code;   // 0: nothing loaded
    } forward[] = {{1, 2}, {2, 3}, {3, 0}, {3, 0}};
    for (const Step& s : forward) {
        EXPECT_TRUE(t->NextRecord(0));
        EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), s.position);
        if (s.code != 0)
            EXPECT_EQ(Code(t), s.code);
        else
            EXPECT_FALSE(t->IsCurrentRecordLoaded());
    }
    EXPECT_TRUE(t->EndSelection());
    EXPECT_FALSE(t->BeforeSelection());

    EXPECT_TRUE(t->LastRecord(0));
    EXPECT_EQ(Code(t), 3);
    EXPECT_TRUE(t->FirstRecord(0));
    EXPECT_EQ(Code(t), 1);
    // Before the first record: unloaded, no position.
    EXPECT_TRUE(t->PreviousRecord(0));
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), -1);
    EXPECT_FALSE(t->IsCurrentRecordLoaded());

    // Explicit positions.
    EXPECT_FALSE(t->GotoSelectedRecord(-1, 0));
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), -1);
    EXPECT_FALSE(t->GotoSelectedRecord(3, 0));
    EXPECT_FALSE(t->GotoSelectedRecord(-2, 0));
    EXPECT_TRUE(t->GotoSelectedRecord(1, 0));
    EXPECT_EQ(Code(t), 2);
    EXPECT_EQ(t->GetRecordNumber(5), -1);
    EXPECT_EQ(t->GetSelectedRecordNumber(t->GetCurrentLoadedRecordNumber()), 1);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // The selection shrinks to its first records, or to the current one.
    int32_t stamp = t->GetSelectionStamp();
    t->ReduceCurrentSelection(2);
    EXPECT_EQ(t->CountSelectedRecords(), 2);
    EXPECT_NE(t->GetSelectionStamp(), stamp);
    EXPECT_TRUE(t->OneRecordSelect());
    EXPECT_EQ(t->CountSelectedRecords(), 1);
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 0);
    EXPECT_TRUE(t->NextRecordAfterEndSelection());
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 1);
}

TEST_F(ContextsTest, RecordReachedByNumberThatIsDeleted)
{
    int32_t gone = AddClient("gone", 1);
    ASSERT_TRUE(fA.Table(1)->DeleteRecord(gone));
    VDBTableContext_db8z_Table* t = fB.Table(1);

    VErrorContext::Current().Clear();
    EXPECT_FALSE(t->GotoRecord(gone, 0));
    EXPECT_FALSE(t->IsCurrentRecordLoaded());
    ASSERT_EQ(CountLanguageErrors(kDBErr_RecordNotLoadable), 1);
    VErrorBase* error = nullptr;
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i) {
        if (VErrorContext::Current().GetNth(i)->GetError() == LanguageErrorCode(kDBErr_RecordNotLoadable))
            error = VErrorContext::Current().GetNth(i);
    }
    ASSERT_NE(error, nullptr);
    int32_t table = 0, record = 0;
    ASSERT_TRUE(error->GetBag().GetLong(StPackedDictionaryKey("table"), table));
    ASSERT_TRUE(error->GetBag().GetLong(StPackedDictionaryKey("record"), record));
    EXPECT_EQ(table, 1);
    EXPECT_EQ(record, gone);

    // Silent: nothing at all on the stack.
    VErrorContext::Current().Clear();
    EXPECT_FALSE(t->GotoRecord(gone, kDBGoto_Silent));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // A new record instead, but the answer still says the load failed.
    EXPECT_FALSE(t->GotoRecord(gone, kDBGoto_NewIfNone | kDBGoto_Silent));
    EXPECT_TRUE(t->IsCurrentRecordNew());

    // Record number -1 is no record and no error.
    VErrorContext::Current().Clear();
    EXPECT_FALSE(t->GotoRecord(-1, 0));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_FALSE(t->IsRecordLoadable(gone));
    EXPECT_FALSE(t->IsRecordLoadable(-3));
}

TEST_F(ContextsTest, RecordStackRestoresPushedValues)
{
    int32_t n = AddClient("first", 1);
    VDBTableContext_db8z_Table* t = fA.Table(1);
    EXPECT_FALSE(t->PushRecord());   // nothing loaded
    EXPECT_FALSE(t->PullRecord());   // empty stack
    ASSERT_TRUE(t->GotoRecord(n, 0));
    ASSERT_TRUE(t->PushRecord());
    Cell changed = TextCell("changed");
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(1, &changed, 2), 0);
    ASSERT_TRUE(t->UnloadCurrentRecord(false));
    EXPECT_FALSE(t->IsCurrentRecordLoaded());

    uint16_t stamp = t->GetCurrentRecordStamp();
    ASSERT_TRUE(t->PullRecord());
    EXPECT_EQ(t->GetCurrentLoadedRecordNumber(), n);
    EXPECT_EQ(Name(t), "first");
    EXPECT_NE(t->GetCurrentRecordStamp(), stamp);
    EXPECT_FALSE(t->PullRecord());

    // The internal stack gives back record, position and stamp exactly.
    t->AllRecords(0);
    int32_t position = t->GetCurrentSelectedRecordNumber();
    stamp = t->GetCurrentRecordStamp();
    VDBRecord* before = t->GetCurrentRecord();
    ASSERT_TRUE(t->PushCurrentRecordInternally());
    EXPECT_FALSE(t->IsCurrentRecordLoaded());
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), position);
    ASSERT_TRUE(t->GotoRecord(n, kDBGoto_ReadOnly));
    ASSERT_TRUE(t->PullCurrentRecordInternally());
    EXPECT_EQ(t->GetCurrentRecord(), before);
    EXPECT_EQ(t->GetCurrentRecordStamp(), stamp);
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), position);

    // Swap exchanges the current state with the top entry; pop drops it.
    ASSERT_TRUE(t->PushCurrentRecordInternally());
    ASSERT_TRUE(t->SwapCurrentRecordInternally());
    EXPECT_EQ(t->GetCurrentRecord(), before);
    ASSERT_TRUE(t->PopCurrentRecordInternally());
    EXPECT_EQ(t->GetCurrentRecord(), before);
}

TEST_F(ContextsTest, ModifiedFieldsAndStamps)
{
    int32_t n = AddClient("x", 1);
    VDBTableContext_db8z_Table* t = fA.Table(1);
    ASSERT_TRUE(t->GotoRecord(n, 0));
    VDBRecord* r = t->GetCurrentRecord();
    EXPECT_FALSE(t->IsCurrentRecordModified(false));
    uint32_t field1 = t->GetCurrentRecordFieldStamp(1);
    uint32_t field2 = t->GetCurrentRecordFieldStamp(2);

    Cell text = TextCell("y");
    ASSERT_EQ(r->SetFieldValue(1, &text, 2), 0);
    EXPECT_TRUE(r->IsFieldModifiedInCycle(1));
    EXPECT_FALSE(r->IsFieldModifiedInCycle(2));
    EXPECT_TRUE(r->IsFieldModified(1));
    EXPECT_TRUE(t->IsCurrentRecordModified(false));
    EXPECT_NE(t->GetCurrentRecordFieldStamp(1), field1);
    EXPECT_EQ(t->GetCurrentRecordFieldStamp(2), field2);
    r->TouchField(2);
    EXPECT_NE(t->GetCurrentRecordFieldStamp(2), field2);

    // Fields outside the table are refused and mark nothing.
    for (int16_t bad : {int16_t(0), int16_t(6), int16_t(-1)}) {
        Cell c = LongCell(1);
        EXPECT_EQ(r->SetFieldValue(bad, &c, 2), kDBRec_NoSuchField) << bad;
        EXPECT_FALSE(r->IsFieldModifiedInCycle(bad));
    }
    r->ClearAllFieldsModifiedInCycle();
    EXPECT_FALSE(r->IsFieldModifiedInCycle(1));

    // Installing the record that is already current keeps record and stamp
    // but takes the new position.
    uint16_t stamp = t->GetCurrentRecordStamp();
    t->_SetCurrentRecord(7, t->GetCurrentDB8ZRecord());
    EXPECT_EQ(t->GetCurrentRecord(), r);
    EXPECT_EQ(t->GetCurrentRecordStamp(), stamp);
    EXPECT_EQ(t->GetPosition(), 7);

    ASSERT_TRUE(t->SaveCurrentRecord(0));
    EXPECT_FALSE(t->IsCurrentRecordModified(false));
    // Saving an unmodified record: true, no error.
    VErrorContext::Current().Clear();
    EXPECT_TRUE(t->SaveCurrentRecord(0));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // Replacing the record changes every field stamp.
    uint32_t before = t->GetCurrentRecordFieldStamp(2);
    ASSERT_TRUE(t->GotoRecord(n, kDBGoto_ReadOnly));
    EXPECT_NE(t->GetCurrentRecordFieldStamp(2), before);

    // A modified read-only record does not count as modified.
    Cell other = TextCell("z");
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(1, &other, 2), 0);
    EXPECT_TRUE(t->IsCurrentRecordReadOnly());
    EXPECT_FALSE(t->IsCurrentRecordModified(false));
}

// Going from record to record: the current record shows the new record as
// a wrapper made for it would (nothing modified in cycle, no touches, the
// new flag of the new record), and a current record somebody else holds
// keeps showing the record it had.
TEST_F(ContextsTest, NextRecordShowsAsAFreshRecord)
{
    int32_t a = AddClient("a", 1);
    int32_t b = AddClient("b", 2);
    VDBTableContext_db8z_Table* t = fA.Table(1);
    ASSERT_TRUE(t->GotoRecord(a, kDBGoto_ReadOnly));
    VDBRecord* r = t->GetCurrentRecord();
    r->SetFieldModifiedInCycle(1, true);
    r->TouchField(2);
    r->SetIsOrWasNewRecord();
    uint16_t stamp = t->GetCurrentRecordStamp();
    ASSERT_TRUE(t->GotoRecord(b, kDBGoto_ReadOnly));
    VDBRecord* now = t->GetCurrentRecord();
    EXPECT_NE(t->GetCurrentRecordStamp(), stamp);
    EXPECT_EQ(now->GetRecordNumber(), b);
    EXPECT_EQ(now->GetOwnerTableContext(), t);
    EXPECT_EQ(Name(t), "b");
    EXPECT_EQ(Code(t), 2);
    EXPECT_FALSE(now->IsFieldModifiedInCycle(1));
    EXPECT_EQ(now->GetFieldModificationStamp(2), 0u);
    EXPECT_FALSE(now->IsOrWasNewRecord());
    EXPECT_FALSE(now->IsAnyFieldModified());

    // Held elsewhere, the record stays what it was.
    VRefPtr<VDBRecord> held(now);
    ASSERT_TRUE(t->GotoRecord(a, kDBGoto_ReadOnly));
    EXPECT_NE(t->GetCurrentRecord(), held.Get());
    EXPECT_EQ(held->GetRecordNumber(), b);
    EXPECT_EQ(Name(t), "a");
    VString heldName;
    EXPECT_EQ(held->GetFieldString(1, false, heldName), 0);
    EXPECT_EQ(heldName.ToStdString(), "b");

    // A new record after a loaded one is new, and a loaded one after it is not.
    ASSERT_TRUE(t->CreateRecord(0));
    EXPECT_TRUE(t->GetCurrentRecord()->IsNewRecord());
    EXPECT_TRUE(t->GetCurrentRecord()->IsOrWasNewRecord());
    ASSERT_TRUE(t->UnloadCurrentRecord(false));
    ASSERT_TRUE(t->GotoRecord(b, kDBGoto_ReadOnly));
    EXPECT_FALSE(t->GetCurrentRecord()->IsNewRecord());
    EXPECT_FALSE(t->GetCurrentRecord()->IsOrWasNewRecord());
    EXPECT_EQ(Name(t), "b");
}

TEST_F(ContextsTest, SaveErrorsBecomeOneLanguageError)
{
    AddClient("one", 5);
    VDBTableContext_db8z_Table* t = fA.Table(1);
    ASSERT_TRUE(t->CreateRecord(0));
    Cell code = LongCell(5);
    ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(2, &code, 2), 0);
    VErrorContext::Current().Clear();
    EXPECT_FALSE(t->SaveCurrentRecord(0));
    EXPECT_EQ(CountLanguageErrors(kDBErr_DuplicatedKey), 1);
    EXPECT_TRUE(VErrorContext::Current().Contains(MakeDB8ZError(DB8Z_ERR_DUPLICATED_KEY)));
    EXPECT_TRUE(t->IsCurrentRecordNew());
    EXPECT_EQ(t->CountRecords(), 1);
}

TEST_F(ContextsTest, LockedRecordLoadsReadOnlyInAnotherProcess)
{
    int32_t n = AddClient("shared", 1);
    int32_t free = AddClient("free", 2);
    VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(fA.fBase->GetDB8ZBaseContext(), fDatabase.Get(), 7,
                                                        VString("Importer"), true);
    // A context that has its identification keeps it unless asked.
    VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(fA.fBase->GetDB8ZBaseContext(), fDatabase.Get(), 8,
                                                        VString("Other"), true);
    VDBTableContext_db8z_Table* a = fA.Table(1);
    VDBTableContext_db8z_Table* b = fB.Table(1);
    ASSERT_TRUE(a->GotoRecord(n, 0));
    EXPECT_FALSE(a->IsCurrentRecordReadOnly());

    ASSERT_TRUE(b->GotoRecord(n, 0));
    EXPECT_TRUE(b->IsCurrentRecordReadOnly());
    int32_t task = 0, user = -1;
    VString userName, hostName, taskName, alias;
    EXPECT_NE(b->WhoLockedCurrentRecord(&task, &user, userName, hostName, taskName, alias), 0);
    EXPECT_EQ(task, 7);
    EXPECT_EQ(taskName.ToStdString(), "Importer");
    EXPECT_EQ(a->WhoLockedCurrentRecord(&task, nullptr, userName, hostName, taskName, alias), 0);

    // The read-only copy takes the write but does not store it.
    Cell text = TextCell("overwritten");
    ASSERT_EQ(b->GetCurrentRecord()->SetFieldValue(1, &text, 2), 0);
    EXPECT_TRUE(b->SaveCurrentRecord(0));
    ASSERT_TRUE(b->GotoRecord(n, kDBGoto_ReadOnly));
    EXPECT_EQ(Name(b), "shared");

    // Deleting the selection leaves the locked record in "LockedSet".
    b->AllRecords(0);
    ASSERT_EQ(b->CountSelectedRecords(), 2);
    EXPECT_TRUE(b->DeleteSelectedRecords(nullptr));
    EXPECT_EQ(b->CountSelectedRecords(), 0);
    ASSERT_NE(b->GetLockedSet(), nullptr);
    EXPECT_EQ(b->GetLockedSet()->CountRecords(), 1);
    EXPECT_TRUE(b->GetLockedSet()->IsOn(n));
    EXPECT_FALSE(b->IsRecordLoadable(free));
    EXPECT_EQ(b->CountRecords(), 1);
    EXPECT_FALSE(VErrorContext::Current().Contains(MakeDB8ZError(DB8Z_ERR_SOME_RECORDS_LOCKED)));

    // Once the holder lets it go, the other process gets the lock.
    ASSERT_TRUE(a->UnloadCurrentRecord(false));
    ASSERT_TRUE(b->GotoRecord(n, 0));
    EXPECT_FALSE(b->IsCurrentRecordReadOnly());
    // A locked record already loaded stays; with 0x04 it is reloaded
    // read-only.
    uint16_t stamp = b->GetCurrentRecordStamp();
    ASSERT_TRUE(b->GotoRecord(n, 0));
    EXPECT_EQ(b->GetCurrentRecordStamp(), stamp);
    ASSERT_TRUE(b->GotoRecord(n, kDBGoto_ReadOnly));
    EXPECT_NE(b->GetCurrentRecordStamp(), stamp);
    EXPECT_TRUE(b->IsCurrentRecordReadOnly());
}

TEST_F(ContextsTest, ReadOnlyTableRefusesChanges)
{
    int32_t n = AddClient("keep", 1);
    AddClient("keep too", 2);
    VDBTableContext_db8z_Table* t = fB.Table(1);
    t->SetReadOnly(true);
    EXPECT_TRUE(t->IsReadOnly());
    ASSERT_TRUE(t->GotoRecord(n, 0));
    EXPECT_TRUE(t->IsCurrentRecordReadOnly());
    EXPECT_FALSE(t->DeleteRecord(n));
    t->AllRecords(0);
    EXPECT_FALSE(t->DeleteSelectedRecord(0, 1));
    EXPECT_FALSE(t->Truncate());
    EXPECT_EQ(t->CountSelectedRecords(), 0);   // cleared in every case

    t->AllRecords(0);
    EXPECT_TRUE(t->DeleteSelectedRecords(nullptr));
    EXPECT_EQ(t->CountSelectedRecords(), 0);
    ASSERT_NE(t->GetLockedSet(), nullptr);
    EXPECT_EQ(t->GetLockedSet()->CountRecords(), 2);
    EXPECT_EQ(t->CountRecords(), 2);

    // The read-only states: 1 writable, 0 read-only, streamed once per change.
    std::vector<uint8_t> states;
    ASSERT_EQ(fB.fBase->FillTableReadOnlyStates(states), VE_OK);
    EXPECT_EQ(states, std::vector<uint8_t>{0});
    ASSERT_EQ(fA.fBase->FillTableReadOnlyStates(states), VE_OK);
    EXPECT_EQ(states, std::vector<uint8_t>{1});
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    EXPECT_TRUE(fB.fBase->StreamTableReadOnlyStatesIfNecessary(&stream));
    EXPECT_FALSE(fB.fBase->StreamTableReadOnlyStatesIfNecessary(&stream));
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    // int32 1, bitmap byte 0x01, then int32 0.
    ASSERT_EQ(stream.GetDataSize(), 9u);
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    int32_t first = 0;
    std::memcpy(&first, bytes, 4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(bytes[4], 0x01);

    t->SetReadOnly(false);
    EXPECT_TRUE(t->DeleteRecord(n));
}

TEST_F(ContextsTest, DeletingAndTruncating)
{
    for (int i = 1; i <= 4; ++i)
        AddClient(("d" + std::to_string(i)).c_str(), i);
    VDBTableContext_db8z_Table* t = fA.Table(1);
    t->AllRecords(0);
    ASSERT_EQ(t->CountSelectedRecords(), 4);

    // Mode 1 takes the record out of the selection and unloads it.
    int32_t first = t->GetCurrentLoadedRecordNumber();
    ASSERT_TRUE(t->DeleteSelectedRecord(0, 1));
    EXPECT_EQ(t->CountSelectedRecords(), 3);
    EXPECT_FALSE(t->IsCurrentRecordLoaded());
    EXPECT_FALSE(t->IsRecordLoadable(first));

    // The current record, at its position.
    ASSERT_TRUE(t->GotoSelectedRecord(0, 0));
    ASSERT_TRUE(t->DeleteCurrentRecord(1));
    EXPECT_EQ(t->CountSelectedRecords(), 2);
    EXPECT_EQ(t->CountRecords(), 2);

    // Nothing loaded and no position: nothing to delete.
    ASSERT_TRUE(t->UnloadCurrentRecord(false));
    EXPECT_TRUE(t->DeleteCurrentRecord(0));
    EXPECT_EQ(t->CountRecords(), 2);

    // Mode 2 with a record outside the current position empties the selection.
    ASSERT_TRUE(t->CreateRecord(0));
    ASSERT_TRUE(t->SaveCurrentRecord(0));
    ASSERT_TRUE(t->DeleteCurrentRecord(2));
    EXPECT_EQ(t->CountSelectedRecords(), 0);
    EXPECT_EQ(t->CountRecords(), 2);

    // No truncation inside a transaction.
    t->AllRecords(0);
    ASSERT_TRUE(fA.fBase->StartTransaction());
    EXPECT_EQ(fA.fBase->GetTransactionLevel(), 1);
    EXPECT_FALSE(t->Truncate());
    EXPECT_EQ(t->CountSelectedRecords(), 0);
    EXPECT_EQ(t->CountRecords(), 2);
    ASSERT_TRUE(fA.fBase->CommitTransaction());
    EXPECT_FALSE(fA.fBase->InTransaction());
    EXPECT_TRUE(t->Truncate());
    EXPECT_EQ(t->CountRecords(), 0);
}

TEST_F(ContextsTest, TransactionRollBackDropsRecords)
{
    VDBTableContext_db8z_Table* t = fA.Table(1);
    ASSERT_TRUE(fA.fBase->StartTransaction());
    ASSERT_TRUE(t->CreateRecord(0));
    ASSERT_TRUE(t->SaveCurrentRecord(0));
    ASSERT_TRUE(t->UnloadCurrentRecord(false));
    EXPECT_TRUE(fA.fBase->CurrentTransActive());
    ASSERT_TRUE(fA.fBase->RollBackTransaction());
    EXPECT_EQ(t->CountRecords(), 0);
    VErrorContext::Current().Clear();
    // With no transaction open the engine's answer is the answer.
    EXPECT_FALSE(fA.fBase->CommitTransaction());
}

TEST_F(ContextsTest, SpareNewRecordKeepsItsSequenceNumber)
{
    VDBTableContext_db8z_Table* t = fA.Table(1);
    int32_t s1 = t->GetSequenceNumber();
    int32_t s2 = t->GetSequenceNumber();
    EXPECT_GE(s1, 0);
    EXPECT_EQ(s1, s2);
    ASSERT_TRUE(t->CreateRecord(0));
    EXPECT_EQ(t->GetSequenceNumber(), s1);
    ASSERT_TRUE(t->AddNewRecordToSelection());
    EXPECT_EQ(t->CountSelectedRecords(), 1);
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 0);
}

TEST_F(ContextsTest, FieldAccessOfRecordsAndTheNullRecord)
{
    VDBTableContext_db8z_Table* t = fA.Table(1);
    VDBRecord* null = t->GetCurrentRecord();
    Cell c;
    ASSERT_EQ(null->GetFieldValue(2, false, &c), 0);
    EXPECT_EQ(c.fKind, CV_Long);
    ASSERT_EQ(null->GetFieldValue(1, false, &c), 0);
    EXPECT_EQ(c.fKind, CV_StrUnicode);
    effcv(&c);
    EXPECT_EQ(null->GetFieldValue(9, false, &c), kDBRec_NoSuchField);
    EXPECT_EQ(c.fKind, CV_Undefined);
    EXPECT_EQ(null->SetFieldBlobData(3, "ab", 2), kDBRec_NullRecord);
    EXPECT_EQ(null->SetFieldIndexedValue(1, 1, c, true), kDBRec_NullRecord);
    int32_t size = 7;
    EXPECT_EQ(null->GetFieldBlobSize(3, &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(null->GetFieldBlobSize(2, &size), kDBRec_BadKind);
    VDBRecord* clone = null->Clone();
    EXPECT_EQ(clone, null);
    clone->Release();

    ASSERT_TRUE(t->CreateRecord(0));
    VDBRecord* r = t->GetCurrentRecord();
    ASSERT_EQ(r->SetFieldBlobData(3, "\x01\x02", 2), 0);
    ASSERT_EQ(r->SetFieldBlobSize(3, 5, true, 0xAA), 0);
    ASSERT_EQ(r->GetFieldBlobSize(3, &size), 0);
    EXPECT_EQ(size, 5);
    // Bytes 1-2 kept, 3-5 filled; index 0 and 6 are out of range.
    int32_t expected[] = {1, 2, 0xAA, 0xAA, 0xAA};
    for (int32_t i = 1; i <= 5; ++i) {
        ASSERT_EQ(r->GetFieldIndexedValue(3, i, &c, false), 0) << i;
        EXPECT_EQ(cv2long(&c), expected[i - 1]) << i;
    }
    for (int32_t bad : {0, 6}) {
        EXPECT_EQ(r->GetFieldIndexedValue(3, bad, &c, false), kDBRec_OutOfRange);
        EXPECT_EQ(c.fKind, CV_Long);
        EXPECT_EQ(cv2long(&c), 0);
    }
    // Shrinking never fills; growing without fill adds zeros.
    ASSERT_EQ(r->SetFieldBlobSize(3, 1, true, 0xBB), 0);
    ASSERT_EQ(r->SetFieldBlobSize(3, 2, false, 0xBB), 0);
    ASSERT_EQ(r->GetFieldIndexedValue(3, 2, &c, false), 0);
    EXPECT_NE(cv2long(&c), 0xBB);
    EXPECT_EQ(r->GetFieldBlobSize(1, &size), kDBRec_BadKind);

    // One character of a text; an empty replacement changes nothing.
    Cell name = TextCell("abc");
    ASSERT_EQ(r->SetFieldValue(1, &name, 2), 0);
    Cell x = TextCell("X");
    ASSERT_EQ(r->SetFieldIndexedValue(1, 2, x, true), 0);
    Cell empty = TextCell("");
    EXPECT_EQ(r->SetFieldIndexedValue(1, 1, empty, true), kDBRec_OutOfRange);
    EXPECT_EQ(r->SetFieldIndexedValue(1, 4, x, true), kDBRec_OutOfRange);
    effcv(&x);
    effcv(&empty);
    VString text;
    ASSERT_EQ(r->GetFieldString(1, false, text), 0);
    EXPECT_EQ(text.ToStdString(), "aXc");
    int32_t length = 0;
    ASSERT_EQ(r->GetFieldStringLength(1, &length, true), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(r->GetFieldString(2, false, text), kDBRec_BadKind);

    // Missing values of mandatory fields: an empty date is missing, a false
    // boolean is a value.
    EXPECT_TRUE(r->IsValueMissingForMandatoryField(4));
    Cell date;
    BuildEmptyCV(CV_Date, 0, &date);
    ASSERT_EQ(r->SetFieldValue(4, &date, 0), 0);
    EXPECT_TRUE(r->IsValueMissingForMandatoryField(4));
    Cell flag;
    BuildEmptyCV(CV_Bool, 0, &flag);
    ASSERT_EQ(r->SetFieldValue(5, &flag, 0), 0);
    EXPECT_FALSE(r->IsValueMissingForMandatoryField(5));
    Cell zero = LongCell(0);
    ASSERT_EQ(r->SetFieldValue(2, &zero, 0), 0);
    EXPECT_TRUE(r->IsValueMissingForMandatoryField(2));
    EXPECT_FALSE(r->IsValueMissingForMandatoryField(9));
}

// A trigger runner that records its calls and runs a step of its own.
class FakeTriggers : public IDBTriggerServices {
public:
    bool IsTriggerDefined(VDB8ZTableProxy*, uint8_t inAction) override { return inAction != kDBTrigger_Load; }
    bool AreAllTriggersEnabled() override { return fEnabled; }
    int32_t ExecuteTrigger(VDBLanguageContext*, VDB8ZTableProxy*, uint8_t inAction, int32_t,
                           champvar_template<256>* ioResult) override
    {
        ++fRuns;
        fDepths.push_back(fBase->GetTriggerDepth());
        if (fStep)
            fStep(inAction);
        *ioResult = LongCell(fResult);
        return fError;
    }

    VDBBaseContext* fBase = nullptr;
    bool fEnabled = true;
    int fRuns = 0;
    int32_t fResult = 0;
    int32_t fError = 0;
    std::vector<int32_t> fDepths;
    std::function<void(uint8_t)> fStep;
};

TEST_F(ContextsTest, TriggersRunWithTheRecordMadeCurrent)
{
    int32_t n = AddClient("t", 1);
    VDBTableContext_db8z_Table* t = fA.Table(1);
    FakeTriggers triggers;
    triggers.fBase = fA.fBase.Get();
    fA.fBase->SetTriggerServices(&triggers);
    ASSERT_TRUE(t->GotoRecord(n, 0));
    VRefPtr<VDBRecord> record(t->GetCurrentRecord());
    ASSERT_TRUE(t->UnloadCurrentRecord(false));

    // Inside the trigger: the record is current, the stack names it.
    int16_t table = 0;
    uint8_t action = 0;
    int32_t number = 0;
    triggers.fStep = [&](uint8_t) {
        EXPECT_EQ(t->GetCurrentRecord(), record.Get());
        EXPECT_TRUE(fA.fBase->GetNthTriggerAttributes(1, &table, &action, &number));
        EXPECT_EQ(fA.fBase->GetCurrentTriggerAction(), kDBTrigger_SaveExisting);
    };
    triggers.fResult = 3;
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_SaveExisting), 3);
    EXPECT_EQ(table, 1);
    EXPECT_EQ(action, kDBTrigger_SaveExisting);
    EXPECT_EQ(number, n);
    EXPECT_FALSE(t->IsCurrentRecordLoaded());   // given back afterwards
    EXPECT_EQ(fA.fBase->GetCurrentTriggerAction(), 0);
    EXPECT_FALSE(fA.fBase->GetNthTriggerAttributes(1, &table, &action, &number));

    // Nested: the outer trigger appears first.
    triggers.fResult = 0;
    triggers.fStep = [&](uint8_t inAction) {
        if (inAction == kDBTrigger_SaveNew)
            (void)fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_Delete);
        else
            EXPECT_TRUE(fA.fBase->GetNthTriggerAttributes(2, nullptr, &action, nullptr));
    };
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_SaveNew), 0);
    EXPECT_EQ(triggers.fDepths.back(), 2);
    EXPECT_EQ(action, kDBTrigger_Delete);
    EXPECT_FALSE(fA.fBase->GetNthTriggerAttributes(0, &table, &action, &number));

    // A trigger that replaces the current record: -9938 and still 0.
    VErrorContext::Current().Clear();
    triggers.fStep = [&](uint8_t) { (void)t->GotoRecord(n, kDBGoto_ReadOnly); };
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_SaveExisting), 0);
    EXPECT_EQ(CountLanguageErrors(-9938), 1);

    // The trigger's error is the answer.
    triggers.fStep = nullptr;
    triggers.fError = -10;
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_SaveExisting), -10);

    // Nothing runs when triggers are off, for the table or for all.
    int runs = triggers.fRuns;
    t->GetTableProxy()->SetTriggersEnabled(false);
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_SaveExisting), 0);
    t->GetTableProxy()->SetTriggersEnabled(true);
    triggers.fEnabled = false;
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_SaveExisting), 0);
    triggers.fEnabled = true;
    EXPECT_EQ(fA.fBase->CallTrigger(nullptr, record.Get(), kDBTrigger_Load), 0);
    EXPECT_EQ(triggers.fRuns, runs);
    fA.fBase->SetTriggerServices(nullptr);
}

TEST_F(ContextsTest, ForgettingAtMostOncePerSecond)
{
    VDBBaseContext_db8z* base = fA.fBase.Get();
    base->_DidThingsToForgetAt(1000);
    base->_DidThingsToForgetAt(1010);
    base->_ExecutePeriodicActionsAt(1030);
    EXPECT_EQ(base->GetForgetFlushCount(), 0);
    base->_ExecutePeriodicActionsAt(1070);   // 60 ticks: not yet
    EXPECT_EQ(base->GetForgetFlushCount(), 0);
    base->_ExecutePeriodicActionsAt(1071);
    EXPECT_EQ(base->GetForgetFlushCount(), 1);
    base->_ExecutePeriodicActionsAt(2000);
    EXPECT_EQ(base->GetForgetFlushCount(), 1);
    // A record change makes it pending again.
    ASSERT_TRUE(fA.Table(1)->CreateRecord(0));
    EXPECT_TRUE(base->IsForgetPending());
}

TEST_F(ContextsTest, DatabaseContextRegistryAndExclusions)
{
    VDBBaseContext_db8z* base = fA.fBase.Get();
    EXPECT_EQ(base->GetTableContext(int16_t(1), false), nullptr);
    base->SetAllTablesReadOnly(false);
    EXPECT_EQ(base->GetTableContext(int16_t(1), false), nullptr);
    EXPECT_EQ(base->GetTableContext(int16_t(2), true), nullptr);   // no such table
    VDBTableContext_db8z_Table* t = fA.Table(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(base->GetTableContext(int16_t(1), false), t);
    EXPECT_EQ(base->GetHighestTableNumber(), 1);
    EXPECT_EQ(t->GetBaseContext(), base);

    // Nested exclusions from automatic relation loading.
    EXPECT_FALSE(t->IsExcludedFromAutoLinkActivation());
    t->IncludeInAutoLinkActivation();
    EXPECT_FALSE(t->IsExcludedFromAutoLinkActivation());
    t->ExcludeFromAutoLinkActivation();
    t->ExcludeFromAutoLinkActivation();
    t->IncludeInAutoLinkActivation();
    EXPECT_TRUE(t->IsExcludedFromAutoLinkActivation());
    std::vector<uint8_t> states;
    ASSERT_EQ(base->FillTableReadOnlyStates(states), VE_OK);
    EXPECT_EQ(states, std::vector<uint8_t>{255});
    t->IncludeInAutoLinkActivation();
    EXPECT_FALSE(t->IsExcludedFromAutoLinkActivation());

    // Related records loaded in one go: the selection and the record become
    // current; a locked current record beats its read-only copy.
    int32_t n = AddClient("cached", 1);
    ASSERT_TRUE(t->GotoRecord(n, 0));
    VDBRecord* locked = t->GetCurrentRecord();
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> copy(t->GetDB8ZTable()->LoadRecord(n, DB8Z_ReadOnly, base->GetDB8ZBaseContext(), err),
                              false);
    VRefPtr<CDB8ZSelection> all(t->GetDB8ZTable()->AllRecords(base->GetDB8ZBaseContext(), err), false);
    std::vector<VDBBaseContext_db8z::CachedRelatedRecord> cached{{1, copy.Get(), all.Get()}};
    ASSERT_EQ(base->InstallCachedRecords(cached), VE_OK);
    EXPECT_EQ(t->GetDB8ZSelection(), all.Get());
    EXPECT_EQ(t->GetCurrentRecord(), locked);
    EXPECT_EQ(t->GetPosition(), 1);

    // A database without data file gives the context without data.
    VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
    VError e2 = VE_OK;
    VRefPtr<CDB8ZBase> bare(
        CDB8ZManager::Get()->CreateBase(VString((fDir + "/bare.8zb").c_str()), nullptr, e2), false);
    ASSERT_TRUE(bare);
    VRefPtr<CDB8ZTable> table(bare->CreateTable(VString("T"), {Def("F", DB8Z_Long)}, e2), false);
    enginetest::EngineDatabase db;
    ASSERT_TRUE(db.Open(bare.Get()));
    VRefPtr<VDBBaseContext_db8z> noData(new VDBBaseContext_db8z(db.Get(), engine.Get()), false);
    VDBTableContext* voidContext = noData->GetTableContext(db_GetTableProxy(db.Get(), 1), true);
    ASSERT_NE(dynamic_cast<VDBTableContext_void*>(voidContext), nullptr);
    EXPECT_TRUE(voidContext->GotoRecord(-1, 0));
    EXPECT_FALSE(voidContext->GotoRecord(1, 0));
    EXPECT_TRUE(voidContext->GotoSelectedRecord(-1, 0));
    EXPECT_FALSE(voidContext->GotoSelectedRecord(0, 0));
    EXPECT_FALSE(voidContext->IsReadOnly());
    EXPECT_EQ(voidContext->GetCurrentSelectedRecordNumber(), -1);
    noData = nullptr;
    db.Reset();
    bare->Close();
}

TEST_F(ContextsTest, LanguageContextReachesItsTableContexts)
{
    VDBLanguageContext language;
    EXPECT_EQ(db_GetTableContext(&language, 1, true), nullptr);
    db_AttachBaseContext(&language, fA.fBase.Get());
    EXPECT_EQ(db_GetBaseContext(&language), fA.fBase.Get());
    VDBTableContext* t = db_GetTableContext(&language, 1, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, fA.Table(1));
    EXPECT_EQ(t->GetLanguageContext(), &language);
    EXPECT_EQ(db_GetTableContext(&language, 3, true), nullptr);

    // Another process's language context sees its own contexts.
    VDBLanguageContext other;
    db_AttachBaseContext(&other, fB.fBase.Get());
    EXPECT_EQ(db_GetTableContext(&other, 1, true), fB.Table(1));

    db_AttachBaseContext(&language, nullptr);
    db_AttachBaseContext(&other, nullptr);
    EXPECT_EQ(db_GetBaseContext(&language), nullptr);
    EXPECT_EQ(t->GetLanguageContext(), nullptr);
}

}  // namespace
}  // namespace ovak
