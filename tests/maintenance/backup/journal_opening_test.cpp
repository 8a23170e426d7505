// The journal of a data file at opening, with the maintenance services and
// a scripted user: a journal that is missing or another data file's is left
// to the user ("LogFileNotFound": another journal, a new one from the next
// backup on, none, or giving up), and a journal that holds operations a
// restored data file lacks is integrated or put aside ("BackupIntegrat").
// Real data files and journals; rows are read back with sqlite3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabase_engine.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupJournalFile.h"
#include "maintenance/detail/VBackupMaintenanceServices.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZJournalOpening.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/platform/engine/base/EngineFixture.h"

using namespace ovak;
using namespace ovak::test;
using filetest::Output;
using filetest::TempFolder;

namespace {

namespace fs = std::filesystem;

// A database whose structure file is known, so that its backup settings
// and backup journal can be found.
class ShopDatabase : public V8ZDatabase_engine {
public:
    ShopDatabase(CDB8ZBase* inBase, const VFilePath& inStructure)
        : V8ZDatabase_engine(inBase, true), fStructure(AdoptRef(new VFile(inStructure)))
    {}
    VFile* GetStructureFile() const override { return fStructure.Get(); }

private:
    VRefPtr<VFile> fStructure;
};

class JournalAtOpening : public ::testing::Test {
protected:
    void SetUp() override
    {
        fTemp = std::make_unique<TempFolder>("ovak-journal-opening");
        fs::create_directories(P("db"));
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("db/Shop.8zs")), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fPeople = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(fPeople) << err;
        ASSERT_EQ(fBase->CreateDataFile(VString(P("db/Shop.8ZD"))), VE_OK);
        fContext = Adopt(fBase->NewContext());
        fDatabase = new ShopDatabase(fBase.Get(), Path("db/Shop.8zs"));
        opening_SetMaintenanceServices(&fServices);
    }
    void TearDown() override
    {
        opening_SetMaintenanceServices(nullptr);
        if (fDatabase != nullptr)
            fDatabase->Release(nullptr);
        fContext = nullptr;
        fPeople = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    VFilePath Path(const std::string& inName) const { return VFilePath(VString(P(inName).c_str())); }
    void Add(int i)
    {
        VError err;
        auto r = Adopt(fPeople->NewRecord(fContext.Get(), err));
        ASSERT_TRUE(r) << err;
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    std::string Rows()
    {
        fBase->FlushData();
        const std::string file = "'" + P("db/Shop.8ZD") + "'";
        std::string table = Output("sqlite3 -readonly " + file +
                                   " \"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'db8z%' "
                                   "AND name NOT LIKE 'sqlite%' LIMIT 1\"");
        while (!table.empty() && table.back() == '\n')
            table.pop_back();
        return Output("sqlite3 -readonly " + file + " 'SELECT count(*) FROM \"" + table + "\"'");
    }
    std::string Recorded()
    {
        VFilePath journal;
        return opening_ReadRecordedJournal(fBase.Get(), Path("db/Shop.8ZD"), journal) ? journal.GetPath().ToStdString()
                                                                                      : std::string();
    }
    int16_t Open() { return opening_OpenJournal(*fDatabase, Path("db/Shop.8ZD"), false, 2); }
    // The data file runs with its journal, which is recorded; then the file
    // is closed and opened again without it, as at the next opening.
    void RunWithJournal(const std::string& inJournal, int inRecords)
    {
        ASSERT_EQ(fBase->OpenJournal(VString(P(inJournal).c_str())), VE_OK);
        ASSERT_EQ(opening_RecordJournal(fBase.Get(), Path("db/Shop.8ZD"), Path(inJournal)), VE_OK);
        for (int i = 1; i <= inRecords; ++i)
            Add(i);
    }
    void Reopen()
    {
        fContext = nullptr;
        fBase->CloseJournal();
        fBase->CloseDataFile();
        ASSERT_EQ(fBase->OpenDataFile(VString(P("db/Shop.8ZD").c_str()), true), VE_OK);
        fContext = Adopt(fBase->NewContext());
    }

    std::unique_ptr<TempFolder> fTemp;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fPeople;
    VRefPtr<CDB8ZBaseContext> fContext;
    ShopDatabase* fDatabase = nullptr;
    VBackupMaintenanceServices fServices;
};

TEST_F(JournalAtOpening, ALinkedJournalOpensWithoutAQuestion)
{
    RunWithJournal("db/Shop.journal", 2);
    Reopen();
    dialogtest::ScriptedUser user;
    EXPECT_EQ(Open(), kJournalOpen_OK);
    EXPECT_TRUE(user.fShown.empty());
    ASSERT_TRUE(fBase->HasJournal());
    EXPECT_EQ(fs::path(fBase->GetJournalPath().ToStdString()), fs::path(P("db/Shop.journal")));
    // The changes of this run go on in the same journal.
    const int64_t before = fBase->GetJournalNextOperation();
    Add(3);
    EXPECT_GT(fBase->GetJournalNextOperation(), before);
}

TEST_F(JournalAtOpening, AMissingJournalIsLeftToTheUser)
{
    // Another journal of this data file, to be picked.
    ASSERT_EQ(fBase->OpenJournal(VString(P("db/Other.journal").c_str())), VE_OK);
    fBase->CloseJournal();
    struct Case {
        const char* fButton;
        std::vector<VScriptedAnswer> fFiles;
        int16_t fResult;
        bool fJournal;           // the engine writes a journal afterwards
        std::string fRecorded;   // the journal the next opening finds
        std::string fNext;       // the journal from the next backup on
    };
    const std::vector<Case> cases = {
        {"bOpen",
         {VScriptedAnswer::Path(EQuestionKind::kFileOpen, VString(P("db/Other.journal").c_str()))},
         kJournalOpen_OK,
         true,
         P("db/Other.journal"),
         ""},
        {"bCreate",
         {VScriptedAnswer::Path(EQuestionKind::kFileSave, VString(P("db/Fresh").c_str()))},
         kJournalOpen_OK,
         false,
         "",
         P("db/Fresh.journal")},
        {"bDebug", {}, kJournalOpen_OK, false, "", ""},
        {"bCancel", {}, kJournalOpen_NoJournal, false, P("db/Shop.journal"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fButton);
        fs::remove(P("db/Shop.journal"));
        ASSERT_EQ(opening_RecordJournal(fBase.Get(), Path("db/Shop.8ZD"), Path("db/Shop.journal")), VE_OK);
        ASSERT_EQ(RemoveNextFilePathInJournalFileBag(fBase.Get()), VE_OK);
        ASSERT_TRUE(fDatabase->SetStructJournalFlagEnabled(true));
        Reopen();
        dialogtest::ScriptedUser user;
        for (const VScriptedAnswer& a : c.fFiles)
            VScriptedAnswers::Get().Push(a);
        user.Click("LogFileNotFound", c.fButton);
        EXPECT_EQ(Open(), c.fResult);
        EXPECT_EQ(user.Pending("LogFileNotFound"), 0u);
        EXPECT_EQ(fBase->HasJournal(), c.fJournal);
        EXPECT_EQ(fs::path(Recorded()), fs::path(c.fRecorded));
        VFilePath next;
        ReadNextFilePathInJournalFileBag(fBase.Get(), Path("db/Shop.8ZD"), next);
        EXPECT_EQ(fs::path(next.GetPath().ToStdString()), fs::path(c.fNext));
        // Going on without a journal: the structure no longer asks for one.
        EXPECT_EQ(fDatabase->GetStructJournalFlagEnabled(), std::string(c.fButton) != "bDebug");
        // The missing journal is never made up again behind the user's back.
        EXPECT_FALSE(fs::exists(P("db/Shop.journal")));
    }
}

TEST_F(JournalAtOpening, AnotherDataFilesJournalIsRefusedAndLeftAsItIs)
{
    VError err;
    auto other = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("o.8zs")), nullptr, err));
    ASSERT_TRUE(other);
    ASSERT_EQ(other->CreateDataFile(VString(P("o.8ZD"))), VE_OK);
    ASSERT_EQ(other->OpenJournal(VString(P("o.journal"))), VE_OK);
    other->Close();
    const auto size = fs::file_size(P("o.journal"));
    ASSERT_EQ(opening_RecordJournal(fBase.Get(), Path("db/Shop.8ZD"), Path("o.journal")), VE_OK);
    Reopen();
    dialogtest::ScriptedUser user;
    user.Click("LogFileNotFound", "bCancel");
    EXPECT_EQ(Open(), kJournalOpen_NoJournal);
    EXPECT_EQ(user.Pending("LogFileNotFound"), 0u);
    EXPECT_FALSE(fBase->HasJournal());
    EXPECT_EQ(fs::file_size(P("o.journal")), size);
}

