// The database object over a real engine base: the extra properties of the
// structure (copies, the journal flag, the database type and the last
// opening mode), the named signals, and the primary key check with its
// counts and dialog rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/EngineTestBase.h"
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VPrimaryKeyValidator.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {
namespace {

using Key = StPackedDictionaryKey;

// The type table: source available, compiled stamp, source stamp, stored
// mode -> type and mode to open in.
TEST(DatabaseType, FromTheStampsOfTheExtraProperties)
{
    // Type 2 needs source code and two equal stamps other than zero, and only then does the stored
    // mode choose the opening mode. With source but no valid compiled code the type is 0 and the
    // mode is interpreted. Without source the type is 1 and the mode is compiled, even with stamps
    // 0 and 0.
    struct {
        bool fSource;
        uint32_t fCompiled, fSourceStamp;
        int32_t fStoredMode;
        int32_t fType;
        ECompilerLastOpeningMode fMode;
    } cases[] = {
        {true, 7, 7, 1, 2, kLastOpeningMode_Compiled},
        {true, 7, 7, 0, 2, kLastOpeningMode_Interpreted},
        {true, 7, 8, 1, 0, kLastOpeningMode_Interpreted},   // stale compiled code
        {true, 0, 0, 1, 0, kLastOpeningMode_Interpreted},   // a zero stamp is never valid
        {false, 7, 7, 0, 1, kLastOpeningMode_Compiled},
        {false, 0, 0, 0, 1, kLastOpeningMode_Compiled},
    };
    for (auto& c : cases) {
        // A failing row is named by one number: compiled stamp 7, source stamp 8 and source
        // available give 781. The stored mode is not part of it, so the first two rows both print
        // 771.
        SCOPED_TRACE(c.fCompiled * 100 + c.fSourceStamp * 10 + c.fSource);
        VRefPtr<VValueBag> bag(new VValueBag(), false);
        DB8ZBagKeys::source_code_available.Set(bag.Get(), c.fSource);
        DB8ZBagKeys::intel64_code_stamp.Set(bag.Get(), c.fCompiled);
        DB8ZBagKeys::source_code_stamp.Set(bag.Get(), c.fSourceStamp);
        DB8ZBagKeys::last_opening_mode.Set(bag.Get(), c.fStoredMode);
        // The mode starts at -1, so a call that never writes its out parameter cannot pass with a
        // value left from the row before.
        ECompilerLastOpeningMode mode = ECompilerLastOpeningMode(-1);
        EXPECT_EQ(V8ZDatabase::GetDatabaseTypeFromBag(bag.Get(), &mode), c.fType);
        EXPECT_EQ(mode, c.fMode);
    }
    // No bag: every default (source available, no compiled code).
    EXPECT_EQ(V8ZDatabase::GetDatabaseTypeFromBag(nullptr, nullptr), 0);
}

// GoogleTest builds a new fixture object for each test, so every test here starts with its own
// base and unchanged extra properties.
class DatabaseExtrasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with members that were never filled.
        ASSERT_TRUE(enginetest::CreateEngineBase("dbx", fDir, fBase));
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), false), false);
    }
    void TearDown() override
    {
        // The database object was built on this base, so the fixture lets go of it before the base
        // is closed.
        fDatabase = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_engine> fDatabase;
};

