// What the SVG commands need of a picture object of a running form: the
// picture it shows, the SVG rendering state it draws with, and redrawing
// or scrolling to a rectangle of the picture. The picture objects of the
// forms implement it; the commands find it on the objects a reference
// designates.
// Thread rule: used on the process that runs the object's form.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"

namespace ovak {
class VPicture;
class VPictureSVGSettings;
}   // namespace ovak

class ISVGPictureObject {
public:
    virtual ~ISVGPictureObject() = default;

    // The picture shown (not retained), null when none.
    virtual const ovak::VPicture* GetSVGObjectPicture() = 0;
    // The object's rendering state, retained for the caller; null when none.
    virtual ovak::VPictureSVGSettings* RetainSVGObjectSettings() const = 0;
    virtual void SetSVGObjectSettings(ovak::VPictureSVGSettings* inSettings) = 0;
    // The object's variable or field changed: whatever shows it is told.
    virtual void TouchSVGObjectSource() = 0;
    // Redraws the part of the object where a rectangle of the picture
    // (its own space) is shown, or the whole object when inImageRect is
    // null or the object has no view area.
    virtual void InvalSVGObjectImageRect(const ovak::VRect* inImageRect) = 0;
    // Scrolls so that the rectangle of the picture, grown by the margin and
    // held within the picture, is in view. False when the object does not
    // scroll over its picture (no view area, or a drawing mode other than
    // truncated from the top left).
    virtual bool EnsureSVGObjectImageRectVisible(const ovak::VRect& inImageRect, int32_t inMargin) = 0;
};
