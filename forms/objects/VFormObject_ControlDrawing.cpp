// The drawing of the simple control kinds: each draws through the drawing
// description of the object, then its appearance frame; the redraw
// rectangle by kind and handler, the click area of splitters and the
// control's sizes.
#include <algorithm>
#include <cmath>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/context/VFormContext.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

// DoPaint reads fDrawState from the description only for the look it passes on. HasDefaultMark and
// GetInvalRect compare the look number against these two values, and a look that matches neither
// follows the general branch.
constexpr short kLook_Screen = 5, kLook_Printing = 7;
constexpr VI_DrawState kState_Pressed = 1;

// A negative inset moves all four sides outwards, so width and height each rise by twice the
// amount.
VRect Grown(const VRect& inRect, double inBy) { return inRect.Inset(-inBy, -inBy); }

// The smallest rectangle that holds both. {10, 10, 20, 20} and {25, 5, 10, 10} give left 10, top
// 5, right 35 and bottom 30, so {10, 5, 25, 25}.
VRect Union(const VRect& inA, const VRect& inB)
{
    // An empty rectangle adds nothing. Without these two tests its corner would still count and
    // stretch the result towards a place where nothing is drawn.
    if (inA.IsEmpty())
        return inB;
    if (inB.IsEmpty())
        return inA;
    const double left = std::min(inA.x, inB.x), top = std::min(inA.y, inB.y);
    const double right = std::max(inA.x + inA.width, inB.x + inB.width);
    const double bottom = std::max(inA.y + inA.height, inB.y + inB.height);
    return VRect{left, top, right - left, bottom - top};
}

// The attributes sit behind two pointers, and either may be null. Both cases come back as one null
// pointer, so callers have a single test to make.
const saisieatt* EntryAttributes(const lienobj* inRecord)
{
    return inRecord != nullptr && inRecord->entryAttributes != nullptr ? *inRecord->entryAttributes : nullptr;
}

}   // namespace

// The antialias object works by scope: it has to stay alive until DoPaint returns, so it is a
// named local and not a temporary. Its argument is the reverse of the question asked, since it
// turns greyscale text on where subpixel text is not wanted.
void VFormObject_Control::Paint(VGraphicContext* inContext, bool inPrinting)
{
    StTextGrayscaleAntialias_NoRetain antialias(inContext, !ShouldEnableSubPixelAntialiasInLayer());
    DoPaint(inContext, inPrinting);
}

// Kinds with a fixed answer are listed; the rest depend on whether the control fills its own
// background. With no record the kind is -1, which falls to the default, and since IsTransparent
// answers false there, the result is true.
bool VFormObject_Control::ShouldEnableSubPixelAntialiasInLayer() const
{
    const lienobj* record = GetActiveRecord();
    switch (record != nullptr ? record->controlKind : -1) {
        case 2:
        case 5:
        case 21:
        case 24:
        case 25:
        case 26:
        case 28:
            return true;
        case 3:
        case 4:
        case 13:
        case 18:
        case 19:
        case 20:
        case 22:
            return false;
        default:
            return !IsTransparent();
    }
}

// The caller receives a counted font and must release it. With no record it is a standard font;
// otherwise a size of zero or less becomes 12 and an empty name becomes the standard font name,
// each on its own, so a record that sets only the size keeps that size.
VFont* VFormObject_Control::RetainVFont() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return VFontMgr::RetainStdFont(2);
    const VLayoutObjectFontSpec& spec = record->font;
    const double size = spec.GetSize() > 0 ? spec.GetSize() : 12;
    const VString& name = spec.GetFontName().IsEmpty() ? VFontMgr::GetStdFontName() : spec.GetFontName();
    return VFontMgr::RetainFont(name, VFontFace(spec.GetVFontFace()), size, 72);
}

std::unique_ptr<VFontMetrics> VFormObject_Control::_CreateMetrics(VGraphicContext* inContext, const VFont* inFont) const
{
    (void)inContext;
    if (inFont != nullptr)
        return std::make_unique<VFontMetrics>(inFont);
    // AdoptRef takes over the count that RetainVFont hands out, so the font is released when this
    // scope ends. Retaining it again here would leak one count on each call.
    VRefPtr<VFont> own = AdoptRef(RetainVFont());
    return std::make_unique<VFontMetrics>(own.Get());
}

