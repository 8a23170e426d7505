// Runs the built sample application headless with a start-up method that
// backs the database up (887), reads the backup information (888) and the
// restore information (889), and checks the backup journal text it leaves
// beside the data file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../support/TestZipArchives.h"
#include "../startup/AppTestSupport.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

void Pack(const fs::path& inFolder, const fs::path& inArchive)
{
    ASSERT_TRUE(ziptest::PackFolder(inFolder, inArchive));
}

using apptest::LineStarting;

}   // namespace

TEST(BackupCommandsRun, BackupCommandMakesTheFirstArchiveAndReportsIt)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "vText:=\"\"\nvErr:=-5\nvDuration:=-5\nvStart:=\"\"\n"
                       "Backup get backup info(5;vDuration;vStart)\n"
                       "LOG EVENT(6; \"before: \"+Value to text(vDuration)+Character of code(10))\n"
                       "Backup launch backup\n"
                       "LOG EVENT(6; \"ok: \"+Value to text(OK)+Character of code(10))\n"
                       "Backup get backup info(2;vErr;vText)\n"
                       "LOG EVENT(6; \"error: \"+Value to text(vErr)+Character of code(10))\n"
                       "Backup get backup info(5;vDuration;vStart)\n"
                       "LOG EVENT(6; \"started: \"+vStart+Character of code(10))\n"
                       "Backup get backup info(5;vNewDuration;vNewStart)\n"
                       "LOG EVENT(6; \"fresh: \"+vNewStart+Character of code(10))\n");
    // The settings, in the settings folder beside the packed project: no
    // schedule (a scheduled database never backed up would be backed up at
    // once by the scheduler), archives into "Backups" of the database
    // folder, with parity records.
    apptest::WriteFile(bundle + "/Database/Settings/backup.8ZSettings",
                       "<Preferences8Z><Backup><Settings><Scheduler><Frequency>Never</Frequency><Daily><Every>1</Every>"
                       "<Hour>0000-00-00T03:00:00</Hour></Daily></Scheduler><General><IncludeDataFile>True"
                       "</IncludeDataFile><DestinationFolder>./Backups/</DestinationFolder></General><Advanced>"
                       "<Redundancy>High</Redundancy><SetNumber><Enable>True</Enable><Value>2</Value></SetNumber>"
                       "</Advanced></Settings></Backup></Preferences8Z>");
    Pack(project, bundle + "/Database/Sample.8ZZ");

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // Before any backup the duration is left as it was.
    EXPECT_EQ(LineStarting(r.fOut, "before: "), "-5") << r.fOut;
    EXPECT_EQ(LineStarting(r.fOut, "ok: "), "1") << r.fOut << r.fErr;
    EXPECT_EQ(LineStarting(r.fOut, "error: "), "0") << r.fOut;
    EXPECT_NE(LineStarting(r.fOut, "started: ").find('T'), std::string::npos) << r.fOut;
    // Variables never given a value before the call receive the same.
    EXPECT_EQ(LineStarting(r.fOut, "fresh: "), LineStarting(r.fOut, "started: ")) << r.fOut;

    // The backup journal in the database's logs folder names the first archive.
    std::string journal;
    for (const std::string& root : {bundle, home})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename() == "Backup journal[001].txt") {
                std::ifstream in(entry.path(), std::ios::binary);
                journal.assign(std::istreambuf_iterator<char>(in), {});
            }
    EXPECT_NE(journal.find("*** Full Backup\r\nCreating archive : "), std::string::npos) << journal;
    EXPECT_NE(journal.find("[0001].8BK\r\n"), std::string::npos) << journal;
    // The settings file was read: the archive went into its destination.
    EXPECT_NE(journal.find("/Database/Backups/data[0001].8BK"), std::string::npos) << journal;
}

