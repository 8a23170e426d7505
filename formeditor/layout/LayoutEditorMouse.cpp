// The binary form editor's mouse: which of the rulers, a knob, an object or
// the background takes a press, by tool and modifier keys, the selection
// rules, the cursor that fits the point, and the steps of the trackers that
// carry a drag (move, resize and draw, marquee, zoom, hand) to its end.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "formeditor/shared/detail/CMagneticLines.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/detail/VIFFLayoutShields.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTrackerIFF.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VView.h"
#include "values/VLocalizedStrings.h"
#include "platform/gui/VSound.h"

namespace ovak {

// These three are static and so shared by the editors of all forms. Control inverts the magnetic
// grid for the time of a drag, and turning auto-scroll off makes a move that leaves the content
// become a drag of a copy.
int16_t LayoutEditor::g_stepGrid = 8;
bool LayoutEditor::g_magneticGrid = false;
bool LayoutEditor::g_allowAutoScroll = true;

namespace {

// The five modifier bits the press rules compare ("exactly" counts caps
// lock).
constexpr uint32_t kModMask = 0x1F;
constexpr uint32_t kCommand = kModifier_Command, kShift = kModifier_Shift, kOption = kModifier_Option,
                   kControl = kModifier_Control;

// Undo actions of the mouse.
constexpr int32_t kUndoDeleteDrawn = 1, kUndoResize = 7, kUndoMove = 8, kUndoEntryOrder = 11;

// Point holds v before h, so y comes first here. The positions are cut to 16-bit whole numbers.
Point lymo_PointOf(const VMouseEvent& inEvent)
{
    return Point{int16_t(inEvent.GetPosition().y), int16_t(inEvent.GetPosition().x)};
}

// Needed because a line stores its two ends as bounds, which may run backwards: a top of 50 and a
// bottom of 10 come out as 10 and 50. Comparisons with the edges would fail on the raw values.
Rect lymo_Normalized(const Rect& inRect)
{
    return Rect{std::min(inRect.top, inRect.bottom), std::min(inRect.left, inRect.right),
                std::max(inRect.top, inRect.bottom), std::max(inRect.left, inRect.right)};
}

bool lymo_Same(const Rect& inA, const Rect& inB)
{
    return inA.top == inB.top && inA.left == inB.left && inA.bottom == inB.bottom && inA.right == inB.right;
}

// Lines test the point by their own rule. For the others the right and bottom edges are outside:
// bounds from 10 to 20 take a point at 10 and refuse one at 20, so an object of no width is not
// hit.
bool lymo_PtInObject(::LayoutObject* inObject, Point inPoint)
{
    if (auto* line = dynamic_cast<LineObject*>(inObject))
        return line->PtInObject(inPoint);
    const Rect r = lymo_Normalized(inObject->GetBounds());
    return inPoint.v >= r.top && inPoint.v < r.bottom && inPoint.h >= r.left && inPoint.h < r.right;
}

// A missing document or a layer number outside the header's array counts as selectable, which also
// keeps the index within the array.
bool lymo_LayerSelectable(const VIFFLayoutContent* inDocument, const ::LayoutObject* inObject)
{
    const int layer = inObject->GetLayer();
    if (inDocument == nullptr || layer < 0 || size_t(layer) >= VIFFLayoutHeader::kLayers)
        return true;
    return inDocument->GetHeader().layerSelectable[size_t(layer)] != 0;
}

// The objects of a chain, last (topmost) first.
std::vector<::LayoutObject*> lymo_TopFirst(::LayoutObject* inFirst)
{
    // A copy of the chain's pointers as it is at the call. Later changes of the chain are not
    // seen, so a caller that deletes or reorders objects must stop walking the list, or take a new
    // one.
    std::vector<::LayoutObject*> out;
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject())
        out.push_back(o);
    std::reverse(out.begin(), out.end());
    return out;
}

// Whether the rectangles meet with a positive area; a flat line is one
// pixel wide for the test.
bool lymo_SectRect(const Rect& inA, Rect inB, bool inLine)
{
    // Expects inA in order, which the marquee is, and puts only inB in order itself. Rectangles
    // that merely touch do not meet. A flat line at v 30 becomes 30 to 31, so a marquee from 20 to
    // 40 finds it: 30 is less than 31.
    inB = lymo_Normalized(inB);
    if (inLine) {
        if (inB.bottom == inB.top)
            ++inB.bottom;
        if (inB.right == inB.left)
            ++inB.right;
    }
    return std::max(inA.top, inB.top) < std::min(inA.bottom, inB.bottom) &&
           std::max(inA.left, inB.left) < std::min(inA.right, inB.right);
}

// One row maps a tool number to the object kind passed to CreateNewObject. The numbers of the two
// columns follow no common formula, hence the table.
struct ToolKindRow {
    int16_t tool;
    int16_t kind;
};
// The drawing tools and the kinds of object they make.
constexpr ToolKindRow kToolKinds[] = {
    {20, 7},   {30, 8},   {40, 12},  {50, 13},  {60, 11},  {70, 14},  {71, 15},  {72, 17},   {73, 16},
    {74, 18},  {75, 39},  {80, 20},  {81, 21},  {90, 22},  {91, 23},  {92, 24},  {100, 25},  {101, 26},
    {102, 37}, {110, 27}, {111, 28}, {112, 30}, {113, 29}, {114, 38}, {120, 31}, {130, 100}, {140, 19},
    {150, 33}, {151, 32}, {152, 34}, {153, 45}, {154, 44}, {155, 40}, {160, 36}, {170, 1},   {171, 4},
    {172, 2},  {173, 3},  {174, 9},  {183, 41}, {184, 42}, {185, 43},
};

}   // namespace

// ---- Tools

int LayoutEditor::ObjectKindFromToolKind(ToolKind inTool)
{
    // This range is computed rather than listed: tool 135 gives kind 105.
    if (inTool >= 131 && inTool <= 139)
        return inTool - 30;
    for (const ToolKindRow& row : kToolKinds)
        if (row.tool == inTool)
            return row.kind;
    // Tools that draw nothing, such as the arrow, end here.
    return -1;
}

// Refuses the change first, then switches, then cleans up after the old tool and prepares the new
// one, and at last tells the tool bar. The second argument is not used.
void LayoutEditor::SetCurrentTool(ToolKind inTool, uint8_t)
{
    // The tool bar's pinned button, and the button of the tool asked for.
    const bool toolBar = fDialogDelegate != nullptr;
    // The button stays 0 when the window has no mapping for the tool; with a pinned button such a
    // tool is then refused, since 0 differs from the pinned number.
    int16_t pinned = 0, button = 0, index = 0;
    bool mapped = false;
    if (toolBar) {
        pinned = fDialogDelegate->GetPermanentTool();
        mapped = fWindow.fToolToButton && fWindow.fToolToButton(inTool, button, index);
    }
    // Choosing the current tool again does nothing, so the entry order is not computed again and
    // an open text edit is left alone.
    if (inTool == fCurrentTool)
        return;
    // A pinned tool stays until it is unpinned.
    if (toolBar ? pinned != 0 && button != pinned : fPinnedTool != 0 && inTool != fPinnedTool)
        return;
    const ToolKind former = fCurrentTool;
    // Set before the steps below, so that what they call already sees the new tool, while the
    // former one is remembered to decide the cleaning up.
    fCurrentTool = inTool;
    // Leaving a text tool ends the typing it started; this is why a freshly drawn text does not
    // switch back to the arrow.
    if (former == kTool_Text || former == kTool_GroupBox)
        CloseEdit(true);
    // The content is painted differently under the entry order tool, so both leaving and entering
    // it need a redraw.
    if (former == kTool_EntryOrder)
        RedrawContent();
    if (inTool == kTool_EntryOrder) {
        // However the tool is chosen (command, tool key, tool bar), an
        // entry order not set by hand is first read again by zones.
        DeselectObjects();
        (void)TriZone(false, true);
        RedrawContent();
    }
    // The tool bar is told of a choice it may not have made itself, as when a key or a command
    // chose the tool. A pinned button needs no such call.
    if (mapped && button != pinned && fWindow.fToolChosen)
        fWindow.fToolChosen(button, index);
}

// ---- Events

uint16_t LayoutEditor::LegacyModifiers(uint32_t inModifiers, bool inContextual)
{
    // Builds a mask from independent bits: Shift with Option gives 0x200 + 0x800 = 0xA00. A
    // contextual click counts as Control held, whatever the key's real state.
    uint16_t out = 0;
    if ((inModifiers & kCommand) != 0)
        out |= 0x100;
    if ((inModifiers & kShift) != 0)
        out |= 0x200;
    if ((inModifiers & kModifier_CapsLock) != 0)
        out |= 0x400;
    if ((inModifiers & kOption) != 0)
        out |= 0x800;
    if ((inModifiers & kControl) != 0 || inContextual)
        out |= 0x1000;
    return out;
}

// What is 2 for a release and 1 for any other mouse event. The time is passed in by the caller
// rather than read from the event here.
Event8ZRecord LayoutEditor::MakeEvent8ZRecord(const VMouseEvent& inEvent, uint32_t inTicks)
{
    Event8ZRecord record;
    record.what = inEvent.GetSubKind() == kEventSub_MouseUp ? 2 : 1;
    record.when = inTicks;
    record.wherev = lymo_PointOf(inEvent).v;
    record.whereh = lymo_PointOf(inEvent).h;
    record.modifiers = LegacyModifiers(inEvent.GetModifiers(), inEvent.IsContextualClick());
    return record;
}

