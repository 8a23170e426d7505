// The drawing of a data entry's form in its window: the form context
// draws the region, the entries show what is typed into them and the
// controls draw themselves with their tracked look.
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_ListControls.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "platform/graphics/VGraphicContext.h"

using namespace ovak;

void saisierec_runtime::DrawRegion(VGraphicContext& ioContext, const VRegion& inRegion)
{
    VFormContext_runtime::DrawRegion(&ioContext, inRegion);
    // What the process wrote into its message window lies over the form.
    if (fMessageInfo)
        fMessageInfo->Replay(ioContext, GetFormBounds());
}

void saisierec_runtime::PaintObject(VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag)
{
    // A combo box draws its frame and list arrow around its text.
    if (auto* combo = dynamic_cast<VFormObject_ComboBox*>(&inObject)) {
        combo->Paint(&ioContext, IsPrinting());
        return;
    }
    // A text entry draws itself: its typed text with the selection while it
    // has the focus, its display form otherwise.
    if (auto* edit = dynamic_cast<VFormObject_TextEdit*>(&inObject)) {
        edit->Draw(ioContext, inObject.GetViewRect(-1), &inObject == GetFocus());
        return;
    }
    // Controls draw themselves, with their tracked look.
    if (auto* control = dynamic_cast<VFormObject_Control*>(&inObject);
        control != nullptr && inObject.GetActiveRecord() != nullptr &&
        (inObject.IsButton() || dynamic_cast<VFormObject_BooleanField*>(control) != nullptr) &&
        VI_Manager::GetScreenHandler() != nullptr) {
        control->Paint(&ioContext, IsPrinting());
        return;
    }
    VFormContext_runtime::PaintObject(ioContext, inObject, inPaintFlag);
}

VString saisierec_runtime::GetEntryText(const VFormObject_runtime& inObject) const
{
    return &inObject == GetFocus() ? inObject.GetEditText() : GetObjectValueText(&inObject);
}
