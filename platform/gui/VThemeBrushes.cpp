// The flat look's theme brushes.
#include "platform/gui/VThemeBrushes.h"

namespace ovak {

namespace {

struct Brush {
    int number;
    VColor color;
};

const Brush kBrushes[] = {
    {-3, VColor(0x35, 0x84, 0xE4, 0xFF)},   // primary highlight
    {1, VColor(0xEC, 0xEC, 0xEC, 0xFF)},    // active dialog background
    {2, VColor(0xF6, 0xF6, 0xF6, 0xFF)},    // inactive dialog background
};

}  // namespace

bool GetThemeBrushColor(int inBrush, VColor& outColor)
{
    for (const Brush& brush : kBrushes) {
        if (brush.number == inBrush) {
            outColor = brush.color;
            return true;
        }
    }
    return false;
}

}  // namespace ovak
