// VPictureData_Animator: plays pictures. An animation kept as one picture
// whose frames stand side by side, each as wide as the picture is high
// (the chasing arrows of indeterminate progress indicators), draws one
// frame counted round the frames, scaled into a rectangle. A picture of
// several frames of its own (an animated GIF) is attached, started, moved
// on by the tick clock at each idle turn and drawn at its current frame
// with the picture's draw settings.
// Thread rule: built on one task, then only read; draws on the caller's
// context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VGraphicContext;
class VPictureData;
class VPictureDrawSettings_Base;

class VPictureData_Animator : public VObject {
public:
    // Holds the picture (null: an animation without frames).
    explicit VPictureData_Animator(const VPictureData* inFrames = nullptr);
    VPictureData_Animator(const VPictureData_Animator& inOther);
    VPictureData_Animator& operator=(const VPictureData_Animator&) = delete;
    ~VPictureData_Animator() override;

    // Plays another picture (null: none) from its first frame, stopped.
    void AttachPicture(const VPictureData* inPicture);
    const VPictureData* GetPicture() const { return fFrames.Get(); }
    // The frames of the attached picture (1 for a still picture, 0 without one).
    int32_t GetPictureFrameCount() const;
    // Starts at the tick count when the picture has several frames; false
    // (and stopped) otherwise.
    bool Start(uint32_t inNowTicks);
    void Stop() { fPlaying = false; }
    bool IsPlaying() const { return fPlaying; }
    int32_t GetCurrentFrame() const { return fCurrent; }
    // Moves to the frame the clock reached; true when the frame changed.
    bool Idle(uint32_t inNowTicks);
    // The current frame into the rectangle as the picture draws itself.
    void DrawCurrentFrame(VGraphicContext& ioContext, const VRect& inDest,
                          const VPictureDrawSettings_Base* inSettings) const;

    // The number of whole frames (0 for an empty or too narrow picture).
    int32_t GetFrameCount() const;
    // Frame inFrame modulo the count (negative numbers count back from
    // the end) into inDest; nothing without frames.
    void Draw(VGraphicContext& ioContext, const VRect& inDest, int64_t inFrame) const;

private:
    void ClearFrames();

    VRefPtr<const VPictureData> fFrames;
    std::vector<struct VPictureFrame> fPictureFrames;   // decoded when attached
    int32_t fCurrent = 0;
    uint32_t fFrameStart = 0;   // ticks of the current frame's start
    bool fPlaying = false;
};

}   // namespace ovak
