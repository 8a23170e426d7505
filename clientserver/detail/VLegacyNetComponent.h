// The entry of the legacy network component as the facade calls it: one
// operation kind with its parameter block (the component's CommPB). The
// component starts on first use; kLegacyNetUnavailable when it cannot, or
// when no block is given.
#pragma once

#include <cstdint>

namespace ovak {

constexpr int16_t kLegacyNetUnavailable = -10001;

int16_t Net_Comp(int16_t inKind, void* ioBlock);

}   // namespace ovak
