// The form editors' printed sheet header.
#include "formeditor/shared/detail/VPrintHeader.h"

#include <algorithm>
#include <string>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

void layouteditor_DrawPrintHeader(VGraphicContext& ioContext, const VRect& inPage, int inSheet, const VString& inTitle)
{
    // All three texts share this band, set in by 10 on each side; their alignment alone keeps them
    // apart.
    const VRect band{inPage.x + 10, inPage.y, inPage.width - 20, kLayoutPrintHeaderHeight};
    ioContext.SaveContext();
    ioContext.SetTextColor(VColor(0, 0, 0));
    ioContext.DrawTextBox(inTitle, band, AL_CENTER, false, AL_CENTER);
    ioContext.DrawTextBox(VString(std::to_string(inSheet).c_str()), band, AL_RIGHT, false, AL_CENTER);
    VString date;
    // Without an international manager the date stays empty and the rest of the header is still
    // drawn.
    if (VIntlMgr* intl = VIntlMgr::GetDefaultMgr())
        intl->FormatDate(VTime::Now(), 2, false, date);
    ioContext.DrawTextBox(date, band, AL_LEFT, false, AL_CENTER);
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(0, 0, 0));
    // The rule lies 45 below the top of the page, 5 above the end of the band.
    const double y = inPage.y + kLayoutPrintHeaderHeight - 5;
    ioContext.DrawLine(VPoint{inPage.x, y}, VPoint{inPage.GetRight(), y});
    (void)ioContext.RestoreContext();
}

// Cuts the extent into sheets, left to right and then down, and returns how many were drawn. The
// first page must already be open, as OpenDocPage is called from the second sheet on.
int layouteditor_PrintSheets(V8ZPrintManager_OVAK& ioPrinting, const VRect& inPage, int inExtentH, int inExtentV,
                             const VString& inTitle,
                             const std::function<void(VGraphicContext&, const VRect&, int, int)>& inDrawSheet,
                             const std::function<bool()>& inCheck)
{
    // A page of 500 by 750 leaves 500 by 700 for the form, so an extent of 1000 by 1400 takes four
    // sheets. The minimum of 1 keeps both loops advancing.
    const int printableH = std::max(1, int(inPage.width));
    const int printableV = std::max(1, int(inPage.height - kLayoutPrintHeaderHeight));
    int sheets = 0;
    bool stopped = false;
    for (int y = 0; y < inExtentV && !stopped; y += printableV)
        for (int x = 0; x < inExtentH && !stopped; x += printableH) {
            if (sheets > 0 && !ioPrinting.OpenDocPage()) {
                stopped = true;
                break;
            }
            VRefPtr<VGraphicContext> context = ioPrinting.RetainGraphicContext();
            if (!context) {
                stopped = true;
                break;
            }
            ++sheets;
            context->SaveContext();
            context->ClipRect(inPage);
            layouteditor_DrawPrintHeader(*context, inPage, sheets, inTitle);
            const VRect body{inPage.x, inPage.y + kLayoutPrintHeaderHeight, inPage.width,
                             inPage.height - kLayoutPrintHeaderHeight};
            // Narrowed once the header is drawn, so that the form cannot paint over it.
            context->ClipRect(body);
            inDrawSheet(*context, body, x, y);
            (void)context->RestoreContext();
            // Our reference to the context is dropped before its page is closed.
            context = nullptr;
            ioPrinting.CloseDocPage();
            stopped = !inCheck() || ioPrinting.IsAborted();
        }
    // With no sheet drawn, the loop has closed nothing, so the first page is closed here.
    if (sheets == 0)
        ioPrinting.CloseDocPage();
    return sheets;
}

}   // namespace ovak
