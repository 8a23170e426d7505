// Progress records that the platform hands out about running operations:
// one operation's record (VProgressIndicatorInfo: an identifier, a title,
// the task that created it, its counters, its start and optional extra
// information), the queue of such records that a remote session sends
// (VRemoteProgressSessionInfo), and the progress manager's list of what
// runs now: one session per indicator with an open session, its main
// operation first, then its nested ones (VProgressManager).
// A display's snapshot of the levels of one indicator is
// VProgressSessionInfo (platform/core/VProgressIndicator.h).
// Thread rule: values; a record is filled by one task at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"

namespace ovak {

class VProgressIndicatorInfo {
public:
    // A new record: a new identifier, an empty title, the creating task's
    // number, counters reset.
    VProgressIndicatorInfo();
    // The record of one open session of an indicator titled inTitle.
    VProgressIndicatorInfo(const VString& inTitle, const VProgressLevelInfo& inLevel);

    // Counters and message back to their start (identifier, title and task stay).
    void Reset();

    const VUUID& GetID() const { return fID; }
    const VString& GetTitle() const { return fTitle; }
    void SetTitle(const VString& inTitle) { fTitle = inTitle; }
    int32_t GetTaskID() const { return fTaskID; }
    const VProgressLevelInfo& GetLevel() const { return fLevel; }
    void SetLevel(const VProgressLevelInfo& inLevel) { fLevel = inLevel; }
    // The number of updates since the last reset.
    int32_t GetChangeCount() const { return fChangeCount; }
    void Update(int64_t inValue, int64_t inMax, const VString& inMessage);

    // When the operation began (VProgressIndicator::NowMs), and its message
    // (the session's, else the indicator's title).
    int64_t GetStartMs() const { return fLevel.fStartMs; }
    VString GetMessage() const { return fLevel.fMessage.IsEmpty() ? fTitle : fLevel.fMessage; }
    // Optional details of the operation, as a JSON object (null: none).
    void SetExtraInfo(VJSONObject* inInfo) { fExtra = inInfo; }
    VJSONObject* GetExtraInfo() const { return fExtra.Get(); }
    // "uuid", "message", "startTime" (local time text), "duration" (ms up
    // to inNowMs), then the extra information's properties.
    VRefPtr<VJSONObject> GetJSONObject(int64_t inNowMs) const;

private:
    VUUID fID;
    VString fTitle;
    int32_t fTaskID;
    VProgressLevelInfo fLevel;
    int32_t fChangeCount = 0;
    VRefPtr<VJSONObject> fExtra;
};

// The records a remote session sends, oldest first, with a flags word that
// tells what changed (0: nothing to apply).
class VRemoteProgressSessionInfo {
public:
    ~VRemoteProgressSessionInfo();
    void Push(const VProgressIndicatorInfo& inInfo) { fRecords.push_back(inInfo); }
    // The oldest record; false when the queue is empty.
    bool Pop(VProgressIndicatorInfo& outInfo);
    size_t GetCount() const { return fRecords.size(); }
    uint32_t GetFlags() const { return fFlags; }
    void SetFlags(uint32_t inFlags) { fFlags = inFlags; }
    void Clear()
    {
        fRecords.clear();
        fFlags = 0;
    }

private:
    std::deque<VProgressIndicatorInfo> fRecords;
    uint32_t fFlags = 0;
};

// The operations of one running indicator, the main one first.
class VRefCountedSessionInfo : public VObject, public IRefCountable {
public:
    std::vector<VProgressIndicatorInfo> fOperations;
};

class VProgressManager {
public:
    // One session per indicator that has an open session, in the order
    // their outermost sessions began.
    static void GetAllProgressInfo(std::vector<VRefPtr<VRefCountedSessionInfo>>& outSessions);
    // The same as JSON: one object per session with at least one
    // operation, the main operation's JSON form with, when it has nested
    // ones, their forms under "subOperations".
    static VRefPtr<VJSONArray> GetActivityJSON();
};

}  // namespace ovak
