// Process rows over the real task manager: three started tasks add three
// rows at one new version, a killed task's row goes in the next cycle at
// that cycle's version, a reader that knew neither event sees neither, a
// task that takes another request gets a fresh row with a new ID, and the
// columns show the task's name, state and processor time.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "clientserver/V8ZConnect.h"
#include "clientserver/server/V8ZServer.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "platform/core/VStream.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;

class ProcessRows : public monitortest::ModelOverTasks {
protected:
    // A task that spends 0.3 s of processor time, then waits; null when it
    // did not get there in 20 s.
    VTask* StartBusy(const char* inName)
    {
        auto spun = std::make_shared<std::atomic<bool>>(false);
        VRefPtr<VTask> task = StartTask(eTaskStylePreemptive, [spun](VTask* self) {
            timespec start{}, now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            volatile uint64_t sink = 0;
            do {
                for (int i = 0; i < 100000; ++i)
                    sink = sink + uint64_t(i);
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < 300);
            spun->store(true);
            while (!self->IsDying())
                (void)VTask::WaitAndExecuteMessages(20);
            return 0;
        });
        task->SetName(VString(inName));
        fTasks.push_back(task);
        return testing_ipc::ServeUntil([spun] { return spun->load(); }, 20000) ? task.Get() : nullptr;
    }
    VTask* Start(const char* inName)
    {
        VRefPtr<VTask> task = StartTask(eTaskStylePreemptive);
        task->SetName(VString(inName));
        fTasks.push_back(task);
        return task.Get();
    }
    int64_t Cycle()
    {
        fNow += 1000;
        fModel->UpdateValuesIfNeeded();
        return fModel->GetVersion();
    }
    VObjectsArrayController_Processes* Processes() const
    {
        return static_cast<VObjectsArrayController_Processes*>(fModel->GetProcessesArray());
    }
    std::map<int32_t, VTask*> RowsByTask() const
    {
        std::map<int32_t, VTask*> rows;
        for (VObjectController* row : Processes()->GetObjects())
            rows[row->GetID()] = static_cast<VObjectController_Process*>(row)->GetTask();
        return rows;
    }
};

TEST_F(ProcessRows, AddedAtOneVersionDeletedInTheCycleAfterTheTaskDies)
{
    const int64_t before = fModel->GetVersion();
    VTask* a = Start("a");
    VTask* b = Start("b");
    VTask* c = Start("c");
    const int64_t addedAt = Cycle();
    EXPECT_GT(addedAt, before);
    ASSERT_EQ(Processes()->GetObjectCount(), 3u);
    std::map<int32_t, int64_t> added, deleted;
    fModel->GetAddedAndDeletedObjectsWithNoIntersectionSince(before, added, deleted);
    EXPECT_EQ(added.size(), 3u);
    for (const auto& [id, version] : added)
        EXPECT_EQ(version, addedAt);
    EXPECT_NE(Processes()->GetVOCForVTask(b), nullptr);

    // No task started or ended: no scan, no new row.
    Cycle();
    EXPECT_EQ(Processes()->GetObjectCount(), 3u);

    b->Kill();
    ASSERT_TRUE(b->WaitForDeath(5000));
    const int64_t deletedAt = Cycle();
    ASSERT_EQ(Processes()->GetObjectCount(), 2u);
    EXPECT_EQ(Processes()->GetVOCForVTask(b), nullptr);
    added.clear();
    deleted.clear();
    fModel->GetAddedAndDeletedObjectsWithNoIntersectionSince(addedAt, added, deleted);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted.begin()->second, deletedAt);
    // A reader from before both events sees the two rows that stayed, and
    // neither the addition nor the deletion of the killed task's row.
    added.clear();
    deleted.clear();
    fModel->GetAddedAndDeletedObjectsWithNoIntersectionSince(before, added, deleted);
    EXPECT_EQ(added.size(), 2u);
    EXPECT_TRUE(deleted.empty());
    for (const auto& [id, task] : RowsByTask())
        EXPECT_TRUE(task == a || task == c);
}

