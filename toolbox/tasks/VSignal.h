// Typed signals: VSignalT_0 .. VSignalT_3 connect member functions of
// receivers and call them, at once or in the receiver's task, with copies of
// the trigger's arguments; VSignalDelegateT_N is one connection and
// VSignalMessageT one delivery. The trigger algorithm (_TriggerExcept) is
// defined here, on top of the untyped base in platform/ipc.
#pragma once

#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ipc/VSignal.h"
#include "platform/ipc/VTask.h"

namespace ovak {

// One delivery: the delegate (counted) and the argument copies.
template <class A1, class A2, class A3, class A4>
class VSignalMessageT : public VMessage {
public:
    // The arguments are copied in, so a queued delivery does not depend on variables of the
    // triggering function that may be gone when it runs.
    VSignalMessageT(VSignalDelegate* inDelegate, const A1& inA1, const A2& inA2, const A3& inA3, const A4& inA4)
        : fDelegate(inDelegate), fA1(inA1), fA2(inA2), fA3(inA3), fA4(inA4)
    {
    }
    ~VSignalMessageT() override = default;

    VSignalDelegate* GetDelegate() const { return fDelegate.Get(); }

    // The count keeps the delegate valid while the message waits, even if the signal has dropped
    // the connection meanwhile.
    VRefPtr<VSignalDelegate> fDelegate;
    // Slots a signal does not need hold VoidTypeT<void>. For the change signal of VPreferences,
    // fA1 is a VRefPtr<VPreferences const>, so the layer stays alive until the message is
    // destroyed.
    A1 fA1;
    A2 fA2;
    A3 fA3;
    A4 fA4;

protected:
    void DoExecute() override
    {
        // The connection is tested when the message runs, not when it was made, so a delivery
        // still queued at disconnection ends without calling the receiver.
        if (fDelegate && fDelegate->IsConnected())
            fDelegate->InvokeWithMessage(this);
    }
};

template <class R, class M>
class VSignalDelegateT_0 : public VSignalDelegate {
public:
    // Connect passes the same receiver twice: as the VObject that the base class takes, and as the
    // R* through which fMethod can be called.
    VSignalDelegateT_0(IMessageable* inMessageable, VObject* inObject, R* inReceiver, M inMethod)
        : VSignalDelegate(inMessageable, inObject), fReceiver(inReceiver), fMethod(inMethod)
    {
    }
    void InvokeWithMessage(VMessage*) override { (fReceiver->*fMethod)(); }

private:
    // A plain pointer: this class takes no count on the receiver.
    R* fReceiver;
    M fMethod;
};

template <class R, class M, class A1>
class VSignalDelegateT_1 : public VSignalDelegate {
public:
    using Message = VSignalMessageT<std::decay_t<A1>, VoidTypeT<void>, VoidTypeT<void>, VoidTypeT<void>>;
    VSignalDelegateT_1(IMessageable* inMessageable, VObject* inObject, R* inReceiver, M inMethod)
        : VSignalDelegate(inMessageable, inObject), fReceiver(inReceiver), fMethod(inMethod)
    {
    }
    void InvokeWithMessage(VMessage* inMessage) override
    {
        // Without a message there are no arguments to pass, so the receiver is not called.
        if (inMessage == nullptr)
            return;
        // The cast is unchecked, so the message must have exactly the type that _TriggerExcept
        // builds. Both sides decay the argument types and fill the rest with VoidTypeT<void>: for
        // A1 = const int&, both give int in the first slot. A change to one side must be made to
        // the other.
        auto* m = static_cast<Message*>(inMessage);
        (fReceiver->*fMethod)(m->fA1);
    }

private:
    R* fReceiver;
    M fMethod;
};

template <class R, class M, class A1, class A2>
class VSignalDelegateT_2 : public VSignalDelegate {
public:
    using Message = VSignalMessageT<std::decay_t<A1>, std::decay_t<A2>, VoidTypeT<void>, VoidTypeT<void>>;
    VSignalDelegateT_2(IMessageable* inMessageable, VObject* inObject, R* inReceiver, M inMethod)
        : VSignalDelegate(inMessageable, inObject), fReceiver(inReceiver), fMethod(inMethod)
    {
    }
    void InvokeWithMessage(VMessage* inMessage) override
    {
        if (inMessage == nullptr)
            return;
        // The receiver gets the message's own members, so one that takes its parameters by
        // reference must copy whatever it wants to keep after the call.
        auto* m = static_cast<Message*>(inMessage);
        (fReceiver->*fMethod)(m->fA1, m->fA2);
    }

private:
    R* fReceiver;
    M fMethod;
};

template <class R, class M, class A1, class A2, class A3>
class VSignalDelegateT_3 : public VSignalDelegate {
public:
    using Message = VSignalMessageT<std::decay_t<A1>, std::decay_t<A2>, std::decay_t<A3>, VoidTypeT<void>>;
    VSignalDelegateT_3(IMessageable* inMessageable, VObject* inObject, R* inReceiver, M inMethod)
        : VSignalDelegate(inMessageable, inObject), fReceiver(inReceiver), fMethod(inMethod)
    {
    }
    void InvokeWithMessage(VMessage* inMessage) override
    {
        if (inMessage == nullptr)
            return;
        // Each delegate has its own message, so a receiver that modifies a reference parameter
        // changes neither the caller's variable nor what other receivers get.
        auto* m = static_cast<Message*>(inMessage);
        (fReceiver->*fMethod)(m->fA1, m->fA2, m->fA3);
    }

private:
    R* fReceiver;
    M fMethod;
};

template <class A1, class A2, class A3, class A4>
int VSignal::_TriggerExcept(const VObject* inExcept, A1 inA1, A2 inA2, A3 inA3, A4 inA4)
{
    using Message = VSignalMessageT<std::decay_t<A1>, std::decay_t<A2>, std::decay_t<A3>, std::decay_t<A4>>;
    if (!IsEnabled())
        return 0;
    int count = 0;
    // Skips delegates whose messaging target is gone, and the excluded receiver. Trigger passes a
    // null inExcept, which excludes no real receiver but does skip a delegate whose GetReceiver is
    // null.
    auto deliverable = [&](VSignalDelegate* d) {
        VMessagingContext* context = d->GetMessagingContext();
        return context != nullptr && context->GetTarget() != nullptr && d->GetReceiver() != inExcept;
    };
    // The trigger delegate, if there is one, is served before the others. It comes with a count,
    // which held gives back on leaving the block.
    if (VSignalDelegate* first = DoRetainTriggerDelegate()) {
        VRefPtr<VSignalDelegate> held = AdoptRef(first);
        if (deliverable(first)) {
            VRefPtr<VMessage> message = AdoptRef<VMessage>(new Message(first, inA1, inA2, inA3, inA4));
            (void)_Deliver(first, message.Get(), true);
            ++count;
        }
    }
    // The loop runs over counted references in a local list, so receivers may connect or
    // disconnect during delivery without disturbing it. A delegate connected after the copy misses
    // this trigger.
    std::vector<VRefPtr<VSignalDelegate>> snapshot;
    _CopyDelegates(snapshot);
    for (const VRefPtr<VSignalDelegate>& d : snapshot) {
        if (!deliverable(d.Get()))
            continue;
        // A message names its delegate, so one cannot be shared between receivers. AdoptRef takes
        // over the creation count, which is released at the end of the pass.
        VRefPtr<VMessage> message = AdoptRef<VMessage>(new Message(d.Get(), inA1, inA2, inA3, inA4));
        (void)_Deliver(d.Get(), message.Get(), false);
        ++count;
    }
    // Counts the deliveries attempted, as the results of _Deliver are ignored. With a trigger
    // delegate and three others, one of them excluded, the answer is 1 + 2 = 3.
    return count;
}

namespace detail_signal {
template <class R>
IMessageable* MessageablePart(R* inReceiver)
{
    // The cast may shift the address when IMessageable is not the first base. It also limits the
    // short Connect forms to receivers whose type converts to IMessageable.
    return inReceiver == nullptr ? nullptr : static_cast<IMessageable*>(inReceiver);
}
}  // namespace detail_signal

class VSignalT_0 : public VSignal {
public:
    explicit VSignalT_0(ESignalingMode inMode) : VSignal(inMode) {}

