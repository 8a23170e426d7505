// The hash of a run of UTF-16 code units: FNV-1a over the units, exact
// (no folding of case or diacritics). A text's own hash and the indexes
// that look texts up by their units without making a text share it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VTypes.h"

namespace ovak {

inline uint32_t HashUnits(const UniChar* inUnits, size_t inCount)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < inCount; ++i) {
        hash ^= inUnits[i];
        hash *= 16777619u;
    }
    return hash;
}

}   // namespace ovak
