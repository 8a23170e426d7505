// Message queues, messaging contexts and the send, post and wait forms of
// VMessage. A waiting task keeps executing its own queue; a waiter gives up
// on a message that has not started when the target ends or stops serving
// its queue, and always waits for a message that has started (it may hold
// pointers into the waiter's frame).
#include "platform/ipc/VMessage.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/VSpinWait.h"
#include "platform/ipc/VTask.h"
#include "platform/ipc/detail/IPCRegistry.h"

namespace ovak {

namespace {
std::atomic<int32_t> sStallLimitMs{30000};
constexpr int32_t kWaitSliceMs = 20;
// A message waiting in line behind others naps between looks, about this
// long for each message before it (at most kInLineNapMaxMicroseconds a
// nap), for at most kInLineNapMs in all; then its waiter sleeps until the
// end of the message wakes it.
constexpr int32_t kInLineNapMicroseconds = 15;
constexpr int32_t kInLineNapMaxMicroseconds = 500;
constexpr int64_t kInLineNapMs = 5;

// The calling thread's innermost deferral of answer wakes, null while a
// message runs (its own answers wake at once) or when there is none.
thread_local StDeferredAnswerWakes* tDeferredWakes = nullptr;

// The queue a thread that is no task waits for its answers on.
thread_local VRefPtr<VMessageQueue> tAnswerQueue;

int64_t NowMs() { return VTaskMgr::GetMilliseconds(); }
// The mark of a queue's last service only backs a limit of many
// milliseconds (the stall limit): the coarse clock serves, read without a
// hardware clock access between two messages of a line.
int64_t ServedMs() { return VTaskMgr::GetCoarseMilliseconds(); }

}  // namespace

// ---------------------------------------------------------------- VMessageQueue

VMessageQueue::VMessageQueue(VTaskID inOwner) : fOwner(inOwner), fLastServed(ServedMs()) {}

VMessageQueue::~VMessageQueue() = default;

bool VMessageQueue::Post(VMessage* inMessage, bool inCoalesce, int32_t inDelayMs)
{
    if (inMessage == nullptr)
        return false;
    int64_t due = inDelayMs > 0 ? NowMs() + inDelayMs : 0;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fAccepting)
            return false;
        uint64_t signature = inCoalesce ? inMessage->GetCoalescingSignature() : 0;
        if (signature != 0) {
            for (Entry& e : fEntries) {
                VMessage* pending = e.fMessage.Get();
                if (pending != inMessage && pending->GetState() == VMessage::eQueued &&
                    pending->GetCoalescingSignature() == signature && typeid(*pending) == typeid(*inMessage) &&
                    pending->DoCoalesce(*inMessage)) {
                    inMessage->fState.store(VMessage::eDone, std::memory_order_release);
                    return true;
                }
            }
        }
        inMessage->fState.store(VMessage::eQueued, std::memory_order_release);
        fEntries.push_back(Entry{VRefPtr<VMessage>(inMessage), due});
        if (due != 0)
            ++fDelayed;
        inMessage->fOrdinal = fStamp.fetch_add(1, std::memory_order_acq_rel) + 1;
        fWakes.fetch_add(1, std::memory_order_acq_rel);
    }
    // A waiter counts itself under the mutex before it looks at the wakes:
    // when none is counted now, the one to come sees this post.
    if (fWaiting.load() > 0)
        fCond.notify_all();
    return true;
}

int32_t VMessageQueue::ExecuteDue(bool inAll)
{
    NoteServed();
    int32_t count = 0;
    // Only the messages present now: one that posts itself again waits a
    // turn. Every entry was stamped when posted and counted when it left,
    // so their difference is the number of entries (the count that left
    // is read first: it never passes the stamps read after it).
    const uint32_t taken = fTaken.load(std::memory_order_acquire);
    uint32_t budget = fStamp.load(std::memory_order_acquire) - taken;
    while (budget-- > 0) {
        VRefPtr<VMessage> message;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            if (fEntries.empty())
                break;
            auto it = fEntries.begin();
            if (fDelayed > 0) {
                // Only a queue that holds delayed messages reads the clock.
                const int64_t now = NowMs();
                it = std::find_if(fEntries.begin(), fEntries.end(), [&](const Entry& e) { return e.fDue <= now; });
                if (it == fEntries.end())
                    break;
                if (it->fDue != 0)
                    --fDelayed;
            }
            message = std::move(it->fMessage);
            if (it == fEntries.begin())
                fEntries.pop_front();
            else
                fEntries.erase(it);
            fTaken.fetch_add(1, std::memory_order_acq_rel);
        }
        if (tDeferredWakes != nullptr)
            tDeferredWakes->Flush();   // the answer before goes before this message runs
        if (message->_ExecuteHeld())
            ++count;
        NoteServed();
        if (!inAll && count > 0)
            break;
    }
    return count;
}

