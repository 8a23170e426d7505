// The page format of a form ("pageFormat"): read into print settings and
// written back from print settings or from a legacy print record.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "forms/model/VJSONForm.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/core/VUUID.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VPrinter.h"

namespace ovak {

namespace {

// Converts between the JSON object of a form's page format and VPrintSettings. Reading turns size
// texts into points, then looks for a paper by name, by size and finally makes a custom one.
// Writing starts from print settings or a legacy print record and stores each size as a number
// with its unit. Both directions share these key names and the same unit suffixes, so what one
// writes the other can read. Portrait and a scale of 100 are what reading assumes, so writing
// leaves them out.
const VString kPageFormat("pageFormat"), kPaperName("paperName"), kPaperWidth("paperWidth"),
    kPaperHeight("paperHeight"), kOrientation("orientation"), kScale("scale"), kLandscape("landscape");

// A number as a JSON number text: integers without a fraction.
std::string pf_Number(double inValue)
{
    // Fifteen significant digits round binary noise away: 0.1 + 0.2 gives "0.3".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", inValue);
    return buffer;
}

// Scaled units are brought down to plain inches or millimetres: 2100 tenths of a millimetre become
// "210mm", 8500 thousandths of an inch "8.5in".
VString PaperSizeToString(double inValue, EPaperUnit inUnit)
{
    double value = inValue;
    const char* unit = nullptr;
    switch (inUnit) {
        case EPaperUnit::kPoints:
            unit = "pt";
            break;
        case EPaperUnit::kInches:
            unit = "in";
            break;
        case EPaperUnit::kThousandthsOfInch:
            value /= 1000, unit = "in";
            break;
        case EPaperUnit::kTenthsOfMillimetre:
            value /= 10, unit = "mm";
            break;
        case EPaperUnit::kHundredthsOfMillimetre:
            value /= 100, unit = "mm";
            break;
        case EPaperUnit::kThousandthsOfMillimetre:
            value /= 1000, unit = "mm";
            break;
        default:
            // An unlisted unit gives an empty text, which PaperPointSizeFromString reads as 0.
            return VString();
    }
    return VString((pf_Number(value) + unit).c_str());
}

// Points of a size text: "in", "pt", "mm", "cm", else millimetres.
double PaperPointSizeFromString(const VString& inText)
{
    std::string text = inText.ToStdString();
    if (text.empty())
        return 0;
    auto endsWith = [&text](const char* inUnit) {
        const size_t n = std::char_traits<char>::length(inUnit);
        return text.size() >= n && text.compare(text.size() - n, n, inUnit) == 0;
    };
    // Stays empty without a known suffix, so "210" counts as 210 millimetres. The suffix
    // comparison is case-sensitive.
    std::string unit;
    for (const char* u : {"in", "pt", "mm", "cm"})
        if (endsWith(u))
            unit = u;
    // strtod stops at the first character that cannot belong to the number, so the suffix need not
    // be cut off; a text without a number gives 0.
    const double value = std::strtod(text.c_str(), nullptr);
    // strtod also accepts "inf" and "nan" and overflows to infinity; none of these may reach the
    // paper search.
    if (!std::isfinite(value))
        return 0;
    if (unit == "pt")
        return value;
    if (unit == "in")
        return VPaper::ConvertToPoints(value, EPaperUnit::kInches, false);
    // Both metric cases go through tenths of a millimetre: "21cm" is 21 * 100 = 2100, the same as
    // "210mm" with 210 * 10.
    if (unit == "cm")
        return VPaper::ConvertToPoints(value * 100, EPaperUnit::kTenthsOfMillimetre, false);
    return VPaper::ConvertToPoints(value * 10, EPaperUnit::kTenthsOfMillimetre, false);
}

VString pf_String(const VJSONObject* inObject, const VString& inKey)
{
    VString text;
    (void)inObject->GetPropertyAsString(inKey, text);
    return text;
}

}   // namespace

// Null means the form has no page format object; otherwise the caller takes over the new settings.
// An empty object still gives settings, in portrait at scale 100.
VPrintSettings* VJSONForm::CreatePrintSettings() const
{
    VJSONValue pageFormat;
    if (fForm == nullptr || !fForm->GetProperty(kPageFormat, pageFormat) || !pageFormat.IsObject())
        return nullptr;
    auto* settings = new VPrintSettings();
    GetPrintPageFormatFromJSON(pageFormat, settings);
    return settings;
}

void VJSONForm::GetPrintPageFormatFromJSON(const VJSONValue& inPageFormat, VPrintSettings* ioSettings)
{
    const VJSONObject* format = inPageFormat.GetObject();
    if (format == nullptr || ioSettings == nullptr)
        return;
    VRefPtr<VPrinter> printer = VPrinter::RetainSystemDefaultPrinter();
    ioSettings->SetVPrinter(printer.Get());
    const VString name = pf_String(format, kPaperName);
    const double width = PaperPointSizeFromString(pf_String(format, kPaperWidth));
    const double height = PaperPointSizeFromString(pf_String(format, kPaperHeight));
    VRefPtr<VPaper> paper;
    if (printer) {
        // The name wins over the size, and a name that finds no paper falls through to it. Each
        // search runs only while paper is still null.
        if (!name.IsEmpty())
            paper = printer->RetainPaperByName(name);
        if (!paper)
            paper = printer->RetainPaperBySize(width, height, false, 1);
        if (!paper)
            paper = printer->RetainPaperBySize(width, height, true, 1);
    } else {
        if (!name.IsEmpty())
            paper = VPaper::RetainPaperByName(name);
        if (!paper)
            paper = VPaper::RetainPaperBySize(width, height, false, 1);
        if (!paper)
            paper = VPaper::RetainPaperBySize(width, height, true, 1);
    }
    // A size of 0 stands for a missing or unreadable text, so a custom paper needs both sides.
    // They are already in points, hence kPoints below.
    if (!paper && width != 0 && height != 0) {
        VString id;
        VUUID(true).GetString(id);
        paper = VPaper::CreateCustomPaper(id, VString("Other"), width, height,
                                          printer ? printer->GetDefaultPrintMargins() : VPrintMargins(),
                                          EPaperUnit::kPoints);
    }
    if (paper)
        ioSettings->SetPaper(paper.Get());
    ioSettings->SetPageOrientation(pf_String(format, kOrientation).EqualToString(kLandscape, true)
                                       ? EPrintOrientation::kLandscape
                                       : EPrintOrientation::kPortrait);
    // GetProperty has to run first, as it fills scale for the type test. A scale stored as text is
    // not converted and counts as 100.
    VJSONValue scale;
    ioSettings->SetPageScale(format->GetProperty(kScale, scale) && scale.IsNumber() ? scale.GetNumber() : 100.0);
}

void VJSONForm::ConvertPrintPageFormatToJSON(const VPrintSettings* inSettings, VJSONValue& outPageFormat)
{
    VRefPtr<VJSONObject> format = AdoptRef(new VJSONObject());
    // The output is set before the null test, so null settings give an empty object and not an
    // untouched value.
    outPageFormat = VJSONValue(format.Get());
    if (inSettings == nullptr)
        return;
    if (VPaper* paper = inSettings->GetPaper()) {
        if (!paper->GetName().IsEmpty())
            (void)format->SetPropertyAsString(kPaperName, paper->GetName());
        // The size is asked for and written in the paper's own unit, which avoids a detour through
        // points and its rounding.
        const EPaperUnit unit = paper->GetPaperSizeUnit();
        (void)format->SetPropertyAsString(kPaperWidth, PaperSizeToString(paper->GetWidth(unit), unit));
        (void)format->SetPropertyAsString(kPaperHeight, PaperSizeToString(paper->GetHeight(unit), unit));
    }
    const int32_t orientation = int32_t(inSettings->GetPageOrientation());
    if (orientation == 2 || orientation == 4)
        (void)format->SetPropertyAsString(kOrientation, kLandscape);
    if (inSettings->GetPageScale() != 100)
        (void)format->SetPropertyAsNumber(kScale, inSettings->GetPageScale());
}

void VJSONForm::ConvertPrintPageFormatToJSON(const TPrint8Z& inRecord, VPrinter* inPrinter,
                                             std::vector<VRefPtr<VPaper>>& inPapers, VJSONValue& outPageFormat)
{
    VRefPtr<VJSONObject> format = AdoptRef(new VJSONObject());
    outPageFormat = VJSONValue(format.Get());
    int32_t width = 0, height = 0, orientation = 1, scale = 0;
    PageFormatFromTPrint(inPrinter, inRecord, width, height, orientation, scale);
    if (width > 0 && height > 0) {
        // Among the matching papers the shortest name wins, so "A4" is preferred to "A4 Small"; on
        // equal length the first one stays. The plain pointer holds because inPapers keeps the
        // references.
        const VPaper* best = nullptr;
        for (const VRefPtr<VPaper>& paper : inPapers)
            if (paper && paper->MatchSize(width, height, true, 1) &&
                (best == nullptr || paper->GetName().GetLength() < best->GetName().GetLength()))
                best = paper.Get();
        if (best != nullptr && !best->GetName().IsEmpty())
            (void)format->SetPropertyAsString(kPaperName, best->GetName());
        (void)format->SetPropertyAsString(kPaperWidth, PaperSizeToString(width, EPaperUnit::kPoints));
        (void)format->SetPropertyAsString(kPaperHeight, PaperSizeToString(height, EPaperUnit::kPoints));
    }
    if (orientation == 2)
        (void)format->SetPropertyAsString(kOrientation, kLandscape);
    // A scale of 0, the starting value above, means that none is known and is not written.
    if (scale > 0 && scale != 100)
        (void)format->SetPropertyAsNumber(kScale, scale);
}

}   // namespace ovak
