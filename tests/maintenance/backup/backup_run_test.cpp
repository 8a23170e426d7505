// A full backup of a real base with its journal, restored into another
// folder and brought up to date by integrating the journal; names, old-set
// removal, history and backup journal text; failures of the destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/DB8ZBagKeys.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupJournalFile.h"
#include "maintenance/detail/VBackupMaintenanceServices.h"
#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/detail/VJournalCommands.h"
#include "maintenance/detail/VRollback.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VLanguageFileDialog.h"
#include "opening/host/V8ZJournalOpening.h"
#include "platform/engine/DB8ZDataProperties.h"
#include "platform/engine/DB8ZJournal.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

using namespace ovak;
using namespace ovak::test;
using filetest::Output;
using filetest::TempFolder;

namespace {

std::string Dump(const std::string& inDataFile)
{
    std::string tables = Output("sqlite3 -readonly '" + inDataFile +
                                "' \"SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'db8z%' "
                                "AND name NOT LIKE 'sqlite%' ORDER BY name\"");
    std::string out;
    std::istringstream lines(tables);
    for (std::string name; std::getline(lines, name);)
        out += name + ":\n" +
               Output("sqlite3 -readonly '" + inDataFile + "' 'SELECT rowid, * FROM \"" + name + "\" ORDER BY rowid'");
    return out;
}

class BackupRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fTemp = std::make_unique<TempFolder>("ovak-backup-run");
        fTemp->Write("db/Settings/settings.8ZSettings", "<settings/>");
        fTemp->Write("db/notes.txt", "attached notes");
        VError err;
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("db/Invoices.8zs")), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fPeople = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_EQ(fBase->CreateDataFile(VString(P("db/Invoices.8ZD"))), VE_OK);
        ASSERT_EQ(fBase->OpenJournal(VString(P("db/Invoices.journal"))), VE_OK);
        fContext = Adopt(fBase->NewContext());
        fHistory = std::make_unique<VBackupHistory>(VString(P("db/Invoices.8zs")), Folder("user"));
        fJournal = std::make_unique<VBackupJournal>(Folder("db/Logs"));
    }
    void TearDown() override
    {
        fContext = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    VFilePath Folder(const std::string& inName) const { return VFilePath(VString(P(inName) + "/")); }
    void Add(int i, const char* inName)
    {
        VError err;
        auto r = Adopt(fPeople->NewRecord(fContext.Get(), err));
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kString, VString(inName)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    VBackupRunInput Input()
    {
        VBackupRunInput in;
        in.fBase = fBase.Get();
        in.fStructureFile = VFilePath(VString(P("db/Invoices.8zs")));
        in.fDataFile = VFilePath(VString(P("db/Invoices.8ZD")));
        in.fPrefs.fDestinationFolder = VString(P("backups"));
        in.fPrefs.fAttachments = {VString("./notes.txt"), VString(P("db/missing.txt"))};
        in.fHistory = fHistory.get();
        in.fJournal = fJournal.get();
        return in;
    }

    std::unique_ptr<TempFolder> fTemp;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZTable> fPeople;
    VRefPtr<CDB8ZBaseContext> fContext;
    std::unique_ptr<VBackupHistory> fHistory;
    std::unique_ptr<VBackupJournal> fJournal;
};

}   // namespace

TEST_F(BackupRun, BackupRestoreAndIntegrationGiveTheOriginalRecords)
{
    for (int i = 0; i < 30; ++i)
        Add(i, "before the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fRedundancy = 2;
    in.fPrefs.fInterlacing = 1;
    int32_t ended = -5;
    in.fOnEnd = [&](int32_t inCode) { ended = inCode; };
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    EXPECT_EQ(xBackupGetLastError(), kBackup_OK);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(std::filesystem::exists(P("backups/Invoices[0001].8BK")));
    EXPECT_TRUE(std::filesystem::exists(P("backups/Invoices[0000].8BL")));
    EXPECT_EQ(fHistory->GetCurrentBackupNumber(), 1);
    // The base goes on in a fresh journal at the same path.
    EXPECT_EQ(fBase->GetJournalPath().ToStdString(), P("db/Invoices.journal"));
    EXPECT_FALSE(std::filesystem::exists(P("db/.Invoices.journal.backup")));

    // The history, read back by another object, and the journal text.
    VBackupHistory reread(VString(P("db/Invoices.8zs")), Folder("user"));
    ASSERT_EQ(reread.Load(Folder("elsewhere")), VE_OK);   // found through lastBackupHistory.json
    ASSERT_EQ(reread.GetEntries().size(), 1u);
    EXPECT_EQ(reread.GetEntries()[0].fBackupPath.ToStdString(), P("backups/Invoices[0001].8BK"));
    EXPECT_EQ(reread.GetEntries()[0].fLogPath.ToStdString(), P("backups/Invoices[0000].8BL"));
    EXPECT_EQ(reread.GetEntries()[0].fStatus, kBackup_OK);   // a good backup says it succeeded
    std::string journalText = fTemp->Read("db/Logs/Backup journal[001].txt");
    EXPECT_NE(journalText.find("*** Full Backup\r\nCreating archive : " + P("backups/Invoices[0001].8BK")),
              std::string::npos);
    EXPECT_NE(journalText.find(P("db/notes.txt") + " [OK]"), std::string::npos);
    EXPECT_NE(journalText.find(P("db/missing.txt") + " [NOT FOUND]"), std::string::npos);

    // Later changes live only in the current journal.
    Add(100, "after the backup");
    Add(101, "after the backup too");
    fContext = nullptr;
    fBase->Close();
    fBase = nullptr;

    ASSERT_EQ(xBackupRestoreArchive(VFilePath(VString(P("backups/Invoices[0001].8BK"))), Folder("restored")), VE_OK);
    for (const char* name : {"Invoices.8zs", "Invoices.8ZD", "Settings/settings.8ZSettings", "notes.txt"})
        EXPECT_TRUE(std::filesystem::exists(P("restored/") + name)) << name;
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("restored/Invoices.8ZD") + "' 'PRAGMA integrity_check'"), "ok\n");
    EXPECT_NE(Dump(P("restored/Invoices.8ZD")), Dump(P("db/Invoices.8ZD")));

    VError err;
    auto restored = Adopt(CDB8ZManager::Get()->OpenBase(VString(P("restored/Invoices.8zs")), 0, true, err));
    ASSERT_TRUE(restored) << err;
    ASSERT_EQ(restored->OpenDataFile(VString(P("restored/Invoices.8ZD")), true), VE_OK);
    // The journal backup brings nothing the backup does not hold; the current journal brings the rest.
    VFilePath journalBackup;
    ASSERT_EQ(xBackupExtractJournalBackup(VFilePath(VString(P("backups/Invoices[0000].8BL"))), journalBackup), VE_OK);
    EXPECT_EQ(journalBackup.GetPath().ToStdString(), P("backups/Invoices[0000].integrate/Invoices.journal"));
    int64_t count = -1;
    ASSERT_EQ(IntegrateJournalFile(journalBackup, restored.Get(), 0, 0, count), VE_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(IntegrateJournalFile(VFilePath(VString(P("db/Invoices.journal"))), restored.Get(), 0, 0, count), VE_OK);
    EXPECT_GT(count, 0);
    restored->FlushData();
    restored->Close();
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("restored/Invoices.8ZD") + "' 'PRAGMA integrity_check'"), "ok\n");
    EXPECT_EQ(Dump(P("restored/Invoices.8ZD")), Dump(P("db/Invoices.8ZD")));
    // The journal was copied beside itself under a dated name first.
    int dated = 0;
    for (const auto& entry : std::filesystem::directory_iterator(P("db")))
        if (entry.path().filename().string().rfind("Invoices 2", 0) == 0)
            ++dated;
    EXPECT_EQ(dated, 1);
}

TEST_F(BackupRun, JournalOfAnotherDataFileIsNotIntegrated)
{
    Add(1, "one");
    fContext = nullptr;
    VError err;
    auto other = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("o.8zs")), nullptr, err));
    ASSERT_TRUE(Adopt(other->CreateTable(VString("People"), PeopleFields(), err)));
    ASSERT_EQ(other->CreateDataFile(VString(P("o.8ZD"))), VE_OK);
    int64_t count = 0;
    EXPECT_EQ(IntegrateJournalFile(VFilePath(VString(P("db/Invoices.journal"))), other.Get(), 0, 0, count),
              MakeError(FourCC("dbmg"), 1179));
    // A journal that cannot be opened is an error, not a silent success.
    fTemp->Write("broken.journal", "nothing like a journal");
    EXPECT_NE(IntegrateJournalFile(VFilePath(VString(P("broken.journal"))), other.Get(), 0, 0, count), VE_OK);
    other->Close();
}

TEST_F(BackupRun, DestinationThatCannotBeCreatedIs1407)
{
    fTemp->Write("blocker", "a file where the folder should be");
    VBackupRunInput in = Input();
    in.fPrefs.fDestinationFolder = VString(P("blocker/backups"));
    EXPECT_EQ(xBackupSaveAllFile(in), kBackup_DestinationFolder);
    EXPECT_NE(fTemp->Read("db/Logs/Backup journal[001].txt")
                  .find("Error reported : Destination folder can not be created : " + P("blocker/backups")),
              std::string::npos);
    // The startup method refusing gives 1406, and the end method gets its result.
    in = Input();
    in.fOnStart = [] { return 1; };
    int32_t ended = 0;
    in.fOnEnd = [&](int32_t inCode) { ended = inCode; };
    EXPECT_EQ(xBackupSaveAllFile(in), kBackup_Cancelled);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(std::filesystem::exists(P("backups/Invoices[0001].8BK")));
}

