// The mouse, keys and shortcuts of the simple control kinds: a click is
// followed by the drawing layer's tracker from mouse down to mouse up, and
// the control then takes the tracker's value and runs its click event with
// its standard action; radio buttons clear the others of their group.
#include <chrono>
#include "forms/objects/VFormEventCodes.h"
#include <cmath>
#include <thread>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VKeyNames.h"
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/VFormObject_Control.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VIMEManager.h"
#include "values/context/VFormContext.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

using formevent::kEvent_AlternateClick;
using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;
using formevent::kEvent_LongClick;
// The track result is 0 for a release outside, this value for the arrow, and other values for an
// ordinary hit; DoMouseUp tells the three apart.
constexpr int16_t kTrack_PopupArrow = 2;
// DoKey compares with these codes, not with the platform's. A platform code has to go through
// ControlKeyCode first, since the two sets of numbers differ.
constexpr uint16_t kKey_Space = 32, kKey_Return = 13, kKey_Left = 37, kKey_Up = 38, kKey_Right = 39, kKey_Down = 40;

Point ToPoint(const VPoint& inLocal) { return VFormObject_runtime::ToTrackerPoint(inLocal); }

bool IsSingleSpace(const VString& inText) { return inText.GetLength() == 1 && inText[0] == ' '; }

// Only these kinds can form a group; IsInSameRadioGroup refuses the others.
bool IsRadioKind(uint8_t inKind) { return inKind == 3 || inKind == 9 || inKind == 20; }

// Holds one count of the object's tracker for a scope.
class StTracker {
public:
    // The object may have no tracker, and the pointer is then null. Callers test the guard before
    // using the arrow operator, unless CreateTracker has just succeeded.
    explicit StTracker(const VFormObject_runtime& inObject) : fTracker(inObject.RetainTracker()) {}
    ~StTracker()
    {
        if (fTracker != nullptr)
            fTracker->Release();
    }
    // A copy would release the same count a second time.
    StTracker(const StTracker&) = delete;
    StTracker& operator=(const StTracker&) = delete;
    VI_Tracker* operator->() const { return fTracker; }
    explicit operator bool() const { return fTracker != nullptr; }

private:
    VI_Tracker* fTracker;
};

}   // namespace

// Returns true when the click was taken for tracking, and keeps the same answer in fClickTracked.
// The field is cleared first so that an early return does not leave the answer of the last click
// behind.
bool VFormObject_Control::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    fClickTracked = false;
    if (saisierec* entry = GetZ()) {
        // Pending redraws are carried out before tracking starts, so the tracker draws over an
        // up-to-date form.
        entry->DrawUpdateRegion();
        entry->SetDoubleClick(inDoubleClick);
    }
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return false;
    switch (record->controlKind) {
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 16:
        case 18:
        case 19:
        case 20:
        case 22:
        case 27:
        case 28:
            break;
        case 12:
        case 13:
        case 14:
        case 32:
            // These kinds refuse the click when their attributes say they are not enterable. With
            // no attributes at all the click is tracked.
            if (record->entryAttributes != nullptr && *record->entryAttributes != nullptr &&
                ((*record->entryAttributes)->enterable & 1) == 0)
                return false;
            break;
        default:
            return false;
    }
    fClickTracked = _TrackControl(inLocal, inDoubleClick, inSecondaryButton);
    return fClickTracked;
}

// Starts tracking and returns true once a tracker exists, even if tracking stops at once. In the
// usual case the tracker stays with the object, and later mouse moves, idle calls and the mouse up
// carry on with it.
bool VFormObject_Control::_TrackControl(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    if (!CreateTracker())
        return false;
    StTracker tracker(*this);
    // A false answer means no further mouse events are needed. If the tracker has ended, the whole
    // press is over and is finished here as a mouse up, with its value and event. Otherwise the
    // click is dropped, and the capture and tracker must be given back, as no mouse up will do it.
    if (!tracker->Track_Begin(ToPoint(inLocal), inDoubleClick ? 2 : 1, inSecondaryButton)) {
        if (tracker->IsEnded()) {
            DoMouseUp(inLocal);
        } else {
            ReleaseCapture();
            ReleaseTracker();
        }
    }
    return true;
}

