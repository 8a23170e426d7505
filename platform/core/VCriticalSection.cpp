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
    StBlockingWait blocking;
    fMutex.lock();
    return true;
}

}  // namespace ovak