TEST_F(ProcessRows, ATaskThatTakesAnotherRequestGetsAFreshRow)
{
    VTask* server = Start("HTTP worker");
    Cycle();
    ASSERT_EQ(Processes()->GetObjectCount(), 1u);
    const int32_t first = Processes()->GetObjects()[0]->GetID();
    Cycle();   // the row takes its stamp
    server->BumpRequestStamp();
    Cycle();   // the row sees the new stamp and goes
    Cycle();   // the next scan makes a new row for the same task
    ASSERT_EQ(Processes()->GetObjectCount(), 1u);
    VObjectController* fresh = Processes()->GetObjects()[0];
    EXPECT_NE(fresh->GetID(), first);
    EXPECT_EQ(static_cast<VObjectController_Process*>(fresh)->GetTask(), server);
    // It stays one row: later scans know the task.
    Start("other");
    Cycle();
    Cycle();
    EXPECT_EQ(Processes()->GetObjectCount(), 2u);
}

TEST_F(ProcessRows, ColumnsShowTheTask)
{
    ASSERT_NE(StartBusy("spinner"), nullptr);
    Cycle();
    ASSERT_EQ(Processes()->GetObjectCount(), 1u);
    VObjectController* row = Processes()->GetObjects()[0];
    ASSERT_EQ(row->GetValues().size(), 8u);
    const char* names[] = {"Type_L", "State_L", "Num", "Name", "CPUTime_L", "RTActivity", "SessionName", "ClientType"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(row->GetValues()[i]->GetName().ToStdString(), names[i]);
    EXPECT_EQ(row->GetValues()[0]->GetLong(), 28);   // a task of no known kind
    EXPECT_EQ(row->GetValues()[1]->GetLong(), 9);    // running
    VString name;
    row->GetValues()[3]->GetFormattedString(name);
    EXPECT_EQ(name.ToStdString(), "spinner");
    EXPECT_GE(row->GetValues()[4]->GetLong(), 1);   // 0.3 s of processor time, rounded up
    EXPECT_EQ(row->GetVariableName().ToStdString(), "_Moni_PS_Process");

    // The rows travel in the array record and come back with their columns.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(Processes()->WriteToStream(&out), VE_OK);
    auto back = AdoptRef(new VObjectsArrayController_Processes);
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
    ASSERT_EQ(back->GetObjectCount(), 1u);
    VObjectController* read = back->GetObjects()[0];
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(read->GetValues()[i]->GetLong(), row->GetValues()[i]->GetLong()) << i;
        VString a, b;
        read->GetValues()[i]->GetFormattedString(a);
        row->GetValues()[i]->GetFormattedString(b);
        EXPECT_EQ(a.ToStdString(), b.ToStdString()) << i;
    }

    struct Case {
        int32_t code;
        bool user, language, sql;
    };
    for (const Case c : {Case{8, true, false, false}, Case{2, false, true, true}, Case{10, false, true, true},
                         Case{13, false, true, false}, Case{21, true, false, false}, Case{28, false, false, false}}) {
        EXPECT_EQ(VValueController_ProcessProxy::IsUserProcessType(c.code), c.user) << c.code;
        EXPECT_EQ(VValueController_ProcessProxy::Is8ZProcessType(c.code), c.language) << c.code;
        EXPECT_EQ(VValueController_ProcessProxy::IsSQLProcessType(c.code), c.sql) << c.code;
    }
}

