// The opening chain of the host database: order and stop of the steps, the
// single failure report, the decisions on the parameters record, compiled
// mode and conversion, whole openings of fixture projects (in-use marker,
// settings layers, missing and damaged data files), the checks of binary
// structures (read-only consent, duplicate resources, stored names), the
// maintenance tools' opening, components, clients of a scripted server, and
// the methods of an opened project or binary structure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../support/TestZipArchives.h"
#include "InterpreterHarness.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "database/VDBTableContext.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "opening/chain/detail/V8ZOpeningDecisions.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZDataFileOpening.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "opening/host/detail/V8ZStructureChecks.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/host/detail/V8ZProjectSources.h"
#include "project/V8ZProject.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "methods/VDatabaseMethods.h"
#include "methods/V8ZRepository_resource.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/V8ZUserLockManager.h"
#include "methods/VFileMethodRepository.h"
#include "database/VMethodList.h"
#include "database/VFormList.h"
#include "language/tokens/V8ZTokens.h"
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/ipc/VTask.h"
#include "resources/VDBSettingsDelegate.h"
#include "resources/CPseudoResDB8Z.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "values/Conversions.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VBagKey.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Checks the opening chain from its single decision functions up to whole openings of projects,
// binary structures, packed projects and remote databases, on files made for each test.
// ProjectOpening prepares a private copy of a fixture project and the user's folders,
// HostDataOpening adds process contexts and record helpers on the engine, and RemoteOpening adds a
// cache folder and a server connector. Tests steer an opening through process-wide hooks and read
// the outcome from the returned database, the error stack, the disk and globals filled by the
// hooks. The host database is a single process-wide object, so SetHostDatabase(nullptr) closes one
// opening before its files are examined or opened again.
TEST(OpeningChain, RunsStepsOfTheKindInOrderAndStopsAtTheFirstFailure)
{
    std::vector<std::string> ran;
    // The settings step captures this flag by reference, so the same chain serves both runs:
    // setting it to true later makes that step fail without building the chain again.
    bool failSettings = false;
    VOpeningChain chain;
    chain.AddStep("project", kOpeningKind_Project, [&] { ran.push_back("project"); return true; });
    chain.AddStep("remote", kOpeningKind_Remote, [&] { ran.push_back("remote"); return true; });
    chain.AddStep("settings", kOpeningKind_All, [&] { ran.push_back("settings"); return !failSettings; });
    // The kind is a bit mask. This step takes part in binary and project openings and is left out
    // of a remote one, just as "remote" is skipped when the chain runs for a project.
    chain.AddStep("data", kOpeningKind_Binary | kOpeningKind_Project, [&] { ran.push_back("data"); return true; });

    // Starts with a text of its own so that the comparison after the successful run shows that Run
    // empties the name, and does not merely leave the caller's string alone.
    std::string failed = "x";
    EXPECT_TRUE(chain.Run(kOpeningKind_Project, &failed));
    EXPECT_EQ(ran, (std::vector<std::string>{"project", "settings", "data"}));
    EXPECT_EQ(failed, "");

    ran.clear();
    failSettings = true;
    EXPECT_FALSE(chain.Run(kOpeningKind_Remote, &failed));
    // The failing step itself is listed, since it ran before it returned false. Its name,
    // "settings", is what comes back in failed.
    EXPECT_EQ(ran, (std::vector<std::string>{"remote", "settings"}));
    EXPECT_EQ(failed, "settings");
}

// Any one of three inputs silences the generic report: an error already pending, a restart under
// way, or one of the legacy codes -128 and 10. A legacy code by itself is not enough: with code 3
// and nothing else set, the report is still made.
TEST(OpeningChain, FailureIsReportedOnlyWhenNothingMorePreciseIsPending)
{
    struct Case {
        bool fPending;
        int16_t fLegacy;
        bool fRestart;
        bool fReport;
    } cases[] = {
        {false, 0, false, true},  {true, 0, false, false},   {false, -128, false, false},
        {false, 10, false, false}, {false, 0, true, false},  {false, 3, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldReportOpeningFailure(c.fPending, c.fLegacy, c.fRestart), c.fReport)
            << c.fPending << " " << c.fLegacy << " " << c.fRestart;
}

// The record a project gets when it has no resources must be accepted by the same check that
// guards stored records. Otherwise every such opening would stop at its own default.
TEST(OpeningDecisions, DefaultParamRecordPassesTheCheckAtOnce)
{
    std::vector<uint8_t> r = opening_DefaultParamRecord();
    ASSERT_EQ(r.size(), 94u);
    EXPECT_TRUE(opening_IsCurrentParamRecord(r));
    EXPECT_EQ(opening_GetStructureVersion(r), 25);
    EXPECT_EQ(r[87], 2);
    int32_t creation = 0;
    // The four bytes are copied out instead of being read through a cast pointer, because a byte
    // vector gives no promise of alignment for an int32_t. The value is compared in the machine's
    // byte order.
    std::memcpy(&creation, r.data() + 8, 4);
    EXPECT_EQ(creation, 25);
    // Apart from byte 87, everything from offset 12 to the end must be zero. A new non-zero
    // default in the record therefore has to be added here as well.
    for (size_t i = 12; i < r.size(); ++i)
        if (i != 87) {
            EXPECT_EQ(r[i], 0) << i;
        }
    // One byte less than the full 94 is already refused, so the check covers the length as well as
    // the contents.
    std::vector<uint8_t> shortRecord(r.begin(), r.begin() + 93);
    EXPECT_FALSE(opening_IsCurrentParamRecord(shortRecord));
    // The record has its full length here, and a single flipped bit in its first byte is enough to
    // refuse it.
    r[0] ^= 1;
    EXPECT_FALSE(opening_IsCurrentParamRecord(r));
}

// The rows fix an order of precedence. When remote, the server's value decides: 1 gives compiled,
// 2 does not, whatever the rest says. Locally a type of 0 is never compiled in these rows, even
// with fParams 2, and type 1 is. With type 2 the parameters decide (2 compiled, 1 not), and with
// fParams 0 the last mode does: 1 gives compiled, 2 does not.
TEST(OpeningDecisions, CompiledModeChoice)
{
    struct Case {
        bool fRemote;
        int32_t fServer, fType, fParams, fLast;
        bool fCompiled;
    } cases[] = {
        {true, 1, 0, 0, 0, true},  {true, 2, 1, 2, 1, false}, {false, 1, 0, 2, 1, false},
        {false, 0, 1, 1, 0, true}, {false, 0, 2, 2, 0, true}, {false, 0, 2, 1, 1, false},
        {false, 0, 2, 0, 1, true}, {false, 0, 2, 0, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opening_ChooseCompiledMode(c.fRemote, c.fServer, c.fType, c.fParams, c.fLast), c.fCompiled)
            << c.fRemote << c.fServer << c.fType << c.fParams << c.fLast;
}

// Passing and converting are separate results. A version 24 structure in mode 1 passes this step
// with fConvert false, and so does version 26. Stopping them is left to the version check, tried
// at the end of this test, which refuses 26.
TEST(OpeningDecisions, ConversionConfirmation)
{
    struct Case {
        int32_t fVersion, fType, fMode;
        bool fRange;          // the application is outside the structure's range
        bool fAnswer;         // the user's answer when asked
        bool fPasses, fConvert, fAsked;
        std::vector<int32_t> fAlerts;
    } cases[] = {
        {25, 0, 0, false, false, true, true, false, {}},
        {24, 0, 0, false, false, false, false, true, {}},   // refused
        {24, 2, 0, false, true, true, true, true, {}},
        {24, 0, 2, false, false, true, true, false, {}},   // converts without asking
        {24, 0, 1, false, true, true, false, false, {}},   // never converts: the version step fails
        {24, 1, 0, false, true, true, false, false, {14}},
        {26, 0, 0, false, true, true, false, false, {12}},
        {26, 0, 0, true, true, false, false, false, {10, 12}},
    };
    for (const auto& c : cases) {
        VOpeningConversionInput in;
        in.fStructureVersion = c.fVersion;
        in.fDatabaseType = c.fType;
        in.fConversionMode = c.fMode;
        in.fApplicationVersion = 18;
        in.fHasVersionRange = true;
        // The application version is 18. With a lowest version of 17 it lies inside 17 to 20; with
        // 19 it lies below the range, which is what adds alert 10 and the refusal in the last row.
        in.fLowestVersion = c.fRange ? 19 : 17;
        in.fHighestVersion = 20;
        int asked = 0;
        // The callback counts its calls, so a row fails both when a needed question is left out
        // and when the user is asked twice.
        VOpeningConversionResult r = opening_ConfirmConversion(in, [&] { ++asked; return c.fAnswer; });
        // Packs version, type and mode into one number for the failure message: version 24, type
        // 2, mode 0 gives 2420. The last two rows share 2600 and differ only in the range.
        SCOPED_TRACE(c.fVersion * 100 + c.fType * 10 + c.fMode);
        EXPECT_EQ(r.fPasses && !r.fRefused, c.fPasses);
        EXPECT_EQ(r.fConvert, c.fConvert);
        EXPECT_EQ(asked, c.fAsked ? 1 : 0);
        EXPECT_EQ(r.fAlerts, c.fAlerts);
    }
    VOpeningConversionInput remote;
    // For a remote database even structure version 3 passes, with fConvert set and no question.
    // The callback fails the test if it is ever called.
    remote.fRemote = true;
    remote.fStructureVersion = 3;
    VOpeningConversionResult r = opening_ConfirmConversion(remote, [] { ADD_FAILURE() << "asked"; return false; });
    EXPECT_TRUE(r.fPasses);
    EXPECT_TRUE(r.fConvert);

    int converted = 0;
    auto convert = [&] { ++converted; return true; };
    // None of these three calls may convert: 25 passes as it is, 20 passes because the first
    // argument is true, and 26 fails outright. Only then does 24, with conversion allowed, run the
    // callback, which takes the counter from 0 to 1.
    EXPECT_TRUE(opening_CheckStructureVersion(false, 25, false, convert));
    EXPECT_TRUE(opening_CheckStructureVersion(true, 20, false, convert));
    EXPECT_FALSE(opening_CheckStructureVersion(false, 26, false, convert));
    EXPECT_EQ(converted, 0);
    EXPECT_TRUE(opening_CheckStructureVersion(false, 24, true, convert));
    EXPECT_EQ(converted, 1);
}

// A restart needs to know what to open, how to open the structure and who was logged in. Flags
// that belong to the first opening alone must fall back to their defaults, or the restart would
// create files again or skip the startup method.
TEST(StartupParameters, CloneForRestartKeepsOnlyWhatReopensTheDatabase)
{
    VDatabaseStartupParameters none;
    // With neither a structure file nor a server there is nothing to reopen, so the clone is null.
    // Callers have to test for that.
    EXPECT_EQ(none.CloneForRestart(), nullptr);

    VDatabaseStartupParameters local;
    auto s = AdoptRef(new VFile(VFilePath(VString("/tmp/a/P.8ZProject"))));
    auto d = AdoptRef(new VFile(VFilePath(VString("/tmp/a/d.8ZD"))));
    local.SetStructureFileToOpen(s.Get(), true);
    local.SetDataFileToOpen(d.Get(), true);
    local.SetStructureOpeningMode(2);
    local.SetDataless(true);
    local.SetSkipOnStartup(true);
    local.SetUserParam(VString("p"));
    local.SetDataOpeningMode(4);
    local.SetLoginUser(VString("u"), VString("pw"), VString("dg"));
    VRefPtr<VDatabaseStartupParameters> copy = AdoptRef(local.CloneForRestart());
    ASSERT_TRUE(copy);
    // The copy refers to the very same file objects, not to equal ones. The create flags passed
    // with them above were true and come back false.
    EXPECT_EQ(copy->GetStructureFile(), s.Get());
    EXPECT_EQ(copy->GetDataFile(), d.Get());
    EXPECT_FALSE(copy->GetCreateStructureFile());
    EXPECT_FALSE(copy->GetCreateDataFile());
    EXPECT_EQ(copy->GetStructureOpeningMode(), 2);
    EXPECT_FALSE(copy->GetDataless());
    EXPECT_FALSE(copy->GetSkipOnStartup());
    EXPECT_TRUE(copy->GetUserParam().IsEmpty());
    // The data opening mode set above was 4 and falls back to 1. Code that wants the restart in
    // another mode has to set it on the copy, after cloning.
    EXPECT_EQ(copy->GetDataOpeningMode(), 1);
    VString u, p, g;
    copy->GetLoginUser(u, p, g);
    EXPECT_EQ(u.ToStdString() + p.ToStdString() + g.ToStdString(), "upwdg");

    VDatabaseStartupParameters remote;
    remote.SetServerToConnect(VString("Srv"), VString("host:19813"), nullptr);
    copy = AdoptRef(remote.CloneForRestart());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsRemote());
    // A remote clone carries the server and no structure file, so the restart connects again
    // instead of looking for a local file.
    EXPECT_EQ(copy->GetStructureFile(), nullptr);
}

// Whole openings on a copy of the fixture project.
class ProjectOpening : public ::testing::Test {
public:
    // Also called from inside tests that loop over cases, after TearDown, to give each case an
    // untouched project. Whatever is added here must therefore stand being run several times on
    // one object.
    void SetUp() override
    {
        // The process number and the test's name keep tests that run at the same time in different
        // processes out of each other's folders.
        fRoot = fs::temp_directory_path() / ("opening_chain_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        // Tests delete, damage and rewrite files of the project, so they work on a copy and leave
        // the shared fixture data as it is.
        fs::copy(fs::path(OVAK_TEST_DATA_DIR) / "Proj", fRoot / "Proj", fs::copy_options::recursive);
        fProject = (fRoot / "Proj/Project/Proj.8ZProject").string();
        fData = (fRoot / "Data/data.8ZD").string();
        VErrorContext::Current().Clear();
        // The legacy error code is a global that an opening can set, and a later test compares it.
        // A value left over from an earlier test would mislead that comparison.
        erreure = 0;
        // The user's folders of the product (preferences of binary
        // databases and packed projects) are the test's own.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            // The value is copied into a string at once, because the setenv calls below may
            // invalidate the pointer getenv returned. An empty optional records that the variable
            // was not set, which is different from an empty value.
            const char* old = std::getenv(name);
            fSavedEnv.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        }
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot / "home/.cache").c_str(), 1);
    }
    void TearDown() override
    {
        // The database goes first: closing it removes its in-use marker and releases files under
        // fRoot, so this has to come before the hooks are reset and the folder is deleted.
        SetHostDatabase(nullptr);
        opening_SetHost(VOpeningHost());
        opening_SetMaintenanceServices(nullptr);
        VErrorContext::Current().Clear();
        // A variable that did not exist is removed again, not set to an empty text, so later tests
        // in the process see the environment they would have had.
        for (const auto& [name, value] : fSavedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(fRoot);
    }
    // Tests that run TearDown and SetUp again add the four names once more. TearDown has put the
    // old values back before they are saved anew, so the repeated entries hold the same values.
    std::vector<std::pair<std::string, std::optional<std::string>>> fSavedEnv;
    VRefPtr<VDatabaseStartupParameters> Params(bool inCreateData)
    {
        // The structure is named as an existing file and never to be created. inCreateData decides
        // whether a missing data file is made or is a failure, and several tests rely on false for
        // that failure.
        auto p = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(VString(fProject.c_str()))));
        auto d = AdoptRef(new VFile(VFilePath(VString(fData.c_str()))));
        p->SetStructureFileToOpen(s.Get(), false);
        p->SetDataFileToOpen(d.Get(), inCreateData);
        return p;
    }
    static void Write(const fs::path& inPath, const std::string& inText)
    {
        // The parents are created first because an ofstream does not create folders and would
        // silently write nothing. Binary mode keeps the text byte for byte.
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    // The errors on the stack: how many carry the database name, and how
    // many are the generic failure.
    static void CountErrors(int& outNamed, int& outGeneric)
    {
        // The two counts are independent: a generic failure that carries the database name adds
        // one to each. A test that expects a single named generic error therefore sees 1 and 1,
        // not 2.
        outNamed = outGeneric = 0;
        VErrorContext& errors = VErrorContext::Current();
        // The error stack is numbered from 1, so the loop includes GetCount().
        for (size_t i = 1; i <= errors.GetCount(); ++i) {
            VString name;
            // An error that has the property but an empty name does not count as named, so an
            // opening that forgot to fill in the name is noticed.
            if (errors.GetNth(i)->GetString("database_name", name) && !name.IsEmpty())
                ++outNamed;
            // A full error code combines a component tag with a number. Comparing the number alone
            // could match an error of another component.
            if (errors.GetNth(i)->GetError() == MakeError(FourCC("8ZRT"), uint32_t(kOpeningFailedError)))
                ++outGeneric;
        }
    }
    fs::path fRoot;
    std::string fProject, fData;
};

