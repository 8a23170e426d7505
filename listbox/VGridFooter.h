// VGridFooter: the footer cell of a list box column: a variable set by the
// database's code or a calculation over the column's data (sum, average,
// maximum, minimum, sum of squares, standard deviation, variance, count)
// that the list box stores in the variable; its own displayer for font,
// format and background; with its value bag element (kind "footer").
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "listbox/VGridCellDisplayer.h"
#include "toolbox/VDescription.h"
#include "listbox/VGridHeaderFooter.h"
#include "platform/core/IBaggable.h"

class VFormGrid;
class VGridColor;
class VGridFont;
class VGridFormat;

namespace ovak {
class VJSONObject;
}

class VGridFooter : public VGridHeaderFooter, public ovak::IBaggable {
public:
    // The contents: 0 the variable as it is, 1 sum ... 8 count.
    enum : uint8_t {
        kFooter_Custom = 0,
        kFooter_Sum = 1,
        kFooter_Average = 2,
        kFooter_Max = 3,
        kFooter_Min = 4,
        kFooter_SumSquares = 5,
        kFooter_StdDeviation = 6,
        kFooter_Variance = 7,
        kFooter_Count = 8,
    };

    explicit VGridFooter(VGridColumn* inColumn);
    ~VGridFooter() override;

    // The displayer's, else the footer defaults.
    void GetFont(VGridFont& outFont) const;
    void GetFormat(VGridFormat& outFormat) const;
    void GetBackColor(VGridColor& outColor) const;
    void SetFont(const VGridFont& inFont, uint32_t inFlags) { fDisplayer.SetFont(inFont, inFlags, nullptr); }
    void SetFormat(const VGridFormat& inFormat, uint32_t inFlags)
    {
        fDisplayer.SetFormat(nullptr, inFormat, inFlags, nullptr);
    }
    void SetBackColor(const VGridColor& inColor, int32_t inFlags)
    {
        fDisplayer.SetBackColor(inColor, inFlags, nullptr);
    }
    VGridCellDisplayer& GetCellDisplayer() { return fDisplayer; }

    // 0 accepted; 1 or 2 when the calculation does not fit the column's
    // data (the content stays as it was).
    int32_t SetContentType(uint8_t inType, bool inCheck);
    uint8_t GetContentType() const { return fContentType; }
    uint8_t GetValueKind() const { return fValueKind; }
    void SetValueKind(uint8_t inKind) { fValueKind = inKind; }
    bool NeedsUpdate() const { return fNeedsUpdate; }
    void SetNeedsUpdate(bool inOn) { fNeedsUpdate = inOn; }
    int32_t GetVarKind() const { return 5; }
    // The language type of the footer variable.
    uint8_t _ResolveVarTypeKind() const;
    // Binds the variable at form load, holding the zero of its type.
    void DoCreateVariable(VFormGrid* inGrid);
    bool DoSynchronize();

    void Duplicate(const VGridFooter& inOther);

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The JSON object of the footer in a JSON form description (one count
    // for the caller), from the writer installed at start-up; null before.
    ovak::VJSONObject* RetainJSONDescription() const;

private:
    bool fNeedsUpdate = false;
    uint8_t fContentType = kFooter_Custom;
    VGridCellDisplayer fDisplayer;
    uint8_t fValueKind = 1;
};
