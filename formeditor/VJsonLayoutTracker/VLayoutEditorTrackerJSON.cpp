// The project form editor's trackers: move, resize by a knob (of an object
// or of a named group's frame), rubber band and hand.
#include "formeditor/VJsonLayoutTracker/detail/VLayoutEditorTrackerJSON.h"

#include <algorithm>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/shared/detail/CMagneticAnchors.h"
#include "platform/gui/VEvent.h"

namespace ovak {

namespace {

// The form offset between two screen points.
void FormDelta(const LayoutEditor_JSONForm& inEditor, Point inFrom, Point inTo, int& outH, int& outV)
{
    // ScreenToForm changes its argument in place, so both points are converted as copies. Every
    // drag here that measures in form units passes the press as inFrom, so outH and outV are the
    // whole offset since the press, not since the last mouse move.
    Point from = inFrom, to = inTo;
    inEditor.ScreenToForm(&from);
    inEditor.ScreenToForm(&to);
    outH = to.h - from.h;
    outV = to.v - from.v;
}

// The edges a knob moves: left, top, right, bottom.
struct KnobEdges {
    // The order of the fields matters: EdgesOfKnob fills them by position in its braces.
    bool left, top, right, bottom;
};

// Knobs 1 to 4 are the corners (top left, top right, bottom left, bottom right) and move two edges
// each; 5 to 8 are the left, right, top and bottom sides and move one. Another number moves no
// edge, so Resized gives its start rectangle back.
KnobEdges EdgesOfKnob(int inKnob)
{
    switch (inKnob) {
        case 1:
            return {true, true, false, false};
        case 2:
            return {false, true, true, false};
        case 3:
            return {true, false, false, true};
        case 4:
            return {false, false, true, true};
        case 5:
            return {true, false, false, false};
        case 6:
            return {false, false, true, false};
        case 7:
            return {false, true, false, false};
        case 8:
            return {false, false, false, true};
        default:
            return {false, false, false, false};
    }
}

// Coordinates are 16 bits wide but the sums are made in int. The value stops at the limit instead
// of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t Clamp16(int inValue) { return int16_t(std::clamp(inValue, -32768, 32767)); }

// The rectangle with the knob's edges moved; an edge never crosses the
// one facing it.
Rect Resized(const Rect& inStart, int inKnob, int inDH, int inDV)
{
    // The edges are worked out from inStart, never from an earlier result. With left 10, right 50
    // and the left edge pulled by 60, min(70, 50) stops it at 50: the width is zero and the
    // rectangle doesn't turn over.
    const KnobEdges edges = EdgesOfKnob(inKnob);
    Rect r = inStart;
    if (edges.left)
        r.left = Clamp16(std::min(inStart.left + inDH, int(inStart.right)));
    if (edges.right)
        r.right = Clamp16(std::max(inStart.right + inDH, int(inStart.left)));
    if (edges.top)
        r.top = Clamp16(std::min(inStart.top + inDV, int(inStart.bottom)));
    if (edges.bottom)
        r.bottom = Clamp16(std::max(inStart.bottom + inDV, int(inStart.top)));
    return r;
}

// The selected top-level objects of the current page and the groups
// selected as a whole among them, with their rectangles at the press.
struct StartState {
    // The pointers are borrowed, so the objects and groups must outlive the tracker's use of them.
    // The two lists don't overlap: a member of a group selected as a whole is present only through
    // its group.
    std::vector<std::pair<VJsonLayoutObject*, Rect>> fObjects;
    std::vector<std::pair<VLayoutNamedSelection*, Rect>> fGroups;
};

StartState SelectedAtPress(VJSONLayoutDocument& inDocument)
{
    StartState state;
    for (::LayoutObject* o = inDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        if (json == nullptr || !json->IsSelected())
            continue;
        VLayoutNamedSelection* group = json->GetNamedSelection();
        // A selected member of a group that is not itself selected falls through to fObjects and
        // is treated like any single object.
        if (group != nullptr && group->IsSelected()) {
            // Several members lead to the same group. It is recorded once, or the callers would
            // set its bounds again for each selected member.
            const bool known = std::any_of(state.fGroups.begin(), state.fGroups.end(),
                                           [&](const auto& g) { return g.first == group; });
            if (!known)
                state.fGroups.emplace_back(group, group->ComputeBounds());
            // The member is left out of fObjects, otherwise it would be changed twice, once alone
            // and once with its group.
            continue;
        }
        state.fObjects.emplace_back(json, json->GetBounds());
    }
    return state;
}

}   // namespace

// ---- Move

VJsonLayoutEditorTracker_Move::VJsonLayoutEditorTracker_Move(LayoutEditor_JSONForm* inEditor,
                                                             VJsonLayoutObject* inObject, bool inWasSelected,
                                                             bool inOnGroup)
    : VLayoutEditorTrackerJSON(inEditor, LayoutEditor_JSONForm::kDragThreshold), fObject(inObject),
      fWasSelected(inWasSelected), fOnGroup(inOnGroup)
{}

void VJsonLayoutEditorTracker_Move::DoTrackBegin()
{
    VJSONLayoutDocument* document = fEditor->GetDocument();
    if (document == nullptr || document->IsLocked())
        return;
    // Read before the first move, because DoMouseMove puts this value back when it calls the whole
    // move off.
    fWasDirty = document->IsDirty();
    // One undo step puts every selected object back where it was.
    document->StartUndoCommand(8);
    // The positions must be saved here, before any MoveObjects, since this step is what brings the
    // objects back on undo.
    document->AddUndoCommand(new VJSONUndo_ChangeBounds(document, document->SaveObjSelPos()));
    bool first = true;
    int count = 0;
    for (::LayoutObject* o = document->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        if (!o->IsSelected())
            continue;
        const Rect& r = o->GetBounds();
        // Rect is filled as top, left, bottom, right. For example {10, 10, 20, 30} joined with {5,
        // 40, 15, 60} gives {5, 10, 20, 60}.
        fEnclosing = first ? r
                           : Rect{std::min(fEnclosing.top, r.top), std::min(fEnclosing.left, r.left),
                                  std::max(fEnclosing.bottom, r.bottom), std::max(fEnclosing.right, r.right)};
        first = false;
        // Holds the object only while the count is one; a second selected object sets it back to
        // null, so the anchors get an object only for a single selection.
        fSingle = ++count == 1 ? o : nullptr;
    }
}

// fMovedH and fMovedV hold what the objects have been moved so far. Each event works out the whole
// offset from the press and applies only the difference.
void VJsonLayoutEditorTracker_Move::DoMouseMove(Point inScreenPoint)
{
    if (fEditor->IsLocked() || fLeftForADrag)
        return;
    VJSONLayoutDocument* document = fEditor->GetDocument();
    const VRect& content = fEditor->GetContentRect();
    // The right and bottom limits are themselves outside: a mouse at exactly GetRight() has left
    // the content.
    const bool outside = inScreenPoint.h < content.x || inScreenPoint.h >= content.GetRight() ||
                         inScreenPoint.v < content.y || inScreenPoint.v >= content.GetBottom();
    if (outside && !fEditor->GetAutoScroll() && fEditor->GetHost() != nullptr && document != nullptr) {
        // The form is never left half moved: the objects go back and the
        // move leaves the undo list without going to the redo list.
        fEditor->MoveObjects(Clamp16(-fMovedH), Clamp16(-fMovedV));
        // With the totals at zero, a later DoCancelTracking has nothing left to take back.
        // ClearRedo has to follow Undo, and the dirty flag is set last so that nothing done by the
        // calls before it remains.
        fMovedH = fMovedV = 0;
        (void)document->Undo();
        document->GetUndoLayout().ClearRedo();
        document->SetDirty(fWasDirty);
        // From here on further mouse moves return at once; without this they would move the
        // objects again although their undo step is gone.
        fLeftForADrag = true;
        fEndRequested = true;
        return;
    }
    int dh = 0, dv = 0;
    FormDelta(*fEditor, fStart, inScreenPoint, dh, dv);
    // Magnetic alignment: the editor's choice, turned round while Control
    // is held; the selection's rectangle from the press snaps to the
    // objects that stay.
    const bool magnetism = fEditor->GetMagneticGrid() != ((fModifiers & kModifier_Control) != 0);
    // A mouse back at the press point gets no snapping, so the selection can return exactly to
    // where it started.
    if (magnetism && document != nullptr && (dh != 0 || dv != 0)) {
        ::LayoutObject* page0 =
            fEditor->IsPage0Shown() && document->GetCurrentPage() != 0 && document->GetPageList() != nullptr
                ? document->GetFirstOfPage(0)
                : nullptr;
        CMagneticAnchors anchors(fEditor, fSingle);
        // Both the rectangle and the offset are those from the press, so an earlier snap doesn't
        // add up with this one. If dh is 47 and the snap is 3, the objects stand at 50; the next
        // event begins again from the mouse.
        if (anchors.CheckBestAnchors(fEnclosing, Clamp16(dh), Clamp16(dv), page0, document->GetFirstObject())) {
            dh += anchors.GetSnapH();
            dv += anchors.GetSnapV();
        }
    }
    // With 20 already applied and a new total of 35, the objects move by 15.
    fEditor->MoveObjects(Clamp16(dh - fMovedH), Clamp16(dv - fMovedV));
    // The totals include the snap. Storing the bare mouse offset would make the next difference,
    // and the way back on cancel, wrong by that snap.
    fMovedH = dh;
    fMovedV = dv;
}

void VJsonLayoutEditorTracker_Move::DoMouseUp(Point)
{
    // After a real drag the objects are already in place and only the host is brought up to date.
    // What follows handles a press that never became a drag.
    if (fBegan) {
        if (ILayoutEditorHost_JSONForm* host = fEditor->GetHost())
            host->UpdateFromSelection();
        return;
    }
    // A click on a member of a group whose members are all selected as the
    // group picks that member alone.
    VLayoutNamedSelection* group = fObject != nullptr ? fObject->GetNamedSelection() : nullptr;
    if (group != nullptr && fOnGroup && fWasSelected && group->IsSelected() && group->AllObjectsSelected()) {
        // The members and the group's frame are redrawn before the selection changes, while the
        // group still counts as selected as a whole.
        for (VJsonLayoutObject* member : group->GetMembers())
            fEditor->InvalObject(member, 32);
        fEditor->RedrawNamedSelection(*group, false, 0);
        group->DeselectObjects(false);
        group->SetInnerSelected(true);
        fObject->SelectObject(fEditor, true);
        if (ILayoutEditorHost_JSONForm* host = fEditor->GetHost())
            host->UpdateFromSelection();
        return;
    }
    // A click that moved nothing on an object that was selected already
    // and edits parts of its own starts its building at the press.
    if (fObject != nullptr && fWasSelected && group == nullptr) {
        // The press point is used, not the release point, which may differ by less than the drag
        // threshold.
        Point form = fStart;
        fEditor->ScreenToForm(&form);
        fEditor->BeginObjectBuilding(fObject, form);
    }
}

void VJsonLayoutEditorTracker_Move::DoCancelTracking()
{
    if (!fBegan || fEditor->IsLocked())
        return;
    // Moving by the negated totals undoes the snaps as well, since they were counted in.
    fEditor->MoveObjects(Clamp16(-fMovedH), Clamp16(-fMovedV));
    fMovedH = fMovedV = 0;
}

// ---- Resize

VJsonLayoutEditorTracker_Resize::VJsonLayoutEditorTracker_Resize(LayoutEditor_JSONForm* inEditor,
                                                                 VJsonLayoutObject* inObject, int inHandle)
    : VLayoutEditorTrackerJSON(inEditor, LayoutEditor_JSONForm::kDragThreshold), fObject(inObject), fHandle(inHandle)
{}

// Draws a new object: the knob is the bottom right one and fObject stays null until DoTrackBegin
// creates it. A kind of 0 or more selects this mode in the other methods; a negative one would end
// in DoMouseDown's refusal, as there is no object.
VJsonLayoutEditorTracker_Resize::VJsonLayoutEditorTracker_Resize(LayoutEditor_JSONForm* inEditor, int inNewKind)
    : VLayoutEditorTrackerJSON(inEditor, LayoutEditor_JSONForm::kDragThreshold), fObject(nullptr), fHandle(4),
      fNewKind(inNewKind)
{}

bool VJsonLayoutEditorTracker_Resize::DoMouseDown(Point inScreenPoint)
{
    if (fNewKind >= 0) {
        Point form = inScreenPoint;
        fEditor->ScreenToForm(&form);
        // Top and bottom are both v, left and right both h: an empty rectangle that serves as the
        // fixed corner for the whole drag.
        fStartBounds = Rect{form.v, form.h, form.v, form.h};
        return !fEditor->IsLocked();
    }
    // Past this test fObject is not null when resizing, and DoMouseMove and DoMouseUp rely on that
    // without testing it again.
    if (fObject == nullptr || Knob() < 1 || Knob() > 8)
        return false;
    VLayoutNamedSelection* group = fObject->GetNamedSelection();
    // The group's frame is the start only for a group knob on a group selected as a whole;
    // otherwise it is the object's own rectangle.
    fStartBounds =
        IsGroupHandle() && group != nullptr && group->IsSelected() ? group->ComputeBounds() : fObject->GetBounds();
    return true;
}

void VJsonLayoutEditorTracker_Resize::DoTrackBegin()
{
    VJSONLayoutDocument* document = fEditor->GetDocument();
    if (document == nullptr || document->IsLocked())
        return;
    if (fNewKind >= 0) {
        // The new object, an empty rectangle at the press, is its own undo
        // step: undone, it goes.
        fEditor->DeselectObjects(nullptr);
        // Created only once the drag begins, so a plain click with the tool adds no object. Point
        // takes the vertical coordinate first, hence top before left.
        fObject = document->CreateNewObject(fNewKind, Point{fStartBounds.top, fStartBounds.left}, false, true);
        if (fObject != nullptr)
            fObject->SetLayoutEditor(fEditor);
        return;
    }
    document->StartUndoCommand(7);
    document->AddUndoCommand(new VJSONUndo_ChangeBounds(document, document->SaveObjSelPos()));
    StartState state = SelectedAtPress(*document);
    // DoMouseMove computes from these rectangles at each event and DoCancelTracking puts them
    // back.
    fStartObjects = std::move(state.fObjects);
    fStartGroups = std::move(state.fGroups);
}

void VJsonLayoutEditorTracker_Resize::DoMouseMove(Point inScreenPoint)
{
    VJSONLayoutDocument* document = fEditor->GetDocument();
    if (document == nullptr || document->IsLocked())
        return;
    int dh = 0, dv = 0;
    FormDelta(*fEditor, fStart, inScreenPoint, dh, dv);
    if (fNewKind >= 0) {
        if (fObject == nullptr)
            return;
        // From the press to the mouse, whichever way it went.
        const int h = fStartBounds.left + dh, v = fStartBounds.top + dv;
        // Sorting the two corners allows drawing in any direction: a press at h 100 and a mouse at
        // 70 give left 70 and right 100.
        fObject->SetBounds(
            Rect{Clamp16(std::min<int>(fStartBounds.top, v)), Clamp16(std::min<int>(fStartBounds.left, h)),
                 Clamp16(std::max<int>(fStartBounds.top, v)), Clamp16(std::max<int>(fStartBounds.left, h))});
        document->TouchGeometryStamp();
        document->SetDirty(true);
        fEditor->RedrawContent(false);
        return;
    }
    VLayoutNamedSelection* group = fObject->GetNamedSelection();
    const bool groupWhole = group != nullptr && group->IsSelected();
    if (IsGroupHandle() && groupWhole && fObject != group->GetMaster())
        return;   // a group's frame is resized through its master only
    fEditor->RedrawContent(false);
    // The resized object (or group) and the other selected ones change by
    // the same moves of the knob's edges.
    const Rect target = Resized(fStartBounds, Knob(), dh, dv);
    // The differences are taken after Resized has applied its limit. If the left edge wanted 60
    // but stopped after 40, the others follow by 40. An edge that the knob doesn't move gives 0.
    const int dl = target.left - fStartBounds.left, dt = target.top - fStartBounds.top;
    const int dr = target.right - fStartBounds.right, db = target.bottom - fStartBounds.bottom;
    auto follow = [&](const Rect& inStart) {
        Rect r{Clamp16(inStart.top + dt), Clamp16(inStart.left + dl), Clamp16(inStart.bottom + db),
               Clamp16(inStart.right + dr)};
        // A follower may be smaller than the resized object. With left 0, right 10 and dl 40 it
        // would become 40 to 10; the right edge is raised to 40, leaving an empty width but no
        // reversed rectangle.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        return r;
    };
    // Starting from the press each time means an object squeezed to nothing regains its size when
    // the mouse comes back.
    for (const auto& [object, start] : fStartObjects)
        object->SetBounds(object == fObject && !IsGroupHandle() ? target : follow(start));
    for (const auto& [each, start] : fStartGroups)
        each->SetBounds(each == group && IsGroupHandle() ? target : follow(start));
    document->TouchGeometryStamp();
    document->SetDirty(true);
}

void VJsonLayoutEditorTracker_Resize::DoMouseUp(Point)
{
    // A click on a knob without a drag has changed nothing, so there is nothing to report.
    if (!fBegan)
        return;
    if (fNewKind >= 0) {
        // The drawn object ends selected, and the arrow comes back.
        if (fObject != nullptr)
            fEditor->SelectObject(fObject);
        fEditor->SetCurrentTool(LayoutEditor_JSONForm::kTool_Arrow, false);
        fEditor->DocumentChanged();
        return;
    }
    VLayoutNamedSelection* group = fObject->GetNamedSelection();
    if (IsGroupHandle() && group != nullptr)
        fEditor->SelectGroupAsWhole(*group);
    fEditor->DocumentChanged();
    if (ILayoutEditorHost_JSONForm* host = fEditor->GetHost())
        host->UpdateFromSelection();
}

void VJsonLayoutEditorTracker_Resize::DoCancelTracking()
{
    if (!fBegan)
        return;
    if (fNewKind >= 0) {
        // The object drawn so far goes with its step.
        if (fObject != nullptr && fEditor->GetDocument() != nullptr)
            (void)fEditor->GetDocument()->Undo();
        // Cleared because the undo has taken the object out of the document; it must not be used
        // through this pointer any more.
        fObject = nullptr;
        fEditor->RedrawContent(false);
        return;
    }
    for (const auto& [object, start] : fStartObjects)
        object->SetBounds(start);
    for (const auto& [group, start] : fStartGroups)
        group->SetBounds(start);
    fEditor->RedrawContent(false);
}

// ---- Rubber band

namespace {

// Sorts two corners into top, left, bottom, right, so the band may be pulled in any direction.
Rect BandOf(Point inFrom, Point inTo)
{
    return Rect{std::min(inFrom.v, inTo.v), std::min(inFrom.h, inTo.h), std::max(inFrom.v, inTo.v),
                std::max(inFrom.h, inTo.h)};
}

}   // namespace

void VJsonLayoutEditorTracker_RectangularSel::DoMouseMove(Point inScreenPoint)
{
    const Rect band = BandOf(fStart, inScreenPoint);
    fEditor->SetRubberBand(&band);
}

void VJsonLayoutEditorTracker_RectangularSel::DoMouseUp(Point inScreenPoint)
{
    // Comes before the returns, so the band also disappears after a mere click or without a
    // document.
    fEditor->SetRubberBand(nullptr);
    VJSONLayoutDocument* document = fEditor->GetDocument();
    if (!fBegan || document == nullptr)
        return;
    Rect band = BandOf(fStart, inScreenPoint);
    // The band is drawn in screen coordinates, but objects are compared in form coordinates.
    fEditor->ScreenToForm(&band);
    const bool entryOrder = fEditor->GetCurrentTool() == LayoutEditor_JSONForm::kTool_EntryOrder;
    for (::LayoutObject* o = document->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        // Objects selected already are left alone: the band adds to the selection and doesn't
        // toggle it.
        if (json == nullptr || json->IsSelected())
            continue;
        const Rect& r = json->GetBounds();
        // Touching is enough: an object whose right edge is 20 meets a band starting at 20. The
        // min and max also cope with an object whose edges are reversed.
        const bool meets = std::min(r.left, r.right) <= band.right && std::max(r.left, r.right) >= band.left &&
                           std::min(r.top, r.bottom) <= band.bottom && std::max(r.top, r.bottom) >= band.top;
        if (!meets)
            continue;
        // A member brings its whole group.
        if (VLayoutNamedSelection* group = json->GetNamedSelection())
            fEditor->SelectGroupAsWhole(*group);
        else
            fEditor->SelectObject(json);
    }
    // With the entry-order tool the band orders what it met by place, or
    // with Shift takes it out of the entry order; nothing stays selected.
    if (entryOrder) {
        // Shift must be the only one of these four keys held; with Shift and Option together the
        // band orders the entries instead.
        const bool shift =
            (fModifiers & (kModifier_Command | kModifier_Shift | kModifier_Option | kModifier_Control)) ==
            kModifier_Shift;
        // Works on the selection just made, so deselecting has to wait until afterwards.
        fEditor->ReorderSelectedEntries(shift);
        fEditor->DeselectObjects(nullptr);
    }
}

void VJsonLayoutEditorTracker_RectangularSel::DoCancelTracking()
{
    fEditor->SetRubberBand(nullptr);
    // With this tool the selection serves only the ordering, so none is left behind on cancel.
    if (fEditor->GetCurrentTool() == LayoutEditor_JSONForm::kTool_EntryOrder)
        fEditor->DeselectObjects(nullptr);
}

// ---- Entry order

// While it drags, an arrow goes from the pressed object's centre to the
// mouse.
void VJsonLayoutEditorTracker_EntryOrder::DoMouseMove(Point inScreenPoint)
{
    // The centre is read again at each move. Top 10 and bottom 30 give 20, and the vertical value
    // goes first in Point.
    const Rect& b = fSource->GetBounds();
    Point form = inScreenPoint;
    fEditor->ScreenToForm(&form);
    fEditor->SetEntryOrderTracking(true, Point{int16_t((b.top + b.bottom) / 2), int16_t((b.left + b.right) / 2)}, form);
}

void VJsonLayoutEditorTracker_EntryOrder::DoCancelTracking()
{
    fEditor->SetEntryOrderTracking(false, Point{0, 0}, Point{0, 0});
}

void VJsonLayoutEditorTracker_EntryOrder::DoMouseUp(Point inScreenPoint)
{
    fEditor->SetEntryOrderTracking(false, Point{0, 0}, Point{0, 0});
    Point form = inScreenPoint;
    fEditor->ScreenToForm(&form);
    // Only a drag looks for a target. One released on empty space or on its own source changes no
    // order; a click with Shift alone takes the source out of it.
    VJsonLayoutObject* target = fBegan ? fEditor->QuelObject(form, false) : nullptr;
    if (target != nullptr && target != fSource)
        fEditor->SetObjectPosInEntryOrder(target, fSource);
    else if (!fBegan && (fModifiers & (kModifier_Command | kModifier_Shift | kModifier_Option | kModifier_Control)) ==
                            kModifier_Shift)
        fEditor->RemoveFromEntryOrder(fSource);
    fEditor->RedrawContent(false);
}

// ---- Markers

VJsonLayoutEditorTracker_Taquet::VJsonLayoutEditorTracker_Taquet(LayoutEditor_JSONForm* inEditor, bool inWidthMarker,
                                                                 int inIndex, bool inMoveFollowing, int inLower,
                                                                 int inUpper, int inStart)
    : VLayoutEditorTrackerJSON(inEditor, 1), fWidthMarker(inWidthMarker), fIndex(inIndex),
      fMoveFollowing(inMoveFollowing), fLower(inLower), fUpper(inUpper), fStartValue(inStart), fCurrent(inStart)
{
    // The rectangles are recorded at construction, before MoveTo can change them, because it
    // measures each position from them.
    if (VJSONLayoutDocument* document = inEditor->GetDocument()) {
        StartState state = SelectedAtPress(*document);
        fStartObjects = std::move(state.fObjects);
        fStartGroups = std::move(state.fGroups);
    }
    if (!fWidthMarker) {
        // Saved before the labels are forced on; both DoMouseUp and DoCancelTracking give the
        // value back.
        fSavedLabels = inEditor->AreMarkerLabelsShown();
        inEditor->SetMarkerLabelsShown(true);
    }
}

// Takes an absolute position, so dragging and cancelling share it. Only a changed position does
// any work.
void VJsonLayoutEditorTracker_Taquet::MoveTo(int inPosition)
{
    VJSONLayoutDocument* document = fEditor->GetDocument();
    // fLower must not exceed fUpper, a condition of std::clamp.
    const int position = std::clamp(inPosition, fLower, fUpper);
    if (document == nullptr || position == fCurrent)
        return;
    // The width marker moves alone: no object follows it and the document isn't marked dirty here.
    if (fWidthMarker) {
        fEditor->SetWidthMarker(position);
        fCurrent = position;
        fEditor->RedrawContent(false);
        return;
    }
    (void)document->GetProps().fMarkers.SetValue(fIndex, position, fMoveFollowing, false,
                                                 document->GetProps().GetAccessor());
    fCurrent = position;
    // From their places at the press: below the marker an object moves, an
    // object across it stretches; above the band it stays.
    const int d = position - fStartValue;
    auto follow = [&](const Rect& inStart, bool inAtLeastOne) {
        Rect r = inStart;
        // With fLower 100 and the marker going from 200 to 230, an object at 10 to 90 stays. One
        // at 150 to 180 becomes 150 to 210, since starting above the marker is enough to stretch,
        // and one at 220 to 240 moves to 250 to 270.
        if (inStart.bottom < fLower)
            return r;
        if (inStart.top < fStartValue) {
            r.bottom = Clamp16(inStart.bottom + d);
        } else {
            r.top = Clamp16(inStart.top + d);
            r.bottom = Clamp16(inStart.bottom + d);
        }
        // Moving up can push the bottom past the top: 150 to 180 with d = -60 would end at 120.
        // The bottom is then set to 150 for an object, or 151 for a group, which keeps a height of
        // one.
        if (r.bottom < r.top + (inAtLeastOne ? 1 : 0))
            r.bottom = Clamp16(r.top + (inAtLeastOne ? 1 : 0));
        return r;
    };
    for (const auto& [object, start] : fStartObjects)
        object->SetBounds(follow(start, false));
    for (const auto& [group, start] : fStartGroups)
        group->SetBounds(follow(start, true));
    document->TouchGeometryStamp();
    document->SetDirty(true);
    fEditor->RedrawContent(true);
}

void VJsonLayoutEditorTracker_Taquet::DoMouseMove(Point inScreenPoint)
{
    // The marker moves by as much as the mouse from the press.
    int dh = 0, dv = 0;
    FormDelta(*fEditor, fStart, inScreenPoint, dh, dv);
    // The width marker follows the horizontal offset only, the others the vertical one. A start of
    // 200 and a dv of 30 ask for 230, which MoveTo then limits.
    MoveTo(fStartValue + (fWidthMarker ? dh : dv));
}

void VJsonLayoutEditorTracker_Taquet::DoMouseUp(Point)
{
    if (!fWidthMarker)
        fEditor->SetMarkerLabelsShown(fSavedLabels);
    fEditor->RedrawContent(false);
    if (ILayoutEditorHost_JSONForm* host = fEditor->GetHost())
        host->UpdateFromSelection();
}

void VJsonLayoutEditorTracker_Taquet::DoCancelTracking()
{
    // Back at the start value d is 0, so the recorded rectangles are applied again. If the marker
    // is there already, MoveTo returns without doing anything.
    MoveTo(fStartValue);
    if (!fWidthMarker)
        fEditor->SetMarkerLabelsShown(fSavedLabels);
}

// ---- Hand

bool VJsonLayoutEditorTracker_Hand::DoMouseDown(Point)
{
    // DoMouseMove adds the mouse offset to the scroll position at the press, not to the current
    // one, which changes during the drag.
    fScrollH = fEditor->GetScrollH();
    fScrollV = fEditor->GetScrollV();
    return true;
}

void VJsonLayoutEditorTracker_Hand::DoMouseMove(Point inScreenPoint)
{
    // Plain screen differences are used, without ScreenToForm. From a scroll of -100, a press at
    // 200 and a mouse at 230 ask for -70.
    fEditor->ScrollTo(Clamp16(fScrollH + inScreenPoint.h - fStart.h), Clamp16(fScrollV + inScreenPoint.v - fStart.v));
    fEditor->RedrawContent(false);
}

}   // namespace ovak
