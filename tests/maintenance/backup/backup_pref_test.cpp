// The backup settings file: every value written and read back, the older
// names and sections, defaults of missing nodes, destinations relative to
// the database folder, a file that does not parse, and the stream form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "maintenance/VBackupPref.h"
#include "platform/core/VStream.h"

using namespace ovak;

namespace {

std::vector<std::string> sAlerts;
void RecordAlert(const VString& inText) { sAlerts.push_back(inText.ToStdString()); }

class BackupPrefFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = std::filesystem::temp_directory_path() / ("ovak-bkpref-" + std::to_string(::getpid()));
        std::filesystem::remove_all(fRoot);
        std::filesystem::create_directories(fRoot / "db");
        VBackupPref::SetAlertProc(&RecordAlert);
        sAlerts.clear();
    }
    void TearDown() override
    {
        VBackupPref::SetAlertProc(nullptr);
        std::filesystem::remove_all(fRoot);
    }
    VFilePath Path(const std::string& inRelative) const
    {
        return VFilePath(VString((fRoot / inRelative).string().c_str()));
    }
    VBackupPref Make() const
    {
        return VBackupPref(Path("db/Invoices.8zs"), Path("db/Invoices.8ZD"), Path("db/Settings/backup.8ZSettings"),
                           VBackupPref::kStructureSide, false);
    }
    void WriteSettings(const std::string& inSettingsBody, const std::string& inExtra = "")
    {
        std::filesystem::create_directories(fRoot / "db/Settings");
        std::ofstream(fRoot / "db/Settings/backup.8ZSettings")
            << "<Preferences8Z><Backup><Settings>" << inSettingsBody << "</Settings>" << inExtra
            << "</Backup></Preferences8Z>";
    }
    std::string ReadSettings() const
    {
        std::ifstream in(fRoot / "db/Settings/backup.8ZSettings");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::filesystem::path fRoot;
};