// Gives back the press that DoMouseDown last stored. A press on a scroll bar is not stored, so it
// leaves the former record in place.
Event8ZRecord LayoutEditor::GetLastEventRecord() const
{
    Event8ZRecord record;
    record.what = fLastWhat;
    record.when = fLastWhen;
    record.wherev = fLastWhere.v;
    record.whereh = fLastWhere.h;
    record.modifiers = fLastModifiers;
    return record;
}

bool LayoutEditor::Beep() const
{
    VSound::Beep();
    return true;
}

bool LayoutEditor::DoMouseDown(const VMouseEvent& inEvent)
{
    // The scroll bars first: a press on one is the bar's alone.
    bool horizontal = false;
    if (FindScrollBarPart(lymo_PointOf(inEvent), horizontal) != 0) {
        (void)BeginTracking(inEvent, new VLayoutEditorTracker_ScrollBar(this));
        return true;
    }
    const Event8ZRecord record = MakeEvent8ZRecord(inEvent, inEvent.GetTicks());
    // The record is stored before the press is handled, so that code called meanwhile can ask
    // GetLastEventRecord for the press in progress.
    fLastWhat = record.what;
    fLastWhen = record.when;
    fLastWhere = Point{record.wherev, record.whereh};
    fLastModifiers = record.modifiers;
    _MouseDown(inEvent, record);
    // Stored after the handling, unlike the record above: _OkEditInPlace must still find the time
    // and place of the previous click while this one is being handled.
    fLastClickTime = inEvent.GetTicks();
    fLastClickWhere = inEvent.GetPosition();
    return true;
}

// Sorts a press by place and then by tool: rulers first, then the text being typed, then the
// current tool. The tools that also work on a locked form return from the switch; what is left
// after it draws a new object and needs the form unlocked.
void LayoutEditor::_MouseDown(const VMouseEvent& inEvent, const Event8ZRecord&)
{
    if (fDocument == nullptr)
        return;
    const Point where = lymo_PointOf(inEvent);
    const VRect& content = GetContentRect();
    const bool inContent =
        where.h >= content.x && where.h < content.GetRight() && where.v >= content.y && where.v < content.GetBottom();
    if (!inContent) {
        // The rulers: only their markers take a press, and silently not
        // while the form is locked.
        if (!IsUnlocked() || !fRulers)
            return;
        const VIFFFormProperties& props = fDocument->GetHeader().properties;
        if (where.v >= fView.y && where.v < fView.y + kRulerHeight && where.h >= content.x) {
            // The width marker takes presses in the upper 12 pixels of the ruler, from 5 to the
            // left of it to 4 to the right: a marker at 200 answers from 195 to 204.
            const int16_t marker = FormToScreen(GetWidthMarker(), true);
            if (where.v < fView.y + 12 && where.h >= marker - 5 && where.h < marker + 5)
                TrackTaquet(0, inEvent, true);
            return;
        }
        if (where.h >= fView.x && where.h < fView.x + kRulerWidth && where.v >= content.y) {
            // Only the columns 5 to 12 of the vertical ruler hold markers.
            if (where.h < fView.x + 5 || where.h >= fView.x + 13)
                return;
            // Footer, breaks from the last to the body, extra headers,
            // header: the first hit wins.
            std::vector<int> order{0};
            // With one break and two extra headers the order becomes 0, 3, 2, 13, 14, 1. The upper
            // limits 12 and 22 keep the indexes within the slots given to breaks and to headers.
            for (int i = std::min(props.breakCount + 2, 12); i >= 2; --i)
                order.push_back(i);
            for (int i = 13; i <= std::min(12 + props.headerCount, 22); ++i)
                order.push_back(i);
            order.push_back(1);
            // The order matters when markers lie on each other, as the first one within reach, 4
            // pixels above to 2 below its position, takes the drag.
            for (int index : order) {
                const int16_t y = FormToScreen(props.lineArray[size_t(index)], false);
                if (where.v >= y - 4 && where.v < y + 3) {
                    TrackTaquet(index, inEvent, false);
                    return;
                }
            }
        }
        return;
    }
    if (fCurrentTool != kTool_EntryOrder && HandleMouseDown_InEditInplace(inEvent))
        return;   // the text being typed takes the click
    switch (fCurrentTool) {
        case kTool_EntryOrder:
            // A press on an object that takes part in the entry order pulls an arrow from it; a
            // press elsewhere starts a marquee that orders the objects it meets.
            if (::LayoutObject* source = QuelObjectValid2Reorder(ViewToForm(where))) {
                (void)BeginTracking(inEvent, new VLayoutEditorTracker_EntryOrder(this, source));
                return;
            }
            RectangularSel(inEvent);
            return;
        case kTool_Text:
        case kTool_GroupBox:
            // False means that no text took the press, and the tool goes on to draw a new one
            // below.
            if (_TrackText(inEvent))
                return;
            break;
        case kTool_Arrow:
            _TrackArrow(inEvent);
            return;
        case kTool_Zoom:
            (void)BeginTracking(inEvent, new VLayoutEditorTracker_Zoom(this));
            return;
        case kTool_Hand:
            (void)BeginTracking(inEvent, new VLayoutEditorTracker_Hand(this));
            return;
        default:
            break;
    }
    if (!IsUnlocked()) {
        (void)Beep();
        return;
    }
    CloseEdit(false);
    // The tracker started next has no object yet and uses handle 4, so the bottom right corner
    // follows the pointer. The object itself is made in TrackResize_DoTrackBegin, and a press that
    // does not become a drag creates none.
    DeselectObjects();
    (void)BeginTracking(inEvent, new VLayoutEditorTracker_Resize(this, 4, nullptr, false, true, fCurrentTool));
}

// Tries the targets in order: marker title, knob of a selected object, object, background. With
// Command alone the object search goes one step deeper at the point, and with Option alone or the
// second button it prefers an object already selected. Selection changes come before the drag,
// which then moves the whole selection.
void LayoutEditor::_TrackArrow(const VMouseEvent& inEvent)
{
    const Point view = lymo_PointOf(inEvent);
    const Point form = ViewToForm(view);
    // The mask allows exact comparisons below: a test such as mods == kOption fails if Shift or
    // caps lock is down as well.
    const uint32_t mods = inEvent.GetModifiers() & kModMask;
    const bool shift = (mods & kShift) != 0;

    // A marker's title in the content takes its marker.
    if (const int label = FindMarkerLabel(view); label >= 0) {
        if (!IsUnlocked())
            (void)Beep();
        else
            TrackTaquet(label, inEvent, false);
        return;
    }
    ::LayoutObject* knobbed = nullptr;
    // Tested before the objects, since a knob can reach beyond its object's bounds or lie over a
    // neighbour that would otherwise take the press.
    if (const int16_t handle = FindPoignee(view, &knobbed); handle != 0) {
        if (!IsUnlocked()) {
            (void)Beep();
            return;
        }
        // In a user form only objects whose geometry may be edited resize.
        if (fDocument->IsUserFormMode() && !SelectionGeometryEditable(false)) {
            VString message;
            gs(message, 809, 4);
            VAlert::Alert(message);
            return;
        }
        // Command on the bottom-right knob gives the object its best size.
        if (handle == 4 && (mods & kCommand) != 0) {
            // Done at once without a tracker, so the menus and the property list must be refreshed
            // here.
            AutoResizeObject(knobbed);
            UpdateMenusAndTools();
            return;
        }
        (void)BeginTracking(inEvent, new VLayoutEditorTracker_Resize(this, handle, knobbed, true, false, fCurrentTool));
        return;
    }

    ::LayoutObject* object =
        mods == kCommand ? QuelObjectDrilled(form) : QuelObject(form, mods == kOption || inEvent.GetButton() == 2);
    // The object being built takes the press itself; a press anywhere
    // else finishes its building first.
    if (object != nullptr && object->IsBeingBuilt()) {
        if (!IsUnlocked()) {
            (void)Beep();
            return;
        }
        // A secondary click shows the object's own menu; its command is one
        // undo step of the document.
        if (inEvent.GetButton() == 2 || inEvent.IsContextualClick()) {
            // A message of 0 means that the menu gave no command, and the document is left as it
            // was.
            if (const int32_t message = object->RunContextualMenu(this, form, inEvent); message != 0)
                (void)fDocument->RunListBoxColumnCommand(object, message);
            RedrawContent();
            return;
        }
        // The object gets its own set of bits: 1 for Command, 2 for Shift, 8 for Option, so
        // Command with Option arrives as 9.
        const uint32_t toolbox =
            ((mods & kCommand) != 0 ? 1u : 0u) | (shift ? 2u : 0u) | ((mods & kOption) != 0 ? 8u : 0u);
        (void)object->HandleMouseDown(this, form, toolbox, inEvent.GetClickCount());
        return;
    }
    // From here on the press is not for an object being built. With no argument the call finds the
    // one in progress, if there is one, and ends it.
    FinishLayoutBuilding();
    if (object == nullptr) {
        if (inEvent.GetClickCount() == 2) {
            ShowPropertyList();
            return;
        }
        // Option on an empty place of a page reaches the objects of page 0
        // beneath it.
        if (mods == kOption && fDocument->GetCurrentPage() != 0) {
            // The topmost object of page 0 is looked for first; the page is switched only after a
            // hit, and before SelectObject, so that the selected object lies on the current page.
            // Without a hit the press goes on as a marquee.
            for (::LayoutObject* o : lymo_TopFirst(fDocument->GetFirstObject(0)))
                if (lymo_PtInObject(o, form)) {
                    DeselectObjects();
                    fDocument->SetCurrentPage(0);
                    SelectObject(o);
                    RedrawContent();
                    return;
                }
        }
        RectangularSel(inEvent);
        return;
    }

    // Read before the press changes the selection. It decides between the two branches below and
    // goes on to the move tracker, which starts building an object just when it had been selected
    // before the click.
    const bool wasSelected = object->IsSelected();
    // Command and Option number the variables of the selection.
    if (mods == (kCommand | kOption)) {
        fLastClickTime = 0;
        // If nothing was numbered, or the form is locked, the press continues as an ordinary click
        // on the object.
        if (IsUnlocked() && RenameVariables())
            return;
    }
    // Opens the script without selecting the object: this comes before the selection is touched.
    if (mods == kOption || mods == (kShift | kOption)) {
        fLastClickTime = 0;
        EditScript(object);
        return;
    }
    if (wasSelected) {
        // True means that the click was a contextual one and has been served; the menus then
        // follow whatever its command changed.
        if (HandleRightClick(inEvent, false)) {
            fLastClickTime = 0;
            UpdateMenusAndTools();
            return;
        }
        // The second press of a double click is left out: a Shift double click on an unselected
        // object selects it with the first press, and the second then shows the property list
        // instead of removing it again.
        if (shift && inEvent.GetClickCount() != 2) {
            object->DeselectObject();
            InvalObject(object, 0);
            return;
        }
        // A slow second click on a text types it in place.
        if (_OkEditInPlace(inEvent) && IsInPlaceEditable(object) && object != fEditObject && IsUnlocked()) {
            EnterEdit(object, true);
            return;
        }
    } else {
        // Shift adds to the selection, but not to one holding a group's
        // member (drilled into by a command-click): members and other
        // objects are never selected together.
        if (!shift || SelContainsGroupedObjects())
            DeselectObjects();
        // Selected before the contextual menu is tried, so that the menu applies to the object
        // under the pointer.
        object->SelectObject();
        InvalObject(object, 0);
        if (HandleRightClick(inEvent, false)) {
            UpdateMenusAndTools();
            return;
        }
    }
    // Comes before the lock test, so the properties can be shown on a locked form.
    if (inEvent.GetClickCount() == 2) {
        ShowPropertyList();
        return;
    }
    if (!IsUnlocked()) {
        (void)Beep();
        return;
    }
    (void)Deplace(inEvent, object, wasSelected);
}