TEST_F(ProjectOpening, OpensWithDefaultRecordAndMarksUseUntilDestroyed)
{
    auto params = Params(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr) << VErrorContext::Current().GetCount();
    EXPECT_EQ(db, gDatabase_application);
    EXPECT_EQ(db->GetOpenStatus(), 0);
    EXPECT_TRUE(db->IsProject());
    EXPECT_TRUE(opening_IsCurrentParamRecord(db->GetParamRecord()));
    EXPECT_NE(db->GetDatabaseSettings(), nullptr);
    ASSERT_NE(db->GetDataFile(), nullptr);
    EXPECT_TRUE(fs::exists(fData));
    // The opening clears the create flag once the data file is there, so the same parameters used
    // again would open that file and not ask for a new one.
    EXPECT_FALSE(params->GetCreateDataFile());
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    const fs::path inuse = fRoot / "Proj/Project/inuse.txt";
    EXPECT_TRUE(fs::exists(inuse));
    // The marker's life is tied to the database object: it exists while the project is open and
    // goes when the host database is released.
    SetHostDatabase(nullptr);
    EXPECT_FALSE(fs::exists(inuse));
}

TEST_F(ProjectOpening, DatalessOpensNoDataFile)
{
    auto params = Params(false);
    // The parameters still name a data file. The dataless flag wins over it: the file is not
    // opened, and it is not created either.
    params->SetDataless(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetDataFile(), nullptr);
    EXPECT_FALSE(fs::exists(fData));
}

TEST_F(ProjectOpening, EachFailingStepRaisesOneErrorWithTheDatabaseName)
{
    struct Case {
        const char* fWhat;
        // The function receives the fixture and the parameters, so a row can damage files on disk
        // or point the opening at another structure. The missing data file needs no action,
        // because Params(false) names a file that was never made.
        std::function<void(ProjectOpening&, VDatabaseStartupParameters&)> fBreak;
        int fGeneric;   // 1: the generic failure is the report
    } cases[] = {
        {"missing structure", [](ProjectOpening& t, VDatabaseStartupParameters&) { fs::remove(t.fProject); }, 0},
        {"missing data file", [](ProjectOpening&, VDatabaseStartupParameters&) {}, 0},
        {"unreadable settings",
         [](ProjectOpening& t, VDatabaseStartupParameters&) {
             Write(t.fRoot / "Proj/Project/Sources/settings.8ZSettings", "<preferences><general");
         },
         0},
        {"binary structure without resources",
         [](ProjectOpening& t, VDatabaseStartupParameters& p) {
             Write(t.fRoot / "Proj/Project/Project.8ZB", "x");
             auto f = AdoptRef(new VFile(VFilePath(VString((t.fRoot / "Proj/Project/Project.8ZB").c_str()))));
             p.SetStructureFileToOpen(f.Get(), false);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        // Every row starts from a fresh copy of the project. Without this the project file removed
        // by the first row would make the later rows fail for the wrong reason.
        TearDown();
        SetUp();
        auto params = Params(false);
        // Runs after the parameters are built, because the last row replaces their structure file.
        c.fBreak(*this, *params);
        EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
        EXPECT_EQ(gDatabase_application, nullptr);
        int named = 0, generic = 0;
        CountErrors(named, generic);
        // Exactly one error in total, and that one carries the name. The generic failure is the
        // report only where the failing step had nothing more precise to say, which is the binary
        // structure without resources.
        EXPECT_EQ(VErrorContext::Current().GetCount(), 1u);
        EXPECT_EQ(named, 1);
        EXPECT_EQ(generic, c.fGeneric);
        // A failed opening must not leave the in-use marker behind, or the project would look open
        // to the next one.
        EXPECT_FALSE(fs::exists(fRoot / "Proj/Project/inuse.txt"));
    }
}

TEST_F(ProjectOpening, SettingsLayersAreReadWhenAllowed)
{
    // Both keys belong to the tests. The probe holds a different number in each settings file, 1
    // in the structure's, 2 in the user's and 3 in the data file's, so the value read tells which
    // layer answered.
    static const StBagKeyWithDefault<bool, VBoolean> kAllow("kestrune/general", "allow_user_settings", false);
    static const StBagKeyWithDefault<int, VLong> kProbe("kestrune/general", "probe", 0);
    auto save = [](const fs::path& inPath, std::function<void(VPreferences&)> inFill) {
        VPreferences prefs;
        inFill(prefs);
        fs::create_directories(inPath.parent_path());
        ASSERT_EQ(prefs.SaveToFile(VFilePath(VString(inPath.c_str()))), VE_OK);
    };
    const fs::path structure = fRoot / "Proj/Project/Sources/settings.8ZSettings";
    const fs::path user = fRoot / "Proj/Settings/settings.8ZSettings";
    const fs::path userData = fRoot / "Data/Settings/settings.8ZSettings";
    save(user, [](VPreferences& p) { p.SetValue(kProbe, 2); });
    save(userData, [](VPreferences& p) { p.SetValue(kProbe, 3); });

    for (bool allow : {false, true}) {
        // Saved again in each round, because the permission lives in the structure's own file and
        // is read at opening. The user files stay on disk in both rounds, so it is the flag and
        // not a missing file that keeps their layers away.
        save(structure, [&](VPreferences& p) {
            p.SetValue(kAllow, allow);
            p.SetValue(kProbe, 1);
        });
        // Closes the previous round before the same project is opened again.
        SetHostDatabase(nullptr);
        auto params = Params(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(db, nullptr);
        VOpeningSettings& s = db->GetSettings();
        EXPECT_EQ(s.fStructure->GetValue(kProbe), 1);
        EXPECT_EQ(bool(s.fUser), allow);
        // The data file's layer exists only when user settings are allowed.
        EXPECT_EQ(bool(s.fUserData), allow);
        // The database's settings are the innermost layer that was built: the data file's 3 when
        // user settings are allowed, the structure's 1 when they are not.
        EXPECT_EQ(db->GetDatabaseSettings()->GetValue(kProbe), allow ? 3 : 1);
        if (allow) {
            // The layers form a chain of parents, the data file's over the user's, so a key
            // missing in one is looked up in the next.
            EXPECT_EQ(s.fUserData->GetParent(), s.fUser.Get());
            EXPECT_EQ(s.fUser->GetValue(kProbe), 2);
        }
    }

    // A data file beside the structure has its layer, but the user settings
    // stay the database's.
    save(fRoot / "Proj/Settings/settings.8ZSettings", [](VPreferences& p) { p.SetValue(kProbe, 2); });
    // The structure's file still allows user settings, as the last round left it. The data file
    // now lies in the project's own folder, so the probe gives 2 from the user layer even though
    // fUserData exists.
    fData = (fRoot / "Proj/beside.8ZD").string();
    SetHostDatabase(nullptr);
    auto params = Params(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr);
    VOpeningSettings& s = db->GetSettings();
    ASSERT_TRUE(s.fUserData);
    ASSERT_TRUE(s.fUser);
    EXPECT_EQ(db->GetDatabaseSettings(), s.fUser.Get());
    EXPECT_EQ(db->GetDatabaseSettings()->GetValue(kProbe), 2);
}

// Maintenance services under the test's control. Each restore request is counted, even a refused
// one. When allowed, the restore replaces the data file by an empty one, which the opening
// accepts.
class RestoringServices : public IV8ZMaintenanceServices {
public:
    bool RestoreLastBackup(VFile* inData) override
    {
        ++fRestores;
        if (!fCanRestore)
            return false;
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the file is complete at zero bytes before the opening looks at it again.
        std::ofstream(inData->GetPath().GetPath().ToStdString(), std::ios::trunc);   // a fresh empty file
        return true;
    }
    bool IntegrateJournal(VFile*) override { return false; }
    bool fCanRestore = false;
    int fRestores = 0;
};

// Plays two parts for the hooks below: it keeps the parameters of the requested restart, and being
// non-null it is the answer to whether a restart is pending.
VRefPtr<VDatabaseStartupParameters> gRestartedWith;

TEST_F(ProjectOpening, DamagedDataFileRestartsInPossiblyDamagedModeThenRestores)
{
    // Plain text where the engine's header should be, so the test of the data file fails before
    // the engine opens it.
    Write(fData, "this is not a data file");
    VOpeningHost host;
    host.fRestart = [](VDatabaseStartupParameters* p) { gRestartedWith = p; };
    host.fIsRestartPending = [] { return bool(gRestartedWith); };
    opening_SetHost(host);
    RestoringServices services;
    opening_SetMaintenanceServices(&services);

    // First round: not opened, a restart in possibly-damaged mode, no
    // error report (the restart is pending).
    auto params = Params(false);
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    ASSERT_TRUE(gRestartedWith);
    // The restart parameters carry the changed opening mode. That mode is what sends the second
    // round to the restore instead of asking for a restart again.
    EXPECT_EQ(gRestartedWith->GetDataOpeningMode(), kDataOpeningMode_PossiblyDamaged);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_EQ(services.fRestores, 0);

    // Second round without a backup: reported once, with the name.
    VRefPtr<VDatabaseStartupParameters> second = gRestartedWith;
    // The local reference keeps the parameters alive. The global has to be cleared, since a
    // restart that still counted as pending would suppress the error report expected next.
    gRestartedWith = nullptr;
    EXPECT_EQ(V8ZDatabase_application_impl::Open(second.Get(), false, true), nullptr);
    EXPECT_EQ(erreure, kDataOpen_NotRestored);
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(generic, 0);
    VErrorContext::Current().Clear();

    // With a backup to restore the database opens.
    services.fCanRestore = true;
    EXPECT_NE(V8ZDatabase_application_impl::Open(second.Get(), false, true), nullptr);
    // Two requests in all: the refused one of the second round and the granted one just now. The
    // first round asked for none.
    EXPECT_EQ(services.fRestores, 2);
    EXPECT_FALSE(gRestartedWith);
}

// The engine side of whole openings: the project's base from its catalog,
// its data file, and records that outlive the database object.
class HostDataOpening : public ProjectOpening {
public:
    // Opens the fixture project as host and creates the data file if there is none. An existing
    // file is opened with its records, which is how several tests carry data from one opening to
    // the next.
    V8ZDatabase_application* Open()
    {
        SetHostDatabase(nullptr);
        auto params = Params(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(db, nullptr) << Errors();
        return db;
    }
    static std::string Errors()
    {
        // Joins the messages of the error stack, one per line, so that a failed expectation shows
        // why the opening stopped.
        std::string text;
        VErrorContext& errors = VErrorContext::Current();
        for (size_t i = 1; i <= errors.GetCount(); ++i)
            text += errors.GetNth(i)->GetMessage().ToStdString() + "\n";
        return text;
    }
    // A process's context over the host database, as processes get one.
    static VRefPtr<VDBBaseContext_db8z> ProcessContext(V8ZDatabase_application* inDatabase)
    {
        // Each process context gets an engine context of its own. Tests release the process
        // context before they close the host database, so that nothing still uses the base.
        VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
        return VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(inDatabase, engine.Get()), false);
    }
    static void AddPerson(VDBBaseContext& inProcess, const char* inName)
    {
        // Only field 2 of table 1 is filled. The ID comes from the automatic sequence when the
        // structure declares one and stays 0 otherwise, which explains "1:Ann" for the project and
        // "0:Ann" for the binary structure.
        VDBTableContext* t = inProcess.GetTableContext(int16_t(1), true);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->CreateRecord(0));
        champvar_template<256> name{};
        // The buffer is first made a valid empty value, and only then does the conversion put the
        // text into it.
        BuildEmptyCV(CV_Undefined, 0, &name);
        ASSERT_EQ(VStringToCV(VString(inName), &name), 0);
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(2, &name, 2), 0);
        // The record is saved and then unloaded, so the context keeps no current record that could
        // stand in the way of another context.
        ASSERT_TRUE(t->SaveCurrentRecord(0));
        ASSERT_TRUE(t->UnloadCurrentRecord(false));
    }
    // "ID:Name" of every record of the table, in selection order.
    static std::vector<std::string> People(VDBBaseContext& inProcess, int16_t inTable = 1, int16_t inNameField = 2)
    {
        std::vector<std::string> out;
        VDBTableContext* t = inProcess.GetTableContext(inTable, true);
        // A table that does not exist gives the same empty list as a table without records. Tests
        // for which the difference matters check the table number as well.
        if (t == nullptr)
            return out;
        t->AllRecords(0);
        // Positions in the selection count from 0, unlike the error stack and the bag arrays,
        // which count from 1.
        for (int32_t i = 0; i < t->CountSelectedRecords(); ++i) {
            if (!t->GotoSelectedRecord(i, 0))
                break;
            champvar_template<256> id{};
            int32_t number = 0;
            // An ID that cannot be read or converted shows as -1, so it appears in the compared
            // text and cannot pass for a real number.
            if (t->GetCurrentRecord()->GetFieldValue(1, false, &id) != 0 || !CVToLong(id, &number, false, nullptr))
                number = -1;
            VString name;
            (void)t->GetCurrentRecord()->GetFieldString(inNameField, false, name);
            out.push_back(std::to_string(number) + ":" + name.ToStdString());
        }
        return out;
    }
    void WriteCatalog(const std::string& inTables)
    {
        Write(fRoot / "Proj/Project/Sources/catalog.8ZCatalog",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base name=\"Proj\" "
              "uuid=\"5A8F3C2E9B104D6A8E7F1C2B3A4D5E6F\">\n" +
                  inTables + "</base>\n");
    }
};

TEST_F(HostDataOpening, ProjectOpensItsCatalogAsTheHostBase)
{
    // The project's structure file is private to the opening.
    const fs::path tmp = fRoot / "tmp";
    fs::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer. An unset variable is told apart
    // further down by oldTmp itself being null.
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // The folder of a run that ended without closing is swept; the folder
    // of a live process is not.
    const pid_t child = ::fork();
    // The child ends with _exit so that it does not run the exit handlers and buffered output it
    // inherited from the test program.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Waiting matters: until the child is collected its number still belongs to a process.
    // Afterwards the number names none, so a folder bearing it counts as left behind.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const fs::path stale = tmp / ("8z-structure-" + std::to_string(child) + "-abcdef");
    // The parent of the test program is certainly another living process, so a folder with its
    // number must survive the sweep.
    const fs::path live = tmp / ("8z-structure-" + std::to_string(::getppid()) + "-abcdef");
    Write(stale / "structure.8ZB", "x");
    Write(live / "structure.8ZB", "x");
    V8ZDatabase_application* db = Open();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    // Removed by the test itself, because the check after closing expects the temporary folder to
    // be empty.
    fs::remove_all(live);
    // TMPDIR is needed only while the project opens and creates its private folder. It is put back
    // before the first ASSERT after the opening, so a failing test does not leave it changed.
    if (oldTmp != nullptr)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_FALSE(fs::is_empty(tmp));
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->GetDB8ZBase(), nullptr);
    EXPECT_EQ(db_GetHostDatabase(), db);
    EXPECT_EQ(db->GetLastTableNo(), 1);
    // The catalog's table is "Person". Finding it as "person" shows that table names are compared
    // without regard to case.
    EXPECT_EQ(db->FindTableNoByName(VString("person")), 1);
    ASSERT_NE(db->GetCritHandle(1), nullptr);
    EXPECT_TRUE(db->GetDB8ZBase()->IsDataFileOpen());
    // The data file is the engine's.
    VUUID id;
    uint64_t version = 0;
    VError err = VE_OK;
    VValueBag description;
    // Reads the file's own description while the base is open. The kind "data" tells it apart from
    // a structure file of the same engine.
    ASSERT_EQ(CDB8ZManager::Get()->GetFileInformation(VString(fData.c_str()), id, version, &description), VE_OK);
    VString kind;
    EXPECT_TRUE(description.GetString(StPackedDictionaryKey("kind"), kind));
    EXPECT_EQ(kind.ToStdString(), "data");
    SetHostDatabase(nullptr);
    EXPECT_EQ(db_GetHostDatabase(), nullptr);
    // The private structure folder that was there a moment ago is gone once the project is closed.
    EXPECT_TRUE(fs::is_empty(tmp));
    // The data file was closed: another base opens it read-write.
    VRefPtr<CDB8ZBase> other(CDB8ZManager::Get()->CreateBase(VString((tmp / "s.8ZB").c_str()), nullptr, err), false);
    ASSERT_TRUE(other);
    // Opening the same data file read-write from another base works only if the closed database
    // has really released it.
    EXPECT_EQ(other->OpenDataFile(VString(fData.c_str()), true), VE_OK);
    other->Close();
}

TEST_F(HostDataOpening, CommitsAreDurableUnlessTheSettingsAskForTheFasterMode)
{
    const fs::path settings = fRoot / "Proj/Project/Sources/settings.8ZSettings";
    for (bool faster : {false, true}) {
        SCOPED_TRACE(faster);
        VPreferences prefs;
        // The first round saves settings without the key, so it checks the default, durable
        // commits. The second sets the key and expects the engine's base to report the faster
        // mode.
        if (faster)
            prefs.SetValue(SettingsDataStorage::faster_commits, true);
        fs::create_directories(settings.parent_path());
        ASSERT_EQ(prefs.SaveToFile(VFilePath(VString(settings.c_str()))), VE_OK);
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        ASSERT_NE(db->GetDB8ZBase(), nullptr);
        EXPECT_EQ(db->GetDB8ZBase()->HasFasterCommits(), faster);
        SetHostDatabase(nullptr);
    }
}

