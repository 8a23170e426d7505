// The flat painter: buttons by kind, state, value and adornment, frames,
// arrows and the focus ring, in the colours of the theme tables.
#include "forms/drawing/detail/VI_FlatPainter.h"

#include <algorithm>
#include <cmath>

#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"

using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VPoint;
using ovak::VRect;

namespace {

// Draws flat buttons, frames, tabs, arrows and focus rings into a graphic context from a
// rectangle, a state and the theme palette, keeping nothing between calls. A button's kind number
// is first reduced to a Shape. That Shape selects both the drawing in DrawButton and the label
// rectangle in GetContentBounds, so the two must change together. FillFor turns the state into
// face, border and mark colours for buttons and tabs alike. DrawButton, DrawFrame, DrawTab and
// DrawFocusRing bracket their work with SaveContext and RestoreContext, while DrawArrow and the
// local helpers leave their colours set and rely on the caller's bracket.
enum class Shape : uint8_t { kNone, kCheck, kRadio, kPush, kRound, kBevel, kRoundBevel, kArrow, kPopup, kCombo,
                             kStepper, kDisclosure };

// The numbers are those of VI_ButtonDrawInfo, not the fKind values of VIObj.h: 4 is a push button
// there but an arrow button here. An unlisted kind becomes kNone, for which DrawButton returns
// false and GetContentBounds gives an empty rectangle.
Shape ShapeOf(uint16_t inKind)
{
    switch (inKind) {
        case 1:
        case 13:
        case 19: return Shape::kCheck;
        case 2:
        case 14:
        case 20: return Shape::kRadio;
        case 9:
        case 25:
        case 26:
        case 27: return Shape::kPush;
        case 34: return Shape::kRound;
        case 3:
        case 8:
        case 31: return Shape::kBevel;
        case 32:
        case 33: return Shape::kRoundBevel;
        case 4:
        case 23:
        case 24: return Shape::kArrow;
        case 5:
        case 28:
        case 29:
        case 30: return Shape::kPopup;
        case 16:
        case 17:
        case 18: return Shape::kCombo;
        case 7:
        case 21:
        case 22: return Shape::kStepper;
        case 6: return Shape::kDisclosure;
        default: return Shape::kNone;
    }
}

bool IsUnavailable(int32_t inState) { return inState == kVI_StateUnavailable || inState == kVI_StateUnavailableInactive; }

// The mark is the colour of what is drawn on top of the face, such as the tick, the dot or the
// mixed dash.
struct Fill {
    VColor face, border, mark;
};

// The face and border of a control in a state; on (or default) faces take
// the accent while the control is available in an active window.
Fill FillFor(int32_t inState, bool inOn, const vitheme::FlatPalette& inPalette)
{
    // The order of the tests is the priority: unavailable wins over inactive, and both win over
    // inOn. A checked box in an inactive window therefore gets faceInactive, not the accent.
    if (IsUnavailable(inState))
        return {inPalette.faceDisabled, inPalette.borderDisabled, inPalette.markDisabled};
    if (inState == kVI_StateInactive)
        return {inPalette.faceInactive, inPalette.borderInactive, inPalette.border};
    // Both pressed states count as pressed here. The stepper has to translate them into one state
    // per half before it calls this function.
    const bool pressed = inState == kVI_StatePressed || inState == kVI_StatePressedDown;
    // Face and border get the same colour, so an accented control shows no separate outline.
    if (inOn)
        return {pressed ? inPalette.accentPressed : inPalette.accent, pressed ? inPalette.accentPressed : inPalette.accent,
                inPalette.mark};
    return {pressed ? inPalette.facePressed : inPalette.face, inPalette.border,
            vitheme::GetSystemColor(vitheme::ESystemColor::kControlTextColor, false)};
}

// Strokes fall on pixel centres: a frame of a whole-pixel rectangle is
// drawn half a pixel inside it.
VRect StrokeRect(const VRect& inRect) { return inRect.Inset(0.5, 0.5); }

// Takes a true corner radius and hands the round-rectangle calls twice that value, so a radius of
// 4 is passed as 8. A radius of 0 draws square corners. The colours and the line width of 1 stay
// set afterwards, and the push button relies on this for its second frame.
void FillAndFrame(VGraphicContext& gc, const VRect& inRect, double inRadius, const Fill& inFill, bool inFrame = true)
{
    gc.SetFillColor(inFill.face);
    gc.SetLineColor(inFill.border);
    gc.SetLineWidth(1);
    // For a rectangle from 0 to 10 the path runs from 0.5 to 9.5, so the line of width 1 covers
    // exactly 0 to 1 and 9 to 10. The fill uses the same path, and the frame drawn over it covers
    // its edge.
    const VRect r = StrokeRect(inRect);
    if (inRadius > 0) {
        gc.FillRoundRect(r, 2 * inRadius, 2 * inRadius);
        if (inFrame)
            gc.FrameRoundRect(r, 2 * inRadius, 2 * inRadius);
    } else {
        gc.FillRect(r);
        if (inFrame)
            gc.FrameRect(r);
    }
}

void DrawChevrons(VGraphicContext& gc, const VRect& inBox, const VColor& inColor)
{
    // Two small triangles, up above down, centred in the box.
    const double cx = std::floor(inBox.x + inBox.width / 2), cy = std::floor(inBox.y + inBox.height / 2);
    // With a box at x 84, 16 wide and 20 high from y 0, the centre is (92, 10). The upper triangle
    // spans y 5 to 9 and the lower one y 11 to 15, both x 89 to 96, leaving a gap of 2.
    VI_FlatPainter::DrawArrow(gc, VRect{cx - 3, cy - 5, 7, 4}, 0, inColor);
    VI_FlatPainter::DrawArrow(gc, VRect{cx - 3, cy + 1, 7, 4}, 1, inColor);
}

// Returns the direction codes of DrawArrow. When several bits are set, up wins over right and
// right over left; with none of the three the arrow points down.
int ArrowDirection(uint32_t inAdornment)
{
    if ((inAdornment & kVI_AdornmentArrowUp) != 0)
        return 0;
    if ((inAdornment & kVI_AdornmentArrowRight) != 0)
        return 2;
    if ((inAdornment & kVI_AdornmentArrowLeft) != 0)
        return 3;
    return 1;
}

}  // namespace

