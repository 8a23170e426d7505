// The installed database answers, or the neutral ones while none is.
#include "values/context/VDatabaseAccess.h"

#include <atomic>

std::atomic<const VDatabaseAccess*> VDatabaseAccess::sInstalled{nullptr};

const VDatabaseAccess& VDatabaseAccess::Neutral()
{
    static const VDatabaseAccess sNeutral;
    return sNeutral;
}

void VDatabaseAccess::Install(const VDatabaseAccess* inAccess)
{
    sInstalled.store(inAccess, std::memory_order_release);
}
