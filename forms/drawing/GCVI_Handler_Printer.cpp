// The printing drawing handler: print colours, best sizes, frames by border
// style, the flat drawing of every control kind and the top-only tab strip.
#include "forms/drawing/detail/GCVI_Handler_Printer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicContextScopes.h"
#include "platform/graphics/VGraphicPath.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VPoint;
using ovak::VRect;

namespace {

using gcvi::kBlack;
using gcvi::kWhite;

using gcvi::IsDrawable;

// Strokes with whatever colour, width and pattern the context holds at that moment, so callers set
// those first. Both end points are passed as given, which is why callers subtract 1 from a right
// or bottom edge themselves.
void Line(VGraphicContext& gc, double x1, double y1, double x2, double y2) { gc.DrawLine({x1, y1}, {x2, y2}); }

}  // namespace

GCVI_Handler_Printer::~GCVI_Handler_Printer() = default;

// The base set-up runs first, then the three frame colours are assigned, so these values win over
// anything the base class may put in the same fields. The highlight is plain white: on white paper
// its strokes clear a band between the two greys instead of showing as a line.
void GCVI_Handler_Printer::DoInit()
{
    GCVI_Handler::DoInit();
    fDarkGrey = VColor(0xA3, 0xA3, 0xA3);
    fLightGrey = VColor(0xBF, 0xBF, 0xBF);
    fHighlight = kWhite;
}

// ---- Colours

bool GCVI_Handler_Printer::DoResolveAutomaticColor(int inKind, VColor& ioColor, EAutoStyleSheetType inSheet)
{
    // The base class gets the first say, and the table below is reached only for kinds it
    // declines. A kind that neither knows returns false, and the switch leaves ioColor as it was.
    if (GCVI_Handler::DoResolveAutomaticColor(inKind, ioColor, inSheet))
        return true;
    switch (inKind) {
        case -1:
        case -14: ioColor = kBlack; return true;
        case -2:
        case -4:
        case -8:
        case -10:
        case -11:
        case -12: ioColor = kWhite; return true;
        case -3: ioColor = VColor(0x77, 0x77, 0x77); return true;
        case -5: ioColor = VColor(0xDD, 0xDD, 0xDD); return true;
        case -6: ioColor = VColor(0xEE, 0xEE, 0xEE); return true;
        case -7:
        case -9:
        case -13:
        case -15:
        case -61:
        case -62: ioColor = VColor(0xCC, 0xCC, 0xCC); return true;
        case -63: ioColor = VColor(0x0C, 0x0C, 0x0C); return true;
        default: return false;
    }
}

// Both results are written conditionally, so the caller must pass in usable colours. For a kind
// above 19 with an automatic line foreground, outFore keeps the incoming value; outBack does too
// when the background is not of the RGB kind. Kinds up to 19 fall back to black on white in those
// cases.
void GCVI_Handler_Printer::DoGetCol(VIObj& ioObj, VColor& outFore, VColor& outBack)
{
    const bool printing = ioObj.IsPrinting();
    const short fore = ioObj.fForeColor.GetAutomaticColor();
    if (fore == V8ZColor::kKind_AutomaticLine) {
        if (ioObj.fKind <= 19)
            outFore = kBlack;
    } else {
        GetTheCol(ioObj.fForeColor, outFore, printing, kAutoStyleSheet_None);
    }
    if (ioObj.fBackColor.GetAutomaticColor() == V8ZColor::kKind_RGB)
        GetTheCol(ioObj.fBackColor, outBack, printing, kAutoStyleSheet_None);
    else if (ioObj.fKind <= 19)
        outBack = kWhite;
}

// ---- Sizes and rectangles

void GCVI_Handler_Printer::DoGetBackgroundBounds(VIObj& ioObj, VRect& outRect)
{
    // A default button gets a ring that xDraw_PushButton draws 4 points outside fVRect, so its
    // background has to reach beyond the button. The negative inset grows the rectangle: a 100 by
    // 20 button at 0,0 gives -5,-5 with size 110 by 30. Other push buttons report their own
    // rectangle.
    if (ioObj.fKind == kVI_PushButton) {
        outRect = ioObj.fVRect;
        if ((ioObj.fFlags & kVI_FlagDefaultButton) != 0)
            outRect = outRect.Inset(-5, -5);
        return;
    }
    GCVI_Handler::DoGetBackgroundBounds(ioObj, outRect);
}

// Ignores the point and derives the rectangle from the kind alone. The offsets match the label
// position in xDraw_CheckBoxOrRadio: an 11-point box plus a 3-point gap is 14, a 12-point circle
// plus 3 is 15. Change them together, or the text will jump when editing starts. On false, outRect
// is untouched.
bool GCVI_Handler_Printer::GetTextRectForEditInPlace(VIObj& ioObj, const ovak::VPointOf<double>&, VRect& outRect)
{
    const VRect r = ioObj.fVRect;
    switch (ioObj.fKind) {
        case kVI_CheckBox: outRect = VRect{r.x + 14, r.y, r.width - 14, r.height}; return true;
        case kVI_Radio: outRect = VRect{r.x + 15, r.y, r.width - 15, r.height}; return true;
        case kVI_PushButton: outRect = r.Inset(2, 4); return true;
        default: return false;
    }
}

// Leaves a 2-point margin and then takes 16 points off the right for the arrow column drawn by
// xDraw_Popup. A 100 by 20 combo at 0,0 gives an edit area at 2,2 of 80 by 16.
void GCVI_Handler_Printer::DoGetComboTERect(VIObj& ioObj, VRect& outRect)
{
    outRect = ioObj.fVRect.Inset(2, 2);
    outRect.width -= 16;
}

// Starts from the object's current size, so a kind that is not handled returns 0 with that size
// still in outSize. A handled kind returns 1, except that the kVI_Bool case passes on its helper's
// result.
int32_t GCVI_Handler_Printer::DoGetBestSize(VIObj& ioObj, ovak::VPointOf<double>& outSize, short inLimit)
{
    outSize.x = ioObj.fWidth;
    outSize.y = ioObj.fHeight;
    // Limits below 1 mean no cap. Otherwise the padded width is capped, not the text width: text
    // 70 wide on a push button becomes 78, and a limit of 60 then gives 60. The height is not
    // recalculated for a capped width.
    auto limited = [&](double inWidth) { return inLimit >= 1 ? std::min<double>(inWidth, inLimit) : inWidth; };
    double w = 0, h = 0;
    switch (ioObj.fKind) {
        case kVI_PushButton:
            MeasureText(ioObj, ioObj.fTitle, w, h, 0);
            outSize.x = limited(w + 8);
            outSize.y = h + 8;
            return 1;
        case kVI_Radio:
        case kVI_CheckBox: {
            // Without a title there is just the mark to show, so the size is a fixed 12 by 12
            // whatever the limit is.
            if (ioObj.fTitle.IsEmpty()) {
                outSize.x = 12;
                outSize.y = 12;
                return 1;
            }
            VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
            // The 19 points kept for the mark and its spacing come off the limit before the text
            // is measured, so a limit of 100 leaves 81 for the title.
            double boxWidth = inLimit < 1 ? double(inLimit) : double(inLimit) - 19;
            double height = 0;
            if (gc != nullptr) {
                if (boxWidth < 0)
                    boxWidth = 0;   // no limit
                gc->GetTextBoxSize(ioObj.fTitle, boxWidth, height, inLimit >= 1);
            }
            // The reserved 19 points are added back after measuring: text 50.2 wide gives 51 + 19
            // = 70. Drawing starts the label 14 or 15 points in, so a little slack remains on the
            // right. The height does not drop below 12, which keeps room for the radio circle.
            outSize.x = std::ceil(boxWidth) + 19;
            outSize.y = std::max(12.0, std::ceil(height));
            return 1;
        }
        case kVI_Bool: return _GetBestSizeForBoolObject(ioObj, outSize, inLimit);
        case kVI_DropDown:
            MeasureText(ioObj, ioObj.fTitle, w, h, 0);
            outSize.x = limited(w + 16);
            outSize.y = h + 4;
            return 1;
        case kVI_Combo:
            MeasureText(ioObj, ioObj.fTitle, w, h, 0);
            outSize.x = limited(w + 24);
            outSize.y = h + 4;
            return 1;
        case kVI_Stepper:
            outSize.x = 17;
            outSize.y = 23;
            return 1;
        default: return 0;
    }
}

