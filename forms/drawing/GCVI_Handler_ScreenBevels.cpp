// The screen handler's bevel buttons: the frame of each bevel style (a flat
// button of the style's kind, the office look, a group box, a focus ring),
// the content and pop-up arrow rectangles by style, the title colour and
// the pop-up arrow. The overall bevel drawing is the base's.
#include <algorithm>
#include <cmath>

#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"

using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VRect;
using vitheme::ESystemColor;

namespace {

// The flat button kind a bevel style is drawn as (0: none).
uint16_t BevelKind(int inStyle, double inHeight)
{
    // The drawing caller leaves at once on 0, so a style without a kind here gets neither a frame
    // nor a focus ring.
    switch (inStyle) {
        case 2:
            return 9;
        case 5:
            return 34;
        case 6:
            return 4;
        case 8:
            return 3;
        case 9:
            return 32;
        case 10:
        case 1972:
            return 6;
        case 11:
        case 1973:
            return 34;
        case 12:
        case 1974:
            // The limit of 21 has to agree with the one _DrawButtonFrame uses for the frame of
            // styles 12 and 1974: a height of 20 gives kind 33 in a frame 17 high, a height of 21
            // gives kind 32 in a frame 21 high.
            return inHeight < 21 ? 33 : 32;
        case 13:
            return 31;
        case 1970:
            return 3;
        default:
            return 0;
    }
}

// A size of zero or less takes the rectangle's own size on that axis. The origin is floored to
// whole units, so an odd remainder moves the result left or up: a width of 5 in a rectangle 10
// wide at x 89 starts at 91, not 91.5.
VRect Centred(const VRect& inRect, double inWidth, double inHeight)
{
    if (inWidth <= 0)
        inWidth = inRect.width;
    if (inHeight <= 0)
        inHeight = inRect.height;
    return VRect{std::floor(inRect.x + (inRect.width - inWidth) / 2),
                 std::floor(inRect.y + (inRect.height - inHeight) / 2), inWidth, inHeight};
}

}   // namespace

