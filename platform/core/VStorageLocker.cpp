// The shared storage lock: a counted critical section (see VStorageLocker.h).
#include "platform/core/VStorageLocker.h"

namespace ovak {

VStorageLocker::~VStorageLocker() = default;

void VStorageLocker::Use()
{
    fLock.Lock();
}

void VStorageLocker::EndUse()
{
    fLock.Unlock();
}

}  // namespace ovak
