// The automatic style sheet families a control's font or colour may come
// from (0: none). The drawing handlers pass the type on to the resolution
// of automatic fonts and colours.
#pragma once

#include <cstdint>

enum EAutoStyleSheetType : int32_t {
    eAutoStyleSheet_None = 0,
    eAutoStyleSheet_Plain = 1,
    eAutoStyleSheet_Label = 2,
    eAutoStyleSheet_Field = 3,
};
