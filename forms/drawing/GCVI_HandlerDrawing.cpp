// The drawing that looks the same in every handler: legacy patterns as
// colours and dashes, blending and middle colours, the office look of bevel
// buttons, texts drawn and measured with the handler's option bits, rotated
// texts, small arrows and diagonal lines, bevel buttons, booleans,
// invertible and radio picture buttons, invisible pop-ups, dials and ruler
// graduations.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/model/detail/VLegacyPatterns.h"
#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicContextScopes.h"
#include "platform/graphics/VPictureData_Animator.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VThemeBrushes.h"
#include "values/Conversions.h"
#include "values/NumberFormat8Z.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VPoint;
using ovak::VRect;
using ovak::VString;

namespace {

using gcvi::kBlack;
using gcvi::kWhite;

// Reduces an alignment to the three placements used here. DrawTextInRect sends both its horizontal
// and its vertical alignment through it, so an unexpected value falls back to the same default in
// either direction.
ovak::AlignStyle FlushOf(ovak::AlignStyle inAlign)
{
    switch (inAlign) {
        case 1: return ovak::AL_CENTER;
        case 2: return ovak::AL_RIGHT;
        default: return ovak::AL_LEFT;   // 0, 7 and anything else
    }
}

// The text of DrawText in its (already rotated) rectangle.
void DrawTextInRect(VGraphicContext& ioContext, const VString& inText, const VRect& inRect, ovak::AlignStyle inH,
                    ovak::AlignStyle inV, unsigned inOptions, const VColor* inColor)
{
    // A colour passed by the caller wins; with null the text takes the text colour already set on
    // the context, so callers that pass null must set that colour first.
    VColor color = inColor != nullptr ? *inColor : ioContext.GetTextColor();
    // Disabled text keeps its hue and loses half its opacity: alpha 255 becomes 127, and a colour
    // that was already translucent at 100 goes to 50.
    if ((inOptions & kVI_TextDisabled) != 0)
        color = VColor(color.GetRed(), color.GetGreen(), color.GetBlue(), uint8_t(color.GetAlpha() / 2));
    ovak::VTextLayout layout(inText, ioContext.GetFont(), color);
    layout.SetAlignment(FlushOf(inH));
    const bool singleLine = (inOptions & kVI_TextSingleLine) != 0;
    layout.SetSingleLine(singleLine);
    layout.SetMaxWidth(inRect.width, !singleLine);
    // Middle truncation is tested first and wins when a caller sets both kinds. The two end bits
    // have the same effect here, and with none of the three bits the layout keeps its own default.
    if ((inOptions & kVI_TextTruncateMiddle) != 0)
        layout.SetTruncation(ovak::VTextLayout::ETruncation::kMiddle);
    else if ((inOptions & (kVI_TextTruncateEnd | kVI_TextTruncateEnd2)) != 0)
        layout.SetTruncation(ovak::VTextLayout::ETruncation::kEnd);
    ioContext.DrawTextLayoutInBox(layout, inRect, FlushOf(inV));
}

}  // namespace

// ---- Patterns and colours

const QDPattern& GCVI_Handler::QDGetPatBlack() { return legacypatterns::Black(); }

const QDPattern& GCVI_Handler::QDGetPatWhite() { return legacypatterns::White(); }

// The pattern arithmetic lives in legacypatterns; this member and the ones around it only forward
// to it, so a change to a dash or a fill belongs there and reaches every caller of these members
// at once.
bool GCVI_Handler::GetLineDashPattern(short inIndex, std::vector<double>& outPattern)
{
    return legacypatterns::GetLineDashPattern(inIndex, outPattern);
}

int GCVI_Handler::GetLineDashPatternIndex(const QDPattern& inPattern)
{
    return legacypatterns::GetLineDashPatternIndex(inPattern);
}

int GCVI_Handler::GetFillColorMergeAlpha(const QDPattern& inPattern)
{
    return legacypatterns::GetFillColorMergeAlpha(inPattern);
}

void GCVI_Handler::MakeFillColor(const QDPattern& inPattern, VColor inFore, const VColor& inBack, VColor& outColor)
{
    legacypatterns::MakeFillColor(inPattern, inFore, inBack, outColor);
}

void GCVI_Handler::MakeFillColor(short inAlpha, VColor inFore, const VColor& inBack, VColor& outColor)
{
    legacypatterns::MakeFillColor(inAlpha, inFore, inBack, outColor);
}

VColor GCVI_Handler::xCalculateOfficeHiliteColor(const VColor& inFirst, const VColor& inSecond, int inAlpha,
                                                 bool inWhiteCheck)
{
    return legacypatterns::BlendColors(inFirst, inSecond, inAlpha, inWhiteCheck);
}

// Blends two theme brush colours in the proportion inAlpha gives, with the white check of the
// blend turned off.
void GCVI_Handler::GetOfficeHiliteColor(VColor& outColor, int inAlpha)
{
    VColor highlight = kBlack, background = kBlack;
    // A brush the theme cannot supply counts as black. The colour is set again after a failure so
    // that the result does not depend on what the failed call left in it.
    if (!ovak::GetThemeBrushColor(-3, highlight))
        highlight = kBlack;
    if (!ovak::GetThemeBrushColor(1, background))
        background = kBlack;
    outColor = xCalculateOfficeHiliteColor(highlight, background, inAlpha, false);
}

