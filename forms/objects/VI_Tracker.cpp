// The mouse trackers of the controls (see the header).
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/VFormEventCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_runtime.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/XMacEvent.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/context/VFormContext.h"

using ovak::VString;
using ovak::VSystem;

namespace {

using formevent::kEvent_AlternateClick;
using formevent::kEvent_DataChange;
using formevent::kEvent_LongClick;
// Object types of radio buttons and check boxes (their redraws animate).
constexpr int kObjectType_Radio = 3, kObjectType_CheckBox = 4;

bool SamePoint(const Point& inA, const Point& inB) { return inA.h == inB.h && inA.v == inB.v; }

ovak::VPointOf<double> ToVPoint(const Point& inPoint) { return {double(inPoint.h), double(inPoint.v)}; }

// Within the tolerance of a long press: at most 2 pixels across and under
// 3 pixels down or up from the start.
bool WithinPressTolerance(const Point& inStart, const Point& inPoint)
{
    // In whole pixels both tests accept a distance of 0 to 2: from (10, 10) the point (12, 8) is
    // within the tolerance, (13, 10) is not. The subtraction is done in int, so distant 16-bit
    // coordinates cannot wrap.
    return std::abs(inPoint.h - inStart.h) <= 2 && std::abs(inPoint.v - inStart.v) < 3;
}

saisierec* EntryOf(const VIObj& inObj)
{
    // Each link from description to object, context and entry may be absent. The result is then
    // null, and callers have to test it.
    if (inObj.fFormObject == nullptr)
        return nullptr;
    VFormContext* context = inObj.fFormObject->GetFormContext();
    return context != nullptr ? context->GetZ() : nullptr;
}

int16_t Toggled(int32_t inValue) { return inValue == 0 ? 1 : 0; }

// The bevel's pop-up arrow was hit by a click that asks for it.
bool HitsBevelArrow(VIObj& ioObj, const Point& inPoint, bool inArmed)
{
    // Without a script that asked for the alternate click the arrow is an ordinary part of the
    // bevel, so the block is not even consulted.
    if (!inArmed)
        return false;
    VI_InfoBlockRef<VI_BevelInfoBlock> block(ioObj);
    return block->fPopupMode != 0 && block->HitTest(ToVPoint(inPoint)) == 2;
}

VI_Tracker* NewTrackerOfKind(VFormObject* inObject);

}   // namespace

// ---- VI_Tracker

VI_Tracker::VI_Tracker(VFormObject* inObject)
    : fObj(inObject != nullptr ? std::make_unique<VIObj>(*inObject) : std::make_unique<VIObj>())
{
    // The description already exists here, and _Init depends on it: GetRuntimeObject finds the
    // object through fObj->fFormObject.
    fHandler = fObj->xGetHandler(nullptr);
    _Init();
}

VI_Tracker::~VI_Tracker() = default;

void VI_Tracker::_Init()
{
    // The default wait, in ticks, between idle calls. Trackers that repeat at another pace replace
    // it in DoTrack_Begin, for example 2 for scroll bars and 60 for the first repeat of a stepper.
    fIdleInterval = 8;
    fDone = fInside = fEnded = fLongClick = fBegun = false;
    // Long and alternate clicks stay off unless the object's script flags contain their events, so
    // other objects do not end a click early.
    fLongClickArmed = fAlternateClickArmed = false;
    if (VFormObject_runtime* object = GetRuntimeObject()) {
        ovak::VBitField<64> flags;
        if (object->GetScriptFlags(flags)) {
            fLongClickArmed = flags.IsSet(kEvent_LongClick);
            fAlternateClickArmed = flags.IsSet(kEvent_AlternateClick);
        }
    }
}

VI_Tracker* VI_Tracker::NewTracker(VFormObject* inObject)
{
    auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
    // An object of another class or without a look handler is not tracked. Even with a handler the
    // result can be null, because some kinds have no tracker.
    GCVI_Handler* handler = object != nullptr ? object->GetLookHandler() : nullptr;
    return handler != nullptr ? NewTrackerOfKind(inObject) : nullptr;
}

VFormObject_runtime* VI_Tracker::GetRuntimeObject() const
{
    return dynamic_cast<VFormObject_runtime*>(fObj->fFormObject);
}

// Starts following a click and returns whether there is anything left to follow. A false result
// means the click is already settled, for instance by a hit on a bevel's arrow. DoTrack_Begin may
// end the tracking by setting fDone; otherwise the first mouse step is simulated at once, so that
// the pressed look does not wait for a movement.
bool VI_Tracker::Track_Begin(const Point& inPoint, short inClickKind, bool inSecondaryButton)
{
    fBegun = false;
    fStartPoint = fLastPoint = fCurrentPoint = inPoint;
    fSecondaryButton = inSecondaryButton;
    fStartTime = fLastActivity = VSystem::GetCurrentTicks();
    fObj->fClickKind = inClickKind;
    fObj->fTrackResult = 0;
    DoTrack_Begin(inPoint);
    if (!fDone) {
        HandleMouseMove(inPoint);   // the first step finds the mouse entering
        // Without a form entry nobody can hold the mouse for this tracker, and later moves and the
        // release could be missed. The click is therefore completed on the spot.
        if (fOwnsObj && !CaptureMouse()) {
            DoTrack_End(inPoint);
            fEnded = fDone = true;
        }
    } else if (fOwnsObj) {
        // DoTrack_Begin has settled the click, so a capture held for this object is given up.
        ReleaseCapture();
    }
    // Set last, so that handlers running during the first step can recognise it.
    // VI_Tracker_ThermoDial::xEnter uses this for clicks on a ruler's labels.
    fBegun = true;
    return !fDone;
}

