// The line heights of style sheet and automatic fonts, measured at 72 dpi,
// and the rules by which objects of binary forms follow them.
#include "forms/binary/VIFFFontHeights.h"

#include <cmath>

#include "designlists/VDesignLists.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/records/detail/VLegacyFormQueries.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/core/VRefPtr.h"

namespace ovak::binaryform {

EFontHeightRule VariableFontHeightRule(int32_t inSubtype, int16_t inLook, bool inPictureFormat)
{
    switch (inSubtype) {
        case 0:
        case 1:
        case 39:
            return inPictureFormat ? kFontHeight_None : kFontHeight_ScaleShort;
        case 2:
        case 28:
            return kFontHeight_GrowWhenCramped2;
        case 3:
        case 4:
            return kFontHeight_MoveWhenShorter;
        case 5:
            return kFontHeight_GrowWhenCramped3;
        case 26: {
            const short look = GetDrawingLook(inLook);
            // The comparison uses what GetDrawingLook returns, not the raw inLook, so a new look
            // has to be judged by its drawing look.
            return look == 1 || look == 4 || look == 5 ? kFontHeight_GrowWhenCramped3 : kFontHeight_None;
        }
        default:
            return kFontHeight_None;
    }
}

int16_t FontHeightBottom(EFontHeightRule inRule, const Rect& inBounds, int16_t inStored, int16_t inMeasured)
{
    const int h = inMeasured, l = inStored, height = inBounds.bottom - inBounds.top;
    // A stored height of 0 must stop here because the scaling rules divide by it; a measured -1,
    // the answer for a plain font, also leaves the bottom alone.
    if (h <= 0 || l <= 0)
        return inBounds.bottom;
    switch (inRule) {
        case kFontHeight_ScaleShort:
            // The division is whole-number, so the limit is really three stored lines: with l = 12
            // a height of 35 gives 2 and scales, while 36 gives 3 and stays.
            if (height / l > 2)
                return inBounds.bottom;
            [[fallthrough]];
        case kFontHeight_Scale:
            // The product is truncated before the top is added: top 10, bottom 40, l = 12 and h =
            // 15 give 37.5, so the bottom becomes 47.
            return int16_t(inBounds.top + int(double(h) * double(height) / double(l)));
        case kFontHeight_GrowWhenCramped2:
            // With l = 12 and h = 15, a height of 16 grows by 3 since 14 < 15, but a height of 17
            // already has room and stays.
            return l < h && height - 2 < h ? int16_t(inBounds.bottom + h - l) : inBounds.bottom;
        case kFontHeight_MoveWhenShorter:
            return h < l && height < h ? int16_t(inBounds.bottom + h - l) : inBounds.bottom;
        case kFontHeight_GrowWhenCramped3:
            return l < h && height - 3 < h ? int16_t(inBounds.bottom + h - l) : inBounds.bottom;
        case kFontHeight_None:
            break;
    }
    return inBounds.bottom;
}

int16_t VSheetFontHeights::Measure(int32_t inStyleSheet, int32_t inAutomatic)
{
    const bool automatic = inAutomatic >= 1 && inAutomatic <= 3;
    // An automatic kind wins over a style sheet and needs no database, so only the sheet case can
    // fail here.
    if (!automatic && (inStyleSheet == -1 || fDatabase == nullptr))
        return -1;
    // Sheet 5 is kept as {5, 0} and automatic kind 2 as {-1, 2}, so the two sorts never share an
    // entry.
    const std::pair<int32_t, int32_t> key{automatic ? -1 : inStyleSheet, automatic ? inAutomatic : 0};
    if (const auto it = fHeights.find(key); it != fHeights.end())
        return it->second;
    int16_t height = 12;
    if (automatic) {
        const VAutomaticFont& font = GetAutomaticFont(EAutoStyleSheetType(inAutomatic));
        VRefPtr<VFont> measured = AdoptRef(
            VFontMgr::RetainFont(VString(font.family), VFontFace(StyleToFontFace(uint8_t(font.face))), font.size, 72));
        if (measured) {
            const VFontMetrics metrics(measured.Get());
            height = int16_t(std::lround(metrics.GetNormalizedTextHeight()));
        }
    } else {
        VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(fDatabase));
        if (sheets)
            height = sheets->GetStyleSheetHeight(inStyleSheet, nullptr);
    }
    // The fallback of 12 is kept too, so a failed lookup is not tried again by this object.
    fHeights.emplace(key, height);
    return height;
}

int16_t VSheetFontHeights::Measure(const VValueBag& inFont)
{
    int32_t sheet = -1, automatic = 0;
    (void)inFont.GetLong(VValueBag::StKey("font_stylesheet"), sheet);
    (void)inFont.GetLong(VValueBag::StKey("font_automatic"), automatic);
    return Measure(sheet, automatic);
}

VRefPtr<VValueBag> VSheetFontHeights::Measured(const VValueBag& inFont)
{
    const int16_t measured = Measure(inFont);
    int32_t stored = 0;
    (void)inFont.GetLong(VValueBag::StKey("font_height"), stored);
    // The result may be the caller's own bag with its const cast away, so it must not be modified.
    if (measured < 0 || measured == stored)
        return VRefPtr<VValueBag>(const_cast<VValueBag*>(&inFont));
    VRefPtr<VValueBag> copy = AdoptRef(inFont.Clone());
    (void)copy->SetLong(VValueBag::StKey("font_height"), measured);
    return copy;
}

}   // namespace ovak::binaryform