// Compares with the previous press, up to 1999 ticks and 2 pixels away in each direction. After a
// press at 100, 50 one at 102, 48 qualifies and one at 103, 50 does not. A double click is
// excluded by its count.
bool LayoutEditor::_OkEditInPlace(const VMouseEvent& inEvent) const
{
    return inEvent.GetClickCount() == 1 && inEvent.GetTicks() - fLastClickTime <= 1999 &&
           std::abs(inEvent.GetPosition().x - fLastClickWhere.x) <= 2 &&
           std::abs(inEvent.GetPosition().y - fLastClickWhere.y) <= 2;
}

// Starts the move tracker for the whole selection; a false result means that no drag is under way.
bool LayoutEditor::Deplace(const VMouseEvent& inEvent, ::LayoutObject* inObject, bool inWasSelected)
{
    // In a user form only the user's own objects, or those whose geometry
    // may be edited, move; nothing moves while a text is typed in place.
    if (fDocument->IsUserFormMode() && !SelectionGeometryEditable(true))
        return false;
    if (fEditObject != nullptr)
        return false;
    return BeginTracking(inEvent, new VLayoutEditorTracker_Move(this, inObject, inWasSelected));
}

void LayoutEditor::RectangularSel(const VMouseEvent& inEvent)
{
    // A contextual click on the background shows the form's menu.
    if (HandleRightClick(inEvent, false))
        return;
    (void)BeginTracking(inEvent, new VLayoutEditorTracker_RectangularSel(this));
}

// Takes ownership of the tracker, so callers pass a new one and keep no pointer to it. False tells
// them that it has already been destroyed.
bool LayoutEditor::BeginTracking(const VMouseEvent& inEvent, VLayoutEditorTrackerIFF* inTracker)
{
    fTracker.reset(inTracker);
    // The tracker may accept the press while the window refuses the capture. It is then cancelled
    // before it is destroyed, so that it can put back what its press changed.
    if (fTracker->MouseDown(lymo_PointOf(inEvent), inEvent.GetModifiers()) && !fCaptureRefused)
        return true;
    fTracker->CancelTracking();
    fTracker.reset();
    return false;
}

// Drops the tracker without cancelling it, unlike DoReleaseCapture.
void LayoutEditor::EndTracking() { fTracker.reset(); }

void LayoutEditor::DoMouseUp(const VMouseEvent& inEvent)
{
    if (!fTracker)
        return;
    // The release is handled before the capture goes, because DoReleaseCapture cancels a tracker
    // that has not finished.
    fTracker->MouseUp(lymo_PointOf(inEvent), inEvent.GetModifiers());
    // The capture is released: the finished tracker goes.
    DoReleaseCapture();
}

// Also serves the loss of the capture in the middle of a drag: an unfinished tracker is cancelled,
// a finished one just destroyed.
void LayoutEditor::DoReleaseCapture()
{
    if (!fTracker)
        return;
    if (!fTracker->IsFinished())
        fTracker->CancelTracking();
    fTracker.reset();
}

void LayoutEditor::DoMouseLeave(const Point&) {}

void LayoutEditor::DoMouseCaptureIdle(const Point& inViewPoint)
{
    if (fTracker)
        fTracker->MouseCaptureIdle(inViewPoint);
}

// During a drag the tracker gets the movement and the cursor rules below are skipped. Otherwise
// the cursor is chosen with the same hit tests, in the same order, as a press would use.
void LayoutEditor::DoMouseMove(const Point& inViewPoint, uint32_t inModifiers)
{
    if (fTracker) {
        fTracker->MouseMove(inViewPoint, inModifiers);
        // The pointer is tested again because the move itself may have ended the tracking. An end
        // is carried out here, after the tracker's own code has returned, so that it is not
        // destroyed while running.
        if (fTracker && fTracker->IsEndRequested())
            DoReleaseCapture();
        return;
    }
    if (fDocument == nullptr)
        return;
    const VRect& content = GetContentRect();
    if (inViewPoint.h < content.x || inViewPoint.h >= content.GetRight() || inViewPoint.v < content.y ||
        inViewPoint.v >= content.GetBottom())
        return;   // over a ruler: the cursor stays
    if ((inModifiers & kControl) != 0) {
        fCursorStyle = 20;
        return;
    }
    const Point form = ViewToForm(inViewPoint);
    switch (fCurrentTool) {
        case kTool_Arrow: {
            if (FindMarkerLabel(inViewPoint) >= 0) {
                fCursorStyle = 14;
                return;
            }
            ::LayoutObject* knobbed = nullptr;
            // Indexed by the knob number; opposite knobs share a cursor, as 1 and 4 do with 10.
            // The values match those of kCorners in TrackResize_DoMouseDown and must change
            // together, or the cursor would jump at the press.
            static constexpr int kKnobCursors[9] = {0, 10, 11, 11, 10, 8, 8, 9, 9};
            if (const int16_t handle = FindPoignee(inViewPoint, &knobbed); handle >= 1 && handle <= 8) {
                fCursorStyle = kKnobCursors[handle];
                return;
            }
            if (Mouse_InEditInplace(inViewPoint)) {
                fCursorStyle = 1;
                return;
            }
            ::LayoutObject* object = QuelObject(form, false);
            // Style 6, which a move also uses, appears over a selected object where a press would
            // drag it. With Shift down the press would deselect the object instead, so the plain
            // cursor stays.
            fCursorStyle = object != nullptr && object->IsSelected() && (inModifiers & kShift) == 0 ? 6 : 0;
            return;
        }
        case kTool_Text:
        case kTool_GroupBox:
            fCursorStyle = QuelObjectEditable(form) != nullptr ? 1 : 2;
            return;
        case kTool_EntryOrder:
            fCursorStyle = QuelObjectValid2Reorder(form) != nullptr ? 30 : 31;
            return;
        case kTool_Zoom:
            fCursorStyle = (inModifiers & kShift) != 0 ? 28 : 27;
            return;
        case kTool_Hand:
            fCursorStyle = 18;
            return;
        default:
            fCursorStyle = 2;
            return;
    }
}

// ---- Hit testing

::LayoutObject* LayoutEditor::QuelObject(Point inFormPoint, bool inPreferSelected) const
{
    // The plain search sees a group as one object and does not enter it. An object on a layer that
    // is not selectable is passed over, which lets the one beneath it be hit.
    if (fDocument == nullptr)
        return nullptr;
    ::LayoutObject* first = fDocument->GetFirstObject(fDocument->GetCurrentPage());
    // Looks among the selected objects first, so that one covered by another can still be reached.
    // The loop has no early exit: of several hits the last one visited wins.
    if (inPreferSelected) {
        ::LayoutObject* found = nullptr;
        for (::LayoutObjectIterator it(first, false, true, false); ::LayoutObject* o = it.GetCurrent(); it.Advance())
            if (o->IsSelected() && lymo_PtInObject(o, inFormPoint) && lymo_LayerSelectable(fDocument, o))
                found = o;
        if (found != nullptr)
            return found;
    }
    for (::LayoutObject* o : lymo_TopFirst(first))
        if (lymo_PtInObject(o, inFormPoint) && lymo_LayerSelectable(fDocument, o))
            return o;
    return nullptr;
}