// Averages channel by channel and gives an opaque result whatever the alphas of the inputs. The
// sum is halved before it is narrowed to 8 bits: 200 and 250 give 225, where an 8-bit sum would
// wrap. Odd sums round down, so 0 and 255 give 127.
VColor GCVI_Handler::_GetMiddleColor(const VColor& inFirst, const VColor& inSecond)
{
    return VColor(uint8_t((inFirst.GetRed() + inSecond.GetRed()) / 2),
                  uint8_t((inFirst.GetGreen() + inSecond.GetGreen()) / 2),
                  uint8_t((inFirst.GetBlue() + inSecond.GetBlue()) / 2), 255);
}

// Mixes the description's two drawing colours but keeps the alpha of the foreground, so a
// translucent foreground gives an equally translucent middle colour.
VColor GCVI_Handler::_GetMiddleColor(VIObj& inObj)
{
    const VColor middle = _GetMiddleColor(inObj.fDrawForeColor, inObj.fDrawBackColor);
    return VColor(middle.GetRed(), middle.GetGreen(), middle.GetBlue(), inObj.fDrawForeColor.GetAlpha());
}

// ---- Texts

void GCVI_Handler::UpdateTextOption(VIObj& ioObj, unsigned& ioOptions)
{
    if (!ioObj.IsEnabled())
        ioOptions |= kVI_TextDisabled;
    if (!_IsActive(ioObj))
        ioOptions |= kVI_TextInactive;
}

void GCVI_Handler::DrawText(VIObj& ioObj, const VString& inText, const VRect& inBox, ovak::AlignStyle inH,
                            ovak::AlignStyle inV, unsigned inOptions, int inAngle, const VColor* inColor)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    // Written as a negated comparison so that a NaN width or height is refused along with zero and
    // negative ones.
    if (gc == nullptr || inText.IsEmpty() || !(inBox.width > 0) || !(inBox.height > 0))
        return;
    // The rotation is set up before the native section opens and undone after it closes, when this
    // object leaves scope. It therefore covers the whole native drawing, and the text must go in
    // the rectangle it returns rather than in inBox.
    StTextRotate rotate(*gc, inAngle, inBox);
    ioObj.fGC.BeginNatifDraw();
    DrawTextInRect(*gc, inText, rotate.GetTextRect(), inH, inV, inOptions, inColor);
    ioObj.fGC.EndNatifDraw();
}

void GCVI_Handler::DrawText(VGraphicContext& ioContext, const VString& inText, const VRect& inBox,
                            ovak::AlignStyle inH, ovak::AlignStyle inV, unsigned inOptions, int inAngle,
                            const VColor* inColor)
{
    if (inText.IsEmpty() || !(inBox.width > 0) || !(inBox.height > 0))
        return;
    // Same order as in the version with a description: rotation outside, native section inside.
    // The value returned by BeginNativeContext has to go back to EndNativeContext.
    StTextRotate rotate(ioContext, inAngle, inBox);
    void* native = ioContext.BeginNativeContext();
    DrawTextInRect(ioContext, inText, rotate.GetTextRect(), inH, inV, inOptions, inColor);
    ioContext.EndNativeContext(native);
}

void GCVI_Handler::MeasureText(VIObj& ioObj, const VString& inText, double& outWidth, double& outHeight,
                               unsigned inOptions)
{
    // The results are zeroed first, so a description without a graphic context measures as 0 by 0
    // instead of leaving the caller's variables unset.
    outWidth = 0;
    outHeight = 0;
    if (VGraphicContext* gc = ioObj.fGC.GetGraphicContext())
        MeasureText(*gc, inText, outWidth, outHeight, inOptions);
}

// Measures with the font currently set on the context, so the font must be applied before the
// call. The size is that of the unrotated text; an empty text gives 0 by 0.
void GCVI_Handler::MeasureText(VGraphicContext& ioContext, const VString& inText, double& outWidth,
                               double& outHeight, unsigned inOptions)
{
    outWidth = 0;
    outHeight = 0;
    if (inText.IsEmpty())
        return;
    // No width limit: a single line is never cut, so its truncation
    // changes nothing and is not asked of the layout.
    ovak::VTextLayout layout(inText, ioContext.GetFont());
    if ((inOptions & kVI_TextSingleLine) != 0)
        layout.SetSingleLine(true);
    const VRect bounds = layout.GetBounds();
    outWidth = bounds.width;
    outHeight = bounds.height;
}

