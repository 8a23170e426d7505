// In-process tests of the command line, the settings of a built
// application, the take-over of earlier user files and the choice of a
// user's start-up method.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "AppTestSupport.h"
#include "app/detail/V8ZAppFolders.h"
#include "app/detail/V8ZApplication.h"
#include "prefs/V8ZPrefsKeys.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupSelection.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VPreferences.h"
#include "security/VSecurityManager.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

TEST(CommandLine, StartupOptionsFromArguments)
{
    V8ZApplication app(0, nullptr);
    // The structure is given twice, by option and as a bare argument, and the user parameter is
    // given as an empty string.
    std::vector<VString> args = {"--structure", "/a/s.8ZZ", "/b/p.8ZZ", "--user-param", "", "--headless"};
    VCommandLineParser parser(args);
    // A result of 0 goes with an options object left on the application; the version request in
    // the next test returns 2 and leaves none.
    ASSERT_EQ(app.DoParseCommandLine(parser), 0);
    const VJSONObject* o = app.GetStartupOptions();
    ASSERT_NE(o, nullptr);
    VString text;
    ASSERT_TRUE(o->GetPropertyAsString("structure", text));
    EXPECT_EQ(text.ToStdString(), "/b/p.8ZZ");   // the positional argument wins
    // An empty value is treated like one that was not given: the lookup fails just as it does for
    // "data", which is missing from the arguments.
    EXPECT_FALSE(o->GetPropertyAsString("user-param", text));
    EXPECT_FALSE(o->GetPropertyAsString("data", text));
    bool flag = false;
    // The first operand says that the property exists and the second gives its value.
    // "create-data" and "dataless" were not on the command line, yet they exist with false, unlike
    // the string options, which are left out.
    EXPECT_TRUE(o->GetPropertyAsBool("headless", flag) && flag);
    EXPECT_TRUE(o->GetPropertyAsBool("create-data", flag) && !flag);
    EXPECT_TRUE(o->GetPropertyAsBool("dataless", flag) && !flag);
    // The option is stored in the options object and also changes the state of the application
    // itself.
    EXPECT_TRUE(app.IsHeadLess());
}

TEST(CommandLine, VersionWritesNoOptions)
{
    V8ZApplication app(0, nullptr);
    std::vector<VString> args = {"--version", "--headless"};
    VCommandLineParser parser(args);
    // Sends the printed text to a temporary file so that it does not mix with the test's own
    // output.
    parser.SetOutputStreams(std::tmpfile(), nullptr);
    EXPECT_EQ(app.DoParseCommandLine(parser), 2);
    // Although --headless was given too, no options object is made: the version request ends the
    // parsing before anything is stored.
    EXPECT_EQ(app.GetStartupOptions(), nullptr);
    EXPECT_NE(parser.GetPrinted().find("8Z 18.0"), std::string::npos);
}

TEST(BuiltSettings, LookupModesAndClientRole)
{
    // One set of property list keys with the settings it must give.
    struct Case {
        const char* fKeys;
        // False for an unknown lookup word, and for a read-only application that asks for
        // "InDbStruct".
        bool fOK;
        // No key gives 0, "InDbStruct" 1 and "ByAppPath" 2. The refused read-only row still
        // expects 1: the mode has been set by the time the call returns false, so callers must
        // look at the result before using the mode.
        int32_t fMode;
        // BuildHardLink alone does not make a client; PublishName has to be there as well.
        bool fClient;
    } cases[] = {
        {"", true, 0, false},
        {"<key>kestrune.BuildApp.LastDataPathLookup</key><string>ByAppPath</string>", true, 2, false},
        {"<key>kestrune.BuildApp.ReadOnlyApp</key><true/>"
         "<key>kestrune.BuildApp.LastDataPathLookup</key><string>InDbStruct</string>", false, 1, false},
        {"<key>kestrune.BuildApp.LastDataPathLookup</key><string>Elsewhere</string>", false, 0, false},
        {"<key>BuildHardLink</key><string>x</string>", true, 0, false},
        {"<key>BuildHardLink</key><string>x</string><key>PublishName</key><string>P</string>", true, 0, true},
    };
    for (const auto& c : cases) {
        V8ZApplication app(0, nullptr);
        // The content comes from the text given below, so this path need not exist.
        VXmlPrefsFile list(VFilePath("/nowhere/Info.plist"));
        ASSERT_EQ(list.InitFromText(std::string("<plist><dict>") + c.fKeys + "</dict></plist>"), VE_OK);
        // Empties the error context after parsing, so that the last error examined below belongs
        // to the settings call.
        VErrorContext::Current().Clear();
        EXPECT_EQ(app.ReadBuiltApplicationSettings(&list), c.fOK) << c.fKeys;
        EXPECT_EQ(app.GetDataFileLookupMode(), c.fMode) << c.fKeys;
        EXPECT_EQ(app.IsBuiltClient(), c.fClient) << c.fKeys;
        // Both kinds of refusal report the same message, so the text does not tell an unknown word
        // from a forbidden combination.
        if (!c.fOK) {
            EXPECT_EQ(VErrorContext::Current().GetLast()->GetMessage().ToStdString(),
                      "Invalid datafile path storage/lookup mode");
        }
        VErrorContext::Current().Clear();
    }
}