TEST(BackupCommandsRun, JournaledDataFileIsBackedUpWithItsJournalAndFoundLinkedAgain)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    // The structure asks for a journal.
    const fs::path catalog = project / "Sources/catalog.8ZCatalog";
    std::ifstream in(catalog, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t base = xml.find('>', xml.find("<base "));
    ASSERT_NE(base, std::string::npos);
    xml.insert(base + 1, "\n\t<base_extra><journal_file journal_file_enabled=\"1\"/></base_extra>");
    apptest::WriteFile(catalog.string(), xml);
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(),
                       "Backup launch backup\n"
                       "LOG EVENT(6; \"ok: \"+Value to text(OK)+Character of code(10))\n");
    Pack(project, bundle + "/Database/Sample.8ZZ");

    auto first = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(first.fTimedOut);
    ASSERT_EQ(first.fStatus, 0) << first.fOut << first.fErr;
    EXPECT_EQ(LineStarting(first.fOut, "ok: "), "1") << first.fOut << first.fErr;
    const std::string data = bundle + "/Database/Data";
    EXPECT_TRUE(fs::exists(data + "/data.journal")) << first.fErr;
    // The set is the archive and the journal it closed (numbered one less).
    EXPECT_TRUE(fs::exists(bundle + "/Database/data[0001].8BK"));
    EXPECT_TRUE(fs::exists(bundle + "/Database/data[0000].8BL")) << first.fErr;

    // The next opening finds the journal recorded in the data file and goes on writing it.
    auto second = apptest::Run(bundle + "/bin/Sample", {"--headless"}, home, 120000);
    EXPECT_FALSE(second.fTimedOut);
    EXPECT_EQ(second.fStatus, 0) << second.fOut << second.fErr;
    EXPECT_EQ(LineStarting(second.fOut, "ok: "), "1") << second.fOut << second.fErr;
    EXPECT_TRUE(fs::exists(bundle + "/Database/data[0002].8BK"));
    EXPECT_TRUE(fs::exists(bundle + "/Database/data[0001].8BL"));
    // A journal of another data file is refused: the opening stops.
    fs::copy_file(data + "/data.journal", temp.Path() + "/saved.journal");
    fs::remove(data + "/data.8ZD");
    fs::remove(data + "/data.journal");
    auto third = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_EQ(third.fStatus, 0) << third.fOut << third.fErr;   // a new data file, a new journal
    fs::copy_file(temp.Path() + "/saved.journal", data + "/data.journal", fs::copy_options::overwrite_existing);
    auto fourth = apptest::Run(bundle + "/bin/Sample", {"--headless"}, home, 120000);
    EXPECT_EQ(fourth.fStatus, 3) << fourth.fOut << fourth.fErr;
}

