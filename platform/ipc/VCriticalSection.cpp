// The waiting side of VCriticalSection: a contended lock gives up the
// calling task's run token while it blocks.
#include "platform/ipc/VCriticalSection.h"

#include "platform/ipc/VTask.h"

namespace ovak {

bool VCriticalSection::Lock()
{
    if (fMutex.try_lock())
        return true;
    StReleaseRunToken released;
    fMutex.lock();
    return true;
}

}  // namespace ovak
