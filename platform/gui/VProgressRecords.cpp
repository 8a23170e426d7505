// Progress records of running operations.
#include "platform/gui/VProgressRecords.h"

#include "platform/ipc/VTask.h"

namespace ovak {

VProgressIndicatorInfo::VProgressIndicatorInfo() : fID(true), fTaskID(VTask::GetCurrentID()) { Reset(); }

void VProgressIndicatorInfo::Reset()
{
    fLevel = VProgressLevelInfo();
    fChangeCount = 0;
}

void VProgressIndicatorInfo::Update(int64_t inValue, int64_t inMax, const VString& inMessage)
{
    fLevel.fValue = inValue;
    fLevel.fMax = inMax;
    fLevel.fMessage = inMessage;
    ++fChangeCount;
}

VRemoteProgressSessionInfo::~VRemoteProgressSessionInfo() = default;

bool VRemoteProgressSessionInfo::Pop(VProgressIndicatorInfo& outInfo)
{
    if (fRecords.empty())
        return false;
    outInfo = fRecords.front();
    fRecords.pop_front();
    return true;
}

}  // namespace ovak
