// Draggers: VDragger holds what every dragger has (the longest wait, in
// ticks, for the mouse before a drag gives up); VFrameDragger moves a frame
// inside its host view by the mouse's movement, through two constraint
// hooks that subclasses redefine (the base constrains nothing). A
// drag-locked frame does not move.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/gui/VFrame.h"

namespace ovak {

class VDragger : public VObject {
public:
    uint32_t GetMaxWaitTime() const { return fMaxWaitTime; }
    void SetMaxWaitTime(uint32_t inTicks) { fMaxWaitTime = inTicks; }
    virtual bool _IsValid() const { return true; }

private:
    uint32_t fMaxWaitTime = 0;
};

class VFrameDragger : public VDragger {
public:
    VFrameDragger() = default;
    VFrameDragger(VFrame* inFrame, VView* inHost) : fFrame(inFrame), fHost(inHost) {}

    VFrame* GetFrame() const { return fFrame; }
    void SetFrame(VFrame* inFrame) { fFrame = inFrame; }
    VView* GetHost() const { return fHost; }
    void SetHost(VView* inHost) { fHost = inHost; }

    // Starts at the global point; false without a frame, when the frame is
    // drag locked, or when the host does not hold the frame.
    [[nodiscard]] bool Start(const VPoint& inGlobal);
    // Moves the frame by the mouse's movement since the last point, as the
    // constraints allow, and sends kFrameMsg_Moved from the frame.
    void Track(const VPoint& inGlobal);
    void Stop() { fDragging = false; }
    bool IsDragging() const { return fDragging; }

protected:
    // The base leaves the movement and the new position as they are.
    virtual void _ConstrainDelta(VPoint&) {}
    virtual void _ConstrainPos(VPoint&) {}

private:
    VFrame* fFrame = nullptr;
    VView* fHost = nullptr;
    VPoint fLast;
    bool fDragging = false;
};

}  // namespace ovak
