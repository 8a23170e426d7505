// The facts of the watched database and of its SQL server: the file names,
// opening time and version of a database the monitor watches, the SQL
// server's columns as the service starts and stops, and each one's value
// part in the stream, whole and cut short.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "clientserver/V8ZConnect.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Database.h"
#include "design/monitor/detail/VValueController_Web.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "sql/remote/VSQLService.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/platform/engine/base/EngineFixture.h"

namespace ovak {
namespace {

using monitortest::BytesOf;

std::string FactText(const VValueController& inValue)
{
    VString text;
    inValue.GetFormattedString(text);
    return text.ToStdString();
}

int64_t FactStamp(const VValueController& inValue)
{
    VTime time;
    inValue.GetTime(time);
    return time.GetStamp();
}

VRefPtr<VValueController> SampledFact(EValueControllerType inType, uint32_t inTime = 1)
{
    VRefPtr<VValueController> value = AdoptRef(VValueController::Factory(inType));
    EXPECT_NE(value.Get(), nullptr) << inType;
    if (value)
        (void)value->UpdateIfNeeded(inTime, 1);
    return value;
}

class WatchedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string root = (std::filesystem::temp_directory_path() / "monitor_factsXXXXXX").string();
        ASSERT_NE(::mkdtemp(root.data()), nullptr);
        fRoot = root;
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot + "/shop.8ZD").c_str()))));
        fDatabase = AdoptRef(new V8ZDatabase_application(nullptr, data.Get(), true, false));
        V8ZMonitor::Get()->Set8ZDatabaseApplication(fDatabase.Get());
        // Its opening time is the time it opened, not the time the monitor
        // began to watch it.
        EXPECT_FALSE(SampledFact(44)->_UpdateValue(1)) << "not open yet";
        fDatabase->SetOpenStatus(2);
        fBefore = VTime::Now().GetStamp();
        fDatabase->SetOpenStatus(0);
        fAfter = VTime::Now().GetStamp();
    }
    void TearDown() override
    {
        V8ZMonitor::Get()->Set8ZDatabaseApplication(nullptr);
        std::filesystem::remove_all(fRoot);
    }

    std::string fRoot;
    VRefPtr<V8ZDatabase_application> fDatabase;
    int64_t fBefore = 0;
    int64_t fAfter = 0;
};

TEST_F(WatchedDatabase, ShowsItsFilesOpeningTimeAndVersion)
{
    EXPECT_EQ(FactText(*SampledFact(42)), "shop.8ZD");
    // No structure file and no journal: the names stay "-".
    EXPECT_EQ(FactText(*SampledFact(41)), "-");
    EXPECT_EQ(FactText(*SampledFact(43)), "-");
    const int64_t opened = FactStamp(*SampledFact(44));
    EXPECT_GE(opened, fBefore);
    EXPECT_LE(opened, fAfter);
    VRefPtr<VValueController> uptime = SampledFact(45);
    EXPECT_GE(uptime->GetLong(), 0);
    EXPECT_EQ(SampledFact(49)->GetLong(), 1);
    EXPECT_EQ(SampledFact(54)->GetLong(), fDatabase->IsCompiledMode() ? 1 : 0);
    char version[16];
    std::snprintf(version, sizeof(version), "%08X", unsigned(progvers));
    EXPECT_EQ(FactText(*SampledFact(53)).rfind(version, 0), 0u);
    std::vector<double> cache;
    SampledFact(55)->GetRealList(cache);
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_LE(cache[0], cache[1]);

    // Opened once: a later status change keeps the time.
    fDatabase->SetOpenStatus(2);
    fDatabase->SetOpenStatus(0);
    EXPECT_EQ(FactStamp(*SampledFact(44)), opened);

    // Without a watched database the times are not set.
    V8ZMonitor::Get()->Set8ZDatabaseApplication(nullptr);
    VRefPtr<VValueController> none = AdoptRef(VValueController::Factory(44));
    EXPECT_FALSE(none->_UpdateValue(1));
    EXPECT_EQ(SampledFact(45)->GetLong(), 0);
}

