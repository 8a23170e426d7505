// Parameter blocks of bevel buttons, range controls and scroll bars: their
// parameter texts and the geometry drawing needs.
#include "forms/drawing/VI_InfoBlocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/VFormObject.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/NumberFormat8Z.h"

using ovak::VRect;
using ovak::VString;

namespace {

std::vector<VString> SplitItems(const VString& inText, size_t inCount)
{
    std::vector<VString> items;
    inText.GetSubStrings(';', items, true);
    if (items.size() < inCount)
        items.resize(inCount);
    return items;
}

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

VI_BevelInfoBlock::VI_BevelInfoBlock(VIObj& inObj)
{
    _Init();
    FromVIObject(inObj, true);
}

VI_BevelInfoBlock::~VI_BevelInfoBlock() = default;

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

void VI_BevelInfoBlock::FromVIObject(VIObj& inObj, bool inReset)
{
    if (inReset)
        _Init();
    if (auto* button = dynamic_cast<VFormObject_BevelButton*>(inObj.fFormObject))
        fFormObject = button;
    fBounds = inObj.fVRect;
    bool icon = false, background = false;
    ReadParam(inObj.fFormat, icon, background);
    if (!fTitle.IsEmpty() && (inObj.fVarDrawingMode != 0 || !inObj.fInEditor))
        _ParseTitle();
    InitVRect(inObj);
}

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
    outReloadIcon = items[1] != fIconReference;
    fIconReference = items[1];
    outReloadBackground = items[2] != fBackgroundReference;
    fBackgroundReference = items[2];
    fTitlePosition = int16_t(ItemInteger(items[3]));
    if (fTitlePosition < 1 || fTitlePosition > 5)
        fTitlePosition = 4;
    fTitleVisible = ItemInteger(items[4]) != 0;
    const bool iconVisible = ItemInteger(items[5]) != 0;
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
    if (fStates < 1 || fStates > 4)
        fStates = 4;
    fParametersRead = true;
}

void VI_BevelInfoBlock::_ParseTitle()
{
    const ovak::UniChar lineBreak = fFormObject != nullptr ? 10 : 13;
    fMultiLine = false;
    VString out;
    for (ovak::VIndex i = 0; i < fTitle.GetLength(); ++i) {
        const ovak::UniChar c = fTitle[i];
        if (c == 13)
            fMultiLine = true;
        if (c != '\\' || i + 1 >= fTitle.GetLength()) {
            out += VString(c);
            continue;
        }
        const ovak::UniChar next = fTitle[++i];
        if (next == '\\') {
            out += VString(ovak::UniChar('\\'));
            continue;
        }
        out += VString(lineBreak);
        out += VString(next);
        fMultiLine = true;
    }
    fTitle = out;
}

void VI_BevelInfoBlock::PrepareDrawing(VIObj& ioObj)
{
    if (fNeedsLayout)
        InitVRect(ioObj);
}

