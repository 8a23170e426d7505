// Progress records of running operations.
#include "platform/gui/VProgressRecords.h"

#include <algorithm>

#include "platform/core/VTime.h"
#include "platform/ipc/VTask.h"

namespace ovak {

// Makes records from the levels of progress indicators and turns what runs now into JSON.
// GetAllProgressInfo takes a snapshot of the live indicators, with one session for each and one
// record per level; GetActivityJSON then nests a session's later records under its first. The
// records are copies, so they don't follow an operation once taken. A remote session queues the
// same kind of record and gives them back in the order they were pushed.
VProgressIndicatorInfo::VProgressIndicatorInfo() : fID(true), fTaskID(VTask::GetCurrentID()) { Reset(); }

// The identifier comes from the level, so repeated snapshots of one operation carry the same
// "uuid". The task number is that of the task building the record.
VProgressIndicatorInfo::VProgressIndicatorInfo(const VString& inTitle, const VProgressLevelInfo& inLevel)
    : fID(inLevel.fOperationID), fTitle(inTitle), fTaskID(VTask::GetCurrentID()), fLevel(inLevel)
{}

VRefPtr<VJSONObject> VProgressIndicatorInfo::GetJSONObject(int64_t inNowMs) const
{
    auto object = AdoptRef(new VJSONObject);
    VString uuid;
    fID.GetString(uuid);
    // A start later than inNowMs counts as a duration of zero, not a negative one.
    const int64_t duration = std::max<int64_t>(0, inNowMs - fLevel.fStartMs);
    VTime start = VTime::Now();
    // The start is worked out backwards from the current time: with a start of 1000 and inNowMs of
    // 4500, it lies 3500 ms before now. inNowMs should therefore be a fresh NowMs value.
    start.AddMilliseconds(-duration);
    VString startText;
    start.GetStringLocalTime(startText);
    (void)object->SetProperty(VString("uuid"), VJSONValue(uuid));
    (void)object->SetProperty(VString("message"), VJSONValue(GetMessage()));
    (void)object->SetProperty(VString("startTime"), VJSONValue(startText));
    (void)object->SetProperty(VString("duration"), VJSONValue(double(duration)));
    if (fExtra)
        for (VIndex i = 0; i < fExtra->GetCount(); ++i)
            (void)object->SetProperty(*fExtra->GetNthName(i), *fExtra->GetNthValue(i));
    return object;
}

void VProgressManager::GetAllProgressInfo(std::vector<VRefPtr<VRefCountedSessionInfo>>& outSessions)
{
    outSessions.clear();
    std::vector<VProgressLiveSession> live;
    VProgressIndicator::GetLiveSessions(live);
    for (const VProgressLiveSession& indicator : live) {
        auto session = AdoptRef(new VRefCountedSessionInfo);
        for (const VProgressLevelInfo& level : indicator.fLevels)
            session->fOperations.emplace_back(indicator.fTitle, level);
        outSessions.push_back(session);
    }
}

VRefPtr<VJSONArray> VProgressManager::GetActivityJSON()
{
    auto activity = AdoptRef(new VJSONArray);
    std::vector<VRefPtr<VRefCountedSessionInfo>> sessions;
    GetAllProgressInfo(sessions);
    // Read once, so that all durations in the result refer to the same moment.
    const int64_t now = VProgressIndicator::NowMs();
    for (const VRefPtr<VRefCountedSessionInfo>& session : sessions) {
        // front() below needs at least one operation.
        if (session->fOperations.empty())
            continue;
        VRefPtr<VJSONObject> main = session->fOperations.front().GetJSONObject(now);
        // Three levels give one object with two entries under "subOperations"; a single level
        // gives an object without that property.
        if (session->fOperations.size() > 1) {
            auto nested = AdoptRef(new VJSONArray);
            for (size_t i = 1; i < session->fOperations.size(); ++i)
                (void)nested->Push(VJSONValue(session->fOperations[i].GetJSONObject(now).Get()));
            (void)main->SetProperty(VString("subOperations"), VJSONValue(nested.Get()));
        }
        (void)activity->Push(VJSONValue(main.Get()));
    }
    return activity;
}

void VProgressIndicatorInfo::Reset()
{
    // The whole level is replaced, so the start time is reset along with the counters and the
    // message.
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
    // Copied out before the pop, which destroys the front record. On an empty queue outInfo is
    // left as it was.
    outInfo = fRecords.front();
    fRecords.pop_front();
    return true;
}

}  // namespace ovak
