// The project form editor's object: its preferences and display switches,
// hit testing, the selection of objects and named groups, the tools, the
// mouse and keyboard entry points and the document's save, revert and lock.
// Painting is in LayoutEditor_JSONFormDrawing.cpp.
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"

#include <algorithm>
#include <cctype>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/VJsonLayoutTracker/detail/VLayoutEditorTrackerJSON.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

// Modifier bits outside these four are dropped before a comparison, so some other bit set in the
// event doesn't spoil an exact match such as Command alone.
constexpr uint32_t kModifierMask = kModifier_Command | kModifier_Shift | kModifier_Option | kModifier_Control;

bool ExactlyModifiers(uint32_t inModifiers, uint32_t inWanted) { return (inModifiers & kModifierMask) == inWanted; }

// Both edges count as inside and the corners may be stored in either order. With left 30 and right
// 10, a point at h 10, 20 or 30 is within the width. Callers must pass the point in the
// rectangle's own coordinates.
bool RectHas(const Rect& inRect, Point inPoint)
{
    const int16_t left = std::min(inRect.left, inRect.right), right = std::max(inRect.left, inRect.right);
    const int16_t top = std::min(inRect.top, inRect.bottom), bottom = std::max(inRect.top, inRect.bottom);
    // A line of no width or height is still hit on its length.
    return inPoint.h >= left && inPoint.h <= right && inPoint.v >= top && inPoint.v <= bottom;
}

// The top-level objects of a chain, from the front (last) to the back.
std::vector<VJsonLayoutObject*> FrontToBack(::LayoutObject* inFirst)
{
    // The chain runs from back to front, so it is collected and then reversed. An object that is
    // not a VJsonLayoutObject is left out, and a null chain gives an empty list. Hit tests can
    // then stop at the first match, which is the frontmost.
    std::vector<VJsonLayoutObject*> objects;
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o))
            objects.push_back(json);
    std::reverse(objects.begin(), objects.end());
    return objects;
}

// The object itself or the deepest object it holds under the point.
VJsonLayoutObject* Deepest(VJsonLayoutObject* inObject, Point inPoint)
{
    // The frontmost child under the point wins and the search goes down into it without trying its
    // siblings again. The object itself is not tested here: the caller has already found the point
    // in it. With no child under the point the recursion ends at this object.
    for (VJsonLayoutObject* child : FrontToBack(inObject->GetFirst()))
        if (RectHas(child->GetBounds(), inPoint))
            return Deepest(child, inPoint);
    return inObject;
}

}   // namespace

// The preferences are the manager's own object when there is a manager, so changes made there are
// seen here, and a fresh default set otherwise. The switches set in the body stand for an editor
// without a document; with one, UpdateDisplayPreferences replaces them at once.
LayoutEditor_JSONForm::LayoutEditor_JSONForm(VJSONLayoutDocument* inDocument, bool inInitCommands)
    : fDocument(inDocument)
{
    (void)inInitCommands;   // the property list's commands are the manager's
    VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get();
    fPrefs = manager != nullptr ? VRefPtr<VFormEditorPref>(manager->GetPreferences()) : AdoptRef(new VFormEditorPref());
    fExtraDescription = fPrefs->fDefaultExtraDescription;
    fShowPage0 = false;
    fInheritedForm = true;
    fLimits = true;
    if (fDocument != nullptr) {
        UpdateDisplayPreferences();
        // The document's questions about method files are asked here.
        fDocument->SetQuestions(this);
    }
}

// Undoes in turn the ties the editor has made. The document must still be alive here, because its
// questions, pages and objects are reached through it. The text typed in place goes first, while
// the object it belongs to still exists.
LayoutEditor_JSONForm::~LayoutEditor_JSONForm()
{
    _DisposeEditInPlace();
    // Another editor may have taken over the document's questions since the constructor ran, and
    // its registration must stay.
    if (fDocument != nullptr && fDocument->GetQuestions() == this)
        fDocument->SetQuestions(nullptr);
    // The property list stops showing the form.
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
        manager->PropertyListDocumentGone(fDocument);
    // The objects must not call back an editor that is gone.
    if (fDocument == nullptr || fDocument->GetPageList() == nullptr)
        return;
    // Pages run from 0 to the page count inclusive, because page 0 comes on top of the numbered
    // pages. Objects that have since been given to another editor keep it.
    for (int page = 0; page <= fDocument->GetPageCount(); ++page) {
        VJsonLayoutObjectIterator it(fDocument->GetFirstOfPage(page), false, true, true);
        for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
            if (o->GetLayoutEditor() == this)
                o->SetLayoutEditor(nullptr);
    }
}

int LayoutEditor_JSONForm::GetCurrentPage() const { return fDocument != nullptr ? fDocument->GetCurrentPage() : 1; }

// Resets the switches from the preferences, filtered by the form's destination, so switches
// flipped by hand since then are lost. The order matters: the margin depends on the limits switch,
// so it is set after the switch statement.
void LayoutEditor_JSONForm::UpdateDisplayPreferences()
{
    fShowPage0 = fPrefs->fPage0;
    if (fDocument != nullptr)
        fDocument->SetShowPage0(fShowPage0);
    fInheritedForm = fPrefs->fInheritedForm;
    fRulers = fPrefs->fRulers;
    // These four start off, so a destination without a case, or no document at all (taken as 0),
    // shows none of them even when the preferences ask for them.
    fMarkers = fMarkerLabels = fLimits = fPaper = false;
    const short destination = fDocument != nullptr ? fDocument->GetFormDestination() : 0;
    switch (destination) {
        case 1:
            fLimits = fPrefs->fLimits;
            break;
        case 2:
            fLimits = fPrefs->fLimits;
            fMarkers = fPrefs->fMarkers;
            fMarkerLabels = fPrefs->fMarkerLabels;
            break;
        case 3:
            fPaper = fPrefs->fPaper;
            break;
        case 4:
            fPaper = fPrefs->fPaper;
            fMarkers = fPrefs->fMarkers;
            fMarkerLabels = fPrefs->fMarkerLabels;
            break;
        default:
            break;
    }
    // The margin goes with the limits. Destination 1 with limits on gives 20, while destination 3
    // gives 0 because its case never turns the limits on.
    SetMargin(int16_t((destination == 1 || destination == 2) && fLimits ? 20 : 0));
    // A view without a size has not been laid out yet; one that has is set again so that what is
    // computed from it follows the new switches.
    if (fView.width > 0 && fView.height > 0)
        SetViewRect(fView);
}