TEST_F(DatabaseExtrasTest, ExtraPropertiesJournalFlagAndOpeningMode)
{
    // A copy is the caller's: changing it leaves the engine's bag alone.
    VRefPtr<VValueBag> copy(fDatabase->CopyExtraProperties(), false);
    ASSERT_TRUE(copy);
    DB8ZBagKeys::structure_opener.Set(copy.Get(), true);
    EXPECT_FALSE(fDatabase->IsStructureFileOpener());
    // Only this call hands the changed bag to the engine, which is why the opener flag reads false
    // before it and true after it.
    ASSERT_TRUE(fDatabase->SetExtraProperties(copy.Get()));
    EXPECT_TRUE(fDatabase->IsStructureFileOpener());
    // A null bag is refused. It must not empty the properties either: the opener flag set above is
    // read again further down.
    EXPECT_FALSE(fDatabase->SetExtraProperties(nullptr));

    EXPECT_FALSE(fDatabase->GetStructJournalFlagEnabled());
    ASSERT_TRUE(fDatabase->SetStructJournalFlagEnabled(true));
    EXPECT_TRUE(fDatabase->GetStructJournalFlagEnabled());
    ASSERT_TRUE(fDatabase->SetStructJournalFlagEnabled(false));
    EXPECT_FALSE(fDatabase->GetStructJournalFlagEnabled());
    EXPECT_TRUE(fDatabase->IsStructureFileOpener());   // the other keys kept

    // Source and valid compiled code: the type is 2 and follows the mode.
    VRefPtr<VValueBag> stamps(fDatabase->CopyExtraProperties(), false);
    // Source counts as available by default, so two equal stamps of 12 are enough for type 2. If
    // only one of them were set, the stamps would differ and the type would stay 0.
    DB8ZBagKeys::source_code_stamp.Set(stamps.Get(), 12u);
    DB8ZBagKeys::intel64_code_stamp.Set(stamps.Get(), 12u);
    ASSERT_TRUE(fDatabase->SetExtraProperties(stamps.Get()));
    EXPECT_EQ(fDatabase->GetType(), 2);
    // No opening mode has been stored so far, and its default is interpreted.
    EXPECT_EQ(fDatabase->GetLastOpeningMode(), kLastOpeningMode_Interpreted);
    ASSERT_TRUE(fDatabase->SetLastOpeningMode(kLastOpeningMode_Compiled));
    EXPECT_EQ(fDatabase->GetLastOpeningMode(), kLastOpeningMode_Compiled);
    VRefPtr<VValueBag> stored(fDatabase->RetainExtraProperties(), false);
    // Storing the mode may change only its own key. If the stamps were lost on the way, the type
    // would fall from 2 back to 0.
    EXPECT_EQ(DB8ZBagKeys::intel64_code_stamp.Get(stored.Get()), 12u);
    EXPECT_TRUE(fDatabase->GetStructJournalFlagEnabled() == false);

    // Without engine base: neutral answers, nothing written.
    VRefPtr<V8ZDatabase_engine> none(new V8ZDatabase_engine(nullptr, false), false);
    // The two getters differ without a base: retaining gives null, which the caller must test for,
    // while copying gives an empty bag that can be filled at once.
    EXPECT_EQ(none->RetainExtraProperties(), nullptr);
    VRefPtr<VValueBag> empty(none->CopyExtraProperties(), false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetAttributesCount(), 0);
    EXPECT_FALSE(none->SetStructJournalFlagEnabled(true));
    EXPECT_FALSE(none->SetLastOpeningMode(kLastOpeningMode_Compiled));
    EXPECT_FALSE(none->IsStructureFileOpener());
    // This is the same answer as for a null bag in the type table: the defaults give type 0.
    EXPECT_EQ(none->GetType(), 0);
}

