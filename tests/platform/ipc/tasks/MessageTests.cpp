// Message queues: posting, sending and waiting, delays, coalescing, and
// waits that end with an error when the target ends or stops answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

using testing_ipc::FunctionMessage;
using testing_ipc::ServeUntil;
using testing_ipc::StartTask;
using testing_ipc::TaskTest;

class MessageTest : public TaskTest {
protected:
    void TearDown() override
    {
        VErrorContext::Current().Clear();
        TaskTest::TearDown();
    }
};

VRefPtr<VMessage> Make(std::function<void()> inFunction)
{
    return AdoptRef<VMessage>(new FunctionMessage(std::move(inFunction)));
}

TEST_F(MessageTest, SendRunsInTheTargetTaskAndWaits)
{
    VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
    std::atomic<VTaskID> ranIn{0};
    VRefPtr<VMessage> m = Make([&] { ranIn.store(VTask::GetCurrentID()); });
    ASSERT_TRUE(m->SendTo(worker.Get()));
    EXPECT_EQ(ranIn.load(), worker->GetID());
    EXPECT_TRUE(m->Answered());
}

TEST_F(MessageTest, SendToTheCallingTaskRunsAtOnce)
{
    int runs = 0;
    VRefPtr<VMessage> m = Make([&] { ++runs; });
    ASSERT_TRUE(m->SendTo(VTask::GetCurrent(), 1000));
    EXPECT_EQ(runs, 1);
    VRefPtr<VMessage> n = Make([&] { ++runs; });
    ASSERT_TRUE(n->SendOrPostTo(VTask::GetCurrent()->GetMessagingContext(), 0, true, true, 1000));
    EXPECT_EQ(runs, 2);
}

TEST_F(MessageTest, WaitingTaskKeepsAnsweringItsOwnMessages)
{
    // The worker's message sends one back to the waiting main task.
    VRefPtr<VTask> worker = StartTask(eTaskStyleCooperative);
    VTask* main = VTask::GetCurrent();
    std::atomic<VTaskID> innerRanIn{0};
    VRefPtr<VMessage> outer = Make([&] {
        VRefPtr<VMessage> inner = Make([&] { innerRanIn.store(VTask::GetCurrentID()); });
        EXPECT_TRUE(inner->PostToAndWaitExecutingMessages(main));
    });
    ASSERT_TRUE(outer->PostToAndWaitExecutingMessages(worker.Get()));
    EXPECT_EQ(innerRanIn.load(), main->GetID());
}

TEST_F(MessageTest, DelayedPostRunsOnlyWhenDue)
{
    std::atomic<int> runs{0};
    int64_t posted = VTaskMgr::GetMilliseconds();
    ASSERT_TRUE(Make([&] { ++runs; })->PostTo(VTask::GetCurrent(), false, 60));
    EXPECT_EQ(VTask::ExecuteMessages(), 0);
    EXPECT_TRUE(VTask::IsCurrentMain());
    ASSERT_TRUE(ServeUntil([&] { return runs == 1; }));
    EXPECT_GE(VTaskMgr::GetMilliseconds() - posted, 60);
}

class CountingMessage : public VMessage {
public:
    CountingMessage(uint64_t inSignature, std::atomic<int>* inRuns, std::atomic<int>* inWeight)
        : fSignature(inSignature), fRuns(inRuns), fWeight(inWeight)
    {
    }
    uint64_t GetCoalescingSignature() const override { return fSignature; }

protected:
    void DoExecute() override
    {
        ++*fRuns;
        fWeight->fetch_add(fMerged);
    }
    bool DoCoalesce(const VMessage&) override
    {
        ++fMerged;
        return true;
    }

private:
    uint64_t fSignature;
    std::atomic<int>* fRuns;
    std::atomic<int>* fWeight;
    int fMerged = 1;
};

TEST_F(MessageTest, IdenticalPendingMessagesCoalesceOnlyWhenAsked)
{
    std::atomic<int> runs{0}, weight{0};
    VTask* main = VTask::GetCurrent();
    auto post = [&](uint64_t inSignature, bool inCoalesce) {
        VRefPtr<VMessage> m = AdoptRef<VMessage>(new CountingMessage(inSignature, &runs, &weight));
        EXPECT_TRUE(m->PostTo(main, inCoalesce));
    };
    post(7, true);
    post(7, true);
    post(7, true);
    post(8, true);    // another signature
    post(7, false);   // not asked
    EXPECT_EQ(VTask::ExecuteMessages(), 3);
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(weight.load(), 3 + 1 + 1);
}

