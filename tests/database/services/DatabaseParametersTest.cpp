// The database parameters by selector: what a get answers, what a set
// changes and answers, the bounds, the settings layer that receives a
// change, the unknown selectors, and the two language commands.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "InterpreterHarness.h"
#include "clientserver/VRequestLogger.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VDebugLogger.h"
#include "values/context/VCalcBlock.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VToolTip.h"
#include "platform/network/VSslFramework.h"
#include "platform/security/VSecurityLibrary.h"
#include "resources/CPseudoResManager.h"
#include "resources/VPrefRecords.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {
namespace {

// A preference store of plain byte strings for the application's chain.
class PrefStore : public CPseudoResContainer {
public:
    explicit PrefStore(CPseudoResManager* inManager) : CPseudoResContainer(nullptr, false, inManager) {}
    bool FindID(uint32_t inType, int32_t inID) override { return fData.count({inType, inID}) != 0; }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fData.find({inType, inID});
        if (it == fData.end())
            return kPseudoRes_NotFound;
        static_cast<VBlobWithPtr&>(ioBlob) = VBlobWithPtr(it->second.data(), it->second.size());
        return 0;
    }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        fData[{inType, inID}] = std::string(static_cast<const char*>(inData), size_t(inSize));
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fData;
};

class DatabaseParametersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        fApp = VRefPtr<V8ZDatabase_application>(new V8ZDatabase_application(nullptr, nullptr, true, false), false);
        fApp->GetSettings().fStructure = VRefPtr<VPreferences>(new VPreferences, false);
        fApp->GetSettings().fUser = VRefPtr<VPreferences>(new VPreferences(fApp->GetSettings().fStructure.Get()), false);
        SetHostDatabase(fApp.Get());
        db_SetHostDatabase(fApp.Get());
    }
    void TearDown() override
    {
        db_SetHostDatabase(nullptr);
        SetHostDatabase(nullptr);
        fApp = nullptr;
        VErrorContext::Current().Clear();
    }

    int32_t Get(int32_t inSelector, bool* outUnknown = nullptr, int16_t inTable = 1)
    {
        VDBParamRequest r;
        r.fTable = inTable;
        r.fSelector = inSelector;
        r.fDatabase = fApp.Get();
        r.fContext = &fHarness.Context();
        return GetSetDBParam(r, outUnknown);
    }
    int32_t Set(int32_t inSelector, int32_t inValue, bool* outUnknown = nullptr)
    {
        VDBParamRequest r;
        r.fSelector = inSelector;
        r.fSet = true;
        r.fValue = inValue;
        r.fDatabase = fApp.Get();
        r.fContext = &fHarness.Context();
        return GetSetDBParam(r, outUnknown);
    }
    VPreferences* User() { return fApp->GetSettings().fUser.Get(); }
    VPreferences* Structure() { return fApp->GetSettings().fStructure.Get(); }

    VRefPtr<V8ZDatabase_application> fApp;
    interp_test::Harness fHarness;
};

TEST_F(DatabaseParametersTest, SettingSelectorsAreBoundedWrittenAndAnswerTheOldValue)
{
    struct Case {
        int32_t fSelector;
        int32_t fValue;
        int32_t fStored;   // what a get answers afterwards
        bool fSetAnswersPrevious;
    };
    const Case cases[] = {
        {6, 40000, 32767, true},    // web pool minimum, bounded to 0..32767
        {7, -5, 0, true},           // web pool maximum
        {19, 12, 12, true},         // remote clients' pool minimum
        {20, 99999, 32767, true},   // remote clients' pool maximum
        {22, 8080, 8080, true},     // remote clients' web port
        {30, 3, 3, false},          // remote clients' log format: a set answers 0
        {35, 19814, 19814, true},   // publication port
        {40, 4443, 4443, true},     // remote clients' HTTPS port
        {13, 15, 15, true},         // client time-out, minutes
        {87, 1, 1, false},          // legacy network layer at next start
        {88, 19812, 19812, true},   // SQL server port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSelector);
        bool unknown = true;
        int32_t before = Get(c.fSelector, &unknown);
        EXPECT_FALSE(unknown);
        EXPECT_EQ(Set(c.fSelector, c.fValue, &unknown), c.fSetAnswersPrevious ? before : 0);
        EXPECT_FALSE(unknown);
        EXPECT_EQ(Get(c.fSelector), c.fStored);
        // Again: a set answers what stood before it.
        if (c.fSetAnswersPrevious) {
            EXPECT_EQ(Set(c.fSelector, c.fValue), c.fStored);
        }
    }
    // Changes go to the most specific layer, not to the structure settings.
    EXPECT_EQ(User()->GetValue(SettingsWeb::Processes::pool_min), 32767);
    EXPECT_FALSE(Structure()->HasAttribute(SettingsWeb::Processes::pool_min, true));
    // The changed layer is marked for the settings writer; the structure is not.
    EXPECT_TRUE(User()->IsModified());
    EXPECT_FALSE(Structure()->IsModified());

    // A negative time-out is the process's own: the setting stays.
    EXPECT_EQ(Set(13, -3), 0);
    EXPECT_EQ(Get(13), 15);
    // The maximum of web processes is written bounded, the running value stays.
    EXPECT_EQ(Set(18, 5), 100);
    EXPECT_EQ(User()->GetValue(SettingsWeb::Processes::max_concurrent), 10);
    // A port above 65535 is refused with -10712 and changes nothing.
    EXPECT_EQ(Set(88, 70000), 0);
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), LanguageErrorCode(-10712));
    EXPECT_EQ(Get(88), 19812);
}

