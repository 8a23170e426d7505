// The untyped half of the signals: delegate lists and the delivery of one
// message in a signal's mode.
#include "platform/ipc/VSignal.h"

#include <algorithm>

#include "platform/ipc/VTask.h"

namespace ovak {

namespace {
constexpr int kSignalWaitMs = 20000;
}

VSignalDelegate::VSignalDelegate(IMessageable* inMessageable, VObject* inReceiver)
    : fContext(inMessageable == nullptr ? nullptr : inMessageable->GetMessagingContext()), fReceiver(inReceiver)
{
    if (fContext != nullptr)
        fContext->Retain();
}

VSignalDelegate::~VSignalDelegate()
{
    if (fContext != nullptr)
        fContext->Release();
}

VSignal::~VSignal() = default;

void VSignal::ConnectDelegate(VSignalDelegate* inDelegate)
{
    if (inDelegate == nullptr)
        return;
    inDelegate->SetConnected(true);
    StLocker lock(&fLock);
    fDelegates.emplace_back(inDelegate);
}

void VSignal::Disconnect(const VObject* inReceiver)
{
    std::vector<VRefPtr<VSignalDelegate>> removed;
    {
        StLocker lock(&fLock);
        auto keep = std::stable_partition(fDelegates.begin(), fDelegates.end(),
                                          [&](const VRefPtr<VSignalDelegate>& d) { return d->GetReceiver() != inReceiver; });
        for (auto it = keep; it != fDelegates.end(); ++it) {
            (*it)->SetConnected(false);
            removed.push_back(std::move(*it));
        }
        fDelegates.erase(keep, fDelegates.end());
    }
    // The delegates go outside the lock (their last holder may be here).
}

VIndex VSignal::GetDelegateCount() const
{
    StLocker lock(&fLock);
    return VIndex(fDelegates.size());
}

void VSignal::_CopyDelegates(std::vector<VRefPtr<VSignalDelegate>>& outDelegates) const
{
    StLocker lock(&fLock);
    outDelegates = fDelegates;
}

bool VSignal::_Deliver(VSignalDelegate* inDelegate, VMessage* inMessage, bool inFromTriggerDelegate) const
{
    VMessagingContext* context = inDelegate->GetMessagingContext();
    ESignalingMode mode = fMode;
    if (mode != ESM_WaitForReceivers && mode != ESM_ImmediateInSameTask)
        mode = ESM_Posted;
    // The signal reports nothing about a delivery that could not be made:
    // its errors stay off the triggering task's stack.
    StErrorDrop dropped;
    if (inFromTriggerDelegate || mode != ESM_WaitForReceivers) {
        (void)inMessage->SendOrPostTo(context, 0, mode != ESM_Posted, mode == ESM_WaitForReceivers, kSignalWaitMs);
    } else if (context->GetMessagingTask() == VTaskMgr::GetCurrentTaskID()) {
        (void)inMessage->SendOrPostTo(context, 0, true, true, kSignalWaitMs);
    } else {
        // Posted and waited for without a limit while the receiver's task
        // serves its queue (the context is used, not the target object).
        (void)inMessage->SendOrPostTo(context, 0, false, true, -1);
    }
    return true;
}

}  // namespace ovak
