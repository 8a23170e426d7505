// Presses on the markers of a list form in the project form editor:
// deleting and copying header and break lines, and the drag of a marker
// between its neighbours, each one undo step.
#include <memory>

#include "formeditor/detail/VFormMarkers.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutTracker/detail/VLayoutEditorTrackerJSON.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"

namespace ovak {

// Answers a press on a form marker: Command deletes a header or break line, Option inserts a copy
// of it, and otherwise, or after the copy, a drag begins. The undo record is taken before the
// markers change and joins the step only once something is to be kept. The limits worked out here
// go to the tracker, which carries on with the drag after this method returns.
void LayoutEditor_JSONForm::TrackTaquet(int inIndex, Point inScreenPoint, uint32_t inModifiers, bool inWidthMarker)
{
    if (fDocument == nullptr || IsLocked())
        return;
    VLayoutDocumentProps& props = fDocument->GetProps();
    VFormMarkers& markers = props.fMarkers;
    // The markers as they are, before anything changes.
    std::unique_ptr<VJSONUndo_JSONProp> record(fDocument->CreateUndoCommand(84));
    const bool shift = (inModifiers & kModifier_Shift) != 0;
    // These values serve the width marker as they are; for the other markers the block below
    // replaces them.
    int lower = 0, upper = 1000, start = fWidthMarker, index = 0;
    if (!inWidthMarker) {
        const int count = markers.GetCount();
        if (inIndex < 0 || inIndex >= count)
            return;
        VFormMarkers::MarkerKind kind = VFormMarkers::kBody;
        int number = 0;
        (void)markers.GetMarkerKind(inIndex, kind, number);
        if ((inModifiers & kModifier_Command) != 0) {
            const bool deleted = kind == VFormMarkers::kHeader  ? markers.DeleteHeader(number, props.GetAccessor())
                                 : kind == VFormMarkers::kBreak ? markers.DeleteBreak(number, props.GetAccessor())
                                                                : false;
            // A marker that is neither a header nor a break line, or whose deletion fails, ends
            // here. No step has been opened, and the unused record is freed with its pointer.
            if (!deleted) {
                VSound::Beep();
                return;
            }
            fDocument->StartUndoCommand(10);
            fDocument->AddUndoCommand(record.release());
            DocumentChanged();
            return;
        }
        if ((inModifiers & kModifier_Option) != 0) {
            const bool isBreak = kind == VFormMarkers::kBreak;
            if (kind == VFormMarkers::kHeader || isBreak) {
                const int lines = isBreak ? markers.GetBreakCount() : markers.GetHeaderCount();
                // With 10 lines of the kind present no copy is made, but the press still goes on
                // to the drag.
                if (lines > 9) {
                    VSound::Beep();
                } else {
                    // The copy gets the same value as its source, so both lie at one position
                    // until the drag parts them.
                    const int value = isBreak ? markers.GetBreak(number) : markers.GetHeader(number);
                    (void)(isBreak ? markers.InsertBreak(number, value, false, props.GetAccessor())
                                   : markers.InsertHeader(number, value, false, props.GetAccessor()));
                }
            }
        }
        // Counted after a possible insertion, which moves the last index. With markers at 20, 60
        // and 90, a press on the middle one may move between 20 and 90; with Shift the upper limit
        // becomes 32767.
        const int last = markers.GetCount() - 1;
        lower = inIndex == 0 ? 0 : markers.GetValue(inIndex - 1, nullptr);
        upper = inIndex == last || shift ? 32767 : markers.GetValue(inIndex + 1, nullptr);
        start = markers.GetValue(inIndex, nullptr);
        index = inIndex;
    }
    // One step: the markers (an inserted copy included) and the objects.
    fDocument->StartUndoCommand(10);
    if (record)
        fDocument->AddUndoCommand(record.release());
    // The width marker moves no objects, so only the other markers save the objects' positions,
    // before the tracker can shift them.
    if (!inWidthMarker)
        fDocument->AddUndoCommand(new VJSONUndo_ChangeBounds(fDocument, fDocument->SaveObjSelPos()));
    fDocument->TouchGeometryStamp();
    fDocument->SetDirty(true);
    _StartTracker(std::make_unique<VJsonLayoutEditorTracker_Taquet>(this, inWidthMarker, index, shift && !inWidthMarker,
                                                                    lower, upper, start),
                  inScreenPoint, inModifiers);
}

}   // namespace ovak
