// Table triggers over a real engine base: the engine asks the installed
// manager before it saves or deletes a record, the table's trigger method
// runs in the language context of the process with the event, nested
// triggers keep their stack, and a trigger that refuses stops the change.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "../support/EngineTestBase.h"
#include "InterpreterHarness.h"
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBDatabaseContext.h"
#include "database/services/VB8ZTriggerManager.h"
#include "values/context/VCalcBlock.h"
#include "platform/engine/DB8ZTriggers.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"

namespace ovak {
namespace {

using enginetest::Def;

// These numbers follow the order in which SetUp creates the tables, the first getting 1.
// SetTriggerFlags, Count and the proxies go by number while AddTrigger goes by name, so the name
// list in SetUp and these constants have to change together.
constexpr int16_t kPeople = 1;   // triggers on the three events
constexpr int16_t kLog = 2;      // a trigger on saving a new record
constexpr int16_t kPlain = 3;    // no trigger

bool gAllEnabled = true;
bool AllEnabled() { return gAllEnabled; }

class TriggersTest : public ::testing::Test {
protected:
    // The order matters. Tables and their trigger flags exist before the database opens over the
    // base, the process and its contexts come next, and the trigger methods are added late because
    // their names are asked of table proxies of the open database.
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("trg", fDir, fBase));
        VError err = VE_OK;
        for (const char* name : {"People", "Log", "Plain"}) {
            VRefPtr<CDB8ZTable> table(
                fBase->CreateTable(VString(name), {Def("Name", DB8Z_String, 40), Def("Age", DB8Z_Long)}, err), false);
            ASSERT_TRUE(table) << name;
        }
        SetTriggerFlags(kPeople, true, true, true);
        SetTriggerFlags(kLog, true, false, false);
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        db_SetHostDatabase(fDatabase.Get());
        fProcess = enginetest::NewEngineProcess(fDatabase.Get());
        db_AttachBaseContext(&fHarness.Context(), fProcess.fBase.Get());
        // A save reaches the language through this attachment on the engine context. The last test
        // saves a record through an engine context without it, and that save succeeds with no
        // trigger run.
        fProcess.fBase->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness.Context()));
        InstallTriggerManager(fDatabase.Get());
        gAllEnabled = true;
        fPreviousQuery = VB8ZTriggerManager::SetAllTriggersEnabledQuery(&AllEnabled);
        // Each trigger notes "<table>:<event>:<level>;" and refuses with <>refuse.
        AddTrigger("People",
                   "<>log:=<>log+\"P:\"+Value to text(Trigger action)+\":\"+Value to text(Trigger level)+\";\"\n"
                   "If (<>fail=1)\nvX:=1+\"x\"\nEnd if\n"
                   "$0:=<>refuse");
        // The note reads L, own action, own level, then table and action of the trigger at level
        // 1. Saved from inside a People insert it gives "L:1:2:1:1;": action 1 at level 2, started
        // by table 1 with action 1.
        AddTrigger("Log",
                   "Trigger attributes(1;vOuterAction;vOuterTable;vOuterRecord)\n"
                   "<>log:=<>log+\"L:\"+Value to text(Trigger action)+\":\"+Value to text(Trigger level)+\":\"+Value to text(vOuterTable)+"
                   "\":\"+Value to text(vOuterAction)+\";\"");
        ASSERT_EQ(fHarness.Run("<>log:=\"\"\n<>refuse:=0\n<>fail:=0"), 0);
    }
    // Undoes SetUp from the outside in: the manager goes while the database still exists, the
    // process drops its contexts before the database is reset, and the engine base is closed last,
    // after the objects built on it have been let go.
    void TearDown() override
    {
        VB8ZTriggerManager::SetAllTriggersEnabledQuery(fPreviousQuery);
        UninstallTriggerManager(fDatabase.Get());
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = {};
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
    }

    void SetTriggerFlags(int16_t inTable, bool inInsert, bool inUpdate, bool inDelete)
    {
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(inTable), false);
        VRefPtr<VValueBag> extra(table->RetainExtraProperties(), false);
        // A table may have no extra properties yet and then gets a fresh bag. An existing bag is
        // changed and written back, which keeps whatever else it holds.
        if (!extra)
            extra = VRefPtr<VValueBag>(new VValueBag, false);
        DB8ZBagKeys::trigger_insert.Set(extra.Get(), inInsert);
        DB8ZBagKeys::trigger_update.Set(extra.Get(), inUpdate);
        DB8ZBagKeys::trigger_delete.Set(extra.Get(), inDelete);
        ASSERT_EQ(table->SetExtraProperties(extra.Get()), VE_OK);
    }
    void AddTrigger(const char* inTable, const std::string& inText)
    {
        // The manager itself supplies the method name, so the text is stored where a trigger call
        // will look for it. A second text for the same table takes the place of the first, which
        // the nesting test uses to turn the Log trigger into a refusing one.
        VString name;
        const short table = db_FindTableNoByName(fDatabase.Get(), VString(inTable));
        VB8ZTriggerManager::GetTriggerMethodName(db_GetTableProxy(fDatabase.Get(), table), name);
        fHarness.AddMethod(name.ToStdString(), inText);
    }
    // The default table of the harness's process, set through its command.
    void SetDefaultTable(int16_t inTable)
    {
        champvar_template<256> cell;
        std::memset(&cell, 0, sizeof cell);
        cell.fKind = xcritere;
        cell.fSpare = kParamMode_Reference;
        cv_Set<int16_t>(cell, 2, 0);
        cv_Set<int16_t>(cell, 4, inTable);
        champvar_template<256>* params[1] = {&cell};
        champvar_template<256> result;
        std::memset(&result, 0, sizeof result);
        result.fKind = CV_Undefined;
        calcblock block(&fHarness.Context());
        runtime8zLink link;
        link.fResult = &result;
        link.fBlock = &block;
        link.fParameters = params;
        link.fParameterCount = 1;
        link.fCommandNumber = 46;
        ASSERT_EQ(fHarness.Context().ExecuteCommand(link), 0);
        DisposeCV(&result);
    }

    VDBTableContext* Table(int16_t inTable) { return fProcess.fBase->GetTableContext(inTable, true); }
    // Creates and saves a record of a table through its context.
    bool SaveNew(int16_t inTable, const char* inName)
    {
        // Returns false when any of the three steps fails; a refusing trigger shows up in the last
        // one. After a success the record stays current in the table context, and the first test
        // goes on to change and delete it from there.
        VDBTableContext* t = Table(inTable);
        if (!t->CreateRecord(0))
            return false;
        VString name(inName);
        if (t->GetCurrentRecord()->SetFieldString(1, name) != 0)
            return false;
        return t->SaveCurrentRecord(0);
    }
    int32_t Count(int16_t inTable)
    {
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(inTable), false);
        VError err = VE_OK;
        return table->CountRecords(fProcess.fBase->GetDB8ZBaseContext(), err);
    }
    std::string Log() { return fHarness.Text("<>log"); }
    void ResetLog() { ASSERT_EQ(fHarness.Run("<>log:=\"\""), 0); }
    // The "8ZRT" errors left on the stack (then cleared).
    std::vector<int32_t> TakeLanguageErrors()
    {
        // The error stack is numbered from 1 and read in that order, so back() of the result is
        // the language error with the highest position. Errors of other components are left out of
        // the result but cleared with the rest, and the language context's own error is reset to 0
        // as well.
        std::vector<int32_t> found;
        VErrorContext& stack = VErrorContext::Current();
        for (size_t i = 1; i <= stack.GetCount(); ++i)
            if (ErrorComponent(stack.GetNth(i)->GetError()) == kLanguageRuntimeComponent)
                found.push_back(int32_t(ErrorNumber(stack.GetNth(i)->GetError())));
        stack.Clear();
        fHarness.Context().SetError(0);
        return found;
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
    enginetest::EngineProcess fProcess;
    interp_test::Harness fHarness;
    VB8ZTriggerManager::AllTriggersEnabledQuery fPreviousQuery = nullptr;
};

