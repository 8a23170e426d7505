// Parameter blocks of bevel buttons, range controls and scroll bars: their
// parameter texts and the geometry drawing needs.
#include "forms/drawing/VI_InfoBlocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/NumberFormat8Z.h"

using ovak::VRect;
using ovak::VString;

namespace {

// Pads a short list with empty strings up to inCount, so callers can index any item below that
// count without a bounds check. Items beyond inCount stay in the list.
std::vector<VString> SplitItems(const VString& inText, size_t inCount)
{
    std::vector<VString> items;
    inText.GetSubStrings(';', items, true);
    if (items.size() < inCount)
        items.resize(inCount);
    return items;
}

// An empty item counts as 0 without going through the number conversion, so a text that stops
// early leaves its remaining integer parameters at 0.
int32_t ItemInteger(const VString& inItem)
{
    return inItem.IsEmpty() ? 0 : inItem.GetLong();
}

double ItemReal(const VString& inItem)
{
    return inItem.IsEmpty() ? 0 : EvalReal(inItem);
}

}  // namespace

// ---- Bevel buttons

VI_BevelInfoBlock::VI_BevelInfoBlock() { _Init(); }

VI_BevelInfoBlock::VI_BevelInfoBlock(VIObj& inObj)
{
    _Init();
    FromVIObject(inObj, true);
}

VI_BevelInfoBlock::~VI_BevelInfoBlock() = default;

// Leaves the title, the two picture references and the loaded pictures as they are. ReadParam
// compares the new references with the old ones, so these outlive a reset.
void VI_BevelInfoBlock::_Init()
{
    fParametersRead = false;
    fNeedsLayout = true;
    fStates = 1;
    fTitlePosition = 0;
    fTitleVisible = false;
    fIconVisible = false;
    fStyle = 1;
    fHorizontalMargin = 10;
    fVerticalMargin = 10;
    fPressedOffset = 0;
    fPopupArrowRect = VRect{};
    fBounds = VRect{};
    fMultiLine = false;
    fPopupMode = 0;
    fUnderlineWhenPressed = false;
}

// The order matters: ReadParam supplies the title, references and flags, _ParseTitle rewrites the
// title, the loads need fDatabase and those flags, and InitVRect needs the final title and the
// picture sizes.
void VI_BevelInfoBlock::FromVIObject(VIObj& inObj, bool inReset)
{
    if (inReset)
        _Init();
    // A form object of another kind leaves fFormObject as it was; the other two blocks set theirs
    // to null in that case.
    if (auto* owner = dynamic_cast<VI_InfoBlockOwner<VI_BevelInfoBlock>*>(inObj.fFormObject))
        fFormObject = owner;
    fDatabase = inObj.GetDatabase();
    fBounds = inObj.fVRect;
    bool icon = false, background = false;
    ReadParam(inObj.fFormat, icon, background);
    // In the editor, with fVarDrawingMode at 0, the title keeps its backslashes exactly as typed.
    if (!fTitle.IsEmpty() && (inObj.fVarDrawingMode != 0 || !inObj.fInEditor))
        _ParseTitle();
    if (icon)
        xLoadIcon();
    if (background)
        xLoadBackgroundPicture();
    (void)Synchronize();   // just loaded: the layout below takes their sizes anyway
    InitVRect(inObj);
}

// The caller takes ownership of the returned proxy; both load methods put it straight into a smart
// pointer. Null comes back for an empty reference. A bare "a.png" becomes "file:a.png", while a
// text that already is a proxy URL passes unchanged.
V8ZPictureProxy* VI_BevelInfoBlock::_LoadBitmap(const VString& inReference) const
{
    if (inReference.IsEmpty())
        return nullptr;
    // A bare reference names a file of the resources.
    VString url(inReference);
    if (!V8ZPictureProxy::IsProxyURL(inReference)) {
        url = VString("file:");
        url += inReference;
    }
    return V8ZPictureProxy::CreateFromPictureURL(fDatabase, nullptr, url);
}

// The old picture is dropped first, so an invisible icon holds no picture. ReadParam therefore
// asks for a reload when the icon turns visible, even if its reference stayed the same.
void VI_BevelInfoBlock::xLoadIcon()
{
    fIconPicture.reset();
    if (fIconVisible)
        fIconPicture.reset(_LoadBitmap(fIconReference));
    fNeedsLayout = true;
}

