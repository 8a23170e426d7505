// The project form editor prints its form's layout: after the print
// dialog, the page rectangle of the print settings is tiled over the
// form's extent (page 0 and the current page), each sheet headed by the
// window's title, its number and the date, with the editor's view state
// set for printing and put back afterwards.
#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"

namespace ovak {

namespace {

constexpr double kHeaderHeight = 50;

// The saved view state of the editor while it prints.
struct PrintViewState {
    double fZoom;
    int16_t fScrollH, fScrollV, fMargin;
    VRect fContent;
};

}   // namespace

void LayoutEditor_JSONForm::_PrintDocHeader(VGraphicContext& ioContext, const VRect& inPage, int inSheet)
{
    const VString title = fHost != nullptr ? fHost->GetWindowTitle() : VString();
    const VRect band{inPage.x + 10, inPage.y, inPage.width - 20, kHeaderHeight};
    ioContext.SaveContext();
    ioContext.SetTextColor(VColor(0, 0, 0));
    ioContext.DrawTextBox(title, band, AL_CENTER, false, AL_CENTER);
    ioContext.DrawTextBox(VString(std::to_string(inSheet).c_str()), band, AL_RIGHT, false, AL_CENTER);
    VString date;
    if (VIntlMgr* intl = VIntlMgr::GetDefaultMgr())
        intl->FormatDate(VTime::Now(), 2, false, date);
    ioContext.DrawTextBox(date, band, AL_LEFT, false, AL_CENTER);
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(0, 0, 0));
    const double y = inPage.y + kHeaderHeight - 5;
    ioContext.DrawLine(VPoint{inPage.x, y}, VPoint{inPage.GetRight(), y});
    (void)ioContext.RestoreContext();
}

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
        const int printableH = std::max(1, int(page.width));
        const int printableV = std::max(1, int(page.height - kHeaderHeight));
        bool aborted = false;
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
                ++sheets;
                context->SaveContext();
                context->ClipRect(page);
                _PrintDocHeader(*context, page, sheets);
                const VRect body{page.x, page.y + kHeaderHeight, page.width, page.height - kHeaderHeight};
                context->ClipRect(body);
                // The part of the form from (x, y) lands at the body's corner.
                fContent = body;
                fScrollH = int16_t(-x);
                fScrollV = int16_t(-y);
                _UpdateLayoutRect();
                if (fMarkers)
                    DessLines(*context);
                const Rect area{int16_t(body.y), int16_t(body.x), int16_t(body.GetBottom()), int16_t(body.GetRight())};
                DrawObjects(*context, area, fDocument->GetFirstOfPage(0));
                DrawObjects(*context, area, fDocument->GetFirstObject());
                (void)context->RestoreContext();
                printing.CloseDocPage();
                if (printing.GetLastError() != VE_OK || printing.IsAborted())
                    aborted = true;
            }
        if (sheets == 0)
            printing.CloseDocPage();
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
