// VLayoutObjectDrawingSpec: how a form object draws its lines and fill:
// line colour, width, hairline flag, line mode and dash index, fill colour
// and mode, corner radius. The second form of OldCol2New fills the colours
// from a pair of legacy colour codes.
// Thread rule: a plain value owned by its form object.
#pragma once

#include <cstdint>

#include "forms/model/V8ZColor.h"
#include "values/LegacyColors8Z.h"

namespace ovak {

class VLayoutObjectDrawingSpec {
public:
    // Line modes.
    static constexpr int16_t kLine_None = 0, kLine_Plain = 1, kLine_Dashed = 3;

    const V8ZColor& GetFillColor() const { return fFillColor; }
    const V8ZColor& GetLineColor() const { return fLineColor; }
    void SetFillColor(const V8ZColor& inColor) { fFillColor = inColor; }
    void SetLineColor(const V8ZColor& inColor) { fLineColor = inColor; }

    int16_t GetLineWidth() const { return fLineWidth; }
    void SetLineWidth(int16_t inWidth) { fLineWidth = inWidth < 1 ? 1 : inWidth; }
    bool IsHairline() const { return fHairline; }
    void SetHairline(bool inHairline) { fHairline = inHairline; }
    int16_t GetDashIndex() const { return fDashIndex; }
    void SetDashIndex(int16_t inIndex) { fDashIndex = inIndex; }
    int16_t GetLineMode() const { return fLineMode; }
    void SetLineMode(int16_t inMode) { fLineMode = inMode; }
    int16_t GetFillMode() const { return fFillMode; }
    void SetFillMode(int16_t inMode) { fFillMode = inMode; }
    int16_t GetCornerRadius() const { return fCornerRadius; }
    void SetCornerRadius(int16_t inRadius) { fCornerRadius = inRadius; }

private:
    V8ZColor fFillColor = V8ZColor::sWhiteColor;
    V8ZColor fLineColor = V8ZColor::sBlackColor;
    int16_t fLineWidth = 1;
    bool fHairline = false;
    int16_t fDashIndex = 1;
    int16_t fLineMode = kLine_Plain;
    int16_t fFillMode = 1;
    int16_t fCornerRadius = 5;
};

}   // namespace ovak

// The colours of a pair of legacy codes as the drawing of a form object
// takes them: the foreground draws the lines, the background fills; the
// automatic codes (1000, 1001) become the automatic line and fill colours.
inline void OldCol2New(int16_t inForeground, int16_t inBackground, ovak::VLayoutObjectDrawingSpec& ioSpec)
{
    int32_t foreground = 0, background = 0;
    OldCol2New(inForeground, inBackground, &foreground, &background);
    // The legacy conversion gives the automatic kinds themselves (-1, -2).
    ovak::V8ZColor line, fill;
    line.From8ZLongColor(foreground);
    fill.From8ZLongColor(background);
    ioSpec.SetLineColor(line);
    ioSpec.SetFillColor(fill);
}