bool VMessageQueue::Wait(int32_t inTimeoutMs, uint32_t inSeenWakes)
{
    StReleaseRunToken released;
    // A post bumps the wake count: watching it is enough to see one come.
    if (inTimeoutMs != 0)
        (void)SpinUntil(fSpinMicroseconds.load(std::memory_order_relaxed),
                        [&] { return fWakes.load(std::memory_order_acquire) != inSeenWakes; });
    std::unique_lock<std::mutex> lock(fMutex);
    fWaiting.fetch_add(1);
    int64_t deadline = inTimeoutMs < 0 ? INT64_MAX : NowMs() + inTimeoutMs;
    bool woken = false;
    for (;;) {
        if (fWakes.load() != inSeenWakes) {
            woken = true;
            break;
        }
        if (!fEntries.empty() && fDelayed < int32_t(fEntries.size())) {
            woken = true;   // a message without delay is due at once
            break;
        }
        int64_t now = NowMs();
        int64_t nextDue = INT64_MAX;
        for (const Entry& e : fEntries)
            nextDue = std::min(nextDue, e.fDue);
        if (nextDue <= now) {
            woken = true;
            break;
        }
        if (now >= deadline)
            break;
        int64_t until = std::min(deadline, nextDue);
        if (until == INT64_MAX)
            fCond.wait(lock);
        else
            fCond.wait_for(lock, std::chrono::milliseconds(until - now));
    }
    fWaiting.fetch_sub(1);
    fLastServed.store(ServedMs());
    return woken;
}

void VMessageQueue::Wake()
{
    // The owner usually watches the wakes without sleeping (a sender waiting
    // for a short answer): then neither the mutex nor the condition is
    // touched. A waiter counts itself before it reads the wakes, and this
    // reads the count after the wake is made (both sequentially consistent),
    // so a waiter that could miss the wake is counted here and notified.
    fWakes.fetch_add(1);
    if (fWaiting.load() == 0)
        return;
    {
        // A waiter between its look at the wakes and its wait holds the mutex.
        std::lock_guard<std::mutex> lock(fMutex);
    }
    fCond.notify_all();
}

bool VMessageQueue::IsAnyMessagePending() const
{
    // Asked by a serving task between two messages: read from the counts,
    // without the queue's mutex that the senders take to post.
    const uint32_t taken = fTaken.load(std::memory_order_acquire);
    return fStamp.load(std::memory_order_acquire) != taken;
}

void VMessageQueue::Close()
{
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fAccepting = false;
        dropped.swap(fEntries);
        fDelayed = 0;
        fTaken.fetch_add(uint32_t(dropped.size()), std::memory_order_acq_rel);
        fWakes.fetch_add(1, std::memory_order_acq_rel);
    }
    fCond.notify_all();
    for (Entry& e : dropped)
        if (e.fMessage->_TryAbort())
            e.fMessage->_Finish(VMessage::eAborted);
}

bool VMessageQueue::IsAccepting() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fAccepting;
}

bool VMessageQueue::IsResponsive(int32_t inLimitMs) const
{
    if (fWaiting.load() > 0)
        return true;
    return ServedMs() - fLastServed.load() < inLimitMs;
}

void VMessageQueue::NoteServed() { fLastServed.store(ServedMs(), std::memory_order_relaxed); }

// ---------------------------------------------------------------- VMessagingContext

VMessagingContext::VMessagingContext(IMessageable* inTarget, VTaskID inTask)
    : fTarget(inTarget), fTask(inTask), fQueue(detail_ipc::RetainQueueOf(inTask))
{
}

VMessagingContext::~VMessagingContext() = default;

IMessageable* VMessagingContext::GetTarget() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (fTarget == nullptr || fQueue.IsNull() || !fQueue->IsAccepting())
        return nullptr;
    return fTarget;
}

VTaskID VMessagingContext::GetMessagingTask() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fTask;
}

VRefPtr<VMessageQueue> VMessagingContext::RetainQueue() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fTarget == nullptr ? VRefPtr<VMessageQueue>() : fQueue;
}

void VMessagingContext::SetMessagingTask(VTaskID inTask)
{
    VRefPtr<VMessageQueue> queue = detail_ipc::RetainQueueOf(inTask);
    std::lock_guard<std::mutex> lock(fMutex);
    fTask = inTask;
    fQueue = std::move(queue);
}

void VMessagingContext::Detach()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fTarget = nullptr;
}

// ---------------------------------------------------------------- IMessageable

IMessageable::IMessageable() : fContext(new VMessagingContext(this, VTask::GetCurrentID())) {}

