// The window stack of each language process: the windows the process's code
// opened, with its base window, bottom first. The language window commands
// push onto it; bringing a process to the front puts its stack below its
// other windows. A stack is forgotten once its process has ended.
#pragma once

#include <cstdint>

namespace ovak {

class VWindowStack;

// The stack of a live process (made on first use), retained for the
// caller; null for a number with no live process.
VWindowStack* RetainProcessWindowStack(int32_t inProcess);

// Unless the process is hidden, its windows come to the front, its window
// stack below its other windows.
void Bring8ZTaskToFront(int32_t inProcess);

}  // namespace ovak
