// The entry of the legacy network component, one call per operation kind
// with its parameter block. Until that component is built every kind answers
// kLegacyNetUnavailable, which the opening treats as "try the current
// network layer".
#pragma once

#include <cstdint>

namespace ovak {

constexpr int16_t kLegacyNetUnavailable = -10001;

int16_t Net_Comp(int16_t inKind, void* ioBlock);

}   // namespace ovak