// Records each delivery in two parallel vectors, so entry i of one belongs to entry i of the
// other.
class SignalReceiver : public VObject {
public:
    void OnMail(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
    {
        // The pointer is kept only to compare it with the sender, and is never followed.
        fDatabases.push_back(inDatabase);
        VString text;
        // A bag without this attribute still adds an entry, with the text as constructed, so the
        // two vectors keep equal lengths.
        if (const VValueSingle* v = inBag->GetAttribute(Key("text")))
            v->GetString(text);
        fTexts.push_back(text.ToStdString());
    }
    std::vector<V8ZDatabase*> fDatabases;
    std::vector<std::string> fTexts;
};

TEST_F(DatabaseExtrasTest, NamedSignalsDeliverBagsByKind)
{
    // The task manager comes first, because the receiver is connected to the current task and its
    // messages are served through that task.
    ASSERT_TRUE(VTaskMgr::Init());
    {
        V8ZDatabase::SignalMail* signal = fDatabase->CreateSignalMail(VString("progress"));
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(fDatabase->CreateSignalMail(VString("progress")), signal);   // kept
        EXPECT_EQ(fDatabase->GetSignalMail(VString("progress")), signal);
        // Looking up a name does not create a signal. The post of kind "other" below relies on
        // this to find no signal.
        EXPECT_EQ(fDatabase->GetSignalMail(VString("other")), nullptr);
        SignalReceiver receiver;
        // Naming the current task makes delivery wait until this task executes its messages,
        // instead of calling OnMail inside the post.
        signal->Connect(&receiver, VTask::GetCurrent(), &SignalReceiver::OnMail);

        // A null kind leaves the key out altogether, which is a different case from a kind that no
        // signal is named after.
        auto bag = [](const char* inKind, const char* inText) {
            VRefPtr<VValueBag> b(new VValueBag(), false);
            if (inKind != nullptr)
                (void)b->SetString(Key("kind"), VString(inKind));
            (void)b->SetString(Key("text"), VString(inText));
            return b;
        };
        // The bag's kind selects the signal of that name, and the result is 1 when it was posted
        // and 0 otherwise. The temporary reference to the bag ends with this statement, yet its
        // text is read later, so the pending message must keep the bag alive itself.
        EXPECT_EQ(fDatabase->PostSignalMail(bag("progress", "half").Get()), 1);
        EXPECT_EQ(fDatabase->PostSignalMail(bag(nullptr, "no kind").Get()), 0);
        EXPECT_EQ(fDatabase->PostSignalMail(bag("other", "no signal").Get()), 0);
        EXPECT_EQ(fDatabase->PostSignalMail(nullptr), 0);
        // Posted: delivered when the receiver's task serves its messages.
        EXPECT_TRUE(receiver.fTexts.empty());
        // One message is executed for four posts: the bag without kind, the unknown kind and the
        // null bag queued nothing.
        EXPECT_EQ(VTask::ExecuteMessages(), 1);
        EXPECT_EQ(receiver.fTexts, std::vector<std::string>{"half"});
        EXPECT_EQ(receiver.fDatabases, std::vector<V8ZDatabase*>{fDatabase.Get()});
        // The signal outlives this block while the receiver is a local of it, so the receiver must
        // be disconnected before it is destroyed.
        signal->Disconnect(&receiver);
    }
    // The inner block has ended, so the receiver is already gone when the task manager shuts down.
    EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

// Primary keys: Orders (key with duplicates), Notes (no key), Items (valid
// key), Logs (no key, kept out of the journal), Trash (no key, trashed).
class PrimaryKeyTest : public ::testing::Test {
protected:
    // Describes one table with a single long field, Code. The primary key, when wanted, refers to
    // that field by name, so both names must stay the same.
    static VRefPtr<VValueBag> Table(const char* inName, bool inKey, bool inNoJournal)
    {
        VRefPtr<VValueBag> t(new VValueBag(), false);
        (void)t->SetString(Key("name"), VString(inName));
        VRefPtr<VValueBag> f(new VValueBag(), false);
        (void)f->SetString(Key("name"), VString("Code"));
        (void)f->SetLong(Key("type"), DB8Z_Long);
        (void)t->AddElement(Key("field"), f.Get());
        if (inKey) {
            VRefPtr<VValueBag> pk(new VValueBag(), false);
            (void)pk->SetString(Key("field_name"), VString("Code"));
            (void)t->AddElement(Key("primary_key"), pk.Get());
        }
        if (inNoJournal)
            (void)t->SetBool(Key("prevent_journaling"), true);
        return t;
    }
    void SetUp() override
    {
        // The error context is shared by the whole task. Entries left by an earlier test would
        // break the later check that its depth is 0.
        VErrorContext::Current().Clear();
        // mkdtemp writes the final name over the six X characters, so the pattern has to be a
        // writable string that ends with them.
        std::string pattern = (std::filesystem::temp_directory_path() / "dbpkXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VRefPtr<VValueBag> def(new VValueBag(), false);
        // The rows expected from the validator follow this order, so moving a table here also
        // changes the expected name and message lists.
        for (auto t : {Table("Orders", true, false), Table("Notes", false, false), Table("Items", true, false),
                       Table("Logs", false, true), Table("Trash", false, false)})
            ASSERT_TRUE(def->AddElement(Key("table"), t.Get()));
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(
            CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), def.Get(), err), false);
        ASSERT_TRUE(fBase) << err;
        ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), false), false);
        // Done before the handle of Trash is asked for at the end of this setup.
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        VRefPtr<CDB8ZBaseContext> context(fBase->NewContext(), false);
        VRefPtr<CDB8ZTable> orders(fBase->RetainTableByName(VString("Orders")), false);
        // Two records with the same Code, 5, give Orders its duplicate key. Items gets no records,
        // so its key has nothing to clash with.
        for (int i = 0; i < 2; ++i) {
            VRefPtr<CDB8ZRecord> r(orders->NewRecord(context.Get(), err), false);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->SetFieldValue(1, VLong(5)), VE_OK);
            // Saving succeeds for the second record too. The duplicate therefore exists in the
            // data and is left for the validator to find.
            ASSERT_EQ(r->Save(), VE_OK);
        }
        VRefPtr<CDB8ZTable> trash(fBase->RetainTableByName(VString("Trash")), false);
        // The trashed flag goes on last. Trash has no key and would be a fourth faulty table if it
        // still counted as part of the structure.
        ASSERT_TRUE(fDatabase->GetCritHandle(trash->GetNum())->SetTrashedFlag(true, context.Get()));
    }
    void TearDown() override
    {
        fDatabase = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_engine> fDatabase;
};

