// Printers. Headless there is one, the "Generic PDF printer": it prints
// into PDF files, knows the standard papers and has default margins of a
// quarter inch; it is also the system's default printer. A window-system
// backend may add real printers behind the same class later. Tests may put
// a printer of their own papers in the default printer's place.
// Thread rule: printers never change once made; any task may read them.
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPaper.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

enum class EPrintOrientation : int32_t { kPortrait = 1, kLandscape = 2 };

class VPrinter : public VObject, public IRefCountable {
public:
    static VRefPtr<VPrinter> RetainSystemDefaultPrinter();
    static std::vector<VRefPtr<VPrinter>> GetPrinterList();
    // Null when no printer has the name (letter case ignored).
    static VRefPtr<VPrinter> RetainPrinterByName(const VString& inName);
    // A PDF printer of that name printing on those papers (in that order).
    static VRefPtr<VPrinter> CreatePDFPrinter(const VString& inName, std::vector<VRefPtr<VPaper>> inPapers);
    // Makes inPrinter the system's default printer, and the only one, until
    // called again; null gives the generic printer its place back.
    static void ReplaceSystemDefaultPrinter(VRefPtr<VPrinter> inPrinter);

    const VString& GetName() const { return fName; }
    // The papers it prints on.
    std::vector<VRefPtr<VPaper>> GetPaperList() const { return fOwnPapers ? fPapers : VPaper::GetStandardPapers(); }
    VRefPtr<VPaper> RetainPaperByName(const VString& inName) const { return VPaper::RetainPaperByName(inName); }
    VRefPtr<VPaper> RetainPaperBySize(double inWidth, double inHeight, bool inAllowRotated,
                                      double inTolerance) const
    {
        return VPaper::RetainPaperBySize(inWidth, inHeight, inAllowRotated, inTolerance);
    }
    VRefPtr<VPaper> RetainDefaultPaper() const;   // A4
    VPrintMargins GetDefaultPrintMargins() const { return {18, 18, 18, 18}; }
    // Dots per inch of what it prints (PDF: points).
    double GetResolution() const { return 72; }

    // The paper as oriented, at 72 dots per inch, its top left corner at
    // the origin; the page is the part within the printer's margins.
    VRect GetPaperRect(const VPaper& inPaper, EPrintOrientation inOrientation) const;
    VRect GetPageRect(const VPaper& inPaper, EPrintOrientation inOrientation) const;

private:
    explicit VPrinter(const VString& inName) : fName(inName) {}

    VString fName;
    bool fOwnPapers = false;
    std::vector<VRefPtr<VPaper>> fPapers;
};

}  // namespace ovak