TEST_F(TriggersTest, EachEventRunsTheTableTriggerWithItsAction)
{
    ASSERT_TRUE(SaveNew(kPeople, "ann"));
    EXPECT_EQ(Log(), "P:1:1;");
    VDBTableContext* people = Table(kPeople);
    int32_t number = people->GetCurrentRecord()->GetRecordNumber();

    ResetLog();
    VString name("anna");
    ASSERT_EQ(people->GetCurrentRecord()->SetFieldString(1, name), 0);
    ASSERT_TRUE(people->SaveCurrentRecord(0));
    EXPECT_EQ(Log(), "P:2:1;");

    // Saving a record that nothing changed writes nothing and runs nothing.
    ResetLog();
    ASSERT_TRUE(people->SaveCurrentRecord(0));
    EXPECT_EQ(Log(), "");

    ResetLog();
    ASSERT_TRUE(people->OneRecordSelect());
    ASSERT_TRUE(people->DeleteSelectedRecord(0, 1));
    EXPECT_EQ(Log(), "P:3:1;");
    EXPECT_EQ(Count(kPeople), 0);
    EXPECT_GT(number, -1);

    // Out of any trigger the stack is empty again.
    EXPECT_EQ(fProcess.fBase->GetTriggerDepth(), 0);
    EXPECT_EQ(TakeLanguageErrors(), std::vector<int32_t>{});
}