// An angle of 0 saves nothing and changes nothing, and the destructor tests the same stored angle,
// so saving and restoring stay paired. Only the exact values 90 and 270 get the swapped rectangle;
// others, such as -90 or 360, turn about the centre of the box.
StTextRotate::StTextRotate(VGraphicContext& ioContext, int inAngle, const VRect& inBox)
    : fContext(ioContext), fAngle(inAngle), fTextRect(inBox)
{
    if (fAngle == 0)
        return;
    fContext.SaveClipping();
    fSavedTransform = fContext.GetTransform();
    // The clip is set before the rotation is added, so it is the upright box on the page that
    // limits the text, not the turned one.
    fContext.ClipRect(inBox);
    VPoint centre;
    if (fAngle == 90) {
        // Width and height change places so that the text runs along the long side of an upright
        // box. A box at (0, 0), 20 wide and 100 high, gives a text rectangle at (20, 0), 100 wide
        // and 20 high; the quarter turn about (20, 0) lays it exactly over the box.
        fTextRect = VRect{inBox.x + inBox.width, inBox.y, inBox.height, inBox.width};
        centre = VPoint{inBox.x + inBox.width, inBox.y};
    } else if (fAngle == 270) {
        // The mirror case, turned about the bottom left corner: the same box gives a text
        // rectangle at (0, 100), 100 wide and 20 high, which the turn brings back over the box.
        fTextRect = VRect{inBox.x, inBox.y + inBox.height, inBox.height, inBox.width};
        centre = VPoint{inBox.x, inBox.y + inBox.height};
    } else {
        // For other angles the text keeps the box's own width and height, so parts of it that turn
        // out of the box are cut by the clip.
        centre = VPoint{inBox.x + inBox.width / 2, inBox.y + inBox.height / 2};
    }
    // The context's own transform carries any drawing scale: the rotation
    // is given in the user space it acts on.
    ovak::VAffineTransform rotation;
    rotation.RotateAt(fAngle, centre);
    fContext.ConcatTransform(rotation);
}

StTextRotate::~StTextRotate()
{
    if (fAngle == 0)
        return;
    // The saved transform is put back whole rather than by rotating the other way, which would
    // leave rounding errors behind.
    fContext.SetTransform(fSavedTransform);
    (void)fContext.RestoreClipping();   // the clip saved by the constructor is there
}

// ---- Arrows and lines

void GCVI_Handler::DrawPopupArrow(VGraphicContext& ioContext, const VRect& inBox, short inSize, bool)
{
    if (!(inBox.width > 0) || !(inBox.height > 0) || inSize <= 0)
        return;
    ioContext.SaveContext();
    ioContext.SetLineWidth(1);
    // Small arrows are only a few lines high; smoothing would smear their one-pixel rows into each
    // other.
    if (inSize <= 5)
        ioContext.DisableAntialiasing();
    const int h = inSize / 2;
    // Size 5 in a box centred on (50, 20) has h = 2 and starts at (48, 19): the lines run from 48
    // to 53, then 49 to 52 at y = 20, then 50 to 51 at y = 21.
    double x = inBox.x + inBox.width / 2 - h;
    double y = inBox.y + inBox.height / 2 - (h + 1) / 2;
    for (int length = inSize; length > 0; length -= 2, x += 1, y += 1)
        ioContext.DrawLine(VPoint{x, y}, VPoint{x + length, y});
    (void)ioContext.RestoreContext();   // saved above
}

// Fills a small triangle around the centre of the box with the context's current fill colour. The
// directions are 0 up, 1 down, 2 right and 3 left; any other value draws nothing. The size is
// fixed, so a very small box does not shrink it.
void GCVI_Handler::_DrawPetiteFleche(VGraphicContext* ioContext, const VRect& inBox, short inDirection)
{
    if (ioContext == nullptr)
        return;
    // Dropping the fraction keeps the corners on whole coordinates. A box of 15 by 11 at the
    // origin has its centre at (7, 5), so direction 1 gives the tip (7, 7) and a base from 3 to 11
    // at y = 3.
    const double cx = std::trunc(inBox.x + inBox.width / 2), cy = std::trunc(inBox.y + inBox.height / 2);
    VPoint p[3];
    switch (inDirection) {
        case 0: p[0] = {cx, cy - 2}, p[1] = {cx - 2, cy + 2}, p[2] = {cx + 2, cy + 2}; break;
        case 1: p[0] = {cx, cy + 2}, p[1] = {cx - 4, cy - 2}, p[2] = {cx + 4, cy - 2}; break;
        case 2: p[0] = {cx + 2, cy}, p[1] = {cx - 2, cy - 4}, p[2] = {cx - 2, cy + 4}; break;
        case 3: p[0] = {cx - 2, cy}, p[1] = {cx + 2, cy - 4}, p[2] = {cx + 2, cy + 4}; break;
        default: return;
    }
    ovak::VGraphicPath path;
    path.MoveTo(p[0]);
    path.LineTo(p[1]);
    path.LineTo(p[2]);
    path.Close();
    ioContext->FillPath(path);
}

// Draws a diagonal of the box, from top left to bottom right unless the option bits swap its ends.
// Colour and width come from the context; smoothing is off only until the context is restored.
void GCVI_Handler::_DrawLine(VGraphicContext* ioContext, const VRect& inBox, short, short, unsigned char inOptions)
{
    if (ioContext == nullptr)
        return;
    ioContext->SaveContext();
    ioContext->DisableAntialiasing();
    double x1 = inBox.x, y1 = inBox.y, x2 = inBox.x + inBox.width, y2 = inBox.y + inBox.height;
    // Bit 0x02 alone gives the other diagonal, and so does 0x04 or 0x01 alone. Bits 0x02 and 0x04
    // together swap both ends and give the first diagonal again, drawn backwards; 0x04 and 0x01
    // together cancel out.
    if ((inOptions & 0x02) != 0)
        std::swap(x1, x2);
    if ((inOptions & 0x04) != 0)
        std::swap(y1, y2);
    if ((inOptions & 0x01) != 0)
        std::swap(y1, y2);
    ioContext->DrawLine(VPoint{x1, y1}, VPoint{x2, y2});
    (void)ioContext->RestoreContext();   // saved above
}

