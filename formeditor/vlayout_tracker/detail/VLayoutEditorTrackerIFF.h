// The mouse trackers of the binary form editor, on the form editors'
// tracker template: moving the selection, resizing an object or drawing a
// new one, dragging an output marker, the selection and zoom marquees and
// the hand. Each kind keeps the state of its drag and hands every step to
// the editor's method of the same role, which does the work.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "formeditor/shared/detail/CMagneticAnchors.h"
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTracker.h"
#include "platform/graphics/VGeometry.h"

class LayoutObject;

namespace ovak {

class LayoutEditor;

// Saves a value for the length of a scope and gives it a new one; the
// saved value comes back when the scope ends.
template <class T>
class CObjectSaver {
public:
    CObjectSaver(T& ioValue, const T& inNewValue) : fValue(ioValue), fSaved(ioValue) { fValue = inNewValue; }
    ~CObjectSaver() { fValue = fSaved; }
    CObjectSaver(const CObjectSaver&) = delete;
    CObjectSaver& operator=(const CObjectSaver&) = delete;

private:
    T& fValue;
    T fSaved;
};

class VLayoutEditorTrackerIFF : public VLayoutEditorTracker<LayoutEditor> {
public:
    VLayoutEditorTrackerIFF(LayoutEditor* inEditor, int inThreshold) : VLayoutEditorTracker(inEditor, inThreshold)
    {
        // The binary editor's drags begin beyond their threshold, from
        // where it was crossed; a release ends them at the last move.
        fStrictThreshold = true;
        fMoveOnRelease = false;
    }
    // The press in form coordinates (moved with the press point when the
    // threshold is crossed).
    Point GetPressForm() const { return fPressForm; }
    void SetChanged(bool inChanged) { fChanged = inChanged; }
    void RequestEnd() { fEndRequested = true; }

protected:
    Point fPressForm{0, 0};
};

// Moves the selected objects; the press was on inObject, selected before
// it or not. Threshold 3 pixels.
class VLayoutEditorTracker_Move : public VLayoutEditorTrackerIFF {
public:
    VLayoutEditorTracker_Move(LayoutEditor* inEditor, ::LayoutObject* inObject, bool inWasSelected);

    ::LayoutObject* fObject;
    bool fWasSelected;
    bool fSavedLabels = false, fSavedShowSelection = true, fLabelsHidden = false, fAutoScrolled = false;
    bool fHoldH = false, fHoldV = false;
    int16_t fHoldPosH = 0, fHoldPosV = 0;
    Rect fEnclosing{0, 0, 0, 0};
    std::unique_ptr<CMagneticAnchors> fAnchors;
    Point fLastForm{0, 0};
    bool fSystemDrag = false;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoTrackBegin() override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoMouseCaptureIdle(Point inPoint) override;
    void DoCancelTracking() override;
};

// Resizes an object by knob inHandle (1 to 8), or with inCreate draws a
// new object of the current tool's kind (knob 4 from the press). No
// threshold.
class VLayoutEditorTracker_Resize : public VLayoutEditorTrackerIFF {
public:
    VLayoutEditorTracker_Resize(LayoutEditor* inEditor, int16_t inHandle, ::LayoutObject* inObject, bool inFromHandle,
                                bool inCreate, int16_t inTool);

    int16_t fHandle;
    ::LayoutObject* fObject;
    bool fFromHandle, fCreate;
    int16_t fTool;
    bool fWasSelected = false, fIsLine = false;
    Rect fStartBounds{0, 0, 0, 0}, fTracked{0, 0, 0, 0};
    // Which corner of the bounds the mouse moves: true for the bottom
    // (right), false for the top (left).
    bool fMoveBottom = true, fMoveRight = true;
    // Every object of the page with its bounds when the drag began.
    std::vector<std::pair<::LayoutObject*, Rect>> fSaved;
    std::unique_ptr<CMagneticAnchors> fAnchors;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoTrackBegin() override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoMouseCaptureIdle(Point inPoint) override;
    void DoCancelTracking() override;
};

// Drags output marker inIndex of the form's markers (0 the width marker
// of the horizontal ruler with inWidthMarker) between its limits.
class VLayoutEditorTracker_Taquet : public VLayoutEditorTrackerIFF {
public:
    VLayoutEditorTracker_Taquet(LayoutEditor* inEditor, int inIndex, bool inWidthMarker)
        : VLayoutEditorTrackerIFF(inEditor, 0), fIndex(inIndex), fWidthMarker(inWidthMarker)
    {}

