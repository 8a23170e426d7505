// Drawing of the administration window's graphs: a white plot with a light
// grid, each curve scaled into it by its own time span and limits, and the
// labels with the last values along the top.
#include "forms/objects/framed/detail/VMonitorGraphDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/VColor.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"

using namespace ovak;

namespace {

// The curve colours, in drawing order (then again from the first).
constexpr uint32_t kGraphPalette[] = {0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2, 0x17BECF};
constexpr int kGraphGridLines = 4;
constexpr double kGraphLegendHeight = 14;

VColor GraphColor(size_t inIndex, uint8_t inAlpha = 255)
{
    const uint32_t rgb = kGraphPalette[inIndex % std::size(kGraphPalette)];
    // The byte casts keep the low 8 bits of each shifted value: 0x1F77B4 shifted by 8 is 0x1F77,
    // and the cast leaves 0x77 as green.
    return VColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), inAlpha);
}

// Times are compared by their difference, so that a wrap of the 32-bit
// millisecond count between two points keeps their order.
double GraphAge(uint32_t inNewest, uint32_t inTime) { return double(int32_t(inNewest - inTime)); }

VString GraphValueText(double inValue, const VString& inUnit)
{
    char text[64];
    // A value within 1e-9 of a whole number is written without decimals, so 12 gives "12" and 12.5
    // gives "12.50". From 1e15 on the second form is used, and snprintf cuts a text that does not
    // fit the buffer.
    if (std::fabs(inValue - std::round(inValue)) < 1e-9 && std::fabs(inValue) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", inValue);
    else
        std::snprintf(text, sizeof text, "%.2f", inValue);
    VString result(text);
    if (!inUnit.IsEmpty())
        (result += " ") += inUnit;
    return result;
}

}   // namespace

void VMonitorGraphDocument::SetCurvesToShow(const std::vector<int32_t>& inIDs)
{
    // Once a list was given, it alone decides what is drawn: an empty one shows no curve, which is
    // not the same as no list given.
    fShown = inIDs;
    fShownGiven = true;
}

// The index operator makes the entry when the id is new, so a label may be set before the values
// arrive. Such a curve counts as existing and shows its label alone.
void VMonitorGraphDocument::SetCurveLabel(int32_t inID, const VString& inLabel) { fCurves[inID].fLabel = inLabel; }

// Replaces all values of the curve and keeps its label. Points must come oldest first, since
// _DrawCurve takes the last one as the newest. A duration of zero or less means the whole time
// from first to last point; a maximum below the minimum means no upper limit.
void VMonitorGraphDocument::SetCurveValues(const std::vector<Point>& inPoints, const VString& inUnit,
                                           int32_t inDuration, int32_t inID, double inMinimum, double inMaximum)
{
    Curve& curve = fCurves[inID];
    curve.fPoints = inPoints;
    curve.fUnit = inUnit;
    curve.fDuration = inDuration;
    curve.fMinimum = inMinimum;
    curve.fMaximum = inMaximum;
}

const VMonitorGraphDocument::Curve* VMonitorGraphDocument::GetCurve(int32_t inID) const
{
    auto found = fCurves.find(inID);
    return found != fCurves.end() ? &found->second : nullptr;
}

std::vector<int32_t> VMonitorGraphDocument::GetDrawnCurves() const
{
    std::vector<int32_t> drawn;
    if (fShownGiven) {
        // The caller's order is kept, ids without a curve are skipped and repeats dropped: with
        // curves 1 and 2, the list 2, 5, 2, 1 gives 2, 1.
        for (int32_t id : fShown)
            if (fCurves.count(id) != 0 && std::find(drawn.begin(), drawn.end(), id) == drawn.end())
                drawn.push_back(id);
        return drawn;
    }
    for (const auto& [id, curve] : fCurves)
        drawn.push_back(id);
    return drawn;
}