// The side of the square box of the check and radio kinds. These kinds must match those ShapeOf
// maps to kCheck and kRadio: one added there alone would get a size of 0 here, and with it an
// empty box and negative mark widths.
double VI_FlatPainter::GetBoxSize(uint16_t inKind)
{
    switch (inKind) {
        case 1: return 11;
        case 13: return 10;
        case 19: return 9;
        case 2: return 12;
        case 14: return 11;
        case 20: return 9;
        default: return 0;
    }
}

// The triangle fills the box, with its base on one side and its tip at the middle of the opposite
// side. The fill colour stays changed on return.
void VI_FlatPainter::DrawArrow(VGraphicContext& ioContext, const VRect& inBox, int inDirection, const VColor& inColor)
{
    // Written as a negated comparison so that a NaN size is rejected as well as zero and negative
    // ones.
    if (!(inBox.width > 0) || !(inBox.height > 0))
        return;
    ovak::VGraphicPath path;
    const double x = inBox.x, y = inBox.y, r = inBox.GetRight(), b = inBox.GetBottom();
    const double cx = x + inBox.width / 2, cy = y + inBox.height / 2;
    // 0 points up, 2 right and 3 left; 1 and any other value point down.
    switch (inDirection) {
        case 0: path.MoveTo({x, b}); path.LineTo({cx, y}); path.LineTo({r, b}); break;
        case 2: path.MoveTo({x, y}); path.LineTo({r, cy}); path.LineTo({x, b}); break;
        case 3: path.MoveTo({r, y}); path.LineTo({x, cy}); path.LineTo({r, b}); break;
        default: path.MoveTo({x, y}); path.LineTo({cx, b}); path.LineTo({r, y}); break;
    }
    path.Close();
    ioContext.SetFillColor(inColor);
    ioContext.FillPath(path);
}