// The database methods of a backup run in the backup process: the one at
// the start refuses with a non-zero result (1406, no archive, and the one at
// the end is given that result), accepts with 0 (the end is given 0). The
// next run, scheduled daily at 03:00, reads the last backup back from the
// history, reports its next backup (888, 4) and starts none by itself.
TEST(BackupCommandsRun, BackupDatabaseMethodsRunAndTheNextScheduledBackupIsReported)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const fs::path project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    const fs::path methods = project / "Sources/DatabaseMethods";
    apptest::WriteFile((methods / "onBackupStartup.8zm").string(),
                       "LOG EVENT(6; \"on start: \"+Value to text(<>refuse)+Character of code(10))\n"
                       "$0:=<>refuse\n");
    apptest::WriteFile((methods / "onBackupShutdown.8zm").string(),
                       "LOG EVENT(6; \"on end: \"+Value to text($1)+Character of code(10))\n");
    const std::string restoreInto = temp.Path() + "/Restored/";
    apptest::WriteFile(
        (methods / "onStartup.8zm").string(),
        "<>refuse:=1\n"
        "Backup launch backup\n"
        "vErr:=-5\nvText:=\"\"\n"
        "Backup get backup info(2;vErr;vText)\n"
        "LOG EVENT(6; \"refused: \"+Value to text(OK)+\" \"+Value to text(vErr)+Character of code(10))\n"
        "<>refuse:=0\n"
        "Backup launch backup\n"
        "Backup get backup info(2;vErr;vText)\n"
        "LOG EVENT(6; \"accepted: \"+Value to text(OK)+\" \"+Value to text(vErr)+Character of code(10))\n"
        "vDate:=!01/01/01!\nvTime:=?00:00:01?\n"
        "Backup get backup info(4;vDate;vTime)\n"
        "LOG EVENT(6; \"next: \"+Value to text(vDate=!00/00/00!)+\" \"+Value to text(vTime+0)"
        "+Character of code(10))\n"
        "Backup launch restore(\"" +
            bundle + "/Database/Backups/data[0001].8BK\";\"" + restoreInto +
            "\")\n"
            "LOG EVENT(6; \"restored: \"+Value to text(OK)+\" \"+Document+Character of code(10))\n"
            "LOG EVENT(6; \"last archive: \"+File object(2).platformPath+Character of code(10))\n"
            "LOG EVENT(6; \"settings file: \"+File object(1).platformPath+Character of code(10))\n"
            "vDate:=!01/01/01!\n"
            "Backup get restore info(0;vDate;vTime)\n"
            "LOG EVENT(6; \"restore time: \"+Value to text(vDate=Current date)+Character of code(10))\n");
    const std::string settings = bundle + "/Database/Settings/backup.8ZSettings";
    auto writeSettings = [&](const char* inFrequency) {
        apptest::WriteFile(settings, std::string("<Preferences8Z><Backup><Settings><Scheduler><Frequency>") +
                                         inFrequency +
                                         "</Frequency><Daily><Every>1</Every><Hour>0000-00-00T03:00:00</Hour>"
                                         "</Daily></Scheduler><General><IncludeDataFile>True</IncludeDataFile>"
                                         "<DestinationFolder>./Backups/</DestinationFolder></General>"
                                         "</Settings></Backup></Preferences8Z>");
    };
    writeSettings("Never");
    Pack(project, bundle + "/Database/Sample.8ZZ");

    auto first = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(first.fTimedOut);
    ASSERT_EQ(first.fStatus, 0) << first.fOut << first.fErr;
    const size_t refusedStart = first.fOut.find("on start: 1\n");
    const size_t refusedEnd = first.fOut.find("on end: 1\n");
    EXPECT_NE(refusedStart, std::string::npos) << first.fOut << first.fErr;
    EXPECT_NE(refusedEnd, std::string::npos) << first.fOut;
    EXPECT_LT(refusedStart, refusedEnd) << first.fOut;
    EXPECT_EQ(LineStarting(first.fOut, "refused: "), "0 1406") << first.fOut;
    EXPECT_NE(first.fOut.find("on start: 0\n"), std::string::npos) << first.fOut;
    EXPECT_NE(first.fOut.find("on end: 0\n"), std::string::npos) << first.fOut;
    EXPECT_EQ(LineStarting(first.fOut, "accepted: "), "1 0") << first.fOut;
    // The refused run made nothing; the accepted one the first archive.
    EXPECT_TRUE(fs::exists(bundle + "/Database/Backups/data[0001].8BK"));
    EXPECT_FALSE(fs::exists(bundle + "/Database/Backups/data[0002].8BK"));
    // No schedule: a null date and 0.
    EXPECT_EQ(LineStarting(first.fOut, "next: "), "True 0") << first.fOut;
    // Restored headless without a question: the archive's data file, sound
    // and with the sample's tables.
    EXPECT_EQ(LineStarting(first.fOut, "restored: "), "1 " + restoreInto) << first.fOut << first.fErr;
    EXPECT_EQ(first.fErr.find("Intercepted Dialog"), std::string::npos) << first.fErr;
    EXPECT_EQ(LineStarting(first.fOut, "restore time: "), "True") << first.fOut;
    // The language's backup files: the last archive and the settings in force.
    EXPECT_EQ(LineStarting(first.fOut, "last archive: "), bundle + "/Database/Backups/data[0001].8BK") << first.fOut;
    EXPECT_EQ(LineStarting(first.fOut, "settings file: "), settings) << first.fOut;
    std::string restoredData;
    for (const auto& entry : fs::recursive_directory_iterator(restoreInto))
        if (entry.path().filename() == "data.8ZD")
            restoredData = entry.path().string();
    ASSERT_FALSE(restoredData.empty());
    // The sample's tables, with the records of the data file.
    const std::string live = bundle + "/Database/Data/data.8ZD";
    for (const char* table : {"Customer", "Product", "Invoice", "InvoiceLine"}) {
        const std::string count = std::string("' 'SELECT count(*) FROM ") + table + "'";
        const std::string restoredCount = filetest::Output("sqlite3 -readonly '" + restoredData + count);
        EXPECT_EQ(restoredCount, filetest::Output("sqlite3 -readonly '" + live + count)) << table;
        EXPECT_EQ(restoredCount.find("Error"), std::string::npos) << restoredCount;
    }

    // Daily at 03:00 from the last backup: the next is at 03:00, today or
    // tomorrow, and not due now (no backup starts by itself).
    writeSettings("Daily");
    apptest::WriteFile((methods / "onStartup.8zm").string(),
                       "vDate:=!01/01/01!\nvTime:=?00:00:01?\n"
                       "Backup get backup info(0;vDate;vTime)\n"
                       "LOG EVENT(6; \"last: \"+Value to text(vDate)+\" \"+Value to text(vTime+0)"
                       "+Character of code(10))\n"
                       "Backup get backup info(4;vDate;vTime)\n"
                       "LOG EVENT(6; \"next: \"+Value to text(vDate=!00/00/00!)+\" \"+Value to text(vTime+0)"
                       "+Character of code(10))\n");
    Pack(project, bundle + "/Database/Sample.8ZZ");
    auto second = apptest::Run(bundle + "/bin/Sample", {"--headless"}, home, 120000);
    EXPECT_FALSE(second.fTimedOut);
    EXPECT_EQ(second.fStatus, 0) << second.fOut << second.fErr;
    EXPECT_EQ(LineStarting(second.fOut, "next: "), "False 10800") << second.fOut << second.fErr;
    EXPECT_EQ(second.fOut.find("on start: "), std::string::npos) << second.fOut;
    // The last backup's date and time were read back from the history.
    EXPECT_NE(LineStarting(second.fOut, "last: ").rfind("00/00/00", 0), 0u) << second.fOut;
    EXPECT_NE(LineStarting(second.fOut, "last: "), "") << second.fOut;
}
