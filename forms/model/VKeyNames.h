// Small helpers shared by the form runtime, the form model and the
// language: the bracketed names of special keys in shortcut definitions
// ("[F1]", "[Tab]", ...) and their key codes, the display name of a
// shortcut key, rounding of reals to integers, rectangle normalisation, the
// default event flags of binary-form objects and forms, the scroll bar
// width and the trailing number of a Pascal string.
// Thread rule: stateless functions; the key table is constant.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

// The name of a special key; for a code without a name the string is left
// as it was.
void KeyCodeToVString(const uint32_t& inCode, ovak::VString& ioName);
// The code of one of the 29 names (compared without diacritics), else 0.
uint32_t VStringToKeyCode(const ovak::VString& inName);
bool IsNavigationKey(const ovak::VString& inName);
bool IsNavigationKeyCode(uint32_t inCode);
// The legacy platform key code (one byte) of a named key and back: 0 for
// a key without one (a character key, F13 to F15, Help).
uint32_t MacKeyCodeToKeyCode(uint8_t inMacCode);
uint8_t KeyCodeToMacKeyCode(uint32_t inCode);
// The key events of the toolbox carry one numbering, the display's key
// codes (the display backend gives them); the language's codes of the
// named keys (shortcuts, posted keys) are converted to and from it here,
// every named key having one: 0 for any other code.
uint16_t KeyCodeToEventKeyCode(uint32_t inCode);
uint32_t EventKeyCodeToKeyCode(uint16_t inEventCode);
// The display name of a shortcut key (localized names of list 9000 for
// the special keys and control characters); the last argument is unused.
void KeyString(ovak::VString& outText, const ovak::VString& inChars, const uint32_t& inCode, uint8_t inUnused);

// Rounded to the nearest integer, halves to even; Num2Integer keeps the
// low 16 bits (sign-extended), Num2Longint saturates at the 32-bit range.
int16_t Num2Integer(const double* inValue);
int32_t Num2Longint(const double* inValue);
double XpwrY(double* inX, double* inY);

// Swaps the edges so that right >= left and bottom >= top.
void MakePositiveRect(Rect& ioRect);

// The default event flags of a binary form, and of a binary-form object
// (variant 0, or any other variant); the first argument is unused.
uint64_t DfltLayoutScriptFlags();
uint32_t DfltScriptFlags(uint8_t inUnused, uint8_t inVariant);

// The width of a scroll bar in the flat look.
int32_t GetScrollBarSize();
// The value of the decimal digits that end a Pascal string (16-bit), 0 when
// it does not end in a digit.
int16_t GetItemNum(const void* inPascalString);