void LayoutEditor_JSONForm::SetExtraDescription(uint32_t inShown)
{
    // Values from 0 to 1023 are kept as they are; 1024 and above fall back to 1.
    fExtraDescription = inShown < 1024 ? inShown : 1;
    RedrawContent(false);
}

void LayoutEditor_JSONForm::ShowHideLimits()
{
    // Flips this editor's switch and leaves the preference alone, so a later
    // UpdateDisplayPreferences overrides it. The margin must change with the switch, because the
    // form-to-screen mapping takes its origin from the margin.
    fLimits = !fLimits;
    SetMargin(int16_t(fLimits ? 20 : 0));
    RedrawContent(false);
}

void LayoutEditor_JSONForm::ShowHideMaster()
{
    // The switch is held twice: the editor's copy steers hit testing and deselection, and the
    // document gets its own through SetShowPage0. Both must change together. When page 0 is itself
    // the current page, it is neither attached nor detached.
    fShowPage0 = !fShowPage0;
    if (fDocument != nullptr) {
        fDocument->SetShowPage0(fShowPage0);
        // Page 0 beneath another page opens and closes with the switch.
        if (fDocument->GetCurrentPage() != 0) {
            if (fShowPage0)
                fDocument->AttachLayoutObject(0);
            else
                fDocument->DetachLayoutObject(0);
        }
    }
    RedrawContent(false);
}

// ---- Scrolling

void LayoutEditor_JSONForm::ComputeScrollSizes()
{
    // Zeroed first, so that without a document or a page list there is nothing to scroll over.
    fExtentH = fExtentV = 0;
    if (fDocument == nullptr || fDocument->GetPageList() == nullptr)
        return;
    // One extent serves the whole form: the farthest edge found on page 0 and the numbered pages,
    // so the scroll range stays the same from page to page. Both corners of each rectangle are
    // compared, since bounds may be stored reversed.
    int extentH = 0, extentV = 0;
    for (int page = 0; page <= fDocument->GetPageCount(); ++page) {
        VJsonLayoutObjectIterator it(fDocument->GetFirstOfPage(page), false, true, false);
        for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance()) {
            const Rect& r = o->GetBounds();
            extentH = std::max({extentH, int(r.left), int(r.right)});
            extentV = std::max({extentV, int(r.top), int(r.bottom)});
        }
    }
    // A form sized by one of its objects is as large as its objects.
    const VLayoutDocumentProps& props = fDocument->GetProps();
    if (props.Get_FormSizeAnchor().IsEmpty()) {
        extentH = std::max(extentH, int(props.fWidth.Get()));
        extentV = std::max(extentV, int(props.fHeight.Get()));
    }
    // At the zoom, from the form's origin.
    fExtentH = std::max(0, int(extentH * fZoom + 0.01) + std::max<int>(fMargin, 0));
    // The margin is added after the zoom because it is in screen pixels. An extent of 800 at zoom
    // 1.5 with a margin of 20 gives 1200 + 20 = 1220. The 0.01 keeps a product that falls just
    // under a whole number from losing a pixel in the truncation.
    fExtentV = std::max(0, int(extentV * fZoom + 0.01) + std::max<int>(fMargin, 0));
}

// Scrolls along one axis per event and answers true even when nothing moves, so a wheel turned at
// the end of the range is still taken. The extents are computed anew first, since objects may have
// moved or the zoom changed.
bool LayoutEditor_JSONForm::DoScrollWheel(double inDeltaH, double inDeltaV, uint32_t inModifiers)
{
    ComputeScrollSizes();
    // Shift turns a vertical wheel into a horizontal one, and a horizontal delta of its own wins
    // over a vertical one. A diagonal movement therefore scrolls horizontally.
    const bool horizontal = (inModifiers & kModifier_Shift) != 0 || inDeltaH != 0;
    const double delta = horizontal ? (inDeltaH != 0 ? inDeltaH : inDeltaV) : inDeltaV;
    if (delta == 0)
        return true;
    // The bar counts in steps of eight pixels.
    const int16_t offset = horizontal ? fScrollH : fScrollV;
    const int visible = int(horizontal ? fContent.width : fContent.height);
    // Rounded up so that the last pixels can be reached: an extent of 1220 in a view of 800 leaves
    // 420, and (420 + 7) / 8 gives 53 steps, or 424 pixels. A form smaller than the view gives 0.
    const int maximum = std::max(0, ((horizontal ? fExtentH : fExtentV) - visible + 7) / 8);
    // Scroll offsets are zero or negative while bar values are positive, hence the sign changes.
    // From offset -80 a delta of 1 gives 10 - 1 = 9, which scrolls to -72, back toward the form's
    // start.
    const int value = std::clamp(int(-offset / 8 - delta), 0, maximum);
    const int16_t scrolled = int16_t(-8 * value);
    if (scrolled == offset)
        return true;
    if (horizontal)
        ScrollTo(scrolled, fScrollV);
    else
        ScrollTo(fScrollH, scrolled);
    RedrawContent(false);
    return true;
}

// ---- Redraws

void LayoutEditor_JSONForm::_Invalidate(const Rect& inScreenRect)
{
    // An editor without a host has no window to repaint, so the request is simply dropped.
    if (fHost != nullptr)
        fHost->InvalidateEditor(inScreenRect);
}

void LayoutEditor_JSONForm::InvalObject(::LayoutObject* inObject, int inMargin)
{
    if (inObject == nullptr)
        return;
    // The bounds go to the screen before the margin is added, so inMargin counts screen pixels and
    // covers the same width around the object at each zoom.
    Rect r = FormToScreenRect(inObject->GetBounds());
    r.left = int16_t(std::min(r.left, r.right) - inMargin);
    r.top = int16_t(std::min(r.top, r.bottom) - inMargin);
    r.right = int16_t(std::max(r.left, r.right) + inMargin);
    r.bottom = int16_t(std::max(r.top, r.bottom) + inMargin);
    _Invalidate(r);
}

