// Messages between tasks: VMessage (a counted unit of work executed in its
// target task), the per-task queue that holds them (VMessageQueue), the
// messaging context through which a messageable object names its task, and
// IMessageable. Sending waits keep the waiting task's own queue running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

using VTaskID = int32_t;
constexpr VTaskID NULL_TASK_ID = 0;

// The empty type that fills unused argument positions of message templates.
template <class T>
struct VoidTypeT {
    bool operator==(const VoidTypeT&) const = default;
};

class VMessage;
class IMessageable;

// Options of VMessage::SendOrPostTo.
constexpr int kMessageOption_Coalesce = 1;   // a pending message of the same signature may absorb it

// The queue of one task. Thread rule: any task posts; only the owning task
// executes; all members lock the queue's own mutex.
class VMessageQueue : public IRefCountable {
public:
    explicit VMessageQueue(VTaskID inOwner);
    ~VMessageQueue() override;

    VTaskID GetOwner() const { return fOwner; }
    // Appends a message (retained by the queue), due after the delay. With
    // coalescing, a pending message with the same non-zero signature may
    // absorb it instead. False when the queue no longer accepts messages.
    [[nodiscard]] bool Post(VMessage* inMessage, bool inCoalesce, int32_t inDelayMs);
    // Executes the messages that are due (at most one unless inAll);
    // returns how many ran. Only the owning task calls it.
    int32_t ExecuteDue(bool inAll = true);
    // Waits until a message is due, the queue is woken after inSeenWakes was
    // read, or the time-out passes (negative: no limit). The caller's run
    // token is released while it waits. True unless it timed out.
    virtual bool Wait(int32_t inTimeoutMs, uint32_t inSeenWakes);
    // For a task that serves requests one after the other: a wait first
    // watches the queue for about this long without sleeping, so that a
    // message posted within it costs no thread wake-up (0, the default:
    // the wait sleeps at once).
    void SetWaitSpin(int32_t inMicroseconds) { fSpinMicroseconds.store(inMicroseconds, std::memory_order_relaxed); }
    uint32_t GetWakeCount() const { return fWakes.load(std::memory_order_acquire); }
    virtual void Wake();
    bool IsAnyMessagePending() const;
    // Grows at every post: a waiter can tell that something arrived.
    uint32_t GetStamp() const { return fStamp.load(std::memory_order_acquire); }
    // How many messages have left the queue (taken to run, or dropped): a
    // message posted as the n-th has n - 1 - this before it.
    uint32_t GetTakenCount() const { return fTaken.load(std::memory_order_acquire); }
    // Refuses new messages and aborts the pending ones (their waiters wake).
    void Close();
    bool IsAccepting() const;
    // False when the owner neither waits on the queue nor has served it for
    // inLimitMs: it has stopped answering.
    bool IsResponsive(int32_t inLimitMs) const;
    void NoteServed();

protected:
    // Counts a wake without telling a waiter (for a queue that wakes its
    // waiter its own way).
    void _CountWake() { fWakes.fetch_add(1); }

private:
    struct Entry {
        VRefPtr<VMessage> fMessage;
        int64_t fDue;
    };
    VTaskID fOwner;
    mutable std::mutex fMutex;
    std::condition_variable fCond;
    std::deque<Entry> fEntries;
    int32_t fDelayed = 0;   // entries with a due time: only then is the clock read
    bool fAccepting = true;
    std::atomic<uint32_t> fWakes{0};
    std::atomic<uint32_t> fStamp{0};
    std::atomic<uint32_t> fTaken{0};
    std::atomic<int64_t> fLastServed;
    std::atomic<int32_t> fWaiting{0};
    std::atomic<int32_t> fSpinMicroseconds{0};
    friend class VMessage;
};

// What a messageable object hands out so that others can reach it later:
// the object (until it stops accepting messages) and its task's queue.
// Thread rule: any task; guarded by its own mutex.
class VMessagingContext : public IRefCountable {
public:
    VMessagingContext(IMessageable* inTarget, VTaskID inTask);
    ~VMessagingContext() override;

    // The messageable, or null once it no longer accepts messages (it went
    // away, or its task's queue is closed).
    IMessageable* GetTarget() const;
    VTaskID GetMessagingTask() const;
    VRefPtr<VMessageQueue> RetainQueue() const;
    void SetMessagingTask(VTaskID inTask);
    void Detach();

private:
    mutable std::mutex fMutex;
    IMessageable* fTarget;
    VTaskID fTask;
    VRefPtr<VMessageQueue> fQueue;
};

// An object that can receive messages in one task (by default the task
// that built it). Its destructor detaches the context, so deliveries that
// name it afterwards are skipped.
class IMessageable {
public:
    IMessageable();
    explicit IMessageable(VTaskID inTask);
    IMessageable(const IMessageable& inOther);
    IMessageable& operator=(const IMessageable&) { return *this; }
    virtual ~IMessageable();

    VMessagingContext* GetMessagingContext() const { return fContext; }
    VTaskID GetMessagingTask() const { return fContext->GetMessagingTask(); }
    void SetMessagingTask(VTaskID inTask) { fContext->SetMessagingTask(inTask); }
    // Stops accepting messages (as the destructor does).
    void StopMessaging() { fContext->Detach(); }

private:
    VMessagingContext* fContext;
};