::LayoutObject* LayoutEditor::QuelObjectDrilled(Point inFormPoint) const
{
    // Goes one object deeper than the selected one at the point. With group G holding A and B, B
    // on top, the walk is G, B, A: if G is selected the result is B, and if B is selected it is A.
    // With nothing selected in the walk it is the plain search, which gives G.
    if (fDocument == nullptr)
        return nullptr;
    // The walk from the topmost object backwards, entering groups at
    // their last member.
    std::vector<::LayoutObject*> walk;
    // A std::function rather than a plain lambda, because it calls itself for groups within
    // groups. Groups that do not contain the point are listed but not entered.
    std::function<void(::LayoutObject*)> add = [&](::LayoutObject* inFirst) {
        for (::LayoutObject* o : lymo_TopFirst(inFirst)) {
            walk.push_back(o);
            if (o->IsGroup() && lymo_PtInObject(o, inFormPoint))
                add(o->GetFirst());
        }
    };
    add(fDocument->GetFirstObject(fDocument->GetCurrentPage()));
    bool passedSelected = false, visitedSelected = false;
    for (::LayoutObject* o : walk) {
        if (o->IsSelected())
            visitedSelected = true;
        if (!lymo_PtInObject(o, inFormPoint))
            continue;
        // A selected object under the point is not itself the answer; it opens the way for the
        // next hit after it.
        if (o->IsSelected()) {
            passedSelected = true;
            continue;
        }
        if (passedSelected && lymo_LayerSelectable(fDocument, o))
            return o;
    }
    // Null when the walk held a selected object but found nothing to go on to. The caller treats
    // that as a press on the background.
    return visitedSelected ? nullptr : QuelObject(inFormPoint, false);
}

::LayoutObject* LayoutEditor::QuelObjectValid2Reorder(Point inFormPoint) const
{
    // Ignores the layer rule of the other searches: an object on a layer that is not selectable
    // still takes part in the entry order.
    if (fDocument == nullptr)
        return nullptr;
    // Only the objects that take part in the entry order.
    for (::LayoutObject* o : lymo_TopFirst(fDocument->GetFirstObject(fDocument->GetCurrentPage())))
        if (lymo_PtInObject(o, inFormPoint) && VIFFLayoutContent::ObjValid2Reorder(*o))
            return o;
    return nullptr;
}

// Tests that the parent is a group, not merely that there is one, since the check would otherwise
// cover members of other kinds of parent.
bool LayoutEditor::SelContainsGroupedObjects() const
{
    if (fDocument == nullptr)
        return false;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), false, true, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance())
        if (o->IsSelected() && o->GetParent() != nullptr && o->GetParent()->IsGroup())
            return true;
    return false;
}

// One object that fails is enough to refuse the whole selection, and an empty selection passes.
// Resizing passes false, so there even the user's own objects need their geometry to be editable;
// moving passes true.
bool LayoutEditor::SelectionGeometryEditable(bool inUserObjectsToo) const
{
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), false, true, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance()) {
        if (!o->IsSelected())
            continue;
        if (!(inUserObjectsToo && o->IsUserObject()) && !o->IsThemeEditable(470))
            return false;
    }
    return true;
}

// The result is the marker's index, as TrackTaquet expects it; 0 is a valid marker, so -1 stands
// for none. The titles are tried from the last, so of two that overlap the later one wins, and a
// rectangle without width is skipped.
int LayoutEditor::FindMarkerLabel(Point inViewPoint) const
{
    if (!fMarkers || !fMarkerLabels)
        return -1;
    for (int i = int(fLabelRects.size()) - 1; i >= 0; --i) {
        const Rect& r = fLabelRects[size_t(i)];
        if (r.right > r.left && inViewPoint.h >= r.left && inViewPoint.h < r.right && inViewPoint.v >= r.top &&
            inViewPoint.v < r.bottom)
            return i;
    }
    return -1;
}

// Asks each selected object of the current page and keeps the last hit, so where knobs overlap the
// later object gets the drag. The handle and the object are set together, and 0 comes with a null
// object.
int16_t LayoutEditor::FindPoignee(Point inViewPoint, ::LayoutObject** outObject) const
{
    int16_t handle = 0;
    if (outObject != nullptr)
        *outObject = nullptr;
    if (fDocument == nullptr)
        return 0;
    for (::LayoutObjectIterator it(fDocument->GetFirstObject(fDocument->GetCurrentPage()), false, true, false);
         ::LayoutObject* o = it.GetCurrent(); it.Advance()) {
        if (!o->IsSelected())
            continue;
        if (const int h = VIFFPtInPoignee(*o, this, inViewPoint); h != 0) {
            handle = int16_t(h);
            if (outObject != nullptr)
                *outObject = o;
        }
    }
    return handle;
}

// ---- Selection

void LayoutEditor::BeginLayoutBuilding(::LayoutObject* inObject, Point inFormPoint)
{
    if (inObject == nullptr || inObject->IsBeingBuilt())
        return;
    // One object at a time is being built: the former one is finished first, and the selection is
    // dropped with any open text edit before the new one begins.
    FinishLayoutBuilding();
    DeselectObjects();
    inObject->BeginLayoutBuilding(this, &inFormPoint);
    RedrawContent();
}

// Without an argument the object in progress is looked for on the current page; with none there is
// nothing to do, so this can be called at any time while a document is present.
void LayoutEditor::FinishLayoutBuilding(::LayoutObject* inObject)
{
    ::LayoutObject* built = inObject != nullptr ? inObject : GetBuiltObject();
    if (built == nullptr || !built->IsBeingBuilt())
        return;
    built->FinishLayoutBuilding(this);
    RedrawContent();
}

::LayoutObject* LayoutEditor::GetBuiltObject() const
{
    for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        if (o->IsBeingBuilt())
            return o;
    return nullptr;
}

// A null object leaves the present selection as it is; it does not clear it.
void LayoutEditor::SelectObject(::LayoutObject* inObject)
{
    if (inObject == nullptr)
        return;
    DeselectObjects();
    inObject->SelectObject();
    InvalObject(inObject, 0);
}

void LayoutEditor::DeselectObjects(::LayoutObject* inExcept)
{
    if (fDocument == nullptr)
        return;
    // Ends the typing before the selection goes, even when nothing is selected.
    CloseEdit(true);
    // Goes over the pages from 0 to the last, not just the current one, so that no object stays
    // selected on a page that is out of view.
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page)
        for (::LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, true);
             ::LayoutObject* o = it.GetCurrent(); it.Advance())
            if (o->IsSelected() && o != inExcept) {
                o->DeselectObject();
                InvalObject(o, 0);
            }
}

bool LayoutEditor::SelectSameObject(::LayoutObject* inObject)
{
    DeselectObjects();
    if (inObject == nullptr || fDocument == nullptr)
        return false;
    bool any = false;
    // Active objects are alike only of the same subtype.
    auto subtypeOf = [](const ::LayoutObject* inOne) {
        const auto* var = dynamic_cast<const VarObject*>(inOne);
        return var != nullptr ? var->fSubType : 0;
    };
    // Objects that are not VarObjects have subtype 0, so for them the object type alone decides.
    // The given object is selected again by the loop if it is in the current page's chain and on a
    // selectable layer.
    const int32_t subtype = subtypeOf(inObject);
    for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        if (o->GetObjectType() == inObject->GetObjectType() && subtypeOf(o) == subtype &&
            lymo_LayerSelectable(fDocument, o)) {
            o->SelectObject();
            InvalObject(o, 0);
            any = true;
        }
    return any;
}

int LayoutEditor::CountSelectedObjects() const
{
    return fDocument != nullptr ? int(fDocument->GetSelection().size()) : 0;
}

// The area is invalidated before and after, so that both the old and the new place are painted. A
// group moves itself with its members; for the others both ends shift by the same amount, which
// keeps the direction of a line.
void LayoutEditor::MoveObjectBy(::LayoutObject* ioObject, int16_t inDH, int16_t inDV)
{
    InvalObject(ioObject, 0);
    if (auto* group = dynamic_cast<GroupObject*>(ioObject)) {
        group->Move(inDH, inDV);
    } else {
        Rect r = ioObject->GetBounds();
        r.left = int16_t(r.left + inDH);
        r.right = int16_t(r.right + inDH);
        r.top = int16_t(r.top + inDV);
        r.bottom = int16_t(r.bottom + inDV);
        ioObject->SetBounds(r);
    }
    InvalObject(ioObject, 0);
}

void LayoutEditor::MoveObjects(int16_t inDH, int16_t inDV)
{
    if (fDocument == nullptr)
        return;
    for (::LayoutObject* o : fDocument->GetSelection())
        MoveObjectBy(o, inDH, inDV);
}

// Only widens the given rectangle, so the caller must start from an inverted one such as 32000,
// 32000, 0, 0. Objects at top 10, left 20, bottom 50, right 80 and at 30, 5, 60, 40 give 10, 5,
// 60, 80. Without a selection it is returned unchanged.
void LayoutEditor::CalcEnclosingRect(::LayoutObject* inFirst, Rect& ioRect)
{
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        if (!o->IsSelected())
            continue;
        const Rect r = lymo_Normalized(o->GetBounds());
        ioRect.top = std::min(ioRect.top, r.top);
        ioRect.left = std::min(ioRect.left, r.left);
        ioRect.bottom = std::max(ioRect.bottom, r.bottom);
        ioRect.right = std::max(ioRect.right, r.right);
    }
}