// The data file goes back to a copy made after two records (a restored
// backup) while its journal has four: the journal holds two operations the
// data file lacks.
class RestoredDataFile : public JournalAtOpening {
protected:
    void SetUp() override
    {
        JournalAtOpening::SetUp();
        RunWithJournal("db/Shop.journal", 2);
        int64_t next = 0;
        ASSERT_EQ(fBase->CopyDataFileForBackup(VString(P("copy.8ZD").c_str()), next), VE_OK);
        Add(3);
        Add(4);
        ASSERT_EQ(Rows(), "4\n");
        fContext = nullptr;
        fBase->CloseJournal();
        fBase->CloseDataFile();
        fs::copy_file(P("copy.8ZD"), P("db/Shop.8ZD"), fs::copy_options::overwrite_existing);
        for (const char* side : {"-wal", "-shm"})
            fs::remove(P("db/Shop.8ZD") + side);
        ASSERT_EQ(fBase->OpenDataFile(VString(P("db/Shop.8ZD").c_str()), true), VE_OK);
        fContext = Adopt(fBase->NewContext());
        ASSERT_EQ(Rows(), "2\n");
    }
};

TEST_F(RestoredDataFile, IntegratingBringsTheMissingOperationsBack)
{
    dialogtest::ScriptedUser user;
    user.Then("BackupIntegrat", [](V8ZDialog* d) { d->DoObjectAction(VString("b_OK")); });
    EXPECT_EQ(Open(), kJournalOpen_OK);
    EXPECT_EQ(user.Pending("BackupIntegrat"), 0u);
    EXPECT_EQ(Rows(), "4\n");
    ASSERT_TRUE(fBase->HasJournal());
    EXPECT_EQ(fs::path(fBase->GetJournalPath().ToStdString()), fs::path(P("db/Shop.journal")));
    // The data file and its journal now go on together: the next opening
    // asks nothing and integrates nothing twice.
    Add(5);
    Reopen();
    dialogtest::ScriptedUser next;
    EXPECT_EQ(Open(), kJournalOpen_OK);
    EXPECT_TRUE(next.fShown.empty());
    EXPECT_EQ(Rows(), "5\n");
}