// Turns one mouse position into at most one handler call. Entering comes before the long click,
// the long click before idling, and idling before moving. While a handler runs, fInside and
// fLastPoint still describe the previous step and fCurrentPoint already the new one, which is why
// the first two are updated at the end.
void VI_Tracker::HandleMouseMove(const Point& inPoint)
{
    if (fDone)
        return;
    const bool inside = QDPtInRect(inPoint, &fObj->fRect);
    fCurrentPoint = inPoint;
    const bool still = SamePoint(inPoint, fLastPoint);
    const uint32_t now = VSystem::GetCurrentTicks();
    // Idle means that the mouse has not moved and the interval has passed since the last handler
    // call. With an interval of 8 and the last call at tick 100, the next idle call is due from
    // tick 108 on.
    const bool idleDue = still && VSystem::TicksSince(fLastActivity, now) >= fIdleInterval;
    if (inside) {
        if (!fInside) {
            DoTrack_MouseEnter(inPoint);
            fLastActivity = now;
        } else if (TestLongClick(inPoint)) {
            fDone = true;
        } else if (idleDue) {
            DoTrack_IdleInside(inPoint);
            fLastActivity = now;
        } else if (!still) {
            DoTrack_MouseMove(inPoint);
            fLastActivity = now;
        }
    } else if (fInside) {
        DoTrack_MouseLeave(inPoint);
        fLastActivity = now;
    } else if (idleDue) {
        DoTrack_IdleOutside(inPoint);
        fLastActivity = now;
    } else if (!still) {
        DoTrack_MouseMoveOutside(inPoint);
        fLastActivity = now;
    }
    fInside = inside;
    fLastPoint = inPoint;
}

bool VI_Tracker::TestLongClick(const Point& inPoint)
{
    if (!fLongClickArmed)
        return fLongClick;
    if (!WithinPressTolerance(fStartPoint, inPoint)) {
        fLongClickArmed = false;   // for the rest of this click
        return fLongClick;
    }
    // The time runs from the start of the click, so small movements within the tolerance do not
    // restart it. It has to exceed the double-click time, being equal is not enough.
    if (VSystem::TicksSince(fStartTime, VSystem::GetCurrentTicks()) > VSystem::GetDoubleClicTicks())
        fLongClick = fDone = true;
    return fLongClick;
}

// Plays a complete click on the control's centre without capturing the mouse: begin, enter, a
// visible pause, end. DoTrack_End runs even when DoTrack_Begin has already set fDone.
void VI_Tracker::_DoShortCut()
{
    const Rect& r = fObj->fRect;
    // Point lists the vertical coordinate first. A rectangle with top 10, bottom 30, left 100 and
    // right 180 gives v 20 and h 140.
    const Point centre{int16_t(r.top + (r.bottom - r.top) / 2), int16_t(r.left + (r.right - r.left) / 2)};
    fStartPoint = fLastPoint = fCurrentPoint = centre;
    fStartTime = fLastActivity = VSystem::GetCurrentTicks();
    fObj->fTrackResult = 0;
    fObj->fClickKind = 1;
    DoTrack_Begin(centre);
    if (!fDone)
        HandleMouseMove(centre);
    // Inval only marks the area for redrawing. Drawing it now and then waiting lets the user see
    // the pressed look before DoTrack_End removes it.
    if (saisierec* entry = EntryOf(*fObj))
        entry->DrawUpdateRegion();
    VSystem::Delay(48);
    DoTrack_End(centre);
}

bool VI_Tracker::CaptureMouse()
{
    saisierec* entry = EntryOf(*fObj);
    if (entry == nullptr)
        return false;
    entry->SetCapture(fObj->fFormObject);
    return true;
}

void VI_Tracker::ReleaseCapture()
{
    saisierec* entry = EntryOf(*fObj);
    // Another object may have taken the capture in the meantime; clearing it then would cut off
    // that object's tracking.
    if (entry != nullptr && entry->GetCapture() == fObj->fFormObject)
        entry->SetCapture(nullptr);
}

void VI_Tracker::Inval()
{
    if (fObj->fFormObject == nullptr)
        return;
    // The entry has to know about the animation before the redraw is requested below.
    if (fObj->fObjectType == kObjectType_Radio || fObj->fObjectType == kObjectType_CheckBox) {
        if (saisierec* entry = EntryOf(*fObj))
            entry->SetWithAnimation(true);
    }
    if (VFormObject_runtime* object = GetRuntimeObject()) {
        object->Inval(false, true);
    } else {
        ovak::VRect view;
        fObj->fFormObject->GetViewRect(view, -1);
        fObj->fFormObject->InvalRect(view);
    }
}