// One call removes one set: archive n with its segments and journal backup
// n - 1 with its segments, names compared without regard to case.
TEST_F(BackupRun, OldSetsAreRemovedByNameInAnyCase)
{
    for (const char* name : {"Invoices[0003].8BK", "Invoices[0003].8bk.1", "invoices[0002].8bl", "Invoices[0003].8BKx",
                             "Invoices[0003].8BK.1a", "Invoices[0004].8BK", "Other[0003].8BK", "Invoices[0003].8BL"})
        fTemp->Write(std::string("old/") + name, "x");
    std::vector<VString> archives, journals;
    xBackupRemoveArchives(Folder("old"), VString("Invoices"), 3, &archives, &journals);
    std::sort(archives.begin(), archives.end(),
              [](const VString& a, const VString& b) { return a.ToStdString() < b.ToStdString(); });
    ASSERT_EQ(archives.size(), 2u);
    EXPECT_EQ(archives[0].ToStdString(), P("old/Invoices[0003].8BK"));
    EXPECT_EQ(archives[1].ToStdString(), P("old/Invoices[0003].8bk.1"));
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(journals[0].ToStdString(), P("old/invoices[0002].8bl"));
    for (const char* gone : {"Invoices[0003].8BK", "Invoices[0003].8bk.1", "invoices[0002].8bl"})
        EXPECT_FALSE(std::filesystem::exists(P(std::string("old/") + gone))) << gone;
    for (const char* kept : {"Invoices[0003].8BKx", "Invoices[0003].8BK.1a", "Invoices[0004].8BK", "Other[0003].8BK",
                             "Invoices[0003].8BL"})
        EXPECT_TRUE(std::filesystem::exists(P(std::string("old/") + kept))) << kept;
    // No set carries a number of 0 or below.
    fTemp->Write("old/Invoices[0000].8BK", "x");
    xBackupRemoveArchives(Folder("old"), VString("Invoices"), 0, &archives, &journals);
    EXPECT_TRUE(archives.empty());
    EXPECT_TRUE(std::filesystem::exists(P("old/Invoices[0000].8BK")));
    // The first set's journal backup is numbered 0 and goes with it; a list
    // not asked for is neither filled nor removed.
    fTemp->Write("old/Invoices[0001].8BK", "x");
    fTemp->Write("old/Invoices[0000].8BL", "x");
    xBackupRemoveArchives(Folder("old"), VString("Invoices"), 1, nullptr, &journals);
    EXPECT_EQ(journals.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(P("old/Invoices[0001].8BK")));
    EXPECT_FALSE(std::filesystem::exists(P("old/Invoices[0000].8BL")));

    // Keeping two sets: the fourth backup removes the second.
    for (int i = 0; i < 4; ++i) {
        Add(i, "x");
        VBackupRunInput in = Input();
        in.fPrefs.fKeepCount = 2;
        in.fPrefs.fAttachments.clear();
        ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(P("backups/Invoices[0001].8BK")));
    EXPECT_FALSE(std::filesystem::exists(P("backups/Invoices[0002].8BK")));
    EXPECT_TRUE(std::filesystem::exists(P("backups/Invoices[0003].8BK")));
    EXPECT_TRUE(std::filesystem::exists(P("backups/Invoices[0004].8BK")));
    EXPECT_FALSE(std::filesystem::exists(P("backups/Invoices[0001].8BL")));
    EXPECT_TRUE(std::filesystem::exists(P("backups/Invoices[0003].8BL")));
}

TEST(BackupHistoryFiles, FilesThatAreNotObjectsAreReplacedAndOthersKept)
{
    TempFolder t("ovak-backup-history");
    t.Write("dest/backupHistory.json", "[1, 2, 3]");
    VBackupHistory a(VString("/db/A.8zs"), VFilePath(VString(t.P("user") + "/")));
    VBackupHistoryEntry entry;
    entry.fBackupNumber = 7;
    entry.fBackupPath = VString("/dest/A[0007].8BK");
    a.AddEntry(entry);
    VFilePath dest(VString(t.P("dest") + "/"));
    ASSERT_EQ(a.Save(dest), VE_OK);
    VBackupHistory b(VString("/db/B.8zs"), VFilePath(VString(t.P("user") + "/")));
    entry.fBackupNumber = 2;
    b.AddEntry(entry);
    ASSERT_EQ(b.Save(dest), VE_OK);
    // Both databases keep their arrays in one file.
    VBackupHistory again(VString("/db/A.8zs"), VFilePath(VString(t.P("user") + "/")));
    ASSERT_EQ(again.Load(dest), VE_OK);
    EXPECT_EQ(again.GetCurrentBackupNumber(), 7);
    std::string text = t.Read("dest/backupHistory.json");
    EXPECT_NE(text.find("/db/A.8zs"), std::string::npos);
    EXPECT_NE(text.find("/db/B.8zs"), std::string::npos);
    EXPECT_NE(t.Read("user/lastBackupHistory.json").find(t.P("dest/backupHistory.json")), std::string::npos);
}

TEST_F(BackupRun, DamagedDataFileIsReplacedByItsLastBackup)
{
    for (int i = 0; i < 12; ++i)
        Add(i, "kept by the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments.clear();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    const std::string expected = Dump(P("db/Invoices.8ZD"));
    fContext = nullptr;
    fBase->Close();
    fBase = nullptr;
    fTemp->Write("db/Invoices.8ZD", "this data file was overwritten by something else");

    VBackupMaintenanceServices services(Folder("user"));
    EXPECT_EQ(services.FindLastBackup(VFilePath(VString(P("db/Invoices.8ZD")))).GetPath().ToStdString(),
              P("backups/Invoices[0001].8BK"));
    VFile data(VFilePath(VString(P("db/Invoices.8ZD"))));
    auto damagedFiles = [&] {
        int damaged = 0;
        for (const auto& entry : std::filesystem::directory_iterator(P("db")))
            if (entry.path().filename().string().find("damaged.8ZD") != std::string::npos)
                ++damaged;
        return damaged;
    };
    dialogtest::ScriptedUser user;
    // The user is asked first: cancelled, nothing changes.
    user.Click("BackupRestoreManual", "bCancel");
    EXPECT_FALSE(services.RestoreLastBackup(&data));
    EXPECT_EQ(fTemp->Read("db/Invoices.8ZD"), "this data file was overwritten by something else");
    // Accepted as proposed: restored, the damaged file kept beside under a
    // dated name that the question named; nothing else of the archive is written.
    std::string message;
    user.Then("BackupRestoreManual", [&](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("message"), text);
        message = text.ToStdString();
        d->DoObjectAction(VString("b_next"));
    });
    ASSERT_TRUE(services.RestoreLastBackup(&data));
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("db/Invoices.8ZD") + "' 'PRAGMA integrity_check'"), "ok\n");
    EXPECT_EQ(Dump(P("db/Invoices.8ZD")), expected);
    EXPECT_EQ(damagedFiles(), 1);
    EXPECT_NE(message.find("damaged.8ZD"), std::string::npos) << message;
    // The damaged files deleted at the user's choice.
    fTemp->Write("db/Invoices.8ZD", "damaged again");
    user.Click("BackupRestoreManual", "rd_Delete");
    user.Click("BackupRestoreManual", "b_next");
    ASSERT_TRUE(services.RestoreLastBackup(&data));
    EXPECT_EQ(Dump(P("db/Invoices.8ZD")), expected);
    EXPECT_EQ(damagedFiles(), 1);
    // Settings that restore automatically ask nothing.
    GetBackupPref(xBackupGetState(VFilePath(VString(P("db/Invoices.8zs"))), data.GetPath()))
        ->GetValues()
        .fAutomaticRestore = true;
    fTemp->Write("db/Invoices.8ZD", "damaged once more");
    user.fShown.clear();
    ASSERT_TRUE(services.RestoreLastBackup(&data));
    EXPECT_TRUE(user.fShown.empty());
    EXPECT_EQ(Dump(P("db/Invoices.8ZD")), expected);
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(P("db")))
        kept = kept || (entry.path().filename().string().find("damaged.8ZD") != std::string::npos &&
                        fTemp->Read("db/" + entry.path().filename().string()) == "damaged once more");
    EXPECT_TRUE(kept);
    // A data file without a backup is left alone.
    fTemp->Write("other/Other.8ZD", "x");
    VFile other(VFilePath(VString(P("other/Other.8ZD"))));
    EXPECT_FALSE(services.RestoreLastBackup(&other));
    EXPECT_EQ(fTemp->Read("other/Other.8ZD"), "x");
}

