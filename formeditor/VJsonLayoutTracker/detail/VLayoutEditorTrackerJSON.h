// The mouse trackers of the project form editor, on the form editors'
// tracker template: they move the selection (named groups as a whole), resize an
// object or a group by a knob, and select with a rubber band. A move or a
// resize is one undo step of the document, which puts every selected
// object's rectangle back.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "formeditor/vlayout_tracker/detail/VLayoutEditorTracker.h"
#include "platform/gui/MacLegacyTypes.h"

class LayoutObject;

namespace ovak {

class LayoutEditor_JSONForm;
class VJsonLayoutObject;
class VLayoutNamedSelection;

class VLayoutEditorTrackerJSON : public VLayoutEditorTracker<LayoutEditor_JSONForm> {
public:
    using VLayoutEditorTracker<LayoutEditor_JSONForm>::VLayoutEditorTracker;
};

// Moves the selected objects; the press was on inObject (selected before
// the press or not) and, with inOnGroup, on a member of a group selected
// as a whole. A click without a drag on such a member, every member
// selected, picks the member alone inside its group.
class VJsonLayoutEditorTracker_Move : public VLayoutEditorTrackerJSON {
public:
    VJsonLayoutEditorTracker_Move(LayoutEditor_JSONForm* inEditor, VJsonLayoutObject* inObject, bool inWasSelected,
                                  bool inOnGroup);

protected:
    void DoTrackBegin() override;
    void DoMouseMove(Point inScreenPoint) override;
    void DoMouseUp(Point inScreenPoint) override;
    void DoCancelTracking() override;

public:
    // Without auto-scroll, the pointer leaving the editing area puts the
    // objects back where they were, takes the move off the undo list and
    // asks for the end of the tracking: the editor then drags a copy of the
    // selection out of the form.
    bool LeftForADrag() const { return fLeftForADrag; }

private:
    VJsonLayoutObject* fObject;
    bool fWasSelected;
    bool fOnGroup;
    bool fLeftForADrag = false;
    // Whether the form had unsaved changes before the move.
    bool fWasDirty = false;
    // The form offset applied so far.
    int fMovedH = 0;
    int fMovedV = 0;
    // The rectangle round the selection at the press, and the only object
    // moved when there is one (for the magnetic alignment).
    Rect fEnclosing{0, 0, 0, 0};
    ::LayoutObject* fSingle = nullptr;
};

// Resizes an object by one of its knobs (1 to 8), or with 16 + n the named
// group of the object, selected as a whole, by the knob n of its frame.
// Knobs: 1 top left, 2 top right, 3 bottom left, 4 bottom right, 5 left,
// 6 right, 7 top, 8 bottom. The other selected objects follow the same
// change of the edges the knob moves.
class VJsonLayoutEditorTracker_Resize : public VLayoutEditorTrackerJSON {
public:
    VJsonLayoutEditorTracker_Resize(LayoutEditor_JSONForm* inEditor, VJsonLayoutObject* inObject, int inHandle);
    // Draws a new object of the kind from the press (the drawing tools): it
    // is made at the first move, as an undo step of its own, and ends
    // selected.
    VJsonLayoutEditorTracker_Resize(LayoutEditor_JSONForm* inEditor, int inNewKind);

protected:
    bool DoMouseDown(Point inScreenPoint) override;
    void DoTrackBegin() override;
    void DoMouseMove(Point inScreenPoint) override;
    void DoMouseUp(Point inScreenPoint) override;
    void DoCancelTracking() override;

private:
    bool IsGroupHandle() const { return fHandle > 16; }
    int Knob() const { return fHandle > 16 ? fHandle - 16 : fHandle; }
    VJsonLayoutObject* fObject;
    int fHandle;
    int fNewKind = -1;
    Rect fStartBounds{0, 0, 0, 0};
    // The selected objects and the groups selected as a whole, with their
    // rectangles when the drag began.
    std::vector<std::pair<VJsonLayoutObject*, Rect>> fStartObjects;
    std::vector<std::pair<VLayoutNamedSelection*, Rect>> fStartGroups;
};

// Selects what the rubber band from the press to the mouse meets: a member
// of a named group brings its whole group. With Shift the objects met are
// added to the selection.
class VJsonLayoutEditorTracker_RectangularSel : public VLayoutEditorTrackerJSON {
public:
    using VLayoutEditorTrackerJSON::VLayoutEditorTrackerJSON;

protected:
    void DoMouseMove(Point inScreenPoint) override;
    void DoMouseUp(Point inScreenPoint) override;
    void DoCancelTracking() override;
};

// Drags a marker of a list form: the width marker of the horizontal ruler
// (the editor's own), or marker inIndex of the form's markers in display
// order, between inLower and inUpper. With inMoveFollowing (Shift at the
// press) the markers after it move along. Moving a marker of the vertical
// ruler moves the selected objects below it and stretches those that
// straddle it (a named group selected as a whole as one rectangle, never
// below 1 point wide or high), from their places at the press.
class VJsonLayoutEditorTracker_Taquet : public VLayoutEditorTrackerJSON {
public:
    VJsonLayoutEditorTracker_Taquet(LayoutEditor_JSONForm* inEditor, bool inWidthMarker, int inIndex,
                                    bool inMoveFollowing, int inLower, int inUpper, int inStart);

protected:
    void DoMouseMove(Point inScreenPoint) override;
    void DoMouseUp(Point inScreenPoint) override;
    void DoCancelTracking() override;

private:
    void MoveTo(int inPosition);
    bool fWidthMarker;
    int fIndex;
    bool fMoveFollowing;
    int fLower, fUpper, fStartValue, fCurrent;
    // The titles' option before the drag: a marker of the vertical ruler
    // shows its title, with the position it moves to, while it is dragged.
    bool fSavedLabels = false;
    std::vector<std::pair<VJsonLayoutObject*, Rect>> fStartObjects;
    std::vector<std::pair<VLayoutNamedSelection*, Rect>> fStartGroups;
};

// The entry-order tool's press on an object: released over another object
// that may take part in the entry order, that object comes right after
// the pressed one; a Shift-click takes the pressed object out of it. One
// undo step each.
class VJsonLayoutEditorTracker_EntryOrder : public VLayoutEditorTrackerJSON {
public:
    VJsonLayoutEditorTracker_EntryOrder(LayoutEditor_JSONForm* inEditor, VJsonLayoutObject* inSource)
        : VLayoutEditorTrackerJSON(inEditor, 3), fSource(inSource)
    {}

protected:
    void DoMouseMove(Point inScreenPoint) override;
    void DoMouseUp(Point inScreenPoint) override;
    void DoCancelTracking() override;

private:
    VJsonLayoutObject* fSource;
};

// Scrolls the form with the mouse.
class VJsonLayoutEditorTracker_Hand : public VLayoutEditorTrackerJSON {
public:
    using VLayoutEditorTrackerJSON::VLayoutEditorTrackerJSON;

protected:
    bool DoMouseDown(Point inScreenPoint) override;
    void DoMouseMove(Point inScreenPoint) override;

private:
    int16_t fScrollH = 0;
    int16_t fScrollV = 0;
};

}   // namespace ovak