TEST_F(DatabaseParametersTest, SchedulerValuesAreReadBoundedAndGivenToTheScheduler)
{
    // Stored: busy minimum 3, idle maximum 2, busy wait 5 (above the maximum).
    User()->SetValue(SettingsCPU::for_mono, int(5 << 16 | 2 << 8 | 3));
    EXPECT_EQ(Get(10), 2 << 16 | 2 << 8 | 3);
    // A preset answers its values.
    User()->SetValue(SettingsCPU::for_server, -1);
    EXPECT_EQ(Get(11), 0 << 16 | 1 << 8 | 5);
    // A set writes the setting format and answers the old value.
    int32_t before = Get(12);
    EXPECT_EQ(Set(12, 1 << 16 | 4 << 8 | 7), before);
    EXPECT_EQ(Get(12), 1 << 16 | 4 << 8 | 7);
    EXPECT_EQ(User()->GetValue(SettingsCPU::for_remote), 1 << 16 | 4 << 8 | 7);
}

TEST_F(DatabaseParametersTest, FixedAnswersFallbacksAndUnknownSelectors)
{
    struct Fixed {
        int32_t fSelector;
        int32_t fAnswer;
    };
    // Constants, and the fallbacks of services this application does not run.
    const Fixed fixed[] = {{33, 1}, {1, 0}, {23, 0}, {15, 80}, {17, 7}, {18, 100}, {25, 100}, {39, 443},
                           {48, -1}, {50, 1}, {51, 1024}, {46, -1}, {112, 1}, {113, 1}, {89, 1}};
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(f.fSelector);
        bool unknown = true;
        EXPECT_EQ(Get(f.fSelector, &unknown), f.fAnswer);
        EXPECT_FALSE(unknown);
    }
    // Object syntax is the database's own answer.
    EXPECT_EQ(Get(100), fApp->WithDotSyntax() ? 1 : 0);
    for (int32_t selector : {0, 32, 38, 70, 73, 77, 82, 93, 106, -2, 115, 19999}) {
        SCOPED_TRACE(selector);
        bool unknown = false;
        EXPECT_EQ(Get(selector, &unknown), 0);
        EXPECT_TRUE(unknown);
        unknown = false;
        EXPECT_EQ(Set(selector, 1, &unknown), 0);
        EXPECT_TRUE(unknown);
    }
    // Refused values of the per-table states set the flag.
    bool unknown = false;
    EXPECT_EQ(Set(46, 3, &unknown), 0);
    EXPECT_TRUE(unknown);
    EXPECT_EQ(Set(46, 2, &unknown), -1);
    EXPECT_FALSE(unknown);
    // The counter counts on every get and ignores sets.
    int32_t first = Get(-1);
    EXPECT_EQ(Get(-1), first + 1);
    EXPECT_EQ(Set(-1, 100), 0);
    EXPECT_EQ(Get(-1), first + 2);
    // Without host application database nothing answers.
    SetHostDatabase(nullptr);
    EXPECT_EQ(Get(33, &unknown), 0);
    EXPECT_FALSE(unknown);
}