TEST_F(HostDataOpening, RecordsOfOneOpeningAreFoundByTheNext)
{
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        auto process = ProcessContext(db);
        AddPerson(*process, "Ann");
        AddPerson(*process, "Bob");
        // The process context is dropped before the database it works on. The same order is kept
        // wherever a test closes a database after using records.
        process = nullptr;
        SetHostDatabase(nullptr);
    }
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto process = ProcessContext(db);
    // The automatic sequence goes on where it stopped: the catalog's
    // elements keep their identity from one opening to the next.
    AddPerson(*process, "Cy");
    EXPECT_EQ(People(*process), (std::vector<std::string>{"1:Ann", "2:Bob", "3:Cy"}));
}

TEST_F(HostDataOpening, NewTablesAndFieldsOfTheCatalogJoinTheDataFile)
{
    // None of these elements has a uuid. The second opening must still recognise Person, ID and
    // Name as the same elements, or the record saved here would not be found under them.
    WriteCatalog("<table name=\"Person\"><field name=\"ID\" type=\"4\" autosequence=\"true\" unique=\"true\"/>"
                 "<field name=\"Name\" type=\"10\" limiting_length=\"80\"/></table>\n");
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        auto process = ProcessContext(db);
        AddPerson(*process, "Ann");
        process = nullptr;
        SetHostDatabase(nullptr);
    }
    // A field and a table more; the old records keep their values.
    WriteCatalog("<table name=\"Person\"><field name=\"ID\" type=\"4\" autosequence=\"true\" unique=\"true\"/>"
                 "<field name=\"Name\" type=\"10\" limiting_length=\"80\"/>"
                 "<field name=\"City\" type=\"10\" limiting_length=\"40\"/></table>\n"
                 "<table name=\"Town\"><field name=\"Code\" type=\"4\"/><field name=\"Label\" type=\"10\" "
                 "limiting_length=\"20\"/></table>\n");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    // The new table takes the number after the existing one, so Person keeps number 1 and its
    // records.
    EXPECT_EQ(db->GetLastTableNo(), 2);
    EXPECT_EQ(db->FindTableNoByName(VString("Town")), 2);
    auto process = ProcessContext(db);
    AddPerson(*process, "Bob");
    EXPECT_EQ(People(*process), (std::vector<std::string>{"1:Ann", "2:Bob"}));
    // Field 3 is the added City. It reads as empty text both for the record older than the field
    // and for the one saved after it, which never set it.
    EXPECT_EQ(People(*process, 1, 3), (std::vector<std::string>{"1:", "2:"}));
    EXPECT_TRUE(People(*process, 2).empty());
}

TEST_F(HostDataOpening, ProjectWithoutCatalogOpensWithoutTables)
{
    // A project without a catalog is valid: it opens with zero tables, and its data file is still
    // opened.
    fs::remove(fRoot / "Proj/Project/Sources/catalog.8ZCatalog");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetLastTableNo(), 0);
    EXPECT_TRUE(db->GetDB8ZBase()->IsDataFileOpen());
}

TEST_F(HostDataOpening, BadCatalogOrDataFileStopsTheOpeningWithOneNamedError)
{
    struct Case {
        const char* fWhat;
        // Each row breaks one thing in the files. WriteCatalog adds the surrounding base element,
        // so the first row fails through its unclosed table alone.
        std::function<void(HostDataOpening&)> fBreak;
    } cases[] = {
        {"catalog that is not XML", [](HostDataOpening& t) { t.WriteCatalog("<table name=\"Person\">"); }},
        {"catalog with another root",
         [](HostDataOpening& t) {
             Write(t.fRoot / "Proj/Project/Sources/catalog.8ZCatalog", "<preferences/>");
         }},
        {"catalog naming a table twice",
         [](HostDataOpening& t) {
             t.WriteCatalog("<table name=\"A\"><field name=\"F\" type=\"4\"/></table>"
                            "<table name=\"A\"><field name=\"G\" type=\"4\"/></table>");
         }},
        {"data file of another kind",
         [](HostDataOpening& t) {
             // An engine structure file passes the header test but is no
             // data file.
             VError err = VE_OK;
             // The Data folder does not exist in a fresh copy, so it is made before the engine
             // writes a structure file under the data file's name.
             fs::create_directories(fs::path(t.fData).parent_path());
             VRefPtr<CDB8ZBase> other(CDB8ZManager::Get()->CreateBase(VString(t.fData.c_str()), nullptr, err), false);
             ASSERT_TRUE(other);
             // Closed so that the opening finds a finished file and fails because of its kind, not
             // because the file is still in use.
             other->Close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        TearDown();
        SetUp();
        c.fBreak(*this);
        // -1 stands for no data file. Only the last row has one beforehand, and for it the size
        // must not change, although the parameters allow creating a data file.
        const int64_t before = fs::exists(fData) ? int64_t(fs::file_size(fData)) : -1;
        auto params = Params(true);
        EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
        EXPECT_EQ(gDatabase_application, nullptr);
        // Both ways of asking for the host database must answer null after a failure, so no
        // half-opened database stays registered.
        EXPECT_EQ(db_GetHostDatabase(), nullptr);
        int named = 0, generic = 0;
        CountErrors(named, generic);
        EXPECT_EQ(VErrorContext::Current().GetCount(), 1u) << Errors();
        EXPECT_EQ(named, 1);
        EXPECT_FALSE(fs::exists(fRoot / "Proj/Project/inuse.txt"));
        // An existing data file is left as it was.
        if (before >= 0) {
            EXPECT_EQ(int64_t(fs::file_size(fData)), before);
        }
    }
}

// The catalog's elements keep their UUIDs under new names: the data file
// follows them, so that the records keep their values.
TEST_F(HostDataOpening, FieldsAndTablesRenamedInTheCatalogKeepTheirRecords)
{
    // Identical in all the catalogs below, uuid included. Only the names of the table and the
    // second field change, while their uuids stay the same.
    const std::string id = "<field name=\"ID\" type=\"4\" autosequence=\"true\" unique=\"true\" "
                           "uuid=\"723A0EC6C625FF177356F4DF8E01293F\"/>";
    auto catalog = [&](const char* inTable, const char* inName) {
        WriteCatalog(std::string("<table name=\"") + inTable + "\" uuid=\"64ACC1CD0616DD48DD98874EF9F2BEEE\">" + id +
                     "<field name=\"" + inName +
                     "\" type=\"10\" limiting_length=\"80\" uuid=\"3E2F86ACFBBF3D1E45C02AE1A8A3FECB\"/></table>\n");
    };
    catalog("Person", "Email");
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        auto process = ProcessContext(db);
        AddPerson(*process, "ann@x.org");
        AddPerson(*process, "bob@x.org");
        process = nullptr;
        SetHostDatabase(nullptr);
    }
    const std::vector<std::string> both = {"1:ann@x.org", "2:bob@x.org"};
    // Each round differs from the one before: first the field is renamed, then the table, then
    // both go back to their first names at once. The expected records are the same throughout.
    for (const auto& [table, field] :
         {std::pair{"Person", "Mail"}, std::pair{"People", "Mail"}, std::pair{"Person", "Email"}}) {
        SCOPED_TRACE(std::string(table) + "." + field);
        catalog(table, field);
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        // A renamed table keeps its number as well as its records.
        EXPECT_EQ(db->FindTableNoByName(VString(table)), 1);
        auto process = ProcessContext(db);
        EXPECT_EQ(People(*process), both);
        process = nullptr;
        SetHostDatabase(nullptr);
    }
}

// A type that would lose the stored values stops the opening with an error
// naming the field; the data file is left as it was and opens again once
// the catalog gives the field its type back.
TEST_F(HostDataOpening, ATypeChangeTheDataCannotFollowStopsTheOpeningNamingTheField)
{
    auto catalog = [&](const char* inType) {
        WriteCatalog(std::string("<table name=\"Person\"><field name=\"ID\" type=\"4\" autosequence=\"true\"/>") +
                     "<field name=\"Name\" type=\"" + inType + "\"/></table>\n");
    };
    // Type 10 takes the text "Ann". Changing the field to type 4 afterwards asks for a conversion
    // that this value cannot survive.
    catalog("10");
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        auto process = ProcessContext(db);
        AddPerson(*process, "Ann");
        process = nullptr;
        SetHostDatabase(nullptr);
    }
    catalog("4");
    // The size is taken after the first database has closed, so any rewriting by the refused
    // opening would show in the comparison.
    const auto before = fs::file_size(fData);
    VErrorContext::Current().Clear();
    auto params = Params(true);
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    EXPECT_EQ(VErrorContext::Current().GetCount(), 1u) << Errors();
    // The message names the field in the language's own notation, table in brackets, which lets
    // the user find it in the catalog.
    EXPECT_NE(Errors().find("[Person]Name"), std::string::npos) << Errors();
    EXPECT_EQ(fs::file_size(fData), before);
    VErrorContext::Current().Clear();
    catalog("10");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto process = ProcessContext(db);
    // The refused opening changed nothing that matters: with the old type back, the record is read
    // as before.
    EXPECT_EQ(People(*process), std::vector<std::string>{"1:Ann"});
}

// A catalog the engine cannot make a structure of is reported with its
// file, the line, the table and the field, and what is wrong.
TEST_F(HostDataOpening, BrokenCatalogsAreReportedWithTheirFileLineTableAndField)
{
    // WriteCatalog puts the tables from line 3 on.
    struct Case {
        const char* fTables;
        int32_t fLine;
        // Empty when the fault belongs to no named table, such as an unknown tag directly under
        // the base. The same goes for the field.
        const char* fTable;
        const char* fField;
        // Part of the message expected. Type 65537 is in the rows because it would turn into 1 if
        // cut to 16 bits; it must be reported in full. The rows with "id" and "a" show that
        // duplicate names are found whatever their case.
        const char* fWhat;
    } cases[] = {
        {"<table name=\"Person\">\n<field name=\"ID\" type=\"4\"/>\n<field name=\"Mail\" type=\"99\"/>\n</table>\n", 5,
         "Person", "Mail", "unknown field type 99"},
        {"<table name=\"Person\">\n<field name=\"ID\" type=\"long\"/>\n</table>\n", 4, "Person", "ID",
         "unknown field type long"},
        {"<table name=\"Person\">\n<field name=\"ID\" type=\"65537\"/>\n</table>\n", 4, "Person", "ID",
         "unknown field type 65537"},
        {"<table name=\"Person\">\n<field name=\"ID\"/>\n</table>\n", 4, "Person", "ID", "field without a type"},
        {"<table name=\"Person\">\n<field name=\"ID\" type=\"4\"/>\n<foo/>\n</table>\n", 5, "Person", "",
         "unknown tag <foo>"},
        {"<table name=\"A\"/>\n<table name=\"Person\">\n<field name=\"ID\" type=\"4\">\n<bar a=\"1\"/>\n</field>\n"
         "</table>\n",
         6, "Person", "ID", "unknown tag <bar>"},
        {"<tabel name=\"Person\"/>\n", 3, "", "", "unknown tag <tabel>"},
        {"<table name=\"Person\">\n<field name=\"ID\" type=\"4\"/>\n<field name=\"id\" type=\"10\"/>\n</table>\n", 5,
         "Person", "id", "a second field named \"id\""},
        {"<table name=\"A\"><field name=\"F\" type=\"4\"/></table>\n<table name=\"a\"/>\n", 4, "a", "",
         "a second table named \"a\""},
        {"<table>\n<field name=\"ID\" type=\"4\"/>\n</table>\n", 3, "", "", "table without a name"},
        // A relation naming a field uuid that no field has: the relation by
        // its names, and the line of the reference.
        {"<table name=\"Person\" uuid=\"AA000000000000000000000000000001\">\n"
         "<field name=\"ID\" type=\"4\" uuid=\"AA000000000000000000000000000002\"/>\n"
         "<field name=\"Boss\" type=\"4\" uuid=\"AA000000000000000000000000000003\"/>\n</table>\n"
         "<relation uuid=\"AA000000000000000000000000000004\" name_Nto1=\"Boss\" name_1toN=\"Staff\">\n"
         "<related_field kind=\"source\"><field_ref uuid=\"aa000000000000000000000000000003\" name=\"Boss\">"
         "<table_ref uuid=\"AA000000000000000000000000000001\" name=\"Person\"/></field_ref></related_field>\n"
         "<related_field kind=\"destination\"><field_ref uuid=\"AA0000000000000000000000000000FF\" name=\"ID\">"
         "<table_ref uuid=\"AA000000000000000000000000000001\" name=\"Person\"/></field_ref></related_field>\n"
         "</relation>\n",
         9, "", "",
         "relation \"Boss\"/\"Staff\": its destination field AA0000000000000000000000000000FF (\"ID\") is no field "
         "of the catalog"},
        {"<table name=\"Person\">\n<field name=\"ID\" type=\"4\">\n</table>\n", 5, "", "",
         "is not a valid structure definition"},
    };
    const std::string path = (fRoot / "Proj/Project/Sources/catalog.8ZCatalog").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fTables);
        TearDown();
        SetUp();
        WriteCatalog(c.fTables);
        auto params = Params(true);
        EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
        ASSERT_EQ(VErrorContext::Current().GetCount(), 1u) << Errors();
        VErrorBase* e = VErrorContext::Current().GetNth(1);
        const std::string message = e->GetMessage().ToStdString();
        EXPECT_NE(message.find(path + ", line " + std::to_string(c.fLine)), std::string::npos) << message;
        EXPECT_NE(message.find(c.fWhat), std::string::npos) << message;
        VString text;
        EXPECT_TRUE(e->GetString("path", text));
        EXPECT_EQ(text.ToStdString(), path);
        int32_t line = 0;
        // The bag is tested first, since an error without extra properties has none and the next
        // line reads through the pointer.
        ASSERT_NE(e->GetBagIfAny(), nullptr);
        EXPECT_TRUE(e->GetBagIfAny()->GetLong(StPackedDictionaryKey("line"), line));
        EXPECT_EQ(line, c.fLine);
        for (const auto& [key, expected] : {std::pair{"table", c.fTable}, std::pair{"field", c.fField}}) {
            const bool has = e->GetString(key, text);
            // When the property is absent, text still holds the previous value, so has decides
            // what is compared. An absent table or field counts as the empty text of the row.
            EXPECT_EQ(has ? text.ToStdString() : "", expected) << key;
            if (*expected != '\0') {
                EXPECT_NE(message.find(std::string(key) + " \"" + expected + "\""), std::string::npos) << message;
            }
        }
        VString name;
        EXPECT_TRUE(e->GetString("database_name", name));
        // The parameters allow creating the data file, yet none appears: the catalog is judged
        // before the data file is made.
        EXPECT_FALSE(fs::exists(fData));
    }
}

