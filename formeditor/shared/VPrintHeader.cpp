// The form editors' printed sheet header.
#include "formeditor/shared/VPrintHeader.h"

#include <string>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

void layouteditor_DrawPrintHeader(VGraphicContext& ioContext, const VRect& inPage, int inSheet, const VString& inTitle)
{
    const VRect band{inPage.x + 10, inPage.y, inPage.width - 20, kLayoutPrintHeaderHeight};
    ioContext.SaveContext();
    ioContext.SetTextColor(VColor(0, 0, 0));
    ioContext.DrawTextBox(inTitle, band, AL_CENTER, false, AL_CENTER);
    ioContext.DrawTextBox(VString(std::to_string(inSheet).c_str()), band, AL_RIGHT, false, AL_CENTER);
    VString date;
    if (VIntlMgr* intl = VIntlMgr::GetDefaultMgr())
        intl->FormatDate(VTime::Now(), 2, false, date);
    ioContext.DrawTextBox(date, band, AL_LEFT, false, AL_CENTER);
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(0, 0, 0));
    const double y = inPage.y + kLayoutPrintHeaderHeight - 5;
    ioContext.DrawLine(VPoint{inPage.x, y}, VPoint{inPage.GetRight(), y});
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
