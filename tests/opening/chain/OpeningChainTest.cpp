// The opening chain of the host database: order and stop of the steps, the
// single failure report, the decisions on the parameters record, compiled
// mode and conversion, and whole openings of fixture projects (in-use
// marker, settings layers, missing and damaged data files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "opening/chain/V8ZOpeningDecisions.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZDataFileOpening.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VBagKey.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

TEST(OpeningChain, RunsStepsOfTheKindInOrderAndStopsAtTheFirstFailure)
{
    std::vector<std::string> ran;
    bool failSettings = false;
    VOpeningChain chain;
    chain.AddStep("project", kOpeningKind_Project, [&] { ran.push_back("project"); return true; });
    chain.AddStep("remote", kOpeningKind_Remote, [&] { ran.push_back("remote"); return true; });
    chain.AddStep("settings", kOpeningKind_All, [&] { ran.push_back("settings"); return !failSettings; });
    chain.AddStep("data", kOpeningKind_Binary | kOpeningKind_Project, [&] { ran.push_back("data"); return true; });

    std::string failed = "x";
    EXPECT_TRUE(chain.Run(kOpeningKind_Project, &failed));
    EXPECT_EQ(ran, (std::vector<std::string>{"project", "settings", "data"}));
    EXPECT_EQ(failed, "");

    ran.clear();
    failSettings = true;
    EXPECT_FALSE(chain.Run(kOpeningKind_Remote, &failed));
    EXPECT_EQ(ran, (std::vector<std::string>{"remote", "settings"}));
    EXPECT_EQ(failed, "settings");
}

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

TEST(OpeningDecisions, DefaultParamRecordPassesTheCheckAtOnce)
{
    std::vector<uint8_t> r = opening_DefaultParamRecord();
    ASSERT_EQ(r.size(), 94u);
    EXPECT_TRUE(opening_IsCurrentParamRecord(r));
    EXPECT_EQ(opening_GetStructureVersion(r), 25);
    EXPECT_EQ(r[87], 2);
    int32_t creation = 0;
    std::memcpy(&creation, r.data() + 8, 4);
    EXPECT_EQ(creation, 25);
    for (size_t i = 12; i < r.size(); ++i)
        if (i != 87)
            EXPECT_EQ(r[i], 0) << i;
    std::vector<uint8_t> shortRecord(r.begin(), r.begin() + 93);
    EXPECT_FALSE(opening_IsCurrentParamRecord(shortRecord));
    r[0] ^= 1;
    EXPECT_FALSE(opening_IsCurrentParamRecord(r));
}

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
        {24, 0, 1, false, false, true, true, false, {}},    // converts without asking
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
        in.fLowestVersion = c.fRange ? 19 : 17;
        in.fHighestVersion = 20;
        int asked = 0;
        VOpeningConversionResult r = opening_ConfirmConversion(in, [&] { ++asked; return c.fAnswer; });
        SCOPED_TRACE(c.fVersion * 100 + c.fType * 10 + c.fMode);
        EXPECT_EQ(r.fPasses && !r.fRefused, c.fPasses);
        EXPECT_EQ(r.fConvert, c.fConvert);
        EXPECT_EQ(asked, c.fAsked ? 1 : 0);
        EXPECT_EQ(r.fAlerts, c.fAlerts);
    }
    VOpeningConversionInput remote;
    remote.fRemote = true;
    remote.fStructureVersion = 3;
    VOpeningConversionResult r = opening_ConfirmConversion(remote, [] { ADD_FAILURE() << "asked"; return false; });
    EXPECT_TRUE(r.fPasses);
    EXPECT_TRUE(r.fConvert);

    int converted = 0;
    auto convert = [&] { ++converted; return true; };
    EXPECT_TRUE(opening_CheckStructureVersion(false, 25, false, convert));
    EXPECT_TRUE(opening_CheckStructureVersion(true, 20, false, convert));
    EXPECT_FALSE(opening_CheckStructureVersion(false, 26, false, convert));
    EXPECT_EQ(converted, 0);
    EXPECT_TRUE(opening_CheckStructureVersion(false, 24, true, convert));
    EXPECT_EQ(converted, 1);
}

TEST(StartupParameters, CloneForRestartKeepsOnlyWhatReopensTheDatabase)
{
    VDatabaseStartupParameters none;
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
    EXPECT_EQ(copy->GetStructureFile(), s.Get());
    EXPECT_EQ(copy->GetDataFile(), d.Get());
    EXPECT_FALSE(copy->GetCreateStructureFile());
    EXPECT_FALSE(copy->GetCreateDataFile());
    EXPECT_EQ(copy->GetStructureOpeningMode(), 2);
    EXPECT_FALSE(copy->GetDataless());
    EXPECT_FALSE(copy->GetSkipOnStartup());
    EXPECT_TRUE(copy->GetUserParam().IsEmpty());
    EXPECT_EQ(copy->GetDataOpeningMode(), 1);
    VString u, p, g;
    copy->GetLoginUser(u, p, g);
    EXPECT_EQ(u.ToStdString() + p.ToStdString() + g.ToStdString(), "upwdg");

    VDatabaseStartupParameters remote;
    remote.SetServerToConnect(VString("Srv"), VString("host:19813"), nullptr);
    copy = AdoptRef(remote.CloneForRestart());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->IsRemote());
    EXPECT_EQ(copy->GetStructureFile(), nullptr);
}

