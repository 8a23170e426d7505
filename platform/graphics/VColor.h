// The toolbox colour: red, green, blue and alpha as 8-bit components, and
// its 16-bit form (each component repeated in both bytes, so 0xFF is
// 0xFFFF), the form legacy colour records take. In a value bag a colour is
// the attribute "color", "#RRGGBB" (opaque) or "#RRGGBBAA".
// Thread rule: a plain value.
#pragma once

#include <cstdint>

#include "platform/core/VTypes.h"
#include "toolbox/VDescription.h"

namespace ovak {

class VString;
class VValueBag;

class VColor {
public:
    VColor() = default;   // opaque black
    VColor(uint8_t inRed, uint8_t inGreen, uint8_t inBlue, uint8_t inAlpha = 255)
        : fRed(inRed), fGreen(inGreen), fBlue(inBlue), fAlpha(inAlpha)
    {
    }
    uint8_t GetRed() const { return fRed; }
    uint8_t GetGreen() const { return fGreen; }
    uint8_t GetBlue() const { return fBlue; }
    uint8_t GetAlpha() const { return fAlpha; }
    void SetColor(uint8_t inRed, uint8_t inGreen, uint8_t inBlue, uint8_t inAlpha = 255)
    {
        fRed = inRed;
        fGreen = inGreen;
        fBlue = inBlue;
        fAlpha = inAlpha;
    }
    // The three 16-bit components.
    void GetColor(uint16_t& outRed, uint16_t& outGreen, uint16_t& outBlue) const
    {
        outRed = uint16_t(fRed * 257);
        outGreen = uint16_t(fGreen * 257);
        outBlue = uint16_t(fBlue * 257);
    }
    bool operator==(const VColor& inOther) const
    {
        return fRed == inOther.fRed && fGreen == inOther.fGreen && fBlue == inOther.fBlue && fAlpha == inOther.fAlpha;
    }
    bool operator!=(const VColor& inOther) const { return !(*this == inOther); }

    // Reads the attribute "color": VE_INVALID_PARAMETER, the colour left as
    // it was, when it is missing, not a text or not of either form.
    [[nodiscard]] VError LoadFromBag(const VValueBag& inBag);
    // Writes "color" and names the kind "color".
    [[nodiscard]] VError SaveToBag(VValueBag& ioBag, VString& outKindName) const;
    // The same through an element of a description.
    [[nodiscard]] VError LoadDescription(const VDescriptionReader& inElement);
    [[nodiscard]] VError SaveDescription(VDescriptionWriter& ioElement, VString& outKindName) const;

private:
    uint8_t fRed = 0;
    uint8_t fGreen = 0;
    uint8_t fBlue = 0;
    uint8_t fAlpha = 255;
};

}  // namespace ovak
