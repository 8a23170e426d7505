// Three-dimensional buttons, progress indicators, rulers, dials, steppers,
// scroll bars and tab controls as form objects (see VFormObject.h): their
// drawing through the description by kind, the parameter strings of
// three-dimensional buttons, the keys, wheel and animation of indicators.
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"
#include <cmath>
#include <cstring>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/records/VDisplayFormat.h"
#include "values/DateTime8Z.h"
#include "values/datasources/VDataSources.h"
#include "values/context/VFormContext.h"
#include "forms/records/VControlKinds.h"
#include "platform/gui/VEvent.h"
#include "forms/objects/VFormObjectKindList.h"

using namespace ovak;

namespace {

using formevent::kEvent_AlternateClick;
using formevent::kEvent_DataChange;
using formevent::kEvent_LongClick;
// Left and down lower the value in DoKey, up and right raise it.
constexpr uint16_t kArrowLeft = 37, kArrowUp = 38, kArrowRight = 39, kArrowDown = 40;
// A button whose block carries this style is never hit; see DoHitTest.
constexpr int16_t kStyle_FocusOnly = 2020;
// The indeterminate bit of a progress indicator's options.
constexpr int16_t kOption_Indeterminate = 0x80;
// Milliseconds between two animation steps, used until the look handler gives another interval and
// again whenever it gives zero or less.
constexpr uint32_t kFirstAnimationInterval = 100;

std::vector<VString> Items(const VString& inText)
{
    std::vector<VString> items;
    if (!inText.IsEmpty())
        inText.GetSubStrings(';', items, true);
    return items;
}

// Puts separators only between items and keeps empty ones, so each parameter stays at its
// position: the items a, empty, c give "a;;c".
VString Joined(const std::vector<VString>& inItems)
{
    VString text;
    for (size_t i = 0; i < inItems.size(); ++i) {
        if (i > 0)
            text.AppendUniChar(';');
        text.AppendString(inItems[i]);
    }
    return text;
}

// Without a data source the kind is CV_Undefined, which StoreValue treats as a real number and
// StepValue keeps in the range. The length is demanded by the call and dropped.
uint8_t SourceKind(VFormObject_runtime& inObject)
{
    VDataSource* source = inObject.GetDataSource();
    int16_t length = 0;
    return source != nullptr ? source->GetValueKind(length) : uint8_t(CV_Undefined);
}

}   // namespace

// Builds a new description for each paint, so the drawing follows the object's present state. A
// negative draw state leaves the one the description found; zero or more replaces it for this
// paint alone. Without a context or an active record nothing is drawn.
void VFormObject_Control::PaintDescription(VGraphicContext* inContext, int32_t inDrawState)
{
    if (inContext == nullptr || GetActiveRecord() == nullptr)
        return;
    VIObj description(*this);
    if (inDrawState >= 0)
        description.fDrawState = VI_DrawState(inDrawState);
    description.VIDraw(inContext, 0, GetLookHandler());
    DrawAppearance(inContext);
}

// ---------------------------------------------------------------------------
// Three-dimensional buttons

int32_t VFormObject_BevelButton::GetUserType() const
{
    switch (GetControlKind()) {
        case 18:
            return 16;
        case 19:
            return 26;
        case 20:
            return 23;
        default:
            return 0;
    }
}

// Merges by position: an empty item in the changes means "keep the current one". Both lists are
// first padded to the longer length, so the loop can index either. Current A, B, C with changes
// empty, X gives "A;X;C"; changes longer than the current list extend it. It follows that a merge
// cannot empty an item.
void VFormObject_BevelButton::MergeFormatString(const VString& inCurrent, const VString& inChanges, VString& outResult)
{
    std::vector<VString> current = Items(inCurrent), changes = Items(inChanges);
    const size_t count = std::max(current.size(), changes.size());
    current.resize(count);
    changes.resize(count);
    for (size_t i = 0; i < count; ++i)
        if (!changes[i].IsEmpty())
            current[i] = changes[i];
    outResult = Joined(current);
}