void VFormObject_Control::DoMouseMove(const VPoint& inLocal)
{
    StTracker tracker(*this);
    if (tracker)
        tracker->HandleMouseMove(ToPoint(inLocal));
}

// Called while the button is held without moving, which is how a long press is noticed. The
// capture and the tracker are released before the event runs, so its code meets a control that is
// no longer being tracked, and the later mouse up finds no tracker and runs no click.
void VFormObject_Control::DoMouseCaptureIdle(const VPoint& inLocal)
{
    StTracker tracker(*this);
    if (!tracker)
        return;
    tracker->HandleMouseCaptureIdle(ToPoint(inLocal));
    if (tracker->IsDone() && tracker->IsLongClick()) {
        // A long press: the long-click event instead of a click.
        ReleaseCapture();
        ReleaseTracker();
        DoLongClick();
    }
}

void VFormObject_Control::DoLongClick() { (void)CallCycle(kEvent_LongClick); }

void VFormObject_Control::DoAlternateClick() { (void)CallCycle(kEvent_AlternateClick); }

// Ends a click in a fixed order: finish the tracking, release the capture and tracker, store the
// new value, then run the event. Code run by the event therefore reads the value the click has
// just set.
void VFormObject_Control::DoMouseUp(const VPoint& inLocal)
{
    // This guard keeps the tracker alive to the end of the method. The reference to its result is
    // still read after ReleaseTracker has dropped the object's own count, and without the guard it
    // could point to freed memory.
    StTracker tracker(*this);
    if (!tracker) {
        ReleaseCapture();
        return;
    }
    VIObj& result = tracker->GetVIObj();
    // Copied now, before the closing calls below go back into the tracker.
    const int16_t clickKind = result.fClickKind;
    if (!tracker->IsDone()) {
        // The release point counts, even when no move reported it.
        tracker->HandleMouseMove(ToPoint(inLocal));
        // The last move may itself complete a long press, so this is tested again before the
        // normal end.
        if (tracker->IsLongClick()) {
            ReleaseCapture();
            ReleaseTracker();
            DoLongClick();
            return;
        }
        if (!tracker->IsDone())
            tracker->DoTrack_End(ToPoint(inLocal));
    }
    ReleaseCapture();
    ReleaseTracker();
    // A release outside the control cancels the click: the value stays as it was and no event
    // runs.
    const bool inside = result.fTrackResult != 0;
    if (!inside || clickKind == 0)
        return;
    const int32_t event = clickKind == 2 ? kEvent_DoubleClick : kEvent_Click;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    if (result.fTrackResult == kTrack_PopupArrow) {
        // The pop-up arrow of a bevel button: its alternate-click event.
        DoAlternateClick();
        return;
    }
    // For buttons, fData tells whether the tracker ended in the pressed state, while fValue, used
    // further down, is the new value of kinds that hold one.
    const bool pressed = result.fData != 0;
    switch (record->controlKind) {
        case 2:
        case 8:
        case 18:
        case 28:
            (void)SetLongValue(pressed ? 1 : 0);
            Invoke(event);
            break;
        case 3:
        case 9:
        case 20:
            // A secondary click on a radio button runs the event but leaves the choice alone. A
            // primary click sets this button, clears the rest of the group, then runs the event,
            // so the event's code finds one button chosen. A picture radio also needs a value
            // other than 0.
            if (tracker->IsSecondaryButton()) {
                Invoke(event);
            } else if (pressed && (record->controlKind != kControlKind_RadioPicture || result.fValue != 0)) {
                (void)SetLongValue(1);
                ClearRadios();
                Invoke(event);
            }
            break;
        case 4:
        case 19:
            (void)SetLongValue(result.fValue);
            Invoke(event);
            break;
        // No value is stored here for these kinds; only the event is run.
        case 12:
        case 13:
        case 14:
        case 32:
            Invoke(event);
            break;
        // Here the click event means a change of value, so the old value is read before it is
        // overwritten.
        case 22: {
            int32_t old = 0;
            (void)GetLongValue(old);
            (void)SetLongValue(result.fValue);
            // Choosing the current value again runs no click event. A double click still gets its
            // own event, but only if the object's script flags ask for it.
            if (old == result.fValue) {
                ovak::VBitField<64> flags;
                if (clickKind == 2 && GetScriptFlags(flags) && flags.IsSet(kEvent_DoubleClick))
                    Invoke(kEvent_DoubleClick);
                break;
            }
            // The standard action is given the chosen number: going from 2 to 3 runs
            // "gotoPage?value=3". Without this action, or with a value of 0 or less, a plain click
            // event is run.
            if (StdActionURL::GetActionName(record->action).EqualToString(VString("gotoPage"), false) &&
                result.fValue > 0) {
                VString action("gotoPage?value=");
                action.AppendLong(result.fValue);
                Invoke(kEvent_Click, &action);
            } else {
                Invoke(kEvent_Click);
            }
            break;
        }
        case 27: {
            VPictureButtonInfoBlock parameters;
            VString title;
            GetTitle(title);
            parameters.ReadParam(title);
            // When the title's parameters hold a delay and the tracker has already ended by
            // itself, the tracker's value is not stored again. The event runs either way.
            if (!(tracker->IsEnded() && parameters.fDelay != 0))
                (void)SetLongValue(result.fValue);
            Invoke(event);
            break;
        }
        default:
            break;
    }
    Inval(false, true);
}

