// The POSIX parts of the synchronisation event and of the recursive mutex,
// and the choice between a cooperative and a blocking wait.
#include "toolbox/tasks/VSyncEvent.h"

#include <sched.h>

#include <cerrno>
#include <ctime>

namespace ovak {

XMacSyncEvent::XMacSyncEvent()
{
    pthread_mutex_init(&fMutex, nullptr);
    pthread_cond_init(&fCond, nullptr);
}

XMacSyncEvent::~XMacSyncEvent()
{
    while (pthread_cond_destroy(&fCond) == EBUSY) {
        pthread_cond_broadcast(&fCond);
        sched_yield();
    }
    pthread_mutex_destroy(&fMutex);
}

bool XMacSyncEvent::Lock()
{
    StReleaseRunToken released;
    pthread_mutex_lock(&fMutex);
    while (!fOpen.load())
        pthread_cond_wait(&fCond, &fMutex);
    pthread_mutex_unlock(&fMutex);
    return true;
}

bool XMacSyncEvent::Lock(int inTimeoutMs)
{
    if (inTimeoutMs <= 0 || fOpen.load(std::memory_order_acquire))
        return fOpen.load(std::memory_order_acquire);
    // The token goes before the mutex is taken and comes back after it is
    // left, so that a token holder opening the event never waits on us.
    StReleaseRunToken released;
    pthread_mutex_lock(&fMutex);
    bool open = fOpen.load();
    if (!open) {
        // A relative wait, computed on the condition's clock.
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += inTimeoutMs / 1000;
        until.tv_nsec += long(inTimeoutMs % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        pthread_cond_timedwait(&fCond, &fMutex, &until);
        open = fOpen.load();
    }
    pthread_mutex_unlock(&fMutex);
    return open;
}

bool XMacSyncEvent::Unlock()
{
    pthread_mutex_lock(&fMutex);
    fOpen.store(true, std::memory_order_release);
    pthread_cond_broadcast(&fCond);
    pthread_mutex_unlock(&fMutex);
    return true;
}

bool VSyncEvent::_UsesFiberWait() const
{
    if (VTaskMgr::Get() == nullptr)
        return false;
    VTask* task = VTask::GetCurrent();
    return task != nullptr && !task->IsPreemptive();
}

bool VSyncEvent::Lock()
{
    if (_UsesFiberWait())
        return _FiberLock(&fEvent, &fStamp);
    return fEvent.Lock();
}

bool VSyncEvent::Lock(int inTimeoutMs)
{
    if (_UsesFiberWait())
        return _FiberLock(&fEvent, &fStamp, inTimeoutMs);
    return fEvent.Lock(inTimeoutMs);
}

bool VSyncEvent::Unlock()
{
    bool result = fEvent.Unlock();
    std::atomic_ref<int32_t>(fStamp).fetch_add(1);
    if (fWaiters.load() > 0)
        VTaskMgr::WakeUpSystemEventPolling();
    return result;
}

XMacMutex::XMacMutex()
{
    pthread_mutex_init(&fMutex, nullptr);
    pthread_cond_init(&fCond, nullptr);
}

XMacMutex::~XMacMutex()
{
    while (pthread_cond_destroy(&fCond) == EBUSY) {
        pthread_cond_broadcast(&fCond);
        sched_yield();
    }
    pthread_mutex_destroy(&fMutex);
}

bool XMacMutex::Lock()
{
    pthread_t self = pthread_self();
    pthread_mutex_lock(&fMutex);
    if (fOwned && !pthread_equal(fOwner, self)) {
        // A cooperative task gives up its run token while it waits, so that
        // an owner that is cooperative too can reach its Unlock.
        pthread_mutex_unlock(&fMutex);
        StReleaseRunToken released;
        pthread_mutex_lock(&fMutex);
        while (fOwned && !pthread_equal(fOwner, self))
            pthread_cond_wait(&fCond, &fMutex);
        ++fCount;
        fOwner = self;
        fOwned = true;
        pthread_mutex_unlock(&fMutex);
        return true;
    }
    ++fCount;
    fOwner = self;
    fOwned = true;
    pthread_mutex_unlock(&fMutex);
    return true;
}

bool XMacMutex::Unlock()
{
    pthread_mutex_lock(&fMutex);
    if (fCount > 0 && --fCount == 0) {
        fOwned = false;
        pthread_cond_signal(&fCond);
    }
    pthread_mutex_unlock(&fMutex);
    return true;
}

}  // namespace ovak