// A unit of work for a task. Created with a count of 1; a queue holds a
// count while the message waits. DoExecute runs in the target task.
// Thread rule: built in one task, executed in its target; the state is
// atomic so that a waiter may read it from another task.
class VMessage : public VObject, public IRefCountable {
public:
    enum EState : int32_t { eIdle = 0, eQueued, eRunning, eDone, eAborted };

    VMessage();
    ~VMessage() override;

    // Messages with the same non-zero signature and the same class may be
    // merged while pending (when posted with coalescing).
    virtual uint64_t GetCoalescingSignature() const { return 0; }

    // Sends to a messaging context: executed at once when inExecuteIfSameTask
    // and the context's task is the calling one, otherwise posted to that
    // task's queue; with inWait, waits for the execution at most inTimeoutMs
    // (negative: no limit) while serving the caller's own queue. True when
    // the message was executed (or, without waiting, posted).
    [[nodiscard]] bool SendOrPostTo(VMessagingContext* inContext, int inOptions, bool inExecuteIfSameTask,
                                    bool inWait, int inTimeoutMs);
    // Posts, due after the delay; does not wait.
    [[nodiscard]] bool PostTo(IMessageable* inTarget, bool inCoalesce = false, int32_t inDelayMs = 0);
    // Posts and waits at most the time-out (negative: no limit) for the
    // answer, serving the caller's queue meanwhile.
    [[nodiscard]] bool SendTo(IMessageable* inTarget, int32_t inTimeoutMs = -1);
    // Posts and waits until executed, serving the caller's own queue. Has no
    // time limit while the target keeps serving its queue; ends with an
    // error when the target ends or stops answering (see SetStallLimit).
    [[nodiscard]] bool PostToAndWaitExecutingMessages(IMessageable* inTarget);

    // A sender that expects the answer within microseconds: its wait first
    // watches the message for about this long without sleeping (0, the
    // default: it sleeps at once).
    void SetAnswerSpin(int32_t inMicroseconds) { fAnswerSpinMicroseconds = inMicroseconds; }
    // For a target that serves a line of such messages one after the other
    // (the requests of one web session): while this message waits in the
    // line, its wait has no limit and never gives up on a slow target (the
    // line moves while the target serves it; the target's end aborts it),
    // and the answer watch runs only while this message runs or is next.
    void SetWaitInLine(bool inInLine) { fWaitInLine = inInLine; }

    EState GetState() const { return EState(fState.load(std::memory_order_acquire)); }
    bool Answered() const { return GetState() == eDone; }

    // Runs the message in the calling task (the queue calls it). Returns
    // false when the message was aborted meanwhile.
    bool Execute();

    // How long a waiter accepts that its target does not serve its queue
    // before it gives up on a message that has not started (ms).
    static void SetStallLimit(int32_t inMs);
    static int32_t GetStallLimit();

    // On a thread that is no task, the queue its waits for answers sleep
    // on and that the answers wake, instead of one of the thread's own;
    // null gives the thread's own back.
    static void SetThreadAnswerQueue(VMessageQueue* inQueue);

protected:
    virtual void DoExecute() {}
    // Runs on the executing thread after DoExecute, before the waiter is
    // told that the message is done (it still waits).
    virtual void DoBeforeAnswer() {}
    // Merges inNewer (same class and signature) into this pending message;
    // true when inNewer need not run.
    virtual bool DoCoalesce(const VMessage& inNewer) { return true; }

private:
    bool _Queue(VMessageQueue* inQueue, bool inCoalesce, int32_t inDelayMs);
    bool _WaitDone(VMessageQueue* inTarget, int32_t inTimeoutMs);
    bool _TryAbort();
    void _Finish(EState inState);
    // Execute for a caller that holds a count on the message.
    bool _ExecuteHeld();

    // Whether the answer is near enough to be watched without sleeping.
    bool _AnswerIsNear(const VMessageQueue* inTarget) const;
    // The first part of a wait with an answer spin: watched until the
    // answer comes or the watch's time is used up.
    void _WatchForAnswer(const VMessageQueue* inTarget) const;

    std::atomic<int32_t> fState{eIdle};
    int32_t fAnswerSpinMicroseconds = 0;
    bool fWaitInLine = false;
    uint32_t fOrdinal = 0;   // the target queue's stamp when it was posted
    std::mutex fNotifyMutex;
    VRefPtr<VMessageQueue> fNotify;   // the waiter's queue, woken at the end
    friend class VMessageQueue;
};

// On the thread that makes one, the answer of a message it executes
// wakes the message's waiter only at Flush (or at the scope's end): a
// cooperative target wakes its sender after it has given up its run token,
// so that the token's other waiters do not wait for that system call. Only
// the messages the thread's queue runs at the top are held back (one that
// runs inside another one's wait answers at once), and a queue wakes the
// waiters held back before it runs its next message, so a line of messages
// is answered one by one.
// Thread rule: one thread; scopes nest.
class StDeferredAnswerWakes {
public:
    StDeferredAnswerWakes();
    ~StDeferredAnswerWakes();
    StDeferredAnswerWakes(const StDeferredAnswerWakes&) = delete;
    StDeferredAnswerWakes& operator=(const StDeferredAnswerWakes&) = delete;

    bool IsAnyPending() const { return !fQueues.empty(); }
    void Flush();

private:
    StDeferredAnswerWakes* fOuter;
    std::vector<VRefPtr<VMessageQueue>> fQueues;
    friend class VMessage;
    friend class VMessageQueue;
};

}  // namespace ovak