void LayoutEditor_JSONForm::RedrawContent(bool)
{
    // The whole form is drawn again: what the document asked for is done.
    if (fDocument != nullptr)
        (void)fDocument->NeedsRedraw(true);
    // Rect lists its fields as top, left, bottom, right, so y comes before x here.
    _Invalidate(
        Rect{int16_t(fContent.y), int16_t(fContent.x), int16_t(fContent.GetBottom()), int16_t(fContent.GetRight())});
}

void LayoutEditor_JSONForm::RedrawNamedSelection(VLayoutNamedSelection& ioGroup, bool, int inGrow)
{
    // A grow of 0 asks for the default: half a resize knob and 5 more pixels, enough for knobs
    // centred on the frame's edge to be repainted with it.
    const int grow = inGrow != 0 ? inGrow : ::LayoutObject::sResizeKnob.GetMaxWidth() / 2 + 5;
    Rect r = GetNamedSelectionFrame(ioGroup);
    _Invalidate(Rect{int16_t(r.top - grow), int16_t(r.left - grow), int16_t(r.bottom + grow), int16_t(r.right + grow)});
}

void LayoutEditor_JSONForm::SetRubberBand(const Rect* inScreenRect)
{
    // The old band's area is invalidated before the new rectangle replaces it, otherwise its trace
    // would stay on the screen. Passing null just takes the band away.
    if (fHasRubberBand)
        _Invalidate(fRubberBand);
    fHasRubberBand = inScreenRect != nullptr;
    if (inScreenRect != nullptr) {
        fRubberBand = *inScreenRect;
        _Invalidate(fRubberBand);
    }
}

void LayoutEditor_JSONForm::DocumentChanged()
{
    if (fDocument == nullptr)
        return;
    // The one place that marks a geometry change as done. Code that moves objects and skips it
    // would leave the document clean, and SaveWindow writes nothing for a clean document.
    fDocument->TouchGeometryStamp();
    fDocument->SetDirty(true);
    RedrawContent(false);
}

// ---- Hit testing

VJsonLayoutObject* LayoutEditor_JSONForm::QuelObject(Point inFormPoint, bool inDeep) const
{
    // Returns the frontmost object under a form point, or null. The current page is searched to
    // its end before page 0 is tried, so a page 0 object is found just where the page is empty.
    // With inDeep the answer is the innermost object instead of the top-level one.
    if (fDocument == nullptr)
        return nullptr;
    std::vector<::LayoutObject*> chains{fDocument->GetFirstOfPage(GetCurrentPage())};
    // Page 0's objects lie beneath every page and are reached where the
    // page has nothing.
    if (fShowPage0 && GetCurrentPage() != 0 && fDocument->GetPageList() != nullptr)
        chains.push_back(fDocument->GetFirstOfPage(0));
    for (::LayoutObject* chain : chains)
        for (VJsonLayoutObject* object : FrontToBack(chain))
            if (RectHas(object->GetBounds(), inFormPoint))
                return inDeep ? Deepest(object, inFormPoint) : object;
    return nullptr;
}

VJsonLayoutObject* LayoutEditor_JSONForm::QuelObjectDrilled(Point inFormPoint) const
{
    if (fDocument == nullptr)
        return nullptr;
    // Steps down through overlapping objects: the answer is the first unselected one behind a
    // selected one. With A in front of B and B in front of C, all under the point, A selected
    // gives B, and A and B selected give C.
    bool passedSelected = false;
    for (VJsonLayoutObject* object : FrontToBack(fDocument->GetFirstOfPage(GetCurrentPage()))) {
        if (!RectHas(object->GetBounds(), inFormPoint))
            continue;
        if (passedSelected && !object->IsSelected())
            return object;
        if (object->IsSelected())
            passedSelected = true;
    }
    // Null once the lowest object under the point has been passed, which _TrackArrow then treats
    // as empty space. When nothing selected lies under the point, this is an ordinary search that
    // may reach page 0.
    return passedSelected ? nullptr : QuelObject(inFormPoint, false);
}

// Answers 0 for no knob, the knob's own number for an object's knob, and that number plus
// kGroupHandle for a knob of a group's frame. Callers tell the two apart by comparing with
// kGroupHandle. Knobs are tested in screen coordinates, so the point must not be converted to the
// form first.
int LayoutEditor_JSONForm::FindPoignee(Point inScreenPoint, VJsonLayoutObject** outObject) const
{
    *outObject = nullptr;
    if (fDocument == nullptr)
        return 0;
    for (VJsonLayoutObject* object : FrontToBack(fDocument->GetFirstOfPage(GetCurrentPage()))) {
        if (!object->IsSelected())
            continue;
        VLayoutNamedSelection* group = object->GetNamedSelection();
        const bool asGroup = group != nullptr && (group->IsSelected() || group->IsInnerSelected());
        // A group selected as a whole offers the knobs of its frame and not those of its members.
        // A group with members picked inside it offers both, with the member's own knobs tested
        // first.
        if (!asGroup || group->IsInnerSelected()) {
            const int own = ::LayoutObject::sResizeKnob.HitTest(FormToScreenRect(object->GetBounds()), inScreenPoint);
            if (own != 0) {
                *outObject = object;
                return own;
            }
        }
        if (!asGroup)
            continue;
        const int onFrame =
            LayoutEditor_JSONForm::sNamedSelectionResizeKnob.HitTest(GetNamedSelectionFrame(*group), inScreenPoint);
        // For a group selected as a whole the object returned is its master, which can come out
        // null if the cast fails; _TrackArrow checks for that before it uses the handle.
        if (onFrame != 0) {
            *outObject = group->IsInnerSelected() ? object : dynamic_cast<VJsonLayoutObject*>(group->GetMaster());
            return onFrame + kGroupHandle;
        }
    }
    return 0;
}

// ---- Selection

VLayoutNamedSelectionMgr* LayoutEditor_JSONForm::GetNamedSelections() const
{
    // Null when there is no document or no page list; the callers here test the result before they
    // walk the groups.
    return fDocument != nullptr && fDocument->GetPageList() != nullptr ? fDocument->GetNamedSelections(-1) : nullptr;
}