// Marks the whole view, rulers included, and replaces the former area instead of joining it, since
// the view covers the parts drawn here.
void LayoutEditor::RedrawContent()
{
    fHasInval = true;
    fInval = Rect{int16_t(fView.y), int16_t(fView.x), int16_t(fView.GetBottom()), int16_t(fView.GetRight())};
}

// ---- Move tracker

bool LayoutEditor::TrackMove_DoMouseDown(VLayoutEditorTracker_Move* ioTracker)
{
    // The display flags are kept at the press, so that the end of the drag can restore them
    // whatever happened in between.
    ioTracker->fSavedLabels = fMarkerLabels;
    ioTracker->fSavedShowSelection = fDrawSelection;
    ioTracker->fAutoScrolled = ioTracker->fHoldH = ioTracker->fHoldV = ioTracker->fSystemDrag = false;
    ioTracker->fLastForm = ioTracker->GetPressForm();
    return true;
}

// Runs when the press has become a drag, so a mere click opens no undo step and does not mark the
// form as changed. The step is started before the first object moves, which lets Undo bring back
// the positions of before the drag.
void LayoutEditor::TrackMove_DoTrackBegin(VLayoutEditorTracker_Move* ioTracker)
{
    fCursorStyle = 6;
    RedrawContent();
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    fDocument->StartUndoCommand(kUndoMove);
    ioTracker->fEnclosing = Rect{32000, 32000, 0, 0};
    CalcEnclosingRect(fDocument->GetFirstObject(fDocument->GetCurrentPage()), ioTracker->fEnclosing);
    const std::vector<::LayoutObject*> selection = fDocument->GetSelection();
    // With one object selected it is given to the anchors, as the resize does to keep an object
    // from attracting its own edges; with several, null is passed.
    ioTracker->fAnchors = std::make_unique<CMagneticAnchors>(this, selection.size() == 1 ? selection.front() : nullptr);
    fGuides = std::make_unique<CMagneticLines>(
        this, [this](const Rect& inScreenArea, CMagneticLines::RedrawMode) { Inval(inScreenArea); });
    fFeedback = ioTracker->fEnclosing;
    fFeedbackShown = true;
}

// Reports which way to scroll and pulls the point back to the edge of the content: with a bottom
// of 400, a point at 430 gives kPart_LineDown and becomes 400. Up and left are reported just while
// the form is scrolled, unless inUpAtTheEdge asks for them in any case.
void LayoutEditor::_AutoScrollParts(Point& ioPoint, bool inUpAtTheEdge, int16_t& outPartV, int16_t& outPartH) const
{
    const VRect& content = GetContentRect();
    outPartV = 0;
    outPartH = 0;
    if (ioPoint.v > content.GetBottom()) {
        outPartV = kPart_LineDown;
        ioPoint.v = int16_t(content.GetBottom());
    } else if (ioPoint.v < content.y) {
        ioPoint.v = int16_t(content.y);
        if (GetScrollV() != 0 || inUpAtTheEdge)
            outPartV = kPart_LineUp;
    }
    if (ioPoint.h > content.GetRight()) {
        outPartH = kPart_LineDown;
        ioPoint.h = int16_t(content.GetRight());
    } else if (ioPoint.h < content.x) {
        ioPoint.h = int16_t(content.x);
        if (GetScrollH() != 0 || inUpAtTheEdge)
            outPartH = kPart_LineUp;
    }
}

// Each call scrolls if needed, converts the point, applies hold, Shift, the form's edges and
// magnetism in that order, and then moves the objects by the difference from the last position.
void LayoutEditor::TrackMove_DoMouseMove(VLayoutEditorTracker_Move* ioTracker, Point inPoint, bool inFromIdle)
{
    if (ioTracker->fSystemDrag)
        return;
    int16_t partV = 0, partH = 0;
    // Without auto-scroll the top and left edges count even when the form is not scrolled, because
    // crossing them must then start the drag of a copy.
    _AutoScrollParts(inPoint, !g_allowAutoScroll, partV, partH);
    // An idle call repeats the last position and is of use just to keep scrolling at an edge.
    if (partV == 0 && partH == 0 && inFromIdle)
        return;
    if ((partV != 0 || partH != 0) && !g_allowAutoScroll && (fHostView != nullptr || fWindow.fStartDrag)) {
        // Without auto-scroll the objects leave the form as a drag of a
        // copy: the move so far is undone first (and cannot be redone), so
        // the form is never left half moved.
        fMarkerLabels = ioTracker->fSavedLabels;
        (void)fDocument->Undo();
        // The undone move is removed from the redo list as well; the copy below is taken after the
        // undo, with the objects in their first places.
        fDocument->GetUndo().ClearRedo();
        ioTracker->fObject = nullptr;   // read again by the undo
        RedrawContent();
        VScrap scrap;
        (void)DoCopy(&scrap, true);
        // Makes further moves return at once, while the requested end lets DoMouseMove destroy the
        // tracker after this call has returned.
        ioTracker->fSystemDrag = true;
        ioTracker->RequestEnd();
        // The window starts the drag when it says how; else the host view.
        if (fWindow.fStartDrag)
            fWindow.fStartDrag(scrap, inPoint);
        else
            (void)VDragAndDrop::Get().Start(fHostView, scrap,
                                            fHostView->LocalToGlobal(VPoint{double(inPoint.h), double(inPoint.v)}));
        return;
    }
    if ((partV != 0 || partH != 0) && g_allowAutoScroll) {
        // The marker titles are hidden once, at the first scroll, and come back with fSavedLabels
        // at the end of the drag.
        if (!ioTracker->fAutoScrolled && fMarkerLabels) {
            fMarkerLabels = false;
            ioTracker->fLabelsHidden = true;
            RedrawContent();
        }
        ioTracker->fAutoScrolled = true;
        // The feedback rectangle is off while the form scrolls and on again afterwards, so that it
        // is not painted into a content that is shifting.
        fFeedbackShown = false;
        if (partV != 0)
            (void)HandleScroll(false, partV);
        if (partH != 0)
            (void)HandleScroll(true, partH);
        fFeedbackShown = true;
    }
    // Converted after the scrolling, because the same view point now lies on another place of the
    // form.
    Point f = ViewToForm(inPoint);
    // A hold keeps the objects at the edge they were pushed against until
    // the pointer comes back past where they stopped.
    auto hold = [](bool& ioHold, int16_t& ioPosition, int16_t& ioValue) {
        if (!ioHold)
            return;
        // Held at 40, a pointer at 25 still counts as 40; one at 55 ends the hold and is used as
        // it is.
        if (ioValue < ioPosition) {
            ioValue = ioPosition;
        } else if (ioValue > ioPosition) {
            ioPosition = ioValue;
            ioHold = false;
        }
    };
    hold(ioTracker->fHoldH, ioTracker->fHoldPosH, f.h);
    hold(ioTracker->fHoldV, ioTracker->fHoldPosV, f.v);
    const Point press = ioTracker->GetPressForm();
    if ((ioTracker->GetModifiers() & kShift) != 0) {
        // Measured from the press, not from the last step, so the axis can change during the drag.
        // From a press at 100, 100, a pointer 30 across and 10 down moves horizontally; equal
        // distances move vertically.
        if (std::abs(f.h - press.h) > std::abs(f.v - press.v))
            f.v = press.v;
        else
            f.h = press.h;
    }
    int16_t dx = int16_t(f.h - ioTracker->fLastForm.h), dy = int16_t(f.v - ioTracker->fLastForm.v);
    // The step is shortened so that the selection stops at the form's left edge: with the left
    // side at 6, a step of -10 becomes -6. The top is handled alike; right and bottom have no
    // limit here.
    if (ioTracker->fEnclosing.left + dx < 0) {
        dx = int16_t(-ioTracker->fEnclosing.left);
        if (partH == 0 && !ioTracker->fHoldH) {
            ioTracker->fHoldH = true;
            ioTracker->fHoldPosH = int16_t(f.h + GetScrollH());
        }
    }
    if (ioTracker->fEnclosing.top + dy < 0) {
        dy = int16_t(-ioTracker->fEnclosing.top);
        if (partV == 0 && !ioTracker->fHoldV) {
            ioTracker->fHoldV = true;
            ioTracker->fHoldPosV = int16_t(f.v + GetScrollV());
        }
    }
    // Control inverts the setting: it switches magnetism off with the grid on, and on with the
    // grid off.
    const bool magnetism = g_magneticGrid != ((ioTracker->GetModifiers() & kControl) != 0);
    fMagnetismActive = magnetism;
    if ((dx != 0 || dy != 0) && magnetism && ioTracker->fAnchors) {
        ::LayoutObject* page0 = fShowPage0 && fDocument->GetCurrentPage() != 0 ? fDocument->GetFirstObject(0) : nullptr;
        const bool snaps = ioTracker->fAnchors->CheckBestAnchors(
            ioTracker->fEnclosing, dx, dy, page0, fDocument->GetFirstObject(fDocument->GetCurrentPage()));
        if (snaps) {
            // The anchors correct the position, so the step must be computed again from it; the
            // earlier dx and dy no longer lead there.
            ioTracker->fAnchors->AnchorPosition(&f);
            dx = int16_t(f.h - ioTracker->fLastForm.h);
            dy = int16_t(f.v - ioTracker->fLastForm.v);
        }
        // The guides show the lines the objects align on.
        if (fGuides)
            fGuides->Apply(snaps, *ioTracker->fAnchors, CMagneticLines::kRedraw_Screen);
    } else if (!magnetism && fGuides) {
        fGuides->Hide(CMagneticLines::kRedraw_Screen);
    }
    if (dx != 0 || dy != 0) {
        ioTracker->SetChanged(true);
        fFeedback = ioTracker->fEnclosing;
        fFeedbackShown = true;
        // Shifted by the same step as the objects, so the enclosing rectangle stays right without
        // being measured again.
        ioTracker->fEnclosing.left = int16_t(ioTracker->fEnclosing.left + dx);
        ioTracker->fEnclosing.right = int16_t(ioTracker->fEnclosing.right + dx);
        ioTracker->fEnclosing.top = int16_t(ioTracker->fEnclosing.top + dy);
        ioTracker->fEnclosing.bottom = int16_t(ioTracker->fEnclosing.bottom + dy);
        MoveObjects(dx, dy);
        RedrawContent();
    }
    // Stores the adjusted position, not the raw pointer, so the next step starts from where the
    // objects really are.
    ioTracker->fLastForm = f;
}