// The ring lies outside the rectangle, so the caller must leave room around it.
void VI_FlatPainter::DrawFocusRing(VGraphicContext& ioContext, const VRect& inRect, const VColor& inColor)
{
    if (!(inRect.width > 0) || !(inRect.height > 0))
        return;
    ioContext.SaveContext();
    ioContext.SetLineColor(inColor);
    ioContext.SetLineWidth(3);
    // The path runs 2 outside the rectangle and the line is 3 wide, so the ring covers 0.5 to 3.5
    // beyond each edge. For a left edge at x 10 that is 6.5 to 9.5.
    ioContext.FrameRoundRect(VRect{inRect.x - 2, inRect.y - 2, inRect.width + 4, inRect.height + 4}, 4, 4);
    (void)ioContext.RestoreContext();   // saved just above
}

// Draws the control without its label: the caller gets the room for it in outLabel, which may be
// null. False means that nothing was drawn and that outLabel is empty.
bool VI_FlatPainter::DrawButton(VGraphicContext& ioContext, const VRect& inRect, const VI_ButtonDrawInfo& inInfo,
                                const Look& inLook, VRect* outLabel)
{
    const Shape shape = ShapeOf(inInfo.kind);
    // Cleared before the checks so that an early return never leaves the caller with an old
    // rectangle.
    if (outLabel != nullptr)
        *outLabel = VRect{};
    // Rectangles that are empty, not finite or beyond any page draw nothing.
    if (shape == Shape::kNone || !(inRect.width >= 1) || !(inRect.height >= 1) || !(inRect.width < 1e6) ||
        !(inRect.height < 1e6) || !std::isfinite(inRect.x) || !std::isfinite(inRect.y))
        return false;
    const vitheme::FlatPalette& palette = vitheme::GetFlatPalette(inLook.dark);
    const bool unavailable = IsUnavailable(inInfo.state);
    // Despite its name this colours only the arrows and chevrons drawn below.
    const VColor text = vitheme::GetSystemColor(
        unavailable ? vitheme::ESystemColor::kDisabledControlTextColor : vitheme::ESystemColor::kControlTextColor,
        inLook.dark);
    ioContext.SaveContext();
    // The focus ring goes round the whole control unless the shape narrows this rectangle, as
    // check boxes and radio buttons do.
    VRect focusRect = inRect;
    switch (shape) {
        case Shape::kCheck:
        case Shape::kRadio: {
            const double s = GetBoxSize(inInfo.kind);
            // The box sits at the left, centred in height and rounded to whole pixels so that its
            // frame stays sharp. For a height of 16 and a side of 11 the offset 2.5 rounds to 3.
            // The box keeps its size even when the rectangle is smaller.
            const VRect box{std::round(inRect.x), std::round(inRect.y + (inRect.height - s) / 2), s, s};
            // Any value but 0 takes the accent face, but only 1 (on) and 2 (mixed) get a mark.
            const bool on = inInfo.value != 0;
            Fill fill = FillFor(inInfo.state, on, palette);
            if (shape == Shape::kCheck) {
                FillAndFrame(ioContext, box, 2, fill);
                if (inInfo.value == 2) {
                    ioContext.SetFillColor(fill.mark);
                    // The mixed dash keeps 3 clear on each side and is 2 high: with a side of 11
                    // it is 5 wide and runs from 4 to 6 below the top of the box.
                    ioContext.FillRect(VRect{box.x + 3, box.y + std::floor(s / 2) - 1, s - 6, 2});
                } else if (inInfo.value == 1) {
                    ovak::VGraphicPath mark;
                    // An open path that is stroked, not filled. With a side of 11 it goes from
                    // (2.5, 5.5) down to (5, 8) and up to (8.5, 2.5) inside the box.
                    mark.MoveTo({box.x + 2.5, box.y + s / 2});
                    mark.LineTo({box.x + s / 2 - 0.5, box.y + s - 3});
                    mark.LineTo({box.x + s - 2.5, box.y + 2.5});
                    ioContext.SetLineColor(fill.mark);
                    ioContext.SetLineWidth(1.5);
                    ioContext.FramePath(mark);
                }
            } else {
                ioContext.SetFillColor(fill.face);
                ioContext.SetLineColor(fill.border);
                ioContext.SetLineWidth(1);
                ioContext.FillOval(StrokeRect(box));
                ioContext.FrameOval(StrokeRect(box));
                if (inInfo.value == 1) {
                    // The dot is about a third of the box: 4 for a side of 12, set 4 in from each
                    // edge, and 3 for a side of 9.
                    const double d = std::round(s / 3);
                    ioContext.SetFillColor(fill.mark);
                    ioContext.FillOval(VRect{box.x + (s - d) / 2, box.y + (s - d) / 2, d, d});
                } else if (inInfo.value == 2) {
                    ioContext.SetFillColor(fill.mark);
                    ioContext.FillRect(VRect{box.x + 3, box.y + std::floor(s / 2) - 1, s - 6, 2});
                }
            }
            // Only the box gets the ring; the label beside it stays outside.
            focusRect = box;
            break;
        }
        case Shape::kPush:
        case Shape::kRound: {
            // Pressed buttons take the accent; the default button keeps its
            // face inside a ring of the accent.
            const bool isDefault = (inInfo.adornment & kVI_AdornmentDefault) != 0;
            const bool pressed = inInfo.state == kVI_StatePressed || inInfo.state == kVI_StatePressedDown;
            // Being pressed plays the part of "on" here. FillFor still ignores it when the button
            // is unavailable or inactive, as those states are different values.
            Fill fill = FillFor(inInfo.state, pressed, palette);
            // The accent border is for a default button at rest in an active window. A pressed one
            // already has an accent face and border.
            if (isDefault && !pressed && !unavailable && inInfo.state != kVI_StateInactive)
                fill.border = palette.accent;
            if (shape == Shape::kRound) {
                ioContext.SetFillColor(fill.face);
                ioContext.SetLineColor(fill.border);
                ioContext.FillOval(StrokeRect(inRect));
                ioContext.FrameOval(StrokeRect(inRect));
            } else {
                const double radius = inInfo.kind == 9 ? 3 : 4;
                FillAndFrame(ioContext, inRect, radius, fill);
                // A second line just inside the first makes the accent border 2 thick. Its corner
                // radius is 1 smaller, so for a radius of 4 the value passed is 6 instead of 8 and
                // the two curves stay concentric.
                if (isDefault && !pressed && !unavailable && inInfo.state != kVI_StateInactive)
                    ioContext.FrameRoundRect(StrokeRect(inRect).Inset(1, 1), 2 * radius - 2, 2 * radius - 2);
            }
            break;
        }
        case Shape::kBevel:
        case Shape::kRoundBevel: {
            Fill fill = FillFor(inInfo.state, false, palette);
            // A bevel button that is on looks held down instead of taking the accent. This also
            // replaces the inactive face, so the value stays visible in an inactive window.
            if (inInfo.value != 0 && !unavailable)
                fill.face = palette.facePressed;
            // kVI_AdornmentNoFrame drops only the line; the face is still filled.
            FillAndFrame(ioContext, inRect, shape == Shape::kRoundBevel ? 4 : 0, fill,
                         (inInfo.adornment & kVI_AdornmentNoFrame) == 0);
            break;
        }
        case Shape::kArrow: {
            const Fill fill = FillFor(inInfo.state, false, palette);
            FillAndFrame(ioContext, inRect, 4, fill);
            if ((inInfo.adornment & kVI_AdornmentNoArrow) == 0) {
                // The arrow is 7 by 4 around the floored centre: in a 20 by 20 rectangle at the
                // origin it covers x 7 to 14 and y 8 to 12.
                const double cx = std::floor(inRect.x + inRect.width / 2), cy = std::floor(inRect.y + inRect.height / 2);
                DrawArrow(ioContext, VRect{cx - 3, cy - 2, 7, 4}, ArrowDirection(inInfo.adornment), text);
            }
            break;
        }
        case Shape::kPopup: {
            const Fill fill = FillFor(inInfo.state, false, palette);
            FillAndFrame(ioContext, inRect, 4, fill);
            // The arrow part is 16 wide at the right, or the whole control when that is narrower.
            // GetContentBounds repeats this width to keep the label clear of it, so change both
            // together.
            const double arrowWidth = std::min(16.0, inRect.width);
            const VRect arrow{inRect.GetRight() - arrowWidth, inRect.y, arrowWidth, inRect.height};
            const Fill accent = FillFor(inInfo.state, true, palette);
            // Outside an active window the arrow part takes the same face as the rest and so
            // blends in; the chevrons then switch to the text colour, as the mark colour is meant
            // for the accent.
            ioContext.SetFillColor(unavailable || inInfo.state == kVI_StateInactive ? fill.face : accent.face);
            // Together the two insets come to 1.5, which keeps the coloured part clear of the
            // frame line already drawn.
            ioContext.FillRoundRect(StrokeRect(arrow).Inset(1, 1), 6, 6);
            DrawChevrons(ioContext, arrow, unavailable || inInfo.state == kVI_StateInactive ? text : palette.mark);
            break;
        }
        case Shape::kCombo: {
            // The field part is the caller's; the painter draws the frame and
            // the arrow box on the right.
            const Fill fill = FillFor(inInfo.state, false, palette);
            // Filled with the field colours, not the button face, which is why FillAndFrame is not
            // used here.
            ioContext.SetFillColor(unavailable ? palette.fieldDisabled : palette.field);
            ioContext.SetLineColor(fill.border);
            ioContext.SetLineWidth(1);
            ioContext.FillRoundRect(StrokeRect(inRect), 6, 6);
            ioContext.FrameRoundRect(StrokeRect(inRect), 6, 6);
            const double arrowWidth = std::min(16.0, inRect.width);
            const VRect arrow{inRect.GetRight() - arrowWidth, inRect.y, arrowWidth, inRect.height};
            const Fill accent = FillFor(inInfo.state, true, palette);
            ioContext.SetFillColor(unavailable || inInfo.state == kVI_StateInactive ? fill.face : accent.face);
            ioContext.FillRoundRect(StrokeRect(arrow).Inset(1, 1), 6, 6);
            const double cx = std::floor(arrow.x + arrow.width / 2), cy = std::floor(arrow.y + arrow.height / 2);
            // Always points down: unlike the arrow buttons, a combo ignores the arrow adornments.
            DrawArrow(ioContext, VRect{cx - 3, cy - 2, 7, 4}, 1,
                      unavailable || inInfo.state == kVI_StateInactive ? text : palette.mark);
            break;
        }
        case Shape::kStepper: {
            // The upper half is rounded down and the lower one takes the rest, so an odd height
            // leaves no gap: 23 gives 11 and 12.
            const double half = std::floor(inRect.height / 2);
            const VRect upper{inRect.x, inRect.y, inRect.width, half};
            const VRect lower{inRect.x, inRect.y + half, inRect.width, inRect.height - half};
            // kVI_StatePressed means the upper half is held and kVI_StatePressedDown the lower
            // one. The half that is not held is drawn active, and any other state applies to both.
            const int32_t upperState = inInfo.state == kVI_StatePressed ? kVI_StatePressed
                                       : inInfo.state == kVI_StatePressedDown ? kVI_StateActive
                                                                               : inInfo.state;
            const int32_t lowerState = inInfo.state == kVI_StatePressedDown ? kVI_StatePressed
                                       : inInfo.state == kVI_StatePressed ? kVI_StateActive
                                                                          : inInfo.state;
            FillAndFrame(ioContext, upper, 0, FillFor(upperState, false, palette));
            FillAndFrame(ioContext, lower, 0, FillFor(lowerState, false, palette));
            const double cx = std::floor(inRect.x + inRect.width / 2);
            DrawArrow(ioContext, VRect{cx - 3, upper.y + std::floor(half / 2) - 2, 7, 4}, 0, text);
            DrawArrow(ioContext, VRect{cx - 3, lower.y + std::floor(lower.height / 2) - 2, 7, 4}, 1, text);
            break;
        }
        case Shape::kDisclosure: {
            // The triangle's square is at most 13, less a margin of 2 on each side, so 9 at most.
            // When the shorter side is 4 or less, DrawArrow gets an empty box and draws nothing,
            // yet DrawButton still returns true.
            const double s = std::min({inRect.width, inRect.height, 13.0});
            const VRect box{inRect.x + (inRect.width - s) / 2 + 2, inRect.y + (inRect.height - s) / 2 + 2, s - 4, s - 4};
            // Points down when the value is not 0 (open) and right when it is 0 (closed).
            DrawArrow(ioContext, box, inInfo.value != 0 ? 1 : 2, text);
            break;
        }
        // Never reached, since kNone returned before the context was saved.
        case Shape::kNone: break;
    }
    (void)ioContext.RestoreContext();   // saved above
    // Drawn last so that it lies over the control. Only an unavailable state suppresses it, so in
    // an inactive window the ring depends on the caller's adornment bit.
    if ((inInfo.adornment & kVI_AdornmentFocus) != 0 && !unavailable)
        DrawFocusRing(ioContext, focusRect, inLook.focus);
    if (outLabel != nullptr)
        *outLabel = GetContentBounds(inRect, inInfo);
    return true;
}

