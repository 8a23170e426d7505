// Preference records: small blocks of bytes kept as pseudo-resources of a
// four-character type and a number, either in a given store or in the
// application's resource chain. Values are the caller's raw bytes; a
// Pascal-string preference is its length byte and characters.
// Thread rule: any task may call; the stores lock themselves.
#pragma once

#include <cstdint>

namespace ovak {
class CPseudoResContainer;
}

// Results: 0 done; -1 no store; -2 no such record; -3 the record is shorter
// than the bytes asked for (the buffer is then left as it was).
[[nodiscard]] int16_t GetPrefData(ovak::CPseudoResContainer* inContainer, uint32_t inType, int16_t inID, void* outBuffer,
                                  int32_t inLength);
// Adds the bytes as the record of that type and number; 0, or -1 without a
// store (a store that cannot take the block also answers 0: nothing stored).
[[nodiscard]] int16_t SetPrefData(ovak::CPseudoResContainer* inContainer, uint32_t inType, int16_t inID,
                                  const void* inBytes, int32_t inLength);
// The same on the application's resource chain (the record's store for a
// read, the chain's first store for a write); -1 without a chain or a store.
[[nodiscard]] int16_t GetPrefData(uint32_t inType, int16_t inID, void* outBuffer, int32_t inLength);
[[nodiscard]] int16_t SetPrefData(uint32_t inType, int16_t inID, const void* inBytes, int32_t inLength);
// While the check answers true (the open database is cut off from its
// server) writes on the chain store nothing and answer -1. The opening
// installs it with the host database; null: writes always go through.
void SetPrefChainWritesRefused(bool (*inRefused)());

// A 4-byte preference of the chain, or the default when it cannot be read.
int32_t GetPrefLong(uint32_t inType, int16_t inID, int32_t inDefault);
[[nodiscard]] int16_t SetPrefLong(uint32_t inType, int16_t inID, int32_t inValue);
// A Pascal-string preference of the chain into a 256-byte buffer; on
// failure the buffer is an empty string and the failure code is returned.
[[nodiscard]] int16_t GetPrefPString(uint32_t inType, int16_t inID, unsigned char* outBuffer);