// Writes a tracked number in the form the object's value has. Kinds without a case are stored as
// real numbers.
void VI_Tracker::StoreNumber(double inValue)
{
    VFormObject_runtime* object = GetRuntimeObject();
    if (object == nullptr)
        return;
    VDataSource* source = object->GetDataSource();
    switch (object->GetValueKind()) {
        case CV_Date: {
            datum date{};
            ConvertDaysToDate(inValue, &date);
            (void)source->SetDate(date);
            break;
        }
        case CV_Long:
        case CV_Time:
            (void)object->SetLongValue(Num2Longint(inValue));
            break;
        case CV_Long8: {
            // The limits lie just inside the 64-bit range, which ends near 9.22e18, so a huge
            // finite number is capped before the cast and does not overflow it. Rounding comes
            // first: 7.6 is stored as 8.
            const double limited = std::clamp(std::nearbyint(inValue), -9.2e18, 9.2e18);
            (void)source->SetLong8(int64_t(limited));
            break;
        }
        default:
            (void)object->SetRealValue(inValue);
            break;
    }
}

void VI_Tracker::CallOnDataChange(bool inWanted)
{
    // Callers pass "value changed and the control wants the event" as one flag, so an unchanged
    // value raises no event. The result of the cycle is not used.
    if (!inWanted)
        return;
    saisierec* entry = EntryOf(*fObj);
    if (entry == nullptr)
        return;
    int32_t result = 0;
    (void)entry->CallCycle(kEvent_DataChange, fObj->fFormObject, false, &result);
}

// ---- The choice of a tracker

namespace {

// A new tracker for a click on the object, by the kind its description
// takes (null: the control is not tracked). The caller holds one count.
VI_Tracker* NewTrackerOfKind(VFormObject* inObject)
{
    if (inObject == nullptr)
        return nullptr;
    // A temporary description, built only to learn the kind. The tracker chosen below builds its
    // own from the same object.
    VIObj obj(*inObject);
    switch (obj.fKind) {
        case kVI_PushButton:
        case kVI_Inversable:
            return new VI_Tracker_PushButton(inObject);
        case kVI_Radio:
        case kVI_CheckBox:
            return new VI_Tracker_RadioCheck(inObject);
        case kVI_Bool:
            return new VI_Tracker_BoolObj(inObject);
        case kVI_ProgressBar:
        case kVI_Ruler:
        case kVI_Dial:
            return new VI_Tracker_ThermoDial(inObject);
        case kVI_Bevel: {
            VI_InfoBlockRef<VI_BevelInfoBlock> block(obj);
            // The order of the tests matters. A bevel that cannot handle clicks gets no tracker;
            // one whose parameters were not read, or with style 1, is followed as a frame button
            // whatever its type; only then does the object type separate plain bevels (18) from
            // sticky ones (19 and 20).
            if (!block->CanHandleClick())
                return nullptr;
            if (!block->fParametersRead || block->fStyle == 1)
                return new VI_Tracker_3DFrame(inObject);
            if (obj.fObjectType == 18)
                return new VI_Tracker_Bevel(inObject);
            return new VI_Tracker_StickyBevel(inObject);
        }
        case kVI_ButtonGrid:
            return new VI_Tracker_ButtonGrid(inObject);
        case kVI_TabControl:
            return new VI_Tracker_TabControl(inObject);
        case kVI_ScrollBar:
            return new VI_Tracker_ScrollBar(inObject);
        case kVI_RadioPicture:
            return new VI_Tracker_RadioImage(inObject);
        case kVI_PictureButton:
            return new VI_Tracker_FlipFlop(inObject);
        case kVI_Stepper:
            return new VI_Tracker_Stepper(inObject);
        case kVI_Background:
        case kVI_Rect:
        case kVI_GroupBox:
        case kVI_Area:
        case kVI_DropDown:
        case kVI_Combo:
            return nullptr;
        // kVI_Splitter has no case of its own and arrives here, where the object itself has to
        // confirm that it is a splitter.
        default: {
            auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
            return object != nullptr && object->IsSplitter() ? new VI_Tracker_Splitter(inObject) : nullptr;
        }
    }
}

}   // namespace

// ---- Push buttons and bevels

void VI_Tracker_PushButton::DoTrack_MouseEnter(const Point&)
{
    // A push button keeps no value: during the click only the draw state changes, 1 with the mouse
    // on it and 2 after the mouse has left.
    fObj->fDrawState = 1;
    Inval();
}

void VI_Tracker_PushButton::DoTrack_MouseLeave(const Point&)
{
    fObj->fDrawState = 2;
    Inval();
}

void VI_Tracker_PushButton::DoTrack_End(const Point&)
{
    // A long click is tested first and keeps the pressed state 1, even though fInside is normally
    // true as well. The result and fData depend on the place of release alone.
    fObj->fDrawState = fLongClick ? 1 : fInside ? 3 : 0;
    fObj->fTrackResult = fInside ? 1 : 0;
    fObj->fData = fInside ? 1 : 0;
    Inval();
}

void VI_Tracker_Bevel::DoTrack_Begin(const Point& inPoint)
{
    VI_InfoBlockRef<VI_BevelInfoBlock> block(*fObj);
    // Tested again here because the choice of the tracker was made with another description.
    if (!block->CanHandleClick()) {
        fDone = true;
        return;
    }
    if (HitsBevelArrow(*fObj, inPoint, fAlternateClickArmed)) {
        // Result 2 lets the caller tell the arrow from an ordinary click, which gives 1. Setting
        // both fDone and fEnded finishes the click without waiting for the release.
        fObj->fTrackResult = 2;
        fObj->fDrawState = 4;
        fDone = fEnded = true;
        Inval();
    }
}

// ---- Radio buttons, check boxes, sticky bevels, booleans