// The journal's operations exported as JSON (command 1352's export) from a
// first operation on, and the data file's own properties that keep the
// journal's path across openings.
TEST_F(BackupRun, JournalExportsItsOperationsAsJSON)
{
    Add(1, "first");
    Add(2, "second");
    VFilePath file;
    const VFilePath journal(VString(P("db/Invoices.journal")));
    ASSERT_EQ(ExportJournalToJSON(journal, Folder("export"), 0, file), VE_OK);
    EXPECT_EQ(file.GetPath().ToStdString(), P("export/JournalExport.json"));
    const std::string all = fTemp->Read("export/JournalExport.json");
    // Each record's creation, inside a transaction, with its field values.
    size_t creates = 0;
    for (size_t at = all.find("\"create\""); at != std::string::npos; at = all.find("\"create\"", at + 1))
        ++creates;
    EXPECT_EQ(creates, 2u) << all;
    EXPECT_NE(all.find("\"second\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"operationNumber\""), std::string::npos);
    // From a later operation on, the first record is left out.
    const size_t second = all.find("\"second\"");
    ASSERT_NE(second, std::string::npos);
    const size_t number = all.rfind("\"operationNumber\"", second);
    const int64_t from = std::stoll(all.substr(all.find(':', number) + 1));
    ASSERT_EQ(ExportJournalToJSON(journal, Folder("export"), from, file), VE_OK);
    const std::string later = fTemp->Read("export/JournalExport.json");
    EXPECT_EQ(later.find("\"first\""), std::string::npos) << later;
    EXPECT_NE(later.find("\"second\""), std::string::npos) << later;
    // A journal that is not one is refused.
    fTemp->Write("db/not.journal", "not a journal");
    EXPECT_NE(ExportJournalToJSON(VFilePath(VString(P("db/not.journal"))), Folder("export"), 0, file), VE_OK);
    VErrorContext::Current().Clear();

    // The data file keeps its own properties, apart from the structure's.
    VValueBag bag;
    ASSERT_TRUE(bag.SetString(StPackedDictionaryKey("filepath"), VString("./Invoices.journal")));
    ASSERT_EQ(db8z_SetDataFileExtraProperties(fBase.Get(), &bag), VE_OK);
    VRefPtr<VValueBag> read(db8z_RetainDataFileExtraProperties(fBase.Get()), false);
    ASSERT_TRUE(read);
    VString text;
    ASSERT_TRUE(read->GetString(StPackedDictionaryKey("filepath"), text));
    EXPECT_EQ(text.ToStdString(), "./Invoices.journal");
    VRefPtr<VValueBag> structure(fBase->RetainExtraProperties(), false);
    EXPECT_FALSE(structure && structure->AttributeExists(StPackedDictionaryKey("filepath")));
    ASSERT_EQ(db8z_SetDataFileExtraProperties(fBase.Get(), nullptr), VE_OK);
    EXPECT_EQ(db8z_RetainDataFileExtraProperties(fBase.Get()), nullptr);
}

// A rollback restores the last backup's data file beside the current one
// (kept under the time-stamped name) and replays the journal up to the
// chosen operation: exactly the records saved by then.
TEST_F(BackupRun, RollbackGivesTheRecordsOfTheChosenOperation)
{
    for (int i = 0; i < 10; ++i)
        Add(i, "before the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments.clear();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    int64_t chosen = 0;
    for (int i = 10; i < 20; ++i) {
        Add(i, "after the backup");
        if (i == 14)
            chosen = fBase->GetJournalNextOperation() - 1;
    }
    ASSERT_GT(chosen, 0);
    fContext = nullptr;
    fBase->CloseJournal();
    fBase->CloseDataFile();

    VRollbackRequest request;
    request.fArchive = VFilePath(VString(P("backups/Invoices[0001].8BK")));
    request.fJournal = VFilePath(VString(P("db/Invoices.journal")));
    request.fDataFile = VFilePath(VString(P("db/Invoices.8ZD")));
    request.fOperation = chosen;
    request.fTimeStamp = VString(" 2026-01-02 03h04m05.");
    int64_t replayed = 0;
    ASSERT_EQ(xBackupRollback(request, fBase.Get(), replayed), VE_OK);
    EXPECT_GT(replayed, 0);
    fBase->CloseDataFile();
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("db/Invoices.8ZD") +
                     "' 'SELECT count(*), min(Num), max(Num) FROM "
                     "People NOT INDEXED'"),
              "15|0|14\n");
    // The current data file, with all twenty, is kept under the stamped name.
    const std::string kept = P("db/Invoices 2026-01-02 03h04m05.8ZD");
    EXPECT_EQ(Output("sqlite3 -readonly '" + kept + "' 'SELECT count(*) FROM People NOT INDEXED'"), "20\n");
    EXPECT_FALSE(std::filesystem::exists(P("db/rollback.tmp")));

    // No data file: error 600, nothing touched.
    VRollbackRequest none = request;
    none.fDataFile = VFilePath();
    EXPECT_EQ(xBackupRollback(none, fBase.Get(), replayed), MakeError(kCOMPONENT_TOOLBOX, 600));
}

// The rollback a restarted centre finds in its launch bag: the keys are
// consumed once; a bag without an operation does nothing; a missing backup,
// a journal of another data file or one that cannot be read are refused
// before any file moves; a sound bag gives the records at the operation.
TEST_F(BackupRun, RollbackFromTheLaunchBagRunsOnceAndChecksItsKeys)
{
    for (int i = 0; i < 10; ++i)
        Add(i, "before the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments.clear();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    int64_t chosen = 0;
    for (int i = 10; i < 20; ++i) {
        Add(i, "after the backup");
        if (i == 11)
            chosen = fBase->GetJournalNextOperation() - 1;
    }
    fContext = nullptr;
    // A journal of another data file.
    VError err;
    auto other = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("o.8zs")), nullptr, err));
    ASSERT_TRUE(Adopt(other->CreateTable(VString("People"), PeopleFields(), err)));
    ASSERT_EQ(other->CreateDataFile(VString(P("o.8ZD"))), VE_OK);
    ASSERT_EQ(other->OpenJournal(VString(P("o.journal"))), VE_OK);
    other->Close();
    fTemp->Write("broken.journal", "nothing like a journal");
    fBase->CloseJournal();
    fBase->CloseDataFile();

    const VFilePath data(VString(P("db/Invoices.8ZD")));
    const std::string count =
        "sqlite3 -readonly '" + P("db/Invoices.8ZD") + "' 'SELECT count(*), max(Num) FROM People NOT INDEXED'";
    RollbackInfos infos;
    infos.fBackupFile = VFilePath(VString(P("backups/Invoices[0001].8BK")));
    infos.fJournalFile = VFilePath(VString(P("db/Invoices.journal")));
    infos.fOperation = chosen;
    const VString stamp(" 2026-01-02 03h04m05.");
    bool asked = true;
    int64_t replayed = -1;

    VValueBag empty;
    EXPECT_EQ(RunRollbackFromLaunchBag(empty, data, fBase.Get(), stamp, asked, replayed), VE_OK);
    EXPECT_FALSE(asked);

    struct Case {
        const char* fName;
        RollbackInfos fInfos;
    } refused[] = {
        {"missing backup", {VFilePath(VString(P("backups/none.8BK"))), infos.fJournalFile, chosen}},
        {"foreign journal", {infos.fBackupFile, VFilePath(VString(P("o.journal"))), chosen}},
        {"broken journal", {infos.fBackupFile, VFilePath(VString(P("broken.journal"))), chosen}},
        {"no operation", {infos.fBackupFile, infos.fJournalFile, 0}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.fName);
        VValueBag bag;
        WriteRollbackKeys(c.fInfos, data, bag);
        EXPECT_NE(RunRollbackFromLaunchBag(bag, data, fBase.Get(), stamp, asked, replayed), VE_OK);
        EXPECT_TRUE(asked);
        EXPECT_EQ(Output(count), "20|19\n");
        EXPECT_FALSE(std::filesystem::exists(P("db/Invoices 2026-01-02 03h04m05.8ZD")));
        int64_t left = 0;
        EXPECT_FALSE(bag.GetLong8(StPackedDictionaryKey("rollback_operation_number"), left));
        VErrorContext::Current().Clear();
    }

    VValueBag bag;
    WriteRollbackKeys(infos, data, bag);
    VString temporary;
    ASSERT_TRUE(bag.GetString(StPackedDictionaryKey("rollback_tmp_dst_folder"), temporary));
    EXPECT_EQ(temporary.ToStdString(), P("db/rollback.tmp/"));
    ASSERT_EQ(RunRollbackFromLaunchBag(bag, data, fBase.Get(), stamp, asked, replayed), VE_OK);
    EXPECT_TRUE(asked);
    EXPECT_GT(replayed, 0);
    fBase->CloseDataFile();
    EXPECT_EQ(Output(count), "12|11\n");
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("db/Invoices 2026-01-02 03h04m05.8ZD") +
                     "' 'SELECT count(*) FROM People NOT INDEXED'"),
              "20\n");
    // The keys are gone: the same bag does not roll back again.
    EXPECT_EQ(RunRollbackFromLaunchBag(bag, data, fBase.Get(), stamp, asked, replayed), VE_OK);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Output(count), "12|11\n");
}