// Depends on the kind alone, not on state or value, so the label does not move when the control is
// pressed. Arrow buttons, steppers and disclosure triangles have no label room and give an empty
// rectangle.
VRect VI_FlatPainter::GetContentBounds(const VRect& inRect, const VI_ButtonDrawInfo& inInfo)
{
    switch (ShapeOf(inInfo.kind)) {
        case Shape::kCheck:
        case Shape::kRadio: {
            const double s = GetBoxSize(inInfo.kind);
            // Starts from the same rounded x as the drawn box, plus a gap of 3. For a side of 11
            // and a rectangle 100 wide at x 0, the label starts at 14 and is 86 wide.
            return VRect{std::round(inRect.x) + s + 3, inRect.y, std::max(0.0, inRect.width - s - 3), inRect.height};
        }
        case Shape::kPush:
        case Shape::kRound: {
            const vitheme::Insets in = vitheme::GetPushButtonContentInsets();
            return VRect{inRect.x + in.left, inRect.y + in.top, inRect.width - in.left - in.right,
                         inRect.height - in.top - in.bottom};
        }
        case Shape::kBevel:
        case Shape::kRoundBevel: return inRect.Inset(2, 2);
        case Shape::kPopup:
            // For a width of 100 the label runs from 6 to 82, which ends 2 before the arrow part
            // at 84.
            return VRect{inRect.x + 6, inRect.y + 2, std::max(0.0, inRect.width - std::min(16.0, inRect.width) - 8),
                         std::max(0.0, inRect.height - 4)};
        case Shape::kCombo:
            // The left margin is 4 instead of the popup's 6, but the right end is the same: 4 to
            // 82 for a width of 100.
            return VRect{inRect.x + 4, inRect.y + 2, std::max(0.0, inRect.width - std::min(16.0, inRect.width) - 6),
                         std::max(0.0, inRect.height - 4)};
        default: return VRect{};
    }
}