// Selector 9: the engine's memory, never changed by a set; sizes past 31
// bits are given as minus their MiB.
TEST_F(DatabaseParametersTest, CacheSizeOfTheEngine)
{
    bool unknown = true;
    const int32_t size = Get(9, &unknown);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(size, dbparam_CacheSizeAnswer(CDB8ZManager::GetCacheSize()));
    EXPECT_EQ(Set(9, 12345), size);
    struct Case {
        uint64_t fBytes;
        int32_t fAnswer;
    } cases[] = {{0, 0},
                 {1048576, 1048576},
                 {uint64_t(INT32_MAX), INT32_MAX},
                 {uint64_t(INT32_MAX) + 1, -2048},
                 {3ull << 30, -3072},
                 {(3ull << 30) + 1000, -3072}};
    for (const Case& c : cases)
        EXPECT_EQ(ovak::dbparam_CacheSizeAnswer(c.fBytes), c.fAnswer) << c.fBytes;
}

TEST_F(DatabaseParametersTest, ProcessAndDeploymentSelectors)
{
    // 85 keeps the process's mode bounded to 0..2; 97 reads it as a switch.
    EXPECT_EQ(Set(85, 5), 0);
    EXPECT_EQ(Get(85), 2);
    EXPECT_EQ(fHarness.Context().GetDatesInObjects(), 2);
    EXPECT_EQ(Get(97), 1);
    EXPECT_EQ(Set(97, 0), 0);
    EXPECT_EQ(Get(85), 0);
    EXPECT_EQ(Get(97), 0);

    // 20000 writes the structure settings of the host database only.
    EXPECT_EQ(Set(20000, 7), 0);
    EXPECT_TRUE(Structure()->GetValue(SettingsDeployment::generate_applications_for_read_only_deployment));
    EXPECT_EQ(Get(20000), 1);
    V8ZDatabase other;
    VDBParamRequest r;
    r.fSelector = 20000;
    r.fDatabase = &other;
    bool unknown = false;
    EXPECT_EQ(GetSetDBParam(r, &unknown), 0);
    EXPECT_TRUE(unknown);
}

// Selectors kept by the database or the application: Unicode mode (read by
// the next opening), the three-state value, the form composition switch,
// and the user parameter of the start-up parameters.
TEST_F(DatabaseParametersTest, DatabaseAndApplicationValues)
{
    // 41 answers the mode in force and writes the one of the next opening.
    EXPECT_EQ(Get(41), 1);
    EXPECT_EQ(Set(41, 0), 1);
    EXPECT_FALSE(User()->GetValue(SettingsDatabaseMisc::unicode_mode));
    EXPECT_TRUE(User()->HasAttribute(SettingsDatabaseMisc::unicode_mode, true));
    EXPECT_EQ(Get(41), 1);
    // Another database writes nothing.
    V8ZDatabase other;
    VDBParamRequest r;
    r.fSelector = 41;
    r.fSet = true;
    r.fValue = 1;
    r.fDatabase = &other;
    (void)GetSetDBParam(r, nullptr);
    EXPECT_FALSE(User()->GetValue(SettingsDatabaseMisc::unicode_mode));

    // 107: 0 and 1 stay, anything else is 2; a set answers the old value.
    const int32_t threeState[][2] = {{1, 1}, {0, 0}, {5, 2}, {-1, 2}, {1, 1}};
    int32_t before = Get(107);
    EXPECT_EQ(before, 0);
    for (const auto& c : threeState) {
        EXPECT_EQ(Set(107, c[0]), before) << c[0];
        EXPECT_EQ(Get(107), c[1]) << c[0];
        before = c[1];
    }

    // 83 takes only 0 and 1.
    const int32_t composition = Get(83);
    EXPECT_EQ(Set(83, 1), composition);
    EXPECT_EQ(Get(83), 1);
    EXPECT_EQ(Set(83, 7), 1);
    EXPECT_EQ(Get(83), 1);
    EXPECT_EQ(Set(83, 0), 1);
    EXPECT_EQ(Get(83), 0);

    // 108 gives the start-up parameters' user parameter in the text.
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetUserParam(VString("from the shortcut"));
    fApp->SetStartupParameters(params.Get());
    VString text("old");
    VDBParamRequest q;
    q.fSelector = 108;
    q.fText = &text;
    q.fDatabase = fApp.Get();
    bool unknown = true;
    EXPECT_EQ(GetSetDBParam(q, &unknown), 0);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(text.ToStdString(), "from the shortcut");
}