TEST_F(TriggersTest, ARefusingTriggerStopsTheChange)
{
    struct Case {
        const char* fWhat;
        const char* fSetUp;
        int32_t fError;
    };
    // Each case refuses by one means alone. In the first $0 becomes -15001 and that value is the
    // error reported. In the second $0 stays 0 and adding a text to a number raises error 15,
    // which is enough to refuse.
    const Case cases[] = {
        {"a non-zero result", "<>refuse:=-15001", -15001},
        {"a language error", "<>fail:=1", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        // The switches go back to zero so that the next record can be saved. The count before the
        // refusals is therefore 1 in the first round and 2 in the second, the record kept by the
        // first round still being there.
        ASSERT_EQ(fHarness.Run("<>refuse:=0\n<>fail:=0"), 0);
        ASSERT_TRUE(SaveNew(kPeople, "kept"));
        int32_t before = Count(kPeople);
        ASSERT_EQ(fHarness.Run(c.fSetUp), 0);

        // A new record is not written.
        EXPECT_FALSE(SaveNew(kPeople, "refused"));
        EXPECT_EQ(Count(kPeople), before);
        EXPECT_EQ(TakeLanguageErrors().back(), c.fError);

        // Neither is a change of an existing record, nor a deletion.
        VDBTableContext* people = Table(kPeople);
        ASSERT_TRUE(people->GotoRecord(1, 0));
        VString changed("changed");
        ASSERT_EQ(people->GetCurrentRecord()->SetFieldString(1, changed), 0);
        EXPECT_FALSE(people->SaveCurrentRecord(0));
        (void)TakeLanguageErrors();
        ASSERT_TRUE(people->OneRecordSelect());
        EXPECT_FALSE(people->DeleteSelectedRecord(0, 1));
        EXPECT_EQ(TakeLanguageErrors().back(), c.fError);
        EXPECT_EQ(Count(kPeople), before);

        ASSERT_EQ(fHarness.Run("<>refuse:=0\n<>fail:=0"), 0);
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(kPeople), false);
        VError err = VE_OK;
        // The table context still holds the record with the name "changed", so the stored name is
        // read through a separate read-only load from the engine.
        VRefPtr<CDB8ZRecord> stored(table->LoadRecord(1, DB8Z_ReadOnly, fProcess.fBase->GetDB8ZBaseContext(), err),
                                    false);
        ASSERT_TRUE(stored);
        VString storedName;
        stored->GetFieldValue(1)->GetString(storedName);
        EXPECT_EQ(storedName.ToStdString(), "kept");
        (void)people->UnloadCurrentRecord(false);
    }
}

// Saves a record of Log from inside the trigger of People, as a trigger
// method would with a save command.
class NestingManager : public VB8ZTriggerManager {
public:
    NestingManager(V8ZDatabase* inDatabase, std::function<void()> inInner)
        : VB8ZTriggerManager(inDatabase), fInner(std::move(inInner))
    {
    }
    // The base class runs the table's own method first, so People writes its note before the inner
    // save starts. The outer trigger is still on the stack during fInner, which is why the inner
    // one runs at level 2.
    int32_t ExecuteTrigger(VDBLanguageContext* inContext, VDB8ZTableProxy* inTable, uint8_t inAction,
                           int32_t inOption, champvar_template<256>* ioResult) override
    {
        int32_t err = VB8ZTriggerManager::ExecuteTrigger(inContext, inTable, inAction, inOption, ioResult);
        // The inner save comes back through this method for table Log; the test on the table
        // number keeps it from starting another inner save without end.
        if (inTable->GetTableNumber() == kPeople && fInner)
            fInner();
        return err;
    }
    std::function<void()> fInner;
};

