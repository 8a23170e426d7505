// The one-byte action codes of older forms and buttons, 0 (none) to 40, and
// the standard action names they stand for. Form readers and writers map
// stored codes with these; the action manager answers the same.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace actioncodes {

// The action of a code; false for 0 and codes above 40.
bool MapCommandToAction(uint8_t inCode, ovak::VString& outAction);
// The code of an action name (case-insensitive); an empty name is code 0;
// false when no code has that action.
bool MapActionToCommand(const ovak::VString& inAction, uint8_t& outCode);

}   // namespace actioncodes
