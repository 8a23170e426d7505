// The bridges of the host database: made when its opening ends, handed to
// the engine and to the SQL side, answering for that database, and gone
// when it goes so that no engine thread reaches a closed database.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/EngineTestBase.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "database/services/VComponentBridgeSQL.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/network/VWorkerPool.h"

namespace ovak {
namespace {

TEST(DatabaseBridges, TheEngineGetsTheBridgesOfTheOpenDatabaseUntilItGoes)
{
    ASSERT_EQ(DB8ZGetApplicationIntf(), nullptr);
    auto structure = AdoptRef(new VFile(VFilePath(VString("/base/Project/base.8ZProject"))));
    auto database = AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, true, false));
    InstallDatabaseBridges(database.Get());

    VComponentBridgeDB8Z* engine = GetEngineCallbacksBridge();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(DB8ZGetApplicationIntf(), engine);
    EXPECT_EQ(DB8ZGetGraphicsIntf(), engine);
    ASSERT_NE(GetSQLServerBridge(), nullptr);
    EXPECT_EQ(CB8ZMethodExecutor::GetDatabase(), database.Get());

    // The SQL side answers for that database.
    VFilePath path;
    EXPECT_EQ(GetSQLServerBridge()->GetDBStructurePath(path), VE_OK);
    EXPECT_EQ(path.GetPath().ToStdString(), "/base/Project/base.8ZProject");
    GetSQLServerBridge()->EnableAllTriggers(false);
    EXPECT_FALSE(database->AreAllTriggersEnabled());

    // Nothing REST is open: no web server, so no login.
    EXPECT_FALSE(DB8ZGetApplicationIntf()->AcceptRestConnection(VString("a"), VString("b"), VUUID(),
                                                                VString("::ffff:10.0.0.1"), false, nullptr));

    // Another database leaves them alone; this one's end takes them away.
    auto other = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    UninstallDatabaseBridges(other.Get());
    EXPECT_EQ(DB8ZGetApplicationIntf(), engine);
    database = nullptr;
    EXPECT_EQ(DB8ZGetApplicationIntf(), nullptr);
    EXPECT_EQ(DB8ZGetGraphicsIntf(), nullptr);
    EXPECT_EQ(GetB8ZSQLHost(), nullptr);
    EXPECT_EQ(GetSQLServerBridge(), nullptr);
    // Queued SQL calls no longer name the closed database.
    EXPECT_EQ(CB8ZMethodExecutor::GetDatabase(), nullptr);
}

// An indicator that keeps what each of its outermost sessions began with.
class RecordingProgress : public VProgressIndicator {
public:
    struct Begun {
        int64_t fMax;
        std::string fMessage;
    };
    std::vector<Begun> fBegun;
    int fEnded = 0;

protected:
    void DoBeginSession(int inLevel) override
    {
        VProgressSessionInfo info;
        if (inLevel == 1 && GetSessionInfo(info))
            fBegun.push_back({info.fLevels[0].fMax, info.fLevels[0].fMessage.ToStdString()});
    }
    void DoEndSession(int inLevel) override
    {
        if (inLevel == 1)
            ++fEnded;
    }
};

// The application's side as a test gives it: a small worker pool of its own
// and the indicators it handed out, kept to be read afterwards.
class RecordingServices : public VB8ZApplicationServices {
public:
    VWorkerPool fPool{0, 5, 60, 2, 4, 5, false};
    std::vector<std::pair<int32_t, bool>> fAsked;
    std::vector<VRefPtr<RecordingProgress>> fMade;

    VWorkerPool* GetSharedWorkerPool() override { return &fPool; }
    VTCPSelectIOPool* GetSharedSelectIOPool() override { return nullptr; }
    VProgressIndicator* CreateProgressIndicator(int32_t inAction, bool inWithUI) override
    {
        fAsked.emplace_back(inAction, inWithUI);
        fMade.push_back(AdoptRef(new RecordingProgress));
        return RetainRefCountable(fMade.back().Get());
    }
};