void VI_BevelInfoBlock::xLoadBackgroundPicture()
{
    fBackgroundPicture.reset();
    // Just these three styles get a background picture; with any other style the reference is kept
    // but nothing is loaded.
    if (fStyle == 1966 || fStyle == 1967 || fStyle == 4)
        fBackgroundPicture.reset(_LoadBitmap(fBackgroundReference));
    fNeedsLayout = true;
}

// Returns true when at least one picture was synchronised anew, and then marks the layout stale,
// because the picture's size may differ. A picture whose CheckTimeStamp() gives true is skipped.
bool VI_BevelInfoBlock::Synchronize()
{
    bool changed = false;
    for (V8ZPictureProxy* picture : {fIconPicture.get(), fBackgroundPicture.get()})
        if (picture != nullptr && !picture->CheckTimeStamp() && picture->Synchronize())
            changed = true;
    if (changed)
        fNeedsLayout = true;
    return changed;
}

// Splits the semicolon-separated text into the fields. The out flags tell the caller which
// pictures to load again; both start as true, so an empty text asks for both loads. Items are read
// up to index 12, so kItemCount must be at least 13.
void VI_BevelInfoBlock::ReadParam(const VString& inText, bool& outReloadIcon, bool& outReloadBackground)
{
    outReloadIcon = true;
    outReloadBackground = true;
    if (inText.IsEmpty()) {
        // Nothing to split: the plain frame style, the parameters unread.
        fStyle = 1;
        return;
    }
    const std::vector<VString> items = SplitItems(inText, kItemCount);
    fTitle = items[0];
    // The comparison has to come before the assignment below, or the reference would be compared
    // with itself and never count as changed.
    outReloadIcon = items[1] != fIconReference;
    fIconReference = items[1];
    outReloadBackground = items[2] != fBackgroundReference;
    fBackgroundReference = items[2];
    fTitlePosition = int16_t(ItemInteger(items[3]));
    // A missing or out-of-range position becomes 4, which InitVRect lays out as the icon above the
    // title.
    if (fTitlePosition < 1 || fTitlePosition > 5)
        fTitlePosition = 4;
    fTitleVisible = ItemInteger(items[4]) != 0;
    const bool iconVisible = ItemInteger(items[5]) != 0;
    // While the icon was hidden xLoadIcon kept no picture, so turning it visible needs a load even
    // with an unchanged reference.
    if (iconVisible && !fIconVisible)
        outReloadIcon = true;
    fIconVisible = iconVisible;
    fStyle = int16_t(ItemInteger(items[6]));
    fHorizontalMargin = int16_t(ItemInteger(items[7]));
    fVerticalMargin = int16_t(ItemInteger(items[8]));
    fPressedOffset = int16_t(ItemInteger(items[9]));
    fPopupMode = int16_t(ItemInteger(items[10]));
    fUnderlineWhenPressed = ItemInteger(items[11]) != 0;
    fStates = int16_t(ItemInteger(items[12]));
    // A missing item reads as 0 and so becomes four states, as does anything above 4. Later
    // divisions by fStates rely on it being at least 1.
    if (fStates < 1 || fStates > 4)
        fStates = 4;
    fParametersRead = true;
}

// Turns backslash escapes into line breaks: "A\B" becomes A, break, B, and a doubled backslash
// becomes a single one. It works on the raw title, because a second pass over its own result would
// take a remaining backslash for a new escape.
void VI_BevelInfoBlock::_ParseTitle()
{
    // With a form object the break is a line feed, otherwise a carriage return.
    const ovak::UniChar lineBreak = fFormObject != nullptr ? 10 : 13;
    fMultiLine = false;
    VString out;
    for (ovak::VIndex i = 0; i < fTitle.GetLength(); ++i) {
        const ovak::UniChar c = fTitle[i];
        if (c == 13)
            fMultiLine = true;
        // A backslash at the very end has nothing to escape and is kept as an ordinary character;
        // the length test also keeps the read of the next character inside the title.
        if (c != '\\' || i + 1 >= fTitle.GetLength()) {
            out += VString(c);
            continue;
        }
        const ovak::UniChar next = fTitle[++i];
        if (next == '\\') {
            out += VString(ovak::UniChar('\\'));
            continue;
        }
        // The character after the backslash is not swallowed: it becomes the first one of the new
        // line.
        out += VString(lineBreak);
        out += VString(next);
        fMultiLine = true;
    }
    fTitle = out;
}

