// The Signal object: a language object backed by a semaphore owned by no
// process, with the read-only property "signaled" and the member functions
// "wait" (with an optional time-out in seconds) and "trigger". A triggered
// Signal stays triggered; every process waiting on it wakes.
#include <cmath>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int32_t sig_kNotASignal = -10729;
constexpr int32_t sig_kReadOnly = -10702;

// Backs a Signal's language object and answers for "signaled" itself. "wait", "trigger" and
// "description" are ordinary properties that sig_NewSignalObject puts on the VJSONObject, so the
// state lives in the semaphore and the rest in the object.
class VSignalObject : public IJSONObject {
public:
    // A constructor cannot return a failure, so a failed allocation leaves fSemaphore null.
    // sig_NewSignalObject checks GetSemaphore() before it uses the new impl.
    VSignalObject() { fSemaphore.Adopt(new (std::nothrow) V8ZSemaphore(-1)); }

    // The pointer is borrowed: fSemaphore keeps the reference, and the caller must not release it.
    V8ZSemaphore* GetSemaphore() const { return fSemaphore.Get(); }
    bool IsSignaled() const { return fSemaphore != nullptr && fSemaphore->IsSignaled(); }

    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        // The state is read from the semaphore at each call, not stored as a property. Other names
        // are declined here, "description" and the two functions among them.
        if (!inName.EqualToStringRaw(VString("signaled")))
            return kJSONImpl_NotHandled;
        outValue = VJSONValue(IsSignaled() ? JSON_true : JSON_false);
        return kJSONImpl_Handled;
    }
    int IJSON_SetProperty(VJSONObject*, const VString& inName, const VJSONValue&) override
    {
        // Only "signaled" is refused. Declining other names matters to sig_NewSignalObject, which
        // sets "wait", "trigger" and "description" through SetProperty on an object that already
        // has this impl.
        if (!inName.EqualToStringRaw(VString("signaled")))
            return kJSONImpl_NotHandled;
        (void)vThrowError(LanguageErrorCode(sig_kReadOnly));
        return kJSONImpl_Error;
    }
    int IJSON_RemoveProperty(VJSONObject*, const VString& inName) override
    {
        return inName.EqualToStringRaw(VString("signaled")) ? kJSONImpl_Error : kJSONImpl_NotHandled;
    }
    int IJSON_Stringify(const VJSONObject*, VJSONWriter&, VString& outText, VError& outError) const override
    {
        // The inner quotes are part of the result, so the text is a valid JSON string. It is the
        // same whether or not the Signal is triggered.
        outText = VString("\"[object Signal]\"");
        outError = VE_OK;
        return kJSONImpl_Handled;
    }
    int IJSON_Clone(const VJSONObject* inObject, VJSONCloner&, VJSONValue& outClone, VError& outError) const override;
    bool IJSON_GetClassName(VString& outName) const override
    {
        outName = VString("Signal");
        return true;
    }
    bool IJSON_IsSharable() const override { return true; }
    // "Signal: " and the description given at creation (else "Signal"),
    // then ", SIGNALED" once triggered.
    int IJSON_GetDescription(const VJSONObject* inObject, VString& outText) const override
    {
        // The object's own read takes its storage lock.
        VString description;
        if (inObject != nullptr)
            (void)inObject->GetPropertyAsString(VString("description"), description);
        // A missing and an empty description give the same text. With the description "load", a
        // triggered Signal reads "Signal: load, SIGNALED".
        if (description.IsEmpty()) {
            outText = VString("Signal");
        } else {
            outText = VString("Signal: ");
            outText += description;
        }
        if (IsSignaled())
            outText += VString(", SIGNALED");
        return kJSONImpl_Handled;
    }

private:
    VRefPtr<V8ZSemaphore> fSemaphore;
};

// The Signal behind the object a member function is called on, or null.
VSignalObject* sig_SignalOf(const VJSONObject* inObject)
{
    // The cast gives null for an object with another kind of impl, so calling "wait" or "trigger"
    // on a foreign object ends in sig_kNotASignal.
    return inObject != nullptr ? dynamic_cast<VSignalObject*>(inObject->GetImpl()) : nullptr;
}