// Adds one object to the selection without clearing what is selected already; a caller that wants
// it alone calls DeselectObjects first. The object gets this editor before it is selected.
void LayoutEditor_JSONForm::SelectObject(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr)
        return;
    inObject->SetLayoutEditor(this);
    inObject->SelectObject(this, true);
    VLayoutNamedSelection* group = inObject->GetNamedSelection();
    // A member picked on its own puts its group in the inner-selected state, unless the group is
    // already selected in either way.
    if (group != nullptr && !group->IsSelected() && !group->IsInnerSelected())
        group->SetInnerSelected(true);
    if (group != nullptr)
        RedrawNamedSelection(*group, false, 0);
    if (fHost != nullptr)
        fHost->UpdateFromSelection();
}

// Adds the group to the selection; what was selected before stays. _TrackArrow relies on this when
// Shift adds a second group, and clears the selection itself in the other cases.
void LayoutEditor_JSONForm::SelectGroupAsWhole(VLayoutNamedSelection& ioGroup)
{
    ioGroup.SelectObjects(true);
    for (VJsonLayoutObject* member : ioGroup.GetMembers())
        InvalObject(member, 32);
    RedrawNamedSelection(ioGroup, false, 0);
    if (fHost != nullptr)
        fHost->UpdateFromSelection();
}

void LayoutEditor_JSONForm::DeselectObjects(::LayoutObject* inExcept)
{
    if (fDocument == nullptr)
        return;
    // The edit in place ends before its object is deselected.
    CloseEdit(false);
    if (VLayoutNamedSelectionMgr* groups = GetNamedSelections())
        for (const auto& group : groups->GetGroups()) {
            // The frame's area is invalidated while the flags still tell that it was shown; once
            // they are cleared this test would find nothing to erase. The flags are cleared for a
            // group holding inExcept too.
            if (group->IsSelected() || group->IsInnerSelected())
                RedrawNamedSelection(*group, false, 0);
            group->SetSelected(false);
            group->SetInnerSelected(false);
        }
    if (auto* first = dynamic_cast<VJsonLayoutObject*>(fDocument->GetFirstOfPage(GetCurrentPage())))
        first->DeselectObjects(this, inExcept);
    // QuelObject can hand out page 0 objects while that page shows beneath, so they may be
    // selected and need clearing as well.
    if (fShowPage0 && GetCurrentPage() != 0 && fDocument->GetPageList() != nullptr)
        if (auto* first0 = dynamic_cast<VJsonLayoutObject*>(fDocument->GetFirstOfPage(0)))
            first0->DeselectObjects(this, inExcept);
    if (fHost != nullptr)
        fHost->UpdateFromSelection();
}

// A name that matches no group still clears the selection, so afterwards either that group or
// nothing is selected.
void LayoutEditor_JSONForm::SelectNamedSelection(const VString& inName)
{
    VLayoutNamedSelectionMgr* groups = GetNamedSelections();
    VLayoutNamedSelection* group = groups != nullptr ? groups->Find(inName) : nullptr;
    DeselectObjects(nullptr);
    if (group != nullptr)
        SelectGroupAsWhole(*group);
}

// Touches groups selected as a whole; one with members picked inside it stays as it is. Unlike
// DeselectObjects it does not tell the host, so a caller that needs the window brought up to date
// must do so.
void LayoutEditor_JSONForm::DeselectNamedSelections()
{
    if (VLayoutNamedSelectionMgr* groups = GetNamedSelections())
        for (const auto& group : groups->GetGroups())
            if (group->IsSelected()) {
                RedrawNamedSelection(*group, false, 0);
                for (VJsonLayoutObject* member : group->GetMembers())
                    member->DeselectObject(this);
                group->SetSelected(false);
            }
}

int LayoutEditor_JSONForm::CountSelectedObjects() const
{
    return fDocument != nullptr ? fDocument->CountSelectedObjects() : 0;
}

// Moves the selected objects of the chain that starts at GetFirstObject, by a distance in form
// units. It neither checks the lock nor records an undo: DoKeyDown does both before it calls. A
// move of zero leaves the document clean.
void LayoutEditor_JSONForm::MoveObjects(int16_t inDH, int16_t inDV)
{
    if (fDocument == nullptr || (inDH == 0 && inDV == 0))
        return;
    for (::LayoutObject* o = fDocument->GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
        if (!o->IsSelected())
            continue;
        // Invalidated once at the old place and again after SetBounds at the new one, so that no
        // trace of the object is left behind.
        InvalObject(o, 32);
        const Rect& r = o->GetBounds();
        o->SetBounds(
            Rect{int16_t(r.top + inDV), int16_t(r.left + inDH), int16_t(r.bottom + inDV), int16_t(r.right + inDH)});
        InvalObject(o, 32);
    }
    // A group's bounds come from its members, so they are computed when the last member has moved.
    if (VLayoutNamedSelectionMgr* groups = GetNamedSelections())
        for (const auto& group : groups->GetGroups())
            (void)group->ComputeBounds();
    DocumentChanged();
}

// ---- Tools

int LayoutEditor_JSONForm::ObjectKindFromToolKind(int inTool)
{
    // Pairs of tool number and object kind. Tools 131 to 139 are left to the range test below: 135
    // gives 105, following on from 130, which gives 100 here.
    static const std::pair<int, int> kKinds[] = {
        {20, 7},   {30, 8},   {40, 12},  {50, 13},  {60, 11},  {70, 14},  {71, 15},  {72, 17},   {73, 16},
        {74, 18},  {75, 39},  {80, 20},  {81, 21},  {90, 22},  {91, 23},  {92, 24},  {100, 25},  {101, 26},
        {102, 37}, {110, 27}, {111, 28}, {112, 30}, {113, 29}, {114, 38}, {120, 31}, {130, 100}, {140, 19},
        {150, 33}, {151, 32}, {152, 34}, {153, 45}, {154, 44}, {155, 40}, {160, 36}, {170, 1},   {171, 4},
        {172, 2},  {173, 3},  {174, 9},  {183, 41}, {184, 42}, {185, 43},
    };
    if (inTool >= 131 && inTool <= 139)
        return inTool - 30;
    for (const auto& [tool, kind] : kKinds)
        if (tool == inTool)
            return kind;
    // No kind means the tool draws no object; DoMouseDown then treats the press as the arrow's.
    return -1;
}