// Whole openings on a copy of the fixture project.
class ProjectOpening : public ::testing::Test {
public:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("opening_chain_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(fs::path(OVAK_TEST_DATA_DIR) / "Proj", fRoot / "Proj", fs::copy_options::recursive);
        fProject = (fRoot / "Proj/Project/Proj.8ZProject").string();
        fData = (fRoot / "Data/data.8ZD").string();
        VErrorContext::Current().Clear();
        erreure = 0;
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        opening_SetHost(VOpeningHost());
        opening_SetMaintenanceServices(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    VRefPtr<VDatabaseStartupParameters> Params(bool inCreateData)
    {
        auto p = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(VString(fProject.c_str()))));
        auto d = AdoptRef(new VFile(VFilePath(VString(fData.c_str()))));
        p->SetStructureFileToOpen(s.Get(), false);
        p->SetDataFileToOpen(d.Get(), inCreateData);
        return p;
    }
    static void Write(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    // The errors on the stack: how many carry the database name, and how
    // many are the generic failure.
    static void CountErrors(int& outNamed, int& outGeneric)
    {
        outNamed = outGeneric = 0;
        VErrorContext& errors = VErrorContext::Current();
        for (size_t i = 1; i <= errors.GetCount(); ++i) {
            VString name;
            if (errors.GetNth(i)->GetString("database_name", name) && !name.IsEmpty())
                ++outNamed;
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
    EXPECT_FALSE(params->GetCreateDataFile());
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    const fs::path inuse = fRoot / "Proj/Project/inuse.txt";
    EXPECT_TRUE(fs::exists(inuse));
    SetHostDatabase(nullptr);
    EXPECT_FALSE(fs::exists(inuse));
}

TEST_F(ProjectOpening, DatalessOpensNoDataFile)
{
    auto params = Params(false);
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
        TearDown();
        SetUp();
        auto params = Params(false);
        c.fBreak(*this, *params);
        EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
        EXPECT_EQ(gDatabase_application, nullptr);
        int named = 0, generic = 0;
        CountErrors(named, generic);
        EXPECT_EQ(VErrorContext::Current().GetCount(), 1u);
        EXPECT_EQ(named, 1);
        EXPECT_EQ(generic, c.fGeneric);
        EXPECT_FALSE(fs::exists(fRoot / "Proj/Project/inuse.txt"));
    }
}

TEST_F(ProjectOpening, SettingsLayersAreReadWhenAllowed)
{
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
        save(structure, [&](VPreferences& p) {
            p.SetValue(kAllow, allow);
            p.SetValue(kProbe, 1);
        });
        SetHostDatabase(nullptr);
        auto params = Params(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(db, nullptr);
        VOpeningSettings& s = db->GetSettings();
        EXPECT_EQ(s.fStructure->GetValue(kProbe), 1);
        EXPECT_EQ(bool(s.fUser), allow);
        ASSERT_TRUE(s.fUserData);
        EXPECT_EQ(s.fUserData->GetParent(), allow ? s.fUser.Get() : s.fStructure.Get());
        EXPECT_EQ(db->GetDatabaseSettings()->GetValue(kProbe), 3);
        if (allow)
            EXPECT_EQ(s.fUser->GetValue(kProbe), 2);
    }
}

class RestoringServices : public IV8ZMaintenanceServices {
public:
    bool RestoreLastBackup(VFile* inData) override
    {
        ++fRestores;
        if (!fCanRestore)
            return false;
        std::ofstream(inData->GetPath().GetPath().ToStdString(), std::ios::trunc);   // a fresh empty file
        return true;
    }
    bool IntegrateJournal(VFile*) override { return false; }
    bool fCanRestore = false;
    int fRestores = 0;
};

VRefPtr<VDatabaseStartupParameters> gRestartedWith;

TEST_F(ProjectOpening, DamagedDataFileRestartsInPossiblyDamagedModeThenRestores)
{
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
    EXPECT_EQ(gRestartedWith->GetDataOpeningMode(), kDataOpeningMode_PossiblyDamaged);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
    EXPECT_EQ(services.fRestores, 0);

    // Second round without a backup: reported once, with the name.
    VRefPtr<VDatabaseStartupParameters> second = gRestartedWith;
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
    EXPECT_EQ(services.fRestores, 2);
    EXPECT_FALSE(gRestartedWith);
}

TEST(DataFileTest, HeaderDecidesWhetherTheFileIsUsable)
{
    fs::path dir = fs::temp_directory_path() / ("opening_datatest_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string sqlite("SQLite format 3");
    sqlite.push_back('\0');
    struct Case {
        std::string fContent;
        int16_t fResult;
    } cases[] = {{"", 0}, {sqlite + std::string(84, 'x'), 0}, {sqlite, 1}, {std::string(200, 'x'), 1}};
    for (const auto& c : cases) {
        fs::path f = dir / "d.8ZD";
        std::ofstream(f, std::ios::binary | std::ios::trunc) << c.fContent;
        VFile file(VFilePath(VString(f.c_str())));
        EXPECT_EQ(opening_TestDataFile(file), c.fResult) << c.fContent.size();
    }
    VFile missing(VFilePath(VString((dir / "none.8ZD").c_str())));
    EXPECT_EQ(opening_TestDataFile(missing), 3);
    fs::remove_all(dir);
}

}  // namespace