// ---- Controls drawn alike by every handler

void GCVI_Handler::xDraw_Inversable(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    if (!ioObj.IsEnabled()) {
        gc->SetFillColor(VColor(0, 0, 0, 125));
        gc->FillRect(ioObj.fVRect);
        return;
    }
    if (ioObj.fDrawState != 1)
        return;
    const VColor c = AutomaticColor(-7);
    // Only the hue of the automatic colour is used; the fixed alpha of 125, about half, keeps the
    // picture visible underneath.
    gc->SetFillColor(VColor(c.GetRed(), c.GetGreen(), c.GetBlue(), 125));
    gc->FillRect(ioObj.fVRect);
}

void GCVI_Handler::xDraw_RadioImage(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    // A disabled button is tinted whatever its value. An enabled one is tinted in state 1, or in
    // states 0 and 3 when its value is set, so a chosen button stays marked at rest; in other
    // states the picture stays bare.
    if (ioObj.IsEnabled()) {
        const bool pressed = ioObj.fDrawState == 1 ||
                             ((ioObj.fDrawState == 0 || ioObj.fDrawState == 3) && ioObj.fValue != 0);
        if (!pressed)
            return;
    }
    const VColor c = AutomaticColor(-7);
    gc->SetFillColor(VColor(c.GetRed(), c.GetGreen(), c.GetBlue(), 125));
    gc->FillRect(ioObj.fVRect);
}

// Returns true when the control is an invisible pop-up, even if nothing was painted: outside the
// editor it leaves no trace, and without a graphic context there is nothing to draw on. False
// means that this routine does not apply.
bool GCVI_Handler::_DrawInvisiblePopup(VIObj& ioObj)
{
    if ((ioObj.fObjectType != 26 && ioObj.fObjectType != 5) || !ioObj.IsInvisibleFormat())
        return false;
    if (!ioObj.fInEditor)
        return true;
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return true;
    // Fill, line colour, dotted pattern and width are all changed below; the saved context keeps
    // them from leaking into whatever is drawn next.
    gc->SaveContext();
    gc->SetFillColor(VColor(0, 0, 0, 125));
    gc->FillRect(ioObj.fVRect);
    gc->SetLineColor(kBlack);
    (void)gc->SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);   // a standard pattern
    gc->SetLineWidth(1);
    gc->FrameRect(ioObj.fVRect);
    (void)gc->RestoreContext();   // saved above
    return true;
}

// Draws a boolean through xDraw_CheckBoxOrRadio by temporarily rewriting the description, so each
// field changed for a button must be put back before returning.
void GCVI_Handler::xDraw_Bool(VIObj& ioObj)
{
    VString first, second;
    // Without a pair of choices the boolean is a single check box titled with the second string.
    // Only the kind and the title are changed on this path, so only those two are restored.
    if (!ioObj.GetBoolObjectString(first, second)) {
        const uint16_t kind = ioObj.fKind;
        const VString title = ioObj.fTitle;
        ioObj.fKind = kVI_CheckBox;
        ioObj.fTitle = second;
        xDraw_CheckBoxOrRadio(ioObj);
        ioObj.fKind = kind;
        ioObj.fTitle = title;
        return;
    }
    // The loop overwrites these fields for the first button and still needs the originals for the
    // second, so it reads the saved copies and not the description.
    const VRect rect = ioObj.fVRect;
    const int32_t value = ioObj.fValue;
    const VI_DrawState state = ioObj.fDrawState;
    const uint16_t flags = ioObj.fFlags;
    const VString format = ioObj.fFormat, title = ioObj.fTitle;
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    const double fontHeight = gc != nullptr ? gc->GetFontMetrics().GetLineHeight() : 0;
    double x = rect.x;
    const double middle = rect.y + rect.height / 2;
    for (int button = 0; button < 2; ++button) {
        const VString& label = button == 0 ? first : second;
        double w = 0, h = 0;
        MeasureText(ioObj, label, w, h, kVI_TextSingleLine);
        // The 40 added to the text width leaves room for the button beside its label, and the next
        // button starts where this one ends: labels 30 and 50 wide put the second button 70 to the
        // right of the first.
        VRect r{x, middle - 6, w + 40, 12};
        // A font taller than the 12-high row enlarges it evenly on both sides, so it stays
        // centred. With a line height of 16, grow is 3 and the row becomes 18 high, starting 9
        // above the middle.
        if (fontHeight > r.height) {
            const double grow = (fontHeight + 2 - r.height) / 2;
            r.y -= grow;
            r.height += 2 * grow;
        }
        ioObj.SetVRect(r);
        ioObj.fKind = kVI_Radio;
        ioObj.fFormat = label;
        ioObj.fTitle = label;
        // The first button is the true choice, the second the false one; in a
        // query by example 1 selects the first, 2 the second, 0 neither.
        const bool threeState = (flags & kVI_FlagThreeState) != 0;
        const bool selected =
            button == 0 ? (threeState ? value == 1 : value != 0) : (threeState ? value == 2 : value == 0);
        const int32_t shown = selected ? 1 : 0;
        ioObj.fValue = shown;
        // Only the selected choice shows the focus and its ring.
        ioObj.fFlags = uint16_t(shown == 1 ? flags : (flags & ~(kVI_FlagFocus | kVI_FlagFocusRing)));
        // One draw state covers both buttons: 15 to 17 concern the first, 18 to 20 the second, and
        // each range becomes 1 to 3 for the button concerned. State 19 thus draws the first button
        // in state 0 and the second in state 2.
        const int base = button == 0 ? 15 : 18;
        ioObj.fDrawState = (state >= base && state <= base + 2) ? state - base + 1 : 0;
        xDraw_CheckBoxOrRadio(ioObj);
        x += w + 40;
    }
    // Puts back what the loop changed. The kind is set to kVI_Bool outright rather than from a
    // saved copy.
    ioObj.SetVRect(rect);
    ioObj.fValue = value;
    ioObj.fDrawState = state;
    ioObj.fFlags = flags;
    ioObj.fFormat = format;
    ioObj.fTitle = title;
    ioObj.fKind = kVI_Bool;
}