// The rows of SQL processes join the first one's group: with merging on the
// others are hidden and the main row shows the group's summed processor
// time under the merged name; with merging off each shows its own again.
TEST_F(ProcessRows, SQLProcessesMergeIntoOneMainRow)
{
    V8ZServer server;
    clientserver_SetApplicationServer(&server);
    std::vector<VTask*> sql;
    for (const char* name : {"sql a", "sql c"}) {
        VTask* task = Start(name);
        task->SetKind(FourCC("SQLN"));
        sql.push_back(task);
    }
    // One of them works for 0.3 s of processor time first.
    VTask* busy = StartBusy("sql b");
    ASSERT_NE(busy, nullptr);
    busy->SetKind(FourCC("SQLN"));
    sql.push_back(busy);
    Start("plain");
    Cycle();
    Cycle();
    VObjectsArrayController_Processes* processes = Processes();
    ASSERT_EQ(processes->GetObjectCount(), 4u);
    VObjectController_Process* main = processes->GetMainSQLVOC();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsSQLProcess());
    int32_t ownTimes = 0;
    for (VTask* task : sql) {
        auto* row = static_cast<VObjectController_Process*>(processes->GetVOCForVTask(task));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetMainBrother(), main) << row->GetID();
        EXPECT_EQ(row->ShouldBeAlwaysHidden(), row != main);
        if (row != main)
            ownTimes += row->GetValues()[4]->GetLong();
    }
    auto* plain = processes->GetVOCForVTask(fTasks.back().Get());
    EXPECT_EQ(plain->GetMainBrother(), nullptr);
    EXPECT_FALSE(plain->ShouldBeAlwaysHidden());
    VString name;
    main->GetValues()[3]->GetFormattedString(name);
    // The merged name, not the task's.
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_NE(name.ToStdString().rfind("sql ", 0), 0u) << name.ToStdString();
    const int32_t merged = main->GetValues()[4]->GetLong();

    processes->_DoMergeSiblings(false);
    for (VTask* task : sql)
        EXPECT_FALSE(processes->GetVOCForVTask(task)->ShouldBeAlwaysHidden());
    main->GetValues()[3]->GetFormattedString(name);
    EXPECT_EQ(name.ToStdString().rfind("sql ", 0), 0u) << name.ToStdString();
    // The merged time is the sum of the three rows' own times.
    EXPECT_EQ(merged, ownTimes + main->GetValues()[4]->GetLong());
    EXPECT_GE(merged, 1);   // the busy one's 0.3 s, rounded up

    // A main SQL row whose task goes leaves no group behind.
    VTask* mainTask = main->GetTask();
    mainTask->Kill();
    ASSERT_TRUE(mainTask->WaitForDeath(5000));
    Cycle();
    Cycle();
    EXPECT_EQ(processes->GetObjectCount(), 3u);
    EXPECT_EQ(processes->GetMainSQLVOC(), nullptr);
    for (VTask* task : sql)
        if (task != mainTask)
            EXPECT_EQ(processes->GetVOCForVTask(task)->GetMainBrother(), nullptr);
    clientserver_SetApplicationServer(nullptr);
}

// A pooled worker shows "Spare", state 4 and no processor time, and stops
// polling; reused, it samples its task again.
TEST_F(ProcessRows, ASpareProcessShowsSpareUntilReused)
{
    VTask* worker = Start("worker");
    worker->SetKind(FourCC("WKPS"));
    Cycle();
    Cycle();
    auto* row = static_cast<VObjectController_Process*>(Processes()->GetVOCForVTask(worker));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsSpareProcess());
    VString name;
    row->GetValues()[3]->GetFormattedString(name);
    EXPECT_EQ(name.ToStdString(), "Spare");
    EXPECT_EQ(row->GetValues()[1]->GetLong(), 4);
    EXPECT_EQ(row->GetValues()[4]->GetLong(), 0);
    EXPECT_EQ(row->GetValues()[4]->GetMinimumIntervalUpdate(), -1);
    EXPECT_EQ(row->GetVOCUser(), nullptr);

    worker->SetKind(FourCC("HTTP"));
    Cycle();
    Cycle();
    EXPECT_FALSE(row->IsSpareProcess());
    row->GetValues()[3]->GetFormattedString(name);
    EXPECT_EQ(name.ToStdString(), "worker");
    // Its task's own state again (7 to 10), no longer the spare state 4.
    EXPECT_GE(row->GetValues()[1]->GetLong(), 7);
    EXPECT_EQ(row->GetValues()[4]->GetMinimumIntervalUpdate(), 1000);
}

}   // namespace
}   // namespace ovak
