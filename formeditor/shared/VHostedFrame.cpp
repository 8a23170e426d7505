// The live view of an object: bounds, attachment by page and changes.
#include "formeditor/shared/detail/VHostedFrame.h"

#include "platform/gui/VFrame.h"

namespace ovak {

VHostedFrame::VHostedFrame() = default;

VHostedFrame::~VHostedFrame() = default;

// Takes ownership of the new frame and starts afresh: detached, never shown, no changes counted.
// Placing it uses FollowBounds, which does not mark it dirty as BoundsChanged does.
void VHostedFrame::Set(std::unique_ptr<VFrame> inFrame, const Rect& inBounds)
{
    fFrame = std::move(inFrame);
    fHost = nullptr;
    fAttached = fShown = false;
    fChangeCount = 0;
    FollowBounds(inBounds);
}

void VHostedFrame::FollowBounds(const Rect& inBounds)
{
    if (!fFrame)
        return;
    // The edges become origin and size: left 20, top 10, right 120, bottom 40 gives 20, 10, 100,
    // 30.
    fFrame->SetBounds(VRect{double(inBounds.left), double(inBounds.top), double(inBounds.right - inBounds.left),
                            double(inBounds.bottom - inBounds.top)},
                      false);
}

void VHostedFrame::BoundsChanged(const Rect& inBounds)
{
    if (!fFrame)
        return;
    FollowBounds(inBounds);
    SetDirty();
}

void VHostedFrame::PageOpened(VView* inHost, const Rect& inBounds)
{
    if (!fFrame)
        return;
    fHost = inHost;
    fAttached = true;
    FollowBounds(inBounds);
    if (fShown)
        return;   // shown before: only attached again
    fShown = true;
    fFrame->SetVisible(true);
}

// fShown stays set, so reopening the page attaches the frame without showing it a second time.
void VHostedFrame::PageClosed()
{
    fHost = nullptr;
    fAttached = false;
}

}   // namespace ovak