TEST(UserFiles, TakeOverNewestEarlierVersion)
{
    apptest::TempDir temp;
    std::string user = temp.Path() + "/8Z";
    // The content of each file names its version, so reading the new file shows which old one it
    // came from.
    apptest::WriteFile(user + "/8Z Preferences v16.8ZPreferences", "v16");
    apptest::WriteFile(user + "/8Z Preferences v15.8ZPreferences", "v15");
    apptest::WriteFile(user + "/Favorites v15/a.8ZLink", "old");   // below the lowest version tried
    apptest::WriteFile(user + "/8Z Shortcuts v17.xml", "s17");
    // ToFolder turns the path, built without a final slash, into the folder path that VFolder is
    // given.
    V8ZAppFolders::TakeOverEarlierUserFiles(VFolder(VFilePath(VString(user.c_str())).ToFolder()));
    // With versions 16 and 15 both present, the newer one is used. The shortcuts come from 17 in
    // the same call, so the version is looked for separately for each kind of file.
    EXPECT_EQ(apptest::ReadFile(user + "/8Z Preferences v18.8ZPreferences"), "v16");
    EXPECT_EQ(apptest::ReadFile(user + "/8Z Shortcuts v18.xml"), "s17");
    EXPECT_FALSE(apptest::Exists(user + "/Favorites v18/a.8ZLink"));
    // The "v18" in the names above depends on this number. When the major version changes, those
    // names have to change with it.
    EXPECT_EQ(GetMajorVersion(), 18);
}

TEST(UserFiles, XDGFolders)
{
    apptest::TempDir temp;
    // The last argument replaces a value that is already set, so the outcome does not depend on
    // the environment the tests run in.
    setenv("XDG_CONFIG_HOME", temp.Path().c_str(), 1);
    VRefPtr<VFolder> folder = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, true));
    ASSERT_TRUE(folder);
    // The product's folder name is appended to the configured directory, and the final slash marks
    // a folder path.
    EXPECT_EQ(folder->GetPath().GetPath().ToStdString(), temp.Path() + "/8Z/");
    // Passing true has created the folder on disk.
    EXPECT_TRUE(fs::is_directory(temp.Path() + "/8Z"));
    // A relative value must be ignored in favour of .config under HOME. The folder made above lies
    // directly in the temporary directory, so a lookup that left out .config would find it and
    // fail the last check.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", temp.Path().c_str(), 1);
    folder = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, false));
    EXPECT_FALSE(folder);   // ~/.config/8Z does not exist and is not created
}

}  // namespace