void VI_Tracker_RadioCheck::DoTrack_Begin(const Point&)
{
    fInitialValue = int16_t(fObj->fValue);
    // A click with the secondary button counts as a hit at once and leaves the value alone.
    if (fSecondaryButton) {
        fObj->fTrackResult = 1;
        fDone = fEnded = true;
    }
}

void VI_Tracker_RadioCheck::DoTrack_MouseEnter(const Point&)
{
    fObj->fDrawState = 1;
    Inval();
}

void VI_Tracker_RadioCheck::DoTrack_MouseLeave(const Point&)
{
    fObj->fDrawState = 2;
    Inval();
}

void VI_Tracker_RadioCheck::DoTrack_End(const Point&)
{
    fObj->fDrawState = 0;
    fObj->fData = fObj->fTrackResult = fInside ? 1 : 0;
    if (fInside) {
        // Three states run in a circle from the value at the start of the click: 0 gives 1, 1
        // gives 2, 2 gives 0. With two states 0 and 1 alternate.
        if ((fObj->fFlags & kVI_FlagThreeState) != 0)
            fObj->fValue = fInitialValue <= 1 ? fInitialValue + 1 : 0;
        else
            fObj->fValue = Toggled(fInitialValue);
        fInitialValue = int16_t(fObj->fValue);
    } else {
        // Released outside, the control keeps the value it had before the click.
        fObj->fValue = fInitialValue;
    }
    fObj->fDrawState = fObj->fTrackResult == 1 ? 3 : 0;
    Inval();
}

void VI_Tracker_StickyBevel::DoTrack_Begin(const Point& inPoint)
{
    // The arrow goes before the inherited start, which would answer a click with the secondary
    // button by result 1 and hide the hit on the arrow.
    if (HitsBevelArrow(*fObj, inPoint, fAlternateClickArmed)) {
        fObj->fTrackResult = 2;
        fObj->fDrawState = 4;
        fDone = fEnded = true;
        Inval();
        return;
    }
    VI_Tracker_RadioCheck::DoTrack_Begin(inPoint);
}

void VI_Tracker_BoolObj::DoTrack_Begin(const Point& inPoint)
{
    // With this flag set, the inherited DoTrack_End steps through 0, 1 and 2 instead of toggling,
    // so a shortcut can reach the third state.
    if (saisierec* entry = EntryOf(*fObj); entry != nullptr && entry->IsInKeyboardShortcut())
        fObj->fFlags |= kVI_FlagThreeState;
    fTwoLabels = fObj->GetBoolObjectString(fFirstLabel, fSecondLabel);
    if (fTwoLabels) {
        // With two labels the rectangle of the clicked one replaces the object's. HandleMouseMove
        // tests against that rectangle, so moving from one label to the other counts as leaving.
        Rect part{0, 0, 0, 0};
        fClickPart = fObj->VIGetClickPart(inPoint, &part, fHandler);
        fPartRect = part;
        if (fClickPart != 0)
            fObj->SetRect(part);
    }
    VI_Tracker_RadioCheck::DoTrack_Begin(inPoint);
}

void VI_Tracker_BoolObj::DoTrack_MouseEnter(const Point&)
{
    // The first label (part 8) and the second have their own pairs of states, 15 and 16 against 18
    // and 19, so that only the clicked one changes its look.
    fObj->fDrawState = fTwoLabels ? (fClickPart == 8 ? 15 : 18) : 1;
    Inval();
}

void VI_Tracker_BoolObj::DoTrack_MouseLeave(const Point&)
{
    fObj->fDrawState = fTwoLabels ? (fClickPart == 8 ? 16 : 19) : 2;
    Inval();
}

void VI_Tracker_BoolObj::DoTrack_End(const Point& inPoint)
{
    if (fTwoLabels)
        fObj->fKind = kVI_Radio;
    VI_Tracker_RadioCheck::DoTrack_End(inPoint);
    // A click on a label chooses it rather than toggling: the first label
    // gives true, the second false (2 in a query by example).
    if (fTwoLabels && fInside && fClickPart != 0) {
        // Has to follow the inherited DoTrack_End, whose toggled value it replaces: a second click
        // on the first label gives 1 again, not 0.
        const bool threeState = (fObj->fFlags & kVI_FlagThreeState) != 0;
        fObj->fValue = fClickPart == 8 ? 1 : (threeState ? 2 : 0);
        fInitialValue = int16_t(fObj->fValue);
    }
}

// ---- Three-dimensional frame buttons

void VI_Tracker_3DFrame::DoTrack_Begin(const Point& inPoint)
{
    // Types 19 and 20 keep their value after the click; other frames show 1 only while pressed.
    fSticky = fObj->fObjectType == 19 || fObj->fObjectType == 20;
    fInitialValue = int16_t(fObj->fValue);
    fStartPoint = inPoint;
    fStartTime = VSystem::GetCurrentTicks();
}

void VI_Tracker_3DFrame::DoTrack_MouseEnter(const Point&)
{
    // A sticky frame previews the value it would take on release, always worked out from the
    // initial one, so entering repeatedly does not flip it back and forth. A plain frame already
    // showing 1 needs no redraw and returns.
    if (fSticky) {
        fObj->fValue = Toggled(fInitialValue);
    } else if (fObj->fValue == 0) {
        fObj->fDrawState = 1;
        fObj->fValue = 1;
    } else {
        return;
    }
    Inval();
}

