// Animations kept as a strip of square frames (see the header).
#include "platform/graphics/VPictureData_Animator.h"

#include <cairo.h>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"

namespace ovak {

VPictureData_Animator::VPictureData_Animator(const VPictureData* inFrames) : fFrames(inFrames) {}

VPictureData_Animator::~VPictureData_Animator() = default;

int32_t VPictureData_Animator::GetFrameCount() const
{
    if (fFrames.Get() == nullptr || fFrames->GetHeight() < 1)
        return 0;
    return fFrames->GetWidth() / fFrames->GetHeight();
}

void VPictureData_Animator::Draw(VGraphicContext& ioContext, const VRect& inDest, int64_t inFrame) const
{
    const int32_t count = GetFrameCount();
    if (count < 1 || inDest.IsEmpty())
        return;
    cairo_surface_t* surface = fFrames->RetainSurface();
    if (surface == nullptr)
        return;
    const int64_t frame = ((inFrame % count) + count) % count;
    const double size = fFrames->GetHeight();
    ioContext.DrawSurface(surface, VRect{double(frame) * size, 0, size, size}, inDest);
    cairo_surface_destroy(surface);
}

}   // namespace ovak