// Styles that need their own drawing are finished in the first switch. The others get a kind from
// BevelKind, and the second switch then adjusts the frame rectangle and the adornment before the
// one shared DrawButton call.
void GCVI_Handler_Screen::_DrawButtonFrame(VIObj& ioObj, const VRect& inRect, VI_DrawState inState, bool inEnabled,
                                           int inStyle, short inPopupMode)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawableRect(inRect))
        return;
    const VI_FlatPainter::Look look = GetLook(ioObj);
    const bool active = ioObj.IsParentWindowActive();
    switch (inStyle) {
        case 3:
            // For these two object types a frame appears only while the value is not zero;
            // otherwise style 3 draws nothing.
            if ((ioObj.fObjectType == 19 || ioObj.fObjectType == 20) && ioObj.fValue != 0) {
                gc->SetFillColor(SystemColor(int(ESystemColor::kControlColor), ioObj.IsPrinting()));
                gc->SetLineColor(SystemColor(int(ESystemColor::kWindowFrameColor), ioObj.IsPrinting()));
                gc->FillRect(inRect);
                // The half-unit inset keeps a line one unit wide inside the filled rectangle. The
                // frame comes after the fill, which would otherwise cover it.
                gc->FrameRect(inRect.Inset(0.5, 0.5));
            }
            return;
        case 7:
            GCVI_Handler::_DrawButtonFrame(ioObj, inRect, inState, inEnabled, inStyle, inPopupMode);
            return;
        case 1971:
            _DrawGroupBox(inRect, *gc, ioObj.IsPrinting());
            return;
        case 2020:
            if (!ioObj.IsPrinting())
                VI_FlatPainter::DrawFocusRing(*gc, inRect, look.focus);
            return;
        case 1969: {
            // A bevel with an arrow part at its right.
            int32_t state = !inEnabled ? 0 : !active ? 7 : inState == 1 ? 2 : 1;
            bool drawBevel = true;
            // The tests from here on replace the first choice of state. In states 0 and 4 the
            // bevel may be left out altogether: with a zero value outside the editor, state 0
            // draws no bevel, while state 4 draws one.
            if (inState == 2 || inState == 3)
                state = 1;
            else if (inState > 4)
                state = 0;
            if (inState == 0 || inState == 4) {
                if (ioObj.fValue != 0 || ioObj.fInEditor)
                    state = 1;
                else if (inState == 4)
                    state = inPopupMode == 1 ? 2 : 1;
                else
                    drawBevel = false;
            }
            // The arrow part is 10 wide. In a rectangle from 0 to 100 it spans 89 to 99, or 90 to
            // 100 in pop-up mode 2, where the body is cut to 89 and a gap of 1 separates the two
            // parts.
            VRect arrow{inRect.GetRight() - 11 + (inPopupMode == 2 ? 1 : 0), inRect.y, 10, inRect.height};
            if (drawBevel) {
                VRect body = inRect;
                if (inPopupMode == 2)
                    body.width -= 11;
                VI_ButtonDrawInfo info;
                info.kind = 3;
                // An inactive window forces state 0 here, whatever the tests above chose.
                info.state = active ? state : 0;
                info.value = ioObj.fValue != 0 ? 1 : 0;
                (void)VI_FlatPainter::DrawButton(*gc, body, info, look);
                if (inPopupMode == 2)
                    (void)VI_FlatPainter::DrawButton(*gc, arrow, info, look);
            }
            // The arrow does not depend on drawBevel, so it stays visible when the bevel is left
            // out. The box 5 wide makes _DrawBevelPopupArrow choose size 1, an arrow 5 wide and 3
            // high.
            if (inPopupMode != 0)
                _DrawBevelPopupArrow(ioObj, Centred(arrow, 5, 5), inState, inEnabled, 1969);
            return;
        }
        default:
            break;
    }
    const uint16_t kind = BevelKind(inStyle, inRect.height);
    if (kind == 0)
        return;
    VRect frame = inRect;
    VI_ButtonDrawInfo info;
    info.kind = kind;
    // Only 0 and 2 pass through unchanged; any other value, such as 3 or -1, counts as 1.
    info.value = ioObj.fValue == 0 ? 0 : ioObj.fValue == 2 ? 2 : 1;
    // The order sets the priority: disabled wins over an inactive window, and both win over
    // inState 1.
    info.state = !inEnabled ? 0 : !active ? 7 : inState == 1 ? 2 : 1;
    int32_t metric = 0;
    switch (inStyle) {
        case 5:
            if (vitheme::GetThemeMetric(40, metric) && !(inRect.width > metric && inRect.height > metric))
                info.kind = 34;
            break;
        case 6: {
            int32_t side = 16;
            (void)vitheme::GetThemeMetric(30, side);   // the arrow button's side is in the table
            // The frame shrinks to the centred button, so the focus ring below surrounds that
            // button and not the whole rectangle.
            frame = Centred(inRect, side, side);
            // The value selects the arrow here; 0 and any value outside 1 to 3 give the left
            // arrow.
            info.adornment = ioObj.fValue == 1   ? kVI_AdornmentArrowUp
                             : ioObj.fValue == 2 ? kVI_AdornmentArrowRight
                             : ioObj.fValue == 3 ? kVI_AdornmentNoArrow
                                                 : kVI_AdornmentArrowLeft;
            break;
        }
        case 10:
        case 1972: {
            int32_t w = 13, h = 13;
            (void)vitheme::GetThemeMetric(26, w);   // both sides are in the table
            (void)vitheme::GetThemeMetric(25, h);
            frame = Centred(inRect, w, h);
            if (inPopupMode != 0)
                info.adornment = kVI_AdornmentNoFrame;
            break;
        }
        case 12:
        case 1974:
            // The height is fixed for each kind, whatever the rectangle's height. The larger frame
            // starts 3 above the rectangle: with y 10 and height 30 it covers 7 to 28.
            frame = inRect.height < 21 ? VRect{inRect.x, inRect.y, inRect.width, 17}
                                       : VRect{inRect.x, inRect.y - 3, inRect.width, 21};
            break;
        case 1970:
            if (ioObj.fValue == 2 && (inState == 0 || inState == 4))
                info.adornment = kVI_AdornmentArrowDown;
            break;
        default:
            break;
    }
    (void)VI_FlatPainter::DrawButton(*gc, frame, info, look);
    // The ring is drawn after the button, so it lies on top, and it uses the adjusted frame.
    if ((ioObj.fFlags & kVI_FlagFocusRing) != 0 && !ioObj.IsPrinting())
        VI_FlatPainter::DrawFocusRing(*gc, frame, look.focus);
}

