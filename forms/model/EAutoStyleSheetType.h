// The automatic style sheets a control's font or colour may come from
// (0: none; 1 normal, 2 main, 3 additional). The drawing handlers pass the
// type on to the resolution of automatic fonts and colours.
#pragma once

#include <cstdint>

enum EAutoStyleSheetType : int32_t {
    kAutoStyleSheet_None = 0,
    kAutoStyleSheet_Normal = 1,
    kAutoStyleSheet_Main = 2,
    kAutoStyleSheet_Additional = 3,
};