// The legacy request size preference and the help tips' duration.
TEST_F(DatabaseParametersTest, RequestSizeAndTipDuration)
{
    {
        CPseudoResManager* saved = g_resManager;
        CPseudoResManager manager;
        PrefStore store(&manager);
        manager.AddResFile(&store);
        manager.SetCurFile(&store);
        g_resManager = &manager;
        EXPECT_EQ(Get(21), -1);                 // no preference yet
        EXPECT_EQ(Set(21, 5000), 100000);       // raised, stored and answered
        EXPECT_EQ(GetPrefLong(FourCC("rmax"), -101, 0), 100000);
        EXPECT_EQ(Set(21, 250000), 250000);
        EXPECT_EQ(Get(21), 250000);
        manager.RemoveFile(&store);
        // Without a store (a headless run) the value is kept for the rest
        // of the process, without an error.
        VErrorContext::Current().Clear();
        EXPECT_EQ(Set(21, 300000), 300000);
        EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_OK);
        EXPECT_EQ(Get(21), 300000);
        EXPECT_EQ(Set(21, 7), 100000);
        EXPECT_EQ(Get(21), 100000);
        VErrorContext::Current().Clear();
        g_resManager = saved;
    }

    VToolTipManager& tips = VToolTipManager::Get();
    const uint32_t savedDuration = tips.GetDuration();
    tips.SetDuration(300);
    EXPECT_EQ(Get(103), 300);
    EXPECT_EQ(Set(103, 10), 0);   // not a selector whose set answers the old value
    EXPECT_EQ(tips.GetDuration(), 60u);
    EXPECT_EQ(Set(103, 900), 0);
    EXPECT_EQ(Get(103), 900);
    tips.SetDuration(savedDuration);
}

// Selector 80: the command filter of the debug log, read and replaced as text.
TEST_F(DatabaseParametersTest, CommandsToLogGoThroughTheText)
{
    auto request = [this](bool inSet, VString& ioText) {
        VDBParamRequest r;
        r.fSelector = 80;
        r.fSet = inSet;
        r.fText = &ioText;
        r.fDatabase = fApp.Get();
        bool unknown = true;
        const int32_t answer = GetSetDBParam(r, &unknown);
        EXPECT_FALSE(unknown);
        return answer;
    };
    VString text("x");
    EXPECT_EQ(request(false, text), 0);
    EXPECT_EQ(text.ToStdString(), "all");
    text = VString("12;7;12");
    EXPECT_EQ(request(true, text), 0);
    EXPECT_TRUE(VDebugLogger::IsCommandLogged(7));
    EXPECT_FALSE(VDebugLogger::IsCommandLogged(8));
    EXPECT_EQ(request(false, text), 0);
    EXPECT_EQ(text.ToStdString(), "7;12");
    text = VString("ALL");
    EXPECT_EQ(request(true, text), 0);
    EXPECT_EQ(VDebugLogger::GetCommandsToLog(), nullptr);
    EXPECT_TRUE(VDebugLogger::IsCommandLogged(8));
    // Through the language command, the text of a set.
    ASSERT_EQ(fHarness.Run("Set database setting(80;\"3;1\")"), 0);
    EXPECT_TRUE(VDebugLogger::IsCommandLogged(3));
    EXPECT_FALSE(VDebugLogger::IsCommandLogged(2));
    ASSERT_EQ(fHarness.Run("vT:=\"\"\nvR:=Get database setting(80;vT)"), 0);
    EXPECT_EQ(fHarness.Text("vT"), "1;3");
    VDebugLogger::SetCommandsToLog(nullptr);
}

TEST_F(DatabaseParametersTest, CipherListGoesToTheSecurityLibraryAndTheSSLFramework)
{
    SecurityStub::SetSSLCipherList("");
    SslFramework::SetDefaultCipherList("");
    const std::string library = SslFramework::GetLibraryDefaultCipherList();
    ASSERT_FALSE(library.empty());
    // Nothing set: the TLS library's own default list.
    ASSERT_EQ(fHarness.Run("vT:=\"x\"\nvR:=Get database setting(64;vT)"), 0);
    EXPECT_EQ(fHarness.Text("vT"), library);
    EXPECT_DOUBLE_EQ(fHarness.Real("vR"), 0);
    // A list is given to both.
    ASSERT_EQ(fHarness.Run("Set database setting(64;\"ECDHE-RSA-AES128-GCM-SHA256\")"), 0);
    EXPECT_EQ(SecurityStub::GetSSLCipherList(), "ECDHE-RSA-AES128-GCM-SHA256");
    EXPECT_EQ(SslFramework::GetDefaultCipherList(), "ECDHE-RSA-AES128-GCM-SHA256");
    ASSERT_EQ(fHarness.Run("vT:=\"\"\nvR:=Get database setting(64;vT)"), 0);
    EXPECT_EQ(fHarness.Text("vT"), "ECDHE-RSA-AES128-GCM-SHA256");
    // An empty text: the framework has no list of its own again and the
    // security library gets the default one.
    ASSERT_EQ(fHarness.Run("Set database setting(64;\"\")"), 0);
    EXPECT_EQ(SslFramework::GetDefaultCipherList(), library);
    EXPECT_EQ(SecurityStub::GetSSLCipherList(), library);
    SecurityStub::SetSSLCipherList("");
}

