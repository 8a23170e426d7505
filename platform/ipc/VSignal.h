// The untyped base of the toolbox signals: VSignal (a delivery mode, an
// enabled flag and a locked list of delegates) and VSignalDelegate (a
// receiver, the messaging context of the task where it runs, and a
// connected flag). The typed signals and their trigger live in
// toolbox/VSignal.h.
#pragma once

#include <atomic>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/ipc/VMessage.h"

namespace ovak {

// Thread rule: built in the task of Connect; invoked in the receiver's task;
// the connected flag is atomic so that Disconnect from any task stops
// deliveries that are still queued.
class VSignalDelegate : public VObject, public IRefCountable {
public:
    VSignalDelegate(IMessageable* inMessageable, VObject* inReceiver);
    ~VSignalDelegate() override;

    virtual void InvokeWithMessage(VMessage* inMessage) = 0;

    // The context of the messageable named at connection (null without one).
    VMessagingContext* GetMessagingContext() const { return fContext; }
    const VObject* GetReceiver() const { return fReceiver; }
    bool IsConnected() const { return fConnected.load(std::memory_order_acquire); }
    void SetConnected(bool inConnected) { fConnected.store(inConnected, std::memory_order_release); }

private:
    VMessagingContext* fContext;   // retained
    VObject* fReceiver;            // not counted
    std::atomic<bool> fConnected{false};
};

// Thread rule: any task connects, disconnects and triggers; the lock guards
// only the delegate list and is never held while a receiver runs.
class VSignal : public VObject, public IRefCountable {
public:
    enum ESignalingMode : int32_t {
        ESM_WaitForReceivers = 1,
        ESM_Posted = 2,
        ESM_ImmediateInSameTask = 3,
    };

    explicit VSignal(ESignalingMode inMode) : fMode(inMode) {}
    ~VSignal() override;

    // A delegate called before the listed ones; none by default.
    virtual VSignalDelegate* DoRetainTriggerDelegate() { return nullptr; }

    // Adds the delegate (retained) and marks it connected.
    void ConnectDelegate(VSignalDelegate* inDelegate);
    // Removes every delegate of the receiver and clears their connected
    // flags, so that its queued deliveries do nothing.
    void Disconnect(const VObject* inReceiver);

    ESignalingMode GetMode() const { return fMode; }
    bool IsEnabled() const { return fEnabled.load(std::memory_order_acquire); }
    void SetEnabled(bool inEnabled) { fEnabled.store(inEnabled, std::memory_order_release); }
    VIndex GetDelegateCount() const;

    // The trigger proper (defined with the typed signals).
    template <class A1, class A2, class A3, class A4>
    int _TriggerExcept(const VObject* inExcept, A1 inA1, A2 inA2, A3 inA3, A4 inA4);

protected:
    // Copies the list under the lock (the copy holds a count on each).
    void _CopyDelegates(std::vector<VRefPtr<VSignalDelegate>>& outDelegates) const;
    // Sends one delivery in this signal's mode; true when it was started.
    bool _Deliver(VSignalDelegate* inDelegate, VMessage* inMessage, bool inFromTriggerDelegate) const;

private:
    mutable VCriticalSection fLock;
    std::vector<VRefPtr<VSignalDelegate>> fDelegates;
    ESignalingMode fMode;
    std::atomic<bool> fEnabled{true};
};

}  // namespace ovak