    // T is the receiver's class, R the class that declares the member
    // function (a base of T for a virtual function connected through it).
    template <class T, class R>
    void Connect(T* inReceiver, IMessageable* inMessageable, void (R::*inMethod)())
    {
        auto* d = new VSignalDelegateT_0<R, void (R::*)()>(inMessageable, inReceiver, inReceiver, inMethod);
        ConnectDelegate(d);
        // Gives back the creation count; from here the delegate lives by the counts others hold on
        // it, so d must not be used again.
        d->Release();
    }
    template <class T, class R>
    void Connect(T* inReceiver, void (R::*inMethod)())
    {
        Connect(inReceiver, detail_signal::MessageablePart(inReceiver), inMethod);
    }
    void operator()() { (void)Trigger(); }
    int Trigger()
    {
        // Filler for the four argument slots; VSignalDelegateT_0 ignores the message.
        VoidTypeT<void> v;
        return _TriggerExcept(nullptr, v, v, v, v);
    }
};

template <class A1>
class VSignalT_1 : public VSignal {
public:
    explicit VSignalT_1(ESignalingMode inMode) : VSignal(inMode) {}

    // The method's parameter must be exactly A1: a signal of VString does not accept a method
    // taking const VString&. This form also serves receivers that are not IMessageable themselves.
    template <class T, class R>
    void Connect(T* inReceiver, IMessageable* inMessageable, void (R::*inMethod)(A1))
    {
        auto* d = new VSignalDelegateT_1<R, void (R::*)(A1), A1>(inMessageable, inReceiver, inReceiver, inMethod);
        ConnectDelegate(d);
        d->Release();
    }
    template <class T, class R>
    void Connect(T* inReceiver, void (R::*inMethod)(A1))
    {
        Connect(inReceiver, detail_signal::MessageablePart(inReceiver), inMethod);
    }
    // The parameter is moved on since it is not used again here; Trigger then copies it into each
    // message.
    void operator()(A1 inA1) { (void)Trigger(std::move(inA1)); }
    int Trigger(A1 inA1)
    {
        VoidTypeT<void> v;
        return _TriggerExcept(nullptr, inA1, v, v, v);
    }
};

template <class A1, class A2>
class VSignalT_2 : public VSignal {
public:
    explicit VSignalT_2(ESignalingMode inMode) : VSignal(inMode) {}

