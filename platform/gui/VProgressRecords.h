// Progress records that the platform hands out about running operations:
// one operation's record (VProgressIndicatorInfo: a new identifier, a
// title, the task that created it, and its counters), and the queue of
// such records that a remote session sends (VRemoteProgressSessionInfo).
// A display's snapshot of the levels of one indicator is
// VProgressSessionInfo (platform/core/VProgressIndicator.h).
// Thread rule: values; a record is filled by one task at a time.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/core/VProgressIndicator.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"

namespace ovak {

class VProgressIndicatorInfo {
public:
    // A new record: a new identifier, an empty title, the creating task's
    // number, counters reset.
    VProgressIndicatorInfo();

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

private:
    VUUID fID;
    VString fTitle;
    int32_t fTaskID;
    VProgressLevelInfo fLevel;
    int32_t fChangeCount = 0;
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

}  // namespace ovak
