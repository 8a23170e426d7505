// The decorative shapes of a form: rectangles, rounded rectangles, ovals,
// lines and matrices. The static drawing functions take a record's shape part and an
// optional shape object, so that printing and the editors draw shapes the
// same way without one.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/records/VFormRecords.h"

namespace ovak {
class VColor;
}

class VFormObject_Shape : public VFormObject_runtime, public IPaintedFormObject {
public:
    using VFormObject_runtime::VFormObject_runtime;

    // 31 rectangle, 32 line, 33 rounded rectangle, 34 oval, 0 otherwise.
    int32_t GetUserType() const override;
    // Appearances 0 to 6 set the line settings they imply: 3 to 5 a plain
    // black line of width 1, 2 the dash pattern 7, 0 no line, 1 and 6 a
    // plain line. Others (and the current one) are ignored.
    void SetAppearance(int32_t inAppearance) override;
    // No fill.
    bool IsTransparent() const;
    // The view rectangle, thin lines made as thick as their line width,
    // grown by the appearance (or by 2 points on a high-resolution window).
    ovak::VRect GetInvalRect() const override;
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    // The record's drawing (null for a record that is not a shape).
    ovak::VLayoutObjectDrawingSpec* _GetDrawSpec() const;
    // The line and fill colours, automatic ones resolved.
    void GetColors(ovak::VColor& outLine, ovak::VColor& outFill, bool inPrinting) const;
    // Colours from the language: a transparent line removes the frame, a
    // transparent fill the filling; codes "not given" (-10000) change
    // nothing. Asks for a redraw when anything changed.
    void SetColors(const ovak::V8ZColor& inLine, const ovak::V8ZColor& inFill);
    // Rounded rectangles only (0 and no change for the others).
    void SetCornerRadius(int16_t inRadius);
    int16_t GetCornerRadius() const;

    static void DrawRect(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const rectobj& inPart,
                         const VFormObject_Shape* inShape = nullptr);
    static void DrawRoundRect(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const rectobj& inPart,
                              const VFormObject_Shape* inShape = nullptr);
    static void DrawOval(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const rectobj& inPart,
                         const VFormObject_Shape* inShape = nullptr);
    static void DrawLine(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const rectobj& inPart,
                         const VFormObject_Shape* inShape = nullptr);
    // A matrix: the rectangle filled and framed, then divided into its
    // columns and rows by lines (areas of the look handler from appearance
    // 3 on), the remaining width or height shared evenly.
    static void DrawMatrix(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const grillobj& inPart,
                           const VFormObject_Shape* inShape = nullptr);
    // The segment of a line rectangle: bit 0 of the flags goes from
    // bottom-left to top-right, bits 1 and 2 swap the horizontal and
    // vertical ends. A rectangle as thick as the line in one direction
    // and longer in the other gives an exact horizontal or vertical line,
    // drawn without antialiasing.
    static void _DrawLine(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, int16_t inLineWidth,
                          uint8_t inFlags);
    // The radius capped at half the smaller side (fraction dropped), then
    // raised to inMinimum.
    static int16_t AjustCornerRadius(const ovak::VRect& inRect, int32_t inRadius, int32_t inMinimum);

protected:
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    static void _DrawShape(uint8_t inKind, ovak::VGraphicContext& ioContext, const ovak::VRect& inRect,
                           const rectobj& inPart, const VFormObject_Shape* inShape);
};