// Fills the block's bounds, content and arrow rectangles together. A style without a case below
// keeps the whole bounds as content and an empty arrow rectangle.
void GCVI_Handler_Screen::_BevelGetContentVRect(VIObj& ioObj, VI_BevelInfoBlock& ioBlock)
{
    const int style = ioBlock.fStyle;
    if (style == 7 || style == 1969) {
        // The base's arrow part, or its content inset by 2.
        GCVI_Handler::_BevelGetContentVRect(ioObj, ioBlock);
        return;
    }
    VRect bounds = IntegerRectOf(ioObj);
    VRect content = bounds, arrow{};
    const auto theme = [&](uint16_t inKind, const VRect& inRect) {
        VI_ButtonDrawInfo info;
        info.kind = inKind;
        // The state is fixed at 1, so the content rectangle does not depend on how the button is
        // currently drawn. An empty answer from the painter falls back to the given rectangle.
        info.state = 1;
        const VRect c = VI_FlatPainter::GetContentBounds(inRect, info);
        return c.IsEmpty() ? inRect : c;
    };
    // Styles 12 and 1974: a small or large round bevel, its content centred.
    const auto roundBevel = [&](bool inLarge) {
        const double height = inLarge ? 21 : 17;
        const double f = inLarge ? 0.5 : 0.25;
        // This changes the captured bounds, which are stored in the block at the end. Callers must
        // therefore decide between large and small from the height before this call overwrites it.
        bounds.height = height;
        VRect c = theme(inLarge ? 32 : 33, bounds);
        // The offset is taken off both sides. With bounds 100 wide and a theme content 80 wide,
        // the large form moves in by 10 and leaves 80, the small form by 5 and leaves 90.
        const double offset = f * (bounds.width - c.width);
        c = VRect{bounds.x + offset, bounds.y + 0.5 * (height - c.height), bounds.width - 2 * offset, c.height};
        return c;
    };
    if (ioBlock.fPopupMode != 0) {
        switch (style) {
            case 0:
            case 2:
            case 3:
            case 4:
            case 8:
            case 9: {
                const double h = bounds.height;
                // The widths 3, 5, 7 and 9 are the ones from which _DrawBevelPopupArrow picks its
                // sizes 0 to 3.
                const int d = h >= 48 ? (style == 3 ? 7 : 9) : h >= 32 ? 7 : h >= 15 ? 5 : 3;
                // The top edge allows for the arrow's drawn height, half its width rounded up, not
                // for the full square. In bounds of 60 by 20 at the origin d is 5, and the square
                // starts at 53, 15.
                arrow = VRect{content.GetRight() - d - 2, content.GetBottom() - 2 - (d / 2 + 1), double(d), double(d)};
                break;
            }
            case 13:
                arrow = VRect{content.GetRight() - 2 - 7, content.y + content.height * 0.5 - 3, 7, 7};
                break;
            case 12:
            case 1974: {
                const bool large = bounds.height > 20;
                content = roundBevel(large);
                const int d = large ? 7 : 5;
                // The integer division centres the odd-sized square on the content's middle: d / 2
                // is 3 for 7 and 2 for 5.
                arrow =
                    VRect{content.GetRight() - 2 - d, content.y + content.height * 0.5 - d / 2, double(d), double(d)};
                break;
            }
            case 1970:
                arrow = VRect{bounds.x + (bounds.width - 4) - 9, bounds.y, bounds.width - 4, bounds.height};
                break;
            default:
                break;
        }
    } else {
        switch (style) {
            case 2:
                content = theme(9, bounds);
                break;
            case 8:
                content = theme(3, bounds);
                break;
            case 9:
                content = theme(32, bounds);
                break;
            case 13:
                content = theme(31, bounds);
                break;
            case 4:
                content =
                    VRect{bounds.x + ioBlock.fHorizontalMargin, bounds.y + ioBlock.fVerticalMargin,
                          bounds.width - 2 * ioBlock.fHorizontalMargin, bounds.height - 2 * ioBlock.fVerticalMargin};
                break;
            case 12:
            case 1974:
                content = roundBevel(bounds.height >= 21);
                break;
            default:
                break;
        }
    }
    // Stored last because roundBevel may have set the bounds' height to 17 or 21.
    ioBlock.fPopupArrowRect = arrow;
    ioBlock.fBounds = bounds;
    ioBlock.fContentRect = content;
}

