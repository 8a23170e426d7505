// Test support shared by the language tests that read packed tables and
// token lists byte by byte.
#pragma once

#include <cstdint>
#include <cstring>

namespace lang_test {

// The 16-bit integer stored at p in the machine's byte order.
inline int16_t Read16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}   // namespace lang_test