// Converts the text to its binary form, writes that over the record's format and brings the kept
// info block, if there is one, up to date. The order matters: the description is built from this
// object after the record has changed, so the block does not take over the old format.
void VFormObject_BevelButton::StoreFormat(const VString& inText)
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    BinaryUnion format;
    VStringToDisplayFormat(inText, format);
    // The copy below takes its length from the record, so both sides must have the same size or it
    // would read past the source.
    static_assert(sizeof format.bytes == sizeof record->format);
    std::memcpy(record->format, format.bytes, sizeof record->format);
    if (VI_BevelInfoBlock* block = GetInfoBlock()) {
        VIObj description(*this);
        block->FromVIObject(description, true);
    }
    RequestInval();
}

// Changes only the parameters given in the text; StoreFormat by contrast replaces the whole
// format.
void VFormObject_BevelButton::SetFormat(const VString& inChanges)
{
    VString current, merged;
    GetFormat(current);
    MergeFormatString(current, inChanges, merged);
    StoreFormat(merged);
}

// The title is the first item of the parameter string; an empty string gives an empty title.
void VFormObject_BevelButton::GetTitle(VString& outTitle) const
{
    VString format;
    GetFormat(format);
    const std::vector<VString> items = Items(format);
    outTitle = items.empty() ? VString() : items[0];
}

void VFormObject_BevelButton::SetTitle(const VString& inTitle)
{
    VString format;
    GetFormat(format);
    std::vector<VString> items = Items(format);
    if (items.size() > 1) {
        // Replaced directly and not through the merge, so that an empty title also takes effect
        // here while the other items stay as they are.
        items[0] = inTitle;
        StoreFormat(Joined(items));
    } else {
        SetFormat(inTitle);
    }
}

bool VFormObject_BevelButton::DoHitTest(const VPoint& inPoint, int32_t inRow) const
{
    // The description wants an object it may change, hence the cast in this const method.
    VIObj description(*const_cast<VFormObject_BevelButton*>(this));
    VI_InfoBlockRef<VI_BevelInfoBlock> block(description);
    if (block->fStyle == kStyle_FocusOnly)
        return false;
    return VFormObject_Control::DoHitTest(inPoint, inRow);
}

// Shows the button in draw state 1 while the event's method runs. The override must go back to -1
// afterwards, or each later paint would keep the pressed look.
void VFormObject_BevelButton::DoLongClick()
{
    fDrawStateOverride = 1;
    Inval(false, true);
    (void)CallCycle(kEvent_LongClick);
    fDrawStateOverride = -1;
    Inval(false, true);
}

void VFormObject_BevelButton::DoAlternateClick()
{
    // State 4 is held until the event has returned, in the same way as state 1 for a long click.
    fDrawStateOverride = 4;
    Inval(false, true);
    // The pressed arrow reaches the screen, with whatever else the form
    // waits to redraw, before a method of the event shows its menu.
    if (saisierec* entry = GetZ())
        entry->DrawUpdateRegion();
    (void)CallCycle(kEvent_AlternateClick);
    fDrawStateOverride = -1;
    Inval(false, true);
}

// Works out the size that the title and icon need, plus the margins around them. The present view
// size, rounded up, is the answer when the parameters cannot be read, the style is 1 or there is
// no context to measure with.
void VFormObject_BevelButton::GetBestSize(VGraphicContext* inContext, int32_t& outWidth, int32_t& outHeight,
                                          int32_t inHint) const
{
    const VRect view = GetViewRect(-1);
    outWidth = int32_t(std::ceil(view.width));
    outHeight = int32_t(std::ceil(view.height));
    VIObj description(*const_cast<VFormObject_BevelButton*>(this));
    VI_BevelInfoBlock block(description);
    if (!block.fParametersRead || block.fStyle == 1 || inContext == nullptr)
        return;
    // A copy of the description lays itself out in a very large rectangle
    // with the object's font.
    description.SetVRect(VRect{0, 0, 32000, 32000});
    // The block was made with the object's own bounds; it must take the large rectangle before
    // InitVRect, or the present size would limit the layout.
    block.fBounds = description.fVRect;
    description.InitGC(inContext, 1, false);
    description.ApplyFontSettings(false);
    block.InitVRect(description);
    description.DeinitGC(true);
    VRect content;
    if (block.fTitleVisible && !block.fTitleRect.IsEmpty())
        content = block.fTitleRect;
    if (block.fIconVisible && !block.fIconRect.IsEmpty())
        content = FormUnionRect(content, block.fIconRect);
    // The margin is what the layout keeps outside the content rectangle. With bounds 32000 wide
    // and a content rectangle of 31980 it is 20; a title and icon 75.4 wide together then give
    // 95.4, rounded up to 96.
    const double marginX = block.fBounds.width - block.fContentRect.width;
    const double marginY = block.fBounds.height - block.fContentRect.height;
    outWidth = int32_t(std::ceil(marginX + content.width));
    outHeight = int32_t(std::ceil(marginY + content.height));
    // A positive hint only caps the width: 80 turns 96 into 80, while 120 leaves it. The height is
    // not laid out again for the narrower width.
    if (inHint > 0 && inHint < outWidth)
        outWidth = inHint;
}

