// The waiting side of VCriticalSection: a contended lock is a blocking
// section (the calling task's run token is given up while it blocks).
#include "platform/core/VCriticalSection.h"

#include <atomic>

#include "platform/core/VBlockingWait.h"
#include "platform/core/VSpinWait.h"

namespace ovak {

namespace {

std::atomic<bool (*)()> sEnter{nullptr};
std::atomic<void (*)()> sLeave{nullptr};
std::atomic<bool (*)()> sHolds{nullptr};

// How long a thread that would give up its run token for a contended lock
// watches the lock first. The sections these locks guard mostly last well
// under a microsecond, while a token given up is taken back from the back
// of its line, after a turn of every cooperative task that waits for it
// (under a load of web sessions, each one a request). The watch keeps its
// processor: a yield with the token held would stop every cooperative task
// as long.
constexpr int32_t kContendedLockWatchMicroseconds = 20;

}  // namespace

void SetBlockingWaitHooks(bool (*inEnter)(), void (*inLeave)(), bool (*inHolds)())
{
    sLeave.store(inLeave);
    sHolds.store(inHolds);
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
    if (enter == nullptr) {
        fMutex.lock();
        return true;
    }
    if (bool (*holds)() = sHolds.load();
        holds != nullptr && holds() &&
        SpinUntil(
            kContendedLockWatchMicroseconds, [this] { return fMutex.try_lock(); }, kContendedLockWatchMicroseconds))
        return true;
    if (!enter()) {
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