// Without a graphic context it returns false and leaves ioDone untouched. Otherwise it sets the
// title colour itself and reports it through ioDone.
bool GCVI_Handler_Screen::_DoPrepareBevelTextColor(VIObj& ioObj, VI_DrawState inState, bool inEnabled, int inStyle,
                                                   short, bool& ioDone)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return false;
    const bool dark = GetLook(ioObj).dark;
    // This colour stays in force for enabled titles unless style 2, the version flag and an
    // automatic fore colour all apply.
    VColor color = ioObj.fDrawForeColor;
    if (!inEnabled) {
        (void)vitheme::GetThemeTextColor(13, dark, color);   // 13 is in the table
    } else if (inStyle == 2 && fIsSystemVersion12 && ioObj.fForeColor.IsAutomatic()) {
        // The drawing information supplies the greyed state and the kind. In state 1 only kind 9
        // keeps the normal text colour; other kinds get translucent white, which stays white over
        // the light background and darkens over the black one.
        VI_ButtonDrawInfo info;
        (void)_GetInf(ioObj, info);   // an unknown kind keeps the text colour of 12
        // 12 and 13 are in the table.
        if (inState != 1)
            (void)vitheme::GetThemeTextColor(IsGreyed(info.state) ? 13 : 12, dark, color);
        else if (info.kind == 9)
            (void)vitheme::GetThemeTextColor(12, dark, color);
        else
            color = VColor(255, 255, 255, 218);
    }
    // The title is drawn in the context's text colour, made opaque.
    gc->SetTextColor(_ConvertAlphaToColor(color, nullptr));
    ioDone = true;
    return true;
}

// The draw state is ignored, so only enabling and window activity change the arrow's colour.
void GCVI_Handler_Screen::_DrawBevelPopupArrow(VIObj& ioObj, const VRect& inRect, VI_DrawState, bool inEnabled,
                                               int inStyle)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !IsDrawableRect(inRect))
        return;
    int size = 3;
    switch (inStyle) {
        case 0:
        case 3:
        case 4:
        case 8:
        case 9:
        case 12:
        case 13:
        case 1969:
        case 1974:
            // Upper limits are inclusive: a width of 5 gives size 1, a width of 8 gives size 2,
            // anything wider size 3.
            size = inRect.width <= 3 ? 0 : inRect.width <= 5 ? 1 : inRect.width <= 8 ? 2 : 3;
            break;
        case 1970:
            // Style 1970 shows this arrow only at value 0, and always at the initial size 3, which
            // is 9 wide and 5 high.
            if (ioObj.fValue != 0)
                return;
            break;
        default:
            return;
    }
    // Arrows of sizes 0 to 3: 3, 5, 7 and 9 wide, half as high.
    const double width = 3 + 2 * size, height = std::ceil(width / 2);
    const bool active = inEnabled && ioObj.IsParentWindowActive();
    const VColor color = _ConvertAlphaToColor(
        vitheme::GetSystemColor(active ? ESystemColor::kControlTextColor : ESystemColor::kDisabledControlTextColor,
                                GetLook(ioObj).dark),
        nullptr);
    VI_FlatPainter::DrawArrow(*gc, Centred(inRect, width, height), 1, color);
}