// Draws a half disc standing on the bottom edge of the rectangle, filled from the left in
// proportion to the value. The radius comes from the width alone, so the rectangle must be at
// least half as high as it is wide to contain the dial.
void GCVI_Handler::xDraw_Dial(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || ioObj.fVRect.IsEmpty())
        return;
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
    const double value = block->GetValue(true), minimum = block->fMinimum, maximum = block->fMaximum;
    const VRect& r = ioObj.fVRect;
    const VPoint centre{r.x + r.width / 2, r.y + r.height};
    const double radius = r.width / 2;
    auto sector = [&](double inFrom, double inTo) {
        // Angles counted counterclockwise from the right, as on a dial face;
        // the page's y grows downwards.
        ovak::VGraphicPath path;
        path.MoveTo(centre);
        // Negating the angles turns them to match a downward y axis and also reverses their order,
        // hence the swap: sector(135, 180) becomes an arc from -180 to -135.
        path.AddArc(centre, radius, radius, -inTo, -inFrom, true);
        path.Close();
        return path;
    };
    ovak::StSetAntiAliasing_NoRetain antialias(gc, true);
    // At the maximum the value's sector covers the whole half disc, so the empty part is not
    // painted first.
    if (value != maximum) {
        gc->SetFillColor(AutomaticColor(-2));
        gc->FillPath(sector(0, 180));
    }
    // The second test avoids a division by zero when the range is empty; only the outline then
    // appears if the value equals both ends.
    if (value != minimum && maximum != minimum) {
        // The value is scaled to 180 degrees and counted back from the left. For 25 in a range of
        // 0 to 100 this is 180 - 25 / (100 / 180) = 135, so the filled sector runs from 135 to
        // 180, a quarter of the dial.
        const double from = 180 - (value - minimum) / ((maximum - minimum) / 180);
        gc->SetFillColor(ioObj.fBackColor.GetAutomaticColor() != 0 ? AutomaticColor(-9) : ioObj.fDrawBackColor);
        gc->FillPath(sector(from, 180));
    }
    ovak::VGraphicPath outline;
    // The arc has no line to the centre; closing it adds the straight base along the bottom.
    outline.AddArc(centre, radius, radius, -180, 0, true);
    outline.Close();
    gc->SetLineColor(ioObj.fDrawForeColor);
    gc->FramePath(outline);
}

// The bounds calculation and _DrawRulerUnit both take their labels from here, so the space
// reserved is measured on the same text that is drawn.
void GCVI_Handler::_FormatRulerLabel(VIObj& ioObj, const VI_ThermoRulerInfoBlock& inBlock, double inNumber,
                                     VString& outLabel)
{
    strreel(ioObj.fDatabase, inNumber, outLabel, false);
    if (!inBlock.fLabelFormat.IsEmpty())
        TransUsing(outLabel, inBlock.fLabelFormat, &inNumber);
}

