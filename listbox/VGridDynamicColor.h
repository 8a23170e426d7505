// VGridDynamicColor: a list box colour that is fixed (an RGB value),
// automatic (a negative kind code of the look) or not set (-1 as built).
// Thread rule: a plain value.
#pragma once

#include <cstdint>

#include "listbox/GridBagKeys.h"
#include "platform/core/VValueBag.h"

class VGridDynamicColor {
public:
    explicit VGridDynamicColor(int32_t inValue = -1) : fKind(inValue < 0 ? int16_t(inValue) : 0), fRGB(0)
    {
        if (inValue >= 0)
            fRGB = uint32_t(inValue) & 0x00FFFFFFu;
    }
    // Any colour type with GetKind() (0 for an RGB colour) and GetRGB().
    template <class Color>
    void FromV8ZColor(const Color& inColor)
    {
        fKind = inColor.GetKind();
        fRGB = fKind == 0 ? inColor.GetRGB() : 0;
    }
    // Non-zero for an automatic (or transparent) colour: its kind code.
    int32_t GetAutomaticValue() const { return fKind < 0 ? fKind : 0; }
    uint32_t GetStaticValue() const { return fRGB; }

    // Writes "is8zcolor" (true for a kind code, which is then written as
    // the colour) and "color" (ARGB) into the bag.
    void SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
    {
        bool coded = fKind < 0;
        (void)ioBag.SetBool(GridBagKeys::is8zcolor, coded);
        int32_t argb = coded ? int32_t(fKind) : int32_t(0xFF000000u | fRGB);
        (void)ioBag.SetLong(GridBagKeys::color, argb);
        outKind = ovak::VString("color");
    }

private:
    int16_t fKind;
    uint32_t fRGB;
};
