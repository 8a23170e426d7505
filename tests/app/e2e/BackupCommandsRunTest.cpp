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

namespace fs = std::filesystem;

namespace {

void Pack(const fs::path& inFolder, const fs::path& inArchive)
{
    ASSERT_TRUE(ziptest::PackFolder(inFolder, inArchive));
}

std::string After(const std::string& inOut, const std::string& inPrefix)
{
    const size_t at = inOut.find(inPrefix);
    if (at == std::string::npos)
        return {};
    const size_t end = inOut.find('\n', at);
    return inOut.substr(at + inPrefix.size(),
                        end == std::string::npos ? std::string::npos : end - at - inPrefix.size());
}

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
                       "LOG EVENT(6; \"started: \"+vStart+Character of code(10))\n");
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
    EXPECT_EQ(After(r.fOut, "before: "), "-5") << r.fOut;
    EXPECT_EQ(After(r.fOut, "ok: "), "1") << r.fOut << r.fErr;
    EXPECT_EQ(After(r.fOut, "error: "), "0") << r.fOut;
    EXPECT_NE(After(r.fOut, "started: ").find('T'), std::string::npos) << r.fOut;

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
    EXPECT_EQ(After(first.fOut, "ok: "), "1") << first.fOut << first.fErr;
    const std::string data = bundle + "/Database/Data";
    EXPECT_TRUE(fs::exists(data + "/data.journal")) << first.fErr;
    // The set is the archive and the journal it closed (numbered one less).
    EXPECT_TRUE(fs::exists(bundle + "/Database/data[0001].8BK"));
    EXPECT_TRUE(fs::exists(bundle + "/Database/data[0000].8BL")) << first.fErr;

    // The next opening finds the journal recorded in the data file and goes on writing it.
    auto second = apptest::Run(bundle + "/bin/Sample", {"--headless"}, home, 120000);
    EXPECT_FALSE(second.fTimedOut);
    EXPECT_EQ(second.fStatus, 0) << second.fOut << second.fErr;
    EXPECT_EQ(After(second.fOut, "ok: "), "1") << second.fOut << second.fErr;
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
