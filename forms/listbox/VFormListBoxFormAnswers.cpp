// What the array list box answers when the data entry offers it a key or a
// release: the keys of the cell it edits, its own keys while it has the
// focus, and the release that finishes what a press left pending.
#include "forms/listbox/VFormListBox.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

VFormObject_runtime::EFormKeyAnswer VFormListBox::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    // The cell being edited takes the keys first, whoever has the focus.
    if (inStage == EFormKeyStage::kEditingCell)
        return IsCurEdited() && DoCellEditKey(inKey) ? EFormKeyAnswer::kUsed : EFormKeyAnswer::kPass;
    // Focused, it takes its own keys but Tab, Return and Escape, which move
    // the form's focus, accept it and cancel it, and the command keys.
    if (inStage == EFormKeyStage::kBeforeShortcuts && !IsTabKey(inKey) && !IsReturnKey(inKey) && !IsEscapeKey(inKey) &&
        (inKey.GetModifiers() & kModifier_Command) == 0) {
        bool handled = false;
        (void)DoKeyDown(inKey, handled);
        return EFormKeyAnswer::kUsed;
    }
    return VFormFrame::DoFormKey(inStage, inKey);
}

bool VFormListBox::DoFormMouse(EFormMouseStage inStage, const VMouseEvent& inMouse, const VPoint& inWindowLocal,
                               const VPoint& inFormPoint)
{
    if (inStage == EFormMouseStage::kReleaseAnywhere) {
        (void)HandleMouseEvent(inMouse, inWindowLocal);
        return false;
    }
    return VFormFrame::DoFormMouse(inStage, inMouse, inWindowLocal, inFormPoint);
}
