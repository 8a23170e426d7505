// Text dragged out of a text entry and dropped into one: the selected text
// goes on the drag's pasteboard, a drop puts it in at the character under
// the mouse, and text moved elsewhere leaves its entry.
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"

#include "forms/objects/VFormObject_TextEdit.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

using formevent::kEvent_AfterEdit;
// A drop on the dragged text itself within half a second is a click.
constexpr uint32_t kQuickClickTicks = 30;

}   // namespace

bool VFormObject_TextEdit::CanStartTextDrag(const VPoint& inPoint) const
{
    if (fView == nullptr || !IsFocused() || !GetIsAutomaticDrag() || !fView->IsDragAllowed() || IsPassword())
        return false;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    const int32_t offset = OffsetAt(inPoint);
    return start < end && offset >= start && offset <= end && GetTextRect().Contains(inPoint);
}

void VFormObject_TextEdit::PrepareTextDrag(VScrap& ioScrap, uint32_t inTicks)
{
    if (fView == nullptr)
        return;
    int32_t start = 0, end = 0;
    fView->GetSelection(start, end);
    if (end < 0)
        end = int32_t(fView->GetTextLength());
    fDraggedStart = start;
    fDraggedEnd = end;
    fDragStartTicks = inTicks;
    fView->CopySelectionToScrap(ioScrap);
}

bool VFormObject_TextEdit::CanAcceptTextDrop(const VScrap& inScrap) const
{
    return GetIsAutomaticDrop() && !IsDimmed() && GetEnterable() && inScrap.IsTextAvailable() && IsVisible();
}

bool VFormObject_TextEdit::DropText(const VScrap& inScrap, const VPoint& inPoint, bool inFromItself, bool inCopy,
                                    uint32_t inTicks)
{
    // Dropped back at once: a click, not a drag.
    if (inFromItself && inTicks - fDragStartTicks < kQuickClickTicks) {
        ClearDraggedSelection();
        return false;
    }
    // The data entry gave the entry the focus first.
    VString text;
    if (!IsFocused() || fView == nullptr || (fView->GetFlags() & VStyledTextEditView::kSTEV_ReadOnly) != 0 ||
        !inScrap.GetText(text))
        return false;
    int32_t offset = OffsetAt(inPoint);
    fView->BeginGroupUndo();
    if (inFromItself && !inCopy && HasDraggedSelection()) {
        // Moved inside the entry: dropped on the text itself, nothing moves.
        if (offset > fDraggedStart && offset < fDraggedEnd) {
            fView->EndGroupUndo();
            ClearDraggedSelection();
            return false;
        }
        if (offset >= fDraggedEnd)
            offset -= fDraggedEnd - fDraggedStart;
        fView->Select(fDraggedStart, fDraggedEnd, false);
        (void)fView->DeleteBackward();
    }
    ClearDraggedSelection();
    offset = std::clamp(offset, 0, int32_t(fView->GetTextLength()));
    fView->Select(offset, offset, false);
    const int32_t before = int32_t(fView->GetTextLength());
    (void)fView->InsertScrap(inScrap);
    fView->Select(offset, offset + int32_t(fView->GetTextLength()) - before, false);
    fView->EndGroupUndo();
    SetEditedTextDirty(true);
    Inval(false, true);
    (void)CallCycle(kEvent_AfterEdit);
    return true;
}

void VFormObject_TextEdit::RemoveDraggedSelection()
{
    if (fView == nullptr || !HasDraggedSelection())
        return;
    const int32_t length = int32_t(fView->GetTextLength());
    const int32_t start = std::min(fDraggedStart, length), end = std::min(fDraggedEnd, length);
    ClearDraggedSelection();
    if (start >= end)
        return;
    fView->Select(start, end, false);
    (void)fView->DeleteBackward();
    SetEditedTextDirty(true);
    Inval(false, true);
}

void VFormObject_TextEdit::PutBackText(const VString& inText, int32_t inOffset)
{
    if (fView == nullptr || inText.IsEmpty())
        return;
    const int32_t offset = std::clamp(inOffset, 0, int32_t(fView->GetTextLength()));
    fView->Select(offset, offset, false);
    (void)fView->TypeText(inText);
    fView->Select(offset, offset + int32_t(inText.GetLength()), false);
    SetEditedTextDirty(true);
    Inval(false, true);
}
