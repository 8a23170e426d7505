// The picture actions of a styled-document area that take no value: a
// picture file inserted in place of the selection (the document keeps its
// bytes), the pictures drawn again from their sources, and the selected
// floating picture moved to the front or the back of the others. Each
// change is one undo step.
#include "forms/areas/styleddoc/VFormObjectWriteActionController.h"

#include <string>

#include "forms/areas/styleddoc/VFormObject_Write.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"

using namespace ovak;

bool VFormObjectWriteActionController::_InvokePictureAction(const stCompositeAction& inAction, const Invocation& inCall)
{
    if (inAction.fHasParameter)
        return false;
    const bool insert = inAction.IsAction("insertImage"), refresh = inAction.IsAction("refreshImages");
    const bool front = inAction.IsAction("moveToFront"), back = inAction.IsAction("moveToBack");
    if (!insert && !refresh && !front && !back)
        return false;
    if (refresh) {
        // The document does not change: the view only.
        inCall.fView->RefreshImages();
        return true;
    }
    if (!inCall.fEnterable)
        return true;
    if (insert) {
        std::string bytes;
        if (!_ChoosePictureFile(bytes))
            return true;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            VRefPtr<VDocImage> picture =
                AdoptRef(ioDoc.InsertInlinePicture(inCall.fStart, inCall.fEnd, ioDoc.AddPictureData(bytes)));
            (void)picture;
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    // The stacking order: the floating picture selected, without a context
    // or in the picture's.
    const auto target = inAction.fTarget;
    VString floating;
    if ((target != stCompositeAction::kTarget_None && target != stCompositeAction::kTarget_Image) ||
        !inCall.fView->GetSelectedFixedNodeID(floating) || floating.IsEmpty())
        return true;
    inCall.fView->BeginGroupUndo();
    (void)fArea->ChangeDocument([&](VDocText& ioDoc) { (void)ioDoc.MoveFloatingPicture(floating, front); });
    inCall.fView->EndGroupUndo();
    return true;
}