// A full layout runs when something marked it stale. Otherwise just the picture offsets are
// refreshed, since the draw state, enabling and window activity can change between two draws
// without touching the layout.
void VI_BevelInfoBlock::PrepareDrawing(VIObj& ioObj)
{
    if (fNeedsLayout)
        InitVRect(ioObj);
    else
        _UpdateBitmapIconRect(ioObj);
}

void VI_BevelInfoBlock::InitVRect(VIObj& ioObj)
{
    // fNeedsLayout stays true here, so PrepareDrawing tries again at the next draw, once the
    // parameters have been read.
    if (!fParametersRead)
        return;
    // The whole bounds are the default when there is no handler. The copy C is taken after the
    // handler call, so that it holds whatever content rectangle the handler set.
    fContentRect = fBounds;
    GCVI_Handler* handler = ioObj.xGetHandler(nullptr);
    if (handler != nullptr)
        handler->_BevelGetContentVRect(ioObj, *this);
    const VRect C = fContentRect;

    // The icon's size: one state frame of the picture.
    VRect I{};
    const bool icon = fIconPicture != nullptr && fIconVisible;
    if (icon) {
        // The sizes are kept as 16-bit numbers; without the clamp a huge picture would wrap to a
        // wrong, possibly negative size.
        fIconWidth = int16_t(std::clamp(fIconPicture->GetWidth(), 0, 32767));
        fIconHeight = int16_t(std::clamp(fIconPicture->GetHeight(), 0, 32767));
        I.width = fIconWidth;
        // The state frames are stacked vertically in one picture: 64 pixels of height with 4
        // states give a frame 16 high.
        I.height = double(fIconHeight) / std::max<int16_t>(fStates, 1);
    } else {
        fIconWidth = fIconHeight = 0;
    }
    if (fBackgroundPicture != nullptr) {
        fBackgroundWidth = int16_t(std::clamp(fBackgroundPicture->GetWidth(), 0, 32767));
        fBackgroundHeight = int16_t(std::clamp(fBackgroundPicture->GetHeight(), 0, 32767));
    }
    VRect T{};
    // Without a handler or a graphic context the title cannot be measured and its box keeps a size
    // of zero.
    if (!fTitle.IsEmpty() && handler != nullptr && ioObj.fGC.GetGraphicContext() != nullptr)
        handler->MeasureText(ioObj, fTitle, T.width, T.height, 1024);
    const double cx = C.x + C.width * 0.5, cy = C.y + C.height * 0.5;
    const bool arrow = fStyle == 3 && fPopupMode != 0;
    const double aw = fPopupArrowRect.width, ah = fPopupArrowRect.height;
    const auto placeArrow = [&] {
        fPopupArrowRect.x = I.x + I.width + 1;
        fPopupArrowRect.y = I.y + I.height - ah;
    };
    const auto unionHeight = [&] { return std::max(I.GetBottom(), T.GetBottom()) - std::min(I.y, T.y); };
    // Whole pixels, rounded outward: a title box rounded down would cut its
    // last letter.
    const auto rounded = [](const VRect& inRect) {
        const double x = std::floor(inRect.x), y = std::floor(inRect.y);
        return VRect{x, y, std::ceil(inRect.GetRight()) - x, std::ceil(inRect.GetBottom()) - y};
    };
    if (!fTitle.IsEmpty() && fTitleVisible) {
        int position = fTitlePosition;
        // With no icon to sit beside, the title is centred whatever position was asked for; style
        // 1970 keeps the requested position.
        if (!icon && fStyle != 1970)
            position = 5;
        switch (position) {
            case 1:
            case -1:
                I.x = C.x + C.width - I.width, I.y = std::ceil(cy - I.height * 0.5);
                T.x = I.x - 2 - T.width, T.y = std::ceil(cy - T.height * 0.5);
                break;
            case 2: {
                T.x = std::floor(cx - T.width * 0.5), T.y = 0;
                I.x = std::floor(cx - I.width * 0.5), I.y = T.y + 2 + T.height;
                const double h = std::floor(cy - unionHeight() * 0.5);
                if (h > 0)
                    T.y += h;
                I.y += h;
                break;
            }
            case 3:
                I.x = C.x, I.y = std::ceil(cy - I.height * 0.5);
                T.x = I.x + I.width + 2, T.y = std::ceil(cy - T.height * 0.5);
                break;
            case 5:
                // Title and icon are centred independently, so in this position they lie on top of
                // each other.
                T.x = C.x + (C.width - T.width) * 0.5, T.y = C.y + (C.height - T.height) * 0.5;
                I.x = cx - I.width * 0.5, I.y = cy - I.height * 0.5;
                break;
            // Stacks the icon and the title from 0 with a gap of 2, then moves both down to centre
            // the pair. With cy 50, an icon 32 high and a title 12 high, the pair is 46 high, h is
            // 27, the icon starts at 27 and the title at 61.
            default: {
                I.x = std::floor(cx - I.width * 0.5), I.y = 0;
                T.x = std::floor(cx - T.width * 0.5), T.y = I.y + 2 + I.height;
                const double h = std::floor(cy - unionHeight() * 0.5);
                I.y += h;
                T.y += h;
                break;
            }
        }
        // Cuts a title larger than the content before rounding. For example, a box from 10.4 to
        // 30.7 is then rounded to 10 to 31.
        T = T.Intersection(C);
        I = rounded(I);
        T = rounded(T);
        if (arrow) {
            if (position == 1 || position == -1) {
                I.x += aw + 4;
                placeArrow();
                T = T.Offset(-(aw + 4), 0).Intersection(C);
            } else if (position == 3) {
                placeArrow();
                T = T.Offset(aw, 0).Intersection(C);
            } else {
                I.x -= 4;
                placeArrow();
            }
        }
        fIconRect = I;
        fTitleRect = T;
    } else {
        fTitleRect = VRect{};
        if (icon) {
            I.x = std::floor(cx - I.width * 0.5), I.y = std::floor(cy - I.height * 0.5);
            I = rounded(I);
            if (arrow) {
                I.x -= 4;
                placeArrow();
            }
        }
        fIconRect = I;
    }
    // Must follow the assignment of fIconRect, from which the picture offset is computed.
    _UpdateBitmapIconRect(ioObj);
    fNeedsLayout = false;
}