void VFormObject_BevelButton::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    PaintDescription(inContext, fDrawStateOverride);
}

// A new data source is accepted only if it is a variable of kind real, word or long; for others no
// copy is made and the result is null. Without a new source the check is skipped. The copy takes
// over the draw state, so it looks pressed if this object does.
VFormObject_runtime* VFormObject_BevelButton::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    if (ioParams.fDataSource) {
        int16_t length = 0;
        const uint8_t kind = ioParams.fDataSource->GetValueKind(length);
        if (dynamic_cast<VDataSource_variable*>(ioParams.fDataSource.Get()) == nullptr ||
            (kind != CV_Real && kind != CV_Word && kind != CV_Long))
            return nullptr;
    }
    VFormObject_runtime* copy = VFormObject_Control::DoDuplicate(ioParams, inRecord);
    if (auto* bevel = dynamic_cast<VFormObject_BevelButton*>(copy))
        bevel->fDrawStateOverride = fDrawStateOverride;
    return copy;
}

// ---------------------------------------------------------------------------
// Progress indicators, rulers, dials and steppers

VFormObject_ThermoRuler::VFormObject_ThermoRuler(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                 VDataSource* inSource, const VJSONObject* inDefinition)
    : VFormObject_WithInfoBlock(inContext, inRecord, inPage, inSource, inDefinition)
{
    ReadParameters();
}

VFormObject_ThermoRuler::~VFormObject_ThermoRuler()
{
    // The base refers to the block that fBlock owns, so the reference is dropped before the block
    // is destroyed. A different block set there is left alone.
    if (GetInfoBlock() == fBlock.get())
        SetInfoBlock(nullptr);
}

// Rebuilds the owned block from the object's description and makes it the current one. Without an
// active record fBlock keeps what it had, null at first, which is why the other methods test it.
void VFormObject_ThermoRuler::ReadParameters()
{
    if (GetActiveRecord() == nullptr)
        return;
    // Carried over to the new block, so that rereading the parameters does not make a running
    // animation jump back to its start.
    const int32_t phase = fBlock ? fBlock->fAnimationPhase : 0;
    // The block is read without the kept one, so that it parses afresh.
    if (GetInfoBlock() == fBlock.get())
        SetInfoBlock(nullptr);
    VIObj description(*this);
    fBlock = std::make_unique<VI_ThermoRulerInfoBlock>(description);
    fBlock->fAnimationPhase = phase;
    SetInfoBlock(fBlock.get());
    _ActivateIdle();
}

int32_t VFormObject_ThermoRuler::GetUserType() const
{
    switch (GetControlKind()) {
        case 12:
            return 27;
        case 13:
            return 29;
        case 14:
            return 28;
        default:
            return 0;
    }
}

double VFormObject_ThermoRuler::GetMin() const { return fBlock ? fBlock->fMinimum : 0; }

double VFormObject_ThermoRuler::GetMax() const { return fBlock ? fBlock->fMaximum : 0; }

// Changes the kept block, not the record; a later ReadParameters builds the block anew.
void VFormObject_ThermoRuler::SetMin(double inMinimum)
{
    if (fBlock && fBlock->fMinimum != inMinimum) {
        fBlock->fMinimum = inMinimum;
        RequestInval();
    }
}