void VI_FlatPainter::DrawFrame(VGraphicContext& ioContext, const VRect& inRect, EVI_FrameKind inKind, int32_t inState,
                               bool inFocused, const Look& inLook, bool inPrinting)
{
    if (!(inRect.width > 0) || !(inRect.height > 0) || !(inRect.width < 1e6) || !(inRect.height < 1e6))
        return;
    // Printed frames use the light colours even when the screen look is dark.
    const bool dark = inLook.dark && !inPrinting;
    const VColor tertiary = vitheme::GetSystemColor(vitheme::ESystemColor::kTertiaryLabelColor, dark);
    const VColor quaternary = vitheme::GetSystemColor(vitheme::ESystemColor::kQuaternaryLabelColor, dark);
    ioContext.SaveContext();
    switch (inKind) {
        case EVI_FrameKind::kEditText:
            // The focus ring replaces the normal frame; it needs state 1 and is never printed.
            // Without it, state 1 only selects the stronger of the two line colours.
            if (inState == 1 && inFocused && !inPrinting) {
                DrawFocusRing(ioContext, inRect.Offset(-0.5, -0.5), inLook.focus);
                break;
            }
            ioContext.SetAntialiasing(false);
            ioContext.SetLineWidth(1);
            ioContext.SetLineColor(dark ? VColor(60, 60, 60) : VColor(255, 255, 255));
            // Two nested frames outside the text area: this pale one half a unit out, then the
            // visible one a full unit out, so neither is drawn over the text.
            ioContext.FrameRect(VRect{inRect.x - 0.5, inRect.y - 0.5, inRect.width + 1, inRect.height + 1});
            ioContext.SetLineColor(inState == 1 ? tertiary : quaternary);
            ioContext.FrameRect(VRect{inRect.x - 1, inRect.y - 1, inRect.width + 2, inRect.height + 2});
            break;
        case EVI_FrameKind::kListBox:
            if (inState == 1 && inFocused && !inPrinting) {
                DrawFocusRing(ioContext, VRect{inRect.x - 0.5, inRect.y - 0.5, inRect.width - 1, inRect.height - 1},
                              inLook.focus);
                break;
            }
            ioContext.SetAntialiasing(false);
            ioContext.SetLineWidth(1);
            ioContext.SetLineColor(inState == 1 ? tertiary : quaternary);
            // Grows by 1 where the edit text frame grows by 2, so the right and bottom edges fall
            // one unit further in. The focus ring above is shortened in the same way.
            ioContext.FrameRect(VRect{inRect.x - 1, inRect.y - 1, inRect.width + 1, inRect.height + 1});
            break;
        case EVI_FrameKind::kWell:
            ioContext.SetLineWidth(1);
            ioContext.SetLineColor(tertiary);
            ioContext.FrameRoundRect(StrokeRect(inRect), 6, 6);
            break;
        case EVI_FrameKind::kGroupBox: {
            // A faint rounded box: a light line over a lighter fill, both
            // blended so that they show on any background.
            const VRect box{inRect.x + 0.5, inRect.y + 2.5, inRect.width - 1, inRect.height - 3};
            // The box is 3 less high than the rectangle, so one that passed the size check above
            // can still come out empty here: a height of 2 gives -1.
            if (box.width > 0 && box.height > 0) {
                ioContext.SetFillColor(VColor(128, 128, 128, 23));
                ioContext.FillRoundRect(box, 6, 6);
                ioContext.SetLineWidth(1);
                ioContext.SetLineColor(dark ? VColor(204, 204, 204, 51) : VColor(0, 0, 0, 40));
                ioContext.FrameRoundRect(box, 6, 6);
            }
            break;
        }
    }
    (void)ioContext.RestoreContext();   // saved above
}

