// A form object that runs further methods (sub-scripts) in its own event
// cycles: the base of the list box, whose column methods are its
// sub-scripts. In a cycle the allowed sub-scripts run first, with the
// cycle's event; the object method runs only when they returned 0. The
// focus events run the object method alone.
// Thread rule: used by the process that shows the form.
#pragma once

#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/detail/VFrameScriptMgr.h"

class VFormFrame : public VFormObject_runtime {
public:
    VFormFrame(VFormContext* inContext, obj** inRecord, int16_t inPage, const ovak::VJSONObject* inDefinition);
    ~VFormFrame() override;

    VFrameScriptMgr& GetScriptMgr() { return fScripts; }
    const VFrameScriptMgr& GetScriptMgr() const { return fScripts; }

    // The object method accepts the event, else one of the sub-scripts.
    bool IsScriptOk(int32_t inEvent, int32_t* outEffectiveEvent) const override;
    // Sub-scripts first; a non-zero value the object method returns
    // replaces theirs. True when a method ran.
    bool ExecuteScript(int32_t inEvent, int32_t* outResult) override;
    // Self for a method: the script's own when it gives one, else the one
    // the script context of the running cycle gives, else the object's.
    V8ZPointer* RetainSelfPointer(VScriptRef* inScript, int32_t inEvent) override;

protected:
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;

private:
    VFrameScriptMgr fScripts{this};
};
