/*
 * Runs an owner's sub-scripts for events and lets a caller prepare a context that narrows the next
 * cycle to one sub-script, replaces its event or supplies a self pointer. The prepared context
 * waits in fNext until CallCycle takes it, stamps it with the current depth and calls the owner.
 * During that cycle IsAllowed and RetainSelfPointer compare the stamp with fDepth, so a nested
 * cycle does not inherit the context. fSubScripts and fLastResults are parallel and have to grow
 * together, since Run uses one index for both.
 */
#include "forms/objects/detail/VFrameScriptMgr.h"

#include "database/V8ZDatabase.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/IObjectForm.h"
#include "values/context/V8ZPointer.h"

using namespace ovak;

VFrameScriptContext::VFrameScriptContext(int32_t inEvent, V8ZPointer* inSelf, uint8_t inScope, VScriptRef* inSubScript)
    : fEvent(inEvent), fSelf(inSelf), fScope(inScope), fSubScript(inSubScript)
{}

VFrameScriptContext::~VFrameScriptContext() = default;

void VFrameScriptMgr::AddSubScriptRef(std::unique_ptr<VScriptRef> inRef)
{
    if (!inRef)
        return;
    fSubScripts.push_back(std::move(inRef));
    fLastResults.push_back(0);
}

void VFrameScriptMgr::SetNextScriptContext(std::unique_ptr<VFrameScriptContext> inContext)
{
    fNext = std::move(inContext);
}

int32_t VFrameScriptMgr::CallCycle(int32_t inEvent, bool inFlag)
{
    if (fOwner == nullptr || !fEnabled)
        return 0;
    ++fDepth;
    int32_t result = 0;
    // Identifies the taken context after the owner call. A script may have put a new context in
    // fNext meanwhile, and that one must survive the reset below. The address is compared before
    // anything is read through this pointer.
    VFrameScriptContext* used = nullptr;
    if (fNext != nullptr && !fNext->fInUse) {
        used = fNext.get();
        used->fDepth = fDepth;
        used->fInUse = true;
        // The marker kEvent_OfTheCycle means "use the caller's event"; another event in the
        // context replaces inEvent. If both are the marker, the owner is not called but the
        // context is still used up.
        const int32_t event = used->fEvent == VFrameScriptContext::kEvent_OfTheCycle ? inEvent : used->fEvent;
        if (event != VFrameScriptContext::kEvent_OfTheCycle)
            result = fOwner->CallCycle(event, 0, inFlag);
    } else if (inEvent != VFrameScriptContext::kEvent_OfTheCycle) {
        result = fOwner->CallCycle(inEvent, 0, inFlag);
    }
    for (int32_t& last : fLastResults)
        last = 0;
    // The context this call took ends with it.
    if (used != nullptr && fNext.get() == used && used->fInUse && used->fDepth == fDepth)
        fNext.reset();
    --fDepth;
    return result;
}

bool VFrameScriptMgr::CanRun() const
{
    if (fOwner == nullptr)
        return false;
    VFormContext* context = fOwner->GetFormContext();
    const IObjectForm* form = IObjectForm::From(context);
    // An internal dialog may still run scripts while its form is disabled for quitting.
    return form == nullptr || !form->IsDisabledForQuit() || context->IsInternalDialog();
}

bool VFrameScriptMgr::IsAllowed(const VScriptRef* inRef) const
{
    // A context in use by an outer cycle is no context for the cycles
    // nested inside its methods: they run every sub-script.
    if (fNext == nullptr || (fNext->fInUse && fNext->fDepth != fDepth))
        return true;
    // A context that is still waiting blocks every sub-script until CallCycle marks it in use.
    if (!fNext->fInUse)
        return false;
    return fNext->fScope == VFrameScriptContext::kScope_All ||
           (fNext->fScope == VFrameScriptContext::kScope_One && fNext->fSubScript == inRef);
}

int32_t VFrameScriptMgr::Run(int32_t inEvent, size_t inIndex, int32_t* ioReturned)
{
    VScriptRef* ref = fSubScripts[inIndex].get();
    int32_t effective = inEvent;
    V8ZDatabase* database = fOwner->GetDatabase();
    if (database == nullptr || !IsAllowed(ref) || !ref->IsScriptOk(inEvent, &effective))
        return 0;
    int32_t returned = 0;
    (void)database->ExecuteScript(fOwner, ref, effective, &returned);
    fLastResults[inIndex] = returned;
    if (returned != 0 && ioReturned != nullptr)
        *ioReturned = returned;
    return returned;
}

int32_t VFrameScriptMgr::ExecuteSubScripts(int32_t inEvent, int32_t* outResult)
{
    int32_t returned = 0, last = 0;
    // Sub-scripts run in the order they were added, and the first nonzero result stops the rest.
    if (CanRun())
        for (size_t i = 0; i < fSubScripts.size() && last == 0; ++i)
            last = Run(inEvent, i, &returned);
    if (outResult != nullptr)
        *outResult = returned;
    return last;
}

int32_t VFrameScriptMgr::ExecuteSubScript(int32_t inEvent, VScriptRef* inRef, int32_t* outResult)
{
    int32_t returned = 0, last = 0;
    if (CanRun())
        for (size_t i = 0; i < fSubScripts.size(); ++i)
            if (fSubScripts[i].get() == inRef)
                last = Run(inEvent, i, &returned);
    if (outResult != nullptr)
        *outResult = returned;
    return last;
}

bool VFrameScriptMgr::AcceptsEvent(int32_t inEvent) const
{
    for (const auto& ref : fSubScripts)
        if (ref->HandlesEvent(inEvent))
            return true;
    return false;
}

V8ZPointer* VFrameScriptMgr::RetainSelfPointer() const
{
    // A nested cycle has a higher fDepth than the stamp and so gets null, even though the outer
    // context is still in fNext.
    if (fNext == nullptr || !fNext->fInUse || fNext->fDepth != fDepth || fNext->fSelf == nullptr)
        return nullptr;
    return fNext->fSelf.Retain();
}
