// The modifier keys that are down now, as the toolbox modifier bits of
// VEvent.h. The state is held here and recorded by whatever feeds input:
// the window server records the modifiers of every key and mouse event
// posted to it; before any input (headless) no key is down.
// Thread rule: any task; the state is one atomic word.
#pragma once

#include <cstdint>

namespace ovak {

class XMacEvent {
public:
    static bool IsCurrentAlternateKeyDown();
    static bool IsCurrentShiftKeyDown();
    static bool IsCurrentControlKeyDown();
    // The accelerator key of menu shortcuts: Control on Linux, which the
    // window server records as the Command bit.
    static bool IsCurrentCommandKeyDown();
    // All modifier bits that are down now.
    static uint32_t GetCurrentModifiers();
    // Records the keys that are down (kModifier_* bits).
    static void SetCurrentModifiers(uint32_t inModifiers);
};

}  // namespace ovak
