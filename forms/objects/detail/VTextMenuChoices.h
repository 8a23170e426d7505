// The choices the contextual menus of styled text offer: the text and
// background colours (0xRRGGBB; the first is the default colour, the last,
// 1, opens the colour panel) and the font sizes, in menu order.
#pragma once

#include <cstdint>

namespace text_menu_choices {

constexpr int32_t kColorCount = 18;
constexpr uint32_t kOtherColor = 1;
constexpr uint32_t kFontColors[kColorCount] = {0x000000, 0xAA753F, 0xCC7A02, 0xEF6B00, 0xD81E05, 0xBF30B5,
                                               0x6607A5, 0x0051BA, 0x0099B5, 0x009E60, 0x4BB51E, 0xBAD80A,
                                               0x877530, 0x66594C, 0x777772, 0x3F6075, 0x66746B, kOtherColor};
constexpr uint32_t kBackColors[kColorCount] = {0xFFFFFF, 0xEDD3B5, 0xFCBF49, 0xFF993F, 0xF9827F, 0xE29ED6,
                                               0xB591D1, 0xA8CEE2, 0x72D1DD, 0x96D8AF, 0xB5DF95, 0xE0EA68,
                                               0xCFD1A5, 0xBAAA9E, 0xC4C1BA, 0xAFBCBF, 0xA0AE9E, kOtherColor};
constexpr int32_t kSizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72};

}   // namespace text_menu_choices
