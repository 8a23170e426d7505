// VPictureData_Animator: an animation kept as one picture whose frames
// stand side by side, each as wide as the picture is high (the chasing
// arrows of indeterminate progress indicators). It draws one frame,
// counted round the frames, scaled into a rectangle.
// Thread rule: built on one task, then only read; draws on the caller's
// context.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/graphics/VGeometry.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VGraphicContext;
class VPictureData;

class VPictureData_Animator : public VObject {
public:
    // Holds the picture (null: an animation without frames).
    explicit VPictureData_Animator(const VPictureData* inFrames);
    ~VPictureData_Animator() override;

    // The number of whole frames (0 for an empty or too narrow picture).
    int32_t GetFrameCount() const;
    // Frame inFrame modulo the count (negative numbers count back from
    // the end) into inDest; nothing without frames.
    void Draw(VGraphicContext& ioContext, const VRect& inDest, int64_t inFrame) const;

private:
    VRefPtr<const VPictureData> fFrames;
};

}   // namespace ovak
