// The binary form editor prints its form's layout: after the print dialog,
// the printable page is tiled over the form's extent (page 0 and the
// current page), row by row and left to right in each row, each sheet
// headed by the window's title, its number and the date, with the markers
// when they are shown. The editor's view state is set for printing and put
// back afterwards; a print job's error is reported once (error 46) and
// stops the sheets to come.
#include <algorithm>
#include <string>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/VPrintHeader.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// The height of the header band of each sheet.
constexpr int16_t kLypr_TitleHeight = int16_t(kLayoutPrintHeaderHeight);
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

void LayoutEditor::_PrintDocHeader(VGraphicContext& ioContext, const VRect& inPage, int inSheet)
{
    layouteditor_DrawPrintHeader(ioContext, inPage, inSheet, fWindow.fTitle ? fWindow.fTitle() : VString());
}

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
        const int printableH = std::max(1, int(page.width));
        const int printableV = std::max(1, int(page.height) - kLypr_TitleHeight);
        bool aborted = false;
        auto testJob = [&] {
            if (!aborted && printing.GetLastError() != VE_OK) {
                (void)procerr(nullptr, kLypr_PrintError, -1);
                aborted = true;
            }
        };
        for (int y = 0; y < extentV && !aborted; y += printableV)
            for (int x = 0; x < extentH && !aborted; x += printableH) {
                if (sheets > 0 && !printing.OpenDocPage()) {
                    aborted = true;
                    break;
                }
                VRefPtr<VGraphicContext> context = printing.RetainGraphicContext();
                if (!context) {
                    aborted = true;
                    break;
                }
                testJob();
                ++sheets;
                context->SaveContext();
                context->ClipRect(page);
                _PrintDocHeader(*context, page, sheets);
                const VRect body{page.x, page.y + kLypr_TitleHeight, page.width, page.height - kLypr_TitleHeight};
                context->ClipRect(body);
                // The part of the form from (x, y) lands at the body's corner.
                fContent = body;
                fScrollH = int16_t(-x);
                fScrollV = int16_t(-y);
                _UpdateLayoutRect();
                if (fMarkers)
                    DessLines(*context);
                Rect area{int16_t(body.y), int16_t(body.x), int16_t(body.GetBottom()), int16_t(body.GetRight())};
                ScreenToForm(&area);
                DrawObjects(*context, area, fDocument->GetFirstObject(0));
                if (fDocument->GetCurrentPage() != 0)
                    DrawObjects(*context, area, fDocument->GetFirstObject(fDocument->GetCurrentPage()));
                (void)context->RestoreContext();
                context = nullptr;
                testJob();
                printing.CloseDocPage();
                testJob();
                aborted = aborted || printing.IsAborted();
            }
        if (sheets == 0)
            printing.CloseDocPage();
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
    RedrawContent();
    return sheets;
}

}   // namespace ovak
