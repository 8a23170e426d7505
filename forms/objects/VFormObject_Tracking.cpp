// The runtime object's side of mouse tracking and what its drawing
// description reads of it: the tracker it keeps while the mouse is down,
// the capture, its method's event flags, its look handler, splitters, and
// the texts and flags a drawing shows.
#include <cmath>
#include "forms/objects/VFormEventCodes.h"
#include <cstring>
#include <utility>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/objects/IObjectForm.h"
#include "forms/model/V8ZColor.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// The look numbers GetLookHandler asks VI_Manager for.
constexpr short kLook_Screen = 5, kLook_Printing = 7;

}   // namespace

void FormatTextOf(const lienobj& inRecord, VString& outText)
{
    BinaryUnion format;
    // The copy below takes the size of the union's bytes; if the two sizes ever differ the build
    // stops, instead of the copy reading past the record's field.
    static_assert(sizeof format.bytes == sizeof inRecord.format);
    std::memcpy(format.bytes, inRecord.format, sizeof format.bytes);
    DisplayFormatToVString(format, outText);
}

bool VFormObject_runtime::CreateTracker()
{
    // A second call keeps the tracker already there, so a press in progress does not lose its
    // state.
    if (fTracker != nullptr)
        return true;
    fTracker = DoCreateTracker();
    return fTracker != nullptr;
}

VI_Tracker* VFormObject_runtime::DoCreateTracker() { return VI_Tracker::NewTracker(this); }

// The caller gets a reference of its own and has to release it, as PassMoveToTracker does through
// its VRefPtr.
VI_Tracker* VFormObject_runtime::RetainTracker() const { return RetainRefCountable(fTracker); }

void VFormObject_runtime::ReleaseTracker()
{
    VI_Tracker* tracker = fTracker;
    // The field is emptied before the release, so code that runs during the release finds no
    // tracker here.
    fTracker = nullptr;
    if (tracker != nullptr)
        tracker->Release();
}

void VFormObject_runtime::ReleaseCapture()
{
    saisierec* entry = GetZ();
    // The capture is cleared only when this object holds it. Calling this without the capture
    // changes nothing, and another object's capture survives.
    if (entry != nullptr && entry->GetCapture() == this)
        entry->SetCapture(nullptr);
}

bool VFormObject_runtime::GetScriptFlags(VBitField<64>& outFlags) const
{
    // The flags are cleared first, so a false answer comes with an empty set and not with the
    // caller's old bits.
    outFlags.ClearAll();
    if (fScript == nullptr || !fScript->HasScript())
        return false;
    outFlags = fScript->GetScriptFlags();
    return true;
}

bool VFormObject_runtime::SetScriptFlags(const VBitField<64>& inFlags)
{
    return fScript != nullptr && fScript->SetScriptFlags(inFlags);
}

GCVI_Handler* VFormObject_runtime::GetLookHandler() const
{
    const VFormContext* context = GetFormContext();
    // An object without a context gets the screen look.
    return VI_Manager::GetHandler(context != nullptr && context->IsPrinting() ? kLook_Printing : kLook_Screen);
}

VColor VFormObject_runtime::MixListSelectionColor(const VColor& inBack, bool inFocused, GCVI_Handler* inHandler)
{
    constexpr int kSelectionWeight = 150;
    // A focused list and an unfocused one start from different automatic colours, -13 and -11,
    // which the look handler takes part in resolving.
    const VColor selection = V8ZColor::ResolveAutomaticColor(inFocused ? -13 : -11, inHandler);
    return GCVI_Handler::xCalculateOfficeHiliteColor(selection, inBack, kSelectionWeight, false);
}

// The answer is false, with the colours untouched, unless a list is drawing its rows, the current
// row is selected and this object lies in the body.
bool VFormObject_runtime::ChangeColorsForListSelection(VColor& ioBack, VColor* ioBack2, VColor* ioText) const
{
    const VFormContext* form = GetFormContext();
    const IListContext* list = form != nullptr ? form->GetListContext() : nullptr;
    if (list == nullptr || !list->IsDrawingRows() || !list->IsCurrentRowSelected() || !IsInBody(false))
        return false;
    const bool focused = list->LooksFocused();
    GCVI_Handler* handler = GetLookHandler();
    ioBack = MixListSelectionColor(ioBack, focused, handler);
    // The second back colour is mixed from its own value, so a pair of different backs does not
    // collapse into the first one's result.
    if (ioBack2 != nullptr)
        *ioBack2 = MixListSelectionColor(*ioBack2, focused, handler);
    // The text colour changes in a focused list alone; an unfocused selection keeps the caller's
    // text colour.
    if (focused && ioText != nullptr)
        *ioText = V8ZColor::ResolveAutomaticColor(-12, handler);
    return true;
}