// The restarted centre asked for a rollback opens on the rollback page,
// whose "Rollback" task gives exactly the records at the chosen operation,
// the current data file kept under the stamped name; the keys are consumed,
// so showing the page again rolls nothing back.
TEST_F(BackupRun, TheCentreRestartedForARollbackRollsBackOnce)
{
    if (VTaskMgr::Get() == nullptr) {
        ASSERT_TRUE(VTaskMgr::Init());
    }
    for (int i = 0; i < 10; ++i)
        Add(i, "before the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments.clear();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    int64_t chosen = 0;
    for (int i = 10; i < 20; ++i) {
        Add(i, "after the backup");
        if (i == 14)
            chosen = fBase->GetJournalNextOperation() - 1;
    }
    fContext = nullptr;
    fPeople = nullptr;
    fBase->Close();
    fBase = nullptr;

    dialogtest::ScriptedUser user;
    VOpeningHost saved = opening_GetHost();
    VOpeningHost host;
    host.fQuit = [] {};
    host.fAlert = [](const VString&) {};
    opening_SetHost(host);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(Adopt(new VFile(VFilePath(VString(P("db/Invoices.8zs"))))).Get(), false);
    params->SetDataFileToOpen(Adopt(new VFile(VFilePath(VString(P("db/Invoices.8ZD"))))).Get(), false);
    params->SetOpenTools(true);
    RollbackInfos infos;
    infos.fBackupFile = VFilePath(VString(P("backups/Invoices[0001].8BK")));
    infos.fJournalFile = VFilePath(VString(P("db/Invoices.journal")));
    infos.fOperation = chosen;
    VValueBag* bag = params->GetExtraBag();
    WriteRollbackKeys(infos, VFilePath(VString(P("db/Invoices.8ZD"))), *bag);
    (void)bag->SetString(StPackedDictionaryKey("which_operation"), VString("rollback"));

    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, params.Get()));
    auto* page = dynamic_cast<MSC_Rollback*>(MSC_Verify::GetCurrent());
    ASSERT_NE(page, nullptr);
    V8ZDialog* d = page->GetDialog();
    EXPECT_EQ(d->GetEnabled(VString("SecureCenter_07"), true), true);
    EXPECT_EQ(d->GetEnabled(VString("SecureCenter_02"), true), false) << "the buttons show the rollback";
    ASSERT_TRUE(page->WaitForRollback(60000));
    EXPECT_EQ(page->GetRollbackError(), VE_OK);
    // The page's timer sees the end.
    for (int i = 0; i < 200 && !d->GetEnabled(VString("SecureCenter_02"), true); ++i) {
        (void)VTask::WaitAndExecuteMessages(20);
        d->Idle();
    }
    EXPECT_EQ(d->GetEnabled(VString("SecureCenter_02"), true), true);
    const std::string count =
        "sqlite3 -readonly '" + P("db/Invoices.8ZD") + "' 'SELECT count(*), max(Num) FROM People NOT INDEXED'";
    EXPECT_EQ(Output(count), "15|14\n");
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(P("db")))
        if (e.path().filename().string().rfind("Invoices ", 0) == 0 && e.path().extension() == ".8ZD")
            kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Output("sqlite3 -readonly '" + kept[0] + "' 'SELECT count(*) FROM People NOT INDEXED'"), "20\n");
    EXPECT_FALSE(bag->AttributeExists(StPackedDictionaryKey("rollback_operation_number")));
    // The journal goes on from the chosen operation; its dated copy keeps
    // the operations rolled back.
    {
        CDB8ZJournalReader reader;
        int64_t operations = 0;
        ASSERT_EQ(reader.Open(VString(P("db/Invoices.journal")), operations), VE_OK);
        ASSERT_GT(operations, 0);
        CDB8ZJournalData* last = nullptr;
        ASSERT_EQ(reader.ReadOperation(operations, &last), VE_OK);
        EXPECT_EQ(last->GetGlobalOperationNumber(), chosen);
        last->Release();
        size_t copies = 0;
        for (const auto& e : std::filesystem::directory_iterator(P("db")))
            copies += e.path().filename().string().rfind("Invoices.journal ", 0) == 0 ||
                      (e.path().filename().string().rfind("Invoices ", 0) == 0 && e.path().extension() == ".journal");
        EXPECT_GE(copies, 1u);
    }

    // Another page, then the rollback page again: nothing more happens.
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, nullptr));
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Rollback, nullptr));
    page = dynamic_cast<MSC_Rollback*>(MSC_Verify::GetCurrent());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsRollbackRunning());
    EXPECT_EQ(Output(count), "15|14\n");
    page->GetDialog()->Close(false);
    opening_SetHost(saved);
}

// The centre's backup page shows the destination, its space, the last
// backup and the attachments; the restore page lists each archive of the
// data file once, shows its content and restores the ticked entries only.
TEST_F(BackupRun, TheCentreShowsTheBackupsAndRestoresTheTickedEntries)
{
    if (VTaskMgr::Get() == nullptr) {
        ASSERT_TRUE(VTaskMgr::Init());
    }
    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", P("config"));
    for (int i = 0; i < 10; ++i)
        Add(i, "kept by the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments = {VString("./notes.txt")};
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    for (int i = 10; i < 13; ++i)
        Add(i, "in the current journal");
    fContext = nullptr;
    fPeople = nullptr;
    fBase->Close();
    fBase = nullptr;

    const VFilePath structure(VString(P("db/Invoices.8zs"))), data(VString(P("db/Invoices.8ZD")));
    VBackupDatabaseState& state = xBackupGetState(structure, data);
    GetBackupPref(state)->GetValues().fDestinationFolder = VString(P("backups"));
    GetBackupPref(state)->GetValues().fAttachments = {VString("./notes.txt")};
    const std::vector<VBackupHistoryEntry> made = fHistory->GetEntries();
    ASSERT_EQ(made.size(), 1u);
    VBackupHistoryEntry gone = made[0], other = made[0];
    gone.fBackupPath = VString(P("backups/gone.8BK"));
    other.fDataPath = VString(P("elsewhere/Invoices.8ZD"));
    for (const VBackupHistoryEntry& e : {made[0], gone, other, made[0]})
        state.fHistory->AddEntry(e);

    dialogtest::ScriptedUser user;
    VOpeningHost saved = opening_GetHost();
    VOpeningHost host;
    host.fQuit = [] {};
    host.fAlert = [](const VString&) {};
    opening_SetHost(host);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(Adopt(new VFile(structure)).Get(), false);
    params->SetDataFileToOpen(Adopt(new VFile(data)).Get(), false);
    params->SetOpenTools(true);
    auto text = [](V8ZDialog* inDialog, const char* inName) {
        VString value;
        (void)inDialog->GetString(VString(inName), value);
        return value.ToStdString();
    };
    auto texts = [](V8ZDialog* inDialog, const char* inName) {
        std::vector<VString> values;
        (void)inDialog->GetTextArray(VString(inName), values);
        std::vector<std::string> out;
        for (const VString& v : values)
            out.push_back(v.ToStdString());
        return out;
    };

    ASSERT_TRUE(MSC_Verify::Show(kMSC_Backup, params.Get()));
    V8ZDialog* d = MSC_Verify::GetCurrent()->GetDialog();
    EXPECT_EQ(text(d, "BAK_C_txt_DestFolderBK"), P("backups"));
    EXPECT_NE(text(d, "BAK_C_txt_FreeSize"), "???");
    EXPECT_EQ(text(d, "BAK_C_txt_FreeSize").substr(text(d, "BAK_C_txt_FreeSize").size() - 3), " MB");
    EXPECT_FALSE(text(d, "BAK_C_txt_LastDate").empty());
    EXPECT_EQ(texts(d, "BAK_C_ContentName"), std::vector<std::string>{"./notes.txt"});
    // Without an open database the backup button does nothing.
    d->DoObjectAction(VString("BAK_C_b_Backup"));
    EXPECT_FALSE(xBackupIsBackupProcessRunning());

    ASSERT_TRUE(MSC_Verify::Show(kMSC_Restore, nullptr));
    auto* restore = dynamic_cast<MSC_Restore*>(MSC_Verify::GetCurrent());
    ASSERT_NE(restore, nullptr);
    d = restore->GetDialog();
    EXPECT_EQ(texts(d, "BAK_X_Backup_list"), std::vector<std::string>{"Invoices[0001].8BK"});
    EXPECT_FALSE(d->GetEnabled(VString("BAK_C_b_Restore"), false)) << "no archive chosen";
    d->SetArraySelection(VString("BAK_X_Backup_list"), 1);
    d->DoObjectAction(VString("BAK_X_Backup_list_LB"));
    EXPECT_EQ(text(d, "BAK_C_txt_Path"), P("backups/Invoices[0001].8BK"));
    EXPECT_EQ(text(d, "BAK_C_txt_DestFolderRe"), P("Invoices[0001]/"));
    const std::vector<std::string> content = texts(d, "BAK_C_ContentName");
    std::vector<double> ticked;
    ASSERT_TRUE(d->GetNumberArray(VString("BAK_C_ContentSel"), ticked));
    ASSERT_EQ(ticked.size(), content.size());
    EXPECT_EQ(std::count(ticked.begin(), ticked.end(), 1.0), int(content.size()));
    size_t notes = content.size();
    for (size_t i = 0; i < content.size(); ++i)
        if (content[i].find("notes.txt") != std::string::npos)
            notes = i;
    ASSERT_LT(notes, content.size());
    ticked[notes] = 0;
    d->SetNumberArray(VString("BAK_C_ContentSel"), ticked);
    d->DoObjectAction(VString("BAK_C_b_Restore"));
    ASSERT_TRUE(restore->WaitForRestore(60000));
    EXPECT_EQ(restore->GetRestoreError(), VE_OK);
    EXPECT_FALSE(std::filesystem::exists(P("Invoices[0001]/notes.txt")));
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("Invoices[0001]/Invoices.8ZD") + "' 'SELECT count(*) FROM People'"),
              "10\n");
    // Check all, uncheck all.
    d->DoObjectAction(VString("BAK_C_b_UncheckAll"));
    ASSERT_TRUE(d->GetNumberArray(VString("BAK_C_ContentSel"), ticked));
    EXPECT_EQ(std::count(ticked.begin(), ticked.end(), 0.0), int(content.size()));

    // With the journal integration: the data file is restored even unticked,
    // then the chosen journal brings the operations after the backup.
    std::filesystem::remove_all(P("Invoices[0001]"));
    static int sAnswers = 0;
    static std::string sJournal;
    sAnswers = 0;
    sJournal = P("db/Invoices.journal");
    VOpeningHost asking = host;
    asking.fConfirm = [](const VString&) { return ++sAnswers == 1; };   // integrate: yes; another: no
    opening_SetHost(asking);
    SetLanguageFileDialogRunner([](const VLanguageFileDialogRequest&, VFilePath& outPath) {
        if (sJournal.empty())
            return false;
        outPath = VFilePath(VString(sJournal));
        sJournal.clear();
        return true;
    });
    d->SetBool(VString("BAK_C_b_IntegrateLog"), true, true);
    d->DoObjectAction(VString("BAK_C_b_Restore"));
    ASSERT_TRUE(restore->WaitForRestore(60000));
    for (int i = 0; i < 200 && restore->IsRestoring(); ++i)
        (void)VTask::WaitAndExecuteMessages(20);
    for (int i = 0; i < 200 && sAnswers < 2; ++i) {
        (void)VTask::WaitAndExecuteMessages(20);
        d->Idle();
    }
    EXPECT_EQ(restore->GetRestoreError(), VE_OK);
    EXPECT_EQ(sAnswers, 2);
    EXPECT_GT(restore->GetIntegratedOperations(), 0);
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("Invoices[0001]/Invoices.8ZD") +
                     "' 'SELECT count(*) FROM People NOT INDEXED'"),
              "13\n");
    SetLanguageFileDialogRunner(nullptr);
    opening_SetHost(host);

    // The rollback page offers the journal backup of the backup; shown, its
    // operations are listed, but it is not rolled back to.
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Rollback, nullptr));
    auto* rollback = dynamic_cast<MSC_Rollback*>(MSC_Verify::GetCurrent());
    ASSERT_NE(rollback, nullptr);
    d = rollback->GetDialog();
    const std::vector<std::string> choices = texts(d, "BAK_C_b_BackupList");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1], "Invoices[0000].8BL");
    EXPECT_TRUE(d->GetEnabled(VString("BAK_C_b_BackupList"), false));
    EXPECT_TRUE(texts(d, "Bkp_Operation").empty()) << "no current journal without the open database";
    d->SetArraySelection(VString("BAK_C_b_BackupList"), 2);
    d->DoObjectAction(VString("BAK_C_b_BackupList"));
    for (int i = 0; i < 500 && rollback->IsParsing(); ++i) {
        (void)VTask::WaitAndExecuteMessages(20);
        d->Idle();
    }
    const std::vector<std::string> operations = texts(d, "Bkp_Operation");
    EXPECT_GE(operations.size(), 10u);
    d->SetNumberArray(VString("LB_Backup"), std::vector<double>(operations.size(), 1));
    d->DoObjectAction(VString("LB_Backup"));
    EXPECT_FALSE(d->GetEnabled(VString("BAK_C_b_Rollback"), false)) << "a journal backup is not rolled back to";
    d->Close(false);
    EXPECT_FALSE(std::filesystem::exists(P("db/rollback.tmp"))) << "the extracted journal goes with the page";
    opening_SetHost(saved);
}