namespace ovak {
namespace {

TEST(StartupMethods, UserStartupMethodFollowsTheUserAndTheDesignerRule)
{
    EXPECT_TRUE(GetUserStartupMethod(nullptr, false, 2).IsEmpty());   // no security manager
    // A manager without users gives an empty name even when the Designer is asked for.
    auto withoutUsers = AdoptRef(new VSecurityManager(true));
    EXPECT_TRUE(GetUserStartupMethod(withoutUsers.Get(), true, 1).IsEmpty());

    auto security = AdoptRef(new VSecurityManager(true));
    ASSERT_TRUE(security->_AddUser(1, VString("Designer"), ovak::VString("secret"), 0));
    ASSERT_TRUE(security->_AddUser(2, VString("Clerk"), ovak::VString(), 0));
    // Guest is a known user and gets no start-up method, which keeps that case apart from the
    // unknown ID 9.
    ASSERT_TRUE(security->_AddUser(3, VString("Guest"), ovak::VString(), 0));
    ASSERT_TRUE(security->_SetStartupMethod(1, VString("DesignerStart")));
    ASSERT_TRUE(security->_SetStartupMethod(2, VString("ClerkStart")));
    // The refused call must not add a user on the way; the count checked below is still 3.
    EXPECT_FALSE(security->_SetStartupMethod(9, VString("Nobody")));   // unknown user
    VString name;
    EXPECT_FALSE(security->GetStartupMethod(9, name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(security->GetUsersCount(), 3);

    // With fDesigner set the ID is disregarded: user 2 then gives "DesignerStart" and not
    // "ClerkStart". A user without a method and an unknown user both give an empty name, so a
    // caller cannot tell them apart here.
    struct Case {
        bool fDesigner;
        int32_t fUser;
        const char* fMethod;
    } cases[] = {
        {false, 2, "ClerkStart"},
        {false, 3, ""},   // a user without one
        {false, 9, ""},   // an unknown user
        {true, 2, "DesignerStart"},   // the Designer's, whatever the ID asked
        {true, 1, "DesignerStart"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetUserStartupMethod(security.Get(), c.fDesigner, c.fUser).ToStdString(), c.fMethod)
            << c.fDesigner << " " << c.fUser;
}

}  // namespace
}  // namespace ovak

namespace ovak_version_checks {

// Questions and alerts in the order they came, marked "ask:" or "alert:" so that one list holds
// both kinds.
std::vector<std::string> sAsked;
// The answer given to every question. Creating a VersionFixture resets it to false and empties the
// list above, so set it after the fixture is made.
bool sAnswer = false;

// A structure and data file written by the running engine, and the opening
// host's questions and alerts recorded.
struct VersionFixture {
    // Declared first and therefore destroyed last, so the folder outlives the file references
    // below.
    apptest::TempDir dir;
    VRefPtr<VFile> structure, data;
    VRefPtr<VDatabaseStartupParameters> params;
    // Initialised before the constructor body installs its own host, so it holds the previous one
    // for the destructor.
    VOpeningHost saved = opening_GetHost();
    // A negative mode leaves the property out of the structure. Zero is a setting of its own,
    // which is why the test below is >= 0.
    explicit VersionFixture(int inMoreRecentMode)
    {
        const std::string s = dir.Path() + "/s.8ZB";
        const std::string d = dir.Path() + "/s.8ZD";
        VError err;
        VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->CreateBase(VString(s.c_str()), nullptr, err), false);
        // A fatal assertion cannot be used in a constructor, so the failure is recorded here and
        // the if keeps a null base from being used.
        EXPECT_TRUE(base);
        if (base) {
            EXPECT_EQ(base->CreateDataFile(VString(d.c_str())), VE_OK);
            if (inMoreRecentMode >= 0) {
                VValueBag extra;
                (void)extra.SetLong(StPackedDictionaryKey("open_data_one_version_more_recent_mode"), inMoreRecentMode);
                EXPECT_EQ(base->SetExtraProperties(&extra), VE_OK);
            }
            // The base is closed before the tests read the same files by other means.
            base->Close();
        }
        structure = AdoptRef(new VFile(VFilePath(VString(s.c_str()))));
        data = AdoptRef(new VFile(VFilePath(VString(d.c_str()))));
        params = AdoptRef(new VDatabaseStartupParameters());
        // False means that the file is to be opened; true would mark it for creation.
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), false);
        VOpeningHost host;
        // The callbacks capture nothing and write to the namespace variables, so they do not
        // depend on the fixture's address.
        host.fConfirm = [](const VString& inText) {
            sAsked.push_back("ask:" + inText.ToStdString());
            return sAnswer;
        };
        host.fAlert = [](const VString& inText) { sAsked.push_back("alert:" + inText.ToStdString()); };
        opening_SetHost(host);
        sAsked.clear();
        sAnswer = false;
    }
    // Fixtures can be nested: the inner one is destroyed first and puts back the outer one's host.
    ~VersionFixture() { opening_SetHost(saved); }
};

}  // namespace ovak_version_checks

