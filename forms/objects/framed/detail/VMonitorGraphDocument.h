// The graph document of the administration window's graph objects: a few
// curves of (time, value) points, each with a label, a unit, a time span
// and limits, drawn as lines (or filled areas, display mode 3) over a grid
// with the label and the last value of each curve. It stands where a graph
// component would give the area of a "!mogr" plug-in area.
// Thread rule: used on the process that runs the form that owns it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

namespace ovak {
class VGraphicContext;
}   // namespace ovak

class VMonitorGraphDocument {
public:
    struct Point {
        uint32_t fTime = 0;   // milliseconds, modulo 2^32
        double fValue = 0;
    };
    struct Curve {
        ovak::VString fLabel;
        ovak::VString fUnit;
        std::vector<Point> fPoints;
        int32_t fDuration = 0;   // milliseconds shown; 0 or less: all the points
        double fMinimum = 0;
        double fMaximum = -1;   // below the minimum: scaled to the points
    };

    // The curves shown by the graph of several curves (style 2), in order;
    // a graph with no list shows every curve it has values for.
    void SetCurvesToShow(const std::vector<int32_t>& inIDs);
    const std::vector<int32_t>& GetCurvesToShow() const { return fShown; }
    void SetCurveLabel(int32_t inID, const ovak::VString& inLabel);
    void SetCurveValues(const std::vector<Point>& inPoints, const ovak::VString& inUnit, int32_t inDuration,
                        int32_t inID, double inMinimum, double inMaximum);
    // 3 fills the area under each curve; the other modes draw lines.
    void SetDisplayMode(int32_t inMode) { fDisplayMode = inMode; }
    int32_t GetDisplayMode() const { return fDisplayMode; }
    // 1: the main graph (one curve, its label and value in the corner);
    // 2: several curves with a legend; 0: not given.
    void SetStyle(int32_t inStyle) { fStyle = inStyle; }
    int32_t GetStyle() const { return fStyle; }
    const Curve* GetCurve(int32_t inID) const;
    // The IDs drawn, in drawing order.
    std::vector<int32_t> GetDrawnCurves() const;

    // Draws the graph in the rectangle.
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inBounds) const;

private:
    void _DrawCurve(ovak::VGraphicContext& ioContext, const ovak::VRect& inPlot, const Curve& inCurve,
                    size_t inColorIndex) const;

    std::map<int32_t, Curve> fCurves;
    std::vector<int32_t> fShown;
    bool fShownGiven = false;
    int32_t fDisplayMode = 0;
    int32_t fStyle = 0;
};