void GCVI_Handler::DoGetThermoRulerBackgroundBounds(VIObj& ioObj, Rect& outBounds, int inExtent)
{
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
    // Returns before outBounds is written, so the caller must supply a valid rectangle beforehand.
    if (block->fVariant != 2)
        return;   // dials keep their bounds
    outBounds = ioObj.fRect;
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    block->RecalcRect(gc, ioObj.fVRect);
    if (!(block->fShowGraduations || block->fShowLabels))
        return;
    // The font must be in place before the metrics and the labels are measured, since both use the
    // context's current font. Without a context the metrics and widths stay 0 and only the fixed
    // allowances count.
    ioObj.ApplyFontSettings(false);
    double ascent = 0, descent = 0, leading = 0;
    if (gc != nullptr) {
        const ovak::VFontMetrics metrics = gc->GetFontMetrics();
        ascent = metrics.GetAscent(), descent = metrics.GetDescent(), leading = metrics.GetLeading();
    }
    double minWidth = 0, maxWidth = 0;
    if (block->fShowLabels) {
        VString label;
        double h = 0;
        // Only the labels at the two ends of the range are measured; the wider one sets the room
        // needed beside a vertical bar.
        _FormatRulerLabel(ioObj, *block, block->fMinimum, label);
        MeasureText(ioObj, label, minWidth, h, kVI_TextSingleLine);
        _FormatRulerLabel(ioObj, *block, block->fMaximum, label);
        MeasureText(ioObj, label, maxWidth, h, kVI_TextSingleLine);
    }
    // The rectangle holds 16-bit coordinates, and converting a double outside that range is
    // undefined in C++. The limits pin such values to the nearest end; fractions are dropped
    // towards zero.
    const auto clamp16 = [](double inValue) { return int16_t(std::clamp(inValue, -32768.0, 32767.0)); };
    if (block->fVertical) {
        // The labels of the first and last marks are centred on them and stick out past the ends
        // of the bar, so a line of text is added above and below.
        outBounds.top = clamp16(outBounds.top - (ascent + descent));
        outBounds.bottom = clamp16(outBounds.bottom + (ascent + descent));
        double needed = inExtent;
        if (block->fShowLabels)
            needed += std::max(minWidth, maxWidth);
        if (block->fShowGraduations)
            needed += 8;
        const double width = outBounds.right - outBounds.left;
        // The bounds only ever grow, and on the side of the labels. With an extent of 16, labels
        // 30 wide and 8 for the marks, 54 is needed; bounds from 100 to 140 become 86 to 140 with
        // the labels before the bar, or 100 to 154 with them after it.
        if (width < needed) {
            if (block->fLabelsBefore)
                outBounds.left = clamp16(outBounds.right - needed);
            else
                outBounds.right = clamp16(outBounds.left + needed);
        }
        return;
    }
    double needed = inExtent;
    if (block->fShowLabels) {
        // Horizontal labels are centred under or over their marks, so half of each end label
        // passes the bar: the minimum's on the left, the maximum's on the right.
        outBounds.left = clamp16(outBounds.left - minWidth / 2);
        outBounds.right = clamp16(outBounds.right + maxWidth / 2);
        needed += ascent + descent + leading;
    }
    if (block->fShowGraduations)
        needed += 8;
    const double height = outBounds.bottom - outBounds.top;
    if (height < needed) {
        if (block->fLabelsBefore)
            outBounds.top = clamp16(outBounds.bottom - needed);
        else
            outBounds.bottom = clamp16(outBounds.top + needed);
    }
}

void GCVI_Handler::DoGetThermoRulerBackgroundBounds(VIObj& ioObj, VRect& outBounds, int inExtent)
{
    Rect bounds;
    // The incoming bounds are converted first because the integer version leaves its argument
    // untouched for a dial; without this the second conversion would read an unset rectangle. The
    // result has whole coordinates.
    VRectToMacRect(outBounds, bounds);
    DoGetThermoRulerBackgroundBounds(ioObj, bounds, inExtent);
    MacRectToVRect(bounds, outBounds);
}

// Draws the marks and their labels along the bar, from minimum to maximum. The geometry in ioBlock
// must already be calculated. inLength moves the marks to that distance from the bar's top or left
// edge; -1 puts them on the edge facing the labels.
void GCVI_Handler::_DrawRulerUnit(VIObj& ioObj, VI_ThermoRulerInfoBlock& ioBlock, short inLength, bool inNoLabels,
                                  bool inHalfOffset)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr || !(ioBlock.fShowGraduations || ioBlock.fShowLabels) || !ioBlock.fGraduationsDrawable)
        return;
    const int count = Num2Integer(ioBlock.fGraduationCount);
    if (count < 0)
        return;
    gc->SaveContext();
    gc->SetLineColor(ioObj.fDrawForeColor);
    gc->SetFillColor(ioObj.fDrawBackColor);
    gc->SetTextColor(ioObj.fDrawForeColor);
    gc->SetLineWidth(1);
    // One less in each direction, so that a mark at the far end falls on the last pixel of the bar
    // and not just outside it.
    const VRect bar{ioBlock.fRect.x, ioBlock.fRect.y, ioBlock.fRect.width - 1, ioBlock.fRect.height - 1};
    const bool labels = ioBlock.fShowLabels && !inNoLabels;
    double sum = 0;
    // The bound is inclusive: a count of 10 draws 11 marks, both ends included, and a count of 0
    // draws the one at the minimum.
    for (int i = 0; i <= count; ++i) {
        if (i > 0)
            sum += ioBlock.fGraduationPixelSpacing;
        // The exact spacing is summed and only the position drawn is made whole, so errors do not
        // add up. With a spacing of 33.3 the third mark comes from 99.9, not from three times 33.
        const double p = Num2Integer(sum);
        VString label;
        double w = 0, h = 0;
        if (labels) {
            _FormatRulerLabel(ioObj, ioBlock, ioBlock.fMinimum + i * ioBlock.fGraduationStep, label);
            MeasureText(ioObj, label, w, h, kVI_TextSingleLine);
        }
        if (!ioBlock.fVertical) {
            // The half offset moves the marks by half a thumb, which lines them up with the middle
            // of a thumb whose edge starts at the end of the bar.
            const double x = bar.x + p + (inHalfOffset ? ioBlock.fThumbWidth / 2 : 0);
            if (ioBlock.fLabelsBefore) {
                const double y = bar.y + (inLength != -1 ? inLength : 0);
                gc->DrawLine(VPoint{x, y}, VPoint{x, y - 4});
                if (labels)
                    DrawText(ioObj, label, VRect{x - w / 2, bar.y - 3 - h, w, h}, 0, 0, 0x110, 0, nullptr);
            } else {
                const double y = bar.y + (inLength != -1 ? inLength : bar.height);
                gc->DrawLine(VPoint{x, y}, VPoint{x, y + 4});
                if (labels)
                    DrawText(ioObj, label, VRect{x - w / 2, bar.GetBottom() + 4, w, h}, 0, 0, 0x110, 0, nullptr);
            }
        } else {
            // Vertical bars count up from the bottom, so the minimum is the lowest mark and the
            // thumb offset is subtracted.
            const double y = bar.GetBottom() - p - (inHalfOffset ? ioBlock.fThumbHeight / 2 : 0);
            if (ioBlock.fLabelsBefore) {
                const double x = bar.x + (inLength != -1 ? inLength : 0);
                gc->DrawLine(VPoint{x, y}, VPoint{x - 4, y});
                if (labels)
                    DrawText(ioObj, label, VRect{bar.x - 6 - w, y - h / 2, w, h}, 0, 0, 0x110, 0, nullptr);
            } else {
                const double x = bar.x + (inLength != -1 ? inLength : bar.width);
                gc->DrawLine(VPoint{x, y}, VPoint{x + 4, y});
                if (labels)
                    DrawText(ioObj, label, VRect{bar.GetRight() + 6, y - h / 2, w, h}, 0, 0, 0x110, 0, nullptr);
            }
        }
    }
    (void)gc->RestoreContext();   // saved above
}