// The order of steps matters: the text in place is closed and the selection cleared before an
// entry-order session begins, and a session being left is ended while fTool still names the old
// tool.
void LayoutEditor_JSONForm::SetCurrentTool(int inTool, bool inPermanent)
{
    if (inTool == fTool)
        return;
    CloseEdit(true);
    if (inTool == kTool_EntryOrder)
        DeselectObjects(nullptr);
    // The order the session of the entry-order tool leaves goes to the page.
    if (fDocument != nullptr && fTool == kTool_EntryOrder)
        fDocument->EndEditEntryOrder();
    if (fDocument != nullptr && inTool == kTool_EntryOrder)
        fDocument->BeginEditEntryOrder();
    fTool = inTool;
    // Recorded only on request, so a tool chosen for one use leaves the permanent one remembered.
    if (inPermanent)
        fPermanentTool = inTool;
    RedrawContent(false);
}

// ---- Entry order

void LayoutEditor_JSONForm::SetObjectPosInEntryOrder(VJsonLayoutObject* inObject, VJsonLayoutObject* inAfter)
{
    if (fDocument == nullptr || IsLocked())
        return;
    // The form is redrawn only when the document answers true; a refused or needless change costs
    // no repaint.
    if (fDocument->SetObjectPosInEntryOrder(inObject, inAfter))
        RedrawContent(false);
}

void LayoutEditor_JSONForm::RemoveFromEntryOrder(VJsonLayoutObject* inObject)
{
    if (fDocument == nullptr || IsLocked())
        return;
    if (fDocument->RemoveObjectFromEntryOrder(inObject))
        RedrawContent(false);
}

void LayoutEditor_JSONForm::ReorderSelectedEntries(bool inRemove)
{
    // Needs an unlocked form and at least one selected object. One flag picks between taking the
    // selected objects out of the order and having the document reorder them.
    if (fDocument == nullptr || IsLocked() || CountSelectedObjects() == 0)
        return;
    if (inRemove ? fDocument->RemoveSelectedObjectFromEntryOrder() : fDocument->AutoReOrder(-1, true))
        RedrawContent(false);
}

// ---- Mouse

void LayoutEditor_JSONForm::_StartTracker(std::unique_ptr<VLayoutEditorTrackerJSON> inTracker, Point inScreenPoint,
                                          uint32_t inModifiers)
{
    // A tracker still running is cancelled before the new one sees the press. The new one is kept
    // only if its MouseDown accepts, and is destroyed on return otherwise, so fTracker being set
    // afterwards means that the drag has begun.
    CancelTracking();
    if (inTracker->MouseDown(inScreenPoint, inModifiers))
        fTracker = std::move(inTracker);
}

void LayoutEditor_JSONForm::CancelTracking()
{
    if (!fTracker)
        return;
    // Taken out of fTracker before it is cancelled, so a call that comes back here during the
    // cancel finds no tracker and does nothing.
    std::unique_ptr<VLayoutEditorTrackerJSON> tracker = std::move(fTracker);
    tracker->CancelTracking();
}

// Sorts a press in a fixed order: text being typed, rulers, then the current tool. The answer
// tells whether the press was taken; a locked form still takes presses in the rulers and from the
// drawing tools without changing anything.
bool LayoutEditor_JSONForm::DoMouseDown(Point inScreenPoint, uint32_t inModifiers, int inClickCount, bool inContextual,
                                        uint32_t inTicks)
{
    if (fDocument == nullptr)
        return false;
    // A press in the text typed in place is the text's; anywhere else it
    // ends the edit.
    if (fEditObject != nullptr) {
        if (IsInEditFrame(inScreenPoint))
            return true;
        CloseEdit(true);
    }
    // Asked before this click is stored below, while fLastClickTicks and fLastClickWhere still
    // hold the previous one.
    const bool slowSecondClick = _OkEditInPlace(inScreenPoint, inClickCount, inTicks);
    fLastClickTicks = inTicks;
    fLastClickWhere = inScreenPoint;
    // The rulers: a press on a marker's triangle drags it; the rest of them
    // takes the press and does nothing.
    if (fRulers && fView.width > 0 && !fContent.Contains(VPoint{double(inScreenPoint.h), double(inScreenPoint.v)})) {
        if (IsLocked())
            return true;
        bool widthMarker = false;
        const int marker = FindRulerMarker(inScreenPoint, &widthMarker);
        if (marker >= 0)
            TrackTaquet(marker, inScreenPoint, inModifiers, widthMarker);
        return true;
    }
    switch (fTool) {
        case kTool_Hand:
            _StartTracker(std::make_unique<VJsonLayoutEditorTracker_Hand>(this, 0), inScreenPoint, inModifiers);
            return true;
        case kTool_Zoom:
            _TrackZoom(inScreenPoint, inModifiers);
            return true;
        case kTool_EntryOrder: {
            if (IsLocked())
                return true;
            Point form = inScreenPoint;
            ScreenToForm(&form);
            VJsonLayoutObject* object = QuelObject(form, false);
            if (object != nullptr && inContextual) {
                // The object's menu: taken out of the entry order when
                // chosen; an object outside it has no menu.
                VJSONLayoutEntryOrder* order =
                    fDocument->GetPageList() != nullptr ? fDocument->GetEntryOrder(-1) : nullptr;
                // An explicit order is searched for the object; without one, an object counts as
                // listed when it is able to be in an entry order.
                const bool listed = order != nullptr &&
                                    (order->IsExplicit() ? order->IndexOf(object) > 0 : object->CanBeInEntryOrder());
                if (!listed)
                    return true;
                VMenu menu(VString("CMLayoutEditorObjectEntryOrder"));
                VMenuItem& item = menu.Append(VMenuItem(VString("Remove from Entry Order")));
                item.SetCommandID(VString("removeFromEntryOrder"));
                VMenuItem* chosen = menu.TrackPopUp(VPoint{double(inScreenPoint.h), double(inScreenPoint.v)});
                // Null means the menu was closed without a choice, so it is tested before the
                // command is read.
                if (chosen != nullptr && chosen->GetCommandID().ToStdString() == "removeFromEntryOrder")
                    RemoveFromEntryOrder(object);
                return true;
            }
            if (object != nullptr)
                _StartTracker(std::make_unique<VJsonLayoutEditorTracker_EntryOrder>(this, object), inScreenPoint,
                              inModifiers);
            else
                _StartTracker(std::make_unique<VJsonLayoutEditorTracker_RectangularSel>(this, kDragThreshold),
                              inScreenPoint, inModifiers);
            return true;
        }
        default:
            // The text tools try _TrackText first. When it does not take the press, the tool goes
            // on to draw a new object like the others.
            if ((fTool == kTool_Text || fTool == kTool_TextArea) && !inContextual && _TrackText(inScreenPoint))
                return true;
            if (const int kind = ObjectKindFromToolKind(fTool); kind >= 0) {
                if (!IsLocked())
                    _StartTracker(std::make_unique<VJsonLayoutEditorTracker_Resize>(this, kind), inScreenPoint,
                                  inModifiers);
                return true;
            }
            return _TrackArrow(inScreenPoint, inModifiers, inClickCount, inContextual, slowSecondClick);
    }
}

