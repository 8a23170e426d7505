// The document and folder icons: vector shapes on a square of 64 units,
// scaled to the side asked, drawn into an image context and kept as PNG.
#include "platform/graphics/VDocumentIcons.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicPath.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

constexpr double kUnits = 64;

// Coordinates are in the 64-unit square, as the caller has set the scale; inSide, in pixels, only
// decides whether the label is shown.
void icon_DrawDocument(VGraphicContext& ioContext, const VString& inLabel, int32_t inSide)
{
    // A sheet with its top right corner folded down.
    VGraphicPath sheet;
    sheet.MoveTo({12, 4});
    sheet.LineTo({40, 4});
    sheet.LineTo({54, 18});
    sheet.LineTo({54, 60});
    sheet.LineTo({12, 60});
    sheet.Close();
    ioContext.SetFillColor(VColor(250, 250, 250));
    ioContext.FillPath(sheet);
    ioContext.SetLineColor(VColor(110, 110, 110));
    ioContext.SetLineWidth(2);
    ioContext.FramePath(sheet);
    VGraphicPath fold;
    // The triangle fills the inner side of the cut corner: it shares the slanted edge from (40, 4)
    // to (54, 18) and has its right angle at (40, 18).
    fold.MoveTo({40, 4});
    fold.LineTo({40, 18});
    fold.LineTo({54, 18});
    fold.Close();
    ioContext.SetFillColor(VColor(215, 215, 215));
    ioContext.FillPath(fold);
    ioContext.FramePath(fold);
    if (inLabel.IsEmpty() || inSide < 32) {
        // Lines of text on the sheet.
        ioContext.SetLineColor(VColor(170, 170, 170));
        // Five lines, at 28, 34, 40, 46 and 52, still 2 units wide from the outline.
        for (double y = 28; y <= 52; y += 6)
            ioContext.DrawLine({19, y}, {47, y});
        return;
    }
    VString label(inLabel);
    label.ToUpperCase();
    // The cut comes after the capitals, so it counts characters as shown: "xhtml" gives "XHTM".
    if (label.GetLength() > 4)
        label.Truncate(4);
    ioContext.SetFillColor(VColor(60, 110, 180));
    ioContext.FillRect({12, 34, 42, 16});
    // AdoptRef takes over the reference that RetainFont hands out, so the font is released on
    // return. Its size scales with the drawing: 10 becomes 20 pixels at a side of 128.
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VFontMgr::GetStdFontName(), kFontFaceBold, 10));
    ioContext.SetFont(font.Get());
    ioContext.SetTextColor(VColor(255, 255, 255));
    ioContext.DrawTextBox(label, {12, 34, 42, 16}, AL_CENTER, false, AL_CENTER);
}

void icon_DrawFolder(VGraphicContext& ioContext)
{
    // A tab on the back, then the front of the folder.
    ioContext.SetFillColor(VColor(200, 160, 60));
    ioContext.FillRoundRect({6, 12, 24, 12}, 4, 4);
    ioContext.SetFillColor(VColor(232, 190, 80));
    // Painted after the tab, whose lower 6 units (18 to 24) it covers, so only the top of the tab
    // shows.
    ioContext.FillRoundRect({6, 18, 52, 38}, 4, 4);
    ioContext.SetLineColor(VColor(150, 115, 40));
    ioContext.SetLineWidth(2);
    ioContext.FrameRoundRect({6, 18, 52, 38}, 4, 4);
}

}   // namespace

VError DrawDocumentIcon(EDocumentIconKind inKind, const VString& inLabel, int32_t inSize, VPicture& outPicture)
{
    if (inSize < 0)
        return vThrowError(VE_INVALID_PARAMETER);
    // A size of 0 gives 32, and 2000 gives 1024.
    const int32_t side = inSize == 0 ? kDocumentIconDefaultSize : std::min(inSize, kDocumentIconMaxSize);
    VImageGraphicContext image(side, side);
    if (image.GetSurface() == nullptr)
        return vThrowError(VE_MEMORY_FULL);
    // kUnits is a double, which keeps the fraction: a side of 32 scales by 0.5, where whole-number
    // division would give 0.
    image.Scale(side / kUnits, side / kUnits);
    if (inKind == EDocumentIconKind::kFolder)
        icon_DrawFolder(image);
    else
        icon_DrawDocument(image, inLabel, side);
    // The encoder gets the surface rather than the context, so pending drawing is completed first.
    cairo_surface_flush(image.GetSurface());
    const VPictureCodec* png = VPictureCodecFactory::Get().FindByMimeType(VString("image/png"));
    if (png == nullptr)
        return vThrowError(VE_UNIMPLEMENTED);
    std::vector<uint8_t> bytes;
    if (VError err = png->Encode(image.GetSurface(), nullptr, bytes); err != VE_OK)
        return err;
    // outPicture is first touched here, so an earlier failure leaves it as it was.
    return outPicture.FromPtr(bytes.data(), VSize(bytes.size()), VString("image/png"));
}

}   // namespace ovak