TEST(StartupFileVersions, PropertiesGiveTheRecordedEngineVersionAndTheStructureBag)
{
    ovak_version_checks::VersionFixture f(1);
    VUUID id;
    int32_t kind = 0;
    uint64_t version = 0;
    VRefPtr<const VValueBag> bag;
    ASSERT_TRUE(GetDatabaseFileProperties(f.structure.Get(), &id, &kind, &version, &bag));
    EXPECT_EQ(version, CDB8ZManager::Get()->GetVersion());
    ASSERT_TRUE(bag);
    int32_t mode = 0;
    EXPECT_TRUE(bag->GetLong(StPackedDictionaryKey("open_data_one_version_more_recent_mode"), mode));
    EXPECT_EQ(mode, 1);
    // The bag still holds the structure's properties from the call above, so the null expected
    // below shows that the call resets it. The ID may be null when it is not wanted.
    ASSERT_TRUE(GetDatabaseFileProperties(f.data.Get(), nullptr, &kind, &version, &bag));
    EXPECT_EQ(version, CDB8ZManager::Get()->GetVersion());
    EXPECT_FALSE(bag);   // a data file has no structure properties
    EXPECT_EQ(kind, 3);
    // Not a database file at all.
    const std::string other = f.dir.Path() + "/x.8ZB";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is examined.
    std::ofstream(other) << "not a database";
    VFile junk{VFilePath(VString(other.c_str()))};
    EXPECT_FALSE(GetDatabaseFileProperties(&junk, nullptr, &kind, &version, nullptr));
    // The variable held the engine's version until now, so a failed call must write 0 and not
    // leave the old value.
    EXPECT_EQ(version, 0u);
}

TEST(StartupFileVersions, EngineVersionsDecideWhetherTheOpeningGoesOn)
{
    using ovak_version_checks::sAsked;
    // The major version is in the upper 32 bits and the minor in the lower: 3.2 is
    // 0x0000000300000002.
    const uint64_t kFiles = CDB8ZManager::Get()->GetVersion();   // 3.2, what wrote the files
    struct Case {
        const char* fName;
        // Passed to the check as if it were the running engine. The files stay at 3.2, so
        // 0x0000000200000002 makes them newer and 0x0000000400000000 makes them older.
        uint64_t fEngine;
        int fMoreRecentMode;   // -1: the structure records none
        // For older files, 0 asks the user and 2 converts without asking. The last row has 1,
        // which refuses without a question although the prepared answer is yes.
        int32_t fStructureMode;
        int32_t fDataMode;
        bool fAnswer;
        bool fGoesOn;
        // The check stops at the first refusal: a rejected structure conversion counts 1, because
        // the question about the data file is not reached.
        size_t fAsked;   // questions and alerts
    };
    const Case kCases[] = {
        {"same version", kFiles, -1, 0, 0, false, true, 0},
        {"same major, newer minor", 0x0000000300000007ULL, -1, 0, 0, false, true, 0},
        {"structure newer than the engine", 0x0000000200000002ULL, -1, 0, 0, false, false, 1},
        {"older structure, conversion asked and refused", 0x0000000400000000ULL, -1, 0, 0, false, false, 1},
        {"older files, both conversions accepted", 0x0000000400000000ULL, -1, 0, 0, true, true, 2},
        {"older files, conversion modes already 2", 0x0000000400000000ULL, -1, 2, 2, false, true, 0},
        {"conversion mode neither 0 nor 2", 0x0000000400000000ULL, -1, 1, 2, true, false, 0},
    };
    for (const Case& c : kCases) {
        // A new fixture for each row, because an accepted conversion changes the parameters. Its
        // constructor clears the answer, so the order of these two lines matters.
        ovak_version_checks::VersionFixture f(c.fMoreRecentMode);
        ovak_version_checks::sAnswer = c.fAnswer;
        f.params->SetStructureConversionMode(c.fStructureMode);
        f.params->SetDataConversionMode(c.fDataMode);
        EXPECT_EQ(CheckStartupFileVersions(f.params.Get(), c.fEngine), c.fGoesOn) << c.fName;
        EXPECT_EQ(sAsked.size(), c.fAsked) << c.fName;
        EXPECT_EQ(f.params->GetStructureVersion(), kFiles) << c.fName;   // read once and kept
        // An accepted question is stored as mode 2, so the parameters end up the same as in the
        // row where both modes were 2 from the start.
        if (c.fGoesOn && c.fEngine == 0x0000000400000000ULL) {
            EXPECT_EQ(f.params->GetStructureConversionMode(), 2) << c.fName;
            EXPECT_EQ(f.params->GetDataConversionMode(), 2) << c.fName;
        }
    }
}