void LayoutEditor_JSONForm::DoMouseMove(Point inScreenPoint, uint32_t inModifiers)
{
    if (!fTracker)
        return;
    fTracker->MouseMove(inScreenPoint, inModifiers);
    // Checked again because the move itself may have ended the tracking and emptied fTracker.
    if (!fTracker || !fTracker->IsEndRequested())
        return;
    // The tracker asked for its end: a move that left the editing area
    // goes on as a drag of a copy of the selection, started by the window.
    std::unique_ptr<VLayoutEditorTrackerJSON> tracker = std::move(fTracker);
    auto* move = dynamic_cast<VJsonLayoutEditorTracker_Move*>(tracker.get());
    // A tracker of another kind that asked for its end is simply destroyed on return, without a
    // MouseUp.
    if (move == nullptr || !move->LeftForADrag())
        return;
    // The press point is read before the tracker is destroyed, and the tracker is gone before the
    // copy is made and the drag starts. The drag begins from where the mouse went down, not from
    // where it left the area.
    const Point press = tracker->GetStart();
    tracker.reset();
    RedrawContent(false);
    UpdateMenusAndTools();
    VScrap scrap;
    if (fHost != nullptr && DoCopy(&scrap, true))
        (void)fHost->StartDrag(scrap, press);
}

void LayoutEditor_JSONForm::DoMouseUp(Point inScreenPoint, uint32_t inModifiers)
{
    if (!fTracker)
        return;
    // Held locally while it finishes, so the editor already counts as not tracking and a
    // CancelTracking made from within MouseUp does nothing.
    std::unique_ptr<VLayoutEditorTrackerJSON> tracker = std::move(fTracker);
    tracker->MouseUp(inScreenPoint, inModifiers);
    // A click or a drag is over: the property list shows its outcome.
    UpdateProperties(true, true);
}

void LayoutEditor_JSONForm::_TrackZoom(Point inScreenPoint, uint32_t inModifiers)
{
    // Option steps to the next smaller factor, otherwise to the next larger. The form point under
    // the mouse stays there as far as the scroll limits allow, since inCenter is false.
    const double factor = NextZoomFactor((inModifiers & kModifier_Option) != 0);
    ZoomOnPoint(factor, inScreenPoint, false);
    if (fHost != nullptr)
        fHost->UpdateZoomFactor(fZoom);
    RedrawContent(false);
}

