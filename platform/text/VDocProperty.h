// The values a styled document stores in its nodes' properties: a CSS
// dimension (a number with its unit, which may own a computed expression),
// four of them as a rectangle, and one property value (a string, a value,
// lists and five dimensions).
// Thread rule: no shared state; an object is used by one task at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"

namespace ovak {

// The units of a CSS dimension.
enum eCSSUnit : uint32_t {
    kCSSUNIT_NONE = 0,
    kCSSUNIT_PERCENT = 1,
    kCSSUNIT_PX = 2,
    kCSSUNIT_PT = 3,
    kCSSUNIT_PC = 4,
    kCSSUNIT_IN = 5,
    kCSSUNIT_CM = 6,
    kCSSUNIT_MM = 7,
    kCSSUNIT_EM = 8,
    kCSSUNIT_EX = 9,
    kCSSUNIT_AUTO = 10,
};

// A CSS dimension. The computed expression, when there is one, is owned by
// the dimension: it is immutable, so copies share it, and it goes with the
// last dimension that holds it.
class VDimensionCSS {
public:
    VDimensionCSS() = default;
    VDimensionCSS(double inValue, eCSSUnit inUnit) : fValue(inValue), fUnit(inUnit) {}

    double GetValue() const { return fValue; }
    eCSSUnit GetUnit() const { return fUnit; }
    void Set(double inValue, eCSSUnit inUnit)
    {
        fValue = inValue;
        fUnit = inUnit;
    }

    // Units a CSS text may use (the unit mask of FromStringCSS).
    enum : uint32_t {
        kUnitMask_Absolute = 16,    // pt, pc, in, cm, mm
        kUnitMask_Pixels = 32,      // px
        kUnitMask_Percent = 64,     // %
        kUnitMask_Relative = 128,   // em, ex
    };
    // Options of FromStringCSS and ToStringCSS.
    enum : uint32_t {
        kOption_AllowAuto = 1,   // "auto" reads as the unit auto
        kOption_Integer = 2,     // the amount is written without decimals
    };
    // Reads "12pt", "1.5cm", "16px", "50%", "2em" (blanks around allowed, a
    // number without a unit is refused). False, the dimension unchanged, for
    // any other text or a unit outside inUnitMask.
    [[nodiscard]] bool FromStringCSS(const VString& inText, double inDPI, uint32_t inUnitMask, uint32_t inOptions);
    // The text of the dimension ("12pt"); empty for the unit none.
    VString ToStringCSS(uint32_t inOptions) const;
    // An integer amount that two dimensions of the same length share: twips
    // for lengths (pixels through inDPI), hundredths for the other units.
    int32_t GetIntegerAmount(double inDPI) const;

    const VObject* GetExpression() const { return fExpression.get(); }
    bool HasExpression() const { return fExpression != nullptr; }
    // Takes ownership of the expression (null: none); the one held before goes
    // when no other dimension shares it.
    void SetExpression(std::unique_ptr<const VObject> inExpression) { fExpression = std::move(inExpression); }

private:
    double fValue = 0;
    eCSSUnit fUnit = kCSSUNIT_NONE;
    std::shared_ptr<const VObject> fExpression;
};

// A rectangle in twips (a twentieth of a point): its four edges.
struct sRectTWIPS {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Four dimensions: margins, paddings and borders of a node.
struct sRectDimensionCSS {
    VDimensionCSS left;
    VDimensionCSS top;
    VDimensionCSS right;
    VDimensionCSS bottom;

    // Each edge becomes a dimension in points (a point is 20 twips).
    void FromRectTWIPS(const sRectTWIPS& inRect);
};

// One property value of a node. Which members a property uses depends on the
// property: a string (a family name, a URL), a value (numbers, colours), a
// list of strings, up to five dimensions and a list of values.
class VDocProperty {
public:
    VDocProperty() = default;
    VDocProperty(const VDocProperty& inSource);
    VDocProperty& operator=(const VDocProperty& inSource);
    VDocProperty(VDocProperty&&) noexcept = default;
    VDocProperty& operator=(VDocProperty&&) noexcept = default;
    ~VDocProperty() = default;

    const VString& GetString() const { return fString; }
    void SetString(const VString& inString) { fString = inString; }

    // Null when the property holds no value; otherwise owned by the property.
    const VValueSingle* GetValue() const { return fValue.get(); }
    void SetValue(std::unique_ptr<VValueSingle> inValue) { fValue = std::move(inValue); }

    std::vector<VString>& GetStrings() { return fStrings; }
    const std::vector<VString>& GetStrings() const { return fStrings; }

    static constexpr size_t kDimensionCount = 5;
    VDimensionCSS& GetDimension(size_t inIndex) { return fDimensions.at(inIndex); }
    const VDimensionCSS& GetDimension(size_t inIndex) const { return fDimensions.at(inIndex); }

    std::vector<double>& GetNumbers() { return fNumbers; }
    const std::vector<double>& GetNumbers() const { return fNumbers; }

private:
    VString fString;
    std::unique_ptr<VValueSingle> fValue;
    std::vector<VString> fStrings;
    std::array<VDimensionCSS, kDimensionCount> fDimensions;
    std::vector<double> fNumbers;
};

}  // namespace ovak