void VFormObject_Control::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || inContext == nullptr)
        return;
    switch (record->controlKind) {
        case 0:
        case 1: {
            // These two kinds put nothing on paper from here; the return comes before both the
            // background and the frame.
            if (inPrinting)
                return;
            const VRect view = GetViewRect(-1);
            if (!IsTransparent()) {
                VIObj obj(*this);
                VColor fore, back;
                obj.VIGetColor(fore, back);
                // The fill colour is set between a save and a restore, so it does not carry over
                // into the frame or whatever is painted next.
                inContext->SaveContext();
                inContext->SetFillColor(back);
                inContext->FillRect(view);
                (void)inContext->RestoreContext();
            }
            // A drag over the control shows its highlight through the frame, so the frame is drawn
            // during a drag even when the border style is 0.
            if (record->borderStyle != 0 || GetIsShowDragHilite()) {
                VIObj frame;
                frame.SetVRect(view);
                frame.SetFormObject(this);
                frame.fKind = kVI_Area;
                frame.fObjectType = int8_t(record->controlKind);
                frame.fStyle = uint16_t(record->borderStyle);
                frame.SetFlag(kVI_FlagDragHilite, GetIsShowDragHilite());
                frame.SetFlag(kVI_FlagEnabled, !IsDimmed());
                frame.fHandler = GetLookHandler();
                frame.SetColors(record->drawing);
                frame.VIDraw(inContext, 0);
            }
            return;
        }
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 22:
        case 29: {
            VIObj obj(*this);
            // DoShortcut sets this state for a moment around a forced redraw. It overrides the
            // draw state taken from the object, which is how a button looks pressed without the
            // mouse.
            if (IsPressedByShortcut())
                obj.fDrawState = kState_Pressed;
            // Kinds share this branch, but the mark is set for the ordinary button alone; the
            // others keep the flag as the description was built.
            if (record->controlKind == kControlKind_Button)
                obj.SetFlag(kVI_FlagDefaultButton, HasDefaultMark());
            obj.VIDraw(inContext, 0, GetLookHandler());
            DrawAppearance(inContext);
            return;
        }
        case 5:
        case 21:
        case 26: {
            VIObj obj(*this);
            obj.VIDraw(inContext, 0, GetLookHandler());
            DrawAppearance(inContext);
            return;
        }
        case 7:
            DrawAppearance(inContext);
            return;
        case 28: {
            VIObj obj(*this);
            obj.SetFlag(kVI_FlagDefaultButton, HasDefaultMark());
            if (IsPressedByShortcut())
                obj.fDrawState = kState_Pressed;
            double start = 0;
            obj.SetAnimationStartTime(start);
            obj.VIDraw(inContext, 0, GetLookHandler());
            DrawAppearance(inContext);
            return;
        }
        default:
            return;
    }
}

// Decides which button wears the default mark. Outside the screen look the mark follows the focus:
// with the focus in a text entry the default button has it, and when the focus moves to an
// ordinary button, that button gains it and the default button loses it. In the screen look the
// default button keeps it and ordinary buttons have none.
bool VFormObject_Control::HasDefaultMark() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return false;
    const short look = VI_Manager::GetLookFromHandler(GetLookHandler());
    saisierec* entry = GetZ();
    // The cast gives null both when nothing has the focus and when the focused object is not of
    // this class, so the two cases are treated alike below.
    auto* focused = entry != nullptr ? dynamic_cast<VFormObject_Control*>(entry->GetFocusedObject()) : nullptr;
    if (record->controlKind == kControlKind_DefaultButton) {
        if (look == kLook_Screen || focused == nullptr || focused == this)
            return true;
        const lienobj* other = focused->GetActiveRecord();
        return other == nullptr ||
               (other->controlKind != kControlKind_DefaultButton && other->controlKind != kControlKind_Button);
    }
    if (look == kLook_Screen)
        return false;
    return focused == this;
}

// Draws the border and focus frame over a control already painted, which is why DoPaint calls it
// last. With neither a border nor the focus there is nothing to draw.
void VFormObject_Control::DrawAppearance(VGraphicContext* inContext)
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr || inContext == nullptr || record->controlKind == kControlKind_DefaultButton ||
        record->controlKind == kControlKind_Splitter)
        return;
    if (record->borderStyle == 0 && !IsFocused())
        return;
    VRect rect = GetViewRect(-1);
    const saisieatt* attributes = EntryAttributes(record);
    // The view rectangle leaves out the scroll bars, so the frame is widened to go round them.
    // Unlike GetExtraRight and GetExtraBottom, this also asks for the enterable bit: an entry that
    // can't be typed in is framed at its plain size.
    if (record->controlKind == kControlKind_Entry && attributes != nullptr && (attributes->enterable & 1) != 0 &&
        attributes->verticalScrollBar != 0)
        rect.width += vitheme::GetScrollBarSize();
    if (record->controlKind == kControlKind_Entry && attributes != nullptr && (attributes->enterable & 1) != 0 &&
        attributes->horizontalScrollBar != 0)
        rect.height += vitheme::GetScrollBarSize();
    // This description is built empty, not from the object, so each field the frame relies on must
    // be set here by hand. The drag-highlight frame in DoPaint is filled the same way.
    VIObj frame;
    frame.SetVRect(rect);
    frame.SetFormObject(this);
    frame.fKind = kVI_Area;
    frame.fObjectType = int8_t(record->controlKind);
    frame.SetFlag(kVI_FlagFocus, IsFocused());
    frame.SetFlag(kVI_FlagFocusRing, ShouldShowFocusRing());
    frame.SetFlag(kVI_FlagEnabled, !IsDimmed());
    frame.fHandler = GetLookHandler();
    frame.fStyle = uint16_t(record->borderStyle);
    frame.SetColors(record->drawing);
    frame.VIDraw(inContext, 0);
}