TEST_F(DatabaseParametersTest, TheLanguageCommandsReadSetAndRefuse)
{
    ASSERT_EQ(fHarness.Run("Set database setting(6;12)\nvR:=Get database setting(6)\nvC:=Get database setting(33)"), 0);
    EXPECT_DOUBLE_EQ(fHarness.Real("vR"), 12);
    EXPECT_DOUBLE_EQ(fHarness.Real("vC"), 1);
    EXPECT_EQ(fHarness.Run("vR:=Get database setting(32)"), 48);
    EXPECT_EQ(fHarness.Run("Set database setting(46;3)"), 48);
}

}  // namespace
TEST_F(DatabaseParametersTest, TheRequestLogIsStartedAndStoppedBySelector45)
{
    // Without a request log: 0, and a set changes nothing.
    EXPECT_EQ(Get(45), 0);
    EXPECT_EQ(Set(45, 2), 0);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovak-reqlog-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    fApp->SetRequestLogger(std::make_unique<VRequestLogger>(fApp.Get(), VString(folder.c_str())));
    EXPECT_EQ(Get(45), 0);   // made, not logging
    (void)Set(45, 3);
    EXPECT_EQ(Get(45), 3);
    EXPECT_TRUE(std::filesystem::exists(folder / "8ZRequestsLog_3.txt"));
    (void)Set(45, -1);   // negative: nothing
    EXPECT_EQ(Get(45), 3);
    (void)Set(45, 4);   // another number: the log starts again under it
    EXPECT_EQ(Get(45), 4);
    (void)Set(45, 0);
    EXPECT_EQ(Get(45), 0);
    fApp->SetRequestLogger(nullptr);
    std::filesystem::remove_all(folder);
}

// LOG EVENT to destination 2 writes a "mess" line into the request log
// while it logs; tabs and carriage returns become blanks so the columns
// hold; nothing is written while the log is stopped.
TEST_F(DatabaseParametersTest, LogEventWritesIntoTheRequestLogWhileItLogs)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovak-reqlog-event-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(fHarness.Run("LOG EVENT(2; \"no log yet\")"), 0);
    fApp->SetRequestLogger(std::make_unique<VRequestLogger>(fApp.Get(), VString(folder.c_str())));
    ASSERT_EQ(fHarness.Run("LOG EVENT(2; \"not started\")"), 0);
    (void)Set(45, 6);
    ASSERT_EQ(fHarness.Run("LOG EVENT(2; \"kept\"+Character of code(9)+\"in\"+Character of code(13)+\"columns\"; 1)"),
              0);
    (void)Set(45, 0);
    ASSERT_EQ(fHarness.Run("LOG EVENT(2; \"stopped\")"), 0);
    std::ifstream in(folder / "8ZRequestsLog_6.txt");
    std::string line, found;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        if (line.find("'mess'") != std::string::npos)
            found += line + "\n";
    }
    EXPECT_GT(lines, 2);   // the headers came first
    ASSERT_EQ(std::count(found.begin(), found.end(), '\n'), 1) << found;
    EXPECT_NE(found.find("\t'mess'\t"), std::string::npos) << found;
    EXPECT_NE(found.find("\tkept in columns\t0\n"), std::string::npos) << found;
    fApp->SetRequestLogger(nullptr);
    std::filesystem::remove_all(folder);
}

// 81 chooses the spell checker: Hunspell (1) from the start, the value
// kept and read back, the set answering the one before.
TEST_F(DatabaseParametersTest, TheSpellCheckerSelectorKeepsItsValue)
{
    bool unknown = true;
    EXPECT_EQ(Get(81, &unknown), 1);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(Set(81, 0), 1);
    EXPECT_EQ(Get(81), 0);
    EXPECT_EQ(Set(81, 1), 0);
    EXPECT_EQ(Get(81), 1);
}

}   // namespace ovak