TEST_F(RestoredDataFile, RefusingPutsTheJournalAsideAndStartsANewOne)
{
    const auto size = fs::file_size(P("db/Shop.journal"));
    dialogtest::ScriptedUser user;
    user.Then("BackupIntegrat", [](V8ZDialog* d) {
        d->SetBool(VString("br_Integrate"), false, true);
        d->SetBool(VString("br_NewJournal"), true, true);
        d->DoObjectAction(VString("b_OK"));
    });
    EXPECT_EQ(Open(), kJournalOpen_OK);
    EXPECT_EQ(Rows(), "2\n");
    // "Shop 2026-03-07 09h05m02s.journal" beside a new journal at the old path.
    std::string aside;
    for (const auto& entry : fs::directory_iterator(P("db")))
        if (entry.path().filename().string().rfind("Shop ", 0) == 0)
            aside = entry.path().filename().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.size(), std::string("Shop 2026-03-07 09h05m02s.journal").size()) << aside;
    EXPECT_EQ(aside.substr(aside.size() - 8), ".journal");
    EXPECT_EQ(fs::file_size(P("db/") + aside), size);
    ASSERT_TRUE(fBase->HasJournal());
    EXPECT_LT(fs::file_size(P("db/Shop.journal")), size);
    EXPECT_FALSE(fDatabase->GetStructJournalFlagEnabled());
}

