// The nested sessions of a progress indicator and their stamps.
#include "platform/core/VProgressIndicator.h"

namespace ovak {

VProgressIndicator::VProgressIndicator() : fID(true) {}

VProgressIndicator::VProgressIndicator(const VUUID& inID) : fID(inID) {}

VProgressIndicator::~VProgressIndicator() = default;

void VProgressIndicator::BeginSession(int64_t inMax, const VString& inMessage, bool inInterruptible)
{
    int level;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fLevels.empty())
            fStopRequest.store(0);
        VProgressLevelInfo info;
        info.fMax = inMax;
        info.fMessage = inMessage;
        info.fInterruptible = inInterruptible && fCanInterrupt.load();
        fLevels.push_back(info);
        level = int(fLevels.size());
        fChangeStamp.fetch_add(1);
    }
    DoBeginSession(level);
}

void VProgressIndicator::EndSession()
{
    int level;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fLevels.empty())
            return;
        level = int(fLevels.size());
        fLevels.pop_back();
        fChangeStamp.fetch_add(1);
        if (fLevels.empty())
            fSessionStamp.fetch_add(1);
    }
    DoEndSession(level);
}

bool VProgressIndicator::Progress(int64_t inValue)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fLevels.empty() && fLevels.back().fValue != inValue) {
        fLevels.back().fValue = inValue;
        fChangeStamp.fetch_add(1);
    }
    return fStopRequest.load() == 0;
}

bool VProgressIndicator::Increment(int64_t inStep)
{
    int64_t value = 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fLevels.empty())
            value = fLevels.back().fValue + inStep;
    }
    return Progress(value);
}

void VProgressIndicator::SetMessage(const VString& inMessage)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fLevels.empty()) {
        fLevels.back().fMessage = inMessage;
        fChangeStamp.fetch_add(1);
    }
}

int32_t VProgressIndicator::GetLevelCount() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return int32_t(fLevels.size());
}

bool VProgressIndicator::GetSessionInfo(VProgressSessionInfo& outInfo) const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fLevels.empty())
        return false;
    outInfo = VProgressSessionInfo();
    outInfo.fLevelCount = int32_t(fLevels.size());
    outInfo.fCurrentLevel = int32_t(fLevels.size() < 3 ? fLevels.size() : 3);
    for (size_t i = 0; i < fLevels.size() && i < size_t(VProgressSessionInfo::kMaxLevels); ++i)
        outInfo.fLevels[i] = fLevels[i];
    outInfo.fChangeStamp = fChangeStamp.load();
    return true;
}

void VProgressIndicator::SetTitle(const VString& inTitle)
{
    std::lock_guard<std::mutex> lock(fLock);
    fTitle = inTitle;
}

VString VProgressIndicator::GetTitle() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fTitle;
}

}  // namespace ovak