TEST_F(HostDataOpening, BinaryStructureOpensWithTheParametersRecordOfItsResources)
{
    // A binary structure made from a definition, with its initial resources.
    const fs::path folder = fRoot / "Bin";
    Write(folder / "def.xml",
          "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
          "<field name=\"Name\" type=\"10\" limiting_length=\"80\"/></table></base>");
    auto structure = AdoptRef(new VFile(VFilePath(VString((folder / "Bin.8ZB").c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString((folder / "def.xml").c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    // Shared by both openings. It closes the current host database first, so the structure is
    // never opened twice at once. The data file is created the first time and found the second.
    auto open = [&] {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto d = AdoptRef(new VFile(VFilePath(VString((folder / "Bin.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    };
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        EXPECT_FALSE(db->IsProject());
        EXPECT_TRUE(db->IsStructureWritable());
        ASSERT_NE(db->GetFirstResourceContainer(), nullptr);
        // The record of its resources, not the project default: it names
        // the structure's project form list, and the one-time form ID
        // repair has marked it.
        ASSERT_GE(db->GetParamRecord().size(), 94u);
        // A non-zero entry is proof of a stored record, since the project default is zero at every
        // byte from 12 on except byte 87.
        EXPECT_NE(db_GetParamLong(db->GetParamRecord(), kParamOffset_ProjectFormList), 0);
        EXPECT_EQ(db->GetParamRecord()[kParamOffset_FormIDsRepaired], kFormIDsRepaired);
        EXPECT_EQ(db->GetLastTableNo(), 1);
        auto process = ProcessContext(db);
        AddPerson(*process, "Ann");
    }
    SetHostDatabase(nullptr);
    V8ZDatabase_application* db = open();
    ASSERT_NE(db, nullptr) << Errors();
    auto process = ProcessContext(db);
    // This definition has no automatic sequence and AddPerson sets only the name, so the ID is 0.
    EXPECT_EQ(People(*process), (std::vector<std::string>{"0:Ann"}));
}

// Declared ahead because the settings test needs it before its definition further down.
VRefPtr<VFile> MakeBinaryStructure(const fs::path& inFolder);

// A binary structure keeps its own settings in its resources ("DBSt" 0):
// they are read at opening, the user settings beside it are a layer of
// their own, changes go back into the resource at the flush and are read
// by the next opening; a resource that does not read as settings stops the
// opening with one error naming the database.
TEST_F(HostDataOpening, BinaryStructureSettingsLiveInItsResources)
{
    static const StBagKeyWithDefault<bool, VBoolean> kAllow("kestrune/general", "allow_user_settings", false);
    static const StBagKeyWithDefault<int, VLong> kProbe("kestrune/general", "probe", 0);
    auto structure = MakeBinaryStructure(fRoot / "Bin");
    auto open = [&] {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    };
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        // The permission and the probe value 1 are written straight into the resource while the
        // database is open. The settings already loaded are not asked about; the next opening is
        // the one that reads them.
        VValueBag bag;
        kAllow.SetForcedUsingPath(&bag, true);
        kProbe.SetForcedUsingPath(&bag, 1);
        ASSERT_TRUE(VDBSettingsDelegate::WritePreferences(db->GetFirstResourceContainer(), bag));
    }
    // The user layer: the package's settings file, which is not the structure's.
    const fs::path user = fRoot / "Bin/Settings/settings.8ZSettings";
    {
        VPreferences prefs;
        prefs.SetValue(kProbe, 2);
        fs::create_directories(user.parent_path());
        ASSERT_EQ(prefs.SaveToFile(VFilePath(VString(user.c_str()))), VE_OK);
    }
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        VOpeningSettings& s = db->GetSettings();
        ASSERT_TRUE(s.fStructure);
        EXPECT_EQ(s.fStructure->GetValue(kProbe), 1);
        ASSERT_TRUE(s.fUser);
        // The same chain as in a project: the user layer over the structure's, which here has no
        // file behind it.
        EXPECT_EQ(s.fUser->GetParent(), s.fStructure.Get());
        EXPECT_EQ(db->GetDatabaseSettings()->GetValue(kProbe), 2);
        // Loading the layers must not mark them as changed, or every closing would write settings
        // nobody edited.
        EXPECT_FALSE(s.fStructure->IsModified());
        // A change of the structure layer goes into the resource, not a file.
        s.fStructure->SetValue(kProbe, 7);
        EXPECT_TRUE(opening_FlushDatabaseSettings(db));
        // A successful flush clears the modified mark, so the next flush has nothing to write for
        // this layer.
        EXPECT_FALSE(s.fStructure->IsModified());
        VValueBag stored;
        // Read back from the resource itself and not through the open layer, which would answer 7
        // even if nothing had been stored.
        ASSERT_TRUE(VDBSettingsDelegate::ReadPreferences(db->GetFirstResourceContainer(), stored));
        EXPECT_EQ(kProbe.GetUsingPath(&stored, nullptr), 7);
        VPreferences file;
        ASSERT_EQ(file.LoadFromFile(VFilePath(VString(user.c_str()))), VE_OK);
        // The user file still says 2: a change to the structure layer does not spill into the
        // layer above it.
        EXPECT_EQ(file.GetValue(kProbe), 2);
    }
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        EXPECT_EQ(db->GetSettings().fStructure->GetValue(kProbe), 7);
        // Bytes that are no settings bag.
        const char junk[] = "\x7f not a bag";
        // Puts unreadable bytes in the place of the settings. The length includes the terminating
        // zero of the literal.
        ASSERT_EQ(db->GetFirstResourceContainer()->AddResData(junk, int32_t(sizeof junk), kDBSettingsResType,
                                                              kDBSettingsResID, nullptr, nullptr, true),
                  kPseudoRes_OK);
    }
    VErrorContext::Current().Clear();
    // The lambda closes the database that is still open before it opens again, so the damaged
    // resource is read afresh.
    EXPECT_EQ(open(), nullptr);
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_GE(named, 1);
    EXPECT_EQ(generic, 0);
    bool mentionsResource = false;
    // One of the errors must have a path that mentions the resource type, so the message points at
    // the resource and not at a file.
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i) {
        VString path;
        if (VErrorContext::Current().GetNth(i)->GetString("path", path) &&
            path.ToStdString().find("DBSt") != std::string::npos)
            mentionsResource = true;
    }
    EXPECT_TRUE(mentionsResource) << Errors();
}

// Packs the files under inFolder into a ZIP archive, named relative to it.
void PackFolder(const fs::path& inFolder, const fs::path& inArchive)
{
    ASSERT_TRUE(ziptest::PackFolder(inFolder, inArchive));
}

TEST_F(HostDataOpening, BuiltApplicationOpensOnlyPackedProjects)
{
    VOpeningHost host;
    host.fOpensOnlyPackedProjects = [] { return true; };
    opening_SetHost(host);
    // The plain project file is refused with one error naming the database.
    auto plain = Params(true);
    EXPECT_EQ(V8ZDatabase_application_impl::Open(plain.Get(), false, true), nullptr);
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_EQ(VErrorContext::Current().GetCount(), 1u) << Errors();
    EXPECT_EQ(named, 1);
    // The refusal comes before the data file is dealt with, even though the parameters allow
    // creating it.
    EXPECT_FALSE(fs::exists(fData));
    VErrorContext::Current().Clear();

    // Its packed form opens with the tables of the catalog inside.
    const fs::path packed = fRoot / "Proj.8ZZ";
    // The archive is placed beside the packed folder and not inside it, so it does not take itself
    // in.
    PackFolder(fRoot / "Proj", packed);
    auto params = Params(true);
    auto s = AdoptRef(new VFile(VFilePath(VString(packed.c_str()))));
    params->SetStructureFileToOpen(s.Get(), false);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr) << Errors();
    EXPECT_EQ(db->FindTableNoByName(VString("Person")), 1);
    // A packed project is read-only as a structure, while its data file takes new records as
    // usual.
    EXPECT_FALSE(db->IsStructureWritable());
    auto process = ProcessContext(db);
    AddPerson(*process, "Ann");
    EXPECT_EQ(People(*process), (std::vector<std::string>{"1:Ann"}));
}

// The processes of the language, made once for this executable.
void ReadyProcesses()
{
    // The processes are process-wide and can be set up once. Several tests call this function, in
    // any order, and the existing manager makes the later calls return at once.
    if (V8ZTaskManager::Get() != nullptr)
        return;
    ASSERT_TRUE(VTaskMgr::Init());
    // Not stored here: the manager is found through V8ZTaskManager::Get() and lives as long as the
    // test program. It is made after VTaskMgr and before the processes are initialised.
    new V8ZTaskManager;
    initprocesses();
}

// Method lines that let the processes turn until a condition holds (or
// about five seconds have passed).
std::string WaitUntil(const std::string& inCondition)
{
    // Returns source text to be put in front of other lines. The counter restarts at 0 on each
    // use, and the condition is put in parentheses so that it combines as a whole with the limit.
    // A condition that never holds ends the loop at turn 301, and the checks after it then fail.
    return "vTurns:=0\nRepeat\nvTurns:=vTurns+1\nDelay process(Current process number;1)\nUntil ((" + inCondition +
           ") | (vTurns>300))\n";
}

TEST_F(HostDataOpening, ProcessesOfTheLanguageWorkOnTheHostRecords)
{
    ReadyProcesses();
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    {
        // The harness lives in a block of its own so that its language context is gone before the
        // host database is closed below.
        interp_test::Harness h;
        h.SetTables(db);
        ASSERT_TRUE(opening_AttachHostBaseContext(&h.Context()));
        // Attaching names the language context to the engine context: the
        // engine's formulas and triggers find the process through it.
        VDBBaseContext* mine = db_GetBaseContext(&h.Context());
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->GetDB8ZBaseContext()->GetAttachedData(), static_cast<VDBLanguageContext*>(&h.Context()));

        // <>vAdded is raised last, after the save and the count, so a caller waiting for it finds
        // the record stored and <>vSeen complete. The count is appended as text, one digit for
        // each run.
        h.AddMethod("addPerson", "Create new record([Person])\n[Person]Name:=$1\nSave current record([Person])\n"
                                 "<>vSeen:=<>vSeen+Value to text(Records in table([Person]))\n<>vAdded:=<>vAdded+1");
        // A new process and a worker each save a record of the host base
        // and see the records saved before theirs.
        ASSERT_EQ(h.Run("<>vAdded:=0\n<>vSeen:=\"\"\nvP:=Start new process(\"addPerson\";0;\"adder\";\"Ann\")\n" +
                        WaitUntil("<>vAdded=1") + "Call worker(\"people\";\"addPerson\";\"Bob\")\n" +
                        WaitUntil("<>vAdded=2") + "Kill worker(\"people\")\n"),
                  0);
        EXPECT_GT(h.Real("vP"), 0);
        EXPECT_EQ(h.Real("<>vAdded"), 2);
        EXPECT_EQ(h.Text("<>vSeen"), "12");

        // The caller finds them, and a sort by formula runs in the engine
        // for the caller's context.
        ASSERT_EQ(h.Run("vCount:=Records in table([Person])\nSelect all records([Person])\n"
                        "Order selection by formula([Person];[Person]ID*-1;>)\nGo to first record([Person])\n"
                        "vFirst:=[Person]Name\n"),
                  0);
        EXPECT_EQ(h.Real("vCount"), 2);
        // Multiplying by -1 reverses the order: Ann with ID 1 gives -1 and Bob with ID 2 gives -2.
        // Ascending order puts -2 first, so the first record is Bob.
        EXPECT_EQ(h.Text("vFirst"), "Bob");

        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        // Lets the remaining processes run to their end, for at most ten seconds. A process that
        // is still active would keep its context on the host base.
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        scanprocess(false, true);
        ASSERT_FALSE(HasActive8ZTasks());
        // Detached while the harness still exists, so the engine context is not left naming a
        // language context that is being destroyed.
        opening_DetachHostBaseContext(&h.Context());
        EXPECT_EQ(db_GetBaseContext(&h.Context()), nullptr);
    }
    // The processes gave their contexts back when they ended: once the host
    // database goes, its data file is free for another base.
    SetHostDatabase(nullptr);
    VError err = VE_OK;
    const fs::path other = fRoot / "other.8ZB";
    VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->CreateBase(VString(other.c_str()), nullptr, err), false);
    ASSERT_TRUE(base);
    // Succeeds only if no context of the finished processes still holds the data file open.
    EXPECT_EQ(base->OpenDataFile(VString(fData.c_str()), true), VE_OK);
    base->Close();
}

TEST_F(HostDataOpening, EngineContextFollowsTheLanguageContextOfItsProcess)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto process = ProcessContext(db);
    CDB8ZBaseContext* engine = process->GetDB8ZBaseContext();
    ASSERT_NE(engine, nullptr);
    interp_test::Harness a, b;
    VDBLanguageContext* first = &a.Context();
    VDBLanguageContext* second = &b.Context();
    db_AttachBaseContext(first, process.Get());
    EXPECT_EQ(engine->GetAttachedData(), first);
    // Moved to another language context, then detached from it.
    db_AttachBaseContext(second, process.Get());
    // The first context no longer owns the attachment when it is detached. The engine context may
    // be cleared only by the one it currently names, so second must still be there.
    db_AttachBaseContext(first, nullptr);
    EXPECT_EQ(engine->GetAttachedData(), second) << "detaching the old owner must not clear the new one";
    db_AttachBaseContext(second, nullptr);
    EXPECT_EQ(engine->GetAttachedData(), nullptr);
}

// A web process serving another process's engine context (its triggers)
// works on that context without taking its attachment, and the two end at
// the same time on their own threads: however they meet, the engine
// context names nothing once its owner has gone.
TEST_F(HostDataOpening, ProcessesEndingTogetherLeaveTheEngineContextNamingNothing)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    interp_test::Harness a, b;
    VDBLanguageContext* owning = &a.Context();
    VDBLanguageContext* serving = &b.Context();
    // The two threads meet in a different way each time. Twenty rounds with new contexts give an
    // unlucky order more chances to show.
    for (int round = 0; round < 20; ++round) {
        auto owner = ProcessContext(db);
        // Holds the engine context beyond the life of its owner, because the attachment is read
        // after owner has been released.
        VRefPtr<CDB8ZBaseContext> engine(owner->GetDB8ZBaseContext());
        ASSERT_TRUE(engine);
        db_AttachBaseContext(owning, owner.Get());
        // Created without an engine context of its own. It is attached to the serving language
        // context first and borrows the other's engine context only afterwards, so attaching does
        // not rename that one.
        VRefPtr<VDBBaseContext_db8z> web(new VDBBaseContext_db8z(db, nullptr), false);
        db_AttachBaseContext(serving, web.Get());
        web->BorrowDB8ZBaseContext(engine.Get());
        web = nullptr;   // the serving language context holds it
        ASSERT_EQ(engine->GetAttachedData(), owning) << "the serving process leaves the attachment to the owner";
        // From here both detachments run at the same time: the serving one on the new thread, the
        // owning one on this thread.
        std::thread other([serving] { db_AttachBaseContext(serving, nullptr); });
        db_AttachBaseContext(owning, nullptr);
        owner = nullptr;
        // Joined before the result is read and before the next round uses the same two language
        // contexts again.
        other.join();
        EXPECT_EQ(engine->GetAttachedData(), nullptr) << round;
    }
}

TEST(HostEngineBase, CatalogElementsWithoutUUIDGetTheSameOnesEachTime)
{
    // Called twice to get two separate but equal definitions. The two fields named F, in different
    // tables, must not receive the same uuid.
    auto make = [] {
        VRefPtr<VValueBag> def = AdoptRef(new VValueBag);
        const char* xml = "<base name=\"B\"><table name=\"T\"><field name=\"F\" type=\"4\"/>"
                          "<field name=\"G\" type=\"4\" uuid=\"0123456789ABCDEF0123456789ABCDEF\"/></table>"
                          "<table name=\"U\"><field name=\"F\" type=\"4\"/></table></base>";
        EXPECT_EQ(def->LoadFromXML(xml, std::strlen(xml)), VE_OK);
        return def;
    };
    auto uuids = [](VValueBag& inDef) {
        std::vector<std::string> out;
        const StPackedDictionaryKey kTable("table"), kField("field"), kUuid("uuid");
        VBagArray* tables = inDef.GetElements(kTable);
        // Bag arrays count from 1, and a missing kind of element gives a null array, which the
        // loop condition tests first.
        for (VIndex t = 1; tables != nullptr && t <= tables->GetCount(); ++t) {
            VString s;
            (void)tables->GetNth(t)->GetString(kUuid, s);
            out.push_back(s.ToStdString());
            VBagArray* fields = tables->GetNth(t)->GetElements(kField);
            for (VIndex f = 1; fields != nullptr && f <= fields->GetCount(); ++f) {
                (void)fields->GetNth(f)->GetString(kUuid, s);
                // The list runs table by table, each followed by its fields: T, F, G, U, F. That
                // gives five entries, with G, the only element that brings its uuid, at index 2.
                out.push_back(s.ToStdString());
            }
        }
        return out;
    };
    VRefPtr<VValueBag> a = make(), b = make();
    // True means that something was added. The same call at the end of the test gives false,
    // because the definition is then complete.
    EXPECT_TRUE(opening_CompleteDefinitionUUIDs(*a));
    EXPECT_TRUE(opening_CompleteDefinitionUUIDs(*b));
    std::vector<std::string> ua = uuids(*a);
    EXPECT_EQ(ua, uuids(*b));
    ASSERT_EQ(ua.size(), 5u);
    // A UUID of the catalog is kept; each element has its own.
    VUUID given;
    ASSERT_TRUE(given.FromHexString(VString("0123456789ABCDEF0123456789ABCDEF")));
    VString givenText;
    // The uuid is turned into text by the class itself, so the comparison does not depend on how
    // the definition happened to write it.
    given.GetString(givenText);
    EXPECT_EQ(ua[2], givenText.ToStdString());
    std::set<std::string> distinct(ua.begin(), ua.end());
    EXPECT_EQ(distinct.size(), ua.size());
    EXPECT_FALSE(opening_CompleteDefinitionUUIDs(*a));
}

// The two inputs add separate bits to a base of 2. A first argument of 2 adds 0x20, a true second
// argument adds 0x180, and together they give 2 + 0x20 + 0x180 = 0x1A2.
TEST(HostEngineBase, LocalOpenOptions)
{
    EXPECT_EQ(opening_LocalOpenOptions(0, false), 2u);
    EXPECT_EQ(opening_LocalOpenOptions(2, false), 0x22u);
    EXPECT_EQ(opening_LocalOpenOptions(0, true), 0x182u);
    EXPECT_EQ(opening_LocalOpenOptions(2, true), 0x1A2u);
}

// The result is 0 for a usable file, 1 for one that is not a data file and 3 for a missing one. An
// empty file is usable, which is what lets a restore that leaves an empty file succeed.
TEST(DataFileTest, HeaderDecidesWhetherTheFileIsUsable)
{
    fs::path dir = fs::temp_directory_path() / ("opening_datatest_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string sqlite("SQLite format 3");
    // SQLite's file signature ends with a zero byte, which a string built from the literal does
    // not contain. With it the signature is complete, and the rows show that the signature alone
    // does not make a data file.
    sqlite.push_back('\0');
    struct Case {
        std::string fContent;
        int16_t fResult;
    } cases[] = {{"", 0}, {sqlite + std::string(84, 'x'), 1}, {sqlite, 1}, {std::string(200, 'x'), 1}};
    for (const auto& c : cases) {
        fs::path f = dir / "d.8ZD";
        // The temporary stream closes at the end of the statement, so the whole content is on disk
        // when the file is tested. Truncation keeps a shorter case from inheriting bytes of the
        // longer one before it.
        std::ofstream(f, std::ios::binary | std::ios::trunc) << c.fContent;
        VFile file(VFilePath(VString(f.c_str())));
        EXPECT_EQ(opening_TestDataFile(file), c.fResult) << c.fContent.size();
    }
    // An engine data file passes; an engine structure file is no data file.
    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->CreateBase(VString((dir / "s.8ZB").c_str()), nullptr, err), false);
    ASSERT_TRUE(base);
    ASSERT_EQ(base->CreateDataFile(VString((dir / "real.8ZD").c_str())), VE_OK);
    base->Close();
    EXPECT_EQ(opening_TestDataFile(VFile(VFilePath(VString((dir / "real.8ZD").c_str())))), 0);
    EXPECT_EQ(opening_TestDataFile(VFile(VFilePath(VString((dir / "s.8ZB").c_str())))), 1);
    // Testing a file only answers; it must leave no error on the stack, or a later successful
    // opening would seem to have failed.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    VFile missing(VFilePath(VString((dir / "none.8ZD").c_str())));
    EXPECT_EQ(opening_TestDataFile(missing), 3);
    fs::remove_all(dir);
}


// The binary structure of the fixture, made from a small definition.
VRefPtr<VFile> MakeBinaryStructure(const fs::path& inFolder)
{
    fs::create_directories(inFolder);
    // The stream is a temporary, so the definition is complete and closed before it is read. The
    // single field has no automatic sequence, and no data file is made: callers open the structure
    // dataless or name their own.
    std::ofstream(inFolder / "def.xml") << "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                           "</table></base>";
    auto structure = AdoptRef(new VFile(VFilePath(VString((inFolder / "Bin.8ZB").c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString((inFolder / "def.xml").c_str()))));
    EXPECT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    return structure;
}

// Filled by RecordQuestion in place of a dialog. Tests clear it before each step, or compare its
// running size to see whether a question was added.
std::vector<std::string> gQuestions;
bool gAnswer = false;
bool RecordQuestion(const VString& inText)
{
    gQuestions.push_back(inText.ToStdString());
    return gAnswer;
}

TEST_F(HostDataOpening, ReadOnlyStructureNeedsItsSettingOrTheUsersConsent)
{
    auto structure = MakeBinaryStructure(fRoot / "Bin");
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataless(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr) << Errors();
    // The container belongs to the open database, so that database stays host for as long as the
    // cases below use it.
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_NE(store, nullptr);
    VOpeningHost host;
    host.fConfirm = &RecordQuestion;
    opening_SetHost(host);
    // The setting absent, false or true; the user's answer.
    struct Case {
        int fSetting;   // -1 absent, 0 false, 1 true
        bool fAnswer;
        bool fAsked;
        bool fResult;
    };
    const Case cases[] = {
        {-1, false, true, false}, {-1, true, true, true}, {0, false, true, false}, {0, true, true, true},
        {1, false, false, true},
    };
    for (const Case& c : cases) {
        // A new bag for each case. With a setting of -1 it stays empty and still replaces what is
        // stored, so the value of the case before does not remain.
        VValueBag settings;
        if (c.fSetting >= 0)
            SettingsDevelopper::allow_read_only_structure.SetForcedUsingPath(&settings, c.fSetting == 1);
        ASSERT_TRUE(VDBSettingsDelegate::WritePreferences(store, settings));
        gQuestions.clear();
        gAnswer = c.fAnswer;
        // Only a stored true avoids the question. An absent setting and a stored false are treated
        // alike: the user is asked and the answer is the result.
        EXPECT_EQ(opening_ConfirmReadOnlyStructure(store), c.fResult) << c.fSetting << c.fAnswer;
        EXPECT_EQ(gQuestions.size(), c.fAsked ? 1u : 0u) << c.fSetting << c.fAnswer;
        if (!gQuestions.empty()) {
            EXPECT_NE(gQuestions[0].find("read-only"), std::string::npos);
        }
    }
}

// The tools' side of an opening: what they were told.
class RecordingTools : public GenericDataTools {
public:
    bool OpenStructReadWrite() const override { return fReadWrite; }
    void ReportProblem(EProblemKind inKind, int32_t inList, int32_t inItem,
                       const std::vector<VString>& inValues) override
    {
        // One line per report, in the form "error 8011/29 FO8Z 12": the kind, the list and item of
        // the message, then its values. The tests compare whole lines.
        std::string line = (inKind == kProblem_Error ? "error " : "warning ") + std::to_string(inList) + "/" +
                           std::to_string(inItem);
        for (const VString& v : inValues)
            line += " " + v.ToStdString();
        fReports.push_back(line);
    }
    bool fReadWrite = true;
    std::vector<std::string> fReports;
};

// Duplicates in a writable store are warnings, and the check passes. The types FO8Z and CC8Z get
// another message than the rest, item 31 instead of 30. A type whose bytes are not printable is
// shown as a hexadecimal number.
TEST(StructureChecks, ResourceDuplicatesAreReportedByTheirRepair)
{
    const std::vector<std::pair<uint32_t, int32_t>> duplicates = {
        {FourCC("FO8Z"), 12}, {FourCC("CC8Z"), 3}, {FourCC("PR8Z"), 0}, {0x01020304u, -5}};
    RecordingTools writable;
    EXPECT_TRUE(opening_ReportResourceDuplicates(duplicates, false, &writable));
    EXPECT_EQ(writable.fReports, (std::vector<std::string>{"warning 8011/31 FO8Z 12", "warning 8011/31 CC8Z 3",
                                                           "warning 8011/30 PR8Z 0",
                                                           "warning 8011/30 0x01020304 -5"}));
    // A read-only store cannot repair them: each is an error.
    RecordingTools readOnly;
    EXPECT_FALSE(opening_ReportResourceDuplicates({{FourCC("FO8Z"), 12}}, true, &readOnly));
    EXPECT_EQ(readOnly.fReports, (std::vector<std::string>{"error 8011/29 FO8Z 12"}));
    // Without duplicates even a read-only store passes.
    EXPECT_TRUE(opening_ReportResourceDuplicates({}, true, &readOnly));
    // The tools may be null: the result is still false, there is just nobody to report to.
    EXPECT_FALSE(opening_ReportResourceDuplicates({{FourCC("TEXT"), 1}}, true, nullptr));
}

TEST_F(HostDataOpening, StoreWithoutDuplicatesPassesTheResourceCheck)
{
    auto structure = MakeBinaryStructure(fRoot / "Bin");
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataless(true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr) << Errors();
    // The check works on the store kept by the engine, so the general container is narrowed to
    // that class. A null store, tried below, fails the check without a report being examined.
    auto* store = dynamic_cast<CPseudoResDB8Z*>(db->GetFirstResourceContainer());
    ASSERT_NE(store, nullptr);
    RecordingTools tools;
    EXPECT_TRUE(V8ZDatabase_application_impl::_CheckResourceDuplicates(store, &tools));
    EXPECT_TRUE(tools.fReports.empty());
    EXPECT_FALSE(V8ZDatabase_application_impl::_CheckResourceDuplicates(nullptr, &tools));
}

TEST_F(HostDataOpening, AnOlderBinaryStructureIsConvertedOnceWhenAllowedWithItsLegacySettings)
{
    auto structure = MakeBinaryStructure(fRoot / "Bin");
    const auto open = [&](int32_t inMode) {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        params->SetStructureConversionMode(inMode);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    };
    // A current structure stamped as written by version 17, with a legacy
    // setting and the resource that version kept and this one drops.
    V8ZDatabase_application* db = open(2);
    ASSERT_NE(db, nullptr) << Errors();
    {
        // Changes the version in the parameters record of the open database. The next opening must
        // find 17 there, so the edit has to reach the stored record and not only the memory.
        StParamEdit edit(db);
        ASSERT_NE(edit.GetBlock(), nullptr);
        ASSERT_TRUE(db_SetParamLong(*edit.GetBlock(), kParamOffset_StructureVersion, 17));
    }
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_NE(store, nullptr);
    // Stored as four raw bytes in the machine's order, under the type and number the conversion
    // looks for.
    const int32_t port = 19900;
    ASSERT_EQ(store->AddResData(&port, 4, FourCC("SEpo"), -1, nullptr, nullptr, true), 0);
    ASSERT_EQ(store->AddResData("x", 1, FourCC("IN8Z"), 0, nullptr, nullptr, true), 0);

    // The user declining: the opening fails, nothing changed.
    VOpeningHost host;
    host.fConfirm = &RecordQuestion;
    opening_SetHost(host);
    gQuestions.clear();
    gAnswer = false;
    // The lambda closes the current database first. With mode 0 the older version leads to one
    // question, and the answer no ends the opening.
    EXPECT_EQ(open(0), nullptr);
    EXPECT_EQ(gQuestions.size(), 1u);

    // Accepted: converted and stamped with the current version.
    gAnswer = true;
    db = open(0);
    ASSERT_NE(db, nullptr) << Errors();
    // The count rises from 1 to 2, which shows that the refused attempt did not mark the
    // structure: the user is asked again.
    EXPECT_EQ(gQuestions.size(), 2u);
    EXPECT_EQ(opening_GetStructureVersion(db->GetParamRecord()), kOpeningStructureVersion);
    EXPECT_FALSE(db->GetFirstResourceContainer()->FindID(FourCC("IN8Z"), 0));
    EXPECT_EQ(db->GetSettings().fStructure->GetValue(SettingsServer::publication_port), 19900);
    // The other setting has no resource of its own here. It comes out as true because the
    // structure is an older one being converted.
    EXPECT_TRUE(db->GetSettings().fStructure->GetValue(SettingsServer::use_legacy_network_layer));

    // The next opening finds a current structure whose settings kept the
    // converted values: nothing is asked or converted again.
    db = open(0);
    ASSERT_NE(db, nullptr) << Errors();
    // Still 2 with mode 0, which asks for older structures: the stamp of the current version was
    // stored by the opening before.
    EXPECT_EQ(gQuestions.size(), 2u);
    EXPECT_EQ(db->GetSettings().fStructure->GetValue(SettingsServer::publication_port), 19900);

    // Mode 1 never converts (the opening fails, nothing asked); mode 2
    // converts without asking.
    {
        StParamEdit edit(db);
        ASSERT_NE(edit.GetBlock(), nullptr);
        // Made older again to try the two modes that never ask. The converted settings are already
        // in place at this point.
        ASSERT_TRUE(db_SetParamLong(*edit.GetBlock(), kParamOffset_StructureVersion, 20));
    }
    EXPECT_EQ(open(1), nullptr);
    EXPECT_EQ(gQuestions.size(), 2u);
    db = open(2);
    ASSERT_NE(db, nullptr) << Errors();
    EXPECT_EQ(gQuestions.size(), 2u);
    EXPECT_EQ(opening_GetStructureVersion(db->GetParamRecord()), kOpeningStructureVersion);
    SetHostDatabase(nullptr);
    opening_SetHost(VOpeningHost());
}

// A port is accepted from 1 to 65535 and reported as -1 when the address has none. An address with
// several colons and no brackets is taken as a host as a whole, so an IPv6 address needs brackets
// to carry a port.
TEST(ServerConnection, AddressesSplitIntoHostAndPort)
{
    struct Case {
        const char* fAddress;
        bool fValid;
        const char* fHost;
        int32_t fPort;
    };
    const Case cases[] = {
        {"db.example", true, "db.example", -1},   {"db.example:19813", true, "db.example", 19813},
        {"[fe80::1]:20000", true, "fe80::1", 20000}, {"fe80::1", true, "fe80::1", -1},
        {"[fe80::1]", true, "fe80::1", -1},       {"", false, "", -1},
        {":19813", false, "", -1},                {"host:", false, "", -1},
        {"host:0", false, "", -1},                {"host:65536", false, "", -1},
        {"host:12ab", false, "", -1},             {"[fe80::1", false, "", -1},
    };
    for (const Case& c : cases) {
        VString host;
        int32_t port = 0;
        EXPECT_EQ(opening_ParseServerAddress(VString(c.fAddress), host, port), c.fValid) << c.fAddress;
        // For an invalid address the outputs are not examined, so callers should not use them
        // after a false result.
        if (c.fValid) {
            EXPECT_EQ(host.ToStdString(), c.fHost) << c.fAddress;
            EXPECT_EQ(port, c.fPort) << c.fAddress;
        }
    }
    // The name comes from the server and is joined to a local folder. Anything that could lead
    // elsewhere is refused: an empty name, the two dot names and any name with a slash.
    EXPECT_TRUE(opening_IsPlainFileName(VString("Srv.8ZB")));
    for (const char* bad : {"", ".", "..", "../Srv.8ZB", "a/b"})
        EXPECT_FALSE(opening_IsPlainFileName(VString(bad))) << bad;
}

// A server that answers the codes it is given, one per attempt.
class ScriptedServer : public IV8ZServerConnector {
public:
    bool GetServerPortNumber(int32_t& outPort) override
    {
        outPort = fPort;
        return true;
    }
    void SetServerPortNumber(int32_t inPort) override
    {
        fPort = inPort;
        fPortsSet.push_back(inPort);
    }
    int32_t Connect(VDatabaseStartupParameters&, const VString&, VValueBag& outInfo, bool inRetry) override
    {
        // Notes whether this is a retry and which network component was selected at that moment.
        // The global can change between two attempts, so it has to be read here and not after the
        // opening.
        fAttempts.push_back(std::string(inRetry ? "retry" : "first") +
                            (gUseLegacyNetworkComponent ? " legacy" : " current"));
        // at() throws when there are more attempts than codes, so an unexpected extra attempt
        // fails the test and does not read past the list.
        const int32_t code = fCodes.at(fAttempts.size() - 1);
        // Every attempt leaves an error of the network layer.
        vThrowError(VE_UNKNOWN_ERROR, VString("network layer"));
        // Only a successful attempt answers with the server's description. The tests vary the
        // structure's name and the location flag and leave the other values fixed.
        if (code == 0) {
            (void)outInfo.SetString(StPackedDictionaryKey("structure_file_name"), VString(fStructureName.c_str()));
            (void)outInfo.SetString(StPackedDictionaryKey("database_uuid"), VString("00112233445566778899AABBCCDDEEFF"));
            (void)outInfo.SetString(StPackedDictionaryKey("data_file_name"), VString("Srv.8ZD"));
            (void)outInfo.SetBool(StPackedDictionaryKey("small_endian"), false);
            (void)outInfo.SetBool(StPackedDictionaryKey("is_data_writable"), true);
            auto description = AdoptRef(new VValueBag());
            (void)description->SetString(StPackedDictionaryKey("name"), VString(fStructureName.c_str()));
            (void)outInfo.AddElement(StPackedDictionaryKey("structure_file_info"), description.Get());
            (void)outInfo.SetBool(StPackedDictionaryKey("is_structure_data_same_location"), fSameLocation);
        }
        return code;
    }
    bool UpdateFileFromServer(const VValueBag& inDescription, const VFolder& inClientFolder) override
    {
        VString name;
        (void)inDescription.GetString(StPackedDictionaryKey("name"), name);
        fUpdated.push_back(name.ToStdString());
        // The copy plays the download. The folder's path is expected to end with a separator,
        // since the name is appended directly. Overwriting is needed because later rounds find the
        // file of an earlier one in the client folder.
        if (fUpdateSucceeds && !fPackedProject.empty())
            fs::copy_file(fPackedProject, inClientFolder.GetPath().GetPath().ToStdString() + name.ToStdString(),
                          fs::copy_options::overwrite_existing);
        return fUpdateSucceeds;
    }
    VError ReadServerFile(int32_t inFolderKind, const VString& inName, std::string& outContent) override
    {
        // Noted before the lookup, so a request for a file the server does not have is recorded
        // too.
        fReads.push_back(inFolderKind);
        auto found = fFiles.find({inFolderKind, inName.ToStdString()});
        if (found == fFiles.end())
            return vThrowError(VE_FILE_NOT_FOUND, VString("no such server file"));
        outContent = found->second;
        return VE_OK;
    }
    VError WriteServerFile(int32_t inFolderKind, const VString& inName, const std::string& inContent) override
    {
        // Stored where ReadServerFile looks, so a test can read back what a client saved.
        fFiles[{inFolderKind, inName.ToStdString()}] = inContent;
        return VE_OK;
    }
    VError SynchronizeFolder(int32_t inFolderKind) override
    {
        // A failing folder is recorded as well, which is why the list of a stopped opening ends
        // with the folder that failed.
        fSynced.push_back(inFolderKind);
        if (inFolderKind == fFailingKind)
            return VE_UNKNOWN_ERROR;
        // Answers "try again" as many times as fTryAgain says and then succeeds. A value of 2
        // therefore makes three calls for this folder.
        if (inFolderKind == kServerSyncResourcesKind && fTryAgain > 0) {
            --fTryAgain;
            return kServerSyncTryAgain;
        }
        return VE_OK;
    }
    CDB8ZBase* OpenRemoteBase(const VUUID& inDatabaseUUID, const VFolder*) override
    {
        inDatabaseUUID.GetString(fOpenedUUID);
        // The caller takes over a reference with the returned pointer, so one is added here and
        // fBase keeps its own. Without a base the answer is null.
        if (fBase)
            fBase->Retain();
        return fBase.Get();
    }
    int32_t fPort = 19813;
    std::vector<int32_t> fPortsSet;
    std::vector<int32_t> fCodes;
    std::vector<std::string> fAttempts;
    std::string fStructureName = "Srv.8ZB";
    std::vector<int32_t> fSynced;
    std::vector<std::string> fUpdated;
    bool fUpdateSucceeds = true;
    // 0 matches none of the folder kinds the opening asks for, so by default no folder fails.
    int32_t fFailingKind = 0;
    int fTryAgain = 0;
    // Stays empty unless the remote base was asked for, which lets tests check that an opening
    // stopped before that point.
    VString fOpenedUUID;
    VRefPtr<CDB8ZBase> fBase;
    fs::path fPackedProject;                                         // copied into the client folder as the structure
    std::map<std::pair<int32_t, std::string>, std::string> fFiles;   // the server's small files
    std::vector<int32_t> fReads;
    bool fSameLocation = false;
};

class RemoteOpening : public HostDataOpening {
public:
    void SetUp() override
    {
        // The base class comes first because it creates fRoot and sets the cache variable itself.
        // The value saved here is thus the fixture's, and the base class restores the user's own
        // later.
        HostDataOpening::SetUp();
        const char* cache = std::getenv("XDG_CACHE_HOME");
        fOldCache = cache != nullptr ? cache : "";
        fHadCache = cache != nullptr;
        ::setenv("XDG_CACHE_HOME", (fRoot / "cache").c_str(), 1);
    }
    void TearDown() override
    {
        // The database is closed while its server connector is still registered; only then is the
        // connector removed. The base class comes last, as it deletes the folders.
        SetHostDatabase(nullptr);
        opening_SetServerConnector(nullptr);
        gUseLegacyNetworkComponent = false;
        if (fHadCache)
            ::setenv("XDG_CACHE_HOME", fOldCache.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        HostDataOpening::TearDown();
    }
    V8ZDatabase_application* OpenServer(const char* inAddress)
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        // The name, the address and no third value. An address without a port leaves the choice of
        // the port to the opening.
        params->SetServerToConnect(VString("Srv"), VString(inAddress), nullptr);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    std::string fOldCache;
    bool fHadCache = false;
};

TEST_F(RemoteOpening, WithoutServerLayerTheClientIsRefusedWithOneNamedError)
{
    EXPECT_EQ(OpenServer("db.example:19813"), nullptr);
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(gDatabase_application, nullptr);
}

TEST_F(RemoteOpening, ConnectionRetriesWithTheCurrentComponentAndKeepsTheServersAnswers)
{
    ScriptedServer server;
    VError err = VE_OK;
    server.fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fRoot / "served.8ZB").c_str()), nullptr, err));
    ASSERT_TRUE(server.fBase);
    // The first code makes the client try again with the other component, and 0 lets the second
    // attempt through.
    server.fCodes = {-10002, 0};
    // Different from the default port, so the 19813 recorded below must have been set by the
    // opening and cannot be a value left unchanged.
    server.fPort = 20000;
    server.fTryAgain = 2;
    opening_SetServerConnector(&server);
    V8ZDatabase_application* db = OpenServer("db.example");
    ASSERT_NE(db, nullptr) << Errors();
    // The first attempt on the legacy component, the retry on the current
    // one, which stays; their network errors were dropped.
    EXPECT_EQ(server.fAttempts, (std::vector<std::string>{"first legacy", "retry current"}));
    EXPECT_FALSE(gUseLegacyNetworkComponent);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << Errors();
    // No port in the address: the default publication port, set again for the retry.
    EXPECT_EQ(server.fPortsSet, (std::vector<int32_t>{19813, 19813}));
    EXPECT_TRUE(db->IsHostDatabaseRemote());
    // The server declares itself not small-endian, so a client on a little-endian machine has to
    // swap the bytes it exchanges.
    EXPECT_TRUE(db->ClientNeedsByteSwap());
    EXPECT_TRUE(db->IsDataWritable());
    EXPECT_EQ(db->GetRemoteDataFileName().ToStdString(), "Srv.8ZD");
    EXPECT_EQ(server.fOpenedUUID.ToStdString(), "00112233445566778899AABBCCDDEEFF");
    ASSERT_NE(db->GetStructureFile(), nullptr);
    const std::string structure = db->GetStructureFile()->GetPath().GetPath().ToStdString();
    // The client's copy of the structure lies under the cache folder set for the test, in a folder
    // below it, and carries the server's file name.
    EXPECT_EQ(structure.substr(0, (fRoot / "cache").string().size()), (fRoot / "cache").string());
    EXPECT_EQ(fs::path(structure).filename(), "Srv.8ZB");
    EXPECT_EQ(db->GetDB8ZBase(), server.fBase.Get());
    // Not a packed project: its description is not fetched.
    EXPECT_TRUE(server.fUpdated.empty());
    // The mirrored folders in order, "Resources" until it stops asking again.
    EXPECT_EQ(server.fSynced, (std::vector<int32_t>{19, 22, 20, 24, 32, 30, 40, 40, 40}));
    SetHostDatabase(nullptr);
}

