// The rulers of the binary form editor: the corner where they meet, the
// horizontal ruler over the content and the vertical one on its left, each
// with its bevel and graduations in the form's unit at the zoom, the width
// marker and the output markers as triangles with their labels.
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout_jsonform/detail/RulerDrawing.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"

namespace ovak {

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: an area
// ending at x = 40 leaves a ruler starting at x = 40 undrawn.
bool lyru_Overlap(const VRect& inA, const VRect& inB)
{
    return inA.x < inB.GetRight() && inB.x < inA.GetRight() && inA.y < inB.GetBottom() && inB.y < inA.GetBottom();
}

}   // namespace

void LayoutEditor::DrawRulers(VGraphicContext& ioContext, const VRect& inArea)
{
    // The early returns come before SaveContext, so no path leaves a saved context without its
    // restore.
    if (!fRulers || fDocument == nullptr)
        return;
    const VRect horizontal{fContent.x, fView.y, fContent.width, double(kRulerHeight)};
    const VRect vertical{fView.x, fContent.y, double(kRulerWidth), fContent.height};
    const VRect corner{fView.x, fView.y, double(kRulerWidth), double(kRulerHeight)};
    if (!lyru_Overlap(inArea, horizontal) && !lyru_Overlap(inArea, vertical) && !lyru_Overlap(inArea, corner))
        return;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    // A stored resolution of zero or less falls back to 72. The horizontal resolution serves both
    // rulers, which share one graduation.
    const int resolution = fDocument->GetHeader().printResolutionH > 0 ? fDocument->GetHeader().printResolutionH : 72;
    const rulers::Graduation graduation = rulers::GraduationFor(GetRulerUnit(), fZoom, resolution);

    // Each part has its own save and restore of the clipping, so one part's clip is gone before
    // the next is set. The corner is drawn as soon as one of the three parts is touched.
    ioContext.SaveClipping();
    ioContext.ClipRect(corner);
    rulers::DrawBevel(ioContext, corner);
    (void)ioContext.RestoreClipping();

    if (lyru_Overlap(inArea, horizontal)) {
        ioContext.SaveClipping();
        ioContext.ClipRect(horizontal);
        // The ruler's origin is where form coordinate 0 falls on the screen, so the graduations
        // follow the scrolling while the ruler's rectangle stays put.
        rulers::DrawHorizontal(ioContext, horizontal, FormToScreen(int16_t(0), true), graduation, fZoom);
        if (fMarkers) {
            // The width marker, pointing down.
            const double x = FormToScreen(GetWidthMarker(), true);
            // The offsets are in screen units and do not grow with the zoom; only the marker's
            // position is mapped from the form.
            const VGraphicPath triangle = rulers::Triangle(x - 5, horizontal.y + 10, true);
            ioContext.SetFillColor(VColor(0, 0, 0));
            ioContext.FillPath(triangle);
        }
        (void)ioContext.RestoreClipping();
    }

    if (lyru_Overlap(inArea, vertical)) {
        ioContext.SaveClipping();
        ioContext.ClipRect(vertical);
        rulers::DrawVertical(ioContext, vertical, FormToScreen(int16_t(0), false), graduation, fZoom);
        if (fMarkers) {
            const VIFFFormProperties& props = fDocument->GetHeader().properties;
            const auto lineCount = int32_t(VIFFFormProperties::kLines);
            // Fills, then frames in black, so that a white marker keeps a visible outline. Callers
            // must keep the index below lineCount.
            auto drawMarker = [&](int32_t inIndex, const VColor& inFill) {
                const double y = FormToScreen(props.lineArray[size_t(inIndex)], false) - 5;
                const VGraphicPath triangle = rulers::Triangle(vertical.x + 7, y, false);
                ioContext.SetFillColor(inFill);
                ioContext.FillPath(triangle);
                ioContext.SetLineColor(VColor(0, 0, 0));
                ioContext.FramePath(triangle);
            };
            // breakCount counts what comes after the markers 0 to 2: 0 draws those three, 2 draws
            // 0 to 4, and -2 draws marker 0 alone. Anything lower draws none.
            if (props.breakCount >= -2) {
                for (int32_t i = 0; i <= props.breakCount + 2 && i < lineCount; ++i) {
                    const VColor fill = i == 0   ? VColor(255, 255, 255)
                                        : i == 1 ? VColor(127, 127, 127)
                                        : i == 2 ? VColor(0, 0, 0)
                                                 : VColor(63, 63, 63);
                    drawMarker(i, fill);
                }
            }
            // The header markers start at index 13, so a headerCount of 2 draws 13 and 14.
            if (props.headerCount > 0)
                for (int32_t i = 13; i <= props.headerCount + 12 && i < lineCount; ++i)
                    drawMarker(i, VColor(255, 255, 255));
        }
        (void)ioContext.RestoreClipping();
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