TEST_F(WatchedDatabase, TheJournalColumnNamesTheEnginesJournalAndFollowsANewOne)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base =
        test::Adopt(CDB8ZManager::Get()->CreateBase(VString((fRoot + "/shop.8ZB").c_str()), nullptr, err));
    ASSERT_TRUE(base) << err;
    ASSERT_EQ(base->CreateDataFile(VString((fRoot + "/shop.8ZD").c_str())), VE_OK);
    fDatabase->_SetDB8ZBase(base.Get());
    VRefPtr<VValueController> journal = AdoptRef(VValueController::Factory(43));
    EXPECT_FALSE(journal->_UpdateValue(1)) << "no journal yet";
    EXPECT_EQ(FactText(*journal), "-");
    ASSERT_EQ(base->OpenJournal(VString((fRoot + "/shop.journal").c_str())), VE_OK);
    EXPECT_TRUE(journal->_UpdateValue(2));
    EXPECT_EQ(FactText(*journal), "shop.journal");
    EXPECT_FALSE(journal->_UpdateValue(3)) << "the same journal is no change";
    base->CloseJournal();
    ASSERT_EQ(base->OpenJournal(VString((fRoot + "/shop-2.journal").c_str())), VE_OK);
    EXPECT_TRUE(journal->_UpdateValue(4));
    EXPECT_EQ(FactText(*journal), "shop-2.journal");
    base->CloseJournal();
    fDatabase->_SetDB8ZBase(nullptr);
    base->Close();
}

class SQLServerFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This thread is the main task, whose messages bring the service's
        // signals to the values it makes.
        fOwnTasks = VTaskMgr::Init();
        fModel = new V8ZServerDataController;
        fModel->SetClock([this] { return fNow; });
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        V8ZMonitor::Get()->AdoptDataController(fModel);
        fModel->UpdateValuesIfNeeded();
    }
    void TearDown() override
    {
        sqlremote::GetSQLService().Stop();
        V8ZMonitor::Get()->AdoptDataController(nullptr);
        (void)VTask::ExecuteMessages();
        if (fOwnTasks)
            EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
    // The service's signals reach the values through this task's messages,
    // then the model samples.
    void Cycle()
    {
        (void)VTask::ExecuteMessages();
        fNow += 1500;
        fModel->UpdateValuesIfNeeded();
    }
    VValueController* Fact(int32_t inType) const
    {
        VRefPtr<VValueController> value = AdoptRef(fModel->RetainValueControllerWithType(inType));
        return value.Get();   // the model keeps it
    }

    uint32_t fNow = 1000;
    V8ZServerDataController* fModel = nullptr;   // the monitor's
    bool fOwnTasks = false;
};

TEST_F(SQLServerFacts, FollowTheServiceAsItStartsAndStops)
{
    sqlremote::VSQLService& service = sqlremote::GetSQLService();
    ASSERT_FALSE(service.IsRunning());
    EXPECT_EQ(Fact(56)->GetLong(), 0);
    EXPECT_EQ(Fact(58)->GetLong(), 0);
    EXPECT_EQ(FactStamp(*Fact(57)), 0);
    EXPECT_EQ(Fact(59)->GetLong(), 0);
    EXPECT_EQ(Fact(58)->GetMinimumIntervalUpdate(), -1);
    // The state does not poll: the service's signals bring its changes.
    EXPECT_EQ(Fact(56)->GetMinimumIntervalUpdate(), -1);

    sqlremote::VSQLServiceSettings settings;
    settings.fAddress = VString("127.0.0.1");
    settings.fPort = 0;
    const int64_t before = VTime::Now().GetStamp();
    ASSERT_EQ(service.Start(settings), VE_OK);
    // Until the start signal is taken from this task's messages, a cycle
    // sees nothing of it.
    fNow += 1500;
    fModel->UpdateValuesIfNeeded();
    EXPECT_EQ(Fact(56)->GetLong(), 0);
    // Taken, every column of the SQL server reads again in the next cycle.
    const int64_t version = fModel->GetVersion();
    Cycle();
    EXPECT_EQ(Fact(56)->GetLong(), 1);
    EXPECT_EQ(fModel->GetVersionOfChange(Fact(56)->GetID()), version + 1);
    EXPECT_GE(FactStamp(*Fact(57)), before);
    EXPECT_GE(Fact(58)->GetLong(), 0);
    EXPECT_EQ(Fact(58)->GetMinimumIntervalUpdate(), 1000);
    EXPECT_EQ(Fact(59)->GetMinimumIntervalUpdate(), 1000);
    EXPECT_EQ(Fact(63)->GetLong(), service.GetPort());
    EXPECT_EQ(Fact(59)->GetLong(), 0);

    service.Stop();
    Cycle();
    EXPECT_EQ(Fact(56)->GetLong(), 0);
    // A stopped server shows no start time, uptime or connections, and
    // those columns poll no more.
    EXPECT_EQ(FactStamp(*Fact(57)), 0);
    EXPECT_EQ(Fact(58)->GetLong(), 0);
    EXPECT_EQ(Fact(59)->GetLong(), 0);
    EXPECT_EQ(Fact(58)->GetMinimumIntervalUpdate(), -1);
    EXPECT_EQ(Fact(59)->GetMinimumIntervalUpdate(), -1);
}