void GCVI_Handler::_DrawChasingArrowAnimation(VIObj& ioObj, const ovak::VPictureData_Animator& inAnimation)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
    inAnimation.Draw(*gc, ioObj.fVRect, block->fAnimationPhase);
}

// The step is 5, or 1 when a stepper option is set. The phase is not brought back into the range
// of frames here, so whoever uses it as a frame number has to wrap it.
int GCVI_Handler::IncrementIndeterminateProgressPhase(VI_ThermoRulerInfoBlock& ioBlock, int& outDelay)
{
    ioBlock.fAnimationPhase += ioBlock.fStepperOption != 0 ? 1 : 5;
    outDelay = 100;
    return ioBlock.fAnimationPhase;
}

// ---- Bevel buttons

void GCVI_Handler::_PrepareBevelTextColor(VIObj& ioObj, VI_DrawState inState, bool inEnabled, int inStyle,
                                          short inPopupMode, bool& ioDone)
{
    ioDone = true;
    if (_DoPrepareBevelTextColor(ioObj, inState, inEnabled, inStyle, inPopupMode, ioDone) || inEnabled)
        return;
    if (VGraphicContext* gc = ioObj.fGC.GetGraphicContext())
        gc->SetTextColor(AutomaticColor(-15, ioObj.IsPrinting()));
    ioDone = true;
}

void GCVI_Handler::_DrawButtonFrame(VIObj& ioObj, const VRect& inRect, VI_DrawState inState, bool inEnabled,
                                    int inStyle, short inPopupMode)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    // This default knows style 7 only. For other styles it paints nothing, although xDraw_Bevel
    // calls it for them too, so a handler that wants those frames must override it.
    if (inStyle != 7 || gc == nullptr)
        return;
    const VColor a = AutomaticColor(-50), b = AutomaticColor(-51), c = AutomaticColor(-52), f = AutomaticColor(-7);
    // In the editor the button is drawn in state 3 whatever it is given, so neither a press nor
    // its value changes the fill there.
    const VI_DrawState state = ioObj.fInEditor ? 3 : inState;
    VColor fill = kBlack, frame = kBlack, arrowPart = kBlack;
    switch (state) {
        case 1: fill = b, frame = f, arrowPart = a; break;
        case 4: fill = ioObj.fValue != 0 ? c : a, frame = f, arrowPart = b; break;
        case 0: fill = ioObj.fValue != 0 ? c : a, frame = f; break;
        case 2:
        case 3: fill = a, frame = f; break;
        default: break;
    }
    ovak::StSetAntiAliasing_NoRetain antialias(gc, false);
    gc->SetFillColor(fill);
    gc->FillRect(inRect);
    const VRect arrow{inRect.GetRight() - 11, inRect.y, 11, inRect.height};
    // In pop-up mode 2 the arrow has its own 11-wide strip, which gets a contrasting fill in
    // states 1 and 4. It is painted after the main fill, which would cover it, and before the
    // frame, which must stay on top.
    if ((state == 1 || state == 4) && inPopupMode == 2) {
        gc->SetFillColor(arrowPart);
        gc->FillRect(arrow);
    }
    gc->SetLineColor(frame);
    gc->SetLineWidth(1);
    gc->FrameRect(inRect);
    if (inPopupMode == 0)
        return;
    if (inPopupMode == 2)
        gc->DrawLine(VPoint{inRect.GetRight() - 11, inRect.y}, VPoint{inRect.GetRight() - 11, inRect.GetBottom() - 1});
    // The arrow is black only when the button is enabled and its window active. DrawPopupArrow
    // draws with the line colour, so this replaces the colour used for the frame.
    gc->SetLineColor(inEnabled && ioObj.IsParentWindowActive() ? kBlack : AutomaticColor(-3));
    DrawPopupArrow(*gc, arrow, 5, false);
}