// Selects the state frame by moving the whole picture up until the wanted frame lies on fIconRect.
// With a picture 64 high and 4 states, each frame is 16 high, so draw state 3 moves it up by 32.
void VI_BevelInfoBlock::_UpdateBitmapIconRect(VIObj& ioObj)
{
    const bool usable = ioObj.IsEnabled() && ioObj.IsParentWindowActive();
    // For object types 19 and 20 a nonzero value shows the second frame at rest, the same one that
    // draw state 1 shows.
    const bool onValue = (ioObj.fObjectType == 19 || ioObj.fObjectType == 20) && ioObj.fValue != 0;
    // How many state frames up the picture moves for the draw state.
    const auto framesUp = [&](bool inUsable, bool inState4) {
        if (!inUsable)
            return 3;
        switch (ioObj.fDrawState) {
            case 1:
                return 1;
            case 4:
                return inState4 ? 1 : 0;
            case 3:
                return 2;
            case 0:
            case 2:
                return onValue ? 1 : 0;
            default:
                return 0;
        }
    };
    if (fIconPicture != nullptr && fIconVisible) {
        if (fStates < 2) {
            fIconSourceRect = fIconRect;
        } else {
            const int f = fIconHeight / fStates;
            const VRect whole{fIconRect.x, fIconRect.y, double(fIconWidth), double(fIconHeight)};
            fIconSourceRect = whole.Offset(0, -double(f) * framesUp(usable, true));
        }
        fIconSourceRect = VRect{std::round(fIconSourceRect.x), std::round(fIconSourceRect.y),
                                std::round(fIconSourceRect.width), std::round(fIconSourceRect.height)};
    }
    if (fBackgroundPicture != nullptr) {
        if (fStyle == 1966 || fStyle == 1967) {
            fBackgroundSourceRect = ioObj.fVRect;
        } else if (fStyle == 4) {
            const double f = ioObj.fHeight;
            // The background is stretched to four strips, each as high as the object. For an
            // object 20 high the rectangle is 80 high, and draw state 3 moves it up by 40. Unlike
            // the icon, it ignores whether the window is active.
            const VRect strips{ioObj.fVRect.x, ioObj.fVRect.y, double(ioObj.fWidth), 4 * f};
            fBackgroundSourceRect = strips.Offset(0, -f * framesUp(ioObj.IsEnabled(), false));
        }
    }
}