void LayoutEditor::TrackMove_DoMouseUp(VLayoutEditorTracker_Move* ioTracker)
{
    if (!ioTracker->HasBegun()) {
        // A click moves nothing and records nothing; on an object that was
        // selected already and builds parts of its own, its building
        // starts at the press.
        ::LayoutObject* object = ioTracker->fObject;
        if (object != nullptr && ioTracker->fWasSelected && IsUnlocked() && object->IsLayoutBuildable(this))
            BeginLayoutBuilding(object, ioTracker->GetPressForm());
        return;
    }
    // The end of a finished move needs the same restoring as a cancelled one, as the objects are
    // already in place.
    TrackMove_DoCancelTracking(ioTracker);
}

void LayoutEditor::TrackMove_DoCancelTracking(VLayoutEditorTracker_Move* ioTracker)
{
    // Before the drag has begun there are no anchors, guides or hidden titles to put back.
    if (!ioTracker->HasBegun())
        return;
    // A cancelled move leaves the objects where they were dragged, with
    // its undo step.
    ioTracker->fAnchors.reset();
    if (fGuides) {
        fGuides->Hide(CMagneticLines::kRedraw_Screen);
        fGuides.reset();
    }
    fMagnetismActive = false;
    fFeedbackShown = false;
    fDrawSelection = ioTracker->fSavedShowSelection;
    fMarkerLabels = ioTracker->fSavedLabels;
    RedrawContent();
}

// ---- Resize and draw tracker

bool LayoutEditor::TrackResize_DoMouseDown(VLayoutEditorTracker_Resize* ioTracker)
{
    ::LayoutObject* object = ioTracker->fObject;
    if (object != nullptr) {
        // The object is deselected for the time of the drag, so fWasSelected must be kept to
        // select it again on release.
        ioTracker->fWasSelected = object->IsSelected();
        object->DeselectObject();
    }
    const Point press = ioTracker->GetPressForm();
    // A drawing starts as an empty rectangle at the press, from which the moving corner is pulled
    // away.
    ioTracker->fStartBounds = object != nullptr ? object->GetBounds() : Rect{press.v, press.h, press.v, press.h};
    ioTracker->fTracked = ioTracker->fStartBounds;
    // Kind 4 gets the treatment of a LineObject while no object exists yet, so that Shift works on
    // it from the start.
    ioTracker->fIsLine = dynamic_cast<LineObject*>(object) != nullptr ||
                         (object == nullptr && ObjectKindFromToolKind(ioTracker->fTool) == 4);
    struct Corner {
        bool bottom, right;
        int cursor;
    };
    // For each handle the table tells which edges move and the cursor. Handle 2 moves top and
    // right, handle 4 bottom and right. Handles 5 to 8 move one edge each (left, right, top,
    // bottom), and their other entry is not moved by the code in TrackResize_DoMouseMove. Row 0
    // just makes the handle the index.
    static constexpr Corner kCorners[9] = {{true, true, 0},   {false, false, 10}, {false, true, 11},
                                           {true, false, 11}, {true, true, 10},   {true, false, 8},
                                           {true, true, 8},   {false, false, 9},  {true, true, 9}};
    if (ioTracker->fHandle >= 1 && ioTracker->fHandle <= 8) {
        const Corner& c = kCorners[ioTracker->fHandle];
        ioTracker->fMoveBottom = c.bottom;
        ioTracker->fMoveRight = c.right;
        fCursorStyle = object == nullptr ? 2 : c.cursor;
    } else {
        fCursorStyle = 0;
    }
    return true;
}

void LayoutEditor::TrackResize_DoTrackBegin(VLayoutEditorTracker_Resize* ioTracker)
{
    if (ioTracker->fCreate && ioTracker->fObject == nullptr) {
        // The new object is made empty at the press, an undo step of its own.
        ioTracker->fObject = fDocument->CreateNewObject(ObjectKindFromToolKind(ioTracker->fTool),
                                                        ioTracker->GetPressForm(), false, true);
        // With no object made, the moves return at once and the release finds nothing to select or
        // delete.
        if (ioTracker->fObject == nullptr)
            return;
        ioTracker->fObject->DeselectObject();
        // Read back from the new object, whose bounds become the start for the moves that follow.
        ioTracker->fStartBounds = ioTracker->fTracked = ioTracker->fObject->GetBounds();
    } else if (ioTracker->fObject != nullptr) {
        // The step keeps the selection of before the press, so that undoing
        // the resize leaves the object selected as it was.
        if (ioTracker->fWasSelected)
            ioTracker->fObject->SelectObject();
        fDocument->StartUndoCommand(kUndoResize);
        // Deselected again once the undo step has recorded the selection.
        ioTracker->fObject->DeselectObject();
    }
    ioTracker->fSaved.clear();
    // Keeps the bounds of the objects in the page's chain, the resized one included. Each move
    // restores them and computes from the start, so rounding and size limits do not add up along
    // the drag.
    for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
         o = o->GetNextObject())
        ioTracker->fSaved.emplace_back(o, o->GetBounds());
    ++fDocument->GetHeader().geometryStamp;
    fDocument->SetDirty(true);
    fFeedback = ioTracker->fTracked;
    fFeedbackShown = true;
    // The resized object never attracts its own edges.
    ioTracker->fAnchors = std::make_unique<CMagneticAnchors>(this, ioTracker->fObject);
    fGuides = std::make_unique<CMagneticLines>(
        this, [this](const Rect& inScreenArea, CMagneticLines::RedrawMode) { Inval(inScreenArea); });
}

