// Test support shared by the form tests that type into windows: the key
// codes of the keys that move between and leave entry areas, and a key
// event as text input produces it.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindow.h"

namespace formstest {

constexpr uint16_t kTab = 48, kReturn = 36, kBackspace = 51, kEscape = 53;

inline ovak::VKeyEvent Key(const char* inText, uint16_t inCode = 0, uint32_t inModifiers = 0)
{
    return ovak::VKeyEvent(ovak::kEventSub_KeyDown, ovak::VWindow(), 0, ovak::VString(inText), inCode,
                           inModifiers | ovak::kModifier_TextInput);
}

}   // namespace formstest