// When either computed size is not positive the method returns false and leaves both outputs
// untouched.
bool VI_BevelInfoBlock::GetContentBestSize(double inRoom, int16_t& outWidth, int16_t& outHeight) const
{
    VRect shown{};
    bool any = false;
    const auto add = [&](const VRect& inRect) {
        // The first rectangle replaces the empty start value; merging with that one would stretch
        // the result to the origin.
        if (!any) {
            shown = inRect;
            any = true;
            return;
        }
        const double x = std::min(shown.x, inRect.x), y = std::min(shown.y, inRect.y);
        shown = VRect{x, y, std::max(shown.GetRight(), inRect.GetRight()) - x,
                      std::max(shown.GetBottom(), inRect.GetBottom()) - y};
    };
    if (!fTitle.IsEmpty())
        add(fTitleRect);
    if (HasIcon())
        add(fIconRect);
    const int width = int(inRoom - fContentRect.width + shown.width);
    const int height = int(inRoom - fContentRect.height + shown.height);
    if (width <= 0 || height <= 0)
        return false;
    outWidth = int16_t(std::min(width, 32767));
    outHeight = int16_t(std::min(height, 32767));
    return true;
}

bool VI_BevelInfoBlock::CanHandleClick() const
{
    switch (fStyle) {
        case 1966:
        case 1967:
        case 1971:
        case 2000:
        case 2002:
        case 2011:
        case 2020: return false;
        default: return true;
    }
}

// Returns 0 for a miss, 1 for the button and 2 for the popup arrow. Popup mode 1 answers 2 without
// looking at the point, and mode 2 accepts nothing but the arrow.
short VI_BevelInfoBlock::HitTest(const ovak::VPointOf<double>& inPoint) const
{
    if (fPopupMode == 1)
        return 2;
    if (fPopupMode != 2)
        return fBounds.Contains(inPoint) ? 1 : 0;
    VRect arrow = fPopupArrowRect;
    // A small arrow gets two more pixels on each side as a target: one 9 wide is tested as 13
    // wide.
    if (arrow.width < 11)
        arrow = arrow.Inset(-2, -2);
    return arrow.Contains(inPoint) ? 2 : 0;
}

// ---- Range controls

VI_ThermoRulerInfoBlock::VI_ThermoRulerInfoBlock(VIObj& inObj)
{
    fVariant = inObj.fKind == kVI_Dial ? 1 : 2;
    FromVIObject(inObj, false);
}

VI_ThermoRulerInfoBlock::~VI_ThermoRulerInfoBlock() = default;

void VI_ThermoRulerInfoBlock::FromVIObject(VIObj& inObj, bool)
{
    fShowGraduations = fShowLabels = fLabelsBefore = fBarberPole = false;
    fStepperOption = 0;
    // Must be set before ReadParam, which allows the barber pole for progress bars alone.
    fKind = int16_t(inObj.fKind);
    fFormObject = dynamic_cast<VI_InfoBlockOwner<VI_ThermoRulerInfoBlock>*>(inObj.fFormObject);
    fRect = inObj.fVRect;
    ReadParam(inObj.fTitle);
    fValue = inObj.fRealValue;
    // The editor shows the middle of the range instead of the real value, 50 for 0 to 100. This
    // needs the limits that ReadParam has just set.
    if (inObj.fInEditor)
        fValue = fMinimum + (fMaximum - fMinimum) * 0.5;
    if (fKind == kVI_Stepper) {
        // A stepper counts as vertical whatever its shape, and a ruler with a stepper option
        // becomes one here. Other kinds are vertical when narrower than tall, so a square is
        // horizontal.
        fVertical = true;
    } else if (fKind == kVI_Ruler && fStepperOption != 0) {
        fKind = kVI_Stepper;
        fVertical = true;
    } else {
        fVertical = inObj.fWidth < inObj.fHeight;
    }
}

