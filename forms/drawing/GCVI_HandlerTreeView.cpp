// The parts of the default look that the outline control draws with.
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/detail/VI_FlatPainter.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"

using namespace ovak;

double GCVI_Handler::GetLookScrollBarWidth() { return double(vitheme::GetScrollBarSize()); }

void GCVI_Handler::DrawTreeDisclosure(VGraphicContext& ioContext, const VRect& inButton, short inOrientation)
{
    // A 9-point triangle centred in the button: pointing down when the
    // item is expanded, right when it is collapsed.
    VColor color;
    if (!vitheme::GetLookColor(44, color))
        color = VColor(119, 119, 119);
    const VRect box{inButton.x + (inButton.width - 9) / 2, inButton.y + (inButton.height - 9) / 2, 9, 9};
    VI_FlatPainter::DrawArrow(ioContext, box, inOrientation == 6 ? 1 : 2, color);
}

void GCVI_Handler::DrawEditTextFrame(VGraphicContext& ioContext, const VRect& inBounds)
{
    ioContext.SaveContext();
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(0, 99, 225));
    ioContext.FrameRect(inBounds.Inset(-1, -1));
    (void)ioContext.RestoreContext();
}
