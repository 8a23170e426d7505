// Root classes of the toolbox: virtual destructors and the counting of
// IRefCountable.
#include "platform/core/VObject.h"

#include "platform/core/VString.h"
#include "platform/core/VHotCode.h"

namespace ovak {

VObject::~VObject() = default;

void VObject::DebugDump(VString& ioDump) const
{
    ioDump.AppendCString("VObject");
}

IRefCountable::~IRefCountable() = default;

OVAK_HOT_CODE int32_t IRefCountable::Retain(const char*) const
{
    return fRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

OVAK_HOT_CODE int32_t IRefCountable::Release(const char*) const
{
    // Release order publishes what this holder wrote, and acquire order lets the last holder see
    // every such write before it destroys the object.
    int32_t now = fRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0)
        const_cast<IRefCountable*>(this)->DoOnRefCountZero();
    // The count comes from the local copy, because the object may already be deleted here.
    return now;
}

void IRefCountable::DoOnRefCountZero()
{
    delete this;
}

}  // namespace ovak