void VFormObject_ThermoRuler::SetMax(double inMaximum)
{
    if (fBlock && fBlock->fMaximum != inMaximum) {
        fBlock->fMaximum = inMaximum;
        RequestInval();
    }
}

// The option bit counts only for the progress kind; rulers and dials are never indeterminate,
// whatever their options hold.
bool VFormObject_ThermoRuler::IsIndeterminate() const
{
    return fBlock && GetControlKind() == kControlKind_Progress && (fBlock->fOptions & kOption_Indeterminate) != 0;
}

// Reads back what SetIndicatorType stores: 1 is the bit cleared, 2 the bit set with stepper option
// 0, 3 the bit set with another stepper option. The result is 0 for other kinds or without a
// block.
int32_t VFormObject_ThermoRuler::GetIndicatorType() const
{
    if (!fBlock || GetControlKind() != kControlKind_Progress)
        return 0;
    if (!IsIndeterminate())
        return 1;
    return fBlock->fStepperOption == 0 ? 2 : 3;
}

// A type outside 1 to 3, or an object that is not a progress indicator, changes nothing but still
// asks for a redraw.
void VFormObject_ThermoRuler::SetIndicatorType(int32_t inType)
{
    if (fBlock && GetControlKind() == kControlKind_Progress && inType >= 1 && inType <= 3) {
        if (inType == 1)
            fBlock->fOptions = int16_t(fBlock->fOptions & ~kOption_Indeterminate);
        else
            fBlock->fOptions = int16_t(fBlock->fOptions | kOption_Indeterminate);
        fBlock->fBarberPole = inType != 1;
        fBlock->fStepperOption = inType == 3 ? 1 : 0;
        _ActivateIdle();
    }
    RequestInval();
}

// Unlike SetIndicatorType this also writes the value, 1 or 0, since an indeterminate indicator
// moves only while its value is 1. The value must be stored before _ActivateIdle, which reads it.
void VFormObject_ThermoRuler::SetIndeterminate(bool inIndeterminate)
{
    if (!fBlock || GetControlKind() != kControlKind_Progress)
        return;
    if (inIndeterminate)
        fBlock->fOptions = int16_t(fBlock->fOptions | kOption_Indeterminate);
    else
        fBlock->fOptions = int16_t(fBlock->fOptions & ~kOption_Indeterminate);
    fBlock->fBarberPole = inIndeterminate;
    (void)SetLongValue(inIndeterminate ? 1 : 0);
    _ActivateIdle();
    RequestInval();
}

// Derives the animation from the present state, so it can be called after any change. The time is
// reset only on the way from still to moving; calls during a running animation, such as those from
// DoSynchronize, do not disturb its rhythm.
void VFormObject_ThermoRuler::_ActivateIdle()
{
    int32_t value = 0;
    const bool animates = IsIndeterminate() && GetLongValue(value) && value == 1;
    if (animates && !fAnimating)
        fNextAnimationTime = 0;   // at the next idle moment
    fAnimating = animates;
}

void VFormObject_ThermoRuler::DoIdle(uint32_t inNowMilliseconds)
{
    if (!fAnimating || !fBlock)
        return;
    // The signed difference keeps the test right when the millisecond counter wraps. With now 5
    // and next 4294967290 it is 11, so the step is due; with now 4294967290 and next 50 it is -56,
    // so it waits.
    if (fNextAnimationTime != 0 && int32_t(inNowMilliseconds - fNextAnimationTime) < 0)
        return;
    int interval = int(kFirstAnimationInterval);
    // The handler advances the phase and may change the interval. Without one the phase grows by 1
    // with a stepper option and by 5 without, at the default interval.
    if (GCVI_Handler* handler = GetLookHandler())
        (void)handler->IncrementIndeterminateProgressPhase(*fBlock, interval);
    else
        fBlock->fAnimationPhase += fBlock->fStepperOption != 0 ? 1 : 5;
    if (interval <= 0)
        interval = int(kFirstAnimationInterval);
    fNextAnimationTime = inNowMilliseconds + uint32_t(interval);
    // Zero is reserved for "at the next idle moment", so a sum that wraps to exactly 0, such as
    // 4294967196 + 100, becomes 1.
    if (fNextAnimationTime == 0)
        fNextAnimationTime = 1;
    Inval(false, true);
}