// Draws one tab of a bar, without label or focus ring. inStyle combines front or back with the
// state, inPosition gives the place in the bar, and a direction other than 0 or 1 means a vertical
// bar. False means a value out of range and nothing drawn.
bool VI_FlatPainter::DrawTab(VGraphicContext& ioContext, const VRect& inRect, int inStyle, int inPosition,
                             int inDirection, const Look& inLook)
{
    if (inStyle < 0 || inStyle > 6 || inPosition < 0 || inPosition > 3 || !(inRect.width >= 1) ||
        !(inRect.height >= 1) || !(inRect.width < 1e6) || !(inRect.height < 1e6) || !std::isfinite(inRect.x) ||
        !std::isfinite(inRect.y))
        return false;
    const vitheme::FlatPalette& palette = vitheme::GetFlatPalette(inLook.dark);
    // Front tabs take the accent while available in an active window.
    static constexpr int32_t kStateOfStyle[7] = {kVI_StateActive,     kVI_StatePressed,  kVI_StateInactive,
                                                 kVI_StateActive,     kVI_StateInactive, kVI_StateUnavailable,
                                                 kVI_StateUnavailable};
    // Styles 3, 4 and 6 are the front tab when active, inactive and unavailable; 0, 1, 2 and 5 are
    // back tabs.
    const bool front = inStyle == 3 || inStyle == 4 || inStyle == 6;
    Fill fill = FillFor(kStateOfStyle[inStyle], front && inStyle == 3, palette);
    // Styles 4 and 6 share their states with the back styles 2 and 5, so the face is replaced by a
    // border colour to keep the front tab distinguishable.
    if (front && inStyle != 3)
        fill.face = inStyle == 4 ? palette.border : palette.borderDisabled;
    const bool horizontal = inDirection == 0 || inDirection == 1;
    const VRect r = StrokeRect(inRect);
    // At most 4 and at most half the tab's thickness, so that opposite corners do not run past
    // each other: a horizontal tab 6 high gets 3, and one 1 high gets square corners.
    const double radius = std::min(4.0, std::floor((horizontal ? inRect.height : inRect.width) / 2));
    // Position 0 is the first tab, 1 a middle one, 2 the last, and 3 a single tab rounded at both
    // ends. Start is left or top, end is right or bottom.
    const bool roundStart = inPosition == 0 || inPosition == 3, roundEnd = inPosition == 2 || inPosition == 3;
    // The outline: square where the tab meets its neighbours, rounded at
    // the ends of the bar.
    ovak::VGraphicPath path;
    const double x = r.x, y = r.y, rt = r.GetRight(), b = r.GetBottom();
    const double startR = roundStart ? radius : 0, endR = roundEnd ? radius : 0;
    // How far the control points lie from the ends of each corner curve; 0.5523 of the radius is
    // the usual factor for a quarter circle made of one cubic curve. A radius of 4 gives about
    // 2.2.
    const double ks = 0.5523 * startR, ke = 0.5523 * endR;
    if (horizontal) {
        path.MoveTo({x + startR, y});
        path.LineTo({rt - endR, y});
        // With a radius of 0 the lines already meet in the corner, so the curve is left out.
        if (endR > 0)
            path.CurveTo({rt - endR + ke, y}, {rt, y + endR - ke}, {rt, y + endR});
        path.LineTo({rt, b - endR});
        if (endR > 0)
            path.CurveTo({rt, b - endR + ke}, {rt - endR + ke, b}, {rt - endR, b});
        path.LineTo({x + startR, b});
        if (startR > 0)
            path.CurveTo({x + startR - ks, b}, {x, b - startR + ks}, {x, b - startR});
        path.LineTo({x, y + startR});
        if (startR > 0)
            path.CurveTo({x, y + startR - ks}, {x + startR - ks, y}, {x + startR, y});
    } else {
        // The same clockwise walk for a vertical bar, but here the start radius rounds both top
        // corners and the end radius both bottom ones.
        path.MoveTo({x, y + startR});
        if (startR > 0)
            path.CurveTo({x, y + startR - ks}, {x + startR - ks, y}, {x + startR, y});
        path.LineTo({rt - startR, y});
        if (startR > 0)
            path.CurveTo({rt - startR + ks, y}, {rt, y + startR - ks}, {rt, y + startR});
        path.LineTo({rt, b - endR});
        if (endR > 0)
            path.CurveTo({rt, b - endR + ke}, {rt - endR + ke, b}, {rt - endR, b});
        path.LineTo({x + endR, b});
        if (endR > 0)
            path.CurveTo({x + endR - ke, b}, {x, b - endR + ke}, {x, b - endR});
    }
    path.Close();
    ioContext.SaveContext();
    ioContext.SetFillColor(fill.face);
    ioContext.SetLineColor(fill.border);
    ioContext.SetLineWidth(1);
    // The fill comes first so that it does not cover the inner half of the outline.
    ioContext.FillPath(path);
    ioContext.FramePath(path);
    (void)ioContext.RestoreContext();   // saved just above
    return true;
}