TEST_F(PrimaryKeyTest, CountsAndListsTheFaultyTablesStillInTheStructure)
{
    // The validator keeps the report of its last check. The counts and the dialog rows are read
    // from that report, so CheckValidity has to run first.
    VPrimaryKeyValidator validator(fDatabase.Get());
    std::vector<VPrimaryKeyValidator::Row> rows;
    // Starts as true, the opposite of what the first listing must give, so the false expected
    // below can only come from the call.
    bool compiledOnly = true;
    // Before any check: nothing to show.
    EXPECT_FALSE(validator.GetDialogRows(false, rows, compiledOnly));

    ASSERT_EQ(validator.CheckValidity(), 0u);
    ASSERT_NE(validator.GetReport(), nullptr);
    // Orders, Notes and Logs; the trashed table is left out; Logs is kept
    // out of the journal.
    EXPECT_EQ(validator.GetFaultyTablesCount(), 3);
    EXPECT_EQ(validator.GetFaultyJournaledTablesCount(), 2);

    ASSERT_TRUE(validator.GetDialogRows(false, rows, compiledOnly));
    std::vector<std::string> names, messages;
    for (auto& r : rows) {
        names.push_back(r.fName.ToStdString());
        messages.push_back(r.fMessage.ToStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Orders", "Notes", "Logs"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"PrimaryKeyContainsDuplicateValuesMsg", "PrimaryKeyIsMissingMsg",
                                                  "PrimaryKeyIsMissingMsg"}));
    // A table without key: not "compiled only", unless the database is.
    EXPECT_FALSE(compiledOnly);
    // The first argument says that the database itself is compiled only. It overrides the table
    // states: Notes and Logs still lack a key, but the flag becomes true.
    ASSERT_TRUE(validator.GetDialogRows(true, rows, compiledOnly));
    EXPECT_TRUE(compiledOnly);

    // The engine's errors stay in the check.
    EXPECT_EQ(VErrorContext::Current().GetDepth(), 0u);
}