TEST_F(MessageTest, PostToAnEndedTaskFails)
{
    VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
    worker->Kill();
    ASSERT_TRUE(worker->WaitForDeath(5000));
    EXPECT_FALSE(Make([] {})->PostTo(worker.Get()));
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_MESSAGE_NO_TARGET);
    EXPECT_EQ(worker->GetMessagingContext()->GetTarget(), nullptr);
}

TEST_F(MessageTest, WaitEndsWithAnErrorWhenTheTargetStopsAnswering)
{
    VMessage::SetStallLimit(150);
    std::atomic<bool> stop{false};
    VRefPtr<VTask> hung = StartTask(eTaskStylePreemptive, [&](VTask*) {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));   // never serves its queue
        VTask::ExecuteMessages();
        return 0;
    });
    std::atomic<int> runs{0};
    VRefPtr<VMessage> m = Make([&] { ++runs; });
    EXPECT_FALSE(m->PostToAndWaitExecutingMessages(hung.Get()));
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_TASK_NOT_RESPONDING);
    EXPECT_FALSE(hung->IsResponding());
    EXPECT_EQ(m->GetState(), VMessage::eAborted);
    stop.store(true);
    ASSERT_TRUE(hung->WaitForDeath(5000));
    EXPECT_EQ(runs.load(), 0);   // given up: never executed afterwards
}

// A task that ends shortly after inPosted is set, leaving its queue unserved.
VRefPtr<VTask> StartLeavingTask(std::atomic<bool>& inPosted)
{
    return StartTask(eTaskStylePreemptive, [&inPosted](VTask*) {
        while (!inPosted.load())
            VTask::Sleep(1);
        VTask::Sleep(30);
        return 0;   // ends with the message still queued
    });
}

TEST_F(MessageTest, WaitEndsWithAnErrorWhenTheTargetEndsFirst)
{
    std::atomic<bool> posted{false};
    VRefPtr<VTask> leaving = StartLeavingTask(posted);
    VRefPtr<VTask> sender = StartTask(eTaskStylePreemptive, [&](VTask*) {
        VRefPtr<VMessage> m = Make([] {});
        posted.store(true);
        EXPECT_FALSE(m->SendTo(leaving.Get()));
        EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_TASK_IS_DEAD);
        return 0;
    });
    EXPECT_TRUE(sender->WaitForDeath(5000));
}

TEST_F(MessageTest, SendWithATimeOutGivesUpOnAMessageThatDidNotStart)
{
    std::atomic<bool> stop{false};
    VRefPtr<VTask> busy = StartTask(eTaskStylePreemptive, [&](VTask*) {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 0;
    });
    VRefPtr<VMessage> m = Make([] {});
    EXPECT_FALSE(m->SendTo(busy.Get(), 40));
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_MESSAGE_TIMEOUT);
    stop.store(true);
    EXPECT_TRUE(busy->WaitForDeath(5000));
}

// Messages sent by threads that are no tasks (as a server's connection
// threads are) behind one that runs longer than the stall limit: in line,
// each waits its turn and they run one at a time in the order they were
// posted; out of line, a queued message is given up as not answered.
TEST_F(MessageTest, MessagesInLineWaitBehindALongOneAndRunInTheirOrder)
{
    VMessage::SetStallLimit(100);
    for (const bool inLine : {true, false}) {
        SCOPED_TRACE(inLine ? "in line" : "not in line");
        VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
        std::atomic<int> running{0}, most{0};
        std::mutex orderLock;
        std::vector<int> order;
        auto run = [&](int inIndex, int inMs) {
            const int now = ++running;
            most.store(std::max(most.load(), now));
            std::this_thread::sleep_for(std::chrono::milliseconds(inMs));
            {
                std::lock_guard<std::mutex> lock(orderLock);
                order.push_back(inIndex);
            }
            --running;
        };
        constexpr int kSenders = 4;
        std::vector<int> answered(kSenders, -1);
        std::vector<VError> errors(kSenders, VE_OK);
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenders; ++i) {
            const uint32_t stamp = worker->GetMessageStamp();
            senders.emplace_back([&, i] {
                VRefPtr<VMessage> m = Make([&, i] { run(i, i == 0 ? 400 : 5); });
                m->SetWaitInLine(inLine);
                m->SetAnswerSpin(300);
                answered[size_t(i)] = m->SendTo(worker.Get(), 60000) ? 1 : 0;
                errors[size_t(i)] = VErrorContext::Current().GetLastErrorCode();
                VErrorContext::Current().Clear();
            });
            // Each is posted before the next starts.
            while (worker->GetMessageStamp() == stamp)
                std::this_thread::yield();
        }
        for (auto& t : senders)
            t.join();
        EXPECT_EQ(most.load(), 1);
        if (inLine) {
            EXPECT_EQ(answered, std::vector<int>(kSenders, 1));
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
        } else {
            EXPECT_EQ(answered[0], 1);
            for (int i = 1; i < kSenders; ++i) {
                EXPECT_EQ(answered[size_t(i)], 0) << i;
                EXPECT_EQ(errors[size_t(i)], VE_TASK_NOT_RESPONDING) << i;
            }
            EXPECT_EQ(order, (std::vector<int>{0}));
        }
        worker->Kill();
        ASSERT_TRUE(worker->WaitForDeath(5000));
    }
}