// Draws nothing; it only turns the object's style into the one to draw. Styles other than 6 pass
// through unchanged. Style 6 becomes a plain frame, 1, for the listed object types and -1 for the
// others, which matches no case in xDraw_Area and so gives no frame.
short GCVI_Handler_Printer::_TryDrawSystemAppearance(VIObj& ioObj)
{
    if (ioObj.fStyle != 6)
        return short(ioObj.fStyle);
    switch (ioObj.fObjectType) {
        case -1:
        case 0:
        case 1:
        case 6:
        case 18:
        case 22:
        case 23:
        case 39: return 1;
        default: return -1;
    }
}

// Ignores the rectangle, state and options handed in and frames fVRect with the context's present
// line settings, so every state looks the same on paper.
void GCVI_Handler_Printer::_DrawButtonFrame(VIObj& ioObj, const VRect&, VI_DrawState, bool, int, short)
{
    if (VGraphicContext* gc = ioObj.fGC.GetGraphicContext())
        gc->FrameRect(ioObj.fVRect);
}

// ---- Frames

void GCVI_Handler_Printer::xDraw_Rect(VIObj& ioObj)
{
    // The frame styles 3, 4 and 5 also move the object's own rectangle inwards, so whatever is
    // drawn after this call lands inside the border. Code that still needs the outer rectangle
    // must copy it beforehand.
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VRect R = ioObj.fVRect;
    switch (ioObj.fStyle) {
        case 3:
        case 4: {
            // Styles 3 and 4 share the geometry and swap the two greys. Style 3 has dark top and
            // left edges and light right and bottom ones; style 4 is the reverse.
            const bool raised = ioObj.fStyle == 3;
            const double x = R.x, y = R.y, w = R.width, h = R.height;
            gc->SetLineColor(raised ? fDarkGrey : fLightGrey);
            Line(*gc, x, y + h - 1, x, y);
            Line(*gc, x, y, x + w - 1, y);
            gc->SetLineColor(raised ? fLightGrey : fDarkGrey);
            Line(*gc, x + w - 1, y, x + w - 1, y + h - 1);
            Line(*gc, x + w - 1, y + h - 1, x - 1, y + h - 1);
            // The inner frame reuses the last colour set, the one of the right and bottom edges.
            // The shrunken rectangle is then stored back: a 100 by 50 object at 0,0 ends as 1,1
            // with size 98 by 48.
            R = R.Inset(1, 1);
            gc->SetLineWidth(1);
            gc->FrameRect(R);
            ioObj.SetVRect(R);
            break;
        }
        case 2:
            // The pattern stays on the context after the stroke, so it is put back to solid
            // straight afterwards; otherwise the next frame or line drawn would come out dotted
            // too.
            gc->SetLineWidth(ioObj.fLineWidth);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            gc->FrameRect(R);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        // For an area the frame is built 3 points outside the rectangle. For other kinds the
        // object is shrunk by 3 instead, while R, copied earlier, still marks the original outer
        // edge where the frame is drawn.
        case 5: {
            if (ioObj.fKind == kVI_Area)
                R = R.Inset(-3, -3);
            else
                ioObj.InsetRect(3, 3);
            // The wide highlight goes down first, 1 point in, and R then returns to the outer edge
            // so that the thin greys are drawn over it. In the other order the 2-point stroke
            // could cover them.
            R = R.Inset(1, 1);
            gc->SetLineColor(fHighlight);
            gc->SetLineWidth(2);
            gc->FrameRect(R);
            R = R.Inset(-1, -1);
            gc->SetLineWidth(1);
            // Two opposite bevels make the groove. With a 100 by 50 frame at 0,0 the dark lines
            // run along y 0 and x 0 and along y 46 and x 96; the light ones run along y 3 and x 3
            // and along y 49 and x 99.
            const double x = R.x, y = R.y, w = R.width, h = R.height;
            gc->SetLineColor(fDarkGrey);
            Line(*gc, x + w - 2, y, x, y);
            Line(*gc, x, y, x, y + h - 2);
            Line(*gc, x + 3, y + h - 4, x + w - 4, y + h - 4);
            Line(*gc, x + w - 4, y + h - 4, x + w - 4, y + 3);
            gc->SetLineColor(fLightGrey);
            Line(*gc, x + w - 5, y + 3, x + 3, y + 3);
            Line(*gc, x + 3, y + 3, x + 3, y + h - 5);
            Line(*gc, x, y + h - 1, x + w - 1, y + h - 1);
            Line(*gc, x + w - 1, y + h - 1, x + w - 1, y);
            ioObj.InsetRect(1, 1);
            break;
        }
        // A style without a case here, such as 1, gets no frame and is marked on the object
        // instead. The early return above for a missing context or an undrawable rectangle leaves
        // the mark alone.
        default: ioObj.fUnhandledStyle = 1; break;
    }
}

