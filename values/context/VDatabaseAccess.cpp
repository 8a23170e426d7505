// The installed database answers, or the neutral ones while none is.
#include "values/context/VDatabaseAccess.h"

#include <atomic>

namespace {

std::atomic<const VDatabaseAccess*> gAccess{nullptr};

}  // namespace

const VDatabaseAccess& VDatabaseAccess::Get()
{
    static const VDatabaseAccess sNeutral;
    const VDatabaseAccess* access = gAccess.load();
    return access != nullptr ? *access : sNeutral;
}

void VDatabaseAccess::Install(const VDatabaseAccess* inAccess)
{
    gAccess.store(inAccess);
}
