// Legacy value forms: reals as 80-bit extended numbers, one at a time or as
// whole real-array storages (10 bytes an element instead of 8).
#pragma once

#include <cstdint>

void Convert10To8(const void* inExtended, void* outDouble);
void Convert8To10(const void* inDouble, void* outExtended);
// Replace *ioHandle by a new handle holding the same reals in the other
// form; the old handle stays the caller's. A null handle is left alone; on
// a memory failure the memory error is returned and *ioHandle unchanged.
[[nodiscard]] int16_t ConvertArray10To8(char*** ioHandle);
[[nodiscard]] int16_t ConvertArray8To10(char*** ioHandle);
