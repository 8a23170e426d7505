// Cross-task method calls: VMessageCallFunctor calls a member function at
// once when the caller runs in the target's task, or posts a
// VMethodCallMessage to that task, waits (serving the caller's own queue)
// and returns the result the function gave there.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace detail_call {

template <class F>
struct MemberTraits;
template <class C, class Ret, class... P>
struct MemberTraits<Ret (C::*)(P...)> {
    using Class = C;
    using Result = Ret;
    using Params = std::tuple<P...>;
};
template <class C, class Ret, class... P>
struct MemberTraits<Ret (C::*)(P...) const> : MemberTraits<Ret (C::*)(P...)> {
};

// The slot type of a result: VoidTypeT<void> for a function without one.
template <class R>
using ResultSlot = std::conditional_t<std::is_void_v<R>, VoidTypeT<void>, R>;

// A stored argument: a copy of the referenced value for a reference.
template <class P>
using Stored = std::remove_cv_t<std::remove_reference_t<P>>;

}  // namespace detail_call

template <class M>
class MessageCaller;

// A posted member-function call: the object, the function, the result slot
// and copies of the arguments (at most eight).
template <class T, class F, class R, class... A>
class VMethodCallMessage : public VMessage {
    static_assert(sizeof...(A) <= 8, "a posted call takes at most eight arguments");

public:
    using Result = detail_call::ResultSlot<R>;

    template <class... G>
    VMethodCallMessage(T* inObject, F inMethod, G&&... inArgs)
        : fObject(inObject), fMethod(inMethod), fResult(), fArgs(std::forward<G>(inArgs)...)
    {
    }
    ~VMethodCallMessage() override = default;

    const Result& GetResult() const { return fResult; }

    // Holds a new message (count 1) and releases it with the holder.
    class VRefPtr {
    public:
        template <class... G>
        VRefPtr(T* inObject, F inMethod, G&&... inArgs)
            : fMessage(new VMethodCallMessage(inObject, inMethod, std::forward<G>(inArgs)...))
        {
        }
        ~VRefPtr() { fMessage->Release(); }
        VRefPtr(const VRefPtr&) = delete;
        VRefPtr& operator=(const VRefPtr&) = delete;
        VMethodCallMessage* Get() const { return fMessage; }
        VMethodCallMessage* operator->() const { return fMessage; }

    private:
        VMethodCallMessage* fMessage;
    };

protected:
    void DoExecute() override { MessageCaller<VMethodCallMessage>::Call(this); }

private:
    friend class MessageCaller<VMethodCallMessage>;
    T* fObject;
    F fMethod;
    Result fResult;
    std::tuple<detail_call::Stored<A>...> fArgs;
};

template <class M>
class MessageCaller {
public:
    static void Call(M* inMessage)
    {
        // The message is captured by value: with a reference capture, g++ 12
        // read a wrong message pointer after the call under the address
        // sanitizer (a write past the message).
        std::apply(
            [inMessage](auto&... inArgs) {
                using Ret = decltype((inMessage->fObject->*inMessage->fMethod)(inArgs...));
                if constexpr (std::is_void_v<Ret>)
                    (inMessage->fObject->*inMessage->fMethod)(inArgs...);
                else if constexpr (std::is_same_v<typename M::Result, VoidTypeT<void>>)
                    (void)(inMessage->fObject->*inMessage->fMethod)(inArgs...);
                else
                    inMessage->fResult =
                        static_cast<typename M::Result>((inMessage->fObject->*inMessage->fMethod)(inArgs...));
            },
            inMessage->fArgs);
    }
};

// Built on the caller's stack for one call. R is the caller's result type
// (void for none); F the member function of T.
template <class R, class T, class F>
class VMessageCallFunctor {
public:
    VMessageCallFunctor(T* inObject, F inMethod, IMessageable* inTarget)
        : fObject(inObject),
          fMethod(inMethod),
          fTarget(inTarget != nullptr && inTarget->GetMessagingTask() != VTaskMgr::GetCurrentTaskID() ? inTarget
                                                                                                     : nullptr)
    {
    }

    // True when the call will be posted to another task.
    bool IsPosted() const { return fTarget != nullptr; }

    template <class... G>
    R operator()(G&&... inArgs) const
    {
        if (fTarget == nullptr) {
            if constexpr (std::is_void_v<R>)
                (void)(fObject->*fMethod)(std::forward<G>(inArgs)...);
            else
                return static_cast<R>((fObject->*fMethod)(std::forward<G>(inArgs)...));
        } else {
            return _Post(std::type_identity<typename detail_call::MemberTraits<F>::Params>(),
                         std::forward<G>(inArgs)...);
        }
    }

private:
    template <class... P, class... G>
    R _Post(std::type_identity<std::tuple<P...>>, G&&... inArgs) const
    {
        using Message = VMethodCallMessage<T, F, std::conditional_t<std::is_void_v<R>, VoidTypeT<void>, R>, P...>;
        typename Message::VRefPtr holder(fObject, fMethod, std::forward<G>(inArgs)...);
        // When the target never runs it, the result stays value-initialised
        // and the reason is on the caller's error stack.
        (void)holder->PostToAndWaitExecutingMessages(fTarget);
        if constexpr (!std::is_void_v<R>)
            return holder->GetResult();
    }

    T* fObject;
    F fMethod;
    IMessageable* fTarget;
};

}  // namespace ovak