TEST_F(TriggersTest, NestedTriggersSeeTheOuterOneOnTheStack)
{
    bool innerSaved = false;
    // Setting a manager hands back the one installed by SetUp, which is deleted here. The new
    // manager stays installed until TearDown and its callback holds innerSaved by reference, so no
    // People record may be saved once the test body has returned.
    delete dynamic_cast<VB8ZTriggerManager*>(DB8ZSetTriggerManager(
        fBase.Get(), new NestingManager(fDatabase.Get(), [&] { innerSaved = SaveNew(kLog, "inner"); })));
    ASSERT_TRUE(SaveNew(kPeople, "outer"));
    EXPECT_TRUE(innerSaved);
    // The inner trigger ran at level 2 and saw the outer save of People.
    EXPECT_EQ(Log(), "P:1:1;L:1:2:1:1;");
    EXPECT_EQ(Count(kLog), 1);
    EXPECT_EQ(Count(kPeople), 1);
    EXPECT_EQ(fProcess.fBase->GetTriggerDepth(), 0);

    // A refusal inside stops only the inner save.
    ASSERT_EQ(fHarness.Run("<>log:=\"\"\n<>refuse:=0"), 0);
    AddTrigger("Log", "$0:=-2");
    ASSERT_TRUE(SaveNew(kPeople, "outer again"));
    EXPECT_FALSE(innerSaved);
    EXPECT_EQ(Count(kLog), 1);
    EXPECT_EQ(Count(kPeople), 2);
    (void)TakeLanguageErrors();
}

TEST_F(TriggersTest, NothingRunsWhenTriggersAreOffOrMissing)
{
    // The database's switch, the table's switch, a table without trigger.
    gAllEnabled = false;
    ASSERT_TRUE(SaveNew(kPeople, "a"));
    gAllEnabled = true;
    db_GetTableProxy(fDatabase.Get(), kPeople)->SetTriggersEnabled(false);
    ASSERT_TRUE(SaveNew(kPeople, "b"));
    db_GetTableProxy(fDatabase.Get(), kPeople)->SetTriggersEnabled(true);
    ASSERT_TRUE(SaveNew(kPlain, "c"));
    EXPECT_EQ(Log(), "");

    // The manager answers the engine the same way.
    DB8ZTriggerManager* manager = DB8ZGetTriggerManager(fBase.Get());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsTriggerExisting(DB8Z_Trigger_SaveNew, kPeople));
    EXPECT_FALSE(manager->IsTriggerExisting(DB8Z_Trigger_SaveExisting, kLog));
    EXPECT_FALSE(manager->IsTriggerExisting(DB8Z_Trigger_SaveNew, kPlain));
    // An event value outside the three known ones and a table number that does not exist, here 7
    // and 99, get a plain no.
    EXPECT_FALSE(manager->IsTriggerExisting(DB8Z_TriggerType(7), kPeople));
    EXPECT_FALSE(manager->IsTriggerExisting(DB8Z_Trigger_SaveNew, 99));
    gAllEnabled = false;
    EXPECT_FALSE(manager->IsTriggerExisting(DB8Z_Trigger_SaveNew, kPeople));
    gAllEnabled = true;

    // Flags that name a trigger without code let the save go on.
    SetTriggerFlags(kPlain, true, true, true);
    // The flags were changed after the database had opened, so the proxies are set up again to
    // take them in. No method was added for Plain, and the save has to succeed without one.
    ASSERT_TRUE(fDatabase.InitTableProxies());
    ASSERT_TRUE(SaveNew(kPlain, "d"));

    // Uninstalled: the engine asks nobody.
    UninstallTriggerManager(fDatabase.Get());
    EXPECT_EQ(DB8ZGetTriggerManager(fBase.Get()), nullptr);
    ASSERT_TRUE(SaveNew(kPeople, "e"));
    EXPECT_EQ(Log(), "");
    // People holds "a", "b" and "e", Plain holds "c" and "d": every save of this test was written,
    // with or without a manager.
    EXPECT_EQ(Count(kPeople), 3);
    EXPECT_EQ(Count(kPlain), 2);
}

TEST_F(TriggersTest, ATriggerRunsOnlyInTheContextThatHoldsTheEngineContext)
{
    // Another process's engine context is refused with error 3 and runs nothing.
    enginetest::EngineProcess other = enginetest::NewEngineProcess(fDatabase.Get());
    VRefPtr<CDB8ZTable> table(fBase->RetainTable(kPeople), false);
    VError err = VE_OK;
    // The record belongs to the engine context of the second process, while the call below passes
    // the language context of the first.
    VRefPtr<CDB8ZRecord> record(table->NewRecord(other.fBase->GetDB8ZBaseContext(), err), false);
    ASSERT_TRUE(record);
    auto* manager = dynamic_cast<VB8ZTriggerManager*>(DB8ZGetTriggerManager(fBase.Get()));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->CallTriggerInCurrentTask(&fHarness.Context(), DB8Z_Trigger_SaveNew, record.Get(),
                                                other.fBase->GetDB8ZBaseContext()),
              MakeError(kCOMPONENT_TOOLBOX, 3));
    VErrorContext::Current().Clear();
    // An engine context with no language context attached saves without trigger.
    EXPECT_EQ(record->Save(), VE_OK);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Count(kPeople), 1);
}

}  // namespace
}  // namespace ovak