// Returns the area to redraw, which can be larger than the control. Two rectangles are kept:
// result is the control with its scroll bars where the kind has them, and work is what its drawing
// may cover. The answer is the union of work and result adjusted for the appearance, so anything
// drawn outside both would leave traces on screen.
VRect VFormObject_Control::GetInvalRect(bool inLargest) const
{
    const lienobj* record = GetActiveRecord();
    VRect result = GetViewRect(-1);
    if (record == nullptr)
        return InsetRectForAppearance(result);
    VRect work = result;
    const bool focused = IsFocused();
    // The 5 points leave room for drawing around a focused control. A caller passes inLargest to
    // get that room while the control is not focused, for example when the focus is about to
    // change.
    const double m = inLargest || focused ? 5 : 0;
    GCVI_Handler* handler = GetLookHandler();
    const short look = VI_Manager::GetLookFromHandler(handler);
    const int kind = record->controlKind;
    auto withScrollBars = [this](VRect inRect) {
        inRect.width += GetExtraRight();
        inRect.height += GetExtraBottom();
        return inRect;
    };
    // With the printing look the margins are fixed by kind and the focus margin m plays no part.
    if (look == kLook_Printing) {
        switch (kind) {
            case 0:
                result = withScrollBars(result);
                work = Grown(result, 3);
                break;
            case 1:
                result = withScrollBars(result);
                work = result;
                break;
            case 2:
            case 5:
            case 25:
                work = Grown(work, 1);
                break;
            case 3:
            case 4:
            case 6:
                work = Grown(work, 2);
                break;
            case 23:
                work = Grown(work, 3);
                break;
            case 28:
                work = Grown(work, 4);
                break;
            default:
                break;
        }
    } else {
        switch (kind) {
            case 0:
            case 1:
                result = withScrollBars(result);
                work = Grown(result, m);
                break;
            case 2:
            case 5:
            case 21:
            case 24:
            case 25:
            case 26:
            case 28:
                // With no handler, work stays the view rectangle; the same holds for the radio and
                // check box kinds below.
                if (handler != nullptr)
                    handler->GetInvalRect(*this, work, m != 0, nullptr);
                break;
            case 3:
            case 4:
            case 9:
                if (handler != nullptr) {
                    // The bounds the control's look takes beyond its
                    // rectangle, drawn checked and active.
                    VIObj obj(*const_cast<VFormObject_Control*>(this));
                    // Kind 4 is measured as a check box, while 3 and 9 are both measured as radio
                    // buttons. The description needs a non-const object, hence the cast in a const
                    // method.
                    obj.fKind = kind == 4 ? kVI_CheckBox : kVI_Radio;
                    obj.fValue = 1;
                    VRect bounds = work;
                    handler->GetBackgroundBounds(nullptr, obj, bounds);
                    work = Grown(Union(work, bounds), 2);
                }
                break;
            case 12:
                // Low controls are given at least this height: one of 20 is redrawn as 25, one of
                // 40 stays 40.
                work.height = std::max(work.height, 25.0);
                break;
            case 13:
                work.height = std::max(work.height, 26.0);
                if (record->hideFocusRing == 0)
                    work = Grown(work, m);
                break;
            case 16:
                // Moving left by 7 and widening by 16 leaves 9 extra on the right. {100, 50, 80,
                // 20} becomes {93, 50, 96, 30}, with the 10 extra points of height all below.
                work.x -= 7;
                work.width += 16;
                work.height += 10;
                break;
            case 18:
            case 19:
            case 20:
            case 23:
                work = Grown(work, m);
                break;
            default:
                break;
        }
    }
    return Union(InsetRectForAppearance(result), work);
}