TEST_F(BackupPrefFile, EveryValueRoundTripsThroughTheFile)
{
    VBackupPref pref = Make();
    VBackupPrefValues& v = pref.GetValues();
    v.fIncludeStructureFile = false;
    v.fIncludeAltStructFile = true;
    v.fAttachments = {VString("./notes.txt"), VString("/srv/shared/")};
    ASSERT_TRUE(v.SetDestinationFolder(VString((fRoot / "db/Backups/").string().c_str())));
    v.fCompression = 2;
    v.fRedundancy = 16;
    v.fInterlacing = 64;
    v.fSegmentSizeMB = 700;
    v.fKeepCount = 9;
    v.fEraseOldBackupBefore = true;
    v.fFrequency = kBackupFrequency_Weekly;
    v.fHourlyEvery = 3;
    v.fHourlyStart = 3600 + 2 * 60 + 3;
    v.fDailyEvery = 2;
    v.fDailyStart = 4 * 3600;
    v.fWeeklyEvery = 2;
    ASSERT_TRUE(v.EnableBackupOnDay(0, true));
    ASSERT_TRUE(v.SetStartTimeOnDay(0, 23 * 3600 + 59 * 60 + 58));
    ASSERT_TRUE(v.EnableBackupOnDay(3, true));
    ASSERT_TRUE(v.SetStartTimeOnDay(3, 10 * 3600));
    v.fMonthlyEvery = 4;
    v.fMonthlyStart = 5 * 3600;
    v.fMonthlyDay = kBackupLastDayOfMonth;
    v.fBackupIfDataChange = true;
    v.fTryAtNextScheduledDate = true;
    v.fTryAfterSeconds = 125;
    v.fAbortIfBackupFail = true;
    v.fRetryCountBeforeAbort = 7;
    v.fCheckArchiveFileDuringBackup = false;
    v.fAutomaticRestore = true;
    v.fAutomaticLogIntegration = true;
    v.fAutomaticRestart = true;
    ASSERT_EQ(pref.Save(), VE_OK);
    const std::string xml = ReadSettings();
    EXPECT_NE(xml.find("<DestinationFolder>./Backups/</DestinationFolder>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Day>Last day of month</Day>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Frequency>Weekly</Frequency>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Redundancy>Medium</Redundancy>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(VBackupPref::kNamespace), std::string::npos) << xml;

    VBackupPref again = Make();
    ASSERT_EQ(again.Load(false, false), VE_OK);
    const VBackupPrefValues& r = again.GetValues();
    EXPECT_EQ(r.fDestinationFolder, v.fDestinationFolder);
    EXPECT_EQ(r.fAttachments.size(), 2u);
    EXPECT_EQ(r.fAttachments[1].ToStdString(), "/srv/shared/");
    struct Int {
        const char* fName;
        int64_t fWrote, fRead;
    };
    for (const Int& i :
         {Int{"compression", v.fCompression, r.fCompression}, Int{"redundancy", v.fRedundancy, r.fRedundancy},
          Int{"interlacing", v.fInterlacing, r.fInterlacing}, Int{"segment", v.fSegmentSizeMB, r.fSegmentSizeMB},
          Int{"keep", v.fKeepCount, r.fKeepCount}, Int{"frequency", v.fFrequency, r.fFrequency},
          Int{"hourly", v.fHourlyEvery, r.fHourlyEvery}, Int{"hourly start", v.fHourlyStart, r.fHourlyStart},
          Int{"daily start", v.fDailyStart, r.fDailyStart}, Int{"weekly", v.fWeeklyEvery, r.fWeeklyEvery},
          Int{"sunday", v.GetStartTimeOnDay(0), r.GetStartTimeOnDay(0)},
          Int{"wednesday", v.GetStartTimeOnDay(3), r.GetStartTimeOnDay(3)},
          Int{"monthly", v.fMonthlyEvery, r.fMonthlyEvery}, Int{"monthly day", v.fMonthlyDay, r.fMonthlyDay},
          Int{"try after", v.fTryAfterSeconds, r.fTryAfterSeconds},
          Int{"retries", v.fRetryCountBeforeAbort, r.fRetryCountBeforeAbort}})
        EXPECT_EQ(i.fRead, i.fWrote) << i.fName;
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(r.IsBackupEnabledOnDay(day), v.IsBackupEnabledOnDay(day)) << day;
    EXPECT_FALSE(r.fIncludeStructureFile);
    EXPECT_TRUE(r.fIncludeAltStructFile && r.fEraseOldBackupBefore && r.fBackupIfDataChange &&
                r.fTryAtNextScheduledDate && r.fAbortIfBackupFail && r.fAutomaticRestore &&
                r.fAutomaticLogIntegration && r.fAutomaticRestart);
    EXPECT_FALSE(r.fCheckArchiveFileDuringBackup);
}

TEST_F(BackupPrefFile, OlderNamesAndMissingNodes)
{
    WriteSettings("<Advanced><Redondancy>High</Redondancy><Interlacing>medium</Interlacing>"
                  "<CompressionRate>bogus</CompressionRate></Advanced>"
                  "<Scheduler><Frequency>DAILY</Frequency><Monthly><Day>LAST DAY OF MONTH</Day></Monthly>"
                  "<Weekly><Monday><Save>true</Save><Hour>0000-00-00T09:00:00</Hour></Monday></Weekly></Scheduler>"
                  "<General><DestinationFolder>./Backups/</DestinationFolder></General>");
    VBackupPref pref = Make();
    ASSERT_EQ(pref.Load(false, false), VE_OK);
    const VBackupPrefValues& v = pref.GetValues();
    EXPECT_EQ(v.fRedundancy, 8u);
    EXPECT_EQ(v.fInterlacing, 32u);
    EXPECT_EQ(v.fCompression, 0);   // an unknown text reads as "None"
    EXPECT_EQ(v.fFrequency, kBackupFrequency_Daily);
    EXPECT_EQ(v.fMonthlyDay, kBackupLastDayOfMonth);
    EXPECT_EQ(v.fRetryCountBeforeAbort, 5);
    EXPECT_TRUE(v.fCheckArchiveFileDuringBackup);
    EXPECT_TRUE(v.fBackupJournalVerboseMode);
    EXPECT_TRUE(v.IsBackupEnabledOnDay(1));
    EXPECT_EQ(v.GetStartTimeOnDay(1), 0);   // per-day times only for a weekly file
    EXPECT_EQ(v.fDestinationFolder.ToStdString(), (fRoot / "db/Backups/").string());

    // "Redundancy" wins over "Redondancy" when both are there.
    WriteSettings("<Advanced><Redondancy>High</Redondancy><Redundancy>Low</Redundancy></Advanced>");
    ASSERT_EQ(pref.Load(false, false), VE_OK);
    EXPECT_EQ(pref.GetValues().fRedundancy, 32u);
}

TEST_F(BackupPrefFile, OlderDatabaseSectionNeedsListsOfOneLength)
{
    const std::string data = (fRoot / "db/Invoices.8ZD").string();
    auto section = [&](int inNames) {
        std::string names = "<DatabaseName><ItemsCount>" + std::to_string(inNames) + "</ItemsCount>";
        for (int i = 1; i <= inNames; ++i)
            names += "<Item" + std::to_string(i) + ">" + (i == inNames ? data : "/other") + "</Item" +
                     std::to_string(i) + ">";
        names += "</DatabaseName>";
        return "<DataBase><CurrentBackupSet><ItemsCount>2</ItemsCount><Item1>4</Item1><Item2>12</Item2>"
               "</CurrentBackupSet><LastBackupDate><ItemsCount>2</ItemsCount><Item1>2020-01-01T00:00:00</Item1>"
               "<Item2>2023-05-06T00:00:00</Item2></LastBackupDate><LastBackupTime><ItemsCount>2</ItemsCount>"
               "<Item1>0000-00-00T01:00:00</Item1><Item2>0000-00-00T07:08:09</Item2></LastBackupTime>" +
               names + "</DataBase>";
    };
    WriteSettings("", section(2));
    VBackupPref pref = Make();
    ASSERT_EQ(pref.Load(false, false), VE_OK);
    EXPECT_EQ(pref.GetValues().fCurrentBackupSet, 12);
    int32_t y, mo, d, h, mi, s, ms;
    pref.GetValues().fLastBackupTime.GetLocalTime(y, mo, d, h, mi, s, ms);
    EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s}), std::vector<int32_t>({2023, 5, 6, 7, 8, 9}));
    WriteSettings("", section(3));
    ASSERT_EQ(pref.Load(false, false), VE_OK);
    EXPECT_EQ(pref.GetValues().fCurrentBackupSet, 0);
    EXPECT_TRUE(pref.GetValues().fLastBackupTime.IsNullDate());
    // The section is never written.
    ASSERT_EQ(pref.Save(), VE_OK);
    EXPECT_EQ(ReadSettings().find("CurrentBackupSet"), std::string::npos);
}