int32_t VFormObject_ThermoRuler::GetAnimationPhase() const { return fBlock ? fBlock->fAnimationPhase : 0; }

// A record without entry attributes counts as enterable; with them, the lowest bit decides. An
// object without a record is not enterable.
bool VFormObject_ThermoRuler::GetEnterable() const
{
    if (IsIndeterminate())
        return false;
    const lienobj* record = GetActiveRecord();
    return record != nullptr && (record->entryAttributes == nullptr || *record->entryAttributes == nullptr ||
                                 ((*record->entryAttributes)->enterable & 1) != 0);
}

// Stores the number in the form the source holds: a date from its count of days, a whole number
// for long and time, a real otherwise.
bool VFormObject_ThermoRuler::StoreValue(double inValue)
{
    switch (SourceKind(*this)) {
        case CV_Date: {
            VDSCell cell{};
            cell.fKind = CV_Date;
            datum date{};
            ConvertDaysToDate(inValue, &date);
            cv_Set<datum>(cell, kCVOffPayload, date);
            return SetValue(cell, true);
        }
        case CV_Long:
        case CV_Time:
            // Rounds halves away from zero, 2.5 to 3, and limits the result before the cast,
            // because converting a double beyond the 32-bit range is undefined in C++.
            return SetLongValue(int32_t(std::clamp(std::round(inValue), -2147483648.0, 2147483647.0)));
        default:
            return SetRealValue(inValue);
    }
}

// Moves the value by one step and tells whether it was stored. In a range of 0 to 100 with step
// 10, 95 goes up to 100; from 100 the limited result equals the value, so it returns false and the
// callers raise no event.
bool VFormObject_ThermoRuler::StepValue(bool inUp)
{
    if (!fBlock)
        return false;
    double value = 0;
    if (!GetRealValue(value))
        return false;
    double next = value + (inUp ? fBlock->fStep : -fBlock->fStep);
    // Dates are counted in days and move freely; numbers stay in the range.
    if (SourceKind(*this) != CV_Date)
        next = std::clamp(next, std::min(fBlock->fMinimum, fBlock->fMaximum),
                          std::max(fBlock->fMinimum, fBlock->fMaximum));
    if (next == value)
        return false;
    return StoreValue(next);
}

bool VFormObject_ThermoRuler::DoKey(uint16_t inKeyCode, const VString& inText)
{
    if (GetControlKind() != kControlKind_Ruler)
        return VFormObject_Control::DoKey(inKeyCode, inText);
    const bool down = inKeyCode == kArrowLeft || inKeyCode == kArrowDown;
    const bool up = inKeyCode == kArrowUp || inKeyCode == kArrowRight;
    if (!down && !up)
        return VFormObject_Control::DoKey(inKeyCode, inText);
    // At the end of the range the arrow still counts as handled, though nothing is redrawn and no
    // event is raised.
    if (!StepValue(up))
        return true;
    // The ruler shows itself pressed while the key acts.
    const bool stepper = fBlock && fBlock->fStepperOption != 0;
    // A stepper presses one of its two halves, 8 for down and 5 for up; other rulers have the
    // single state 1.
    fPressState = stepper ? (down ? 8 : 5) : 1;
    Inval(false, true);
    if (saisierec* entry = GetZ())
        entry->DrawUpdateRegion();
    // Reset only after the region was drawn, otherwise the pressed look would never reach the
    // screen. The event comes last, when value and look are settled.
    fPressState = -1;
    Inval(false, true);
    if (saisierec* entry = GetZ())
        entry->Reaffecte();
    Invoke(kEvent_DataChange);
    return true;
}

// Takes one step per call whatever the distance, as only the sign of the movement is used;
// horizontal movement counts only when there is no vertical one. False means that nothing moved.
bool VFormObject_ThermoRuler::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    if (!GetEnterable())
        return false;
    const double delta = inDeltaY != 0 ? inDeltaY : inDeltaX;
    if (delta == 0 || !StepValue(delta > 0))
        return false;
    Inval(false, true);
    Invoke(kEvent_DataChange);
    return true;
}

