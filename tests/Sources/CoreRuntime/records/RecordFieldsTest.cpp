// The current record's fields as methods see them on a real engine base
// (modified in the cycle, old value, null), the locks of a table and the
// holder of a locked record, a record that stays locked for another
// process while its holder makes it current again, a formula
// applied to the selection, the input and output forms of a table, and the
// data-entry and display commands, which read as cancelled headless.
#include <gtest/gtest.h>

#include <string>

#include "../support/DataFixture.h"
#include "database/DB8ZBagKeys.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "security/VSecurityManager.h"

namespace datatest {
namespace {

class RecordFieldsTest : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        AddClient("Cid", 3, 30);
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    std::string Text(const char* inName) { return fHarness->Text(inName); }
    bool Bool(const char* inName) { return fHarness->Bool(inName); }
};

TEST_F(RecordFieldsTest, OldValueAndModifiedFollowTheRecordUntilSaved)
{
    ASSERT_EQ(Run("Select all records([Clients])\nGo to first record([Clients])\n"
                  "vOld0:=Old value([Clients]Name)\nvMod0:=Is field modified([Clients]Name)\n"
                  "[Clients]Name:=\"Zed\"\n[Clients]Name:=\"Zoe\"\n"
                  "vOld1:=Old value([Clients]Name)\nvNow:=[Clients]Name\n"
                  "vMod1:=Is field modified([Clients]Name)\nvModOther:=Is field modified([Clients]Amount)\n"
                  "vOldAmount:=Old value([Clients]Amount)\n"
                  "Save current record([Clients])\nvOld2:=Old value([Clients]Name)\n"),
              0);
    EXPECT_EQ(Text("vOld0"), "Ann");
    EXPECT_FALSE(Bool("vMod0"));
    // Two writes: the old value is still the stored one, not the first write.
    EXPECT_EQ(Text("vOld1"), "Ann");
    EXPECT_EQ(Text("vNow"), "Zoe");
    EXPECT_TRUE(Bool("vMod1"));
    EXPECT_FALSE(Bool("vModOther"));
    EXPECT_EQ(Real("vOldAmount"), 10);
    // Once saved, the stored value is the new one.
    EXPECT_EQ(Text("vOld2"), "Zoe");

    // A new record's old values are empty; a table is not a field: error 2.
    ASSERT_EQ(Run("Create new record([Clients])\n[Clients]Name:=\"New\"\nvOldNew:=Old value([Clients]Name)\n"), 0);
    EXPECT_EQ(Text("vOldNew"), "");
}

TEST_F(RecordFieldsTest, NullFieldsAreSetSavedAndReadBack)
{
    ASSERT_EQ(Run("Select all records([Clients])\nGo to first record([Clients])\n"
                  "vNull0:=Is field null([Clients]Amount)\nOK:=0\n"
                  "Set field to null([Clients]Amount)\nvOK:=OK\nvNull1:=Is field null([Clients]Amount)\n"
                  "vOld:=Old value([Clients]Amount)\n"
                  "Save current record([Clients])\nUnload current record([Clients])\n"
                  "Go to first record([Clients])\nvNull2:=Is field null([Clients]Amount)\n"
                  "vNameNull:=Is field null([Clients]Name)\n"),
              0);
    EXPECT_FALSE(Bool("vNull0"));
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_TRUE(Bool("vNull1"));
    EXPECT_EQ(Real("vOld"), 10);
    EXPECT_TRUE(Bool("vNull2"));   // stored as null
    EXPECT_FALSE(Bool("vNameNull"));

    // No record loaded: nothing is null, and setting one fails with OK 0.
    ASSERT_EQ(Run("Unload current record([Clients])\nvNull:=Is field null([Clients]Amount)\n"
                  "OK:=1\nSet field to null([Clients]Amount)\nvOK:=OK\n"),
              0);
    EXPECT_FALSE(Bool("vNull"));
    EXPECT_EQ(Real("vOK"), 0);
    // A new record starts with null fields.
    ASSERT_EQ(Run("Create new record([Clients])\nvNew:=Is field null([Clients]Amount)\n"), 0);
    EXPECT_TRUE(Bool("vNew"));
}

TEST_F(RecordFieldsTest, LocksOfATableNameTheirHolders)
{
    // Another process holds Bob's record.
    ovak::VRefPtr<ovak::CDB8ZContext> engine(ovak::CDB8ZManager::Get()->NewContext(), false);
    ovak::VRefPtr<VDBBaseContext_db8z> other(new VDBBaseContext_db8z(fDatabase.Get(), engine.Get()), false);
    VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(other->GetDB8ZBaseContext(), fDatabase.Get(), 7,
                                                        ovak::VString("Loader"), false);
    VDBTableContext* theirs = other->GetTableContext(kClients, true);
    ASSERT_NE(theirs, nullptr);
    theirs->AllRecords(0);
    ASSERT_TRUE(theirs->GotoSelectedRecord(1, 0));
    ASSERT_FALSE(theirs->IsCurrentRecordReadOnly());
    const int32_t bob = theirs->GetCurrentLoadedRecordNumber();

    ASSERT_EQ(Run("vLocks:=Json stringify(Get locks([Clients]))\n"
                  "vNone:=Json stringify(Get locks([Orders]))\n"),
              0);
    const std::string locks = Text("vLocks");
    EXPECT_NE(locks.find("\"recordNumber\":" + std::to_string(bob)), std::string::npos) << locks;
    EXPECT_NE(locks.find("\"task_id\":7"), std::string::npos) << locks;
    EXPECT_NE(locks.find("\"task_name\":\"Loader\""), std::string::npos) << locks;
    EXPECT_EQ(Text("vNone"), "{\"records\":[]}");

    // Released, the lock is gone; anything but a table: error 17.
    ASSERT_TRUE(theirs->UnloadCurrentRecord(false));
    ASSERT_EQ(Run("vLocks:=Json stringify(Get locks([Clients]))\n"), 0);
    EXPECT_EQ(Text("vLocks"), "{\"records\":[]}");
}

TEST_F(RecordFieldsTest, HolderOfALockedRecordIsNamed)
{
    // Another process of user 5, who has no alias, holds Bob's record.
    ovak::VRefPtr<ovak::VSecurityManager> users(new ovak::VSecurityManager(true), false);
    ASSERT_TRUE(users->_AddUser(5, ovak::VString("Dora"), ovak::VString(), 0));
    ovak::SetSecurityManager(users.Get());
    ovak::VRefPtr<ovak::CDB8ZContext> engine(ovak::CDB8ZManager::Get()->NewContext(), false);
    ovak::VRefPtr<VDBBaseContext_db8z> other(new VDBBaseContext_db8z(fDatabase.Get(), engine.Get()), false);
    VDBBaseContext_db8z::UpdateDB8ZBaseContextExtraData(other->GetDB8ZBaseContext(), fDatabase.Get(), 9,
                                                        ovak::VString("Editor"), false);
    other->GetDB8ZBaseContext()->GetExtraData().SetLong(DB8ZBagKeys::user8z_id, 5);
    VDBTableContext* theirs = other->GetTableContext(kClients, true);
    theirs->AllRecords(0);
    ASSERT_TRUE(theirs->GotoSelectedRecord(1, 0));

    ASSERT_EQ(Run("Select all records([Clients])\nSelect record by number([Clients];2)\n"
                  "vLocked:=Is record locked([Clients])\n"
                  "vTask:=0\nvAlias:=\"\"\nvUser:=\"\"\nvProcess:=\"\"\n"
                  "Locked record information([Clients];vTask;vAlias;vUser;vProcess)\n"),
              0);
    ovak::SetSecurityManager(nullptr);
    EXPECT_TRUE(Bool("vLocked"));
    EXPECT_EQ(Real("vTask"), 9);
    EXPECT_EQ(Text("vAlias"), "Dora");
    EXPECT_EQ(Text("vProcess"), "Editor");
}

// Two processes of one application, each with its language context: A
// loads Bob read-write and makes him current again and again (the same
// query twice, a save and a query that finds him, going off and back onto
// him, going to his number, a transaction that saves him); B, after each
// step, finds him locked (loaded read-only, its save changes nothing).
// Once A unloads him B holds him and saves him.
TEST_F(RecordFieldsTest, ARecordStaysLockedWhileItsHolderMakesItCurrentAgain)
{
    interp_test::Harness b;
    b.SetTables(fDatabase.Get());
    ovak::VRefPtr<ovak::CDB8ZContext> engine(ovak::CDB8ZManager::Get()->NewContext(), false);
    ovak::VRefPtr<VDBBaseContext_db8z> bProcess(new VDBBaseContext_db8z(fDatabase.Get(), engine.Get()), false);
    db_AttachBaseContext(&b.Context(), bProcess.Get());
    const std::string bTries = "Set read write([Clients])\nQuery records([Clients];[Clients]Name;=;\"Bob\")\n"
                               "vLocked:=Is record locked([Clients])\n"
                               "[Clients]Amount:=-1\nSave current record([Clients])\n"
                               "Unload current record([Clients])\n";
    auto lockedForB = [&](const std::string& inStep) {
        EXPECT_EQ(b.Run(bTries), 0) << inStep;
        return b.Bool("vLocked");
    };

    const std::string queryBob = "Query records([Clients];[Clients]Name;=;\"Bob\")\n";
    ASSERT_EQ(Run("Set read write([Clients])\n" + queryBob), 0);
    EXPECT_TRUE(lockedForB("the first query"));
    struct Step {
        const char* fName;
        std::string fText;
    };
    const Step steps[] = {
        {"the same query again", queryBob},
        {"and once more", queryBob},
        {"a save, then a query that finds it",
         "[Clients]Amount:=21\nSave current record([Clients])\nQuery records([Clients];[Clients]Amount;=;21)\n"},
        {"off the record and back onto it",
         "Select all records([Clients])\nSelect record by number([Clients];2)\nGo to next record([Clients])\n"
         "Go to previous record([Clients])\n"},
        {"its own number", "Go to record([Clients];Record number([Clients]))\n"},
        {"a transaction that saves it", "Start transaction\n" + queryBob +
                                            "[Clients]Amount:=22\nSave current record([Clients])\n" + queryBob +
                                            "Commit transaction\n"},
        {"a reload", "Reload current record([Clients])\n"},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(Run(step.fText + "vName:=[Clients]Name\nvMine:=Not(Is record locked([Clients]))\n"), 0) << step.fName;
        EXPECT_EQ(Text("vName"), "Bob") << step.fName;
        EXPECT_TRUE(Bool("vMine")) << step.fName;
        EXPECT_TRUE(lockedForB(step.fName)) << step.fName;
    }

    const std::string bReads = "Set read only([Clients])\n" + queryBob + "vAmount:=[Clients]Amount\n";
    ASSERT_EQ(b.Run(bReads), 0);
    EXPECT_EQ(b.Real("vAmount"), 22) << "none of B's saves went through";

    ASSERT_EQ(Run("[Clients]Amount:=23\nSave current record([Clients])\nvOK:=OK\nUnload current record([Clients])\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_FALSE(lockedForB("unloaded"));
    ASSERT_EQ(b.Run(bReads), 0);
    EXPECT_EQ(b.Real("vAmount"), -1) << "B's save once A let him go";
    db_AttachBaseContext(&b.Context(), nullptr);
}

TEST_F(RecordFieldsTest, FormulaAppliedToEveryRecordOfTheSelection)
{
    ASSERT_EQ(Run("Query by formula([Clients];[Clients]Code>=2)\nOK:=0\n"
                  "Apply to selection([Clients];[Clients]Amount:=[Clients]Amount*2)\nvOK:=OK\n"
                  "Select all records([Clients])\nvSum:=Sum([Clients]Amount)\n"),
              0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vSum"), 10 + 40 + 60);   // saved, only the two selected
    // No formula: OK 0, nothing changed; no table: error 5.
    ASSERT_EQ(Run("OK:=1\nApply to selection([Clients])\nvOK:=OK\nvSum:=Sum([Clients]Amount)\n"), 0);
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_EQ(Real("vSum"), 110);
    EXPECT_EQ(Run("Apply to selection\n"), 5);
}

// The form list of a table with two forms.
class TwoForms : public ovak::VFormList {
public:
    int32_t GetFormIDFromName(const ovak::VString& inName) const override
    {
        return inName == ovak::VString("Entry") ? 11 : inName == ovak::VString("List") ? 12 : 0;
    }
};

TEST_F(RecordFieldsTest, InputAndOutputFormsStayWithTheTableContext)
{
    ovak::VDB8ZTableProxy* proxy = ovak::GetCritHandle(fDatabase.Get(), kClients);
    proxy->_SetFormList(new TwoForms);   // the proxy owns it
    EXPECT_EQ(Run("Input form([Clients];\"Entry\")\nOutput form([Clients];\"List\")\n"), 0);
    VDBTableContext* t = Table(kClients);
    EXPECT_EQ(t->GetInputForm().GetResourceID(), 11);
    EXPECT_EQ(t->GetInputForm().GetFormName().ToStdString(), "Entry");
    EXPECT_EQ(t->GetOutputForm().GetResourceID(), 12);
    // With the default table, and an unknown form: error 81, forms kept.
    EXPECT_EQ(Run("Set default table([Clients])\nOutput form(\"Entry\")\n"), 0);
    EXPECT_EQ(t->GetOutputForm().GetResourceID(), 11);
    EXPECT_EQ(Run("Input form([Clients];\"Nowhere\")\n"), 81);
    EXPECT_EQ(t->GetInputForm().GetResourceID(), 11);
}

TEST_F(RecordFieldsTest, DataEntryAndDisplayReadAsCancelledHeadless)
{
    // Headless the commands are intercepted and logged: data entry sets OK
    // to 0, the display of the selection leaves OK as it was.
    struct Case {
        const char* fCall;
        double fOK;
    };
    const Case cases[] = {
        {"Enter new record([Clients])", 0},
        {"Enter new record([Clients];*)", 0},
        {"Modify current record([Clients])", 0},
        {"Show selection([Clients])", 1},
        {"Show selection([Clients];1;True;*;*)", 1},
        {"Modify selection([Clients];2;False;*)", 1},
    };
    for (const Case& c : cases) {
        fHarness->fDialogs.clear();
        EXPECT_EQ(Run("Select all records([Clients])\nGo to first record([Clients])\nOK:=1\n" + std::string(c.fCall) +
                      "\nvOK:=OK\nOK:=7\n"),
                  0)
            << c.fCall;
        EXPECT_EQ(Real("vOK"), c.fOK) << c.fCall;
        EXPECT_EQ(fHarness->fDialogs.size(), 1u) << c.fCall;
    }
    // Nothing was added or changed; no list draws its lines.
    ASSERT_EQ(Run("vCount:=Records in table([Clients])\nvLine:=Displayed line number\n"), 0);
    EXPECT_EQ(Real("vCount"), 3);
    EXPECT_EQ(Real("vLine"), 0);
}

TEST_F(RecordFieldsTest, DataEntryAndDisplayHandlersCheckTheirParameters)
{
    // Where a user interface reaches the handlers: the checks run, the
    // windows are not answered, so OK is 0 and nothing is saved.
    Table(kClients)->AllRecords(0);
    ASSERT_TRUE(Table(kClients)->FirstRecord(0));
    struct Case {
        int32_t fCommand;
        int fMode;        // -100: none
        bool fBoolean;
        int fStars;
        bool fExtra;
        std::vector<int> fErrors;
    };
    const Case cases[] = {
        {59, -100, false, 0, false, {}},
        {59, 2, true, 2, false, {}},
        {204, 0, false, 1, false, {}},
        {59, 3, false, 0, false, {48}},
        {59, -1, false, 0, false, {48}},
        {59, 1, true, 2, true, {48}},   // a parameter left over
        {56, -100, false, 1, false, {}},
        {57, -100, false, 0, false, {}},
    };
    for (const Case& c : cases) {
        DataCall call = Call();
        call.Table(kClients);
        if (c.fMode != -100)
            call.Long(c.fMode);
        if (c.fBoolean)
            call.Bool(true);
        for (int s = 0; s < c.fStars; ++s)
            call.Star();
        if (c.fExtra)
            call.Long(5);
        SetOK(true);
        EXPECT_EQ(call.RunHandler(c.fCommand), c.fErrors) << c.fCommand << " " << c.fMode;
        EXPECT_FALSE(OK()) << c.fCommand << " " << c.fMode;
    }
    EXPECT_EQ(Table(kClients)->CountRecords(), 3);
    // No table and no default table: error 5.
    EXPECT_EQ(Call().RunHandler(56), std::vector<int>{5});
    EXPECT_EQ(Call().RunHandler(59), std::vector<int>{5});
}

TEST_F(RecordFieldsTest, FieldCommandsRefuseWhatIsNoField)
{
    // The tokenizer refuses a table where a field is due; the handlers
    // themselves raise 2 (17 for a table parameter that is no table).
    for (int32_t command : {32, 35, 964, 965})
        EXPECT_EQ(Call().Table(kClients).RunHandler(command), std::vector<int>{2}) << command;
    EXPECT_EQ(Call().Long(3).RunHandler(1316), std::vector<int>{17});
}

}  // namespace
}  // namespace datatest