void VI_ThermoRulerInfoBlock::ReadParam(const VString& inText)
{
    fShowGraduations = fShowLabels = fLabelsBefore = false;
    const std::vector<VString> items = SplitItems(inText, 7);
    fMinimum = ItemReal(items[0]);
    fMaximum = ItemReal(items[1]);
    fGraduationStep = ItemReal(items[2]);
    fStep = ItemReal(items[3]);
    // The options are bit flags tested below. For example, 19 is 0x10 + 0x02 + 0x01: graduations
    // and labels, with the labels before the bar.
    fOptions = int16_t(ItemInteger(items[4]));
    fLabelFormat = items[5];
    fStepperOption = ItemInteger(items[6]);
    fShowGraduations = (fOptions & 0x10) != 0;
    fShowLabels = (fOptions & 0x02) != 0;
    fLabelsBefore = (fOptions & 0x01) != 0;
    fBarberPole = fKind == kVI_ProgressBar && (fOptions & 0x80) != 0;
}

// Taking the smaller limit as the lower bound lets a range be given in reverse, as std::clamp
// requires its low bound not to exceed the high one.
double VI_ThermoRulerInfoBlock::GetValue(bool) const
{
    // The form object's own value is read when the runtime objects give
    // it; the stored value stands for it until then.
    return std::clamp(fValue, std::min(fMinimum, fMaximum), std::max(fMinimum, fMaximum));
}

// With inClamp the value stops at the maximum, and false means it was already there: with a
// maximum of 100 and a step of 10, 95 becomes 100 and the next call returns false. Without it the
// stored value may pass the limit by a step, which GetValue hides.
bool VI_ThermoRulerInfoBlock::Increment(bool inClamp)
{
    const double v = GetValue(true);
    if (inClamp) {
        if (!(v < fMaximum))
            return false;
        fValue = std::min(fMaximum, v + fStep);
        return true;
    }
    fValue = v + fStep;
    return true;
}

// Mirror of Increment, stopping at the minimum: with a minimum of 0 and a step of 10, 5 becomes 0.
bool VI_ThermoRulerInfoBlock::Decrement(bool inClamp)
{
    const double v = GetValue(true);
    if (inClamp) {
        if (!(v > fMinimum))
            return false;
        fValue = std::max(fMinimum, v - fStep);
        return true;
    }
    fValue = v - fStep;
    return true;
}

// Computes how far apart the graduations lie along the thumb's travel. For 0 to 100 by 10, a
// length of 220 and a thumb of 20, there are 10 intervals of 20 pixels. The count is not reset on
// the early return, so fGraduationsDrawable must be checked first.
void VI_ThermoRulerInfoBlock::_CalcTicksMark()
{
    fGraduationsDrawable = false;
    fGraduationSpacing = 0;
    // A step of nearly zero stops here, because the count below divides by it.
    if (!(fShowGraduations || fShowLabels) || std::fabs(fGraduationStep) <= 0.000001)
        return;
    const double length = fVertical ? fRect.height : fRect.width;
    const double thumb = fVertical ? fThumbHeight : fThumbWidth;
    const double n = (fMaximum - fMinimum) / fGraduationStep;
    fGraduationCount = n;
    const double p = (fMaximum - fMinimum) / (length - thumb);
    const double f = fGraduationStep / p;
    fGraduationSpacing = f;
    // Fewer than one interval, or less than 5 pixels between marks, means no graduations. An empty
    // range gives n = 0 and so fails as well.
    fGraduationsDrawable = n >= 1 && n <= 30000 && f >= 5 && f <= 30000;
    if (fGraduationsDrawable)
        fGraduationPixelSpacing = length / n;
}

// Finds the thumb's centre along the bar. With a width of 220, a thumb of 20 and a value of 25 in
// 0 to 100, the travel is 200, the offset 50 and the position 60. The direction is the one with
// the longer travel, not fVertical.
void VI_ThermoRulerInfoBlock::_CalcThumbPos()
{
    const int16_t a = fThumbWidth, t = fThumbHeight;
    const int16_t dx = int16_t(fRect.width - a), dy = int16_t(fRect.height - t);
    const bool vertical = dx < dy;
    const int d = vertical ? dy : dx;
    int p = 0;
    // Equal limits would divide by zero; the thumb then stays at the start.
    if (fMaximum != fMinimum)
        p = int(std::trunc(d * (GetValue(true) - fMinimum) / (fMaximum - fMinimum)));
    fThumbPosition = int16_t(std::min(d, p) + (vertical ? t : a) / 2);
}