// Tests what lies under the press from the top down: marker titles, knobs, the object being built,
// then objects or empty space. The selection is settled next, and at the end the press opens the
// context menu or starts a move. Changing this order changes what a press on overlapping things
// hits.
bool LayoutEditor_JSONForm::_TrackArrow(Point inScreenPoint, uint32_t inModifiers, int inClickCount, bool inContextual,
                                        bool inSlowSecondClick)
{
    // A marker's title takes the marker (a locked form takes the click and
    // changes nothing).
    if (fMarkers && fMarkerLabels)
        for (size_t i = 0; i < fTitleRects.size(); ++i)
            if (fTitleRects[i].Contains(VPoint{double(inScreenPoint.h), double(inScreenPoint.v)})) {
                if (!IsLocked())
                    TrackTaquet(int(i), inScreenPoint, inModifiers, false);
                return true;
            }
    // A knob of a selected object or of a group's frame.
    VJsonLayoutObject* handled = nullptr;
    const int handle = FindPoignee(inScreenPoint, &handled);
    if (handle != 0 && handled != nullptr) {
        if (IsLocked())
            return true;   // a locked form takes the click and changes nothing
        VLayoutNamedSelection* group = handled->GetNamedSelection();
        // Dragging the frame of a group with a member picked inside it resizes the whole group, so
        // the group is selected as a whole first and its master stands in for the member.
        if (handle > kGroupHandle && group != nullptr && group->IsInnerSelected()) {
            DeselectObjects(nullptr);
            SelectGroupAsWhole(*group);
            if (auto* master = dynamic_cast<VJsonLayoutObject*>(group->GetMaster()))
                handled = master;
        }
        _StartTracker(std::make_unique<VJsonLayoutEditorTracker_Resize>(this, handled, handle), inScreenPoint,
                      inModifiers);
        return true;
    }

    Point form = inScreenPoint;
    ScreenToForm(&form);
    // Command and Shift together also set shift below, which is why later tests pair shift with
    // !commandShift: the pair digs through overlapping objects, Shift alone adds or removes.
    const bool commandShift = ExactlyModifiers(inModifiers, kModifier_Command | kModifier_Shift);
    const bool shift = (inModifiers & kModifier_Shift) != 0;
    VJsonLayoutObject* object =
        commandShift ? QuelObjectDrilled(form) : QuelObject(form, ExactlyModifiers(inModifiers, kModifier_Option));
    // The object being built takes the presses on it; a press anywhere
    // else ends its building first.
    if (object != nullptr && object == fBuiltObject && object->IsBeingBuilt() && !inContextual) {
        if (IsLocked())
            return true;
        // The modifiers are packed as bits for the object: Command 1, Shift 2, Option 8. Command
        // with Option gives 9.
        const uint32_t toolbox = ((inModifiers & kModifier_Command) != 0 ? 1u : 0u) | (shift ? 2u : 0u) |
                                 ((inModifiers & kModifier_Option) != 0 ? 8u : 0u);
        (void)object->HandleMouseDown(this, form, toolbox, inClickCount);
        RedrawContent(false);
        return true;
    }
    // A contextual press on the object being built gets this far with both pointers equal, and its
    // building goes on.
    if (object != fBuiltObject)
        FinishObjectBuilding();
    if (object == nullptr) {
        // Empty space: a rubber band, which first clears the selection
        // unless Shift adds to it.
        if (!shift)
            DeselectObjects(nullptr);
        if (inContextual)
            return HandleRightClick(inScreenPoint, inModifiers);
        _StartTracker(std::make_unique<VJsonLayoutEditorTracker_RectangularSel>(this, kDragThreshold), inScreenPoint,
                      inModifiers);
        return true;
    }
    object->SetLayoutEditor(this);
    VLayoutNamedSelection* group = object->GetNamedSelection();

    // Command alone on a member: the member alone inside its group, or
    // the group again.
    if (group != nullptr && ExactlyModifiers(inModifiers, kModifier_Command)) {
        // Read before DeselectObjects, which clears the group's flags; read later it would be
        // false each time and the toggle would not reach the member.
        const bool wasWhole = group->IsSelected();
        DeselectObjects(nullptr);
        if (wasWhole) {
            object->SelectObject(this, true);
            group->SetInnerSelected(true);
            RedrawNamedSelection(*group, false, 0);
            if (fHost != nullptr)
                fHost->UpdateFromSelection();
        } else {
            SelectGroupAsWhole(*group);
        }
        return true;
    }

    // These two go to the move tracker: whether the object was selected before this press, and
    // whether its group moves as one.
    bool wasSelected = object->IsSelected();
    bool moveGroup = false;
    if (wasSelected) {
        if (shift && inClickCount < 2 && !commandShift) {
            // A member of a group selected as a whole stays selected.
            if (group == nullptr || group->IsInnerSelected()) {
                object->DeselectObject(this);
                // When the last picked member of the group has been taken out, the group leaves
                // its inner-selected state, or its frame would stay with nothing picked in it.
                if (group != nullptr && !std::any_of(group->GetMembers().begin(), group->GetMembers().end(),
                                                     [](VJsonLayoutObject* m) { return m->IsSelected(); }))
                    group->SetInnerSelected(false);
                if (fHost != nullptr)
                    fHost->UpdateFromSelection();
            }
            return true;
        }
        // A second, slow click on a selected object with a text types it
        // in place (a double-click is the property list's).
        if (inSlowSecondClick && !inContextual && ExactlyModifiers(inModifiers, 0) && IsEditableInPlace(object) &&
            !IsLocked()) {
            EnterEdit(object, true);
            // EnterEdit may not open an edit, and fEditObject tells. If it did, the stored click
            // time is wiped so that this click does not count as the first of another slow pair.
            // If not, the press goes on as an ordinary one.
            if (fEditObject != nullptr) {
                fLastClickTicks = kNoTicks;
                return true;
            }
        }
        moveGroup = group != nullptr && group->IsSelected();
    } else {
        // Taken before DeselectObjects can clear the flag. When a member is already picked in this
        // group, a click on a sibling moves the pick within the group instead of selecting the
        // whole group.
        const bool memberPicked = group != nullptr && group->IsInnerSelected();
        if (!(shift && !commandShift) && !memberPicked)
            DeselectObjects(nullptr);
        if (commandShift || group == nullptr) {
            SelectObject(object);
        } else if (shift) {
            if (memberPicked)
                object->SelectObject(this, true);
            else if (!group->IsSelected())
                SelectGroupAsWhole(*group);
        } else if (memberPicked) {
            for (VJsonLayoutObject* member : group->GetMembers())
                member->DeselectObject(this);
            object->SelectObject(this, true);
            group->SetInnerSelected(true);
            if (fHost != nullptr)
                fHost->UpdateFromSelection();
        } else {
            wasSelected = group->IsSelected();
            SelectGroupAsWhole(*group);
            moveGroup = true;
        }
    }
    // The menu opens after the selection is settled, so it acts on the object under the mouse.
    if (inContextual)
        return HandleRightClick(inScreenPoint, inModifiers);
    // A double-click or a press in a locked form stops at the selection and starts no move.
    if (inClickCount >= 2 || IsLocked())
        return true;
    return Deplace(inScreenPoint, inModifiers, object, wasSelected, moveGroup);
}

bool LayoutEditor_JSONForm::Deplace(Point inScreenPoint, uint32_t inModifiers, VJsonLayoutObject* inObject,
                                    bool inWasSelected, bool inMoveNamedSelection)
{
    _StartTracker(std::make_unique<VJsonLayoutEditorTracker_Move>(this, inObject, inWasSelected, inMoveNamedSelection),
                  inScreenPoint, inModifiers);
    // _StartTracker keeps the tracker only if it accepted the press, so this tells whether a move
    // is under way.
    return fTracker != nullptr;
}

// ---- Keyboard

