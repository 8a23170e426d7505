// What a focusable text element offers besides the view's own focus: the
// input-method side (IIMEManagerDelegate: caret place, text offset of a
// point, wrapping) and IFocusable, which names the view that owns it, so
// that its listener is the owner's parent listener. The focus itself is the
// view tree's (VView::TakeFocus, VContentView::GetFocus).
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"
#include "platform/gui/VView.h"

namespace ovak {

class IIMEManagerDelegate {
public:
    virtual ~IIMEManagerDelegate() = default;
    // The caret of a text position (local): the base gives zeros.
    virtual void IME_GetCaretCoords(int32_t inPosition, double& outX, double& outY, double& outHeight) const
    {
        (void)inPosition;
        outX = 0;
        outY = 0;
        outHeight = 0;
    }
    // The text offset under a local point: the base finds none (-1).
    virtual int32_t IME_GetTextOffsetFromLocalPos(const VPoint& inLocal) const
    {
        (void)inLocal;
        return -1;
    }
    virtual bool IME_IsTextWrappable() const = 0;
};

class IFocusable {
public:
    virtual ~IFocusable() = default;
    // The view that owns this focusable element (null: none).
    virtual VView* GetFocusableOwner() const = 0;
    // Whether key events of an input method are handled here: the base does not.
    virtual bool CanHandleIMEKeyEvent() const { return false; }
    // The owner's parent listener, or null without an owner or listener.
    virtual IFrameListener* DoGetParentListener()
    {
        VView* owner = GetFocusableOwner();
        return owner != nullptr ? owner->GetParentListener() : nullptr;
    }
};

}  // namespace ovak
