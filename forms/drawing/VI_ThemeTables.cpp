// The theme tables of the portable screen handler: one row per number, read
// by the handler's set-up, its geometry and its colours.
#include "forms/drawing/VI_ThemeTables.h"

#include <array>
#include <utility>

using ovak::VColor;

namespace vitheme {

namespace {

struct Metric {
    int number;
    int32_t value;
};

// Theme metrics by number.
constexpr Metric kMetrics[] = {
    {0, 16},    // scroll bar width
    {2, 18},    // check box height
    {3, 18},    // radio button height
    {5, 1},     // edit text frame outset
    {6, 1},     // list box frame outset
    {7, 4},     // focus ring outset
    {8, 4},     // image well thickness
    {10, 22},   // large tab height
    {11, 8},    // large tab end cap width
    {12, 2},    // large tab frame overlap
    {15, 19},   // small tab height
    {16, 6},    // small tab end cap width
    {19, 20},   // push button height
    {21, 16},   // small check box height
    {25, 13},   // disclosure button height
    {26, 13},   // disclosure button width
    {30, 16},   // arrow button height
    {32, 16},   // large progress bar thickness
    {35, 17},   // small push button height
    {36, 15},   // small radio button height
    {40, 20},   // round button size
    {41, 22},   // horizontal slider height
    {43, 18},   // small horizontal slider height
    {45, 22},   // vertical slider width
    {47, 18},   // small vertical slider width
    {58, 14},   // normal progress bar thickness
    {70, 3},    // combo box bottom inset
    {74, 20},   // pop-up arrow width, regular
    {75, 17},   // pop-up arrow width, small
    {82, 14},   // pop-up arrow width, mini
    {88, 15},   // mini check box height
    {92, 15},   // mini horizontal slider height
    {98, 14},   // mini push button height
    {99, 11},   // mini radio button height
    {101, 5},   // mini tab end cap width
    {102, 2},   // mini tab frame overlap
    {108, 15},  // mini vertical slider width
    {125, 2},   // small tab frame overlap
};

// Natural sizes of the 23 button variants (width, height); 0 keeps the
// description's own measure.
constexpr std::pair<double, double> kNaturalSizes[kNaturalSizeRows] = {
    {0, 20},   // 0 pop-up, regular
    {0, 17},   // 1 pop-up, small
    {0, 14},   // 2 pop-up, mini
    {0, 15},   // 3 combo box, mini
    {0, 18},   // 4 combo box, small
    {0, 20},   // 5 combo box, regular
    {0, 0},    // 6 large bevel push button: any size
    {0, 15},   // 7 push button, mini
    {0, 18},   // 8 push button, small
    {0, 21},   // 9 push button, regular
    {0, 20},   // 10 pop-up, regular
    {17, 18},  // 11 arrow button, small
    {14, 15},  // 12 arrow button, mini
    {0, 18},   // 13 radio button, regular
    {0, 15},   // 14 radio button, small
    {0, 11},   // 15 radio button, mini
    {15, 22},  // 16 stepper, regular
    {13, 19},  // 17 stepper, small
    {11, 15},  // 18 stepper, mini
    {0, 18},   // 19 check box, regular
    {0, 16},   // 20 check box, small
    {0, 15},   // 21 check box, mini
    {20, 21},  // 22 arrow button, regular
};

VColor Grey(uint8_t inLevel, uint8_t inAlpha = 255) { return VColor(inLevel, inLevel, inLevel, inAlpha); }

struct SystemColors {
    VColor light, dark;
};

// Indexed by ESystemColor.
const std::array<SystemColors, size_t(ESystemColor::kCount)> kSystemColors = {{
    {Grey(0), Grey(255, 216)},                      // text
    {Grey(255), Grey(30)},                          // text background
    {Grey(0, 216), Grey(255, 216)},                 // label
    {Grey(0, 128), Grey(255, 140)},                 // secondary label
    {Grey(0, 66), Grey(255, 63)},                   // tertiary label
    {Grey(0, 25), Grey(255, 25)},                   // quaternary label
    {Grey(255), Grey(255, 63)},                     // control
    {Grey(0, 216), Grey(255, 216)},                 // control text
    {Grey(255), Grey(30)},                          // control background
    {Grey(0, 63), Grey(255, 120)},                  // disabled control text (apart from dark faces)
    {Grey(255), Grey(255)},                         // alternate selected control text
    {VColor(179, 215, 255), VColor(63, 99, 139)},   // selected text background
    {Grey(0), Grey(255)},                           // selected text
    {VColor(179, 215, 255), VColor(63, 99, 139)},   // selected control
    {Grey(255), Grey(255)},                         // selected menu item text
    {VColor(0, 99, 225), VColor(0, 88, 208)},       // selected content background
    {Grey(236), Grey(50)},                          // window background
    {Grey(170), Grey(170)},                         // window frame
    {VColor(0, 103, 244), VColor(26, 169, 255)},    // keyboard focus indicator
    {VColor(0, 122, 255), VColor(10, 132, 255)},    // accent
}};

struct Brush {
    int number;
    VColor light, dark;
};

// Theme brushes by number.
const Brush kBrushes[] = {
    {-5, VColor(0, 99, 225), VColor(0, 88, 208)},       // selected content
    {-4, Grey(212), Grey(70)},                          // secondary highlight
    {-3, VColor(179, 215, 255), VColor(63, 99, 139)},   // primary highlight
    {-2, Grey(255), Grey(30)},                          // white
    {1, Grey(236), Grey(50)},                           // dialog background, active
    {2, Grey(246), Grey(45)},                           // dialog background, inactive
    {3, Grey(236), Grey(50)},                           // alert background, active
    {4, Grey(246), Grey(45)},                           // alert background, inactive
    {7, Grey(232), Grey(44)},                           // utility window, active
    {8, Grey(244), Grey(40)},                           // utility window, inactive
    {10, Grey(255), Grey(30)},                          // list view background
    {13, Grey(191), Grey(90)},                          // disabled selection
    {26, Grey(255), Grey(30)},                          // document background
    {34, Grey(220), Grey(80)},                          // pressed bevel face
    {42, Grey(160), Grey(110)},                         // disabled text
    {45, Grey(128), Grey(150)},                         // bevel frame
    {48, Grey(240), Grey(40)},                          // sheet background
    {53, Grey(228), Grey(36)},                          // drawer background
};

struct TextColor {
    int number;
    VColor light, dark;
};

const TextColor kTextColors[] = {
    {-2, Grey(0), Grey(255)},             // black (white on dark)
    {1, Grey(0), Grey(255, 216)},         // dialog text, active
    {2, Grey(128), Grey(255, 90)},        // dialog text, inactive
    {12, Grey(0, 216), Grey(255, 216)},   // push button text, active
    // Greyed texts in dark stay apart from every dark face (inactive 80).
    {13, Grey(0, 63), Grey(255, 120)},    // push button text, greyed
    {18, Grey(0, 216), Grey(255, 216)},   // pop-up text, active
    {19, Grey(0, 63), Grey(255, 120)},    // pop-up text, greyed
};

const std::pair<int, VColor> kLookColors[] = {
    {24, Grey(136)}, {34, Grey(221)}, {35, Grey(238)}, {37, Grey(163)},
    {38, Grey(191)}, {44, Grey(119)}, {61, Grey(204)},
};

const FlatPalette kLightPalette = {
    Grey(252),              // face
    Grey(214),              // face pressed
    Grey(246),              // face in an inactive window
    Grey(244),              // face disabled
    Grey(150),              // border
    Grey(185),              // border inactive
    Grey(205),              // border disabled
    VColor(0, 122, 255),    // accent
    VColor(0, 90, 200),     // accent pressed
    Grey(255),              // mark on the accent
    Grey(160),              // mark disabled
    Grey(255),              // field
    Grey(246),              // field disabled
};

const FlatPalette kDarkPalette = {
    Grey(101),             // face
    Grey(130),             // face pressed
    Grey(80),              // face in an inactive window
    Grey(62),              // face disabled
    Grey(120),             // border
    Grey(92),              // border inactive
    Grey(75),              // border disabled
    VColor(10, 132, 255),  // accent
    VColor(60, 160, 255),  // accent pressed
    Grey(255),             // mark on the accent
    Grey(120),             // mark disabled
    Grey(30),              // field
    Grey(40),              // field disabled
};

}  // namespace

bool GetThemeMetric(int inNumber, int32_t& outValue)
{
    for (const Metric& m : kMetrics) {
        if (m.number == inNumber) {
            outValue = m.value;
            return true;
        }
    }
    return false;
}

int32_t GetScrollBarSize()
{
    int32_t value = 16;
    (void)GetThemeMetric(0, value);   // the table holds metric 0
    return value;
}

bool GetNaturalCellSize(int inRow, double& outWidth, double& outHeight)
{
    if (inRow < 0 || inRow >= kNaturalSizeRows)
        return false;
    outWidth = kNaturalSizes[inRow].first;
    outHeight = kNaturalSizes[inRow].second;
    return true;
}

Insets GetPushButtonContentInsets() { return Insets{4, 2, 4, 2}; }

double GetButtonBackgroundOutset(bool inFocused) { return inFocused ? 2 : 0; }

VColor GetSystemColor(ESystemColor inColor, bool inDark)
{
    const size_t index = size_t(inColor);
    if (index >= kSystemColors.size())
        return VColor();
    return inDark ? kSystemColors[index].dark : kSystemColors[index].light;
}

bool GetThemeBrush(int inBrush, bool inDark, VColor& outColor)
{
    for (const Brush& b : kBrushes) {
        if (b.number == inBrush) {
            outColor = inDark ? b.dark : b.light;
            return true;
        }
    }
    return false;
}

bool GetThemeTextColor(int inNumber, bool inDark, VColor& outColor)
{
    for (const TextColor& t : kTextColors) {
        if (t.number == inNumber) {
            outColor = inDark ? t.dark : t.light;
            return true;
        }
    }
    return false;
}

bool GetLookColor(int inNumber, VColor& outColor)
{
    for (const auto& [number, color] : kLookColors) {
        if (number == inNumber) {
            outColor = color;
            return true;
        }
    }
    return false;
}

VColor GetStandardColor(int inNumber)
{
    switch (inNumber) {
        case 5:
            return Grey(224);
        case 8:
            return Grey(160);
        case 11:
            return Grey(128);
        case 12:
            return VColor(255, 0, 255);
        default:
            return Grey(0);
    }
}

const FlatPalette& GetFlatPalette(bool inDark) { return inDark ? kDarkPalette : kLightPalette; }

}  // namespace vitheme
