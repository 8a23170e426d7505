// Synchronisation: VSyncEvent, a counted gate that starts closed and is
// opened once (a cooperative waiter yields its run token instead of
// blocking; a preemptive or foreign thread blocks on the POSIX condition),
// and VMutex, a recursive mutex owned per thread. XMacSyncEvent and
// XMacMutex are their POSIX parts.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/ipc/VTask.h"

namespace ovak {

// The blocking event. Thread rule: any thread; the open flag is guarded by
// the mutex.
class XMacSyncEvent {
public:
    XMacSyncEvent();
    ~XMacSyncEvent();
    XMacSyncEvent(const XMacSyncEvent&) = delete;
    XMacSyncEvent& operator=(const XMacSyncEvent&) = delete;

    bool Lock();
    // One timed wait at most; 0 or less only reports the state.
    bool Lock(int inTimeoutMs);
    bool Unlock();
    // Read without the mutex by the cooperative waits (it only goes to true).
    bool IsOpen() const { return fOpen.load(std::memory_order_acquire); }

private:
    pthread_mutex_t fMutex;
    pthread_cond_t fCond;
    std::atomic<bool> fOpen{false};
};

// The cooperative waits, kept on the count of cooperative waiters.
class VSyncObject {
public:
    template <class E>
    bool _FiberLock(E* inEvent, int32_t* inStamp);
    template <class E>
    bool _FiberLock(E* inEvent, int32_t* inStamp, int inTimeoutMs);
    int32_t GetWaiterCount() const { return fWaiters.load(std::memory_order_acquire); }

protected:
    std::atomic<int32_t> fWaiters{0};
};

// Thread rule: any task opens or waits; held by counted references.
class VSyncEvent : public IRefCountable, public VSyncObject {
public:
    VSyncEvent() = default;
    ~VSyncEvent() override = default;

    bool Lock();
    bool Lock(int inTimeoutMs);
    bool Unlock();
    int32_t GetStamp() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(fStamp)).load(); }

private:
    bool _UsesFiberWait() const;
    XMacSyncEvent fEvent;
    alignas(int32_t) int32_t fStamp = 0;   // changed atomically; cooperative waiters watch it
};

// The recursive mutex's POSIX part. Thread rule: Unlock only by the owner.
class XMacMutex {
public:
    XMacMutex();
    ~XMacMutex();
    XMacMutex(const XMacMutex&) = delete;
    XMacMutex& operator=(const XMacMutex&) = delete;

    bool Lock();
    bool Unlock();

private:
    pthread_mutex_t fMutex;
    pthread_cond_t fCond;
    pthread_t fOwner{};
    bool fOwned = false;
    int32_t fCount = 0;
};

class VMutex : public IRefCountable, public XMacMutex {
public:
    VMutex() = default;
    ~VMutex() override = default;
};

template <class E>
bool VSyncObject::_FiberLock(E* inEvent, int32_t* inStamp)
{
    fWaiters.fetch_add(1);
    std::atomic_ref<int32_t> stamp(*inStamp);
    int32_t seen = stamp.load();
    while (!inEvent->IsOpen()) {
        VTaskMgr::CurrentFiberWaitFlag(inStamp, seen);
        seen = stamp.load();
    }
    fWaiters.fetch_sub(1);
    return true;
}

template <class E>
bool VSyncObject::_FiberLock(E* inEvent, int32_t* inStamp, int inTimeoutMs)
{
    if (inEvent->IsOpen())
        return true;
    std::atomic_ref<int32_t> stamp(*inStamp);
    int32_t seen = stamp.load();
    fWaiters.fetch_add(1);
    int64_t deadline = VTaskMgr::GetMilliseconds() + inTimeoutMs;
    int64_t left = inTimeoutMs;
    bool result = false;
    for (;;) {
        if (left <= 0)
            break;
        (void)VTaskMgr::CurrentFiberWaitFlagWithTimeout(inStamp, seen, int32_t(left));
        if (stamp.load() == seen)
            break;   // timed out
        left = deadline - VTaskMgr::GetMilliseconds();
        if (left <= 0)
            break;   // the deadline has passed, even when it opened meanwhile
        seen = stamp.load();
        if (inEvent->IsOpen()) {
            result = true;
            break;
        }
    }
    fWaiters.fetch_sub(1);
    return result;
}

}  // namespace ovak