bool LayoutEditor_JSONForm::DoKeyDown(uint16_t inKey, uint32_t inModifiers, bool inRepeat)
{
    if (fDocument == nullptr)
        return false;
    // While a text is typed in place the editor's keys do nothing; Enter,
    // Return and Escape end the edit.
    if (fEditObject != nullptr) {
        // 3 is Enter, 13 Return and 27 Escape. Other keys are answered with false, so the caller
        // knows they were not used here.
        if (inKey != 3 && inKey != 13 && inKey != 27)
            return false;
        CloseEdit(true);
        SetCurrentTool(kTool_Arrow, false);
        return true;
    }
    // Control and a digit is a shortcut of no effect here.
    if ((inModifiers & kModifier_Control) != 0 && inKey >= '0' && inKey <= '9')
        return true;
    // 28 to 31 are left, right, up and down. The key is taken even when the form is locked or
    // nothing is selected. The step is one form unit, or the preferences' keyboard step with
    // Shift.
    if (inKey >= 28 && inKey <= 31) {
        if (IsLocked() || CountSelectedObjects() == 0)
            return true;
        const int16_t step = (inModifiers & kModifier_Shift) != 0 ? fPrefs->fKeyboardStep : 1;
        const int16_t dh = inKey == 28 ? int16_t(-step) : inKey == 29 ? step : 0;
        const int16_t dv = inKey == 30 ? int16_t(-step) : inKey == 31 ? step : 0;
        // A held key's repeats belong to the step its first press opened.
        if (!inRepeat || !fKeyMoveOpen) {
            // The positions are saved before MoveObjects changes them, since undo has to restore
            // the old ones. Holding a key for ten repeats makes one undo step: its first press
            // opens the step and the repeats find fKeyMoveOpen set.
            fDocument->StartUndoCommand(8);
            fDocument->AddUndoCommand(new VJSONUndo_ChangeBounds(fDocument, fDocument->SaveObjSelPos()));
            fKeyMoveOpen = true;
        }
        MoveObjects(dh, dv);
        UpdateProperties(false, false);
        return true;
    }
    // A key that gets this far ends the run of arrow moves, so the next arrow key opens an undo
    // step of its own.
    fKeyMoveOpen = false;
    if ((inModifiers & (kModifier_Command | kModifier_Control | kModifier_Option)) != 0)
        return false;
    // Enter (or Return) types the one selected object's text in place.
    if (inKey == 3 || inKey == 13) {
        (void)TryToEditText();
        return true;
    }
    // isalpha is defined only for values that fit an unsigned char, so the 16-bit key is tested
    // against 128 first. Letters go to the host, which may pick a tool by them.
    if (inKey < 128 && std::isalpha(int(inKey)) && fHost != nullptr)
        return fHost->UpdateToolFromKeyboardEvent(char(inKey), (inModifiers & kModifier_Shift) != 0);
    return false;
}

// Turns a key event into the character codes DoKeyDown works with. The text typed in place sees
// the event first, so arrows move its caret and not the objects.
bool LayoutEditor_JSONForm::DoKey(const VKeyEvent& inEvent)
{
    if (DoEditInPlaceKey(inEvent))
        return true;
    uint16_t key = 0;
    switch (inEvent.GetKeyCode()) {
        case 123:
            key = 28;
            break;
        case 124:
            key = 29;
            break;
        case 126:
            key = 30;
            break;
        case 125:
            key = 31;
            break;
        case 36:
        case 76:
            key = 13;   // Return and Enter
            break;
        case 53:
            key = 27;
            break;
        default:
            // A key without a code of its own counts by its text, if that is exactly one
            // character. Otherwise key stays 0 and the event is reported as not handled.
            if (inEvent.GetText().GetLength() == 1)
                key = inEvent.GetText()[0];
            break;
    }
    return key != 0 && DoKeyDown(key, inEvent.GetModifiers(), false);
}

// ---- Document life

bool LayoutEditor_JSONForm::IsLocked() const { return fDocument == nullptr || fDocument->IsLocked(); }

// True means that the document was written. False covers a failed write, a refusal by the user and
// also a clean document with nothing to save, so it does not by itself mean an error.
bool LayoutEditor_JSONForm::SaveWindow(bool inSynchronous, bool inCheckFile)
{
    if (fDocument == nullptr)
        return false;
    if (fDocument->IsDirty() && inCheckFile && fDocument->CheckDocumentTimeStamp()) {
        // Never written over silently: the user chooses.
        // Never written over silently: without an answer to save over it,
        // nothing is saved (the host's question is answered before the save
        // goes on, synchronous or not).
        (void)inSynchronous;
        // 0 saves over the changed file, 1 reads the file again and drops the edits, and other
        // answers leave both alone. Without a host nobody can be asked, so 2 stands in and nothing
        // is written.
        const int answer = fHost != nullptr ? fHost->AskReload() : 2;
        if (answer == 1)
            (void)RevertToSaved();
        if (answer != 0)
            return false;
    }
    if (!fDocument->IsDirty())
        return false;
    // A failed write returns before the undo list and the dirty flag are touched, so the document
    // still counts as unsaved and the save can be tried again.
    if (!fDocument->SaveToJson(nullptr))
        return false;
    fDocument->GetUndoLayout().Save();
    fDocument->SetDirty(false);
    if (fHost != nullptr)
        fHost->UpdateWindowDirtyState(false);
    return true;
}

bool LayoutEditor_JSONForm::DeInit(bool inSave)
{
    // Tracking and the edit in place end before the dirty flag is read, so that whatever they
    // still change in the document counts for the save.
    CancelTracking();
    CloseEdit(false);
    bool result = true;
    if (inSave && fDocument != nullptr && fDocument->IsDirty() && !fDocument->IsLocked())
        result = SaveWindow(true, true);
    // The lock is given back whether or not the save succeeded. It comes after the save, so the
    // file is written while the lock is still held. The result is false only when a needed save
    // did not go through.
    if (fDocument != nullptr)
        fDocument->Unlock();
    return result;
}

bool LayoutEditor_JSONForm::RevertToSaved()
{
    if (fDocument == nullptr)
        return false;
    // A running tracker may refer to objects that the reread replaces, so it ends before the
    // document is read.
    CancelTracking();
    _DisposeEditInPlace();   // its object goes with the edits
    const bool read = fDocument->RevertToSaved();
    // Passing false asks without marking the redraw as done; RedrawContent does that afterwards
    // with true. The answer to the caller is the read's own result, whether or not a redraw was
    // needed.
    if (fDocument->NeedsRedraw(false)) {
        if (fHost != nullptr) {
            fHost->UpdateFromSelection();
            fHost->UpdatePage();
        }
        RedrawContent(false);
    }
    return read;
}

void LayoutEditor_JSONForm::LockClicked()
{
    if (fDocument == nullptr)
        return;
    // A drag or a text edit must not run on across a change of the lock, so both end first. The
    // redraw and the host's update follow whatever the document answers, so the window shows the
    // state that results.
    CancelTracking();
    CloseEdit(false);
    (void)fDocument->Lock(true, true);
    RedrawContent(false);
    if (fHost != nullptr)
        fHost->UpdateLockStatus();
}

}   // namespace ovak