// Does from the keyboard what a click would do, without tracking. Hidden or dimmed controls return
// false, so the key stays free for others. DoKey calls this too, for the space and Return keys.
bool VFormObject_Control::DoShortcut()
{
    if (IsHidden() || IsDimmed())
        return false;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return GetType() == kObjType_StyledArea;
    // Value first, then the redraw request, then the event, so the event's code sees 1 and the
    // screen follows.
    auto press = [this]() {
        (void)SetLongValue(1);
        Inval(false, true);
        Invoke(kEvent_Click);
    };
    int32_t value = 0;
    switch (record->controlKind) {
        case 2:
        case 8:
        case 28:
            // Drawn pressed for a moment, then as a bevel button.
            fPressedByShortcut = true;
            Inval(false, true);
            if (saisierec* entry = GetZ())
                entry->DrawUpdateRegion();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            fPressedByShortcut = false;
            press();
            break;
        case 18:
            press();
            break;
        case 3:
        case 20:
            (void)SetLongValue(1);
            Inval(false, true);
            ClearRadios();
            Invoke(kEvent_Click);
            break;
        case 4:
            (void)GetLongValue(value);
            // With three states the value goes 0, 1, 2 and back to 0. With two, 0 becomes 1 and
            // anything else becomes 0, so a leftover 2 is cleared.
            if (record->threeStates != 0)
                value = value == 0 ? 1 : value == 1 ? 2 : 0;
            else
                value = value == 0 ? 1 : 0;
            (void)SetLongValue(value);
            Inval(false, true);
            Invoke(kEvent_Click);
            break;
        case 7:
            (void)SetLongValue(1);
            Invoke(kEvent_Click);
            break;
        // Unlike kinds 3 and 20, this one switches off again when it is already on. The others in
        // its group are cleared in both cases.
        case 9:
            (void)GetLongValue(value);
            (void)SetLongValue(value == 0 ? 1 : 0);
            Inval(false, true);
            ClearRadios();
            Invoke(kEvent_Click);
            break;
        case 19:
            (void)GetLongValue(value);
            (void)SetLongValue(value == 0 ? 1 : 0);
            Inval(false, true);
            Invoke(kEvent_Click);
            break;
        // The entry is marked as being in a keyboard shortcut for as long as the tracker works out
        // the new value, and the mark is taken off before the event runs. If no tracker can be
        // made the value stays as it was, but the click event still runs.
        case 27: {
            saisierec* entry = GetZ();
            if (entry != nullptr)
                entry->SetInKeyboardShortcut(true);
            if (CreateTracker()) {
                StTracker tracker(*this);
                tracker->ShortCut();
                (void)SetLongValue(tracker->GetVIObj().fValue);
            }
            ReleaseTracker();
            ReleaseCapture();
            if (entry != nullptr)
                entry->SetInKeyboardShortcut(false);
            Inval(false, true);
            Invoke(kEvent_Click);
            break;
        }
        default:
            break;
    }
    return true;
}

