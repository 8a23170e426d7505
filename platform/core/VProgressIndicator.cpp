// The nested sessions of a progress indicator and their stamps.
#include "platform/core/VProgressIndicator.h"

#include <algorithm>
#include <chrono>

namespace ovak {

namespace {

// The indicators with an open session. An indicator is listed from its
// outermost session's start to its end (or its destruction); the list's
// lock is taken before an indicator's own, never the other way round.
// Never destroyed: an indicator that outlives the others at exit (a static
// one) still unlists itself.
std::mutex& LiveLock()
{
    static auto* sLock = new std::mutex;
    return *sLock;
}

// Takes no lock itself: callers hold LiveLock for as long as they use the returned list.
std::vector<const VProgressIndicator*>& LiveIndicators()
{
    static auto* sLive = new std::vector<const VProgressIndicator*>;
    return *sLive;
}

void Unlist(const VProgressIndicator* inIndicator)
{
    // Erasing an indicator that is not listed does nothing, so the destructor can call this
    // whether or not a session was ever opened. Holding the lock also makes it wait for a
    // GetLiveSessions walk in progress.
    std::lock_guard<std::mutex> lock(LiveLock());
    std::vector<const VProgressIndicator*>& live = LiveIndicators();
    live.erase(std::remove(live.begin(), live.end(), inIndicator), live.end());
}

}   // namespace

VProgressIndicator::VProgressIndicator() : fID(true) {}

VProgressIndicator::VProgressIndicator(const VUUID& inID) : fID(inID) {}

VProgressIndicator::~VProgressIndicator() { Unlist(this); }

int64_t VProgressIndicator::NowMs()
{
    // The steady clock never steps back when the system time is set, so differences between stamps
    // are sound, but a stamp is not a time of day.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void VProgressIndicator::GetLiveSessions(std::vector<VProgressLiveSession>& outSessions)
{
    outSessions.clear();
    std::lock_guard<std::mutex> lock(LiveLock());
    for (const VProgressIndicator* indicator : LiveIndicators()) {
        std::lock_guard<std::mutex> levels(indicator->fLock);
        // EndSession removes the last level under fLock and unlists the indicator afterwards, so a
        // listed indicator can briefly have no levels.
        if (indicator->fLevels.empty())
            continue;
        outSessions.push_back({indicator->fID, indicator->fTitle, indicator->fLevels});
    }
}

void VProgressIndicator::BeginSession(int64_t inMax, const VString& inMessage, bool inInterruptible)
{
    int level;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Only an outermost session drops an old stop request; a nested one leaves it standing, so
        // a stop asked for during the outer work still reaches the inner loops.
        if (fLevels.empty())
            fStopRequest.store(0);
        VProgressLevelInfo info;
        info.fMax = inMax;
        info.fMessage = inMessage;
        info.fInterruptible = inInterruptible && fCanInterrupt.load();
        info.fOperationID.Regenerate();
        info.fStartMs = NowMs();
        fLevels.push_back(info);
        level = int(fLevels.size());
        fChangeStamp.fetch_add(1);
    }
    // fLock has been released by now. Taking LiveLock while holding it would reverse the order
    // GetLiveSessions uses and could deadlock.
    if (level == 1) {
        std::lock_guard<std::mutex> lock(LiveLock());
        std::vector<const VProgressIndicator*>& live = LiveIndicators();
        if (std::find(live.begin(), live.end(), this) == live.end())
            live.push_back(this);
    }
    // With no lock held, the hook may call methods that take fLock, such as GetSessionInfo.
    DoBeginSession(level);
}

void VProgressIndicator::EndSession()
{
    int level;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fLevels.empty())
            return;
        // The depth is taken before the pop, so it names the session being closed: with two open,
        // level is 2, one remains, and neither the session stamp nor the live list changes.
        level = int(fLevels.size());
        fLevels.pop_back();
        fChangeStamp.fetch_add(1);
        if (fLevels.empty())
            fSessionStamp.fetch_add(1);
    }
    if (level == 1)
        Unlist(this);
    DoEndSession(level);
}

bool VProgressIndicator::Progress(int64_t inValue)
{
    std::lock_guard<std::mutex> lock(fLock);
    // The change stamp moves only when the value differs, so repeating a value gives a display
    // nothing new to draw. The stop answer is given even without an open session.
    if (!fLevels.empty() && fLevels.back().fValue != inValue) {
        fLevels.back().fValue = inValue;
        fChangeStamp.fetch_add(1);
    }
    return fStopRequest.load() == 0;
}

void VProgressIndicator::SetMax(int64_t inMax)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fLevels.empty() && fLevels.back().fMax != inMax) {
        fLevels.back().fMax = inMax;
        fChangeStamp.fetch_add(1);
    }
}

int64_t VProgressIndicator::GetMax() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fLevels.empty() ? 0 : fLevels.back().fMax;
}

bool VProgressIndicator::Increment(int64_t inStep)
{
    int64_t value = 0;
    {
        // The inner block releases fLock before Progress takes it again, since std::mutex is not
        // recursive. Without a session the value stays 0 and Progress stores nothing.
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
    // Starting from a fresh struct clears level slots left from an earlier call. When no session
    // is open, outInfo is left untouched.
    outInfo = VProgressSessionInfo();
    outInfo.fLevelCount = int32_t(fLevels.size());
    // Deeper sessions are counted but not copied: with five open, fLevelCount is 5, fCurrentLevel
    // is 3 and the three outermost levels are filled in.
    outInfo.fCurrentLevel = int32_t(fLevels.size() < 3 ? fLevels.size() : 3);
    for (size_t i = 0; i < fLevels.size() && i < size_t(VProgressSessionInfo::kMaxLevels); ++i)
        outInfo.fLevels[i] = fLevels[i];
    // Read under fLock, where the stamp is also raised, so it belongs to exactly the levels copied
    // above.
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