// A target that holds back the wakes of its answers: the answer of a
// message wakes its sender before the next message of the line runs, the
// last one at the flush (or the scope's end); a message run inside another
// one's wait wakes its sender at once.
TEST_F(MessageTest, HeldBackAnswersWakeTheirSendersBeforeTheNextMessageAndAtTheFlush)
{
    VTask* main = VTask::GetCurrent();
    VMessageQueue* queue = main->GetMessageQueue();
    std::vector<VRefPtr<VTask>> senders;
    // A task that sends inBody's message to the main task and waits; its
    // queue counts the wakes that the answer brings. It lives on until the
    // test ends: a task's end closes its queue, which is a wake too.
    std::atomic<bool> release{false};
    struct Release {
        std::atomic<bool>& fFlag;
        ~Release() { fFlag.store(true); }
    } releaseAtEnd{release};
    const auto send = [&](std::function<void()> inBody) {
        senders.push_back(StartTask(eTaskStylePreemptive, [main, inBody, &release](VTask*) {
            EXPECT_TRUE(Make(inBody)->SendTo(main, 30000));
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        }));
        return VRefPtr<VMessageQueue>(senders.back()->GetMessageQueue());
    };
    const auto waitForPending = [&](uint32_t inCount) {
        while (queue->GetStamp() - queue->GetTakenCount() < inCount)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };

    VRefPtr<VMessageQueue> first, second;
    uint32_t firstBefore = 0, secondBefore = 0, firstInSecond = 0, secondInSecond = 0;
    {
        StDeferredAnswerWakes held;
        first = send([] {});
        waitForPending(1);
        firstBefore = first->GetWakeCount();
        second = send([&] {
            firstInSecond = first->GetWakeCount();
            secondInSecond = second->GetWakeCount();
        });
        waitForPending(2);
        secondBefore = second->GetWakeCount();
        EXPECT_EQ(queue->ExecuteDue(true), 2);
        EXPECT_EQ(firstInSecond, firstBefore + 1);
        EXPECT_EQ(secondInSecond, secondBefore);
        EXPECT_EQ(second->GetWakeCount(), secondBefore);
        EXPECT_TRUE(held.IsAnyPending());
        held.Flush();
        EXPECT_EQ(second->GetWakeCount(), secondBefore + 1);
        EXPECT_FALSE(held.IsAnyPending());
    }

    VRefPtr<VMessageQueue> outer, inner;
    uint32_t outerBefore = 0, innerBefore = 0, innerAfter = 0;
    {
        StDeferredAnswerWakes held;
        outer = send([&] {
            inner = send([] {});
            waitForPending(1);
            innerBefore = inner->GetWakeCount();
            EXPECT_EQ(queue->ExecuteDue(true), 1);   // as a wait that serves its own queue does
            innerAfter = inner->GetWakeCount();
        });
        waitForPending(1);
        outerBefore = outer->GetWakeCount();
        EXPECT_EQ(queue->ExecuteDue(true), 1);
        EXPECT_EQ(innerAfter, innerBefore + 1);
        EXPECT_EQ(outer->GetWakeCount(), outerBefore);
    }
    EXPECT_EQ(outer->GetWakeCount(), outerBefore + 1);
    release.store(true);
    for (auto& s : senders)
        ASSERT_TRUE(s->WaitForDeath(10000));
}

// A message waiting in line is not left waiting when its target ends.
TEST_F(MessageTest, AMessageInLineEndsWithAnErrorWhenTheTargetEnds)
{
    std::atomic<bool> posted{false};
    VRefPtr<VTask> leaving = StartLeavingTask(posted);
    bool sent = true;
    VError error = VE_OK;
    std::thread sender([&] {
        VRefPtr<VMessage> m = Make([] {});
        m->SetWaitInLine(true);
        m->SetAnswerSpin(300);
        posted.store(true);
        sent = m->SendTo(leaving.Get(), 60000);
        error = VErrorContext::Current().GetLastErrorCode();
        VErrorContext::Current().Clear();
    });
    sender.join();
    EXPECT_FALSE(sent);
    EXPECT_EQ(error, VE_TASK_IS_DEAD);
}

}  // namespace
}  // namespace ovak
