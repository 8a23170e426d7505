// VGridDynamicHeight: a height given in pixels or in lines of text, with an
// optional minimum and maximum and margins; the grid view keeps one for its
// rows, its headers and its footers. The value of the given unit is kept
// and the other derived from it.
// Thread rule: a plain value.
#pragma once

#include <cstdint>

#include "listbox/GridBagKeys.h"
#include "toolbox/VDescription.h"
#include "platform/core/IBaggable.h"
#include "platform/core/VObject.h"

class VGridDynamicHeight : public ovak::VObject, public ovak::IBaggable {
public:
    VGridDynamicHeight() = default;

    void SetValue(int32_t inValue, EGridHeightUnit inUnit);
    void SetUnit(EGridHeightUnit inUnit);
    // Lines for any unit but pixels; pixels within the bounds.
    int32_t GetValue(EGridHeightUnit inUnit) const;
    EGridHeightUnit GetUnit() const { return fUnit; }
    void SetLineHeight(double inHeight, double inSpacing);
    double GetLineHeight() const { return fLineHeight; }
    double GetLineSpacing() const { return fLineSpacing; }
    void SetMinMax(int32_t inMin, int32_t inMax);
    int32_t GetMin() const { return fMin; }
    int32_t GetMax() const { return fMax; }
    // Margins take effect at the next update.
    void SetTopMargin(int32_t inMargin) { fTopMargin = inMargin; }
    void SetBottomMargin(int32_t inMargin) { fBottomMargin = inMargin; }
    void FromDynamicHeight(const VGridDynamicHeight& inOther) { *this = inOther; }

    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);

private:
    void Update();

    EGridHeightUnit fUnit = kGridHeight_Pixels;
    int32_t fPixels = 20;
    int32_t fLines = 1;
    double fLineHeight = 20.0;
    double fLineSpacing = 0.0;
    int32_t fMin = -1;
    int32_t fMax = -1;
    int32_t fTopMargin = 0;
    int32_t fBottomMargin = 0;
};