TEST_F(PrimaryKeyTest, MalformedReportsAndMissingBase)
{
    VPrimaryKeyValidator validator(fDatabase.Get());
    VRefPtr<CDB8ZTable> orders(fBase->RetainTableByName(VString("Orders")), false);
    // The last case needs the ID of a table that really exists, because entries are matched to the
    // structure by ID. An element with only the name "Orders" counts for nothing.
    VString ordersID;
    orders->GetUUID().GetString(ordersID);
    struct {
        const char* fWhat;
        std::string fJSON;
        int32_t fCount;
    } cases[] = {
        {"no tables", "{}", 0},
        {"tables not an array", R"({"tables":{"ID":"x"}})", 0},
        {"bad elements", R"({"tables":[1,"a",{"name":"Orders"},{"ID":12},{"ID":"not a uuid"}]})", 0},
        {"unknown table", R"({"tables":[{"ID":"00112233445566778899AABBCCDDEEFF","name":"X"}]})", 0},
        {"duplicates only", R"({"tables":[{"ID":")" + ordersID.ToStdString() +
                                R"(","name":"Orders","primaryKeyValidityState":2}]})",
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        VJSONValue parsed;
        ASSERT_EQ(VJSONImporter::ParseString(VString(c.fJSON.c_str()), parsed), VE_OK);
        // Puts the parsed object in the place of a check's result, so malformed input reaches the
        // counting code without running the engine's check.
        validator._SetReport(parsed.GetObject());
        EXPECT_EQ(validator.GetFaultyTablesCount(), c.fCount);
        std::vector<VPrimaryKeyValidator::Row> rows;
        bool compiledOnly = false;
        // The listing succeeds even with zero rows. False is kept for the case where there is no
        // report at all, as before the first check.
        ASSERT_TRUE(validator.GetDialogRows(false, rows, compiledOnly));
        EXPECT_EQ(int32_t(rows.size()), c.fCount);
        EXPECT_TRUE(compiledOnly);   // no table lacks its key
    }

    VRefPtr<V8ZDatabase_engine> none(new V8ZDatabase_engine(nullptr, false), false);
    VPrimaryKeyValidator withoutBase(none.Get());
    // A missing base and a missing database give the same error, so a caller cannot take either
    // for the 0 of a completed check.
    EXPECT_EQ(withoutBase.CheckValidity(), MakeError(kCOMPONENT_TOOLBOX, 1));
    VPrimaryKeyValidator withoutDatabase(nullptr);
    EXPECT_EQ(withoutDatabase.CheckValidity(), MakeError(kCOMPONENT_TOOLBOX, 1));
}

}  // namespace
}  // namespace ovak

namespace ovak {
namespace {

// The dialog callback captures nothing, so it hands over what it was shown, and takes its answer,
// through these variables.
VPrimaryKeyErrorsDialog sShown;
int32_t sAnswer = 0;

// The dialog is given the listed tables, their messages and the caller's
// context; its answer is kept for 0 and 2 and is 1 otherwise.
TEST_F(PrimaryKeyTest, TheErrorDialogListsTheTablesAndGivesTheChoice)
{
    VPrimaryKeyValidator validator(fDatabase.Get());
    // Starts at a value that neither outcome uses, so both the error and the later 0 are known to
    // be written by the call.
    uint64_t error = 7;
    // Without a report the result is 1 and the error is set, so the result alone does not tell
    // this from a dialog answered with 1.
    EXPECT_EQ(validator.ShowErrorDialog(error, 2), 1);   // no check yet
    EXPECT_EQ(error, MakeError(kCOMPONENT_TOOLBOX, 1));

    ASSERT_EQ(validator.CheckValidity(), 0u);
    dbpk_detail::SetErrorDialogProc([](const VPrimaryKeyErrorsDialog& inDialog) {
        sShown = inDialog;
        return sAnswer;
    });
    for (auto [answer, result] : {std::pair{0, 0}, {2, 2}, {1, 1}, {5, 1}, {-1, 1}}) {
        SCOPED_TRACE(answer);
        sAnswer = answer;
        // Cleared in each round, so the lists examined after the loop come from the last call and
        // not from an earlier one.
        sShown = VPrimaryKeyErrorsDialog();
        EXPECT_EQ(validator.ShowErrorDialog(error, 2), result);
        EXPECT_EQ(error, 0u);
    }
    std::vector<std::string> names, messages;
    // One index reads both arrays, which the dialog must therefore receive with equal lengths, one
    // message for each table.
    for (size_t i = 0; i < sShown.tTxt_tables.size(); ++i) {
        names.push_back(sShown.tTxt_tables[i].ToStdString());
        messages.push_back(sShown.tTxt_messages[i].ToStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Orders", "Notes", "Logs"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"PrimaryKeyContainsDuplicateValuesMsg", "PrimaryKeyIsMissingMsg",
                                                  "PrimaryKeyIsMissingMsg"}));
    EXPECT_EQ(sShown.PKerrorContext, 2);
    EXPECT_FALSE(sShown.pkCompiledOnly);   // tables lack their key, source code present
    // Compiled code without source: "compiled only" whatever the states.
    VRefPtr<VValueBag> bag(fDatabase->CopyExtraProperties(), false);
    // Only this key changes in the copy. Setting it to false turns the database into type 1, and
    // the other properties go back as they were.
    DB8ZBagKeys::source_code_available.Set(bag.Get(), false);
    ASSERT_TRUE(fDatabase->SetExtraProperties(bag.Get()));
    (void)validator.ShowErrorDialog(error, 2);
    // No new check was run, so the report still lists tables without a key. The flag follows the
    // extra properties as they are when the dialog is shown.
    EXPECT_TRUE(sShown.pkCompiledOnly);

