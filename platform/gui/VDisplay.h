// Displays: the screens of the window server seen one at a time (frame,
// the visible frame that windows may use, the scale factor, always 1 in
// this layer), the visible frame of all screens together, the screen a
// rectangle mostly lies on, and the size of the main screen (settable).
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"

namespace ovak {

class VDisplay {
public:
    static constexpr double kMenuBarHeight = 22;

    static int32_t GetCount();
    static VDisplay GetMain() { return VDisplay(0); }
    // The screen at the index; an invalid display beyond the screens.
    static VDisplay Get(int32_t inIndex) { return VDisplay(inIndex); }
    // The main screen becomes width × height at the origin, its visible
    // frame below the menu bar; sizes below 1 are refused (false).
    [[nodiscard]] static bool SetMainSize(double inWidth, double inHeight);
    // The bounds of the visible frames of all screens; empty with none.
    static VRect GetVisibleFrameOfAll();
    // The screen with the largest overlap with the rectangle (the first of
    // equal ones); an invalid display when none overlaps.
    static VDisplay FindForRect(const VRect& inGlobal);

    bool IsValid() const;
    int32_t GetIndex() const { return fIndex; }
    VRect GetScreenRect() const;
    VRect GetVisibleFrame() const;
    // Points to pixels: the main screen's factor (1 unless set: headless
    // runs and tests set it), 1 for every other screen and without one.
    double GetScaleFactor() const;
    // Values below 1 or not finite are refused (false).
    [[nodiscard]] static bool SetMainScaleFactor(double inFactor);

private:
    explicit VDisplay(int32_t inIndex) : fIndex(inIndex) {}
    int32_t fIndex;
};

}  // namespace ovak
