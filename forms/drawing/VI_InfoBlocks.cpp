// Parameter blocks of bevel buttons, range controls and scroll bars: their
// parameter texts and the geometry drawing needs.
#include "forms/drawing/VI_InfoBlocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/VFormObject.h"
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