TEST_F(RestoredDataFile, SettingsThatIntegrateAutomaticallyAskNothingAndTheBackupJournalSaysSo)
{
    VBackupDatabaseState& state = xBackupGetState(Path("db/Shop.8zs"), Path("db/Shop.8ZD"));
    GetBackupPref(state)->GetValues().fAutomaticLogIntegration = true;
    dialogtest::ScriptedUser user;
    EXPECT_EQ(Open(), kJournalOpen_OK);
    GetBackupPref(state)->GetValues().fAutomaticLogIntegration = false;
    EXPECT_TRUE(user.fShown.empty());
    EXPECT_EQ(Rows(), "4\n");
    ASSERT_TRUE(state.fJournal);
    VString text;
    ASSERT_EQ(VFile(state.fJournal->GetFile()).GetContentAsString(text, VTC_UTF_8), VE_OK);
    EXPECT_NE(text.ToStdString().find("*** Automatic log integration"), std::string::npos) << text.ToStdString();
}

TEST_F(RestoredDataFile, ACancelledIntegrationStopsTheOpening)
{
    const auto size = fs::file_size(P("db/Shop.journal"));
    dialogtest::ScriptedUser user;
    user.Click("BackupIntegrat", "bCancel");
    EXPECT_EQ(Open(), kJournalOpen_Integration);
    EXPECT_EQ(Rows(), "2\n");
    EXPECT_FALSE(fBase->HasJournal());
    EXPECT_EQ(fs::file_size(P("db/Shop.journal")), size);
}

// Headless, nobody can be asked: the opening stops with a message that names
// the journal and the setting that integrates it, and nothing is changed.
TEST_F(RestoredDataFile, AHeadlessOpeningNamesTheJournalAndTheSetting)
{
    static std::vector<std::string> sAlerts;
    sAlerts.clear();
    const ovak::VOpeningHost saved = opening_GetHost();
    ovak::VOpeningHost host = saved;
    host.fAlert = [](const VString& inText) { sAlerts.push_back(inText.ToStdString()); };
    opening_SetHost(host);
    const auto size = fs::file_size(P("db/Shop.journal"));
    const int16_t opened = Open();
    opening_SetHost(saved);
    EXPECT_EQ(opened, kJournalOpen_Integration);
    EXPECT_EQ(Rows(), "2\n");
    EXPECT_EQ(fs::file_size(P("db/Shop.journal")), size);
    ASSERT_EQ(sAlerts.size(), 1u);
    EXPECT_NE(sAlerts[0].find(P("db/Shop.journal")), std::string::npos) << sAlerts[0];
    EXPECT_NE(sAlerts[0].find("AutomaticLogIntegration"), std::string::npos) << sAlerts[0];
}

}   // namespace

// The data file is a copy made after four records while the journal beside
// it is an older one that ends after two: the copy holds operations the
// journal lacks, so the journal cannot be written on.
TEST_F(JournalAtOpening, AJournalEndingBeforeTheDataFileIsKeptAsideAndTheNextBackupStartsANewOne)
{
    RunWithJournal("db/Shop.journal", 2);
    fBase->CloseJournal();
    fs::copy_file(P("db/Shop.journal"), P("older.journal"));
    ASSERT_EQ(fBase->OpenJournal(VString(P("db/Shop.journal").c_str())), VE_OK);
    Add(3);
    Add(4);
    int64_t next = 0;
    ASSERT_EQ(fBase->CopyDataFileForBackup(VString(P("copy.8ZD").c_str()), next), VE_OK);
    fContext = nullptr;
    fBase->CloseJournal();
    fBase->CloseDataFile();
    fs::copy_file(P("copy.8ZD"), P("db/Shop.8ZD"), fs::copy_options::overwrite_existing);
    fs::copy_file(P("older.journal"), P("db/Shop.journal"), fs::copy_options::overwrite_existing);
    for (const char* side : {"-wal", "-shm"})
        fs::remove(P("db/Shop.8ZD") + side);
    ASSERT_EQ(fBase->OpenDataFile(VString(P("db/Shop.8ZD").c_str()), true), VE_OK);
    fContext = Adopt(fBase->NewContext());
    const auto size = fs::file_size(P("db/Shop.journal"));

    xBackupInstallScheduler();
    ASSERT_NE(xBackupGetScheduler(), nullptr);
    xBackupGetScheduler()->SetForceBackup(false);
    dialogtest::ScriptedUser user;
    EXPECT_EQ(Open(), kJournalOpen_OK);
    EXPECT_TRUE(user.fShown.empty());
    EXPECT_EQ(Rows(), "4\n");
    // Nothing is written on in the older journal, and nothing integrated.
    EXPECT_FALSE(fBase->HasJournal());
    EXPECT_EQ(Recorded(), "");
    std::string aside;
    for (const auto& entry : fs::directory_iterator(P("db")))
        if (entry.path().filename().string().rfind("Shop ", 0) == 0)
            aside = entry.path().filename().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(fs::file_size(P("db/") + aside), size);
    EXPECT_FALSE(fs::exists(P("db/Shop.journal")));
    // The next backup starts the journal again at its path, and soon.
    VFilePath nextJournal;
    ASSERT_TRUE(ReadNextFilePathInJournalFileBag(fBase.Get(), Path("db/Shop.8ZD"), nextJournal));
    EXPECT_EQ(fs::path(nextJournal.GetPath().ToStdString()), fs::path(P("db/Shop.journal")));
    EXPECT_TRUE(xBackupGetScheduler()->GetForceBackup());
    xBackupGetScheduler()->SetForceBackup(false);
}