// When a move fails midway, the files moved so far go back: the folder of
// the data file is as it was.
TEST_F(BackupRun, RestoreThatFailsMidwayPutsEveryFileBack)
{
    for (int i = 0; i < 5; ++i)
        Add(i, "kept by the backup");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments.clear();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    fContext = nullptr;
    fBase->Close();
    fBase = nullptr;
    fTemp->Write("db/Invoices.8ZD", "current data");
    fTemp->Write("db/Invoices.8ZD-wal", "current log");
    // The stamped name of the data file is taken by a folder that holds a
    // file: the old data file cannot be renamed there, after its log was.
    fTemp->Write("db/Invoices 2026-01-02 03h04m05.8ZD/blocker", "x");
    const VString stamp(" 2026-01-02 03h04m05.");
    EXPECT_NE(ExtractDataFiles(VFilePath(VString(P("backups/Invoices[0001].8BK"))), Folder("db"), Folder("db/tmp"),
                               true, stamp),
              VE_OK);
    EXPECT_EQ(fTemp->Read("db/Invoices.8ZD"), "current data");
    EXPECT_EQ(fTemp->Read("db/Invoices.8ZD-wal"), "current log");
    EXPECT_FALSE(std::filesystem::exists(P("db/Invoices 2026-01-02 03h04m05.8ZD-wal")));
    EXPECT_FALSE(std::filesystem::exists(P("db/tmp")));
}