TEST(StartupFileVersions, DataFileOfTheNextVersionFollowsTheStructureSetting)
{
    using ovak_version_checks::sAsked;
    // The structure's version is taken as the engine's, so that only the
    // data file (3.2) is newer than an engine at 2.x.
    const uint64_t kEngine = 0x0000000200000005ULL;
    struct Case {
        const char* fName;
        // The value recorded in the structure: none (-1) and 0 refuse with an alert, 1 allows
        // without a word, and 2 and 5 both ask.
        int fMode;
        bool fAnswer;
        bool fGoesOn;
        // The start of the one recorded entry, or empty when the user must not be disturbed.
        const char* fAsked;
    };
    const Case kCases[] = {
        {"no setting", -1, true, false, "alert:"},
        {"refused by the structure", 0, true, false, "alert:"},
        {"allowed silently", 1, false, true, ""},
        {"asked and accepted", 2, true, true, "ask:"},
        {"asked and refused", 5, false, false, "ask:"},
    };
    for (const Case& c : kCases) {
        ovak_version_checks::VersionFixture f(c.fMode);
        ovak_version_checks::sAnswer = c.fAnswer;
        // A version set beforehand is used in place of the one in the file. The structure then
        // counts as 2.5, equal to the engine, and raises no question of its own.
        f.params->SetStructureVersion(kEngine);
        EXPECT_EQ(CheckStartupFileVersions(f.params.Get(), kEngine), c.fGoesOn) << c.fName;
        // The permission is also left in the parameters and must agree with the result.
        EXPECT_EQ(f.params->GetAllowOneVersionMoreRecentData(), c.fGoesOn) << c.fName;
        if (*c.fAsked == 0) {
            EXPECT_TRUE(sAsked.empty()) << c.fName;
        } else {
            ASSERT_EQ(sAsked.size(), 1u) << c.fName;
            // rfind with position 0 can match at the beginning only, so this tests the prefix
            // whatever the rest of the message says.
            EXPECT_EQ(sAsked[0].rfind(c.fAsked, 0), 0u) << c.fName;
        }
    }
    // Two majors newer: refused whatever the structure says.
    ovak_version_checks::VersionFixture f(1);
    // The engine is 1.0 and the data file 3.2. Mode 1, which let a gap of one major pass silently
    // above, does not help here.
    f.params->SetStructureVersion(0x0000000100000000ULL);
    EXPECT_FALSE(CheckStartupFileVersions(f.params.Get(), 0x0000000100000000ULL));
    EXPECT_EQ(sAsked.size(), 1u);
    // A data file still to be created is not read.
    ovak_version_checks::VersionFixture g(0);
    // This fixture records mode 0, which would refuse the 3.2 data file under an engine at 2.5.
    // Passing therefore shows that the file was not looked at.
    g.params->SetStructureVersion(kEngine);
    g.params->SetDataFileToOpen(g.data.Get(), true);
    EXPECT_TRUE(CheckStartupFileVersions(g.params.Get(), kEngine));
    // Making the second fixture emptied the list, so the entry from the refusal before it is not
    // counted.
    EXPECT_TRUE(sAsked.empty());
}

namespace {
// Makes a file written by this engine record another engine version.
void RecordEngineVersion(VFile* inFile, uint64_t inVersion)
{
    sqlite3* db = nullptr;
    // On failure ASSERT leaves this helper alone; the calling test carries on.
    ASSERT_EQ(sqlite3_open(inFile->GetPath().GetPath().ToStdString().c_str(), &db), SQLITE_OK);
    // SQLite integers are signed 64-bit values, hence the cast.
    const std::string sql =
        "UPDATE db8z_info SET value=" + std::to_string(int64_t(inVersion)) + " WHERE key='engine_version'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // An UPDATE that matches no row still succeeds, so the count of changed rows is what proves
    // that a version was there to replace.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
}
}  // namespace