// Acts only at the stage after shortcuts, so a shortcut on the form wins over the control that has
// the focus.
VFormObject_runtime::EFormKeyAnswer VFormObject_Control::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    if (inStage != EFormKeyStage::kAfterShortcuts)
        return EFormKeyAnswer::kPass;
    const VString& text = inKey.GetText();
    const uint16_t code = inKey.GetKeyCode();
    // A control with a list window (a drop-down list, a combo box) takes
    // the keys its list uses first.
    if (DoListWindowKey(code, text))
        return EFormKeyAnswer::kUsed;
    // The list window above is given the platform's key code, while DoKey needs the translated
    // one.
    if (TakesControlKeys() && DoKey(ControlKeyCode(code), text))
        return EFormKeyAnswer::kUsed;
    return EFormKeyAnswer::kPass;
}

// Handles keys for the focused control; false lets the key go on to others. A space counts by its
// code or, when the code is 0, by its text. Return presses only kinds 2 and 28.
bool VFormObject_Control::DoKey(uint16_t inKeyCode, const VString& inText)
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return false;
    const uint8_t kind = record->controlKind;
    switch (kind) {
        case 2:
        case 4:
        case 18:
        case 19:
        case 28:
            if (inKeyCode == kKey_Space || ((kind == 2 || kind == 28) && inKeyCode == kKey_Return) ||
                (inKeyCode == 0 && IsSingleSpace(inText)))
                return DoShortcut();
            return false;
        case 3:
        case 20: {
            if (inKeyCode == 0 && IsSingleSpace(inText))
                return DoShortcut();
            // Left and up go back, right and down go forward. Only the focus moves; the values of
            // the radio buttons are not touched here.
            const bool previous = inKeyCode == kKey_Left || inKeyCode == kKey_Up;
            const bool next = inKeyCode == kKey_Right || inKeyCode == kKey_Down;
            if (!previous && !next)
                return false;
            // The radio buttons of the group on the current page, in the
            // form's order, wrapping round.
            std::vector<VFormObject_Control*> group;
            size_t self = 0;
            VFormObjectIterator objects(GetFormContext());
            while (VFormObject* object = objects.Next()) {
                auto* control = dynamic_cast<VFormObject_Control*>(object);
                if (control == nullptr || !control->IsInCurrentPage())
                    continue;
                // This control is tested by identity before the group test, because a radio button
                // with an empty group name does not match even itself. Its place in the list must
                // be recorded for the step below.
                if (control == this) {
                    self = group.size();
                    group.push_back(control);
                } else if (IsInSameRadioGroup(*control)) {
                    group.push_back(control);
                }
            }
            // With no other button to go to, the arrow key is left for others.
            if (group.size() < 2)
                return false;
            // The size is added before 1 is taken away because the index is unsigned. In a group
            // of 3, going back from 0 gives (0 + 3 - 1) % 3 = 2, the last button; going forward
            // from 2 gives 0.
            const size_t target = next ? (self + 1) % group.size() : (self + group.size() - 1) % group.size();
            (void)group[target]->TakeFocus();
            return true;
        }
        default:
            return false;
    }
}