void VI_BevelInfoBlock::InitVRect(VIObj& ioObj)
{
    if (!fParametersRead)
        return;
    fContentRect = fBounds;
    GCVI_Handler* handler = ioObj.xGetHandler(nullptr);
    if (handler != nullptr)
        handler->_BevelGetContentVRect(ioObj, *this);
    const VRect& c = fContentRect;
    VRect t{};
    if (!fTitle.IsEmpty() && fTitleVisible && handler != nullptr && ioObj.fGC.GetGraphicContext() != nullptr) {
        handler->MeasureText(ioObj, fTitle, t.width, t.height, 1024);
        // Without an icon the title is centred (position 5).
        t.x = c.x + (c.width - t.width) * 0.5;
        t.y = c.y + (c.height - t.height) * 0.5;
        t = t.Intersection(c);
        fTitleRect = VRect{std::round(t.x), std::round(t.y), std::round(t.width), std::round(t.height)};
    } else {
        fTitleRect = VRect{};
    }
    fIconRect = VRect{};
    fNeedsLayout = false;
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

short VI_BevelInfoBlock::HitTest(const ovak::VPointOf<double>& inPoint) const
{
    if (fPopupMode == 1)
        return 2;
    if (fPopupMode != 2)
        return fBounds.Contains(inPoint) ? 1 : 0;
    VRect arrow = fPopupArrowRect;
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
    fKind = int16_t(inObj.fKind);
    fFormObject = dynamic_cast<VFormObject_ThermoRuler*>(inObj.fFormObject);
    fRect = inObj.fVRect;
    ReadParam(inObj.fTitle);
    fValue = inObj.fRealValue;
    if (inObj.fInEditor)
        fValue = fMinimum + (fMaximum - fMinimum) * 0.5;
    if (fKind == kVI_Stepper) {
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
    fOptions = int16_t(ItemInteger(items[4]));
    fLabelFormat = items[5];
    fStepperOption = ItemInteger(items[6]);
    fShowGraduations = (fOptions & 0x10) != 0;
    fShowLabels = (fOptions & 0x02) != 0;
    fLabelsBefore = (fOptions & 0x01) != 0;
    fBarberPole = fKind == kVI_ProgressBar && (fOptions & 0x80) != 0;
}

double VI_ThermoRulerInfoBlock::GetValue(bool) const
{
    // The form object's own value is read when the runtime objects give
    // it; the stored value stands for it until then.
    return std::clamp(fValue, std::min(fMinimum, fMaximum), std::max(fMinimum, fMaximum));
}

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

void VI_ThermoRulerInfoBlock::_CalcTicksMark()
{
    fGraduationsDrawable = false;
    fGraduationSpacing = 0;
    if (!(fShowGraduations || fShowLabels) || std::fabs(fGraduationStep) <= 0.000001)
        return;
    const double length = fVertical ? fRect.height : fRect.width;
    const double thumb = fVertical ? fThumbHeight : fThumbWidth;
    const double n = (fMaximum - fMinimum) / fGraduationStep;
    fGraduationCount = n;
    const double p = (fMaximum - fMinimum) / (length - thumb);
    const double f = fGraduationStep / p;
    fGraduationSpacing = f;
    fGraduationsDrawable = n >= 1 && n <= 30000 && f >= 5 && f <= 30000;
    if (fGraduationsDrawable)
        fGraduationPixelSpacing = length / n;
}

void VI_ThermoRulerInfoBlock::_CalcThumbPos()
{
    const int16_t a = fThumbWidth, t = fThumbHeight;
    const int16_t dx = int16_t(fRect.width - a), dy = int16_t(fRect.height - t);
    const bool vertical = dx < dy;
    const int d = vertical ? dy : dx;
    int p = 0;
    if (fMaximum != fMinimum)
        p = int(std::trunc(d * (GetValue(true) - fMinimum) / (fMaximum - fMinimum)));
    fThumbPosition = int16_t(std::min(d, p) + (vertical ? t : a) / 2);
}

void VI_ThermoRulerInfoBlock::_CalcRect(ovak::VGraphicContext* inContext)
{
    if (!(fShowGraduations || fShowLabels))
        return;
    double w = 0, h = 0;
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
    double band = 0;
    if (fVertical)
        band = (fShowLabels ? w + 5 : 0) + (fShowGraduations ? 5 : 0);
    else
        band = (fShowLabels ? (inContext != nullptr ? inContext->GetFontMetrics().GetLineHeight() : h) + 5 : 0) +
               (fShowGraduations ? 5 : 0);
    const double s = fBarSize;
    double& origin = fVertical ? fRect.x : fRect.y;
    double& length = fVertical ? fRect.width : fRect.height;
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

void VI_ThermoRulerInfoBlock::RecalcRect(ovak::VGraphicContext* inContext, const VRect& inRect)
{
    fRect = inRect;
    if (fKind == kVI_Stepper)
        return;
    _CalcRect(inContext);
    _CalcThumbPos();
    _CalcTicksMark();
}

bool VI_ThermoRulerInfoBlock::UpdateValueFromPoint(const ovak::VPointOf<double>& inPoint)
{
    double v = 0;
    if (fKind == kVI_Dial) {
        short angle = 0;
        _PtToAngle(VRect{fRect.x, fRect.y, fRect.width, fRect.height * 2}, inPoint, &angle);
        const int d = (angle + 90) % 360;
        const int e = d <= 180 ? d : (d <= 270 ? 180 : 0);
        v = fMinimum + (fMaximum - fMinimum) * e / 180;
    } else {
        const double a = fThumbWidth;
        double o = 0, length = 0;
        if (fVertical) {
            o = std::trunc(fRect.y + fRect.height - a / 2 - inPoint.y);
            length = fRect.height;
        } else {
            o = std::trunc(inPoint.x - (a / 2 + fRect.x));
            length = fRect.width;
        }
        if (o < 0)
            o = 0;
        v = length - a != 0 ? o * (fMaximum - fMinimum) / (length - a) + fMinimum : fMinimum;
    }
    if (fStep > 0)
        v = std::round(v / fStep) * fStep;
    v = std::clamp(v, std::min(fMinimum, fMaximum), std::max(fMinimum, fMaximum));
    const bool changed = v != fValue;
    fValue = v;
    return changed;
}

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
    ovak::VPointOf<double> p{inPoint.x, 2 * inRect.y + inRect.height - inPoint.y};
    _MapPt(p, inRect, VRect{-500, -500, 1000, 1000});
    const int g = int(std::trunc(std::atan2(p.y, p.x) * 180 / 3.14159265358979323846 + 0.5));
    int angle = (90 - g) % 360;
    if (angle < 0)
        angle += 360;
    *outAngle = short(angle);
}

void VI_ThermoRulerInfoBlock::_MapPt(ovak::VPointOf<double>& ioPoint, const VRect& inFrom, const VRect& inTo)
{
    auto map = [](double inValue, double inFromOrigin, double inFromSize, double inToOrigin, double inToSize) {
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
    fFormObject = dynamic_cast<VFormObject_ScrollBar*>(inObj.fFormObject);
    ReadParam(inObj.fTitle);
    fValue = int32_t(inObj.fRealValue);
    fRect = inObj.fVRect;
    fVertical = inObj.fWidth < inObj.fHeight;
}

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