// A client's settings: the structure layer from the packed project the
// server sent, the user layers from the server's files (kinds 42 and 51),
// and a change saved back to the server's file of the current layer.
TEST_F(RemoteOpening, TheClientsUserSettingsComeFromAndGoToTheServersFiles)
{
    static const StBagKeyWithDefault<bool, VBoolean> kAllow("kestrune/general", "allow_user_settings", false);
    static const StBagKeyWithDefault<int, VLong> kProbe("kestrune/general", "probe", 0);
    // Makes the text of a settings file whose probe has the given value, in the form the product
    // writes it.
    auto xml = [](int inProbe) {
        VPreferences prefs;
        prefs.SetValue(kProbe, inProbe);
        std::string text;
        prefs.SaveToXML(text);
        return text;
    };
    {
        VPreferences structure;
        structure.SetValue(kAllow, true);
        structure.SetValue(kProbe, 1);
        fs::create_directories(fRoot / "Pk/Project/Sources");
        // A packed project the client opens as a project: its project file.
        std::ofstream(fRoot / "Pk/Project/Srv.8ZProject") << "{}";
        ASSERT_EQ(structure.SaveToFile(VFilePath(VString((fRoot / "Pk/Project/Sources/settings.8ZSettings").c_str()))),
                  VE_OK);
        // The archive holds the Project folder at its top level, which is where the unpacking
        // looks for the project file.
        PackFolder(fRoot / "Pk", fRoot / "Srv.8ZZ");
    }
    VError err = VE_OK;
    auto base = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fRoot / "served.8ZB").c_str()), nullptr, err));
    ASSERT_TRUE(base);
    struct Case {
        const char* fUser;       // the server's kind 42 file (null: none)
        const char* fUserData;   // kind 51
        bool fSameLocation;
        int fCurrent;   // the probe the database settings give
    };
    // Kept in named strings because the cases below store only pointers to their characters.
    const std::string two = xml(2), three = xml(3);
    const Case cases[] = {
        {two.c_str(), three.c_str(), false, 3},
        // Beside the structure on the server: the user layer stays current.
        {two.c_str(), three.c_str(), true, 2},
        // Missing, empty or unreadable files give empty layers, no error.
        {nullptr, "", false, 1},
        {"<preferences", "<other probe=\"9\"/>", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fCurrent) + (c.fSameLocation ? " same" : ""));
        VErrorContext::Current().Clear();
        ScriptedServer server;
        server.fCodes = {0};
        server.fStructureName = "Srv.8ZZ";
        server.fPackedProject = fRoot / "Srv.8ZZ";
        server.fBase = base;
        server.fSameLocation = c.fSameLocation;
        // With a null entry the server has no such file, and its answer is an error on the stack.
        if (c.fUser != nullptr)
            server.fFiles[{42, "settings.8ZSettings"}] = c.fUser;
        server.fFiles[{51, "settings.8ZSettings"}] = c.fUserData;
        opening_SetServerConnector(&server);
        V8ZDatabase_application* db = OpenServer("db.example:20000");
        ASSERT_NE(db, nullptr) << Errors();
        // The missing or unreadable file of the last two rows must not show: the errors are
        // dropped and an empty layer takes its place.
        EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << Errors();
        EXPECT_EQ(server.fReads, (std::vector<int32_t>{42, 51}));
        VOpeningSettings& settings = db->GetSettings();
        // All three layers exist in every row, even when their files could not be used, so a later
        // change always has a layer to go to.
        ASSERT_TRUE(settings.fStructure && settings.fUser && settings.fUserData);
        EXPECT_EQ(settings.fStructure->GetValue(kProbe), 1);
        // In the last two rows the user layers are empty and the value falls through to the
        // structure's 1. Beside the structure the data file's 3 is passed over for the user's 2.
        EXPECT_EQ(db->GetDatabaseSettings()->GetValue(kProbe), c.fCurrent);
        // The current layer takes the change: the data file's unless it lies
        // beside the structure.
        VPreferences* current = c.fSameLocation ? settings.fUser.Get() : settings.fUserData.Get();
        {
            // The writer lives in a block of its own because the change is expected on the server
            // once the writer has ended.
            V8ZSettingsWriter writer(db);
            EXPECT_EQ(writer.GetSettings(), current);
            writer.GetSettings()->SetValue(kProbe, 7);
        }
        // Written to the server as its own file: the declaration, then the bag.
        const std::string& saved = server.fFiles[{c.fSameLocation ? 42 : 51, "settings.8ZSettings"}];
        // rfind with position 0 looks only at the start, so this tests that the text begins with
        // the declaration directly followed by the root tag.
        EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><preferences", 0), 0u) << saved;
        VPreferences back;
        ASSERT_EQ(back.LoadFromXML(saved.data(), saved.size()), VE_OK);
        EXPECT_EQ(back.GetValue(kProbe), 7);
        EXPECT_FALSE(current->IsModified());
        // Closes the database before the connector object of this round goes out of scope.
        SetHostDatabase(nullptr);
    }
}

