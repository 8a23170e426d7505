// What every plug-in area answers the data entry (VFormPluginAreaAnswers.h).
#include "forms/objects/VFormPluginAreaAnswers.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

// Turns the data entry's key and mouse stages into calls on a plug-in area and answers whether the
// form may still act on them. Keys are handled at the first stage alone, the mouse while it is
// captured or on a release the object accepts; anything else is left to the form.
VFormObject_runtime::EFormKeyAnswer
PluginAreaFormKey(IFormPluginArea& ioArea, VFormObject_runtime::EFormKeyStage inStage, const VKeyEvent& inKey)
{
    using Answer = VFormObject_runtime::EFormKeyAnswer;
    if (inStage != VFormObject_runtime::EFormKeyStage::kFirst ||
        (VFormObject_runtime::IsTabKey(inKey) && !ioArea.KeepsTabKey()))
        return Answer::kPass;
    (void)ioArea.DoKey(inKey);
    const bool closing = VFormObject_runtime::IsReturnKey(inKey) || VFormObject_runtime::IsEscapeKey(inKey);
    // An Escape the area does not keep has already gone through DoKey, yet answers kSeen rather
    // than kUsed.
    return !closing || ioArea.KeepsClosingKeys() ? Answer::kUsed : Answer::kSeen;
}

bool PluginAreaFormMouse(IFormPluginArea& ioArea, const VFormObject_runtime& inObject,
                         VFormObject_runtime::EFormMouseStage inStage, const VMouseEvent& inMouse)
{
    if (inStage == VFormObject_runtime::EFormMouseStage::kCaptured) {
        if (inMouse.GetSubKind() == kEventSub_MouseUp)
            ioArea.DoMouseUp(inMouse);
        else if (inMouse.GetSubKind() == kEventSub_MouseMoved)
            ioArea.DoCapturedMouseMove(inMouse);
        // A captured mouse is claimed even for subkinds that reach neither call.
        return true;
    }
    if (inStage == VFormObject_runtime::EFormMouseStage::kRelease && inObject.AcceptClic(-1, true)) {
        ioArea.DoMouseUp(inMouse);
        return true;
    }
    return false;
}
