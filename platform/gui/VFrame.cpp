// Frames: bounds set by differences, frame messages, and the virtual
// position of user frames.
#include "platform/gui/VFrame.h"

namespace ovak {

void VFrame::SetBounds(const VRect& inBounds, bool inInvalidate)
{
    const VRect& old = GetBounds();
    double dx = inBounds.x - old.x;
    double dy = inBounds.y - old.y;
    double dw = inBounds.width - old.width;
    double dh = inBounds.height - old.height;
    MoveBy(dx, dy, inInvalidate);
    ResizeBy(dw, dh, inInvalidate);
}

void VFrame::SendFrameMessage(VFrameMessage inMessage)
{
    if (!IsFrameMessagingEnabled())
        return;
    if (IFrameListener* listener = DoGetParentListener())
        listener->ListenToFrameMessage(this, inMessage);
}

void VUserFrame::SetVirtualPos(const VPoint& inPos)
{
    if (inPos == fVirtualPos)
        return;
    fVirtualPos = inPos;
    DoVirtualPosChanged();
}

}  // namespace ovak