TEST_F(RemoteOpening, FailedConnectionsStopTheOpening)
{
    struct Case {
        // One code per attempt. The number of attempts expected is stated separately, so a missing
        // retry is noticed even when the opening fails anyway.
        std::vector<int32_t> fCodes;
        size_t fAttempts;
        bool fLegacyAfter;
        bool fErrorsShown;   // the network layer's errors stay
    };
    const Case cases[] = {
        {{-30000}, 1, true, false},          // cancelled: nothing shown
        {{-5}, 1, true, true},               // refused: its errors are shown
        {{-10001, -30000}, 2, false, false}, // retry cancelled
        {{-19191, -7}, 2, true, true},       // retry failed: back to legacy
    };
    for (const Case& c : cases) {
        VErrorContext::Current().Clear();
        ScriptedServer server;
        server.fCodes = c.fCodes;
        opening_SetServerConnector(&server);
        EXPECT_EQ(OpenServer("db.example:20000"), nullptr) << c.fCodes[0];
        EXPECT_EQ(server.fAttempts.size(), c.fAttempts) << c.fCodes[0];
        // The component left selected depends on how the retry ended: the current one after a
        // cancelled retry, the legacy one after a failed retry or when there was none.
        EXPECT_EQ(gUseLegacyNetworkComponent, c.fLegacyAfter) << c.fCodes[0];
        // The connector puts this error on the stack at every attempt, so its presence tells
        // whether the opening kept or dropped the network layer's own errors.
        EXPECT_EQ(VErrorContext::Current().Contains(VE_UNKNOWN_ERROR), c.fErrorsShown) << c.fCodes[0];
        EXPECT_EQ(gDatabase_application, nullptr);
    }
    // A folder that cannot be mirrored stops the others and the opening.
    {
        VErrorContext::Current().Clear();
        ScriptedServer server;
        server.fCodes = {0};
        server.fFailingKind = 20;
        opening_SetServerConnector(&server);
        EXPECT_EQ(OpenServer("db.example:20000"), nullptr);
        // Kind 20 is the third folder asked for, so the list stops there and the four kinds after
        // it are never requested.
        EXPECT_EQ(server.fSynced, (std::vector<int32_t>{19, 22, 20}));
        EXPECT_TRUE(server.fOpenedUUID.IsEmpty());
    }
    // A packed project that cannot be fetched stops the opening before the folders.
    {
        VErrorContext::Current().Clear();
        ScriptedServer server;
        server.fCodes = {0};
        server.fStructureName = "Srv.8ZZ";
        server.fUpdateSucceeds = false;
        opening_SetServerConnector(&server);
        EXPECT_EQ(OpenServer("db.example:20000"), nullptr);
        EXPECT_EQ(server.fUpdated, (std::vector<std::string>{"Srv.8ZZ"}));
        // The empty list shows that fetching the packed project comes before the folders are
        // mirrored.
        EXPECT_TRUE(server.fSynced.empty());
        int named = 0, generic = 0;
        CountErrors(named, generic);
        EXPECT_EQ(named, 1);
    }
    // A server that names a structure file outside the client folder.
    VErrorContext::Current().Clear();
    ScriptedServer server;
    server.fCodes = {0};
    // The name would lead out of the client folder. The opening has to stop before the remote base
    // is asked for, which the empty uuid below confirms.
    server.fStructureName = "../../escape.8ZB";
    opening_SetServerConnector(&server);
    EXPECT_EQ(OpenServer("db.example:20000"), nullptr);
    EXPECT_TRUE(server.fOpenedUUID.IsEmpty());
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_GE(named, 1);
}


std::vector<std::string> gAlerts;
void RecordAlert(const VString& inText) { gAlerts.push_back(inText.ToStdString()); }

TEST(StructureChecks, NamesKeptWithTheStructureFollowThePackage)
{
    const fs::path root = fs::temp_directory_path() / ("opening_names_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The package's name is its folder name without the extension, so "Shop" is the value expected
    // in the stored properties.
    const fs::path package = root / "Shop.pkg";
    fs::create_directories(package);
    VOpeningHost host;
    host.fAlert = &RecordAlert;
    opening_SetHost(host);
    auto make = [&](const char* inName) {
        VError err = VE_OK;
        return AdoptRef(CDB8ZManager::Get()->CreateBase(VString((package / inName).c_str()), nullptr, err));
    };
    auto stored = [](CDB8ZBase* inBase, const char* inKey) {
        // A base without extra properties returns null, and the helper then gives an empty text,
        // the same as for a missing key.
        VRefPtr<VValueBag> bag = AdoptRef(inBase->RetainExtraProperties());
        VString value;
        if (bag)
            (void)bag->GetString(StPackedDictionaryKey(inKey), value);
        return value.ToStdString();
    };
    auto setStored = [](CDB8ZBase* inBase, const char* inPackage, const char* inFile, const char* inData) {
        // Starts from the properties already stored and changes three of them, so any others are
        // kept.
        VRefPtr<VValueBag> bag = AdoptRef(inBase->RetainExtraProperties());
        if (!bag)
            bag = AdoptRef(new VValueBag());
        (void)bag->SetString(StPackedDictionaryKey("package_name"), VString(inPackage));
        (void)bag->SetString(StPackedDictionaryKey("structure_file_name"), VString(inFile));
        (void)bag->SetString(StPackedDictionaryKey("data_file_path"), VString(inData));
        ASSERT_EQ(inBase->SetExtraProperties(bag.Get()), VE_OK);
    };
    VRefPtr<CDB8ZBase> base = make("New.8ZB");
    ASSERT_TRUE(base);
    VFile structure(VFilePath(VString((package / "New.8ZB").c_str())));

    // Nothing stored yet: the names are written, nothing shown.
    opening_CheckDatabaseName(base.Get(), structure);
    EXPECT_EQ(stored(base.Get(), "package_name"), "Shop");
    EXPECT_EQ(stored(base.Get(), "structure_file_name"), "New");
    EXPECT_TRUE(gAlerts.empty());

    // Old names, one structure file: replaced without a warning; the
    // missing data file becomes the package's only one.
    std::ofstream(package / "New.8ZD") << "x";
    setStored(base.Get(), "Old", "Old", ":Old.8ZD");
    opening_CheckDatabaseName(base.Get(), structure);
    EXPECT_EQ(stored(base.Get(), "package_name"), "Shop");
    EXPECT_EQ(stored(base.Get(), "structure_file_name"), "New");
    // The stored path begins with a colon, which makes it relative to the package. The old file
    // does not exist and New.8ZD is the only data file in the folder, so there is no doubt about
    // the replacement.
    EXPECT_EQ(stored(base.Get(), "data_file_path"), ":New.8ZD");
    EXPECT_TRUE(gAlerts.empty());

    // Two structure files whose names differ from the package's: warned,
    // naming the structure file. A data file that exists is kept.
    VRefPtr<CDB8ZBase> other = make("Other.8ZB");
    ASSERT_TRUE(other);
    other->Close();
    // Now the stored data file exists. Although a second data file is added next, the path must
    // stay as it is.
    setStored(base.Get(), "Old", "Old", ":New.8ZD");
    std::ofstream(package / "Second.8ZD") << "x";
    opening_CheckDatabaseName(base.Get(), structure);
    // Exactly one alert. What differs from the silent case before is the second structure file in
    // the package.
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("Package name and file name don't match"), std::string::npos);
    EXPECT_NE(gAlerts[0].find((package / "New.8ZB").string()), std::string::npos);
    EXPECT_EQ(stored(base.Get(), "data_file_path"), ":New.8ZD");

    // Current names: nothing is touched (the stored data path stays, even missing).
    setStored(base.Get(), "Shop", "New", ":Gone.8ZD");
    gAlerts.clear();
    opening_CheckDatabaseName(base.Get(), structure);
    // The missing file is not replaced this time, because the check ends as soon as the stored
    // names match.
    EXPECT_EQ(stored(base.Get(), "data_file_path"), ":Gone.8ZD");
    EXPECT_TRUE(gAlerts.empty());

    base->Close();
    opening_SetHost(VOpeningHost());
    gAlerts.clear();
    fs::remove_all(root);
}


