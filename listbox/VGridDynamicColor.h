// VGridDynamicColor: a list box colour that is either fixed (the static
// value) or automatic (a negative kind code of the look, resolved when the
// list box draws). Colours pack into one integer two ways: RGBA (alpha in
// the top byte, then red, green, blue) and automatic-or-BGR (negative: the
// automatic kind; otherwise red in the low byte, then green, then blue),
// the form of binary forms and legacy bags.
// Thread rule: a plain value.
#pragma once

#include <cstdint>
#include <climits>

#include "platform/core/IBaggable.h"
#include "toolbox/VDescription.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"

class VGridDynamicColor : public ovak::VObject, public ovak::IBaggable {
public:
    // 0 or more: a fixed colour from an RGBA value made opaque; negative:
    // that automatic kind.
    explicit VGridDynamicColor(int32_t inValue = -1) { SetAutomaticValue(inValue); }

    static uint32_t ToRGBA(const ovak::VColor& inColor)
    {
        return uint32_t(inColor.GetAlpha()) << 24 | uint32_t(inColor.GetRed()) << 16 |
               uint32_t(inColor.GetGreen()) << 8 | inColor.GetBlue();
    }
    static ovak::VColor FromRGBA(uint32_t inValue)
    {
        return ovak::VColor(uint8_t(inValue >> 16), uint8_t(inValue >> 8), uint8_t(inValue), uint8_t(inValue >> 24));
    }

    void SetAutomaticValue(int32_t inValue)
    {
        if (inValue >= 0) {
            fStatic = FromRGBA(uint32_t(inValue) | 0xFF000000u);
            fAutomatic = 0;
        } else {
            fAutomatic = inValue;
        }
    }
    int32_t GetAutomaticValue() const { return fAutomatic; }
    const ovak::VColor& GetStaticValue() const { return fStatic; }
    void SetStaticValue(const ovak::VColor& inColor) { fStatic = inColor; }
    // Any colour of the drawing layer with an automatic kind and a colour.
    template <class Color>
    void FromV8ZColor(const Color& inColor)
    {
        fAutomatic = int32_t(int16_t(inColor.GetAutomaticColor()));
        if (fAutomatic == 0)
            fStatic = inColor.GetColor();
    }
    template <class Color>
    void ToV8ZColor(Color& outColor) const
    {
        outColor.Set(fStatic, short(fAutomatic));
    }

    int32_t GetAutoOrRGBValue() const
    {
        return fAutomatic < 0 ? fAutomatic : int32_t(ToRGBA(fStatic) & 0x00FFFFFFu);
    }
    int32_t GetAutoOrBGRValue() const
    {
        if (fAutomatic < 0)
            return fAutomatic;
        uint32_t rgb = ToRGBA(fStatic) & 0x00FFFFFFu;
        return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16));
    }
    void FromAutoOrBGRValue(int32_t inValue)
    {
        if (inValue < 0) {
            fAutomatic = inValue;
            return;
        }
        auto v = uint32_t(inValue);
        fStatic = ovak::VColor(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255);
        fAutomatic = 0;
    }
    // A colour read from a bag as RGBA holds an automatic kind when it is
    // a negative 16-bit number (the kinds are 16-bit); an opaque colour is
    // negative too as a signed number, but far below that range.
    static bool IsAutomaticKind(int32_t inValue) { return inValue < 0 && inValue >= INT16_MIN; }

    // The colour must be resolved before drawing.
    bool NeedsUpdate() const { return fAutomatic < 0; }

    bool operator==(const VGridDynamicColor& inOther) const
    {
        return fAutomatic == inOther.fAutomatic && fStatic == inOther.fStatic;
    }

    // Writes "is8zcolor" (true for an automatic colour) and the toolbox
    // colour's keys: the static value, or the automatic kind as RGBA.
    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    // A legacy colour element: a toolbox colour whose RGBA value is an
    // automatic-or-BGR value; false (unchanged) when it cannot be read.
    [[nodiscard]] bool LoadLegacyFromBag(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;

private:
    ovak::VColor fStatic;   // opaque black
    int32_t fAutomatic = -1;
};
