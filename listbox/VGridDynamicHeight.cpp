// The dynamic height's conversions between pixels and lines, and its bag.
#include "listbox/VGridDynamicHeight.h"

#include <cmath>

#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;

void VGridDynamicHeight::SetValue(int32_t inValue, EGridHeightUnit inUnit)
{
    fUnit = inUnit;
    if (inUnit == kGridHeight_Pixels)
        fPixels = inValue;
    else
        fLines = inValue;
    Update();
}

// The value last stored or derived for the new unit becomes the one that is kept, and the other is
// computed again from it.
void VGridDynamicHeight::SetUnit(EGridHeightUnit inUnit)
{
    fUnit = inUnit;
    Update();
}

int32_t VGridDynamicHeight::GetValue(EGridHeightUnit inUnit) const
{
    if (inUnit != kGridHeight_Pixels)
        return fLines;
    // Bounds apply on reading only, so fPixels and the lines derived from it stay unbounded. The
    // minimum is tested first and wins when it exceeds the maximum.
    if (fMin != -1 && fPixels < fMin)
        return fMin;
    if (fMax != -1 && fPixels > fMax)
        return fMax;
    return fPixels;
}

void VGridDynamicHeight::SetLineHeight(double inHeight, double inSpacing)
{
    // A fractional height is rounded up, 13.2 to 14; the spacing is kept as given.
    fLineHeight = std::ceil(inHeight);
    fLineSpacing = inSpacing;
    Update();
}

void VGridDynamicHeight::SetMinMax(int32_t inMin, int32_t inMax)
{
    // -1 means no bound, and anything lower is brought to it because GetValue compares with -1
    // exactly.
    fMin = inMin < -1 ? -1 : inMin;
    fMax = inMax < -1 ? -1 : inMax;
}

void VGridDynamicHeight::Update()
{
    if (fUnit == kGridHeight_Pixels) {
        double step = fLineHeight + fLineSpacing;
        // Avoids dividing by zero when height and spacing cancel out.
        if (step == 0) {
            fLines = 1;
        } else if (fPixels == 0) {
            fLines = 0;
        } else {
            // The first line takes the line height, each further one the height plus the spacing.
            // With 14, 2 and no margins, 50 pixels give floor(36 / 16) + 1 = 3 lines, while 10
            // pixels give 0, raised to 1.
            double lines = std::floor((fPixels - fLineHeight - fTopMargin - fBottomMargin) / step) + 1;
            fLines = lines < 1 ? 1 : int32_t(lines);
        }
        return;
    }
    if (fLines == 0) {
        fPixels = 0;
        return;
    }
    // The reverse of the above: 3 lines of 14 with spacing 2 give 14 + 16 * 2 = 46 pixels.
    fPixels = int32_t(std::ceil(fTopMargin + fLineHeight + (fLineHeight + fLineSpacing) * (fLines - 1) + fBottomMargin));
}

ovak::VError VGridDynamicHeight::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridDynamicHeight::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    // Both values are taken as stored, without an update; spacing, margins and bounds are not in
    // the bag and keep their present values.
    fUnit = EGridHeightUnit(G::dh_unit.Get(&inBag));
    fPixels = G::dh_pixel.Get(&inBag);
    fLines = G::dh_line.Get(&inBag);
    fLineHeight = G::dh_height.Get(&inBag);
    return ovak::VE_OK;
}

ovak::VError VGridDynamicHeight::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridDynamicHeight::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    G::dh_unit.Set(&ioBag, int32_t(fUnit));
    G::dh_pixel.Set(&ioBag, fPixels);
    G::dh_line.Set(&ioBag, fLines);
    G::dh_height.Set(&ioBag, int32_t(fLineHeight));
    outKind = ovak::VString("dynamicheight");
    return ovak::VE_OK;
}