IMessageable::IMessageable(VTaskID inTask) : fContext(new VMessagingContext(this, inTask)) {}

IMessageable::IMessageable(const IMessageable& inOther)
    : fContext(new VMessagingContext(this, inOther.GetMessagingTask()))
{
}

IMessageable::~IMessageable()
{
    fContext->Detach();
    fContext->Release();
}

// ---------------------------------------------------------------- VMessage

VMessage::VMessage() = default;

VMessage::~VMessage() = default;

void VMessage::SetStallLimit(int32_t inMs) { sStallLimitMs.store(std::max<int32_t>(inMs, 1)); }

int32_t VMessage::GetStallLimit() { return sStallLimitMs.load(); }

bool VMessage::_TryAbort()
{
    int32_t expected = eQueued;
    return fState.compare_exchange_strong(expected, eAborted, std::memory_order_acq_rel);
}

void VMessage::_Finish(EState inState)
{
    // The waiter holds its queue until it has cleared fNotify under this
    // mutex: woken under it, the queue needs no count of its own here.
    std::lock_guard<std::mutex> lock(fNotifyMutex);
    fState.store(inState, std::memory_order_release);
    if (!fNotify)
        return;
    if (tDeferredWakes != nullptr)
        tDeferredWakes->fQueues.push_back(fNotify);   // counted: it outlives its waiter's wait
    else
        fNotify->Wake();
}

bool VMessage::Execute()
{
    VRefPtr<VMessage> hold(this);   // the message may release itself in DoExecute
    return _ExecuteHeld();
}

bool VMessage::_ExecuteHeld()
{
    int32_t state = fState.load(std::memory_order_acquire);
    if (state == eQueued) {
        if (!fState.compare_exchange_strong(state, eRunning, std::memory_order_acq_rel))
            return false;   // aborted by its waiter meanwhile
    } else if (state == eIdle || state == eDone) {
        fState.store(eRunning, std::memory_order_release);   // executed at once, or again
    } else {
        return false;
    }
    // The messages this one runs inside its waits answer at once.
    StDeferredAnswerWakes* const deferred = std::exchange(tDeferredWakes, nullptr);
    try {
        DoExecute();
        DoBeforeAnswer();
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
    } catch (...) {
        vThrowError(VE_UNKNOWN_ERROR);
    }
    tDeferredWakes = deferred;
    _Finish(eDone);
    return true;
}

// ---------------------------------------------------------------- StDeferredAnswerWakes

StDeferredAnswerWakes::StDeferredAnswerWakes() : fOuter(tDeferredWakes) { tDeferredWakes = this; }

StDeferredAnswerWakes::~StDeferredAnswerWakes()
{
    Flush();
    tDeferredWakes = fOuter;
}

void StDeferredAnswerWakes::Flush()
{
    for (const VRefPtr<VMessageQueue>& queue : fQueues)
        queue->Wake();
    fQueues.clear();
}

void VMessage::SetThreadAnswerQueue(VMessageQueue* inQueue) { tAnswerQueue = VRefPtr<VMessageQueue>(inQueue); }

bool VMessage::_Queue(VMessageQueue* inQueue, bool inCoalesce, int32_t inDelayMs)
{
    if (inQueue == nullptr || !inQueue->Post(this, inCoalesce, inDelayMs)) {
        vThrowError(VE_MESSAGE_NO_TARGET);
        return false;
    }
    return true;
}

bool VMessage::_WaitDone(VMessageQueue* inTarget, int32_t inTimeoutMs)
{
    VMessageQueue* own = detail_ipc::CurrentQueue();
    if (own == inTarget)
        own = nullptr;   // cannot happen for a posted wait; defended
    // A thread that is no task (a connection thread of a server) waits on a
    // queue of its own, kept for its next sends, unless it has set one. A
    // message that finished late can only wake it once more: every wait
    // checks its own message.
    if (own == nullptr && tAnswerQueue.IsNull())
        tAnswerQueue = AdoptRef(new VMessageQueue(0));
    VRefPtr<VMessageQueue> notify = own != nullptr ? VRefPtr<VMessageQueue>(own) : tAnswerQueue;
    {
        std::lock_guard<std::mutex> lock(fNotifyMutex);
        fNotify = notify;
    }
    int64_t deadline = inTimeoutMs < 0 ? INT64_MAX : NowMs() + inTimeoutMs;
    if (fAnswerSpinMicroseconds > 0) {
        StReleaseRunToken released;
        _WatchForAnswer(inTarget);
    }
    VError failure = VE_OK;
    for (;;) {
        uint32_t seen = notify->GetWakeCount();
        int32_t state = fState.load(std::memory_order_acquire);
        if (state == eDone)
            break;
        if (state == eAborted) {
            failure = VE_TASK_IS_DEAD;
            break;
        }
        if (own != nullptr) {
            own->ExecuteDue(true);
            if (GetState() == eDone)
                break;
        }
        if (state == eQueued && !fWaitInLine) {
            // Not started yet: the wait may end without it.
            bool late = NowMs() >= deadline;
            bool stalled = !inTarget->IsResponsive(GetStallLimit());
            if ((late || stalled) && _TryAbort()) {
                failure = late ? VE_MESSAGE_TIMEOUT : VE_TASK_NOT_RESPONDING;
                break;
            }
        }
        int64_t left = deadline - NowMs();
        int32_t slice = int32_t(std::clamp<int64_t>(left, 0, kWaitSliceMs));
        if (fState.load(std::memory_order_acquire) == eRunning)
            slice = kWaitSliceMs;   // started: wait for its end whatever the limit
        (void)notify->Wait(slice, seen);
    }
    {
        std::lock_guard<std::mutex> lock(fNotifyMutex);
        fNotify = nullptr;
    }
    if (failure != VE_OK) {
        vThrowError(failure);
        return false;
    }
    return true;
}