// Shrinks fRect in place to make room for labels and graduations. Calling it twice would take that
// room twice, so RecalcRect first restores the full rectangle.
void VI_ThermoRulerInfoBlock::_CalcRect(ovak::VGraphicContext* inContext)
{
    if (!(fShowGraduations || fShowLabels))
        return;
    double w = 0, h = 0;
    // Without a label format, five digits stand for the width of a label.
    const VString sample = fLabelFormat.IsEmpty() ? VString("99999") : fLabelFormat;
    if (inContext != nullptr)
        GCVI_Handler::MeasureText(*inContext, sample, w, h, kVI_TextSingleLine);
    if (fVariant == 1) {
        // Dials: the label band on the side, then half a label on the ends.
        if (fVertical) {
            if (fLabelsBefore)
                fRect.x += w + 5;
            fRect.width -= w + 5;
            fRect = fRect.Inset(0, h * 0.5);
        } else {
            if (fLabelsBefore)
                fRect.y += h + 5;
            fRect.height -= h + 5;
            fRect = fRect.Inset(w * 0.5 + 5, 0);
        }
        return;
    }
    // The band is the label size plus 5, and another 5 for graduations. A vertical bar with labels
    // 30 wide and both shown gives up 40 of its width.
    double band = 0;
    if (fVertical)
        band = (fShowLabels ? w + 5 : 0) + (fShowGraduations ? 5 : 0);
    else
        band = (fShowLabels ? (inContext != nullptr ? inContext->GetFontMetrics().GetLineHeight() : h) + 5 : 0) +
               (fShowGraduations ? 5 : 0);
    const double s = fBarSize;
    // These are references into fRect, so the assignments below change the rectangle itself.
    double& origin = fVertical ? fRect.x : fRect.y;
    double& length = fVertical ? fRect.width : fRect.height;
    // When the band and a fixed bar size do not both fit, the bar keeps its size and the band gets
    // the rest. With 45 available, a band of 40 and a bar of 16, the bar is 16, moved by 29 if the
    // labels come first.
    if (s != 0 && length < band + s) {
        if (s > length)
            return;
        if (fLabelsBefore)
            origin += length - s;
        length = s;
        return;
    }
    if (fLabelsBefore)
        origin += band;
    length -= band;
}

// The thumb and the graduations are measured on the rectangle that _CalcRect leaves, so it has to
// run first. A stepper keeps the whole rectangle and has neither.
void VI_ThermoRulerInfoBlock::RecalcRect(ovak::VGraphicContext* inContext, const VRect& inRect)
{
    fRect = inRect;
    if (fKind == kVI_Stepper)
        return;
    _CalcRect(inContext);
    _CalcThumbPos();
    _CalcTicksMark();
}

// Turns a point into a value, stores it and returns whether the stored value changed.
bool VI_ThermoRulerInfoBlock::UpdateValueFromPoint(const ovak::VPointOf<double>& inPoint)
{
    double v = 0;
    if (fKind == kVI_Dial) {
        short angle = 0;
        // Doubling the height puts the centre on the bottom edge of fRect, so the dial is the
        // upper half of an ellipse.
        _PtToAngle(VRect{fRect.x, fRect.y, fRect.width, fRect.height * 2}, inPoint, &angle);
        const int d = (angle + 90) % 360;
        // Turns the angle into 0 at the left, 90 at the top and 180 at the right, so the top of a
        // 0 to 100 dial gives 50. Points below the centre snap to the nearer end.
        const int e = d <= 180 ? d : (d <= 270 ? 180 : 0);
        v = fMinimum + (fMaximum - fMinimum) * e / 180;
    } else {
        const double a = fThumbWidth;
        double o = 0, length = 0;
        if (fVertical) {
            // Measured from the bottom, so a higher point gives a larger value.
            o = std::trunc(fRect.y + fRect.height - a / 2 - inPoint.y);
            length = fRect.height;
        } else {
            o = std::trunc(inPoint.x - (a / 2 + fRect.x));
            length = fRect.width;
        }
        if (o < 0)
            o = 0;
        // Half a thumb was taken off the offset, so this undoes _CalcThumbPos on a horizontal bar:
        // with a width of 220 and a thumb of 20, a point 60 from the left gives 50 * 100 / 200 =
        // 25. A bar no longer than its thumb gives the minimum.
        v = length - a != 0 ? o * (fMaximum - fMinimum) / (length - a) + fMinimum : fMinimum;
    }
    if (fStep > 0)
        v = std::round(v / fStep) * fStep;
    // Clamping comes after rounding, which can leave the range: with a step of 10 and a maximum of
    // 97, 96 rounds to 100 and is brought back to 97.
    v = std::clamp(v, std::min(fMinimum, fMaximum), std::max(fMinimum, fMaximum));
    const bool changed = v != fValue;
    fValue = v;
    return changed;
}

