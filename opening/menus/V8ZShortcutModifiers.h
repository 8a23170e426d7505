// The forms of a keyboard shortcut's modifiers that menus, form objects and
// their editors pass between them: the shortcut modifier set stored with a
// shortcut (bit 0 command, bits 1-2 a shift field whose value 1 means
// shift, bit 3 option, bit 4 control), the platform's event modifier flags
// (command 0x100, shift 0x200, caps lock 0x400, option 0x800, control
// 0x1000) and the toolbox's key modifiers (VEvent.h); and the text form of
// a shortcut: a name, a key code and modifier flags (1 command, 2 shift,
// 8 option, 16 control) separated by "{{{}}}".
// Thread rule: pure functions; any task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

using ShortCutModifiers = uint8_t;

constexpr ShortCutModifiers kShortCut_Command = 0x01;
constexpr ShortCutModifiers kShortCut_ShiftField = 0x06;   // value 1 (0x02): shift
constexpr ShortCutModifiers kShortCut_Shift = 0x02;
constexpr ShortCutModifiers kShortCut_Option = 0x08;
constexpr ShortCutModifiers kShortCut_Control = 0x10;

constexpr uint16_t kMacModifier_Command = 0x100;
constexpr uint16_t kMacModifier_Shift = 0x200;
constexpr uint16_t kMacModifier_CapsLock = 0x400;
constexpr uint16_t kMacModifier_Option = 0x800;
constexpr uint16_t kMacModifier_Control = 0x1000;

// The separator of the parts of a shortcut's text.
inline constexpr const char* kShortCutTextSeparator = "{{{}}}";

// Platform flags to shortcut modifiers: caps lock is dropped.
ShortCutModifiers MacModifiersToShortCutModifiers(uint16_t inMacModifiers);
// Shortcut modifiers to platform flags: shift only when the shift field is 1.
uint16_t ShortCutModifiersToMacModifiers(ShortCutModifiers inModifiers);
// Shortcut modifiers to the toolbox's key modifiers.
uint16_t shortCutModifiersToOVAKModifiers(ShortCutModifiers inModifiers);

// Reads a shortcut's text: its name, its key code (the second part, 0
// without it) and its modifiers (the third part's flags; other bits are
// ignored). An empty text gives an empty name, key 0 and no modifiers.
void VStringToShortCut(const VString& inText, VString& outName, int32_t& outKey, ShortCutModifiers& outModifiers);

// The display text of a shortcut: the modifier symbols (command, option,
// shift, control), then the localized name of a named key code (list
// 9000), else the character (after a backslash below code 32, after a
// blank otherwise). Modifiers: 1 command, 2 or 4 shift, 8 option, 16
// control.
void GetDisplayStringFromShortcut(const VString& inKey, uint32_t inKeyCode, uint16_t inModifiers, VString& outText);
// The index of a key code in the key names of list 9000 (0: none).
int32_t toolkit_KeyNameIndex(uint32_t inKeyCode);

}   // namespace ovak
