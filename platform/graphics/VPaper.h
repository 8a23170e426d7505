// Papers: the standard sizes by name (A3, A4, A5, B5, US Letter, US Legal,
// Tabloid, Executive...) and custom papers, sizes kept in points (1/72
// inch) and given in the paper units callers store (points, inches,
// thousandths of an inch, tenths, hundredths and thousandths of a
// millimetre); page margins of the print layer.
// Thread rule: papers never change once made; any task may read them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

enum class EPaperUnit : int32_t {
    kPoints = 1,
    kInches = 2,
    kThousandthsOfInch = 3,
    kTenthsOfMillimetre = 4,
    kHundredthsOfMillimetre = 5,
    kThousandthsOfMillimetre = 6,
};

// Margins of a page in points, each side on its own (as the page is
// oriented).
class VPrintMargins {
public:
    VPrintMargins() = default;
    VPrintMargins(double inLeft, double inTop, double inRight, double inBottom)
        : fLeft(inLeft), fTop(inTop), fRight(inRight), fBottom(inBottom)
    {
    }
    double fLeft = 0;
    double fTop = 0;
    double fRight = 0;
    double fBottom = 0;
    bool operator==(const VPrintMargins&) const = default;
};

class VPaper : public VObject, public IRefCountable {
public:
    // The largest side a paper may have: 200 inches (the PDF limit).
    static constexpr double kMaxSide = 14400;

    // The standard papers, in a fixed order (A4 first).
    static const std::vector<VRefPtr<VPaper>>& GetStandardPapers();
    // A standard paper by name (letter case ignored); null when none.
    static VRefPtr<VPaper> RetainPaperByName(const VString& inName);
    // The first standard paper of the size in points within the tolerance;
    // with inAllowRotated, a paper whose width and height are swapped
    // matches too. Null when none.
    static VRefPtr<VPaper> RetainPaperBySize(double inWidth, double inHeight, bool inAllowRotated,
                                             double inTolerance);
    // A paper of its own: inName is its identifier, inDisplayName what a
    // user sees; the size is given in inUnit. Null for sizes that are not
    // positive, not finite or beyond kMaxSide, or for an empty name.
    static VRefPtr<VPaper> CreateCustomPaper(const VString& inName, const VString& inDisplayName, double inWidth,
                                             double inHeight, const VPrintMargins& inMargins,
                                             EPaperUnit inUnit = EPaperUnit::kPoints);

    // A length in a paper unit as points (rounded to whole points with
    // inRound); a unit not in the list gives 0.
    static double ConvertToPoints(double inValue, EPaperUnit inUnit, bool inRound = false);
    static double ConvertFromPoints(double inPoints, EPaperUnit inUnit);

    const VString& GetName() const { return fName; }
    const VString& GetLocalizedName() const { return fDisplayName; }
    double GetWidth(EPaperUnit inUnit = EPaperUnit::kPoints) const { return ConvertFromPoints(fWidth, inUnit); }
    double GetHeight(EPaperUnit inUnit = EPaperUnit::kPoints) const { return ConvertFromPoints(fHeight, inUnit); }
    // The unit the paper is named in (tenths of a millimetre for ISO
    // sizes, inches for US sizes, the creation unit for custom papers).
    EPaperUnit GetPaperSizeUnit() const { return fUnit; }
    bool IsCustom() const { return fCustom; }
    // Custom papers carry the margins they were made with.
    const VPrintMargins& GetMargins() const { return fMargins; }

    // The paper's size (in points) is within inTolerance of the given one
    // (or of it turned, with inAllowRotated).
    bool MatchSize(double inWidth, double inHeight, bool inAllowRotated, double inTolerance) const;

private:
    VPaper(const VString& inName, const VString& inDisplayName, double inWidth, double inHeight, EPaperUnit inUnit,
           bool inCustom, const VPrintMargins& inMargins);

    VString fName;
    VString fDisplayName;
    double fWidth;   // points
    double fHeight;
    EPaperUnit fUnit;
    bool fCustom;
    VPrintMargins fMargins;
};

}  // namespace ovak
