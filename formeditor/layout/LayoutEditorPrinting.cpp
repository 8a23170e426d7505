// The binary form editor prints its form's layout on the form's page
// setup: after the print dialog, the printable page is tiled over the
// form's extent (page 0 and the current page), row by row and left to
// right in each row, each sheet headed by the window's title, its number
// and the date, with the markers when they are shown. The editor's view
// state is set for printing and put back afterwards; a print job's error
// is reported once (error 46) and stops the sheets to come.
#include <algorithm>
#include <string>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/VPrintHeader.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The height of the header band of each sheet.
constexpr int16_t kLypr_PrintError = 46;

// The largest right and bottom of a chain's objects.
void lypr_Extent(::LayoutObject* inFirst, int& ioWidth, int& ioHeight)
{
    for (::LayoutObject* o = inFirst; o != nullptr; o = o->GetNextObject()) {
        const Rect& b = o->GetBounds();
        ioWidth = std::max<int>(ioWidth, std::max(b.left, b.right));
        ioHeight = std::max<int>(ioHeight, std::max(b.top, b.bottom));
    }
}

}   // namespace

int LayoutEditor::PrintLayout()
{
    if (fDocument == nullptr)
        return 0;
    V8ZPrintManager_OVAK& printing = V8ZPrintManager_OVAK::Get();
    // An unfinished job of this process ends before a new one starts.
    if (printing.IsCurrentTaskPrinting()) {
        printing.CloseDocPage();
        printing.ClosePrinterDoc();
        printing.ClosePrinter();
    }
    if (!printing.OpenPrinter())
        return 0;
    CloseEdit(true);
    // The job prints on the form's own page setup (its paper, orientation,
    // scale and printable page), into the file the current settings name;
    // the current settings come back when the job is done.
    const VRefPtr<VPrintSettings> current = printing.CopyPrintSettings();
    if (VRefPtr<VPrintSettings> form = fDocument->RetainPrintSettings()) {
        form->SetOutputPath(current->GetOutputPath());
        form->SetOutputOptions(current->GetOutputOptions());
        printing.SetPrintSettings(*form);
    }
    printing.SetDocumentName(fWindow.fTitle ? fWindow.fTitle() : VString());
    printing.ResetPageRange();
    int sheets = 0;
    if (printing.PrintJobDialog(nullptr, true) && printing.OpenDocPage()) {
        const VRect page = printing.GetJobSettings().GetAdjustedPageRect(72);
        // The view as it is: put back whatever happens.
        const double zoom = fZoom;
        const int16_t scrollH = fScrollH, scrollV = fScrollV, margin = fMargin;
        const VRect content = fContent;
        const bool selection = fDrawSelection;
        fDrawSelection = false;
        fZoom = 1;
        fMargin = 0;
        int extentH = 0, extentV = 0;
        lypr_Extent(fDocument->GetFirstObject(0), extentH, extentV);
        lypr_Extent(fDocument->GetFirstObject(fDocument->GetCurrentPage()), extentH, extentV);
        bool failed = false;
        sheets = layouteditor_PrintSheets(
            printing, page, extentH, extentV, fWindow.fTitle ? fWindow.fTitle() : VString(),
            [&](VGraphicContext& ioContext, const VRect& inBody, int inX, int inY) {
                // The part of the form from (x, y) lands at the body's corner.
                fContent = inBody;
                fScrollH = int16_t(-inX);
                fScrollV = int16_t(-inY);
                _UpdateLayoutRect();
                if (fMarkers)
                    DessLines(ioContext);
                Rect area{int16_t(inBody.y), int16_t(inBody.x), int16_t(inBody.GetBottom()),
                          int16_t(inBody.GetRight())};
                ScreenToForm(&area);
                DrawObjects(ioContext, area, fDocument->GetFirstObject(0));
                if (fDocument->GetCurrentPage() != 0)
                    DrawObjects(ioContext, area, fDocument->GetFirstObject(fDocument->GetCurrentPage()));
            },
            [&] {
                // A job that fails says so once and stops.
                if (!failed && printing.GetLastError() != VE_OK) {
                    (void)procerr(nullptr, kLypr_PrintError, -1);
                    failed = true;
                }
                return !failed;
            });
        printing.ClosePrinterDoc();
        printing.CloseBack();
        fDrawSelection = selection;
        fZoom = zoom;
        fScrollH = scrollH;
        fScrollV = scrollV;
        fMargin = margin;
        fContent = content;
        _UpdateLayoutRect();
    }
    printing.ClosePrinter();
    if (current)
        printing.SetPrintSettings(*current);
    RedrawContent();
    return sheets;
}

}   // namespace ovak
