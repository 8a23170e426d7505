// VI_FlatPainter: the flat shapes the screen handler draws controls with,
// keyed by the numbers of the button draw information (button kinds, draw
// states, values, adornments) and by frame kinds. The shapes are the
// printed ones (11-pixel check box, 12-pixel radio button, 16-pixel arrow
// box of pop-ups, stepper halves) filled by draw state, with the accent
// colour for on and pressed, and the custom focus ring.
// Thread rule: stateless; draws on the caller's context.
#pragma once

#include <cstdint>

#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"

namespace ovak {
class VGraphicContext;
}

// The button draw information of the screen handler.
struct VI_ButtonDrawInfo {
    uint32_t version = 0;
    int32_t state = 0;        // 0 inactive, 1 active, 2 pressed (upper), 3 pressed down, 7, 8 unavailable
    uint16_t kind = 0xFFFF;   // button kind 1 ... 34
    int32_t value = 0;        // 0 off, 1 on, 2 mixed
    uint32_t adornment = 0;   // 1 default, 4 focus, 16 no frame, 64/128/256/512 arrow right/left/down/up, 1024 no arrow
    double animationStart = 0;
    double animationCurrent = 0;
};

// Draw states.
enum : int32_t {
    kVI_StateInactive = 0,
    kVI_StateActive = 1,
    kVI_StatePressed = 2,
    kVI_StatePressedDown = 3,
    kVI_StateUnavailable = 7,
    kVI_StateUnavailableInactive = 8,
};

// Adornment bits.
enum : uint32_t {
    kVI_AdornmentDefault = 1,
    kVI_AdornmentFocus = 4,
    kVI_AdornmentNoFrame = 16,
    kVI_AdornmentArrowRight = 64,
    kVI_AdornmentArrowLeft = 128,
    kVI_AdornmentArrowDown = 256,
    kVI_AdornmentArrowUp = 512,
    kVI_AdornmentNoArrow = 1024,
};

// Frame kinds of DrawFrame.
enum class EVI_FrameKind : uint8_t { kEditText, kListBox, kWell, kGroupBox };

class VI_FlatPainter {
public:
    // Where the look is drawn: dark or light, and the focus ring colour.
    struct Look {
        bool dark = false;
        ovak::VColor focus;
    };

    // Draws the button; false (nothing drawn) for a kind it does not know
    // or an empty rectangle. outLabel gets the rectangle left for a title.
    static bool DrawButton(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const VI_ButtonDrawInfo& inInfo,
                           const Look& inLook, ovak::VRect* outLabel = nullptr);

    // The rectangle a button of that kind leaves for its title (empty for
    // kinds without a title).
    static ovak::VRect GetContentBounds(const ovak::VRect& inRect, const VI_ButtonDrawInfo& inInfo);

    // The side of the box of a check box or radio button of that kind (0
    // for other kinds).
    static double GetBoxSize(uint16_t inKind);

    // The ring around a focused control: the rectangle grown by 2, corner
    // radius 2, line width 3.
    static void DrawFocusRing(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, const ovak::VColor& inColor);

    // Frames of fields, lists, wells and group boxes; state 1 is active.
    static void DrawFrame(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, EVI_FrameKind inKind,
                          int32_t inState, bool inFocused, const Look& inLook, bool inPrinting);

    // One tab of a tab strip, a segment of a flat bar. Styles: 0 non-front,
    // 1 non-front pressed, 2 non-front inactive, 3 front, 4 front inactive,
    // 5 non-front unavailable, 6 front unavailable. Positions: 0 first, 1
    // middle, 2 last, 3 only; the ends of the bar are rounded. Directions
    // 0 top, 1 bottom (a horizontal bar), 2 right, 3 left (a vertical one).
    // False (nothing drawn) for a style or position outside the tables.
    static bool DrawTab(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, int inStyle, int inPosition,
                        int inDirection, const Look& inLook);

    // A filled triangle in the box: 0 up, 1 down, 2 right, 3 left.
    static void DrawArrow(ovak::VGraphicContext& ioContext, const ovak::VRect& inBox, int inDirection,
                          const ovak::VColor& inColor);
};