// Files of 3.1 count as older under a 3.2 engine although the majors are
// the same (both conversions are asked); under any other engine of major 3
// they open as they are.
TEST(StartupFileVersions, FilesOfThreeOneAreOlderOnlyUnderThreeTwo)
{
    using ovak_version_checks::sAsked;
    // Major 3 in the upper half, minor 1 in the lower.
    const uint64_t k31 = 0x0000000300000001ULL;
    struct Case {
        const char* fName;
        uint64_t fEngine;
        bool fAnswer;
        bool fGoesOn;
        size_t fAsked;
    };
    const Case kCases[] = {
        {"3.2 engine, conversions accepted", 0x0000000300000002ULL, true, true, 2},
        {"3.2 engine, structure conversion refused", 0x0000000300000002ULL, false, false, 1},
        {"3.3 engine", 0x0000000300000003ULL, false, true, 0},
    };
    for (const Case& c : kCases) {
        ovak_version_checks::VersionFixture f(-1);
        // The fixture has already closed its files, so they can be rewritten here, before the
        // check reads them.
        RecordEngineVersion(f.structure.Get(), k31);
        RecordEngineVersion(f.data.Get(), k31);
        ovak_version_checks::sAnswer = c.fAnswer;
        EXPECT_EQ(CheckStartupFileVersions(f.params.Get(), c.fEngine), c.fGoesOn) << c.fName;
        EXPECT_EQ(sAsked.size(), c.fAsked) << c.fName;
        // Also confirms that the rewritten number, and not the version of the running engine, was
        // read from the file.
        EXPECT_EQ(f.params->GetStructureVersion(), k31) << c.fName;
        if (c.fAsked == 2) {
            EXPECT_EQ(f.params->GetStructureConversionMode(), 2) << c.fName;
            EXPECT_EQ(f.params->GetDataConversionMode(), 2) << c.fName;
        }
    }
}

// The application's preferences: the shipped defaults under the user's
// file, and each change of a layer reaching DoPreferencesChanged.
namespace {
int gPrefsChanges = 0;
// Kept for comparing addresses, to tell which preferences object the signal named.
const VPreferences* gPrefsSeen = nullptr;
// The receiver is registered as a plain function, so it reports through the two variables above.
void CountPrefsChange(const VPreferences* inPrefs)
{
    ++gPrefsChanges;
    gPrefsSeen = inPrefs;
}
}  // namespace

TEST(UserFiles, PreferencesSignalTheirChanges)
{
    const bool ownTasks = VTaskMgr::Init();   // false: this binary's tasks already run
    {
        V8ZApplication app(0, nullptr);
        // Registered before any preferences are set, so that the signal sent by the first
        // SetPreferences is counted.
        app.AddPreferencesReceiver(&CountPrefsChange);
        auto defaults = AdoptRef(new VPreferences());
        // Layered over the defaults: the application is given just this object, and changes of the
        // lower layer have to reach it from there.
        auto prefs = AdoptRef(new VPreferences(defaults.Get()));
        gPrefsChanges = 0;
        app.SetPreferences(prefs.Get());
        EXPECT_EQ(gPrefsChanges, 1);   // once at once
        EXPECT_EQ(gPrefsSeen, prefs.Get());
        app.SetPreferences(prefs.Get());   // the same: nothing
        EXPECT_EQ(gPrefsChanges, 1);
        prefs->TellPrefsHaveChanged();
        EXPECT_EQ(gPrefsChanges, 2);
        defaults->TellPrefsHaveChanged();   // a change of the defaults layer too
        EXPECT_EQ(gPrefsChanges, 3);
        auto other = AdoptRef(new VPreferences());
        app.SetPreferences(other.Get());
        EXPECT_EQ(gPrefsChanges, 4);
        // The test still holds this object, so the call is valid; the application no longer
        // listens to it, and the count stays at 4.
        prefs->TellPrefsHaveChanged();   // no longer followed
        EXPECT_EQ(gPrefsChanges, 4);
    }
    // Runs after the block above has destroyed the application, and just when this test started
    // the task manager itself. Otherwise it would stop tasks that other tests in the program still
    // use.
    if (ownTasks) {
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
}

TEST(UserFiles, ShippedDefaultPreferencesParse)
{
    VPreferences defaults;
    // The path leads into the source tree, so the test reads the preferences file kept there and
    // not a copy made for it.
    const std::string path = std::string(OVAK_SOURCE_DIR) + "/app_resources/Default Preferences.8ZPreferences";
    ASSERT_EQ(defaults.LoadFromFile(VFilePath(VString(path.c_str()))), VE_OK);
    EXPECT_EQ(int(defaults.GetValue(Prefs8Z::Tabbing::mode)), 0);
    EXPECT_EQ(defaults.GetValue(PrefsInfos::prefs_kind).ToStdString(), "preferences");   // read, not the built-in default
}
