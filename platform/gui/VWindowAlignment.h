// The alignment styles of window placement: where a window or a dialog
// goes on one axis of the screen (left or top, centred, right or bottom,
// stretched), as the placement records and the legacy types write them.
// Thread rule: plain constants.
#pragma once

#include <cstdint>

namespace ovak {

// Alignment of a window on one axis (placement of windows and dialogs).
using AlignStyle = int32_t;
enum : int32_t {
    AL_LEFT = 0,   // or top
    AL_CENTER = 1,
    AL_RIGHT = 2,   // or bottom
    AL_JUST = 3,    // stretched
    AL_DEFAULT = 7,
    AL_NONE = 8,   // leave as is
};

}  // namespace ovak