// One class serves both member functions, and fWait selects which. It keeps no link to a Signal:
// the target is found from the "this" object of each call.
class VSignalFunction : public IJSONObject {
public:
    explicit VSignalFunction(bool inWait) : fWait(inWait) {}

    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext& ioContext) override
    {
        VSignalObject* signal = sig_SignalOf(ioContext.GetThisObject());
        if (signal == nullptr || signal->GetSemaphore() == nullptr) {
            (void)vThrowError(LanguageErrorCode(sig_kNotASignal));
            // "wait" yields a boolean even when it fails, while "trigger" sets no result on either
            // path.
            if (fWait)
                ioContext.SetResult(VJSONValue(JSON_false));
            return kJSONImpl_Error;
        }
        if (!fWait) {
            signal->GetSemaphore()->Signal();
            return kJSONImpl_Handled;
        }
        std::vector<VJSONValue> parameters;
        ioContext.GetParametersAsJSONValues(parameters);
        // Used when the time-out is absent or not a number: the largest int32_t, 2147483647 ms.
        int32_t ms = 0x7FFFFFFF;
        if (!parameters.empty() && parameters[0].IsNumber()) {
            // Seconds become whole milliseconds, with the fraction dropped: 1.5 gives 1500 and
            // 0.0004 gives 0. Negative values end as 0, and 3000000 seconds, or 3000000000 ms, is
            // capped at 0x7FFFFFFF on the next line.
            const double value = std::trunc(parameters[0].GetNumber() * 1000.0);
            ms = value <= 0 ? 0 : value >= double(0x7FFFFFFF) ? 0x7FFFFFFF : int32_t(value);
        }
        const bool signaled = signal->GetSemaphore()->WaitSignaled(ms);
        ioContext.SetResult(VJSONValue(signaled ? JSON_true : JSON_false));
        return kJSONImpl_Handled;
    }
    bool IJSON_IsSharable() const override { return true; }

private:
    bool fWait;
};

// A new language object backed by a new, untriggered Signal (count 1 for
// the caller), or null when memory runs out.
VJSONObject* sig_NewSignalObject(const VString* inDescription)
{
    // Each allocation is adopted by a VRefPtr at once, so an early return releases whatever was
    // already made.
    VRefPtr<VSignalObject> impl;
    impl.Adopt(new (std::nothrow) VSignalObject);
    if (impl == nullptr || impl->GetSemaphore() == nullptr)
        return nullptr;
    VRefPtr<VJSONObject> object;
    object.Adopt(new (std::nothrow) VJSONObject(impl.Get()));
    VRefPtr<VSignalFunction> wait;
    wait.Adopt(new (std::nothrow) VSignalFunction(true));
    VRefPtr<VSignalFunction> trigger;
    trigger.Adopt(new (std::nothrow) VSignalFunction(false));
    // A Signal is a shared object: processes it is passed to change its
    // properties under Use, and all of them see the same object.
    VRefPtr<VStorageLocker> locker;
    locker.Adopt(new (std::nothrow) VStorageLocker);
    // This test comes before wait.Get() and trigger.Get() are wrapped in objects below.
    if (object == nullptr || wait == nullptr || trigger == nullptr || locker == nullptr)
        return nullptr;
    VRefPtr<VJSONObject> waitObject;
    waitObject.Adopt(new (std::nothrow) VJSONObject(wait.Get()));
    VRefPtr<VJSONObject> triggerObject;
    triggerObject.Adopt(new (std::nothrow) VJSONObject(trigger.Get()));
    if (waitObject == nullptr || triggerObject == nullptr ||
        !object->SetProperty(VString("wait"), VJSONValue(waitObject.Get())) ||
        !object->SetProperty(VString("trigger"), VJSONValue(triggerObject.Get())))
        return nullptr;
    // The functions are set before the locker is attached, so they need no Use. From here on a
    // property change does, which is why the description is set inside a StStorageLockerUse.
    object->SetStorage(locker.Get());
    // Null means no "description" property at all, whereas an empty string still creates one.
    if (inDescription != nullptr) {
        StStorageLockerUse use(locker.Get());
        if (!object->SetProperty(VString("description"), VJSONValue(*inDescription)))
            return nullptr;
    }
    // Forget gives up the local reference without releasing it, so the caller must adopt the
    // result.
    return object.Forget();
}

int VSignalObject::IJSON_Clone(const VJSONObject* inObject, VJSONCloner&, VJSONValue& outClone,
                               VError& outError) const
{
    // A clone is a new, independent and untriggered Signal with the description.
    VString description;
    // The value is read raw to keep its type: a description that is absent or not a string leaves
    // the clone without one. Other properties added to the source are not carried over.
    const VJSONValue value = inObject != nullptr ? inObject->GetProperty(VString("description")) : VJSONValue();
    if (value.IsString())
        value.GetString(description);
    VRefPtr<VJSONObject> clone;
    clone.Adopt(sig_NewSignalObject(value.IsString() ? &description : nullptr));
    if (clone == nullptr) {
        outError = VE_MEMORY_FULL;
        return kJSONImpl_Error;
    }
    outClone = VJSONValue(clone.Get());
    outError = VE_OK;
    return kJSONImpl_Handled;
}

void do_NewSignal(runtime8zLink* inLink)
{
    VString description;
    // Three outcomes matter: a failed read stops the command, an omitted parameter passes null on,
    // and a given one passes the text, even if empty.
    const VOptParam descriptionRead = GetStringOptParam(inLink, 1, description);
    if (descriptionRead.Failed())
        return;
    const bool described = bool(descriptionRead);
    VRefPtr<VJSONObject> object;
    object.Adopt(sig_NewSignalObject(described ? &description : nullptr));
    if (object == nullptr) {
        zsyntax(-108, inLink);
        return;
    }
    returnJSONObject(inLink, object.Get());
}

}  // namespace

void InstallCommands_signals()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_NewSignal, &do_NewSignal},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
