// The legacy field type table: the engine's field type for the type code a
// legacy structure, a plug-in's field record or an import names.
// Thread rule: a pure function.
#pragma once

#include <cstdint>

// 0 and 2 give strings, 1 reals, 3 and 10 pictures, 4 dates, 6 booleans,
// 7 subtables, 8 words, 11 durations, 25 64-bit integers, 30 BLOBs, 33
// texts, 35 floats, 38 objects; any other code (9 included) long integers.
int16_t LegacyType_DB8Z_TypeLookup(uint8_t inKind);
