// The alignment styles: where a window or a dialog goes on one axis of the
// screen, or a text in its box (left or top, centred, right or bottom,
// stretched or justified), as the placement records, the legacy types and
// the text layouts write them.
// Thread rule: plain constants.
#pragma once

#include <cstdint>

namespace ovak {

// Alignment on one axis (placement of windows and dialogs, text in a box).
using AlignStyle = int32_t;
enum : int32_t {
    AL_LEFT = 0,   // or top
    AL_CENTER = 1,
    AL_RIGHT = 2,   // or bottom
    AL_JUST = 3,    // stretched (justified text)
    AL_DEFAULT = 7,
    AL_NONE = 8,   // leave as is
};

}  // namespace ovak