// Two buttons share a group only if they are of the same radio kind, so a kind 3 and a kind 20 do
// not clear each other even under the same group name.
bool VFormObject_Control::IsInSameRadioGroup(const VFormObject_Control& inOther) const
{
    const lienobj* mine = GetActiveRecord();
    const lienobj* theirs = inOther.GetActiveRecord();
    if (mine == nullptr || theirs == nullptr || mine->controlKind != theirs->controlKind ||
        !IsRadioKind(mine->controlKind))
        return false;
    const auto* database = dynamic_cast<const V8ZDatabase_application*>(GetDatabase());
    // With the database's group option off, the group is the first letter of the variable name, in
    // the same scope. Both names are put in upper case first, so "rSmall" and "RLarge" belong
    // together. Empty names belong to no group, which also protects the reading of the first
    // character.
    if (database != nullptr && !database->UseGroupsForRadioButtons()) {
        VString a, b;
        uint8_t scopeA = 1, scopeB = 1;
        RemoveLozengeFromVariableName(mine->dataSource, a, scopeA);
        RemoveLozengeFromVariableName(theirs->dataSource, b, scopeB);
        a.ToUpperCase();
        b.ToUpperCase();
        return !a.IsEmpty() && !b.IsEmpty() && scopeA == scopeB && a[0] == b[0];
    }
    // With the option on, or no such database at hand, the record's group name decides, and an
    // empty one matches nothing.
    return !mine->radioGroup.IsEmpty() && !theirs->radioGroup.IsEmpty() &&
           mine->radioGroup.EqualToString(theirs->radioGroup, false);
}

// Goes through the whole form, so buttons on other pages are cleared too, unlike the arrow keys in
// DoKey, which stay on the current page.
void VFormObject_Control::ClearRadios()
{
    VFormObjectIterator objects(GetFormContext());
    while (VFormObject* object = objects.Next()) {
        auto* control = dynamic_cast<VFormObject_Control*>(object);
        if (control == nullptr || control == this || !IsInSameRadioGroup(*control))
            continue;
        int32_t value = 0;
        // A button already at 0 needs no write and no redraw. If its value can't be read, 0 is
        // written all the same.
        if (control->GetLongValue(value) && value == 0)
            continue;
        (void)control->SetLongValue(0);
        control->Inval(false, true);
    }
}

// Returns the first match in the order given, so when two controls have the same shortcut the
// earlier one gets it. Null means no active control answers to the key.
VFormObject_Control* FindShortcutControl(const std::vector<VFormObject_runtime*>& inObjects, const VString& inText,
                                         uint16_t inKeyCode, uint32_t inModifiers)
{
    constexpr uint32_t kShortcutModifiers = kModifier_Command | kModifier_Shift | kModifier_Option | kModifier_Control;
    // Other modifier bits are dropped, and the four that count must match exactly: a shortcut with
    // Command alone does not answer to Command and Shift.
    const uint32_t modifiers = inModifiers & kShortcutModifiers;
    for (VFormObject_runtime* object : inObjects) {
        auto* control = dynamic_cast<VFormObject_Control*>(object);
        const lienobj* record = control != nullptr ? control->GetActiveRecord() : nullptr;
        if (record == nullptr || !control->IsActive() || (record->shortcutModifiers & kShortcutModifiers) != modifiers)
            continue;
        // A shortcut has a text or a key, not both: the key code is looked at only when the text
        // is empty.
        const bool byText = !record->shortcutText.IsEmpty() && record->shortcutText.EqualToString(inText, false);
        // The shortcut's code is the language's; the key's, the display's.
        const bool byCode = record->shortcutText.IsEmpty() && record->shortcutKey != 0 &&
                            uint32_t(record->shortcutKey) == EventKeyCodeToKeyCode(inKeyCode);
        if (byText || byCode)
            return control;
    }
    return nullptr;
}

// Turns the key codes of the Mac keyboard into those DoKey compares. Return and the keypad's Enter
// give the same code. Any other key gives 0, which tells DoKey to go by the typed text.
uint16_t ControlKeyCode(uint16_t inPlatformKeyCode)
{
    switch (inPlatformKeyCode) {
        case 49:
            return kKey_Space;
        case 36:
        case 76:
            return kKey_Return;
        case 123:
            return kKey_Left;
        case 126:
            return kKey_Up;
        case 124:
            return kKey_Right;
        case 125:
            return kKey_Down;
        default:
            return 0;
    }
}