// Index building reports its progress through the indicator the engine
// asks of the installed bridge, and a flush the caller does not wait for
// runs on the application's worker pool; without the application's side
// the engine still does both, with a plain indicator and in place.
TEST(DatabaseBridges, TheEngineReportsIndexBuildingAndFlushesThroughTheApplicationsServices)
{
    std::string dir;
    VRefPtr<CDB8ZBase> base;
    ASSERT_TRUE(enginetest::CreateEngineBase("bridgepools", dir, base));
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> table(
        base->CreateTable(VString("People"),
                          {enginetest::Def("Name", DB8Z_String, 40), enginetest::Def("Age", DB8Z_Long)}, err),
        false);
    ASSERT_TRUE(table);

    auto database = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    InstallDatabaseBridges(database.Get());
    RecordingServices services;
    VB8ZApplicationServices* previous = SetB8ZApplicationServices(&services);
    VComponentBridgeDB8Z* bridge = GetEngineCallbacksBridge();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->GetSharedWorkerPool(), &services.fPool);

    // One index built: one session of one step, action 0 with the user interface.
    VRefPtr<CDB8ZIndex> byName(base->CreateIndex({table->GetField(1)}, false, VString("byName"), err), false);
    ASSERT_TRUE(byName) << err;
    ASSERT_EQ(services.fMade.size(), 1u);
    EXPECT_EQ(services.fAsked[0], std::make_pair(int32_t(0), true));
    ASSERT_EQ(services.fMade[0]->fBegun.size(), 1u);
    EXPECT_EQ(services.fMade[0]->fBegun[0].fMax, 1);
    EXPECT_EQ(services.fMade[0]->fBegun[0].fMessage, "Building indexes");
    EXPECT_EQ(services.fMade[0]->fEnded, 1);
    EXPECT_EQ(services.fMade[0]->GetLevelCount(), 0);

    // Paused and resumed, both plain indexes are built again in one session.
    VRefPtr<CDB8ZIndex> byAge(base->CreateIndex({table->GetField(2)}, false, VString("byAge"), err), false);
    ASSERT_TRUE(byAge) << err;
    ASSERT_EQ(services.fMade.size(), 2u);
    ASSERT_EQ(table->PauseIndexes(), VE_OK);
    ASSERT_EQ(table->ResumeIndexes(), VE_OK);
    ASSERT_EQ(services.fMade.size(), 3u);
    ASSERT_EQ(services.fMade[2]->fBegun.size(), 1u);
    EXPECT_EQ(services.fMade[2]->fBegun[0].fMax, 2);

    // A change that builds no index asks for no indicator.
    VRefPtr<CDB8ZTable> other(base->CreateTable(VString("Other"), {enginetest::Def("Code", DB8Z_Long)}, err), false);
    ASSERT_TRUE(other);
    EXPECT_EQ(services.fMade.size(), 3u);

    // A flush waited for runs here; one not waited for goes to a worker.
    CDB8ZManager::Get()->FlushAll(true);
    EXPECT_EQ(services.fPool.GetCounts().fWorkers, 0u);
    CDB8ZManager::Get()->FlushAll(false);
    EXPECT_GE(services.fPool.GetCounts().fWorkers, 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((services.fPool.GetCounts().fBusy > 0 || services.fPool.GetCounts().fWaiting > 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(services.fPool.GetCounts().fBusy, 0u);

    // Without the application's side: no pool, a plain indicator, the same work.
    (void)SetB8ZApplicationServices(previous);
    EXPECT_EQ(bridge->GetSharedWorkerPool(), nullptr);
    EXPECT_EQ(bridge->GetSharedSelectIOPool(), nullptr);
    VRefPtr<VProgressIndicator> plain = AdoptRef(bridge->CreateProgressIndicatorWithUI());
    ASSERT_TRUE(plain);
    VRefPtr<CDB8ZIndex> byCode(base->CreateIndex({other->GetField(1)}, true, VString("byCode"), err), false);
    EXPECT_TRUE(byCode) << err;
    CDB8ZManager::Get()->FlushAll(false);
    EXPECT_EQ(services.fMade.size(), 3u);

    services.fPool.Stop();
    database = nullptr;
    byName = byAge = byCode = nullptr;
    table = other = nullptr;
    enginetest::CloseEngineBase(base, dir);
}

}  // namespace
}  // namespace ovak
