// Typed signals: what each delivery mode returns, in which task receivers
// run, argument copies, and deliveries to disconnected or gone receivers.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {
namespace {

using testing_ipc::ServeUntil;
using testing_ipc::StartTask;
using testing_ipc::TaskTest;

// Tests how signals deliver to receivers connected with a task. Trigger returns the number of
// deliveries it made or queued, and the signal's mode decides whether it waits for them. Receivers
// note their calls, arguments and executing task in atomics or under a mutex, because the test
// thread reads what other tasks write. For posted deliveries a test must serve its own queue, with
// ExecuteMessages or ServeUntil, before it can expect results. Receivers are local objects, so the
// tests disconnect them before they go out of scope.
class Counted : public IRefCountable {
public:
    explicit Counted(std::atomic<int>* inAlive) : fAlive(inAlive) { ++*fAlive; }
    ~Counted() override { --*fAlive; }
    std::atomic<int>* fAlive;
};

// Records in which task it ran and what it was given.
class Receiver : public VObject {
public:
    void OnZero()
    {
        ++fCalls;
        fTask.store(VTask::GetCurrentID());
    }
    void OnString(VString inText)
    {
        // The vector is not atomic, so appending needs the lock. fCalls is raised last: a test
        // that has seen it reach 1 can then read the text and the task without taking the lock.
        std::lock_guard<std::mutex> lock(fMutex);
        fTexts.push_back(inText.ToStdString());
        fTask.store(VTask::GetCurrentID());
        ++fCalls;
    }
    void OnRef(VRefPtr<Counted> inObject)
    {
        // The null check comes first because fAlive is read through the reference. A count of
        // exactly 1 shows that the object is alive and that the reference was copied, not the
        // object.
        fSawAlive.store(inObject && *inObject->fAlive == 1);
        ++fCalls;
    }
    void OnThree(int inA, VString inB, bool* outSeen)
    {
        fSum.fetch_add(inA);
        if (outSeen != nullptr)
            *outSeen = true;
        ++fCalls;
    }
    virtual void OnVirtual() { fBase.store(true); }
    void DisconnectSelf()
    {
        ++fCalls;
        // Removes the connection through which this very call was delivered, so the signal has to
        // cope with its list changing during a trigger. fSignal must be set beforehand, as it is
        // not checked.
        fSignal->Disconnect(this);
    }

