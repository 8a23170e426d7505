// The toolbox progress indicator, in the least form its users need: nested
// sessions (levels), each with a current value, a maximum, a message and an
// interruptible flag; a session stamp that changes when the outermost
// session ends; a change stamp over what a display shows; a stop request;
// and hooks for a subclass that displays it.
// Thread rule: the operation that runs the sessions owns the levels (under
// the indicator's lock); the stamps and the stop request are atomics read
// from any task.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"

namespace ovak {

struct VProgressLevelInfo {
    int64_t fValue = 0;
    int64_t fMax = 0;   // -1: indeterminate
    VString fMessage;
    bool fInterruptible = true;
    // The operation the session stands for: its own identifier and when it
    // began (VProgressIndicator::NowMs).
    VUUID fOperationID;
    int64_t fStartMs = 0;
};

// What runs now under one indicator: its title and its open sessions,
// outermost first.
struct VProgressLiveSession {
    VUUID fIndicatorID;
    VString fTitle;
    std::vector<VProgressLevelInfo> fLevels;
};

// What a display reads at once: up to three levels, the current level
// (1-based, 0 for none), the level count and a stamp of the last change.
struct VProgressSessionInfo {
    static constexpr int kMaxLevels = 3;
    VProgressLevelInfo fLevels[kMaxLevels];
    int32_t fCurrentLevel = 0;
    int32_t fLevelCount = 0;
    uint32_t fChangeStamp = 0;
};

class VProgressIndicator : public VObject, public IRefCountable {
public:
    VProgressIndicator();
    explicit VProgressIndicator(const VUUID& inID);
    ~VProgressIndicator() override;

    const VUUID& GetID() const { return fID; }

    // Opens a nested session; the first one is the outermost (level 1).
    void BeginSession(int64_t inMax, const VString& inMessage, bool inInterruptible = true);
    // Closes the innermost session; closing the outermost changes the
    // session stamp. Unbalanced calls are ignored.
    void EndSession();
    // Sets the innermost session's value; false when a stop was requested.
    bool Progress(int64_t inValue);
    bool Increment(int64_t inStep = 1);
    // Sets the innermost session's maximum (-1: indeterminate); the
    // maximum it has, 0 without a session.
    void SetMax(int64_t inMax);
    int64_t GetMax() const;
    void SetMessage(const VString& inMessage);
    int32_t GetLevelCount() const;
    bool GetSessionInfo(VProgressSessionInfo& outInfo) const;

    int32_t GetSessionStamp() const { return fSessionStamp.load(); }
    uint32_t GetChangeStamp() const { return fChangeStamp.load(); }
    // The stop request (1: the user asked to stop); exchanged atomically.
    int32_t ExchangeStopRequest(int32_t inValue) { return fStopRequest.exchange(inValue); }
    int32_t GetStopRequest() const { return fStopRequest.load(); }
    bool IsInterruptionRequested() const { return fStopRequest.load() != 0; }

    void SetCanInterrupt(bool inCan) { fCanInterrupt = inCan; }
    bool CanInterrupt() const { return fCanInterrupt; }
    // Whether beginning a session asks for a display.
    void SetDisplay(bool inDisplay) { fDisplay = inDisplay; }
    bool IsDisplayed() const { return fDisplay; }

    virtual void SetTitle(const VString& inTitle);
    VString GetTitle() const;
    virtual bool IsManagerValid() const { return false; }

    // Every indicator with an open session, in the order their outermost
    // sessions began: what the progress manager lists as running now.
    static void GetLiveSessions(std::vector<VProgressLiveSession>& outSessions);
    // The clock of the sessions' start times, in milliseconds.
    static int64_t NowMs();

protected:
    // Called outside the lock after a session began or ended (1: outermost).
    virtual void DoBeginSession(int inLevel) {}
    virtual void DoEndSession(int inLevel) {}

private:
    VUUID fID;
    mutable std::mutex fLock;
    std::vector<VProgressLevelInfo> fLevels;
    VString fTitle;
    std::atomic<int32_t> fSessionStamp{1};
    std::atomic<uint32_t> fChangeStamp{1};
    std::atomic<int32_t> fStopRequest{0};
    std::atomic<bool> fCanInterrupt{true};
    std::atomic<bool> fDisplay{true};
};

}  // namespace ovak
