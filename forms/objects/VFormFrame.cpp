/*
 * Runs the events of a form object that has sub scripts besides its own method. An event is
 * accepted if either the base class or fScripts accepts it; on execution the sub scripts go first
 * and can keep the method from running. The focus methods set the next script context, then call
 * the cycle that uses it.
 */
#include "forms/objects/detail/VFormFrame.h"

#include <memory>

VFormFrame::VFormFrame(VFormContext* inContext, obj** inRecord, int16_t inPage, const ovak::VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{}

VFormFrame::~VFormFrame() = default;

bool VFormFrame::IsScriptOk(int32_t inEvent, int32_t* outEffectiveEvent) const
{
    if (VFormObject_runtime::IsScriptOk(inEvent, outEffectiveEvent))
        return true;
    if (outEffectiveEvent != nullptr)
        *outEffectiveEvent = inEvent;
    return fScripts.AcceptsEvent(inEvent);
}

bool VFormFrame::ExecuteScript(int32_t inEvent, int32_t* outResult)
{
    int32_t returned = 0;
    const int32_t last = fScripts.ExecuteSubScripts(inEvent, &returned);
    bool ran = false;
    // A nonzero last keeps the object method from running. Otherwise the method's result replaces
    // the sub scripts' only when nonzero: with 3 from them and 0 from the method, the caller gets
    // 3.
    if (last == 0) {
        int32_t own = 0;
        ran = VFormObject_runtime::ExecuteScript(inEvent, &own);
        if (own != 0)
            returned = own;
    }
    if (outResult != nullptr)
        *outResult = returned;
    return ran || returned != 0;
}

V8ZPointer* VFormFrame::RetainSelfPointer(VScriptRef* inScript, int32_t inEvent)
{
    if (inScript != nullptr)
        if (V8ZPointer* own = inScript->RetainSelfPointer(inEvent))
            return own;
    if (V8ZPointer* context = fScripts.RetainSelfPointer())
        return context;
    // The base gets null because inScript, if there was one, has already been asked.
    return VFormObject_runtime::RetainSelfPointer(nullptr, inEvent);
}

// The focus events run the object method only: a context of scope "none"
// is in use while their cycle runs.
bool VFormFrame::DoTakeFocus()
{
    fScripts.SetNextScriptContext(std::make_unique<VFrameScriptContext>(VFrameScriptContext::kEvent_OfTheCycle, nullptr,
                                                                        VFrameScriptContext::kScope_None, nullptr));
    (void)fScripts.CallCycle(15, true);
    return true;
}

bool VFormFrame::DoLoseFocus(bool inValidate)
{
    // Without validation no cycle runs, and the answer is still true.
    if (inValidate) {
        fScripts.SetNextScriptContext(std::make_unique<VFrameScriptContext>(
            VFrameScriptContext::kEvent_OfTheCycle, nullptr, VFrameScriptContext::kScope_None, nullptr));
        (void)fScripts.CallCycle(14, true);
    }
    return true;
}