    int fIndex;
    bool fWidthMarker;
    int16_t fLower = 0, fUpper = 32767, fPosition = 0, fStartPosition = 0;
    bool fMoveFollowing = false;
    // Whether the press was on the marker's ruler (else on its title in
    // the content).
    bool fPressedInRuler = true;
    // The titles option before the drag, which shows them.
    bool fSavedLabels = false;
    uint32_t fLastScrollTick = 0;
    std::vector<std::pair<::LayoutObject*, Rect>> fSaved;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoMouseCaptureIdle(Point inPoint) override;
    void DoCancelTracking() override;
};

// The entry-order tool's drag from an object: released over another
// object that takes part in the entry order, that one comes right after
// the pressed one (one undo step).
class VLayoutEditorTracker_EntryOrder : public VLayoutEditorTrackerIFF {
public:
    VLayoutEditorTracker_EntryOrder(LayoutEditor* inEditor, ::LayoutObject* inSource)
        : VLayoutEditorTrackerIFF(inEditor, 0), fSource(inSource)
    {}

    ::LayoutObject* fSource;
    ::LayoutObject* fTarget = nullptr;
    Point fArrowEnd{0, 0};

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoMouseCaptureIdle(Point inPoint) override;
    void DoCancelTracking() override;
};

// The selection marquee: objects met (with Option, enclosed) are selected;
// with Shift they change their selection.
class VLayoutEditorTracker_RectangularSel : public VLayoutEditorTrackerIFF {
public:
    explicit VLayoutEditorTracker_RectangularSel(LayoutEditor* inEditor) : VLayoutEditorTrackerIFF(inEditor, 0) {}

    // The marquee in view coordinates, and whether it is drawn.
    Rect fMarquee{0, 0, 0, 0};
    bool fShown = false;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoMouseCaptureIdle(Point inPoint) override;
    void DoCancelTracking() override;
};

// The zoom marquee: a click zooms in (out with Shift) on the point, a
// marquee zooms on its centre by the factor that fits it in the content.
class VLayoutEditorTracker_Zoom : public VLayoutEditorTracker_RectangularSel {
public:
    using VLayoutEditorTracker_RectangularSel::VLayoutEditorTracker_RectangularSel;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoCancelTracking() override;
};

// Scrolls the form with the mouse.
class VLayoutEditorTracker_Hand : public VLayoutEditorTrackerIFF {
public:
    explicit VLayoutEditorTracker_Hand(LayoutEditor* inEditor) : VLayoutEditorTrackerIFF(inEditor, 0) {}

    int16_t fScrollH = 0, fScrollV = 0;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoTrackBegin() override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseUp(Point inPoint) override;
    void DoCancelTracking() override;
};

// A press on one of the view's scroll bars: a line arrow or a page area
// scrolls at the press and again at each idle tick while the mouse stays
// on it; the thumb follows the mouse along its bar. No threshold.
class VLayoutEditorTracker_ScrollBar : public VLayoutEditorTrackerIFF {
public:
    explicit VLayoutEditorTracker_ScrollBar(LayoutEditor* inEditor) : VLayoutEditorTrackerIFF(inEditor, 0) {}
    bool fHorizontal = false;
    int16_t fPart = 0;
    int32_t fStartValue = 0;

protected:
    bool DoMouseDown(Point inPoint) override;
    void DoMouseMove(Point inPoint) override;
    void DoMouseCaptureIdle(Point inPoint) override;
};

}   // namespace ovak
