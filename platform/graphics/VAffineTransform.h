// The affine transform of the drawing layer: a 2 x 3 matrix from the
// coordinates a caller draws in (user space) to those of a surface (device
// space), with translation, scale, rotation, composition and inversion.
// Thread rule: a plain value; any task may use it.
#pragma once

#include "platform/graphics/VGeometry.h"

namespace ovak {

// device.x = x * scaleX + y * shearX + translateX
// device.y = x * shearY + y * scaleY + translateY
// (the field order keeps the scale-and-translate form first).
struct VAffineTransform {
    double scaleX = 1;
    double scaleY = 1;
    double translateX = 0;
    double translateY = 0;
    double shearX = 0;
    double shearY = 0;

    // Which transform acts first when two are multiplied: kPrepend puts the
    // other one before this one (it acts on user coordinates, as the
    // context's Translate, Scale and Rotate do); kAppend after it.
    enum class EOrder { kPrepend = 0, kAppend = 1 };

    static VAffineTransform MakeTranslation(double inDx, double inDy) { return {1, 1, inDx, inDy, 0, 0}; }
    static VAffineTransform MakeScale(double inSx, double inSy) { return {inSx, inSy, 0, 0, 0, 0}; }
    // Angles are in degrees, clockwise on the page (y grows downwards).
    static VAffineTransform MakeRotation(double inDegrees);

    VPoint Apply(const VPoint& inPoint) const
    {
        return {inPoint.x * scaleX + inPoint.y * shearX + translateX,
                inPoint.x * shearY + inPoint.y * scaleY + translateY};
    }
    // A distance or direction: the matrix without its translation.
    VPoint ApplyToVector(const VPoint& inVector) const
    {
        return {inVector.x * scaleX + inVector.y * shearX, inVector.x * shearY + inVector.y * scaleY};
    }
    // The bounding rectangle of the transformed rectangle, with a positive
    // width and height (under a mirror, a rotation too).
    VRect Apply(const VRect& inRect) const;

    bool IsIdentity() const { return *this == VAffineTransform{}; }
    // No shear or rotation: rectangles stay rectangles along the axes.
    bool IsAxisAligned() const { return shearX == 0 && shearY == 0; }
    // Rectangles stay rectangles along the axes: axis-aligned, or turned by
    // a quarter turn.
    bool KeepsRectangles() const { return IsAxisAligned() || (scaleX == 0 && scaleY == 0); }
    double GetDeterminant() const { return scaleX * scaleY - shearX * shearY; }

    // False (the transform unchanged) when the matrix cannot be inverted.
    [[nodiscard]] bool Invert();
    void Multiply(const VAffineTransform& inOther, EOrder inOrder = EOrder::kPrepend);
    void Translate(double inDx, double inDy, EOrder inOrder = EOrder::kPrepend)
    {
        Multiply(MakeTranslation(inDx, inDy), inOrder);
    }
    void Scale(double inSx, double inSy, EOrder inOrder = EOrder::kPrepend) { Multiply(MakeScale(inSx, inSy), inOrder); }
    void Rotate(double inDegrees, EOrder inOrder = EOrder::kPrepend) { Multiply(MakeRotation(inDegrees), inOrder); }
    // A rotation about a centre given in the coordinates the rotation acts on.
    void RotateAt(double inDegrees, const VPoint& inCenter, EOrder inOrder = EOrder::kPrepend);

    bool operator==(const VAffineTransform&) const = default;
};

}  // namespace ovak