void GCVI_Handler::xDraw_Bevel(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (gc == nullptr)
        return;
    // The block lays itself out with the description's handler: the one
    // drawing it when the description names none.
    struct StHandler {
        VIObj& obj;
        GCVI_Handler* saved;
        ~StHandler() { obj.fHandler = saved; }
    } handlerScope{ioObj, ioObj.fHandler};
    if (ioObj.fHandler == nullptr)
        ioObj.fHandler = this;
    VI_InfoBlockRef<VI_BevelInfoBlock> block(ioObj);
    const VI_DrawState savedState = ioObj.fDrawState;
    // The state is changed before PrepareDrawing so that layout and painting agree on it.
    // savedState is put back at both exits.
    if (ioObj.fObjectType == 20 && ioObj.fValue == 1 && ioObj.fDrawState == 3)
        ioObj.fDrawState = 0;
    block->PrepareDrawing(ioObj);
    const int style = block->fStyle;
    const bool enabled = ioObj.IsEnabled();
    // Style 1, or a button whose parameters could not be read, goes to the virtual 3D frame
    // drawing. The grey veil for a disabled button is laid down first, so it lies under that
    // drawing, and it is left out when printing.
    if (!block->fParametersRead || style == 1) {
        if (!enabled && !gc->IsPrinting()) {
            gc->SetFillColor(VColor(190, 190, 190, 125));
            gc->FillRect(ioObj.fVRect);
        }
        xDraw_3DFrameButton(ioObj);
        ioObj.fDrawState = savedState;
        return;
    }
    const bool framed = style == 0 || style == 2 || style == 3 || (style >= 5 && style <= 13) ||
                        (style >= 1969 && style <= 1974) || (style >= 2000 && style <= 2002) || style == 2010 ||
                        style == 2011 || style == 2020;
    if (framed)
        _DrawButtonFrame(ioObj, ioObj.fVRect, ioObj.fDrawState, enabled, style, block->fPopupMode);
    if (block->HasBackground() && (style == 4 || style == 1966 || style == 1967)) {
        // The picture placed so that the state's strip falls on the button.
        gc->SaveClipping();
        gc->ClipRect(ioObj.fVRect);
        block->GetBackgroundPicture()->Draw(*gc, block->fBackgroundSourceRect, false);
        (void)gc->RestoreClipping();   // saved above
    }
    // This clip stays in force for the icon and the title, whose own clips nest inside it. Each
    // save needs its restore in reverse order, or the clip would leak into later drawing.
    gc->SaveClipping();
    gc->ClipRect(block->fContentRect);
    const bool pressedMove = style == 4 && ioObj.fDrawState == 1;
    if (block->HasIcon() && block->fIconVisible) {
        VRect icon = block->fIconRect, source = block->fIconSourceRect;
        // The clip rectangle and the picture's placement move together. Moving only one would cut
        // off an edge of the icon instead of shifting all of it.
        if (pressedMove) {
            icon = icon.Offset(block->fPressedOffset, block->fPressedOffset);
            source = source.Offset(block->fPressedOffset, block->fPressedOffset);
        }
        gc->SaveClipping();
        gc->ClipRect(icon);
        block->GetIconPicture()->Draw(*gc, source, false);
        (void)gc->RestoreClipping();   // saved above
    }
    if (!block->fTitle.IsEmpty() && block->fTitleVisible) {
        VRect title = block->fTitleRect;
        if (pressedMove)
            title = title.Offset(block->fPressedOffset, block->fPressedOffset);
        gc->SaveClipping();
        gc->ClipRect(title);
        bool done = true;
        _PrepareBevelTextColor(ioObj, ioObj.fDrawState, enabled, style, block->fPopupMode, done);
        ovak::VFont* underlined = nullptr;
        if (block->fUnderlineWhenPressed && ioObj.fDrawState >= 1 && ioObj.fDrawState <= 3) {
            // The underline is added to the current face, so bold or italic is kept. The derived
            // font is held until the title is drawn and then released; if none can be made, the
            // title is drawn without an underline.
            underlined = gc->GetFont()->DeriveFontFace(gc->GetFont()->GetFace() | ovak::kFontFaceUnderline);
            if (underlined != nullptr)
                gc->SetFont(underlined);
        }
        // Several lines use middle truncation (0x08); a single line combines end truncation and
        // the single-line bit (0x02 + 0x10 = 0x12).
        unsigned options = block->fMultiLine ? 0x08 : 0x12;
        if (done)
            options |= kVI_TextContextColor;
        if ((style == 3 || style == 12 || style == 1969) && ioObj.fForeColor.GetAutomaticColor() != 0 &&
            !IsDarkMode())
            options |= kVI_TextBoxOption4;
        UpdateTextOption(ioObj, options);
        DrawText(ioObj, block->fTitle, title, 1, 1, options, 0, nullptr);
        if (underlined != nullptr)
            underlined->Release();
        (void)gc->RestoreClipping();   // saved above
    }
    (void)gc->RestoreClipping();   // saved above
    // Drawn once the content clip is gone, because the arrow has its own rectangle that the clip
    // could cut. Style 3 without an icon gets no arrow.
    if (block->fPopupMode != 0 && !(style == 3 && !block->HasIcon()))
        _DrawBevelPopupArrow(ioObj, block->fPopupArrowRect, ioObj.fDrawState, enabled, style);
    if (style == 1969 && block->fPopupMode == 2 && ioObj.fValue == 2) {
        gc->SetLineColor(AutomaticColor(-7));
        gc->SetLineWidth(2);
        gc->FrameRect(block->fContentRect);
    }
    ioObj.fDrawState = savedState;
}
