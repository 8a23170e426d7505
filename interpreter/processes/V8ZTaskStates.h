// The language's state of a process by number, as the process commands and
// the plug-ins' process callbacks report it.
// Thread rule: any task (through the task manager's lookups).
#pragma once

#include <cstdint>

namespace ovak {

// The language state of process inNumber while it is alive; false when no
// live process has that number.
[[nodiscard]] bool Get8ZTaskLanguageState(int32_t inNumber, int32_t& outState);

}   // namespace ovak
