// The toolbox task that runs a language process, found by the process
// number (the inverse of getprocessid in values/ProcessNumbers8Z.h).
// Thread rule: any task may call; the process table locks itself.
#pragma once

#include <cstdint>

namespace ovak {
class VTask;
}

// The toolbox task of language process inNumber, or null.
ovak::VTask* getprocessVTask(int32_t inNumber);
