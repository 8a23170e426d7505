// The project form editor prints its form's layout: after the print
// dialog, the page rectangle of the print settings is tiled over the
// form's extent (page 0 and the current page), each sheet headed by the
// window's title, its number and the date, with the editor's view state
// set for printing and put back afterwards.
#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/shared/detail/VPrintHeader.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"

namespace ovak {

namespace {

// The saved view state of the editor while it prints.
struct PrintViewState {
    double fZoom;
    int16_t fScrollH, fScrollV, fMargin;
    VRect fContent;
};

}   // namespace

int LayoutEditor_JSONForm::PrintLayout()
{
    if (fDocument == nullptr)
        return 0;
    V8ZPrintManager_OVAK& printing = V8ZPrintManager_OVAK::Get();
    const bool ownedBefore = printing.IsCurrentTaskPrinting();
    if (!ownedBefore && !printing.OpenPrinter())
        return 0;
    printing.SetDocumentName(fHost != nullptr ? fHost->GetWindowTitle() : fDocument->GetName());
    printing.ResetPageRange();
    int sheets = 0;
    if (printing.PrintJobDialog(nullptr, true) && printing.OpenDocPage()) {
        // The page rectangle as the dialog left the settings.
        const VRect page = printing.GetJobSettings().GetAdjustedPageRect(72);
        const PrintViewState saved{fZoom, fScrollH, fScrollV, fMargin, fContent};
        const bool selection = fDrawSelection;
        fDrawSelection = false;
        fZoom = 1;
        fMargin = 0;
        short width0 = 0, height0 = 0, width = 0, height = 0;
        fDocument->GetPageDimensions(width0, height0, fDocument->GetFirstOfPage(0));
        fDocument->GetPageDimensions(width, height, fDocument->GetFirstObject());
        const int extentH = std::max(width0, width), extentV = std::max(height0, height);
        sheets = layouteditor_PrintSheets(
            printing, page, extentH, extentV, fHost != nullptr ? fHost->GetWindowTitle() : VString(),
            [&](VGraphicContext& ioContext, const VRect& inBody, int inX, int inY) {
                // The part of the form from (x, y) lands at the body's corner.
                fContent = inBody;
                fScrollH = int16_t(-inX);
                fScrollV = int16_t(-inY);
                _UpdateLayoutRect();
                if (fMarkers)
                    DessLines(ioContext);
                const Rect area{int16_t(inBody.y), int16_t(inBody.x), int16_t(inBody.GetBottom()),
                                int16_t(inBody.GetRight())};
                DrawObjects(ioContext, area, fDocument->GetFirstOfPage(0));
                DrawObjects(ioContext, area, fDocument->GetFirstObject());
            },
            [&] { return printing.GetLastError() == VE_OK; });
        printing.ClosePrinterDoc();
        printing.CloseBack();
        fDrawSelection = selection;
        fZoom = saved.fZoom;
        fScrollH = saved.fScrollH;
        fScrollV = saved.fScrollV;
        fMargin = saved.fMargin;
        fContent = saved.fContent;
        _UpdateLayoutRect();
    }
    if (!ownedBefore)
        printing.ClosePrinter();
    RedrawContent(false);
    return sheets;
}

}   // namespace ovak