void GCVI_Handler_Printer::xDraw_Area(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    // The frame is placed 1 point outside the object, so it does not cover the area's content. The
    // switch uses the translated style rather than fStyle, so that style 6 can end up as a plain
    // frame.
    const VRect R = ioObj.fVRect.Inset(-1, -1);
    const short style = _TryDrawSystemAppearance(ioObj);
    switch (style) {
        case 1:
        case 2: {
            ovak::StSetAntiAliasing_NoRetain aa(gc, false);
            if (style == 2)
                (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            gc->FrameRect(R);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        }
        case 3:
        case 4: {
            // The bevel is mixed from fixed black and white and does not use the object's colours.
            // Styles 3 and 4 again differ only in which pair of edges gets the black.
            const VColor middle = _GetMiddleColor(kBlack, kWhite);
            const bool raised = style == 3;
            const double x = R.x, y = R.y, r = R.GetRight(), b = R.GetBottom();
            gc->SetLineColor(raised ? middle : kBlack);
            Line(*gc, x, b, x, y);
            Line(*gc, x, y, r, y);
            gc->SetLineColor(raised ? kBlack : middle);
            Line(*gc, r, y, r, b);
            Line(*gc, r, b, x, b);
            break;
        }
        // Borrows the groove from xDraw_Rect, which switches on fStyle; that is 5 here too, since
        // the helper above passes it through. The object is grown by 1 first so the groove starts
        // from the same outer position as the other area frames, and the last call takes that
        // growth back.
        case 5:
            ioObj.InsetRect(-1, -1);
            xDraw_Rect(ioObj);
            ioObj.InsetRect(1, 1);
            break;
        default: break;
    }
}

void GCVI_Handler_Printer::xDraw_RoundRect(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VRect R = ioObj.fVRect;
    // The radius is fitted to the rectangle once and reused for all the nested frames. The frame
    // calls take twice the radius for each direction, so a fitted radius of 8 is passed as 16, 16.
    const double r = ioObj.AjustCornerRadius(R, ioObj.fCornerRadius, 0);
    switch (ioObj.fStyle) {
        case 5:
            gc->SetLineWidth(1);
            gc->SetLineColor(fDarkGrey);
            gc->FrameRoundRect(R, 2 * r, 2 * r);
            R = R.Inset(1, 1);
            gc->SetLineColor(fHighlight);
            gc->SetLineWidth(2);
            gc->FrameRoundRect(R, 2 * r, 2 * r);
            R = R.Inset(2, 2);
            gc->SetLineWidth(1);
            gc->SetLineColor(fLightGrey);
            gc->FrameRoundRect(R, 2 * r, 2 * r);
            break;
        case 2:
            gc->SetLineWidth(ioObj.fLineWidth);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            gc->FrameRoundRect(R, 2 * r, 2 * r);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        default: ioObj.fUnhandledStyle = 1; break;
    }
}

void GCVI_Handler_Printer::xDraw_Oval(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VRect R = ioObj.fVRect;
    switch (ioObj.fStyle) {
        case 3:
        case 4: {
            const bool raised = ioObj.fStyle == 3;
            // The clip triangles are built on a rectangle grown by twice the line width, so that
            // they cut the oval along the diagonal but not through the outer half of its stroke.
            const VRect G = R.Inset(-2.0 * ioObj.fLineWidth, -2.0 * ioObj.fLineWidth);
            const double x = G.x, y = G.y, w = G.width, h = G.height;
            // The oval has no separate edges to colour, so it is framed twice, each time through a
            // triangle. The split runs from top left to bottom right: the first triangle covers
            // the top right half, the second the bottom left half.
            ovak::VGraphicPath upper, lower;
            upper.MoveTo({x + w, y});
            upper.LineTo({x, y});
            upper.LineTo({x + w, y + h});
            upper.Close();
            lower.MoveTo({x + w, y + h});
            lower.LineTo({x, y + h});
            lower.LineTo({x, y});
            lower.Close();
            gc->SaveContext();
            gc->ClipPath(upper);
            gc->SetLineColor(raised ? fLightGrey : fDarkGrey);
            gc->FrameOval(R);
            (void)gc->RestoreContext();   // saved above
            // The first clip has been dropped by the restore before this save. Each half needs its
            // own pair, because both clips in force together would leave next to nothing of the
            // oval visible.
            gc->SaveContext();
            gc->ClipPath(lower);
            gc->SetLineColor(raised ? fDarkGrey : fLightGrey);
            gc->FrameOval(R);
            (void)gc->RestoreContext();   // saved above
            break;
        }
        case 2:
            gc->SetLineWidth(ioObj.fLineWidth);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            gc->FrameRoundRect(R, 10, 10);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        case 5:
            // Each inset works on the result of the one before, so the three ovals lie 1, 0 and 3
            // points inside fVRect. The thin grey comes last, inside the two wide highlight
            // strokes.
            R = R.Inset(1, 1);
            gc->SetLineColor(fHighlight);
            gc->SetLineWidth(2);
            gc->FrameOval(R);
            R = R.Inset(-1, -1);
            gc->FrameOval(R);
            R = R.Inset(3, 3);
            gc->SetLineWidth(1);
            gc->SetLineColor(fLightGrey);
            gc->FrameOval(R);
            break;
        default: ioObj.fUnhandledStyle = 1; break;
    }
}

void GCVI_Handler_Printer::xDraw_Line(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    // A line may have zero or negative width or height, so the rectangle test used by the other
    // methods would not fit here. The sizes are tested as not below the limit because a NaN fails
    // every comparison and is rejected that way too.
    const VRect R = ioObj.fVRect;
    if (!std::isfinite(R.x) || !std::isfinite(R.y) || !(std::abs(R.width) < 1e6) || !(std::abs(R.height) < 1e6))
        return;
    VPoint start{R.x, R.y}, end{R.x + R.width, R.y + R.height};
    // The rectangle holds just the line's box, and this flag picks the diagonal. For 10,20 with
    // size 30 by 40 the line runs from 10,20 to 40,60, or reversed from 10,60 to 40,20.
    if (ioObj.fReverseDiagonal) {
        start = VPoint{R.x, R.y + R.height};
        end = VPoint{R.x + R.width, R.y};
    }
    const short fore = ioObj.fForeColor.GetAutomaticColor(), back = ioObj.fBackColor.GetAutomaticColor();
    // Plain means automatic colours or black on white. Such a line gets the fixed greys; a
    // coloured one keeps the current line colour for the first stroke and takes a mix of the
    // object's colours for the second.
    const bool plain = fore == -1 || back == -2 ||
                       (ioObj.fDrawForeColor == kBlack && ioObj.fDrawBackColor == kWhite);
    const unsigned char reverse = ioObj.fReverseDiagonal ? 1 : 0;
    switch (ioObj.fStyle) {
        case 1:
        case 2:
            if (ioObj.fStyle == 2)
                (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
            gc->SetLineWidth(ioObj.fLineWidth);
            _DrawLine(gc, R, ioObj.fLineWidth, ioObj.fLineWidth, reverse);
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
            break;
        case 3:
        case 4: {
            const bool raised = ioObj.fStyle == 3;
            if (plain)
                gc->SetLineColor(raised ? fLightGrey : fDarkGrey);
            // The first stroke is moved 1 point to the side so that the pair reads as a ridge: a
            // vertical line moves right, a horizontal one down. When both sizes are 0 it counts as
            // vertical, so it moves one way only. The unshifted stroke follows.
            const double dx = R.width == 0 ? 1 : 0, dy = R.height == 0 && R.width != 0 ? 1 : 0;
            gc->DrawLine({start.x + dx, start.y + dy}, {end.x + dx, end.y + dy});
            gc->SetLineColor(plain ? (raised ? fDarkGrey : fLightGrey) : _GetMiddleColor(ioObj));
            gc->DrawLine(start, end);
            break;
        }
        case 5: {
            gc->SetLineWidth(1);
            const double x = start.x, y = start.y;
            // Near-zero sizes are treated as exactly upright or level, since a computed rectangle
            // may miss 0 by a rounding error. Upright lines use three columns: at x 10, white is
            // drawn at 10, the highlight at 11 and light grey at 12. Level lines do the same in
            // rows.
            if (std::abs(R.width) < 0.000001) {
                const double y2 = end.y;
                gc->SetLineColor(kWhite);
                Line(*gc, x + 1, y, x, y);
                Line(*gc, x, y, x, y2 - 1);
                gc->SetLineColor(fHighlight);
                Line(*gc, x + 1, y + 1, x + 1, y2 - 1);
                gc->SetLineColor(fLightGrey);
                Line(*gc, x + 1, y2, x + 2, y2);
                Line(*gc, x + 2, y + 1, x + 2, y2);
            } else if (std::abs(R.height) < 0.000001) {
                const double x2 = end.x;
                gc->SetLineColor(kWhite);
                Line(*gc, x, y + 1, x, y);
                Line(*gc, x, y, x2 - 1, y);
                gc->SetLineColor(fHighlight);
                Line(*gc, x + 1, y + 1, x2 - 1, y + 1);
                gc->SetLineColor(fLightGrey);
                Line(*gc, x + 1, y + 2, x2, y + 2);
                Line(*gc, x2, y + 1, x2, y + 1);
            } else {
                gc->SetLineColor(fLightGrey);
                gc->DrawLine({start.x + 2, start.y + 1}, end);
                gc->SetLineColor(kWhite);
                gc->DrawLine({start.x + 4, start.y}, {end.x + 4, end.y});
            }
            break;
        }
        default: ioObj.fUnhandledStyle = 1; break;
    }
}

// ---- Controls

void GCVI_Handler_Printer::xDraw_Background(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    // An automatic background prints as white here, whatever the screen would show; only an
    // explicit RGB colour is taken from the object. The fill covers fVRect alone, not the wider
    // bounds reported by DoGetBackgroundBounds.
    gc->SetFillColor(ioObj.fBackColor.GetAutomaticColor() == V8ZColor::kKind_RGB ? ioObj.fBackColor.GetColor()
                                                                                  : kWhite);
    gc->FillRect(ioObj.fVRect);
}

void GCVI_Handler_Printer::xDraw_PushButton(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    const VRect R = ioObj.fVRect;
    // The ring of a default button is filled as well as framed, and the fill runs under the whole
    // button, so it must come before the body. The width and pattern are then reset so that the
    // button's own outline is thin and solid.
    if ((ioObj.fFlags & kVI_FlagDefaultButton) != 0) {
        gc->SetLineWidth(3);
        if (!ioObj.IsEnabled())
            (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternGray);
        gc->FillRoundRect(R.Inset(-4, -4), 14, 14);
        gc->FrameRoundRect(R.Inset(-4, -4), 14, 14);
        (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
        gc->SetLineWidth(1);
    }
    // States 0, 2 and 3 look alike on paper. State 1 swaps the colours: the body takes the
    // foreground, and the text colour is changed to the background before the title is drawn. In
    // any other state the body is left out but the title still appears.
    switch (ioObj.fDrawState) {
        case 0:
        case 2:
        case 3:
            gc->SetFillColor(ioObj.fDrawBackColor);
            gc->FillRoundRect(R, 10, 10);
            gc->FrameRoundRect(R, 10, 10);
            break;
        case 1:
            gc->SetFillColor(ioObj.fDrawForeColor);
            gc->SetLineColor(ioObj.fDrawForeColor);
            gc->FillRoundRect(R, 10, 10);
            gc->FrameRoundRect(R, 10, 10);
            gc->SetTextColor(ioObj.fDrawBackColor);
            break;
        default: break;
    }
    DrawText(ioObj, ioObj.fTitle, R, ovak::AL_CENTER, ovak::AL_CENTER, 0x112, 0, nullptr);
}

void GCVI_Handler_Printer::xDraw_CheckBoxOrRadio(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    const bool check = ioObj.fKind == kVI_CheckBox;
    const double s = check ? 11 : 12;
    VRect R = ioObj.fVRect;
    const double scale = ioObj.fScaleFactor;
    // Above scale 1 the box moves right by half a point and keeps fractional coordinates. At scale
    // 1 or below it is rounded to whole points, since it is drawn without smoothing: with y 10 and
    // height 20, the check box lands at 14.5 and is moved to 15.
    if (scale > 1)
        R = R.Offset(0.5, 0);
    VRect box{R.x, R.y + (R.height - s) / 2, s, s};
    if (scale <= 1)
        box = VRect{std::round(box.x), std::round(box.y), s, s};
    const VRect label{R.x + s + 3, R.y, R.width - s - 3, R.height};
    if (check) {
        {
            ovak::StSetAntiAliasing_NoRetain aa(gc, false);
            gc->FrameRect(box);
        }
        // Value 2 counts only when the object allows three states and shows as a filled square
        // inset by 2, 7 points wide in the 11-point box. Without the flag a value of 2 leaves the
        // box empty, just like 0.
        if ((ioObj.fFlags & kVI_FlagThreeState) != 0 && ioObj.fValue == 2) {
            gc->SetFillColor(vitheme::GetStandardColor(11));
            gc->FillRect(box.Inset(2, 2));
            gc->FrameRect(box.Inset(2, 2));
        } else if (ioObj.fValue == 1) {
            const double x = box.x, y = box.y, w = box.width, h = box.height;
            ovak::StSetAntiAliasing_NoRetain aa(gc, scale > 1);
            if (scale <= 1) {
                Line(*gc, x + 2, y + 2, x + w - 1, y + h - 1);
                Line(*gc, x + w - 2, y + 2, x + 1, y + h - 1);
            } else {
                Line(*gc, x, y + 1, x + w - 1, y + h);
                Line(*gc, x + w - 1, y + 1, x, y + h);
            }
        }
    } else {
        gc->FrameOval(box);
        if (ioObj.fValue == 1) {
            gc->SetFillColor(vitheme::GetStandardColor(11));
            gc->FillOval(box.Inset(3, 3));
        }
    }
    // The font has to be in place before the title is measured below, because the text box and its
    // vertical position are worked out from that measurement.
    if (ioObj.IsPrinting())
        ioObj.ApplyFontSettings(false);
    if (ioObj.fTitle.IsEmpty() || !IsDrawable(label))
        return;
    // The label width goes in as the wrapping limit and the measured width comes back. One point
    // is added to the rounded-up result so the text does not wrap again when drawn, but never
    // beyond the label itself.
    double w = label.width, h = 0;
    gc->GetTextBoxSize(ioObj.fTitle, w, h, true);
    VRect text{label.x, label.y, std::min(label.width, std::ceil(w) + 1), h};
    // Text that fits is centred on a whole-point offset: 13 points in a height of 20 starts 3
    // down. Text that is too tall starts at the top and is held to the object's height, so its
    // first lines stay visible.
    if (h <= R.height)
        text.y = R.y + std::floor((R.height - h) / 2);
    else
        text = VRect{label.x, R.y, text.width, R.height};
    gc->SaveContext();
    DrawText(ioObj, ioObj.fTitle, text, ovak::AL_LEFT, ovak::AL_LEFT, 0x1000, 0, nullptr);
    (void)gc->RestoreContext();   // saved above
    // The focus frame hugs the text rather than the whole control. An object without a title has
    // already returned above, so it shows no focus when printed.
    if ((ioObj.fFlags & kVI_FlagFocus) != 0) {
        ovak::StSetAntiAliasing_NoRetain aa(gc, false);
        (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
        gc->FrameRect(text.Inset(-1, -1));
        (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
    }
}

void GCVI_Handler_Printer::xDraw_Popup(VIObj& ioObj)
{
    // The order of the tests matters: the context is checked first, then the helper may deal with
    // the popup itself, and its true result ends the drawing here.
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || _DrawInvisiblePopup(ioObj) || !IsDrawable(ioObj.fVRect))
        return;
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    VRect R = ioObj.fVRect;
    if (ioObj.fScaleFactor > 1)
        R = R.Inset(0.5, 0.5);
    gc->SaveContext();
    gc->SetFillColor(kWhite);
    gc->SetLineColor(kBlack);
    gc->FillRect(R);
    gc->FrameRect(R);
    gc->ClipRect(R);
    // The arrow column takes the right 16 points, with a divider on its left edge. The text later
    // gives up 17, the column plus the divider: in a popup 100 wide, the arrow starts at 84 and
    // the text stops at 83.
    const VRect arrow{R.GetRight() - 16, R.y, 16, R.height};
    Line(*gc, arrow.x, R.y + 1, arrow.x, R.GetBottom());
    if (ioObj.fKind != kVI_Combo)
        gc->SetFillColor(kBlack);
    DrawPopupArrow(*gc, arrow, 8, false);
    if (!ioObj.IsEnabled())
        gc->SetTextColor(fDarkGrey);
    R.width -= 17;
    DrawText(ioObj, ioObj.fTitle, R, ovak::AL_LEFT, ovak::AL_LEFT, 0x112, 0, nullptr);
    (void)gc->RestoreContext();   // saved above
}

// Combos and popups share one drawing; xDraw_Popup tells them apart by fKind where it sets the
// arrow's fill colour.
void GCVI_Handler_Printer::xDraw_Combo(VIObj& ioObj) { xDraw_Popup(ioObj); }

void GCVI_Handler_Printer::xDraw_GroupBox(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VRect R = ioObj.fVRect;
    const ovak::VFontMetrics metrics = gc->GetFontMetrics();
    // Moves the top edge down by half the font height so that it runs through the middle of the
    // title, and chooses the shift so that the edge falls on a whole point. With y 10.3 and a font
    // height of 13, 16.8 is rounded up to 17, a shift of 6.7.
    const double d = std::ceil((metrics.GetAscent() + metrics.GetDescent()) / 2 + R.y) - R.y;
    R = VRect{std::round(R.x), std::round(R.y + d), std::round(R.width), std::round(R.height - d)};
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    if (ioObj.fTitle.IsEmpty() || R.width <= 8) {
        gc->FrameRect(R);
        return;
    }
    double tw = 0, th = 0;
    MeasureText(ioObj, ioObj.fTitle, tw, th, 0x10);
    VRect title{R.x + 6, ioObj.fVRect.y, tw, th};
    // Justification 9 puts the title 6 points from the right edge and 11 centres it; all other
    // values keep the 6-point left margin set above.
    if (ioObj.fJustification == 9)
        title.x = R.x + R.width - 6 - tw;
    else if (ioObj.fJustification == 11)
        title.x = R.x + (R.width - tw) / 2;
    unsigned options = 0x110;
    // With less than 8 points to spare the justification is dropped and the title is held to the
    // frame width less 6 on each side. A title 95 wide in a frame of 100 starts 6 in and gets 88
    // points, with other text options.
    if (R.width - tw < 8) {
        title.x = R.x + 6;
        title.width = R.width - 12;
        options = 0x112;
    }
    R = R.Inset(1, 0);
    // The path starts at the title's left edge, goes round the box and ends at the title's right
    // edge. It is left open on purpose: closing it would draw a line through the title.
    ovak::VGraphicPath path;
    path.MoveTo({title.x, R.y});
    path.LineTo({R.x, R.y});
    path.LineTo({R.x, R.GetBottom()});
    path.LineTo({R.GetRight(), R.GetBottom()});
    path.LineTo({R.GetRight(), R.y});
    path.LineTo({title.x + title.width, R.y});
    gc->FramePath(path);
    if (tw < R.width)
        DrawText(ioObj, ioObj.fTitle, title, ovak::AL_LEFT, ovak::AL_LEFT, options, 0, nullptr);
}

void GCVI_Handler_Printer::xDraw_3DFrameButton(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    gc->SetLineWidth(1);
    gc->SetLineColor(kBlack);
    gc->FrameRect(ioObj.fVRect);
}

void GCVI_Handler_Printer::xDraw_ButtonGrid(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    // For this kind the object's minimum holds the column count and the maximum the row count;
    // fractions are cut off, so 3.9 means 3. A grid with no cells, or with more cells than whole
    // points in either direction, is not drawn.
    double minimum = 0, maximum = 0;
    ioObj.GetMinMax(minimum, maximum);
    // Columns and rows saturate to what a grid can hold.
    const int columns = int(std::clamp(std::trunc(minimum), 0.0, 32767.0));
    const int rows = int(std::clamp(std::trunc(maximum), 0.0, 32767.0));
    if (columns < 1 || rows < 1 || columns > int(ioObj.fVRect.width) || rows > int(ioObj.fVRect.height))
        return;
    const VRect G = ioObj.fVRect;
    // Returns the far edge of each cell, not the start. Every step divides what is left by the
    // cells still to place, so the rounding loss is spread out: 0 to 100 in three cells gives 33,
    // 66 and 100, where a fixed width of 33 would stop at 99.
    auto boundaries = [](double inStart, double inEnd, int inCount) {
        std::vector<double> edges;
        double p = inStart;
        for (int left = inCount; left > 0; --left) {
            p = std::trunc(p + (inEnd - p) / left);
            edges.push_back(p);
        }
        return edges;
    };
    const std::vector<double> xs = boundaries(G.x, G.GetRight(), columns);
    const std::vector<double> ys = boundaries(G.y, G.GetBottom(), rows);
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    gc->SetLineWidth(1);
    for (double b : xs) {
        gc->SetLineColor(fLightGrey);
        Line(*gc, b - 2, G.y, b - 2, G.GetBottom() - 1);
        gc->SetLineColor(kBlack);
        Line(*gc, b - 1, G.y, b - 1, G.GetBottom() - 1);
    }
    for (double b : ys) {
        gc->SetLineColor(fLightGrey);
        Line(*gc, G.x, b - 2, G.GetRight() - 2, b - 2);
        gc->SetLineColor(kBlack);
        Line(*gc, G.x, b - 1, G.GetRight() - 1, b - 1);
    }
    // The dark lines mark the start of each cell. The grid's own left and top are drawn separately
    // because they are not in the lists, and the loops leave out the last entry, where no further
    // cell begins. Writing the test as i + 1 keeps it correct for an empty list.
    gc->SetLineColor(fDarkGrey);
    Line(*gc, G.x, G.y, G.x, G.GetBottom() - 1);
    Line(*gc, G.x, G.y, G.GetRight() - 1, G.y);
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        Line(*gc, xs[i], G.y, xs[i], G.GetBottom() - 1);
    for (size_t i = 0; i + 1 < ys.size(); ++i)
        Line(*gc, G.x, ys[i], G.GetRight() - 1, ys[i]);
    VRect cell, grid = G;
    // The value is the number of the chosen cell, counted from 1, so 0 means none. The range is
    // checked before the cast to short, which could otherwise turn a large value into a valid cell
    // number.
    if (ioObj.fValue < 1 || ioObj.fValue > 32767 ||
        !FindRect4ItemInGrid(&grid, short(ioObj.fValue), short(columns), short(rows), &cell))
        return;
    // The chosen cell is drawn last, over the normal lines, with its shading turned round so that
    // it looks pressed in: black and light grey on the top and left, white and dark grey on the
    // bottom and right.
    const double x = cell.x, y = cell.y, w = cell.width, h = cell.height;
    gc->SetLineColor(fLightGrey);
    Line(*gc, x + 1, y + h - 1, x + 1, y + 1);
    Line(*gc, x + 1, y + 1, x + w - 1, y + 1);
    gc->SetLineColor(kBlack);
    Line(*gc, x, y + h - 1, x, y);
    Line(*gc, x, y, x + w - 1, y);
    gc->SetLineColor(fHighlight);
    Line(*gc, x + w - 2, y + 2, x + w - 2, y + h - 2);
    Line(*gc, x + w - 2, y + h - 2, x + 2, y + h - 2);
    gc->SetLineColor(fDarkGrey);
    Line(*gc, x + w - 1, y, x + w - 1, y + h - 1);
    Line(*gc, x + w - 1, y + h - 1, x, y + h - 1);
}

// Shared by the progress bar and the ruler, which differ in the pattern behind the bar, in the
// ruler units and in when those are drawn. The info block supplies the layout; an invisible one
// ends the drawing before anything is painted.
void GCVI_Handler_Printer::DrawRangeBar(VIObj& ioObj, bool inProgress)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
    if (block->IsInvisible())
        return;
    // The thumb is reduced to 1 by 1 before the layout is recalculated, and fRect is read only
    // afterwards, so the rectangle used below comes from these settings.
    block->fThumbWidth = 1;
    block->fThumbHeight = 1;
    block->RecalcRect(gc, ioObj.fVRect);
    VRect P = block->fRect;
    const bool automatic = ioObj.fForeColor.GetAutomaticColor() == V8ZColor::kKind_AutomaticLine;
    if (inProgress && !automatic) {
        // The unfilled part: the grey pattern in the foreground colour.
        gc->SetFillColor(ioObj.fDrawForeColor);
        (void)gc->SetFillStdPattern(VGraphicContext::kFillStdPatternGray);   // a table pattern: always set
        gc->FillRect(P);
        (void)gc->SetFillStdPattern(VGraphicContext::kFillStdPatternPlain);
        gc->SetFillColor(ioObj.fDrawBackColor);
    }
    gc->FrameRect(VRect{P.x, P.y, P.width - 1, P.height - 1});
    P = P.Inset(1, 1);
    // The progress bar draws its units before the fill, so the filled part goes over them. The
    // ruler draws its units at the end, on top of the fill.
    if (inProgress)
        _DrawRulerUnit(ioObj, *block, -1, false, false);
    // A negative position counts as 0 and one beyond the bar is cut to its length. A horizontal
    // bar fills from the left, a vertical one from the bottom: with height 100 and position 30,
    // the filled part covers the lowest 30 points and the rest the 70 above.
    const double thumb = std::max(0.0, double(block->fThumbPosition));
    VRect filled = P, rest = P;
    if (!block->fVertical) {
        filled.width = std::min(P.width, thumb);
        rest = VRect{P.x + filled.width, P.y, P.width - filled.width, P.height};
    } else {
        filled.height = std::min(P.height, thumb);
        filled.y = P.GetBottom() - filled.height;
        rest = VRect{P.x, P.y, P.width, P.height - filled.height};
    }
    // With automatic colours both parts are painted, in fixed dark and pale blue. Otherwise just
    // the filled part is painted, and the remainder keeps what was drawn before.
    if (automatic) {
        gc->SetFillColor(VColor(0, 27, 176));
        if (IsDrawable(filled))
            gc->FillRect(filled);
        gc->SetFillColor(VColor(192, 202, 255));
        if (IsDrawable(rest))
            gc->FillRect(rest);
    } else if (IsDrawable(filled)) {
        gc->FillRect(filled);
    }
    if (!inProgress) {
        _DrawRulerUnit(ioObj, *block, 0, false, false);
        _DrawRulerUnit(ioObj, *block, 1, true, false);
    }
}

void GCVI_Handler_Printer::xDraw_ProgressBar(VIObj& ioObj) { DrawRangeBar(ioObj, true); }

void GCVI_Handler_Printer::xDraw_Ruler(VIObj& ioObj) { DrawRangeBar(ioObj, false); }

void GCVI_Handler_Printer::_DrawStepperButton(VGraphicContext& ioContext, const VRect& inRect, bool inUp, int inState)
{
    ovak::StSetAntiAliasing_NoRetain aa(&ioContext, false);
    // Only state 1 inverts the button. State 2, which xDraw_Stepper can also pass, looks the same
    // as state 0 when printed.
    const bool pressed = inState == 1;
    ioContext.SetFillColor(pressed ? kBlack : kWhite);
    ioContext.SetLineColor(kBlack);
    ioContext.FillRect(inRect);
    ioContext.FrameRect(inRect);
    ioContext.SetLineColor(pressed ? kWhite : kBlack);
    const int n = inRect.width > 16 ? 9 : 5;
    const double cx = std::floor(inRect.x + inRect.width / 2), cy = std::floor(inRect.y + inRect.height / 2);
    double x = cx - n / 2;
    double y = inUp ? cy + n / 4 : cy - n / 4;
    int length = n;
    for (int i = 0; i < (n + 1) / 2; ++i) {
        ioContext.DrawLine({x, y + 0.5}, {x + length, y + 0.5});
        x += 1;
        length -= 2;
        y += inUp ? -1 : 1;
    }
}

void GCVI_Handler_Printer::xDraw_Stepper(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    int upper = 0, lower = 0;
    // One draw state describes both halves: 5 and 6 concern the upper button, 8 and 9 the lower
    // one, and the four listed first leave both at rest.
    switch (ioObj.fDrawState) {
        case 0:
        case 3:
        case 7:
        case 10: break;
        case 5: upper = 1; break;
        case 8: lower = 1; break;
        case 6: upper = 2; break;
        case 9: lower = 2; break;
        default: return;   // 1, 2, 4 and others draw nothing
    }
    const VRect R = ioObj.fVRect;
    // The upper half is rounded down and the lower one takes what is left, so no gap or overlap
    // appears: a height of 23 splits into 11 and 12.
    const double half = std::floor(R.height / 2);
    _DrawStepperButton(*gc, VRect{R.x, R.y, R.width, half}, true, upper);
    _DrawStepperButton(*gc, VRect{R.x, R.y + half, R.width, R.height - half}, false, lower);
}

void GCVI_Handler_Printer::xBuildTabRect(VIObj& ioObj)
{
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (block == nullptr || gc == nullptr)
        return;
    // Printed tabs always lie along the top edge.
    const ovak::VFontMetrics metrics = gc->GetFontMetrics();
    const int t = int(metrics.GetAscent() + metrics.GetDescent());
    ioObj.fJustification = 0;
    // The content height is the larger of the text height and the tallest icon plus 2. The strip
    // adds 7: ordinary tabs use 5 of it, and the current tab rises by the other 2. An icon of 16
    // with text of 14 gives 18, so the strip is 25 high.
    const int L = std::max(block->fTallestIcon + 2, t);
    const int H = L + 7;
    block->fTabHeight = int16_t(H);
    // Takes the smaller of the stored count and the list size, so that the indices below stay
    // inside fItems. The last visible tab is assumed to be the last one until an overflow is
    // found; with no tabs it is -1.
    const int count = std::min<int>(block->fItemCount, int(block->fItems.size()));
    block->fLastVisible = int16_t(count - 1);
    const VRect R = ioObj.fVRect;
    const VRect T{R.x, R.y, R.width, double(H)};
    block->SetTabRect(T);
    block->SetPaneRect(VRect{R.x, R.y + H, R.width, R.height - H});
    block->fTabDirection = 0;
    block->fOptionBit = false;
    block->fPopupFlag = false;

    std::vector<double> iconWidth(size_t(count), 0);
    // Reads iconWidth, so that entry must be filled before the call. A title of 40 with an icon of
    // 16 gives 40 + 8 + 16 + 4 = 68. In icon-only layout the title counts as 0, the 4-point gap
    // goes too, and the same tab is 24 wide.
    const auto tabWidth = [&](int inIndex, bool inTitles, unsigned inOptions) {
        const VI_TabItemBLock& item = block->fItems[size_t(inIndex)];
        double titleWidth = 0, titleHeight = 0;
        if (inTitles && !item.fTitle.IsEmpty())
            MeasureText(ioObj, item.fTitle, titleWidth, titleHeight, inOptions);
        double width = titleWidth + 8;
        if (item.fIcon != nullptr)
            width += iconWidth[size_t(inIndex)] + (titleWidth > 0 ? 4 : 0);
        return width;
    };
    double S = 0;
    for (int i = 0; i < count; ++i) {
        short w = 0, h = 0;
        block->GetItemIconSize(short(i), w, h);
        iconWidth[size_t(i)] = w;
        S += tabWidth(i, true, 0);
    }
    // The tabs are too wide or the strip is scrolled. If they would fit after all, the scroll
    // position is dropped. If they do not and each tab has an icon, the titles are left out, and
    // the scroll position is dropped as well when the icons alone fit.
    if (T.width < S + 4 || block->fFirstVisible != 0) {
        if (S + 4 < T.width) {
            block->fFirstVisible = 0;
        } else if (count > 0 && block->fIconCount == count) {
            double iconsOnly = 0;
            for (int i = 0; i < count; ++i)
                iconsOnly += iconWidth[size_t(i)] + 8;
            if (iconsOnly + 4 < T.width)
                block->fFirstVisible = 0;
            block->fOptionBit = true;
        }
    }
    // The stored scroll position may come from a longer list of tabs, so it is brought back into
    // range before it is used as an index. An empty list gives 0.
    block->fFirstVisible = int16_t(std::clamp<int>(block->fFirstVisible, 0, std::max(count - 1, 0)));

    // Every rectangle is cleared first, because tabs before the first visible one and those after
    // the loop stops are not laid out. xDraw_TabControl skips empty rectangles, so old positions
    // cannot be drawn.
    for (VI_TabItemBLock& item : block->fItems) {
        item.fRect = VRect{};
        item.fMacRect = Rect{0, 0, 0, 0};
    }
    bool overflow = false;
    double x = T.x + 2;
    for (int i = block->fFirstVisible; i < count; ++i) {
        // Once a tab has run past the strip the loop normally ends. It goes on only while a scroll
        // to the current tab is wanted and that tab has not been placed yet, so that it has a real
        // rectangle.
        if (overflow && !(block->fScrollToCurrent != 0 && block->fCurrentTab >= i))
            break;
        const double width = tabWidth(i, !block->fOptionBit, kVI_TextSingleLine);
        VRect rect{x, T.GetBottom() - (L + 5), width, double(L + 5)};
        // The current tab is 2 points wider on each side, 2 higher, and reaches 1 point into the
        // pane. With a height of 18, a width of 50 and x 2, the plain tab is 2,2 by 50,23 and the
        // current one 0,0 by 54,26. Since x still advances by the plain width, selecting a tab
        // does not shift the others.
        if (i == block->fCurrentTab)
            rect = VRect{x - 2, T.GetBottom() - (L + 7), width + 4, double(L + 7) + 1};
        VI_TabItemBLock& item = block->fItems[size_t(i)];
        item.fRect = rect;
        VRectToMacRect(rect, item.fMacRect);
        x += width;
        if (!overflow && rect.GetRight() > T.GetRight()) {
            block->fLastVisible = int16_t(i);
            overflow = true;
        }
    }
    block->fLayoutFlag = overflow || block->fFirstVisible != 0;
    // The two arrows take the right 32 points and 5 more are kept clear, hence 37. The last
    // visible tab is searched for again with that smaller width: in a strip ending at 300, the
    // first tab to pass 263 becomes the last one, shown in part.
    if (block->fLayoutFlag) {
        block->SetRightScrollerRect(VRect{T.GetRight() - 16, T.y, 16, 16});
        block->SetLeftScrollerRect(VRect{T.GetRight() - 32, T.y, 16, 16});
        block->fScrollArrowWidth = 37;
        for (int i = block->fFirstVisible; i < count; ++i) {
            if (block->fItems[size_t(i)].fRect.GetRight() > T.GetRight() - 37) {
                block->fLastVisible = int16_t(i);
                break;
            }
        }
    } else {
        block->SetRightScrollerRect(VRect{});
        block->SetLeftScrollerRect(VRect{});
    }
    block->fCurrentItem = nullptr;
    block->fCurrentItemIndex = 0;
    block->UpdateVRect();
}

void GCVI_Handler_Printer::xDraw_TabControl(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawable(ioObj.fVRect))
        return;
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    ovak::StSetAntiAliasing_NoRetain aa(gc, false);
    gc->SetLineColor(kBlack);
    gc->SetLineWidth(1);
    if (block == nullptr) {
        gc->FrameRect(ioObj.fVRect);
        return;
    }
    // The layout is rebuilt for each drawing, and the current tab is then brought into view. The
    // pane and the visible range are read only after both calls, since earlier values would belong
    // to an older layout.
    xBuildTabRect(ioObj);
    _TabControl_ForceShowCurrentItem(ioObj);
    const VRect P = block->fPaneRect;
    const int first = block->fFirstVisible, last = block->fLastVisible;
    // A current tab outside the visible range counts as none, so the pane gets a closed frame
    // instead of a gap under a tab that is not shown.
    const VI_TabItemBLock* current =
        block->fCurrentTab >= first && block->fCurrentTab <= last ? block->GetItemPtr(block->fCurrentTab) : nullptr;
    if (current != nullptr) {
        // The pane's frame leaves a gap under the current tab.
        gc->SaveContext();
        // The clip is 1 point larger than the pane so that the right and bottom lines of the frame
        // are not cut off. No part above the tab is needed, since the tab starts above the pane;
        // its 1-point overlap is what removes the frame line beneath it.
        ovak::VRegion clip(VRect{P.x, P.y, P.width + 1, P.height + 1});
        ovak::VRegion cut;
        const VRect c = current->fRect;
        for (const VRect& r : clip.GetRects()) {
            // The clip minus the tab: the parts left, right and below it.
            cut.Add(VRect{r.x, r.y, c.x - r.x, r.height});
            cut.Add(VRect{c.GetRight(), r.y, r.GetRight() - c.GetRight(), r.height});
            cut.Add(VRect{c.x, c.GetBottom(), c.width, r.GetBottom() - c.GetBottom()});
        }
        gc->ClipRegion(cut);
        gc->FrameRect(P);
        (void)gc->RestoreContext();   // saved above
    } else {
        gc->FrameRect(P);
    }

    gc->SaveContext();
    // The pointer takes over the region returned by the helper and frees it when the method ends,
    // on the early return below as well.
    std::unique_ptr<ovak::VRegion> outline(_TabGetVRegion(ioObj));
    gc->ClipRegion(*outline);
    for (int i = first; i <= last; ++i) {
        VI_TabItemBLock* item = block->GetItemPtr(short(i));
        if (item == nullptr || item->fRect.IsEmpty())
            continue;
        const double x = item->fRect.x, y = item->fRect.y, w = item->fRect.width, h = item->fRect.height;
        // Lengthens the sides of the current tab by 2 points so that they run down into the pane.
        const double sel = i == block->fCurrentTab ? 1 : 0;
        // The current tab overlaps its neighbours, so they leave the shared edge to it. With tab 3
        // current, tab 4 draws no left side and tab 2 no grey line on its right.
        const bool previousSelected = i - 1 == block->fCurrentTab && i > first;
        const bool nextSelected = i + 1 == block->fCurrentTab && i < last;
        block->fCurrentItem = item;
        block->fCurrentItemIndex = int16_t(i);
        gc->SetLineColor(kBlack);
        if (!previousSelected) {
            gc->DrawLine(VPoint{x, y + h + 2 * sel}, VPoint{x, y + 2});
            gc->DrawLine(VPoint{x, y + 2}, VPoint{x + 2, y});
        }
        gc->DrawLine(VPoint{x + 2, y}, VPoint{x + w - 3, y});
        gc->DrawLine(VPoint{x + w - 2, y + h + 2 * sel}, VPoint{x + w - 2, y + 2});
        if (!nextSelected) {
            gc->SetLineColor(fLightGrey);
            gc->DrawLine(VPoint{x + w - 1, y + h + 2 * sel}, VPoint{x + w - 1, y + 2});
            gc->DrawLine(VPoint{x + w - 1, y + 2}, VPoint{x + w - 2, y + 1});
        }
        VRect text{x + 4, y + 2, w - 4, h - 2};
        if (item->fIcon != nullptr) {
            short iw = 0, ih = 0;
            block->GetItemIconSize(short(i), iw, ih);
            // The icon is centred in the whole strip rather than in the tab, so icons stay level
            // although the current tab is taller. With the tab at x 10, an icon of 16 covers 14 to
            // 30 and the text starts at 32.
            const VRect icon{text.x, std::floor(block->fTabRect.y + (block->fTabRect.height - ih) / 2), double(iw),
                             double(ih)};
            block->DrawListIcon(gc, short(i), icon);
            const double start = icon.GetRight() + (iw > 0 ? 2 : 0);
            text = VRect{start, text.y, text.GetRight() - start, text.height};
        }
        // Titles are left out when the layout chose icons only. The text colour is put back after
        // each title, so the black does not carry over to later drawing.
        if (!block->fOptionBit && !item->fTitle.IsEmpty()) {
            const VColor saved = gc->GetTextColor();
            gc->SetTextColor(kBlack);
            DrawText(ioObj, item->fTitle, text, ovak::AL_CENTER, ovak::AL_CENTER, 0x110, 0, nullptr);
            gc->SetTextColor(saved);
        }
    }
    // These two fields name the tab being drawn while the loop runs. They are cleared again so
    // that nothing later takes the last tab for the active one.
    block->fCurrentItem = nullptr;
    block->fCurrentItemIndex = 0;
    (void)gc->RestoreContext();   // saved above

    if (!block->fLayoutFlag)
        return;
    const VI_TabItemBLock* lastItem = block->GetItemPtr(block->fLastVisible);
    const double arrowX = block->fLeftScrollerRect.x;
    // The tear appears only when the last tab runs into the 5 points kept clear before the left
    // arrow, so a tab that ends earlier keeps its normal side.
    if (lastItem != nullptr && lastItem->fRect.GetRight() > arrowX - 5) {
        // A torn edge down the last tab shown.
        static constexpr int kTear[4] = {0, 1, 0, -1};
        gc->SetLineColor(fLightGrey);
        const double bottom = lastItem->fRect.GetBottom() - 4;
        // Two zigzag lines, the second 1 point further left and 1 lower. Steps are 3 points high
        // and shift by 0, 1, 0 and -1 in turn; with the arrow at 268 the lines swing around 262
        // and 261. The last step is cut at the bottom limit.
        for (int line = 0; line < 2; ++line) {
            const double baseX = arrowX - 6 - line;
            int k = 0;
            for (double y = lastItem->fRect.y + line; y < bottom; y += 3, ++k)
                gc->DrawLine(VPoint{baseX + kTear[k % 4], y}, VPoint{baseX + kTear[k % 4], std::min(y + 3, bottom)});
        }
    }
    _DrawTabArrow(gc, block->fRightScrollerRect, 2, false);
    _DrawTabArrow(gc, block->fLeftScrollerRect, 3, false);
}

// Both colours are set before the frame and the arrow are drawn, so the result does not depend on
// the grey left by the torn edge. The last argument is ignored, so a pressed or disabled arrow
// would look no different.
void GCVI_Handler_Printer::_DrawTabArrow(VGraphicContext* ioContext, const VRect& inRect, short inDirection, bool)
{
    if (ioContext == nullptr || !IsDrawable(inRect))
        return;
    ioContext->SetLineColor(kBlack);
    ioContext->SetFillColor(kBlack);
    ioContext->FrameRect(inRect);
    _DrawPetiteFleche(ioContext, inRect, inDirection);
}