void VI_Tracker_3DFrame::DoTrack_MouseMove(const Point& inPoint)
{
    // This long press does not depend on the script's events, unlike TestLongClick. Moving too far
    // or leaving the frame switches it off, since either means that the user is not holding still.
    if (!fLongPressArmed)
        return;
    if (!WithinPressTolerance(fStartPoint, inPoint)) {
        fLongPressArmed = false;
        return;
    }
    if (VSystem::TicksSince(fStartTime, VSystem::GetCurrentTicks()) > VSystem::GetDoubleClicTicks()) {
        fDone = true;
        fObj->fData = 1;
        fObj->fValue = 1;
        Inval();
    }
}

void VI_Tracker_3DFrame::DoTrack_MouseLeave(const Point&)
{
    fLongPressArmed = false;
    if (fSticky) {
        fObj->fValue = fInitialValue;
    } else if (fObj->fValue != 0) {
        fObj->fDrawState = 0;
        fObj->fValue = 0;
    } else {
        return;
    }
    Inval();
}

void VI_Tracker_3DFrame::DoTrack_End(const Point&)
{
    fObj->fData = fObj->fTrackResult = fInside ? 1 : 0;
    // A sticky frame released inside keeps the toggled value. A plain one falls back to 0 and
    // reports the click through fTrackResult and fData.
    if (fSticky && fInside) {
        fObj->fValue = Toggled(fInitialValue);
    } else {
        fObj->fDrawState = 0;
        fObj->fValue = 0;
    }
    Inval();
}

// ---- Button grids

void VI_Tracker_ButtonGrid::DoTrack_Begin(const Point&)
{
    double columns = 1, rows = 1;
    // For a button grid the two limits carry the number of columns and rows. The clamp ensures at
    // least one cell and a count that fits 16 bits: 0 columns become 1, 5000 become 1000.
    fObj->GetMinMax(columns, rows);
    fColumns = int16_t(std::clamp(columns, 1.0, 1000.0));
    fRows = int16_t(std::clamp(rows, 1.0, 1000.0));
    fCurrentCell = fInitialCell = int16_t(fObj->fValue);
}

void VI_Tracker_ButtonGrid::DoTrack_MouseEnter(const Point& inPoint)
{
    const int16_t cell = GCVI_Handler::FindValueInGrid(fObj->fVRect, fColumns, fRows, fInitialCell, ToVPoint(inPoint));
    // A position in the same cell needs neither a new value nor a redraw.
    if (cell == fCurrentCell)
        return;
    fCurrentCell = cell;
    fObj->fValue = cell;
    Inval();
}

void VI_Tracker_ButtonGrid::DoTrack_MouseLeave(const Point&)
{
    if (fCurrentCell == fInitialCell)
        return;
    fCurrentCell = fInitialCell;
    fObj->fValue = fInitialCell;
    Inval();
}

void VI_Tracker_ButtonGrid::DoTrack_End(const Point&)
{
    fObj->fValue = fCurrentCell;
    // Tells whether the choice has changed, not whether there was a hit. After the mouse has left,
    // the current cell is the initial one again, so a release outside gives 0.
    fObj->fData = fCurrentCell != fInitialCell ? 1 : 0;
    fObj->fTrackResult = fInside ? 1 : 0;
}

// ---- Tab controls

void VI_Tracker_TabControl::DoTrack_Begin(const Point& inPoint)
{
    if (fObj->fFormContext == nullptr || fHandler == nullptr)
        return;
    // Nothing is drawn here, but finding the tab under the mouse depends on text widths. The
    // graphic context and the font therefore have to be set up before TrackTabControl, and
    // DeinitGC has to undo InitGC afterwards.
    StUseComputingGraphicContext measuring(fObj->fFormContext, nullptr);
    if (measuring.GetGraphicContext() == nullptr)
        return;
    fObj->InitGC(measuring.GetGraphicContext(), 0, true);
    fObj->ApplyFontSettings(true);
    fHandler->TrackTabControl(*fObj, ToVPoint(inPoint));
    fObj->DeinitGC(true);
    fObj->fTrackResult = 1;
    // The tab is chosen on the press itself, so the click ends here without following the mouse.
    fDone = fEnded = true;
}

// ---- Picture buttons with the radio behaviour

void VI_Tracker_RadioImage::DoTrack_Begin(const Point&)
{
    fInitialValue = int16_t(fObj->fValue);
    // The new picture shows from the press on. Leaving and entering change only the draw state;
    // the value is settled in DoTrack_End, which puts the old one back when the release is
    // outside.
    fObj->fValue = Toggled(fInitialValue);
}

void VI_Tracker_RadioImage::DoTrack_MouseEnter(const Point&)
{
    fObj->fDrawState = 1;
    Inval();
}

void VI_Tracker_RadioImage::DoTrack_MouseLeave(const Point&)
{
    fObj->fDrawState = 2;
    Inval();
}

void VI_Tracker_RadioImage::DoTrack_End(const Point&)
{
    fObj->fData = fObj->fTrackResult = fInside ? 1 : 0;
    if (fInside) {
        fObj->fValue = Toggled(fInitialValue);
        fObj->fDrawState = 3;
    } else {
        fObj->fValue = fInitialValue;
        fObj->fDrawState = 0;
    }
    Inval();
}

// ---- Range controls