// Gives the angle in degrees clockwise from the top, with 90 at the right. Points within a quarter
// pixel of an axis get the exact axis angle, and the centre itself gives 270.
void VI_ThermoRulerInfoBlock::_PtToAngle(const VRect& inRect, const ovak::VPointOf<double>& inPoint, short* outAngle)
{
    if (outAngle == nullptr)
        return;
    const double cx = inRect.x + inRect.width / 2, cy = inRect.y + inRect.height / 2;
    if (std::fabs(inPoint.y - cy) < 0.25) {
        *outAngle = inPoint.x > cx ? 90 : 270;
        return;
    }
    if (std::fabs(inPoint.x - cx) < 0.25) {
        *outAngle = inPoint.y > cy ? 180 : 0;
        return;
    }
    // Flips y so that it grows upward, as atan2 expects; the mapping to a square then makes the
    // angle independent of the rectangle's proportions.
    ovak::VPointOf<double> p{inPoint.x, 2 * inRect.y + inRect.height - inPoint.y};
    _MapPt(p, inRect, VRect{-500, -500, 1000, 1000});
    const int g = int(std::trunc(std::atan2(p.y, p.x) * 180 / 3.14159265358979323846 + 0.5));
    // Converts from counterclockwise from the right to clockwise from the top. For g = 180 this is
    // -90, and since % keeps the sign, 360 is added to give 270.
    int angle = (90 - g) % 360;
    if (angle < 0)
        angle += 360;
    *outAngle = short(angle);
}

void VI_ThermoRulerInfoBlock::_MapPt(ovak::VPointOf<double>& ioPoint, const VRect& inFrom, const VRect& inTo)
{
    auto map = [](double inValue, double inFromOrigin, double inFromSize, double inToOrigin, double inToSize) {
        // A source without extent cannot be divided by; the result is then the target origin if
        // that is empty too, otherwise 0.
        if (inFromSize == 0)
            return inToSize == 0 ? inToOrigin : 0.0;
        const double product = (inValue - inFromOrigin) * inToSize;
        const double half = product < 0 ? -inFromSize / 2 : inFromSize / 2;
        return inToOrigin + (product + half) / inFromSize;
    };
    ioPoint.x = map(ioPoint.x, inFrom.x, inFrom.width, inTo.x, inTo.width);
    ioPoint.y = map(ioPoint.y, inFrom.y, inFrom.height, inTo.y, inTo.height);
}

// ---- Scroll bars

VI_ScrollBarInfoBlock::VI_ScrollBarInfoBlock(VIObj& inObj)
{
    FromVIObject(inObj, false);
}

VI_ScrollBarInfoBlock::~VI_ScrollBarInfoBlock() = default;

void VI_ScrollBarInfoBlock::FromVIObject(VIObj& inObj, bool)
{
    fFormObject = dynamic_cast<VI_InfoBlockOwner<VI_ScrollBarInfoBlock>*>(inObj.fFormObject);
    ReadParam(inObj.fTitle);
    // The scroll bar works in whole numbers, so the fraction of the real value is dropped.
    fValue = int32_t(inObj.fRealValue);
    fRect = inObj.fVRect;
    fVertical = inObj.fWidth < inObj.fHeight;
}

// Six integer items; those missing from the text read as 0.
void VI_ScrollBarInfoBlock::ReadParam(const VString& inText)
{
    const std::vector<VString> items = SplitItems(inText, 6);
    fMinimum = ItemInteger(items[0]);
    fMaximum = ItemInteger(items[1]);
    fLineStep = ItemInteger(items[2]);
    fPageStep = ItemInteger(items[3]);
    fPageSize = ItemInteger(items[4]);
    fCallOnChange = int16_t(ItemInteger(items[5]));
}