TEST_F(BackupPrefFile, MissingAndUnparsableFiles)
{
    VBackupPref pref = Make();
    EXPECT_EQ(pref.LoadFile(Path("db/none.8ZSettings"), false), MakeError(kCOMPONENT_TOOLBOX, 205));
    // Missing: the defaults, with the data file's companions, saved when asked.
    ASSERT_EQ(pref.Load(true, false), VE_OK);
    EXPECT_TRUE(std::filesystem::exists(fRoot / "db/Settings/backup.8ZSettings"));
    EXPECT_EQ(pref.GetValues().fAttachments.size(), 3u);
    EXPECT_EQ(pref.GetValues().fAttachments[0].ToStdString(), "./Invoices.8ZIndx");
    EXPECT_NE(ReadSettings().find("<DestinationFolder>./</DestinationFolder>"), std::string::npos);

    // Not XML: an alert with the path and the parser's place; the two
    // fields take their defaults, the others stay.
    pref.GetValues().fKeepCount = 11;
    pref.GetValues().fDestinationFolder = VString("/elsewhere/");
    std::ofstream(fRoot / "db/Settings/backup.8ZSettings") << "<Preferences8Z><Backup>";
    ASSERT_EQ(pref.Load(false, true), VE_OK);
    ASSERT_EQ(sAlerts.size(), 1u);
    EXPECT_NE(sAlerts[0].find("backup.8ZSettings\r\n"), std::string::npos) << sAlerts[0];
    EXPECT_NE(sAlerts[0].find("[line: 1, column"), std::string::npos) << sAlerts[0];
    EXPECT_FALSE(pref.GetValues().fIncludeStructureFile);   // a project
    EXPECT_EQ(pref.GetValues().fDestinationFolder.ToStdString(), (fRoot / "db/").string());
    EXPECT_EQ(pref.GetValues().fKeepCount, 11);
}