VI_Tracker_Range::VI_Tracker_Range(VFormObject* inObject) : VI_Tracker(inObject)
{
    // The object's own block is preferred, so that the tracker and whoever else uses that block
    // see the same value. fBlock only points; a block made here is kept alive by fOwnBlock and
    // goes with the tracker.
    if (auto* object = dynamic_cast<VFormObject_ThermoRuler*>(fObj->fFormObject))
        fBlock = object->GetInfoBlock();
    if (fBlock == nullptr) {
        fOwnBlock = std::make_unique<VI_ThermoRulerInfoBlock>(*fObj);
        fBlock = fOwnBlock.get();
    }
}

VI_Tracker_Range::~VI_Tracker_Range() = default;

bool VI_Tracker_ThermoDial::xUpdateVal(const Point& inPoint)
{
    // False means that the point leads to no new value; callers then skip both the redraw and the
    // event. On a change the value goes to the object as well as to the description used for
    // drawing.
    if (!fBlock->UpdateValueFromPoint(ToVPoint(inPoint)))
        return false;
    const double value = fBlock->GetValue(false);
    StoreNumber(value);
    fObj->fRealValue = value;
    return true;
}

void VI_Tracker_ThermoDial::xEnter(const Point& inPoint)
{
    // An invisible control still takes the value of the click, but there is nothing to redraw.
    if (fBlock->IsInvisible()) {
        (void)xUpdateVal(inPoint);
        return;
    }
    // A click on a ruler's own label band leaves the value alone.
    if (!fBegun && fBlock->fKind == kVI_Ruler && fBlock->fSecondRect.Contains(ToVPoint(inPoint)))
        return;
    const bool changed = xUpdateVal(inPoint);
    if (changed)
        Inval();
    CallOnDataChange(changed && fBlock->CallOnDataChange());
}

void VI_Tracker_ThermoDial::xMove(const Point& inPoint)
{
    const bool changed = xUpdateVal(inPoint);
    if (changed && !fBlock->IsInvisible())
        Inval();
    CallOnDataChange(changed && fBlock->CallOnDataChange());
}

void VI_Tracker_ThermoDial::DoTrack_End(const Point&)
{
    // The value was stored during the drag, so the click counts wherever the mouse is released.
    fObj->fTrackResult = 1;
    fObj->fData = 1;
}

void VI_Tracker_Stepper::DoTrack_Begin(const Point& inPoint)
{
    fIdleInterval = 60;
    fStartValue = fBlock->fValue;
    fCurrentPart = 0;
    // The half that was pressed stays the tracked one for the whole click: part 3 raises the
    // value, part 4 lowers it.
    fTrackedPart = fObj->VIGetClickPart(inPoint, nullptr, fHandler);
    if (fTrackedPart == 0)
        fDone = true;   // outside both halves: nothing happens
}

bool VI_Tracker_Stepper::xUpdateVal(int16_t inPart, bool inRedraw)
{
    VFormObject_runtime* object = GetRuntimeObject();
    const bool isDate = object != nullptr && object->GetValueKind() == CV_Date;
    const double value = isDate ? fBlock->fValue : fBlock->GetValue(true);
    double next = inPart == 3 ? value + fBlock->fStep : value - fBlock->fStep;
    // Dates are not limited. For other values the bounds are ordered first, so a minimum above the
    // maximum still gives a valid range. With step 1 and maximum 10, 9.5 goes to 10, and the next
    // step finds nothing to change and returns false.
    if (!isDate)
        next = std::clamp(next, std::min(fBlock->fMinimum, fBlock->fMaximum),
                          std::max(fBlock->fMinimum, fBlock->fMaximum));
    if (next == value)
        return false;
    fBlock->fValue = next;
    fObj->fRealValue = next;
    StoreNumber(next);
    if (inRedraw)
        Inval();
    CallOnDataChange(fBlock->CallOnDataChange());
    return true;
}

void VI_Tracker_Stepper::DoTrack_MouseEnter(const Point& inPoint)
{
    const int16_t part = fObj->VIGetClickPart(inPoint, nullptr, fHandler);
    // The first step happens on entering, hence also at the press itself, and again whenever the
    // mouse comes back to the tracked half. The redraw is left to the Inval below, to avoid asking
    // twice.
    if (part == fTrackedPart) {
        (void)xUpdateVal(fTrackedPart, false);
        fObj->fDrawState = fTrackedPart == 3 ? 5 : 8;
        fCurrentPart = fTrackedPart;
    } else {
        // Over the other half the control shows the tracked half as released and does not step.
        fObj->fDrawState = fTrackedPart == 3 ? 6 : fTrackedPart == 4 ? 9 : 0;
        fCurrentPart = 0;
    }
    Inval();
}

void VI_Tracker_Stepper::DoTrack_MouseLeave(const Point&)
{
    fCurrentPart = 0;
    fObj->fDrawState = fTrackedPart == 3 ? 6 : 9;
    Inval();
}

void VI_Tracker_Stepper::DoTrack_End(const Point&)
{
    fObj->fDrawState = 0;
    fObj->fTrackResult = 1;
    Inval();
}

void VI_Tracker_Stepper::DoTrack_IdleInside(const Point& inPoint)
{
    fIdleInterval = 8;   // the first repeat waited 60 ticks, the next ones 8
    // Holding the mouse repeats the step only over the half that was pressed.
    if (fObj->VIGetClickPart(inPoint, nullptr, fHandler) != fTrackedPart)
        return;
    (void)xUpdateVal(fTrackedPart, true);
    if (saisierec* entry = EntryOf(*fObj))
        entry->Reaffecte();
}