void LayoutEditor::TrackResize_DoMouseMove(VLayoutEditorTracker_Resize* ioTracker, Point inPoint, bool inFromIdle)
{
    ::LayoutObject* object = ioTracker->fObject;
    if (object == nullptr)
        return;
    int16_t partV = 0, partH = 0;
    _AutoScrollParts(inPoint, false, partV, partH);
    if (partV != 0 || partH != 0) {
        fFeedbackShown = false;
        if (partV != 0)
            (void)HandleScroll(false, partV);
        if (partH != 0)
            (void)HandleScroll(true, partH);
        fFeedbackShown = true;
    } else if (inFromIdle) {
        return;
    }
    const Point p = ViewToForm(inPoint);
    const Point press = ioTracker->GetPressForm();
    // Falls back to false when the pointer returns to the press, and a new object released there
    // is removed as not drawn.
    ioTracker->SetChanged(p.h != press.h || p.v != press.v);
    const Rect& start = ioTracker->fStartBounds;
    // The dragged corner and the one opposite it: for handle 4 the bottom right moves and the top
    // left stays. Both come from the bounds at the press, to which the whole distance of the
    // pointer is added.
    Point moving{ioTracker->fMoveBottom ? start.bottom : start.top, ioTracker->fMoveRight ? start.right : start.left};
    const Point fixed{ioTracker->fMoveBottom ? start.top : start.bottom,
                      ioTracker->fMoveRight ? start.left : start.right};
    const int16_t handle = ioTracker->fHandle;
    // Handles 7 and 8 leave the horizontal position alone, 5 and 6 the vertical one.
    if (handle != 7 && handle != 8)
        moving.h = int16_t(moving.h + (p.h - press.h));
    if (handle != 5 && handle != 6)
        moving.v = int16_t(moving.v + (p.v - press.v));
    if ((ioTracker->GetModifiers() & kShift) != 0) {
        const int dx = moving.h - fixed.h, dy = moving.v - fixed.v;
        const int dh = std::abs(dx), dv = std::abs(dy);
        if (ioTracker->fIsLine) {
            // Lines snap to horizontal, vertical or 45 degrees.
            if (dh > dv) {
                // With 100 across, the limit is 3 * 25 = 75: a height of 60 makes the line
                // horizontal, and one of 80 makes it 45 degrees by shortening the width to 80 on
                // the same side of the fixed end. The steeper lines below mirror this.
                if (dv < 3 * (dh / 4))
                    moving.v = fixed.v;
                else
                    moving.h = int16_t(moving.h > fixed.h ? fixed.h + dv : fixed.h - dv);
            } else if (dh < 3 * (dv / 4)) {
                moving.h = fixed.h;
            } else {
                moving.v = int16_t(moving.v > fixed.v ? fixed.v + dh : fixed.v - dh);
            }
        } else if (dh > dv) {
            moving.h = int16_t(fixed.h + dy);
        } else {
            moving.v = int16_t(fixed.v + dx);
        }
    }
    const bool magnetism = g_magneticGrid != ((ioTracker->GetModifiers() & kControl) != 0);
    fMagnetismActive = magnetism;
    if (magnetism && ioTracker->fAnchors) {
        ::LayoutObject* page0 = fShowPage0 && fDocument->GetCurrentPage() != 0 ? fDocument->GetFirstObject(0) : nullptr;
        // Comes after Shift, so when an edge attracts the corner, the anchored position replaces
        // the constrained one.
        const bool snaps = ioTracker->fAnchors->CheckBestAnchors(
            fixed, moving, page0, fDocument->GetFirstObject(fDocument->GetCurrentPage()));
        if (snaps)
            ioTracker->fAnchors->AnchorPosition(&moving);
        if (fGuides)
            fGuides->Apply(snaps, *ioTracker->fAnchors, CMagneticLines::kRedraw_Screen);
    } else if (fGuides) {
        fGuides->Hide(CMagneticLines::kRedraw_Screen);
    }
    Rect r = lymo_Normalized(Rect{fixed.v, fixed.h, moving.v, moving.h});
    short width = short(r.right - r.left), height = short(r.bottom - r.top);
    // The object may correct the size, so right and bottom are set again from the top left corner
    // and the values it left.
    object->AcceptSize(&width, &height, true);
    r.right = int16_t(r.left + width);
    r.bottom = int16_t(r.top + height);
    // Nothing new to lay out: the bounds already set for this size stay.
    if (lymo_Same(r, ioTracker->fTracked)) {
        RedrawContent();
        return;
    }
    // Every object back where it was, then the others to the right of or
    // below the resized one follow its right and bottom edges.
    for (auto& [o, bounds] : ioTracker->fSaved)
        o->SetBounds(bounds);
    // Read after the restoring above, so this is the size before the drag, not that of the last
    // move.
    const Rect old = lymo_Normalized(object->GetBounds());
    for (::LayoutObject* o : fDocument->GetSelection()) {
        if (o == object)
            continue;
        const Rect b = o->GetBounds();
        Rect n = b;
        // With the resized object from 10 to 50 growing to 70: one from 60 to 90 shifts to 80 to
        // 110, one from 30 to 60 stretches to 80, one from 20 to 40 lies within and stays, and one
        // ending before 10 stays too. The vertical rule below is the same.
        if (b.right >= old.left) {
            if (b.left > old.right) {
                n.left = int16_t(n.left + (r.right - old.right));
                n.right = int16_t(n.right + (r.right - old.right));
            } else if (!(old.left < b.left && b.right < old.right)) {
                n.right = int16_t(b.right + (r.right - old.right));
            }
        }
        if (b.bottom >= old.top) {
            if (b.top > old.bottom) {
                n.top = int16_t(n.top + (r.bottom - old.bottom));
                n.bottom = int16_t(n.bottom + (r.bottom - old.bottom));
            } else if (!(old.top < b.top && b.bottom < old.bottom)) {
                n.bottom = int16_t(b.bottom + (r.bottom - old.bottom));
            }
        }
        // Untouched objects are not asked for a size. The others may refuse part of the change,
        // and if that leaves their old bounds nothing is set.
        if (!lymo_Same(n, b)) {
            short w = short(n.right - n.left), h = short(n.bottom - n.top);
            o->AcceptSize(&w, &h, false);
            n.right = int16_t(n.left + w);
            n.bottom = int16_t(n.top + h);
            if (!lymo_Same(n, b))
                o->SetBounds(n);
        }
    }
    fFeedback = ioTracker->fTracked;
    fFeedbackShown = true;
    // A line keeps its direction: its bounds are its two ends.
    Rect given = r;
    // The accepted size is laid out from the fixed end with its signs. Fixed at v 100, h 100 and
    // moving at v 60, h 180 gives top 100, left 100, bottom 60, right 180, which the normalized
    // rectangle would have turned round.
    if (ioTracker->fIsLine)
        given = Rect{fixed.v, fixed.h, int16_t(fixed.v + (moving.v >= fixed.v ? height : -height)),
                     int16_t(fixed.h + (moving.h >= fixed.h ? width : -width))};
    object->SetBounds(given);
    RedrawContent();
    // Keeps the normalized form, against which the next move is compared.
    ioTracker->fTracked = r;
    fFeedbackShown = false;
}

// Ends either a resize, which just selects the object again, or a drawing, whose object is kept
// and selected, opened for typing, or removed if it amounts to nothing.
void LayoutEditor::TrackResize_DoMouseUp(VLayoutEditorTracker_Resize* ioTracker)
{
    ::LayoutObject* object = ioTracker->fObject;
    if (ioTracker->HasBegun()) {
        ioTracker->fAnchors.reset();
        if (fGuides) {
            fGuides->Hide(CMagneticLines::kRedraw_Screen);
            fGuides.reset();
        }
        fMagnetismActive = false;
    }
    fFeedbackShown = false;
    if (!ioTracker->fCreate) {
        if (object != nullptr && ioTracker->fWasSelected)
            object->SelectObject();
        RedrawContent();
        return;
    }
    const bool textTool = ioTracker->fTool == kTool_Text || ioTracker->fTool == kTool_GroupBox;
    if (object != nullptr) {
        const Rect r = lymo_Normalized(object->GetBounds());
        // A text of 3 by 50 is too narrow to type in and is dropped; other tools keep any size
        // once the pointer has left the press.
        const bool degenerate = !ioTracker->HasBegun() || !ioTracker->HasChanged() ||
                                (textTool && (r.right - r.left < 4 || r.bottom - r.top < 4));
        if (degenerate) {
            // Nothing was drawn: the object goes again, an undo step.
            fDocument->DeselectAll();
            // DelObjects works on the selection, so the new object must be the one thing selected.
            object->SelectObject();
            (void)fDocument->DelObjects(kUndoDeleteDrawn);
            // The object is gone from the form, and the tracker must not use the pointer again.
            ioTracker->fObject = nullptr;
            RedrawContent();
            return;
        }
        if (!textTool) {
            SelectObject(object);
            // SetCurrentTool refuses this while the drawing tool is pinned, so several objects can
            // be drawn in a row. The text tools are left current, since switching away from them
            // would close the typing.
            SetCurrentTool(kTool_Arrow);
        } else {
            // A drawn text is typed at once.
            EnterEdit(object, true);
        }
    }
    RedrawContent();
}

void LayoutEditor::TrackResize_DoCancelTracking(VLayoutEditorTracker_Resize* ioTracker)
{
    ::LayoutObject* object = ioTracker->fObject;
    if (!ioTracker->HasBegun()) {
        // The press had deselected the object; with no drag begun, selecting it again is all there
        // is to restore.
        if (object != nullptr && ioTracker->fWasSelected && !ioTracker->fCreate)
            object->SelectObject();
    } else {
        ioTracker->fAnchors.reset();
        if (fGuides) {
            fGuides->Hide(CMagneticLines::kRedraw_Screen);
            fGuides.reset();
        }
        fMagnetismActive = false;
        fFeedbackShown = false;
    }
    // A drawing cancelled is removed whatever was drawn.
    if (ioTracker->fCreate && object != nullptr) {
        // The same removal as in the mouse up: the selection is narrowed to the drawn object
        // before it is deleted.
        fDocument->DeselectAll();
        object->SelectObject();
        (void)fDocument->DelObjects(kUndoDeleteDrawn);
        ioTracker->fObject = nullptr;
    }
    RedrawContent();
}

// ---- Marquee, zoom and hand

bool LayoutEditor::RectangularSel_DoMouseDown(VLayoutEditorTracker_RectangularSel* ioTracker)
{
    // With Shift the present selection stays, so that the marquee can add to it and take from it.
    if ((ioTracker->GetModifiers() & kShift) == 0 && CountSelectedObjects() != 0)
        DeselectObjects();
    // Under the entry order tool the selection is a mere means to collect objects, so it is not
    // shown until the tool's work is done.
    if (fCurrentTool == kTool_EntryOrder)
        fDrawSelection = false;
    ioTracker->fMarquee = Rect{0, 0, 0, 0};
    ioTracker->fShown = true;
    return true;
}

void LayoutEditor::RectangularSel_DoMouseMove(VLayoutEditorTracker_RectangularSel* ioTracker, Point inPoint,
                                              bool inFromIdle)
{
    int16_t partV = 0, partH = 0;
    _AutoScrollParts(inPoint, false, partV, partH);
    if (partV == 0 && partH == 0 && inFromIdle)
        return;
    if (partV != 0)
        (void)HandleScroll(false, partV);
    if (partH != 0)
        (void)HandleScroll(true, partH);
    // The press is kept in form coordinates, so the marquee's first corner stays on its place in
    // the form while the content scrolls.
    const Point f = ViewToForm(inPoint);
    const Point press = ioTracker->GetPressForm();
    ioTracker->fMarquee = lymo_Normalized(Rect{press.v, press.h, f.v, f.h});
    RedrawContent();
}