    template <class T, class R>
    void Connect(T* inReceiver, IMessageable* inMessageable, void (R::*inMethod)(A1, A2))
    {
        auto* d = new VSignalDelegateT_2<R, void (R::*)(A1, A2), A1, A2>(inMessageable, inReceiver, inReceiver, inMethod);
        ConnectDelegate(d);
        d->Release();
    }
    template <class T, class R>
    void Connect(T* inReceiver, void (R::*inMethod)(A1, A2))
    {
        Connect(inReceiver, detail_signal::MessageablePart(inReceiver), inMethod);
    }
    void operator()(A1 inA1, A2 inA2) { (void)Trigger(std::move(inA1), std::move(inA2)); }
    int Trigger(A1 inA1, A2 inA2)
    {
        VoidTypeT<void> v;
        // The two fillers must stay last, matching the slots that VSignalDelegateT_2 declares in
        // its Message.
        return _TriggerExcept(nullptr, inA1, inA2, v, v);
    }
};

template <class A1, class A2, class A3>
class VSignalT_3 : public VSignal {
public:
    explicit VSignalT_3(ESignalingMode inMode) : VSignal(inMode) {}

    template <class T, class R>
    void Connect(T* inReceiver, IMessageable* inMessageable, void (R::*inMethod)(A1, A2, A3))
    {
        // T must convert both to VObject, for the base class, and to R, for the call.
        auto* d =
            new VSignalDelegateT_3<R, void (R::*)(A1, A2, A3), A1, A2, A3>(inMessageable, inReceiver, inReceiver, inMethod);
        ConnectDelegate(d);
        d->Release();
    }
    template <class T, class R>
    void Connect(T* inReceiver, void (R::*inMethod)(A1, A2, A3))
    {
        Connect(inReceiver, detail_signal::MessageablePart(inReceiver), inMethod);
    }
    void operator()(A1 inA1, A2 inA2, A3 inA3) { (void)Trigger(std::move(inA1), std::move(inA2), std::move(inA3)); }
    int Trigger(A1 inA1, A2 inA2, A3 inA3)
    {
        VoidTypeT<void> v;
        // Three arguments leave one slot of the message free, so a fourth argument would still
        // fit, but a fifth would need a wider VSignalMessageT.
        return _TriggerExcept(nullptr, inA1, inA2, inA3, v);
    }
};

}  // namespace ovak