bool VFormObject_Control::DoAdjustCursor(const VPoint& inLocal)
{
    (void)inLocal;
    // Splitters and the buttons that act as one; in a query by example
    // they show the object's own cursor.
    bool vertical = false;
    saisierec* entry = GetZ();
    // IsSplitter also fills in the direction used below, so it must run before the cursor is
    // chosen. False leaves the cursor to the caller.
    if (IsDimmed() || !IsSplitter(&vertical) || (entry != nullptr && entry->IsQueryByExample()))
        return false;
    // Cursor 13 across a tall splitter, 14 up and down a wide one.
    mySetCursor(vertical ? VCursorKind::kResizeLeftRight : VCursorKind::kResizeUpDown,
                entry != nullptr ? entry->GetWindow() : VWindow());
    return true;
}

// ---------------------------------------------------------------------------
// Focus

namespace {

// DoTakeFocus and DoLoseFocus both use this test. The input method is switched off by one and back
// on by the other, so both have to work from the same list of kinds.
bool TakesNoText(const lienobj* inRecord)
{
    if (inRecord == nullptr)
        return false;
    switch (inRecord->controlKind) {
        case 2:
        case 3:
        case 4:
        case 21:
        case 26:
        case 28:
            return true;
        default:
            return false;
    }
}

}   // namespace

namespace {

// The value kinds a control shows as typed text while it has the focus:
// alphanumeric and numeric values, dates, Booleans and times.
bool TakesTypedValue(uint8_t inKind)
{
    // An undefined value counts as well, so a control whose value has no type yet is given a mask.
    return IsAlphaKind(inKind) || IsNumericalKind(inKind) || inKind == CV_Date || inKind == CV_Undefined ||
           inKind == CV_Bool || inKind == CV_Time;
}

}   // namespace

// The base class takes the focus first, and its answer is returned whatever is set up afterwards.
// Kinds without text switch the input method off, so that a space or arrow reaches DoKey as a
// plain key. Other kinds may get an entry mask for their value.
bool VFormObject_Control::DoTakeFocus()
{
    const bool taken = VFormObject_runtime::DoTakeFocus();
    if (TakesNoText(GetActiveRecord())) {
        if (VIMEManager* ime = GetIMEManager()) {
            // The earlier state is kept so that DoLoseFocus does not switch on an input method
            // that was already off.
            fIMEWasEnabled = ime->IsIMEEnabled();
            ime->DisableIME();
        }
        Inval(false, true);
    } else if (!KeepsOwnEntryFilter()) {
        const uint8_t kind = GetValueKind();
        if (TakesTypedValue(kind)) {
            // Taking the focus twice without losing it would otherwise leak the first mask.
            if (fFocusMask != nullptr)
                fFocusMask->Release();
            VString placeholder;
            VFormContext* context = GetFormContext();
            // The mask is held as one count in fFocusMask until DoLoseFocus releases it. With no
            // form context it is created without a language context.
            fFocusMask = VEntryFilterMask::Create(
                VString(), context != nullptr ? context->GetLanguageContext() : nullptr, placeholder, kind);
            // A picture gets no mask, but is redrawn like the others, since the look of a control
            // changes with the focus.
            Inval(false, true);
        } else if (kind == CV_Picture) {
            Inval(false, true);
        }
    }
    return taken;
}

// Both arguments are ignored: a focused control is redrawn whether it becomes active or inactive.
void VFormObject_Control::DoActivate(bool inActive, bool inFlag)
{
    (void)inActive;
    (void)inFlag;
    if (IsFocused())
        Inval(false, true);
}

// Undoes DoTakeFocus. The input method is restored before the base class is called, and the base
// class's answer is returned at the end.
bool VFormObject_Control::DoLoseFocus(bool inValidate)
{
    if (TakesNoText(GetActiveRecord())) {
        if (VIMEManager* ime = GetIMEManager(); ime != nullptr && fIMEWasEnabled)
            ime->EnableIME();
    }
    const bool lost = VFormObject_runtime::DoLoseFocus(inValidate);
    // Released whatever the kind now is, because the mask depends on the kind the value had when
    // the focus was taken. Setting the field to null keeps the next DoTakeFocus from releasing it
    // again.
    if (fFocusMask != nullptr) {
        fFocusMask->Release();
        fFocusMask = nullptr;
    }
    if (TakesNoText(GetActiveRecord()))
        Inval(false, true);
    return lost;
}