// A next journal set in the data file's journal entry takes over at the
// next backup: the current journal is archived, the base writes the next
// one from then on (recorded for the next opening), the entry is removed;
// a sequence number above 1 shows in the journal backup's name. A base
// without a journal starts writing the next one without a journal backup.
TEST_F(BackupRun, TheNextJournalTakesOverAtTheBackup)
{
    Add(1, "in the first journal");
    const VFilePath data(VString(P("db/Invoices.8ZD")));
    const VFilePath next(VString(P("db/Invoices-2.journal")));
    VString path;
    int32_t status = 5;
    GetCurrentJournalFilePath(fBase.Get(), data, path, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(path.ToStdString(), P("db/Invoices.journal"));
    ASSERT_EQ(SetNextFilePathInJournalFileBag(fBase.Get(), data, next), VE_OK);
    GetCurrentJournalFilePath(fBase.Get(), data, path, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(path.ToStdString(), P("db/Invoices-2.journal"));
    // Stored relative to the data file's folder.
    {
        VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(fBase.Get()), false);
        ASSERT_TRUE(bag);
        VString stored;
        ASSERT_TRUE(
            bag->GetUniqueElement(LogFileBagKey::journal_file)->GetString(LogFileBagKey::next_filepath, stored));
        EXPECT_EQ(stored.ToStdString(), "./Invoices-2.journal");
        VRefPtr<VValueBag> changed(bag->Clone(), false);
        ASSERT_TRUE(changed->GetUniqueElement(LogFileBagKey::journal_file)->SetLong(LogFileBagKey::sequence_number, 3));
        ASSERT_EQ(db8z_SetDataFileExtraProperties(fBase.Get(), changed.Get()), VE_OK);
    }

    VBackupRunInput in = Input();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    EXPECT_TRUE(std::filesystem::exists(P("backups/Invoices[0000-0003].8BL")));
    EXPECT_EQ(fBase->GetJournalPath().ToStdString(), P("db/Invoices-2.journal"));
    VFilePath left, recorded;
    EXPECT_FALSE(ReadNextFilePathInJournalFileBag(fBase.Get(), data, left));
    EXPECT_TRUE(opening_ReadRecordedJournal(fBase.Get(), data, recorded));
    EXPECT_EQ(recorded.GetPath().ToStdString(), P("db/Invoices-2.journal"));
    GetCurrentJournalFilePath(fBase.Get(), data, path, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(path.ToStdString(), P("db/Invoices-2.journal"));
    // The operation after the backup goes into the next journal.
    Add(2, "in the next journal");
    int64_t count = 0;
    VRefPtr<CDB8ZJournalReader> reader = AdoptRef(new CDB8ZJournalReader());
    ASSERT_EQ(reader->Open(VString(P("db/Invoices-2.journal")), count, nullptr), VE_OK);
    EXPECT_GT(count, 0);

    // Without a journal: the next one is opened, nothing is archived for it.
    ASSERT_EQ(DisableDatabaseJournalFile(nullptr), VE_INVALID_PARAMETER);
    fBase->CloseJournal();
    const VFilePath third(VString(P("db/Invoices-3.journal")));
    ASSERT_EQ(SetNextFilePathInJournalFileBag(fBase.Get(), data, third), VE_OK);
    in = Input();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    EXPECT_FALSE(std::filesystem::exists(P("backups/Invoices[0001].8BL")));
    EXPECT_FALSE(std::filesystem::exists(P("backups/Invoices[0001-0003].8BL")));
    EXPECT_TRUE(fBase->HasJournal());
    EXPECT_EQ(fBase->GetJournalPath().ToStdString(), P("db/Invoices-3.journal"));
}

namespace {

// The operation numbers of a journal file, in their order.
std::vector<int64_t> OperationNumbers(const VFilePath& inJournal)
{
    std::vector<int64_t> numbers;
    VRefPtr<CDB8ZJournalReader> reader = AdoptRef(new CDB8ZJournalReader());
    int64_t count = 0;
    if (reader->Open(inJournal.GetPath(), count) != VE_OK)
        return numbers;
    for (int64_t i = 1; i <= count; ++i) {
        CDB8ZJournalData* data = nullptr;
        if (reader->ReadOperation(i, &data) != VE_OK)
            break;
        numbers.push_back(data->GetGlobalOperationNumber());
        data->Release();
    }
    return numbers;
}

// The "Num" values of the records a journal file creates.
std::set<int> CreatedNumbers(const VFilePath& inJournal)
{
    std::set<int> numbers;
    VRefPtr<CDB8ZJournalReader> reader = AdoptRef(new CDB8ZJournalReader());
    int64_t count = 0;
    if (reader->Open(inJournal.GetPath(), count) != VE_OK)
        return numbers;
    for (int64_t i = 1; i <= count; ++i) {
        CDB8ZJournalData* data = nullptr;
        if (reader->ReadOperation(i, &data) != VE_OK)
            break;
        for (int32_t f = 1; data->GetKind() == DB8Z_Journal_CreateRecord && f <= data->CountFields(); ++f) {
            if (data->GetFieldNumber(f) != kLong)
                continue;
            std::unique_ptr<VValueSingle> value(data->CreateFieldValue(f));
            if (value)
                numbers.insert(int(value->GetLong()));
        }
        data->Release();
    }
    return numbers;
}

}   // namespace

TEST_F(BackupRun, JournalMovedAsideByAStoppedBackupIsArchivedByTheNextOne)
{
    for (int i = 0; i < 5; ++i)
        Add(i, "before the first backup");
    VBackupRunInput first = Input();
    ASSERT_EQ(xBackupSaveAllFile(first), kBackup_OK);
    for (int i = 10; i < 15; ++i)
        Add(i, "between the backups");
    // A backup killed after it moved the journal aside and switched the base
    // to a fresh one: the operations since the first backup are only there.
    std::filesystem::create_directories(P("db/.Invoices.journal.backup"));
    std::filesystem::rename(P("db/Invoices.journal"), P("db/.Invoices.journal.backup/Invoices.journal"));
    ASSERT_EQ(fBase->SwitchJournal(VString(P("db/Invoices.journal"))), VE_OK);
    for (int i = 20; i < 25; ++i)
        Add(i, "after the stopped backup");
    const int64_t next = fBase->GetJournalNextOperation();

    VBackupRunInput in = Input();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    EXPECT_FALSE(std::filesystem::exists(P("db/.Invoices.journal.backup")));
    // The journal backup holds every operation since the first backup, once
    // and in order, the stopped backup's part first.
    VFilePath journalBackup;
    ASSERT_EQ(xBackupExtractJournalBackup(VFilePath(VString(P("backups/Invoices[0001].8BL"))), journalBackup), VE_OK);
    const std::vector<int64_t> numbers = OperationNumbers(journalBackup);
    ASSERT_FALSE(numbers.empty());
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(numbers.back(), next - 1);

    // The first backup and that journal backup give the records of now.
    fContext = nullptr;
    fBase->FlushData();
    const std::string now = Dump(P("db/Invoices.8ZD"));
    ASSERT_EQ(xBackupRestoreArchive(VFilePath(VString(P("backups/Invoices[0001].8BK"))), Folder("restored")), VE_OK);
    VError err;
    auto restored = Adopt(CDB8ZManager::Get()->OpenBase(VString(P("restored/Invoices.8zs")), 0, true, err));
    ASSERT_TRUE(restored) << err;
    ASSERT_EQ(restored->OpenDataFile(VString(P("restored/Invoices.8ZD")), true), VE_OK);
    int64_t count = 0;
    ASSERT_EQ(IntegrateJournalFile(journalBackup, restored.Get(), 0, 0, count), VE_OK);
    EXPECT_GT(count, 0);
    restored->FlushData();
    restored->Close();
    EXPECT_EQ(Dump(P("restored/Invoices.8ZD")), now);
}

// A stop while the two journals were being joined: joining again gives the
// same operations once.
TEST(JournalAppend, AppendingTwiceAddsEachOperationOnce)
{
    TempFolder t("ovak-journal-append");
    VError err;
    auto base = Adopt(CDB8ZManager::Get()->CreateBase(VString(t.P("A.8zs")), nullptr, err));
    ASSERT_TRUE(base) << err;
    auto table = Adopt(base->CreateTable(VString("People"), PeopleFields(), err));
    ASSERT_EQ(base->CreateDataFile(VString(t.P("A.8ZD"))), VE_OK);
    ASSERT_EQ(base->OpenJournal(VString(t.P("first.journal"))), VE_OK);
    auto context = Adopt(base->NewContext());
    auto add = [&](int i) {
        auto r = Adopt(table->NewRecord(context.Get(), err));
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    };
    add(1);
    add(2);
    ASSERT_EQ(base->SwitchJournal(VString(t.P("second.journal"))), VE_OK);
    add(3);
    context = nullptr;
    base->Close();
    const VFilePath first(VString(t.P("first.journal"))), second(VString(t.P("second.journal")));
    const std::vector<int64_t> a = OperationNumbers(first), b = OperationNumbers(second);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(CDB8ZJournalReader::AppendJournal(first.GetPath(), second.GetPath()), VE_OK);
    ASSERT_EQ(CDB8ZJournalReader::AppendJournal(first.GetPath(), second.GetPath()), VE_OK);
    std::vector<int64_t> joined = a;
    for (int64_t n : b)
        if (n > a.back())
            joined.push_back(n);
    EXPECT_EQ(OperationNumbers(first), joined);
    // A journal reopened before it recorded anything (killed right after a
    // switch) goes on numbering where the one before it stopped.
    VError openErr;
    auto again = Adopt(CDB8ZManager::Get()->OpenBase(VString(t.P("A.8zs")), 0, true, openErr));
    ASSERT_TRUE(again) << openErr;
    ASSERT_EQ(again->OpenDataFile(VString(t.P("A.8ZD")), true), VE_OK);
    ASSERT_EQ(again->OpenJournal(VString(t.P("second.journal"))), VE_OK);
    ASSERT_EQ(again->SwitchJournal(VString(t.P("third.journal"))), VE_OK);
    const int64_t next = again->GetJournalNextOperation();
    again->Close();
    again = Adopt(CDB8ZManager::Get()->OpenBase(VString(t.P("A.8zs")), 0, true, openErr));
    ASSERT_TRUE(again) << openErr;
    ASSERT_EQ(again->OpenDataFile(VString(t.P("A.8ZD")), true), VE_OK);
    ASSERT_EQ(again->OpenJournal(VString(t.P("third.journal"))), VE_OK);
    EXPECT_EQ(again->GetJournalNextOperation(), next);
    again->Close();
    // A journal of another data file is not joined.
    auto other = Adopt(CDB8ZManager::Get()->CreateBase(VString(t.P("B.8zs")), nullptr, err));
    ASSERT_TRUE(Adopt(other->CreateTable(VString("People"), PeopleFields(), err)));
    ASSERT_EQ(other->CreateDataFile(VString(t.P("B.8ZD"))), VE_OK);
    ASSERT_EQ(other->OpenJournal(VString(t.P("other.journal"))), VE_OK);
    other->Close();
    EXPECT_EQ(CDB8ZJournalReader::AppendJournal(first.GetPath(), VString(t.P("other.journal"))),
              MakeError(FourCC("dbmg"), 1179));
    VErrorContext::Current().Clear();
}

TEST_F(BackupRun, DamagedArchiveLeavesTheDestinationAsItWasAndNamesTheSegment)
{
    for (int i = 0; i < 200; ++i)
        Add(i, "a record to restore, long enough to give the archive some body");
    VBackupRunInput in = Input();
    in.fPrefs.fAttachments.clear();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    const std::string archive = P("backups/Invoices[0001].8BK");
    std::string sound;
    {
        std::ifstream file(archive, std::ios::binary);
        sound.assign(std::istreambuf_iterator<char>(file), {});
    }
    ASSERT_GT(sound.size(), 2000u);
    struct Damage {
        const char* fName;
        std::function<void(std::string&)> fApply;
    };
    const Damage damages[] = {
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a flipped bit", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"a zeroed tail", [](std::string& b) { std::fill(b.end() - 512, b.end(), '\0'); }},
        {"header only", [](std::string& b) { b.resize(20); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.fName);
        std::string bytes = sound;
        damage.fApply(bytes);
        {
            std::ofstream file(archive, std::ios::binary | std::ios::trunc);
            file << bytes;
        }
        std::filesystem::remove_all(P("dest"));
        fTemp->Write("dest/Invoices.8ZD", "the data file that was there");
        fTemp->Write("dest/Settings/settings.8ZSettings", "<settings kept='yes'/>");
        VFilePath damaged;
        EXPECT_NE(xBackupRestoreArchive(VFilePath(VString(archive)), Folder("dest"), nullptr, nullptr, &damaged),
                  VE_OK);
        EXPECT_EQ(damaged.GetPath().ToStdString(), archive);
        VErrorContext::Current().Clear();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(P("dest")))
            names.push_back(std::filesystem::relative(entry.path(), P("dest")).string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Invoices.8ZD", "Settings", "Settings/settings.8ZSettings"}));
        EXPECT_EQ(fTemp->Read("dest/Invoices.8ZD"), "the data file that was there");
        EXPECT_EQ(fTemp->Read("dest/Settings/settings.8ZSettings"), "<settings kept='yes'/>");
    }
    // Into a folder that did not exist: nothing stays.
    EXPECT_NE(xBackupRestoreArchive(VFilePath(VString(archive)), Folder("new")), VE_OK);
    VErrorContext::Current().Clear();
    EXPECT_FALSE(std::filesystem::exists(P("new")));
    // The sound archive replaces the files that were there.
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file << sound;
    }
    ASSERT_EQ(xBackupRestoreArchive(VFilePath(VString(archive)), Folder("dest")), VE_OK);
    EXPECT_EQ(Output("sqlite3 -readonly '" + P("dest/Invoices.8ZD") + "' 'PRAGMA integrity_check'"), "ok\n");
    EXPECT_EQ(fTemp->Read("dest/Settings/settings.8ZSettings"), "<settings/>");
    EXPECT_FALSE(std::filesystem::exists(P("dest/.Invoices[0001].8BK.restoring")));
}

// The order of one backup's file operations as the kernel sees them: every
// archive segment and the journal backup are synced, then their folder,
// before the history that names them is renamed into place.
TEST_F(BackupRun, SegmentsAreSyncedBeforeTheHistoryNamesThem)
{
    const bool child = std::getenv("OVAK_BACKUP_TRACED") != nullptr;
    if (!child) {
        if (Output("command -v strace").empty())
            GTEST_SKIP() << "strace is not installed";
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string log = P("trace.txt");
        const std::string out = Output("OVAK_BACKUP_TRACED=" + P("child") + " strace -f -qq -o '" + log +
                                       "' -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,close '" + self +
                                       "' --gtest_filter=BackupRun.SegmentsAreSyncedBeforeTheHistoryNamesThem");
        ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        std::ifstream trace(log);
        ASSERT_TRUE(trace.good());
        std::map<std::string, std::string> open;     // fd: path (the threads share them)
        std::map<std::string, bool> segmentSynced;   // segment path: synced
        bool folderSynced = false, historyRenamed = false;
        const std::string folder = P("child/backups");
        const std::regex openat(R"re(openat\(AT_FDCWD, "([^"]+)", ([A-Z_|]+).*\) = (\d+))re");
        const std::regex sync(R"re((?:fsync|fdatasync)\((\d+)\) += 0)re");
        const std::regex closing(R"re(close\((\d+)\))re");
        const std::regex rename(R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"[^"]+", (?:AT_FDCWD, )?"([^"]+)".*\) = 0)re");
        std::smatch m;
        for (std::string line; std::getline(trace, line);) {
            if (std::regex_search(line, m, openat)) {
                open[m[3]] = m[1];
                const std::string path = m[1];
                if (path.find(".8B") != std::string::npos && path.rfind(folder, 0) == 0 &&
                    m[2].str().find("O_WRONLY") != std::string::npos)
                    segmentSynced[path] = false;
            } else if (std::regex_search(line, m, sync)) {
                const std::string path = open[m[1]];
                if (segmentSynced.count(path) > 0)
                    segmentSynced[path] = true;
                if (path == folder || path == folder + "/") {
                    bool all = true;
                    for (const auto& [name, synced] : segmentSynced)
                        all = all && synced;
                    folderSynced = folderSynced || (all && !segmentSynced.empty());
                }
            } else if (std::regex_search(line, m, closing)) {
                open.erase(m[1]);
            } else if (std::regex_search(line, m, rename) && m[1] == folder + "/backupHistory.json") {
                historyRenamed = true;
                for (const auto& [name, synced] : segmentSynced)
                    EXPECT_TRUE(synced) << name << " not synced before the history names it";
                EXPECT_TRUE(folderSynced) << "the folder of the segments is not synced before the history";
            }
        }
        EXPECT_TRUE(historyRenamed);
        EXPECT_GE(segmentSynced.size(), 3u);   // two segments of the archive and the journal backup
        return;
    }
    for (int i = 0; i < 300; ++i) {
        std::string text(4000, char('a' + i % 26));
        VError err;
        auto r = Adopt(fPeople->NewRecord(fContext.Get(), err));
        ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
        ASSERT_EQ(r->SetFieldValue(kString, VString(text.c_str())), VE_OK);
        ASSERT_EQ(r->Save(), VE_OK);
    }
    VBackupRunInput in = Input();
    in.fPrefs.fDestinationFolder = VString((std::string(std::getenv("OVAK_BACKUP_TRACED")) + "/backups").c_str());
    in.fPrefs.fCompression = 0;
    in.fPrefs.fSegmentSizeMB = 1;
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
}

// The work folder of a stopped backup goes at the next opening; other
// hidden folders and the files of finished sets stay.
TEST_F(BackupRun, WorkFoldersOfAStoppedBackupAreRemoved)
{
    for (const char* name : {".Invoices[0002].tmp/Invoices.8ZD", ".Invoices[12].tmp/x", ".Other[0002].tmp/x",
                             ".Invoices[0002].tmpx/x", "Invoices[0001].8BK"})
        fTemp->Write(std::string("backups/") + name, "x");
    std::filesystem::create_directories(P("elsewhere"));
    std::filesystem::create_directory_symlink(P("elsewhere"), P("backups/.Invoices[0003].tmp"));
    const std::vector<VString> removed = xBackupRemoveStoppedWork(Folder("backups"), VString("Invoices"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].ToStdString(), P("backups/.Invoices[0002].tmp"));
    EXPECT_FALSE(std::filesystem::exists(P("backups/.Invoices[0002].tmp")));
    for (const char* kept :
         {".Invoices[12].tmp", ".Other[0002].tmp", ".Invoices[0002].tmpx", "Invoices[0001].8BK", ".Invoices[0003].tmp"})
        EXPECT_TRUE(std::filesystem::exists(P(std::string("backups/") + kept))) << kept;
}

// Backups killed at random points, twenty times: after each, the data file
// passes its integrity check, holds every record whose save returned, and
// once the next backup has run, every journaled operation is in a journal
// backup or in the current journal.
TEST_F(BackupRun, KilledBackupsLoseNoJournaledOperation)
{
    const char* childFolder = std::getenv("OVAK_BACKUP_KILLED");
    if (childFolder != nullptr) {
        // The child: records and backups until it is killed, each saved
        // record's number on standard output once its save returned.
        const std::string root = childFolder;
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(VString((root + "/db/Invoices.8zs").c_str()), 0, true, err));
        ASSERT_TRUE(base) << err;
        ASSERT_EQ(base->OpenDataFile(VString((root + "/db/Invoices.8ZD").c_str()), true), VE_OK);
        ASSERT_EQ(base->OpenJournal(VString((root + "/db/Invoices.journal").c_str())), VE_OK);
        auto people = Adopt(base->RetainTableByName(VString("People")));
        ASSERT_TRUE(people);
        auto context = Adopt(base->NewContext());
        VBackupHistory history(VString((root + "/db/Invoices.8zs").c_str()),
                               VFilePath(VString((root + "/user/").c_str())));
        (void)history.Load(VFilePath(VString((root + "/backups/").c_str())));
        int next = std::atoi(std::getenv("OVAK_BACKUP_FIRST"));
        for (;;) {
            for (int i = 0; i < 2; ++i, ++next) {
                auto r = Adopt(people->NewRecord(context.Get(), err));
                ASSERT_EQ(r->SetFieldValue(kLong, VLong(next)), VE_OK);
                ASSERT_EQ(r->SetFieldValue(kString, VString(std::string(200, 'k').c_str())), VE_OK);
                ASSERT_EQ(r->Save(), VE_OK);
                std::printf("%d\n", next);
                std::fflush(stdout);
            }
            VBackupRunInput in;
            in.fBase = base.Get();
            in.fStructureFile = VFilePath(VString((root + "/db/Invoices.8zs").c_str()));
            in.fDataFile = VFilePath(VString((root + "/db/Invoices.8ZD").c_str()));
            in.fPrefs.fDestinationFolder = VString((root + "/backups").c_str());
            in.fPrefs.fKeepEnabled = false;   // every set stays, so every operation must be somewhere
            in.fHistory = &history;
            (void)xBackupSaveAllFile(in);
        }
    }
    for (int i = 0; i < 20; ++i)
        Add(i, "before the first kill");
    fContext = nullptr;
    fPeople = nullptr;
    fBase->Close();
    fBase = nullptr;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::set<int> saved;
    for (int i = 0; i < 20; ++i)
        saved.insert(i);
    int first = 1000;
    int stoppedMidway = 0;   // rounds killed while the journal was moved aside
    uint32_t random = 12345;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const std::string folderVar =
            "OVAK_BACKUP_KILLED=" + std::filesystem::path(P("db")).parent_path().string();   // the same paths as here
        const std::string firstVar = "OVAK_BACKUP_FIRST=" + std::to_string(first);
        const std::string filter = "--gtest_filter=BackupRun.KilledBackupsLoseNoJournaledOperation";
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        env.push_back(folderVar);
        env.push_back(firstVar);
        testsupport::ChildSpec spec{{self, filter}, std::move(env)};
        spec.fOut = out[1];
        spec.fClose = {out[0], out[1]};
        const pid_t child = testsupport::StartChild(spec);
        ASSERT_GE(child, 0);
        ::close(out[1]);
        // The delay runs from the child's first saved record, so that a
        // slow start (a sanitized build) does not use it up.
        std::string said;
        char buffer[4096];
        for (int waited = 0; said.find('\n') == std::string::npos && waited < 30000; waited += 10) {
            pollfd ready{out[0], POLLIN, 0};
            if (::poll(&ready, 1, 10) == 1) {
                const ssize_t n = ::read(out[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                said.append(buffer, size_t(n));
            }
        }
        random = random * 1103515245u + 12345u;
        const int delayMs = 150 + int((random >> 16) % 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, size_t(n));
        ::close(out[0]);
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                saved.insert(std::stoi(line));
        first += 1000;
        if (std::filesystem::exists(P("db/.Invoices.journal.backup/Invoices.journal")))
            ++stoppedMidway;

        // Opened again: whole, with every saved record.
        VError err;
        auto base = Adopt(CDB8ZManager::Get()->OpenBase(VString(P("db/Invoices.8zs").c_str()), 0, true, err));
        ASSERT_TRUE(base) << err;
        ASSERT_EQ(base->OpenDataFile(VString(P("db/Invoices.8ZD").c_str()), true), VE_OK);
        ASSERT_EQ(base->OpenJournal(VString(P("db/Invoices.journal").c_str())), VE_OK);
        EXPECT_EQ(base->CheckDataFile(true).ToStdString(), "ok");
        // The next backup, as a restarted application runs it.
        VBackupHistory history(VString(P("db/Invoices.8zs").c_str()), Folder("user"));
        (void)history.Load(Folder("backups"));
        VBackupRunInput in;
        in.fBase = base.Get();
        in.fStructureFile = VFilePath(VString(P("db/Invoices.8zs").c_str()));
        in.fDataFile = VFilePath(VString(P("db/Invoices.8ZD").c_str()));
        in.fPrefs.fDestinationFolder = VString(P("backups").c_str());
        in.fPrefs.fKeepEnabled = false;
        in.fHistory = &history;
        ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
        const int64_t next = base->GetJournalNextOperation();
        base->FlushData();
        base->Close();
        base = nullptr;
        std::istringstream numbers(Output("sqlite3 -readonly '" + P("db/Invoices.8ZD") + "' 'SELECT Num FROM People'"));
        std::set<int> stored;
        for (std::string line; std::getline(numbers, line);)
            stored.insert(std::stoi(line));
        for (int number : saved)
            ASSERT_TRUE(stored.count(number) > 0) << "record " << number << " saved and lost";
        // Every operation so far is in a journal backup or in the current
        // journal: the creation of each saved record, and each number.
        std::set<int> journaled;
        std::set<int64_t> kept;
        for (const auto& entry : std::filesystem::directory_iterator(P("backups"))) {
            const std::string name = entry.path().filename().string();
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".8BL") != 0)
                continue;
            VFilePath journal;
            ASSERT_EQ(xBackupExtractJournalBackup(VFilePath(VString(entry.path().string().c_str())), journal), VE_OK)
                << name;
            for (int64_t n : OperationNumbers(journal))
                kept.insert(n);
            for (int n : CreatedNumbers(journal))
                journaled.insert(n);
        }
        const VFilePath current(VString(P("db/Invoices.journal").c_str()));
        for (int64_t n : OperationNumbers(current))
            kept.insert(n);
        for (int n : CreatedNumbers(current))
            journaled.insert(n);
        for (int number : saved)
            ASSERT_TRUE(journaled.count(number) > 0) << "the creation of record " << number << " is in no file";
        for (int64_t n = 1; n < next; ++n)
            ASSERT_TRUE(kept.count(n) > 0) << "operation " << n << " of " << next - 1 << " is in no file; "
                                           << kept.size() << " kept, " << said.size() << " bytes said";
        VErrorContext::Current().Clear();
    }
    // Most rounds stop a backup between moving the journal aside and its end.
    EXPECT_GT(stoppedMidway, 0) << "no round stopped a backup midway";
    RecordProperty("rounds_killed_midway", stoppedMidway);
}

namespace {

std::string FileText(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The files below a folder (hidden ones included), by relative name.
std::set<std::string> FilesBelow(const std::string& inFolder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(inFolder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory())
            names.insert(std::filesystem::relative(it->path(), inFolder).string());
    return names;
}

}   // namespace

// A restore stopped after everything was extracted and checked (its hidden
// folder marked complete, some files already moved) is finished by the next
// restore or opening; one stopped before is undone; either way the
// destination is whole, never half old and half new.
TEST_F(BackupRun, AStoppedRestoreIsFinishedOrUndone)
{
    struct Case {
        const char* fName;
        bool fMarked;
    };
    for (const Case c : {Case{"marked complete, data file already moved", true}, Case{"not marked", false}}) {
        SCOPED_TRACE(c.fName);
        std::filesystem::remove_all(P("dest"));
        fTemp->Write("dest/Invoices.8ZD", "old data");
        fTemp->Write("dest/Settings/settings.8ZSettings", "<settings kept='yes'/>");
        const std::string staging = "dest/.Invoices[0001].8BK.restoring/";
        fTemp->Write(staging + "Settings/settings.8ZSettings", "<settings/>");
        fTemp->Write(staging + "notes.txt", "restored notes");
        if (c.fMarked) {
            fTemp->Write(staging + ".restore-complete", "");
            fTemp->Write("dest/Invoices.8ZD", "new data");   // moved before the stop
        } else {
            fTemp->Write(staging + "Invoices.8ZD", "new data");
        }
        // As the opening of the data file there does it.
        VBackupMaintenanceServices services(Folder("user"));
        services.FinishInterruptedRestores(VFile(VFilePath(VString(P("dest/Invoices.8ZD")))));
        const std::set<std::string> expected =
            c.fMarked ? std::set<std::string>{"Invoices.8ZD", "Settings/settings.8ZSettings", "notes.txt"}
                      : std::set<std::string>{"Invoices.8ZD", "Settings/settings.8ZSettings"};
        EXPECT_EQ(FilesBelow(P("dest")), expected);
        EXPECT_EQ(FileText(P("dest/Invoices.8ZD")), c.fMarked ? "new data" : "old data");
        EXPECT_EQ(FileText(P("dest/Settings/settings.8ZSettings")),
                  c.fMarked ? "<settings/>" : "<settings kept='yes'/>");
    }
}

// Kill -9 at random moments of a restore, 20 rounds: after each, once the
// folder's data file would open, the destination holds either the files
// that were there or every restored file, and no hidden folder.
TEST_F(BackupRun, KilledRestoresLeaveTheDestinationWholeOrUntouched)
{
    if (const char* job = std::getenv("OVAK_RESTORE_KILLED")) {
        // The child: says it starts, then restores once.
        const std::string paths = job;
        const size_t bar = paths.find('|');
        std::printf("ready\n");
        std::fflush(stdout);
        (void)xBackupRestoreArchive(VFilePath(VString(paths.substr(0, bar).c_str())),
                                    VFilePath(VString((paths.substr(bar + 1) + "/").c_str())));
        std::printf("done\n");
        std::fflush(stdout);
        return;
    }
    for (int i = 0; i < 300; ++i)
        Add(i, "a record to restore, long enough to give the archive some body");
    VBackupRunInput in = Input();
    ASSERT_EQ(xBackupSaveAllFile(in), kBackup_OK);
    const std::string archive = P("backups/Invoices[0001].8BK");
    // How long one restore takes here, to spread the kills over it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(xBackupRestoreArchive(VFilePath(VString(archive.c_str())), Folder("measured")), VE_OK);
    const int restoreMs = std::max<int>(
        5,
        int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    const std::set<std::string> restoredFiles = FilesBelow(P("measured"));
    const std::string restoredSettings = FileText(P("measured/Settings/settings.8ZSettings"));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    uint32_t random = 4242;
    int whole = 0, untouched = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove_all(P("dest"));
        fTemp->Write("dest/Invoices.8ZD", "old data");
        fTemp->Write("dest/Settings/settings.8ZSettings", "<settings kept='yes'/>");
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        env.push_back("OVAK_RESTORE_KILLED=" + archive + "|" + P("dest"));
        testsupport::ChildSpec spec{
            {self, "--gtest_filter=BackupRun.KilledRestoresLeaveTheDestinationWholeOrUntouched"}, std::move(env)};
        spec.fOut = out[1];
        spec.fClose = {out[0], out[1]};
        const pid_t child = testsupport::StartChild(spec);
        ASSERT_GE(child, 0);
        ::close(out[1]);
        std::string said;
        char buffer[256];
        for (int waited = 0; said.find("ready\n") == std::string::npos && waited < 30000; waited += 1) {
            pollfd ready{out[0], POLLIN, 0};
            if (::poll(&ready, 1, 1) == 1) {
                const ssize_t n = ::read(out[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                said.append(buffer, size_t(n));
            }
        }
        random = random * 1103515245u + 12345u;
        std::this_thread::sleep_for(std::chrono::microseconds((random >> 8) % uint32_t(restoreMs * 1200)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(out[0]);

        // What the next opening of the data file there does first.
        VBackupMaintenanceServices services(Folder("user"));
        services.FinishInterruptedRestores(VFile(VFilePath(VString(P("dest/Invoices.8ZD")))));
        const std::set<std::string> files = FilesBelow(P("dest"));
        if (FileText(P("dest/Invoices.8ZD")) == "old data") {
            ++untouched;
            EXPECT_EQ(files, (std::set<std::string>{"Invoices.8ZD", "Settings/settings.8ZSettings"}));
            EXPECT_EQ(FileText(P("dest/Settings/settings.8ZSettings")), "<settings kept='yes'/>");
        } else {
            ++whole;
            EXPECT_EQ(files, restoredFiles);
            EXPECT_EQ(FileText(P("dest/Settings/settings.8ZSettings")), restoredSettings);
            EXPECT_EQ(Output("sqlite3 -readonly '" + P("dest/Invoices.8ZD") + "' 'PRAGMA integrity_check'"), "ok\n");
        }
    }
    RecordProperty("rounds_whole", whole);
    RecordProperty("rounds_untouched", untouched);
}