TEST(WebServerFacts, AStoppedServerShowsNothingRunning)
{
    // No database is watched: the server is stopped.
    for (EValueControllerType type : {72, 73}) {
        VRefPtr<VValueController> value = SampledFact(type);
        EXPECT_EQ(FactText(*value), "-") << type;
        EXPECT_EQ(value->GetMinimumIntervalUpdate(), -1) << type;
    }
    for (EValueControllerType type : {66, 76})
        EXPECT_EQ(FactStamp(*SampledFact(type)), 0) << type;
    EXPECT_EQ(SampledFact(65)->GetLong(), 0);
    EXPECT_EQ(SampledFact(67)->GetLong(), 0);
    // The settings' columns keep their first values without a web server.
    EXPECT_EQ(FactText(*SampledFact(74)), "-");

    struct Format {
        int32_t code;
        const char* text;
    };
    for (const Format f :
         {Format{0, "-"}, Format{1, ".CLF"}, Format{2, ".DLF"}, Format{3, ".ELF"}, Format{4, ".WLF"}, Format{5, "-"}})
        EXPECT_EQ(VValueController_WebServerProxy::LogFormatText(f.code).ToStdString(), f.text) << f.code;
}

TEST(DatabaseFactsStream, EveryValuePartRoundTripsAndRefusesShortInput)
{
    for (EValueControllerType type :
         {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64}) {
        SCOPED_TRACE(type);
        VRefPtr<VValueController> value = SampledFact(type);
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(value->WriteToStream(&out), VE_OK);
        const std::vector<uint8_t> bytes = BytesOf(out);

        VRefPtr<VValueController> back = AdoptRef(VValueController::Factory(type));
        VConstPtrStream in(bytes.data(), bytes.size());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(FactText(*back), FactText(*value));
        EXPECT_EQ(back->GetLong(), value->GetLong());
        EXPECT_EQ(FactStamp(*back), FactStamp(*value));
        std::vector<double> a, b;
        value->GetRealList(a);
        back->GetRealList(b);
        EXPECT_EQ(a, b);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            VRefPtr<VValueController> partial = AdoptRef(VValueController::Factory(type));
            VConstPtrStream shortIn(bytes.data(), cut);
            ASSERT_EQ(shortIn.OpenReading(), VE_OK);
            EXPECT_NE(partial->ReadFromStream(&shortIn), VE_OK) << "cut at " << cut;
        }
    }

    // Address lists whose count the bytes cannot hold, or below zero.
    struct Case {
        EValueControllerType type;
        bool sqlFlag;
        int32_t count;
    };
    for (const Case c : {Case{46, false, 1 << 28}, Case{46, false, -1}, Case{62, true, 1 << 28}, Case{62, true, -2},
                         Case{78, true, 1 << 28}, Case{78, true, -3}}) {
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        if (c.sqlFlag)
            out.PutByte(1);
        out.PutLong(c.count);
        VRefPtr<VValueController> addresses = AdoptRef(VValueController::Factory(c.type));
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        EXPECT_NE(addresses->ReadValueFromStream(&in), VE_OK) << c.type << " " << c.count;
    }
}

}   // namespace
}   // namespace ovak
