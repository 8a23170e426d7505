// The current modifier state: one atomic word of toolbox modifier bits.
#include "platform/gui/XMacEvent.h"

#include <atomic>

#include "platform/gui/VEvent.h"

namespace ovak {

namespace {
// Keeps the last recorded modifier word and answers each key question with a mask test, while
// SetCurrentModifiers replaces the whole word, so a key left out of it reads as released.
std::atomic<uint32_t> sModifiers{0};
}

bool XMacEvent::IsCurrentAlternateKeyDown() { return (sModifiers.load() & kModifier_Option) != 0; }
bool XMacEvent::IsCurrentShiftKeyDown() { return (sModifiers.load() & kModifier_Shift) != 0; }
bool XMacEvent::IsCurrentControlKeyDown() { return (sModifiers.load() & kModifier_Control) != 0; }
bool XMacEvent::IsCurrentCommandKeyDown() { return (sModifiers.load() & kModifier_Command) != 0; }
uint32_t XMacEvent::GetCurrentModifiers() { return sModifiers.load(); }
void XMacEvent::SetCurrentModifiers(uint32_t inModifiers) { sModifiers.store(inModifiers); }

}  // namespace ovak