// A damaged data file without backup is rebuilt from its recorded journal
// when that journal holds its whole history; a journal that began on a data
// file already holding records cannot, and nothing is touched.
TEST_F(JournalAtOpening, ADamagedDataFileIsRebuiltFromAJournalOfItsWholeHistory)
{
    RunWithJournal("db/Shop.journal", 4);
    const VUUID link = fBase->GetDataUUID();
    fContext = nullptr;
    fBase->FlushData();
    fBase->CloseJournal();
    fBase->CloseDataFile();
    // The last page of the data file is overwritten.
    {
        const auto size = fs::file_size(P("db/Shop.8ZD"));
        std::FILE* f = std::fopen(P("db/Shop.8ZD").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, long(size) - 4096, SEEK_SET);
        const std::string junk(4096, '\xff');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
    }
    db_SetHostDatabase(fDatabase);
    VFile data(Path("db/Shop.8ZD"));
    dialogtest::ScriptedUser user;
    user.Then("BackupRestoreManual", [](V8ZDialog* d) { d->DoObjectAction(VString("b_next")); });
    const bool rebuilt = fServices.IntegrateJournal(&data);
    db_SetHostDatabase(nullptr);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(user.Pending("BackupRestoreManual"), 0u);
    // The damaged file is kept aside; the new one holds the four records
    // under the journal's data link, and names the journal.
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(P("db")))
        aside = aside || entry.path().filename().string().find("damaged") != std::string::npos;
    EXPECT_TRUE(aside);
    ASSERT_EQ(fBase->OpenDataFile(VString(P("db/Shop.8ZD").c_str()), true), VE_OK);
    fContext = Adopt(fBase->NewContext());
    EXPECT_EQ(fBase->GetDataUUID(), link);
    EXPECT_EQ(Rows(), "4\n");
    EXPECT_EQ(fs::path(Recorded()), fs::path(P("db/Shop.journal")));
    // The next opening finds the journal linked and asks nothing.
    dialogtest::ScriptedUser next;
    EXPECT_EQ(Open(), kJournalOpen_OK);
    EXPECT_TRUE(next.fShown.empty());
    EXPECT_TRUE(fBase->HasJournal());
}

TEST_F(JournalAtOpening, AJournalBegunOnRecordsCannotRebuildTheDataFile)
{
    Add(1);
    Add(2);
    RunWithJournal("db/Shop.journal", 2);
    fContext = nullptr;
    fBase->FlushData();
    fBase->CloseJournal();
    fBase->CloseDataFile();
    const auto size = fs::file_size(P("db/Shop.8ZD"));
    db_SetHostDatabase(fDatabase);
    VFile data(Path("db/Shop.8ZD"));
    dialogtest::ScriptedUser user;
    const bool rebuilt = fServices.IntegrateJournal(&data);
    db_SetHostDatabase(nullptr);
    EXPECT_FALSE(rebuilt);
    EXPECT_TRUE(user.fShown.empty());
    EXPECT_EQ(fs::file_size(P("db/Shop.8ZD")), size);
    ASSERT_EQ(fBase->OpenDataFile(VString(P("db/Shop.8ZD").c_str()), true), VE_OK);
    fContext = Adopt(fBase->NewContext());
}
