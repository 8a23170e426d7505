// The rulers of the binary form editor: the corner where they meet, the
// horizontal ruler over the content and the vertical one on its left, each
// with its bevel and graduations in the form's unit at the zoom, the width
// marker and the output markers as triangles with their labels.
#include <algorithm>
#include <string>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"

namespace ovak {

namespace {

const VColor kRulerFace(236, 236, 236), kRulerLight(255, 255, 255), kRulerDark(128, 128, 128);

bool lyru_Overlap(const VRect& inA, const VRect& inB)
{
    return inA.x < inB.GetRight() && inB.x < inA.GetRight() && inA.y < inB.GetBottom() && inB.y < inA.GetBottom();
}

// The face and the bevel of a ruler or of the corner.
void lyru_Bevel(VGraphicContext& ioContext, const VRect& inRect)
{
    ioContext.SetFillColor(kRulerFace);
    ioContext.FillRect(inRect);
    const double left = inRect.x + 1, top = inRect.y + 1;
    const double right = inRect.GetRight() - 2, bottom = inRect.GetBottom() - 2;
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(kRulerLight);
    ioContext.DrawLine(VPoint{left + 0.5, bottom + 0.5}, VPoint{left + 0.5, top + 0.5});
    ioContext.DrawLine(VPoint{left + 0.5, top + 0.5}, VPoint{right + 0.5, top + 0.5});
    ioContext.SetLineColor(kRulerDark);
    ioContext.DrawLine(VPoint{right + 0.5, top + 0.5}, VPoint{right + 0.5, bottom + 0.5});
    ioContext.DrawLine(VPoint{left + 0.5, bottom + 0.5}, VPoint{right + 0.5, bottom + 0.5});
}

struct lyru_Graduation {
    double step = 0;      // form units between ticks
    int labelEvery = 0;   // 0: no graduation
    int multiplier = 1;   // label of tick i: i * multiplier / divisor
    int divisor = 1;
    bool points = false;
};

lyru_Graduation lyru_GraduationFor(uint8_t inUnit, double inZoom, int inResolution)
{
    lyru_Graduation g;
    switch (inUnit) {
        case LayoutEditor::kUnit_Points:
            g.step = inZoom == 0.5 ? 20 : 10;
            g.labelEvery = 5;
            g.points = true;
            break;
        case LayoutEditor::kUnit_Centimeters: {
            const int p = (inResolution * 100) / 254;
            const int m = inZoom < 1 ? 2 : 1;
            const int d = inZoom < 1 ? 4 : inZoom <= 2 ? 5 : 10;
            g.step = double(m * p) / d;
            g.labelEvery = d;
            g.multiplier = m;
            g.divisor = d;
            break;
        }
        case LayoutEditor::kUnit_Inches: {
            const int d = inZoom == 0.5 ? 2 : inZoom == 1 ? 4 : 8;
            g.step = double(inResolution / d);
            g.labelEvery = d;
            g.divisor = d;
            break;
        }
        default:
            break;
    }
    return g;
}

VString lyru_Label(const lyru_Graduation& inGraduation, int inTick)
{
    const int value = inGraduation.points ? int(inTick * inGraduation.step)
                                          : (inTick * inGraduation.multiplier) / inGraduation.divisor;
    return VString(std::to_string(value).c_str());
}

// A marker's triangle with its apex at the left, its top left corner at
// (inX, inY).
VGraphicPath lyru_Triangle(double inX, double inY, bool inPointingDown)
{
    VGraphicPath path;
    if (inPointingDown) {
        path.MoveTo(VPoint{inX + 5, inY + 5});
        path.LineTo(VPoint{inX + 10, inY});
        path.LineTo(VPoint{inX, inY});
    } else {
        path.MoveTo(VPoint{inX, inY + 5});
        path.LineTo(VPoint{inX + 5, inY});
        path.LineTo(VPoint{inX + 5, inY + 10});
    }
    path.Close();
    return path;
}

}   // namespace

void LayoutEditor::DrawRulers(VGraphicContext& ioContext, const VRect& inArea)
{
    if (!fRulers || fDocument == nullptr)
        return;
    const VRect horizontal{fContent.x, fView.y, fContent.width, double(kRulerHeight)};
    const VRect vertical{fView.x, fContent.y, double(kRulerWidth), fContent.height};
    const VRect corner{fView.x, fView.y, double(kRulerWidth), double(kRulerHeight)};
    if (!lyru_Overlap(inArea, horizontal) && !lyru_Overlap(inArea, vertical) && !lyru_Overlap(inArea, corner))
        return;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    const int resolution = fDocument->GetHeader().printResolutionH > 0 ? fDocument->GetHeader().printResolutionH : 72;
    const lyru_Graduation graduation = lyru_GraduationFor(GetRulerUnit(), fZoom, resolution);
    // The tick spacing on the screen, in single precision.
    const float spacing = float(fZoom * graduation.step);

    ioContext.SaveClipping();
    ioContext.ClipRect(corner);
    lyru_Bevel(ioContext, corner);
    (void)ioContext.RestoreClipping();

    if (lyru_Overlap(inArea, horizontal)) {
        ioContext.SaveClipping();
        ioContext.ClipRect(horizontal);
        lyru_Bevel(ioContext, horizontal);
        ioContext.SetLineColor(VColor(0, 0, 0));
        ioContext.FrameRect(VRect{horizontal.x + 0.5, horizontal.y + 0.5, horizontal.width - 1, horizontal.height - 1});
        const double origin = FormToScreen(int16_t(0), true);
        const double first = graduation.points ? horizontal.x - 20 : horizontal.x;
        for (int i = 0; graduation.labelEvery > 0 && spacing > 0; ++i) {
            const double x = origin + double(float(i) * spacing);
            if (x > horizontal.GetRight() + 50)
                break;
            if (x < first)
                continue;
            ioContext.SetLineColor(kRulerDark);
            ioContext.DrawLine(VPoint{x + 0.5, horizontal.y + 2}, VPoint{x + 0.5, horizontal.y + 4});
            ioContext.SetLineColor(kRulerLight);
            ioContext.DrawLine(VPoint{x + 1.5, horizontal.y + 2}, VPoint{x + 1.5, horizontal.y + 4});
            if (i % graduation.labelEvery == 0) {
                const VString label = lyru_Label(graduation, i);
                const double width = ioContext.GetTextWidth(label);
                ioContext.SetLineColor(VColor(0, 0, 0));
                ioContext.SetTextColor(VColor(0, 0, 0));
                ioContext.EnableAntialiasing();
                ioContext.DrawTextBox(label, VRect{x - width / 2, horizontal.y + 3, width + 1, horizontal.height - 3},
                                      AL_CENTER, false);
                ioContext.DisableAntialiasing();
            }
        }
        if (fMarkers) {
            // The width marker, pointing down.
            const double x = FormToScreen(GetWidthMarker(), true);
            const VGraphicPath triangle = lyru_Triangle(x - 5, horizontal.y + 10, true);
            ioContext.SetFillColor(VColor(0, 0, 0));
            ioContext.FillPath(triangle);
        }
        (void)ioContext.RestoreClipping();
    }

    if (lyru_Overlap(inArea, vertical)) {
        ioContext.SaveClipping();
        ioContext.ClipRect(vertical);
        lyru_Bevel(ioContext, vertical);
        ioContext.SetLineColor(VColor(0, 0, 0));
        ioContext.FrameRect(VRect{vertical.x + 0.5, vertical.y + 0.5, vertical.width - 1, vertical.height - 1});
        const double origin = FormToScreen(int16_t(0), false);
        const double first = graduation.points ? vertical.y - 50 : vertical.y;
        for (int i = 0; graduation.labelEvery > 0 && spacing > 0; ++i) {
            const double y = origin + double(float(i) * spacing);
            if (y > vertical.GetBottom() + 20)
                break;
            if (y < first)
                continue;
            ioContext.SetLineColor(kRulerDark);
            ioContext.DrawLine(VPoint{vertical.x + 2, y + 0.5}, VPoint{vertical.x + 4, y + 0.5});
            ioContext.SetLineColor(kRulerLight);
            ioContext.DrawLine(VPoint{vertical.x + 2, y + 1.5}, VPoint{vertical.x + 4, y + 1.5});
            if (i % graduation.labelEvery == 0) {
                ioContext.SetTextColor(VColor(0, 0, 0));
                ioContext.EnableAntialiasing();
                ioContext.DrawTextBox(lyru_Label(graduation, i), VRect{vertical.x + 5, y - 6, vertical.width - 6, 12},
                                      AL_LEFT, false);
                ioContext.DisableAntialiasing();
            }
        }
        if (fMarkers) {
            const VIFFFormProperties& props = fDocument->GetHeader().properties;
            const auto lineCount = int32_t(VIFFFormProperties::kLines);
            auto drawMarker = [&](int32_t inIndex, const VColor& inFill) {
                const double y = FormToScreen(props.lineArray[size_t(inIndex)], false) - 5;
                const VGraphicPath triangle = lyru_Triangle(vertical.x + 7, y, false);
                ioContext.SetFillColor(inFill);
                ioContext.FillPath(triangle);
                ioContext.SetLineColor(VColor(0, 0, 0));
                ioContext.FramePath(triangle);
            };
            if (props.breakCount >= -2) {
                for (int32_t i = 0; i <= props.breakCount + 2 && i < lineCount; ++i) {
                    const VColor fill = i == 0   ? VColor(255, 255, 255)
                                        : i == 1 ? VColor(127, 127, 127)
                                        : i == 2 ? VColor(0, 0, 0)
                                                 : VColor(63, 63, 63);
                    drawMarker(i, fill);
                }
            }
            if (props.headerCount > 0)
                for (int32_t i = 13; i <= props.headerCount + 12 && i < lineCount; ++i)
                    drawMarker(i, VColor(255, 255, 255));
        }
        (void)ioContext.RestoreClipping();
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