// ---- Scroll bars

VI_Tracker_ScrollBar::VI_Tracker_ScrollBar(VFormObject* inObject) : VI_Tracker(inObject)
{
    if (auto* object = dynamic_cast<VFormObject_ScrollBar*>(fObj->fFormObject))
        fBlock = object->GetInfoBlock();
    if (fBlock == nullptr) {
        fOwnBlock = std::make_unique<VI_ScrollBarInfoBlock>(*fObj);
        fBlock = fOwnBlock.get();
    }
    // A block taken from the object may hold an older value, so it is brought in line with the
    // description before the tracking starts.
    fBlock->fValue = fObj->fValue;
}

VI_Tracker_ScrollBar::~VI_Tracker_ScrollBar() = default;

void VI_Tracker_ScrollBar::DoTrack_Begin(const Point& inPoint)
{
    fIdleInterval = 2;
    fStartValue = fBlock->fValue;
    fCurrentPart = 0;
    fTrackedPart = fObj->VIGetClickPart(inPoint, nullptr, fHandler);
    if (fTrackedPart == 0)
        fDone = true;
}

bool VI_Tracker_ScrollBar::xUpdateVal(int16_t inPart, const Point& inPoint, bool inRedraw)
{
    // Worked out in 64 bits: adding a page step to a value near the 32-bit limit cannot overflow
    // before the clamp.
    const int64_t v = fBlock->fValue;
    const int64_t minimum = fBlock->fMinimum, maximum = fBlock->fMaximum, page = fBlock->fPageSize;
    int64_t next = v;
    switch (inPart) {
        case 3:
            next = v - fBlock->fLineStep;
            break;
        case 4:
            next = v + fBlock->fLineStep;
            break;
        case 5:
            next = v - fBlock->fPageStep;
            break;
        case 6:
            next = v + fBlock->fPageStep;
            break;
        case 7: {
            // The drag is measured from the start point and start value, so returning to the start
            // point gives the start value back. With range 0 to 100, page 20, track length 160 and
            // start value 30, moving 40 pixels adds 80 * 40 / 160 = 20 and leads to 50, whatever
            // value the last step had stored.
            const double d = fBlock->fVertical ? inPoint.v - fStartPoint.v : inPoint.h - fStartPoint.h;
            const int64_t span = maximum == minimum ? 0 : maximum - minimum - page;
            double length = fBlock->fTrackLength;
            // A block without a track length uses the object's own extent; the final 1 prevents a
            // division by zero.
            if (length <= 0)
                length = fBlock->fVertical ? fObj->fVRect.height : fObj->fVRect.width;
            if (length <= 0)
                length = 1;
            int64_t delta = int64_t(std::trunc(double(fStartValue - v) + double(span) * d / length));
            if (v + delta < 0)
                delta = -v;
            next = v + delta;
            break;
        }
        default:
            return false;
    }
    // The value stays between the minimum and the last position that shows
    // a whole page.
    const int64_t highest = std::max(minimum, maximum - page);
    next = std::clamp(next, minimum, highest);
    if (next == v)
        return false;
    VFormObject_runtime* object = GetRuntimeObject();
    // The value is written and read back, so the description and the block follow what the object
    // reports, which may differ from what was asked.
    int32_t stored = int32_t(next);
    if (object != nullptr) {
        (void)object->SetLongValue(stored);
        (void)object->GetLongValue(stored);
    }
    fObj->fValue = stored;
    fObj->fRealValue = stored;
    fBlock->fValue = stored;
    if (inRedraw)
        Inval();
    CallOnDataChange(fBlock->CallOnDataChange());
    return true;
}

void VI_Tracker_ScrollBar::DoTrack_MouseEnter(const Point& inPoint)
{
    // DoTrack_MouseMove comes here as well for every part but the thumb. The comparison with
    // fCurrentPart lets a part react once when the mouse reaches it, not on every pixel.
    const int16_t part = fObj->VIGetClickPart(inPoint, nullptr, fHandler);
    if (part == fCurrentPart)
        return;
    if (part == fTrackedPart) {
        // Indexed by part minus 3: part 5, a page back, takes entry 2 and so state 11. The thumb,
        // part 7, has its own state 13 and does not move until it is dragged.
        static const VI_DrawState kPressed[] = {5, 8, 11, 12};
        if (part >= 3 && part <= 6) {
            (void)xUpdateVal(part, inPoint, false);
            fObj->fDrawState = kPressed[part - 3];
        } else if (part == 7) {
            fObj->fDrawState = 13;
        }
    } else {
        fObj->fDrawState = fTrackedPart == 3 ? 6 : fTrackedPart == 4 ? 9 : 0;
    }
    fCurrentPart = part;
    Inval();
}

void VI_Tracker_ScrollBar::DoTrack_MouseMove(const Point& inPoint)
{
    // The thumb follows every movement, while the other parts only react when the mouse changes
    // part.
    if (fTrackedPart == 7)
        (void)xUpdateVal(7, inPoint, true);
    else
        DoTrack_MouseEnter(inPoint);
}