void LayoutEditor::RectangularSel_DoMouseUp(VLayoutEditorTracker_RectangularSel* ioTracker)
{
    ioTracker->fShown = false;
    const Rect m = ioTracker->fMarquee;
    const uint32_t mods = ioTracker->GetModifiers() & kModMask;
    const bool shift = (mods & kShift) != 0, option = (mods & kOption) != 0;
    // The marquee must be more than 2 pixels long in one direction; a smaller one counts as a
    // click and selects nothing.
    if (m.top + 2 < m.bottom || m.left + 2 < m.right) {
        for (::LayoutObject* o = fDocument->GetFirstObject(fDocument->GetCurrentPage()); o != nullptr;
             o = o->GetNextObject()) {
            const Rect b = lymo_Normalized(o->GetBounds());
            // Option takes the objects that lie wholly inside, edges included; without it an
            // overlap is enough.
            const bool taken = option
                                   ? (b.top >= m.top && b.left >= m.left && b.bottom <= m.bottom && b.right <= m.right)
                                   : lymo_SectRect(m, b, dynamic_cast<LineObject*>(o) != nullptr);
            if (!taken)
                continue;
            // Shift turns the state round: selected objects met are deselected, the others added.
            // The layer is tested just for adding, so an object on a layer that is not selectable
            // can still be deselected.
            if (shift && o->IsSelected())
                o->DeselectObject();
            else if (!o->IsSelected() && lymo_LayerSelectable(fDocument, o))
                o->SelectObject();
            InvalObject(o, 0);
        }
    }
    if (fCurrentTool == kTool_Arrow && !ioTracker->HasBegun() && mods == kOption && fDocument->GetCurrentPage() != 0) {
        for (::LayoutObject* o : lymo_TopFirst(fDocument->GetFirstObject(0)))
            if (lymo_PtInObject(o, ioTracker->GetPressForm())) {
                DeselectObjects();
                fDocument->SetCurrentPage(0);
                SelectObject(o);
                break;
            }
    }
    if (fCurrentTool == kTool_EntryOrder) {
        // The objects met go in reading order, one undo step.
        if (CountSelectedObjects() != 0 && TriZone(true, false)) {
            fDocument->StartUndoCommand(kUndoEntryOrder);
            (void)TriZone(true, true);
            ++fDocument->GetHeader().geometryStamp;
            fDocument->SetDirty(true);
        }
        // The collected selection has served its purpose and is cleared before drawing of
        // selections is allowed again.
        DeselectObjects();
        fDrawSelection = true;
    }
    ioTracker->fMarquee = Rect{0, 0, 0, 0};
    RedrawContent();
}

bool LayoutEditor::TriZone(bool inSelectedOnly, bool inApply) { return fDocument->TriZone(inSelectedOnly, inApply); }

bool LayoutEditor::TrackEntryOrder_DoMouseDown(VLayoutEditorTracker_EntryOrder* ioTracker)
{
    fCursorStyle = 31;
    ioTracker->fArrowEnd = ioTracker->GetPressForm();
    return true;
}

void LayoutEditor::TrackEntryOrder_DoMouseMove(VLayoutEditorTracker_EntryOrder* ioTracker, Point inPoint,
                                               bool inFromIdle)
{
    // An idle call brings no new position, and this tracker does not scroll.
    if (inFromIdle)
        return;
    const Point f = ViewToForm(inPoint);
    ::LayoutObject* target = QuelObjectValid2Reorder(f);
    // An object cannot follow itself, so the source is no target; without one the change flag is
    // false and the release does nothing but redraw.
    ioTracker->fTarget = target != ioTracker->fSource ? target : nullptr;
    ioTracker->SetChanged(ioTracker->fTarget != nullptr);
    fCursorStyle = ioTracker->fTarget != nullptr ? 30 : 31;
    ioTracker->fArrowEnd = f;
    RedrawContent();
}

void LayoutEditor::TrackEntryOrder_DoMouseUp(VLayoutEditorTracker_EntryOrder* ioTracker)
{
    if (ioTracker->HasChanged() && ioTracker->fTarget != nullptr) {
        // The target comes right after the source: one undo step.
        fDocument->StartUndoCommand(kUndoEntryOrder);
        // The form is marked as changed only if the document reports the move as done.
        if (fDocument->MoveObject(ioTracker->fTarget, ioTracker->fSource)) {
            ++fDocument->GetHeader().geometryStamp;
            // Keeps the order from being read again by zones the next time the entry order tool is
            // chosen.
            fDocument->GetHeader().entryOrderByHand = true;
            fDocument->SetDirty(true);
        }
    }
    RedrawContent();
}

void LayoutEditor::RectangularSel_DoCancelTracking(VLayoutEditorTracker_RectangularSel* ioTracker)
{
    // Drawing of selections was turned off at the press and must be restored on this way out too.
    if (fCurrentTool == kTool_EntryOrder) {
        DeselectObjects();
        fDrawSelection = true;
    }
    ioTracker->fShown = false;
    ioTracker->fMarquee = Rect{0, 0, 0, 0};
    RedrawContent();
}

// Takes the marquee from the tracker's base and chooses between a single zoom step and fitting the
// marked area.
void LayoutEditor::TrackZoom_DoMouseUp(VLayoutEditorTracker_RectangularSel* ioTracker)
{
    const Rect& m = ioTracker->fMarquee;
    const int w = m.right - m.left, h = m.bottom - m.top;
    double factor = 1;
    // A marquee of 10 pixels or less in either direction counts as a click: one step of zoom, with
    // Shift passed on as the direction.
    if (w <= 10 || h <= 10) {
        factor = NextZoomFactor((ioTracker->GetModifiers() & kShift) != 0);
    } else {
        // The largest step at which the area still fits. In a content of 800 by 600, a marquee of
        // 200 by 100 allows min(4, 6) = 4 and gives 4; one of 300 by 250 allows 2.4 and gives 2.
        // Below 1 the factor is 0.5.
        const double z = std::min(GetContentRect().width / w, GetContentRect().height / h);
        factor = 0.5;
        for (double step : {1.0, 2.0, 4.0, 8.0})
            if (step <= z)
                factor = step;
    }
    Point centre{int16_t((m.top + m.bottom) / 2), int16_t((m.left + m.right) / 2)};
    // Converted with the old zoom, before ZoomOnPoint changes how form and screen relate.
    FormToScreen(&centre);
    ZoomOnPoint(factor, centre, true);
    // The scroll sizes depend on the zoom, so they are computed after it.
    ComputeScrollSizes();
    ioTracker->fShown = false;
    RedrawContent();
}

// ---- Scroll-bar tracker

bool LayoutEditor::TrackScrollBar_DoMouseDown(VLayoutEditorTracker_ScrollBar* ioTracker)
{
    bool horizontal = false;
    ioTracker->fPart = FindScrollBarPart(ioTracker->GetStart(), horizontal);
    ioTracker->fHorizontal = horizontal;
    // False makes BeginTracking cancel and destroy the tracker.
    if (ioTracker->fPart == 0)
        return false;
    ioTracker->fStartValue = GetScrollBar(horizontal).value;
    // An arrow or page area scrolls at the press itself; the thumb waits for the pointer to move.
    if (ioTracker->fPart != kPart_Thumb)
        (void)HandleScroll(horizontal, ioTracker->fPart);
    return true;
}

void LayoutEditor::TrackScrollBar_DoMouseMove(VLayoutEditorTracker_ScrollBar* ioTracker, Point inPoint)
{
    if (ioTracker->fPart != kPart_Thumb)
        return;
    const bool horizontal = ioTracker->fHorizontal;
    const Point start = ioTracker->GetStart();
    // Measured from the press together with the value of that moment, so rounding does not build
    // up and the thumb returns when the pointer does.
    const int delta = horizontal ? inPoint.h - start.h : inPoint.v - start.v;
    // The bar gets its new value first, and the scroll that follows moves the form to it.
    SetScrollBarValue(horizontal, ThumbValue(horizontal, ioTracker->fStartValue, delta));
    (void)HandleScroll(horizontal, kPart_Thumb);
}

void LayoutEditor::TrackScrollBar_DoMouseCaptureIdle(VLayoutEditorTracker_ScrollBar* ioTracker, Point inPoint)
{
    // An arrow or a page area held down scrolls again while the mouse
    // stays on it.
    bool horizontal = false;
    // If the pointer leaves the part, the scrolling pauses; it resumes when the pointer is back on
    // the same part of the same bar.
    if (ioTracker->fPart != kPart_Thumb && FindScrollBarPart(inPoint, horizontal) == ioTracker->fPart &&
        horizontal == ioTracker->fHorizontal)
        (void)HandleScroll(horizontal, ioTracker->fPart);
}

bool LayoutEditor::TrackHand_DoMouseDown(VLayoutEditorTracker_Hand*) { return true; }

void LayoutEditor::TrackHand_DoMouseMove(VLayoutEditorTracker_Hand* ioTracker, Point inPoint)
{
    const Point last = ioTracker->GetLast();
    int16_t v = GetScrollV(), h = GetScrollH();
    // Scroll positions are zero or negative, so 0 is the limit at the top and left: from -30, a
    // pull of 50 down gives min(20, 0) = 0.
    if (inPoint.v != last.v)
        v = int16_t(std::min(GetScrollV() + (inPoint.v - last.v), 0));
    if (inPoint.h != last.h)
        h = int16_t(std::min(GetScrollH() + (inPoint.h - last.h), 0));
    // Redraws only when the position changed, so pulling further at the limit costs nothing.
    if (v != GetScrollV() || h != GetScrollH()) {
        ScrollForm(h, v);
        RedrawContent();
    }
}

}   // namespace ovak