    // Headless, the default logs the dialog and answers 1.
    dbpk_detail::SetErrorDialogProc(nullptr);
    EXPECT_EQ(validator.ShowErrorDialog(error, 0), 1);
}

// Counters and the simulated answer for the two opening callbacks, which capture nothing.
int sAlerts = 0, sConfirms = 0;
bool sContinue = true;

// The opening's check: faulty tables in the journal stop the opening while
// the structure's journal flag is on; otherwise the user decides.
TEST_F(PrimaryKeyTest, TheOpeningStopsOrAsksByTheJournalFlag)
{
    // The first callback only informs, while the second returns the decision. Counting them
    // separately shows which path the opening took.
    dbpk_detail::SetOpeningProcs([](const char*) { ++sAlerts; },
                                 [](const char*) {
                                     ++sConfirms;
                                     return sContinue;
                                 });
    // In the first row the user would continue, but the opening still fails: with the journal flag
    // on, only the alert appears and nobody is asked.
    struct {
        bool fJournal, fContinue, fOpens;
        int fAlerts, fConfirms;
    } cases[] = {
        {true, true, false, 1, 0},
        {false, true, true, 0, 1},
        {false, false, false, 0, 1},
    };
    for (auto& c : cases) {
        // The three rows print as 11, 1 and 0.
        SCOPED_TRACE(int(c.fJournal) * 10 + int(c.fContinue));
        sAlerts = sConfirms = 0;
        sContinue = c.fContinue;
        // The flag is the only thing that differs between rows with the same answer. The faulty
        // tables stay the same, and two of them, Orders and Notes, are in the journal.
        ASSERT_TRUE(fDatabase->SetStructJournalFlagEnabled(c.fJournal));
        EXPECT_EQ(db_CheckPrimaryKeysBeforeOpening(fDatabase.Get()), c.fOpens);
        EXPECT_EQ(sAlerts, c.fAlerts);
        EXPECT_EQ(sConfirms, c.fConfirms);
    }
    // The callbacks are global, so they are removed here to keep later tests from reaching these
    // counters.
    dbpk_detail::SetOpeningProcs(nullptr, nullptr);
    // Without engine base there is nothing to check.
    VRefPtr<V8ZDatabase_engine> none(new V8ZDatabase_engine(nullptr, false), false);
    // True lets the opening go on.
    EXPECT_TRUE(db_CheckPrimaryKeysBeforeOpening(none.Get()));
}

}  // namespace
}  // namespace ovak
