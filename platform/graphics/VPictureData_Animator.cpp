// Animations kept as a strip of square frames (see the header).
#include "platform/graphics/VPictureData_Animator.h"

#include <cairo.h>

#include <algorithm>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"

namespace ovak {

VPictureData_Animator::VPictureData_Animator(const VPictureData* inFrames) : fFrames(inFrames) {}

VPictureData_Animator::VPictureData_Animator(const VPictureData_Animator& inOther)
    : VObject(inOther), fFrames(inOther.fFrames), fCurrent(inOther.fCurrent), fFrameStart(inOther.fFrameStart),
      fPlaying(inOther.fPlaying)
{
    for (const VPictureFrame& frame : inOther.fPictureFrames)
        fPictureFrames.push_back({cairo_surface_reference(frame.fSurface), frame.fDelay});
}

VPictureData_Animator::~VPictureData_Animator() { ClearFrames(); }

void VPictureData_Animator::ClearFrames()
{
    for (VPictureFrame& frame : fPictureFrames)
        cairo_surface_destroy(frame.fSurface);
    fPictureFrames.clear();
}

void VPictureData_Animator::AttachPicture(const VPictureData* inPicture)
{
    ClearFrames();
    fFrames = inPicture;
    fCurrent = 0;
    fPlaying = false;
    // A picture whose frames do not decode plays as the still picture.
    if (inPicture != nullptr && inPicture->DecodeFrames(fPictureFrames) != VE_OK)
        ClearFrames();
}

int32_t VPictureData_Animator::GetPictureFrameCount() const
{
    if (fFrames.Get() == nullptr)
        return 0;
    return std::max<int32_t>(1, int32_t(fPictureFrames.size()));
}

namespace {

// How long a frame shows, in ticks: pictures that ask for almost no time
// get a tenth of a second, as browsers give them.
uint32_t FrameTicks(int32_t inDelay)
{
    const int32_t delay = inDelay <= 10 ? 100 : inDelay;
    return std::max<uint32_t>(1, uint32_t((int64_t(delay) * 60 + 999) / 1000));
}

}   // namespace

bool VPictureData_Animator::Start(uint32_t inNowTicks)
{
    fPlaying = fPictureFrames.size() > 1;
    fFrameStart = inNowTicks;
    return fPlaying;
}

bool VPictureData_Animator::Idle(uint32_t inNowTicks)
{
    if (!fPlaying || fPictureFrames.size() < 2)
        return false;
    const int32_t before = fCurrent;
    // Several frames may have gone by since the last turn; a bounded walk.
    for (size_t steps = 0; steps < fPictureFrames.size(); ++steps) {
        const uint32_t ticks = FrameTicks(fPictureFrames[size_t(fCurrent)].fDelay);
        if (inNowTicks - fFrameStart < ticks)
            break;
        fFrameStart += ticks;
        fCurrent = int32_t((size_t(fCurrent) + 1) % fPictureFrames.size());
    }
    if (inNowTicks - fFrameStart > 10 * 60)
        fFrameStart = inNowTicks;   // a long pause does not make it race
    return fCurrent != before;
}

void VPictureData_Animator::DrawCurrentFrame(VGraphicContext& ioContext, const VRect& inDest,
                                             const VPictureDrawSettings_Base* inSettings) const
{
    if (fFrames.Get() == nullptr)
        return;
    if (fPictureFrames.empty()) {
        fFrames->Draw(ioContext, inDest, inSettings);
        return;
    }
    fFrames->DrawSurface(ioContext, fPictureFrames[size_t(fCurrent)].fSurface, inDest, inSettings);
}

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
