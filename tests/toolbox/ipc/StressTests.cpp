// Many tasks, preemptive and cooperative, triggering posted and waiting
// signals and posting calls to each other: nothing is lost, nothing hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "toolbox/tasks/VMessageCall.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {
namespace {

using testing_ipc::ServeUntil;
using testing_ipc::TaskTest;

// Puts load on signals and cross-task calls by letting six tasks of alternating style message each
// other at once. In each round a task triggers one posted and one waiting signal, calls a peer's
// sink and serves its own queue. All sinks add to one shared atomic total, so a lost or doubled
// delivery shows up as a wrong sum. Connections are made before the tasks start, and the tasks are
// ended before the sinks are disconnected.
class Sink : public VObject {
public:
    explicit Sink(std::atomic<int64_t>* inTotal) : fTotal(inTotal) {}
    void Receive(int inAmount) { fTotal->fetch_add(inAmount); }
    int Call(int inAmount)
    {
        fTotal->fetch_add(inAmount);
        return inAmount * 2;
    }
    std::atomic<int64_t>* fTotal;
};

class IPCStressTest : public TaskTest {};

TEST_F(IPCStressTest, TasksSignallingAndCallingEachOtherLoseNothing)
{
    constexpr int kTasks = 6;
    constexpr int kRounds = 300;
    std::atomic<int64_t> total{0};
    std::atomic<int> badResults{0};
    std::atomic<int> finished{0};
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<std::unique_ptr<VSignalT_1<int>>> posted, waiting;
    for (int i = 0; i < kTasks; ++i) {
        sinks.push_back(std::make_unique<Sink>(&total));
        posted.push_back(std::make_unique<VSignalT_1<int>>(VSignal::ESM_Posted));
        waiting.push_back(std::make_unique<VSignalT_1<int>>(VSignal::ESM_WaitForReceivers));
    }
    std::vector<VRefPtr<VTask>> tasks;
    std::atomic<bool> go{false};
    for (int i = 0; i < kTasks; ++i) {
        ETaskStyle style = i % 2 == 0 ? eTaskStylePreemptive : eTaskStyleCooperative;
        VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, style, nullptr));
        task->SetRunFunction([&, i](VTask* self) {
            // Tasks hold back until all of them have been started, so no waiting trigger or call
            // meets a peer that is not running yet.
            while (!go.load())
                (void)VTask::WaitAndExecuteMessages(5);
            for (int round = 0; round < kRounds; ++round) {
                posted[i]->Trigger(1);
                waiting[i]->Trigger(1);
                // The offset runs from 1 to 5, so a task never picks itself and reaches each peer
                // in turn. For i = 4 and round = 3 it is (4 + 1 + 3) % 6 = 2.
                int peer = (i + 1 + round % (kTasks - 1)) % kTasks;
                VMessageCallFunctor<int, Sink, int (Sink::*)(int)> call(sinks[peer].get(), &Sink::Call,
                                                                       tasks[peer].Get());
                if (call(1) != 2)
                    ++badResults;
                VTask::ExecuteMessages();
            }
            ++finished;
            // A finished task keeps serving, because slower peers may still be waiting for it or
            // have posted deliveries to it.
            while (!self->IsDying())
                (void)VTask::WaitAndExecuteMessages(20);
            return 0;
        });
        tasks.push_back(task);
    }
    // Every sink listens to every other task's signals, in its own task.
    for (int i = 0; i < kTasks; ++i)
        for (int j = 0; j < kTasks; ++j)
            if (i != j) {
                posted[i]->Connect(sinks[j].get(), tasks[j].Get(), &Sink::Receive);
                waiting[i]->Connect(sinks[j].get(), tasks[j].Get(), &Sink::Receive);
            }
    for (auto& t : tasks)
        ASSERT_TRUE(t->Run());
    go.store(true);

    // Each round adds 1 for five posted deliveries, five waited ones and one call: 6 * 300 * 11 =
    // 19800.
    const int64_t expected = int64_t(kTasks) * kRounds * ((kTasks - 1) * 2 + 1);
    // Both conditions are needed, since posted deliveries can still be queued when the last task
    // finishes its rounds.
    EXPECT_TRUE(ServeUntil([&] { return finished.load() == kTasks && total.load() == expected; }, 30000))
        << "finished " << finished.load() << " total " << total.load() << " of " << expected;
    EXPECT_EQ(badResults.load(), 0);
    // The task bodies use this function's locals by reference, so the tasks must be gone before
    // those are destroyed.
    EXPECT_TRUE(VTaskMgr::KillAllTasks(10000));
    for (int i = 0; i < kTasks; ++i)
        for (int j = 0; j < kTasks; ++j) {
            posted[i]->Disconnect(sinks[j].get());
            waiting[i]->Disconnect(sinks[j].get());
        }
}

}  // namespace
}  // namespace ovak
