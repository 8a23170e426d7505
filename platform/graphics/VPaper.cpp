// The standard papers (ISO sizes from millimetres, US sizes from inches),
// their look-up by name and size, custom papers and the paper units.
#include "platform/graphics/VPaper.h"

#include <cmath>

namespace ovak {

namespace {

// Keeps paper sizes in points and converts other units on the way in and out. The standard papers
// are built once, on first use, and both look-ups walk that list in order and return the first
// match. Custom papers are checked and converted in their factory before the private constructor
// runs, and they are not added to the standard list.
constexpr double kPointsPerInch = 72;
constexpr double kPointsPerMillimetre = 72 / 25.4;

// The tolerance is inclusive, so 0 asks for exact equality. A NaN on either side never matches.
bool Near(double a, double b, double inTolerance)
{
    return std::abs(a - b) <= inTolerance;
}

}  // namespace

VPaper::VPaper(const VString& inName, const VString& inDisplayName, double inWidth, double inHeight,
               EPaperUnit inUnit, bool inCustom, const VPrintMargins& inMargins)
    : fName(inName), fDisplayName(inDisplayName), fWidth(inWidth), fHeight(inHeight), fUnit(inUnit),
      fCustom(inCustom), fMargins(inMargins)
{
}

double VPaper::ConvertToPoints(double inValue, EPaperUnit inUnit, bool inRound)
{
    // Stays 0 for a value outside the enum, which ConvertFromPoints relies on to spot an unknown
    // unit.
    double points = 0;
    switch (inUnit) {
        case EPaperUnit::kPoints: points = inValue; break;
        case EPaperUnit::kInches: points = inValue * kPointsPerInch; break;
        case EPaperUnit::kThousandthsOfInch: points = inValue * kPointsPerInch / 1000; break;
        case EPaperUnit::kTenthsOfMillimetre: points = inValue * kPointsPerMillimetre / 10; break;
        case EPaperUnit::kHundredthsOfMillimetre: points = inValue * kPointsPerMillimetre / 100; break;
        case EPaperUnit::kThousandthsOfMillimetre: points = inValue * kPointsPerMillimetre / 1000; break;
    }
    // Rounding is to whole points: 2100 tenths of a millimetre give about 595.28, or 595 when
    // rounded.
    return inRound ? std::round(points) : points;
}

double VPaper::ConvertFromPoints(double inPoints, EPaperUnit inUnit)
{
    // Dividing by the points in one unit keeps both directions on the same factors: 612 points in
    // inches is 612 / 72 = 8.5. An unknown unit gives 0 instead of a division by zero.
    const double one = ConvertToPoints(1, inUnit);
    return one == 0 ? 0 : inPoints / one;
}

const std::vector<VRefPtr<VPaper>>& VPaper::GetStandardPapers()
{
    static const std::vector<VRefPtr<VPaper>> papers = [] {
        struct Standard {
            const char* name;
            double width, height;   // millimetres or inches
            bool inches;
        } standards[] = {
            {"A4", 210, 297, false},        {"A3", 297, 420, false},       {"A5", 148, 210, false},
            {"A6", 105, 148, false},        {"B5", 176, 250, false},       {"B4", 250, 353, false},
            {"US Letter", 8.5, 11, true},   {"US Legal", 8.5, 14, true},   {"Tabloid", 11, 17, true},
            {"Executive", 7.25, 10.5, true}, {"Envelope DL", 110, 220, false}, {"Envelope C5", 162, 229, false},
        };
        std::vector<VRefPtr<VPaper>> list;
        for (const Standard& s : standards) {
            // The table holds whole millimetres, but the unit recorded for these papers is tenths
            // of a millimetre, so GetWidth(GetPaperSizeUnit()) gives about 2100 for A4, not 210.
            const EPaperUnit unit = s.inches ? EPaperUnit::kInches : EPaperUnit::kTenthsOfMillimetre;
            const double scale = s.inches ? kPointsPerInch : kPointsPerMillimetre;
            list.emplace_back(new VPaper(VString(s.name), VString(s.name), s.width * scale, s.height * scale, unit,
                                         false, VPrintMargins()),
                              false);
        }
        return list;
    }();
    return papers;
}

VRefPtr<VPaper> VPaper::RetainPaperByName(const VString& inName)
{
    for (const VRefPtr<VPaper>& paper : GetStandardPapers()) {
        if (paper->GetName().EqualToString(inName, false))
            return paper;
    }
    return nullptr;
}

// List order decides when the tolerance is wide: 612 x 792 with a tolerance of 50 returns A4
// (about 595.28 x 841.89), although US Letter fits exactly.
VRefPtr<VPaper> VPaper::RetainPaperBySize(double inWidth, double inHeight, bool inAllowRotated, double inTolerance)
{
    for (const VRefPtr<VPaper>& paper : GetStandardPapers()) {
        if (paper->MatchSize(inWidth, inHeight, inAllowRotated, inTolerance))
            return paper;
    }
    return nullptr;
}

VRefPtr<VPaper> VPaper::CreateCustomPaper(const VString& inName, const VString& inDisplayName, double inWidth,
                                          double inHeight, const VPrintMargins& inMargins, EPaperUnit inUnit)
{
    // The limits are tested after conversion, so kMaxSide applies in points whatever the unit; a
    // side of exactly 200 inches (14400) still passes.
    const double w = ConvertToPoints(inWidth, inUnit), h = ConvertToPoints(inHeight, inUnit);
    auto valid = [](double side) { return std::isfinite(side) && side > 0 && side <= kMaxSide; };
    if (inName.IsEmpty() || !valid(w) || !valid(h))
        return nullptr;
    // Margins that are negative, NaN or infinite become 0 and do not reject the paper. They are
    // not converted by inUnit: they are taken as points.
    auto margin = [](double m) { return std::isfinite(m) && m > 0 ? m : 0.0; };
    const VPrintMargins margins(margin(inMargins.fLeft), margin(inMargins.fTop), margin(inMargins.fRight),
                                margin(inMargins.fBottom));
    return VRefPtr<VPaper>(new VPaper(inName, inDisplayName, w, h, inUnit, true, margins), false);
}

bool VPaper::MatchSize(double inWidth, double inHeight, bool inAllowRotated, double inTolerance) const
{
    if (Near(fWidth, inWidth, inTolerance) && Near(fHeight, inHeight, inTolerance))
        return true;
    // Both sides must match crosswise: 792 x 612 finds US Letter only when rotation is allowed.
    return inAllowRotated && Near(fWidth, inHeight, inTolerance) && Near(fHeight, inWidth, inTolerance);
}

}  // namespace ovak