void VI_Tracker_ScrollBar::DoTrack_MouseMoveOutside(const Point& inPoint)
{
    // A thumb drag goes on when the mouse slips off the bar; the other parts wait for it to
    // return.
    if (fTrackedPart == 7)
        (void)xUpdateVal(7, inPoint, true);
}

void VI_Tracker_ScrollBar::DoTrack_MouseLeave(const Point&)
{
    fCurrentPart = 0;
    // Part 3 gives 6, part 4 gives 9, and parts 5 to 7 give 0.
    fObj->fDrawState = (fTrackedPart < 4 || fTrackedPart > 7) ? 6 : fTrackedPart == 4 ? 9 : 0;
    Inval();
}

void VI_Tracker_ScrollBar::DoTrack_End(const Point&)
{
    fObj->fDrawState = 0;
    fObj->fTrackResult = 1;
    Inval();
}

void VI_Tracker_ScrollBar::DoTrack_IdleInside(const Point& inPoint)
{
    // Repeats the step while the mouse is held. Paging stops by itself when the thumb arrives
    // under the mouse, because the part found there is then no longer the tracked one.
    if (fTrackedPart != 7 && fObj->VIGetClickPart(inPoint, nullptr, fHandler) == fTrackedPart)
        (void)xUpdateVal(fTrackedPart, inPoint, true);
}

// ---- Picture buttons

VI_Tracker_FlipFlop::VI_Tracker_FlipFlop(VFormObject* inObject) : VI_Tracker(inObject)
{
    fBlock.ReadParam(fObj->fTitle);
}

void VI_Tracker_FlipFlop::DoTrack_Begin(const Point&)
{
    fStartValue = fObj->fValue;
    if (VFormObject_runtime* object = GetRuntimeObject()) {
        // The object's current value is preferred; the one in the description serves when there is
        // no runtime object or the read fails.
        int32_t value = 0;
        if (object->GetLongValue(value))
            fStartValue = value;
    }
    fObj->fValue = fStartValue;
    // With a delay set, the click is reported at once and the picture is not changed by the
    // tracker.
    if (fBlock.fDelay != 0) {
        fObj->fTrackResult = 1;
        fDone = fEnded = true;
        return;
    }
    // The product is taken in 64 bits, so large row and column counts cannot overflow.
    if (int64_t(fBlock.fRows) * fBlock.fColumns == 2 && (fBlock.fFlags & 0x10) != 0)
        fObj->fValue = 1;
}

void VI_Tracker_FlipFlop::xUpdateFrame()
{
    const int32_t count = fBlock.CycleCount();
    const int32_t v = fObj->fValue;
    int64_t next;
    // Picks the next frame by the flags. Two frames without 0x02 simply alternate. With 0x02 the
    // count wraps: of 5 frames, 4 is followed by 0. With 0x01 alone it stops at the last frame, so
    // 4 stays 4. With neither, the frame is one away from the start value, backwards when Shift is
    // down, so repeated calls do not run on.
    if ((fBlock.fFlags & 0x02) == 0 && count == 2) {
        next = v == 1 ? 0 : 1;
    } else {
        if ((fBlock.fFlags & 0x02) != 0) {
            next = int64_t(v) + 1;
            if (next >= count)
                next = 0;
        } else if ((fBlock.fFlags & 0x01) != 0) {
            next = int64_t(v) + 1;
        } else {
            next = int64_t(fStartValue) + (ovak::XMacEvent::IsCurrentShiftKeyDown() ? -1 : 1);
        }
        next = std::clamp<int64_t>(next, 0, count - 1);
    }
    if (next == v)
        return;
    fObj->fValue = int32_t(next);
    Inval();
}

void VI_Tracker_FlipFlop::DoTrack_MouseLeave(const Point&)
{
    // Leaving takes back the frames shown so far; no redraw is requested when none was changed.
    if (fObj->fValue == fStartValue)
        return;
    fObj->fValue = fStartValue;
    Inval();
}

void VI_Tracker_FlipFlop::DoTrack_End(const Point&) { fObj->fData = fObj->fTrackResult = fInside ? 1 : 0; }

void VI_Tracker_FlipFlop::DoTrack_IdleInside(const Point&)
{
    // Only with flag 0x01 do the frames advance while the mouse is held still.
    if ((fBlock.fFlags & 0x01) != 0)
        xUpdateFrame();
}

// ---- Splitters

void VI_Tracker_Splitter::DoTrack_Begin(const Point&)
{
    fIdleInterval = 2;
    fSplitterObject = fObj->fFormObject;
    fSplitterContext = fObj->fFormContext;
    if (VFormObject_runtime* object = GetRuntimeObject()) {
        if (const lienobj* record = object->GetActiveRecord())
            fRecordFlag = record->splitterMode;
    }
    const Rect& r = fObj->fRect;
    // A strip 8 wide and 200 high is tall and moves sideways. A square counts as wide, since the
    // height has to be greater.
    fTall = r.bottom - r.top > r.right - r.left;
    // Cursor styles 15 (a tall splitter moves across) and 16 (a wide one
    // moves up and down).
    const ovak::VCursorKind cursor = fTall ? ovak::VCursorKind::kResizeLeftRight : ovak::VCursorKind::kResizeUpDown;
    saisierec* entry = EntryOf(*fObj);
    // Without an entry the cursor is set with an empty window, so the user still sees the
    // direction of movement.
    ovak::mySetCursor(cursor, entry != nullptr ? entry->GetWindow() : ovak::VWindow());
}
