// Print settings: defaults from the system's default printer, the checks
// of every setter, and the paper and page rectangles adjusted to a
// resolution and the page scale.
#include "platform/graphics/VPrintSettings.h"

#include <algorithm>
#include <cmath>

namespace ovak {

// Without a default printer, fPrinter and fPaper stay null, and BeginDocument refuses such
// settings.
VPrintSettings::VPrintSettings()
{
    fPrinter = VPrinter::RetainSystemDefaultPrinter();
    if (fPrinter) {
        fPaper = fPrinter->RetainDefaultPaper();
        fMargins = fPrinter->GetDefaultPrintMargins();
    }
}

// Fields are listed by hand here and in operator=, so a new field must be added to both or clones
// will lose it. The printer and the paper are shared with the source, not duplicated.
VPrintSettings::VPrintSettings(const VPrintSettings& inOther)
    : VObject(inOther), IRefCountable(inOther), fPrinter(inOther.fPrinter), fPaper(inOther.fPaper),
      fOrientation(inOther.fOrientation), fScale(inOther.fScale), fCopies(inOther.fCopies),
      fFirstPage(inOther.fFirstPage), fLastPage(inOther.fLastPage), fMargins(inOther.fMargins),
      fJobName(inOther.fJobName), fPreview(inOther.fPreview), fOutputPath(inOther.fOutputPath),
      fOutput(inOther.fOutput), fLastError(inOther.fLastError)
{
}

VPrintSettings& VPrintSettings::operator=(const VPrintSettings& inOther)
{
    if (this != &inOther) {
        fPrinter = inOther.fPrinter;
        fPaper = inOther.fPaper;
        fOrientation = inOther.fOrientation;
        fScale = inOther.fScale;
        fCopies = inOther.fCopies;
        fFirstPage = inOther.fFirstPage;
        fLastPage = inOther.fLastPage;
        fMargins = inOther.fMargins;
        fJobName = inOther.fJobName;
        fPreview = inOther.fPreview;
        fOutputPath = inOther.fOutputPath;
        fOutput = inOther.fOutput;
        fLastError = inOther.fLastError;
    }
    return *this;
}

VRefPtr<VPrintSettings> VPrintSettings::Clone() const
{
    return VRefPtr<VPrintSettings>(new VPrintSettings(*this), false);
}

void VPrintSettings::SetVPrinter(VPrinter* inPrinter)
{
    fPrinter = VRefPtr<VPrinter>(inPrinter);
}

void VPrintSettings::SetPaper(VPaper* inPaper)
{
    if (inPaper == nullptr)
        return;
    fPaper = VRefPtr<VPaper>(inPaper);
    // Only a custom paper whose margins differ from a default VPrintMargins replaces the page
    // margins; other papers leave them alone.
    if (inPaper->IsCustom() && !(inPaper->GetMargins() == VPrintMargins()))
        fMargins = inPaper->GetMargins();
}

void VPrintSettings::SetPageScale(double inPercent)
{
    // NaN would pass through clamp unchanged, so it is stopped here. The lower limit also keeps
    // fScale from being 0, as AdjustFactor divides by it.
    if (std::isfinite(inPercent))
        fScale = std::clamp(inPercent, kMinScale, kMaxScale);
}

void VPrintSettings::SetCopies(int32_t inCopies)
{
    fCopies = std::clamp(inCopies, 1, kMaxCopies);
}

void VPrintSettings::SetPageRange(int32_t inFirst, int32_t inLast)
{
    // The first page is settled before it serves as the floor for the last: (5, 3) becomes 5 to 5,
    // and (0, 0) becomes 1 to the end.
    fFirstPage = std::max(1, inFirst);
    if (inLast < 1)
        fLastPage = kLastPage;
    else
        fLastPage = std::max(inLast, fFirstPage);
}

void VPrintSettings::SetMargins(const VPrintMargins& inMargins)
{
    auto margin = [](double m) { return std::isfinite(m) && m > 0 ? m : 0.0; };
    fMargins = VPrintMargins(margin(inMargins.fLeft), margin(inMargins.fTop), margin(inMargins.fRight),
                             margin(inMargins.fBottom));
}

double VPrintSettings::AdjustFactor(double inResolution) const
{
    // The factor turns points into dots of the scaled drawing: a resolution of 144 at 50% gives
    // 144 / 72 * 100 / 50 = 4.
    const double resolution = std::isfinite(inResolution) && inResolution > 0 ? inResolution : 72;
    return resolution / 72 * 100 / fScale;
}

VRect VPrintSettings::GetAdjustedPaperRect(double inResolution) const
{
    if (!fPaper)
        return {};
    const double k = AdjustFactor(inResolution);
    double w = fPaper->GetWidth(), h = fPaper->GetHeight();
    // The paper keeps its own width and height; only these local copies are swapped, so a 600 by
    // 800 paper gives 800 by 600.
    if (fOrientation == EPrintOrientation::kLandscape)
        std::swap(w, h);
    return {0, 0, w * k, h * k};
}

VRect VPrintSettings::GetAdjustedPageRect(double inResolution) const
{
    if (!fPaper)
        return {};
    const double k = AdjustFactor(inResolution);
    const VRect paper = GetAdjustedPaperRect(inResolution);
    // Margins already refer to the oriented page, so they are scaled but not swapped. At 72 and
    // 50% the factor is 2: a 600-point width with 36-point side margins gives left 72 and width
    // 1200 - 72 - 72 = 1056. Margins wider than the paper give a width of 0, not a negative one.
    const double left = fMargins.fLeft * k, top = fMargins.fTop * k;
    return {left, top, std::max(0.0, paper.width - left - fMargins.fRight * k),
            std::max(0.0, paper.height - top - fMargins.fBottom * k)};
}

}  // namespace ovak
