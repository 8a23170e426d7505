// The frame dragger: the frame follows the mouse inside its host.
#include "platform/gui/VDragger.h"

namespace ovak {

// Turns a run of global mouse points into frame moves: Start records the first point, and Track
// applies the difference from the point before it.
bool VFrameDragger::Start(const VPoint& inGlobal)
{
    if (fFrame == nullptr || fFrame->IsDragLocked() || (fHost != nullptr && !fHost->IsAncestorOf(fFrame)))
        return false;
    fLast = inGlobal;
    fDragging = true;
    return true;
}

void VFrameDragger::Track(const VPoint& inGlobal)
{
    if (!fDragging || fFrame == nullptr)
        return;
    VPoint delta{inGlobal.x - fLast.x, inGlobal.y - fLast.y};
    // Advances before the hooks run, so movement they refuse is dropped and not made up later.
    fLast = inGlobal;
    _ConstrainDelta(delta);
    const VRect& b = fFrame->GetBounds();
    VPoint pos{b.x + delta.x, b.y + delta.y};
    _ConstrainPos(pos);
    if (pos.x == b.x && pos.y == b.y)
        return;
    fFrame->SetBounds({pos.x, pos.y, b.width, b.height});
    fFrame->SendFrameMessage(kFrameMsg_Moved);
}

}  // namespace ovak
