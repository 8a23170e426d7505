// The monitor singleton and the identifiers of the data model: the singleton
// exists from the first Get to Destroy; identifiers count up on the machine
// that runs the database and down on a remote client, continuing from the
// negated last one when the database turns remote.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "design/monitor/V8ZMonitor.h"
#include "platform/ipc/VTask.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VObject.h"

namespace ovak {
namespace {

// Checks the identifier counter of V8ZMonitor, its singleton and the data model it holds. The
// counter is static, so it is reset before and after each test; teardown first clears the host
// database, then resets the counter and destroys the singleton, so that nothing carries over. The
// identifier tests call GetNewID without a database, with a local one turned remote, and from
// several threads at once. The last test takes a model through StartDataModel, Idle and
// StopDataModel, in that order.
class MonitorIDs : public ::testing::Test {
protected:
    void SetUp() override { V8ZMonitor::ResetIDsForTest(); }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        V8ZMonitor::ResetIDsForTest();
        V8ZMonitor::Destroy();
    }
};

TEST_F(MonitorIDs, TheSingletonLivesFromGetToDestroy)
{
    // Destroy comes first so that the test begins without an instance, whatever ran before it in
    // the same process.
    V8ZMonitor::Destroy();
    EXPECT_FALSE(V8ZMonitor::Exists(false));
    V8ZMonitor* monitor = V8ZMonitor::Get();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(V8ZMonitor::Get(), monitor);
    EXPECT_TRUE(V8ZMonitor::Exists(false));
    struct Case {
        int32_t state;
        bool running;
    };
    // With true, Exists asks for a running monitor: the instance is there in all four states, but
    // only Running answers yes.
    for (const Case c : {Case{V8ZMonitor::kState_Stopped, false}, Case{V8ZMonitor::kState_Running, true},
                         Case{V8ZMonitor::kState_Paused, false}, Case{V8ZMonitor::kState_Closing, false}}) {
        monitor->SetState(c.state);
        EXPECT_EQ(V8ZMonitor::Exists(true), c.running) << c.state;
    }
    EXPECT_FALSE(monitor->IsInited());
    EXPECT_EQ(monitor->GetDataController(), nullptr);
    V8ZMonitor::Destroy();
    EXPECT_FALSE(V8ZMonitor::Exists(false));
}

TEST_F(MonitorIDs, WithoutADatabaseEachCallAddsOne)
{
    EXPECT_EQ(V8ZMonitor::GetNewID(), 1);
    EXPECT_EQ(V8ZMonitor::GetNewID(), 2);
    EXPECT_EQ(V8ZMonitor::GetNewID(), 3);
}

TEST_F(MonitorIDs, ARemoteClientCountsDownAndALocalTurnedRemoteNegates)
{
    auto database = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    SetHostDatabase(database.Get());
    // Five local calls leave the counter at 5, so the first remote call negates it and steps down:
    // -5, then -6.
    for (int32_t expected = 1; expected <= 5; ++expected)
        EXPECT_EQ(V8ZMonitor::GetNewID(), expected);
    database->SetRemote(true);
    EXPECT_EQ(V8ZMonitor::GetNewID(), -6);
    EXPECT_EQ(V8ZMonitor::GetNewID(), -7);
    database->SetRemote(false);   // the context stays remote
    EXPECT_EQ(V8ZMonitor::GetNewID(), -8);

    // After a reset there is nothing to negate, so a remote context begins at -1.
    V8ZMonitor::ResetIDsForTest();
    database->SetRemote(true);
    EXPECT_EQ(V8ZMonitor::GetNewID(), -1);
    EXPECT_EQ(V8ZMonitor::GetNewID(), -2);
}

TEST_F(MonitorIDs, TasksCreatingAtOnceNeverShareAnIdentifier)
{
    constexpr int kThreads = 4, kEach = 5000;
    std::vector<std::vector<int32_t>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            // Each thread appends only to its own inner vector, and the outer one is sized
            // beforehand, so GetNewID is the only thing the threads contend for.
            for (int i = 0; i < kEach; ++i)
                made[size_t(t)].push_back(V8ZMonitor::GetNewID());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<int32_t> all;
    for (const auto& ids : made)
        all.insert(ids.begin(), ids.end());
    // A shared identifier would shrink the set below 4 * 5000 = 20000. With 1 as the smallest and
    // 20000 as the largest, the size also proves that none was skipped.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

TEST_F(MonitorIDs, TheOpenDatabaseOwnsItsDataModel)
{
    // Remembers whether this call started the task manager, so that the end of the test shuts down
    // only what it started itself.
    const bool ownTasks = VTaskMgr::Init();   // this thread runs the monitor
    auto database = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    SetHostDatabase(database.Get());
    V8ZMonitor::StartDataModel(database.Get());
    V8ZMonitor* monitor = V8ZMonitor::Get();
    EXPECT_EQ(monitor->Get8ZDatabaseApplication(), database.Get());
    EXPECT_EQ(monitor->GetState(), V8ZMonitor::kState_Running);
    V8ZServerDataController* model = monitor->GetDataController();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->IsInited());
    EXPECT_FALSE(model->GetValues().empty());
    EXPECT_NE(model->GetConsoleArray(), nullptr);
    // The first idle step of the task that runs the monitor takes it over
    // with the model built at the opening.
    EXPECT_FALSE(monitor->IsInited());
    V8ZMonitor::Idle();
    EXPECT_TRUE(monitor->IsInited());
    EXPECT_EQ(monitor->GetDataController(), model);
    EXPECT_TRUE(monitor->_CurrentTaskIsIdleTask());
    V8ZMonitor::StopDataModel();
    EXPECT_FALSE(monitor->IsInited());
    EXPECT_EQ(monitor->GetDataController(), nullptr);
    EXPECT_EQ(monitor->Get8ZDatabaseApplication(), nullptr);
    if (ownTasks)
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
}

}   // namespace
}   // namespace ovak
