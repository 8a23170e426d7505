// The VString conversions to and from times, durations and UUIDs: a time
// is its ISO-8601 text, a duration its number of milliseconds, a UUID its
// 32 hexadecimal digits. Kept with the value classes they convert to.
#include "platform/core/VString.h"

#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"

namespace ovak {

void VString::GetTime(VTime& outTime) const
{
    // Text that is no ISO date gives the null date.
    (void)outTime.FromJSONString(*this);
}

void VString::FromTime(const VTime& inTime) { inTime.GetJSONString(*this); }

void VString::GetDuration(VDuration& outDuration) const { outDuration.FromNbMilliseconds(GetLong8()); }

void VString::FromDuration(const VDuration& inDuration) { FromLong8(inDuration.ConvertToMilliseconds()); }

void VString::GetUUID(VUUID& outUUID) const
{
    // Text that is no UUID gives the null UUID.
    (void)outUUID.FromHexString(*this);
}

void VString::FromUUID(const VUUID& inUUID) { inUUID.GetString(*this); }

}  // namespace ovak
