// The binary form editor's tracker kinds: each step goes to the editor's
// method of the kind, with the tracker.
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTrackerIFF.h"

#include "formeditor/layout/LayoutEditor.h"

namespace ovak {

// The threshold of 3 is strict: a press at h 100 is still a click at 103 and starts to move the
// selection at 104. By then the base has moved fStart to the crossing point.
VLayoutEditorTracker_Move::VLayoutEditorTracker_Move(LayoutEditor* inEditor, ::LayoutObject* inObject,
                                                     bool inWasSelected)
    : VLayoutEditorTrackerIFF(inEditor, 3), fObject(inObject), fWasSelected(inWasSelected)
{}

bool VLayoutEditorTracker_Move::DoMouseDown(Point inPoint)
{
    // Set before the editor is called, because its method gets only the tracker and reads the
    // press from there.
    fPressForm = fEditor->ViewToForm(inPoint);
    return fEditor->TrackMove_DoMouseDown(this);
}
void VLayoutEditorTracker_Move::DoTrackBegin()
{
    // Crossing the threshold moved fStart, so the form point is taken again. With the old one the
    // selection would jump by the few pixels spent getting past the threshold.
    fPressForm = fEditor->ViewToForm(fStart);
    fEditor->TrackMove_DoTrackBegin(this);
}
void VLayoutEditorTracker_Move::DoMouseMove(Point inPoint) { fEditor->TrackMove_DoMouseMove(this, inPoint, false); }
// The release point is dropped: fMoveOnRelease is false for these kinds, so the drag ends where
// the last move left it.
void VLayoutEditorTracker_Move::DoMouseUp(Point) { fEditor->TrackMove_DoMouseUp(this); }
void VLayoutEditorTracker_Move::DoMouseCaptureIdle(Point inPoint)
{
    // The base passes idle ticks on without looking at fBegan. Without this test, a press held
    // still would move objects before DoTrackBegin had prepared the drag.
    if (fBegan)
        fEditor->TrackMove_DoMouseMove(this, inPoint, true);
}
void VLayoutEditorTracker_Move::DoCancelTracking() { fEditor->TrackMove_DoCancelTracking(this); }

// With threshold 0 the first move starts the drag at once and fStart stays at the press, so
// fPressForm needs no second conversion in DoTrackBegin.
VLayoutEditorTracker_Resize::VLayoutEditorTracker_Resize(LayoutEditor* inEditor, int16_t inHandle,
                                                         ::LayoutObject* inObject, bool inFromHandle, bool inCreate,
                                                         int16_t inTool)
    : VLayoutEditorTrackerIFF(inEditor, 0), fHandle(inHandle), fObject(inObject), fFromHandle(inFromHandle),
      fCreate(inCreate), fTool(inTool)
{}

bool VLayoutEditorTracker_Resize::DoMouseDown(Point inPoint)
{
    fPressForm = fEditor->ViewToForm(inPoint);
    return fEditor->TrackResize_DoMouseDown(this);
}
void VLayoutEditorTracker_Resize::DoTrackBegin() { fEditor->TrackResize_DoTrackBegin(this); }
void VLayoutEditorTracker_Resize::DoMouseMove(Point inPoint) { fEditor->TrackResize_DoMouseMove(this, inPoint, false); }
void VLayoutEditorTracker_Resize::DoMouseUp(Point) { fEditor->TrackResize_DoMouseUp(this); }
void VLayoutEditorTracker_Resize::DoMouseCaptureIdle(Point inPoint)
{
    if (fBegan)
        fEditor->TrackResize_DoMouseMove(this, inPoint, true);
}
void VLayoutEditorTracker_Resize::DoCancelTracking() { fEditor->TrackResize_DoCancelTracking(this); }

bool VLayoutEditorTracker_Taquet::DoMouseDown(Point inPoint)
{
    fPressForm = fEditor->ViewToForm(inPoint);
    return fEditor->TrackTaquet_DoMouseDown(this);
}
void VLayoutEditorTracker_Taquet::DoMouseMove(Point inPoint) { fEditor->TrackTaquet_DoMouseMove(this, inPoint, false); }
void VLayoutEditorTracker_Taquet::DoMouseUp(Point) { fEditor->TrackTaquet_DoMouseUp(this); }
// Not guarded by fBegan, and this kind has no DoTrackBegin: a tick may come before the first move,
// so what the editor's move step needs must be ready after DoMouseDown.
void VLayoutEditorTracker_Taquet::DoMouseCaptureIdle(Point inPoint)
{
    fEditor->TrackTaquet_DoMouseMove(this, inPoint, true);
}
void VLayoutEditorTracker_Taquet::DoCancelTracking() { fEditor->TrackTaquet_DoCancelTracking(this); }

bool VLayoutEditorTracker_EntryOrder::DoMouseDown(Point inPoint)
{
    fPressForm = fEditor->ViewToForm(inPoint);
    return fEditor->TrackEntryOrder_DoMouseDown(this);
}
void VLayoutEditorTracker_EntryOrder::DoMouseMove(Point inPoint)
{
    fEditor->TrackEntryOrder_DoMouseMove(this, inPoint, false);
}
void VLayoutEditorTracker_EntryOrder::DoMouseUp(Point) { fEditor->TrackEntryOrder_DoMouseUp(this); }
void VLayoutEditorTracker_EntryOrder::DoMouseCaptureIdle(Point inPoint)
{
    fEditor->TrackEntryOrder_DoMouseMove(this, inPoint, true);
}
// The drag acts only on its release, so forgetting the target is enough and the editor is not
// called.
void VLayoutEditorTracker_EntryOrder::DoCancelTracking() { fTarget = nullptr; }

bool VLayoutEditorTracker_RectangularSel::DoMouseDown(Point inPoint)
{
    fPressForm = fEditor->ViewToForm(inPoint);
    return fEditor->RectangularSel_DoMouseDown(this);
}
void VLayoutEditorTracker_RectangularSel::DoMouseMove(Point inPoint)
{
    fEditor->RectangularSel_DoMouseMove(this, inPoint, false);
}
void VLayoutEditorTracker_RectangularSel::DoMouseUp(Point) { fEditor->RectangularSel_DoMouseUp(this); }
void VLayoutEditorTracker_RectangularSel::DoMouseCaptureIdle(Point inPoint)
{
    fEditor->RectangularSel_DoMouseMove(this, inPoint, true);
}
void VLayoutEditorTracker_RectangularSel::DoCancelTracking() { fEditor->RectangularSel_DoCancelTracking(this); }

// Accepts the press without the selection's press step. Moves and the inherited idle ticks share
// the marquee code of the selection tracker; only the release differs, and it zooms instead of
// selecting.
bool VLayoutEditorTracker_Zoom::DoMouseDown(Point inPoint)
{
    fPressForm = fEditor->ViewToForm(inPoint);
    return true;
}
void VLayoutEditorTracker_Zoom::DoMouseMove(Point inPoint)
{
    fEditor->RectangularSel_DoMouseMove(this, inPoint, false);
}
void VLayoutEditorTracker_Zoom::DoMouseUp(Point) { fEditor->TrackZoom_DoMouseUp(this); }
void VLayoutEditorTracker_Zoom::DoCancelTracking() { fShown = false; }

bool VLayoutEditorTracker_Hand::DoMouseDown(Point inPoint)
{
    fPressForm = fEditor->ViewToForm(inPoint);
    return fEditor->TrackHand_DoMouseDown(this);
}
// The hand scrolls during its moves, so start, release and cancel have nothing to do; a cancel
// keeps the scroll reached so far.
void VLayoutEditorTracker_Hand::DoTrackBegin() {}
void VLayoutEditorTracker_Hand::DoMouseMove(Point inPoint) { fEditor->TrackHand_DoMouseMove(this, inPoint); }
void VLayoutEditorTracker_Hand::DoMouseUp(Point) {}
void VLayoutEditorTracker_Hand::DoCancelTracking() {}

// Leaves fPressForm at 0,0, unlike the other kinds, so the editor's scroll bar methods have to
// work from the tracker's view points.
bool VLayoutEditorTracker_ScrollBar::DoMouseDown(Point) { return fEditor->TrackScrollBar_DoMouseDown(this); }
void VLayoutEditorTracker_ScrollBar::DoMouseMove(Point inPoint) { fEditor->TrackScrollBar_DoMouseMove(this, inPoint); }
void VLayoutEditorTracker_ScrollBar::DoMouseCaptureIdle(Point inPoint)
{
    fEditor->TrackScrollBar_DoMouseCaptureIdle(this, inPoint);
}

}   // namespace ovak
