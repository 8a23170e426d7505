// Byte-order conversion of tokenized code: the 16-byte header of a formula
// handle and its token area, converted in place between the platform's order
// and the swapped order. Used by the readers and writers of tokenized code
// that carry formulas across machines (code streams, stored formulas).
// Thread rule: pure functions on the caller's bytes.
#pragma once

#include <cstdint>

// Converts inLength bytes of packed tokens in place. inToNative: the bytes
// are swapped and become native (counts are read after swapping); otherwise
// native bytes become swapped (counts read before). Returns 1 when a token
// has an unknown kind or runs past inLength, or when the tokens do not end
// exactly at inLength (the tokens before it are converted, that one and
// those after it are not); else 0. A length of 0 or less converts nothing;
// a negative length is a failure.
[[nodiscard]] int SwapLine(bool inToNative, int32_t inLength, void* ioTokens);

namespace tok_detail {
// Converts the 16-byte formula header in place: 16-bit values at 0 and 2,
// a 32-bit value at 4 and 16-bit values at 8, 10, 12 and 14. The same in
// both directions.
void SwapCalcHeader(void* ioHeader);
}  // namespace tok_detail