// Settings that do not exist yet take the values of the template, then the
// default policy (structure flag, destination, the data file's companions);
// the shipped template holds the defaults; no template leaves them.
TEST_F(BackupPrefFile, MissingSettingsComeFromTheTemplate)
{
    const VBackupPrefValues defaults;
    struct Case {
        const char* fName;
        std::string fTemplate;   // empty: no template file
        int32_t fFrequency, fCompression, fKeep, fRetries;
        bool fAbort;
    };
    const Case cases[] = {
        {"shipped", std::string(OVAK_SOURCE_DIR) + "/app_resources/Backup.8ZSettings", defaults.fFrequency,
         defaults.fCompression, defaults.fKeepCount, defaults.fRetryCountBeforeAbort, defaults.fAbortIfBackupFail},
        {"own", (fRoot / "Backup.8ZSettings").string(), kBackupFrequency_Weekly, 2, 7, 9, true},
        {"none", (fRoot / "absent.8ZSettings").string(), defaults.fFrequency, defaults.fCompression,
         defaults.fKeepCount, defaults.fRetryCountBeforeAbort, defaults.fAbortIfBackupFail},
    };
    std::ofstream(fRoot / "Backup.8ZSettings")
        << "<Preferences8Z><Backup><Settings><Scheduler><Frequency>Weekly</Frequency></Scheduler><General>"
           "<IncludeStructureFile>False</IncludeStructureFile><IncludeDataFile>True</IncludeDataFile>"
           "<DestinationFolder>/var/elsewhere/"
           "</DestinationFolder><IncludesFiles><ItemsCount>1</ItemsCount><Item1>/etc/hosts</Item1></IncludesFiles>"
           "</General><Advanced><CompressionRate>Compact</CompressionRate><SetNumber><Enable>True</Enable><Value>7"
           "</Value></SetNumber><BackupFailure><AbortIfBackupFail>True</AbortIfBackupFail><RetryCountBeforeAbort>9"
           "</RetryCountBeforeAbort></BackupFailure></Advanced></Settings></Backup></Preferences8Z>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        xBackupSetTemplateFile(VFilePath(VString(c.fTemplate.c_str())));
        VBackupPref pref = Make();
        ASSERT_EQ(pref.Load(false, false), VE_OK);
        const VBackupPrefValues& v = pref.GetValues();
        EXPECT_EQ(v.fFrequency, c.fFrequency);
        EXPECT_EQ(v.fCompression, c.fCompression);
        EXPECT_EQ(v.fKeepCount, c.fKeep);
        EXPECT_EQ(v.fRetryCountBeforeAbort, c.fRetries);
        EXPECT_EQ(v.fAbortIfBackupFail, c.fAbort);
        EXPECT_EQ(v.fIncludeDataFile, defaults.fIncludeDataFile);
        // The policy over the template: this database's folder and companions.
        EXPECT_TRUE(v.fIncludeStructureFile);
        EXPECT_EQ(v.fDestinationFolder.ToStdString(), (fRoot / "db/").string());
        ASSERT_EQ(v.fAttachments.size(), 3u);
        EXPECT_EQ(v.fAttachments[0].ToStdString(), "./Invoices.8ZIndx");
        EXPECT_FALSE(std::filesystem::exists(fRoot / "db/Settings/backup.8ZSettings"));
    }
    EXPECT_TRUE(sAlerts.empty());
    xBackupSetTemplateFile(VFilePath());
}