void VMonitorGraphDocument::Draw(VGraphicContext& ioContext, const VRect& inBounds) const
{
    if (inBounds.IsEmpty())
        return;
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(inBounds);
    const std::vector<int32_t> drawn = GetDrawnCurves();
    // One row per curve, at least one, but no more than half the height: three curves take 42 of a
    // height of 200, and 30 of a height of 60.
    const double legend = std::min(kGraphLegendHeight * double(std::max<size_t>(drawn.size(), 1)), inBounds.height / 2);
    const VRect plot{inBounds.x + 1, inBounds.y + legend, inBounds.width - 2, inBounds.height - legend - 1};
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(224, 224, 224));
    for (int i = 1; i < kGraphGridLines; ++i) {
        // The half point puts a line of width 1 on the middle of a row, so that it does not blur
        // over two. With the plot at 14 and 85 high, the first line is at round(35.25) + 0.5 =
        // 35.5.
        const double y = std::round(plot.y + plot.height * i / kGraphGridLines) + 0.5;
        ioContext.DrawLine(VPoint{plot.x, y}, VPoint{plot.GetRight(), y});
    }
    // The lookup with at() cannot fail, since GetDrawnCurves returns only ids present in the map.
    // Both loops pass the same index for the colour, which ties each label to its line.
    for (size_t i = 0; i < drawn.size(); ++i)
        _DrawCurve(ioContext, plot, fCurves.at(drawn[i]), i);
    // The legend: the label and the last value of each curve, in its colour.
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Curve& curve = fCurves.at(drawn[i]);
        VString text = curve.fLabel;
        if (!curve.fPoints.empty()) {
            if (!text.IsEmpty())
                text += ": ";
            text += GraphValueText(curve.fPoints.back().fValue, curve.fUnit);
        }
        if (text.IsEmpty())
            continue;
        ioContext.SetTextColor(GraphColor(i));
        const VRect line{inBounds.x + 4, inBounds.y + kGraphLegendHeight * double(i), inBounds.width - 8,
                         kGraphLegendHeight};
        ioContext.DrawTextBox(text, line, fStyle == 1 ? AL_RIGHT : AL_LEFT, false);
    }
    ioContext.SetLineColor(VColor(128, 128, 128));
    ioContext.FrameRect(inBounds);
    (void)ioContext.RestoreContext();   // the save above always has its restore
}

void VMonitorGraphDocument::_DrawCurve(VGraphicContext& ioContext, const VRect& inPlot, const Curve& inCurve,
                                       size_t inColorIndex) const
{
    if (inCurve.fPoints.empty() || inPlot.IsEmpty())
        return;
    const uint32_t newest = inCurve.fPoints.back().fTime;
    double span = inCurve.fDuration > 0 ? double(inCurve.fDuration) : GraphAge(newest, inCurve.fPoints.front().fTime);
    // A single point, or points of one time, spans nothing; 1 keeps the division in place() valid.
    if (span <= 0)
        span = 1;
    double low = inCurve.fMinimum, high = inCurve.fMaximum;
    if (high < low) {
        // No upper limit: the highest point sets it.
        high = low;
        // The given minimum still counts, but points below it lower it: minimum 0 with values -3
        // and 20 gives the limits -3 and 20.
        for (const Point& p : inCurve.fPoints)
            high = std::max(high, p.fValue);
        low = std::min(low, high);
        for (const Point& p : inCurve.fPoints)
            low = std::min(low, p.fValue);
    }
    // Equal limits would divide by zero below. A curve of zeros then runs from 0 to 1 and lies on
    // the bottom edge.
    if (high <= low)
        high = low + 1;
    auto place = [&](const Point& inPoint) {
        // The newest point stands at the right edge and older ones go left: with a width of 300
        // and a span of 60000, an age of 15000 is 75 from the right. A value outside the limits is
        // drawn on the nearest edge.
        const double age = std::clamp(GraphAge(newest, inPoint.fTime), 0.0, span);
        const double value = std::clamp(inPoint.fValue, low, high);
        return VPoint{inPlot.GetRight() - inPlot.width * age / span,
                      inPlot.GetBottom() - inPlot.height * (value - low) / (high - low)};
    };
    VGraphicPath line;
    VPoint first{}, last{};
    bool started = false;
    for (const Point& p : inCurve.fPoints) {
        if (GraphAge(newest, p.fTime) > span)
            continue;   // older than the span shown
        last = place(p);
        if (!started) {
            line.MoveTo(last);
            first = last;
            started = true;
        } else {
            line.LineTo(last);
        }
    }
    if (!started)
        return;
    if (fDisplayMode == 3) {
        // The area is the line taken down to the bottom edge and back under its first point. It is
        // filled before the line is framed, so the line stays on top.
        VGraphicPath area(line);
        area.LineTo(VPoint{last.x, inPlot.GetBottom()});
        area.LineTo(VPoint{first.x, inPlot.GetBottom()});
        area.Close();
        ioContext.SetFillColor(GraphColor(inColorIndex, 64));
        ioContext.FillPath(area);
    }
    ioContext.SetLineColor(GraphColor(inColorIndex));
    ioContext.SetLineWidth(fStyle == 1 ? 2 : 1);
    ioContext.FramePath(line);
}
