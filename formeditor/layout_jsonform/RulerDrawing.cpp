// The rulers' drawing both form editors share: bevels, graduations and
// marker triangles.
#include "formeditor/layout_jsonform/detail/RulerDrawing.h"

#include <string>

#include "platform/graphics/VGraphicContext.h"

namespace ovak::rulers {

namespace {

// Turns a unit, zoom and resolution into ruler ticks with numbers. GraduationFor chooses the step
// and how often a tick is labelled; DrawHorizontal and DrawVertical multiply that step by the zoom
// and count ticks from the origin. Both paint the bevel first, since its fill would cover anything
// drawn earlier. Triangle only builds a path and leaves the drawing to its caller.
const VColor kRulerFace(236, 236, 236), kRulerLight(255, 255, 255), kRulerDark(128, 128, 128);

// Points count the distance itself: tick 5 at step 10 gives 50. Other units divide: with
// multiplier 2 and divisor 4, tick 4 gives 2. The division is whole-numbered, which fits because
// labels fall on multiples of the divisor.
VString Label(const Graduation& inGraduation, int inTick)
{
    const int value = inGraduation.points ? int(inTick * inGraduation.step)
                                          : (inTick * inGraduation.multiplier) / inGraduation.divisor;
    return VString(std::to_string(value).c_str());
}

}   // namespace

Graduation GraduationFor(uint8_t inUnit, double inZoom, int inResolution)
{
    Graduation g;
    switch (inUnit) {
        case kUnit_Points:
            g.step = inZoom == 0.5 ? 20 : 10;
            g.labelEvery = 5;
            g.points = true;
            break;
        case kUnit_Centimeters: {
            // Whole-number arithmetic: a resolution of 72 gives 7200 / 254 = 28.
            const int p = (inResolution * 100) / 254;
            const int m = inZoom < 1 ? 2 : 1;
            // Below zoom 1 four ticks span two centimetres, so the step is 2 * 28 / 4 = 14. At
            // zoom 1 it is 28 / 5 = 5.6, and above 2 ten ticks share one centimetre.
            const int d = inZoom < 1 ? 4 : inZoom <= 2 ? 5 : 10;
            g.step = double(m * p) / d;
            g.labelEvery = d;
            g.multiplier = m;
            g.divisor = d;
            break;
        }
        case kUnit_Inches: {
            // Only the exact zooms 0.5 and 1 get the coarser divisions; others get eight. At 72
            // and zoom 1 the step is 72 / 4 = 18.
            const int d = inZoom == 0.5 ? 2 : inZoom == 1 ? 4 : 8;
            g.step = double(inResolution / d);
            g.labelEvery = d;
            g.divisor = d;
            break;
        }
        default:
            // An unknown unit keeps the defaults of Graduation. The drawing loops run only if
            // labelEvery and the spacing are above zero.
            break;
    }
    return g;
}

void DrawBevel(VGraphicContext& ioContext, const VRect& inRect)
{
    ioContext.SetFillColor(kRulerFace);
    ioContext.FillRect(inRect);
    // The bevel sits one pixel inside the rectangle, leaving the outer ring for the black frame.
    // The added 0.5 centres a line of width 1 on its pixels.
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

void DrawHorizontal(VGraphicContext& ioContext, const VRect& inRuler, double inOrigin, const Graduation& inGraduation,
                    double inZoom)
{
    DrawBevel(ioContext, inRuler);
    ioContext.SetLineColor(VColor(0, 0, 0));
    ioContext.FrameRect(VRect{inRuler.x + 0.5, inRuler.y + 0.5, inRuler.width - 1, inRuler.height - 1});
    // The tick spacing on the screen, in single precision.
    const float spacing = float(inZoom * inGraduation.step);
    // In points, ticks start 20 before the edge, so the visible part of a label centred just
    // outside is still drawn.
    const double first = inGraduation.points ? inRuler.x - 20 : inRuler.x;
    for (int i = 0; inGraduation.labelEvery > 0 && spacing > 0; ++i) {
        // Each position is computed from the index, so rounding does not add up: origin 30 and
        // spacing 10 put tick 5 at 80.
        const double x = inOrigin + double(float(i) * spacing);
        if (x > inRuler.GetRight() + 50)
            break;
        // Ticks ahead of the ruler are skipped but still counted, because the index also
        // determines the label.
        if (x < first)
            continue;
        ioContext.SetLineColor(kRulerDark);
        ioContext.DrawLine(VPoint{x + 0.5, inRuler.y + 2}, VPoint{x + 0.5, inRuler.y + 4});
        ioContext.SetLineColor(kRulerLight);
        ioContext.DrawLine(VPoint{x + 1.5, inRuler.y + 2}, VPoint{x + 1.5, inRuler.y + 4});
        if (i % inGraduation.labelEvery == 0) {
            const VString label = Label(inGraduation, i);
            const double width = ioContext.GetTextWidth(label);
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.SetTextColor(VColor(0, 0, 0));
            // Smoothing is on for the text only and must go off again before the next tick lines.
            ioContext.EnableAntialiasing();
            ioContext.DrawTextBox(label, VRect{x - width / 2, inRuler.y + 3, width + 1, inRuler.height - 3}, AL_CENTER,
                                  false);
            ioContext.DisableAntialiasing();
        }
    }
}

void DrawVertical(VGraphicContext& ioContext, const VRect& inRuler, double inOrigin, const Graduation& inGraduation,
                  double inZoom)
{
    DrawBevel(ioContext, inRuler);
    ioContext.SetLineColor(VColor(0, 0, 0));
    ioContext.FrameRect(VRect{inRuler.x + 0.5, inRuler.y + 0.5, inRuler.width - 1, inRuler.height - 1});
    const float spacing = float(inZoom * inGraduation.step);
    // The margins differ from the horizontal ruler: 50 before the edge in points, and 20 past the
    // end.
    const double first = inGraduation.points ? inRuler.y - 50 : inRuler.y;
    for (int i = 0; inGraduation.labelEvery > 0 && spacing > 0; ++i) {
        const double y = inOrigin + double(float(i) * spacing);
        if (y > inRuler.GetBottom() + 20)
            break;
        if (y < first)
            continue;
        ioContext.SetLineColor(kRulerDark);
        ioContext.DrawLine(VPoint{inRuler.x + 2, y + 0.5}, VPoint{inRuler.x + 4, y + 0.5});
        ioContext.SetLineColor(kRulerLight);
        ioContext.DrawLine(VPoint{inRuler.x + 2, y + 1.5}, VPoint{inRuler.x + 4, y + 1.5});
        if (i % inGraduation.labelEvery == 0) {
            ioContext.SetTextColor(VColor(0, 0, 0));
            ioContext.EnableAntialiasing();
            // The box is 12 high and starts 6 above the tick, which centres the label on it
            // without measuring the text.
            ioContext.DrawTextBox(Label(inGraduation, i), VRect{inRuler.x + 5, y - 6, inRuler.width - 6, 12}, AL_LEFT,
                                  false);
            ioContext.DisableAntialiasing();
        }
    }
}

// The given point is the top left corner of the shape's bounds. Pointing down it is 10 wide and 5
// high with its tip at (x + 5, y + 5); otherwise it is 5 wide and 10 high and points left, with
// its tip at (x, y + 5).
VGraphicPath Triangle(double inX, double inY, bool inPointingDown)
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

}   // namespace ovak::rulers