TEST_F(HostDataOpening, ToolsOpenTheStructureApartAndHearOfTheFailingStep)
{
    auto structure = MakeBinaryStructure(fRoot / "Bin");
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    RecordingTools tools;
    tools.fReadWrite = false;
    // The database opened for tools belongs to the caller and not to the host slot, so it is held
    // by a smart pointer here and neither of the host lookups finds it.
    VRefPtr<V8ZDatabase_application> db = AdoptRef(V8ZDatabase_application_impl::OpenForTools(params.Get(), &tools));
    ASSERT_TRUE(db) << (tools.fReports.empty() ? "" : tools.fReports[0]);
    EXPECT_TRUE(tools.fReports.empty());
    EXPECT_EQ(db->GetOpenStatus(), 0);
    EXPECT_TRUE(db->GetOpenedForTools());
    EXPECT_FALSE(db->IsStructureWritable());   // the tools asked for read-only
    EXPECT_EQ(db->GetLastTableNo(), 1);
    EXPECT_EQ(gDatabase_application, nullptr);
    EXPECT_EQ(db_GetHostDatabase(), nullptr);
    // Released before the parameters are used for the next attempt.
    db = nullptr;

    auto missing = AdoptRef(new VFile(VFilePath(VString((fRoot / "none.8ZB").c_str()))));
    params->SetStructureFileToOpen(missing.Get(), false);
    EXPECT_EQ(V8ZDatabase_application_impl::OpenForTools(params.Get(), &tools), nullptr);
    // The report names the step that failed. The error has gone to the tools, so the stack checked
    // next must be empty.
    EXPECT_EQ(tools.fReports, (std::vector<std::string>{"error 8011/11 \"OpenDB8Z\""}));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << Errors();
}


// A component database known by its name.
class NamedComponent : public V8ZDatabase {
public:
    explicit NamedComponent(const char* inName) : fName(inName) {}
    // Gives the same name whatever the second argument asks for. The link hook uses it to tell the
    // components apart.
    void GetName(VString& outName, bool) const override { outName = VString(fName.c_str()); }
    std::string fName;
};

std::vector<std::string> gLinked;
// The name at which the link hook fails; empty lets all of them pass.
std::string gFailingLink;
bool gConstantsPass = true;

TEST_F(HostDataOpening, ComponentsAreLinkedInOrderAndAFailedLinkStopsTheOpening)
{
    VOpeningServices services;
    services.fLoadComponents = [](V8ZDatabase_application& ioDatabase) {
        for (const char* name : {"First", "Second", "Third"}) {
            // The hook releases its own reference at the end of each turn, so the database has to
            // keep the component it was given.
            auto component = AdoptRef(new NamedComponent(name));
            ASSERT_TRUE(ioDatabase._AddLoadedComponent(component.Get()));
        }
    };
    services.fLinkComponents = [](V8ZDatabase& inRootOwner, V8ZDatabase_application& inHost) {
        VString name;
        inRootOwner.GetName(name, true);
        // The host is linked first and recognised by its address. The components follow in the
        // order in which they were added.
        gLinked.push_back(&inRootOwner == &inHost ? "host" : name.ToStdString());
        // The name is noted before the result is decided, so a failed link is the last one in the
        // list and nothing after it may appear.
        return gLinked.back() != gFailingLink;
    };
    services.fInitConstants = [](V8ZDatabase_application&) { return gConstantsPass; };
    opening_SetServices(services);
    struct Case {
        std::string fFailing;
        bool fConstants;
        bool fOpens;
        std::vector<std::string> fLinked;
    };
    const Case cases[] = {
        {"", true, true, {"host", "First", "Second", "Third"}},
        {"Second", true, false, {"host", "First", "Second"}},
        {"host", true, false, {"host"}},
        {"", false, false, {}},   // the constants step comes before the components
    };
    for (const Case& c : cases) {
        VErrorContext::Current().Clear();
        gLinked.clear();
        gFailingLink = c.fFailing;
        gConstantsPass = c.fConstants;
        SetHostDatabase(nullptr);
        // The temporary parameters live until the end of the full statement, so the raw pointer is
        // good for the whole call.
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(Params(true).Get(), false, true);
        EXPECT_EQ(db != nullptr, c.fOpens) << c.fFailing << Errors();
        EXPECT_EQ(gLinked, c.fLinked) << c.fFailing;
        if (!c.fOpens) {
            int named = 0, generic = 0;
            CountErrors(named, generic);
            EXPECT_EQ(named, 1) << c.fFailing;
            // The hooks return false without leaving an error, so the generic failure has to be
            // the one report.
            EXPECT_EQ(generic, 1) << c.fFailing;
            EXPECT_EQ(gDatabase_application, nullptr);
        }
    }
    // The services are process-wide and the fixture does not reset them, so the test does it
    // itself.
    opening_SetServices(VOpeningServices());
}

// A project's methods, from its folder or from its packed form: the method
// list and the registered method source, the database's own lookups, the
// language reaching them, the method file of a form method, and the
// design-time creation and deletion of database methods (refused by a
// packed project, which is read-only).
TEST_F(HostDataOpening, OpenedProjectServesItsMethodsFromFolderOrPackage)
{
    // The source files are tokenized with the English language of the harness. The setting is
    // global and is taken back at the end of the test.
    VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
    const fs::path sources = fRoot / "Proj/Project/Sources";
    Write(sources / "Methods/SayHi.8zm", "$a:=1\n$b:=$a+1\n");
    Write(sources / "Forms/Input/form.8ZForm", "{}");
    Write(sources / "Forms/Input/method.8zm", "$c:=3\n");
    Write(sources / "Forms/Home/form.8ZForm", "{}");
    // A folder counts as a form only if it has a form file. This one must not get a number, nor
    // shift those of its neighbours.
    Write(sources / "Forms/NotAForm/notes.txt", "-");
    Write(sources / "TableForms/1/Card/form.8ZForm", "{}");
    const fs::path packed = fRoot / "Packed/Proj.8ZZ";
    fs::create_directories(packed.parent_path());
    // Packed after all the sources are written, so both rounds see the same project. The archive
    // lies outside the Proj folder.
    PackFolder(fRoot / "Proj", packed);

    for (bool isPacked : {false, true}) {
        SCOPED_TRACE(isPacked ? "packed" : "folder");
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        auto params = Params(true);
        if (isPacked) {
            auto s = AdoptRef(new VFile(VFilePath(VString(packed.c_str()))));
            params->SetStructureFileToOpen(s.Get(), false);
        }
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(db, nullptr) << Errors();
        ASSERT_NE(db->GetProject(), nullptr);
        EXPECT_EQ(db->IsStructureWritable(), !isPacked);
        EXPECT_EQ(db->GetUnpackedProjectFolder().empty(), !isPacked);
        // Copied into a string because it is needed after the database and its project object are
        // gone.
        const std::string projectFolder = db->GetProject()->GetProjectFolder()->GetPath().GetPath().ToStdString();
        EXPECT_EQ(projectFolder.rfind((fRoot / "Proj/Project").string(), 0) == 0, !isPacked) << projectFolder;

        // The method list and the database's lookups.
        ASSERT_NE(db->GetProjectMethodList(), nullptr);
        const int32_t id = db->GetMethodIDFromName(VString("SayHi"));
        ASSERT_GT(id, 0);
        // An unknown name gives 0, which is why 0 can never be the number of a method.
        EXPECT_EQ(db->GetMethodIDFromName(VString("Nope")), 0);
        VRefPtr<VMethodInfo> info(db->RetainMethodInfo(id), false);
        ASSERT_TRUE(info);
        VString name;
        info->GetName(name);
        EXPECT_EQ(name.ToStdString(), "SayHi");
        VRefPtr<VMethodInfo> runnable(db->RetainRunnableMethodInfo(VString("SayHi")), false);
        EXPECT_TRUE(runnable);
        EXPECT_NE(db->GetDatabaseMethodID(1), 0);   // onStartup
        EXPECT_EQ(db->GetDatabaseMethodID(3), 0);   // no onExit
        EXPECT_EQ(db->GetDatabaseMethodID(19), 0);

        // The source the tips and the syntax commands look up.
        IDatabaseMethods* source = GetDatabaseMethods(db);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetMethodList(), db->GetProjectMethodList());
        // Starts with a value that is not success, so the check further down shows that the call
        // sets it.
        int16_t error = -1;
        VRefPtr<V8ZTokens> tokens(source->RetainTokensByID(id, &error), false);
        ASSERT_TRUE(tokens);
        EXPECT_EQ(error, 0);
        EXPECT_GE(tokens->GetCount(), 2);   // and the empty line after the last line end
        {
            interp_test::Harness h;
            ASSERT_EQ(h.Run("vT:=_8Z_GET_METHOD_TOKENS(\"SayHi\")\nvNone:=_8Z_GET_METHOD_TOKENS(\"Nope\")"), 0);
            EXPECT_FALSE(h.Text("vT").empty());
            EXPECT_TRUE(h.Text("vNone").empty());
        }

        // The form method's file, through the code descriptors' hook.
        ASSERT_NE(source->GetMethodFiles(), nullptr);
        VRefPtr<VFolder> form(db->GetProject()->RetainFormFolder(0, VString("Input"), eCheckExists), false);
        ASSERT_TRUE(form);
        VFile formMethod(*form, VString("method.8zm"));
        const int32_t formID = source->GetMethodFiles()->GetMethodID(&formMethod, true);
        ASSERT_NE(formID, 0);
        VFormMethodDesc desc(db, nullptr, formID, 0, VString("Input"));
        VJSONValue json;
        ASSERT_TRUE(desc.SaveToJSON(json));
        VString path;
        ASSERT_TRUE(json.GetObject()->GetPropertyAsString(VString("methodPath"), path));
        EXPECT_EQ(path.ToStdString(), formMethod.GetPath().GetPath().ToStdString());

        // The form lists of the project and of its table: numbers of the
        // process-wide counter, in name order within a folder.
        ASSERT_NE(db->GetProjectFormList(), nullptr);
        const int32_t home = db->GetProjectFormList()->GetFormIDFromName(VString("Home"));
        EXPECT_GT(home, 0);
        // Input follows directly after Home because numbers are given in name order. The folder
        // without a form file took no number.
        EXPECT_EQ(db->GetProjectFormList()->GetFormIDFromName(VString("Input")), home + 1);
        EXPECT_EQ(db->GetProjectFormList()->GetFormIDFromName(VString("NotAForm")), 0);
        VString formName;
        EXPECT_TRUE(db->GetProjectFormList()->GetFormNameFromID(home + 1, formName));
        EXPECT_EQ(formName.ToStdString(), "Input");
        EXPECT_FALSE(db->GetProjectFormList()->GetFormNameFromID(0, formName));
        ASSERT_NE(db->GetCritHandle(1), nullptr);
        ASSERT_NE(db->GetTableFormList(db->GetCritHandle(1)), nullptr);
        const int32_t card = db->GetTableFormList(db->GetCritHandle(1))->GetFormIDFromName(VString("Card"));
        EXPECT_GT(card, 0);
        EXPECT_NE(card, home);
        EXPECT_FALSE(db->GetProjectFormList()->GetFormNameFromID(card, formName)) << "one counter for all lists";

        // Database methods made and removed while open.
        const fs::path onExit = fs::path(projectFolder) / "Sources/DatabaseMethods/onExit.8zm";
        {
            // Not while another holds the list of database methods.
            VRefPtr<V8ZUserLock> held = AdoptRef(
                db->GetUserLockManager()->AcquireMultipleObjects("", "", nullptr, 0, {{"database_method_list", 0}}));
            ASSERT_TRUE(held);
            // While the list is locked by another holder, creation gives 0 and writes no file. The
            // lock ends with the block, and the same call then works in the folder round.
            EXPECT_EQ(db->CreateDatabaseMethod(3, nullptr), 0);
            EXPECT_FALSE(fs::exists(onExit));
        }
        const int32_t made = db->CreateDatabaseMethod(3, nullptr);
        EXPECT_EQ(made != 0, !isPacked);
        EXPECT_EQ(fs::exists(onExit), !isPacked);
        // Creating a method that exists returns the same number and no second one. In the packed
        // round both values are 0.
        EXPECT_EQ(db->CreateDatabaseMethod(3, nullptr), made);
        EXPECT_EQ(db->GetDatabaseMethodID(3), made);
        EXPECT_EQ(db->CreateDatabaseMethod(0, nullptr), 0);
        int32_t out = -1;
        // Deleting reports success in the packed round too, where there was no method to delete.
        EXPECT_EQ(db->DeleteDatabaseMethod(3, &out), 0);
        EXPECT_EQ(out, 0);
        EXPECT_FALSE(fs::exists(onExit));
        EXPECT_EQ(db->GetDatabaseMethodID(3), 0);
        // Two changes make the compiled code out of date in the folder round, the creation and the
        // deletion. The repeated creation and the refused ones do not count.
        EXPECT_EQ(db->GetCompiledCodeInvalidations(), isPacked ? 0 : 2);

        // Closed: no source left, and nothing of the unpacked copy.
        const V8ZDatabase* closed = db;
        SetHostDatabase(nullptr);
        // The pointer serves only as a key for the lookup here; the database behind it no longer
        // exists and must not be used.
        EXPECT_EQ(GetDatabaseMethods(closed), nullptr);
        if (isPacked) {
            EXPECT_FALSE(fs::exists(projectFolder)) << projectFolder;
        }
        EXPECT_TRUE(fs::exists(sources / "Methods/SayHi.8zm"));
    }
    VFileMethodRepository::SetTokenizeLanguage(nullptr);
}