    std::atomic<int> fCalls{0};
    std::atomic<VTaskID> fTask{0};
    std::atomic<int> fSum{0};
    std::atomic<bool> fSawAlive{false};
    std::atomic<bool> fBase{false};
    std::mutex fMutex;
    std::vector<std::string> fTexts;
    VSignal* fSignal = nullptr;
};

class DerivedReceiver : public Receiver {
public:
    void OnVirtual() override { fDerived.store(true); }
    std::atomic<bool> fDerived{false};
};

class SignalTest : public TaskTest {};

TEST_F(SignalTest, EmptyAndDisabledSignalsDeliverNothing)
{
    VSignalT_0 empty(VSignal::ESM_Posted);
    EXPECT_EQ(empty.Trigger(), 0);

    Receiver r;
    VSignalT_0 disabled(VSignal::ESM_WaitForReceivers);
    disabled.Connect(&r, VTask::GetCurrent(), &Receiver::OnZero);
    disabled.SetEnabled(false);
    // The receiver is connected, so the 0 comes from the disabled state alone and not from an
    // empty list.
    EXPECT_EQ(disabled.Trigger(), 0);
    EXPECT_EQ(r.fCalls.load(), 0);
    disabled.Disconnect(&r);
}

TEST_F(SignalTest, PostedModeReturnsAtOnceAndEachReceiverRunsInItsTaskWithItsCopy)
{
    // Both task styles are used. The cooperative task can run only when the main task gives way,
    // which it does while ServeUntil waits.
    VRefPtr<VTask> tasks[3] = {StartTask(eTaskStylePreemptive), StartTask(eTaskStylePreemptive),
                               StartTask(eTaskStyleCooperative)};
    Receiver receivers[3];
    VSignalT_1<VString> signal(VSignal::ESM_Posted);
    for (int i = 0; i < 3; ++i)
        signal.Connect(&receivers[i], tasks[i].Get(), &Receiver::OnString);

    VString text("before");
    // The result counts queued deliveries; none of the three needs to have run yet.
    EXPECT_EQ(signal.Trigger(text), 3);
    text = "after";   // receivers must see the value at trigger time
    ASSERT_TRUE(ServeUntil([&] {
        return receivers[0].fCalls == 1 && receivers[1].fCalls == 1 && receivers[2].fCalls == 1;
    }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(receivers[i].fTask.load(), tasks[i]->GetID());
        EXPECT_EQ(receivers[i].fTexts, std::vector<std::string>{"before"});
        signal.Disconnect(&receivers[i]);
    }
}

TEST_F(SignalTest, PostedModeQueuesEvenForTheTriggeringTask)
{
    Receiver r;
    VSignalT_0 signal(VSignal::ESM_Posted);
    signal.Connect(&r, VTask::GetCurrent(), &Receiver::OnZero);
    EXPECT_EQ(signal.Trigger(), 1);
    EXPECT_EQ(r.fCalls.load(), 0);
    // Trigger put the delivery in this task's own queue, so nothing happens until the task serves
    // it. The return value is the number of messages executed, here the single delivery.
    EXPECT_EQ(VTask::ExecuteMessages(), 1);
    EXPECT_EQ(r.fCalls.load(), 1);
    EXPECT_EQ(r.fTask.load(), VTask::GetCurrentID());
    signal.Disconnect(&r);
}

TEST_F(SignalTest, WaitModeRunsLocalReceiverNestedAndWaitsForTheOther)
{
    VRefPtr<VTask> other = StartTask(eTaskStylePreemptive);
    Receiver local, remote;
    VSignalT_3<int, VString, bool*> signal(VSignal::ESM_WaitForReceivers);
    signal.Connect(&local, VTask::GetCurrent(), &Receiver::OnThree);
    signal.Connect(&remote, other.Get(), &Receiver::OnThree);
    bool seen = false;
    EXPECT_EQ(signal.Trigger(5, VString("x"), &seen), 2);
    // Both have run when the trigger returns: the out-pointer is filled.
    EXPECT_EQ(local.fCalls.load(), 1);
    EXPECT_EQ(remote.fCalls.load(), 1);
    // Each receiver adds its argument once, so two deliveries of 5 give 10.
    EXPECT_EQ(local.fSum.load() + remote.fSum.load(), 10);
    EXPECT_TRUE(seen);
    EXPECT_EQ(signal.Trigger(1, VString("y"), nullptr), 2);   // a null out-pointer is allowed
    signal.Disconnect(&local);
    signal.Disconnect(&remote);
}

TEST_F(SignalTest, ImmediateModeRunsLocalReceiverAtOnceAndPostsToOthers)
{
    std::atomic<bool> release{false};
    // This body ignores its queue until release is set. That makes the later check for 0 remote
    // calls certain and not a matter of timing. Afterwards it serves messages until killed, so the
    // queued delivery can still arrive.
    VRefPtr<VTask> busy = StartTask(eTaskStylePreemptive, [&](VTask* self) {
        while (!release.load())
            VTask::Sleep(1);
        while (!self->IsDying())
            (void)VTask::WaitAndExecuteMessages(20);
        return 0;
    });
    Receiver local, remote;
    VSignalT_0 signal(VSignal::ESM_ImmediateInSameTask);
    signal.Connect(&local, VTask::GetCurrent(), &Receiver::OnZero);
    signal.Connect(&remote, busy.Get(), &Receiver::OnZero);
    // The count of 2 includes the delivery that was only posted to the busy task.
    EXPECT_EQ(signal.Trigger(), 2);
    EXPECT_EQ(local.fCalls.load(), 1);
    EXPECT_EQ(remote.fCalls.load(), 0);   // its task is busy: the trigger did not wait
    release.store(true);
    ASSERT_TRUE(ServeUntil([&] { return remote.fCalls == 1; }));
    EXPECT_EQ(remote.fTask.load(), busy->GetID());
    signal.Disconnect(&local);
    signal.Disconnect(&remote);
}

TEST_F(SignalTest, ReceiverDisconnectedWhileQueuedIsNotCalled)
{
    Receiver r;
    VSignalT_1<VString> signal(VSignal::ESM_Posted);
    signal.Connect(&r, VTask::GetCurrent(), &Receiver::OnString);
    EXPECT_EQ(signal.Trigger(VString("queued")), 1);
    // Disconnecting removes the delegate but leaves the queued message in place. The message must
    // find out when it runs that its receiver is no longer connected, which is why one message is
    // still executed below.
    signal.Disconnect(&r);
    EXPECT_EQ(signal.GetDelegateCount(), 0);
    EXPECT_EQ(VTask::ExecuteMessages(), 1);   // the delivery runs, and calls nothing
    EXPECT_EQ(r.fCalls.load(), 0);
}

TEST_F(SignalTest, SelfDisconnectDoesNotStopOtherDeliveriesOfTheSameTrigger)
{
    Receiver first, second;
    VSignalT_0 signal(VSignal::ESM_WaitForReceivers);
    first.fSignal = &signal;
    signal.Connect(&first, VTask::GetCurrent(), &Receiver::DisconnectSelf);
    signal.Connect(&second, VTask::GetCurrent(), &Receiver::OnZero);
    // The first receiver removes itself during this trigger, yet the second is still called and
    // both are counted. The next trigger finds only the second and returns 1.
    EXPECT_EQ(signal.Trigger(), 2);
    EXPECT_EQ(first.fCalls.load(), 1);
    EXPECT_EQ(second.fCalls.load(), 1);
    EXPECT_EQ(signal.Trigger(), 1);
    EXPECT_EQ(first.fCalls.load(), 1);
    signal.Disconnect(&second);
}

TEST_F(SignalTest, RefArgumentLivesUntilQueuedDeliveryRuns)
{
    std::atomic<int> alive{0};
    Receiver r;
    VSignalT_1<VRefPtr<Counted>> signal(VSignal::ESM_Posted);
    signal.Connect(&r, VTask::GetCurrent(), &Receiver::OnRef);
    {
        // The inner scope drops the test's own reference before the queue is served. From then on
        // only the copy inside the message keeps the object alive, and running the message
        // releases it, which takes the count from 1 to 0.
        VRefPtr<Counted> object = AdoptRef(new Counted(&alive));
        EXPECT_EQ(signal.Trigger(object), 1);
    }
    EXPECT_EQ(alive.load(), 1);   // held by the queued message
    EXPECT_EQ(VTask::ExecuteMessages(), 1);
    EXPECT_TRUE(r.fSawAlive.load());
    EXPECT_EQ(alive.load(), 0);
    signal.Disconnect(&r);
}

TEST_F(SignalTest, ReceiverWhoseTaskEndedOrThatIsGoneIsSkippedAndNotCounted)
{
    VRefPtr<VTask> ended = StartTask(eTaskStylePreemptive);
    Receiver r1, r2;
    VSignalT_0 signal(VSignal::ESM_WaitForReceivers);
    signal.Connect(&r1, ended.Get(), &Receiver::OnZero);
    {
        // A messageable object that goes away before the trigger.
        IMessageable gone;
        // The signal outlives this messaging target, so at trigger time it has to recognise that
        // the target is gone and must not use the stored pointer.
        signal.Connect(&r2, &gone, &Receiver::OnZero);
    }
    ended->Kill();
    // Kill only asks the task to end. Without this wait the trigger might still reach a living
    // task and count it.
    ASSERT_TRUE(ended->WaitForDeath(5000));
    EXPECT_EQ(signal.Trigger(), 0);
    EXPECT_EQ(r1.fCalls.load() + r2.fCalls.load(), 0);
    signal.Disconnect(&r1);
    signal.Disconnect(&r2);
}

TEST_F(SignalTest, VirtualMemberConnectedThroughBaseCallsTheOverride)
{
    DerivedReceiver r;
    VSignalT_0 signal(VSignal::ESM_WaitForReceivers);
    // A pointer to a virtual member selects the function by the object's real type, so naming the
    // base class here still reaches the override.
    signal.Connect(&r, VTask::GetCurrent(), &Receiver::OnVirtual);
    EXPECT_EQ(signal.Trigger(), 1);
    EXPECT_TRUE(r.fDerived.load());
    EXPECT_FALSE(r.fBase.load());
    signal.Disconnect(&r);
}

// A receiver that is itself messageable: its own task is used.
class MessageableReceiver : public VObject, public IMessageable {
public:
    void OnZero() { fTask.store(VTask::GetCurrentID()); }
    std::atomic<VTaskID> fTask{0};
};

TEST_F(SignalTest, MessageableReceiverRunsInItsOwnTask)
{
    VRefPtr<VTask> worker = StartTask(eTaskStylePreemptive);
    MessageableReceiver r;
    // No task is passed to Connect below; the receiver's own messaging task, set here, decides
    // where OnZero runs.
    r.SetMessagingTask(worker->GetID());
    VSignalT_0 signal(VSignal::ESM_WaitForReceivers);
    signal.Connect(&r, &MessageableReceiver::OnZero);
    EXPECT_EQ(signal.Trigger(), 1);
    EXPECT_EQ(r.fTask.load(), worker->GetID());
    signal.Disconnect(&r);
}

// Two tasks whose receivers trigger a waiting signal towards each other.
class PingPong : public VObject {
public:
    // Each level triggers the peer from inside its own delivery and waits there, so the calls nest
    // across both tasks until the depth reaches 0. A task that is waiting must therefore accept
    // further deliveries. fPeerSignal is used unchecked for any depth above 0.
    void Ping(int inDepth)
    {
        ++fCount;
        if (inDepth > 0)
            (void)fPeerSignal->Trigger(inDepth - 1);
    }
    std::atomic<int> fCount{0};
    VSignalT_1<int>* fPeerSignal = nullptr;
};

TEST_F(SignalTest, WaitModeBetweenTwoTasksThatTriggerEachOtherDoesNotDeadlock)
{
    VRefPtr<VTask> a = StartTask(eTaskStylePreemptive);
    VRefPtr<VTask> b = StartTask(eTaskStyleCooperative);
    PingPong pa, pb;
    VSignalT_1<int> toA(VSignal::ESM_WaitForReceivers), toB(VSignal::ESM_WaitForReceivers);
    toA.Connect(&pa, a.Get(), &PingPong::Ping);
    toB.Connect(&pb, b.Get(), &PingPong::Ping);
    pa.fPeerSignal = &toB;
    pb.fPeerSignal = &toA;
    // The depth falls by one with each hop: pa receives 6, 4, 2 and 0, which is four calls, and pb
    // receives 5, 3 and 1, which is three.
    EXPECT_EQ(toA.Trigger(6), 1);
    EXPECT_EQ(pa.fCount.load(), 4);
    EXPECT_EQ(pb.fCount.load(), 3);
    toA.Disconnect(&pa);
    toB.Disconnect(&pb);
}

}  // namespace
}  // namespace ovak
