// The waiting side of VCriticalSection: a contended lock is a blocking
// section (the calling task's run token is given up while it blocks).
#include "platform/core/VCriticalSection.h"

#include <atomic>

#include "platform/core/VBlockingWait.h"

namespace ovak {

namespace {

std::atomic<bool (*)()> sEnter{nullptr};
std::atomic<void (*)()> sLeave{nullptr};

}  // namespace

void SetBlockingWaitHooks(bool (*inEnter)(), void (*inLeave)())
{
    sLeave.store(inLeave);
    sEnter.store(inEnter);
}

StBlockingWait::StBlockingWait()
{
    bool (*enter)() = sEnter.load();
    fEntered = enter != nullptr && enter();
}

StBlockingWait::~StBlockingWait()
{
    if (fEntered) {
        void (*leave)() = sLeave.load();
        if (leave != nullptr)
            leave();
    }
}

bool VCriticalSection::Lock()
{
    if (fMutex.try_lock())
        return true;
    bool (*enter)() = sEnter.load();
    if (enter == nullptr || !enter()) {
        fMutex.lock();
        return true;
    }
    // The run token was given up for the wait. It is taken back while the
    // lock is free, never while it is held: a holder waiting its turn for the
    // token behind the other cooperative tasks would keep every other taker
    // of the lock (threads without a token too) waiting as long. When the
    // lock was taken again meanwhile, the token goes back and the wait goes on.
    void (*leave)() = sLeave.load();
    for (;;) {
        fMutex.lock();
        fMutex.unlock();
        if (leave != nullptr)
            leave();
        if (fMutex.try_lock())
            return true;
        if (!enter()) {
            fMutex.lock();
            return true;
        }
    }
}

}  // namespace ovak