void VMessage::_WatchForAnswer(const VMessageQueue* inTarget) const
{
    // Neither way of watching counts the waiter on its queue, so the end of
    // the message wakes nobody: on a virtual machine a wake-up is a system
    // call and an interrupt sent to another processor, paid by the target
    // between two messages of its line.
    const auto done = [this] {
        const int32_t state = fState.load(std::memory_order_acquire);
        return state == eDone || state == eAborted;
    };
    int64_t spinLeft = fAnswerSpinMicroseconds;
    const int64_t napEnd = fWaitInLine ? NowMs() + kInLineNapMs : 0;
    for (;;) {
        if (done())
            return;
        if (_AnswerIsNear(inTarget)) {
            // The answer is near: watched with a pause instruction.
            if (spinLeft <= 0)
                return;
            const auto start = std::chrono::steady_clock::now();
            (void)SpinUntil(int32_t(spinLeft), [&] { return done() || !_AnswerIsNear(inTarget); });
            spinLeft -=
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
            continue;
        }
        // Others are before it in the line: short naps leave the processor
        // to the target and to the waiters before it.
        if (NowMs() >= napEnd)
            return;
        const int32_t before = int32_t(fOrdinal - inTarget->GetTakenCount() - 1);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::clamp(before * kInLineNapMicroseconds, kInLineNapMicroseconds, kInLineNapMaxMicroseconds)));
    }
}

bool VMessage::_AnswerIsNear(const VMessageQueue* inTarget) const
{
    if (!fWaitInLine || inTarget == nullptr)
        return true;
    const int32_t state = fState.load(std::memory_order_acquire);
    if (state != eQueued)
        return true;
    // Running next, or after the one that runs now.
    const int32_t before = int32_t(fOrdinal - inTarget->GetTakenCount() - 1);
    return before <= 1;
}

bool VMessage::SendOrPostTo(VMessagingContext* inContext, int inOptions, bool inExecuteIfSameTask, bool inWait,
                            int inTimeoutMs)
{
    if (inContext == nullptr || inContext->GetTarget() == nullptr) {
        vThrowError(VE_MESSAGE_NO_TARGET);
        return false;
    }
    if (inExecuteIfSameTask && inContext->GetMessagingTask() == VTask::GetCurrentID())
        return Execute();
    VRefPtr<VMessageQueue> queue = inContext->RetainQueue();
    if (!_Queue(queue.Get(), (inOptions & kMessageOption_Coalesce) != 0, 0))
        return false;
    if (!inWait)
        return true;
    return _WaitDone(queue.Get(), inTimeoutMs);
}

bool VMessage::PostTo(IMessageable* inTarget, bool inCoalesce, int32_t inDelayMs)
{
    VRefPtr<VMessageQueue> queue;
    if (inTarget != nullptr)
        queue = inTarget->GetMessagingContext()->RetainQueue();
    return _Queue(queue.Get(), inCoalesce, inDelayMs);
}

bool VMessage::SendTo(IMessageable* inTarget, int32_t inTimeoutMs)
{
    VRefPtr<VMessageQueue> queue;
    if (inTarget != nullptr)
        queue = inTarget->GetMessagingContext()->RetainQueue();
    if (!queue.IsNull() && queue->GetOwner() == VTask::GetCurrentID())
        return Execute();   // waiting on one's own queue would never end
    if (!_Queue(queue.Get(), false, 0))
        return false;
    return _WaitDone(queue.Get(), inTimeoutMs);
}

bool VMessage::PostToAndWaitExecutingMessages(IMessageable* inTarget) { return SendTo(inTarget, -1); }

}  // namespace ovak
