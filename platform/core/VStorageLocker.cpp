// The shared storage lock: a counted recursive mutex (see VStorageLocker.h).
#include "platform/core/VStorageLocker.h"

namespace ovak {

VStorageLocker::~VStorageLocker() = default;

void VStorageLocker::Use()
{
    fMutex.lock();
}

void VStorageLocker::EndUse()
{
    fMutex.unlock();
}

}  // namespace ovak
