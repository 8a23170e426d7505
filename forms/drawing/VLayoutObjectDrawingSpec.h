// VLayoutObjectDrawingSpec: how a form object is drawn, as far as the
// legacy colour codes of older forms set it: its fill colour and its line
// colour. The second form of OldCol2New fills them from a pair of codes.
// Thread rule: a plain value owned by its form object.
#pragma once

#include <cstdint>

#include "forms/drawing/V8ZColor.h"
#include "values/LegacyColors8Z.h"

namespace ovak {

class VLayoutObjectDrawingSpec {
public:
    const V8ZColor& GetFillColor() const { return fFillColor; }
    const V8ZColor& GetLineColor() const { return fLineColor; }
    void SetFillColor(const V8ZColor& inColor) { fFillColor = inColor; }
    void SetLineColor(const V8ZColor& inColor) { fLineColor = inColor; }

private:
    V8ZColor fFillColor;
    V8ZColor fLineColor;
};

}  // namespace ovak

// The colours of a pair of legacy codes as the drawing of a form object
// takes them: the foreground draws the lines, the background fills; the
// automatic codes (1000, 1001) become the automatic line and fill colours.
inline void OldCol2New(int16_t inForeground, int16_t inBackground, ovak::VLayoutObjectDrawingSpec& ioSpec)
{
    int32_t foreground = 0, background = 0;
    OldCol2New(inForeground, inBackground, &foreground, &background);
    ovak::V8ZColor line = ovak::V8ZColor::sAutomaticLineColor, fill = ovak::V8ZColor::sAutomaticFillColor;
    if (foreground != -1)
        line.From8ZLongColor(foreground);
    if (background != -2)
        fill.From8ZLongColor(background);
    ioSpec.SetLineColor(line);
    ioSpec.SetFillColor(fill);
}