// A thin splitter is hard to hit, so it takes clicks 2 points to each side across its line. A
// vertical one at x 100 and 4 wide answers from 98 to 106.
bool VFormObject_Control::DoHitTest(const VPoint& inPoint, int32_t inRow) const
{
    VRect rect = GetViewRect(inRow);
    bool vertical = false;
    if (IsSplitter(&vertical)) {
        const VFormContext* context = GetFormContext();
        const VRect form = context != nullptr ? context->GetFormBounds() : rect;
        // The wider area applies only while the splitter lies wholly inside the form. With no form
        // context the form stands for the rectangle itself, so the test passes.
        if (form.Intersection(rect) == rect) {
            if (vertical) {
                rect.x -= 2;
                rect.width += 4;
            } else {
                rect.y -= 2;
                rect.height += 4;
            }
        }
    }
    return rect.Contains(inPoint);
}

// The least width a resize may leave. The 10-point kinds take the smaller of 10 and their recorded
// width, so a control designed 8 wide keeps a minimum of 8 and is not forced to grow.
int32_t VFormObject_Control::GetMinimalWidth() const
{
    if (GetType() == kObjType_StyledArea)
        return vitheme::GetScrollBarSize() + 10;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return 0;
    const int kind = record->controlKind;
    if (kind >= 30)
        return 0;
    if ((kind >= 2 && kind <= 4) || (kind >= 12 && kind <= 14) || kind == 28 || kind == 29)
        return std::min<int32_t>(record->bounds.right - record->bounds.left, 10);
    if (kind == 6)
        return vitheme::GetScrollBarSize();
    return 0;
}

int32_t VFormObject_Control::GetMinimalHeight() const
{
    return GetType() == kObjType_StyledArea ? vitheme::GetScrollBarSize() + 10 : 10;
}

// The width a vertical scroll bar adds beside the view rectangle, or 0 with no record, no
// attributes or no bar. GetInvalRect adds it so that the bars are redrawn with the control.
int32_t VFormObject_Control::GetExtraRight() const
{
    const saisieatt* attributes = EntryAttributes(GetActiveRecord());
    return attributes != nullptr && attributes->verticalScrollBar != 0 ? vitheme::GetScrollBarSize() : 0;
}

int32_t VFormObject_Control::GetExtraBottom() const
{
    const saisieatt* attributes = EntryAttributes(GetActiveRecord());
    return attributes != nullptr && attributes->horizontalScrollBar != 0 ? vitheme::GetScrollBarSize() : 0;
}

// The current size is stored first, so a kind that is not measured, or an object with no record,
// reports the size it already has.
void VFormObject_Control::GetBestSize(VGraphicContext* inContext, int32_t& outWidth, int32_t& outHeight, int32_t inHint)
{
    const VRect view = GetViewRect(-1);
    outWidth = int32_t(view.width);
    outHeight = int32_t(view.height);
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    switch (record->controlKind) {
        case 2:
        case 3:
        case 4:
        case 21:
        case 24:
        case 25:
        case 26:
        case 28: {
            VIObj obj(*this);
            StUseComputingGraphicContext measuring(GetFormContext(), inContext);
            VPointOf<double> size{0, 0};
            (void)obj.VIGetBestSize(measuring.GetGraphicContext(), size, inHint, GetLookHandler());
            // Rounding up keeps the last fraction of a point from being cut off: 63.2 becomes 64.
            outWidth = int32_t(std::ceil(size.x));
            outHeight = int32_t(std::ceil(size.y));
            break;
        }
        default:
            break;
    }
}

// Either condition alone makes the control transparent. A missing record counts as opaque, which
// ShouldEnableSubPixelAntialiasInLayer relies on in its default case.
bool VFormObject_Control::IsTransparent() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return false;
    return record->drawing.GetFillColor().GetKind() == -16 || record->drawing.GetFillMode() == 0;
}

// A stricter form of IsVisibleInNonEnterableBodyList: kind 12 passes that test but is hidden here,
// while kind 2 is hidden by both.
bool VFormObject_Control::IsVisibleInEmptyBodyList() const
{
    // The indicators too, beyond what a list not entered in place hides.
    const lienobj* record = GetActiveRecord();
    if (record != nullptr) {
        const uint8_t kind = record->controlKind;
        if ((kind >= 12 && kind <= 14) || kind == 32)
            return false;
    }
    return IsVisibleInNonEnterableBodyList();
}

bool VFormObject_Control::IsVisibleInNonEnterableBodyList() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return true;
    switch (record->controlKind) {
        case 2:
        case 7:
        case 8:
        case 16:
        case 21:
        case 25:
        case 26:
        case 28:
        case 30:
        case 31:
            return false;
        default:
            return true;
    }
}