void VFormObject_ThermoRuler::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    if (fBlock) {
        // The kept block draws the value shown now.
        double value = 0;
        // If the value cannot be read as a real, the block keeps the one it drew last.
        if (GetRealValue(value))
            fBlock->fValue = value;
    }
    PaintDescription(inContext, fPressState);
}

bool VFormObject_ThermoRuler::DoSynchronize(bool inPending)
{
    const bool drawn = VFormObject_Control::DoSynchronize(inPending);
    // The value may have changed, and with it whether the indicator moves.
    _ActivateIdle();
    return drawn;
}

void VFormObject_ThermoRuler::DoPageOpened(int32_t inPage)
{
    VFormObject_Control::DoPageOpened(inPage);
    _ActivateIdle();
}

void VFormObject_ThermoRuler::DoPageClosed(int32_t inPage)
{
    VFormObject_Control::DoPageClosed(inPage);
    // Stopped whatever the value is; DoPageOpened works it out again.
    fAnimating = false;
}

// Refuses with null a new source that is an array or whose kind is not in the list. The copy then
// reads its own parameters, because the block belongs to one object and cannot be shared.
VFormObject_runtime* VFormObject_ThermoRuler::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    if (ioParams.fDataSource) {
        int16_t length = 0;
        const uint8_t kind = ioParams.fDataSource->GetValueKind(length);
        if (IsArrayKind(kind) ||
            (kind != CV_Real && kind != CV_Date && kind != CV_Word && kind != CV_Long && kind != CV_Time && kind != 27))
            return nullptr;
    }
    VFormObject_runtime* copy = VFormObject_Control::DoDuplicate(ioParams, inRecord);
    if (auto* ruler = dynamic_cast<VFormObject_ThermoRuler*>(copy)) {
        ruler->fPressState = fPressState;
        ruler->fNextAnimationTime = fNextAnimationTime;
        ruler->ReadParameters();
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Scroll bars

void VFormObject_ScrollBar::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    PaintDescription(inContext);
}

bool VFormObject_ThermoRuler::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    return DoScrollWheel(inWheel.GetDeltaX(), inWheel.GetDeltaY());
}

// Progress indicators and spinners share the progress kind, rulers and
// steppers the ruler kind; dials are in older forms only. All of them are
// the thermometer and ruler object.
void ovak::formkind_Progress()
{
    VFormObjectKinds::Register("Progress", "progress", &BuildFormRecord<&VJSONForm::CreateObjProgress>,
                               {kControlKind_Progress}, &MakeFormObject<VFormObject_ThermoRuler>);
}

void ovak::formkind_Ruler()
{
    VFormObjectKinds::Register("Ruler", "ruler", &BuildFormRecord<&VJSONForm::CreateObjRuler>, {kControlKind_Ruler},
                               &MakeFormObject<VFormObject_ThermoRuler>);
}

void ovak::formkind_Stepper()
{
    // Gives only a name and a record builder. The object is made through the control kind of the
    // record, whose factory formkind_Ruler registers.
    VFormObjectKinds::Register("Stepper", "stepper", &BuildFormRecord<&VJSONForm::CreateObjStepper>);
}
void ovak::formkind_Spinner()
{
    VFormObjectKinds::Register("Spinner", "spinner", &BuildFormRecord<&VJSONForm::CreateObjSpinner>);
}

void ovak::formkind_Dial()
{
    // Has no JSON name or record builder, so this entry serves only to make objects from records
    // of the dial kind.
    VFormObjectKinds::Register("Dial", nullptr, nullptr, {kControlKind_Dial}, &MakeFormObject<VFormObject_ThermoRuler>);
}

void ovak::formkind_Button3D()
{
    // One class serves all three kinds; GetUserType and the description tell them apart by the
    // control kind.
    VFormObjectKinds::Register("Button3D", nullptr, nullptr,
                               {kControlKind_Button3D, kControlKind_CheckBox3D, kControlKind_Radio3D},
                               &MakeFormObject<VFormObject_BevelButton>);
}

void ovak::formkind_ScrollBar()
{
    VFormObjectKinds::Register("ScrollBar", nullptr, nullptr, {kControlKind_ScrollBar},
                               &MakeFormObject<VFormObject_ScrollBar>);
}