// A binary structure keeps its database methods in its resources and its
// triggers' IDs in the parameters record: made, kept across a reopening,
// and removed.
TEST_F(HostDataOpening, BinaryDatabaseMethodsAndTriggersLiveInItsResources)
{
    const fs::path folder = fRoot / "Bin";
    Write(folder / "def.xml",
          "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/></table></base>");
    auto structure = AdoptRef(new VFile(VFilePath(VString((folder / "Bin.8ZB").c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString((folder / "def.xml").c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    auto open = [&] {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto d = AdoptRef(new VFile(VFilePath(VString((folder / "Bin.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    };
    // Kept outside the blocks so that the numbers given in the first opening can be compared with
    // those read in the second.
    int32_t method = 0, trigger = 0;
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        ASSERT_NE(dynamic_cast<V8ZRepository_resource*>(db->GetRepository()), nullptr);
        EXPECT_EQ(db->GetProject(), nullptr);
        EXPECT_NE(GetDatabaseMethods(db), nullptr);
        VDB8ZTableProxy* person = db->GetCritHandle(1);
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(db->GetTriggerMethodID(person), 0);
        // Without a table there is nothing to attach a trigger to, and the answer is 0.
        EXPECT_EQ(db->CreateTriggerMethod(nullptr, nullptr), 0);
        trigger = db->CreateTriggerMethod(person, nullptr);
        ASSERT_NE(trigger, 0);
        EXPECT_EQ(db->GetTriggerMethodID(person), trigger);
        // Asking again gives the existing trigger, as with the database methods.
        EXPECT_EQ(db->CreateTriggerMethod(person, nullptr), trigger);
        method = db->CreateDatabaseMethod(1, nullptr);
        ASSERT_NE(method, 0);
        // Triggers and database methods draw from the same numbers, so the two must differ.
        EXPECT_NE(method, trigger);
        EXPECT_EQ(db->GetDatabaseMethodID(1), method);
    }
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        VDB8ZTableProxy* person = db->GetCritHandle(1);
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(db->GetTriggerMethodID(person), trigger);
        EXPECT_EQ(db->GetDatabaseMethodID(1), method);
        int32_t out = -1;
        EXPECT_EQ(db->DeleteTrigger(person, &out), 0);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(db->GetTriggerMethodID(person), 0);
        EXPECT_EQ(db->DeleteDatabaseMethod(1, nullptr), 0);
        EXPECT_EQ(db->GetDatabaseMethodID(1), 0);
        EXPECT_FALSE(db->RepairTriggerMethodID(nullptr, 5));
    }
    V8ZDatabase_application* db = open();
    ASSERT_NE(db, nullptr) << Errors();
    // A third opening confirms that both deletions were stored and did not only affect the open
    // database.
    EXPECT_EQ(db->GetTriggerMethodID(db->GetCritHandle(1)), 0);
    EXPECT_EQ(db->GetDatabaseMethodID(1), 0);
}

// Writes a ZIP archive of the given entries (name, content).
void WriteArchive(const fs::path& inArchive, const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    ASSERT_TRUE(ziptest::WriteArchive(inArchive, inEntries));
}

// The names of a packed project cannot place a file outside the folder it
// is unpacked into; a refused archive stops the opening with one error that
// names the database.
TEST_F(ProjectOpening, PackedProjectEntriesStayInsideTheirFolder)
{
    struct Case {
        // Placed after a valid project file, so a refusal can only come from this entry's name.
        // The entry under Other is ignored without error, unlike a name that climbs out of its
        // folder or contains a single dot or an empty part.
        std::string fEntry;   // added after a valid project file
        bool fUnpacks;
    };
    const Case cases[] = {
        {"Project/Sources/Methods/Fine.8zm", true},
        {"Project/../../escape.txt", false},
        {"Project/Sources/../../../escape.txt", false},
        {"/tmp/escape.txt", false},
        {"Project/Sources\\..\\..\\escape.txt", false},
        {"Project/./Sources/x.8zm", false},
        {"Project//x.8zm", false},
        {"Other/outside.txt", true},   // not of the project folder: not unpacked
        {"Other/../../escape.txt", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fEntry);
        VErrorContext::Current().Clear();
        const fs::path archive = fRoot / ("p" + std::to_string(++n) + ".8ZZ");
        WriteArchive(archive, {{"Project/P.8ZProject", "{}"}, {c.fEntry, "x"}});
        // Two levels below fRoot, so that an entry climbing out with ".." lands somewhere inside
        // the test's own folder, where the checks below can find it.
        const fs::path into = fRoot / ("into" + std::to_string(n)) / "deep";
        fs::create_directories(into);
        VString projectName;
        EXPECT_EQ(opening_UnpackProjectFolder(VFilePath(VString(archive.c_str())), into.string(), VString("Db"),
                                              projectName),
                  c.fUnpacks);
        EXPECT_FALSE(fs::exists(fRoot / "escape.txt"));
        EXPECT_FALSE(fs::exists(into.parent_path() / "escape.txt"));
        EXPECT_FALSE(fs::exists(into / "outside.txt"));
        if (c.fUnpacks) {
            EXPECT_TRUE(VErrorContext::Current().IsEmpty());
            EXPECT_EQ(projectName.ToStdString(), "P");
            // The leading "Project/" is taken off: the contents of that folder are placed directly
            // in the target folder, and the project's name is that of its project file without the
            // extension.
            EXPECT_TRUE(fs::exists(into / "P.8ZProject"));
        } else {
            int named = 0, generic = 0;
            CountErrors(named, generic);
            EXPECT_EQ(VErrorContext::Current().GetCount(), 1u);
            EXPECT_EQ(named, 1);
        }
    }
    // An archive without a project file.
    VErrorContext::Current().Clear();
    const fs::path none = fRoot / "none.8ZZ";
    // The entry is harmless by its name. The archive is refused because it has no project file in
    // a Project folder.
    WriteArchive(none, {{"Sources/Methods/A.8zm", "x"}});
    VString projectName;
    EXPECT_FALSE(opening_UnpackProjectFolder(VFilePath(VString(none.c_str())), fRoot.string(), VString("Db"),
                                             projectName));
    EXPECT_EQ(VErrorContext::Current().GetCount(), 1u);

    // Through the whole opening: refused once, with the database's name,
    // and no private copy left behind.
    VErrorContext::Current().Clear();
    const fs::path hostile = fRoot / "Hostile.8ZZ";
    WriteArchive(hostile, {{"Project/Hostile.8ZProject", "{}"}, {"Project/../../escape.txt", "x"}});
    auto params = Params(true);
    auto s = AdoptRef(new VFile(VFilePath(VString(hostile.c_str()))));
    params->SetStructureFileToOpen(s.Get(), false);
    // The whole opening gives the same single named error as the function alone, although it has
    // more steps that could add one.
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_EQ(VErrorContext::Current().GetCount(), 1u);
    EXPECT_EQ(named, 1);
    EXPECT_FALSE(fs::exists(fRoot / "escape.txt"));
}

// The late step keeps the interface flags of the settings, and a local
// database takes its network component from them.
TEST_F(ProjectOpening, LateStepKeepsTheInterfaceFlagsOfTheSettings)
{
    const fs::path structure = fRoot / "Proj/Project/Sources/settings.8ZSettings";
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        VPreferences prefs;
        if (flip) {
            prefs.SetValue(SettingsInterfaceMisc::radio_buttons_grouped_by_name, true);
            prefs.SetValue(SettingsInterfaceMisc::fields_enterable_in_dialogs, false);
            prefs.SetValue(SettingsInterfaceMisc::prevent_drop_not_coming_from_8z, true);
            prefs.SetValue(SettingsServer::use_legacy_network_layer, true);
        }
        ASSERT_EQ(prefs.SaveToFile(VFilePath(VString(structure.c_str()))), VE_OK);
        SetHostDatabase(nullptr);
        // Set to the opposite of what is expected, so the check at the end of the round shows that
        // the opening chose the component and did not just leave it.
        gUseLegacyNetworkComponent = !flip;
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(Params(true).Get(), false, true);
        ASSERT_NE(db, nullptr);
        // This flag has the opposite sense of its setting: buttons grouped by name means that
        // groups are not used. In the first round the file is empty and the defaults are checked.
        EXPECT_EQ(db->UseGroupsForRadioButtons(), !flip);
        EXPECT_EQ(db->AreFieldsEnterableInDialogs(), !flip);
        EXPECT_EQ(db->PreventsForeignDrops(), flip);
        EXPECT_TRUE(db->UsesPeriodAndCommasInNumerics());
        EXPECT_EQ(gUseLegacyNetworkComponent, flip);
    }
    gUseLegacyNetworkComponent = false;
}

// The settings reach the parts that keep a copy of them at the end of the
// opening, and again when a layer signals a change; the network component
// is chosen only once, by the late step. A layer that outlives its database
// no longer reaches it.
TEST_F(ProjectOpening, SettingsAreAppliedAtOpeningAndAfterEachChange)
{
    // Applying the settings needs the scheduler and a current task, so the processes have to exist
    // before the database is opened.
    ReadyProcesses();
    ASSERT_NE(VTask::GetCurrent(), nullptr);
    const fs::path structure = fRoot / "Proj/Project/Sources/settings.8ZSettings";
    {
        VPreferences prefs;
        prefs.SetValue(SettingsUser::formula_editor_with_full_lists, true);
        prefs.SetValue(SettingsServer::auto_register_clients, false);
        // Three values packed in bytes: 3 in the lowest, 40 in the second, 10 in the third. The
        // scheduler is expected to hold them as 3, 10 * 256 and 40 * 256, in which the last two
        // have changed places.
        prefs.SetValue(SettingsCPU::for_mono, 3 | 40 << 8 | 10 << 16);
        ASSERT_EQ(prefs.SaveToFile(VFilePath(VString(structure.c_str()))), VE_OK);
    }
    ASSERT_NE(V8ZScheduler::Get(), nullptr);
    // The scheduler is shared by the whole test program, so its values are kept here and put back
    // at the end.
    const SchedulerValues savedScheduler = V8ZScheduler::Get()->GetSettings();
    ACommandEnabler::g_formulaEditorCompatibility2003 = false;
    gUseLegacyNetworkComponent = false;
    // The methods allowed in formulas belong to the database opened before.
    ACommandEnabler::GetEnabler()->SetAllowedMethods({VString("Earlier")});
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(Params(true).Get(), false, true);
    ASSERT_NE(db, nullptr);
    std::vector<VString> allowed;
    ACommandEnabler::GetEnabler()->GetAllowedMethods(allowed);
    EXPECT_TRUE(allowed.empty());
    EXPECT_TRUE(ACommandEnabler::g_formulaEditorCompatibility2003);
    EXPECT_FALSE(db->AutoRegistersClients());
    EXPECT_TRUE(db->UseGroupsForRadioButtons());
    // This machine's scheduler values (single-user): busy minimum, busy wait, idle maximum.
    EXPECT_EQ(V8ZScheduler::Get()->GetSettings(), (SchedulerValues{3, 10 * 256, 40 * 256}));

    // A reference of the test's own keeps the layer alive after the database has closed, which the
    // last part of the test needs.
    VRefPtr<VPreferences> layer = db->GetSettings().fStructure;
    layer->SetValue(SettingsUser::formula_editor_with_full_lists, false);
    layer->SetValue(SettingsInterfaceMisc::radio_buttons_grouped_by_name, true);
    layer->SetValue(SettingsServer::use_legacy_network_layer, true);
    // Nothing happens before the layer tells of its change.
    EXPECT_TRUE(ACommandEnabler::g_formulaEditorCompatibility2003);
    layer->TellPrefsHaveChanged();
    EXPECT_FALSE(ACommandEnabler::g_formulaEditorCompatibility2003);
    EXPECT_FALSE(db->UseGroupsForRadioButtons());
    // The legacy setting was changed along with the others but has no effect while the database is
    // open.
    EXPECT_FALSE(gUseLegacyNetworkComponent);

    SetHostDatabase(nullptr);
    layer->SetValue(SettingsUser::formula_editor_with_full_lists, true);
    // The layer signals a change after its database has gone. The listener must have been removed
    // at closing, or this call would reach a destroyed object.
    layer->TellPrefsHaveChanged();
    EXPECT_FALSE(ACommandEnabler::g_formulaEditorCompatibility2003);
    V8ZScheduler::Get()->SetSettings(savedScheduler.fBusyMinimum, savedScheduler.fBusyWait,
                                     savedScheduler.fIdleMaximum);
}

// The settings folders of an older layout take the current one at opening;
// a move that cannot be made stops the opening with one error naming the
// database, and replaces nothing.
TEST_F(ProjectOpening, OlderSettingsFoldersAreConvertedAtOpening)
{
    // Files of the older layout, in a folder of their own under Preferences. They are expected to
    // end as single files directly in Settings, while the unrelated file beside the data just
    // moves along.
    Write(fRoot / "Proj/Preferences/Backup/Backup.xml", "backup");
    Write(fRoot / "Proj/Preferences/BuildApp/BuildApp.xml", "build");
    Write(fRoot / "Data/Preferences/keep.txt", "data");
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(Params(true).Get(), false, true);
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(fs::exists(fRoot / "Proj/Preferences"));
    EXPECT_TRUE(fs::exists(fRoot / "Proj/Settings/backup.8ZSettings"));
    EXPECT_TRUE(fs::exists(fRoot / "Proj/Settings/buildApp.8ZSettings"));
    EXPECT_FALSE(fs::exists(fRoot / "Proj/Settings/Backup"));
    EXPECT_FALSE(fs::exists(fRoot / "Proj/Settings/BuildApp"));
    EXPECT_TRUE(fs::exists(fRoot / "Data/Settings/keep.txt"));
    SetHostDatabase(nullptr);

    // The target exists: nothing moves and the opening stops.
    Write(fRoot / "Proj/Settings/Backup/Backup.xml", "newer backup");
    VErrorContext::Current().Clear();
    EXPECT_EQ(V8ZDatabase_application_impl::Open(Params(true).Get(), false, true), nullptr);
    // The conflict is a file waiting to be converted while its target from the first opening
    // already exists. Both have to survive, which the last checks confirm.
    int named = 0, generic = 0;
    CountErrors(named, generic);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(generic, 0);
    EXPECT_TRUE(fs::exists(fRoot / "Proj/Settings/Backup/Backup.xml"));
    std::ifstream in(fRoot / "Proj/Settings/backup.8ZSettings");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text is that of the first conversion, so the newer file did not overwrite it.
    EXPECT_EQ(text, "backup");
}

// The user preferences of a database: a project's file, a binary
// database's file in its folder of the user's product folder (an older file
// taken over), changes written back at the flush and read by the next
// opening; an unreadable file gives empty preferences and stays untouched.
TEST_F(ProjectOpening, UserPreferencesComeFromTheirFileAndGoBackToIt)
{
    static const StBagKeyWithDefault<int, VLong> kProbe("kestrune/general", "probe", 0);
    auto reopen = [&] {
        SetHostDatabase(nullptr);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(Params(true).Get(), false, true);
        EXPECT_NE(db, nullptr);
        return db;
    };
    V8ZDatabase_application* db = reopen();
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->GetUserPreferences(), nullptr);
    const std::string path = db->GetUserPreferencesPath().GetPath().ToStdString();
    ASSERT_FALSE(path.empty());
    // For a project the preferences lie inside the project's own folder; the binary database
    // further down uses the user's product folder instead.
    EXPECT_EQ(path.rfind((fRoot / "Proj").string(), 0), 0u) << path;
    db->GetUserPreferences()->SetValue(kProbe, 4);
    EXPECT_TRUE(opening_FlushDatabaseSettings(db));
    // The flush alone writes the file, while the database is still open.
    EXPECT_TRUE(fs::exists(path));
    db = reopen();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetUserPreferences()->GetValue(kProbe), 4);

    // Unreadable: empty, and a change never replaces the file.
    SetHostDatabase(nullptr);
    Write(path, "<preferences><general");
    db = reopen();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetUserPreferences()->GetValue(kProbe), 0);
    db->GetUserPreferences()->SetValue(kProbe, 5);
    // The flush reports success although it writes nothing for this file. What must not happen is
    // that the unreadable text is replaced, which is checked after closing.
    EXPECT_TRUE(opening_FlushDatabaseSettings(db));
    SetHostDatabase(nullptr);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<preferences><general");

    // A binary database: the older file is taken over under the new name.
    auto structure = MakeBinaryStructure(fRoot / "Bin");
    // Lies in the folder that XDG_CONFIG_HOME names for the test, under the structure's file name.
    // The opening must look in this place.
    const fs::path folder = fRoot / "home/.config/8Z/Bin.8ZB";
    {
        VPreferences older;
        older.SetValue(kProbe, 6);
        fs::create_directories(folder);
        ASSERT_EQ(older.SaveToFile(VFilePath(VString((folder / "preferences.8ZPreferences").c_str()))), VE_OK);
    }
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataless(true);
    db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetUserPreferencesPath().GetPath().ToStdString(),
              (folder / "preferences v15.8ZPreferences").string());
    // The value comes from the older file, and the new file is already there after the opening,
    // without a flush.
    EXPECT_EQ(db->GetUserPreferences()->GetValue(kProbe), 6);
    EXPECT_TRUE(fs::exists(folder / "preferences v15.8ZPreferences"));
}

// A table added to the structure while open gets its proxy and its entry in
// the parameters record (kept across a reopening, default owner 1); a table
// dropped declares the compiled code out of date.
TEST_F(HostDataOpening, StructureChangesReachTheProxiesAndTheParametersRecord)
{
    const fs::path folder = fRoot / "Bin";
    Write(folder / "def.xml",
          "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/></table></base>");
    auto structure = AdoptRef(new VFile(VFilePath(VString((folder / "Bin.8ZB").c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString((folder / "def.xml").c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    auto open = [&] {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto d = AdoptRef(new VFile(VFilePath(VString((folder / "Bin.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    };
    {
        V8ZDatabase_application* db = open();
        ASSERT_NE(db, nullptr) << Errors();
        EXPECT_NE(db_GetParamTableEntryOffset(db->GetParamBlock(), 1), 0u);
        // Starts as true so that the next check shows that a call without any change writes false.
        bool changed = true;
        db->SynchronizeFromDB8ZStructure(false, &changed);
        EXPECT_FALSE(changed);
        VError err = VE_OK;
        DB8ZFieldDef id;
        id.fName = VString("ID");
        VRefPtr<CDB8ZTable> added(db->GetDB8ZBase()->CreateTable(VString("Order"), {id}, err), false);
        ASSERT_TRUE(added) << err;
        // The engine's table was created behind the database's back. This call makes the proxies
        // and the parameters record follow it.
        db->SynchronizeFromDB8ZStructure(false, &changed);
        EXPECT_TRUE(changed);
        ASSERT_EQ(db->GetLastTableNo(), 2);
        ASSERT_NE(db->GetCritHandle(2), nullptr);
        const size_t entry = db_GetParamTableEntryOffset(db->GetParamBlock(), 2);
        ASSERT_NE(entry, 0u);
        // Entry offset 12 holds the owner of the table, 1 by default. An entry offset of 0 would
        // mean that the table has no entry, hence the check before it.
        EXPECT_EQ(db_GetParamLong(db->GetParamBlock(), entry + 12), 1);
        // Adding a table leaves compiled code valid; only the dropped table further down raises
        // the count.
        EXPECT_EQ(db->GetCompiledCodeInvalidations(), 0);
    }
    V8ZDatabase_application* db = open();
    ASSERT_NE(db, nullptr) << Errors();
    ASSERT_EQ(db->GetLastTableNo(), 2);
    EXPECT_NE(db_GetParamTableEntryOffset(db->GetParamBlock(), 2), 0u);
    VRefPtr<CDB8ZTable> order(db->GetDB8ZBase()->RetainTable(2), false);
    ASSERT_TRUE(order);
    ASSERT_EQ(db->GetDB8ZBase()->DropTable(order.Get()), VE_OK);
    // The test's reference to the dropped table is released before the proxies are brought up to
    // date.
    order = nullptr;
    bool changed = false;
    db->SynchronizeFromDB8ZStructure(false, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(db->GetCritHandle(2), nullptr);
    // The count belongs to this opening alone, so 1 comes from the dropped table.
    EXPECT_EQ(db->GetCompiledCodeInvalidations(), 1);
}

}  // namespace