TEST_F(BackupPrefFile, DestinationsAgainstTheDatabaseFolder)
{
    VBackupPref pref = Make();
    struct Case {
        std::string fText, fFull;
    };
    for (const Case& c : {Case{"./Backups/", (fRoot / "db/Backups/").string()}, Case{"./", (fRoot / "db/").string()},
                          Case{"./../up/", (fRoot / "up/").string()}, Case{"/srv/b/", "/srv/b/"}}) {
        VFilePath full;
        pref.ComputeBackupFullyQualifiedPath(VString(c.fText.c_str()), full);
        full.ToFolder();
        EXPECT_EQ(full.GetPath().ToStdString(), c.fFull) << c.fText;
        ASSERT_TRUE(pref.GetValues().SetDestinationFolder(full.GetPath()));
        VString relative;
        pref.ComputeBackupRelativePath(relative);
        if (c.fText[0] == '.') {
            EXPECT_EQ(relative.ToStdString(), c.fText);
        }
        // Whatever form is written reads back as the same folder.
        VFilePath back;
        pref.ComputeBackupFullyQualifiedPath(relative, back);
        back.ToFolder();
        EXPECT_EQ(back.GetPath().ToStdString(), c.fFull) << relative.ToStdString();
    }
    EXPECT_FALSE(pref.GetValues().SetDestinationFolder(VString("/not/a/folder")));
}

TEST(BackupPrefStream, RoundTripAndRefusals)
{
    VBackupPrefValues v;
    v.fAttachments = {VString("./a"), VString("/b/")};
    v.fDestinationFolder = VString("/backups/");
    v.fFrequency = kBackupFrequency_Weekly;
    (void)v.EnableBackupOnDay(6, true);
    (void)v.SetStartTimeOnDay(6, 3661);
    v.fMonthlyDay = 12;
    v.fTryAfterSeconds = 30;
    v.fRedundancy = 8;
    v.fAutomaticRestart = true;
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(v.ToStream(out), VE_OK);
    ASSERT_EQ(out.CloseWriting(), VE_OK);
    auto reader = [&out](size_t inSize) {
        auto in = std::make_unique<VPtrStream>();
        EXPECT_TRUE(in->SetData(out.GetDataPtr(), inSize));
        EXPECT_EQ(in->OpenReading(), VE_OK);
        return in;
    };
    VBackupPrefValues r;
    ASSERT_EQ(r.FromStream(*reader(out.GetDataSize())), VE_OK);
    EXPECT_EQ(r.fAttachments.size(), 2u);
    EXPECT_EQ(r.fDestinationFolder.ToStdString(), "/backups/");
    EXPECT_TRUE(r.IsBackupEnabledOnDay(6));
    EXPECT_EQ(r.GetStartTimeOnDay(6), 3661);
    EXPECT_EQ(r.fMonthlyDay, 12);
    EXPECT_EQ(r.fTryAfterSeconds, 30);
    EXPECT_EQ(r.fRedundancy, 8u);
    EXPECT_TRUE(r.fAutomaticRestart);

    // Every cut of the stream is refused and leaves the values as they were.
    for (size_t cut = 0; cut < out.GetDataSize(); cut += 7) {
        VBackupPrefValues keep;
        keep.fKeepCount = 77;
        EXPECT_NE(keep.FromStream(*reader(cut)), VE_OK) << cut;
        EXPECT_EQ(keep.fKeepCount, 77) << cut;
        EXPECT_TRUE(keep.fAttachments.empty()) << cut;
    }
    // A count of attachments the stream cannot hold.
    VPtrStream huge;
    ASSERT_EQ(huge.OpenWriting(), VE_OK);
    huge.PutByte(1);
    huge.PutByte(1);
    huge.PutByte(0);
    huge.PutLong(0x7FFFFFFF);
    ASSERT_EQ(huge.CloseWriting(), VE_OK);
    ASSERT_EQ(huge.OpenReading(), VE_OK);
    EXPECT_NE(r.FromStream(huge), VE_OK);
}

}   // namespace
