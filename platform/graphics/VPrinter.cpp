// The printers of the headless print layer: the one generic PDF printer,
// its default paper and margins, its paper and page rectangles.
#include "platform/graphics/VPrinter.h"

#include <algorithm>

namespace ovak {

VRefPtr<VPrinter> VPrinter::RetainSystemDefaultPrinter()
{
    static const VRefPtr<VPrinter> generic(new VPrinter(VString("Generic PDF printer")), false);
    return generic;
}

std::vector<VRefPtr<VPrinter>> VPrinter::GetPrinterList()
{
    return {RetainSystemDefaultPrinter()};
}

VRefPtr<VPrinter> VPrinter::RetainPrinterByName(const VString& inName)
{
    for (const VRefPtr<VPrinter>& printer : GetPrinterList()) {
        if (printer->GetName().EqualToString(inName, false))
            return printer;
    }
    return nullptr;
}

VRefPtr<VPaper> VPrinter::RetainDefaultPaper() const
{
    return VPaper::GetStandardPapers().front();
}

VRect VPrinter::GetPaperRect(const VPaper& inPaper, EPrintOrientation inOrientation) const
{
    if (inOrientation == EPrintOrientation::kLandscape)
        return {0, 0, inPaper.GetHeight(), inPaper.GetWidth()};
    return {0, 0, inPaper.GetWidth(), inPaper.GetHeight()};
}

VRect VPrinter::GetPageRect(const VPaper& inPaper, EPrintOrientation inOrientation) const
{
    const VRect paper = GetPaperRect(inPaper, inOrientation);
    const VPrintMargins m = GetDefaultPrintMargins();
    return {m.fLeft, m.fTop, std::max(0.0, paper.width - m.fLeft - m.fRight),
            std::max(0.0, paper.height - m.fTop - m.fBottom)};
}

}  // namespace ovak
