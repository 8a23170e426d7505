// The printers of the headless print layer: the generic PDF printer (or
// the one a test put in its place), its default paper and margins, its
// paper and page rectangles.
#include "platform/graphics/VPrinter.h"

#include <algorithm>
#include <mutex>

namespace ovak {

namespace {

// A static inside a function is built on first use, so the mutex is ready even for a call made
// while other globals are still being set up.
std::mutex& ReplacedPrinterMutex()
{
    static std::mutex mutex;
    return mutex;
}

VRefPtr<VPrinter>& ReplacedPrinter()
{
    static VRefPtr<VPrinter> printer;
    return printer;
}

}   // namespace

VRefPtr<VPrinter> VPrinter::RetainSystemDefaultPrinter()
{
    {
        // The returned reference is copied from the slot before the guard is destroyed, so a
        // replacement on another task cannot swap the slot in the middle of the copy.
        std::lock_guard<std::mutex> lock(ReplacedPrinterMutex());
        if (ReplacedPrinter())
            return ReplacedPrinter();
    }
    static const VRefPtr<VPrinter> generic(new VPrinter(VString("Generic PDF printer")), false);
    return generic;
}

VRefPtr<VPrinter> VPrinter::CreatePDFPrinter(const VString& inName, std::vector<VRefPtr<VPaper>> inPapers)
{
    VRefPtr<VPrinter> printer(new VPrinter(inName), false);
    printer->fOwnPapers = true;
    printer->fPapers = std::move(inPapers);
    return printer;
}

void VPrinter::ReplaceSystemDefaultPrinter(VRefPtr<VPrinter> inPrinter)
{
    std::lock_guard<std::mutex> lock(ReplacedPrinterMutex());
    ReplacedPrinter() = std::move(inPrinter);
}

std::vector<VRefPtr<VPrinter>> VPrinter::GetPrinterList()
{
    // The list holds whichever printer is the default at the time of the call, so a lookup by name
    // finds a replacement but no longer the generic printer.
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
    // Landscape swaps the sides: a paper of 595 by 842 gives a rectangle 842 wide and 595 high.
    if (inOrientation == EPrintOrientation::kLandscape)
        return {0, 0, inPaper.GetHeight(), inPaper.GetWidth()};
    return {0, 0, inPaper.GetWidth(), inPaper.GetHeight()};
}

VRect VPrinter::GetPageRect(const VPaper& inPaper, EPrintOrientation inOrientation) const
{
    const VRect paper = GetPaperRect(inPaper, inOrientation);
    const VPrintMargins m = GetDefaultPrintMargins();
    // A 595 by 842 paper with margins of 18 gives 18,18,559,806. A paper only 30 wide would give
    // -6, which is held at 0.
    return {m.fLeft, m.fTop, std::max(0.0, paper.width - m.fLeft - m.fRight),
            std::max(0.0, paper.height - m.fTop - m.fBottom)};
}

}  // namespace ovak