void VFormObject_runtime::SelectColors(VColor& ioFore, VColor& ioBack, bool inForList, const V8ZColor& inFore) const
{
    // Only an automatic fore colour follows the selection: a colour the
    // form gives stays as it was designed.
    const bool automaticFore = !inFore.IsRGB() && !inFore.IsTransparent();
    // A fixed fore colour is passed as null, which leaves it alone while the back colour is still
    // mixed. Outside a list both stay as they came.
    if (inForList)
        (void)ChangeColorsForListSelection(ioBack, nullptr, automaticFore ? &ioFore : nullptr);
}

// Control kind 29 is a splitter whatever its action. The other kinds listed become one through the
// action automaticSplitter, and the rest are not.
bool VFormObject_runtime::IsSplitter(bool* outVertical) const
{
    const lienobj* record = GetActiveRecord();
    bool splitter = false;
    if (record != nullptr) {
        switch (record->controlKind) {
            case 29:
                splitter = true;
                break;
            case 2:
            case 7:
            case 8:
            case 18:
            case 27:
            case 28:
                splitter = record->action.EqualToString(VString("automaticSplitter"), true);
                break;
            default:
                break;
        }
    }
    // outVertical is written for a splitter only, so a caller must not read it after a false
    // answer.
    if (splitter && outVertical != nullptr) {
        // Taller than wide means vertical: 4 wide and 200 high gives true, while a square gives
        // false.
        const Rect& r = record->bounds;
        *outVertical = r.bottom - r.top > r.right - r.left;
    }
    return splitter;
}

void VFormObject_runtime::GetTitle(VString& outTitle) const
{
    outTitle.Clear();
    // fRecord points to a pointer, and either level can be null; the title then stays empty.
    if (fRecord == nullptr || *fRecord == nullptr)
        return;
    const obj* record = *fRecord;
    // For an lienobj the title is its format text, the same that GetFormat gives. A record of none
    // of the three types leaves the title empty.
    if (const auto* active = dynamic_cast<const lienobj*>(record))
        FormatTextOf(*active, outTitle);
    else if (const auto* text = dynamic_cast<const texte*>(record))
        outTitle = text->text;
    else if (const auto* group = dynamic_cast<const groupobj*>(record))
        outTitle = group->title;
}

void VFormObject_runtime::GetFormat(VString& outFormat) const
{
    outFormat.Clear();
    if (const lienobj* active = GetActiveRecord())
        FormatTextOf(*active, outFormat);
}

bool VFormObject_runtime::WindowLooksActive() const
{
    const IObjectForm* form = IObjectForm::From(GetFormContext());
    // An object outside any object form counts as being in an active window.
    return form == nullptr || form->WindowLooksActive();
}

bool VFormObject_runtime::ShouldShowFocusRing() const
{
    if (fRecord == nullptr || *fRecord == nullptr)
        return false;
    const obj* record = *fRecord;
    // Starts as hidden, so a record of a type not tested below shows no ring.
    bool hidden = true;
    if (const auto* active = dynamic_cast<const lienobj*>(record))
        hidden = active->hideFocusRing != 0;
    else if (const auto* list = dynamic_cast<const listboxobj*>(record))
        hidden = list->hideFocusRing != 0;
    else if (const auto* area = dynamic_cast<const writeobj*>(record))
        hidden = area->hideFocusRing != 0;
    // Only the object holding the focus shows the ring, while its window
    // looks active; in a list's body only on the row being edited.
    if (hidden || !IsFocused() || !WindowLooksActive())
        return false;
    const IListContext* rows = GetFormContext() != nullptr ? GetFormContext()->GetListContext() : nullptr;
    // The row test matters only while a list draws its rows and this object is in the body;
    // otherwise the ring is shown.
    return rows == nullptr || !rows->IsDrawingRows() || !IsInBody(false) || rows->IsCurrentRowEdited();
}

// A tracker works in 16-bit points. Fractions are cut toward zero, values beyond the range stop at
// its ends, and NaN or an infinity becomes 0: 12.9 gives 12, -3.7 gives -3 and 40000 gives 32767.
// The clamp comes before the cast because converting a double that does not fit is undefined.
Point VFormObject_runtime::ToTrackerPoint(const VPoint& inLocal)
{
    auto clamp16 = [](double inValue) {
        return int16_t(std::isfinite(inValue) ? std::fmax(-32768.0, std::fmin(32767.0, std::trunc(inValue))) : 0);
    };
    // Point takes the vertical coordinate first.
    return Point{clamp16(inLocal.y), clamp16(inLocal.x)};
}

// ---------------------------------------------------------------------------
// The mouse over the object

namespace {

using formevent::kEvent_MouseEnter;
using formevent::kEvent_MouseLeave;
using formevent::kEvent_MouseMove;

}   // namespace

bool VFormObject_runtime::PassMoveToTracker(const VPoint& inLocal)
{
    // This holds a reference during the call, so the tracker outlives a ReleaseTracker made from
    // inside its own move. The false tells the pointer to adopt the reference RetainTracker
    // already took.
    VRefPtr<VI_Tracker> tracker(RetainTracker(), false);
    if (!tracker)
        return false;
    tracker->HandleMouseMove(ToTrackerPoint(inLocal));
    // True tells the caller that the move is spent: no rollover change and no event of its own.
    return true;
}

void VFormObject_runtime::HandleMouseEnter(const VPoint& inLocal, int32_t inRow) { DoMouseEnter(inLocal, inRow); }

void VFormObject_runtime::HandleMouseMoveOver(const VPoint& inLocal) { DoMouseMoveOver(inLocal); }

void VFormObject_runtime::HandleMouseLeave(const VPoint& inLocal) { DoMouseLeave(inLocal); }

void VFormObject_runtime::DoMouseEnter(const VPoint& inLocal, int32_t inRow)
{
    (void)inRow;
    // While a tracker exists, entering, moving and leaving all reach it as plain moves, and the
    // object's method hears none of them.
    if (PassMoveToTracker(inLocal))
        return;
    // A body object of a list shows the mouse over it only in the row edited.
    if (GCVI_Handler* handler = GetLookHandler(); handler != nullptr && (!IsInBody(false) || IsActive())) {
        VIObj description(*this);
        if (handler->SupportMouseOver(description)) {
            // Set only when the handler supports the mouse over this object; the move and leave
            // steps do their rollover work only then.
            fMouseOver = true;
            VRect part;
            // The part and its rectangle are kept together, so later moves inside that rectangle
            // need no new search.
            fRollOverPart = handler->GetClickPart(description, VPointOf<double>{inLocal.x, inLocal.y}, &part);
            fRollOverRect = part;
            Inval(false, false);
        }
    }
    (void)CallCycle(kEvent_MouseEnter);
}

void VFormObject_runtime::DoMouseMoveOver(const VPoint& inLocal)
{
    if (PassMoveToTracker(inLocal))
        return;
    // Inside the kept rectangle the part is taken as unchanged, which spares building a
    // description on every move.
    if (fMouseOver && !fRollOverRect.Contains(VPointOf<double>{inLocal.x, inLocal.y})) {
        if (GCVI_Handler* handler = GetLookHandler()) {
            VIObj description(*this);
            VRect rect;
            const int32_t part = handler->GetClickPart(description, VPointOf<double>{inLocal.x, inLocal.y}, &rect);
            // The object is redrawn only when the part really changes. The move event below is
            // sent either way.
            if (part != fRollOverPart) {
                fRollOverPart = part;
                fRollOverRect = rect;
                Inval(false, false);
            }
        }
    }
    (void)CallCycle(kEvent_MouseMove);
}

void VFormObject_runtime::DoMouseLeave(const VPoint& inLocal)
{
    if (PassMoveToTracker(inLocal))
        return;
    if (fMouseOver) {
        fMouseOver = false;
        // Part and rectangle go back to "none" together, so the next entry starts afresh. The
        // leave event does not depend on this state.
        fRollOverPart = -1;
        fRollOverRect = VRect{};
        Inval(false, false);
    }
    (void)CallCycle(kEvent_MouseLeave);
}

// ---------------------------------------------------------------------------
// The application's edit commands

bool VFormObject_runtime::DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2)
{
    (void)inParam1;
    (void)inParam2;
    // A code has exactly four characters, so the one for cut is filled up with a space.
    static constexpr std::pair<OsType, const char*> kCommands[] = {
        {FourCC("CLER"), "clear"},     {FourCC("COPY"), "copy"},  {FourCC("CUT "), "cut"},
        {FourCC("DUPL"), "duplicate"}, {FourCC("PAST"), "paste"}, {FourCC("REDO"), "redo"},
        {FourCC("SLAL"), "selectAll"}, {FourCC("UNDO"), "undo"},
    };
    // The class itself need not be an action handler, so the object's real type is asked; one that
    // is no handler refuses the command.
    auto* handler = dynamic_cast<I8ZActionHandler*>(this);
    if (handler == nullptr)
        return false;
    // The handler's own answer is returned: COPY becomes the action "copy", and the result is
    // whatever IAH_InvokeAction says. A code outside the table gives false.
    for (const auto& [code, action] : kCommands)
        if (inCode == code)
            return handler->IAH_InvokeAction(VString(action));
    return false;
}
